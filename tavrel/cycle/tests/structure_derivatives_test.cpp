// Derivatives of the calculated profile of a nuclear phase (intensities from the structure
// factors of its atoms) against central differences, through the whole chain of the cycle:
// reflection list from the generator, structure factors, reflection routine, overlap table,
// point profile. One row per refinable class, on a PbSO4-like model in P n m a.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ostream>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/tests/cycle_test_support.h"
#include "tavrel/cycle/tests/pbso4_phase.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reflections/powder_reflections.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/rigid_bodies.h"
#include "tavrel/tests/test_support.h"
#include "tavrel/structure_factors/scattering_tables.h"

// The scattering-table header defines the listing unit a second time beside the cycle's state
// header, so the one routine needed from it is declared here.
namespace tavrel {
void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
}

using namespace tavrel;
using tavrel::cycle_testing::Block;

namespace {

enum class Model {
  Xray,     // Cu Ka1/Ka2 (ratio 0.5), TCH pseudo-Voigt, no asymmetry
  Axial,    // the same with the axial-divergence asymmetry on every peak
  // The axial divergence with the sample's height below the detector's (S_L < D_L), and with
  // S_L > D_L on the far side of 90 degrees (118 to 133 degrees), each with Ka1 and Ka2.
  Axial_Wide_Detector,
  Axial_Back,
  Neutron,  // 1.909 A
  // Neutrons with widths and scattering independent of the angle (no displacement factors,
  // constant Gaussian and instrumental Lorentzian widths): the cell coefficients move the
  // positions only, which is what their derivatives describe.
  Neutron_Fixed_Widths,
  // Neutrons, the phase described by two symmetry-mode amplitudes over the atoms' positions
  // (each mode moves two atoms; O3 moves with both).
  Modes,
  // X-rays, Pb standing for an ellipsoid object (its form factor turns with the operators).
  Object,
  // X-rays with the sulfate as a rigid tetrahedron with TLS (structure type 4) beside a free Pb.
  Rigid,
  // Neutrons, a commensurately modulated phase (structure type 15): O3 carries a displacement
  // wave of k = (0 0 1/3), main reflections and both satellites of each.
  Modulated
};

constexpr int Points = 601;  // 20 to 50 degrees (118 to 133 for the back-reflection model)
double first_angle(Model m) { return m == Model::Axial_Back ? 118.0 : 20.0; }
double angle_step(Model m) { return m == Model::Axial_Back ? 0.025 : 0.05; }
bool axial(Model m) { return m == Model::Axial || m == Model::Axial_Wide_Detector || m == Model::Axial_Back; }

using cycle_testing::O3;
using cycle_testing::Pb;

// The rigid model: Pb free; S1 the group's first atom (TLS group, origin on S, three small
// angles), S2 to S5 the oxygens by Cartesian internal coordinates (A).
constexpr int Rigid_Head = 2, Rigid_O3 = 5;
constexpr int Tls_First = 98;  // T11; L22 is 105, S12 is 113
void rigid_atoms() {
  auto& J = job::Current();
  Reset_Rigid_Body_Groups(J);
  J.Structure.Ort_File_Done = true;
  J.Control.Phase_Flags(1).Jbt = 4;
  J.Control.Phase_Flags(1).Furth = 21;
  J.Control.Phase_Flags(1).Nat = 6;
  struct Site {
    const char* label;
    const char* type;
    double v[16];
    int kind;
  };
  const Site sites[] = {
      {"Pb", "PB", {0.1879, 0.25, 0.1673, 1.4, 0.5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"S1", "S", {0, 0, 0, 0.3, 0.5, 5.0, 0.05, 0.02, 0, 0, 0, 0.0633, 0.25, 0.6842, 0.03, 0}, 1},
      {"S2", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, -1.3144, 0.0, -0.6151, 0, 0, 0, 0, 0}, 1},
      {"S3", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 1.1109, 0.0, -0.9804, 0, 0, 0, 0, 0}, 1},
      {"S4", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 0.1501, -1.2065, 0.8677, 0, 0, 0, 0, 0}, 1},
      {"S5", "O", {0, 0, 0, 0.2, 0.5, 0, 0, 0, 0.1501, 1.2065, 0.8677, 0, 0, 0, 0, 0}, 1}};
  for (int a = 1; a <= 6; ++a) {
    const Site& st = sites[a - 1];
    J.Control.Atom_Label(a) = st.label;
    J.Control.Atom_Typ(a) = st.type;
    for (int k = 1; k <= 16; ++k) J.Control.Atom_Params.Value(a, k) = st.v[k - 1];
    J.Control.Atom_Coord_Type(a) = st.kind;
  }
  const double tls[21] = {0.010, 0.014, 0.009, 0.001, 0.0, 0.0, 0.004, 0.006, 0.003, 0.0, 0.0005, 0.0,
                          0.001, 0.0, 0.0008, 0.0006, 0.0, 0.0, 0.0004, 0.0, 0.0};
  for (int k = 0; k < 21; ++k) J.Control.Phase_Pattern_Params.Value(1, Tls_First + k, 1) = tls[k];
}

