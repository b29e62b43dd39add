// Printing of the Qt backend: a picture of a window or a text file on a printer, or in a PDF
// file where none is present or one is asked for.
#include <QBuffer>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFont>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <functional>

#include "platform/core/environment.h"
#include "platform/core/hardcopy.h"
#include "platform/qt/qt_paint.h"
#include "platform/qt/qt_parts.h"
#include "platform/qt/qt_text.h"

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

// Lays lines out in a fixed-pitch font over the pages of device (a page, then newPage() for
// the next), as many lines a page as its height takes.
bool paint_text_pages(QPagedPaintDevice& device, const std::vector<std::string>& lines) {
  QPainter p;
  if (!p.begin(&device)) return false;
  QFont font("Monospace");
  font.setStyleHint(QFont::TypeWriter);
  font.setPointSizeF(9);
  p.setFont(font);
  const QFontMetrics metrics(font, &device);
  const QRect page = device.pageLayout().paintRectPixels(device.logicalDpiX());
  const int step = std::max(1, metrics.lineSpacing());
  const int per_page = std::max(1, page.height() / step);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int row = static_cast<int>(i % static_cast<std::size_t>(per_page));
    if (i > 0 && row == 0) device.newPage();
    p.drawText(0, row * step + metrics.ascent(), platform::qt_text(lines[i]));
  }
  p.end();
  return true;
}

// Paints on a printer (its dialog first when asked) or, where none is present or a PDF file is
// asked for, into a PDF made in memory and written through the file writer (temporary file,
// renamed). Returns the printer's name or the PDF file; nullopt when cancelled or failed.
std::optional<std::string> print_pages(const Print_Request& r, QPageLayout::Orientation orientation,
                                       const QMarginsF& pdf_margins,
                                       const std::function<bool(QPagedPaintDevice&)>& paint) {
  if (r.pdf_path.empty() && !QPrinterInfo::availablePrinters().isEmpty()) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(platform::qt_text(r.title));
    printer.setPageOrientation(orientation);
    if (r.dialog) {
      QPrintDialog dialog(&printer);
      const qt_parts::Modal_Cursor own_cursor;
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    }
    if (!paint(printer)) return std::nullopt;
    return printer.printerName().toStdString();
  }
  const std::string path = r.pdf_path.empty() ? r.fallback_pdf : r.pdf_path;
  if (path.empty()) return std::nullopt;
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setTitle(platform::qt_text(r.title));
    pdf.setCreator("Tavrel Suite");
    pdf.setResolution(150);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, pdf_margins, QPageLayout::Millimeter));
    if (!paint(pdf)) return std::nullopt;
  }
  if (bytes.isEmpty() || !write_text_file(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))))
    return std::nullopt;
  return path;
}

}  // namespace

std::optional<std::string> qt_print(const Drawing& picture, const Print_Request& r) {
  const QPageLayout::Orientation orientation = r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
  return print_pages(r, orientation, QMarginsF(10, 10, 10, 10), [&](QPagedPaintDevice& device) {
    QPainter p;
    if (!p.begin(&device)) return false;
    const int dpi = device.logicalDpiX();
    paint_page(p, picture, QRect(QPoint(0, 0), device.pageLayout().paintRectPixels(dpi).size()), dpi);
    p.end();
    return true;
  });
}

std::optional<Text_Print_Options> qt_text_print_options(const Text_Print_Options& initial) {
  QDialog d;
  d.setWindowTitle(QStringLiteral("Print Options"));
  auto* form = new QFormLayout(&d);
  auto* orientation = new QComboBox(&d);
  orientation->addItems({QStringLiteral("Portrait"), QStringLiteral("Landscape")});
  orientation->setCurrentIndex(initial.landscape ? 1 : 0);
  form->addRow(QStringLiteral("Orientation"), orientation);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &d, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &d, &QDialog::reject);
  form->addRow(buttons);
  const qt_parts::Modal_Cursor own_cursor;
  if (d.exec() != QDialog::Accepted) return std::nullopt;
  return Text_Print_Options{orientation->currentIndex() == 1};
}

std::optional<std::string> qt_print_text(const std::vector<std::string>& lines, const Print_Request& r) {
  return print_pages(r, r.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                     [&](QPagedPaintDevice& device) { return paint_text_pages(device, lines); });
}

}  // namespace platform
