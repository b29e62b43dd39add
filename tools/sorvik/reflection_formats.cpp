// Readers of the reflection files of the data-reduction program, one layout per format number.
#include <algorithm>
#include <cmath>

#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using detail::stop;

struct Reader {
  Run_Data& run;
  int lineno = 0;
  bool next(std::string& line) {
    const int st = file_units::read_line(Input_Unit, line);
    if (st == file_units::IO_EOF) return false;
    // A read failure is not the end of the file: taking it as such would reduce a cut-short
    // list as if it were complete, so the run stops naming the file and line.
    if (st != file_units::IO_OK)
      stop(run, {" => Error reading the reflection file: " + run.opt.input_file + ", line: " +
            std::to_string(lineno + 1)});
    ++lineno;
    run.refl.last_line = line;
    return true;
  }
  // The floors of the intensity and its sigma. The list formats 0, 1 and 7 first raise the
  // intensity to 0.0001 and give a sigma below 0.00001 the value sqrt|I|; then every format
  // turns an intensity of 0 or below into 0.001 and a sigma of 0 or below into 0.004.
  // An intensity or sigma that is not finite or too large, or a sigma so small that its weight
  // 1/sigma^2 overflows, is refused naming the line: the sums of the averaging would turn
  // infinite or NaN and every average with them.
  void floors(double& inten, double& sig, bool list_format) {
    if (!Value_Can_Be_Averaged(inten) || !Value_Can_Be_Averaged(sig))
      refuse_values();
    if (list_format) {
      inten = std::max(inten, 0.0001);
      if (sig < 0.00001) sig = std::sqrt(std::fabs(inten));
    }
    if (inten <= 0.0) inten = 0.001;
    if (sig <= 0.0) sig = 0.004;
    if (!std::isfinite(1.0 / (sig * sig))) refuse_values();
  }
  [[noreturn]] void refuse_values() {
    stop(run, {" => Error reading the reflection file: " + run.opt.input_file + ", line: " + std::to_string(lineno),
          " => Last read line: " + fixfmt::trimmed(run.refl.last_line),
          " => The intensity or its sigma is not a finite number of a size that can be averaged"});
  }
  // Indices (after a change of indexation) that the .int file's four columns cannot hold would
  // not round to integers either.
  void check_indices(const Vec3& h) {
    for (double x : h)
      if (!(std::fabs(x) < 10000.0))
        stop(run, {" => Error reading the reflection file: " + run.opt.input_file + ", line: " + std::to_string(lineno),
              " => Last read line: " + fixfmt::trimmed(run.refl.last_line),
              std::string(" => The indices") + (run.opt.trans_given ? " transformed by the TRANS matrix" : "") +
                  " are not below 10000 in size"});
  }
  // A comma between two digits of a line whose numbers stand apart by blanks is a decimal comma
  // ("1 0 0 1234,5 74,66"): read as a separator it would shift every value after it, so the
  // line is refused. A line of numbers parted by commas alone ("1,0,0,10,1") is a free list.
  void refuse_decimal_comma(const std::string& line) {
    const auto digit = [&](std::size_t i) { return line[i] >= '0' && line[i] <= '9'; };
    const std::size_t first = line.find_first_not_of(' ');
    const bool blanks_part = first != std::string::npos && line.find(' ', first) != std::string::npos &&
                             line.find_first_not_of(' ', line.find(' ', first)) != std::string::npos;
    for (std::size_t i = 1; blanks_part && i + 1 < line.size(); ++i)
      if (line[i] == ',' && digit(i - 1) && digit(i + 1))
        stop(run, {" => Error reading the reflection file: " + run.opt.input_file + ", line: " + std::to_string(lineno),
              " => Last read line: " + fixfmt::trimmed(line),
              " => A decimal comma: the numbers of a reflection are written with a decimal point"});
  }
  // A line that does not fit its format stops the run naming file and line: ending the reading
  // there would reduce the reflections before it as if they were the whole file and drop the
  // rest without a word.
  [[noreturn]] void bad(const std::string& line) {
    stop(run, {" => Error reading the reflection file: " + run.opt.input_file + ", line: " +
              std::to_string(lineno),
          " => Last read line: " + fixfmt::trimmed(line)});
  }
};

bool blank(const std::string& s) { return s.find_first_not_of(" \t\r") == std::string::npos; }

std::string f83(const Vec3& h) {
  return fixfmt::F(h[0], 8, 3) + fixfmt::F(h[1], 8, 3) + fixfmt::F(h[2], 8, 3);
}

