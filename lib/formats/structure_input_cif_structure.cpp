// CIF structure reader: the data block of one phase into a cell, a space group and atoms.
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "formats/structure_input_cif_detail.h"
#include "symmetry/ksx_symmetry_tables.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input {

namespace {

namespace su = KSX_String_Utilities;
using namespace cif_detail;

constexpr int Max_Phases = 20;
constexpr double Eps_Occ = 1.0e-5;
constexpr double Eight_Pi2 = 78.95683;
constexpr int Max_Ops = 192;

void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}

// Numbers of words, with the value arrays of the number reader kept from word to word.
struct Number_Reader {
  std::vector<double> v, s;

  // The number of a word, 0 (and standard deviation 0) when it does not read; a value beyond
  // the range of reals (1e999) does not read either.
  double value_of(std::string_view word, double* sigma) {
    int n = 0;
    su::getnum_std(word, v, s, n);
    const bool read = n >= 1 && std::isfinite(v[0]) && std::isfinite(s[0]);
    if (sigma) *sigma = read ? s[0] : 0.0;
    return read ? v[0] : 0.0;
  }
};

std::string symbol_of(const std::string& word) {
  if (word.size() >= 2 && std::string_view("1234567890+-").find(word[1]) != std::string::npos)
    return word.substr(0, 1);
  return word.substr(0, std::min<std::size_t>(2, word.size()));
}

// The 1-based columns (0 absent) of names in a loop.
std::vector<int> columns_of(const Cif_Block& b, const Cif_Loop& loop,
                            const std::vector<std::string_view>& names) {
  std::vector<int> col(names.size(), 0);
  for (std::size_t k = 0; k < loop.n_tags; ++k) {
    const std::string_view tag = b.token(loop.first_tag + k).text;
    for (std::size_t j = 0; j < names.size(); ++j)
      if (col[j] == 0 && equal_nocase(tag, names[j])) col[j] = static_cast<int>(k) + 1;
  }
  return col;
}

void set_error_at(const std::string& what, int line) {
  set_error(what + " (line " + std::to_string(line) + ")");
}

// An atom label as stored: the first 10 characters of the word, without trailing blanks.
std::string label_of(std::string_view word) {
  return trimmed(std::string(word.substr(0, std::min<std::size_t>(10, word.size()))));
}

// Atoms by a key (a label lowered), the first atom of a key kept. The keys are filed by hash in
// a table of at least twice as many slots (open addressing), so that a loop of thousands of rows
// is looked up without a search and filed without an allocation per atom.
class Key_Index {
 public:
  void build(std::vector<std::string> keys) {
    keys_ = std::move(keys);
    std::size_t n = 16;
    while (n < 2 * keys_.size()) n *= 2;
    slots_.assign(n, -1);
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      std::size_t s = slot_of(keys_[i]);
      while (slots_[s] >= 0 && keys_[static_cast<std::size_t>(slots_[s])] != keys_[i])
        s = (s + 1) & (slots_.size() - 1);
      if (slots_[s] < 0) slots_[s] = static_cast<int>(i);
    }
  }
  // The atom of key, -1 when none.
  int find(std::string_view key) const {
    for (std::size_t s = slot_of(key); slots_[s] >= 0; s = (s + 1) & (slots_.size() - 1))
      if (keys_[static_cast<std::size_t>(slots_[s])] == key) return slots_[s];
    return -1;
  }

 private:
  std::size_t slot_of(std::string_view key) const {
    return std::hash<std::string_view>{}(key) & (slots_.size() - 1);
  }
  std::vector<std::string> keys_;
  std::vector<int> slots_;  // atom index, -1 empty
};

// The atom of an anisotropic row's label: the first atom whose label begins with the same four
// characters, but before it the first atom of the same whole label: the four characters alone
// would give the tensor of C1012 to an atom C1011 listed before it and leave C1012 isotropic, a
// structure misread without a word (a failure reported as success). Labels are compared with
// their case. The four-character index is built at the first row that needs it.
struct Label_Index {
  const std::vector<Xtal_Atom_Type>& atoms;
  Key_Index whole;
  Key_Index head;
  bool head_built = false;

