// Whole-program tests of the exports of the refined structure: the SHELX instruction file read
// back by the library's SHELX reader, the displacement ellipsoids of the listing against an
// eigen-decomposition of the tensor, the Fourier input with the reflection file it names, and
// the charge-flipping and density-analysis keyword files.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "program_test_support.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace program_tests {
namespace {

namespace sym = KSX_Crystallographic_Symmetry;
using Mat3 = std::array<std::array<double, 3>, 3>;

constexpr double Pi = 3.14159265358979323846;

// The control file with switch column col (0-based) of the line after the line that starts
// with header set to value.
std::string with_switch(const std::string& text, const std::string& header, std::size_t col, int value) {
  std::vector<std::string> l = lines_of(text);
  std::string out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    if (i > 0 && l[i - 1].rfind(header, 0) == 0) {
      std::istringstream in(l[i]);
      std::vector<int> v;
      for (int x; in >> x;) v.push_back(x);
      EXPECT_GT(v.size(), col) << l[i];
      if (v.size() > col) v[col] = value;
      l[i].clear();
      for (int x : v) {
        const std::string s = std::to_string(x);
        l[i] += std::string(4 - std::min<std::size_t>(4, s.size()), ' ') + s;
      }
    }
    out += l[i] + "\n";
  }
  return out;
}

// Eigenvalues and eigenvectors (columns of v) of a symmetric matrix by cyclic Jacobi rotations.
void jacobi(Mat3 a, std::array<double, 3>& w, Mat3& v) {
  v = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = 0.0;
    for (int p = 0; p < 3; ++p)
      for (int q = p + 1; q < 3; ++q) off += a[p][q] * a[p][q];
    if (off < 1.0e-30) break;
    for (int p = 0; p < 3; ++p)
      for (int q = p + 1; q < 3; ++q) {
        if (std::abs(a[p][q]) < 1.0e-300) continue;
        const double theta = (a[q][q] - a[p][p]) / (2.0 * a[p][q]);
        const double t = (theta >= 0 ? 1.0 : -1.0) / (std::abs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int k = 0; k < 3; ++k) {
          const double akp = a[k][p], akq = a[k][q];
          a[k][p] = c * akp - s * akq;
          a[k][q] = s * akp + c * akq;
        }
        for (int k = 0; k < 3; ++k) {
          const double apk = a[p][k], aqk = a[q][k];
          a[p][k] = c * apk - s * aqk;
          a[q][k] = s * apk + c * aqk;
        }
        for (int k = 0; k < 3; ++k) {
          const double vkp = v[k][p], vkq = v[k][q];
          v[k][p] = c * vkp - s * vkq;
          v[k][q] = s * vkp + c * vkq;
        }
      }
  }
  for (int k = 0; k < 3; ++k) w[k] = a[k][k];
}

struct Shelx_Structure {
  KSX_Crystal_Metrics::Cell_Type cell;
  sym::SpaceGroup_Type group;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
};

Shelx_Structure read_shelx(const fs::path& file) {
  Shelx_Structure s;
  KSX_Structure_Input::Input_Error = false;
  KSX_Structure_Input::Read_Xtal_Structure_File(file.string(), s.cell, s.group, s.atoms, "shx");
  EXPECT_FALSE(KSX_Structure_Input::Input_Error) << KSX_Structure_Input::Input_Error_Text;
  return s;
}

// The orbit of x under the operators of a group, points reduced into [0, 1) and rounded.
std::set<std::array<long, 3>> orbit(const sym::SpaceGroup_Type& g, const std::array<double, 3>& x) {
  std::set<std::array<long, 3>> s;
  for (int k = 0; k < g.Multiplicity; ++k) {
    const auto& op = g.Ops[static_cast<std::size_t>(k)];
    std::array<long, 3> p{};
    for (int i = 0; i < 3; ++i) {
      double v = op.Translation[i];
      for (int j = 0; j < 3; ++j) v += op.Rotation[i][j] * x[j];
      p[i] = std::lround((v - std::floor(v)) * 1.0e5) % 100000;
    }
    s.insert(p);
  }
  return s;
}

sym::SpaceGroup_Type pnma() {
  sym::SpaceGroup_Type g;
  sym::init_err_symm();
  sym::Set_SpaceGroup("P n m a", g);
  return g;
}

