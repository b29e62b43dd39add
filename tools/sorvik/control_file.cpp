// Reader of the data-reduction control file <code>.red.
#include <cmath>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/cell_checks.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "tools/sorvik/sorvik_detail.h"

namespace sorvik {

namespace {

using detail::free_numbers;

std::string line_ref(const std::string& file, std::size_t line) {
  return " => In file: " + file + ", line: " + std::to_string(line);
}

}  // namespace

bool Wavelength_Fits(double lambda) {
  // Written with five decimals in nine columns: a value that shows as asterisks or as zero there
  // is not the wavelength of the run.
  double back = 0.0;
  return lambda > 0.0 && fixfmt::parse_free_real(detail::left_adjust(fixfmt::F(lambda, 9, 5)), back) && back > 0.0;
}

bool Transformation_Is_Regular(const Mat3& m) {
  const double det = KSX_Math_3D::determ_a_r(m);
  return std::isfinite(det) && std::fabs(det) > 1.0e-6;
}

void Read_Reduction_Control(const std::string& name, Run_Data& run) {
  Reduction_Options& o = run.opt;
  detail::open_input(run, Control_Unit, name);
  std::vector<std::string> lines;
  std::string line;
  while (file_units::read_line(Control_Unit, line) == file_units::IO_OK) {
    if (line.size() > 132) line.resize(132);
    lines.push_back(line);
  }
  file_units::close(Control_Unit);
  if (lines.size() < 3)
    detail::stop(run, {" => File: " + name + " has " + std::to_string(lines.size()) +
                  " lines: the title, the input file and the output code are required"});
  o.control_file = name;
  o.title = lines[0];
  o.input_file = detail::left_adjust(lines[1].size() > 6 ? std::string_view(lines[1]).substr(6) : "");
  o.output_code = detail::left_adjust(lines[2].size() > 6 ? std::string_view(lines[2]).substr(6) : "");
  if (o.input_file.size() > 256) o.input_file.resize(256);
  if (o.output_code.size() > 256) o.output_code.resize(256);
  o.hkl_type = 1;
  o.warn = 0.25;
  o.friedel = true;

  std::vector<double> v;
  std::size_t i = 3;
  while (i < lines.size()) {
    const std::size_t lineno = i + 1;
    const std::string& l = lines[i++];
    if (!l.empty() && l[0] == '!') continue;
    const std::string key = detail::upper(fixfmt::pad(l, 5));
    const std::string_view value = l.size() > 5 ? std::string_view(l).substr(5) : std::string_view{};
    // A keyword whose numbers cannot be read stops the run naming the file and line; numbers
    // beyond those the keyword takes are ignored.
    auto need = [&](int count, const char* what, std::string_view text, const char* unreadable = nullptr) {
      // Numbers are separated by blanks or commas, so that a decimal comma makes two numbers of
      // one ("CELL 8,48 5.398 ..." giving a = 8, b = 48) and the run would end normally on a
      // misread value (a failure reported as success): such a line is refused.
      if (number_words::has_decimal_comma(text, static_cast<std::size_t>(count)))
        detail::stop(run, {" => A number of the keyword " + std::string(what) +
                               " is written with a decimal comma (the decimal sign is \".\")",
                           line_ref(name, lineno)});
      if (free_numbers(text, count, v) < count)
        detail::stop(run, {unreadable ? std::string(unreadable) : " => Error reading the value of the keyword " + std::string(what),
                      line_ref(name, lineno)});
    };
    // A value that reads as a number but cannot be meant stops the run as well.
    auto refuse = [&](const char* what, const std::string& why) {
      detail::stop(run, {" => Wrong value of the keyword " + std::string(what) + ": " + why, line_ref(name, lineno)});
    };
    if (key == "KVEC ") {
      need(3, "KVEC", value, " => Error reading the propagation vector");
      o.kvec = {v[0], v[1], v[2]};
      o.kvec_given = true;
    } else if (key == "TRANS") {
      const std::string_view from7 = l.size() > 6 ? std::string_view(l).substr(6) : std::string_view{};
      need(9, "TRANS", from7);
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) o.trans[r][c] = v[3 * r + c];
      // A singular matrix would send different reflections to the same new indices (or all to
      // 0 0 0) and merge them as equivalents, so it is refused.
      if (!Transformation_Is_Regular(o.trans))
        refuse("TRANS", "the matrix is singular: it does not give new indices to every reflection");
      o.trans_given = true;
    } else if (key == "SCALE") {
      need(1, "SCALE", value);
      // A factor of zero or below gives sigmas of zero or below, whose weights 1/sigma^2 are
      // infinite or meaningless: every average would be NaN or wrong.
      if (v[0] <= 0.0) refuse("SCALE", "the scale factor must be positive");
      o.scale = v[0];
      o.scale_given = true;
    } else if (key == "STATI") {
      o.statistical_sigma = true;
    } else if (key == "SPGR ") {
      o.spgr_symbol = detail::left_adjust(value);
      o.spgr_line = static_cast<int>(lineno);
      if (o.spgr_symbol.size() > 20) o.spgr_symbol = fixfmt::trimmed(o.spgr_symbol.substr(0, 20));
    } else if (key == "EPSIL") {
      need(1, "EPSIL", value);
      // Below zero no integer test would ever hold: no satellite would be found on an arm of
      // the star and the averages would be made of other groups than the indices say (a
      // failure reported as success).
      if (v[0] < 0.0) refuse("EPSIL", "the tolerance must not be negative");
      o.eps = v[0];
      o.eps_given = true;
    } else if (key == "NFRDL") {
      o.friedel = false;
    } else if (key == "CELL ") {
      need(6, "CELL", value);
      for (int a = 3; a < 6; ++a)
        if (!(v[a] > 0.0 && v[a] < 180.0)) refuse("CELL", "the angles of a cell lie between 0 and 180 degrees");
      for (int a = 0; a < 3; ++a)
        if (!(v[a] > 0.0)) refuse("CELL", "the edges of a cell must be positive");
      // A flat cell would give metrics of no meaning and the searches on it would not end.
      if (!cell_checks::possible_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}))
        refuse("CELL", "the angles give no cell of positive volume");
      KSX_Crystal_Metrics::Crys_Error = false;
      KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, o.cell);
      if (KSX_Crystal_Metrics::Crys_Error)
        detail::stop(run, {" => Error in the cell parameters:" + KSX_Crystal_Metrics::Crys_Error_Text,
                      line_ref(name, lineno)});
      o.cell_given = true;
    } else if (key == "WAVE ") {
      need(1, "WAVE", value);
      if (v[0] <= 0.0) refuse("WAVE", "the wavelength must be positive");
      if (!Wavelength_Fits(v[0])) refuse("WAVE", "the wavelength does not fit the field f9.5 of the .int file");
      o.wavelength = v[0];
      o.wave_given = true;
    } else if (key == "HKL_T") {
      need(1, "HKL_T", value);
      if (!(std::fabs(v[0]) < 2147483647.0) || v[0] != std::trunc(v[0]))
        detail::stop(run, {" => Error reading the value of the keyword HKL_T", line_ref(name, lineno)});
      o.hkl_type = static_cast<int>(v[0]);
    } else if (key == "WARN ") {
      need(1, "WARN", value);
      o.warn = v[0];
    } else if (key == "POWDE") {
      o.powder = true;
    } else if (key == "TWIN ") {
      o.twin = true;
      Read_Twin_Law_Items(lines, i, run.twin, run.screen_unit);
      // Twin items that cannot be read would leave a half-built twin law that misindexes every
      // domain; the run stops naming the file and line.
      if (!run.twin.read_ok)
        detail::stop(run, {" => The TWIN items of file: " + name + " could not be read", line_ref(name, run.twin.error_line)});
      if (run.twin.ub_given) run.twin.wavelength = o.wavelength;
    } else if (key == "DOMAI") {
      o.domain_average = true;
    }
  }
}

}  // namespace sorvik
