// Code words of the non-atomic parameters of a phase in a pattern.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/setup_listings/free_format.h"
#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel {

namespace {

using fixfmt::E;
using fixfmt::F;
using fixfmt::I;
using listings::lst;

// Lists the refinement code words of the non-atomic parameters of one phase in one pattern.
// Write_Profile_Codewords is the entry: it picks the integrated-intensity or the powder layout,
// then adds the blocks for additional strain, further parameters, generalized strain and size, and
// Lorentzian strain. The helpers read the shared job through a small Pair view that fixes phase
// and pattern, so a slot number alone selects a parameter. The same slot can carry a different
// quantity in each layout, so labels and slot numbers must be changed together. Besides listing,
// the entry also limits symmetry-mode amplitudes in the job itself.
constexpr const int* Scale_Slot = Integrated_Scale_Slot;

// View of one phase and pattern. It holds a reference to the job and copies nothing, so it must
// not outlive the job, and it sees values changed after it was built.
struct Pair {
  job::Refinement_Job& J;
  int ph, p;
  double code(int s) const { return J.Control.Phase_Pattern_Params.Code(ph, s, p); }
  double value(int s) const { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
  // Joins code words of scattered slots in the order given, which has to match the names in the
  // caller's label.
  std::string codes(std::initializer_list<int> slots, int w, int d) const {
    std::string l;
    for (int s : slots) l += F(code(s), w, d);
    return l;
  }
  // Same for n consecutive slots: run(21, 5, ...) covers slots 21 to 25. The flag values chooses
  // between parameter values and code words, and exponent between E and F format; an n of 0 gives
  // an empty text.
  std::string run(int first, int n, int w, int d, bool values, bool exponent) const {
    std::string l;
    for (int s = first; s < first + n; ++s) {
      const double v = values ? value(s) : code(s);
      l += exponent ? E(v, w, d) : F(v, w, d);
    }
    return l;
  }
};

// With domains, the first scale slot is the overall scale and the next ones hold the domain
// fractions; without domains the same slots are independent scale factors.
void integrated_codes(job::Refinement_Job& J, const Pair& x) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(x.ph);
  const int nd = f.N_Domains;
  if (nd > 0) {
    lst("");
    lst(" ==> CODEWORDS FOR Scale, Domain Fractons and Extinction PARAMETERS:");
    lst("");
    lst(" => Scale factor : " + F(x.code(1), 8, 3));
    // The slot table has 24 entries. At most 24 domains means at most 23 fractions, so the highest
    // index used is 23, the last entry. With more domains just the scale factor is listed.
    if (nd <= 24) {
      const int n = nd - 1;  // fractions 1..n are Sc2..Sc(n+1)
      auto fractions = [&](int from, int to) {
        std::string l;
        // Index 0 is the scale factor, so fraction k sits at index k. The bound n cuts the last
        // line short.
        for (int k = from; k <= std::min(to, n); ++k) l += F(x.code(Scale_Slot[k]), 8, 3);
        return l;
      };
      lst("");
      // Up to six domains leave at most five fractions, which fit on one line. Nine domains give n
      // = 8: fractions 1 to 6 on the first line, 7 and 8 on the (7:12) line.
      if (nd <= 6) {
        lst(" => Domain Fractions ( 1: 5): " + fractions(1, 5));
      } else {
        lst(" => Domain Fractions ( 1: 6): " + fractions(1, 6));
        static constexpr const char* const labels[3] = {"                     ( 7:12): ",
                                        "                     (13:18): ",
                                        "                     (19:24): "};
        for (int g = 0; g < 3 && 7 + 6 * g <= n; ++g)
          lst(labels[g] + fractions(7 + 6 * g, 12 + 6 * g));
      }
    }
  } else {
    lst("");
    lst(" ==> CODEWORDS FOR Scale and Extinction PARAMETERS for Pattern " + I(x.p, 2));
    static constexpr const char* const labels[4] = {" => Scale factors ( 1: 6): ", " => Scale factors ( 7:12): ",
                                    " => Scale factors (13:18): ", " => Scale factors (19:24): "};
    for (int g = 0; g < 4; ++g) {
      // The first line is written whatever the count; a further line needs more than 6*g factors.
      // Eight factors give two lines, since 8 <= 12 stops at g = 2. Each line shows all six slots,
      // including those past the count.
      if (g > 0 && J.Control.Num_ScaleFact(x.ph, x.p) <= 6 * g) break;
      std::string l = labels[g];
      for (int k = 6 * g; k < 6 * g + 6; ++k) l += F(x.code(Scale_Slot[k]), 8, 3);
      lst("");
      lst(l);
    }
  }
  lst("");
  // Slots 13 to 19 are the gap that the scale slot table leaves between its entries 12 and 20.
  lst(" => Extinction parameters: " + x.run(13, 7, 8, 3, false, false));
  lst("");
}

// Time-of-flight patterns (Uni equal to 1) and the others read mostly the same slots under
// different names: slot 17 is listed as extinction in the first case and as ETA or M in the
// second. The lines after the branch are common to both.
void powder_codes(job::Refinement_Job& J, const Pair& x) {
  const int p = x.p;
  const int npr = J.Control.Phase_Npr(x.ph, p);
  lst("");
  lst(" ==> CODEWORDS FOR PROFILE PARAMETERS of PATTERN#" + I(p, 3));
  lst("");
  if (J.Control.Uni(p) == 1) {
    lst(" => Codeword - Overall scale factor: " + E(x.code(1), 13, 6));
    lst(" => Codeword  - T.O.F. Extinction parameter: " + F(x.code(17), 8, 4));
    lst(" => Codeword  - Overall temperature factor: " + F(x.code(2), 12, 5));
    lst(" => Codewords - T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: " + x.codes({3, 4, 5}, 12, 5));
    lst(" => Codewords - T.O.F. <Unused> Xt,Yt parameters: " + x.codes({15, 16}, 12, 4));
    lst(" => Codewords - T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : " + x.codes({34, 51}, 12, 5));
    lst(" => Codewords - T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: " + x.codes({46, 47, 48}, 12, 5));
    lst(" => Codewords - T.O.F. Lorentzian strain and size parameters (LStr,LSiz): " +
        x.codes({49, 50}, 12, 5));
    lst(" => Codewords - Direct cell parameters: " + x.run(6, 6, 9, 4, false, false));
    lst(" => Codewords - Preferred orientation parameters: " + x.codes({12, 13}, 8, 4));
    lst(" => Codewords - T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: " +
        x.codes({14, 35, 36, 37}, 12, 5));
    lst(" => Codewords - Strain parameters s2,s1,s0: " + x.codes({18, 19, 20}, 12, 5));
    lst("");
    if (npr == Npr_TOF_Exp_PV_Thermal)
      lst(" => Codewords - Thermal alpha0t,beta0t,alpha1t,beta1t (R. Vessen formulation): " +
          x.codes({60, 61, 62, 63}, 10, 4));
  } else {
    const bool str = J.Control.Phase_Flags(x.ph).Str != 0;
    lst(" => Overall scale factor: " + F(x.code(1), 8, 3));
    lst(" => ETA (p-Voigt) OR M (Pearson VII): " + F(x.code(17), 8, 3));
    lst(" => Overall temperature factor: " + F(x.code(2), 8, 3));
    lst(" => Halfwidth U,V,W: " + x.codes({3, 4, 5}, 8, 3));
    lst(" => X and Y parameters: " + x.codes({15, 16}, 8, 3));
    lst(" => Direct cell parameters: " + x.run(6, 6, 8, 3, false, false));
    lst(" => Preferred orientation parameters: " + x.codes({12, 13}, 8, 3));
    lst(" => Asymmetry parameters     : " + x.codes({14, 35, 36, 37}, 8, 3));
    // With Str set, zeros stand in for slots 18 to 20, because the Laue-class blocks of
    // generalized_blocks use the slots from 18 on as S_HKL coefficients.
    lst(" => Strain parameters        : " +
        (str ? F(0.0, 8, 3) + F(0.0, 8, 3) + F(0.0, 8, 3) : x.codes({18, 19, 20}, 8, 3)));
    lst(" => Size   parameters        : " + x.codes({34, 51}, 8, 3));
  }
  if (J.Control.Lambda2_UVW(p) != 0) lst(" => CU2,CV2,CW2 for lambda(2) :" + x.codes({43, 44, 45}, 8, 3));
  if (npr == Npr_Split_PV) {
    lst(" => Split pV right halfwidth parameters CUr,CVr,CWr: " + x.codes({46, 47, 48}, 8, 3));
    lst(" => Split pV right CEtaR0 and CXr parameters: " + x.codes({49, 50}, 8, 3));
    lst(" => Left and right CPar (FWHM~Par/TanT):" + x.codes({41, 42}, 8, 3));
  } else if (npr == Npr_Tripled_PV) {
    lst(" => Further shape parameters :" + x.codes({41, 42}, 8, 3));
  }
}

// Laue-class strain blocks: (number of values, width, decimals) per header line, from slot 18.
struct Strain_Line {
  const char* header;
  int n, w, d;
};

// The sum of the counts decides which slots are read. Model 1 takes 3 x 5 = 15 values, slots 18 to
// 32, and so stops just before slot 33, the Lorentzian strain coefficient. The sign matters for
// class 2, where 2 and -2 list different terms. A model with no case gives no lines.
std::vector<Strain_Line> strain_lines(int model) {
  switch (model) {
    case 1:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5, 14, 5},
              {"    S_022         S_211         S_121         S_112         S_301", 5, 14, 5},
              {"    S_301         S_130         S_103         S_013         S_031", 5, 14, 5}};
    case 2:
      return {{"    S_400         S_040         S_004         S_220         S_202", 5, 14, 5},
              {"        S_022         S_121         S_301         S_103", 4, 14, 5}};
    case -2:
      return {{"        S_400         S_040         S_004         S_220         S_202", 5, 14, 5},
              {"        S_022         S_112         S_310         S_130", 4, 14, 5}};
    case 3:
      return {{"       S_400        S_040        S_004        S_220        S_202        S_022", 6, 13, 4}};
    case 4: case 5:
      return {{"        S_400         S_004         S_220         S_202", 4, 14, 4}};
    case 6: case 7:
      return {{"        S_400         S_004         S_112         S_211", 4, 14, 4}};
    case 8: case 9: case 10: case 11: case 12:
      return {{"        S_400         S_004         S_112", 3, 14, 4}};
    case 13: case 14:
      return {{"        S_400         S_220", 2, 14, 4}};
    default:
      return {};
  }
}

