// The kernel of commensurately modulated phases against the same structure written out as an
// explicit P 1 supercell and summed by the nuclear kernel (main reflections and satellites, an
// acentric and a centric group, atoms in general positions and on inversion centres, powder
// and single-crystal data), its derivatives against central differences, and the commensurate
// cell of given propagation vectors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/structure_factors/nuclear_kernel.h"
#include "tavrel/structure_factors/scattering_tables.h"

namespace {

using namespace tavrel;
namespace CS = KSX_Crystallographic_Symmetry;
using V3 = std::array<double, 3>;

// The angles are 90 degrees in both phases, so a shift in Angstrom becomes fractional by dividing
// by the edge, and 1/d squared is a plain sum of squares without cross terms.
constexpr double Edge[3] = {5.1, 6.3, 4.7};
const V3 K = {1.0 / 3.0, 0.0, 0.5};  // cell 3 x 1 x 2
// Has to stay in step with K: each L[c] * K[c] must be an integer (3 x 1/3 = 1, 1 x 0 = 0, 2 x 1/2
// = 1), or the wave would not repeat over the supercell and the satellites would fall between its
// reflections.
constexpr int L[3] = {3, 1, 2};

struct Site {
  const char* label;
  const char* type;
  V3 x;
  double biso, occ;
  V3 R, I;  // wave amplitudes (A)
  double phase;  // cycles
};
const Site General_Sites[] = {
    {"Fe1", "Fe", {0.12, 0.27, 0.31}, 0.4, 1.0, {0.05, -0.03, 0.02}, {0.01, 0.04, -0.02}, 0.1},
    {"O1", "O", {0.41, 0.08, 0.66}, 0.7, 0.8, {-0.02, 0.03, 0.06}, {0.03, 0.0, 0.01}, -0.2}};
// Both atoms on inversion centres, the second with a wave along c: in a centric group each atom
// and its image share the average site and are displaced apart by the wave.
const Site Centre_Sites[] = {{"Sr", "Sr", {0.0, 0.0, 0.0}, 0.5, 1.0, {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}, 0.0},
                             {"O", "O", {0.5, 0.5, 0.5}, 0.7, 1.0, {0.0, 0.0, 0.35}, {0.0, 0.0, 0.20}, 0.0}};
// Both site tables hold exactly this many atoms; the loops index them through the bare pointer
// Sites, which carries no length.
constexpr int N_Sites = 2;
// Read by modulated_phase and supercell_phase alike, so it has to be set before either is called
// and left alone between them, or the two phases would describe different structures.
const Site* Sites = General_Sites;

struct Structure_Case {
  const char* symbol;
  const Site* sites;
};
const Structure_Case Structures[] = {
    {"P 2", General_Sites}, {"P -1", General_Sites}, {"P -1", Centre_Sites}, {"P 1", Centre_Sites}};

// Phase 1: the modulated phase in the group symbol (P 2: the two-fold along b, displacements
// turned with it; P -1: centric), X-rays with dispersion.
void modulated_phase(const std::string& symbol) {
  // The job is shared by all tests, so each case starts by resetting it. Whatever a test changes,
  // such as Irf or parameter codes, must be set after this call.
  auto& J = job::Current();
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);
  J.Arrays.ASFA = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.BSFA = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.FHASEN = ksx::Array<double, 2>(4, NPATT);
  J.Arrays.DERIV = ksx::Array<double, 1>(80);
  // The commensurate cell test sets such a flag; clearing the whole array keeps it from reaching a
  // later case.
  J.Reader.Mag_Vector_Flag.fill(0);
  CS::Set_SpaceGroup(symbol, J.Control.Phase_Space_Groups(1));
  KSX_Crystal_Metrics::set_crystal_cell({Edge[0], Edge[1], Edge[2]}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(1));
  auto& f = J.Control.Phase_Flags(1);
  f.Jbt = 15, f.Nat = N_Sites, f.Nsym = J.Control.Phase_Space_Groups(1).Num_Ops, f.Cen = J.Control.Phase_Space_Groups(1).Centred;
  f.Nvk = 1, f.DepMat = 1;
  for (int c = 0; c < 3; ++c) J.Control.Prop_Vectors.Value(c + 1, 1, 1) = K[c];
  auto& md = J.Control.Phase_Model_Data(1);
  for (int s = 0; s < f.Nsym; ++s) {
    int code = 0;
    // Looks up the number of the operator's rotation among codes 1 to 36. The wave is thereby
    // turned by the same matrix as the atom, which supercell_phase does explicitly with
    // op.Rotation.
    CS::searchop(J.Control.Phase_Space_Groups(1).Ops[static_cast<std::size_t>(s)].Rotation, 1, 36, code);
    md.Dep_Rot[static_cast<std::size_t>(s)][0] = code;
    // A phase shift in cycles for each operator: 0 for the first, 0.15 for the second. It must
    // equal psi in supercell_phase; being non-zero, it shows whether the kernel applies the shift
    // at all.
    md.Dep_Phase[static_cast<std::size_t>(s)][0] = 0.15 * s;
  }
  // Parameter slots count from 1: 1 to 3 take the position, 19 to 21 the cosine amplitude R, 22 to
  // 24 the sine amplitude I, and 25 the phase of the wave.
  for (int a = 1; a <= N_Sites; ++a) {
    const Site& st = Sites[a - 1];
    J.Control.Atom_Label(a) = st.label, J.Control.Atom_Typ(a) = st.type;
    for (int c = 0; c < 3; ++c) {
      J.Control.Atom_Params.Value(a, 1 + c) = st.x[c];
      J.Control.Atom_Params.Value(a, 19 + c) = st.R[c];
      J.Control.Atom_Params.Value(a, 22 + c) = st.I[c];
    }
    J.Control.Atom_Params.Value(a, 25) = st.phase;
    J.Control.Atom_Params.Value(a, Slot_Biso) = st.biso;
    J.Control.Atom_Params.Value(a, Slot_Occ) = st.occ;
    J.Control.Atom_Nki(a) = 1, J.Control.Atom_Dvek(1, a) = 1, J.Control.Atom_Dep(1, a) = 1;
  }
  Set_Scattering_Tables(J, 1, 1, N_Sites, 0, 3, 0);
}

