// The plot file (plot_files.h).
#include "graviel/plotfiles/plot_files.h"

#include <array>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/base/settings.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/text_fonts.h"
#include "graviel/plot/x_space.h"
#include "graviel/plot/y_scales.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/file_commands.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Why a data file named in a plot file cannot be read ("does not exist", or what it is: a
// folder, a FIFO, a link loop); blank when it can.
std::string unreadable_plot_data(const std::string& name) {
  // The missing case is tested first so it gets its own wording. Any other failure carries a
  // reason, and an empty reason gives the empty string that the callers take as readable.
  const file_units::Input_Failure failure = file_units::input_failure(name);
  if (failure.missing) return "the data file " + name + " does not exist";
  return failure.reason.empty() ? std::string() : "the data file " + name + " cannot be read (" + failure.reason + ")";
}

// The writers of plot files, templates and plot-state files share this one unit, so a file must be
// closed with close_written before another is opened.
constexpr int Gvz_Unit = 36;
// The reader compares the whole first line with this text, so changing a word of it makes plot
// files already saved unreadable. The same holds for the template header.
constexpr const char* Header = "# GVZ plot file created by Graviel";
constexpr const char* Template_Header = "# PRF template file created by Graviel";
// The position lines of the four placed texts, in this order: X, Y, main, file name.
const std::array<std::string, 4> Position_Labels = {
    "#      X LEGEND POSITION AND ROTATION:     ", "#      Y LEGEND POSITION AND ROTATION:     ",
    "#   MAIN LEGEND POSITION AND ROTATION:     ", "#      FILENAME POSITION AND ROTATION:     "};
// Written with its trailing blanks but matched after trim, so the reader depends on the text up to
// the colon and not on the spacing behind it.
const std::string Graduations_Label = "# X AND Y GRADUATIONS: ";
const std::string Frame_Label = "# FRAME FEATURES:          ";
// The index in this table is the index in Position_Labels, in Gvz_Plot::legends and in legend_of.
// The four must keep one order.
const std::array<const char*, 4> Legend_Kinds = {"X", "Y", "MAIN", "FILENAME"};
// Below any size that a font line's three columns hold (a blank size reads as 0).
constexpr int Unread_Size = -1000;
// The font lines of write_text_fonts(G, "gvz"), in the order of the placed texts they belong to.
const std::array<std::string, 8> Font_Labels = {"#    MAIN TITLE:", "#      X LEGEND:", "#      Y LEGEND:",
                                                "# X GRADUATIONS:", "# Y GRADUATIONS:", "#     FILE NAME:",
                                                "# (hkl) INDICES:", "#  DIALOG BOXES:"};

// Gives a pointer into the job, so writing through it changes the legend in force. k must be 0 to
// 3, in the order X, Y, main, file name; it is not checked here.
Legend_Record* legend_of(Graviel_Job& G, int k) {
  Legend_Record* records[4] = {&G.Text_Fonts.legend_X, &G.Text_Fonts.legend_Y, &G.Text_Fonts.legend_main, &G.Text_Fonts.legend_filename};
  return records[k];
}

std::string yn(bool b) { return b ? "Y" : "N"; }

// The colour comes first in a field of 10 columns because the callers put this text straight after
// a word without a blank. The largest colour that the reader takes, 16777215, has 8 digits, so at
// least two blanks still separate it.
std::string features_text(const Curve_Features& f) {
  return fixfmt::I(f.color, 10) + fixfmt::I(f.type, 4) + " " + fixfmt::F(f.size, 8, 3) + fixfmt::I(f.style, 4) +
         fixfmt::I(f.pen_width, 4);
}

// Writes up to 10 significant digits and drops trailing zeros: 1234567.891234 becomes 1234567.891.
// Shifts, zoom limits and labelled points come back from a saved file with that precision.
std::string real_text(double v) {
  std::ostringstream s;
  s.precision(10);
  s << v;
  return s.str();
}

// What a plot file holds, read whole before anything is applied.
struct Gvz_Pattern {
  // Applied to a pattern even when the file has no PATTERN line for it, so the default draws it.
  // The features are guarded by the two flags below, and a pattern without them keeps those it
  // has.
  bool shown = true;
  Curve_Features features, prf_features;
  bool has_features = false, has_prf = false;
};
struct Gvz_Legend {
  // set belongs to the LEGEND line and placed to the "#" position line. They are kept apart
  // because either line may be absent, and the part not given must leave the job's value alone.
  bool set = false, write = false;
  int color = 0;
  std::string text;
  bool placed = false;
  double x = 0, y = 0, angle = 0;
};
struct Gvz_Plot {
  // -1 means that no PATTERNS line has been read. 0 is a valid count, the one of a plot without
  // patterns.
  int patterns = -1;
  std::vector<std::pair<int, std::string>> files;
  // Grows together with files, one entry per FILE line, so a data file that turns out unreadable
  // can be reported with the line that names it.
  std::vector<int> file_lines;  // the line of each FILE
  std::vector<Gvz_Pattern> pattern;
  // The defaults stand for a file that leaves these lines out: no pattern chosen, X space 1, which
  // apply takes as 2theta, and Y scale 0, the linear one.
  int selected = 0, x_space = 1, y_scale = 0;
  bool zoom = false;
  double zoom_box[4] = {0, 0, 0, 0};
  std::array<Gvz_Legend, 4> legends;
  // The optional members stay empty when their line is absent, and apply_style then leaves the
  // settings in force untouched.
  std::optional<std::array<int, 4>> graduations;
  bool auto_graduations[2] = {true, true}, has_auto_graduations = false;
  std::optional<double> frame;
  // Holds values read from the file only when frame is set, since one line gives the width and
  // these nine numbers.
  std::array<int, 9> frame_features{};
  std::array<std::optional<Text_Font>, 8> fonts;
  std::optional<std::array<int, 5>> colors;
  bool ended = false;
  // The pattern with one text per point ("DATA: X Y TEXT").
  struct Labelled_Point {
    double x = 0, y = 0;
    std::string text;
  };
  std::vector<Labelled_Point> labelled;
  bool has_labelled = false;
};

// Thrown by the parsers and their helpers and caught in parse_file and read_gvl_checked, which
// copy it into the job. line counts from 1.
struct Parse_Error {
  int line;
  std::string text;
};

// The words of a line after its keyword; the text field (the rest of the line after n_fields
// words) goes into rest.
std::vector<std::string> words_of(const std::string& line, std::size_t n_fields, std::string* rest = nullptr) {
  // When a whole line is passed, its keyword is the first word returned. With n_fields 2, "FILE 3
  // my data.xy" gives "FILE" and "3", and rest becomes "my data.xy", so a name or a legend may
  // hold blanks.
  std::vector<std::string> w;
  std::size_t i = 0;
  const auto skip = [&] {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  };
  for (std::size_t k = 0; k < n_fields; ++k) {
    skip();
    const std::size_t from = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    // The line has ended, so fewer words than asked are returned. The callers check the count
    // before they index the result.
    if (from == i) break;
    w.push_back(line.substr(from, i - from));
  }
  if (rest) {
    // Only one separator is dropped, so further leading blanks belong to the text: "LEGEND X Y 0
    // T" gives a text that starts with two blanks. Trailing blanks are lost.
    if (i < line.size()) ++i;  // the one blank before the text
    *rest = i < line.size() ? line.substr(i) : "";
    while (!rest->empty() && (rest->back() == ' ' || rest->back() == '\r')) rest->pop_back();
  }
  return w;
}

// Reads through a real, so a whole value is accepted and a fraction such as 3.5 is refused. lo and
// hi are both allowed.
int integer(const std::string& w, int line, const char* what, int lo, int hi) {
  const std::optional<double> v = read_real(w);
  // The test for a value must come first because the others dereference it. The range is checked
  // before the cast, since converting a double that does not fit in an int is undefined.
  if (!v || !std::isfinite(*v) || *v != std::floor(*v) || *v < lo || *v > hi)
    throw Parse_Error{line, std::string("bad ") + what + " \"" + w + "\""};
  return static_cast<int>(*v);
}

