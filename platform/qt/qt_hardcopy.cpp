// Printing of the Qt backend: a picture of a window on a printer, or in a PDF file where none is
// present or one is asked for.
#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "platform/core/environment.h"
#include "platform/core/hardcopy.h"
#include "platform/qt/qt_paint.h"

namespace platform {

namespace {

// The picture without what belongs to the screen alone (exclusive-or rubber bands).
Drawing paper_picture(const Drawing& picture) {
  Drawing d = picture;
  std::erase_if(d.primitives, [](const Primitive& p) { return p.xor_mode; });
  return d;
}

// Paints the picture over page (device pixels at resolution dpi) as on a screen of 96 dots an
// inch, so that lines keep their width on paper and neighbouring filled shapes leave no seams.
void paint_page(QPainter& p, const Drawing& picture, QRect page, int dpi) {
  const double scale = dpi > 96 ? dpi / 96.0 : 1;
  p.save();
  p.translate(page.topLeft());
  p.scale(scale, scale);
  const QSize size(static_cast<int>(page.width() / scale), static_cast<int>(page.height() / scale));
  p.setClipRect(QRect(QPoint(0, 0), size));
  paint_primitives(p, paper_picture(picture), size, true);
  p.restore();
}

}  // namespace

std::optional<std::string> qt_print(const Drawing& picture, const Print_Request& r) {
  const QPageLayout::Orientation orientation = r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  if (r.pdf_path.empty() && !QPrinterInfo::availablePrinters().isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(r.title));
    printer.setPageOrientation(orientation);
    if (r.dialog) {
      QPrintDialog dialog(&printer);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    }
    QPainter p;
    if (!p.begin(&printer)) return std::nullopt;
    paint_page(p, picture, QRect(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size()),
               printer.resolution());
    p.end();
    return printer.printerName().toStdString();
  }
  // The PDF is made in memory and written through the file writer (temporary file, renamed).
  const std::string path = r.pdf_path.empty() ? r.fallback_pdf : r.pdf_path;
  if (path.empty()) return std::nullopt;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(QString::fromStdString(r.title));
    pdf.setCreator("Tavrel Suite");
    pdf.setResolution(150);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&pdf)) return std::nullopt;
    paint_page(p, picture, QRect(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size()), pdf.resolution());
    p.end();
  }
  if (bytes.isEmpty() || !write_text_file(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return std::nullopt;
  return path;
}

}  // namespace platform
