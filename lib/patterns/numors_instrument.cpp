// The current diffractometer and its orientation: the instrument description file, the built-in
// instruments, the update of a file with a new orientation, the instrument report and the frame
// images of a two-dimensional detector.
#include <algorithm>
#include <cmath>

#include "math/ksx_math_3d.h"
#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "patterns/patterns_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace {

namespace su = KSX_String_Utilities;
using fixfmt::F;
using fixfmt::I;

std::string cut(std::string_view s, std::size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }
// Only blanks are stripped, and a line of blanks gives an empty string; the keyword loop of
// Read_Current_Instrm relies on that to recognise blank lines.
std::string left_adjust(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

// Lines of a file, each cut to 120 characters; false when it cannot be opened.
bool read_all(const std::string& path, std::vector<std::string>& lines, bool pad = false) {
  int u = -1;
  su::get_logunit(u);
  if (u < 0 || file_units::open(u, path, file_units::Mode::Read) != file_units::IO_OK) return false;
  std::string l;
  while (file_units::read_line(u, l) == file_units::IO_OK) {
    // The carriage return of a CR LF line end goes first; with pad it would otherwise end up
    // buried in the middle of the padded line.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    l = cut(l, 120);
    if (pad) l = fixfmt::pad(l, 120);
    lines.push_back(l);
  }
  file_units::close(u);
  return true;
}

// Free-format values read from the lines of a block, one read per row: a row that needs more
// values than its line holds continues on the next line.
class Block_Reader {
 public:
  // Both arguments are held by reference. next is the line counter of the keyword loop itself, so
  // once a block is read the loop goes on with the line after the block. This class is unrelated
  // to the pointer detail::Block_Reader.
  Block_Reader(const std::vector<std::string>& lines, std::size_t& next) : lines_(lines), next_(next) {}
  // The items of one row: n items, the first a name when named is true. False at the file's end.
  bool row(int n, std::vector<std::string>& items, bool named) {
    items.clear();
    // A row starts on a fresh line and takes as many lines as it needs: 32 values written 15 to a
    // line use three lines (15, 15, 2). Values left over on the last line are dropped, not passed
    // to the next row.
    while (static_cast<int>(items.size()) < n) {
      if (next_ >= lines_.size()) return false;
      std::string line = lines_[next_++];
      // A quoted name may contain blanks. For 'Chi A' 77 202 0 the closing quote is at index 6, so
      // the item is the five characters Chi A and the numbers are taken from index 7 on. Without a
      // closing quote the rest of the line is the name and the values come from the next line.
      if (named && items.empty()) {
        line = left_adjust(line);
        if (!line.empty() && (line[0] == '"' || line[0] == '\'')) {
          const std::size_t close = line.find(line[0], 1);
          const std::size_t end = close == std::string::npos ? line.size() : close;
          items.push_back(line.substr(1, end - 1));
          line = end < line.size() ? line.substr(end + 1) : std::string();
        }
      }
      for (auto& it : KSX_Diffraction_Patterns::detail::free_items(line))
        if (static_cast<int>(items.size()) < n) items.push_back(it);
    }
    return true;
  }

 private:
  const std::vector<std::string>& lines_;
  std::size_t& next_;
};

// Items are converted in order, so out may be partly filled when false is returned. from skips
// leading items that are not numbers, such as the motor name in a limits row.
bool reals(const std::vector<std::string>& items, std::size_t from, double* out, std::size_t n) {
  if (items.size() < from + n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(items[from + i], out[i])) return false;
  return true;
}

// Free-format reals of a value part; extra values are ignored.
bool value_reals(std::string_view text, double* out, std::size_t n) {
  return reals(KSX_Diffraction_Patterns::detail::free_items(text), 0, out, n);
}

// Only the first item is looked at, which lets GEOM pass its code and name in one text.
bool value_int(std::string_view text, int& out) {
  const auto items = KSX_Diffraction_Patterns::detail::free_items(text);
  return !items.empty() && KSX_Diffraction_Patterns::detail::parse_int(items[0], out);
}

// A factor of 1 leaves the counts unchanged when Numor_Frame_Image applies alphas. Negative pixel
// counts are taken as 0 and give an empty array.
void alphas_of_ones(int nh, int nv) {
  Current_Instrm.alphas = ksx::Array<double, 2>(std::max(nh, 0), std::max(nv, 0));
  Current_Instrm.alphas.fill(1.0);
}

// The geometry name decides, with case respected. It governs whether unit alphas are filled in
// after reading and which wavelength, matrix and alphas records are written.
bool is_laue(const Diffractometer_Type& d) { return d.geom.find("Laue") != std::string::npos; }

// The vectors e1, e2, e3 become the columns of the matrix: e1 = (0, 1, 0) puts its 1 in row 1,
// column 0. Reading and updating both build the setting here, so both turn UB in the same way.
Matrix3 setting_of(const Diffractometer_Type& d) {
  Matrix3 m{};
  for (int i = 0; i < 3; ++i) {
    m[i][0] = d.e1[i];
    m[i][1] = d.e2[i];
    m[i][2] = d.e3[i];
  }
  return m;
}

}  // namespace

