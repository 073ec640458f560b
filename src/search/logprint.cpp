/*
 * Prints a log list page by page with a QPainter. PrintLogJob checks the job, opens the painter on
 * the given printer and calls PrintPage once per page. PrintPage draws the title, the next rows
 * and the footer through TwipsPage, which turns twips rectangles, font sizes and pen widths into
 * device pixels at the printer's resolution. The row cursor nextRow is passed by reference from
 * page to page, so each page goes on where the previous one stopped. MakeRemoteLogPrintJob fills a
 * job from a panel's list model and reads its rows only when a page asks for them.
 */
#include "search/logprint.h"

#include <QPainter>
#include <QPen>
#include <cmath>

#include "search/logpanels.h"
#include "ui/skin.h"

namespace vidarc {

namespace {

// Twips to the painter's device pixels, y turned downwards.
class TwipsPage {
 public:
  // 1440 twips make an inch, so the scale is device pixels per twip; at 600 dpi it is 600 / 1440,
  // about 0.417.
  TwipsPage(QPainter& p, int resolution) : m_p(p), m_scale(resolution / 1440.0) {}

  // With y upward, top is greater than bottom, so -top is the smaller device y and the first point
  // is the top-left; top 1000 and bottom 700 at scale 0.5 give y from -500 to -350.
  QRectF Rect(const TwipsRect& r) const {
    return QRectF(QPointF(r.left * m_scale, -r.top * m_scale), QPointF(r.right * m_scale, -r.bottom * m_scale));
  }
  QFont Font(int twips, int weight) const {
    // The font size is rounded to whole device pixels, so 200 twips at scale 0.5 gives 100.
    return MakeSkinFontPx(int(std::lround(twips * m_scale)), weight, QStringLiteral("Arial Bold"));
  }
  QPen Pen() const {
    QPen pen(Qt::black);
    // The pen is scaled like everything else, so frames keep the same printed thickness on any
    // printer resolution.
    pen.setWidthF(kLogPrintPenTwips * m_scale);
    pen.setStyle(Qt::SolidLine);
    return pen;
  }
  // A framed cell with its text centred on one line.
  void Cell(const TwipsRect& r, const QString& text, bool frame) {
    const QRectF rect = Rect(r);
    if (frame) m_p.drawRect(rect);
    // An empty text leaves only the frame; the footer passes frame false and so gets text alone.
    if (!text.isEmpty()) m_p.drawText(rect, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
  }
  QPainter& Painter() { return m_p; }

 private:
  QPainter& m_p;
  double m_scale;
};

// Prints at most kLogRowsPerPage rows and stops early when nextRow reaches rowCount, so the last
// page can hold fewer rows.
void PrintPage(TwipsPage& page, const LogPrintJob& job, int pageNo, int pages, int& nextRow) {
  QPainter& p = page.Painter();
  p.setPen(page.Pen());
  p.setBrush(Qt::NoBrush);

  p.setFont(page.Font(kLogTitleFontTwips, kLogTitleFontWeight));
  page.Cell(job.layout.title, job.title, true);

  p.setFont(page.Font(kLogRowFontTwips, kLogRowFontWeight));
  for (int slot = 0; slot < kLogRowsPerPage && nextRow < job.rowCount; ++slot, ++nextRow) {
    // A job without a row function still prints framed, empty cells for each of its rows.
    const LogRow texts = job.row ? job.row(nextRow) : LogRow{};
    for (int c = 0; c < kLogColumns; ++c) page.Cell(LogCellRect(job.layout, slot, c), texts[size_t(c)], true);
  }

  p.setFont(page.Font(kLogFooterFontTwips, kLogFooterFontWeight));
  page.Cell(kLogFooterRect, LogPageFooter(pageNo, pages), false);
}

}  // namespace

LogPrintResult PrintLogJob(QPrinter* printer, const LogPrintJob& job) {
  // This is checked before the printer, so an empty list reports nothing to print even when no
  // printer is given.
  if (job.rowCount <= 0) return LogPrintResult::kNothingToPrint;
  if (printer == nullptr) return LogPrintResult::kNoPrinter;
  printer->setDocName(job.documentName);
  QPainter painter;
  // If begin fails, no page is started and nothing needs to be aborted.
  if (!painter.begin(printer)) return LogPrintResult::kFailed;
  TwipsPage page(painter, printer->resolution());
  const int pages = LogPageCount(job.rowCount);
  int nextRow = 0;
  bool ok = true;
  // The loop ends at the page count or when the rows run out, whichever comes first.
  for (int pageNo = 1; pageNo <= pages && nextRow < job.rowCount; ++pageNo) {
    // newPage is called only between pages; the first page is the one that begin opened.
    if (pageNo > 1 && !printer->newPage()) {
      ok = false;
      break;
    }
    PrintPage(page, job, pageNo, pages, nextRow);
  }
  if (!ok) {
    printer->abort();
    painter.end();
    return LogPrintResult::kFailed;
  }
  // Ending the painter finishes the job; a printer left in its error state after that also counts
  // as a failure.
  if (!painter.end() || printer->printerState() == QPrinter::Error) return LogPrintResult::kFailed;
  return LogPrintResult::kPrinted;
}

LogPrintJob MakeRemoteLogPrintJob(const LogListModel& model, const LogTextLookup& text) {
  const LogPanelSpec& spec = LogPanelSpecOf(model.Panel());
  LogPrintJob job;
  job.documentName = QString::fromLatin1(spec.documentName);
  job.title = text ? text(spec.printTitleId) : QString();
  job.layout = kRemoteLogPageLayout;
  job.rowCount = model.RowCount();
  // The lambda holds a reference to the model, and each row is built with the print texts, which
  // differ from the list only in the Archive type cell.
  job.row = [&model](int row) { return model.RowTexts(row, LogRowUse::kPrint); };
  return job;
}

}  // namespace vidarc
