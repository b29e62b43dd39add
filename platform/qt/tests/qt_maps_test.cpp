/*
 * Checks contour and surface plots, printing and text listings by the files they leave behind. The
 * plot tests draw into window 0, save it as a PNG and count the pixels near given colours; the
 * print tests look at the first bytes, the size or the page count of the PDF. Each test calls
 * start_qt_backend() first, which closes earlier windows and empties the shared tables, so that
 * handle 0 means the window just drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPrinterInfo>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/core/hardcopy.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/qt/qt_backend.h"
#include "qt_test_helpers.h"
#include "tests/scratch_folders.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// gcount() cuts the string to what was read: a short file gives fewer than n bytes and a missing
// one an empty string, so comparing with "%PDF-" fails without an exception.
std::string head_of(const std::string& path, std::size_t n) {
  std::ifstream in(path, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), static_cast<std::streamsize>(n));
  s.resize(static_cast<std::size_t>(in.gcount()));
  return s;
}

// A plane rising from left to right, filled in two bands: red from 1, blue from 2.
void filled_plane() {
  pull_kit::WindowOpen("Contour", 500, 400);
  pull_kit::IGrUnits(0, 0, 1, 1);
  std::vector<double> z;
  // The x index runs fastest, 7 values to a row, and the 5 rows are equal. Levels 1 and 2 fall at
  // i = 2 and i = 4 of 0..6, which cuts the width into thirds.
  for (int j = 0; j < 5; ++j)
    for (int i = 0; i < 7; ++i) z.push_back(i * 0.5);  // 0 .. 3 across
  pull_kit::IPgNewPlot(8, 2, 7, 5);
  pull_kit::IPgStyle(1, 4, 3, 3, rgb(255, 0, 0), 0);
  pull_kit::IPgStyle(2, 4, 3, 3, rgb(0, 0, 255), 0);
  pull_kit::IPgArea(0, 0, 1, 1);
  pull_kit::IPgContourPlotF(z, 7, 5, {1, 2});
  pull_kit::IPgNewPlot(8, 1, 7, 5);
  pull_kit::IPgStyle(1, 0, 0, 0, rgb(0, 160, 0), 0);
  pull_kit::IPgContourPlot(z, 7, 5, {0.5});  // a line over the unfilled part
}

}  // namespace

TEST(QtMaps, FilledContourIsDrawnInItsBandColours) {
  start_qt_backend();
  filled_plane();
  const std::string png = "qt_maps_filled.png";
  scratch_folders::removed_after(png);
  ASSERT_TRUE(save_screenshot(0, png));
  const int red = png_colour_count(png, rgb(255, 0, 0), 10);
  const int blue = png_colour_count(png, rgb(0, 0, 255), 10);
  const int white = png_colour_count(png, rgb(255, 255, 255), 10);
  // A third of the width each: below 1 unfilled, 1..2 red, from 2 blue.
  EXPECT_GT(red, 20000);
  EXPECT_GT(blue, 20000);
  EXPECT_GT(white, 20000);
  // The ratio catches a misplaced band edge that the minimum counts would let through: 60000 red
  // and 30000 blue pass both of those but give 2.0 here.
  EXPECT_NEAR(double(red) / blue, 1.0, 0.15);
  EXPECT_GT(png_colour_count(png, rgb(0, 160, 0), 10), 200);
}

TEST(QtMaps, PrintGoesToAPdfFile) {
  start_qt_backend();
  filled_plane();
  const fs::path dir = fs::temp_directory_path() / ("ksx_qt_print_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  Hardcopy_Request r;
  r.format = Hardcopy_Format::Printer;
  r.print.title = "Contour";
  r.print.dialog = false;
  r.print.pdf_path = (dir / "map.pdf").string();
  ASSERT_TRUE(hardcopy(0, r));
  EXPECT_EQ(head_of(r.print.pdf_path, 5), "%PDF-");
  EXPECT_GT(fs::file_size(r.print.pdf_path), 1000u);

  // With no printer present a print to "the printer" lands in the fallback PDF file.
  if (QPrinterInfo::availablePrinters().isEmpty()) {
    r.print.pdf_path.clear();
    r.print.fallback_pdf = (dir / "fallback.pdf").string();
    ASSERT_TRUE(hardcopy(0, r));
    EXPECT_EQ(head_of(r.print.fallback_pdf, 5), "%PDF-");
  }
  // The folders no/such were never made, so the file cannot be created and the request has to
  // report failure.
  r.print.pdf_path = (dir / "no" / "such" / "map.pdf").string();
  EXPECT_FALSE(hardcopy(0, r));
  int files = 0;
  for (auto& e : fs::directory_iterator(dir)) files += e.is_regular_file();
  // map.pdf is one file and fallback.pdf the second where no printer exists; the failed request
  // must add none.
  EXPECT_EQ(files, QPrinterInfo::availablePrinters().isEmpty() ? 2 : 1);
  fs::remove_all(dir);
}

// A text file printed as plain text: a long file runs over several pages of the PDF, an
// unreadable one prints nothing.
TEST(QtMaps, TextFilePrintsPageAfterPage) {
  start_qt_backend();
  const fs::path dir = fs::temp_directory_path() / ("ksx_qt_text_print_" + std::to_string(::getpid()));
  scratch_folders::make(dir);
  const fs::path text = dir / "listing.out";
  {
    std::ofstream out(text);
    for (int i = 1; i <= 250; ++i) out << " Line " << i << " of the listing\r\n";
  }
  auto pages = [](const std::string& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    const std::string s((std::istreambuf_iterator<char>(in)), {});
    int n = 0;
    // The page tree's "/Type /Pages" begins with the same 11 characters, so the twelfth decides:
    // one such node and three pages give four matches and a count of 3.
    for (std::size_t at = s.find("/Type /Page"); at != std::string::npos; at = s.find("/Type /Page", at + 1))
      n += s.compare(at, 12, "/Type /Pages") != 0;
    return n;
  };
  Print_Request r;
  r.dialog = false;
  r.landscape = false;
  r.pdf_path = (dir / "short.pdf").string();
  {
    std::ofstream(dir / "short.txt") << "one line\n";
  }
  ASSERT_TRUE(print_text_file((dir / "short.txt").string(), r));
  EXPECT_EQ(head_of(r.pdf_path, 5), "%PDF-");
  const int one = pages(r.pdf_path);
  EXPECT_EQ(one, 1);
  r.pdf_path = (dir / "long.pdf").string();
  ASSERT_TRUE(print_text_file(text.string(), r));
  EXPECT_GE(pages(r.pdf_path), 3);  // 250 lines of a 9-point font do not fit two A4 pages
  EXPECT_FALSE(print_text_file((dir / "missing.txt").string(), r));
  fs::remove_all(dir);
}

TEST(QtMaps, SurfaceIsPaintedOnTheDrawingPane) {
  start_qt_backend();
  pull_kit::WindowOpen("Surface", 500, 400);
  pull_kit::IGrUnits(0, 0, 1200, 800);
  std::vector<double> z;
  // A bowl: the four middle points are 0.25 + 0.25 = 0.5 high, the corners 20.25 + 20.25 = 40.5.
  for (int j = 0; j < 10; ++j)
    for (int i = 0; i < 10; ++i) z.push_back((i - 4.5) * (i - 4.5) + (j - 4.5) * (j - 4.5));
  pull_kit::IPgNewPlot(8, 2, 10, 10);
  pull_kit::IPgStyle(1, 0, 0, 0, rgb(128, 0, 0), 0);
  pull_kit::IPgStyle(2, 0, 0, 0, rgb(255, 255, 0), 0);
  pull_kit::IPgElevation(22);
  pull_kit::IPgAzimuth(30);
  pull_kit::IGrColour(rgb(0, 0, 0));
  pull_kit::IPgSurfacePlot(z, 10, 10);
  const std::string png = "qt_maps_surface.png";
  scratch_folders::removed_after(png);
  ASSERT_TRUE(save_screenshot(0, png));
  // The colour sought lies four fifths of the way from style 1 to style 2: 128 + 0.8 * 127 is
  // about 230, and 0.8 * 255 = 204.
  EXPECT_GT(png_colour_count(png, rgb(230, 204, 0), 30), 200);  // the high rim
  EXPECT_GT(png_colour_count(png, rgb(128, 0, 0), 40), 50);     // the low centre
}
