// Powder profiles of CIF files: the items, the profile loops and the first reflection loop of the
// lines of a file held in memory, read as CIF tokens (comments, quoted strings, text fields, values
// on the lines after their names, loop rows over several lines). The parser returns the values as
// written; it opens no file, keeps no state and has no messages: what a program shows of them, and
// where it leaves its file, is the program's business.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Cif_Profile {

// Where a read stopped at a fault.
enum class Cif_Part {
  None,
  Loose_Column,  // a profile or reflection column name outside a loop
  Block_Id,      // _pd_block_id without value
  Wavelength,    // _diffrn_radiation_wavelength without a number
  Profile,       // a profile loop without its columns, with a short row or a value that is no number
  Reflections,   // the same for the reflection loop
};

// One profile loop (a loop naming _pd_calc_intensity_total). points.x is the abscissa column
// (points.x_kind: _pd_proc_2theta_corrected, else _pd_meas_time_of_flight, else
// _pd_proc_d_spacing as Other, else _pd_proc_energy_incident as Energy), points.y the
// observed intensity; rows holding an unquoted "." are not points.
struct Cif_Profile_Loop {
  KSX_Pattern_Layouts::Layout_Result points;
  std::vector<double> calc;  // calculated intensity of each point
  std::vector<double> d;     // d-spacing of each point; empty when the loop has no such column
  bool has_d = false;
  std::vector<int> lines;    // line of each point's first value
  int line = 0;              // line of the loop's first name
  // The title, wavelength and abscissa of the read as they stand when the loop is met (its names
  // included): what a reader that stops at this loop has.
  std::optional<std::string> title_before;
  std::optional<double> wavelength_before;
  std::optional<KSX_Pattern_Layouts::X_Kind> x_kind_before;
};

// One row of the reflection loop (a loop naming _refln_d_spacing).
struct Cif_Reflection {
  double h = 0.0, k = 0.0, l = 0.0;
  bool real_indices = false;  // the h value holds a decimal point: all three read as reals
  int phase = 1;              // _pd_refln_phase_id; 1 when the loop has no phase column
  double f2_meas = 0.0, f2_calc = 0.0, phase_calc = 0.0, d = 0.0;
  int line = 0;
};

struct Cif_Profile_Read {
  // The last _pd_block_id: the rest of its line, or the next line whole when the rest is empty,
  // left-adjusted.
  std::optional<std::string> title;
  std::optional<double> wavelength;     // the last _diffrn_radiation_wavelength
  // The abscissa the last name announcing one gives (_pd_proc_2theta_corrected: 2theta;
  // _pd_meas_time_of_flight or _pd_proc_d_spacing: time of flight), as item or loop column; in a
  // loop only the names before _pd_calc_intensity_total or _refln_d_spacing count.
  std::optional<KSX_Pattern_Layouts::X_Kind> x_kind;
  std::vector<Cif_Profile_Loop> profiles;  // the profile loops met, in file order
  bool reflection_loop = false;            // the read ended at a reflection loop
  std::vector<Cif_Reflection> reflections;
  // Line read last: the end of the reflection loop, the end of the lines, or the line of a fault.
  int last_line = 0;
  Cif_Part failed = Cif_Part::None;
  KSX_Pattern_Layouts::Layout_Failure failure;  // line and kind of the fault
  bool ok() const { return failed == Cif_Part::None; }
};

// Reads lines first..size (from 1) up to the end of the first reflection loop or the end of the
// lines. At a fault the read stops: profiles and reflections hold what was read before it, the
// profile or reflection loop in which it stands included.
bool read_cif_profile(const std::vector<std::string>& lines, int first, Cif_Profile_Read& out);

// The list of diffractograms of a file: the values of _pd_block_diffractogram_id (a loop column,
// or the item's value and the values after it), with the line of the last one (0 when none).
struct Cif_Diffractogram_List {
  int count = 0;
  int last_line = 0;
};
Cif_Diffractogram_List read_diffractogram_list(const std::vector<std::string>& lines);

// An observed intensity: the part before "(" when the value carries its uncertainty in
// parentheses (the other values of a profile are read plain).
std::optional<double> cif_number(std::string_view value);

}  // namespace KSX_Cif_Profile