// Indexed by the absolute strain model minus 1, so models 2 and -2 share 2/m.
const char* const Laue_Symbol[14] = {" -1  ", " 2/m ", " mmm ", " 4/m ", "4/mmm", " -3 R", "-3m R",
                                     " -3  ", " -3m1", " -31m", " 6/m ", "6/mmm", " m3  ", " m3m "};

void generalized_blocks(job::Refinement_Job& J, const Pair& x) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(x.ph);
  const int str = f.Str, model = f.Strain_Model;
  // Str values other than 0 and 2 give the strain block, and values from 2 up give the size block
  // below: 1 writes strain, 2 writes size, 3 writes both.
  if (str == 1 || str > 2 || str < 0) {
    if (model != 0) {
      lst("");
      lst("");
      const int c = std::abs(model);
      lst(std::string(" => Generalized S_HKL Strain parameters and codes for Laue Class ") +
          (c >= 1 && c <= 14 ? Laue_Symbol[c - 1] : ""));
      int slot = 18;
      for (const Strain_Line& l : strain_lines(model)) {
        lst(l.header);
        lst(x.run(slot, l.n, l.w, l.d, true, false));
        lst(x.run(slot, l.n, l.w, l.d, false, false));
        // Moves on by the number of values just listed, so each header meets its own slots: for
        // model 2 the second line starts at 18 + 5 = 23.
        slot += l.n;
      }
    } else {
      lst("");
      lst("");
      lst(" => Generalized Strain parameters and codes");
      lst("");
      lst("");
      // Without a Laue-class model the ten coefficients lie in slots 21 to 30, five per group,
      // values above code words.
      for (int first : {21, 26}) {
        lst(x.run(first, 5, 14, 5, true, true));
        lst(x.run(first, 5, 14, 5, false, false));
      }
    }
  }
  if (str >= 2) {
    lst("");
    lst("");
    lst(" => Generalized Size parameters and codes");
    lst("");
    lst("");
    lst(x.run(51, 6, 12, 4, true, true));
    lst(x.run(51, 6, 12, 4, false, false));
  }
}

}  // namespace

