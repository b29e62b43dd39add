/*
 * Turns the words and numbers by which a program names a picture into a Standard_Image or an
 * Image_Source, with an empty result when nothing matches. The finders return pointers into the
 * shared Resources maps, so a pointer must not outlive its entry.
 */
#include "platform/core/images.h"

#include "platform/core/resources.h"
#include "text/ksx_string_utilities.h"

namespace platform {

std::optional<Standard_Image> standard_image(const std::string& word) {
  // The standard strip's images that the programs use, by name and by 1-based position.
  static const struct {
    const char* name;
    const char* position;
    Standard_Image image;
  } table[] = {{"delete", "6", Standard_Image::Delete},   {"open", "8", Standard_Image::Open},
               {"save", "9", Standard_Image::Save},       {"preview", "10", Standard_Image::Preview},
               {"find", "13", Standard_Image::Find},      {"print", "15", Standard_Image::Print}};
  for (const auto& t : table)
    if (word == t.name || word == t.position) return t.image;
  return std::nullopt;
}

const Image_Source* find_bitmap_resource(int id) {
  auto it = Resources.bitmaps.find(id);
  return it == Resources.bitmaps.end() || !it->second.defined() ? nullptr : &it->second;
}

const Image_Source* find_icon_resource(const std::string& name) {
  // Only the searched name is lower-cased, so an icon must be stored under a lower-case key to be
  // found.
  auto it = Resources.icons.find(KSX_String_Utilities::l_case(name));
  return it == Resources.icons.end() || !it->second.defined() ? nullptr : &it->second;
}

}  // namespace platform
