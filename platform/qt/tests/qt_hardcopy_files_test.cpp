// The bitmap hardcopy driver and image saving write BMP and PCX files of what Qt rendered.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/core/environment.h"
#include "platform/core/gl_view.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/tests/hardcopy_files.h"
#include "qt_test_helpers.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The cast to unsigned char keeps bytes of 0x80 and above positive, and at() throws when a file is
// shorter than the offset asked, so a truncated file fails the test instead of yielding garbage.
int u8(const std::string& s, std::size_t at) { return static_cast<unsigned char>(s.at(at)); }
// Low byte first, as both PCX and BMP store their numbers: bytes 2C 01 give 0x2C + 256 = 300.
int le16(const std::string& s, std::size_t at) { return u8(s, at) | (u8(s, at + 1) << 8); }

// A 24-bit run-length encoded PCX file (three planes of 8 bits) as an image; null when the
// header is not one.
QImage read_pcx(const std::string& s) {
  // The size test comes first so that the header reads after it stay inside the string.
  if (s.size() < 128 || u8(s, 0) != 0x0A || u8(s, 2) != 1 || u8(s, 3) != 8 || u8(s, 65) != 3) return {};
  // The header holds inclusive corners, hence the + 1: 0 to 80 is 81 pixels. line is the stored
  // byte count of one plane's row and may exceed width through padding, so decoding counts by line
  // and not by width.
  const int width = le16(s, 8) - le16(s, 4) + 1, height = le16(s, 10) - le16(s, 6) + 1, line = le16(s, 66);
  QImage image(width, height, QImage::Format_RGB32);
  std::size_t at = 128;
  for (int y = 0; y < height; ++y) {
    // Each row stores its whole red plane, then green, then blue, so the three are gathered before
    // any pixel can be set.
    std::vector<int> planes[3];
    for (auto& bytes : planes)
      while (static_cast<int>(bytes.size()) < line) {
        int n = 1, v = u8(s, at++);
        // A byte with its two top bits set is a run length in the low six bits, followed by the
        // value: C5 20 gives five bytes of 20. Other bytes stand for themselves, so a value from
        // C0 up has to be written as a run, FF as C1 FF.
        if ((v & 0xC0) == 0xC0) n = v & 0x3F, v = u8(s, at++);
        bytes.insert(bytes.end(), static_cast<std::size_t>(n), v);
      }
    // Padding bytes past width are dropped here.
    for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(planes[0][x], planes[1][x], planes[2][x]));
  }
  return image;
}

bool same_pixels(const QImage& a, const QImage& b) {
  // QImage's == also compares formats, so both sides are brought to RGB32 first; a 24-bit BMP can
  // then equal a PNG loaded in another format.
  return a.size() == b.size() && a.convertToFormat(QImage::Format_RGB32) == b.convertToFormat(QImage::Format_RGB32);
}

struct Qt_Hardcopy_Files : ::testing::Test {
  void SetUp() override {
    start_qt_backend();
    pull_kit::Reset_Gl_Kit();
  }
  void TearDown() override { close_window(0); }
};

TEST_F(Qt_Hardcopy_Files, BitmapDriverWritesTheWindowAsBmpPcxOrPng) {
  Scratch scratch("ksx_qt_hardcopy_files_");
  pull_kit::WindowOpen("Bitmap hardcopy", 300, 200);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrColour(rgb(255, 0, 0));
  pull_kit::IGrRectangle(0, 0, 0.5, 1);
  pull_kit::IGrColour(rgb(0, 0, 255));
  pull_kit::IGrRectangle(0.5, 0, 1, 1);
  qt_process_events();
  // The same window is written four times, so the extension alone accounts for the different
  // formats; the upper-case BMP checks that its case does not matter.
  for (const char* name : {"window.png", "window.BMP", "window.pcx", "window.gif"}) {
    pull_kit::IGrHardCopySelect(1, 6);
    pull_kit::IGrHardCopy(scratch / name);
    pull_kit::IGrHardCopy("S");
    ASSERT_TRUE(pull_kit::Hardcopy_Written()) << name;
  }
  const QImage png(QString::fromStdString(scratch / "window.png"), "PNG");
  ASSERT_FALSE(png.isNull());
  // The window as rendered: red on the left, blue on the right of its drawing.
  int red = 0, blue = 0;
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QRgb c = png.pixel(x, y);
      // Only exact colours in the correct half count, so a mirrored picture would score zero. In a
      // 300 by 200 picture each half has about 30000 pixels, well above the 5000 required.
      red += c == qRgb(255, 0, 0) && x < png.width() / 2;
      blue += c == qRgb(0, 0, 255) && x > png.width() / 2;
    }
  EXPECT_GT(red, 5000);
  EXPECT_GT(blue, 5000);

  // Qt reads our BMP back; the PCX goes through the reader above; both hold the same pixels.
  const std::string bmp = read_all(scratch / "window.BMP");
  ASSERT_EQ(bmp.substr(0, 2), "BM");
  // Offset 28 of a BMP header is its bits per pixel.
  EXPECT_EQ(le16(bmp, 28), 24);
  EXPECT_TRUE(same_pixels(QImage(QString::fromStdString(scratch / "window.BMP"), "BMP"), png));
  const QImage pcx = read_pcx(read_all(scratch / "window.pcx"));
  ASSERT_FALSE(pcx.isNull());
  EXPECT_TRUE(same_pixels(pcx, png));
  // Any other extension: PNG, as before.
  EXPECT_EQ(read_all(scratch / "window.gif").substr(1, 3), "PNG");
  EXPECT_EQ(scratch.files(), 4);  // no temporary file left
}

