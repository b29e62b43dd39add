// Per-pattern blocks of a phase: profile parameters and shift model, cell constraints and
// Cartesian matrices, propagation vectors, reflections and their Lorentz factors.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "refine_support/ksx_propagation_vectors.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/correction_functions.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/user_reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "tavrel/structure_factors/multipole_form_factors.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::G;
using fixfmt::I;

namespace {

constexpr double deg = 3.14159265358979323846 / 180.0;

double pv(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
double pc(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Code(ph, s, p); }

// The initial magnetic form factor of every multipolar and MPOL atom of the phase in pattern p
// at sin(theta)/lambda = 0.01 .. 1.00, ten values a line.
void list_initial_form_factors(job::Refinement_Job& J, int p, int ph) {
  const int first = code_places::atoms_before(J, ph);
  for (int a = first + 1; a <= first + J.Control.Phase_Flags(ph).Nat; ++a) {
    const std::string& t = J.Control.Atom_Typ(a);
    if (t != "MULT" && t != "DIPO" && t != "QUAD" && t != "HXAP" && t != "DISP" && t != "MPOL") continue;
    out("");
    out(" => Initial magnetic form-factor for atom: " + J.Control.Atom_Label(a) + "  " + t);
    out("    100 values starting at sinTheta/Lambda=0.01 and ending at sinTheta/Lambda=1.00 (step=0.01): ");
    out("");
    std::string line;
    for (int i = 1; i <= 100; ++i) {
      const double s = 0.01 * i;
      double re = 0.0, im = 0.0;
      if (t == "MPOL") {
        int status = 0;
        const int species = std::abs(J.Structure.Atom_Species(a, 2, p));
        if (species >= 1 && species <= N_SPE) Calc_Exp_FormFactor(J, p, species, a, s * s, re, status);
      } else {
        Calc_Multipole_Terms(J, p, a, s * s, {1.0, 0.0, 0.0}, re, im);
      }
      line += F(re, 12, 5);
      if (i % 10 == 0) {
        out(line);
        line.clear();
      }
    }
  }
}

std::string values(job::Refinement_Job& J, int ph, int p, std::initializer_list<int> slots, int w, int d) {
  std::string s;
  for (int k : slots) s += F(pv(J, ph, k, p), w, d);
  return s;
}

void shift_model(job::Refinement_Job& J, int ph, int p) {
  const int m = J.Control.ModS(ph);
  if (m == 0) return;
  out("");
  out(" => The " + I(m, 2) + "th model for hkl-dependent Shift is used");
  out("");
  // The sine form (-1) shares the uniaxial description of the cosine form.
  Write_Shift_Model(m == -1 ? 1 : m);
  out("");
  out(" => Shift parameters: " + values(J, ph, p, {38, 39, 40}, 10, 5));
  out("              Codes : " + F(pc(J, ph, 38, p), 10, 5) + F(pc(J, ph, 39, p), 10, 5) + F(pc(J, ph, 40, p), 10, 5));
  out("");
  if (std::abs(m) == 1) {
    out(" => Shift-cos(1) or Shift-sin(-1) axis: " + F(J.Reader.Shift_Axis(1, ph), 8, 4) + F(J.Reader.Shift_Axis(2, ph), 8, 4) +
        F(J.Reader.Shift_Axis(3, ph), 8, 4));
    out("");
  }
  if (m <= -2) {
    out(" => Shift conditions and shift parameters");
    J.Setup.Zero_Multiplier_Shifts(ph) = 0;
    // At most the ten conditions a phase holds: a model of -11 or below (-102) would otherwise
    // read conditions beyond them.
    for (int i = 1; i <= std::min(-m, 10); ++i) {
      auto c = [&](int k) { return J.Reader.Shift_Conditions(k, i, ph); };
      out("   " + I(c(1), 3) + "H + " + I(c(2), 3) + "K + " + I(c(3), 3) + "L = " + I(c(4), 3) + "n +/- " +
          I(c(5), 3) + " ; " + "   Shift-param:" + F(pv(J, ph, 63 + i, p), 12, 5) + "  Code: " +
          F(pc(J, ph, 63 + i, p), 10, 3));
      if (c(1) == 0 && c(2) == 0 && c(3) == 0) ++J.Setup.Zero_Multiplier_Shifts(ph);
    }
  }
}

// The rotation matrices to the local Cartesian frames of the multipolar atoms of phase ph, kept
// in their records for the form factors and listed.
void write_local_frames(job::Refinement_Job& J, int ph) {
  const int before = code_places::atoms_before(J, ph);
  for (int a = before + 1; a <= before + J.Control.Phase_Flags(ph).Nat; ++a) {
    const std::string typ = fixfmt::trimmed(J.Control.Atom_Typ(a));
    if (typ != "MULT" && typ != "DIPO" && typ != "QUAD" && typ != "HXAP" && typ != "DISP") continue;
    const int r = J.Control.Atom_Spc(a);
    if (r < 1 || r > Max_Frame_Records) continue;
    Multipole_Frame_Line& m = J.Control.Multipole_Frame_Lines(r);
    if (m.By_Atoms)
      Calc_Local_Frame(J, before, ph, fixfmt::pad(m.Line, 80), 80, m.Matrix);
    else  // minus the angle about the axis given in crystal axes
      m.Matrix = KSX_Crystal_Metrics::rot_matrix(m.Axis, -m.Angle, J.Control.Phase_Cells(ph));
    out("");
    out(" => Rotation matrix to local cartesian axis for atom: " + fixfmt::pad(J.Control.Atom_Label(a), 6) + "  " +
        J.Control.Atom_Typ(a));
    for (int k = 0; k < 3; ++k) out(F(m.Matrix[0][k], 12, 4) + F(m.Matrix[1][k], 12, 4) + F(m.Matrix[2][k], 12, 4));
    out("");
  }
}

}  // namespace

void Write_Phase_Profile(job::Refinement_Job& J, int ph) {
  bool first = true;
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(ph);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Contrib(ph, p) == 0) continue;
    if (J.Control.Irf(ph, p) == 4 || J.Control.Cry == Cry_Single_Crystal) {
      out("");
      out(" =>-------> SCALE FACTORS, EXTINCTION AND CELL PARAMETERS FOR PATTERN:" + I(p, 3));
    } else {
      out("");
      out(" =>-------> PROFILE PARAMETERS FOR PATTERN:" + I(p, 3));
    }
    const double ca = std::cos(J.Control.Cell_Constants(ph, 4, p) * deg), cb = std::cos(J.Control.Cell_Constants(ph, 5, p) * deg),
                 cg = std::cos(J.Control.Cell_Constants(ph, 6, p) * deg);
    const double v2 = 1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg;
    J.Setup.Phase_Cell_Volume(ph, p) =
        J.Control.Cell_Constants(ph, 1, p) * J.Control.Cell_Constants(ph, 2, p) * J.Control.Cell_Constants(ph, 3, p) * std::sqrt(std::max(v2, 0.0));
    // Cylinder absorption of a time-of-flight bank: its coefficients follow from sin(theta) of
    // the bank, half of pattern parameter 9. They are set whatever the phase's Npr (not only for
    // 4 and 8 or more): the intensity corrections apply absorption models 2 and 4 for every
    // profile function, and a TCH pseudo-Voigt phase would otherwise be corrected with zero
    // coefficients, that is not at all.
    if (J.Control.Uni(p) == 1 && (J.Control.Iabscor(p) == 2 || J.Control.Iabscor(p) == 4))
      Set_Absorption_Coeffs(J, 0.5 * J.Control.Pattern_Params.Value(Slot_Lambda, p), p);
    if (std::abs(J.Control.Phase_Flags(ph).Jbt) == Jbt_Matching_Fixed_Scale && std::fabs(pc(J, ph, Slot_Scale, p)) >= 1.0e-7) {
      Write_Message_Num(J, " Scale factor fixed for phase:", ph, 0.0, 1);
      J.Control.Phase_Pattern_Params.Code(ph, Slot_Scale, p) = 0.0;
    }
    if (std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal) {
      Write_Integrated_Phase(J, ph, p);
    } else {
      // A refined March-Dollase parameter of exactly 1 would leave the model without slope.
      if (J.Control.Nor(p) == 1 && std::fabs(pc(J, ph, Slot_Pref1, p)) >= 0.2 && std::fabs(pv(J, ph, Slot_Pref1, p) - 1.0) < 1.0e-5)
        J.Control.Phase_Pattern_Params.Value(ph, Slot_Pref1, p) = 0.999;
      if (J.Control.Uni(p) == 1) {
        Write_Tof_Profile(J, ph, p);
      } else {
        out("");
        out(" => Overall scale factor: " + G(pv(J, ph, Slot_Scale, p), 14, 6));
        out(" => ETA (p-Voigt) OR M (Pearson VII): " + F(pv(J, ph, Slot_Shape1, p), 8, 4));
        out(" => Overall temperature factor: " + F(pv(J, ph, Slot_Bov, p), 12, 5));
        out(" => Halfwidth U,V,W: " + values(J, ph, p, {3, 4, 5}, 12, 5));
        out(" => X and Y parameters: " + values(J, ph, p, {15, 16}, 12, 4));
        std::string c;
        for (int k = 1; k <= 6; ++k) c += F(J.Control.Cell_Constants(ph, k, p), 9, 4);
        out(" => Direct cell parameters: " + c);
        out(" => Preferred orientation parameters: " + values(J, ph, p, {12, 13}, 8, 4));
        out(" => Asymmetry parameters     : " + values(J, ph, p, {14, 35, 36, 37}, 12, 5));
        out(" => Strain parameters        : " + values(J, ph, p, {18, 19, 20}, 12, 5));
        out(" => Size   parameters        : " + values(J, ph, p, {34, 51}, 12, 5));
      }
      Write_Shape_Conditions(J, ph, p);
    }
    Write_Size_Strain_Conditions(J, ph, p);
    Write_Profile_Codewords(J, ph, p);
    shift_model(J, ph, p);
    out("");
    out(" => Cell constraints according to Laue symmetry: " + J.Control.Phase_Space_Groups(ph).Laue);
    if (first) {
      KSX_Crystal_Metrics::write_crystal_cell(cell, Unit::Listing);
      write_local_frames(J, ph);
      first = false;
    }
    J.Setup.Phase_Cr_Orth(ph) = cell.Cr_Orth_cel;
    J.Setup.Phase_Orth_Cr(ph) = cell.Orth_Cr_cel;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) J.Setup.Phase_Orth_Cr_T(ph)[i][j] = cell.Orth_Cr_cel[j][i];
  }
}

