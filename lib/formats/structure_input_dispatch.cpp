// Structure-file dispatcher: a structure file read once and handed to the reader of its format;
// and the listing of the phases (data blocks) of CIF and control files by name and line range.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_input_pcr_detail.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;
namespace pd = pcr_detail;

constexpr std::size_t Dispatch_Width = 132;
constexpr std::size_t Cif_Width = 150;
constexpr std::size_t Cif_Line_Width = 2048;
constexpr std::size_t Pcr_Width = 80;

void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}


std::string left_adjusted(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

// The lines of a file read whole, each cut to width characters (trailing blanks dropped).
void cut_lines(std::vector<std::string>& lines, std::size_t width) {
  for (auto& l : lines) {
    if (l.size() > width) l.resize(width);
    l.resize(fixfmt::trim_right(l).size());
  }
}

// Number of phases the caller's arrays hold.
int room_of(const std::vector<std::string>& names, const ksx::Matrix<int>& phase_lines) {
  if (phase_lines.extent(1) < 2) return 0;
  return std::min(static_cast<int>(names.size()), phase_lines.extent(2));
}

int& first_line(ksx::Matrix<int>& m, int k) { return m(m.lbound(1), m.lbound(2) + k - 1); }
int& last_line(ksx::Matrix<int>& m, int k) { return m(m.lbound(1) + 1, m.lbound(2) + k - 1); }

void clear_listing(int& n_phases, std::vector<std::string>& names, ksx::Matrix<int>& phase_lines) {
  Init_Err_Input();
  n_phases = 0;
  std::fill(names.begin(), names.end(), std::string());
  phase_lines.fill(0);
}

// Clears the listing and reads the file named into lines of width characters; false, with the
// error set, when it has no lines or cannot be read.
bool listing_lines(const std::string& File_Name, int& n_phases, std::vector<std::string>& names,
                   ksx::Matrix<int>& phase_lines, std::size_t width, std::string& name,
                   std::vector<std::string>& lines) {
  clear_listing(n_phases, names, phase_lines);
  name = fixfmt::trimmed(File_Name);
  su::reading_all_lines(name, lines);
  if (lines.empty()) {
    set_error("No lines were readen for " + name + " !!");
    return false;
  }
  cut_lines(lines, width);
  return true;
}

std::string room_message(const std::string& name, int room) {
  return " => The file " + name + " holds more phases than the " + std::to_string(room) +
         " the phase arrays hold";
}

}  // namespace

void Read_Xtal_Structure_File(const std::string& File_Name, Cell_Type& Cell, SpaceGroup_Type& SpG,
                              Xtal_Atom_List_Type& Atoms, std::optional<std::string> Mode,
                              std::optional<int> Phase, Job_Description_Type* Job_Info,
                              File_Lines_Type* File_List, std::optional<std::string> Frame) {
  if (File_List) *File_List = File_Lines_Type{};
  if (Job_Info) *Job_Info = Job_Description_Type{};
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms = Xtal_Atom_List_Type{};
  Init_Err_Input();

  const std::string name = fixfmt::trimmed(File_Name);
  std::vector<std::string> lines;
  su::reading_all_lines(name, lines);
  const int n = static_cast<int>(lines.size());
  if (n <= 0) {
    set_error("The file " + name + " contains nothing");
    return;
  }
  std::string key = "   ";
  if (Mode) key = su::l_case(std::string_view(*Mode).substr(0, std::min<std::size_t>(3, Mode->size())));
  // A CIF line may hold 2048 characters; cut shorter, a loop row would lose its last values.
  cut_lines(lines, key == "cif" ? Cif_Line_Width : Dispatch_Width);
  if (File_List) {
    File_List->N_Lines = n;
    File_List->Line = lines;
  }

  if (key == "cif") {
    Read_Cif_Structure(lines, n, Cell, SpG, Atoms, Frame, Phase);
  } else if (key == "pcr") {
    Read_Pcr_Structure(lines, n, Cell, SpG, Atoms, Frame, Phase);
  } else if (key == "shx") {
    Read_Shx_Structure(lines, n, Cell, SpG, Atoms, Frame);
  } else {
    Read_KXF_Structure(lines, n, Cell, SpG, Atoms, Frame, Phase, Job_Info);
  }
}