// Re-indexing and the integer test of one reflection; false when it is dropped.
bool index_reflection(Run_Data& run, Vec3& h, bool real_format) {
  const Reduction_Options& o = run.opt;
  if (!real_format) {
    if (o.trans_given) h = detail::mat_vec(o.trans, h);
    return true;
  }
  if (KSX_Math_General::zbelongv(h)) {
    if (o.trans_given) {
      h = detail::mat_vec(o.trans, h);
    } else {
      const auto r = detail::nint3(h);
      h = {double(r[0]), double(r[1]), double(r[2])};
    }
    return true;
  }
  if (o.kvec_given) {
    run.refl.real_indices = true;
    if (o.trans_given) h = detail::mat_vec(o.trans, h);
    return true;
  }
  if (o.trans_given) {
    h = detail::mat_vec(o.trans, h);
    if (KSX_Math_General::zbelongv(h)) return true;
  }
  Screen(run, " => Removed reflection (non-integer): " + f83(h));
  return false;
}

void add_reflection(Run_Data& run, Reader& rd, int num, Vec3 h, double inten, double sig,
                    double key, double a2, double a3, double a4, bool real_format, bool first_floor) {
  if (!index_reflection(run, h, real_format)) return;
  rd.check_indices(h);
  const Reduction_Options& o = run.opt;
  rd.floors(inten, sig, first_floor);
  if (o.cell_given && o.wave_given) {
    // Beyond the limiting sphere the arc sine is taken as 90 degrees: 2theta = 180.
    const double x = o.wavelength * KSX_Reflections_Utilities::hs_r(h, o.cell);
    key = x > 1.0 ? 180.0 : 2.0 * KSX_Math_General::asind_dp(x);
  }
  if (run.refl.n >= Max_Reflections)
    stop(run, {" => Too many reflections in file: " + o.input_file + " (at most " +
          std::to_string(Max_Reflections) + "), line: " + std::to_string(rd.lineno)});
  run.refl.push(num, h, inten, sig, key, a2, a3, a4);
}

void require(const Run_Data& run, bool wave) {
  const Reduction_Options& o = run.opt;
  if (!o.cell_given) stop(run, {" => UNIT CELL not GIVEN! Modify your input file."});
  if (wave && !o.wave_given) stop(run, {" => WAVELENGTH not GIVEN! Modify your input file."});
}

// Fixed layouts whose items are numor, h k l, intensity, sigma and the four angles.
void read_col(Run_Data& run, Reader& rd, const std::string& layout, bool real_format, bool stop_at_zero_numor) {
  std::string line;
  while (rd.next(line)) {
    // A blank line is skipped: read by the layout it would be a reflection 0 0 0 of intensity 0.
    if (blank(line) && !stop_at_zero_numor) continue;
    int num = 0;
    Vec3 h{};
    double in = 0, sg = 0;
    std::array<double, 4> a{};
    int st = 0;
    if (real_format) {
      st = fixfmt::read_finite_values(line, layout, std::array<fixfmt::Target, 10>{&num, &h[0], &h[1], &h[2], &in, &sg, &a[0], &a[1], &a[2], &a[3]});
    } else {
      std::array<int, 3> ih{};
      st = fixfmt::read_finite_values(line, layout, std::array<fixfmt::Target, 10>{&num, &ih[0], &ih[1], &ih[2], &in, &sg, &a[0], &a[1], &a[2], &a[3]});
      h = {double(ih[0]), double(ih[1]), double(ih[2])};
    }
    if (st != fixfmt::Read_OK) rd.bad(line);
    if (stop_at_zero_numor && num == 0) break;
    add_reflection(run, rd, num, h, in, sg, a[0], a[1], a[2], a[3], real_format, false);
  }
}