void Write_Propagation_Vectors(job::Refinement_Job& J, int ph) {
  const int n = std::min(J.Control.Phase_Flags(ph).Nvk, Max_Prop_Vectors);
  if (n <= 0) return;
  const bool augmented = fixfmt::trimmed(J.Control.Minus_K_Flag(ph)) == "Y";
  const std::string lattice = J.Control.Phase_Space_Groups(ph).Lattice_Letter;
  auto& V = J.Control.Prop_Vectors;
  for (int j = 1; j <= n; ++j) {
    J.Setup.Vector_Used(j, ph) = 1;
    J.Setup.KmK_Flag(j, ph) =
        KSX_Propagation_Vectors::Test_K_Minus_K({V.Value(1, j, ph), V.Value(2, j, ph), V.Value(3, j, ph)}, lattice) ? 1 : 0;
  }
  if (augmented) {
    for (int j = n / 2 + 1; j <= n; ++j)
      if (J.Setup.KmK_Flag(j, ph) != 0) J.Setup.Vector_Used(j, ph) = 0;
    out("");
    out(" => The list of [K] vectors has been augmented with [-K]");
    out("");
    out("");
    out(" => Number of propagation vectors [K]+[-K] = " + I(n, 3) +
        " -> The effective number may be lower if some Ks are equivalent to -K");
  } else {
    out("");
    out(" => Number of propagation vectors [K] = " + I(n, 3));
  }
  for (int j = 1; j <= n; ++j) {
    out(" => Vector [K]: " + I(j, 3) + F(V.Value(1, j, ph), 8, 4) + F(V.Value(2, j, ph), 8, 4) +
        F(V.Value(3, j, ph), 8, 4) + (J.Setup.Vector_Used(j, ph) ? "" : " -> Not used (eq. to a previous k-vector)"));
    out("          Code: " + I(j, 3) + F(V.Code(1, j, ph), 8, 2) + F(V.Code(2, j, ph), 8, 2) +
        F(V.Code(3, j, ph), 8, 2));
  }
}

