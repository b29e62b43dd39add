// Structure files into a new control data set: SHELX instruction and result files, CIF and the
// editor's free keyword file. Each file is read and checked completely before the control data
// are touched, so a file that cannot be imported leaves the data held as they were: reset to
// the defaults first, the work loaded and not saved would be lost to a file that was refused.
// A file without a cell (or with one that closes no cell) is refused, not taken over as a zero
// cell: the cell record and the betas built from it would be garbage (divisions by zero).
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "formats/cif_tokenizer.h"
#include "formats/ksx_structure_input.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/messages.h"
#include "tavrel/model/control_limits.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
namespace met = KSX_Crystal_Metrics;
namespace inp = KSX_Structure_Input;
namespace su = KSX_String_Utilities;

constexpr int Max_Atoms = tavrel::NATS;
// 8 pi^2 itself: the 78.956825 of the older table disagrees with it from the fifth decimal on
// (a plainly wrong Biso for a large U).
const double Eight_Pi2 = 8.0 * std::acos(-1.0) * std::acos(-1.0);

struct Imported_Atom {
  std::string Label, Typ;
  std::array<double, 3> X{};
  double Biso = 0.0, Occ = 1.0;
  int N_t = 0;
  std::array<double, 6> Betas{};
};

struct Imported_Structure {
  std::string Title;
  bool Phase_Name_From_Title = true;
  std::array<double, 6> Cell{};
  std::string Symbol;  // space-group symbol of the phase, 20 characters
  std::optional<double> Lambda;
  std::vector<Imported_Atom> Atoms;
};

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(b));
}

std::string first(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

// The lines of a text file, without their line ends; false when it cannot be opened. Lines
// are read whole, not cut to 80 or 132 characters: a cut line would drop the values past the
// cut without a word (a CIF loop then reads every later value one column off).
bool file_lines(const std::string& file, std::vector<std::string>& lines) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  lines.clear();
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  return true;
}

// The first line (1-based) that holds word, compared in upper case; 0 when none.
int line_of(const std::vector<std::string>& lines, const std::string& word) {
  const std::string w = su::u_case(word);
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (su::u_case(lines[i]).find(w) != std::string::npos) return static_cast<int>(i + 1);
  return 0;
}

// The second line of an import's failure: the file and line, so that the user finds what to mend.
std::string where(const std::string& file, int line) {
  return " => File: " + file + (line > 0 ? ", line " + std::to_string(line) : std::string());
}

// A cell the refinement program can set up: positive edges, angles that close a cell.
bool sound_cell(const std::array<double, 6>& c) {
  for (int k = 0; k < 6; ++k)
    if (!(c[k] > 0.0) || !std::isfinite(c[k])) return false;
  for (int k = 3; k < 6; ++k)
    if (c[k] >= 180.0) return false;
  met::Cell_Type cell;
  met::init_err_crys();
  met::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  const bool ok = !met::Crys_Error;
  met::init_err_crys();
  return ok;
}

met::Cell_Type cell_record(const std::array<double, 6>& c) {
  met::Cell_Type cell;
  // Called on cells that sound_cell (above) accepted: it cannot fail.
  met::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, cell);
  met::init_err_crys();
  return cell;
}

// The group of a symbol as the refinement program's reader builds it; false when unknown.
bool symbol_builds(const std::string& symbol) {
  sym::SpaceGroup_Type g;
  sym::init_err_symm();
  std::string s = trim(symbol);
  if (s.empty()) return false;
  if (su::u_case(s.substr(0, std::min<std::size_t>(4, s.size()))) == "HALL")
    sym::Set_SpaceGroup(trim(s.substr(4)), g, nullptr, std::nullopt, "HAL");
  else
    sym::Set_SpaceGroup(s, g);
  const bool ok = !sym::Symm_Error;
  sym::init_err_symm();
  return ok;
}

