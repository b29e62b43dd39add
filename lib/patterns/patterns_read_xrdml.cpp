// PANalytical XRDML exports, read line by line: the wavelength pair and its ratio, the 2Theta
// range and the intensities line of the first scan that has them.
#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

constexpr const char* Msg = " Error reading a profile XRDML-DATA file: end of file";
// Lines are records of this many characters; a longer one is cut for the searches.
constexpr std::size_t Record_Length = 256000;

std::string_view record(const std::string& line) {
  return std::string_view(line).substr(0, std::min(Record_Length, line.size()));
}

bool holds(const std::string& line, std::string_view tag) { return record(line).find(tag) != std::string_view::npos; }

// The text after tag on the line up to close (to the end of the line without close).
std::string_view after_tag(std::string_view line, std::string_view tag, std::string_view close) {
  std::string_view rest = line.substr(line.find(tag) + tag.size());
  return rest.substr(0, rest.find(close));
}

// The next line holding tag; false at the end of the file.
bool find_line(detail::Line_Input& in, std::string& line, std::string_view tag) {
  while (in.next(line))
    if (holds(line, tag)) return true;
  return false;
}

// The value between tag and close on the line, read as a real; false when it cannot be read.
bool tag_value(const detail::Line_Input& in, const std::string& line, std::string_view tag, std::string_view close,
               double& value) {
  double v[1];
  if (!detail::read_reals(in, after_tag(record(line), tag, close), v)) return false;
  value = v[0];
  return true;
}

// The number of blank-separated tokens of the text; an empty text counts as one.
int blank_tokens(std::string_view text) {
  int n = 0;
  bool in_token = false;
  for (char c : text) {
    if (c != ' ' && !in_token) ++n;
    in_token = c != ' ';
  }
  return std::max(n, 1);
}

}  // namespace

void Read_Pattern_XRDML(int unit, Diffraction_Pattern& pattern) {
  constexpr std::string_view K1 = "<kAlpha1 unit=\"Angstrom\">", K2 = "<kAlpha2 unit=\"Angstrom\">",
                             Ratio = "<ratioKAlpha2KAlpha1>", Positions = "<positions axis=\"2Theta\" unit=\"deg\">",
                             Start = "<startPosition>", End = "<endPosition>",
                             Intensities = "<intensities unit=\"counts\">", Close_Intensities = "</intensities>";
  Reset_Pattern_Error();
  pattern.extra_value = pattern.monitor = pattern.t_sample = pattern.t_setting = 0.0;
  // Lines are taken whole: the intensities line is read to its closing tag (see below); the
  // searches look at the first Record_Length characters of each line.
  detail::Line_Input in(unit, std::string::npos);
  std::string line;
  auto fail = [&in] { in.fail(Msg); };

  // The wavelength pair, with the ratio two lines after kAlpha2; another layout searches again.
  for (;;) {
    if (!find_line(in, line, K1)) return fail();
    if (!tag_value(in, line, K1, "</kAlpha1>", pattern.wavelength1)) return fail();
    if (!in.next(line)) return fail();
    if (!holds(line, K2)) continue;
    if (!tag_value(in, line, K2, "</kAlpha2>", pattern.wavelength2)) return fail();
    if (!in.next(line) || !in.next(line)) return fail();
    if (!holds(line, Ratio)) continue;
    if (!tag_value(in, line, Ratio, "</ratioKAlpha2KAlpha1>", pattern.ratio21)) return fail();
    break;
  }
  if (!find_line(in, line, Positions)) return fail();
  if (!find_line(in, line, Start) || !tag_value(in, line, Start, "</startPosition>", pattern.xmin)) return fail();
  if (!find_line(in, line, End) || !tag_value(in, line, End, "</endPosition>", pattern.xmax)) return fail();
  if (!find_line(in, line, Intensities)) return fail();

  // The intensities are read up to their closing tag, also where it lies beyond the record length
  // or on a later line: values cut at the record's end or left on the lines after the tag's line
  // would be dropped or misread without a word, the step spread over the points read (a failure
  // reported as success). A file that ends before the closing tag fails.
  const std::size_t open = line.find(Intensities) + Intensities.size();
  std::string text = line.substr(open);
  while (text.find(Close_Intensities) == std::string::npos) {
    if (!in.next(line)) return fail();
    text += ' ' + line;
  }
  text = detail::left_adjust(text.substr(0, text.find(Close_Intensities)));
  pattern.npts = blank_tokens(text);
  // Values set apart by other separators than blanks (tabs, commas) are as many points: counted
  // by the blanks alone, all but the first would be dropped without a word (a failure reported
  // as success).
  const int items = static_cast<int>(detail::free_items(text).size());
  if (items > pattern.npts) pattern.npts = items;

  if (!detail::allocate_at(pattern, in)) return;
  // A scan of one intensity has no step (it would divide by zero): its step is 0.
  pattern.step = pattern.npts > 1 ? (pattern.xmax - pattern.xmin) / (pattern.npts - 1) : 0.0;
  if (!detail::read_reals(in, text, std::span<double>(pattern.y.data(), static_cast<std::size_t>(pattern.npts))))
    return fail();
  detail::fill_grid(pattern, pattern.npts);
  for (int i = 0; i < pattern.npts; ++i) pattern.sigma[i] = std::abs(pattern.y[i]);
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