// Infinities and NaN are refused here, so the limits, sizes and coordinates read through it are
// finite and can be compared without further tests.
double real(const std::string& w, int line, const char* what) {
  const std::optional<double> v = read_real(w);
  if (!v || !std::isfinite(*v)) throw Parse_Error{line, std::string("bad ") + what + " \"" + w + "\""};
  return *v;
}

// Must run before w is indexed, as words_of returns a shorter list for a short line. n counts the
// keyword as a word, hence n - 1 in the message.
void need(const std::vector<std::string>& w, std::size_t n, int line, const char* keyword) {
  if (w.size() < n) throw Parse_Error{line, std::string(keyword) + " needs " + std::to_string(n - 1) + " values"};
}

// at is the index of the colour: 3 on a PATTERN line, where the Y or N comes before it, and 2 on a
// PRF_PATTERN line. Five words must follow from there, which the caller has checked with need. A
// colour of -1 is accepted.
Curve_Features features_from(const std::vector<std::string>& w, std::size_t at, int line) {
  Curve_Features f;
  f.color = integer(w[at], line, "colour", -1, 0xFFFFFF);
  f.type = integer(w[at + 1], line, "marker", 0, 99);
  f.size = real(w[at + 2], line, "marker size");
  f.style = integer(w[at + 3], line, "line style", 0, 99);
  f.pen_width = integer(w[at + 4], line, "pen width", 0, 99);
  return f;
}

// A line shorter than the prefix simply compares unequal, so no length test is needed first.
bool has_prefix(const std::string& line, const std::string& prefix) {
  return line.compare(0, prefix.size(), prefix) == 0;
}

// Turns the text into a Gvz_Plot and throws Parse_Error at the first line it cannot accept. The
// job is used only for its limits and format numbers and is not changed, so a damaged file leaves
// the plot shown as it was. tpl selects the template header and refuses FILE and DATA: lines.
Gvz_Plot parse(graviel::Graviel_Job& G, std::istream& in, bool tpl) {
  Gvz_Plot g;
  const std::string header_text = tpl ? Template_Header : Header;
  std::string line;
  int n = 0;
  bool header = false;
  while (file_units::get_line(in, line)) {
    ++n;
    // The stream is opened in binary mode, so a file with CR LF line ends delivers the CR as the
    // last character, and it would stick to the last word.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!header) {
      // The header must be the very first line: this test comes before the skipping of blank
      // lines, so a blank line above the header is refused too.
      if (trim(line) != header_text)
        throw Parse_Error{n, tpl ? "not a PRF template file" : "not a Graviel plot file"};
      header = true;
      continue;
    }
    if (trim(line).empty()) continue;
    // Positions, graduations, frame and fonts are stored on lines that look like comments. The
    // mark must be the first character: with a blank before it, the line goes to the keyword tests
    // below and is refused as unknown.
    if (line[0] == '#') {
      bool matched = false;
      for (std::size_t k = 0; k < Position_Labels.size() && !matched; ++k)
        if (has_prefix(line, trim(Position_Labels[k]))) {
          bool ok = true;
          Gvz_Legend& l = g.legends[k];
          // The three values go straight into the legend, but placed is set only after they have
          // passed the checks. A failure throws, and the half-filled result is dropped with it.
          read_legende_position_line(line, l.x, l.y, l.angle, ok);
          if (!ok || !std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.angle))
            throw Parse_Error{n, "bad legend position"};
          l.placed = matched = true;
        }
      if (!matched && has_prefix(line, trim(Graduations_Label))) {
        // The matched label ends with the first colon of the line, so the values start right
        // behind it and are words 0 to 3, with no keyword among them.
        const auto w = words_of(line.substr(line.find(':') + 1), 4);
        need(w, 4, n, "graduations");
        std::array<int, 4> v{};
        for (int k = 0; k < 4; ++k) v[k] = integer(w[k], n, "graduation count", 0, 999);
        g.graduations = v;
        matched = true;
      }
      if (!matched && has_prefix(line, trim(Frame_Label))) {
        const auto w = words_of(line.substr(line.find(':') + 1), 10);
        need(w, 10, n, "frame features");
        const double width = real(w[0], n, "frame width");
        // Both bounds are allowed. A width outside them refuses the whole file instead of being
        // clipped.
        if (width < 0.2 || width > 0.8) throw Parse_Error{n, "frame width outside 0.2-0.8"};
        g.frame = width;
        for (int k = 0; k < 9; ++k) g.frame_features[k] = integer(w[k + 1], n, "frame feature", 0, 9);
        matched = true;
      }
      for (std::size_t k = 0; k < Font_Labels.size() && !matched; ++k)
        if (has_prefix(line, Font_Labels[k])) {
          Text_Font f;
          f.size = Unread_Size;  // a line that does not read leaves it
          read_font_params(line, f);
          if (f.size < 0 || f.size > 500) throw Parse_Error{n, "bad font line"};
          g.fonts[k] = f;
          matched = true;
        }
      continue;  // any other "#" line is a comment
    }
    std::string rest;
    const std::vector<std::string> head = words_of(line, 1);
    // Keywords are compared in upper case, so "pattern" works like "PATTERN". The "#" labels above
    // and the header are matched as written.
    const std::string key = u_case(head.empty() ? "" : head[0]);
    if (key == "PATTERNS") {
      const auto w = words_of(line, 2);
      need(w, 2, n, "PATTERNS");
      // A second count would resize the list below and wipe the PATTERN and PRF_PATTERN lines
      // already stored in it.
      if (g.patterns >= 0) throw Parse_Error{n, "PATTERNS given twice"};
      g.patterns = integer(w[1], n, "pattern count", 0, G.Graviel_Params.MaxCourbes);
      g.pattern.assign(static_cast<std::size_t>(g.patterns), Gvz_Pattern{});
    } else if (key == "FILE") {
      if (tpl) throw Parse_Error{n, "a template names no data file"};
      const auto w = words_of(line, 2, &rest);
      need(w, 2, n, "FILE");
      // This range only bounds the number. test_format then decides whether it stands for a format
      // that can be read.
      const int format = integer(w[1], n, "format number", -10, 999);
      int ok = 0;
      test_format(format, ok);
      // A plot file names data files only: another plot file would be read without end.
      if (ok == 0 || format == G.Plot_State.file_format.gvz) throw Parse_Error{n, "bad format number " + w[1]};
      if (trim(rest).empty()) throw Parse_Error{n, "FILE without a file name"};
      g.files.emplace_back(format, rest);
      g.file_lines.push_back(n);
    } else if (key == "PATTERN" || key == "PRF_PATTERN") {
      // The profile line has no Y or N, hence 7 words against 8. In "PATTERN 2 Y 255 4 1.500 1 1"
      // the number is 2, the pattern is shown and its features start at word 3.
      const bool prf = key == "PRF_PATTERN";
      const auto w = words_of(line, prf ? 7 : 8);
      need(w, prf ? 7 : 8, n, key.c_str());
      // The list of patterns gets its size from PATTERNS, so that line must come first. The writer
      // keeps this order.
      if (g.patterns < 0) throw Parse_Error{n, key + " before PATTERNS"};
      const int k = integer(w[1], n, "pattern number", 1, G.Graviel_Params.MaxCourbes);
      if (k > g.patterns) throw Parse_Error{n, "pattern number beyond PATTERNS"};
      // Numbers count from 1 in the file and from 0 in the list. A second line for the same
      // pattern replaces the first.
      Gvz_Pattern& p = g.pattern[static_cast<std::size_t>(k - 1)];
      if (prf) {
        p.prf_features = features_from(w, 2, n);
        p.has_prf = true;
      } else {
        const std::string s = u_case(w[2]);
        if (s != "Y" && s != "N") throw Parse_Error{n, "shown must be Y or N"};
        p.shown = s == "Y";
        p.features = features_from(w, 3, n);
        p.has_features = true;
      }
    } else if (key == "AUTO_GRADUATIONS") {
      const auto w = words_of(line, 3);
      need(w, 3, n, "AUTO_GRADUATIONS");
      for (int k = 0; k < 2; ++k) {
        const std::string s = u_case(w[static_cast<std::size_t>(k) + 1]);
        if (s != "Y" && s != "N") throw Parse_Error{n, "automatic graduations must be Y or N"};
        g.auto_graduations[k] = s == "Y";
      }
      g.has_auto_graduations = true;
    } else if (key == "SELECTED") {
      const auto w = words_of(line, 2);
      need(w, 2, n, "SELECTED");
      g.selected = integer(w[1], n, "selected pattern", 0, G.Graviel_Params.MaxCourbes);
    } else if (key == "X_SPACE") {
      const auto w = words_of(line, 2);
      need(w, 2, n, "X_SPACE");
      g.x_space = integer(w[1], n, "X space", 1, 5);
    } else if (key == "Y_SCALE") {
      const auto w = words_of(line, 2);
      need(w, 2, n, "Y_SCALE");
      const std::string s = u_case(w[1]);
      const char* names[] = {"LINEAR", "LOG", "SQRT", "Y_Q2"};
      // -1 marks a name that was not found. The index in names is the number that the switch in
      // apply works with: LOG is 1, SQRT 2 and Y_Q2 3.
      g.y_scale = -1;
      for (int k = 0; k < 4; ++k)
        if (s == names[k]) g.y_scale = k;
      if (g.y_scale < 0) throw Parse_Error{n, "bad Y scale " + w[1]};
    } else if (key == "ZOOM") {
      const auto w = words_of(line, 6);
      need(w, 6, n, "ZOOM");
      const std::string s = u_case(w[1]);
      if (s != "Y" && s != "N") throw Parse_Error{n, "zoom must be Y or N"};
      g.zoom = s == "Y";
      for (int k = 0; k < 4; ++k) g.zoom_box[k] = real(w[static_cast<std::size_t>(k) + 2], n, "zoom limit");
      // The window must have a width and a height only when the zoom is on. "ZOOM N 0 0 0 0" is
      // accepted, as its limits are never applied.
      if (g.zoom && (g.zoom_box[0] >= g.zoom_box[1] || g.zoom_box[2] >= g.zoom_box[3]))
        throw Parse_Error{n, "empty zoom window"};
    } else if (key == "LEGEND") {
      const auto w = words_of(line, 4, &rest);
      need(w, 4, n, "LEGEND");
      int k = -1;
      for (int j = 0; j < 4; ++j)
        if (u_case(w[1]) == Legend_Kinds[static_cast<std::size_t>(j)]) k = j;
      if (k < 0) throw Parse_Error{n, "bad legend kind " + w[1]};
      const std::string s = u_case(w[2]);
      if (s != "Y" && s != "N") throw Parse_Error{n, "written must be Y or N"};
      Gvz_Legend& l = g.legends[static_cast<std::size_t>(k)];
      l.set = true;
      l.write = s == "Y";
      l.color = integer(w[3], n, "colour", -1, 0xFFFFFF);
      // May be empty. As set is true, an empty text then clears the legend in force when it is
      // applied.
      l.text = rest;
    } else if (key == "COLORS") {
      const auto w = words_of(line, 6);
      need(w, 6, n, "COLORS");
      std::array<int, 5> c{};
      for (int k = 0; k < 5; ++k) c[k] = integer(w[static_cast<std::size_t>(k) + 1], n, "colour", -1, 0xFFFFFF);
      g.colors = c;
    } else if (key == "DATA:") {
      const auto w = words_of(line, 5);
      if (w.size() < 4 || u_case(w[1]) != "X" || u_case(w[2]) != "Y" || u_case(w[3]) != "TEXT")
        throw Parse_Error{n, "DATA: must be followed by X Y TEXT"};
      if (tpl) throw Parse_Error{n, "a template holds no data"};
      // The labelled points fill one single pattern and the reflection records from the first one
      // on, so a second block would have no place of its own.
      if (g.has_labelled) throw Parse_Error{n, "DATA: X Y TEXT given twice"};
      need(w, 5, n, "DATA: X Y TEXT");
      // Both limits count because the coordinates go into the pattern arrays and each text takes a
      // reflection record. At least one point is required.
      const int count = integer(w[4], n, "point count", 1, std::min(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxRefl));
      g.has_labelled = true;
      // The points are taken straight from the stream, past the tests above. A blank line is
      // therefore an error here and not skipped, and a text may start with "#" or with a keyword.
      for (int k = 0; k < count; ++k) {
        if (!file_units::get_line(in, line)) throw Parse_Error{n + 1, "the file ends before the " + std::to_string(count) + " points of DATA: X Y TEXT"};
        // Keeps the line count in step with the lines read in this inner loop, so later errors
        // still name the right line.
        ++n;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto p = words_of(line, 2, &rest);
        if (p.size() < 2) throw Parse_Error{n, "a labelled point needs X and Y"};
        g.labelled.push_back({real(p[0], n, "X"), real(p[1], n, "Y"), rest});
      }
    } else if (key == "END") {
      // Reading stops here, and whatever follows in the file is not looked at.
      g.ended = true;
      break;
    } else {
      throw Parse_Error{n, "unknown keyword " + (head.empty() ? line : head[0])};
    }
  }
  if (!header) throw Parse_Error{std::max(n, 1), tpl ? "not a PRF template file" : "not a Graviel plot file"};
  // The error is placed one line past the last one read, where END was expected. This check is
  // what catches a file cut short.
  if (!g.ended) throw Parse_Error{n + 1, "the file ends before END"};
  if (g.patterns < 0) throw Parse_Error{n, "no PATTERNS line"};
  // Patterns need a source, which is either a data file or the labelled points. A template is
  // exempt because it only styles the patterns already shown.
  if (!tpl && g.patterns > 0 && g.files.empty() && !g.has_labelled) throw Parse_Error{n, "patterns without a FILE line"};
  return g;
}

