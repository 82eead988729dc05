#include "pdf/pdf_output.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/printed_pages.h"
#include "pdf/layout/schedule.h"
#include "pdf/layout/schedule_pages.h"
#include "pdf/pdf_document.h"
#include "records/base/threads.h"
#include "records/ends/run_end.h"
#include "records/files/replace_file.h"

namespace takeoff::pdf {

namespace {

constexpr const char* kRole = "PDF";

// Pages are drawn side by side on the CPUs the run may use, at most eight.
unsigned threads() { return static_cast<unsigned>(records::threadsFor(8)); }

// Now, as a PDF date in UTC.
std::string creationDate() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  gmtime_r(&now, &t);
  char text[32];
  std::strftime(text, sizeof text, "D:%Y%m%d%H%M%SZ", &t);
  return text;
}

void requireFonts() {
  Fonts fonts;
  if (!fonts.missing().empty())
    throw records::RunEnd::failure(records::Failure::OpenFailure, "PDF font", fonts.missing(),
                                   ENOENT);
}

class PdfOutput : public reports::Consumer<PdfOutput, reports::SideOutput> {
 public:
  // The temporary file is made now, as the exports make theirs: a folder
  // that is not there or a bad name ends the run before anything is asked.
  PdfOutput(const std::string& name, const PdfChoice& choice)
      : file_(name, kRole), choice_(choice) {}

  bool needsReportBytes() const override { return true; }

  void problemOpened(const reports::ProblemOpened& e) override { book_.problemOpened(e); }
  void unitOpened(const reports::UnitOpened& e) override { book_.unitOpened(e); }
  void weightAdded(const reports::WeightAdded& e) override { book_.weightAdded(e); }
  void unitClosed(const reports::UnitClosed& e) override { book_.unitClosed(e); }
  void grandTotal(const reports::GrandTotal& e) override { book_.grandTotal(e); }
  void problemSettled(const reports::ProblemSettled& e) override { book_.problemSettled(e); }

  void finish(const reports::FinishedRun& run) override {
    requireFonts();
    Document doc;
    doc.deckName = std::string(run.deckName);
    doc.paper = choice_.a4 ? kA4 : kLetter;
    // The reports' pages are read from their bytes twice, once to count
    // them and once to draw them; where each form begins is found once.
    ProblemStamps stamps;
    {
      records::HeldList<ScheduleProblem>::Reader problems(book_.problems());
      for (std::size_t k = 0; k < book_.problems().size(); ++k) {
        const ScheduleProblem& p = problems[k];
        stamps.push_back({p.number, p.date, p.time, p.PROBNO});
      }
    }
    PageBreaks qtyBreaks;
    PageBreaks tableBreaks;
    const ReportPieces qty = [&](const std::function<void(std::string_view)>& take) {
      if (run.qty != nullptr) run.qty->read(take);
    };
    const ReportPieces table = [&](const std::function<void(std::string_view)>& take) {
      if (run.table != nullptr) run.table->read(take);
    };
    if (choice_.reports) {
      headerBreaks(qty, stamps, qtyBreaks);
      records::stopIfInterrupted();
      recordBreaks(table, run.tablePages, tableBreaks);
      records::stopIfInterrupted();
      doc.quantities = [&](const PrintedPageTake& take) { printForms(qty, qtyBreaks, take); };
      // A listing page names its problem from the problem's stamp.
      doc.listing = [&](const PrintedPageTake& take) {
        ProblemStamps::Reader stamp(stamps);
        std::size_t k = 0;
        printForms(table, tableBreaks, [&](PrintedPage&& page) {
          while (k < stamps.size() && stamp[k].problem < page.problem) ++k;
          if (k < stamps.size() && stamp[k].problem == page.problem) page.PROBNO = stamp[k].PROBNO;
          take(std::move(page));
        });
      };
    }
    std::unique_ptr<ScheduleLayout> schedule;
    if (choice_.schedule || choice_.summary) {
      schedule = std::make_unique<ScheduleLayout>(book_, doc.paper, threads(),
                                                  ScheduleParts{choice_.schedule, choice_.summary});
      doc.schedule = [&](const SchedulePageTake& take) { schedule->run(take); };
    }

    doc.created = creationDate();
    if (!renderDocument(doc, threads(), [&](std::string_view bytes) { file_.write(bytes); }))
      throw records::RunEnd::failure(records::Failure::WriteError, kRole, file_.name(), EIO);
    file_.complete();
  }

  void filesToPlace(std::vector<records::ReplacementFile*>& files) override {
    files.push_back(&file_);
  }

 private:
  records::ReplacementFile file_;
  PdfChoice choice_;
  ScheduleBook book_;
};

// The output hands the schedule every event the schedule acts on.
static_assert(reports::actsOn<PdfOutput>() == reports::actsOn<ScheduleBook>());

}  // namespace

std::unique_ptr<reports::SideOutput> makePdfOutput(const std::string& name,
                                                   const PdfChoice& choice) {
  return std::make_unique<PdfOutput>(name, choice);
}

std::string revisionPdf(const RevisionSheet& sheet, bool a4) {
  requireFonts();
  Document doc;
  doc.deckName = cat({sheet.oldName, " -> ", sheet.newName});
  doc.paper = a4 ? kA4 : kLetter;
  doc.revisions = layRevisions(sheet, doc.paper);
  doc.created = creationDate();
  std::string bytes;
  if (!renderDocument(doc, threads(), [&](std::string_view b) { bytes.append(b); })) return {};
  return bytes;
}

}  // namespace takeoff::pdf
