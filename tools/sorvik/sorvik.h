// Data reduction of single-crystal reflections: a reflection file in one of the numbered formats
// is read, optionally re-indexed, sorted by scattering angle, grouped into symmetry-equivalent
// reflections that are averaged with weights, cleared of systematic absences, and written as the
// refinement program's integrated-intensity file with a listing and a reject file.
//
// The run is driven by a control file <code>.red or by questions answered on the keyboard unit.
// Screen lines go to the run's screen unit, answers come from its keyboard unit (the console by
// default), so that a whole run can be driven from a test.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "refine_support/ksx_propagation_vectors.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/run_files.h"
#include "tools/sorvik/twin_law.h"

namespace sorvik {

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;

inline constexpr int Max_Reflections = 400000;
// Largest intensity or sigma accepted: squares and sums of up to Max_Reflections of them stay finite.
inline constexpr double Max_Value = 1e20;

// Units of the run (the console's are the run's own, in Run_Data).
inline constexpr int Control_Unit = 41, Input_Unit = 42, Out_Unit = 43, Int_Unit = 44, Rej_Unit = 45;

struct Reduction_Options {
  std::string title;
  std::string input_file;
  std::string output_code;
  std::string control_file;  // blank in the questions' path
  bool kvec_given = false;
  Vec3 kvec{};
  bool trans_given = false;
  Mat3 trans{};
  bool scale_given = false;
  double scale = 1.0;
  bool statistical_sigma = false;
  std::string spgr_symbol;
  int spgr_line = 0;  // line of the control file that gave it (0 none)
  bool eps_given = false;
  double eps = 0.01;
  bool friedel = true;
  bool cell_given = false;
  KSX_Crystal_Metrics::Cell_Type cell{};
  bool wave_given = false;
  double wavelength = 0.0;
  int hkl_type = 1;
  double warn = 0.25;
  bool powder = false;
  bool twin = false;
  bool domain_average = false;
};

// The reflections read, index 0 .. n-1.
struct Reflection_Table {
  int n = 0;
  std::vector<int> numor;
  std::vector<Vec3> hkl;
  std::vector<double> intensity, sigma, sort_key, angle2, angle3, angle4;
  // Format 7 only: arm of the propagation vector and the columns Cod, Lambda, Twotheta,
  // Absorpt. and Tbar of the line (empty for the other formats).
  std::vector<int> star_index, sxd_code;
  std::vector<double> sxd_lambda, sxd_twotheta, sxd_absorption, sxd_tbar;
  std::string sxd_layout;                  // the data layout given in the head of the file
  std::vector<Vec3> sxd_kvectors;          // the propagation vectors of its head
  bool real_indices = false;
  std::string last_line;  // the last line read from the reflection file
  void push(int num, const Vec3& h, double i, double s, double key, double a2, double a3, double a4);
  void reorder(const std::vector<int>& perm);  // perm[k] = 1-based old position of new k
};

// The groups of equivalent reflections, index 0 .. m-1; first and last are 0-based positions in
// the sorted reflection table.
struct Group_Table {
  int m = 0;
  std::vector<int> first, last, count;
  std::vector<double> mean, sigma;
  std::vector<int> dubious;
  std::vector<std::array<int, 3>> group_hkl;
  std::vector<int> star_index;
  std::vector<std::vector<int>> members;  // 0-based positions of the members, in joining order
  std::vector<int> owner;  // per reflection: 1-based opener of its group, 0 none
  int rejected = 0;        // systematic absences
  double sum_sigma = 0.0;
};

struct Agreement {
  double r_int = 0.0, r_w = 0.0, avg_sigma = 0.0;
  int n_equiv = 0;
};

// Everything one run holds.
struct Run_Data {
  Reduction_Options opt;
  Reflection_Table refl;
  Group_Table groups;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg{};
  KSX_Crystallographic_Symmetry::SpaceGroup_Type domain_spg{};
  KSX_Propagation_Vectors::Little_Group_K gk{};
  Twin_Law twin{};
  Agreement stats{};
  int domain_rejected = 0;
  double domain_rejected_mean = 0.0;
  // The files the run reads and writes, against which each output is checked.
  file_units::Run_Files files;
  // The console: screen lines go to screen_unit, answers come from keyboard_unit (a test puts
  // files of its own in their places).
  int screen_unit = 6;
  int keyboard_unit = 5;
};

// An orderly stop of the run: the message lines have been written to the screen.
struct Stop {
  int status = 1;
};

// Writes a line on the run's screen.
void Screen(const Run_Data& run, const std::string& line);
// Reads one answer from the run's keyboard; false at the end of input.
bool Ask(const Run_Data& run, const std::string& prompt, std::string& answer, bool same_line = false);

// Reads the control file into opt; stops the run on a missing file or an unreadable value.
void Read_Reduction_Control(const std::string& name, Run_Data& run);
// True for a positive wavelength that the .int file's field (f9.5) shows as a positive number.
bool Wavelength_Fits(double lambda);
// True for a change of indexation whose determinant is not (nearly) zero.
bool Transformation_Is_Regular(const Mat3& m);
// True for a finite value of magnitude at most Max_Value.
bool Value_Can_Be_Averaged(double v);
// Reads the open reflection file by opt.hkl_type.
void Read_Reflections(Run_Data& run);
// Groups, averages and rejects absences, writing the detailed listing and the reject lines.
void Average_Equivalents(Run_Data& run);
Agreement Agreement_Statistics(const Reflection_Table& refl, const Group_Table& groups);
// 22 blanks, or " <- Dubious reflection".
std::string Dubious_Text(int dubious);
// Writes the .int file (and the twin-domain rejections into the reject file).
void Write_Int_File(Run_Data& run);

// The whole run on run (a fresh one, its console units as set), or on a run of its own: args are
// the words after the program name. Returns the exit status.
int Main_Sorvik(Run_Data& run, const std::vector<std::string>& args);
int Main_Sorvik(const std::vector<std::string>& args);

}  // namespace sorvik
