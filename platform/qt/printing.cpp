// Printing a text document through Qt's print dialog and QPrinter.
//
// The dialog offers "Print to File (PDF)", which is how a desktop without a
// printer prints. For unattended runs (the tests) the environment variable
// KEYLARK_PRINT_TO_PDF=/path/file.pdf skips the dialog and prints straight
// to that PDF file.
#include <QApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "platform/printing.h"
#include "platform/qt/qt_internal.h"
#include "platform/text.h"

namespace kl::platform {

namespace {

bool askForPrinter(QPrinter& printer) {
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  // No selection, no page range, no collate box. Printing to a file stays:
  // on Linux it is the PDF printer, not a printer-language dump.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dialog.exec() == QDialog::Accepted;
}

PrintResult refuse(std::string* failure, const char* reason) {
  if (failure) *failure = reason;
  return PrintResult::Failed;
}

}  // namespace

PrintResult printDocument(const PrintJob& job, std::string* failure) {
  QPrinter printer(QPrinter::HighResolution);
  const QByteArray pdfPath = qgetenv("KEYLARK_PRINT_TO_PDF");
  if (!pdfPath.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(pdfPath));
  } else if (!askForPrinter(printer)) {
    return PrintResult::Cancelled;
  }
  printer.setDocName(qt::fromCp932(job.documentName));
  printer.setCopyCount(1);  // one copy, whatever the dialog offered

  QPainter painter;
  if (!painter.begin(&printer)) return refuse(failure, "the printer refused to start the document");
  QFont font = qt::mappedFont(qt::fromCp932(job.fontFace), true);
  font.setPointSizeF(job.fontPoints);
  font.setStyleHint(QFont::Monospace);
  painter.setFont(font);
  const QFontMetricsF metrics(font, &printer);
  const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();  // [device px]

  // Lines that run past the page end continue on further pages.
  double baseline = metrics.ascent();  // [device px] from the top of the printable area
  for (const std::string& line : job.lines) {
    if (baseline + metrics.descent() > pageHeight) {
      if (!printer.newPage()) {
        painter.end();
        return refuse(failure, "the printer refused to start a page");
      }
      baseline = metrics.ascent();
    }
    painter.drawText(QPointF(0, baseline), qt::fromCp932(line));
    baseline += metrics.lineSpacing();
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    return refuse(failure, "the printer failed to finish the document");
  return PrintResult::Printed;
}

}  // namespace kl::platform