// Declared ahead because apply uses it, while a template and a plot-state file call it on its own.
void apply_style(Graviel_Job& G, const Gvz_Plot& g);

// The labelled pattern after the patterns read from the files: its points, and its texts in
// the reflection records. False (the reason in gvz_error_text) when the store has no room.
bool add_labelled_pattern(Graviel_Job& G, const Gvz_Plot& g) {
  // The next free slot; slots count from 1. With three patterns read from files, the labelled one
  // becomes pattern 4.
  const int p = G.Plot_State.Npat + 1;
  const int n = static_cast<int>(g.labelled.size());
  if (p > G.Graviel_Params.MaxCourbes || n > G.Graviel_Params.X.extent(1) || n > G.Graviel_Params.H_ref.extent(1)) {
    G.Plot_Files.gvz_error_text = "no room for the DATA: X Y TEXT pattern (" + std::to_string(n) + " points, pattern " +
                     std::to_string(p) + ")";
    return false;
  }
  for (int i = 1; i <= n; ++i) {
    const auto& q = g.labelled[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.X(i, p) = q.x;
    G.Graviel_Params.Y(i, p) = q.y;
    // The record is emptied first so that nothing of a reflection read earlier stays with the new
    // label. Records 1 to n are overwritten in this way.
    G.Graviel_Params.H_ref(i) = Reflection_Record{};
    G.Graviel_Params.H_ref(i).hkl = q.text;
    G.Graviel_Params.H_ref(i).i_phase = 1;  // labelled as the reflections of phase 1 are
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.trace_pattern(p) = 1;
  G.Graviel_Params.data_file(p) = File_Record{};
  G.Graviel_Params.data_file(p).title = "DATA: X Y TEXT";
  // The points bring no wavelength of their own, so that of pattern 1 is taken. When the labelled
  // pattern is itself the first one, there is nothing to copy.
  if (p > 1) G.Graviel_Params.longueur_d_onde(p) = G.Graviel_Params.longueur_d_onde(1);
  G.Plot_State.Npat = p;
  // write_gvz_file needs this number and the flag below to write the points again as a DATA: block
  // when the plot is saved.
  G.Plot_Files.special_pat = p;
  G.Plot_Files.fichier_gvz_comm = true;
  return true;
}

// Carries out a parsed plot in an order that matters: data files, X space and Y scale, labelled
// points, then visibility, legends, style and zoom. It changes the job as it goes, so after a
// failed data file the patterns read before it remain. The caller learns the result from
// Lecture_ok.
void apply(Graviel_Job& G, const Gvz_Plot& g) {
  G.Plot_Files.fichier_gvz = true;
  G.Plot_Files.fichier_gvz_comm = false;
  G.Plot_Files.special_pat = 0;
  for (const auto& [format, name] : g.files) {
    G.Plot_State.current_file_name = name;
    int error = 0;
    lecture_fichier_cmd(G, format, error);
    // A reading can fail in either of two ways, by the flag or by the error number. Both end in
    // the same state, with Lecture_ok false and no plot file in force.
    if (!G.Plot_State.Lecture_ok || error != 0) {
      G.Plot_State.Lecture_ok = false;
      G.Plot_Files.fichier_gvz = false;
      return;
    }
  }
  G.Plot_State.scroll_name.selected = G.Plot_State.current_file_name;
  // Space and scale first, while every pattern read is drawn (the conversions act on those).
  if (g.x_space != 1) {
    transf_x_space(G, "2theta", x_space_name(g.x_space));
    // The number is taken over only if the conversion went through. Otherwise X_space would name a
    // space that the X values are not in.
    if (G.X_Space.x_space_chain_done) G.Plot_State.X_space = g.x_space;
  }
  // Scale 0 needs no step, as the values have just been read on the linear scale. "no_plot" is
  // passed because legends, style and zoom are still to be set below.
  switch (g.y_scale) {
    case 1: log_y_scale(G, "no_plot"); break;
    case 2: sqrt_y_scale(G, "no_plot"); break;
    case 3: y_q2_scale(G, "no_plot"); break;
    default: break;
  }
  // Written in the X space and Y scale of the file: added after they are applied.
  if (g.has_labelled && !add_labelled_pattern(G, g)) {
    G.Plot_State.Lecture_ok = false;
    G.Plot_Files.fichier_gvz = false;
    return;
  }
  const int n = std::min(g.patterns, std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes));
  for (int p = 1; p <= n; ++p) {
    const Gvz_Pattern& q = g.pattern[static_cast<std::size_t>(p - 1)];
    G.Graviel_Params.trace_pattern(p) = q.shown ? 1 : 0;
    if (q.has_features) G.Graviel_Params.pattern(p) = q.features;
  }
  // Counted anew over the loaded patterns, because the lines just applied may have hidden some of
  // them.
  G.Plot_State.nb_pattern_to_plot = 0;
  for (int p = 1; p <= std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes); ++p) G.Plot_State.nb_pattern_to_plot += G.Graviel_Params.trace_pattern(p) ? 1 : 0;
  // 0, or a number beyond the patterns loaded, leaves the choice made while the files were read.
  if (g.selected >= 1 && g.selected <= G.Plot_State.Npat) G.Plot_State.num_file_on_screen = g.selected;
  for (std::size_t k = 0; k < 4; ++k) {
    const Gvz_Legend& l = g.legends[k];
    Legend_Record& r = *legend_of(G, static_cast<int>(k));
    if (l.set) {
      r.write = l.write;
      r.color = l.color;
      r.text = l.text;
    }
  }
  // The profile plot has its own file name legend, and it follows the one just set. This has to
  // come after the loop above.
  G.Text_Fonts.legend_PRF_filename.write = G.Text_Fonts.legend_filename.write;
  apply_style(G, g);
  // The limits are copied only for a zoom that is on. Otherwise the flag is cleared and the limits
  // in the job stay as they are.
  if (g.zoom) {
    G.Plot_State.zoom_Xmin = g.zoom_box[0];
    G.Plot_State.zoom_Xmax = g.zoom_box[1];
    G.Plot_State.zoom_Ymin = g.zoom_box[2];
    G.Plot_State.zoom_Ymax = g.zoom_box[3];
    G.Plot_State.zoom = true;
  } else {
    G.Plot_State.zoom = false;
  }
  // A file that declares 0 patterns counts as read although nothing is loaded. One that declares
  // some but ends up with none counts as failed.
  G.Plot_State.Lecture_ok = G.Plot_State.Npat > 0 || g.patterns == 0;
}

