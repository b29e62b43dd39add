/*
 * Builds a list of reflections from a cell, a space group, a wavelength and a 2theta range, and
 * writes it to two text files. The command hkl_generation drives the rest: it sets defaults on the
 * first run, asks for the parameters, forces the cell to the symmetry of the group, turns the
 * angles into sin theta / lambda limits, then generates, sorts and writes. All parameters live in
 * the job's hkl_generation_parameters, which the helpers change in place, so the order of these
 * steps matters. An unusable answer, an impossible cell or a failed write ends the command early.
 */
#include "graviel/calc/hkl_generation.h"

#include <cmath>
#include <filesystem>
#include <vector>

#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/pattern_arithmetic.h"
#include "graviel/calc/space_group_list.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "graviel/job/graviel_job.h"

namespace graviel {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int Out_Unit = 74, Txt_Unit = 75;
using fixfmt::F;
using fixfmt::I;

// A cell constant or the wavelength: false when the field does not read (v unchanged) or when the
// value read into v is not positive. A zero is refused with the negative values: it would make
// no cell, or infinite limits.
bool read_positive(const std::string& text, double& v) {
  if (!read_real_field(text, v)) return false;
  return v > 0.0;
}

}  // namespace

// Bragg's law gives sin theta = wavelength * stl; the arcsine is taken through the arctangent.
// With a wavelength of 2 and stl = 0.25 the sine is 0.5, theta is 30 and 2theta is 60 degrees.
void calcul_2theta(double stl, double wavelength, double& two_theta) {
  const double x = wavelength * stl;
  // The negated test also catches NaN, and it keeps the square root below from being zero or
  // imaginary. A reflection out of reach of the wavelength gets 180.
  if (!(x * x < 1.0)) {
    two_theta = 180.0;
    return;
  }
  const double theta = std::atan(x / std::sqrt(1.0 - x * x));
  two_theta = 2.0 * theta * 180.0 * (1.0 / pi);
}

void init_hkl_generation_parameters(Graviel_Job& G) {
  auto& h = G.Hkl_Generation.hkl_generation_parameters;
  h.hkl_cell = G.Plot_State.unit_cell.param;
  if (h.hkl_wavelength < 0.1) h.hkl_wavelength = G.Plot_State.wave_cu_Ka.Ka1;
  h.hkl_two_theta_min = 0.0;
  h.hkl_two_theta_max = 180.0;
  h.hkl_title.clear();
  h.hkl_initialised = 1;
}

// Overwrites the cell constants that the symmetry fixes, using the ranges of space group numbers
// from the highest down, so each test needs just a lower bound. Group 194 entered with a = 3 and b
// = 5 becomes a = b = 3 with gamma = 120. Groups 3 to 15 keep beta free (b is the unique axis),
// and groups 1 and 2 keep the cell as entered.
void verif_cell_parameters(Graviel_Job& G) {
  auto& c = G.Hkl_Generation.hkl_generation_parameters.hkl_cell;
  const int n = G.Hkl_Generation.hkl_generation_parameters.hkl_sg_number;
  if (n >= 195) {
    c[1] = c[2] = c[0];
    c[3] = c[4] = c[5] = 90.0;
  } else if (n >= 143) {
    c[1] = c[0];
    c[3] = c[4] = 90.0;
    c[5] = 120.0;
  } else if (n >= 75) {
    c[1] = c[0];
    c[3] = c[4] = c[5] = 90.0;
  } else if (n >= 16) {
    c[3] = c[4] = c[5] = 90.0;
  } else if (n >= 3) {
    c[3] = c[5] = 90.0;
  }
}

