// KSX_Crystallographic_Symmetry: magnetic operator texts (the action on a moment with its
// time-reversal sign) and the multiplication table of a space group.
#include <array>
#include <string>
#include <string_view>

#include "math/ksx_math_3d.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;

namespace {

// Free-format integer: the first blank-delimited item, an optional sign and digits.
bool read_integer(std::string_view s, int& value) {
  // Only the first word counts: " -1 abc" gives -1. When no integer is found, value keeps what it
  // held, so the caller must supply its own default.
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return false;
  s.remove_prefix(first);
  const std::optional<int> n = number_words::whole_int(s.substr(0, s.find(' ')));
  if (n) value = *n;
  return n.has_value();
}

// Replaces x, y, z by u, v, w and fills empty rows of an operator text with "0".
std::string shubnikov_part(std::string s, bool moment) {
  if (moment)
    for (auto& c : s) c = c == 'x' ? 'u' : c == 'y' ? 'v' : c == 'z' ? 'w' : c;
  const auto last = s.find_last_not_of(' ');
  s = last == std::string::npos ? std::string() : s.substr(0, last + 1);
  // Both ends are filled before the middle, so with three fields at most one ",," is left and a
  // single search is enough: ",," becomes "0,,", then "0,,0", then "0,0,0".
  if (!s.empty() && s.find(',') == 0) s.insert(0, "0");
  if (!s.empty() && s.back() == ',') s += "0";
  if (const auto p = s.find(",,"); p != std::string::npos) s.insert(p + 1, "0");
  return KSX_String_Utilities::pack_string(s);
}

}  // namespace

// Reads three comma-separated rows in u, v, w and a trailing sign: "u,-v,w,-1" gives the diagonal
// 1, -1, 1 and Phase -1. The sign field is required: in "u,v,w" the last comma precedes w, so
// Phase becomes 0 and the third row is reported as blank. After an error Rot holds whatever was
// read up to that point.
void read_msymm(std::string_view Text, std::array<std::array<int, 3>, 3>& Rot, int& Phase,
                bool Check) {
  init_err_symm();
  const std::string whole(Text);

  // The time-reversal sign after the last comma; the operator before it.
  const auto comma = Text.rfind(',');
  const std::size_t op_end = comma == std::string_view::npos ? 0 : comma;
  const std::string_view sign_part =
      comma == std::string_view::npos ? Text : Text.substr(comma + 1);
  if (!read_integer(sign_part, Phase)) Phase = 0;

  Rot = {};
  const std::string low = KSX_String_Utilities::l_case(Text);
  std::size_t pos = 0;
  // Skips the four-letter keyword and the one character after it.
  if (low.size() >= 4 && (low.compare(0, 4, "msym") == 0 || low.compare(0, 4, "dsym") == 0))
    pos = 5;

  for (int k = 0; k < 3; ++k) {
    int s = 1;
    bool read = false;
    if (pos >= op_end) {
      set_error(" Blank operator field " + whole);
      return;
    }
    while (pos < op_end) {
      const char c = low[pos++];
      if (c == ' ') continue;
      if (c == ',' || c == '*') break;
      read = true;
      if (c == 'u' || c == 'v' || c == 'w') {
        // The coefficient is assigned, not summed, so a letter repeated in one row keeps its last
        // sign. Coefficients are limited to -1, 0 and 1, since digits are rejected below.
        Rot[k][c - 'u'] = s;
        s = 1;
      } else if (c == '+') {
        s = 1;
      } else if (c == '-') {
        s = -1;
      } else {
        set_error(std::string(" Invalid character... ") + c + " in Sym. Op.");
        return;
      }
    }
    if (!read) {
      set_error(" Blank operator field " + whole);
      return;
    }
  }
  // A field holding just a sign counts as read but leaves a zero row; this determinant test
  // catches it, and only when Check is set.
  if (Check && KSX_Math_3D::determ_a_i(Rot) == 0)
    set_error(" The above operator is wrong " + whole);
}

// Entry (i, j) becomes the 1-based number of the first operator equal to the product of operators
// i and j, modulo lattice translations.
void set_spg_mult_table(const SpaceGroup_Type& SpG, ksx::Matrix<int>& Table, bool Full) {
  // The error state is not cleared on entry: it is set on a failure only.
  std::string lattice = SpG.Lattice_Letter;
  int n = SpG.Centred == 1 ? SpG.Num_Ops : 2 * SpG.Num_Ops;
  // In the full list centring copies are operators of their own, so translations are compared as
  // for a primitive lattice; otherwise a product could match the wrong copy.
  if (Full) {
    lattice = "P";
    n = SpG.Multiplicity;
  }
  // Never more operators than the record holds.
  if (n > static_cast<int>(SpG.Ops.size())) n = static_cast<int>(SpG.Ops.size());
  // A table that is already large enough is kept, and its entries beyond n stay 0.
  if (n >= 1 && (Table.extent(1) < n || Table.extent(2) < n)) Table = ksx::Matrix<int>(n, n);
  Table.fill(0);
  if (n < 1) return;
  // Offsets from the table's own lower bounds, so that it need not be indexed from 1.
  const int r0 = Table.lbound(1) - 1, c0 = Table.lbound(2) - 1;

  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j) {
      const SymOp_Type p = product_symop(SpG.Ops[i - 1], SpG.Ops[j - 1]);
      int found = 0;
      for (int k = 1; k <= n && found == 0; ++k) {
        const SymOp_Type& o = SpG.Ops[k - 1];
        if (o.Rotation != p.Rotation) continue;
        const std::array<double, 3> d{p.Translation[0] - o.Translation[0],
                                      p.Translation[1] - o.Translation[1],
                                      p.Translation[2] - o.Translation[2]};
        if (lattice_trans(d, lattice, lattice_translations(SpG))) found = k;
      }
      // Stops at the first product outside the list: entries already found remain and the rest are
      // 0.
      if (found == 0) {
        std::string symbol = SpG.HM_Symbol;
        if (const auto last = symbol.find_last_not_of(' '); last != std::string::npos)
          symbol.resize(last + 1);
        set_error(" Problems constructing the multiplication Table of the space group: " +
                  symbol);
        return;
      }
      Table(r0 + i, c0 + j) = found;
    }
  }
}

void get_shubnikov_operator_symbol(const std::array<std::array<int, 3>, 3>& Rot,
                                   const std::array<std::array<int, 3>, 3>& Mag_Rot,
                                   const std::array<double, 3>& T, std::string& Text) {
  std::string s1, s2;
  get_symsymbi(Rot, T, s1, 25);
  // The moment part gets a zero translation, because a translation does not change a moment's
  // direction; the result has the form (x,y,z;u,v,w).
  get_symsymbi(Mag_Rot, std::array<double, 3>{}, s2, 25);
  Text = "(" + shubnikov_part(s1, false) + ";" + shubnikov_part(s2, true) + ")";
}

}  // namespace KSX_Crystallographic_Symmetry