// What a template carries as well: the profile features, the places of the texts, the fonts,
// the graduations, the frame and the colours.
void apply_style(Graviel_Job& G, const Gvz_Plot& g) {
  // parse has given pattern exactly g.patterns entries, so the index is in range. A plot-state
  // file leaves patterns at -1, and the loop then does not run.
  for (int p = 1; p <= std::min(g.patterns, G.Graviel_Params.MaxCourbes); ++p)
    if (g.pattern[static_cast<std::size_t>(p - 1)].has_prf) G.Graviel_Params.PRF_pattern(p) = g.pattern[static_cast<std::size_t>(p - 1)].prf_features;
  for (std::size_t k = 0; k < 4; ++k) {
    const Gvz_Legend& l = g.legends[k];
    Legend_Record& r = *legend_of(G, static_cast<int>(k));
    // A text without a position line in the file stays where it is.
    if (l.placed) {
      r.position_X = l.x;
      r.position_Y = l.y;
      r.rotation = l.angle;
    }
  }
  if (g.graduations) {
    G.Plot_Driver.x_nb_grad = (*g.graduations)[0];
    G.Plot_Driver.y_nb_grad = (*g.graduations)[1];
    G.Plot_Driver.x_minor_intervals = (*g.graduations)[2];
    G.Plot_Driver.Y_tics_number = (*g.graduations)[3];
  }
  if (g.has_auto_graduations) {
    G.Plot_State.grad_auto_X = g.auto_graduations[0];
    G.Plot_State.grad_auto_Y = g.auto_graduations[1];
  }
  if (g.frame) {
    G.Plot_Driver.frame_width_set = *g.frame;
    // The order is the one in which the writers put these nine numbers on the frame line. The line
    // carries no names, so a swap on one side alone would exchange the settings without an error.
    int* fe[9] = {&G.Plot_Driver.frame_line_thickness, &G.Plot_Driver.x_tick_width, &G.Plot_Driver.y_tick_width, &G.Plot_Driver.x_minor_width, &G.Plot_Driver.y_minor_width,
                  &G.Plot_Driver.x_tick_length, &G.Plot_Driver.y_tick_length, &G.Plot_Driver.x_minor_length, &G.Plot_Driver.y_minor_length};
    for (int k = 0; k < 9; ++k) *fe[k] = g.frame_features[static_cast<std::size_t>(k)];
  }
  // Follows the order of Font_Labels and of Gvl_Font_Labels, whose index k is used here. The three
  // lists must change together.
  Text_Font* fonts[8] = {&G.Text_Fonts.legend_main.font, &G.Text_Fonts.legend_X.font, &G.Text_Fonts.legend_Y.font, &G.Plot_State.grad_X.font,
                         &G.Plot_State.grad_Y.font, &G.Text_Fonts.legend_filename.font, &G.Plot_State.indices_hkl.font, &G.Text_Fonts.dialog_box_font};
  for (std::size_t k = 0; k < 8; ++k) {
    if (!g.fonts[k]) continue;
    // "Symbol" on the X legend's line marks the Greek 2theta legend: the face drawn stays.
    if (k == 1 && g.fonts[k]->face == "Symbol") {
      Text_Font f = *g.fonts[k];
      f.face = G.Text_Fonts.legend_X.font.face;
      *fonts[k] = f;
      continue;
    }
    *fonts[k] = *g.fonts[k];
  }
  // Five colours, the last being that of the excluded regions. A plot-state file stores only four
  // and never sets this member; open_gvl_file applies those itself.
  if (g.colors) {
    G.Plot_State.back_screen_color = (*g.colors)[0];
    G.Plot_State.back_text_color = (*g.colors)[1];
    G.Plot_State.back_plot_color = (*g.colors)[2];
    G.Plot_State.frame_color = (*g.colors)[3];
    G.Settings.excluded_region_color = (*g.colors)[4];
  }
}

// The box is shown in any case, and the log gets a copy only when it is in use.
void report(Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => " + text);
    write_log_file(G, " ");
  }
}

}  // namespace