// The list of a simulation of integrated data: the data kind and wavelength of the control
// file's single-crystal line, then the generated reflections.
static void Setup_SXtal_Simulation(job::Refinement_Job& J, int ph) {
  Integrated_Stats_Type& st = J.Reflections.Int_Stats(ph, 1);
  st.Lambda = J.Reader.SX_Lambda;
  st.Itypdata = J.Reader.Itypd;
  J.Reflections.Int_Data_Type(ph, 1) = J.Reader.Itypd == 2 ? 0 : J.Reader.Ipow;
  if (std::fabs(J.Reader.Polarp) < 1.0e-5) J.Reader.Polarp = 1.0;
  if (std::fabs(J.Reader.Polarm) < 1.0e-5) J.Reader.Polarm = 1.0;
  J.Reflections.Phase_UB_Flag(ph) = J.Reader.UB_Given ? 1 : 0;
  if (J.Reader.UB_Given) J.Reflections.Phase_UB(ph) = J.Reader.UB_Matrix;
  Gen_SXtal_Reflections(J, J.Run_Dimensions.MaxREFLX, ph, J.Reader.UB_Given ? &J.Reflections.Phase_UB(ph) : nullptr);
}

// The column of the anomalous-dispersion table for the phase in pattern p. X-ray and electron
// intensities (|Irf| = 4) were measured at the wavelength of their own data line, which need not
// be the pattern's: the first tabulated wavelength (Cr, Fe, Cu, Mo, Ag) below that wavelength
// + 0.1 A, Ag below them all. A simulation of single-crystal intensities (Cry = 4) is made at the
// wavelength of its own line whatever its Irf: the pattern's column there would be that of a
// wavelength the run never read (Cu), giving f' and f'' of another radiation.
static int anomalous_index(job::Refinement_Job& J, int ph, int p) {
  constexpr double T[5] = {2.28962, 1.93597, 1.54051, 0.70926, 0.556363};
  const int jtyp = std::abs(J.Control.Jtyp(ph, p));
  const bool own_line = std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal;
  if (!(jtyp == 0 || jtyp == 2 || jtyp == 4) || !own_line) return std::min(J.Setup.Anom_Index(p), 5);
  const double lambda = J.Reflections.Int_Stats(ph, p).Lambda;
  for (int k = 0; k < 5; ++k)
    if (T[k] < lambda + 0.1) return k + 1;
  return 5;
}

