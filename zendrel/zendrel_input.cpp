// The viewer's job file: cells, space group, atoms, resolution, wavelength, detector and the
// reflection, observed-reflection, plane and diffractometer-angle files it names.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "reflections/ksx_reflections_utilities.h"
#include "reflections/ksx_structure_factors.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

namespace {

namespace PK = pull_kit;
namespace SU = KSX_String_Utilities;
namespace RU = KSX_Reflections_Utilities;

using Lines = std::vector<std::string>;

std::string trim_right(const std::string& s) { return fixfmt::trimmed(s); }
std::string trim_left(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b);
}

// The leading blank-separated numbers of text: reading stops at the first word that is no number.
std::vector<double> leading_numbers(const std::string& text) {
  std::vector<double> out;
  std::istringstream words(text);
  std::string w;
  std::vector<double> v;
  std::vector<int> iv;
  while (words >> w) {
    int n = 0;
    SU::GETNUM(w, v, iv, n);
    if (SU::String_Error || n != 1) break;
    out.push_back(v[0]);
  }
  SU::String_Error = false;
  return out;
}

struct Hit {
  bool found = false;
  int line = 0;  // 1-based
  std::string rest;
};

// The first line from first (1-based) that holds the keyword, as the library's keyword readers
// find it, and the text after the word that holds it.
Hit find_key(const Lines& lines, int first, const std::string& keyword) {
  Hit h;
  int at = first;
  std::string text;
  SU::read_key_str(lines, at, static_cast<int>(lines.size()), keyword, text);
  const int last = static_cast<int>(lines.size());
  // read_key_str leaves the line number unchanged when nothing was found, and also when the
  // keyword stands on that very line: the line itself tells which.
  if (at == first) {
    if (first >= 1 && first <= last) {
      std::string lower = SU::l_case(trim_left(lines[static_cast<std::size_t>(first - 1)]));
      if (lower.empty() || lower[0] == '!' || lower.find(SU::l_case(keyword)) == std::string::npos) return h;
    } else {
      return h;
    }
  }
  h.found = true;
  h.line = at;
  h.rest = text;
  return h;
}

std::vector<double> key_numbers(const Lines& lines, const std::string& keyword) {
  const Hit h = find_key(lines, 1, keyword);
  return h.found ? leading_numbers(h.rest) : std::vector<double>{};
}

// A file name after the keyword: the rest of the line, cut to 80 characters, trimmed.
std::string key_file_name(const Lines& lines, const std::string& keyword) {
  const Hit h = find_key(lines, 1, keyword);
  if (!h.found) return "";
  return trim_right(h.rest.substr(0, std::min<std::size_t>(h.rest.size(), 80)));
}

bool fail(Zendrel_State& S, const std::string& message) {
  KSX_Message_Window::Show_Error_Box(message);
  S.Run.Error_Flag = true;
  return false;
}

// The lines of a data file, or a failure with the messages of the reflection files.
// The number of lines of a data file, or a failure with the messages of the reflection files.
bool data_file_count(Zendrel_State& S, const std::string& name, int& n) {
  if (!platform::file_exists(name)) return fail(S, "Reflection file not found. Please check it!");
  n = 0;
  SU::number_lines(name, n);
  if (n <= 0) return fail(S, "No lines could be read for " + trim_right(name));
  return true;
}

void read_data_lines(const std::string& name, int n, Lines& lines) {
  lines.clear();
  SU::reading_lines(name, n, lines);
  lines.resize(static_cast<std::size_t>(n));
  // Data lines are 80 characters: what stands after column 80 is not read.
  for (std::string& line : lines)
    if (line.size() > 80) line.resize(80);
}

bool data_file_lines(Zendrel_State& S, const std::string& name, Lines& lines) {
  int n = 0;
  if (!data_file_count(S, name, n)) return false;
  read_data_lines(name, n, lines);
  return true;
}

void write_banner() {
  const std::string hyphens(49, '-');
  std::cout << "\n" << hyphens << "\n-----  Output screen of the program Zendrel  -----\n" << hyphens << "\n\n";
}