  explicit Label_Index(const std::vector<Xtal_Atom_Type>& list) : atoms(list) {
    std::vector<std::string> keys;
    keys.reserve(atoms.size());
    for (const auto& a : atoms) keys.push_back(a.Label);
    whole.build(std::move(keys));
  }
  // Index of the atom, -1 when none matches.
  int find(std::string_view row_label) {
    if (const int w = whole.find(label_of(row_label)); w >= 0) return w;
    if (!head_built) {
      std::vector<std::string> keys;
      keys.reserve(atoms.size());
      for (const auto& a : atoms) keys.push_back(std::string(std::string_view(a.Label).substr(0, 4)));
      head.build(std::move(keys));
      head_built = true;
    }
    return head.find(row_label.substr(0, 4));
  }
};

namespace cs = KSX_Crystallographic_Symmetry;

// Operators of the texts; false and none when one of them does not read (the error state is
// cleared).
bool parse_ops(const std::vector<std::string>& texts, std::vector<cs::SymOp_Type>& ops) {
  ops.clear();
  for (const auto& t : texts) {
    cs::SymOp_Type op;
    cs::read_xsym(t, 1, op.Rotation, op.Translation);
    if (cs::Symm_Error) {
      cs::init_err_symm();
      ops.clear();  // an unreadable list is not checked against a symbol
      return false;
    }
    ops.push_back(op);
  }
  return true;
}

// Whether the group (first n operators) holds op, modulo whole-cell translations.
bool holds(const cs::SymOp_Type* group, std::size_t n, const cs::SymOp_Type& op) {
  for (std::size_t k = 0; k < n; ++k)
    if (cs::equiv_symop(group[k], op, "P")) return true;
  return false;
}

// Whether every entry of the operator's rotation stays within Max_Rotation_Entry. The rotations
// of a space group stay small; an operator such as "7x" has no finite order, and the entries of
// its powers grow until their products overflow.
constexpr int Max_Rotation_Entry = 1000;
bool bounded(const cs::SymOp_Type& op) {
  for (const auto& row : op.Rotation)
    for (const int e : row)
      if (e > Max_Rotation_Entry || e < -Max_Rotation_Entry) return false;
  return true;
}

// The group that gens generate, modulo whole-cell translations (translations kept in [0, 1)).
// False when it grows beyond Max_Ops operators or its rotations grow without bound: the
// operators are no space group.
bool generate(const std::vector<cs::SymOp_Type>& gens, std::vector<cs::SymOp_Type>& group) {
  cs::SymOp_Type identity;
  for (int i = 0; i < 3; ++i) identity.Rotation[i][i] = 1;
  group.assign(1, identity);
  if (!std::all_of(gens.begin(), gens.end(), bounded)) return false;
  for (std::size_t i = 0; i < group.size(); ++i)
    for (const auto& g : gens) {
      const cs::SymOp_Type p = cs::sym_prod(group[i], g);
      if (holds(group.data(), group.size(), p)) continue;
      if (group.size() >= static_cast<std::size_t>(Max_Ops) || !bounded(p)) return false;
      group.push_back(p);
    }
  return true;
}

// A generating subset of a full operator list: an operator is kept only when the group of those
// kept so far does not hold it yet. Set_SpaceGroup takes at most 48 generators, while a list may
// give all 192 operators: passed whole, they would run past its generator arrays (a write out
// of range). An inversion (rotation -1) is taken first, as the generator builder
// completes a centric group from its inversion and at most 24 further operators; the others
// follow in list order. Texts that do not read come back unchanged (the group builder reports
// them); a list that generates no space group stops at the operator that makes it overflow.
std::vector<std::string> generating_subset(const std::vector<std::string>& texts,
                                           const std::vector<cs::SymOp_Type>& ops, bool ops_read) {
  if (!ops_read) return texts;
  std::array<std::array<int, 3>, 3> minus_one{};
  for (int i = 0; i < 3; ++i) minus_one[i][i] = -1;
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (ops[i].Rotation == minus_one) {
      order.push_back(i);
      break;
    }
  for (std::size_t i = 0; i < ops.size(); ++i)
    if (order.empty() || i != order.front()) order.push_back(i);
  std::vector<std::string> kept_texts;
  std::vector<cs::SymOp_Type> kept, group;
  generate(kept, group);
  for (const std::size_t i : order) {
    if (holds(group.data(), group.size(), ops[i])) continue;
    kept.push_back(ops[i]);
    kept_texts.push_back(texts[i]);
    if (!generate(kept, group)) break;
  }
  if (kept_texts.empty()) kept_texts.push_back(texts.front());  // identity only
  return kept_texts;
}