// Time-of-flight Laue file: a head copied into the .int file that gives the data layout (and
// the propagation vectors), then one reflection per line in that layout.
void read_sxd(Run_Data& run, Reader& rd) {
  Reduction_Options& o = run.opt;
  Reflection_Table& t = run.refl;
  if (!o.cell_given) stop(run, {" => UNIT CELL not GIVEN! Modify your input file."});
  auto copy = [](const std::string& l) { detail::put(Int_Unit, fixfmt::pad(l, 132)); };
  std::string line;
  for (;;) {
    if (!rd.next(line)) rd.bad(line);
    copy(line);
    if (!line.empty() && line[0] == '(') break;
  }
  t.sxd_layout = fixfmt::trimmed(line.substr(0, std::min<std::size_t>(line.size(), 50)));
  if (!rd.next(line)) rd.bad(line);
  copy(line);
  std::vector<double> v;
  if (o.kvec_given) {
    if (!rd.next(line) || detail::free_numbers(line, 1, v) < 1) rd.bad(line);
    copy(line);
    const int nk = v[0] >= 0.0 && v[0] <= 48.0 ? static_cast<int>(v[0]) : -1;
    if (nk < 0 || nk > 48)
      stop(run, {" => Error reading the reflection file: " + o.input_file + ", line: " + std::to_string(rd.lineno),
            " => The number of propagation vectors must lie from 0 to 48"});
    for (int i = 0; i < nk; ++i) {
      if (!rd.next(line) || detail::free_numbers(line, 4, v) < 4) rd.bad(line);
      copy(line);
      t.sxd_kvectors.push_back({v[1], v[2], v[3]});
    }
  }
  while (rd.next(line)) {
    if (!line.empty() && (line[0] == '#' || line[0] == '!')) {
      copy(line);
      continue;
    }
    std::array<int, 3> ih{};
    int ivk = 0, cod = 0;
    double in = 0, sg = 0, lam = 0, tt = 0, ab = 0, tb = 0;
    int st = 0;
    if (o.kvec_given)
      st = fixfmt::read_finite_values(line, t.sxd_layout, std::array<fixfmt::Target, 11>{&ih[0], &ih[1], &ih[2], &ivk, &in, &sg, &cod, &lam, &tt, &ab, &tb});
    else
      st = fixfmt::read_finite_values(line, t.sxd_layout, std::array<fixfmt::Target, 10>{&ih[0], &ih[1], &ih[2], &in, &sg, &cod, &lam, &tt, &ab, &tb});
    if (st != fixfmt::Read_OK) rd.bad(line);
    if (ih[0] == 0 && ih[1] == 0 && ih[2] == 0 && (!o.kvec_given || ivk == 0)) break;
    Vec3 h{double(ih[0]), double(ih[1]), double(ih[2])};
    if (o.kvec_given && ivk != 0) {
      // A star index with no propagation vector in the head of the file would index past the
      // vector list; it is refused naming the line.
      if (ivk < 1 || ivk > static_cast<int>(t.sxd_kvectors.size()))
        stop(run, {" => Error reading the reflection file: " + o.input_file + ", line: " + std::to_string(rd.lineno),
              " => No propagation vector number " + std::to_string(ivk) + " in the head of the file"});
      for (int m = 0; m < 3; ++m) h[m] += t.sxd_kvectors[ivk - 1][m];
    }
    if (o.trans_given) h = detail::mat_vec(o.trans, h);
    rd.check_indices(h);
    rd.floors(in, sg, true);
    if (t.n >= Max_Reflections)
      stop(run, {" => Too many reflections in file: " + o.input_file + " (at most " + std::to_string(Max_Reflections) +
            "), line: " + std::to_string(rd.lineno)});
    t.push(0, h, in, sg, KSX_Reflections_Utilities::hs_r(h, o.cell), 0, 0, 0);
    t.star_index.push_back(ivk);
    t.sxd_code.push_back(cod);
    t.sxd_lambda.push_back(lam);
    t.sxd_twotheta.push_back(tt);
    t.sxd_absorption.push_back(ab);
    t.sxd_tbar.push_back(tb);
  }
}

}  // namespace

bool Value_Can_Be_Averaged(double v) { return std::isfinite(v) && std::fabs(v) <= Max_Value; }

