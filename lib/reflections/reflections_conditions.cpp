// Reflection conditions of a space group, found by testing trial reflections for absence.
#include <algorithm>

#include "reflections/reflections_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Reflections_Utilities {

namespace {

// The catalogue of the reflection conditions, row r at r - 1, from which init_ref_cond fills
// Refl_Cond_Text.
constexpr std::array<std::string_view, 58> cond_catalogue = {
    "(h k l)    h+k=2n : xy0 centred face (C)",
    "(h k l)    k+l=2n : 0yz centred face (A)",
    "(h k l)    h+l=2n : x0z centred face (B)",
    "(h k l)  h+k+l=2n : body centred (I)",
    "(h k l)  h,k,l same parity: all-face centred (F)",
    "(h k l) -h+k+l=3n : rhombohedrally centred (R)",
    "(  0  k  l)     k=2n : (100) glide plane with b/2 translation (b)",
    "(  0  k  l)     l=2n : (100) glide plane with c/2 translation (c)",
    "(  0  k  l)   k+l=2n : (100) glide plane with b/2 + c/2 translations (n)",
    "(  0  k  l)   k+l=4n : (100) glide plane with b/4 +- c/4 translations (d)",
    "(  h  0  l)     h=2n : (010) glide plane with a/2 translation (a)",
    "(  h  0  l)     l=2n : (010) glide plane with c/2 translation (c)",
    "(  h  0  l)   l+h=2n : (010) glide plane with c/2 + a/2 translations (n)",
    "(  h  0  l)   l+h=4n : (010) glide plane with c/4 +- a/4 translations (d)",
    "(  h  k  0)     h=2n : (001) glide plane with a/2 translation (a)",
    "(  h  k  0)     k=2n : (001) glide plane with b/2 translation (b)",
    "(  h  k  0)   h+k=2n : (001) glide plane with a/2 + b/2 translations (n)",
    "(  h  k  0)   h+k=4n : (001) glide plane with a/4 +- b/4 translations (d)",
    "(  h  -h   0 l) l=2n : (11-20) glide plane with c/2 translation (c)",
    "(  0   k  -k l) l=2n : (-2110) glide plane with c/2 translation (c)",
    "( -h   0   h l) l=2n : (1-210) glide plane with c/2 translation (c)",
    "(  h   h -2h l) l=2n : (1-100) glide plane with c/2 translation (c)",
    "(-2h   h   h l) l=2n : (01-10) glide plane with c/2 translation (c)",
    "(  h -2h   h l) l=2n : (-1010) glide plane with c/2 translation (c)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  h  l)     l=2n : (1-10) glide plane with c/2 translation (c,n)",
    "(  h  h  l)  2h+l=4n : (1-10) glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h -h  l)     l=2n : (110)  glide plane with c/2 translation (c,n)",
    "(  h -h  l)  2h+l=4n : (110)  glide plane with a/4 +- b/4 +- c/4 translation (d)",
    "(  h  k  k)     h=2n : (01-1) glide plane with a/2 translation (a,n)",
    "(  h  k  k)  2k+h=4n : (01-1) glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k -k)     h=2n : (011)  glide plane with a/2 translation (a,n)",
    "(  h  k -k)  2k+h=4n : (011)  glide plane with +-a/4 + b/4 +- c/4 translation(d)",
    "(  h  k  h)     k=2n : (-101) glide plane with b/2 translation (b,n)",
    "(  h  k  h)  2h+k=4n : (-101) glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "( -h  k  h)     k=2n : (101)  glide plane with b/2 translation (b,n)",
    "( -h  k  h)  2h+k=4n : (101)  glide plane with +-a/4 +- b/4 + c/4 translation(d)",
    "(h 0 0)      h=2n : screw axis // [100] with  a/2 translation (21)",
    "(h 0 0)      h=2n : screw axis // [100] with 2a/4 translation (42)",
    "(h 0 0)      h=4n : screw axis // [100] with  a/4 translation (41)",
    "(h 0 0)      h=4n : screw axis // [100] with 3a/4 translation (43)",
    "(0 k 0)      k=2n : screw axis // [010] with  b/2 translation (21)",
    "(0 k 0)      k=2n : screw axis // [010] with 2b/4 translation (42)",
    "(0 k 0)      k=4n : screw axis // [010] with  b/4 translation (41)",
    "(0 k 0)      k=4n : screw axis // [010] with 3b/4 translation (43)",
    "(0 0 l)      l=2n : screw axis // [00l] with  c/2 translation (21)",
    "(0 0 l)      l=2n : screw axis // [00l] with 2c/4 translation (42)",
    "(0 0 l)      l=4n : screw axis // [00l] with  c/4 translation (41)",
    "(0 0 l)      l=4n : screw axis // [00l] with 3c/4 translation (43)",
    "(0 0 0 l)    l=2n : screw axis // [00l] axis with 3c/6 translation (63)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with  c/3 translation (31)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/3 translation (32)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 2c/6 translation (62)",
    "(0 0 0 l)    l=3n : screw axis // [00l] axis with 4c/6 translation (64)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with  c/6 translation (61)",
    "(0 0 0 l)    l=6n : screw axis // [00l] axis with 5c/6 translation (65)",
};

using V3 = std::array<int, 3>;
using Lines = std::vector<std::string>;

// Compared with != 0, not == 1, because % keeps the sign of the dividend: -3 % 2 is -1, and the
// trial indices run through negative values.
bool odd(int n) { return n % 2 != 0; }
bool not_mult(int n, int m) { return n % m != 0; }

// True when every trial reflection made(u, v) with u, v in -6..6 and tested(u, v) is absent.
template <class Make, class Test>
bool holds2(const SpaceGroup_Type& g, Make make, Test tested) {
  // The callers' tests pick the indices that break a condition, so a condition holds when all
  // picked trials are absent. The counts also agree at 0 == 0: a test that picks nothing in the
  // range would report its condition as holding.
  int trials = 0, absent = 0;
  for (int u = -6; u <= 6; ++u)
    for (int v = -6; v <= 6; ++v) {
      // A test must reject index zero, as odd(0) and not_mult(0, m) do. The reflection (0,0,0) has
      // phase shift 0 under any operator, so absent_i returns false for it, and one such trial
      // would make the condition fail.
      if (!tested(u, v)) continue;
      ++trials;
      if (detail::absent_i(make(u, v), g)) ++absent;
    }
  return trials == absent;
}

// The same count over the full cube of -6..6, for conditions on general reflections. The bound 6
// equals the largest modulus tested in this file (l=6n), so all remainders occur with both signs.
template <class Test>
bool holds3(const SpaceGroup_Type& g, Test tested) {
  int trials = 0, absent = 0;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        if (!tested(h, k, l)) continue;
        ++trials;
        if (detail::absent_i({h, k, l}, g)) ++absent;
      }
  return trials == absent;
}