// A group built from operators gets the number and symbol of its tabulated setting: the
// setting whose group holds the same operators (modulo whole cells). The group is then built
// again from that setting's symbol, so that it is complete as a group built from its symbol is.
// A group in no tabulated setting (another origin, say) stays as it is (number 0). Left without
// its symbol, the group would be written by its callers' job and control files as a blank
// symbol, which builds no group when the file is read back (a failure reported as success).
void identify_setting(SpaceGroup_Type& SpG) {
  if (SpG.Number > 0) return;
  SpaceGroup_Type named = SpG;
  cs::init_err_symm();  // the Hall-symbol writer does not clear the error state itself
  cs::get_hallsymb_from_gener(named);
  const bool found = !cs::Symm_Error && named.Number > 0;
  cs::init_err_symm();
  if (!found) return;
  SpaceGroup_Type rebuilt;
  cs::Set_SpaceGroup(named.Hall_Symbol, rebuilt);
  const auto m = static_cast<std::size_t>(
      std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size())));
  bool same = !cs::Symm_Error && rebuilt.Multiplicity == SpG.Multiplicity;
  for (std::size_t i = 0; same && i < m; ++i)
    same = holds(rebuilt.Ops.data(), m, SpG.Ops[i]);
  cs::init_err_symm();
  if (same) SpG = std::move(rebuilt);
}

}  // namespace