void write_plane_listing(Zendrel_State& S) {
  std::cout << " => List of processed Electron Diffraction reciprocal experimental planes\n";
  std::cout << "   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type\n";
  for (int i = 0; i < S.Job.Num_ED_Planes; ++i) {
    const ED_Plane_Type& p = S.Job.ED_Planes[static_cast<std::size_t>(i)];
    std::cout << fixfmt::F(p.u1_modulus, 13, 4) << fixfmt::F(p.u2_modulus, 13, 4) << fixfmt::F(p.angle, 13, 4)
              << fixfmt::F(p.ref_angle, 13, 4) << std::string(10, ' ') << p.centring << "\n";
  }
}

bool read_cells(Zendrel_State& S, const Lines& lines) {
  S.Job.Num_Cells = 0;
  int from = 1;
  const int last = static_cast<int>(lines.size());
  while (S.Job.Num_Cells < 3) {
    const Hit h = find_key(lines, from, "CELL");
    if (!h.found) break;
    const std::vector<double> v = leading_numbers(h.rest);
    if (v.empty()) break;
    if (v.size() != 6) return fail(S, "The number of items for defining the Cell Parameters is wrong");
    ++S.Job.Num_Cells;
    if (S.Job.Num_Cells > 1) {
      KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]},
                                            S.Job.Extra_Cells[static_cast<std::size_t>(S.Job.Num_Cells - 2)]);
      if (KSX_Crystal_Metrics::Crys_Error)
        return fail(S, "The Cell Parameters of line " + std::to_string(h.line) + " make no cell: " +
                           fixfmt::trimmed(trim_left(KSX_Crystal_Metrics::Crys_Error_Text)));
    }
    if (h.line >= last) break;
    from = h.line + 1;
  }
  return true;
}

// Whether the file's CELL line gave the structure reader a cell; otherwise why not, with the
// line. A file with no CELL line gives none and is no error (the cell may be determined from its
// data files); a TITLE that holds the word cell before the CELL lines is the keyword rule's.
std::optional<std::pair<int, std::string>> unusable_cell(const Lines& lines, const std::optional<std::string>& reason) {
  if (!reason) return std::nullopt;
  const Hit h = find_key(lines, 1, "CELL");
  if (!h.found) return std::nullopt;
  const std::string line = trim_left(lines[static_cast<std::size_t>(h.line - 1)]);
  if (SU::u_case(line.substr(0, std::min<std::size_t>(line.size(), 4))) != "CELL") return std::nullopt;
  return std::make_pair(h.line, *reason);
}

void read_detector(Zendrel_State& S, const Lines& lines) {
  bool in_block = false;
  for (const std::string& raw : lines) {
    const std::string line = SU::l_case(trim_left(raw));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    if (!in_block) {
      if (trim_right(line.substr(0, std::min<std::size_t>(line.size(), 80))) == "psd_data") {
        in_block = true;
        S.Job.Area_Detector = Area_Detector_Type{"QJ9", 764.0, 2.5, 1.5625, 640, 256, 3, {}};
      }
      continue;
    }
    const std::string original = trim_left(raw);
    // Two integers in free format from column 13 (a value that is no integer of the machine's
    // range cannot be read as one).
    auto two_integers = [&](int& a, int& b) {
      const std::optional<std::vector<int>> v =
          number_words::first_ints(original.size() > 12 ? std::string_view(original).substr(12) : std::string_view(), 2);
      if (v) {
        a = (*v)[0];
        b = (*v)[1];
      } else {
        a = 640;
        b = 256;
      }
    };
    if (line.rfind("name_inst", 0) == 0) {
      S.Job.Area_Detector.name = trim_left(original.size() > 9 ? original.substr(9) : "").substr(0, 12);
      S.Job.Area_Detector.name = trim_right(S.Job.Area_Detector.name);
    } else if (line.rfind("nh_nv_pixels", 0) == 0) {
      two_integers(S.Job.Area_Detector.n_h, S.Job.Area_Detector.n_v);
    } else if (line.rfind("pixel_mm_hv ", 0) == 0) {
      // As the pixel counts: the pixel sizes keep their defaults.
      two_integers(S.Job.Area_Detector.n_h, S.Job.Area_Detector.n_v);
    }
  }
}