namespace {

// The program's folder as start-up finds it: GRAVIEL, else the TAVREL folder. The reset of the
// plot defaults blanks graviel_path_name when only TAVREL is set; last.gvz stays in that folder.
std::string last_gvz_folder(Graviel_Job& G) {
  const std::string folder = trim(G.Plot_State.graviel_path_name);
  if (!folder.empty()) return folder;
  return G.Plot_State.tavrel_getenv ? trim(G.Plot_State.tavrel_path_name) : std::string();
}

}  // namespace

// Gives a path even when no folder is known, and it then starts with the separator. save_as_gvz
// therefore tests the folder before it writes.
std::string last_gvz_path(Graviel_Job& G) { return last_gvz_folder(G) + path_separator() + "last.gvz"; }

namespace {

// Writes to the shared unit, so it may be called only between open_for_writing and close_written.
void line(const std::string& t) { file_units::write_line(Gvz_Unit, t); }

// The lines a template shares with the plot file, after the legend texts.
void write_style_lines(Graviel_Job& G) {
  // These lines end with END, where the reader stops. The call must therefore be the last one
  // before the file is closed, as anything written later would not be read back.
  for (int k = 0; k < 4; ++k) {
    const Legend_Record& r = *legend_of(G, k);
    line(Position_Labels[static_cast<std::size_t>(k)] + " " + fixfmt::F(r.position_X, 6, 3) + " " +
         fixfmt::F(r.position_Y, 6, 3) + " " + fixfmt::F(r.rotation, 5, 1));
  }
  line(Graduations_Label + fixfmt::I(G.Plot_Driver.x_nb_grad, 3) + fixfmt::I(G.Plot_Driver.y_nb_grad, 3) + fixfmt::I(G.Plot_Driver.x_minor_intervals, 3) +
       fixfmt::I(G.Plot_Driver.Y_tics_number, 3));
  line("AUTO_GRADUATIONS " + yn(G.Plot_State.grad_auto_X) + " " + yn(G.Plot_State.grad_auto_Y));
  // The width comes first and the nine features follow in the order that apply_style expects.
  std::string frame = Frame_Label + fixfmt::F(G.Plot_Driver.frame_width_set, 5, 2);
  for (int v : {G.Plot_Driver.frame_line_thickness, G.Plot_Driver.x_tick_width, G.Plot_Driver.y_tick_width, G.Plot_Driver.x_minor_width, G.Plot_Driver.y_minor_width, G.Plot_Driver.x_tick_length,
                G.Plot_Driver.y_tick_length, G.Plot_Driver.x_minor_length, G.Plot_Driver.y_minor_length})
    frame += "  " + fixfmt::I(v, 3);
  line(frame);
  write_text_fonts(G, "gvz", Gvz_Unit);
  line("COLORS " + std::to_string(G.Plot_State.back_screen_color) + " " + std::to_string(G.Plot_State.back_text_color) + " " +
       std::to_string(G.Plot_State.back_plot_color) + " " + std::to_string(G.Plot_State.frame_color) + " " +
       std::to_string(G.Settings.excluded_region_color));
  line("END");
}

// A failure is shown to the user here, so the callers only return false and give no second
// message. Replace means that a file already at path is overwritten.
bool open_for_writing(Graviel_Job& G, const std::string& path) {
  if (open_output_unit(G, Gvz_Unit, path, file_units::Mode::Replace) == file_units::IO_OK) return true;
  report(G, " => Error writing file: " + path + " (" + output_failure_reason(G, Gvz_Unit) + ")");
  return false;
}

bool close_written(Graviel_Job& G, const std::string& path) {
  // The result of the close decides whether the file counts as written. Without this check a
  // failure reported at that point would pass for success.
  if (file_units::close(Gvz_Unit) != file_units::IO_OK) {
    report(G, " => Error writing file: " + path + " (" + output_failure_reason(G, Gvz_Unit) + ")");
    return false;
  }
  // Set only after a good close. Templates and plot-state files pass through here as well, so the
  // path may be that of any of the three kinds.
  G.Plot_Files.last_gvz_written = path;
  return true;
}

// The PRF template: the features of the profile plot's patterns and the style lines.
bool write_template_file(Graviel_Job& G, const std::string& path) {
  // Stores the profile features alone, without names of data files or legend texts, so that the
  // style can be put on another plot. PATTERNS has to come before the PRF_PATTERN lines, as the
  // reader demands.
  if (!open_for_writing(G, path)) return false;
  line(Template_Header);
  const int n = std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes);
  line("PATTERNS " + std::to_string(n));
  for (int p = 1; p <= n; ++p) line("PRF_PATTERN " + std::to_string(p) + features_text(G.Graviel_Params.PRF_pattern(p)));
  write_style_lines(G);
  return close_written(G, path);
}

}  // namespace

// Writes the lines in an order that parse accepts: the header first, PATTERNS before the pattern
// lines, and END last through write_style_lines. It returns true only if both the opening and the
// closing succeed.
bool write_gvz_file(Graviel_Job& G, const std::string& path) {
  if (!open_for_writing(G, path)) return false;
  line(Header);
  const int n = std::min(G.Plot_State.Npat + G.Plot_State.sup, G.Graviel_Params.MaxCourbes);
  line("PATTERNS " + std::to_string(std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes)));
  // One FILE line per read: consecutive patterns of one file and format came from one reading.
  std::string last_name;
  int last_format = 0;
  for (int p = 1; p <= std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes); ++p) {
    const std::string name = trim(G.Graviel_Params.data_file(p).name);
    // Only the previous name written is compared. Four patterns from one profile file give one
    // FILE line, while the sequence a, b, a gives three. Patterns without a name, such as the
    // labelled one, get no line.
    if (name.empty() || (name == last_name && G.Graviel_Params.data_file(p).format == last_format)) continue;
    line("FILE " + std::to_string(G.Graviel_Params.data_file(p).format) + " " + name);
    last_name = name;
    last_format = G.Graviel_Params.data_file(p).format;
  }
  for (int p = 1; p <= std::min(G.Plot_State.Npat, n); ++p) {
    // No blank is put before the features, since features_text starts with the padding of its
    // colour field.
    line("PATTERN " + std::to_string(p) + " " + yn(G.Graviel_Params.trace_pattern(p)) + features_text(G.Graviel_Params.pattern(p)));
    line("PRF_PATTERN " + std::to_string(p) + features_text(G.Graviel_Params.PRF_pattern(p)));
  }
  // The pattern with one text per point, the last one, in the X space and Y scale shown.
  if (G.Plot_Files.fichier_gvz_comm && G.Plot_Files.special_pat >= 1 && G.Plot_Files.special_pat == std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes)) {
    // Limited to the reflection records, because each point needs one for its text. The number
    // written must equal the lines that follow: the reader takes exactly that many.
    const int m = std::min(G.Graviel_Params.nombre_de_points(G.Plot_Files.special_pat), G.Graviel_Params.H_ref.extent(1));
    line("DATA: X Y TEXT " + std::to_string(m));
    for (int i = 1; i <= m; ++i)
      line(real_text(G.Graviel_Params.X(i, G.Plot_Files.special_pat)) + " " + real_text(G.Graviel_Params.Y(i, G.Plot_Files.special_pat)) + " " + trim(G.Graviel_Params.H_ref(i).hkl));
  }
  line("SELECTED " + std::to_string(G.Plot_State.num_file_on_screen));
  line("X_SPACE " + std::to_string(G.Plot_State.X_space));
  line(std::string("Y_SCALE ") + (G.Plot_State.scale_Y.LOG ? "LOG" : G.Plot_State.scale_Y.SQRT ? "SQRT" : G.Plot_State.scale_Y.Y_Q2 ? "Y_Q2" : "LINEAR"));
  // A focus is saved as a zoom as well, so the window is in force again when the file is opened.
  line("ZOOM " + yn(G.Plot_State.zoom || G.Plot_Driver.focus) + " " + real_text(G.Plot_State.zoom_Xmin) + " " + real_text(G.Plot_State.zoom_Xmax) + " " +
       real_text(G.Plot_State.zoom_Ymin) + " " + real_text(G.Plot_State.zoom_Ymax));
  for (int k = 0; k < 4; ++k) {
    // The text goes last on its line, as the reader takes the rest of the line for it and it may
    // then hold blanks.
    const Legend_Record& r = *legend_of(G, k);
    line("LEGEND " + std::string(Legend_Kinds[static_cast<std::size_t>(k)]) + " " + yn(r.write) + " " +
         std::to_string(r.color) + " " + r.text);
  }
  write_style_lines(G);
  return close_written(G, path);
}

