// Readers of molecule blocks (from lines held in memory and from an open file) and of the free
// atoms of a molecular crystal.
#include <algorithm>
#include <cctype>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;
namespace su = KSX_String_Utilities;

constexpr std::size_t Line_Width = 150;
constexpr std::size_t Word_Width = 20;

// Only blanks are removed. The test for npos is needed because substr from npos would throw on a
// text that is empty or all blanks.
std::string left_adjusted(std::string_view s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string() : std::string(s.substr(p));
}

std::string first_chars(std::string_view s, std::size_t n) {
  return std::string(s.substr(0, std::min(n, s.size())));
}

// The text before the first "!".
std::string without_comment(const std::string& s) {
  const auto p = s.find('!');
  return fixfmt::trimmed(p == std::string::npos ? s : s.substr(0, p));
}

// The lines of one block, from lines in memory (Start .. End) or from a file open on a unit.
struct Block_Source {
  // A null lines pointer is what selects reading from the unit. start points to the caller's own
  // 1-based line counter, so reading a block moves that counter on.
  const std::vector<std::string>* lines = nullptr;
  int* start = nullptr;
  int end = 0;
  int unit = -1;

  bool from_file() const { return lines == nullptr; }

  // One raw line made ready: the file's record cut to 150 characters and then left-adjusted;
  // a line in memory left-adjusted and then cut. False at the end of the input.
  bool raw(std::string& out) {
    if (from_file()) {
      std::string rec;
      if (file_units::read_line(unit, rec) != file_units::IO_OK) return false;
      // Leading blanks count towards the 150 characters here: a record indented by 10 blanks keeps
      // at most 140 characters of text, while the same line in memory keeps 150.
      out = fixfmt::trimmed(left_adjusted(first_chars(rec, Line_Width)));
      return true;
    }
    // The counter moves before the line is taken, so after a successful call it names the line
    // just returned, and the vector index is one less.
    ++*start;
    const int last = std::min(end, static_cast<int>(lines->size()));
    if (*start > last) {
      // Calls repeated after the end leave the counter no further than one past End.
      if (*start > end + 1) *start = end + 1;
      return false;
    }
    out = fixfmt::trimmed(first_chars(left_adjusted((*lines)[*start - 1]), Line_Width));
    return true;
  }

  // The next line of the block: comment lines passed over, the text from "!" dropped.
  bool next(std::string& out) {
    // A blank line is not passed over: it ends the loop, comes back as an empty text and counts as
    // a line of the block.
    do {
      if (!raw(out)) return false;
    } while (!out.empty() && out[0] == '!');
    out = without_comment(out);
    return true;
  }

  // Lines the block may still take after the current one (from memory only).
  int remaining() const { return std::min(end, static_cast<int>(lines->size())) - *start; }

  // The header line. From memory the search starts with the start line itself.
  bool header(std::string& out) {
    if (!from_file()) *start = std::max(*start, 1) - 1;
    while (raw(out))
      if (su::u_case(first_chars(out, 4)) == "MOLE") return true;
    return false;
  }
};

// The words of a text (quoted parts one word), each cut to 20 characters.
std::vector<std::string> words_of(const std::string& text, int capacity, int& count) {
  // The cut comes after the splitting, so a long word loses its tail but does not spill into the
  // next word. The molecule name is limited to 20 characters in this way.
  std::vector<std::string> w(static_cast<std::size_t>(capacity));
  su::getword(text, w, count);
  for (auto& s : w) s = first_chars(s, Word_Width);
  return w;
}

// The numbers read from the left of text until its first word that is not a number.
int numbers_of(std::string_view text, std::vector<double>& v, std::vector<int>& iv) {
  // Both arrays go in with ten zeros, so callers can index positions beyond the numbers found.
  // They must still use the returned count to tell a zero that was read from one that was filled
  // in.
  v.assign(10, 0.0);
  iv.assign(10, 0);
  int n = 0;
  su::GETNUM(text, v, iv, n);
  return n;
}