// Phase 2: the same structure written out in P 1 on the supercell: every operator (and for a
// centric group the inverted image of cell -n) applied to the atom and its wave, cell by cell.
void supercell_phase() {
  // Needs modulated_phase to have run first: the operators and the centric flag are read from
  // phase 1, and the new atoms are stored behind those of that phase.
  auto& J = job::Current();
  const auto& g = J.Control.Phase_Space_Groups(1);
  const bool centric = J.Control.Phase_Flags(1).Cen == 2;
  CS::Set_SpaceGroup("P 1", J.Control.Phase_Space_Groups(2));
  KSX_Crystal_Metrics::set_crystal_cell({L[0] * Edge[0], L[1] * Edge[1], L[2] * Edge[2]}, {90.0, 90.0, 90.0}, J.Control.Phase_Cells(2));
  int n_atoms = 0;
  // Atom numbers start at 1 and phase 1 owns the first two, so the supercell atoms begin at 3. The
  // comparison passes N_Sites to the nuclear kernel as the matching offset.
  const int first = N_Sites + 1;
  for (int a = 1; a <= N_Sites; ++a) {
    const Site& st = Sites[a - 1];
    for (int s = 0; s < g.Num_Ops; ++s) {
      const auto& op = g.Ops[static_cast<std::size_t>(s)];
      const double psi = 0.15 * s;
      for (int nx = 0; nx < L[0]; ++nx)
        for (int ny = 0; ny < L[1]; ++ny)
          for (int nz = 0; nz < L[2]; ++nz) {
            const V3 n = {double(nx), double(ny), double(nz)};
            // u(n) in fractional coordinates of the small cell, turned by the operator.
            auto wave = [&](const V3& cell) {
              // The phase is counted in cycles before the factor 2 pi. Cell (1, 0, 1) adds 1/3 +
              // 1/2 = 5/6 of a cycle to st.phase and psi. The cell index is not turned by the
              // operator: it is the cell where the image is placed.
              const double arg = 2 * M_PI * (K[0] * cell[0] + K[1] * cell[1] + K[2] * cell[2] + st.phase + psi);
              V3 u{};
              for (int c = 0; c < 3; ++c) u[c] = (st.R[c] * std::cos(arg) + st.I[c] * std::sin(arg)) / Edge[c];
              V3 Ru{};
              for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) Ru[r] += op.Rotation[r][c] * u[c];
              return Ru;
            };
            // Image of the average site under the operator. The displacement is left out here
            // because the inverted atom needs the same site with the wave of another cell.
            V3 rx{};
            for (int r = 0; r < 3; ++r) {
              for (int c = 0; c < 3; ++c) rx[r] += op.Rotation[r][c] * st.x[c];
              rx[r] += op.Translation[r];
            }
            std::vector<V3> positions;
            const V3 u = wave(n);
            positions.push_back({rx[0] + n[0] + u[0], rx[1] + n[1] + u[1], rx[2] + n[2] + u[2]});
            if (centric) {
              // The inverted atom of cell -n, which lands in cell n.
              const V3 um = wave({-n[0], -n[1], -n[2]});
              // Inverting the atom at rx - n + u(-n) gives -rx + n - u(-n): the displacement
              // changes sign as well and is taken at cell -n, not at n.
              positions.push_back({-rx[0] + n[0] - um[0], -rx[1] + n[1] - um[1], -rx[2] + n[2] - um[2]});
            }
            for (const V3& r : positions) {
              // The post-increment gives the current atom its number and leaves n_atoms as the
              // total at the end. In P 1 that is 2 sites x 1 operator x 6 cells = 12 atoms.
              const int b = first + n_atoms++;
              J.Control.Atom_Label(b) = st.label, J.Control.Atom_Typ(b) = st.type;
              // Converts from units of the small cell to fractions of the supercell. Values
              // outside 0 to 1 need no reduction, since the reflections used are integers on this
              // cell and whole translations do not alter their phases.
              for (int c = 0; c < 3; ++c) J.Control.Atom_Params.Value(b, 1 + c) = r[c] / L[c];
              J.Control.Atom_Params.Value(b, Slot_Biso) = st.biso;
              J.Control.Atom_Params.Value(b, Slot_Occ) = st.occ;
            }
          }
    }
  }
  auto& f = J.Control.Phase_Flags(2);
  // One operator and Cen = 1, because the images by symmetry and inversion are already in the
  // list; any further symmetry would count them twice.
  f.Jbt = 0, f.Nat = n_atoms, f.Nsym = 1, f.Cen = 1;
  Set_Scattering_Tables(J, 1, 2, n_atoms, 0, 3, 0);
}