// The group built from operator texts as generators, named by its Hall symbol.
bool group_from_operators(const std::vector<std::string>& ops, sym::SpaceGroup_Type& g) {
  sym::init_err_symm();
  sym::Set_SpaceGroup(" ", g, &ops, static_cast<int>(ops.size()), "GEN");
  if (!sym::Symm_Error) sym::get_hallsymb_from_gener(g);
  const bool ok = !sym::Symm_Error;
  sym::init_err_symm();
  return ok;
}

// Checks shared by the three formats; the message naming the file and line, blank when sound.
std::string check_structure(const Imported_Structure& s, const std::string& file,
                            const std::vector<std::string>& lines, const std::string& cell_word,
                            const std::string& group_word) {
  if (!sound_cell(s.Cell))
    return "Cannot read Cell parameters!\r" + where(file, line_of(lines, cell_word));
  // A symbol the setter cannot build leaves the phase without a group: its sites and the
  // constraints applied at saving would be worked out on a group not set up (a plainly wrong
  // result), and the file saved would be one the refinement program refuses.
  if (!symbol_builds(s.Symbol))
    return "Cannot set up the space group \"" + trim(s.Symbol) + "\"\r" + where(file, line_of(lines, group_word));
  // A blank label or type would leave the atom line of the control file unreadable.
  for (std::size_t i = 0; i < s.Atoms.size(); ++i) {
    const Imported_Atom& a = s.Atoms[i];
    if (trim(a.Label).empty() || trim(a.Typ).empty())
      return "Atom " + std::to_string(i + 1) + (trim(a.Label).empty() ? std::string() : " " + trim(a.Label)) +
             " has no " + (trim(a.Label).empty() ? "label" : "scattering type") + "\r" +
             where(file, trim(a.Label).empty() ? 0 : line_of(lines, trim(a.Label)));
  }
  // The atom table holds Max_Atoms atoms: more would be stored past its end.
  if (s.Atoms.size() > static_cast<std::size_t>(Max_Atoms))
    return "Too many atoms: " + std::to_string(s.Atoms.size()) + " (at most " + std::to_string(Max_Atoms) + ")\r" +
           where(file, 0);
  return {};
}

// Hermann-Mauguin symbol of a group, as the phase's symbol.
std::string hm_of(const sym::SpaceGroup_Type& g) { return first(trim(g.HM_Symbol), 20); }

// SHELX ---------------------------------------------------------------------------------------

std::vector<std::string> centring_texts(int latt) {
  switch (std::abs(latt)) {
    case 2: return {"X+1/2,Y+1/2,Z+1/2"};
    case 3: return {"X+2/3,Y+1/3,Z+1/3", "X+1/3,Y+2/3,Z+2/3"};
    case 4: return {"X,Y+1/2,Z+1/2", "X+1/2,Y,Z+1/2", "X+1/2,Y+1/2,Z"};
    case 5: return {"X,Y+1/2,Z+1/2"};
    case 6: return {"X+1/2,Y,Z+1/2"};
    case 7: return {"X+1/2,Y+1/2,Z"};
    default: return {};
  }
}

