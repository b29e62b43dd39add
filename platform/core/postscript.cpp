#include "platform/core/postscript.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/environment.h"

namespace platform {

namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// A PostScript string literal of bytes in the font's encoding: the bytes past 7 bits are
// written as octal escapes so the file stays plain ASCII.
std::string ps_string(const std::string& s) {
  std::string out = "(";
  for (char c : s) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    if (u >= 0x80 || u < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", u);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + ")";
}

// The Symbol font's Latin places of the Greek letters (U+0391..U+03C9), 0 where it has none.
char symbol_place(unsigned code) {
  static const char upper[] = "ABGDEZHQIKLMNXOPR\0STUFCYW";  // U+0391..U+03A9 (U+03A2 is unused)
  static const char lower[] = "abgdezhqiklmnxoprVstufcyw";     // U+03B1..U+03C9 (final sigma is V)
  if (code >= 0x391 && code <= 0x3A9) return upper[code - 0x391];
  if (code >= 0x3B1 && code <= 0x3C9) return lower[code - 0x3B1];
  return 0;
}

// One run of a text in one font: the Latin-1 text font or the Symbol font.
struct Text_Run {
  bool symbol = false;
  std::string bytes;
};

// A drawing's text (UTF-8) as runs in the fonts' own encodings: Latin-1 characters in the
// re-encoded text font, Greek letters in the Symbol font, anything else as '?'. A byte that does
// not start a valid UTF-8 sequence is taken as a Latin-1 character.
std::vector<Text_Run> text_runs(const std::string& s) {
  std::vector<Text_Run> runs;
  auto put = [&](bool symbol, char c) {
    if (runs.empty() || runs.back().symbol != symbol) runs.push_back({symbol, ""});
    runs.back().bytes += c;
  };
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    unsigned code = b;
    std::size_t len = 1;
    if (b >= 0xC2 && b <= 0xDF) len = 2, code = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) len = 3, code = b & 0x0F;
    else if (b >= 0xF0 && b <= 0xF4) len = 4, code = b & 0x07;
    bool valid = len > 1 && i + len <= s.size();
    for (std::size_t k = 1; valid && k < len; ++k) {
      const unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) valid = false;
      else code = (code << 6) | (t & 0x3F);
    }
    if (!valid) len = 1, code = b;
    i += len;
    if (code == 0x212B) code = 0xC5;  // the angstrom sign is the letter A with ring
    if (code < 0x100) put(false, static_cast<char>(code));
    else if (const char g = symbol_place(code)) put(true, g);
    else put(false, '?');
  }
  return runs;
}

// The standard PostScript font of a text's family and style. The Symbol font has no bold or
// slanted faces among the standard fonts: a name such as Symbol-Bold would be replaced by some
// other font, with Latin letters where the text asks for symbols, so its texts keep the one face.
std::string ps_face(const Primitive& p) {
  const Font_Face face = font_face(p.font_family);
  if (face == Font_Face::Symbol) return "/Symbol";
  const bool serif = face == Font_Face::Serif;
  const std::string base = face == Font_Face::Fixed ? "/Courier" : serif ? "/Times" : "/Helvetica";
  if (!p.bold && !p.italic) return serif ? base + "-Roman" : base;
  return base + "-" + (p.bold ? "Bold" : "") + (p.italic ? (serif ? "Italic" : "Oblique") : "");
}

std::string colour(int c) {
  return num((c & 255) / 255.0) + " " + num(((c >> 8) & 255) / 255.0) + " " + num(((c >> 16) & 255) / 255.0) +
         " setrgbcolor\n";
}

}  // namespace