// Setting the orientation and reading the instrument only set the error state: the caller clears
// it before the call.
void Set_Current_Orientation(double wave, const Matrix3& ub, const std::optional<Matrix3>& setting) {
  Matrix3 u = ub;
  if (setting) {
    Current_Orientation.setting = *setting;
    // The matrix kept in Current_Orientation is the product setting * ub, not the ub passed in.
    // Callers therefore pass the matrix without the setting applied.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        u[i][j] = 0.0;
        for (int k = 0; k < 3; ++k) u[i][j] += (*setting)[i][k] * ub[k][j];
      }
  } else {
    Current_Orientation.setting = Matrix3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  }
  // The test is on the product and uses an absolute limit; the built-in UB, with a determinant of
  // about 0.0043, is well above it. wave, ub and ubinv change only after the test, so ubinv stays
  // the inverse of the ub stored beside it.
  if (std::fabs(KSX_Math_3D::determ_a_r(u)) < 1.0e-5) {
    detail::set_error("Singular UB or Setting Matrix");
    return;
  }
  Current_Orientation.wave = wave;
  Current_Orientation.ub = u;
  Current_Orientation.orient_set = true;
  Current_Orientation.ubinv = KSX_Math_3D::invert_dp(u);
}

void Read_Current_Instrm(std::string_view file_name) {
  const std::string file = fixfmt::trimmed(file_name);
  std::vector<std::string> lines;
  if (!read_all(file, lines)) {
    detail::set_error("Error opening the file: " + file);
    return;
  }
  // The keywords write straight into the current instrument. An error halfway leaves the values
  // read so far in place, and a field that is neither reset here nor named in the file keeps its
  // former value.
  Diffractometer_Type& d = Current_Instrm;
  d.det_offsets = {};
  d.ang_limits = {};
  d.disp_limits = {};
  d.wave_min = d.wave_max = 0.5;
  d.e1 = {1, 0, 0};
  d.e2 = {0, 1, 0};
  d.e3 = {0, 0, 1};
  bool ub_read = false, setting_read = false, alphas_read = false;
  // These counts belong to this file, not to the record: a limits block needs its NUM_ANG or
  // NUM_DISP line earlier in the same file. nh and nv size the efficiency array, 32 by 32 unless
  // DIM_XY gives other numbers.
  int n_ang = 0, n_disp = 0, nh = 32, nv = 32;
  double wave = 0.0;
  Matrix3 ub{}, setting{};
  // Returns void, so that a branch can report and leave in one statement; each ending brings its
  // own leading comma.
  auto fail = [&](std::string_view ending) { detail::set_error("Error in file: " + file + std::string(ending)); };

  std::size_t next = 0;
  Block_Reader block(lines, next);
  std::vector<std::string> items;
  while (next < lines.size()) {
    // next moves on before the keyword is handled, so a block reader called from a branch begins
    // at the line below the keyword.
    const std::string line = left_adjust(lines[next++]);
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The keyword ends at the first blank. A line without one is all keyword with an empty value,
    // as UBMAT usually is. A keyword that matches no branch is passed over without an error.
    const std::size_t blank = line.find(' ');
    const std::string key = su::u_case(line.substr(0, blank));
    const std::string value = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    const std::string text = left_adjust(value);
    if (key == "INFO") {
      d.info = fixfmt::trimmed(cut(text, 80));
    } else if (key == "NAME") {
      d.name = fixfmt::trimmed(cut(text, 12));
    } else if (key == "GEOM") {
      // The 15 characters cover code and name together: "3 Laue" gives the code 3 and the name
      // Laue.
      const std::string g = cut(text, 15);
      if (!value_int(g, d.igeom)) return fail(", reading the geometry code");
      const std::size_t b = g.find(' ');
      d.geom = b == std::string::npos ? std::string() : fixfmt::trimmed(left_adjust(g.substr(b + 1)));
    } else if (key == "BLFR") {
      d.bl_frame = fixfmt::trimmed(cut(text, 6));
    } else if (key == "DIST_UNITS") {
      d.dist_units = fixfmt::trimmed(cut(text, 4));
    } else if (key == "ANGL_UNITS") {
      d.angl_units = fixfmt::trimmed(cut(text, 4));
    } else if (key == "DET_TYPE") {
      d.det_type = fixfmt::trimmed(cut(text, 30));
      // ipsd is 2 unless the text, after its cut to 30 characters, contains the word ipsd; a
      // number must then follow that word.
      d.ipsd = 2;
      const std::size_t p = d.det_type.find("ipsd");
      if (p != std::string::npos && !value_int(d.det_type.substr(p + 4), d.ipsd))
        return fail(", reading the type of detector (ipsd)");
    } else if (key == "DIST_DET") {
      if (!value_reals(value, &d.dist_samp_detr, 1)) return fail(", reading the distance sample-detector");
    } else if (key == "WAVE") {
      if (!value_reals(value, &wave, 1)) return fail(", reading the wavelength");
      // A single wavelength closes the limits to one value. WAVE and WAVE_LIMITS both set the
      // limits, so the later line in the file wins.
      d.wave_min = d.wave_max = wave;
    } else if (key == "WAVE_LIMITS") {
      // Reading into a local array first keeps the record unchanged when one of the values is bad;
      // the other branches with such arrays work the same way.
      double w[2];
      if (!value_reals(value, w, 2)) return fail(", reading the wavelength limits");
      d.wave_min = w[0];
      d.wave_max = w[1];
      wave = (d.wave_max - d.wave_min) * 0.5;
    } else if (key == "DIM_XY") {
      double v[4];
      if (!value_reals(value, v, 4)) return fail(", reading the dimensions of the detector");
      d.horiz_size = v[0];
      d.vert_size = v[1];
      // The four numbers are read as reals in one go, and the pixel counts are their integer
      // parts. DET_ALPHAS uses nh and nv, so DIM_XY has to come before it.
      d.np_horiz = KSX_Diffraction_Patterns::detail::int_part(v[2]);
      d.np_vert = KSX_Diffraction_Patterns::detail::int_part(v[3]);
      nh = d.np_horiz;
      nv = d.np_vert;
    } else if (key == "GAPS_DET") {
      double v[2];
      if (!value_reals(value, v, 2)) return fail(", reading the gaps between anodes and between cathodes");
      d.anode_gap = v[0];
      d.cathode_gap = v[1];
    } else if (key == "UBMAT") {
      // The matrix is kept in a local until the whole file is read, because WAVE and SETTING may
      // come after it.
      for (int k = 0; k < 3; ++k) {
        if (!block.row(3, items, false) || !reals(items, 0, ub[k].data(), 3)) return fail(", reading the UB-matrix");
      }
      ub_read = true;
    } else if (key == "SETTING") {
      double v[9];
      if (!value_reals(value, v, 9)) return fail(", reading the setting vectors");
      for (int i = 0; i < 3; ++i) {
        d.e1[i] = v[i];
        d.e2[i] = v[3 + i];
        d.e3[i] = v[6 + i];
      }
      setting = setting_of(d);
      setting_read = true;
    } else if (key == "NUM_ANG") {
      value_int(value, d.num_ang);
      n_ang = d.num_ang;
    } else if (key == "NUM_DISP") {
      value_int(value, d.num_disp);
      n_disp = d.num_disp;
    } else if (key == "ANG_LIMITS" || key == "DISP_LIMITS") {
      const bool ang = key == "ANG_LIMITS";
      const int count = ang ? n_ang : n_disp;
      if (count == 0) return fail(ang ? ", Number of angular motors missing!" : ", Number of displacement motors missing!");
      // The record holds 15 angular and 10 displacement motors.
      if (count > (ang ? 15 : 10)) return fail(ang ? ", reading the angular limits" : ", reading the displacement limits");
      for (int k = 0; k < count; ++k) {
        double v[3];
        // The four items are the name, the lower limit, the upper limit and the offset, as in
        // "Gamma 2.0 175.0 0.0"; the reals start at item 1, behind the name.
        if (!block.row(4, items, true) || !reals(items, 1, v, 3))
          return fail(ang ? ", reading the angular limits" : ", reading the displacement limits");
        const std::string name = fixfmt::trimmed(cut(items[0], 12));
        if (ang) {
          d.ang_names[k] = name;
          d.ang_limits[k] = {v[0], v[1]};
          d.ang_offsets[k] = v[2];
        } else {
          d.disp_names[k] = name;
          d.disp_limits[k] = {v[0], v[1]};
          d.disp_offsets[k] = v[2];
        }
      }
    } else if (key == "DET_OFF") {
      if (!value_reals(value, d.det_offsets.data(), 3)) return fail(", reading the detector offsets");
    } else if (key == "DET_ALPHAS") {
      // The sizes come from the file, so they are checked before the array is allocated.
      const int h = std::max(nh, 0), v = std::max(nv, 0);
      if (!detail::sizes_fit(h, v)) return fail(", reading the efficiency of 2D-detector");
      d.alphas = ksx::Array<double, 2>(h, v);
      std::vector<double> row(h);
      // One row of the block is one vertical position j with its h horizontal values, the order in
      // which Write_Current_Instrm writes them.
      for (int j = 1; j <= v; ++j) {
        if (!block.row(h, items, false) || !reals(items, 0, row.data(), h))
          return fail(", reading the efficiency of 2D-detector");
        for (int i = 1; i <= h; ++i) d.alphas(i, j) = row[i - 1];
      }
      alphas_read = true;
    }
  }
  // Done after the loop so that the order of UBMAT, SETTING and WAVE does not matter. Without a
  // UBMAT block the former orientation stays. A singular matrix sets the error but does not end
  // the routine, so callers look at the error state too.
  if (ub_read) {
    if (setting_read) Set_Current_Orientation(wave, ub, setting);
    else Set_Current_Orientation(wave, ub);
  }
  // The geometry is known for certain only now, as GEOM may stand anywhere in the file. A Laue
  // instrument without a DET_ALPHAS block gets no array of ones.
  if (!alphas_read && !is_laue(d)) {
    if (!detail::sizes_fit(std::max(nh, 0), std::max(nv, 0))) return fail(", reading the dimensions of the detector");
    alphas_of_ones(nh, nv);
  }
  Current_Instrm_Set = true;
}

