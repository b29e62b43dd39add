// Off-screen bitmaps and the drawings of dialog fields. A bitmap holds a 2-D drawing (what the
// program drew into it while it was the graphics target) and an OpenGL scene (the frames of
// OpenGL output directed to it), with its size in pixels; one table serves both. Copying a
// bitmap into a window makes its 2-D drawing the window's.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/backend.h"

namespace platform {

struct Bitmap {
  int width = 1, height = 1;
  Drawing drawing;
  Gl_Scene scene;
};

inline std::map<int, Bitmap> Bitmaps;

// A new bitmap of at least 1 x 1 pixels; its handle is the lowest free number from 1.
int create_bitmap(int width, int height);
void destroy_bitmap(int handle);
Bitmap* find_bitmap(int handle);
// Copies the bitmap's 2-D drawing over the whole of window handle (its units and primitives
// replace what the window showed); false when either does not exist.
bool put_bitmap(int bitmap, int handle);
// Writes an image of the bitmap: its OpenGL scene when a frame was swapped into it, else its
// 2-D drawing; false when nothing was written.
bool save_bitmap_image(const Bitmap& b, const std::string& path);
// Writes an image of a 2-D drawing at width x height; false when the backend cannot.
bool save_drawing_image(const Drawing& d, int width, int height, const std::string& path);
// Pixel size of an image file, nullopt when it is missing or unreadable.
std::optional<std::pair<int, int>> image_size(const std::string& path);

// Drawings of dialog fields, by dialog and field id.
inline std::map<std::pair<int, int>, Drawing> Field_Drawings;
void field_drawing_changed(int dialog, int field);

}  // namespace platform