void save_as_gvz(Graviel_Job& G, const std::string& kind) {
  const std::string k = l_case(trim(kind));
  // This kind works without dialogs: with no pattern on screen it returns in silence, where the
  // other kinds show a warning.
  if (k == "last") {
    // Kept in the program's folder only, like graviel.dir: without one nothing is written.
    if (G.Plot_State.Npat > 0 && !last_gvz_folder(G).empty()) write_gvz_file(G, last_gvz_path(G));
    return;
  }
  // Any other kind does nothing, and this is settled before the warning about missing data can
  // appear.
  if (k != "save" && k != "prf_template") return;
  if (G.Plot_State.Npat < 1) {
    warning_no_file(G);
    return;
  }
  if (k == "prf_template") {
    if (const auto name = ask_name(G, "Save as PRF template", "PRF template|*.TPL", ".TPL")) write_template_file(G, *name);
    return;
  }
  // The name becomes the remembered plot file only once it has been written. A cancelled dialog or
  // a failed write keeps the earlier one.
  if (const auto name = ask_name(G, "Save as a Graviel graphic file", "Graviel graphic file|*.gvz", ".gvz"))
    if (write_gvz_file(G, *name)) G.Plot_State.scroll_name.gvz = *name;
}

namespace {

bool parse_file(Graviel_Job& G, const std::string& name, Gvz_Plot& g, bool tpl = false) {
  G.Plot_Files.gvz_error_line = 0;
  G.Plot_Files.gvz_error_text.clear();
  std::ifstream in(name, std::ios::binary);
  if (!in) {
    G.Plot_Files.gvz_error_text = "the file cannot be opened";
    return false;
  }
  try {
    // g receives a value only if the whole file was accepted. When parse throws, the assignment
    // does not take place and g stays as the caller passed it.
    g = parse(G, in, tpl);
  } catch (const Parse_Error& e) {
    G.Plot_Files.gvz_error_line = e.line;
    G.Plot_Files.gvz_error_text = e.text;
    return false;
  }
  return true;
}

}  // namespace

// Checks the contents of the plot file alone. It does not look at the data files named there, so a
// valid file may still fail to open. It replaces the error line and text in the job.
bool gvz_file_valid(Graviel_Job& G, const std::string& name) {
  Gvz_Plot g;
  return parse_file(G, trim(name), g);
}

void lecture_fichier_gvz(Graviel_Job& G, const std::string& kind) {
  // False from the start, so each early return below reports a failure without setting it again.
  G.Plot_State.Lecture_ok = false;
  G.Plot_Files.gvz_error_line = 0;
  G.Plot_Files.gvz_error_text.clear();
  const std::string k = u_case(trim(kind));
  if (k != "GVZ" && k != "TPL") return;
  const std::string name = trim(G.Plot_State.current_file_name);
  Gvz_Plot g;
  // The kind selects the header expected, so a plot file given as a template is refused, and a
  // template given as a plot file too.
  if (!parse_file(G, name, g, k == "TPL")) return;
  // A data file that is gone or is no file that reads is refused before anything changes.
  for (std::size_t f = 0; f < g.files.size(); ++f)
    if (std::string why = unreadable_plot_data(trim(g.files[f].second)); !why.empty()) {
      G.Plot_Files.gvz_error_line = g.file_lines[f];
      G.Plot_Files.gvz_error_text = std::move(why);
      return;
    }
  if (k == "TPL") {  // the features of the plot shown, without reading or resetting anything
    apply_style(G, g);
    G.Plot_State.Lecture_ok = true;
    return;
  }
  apply(G, g);
  // apply has put the name of each data file in turn into current_file_name. The name of the plot
  // file is put back, also after a reading that failed.
  G.Plot_State.current_file_name = name;
}

}  // namespace graviel

// ---- Plot-state files (.gvl) ----