// Besides the returned intensity, the call leaves the real and imaginary parts in ASFA(1, 1) and
// BSFA(1, 1) and the derivatives in DERIV, which the tests read afterwards.
double modulated(const V3& h, double s2) {
  double r = 0.0;
  const auto& f = job::Current().Control.Phase_Flags(1);
  Calc_SF_Nuclear_Mag(job::Current(), 1, 1, 1, f.Nsym, f.Nat, 0, f.Cen, h, s2, r);
  return r;
}
// Gives (sin theta / lambda) squared = 1 / (4 d squared) for indices on the small cell, fractional
// ones included: (1, 0, 0) gives 0.25 / 5.1^2 = 0.0096.
double s2_of(const V3& h) {
  double q = 0.0;
  for (int c = 0; c < 3; ++c) q += (h[c] / Edge[c]) * (h[c] / Edge[c]);
  return 0.25 * q;
}

// Three main reflections, then satellites on both sides: (4/3, 0, 1/2) is (1, 0, 0) + K and (-1/3,
// 2, 3/2) is (0, 2, 2) - K.
const V3 Reflections[] = {{1, 0, 0}, {1, 1, 1}, {2, -1, 1}, {1.0 + 1.0 / 3.0, 0, 0.5},
                          {-1.0 / 3.0, 2, 1.5}, {2.0 - 1.0 / 3.0, 1, -0.5}, {1.0 / 3.0, 1, 0.5}};

TEST(ModulatedKernel, MatchesTheExplicitSupercellThroughTheNuclearKernel) {
  auto& J = job::Current();
  for (const Structure_Case& sc : Structures)
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(sc.symbol) + (sc.sites == Centre_Sites ? " on centres" : "") + " Irf " +
                   std::to_string(irf));
      Sites = sc.sites;
      modulated_phase(sc.symbol);
      supercell_phase();
      J.Control.Irf(1, 1) = J.Control.Irf(2, 1) = irf;
      // The kernel gives F per cell divided by Cen, without the centring count.
      const double N = L[0] * L[1] * L[2] * (J.Control.Phase_Flags(1).Cen == 2 ? 2.0 : 1.0);
      for (const V3& h : Reflections) {
        const double s2 = s2_of(h);
        // The same scattering vector on the supercell, where satellites become integers: (4/3, 0,
        // 1/2) turns into (4, 0, 1). As d is unchanged, s2 serves both kernels.
        const V3 H = {h[0] * L[0], h[1] * L[1], h[2] * L[2]};
        double super = 0.0;
        Calc_SF_Nuclear(J, 1, 2, 2, 1, J.Control.Phase_Flags(2).Nat, N_Sites, 1, H, s2, super);
        const double got = modulated(h, s2);
        EXPECT_GT(super, 1e-3) << "a reflection without intensity shows nothing";
        // Intensity goes with the square of the amplitude, hence N twice here and once for the
        // real and imaginary parts below: a factor of 36 for the six cells, or 144 in a centric
        // group.
        EXPECT_NEAR(got * N * N, super, 1e-8 * std::max(1.0, super)) << h[0] << " " << h[1] << " " << h[2];
        EXPECT_NEAR(J.Arrays.ASFA(1, 1) * N, J.Arrays.ASFA(2, 1), 1e-8 * std::max(1.0, std::sqrt(super)));
        EXPECT_NEAR(J.Arrays.BSFA(1, 1) * N, J.Arrays.BSFA(2, 1), 1e-8 * std::max(1.0, std::sqrt(super)));
      }
    }
}

