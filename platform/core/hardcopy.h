// Hardcopy and export of a window's picture besides PostScript: SVG and HPGL (our own writers,
// from the drawing recorder and the plot model), DXF, CGM and Windows metafiles (vector_files.h),
// bitmaps of the window (BMP, PCX or PNG) and the printer (through the backend). Every file
// replaces any earlier one through a temporary file renamed into place.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "platform/core/backend.h"
#include "platform/core/postscript.h"

namespace platform {

// The picture of a window as one drawing in the window's drawing units: its plot (frame,
// graduations, title, labels, curves with error bars and markers) laid out over the pane, then
// what the program drew into the window.
Drawing window_picture(const Window& w);
// A plot laid out as primitives into the drawing units of units (whose primitives are ignored).
Drawing plot_picture(const Plot& plot, const Drawing& units);

// SVG: a document of width x height pixels, the drawing units mapped onto it (y up); a white page.
// Texts are written as UTF-8: a byte that starts no UTF-8 sequence is read as Latin-1.
std::string svg_text(const Drawing& drawing, int width = 800, int height = 600);
bool write_svg(const Drawing& drawing, const std::string& path, int width = 800, int height = 600);

// HPGL: plotter units of 0.025 mm on an A4 sheet in landscape; the drawing units fill the plot
// area of 0..Width x 0..Height units (277 x 190 mm). Colours go to the pen of the eight-pen
// palette nearest to them (1 black, 2 red, 3 green, 4 yellow, 5 blue, 6 magenta, 7 cyan; pen 0,
// white, draws nothing on paper, so white primitives are left out). Filled shapes use polygon
// mode and fill; labels end with the ETX character.
struct Hpgl_Page {
  int width = 11080, height = 7600;
};
std::string hpgl_text(const Drawing& drawing, const Hpgl_Page& page = {});
bool write_hpgl(const Drawing& drawing, const std::string& path, const Hpgl_Page& page = {});
// The palette pen nearest to an RGB colour (red in the lowest byte).
int hpgl_pen(int colour);

// PNG: the bitmap of the window's drawing area (without its menu, tool and status bars), a BMP or
// PCX file by the extension.
// WMF: the placeable Windows metafile; EMF: the enhanced metafile.
enum class Hardcopy_Format { PostScript, SVG, HPGL, PNG, Printer, DXF, CGM, WMF, EMF };

struct Print_Request {
  std::string title;     // the job's name
  std::string pdf_path;  // print into this PDF file instead of a printer (blank: a printer)
  // Where the picture goes when no printer is present (blank: "hardcopy.pdf" in the working folder).
  std::string fallback_pdf;
  bool landscape = true;
  bool dialog = true;  // let the user choose the printer and its settings
};

// The options of a text print that the user sets before it: the page's orientation.
struct Text_Print_Options {
  bool landscape = false;
};

struct Hardcopy_Request {
  Hardcopy_Format format = Hardcopy_Format::PostScript;
  std::string path;       // the file (not for the printer)
  // The page in pixels of SVG, DXF, CGM and the metafiles (0: 800 x 600); the window's for PNG;
  // the proportions of the PostScript picture, centred in its page (0: the whole page box).
  int width = 0, height = 0;
  bool landscape = true;  // PostScript and the printer
  Print_Request print;    // the printer
  // The picture to write instead of the window's (the page of a 3-D hardcopy); PNG renders it
  // at width x height (0: the window's OpenGL view size).
  std::optional<Drawing> picture;
};

// The box of a PostScript hardcopy on an A4 page.
Page_Box hardcopy_box(bool landscape);
// The size of the page of a request (PostScript points, SVG and PNG pixels, the plot area of a
// landscape A4 sheet for HPGL and the printer; 0 when a PNG takes the window's size): a 3-D
// view is projected onto a page of its proportions.
std::pair<int, int> hardcopy_page_size(const Hardcopy_Request& request);

// Writes or prints the picture of window handle; files written are reported to the backend.
// False when the window does not exist, the file cannot be written or the print did not go.
bool hardcopy(int handle, const Hardcopy_Request& request);

// Prints the text file path as plain text (a PDF file where no printer is present, blank
// fallback: "hardcopy.pdf" in the working folder). False when the file cannot be read or the
// print did not go.
bool print_text_file(const std::string& path, const Print_Request& request);
// The text-print options dialog, starting from initial; nullopt when it was cancelled (or the
// backend has none).
std::optional<Text_Print_Options> text_print_options(const Text_Print_Options& initial);

}  // namespace platform