std::string read_shelx(const std::vector<std::string>& lines, const std::string& file, Imported_Structure& s) {
  const int last = static_cast<int>(lines.size());
  int n = 1;
  std::string title;
  inp::Get_Shx_Title(lines, n, last, title);
  s.Title = fixfmt::trimmed(title);
  double lambda = 0.0;
  inp::Get_Shx_Cell(lines, n, last, s.Cell, nullptr, &lambda);
  // Without a CELL card the card reader leaves its defaults, which are no cell.
  bool has_cell = false;
  for (const std::string& l : lines) has_cell = has_cell || su::u_case(trim(l).substr(0, 5)) == "CELL ";
  if (!has_cell) return "Cannot read Cell parameters!\r" + where(file, 0);
  s.Lambda = lambda;
  int latt = 1;
  inp::Get_Shx_Latt(lines, n, last, latt);
  // Operator texts are kept whole, not cut to 40 characters: a cut operator would build another
  // group, or none.
  std::vector<std::string> ops(48);
  int nsymm = 0;
  inp::Get_Shx_Symm(lines, n, last, nsymm, ops);
  // Without SYMM cards the later cards are searched from the first line.
  if (nsymm == 0) n = 1;
  ops.resize(static_cast<std::size_t>(std::max(nsymm, 0)));
  if (latt > 0) ops.push_back("-X,-Y,-Z");
  for (const std::string& t : centring_texts(latt)) ops.push_back(t);
  sym::SpaceGroup_Type g;
  if (!group_from_operators(ops, g))
    return "Cannot set up the space group of the LATT and SYMM cards\r" + where(file, line_of(lines, "SYMM"));
  s.Symbol = hm_of(g);
  std::vector<std::string> sfac(15);
  int nsfac = 0;
  inp::Get_Shx_Sfac_Unit(lines, n, last, nsfac, sfac);
  sfac.resize(static_cast<std::size_t>(std::max(nsfac, 0)));
  std::vector<double> fvar(10);
  int nfvar = 0;
  inp::Get_Shx_Fvar(lines, n, last, nfvar, fvar);
  if (!sound_cell(s.Cell)) return "Cannot read Cell parameters!\r" + where(file, line_of(lines, "CELL"));
  const met::Cell_Type cell = cell_record(s.Cell);
  inp::Xtal_Atom_List_Type list;
  inp::Get_Shx_Atoms(lines, n, last, nfvar, fvar, sfac, cell, list);
  for (const auto& a : list.Atom) {
    Imported_Atom m;
    m.Label = first(trim(a.Label), 6);
    m.Typ = first(trim(a.Chem_Symbol), 2);
    m.X = a.X;
    m.Occ = a.Occ;
    if (a.Thermal_Type == "aniso") {
      m.N_t = 2;
      m.Betas = met::convert_u_betas(a.U, cell);
    }
    m.Biso = Eight_Pi2 * a.Ueq;
    if (m.Biso < 0.0) m.Biso = 1.0;
    s.Atoms.push_back(m);
  }
  return check_structure(s, file, lines, "CELL", "LATT");
}

// CIF -----------------------------------------------------------------------------------------

