// Exports of the plot window (printer, metafile, PostScript, the ASCII section file) and the
// MAP grid, which the Open command converts into a binary map file.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "formats/ksx_atoms.h"
#include "maps/ksx_density_maps.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace ombrel {

namespace pk = pull_kit;
namespace fu = file_units;

namespace {

constexpr int Ascii_Unit = 26;

void error_box(Ombrel_Job& O, const std::string& text) {
  pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
  O.Shell.error_flag = true;
}

// The report of a file that could not be written, with the reason of its unit.
void write_error(Ombrel_Job& O, int unit, const std::string& name) {
  std::string text = " => Error writing file: ";
  text += name;
  const std::string reason = fu::failure_reason(unit);
  if (!reason.empty()) text += " (" + reason + ")";
  error_box(O, text);
}

// The name the selector proposes: the job's code with the extension, or the default.
std::string proposed(Ombrel_Job& O, const std::string& ext) {
  const std::string base = fixfmt::trimmed(O.Job.code);
  return (base.empty() ? std::string("ombrel") : base) + "." + ext;
}

// Why name may not be written in place of one of files: blank, or the box's text naming it.
std::string refusal(const std::vector<std::string>& files, const std::string& name) {
  const std::string clash = fu::open_file_clash_text(files, name);
  return clash.empty() ? clash : " => Error writing file: " + name + " (" + clash + ")";
}

// Asks for an export name; blank when the selector was left without OK, or when the name is a
// file of the job open (a link onto one included), which the export would replace.
std::string choose(Ombrel_Job& O, const std::string& ext) {
  std::string name = proposed(O, ext);
  pk::WSelectFile("Fourier Graphic File|*." + ext + "|", 0, name, "Graphics File", true);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return {};
  name = Export_Name(name, ext);
  const Fourier_Job& J = O.Job;
  if (const std::string why = refusal({J.input_file, J.atoms_file, J.refl_file, J.output_file, J.bin_file}, name); !why.empty()) {
    error_box(O, why);
    return {};
  }
  return name;
}

// The hardcopy device and the size of its output.
void select_device(Ombrel_Job& O, int driver, int width, int height) {
  pk::IGrHardCopySelect(1, driver);
  pk::IGrHardCopyOptions(1, width);
  pk::IGrHardCopyOptions(2, height);
  if (O.Plot.background_colour >= 0 && O.Plot.background_colour <= 4013372) pk::IGrHardCopyOptions(6, 2);
}

// The hardcopy of the picture to the file (blank: the printer), through the normal redraw.
void hardcopy(Ombrel_Job& O, const std::string& name) {
  pk::IGrHardCopy(name);
  Redraw_Plot(O);
  pk::IGrHardCopy("S");
}

}  // namespace

std::string Export_Name(const std::string& chosen, const std::string& ext) {
  std::string name = fixfmt::trimmed(chosen);
  // The extension rule applies to the file's own name, not to dots in its folders: cut at a
  // folder's dot, the export would be written beside that folder under a wrong name.
  const auto dot = file_names::first_dot(name);
  if (dot != std::string::npos) return name.substr(0, dot + 1) + ext;
  return name + "." + ext;
}

void Export_Map_Picture(Ombrel_Job& O, int driver, const std::string& ext) {
  pk::IGrSelect(pk::Target_Window, 0);
  const double wt = pk::WInfoDrawable(101), ht = pk::WInfoDrawable(102);
  const double w = std::max(1, pk::WInfoDrawable(1)), h = std::max(1, pk::WInfoDrawable(2));
  const double r = std::min(wt / w, ht / h);
  select_device(O, driver, static_cast<int>(std::lround(w * r)), static_cast<int>(std::lround(h * r)));
  const std::string name = choose(O, ext);
  if (name.empty()) return;
  hardcopy(O, name);
}

void Print_Map_Plot(Ombrel_Job& O) {
  pk::IGrSelect(pk::Target_Window, 0);
  const double s = std::min(pk::WInfoDrawable(91), pk::WInfoDrawable(92));
  const double w = std::max(1, pk::WInfoDrawable(1)), h = std::max(1, pk::WInfoDrawable(2));
  const double r = std::min(s / w, s / h);
  select_device(O, 10, static_cast<int>(std::lround(w * r)), static_cast<int>(std::lround(h * r)));
  hardcopy(O, " ");
}

void Export_Map_Wmf(Ombrel_Job& O) { Export_Map_Picture(O, 11, "wmf"); }

void Export_Map_Ps(Ombrel_Job& O) { Export_Map_Picture(O, 2, "ps"); }

void Export_Map_Asc(Ombrel_Job& O) {
  const std::string name = choose(O, "asc");
  if (name.empty()) return;
  O.Plot.ascii_file = name;
  O.Job.asc_file = name;
  O.Shell.error_flag = false;
  Write_Map_Ascii(O);
}