// The presence of laue selects the Laue instrument, not its value: passing false selects it too,
// and the four-circle instrument needs the argument left out. wave_limits is used for the Laue
// instrument only.
void Set_Default_Instrm(std::optional<bool> laue, std::optional<std::array<double, 2>> wave_limits) {
  Diffractometer_Type& d = Current_Instrm;
  d.det_offsets = {};
  d.disp_offsets = {};
  d.disp_limits = {};
  d.ang_limits = {};
  for (auto& n : d.ang_names) n.clear();
  for (auto& n : d.disp_names) n.clear();
  d.e1 = {1, 0, 0};
  d.e2 = {0, 1, 0};
  d.e3 = {0, 0, 1};
  const bool l = laue.has_value();
  d.info = l ? "Default Laue diffractrometer" : "Default 4-cercles diffractrometer";
  d.name = l ? "LaueDiff" : "4C-Diff";
  // The cut matches the field width of GEOM and leaves "4C-Diff High-Ch".
  d.geom = l ? "Laue" : cut("4C-Diff High-Chi, Eulerian cradle", 15);
  d.igeom = l ? 3 : 2;
  d.bl_frame = "z-up";
  d.dist_units = "mm";
  d.angl_units = "deg";
  d.det_type = "Flat_rect";
  d.ipsd = 2;
  d.dist_samp_detr = 488.0;
  if (l) {
    d.wave_min = wave_limits ? (*wave_limits)[0] : 0.7;
    d.wave_max = wave_limits ? (*wave_limits)[1] : 5.5;
  }
  // Sizes and pixel counts belong together: 256/2560 and 198/1980 give pixels of 0.1 mm, 64/32
  // gives 2 mm, equal to the gaps of the four-circle detector. Change them as a set.
  d.horiz_size = l ? 256.0 : 64.0;
  d.vert_size = l ? 198.0 : 64.0;
  d.anode_gap = d.cathode_gap = l ? 0.0 : 2.0;
  d.np_horiz = l ? 2560 : 32;
  d.np_vert = l ? 1980 : 32;
  d.num_ang = 4;
  d.ang_names[0] = l ? "Gamma" : "2Theta";
  d.ang_limits[0] = {2.0, l ? 175.0 : 130.0};
  d.ang_names[1] = "Omega";
  d.ang_limits[1] = {1.0, 49.0};
  d.ang_names[2] = "Chi";
  d.ang_limits[2] = {77.0, 202.0};
  d.ang_names[3] = "Phi";
  d.ang_limits[3] = {-180.0, 180.0};
  d.num_disp = 0;
  // The Laue detector needs 2560 * 1980 = 5068800 factors, about 40 MB of doubles, and stays below
  // detail::Max_Numor_Values.
  alphas_of_ones(d.np_horiz, d.np_vert);
  const Matrix3 ub = {{{-0.0989455, 0.0045075, -0.1588914},
                       {0.0671905, -0.1487497, -0.0460609},
                       {-0.1005396, -0.0642365, 0.0607861}}};
  // No setting is passed, so the identity is stored, in agreement with the unit vectors e1, e2, e3
  // set above.
  Set_Current_Orientation(l ? 2.0 : 0.71, ub);
  Current_Instrm_Set = true;
}