TEST(ModulatedKernel, DerivativesAgreeWithCentralDifferences) {
  auto& J = job::Current();
  for (const Structure_Case& sc : Structures)
    for (int irf : {0, 4}) {
      SCOPED_TRACE(std::string(sc.symbol) + (sc.sites == Centre_Sites ? " on centres" : "") + " Irf " +
                   std::to_string(irf));
      Sites = sc.sites;
      modulated_phase(sc.symbol);
      J.Control.Irf(1, 1) = irf;
      J.Control.Atom_Params.Value(1, Slot_Beta) = 0.004, J.Control.Atom_Params.Value(1, Slot_Beta + 4) = -0.001;
      // Entry k - 1 holds the atom and slot of parameter k, so a derivative can be traced back to
      // its value. Two atoms with 14 slots each make 28 parameters, within the 80 places of DERIV.
      std::vector<std::pair<int, int>> places;
      for (int a = 1; a <= N_Sites; ++a)
        for (int q : {1, 2, 3, 4, 5, 13, 17, 19, 20, 21, 22, 23, 24, 25}) {
          places.emplace_back(a, q);
          const int n = static_cast<int>(places.size());
          J.Control.Atom_Params.Num(a, q) = n;
          // One code differs from 1 in both sign and size, so a kernel that ignored the multiplier
          // or took only its sign would fail at this slot.
          J.Control.Atom_Params.Code(a, q) = (a == 2 && q == 20) ? -0.5 : 1.0;
        }
      J.Control.Nref_Par = static_cast<int>(places.size());
      for (const V3& h : {V3{1.0 + 1.0 / 3.0, 0, 0.5}, V3{2, -1, 1}}) {
        const double s2 = s2_of(h);
        J.Arrays.DERIV.fill(0.0);
        const double f2 = modulated(h, s2);
        // Taken before the differences below, whose calls run the kernel again with the same
        // parameter numbers still active.
        const auto analytic = J.Arrays.DERIV;
        for (int k = 1; k <= J.Control.Nref_Par; ++k) {
          const auto [a, q] = places[static_cast<std::size_t>(k - 1)];
          // A reference into the job, so the kernel sees each shift. The value is put back from v0
          // instead of by adding the step again, which could leave a rounding error for the next
          // parameters.
          double& v = J.Control.Atom_Params.Value(a, q);
          const double v0 = v, step = q >= 13 && q <= 18 ? 1e-7 : 1e-6;
          v = v0 + step;
          const double up = modulated(h, s2);
          v = v0 - step;
          const double down = modulated(h, s2);
          v = v0;
          // DERIV refers to the refined parameter, not to the slot value, so the plain difference
          // has to be multiplied by the code before comparing.
          const double mult = J.Control.Atom_Params.Code(a, q);
          EXPECT_NEAR(analytic(k), mult * (up - down) / (2 * step), 1e-6 * std::max(1.0, f2))
              << "atom " << a << " slot " << q;
        }
      }
    }
}

// Each edge is the smallest multiple that makes all counted components integers: 1/2 and 1/3
// together need 6, and 3 once the vector with 1/2 is flagged magnetic. The value 0.3333 must still
// be taken as 1/3.
TEST(ModulatedKernel, CommensurateCellOfThePropagationVectors) {
  auto& J = job::Current();
  struct Case {
    std::vector<V3> k;
    std::vector<int> magnetic;
    std::array<int, 3> cell;
  };
  const Case cases[] = {
      {{{0.3333, 0.0, 1.0}}, {0}, {3, 1, 1}},
      {{{0.75, -0.75, 0.0}}, {0}, {4, 4, 1}},
      {{{0.5, 0.0, 0.0}, {1.0 / 3.0, 0.0, 0.0}}, {0, 0}, {6, 1, 1}},
      {{{0.5, 0.0, 0.0}, {1.0 / 3.0, 0.0, 0.0}}, {1, 0}, {3, 1, 1}},  // the magnetic vector counts as integer
      {{{0.0, 0.0, 0.0}}, {0}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Called anew for every case because it clears the magnetic flags. It also writes K as the
    // single vector, so the vectors and their number are overwritten afterwards.
    modulated_phase("P 1");
    J.Control.Phase_Flags(1).Nvk = static_cast<int>(c.k.size());
    for (std::size_t m = 0; m < c.k.size(); ++m) {
      for (int a = 0; a < 3; ++a) J.Control.Prop_Vectors.Value(a + 1, static_cast<int>(m) + 1, 1) = c.k[m][a];
      J.Reader.Mag_Vector_Flag(1, static_cast<int>(m) + 1) = c.magnetic[m];
    }
    EXPECT_EQ(Commensurate_Cell(J, 1), c.cell) << c.k[0][0] << " " << c.k[0][1];
  }
}

}  // namespace