void Write_Map_Ascii(Ombrel_Job& O) {
  const std::string name = fixfmt::trimmed(O.Job.asc_file);
  if (fu::is_connected(Ascii_Unit)) fu::close(Ascii_Unit);
  if (fu::open(Ascii_Unit, name, fu::Mode::Replace) != fu::IO_OK) return error_box(O, "Opening the Ascii File");
  bool ok = fu::write_line(Ascii_Unit, fixfmt::pad(O.Job.title, 80)) == fu::IO_OK;
  std::string cell = "CELL ";
  for (double v : O.Map.cell) cell += fixfmt::F(v, 12, 5);
  ok = ok && fu::write_line(Ascii_Unit, cell) == fu::IO_OK;
  const Section_Geometry g = Current_Geometry(O);
  const int nh = g.Nh + 1, nv = g.Nv + 1;
  for (int i = 1; i <= nh && ok; ++i)
    for (int j = 1; j <= nv && ok; ++j) {
      std::array<int, 3> p{};
      p[static_cast<std::size_t>(g.h)] = i;
      p[static_cast<std::size_t>(g.v)] = j;
      p[static_cast<std::size_t>(g.d)] = g.layer;
      const double rho = O.Map.limits_at(p[0], p[1], p[2]);
      ok = fu::write_line(Ascii_Unit, fixfmt::F(g.hmin + (i - 1) * g.dh, 10, 4) + fixfmt::F(g.vmin + (j - 1) * g.dv, 10, 4) +
                                          "   " + fixfmt::F(rho, 15, 3)) == fu::IO_OK;
    }
  // A failed write keeps the earlier file.
  const int status = fu::close(Ascii_Unit, ok);
  if (!ok || status != fu::IO_OK) {
    write_error(O, Ascii_Unit, name);
  }
}

void Open_Map_Ascii(Ombrel_Job& O) {
  const std::string name = fixfmt::trimmed(O.Job.input_file);
  if (fu::is_connected(Ascii_Unit)) fu::close(Ascii_Unit);
  if (name.empty()) return;
  // Opened as a text file that is made when it does not exist; nothing is read or written on it,
  // so an existing file stays as it is.
  if (fu::open(Ascii_Unit, name, fu::Mode::Append) != fu::IO_OK) return error_box(O, "Opening the Ascii File");
}

