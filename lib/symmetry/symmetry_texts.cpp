// Operator texts: the coordinate-triplet text of an integer operator, the inverse operator, the
// product of two operator texts, the listing line of an operator and the short symmetry code.

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;
namespace {

// Writes symmetry operators as text and computes their inverses and products. sym_prod_st parses
// two texts, multiplies the operators and passes the product to get_symsymbi, which write_sym also
// uses for its triplet column. write_sym finds the rotation in Rotation_Tables and derives from
// its index a row of line_table, so both tables must keep the same order. inverse_symm and
// write_sym reset the error state on entry and report failure through set_error. Fraction texts
// are cached between calls in a static table.
std::string trimmed(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

// One entry of the operator-line table: rotation text, element symbol, label, moment text.
struct Line_Entry {
  const char* rotation;
  const char* symbol;
  const char* label;
  // 13 characters wide in rows 1 to 48 and 19 in rows 49 to 72, the two lengths write_sym cuts to.
  const char* moment;
};

// Rows 1 to 24 are rotations on cubic axes and rows 25 to 48 the same matrices negated; rows 49 to
// 60 and 61 to 72 repeat this for hexagonal axes. write_sym reaches a row by fixed offsets, so
// moving or inserting one would print a wrong symbol beside the operator.
constexpr Line_Entry line_table[72] = {
    {"( x, y, z)", "  1", " h1", "( Mx, My, Mz)"},
    {"(-x,-y, z)", "  2 ( 0, 0, z)", " h4", "(-Mx,-My, Mz)"},
    {"(-x, y,-z)", "  2 ( 0, y, 0)", " h3", "(-Mx, My,-Mz)"},
    {"( x,-y,-z)", "  2 ( x, 0, 0)", " h2", "( Mx,-My,-Mz)"},
    {"( z, x, y)", " 3+ ( x, x, x)", " h9", "( Mz, Mx, My)"},
    {"( z,-x,-y)", " 3+ (-x, x,-x)", "h10", "( Mz,-Mx,-My)"},
    {"(-z,-x, y)", " 3+ ( x,-x,-x)", "h12", "(-Mz,-Mx, My)"},
    {"(-z, x,-y)", " 3+ (-x,-x, x)", "h11", "(-Mz, Mx,-My)"},
    {"( y, z, x)", " 3- ( x, x, x)", " h5", "( My, Mz, Mx)"},
    {"(-y, z,-x)", " 3- ( x,-x,-x)", " h7", "(-My, Mz,-Mx)"},
    {"( y,-z,-x)", " 3- (-x,-x, x)", " h6", "( My,-Mz,-Mx)"},
    {"(-y,-z, x)", " 3- (-x, x,-x)", " h8", "(-My,-Mz, Mx)"},
    {"( y, x,-z)", "  2 ( x, x, 0)", "h16", "( My, Mx,-Mz)"},
    {"(-y,-x,-z)", "  2 ( x,-x, 0)", "h13", "(-My,-Mx,-Mz)"},
    {"( y,-x, z)", " 4- ( 0, 0, z)", "h15", "( My,-Mx, Mz)"},
    {"(-y, x, z)", " 4+ ( 0, 0, z)", "h14", "(-My, Mx, Mz)"},
    {"( x, z,-y)", " 4- ( x, 0, 0)", "h20", "( Mx, Mz,-My)"},
    {"(-x, z, y)", "  2 ( 0, y, y)", "h18", "(-Mx, Mz, My)"},
    {"(-x,-z,-y)", "  2 ( 0, y,-y)", "h17", "(-Mx,-Mz,-My)"},
    {"( x,-z, y)", " 4+ ( x, 0, 0)", "h19", "( Mx,-Mz, My)"},
    {"( z, y,-x)", " 4+ ( 0, y, 0)", "h24", "( Mz, My,-Mx)"},
    {"( z,-y, x)", "  2 ( x, 0, x)", "h23", "( Mz,-My, Mx)"},
    {"(-z, y, x)", " 4- ( 0, y, 0)", "h22", "(-Mz, My, Mx)"},
    {"(-z,-y,-x)", "  2 (-x, 0, x)", "h21", "(-Mz,-My,-Mx)"},
    {"(-x,-y,-z)", " -1", "h25", "(-Mx,-My,-Mz)"},
    {"( x, y,-z)", "  m ( x, y, 0)", "h28", "( Mx, My,-Mz)"},
    {"( x,-y, z)", "  m ( x, 0, z)", "h27", "( Mx,-My, Mz)"},
    {"(-x, y, z)", "  m ( 0, y, z)", "h26", "(-Mx, My, Mz)"},
    {"(-z,-x,-y)", "-3+ ( x, x, x)", "h33", "(-Mz,-Mx,-My)"},
    {"(-z, x, y)", "-3+ (-x, x,-x)", "h34", "(-Mz, Mx, My)"},
    {"( z, x,-y)", "-3+ ( x,-x,-x)", "h36", "( Mz, Mx,-My)"},
    {"( z,-x, y)", "-3+ (-x,-x, x)", "h35", "( Mz,-Mx, My)"},
    {"(-y,-z,-x)", "-3- ( x, x, x)", "h29", "(-My,-Mz,-Mx)"},
    {"( y,-z, x)", "-3- ( x,-x,-x)", "h31", "( My,-Mz, Mx)"},
    {"(-y, z, x)", "-3- (-x,-x, x)", "h30", "(-My, Mz, Mx)"},
    {"( y, z,-x)", "-3- (-x, x,-x)", "h32", "( My, Mz,-Mx)"},
    {"(-y,-x, z)", "  m ( x,-x, z)", "h40", "(-My,-Mx, Mz)"},
    {"( y, x, z)", "  m ( x, x, z)", "h37", "( My, Mx, Mz)"},
    {"(-y, x,-z)", "-4- ( 0, 0, z)", "h39", "(-My, Mx,-Mz)"},
    {"( y,-x,-z)", "-4+ ( 0, 0, z)", "h38", "( My,-Mx,-Mz)"},
    {"(-x,-z, y)", "-4- ( x, 0, 0)", "h44", "(-Mx,-Mz, My)"},
    {"( x,-z,-y)", "  m ( x, y,-y)", "h42", "( Mx,-Mz,-My)"},
    {"( x, z, y)", "  m ( x, y, y)", "h41", "( Mx, Mz, My)"},
    {"(-x, z,-y)", "-4+ ( x, 0, 0)", "h43", "(-Mx, Mz,-My)"},
    {"(-z,-y, x)", "-4+ ( 0, y, 0)", "h48", "(-Mz,-My, Mx)"},
    {"(-z, y,-x)", "  m (-x, y, x)", "h47", "(-Mz, My,-Mx)"},
    {"( z,-y,-x)", "-4- ( 0, y, 0)", "h46", "( Mz,-My,-Mx)"},
    {"( z, y, x)", "  m ( x, y, x)", "h45", "( Mz, My, Mx)"},
    {"( x  ,   y, z)", "  1", " h1", "( Mx   ,    My, Mz)"},
    {"(  -y, x-y, z)", " 3+ ( 0, 0, z)", " h3", "(   -My, Mx-My, Mz)"},
    {"(-x+y,-x  , z)", " 3- ( 0, 0, z)", " h5", "(-Mx+My,-Mx   , Mz)"},
    {"(-x  ,  -y, z)", "  2 ( 0, 0, z)", " h4", "(-Mx   ,   -My, Mz)"},
    {"(   y,-x+y, z)", " 6- ( 0, 0, z)", " h6", "(    My,-Mx+My, Mz)"},
    {"( x-y, x  , z)", " 6+ ( 0, 0, z)", " h2", "( Mx-My, Mx   , Mz)"},
    {"(   y, x  ,-z)", "  2 ( x, x, 0)", "h11", "(    My, Mx   ,-Mz)"},
    {"( x-y,  -y,-z)", "  2 ( x, 0, 0)", " h9", "( Mx-My,   -My,-Mz)"},
    {"(-x  ,-x+y,-z)", "  2 ( 0, y, 0)", " h7", "(-Mx   ,-Mx+My,-Mz)"},
    {"(  -y,-x  ,-z)", "  2 ( x,-x, 0)", " h8", "(   -My,-Mx   ,-Mz)"},
    {"(-x+y,   y,-z)", "  2 ( x,2x, 0)", "h12", "(-Mx+My,    My,-Mz)"},
    {"( x  , x-y,-z)", "  2 (2x, x, 0)", "h10", "( Mx   , Mx-My,-Mz)"},
    {"(-x  ,  -y,-z)", " -1", "h13", "(-Mx   ,   -My,-Mz)"},
    {"(   y,-x+y,-z)", "-3+ ( 0, 0, z)", "h15", "(    My,-Mx+My,-Mz)"},
    {"( x-y, x  ,-z)", "-3- ( 0, 0, z)", "h17", "( Mx-My, Mx   ,-Mz)"},
    {"( x  ,   y,-z)", "  m ( x, y, 0)", "h16", "( Mx   ,    My,-Mz)"},
    {"(  -y, x-y,-z)", "-6- ( 0, 0, z)", "h18", "(   -My, Mx-My,-Mz)"},
    {"(-x+y,-x  ,-z)", "-6+ ( 0, 0, z)", "h14", "(-Mx+My,-Mx   ,-Mz)"},
    {"(  -y,-x  , z)", "  m ( x,-x, z)", "h23", "(   -My,-Mx   , Mz)"},
    {"(-x+y,   y, z)", "  m ( x,2x, z)", "h21", "(-Mx+My,    My, Mz)"},
    {"( x  , x-y, z)", "  m (2x, x, z)", "h19", "( Mx   , Mx-My, Mz)"},
    {"(   y, x  , z)", "  m ( x, x, z)", "h20", "(    My, Mx   , Mz)"},
    {"( x-y,  -y, z)", "  m ( x, 0, z)", "h24", "( Mx-My,   -My, Mz)"},
    {"(-x  ,-x+y, z)", "  m ( 0, y, z)", "h22", "(-Mx   ,-Mx+My, Mz)"},
};

// Each text is three characters wide, blanks included, so every fraction takes equal room in the
// brace text of write_sym.
struct Fraction_Entry {
  double value;
  const char* text;
};

// Matched against the magnitude of a translation within 0.0002. The values lie much farther apart
// than that, so at most one entry fits.
constexpr Fraction_Entry fraction_table[16] = {
    {0.0, " 0 "},       {0.5, "1/2"},       {1.0 / 3.0, "1/3"}, {2.0 / 3.0, "2/3"},
    {0.25, "1/4"},      {0.75, "3/4"},      {1.0 / 6.0, "1/6"}, {5.0 / 6.0, "5/6"},
    {0.125, "1/8"},     {0.375, "3/8"},     {0.625, "5/8"},     {0.875, "7/8"},
    {1.0, "1  "},       {2.0, "2  "},       {3.0, "3  "},       {4.0, "4  "},
};

}  // namespace

// Returns a reference into the cache, valid only until another value or tolerance falls on the
// same slot. Use or copy the text before the next call, as get_symsymbi does by appending it at
// once.
const std::string& detail::remembered_fraction(double v) {
  // A small direct-mapped table keyed by the bits of v and of the tolerance the text depends on.
  struct slot {
    std::uint64_t value = 0;
    std::uint64_t eps = 0;
    bool used = false;
    std::string text;
  };
  static std::array<slot, 256> cache;
  // Keys are compared as bit patterns: 0.0 and -0.0 are separate entries, and a NaN can match
  // itself, which a floating comparison would not allow.
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  const std::uint64_t eps = std::bit_cast<std::uint64_t>(KSX_Math_General::MathGen_Eps);
  // The product wraps modulo 2^64; shifting by 56 keeps its top 8 bits, an index from 0 to 255
  // that exactly spans the cache.
  std::uint64_t h = bits * 0x9E3779B97F4A7C15ULL;
  slot& s = cache[static_cast<std::size_t>(h >> 56)];
  if (!s.used || s.value != bits || s.eps != eps) {
    KSX_String_Utilities::get_fraction_2dig(v, s.text);
    s.value = bits;
    s.eps = eps;
    s.used = true;
  }
  return s.text;
}

// Builds each component from signed terms and the translation, then joins the three with commas.
// The row {1,-1,0} without a translation is built as +x-y behind a blank and joined without its
// leading plus; {0,0,-2} gives -2z.
void get_symsymbi(const std::array<std::array<int, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::string& Text, std::size_t Text_Length) {
  static constexpr char letters[3] = {'x', 'y', 'z'};
  text_buffer joined;
  for (int i = 0; i < 3; ++i) {
    // The component as it stands in its working field: a leading blank before the terms, the
    // fraction in its full 6-character field and the comma; the blanks go at the end.
    text_buffer component;
    for (int j = 0; j < 3; ++j) {
      const int n = Rot[i][j];
      if (n == 0) continue;
      if (component.n == 0) component.add(' ');
      if (n == 1) {
        component.add('+');
      } else if (n == -1) {
        component.add('-');
      } else {
        // to_chars writes a minus sign itself but no plus, so only positive factors need one here:
        // 2 becomes +2x, -2 becomes -2x.
        if (n > 1) component.add('+');
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
        component.add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
      }
      component.add(letters[j]);
    }
    // Translations of at most 0.0002 in magnitude count as zero, which keeps rounding noise out of
    // the text.
    if (std::fabs(Tr[i]) > 0.0002) {
      const std::string& f = remembered_fraction(Tr[i]);
      const std::string_view cut = std::string_view(f).substr(0, std::min<std::size_t>(6, f.size()));
      component.add(cut);
      for (std::size_t k = cut.size(); k < 6; ++k) component.add(' ');
    }
    // Only a plus at the first non-blank place is dropped. An empty component leaves first equal
    // to n, and nothing is read.
    std::size_t first = 0;
    while (first < component.n && component.c[first] == ' ') ++first;
    for (std::size_t k = 0; k < component.n; ++k)
      if (!(k == first && component.c[k] == '+')) joined.add(component.c[k]);
    if (i < 2) joined.add(',');
  }
  joined.packed_into(Text, Text_Length);
}

// Uses (R|t)^-1 = (R^-1 | -R^-1 t). The outputs are zeroed before the inputs are read, so they
// must not be the same arrays as Rot and Tr; after a failed inversion they stay zero. The integer
// inverse is exact for determinants 1 and -1.
void inverse_symm(const std::array<std::array<int, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::array<std::array<int, 3>, 3>& Rot_Inv, std::array<double, 3>& Tr_Inv) {
  init_err_symm();
  Rot_Inv = {};
  Tr_Inv = {0.0, 0.0, 0.0};
  std::array<std::array<double, 3>, 3> a{};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) a[i][j] = Rot[i][j];
  }
  std::array<std::array<double, 3>, 3> inv{};
  int ierr = 0;
  KSX_Math_3D::matrix_inverse(a, inv, ierr);
  if (ierr != 0) {
    set_error("Inversion Matrix Failed");
    return;
  }
  for (int i = 0; i < 3; ++i) {
    double t = 0.0;
    for (int j = 0; j < 3; ++j) {
      // Rounds to nearest because a floating inverse may hold 0.9999999, which a plain cast would
      // turn into 0.
      Rot_Inv[i][j] = static_cast<int>(std::lround(inv[i][j]));
      t += inv[i][j] * Tr[j];
    }
    // Not reduced to the cell: -x,-y,z with translation (1/2,0,1/2) gives (1/2,0,-1/2).
    Tr_Inv[i] = -t;
  }
}