void pbso4_model(Model model) {
  auto& J = job::Current();
  const bool neutrons = model == Model::Neutron || model == Model::Neutron_Fixed_Widths || model == Model::Modes ||
                        model == Model::Modulated;
  const bool fixed_widths = model == Model::Neutron_Fixed_Widths;
  J.Control.Pattern_Count = 1;
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Run_Dimensions = Run_Dimensions_Type{2000, 600, 40, 600};
  Deallocate_Global_Arrays(J);
  Allocate_Global_Arrays(J);
  J.Control.Nph = 1;
  J.Control.Pattern_Flag(1) = 1;
  J.Control.W_PAT(1) = 1.0;
  J.Control.Job(1) = neutrons ? 1 : 0;
  J.Control.Uni(1) = 0;
  J.Control.Calc_Mode(1) = 0;
  J.Control.Lambda1(1) = neutrons ? 1.909 : 1.54056;
  J.Control.Lambda2(1) = neutrons ? 0.0 : 1.54439;
  J.Control.Ratio(1) = neutrons ? 0.0 : 0.5;
  const double Two_Theta_First = first_angle(model), Two_Theta_Step = angle_step(model);
  J.Control.Thmin(1) = Two_Theta_First;
  J.Control.Step(1) = Two_Theta_Step;
  J.Control.Thmax(1) = Two_Theta_First + Two_Theta_Step * (Points - 1);
  J.Control.Constant_Step(1) = 1;
  J.Control.NPTS(1) = J.Control.NPTS(1) = Points;
  J.Control.Wdt(1) = 8.0;
  J.Control.AsyLim(1) = axial(model) ? 180.0 : 0.0;
  J.Control.Bkpos(1) = 35.0;
  J.Control.Ymax(1) = 1.0e9;
  J.Control.Nba(1) = 0;
  for (int i = 1; i <= Points; ++i) {
    J.Arrays.TXV(i, 1) = Two_Theta_First + Two_Theta_Step * (i - 1);
    J.Arrays.VAR(i, 1) = 1.0;
    J.Arrays.Y(i, 1) = 100.0;
  }

  // The phase: P n m a, its cell and atoms, scattering for the pattern's radiation.
  J.Control.Phase_Flags(1).Jbt = model == Model::Modes ? 6 : 0;
  J.Control.Phase_Flags(1).Furth = model == Model::Modes ? 2 : 0;
  auto& modes = J.Control.Phase_Model_Data(1).Pol_Vectors;
  modes.clear();
  if (model == Model::Modes) {
    modes.push_back({1, "O3", "GM2+", 1.0, {0.2, 0.1, -0.3}});
    modes.push_back({1, "Pb", "GM2+", 1.0, {0.1, 0.0, 0.2}});
    modes.push_back({2, "O3", "GM3+", 0.5, {0.0, 0.3, 0.1}});
    modes.push_back({2, "S", "GM3+", 1.0, {0.15, 0.0, 0.05}});
  }
  J.Control.Contrib(1, 1) = 1;
  J.Control.Phase_Npr(1, 1) = 7;
  J.Control.Jtyp(1, 1) = neutrons ? 1 : 0;
  const int nat = cycle_testing::pbso4_phase(!fixed_widths);
  J.Control.Phase_Cell_Set(1) = 1;
  for (int a = 1; a <= nat; ++a) {
    J.Control.Atom_N_t(a) = 0;
    for (int q = 19; q <= 31; ++q) J.Control.Atom_Params.Value(a, q) = 0.0;
  }
  if (model == Model::Object) {
    J.Control.Atom_Typ(Pb) = "ELLI";
    J.Control.Atom_N_t(Pb) = 4;
    const double shape[] = {2.0, 1.2, 0.0, 1.6, 0.0, 0.0, 0.0, 0.3, 0.8, -0.4, 1.0, 0.5, 0.0};
    for (int q = 19; q <= 31; ++q) J.Control.Atom_Params.Value(Pb, q) = shape[q - 19];
  }
  for (int a = 1; a <= nat; ++a) J.Control.Atom_Nki(a) = J.Control.Atom_N_Dvec(a) = 0;
  J.Control.Phase_Flags(1).DepMat = 0;
  J.Control.Phase_Flags(1).Nvk = 0;
  if (model == Model::Modulated) {
    J.Control.Phase_Flags(1).Jbt = 15;
    J.Control.Phase_Flags(1).DepMat = 1;
    J.Control.Phase_Flags(1).Nvk = 1;
    J.Control.Prop_Vectors.Value(1, 1, 1) = 0.0, J.Control.Prop_Vectors.Value(2, 1, 1) = 0.0, J.Control.Prop_Vectors.Value(3, 1, 1) = 1.0 / 3.0;
    auto& md = J.Control.Phase_Model_Data(1);
    for (int s = 0; s < 48; ++s) md.Dep_Rot[s][0] = 1, md.Dep_Phase[s][0] = 0.05 * s;
    J.Control.Atom_Nki(O3) = J.Control.Atom_N_Dvec(O3) = 1;
    J.Control.Atom_Dvek(1, O3) = 1;
    const double wave[7] = {0.05, 0.10, 0.08, 0.03, -0.06, 0.10, 0.1};  // R, I (A), phase
    for (int q = 0; q < 7; ++q) J.Control.Atom_Params.Value(O3, 19 + q) = wave[q];
  }
  auto& V = J.Control.Phase_Pattern_Params.Value;
  V.fill(0.0);
  if (model == Model::Rigid) rigid_atoms();
  Set_Scattering_Tables(J, 1, 1, J.Control.Phase_Flags(1).Nat, 0, 3, J.Control.Jtyp(1, 1));
  V(1, Slot_Scale, 1) = 0.5;
  if (model == Model::Modes) V(1, 98, 1) = 0.02, V(1, 99, 1) = -0.015;
  for (int s = 0; s < 3; ++s) V(1, Slot_Cell + s, 1) = J.Control.Phase_Cells(1).GR[s][s];
  V(1, Slot_U, 1) = fixed_widths ? 0.0 : 0.03;
  V(1, Slot_V, 1) = fixed_widths ? 0.0 : -0.02;
  V(1, Slot_W, 1) = 0.012;
  V(1, Slot_PX, 1) = fixed_widths ? 0.0 : 0.02;
  V(1, Slot_PY, 1) = fixed_widths ? 0.0 : 0.03;
  // S_L, D_L of the axial divergence (the last two as a refinement of PbSO4 passes them).
  V(1, Slot_Shp1, 1) = model == Model::Axial_Wide_Detector ? 0.021 : model == Model::Axial_Back ? 0.0328 : 0.025;
  V(1, Slot_Shp2, 1) = model == Model::Axial_Wide_Detector ? 0.033 : model == Model::Axial_Back ? 0.0285 : 0.015;
  J.Control.Pattern_Params.Value.fill(0.0);
  J.Control.Pattern_Params.Value(Slot_Zero, 1) = 0.02;
  J.Control.Pattern_Params.Value(Slot_Background + 1, 1) = 200.0;
  J.Control.Pattern_Params.Value(Slot_Background + 2, 1) = 15.0;
  J.Control.Pattern_Params.Value(Slot_Background + 3, 1) = -8.0;
  J.Control.Nref_Par = 0;

  // The reflection list as the set-up makes it: generated, sorted, multiplicities in REFS(., 3).
  Gen_Powder_Reflections(J, 1, J.Run_Dimensions.MaxREFLX, 1);
  J.Control.Phase_Refl_Count(1, 1) = J.Control.Phase_Refl_Count(1, 1);
  for (int r = 1; r <= J.Control.Phase_Refl_Count(1, 1); ++r) {
    J.Arrays.REFS(r, 3, 1) *= J.Arrays.MLT(r, 1);
    if (fixed_widths) J.Arrays.CCI(r, 1) = 0.04;
  }
}