void Update_Current_Instrm_File(std::string_view file_name, const Matrix3& ub, double wave) {
  Reset_Instrm_Data_Error();
  const std::string file = fixfmt::trimmed(file_name);
  if (!Current_Instrm_Set) {
    detail::set_error(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    return;
  }
  int n = 0;
  // A count of zero lines stops the update before a backup is made.
  su::number_lines(file, n);
  if (n == 0) {
    detail::set_error("Error opening the file: " + file + " => ZERO lines found!");
    return;
  }
  std::vector<std::string> lines;
  // The padding ensures a blank after a short keyword even when it ends its line. Characters
  // beyond 120 are lost in both the backup and the rewritten file.
  if (!read_all(file, lines, true)) {
    detail::set_error("Error opening the file: " + file);
    return;
  }
  if (static_cast<int>(lines.size()) > n) lines.resize(n);
  // The backup copy, every line blank-padded to 120 characters.
  int b = -1;
  su::get_logunit(b);
  // The backup is written from the unchanged lines, and a failure to open it ends the update
  // before the file itself is touched.
  if (b < 0 || file_units::open(b, file + ".bak", file_units::Mode::Replace) != file_units::IO_OK) {
    detail::set_error("Error opening the backup file: " + file + ".bak");
    return;
  }
  for (const auto& l : lines) file_units::write_line(b, l);
  file_units::close(b);

  int wave_line = -1, ub_line = -1;
  std::size_t wave_blank = 0;
  // The search ends once both places are known; until then a repeated keyword replaces the place
  // found before. Whole words are compared, so WAVE_LIMITS is not taken for WAVE.
  for (std::size_t i = 0; i < lines.size() && (wave_line < 0 || ub_line < 0); ++i) {
    const std::size_t lead = lines[i].find_first_not_of(' ');
    if (lead == std::string::npos || lines[i][lead] == '!' || lines[i][lead] == '#') continue;
    const std::size_t blank = lines[i].find(' ', lead);
    const std::string key = su::u_case(lines[i].substr(lead, blank - lead));
    if (key == "WAVE") {
      wave_line = static_cast<int>(i);
      wave_blank = blank == std::string::npos ? lines[i].size() : blank;
    } else if (key == "UBMAT") {
      ub_line = static_cast<int>(i);
    }
  }
  // The file must have both places: a WAVE line and a UBMAT line followed by its three rows.
  if (wave_line < 0 || ub_line < 0 || ub_line + 3 >= static_cast<int>(lines.size())) {
    // With UBMAT at index 10 the rows are at 11, 12 and 13, so at least 14 lines are needed. The
    // three lines directly below the keyword are replaced whole, whatever they hold.
    detail::set_error("Error updating the file: " + file + " => WAVE or UBMAT lines not found!");
    return;
  }
  // The text up to the blank after the keyword is kept and the rest of the line is replaced: "WAVE
  // 0.71" with wave 0.83 becomes "WAVE    0.83000". A remark behind the old value is lost.
  lines[wave_line] = fixfmt::pad(lines[wave_line].substr(0, wave_blank + 1) + F(wave, 10, 5), 120);
  // The file gets ub as passed in, without the setting, because Read_Current_Instrm multiplies by
  // the SETTING vectors itself. An element such as -0.0989455 fills 10 of its 12 characters, which
  // leaves blanks between the numbers.
  for (int k = 0; k < 3; ++k)
    lines[ub_line + 1 + k] = fixfmt::pad(F(ub[k][0], 12, 7) + F(ub[k][1], 12, 7) + F(ub[k][2], 12, 7), 120);
  // The orientation in memory is renewed before the file is written, so it stays new even if the
  // writing below fails.
  Set_Current_Orientation(wave, ub, setting_of(Current_Instrm));

  int u = -1;
  su::get_logunit(u);
  if (u < 0 || file_units::open(u, file, file_units::Mode::Replace) != file_units::IO_OK) {
    detail::set_error("Error updating the file: " + file);
    return;
  }
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (file_units::write_line(u, lines[i]) != file_units::IO_OK) {
      detail::set_error("Error updating the file: " + file + " at line:" + I(static_cast<long long>(i + 1), 4));
      // The file being replaced stays as it was.
      file_units::close(u, false);
      return;
    }
  // An error may show only when the file is closed, so this result is checked as well.
  if (file_units::close(u) != file_units::IO_OK) detail::set_error("Error updating the file: " + file);
}

// The presence of as_file selects the keyword form, whatever its value; without it a report for
// people is written. Without lun the text goes to standard output.
void Write_Current_Instrm(std::optional<int> lun, std::optional<bool> as_file) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  const Diffractometer_Type& d = Current_Instrm;
  const SXTAL_Orient_Type& o = Current_Orientation;
  auto put = [&](std::string_view s) { file_units::write_line(u, s); };
  const bool laue = is_laue(d);
  if (as_file) {
    put("INFO " + fixfmt::pad(d.info, 80));
    put("NAME " + fixfmt::pad(d.name, 12));
    put("GEOM " + I(d.igeom, 3) + "  " + fixfmt::pad(d.geom, 15));
    put("BLFR " + fixfmt::pad(d.bl_frame, 6));
    put("DIST_UNITS " + fixfmt::pad(d.dist_units, 4));
    put("ANGL_UNITS " + fixfmt::pad(d.angl_units, 4));
    put("DET_TYPE " + fixfmt::trimmed(d.det_type) + " ipsd " + I(d.ipsd, 3));
    put("DIST_DET " + F(d.dist_samp_detr, 8, 3));
    if (laue) {
      put("LAMBDA_MIN: " + F(d.wave_min, 8, 3));
      put("LAMBDA_MAX: " + F(d.wave_max, 8, 3));
    }
    put("DIM_XY " + F(d.horiz_size, 8, 3) + F(d.vert_size, 8, 3) + I(d.np_horiz, 5) + I(d.np_vert, 5));
    put("GAPS_DET " + F(d.anode_gap, 8, 4) + F(d.cathode_gap, 8, 4));
    put("WAVE " + F(o.wave, 8, 5));
    if (!laue) {
      put("UBMAT");
      for (int i = 0; i < 3; ++i) put(F(o.ub[i][0], 14, 9) + F(o.ub[i][1], 14, 9) + F(o.ub[i][2], 14, 9));
    }
    // Nine fields of six characters after the keyword make 62 characters, so all the vectors fit
    // on the one line where the reader expects them.
    std::string s = "SETTING ";
    for (const auto* e : {&d.e1, &d.e2, &d.e3})
      for (double v : *e) s += F(v, 6, 1);
    put(s);
    // The counts go out before the limits because the reader needs them to know how many motor
    // rows follow.
    put("NUM_ANG  " + I(d.num_ang, 4));
    put("NUM_DISP " + I(d.num_disp, 4));
    put("ANG_LIMITS");
    for (int k = 0; k < std::min(d.num_ang, 15); ++k)
      put("      " + fixfmt::pad(d.ang_names[k], 12) + F(d.ang_limits[k][0], 8, 2) + F(d.ang_limits[k][1], 8, 2) +
          F(d.ang_offsets[k], 10, 4));
    // The reader refuses a DISP_LIMITS block when the number of motors is 0, so the block is left
    // out then.
    if (d.num_disp > 0) {
      put("DISP_LIMITS");
      for (int k = 0; k < std::min(d.num_disp, 10); ++k)
        put("      " + fixfmt::pad(d.disp_names[k], 12) + F(d.disp_limits[k][0], 8, 2) + F(d.disp_limits[k][1], 8, 2) +
            F(d.disp_offsets[k], 10, 4));
    }
    put("DET_OFF " + F(d.det_offsets[0], 10, 4) + F(d.det_offsets[1], 10, 4) + F(d.det_offsets[2], 10, 4));
    // The block follows the shape of alphas, so that it never goes beyond the array.
    if (!laue && d.np_horiz <= 512 && d.np_vert <= 512) {
      put("DET_ALPHAS");
      // The reader takes lines of at most 120 characters: a row of more than 15 values goes on
      // over further records, which the reader continues on.
      for (int j = 1; j <= d.alphas.extent(2); ++j) {
        std::string row;
        for (int i = 1; i <= d.alphas.extent(1); ++i) {
          row += F(d.alphas(i, j), 8, 4);
          // Fifteen fields of eight characters fill exactly 120. A row of 32 values gives lines of
          // 15, 15 and 2; for a row of 30 the last value meets both conditions at once, so no
          // empty line follows.
          if (i % 15 == 0 || i == d.alphas.extent(1)) put(row), row.clear();
        }
      }
    }
    return;
  }
  const std::string dashes = " " + std::string(75, '-');
  put(dashes);
  put(" ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  put(dashes);
  put(" ");
  put("        INFO: " + fixfmt::pad(d.info, 80));
  put("        NAME: " + fixfmt::pad(d.name, 12));
  put("        GEOM: " + fixfmt::pad(d.geom, 15));
  put("    BL_FRAME: " + fixfmt::pad(d.bl_frame, 6));
  put("  DIST_UNITS: " + fixfmt::pad(d.dist_units, 4));
  put("  ANGL_UNITS: " + fixfmt::pad(d.angl_units, 4));
  put("    DET_TYPE: " + fixfmt::pad(d.det_type, 30));
  const std::string units = " " + fixfmt::pad(d.dist_units, 4);
  put("  DIST_SDETR: " + F(d.dist_samp_detr, 8, 3) + units);
  if (laue) {
    put("  LAMBDA_MIN: " + F(d.wave_min, 8, 3) + " Angstroms");
    put("  LAMBDA_MAX: " + F(d.wave_max, 8, 3) + " Angstroms");
  }
  put("  HORIZ_SIZE: " + F(d.horiz_size, 8, 3) + units);
  put("   VERT_SIZE: " + F(d.vert_size, 8, 3) + units);
  put("   ANODE_GAP: " + F(d.anode_gap, 8, 3) + units);
  put(" CATHODE_GAP: " + F(d.cathode_gap, 8, 3) + units);
  put("  HORIZ_PXEL: " + I(d.np_horiz, 5));
  put("   VERT_PXEL: " + I(d.np_vert, 5));
  if (d.num_ang > 0) {
    put("  NUMBER_ANG: " + I(d.num_ang, 5));
    put("  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    for (int k = 0; k < std::min(d.num_ang, 15); ++k)
      put("         " + fixfmt::pad(d.ang_names[k], 12) + F(d.ang_limits[k][0], 9, 3) + F(d.ang_limits[k][1], 9, 3) +
          F(d.ang_offsets[k], 9, 3));
  }
  if (d.num_disp > 0) {
    put("  NUMBER_DISP: " + I(d.num_disp, 5));
    put("  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (int k = 0; k < std::min(d.num_disp, 10); ++k)
      put("         " + fixfmt::pad(d.disp_names[k], 12) + F(d.disp_limits[k][0], 9, 3) + F(d.disp_limits[k][1], 9, 3) +
          F(d.disp_offsets[k], 9, 3));
  }
  put("  DET_OFFSET: " + F(d.det_offsets[0], 8, 2) + F(d.det_offsets[1], 8, 2) + F(d.det_offsets[2], 8, 2));
  put("   e1_COMPNT: " + F(d.e1[0], 8, 3) + F(d.e1[1], 8, 3) + F(d.e1[2], 8, 3));
  put("   e2_COMPNT: " + F(d.e2[0], 8, 3) + F(d.e2[1], 8, 3) + F(d.e2[2], 8, 3));
  put("   e3_COMPNT: " + F(d.e3[0], 8, 3) + F(d.e3[1], 8, 3) + F(d.e3[2], 8, 3));
  put(" ");
  put("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  put(dashes);
  put(" ");
  // Each line shows one row of UB beside the same row of its inverse.
  for (int i = 0; i < 3; ++i)
    put("  " + F(o.ub[i][0], 11, 6) + F(o.ub[i][1], 11, 6) + F(o.ub[i][2], 11, 6) + std::string(8, ' ') +
        F(o.ubinv[i][0], 11, 5) + F(o.ubinv[i][1], 11, 5) + F(o.ubinv[i][2], 11, 5));
  put(" ");
  if (!laue) put("  WAVELENGTH:" + F(o.wave, 8, 4) + " angstroms");
}

void Numor_Frame_Image(int frame, int orientation, const SXTAL_Numor_Type& num, ksx::Array<double, 2>& image,
                       std::optional<bool> apply_alphas) {
  const int h_n = Current_Instrm.np_horiz, v_n = Current_Instrm.np_vert;
  // The image, the frame and the counts must hold the whole detector; otherwise nothing is copied.
  const bool fits = h_n > 0 && v_n > 0 && frame >= 1 && frame <= num.counts.extent(2) &&
                    static_cast<long long>(num.counts.extent(1)) >= static_cast<long long>(h_n) * v_n &&
                    image.extent(1) >= h_n && image.extent(2) >= v_n;
  if (fits) {
    // The position is computed in 64 bits; the test above limits it to the first extent of counts,
    // so the conversion back to int loses nothing.
    auto c = [&](long long k) { return num.counts(static_cast<int>(k), frame); };
    for (int v = 1; v <= v_n; ++v)
      for (int h = 1; h <= h_n; ++h) {
        // With 3 horizontal and 2 vertical pixels, h = 2 and v = 1 take count 2 in orientations 1
        // and 2, count 3 in orientation 3 ((3-2)*2+1) and count 5 in orientation 4
        // ((2-1)*3+(3-2)+1). Orientation 4 is thus the order of 1 run backwards, and in 3 the
        // vertical index runs fastest. Other codes copy nothing.
        switch (orientation) {
          case 1:
          case 2: image(h, v) = c(static_cast<long long>(v - 1) * h_n + h); break;
          case 3: image(h, v) = c(static_cast<long long>(h_n - h) * v_n + v); break;
          case 4: image(h, v) = c(static_cast<long long>(v_n - v) * h_n + (h_n - h) + 1); break;
          default: break;
        }
      }
  }
  // Here the value of the flag counts, not just its presence. The loops stop at the smaller of the
  // two arrays, so pixels without a factor keep their counts.
  if (apply_alphas && *apply_alphas) {
    const auto& a = Current_Instrm.alphas;
    for (int v = 1; v <= std::min(image.extent(2), a.extent(2)); ++v)
      for (int h = 1; h <= std::min(image.extent(1), a.extent(1)); ++h) image(h, v) *= a(h, v);
  }
}

}  // namespace KSX_Instrm_Data
