// Overall and shift blocks of the phase listing: the overall parameters of an integrated-
// intensity phase (summary), the phase-dependent zero and displacement shifts, the additional
// hkl-dependent peak shifts of the phase's shift model, and the special reflections.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/later_blocks.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using fixfmt::F;

std::size_t su(int i) { return static_cast<std::size_t>(i); }

// The value is looked up by phase, slot and pattern, while shift() and sigma() below take only a
// slot. Their tables in J.Listing.Phase_Tables must therefore already hold the results of the
// phase and pattern being listed, or a row would pair a value with another phase's sigma.
double value(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
// A slot past the end of the table gives 0, so a short table prints zeros instead of being read
// out of bounds. Only the upper end is tested, so callers must pass a slot that is not negative.
double shift(job::Refinement_Job& J, int s) { return s < static_cast<int>(J.Listing.Phase_Tables.Shift.size()) ? J.Listing.Phase_Tables.Shift[su(s)] : 0.0; }
double sigma(job::Refinement_Job& J, int s) { return s < static_cast<int>(J.Listing.Phase_Tables.Sigma.size()) ? J.Listing.Phase_Tables.Sigma[su(s)] : 0.0; }

// One summary group: heading and "     " value sigma lines of the slots, framed by empty lines.
void summary_group(job::Refinement_Job& J, const std::string& heading, std::initializer_list<int> slots, int ph, int p) {
  std::string l = "\n" + heading;
  for (const int s : slots) l += "\n     " + F(value(J, ph, s, p), 16, 6) + F(sigma(J, s), 16, 6);
  Sum_Line(l + "\n");
}

// The heading lines of the second- and fourth-order shift coefficients of a Laue class, each
// with the slots listed under it.
struct Coefficient_Line {
  const char* Heading;
  // A run of consecutive slots: First 70 with Count 5 covers slots 70 to 74, in the order of the
  // names in the heading.
  int First, Count;
};
// Second-order terms start at slot 64 and fourth-order terms at slot 70, even when a class has
// fewer than six second-order ones. Long sets are split over several lines whose runs join up: for
// 101 they are 64-69, 70-74, 75-79 and 80-84. A heading and its run must be changed together,
// since nothing checks that they agree.
std::vector<Coefficient_Line> coefficient_lines(int mods) {
  const char* d2_2 = " =>        D2_200              D2_002";
  const char* d4_mmm =
      " =>        D4_400                   D4_040                   D4_004                   "
      "D4_220                     D4_202 ";
  switch (mods) {
    case 113:
    case 114:
      return {{" =>        D2_200", 64, 1}, {" =>        D4_400                   D4_220", 70, 2}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
      return {{d2_2, 64, 2},
              {" =>        D4_400                   D4_004                   D4_112", 70, 3}};
    case 106:
    case 107:
      return {{d2_2, 64, 2},
              {" =>        D4_400                   D4_004                   D4_112                    "
               "D4_211 ",
               70, 4}};
    case 104:
    case 105:
      return {{d2_2, 64, 2},
              {" =>        D4_400                   D4_004                   D4_220                     "
               "D4_202 ",
               70, 4}};
    case 103:
      return {{" =>        D2_200              D2_020              D2_002", 64, 3},
              {d4_mmm, 70, 5},
              {" =>        D4_022                 ", 75, 1}};
    case 102:
      return {{" =>        D2_200              D2_020              D2_002              D2_101", 64, 4},
              {d4_mmm, 70, 5},
              {" =>        D4_022                   D4_121                   D4_301                   D4_103",
               75, 4}};
    // The negative sign selects another set of terms than 102: D2_110 takes slot 67 in place of
    // D2_101, and the last three fourth-order names differ too.
    case -102:
      return {{" =>        D2_200              D2_020              D2_002              D2_110", 64, 4},
              {d4_mmm, 70, 5},
              {" =>        D4_022                   D4_112                   D4_310                   D4_130",
               75, 4}};
    case 101:
      return {{" =>        D2_200              D2_020              D2_002              D2_011              "
               "D2_101              D2_110",
               64, 6},
              {d4_mmm, 70, 5},
              {" =>        D4_022                   D4_211                   D4_121                   "
               "D4_112                     D4_310",
               75, 5},
              {" =>        D4_301                   D4_130                   D4_103                   "
               "D4_013                     D4_031",
               80, 5}};
    // An unknown class yields no lines, so the caller's loop writes no coefficient rows.
    default:
      return {};
  }
}

// The five integers and texts of shift condition j of the phase, as the format's items.
std::vector<fixfmt::Value> condition_items(job::Refinement_Job& J, int ph, int j) {
  // Static, so that the string views made from these texts stay valid after the function has
  // returned.
  static const std::array<std::string, 5> texts = {"H + ", "K + ", "L = ", "n +/- ", "   Shift-param:"};
  std::vector<fixfmt::Value> v;
  // Integers and texts alternate to match the 5(I3,A) part of the callers' formats. The integers
  // 2, 0, 0, 3, 1 come out as "  2H +   0K +   0L =   3n +/-   1   Shift-param:", and the caller
  // appends the numbers that follow.
  for (int c = 1; c <= 5; ++c) {
    v.emplace_back(static_cast<long long>(J.Reader.Shift_Conditions(c, j, ph)));
    v.emplace_back(std::string_view(texts[su(c - 1)]));
  }
  return v;
}

}  // namespace

void List_Overall_Params(job::Refinement_Job& J, int p, int ph, int summary_flags) {
  if ((summary_flags & 1) == 0) return;
  Sum_Line("\n ==> OVERALL PARAMETERS:\n\n");
  const Phase_Call_Tables& t = J.Listing.Phase_Tables;
  // With domains the phase has one scale factor, in slot 1, and the fractions come from their own
  // tables rather than from parameter slots.
  if (J.Control.Phase_Flags(ph).N_Domains != 0) {
    Sum_Line("\n => Scale factor           : " + F(value(J, ph, 1, p), 16, 6) + F(sigma(J, 1), 16, 6) + "\n");
    // Element 0 is skipped, so a table of size 4 lists domains 1 to 3. The loop is bounded by
    // Domain_Fraction alone, so Domain_Sigma must be at least as long.
    for (std::size_t d = 1; d < t.Domain_Fraction.size(); ++d)
      Sum_Line(" => Domain fraction ( " + fixfmt::I(static_cast<long long>(d), 2) + "):  " +
               F(t.Domain_Fraction[d], 16, 6) + F(t.Domain_Sigma[d], 16, 6));
  } else {
    const int ns = J.Control.Num_ScaleFact(ph, p);
    // Scale factors do not lie in consecutive slots: the sixth is in slot 12, the seventh in slot
    // 20, and the fourth group jumps from 34 to 36. The slots are therefore spelled out and cannot
    // be computed from the factor's number.
    summary_group(J, " => Scale factors ( 1: 6): ", {1, 2, 3, 4, 5, 12}, ph, p);
    // Groups are written whole: with ns = 8 this one still shows all six slots, and the next two
    // are left out. The first group is written whatever ns is.
    if (ns > 6) summary_group(J, " => Scale factors ( 7:12): ", {20, 21, 22, 23, 24, 25}, ph, p);
    if (ns > 12) summary_group(J, " => Scale factors (13:18): ", {26, 27, 28, 29, 30, 31}, ph, p);
    if (ns > 18) summary_group(J, " => Scale factors (19:24): ", {32, 33, 34, 36, 37, 38}, ph, p);
  }
  summary_group(J, " => Extinction parameters: ", {13, 14, 15, 16, 17, 18, 19}, ph, p);
}

// Bit 0 of each flag word switches its output independently. The listing shows value, shift and
// sigma; the summary leaves the shift out. The labels follow the order of slots 95, 96 and 97.
void List_Shift_Params(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags) {
  const char* labels[3] = {"       Zero_Ph: ", "      SyCos_Ph: ", "      SySin_Ph: "};
  const std::string head = "\n\n =>  Phase-dependent shift parameters ";
  if (listing_flags & 1) {
    Out_Line(head);
    for (int k = 0; k < 3; ++k)
      Out_Line(labels[k] + F(value(J, ph, 95 + k, p), 14, 6) + F(shift(J, 95 + k), 14, 6) + F(sigma(J, 95 + k), 14, 6));
  }
  if (summary_flags & 1) {
    Sum_Line(head);
    for (int k = 0; k < 3; ++k) Sum_Line(labels[k] + F(value(J, ph, 95 + k, p), 14, 6) + F(sigma(J, 95 + k), 14, 6));
  }
}

void List_Additional_Shifts(job::Refinement_Job& J, int p, int ph, int listing_flags, int summary_flags) {
  const int mods = J.Control.ModS(ph);
  const bool free_shifts = mods == 1 || mods == 2;
  // The count of conditions is -mods, so -3 means three conditions with their parameters in slots
  // 64 to 66. The lower bound of -10 also keeps -102, a coefficient set, out of this branch.
  const bool conditioned = mods <= -2 && mods >= -10;
  if (listing_flags & 1) {
    Out_Line("\n\n => Additional Shift Parameters\n");
    if (free_shifts) {
      Out_Line("    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ");
      std::vector<double> v;
      // Values go in as triples of value, shift and sigma, which is the order of the heading and
      // of the 3F8.4 groups.
      for (int s = 38; s <= 40; ++s) v.insert(v.end(), {value(J, ph, s, p), shift(J, s), sigma(J, s)});
      Out_Line(fixfmt::write("(1(1X,5(3F8.4,1X)))", v));
    } else if (conditioned) {
      for (int j = 1; j <= -mods; ++j) {
        std::vector<fixfmt::Value> v = condition_items(J, ph, j);
        for (const double x : {value(J, ph, 63 + j, p), shift(J, 63 + j), sigma(J, 63 + j)}) v.emplace_back(x);
        Out_Line(fixfmt::write_values("(1(3X,5(I3,A),3F12.5))", v));
      }
    } else {
      for (const Coefficient_Line& c : coefficient_lines(mods)) {
        Out_Line(c.Heading);
        std::vector<double> v;
        for (int s = c.First; s < c.First + c.Count; ++s) v.insert(v.end(), {value(J, ph, s, p), shift(J, s), sigma(J, s)});
        // Six triples at F8.4 would make a row of 1 + 6 * 25 = 151 characters; F7.3 brings it down
        // to 1 + 6 * 22 = 133. The other lines of class 101 hold five triples and keep F8.4, hence
        // the test on First as well.
        const bool d2_triclinic = mods == 101 && c.First == 64;
        Out_Line(fixfmt::write(d2_triclinic ? "(1(1X,6(3F7.3,1X)))"
                                            : "(1(1X," + std::to_string(c.Count) + "(3F8.4,1X)))",
                               v));
      }
    }
    Out_Line("\n\n");
  }
  if (summary_flags & 1) {
    Sum_Line("\n => Additional Shift Parameters\n");
    if (free_shifts) {
      Sum_Line(std::string(22, ' ') + " Shift1    Shift2    Shift3");
      // The slash starts a second line, so each sigma stands under its value. The 22 blanks match
      // the indent of the heading, and each field of 10 falls under one shift name.
      Sum_Line(fixfmt::write("(22X,3F10.5,/,22X,3F10.5)", value(J, ph, 38, p), value(J, ph, 39, p), value(J, ph, 40, p),
                             sigma(J, 38), sigma(J, 39), sigma(J, 40)));
    } else if (conditioned) {
      for (int j = 1; j <= -mods; ++j) {
        // The same condition items as in the listing, followed by two numbers instead of three, so
        // the format ends in 2F12.5.
        std::vector<fixfmt::Value> v = condition_items(J, ph, j);
        for (const double x : {value(J, ph, 63 + j, p), sigma(J, 63 + j)}) v.emplace_back(x);
        Sum_Line(fixfmt::write_values("(1(3X,5(I3,A),2F12.5))", v));
      }
    }
  }
}

void List_Special_Reflections(job::Refinement_Job& J, int p, int ph, int listing_flags) {
  if ((listing_flags & 1) == 0) return;
  Out_Line("\n\n => Parameters of special reflections selected by the user:\n"
           "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma");
  // Uni(p) equal to 1 prints the first value and its sigma with three decimals instead of five.
  // All fields stay 12 wide, so one heading serves both formats.
  const std::string row = J.Control.Uni(p) == 1 ? "(3i4,i5,2f12.3,4f12.5)" : "(3i4,i5,6f12.5)";
  // The slots in which the reader placed the values: after the further parameters of the phase
  // and the special reflections of the earlier phases in this pattern.
  int before = 0;
  // A negative count is taken as 0, so it cannot move the later phases' slots backwards.
  for (int q = 1; q < ph; ++q) before += std::max(J.Control.Nsp_Ref(q, p), 0);
  // Each reflection takes three slots. If the last further slot is 100 and earlier phases have 2
  // and 1 reflections, base is 109: the first reflection here uses slots 110 to 112, the second
  // 113 to 115.
  const int base = J.Control.Last_Further_Slot(ph) + 3 * before;
  const auto& hkl = J.Reflections.Special_Hkl(ph, p);
  for (int r = 1; r <= J.Control.Nsp_Ref(ph, p); ++r) {
    const int s = base + 3 * (r - 1) + 1;
    // The whole triple must fit within MPAR. Slots only grow with r, so once one reflection does
    // not fit, no later one can, and the loop ends.
    if (s + 2 > MPAR) break;
    // A reflection without an entry in the list is shown with zero indices, and its parameter
    // values are still printed.
    const std::array<int, 4> h = su(r - 1) < hkl.size() ? hkl[su(r - 1)] : std::array<int, 4>{};
    Out_Line(fixfmt::write(row, h[0], h[1], h[2], h[3], value(J, ph, s, p), sigma(J, s), value(J, ph, s + 1, p),
                           sigma(J, s + 1), value(J, ph, s + 2, p), sigma(J, s + 2)));
  }
}

}  // namespace tavrel
