#include "tavrel/reader/reader_data.h"
#include "tavrel/results/structure_viewer.h"

#include <array>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/results/final_output_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

struct Colour {
  const char* Name;
  double R, G, B;
};

constexpr std::array<Colour, 19> Colour_Table{{
    {"BLACK", 0, 0, 0},         {"WHITE", 1, 1, 1},         {"YELLOW", 1, 1, 0},
    {"RED", 1, 0, 0},           {"GREEN", 0, 1, 0},         {"BLUE", 0, 0, 1},
    {"GREY", 0.5, 0.5, 0.5},    {"VIOLET", 0.9, 0.5, 0.9},  {"CYAN", 0, 1, 1},
    {"BROWN", 0.54, 0.27, 0.07}, {"DARKGREEN", 0, 0.39, 0}, {"SEAGREEN", 0.18, 0.54, 0.34},
    {"ORANGE", 1, 0.64, 0},     {"SALMON", 0.97, 0.5, 0.44}, {"PINK", 1, 0.75, 0.79},
    {"DEEPPINK", 1, 0.08, 0.57}, {"MAGENTA", 1, 0, 1},      {"PURPLE", 0.63, 0.12, 0.94},
    {"GOLD", 1, 0.84, 0},
}};

const std::string Default_Box = "BOX   -0.15  1.15   -0.15  1.15    -0.15  1.15 ";

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// 1-based position of key in s, 0 when absent.
std::size_t pos1(const std::string& s, const std::string& key) {
  const std::size_t p = s.find(key);
  return p == std::string::npos ? 0 : p + 1;
}

// Characters from..to (1-based, inclusive) of s; empty when the range is empty.
std::string part(const std::string& s, std::size_t from, std::size_t to) {
  if (from < 1) from = 1;
  if (to > s.size()) to = s.size();
  if (to < from) return {};
  return s.substr(from - 1, to - from + 1);
}

void put(int unit, const std::string& line) { file_units::write_line(unit, line); }

// The atom's display text: its control-file line from the "#" on.
std::string display_text(int k) {
  const std::string& t = Atom_Text(k);
  const std::size_t h = t.find('#');
  return h == std::string::npos ? std::string(80, ' ') : fixfmt::pad(t.substr(h), 80);
}

// What follows the coordinates on an atom line: the display text after "#" up to the first
// structure keyword (BOND before CONN before POLY), with a colour name turned into RGBA.
std::string tail_text(const std::string& text) {
  const std::string u = upper(text);
  const std::size_t iB = pos1(u, "BOND"), iC = pos1(u, "CONN"), iP = pos1(u, "POLY"), iH = pos1(u, "#");
  const std::size_t end = iB ? iB - 1 : iC ? iC - 1 : iP ? iP - 1 : 80;
  std::string tail = fixfmt::pad(part(text, iH + 1, end), 132);
  if (upper(tail).find("COLOR") != std::string::npos) {
    std::size_t q = 0;
    const std::string rgba = Find_Colour(upper(tail), q);
    if (!rgba.empty()) tail = fixfmt::pad(tail.substr(0, q) + rgba, 132);
  }
  return tail;
}

// The element shown for a magnetic atom: characters 2 and 3 of its type, or 2 alone when 3 is
// a digit (MFE3 gives FE, MV3 gives V).
std::string display_element(const std::string& typ) {
  const std::string t = fixfmt::pad(typ, 4);
  if (t[2] >= '0' && t[2] <= '9') return t.substr(1, 1);
  return t.substr(1, 2);
}

void write_atom_part(int n, int offset, int unit, int mode) {
  const int nat = Phase_Flags(n).Nat;
  for (int i = 1; i <= nat; ++i) {
    const int k = offset + i;
    const bool magnetic_atom = Atom_N_t(k) == 1 || Atom_N_t(k) == 3;
    const std::string species = (mode == -10 && magnetic_atom) ? display_element(Atom_Typ(k)) : Atom_Typ(k);
    put(unit, "ATOM " + fixfmt::pad(Atom_Label(k), 6) + "  " + fixfmt::pad(species, 4) + "  " +
                  fixfmt::write("(3f9.5)", Atom_Params.Value(k, Slot_X), Atom_Params.Value(k, Slot_Y),
                                Atom_Params.Value(k, Slot_Z)) +
                  "  " + fixfmt::trimmed(tail_text(display_text(k))));
  }
  for (int i = 1; i <= nat; ++i) {
    const std::string text = display_text(offset + i);
    if (fixfmt::trimmed(text).empty()) continue;
    const std::string u = upper(text);
    for (const char* key : {"BOND", "CONN", "POLY"})
      if (const std::size_t q = pos1(u, key)) put(unit, text.substr(q - 1));
  }
}

}  // namespace

std::string Find_Colour(const std::string& text, std::size_t& position) {
  for (int e = 18; e >= 0; --e) {
    const std::size_t q = text.find(fixfmt::pad(Colour_Table[e].Name, 9));
    if (q == std::string::npos) continue;
    position = q;
    return fixfmt::write("(4f5.2)", Colour_Table[e].R, Colour_Table[e].G, Colour_Table[e].B, 1.0);
  }
  return {};
}