namespace {

// The atom-site and anisotropic loops of a block into Atoms; after is the line of the first token
// after the atom-site loop (0 when none follows).
void block_atoms(const Cif_Block& b, int& after, int& N_Atoms, Xtal_Atom_List_Type& Atoms) {
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms.N_Atoms = 0;
  N_Atoms = 0;
  after = 0;
  std::size_t column = 0;
  // The atom-site loop is the one that holds the fractional coordinates, not the loop of the
  // first "_atom_site_" name: a file that gives its anisotropic loop first (CaTiO3.cif of the
  // data folder) would have its atoms read from the displacement loop, not from the positions.
  const Cif_Loop* sites = b.loop_of("_atom_site_fract_x", column);
  if (!sites) {
    set_error(" Error reading atoms");
    return;
  }
  enum { Lab, Typ, Xc, Yc, Zc, Occ, Uiso, Biso };
  const std::vector<int> col = columns_of(
      b, *sites,
      {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y",
       "_atom_site_fract_z", "_atom_site_occupancy", "_atom_site_U_iso_or_equiv",
       "_atom_site_B_iso_or_equiv"});
  if (col[Yc] == 0 || col[Zc] == 0) {
    set_error(" Error reading atoms");
    return;
  }
  if (sites->n_values % sites->n_tags != 0) {
    set_error_at(" Error reading atoms: the last row of the atom-site loop is incomplete",
                 b.token(sites->first_tag).line);
    return;
  }
  std::vector<Xtal_Atom_Type> read;
  read.reserve(sites->rows());
  Number_Reader numbers;
  std::size_t row = 0;
  auto word = [&](int c) -> std::string_view {
    if (c == 0) return {};
    const Cif_Token& t = b.token(sites->first_value + row * sites->n_tags + (c - 1));
    return is_null(t) ? std::string_view("?") : t.text;
  };
  for (; row < sites->rows(); ++row) {
    Xtal_Atom_Type& atom = read.emplace_back();  // the record's defaults
    atom.Label = label_of(word(col[Lab]));
    if (col[Typ] == 0) {
      atom.Chem_Symbol = symbol_of(atom.Label);
      atom.Species = atom.Chem_Symbol;
    } else {
      const std::string t(word(col[Typ]));
      atom.Species = t.substr(0, std::min<std::size_t>(4, t.size()));
      atom.Chem_Symbol = symbol_of(t);
    }
    for (int k = 0; k < 3; ++k) atom.X[k] = numbers.value_of(word(col[Xc + k]), &atom.X_Sigma[k]);
    if (col[Occ] != 0) {
      atom.Occ = numbers.value_of(word(col[Occ]), &atom.Occ_Sigma);
    } else {
      atom.Occ = 1.0;
      atom.Occ_Sigma = 0.0;
    }
    double sigma = 0.0;
    if (col[Uiso] != 0) {
      atom.Ueq = numbers.value_of(word(col[Uiso]), &sigma);
    } else if (col[Biso] != 0) {
      // B_iso_or_equiv is the same displacement on the scale of B: passed over, every atom would
      // get B = 0 without a word (a failure reported as success).
      atom.Ueq = numbers.value_of(word(col[Biso]), &sigma) / Eight_Pi2;
      sigma /= Eight_Pi2;
    } else {
      atom.Ueq = 0.0;
    }
    atom.Biso = atom.Ueq * Eight_Pi2;
    atom.Biso_Sigma = sigma * Eight_Pi2;
    atom.U_Kind = "u_ij";
  }
  const std::size_t last_site = sites->n_values > 0 ? sites->first_value + sites->n_values - 1
                                                    : sites->first_tag + sites->n_tags - 1;
  after = line_after(b, last_site);

  // The anisotropic loop, wherever it stands in the block, with U, B or beta columns: a loop of B
  // or beta columns, passed over, would leave every atom isotropic without a word (a failure
  // reported as success).
  const Cif_Loop* aniso = b.loop_of("_atom_site_aniso_label", column);
  if (aniso && !read.empty()) {
    const std::vector<std::string_view> names = {
        "_atom_site_aniso_label",
        "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
        "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23",
        "_atom_site_aniso_B_11", "_atom_site_aniso_B_22", "_atom_site_aniso_B_33",
        "_atom_site_aniso_B_12", "_atom_site_aniso_B_13", "_atom_site_aniso_B_23",
        "_atom_site_aniso_beta_11", "_atom_site_aniso_beta_22", "_atom_site_aniso_beta_33",
        "_atom_site_aniso_beta_12", "_atom_site_aniso_beta_13", "_atom_site_aniso_beta_23"};
    const std::vector<int> acol = columns_of(b, *aniso, names);
    // The first complete set of six columns: U, else B, else beta.
    int set = -1;
    for (int s = 0; s < 3 && set < 0; ++s) {
      bool all = true;
      for (int k = 1; k <= 6; ++k) all = all && acol[6 * s + k] != 0;
      if (all) set = s;
    }
    if (aniso->n_values % aniso->n_tags != 0) {
      set_error_at(" Error reading atoms: the last row of the anisotropic loop is incomplete",
                   b.token(aniso->first_tag).line);
      return;
    }
    if (set >= 0) {
      static constexpr std::array<const char*, 3> kinds = {"u_ij", "b_ij", "beta"};
      Label_Index index(read);
      for (std::size_t r = 0; r < aniso->rows(); ++r) {
        auto aword = [&](int c) -> std::string_view {
          return b.token(aniso->first_value + r * aniso->n_tags + (c - 1)).text;
        };
        const int found = index.find(aword(acol[0]));
        if (found < 0) continue;
        Xtal_Atom_Type& atom = read[found];
        for (int k = 0; k < 6; ++k)
          atom.U[k] = numbers.value_of(aword(acol[6 * set + k + 1]), &atom.U_Sigma[k]);
        atom.Thermal_Type = "aniso";
        atom.U_Kind = kinds[set];
        atom.Biso = 0.0;
        atom.Biso_Sigma = 0.0;
      }
    }
  }

  if (!read.empty()) {
    N_Atoms = static_cast<int>(read.size());
    Atoms.N_Atoms = N_Atoms;
    Atoms.Atom = std::move(read);
  }
}

// Words (runs of characters other than the tokenizer's blanks) of the first n lines: no fewer
// than the tokens of those lines.
std::size_t word_count(const std::vector<std::string>& lines, int n) {
  std::size_t words = 0;
  for (int i = 0; i < n; ++i) {
    bool in_word = false;
    for (const char c : lines[static_cast<std::size_t>(i)]) {
      const bool gap = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
      if (!gap && !in_word) ++words;
      in_word = !gap;
    }
  }
  return words;
}

// The block of phase k (1 when absent) among the file's data blocks, built from its tokens;
// beyond is true when the phase is read from the range of the last line alone. False, with
// the error set, when the phase names no block or the block is not well formed.
bool phase_block(const Cif_Tokens& tok, int n, std::optional<int> Phase, Cif_Block& b, bool& beyond) {
  const auto& t = tok.tokens;
  // Data blocks: from the first "data_" word that is not "data_global", every "data_" word
  // starts a block; without one the whole text is one block. The words are CIF tokens, so that a
  // line of a text field or a quoted value that begins with "data_" starts no block: taken for
  // a block start, it would cut the items after it out of the block (a failure reported as
  // success).
  std::vector<std::size_t> starts;  // token index of each block's "data_" word
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i].kind != Cif_Kind::Data) continue;
    if (starts.empty() && starts_with_nocase(t[i].text, "data_global")) continue;
    if (starts.size() >= static_cast<std::size_t>(Max_Phases)) {
      set_error(" => Too many phases in this file ");
      return false;
    }
    starts.push_back(i);
  }
  const int n_blocks = starts.empty() ? 1 : static_cast<int>(starts.size());
  const int k = Phase ? *Phase : 1;
  // No block comes before the first: a phase number below 1 names no range of the file (its
  // block start would be read before the table, a read out of range).
  if (k < 1) {
    set_error(" => Phase " + std::to_string(k) + " not found: the file holds " +
              std::to_string(n_blocks) + " data block" + (n_blocks == 1 ? "" : "s"));
    return false;
  }
  // A phase beyond the blocks is read from the range of the last line alone.
  beyond = k > n_blocks;
  std::size_t b_begin = 0, b_end = t.size();
  int first_line = n, end_line = n;
  if (beyond) {
    while (b_begin < t.size() && t[b_begin].line < n) ++b_begin;
  } else {
    b_begin = starts.empty() ? 0 : starts[k - 1] + 1;
    b_end = k < static_cast<int>(starts.size()) ? starts[k] : t.size();
    first_line = starts.empty() ? 1 : t[starts[k - 1]].line;
    end_line = b_end < t.size() ? t[b_end].line : n;
  }
  build_block(tok, b_begin, b_end, b);
  // A fault of form in the block (an unclosed quote or text field, a loop whose values do not
  // fill its rows) is refused: the values after it would be taken for other items without a
  // word (a failure reported as success).
  if (!beyond && tok.fault_line >= first_line && tok.fault_line <= end_line) {
    set_error_at(" => CIF syntax error: " + tok.fault, tok.fault_line);
    return false;
  }
  if (!beyond && b.fault_line != 0) {
    set_error_at(" => CIF syntax error: " + b.fault, b.fault_line);
    return false;
  }
  return true;
}

