#include "pdf/pdf_output.h"

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pdf/layout/feet_inches.h"
#include "pdf/layout/schedule.h"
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
    std::vector<ProblemStamp> stamps;
    for (const ScheduleProblem& p : book_.problems()) {
      stamps.push_back({p.number, p.date, p.time, p.PROBNO});
      if (doc.probno.size() <= static_cast<std::size_t>(p.number))
        doc.probno.resize(static_cast<std::size_t>(p.number) + 1);
      doc.probno[static_cast<std::size_t>(p.number)] = p.PROBNO;
    }
    doc.paper = choice_.a4 ? kA4 : kLetter;
    if (choice_.reports) {
      doc.quantities = printForms(run.qty, headerBreaks(run.qty, stamps));
      records::stopIfInterrupted();
      doc.listing = printForms(run.table, recordBreaks(run.table, run.tablePages));
      records::stopIfInterrupted();
    }
    if (choice_.schedule || choice_.summary)
      doc.schedule =
          laySchedule(book_.problems(), doc.paper, threads(), {choice_.schedule, choice_.summary});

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