// Both texts are parsed before Result is written, so Result may be the very string that Op1 or Op2
// views.
void sym_prod_st(std::string_view Op1, std::string_view Op2, std::string& Result,
                 std::optional<bool> Modlat) {
  SymOp_Type a;
  SymOp_Type b;
  read_xsym(Op1, 1, a.Rotation, a.Translation);
  read_xsym(Op2, 1, b.Rotation, b.Translation);
  const SymOp_Type p = sym_prod(a, b, Modlat);
  // The product is written into the full 40 characters, not cut to Op1's length: a product
  // such as x,y,z times x+1/2,y,z is longer than its first factor, and the cut text would name
  // another operator or none at all (a plainly wrong result).
  get_symsymbi(p.Rotation, p.Translation, Result);
}

// Prints number, element symbol, label, triplet and brace form on one line; Magnetic adds a second
// line with the moment and Phase. A rotation absent from the tables sets the error but still gets
// a short line.
void write_sym(int Unit, int N, const std::array<std::array<int, 3>, 3>& Rot,
               const std::array<double, 3>& Tr, double Phase, bool Magnetic) {
  init_err_symm();
  const bool Hexagonal = hexa_axes_flag;
  const int first = Hexagonal ? 25 : 1;
  const int last = Hexagonal ? 36 : 24;
  int entry = 0;  // 1-based entry of the line table
  // The first pass compares with the stored matrices, the second with their negatives, so the
  // table need not hold both. A hit in the first pass prevents the second.
  for (int sign = 1; sign >= -1 && entry == 0; sign -= 2) {
    for (int i = first; i <= last; ++i) {
      bool same = true;
      for (int r = 0; r < 3 && same; ++r) {
        for (int c = 0; c < 3 && same; ++c) same = sign * Rotation_Tables[i - 1][r][c] == Rot[r][c];
      }
      if (same) {
        // Index 2 gives row 2, or row 26 when negated, the mirror m ( x, y, 0); index 25 gives row
        // 49, or row 61 when negated, the inversion.
        if (i <= 24) entry = sign == 1 ? i : i + 24;
        else entry = sign == 1 ? 24 + i : 36 + i;
        break;
      }
    }
  }

  std::string op_text;
  get_symsymbi(Rot, Tr, op_text, 35);
  if (entry == 0) {
    set_error(std::string(" Try to re-write your S.O. using a rotational part") +
              (Hexagonal ? " identical to a S.O. of the space group P 6/m m m"
                              : " identical to a S.O. of the space group P m -3 m"));
    // Without a table entry the line shows the number and the operator text alone.
    file_units::write_line(Unit, fixfmt::I(N, 4) + " :: " + op_text);
    return;
  }

  const Line_Entry& e = line_table[entry - 1];
  const std::string rotation(e.rotation);
  std::string brace = "{" + rotation.substr(1, rotation.size() - 2) + "|";
  for (int i = 0; i < 3; ++i) {
    for (const auto& f : fraction_table) {
      // Magnitudes are compared and the sign is taken from Tr: -0.25 adds -1/4, and 0.3333 adds
      // 1/3 after a blank.
      if (std::fabs(f.value - std::fabs(Tr[i])) < 0.0002) {
        brace += (Tr[i] < 0.0 ? "-" : " ");
        brace += f.text;
        break;
      }
    }
  }
  brace += "}";
  // The longest brace has 27 characters, on hexagonal axes: 12 for the rotation, 12 for three
  // signed fractions and 3 for the marks. Padding to 40 therefore cuts nothing.
  brace = trimmed(fixfmt::pad(brace, 40));

  file_units::write_line(Unit, fixfmt::I(N, 4) + " :: " + trimmed(e.symbol) + " :: " + e.label +
                                   " :: " + op_text + " :: " + brace);
  if (Magnetic) {
    const std::string moment = std::string(e.moment).substr(0, entry <= 48 ? 13 : 19);
    file_units::write_line(Unit, "      (" + fixfmt::I(N, 2) + "): " + moment + " MPhas: " +
                                     fixfmt::F(Phase, 12, 4));
  }
}

// Operator 3 shifted by (1,0,-1) gives _3.654: each digit is a cell shift plus 5. Without a shift
// the digits are left out, and the unshifted operator 1 gives an empty code, as does N below 1; a
// shifted operator 1 keeps its number, as in _1.655.
void write_symtrans_code(int N, const std::array<double, 3>& Tr, std::string& Code,
                         std::size_t Code_Length) {
  Code.clear();
  if (N < 1) return;
  std::string number = fixfmt::I(N, 3);
  number.erase(0, number.find_first_not_of(' '));
  std::string code = "_" + number;
  long long p[3];
  bool shifted = false;
  for (int i = 0; i < 3; ++i) {
    // Rounds to whole cells; shifts from -5 to 4 give the single digits 0 to 9.
    p[i] = std::lround(Tr[i]) + 5;
    if (p[i] != 5) shifted = true;
  }
  if (shifted) {
    code += "." + fixfmt::I(p[0], 1) + fixfmt::I(p[1], 1) + fixfmt::I(p[2], 1);
  } else if (code == "_1") {
    code.clear();
  }
  if (code.size() > Code_Length) code.resize(Code_Length);
  Code = code;
}

}  // namespace KSX_Crystallographic_Symmetry