// The cell of the block set up in Cell. False, with the error set, when an item is missing or
// not a number.
bool block_cell_read(const Cif_Block& b, bool beyond, Cell_Type& Cell, const std::optional<std::string>& CarType) {
  // Cell: every item must give one number. Taken as the default 1 or 90 where it is missing or
  // not a single number, the structure would be read in a cell the file does not give, without
  // a word (a failure reported as success).
  std::array<double, 6> c{}, s{};
  std::array<int, 6> status{}, at{};
  block_cell(b, c, &s, &status, &at);
  // For the last line alone its cell items (or the defaults) stand as read: the atoms, looked
  // for on that line, are what fails there.
  for (int i = 0; i < 6 && !beyond; ++i) {
    if (status[i] == 1) {
      set_error(std::string(" => No ") + Cell_Items[i] + " in this CIF block");
      return false;
    }
    if (status[i] == 2) {
      set_error_at(std::string(" => ") + Cell_Items[i] + " is not a number", at[i]);
      return false;
    }
  }
  if (Input_Error) return false;  // an error that stood when the reader was called
  KSX_Crystal_Metrics::set_crystal_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]}, Cell,
                                        CarType ? *CarType : std::string("A"),
                                        std::array<double, 3>{s[0], s[1], s[2]},
                                        std::array<double, 3>{s[3], s[4], s[5]});
  return true;
}