// A plain integer, optionally signed.
bool read_integer(const std::string& s, int& value) {
  // On failure value keeps what it held before.
  const std::optional<int> v = number_words::whole_int(s);
  if (v) value = *v;
  return v.has_value();
}

// Header, optional placement lines and atom lines are read in that order into mol itself. An error
// after the sizing leaves the record partly filled, so callers have to look at Molecule_Error
// before using it.
void read_block(Block_Source& src, Molecule_Type& mol) {
  Init_Molecule_Record(mol);
  Reset_Molecule_Error();
  const bool file = src.from_file();
  std::string line;
  if (!src.header(line)) {
    set_error(file ? "Molecule not found in file! " : "Not found Molecule");
    return;
  }
  // Four letters suffice for a header but the fifth decides the form: "MOLE" and "MOLECULE" start
  // a plain block, "MOLEX" one with position, angles and codes.
  const bool extended = su::u_case(first_chars(line, 5)) == "MOLEX";
  line = without_comment(line);
  int nw = 0;
  // There is room for ten words although four are wanted, so that a line with a fifth word is
  // counted as such and refused.
  auto w = words_of(line, 10, nw);
  if (nw != 4) {
    set_error(file ? "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found in "
                     "file! "
                   : "Instruction: MOLE[X] N_Atoms Molecule_Name Coordinates_Type, not found! ");
    return;
  }
  int n = 0;
  if (!read_integer(w[1], n) || n < 1) {
    set_error("Error reading the number of atoms in a molecule: " + line);
    return;
  }
  // Every atom takes a line of its own. A count far beyond the lines left cannot be read, and
  // sizing the record for it would only exhaust memory: it is refused before the sizing.
  constexpr int Missing_Lines_Allowed = 10000;
  // With 5000 lines left, a count of 20000 is refused here (15000 over), while 12000 (7000 over)
  // is sized and fails later when the lines run out. For a file the number of lines left is not
  // known, so only the allocation failure below stops a huge count.
  if (!file && n - src.remaining() > Missing_Lines_Allowed) {
    set_error("Error reading Molecule information! ");
    return;
  }
  try {
    Init_Molecule_Record(mol, n);
  } catch (const std::bad_alloc&) {
    // Emptying the record again releases the arrays that were allocated before the failure and
    // sets the atom count back.
    Init_Molecule_Record(mol);
    set_error("Error reading the number of atoms in a molecule: " + line);
    return;
  }
  mol.Molecule_Name = w[2];
  const std::string name = fixfmt::trimmed(mol.Molecule_Name);
  // Only the first letter of the word counts, in either case, and the upper-case letter is stored
  // because later tests such as is_letter compare with exactly that. An empty word becomes a blank
  // and ends in the default branch.
  switch (w[3].empty() ? ' ' : w[3][0]) {
    case 'C': case 'c': mol.Coordinates_Type = "C"; break;
    case 'F': case 'f': mol.Coordinates_Type = "F"; break;
    case 'S': case 's': mol.Coordinates_Type = "S"; break;
    case 'Z': case 'z': mol.Coordinates_Type = "Z"; break;
    default:
      set_error("Coordinates Type for Molecule Unknown! ");
      return;
  }
  const bool zmatrix = mol.Coordinates_Type == "Z";
  std::vector<double> v;
  std::vector<int> iv;
  const std::string info_error = "Error reading Molecule information! ";

  if (extended) {
    const std::string pos_error = "Error reading the position and angles of the molecule: " + name;
    if (!src.next(line)) return set_error(info_error);
    w = words_of(line, 10, nw);
    if (nw != 8) return set_error(pos_error);
    // Joins three neighbouring words again so that the number reader can take them together. A
    // word that is not a number ends the reading early, the count falls below 3 and the line is
    // refused.
    auto three = [&](int k, Vec3& out) {
      const std::string t = fixfmt::trimmed(w[k]) + "   " + fixfmt::trimmed(w[k + 1]) + "   " +
                            fixfmt::trimmed(w[k + 2]);
      if (numbers_of(t, v, iv) != 3) return false;
      out = {v[0], v[1], v[2]};
      return true;
    };
    if (!three(0, mol.Centre) || !three(3, mol.Orientation)) return set_error(pos_error);
    mol.Rotation_Type = su::u_case(first_chars(left_adjusted(w[6]), 1));
    mol.Thermal_Type = su::u_case(first_chars(w[7], 3));
    if (!src.next(line)) return set_error(info_error);
    // The codes line holds six numbers, the first three for the centre and the last three for the
    // angles, in the order of the line before.
    if (numbers_of(line, v, iv) != 6) return set_error(pos_error);
    mol.Centre_Codes = {v[0], v[1], v[2]};
    mol.Orientation_Codes = {v[3], v[4], v[5]};
    mol.In_Crystal = true;
    // Every letter other than E is taken as P. This has to happen before the matrix is built,
    // since the letter selects how the three angles are read.
    if (mol.Rotation_Type != "E") mol.Rotation_Type = "P";
    Euler_Matrix_From_Angles(mol.Rotation_Type, mol.Orientation[0], mol.Orientation[1],
                             mol.Orientation[2], mol.Euler_Matrix);
    // Marks the matrix as valid, so that set_euler_matrix can use it instead of building it again.
    // Code that changes the angles afterwards has to renew the matrix or clear this flag.
    mol.Euler_Matrix_Set = true;

    // A tensor line and its codes line, count numbers each.
    auto tensor = [&](int count, const std::string& value_error, const std::string& code_error,
                      double* values, double* codes) {
      // The comma expression sets the error and then yields false. Values are copied only when the
      // line holds exactly count numbers, which must not exceed the ten that numbers_of provides.
      if (!src.next(line)) return set_error(info_error), false;
      if (numbers_of(line, v, iv) != count) return set_error(value_error + name), false;
      std::copy(v.begin(), v.begin() + count, values);
      if (!src.next(line)) return set_error(info_error), false;
      if (numbers_of(line, v, iv) != count) return set_error(code_error + name), false;
      std::copy(v.begin(), v.begin() + count, codes);
      return true;
    };
    const std::string& tt = mol.Thermal_Type;
    // The place of each letter matters: "TLS" calls for three pairs of lines, "TL" for the first
    // two, and "L" alone for none, because L is looked for in the second place only. The pairs
    // must follow in the order T, L, S.
    if (char_at(tt, 0) == 'T' &&
        !tensor(6, "Error reading the tensor T of the molecule: ",
                "Error reading the codes of tensor T of the molecule: ", mol.T_Tensor.data(),
                mol.T_Codes.data()))
      return;
    if (char_at(tt, 1) == 'L' &&
        !tensor(6, "Error reading the tensor L of the molecule: ",
                "Error reading the codes of the tensor L of the molecule: ", mol.L_Tensor.data(),
                mol.L_Codes.data()))
      return;
    if (char_at(tt, 2) == 'S') {
      std::array<double, 9> s{}, sc{};
      if (!tensor(9, "Error reading the tensor S of the molecule: ",
                  "Error reading the code of tensor S of the molecule: ", s.data(), sc.data()))
        return;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          // The nine numbers are given row by row: the sixth, index 5 = 3 * 1 + 2, goes to row 1,
          // column 2, which is S23.
          mol.S_Tensor[i][j] = s[3 * i + j];
          mol.S_Codes[i][j] = sc[3 * i + j];
        }
    }
  }

  // Taken as true until an atom breaks the rules below. Only coordinate types other than Z can end
  // with it false, since a Z-matrix stops with an error instead.
  mol.Connectivity_Set = true;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    if (!src.next(line)) return set_error(info_error);
    std::string label, species;
    // Each call takes the first word off line, so that after the label and the species only the
    // numbers and a possible VARY remain.
    su::cutst(line, nullptr, &label);
    su::cutst(line, nullptr, &species);
    mol.Atom_Label[k] = first_chars(label, 6);
    mol.Atom_Species[k] = first_chars(species, 4);
    // A last word VARY announces a codes line.
    bool vary = false;
    const std::string rest = fixfmt::trimmed(line);
    if (!rest.empty()) {
      const auto last_blank = rest.rfind(' ');
      const std::string last_word = last_blank == std::string::npos ? rest : rest.substr(last_blank + 1);
      if (su::u_case(first_chars(last_word, 4)) == "VARY") {
        // VARY directly after the species means that the atom has no numbers at all, which is an
        // error, not an atom at the origin.
        if (last_blank == std::string::npos) return set_error("Error reading Molecule information (II)! ");
        vary = true;
        line = fixfmt::trimmed(rest.substr(0, last_blank));
      }
    }
    // The order is three coordinates, three reference atoms, Biso and occupancy. Values can be
    // left out only from the right, so a Biso needs the three references before it, written as 0
    // if there are none.
    const int nn = numbers_of(line, v, iv);
    if (nn > 8) return set_error("Error reading the atoms in the molecule: " + name);
    Vec3& c = mol.Atom_Coord[k];
    for (int j = 0; j < 3; ++j) c[j] = j < nn ? v[j] : 0.0;
    std::array<int, 3> ref{};
    for (int j = 0; j < 3; ++j) ref[j] = 3 + j < nn ? iv[3 + j] : 0;
    // An atom line with coordinates alone gets references 0 0 0, Biso 0.5 and occupancy 1.0.
    mol.Atom_Biso[k] = nn >= 7 ? v[6] : 0.5;
    mol.Atom_Occ[k] = nn >= 8 ? v[7] : 1.0;
    // In a Z-matrix the third coordinate is the torsion angle. One turn is added or taken away, so
    // 270 becomes -90. Lines from memory keep the angle as written.
    if (file && zmatrix) {
      if (c[2] > 180.0) c[2] -= 360.0;
      if (c[2] < -180.0) c[2] += 360.0;
    }
    // The second atom of a Z-matrix can only be bound to the first, so its references may be left
    // out.
    if (zmatrix && i == 2 && ref[0] == 0 && ref[1] == 0 && ref[2] == 0) ref[0] = 1;
    // A reference has to name an earlier atom, because positions are built up in atom order. The
    // third atom needs two references and each later one three: atom 5 with 4 3 2 passes, with 5 3
    // 2 or 4 3 0 it fails.
    bool ok = ref[0] < i && ref[1] < i && ref[2] < i;
    if (i == 3) ok = ok && ref[0] != 0 && ref[1] != 0;
    if (i >= 4) ok = ok && ref[0] != 0 && ref[1] != 0 && ref[2] != 0;
    mol.Atom_Connectivity[k] = ref;
    if (!ok) {
      if (zmatrix) return set_error("The Z-matrix connectivity is wrong: " + fixfmt::trimmed(line));
      // For the other types the references are extra information: they stay stored, but the
      // cleared flag tells users such as move_atom not to rely on them.
      mol.Connectivity_Set = false;
    }
    mol.Atom_Coord_Codes[k] = {0.0, 0.0, 0.0};
    mol.Atom_Biso_Codes[k] = 0.0;
    mol.Atom_Occ_Codes[k] = 0.0;
    if (vary) {
      const std::string code_error =
          "Error reading the refinement codes of atoms in the molecule: " + name;
      if (!src.next(line)) return set_error(code_error);
      const int nc = numbers_of(line, v, iv);
      // Either the three coordinate codes alone or these plus the codes of Biso and occupancy;
      // four numbers are refused. With three, the last two codes keep the 0 set above.
      if (nc != 3 && nc != 5) return set_error(code_error);
      mol.Atom_Coord_Codes[k] = {v[0], v[1], v[2]};
      if (nc == 5) {
        mol.Atom_Biso_Codes[k] = v[3];
        mol.Atom_Occ_Codes[k] = v[4];
      }
    }
  }
}

}  // namespace