// The anisotropic PbSO4 neutron refinement with the SHELX export: the file reads back through
// the library's reader to the refined cell, coordinates, occupancies and displacements of the
// run, and the listing's ellipsoid of Pb agrees with the eigen-decomposition of its tensor.
TEST(ExportsProgram, ShelxFileAndEllipsoidOfAnisotropicPbSO4) {
  const fs::path dir = scratch("exports_shelx");
  fs::path data = fs::path(KSX_SHARED_DATA) / "pbso4" / "PBSO4.CWN";
  if (!fs::exists(data)) data = fs::path(KSX_EXAMPLES_DIR) / "pbso4_neutron" / "PBSO4.CWN";
  if (!fs::exists(data)) GTEST_SKIP() << "PBSO4.CWN is missing";
  fs::copy_file(data, dir / "PBSO4.CWN");
  fs::copy_file(fs::path(KSX_PROGRAM_TEST_DATA) / "exports_pbso4a.pcr", dir / "exports_pbso4a.pcr");
  const Summary s = refine_to_convergence(dir, {"exports_pbso4a", "PBSO4.CWN"}, "exports_pbso4a.sum");
  ASSERT_EQ(s.atoms.size(), 5u);

  // The final betas of Pb in the listing: the line after its label in the beta block.
  const std::vector<std::string> out = lines_of(read_file(dir / "exports_pbso4a.out"));
  std::size_t at = out.size();
  for (std::size_t i = 0; i + 2 < out.size(); ++i)
    if (out[i].rfind(" Atom         B11", 0) == 0) at = i + 2;
  ASSERT_LT(at + 1, out.size());
  const std::vector<double> b1 = numbers_of(out[at]), b2 = numbers_of(out[at + 1]);
  ASSERT_EQ(b1.size(), 9u) << out[at];
  ASSERT_EQ(b2.size(), 9u) << out[at + 1];
  const std::array<double, 6> beta{b1[0], b1[3], b1[6], b2[0], b2[3], b2[6]};
  EXPECT_GT(beta[4], 0.0);  // beta13 refined away from zero

  const std::string ins_text = read_file(dir / "exports_pbso4a.ins");
  const std::vector<std::string> ins = lines_of(ins_text);
  for (const std::string& l : ins) EXPECT_LE(l.size(), 80u) << l;
  ASSERT_GE(ins.size(), 2u);
  EXPECT_EQ(ins.back(), "END  ");
  EXPECT_EQ(ins[ins.size() - 2], "HKLF 3");
  EXPECT_NE(ins_text.find("\nSFAC  PB  S  O\nUNIT    4   4  16\n"), std::string::npos) << ins_text;

  const Shelx_Structure r = read_shelx(dir / "exports_pbso4a.ins");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.cell.cell_len[k], s.cell[k], 1.0e-4);
  EXPECT_EQ(orbit(r.group, {0.11, 0.22, 0.33}), orbit(pnma(), {0.11, 0.22, 0.33}));
  ASSERT_EQ(r.atoms.N_Atoms, 5);
  for (const KSX_Atoms::Xtal_Atom_Type& a : r.atoms.Atom) {
    SCOPED_TRACE(a.Label);
    const auto it = s.atoms.find(a.Label);
    ASSERT_NE(it, s.atoms.end());
    EXPECT_NEAR(a.X[0], it->second.x, 1.0e-5);
    EXPECT_NEAR(a.X[1], it->second.y, 1.0e-5);
    EXPECT_NEAR(a.X[2], it->second.z, 1.0e-5);
    EXPECT_NEAR(a.Occ, a.Label == "O3" ? 1.0 : 0.5, 1.0e-5);
    if (a.Label == "Pb") {
      ASSERT_EQ(a.Thermal_Type, "aniso");
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.U[static_cast<std::size_t>(k)], beta[static_cast<std::size_t>(k)], 5.0e-6) << k;
    } else {
      EXPECT_NEAR(a.Biso, it->second.b, 1.0e-3);
    }
  }

  // The ellipsoid of Pb: U = beta_ij a_i a_j / (2 pi^2) in the orthogonal frame of the cell.
  Mat3 u{};
  const int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (int n = 0; n < 6; ++n) {
    const int i = ij[n][0], j = ij[n][1];
    u[i][j] = u[j][i] = beta[static_cast<std::size_t>(n)] * s.cell[i] * s.cell[j] / (2.0 * Pi * Pi);
  }
  std::array<double, 3> w{};
  Mat3 v{};
  jacobi(u, w, v);
  std::size_t e = out.size();
  for (std::size_t i = at; i < out.size(); ++i)
    if (out[i] == "    U-Eigen Value (A**2) ----      Eigen vector(Orth. syst.)") {
      e = i;
      break;
    }
  ASSERT_LT(e + 12, out.size());
  std::array<bool, 3> matched{};
  for (int k = 0; k < 3; ++k) {
    const std::vector<double> line = numbers_of(out[e + 1 + k]);
    const std::vector<double> rms = numbers_of(out[e + 9 + k]);
    ASSERT_EQ(line.size(), 4u) << out[e + 1 + k];
    ASSERT_EQ(rms.size(), 4u) << out[e + 9 + k];
    int m = 0;
    for (int q = 1; q < 3; ++q)
      if (std::abs(w[q] - line[0]) < std::abs(w[m] - line[0])) m = q;
    EXPECT_FALSE(matched[m]);
    matched[m] = true;
    EXPECT_NEAR(line[0], w[m], 2.0e-5);
    const double dot = line[1] * v[0][m] + line[2] * v[1][m] + line[3] * v[2][m];
    EXPECT_NEAR(std::abs(dot), 1.0, 1.0e-4) << out[e + 1 + k];
    EXPECT_NEAR(rms[0], std::sqrt(w[m]), 2.0e-5);
    for (int j = 0; j < 3; ++j) {
      const double angle = std::acos(std::clamp(v[j][m] * (dot < 0 ? -1.0 : 1.0), -1.0, 1.0)) * 180.0 / Pi;
      EXPECT_NEAR(rms[1 + j], angle, 0.05) << out[e + 9 + k];
    }
  }
  const double ueq = (w[0] + w[1] + w[2]) / 3.0;
  EXPECT_NEAR(numbers_of(out[e + 5]).back(), ueq, 1.0e-4);
  EXPECT_NEAR(numbers_of(out[e + 6]).back(), 8.0 * Pi * Pi * ueq, 1.0e-3);
  fs::remove_all(dir);
}