// Row conditions reuse the two-index scan with the second index held at 0, so an index u is tried
// once rather than thirteen times.
template <class Make, class Test>
bool holds1(const SpaceGroup_Type& g, Make make, Test tested) {
  return holds2(g, [&](int u, int) { return make(u); }, [&](int u, int v) { return v == 0 && tested(u); });
}

// A text shorter than the prefix gives false, since substr stops at its end.
bool starts(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// Decides which catalogue rows are tried for a group. At most one of the first four is true, as
// they are different prefixes of one text; hexa and six_m come from other fields and are
// independent of them.
struct guards {
  bool mono, tetra, ortho, cubic, hexa, six_m;
};

guards guards_of(const SpaceGroup_Type& g) {
  const std::string cs = detail::fixed(g.Crystal_System, 12);
  guards r{};
  r.mono = starts(cs, "Monoclinic");
  r.tetra = starts(cs, "Tetragonal");
  r.ortho = starts(cs, "Orthorhombic");
  r.cubic = starts(cs, "Cubic");
  // Lower-case h only; an empty symbol leaves the flag false, and with it rows 19-24 and 52-58 are
  // skipped.
  r.hexa = !g.Lattice_Symbol.empty() && g.Lattice_Symbol[0] == 'h';
  // Compares the first three characters, so Laue texts "6/m" and "6/mmm" both set the flag, while
  // "-3m" does not.
  r.six_m = detail::fixed(g.Laue, 3) == "6/m";
  return r;
}

void header(Lines& out, const char* title, int dashes) {
  out.push_back("  ");
  out.push_back(std::string(" ") + title);
  out.push_back(" " + std::string(dashes, '-'));
  out.push_back("  ");
}

// Row is the catalogue number counted from 1 and must lie in 1-58, because it indexes both text
// arrays at row - 1.
void cond_line(Lines& out, int row) {
  // The texts are read from Refl_Cond_Text. A row still empty (a condition routine called before
  // any init_ref_cond) is written with the catalogue's text: a line of empty characters would
  // report a condition that holds without saying which.
  const std::string& text = Refl_Cond_Text[row - 1];
  // The longest catalogue texts, such as row 33, fill the 80 columns exactly; a longer one would
  // lose its end here.
  out.push_back("     #" + fixfmt::I(row, 2) + ": " +
                detail::fixed(text.empty() ? cond_catalogue[row - 1] : std::string_view(text), 80));
}

// All conditions that hold are listed, not just the strongest. An F lattice prints rows 1, 2, 3
// and 5: its absent mixed-parity reflections include those with h+k, k+l or h+l odd. Row 4 fails
// there because (1,1,1) has an odd sum but is present.
Lines integral_lines(const SpaceGroup_Type& g) {
  Lines out;
  header(out, " >>> Integral reflections conditions for centred lattices:", 58);
  bool found = false;
  // Row number and test are paired by hand: the test must be the negation of the condition printed
  // in that row, or the report names the wrong rule.
  auto check = [&](int row, auto test) {
    if (holds3(g, test)) {
      cond_line(out, row);
      found = true;
    }
  };
  check(1, [](int h, int k, int) { return odd(h + k); });
  check(2, [](int, int k, int l) { return odd(k + l); });
  check(3, [](int h, int, int l) { return odd(h + l); });
  check(4, [](int h, int k, int l) { return odd(h + k + l); });
  // True for mixed parity: (1,1,0) is tested, (1,1,1) and (2,0,0) are not.
  check(5, [](int h, int k, int l) { return !(odd(h) == odd(k) && odd(k) == odd(l)); });
  check(6, [](int h, int k, int l) { return not_mult(-h + k + l, 3); });
  if (!found) out.push_back("      =====>>> no general reflection condition");
  return out;
}

// Tests whether zones are absent for whatever reason, not whether a glide plane exists. In a
// monoclinic C-centred group, (0,k,l) with k odd is already absent through the centring, so row 7
// is printed without a b glide.
Lines glide_lines(const SpaceGroup_Type& g) {
  Lines out;
  header(out, " >>> Zonal reflections conditions for glide planes:", 51);
  const guards q = guards_of(g);
  const bool mtoc = q.mono || q.tetra || q.ortho || q.cubic;
  const bool oc = q.ortho || q.cubic;
  const bool tc = q.tetra || q.cubic;
  bool found = false;
  // The guard comes first, so zones that do not apply to the crystal system are not scanned.
  auto check = [&](int row, bool guard, auto make, auto test) {
    if (guard && holds2(g, make, test)) {
      cond_line(out, row);
      found = true;
    }
  };
  auto okl = [](int k, int l) { return V3{0, k, l}; };
  auto h0l = [](int h, int l) { return V3{h, 0, l}; };
  auto hk0 = [](int h, int k) { return V3{h, k, 0}; };
  // The tests see the free indices in the order the maker takes them, not h, k, l: with h0l,
  // second is the parity of l; with hk0, that of k.
  auto first = [](int a, int) { return odd(a); };
  auto second = [](int, int b) { return odd(b); };
  auto sum2 = [](int a, int b) { return odd(a + b); };
  auto sum4 = [](int a, int b) { return not_mult(a + b, 4); };
  check(7, mtoc, okl, first);
  check(8, mtoc, okl, second);
  check(9, mtoc, okl, sum2);
  // The quarter-translation rows 10, 14 and 18 are tried for orthorhombic and cubic groups only,
  // unlike their half-translation neighbours.
  check(10, oc, okl, sum4);
  check(11, mtoc, h0l, first);
  check(12, mtoc, h0l, second);
  check(13, mtoc, h0l, sum2);
  check(14, oc, h0l, sum4);
  check(15, mtoc, hk0, first);
  check(16, mtoc, hk0, second);
  check(17, mtoc, hk0, sum2);
  check(18, oc, hk0, sum4);
  // The hexagonal rows are printed with four indices, of which the third is minus the sum of the
  // first two and is dropped here: (h -h 0 l) becomes (u,-u,l), and (-2h h h l) becomes (-2u,u,l).
  auto uml = [](int u, int l) { return V3{u, -u, l}; };
  auto uul = [](int u, int l) { return V3{u, u, l}; };
  check(19, q.hexa, uml, second);
  check(20, q.hexa, okl, second);
  check(21, q.hexa, [](int u, int l) { return V3{-u, 0, l}; }, second);
  check(22, q.hexa, uul, second);
  check(23, q.hexa, [](int u, int l) { return V3{-2 * u, u, l}; }, second);
  check(24, q.hexa, [](int u, int l) { return V3{u, -2 * u, l}; }, second);
  auto hkk = [](int h, int k) { return V3{h, k, k}; };
  auto hkh = [](int h, int k) { return V3{h, k, h}; };
  // Rows 25-27 are tried for all groups. Rows 28, 32 and 36 repeat the same zones and tests under
  // a guard, so where one of these is printed, its twin 25, 26 or 27 is printed as well.
  check(25, true, uul, second);
  check(26, true, hkk, first);
  check(27, true, hkh, second);
  // The doubled index is the one that occurs twice in the zone: (1,1,0) gives 2 and must be
  // absent, (1,1,2) gives 4 and is left out of the trials.
  auto twou_l4 = [](int u, int l) { return not_mult(2 * u + l, 4); };
  check(28, tc, uul, second);
  check(29, tc, uul, twou_l4);
  check(30, tc, uml, second);
  check(31, tc, uml, twou_l4);
  // In the h k k zones the repeated index is the second argument, in h k h the first; swapping
  // this test with the next one would check another condition.
  auto h_2k4 = [](int h, int k) { return not_mult(h + 2 * k, 4); };
  auto twoh_k4 = [](int h, int k) { return not_mult(2 * h + k, 4); };
  check(32, q.cubic, hkk, first);
  check(33, q.cubic, hkk, h_2k4);
  check(34, q.cubic, [](int h, int k) { return V3{h, k, -k}; }, first);
  check(35, q.cubic, [](int h, int k) { return V3{h, k, -k}; }, h_2k4);
  check(36, q.cubic, hkh, second);
  check(37, q.cubic, hkh, twoh_k4);
  auto mukh = [](int u, int k) { return V3{-u, k, u}; };
  check(38, q.cubic, mukh, second);
  check(39, q.cubic, mukh, twoh_k4);
  if (!found) out.push_back("      =====>>> no zonal reflection condition");
  return out;
}

// Weaker conditions are printed beside stronger ones. A tetragonal 41 axis shifts (0,0,l) by l/4,
// so l = 1, 2, 3 are absent and rows 49, 50 and 51 appear. With a 42 axis l = 2 shifts by a whole
// period and is present, so row 49 alone is left.
Lines screw_lines(const SpaceGroup_Type& g) {
  Lines out;
  header(out, " >>> Serial reflections conditions for screw axes:", 51);
  const guards q = guards_of(g);
  bool found = false;
  // Takes several rows per test because axes such as 41 and 43 cause the same absences and cannot
  // be told apart here; all candidates are printed.
  auto check = [&](std::initializer_list<int> rows, bool guard, auto make, auto test) {
    if (guard && holds1(g, make, test)) {
      for (int r : rows) cond_line(out, r);
      found = true;
    }
  };
  auto h00 = [](int u) { return V3{u, 0, 0}; };
  auto k00 = [](int u) { return V3{0, u, 0}; };
  auto l00 = [](int u) { return V3{0, 0, u}; };
  auto o2 = [](int u) { return odd(u); };
  auto n4 = [](int u) { return not_mult(u, 4); };
  auto n3 = [](int u) { return not_mult(u, 3); };
  auto n6 = [](int u) { return not_mult(u, 6); };
  const bool motc = q.mono || q.ortho || q.tetra || q.cubic;
  check({40}, motc, h00, o2);
  check({41}, q.cubic, h00, o2);
  check({42, 43}, q.cubic, h00, n4);
  check({44}, motc, k00, o2);
  check({45}, q.cubic, k00, o2);
  check({46, 47}, q.cubic, k00, n4);
  // Tetragonal groups are left out because the same test is reported for them as row 49; cubic
  // groups get both rows.
  check({48}, q.mono || q.ortho || q.cubic, l00, o2);
  check({49}, q.tetra || q.cubic, l00, o2);
  check({50, 51}, q.tetra || q.cubic, l00, n4);
  check({52}, q.hexa, l00, o2);
  // The sixfold axes 62 and 64 give the same l=3n absences as 31 and 32, so they are offered as
  // candidates only when the Laue text begins with 6/m.
  if (q.six_m)
    check({53, 54, 55, 56}, q.hexa, l00, n3);
  else
    check({53, 54}, q.hexa, l00, n3);
  check({57, 58}, q.hexa && q.six_m, l00, n6);
  if (!found) out.push_back("      =====>>> no serial reflection condition");
  return out;
}

void write_lines(int unit, const Lines& lines) {
  for (const auto& l : lines) file_units::write_line(unit, l);
}

// The search entry points set the conditions up once.
void ensure_ready() {
  // Once the flag is set, later searches leave the texts in Refl_Cond_Text as they are.
  if (Refl_Cond_Ready) return;
  init_ref_cond();
  Refl_Cond_Ready = true;
}

}  // namespace