TEST_F(Qt_Hardcopy_Files, BitmapDriverWritesTheDrawingAreaWithoutTheMenuAndStatusBars) {
  Scratch scratch("ksx_qt_hardcopy_files_");
  ASSERT_TRUE(load_resources(find_resource_file("tavrelw.res"), Resources)) << Resource_Error_Text;
  pull_kit::WindowOpen("Bitmap of a main window", 500, 400, 30001);
  set_status_parts(0, {5000, -1}, {});
  set_status_text(0, 1, "status");
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrColour(rgb(255, 0, 0));
  pull_kit::IGrRectangle(0, 0, 1, 1);  // the whole drawing red
  qt_process_events();
  // The drawing area's own size, the expected picture size when no other is asked.
  const auto [vw, vh] = gl_view_size(0);
  ASSERT_GT(vw, 100);
  // At the size on the screen, then at the size asked.
  struct Case {
    const char* name;
    int width, height;
  };
  // Zero for width and height stands for the size on the screen.
  for (const Case& c : {Case{"main.bmp", 0, 0}, Case{"asked.bmp", 320, 240}}) {
    pull_kit::IGrHardCopySelect(1, 6);
    pull_kit::IGrHardCopyOptions(1, c.width);
    pull_kit::IGrHardCopyOptions(2, c.height);
    pull_kit::IGrHardCopy(scratch / c.name);
    pull_kit::IGrHardCopy("S");
    ASSERT_TRUE(pull_kit::Hardcopy_Written()) << c.name;
    const QImage image(QString::fromStdString(scratch / c.name), "BMP");
    ASSERT_FALSE(image.isNull()) << c.name;
    EXPECT_EQ(image.size(), c.width ? QSize(c.width, c.height) : QSize(vw, vh)) << c.name;
    // Every corner is the drawing's red: no menu bar above it, no status bar below it.
    for (const QPoint at : {QPoint(2, 2), QPoint(image.width() - 3, 2), QPoint(2, image.height() - 3),
                            QPoint(image.width() - 3, image.height() - 3)})
      EXPECT_EQ(QColor(image.pixel(at)), QColor(255, 0, 0)) << c.name << " at " << at.x() << "," << at.y();
  }
  // Back to zero, so the 320 by 240 of the last case does not stay set.
  pull_kit::IGrHardCopyOptions(1, 0);
  pull_kit::IGrHardCopyOptions(2, 0);
}

TEST_F(Qt_Hardcopy_Files, SavedImageOfABitmapIsPcxOrBmpByItsExtension) {
  Scratch scratch("ksx_qt_hardcopy_files_");
  pull_kit::WindowOpen("Bitmaps", 300, 200);
  int bitmap = 0;
  // An odd width exercises row padding: 81 pixels take 243 bytes in a 24-bit BMP, padded to 244.
  pull_kit::WBitmapCreate(bitmap, 81, 40);
  // From here the drawing calls go to the bitmap, not to the window.
  pull_kit::IGrSelect(pull_kit::Target_Bitmap, bitmap);
  pull_kit::IGrPaletteRGB(0, 0, 0, 0);
  pull_kit::IGrAreaClear();  // black
  // Four units span 81 pixels, so the green rectangle ends near x = 40; the pixels tested at 10
  // and 75 lie well clear of that edge.
  pull_kit::IGrUnits(0, 0, 4, 2);
  pull_kit::IGrColour(rgb(0, 200, 0));
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrRectangle(0, 0, 2, 2);  // the left half green
  ASSERT_TRUE(pull_kit::IGrSaveImage(scratch / "view.PCX"));
  ASSERT_TRUE(pull_kit::IGrSaveImage(scratch / "view.bmp"));
  const QImage pcx = read_pcx(read_all(scratch / "view.PCX"));
  ASSERT_EQ(pcx.size(), QSize(81, 40));
  EXPECT_EQ(QColor(pcx.pixel(10, 20)), QColor(0, 200, 0));
  EXPECT_EQ(QColor(pcx.pixel(75, 5)), QColor(0, 0, 0));
  const QImage bmp(QString::fromStdString(scratch / "view.bmp"), "BMP");
  // The PCX has had its size and colours checked above, so it can serve as the reference for the
  // BMP.
  EXPECT_TRUE(same_pixels(bmp, pcx));
}

}  // namespace