struct Structure_Case {
  std::string name;
  Model model = Model::Xray;
  Block block = Block::Phase;
  int slot = 0;
  int atom = 0;
  double step = 0.0;
  // Largest |analytic - numeric| over the points, relative to the largest |numeric|.
  double tol = 1e-5;
};

void PrintTo(const Structure_Case& c, std::ostream* os) { *os << c.name; }

Structure_Case row(std::string name, Model model, Block block, int slot, double step,
                   double tol = 1e-5, int atom = 0) {
  return {std::move(name), model, block, slot, atom, step, tol};
}

class StructureDerivatives : public ::testing::TestWithParam<Structure_Case> {};

TEST_P(StructureDerivatives, AgreeWithCentralDifferences) {
  auto& J = job::Current();
  const Structure_Case& c = GetParam();
  tavrel::testing::Captured_Console console;
  pbso4_model(c.model);
  ASSERT_GT(J.Control.Phase_Refl_Count(1, 1), 15);
  ASSERT_LT(J.Control.Phase_Refl_Count(1, 1), J.Run_Dimensions.MaxOVERL);  // every row stays in the ring
  J.Control.Nref_Par = 1;
  J.Arrays.NAMPAR(1) = c.name;
  cycle_testing::mark_refined(c.block, c.slot, 1, c.atom);
  double& value = cycle_testing::value_of(c.block, c.slot, c.atom);

  std::vector<double> analytic(Points + 1), up(Points + 1), down(Points + 1);
  cycle_testing::calc_pattern();
  for (int i = 1; i <= Points; ++i) {
    cycle_testing::point_derivs(i);
    analytic[static_cast<std::size_t>(i)] = J.Arrays.DERIV(1);
  }
  // A peak is cut at Wdt widths from its centre: a point that a window edge crosses between
  // the two shifted models sees a step, not a slope, and is left out.
  std::vector<int> cut(Points + 1, 0);
  std::vector<std::array<double, 2>> edges;
  const auto counts = [&](std::vector<double>& out) {
    auto& current_job = job::Current();
    cycle_testing::calc_pattern();
    for (int i = 1; i <= Points; ++i) out[static_cast<std::size_t>(i)] = current_job.Arrays.YC(i, 1) + current_job.Arrays.BK(i, 1);
    const int nr = current_job.Control.Phase_Refl_Count(1, 1);
    edges.resize(static_cast<std::size_t>(nr) + 1);
    for (int k = 1; k <= nr; ++k) {
      const double P = current_job.Arrays.REFS(k, 2, 1) + Position_Correction(current_job, 1, 1, current_job.Arrays.REFS(k, 2, 1));
      const double w = current_job.Control.Wdt(1) * current_job.Arrays.REFS(k, 1, 1);
      const std::array<double, 2> e = {P - w, P + w};
      auto& before = edges[static_cast<std::size_t>(k)];
      if (&out == &down) {
        for (int side = 0; side < 2; ++side) {
          const double a = std::min(before[side], e[side]), b = std::max(before[side], e[side]);
          for (int i = 1; i <= Points; ++i)
            if (current_job.Arrays.TXV(i, 1) >= a - 1e-12 && current_job.Arrays.TXV(i, 1) <= b + 1e-12) cut[static_cast<std::size_t>(i)] = 1;
        }
      }
      before = e;
    }
  };
  const double v0 = value;
  value = v0 + c.step;
  counts(up);
  value = v0 - c.step;
  counts(down);
  value = v0;
  const auto n_cut = std::count(cut.begin(), cut.end(), 1);
  EXPECT_LE(n_cut, 4) << c.name << ": too many points at window edges";

  double largest = 0.0, worst = 0.0;
  int worst_point = 0;
  for (int i = 1; i <= Points; ++i) {
    const auto k = static_cast<std::size_t>(i);
    if (cut[k] != 0) continue;
    const double numeric = (up[k] - down[k]) / (2.0 * c.step);
    largest = std::max(largest, std::abs(numeric));
    const double e = std::abs(analytic[k] - numeric);
    if (e > worst) worst = e, worst_point = i;
  }
  ASSERT_GT(largest, 0.0) << c.name << ": the profile does not depend on the parameter";
  const double rel = worst / largest;
  EXPECT_LE(rel, c.tol) << c.name << ": worst at 2theta " << J.Arrays.TXV(worst_point, 1) << " analytic "
                        << analytic[static_cast<std::size_t>(worst_point)] << " largest " << largest;
  char text[32];
  std::snprintf(text, sizeof text, "%.2e", rel);
  RecordProperty("worst_relative_error", text);
}