bool read_hklfil(Zendrel_State& S, const Lines& lines, int& last_count) {
  const std::string name = key_file_name(lines, "HKLFIL");
  last_count = -1;
  if (name.empty()) return true;
  S.Run.Hkl_File = name;
  Lines data;
  if (!data_file_lines(S, name, data)) return false;
  const int n = static_cast<int>(data.size());
  RU::init_reflist(S.Job.Reflections, n);
  for (int i = 0; i < n; ++i) {
    RU::Refl_Type& r = (*S.Job.Reflections.refl)[static_cast<std::size_t>(i)];
    const std::vector<double> v = leading_numbers(data[static_cast<std::size_t>(i)]);
    const int c = static_cast<int>(v.size());
    if (c == 5 || c == 6) {
      r.hkl = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
      r.fobs = v[3];
      r.fcalc = c == 6 ? v[4] : 0.0;
      r.sfobs = c == 6 ? v[5] : v[4];
    }
    r.stl = RU::hs_i(r.hkl, S.Job.Current_Cell);
    if (i == n - 1) last_count = c;
  }
  return true;
}

void structure_factors(Zendrel_State& S, int hkl_lines, int last_count) {
  if (S.Job.Atom_List.N_Atoms < 1) return;
  if (S.Job.Radiation.find("neu") != std::string::npos) S.Job.Scatt_Type = "NUC";
  else if (S.Job.Radiation.find("elec") != std::string::npos) S.Job.Scatt_Type = "ELE";
  else S.Job.Scatt_Type = "XRA";
  namespace SF = KSX_Structure_Factors;
  if (hkl_lines > 0 && last_count == 5) {
    if (S.Job.Scatt_Type == "XRA")
      SF::Init_Scattering_Species(S.Job.Atom_List, S.Job.Scatt_Type, S.Job.Wavelength);
    else
      SF::Init_Scattering_Species(S.Job.Atom_List, S.Job.Scatt_Type);
    const std::string rad(1, S.Job.Scatt_Type[0] == 'N' ? 'N' : S.Job.Scatt_Type[0] == 'E' ? 'E' : 'X');
    for (RU::Refl_Type& r : *S.Job.Reflections.refl) {
      double sf2 = 0.0;
      SF::Calc_Single_SF("S", rad, r.hkl, r.stl * r.stl, S.Job.Atom_List, S.Job.Space_Group, sf2);
      r.fcalc = sf2;
    }
    return;
  }
  // The nodes of the sphere |h| <= 2/d_min, about its volume times the cell's: a list that would
  // not fit in memory is refused.
  const double r = 2.0 / S.Job.Dmin;
  if (4.0 / 3.0 * M_PI * r * r * r * S.Job.Current_Cell.cell_volume > 2.0e7) {
    fail(S, "Too many reflections to generate: the resolution d_min is too small!");
    return;
  }
  int count = 0;
  RU::hkl_gen_sxtal_list(S.Job.Current_Cell, S.Job.Space_Group, 0.0001, 1.0 / S.Job.Dmin, count, S.Job.Reflections);
  if (!S.Job.Reflections.refl || S.Job.Reflections.nref <= 0) return;
  SF::Setup_SF_Tables(S.Job.Reflections, S.Job.Atom_List, S.Job.Space_Group, S.Job.Scatt_Type);
  SF::Calc_Structure_Factors(S.Job.Atom_List, S.Job.Space_Group, S.Job.Reflections, S.Job.Scatt_Type);
}

bool read_reffil(Zendrel_State& S, const Lines& lines) {
  const Hit h = find_key(lines, 1, "REFFIL");
  if (!h.found) return true;
  const std::string name = trim_right(h.rest.substr(0, std::min<std::size_t>(h.rest.size(), 80)));
  if (name.empty()) return true;
  S.Run.Ref_File = name;
  int n = 0;
  if (!data_file_count(S, name, n)) return false;
  // The busy cursor while the file is read; the normal one is back before any message.
  PK::WCursorShape(platform::Cursor_Busy);
  Lines data;
  read_data_lines(name, n, data);
  std::vector<std::array<double, 7>> records;
  for (const std::string& line : data) {
    const std::vector<double> v = leading_numbers(line);
    if (v.size() != 4) continue;
    records.push_back({v[0], v[1], v[2], 0, 0, 0, v[3]});
  }
  PK::WCursorShape(platform::Cursor_Arrow);
  if (records.empty()) return fail(S, "No valid reflections information could be read for " + name);
  S.Job.Reffil_Records = std::move(records);
  S.Job.Num_Reffil = static_cast<int>(S.Job.Reffil_Records.size());
  return true;
}