// The PbSO4 single-crystal refinement from its simulated intensities, with the Fourier switch
// of the refinement job set to value.
fs::path single_crystal_run(const std::string& name, int fou) {
  const fs::path dir = scratch(name);
  for (const char* f : {"pbso4sx.pcr", "pbso4sxfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal" / f, dir / f);
  write_text(dir / "pbso4sxfit.pcr", with_switch(read_file(dir / "pbso4sxfit.pcr"), "!Ipr Ppl Ioc", 14, fou));
  const Run_Result sim = run_program(dir, {"pbso4sx"});
  EXPECT_EQ(sim.status, 0) << sim.output;
  const Run_Result fit = run_program(dir, {"pbso4sxfit", "pbso4sx"});
  EXPECT_EQ(fit.status, 0) << fit.output;
  return dir;
}

// The cell of the updated control file of a single-crystal job (its summary lists none).
std::array<double, 3> control_file_cell(const fs::path& pcr) {
  const std::vector<double> c = numbers_of(line_after(lines_of(read_file(pcr)), "!     a          b         c"));
  EXPECT_EQ(c.size(), 6u);
  return c.size() == 6 ? std::array<double, 3>{c[0], c[1], c[2]} : std::array<double, 3>{};
}

// Scattering lengths listed by the run: " PB     0.9405", the code in four columns and the
// length in eight.
std::map<std::string, double> scattering_lengths(const std::vector<std::string>& out) {
  std::map<std::string, double> b;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (out[i] == " => Scattering lengths:")
      for (std::size_t j = i + 2; j < out.size() && !out[j].empty(); ++j) {
        EXPECT_EQ(out[j].size(), 14u) << out[j];
        std::istringstream in(out[j]);
        std::string name;
        double v = 0.0;
        if (in >> name >> v) b[name] = v;
      }
  return b;
}

// The Fourier input of a run against its summary: cell, group P n m a, the five atoms on full
// sites, the synthesis of observed amplitudes, the column words and the reflection file.
void expect_fourier_input(const fs::path& inp_file, const Summary& s, const std::vector<std::string>& form,
                          const std::string& reflection_file) {
  std::map<std::string, std::vector<std::string>> cmd;  // first four letters, lower case
  std::vector<std::vector<double>> atoms;
  std::vector<std::string> labels;
  for (const std::string& line : lines_of(read_file(inp_file))) {
    const std::size_t b = line.find_first_not_of(' ');
    if (b == std::string::npos || line[b] == '!') continue;
    std::istringstream in(line.substr(b));
    std::string key;
    in >> key;
    key = key.substr(0, 4);
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (key == "atom") {
      labels.push_back(words.at(0));
      std::string rest;
      for (std::size_t w = 1; w < words.size(); ++w) rest += words[w] + " ";
      atoms.push_back(numbers_of(rest));
    }
    cmd[key] = words;
  }
  ASSERT_EQ(cmd["cell"].size(), 6u);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::stod(cmd["cell"][static_cast<std::size_t>(k)]), s.cell[k], 1.0e-4);
  EXPECT_EQ(cmd["spgr"], (std::vector<std::string>{"P", "n", "m", "a"}));
  ASSERT_EQ(labels.size(), 5u);
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Refined_Atom& a = s.atoms.at(labels[i]);
    ASSERT_EQ(atoms[i].size(), 4u);
    EXPECT_NEAR(atoms[i][0], a.x, 1.0e-5);
    EXPECT_NEAR(atoms[i][1], a.y, 1.0e-5);
    EXPECT_NEAR(atoms[i][2], a.z, 1.0e-5);
    EXPECT_NEAR(atoms[i][3], 1.0, 1.0e-5);
  }
  EXPECT_EQ(cmd["four"], std::vector<std::string>{"Fobs"});
  EXPECT_EQ(cmd["form"], form);
  const std::string inp = read_file(inp_file);
  const std::size_t f = inp.find("\nFile  fou ");
  ASSERT_NE(f, std::string::npos);
  const std::string fou_name = lines_of(inp.substr(f + 1))[0].substr(10);
  EXPECT_EQ(fou_name, reflection_file);
}

