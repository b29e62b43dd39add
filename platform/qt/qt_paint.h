// Painting shared by the Qt backend's views and its hardcopy: the replay of a recorded drawing
// and the print of a picture. Inside qt/ only.
#pragma once

#include <QFont>
#include <QPainter>
#include <QImage>
#include <QWidget>
#include <QSize>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/drawing.h"
#include "platform/core/image_files.h"

namespace platform {

struct Print_Request;
struct Text_Print_Options;

// Replays the primitives of d onto painter over a surface of size, mapping the drawing units
// onto it (y up). A clear fills the surface white (or the window's background colour when one
// is given) when clear_fills, else it only starts anew.
void paint_primitives(QPainter& p, const Drawing& d, QSize size, bool clear_fills, int background = -1);
// The font of a text primitive on a surface of the height given, from base: its family by name
// when it has one, else the kit's family (a fixed-pitch, sans-serif, serif or symbol font, by
// its style hint where the machine lacks the font named; the default family keeps base's);
// then its pixel size and style.
QFont text_font(const Primitive& pr, const QFont& base, int height);

// Prints picture on a printer (the print dialog first when asked) or into a PDF file; returns
// the printer's name or the file written, nullopt when cancelled or failed.
std::optional<std::string> qt_print(const Drawing& picture, const Print_Request& request);
std::optional<std::string> qt_print_text(const std::vector<std::string>& lines, const Print_Request& request);
// The text-print options dialog: the page's orientation, OK or Cancel.
std::optional<Text_Print_Options> qt_text_print_options(const Text_Print_Options& initial);

// Bitmaps and images: writes image to path (format from the extension: BMP, PCX, JPEG, PPM,
// else PNG; image_file_format) through a temporary file renamed into place; a 2-D drawing rendered at width x height
// and written so; the pixel size of an image file (nullopt: missing or not an image).
bool write_image_file(const QImage& image, const std::string& path);
// The same in the format given (BMP and PCX by the core's writers).
bool write_image_file(const QImage& image, const std::string& path, Image_Format format);
bool write_drawing_image(const Drawing& d, int width, int height, const std::string& path);
std::optional<std::pair<int, int>> read_image_size(const std::string& path);
// A picture field of a dialog that shows its drawing (platform::Field_Drawings), and the
// repaint of one when its drawing changed.
QWidget* make_picture_field(int dialog, int field, QWidget* parent);
void show_field_drawing(int dialog, int field, const Drawing& drawing);

}  // namespace platform