std::string read_cif(const std::vector<std::string>& lines, const std::string& file, Imported_Structure& s) {
  const int last = static_cast<int>(lines.size());
  int n = 1;
  std::string title;
  inp::Get_Cif_Title(lines, n, last, title);
  s.Title = fixfmt::trimmed(title);
  n = 1;
  inp::Get_Cif_Cell(lines, n, last, s.Cell);
  // Without the six items the item reader leaves its defaults, which are no cell. An item counts
  // only as a CIF data name with a number, not as a text in a comment or a quoted value.
  int first_hit = 0;  // the line of the first cell item found, named when another is missing
  bool all = true;
  for (const char* item : {"_cell_length_a", "_cell_length_b", "_cell_length_c", "_cell_angle_alpha",
                           "_cell_angle_beta", "_cell_angle_gamma"}) {
    int hit = 0;
    std::string value;
    if (!inp::cif_detail::find_item(lines, 1, last, item, hit, value)) {
      all = false;
      continue;
    }
    if (first_hit == 0 || hit < first_hit) first_hit = hit;
    if (value.empty() || value == "?" || value == ".")
      return "Cannot read Cell parameters!\r" + where(file, hit);
  }
  if (!all) return "Cannot read Cell parameters!\r" + where(file, first_hit);
  if (!sound_cell(s.Cell)) return "Cannot read Cell parameters!\r" + where(file, line_of(lines, "_cell_length_a"));
  const met::Cell_Type cell = cell_record(s.Cell);
  sym::SpaceGroup_Type g;
  std::string hm, hall;
  n = 1;
  inp::Get_Cif_HM(lines, n, last, hm);
  hm = trim(hm);
  int group_line = line_of(lines, "_name_H-M");
  bool built = false;
  sym::init_err_symm();
  if (!hm.empty()) {
    sym::Set_SpaceGroup(hm, g);
    built = !sym::Symm_Error;
  } else {
    n = 1;
    inp::Get_Cif_Hall(lines, n, last, hall);
    hall = trim(hall);
    group_line = line_of(lines, "_name_Hall");
    if (!hall.empty()) {
      // Built as a Hall symbol: by the setter's own guess a Hall symbol that is also a
      // Hermann-Mauguin one is read as that, and "P 2" (two-fold along c) would become P 1 2 1,
      // another group than the file's (a plainly wrong structure).
      sym::Set_SpaceGroup(hall, g, nullptr, std::nullopt, "HAL");
      built = !sym::Symm_Error;
    } else {
      // Kept whole, as the SHELX operators are.
      std::vector<std::string> ops(192);
      int nops = 0;
      n = 1;
      inp::Get_Cif_Symm(lines, n, last, nops, ops);
      ops.resize(static_cast<std::size_t>(std::max(nops, 0)));
      group_line = line_of(lines, "_pos_as_xyz");
      if (group_line == 0) group_line = line_of(lines, "_operation_xyz");
      // No operator read is no group: built from none, the group would be P 1, and a file that
      // names its group under items the reader does not know would lose its symmetry without a
      // word (a plainly wrong structure).
      built = !ops.empty() && group_from_operators(ops, g);
    }
  }
  sym::init_err_symm();
  if (!built)
    return "Cannot set up the space group" + (hm.empty() ? hall.empty() ? std::string() : " \"" + hall + "\"" : " \"" + hm + "\"") +
           "\r" + where(file, group_line);
  s.Symbol = hm_of(g);
  inp::Xtal_Atom_List_Type list;
  int natoms = 0;
  n = 1;
  inp::Get_Cif_Atoms(lines, n, last, natoms, list);
  const int general = std::max(g.Multiplicity, 1);
  for (int i = 0; i < natoms && i < static_cast<int>(list.Atom.size()); ++i) {
    const auto& a = list.Atom[static_cast<std::size_t>(i)];
    Imported_Atom m;
    m.Label = first(trim(a.Label), 6);
    std::string typ = first(a.Species, 4);
    for (char& c : typ)
      if ((c >= '0' && c <= '9') || c == '+' || c == '-') c = ' ';
    m.Typ = trim(typ);
    m.X = a.X;
    m.Occ = a.Occ * sym::get_multip_pos(a.X, g) / general;
    if (a.Thermal_Type == "aniso") {
      m.N_t = 2;
      m.Betas = met::convert_u_betas(a.U, cell);
      m.Biso = 0.0;
    } else {
      m.Biso = a.Biso;
    }
    s.Atoms.push_back(m);
  }
  return check_structure(s, file, lines, "_cell_length_a", "_name_H-M");
}

// Free keyword file ---------------------------------------------------------------------------

std::string read_ascii(const std::vector<std::string>& lines, const std::string& file, Imported_Structure& s) {
  const int last = static_cast<int>(lines.size());
  s.Phase_Name_From_Title = false;
  int n = 1;
  std::string text;
  su::read_key_str(lines, n, last, "title", text);
  s.Title = fixfmt::trimmed(text);
  n = 1;
  std::vector<double> values;
  std::vector<int> ints;
  int count = 0;
  su::read_key_value(lines, n, last, "cell", values, ints, count);
  if (count != 6) return "Cannot read Cell parameters!\r" + where(file, line_of(lines, "cell"));
  for (int k = 0; k < 6; ++k) s.Cell[static_cast<std::size_t>(k)] = values[static_cast<std::size_t>(k)];
  if (!sound_cell(s.Cell)) return "Cannot read Cell parameters!\r" + where(file, line_of(lines, "cell"));
  n = 1;
  text.clear();
  su::read_key_str(lines, n, last, "spgr", text);
  s.Symbol = first(trim(text), 20);
  // Atom lines: label, species and up to five numbers.
  for (int pos = 1; pos <= last;) {
    int at = pos;
    std::string rest;
    su::read_key_str(lines, at, last, "atom", rest);
    pos = at + 1;
    std::string label, species;
    su::cutst(rest, nullptr, &label);
    su::cutst(rest, nullptr, &species);
    int nv = 0;
    su::GETNUM(rest, values, ints, nv);
    if (nv < 3) continue;
    Imported_Atom m;
    m.Label = first(label, 6);
    m.Typ = first(species, 2);
    m.X = {values[0], values[1], values[2]};
    m.Biso = nv >= 4 ? values[3] : 1.0;
    m.Occ = nv >= 5 ? values[4] : 1.0;
    s.Atoms.push_back(m);
  }
  return check_structure(s, file, lines, "cell", "spgr");
}

