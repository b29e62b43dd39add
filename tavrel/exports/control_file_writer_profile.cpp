// Control-file writer: the per-pattern blocks of a phase (scale, widths, cell, preferred
// orientation, asymmetry, optional lines) and the shift, size and strain models after them.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer_detail.h"

namespace tavrel::control_writer {

namespace {

// One heading line and the number of consecutive parameter slots printed under it. The count
// drives the slot arithmetic: the writers advance by it after each heading, so a count that
// disagrees with the labels in the text would shift every later line of the row to the wrong
// slots.
struct Comment {
  const char* text;
  int count;
};
// Headings for one Laue class. n is compared with Strain_Model including its sign, so 2 and -2 are
// separate rows. Str 4 takes the harmonic list; Str 1 and -1 take the quartic one.
struct Laue_Strain_Row {
  int n;
  std::vector<Comment> quartic;   // S_hkl terms
  std::vector<Comment> harmonic;  // spherical or cubic harmonics
};
// Row of the size or shift table. For sizes n is matched against the absolute value of Size_Model;
// for shifts it is matched against ModS with its sign.
struct Model_Row {
  int n;
  std::vector<Comment> lines;
};

// Anisotropic strain by Laue-class number, values from slot 18.
const std::vector<Laue_Strain_Row>& strain_table() {
  // Built on the first call and shared afterwards by reference. The longest row, class 1 with 5 +
  // 5 + 5 quartic terms, fills slots 18 to 32 and so stops just before slot 33, which holds the
  // Lorentzian strain coefficient. A longer row would run into it.
  static const std::vector<Laue_Strain_Row> t = {
{1, {{"!   S_400         S_040         S_004         S_220         S_202", 5}, {"!   S_022         S_211         S_121         S_112         S_310", 5}, {"!   S_301         S_130         S_103         S_013         S_031", 5}}, {{"!     Y00           Y20          Y21+          Y21-          Y22+  (Strain)", 5}, {"!     Y22-                                                         (Strain)", 1}}},
  {2, {{"!   S_400         S_040         S_004         S_220         S_202", 5}, {"!       S_022         S_121         S_301         S_103", 4}}, {{"!       Y00           Y20           Y22+          Y22-          Y40  (Strain)", 5}, {"!       Y42+          Y42-          Y44+          Y44-               (Strain)", 4}}},
  {-2, {{"!       S_400         S_040         S_004         S_220         S_202", 5}, {"!       S_022         S_112         S_310         S_130", 4}}, {{"!     Y00           Y20          Y22+          Y22-           Y40  (Strain)", 5}, {"!     Y42+          Y42-         Y44+          Y44-                (Strain)", 4}}},
  {3, {{"!      S_400        S_040        S_004        S_220        S_202        S_022", 6}}, {{"!      Y00          Y20          Y22+         Y40          Y42+         Y44+  (Strain)", 6}}},
  {4, {{"!       S_400         S_004         S_220         S_202", 4}}, {{"!       Y00           Y20           Y40           Y44+  (Strain)", 4}, {"!       Y44-          Y60           Y64+          Y64-  (Strain)", 4}}},
  {5, {{"!       S_400         S_004         S_220         S_202", 4}}, {{"!       Y00           Y20           Y40           Y44+   (Strain)", 4}, {"!       Y60           Y64+                               (Strain)", 2}}},
  {6, {{"!       S_400         S_004         S_112         S_211", 4}}, {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4}, {"!       Y43-                                             (Strain)", 1}}},
  {7, {{"!       S_400         S_004         S_112         S_211", 4}}, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4}, {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
  {8, {{"!       S_400         S_004         S_112", 3}}, {{"!       Y00           Y20           Y40           Y43+   (Strain)", 4}, {"!       Y43-                                             (Strain)", 1}}},
  {9, {{"!       S_400         S_004         S_112", 3}}, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4}, {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
  {10, {{"!       S_400         S_004         S_112", 3}}, {{"!       Y00           Y20           Y40           Y43-  (Strain)", 4}, {"!       Y60           Y63-          Y66+                (Strain)", 3}}},
  {11, {{"!       S_400         S_004         S_112", 3}}, {{"!       Y00           Y20           Y40           Y60     (Strain)", 4}, {"!       Y66+          Y66-                                (Strain)", 2}}},
  {12, {{"!       S_400         S_004         S_112", 3}}, {{"!       Y00           Y20           Y40           Y60      (Strain)", 4}, {"!       Y66+                                               (Strain)", 1}}},
  {13, {{"!       S_400         S_220", 2}}, {{"!         K00            K41           K61           K62           K81   (Strain)", 5}}},
  {14, {{"!       S_400         S_220", 2}}, {{"!          K00           K41           K61           K81   (Strain)", 4}}},
  };
  return t;
}
// Size harmonics by |Size-Model|, values from slot 51.
const std::vector<Model_Row>& size_table() {
  // The longest row, 15, has 6 + 3 terms and fills slots 51 to 59, which keeps it below slot 60,
  // where the thermal TOF parameters start.
  static const std::vector<Model_Row> t = {
  {15, {{"!   Y00        Y20         Y22+       Y22-        Y40       Y42+", 6}, {"!   Y42-       Y44+        Y44-", 3}}},
  {16, {{"!   Y00        Y20         Y40        Y43-        Y60       Y63 ", 6}, {"!   Y66+ ", 1}}},
  {17, {{"!   K00        K41         K61        K62         K81 ", 5}}},
  {18, {{"!   Y00        Y20         Y22+       Y40         Y42+      Y44+ ", 6}}},
  {19, {{"!   Y00        Y20         Y40        Y60         Y66+      Y66- ", 6}}},
  {20, {{"!   Y00        Y20         Y40        Y43+        Y43- ", 5}}},
  {21, {{"!   Y00        Y20         Y40        Y44+        Y44-      Y60 ", 6}, {"!   Y64+       Y64-+ ", 2}}},
  {22, {{"!   Y00        Y20         Y21+       Y21-        Y22+      Y22- ", 6}}},
  };
  return t;
}
// Shift coefficients by Laue class (ModS): the quadratic line from slot 64, the quartic lines
// from slot 70.
const std::vector<Model_Row>& shift_table() {
  // The first heading of a row must be the quadratic one, because shift_models gives the first
  // entry its own starting slot. Row 101 is the longest: 6 quadratic terms in slots 64 to 69 and
  // 15 quartic terms in 70 to 84, ending right before slot 85, the first March-Dollase axis slot.
  static const std::vector<Model_Row> t = {
  {101, {{"!   D2_200      D2_020      D2_002      D2_011      D2_101      D2_110   (Laue: -1)", 6}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_211      D4_121      D4_112      D4_310", 5}, {"!   D4_301      D4_130      D4_103      D4_013      D4_031", 5}}},
  {102, {{"!   D2_200      D2_020      D2_002      D2_101   (Laue:2/m||b) ", 4}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_121      D4_301      D4_103", 4}}},
  {-102, {{"!   D2_200      D2_020      D2_002      D2_110   (Laue:2/m||c)", 4}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202", 5}, {"!   D4_022      D4_112      D4_310      D4_130", 4}}},
  {103, {{"!   D2_200      D2_020      D2_002    (Laue:mmm)", 3}, {"!   D4_400      D4_040      D4_004      D4_220      D4_202       D4_022", 6}}},
  {104, {{"!   D2_200      D2_002     (Laue:4/m)", 2}, {"!   D4_400      D4_004      D4_220      D4_202 ", 4}}},
  {105, {{"!   D2_200      D2_002     (Laue:4/mmm) ", 2}, {"!   D4_400      D4_004      D4_220      D4_202 ", 4}}},
  {106, {{"!   D2_200      D2_002     (Laue:-3 R)  ", 2}, {"!   D4_400      D4_004      D4_112      D4_211", 4}}},
  {107, {{"!   D2_200      D2_002     (Laue:-3m R)", 2}, {"!   D4_400      D4_004      D4_112      D4_211", 4}}},
  {108, {{"!   D2_200      D2_002     (Laue:-3 H)", 2}, {"!   D4_400      D4_004      D4_112", 3}}},
  {109, {{"!   D2_200      D2_002     (Laue:-3m1)", 2}, {"!   D4_400      D4_004      D4_112", 3}}},
  {110, {{"!   D2_200      D2_002     (Laue:-31m)", 2}, {"!   D4_400      D4_004      D4_112", 3}}},
  {111, {{"!   D2_200      D2_002     (Laue:6/m)", 2}, {"!   D4_400      D4_004      D4_112", 3}}},
  {112, {{"!   D2_200      D2_002     (Laue:6/mmm)", 2}, {"!   D4_400      D4_004      D4_112", 3}}},
  {113, {{"!   D2_200     (Laue: m3)", 1}, {"!   D4_400      D4_220    ", 2}}},
  {114, {{"!   D2_200     (Laue: m3m)", 1}, {"!   D4_400      D4_220    ", 2}}},
  };
  return t;
}

// V gives the value and K the refinement code of the same slot. The slot comes before the pattern
// in the argument list, as in the arrays beneath; both are plain integers, so swapped arguments
// would still compile.
double V(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
double K(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Code(ph, s, p); }

// n slots from first: values (Fw.d) on one line, codes (Fwc.dc) on the next.
void run(job::Refinement_Job& J, Out& out, int ph, int p, int first, int n, int w, int d, int wc, int dc) {
  out.values_codes(pp_values(J, ph, p, first, n), pp_codes(J, ph, p, first, n), w, d, wc, dc);
}
// Same as run except for the trailing true handed to values_codes. The quadratic size lines and
// the twelve general strain parameters go through here, so the value line and code line keep one
// shared layout.
void grun(job::Refinement_Job& J, Out& out, int ph, int p, int first, int n, int w, int d, int wc, int dc) {
  out.values_codes(pp_values(J, ph, p, first, n), pp_codes(J, ph, p, first, n), w, d, wc, dc, true);
}
// For lines whose slots are not consecutive, such as 12, 13, 14, 35, 36, 37. The list order is the
// column order, and the same list fetches values and codes so that the two lines stay aligned.
void slots(job::Refinement_Job& J, Out& out, int ph, int p, std::initializer_list<int> s, int w, int d, int wc, int dc) {
  out.values_codes(pp_values(J, ph, p, s), pp_codes(J, ph, p, s), w, d, wc, dc);
}

// Whether a Laue-class strain block follows that rewrites slots 18 to 20.
bool laue_strain_follows(int str, int e) {
  // The accepted numbers are -2 and 1 to 14, exactly the rows of strain_table. A row added there
  // needs this test widened, or it would never be written.
  return (std::abs(str) == 1 || str == 4) && e != 0 && e != -1 && e >= -2 && e <= 14;
}
// Str1 to Str3 (slots 18 to 20) are written as read only for Str 0 or 3, or Str 1 without a
// strain model; otherwise as zeros with zero codes.
bool zero_strain_columns(int str, int e) { return !(str == 0 || str == 3 || (str == 1 && e == 0)); }
// LorSiz (Z0, slot 51) and its code are written as zeros for the size models whose lines follow.
bool zero_lorsiz_column(int z) { return z >= 15 || (z >= -9 && z <= -2); }

// Writes slots 51 to 56, the same slots that the size harmonics and the selective size conditions
// use; what they mean depends on Str and Size_Model. The column heading is optional because the
// strain branches ask for the title alone.
void quadratic_size(job::Refinement_Job& J, Out& out, int ph, int p, bool header, const char* title) {
  out.put(title);
  if (header) out.put("!      h2           k2           l2          2hk          2hl          2kl");
  grun(J, out, ph, p, 51, 6, 13, 5, 13, 2);
}

// Shared by the integrated and the profile block, so both give the cell in the same layout.
void cell_lines(job::Refinement_Job& J, Out& out, int ph, int p) {
  out.put(std::string("!     a          b         c        alpha") + "      beta       gamma      #Cell Info");
  Line v, c;
  for (int k = 1; k <= 6; ++k) {
    // The value comes from the cell constants kept per phase and pattern, but the code comes from
    // the slot array at 5 + k: a (k = 1) uses slot 6 and gamma (k = 6) slot 11.
    v.f(J.Control.Cell_Constants(ph, k, p), 11, 6);
    c.code(J.Files.Numbering, K(J, ph, 5 + k, p), 11, 5);
  }
  v.x(3).a(trim(J.Control.Phase_Text(ph)));
  out.put(trim(v.str()));
  out.put(c);
}

// Block used in place of profile_block for integrated intensities or single crystals. It writes
// scale factors or domain fractions, then extinction, cell and the slots from 35. Slots 2 to 5,
// which are widths and Bov in a profile block, are scale factors or fractions here.
void integrated_block(job::Refinement_Job& J, Out& out, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  out.put(Line("!-------> Scale, Extinction and  Cell Parameters for Pattern #").i(p, 3));
  // Slot of each scale factor, counted from 0. The numbers jump because slots 6 to 11 hold the
  // cell codes, 13 to 19 the extinction parameters and 35 the x-Lambda/2 term: Sc6 is slot 12, Sc7
  // slot 20, Sc21 slot 34 and Sc22 slot 36.
  static const int sc_slot[24] = {1, 2, 3, 4, 5, 12, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                                  32, 33, 34, 36, 37, 38};
  if (f.N_Domains == 0) {
    out.put("!  Scale Factors ");
    const int nsf = J.Control.Num_ScaleFact(ph, p);
    // Writes group g of six factors, values then codes. For g = 1 the indices run from 6 to 11,
    // which are Sc7 to Sc12 in slots 20 to 25. The factor count is appended to the value line of
    // the first group when asked for.
    auto six = [&](int g, bool with_count) {
      Line v, c;
      for (int k = 6 * g; k < 6 * g + 6; ++k) {
        v.g(V(J, ph, sc_slot[k], p), 12, 4);
        c.code(J.Files.Numbering, K(J, ph, sc_slot[k], p), 12, 2);
      }
      if (with_count) v.i(nsf, 6);
      out.put(v);
      out.put(c);
    };
    // Zero means that no count is given: six factors are still written, but the heading and the
    // value line leave out the count column.
    if (nsf == 0) {
      out.put("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6");
      six(0, false);
    } else {
      out.put("!   Sc1        Sc2         Sc3         Sc4         Sc5         Sc6   Num_ScaleFact");
      six(0, true);
      const char* heads[3] = {"!   Sc7        Sc8         Sc9         Sc10        Sc11        Sc12  ",
                              "!   Sc13       Sc14        Sc15        Sc16        Sc17        Sc18  ",
                              "!   Sc19       Sc20        Sc21        Sc22        Sc23        Sc24  "};
      // Further factors go out in whole groups of six. With 13 factors, groups 1 and 2 are written
      // (13 > 6 and 13 > 12) and group 3 is not, so the file holds 18 values, the last five beyond
      // the count.
      for (int g = 1; g <= 3; ++g)
        if (nsf > 6 * g) {
          out.put(heads[g - 1]);
          six(g, false);
        }
    }
  } else {
    // Capped at 24, the number of entries in sc_slot and the highest index the two arrays below
    // can hold.
    const int n = std::min(f.N_Domains, 24);
    out.put("!  Scale Factor + Domain Fractions ");
    // Size 25 allows domain numbers 1 to 24 to be used directly. The zero fill matters for the
    // codes: the last code line may reach past the stored codes, and those places must read as
    // zero.
    std::vector<double> dom(25), code(25);
    double sum = 0.0;
    // Only the first n - 1 fractions are stored. Domain j sits in sc_slot[j], so domain 1 is slot
    // 2; sc_slot[0] is the overall scale.
    for (int j = 1; j < n; ++j) {
      dom[j] = V(J, ph, sc_slot[j], p);
      code[j] = K(J, ph, sc_slot[j], p);
      sum += dom[j];
    }
    // The last fraction is derived so that they add up to 1: with three domains at 0.5 and 0.3 it
    // becomes 0.2. It has no code of its own, and it goes negative if the others add up to more
    // than 1.
    dom[n] = 1.0 - sum;
    // The two label forms differ by one blank, so one-digit and two-digit numbers both fill twelve
    // columns and stand over the twelve-column values.
    auto heading = [&](std::string text, int from, int to) {
      for (int j = from; j <= to; ++j)
        text += (j <= 5 || (j <= 6 && n <= 6)) ? "        Dom" + fixfmt::I(j, 1) : "       Dom" + fixfmt::I(j, 2);
      out.put(trim(text));
    };
    // The scale is placed on the first line only; continuation lines start with a single blank and
    // carry fractions alone.
    auto values = [&](int from, int to, bool scale) {
      Line l;
      l.x(1);
      if (scale) l.g(V(J, ph, 1, p), 12, 4);
      for (int j = from; j <= to; ++j) l.f(dom[j], 12, 6);
      out.put(l);
    };
    // Same columns as the value lines, which keeps a code under its fraction. Callers normally
    // stop one domain short, as the last fraction is derived.
    auto codes = [&](int from, int to, bool scale) {
      Line l;
      l.x(1);
      if (scale) l.code(J.Files.Numbering, K(J, ph, 1, p), 12, 2);
      for (int j = from; j <= to; ++j) l.code(J.Files.Numbering, code[j], 12, 2);
      out.put(l);
    };
    // Up to six domains fit beside the scale on one line. From seven on, the first line takes the
    // scale and five domains, and the rest continues below.
    if (n <= 6) {
      heading("!    Scale   ", 1, n);
      values(1, n, true);
      codes(1, n - 1, true);
    } else {
      heading("!    Scale   ", 1, 5);
      values(1, 5, true);
      codes(1, 5, true);
      // Domains 6 to 11 and 12 to 17 get full lines when at least two more domains follow, so the
      // final line has a refinable fraction next to the derived one. With 12 domains no full line
      // is split off and the final line holds 6 to 12; with 13 it is 6 to 11, then 12 and 13.
      int from = 6;
      for (int last : {11, 17})
        if (n >= last + 2) {
          heading("!", from, last);
          values(from, last, false);
          codes(from, last, false);
          from = last + 1;
        }
      heading("!", from, n);
      values(from, n, false);
      // With 19 to 24 domains the last code line always holds six codes.
      codes(from, n >= 19 ? from + 5 : n - 1, false);
    }
  }
  out.put("!  Extinction Parameters ");
  out.put(std::string("! Ext1       Ext2       Ext3       Ext4") + "       Ext5       Ext6       Ext7   Ext-Model");
  // G12.4: a negative value in E form fills eleven columns.
  Line v, c;
  // Seven extinction parameters in slots 13 to 19. Codes are eleven columns wide against twelve
  // for the values, so the two lines drift apart by one column per parameter.
  for (int s = 13; s <= 19; ++s) {
    v.g(V(J, ph, s, p), 12, 4);
    c.code(J.Files.Numbering, K(J, ph, s, p), 11, 2);
  }
  out.put(v.i(f.Ext_Model, 4));
  out.put(c);
  cell_lines(J, out, ph, p);
  out.put("! x-Lambda/2  +          Not yet used parameters");
  // Slots 35 to 39, of which the heading names just the first.
  run(J, out, ph, p, 35, 5, 12, 5, 12, 2);
}

// Writes one pattern's profile parameters in the time-of-flight layout or the constant-wavelength
// one. The order of lines is fixed: scale and strain, widths, cell, preferred orientation with
// asymmetry, then the phase shifts and axis lines when switched on. The two flags come from the
// caller and blank columns whose slots are written again by a later model block.
void profile_block(job::Refinement_Job& J, Out& out, int ph, int p, bool zero_str, bool zero_lorsiz) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int npr = J.Control.Phase_Npr(ph, p);
  const bool tof = J.Control.Uni(p) == 1;
  const Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  out.put(Line("!-------> Profile Parameters for Pattern #").i(p, 3));
  // Slots 18 to 20 also carry the first strain-model terms. Printing them here as Str1 to Str3 as
  // well would give one slot two places in the file.
  auto str_v = [&](int s) { return zero_str ? 0.0 : V(J, ph, s, p); };
  auto str_c = [&](int s) { return zero_str ? 0.0 : K(J, ph, s, p); };
  // Slot 51 doubles as LorSiz and as the first size coefficient. With Size_Model 15, for instance,
  // it is the Y00 term written further down, so this column shows zero.
  const double lorsiz = zero_lorsiz ? 0.0 : V(J, ph, 51, p);
  const double lorsiz_c = zero_lorsiz ? 0.0 : K(J, ph, 51, p);
  // Scale, Shape1 (Extinc), Bov, Str1 to Str3 and the strain model; codes below.
  auto first_line = [&](int w, int d, int dc) {
    // Column order is not slot order: scale is slot 1, then slot 17, then Bov in slot 2. The scale
    // keeps its own twelve-column G format whatever width the caller picks for the others.
    Line v, c;
    v.g(V(J, ph, 1, p), 12, 5).f(V(J, ph, 17, p), w, d).f(V(J, ph, 2, p), w, d);
    c.code(J.Files.Numbering, K(J, ph, 1, p), 12, 5).code(J.Files.Numbering, K(J, ph, 17, p), w, dc).code(J.Files.Numbering, K(J, ph, 2, p), w, dc);
    for (int s = 18; s <= 20; ++s) {
      v.f(str_v(s), w, d);
      c.code(J.Files.Numbering, str_c(s), w, dc);
    }
    out.put(v.i(f.Strain_Model, 8));
    out.put(c);
  };
  // The seven widths and the size model; codes below.
  auto widths_line = [&](int d, int dc, int wi) {
    Line w, wc;
    // Six widths from scattered slots; the seventh, LorSiz, is added after the loop because it may
    // have been replaced by zero.
    for (int s : {3, 4, 5, 15, 16, 34}) {
      w.f(V(J, ph, s, p), 11, d);
      wc.code(J.Files.Numbering, K(J, ph, s, p), 11, dc);
    }
    out.put(w.f(lorsiz, 11, d).i(f.Size_Model, wi));
    out.put(wc.code(J.Files.Numbering, lorsiz_c, 11, dc));
  };
  if (tof) {
    out.put(std::string("!  Scale       Extinc      Bov     Str1") + "     Str2     Str3    Strain-Model");
    first_line(9, 4, 2);
    out.put(std::string("!     Sig-2      Sig-1      Sig-0        Xt  ") + "       Yt         Z1      Z0      Size-Model");
    // With Res not 0 an extra line starting with an exclamation mark shows the instrumental values
    // next to the refined shifts. When they come from a table there are no three numbers to print,
    // so a sentence takes their place.
    if (J.Control.Res(p) != 0) {
      if (r.Sig_Gam_Table)
        out.put("!  Instrumental Sigma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        out.put(Line("!").f(r.Sig2_i, 10, 3).f(r.Sig1_i, 11, 3).f(r.Sig0_i, 11, 3)
                    .a(" <- Instr. par. + shifts. Only shifts are refined"));
    }
    widths_line(3, 2, 4);
    out.put(std::string("!    Gam-2     Gam-1     Gam-0     LStr") + "       LSiz  ");
    if (J.Control.Res(p) != 0) {
      if (r.Sig_Gam_Table)
        out.put("!  Instrumental Gamma interpolated from list in IRF file (Only sample contribution is refined)");
      else
        out.put(Line("!").f(r.Gamma2_i, 9, 3).f(r.Gamma1_i, 10, 3).f(r.Gamma0_i, 10, 3)
                    .a(" <- Instr. par. + shifts. Only shifts are refined"));
    }
    // Slots 46 to 50 hold the gamma terms, LStr and LSiz here; the split pseudo-Voigt branch uses
    // the same slots for its right-hand widths.
    run(J, out, ph, p, 46, 5, 10, 3, 10, 2);
  } else {
    out.put(std::string("!  Scale        Shape1      Bov      Str1") + "      Str2      Str3   Strain-Model");
    first_line(10, 5, 3);
    out.put(npr == Npr_Split_PV ? std::string("!       Ul        Vl         Wl          Xl  ") + "       Y        GauSiz    LorSiz Size-Model"
                      : std::string("!       U         V          W           X   ") + "       Y        GauSiz   LorSiz Size-Model");
    widths_line(6, 3, 5);
    // The split profile needs a second set of widths, so this line pair exists for that Npr alone
    // and the headings above change from U, V, W to Ul, Vl, Wl.
    if (npr == Npr_Split_PV) {
      out.put("!       Ur        Vr         Wr        Etar0       Xr   ");
      run(J, out, ph, p, 46, 5, 11, 6, 11, 2);
    }
  }
  cell_lines(J, out, ph, p);
  if (tof) {
    out.put(npr == Npr_TOF_Ikeda_Carpenter ? "!      Pref1      Pref2        alph0       beta0       alph1       Kappa"
                      : "!      Pref1      Pref2        alph0       beta0       alph1       beta1");
    if (J.Control.Res(p) != 0) {
      if (r.Alf_Bet_Table)
        out.put("!  Instrumental alpha & beta interpolated from list in IRF file (Only shifts can be refined)");
      else
        out.put(Line("!  Instr. par. + shifts:").f(r.Alpha0_i, 12, 6).f(r.Beta0_i, 12, 6).f(r.Alpha1_i, 12, 6)
                    .f(r.Beta1_i, 12, 6).a(" <- Only shifts are refined"));
    }
    // The same six slots serve both radiation types: 14 and 35 to 37 are alpha and beta terms here
    // and Asy1 to Asy4 in the other branches.
    slots(J, out, ph, p, {12, 13, 14, 35, 36, 37}, 12, 6, 12, 2);
    if (npr == Npr_TOF_Exp_PV_Thermal) {
      out.put("!     alph0t      beta0t      alph1t      beta1t");
      if (J.Control.Res(p) != 0)
        out.put(Line("!  Instr. par. + shifts:").f(r.Alpha0t_i, 12, 6).f(r.Beta0t_i, 12, 6).f(r.Alpha1t_i, 12, 6)
                    .f(r.Beta1t_i, 12, 6).a(" <- Only shifts are refined"));
      run(J, out, ph, p, 60, 4, 12, 6, 12, 2);
    }
  } else if (npr == Npr_TCH_PV) {
    out.put("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4      S_L      D_L");
    // This profile carries S_L and D_L, slots 41 and 42, on the asymmetry line itself, which is
    // why its list has eight slots instead of six.
    slots(J, out, ph, p, {12, 13, 14, 35, 36, 37, 41, 42}, 9, 5, 9, 2);
  } else {
    out.put("!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4  ");
    slots(J, out, ph, p, {12, 13, 14, 35, 36, 37}, 9, 5, 9, 2);
  }
  // Slots 95 to 97, right after the last axis slot (94) and right before the further parameters,
  // which start at 98.
  if (J.Control.Ph_Shift(ph, p) != 0) {
    out.put("!      Zero_ph      SyCos_ph      SySin_ph ");
    out.values_codes(pp_values(J, ph, p, 95, 3), pp_codes(J, ph, p, 95, 3), 14, 6, 14, 6);
  }
  // Axis lines only for the two models whose axes the reader reads.
  const int nor = J.Control.Nor(p);
  if (nor == 2 || nor == 3) {
    if (nor == 2) {
      out.put("!  March-Dollase multi-axial model for preferred orientation (naxes)");
      out.put(Line().i(J.Reader.Naxes(ph, p), 6));
    } else if (nor == 3) {
      out.put("!  March-Dollase-Wright multi-axial model for preferred orientation (naxes, N_Int_steps)");
      out.put(Line().i(J.Reader.Naxes(ph, p), 6).i(J.Reader.N_Int_steps(ph, p), 6));
    }
    out.put("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    // At most five axes. Each takes two slots, the March-Dollase coefficient and then the
    // fraction: axis 1 uses 85 and 86, axis 5 uses 93 and 94. A sixth would land on the phase
    // shifts at 95.
    for (int j = 1; j <= std::min(J.Reader.Naxes(ph, p), 5); ++j) {
      Line l;
      for (int k = 1; k <= 3; ++k) l.f(J.Reader.Pref_Axis(ph, p, j, k), 6, 2);
      const int md = 83 + 2 * j, fr = 84 + 2 * j;
      l.f(V(J, ph, md, p), 12, 4).code(J.Files.Numbering, K(J, ph, md, p), 9, 3).f(V(J, ph, fr, p), 12, 4).code(J.Files.Numbering, K(J, ph, fr, p), 9, 3);
      out.put(l);
    }
  }
}

// Optional lines that follow either kind of block: wavelength-2 widths, shape or absorption
// parameters, and the shifts. Each test decides whether its lines exist at all, so the conditions
// have to agree with what the reader expects.
void tail_lines(job::Refinement_Job& J, Out& out, int ph, int p) {
  const int npr = J.Control.Phase_Npr(ph, p);
  if (J.Control.Lambda2_UVW(p) == 1) {
    out.put("!Additional U,V,W parameters for Lambda2");
    Line v, c;
    for (int s = 43; s <= 45; ++s) {
      v.f(V(J, ph, s, p), 11, 6);
      c.code(J.Files.Numbering, K(J, ph, s, p), 11, 6);
    }
    out.put(v.a("   <--  U2,V2,W2 for lambda(2) "));
    out.put(c);
  }
  if (npr_has_shape_line(npr)) {
    const char* text;
    // Job changes just the wording. Slots 41 and 42 are written in the same layout as absorption
    // or as shape parameters, each value followed directly by its code.
    if (J.Control.Job(p) == -1) {
      out.put("!Absorption correction parameters");
      text = "            ABS: ABSCOR1  ABSCOR2";
    } else {
      out.put(npr == Npr_PV_Axial ? "!Additional asymmetry parameters (S_L, D_L)" : "!Additional shape parameters");
      text = "            Shape: Shp1 CShp1 & Shp2 CShp2";
    }
    out.put(Line().f(V(J, ph, 41, p), 10, 5).code(J.Files.Numbering, K(J, ph, 41, p), 8, 2).f(V(J, ph, 42, p), 10, 5).code(J.Files.Numbering, K(J, ph, 42, p), 8, 2).a(text));
  }
  // The shift lines are read for Sol = 1 only: the same test here.
  if (J.Control.Phase_Flags(ph).Sol == 1) {
    out.put("!   Shift1    Shift2    Shift3    ModS");
    Line v, c;
    for (int s = 38; s <= 40; ++s) {
      v.f(V(J, ph, s, p), 10, 5);
      c.code(J.Files.Numbering, K(J, ph, s, p), 10, 2);
    }
    // ModS closes the value line because it selects the lines shift_models writes next. It is kept
    // per phase, so it repeats unchanged for every contributing pattern.
    out.put(v.i(J.Control.ModS(ph), 8));
    out.put(c);
  }
}

// Axis h k l of a phase kept as axis(1..3, phase).
void axis_line(Out& out, const ksx::Array<double, 2>& axis, int ph, const char* text) {
  out.put(Line().f(axis(1, ph), 8, 4).f(axis(2, ph), 8, 4).f(axis(3, ph), 8, 4).x(12).a(text));
}

// Walks the headings of one table row and moves the slot on by each count. Size row 15 started at
// slot 51 prints 51 to 56 under its first heading and 57 to 59 under its second.
void model_lines(job::Refinement_Job& J, Out& out, int ph, int p, const std::vector<Comment>& lines, int first, int w, int d, int wc,
                 int dc) {
  int s = first;
  for (const Comment& c : lines) {
    out.put(c.text);
    run(J, out, ph, p, s, c.count, w, d, wc, dc);
    s += c.count;
  }
}

void shift_models(job::Refinement_Job& J, Out& out, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  // The reader takes the shift lines for Sol = 1 only: for another Sol they would be read back
  // as the next block's lines.
  if (f.Sol != 1) return;
  // ModS picks one of three forms: 1 or -1 an axis, -2 to -10 a list of integer conditions, any
  // other value a Laue row. A number without a row, such as 0, writes nothing.
  const int mods = J.Control.ModS(ph);
  if (std::abs(mods) == 1) {
    axis_line(out, J.Reader.Shift_Axis, ph, " Shift-cos(1) or Shift-sin(-1) axis");
  } else if (mods <= -2 && mods >= -10) {
    out.put("! Shift integers (n1.h + n2.k + n3.l = n4.n + n5)   Shift-par    Code ");
    // The negative ModS is itself the number of conditions. For -3 there are three lines with
    // slots 64, 65 and 66; the limit of -10 ends at slot 73.
    for (int j = 1; j <= -mods; ++j) {
      Line l;
      l.x(13);
      for (int c = 1; c <= 5; ++c) l.i(J.Reader.Shift_Conditions(c, j, ph), 7);
      out.put(l.f(V(J, ph, 63 + j, p), 12, 5).code(J.Files.Numbering, K(J, ph, 63 + j, p), 10, 3));
    }
  } else {
    for (const Model_Row& row : shift_table())
      if (row.n == mods) {
        // Quadratic and quartic terms have separate cursors since the quartic ones start at 70
        // however many quadratic ones there are. For ModS 102 the lines use slots 64 to 67, then
        // 70 to 74 and 75 to 78, leaving 68 and 69 out.
        int quad = 64, quart = 70;
        bool first = true;
        for (const Comment& c : row.lines) {
          out.put(c.text);
          // Must be a reference: the advance below has to persist in the chosen cursor, or the
          // second quartic line would start at slot 70 again.
          int& s = first ? quad : quart;
          run(J, out, ph, p, s, c.count, 12, 5, 12, 2);
          s += c.count;
          first = false;
        }
      }
  }
}

// Size lines come first, then strain lines, then the Lorentzian strain coefficient. Str decides
// how Strain_Model is understood: for Str 0 it selects an axis or five extra parameters, while for
// Str 1, -1 and 4 it is a Laue-class number.
void size_and_strain_models(job::Refinement_Job& J, Out& out, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int z = f.Size_Model, e = f.Strain_Model, str = f.Str;
  // Size lines and strain vectors: read only for Str <= 1 or Str = 4. Written for another Str,
  // they would be read back as the lines of the next block.
  if (str <= 1 || str == 4) {
    if (std::abs(z) == 1) {
      axis_line(out, J.Reader.Size_Axis, ph, " Platelet-Needle vector (Size)");
    } else if (z > -10 && z < -1) {
      out.put("! Selective Size-Broadening:");
      out.put("! hkl cond.      (n1.h + n2.k + n3.l=n n4 +/- n5)   Size-par      Code");
      // Size_Model -2 to -9 gives the number of conditions, one line each. For -2 the sizes are in
      // slots 51 and 52; -9 ends at slot 59.
      for (int i = 1; i <= -z; ++i) {
        Line l;
        for (int k = 1; k <= 3; ++k) l.i(J.Reader.Size_Conditions(k, i, ph), 3);
        l.x(4);
        for (int k = 4; k <= 8; ++k) l.i(J.Reader.Size_Conditions(k, i, ph), 7);
        out.put(l.f(V(J, ph, 50 + i, p), 12, 5).code(J.Files.Numbering, K(J, ph, 50 + i, p), 10, 3));
      }
    } else if (std::abs(z) >= 15 && z != 30) {
      bool found = false;
      for (const Model_Row& row : size_table())
        if (row.n == std::abs(z)) {
          model_lines(J, out, ph, p, row.lines, 51, 11, 6, 11, 2);
          found = true;
        }
      // Other harmonic models: the reader takes six coefficients from slot 51, so they are
      // written, or the file would not read back.
      if (!found) {
        out.put("!   Size coefficients 1 to 6");
        run(J, out, ph, p, 51, 6, 11, 6, 11, 2);
      }
    }
    if (str == 0 && e == 7) axis_line(out, J.Reader.Strain_Axis, ph, " Axial vector for microstrains");
    if (str == 0 && e > 8) {
      out.put("! 5 additional strain parameters (IstrainModel>8)");
      run(J, out, ph, p, 21, 5, 14, 5, 14, 2);
    }
  }
  // Reached by two routes: Str 2 asks for the quadratic size form whatever the size model is, and
  // Size_Model 30 asks for it under any Str.
  if (str == 2 || z == 30) quadratic_size(J, out, ph, p, true, "! Generalised size parameters (quadratic form): ");
  if (std::abs(str) == 1 || str == 4) {
    // No Laue class is given, so twelve general terms are written as two lines of six, slots 21 to
    // 26 and 27 to 32. Slots 18 to 20 are not repeated here; with Str 1 they already stand as Str1
    // to Str3 in a profile block.
    if (e == 0) {
      out.put("! 12 General strain parameters:");
      grun(J, out, ph, p, 21, 6, 13, 5, 13, 2);
      grun(J, out, ph, p, 27, 6, 13, 5, 13, 2);
    } else {
      // Str -1 combines the quadratic size form with a strain model, and the size lines have to
      // precede the strain terms.
      if (str == -1) quadratic_size(J, out, ph, p, false, "! Generalised size parameters (quadratic form):");
      if (laue_strain_follows(str, e))
        for (const Laue_Strain_Row& row : strain_table())
          if (row.n == e) {
            const auto& lines = str == 4 ? row.harmonic : row.quartic;
            // Starts at 18, so the first three terms take over the Str1 to Str3 slots. Laue class
            // 3 with Str 1 prints S_400 to S_022 from slots 18 to 23.
            int s = 18;
            for (std::size_t k = 0; k < lines.size(); ++k) {
              out.put(lines[k].text);
              const int n = lines[k].count;
              // Six terms at 13 columns make a 78-column line, where the 14 columns used for
              // shorter lines would need 84. The branch after it gives the codes of the first
              // quartic line of class 2 six decimals instead of two.
              if (n == 6)
                run(J, out, ph, p, s, n, 13, 6, 13, 2);
              else if (str != 4 && e == 2 && k == 0)
                run(J, out, ph, p, s, n, 14, 6, 14, 6);
              else
                run(J, out, ph, p, s, n, 14, 6, 14, 2);
              s += n;
            }
          }
    }
  } else if (str == 3) {
    // Str 3 always has both parts: six size terms from slot 51, then twelve strain terms from slot
    // 21.
    quadratic_size(J, out, ph, p, false, "! Generalised size parameters (quadratic form):");
    out.put("! 12 Additional strain parameters:");
    grun(J, out, ph, p, 21, 6, 13, 5, 13, 2);
    grun(J, out, ph, p, 27, 6, 13, 5, 13, 2);
  }
  // The Lorentzian strain line is read when a strain model is given and Npr >= 7; written also
  // for Str 1 or 3 without a strain model, it would be read back as the next block's line.
  if (e != 0 && J.Control.Phase_Npr(ph, p) >= Npr_TCH_PV) {
    out.put("!  Lorentzian strain coeff.+ code ");
    // Slot 33 directly follows the last strain slot in use, 32, and is written as value and code
    // on one line.
    out.put(Line().f(V(J, ph, 33, p), 14, 5).code(J.Files.Numbering, K(J, ph, 33, p), 14, 5));
  }
}

// Last lines of a pattern: the further parameters of a rigid-body phase, then the special
// reflections. Both use slots above 97, and both stop at MPAR, the end of the slot array.
void further_and_special(job::Refinement_Job& J, Out& out, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (f.Furth != 0 && std::abs(f.Jbt) == Jbt_Rigid_Body) {
    out.put("! TLS parameters: ");
    // Parameter i is kept in slot 97 + i, and its stored name, padded to 14 columns, starts the
    // line.
    for (int i = 1; i <= f.Furth && 97 + i <= MPAR; ++i)
      out.put(Line(fixfmt::pad(J.Control.Further_Param_Name(97 + i, ph), 14)).f(V(J, ph, 97 + i, p), 14, 6).code(J.Files.Numbering, K(J, ph, 97 + i, p), 14, 6));
  }
  const int nsp = J.Control.Nsp_Ref(ph, p);
  if (nsp == 0) return;
  out.put("! Special reflections: ");
  out.put("!  h   k   l  nvk       D-HG^2  Cod_D-HG^2      D-HL      Cod_D-HL      Shift    Cod_Shift");
  // Special reflections of a pattern are numbered on through its phases, so the reflections of the
  // lower-numbered phases are counted first.
  int o = 0;
  for (int q = 1; q < ph; ++q) o += J.Control.Nsp_Ref(q, p);
  const int last = J.Control.Last_Further_Slot(ph);
  const auto& hkl = J.Reflections.Special_Hkl(ph, p);
  for (int j = 0; j < nsp; ++j) {
    // Each reflection takes three slots after the further parameters: D-HG^2, D-HL and shift. If
    // last is 97 and an earlier phase has two reflections, the first one here has o = 2 and j = 0
    // and uses slots 104, 105 and 106.
    const int s = last + 3 * (o + j) + 1;
    // A reflection is written only if its three slots all fit; the list ends at the first one that
    // does not.
    if (s + 2 > MPAR) break;
    // The index list may be shorter than Nsp_Ref; a missing entry is written as 0 0 0 0 so that
    // its parameters still get a line.
    const std::array<int, 4> r = j < static_cast<int>(hkl.size()) ? hkl[j] : std::array<int, 4>{};
    Line l;
    l.i(r[0], 4).i(r[1], 4).i(r[2], 4).i(r[3], 5);
    if (J.Control.Uni(p) == 1)
      l.f(V(J, ph, s, p), 12, 3);
    else
      l.g(V(J, ph, s, p), 13, 5);
    l.code(J.Files.Numbering, K(J, ph, s, p), 12, 3).f(V(J, ph, s + 1, p), 12, 5).code(J.Files.Numbering, K(J, ph, s + 1, p), 12, 3).f(V(J, ph, s + 2, p), 12, 5)
        .code(J.Files.Numbering, K(J, ph, s + 2, p), 12, 3);
    out.put(l);
  }
}

}  // namespace

// Writes one set of lines for every pattern the phase contributes to, in pattern order. The
// sequence is fixed: main block, optional lines, shift model, size and strain models, further
// parameters and special reflections. Several conditions exist because a surplus line would be
// read as part of the next block, so a change in one step has to keep the reader's order.
void write_profile_blocks(job::Refinement_Job& J, Out& out, const Context&, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Contrib(ph, p) == 0) continue;
    // Both flags are worked out from the phase's models before anything is written, as the main
    // block must know which of its columns a later block will fill.
    const bool zero_str = zero_strain_columns(f.Str, f.Strain_Model);
    const bool zero_lorsiz = zero_lorsiz_column(f.Size_Model);
    if (std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal)
      integrated_block(J, out, ph, p);
    else
      profile_block(J, out, ph, p, zero_str, zero_lorsiz);
    // Must come before shift_models: it writes ModS, which tells how the shift lines after it are
    // laid out.
    tail_lines(J, out, ph, p);
    shift_models(J, out, ph, p);
    size_and_strain_models(J, out, ph, p);
    further_and_special(J, out, ph, p);
  }
}

}  // namespace tavrel::control_writer