// Space group of the block. False, with the error set, when no source builds one.
bool block_space_group(const Cif_Block& b, SpaceGroup_Type& SpG) {
  // Space group: Hermann-Mauguin symbol, else Hall symbol, else the operators as generators.
  // A symbol the symmetry module cannot build passes on to the next source, and a group that no
  // source builds is an error: left unbuilt, the read would end as a success (a failure reported
  // as success). When the file also lists operators, a symbol's group is taken only when it
  // holds them all (modulo whole cells); otherwise the symbol's other origin choices are tried,
  // then the operators themselves, so that the group is in the setting of the listed operators:
  // in another origin the atoms would stand at other sites (a plainly wrong result).
  std::vector<std::string> ops = block_symm(b, nullptr, nullptr);
  if (ops.size() > static_cast<std::size_t>(Max_Ops)) ops.resize(Max_Ops);
  const int n_ops = static_cast<int>(ops.size());
  for (auto& op : ops)
    if (op.size() > 60) op.resize(60);
  std::vector<cs::SymOp_Type> listed;
  const bool listed_read = n_ops > 0 && parse_ops(ops, listed);
  auto agrees = [&](const SpaceGroup_Type& g) {
    const auto m = static_cast<std::size_t>(
        std::clamp(g.Multiplicity, 0, static_cast<int>(g.Ops.size())));
    for (const auto& op : listed)
      if (!holds(g.Ops.data(), m, op)) return false;
    return true;
  };

  std::string symbol;
  bool built = false;
  std::string failure;
  std::optional<SpaceGroup_Type> first_built;  // a symbol's group that disagrees with the list
  // Builds the group of sym; record_failure keeps the message for the final error.
  auto try_symbol = [&](const std::string& sym, bool record_failure) {
    if (sym.empty() || built) return;
    SpaceGroup_Type g;
    cs::init_err_symm();
    cs::Set_SpaceGroup(sym, g);
    if (cs::Symm_Error) {
      if (record_failure) failure = sym + ": " + cs::Symm_Error_Text;
      return;
    }
    if (agrees(g)) {
      SpG = std::move(g);
      built = true;
    } else if (!first_built) {
      first_built = std::move(g);
    }
  };
  symbol = block_hm(b, nullptr);
  if (symbol.size() > 20) symbol.resize(20);
  const bool have_hm = !symbol.empty();
  const bool hm_built_disagrees = [&] {
    try_symbol(symbol, true);
    return !built && first_built.has_value();
  }();
  if (hm_built_disagrees) {
    const std::string base = symbol.substr(0, symbol.find(':'));
    std::vector<std::string> others = {base + ":1", base + ":2"};
    // A symbol the table of settings lists without its origin choices ("F d 3 m" beside
    // "F D -3 M:1"): the origin choices of the same group number.
    if (KSX_Symmetry_Tables::Spgr_Info)
      for (const auto& row : *KSX_Symmetry_Tables::Spgr_Info)
        if (row.spg_number == first_built->Number && !row.setting_info.empty() &&
            (row.setting_info[0] == '1' || row.setting_info[0] == '2'))
          others.push_back(row.hm_symbol);
    for (const auto& other : others)
      if (other != symbol) try_symbol(other, false);
  }
  symbol = block_hall(b, nullptr);
  if (symbol.size() > 20) symbol.resize(20);
  const bool have_hall = !symbol.empty();
  try_symbol(symbol, true);
  if (!built) {
    if (n_ops == 0 && !have_hm && !have_hall) {
      set_error(" => No Space Group/No Symmetry information in this file ");
      return false;
    }
    if (n_ops > 0) {
      std::vector<std::string> gens = generating_subset(ops, listed, listed_read);
      cs::init_err_symm();
      cs::Set_SpaceGroup("", SpG, &gens, static_cast<int>(gens.size()), "GEN");
      if (cs::Symm_Error) {
        failure = "operators: " + cs::Symm_Error_Text;
      } else {
        built = true;
        identify_setting(SpG);
      }
    }
  }
  if (!built && first_built) {
    // The operators build no group: keep the symbol's.
    cs::init_err_symm();
    SpG = std::move(*first_built);
    built = true;
  }
  if (!built) {
    set_error(" => Space group not built from " + failure);
    return false;
  }
  return true;
}