namespace graviel {
namespace {

constexpr const char* Gvl_Header = "[GVL plot state file created by Graviel]";
// These labels are matched in full, blanks included, unlike the "#" labels, which are trimmed
// first. Changing their spacing would stop saved files from being read.
const std::array<std::string, 4> Gvl_Position_Labels = {"   X legend:     ", "   Y legend:     ",
                                                        " main title:     ", "files names:     "};
const std::string Gvl_Graduations = "[X and Y graduations]: ";
const std::string Gvl_Frame = "[Frame features]:          ";
// The font lines of write_text_fonts(G, "gvl"), in the order of the texts they belong to.
const std::array<std::string, 8> Gvl_Font_Labels = {" main title   :", " X legend     :", " Y legend     :",
                                                    " X graduations:", " Y graduations:", " file name    :",
                                                    " (hkl) indices:", " dialog boxes :"};

// The parsed plot-state file, kept apart from the job until it has been checked whole. The kind
// defaults to plain patterns for a file without a [Kind]: line.
struct Gvl_State {
  std::string kind = "PATTERNS";
  std::vector<std::pair<int, std::string>> files;
  std::vector<std::pair<int, std::string>> file_lines;  // line number and text of each file line
  // In the order of the file line: shift in X, shift in Y, offset in X, offset in Y.
  double totals[4] = {0, 0, 0, 0};
  std::string legend;
  std::optional<std::array<int, 4>> colors;
  // Uses the plot file's type so that apply_style serves both formats. Its other members keep
  // their defaults.
  Gvz_Plot style;  // positions, graduations, frame, fonts
};

std::string after_label(const std::string& line, const std::string& label) {
  return line.size() > label.size() ? line.substr(label.size()) : "";
}

// Works like parse, with keys in brackets. It also keeps the current line in message_line, where
// it stays when an error is thrown, so the message of open_gvl_file can quote it.
Gvl_State parse_gvl(Graviel_Job& G, std::istream& in) {
  Gvl_State g;
  std::string line;
  int n = 0;
  // -1 until [Files]: is read, then the number of file lines still to come.
  int files_left = -1;
  bool ended = false;
  while (file_units::get_line(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    G.Plot_Files.message_line = line;
    if (n == 1) {
      if (trim(line) != Gvl_Header) throw Parse_Error{n, "not a Graviel plot-state file"};
      continue;
    }
    // While files are still due, a line is taken as a file line whatever it holds, so a blank line
    // or a key inside the list is an error.
    if (files_left > 0) {
      std::string rest;
      const auto w = words_of(line, 1, &rest);
      need(w, 1, n, "a file line");
      const int format = integer(w[0], n, "format number", -10, 999);
      int ok = 0;
      test_format(format, ok);
      if (ok == 0 || format == G.Plot_State.file_format.gvz || trim(rest).empty()) throw Parse_Error{n, "bad file line"};
      g.files.emplace_back(format, trim(rest));
      g.file_lines.emplace_back(n, line);
      --files_left;
      continue;
    }
    if (trim(line).empty()) continue;
    bool matched = false;
    for (std::size_t k = 0; k < 4 && !matched; ++k)
      if (has_prefix(line, Gvl_Position_Labels[k])) {
        Gvz_Legend& l = g.style.legends[k];
        bool ok = true;
        // The label is cut off and a colon put in its place, which gives the form of the "#"
        // position lines, where the values follow a colon.
        read_legende_position_line(":" + after_label(line, Gvl_Position_Labels[k]), l.x, l.y, l.angle, ok);
        if (!ok || !std::isfinite(l.x) || !std::isfinite(l.y) || !std::isfinite(l.angle))
          throw Parse_Error{n, "bad legend position"};
        l.placed = matched = true;
      }
    // Comes after the position labels with no risk of a mix-up: " main title:" and " main title
    // :" differ in the place of the colon.
    for (std::size_t k = 0; k < Gvl_Font_Labels.size() && !matched; ++k)
      if (has_prefix(line, Gvl_Font_Labels[k])) {
        Text_Font f;
        f.size = Unread_Size;  // a line that does not read leaves it
        read_font_params(line, f);
        if (f.size < 0 || f.size > 500) throw Parse_Error{n, "bad font line"};
        g.style.fonts[k] = f;
        matched = true;
      }
    if (matched) continue;
    // The key runs up to and including the first colon, so later colons stay in the value:
    // "[Legend]: T: 300 K" gives " T: 300 K". A line without a colon is its own key, as "[End]"
    // is.
    const std::string key = line.substr(0, line.find(':') == std::string::npos ? line.size() : line.find(':') + 1);
    const std::string value = line.find(':') == std::string::npos ? "" : line.substr(line.find(':') + 1);
    if (key == "[Kind]:") {
      g.kind = u_case(trim(adjustl(value)));
      if (g.kind != "PATTERNS" && g.kind != "RIETVELD" && g.kind != "MIC") throw Parse_Error{n, "bad kind " + g.kind};
    } else if (key == "[Files]:") {
      const auto w = words_of(value, 1);
      need(w, 1, n, "[Files]:");
      files_left = integer(w[0], n, "file count", 0, G.Graviel_Params.MaxCourbes);
    } else if (key == "[Shifts and offsets]:") {
      const auto w = words_of(value, 4);
      need(w, 4, n, "[Shifts and offsets]:");
      for (int k = 0; k < 4; ++k) g.totals[k] = real(w[static_cast<std::size_t>(k)], n, "shift or offset");
    } else if (key == "[Legend]:") {
      // Removes the one blank that the writer puts after the colon. Further blanks are part of the
      // legend, and a line with nothing after that blank gives an empty one.
      g.legend = value.size() > 1 ? value.substr(1) : "";
    } else if (key == "[Colors]:") {
      const auto w = words_of(value, 4);
      need(w, 4, n, "[Colors]:");
      std::array<int, 4> c{};
      for (int k = 0; k < 4; ++k) c[k] = integer(w[static_cast<std::size_t>(k)], n, "colour", -1, 0xFFFFFF);
      g.colors = c;
    } else if (key == "[X and Y graduations]:") {
      const auto w = words_of(value, 4);
      need(w, 4, n, "graduations");
      std::array<int, 4> v{};
      for (int k = 0; k < 4; ++k) v[k] = integer(w[static_cast<std::size_t>(k)], n, "graduation count", 0, 999);
      g.style.graduations = v;
    } else if (key == "[Frame features]:") {
      const auto w = words_of(value, 10);
      need(w, 10, n, "frame features");
      const double width = real(w[0], n, "frame width");
      if (width < 0.2 || width > 0.8) throw Parse_Error{n, "frame width outside 0.2-0.8"};
      g.style.frame = width;
      for (int k = 0; k < 9; ++k)
        g.style.frame_features[static_cast<std::size_t>(k)] = integer(w[static_cast<std::size_t>(k) + 1], n, "frame feature", 0, 9);
    } else if (key == "[TEXT FONTS]:") {
      // the column titles of the font lines
    } else if (trim(line) == "[End]") {
      ended = true;
      break;
    } else {
      throw Parse_Error{n, "unknown line"};
    }
  }
  if (n == 0) throw Parse_Error{1, "not a Graviel plot-state file"};
  // Tested before the missing [End], so a list that is cut short is reported as such.
  if (files_left > 0) throw Parse_Error{n + 1, "fewer file lines than [Files]: gives"};
  if (!ended) {
    // No line is at fault here, so none is left for the message to quote.
    G.Plot_Files.message_line.clear();
    throw Parse_Error{n + 1, "the file ends before [End]"};
  }
  G.Plot_Files.message_line.clear();
  return g;
}

}  // namespace

// Stores how the plot was made from its files: the list, the shifts and offsets to apply again,
// and the style. X space, Y scale, zoom and the features of single patterns are not written.
bool write_gvl_file(Graviel_Job& G, const std::string& path) {
  if (!open_for_writing(G, path)) return false;
  line(Gvl_Header);
  line(std::string("[Kind]: ") + (G.Plot_State.file_type.RIETVELD ? "RIETVELD" : G.Plot_State.file_type.MIC ? "MIC" : "PATTERNS"));
  // The list is collected before anything of it is written, because its length must stand on the
  // line above it. Repeated entries are left out as in write_gvz_file.
  std::vector<std::pair<int, std::string>> files;
  for (int p = 1; p <= std::min(G.Plot_State.Npat, G.Graviel_Params.MaxCourbes); ++p) {
    const std::string name = trim(G.Graviel_Params.data_file(p).name);
    if (name.empty() || (!files.empty() && files.back().second == name && files.back().first == G.Graviel_Params.data_file(p).format))
      continue;
    files.emplace_back(G.Graviel_Params.data_file(p).format, name);
  }
  line("[Files]: " + std::to_string(files.size()));
  for (const auto& [format, name] : files) line(std::to_string(format) + " " + name);
  line("[Shifts and offsets]: " + real_text(G.Plot_Series.total_shift_x) + " " + real_text(G.Plot_Series.total_shift_y) + " " +
       real_text(G.Plot_Series.total_offset_x) + " " + real_text(G.Plot_Series.total_offset_y));
  line("[Legend]: " + G.Text_Fonts.legend_main.text);
  line("[Colors]: " + std::to_string(G.Plot_State.back_screen_color) + " " + std::to_string(G.Plot_State.back_text_color) + " " +
       std::to_string(G.Plot_State.back_plot_color) + " " + std::to_string(G.Plot_State.frame_color));
  line(Gvl_Graduations + fixfmt::I(G.Plot_Driver.x_nb_grad, 3) + fixfmt::I(G.Plot_Driver.y_nb_grad, 3) + fixfmt::I(G.Plot_Driver.x_minor_intervals, 3) +
       fixfmt::I(G.Plot_Driver.Y_tics_number, 3));
  std::string frame = Gvl_Frame + fixfmt::F(G.Plot_Driver.frame_width_set, 5, 2);
  for (int v : {G.Plot_Driver.frame_line_thickness, G.Plot_Driver.x_tick_width, G.Plot_Driver.y_tick_width, G.Plot_Driver.x_minor_width, G.Plot_Driver.y_minor_width, G.Plot_Driver.x_tick_length,
                G.Plot_Driver.y_tick_length, G.Plot_Driver.x_minor_length, G.Plot_Driver.y_minor_length})
    frame += "  " + fixfmt::I(v, 3);
  line(frame);
  for (int k = 0; k < 4; ++k) {
    const Legend_Record& r = *legend_of(G, k);
    line(Gvl_Position_Labels[static_cast<std::size_t>(k)] + " " + fixfmt::F(r.position_X, 6, 3) + " " +
         fixfmt::F(r.position_Y, 6, 3) + " " + fixfmt::F(r.rotation, 5, 1));
  }
  write_text_fonts(G, "gvl", Gvz_Unit);
  line("[End]");
  return close_written(G, path);
}

void save_as_gvl(Graviel_Job& G) {
  if (G.Plot_State.Npat < 1) return warning_no_file(G);
  if (const auto name = ask_name(G, "Save as a Graviel file", "Graviel file|*.gvl", ".gvl"))
    if (write_gvl_file(G, *name)) G.Plot_State.scroll_name.gvl = *name;
}

namespace {

// Reads and checks the plot-state file current_file_name whole: its state when it and all its
// data files read (Lecture_ok set), nothing (and the offending line in the job) otherwise.
std::optional<Gvl_State> read_gvl_checked(Graviel_Job& G) {
  // Set to false before the file is opened and to true only at the end, after the data files have
  // been checked too.
  G.Plot_State.Lecture_ok = false;
  G.Plot_Files.message_line.clear();
  std::ifstream in(trim(G.Plot_State.current_file_name), std::ios::binary);
  if (!in) return std::nullopt;
  Gvl_State g;
  try {
    g = parse_gvl(G, in);
  } catch (const Parse_Error& e) {
    G.Plot_Files.gvz_error_line = e.line;
    G.Plot_Files.gvz_error_text = e.text;
    return std::nullopt;
  }
  // A data file that is gone or is no file that reads is refused before anything changes.
  for (std::size_t f = 0; f < g.files.size(); ++f)
    if (std::string why = unreadable_plot_data(g.files[f].second); !why.empty()) {
      G.Plot_Files.gvz_error_line = g.file_lines[f].first;
      // parse_gvl has emptied message_line on success, so the text of the file line is put back
      // for the message to quote.
      G.Plot_Files.message_line = g.file_lines[f].second;
      G.Plot_Files.gvz_error_text = std::move(why);
      return std::nullopt;
    }
  G.Plot_State.Lecture_ok = true;
  return g;
}

// The list, its count and the kind of the plot go into the job; the rest is returned to the
// command that applies it once the files are read.
std::optional<Gvl_State> read_gvl_state(Graviel_Job& G) {
  // On failure nothing has been stored, and the list and the kind in the job stay as they were.
  std::optional<Gvl_State> g = read_gvl_checked(G);
  if (!g) return g;
  const int n = static_cast<int>(g->files.size());
  for (int k = 1; k <= n; ++k) {
    G.Graviel_Params.data_file(k).format = g->files[static_cast<std::size_t>(k - 1)].first;
    G.Graviel_Params.data_file(k).name = g->files[static_cast<std::size_t>(k - 1)].second;
  }
  // Counts the entries of the list, not the curves. For a Rietveld plot one entry can bring
  // several patterns, and open_gvl_file corrects the number after reading.
  G.Plot_State.nb_pattern_to_plot = n;
  G.Plot_State.file_type.RIETVELD = g->kind == "RIETVELD";
  G.Plot_State.file_type.MIC = g->kind == "MIC";
  return g;
}

}  // namespace

// Only the list, its count and the kind reach the job by this way; the shifts, legend, colours and
// style that were read are dropped.
void lecture_fichier_gvl(Graviel_Job& G) { read_gvl_state(G); }

void open_gvl_file(Graviel_Job& G) {
  if (G.Plot_State.log_file) write_log_file(G, "> Open a Graviel file:");
  call_reinitialisation(G);
  const std::optional<std::string> chosen =
      choose_data_file(G, "Select a template file:", "Graviel file|*.gvl", G.Plot_State.scroll_name.gvl);
  if (!chosen) return;
  if (G.Plot_State.log_file) {
    write_log_file(G, " ");
    write_log_file(G, "file name: " + *chosen);
  }
  G.Plot_Files.gvz_error_line = 0;
  const std::optional<Gvl_State> read = read_gvl_state(G);
  if (!read) {
    // Starts as the full path, and get_name_directory then splits it so that the message can name
    // the file without its folder.
    std::string bare = *chosen, folder;
    get_name_directory(*chosen, bare, folder);
    const std::string text = "! Error reading the " + bare + " file: " + trim(G.Plot_Files.message_line) + " line !";
    G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
    G.Plot_State.fichier_tampon = false;
    G.Plot_Files.fichier_gvl = false;
    return;
  }
  const Gvl_State g = *read;
  // Tells the readers that they work through a list. It has to be off again on leaving, and the
  // end of the function clears it for success and failure alike.
  G.Plot_State.fichier_tampon = true;
  G.Plot_Files.fichier_gvl = true;
  // Every listed file is read, from the first entry on, also for a Rietveld plot: the writer
  // lists the profile file of such a plot once (its four patterns share it), so starting at entry
  // 3 would load nothing of a stored plot-state file and lose its plot.
  const int first = 1;
  // Copied because the loop changes nb_pattern_to_plot for Rietveld entries, which would otherwise
  // move its own end.
  const int listed = G.Plot_State.nb_pattern_to_plot;
  int read_ok = 0;  // the entries read whole
  G.Plot_State.Lecture_ok = true;
  for (int k = first; k <= listed; ++k) {
    // An entry of a plain or MIC list fills the slot of its own number, so Npat is set before the
    // reader is called.
    G.Plot_State.Npat = k;
    G.Plot_State.Num_file_format = G.Graviel_Params.data_file(k).format;
    G.Plot_State.current_file_name = G.Graviel_Params.data_file(k).name;
    if (G.Plot_State.file_type.RIETVELD) {
      // The switches of the entry before are cleared first, so that only those for the format of
      // this file are on.
      G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
      switch_on_profile_kind(G.Plot_State.prof_fit_type, G.Plot_State.Num_file_format);
      // The profile file is read as a file of its own, taking the slots of its curves: under the
      // list switch the profile reader leaves them to a list of one entry per curve, and the one
      // entry the writer keeps would bring the plot back with its observed curve alone and the
      // calculated and difference curves dropped (a failure reported as success).
      G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = k - 1;
      G.Plot_State.fichier_tampon = false;
      lecture_rietveld_file(G);
      G.Plot_State.fichier_tampon = true;
      if (!G.Plot_State.Lecture_ok) break;
      // Npat now counts the curves that the reader has added. One profile file with four curves
      // makes read_ok 4, although only one entry of the list has been read.
      read_ok = G.Plot_State.Npat;
      continue;
    }
    if (G.Plot_State.file_type.MIC)
      lecture_mic_file(G);
    else
      lecture_fichier(G);
    if (!G.Plot_State.Lecture_ok) break;
    read_ok = k;
  }
  // Replaces the number of entries by the number of curves, since the code below takes it as the
  // number of patterns to draw.
  if (G.Plot_State.file_type.RIETVELD && G.Plot_State.Lecture_ok) G.Plot_State.nb_pattern_to_plot = read_ok;
  if (G.Plot_State.nb_pattern_to_plot == 1) G.Plot_State.num_file_on_screen = 1;
  if (G.Plot_State.Lecture_ok) {
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot;
    // A total within 1.0E-6 of zero is treated as none, and the patterns are then not
    // recalculated.
    if (std::fabs(g.totals[0]) > 1.0E-6) shift_calc(G, "X", g.totals[0]);
    if (std::fabs(g.totals[1]) > 1.0E-6) shift_calc(G, "Y", g.totals[1]);
    // The offsets are calculated with the pattern on screen as their reference argument, or with
    // pattern 1 when none is chosen.
    const int p = G.Plot_State.num_file_on_screen >= 1 ? G.Plot_State.num_file_on_screen : 1;
    if (std::fabs(g.totals[2]) > 1.0E-6) offset_calc(G, "X", g.totals[2], p);
    if (std::fabs(g.totals[3]) > 1.0E-6) offset_calc(G, "Y", g.totals[3], p);
    // Set outright after the calls above, so the totals equal those of the file whatever the
    // calculations left in them. Saving the plot again then writes the same numbers.
    G.Plot_Series.total_shift_x = g.totals[0];
    G.Plot_Series.total_shift_y = g.totals[1];
    G.Plot_Series.total_offset_x = g.totals[2];
    G.Plot_Series.total_offset_y = g.totals[3];
    G.Plot_State.gvl_legende = g.legend;
    // A blank legend in the file leaves the main title as it stands after the data files were
    // read.
    if (!trim(G.Plot_State.gvl_legende).empty()) G.Text_Fonts.legend_main.text = G.Plot_State.gvl_legende;
    // Comes after the reading, so that positions, fonts, graduations and frame of the file have
    // the last word. The window is set up and the plot drawn only once the colours are in place
    // too.
    apply_style(G, g.style);
    if (g.colors) {
      G.Plot_State.back_screen_color = (*g.colors)[0];
      G.Plot_State.back_text_color = (*g.colors)[1];
      G.Plot_State.back_plot_color = (*g.colors)[2];
      G.Plot_State.frame_color = (*g.colors)[3];
    }
    redefine_main_window(G);
    dessin(G);
    modification_menus(G);
  } else {
    // A file of the list that did not read leaves the patterns read before it: counted as loaded,
    // the entry that failed and those after it would be drawn and saved from arrays never filled.
    G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = read_ok;
  }
  G.Plot_State.fichier_tampon = false;
  G.Plot_Files.fichier_gvl = false;
}

}  // namespace graviel
