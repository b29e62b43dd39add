#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <filesystem>
#include <unistd.h>

#include "platform/core/bitmaps.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/qt/qt_paint.h"
#include "qt_test_helpers.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

std::string scratch(const std::string& name) {
  return (fs::temp_directory_path() / ("ksx_qt_bitmaps_" + std::to_string(getpid()) + "_" + name)).string();
}

struct Qt_Bitmaps : ::testing::Test {
  void SetUp() override {
    start_qt_backend();
    pull_kit::Reset_Gl_Kit();
    pull_kit::WindowOpen("Bitmaps", 300, 200);
  }
  void TearDown() override { close_window(0); }
  int bitmap_target(int width, int height) {
    int bmp = 0;
    pull_kit::WBitmapCreate(bmp, width, height);
    pull_kit::IGrSelect(pull_kit::Target_Bitmap, bmp);
    return bmp;
  }
};

TEST_F(Qt_Bitmaps, BitmapRendersItsDrawingInThePaletteColours) {
  const int bmp = bitmap_target(80, 60);
  pull_kit::IGrPaletteRGB(0, 0, 0, 0);
  pull_kit::IGrAreaClear();  // black background
  pull_kit::IGrUnits(0, 0, 4, 3);
  pull_kit::IGrPaletteRGB(217, 255, 0, 0);
  pull_kit::IGrColourN(217);
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrRectangle(0, 0, 2, 3);  // left half red
  const std::string path = scratch("bitmap.png");
  ASSERT_TRUE(pull_kit::IGrSaveImage(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  QImage image(QString::fromStdString(path));
  ASSERT_EQ(image.size(), QSize(80, 60));
  EXPECT_EQ(image.pixelColor(10, 30), QColor(255, 0, 0));
  EXPECT_EQ(image.pixelColor(70, 30), QColor(0, 0, 0));
  // Put into the window, the window shows the bitmap's drawing.
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  pull_kit::WBitmapPut(bmp);
  EXPECT_EQ(Windows[0].drawing.primitives.size(), Bitmaps[bmp].drawing.primitives.size());
  qt_process_events();
  fs::remove(path);
}

TEST_F(Qt_Bitmaps, ImageLoadedFromAPngFile) {
  const std::string png = scratch("green.png");
  QImage green(20, 10, QImage::Format_RGB32);
  green.fill(QColor(0, 200, 0));
  ASSERT_TRUE(green.save(QString::fromStdString(png), "PNG"));
  bitmap_target(40, 20);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrArea(0, 0, 0.5, 1);
  pull_kit::IGrLoadImage(png);
  EXPECT_EQ(pull_kit::InfoError(1), 0);
  pull_kit::IGrLoadImage(scratch("absent.png"));
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_Image_File);
  const std::string out = scratch("loaded.png");
  ASSERT_TRUE(pull_kit::IGrSaveImage(out));
  QImage image(QString::fromStdString(out));
  EXPECT_EQ(image.pixelColor(5, 10), QColor(0, 200, 0));     // the image over the graphics area
  EXPECT_EQ(image.pixelColor(35, 10), QColor(255, 255, 255));  // the rest untouched
  fs::remove(png);
  fs::remove(out);
}

TEST_F(Qt_Bitmaps, HistogramAndPolarPlotPixels) {
  bitmap_target(200, 200);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IPgPlotArea(0.1, 0.1, 0.9, 0.9);
  pull_kit::IPgNewPlot(3, 1, 4);
  pull_kit::IPgStyle(1, 0, 0, 0, rgb(0, 0, 255), 0);
  pull_kit::IPgArea(0, 0, 1, 4);
  pull_kit::IPgHistogram(1, {1, 2, 3, 4});
  const std::string bars = scratch("histogram.png");
  ASSERT_TRUE(pull_kit::IGrSaveImage(bars));
  const int blue = png_colour_count(bars, rgb(0, 0, 255), 10);
  // Four bars of 0.8 of their slot, heights 1..4 quarters of the plot area: 0.625 of its
  // height on average (and the bars' outlines).
  EXPECT_NEAR(blue, 0.8 * 0.625 * 160 * 160, 800);

  pull_kit::IGrClear();
  pull_kit::IPgUnitsPolar(2);
  pull_kit::IGrColour(rgb(0, 0, 0));
  pull_kit::IPgPolarFrame();
  pull_kit::IPgStyle(1, 0, 0, 0, rgb(255, 0, 0), 0);
  pull_kit::IPgPolarPlot(1, {2}, {0});
  const std::string polar = scratch("polar.png");
  ASSERT_TRUE(pull_kit::IGrSaveImage(polar));
  QImage image(QString::fromStdString(polar));
  EXPECT_EQ(image.pixelColor(179, 100), QColor(255, 0, 0));  // the marker at radius 2, angle 0
  EXPECT_GT(png_colour_count(polar, rgb(0, 0, 0), 10), 500);  // the frame
  fs::remove(bars);
  fs::remove(polar);
}

// The screen, bitmaps and image files draw a text in the kit's family given to WGrTextFont: a
// fixed-pitch, a sans-serif, a serif and a symbol font, by name and style hint (the machine's
// nearest where it lacks the font named); the default family keeps the backend's font, and a
// font given by name wins.
TEST_F(Qt_Bitmaps, TextsTakeTheKitsFontFamily) {
  bitmap_target(80, 60);
  struct Case {
    int family;
    const char* name;
    QFont::StyleHint hint;
  };
  const QFont base("Sans Serif", 10);
  const Case cases[] = {{101, "Courier", QFont::TypeWriter}, {102, "Helvetica", QFont::SansSerif},
                        {103, "Times", QFont::Serif},        {104, "Symbol", QFont::AnyStyle},
                        {0, nullptr, base.styleHint()},     {105, nullptr, base.styleHint()}};
  for (const Case& c : cases) {
    pull_kit::WGrTextFont(c.family, 1, 0.01, 0.05);
    pull_kit::IGrCharOut(0.5, 0.5, "Wi");
    const Primitive& t = Bitmaps.rbegin()->second.drawing.primitives.back();
    const QFont font = text_font(t, base, 200);
    EXPECT_EQ(font.family(), c.name ? QString(c.name) : base.family()) << c.family;
    EXPECT_EQ(font.styleHint(), c.hint) << c.family;
    EXPECT_TRUE(font.bold()) << c.family;
    EXPECT_EQ(font.pixelSize(), 10) << c.family;
  }
  // The fixed-pitch family gives narrow and wide letters one advance; the others do not.
  Primitive t;
  t.kind = Primitive_Kind::Text;
  for (const int family : {101, 102, 103}) {
    t.font_family = family;
    const QFontMetricsF m(text_font(t, base, 200));
    EXPECT_EQ(m.horizontalAdvance("iiii") == m.horizontalAdvance("WWWW"), family == 101) << family;
  }
  t.font_family = 101;
  t.font_name = "Calibri";
  EXPECT_EQ(text_font(t, base, 200).family(), QString("Calibri"));
}

}  // namespace

// A text on a box covers what lay under its line; a text without one leaves it.
TEST_F(Qt_Bitmaps, TextOnABoxCoversWhatLayThere) {
  for (const bool boxed : {true, false}) {
    QImage image(200, 40, QImage::Format_RGB32);
    image.fill(Qt::black);
    Drawing d;
    d.colour = rgb(255, 255, 255);
    d.text_background = boxed ? rgb(0, 255, 0) : -1;
    d.text(0.05, 0.4, "X = 30.60000");
    QPainter p(&image);
    paint_primitives(p, d, image.size(), false);
    p.end();
    int green = 0;
    for (int x = 0; x < image.width(); ++x)
      for (int y = 0; y < image.height(); ++y) green += image.pixel(x, y) == qRgb(0, 255, 0);
    if (boxed) {
      EXPECT_GT(green, 100);
      EXPECT_EQ(image.pixel(199, 2), qRgb(0, 0, 0));  // beyond the text's line
    } else {
      EXPECT_EQ(green, 0);
    }
  }
}
