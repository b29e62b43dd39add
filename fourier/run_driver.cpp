// The spine of the Fourier program: defaults, command line and file names, the fixed order of
// the run steps, the exports of every run, the banner and the closing lines.
#include "fourier/run_driver.h"

#include <ctime>
#include <optional>
#include <system_error>
#include <vector>

#include "fourier/run_state.h"
#include "fourier/units.h"
#include "refine_support/ksx_console_messages.h"
#include "refine_support/ksx_grid_writers.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace fourier {

namespace {

namespace fu = file_units;
using KSX_Console_Messages::Console_Error_Message;
using KSX_Console_Messages::Console_Info_Message;

std::string cut(std::string s, std::size_t n) { return s.size() > n ? s.substr(0, n) : s; }

std::string left_adjust(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(p));
}

double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string banner_line1() { return " !" + std::string(75, '*') + "!"; }

std::string date_time_line() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[32], tim[32];
  std::strftime(date, sizeof date, "%d/%m/%Y", &t);
  std::strftime(tim, sizeof tim, "%H:%M:%S", &t);
  std::string text = fixfmt::pad(std::string("Date: ") + date, 49) + "Time: " + tim;
  return " !****  " + fixfmt::pad(text, 63) + "  ****!";
}

// A file that the run reads (input, reflections, atoms, maximum-entropy density) is named.
bool reads(const std::string& name) {
  const Fourier_Run_Type& R = Fourier_Run;
  for (const std::string& in : {R.input_file, R.hkl_file, R.atom_file, R.mem_file})
    if (!fixfmt::trimmed(in).empty() && fu::same_file(name, in)) return true;
  return false;
}

// The listing of a failed run is dropped when it would replace a file that the run reads.
bool listing_kept() {
  const Fourier_Run_Type& R = Fourier_Run;
  return R.listing_unit > 0 && (R.Err == 0 || !reads(fu::name_of(R.listing_unit)));
}

}  // namespace

void Step_Error(const std::string& message, const std::string& where) {
  Fourier_Run_Type& R = Fourier_Run;
  const auto say = [&](std::optional<int> unit) {
    Console_Error_Message(message, unit);
    if (!where.empty()) Console_Info_Message(where, unit);
  };
  if (R.listing_unit > 0) say(R.listing_unit);
  // A listing that would replace a file the run reads is not kept after a failure: its message is
  // said on the console too, or the run would fail without a word.
  if (R.listing_unit <= 0 || reads(fu::name_of(R.listing_unit))) say(std::nullopt);
  R.Err = -1;
}

void Step_Error(const std::string& message) { Step_Error(message, std::string()); }

void Step_Console_Error(const std::string& message) {
  Console_Error_Message(message);
  Fourier_Run.Err = -1;
}

void Step_Open_Error(const std::string& message, int unit) {
  Step_Console_Error(message);
  const std::string why = fu::output_failure_reason(Fourier_Run.files, unit);
  if (!why.empty()) Console_Info_Message(why);
}

void Init_Fourier_Defaults() {
  Fourier_Run_Type& R = Fourier_Run;
  R = Fourier_Run_Type{};
  R.listing_file = "fourier.out";
  R.kind = 1;
  R.scale = 1.0;
  R.dist_min = 1.0;
  R.dist_max = 2.5;
  KSX_Atoms::Init_Atom_List(Max_Atoms, R.atoms);
  R.atoms.N_Atoms = 0;
}

