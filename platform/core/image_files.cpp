/*
 * Picks an image format from a file name and encodes RGB pixels as BMP or PCX bytes, built whole
 * in a string before they are written. write_image is the gate: it checks the pixel buffer's size
 * first, since both encoders read pixels without checking. It returns false for the formats that
 * have no encoder here.
 */
#include "platform/core/image_files.h"

#include <cstdint>

#include "platform/core/environment.h"
#include "platform/core/vector_parts.h"
#include "text/file_names.h"

namespace platform {

namespace {

std::string lower_extension(const std::string& path) {
  const std::size_t dot = file_names::last_dot(path);
  if (dot == std::string::npos) return "";
  std::string e = path.substr(dot + 1);
  for (char& c : e)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return e;
}

// The size_t factor comes first so that the whole product is computed in size_t, not int.
bool well_formed(const Rgb_Image& image) {
  return image.width > 0 && image.height > 0 &&
         image.rgb.size() == static_cast<std::size_t>(3) * image.width * image.height;
}

}  // namespace

Image_Format image_file_format(const std::string& path) {
  const std::string e = lower_extension(path);
  if (e == "bmp") return Image_Format::BMP;
  if (e == "pcx") return Image_Format::PCX;
  if (e == "jpg" || e == "jpeg") return Image_Format::JPEG;
  if (e == "ppm") return Image_Format::PPM;
  // A path with an unknown extension, or none, counts as PNG.
  return Image_Format::PNG;
}

Image_Format bitmap_driver_format(const std::string& path) {
  const Image_Format f = image_file_format(path);
  return f == Image_Format::BMP || f == Image_Format::PCX ? f : Image_Format::PNG;
}

std::string bmp_file(const Rgb_Image& image) {
  // BMP rows are padded to a multiple of 4 bytes: a width of 5 has 15 bytes of pixels and gives a
  // row of 16.
  const std::uint32_t row = (3 * static_cast<std::uint32_t>(image.width) + 3) & ~3u;
  const std::uint32_t pixels = row * static_cast<std::uint32_t>(image.height);
  std::string s = "BM";
  // The pixels start after 54 bytes of headers, 14 for the file and 40 for the bitmap.
  put32(s, 54 + pixels);
  put32(s, 0);
  put32(s, 54);
  put32(s, 40);
  put32(s, image.width);
  put32(s, image.height);  // positive: bottom-up
  put16(s, 1);
  put16(s, 24);
  put32(s, 0);  // no compression
  put32(s, pixels);
  put32(s, 3780);  // 96 dots an inch in pixels a metre
  put32(s, 3780);
  put32(s, 0);
  put32(s, 0);
  s.reserve(s.size() + pixels);
  for (int y = image.height - 1; y >= 0; --y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* p = image.at(x, y);
      // BMP stores blue, green, red.
      s += static_cast<char>(p[2]);
      s += static_cast<char>(p[1]);
      s += static_cast<char>(p[0]);
    }
    s.append(row - 3 * static_cast<std::uint32_t>(image.width), '\0');
  }
  return s;
}

std::string pcx_file(const Rgb_Image& image) {
  // Each plane's scan line has an even length, so a width of 5 gives 6, the extra byte being zero.
  const int line = (image.width + 1) & ~1;
  std::string s;
  s += '\x0A';  // ZSoft
  s += '\x05';  // version 5
  s += '\x01';  // run-length encoding
  s += '\x08';  // bits a pixel in each plane
  put16(s, 0);
  put16(s, 0);
  put16(s, image.width - 1);
  put16(s, image.height - 1);
  put16(s, 96);
  put16(s, 96);
  s.append(48, '\0');  // the 16-colour palette, unused
  s += '\0';
  s += '\x03';  // planes
  put16(s, line);
  put16(s, 1);  // colour
  put16(s, 0);
  put16(s, 0);
  s.append(54, '\0');
  std::vector<unsigned char> plane(static_cast<std::size_t>(line));
  for (int y = 0; y < image.height; ++y)
    for (int c = 0; c < 3; ++c) {
      for (int x = 0; x < line; ++x) plane[x] = x < image.width ? image.at(x, y)[c] : 0;
      for (int x = 0; x < line;) {
        // A count has six bits under the 0xC0 marker, hence at most 63: 100 bytes of 0x20 go as FF
        // 20 E5 20, and a lone 0xC8 as C1 C8. Runs end with the plane's line.
        int n = 1;
        while (x + n < line && n < 63 && plane[x + n] == plane[x]) ++n;
        // A single byte below 0xC0 stands for itself; anything else goes as a count and the byte.
        if (n > 1 || plane[x] >= 0xC0) s += static_cast<char>(0xC0 | n);
        s += static_cast<char>(plane[x]);
        x += n;
      }
    }
  return s;
}

bool write_image(const Rgb_Image& image, const std::string& path, Image_Format format) {
  if (!well_formed(image)) return false;
  if (format == Image_Format::BMP) return write_text_file(path, bmp_file(image));
  // PCX keeps the last column and row in 16 bits.
  if (format == Image_Format::PCX) return image.width <= 65536 && image.height <= 65536 && write_text_file(path, pcx_file(image));
  return false;
}

}  // namespace platform