void Write_Phase_Vst(int n, int offset, int unit, int mode) {
  const std::string name = fixfmt::pad(Phase_Name(n), 164);
  const std::string uname = upper(name.substr(0, 132));
  std::string view, background;
  for (const char* key : {"ROTAX", "VIEW", "SVIEW", "ROTXYZ"})
    if (const std::size_t i = pos1(uname, key)) view = name.substr(i - 1, 132);
  if (!fixfmt::trimmed(view).empty()) {
    if (const std::size_t i = pos1(view, "BKG")) {
      background = view.substr(i + 2);
      view = view.substr(0, i - 1);
    }
  } else if (const std::size_t i = pos1(uname, "BKG")) {
    background = uname.substr(i + 2);
  }
  // A linked magnetic phase adds only its magnetic block to the nuclear phase's file.
  if (mode != 0 && mode != -1 && mode != -10) return;

  put(unit, "!   FILE for Vistrel: generated automatically by Tavrel ");
  put(unit, mode == -10 ? "!Title: " + fixfmt::trimmed(name) : "!Title: " + name);
  const std::string symbol = fixfmt::pad(Space_Group_Symbol(n), 20);
  if (mode == -10 && Phase_Flags(n).Isy == -1) {
    for (const std::string& stored : Sym_Lines(n)) {
      const std::string line = fixfmt::pad(stored, 256);
      if (line.find("MSYM") == std::string::npos) put(unit, "GENR " + fixfmt::trimmed(line.substr(4)));
    }
    if (Phase_Flags(n).Cen == 2) put(unit, "GENR -x,-y,-z");
    switch (symbol[0]) {
      case 'A': put(unit, "GENR x,y+1/2,z+1/2"); break;
      case 'B': put(unit, "GENR x+1/2,y,z+1/2"); break;
      case 'C': put(unit, "GENR x+1/2,y+1/2,z"); break;
      case 'I': put(unit, "GENR x+1/2,y+1/2,z+1/2"); break;
      case 'R':
        put(unit, "GENR x+2/3,y+1/3,z+1/3");
        put(unit, "GENR x+1/3 ,y+2/3,z+2/3");
        break;
      case 'F':
        put(unit, "GENR x+1/2,y+1/2,z");
        put(unit, "GENR x+1/2,y,z+1/2");
        break;
      default: break;
    }
  } else {
    put(unit, "SPACEG " + symbol);
  }

  const std::string cell_text = fixfmt::pad(Cell_Info(n), 80);
  const std::string ucell = upper(cell_text);
  const std::size_t b = pos1(ucell, "BOX"), h = pos1(ucell, "#");
  std::string after_angles, box = Default_Box;
  if (!b) {
    after_angles = h ? fixfmt::trimmed(part(cell_text, h + 1, 80)) : " DISPLAY MULTIPLE";
  } else {
    after_angles = fixfmt::trimmed(part(cell_text, h + 1, b - 1));
    box = fixfmt::trimmed(part(cell_text, b, 80));
  }
  std::string cell = "CELL ";
  for (int j = 1; j <= 3; ++j) cell += fixfmt::F(Phase_Cell_Value(n, j, 1), 12, 6);
  for (int j = 4; j <= 6; ++j) cell += fixfmt::F(Phase_Cell_Value(n, j, 1), 9, 4);
  put(unit, cell + "  " + after_angles);
  put(unit, box);
  if (!fixfmt::trimmed(view).empty()) put(unit, fixfmt::trimmed(view));
  if (!fixfmt::trimmed(background).empty()) {
    std::size_t q = 0;
    const std::string rgba = Find_Colour(fixfmt::pad(background, 132), q);
    if (!rgba.empty()) background = rgba;
    put(unit, "BKG " + fixfmt::trimmed(background));
  }
  // The magnetic block of modes -1 and -10 is not written yet.
  if (mode == 0 || mode == -10) write_atom_part(n, offset, unit, mode);
}

void Write_Structure_Files() {
  const std::string code = fixfmt::trimmed(File_Names(0));
  ksx::Array<int, 1> opened(NPHT);
  try {
    int offset = 0;
    for (int k = 1; k <= Nph; ++k) {
      const Phase_Flags_Type& f = Phase_Flags(k);
      const int jbt = std::abs(f.Jbt);
      // Phases drawn by the structure-drawing program and profile-matching phases get no file.
      if (f.Jvi != 1 && f.Jvi != 2 && jbt != 2 && jbt != 3) {
        int link = 0;
        if (jbt == 1 || jbt == 5) {
          const std::string key = fixfmt::pad("magph" + std::to_string(k), 7);
          for (int v = 1; v < k && !link; ++v)
            if (fixfmt::pad(Phase_Name(v), 164).find(key) != std::string::npos) link = v;
          // Appended only where the linked phase has a file of its own.
          if (link && !opened(link)) link = 0;
        }
        if (link) {
          Write_Phase_Vst(k, offset, 130 + link, link);
        } else {
          const std::string name = code + std::to_string(k) + ".vzm";
          if (file_units::open(130 + k, name, file_units::Mode::Replace) != file_units::IO_OK)
            Write_Message_Stop(" => Error opening file: " + name, true);
          opened(k) = 1;
          Write_Phase_Vst(k, offset, 130 + k, (jbt == 1 || jbt == 5) ? -1 : jbt == 10 ? -10 : 0);
        }
      }
      offset += f.Nat;
    }
  } catch (...) {
    for (int k = 1; k <= NPHT; ++k)
      if (opened(k)) file_units::close(130 + k, false);
    throw;
  }
  for (int k = 1; k <= Nph; ++k)
    if (opened(k)) Close_Result_File(130 + k);
}

}  // namespace tavrel