void Get_Fourier_Command_Line(const std::vector<std::string>& args) {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  std::string second;
  if (args.empty()) {
    Write_Fourier_Banner();
    fu::write_text(fu::Stdout_Unit, " Input Data File (.inp): ");
    fu::flush(fu::Stdout_Unit);
    std::string line;
    if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) line.clear();
    R.input_file = left_adjust(line);
    if (R.input_file.empty()) {
      R.Err = -1;
      return;
    }
    fu::write_text(fu::Stdout_Unit, " Output Data File (.out): ");
    fu::flush(fu::Stdout_Unit);
    if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) line.clear();
    second = left_adjust(line);
    if (second.empty()) {
      R.Err = -1;
      return;
    }
  } else if (args.size() <= 2) {
    R.input_file = left_adjust(args[0]);
    if (args.size() == 2) second = left_adjust(args[1]);
  } else {
    Console_Error_Message("Wrong arguments in command line");
    R.Err = -1;
    return;
  }
  if (R.input_file.empty()) {
    R.Err = -1;
    return;
  }
  R.input_name = file_names::first_dot(R.input_file) == std::string::npos ? R.input_file + ".inp" : R.input_file;
  R.input_file = cut(R.input_file, 150);
  // The first dot of the file's own name: a dot of a folder (run.1/x.inp) would put the run's
  // results beside that folder as run.*, replacing the files of another run there.
  const std::size_t dot = file_names::first_dot(R.input_file);
  if (dot == std::string::npos) {
    R.code = R.input_file;
    R.input_file = cut(R.input_file + ".inp", 150);
  } else {
    R.code = R.input_file.substr(0, dot);
  }
  const std::string stem = R.input_file.substr(0, file_names::first_dot(R.input_file) + 1);
  if (second.empty()) {
    R.listing_file = stem + "fout";
  } else {
    R.listing_name = file_names::has_dot(second) ? second : second + ".fout";
    R.listing_file = cut(R.listing_name, 150);
  }
  R.peaks_file = stem + "pks";
  R.bin_file = stem + "bin";
  R.hkl_file = stem + "fou";
}

void Write_Fourier_Banner(int unit) {
  const std::string l1 = banner_line1();
  fu::write_line(unit, l1);
  fu::write_line(unit, " !****  FOURIER MAPS CALCULATION PROGRAM " + fixfmt::pad(Fourier_Run.version_text, 32) + "****!");
  fu::write_line(unit, fixfmt::pad(" !****", 57) + "Release:  " + fixfmt::pad(Fourier_Run.release_text, 5) + " ****!");
  fu::write_line(unit, " !****" + std::string(67, ' ') + "****!");
  fu::write_line(unit, date_time_line());
  fu::write_line(unit, l1);
  fu::write_line(unit, " ");
}

void Write_Fourier_Closing(int unit) {
  const Fourier_Run_Type& R = Fourier_Run;
  if (R.Err != 0) Write_Fourier_Banner(unit);
  fu::write_line(unit, " ");
  fu::write_line(unit, std::string(7, ' ') + "Cpu Time: " + fixfmt::F(R.cpu_end - R.cpu_start, 8, 2) + " secs");
  fu::write_line(unit, " ");
  fu::write_line(unit, std::string(7, ' ') +
                           (R.Err == 0 ? "Fourier Program finished OK" : "Fourier Program finished in Error"));
  fu::write_line(unit, " ");
  fu::write_line(unit, banner_line1());
  fu::write_line(unit, " !****  " + fixfmt::pad(R.title_line, 63) + "  ****!");
  fu::write_line(unit, date_time_line());
  fu::write_line(unit, " !****" + std::string(67, ' ') + "****!");
  fu::write_line(unit, banner_line1());
}

void Free_Fourier_Arrays() {
  Fourier_Run_Type& R = Fourier_Run;
  R.rho = ksx::Array<double, 3>();
  R.peaks.clear();
  R.peaks.shrink_to_fit();
}

namespace {

// The result files of a run: peaks file, binary map file, VTK grid and PDB file.
std::vector<int> result_units() {
  const Fourier_Run_Type& R = Fourier_Run;
  std::vector<int> units;
  for (int unit : {static_cast<int>(Peaks_Unit), static_cast<int>(Bin_Unit), R.vts_unit, R.pdb_unit})
    if (unit > 0 && fu::is_connected(unit)) units.push_back(unit);
  return units;
}

void check_results() {
  // The results are written through temporary files and put in place together, only when the run
  // has succeeded and each of them can be: a result that fails (a full disk, a folder of its
  // name) would otherwise end the run in error after the others had replaced the files of an
  // earlier run. Here each is written out in full and its target checked, before the closing
  // lines say how the run ended.
  for (int unit : result_units()) {
    if (Fourier_Run.Err != 0) return;
    const std::string name = fu::name_of(unit);
    std::optional<unsigned> mode;
    std::string why;
    if (fu::flush(unit) != fu::IO_OK)
      why = "could not be written";
    else if (const int refused = fu::replace_check(fu::replace_target(name), mode); refused != 0)
      why = std::error_code(refused, std::generic_category()).message();
    if (!why.empty()) Step_Error("Error writing file: " + name + " (" + why + ")");
  }
}

}  // namespace

