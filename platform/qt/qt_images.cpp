// Standard tool-bar images come from the style where it has a fitting one and are drawn here
// otherwise; image files are read with QImage.
#include "platform/qt/qt_images.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QStyle>

namespace platform {

namespace {

// Draws one of the images the style does not have on a 16 x 16 grid scaled to size.
QPixmap drawn_pixmap(Standard_Image which, QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size.width() / 16.0, size.height() / 16.0);
  const QPen outline(QColor(40, 40, 40), 1);
  const auto page = [&](QRectF r) {
    p.setPen(outline);
    p.setBrush(Qt::white);
    p.drawRect(r);
  };
  const auto lens = [&](QPointF centre, double r) {
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(170, 210, 255));
    p.drawEllipse(centre, r, r);
    p.setPen(QPen(QColor(90, 60, 20), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre + QPointF(r * 0.7, r * 0.7), centre + QPointF(r * 1.7, r * 1.7));
  };
  switch (which) {
    case Standard_Image::Print:
      page(QRectF(4.5, 1.5, 7, 5));                     // the sheet going in
      p.setPen(outline);
      p.setBrush(QColor(150, 150, 150));
      p.drawRect(QRectF(1.5, 6.5, 13, 6));              // the printer's body
      page(QRectF(4.5, 10.5, 7, 4));                    // the sheet coming out
      p.setBrush(QColor(0, 170, 0));
      p.drawRect(QRectF(12, 8, 1.5, 1.5));              // its lamp
      break;
    case Standard_Image::Preview:
      page(QRectF(1.5, 0.5, 10, 14));
      p.setPen(QColor(120, 120, 120));
      for (double y = 3.5; y < 13; y += 2.5) p.drawLine(QPointF(3.5, y), QPointF(9.5, y));
      lens(QPointF(9.5, 9.5), 3);
      break;
    case Standard_Image::Find: lens(QPointF(6.5, 6.5), 4.5); break;
    default: break;
  }
  return pm;
}

QPixmap standard_pixmap(Standard_Image which, QSize size) {
  QStyle::StandardPixmap sp;
  switch (which) {
    case Standard_Image::Open: sp = QStyle::SP_DialogOpenButton; break;
    case Standard_Image::Save: sp = QStyle::SP_DialogSaveButton; break;
    case Standard_Image::Delete: sp = QStyle::SP_TrashIcon; break;
    case Standard_Image::None: return QPixmap();
    default: return drawn_pixmap(which, size);
  }
  return QApplication::style()->standardIcon(sp).pixmap(size);
}

}  // namespace

QPixmap file_pixmap(const std::string& path, QSize size) {
  QImage image(QString::fromStdString(path));
  if (image.isNull()) return QPixmap();
  if (image.width() > size.width() || image.height() > size.height())
    image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  return QPixmap::fromImage(image);
}

QPixmap image_pixmap(const Image_Source& src, QSize size) {
  if (!size.isValid() || size.isEmpty()) return QPixmap();
  if (!src.file.empty()) return file_pixmap(src.file, size);
  return standard_pixmap(src.standard, size);
}

QPixmap bitmap_pixmap(int id, QSize size) {
  const Image_Source* src = find_bitmap_resource(id);
  return src ? image_pixmap(*src, size) : QPixmap();
}

}  // namespace platform