void Locate_Phases_In_File(const std::string& File_Name, int& N_Phases,
                           std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines) {
  clear_listing(N_Phases, Phase_Names, Phase_Lines);
  const std::string name = fixfmt::trimmed(File_Name);
  const auto dot = file_names::last_dot(name);
  if (dot == std::string::npos) {
    set_error("No extension was found in the name of the file!");
    return;
  }
  const std::string ext = su::u_case(fixfmt::pad(std::string_view(name).substr(dot + 1), 3));
  if (ext == "CIF") {
    Locate_Cif_Phases(name, N_Phases, Phase_Names, Phase_Lines);
  } else if (ext == "PCR") {
    Locate_Pcr_Phases(name, N_Phases, Phase_Names, Phase_Lines);
  } else {
    set_error("Extension for this file not valid!");
  }
}

void Locate_Cif_Phases(const std::string& File_Name, int& N_Phases,
                       std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines) {
  std::string name;
  std::vector<std::string> lines;
  if (!listing_lines(File_Name, N_Phases, Phase_Names, Phase_Lines, Cif_Width, name, lines)) return;
  const int n = static_cast<int>(lines.size());
  const int room = room_of(Phase_Names, Phase_Lines);
  // A block opens on a line that, left-adjusted, begins with "data_", is no comment and does
  // not name the global block.
  for (int i = 1; i <= n; ++i) {
    const std::string l = left_adjusted(lines[i - 1]);
    if (l.empty() || l[0] == '#' || l.find("data_global") != std::string::npos) continue;
    if (l.rfind("data_", 0) != 0) continue;
    if (N_Phases == room) {
      // The blocks found so far keep their listing; the last one ends where the next begins.
      if (N_Phases > 0) last_line(Phase_Lines, N_Phases) = i - 1;
      set_error(room_message(name, room));
      return;
    }
    ++N_Phases;
    first_line(Phase_Lines, N_Phases) = i;
    Phase_Names[N_Phases - 1] = fixfmt::trimmed(l.substr(5));
    if (N_Phases > 1) last_line(Phase_Lines, N_Phases - 1) = i - 1;
  }
  if (N_Phases > 0) last_line(Phase_Lines, N_Phases) = n;
}

void Locate_Pcr_Phases(const std::string& File_Name, int& N_Phases,
                       std::vector<std::string>& Phase_Names, ksx::Matrix<int>& Phase_Lines) {
  std::string name;
  std::vector<std::string> lines;
  if (!listing_lines(File_Name, N_Phases, Phase_Names, Phase_Lines, Pcr_Width, name, lines)) return;
  const int n = static_cast<int>(lines.size());
  const int room = room_of(Phase_Names, Phase_Lines);
  // Every column starts as the whole file, also those beyond the room of the names.
  const int columns = Phase_Lines.extent(1) < 2 ? 0 : Phase_Lines.extent(2);
  for (int k = 1; k <= columns; ++k) {
    first_line(Phase_Lines, k) = 1;
    last_line(Phase_Lines, k) = n;
  }

  N_Phases = pd::announced_phases(lines, n);
  if (N_Phases == 0) {
    set_error(" No Phase information was found in this PCR file. Please, check it! ");
    return;
  }
  const std::vector<int> starts = pd::phase_starts(lines, n, N_Phases);
  const int stored = std::min(static_cast<int>(starts.size()), room);
  for (int k = 1; k <= stored; ++k) {
    first_line(Phase_Lines, k) = starts[k - 1];
    Phase_Names[k - 1] = fixfmt::trimmed(left_adjusted(lines[starts[k - 1] - 1]));
  }
  if (static_cast<int>(starts.size()) != N_Phases) {
    set_error(" Locating Phases failed in this PCR. Please, check it!");
    return;
  }
  for (int k = 1; k < stored; ++k) last_line(Phase_Lines, k) = starts[k] - 1;
  if (stored < N_Phases) {
    if (stored > 0) last_line(Phase_Lines, stored) = starts[stored] - 1;
    set_error(room_message(name, room));
    return;
  }
  if (stored > 0) last_line(Phase_Lines, stored) = n;
}

}  // namespace KSX_Structure_Input