// Overwrites all 58 rows on each call and does not touch Refl_Cond_Ready, so the first search
// fills the table again even after a direct call.
void init_ref_cond() {
  for (std::size_t r = 0; r < cond_catalogue.size(); ++r)
    Refl_Cond_Text[r] = std::string(cond_catalogue[r]);
}

// The condition routines report nothing as an error and leave the module error state as it is.
void integral_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun) {
  // Without a unit there is nowhere to report to, so the scan is skipped as well.
  if (!Lun) return;
  write_lines(*Lun, integral_lines(Grp));
}

void glide_planes_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun) {
  if (!Lun) return;
  write_lines(*Lun, glide_lines(Grp));
}

void screw_axis_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun) {
  if (!Lun) return;
  write_lines(*Lun, screw_lines(Grp));
}

// Writes the three parts in the order integral, zonal, serial, as the variant that fills an array
// does.
void search_extinctions_iunit(const SpaceGroup_Type& Grp, int Lun) {
  ensure_ready();
  integral_conditions(Grp, Lun);
  glide_planes_conditions(Grp, Lun);
  screw_axis_conditions(Grp, Lun);
}

// The caller sizes Lines beforehand; it is not enlarged here. A part has four heading lines and at
// least one result line, so even a group without conditions needs 15 elements. NLines returns the
// number of elements filled.
void search_extinctions_file(const SpaceGroup_Type& Grp, int& NLines, std::vector<std::string>& Lines,
                             std::optional<std::size_t> Line_Length) {
  NLines = 0;
  // Empties the strings but keeps the number of elements, which serves as the capacity below.
  for (auto& l : Lines) l.clear();
  ensure_ready();
  // The report is gathered in memory: a scratch file of a fixed name in the current folder would
  // replace and then delete a user's file of that name.
  std::vector<std::string> report = integral_lines(Grp);
  for (auto* part : {&glide_lines, &screw_lines}) {
    const auto more = (*part)(Grp);
    report.insert(report.end(), more.begin(), more.end());
  }
  for (auto& line : report) {
    // Cut first, then trimmed, so no stored line ends in blanks. The blank heading lines become
    // empty strings but still take an element and count in NLines.
    if (line.size() > 132) line.resize(132);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // The shorter cut can end on a blank inside the text, hence the second trim. A length of 0
    // stores empty lines.
    if (Line_Length && line.size() > *Line_Length) {
      line.resize(*Line_Length);
      while (!line.empty() && line.back() == ' ') line.pop_back();
    }
    // An array too small for the report is the one case that sets the error state: the lines
    // that do not fit would otherwise be lost without a word.
    if (static_cast<std::size_t>(NLines) >= Lines.size()) {
      // The lines stored so far stay valid and NLines equals the size of the array; with an empty
      // array this is reached at the first line, with NLines 0.
      Refl_Error = true;
      Refl_Error_Text = " The array of lines is too small for the reflection-condition report";
      return;
    }
    Lines[NLines++] = line;
  }
}

}  // namespace KSX_Reflections_Utilities
