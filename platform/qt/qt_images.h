// Pictures of bitmap and icon resources for the Qt backend's tool bars, picture buttons, picture
// fields and windows. Inside qt/ only.
#pragma once

#include <QPixmap>
#include <QSize>
#include <string>

#include "platform/core/images.h"

namespace platform {

// The picture of src at most size pixels (a smaller image file keeps its own size, a larger one
// is scaled down keeping its shape); null when src is not defined or its file cannot be read.
QPixmap image_pixmap(const Image_Source& src, QSize size);
// The picture of bitmap resource id of the program's resources; null when there is none.
QPixmap bitmap_pixmap(int id, QSize size);
// The picture of an image file by path; null when it cannot be read.
QPixmap file_pixmap(const std::string& path, QSize size);

}  // namespace platform
