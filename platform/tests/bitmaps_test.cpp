/*
 * Exercises the kit's 2-D drawing calls against the scripted backend and checks where primitives
 * land, in what coordinates, and with which colours and fonts. The tests call pull_kit functions,
 * then read the outcome from shared globals: the drawings held in Windows, Bitmaps and
 * Field_Drawings, and the records in Scripted. The selected target is state too: IGrSelect steers
 * the calls after it until another select or the destruction of the target. The fixture therefore
 * resets everything and opens one window before each test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/bitmaps.h"
#include "platform/core/charts.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "tests/scratch_folders.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct Bitmaps_Test : ::testing::Test {
  void SetUp() override {
    // The order matters: installing the backend clears the window table and the records, so it
    // must come before the window is opened. The window then is the Windows[0] that the tests
    // read.
    use_scripted_backend(Script{});
    pull_kit::Reset_Kit();
    pull_kit::Reset_Gl_Kit();
    pull_kit::WindowOpen("Plot", 600, 400);
  }
};

// The process id keeps test processes running at the same time from sharing a file; within one
// process, only the name tells files apart.
std::string scratch(const std::string& name) {
  return scratch_folders::removed_after(fs::temp_directory_path() / ("ksx_bitmaps_" + std::to_string(getpid()) + "_" + name))
      .string();
}

// A PNG signature and header of width x height (enough for the scripted backend's reader).
void write_png_header(const std::string& path, int width, int height) {
  // After the eight signature bytes come the chunk length 13 (big-endian) and the chunk type.
  // Width and height must follow directly, and the file ends after them, so it only serves a
  // reader that wants no more than the size.
  const unsigned char sig[] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(sig), sizeof sig);
  for (int v : {width, height}) {
    // PNG stores integers with the high byte first, whatever the host's order: 64 becomes 00 00 00
    // 40.
    const char be[] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
    out.write(be, 4);
  }
}

TEST_F(Bitmaps_Test, DrawingIntoABitmapShowsOnlyWhenPutIntoTheWindow) {
  int bmp = 0;
  pull_kit::WBitmapCreate(bmp, 300, 200);
  pull_kit::IGrSelect(pull_kit::Target_Bitmap, bmp);
  // While a bitmap is selected, the size queries answer for the bitmap, not for the 600 x 400
  // window.
  EXPECT_EQ(pull_kit::WInfoDrawable(1), 300);
  EXPECT_EQ(pull_kit::WInfoDrawable(2), 200);
  pull_kit::IGrAreaClear();
  pull_kit::IGrUnits(0, 0, 10, 10);
  pull_kit::IGrColour(rgb(255, 0, 0));
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrCircle(5, 5, 1);
  pull_kit::IGrTriangle(0, 0, 10, 0, 0, 10);
  EXPECT_TRUE(Scripted.of("draw").empty());  // off-screen
  EXPECT_TRUE(Windows[0].drawing.primitives.empty());

  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  pull_kit::WBitmapPut(bmp, 0, 1);
  const Drawing& shown = Windows[0].drawing;
  ASSERT_EQ(shown.primitives.size(), Bitmaps[bmp].drawing.primitives.size());
  EXPECT_EQ(shown.x1, 10);
  // The circle has index 2 because the area clear has already put in two primitives, the Clear and
  // a filled rectangle. With the circle and the triangle the bitmap holds four.
  EXPECT_EQ(shown.primitives[2].kind, Primitive_Kind::Circle);
  EXPECT_TRUE(shown.primitives[2].filled);
  EXPECT_EQ(shown.primitives[3].kind, Primitive_Kind::Polygon);
  EXPECT_EQ(shown.primitives[3].points.size(), 3u);
  // The four primitives of the put arrive in a single record.
  ASSERT_EQ(Scripted.of("draw").size(), 1u);
  EXPECT_NE(Scripted.of("draw")[0].detail.find("polygon 0,0 10,0 0,10"), std::string::npos);

  // Drawing after the target went back to the window goes to the window.
  pull_kit::IGrLineTo(1, 1);
  // Four from the put plus this line make five. The bitmap stays at four, which shows that the put
  // copied the primitives and did not link the two drawings.
  EXPECT_EQ(Windows[0].drawing.primitives.size(), 5u);
  EXPECT_EQ(Bitmaps[bmp].drawing.primitives.size(), 4u);

  // A destroyed bitmap's target falls back to the window.
  pull_kit::IGrSelect(pull_kit::Target_Bitmap, bmp);
  pull_kit::WBitmapDestroy(bmp);
  pull_kit::IGrLineTo(2, 2);
  EXPECT_EQ(Windows[0].drawing.primitives.size(), 6u);
}

TEST_F(Bitmaps_Test, BitmapGetTakesTheWindowAtItsSize) {
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrRectangle(0.1, 0.1, 0.2, 0.2);
  int bmp = 0;
  pull_kit::WBitmapGet(bmp);
  ASSERT_NE(find_bitmap(bmp), nullptr);
  // The scripted backend reports gl_size as the size of its views, so the expected width is taken
  // from there and not from the size passed to WindowOpen.
  EXPECT_EQ(Bitmaps[bmp].width, Scripted.gl_size.first);
  EXPECT_EQ(Bitmaps[bmp].drawing.primitives.size(), 1u);
}

TEST_F(Bitmaps_Test, PaletteColoursAndRgbComposition) {
  pull_kit::IGrPaletteRGB(0, 0, 0, 0);
  pull_kit::IGrPaletteRGB(217, 10, 20, 30);
  pull_kit::IGrColourN(217);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrColourN(120);  // never defined: a grey level
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrPaletteRGB(217, 255, 255, 255);  // redefining does not recolour what was drawn
  // A reference, so the checks after the area clear see the new contents without fetching the
  // drawing again.
  const auto& p = Windows[0].drawing.primitives;
  EXPECT_EQ(p[0].colour, rgb(10, 20, 30));
  EXPECT_EQ(p[1].colour, rgb(120, 120, 120));
  const int c = pull_kit::WRGB(1, 2, 300);
  int r = 0, g = 0, b = 0;
  pull_kit::WRGBsplit(c, r, g, b);
  // A component above 255 is clamped, not wrapped: 300 gives 255, where keeping the low byte would
  // give 44.
  EXPECT_EQ(std::make_tuple(r, g, b), std::make_tuple(1, 2, 255));
  // The clear of the drawing area fills it with palette entry 0.
  pull_kit::IGrPaletteRGB(0, 0, 0, 64);
  pull_kit::IGrAreaClear();
  // The count is 2 before and after the clear, so the size alone proves nothing; the kind of p[0]
  // shows that the old rectangles are gone.
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].kind, Primitive_Kind::Clear);
  EXPECT_EQ(p[1].colour, rgb(0, 0, 64));
  EXPECT_TRUE(p[1].filled);
}

TEST_F(Bitmaps_Test, GraphicsAreaPlacesTheUnitsAndKeepsEarlierPrimitives) {
  pull_kit::IGrUnits(0, 0, 100, 100);
  pull_kit::IGrRectangle(0, 0, 100, 100);
  pull_kit::IGrArea(0.5, 0.5, 1, 1);
  pull_kit::IGrUnits(0, 0, 1, 1);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrCircle(0.5, 0.5, 0.2);
  const auto& p = Windows[0].drawing.primitives;
  EXPECT_EQ(p[0].points[1].x, 100);
  // Later units are converted to those of the first primitive, 0 to 100. The area starts at half
  // the width, so x 0 becomes 50 and 1 becomes 100; the circle's centre is 50 + 0.5 * 50 = 75 and
  // its radius 0.2 * 50 = 10.
  EXPECT_DOUBLE_EQ(p[1].points[0].x, 50);
  EXPECT_DOUBLE_EQ(p[1].points[1].y, 100);
  EXPECT_DOUBLE_EQ(p[2].points[0].x, 75);
  EXPECT_DOUBLE_EQ(p[2].radius, 10);
  // A map drawn now fills the graphics area.
  pull_kit::IPgNewPlot(8, 1, 2, 2);
  pull_kit::IPgBorder();
  EXPECT_DOUBLE_EQ(p.back().points[0].x, 50);
  EXPECT_DOUBLE_EQ(p.back().points[1].x, 100);
}

TEST_F(Bitmaps_Test, LoadImageIntoTheTargetOrTheKitError) {
  pull_kit::IGrLoadImage(scratch("missing.png"));
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_Image_File);
  const std::string junk = scratch("junk.png");
  std::ofstream(junk) << "not an image";
  pull_kit::IGrLoadImage(junk);
  // A file that exists but is no image gives the same code as a missing one, and neither adds a
  // primitive.
  EXPECT_EQ(pull_kit::InfoError(1), pull_kit::Error_Image_File);
  EXPECT_TRUE(Windows[0].drawing.primitives.empty());

  const std::string png = scratch("picture.png");
  write_png_header(png, 64, 32);
  pull_kit::IGrUnits(0, 0, 2, 2);
  pull_kit::IGrLoadImage(png);
  // The error must read 0 after a good load, although two loads failed before it.
  EXPECT_EQ(pull_kit::InfoError(1), 0);
  ASSERT_EQ(Windows[0].drawing.primitives.size(), 1u);
  const Primitive& im = Windows[0].drawing.primitives[0];
  EXPECT_EQ(im.kind, Primitive_Kind::Image);
  EXPECT_EQ(im.text, png);
  // The image is stretched over the current units, so its far corner is at x 2, whatever its pixel
  // width of 64.
  EXPECT_EQ(im.points[1].x, 2);
  fs::remove(junk);
  fs::remove(png);
}

TEST_F(Bitmaps_Test, OneTableServesTwoDimensionalAndOpenGlBitmaps) {
  int bmp = 0;
  pull_kit::WBitmapCreate(bmp, 60, 40);
  // A 2-D drawing in it is the image while no OpenGL frame was swapped into it.
  pull_kit::IGrSelect(pull_kit::Target_Bitmap, bmp);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  EXPECT_FALSE(pull_kit::IGrSaveImage(scratch("a.png")));  // the scripted backend writes nothing
  ASSERT_EQ(Scripted.of("image").size(), 1u);
  EXPECT_NE(Scripted.of("image")[0].detail.find("60x40 (1 primitives)"), std::string::npos);
  // The same handle takes OpenGL output.
  pull_kit::WglSelect(pull_kit::Gl_Bitmap, bmp);
  EXPECT_EQ(pull_kit::WglInfo(1), 60);
  pull_kit::WglSphere(1, 8, 8);
  pull_kit::WglSwapBuffers();
  EXPECT_EQ(Bitmaps[bmp].scene.frames, 1);
  // The swap counts a frame in the bitmap's scene and leaves its 2-D drawing as it was.
  EXPECT_EQ(Bitmaps[bmp].drawing.primitives.size(), 1u);
  pull_kit::IGrSaveImage(scratch("b.png"));
  // The same save call now asks for the OpenGL image, since a frame has been swapped into the
  // bitmap.
  EXPECT_EQ(Scripted.of("gl-image").size(), 1u);
  int second = 0;
  pull_kit::WBitmapCreate(second, 10, 10);
  EXPECT_EQ(second, bmp + 1);
  pull_kit::WBitmapDestroy(bmp);
  EXPECT_EQ(find_bitmap(bmp), nullptr);
  EXPECT_EQ(pull_kit::WglInfo(1), 0);  // the OpenGL target was released with it
}

TEST_F(Bitmaps_Test, DialogFieldSwatchAndTextFont) {
  Resources = Resource_Set{};
  Dialog_Store d;
  d.id = 112;
  Field f;
  f.id = 1222;
  f.kind = Field_Kind::Picture;
  d.fields.push_back(f);
  Resources.dialogs[112] = d;
  ASSERT_TRUE(pull_kit::WDialogLoad(112));
  pull_kit::IGrPaletteRGB(217, 0, 200, 0);
  // Only the field id is passed; the dialog number in the record, 112, comes from the dialog
  // loaded above.
  pull_kit::IGrSelect(pull_kit::Target_Dialog_Field, 1222);
  pull_kit::IGrColourN(217);
  pull_kit::IGrFillPattern(4, 0, 0);
  pull_kit::IGrRectangle(0, 0, 1, 1);
  pull_kit::IGrSelect(pull_kit::Target_Window, 0);
  ASSERT_EQ(Scripted.of("field-draw").size(), 1u);
  EXPECT_NE(Scripted.of("field-draw")[0].detail.find("112/1222 rectangle"), std::string::npos);
  // The extra parentheses are needed: without them the preprocessor would split the macro's
  // arguments at the comma inside the braces.
  EXPECT_EQ((Field_Drawings[{112, 1222}].primitives[0].colour), rgb(0, 200, 0));
  EXPECT_TRUE(Windows[0].drawing.primitives.empty());

  pull_kit::WGrTextFont(103, 1, 0.01, 0.05);
  pull_kit::IGrCharOut(0.5, 0.5, "x/a");
  pull_kit::WGrTextFont(101, 0);  // sizes unchanged
  pull_kit::IGrCharOut(0.5, 0.5, "y/b");
  const auto& p = Windows[0].drawing.primitives;
  EXPECT_EQ(p[0].font_family, 103);
  EXPECT_DOUBLE_EQ(p[0].char_height, 0.05);
  EXPECT_EQ(p[1].font_family, 101);
  EXPECT_DOUBLE_EQ(p[1].char_height, 0.05);
}

TEST_F(Bitmaps_Test, TextFontStyleBitsReachEachText) {
  pull_kit::IGrPaletteRGB(0, 10, 20, 30);
  struct Case {
    int style;
    bool bold, italic, underline, opaque;
  };
  // The style is a sum of bits: 1 bold, 2 italic, 4 underline, 8 opaque background. So 5 is bold
  // and underlined, and 7 sets all three without a background.
  const Case cases[] = {{0, false, false, false, false}, {1, true, false, false, false}, {2, false, true, false, false},
                        {3, true, true, false, false},   {4, false, false, true, false}, {5, true, false, true, false},
                        {7, true, true, true, false},    {8, false, false, false, true}};
  for (const Case& c : cases) {
    pull_kit::WGrTextFont(102, c.style, 0.01, 0.03);
    pull_kit::IGrCharOut(0.5, 0.5, "t");
    const Primitive& t = Windows[0].drawing.primitives.back();
    EXPECT_EQ(t.bold, c.bold) << c.style;
    EXPECT_EQ(t.italic, c.italic) << c.style;
    EXPECT_EQ(t.underline, c.underline) << c.style;
    // An opaque text takes palette entry 0, set at the top of the test, as its background; -1
    // stands for no background. The streamed style names the failing row.
    EXPECT_EQ(t.text_background, c.opaque ? rgb(10, 20, 30) : -1) << c.style;
  }
  // The character size alone keeps the family and the style.
  pull_kit::WGrTextFont(103, 3, 0.01, 0.03);
  pull_kit::IGrCharSize(0.02, 0.06);
  pull_kit::IGrCharOut(0.5, 0.5, "u");
  const Primitive& u = Windows[0].drawing.primitives.back();
  EXPECT_EQ(u.font_family, 103);
  EXPECT_TRUE(u.bold && u.italic);
  EXPECT_DOUBLE_EQ(u.char_height, 0.06);
}

}  // namespace