bool read_eldfil(Zendrel_State& S, const Lines& lines) {
  const std::string name = key_file_name(lines, "ELDFIL");
  if (name.empty()) return true;
  S.Run.Eld_File = name;
  if (!platform::file_exists(name)) return fail(S, "Electron diffraction file not found. Please check it!");
  std::ifstream in(name);
  if (!in) return fail(S, "Electron diffraction file cannot be opened: " + name);
  READ_INPUT_ED(S, in);
  write_plane_listing(S);
  S.Job.ED_Mode = true;
  S.Job.Geometry = 5;
  return true;
}

bool read_angfil(Zendrel_State& S, const Lines& lines) {
  const std::string name = key_file_name(lines, "ANGFIL");
  if (name.empty()) return true;
  Lines data;
  if (!data_file_lines(S, name, data)) return false;
  S.Job.Angfil_Records.assign(data.size(), {});
  S.Job.Num_Reffil = static_cast<int>(data.size());
  if (S.Job.Geometry < 0 || S.Job.Geometry > 5) return fail(S, "Diffractometer Geometry not known!");
  struct Layout {
    std::size_t count;
    std::array<int, 6> words;
    const char* message;
  };
  static const std::array<Layout, 5> layouts{{
      {3, {3, 4, 5}, "Error reading the angles for (bisecting geometry)"},
      {4, {1, 3, 4, 5}, "Error reading the angles for (4C+0D)"},
      {6, {1, 3, 4, 5, 6, 7}, "Error reading the angles for (4C+2D)"},
      {3, {1, 2, 3}, "Error reading the angles for (NB+0D)"},
      {5, {1, 2, 3, 6, 7}, "Error reading the angles for (NB+2D)"},
  }};
  if (S.Job.Geometry <= 4) {
    const Layout& lay = layouts[static_cast<std::size_t>(S.Job.Geometry)];
    for (std::size_t i = 0; i < data.size(); ++i) {
      const std::vector<double> v = leading_numbers(data[i]);
      if (v.size() != lay.count) return fail(S, lay.message);
      for (std::size_t j = 0; j < lay.count; ++j)
        S.Job.Angfil_Records[i][static_cast<std::size_t>(lay.words[j] - 1)] = v[j];
    }
  }
  S.Job.Angles_Mode = true;
  return true;
}

}  // namespace