// Applying an import -------------------------------------------------------------------------

// Reads the control data back through the editor's reader from the writer's text, so that the
// imported data are held exactly as a saved and opened file would hold them (space group,
// site symmetry, codes): taken over as set, the phase's group would never be built, and the
// constraints applied at saving and the dialogs would work on a group not set up (a plainly
// wrong result). The failure text, blank on success.
std::string model_text() {
  auto& J = tavrel::job::Current();
  std::string text;
  J.Files.Editor_Writing = true;
  for (const std::string& l : tavrel::Control_File_Lines(J, 0, 0)) text += l + "\n";
  J.Files.Editor_Writing = false;
  return text;
}

std::string read_from_text(Scribon_State& S, const std::string& text) {
  auto& J = tavrel::job::Current();
  // In the temporary folder: the structure file's folder may be read-only.
  std::error_code ec;
  const std::string tmp =
      (std::filesystem::temp_directory_path(ec) / ("scribon_import_" + std::to_string(::getpid()) + ".pcr")).string();
  if (!platform::write_text_file(tmp, text)) return " => Error writing file: " + tmp;
  Control_Data_Defaults();
  J.Status.File_Names(0) = fixfmt::trimmed(S.Editor_State.File_Code);
  if (file_units::open(tavrel::Pcr_Unit, tmp, file_units::Mode::Read) != file_units::IO_OK) {
    platform::delete_file(tmp);
    return " => Error opening file: " + tmp;
  }
  J.Status.File_Names(1).clear();
  J.Reader.Pcr_Error = 0;
  J.Status.Run_Error = false;
  J.Reader.Editor_Reading = true;
  J.Codes.Editor_Beta_Codes = true;
  std::string failure;
  try {
    tavrel::Read_Control_File(J);
  } catch (const tavrel::Program_Stop& stop) {
    failure = fixfmt::trimmed(stop.Text);
    if (failure.empty()) failure = " => Error reading the imported structure";
  }
  J.Reader.Editor_Reading = false;
  J.Codes.Editor_Beta_Codes = false;
  file_units::close(tavrel::Pcr_Unit);
  platform::delete_file(tmp);
  if (failure.empty() && J.Status.Run_Error) failure = fixfmt::trimmed(J.Status.Run_Error_Text);
  if (failure.empty() && J.Reader.Pcr_Error != 0)
    for (const std::string& l : J.Reader.Pcr_Messages) failure += (failure.empty() ? "" : "\r") + fixfmt::trimmed(l);
  if (failure.empty()) {
    tavrel::Decode_Codes(J);
    tavrel::Encode_Codes(J);
  }
  return failure;
}

std::string settle_through_text(Scribon_State& S) { return read_from_text(S, model_text()); }