// A phase that does not contribute to the pattern is left untouched: nothing is listed and its
// mode amplitudes are not limited.
void Write_Profile_Codewords(job::Refinement_Job& J, int ph, int p) {
  if (J.Control.Contrib(ph, p) == 0) return;
  const Pair x{J, ph, p};
  Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal)
    integrated_codes(J, x);
  else
    powder_codes(J, x);
  if (f.Strain_Model > 8) {
    lst(" => Additional strain parameters and codes: ");
    lst(x.run(21, 5, 14, 5, true, true));
    lst(x.run(21, 5, 14, 5, false, true));
  }
  if (f.Furth != 0) {
    // Further parameters start at slot 98, so the count is held to MPAR - 97 to keep 97 + i within
    // the last slot. A negative count becomes 0: headings may appear, but no parameter is read.
    const int n = std::clamp(f.Furth, 0, MPAR - 97);
    if (std::abs(f.Jbt) == Jbt_Rigid_Body) {
      lst("");
      lst("");
      lst(" => TLS parameters : ");
      lst("");
      lst("");
      for (int i = 1; i <= n; ++i)
        lst("  " + fixfmt::pad(J.Control.Further_Param_Name(97 + i, ph), 14) + F(x.value(97 + i), 12, 4) +
            F(x.code(97 + i), 12, 4));
    } else if (std::abs(f.Jbt) == Jbt_Symmetry_Modes) {
      if (!f.Max_Amp_Given) {
        lst(" => Amplitudes of symmetry modes not constrained ");
      } else {
        const double L = f.Mode_Limit;
        lst(" => Amplitudes of symmetry modes limited to interval: (" + F(-L, 8, 4) + F(L, 8, 4) + " )");
        for (int i = 1; i <= n; ++i) {
          // Taken by reference, so the job is changed and not just the listing. With a limit of
          // 2.0, an amplitude of -3.5 becomes -2.0. Just pattern p is treated, so each pattern
          // needs its own call.
          double& v = J.Control.Phase_Pattern_Params.Value(ph, 97 + i, p);
          v = std::min(L, std::max(-L, v));
        }
      }
    }
  }
  generalized_blocks(J, x);
  if (f.Strain_Model != 0 && J.Control.Phase_Npr(ph, p) >= Npr_TCH_PV) {
    lst(" =>  Lorentzian strain coeff.+ code ");
    lst(F(x.value(33), 14, 5) + F(x.code(33), 14, 5));
  }
}

}  // namespace tavrel
