// SPDX-License-Identifier: GPL-3.0-or-later
// Printing a text document through Qt's print dialog and QPrinter.
//
// The dialog offers "Print to File (PDF)", which is how a desktop without a
// printer prints. For unattended runs (the tests) the environment variable
// KEYLARK_PRINT_TO_PDF=/path/file.pdf skips the dialog and prints straight
// to that PDF file.
//
// Qt's PDF writer does not report a failed write (a full disk leaves a cut
// PDF and says nothing), so a PDF is written to a new file beside the one it
// replaces, checked from its end back to its cross-reference table, and only
// then put in that file's place, as every file of the program is replaced
// (platform/files.h): a link is followed and stays, a named pipe, a device
// or a folder is left alone, and a failure leaves an existing file as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/printing.h"
#include "platform/qt/qt_internal.h"
#include "runtime/text.h"

namespace kl::platform {

namespace {

struct Pages {
  int linesPerPage = 1;
  int count = 1;
};

// How the lines fall onto pages of this printer in this font: a line is on
// the page while its descent is.
Pages paginate(const QPrinter& printer, const QFontMetricsF& metrics, std::size_t lines) {
  const double pageHeight = printer.pageLayout().paintRectPixels(printer.resolution()).height();  // [device px]
  Pages pages;
  const double room = pageHeight - metrics.ascent() - metrics.descent();
  pages.linesPerPage = std::max(1, 1 + static_cast<int>(room / metrics.lineSpacing()));
  pages.count = std::max<int>(1, static_cast<int>((lines + pages.linesPerPage - 1) / pages.linesPerPage));
  return pages;
}

bool askForPrinter(QPrinter& printer, int pageCount) {
  QPrintDialog dialog(&printer, QApplication::activeWindow());
  // No selection and no collate box; a page range and copies are printed
  // as chosen. Printing to a file stays: on Linux it is the PDF printer,
  // not a printer-language dump.
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, false);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  dialog.setMinMax(1, pageCount);
  return dialog.exec() == QDialog::Accepted;
}

PrintResult refuse(std::string* failure, const std::string& reason) {
  if (failure) *failure = reason;
  return PrintResult::Failed;
}

std::string native(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A new empty file for Qt's PDF writer beside the file that printing to
// `target` replaces (a link followed to the file it names), with that file's
// permissions if it has any. "" with the reason when the target is no place
// for a PDF: a named pipe, a device, a socket or a folder is left alone.
std::string temporaryBeside(const std::string& target, std::string& reason) {
  std::string name;
  if (createFileBeside(target, {}, &name, &reason) != 0) return {};
  return name;
}

// True when the file is a whole PDF: it ends in "%%EOF" after "startxref"
// and the offset there points at the cross-reference table, which a file
// that lost bytes anywhere before it would not.
bool completePdf(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  bool whole = false;
  struct stat info {};
  if (::fsync(fd) != 0) {
    reason = std::strerror(errno);
  } else if (::fstat(fd, &info) == 0 && info.st_size > 32) {
    char tail[64] = {};
    const off_t tailAt = std::max<off_t>(0, info.st_size - static_cast<off_t>(sizeof tail - 1));
    const ssize_t n = ::pread(fd, tail, sizeof tail - 1, tailAt);
    char head[5] = {};
    const std::string end(tail, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t startxref = end.rfind("startxref");
    const std::size_t eof = end.rfind("%%EOF");
    if (::pread(fd, head, sizeof head, 0) == sizeof head && std::memcmp(head, "%PDF-", 5) == 0 &&
        startxref != std::string::npos && eof != std::string::npos && eof > startxref &&
        end.find_first_not_of(" \r\n", eof + 5) == std::string::npos) {
      const long long xrefAt = std::atoll(end.c_str() + startxref + 9);
      // A table ("xref") or a cross-reference stream, which is an object ("12 0 obj").
      char xref[4] = {};
      whole = xrefAt > 0 && xrefAt < info.st_size && ::pread(fd, xref, sizeof xref, xrefAt) == sizeof xref &&
              (std::memcmp(xref, "xref", 4) == 0 || (xref[0] >= '1' && xref[0] <= '9'));
    }
    if (!whole) reason = "the PDF file was not written completely (is the disk full?)";
  } else {
    reason = "the PDF file was not written completely (is the disk full?)";
  }
  ::close(fd);
  return whole;
}

// Draws the chosen pages, the chosen number of times, one after another.
bool drawCopies(QPrinter& printer, QPainter& painter, const QFontMetricsF& metrics, const PrintJob& job,
                const Pages& pages, const std::vector<int>& chosen, int copies) {
  bool pageStarted = true;  // QPainter::begin started the first page
  for (int copy = 0; copy < copies; ++copy) {
    for (const int page : chosen) {
      if (!pageStarted && !printer.newPage()) return false;
      pageStarted = false;
      const std::size_t first = static_cast<std::size_t>(page - 1) * pages.linesPerPage;
      const std::size_t last = std::min(job.lines.size(), first + pages.linesPerPage);
      double baseline = metrics.ascent();  // [device px] from the top of the printable area
      for (std::size_t i = first; i < last; ++i) {
        painter.drawText(QPointF(0, baseline), qt::fromCp932(job.lines[i]));
        baseline += metrics.lineSpacing();
      }
    }
  }
  return true;
}

}  // namespace

PrintResult printDocument(const PrintJob& job, std::string* failure, std::string* failedFile) {
  QPrinter printer(QPrinter::HighResolution);
  QFont font = qt::mappedFont(qt::fromCp932(job.fontFace), true);
  font.setPointSizeF(job.fontPoints);
  font.setStyleHint(QFont::Monospace);

  const QByteArray pdfPath = qgetenv("KEYLARK_PRINT_TO_PDF");
  if (!pdfPath.isEmpty()) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromLocal8Bit(pdfPath));
  } else if (!askForPrinter(printer, paginate(printer, QFontMetricsF(font, &printer), job.lines.size()).count)) {
    return PrintResult::Cancelled;
  }
  printer.setDocName(qt::fromCp932(job.documentName));