// Replaces the control data by the imported structure, under the code of the structure file;
// when the result cannot be read back, the data held before are put back and false returned.
bool apply_import(Scribon_State& S, const Imported_Structure& s, const std::string& code, const std::string& previous_folder) {
  auto& J = tavrel::job::Current();
  const std::string kept_text = model_text();
  const Editor_State_Type kept_state = S.Editor_State;
  const bool saved = S.Editor_State.Saved, new_file = S.Editor_State.New_File;
  // A new data set (defaults, arrays allocated), held as not yet saved; the main-dialog buttons
  // and the picture are left to the command that runs the import.
  New_Data_Set(S);
  S.Editor_State.Saved = saved;
  S.Editor_State.New_File = new_file;
  S.Editor_State.File_Code = code;
  // No stamp: the one of the file held before, compared with a control file of the new code,
  // would offer to read that file over the imported data (work not saved lost).
  S.Editor_State.Pcr_Stamp = {};
  J.Reader.Single_Layout = true;
  J.Control.Aut = true;
  J.Status.File_Names(1).clear();
  J.Control.Nph = 1;
  J.Control.Pattern_Count = 1;
  J.Control.Pcr = 1;
  J.Control.Contrib(1, 1) = 1;
  J.Control.Title = first("COMM " + s.Title, 150);
  if (s.Phase_Name_From_Title) J.Control.Phase_Name(1) = s.Title;
  for (int k = 1; k <= 6; ++k) {
    J.Control.Cell_Constants(1, k, 1) = s.Cell[static_cast<std::size_t>(k - 1)];
    J.Control.Phase_Pattern_Params.Value(1, tavrel::Slot_Cell + k - 1, 1) = s.Cell[static_cast<std::size_t>(k - 1)];
  }
  J.Control.Spg_Symbol(1) = s.Symbol;
  if (s.Lambda) {
    J.Control.Lambda1(1) = *s.Lambda;
    J.Control.Lambda2(1) = *s.Lambda;
    J.Control.Weight1(1) = 1.0;
    J.Control.Ratio(1) = 1.0;
  }
  J.Control.Phase_Flags(1).Nat = static_cast<int>(s.Atoms.size());
  for (std::size_t i = 0; i < s.Atoms.size(); ++i) {
    const Imported_Atom& a = s.Atoms[i];
    const int n = static_cast<int>(i + 1);
    J.Control.Atom_Label(n) = a.Label;
    J.Control.Atom_Typ(n) = a.Typ;
    for (int k = 0; k < 3; ++k) J.Control.Atom_Params.Value(n, tavrel::Slot_X + k) = a.X[static_cast<std::size_t>(k)];
    J.Control.Atom_Params.Value(n, tavrel::Slot_Biso) = a.Biso;
    J.Control.Atom_Params.Value(n, tavrel::Slot_Occ) = a.Occ;
    J.Control.Atom_N_t(n) = a.N_t;
    if (a.N_t == 2)
      for (int k = 0; k < 6; ++k) J.Control.Atom_Params.Value(n, tavrel::Slot_Beta + k) = a.Betas[static_cast<std::size_t>(k)];
  }
  const std::string failure = settle_through_text(S);
  if (!failure.empty()) {
    error_box(failure.substr(0, 700) + "\r => The structure could not be taken over; the data held are kept");
    S.Editor_State = kept_state;
    platform::change_folder(previous_folder);
    read_from_text(S, kept_text);
    Update_Status_Bar(S);
    return false;
  }
  Set_File_Menu_State(true);
  Update_Status_Bar(S);
  return true;
}

enum class Kind { Shelx, Cif, Ascii };

// Reads and checks the structure file; false (and the message shown) when it cannot be imported.
// A file that is not there is named in the message as missing (by default the file itself).
bool read_structure(Kind kind, const std::string& file, Imported_Structure& s, const std::string& missing = {}) {
  std::vector<std::string> lines;
  const bool there = platform::file_exists(file);
  if (!there || !file_lines(file, lines)) {
    error_box("The required input file wasn't found\r" + where(there || missing.empty() ? file : missing, 0));
    return false;
  }
  if (lines.empty()) {
    error_box("No lines could be read\r" + where(file, 0));
    return false;
  }
  const std::string failure = kind == Kind::Shelx ? read_shelx(lines, file, s)
                              : kind == Kind::Cif ? read_cif(lines, file, s)
                                                  : read_ascii(lines, file, s);
  if (!failure.empty()) {
    error_box(failure);
    return false;
  }
  return true;
}

// read_structure for the SHELX and CIF files of a code: a file that does not exist blanks the
// code (the data held stay as they are).
bool read_structure_of_code(Scribon_State& S, Kind kind, const std::string& file, Imported_Structure& s,
                            const std::string& missing = {}) {
  if (read_structure(kind, file, s, missing)) return true;
  if (kind != Kind::Ascii && !platform::file_exists(file)) S.Editor_State.File_Code.clear();
  return false;
}