INSTANTIATE_TEST_SUITE_P(
    EveryClass, StructureDerivatives,
    ::testing::Values(
        row("scale", Model::Xray, Block::Phase, Slot_Scale, 1e-3),
        row("zero", Model::Xray, Block::Pattern, Slot_Zero, 1e-4),
        row("cell_B", Model::Neutron_Fixed_Widths, Block::Phase, Slot_Cell + 1, 1e-8),
        row("U", Model::Xray, Block::Phase, Slot_U, 1e-5),
        row("V", Model::Xray, Block::Phase, Slot_V, 1e-5),
        row("W", Model::Xray, Block::Phase, Slot_W, 1e-5),
        row("X", Model::Xray, Block::Phase, Slot_PX, 1e-5),
        row("Y", Model::Xray, Block::Phase, Slot_PY, 1e-5),
        row("background_B1", Model::Xray, Block::Pattern, Slot_Background + 2, 1e-2),
        row("x_O3", Model::Xray, Block::Atom, Slot_X, 1e-6, 1e-5, O3),
        row("y_O3", Model::Xray, Block::Atom, Slot_Y, 1e-6, 1e-5, O3),
        row("z_O3", Model::Xray, Block::Atom, Slot_Z, 1e-6, 1e-5, O3),
        row("occ_O3", Model::Xray, Block::Atom, Slot_Occ, 1e-4, 1e-5, O3),
        row("Biso_Pb", Model::Xray, Block::Atom, Slot_Biso, 1e-4, 1e-5, Pb),
        row("x_Pb_neutron", Model::Neutron, Block::Atom, Slot_X, 1e-6, 1e-5, Pb),
        row("Biso_O3_neutron", Model::Neutron, Block::Atom, Slot_Biso, 1e-4, 1e-5, O3),
        row("mode_amplitude_1", Model::Modes, Block::Phase, 98, 1e-5),
        row("mode_amplitude_2", Model::Modes, Block::Phase, 99, 1e-5),
        row("Biso_O3_modes", Model::Modes, Block::Atom, Slot_Biso, 1e-4, 1e-5, O3),
        row("ellipsoid_R1", Model::Object, Block::Atom, 19, 1e-6, 1e-5, Pb),
        row("ellipsoid_ratio", Model::Object, Block::Atom, 22, 1e-6, 1e-5, Pb),
        row("ellipsoid_Phi", Model::Object, Block::Atom, 27, 1e-6, 1e-5, Pb),
        row("ellipsoid_D1", Model::Object, Block::Atom, 29, 1e-6, 1e-5, Pb),
        row("x_ellipsoid", Model::Object, Block::Atom, Slot_X, 1e-6, 1e-5, Pb),
        // The axial-divergence profile is a Gauss-Legendre sum whose order steps with the range
        // and whose cosines are rounded to single precision: it moves in small steps, which
        // differences over 1e-3 of the ratios and 5e-4 degree of the position smooth to a tenth.
        row("S_L_axial", Model::Axial, Block::Phase, Slot_Shp1, 1e-3, 0.1),
        row("D_L_axial", Model::Axial, Block::Phase, Slot_Shp2, 1e-3, 0.1),
        row("zero_axial", Model::Axial, Block::Pattern, Slot_Zero, 5e-4, 0.1),
        row("W_axial", Model::Axial, Block::Phase, Slot_W, 1e-5),
        row("z_O3_axial", Model::Axial, Block::Atom, Slot_Z, 1e-6, 1e-5, O3),
        row("S_L_wide_detector", Model::Axial_Wide_Detector, Block::Phase, Slot_Shp1, 1e-3, 0.1),
        row("D_L_wide_detector", Model::Axial_Wide_Detector, Block::Phase, Slot_Shp2, 1e-3, 0.1),
        row("S_L_back", Model::Axial_Back, Block::Phase, Slot_Shp1, 1e-3, 0.1),
        row("D_L_back", Model::Axial_Back, Block::Phase, Slot_Shp2, 1e-3, 0.1),
        row("X0_rigid", Model::Rigid, Block::Atom, 12, 1e-6, 1e-5, Rigid_Head),
        row("Z0_rigid", Model::Rigid, Block::Atom, 14, 1e-6, 1e-5, Rigid_Head),
        row("theta_rigid", Model::Rigid, Block::Atom, 7, 1e-5, 1e-5, Rigid_Head),
        row("phi_rigid", Model::Rigid, Block::Atom, 8, 1e-5, 1e-5, Rigid_Head),
        row("chi_rigid", Model::Rigid, Block::Atom, 15, 1e-5, 1e-5, Rigid_Head),
        row("xc_O3_rigid", Model::Rigid, Block::Atom, 9, 1e-5, 1e-5, Rigid_O3),
        row("zc_O3_rigid", Model::Rigid, Block::Atom, 11, 1e-5, 1e-5, Rigid_O3),
        row("Biso_O3_rigid", Model::Rigid, Block::Atom, Slot_Biso, 1e-4, 1e-5, Rigid_O3),
        row("x_Pb_rigid", Model::Rigid, Block::Atom, Slot_X, 1e-6, 1e-5, Pb),
        row("T11_rigid", Model::Rigid, Block::Phase, Tls_First, 1e-5),
        row("T12_rigid", Model::Rigid, Block::Phase, Tls_First + 3, 1e-5),
        row("L22_rigid", Model::Rigid, Block::Phase, Tls_First + 7, 1e-5),
        row("S11_rigid", Model::Rigid, Block::Phase, Tls_First + 12, 1e-5),
        row("S12_rigid", Model::Rigid, Block::Phase, Tls_First + 15, 1e-5),
        row("S21_rigid", Model::Rigid, Block::Phase, Tls_First + 18, 1e-5),
        row("wave_Rx_modulated", Model::Modulated, Block::Atom, 19, 1e-6, 1e-5, O3),
        row("wave_Rz_modulated", Model::Modulated, Block::Atom, 21, 1e-6, 1e-5, O3),
        row("wave_Iy_modulated", Model::Modulated, Block::Atom, 23, 1e-6, 1e-5, O3),
        row("wave_phase_modulated", Model::Modulated, Block::Atom, 25, 1e-6, 1e-5, O3),
        row("z_O3_modulated", Model::Modulated, Block::Atom, Slot_Z, 1e-6, 1e-5, O3),
        row("Biso_Pb_modulated", Model::Modulated, Block::Atom, Slot_Biso, 1e-4, 1e-5, Pb)),
    [](const auto& case_info) { return case_info.param.name; });

}  // namespace