// The atoms brought to the library's conventions in the group and cell read.
void to_library_conventions(Xtal_Atom_List_Type& Atoms, const SpaceGroup_Type& SpG, const Cell_Type& Cell) {
  // Library conventions: occupancy per site of the conventional cell, B, and betas. The
  // standard deviations are scaled and converted with their values: left as read, a beta or
  // an occupancy would be written back to the digits of a deviation on another scale.
  for (int i = 0; i < Atoms.N_Atoms && i < static_cast<int>(Atoms.Atom.size()); ++i) {
    Xtal_Atom_Type& a = Atoms.Atom[i];
    if (SpG.Multiplicity > 0) {
      a.Mult = cs::get_multip_pos(a.X, SpG);
      const double f = static_cast<double>(a.Mult) / SpG.Multiplicity;
      a.Occ *= f;
      a.Occ_Sigma *= f;
      if (a.Occ < Eps_Occ) a.Occ = f;
    }
    if (a.Thermal_Type == "isotr") {
      a.Biso = a.Ueq * Eight_Pi2;
    } else if (a.Thermal_Type == "aniso") {
      if (a.U_Kind == "u_ij") {
        a.U = KSX_Crystal_Metrics::convert_u_betas(a.U, Cell);
        a.U_Sigma = KSX_Crystal_Metrics::convert_u_betas(a.U_Sigma, Cell);
      } else if (a.U_Kind == "b_ij") {
        a.U = KSX_Crystal_Metrics::convert_b_betas(a.U, Cell);
        a.U_Sigma = KSX_Crystal_Metrics::convert_b_betas(a.U_Sigma, Cell);
      }
      a.U_Kind = "beta";
    }
  }
}

}  // namespace

// The range is read by the CIF syntax (tokens, data names compared without case, loops of any
// number of columns with rows over any lines, values of any length), not line by line with at
// most 15 words counted. Read so, good files lose or misread atoms without a word (a failure
// reported as success): a blank line inside the loop ends it and drops the rows after it; a
// column beyond the fifteenth word reads as 0; a row is complete at as many words as recognised
// columns, so a row of more columns that goes on over lines takes its last values from the next
// row; and a name written in another case ("_atom_site_u_iso_or_equiv") drops its column. For
// the same reason a loop whose values do not fill its last row is refused.
void Get_Cif_Atoms(const std::vector<std::string>& Lines, int& N_Ini, int N_End, int& N_Atoms,
                   Xtal_Atom_List_Type& Atoms) {
  // The error state is never cleared here: one the caller left set stands when the loops read.
  const bool was_set = Input_Error;
  const std::string was_text = Input_Error_Text;
  Input_Error = false;
  Cif_Text text;
  read_range(Lines, N_Ini, N_End, text);
  int after = 0;
  block_atoms(text.block, after, N_Atoms, Atoms);
  if (Input_Error) return;
  Input_Error = was_set;
  Input_Error_Text = was_text;
  N_Ini = after != 0 ? after : std::min(N_End, static_cast<int>(Lines.size())) + 1;
}

void Read_Cif_Structure(const std::vector<std::string>& Lines, int N_Lines, Cell_Type& Cell,
                        SpaceGroup_Type& SpG, Xtal_Atom_List_Type& Atoms,
                        std::optional<std::string> CarType, std::optional<int> Phase) {
  KSX_Atoms::Free_Atom_List(Atoms);
  Atoms.N_Atoms = 0;
  const int n = std::max(0, std::min(N_Lines, static_cast<int>(Lines.size())));
  // The tokens are the reader's own for this call, so that two reads never share them; room for
  // as many as the text has words is taken at once rather than grown.
  Cif_Tokens tok;
  tok.tokens.reserve(word_count(Lines, n));
  tokenize(Lines, 1, n, tok);
  Cif_Block b;
  bool beyond = false;
  if (!phase_block(tok, n, Phase, b, beyond)) return;
  if (!block_cell_read(b, beyond, Cell, CarType)) return;

  // Atoms.
  int n_atoms = 0, after = 0;
  block_atoms(b, after, n_atoms, Atoms);
  if (Input_Error) return;

  if (!block_space_group(b, SpG)) return;

  to_library_conventions(Atoms, SpG, Cell);
}

}  // namespace KSX_Structure_Input
