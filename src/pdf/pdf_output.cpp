#include "pdf/pdf_output.h"

#include <cairo-pdf.h>

#include <cerrno>
#include <exception>

#include "pdf/layout/schedule.h"
#include "pdf/pdf_document.h"
#include "records/ends/run_end.h"
#include "records/files/replace_file.h"

namespace takeoff::pdf {

namespace {

constexpr const char* kRole = "PDF";

// cairo writes the document through this; a failed write is kept, as the
// end of the run, until cairo has returned.
struct Stream {
  records::ReplacementFile& file;
  std::exception_ptr failure;
};

cairo_status_t writeTo(void* closure, const unsigned char* data, unsigned int length) {
  auto* s = static_cast<Stream*>(closure);
  if (s->failure) return CAIRO_STATUS_WRITE_ERROR;
  try {
    s->file.write(std::string_view(reinterpret_cast<const char*>(data), length));
  } catch (...) {
    s->failure = std::current_exception();
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

class PdfOutput : public reports::SideOutput {
 public:
  explicit PdfOutput(std::string name) : name_(std::move(name)) {}

  bool needsReportBytes() const override { return true; }
  reports::EventSet wanted() const override { return book_.wanted(); }

  void problemOpened(const reports::ProblemOpened& e) override { book_.problemOpened(e); }
  void unitOpened(const reports::UnitOpened& e) override { book_.unitOpened(e); }
  void weightAdded(const reports::WeightAdded& e) override { book_.weightAdded(e); }
  void unitClosed(const reports::UnitClosed& e) override { book_.unitClosed(e); }
  void grandTotal(const reports::GrandTotal& e) override { book_.grandTotal(e); }
  void cardRejected(const reports::CardRejected& e) override { book_.cardRejected(e); }
  void prematureEnd(const reports::PrematureEnd& e) override { book_.prematureEnd(e); }

  void finish(const reports::FinishedRun& run) override {
    Fonts fonts;
    if (!fonts.missing().empty())
      throw records::RunEnd::failure(records::Failure::OpenFailure, "PDF font", fonts.missing(),
                                     ENOENT);
    Document doc;
    doc.deckName = std::string(run.deckName);
    std::vector<ProblemStamp> stamps;
    for (const ScheduleProblem& p : book_.problems()) {
      stamps.push_back({p.number, p.date, p.time, p.PROBNO});
      if (doc.probno.size() <= static_cast<std::size_t>(p.number))
        doc.probno.resize(static_cast<std::size_t>(p.number) + 1);
      doc.probno[static_cast<std::size_t>(p.number)] = p.PROBNO;
    }
    doc.quantities = printForms(run.qty, headerBreaks(run.qty, stamps));
    std::vector<ListingPageStart> starts;
    for (const reports::ListingPage& p : run.tablePages) starts.push_back({p.record, p.problem});
    doc.listing = printForms(run.table, recordBreaks(run.table, starts));
    doc.schedule = laySchedule(book_.problems());

    records::ReplacementFile file(name_, kRole);
    Stream stream{file, nullptr};
    cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(writeTo, &stream, 612, 792);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, doc.deckName.c_str());
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "takeoff " TAKEOFF_VERSION);
    drawDocument(surface, doc, fonts);
    cairo_surface_finish(surface);
    const cairo_status_t status = cairo_surface_status(surface);
    cairo_surface_destroy(surface);
    if (stream.failure) std::rethrow_exception(stream.failure);
    if (status != CAIRO_STATUS_SUCCESS)
      throw records::RunEnd::failure(records::Failure::WriteError, kRole, name_, ENOMEM);
    file.commit();
  }

 private:
  std::string name_;
  ScheduleBook book_;
};

}  // namespace

std::unique_ptr<reports::SideOutput> makePdfOutput(std::string name) {
  return std::make_unique<PdfOutput>(std::move(name));
}

}  // namespace takeoff::pdf