void Read_Reflections(Run_Data& run) {
  Reduction_Options& o = run.opt;
  Reader rd{run};
  std::string line;
  switch (o.hkl_type) {
    case 0: {
      require(run, true);
      while (rd.next(line)) {
        std::array<int, 3> ih{};
        double in = 0, sg = 0;
        if (fixfmt::read_finite_values(line, "(3i4,2f8.2)", std::array<fixfmt::Target, 5>{&ih[0], &ih[1], &ih[2], &in, &sg}) != 0) rd.bad(line);
        if (ih[0] == 0 && ih[1] == 0 && ih[2] == 0) break;
        add_reflection(run, rd, 0, {double(ih[0]), double(ih[1]), double(ih[2])}, in, sg, 0, 0, 0, 0, false, true);
      }
      break;
    }
    case 1: {
      require(run, true);
      std::vector<double> v;
      while (rd.next(line)) {
        // A blank line is skipped (a free-format read goes on to the next line): it holds no
        // reflection, and reading it as an unreadable line would end the list there.
        if (blank(line)) continue;
        rd.refuse_decimal_comma(line);
        if (detail::free_numbers(line, 5, v) < 5) rd.bad(line);
        add_reflection(run, rd, 0, {v[0], v[1], v[2]}, v[3], v[4], 0, 0, 0, 0, true, true);
      }
      break;
    }
    case 2: {
      require(run, true);
      while (rd.next(line)) {
        // A blank line is skipped: read by the layout it would be a reflection 0 0 0 of intensity 0.
        if (blank(line)) continue;
        int num = 0;
        Vec3 h{};
        double in = 0, sg = 0, g = 0, nu = 0, ph = 0;
        if (fixfmt::read_finite_values(line, "(i6,3f7.3,2f10.2,3f8.2)", std::array<fixfmt::Target, 9>{&num, &h[0], &h[1], &h[2], &in, &sg, &g, &nu, &ph}) != 0) rd.bad(line);
        std::string second;
        const bool has_second = rd.next(second);
        add_reflection(run, rd, num, h, in, sg, 0, g, nu, ph, true, false);
        if (!has_second) break;
      }
      break;
    }
    case 3: {
      std::string layout;
      std::vector<double> v;
      if (!rd.next(line) || !rd.next(layout) || !rd.next(line)) rd.bad(line);
      layout = detail::left_adjust(layout);
      if (detail::free_numbers(line, 1, v) < 1) rd.bad(line);
      // 0 is the wavelength of a file written without one; it is passed on as it is.
      if (v[0] != 0.0 && !Wavelength_Fits(v[0]))
        stop(run, {" => Error reading the reflection file: " + o.input_file + ", line: " + std::to_string(rd.lineno),
              " => Last read line: " + fixfmt::trimmed(line),
              " => The wavelength is not a positive number that fits the field f9.5 of the .int file"});
      o.wavelength = v[0];
      while (rd.next(line)) {
        // A blank line is skipped: read as data it would be a reflection 0 0 0 of intensity 0.
        if (blank(line)) continue;
        std::array<int, 3> ih{};
        int code = 0;
        double in = 0, sg = 0;
        std::array<double, 4> a{};
        if (fixfmt::read_finite_values(line, layout, std::array<fixfmt::Target, 10>{&ih[0], &ih[1], &ih[2], &in, &sg, &code, &a[0], &a[1], &a[2], &a[3]}) != 0) rd.bad(line);
        add_reflection(run, rd, 0, {double(ih[0]), double(ih[1]), double(ih[2])}, in, sg, a[0], a[1], a[2], a[3], false, false);
      }
      break;
    }
    case 4:
      read_col(run, rd, "(i6,3i4,2f10.2,4f8.2)", false, true);
      break;
    case 5: {
      // The first line tells the layout; the file is then read from its start.
      std::string first;
      std::string layout = "(i6,3f6.2,f8.0,f4.0,4f8.2)";
      if (rd.next(first) && first.size() >= 25 && first[24] != ' ') layout = "(i6,3f7.3,2f10.2,4f8.2)";
      file_units::rewind(Input_Unit);
      rd.lineno = 0;
      read_col(run, rd, layout, true, false);
      break;
    }
    case 6:
      read_col(run, rd, "(i4,3f6.2,2f10.2,4f8.2)", true, false);
      break;
    case 7:
      read_sxd(run, rd);
      break;
    case 8: {
      require(run, true);
      while (rd.next(line)) {
        // A blank line is skipped: read as data it would be a reflection 0 0 0 of intensity 0.
        if (blank(line)) continue;
        int num = 0;
        Vec3 h{};
        double om = 0, g = 0, nu = 0, r = 0, sr = 0;
        if (fixfmt::read_finite_values(line, "(i8,6f8.3,2f10.2)", std::array<fixfmt::Target, 9>{&num, &h[0], &h[1], &h[2], &om, &g, &nu, &r, &sr}) != 0) rd.bad(line);
        add_reflection(run, rd, num, h, r, sr, 0, g, nu, om, true, false);
      }
      break;
    }
    case 9:
      read_col(run, rd, "(i6,3f10.4,2f10.2,4f8.2)", true, false);
      break;
    default:
      break;
  }
}

}  // namespace sorvik