// Shows the current parameters, then checks and stores the answer. ok stays 0 on every early
// return and becomes 1 after the last numeric field has been accepted. Fields are stored one after
// another, so a refusal midway leaves the earlier ones already changed.
void get_hkl_generation_parameters(Graviel_Job& G, int& ok) {
  ok = 0;
  auto& h = G.Hkl_Generation.hkl_generation_parameters;
  std::vector<std::string> list;
  for (int i = 1; i <= 230; ++i) list.push_back(fixfmt::pad(I(i, 3) + ". " + fixfmt::trimmed(G.Hkl_Generation.space_group_symbol[static_cast<std::size_t>(i - 1)]), 32));
  // Lengths and angles too small to be usable, including a zero or negative value kept from a
  // refused entry, are replaced by defaults before they are shown.
  for (int k = 0; k < 3; ++k)
    if (h.hkl_cell[k] < 0.1) h.hkl_cell[k] = 10.0;
  for (int k = 3; k < 6; ++k)
    if (h.hkl_cell[k] < 0.1) h.hkl_cell[k] = 90.0;
  if (h.hkl_sg_number == 0) h.hkl_sg_number = 1;
  // The order is a contract with the reading below: 0 is the title, 1 to 6 the cell, 7 the
  // wavelength, 8 and 9 the 2theta limits.
  const std::vector<std::pair<std::string, std::string>> fields{
      {"TITLE :", fixfmt::trimmed(h.hkl_title)},
      {"a (A):", F(h.hkl_cell[0], 10, 5)},
      {"b (A):", F(h.hkl_cell[1], 10, 5)},
      {"c (A):", F(h.hkl_cell[2], 10, 5)},
      {"alpha (deg):", F(h.hkl_cell[3], 10, 3)},
      {"beta (deg) :", F(h.hkl_cell[4], 10, 3)},
      {"gamma (deg):", F(h.hkl_cell[5], 10, 3)},
      {"Enter wavelength (A):", F(h.hkl_wavelength, 10, 5)},
      {"2Theta_min (deg):", calc_field_text(h.hkl_two_theta_min)},
      {"2Theta_max (deg):", calc_field_text(h.hkl_two_theta_max)}};
  if (!G.Calc_State.calc_services.fields_and_list_dialog) return;
  const auto answer = G.Calc_State.calc_services.fields_and_list_dialog("Enter HKL generation parameters:",
                                                           fields, list, h.hkl_sg_number);
  if (answer.fields.size() < fields.size()) return;
  for (int k = 1; k <= 6; ++k)
    if (fixfmt::trim_right(answer.fields[k]).empty()) return;
  if (!answer.ok) return;
  h.hkl_title = fixfmt::pad(answer.fields[0], 32);
  for (int k = 0; k < 6; ++k)
    if (!read_positive(answer.fields[k + 1], h.hkl_cell[k])) return;
  if (!read_positive(answer.fields[7], h.hkl_wavelength)) return;
  // The limits are read through t so that an unreadable field leaves the stored limit alone. A
  // negative minimum means 0 and a negative maximum 180; reversed limits, such as 60 to 20, fall
  // back to 0 to 180.
  double t = 0.0;
  if (!read_real_field(answer.fields[8], t)) return;
  h.hkl_two_theta_min = t < 0.0 ? 0.0 : t;
  if (!read_real_field(answer.fields[9], t)) return;
  h.hkl_two_theta_max = t < 0.0 ? 180.0 : t;
  if (h.hkl_two_theta_max < h.hkl_two_theta_min) {
    h.hkl_two_theta_max = 180.0;
    h.hkl_two_theta_min = 0.0;
  }
  ok = 1;
  // The selection counts from 1, like the group numbers; one outside 1 to 230 falls back to group
  // 1.
  const int sel = answer.selection >= 1 && answer.selection <= 230 ? answer.selection : 1;
  const std::string entry = fixfmt::pad(list[sel - 1], 20);
  const auto dot = entry.find('.');
  h.hkl_sg_number = sel;  // the number the entry starts with
  h.hkl_sg_symbol = fixfmt::pad(entry.substr(dot + 1), 20);
  // The accepted cell is shared with the plot state, from which init_hkl_generation_parameters
  // takes its starting cell.
  G.Plot_State.unit_cell.param = h.hkl_cell;
}

