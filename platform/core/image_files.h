// Image files of the windowing layer: the format chosen by a file's extension, and our own BMP
// and PCX writers for a rendered RGB image (the backend renders; PNG and the other formats are
// encoded by the backend). Files replace earlier ones through a temporary file renamed into place.
#pragma once

#include <string>
#include <vector>

namespace platform {

// An image as rows of red, green, blue bytes, the top row first.
struct Rgb_Image {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;  // 3 * width * height bytes

  Rgb_Image() = default;
  Rgb_Image(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(3) * w * h, 255) {}
  unsigned char* at(int x, int y) { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
  const unsigned char* at(int x, int y) const { return &rgb[3 * (static_cast<std::size_t>(y) * width + x)]; }
};

enum class Image_Format { PNG, BMP, PCX, JPEG, PPM };

// The format an image file takes from its extension, compared without case: ".bmp", ".pcx",
// ".png", ".jpg" or ".jpeg", ".ppm"; PNG for any other extension and for none.
Image_Format image_file_format(const std::string& path);
// The bitmap hardcopy driver writes BMP, PCX or PNG: PNG for every other extension.
Image_Format bitmap_driver_format(const std::string& path);

// BMP: file header, BITMAPINFOHEADER, 24 bits a pixel (blue, green, red), rows bottom-up, each
// padded to a multiple of 4 bytes; 96 dots an inch.
std::string bmp_file(const Rgb_Image& image);
// PCX: version 5, run-length encoded, 8 bits in each of 3 planes (red, green, blue lines of
// every row, each an even number of bytes; no run crosses the end of a line); 96 dots an inch.
std::string pcx_file(const Rgb_Image& image);

// Writes image as a BMP or PCX file; false for another format, an empty or malformed image (a
// PCX file of more than 65536 columns or rows), or a file that cannot be written.
bool write_image(const Rgb_Image& image, const std::string& path, Image_Format format);

}  // namespace platform