void Prepare_Phase_Reflections(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Contrib(ph, p) == 0) continue;
    // Widths: the pattern keeps those of the last phase that contributes to it.
    for (int k = 0; k < 3; ++k) {
      J.Setup.Pattern_UVW(k + 1, 1, p) = pv(J, ph, 3 + k, p);
      J.Setup.Pattern_UVW(k + 1, 2, p) = J.Control.Lambda2_UVW(p) != 0 ? pv(J, ph, 43 + k, p) : pv(J, ph, 3 + k, p);
    }
    if (J.Control.Phase_Npr(ph, p) == Npr_TCH_PV) {
      J.Setup.Pattern_XY(1, p) = pv(J, ph, Slot_PX, p);
      J.Setup.Pattern_XY(2, p) = pv(J, ph, Slot_PY, p);
    }
    auto& g = J.Setup.Pattern_Metric(p);
    g[0][0] = pv(J, ph, 6, p);
    g[1][1] = pv(J, ph, 7, p);
    g[2][2] = pv(J, ph, 8, p);
    g[1][2] = pv(J, ph, 9, p);
    g[0][2] = pv(J, ph, 10, p);
    g[0][1] = pv(J, ph, 11, p);
    const int irf = J.Control.Irf(ph, p);
    // A profile-matching phase with atoms takes the starting intensities of its generated
    // reflections from its structure factors: its scattering tables are set up before the
    // reflections, else every atom would scatter as a unit scatterer of species 0 and the first
    // cycle would start from plainly wrong intensities. Its wavelength index is the pattern's own
    // (the generation reads no wavelength).
    const bool tables_first = J.Control.Cry != Cry_Single_Crystal && (irf == 0 || irf == -1) && J.Control.Pattern_Flag(p) != 0 &&
                              std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale && f.Nat > 0;
    const auto set_tables = [&] {
      if (!(std::abs(f.Jbt) == Jbt_Matching_Variable_Scale || (std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale && f.Nat == 0)))
        Set_Scattering_Tables(J, p, ph, f.Nat, std::abs(J.Control.Nsc(p)), anomalous_index(J, ph, p),
                              std::abs(J.Control.Jtyp(ph, p)));
    };
    if (tables_first) set_tables();
    if (J.Control.Cry == Cry_Single_Crystal) {
      // Every pattern of the phase asks for the list; it is always built on pattern 1.
      Setup_SXtal_Simulation(J, ph);
    } else if (irf == 0 || irf == -1) {
      if (J.Control.Pattern_Flag(p) != 0) {
        Write_Message_Num(J, " => Generating reflections for pattern: ", p, 0.0, 1);
        Write_Message_Num(J, "                          Phase number: ", ph, 0.0, 1);
        Gen_Powder_Reflections(J, p, J.Run_Dimensions.MaxREFLX, ph);
      }
    } else if (irf >= 1 && irf <= 3) {
      if (J.Control.Pattern_Flag(p) != 0) {
        Write_Message_Num(J, " => Reading reflections for pattern: ", p, 0.0, 1);
        Write_Message_Num(J, "                       Phase number: ", ph, 0.0, 1);
        Read_Hkl_List(J, p, J.Run_Dimensions.MaxREFLX, ph);
      }
    } else if (irf == -2 || irf == -3) {
      // No layout of a reflection line is known for these: the list is refused rather than
      // read as something it may not be.
      Write_Message_Stop(J, " Reflection lists of phases with Irf = -2 or -3 cannot be read", true);
    } else if (irf == 4 || irf == -4) {
      if (J.Control.Uni(p) == 10) Read_Laue_Intensities(J, p, ph);
      else Read_Integrated_Intensities(J, p, ph);
    } else {
      Write_Message_Stop(J, " Illegal IRF value ", true);
    }
    // Range of the reflections within the measured range and outside the excluded ends.
    double t1 = J.Control.Thmin(p), t2 = J.Control.Thmax(p);
    const int nex = std::min(J.Control.Nex(p), Max_Excluded);
    if (nex > 0) {
      if (J.Control.LowT(1, p) <= t1 && t1 < J.Control.HighT(1, p)) t1 = J.Control.HighT(1, p);
      if (J.Control.LowT(nex, p) < t2 && t2 <= J.Control.HighT(nex, p)) t2 = J.Control.LowT(nex, p);
    }
    if (J.Control.X_Limit_2(p) - J.Control.X_Limit_1(p) < 0.01 * J.Control.Thmax(p)) {
      J.Control.X_Limit_1(p) = t1;
      J.Control.X_Limit_2(p) = t2;
    }
    if (J.Control.X_Limit_1(p) <= 0.0 || J.Control.X_Limit_1(p) < t1) J.Control.X_Limit_1(p) = t1;
    if (J.Control.X_Limit_2(p) <= 0.0 || J.Control.X_Limit_2(p) > t2) J.Control.X_Limit_2(p) = t2;
    if (!tables_first) set_tables();
    list_initial_form_factors(J, p, ph);
    int last = 0;
    for (int q = 1; q <= ph; ++q) last += J.Control.Phase_Refl_Count(q, p);
    const int first = last - J.Control.Phase_Refl_Count(ph, p) + 1;
    if (J.Control.Phase_Refl_Count(ph, p) <= 0) continue;
    if (J.Control.Ls1(p) == 1) Write_Reflection_List(J, p, ph, first, last);
    for (int r = first; r <= last; ++r) J.Arrays.REFS(r, 3, p) *= J.Arrays.MLT(r, p);
  }
}