void hkl_generation(Graviel_Job& G) {
  namespace RU = KSX_Reflections_Utilities;
  auto& h = G.Hkl_Generation.hkl_generation_parameters;
  // The group symbols must be defined before the dialog, which lists them.
  if (h.hkl_initialised == 0) {
    init_hkl_generation_parameters(G);
    definition_space_groups(G);
  }
  int ok = 0;
  get_hkl_generation_parameters(G, ok);
  if (ok == 0) return;
  verif_cell_parameters(G);
  // The factor pi / 360 halves 2theta and converts it to radians. An upper limit of 180 degrees
  // gives 1 / wavelength, the largest value that can diffract; read_positive has already excluded
  // a zero divisor.
  h.hkl_stl_min = std::sin(h.hkl_two_theta_min * pi / 360.0) / h.hkl_wavelength;
  h.hkl_stl_max = std::sin(h.hkl_two_theta_max * pi / 360.0) / h.hkl_wavelength;
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({h.hkl_cell[0], h.hkl_cell[1], h.hkl_cell[2]},
                                        {h.hkl_cell[3], h.hkl_cell[4], h.hkl_cell[5]}, cell);
  // Positive angles may still close no cell (120 120 120, 60 60 150): its volume and metrics are
  // zero or NaN, so the list would be garbage (plainly wrong result); none is generated from it.
  if (KSX_Crystal_Metrics::Crys_Error) {
    calc_message(G, " => The cell parameters give no cell:" + KSX_Crystal_Metrics::Crys_Error_Text,
                 "Graviel message:");
    return;
  }
  // Here hkl_nref sizes the array as an estimate from the cell volume and the limits; after
  // hkl_gen it serves as the number of reflections to sort and write.
  h.hkl_nref = RU::get_maxnumref(h.hkl_stl_max, cell.cell_volume, h.hkl_stl_min);
  std::vector<RU::Refl_Short_Type> reflex_HKL(std::max(h.hkl_nref, 0));
  // A symbol of the program's own list of the 230 groups: it cannot fail.
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(fixfmt::trimmed(h.hkl_sg_symbol), h.hkl_space_group);
  RU::hkl_gen(cell, h.hkl_space_group, true, h.hkl_stl_min, h.hkl_stl_max, h.hkl_nref, reflex_HKL);
  std::vector<double> stl(h.hkl_nref);
  // The reflections stay where they are: sort_r fills ordered_array with their positions, counted
  // from 1, hence the - 1 when a row is fetched below.
  for (int n = 0; n < h.hkl_nref; ++n) stl[n] = reflex_HKL[n].stl;
  std::vector<int> ordered_array(h.hkl_nref);
  if (h.hkl_nref > 0) KSX_Math_General::sort_r(stl, h.hkl_nref, ordered_array);

  // The folder and the names are kept whole, not cut to 256 characters: cut, a long folder's
  // names would point at another file or folder, whose file the list would replace.
  std::string folder = std::filesystem::current_path().string();
  h.hkl_file_out = folder + path_separator() + "gen_hkl.out";
  h.hkl_file_txt = folder + path_separator() + "gen_hkl_out.txt";
  // A list that cannot be written is said with its reason and ends the command: the closing
  // message would otherwise call it stored (a failure reported as success).
  const bool out_open = open_output_unit(G, Out_Unit, h.hkl_file_out, file_units::Mode::Replace) == file_units::IO_OK;
  if (!out_open || open_output_unit(G, Txt_Unit, h.hkl_file_txt, file_units::Mode::Replace) != file_units::IO_OK) {
    const std::string reason = output_failure_reason(G, out_open ? Txt_Unit : Out_Unit);
    file_units::close(Out_Unit, false);
    calc_message(G, " => Error writing file: " + fixfmt::trimmed(h.hkl_file_out) + " (" + reason + ")",
                 "Graviel message:");
    return;
  }
  const auto& c = h.hkl_cell;
  const std::string header[] = {
      "HKL list generation:",
      "-------------------",
      "",
      "Title:       " + fixfmt::pad(h.hkl_title, 32),
      "Wavelength:  " + F(h.hkl_wavelength, 10, 5),
      "2theta_min:  " + F(h.hkl_two_theta_min, 10, 5),
      "2theta_max:  " + F(h.hkl_two_theta_max, 10, 5),
      "Space group: " + fixfmt::pad(h.hkl_space_group.HM_Symbol, 20),
      "Cell parameters: " + F(c[0], 10, 5) + F(c[1], 10, 5) + F(c[2], 10, 5),
      "Cell angles:     " + F(c[3], 10, 5) + F(c[4], 10, 5) + F(c[5], 10, 5),
      "",
      "> Number of reflexions: " + I(h.hkl_nref, 6),
      ""};
  // Both files get the same heading; the text file marks each heading line with an exclamation
  // mark.
  for (const auto& l : header) {
    file_units::write_line(Out_Unit, " " + l);
    file_units::write_line(Txt_Unit, "!" + l);
  }
  file_units::write_line(Out_Unit, "          h   k   l   mult     stl(A-1)    d_hkl(A)    2theta(deg)");
  file_units::write_line(Out_Unit, " ");
  file_units::write_line(Txt_Unit, "!         2theta(deg)    h   k   l");
  file_units::write_line(Txt_Unit, "!");
  for (int n = 1; n <= h.hkl_nref; ++n) {
    const auto& r = reflex_HKL[ordered_array[n - 1] - 1];
    // Since stl = 1 / (2 d), d is 0.5 / stl: 0.25 gives 2 angstroms.
    const double s = r.stl, d = 0.5 / s;
    double tt = 0.0;
    calcul_2theta(s, h.hkl_wavelength, tt);
    file_units::write_line(Out_Unit, I(n, 6) + fixfmt::X(1) + I(r.hkl[0], 4) + I(r.hkl[1], 4) + I(r.hkl[2], 4) +
                                         I(r.mult, 6) + fixfmt::X(6) + F(s, 8, 5) + fixfmt::X(4) + F(d, 8, 5) + fixfmt::X(8) +
                                         F(tt, 7, 3));
    file_units::write_line(Txt_Unit, F(tt, 7, 3) + fixfmt::X(3) + "(" + I(r.hkl[0], 4) + I(r.hkl[1], 4) +
                                         I(r.hkl[2], 4) + ")");
  }
  // Both units are closed before either status is tested, so a failure on the first does not leave
  // the second open. If both fail, the message names the first file.
  const int st_out = file_units::close(Out_Unit);
  const int st_txt = file_units::close(Txt_Unit);
  if (st_out != file_units::IO_OK || st_txt != file_units::IO_OK) {
    calc_message(G, " => Error writing file: " +
                     fixfmt::trimmed(st_out != file_units::IO_OK ? h.hkl_file_out : h.hkl_file_txt) + " (" +
                     output_failure_reason(G, st_out != file_units::IO_OK ? Out_Unit : Txt_Unit) + ")",
                 "Graviel message:");
    return;
  }
  if (G.Calc_State.calc_services.show_file_window)
    h.hkl_window = G.Calc_State.calc_services.show_file_window("HKL list: " + fixfmt::trimmed(h.hkl_file_out),
                                                  fixfmt::trimmed(h.hkl_file_out), 0.5, 0.05, 0.45, 0.45);
  calc_message(G, "hkl list stored in the " + fixfmt::trimmed(h.hkl_file_out) + " and " +
                   fixfmt::trimmed(h.hkl_file_txt) + " file",
               "Graviel message:");
}

}  // namespace graviel
