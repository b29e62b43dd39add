// Bitmaps and images of the Qt backend: 2-D drawings rendered into images, image files read
// and written.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWidget>
#include <cstring>
#include <map>

#include "platform/core/environment.h"
#include "platform/core/bitmaps.h"

#include "platform/qt/qt_images.h"
#include "platform/qt/qt_paint.h"

namespace platform {

namespace {

// Qt's name of a format that Qt encodes.
const char* image_format(Image_Format format) {
  if (format == Image_Format::JPEG) return "JPG";
  if (format == Image_Format::PPM) return "PPM";
  return "PNG";
}

// A picture field of a dialog: shows the field's drawing (a swatch, a loaded image), or else
// the bitmap put into it, centred.
class Picture_Field : public QWidget {
 public:
  Picture_Field(int dialog, int field, QWidget* parent) : QWidget(parent), key_(dialog, field) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (auto it = Field_Drawings.find(key_); it != Field_Drawings.end() && !it->second.primitives.empty()) {
      paint_primitives(p, it->second, size(), true);
      return;
    }
    const Dialog_Store* d = loaded_dialog(key_.first);
    const Field* f = d ? d->field(key_.second) : nullptr;
    const QPixmap image = f && f->parts.image ? bitmap_pixmap(f->parts.image, size()) : QPixmap();
    if (!image.isNull()) p.drawPixmap((width() - image.width()) / 2, (height() - image.height()) / 2, image);
  }
  // A press on the picture of an open dialog becomes a picture-click message.
  void mousePressEvent(QMouseEvent* e) override {
    const Dialog_Store* d = loaded_dialog(key_.first);
    const Field* f = d ? d->field(key_.second) : nullptr;
    if (!f || f->state != Field_Enabled || !dialog_open(key_.first)) return;
    const int button = e->button() == Qt::RightButton ? 3 : e->button() == Qt::MiddleButton ? 2 : 1;
    const double w = width() > 0 ? width() : 1, h = height() > 0 ? height() : 1;
    picture_click_message(*d, key_.second, button, e->position().x() / w, 1.0 - e->position().y() / h);
  }

 private:
  std::pair<int, int> key_;
};

std::map<std::pair<int, int>, QPointer<QWidget>> picture_fields;

}  // namespace

QWidget* make_picture_field(int dialog, int field, QWidget* parent) {
  auto* w = new Picture_Field(dialog, field, parent);
  picture_fields[{dialog, field}] = w;
  return w;
}

void show_field_drawing(int dialog, int field, const Drawing&) {
  auto it = picture_fields.find({dialog, field});
  if (it != picture_fields.end() && it->second) it->second->update();
}

// An image file in the format given: BMP and PCX by our own writers from the image's pixels,
// the others encoded by Qt; every one written through a temporary file renamed into place.
bool write_image_file(const QImage& image, const std::string& path, Image_Format format) {
  if (image.isNull()) return false;
  if (format == Image_Format::BMP || format == Image_Format::PCX) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    Rgb_Image out(rgb.width(), rgb.height());
    for (int y = 0; y < rgb.height(); ++y)
      std::memcpy(out.at(0, y), rgb.constScanLine(y), static_cast<std::size_t>(3) * rgb.width());
    return write_image(out, path, format);
  }
  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, image_format(format))) return false;
  }
  return write_text_file(path, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool write_image_file(const QImage& image, const std::string& path) {
  return write_image_file(image, path, image_file_format(path));
}

bool write_drawing_image(const Drawing& d, int width, int height, const std::string& path) {
  if (width < 1 || height < 1) return false;
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter p(&image);
    paint_primitives(p, d, image.size(), true);
  }
  return write_image_file(image, path);
}

std::optional<std::pair<int, int>> read_image_size(const std::string& path) {
  QImageReader reader(QString::fromStdString(path));
  const QSize size = reader.size();
  if (!reader.canRead() || !size.isValid()) return std::nullopt;
  return std::pair<int, int>{size.width(), size.height()};
}

}  // namespace platform