void Write_Reflection_List(job::Refinement_Job& J, int p, int ph, int first, int last) {
  const bool pv7 = J.Control.Phase_Npr(ph, p) == Npr_TCH_PV;
  const bool vectors = J.Control.Phase_Flags(ph).Nvk != 0;
  for (int n = first; n <= last; ++n) {
    if ((n - 1) % 60 == 0) {
      if (!pv7 && !vectors)
        out("1No.  Code    H   K   L   Mult       Hw     2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
      else if (!pv7)
        out("(1No.  Code    H   K   L  IVK    Mult      Hw      2theta/TOF       L-factor    d-spacing      TOF_alpha      TOF_Beta");
      else if (!vectors)
        out("1No.  Code    H   K   L   Mult      Hw    2theta/TOF       L-factor       HWL       HWG     ETA ");
      else
        out("1No.  Code    H   K   L  IVK    Mult     Hw     2theta/TOF       L-factor       HwL       HwG     ETA ");
      out("");
    }
    const long long v = std::llabs(static_cast<long long>(J.Arrays.IREFS(n, p)));
    const long long code = (v >> 24) % 8;
    const long long h = ((v >> 16) % 256) - 128, k = ((v >> 8) % 256) - 128, l = (v % 256) - 128;
    std::string row = " " + I(n, 4) + I(code, 4) + "   " + I(h, 4) + I(k, 4) + I(l, 4);
    if (vectors) row += pv7 ? I(J.Arrays.IHKL(n, p), 5) + I(J.Arrays.MLT(n, p), 6) : I(J.Arrays.IHKL(n, p), 6) + I(J.Arrays.MLT(n, p), 5);
    else row += I(J.Arrays.MLT(n, p), 6);
    row += F(J.Arrays.REFS(n, 1, p), 12, 3) + F(J.Arrays.REFS(n, 2, p), 12, 3) + F(J.Arrays.REFS(n, 3, p), 14, 4);
    if (pv7) {
      row += F(J.Arrays.HALFL(n, p), 8, 3) + F(J.Arrays.HALFG(n, p), 8, 3) + F(J.Arrays.GAM(n, p), 8, 3);
    } else {
      for (int c = 4; c <= 6; ++c) row += F(J.Arrays.REFS(n, c, p), 14, 4);
    }
    out(row);
  }
}

}  // namespace tavrel::setup