void Read_Molecule_Lines(const std::vector<std::string>& Lines, int& Start, int End,
                         Molecule_Type& Molecule) {
  Block_Source src;
  // The source only points to the caller's data. After a complete block Start names the last line
  // used, and a new search from there would begin with that same line.
  src.lines = &Lines;
  src.start = &Start;
  src.end = End;
  read_block(src, Molecule);
}

void Read_Molecule_Unit(int Unit, Molecule_Type& Molecule) {
  Block_Source src;
  // lines stays null, which selects the file. Reading goes on from the current position of the
  // unit, so successive calls find successive blocks.
  src.unit = Unit;
  read_block(src, Molecule);
}

void Read_Free_Atoms(int Unit, std::vector<Xtal_Atom_Type>& Atoms, int& Count) {
  Reset_Molecule_Error();
  Count = 0;
  // Unlike the block reader, this one cuts records to 80 characters and neither shifts them left
  // nor removes text after "!".
  auto record = [&](std::string& out) {
    std::string rec;
    if (file_units::read_line(Unit, rec) != file_units::IO_OK) return false;
    out = fixfmt::trimmed(first_chars(rec, 80));
    return true;
  };
  std::string line;
  while (true) {
    if (!record(line)) return set_error("Atoms Information not found in file! ");
    if (su::u_case(first_chars(left_adjusted(line), 4)) == "ATOM") break;
  }
  std::vector<double> v;
  std::vector<int> iv;
  // Drops the keyword, after which exactly one number must remain on the line.
  su::cutst(line);
  if (numbers_of(line, v, iv) != 1) return set_error("Number of Free atoms not found in file! ");
  Count = iv[0];
  // A count of zero or less is no error. Atoms is not cleared here or below, so entries beyond
  // those read keep their old content and Count has to bound every loop.
  if (Count < 1) return;
  for (int i = 0; i < Count; ++i) {
    if (!record(line)) return set_error("Free atoms Information was incomplete ");
    // The array grows with the atoms read, not with the count announced.
    if (static_cast<int>(Atoms.size()) <= i) Atoms.resize(static_cast<std::size_t>(i) + 1);
    std::string label, species;
    su::cutst(line, nullptr, &label);
    su::cutst(line, nullptr, &species);
    std::string rest = su::u_case(line);
    // VARY is looked for in the upper-case text after the label and species, so either case works,
    // and everything from it on is dropped before the numbers are read.
    const auto pv = rest.find("VARY");
    const bool vary = pv != std::string::npos;
    if (vary) rest = rest.substr(0, pv);
    const int nn = numbers_of(rest, v, iv);
    Xtal_Atom_Type& a = Atoms[static_cast<std::size_t>(i)];
    a.Label = first_chars(label, 6);
    a.Chem_Symbol = fixfmt::trimmed(first_chars(species, 2));
    // Fewer than three numbers put the atom at 0 0 0 instead of keeping a partial position. Biso
    // comes before the occupancy on the line, and their defaults are 0.0 and 1.0.
    a.X = nn >= 3 ? Vec3{v[0], v[1], v[2]} : Vec3{0.0, 0.0, 0.0};
    a.Biso = nn >= 4 ? v[3] : 0.0;
    a.Occ = nn >= 5 ? v[4] : 1.0;
    if (!vary) continue;
    // Comment lines are passed over only here, between an atom and its codes. A blank line ends
    // the loop and is then refused for holding no numbers.
    do {
      if (!record(line)) return set_error("Error reading the refinement codes of free atoms ");
      line = left_adjusted(line);
    } while (!line.empty() && line[0] == '!');
    const int nc = numbers_of(line, v, iv);
    if (nc != 3 && nc != 5) return set_error("Error reading the refinement codes of free atoms  ");
    a.X_Code = {v[0], v[1], v[2]};
    if (nc == 5) {
      a.Biso_Code = v[3];
      a.Occ_Code = v[4];
    }
  }
}

}  // namespace KSX_Molecular_Crystals