  // The dialog may have changed the paper: the pages are counted again, and
  // the chosen ranges are taken inside them.
  const QFontMetricsF metrics(font, &printer);
  const Pages pages = paginate(printer, metrics, job.lines.size());
  std::vector<int> chosen;  // 1-based page numbers, in order
  const QPageRanges ranges = printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
  for (int page = 1; page <= pages.count; ++page)
    if (ranges.isEmpty() || ranges.contains(page)) chosen.push_back(page);
  if (chosen.empty()) return PrintResult::Cancelled;  // none of the chosen pages is in the document
  // A printer that makes copies itself is told how many; to a file, each
  // copy is printed.
  int copies = std::max(1, printer.copyCount());
  if (printer.outputFormat() == QPrinter::NativeFormat && printer.supportsMultipleCopies()) copies = 1;
  else printer.setCopyCount(1);

  const bool toPdf = printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty();
  const std::string target = toPdf ? native(printer.outputFileName()) : std::string();
  std::string temporary;
  // A PDF that cannot be written is the disk's failure, not a printer's.
  const auto fileFailed = [&](const std::string& reason) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    refuse(failure, reason);
    if (failedFile) *failedFile = target;
    return PrintResult::FileFailed;
  };
  if (toPdf) {
    std::string reason;
    temporary = temporaryBeside(target, reason);
    if (temporary.empty()) return fileFailed(reason);
    printer.setOutputFileName(QFile::decodeName(temporary.c_str()));
  }
  const auto failed = [&](const std::string& reason) {
    return temporary.empty() ? refuse(failure, reason) : fileFailed(reason);
  };

  QPainter painter;
  if (!painter.begin(&printer)) return failed("the printer refused to start the document");
  painter.setFont(font);
  if (!drawCopies(printer, painter, metrics, job, pages, chosen, copies)) {
    painter.end();
    return failed("the printer refused to start a page");
  }
  if (!painter.end() || printer.printerState() == QPrinter::Error)
    return failed("the printer failed to finish the document");

  if (toPdf) {
    std::string reason;
    if (!completePdf(temporary, reason)) return fileFailed(reason);
    // In the place of the file the target names, in one step; a target that
    // became a pipe or a folder meanwhile is still left alone.
    std::string replaceFailure;
    const bool replaced = replaceFile(temporary, target, &replaceFailure) == 0;
    temporary.clear();  // renamed, or removed by replaceFile
    if (!replaced) return fileFailed(replaceFailure);
  }
  return PrintResult::Printed;
}

}  // namespace kl::platform