std::string postscript_text(const Drawing& d, const Page_Box& box) {
  const double sx = d.x1 != d.x0 ? box.width / (d.x1 - d.x0) : 1;
  const double sy = d.y1 != d.y0 ? box.height / (d.y1 - d.y0) : 1;
  auto px = [&](double x) { return num(box.left + (x - d.x0) * sx); };
  auto py = [&](double y) { return num(box.bottom + (y - d.y0) * sy); };

  // Encapsulated PostScript: the bounding box is the picture's box on the page, in the page's
  // own axes (a landscape page is turned about its corner).
  const double l = box.left, b = box.bottom, r = box.left + box.width, t = box.bottom + box.height;
  const double bx0 = box.landscape ? 595 - t : l, by0 = box.landscape ? l : b;
  const double bx1 = box.landscape ? 595 - b : r, by1 = box.landscape ? r : t;
  std::string s = "%!PS-Adobe-3.0 EPSF-3.0\n%%Creator: Tavrel Suite\n";
  s += "%%BoundingBox: " + std::to_string(static_cast<long>(std::floor(std::min(bx0, bx1)))) + " " +
       std::to_string(static_cast<long>(std::floor(std::min(by0, by1)))) + " " +
       std::to_string(static_cast<long>(std::ceil(std::max(bx0, bx1)))) + " " +
       std::to_string(static_cast<long>(std::ceil(std::max(by0, by1)))) + "\n";
  s += "%%HiResBoundingBox: " + num(std::min(bx0, bx1)) + " " + num(std::min(by0, by1)) + " " + num(std::max(bx0, bx1)) +
       " " + num(std::max(by0, by1)) + "\n%%Pages: 1\n";
  s += box.landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n";
  // The text fonts (each family's plain, bold and slanted faces; the Symbol font keeps its own
  // encoding) take the ISO Latin-1 encoding under their own names (undone by the save and
  // restore around an included picture); a text in several fonts is shown run by run.
  s += "%%EndComments\n%%BeginProlog\n";
  for (const char* face : {"/Helvetica", "/Helvetica-Bold", "/Helvetica-Oblique", "/Helvetica-BoldOblique", "/Courier",
                           "/Courier-Bold", "/Courier-Oblique", "/Courier-BoldOblique", "/Times-Roman", "/Times-Bold",
                           "/Times-Italic", "/Times-BoldItalic"})
    s += std::string(face) + " findfont dup length dict begin { 1 index /FID ne { def } { pop pop } ifelse } forall\n"
         "/Encoding ISOLatin1Encoding def currentdict end " + face + " exch definefont pop\n";
  s += "/ksx_runs { /ksx_size exch def { dup type /nametype eq { findfont ksx_size scalefont setfont } { show } ifelse } forall } def\n"
       "/ksx_width { /ksx_size exch def 0 exch { dup type /nametype eq { findfont ksx_size scalefont setfont } "
       "{ stringwidth pop add } ifelse } forall } def\n"
       // An underline or strike-out: a rule from the text's start (ksx_x0 ksx_y0) to the current
       // point, at the height given above the baseline and of the width given.
       // The line width and the current point are given back for what follows.
       "/ksx_rule { /ksx_lw exch def ksx_y0 add /ksx_yr exch def currentpoint /ksx_cy exch def /ksx_x1 exch def "
       "currentlinewidth newpath ksx_x0 ksx_yr moveto ksx_x1 ksx_yr lineto ksx_lw setlinewidth stroke setlinewidth "
       "ksx_x1 ksx_cy moveto } def\n"
       "%%EndProlog\n%%Page: 1 1\ngsave\n";
  if (box.landscape) s += "595 0 translate 90 rotate\n";
  // What is drawn is clipped to the picture's box, as the window clips at the pane's edge: a mark
  // cut by the frame shows on paper as on the screen.
  s += "newpath " + num(l) + " " + num(b) + " moveto " + num(r) + " " + num(b) + " lineto " + num(r) + " " + num(t) +
       " lineto " + num(l) + " " + num(t) + " lineto closepath clip newpath\n";
  s += "/Helvetica findfont 10 scalefont setfont\n1 setlinejoin 1 setlinecap\n";
  // A text of its own height (a fraction of the picture's height) sets the font's size; the
  // others take the 10 points of the page.
  std::string font = num(10), face = "/Helvetica";
  for (const Primitive& p : d.primitives) {
    // Exclusive-or drawing is for rubber bands on the screen; it has no place on paper.
    if (p.xor_mode) continue;
    if (p.kind == Primitive_Kind::Clear) continue;
    s += colour(p.colour);
    s += num(p.line_width) + " setlinewidth\n";
    const std::string paint = p.filled ? "fill\n" : "stroke\n";
    switch (p.kind) {
      case Primitive_Kind::Line:
        s += "newpath " + px(p.points[0].x) + " " + py(p.points[0].y) + " moveto " + px(p.points[1].x) + " " +
             py(p.points[1].y) + " lineto stroke\n";
        break;
      case Primitive_Kind::Rectangle: {
        const Point c0 = p.points[0], c1 = p.points[1];
        s += "newpath " + px(c0.x) + " " + py(c0.y) + " moveto " + px(c1.x) + " " + py(c0.y) + " lineto " + px(c1.x) +
             " " + py(c1.y) + " lineto " + px(c0.x) + " " + py(c1.y) + " lineto closepath " + paint;
        break;
      }
      case Primitive_Kind::Polygon:
        if (p.points.empty()) break;
        s += "newpath " + px(p.points[0].x) + " " + py(p.points[0].y) + " moveto";
        for (std::size_t i = 1; i < p.points.size(); ++i) s += " " + px(p.points[i].x) + " " + py(p.points[i].y) + " lineto";
        s += " closepath " + paint;
        break;
      case Primitive_Kind::Circle:
        s += "newpath " + px(p.points[0].x) + " " + py(p.points[0].y) + " " + num(p.radius * sx) + " 0 360 arc " + paint;
        break;
      case Primitive_Kind::Text: {
        if (const std::string size = num(p.char_height > 0 ? p.char_height * box.height : 10),
            want_face = ps_face(p);
            size != font || want_face != face) {
          s += want_face + " findfont " + size + " scalefont setfont\n";
          font = size, face = want_face;
        }
        // A centred or right-aligned text moves back by half or all of its width; a turned one
        // is written in axes turned about its anchor.
        s += p.angle != 0 ? "gsave " + px(p.points[0].x) + " " + py(p.points[0].y) + " translate " + num(p.angle) +
                                " rotate 0 0 moveto "
                          : px(p.points[0].x) + " " + py(p.points[0].y) + " moveto ";
        // An underlined or struck-out text keeps its start for the rules drawn after it.
        const bool ruled = p.underline || p.strike_out;
        const std::string start = ruled ? " currentpoint /ksx_y0 exch def /ksx_x0 exch def" : "";
        const std::string rules = (p.underline ? " " + font + " -0.1 mul " + font + " 0.05 mul ksx_rule" : std::string()) +
                                  (p.strike_out ? " " + font + " 0.3 mul " + font + " 0.05 mul ksx_rule" : std::string());
        if (const std::vector<Text_Run> runs = text_runs(p.text); runs.size() == 1 && !runs[0].symbol) {
          s += ps_string(runs[0].bytes) +
               (p.justify == 1 ? " dup stringwidth pop 2 div neg 0 rmoveto" : p.justify == 2 ? " dup stringwidth pop neg 0 rmoveto" : "") +
               start + " show" + rules;
        } else {
          s += "[";
          for (const Text_Run& run : runs) s += (run.symbol ? " /Symbol " : " " + face + " ") + ps_string(run.bytes);
          s += " ]";
          s += p.justify == 1 ? " dup " + font + " ksx_width 2 div neg 0 rmoveto" : p.justify == 2 ? " dup " + font + " ksx_width neg 0 rmoveto" : "";
          s += start + " " + font + " ksx_runs" + rules + " " + face + " findfont " + font + " scalefont setfont";
        }
        s += p.angle != 0 ? " grestore\n" : "\n";
        break;
      }
      case Primitive_Kind::Clear:
      case Primitive_Kind::Image:  // images are shown on the screen only
        break;
    }
  }
  s += "grestore\nshowpage\n%%EOF\n";
  return s;
}

bool write_postscript(const Drawing& drawing, const std::string& path, const Page_Box& box) {
  return write_text_file(path, postscript_text(drawing, box));
}

}  // namespace platform
