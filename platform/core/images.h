// Bitmap and icon resources: where the picture of a picture button, a picture field or a tool-bar
// button comes from. A resource is an image file (any format the backend reads) or one of the
// system's standard tool-bar images, named or numbered by its 1-based place in the standard strip.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class Standard_Image { None, Delete, Open, Save, Preview, Find, Print };

struct Image_Source {
  std::string file;  // the image file, resolved against the resource file's folder
  Standard_Image standard = Standard_Image::None;
  bool defined() const { return !file.empty() || standard != Standard_Image::None; }
};

// The standard image of a name ("open", "save", "print", "preview", "find", "delete") or of a
// strip position (8, 9, 15, 10, 13, 6); nullopt for any other word.
std::optional<Standard_Image> standard_image(const std::string& word);

// Bitmap resource id of the program's resources; nullptr when it has no definition.
const Image_Source* find_bitmap_resource(int id);
// Icon resource of the program's resources by its name or number (names without regard to
// case); nullptr when it has no definition.
const Image_Source* find_icon_resource(const std::string& name);

}  // namespace platform