// The Fourier input of the single-crystal run describes the refined phase and names the
// reflection file of the run, whose columns, read as its "Form" line says, hold the structure
// factors of the refined structure (a direct summation over the eight operators of P n m a).
TEST(ExportsProgram, FourierInputNamesTheReflectionsOfTheRun) {
  const fs::path dir = single_crystal_run("exports_fourier", 4);
  Summary s = read_summary(dir / "pbso4sxfit.sum");
  s.cell = control_file_cell(dir / "pbso4sxfit.pcr");
  ASSERT_EQ(s.atoms.size(), 5u);
  expect_fourier_input(dir / "pbso4sxfit.inp", s, {"h", "k", "l", "fo", "fc", "phase"}, "pbso4sxfit.fou");
  const std::string fou_name = "pbso4sxfit.fou";

  // The reflections by the named columns, against F = sum b occ exp(-B s^2) exp(2 pi i h.x).
  const std::map<std::string, double> lengths = scattering_lengths(lines_of(read_file(dir / "pbso4sxfit.out")));
  const std::map<std::string, std::string> species = {{"Pb", "PB"}, {"S", "S"}, {"O1", "O"}, {"O2", "O"}, {"O3", "O"}};
  const std::map<std::string, double> occ = {{"Pb", 0.5}, {"S", 0.5}, {"O1", 0.5}, {"O2", 0.5}, {"O3", 1.0}};
  const sym::SpaceGroup_Type g = pnma();
  int count = 0;
  for (const std::string& line : lines_of(read_file(dir / fou_name))) {
    const std::vector<double> c = numbers_of(line);
    if (c.size() < 6) continue;
    ++count;
    const double h = c[0], k = c[1], l = c[2];
    const double s2 = (h * h / (s.cell[0] * s.cell[0]) + k * k / (s.cell[1] * s.cell[1]) + l * l / (s.cell[2] * s.cell[2])) / 4.0;
    std::complex<double> F = 0.0;
    for (const auto& [label, a] : s.atoms) {
      std::complex<double> sum = 0.0;
      for (int o = 0; o < g.Multiplicity; ++o) {
        const auto& op = g.Ops[static_cast<std::size_t>(o)];
        const std::array<double, 3> x{a.x, a.y, a.z};
        double arg = 0.0;
        const double hkl[3] = {h, k, l};
        for (int i = 0; i < 3; ++i) {
          double xi = op.Translation[i];
          for (int j = 0; j < 3; ++j) xi += op.Rotation[i][j] * x[j];
          arg += hkl[i] * xi;
        }
        sum += std::polar(1.0, 2.0 * Pi * arg);
      }
      F += lengths.at(species.at(label)) * occ.at(label) * std::exp(-a.b * s2) * sum;
    }
    SCOPED_TRACE(line);
    EXPECT_NEAR(c[4], std::abs(F), 1.0e-3 * std::abs(F) + 2.0e-4);  // fc
    EXPECT_NEAR(c[3], c[4], 0.02 * c[4] + 5.0e-3);                   // fo of noise-free data
    if (std::abs(F) > 0.05) {
      EXPECT_NEAR(c[5], F.real() > 0 ? 0.0 : 180.0, 0.01);  // phase
    }
  }
  EXPECT_GT(count, 500);
  fs::remove_all(dir);
}