void Close_Fourier_Files() {
  Fourier_Run_Type& R = Fourier_Run;
  for (int* unit : {&R.input_unit, &R.hkl_unit, &R.atom_unit}) {
    if (*unit > 0) fu::close(*unit);
    *unit = 0;
  }
  // The results go in place when the run has succeeded (check_results), else are dropped.
  for (int unit : result_units()) {
    const std::string name = fu::name_of(unit);
    if (fu::close(unit, R.Err == 0) != fu::IO_OK && R.Err == 0) {
      Console_Error_Message("Error writing file: " + name + " (" + fu::failure_reason(unit) + ")");
      R.Err = -1;
    }
  }
  R.vts_unit = R.pdb_unit = 0;
  // The listing last, also after a failed run, whose listing tells why; the listing of a run that
  // stopped before its names were checked is dropped when it would replace a file the run reads.
  if (R.listing_unit > 0 && fu::is_connected(R.listing_unit)) {
    const std::string name = fu::name_of(R.listing_unit);
    const bool keep = listing_kept();
    if (fu::close(R.listing_unit, keep) != fu::IO_OK && keep) {
      Console_Error_Message("Error writing file: " + name + " (" + fu::failure_reason(R.listing_unit) + ")");
      R.Err = -1;
    }
  }
  R.listing_unit = 0;
}

int Positive_Modulo(int a, int b) {
  if (a < 0) return ((a + 1) % b) + b - 1;
  if (a < b) return a;
  return a % b;
}

int Main_Fourier(const std::vector<std::string>& args) {
  Fourier_Run_Type& R = Fourier_Run;
  Init_Fourier_Defaults();
  Get_Fourier_Command_Line(args);
  R.cpu_start = cpu_seconds();
  const auto step = [&](void (*f)()) {
    if (R.Err == 0) f();
  };
  step(Open_Fourier_Input);
  step(Read_Fourier_Input);
  step(Read_Fourier_Atoms_Reflections);
  if (R.Err == 0) {
    if (R.mem_mode)
      Load_MEM_Density();
    else
      Calc_Density_FFT();
  }
  if (R.scan_given) step(Write_Map_Peaks);
  if (R.Err == 0) Write_Fourier_Listing(R.listing_unit);
  if (R.bin_given && R.Err == 0) Write_Map_Binary();
  // The exports of the density and the structure are made by a run that succeeded only: a run
  // that stopped early has not yet checked their names against all the files it reads, and its
  // exports could replace the data of the run.
  if (R.Err == 0 && R.rho_done) {
    KSX_Grid_Writers::Grid_Writers_Error = false;
    KSX_Grid_Writers::Write_Density_Vts(R.rho, R.cell, R.limits[0], R.limits[1], R.limits[2], R.limits[3],
                                        R.limits[4], R.limits[5], R.code, &R.vts_unit);
    if (KSX_Grid_Writers::Grid_Writers_Error) Step_Error(KSX_Grid_Writers::Grid_Writers_Error_Text);
  }
  if (R.Err == 0 && R.rho_done) {
    KSX_Grid_Writers::Grid_Writers_Error = false;
    KSX_Grid_Writers::Write_Structure_Pdb(R.cell, R.spg, R.atoms, R.code, &R.pdb_unit);
    if (KSX_Grid_Writers::Grid_Writers_Error) Step_Error(KSX_Grid_Writers::Grid_Writers_Error_Text);
  }
  check_results();
  Free_Fourier_Arrays();
  R.cpu_end = cpu_seconds();
  // The closing lines go to the listing, or to the console when no listing is kept.
  if (R.listing_unit > 0) Write_Fourier_Closing(R.listing_unit);
  if (!listing_kept()) Write_Fourier_Closing(fu::Stdout_Unit);
  Close_Fourier_Files();
  // A failed run ends with a status of its own: an ordinary exit would tell a caller that
  // checks it that the run succeeded.
  return R.Err == 0 ? 0 : 1;
}

}  // namespace fourier
