// Data models of control files as the reader would leave them: a PbSO4 X-ray job and a PbSO4
// neutron job (one phase P n m a, five atoms), for the writer tests.
#pragma once

#include <string>
#include <vector>

#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"

namespace tavrel::testing {

// Clears the model with small dynamic arrays (room for 60 parameters).
inline void reset_model() {
  auto& J = job::Current();
  // The sizes and the pattern count go in before the arrays are freed and allocated again.
  // Parameter numbers used as array indices by the jobs below must stay within the 60 given here;
  // the highest is 31.
  J.Run_Dimensions = Run_Dimensions_Type{2000, 500, 60, 64};
  J.Control.Pattern_Count = 1;
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  Reset_Model_State();
  for (Phase_Flags_Type& f : J.Control.Phase_Flags) f.Ang = 0;  // not reset with the rest: the file sets it
  J.Codes.Codes_Decoded = false;
  J.Reader.Single_Layout = false;
  J.Control.Opt = J.Control.Aut = false;
  // The X-ray job overwrites this large start value with 2.31; the neutron job keeps it.
  J.Control.Global_Chi2 = 1.0e8;
  J.Control.Pattern_Flag.fill(1);
  J.Control.W_PAT.fill(1.0);
  // The job object is shared, so names left by an earlier job are blanked here; each job then sets
  // entries 0 and 1.
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
}

// One atom: five values, then refinement codes for the first four. A code is ten times the
// parameter number plus one, so 71.0 on the x of Pb makes it parameter 7, and 0.0 keeps a value
// fixed.
struct Atom_Row {
  const char* label;
  const char* typ;
  double x, y, z, b, occ;
  double cx, cy, cz, cb;
};

// Rough PbSO4 structure (Wyckoff 4c, 4c, 4c, 4c, 8d) with refined positions and Biso.
inline const std::vector<Atom_Row>& pbso4_atoms() {
  // Built on the first call and then shared by reference. The codes run on from 71 to 221,
  // parameters 7 to 22, skipping the y values held at 0.25.
  static const std::vector<Atom_Row> rows = {
      {"Pb", "PB", 0.1879, 0.25, 0.1673, 1.30, 0.5, 71.0, 0.0, 81.0, 91.0},
      {"S", "S", 0.0633, 0.25, 0.6842, 0.50, 0.5, 101.0, 0.0, 111.0, 121.0},
      {"O1", "O", 0.9083, 0.25, 0.5958, 2.00, 0.5, 131.0, 0.0, 141.0, 151.0},
      {"O2", "O", 0.1943, 0.25, 0.5433, 1.50, 0.5, 161.0, 0.0, 171.0, 181.0},
      {"O3", "O", 0.0810, 0.0265, 0.8089, 1.20, 1.0, 191.0, 201.0, 211.0, 221.0},
  };
  return rows;
}

// The phase and the pattern fields shared by both jobs.
inline void fill_pbso4_phase(int pat) {
  auto& J = job::Current();
  J.Control.Nph = 1;
  J.Control.Phase_Name(1) = "PbSO4";
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  // Must equal the number of rows in pbso4_atoms(), since the loop below stores every row whatever
  // this count says.
  f.Nat = 5;
  f.Jbt = 0;
  f.Isy = 0;
  f.Str = 0;
  f.Nsym = 8;
  f.Cen = 2;
  f.Laue = 3;
  J.Control.Spg_Symbol(1) = "P n m a";
  J.Control.Contrib(1, pat) = 1;
  J.Control.Irf(1, pat) = 0;
  // The profile and job type are copied from the pattern, so the caller must set Npr and Job for
  // pat before this call.
  J.Control.Phase_Npr(1, pat) = J.Control.Npr(pat);
  J.Control.Jtyp(1, pat) = J.Control.Job(pat);
  J.Reader.Pref_Axis(1, pat, 1, 3) = 1.0;
  J.Reader.Brind(1, pat) = 1.0;
  const double cell[6] = {8.4797, 5.3978, 6.9569, 90.0, 90.0, 90.0};
  // The accessors count from 1 and the local array from 0, hence k - 1.
  for (int k = 1; k <= 6; ++k) J.Control.Cell_Constants(1, k, pat) = cell[k - 1];
  J.Control.Phase_Pattern_Params.Code(1, 6, pat) = 31.0;
  J.Control.Phase_Pattern_Params.Code(1, 7, pat) = 41.0;
  J.Control.Phase_Pattern_Params.Code(1, 8, pat) = 51.0;
  J.Control.Phase_Pattern_Params.Value(1, 1, pat) = 1.4258;  // scale
  J.Control.Phase_Pattern_Params.Code(1, 1, pat) = 11.0;
  int a = 1;
  for (const Atom_Row& r : pbso4_atoms()) {
    J.Control.Atom_Label(a) = r.label;
    J.Control.Atom_Typ(a) = r.typ;
    const double v[5] = {r.x, r.y, r.z, r.b, r.occ};
    // Atom_Row has no code for the occupancy, so the fifth code is always 0.0 and the occupancy
    // stays fixed.
    const double c[5] = {r.cx, r.cy, r.cz, r.cb, 0.0};
    for (int k = 1; k <= 5; ++k) {
      J.Control.Atom_Params.Value(a, k) = v[k - 1];
      J.Control.Atom_Params.Code(a, k) = c[k - 1];
    }
    ++a;
  }
}

// PbSO4, Cu Ka1/Ka2 X-rays, Bragg-Brentano, TCH pseudo-Voigt, polynomial background.
inline void fill_pbso4_xray() {
  auto& J = job::Current();
  // Has to come first: it would wipe the file names and flags set below.
  reset_model();
  J.Control.Title = "PbSO4 X-rays (Cu Ka1/Ka2), TCH pseudo-Voigt";
  J.Status.File_Names(0) = "pbso4x";
  J.Status.File_Names(1) = "PBSO4";
  J.Status.Data_Ext(1) = ".XRA";
  J.Control.Job(1) = 0;
  J.Control.Npr(1) = 7;
  J.Control.Nba(1) = 0;
  J.Control.Ins(1) = 9;
  J.Control.Lambda1(1) = 1.540560;
  J.Control.Lambda2(1) = 1.544330;
  J.Control.Ratio(1) = 0.5;
  J.Control.Bkpos(1) = 70.0;
  J.Control.Wdt(1) = 8.0;
  J.Control.Cthm(1) = 0.8;
  J.Control.NCY = 15;
  J.Control.Eps = 0.1;
  J.Control.Thmin(1) = 10.0;
  J.Control.Step(1) = 0.02;
  J.Control.Thmax(1) = 130.0;
  J.Control.Pattern_Params.Value(1, 1) = -0.0412;  // zero
  J.Control.Pattern_Params.Code(1, 1) = 21.0;
  // Repeats the first wavelength, so a change to Lambda1 above needs the same change here.
  J.Control.Pattern_Params.Value(9, 1) = 1.540560;
  const double bkg[6] = {212.5, -31.2, 45.0, -12.7, 3.1, 0.45};
  // Six coefficients fill slots 14 to 19 with codes 231 to 281, parameters 23 to 28, following on
  // from the last atom code, 221.
  for (int k = 0; k < 6; ++k) {
    J.Control.Pattern_Params.Value(14 + k, 1) = bkg[k];
    J.Control.Pattern_Params.Code(14 + k, 1) = 231.0 + 10.0 * k;
  }
  fill_pbso4_phase(1);
  // Widths U V W X and Y refined.
  const int wslots[5] = {3, 4, 5, 15, 16};
  const double wvals[5] = {0.0152, -0.0131, 0.0062, 0.0321, 0.0120};
  // The slots are not contiguous, so they are looked up in wslots. Codes 291 to 331 give
  // parameters 29 to 33, right after the background.
  for (int k = 0; k < 5; ++k) {
    J.Control.Phase_Pattern_Params.Value(1, wslots[k], 1) = wvals[k];
    J.Control.Phase_Pattern_Params.Code(1, wslots[k], 1) = 291.0 + 10.0 * k;
  }
  // These four get values but no codes, unlike the widths above.
  J.Control.Phase_Pattern_Params.Value(1, 14, 1) = 0.0512;  // Asy1
  J.Control.Phase_Pattern_Params.Value(1, 35, 1) = 0.0121;  // Asy2
  J.Control.Phase_Pattern_Params.Value(1, 41, 1) = 0.0234;  // S_L
  J.Control.Phase_Pattern_Params.Value(1, 42, 1) = 0.0150;  // D_L
  J.Control.Refined_Count = 34;
  J.Control.Global_Chi2 = 2.31;
}

// PbSO4, neutrons 1.909 A, pseudo-Voigt, interpolated background of 8 points, with limits and
// a linear constraint.
inline void fill_pbso4_neutrons() {
  auto& J = job::Current();
  reset_model();
  J.Control.Title = "PbSO4 neutrons D1A 1.909 A, pseudo-Voigt";
  J.Status.File_Names(0) = "pbso4n";
  J.Status.File_Names(1) = "PBSO4";
  J.Status.Data_Ext(1) = ".CWN";
  J.Control.Job(1) = 1;
  J.Control.Npr(1) = 5;
  J.Control.Nba(1) = 8;
  J.Control.Ins(1) = 9;
  // Equal wavelengths with a ratio of 0 describe a single-wavelength beam.
  J.Control.Lambda1(1) = J.Control.Lambda2(1) = 1.909;
  J.Control.Ratio(1) = 0.0;
  J.Control.NCY = 20;
  J.Control.Thmin(1) = 10.0;
  J.Control.Step(1) = 0.05;
  J.Control.Thmax(1) = 155.0;
  // The loop count must match Nba. Point 1 lies at 10 with height 305 and code 411, point 8 at 150
  // with height 340 and code 481, all within Thmin to Thmax.
  for (int i = 1; i <= 8; ++i) {
    J.Control.Bkg_Pos(i, 1) = 10.0 + 20.0 * (i - 1);
    J.Control.Pattern_Params.Value(13 + i, 1) = 300.0 + 5.0 * i;
    J.Control.Pattern_Params.Code(13 + i, 1) = 10.0 * (40 + i) + 1.0;
  }
  fill_pbso4_phase(1);
  J.Control.Phase_Pattern_Params.Value(1, 17, 1) = 0.35;  // Shape1
  J.Control.Phase_Pattern_Params.Code(1, 17, 1) = 271.0;
  // Gives widths 0.3, 0.4 and 0.5, without codes, so only the shape is refined here.
  for (int s : {3, 4, 5}) J.Control.Phase_Pattern_Params.Value(1, s, 1) = 0.1 * s;
  J.Control.Refined_Count = 40;
  // Nre counts the entries of ILI. Each entry is a parameter number, and the limits and names are
  // indexed by that number, not by the place in the list: ILI(1) = 7 leads to VLIM1(7) = 0.1 and
  // VLIM2(7) = 0.3, which enclose the Pb x of 0.1879.
  J.Control.Nre = 2;
  J.Arrays.ILI(1) = 7;
  J.Arrays.VLIM1(7) = 0.1;
  J.Arrays.VLIM2(7) = 0.3;
  J.Arrays.NAMPAR(7) = "X_Pb_ph1";
  J.Arrays.ILI(2) = 31;
  J.Arrays.VLIM1(31) = 8.0;
  J.Arrays.VLIM2(31) = 9.0;
  J.Arrays.NAMPAR(31) = "Cell_A_ph1_pat1";
  J.Control.NLI = 1;
  Linear_Constraint r;
  r.Name = "occS_O";
  // N tells how many entries of Coeff and Param are filled, and these count from 0. The terms here
  // are parameter 12 minus parameter 13, with target 1.0.
  r.N = 2;
  r.Value = 1.0;
  r.Sigma = 0.01;
  r.Current = 0.998;
  r.Coeff[0] = 1.0;
  r.Param[0] = 12;
  r.Coeff[1] = -1.0;
  r.Param[1] = 13;
  // Replaces the whole list, so its length agrees with NLI = 1.
  J.Reader.Linear_Constraints = {r};
}

}  // namespace tavrel::testing