void Convert_Map_Ascii(Ombrel_Job& O) {
  const std::string name = fixfmt::trimmed(O.Job.asc_file);
  if (fu::is_connected(Ascii_Unit)) fu::close(Ascii_Unit);
  if (fu::open(Ascii_Unit, name, fu::Mode::Read) != fu::IO_OK) return error_box(O, "Opening the Ascii File");
  std::string line1, line2, line3;
  const bool heads = fu::read_line(Ascii_Unit, line1) == fu::IO_OK && fu::read_line(Ascii_Unit, line2) == fu::IO_OK &&
                     fu::read_line(Ascii_Unit, line3) == fu::IO_OK;
  if (!heads) {
    fu::close(Ascii_Unit);
    return error_box(O, name + ": the MAP file ends before its cell line");
  }
  O.Job.title = fixfmt::trimmed(line2.substr(0, std::min<std::size_t>(80, line2.size())));
  std::vector<double> values;
  std::vector<int> integers;
  int count = 0;
  KSX_String_Utilities::GETNUM(line3, values, integers, count);
  if (KSX_String_Utilities::String_Error || count != 6) {
    fu::close(Ascii_Unit);
    return error_box(O, "Not found the Cell Parameters in the MAP File!");
  }
  Fourier_Map& m = O.Map;
  KSX_Crystal_Metrics::set_crystal_cell({values[0], values[1], values[2]}, {values[3], values[4], values[5]}, m.cell_record);
  if (KSX_Crystal_Metrics::Crys_Error) {
    fu::close(Ascii_Unit);
    return error_box(O, name + ": the cell parameters of line 3 are not a cell:" + KSX_Crystal_Metrics::Crys_Error_Text);
  }
  for (std::size_t k = 0; k < 6; ++k) m.cell[k] = values[k];
  O.Job.spg_symbol = "P 1";
  // "P 1" is always known: this cannot fail.
  KSX_Crystallographic_Symmetry::Set_SpaceGroup(O.Job.spg_symbol, m.group_record);
  O.Job.synthesis = 1;
  O.Job.f000_value = 0;
  O.Job.scale = 1.0;
  // The rest of the file as free-format numbers: nine grid numbers, then the values. Commas
  // separate like blanks.
  std::string rest, line;
  while (fu::read_line(Ascii_Unit, line) == fu::IO_OK) {
    for (char& c : line)
      if (c == ',') c = ' ';
    rest += line;
    rest += '\n';
  }
  fu::close(Ascii_Unit);
  // Words between blanks and line ends, each one whole number: an integer for the grid, a
  // finite real (E or e exponent; an underflow as its nearest double) for a value. Only the
  // words needed are read.
  std::size_t at_word = 0;
  auto next_word = [&]() -> std::string_view {
    constexpr std::string_view space = " \t\n\v\f\r";
    const std::size_t b = rest.find_first_not_of(space, at_word);
    if (b == std::string::npos) return at_word = rest.size(), std::string_view{};
    at_word = std::min(rest.find_first_of(space, b), rest.size());
    return std::string_view(rest).substr(b, at_word - b);
  };
  auto next_real = [&](double& v) {
    const std::string_view w = next_word();
    const auto kind = number_words::read_real_word(w, false, v);
    return kind == number_words::Real_Word::Number || kind == number_words::Real_Word::Underflow;
  };
  std::array<long long, 9> grid{};
  for (long long& v : grid) {
    const std::string_view w = next_word();
    if (w.empty() || !fixfmt::read_integer_field(w, v))
      return error_box(O, "Opening the Ascii File in MAP format (Grid Dimensions)");
  }
  if (!Grid_Size_Allowed(grid[0], grid[1], grid[2]))
    return error_box(O, "Opening the Ascii File in MAP format (Grid Dimensions)");
  const int n1 = static_cast<int>(grid[0]), n2 = static_cast<int>(grid[1]), n3 = static_cast<int>(grid[2]);
  // The values are taken as they come, so that a grid larger than the file holds no memory.
  const long long total = grid[0] * grid[1] * grid[2];
  std::vector<double> read;
  for (double v = 0; static_cast<long long>(read.size()) < total && next_real(v);) read.push_back(v);
  if (static_cast<long long>(read.size()) < total) return error_box(O, "Error reading the Ascii File in MAP format (data)");
  KSX_Density_Maps::Map_Type rho(n1, n2, n3);
  std::size_t at = 0;
  for (int k = 1; k <= n3; ++k)
    for (int j = 1; j <= n2; ++j)
      for (int i = 1; i <= n1; ++i) rho(i, j, k) = read[at++];
  double rmax = 0, rmin = 0, mean = 0, sigma = 0;
  KSX_Density_Maps::Density_Map_Statistics(rho, rmax, rmin, mean, sigma);
  O.Job.Nx = n1, O.Job.Ny = n2, O.Job.Nz = n3;
  const std::string bin = fixfmt::trimmed(O.Job.bin_file);
  // The map read is held in memory: written over its own file it would be lost.
  if (const std::string why = refusal({name}, bin); !why.empty()) return error_box(O, why);
  if (fu::is_connected(Map_Unit)) fu::close(Map_Unit);
  if (fu::open(Map_Unit, bin, fu::Mode::Replace, fu::Access::Stream) != fu::IO_OK) return error_box(O, "Opening the Binary File");
  auto text = [](const std::string& s, std::size_t n) { const std::string t = fixfmt::pad(s, n); fu::write_bytes(Map_Unit, t.data(), n); };
  auto real = [](double v) { fu::write_f32(Map_Unit, static_cast<float>(v)); };
  auto integer = [](int v) { fu::write_i32(Map_Unit, v); };
  text(O.Job.title, 80);
  text(Ombrel_Version, 5);
  KSX_Crystal_Metrics::write_bin_crystal_cell(m.cell_record, Map_Unit);
  KSX_Crystallographic_Symmetry::write_bin_spacegroup(m.group_record, Map_Unit);
  KSX_Atoms::Save_Bin_Atom_List(O.Job.atom_list, Map_Unit);
  text("", 150), text(bin, 150), text("", 150), text(O.Job.atoms_file, 150);
  for (int c : O.Job.refl_columns) integer(c);
  integer(O.Job.list_option);
  real(O.Job.dist_min), real(O.Job.dist_max), real(O.Job.angle_dmax);
  real(0), real(1.0), integer(1), real(O.Job.s_min), real(O.Job.s_max), real(O.Job.sigma_limit), integer(0);
  integer(n1), integer(n2), integer(n3);
  real(rmin), real(rmax);
  for (int a = 0; a < 3; ++a) real(0), real(1);
  real(1.0 / n1), real(1.0 / n2), real(1.0 / n3);
  real(mean), real(sigma);
  for (int i = 1; i <= n1; ++i)
    for (int j = 1; j <= n2; ++j)
      for (int k = 1; k <= n3; ++k) real(rho(i, j, k));
  if (fu::close(Map_Unit) != fu::IO_OK) {
    write_error(O, Map_Unit, bin);
  }
}

}  // namespace ombrel