// The X-ray powder refinement of PbSO4 with the Fourier switch 3: the input carries the refined
// cell and coordinates and the column words of the A, B, Fobs layout of the reflection file.
TEST(ExportsProgram, FourierInputOfThePowderRefinement) {
  const fs::path dir = scratch("exports_xray_fourier");
  if (!prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA")) GTEST_SKIP() << "PBSO4.XRA is missing";
  write_text(dir / "pbso4.pcr", with_switch(read_file(dir / "pbso4.pcr"), "!Ipr Ppl Ioc", 14, 3));
  const Summary s = refine_to_convergence(dir, {"pbso4", "PBSO4.XRA"}, "pbso4.sum");
  expect_fourier_input(dir / "pbso4.inp", s, {"h", "k", "l", "A", "B", "fo"}, "pbso4.fou");
  fs::remove_all(dir);
}

// Integrated data: the SHELX file of the single-crystal job takes the wavelength of the phase's
// data (0.8 A), not the pattern's default.
TEST(ExportsProgram, ShelxFileOfIntegratedDataCarriesTheirWavelength) {
  const fs::path dir = single_crystal_run("exports_sx_shelx", 2);
  Summary s = read_summary(dir / "pbso4sxfit.sum");
  s.cell = control_file_cell(dir / "pbso4sxfit.pcr");
  const std::vector<std::string> ins = lines_of(read_file(dir / "pbso4sxfit.ins"));
  ASSERT_GE(ins.size(), 2u);
  EXPECT_EQ(ins[1].substr(0, 13), "CELL   0.8000");
  const Shelx_Structure r = read_shelx(dir / "pbso4sxfit.ins");
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.cell.cell_len[k], s.cell[k], 1.0e-4);
  ASSERT_EQ(r.atoms.N_Atoms, 5);
  for (const KSX_Atoms::Xtal_Atom_Type& a : r.atoms.Atom) {
    const Refined_Atom& ref = s.atoms.at(a.Label);
    EXPECT_NEAR(a.X[0], ref.x, 1.0e-5) << a.Label;
    EXPECT_NEAR(a.X[2], ref.z, 1.0e-5) << a.Label;
    EXPECT_NEAR(a.Biso, ref.b, 1.0e-3) << a.Label;
  }
  fs::remove_all(dir);
}

// The charge-flipping and density-analysis inputs carry the refined cell, the operators of
// P n m a and the cell contents of the run, and the first names the run's reflection file.
TEST(ExportsProgram, ChargeFlippingInputsDescribeTheRefinedPhase) {
  const fs::path dir = single_crystal_run("exports_superflip", 7);
  Summary s = read_summary(dir / "pbso4sxfit.sum");
  s.cell = control_file_cell(dir / "pbso4sxfit.pcr");
  const sym::SpaceGroup_Type g = pnma();
  for (const char* name : {"pbso4sxfit.spf", "edma.input"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> l = lines_of(read_file(dir / name));
    EXPECT_NE(std::find(l.begin(), l.end(), "composition   Pb4  S4  O16"), l.end());
    std::vector<std::string> ops;
    bool in_symmetry = false;
    for (const std::string& line : l) {
      if (line.rfind("cell ", 0) == 0) {
        const std::vector<double> c = numbers_of(line);
        ASSERT_EQ(c.size(), 6u);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[static_cast<std::size_t>(k)], s.cell[k], 1.0e-4);
      }
      if (line == "endsymmetry") in_symmetry = false;
      if (in_symmetry) {
        std::istringstream in(line);
        std::string op, part;
        while (in >> part) op += (op.empty() ? "" : ",") + part;
        ops.push_back(op);
      }
      if (line == "symmetry") in_symmetry = true;
    }
    ASSERT_EQ(ops.size(), 8u);
    sym::SpaceGroup_Type read;
    sym::init_err_symm();
    sym::Set_SpaceGroup("", read, &ops, static_cast<int>(ops.size()), "FIX");
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    EXPECT_EQ(orbit(read, {0.11, 0.22, 0.33}), orbit(g, {0.11, 0.22, 0.33}));
  }
  const std::vector<std::string> spf = lines_of(read_file(dir / "pbso4sxfit.spf"));
  ASSERT_GE(spf.size(), 2u);
  EXPECT_EQ(spf[spf.size() - 2], "fbegin  pbso4sxfit.fou");
  EXPECT_TRUE(fs::exists(dir / "pbso4sxfit.fou"));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace program_tests