// Reads and checks the structure file, then (unless edits not saved are to be kept) replaces
// the control data. False when nothing was imported.
bool import_file(Scribon_State& S, Kind kind, const std::string& file, const std::string& code) {
  Imported_Structure s;
  if (!read_structure_of_code(S, kind, file, s)) return false;
  // Replaced without a word, the work typed and not saved would be lost.
  if (!Keep_Unsaved_Model(S)) return false;
  return apply_import(S, s, code, platform::current_folder());
}

// The .ins file of the code, else its .res file; the .ins name (not there) when neither exists.
std::string shelx_file_of(const std::string& code) {
  if (platform::file_exists(code + ".ins")) return code + ".ins";
  if (platform::file_exists(code + ".res")) return code + ".res";
  return code + ".ins";
}

// The chosen path cut before its last "." when that dot is in the file's name: cut at a dot of a
// folder, the code would name another file (run.1/test would import run.ins of the folder above,
// or report it missing): a job other than the one named, without a word.
std::string code_of(const Scribon_State& S, const std::string& path) { return name_without_extension(S, fixfmt::trimmed(path)); }

// A structure-file selector; the chosen path, nullopt when cancelled.
std::optional<std::string> select(const std::string& filter, const std::string& initial) {
  std::string name = initial;
  pull_kit::WSelectFile(filter, 0, name, "Tavrel Editor Files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return std::nullopt;
  return fixfmt::trimmed(name);
}

// The selection and import of one kind; the working folder becomes the chosen file's folder,
// or stays where it was when nothing was imported.
void select_and_import(Scribon_State& S, Kind kind) {
  const std::string dir = trim(S.Editor_State.LastDirectory);
  const std::string& start = dir;
  std::optional<std::string> chosen;
  if (kind == Kind::Shelx) chosen = select("SHELX Input File|*.ins;*.res|", dir.empty() ? "" : dir + S.Editor_State.Dir_Sep);
  else if (kind == Kind::Cif) chosen = select("Crystallographic Input File|*.cif|", trim(start + S.Editor_State.Dir_Sep + "*.cif"));
  else chosen = select("Ascii Input File|*.*|", trim(start + S.Editor_State.Dir_Sep + "*.*"));
  if (!chosen) return;
  // The code becomes the structure file's only when its import succeeds: left naming that file
  // over the data held, a later Save would write those data over a control file of that name.
  const std::string folder = folder_of(S, *chosen);
  S.Editor_State.LastDirectory = folder;
  const std::string code = code_of(S, *chosen);
  const std::string file = kind == Kind::Shelx ? shelx_file_of(code) : kind == Kind::Cif ? code + ".cif" : *chosen;
  // The file is read, and edits not saved are asked about (replaced without a word, the work
  // typed and not saved would be lost), before the working folder moves.
  Imported_Structure s;
  if (read_structure_of_code(S, kind, file, s, kind == Kind::Shelx ? *chosen : std::string()) && Keep_Unsaved_Model(S)) {
    const std::string previous_folder = platform::current_folder();
    if (!folder.empty()) platform::change_folder(folder);
    apply_import(S, s, code, previous_folder);
  }
  Update_Status_Bar(S);
}

}  // namespace

void Select_Shelx_File(Scribon_State& S) { select_and_import(S, Kind::Shelx); }
void Select_Cif_File(Scribon_State& S) { select_and_import(S, Kind::Cif); }

void Import_Shelx_File(Scribon_State& S) {
  const std::string code = fixfmt::trimmed(S.Editor_State.File_Code);
  if (code.empty()) return;
  import_file(S, Kind::Shelx, shelx_file_of(code), code);
}

void Import_Cif_File(Scribon_State& S) {
  const std::string code = fixfmt::trimmed(S.Editor_State.File_Code);
  if (code.empty()) return;
  import_file(S, Kind::Cif, code + ".cif", code);
}

void Import_Ascii_File(Scribon_State& S, const std::string& file) { import_file(S, Kind::Ascii, fixfmt::trimmed(file), code_of(S, file)); }

void Select_Ascii_File(Scribon_State& S) { select_and_import(S, Kind::Ascii); }

}  // namespace scribon
