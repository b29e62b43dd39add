#include "platform/core/postscript.h"

#include <cstdio>
#include <string>

#include "platform/core/environment.h"

namespace platform {

namespace {

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.3f", v);
  return buf;
}

// A PostScript string literal.
std::string ps_string(const std::string& s) {
  std::string out = "(";
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out + ")";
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

  std::string s = "%!PS-Adobe-3.0\n%%Creator: Tavrel Suite\n%%Pages: 1\n";
  s += box.landscape ? "%%Orientation: Landscape\n" : "%%Orientation: Portrait\n";
  s += "%%EndComments\n%%Page: 1 1\ngsave\n";
  if (box.landscape) s += "595 0 translate 90 rotate\n";
  s += "/Helvetica findfont 10 scalefont setfont\n1 setlinejoin 1 setlinecap\n";
  // A text of its own height (a fraction of the picture's height) sets the font's size; the
  // others take the 10 points of the page.
  std::string font = num(10);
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
        const Point a = p.points[0], b = p.points[1];
        s += "newpath " + px(a.x) + " " + py(a.y) + " moveto " + px(b.x) + " " + py(a.y) + " lineto " + px(b.x) +
             " " + py(b.y) + " lineto " + px(a.x) + " " + py(b.y) + " lineto closepath " + paint;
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
      case Primitive_Kind::Text:
        if (const std::string size = num(p.char_height > 0 ? p.char_height * box.height : 10); size != font) {
          s += "/Helvetica findfont " + size + " scalefont setfont\n";
          font = size;
        }
        // A centred or right-aligned text moves back by half or all of its width; a turned one
        // is written in axes turned about its anchor.
        s += (p.angle != 0 ? "gsave " + px(p.points[0].x) + " " + py(p.points[0].y) + " translate " + num(p.angle) +
                                 " rotate 0 0 moveto "
                           : px(p.points[0].x) + " " + py(p.points[0].y) + " moveto ") +
             ps_string(p.text) +
             (p.justify == 1 ? " dup stringwidth pop 2 div neg 0 rmoveto" : p.justify == 2 ? " dup stringwidth pop neg 0 rmoveto" : "") +
             (p.angle != 0 ? " show grestore\n" : " show\n");
        break;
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