void READ_INPUT_FILE(Zendrel_State& S) {
  S.Run.Error_Flag = false;
  S.Run.File_Refused = false;
  S.Job.Angles_Mode = false;
  S.Job.ED_Mode = false;
  write_banner();
  if (trim_right(S.Run.Input_File).empty()) {
    S.Run.Error_Flag = true;
    return;
  }
  KSX_Structure_Input::File_Lines_Type file;
  // The cell is read into an empty record: whether the reader made a cell of it shows in the cell
  // module's error and the volume. A cell not read keeps the last file's, as before.
  const KSX_Crystal_Metrics::Cell_Type last_cell = S.Job.Current_Cell;
  S.Job.Current_Cell = {};
  KSX_Crystal_Metrics::init_err_crys();
  KSX_Structure_Input::Read_Xtal_Structure_File(trim_right(S.Run.Input_File), S.Job.Current_Cell, S.Job.Space_Group, S.Job.Atom_List,
                                                std::string("KXF"), std::nullopt, nullptr, &file);
  std::optional<std::string> no_cell;
  if (KSX_Crystal_Metrics::Crys_Error || !(S.Job.Current_Cell.cell_volume > 0.0) ||
      !std::isfinite(S.Job.Current_Cell.cell_volume)) {
    no_cell = trim_left(trim_right(KSX_Crystal_Metrics::Crys_Error ? KSX_Crystal_Metrics::Crys_Error_Text
                                                                   : KSX_Structure_Input::Input_Error_Text));
    S.Job.Current_Cell = last_cell;
  }
  Lines lines = file.Line;
  if (file.N_Lines >= 0 && static_cast<std::size_t>(file.N_Lines) < lines.size())
    lines.resize(static_cast<std::size_t>(file.N_Lines));

  {
    const Hit h = find_key(lines, 1, "TITLE");
    S.Job.Title = h.found ? h.rest.substr(0, std::min<std::size_t>(h.rest.size(), 80)) : "";
  }
  if (!read_cells(S, lines)) return;
  // A CELL line the reader could not make a cell of would leave the last file's crystal drawn as
  // if this file had been taken: the file is refused, saying why.
  if (const auto bad = unusable_cell(lines, no_cell)) {
    S.Run.File_Refused = true;
    fail(S, "The file " + trim_right(S.Run.Input_File) + " was not taken: the cell of line " +
                std::to_string(bad->first) + " cannot be used" + (bad->second.empty() ? "" : " (" + bad->second + ")"));
    return;
  }
  // The library marks a group it was not given with the Laue class "?".
  if (trim_right(S.Job.Space_Group.Laue).empty() || trim_right(S.Job.Space_Group.Laue) == "?") {
    const Hit h = find_key(lines, 1, "LAUE");
    S.Job.Laue_Class = h.found ? h.rest.substr(0, std::min<std::size_t>(h.rest.size(), 5)) : "";
  }
  {
    const Hit h = find_key(lines, 1, "RADIATION");
    S.Job.Radiation = h.found ? SU::l_case(h.rest.substr(0, std::min<std::size_t>(h.rest.size(), 10))) : "";
  }
  S.Job.Dmax = 50.0;
  S.Job.Dmin = 1.0;
  for (const char* key : {"D_MIN", "DMIN"}) {
    const Hit h = find_key(lines, 1, key);
    const std::vector<double> v = h.found ? leading_numbers(h.rest) : std::vector<double>{};
    if (v.empty()) continue;
    // 1/d_min bounds every list: a value that is not positive gives none and is refused.
    if (!(v[0] > 0.0)) {
      fail(S, "The resolution d_min must be positive: " + trim_right(S.Run.Input_File) + ", line " + std::to_string(h.line));
      return;
    }
    S.Job.Dmin = v[0];
    break;
  }
  for (int c = 0; c < 3; ++c) S.Job.Xyz_Limits[c] = {-1.0 / S.Job.Dmin, 1.0 / S.Job.Dmin};
  S.Job.Wavelength = 1.54056;
  if (find_key(lines, 1, "WAVE").found) {
    const std::vector<double> v = key_numbers(lines, "WAVE");
    if (v.size() > 1) {
      fail(S, "Error reading the Wavelength");
      return;
    }
    if (v.size() == 1) S.Job.Wavelength = v[0];
  } else if (std::vector<double> v = key_numbers(lines, "LAMBDA"); !v.empty()) {
    S.Job.Wavelength = v[0];
  }
  read_detector(S, lines);

  int last_count = -1;
  const int before = S.Job.Reflections.nref;
  if (!read_hklfil(S, lines, last_count)) return;
  const bool hkl_read = !trim_right(key_file_name(lines, "HKLFIL")).empty();
  (void)before;
  structure_factors(S, hkl_read ? S.Job.Reflections.nref : 0, last_count);
  if (S.Run.Error_Flag) return;

  if (!read_reffil(S, lines)) return;
  S.Job.Det_Sample_Dist = 0.0;
  {
    const std::vector<double> v = key_numbers(lines, "DETSAMP");
    if (v.size() > 1) {
      fail(S, "Error reading the Distance between Detector and Sample");
      return;
    }
    if (v.size() == 1) S.Job.Det_Sample_Dist = v[0];
  }
  S.Job.Geometry = -1;
  {
    const std::vector<double> v = key_numbers(lines, "DIFGEOM");
    if (v.size() > 1) {
      fail(S, "Error reading the Diffractometer Geometry");
      return;
    }
    if (v.size() == 1) S.Job.Geometry = static_cast<int>(v[0]);
  }
  if (!read_eldfil(S, lines)) return;
  read_angfil(S, lines);
}

}  // namespace zendrel
