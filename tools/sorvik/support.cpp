// Screen, keyboard and small helpers of the data-reduction program.
#include <cmath>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

// The flush follows each line, so the lines that stop() writes have been passed on before it
// throws.
void Screen(const Run_Data& run, const std::string& line) {
  file_units::write_line(run.screen_unit, line);
  file_units::flush(run.screen_unit);
}

// Without the flush a same_line prompt, which ends in no newline, could still sit in the buffer
// while the run waits for the answer. The answer is cleared first, so text from an earlier
// question is not taken for a new one.
bool Ask(const Run_Data& run, const std::string& prompt, std::string& answer, bool same_line) {
  if (same_line) {
    file_units::write_text(run.screen_unit, prompt);
  } else {
    file_units::write_line(run.screen_unit, prompt);
  }
  file_units::flush(run.screen_unit);
  answer.clear();
  return file_units::read_line(run.keyboard_unit, answer) == file_units::IO_OK;
}

// Leaves the format 7 columns alone: whoever fills those must append one entry to each per
// reflection, or reorder() will not keep them in step.
void Reflection_Table::push(int num, const Vec3& h, double i, double s, double key, double a2,
                            double a3, double a4) {
  numor.push_back(num);
  hkl.push_back(h);
  intensity.push_back(i);
  sigma.push_back(s);
  sort_key.push_back(key);
  angle2.push_back(a2);
  angle3.push_back(a3);
  angle4.push_back(a4);
  n = static_cast<int>(hkl.size());
}

// Each column is read from a copy, since writing in place would overwrite values still to be
// moved. With perm {3, 1, 2} the old third entry comes first. perm needs n entries between 1 and
// n.
void Reflection_Table::reorder(const std::vector<int>& perm) {
  auto apply = [&](auto& col) {
    auto copy = col;
    for (int k = 0; k < n; ++k) col[k] = copy[perm[k] - 1];
  };
  apply(numor);
  apply(hkl);
  apply(intensity);
  apply(sigma);
  apply(sort_key);
  apply(angle2);
  apply(angle3);
  apply(angle4);
  // The length of sxd_code answers for all six format 7 columns, so the other five must be as
  // long.
  if (static_cast<int>(sxd_code.size()) == n) {
    apply(star_index);
    apply(sxd_code);
    apply(sxd_lambda);
    apply(sxd_twotheta);
    apply(sxd_absorption);
    apply(sxd_tbar);
  }
}

namespace detail {

// Separators in a row count as one: "1,,2" gives two numbers, not a zero between them. "1 0 x 5"
// gives 2, and v keeps the 1 and the 0.
int free_numbers(std::string_view text, int want, std::vector<double>& v) {
  v.clear();
  std::size_t i = 0;
  while (static_cast<int>(v.size()) < want) {
    while (i < text.size() && (text[i] == ' ' || text[i] == ',')) ++i;
    if (i >= text.size()) break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != ',') ++j;
    double x = 0.0;
    if (!fixfmt::parse_free_real(text.substr(i, j - i), x)) break;
    v.push_back(x);
    i = j;
  }
  return static_cast<int>(v.size());
}

void put(int unit, const std::string& line) { file_units::write_line(unit, line); }

void stop(const Run_Data& run, const std::vector<std::string>& lines) {
  for (const auto& l : lines) Screen(run, l);
  throw Stop{1};
}

void open_input(const Run_Data& run, int unit, const std::string& name) {
  const std::string shown = fixfmt::trimmed(name);
  const file_units::Input_Failure failure = file_units::input_failure(name);
  if (failure.missing) stop(run, {" => File: " + shown + " not found!"});
  // The open is tried only when the check before it gave no reason; if it fails, the reason comes
  // from the unit instead.
  if (failure.reason.empty() && file_units::open(unit, name, file_units::Mode::Read) == file_units::IO_OK) return;
  const std::string reason = failure.reason.empty() ? file_units::failure_reason(unit) : failure.reason;
  stop(run, {" => Error opening file: " + shown + (reason.empty() ? "" : " (" + reason + ")")});
}

std::array<int, 3> nint3(const Vec3& h) {
  return {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])),
          static_cast<int>(std::lround(h[2]))};
}

Vec3 mat_vec(const Mat3& m, const Vec3& v) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i) r[i] = m[i][0] * v[0] + m[i][1] * v[1] + m[i][2] * v[2];
  return r;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string left_adjust(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  // A blank text has to be caught here, because substr at npos would throw.
  return p == std::string_view::npos ? std::string() : fixfmt::trimmed(s.substr(p));
}

}  // namespace detail
}  // namespace sorvik
