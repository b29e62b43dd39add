// Whole-program tests of the Fourier program: maps of known structures against direct sums,
// the binary map file read back through the library, Patterson peaks, the chain from the
// refinement program's reflection file, command lines and bad input.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "formats/ksx_atoms.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tests/program_test_support.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace {

using namespace program_tests;
using Cplx = std::complex<double>;
constexpr double Pi = 3.14159265358979323846;

Run_Result run_fourier(const fs::path& dir, const std::vector<std::string>& args) {
  return run_program(dir, args, {}, FOURIER_EXE);
}

struct Atom {
  std::string label;
  double z;  // scattering weight
  std::array<double, 3> x;
};

// All atoms of the cell from the asymmetric ones by the operators given as (R, t) (no library).
struct Op {
  std::array<std::array<int, 3>, 3> r;
  std::array<double, 3> t;
};
std::vector<Atom> expand(const std::vector<Atom>& asym, const std::vector<Op>& ops) {
  std::vector<Atom> all;
  for (const Atom& a : asym)
    for (const Op& o : ops) {
      Atom b = a;
      for (int i = 0; i < 3; ++i) {
        double v = o.t[i];
        for (int j = 0; j < 3; ++j) v += o.r[i][j] * a.x[j];
        b.x[i] = v - std::floor(v);
      }
      all.push_back(b);
    }
  return all;
}

// Structure factor over every atom of the cell with a Gaussian form factor, F(h) = sum f
// exp(+2 pi i h.x), sin(theta)/lambda from the metric.
Cplx structure_factor(const std::vector<Atom>& cell_atoms, const std::array<int, 3>& h, double s2) {
  Cplx f{};
  for (const Atom& a : cell_atoms) {
    const double ph = 2.0 * Pi * (h[0] * a.x[0] + h[1] * a.x[1] + h[2] * a.x[2]);
    f += a.z * std::exp(-1.5 * s2) * Cplx(std::cos(ph), std::sin(ph));
  }
  return f;
}

// The map of the binary file, read back with the library's readers.
struct Map_File {
  std::string title, version;
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg;
  KSX_Atoms::Xtal_Atom_List_Type atoms, atoms_peaks;
  std::array<std::string, 4> names;
  std::array<int, 9> columns{};
  int list_option = 0, kind = 0, peaks = 0;
  std::array<float, 9> settings{};  // dmin dmax dangle f000 scale smin smax sigma (8 used)
  std::array<int, 3> n{};
  float rmin = 0, rmax = 0, mean = 0, sigma = 0;
  std::array<float, 6> range{};
  std::array<float, 3> step{};
  std::vector<float> rho;  // third index fastest, as stored
  bool complete = false;
  float at(int i, int j, int k) const { return rho[(static_cast<std::size_t>(i) * n[1] + j) * n[2] + k]; }
};

Map_File read_map(const fs::path& p) {
  namespace fu = file_units;
  Map_File m;
  const int u = 77;
  EXPECT_EQ(fu::open(u, p.string(), fu::Mode::Read, fu::Access::Stream), 0) << p;
  const auto text = [&](std::size_t n) {
    std::string s(n, ' ');
    fu::read_bytes(u, s.data(), n);
    return s;
  };
  m.title = text(80);
  m.version = text(5);
  bool ok = false;
  KSX_Crystal_Metrics::read_bin_crystal_cell(m.cell, u, ok);
  EXPECT_TRUE(ok);
  KSX_Crystallographic_Symmetry::read_bin_spacegroup(m.spg, u, ok);
  EXPECT_TRUE(ok);
  KSX_Atoms::Load_Bin_Atom_List(m.atoms, u, ok);
  EXPECT_TRUE(ok);
  for (std::string& s : m.names) s = text(150);
  for (int& c : m.columns) fu::read_i32(u, c);
  fu::read_i32(u, m.list_option);
  for (int i = 0; i < 5; ++i) fu::read_f32(u, m.settings[i]);
  fu::read_i32(u, m.kind);
  for (int i = 5; i < 8; ++i) fu::read_f32(u, m.settings[i]);
  fu::read_i32(u, m.peaks);
  for (int& v : m.n) fu::read_i32(u, v);
  fu::read_f32(u, m.rmin);
  fu::read_f32(u, m.rmax);
  for (float& v : m.range) fu::read_f32(u, v);
  for (float& v : m.step) fu::read_f32(u, v);
  fu::read_f32(u, m.mean);
  fu::read_f32(u, m.sigma);
  m.rho.resize(static_cast<std::size_t>(m.n[0]) * m.n[1] * m.n[2]);
  for (float& v : m.rho) m.complete = fu::read_f32(u, v) == 0;
  if (m.peaks > 0) {
    KSX_Atoms::Load_Bin_Atom_List(m.atoms_peaks, u, ok);
    EXPECT_TRUE(ok);
  }
  char extra = 0;
  EXPECT_NE(fu::read_bytes(u, &extra, 1), 0) << "bytes after the last item";
  fu::close(u);
  return m;
}

// A monoclinic structure of three atoms in P 1 21/c 1, its reflections with h >= 0 and k >= 0 up
// to 3 in each index (the program completes them by symmetry), and a map of the kind on a grid
// of 8 points along each axis.
struct Known_Structure {
  std::array<double, 3> len{5.0, 5.5, 6.0};
  double beta = 100.0;
  std::vector<Atom> asym{{"Fe1", 26, {0.13, 0.21, 0.34}}, {"O1", 8, {0.41, 0.07, 0.18}}, {"C1", 6, {0.77, 0.38, 0.91}}};
  std::vector<Op> ops{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}},
                      {{{{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}, {0, 0.5, 0.5}},
                      {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}},
                      {{{{1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0, 0.5, 0.5}}};
  double volume() const {
    return len[0] * len[1] * len[2] * std::sin(beta * Pi / 180.0);
  }
  double s2(const std::array<int, 3>& h) const {
    // Reciprocal metric of a monoclinic cell (unique axis b).
    const double sb = std::sin(beta * Pi / 180.0), cb = std::cos(beta * Pi / 180.0);
    const double q = h[0] * h[0] / (len[0] * len[0] * sb * sb) + h[1] * h[1] / (len[1] * len[1]) +
                     h[2] * h[2] / (len[2] * len[2] * sb * sb) - 2.0 * h[0] * h[2] * cb / (len[0] * len[2] * sb * sb);
    return q / 4.0;
  }
};

// Writes the input and the reflection file of a synthesis of kind words (the "four" line) with
// the columns of form, and returns the direct sum of the map at the grid points of 8 x 8 x 8.
std::vector<double> prepare_known(const fs::path& dir, const std::string& four, const std::string& form,
                                  double f000, double scale) {
  const Known_Structure k;
  const std::vector<Atom> all = expand(k.asym, k.ops);
  std::string fou = "! reflections of a known structure\n";
  std::vector<std::pair<std::array<int, 3>, Cplx>> sphere;  // every h with its coefficient
  const bool diff = four.find("diff") != std::string::npos, patt = four.find("patt") != std::string::npos;
  for (int h = -3; h <= 3; ++h)
    for (int kk = -3; kk <= 3; ++kk)
      for (int l = -3; l <= 3; ++l) {
        if (h == 0 && kk == 0 && l == 0) continue;
        const std::array<int, 3> hh{h, kk, l};
        const Cplx F = structure_factor(all, hh, k.s2(hh));
        const double fo = std::abs(F), fc = 0.25 * fo;
        const double phase = std::atan2(F.imag(), F.real()) * 180.0 / Pi;
        Cplx coef = F;
        if (diff) coef = (fo - fc) * std::polar(1.0, phase * Pi / 180.0);
        if (patt) coef = fo * fo;
        sphere.push_back({hh, coef});
        if (h < 0 || kk < 0) continue;
        char line[200];
        if (form == "h k l a b fo")
          std::snprintf(line, sizeof line, "%4d%4d%4d %15.9f %15.9f %15.9f\n", h, kk, l, F.real(), F.imag(), fo);
        else
          std::snprintf(line, sizeof line, "%4d%4d%4d %15.9f %15.9f %15.9f\n", h, kk, l, fo, fc, phase);
        fou += line;
      }
  write_text(dir / "known.fou", fou);
  char cell[200];
  std::snprintf(cell, sizeof cell, "cell %.4f %.4f %.4f 90 %.4f 90\n", k.len[0], k.len[1], k.len[2], k.beta);
  std::string inp = "! a known structure\ntitle known structure\n" + std::string(cell) + "spgr P 1 21/c 1\n";
  for (const Atom& a : k.asym)
    inp += "atom " + a.label + " " + std::to_string(a.x[0]) + " " + std::to_string(a.x[1]) + " " + std::to_string(a.x[2]) + "\n";
  inp += "fourier " + four + "\nfile fou known.fou\nform " + form + "\ngrid 8 8 8\nf000 " + std::to_string(f000) + " " +
         std::to_string(scale) + "\nfile bin\nend\n";
  write_text(dir / "known.inp", inp);
  std::vector<double> rho(512);
  const double V = k.volume();
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 8; ++j)
      for (int l = 0; l < 8; ++l) {
        Cplx s = f000;
        for (const auto& [hh, c] : sphere)
          s += c * std::polar(1.0, -2.0 * Pi * (hh[0] * i + hh[1] * j + hh[2] * l) / 8.0);
        rho[static_cast<std::size_t>((i * 8 + j) * 8 + l)] = scale * s.real() / V;
      }
  return rho;
}

// Observed, difference, Patterson and given-coefficient maps of the known structure against
// direct sums of F exp(-2 pi i h.x) over every reflection of the sphere, on the 8^3 grid of the
// binary map file; the file's other items as the run set them.
TEST(FourierProgram, MapsOfAKnownStructureAgainstDirectSums) {
  struct Case {
    std::string four, form;
    double f000, scale;
    int kind;
  };
  for (const Case& c : {Case{"fobs", "h k l fo fc phase", 0.0, 1.0, 1}, Case{"diff", "h k l fo fc phase", 0.0, 1.0, 3},
                        Case{"patt fosq", "h k l fo fc phase", 40.0, 2.0, 4}, Case{"aabb", "h k l a b fo", 12.0, 0.5, 6}}) {
    SCOPED_TRACE(c.four);
    const fs::path dir = scratch("fourier_known");
    const std::vector<double> want = prepare_known(dir, c.four, c.form, c.f000, c.scale);
    const Run_Result r = run_fourier(dir, {"known"});
    ASSERT_EQ(r.status, 0) << r.output << read_file(dir / "known.fout");
    const Map_File m = read_map(dir / "known.bin");
    ASSERT_TRUE(m.complete);
    ASSERT_EQ(m.n, (std::array<int, 3>{8, 8, 8}));
    double top = 0.0;
    for (double v : want) top = std::max(top, std::abs(v));
    double worst = 0.0, lo = 1e300, hi = -1e300;
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        for (int l = 0; l < 8; ++l) {
          const double w = want[static_cast<std::size_t>((i * 8 + j) * 8 + l)];
          worst = std::max(worst, std::abs(m.at(i, j, l) - w));
          lo = std::min(lo, w), hi = std::max(hi, w);
        }
    EXPECT_LT(worst, 1e-6 * top);
    EXPECT_NEAR(m.rmax, hi, 1e-6 * top);
    EXPECT_NEAR(m.rmin, lo, 1e-6 * top);
    EXPECT_EQ(m.kind, c.kind);
    EXPECT_EQ(m.title, fs::path("known structure").string() + std::string(65, ' '));
    EXPECT_EQ(m.version, "04.06");
    EXPECT_NEAR(m.cell.cell_ang[1], 100.0, 1e-9);
    EXPECT_EQ(m.spg.Multiplicity, 4);
    ASSERT_EQ(m.atoms.N_Atoms, 3);
    EXPECT_EQ(m.atoms.Atom[0].Label, "Fe1");
    EXPECT_NEAR(m.atoms.Atom[1].X[0], 0.41, 1e-6);
    EXPECT_EQ(fixfmt::trimmed(m.names[0]), "known.inp");
    EXPECT_EQ(fixfmt::trimmed(m.names[1]), "known.bin");
    EXPECT_EQ(fixfmt::trimmed(m.names[2]), "known.fou");
    EXPECT_EQ(fixfmt::trimmed(m.names[3]), "");
    EXPECT_EQ(m.columns[0], 1);
    EXPECT_FLOAT_EQ(m.settings[3], static_cast<float>(c.f000));
    EXPECT_FLOAT_EQ(m.settings[4], static_cast<float>(c.scale));
    EXPECT_EQ(m.range, (std::array<float, 6>{0, 1, 0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(m.step[2], 0.125f);
    EXPECT_EQ(m.peaks, 0);
    // The VTK grid carries the same map: after the points (3 reals per grid point, with their
    // byte count) the density values with theirs, first index fastest.
    const std::string vts = read_file(dir / "known.vts");
    const std::size_t data = vts.find("<AppendedData encoding=\"raw\">");
    ASSERT_NE(data, std::string::npos);
    const std::size_t values = vts.find('_', data) + 1 + 4 + 512 * 12 + 4;
    ASSERT_GE(vts.size(), values + 512 * 4);
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 8; ++j)
        for (int l = 0; l < 8; ++l) {
          float v = 0.0f;
          std::memcpy(&v, vts.data() + values + 4 * static_cast<std::size_t>(i + 8 * (j + 8 * l)), 4);
          ASSERT_EQ(v, m.at(i, j, l));
        }
    // The listing reports the synthesis of every reflection read (h >= 0, k >= 0: 4 x 4 x 7 - 1).
    EXPECT_NE(read_file(dir / "known.fout").find("Reflections used:      111"), std::string::npos);
    fs::remove_all(dir);
  }
}

// Shortest distance in angstrom from x to any image of y under the operators and lattice
// translations, in an orthogonal or monoclinic (beta) cell.
double image_distance(const std::array<double, 3>& x, const std::array<double, 3>& y,
                      const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g, const KSX_Crystal_Metrics::Cell_Type& c) {
  double best = 1e9;
  for (int op = 0; op < g.Multiplicity; ++op) {
    const auto& o = g.Ops[static_cast<std::size_t>(op)];
    std::array<double, 3> im{};
    for (int i = 0; i < 3; ++i) {
      im[i] = o.Translation[i];
      for (int j = 0; j < 3; ++j) im[i] += o.Rotation[i][j] * y[j];
    }
    std::array<double, 3> d{};
    for (int i = 0; i < 3; ++i) {
      d[i] = x[i] - im[i];
      d[i] -= std::round(d[i]);
    }
    for (int a = -1; a <= 1; ++a)
      for (int b = -1; b <= 1; ++b)
        for (int e = -1; e <= 1; ++e) {
          const std::array<double, 3> f{d[0] + a, d[1] + b, d[2] + e};
          double s = 0.0;
          for (int i = 0; i < 3; ++i) {
            double ci = 0.0;
            for (int j = 0; j < 3; ++j) ci += c.Cr_Orth_cel[i][j] * f[j];
            s += ci * ci;
          }
          best = std::min(best, std::sqrt(s));
        }
  }
  return best;
}

// Peaks of the peaks file: x, y, z, occupancy, density.
std::vector<std::array<double, 5>> read_peaks(const fs::path& p) {
  std::vector<std::array<double, 5>> out;
  for (const std::string& l : lines_of(read_file(p))) {
    // The label in 11 columns, then five fields of 10 columns.
    if (l.find("Pk_") == std::string::npos) continue;
    EXPECT_EQ(l.size(), 61u) << l;
    std::array<double, 5> v{};
    for (std::size_t i = 0; i < 5 && 11 + 10 * i < l.size(); ++i) v[i] = std::stod(l.substr(11 + 10 * i, 10));
    out.push_back(v);
  }
  return out;
}

// The Patterson map of a centrosymmetric structure of two sharp atoms in P -1 peaks at the
// interatomic vectors: the origin, the doubled positions and the sums and differences.
TEST(FourierProgram, PattersonPeaksAtInteratomicVectors) {
  const fs::path dir = scratch("fourier_patterson");
  const std::vector<Atom> asym{{"Fe1", 26, {0.10, 0.20, 0.30}}, {"Fe2", 26, {0.35, 0.05, 0.15}}};
  const std::vector<Op> ops{{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, {0, 0, 0}}, {{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0, 0, 0}}};
  const std::vector<Atom> all = expand(asym, ops);
  std::string fou;
  const double a = 6.0, b = 7.0, c = 8.0;
  for (int h = 0; h <= 12; ++h)
    for (int k = -14; k <= 14; ++k)
      for (int l = -16; l <= 16; ++l) {
        const double s2 = (h * h / (a * a) + k * k / (b * b) + l * l / (c * c)) / 4.0;
        if ((h == 0 && k == 0 && l == 0) || s2 > 1.0) continue;
        const Cplx F = structure_factor(all, {h, k, l}, s2);
        char line[120];
        std::snprintf(line, sizeof line, "%4d%4d%4d %14.6f %14.6f %10.4f\n", h, k, l, std::abs(F), std::abs(F),
                      std::atan2(F.imag(), F.real()) * 180.0 / Pi);
        fou += line;
      }
  write_text(dir / "patt.fou", fou);
  write_text(dir / "patt.inp",
             "title two atoms\ncell 6 7 8 90 90 90\nspgr P -1\nfour patt fosq\nfile fou patt.fou\nscan 8\nend\n");
  const Run_Result r = run_fourier(dir, {"patt"});
  ASSERT_EQ(r.status, 0) << r.output;
  std::vector<std::array<double, 3>> vectors;
  for (const Atom& p : all)
    for (const Atom& q : all) vectors.push_back({p.x[0] - q.x[0], p.x[1] - q.x[1], p.x[2] - q.x[2]});
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({a, b, c}, {90, 90, 90}, cell);
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P -1", g);
  std::vector<std::array<double, 5>> peaks = read_peaks(dir / "patt.pks");
  // Distinct vectors in P -1: the origin, 2 x1, 2 x2, x1 - x2 and x1 + x2, the five highest
  // peaks; what follows are the ripples of the cut-off series, far weaker.
  ASSERT_GE(peaks.size(), 5u);
  for (std::size_t i = 5; i < peaks.size(); ++i) EXPECT_LT(peaks[i][4], 0.2 * peaks[4][4]);
  peaks.resize(5);
  for (const auto& p : peaks) {
    double best = 1e9;
    for (const auto& v : vectors) best = std::min(best, image_distance({p[0], p[1], p[2]}, v, g, cell));
    EXPECT_LT(best, 0.1) << p[0] << " " << p[1] << " " << p[2];
  }
  // The origin peak carries the sum of the squared weights, twice any single vector's.
  EXPECT_NEAR(peaks[0][0], 0.0, 1e-3);
  EXPECT_GT(peaks[0][4], 1.8 * peaks[1][4]);
  fs::remove_all(dir);
}

// The PbSO4 single-crystal refinement writes its reflection file and the Fourier input; fourier
// on them gives an observed map whose highest peaks lie on the refined atoms and a difference map
// that stays below a few percent of the lightest atom's peak.
TEST(FourierProgram, MapsOfTheRefinedPbSO4Structure) {
  const fs::path dir = scratch("fourier_pbso4");
  for (const char* f : {"pbso4sx.pcr", "pbso4sxfit.pcr"})
    fs::copy_file(fs::path(KSX_EXAMPLES_DIR) / "pbso4_single_crystal" / f, dir / f);
  std::string pcr = read_file(dir / "pbso4sxfit.pcr");
  {
    // The Fourier switch (15th value after the "!Ipr Ppl Ioc" heading) set to 4: h k l Fo Fc phase.
    const std::size_t at = pcr.find("!Ipr Ppl Ioc");
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = pcr.find('\n', at) + 1, end = pcr.find('\n', start);
    std::vector<double> v = numbers_of(pcr.substr(start, end - start));
    ASSERT_GT(v.size(), 14u);
    v[14] = 4;
    std::string line;
    for (double x : v) line += fixfmt::I(static_cast<int>(x), 4);
    pcr.replace(start, end - start, line);
  }
  write_text(dir / "pbso4sxfit.pcr", pcr);
  ASSERT_EQ(run_program(dir, {"pbso4sx"}).status, 0);
  ASSERT_EQ(run_program(dir, {"pbso4sxfit", "pbso4sx"}).status, 0);
  ASSERT_TRUE(fs::exists(dir / "pbso4sxfit.fou"));
  const std::string inp = read_file(dir / "pbso4sxfit.inp");
  // Refined atoms as the Fourier input carries them.
  std::map<std::string, std::array<double, 3>> atoms;
  for (const std::string& l : lines_of(inp))
    if (l.rfind("Atom", 0) == 0) {
      std::istringstream in(l.substr(4));
      std::string label;
      std::array<double, 3> x{};
      in >> label >> x[0] >> x[1] >> x[2];
      atoms[label] = x;
    }
  ASSERT_EQ(atoms.size(), 5u);

  const Run_Result obs = run_fourier(dir, {"pbso4sxfit"});
  ASSERT_EQ(obs.status, 0) << obs.output;
  const Map_File om = read_map(dir / "pbso4sxfit.bin");
  const std::vector<std::array<double, 5>> peaks = read_peaks(dir / "pbso4sxfit.pks");
  ASSERT_EQ(peaks.size(), 5u);
  std::map<std::string, double> height;  // observed peak on each atom
  for (const auto& p : peaks) {
    std::string nearest;
    double best = 1e9;
    for (const auto& [label, x] : atoms) {
      const double d = image_distance({p[0], p[1], p[2]}, x, om.spg, om.cell);
      if (d < best) best = d, nearest = label;
    }
    EXPECT_LT(best, 0.1) << nearest;
    EXPECT_EQ(height.count(nearest), 0u) << nearest;
    height[nearest] = p[4];
  }
  ASSERT_EQ(height.size(), 5u);
  // The binary file's peak list names each atom with the number of its peak.
  ASSERT_EQ(om.peaks, 5);
  EXPECT_EQ(om.atoms_peaks.N_Atoms, 5);
  EXPECT_NEAR(om.rmax, peaks[0][4], 1e-4);
  const double lightest = std::min({height["S"], height["O1"], height["O2"], height["O3"]});

  // The difference map from the same reflections.
  std::string dinp = inp;
  const std::size_t f = dinp.find("Fourier Fobs");
  ASSERT_NE(f, std::string::npos);
  dinp.replace(f, 12, "Fourier Diff");
  write_text(dir / "diff.inp", dinp);
  const Run_Result diff = run_fourier(dir, {"diff"});
  ASSERT_EQ(diff.status, 0) << diff.output;
  const Map_File dm = read_map(dir / "diff.bin");
  EXPECT_LT(std::max(std::abs(dm.rmax), std::abs(dm.rmin)), 0.05 * lightest);
  EXPECT_GT(dm.rmax, 0.0);
  fs::remove_all(dir);
}

// The names a command line gives to the files of a run, and the refusal of three arguments.
TEST(FourierProgram, CommandLineNamesTheFiles) {
  const fs::path dir = scratch("fourier_names");
  (void)prepare_known(dir, "fobs", "h k l fo fc phase", 0.0, 1.0);
  std::string inp = read_file(dir / "known.inp");
  inp.replace(inp.find("end\n"), 4, "scan 3\nend\n");
  write_text(dir / "known.inp", inp);
  ASSERT_EQ(run_fourier(dir, {"known"}).status, 0);
  for (const char* f : {"known.fout", "known.pks", "known.bin", "known.vts", "known.pdb"}) EXPECT_TRUE(fs::exists(dir / f)) << f;
  ASSERT_EQ(run_fourier(dir, {"known.inp", "results"}).status, 0);
  EXPECT_TRUE(fs::exists(dir / "results.fout"));
  ASSERT_EQ(run_fourier(dir, {"known.inp", "results.lst"}).status, 0);
  EXPECT_NE(read_file(dir / "results.lst").find("Fourier Program finished OK"), std::string::npos);
  const Run_Result three = run_fourier(dir, {"a", "b", "c"});
  EXPECT_NE(three.status, 0);
  EXPECT_NE(three.output.find(" => Message Error: Wrong arguments in command line"), std::string::npos);
  EXPECT_NE(three.output.find("Fourier Program finished in Error"), std::string::npos);
  // A dot in a folder name is no extension: run.1/x.inp gives run.1/x.*, and run.1/y (a file
  // name without a dot) gives run.1/y.inp and run.1/y.*.
  fs::create_directories(dir / "run.1");
  fs::copy_file(dir / "known.inp", dir / "run.1" / "x.inp");
  fs::copy_file(dir / "known.inp", dir / "run.1" / "y.inp");
  ASSERT_EQ(run_fourier(dir, {"run.1/x.inp"}).status, 0);
  for (const char* f : {"x.fout", "x.pks", "x.bin", "x.vts", "x.pdb"}) EXPECT_TRUE(fs::exists(dir / "run.1" / f)) << f;
  ASSERT_EQ(run_fourier(dir, {"run.1/y"}).status, 0);
  for (const char* f : {"y.fout", "y.pks", "y.bin"}) EXPECT_TRUE(fs::exists(dir / "run.1" / f)) << f;
  EXPECT_FALSE(fs::exists(dir / "run.fout"));
  // Without arguments the names are asked for; a blank answer ends the run in error without a
  // message of its own.
  const Run_Result asked = run_fourier(dir, {});
  EXPECT_EQ(asked.status, 1);
  EXPECT_NE(asked.output.find(" Input Data File (.inp): "), std::string::npos);
  EXPECT_EQ(asked.output.find(" => Message Error: "), std::string::npos) << asked.output;
  EXPECT_NE(asked.output.find("Fourier Program finished in Error"), std::string::npos);
  write_text(dir / "answers.txt", "known\n\n");
  const Run_Result no_listing = run_program(dir, {}, [&dir] {
    const int in = ::open((dir / "answers.txt").c_str(), O_RDONLY);
    if (in >= 0) ::dup2(in, 0);
  }, FOURIER_EXE);
  EXPECT_EQ(no_listing.status, 1);
  EXPECT_NE(no_listing.output.find(" Output Data File (.out): "), std::string::npos);
  EXPECT_EQ(no_listing.output.find(" => Message Error: "), std::string::npos) << no_listing.output;
  EXPECT_NE(no_listing.output.find("Fourier Program finished in Error"), std::string::npos);
  fs::remove(dir / "answers.txt");
  // No folder leftovers of the files written through temporaries.
  for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
  fs::remove_all(dir);
}

// Every file of a folder with what it is: the content of a regular file after its inode number
// (a file put in place anew, even with the same content, has another), the target of a link.
std::map<std::string, std::string> folder_state(const fs::path& dir) {
  std::map<std::string, std::string> state;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    struct stat st{};
    ::lstat(e.path().c_str(), &st);
    state[name] = e.is_symlink()        ? "link to " + fs::read_symlink(e.path()).string()
                  : e.is_regular_file() ? "inode " + std::to_string(st.st_ino) + "\n" + read_file(e.path())
                                        : "no regular file";
  }
  return state;
}

// Bad input: each case fails with its message (in the listing, or on the console while no
// listing is open), a non-zero exit status, and the files of an earlier good run left as they were.
TEST(FourierProgram, BadInputIsReportedAndEarlierOutputKept) {
  struct Case {
    std::string name;
    std::function<void(const fs::path&)> spoil;
    std::string message;
    std::vector<std::string> args = {"known"};
    bool on_console = false;  // the message is said on the console, not in the listing
  };
  const auto edit_inp = [](const std::string& from, const std::string& to) {
    return [from, to](const fs::path& d) {
      std::string s = read_file(d / "known.inp");
      const std::size_t at = s.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      write_text(d / "known.inp", s.replace(at, from.size(), to));
    };
  };
  // The field of reflection line `line` (counted from 1 in the file) that holds Fo.
  const auto set_fo = [](int line, const std::string& value) {
    return [line, value](const fs::path& d) {
      std::string s = read_file(d / "known.fou");
      std::size_t at = 0;
      for (int i = 1; i < line; ++i) at = s.find('\n', at) + 1;
      char field[32];
      std::snprintf(field, sizeof field, " %15s", value.c_str());
      write_text(d / "known.fou", s.replace(at + 12, 16, field));
    };
  };
  const auto both = [](std::function<void(const fs::path&)> a, std::function<void(const fs::path&)> b) {
    return [a, b](const fs::path& d) { a(d), b(d); };
  };
  const std::string Bad_Cell =
      "Cell Parameters in Input File\n => The edges must be positive and the angles those of a cell of positive volume; in file: ";
  const std::string Same = ": a result may not replace the data of its run";
  const std::vector<Case> cases = {
      {"empty input", [](const fs::path& d) { write_text(d / "known.inp", ""); }, "You must provide cell parameters"},
      // An input that is there but is no file says what it is (a FIFO is refused before it is
      // opened: the run would wait for a writer).
      {"input is a directory", [](const fs::path& d) { fs::remove(d / "known.inp"), fs::create_directory(d / "known.inp"); },
       "Opening the Input Control File: known.inp\n => Is a directory\n", {"known"}, true},
      {"input is a FIFO", [](const fs::path& d) { fs::remove(d / "known.inp"), ::mkfifo((d / "known.inp").c_str(), 0600); },
       "Opening the Input Control File: known.inp\n => not a regular file\n", {"known"}, true},
      {"input is a symbolic-link loop",
       [](const fs::path& d) {
         fs::remove(d / "known.inp");
         fs::create_symlink("loop.inp", d / "known.inp"), fs::create_symlink("known.inp", d / "loop.inp");
       },
       "Opening the Input Control File: known.inp\n => Too many levels of symbolic links\n", {"known"}, true},
      // An input name longer than the 150 characters of a file name is not read as the file of
      // its first 150: the file is there, its name is too long for the program.
      {"input name beyond 150 characters", [](const fs::path& d) { fs::rename(d / "known.inp", d / (std::string(246, 'k') + ".inp")); },
       "Opening the Input Control File: " + std::string(150, 'k') +
           "\n => The name is longer than the 150 characters of a file name\n",
       {std::string(246, 'k')}, true},
      // A listing name cut to 150 characters would replace another file than the one named.
      {"listing name beyond 150 characters", [](const fs::path&) {},
       "Opening the Output File\n => The name is longer than the 150 characters of a file name\n",
       {"known", std::string(200, 'w')}, true},
      // Beyond what the system takes as a name: its reason.
      {"input name beyond the system's names", [](const fs::path&) {},
       "Opening the Input Control File: " + std::string(150, 'k') + "\n => File name too long\n", {std::string(300, 'k')}, true},
      {"reflection file is a directory", [](const fs::path& d) { fs::remove(d / "known.fou"), fs::create_directory(d / "known.fou"); },
       "Opening the HKL - F's Data File: known.fou"},
      {"non-finite amplitude", set_fo(5, "nan"), "In the Reflections File..."},
      {"infinite amplitude", set_fo(5, "inf"), "In the Reflections File..."},
      {"amplitude beyond single precision", set_fo(5, "1e300"), "In the Reflections File..."},
      {"Patterson map beyond single precision", both(set_fo(5, "1e25"), edit_inp("fourier fobs", "fourier patt fosq")),
       "Density values beyond the range of the map (single precision)"},
      {"grid beyond the transform", edit_inp("grid 8 8 8", "grid 2000000 8 8"), "Grid dimensions out of range for the FFT"},
      {"grid beyond memory", edit_inp("grid 8 8 8", "grid 65536 65536 64"), "Allocating memory for RHO array"},
      {"non-finite cell", edit_inp("cell 5.0000", "cell nan"), "Cell Parameters in Input File"},
      {"missing input", [](const fs::path& d) { fs::remove(d / "known.inp"); }, "Input Control File does not exist"},
      // A binary map file that cannot be made is said on the console.
      {"binary map in a missing folder", edit_inp("file bin", "file bin nowhere/map.bin"),
       "Opening the Binary File: nowhere/map.bin\n => No such file or directory\n", {"known"}, true},
      {"missing reflection file", [](const fs::path& d) { fs::remove(d / "known.fou"); },
       "Opening the HKL - F's Data File: known.fou"},
      {"truncated reflection line",
       [](const fs::path& d) {
         std::string s = read_file(d / "known.fou");
         write_text(d / "known.fou", s.substr(0, s.size() - 30));
       },
       "In the Reflections File..."},
      {"non-numeric cell", edit_inp("cell 5.0000", "cell five"), "Cell Parameters in Input File"},
      {"non-numeric reflection", [](const fs::path& d) {
         // The l index of the fifth line (the fourth reflection) is a word.
         std::string s = read_file(d / "known.fou");
         std::size_t at = 0;
         for (int i = 0; i < 4; ++i) at = s.find('\n', at) + 1;
         write_text(d / "known.fou", s.replace(at + 8, 4, "   x"));
       }, "In the Reflections File..."},
      {"fractional index", [](const fs::path& d) {
         // The l index of the fifth line becomes 1.5.
         std::string s = read_file(d / "known.fou");
         std::size_t at = 0;
         for (int i = 0; i < 4; ++i) at = s.find('\n', at) + 1;
         write_text(d / "known.fou", s.replace(at + 8, 4, " 1.5"));
       }, "In the Reflections File...\n => In file: known.fou, line: 5 (the indices must be whole numbers)\n"},
      {"damaged h index", [](const fs::path& d) {
         // The h index of the fifth line is damaged: the line is refused, not taken as a heading.
         std::string s = read_file(d / "known.fou");
         std::size_t at = 0;
         for (int i = 0; i < 4; ++i) at = s.find('\n', at) + 1;
         write_text(d / "known.fou", s.replace(at, 4, "  1x"));
       }, "In the Reflections File...\n => In file: known.fou, line: 5 (a word of the line is not a number)\n"},
      {"empty reflection file", [](const fs::path& d) { write_text(d / "known.fou", ""); },
       "No reflections read from the Reflections File\n => In file: known.fou, line: 0\n"},
      {"wrong group symbol", edit_inp("spgr P 1 21/c 1", "spgr Q 7 z"), " IBRAVL is Equal Zero\n => In file: known.inp, line: 4\n"},
      // Symbols that the symmetry module refuses without a message of its own.
      {"group symbol with a rotation of order 7", edit_inp("spgr P 1 21/c 1", "Spgr P 7 7 7"),
       "Wrong space group symbol: P 7 7 7\n => In file: known.inp, line: 4\n"},
      {"group symbol run together", edit_inp("spgr P 1 21/c 1", "Spgr Pnma9"),
       "Wrong space group symbol: PNMA9\n => In file: known.inp, line: 4\n"},
      {"unknown command", edit_inp("grid 8 8 8", "gird 8 8 8"), "Unknown command name: gird"},
      // Impossible cells end the run at their line, before any map or distance (three angles of
      // 120 degrees made the distance list run without end).
      {"negative cell edge", edit_inp("cell 5.0000", "cell -5.0000"), Bad_Cell},
      {"cell of no volume", edit_inp("90 100.0000 90", "120 120 120\nlist dist 0.6 2.6"), " Bad cell parameters"},
      {"cell angle of 180", edit_inp("90 100.0000 90", "90 180 90"), " Bad cell parameters"},
      // A file the run writes that is a file it reads (by its name, a link or a hard link).
      {"binary map over the reflections", edit_inp("file bin", "file bin known.fou"),
       "The binary map file known.fou is the same file as the reflection file known.fou" + Same},
      {"binary map over the input", edit_inp("file bin", "file bin known.inp"),
       "The binary map file known.inp is the same file as the input file known.inp" + Same},
      {"binary map over the density it loads", edit_inp("fourier fobs", "fourier fobs mem known.bin"),
       "The binary map file known.bin is the same file as the maximum-entropy density file known.bin" + Same},
      {"listing over the input", [](const fs::path&) {}, "The listing known.inp is the same file as the input file known.inp" + Same,
       {"known.inp", "known.inp"}},
      {"listing over the reflections", [](const fs::path&) {},
       "The listing known.fou is the same file as the reflection file known.fou" + Same, {"known", "known.fou"}},
      {"listing a link to the reflections",
       [](const fs::path& d) { fs::remove(d / "known.fout"), fs::create_symlink("known.fou", d / "known.fout"); },
       "The listing known.fout is the same file as the reflection file known.fou" + Same, {"known"}},
      {"peaks file a hard link of the reflections",
       [](const fs::path& d) { fs::remove(d / "known.pks"), fs::create_hard_link(d / "known.fou", d / "known.pks"); },
       "The peaks file known.pks is the same file as the reflection file known.fou" + Same},
      {"VTK grid a link to the input",
       [](const fs::path& d) { fs::remove(d / "known.vts"), fs::create_symlink("known.inp", d / "known.vts"); },
       "The VTK grid file known.vts is the same file as the input file known.inp" + Same},
      {"reflections read from the PDB export",
       both([](const fs::path& d) { fs::remove(d / "known.pdb"), fs::copy_file(d / "known.fou", d / "known.pdb"); },
            edit_inp("file fou known.fou", "file fou known.pdb")),
       "The PDB file known.pdb is the same file as the reflection file known.pdb" + Same,
       {"known"}},
      // A result that cannot be put in place fails the run, and none of the others replaces the
      // file of the earlier run, whichever of them fails.
      {"VTK grid blocked by a folder", [](const fs::path& d) { fs::remove(d / "known.vts"), fs::create_directory(d / "known.vts"); },
       "Error writing file: known.vts (Is a directory)"},
      {"PDB file blocked by a folder", [](const fs::path& d) { fs::remove(d / "known.pdb"), fs::create_directory(d / "known.pdb"); },
       "Error writing file: known.pdb (Is a directory)"},
      // Two results of one file: the one moved into place last would replace the other.
      {"binary map over the listing", edit_inp("file bin", "file bin known.fout"),
       "The listing known.fout and the binary map file known.fout are one file: give each result a name of its own"},
      {"binary map over a listing not yet written",
       both([](const fs::path& d) { fs::remove(d / "known.fout"); }, edit_inp("file bin", "file bin ./known.fout")),
       "The listing known.fout and the binary map file ./known.fout are one file: give each result a name of its own"},
      {"binary map a link to the peaks file",
       [](const fs::path& d) { fs::remove(d / "known.bin"), fs::create_symlink("known.pks", d / "known.bin"); },
       "The peaks file known.pks and the binary map file known.bin are one file: give each result a name of its own"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("fourier_bad");
    (void)prepare_known(dir, "fobs", "h k l fo fc phase", 0.0, 1.0);
    std::string inp = read_file(dir / "known.inp");
    inp.replace(inp.find("end\n"), 4, "scan 3\nend\n");
    write_text(dir / "known.inp", inp);
    ASSERT_EQ(run_fourier(dir, {"known"}).status, 0);
    c.spoil(dir);
    const std::map<std::string, std::string> before = folder_state(dir);
    const Run_Result r = run_fourier(dir, c.args);
    EXPECT_EQ(r.status, 1);
    if (c.on_console) {
      EXPECT_NE(r.output.find(" => Message Error: " + c.message), std::string::npos) << r.output;
    }
    // Only the listing may change: the failed run's listing tells the error and ends with the
    // closing lines; one that would replace a file the run reads is not written, and the closing
    // lines go to the console.
    const std::map<std::string, std::string> after = folder_state(dir);
    std::vector<std::string> changed;
    for (const auto& [name, text] : after)
      if (!before.count(name) || before.at(name) != text) changed.push_back(name);
    for (const auto& [name, text] : before)
      if (!after.count(name)) changed.push_back(name);
    ASSERT_LE(changed.size(), 1u) << changed.front() << " " << changed.back();
    const std::string listing = changed.empty() ? std::string() : after.at(changed.front());
    if (!changed.empty()) {
      EXPECT_EQ(changed.front(), "known.fout");
      if (!c.on_console) {
        EXPECT_NE(listing.find(" => Message Error: " + c.message), std::string::npos) << listing;
      }
    }
    EXPECT_NE((r.output + listing).find("Fourier Program finished in Error"), std::string::npos) << r.output;
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    fs::remove_all(dir);
  }
}

}  // namespace

namespace {

// The shipped example runs as its README says: the observed map's five peaks on the five sites
// of the input, the difference map flat against the S peak, and the Patterson origin highest.
TEST(FourierProgram, ExampleOfThePbSO4Maps) {
  const fs::path dir = scratch("fourier_example");
  for (const auto& e : fs::directory_iterator(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier"))
    fs::copy_file(e.path(), dir / e.path().filename());
  for (const char* inp : {"pbso4", "pbso4_diff", "pbso4_patt"}) {
    const Run_Result r = run_fourier(dir, {inp});
    ASSERT_EQ(r.status, 0) << inp << r.output;
    const std::string listing = read_file(dir / (std::string(inp) + ".fout"));
    EXPECT_NE(listing.find("Fourier Program finished OK"), std::string::npos);
  }
  const Map_File m = read_map(dir / "pbso4.bin");
  const std::vector<std::array<double, 5>> peaks = read_peaks(dir / "pbso4.pks");
  ASSERT_EQ(peaks.size(), 5u);
  ASSERT_EQ(m.atoms.N_Atoms, 5);
  std::vector<double> on_atom(5, 0.0);
  for (const auto& p : peaks) {
    int nearest = -1;
    double best = 1e9;
    for (int a = 0; a < 5; ++a) {
      const double d = image_distance({p[0], p[1], p[2]}, m.atoms.Atom[static_cast<std::size_t>(a)].X, m.spg, m.cell);
      if (d < best) best = d, nearest = a;
    }
    EXPECT_LT(best, 0.02);
    on_atom[static_cast<std::size_t>(nearest)] = p[4];
  }
  EXPECT_EQ(m.atoms.Atom[0].Label, "Pb");
  EXPECT_EQ(on_atom[0], peaks[0][4]);                                 // Pb highest
  EXPECT_EQ(*std::min_element(on_atom.begin(), on_atom.end()), on_atom[1]);  // S lowest
  const Map_File d = read_map(dir / "pbso4_diff.bin");
  EXPECT_LT(std::max(d.rmax, -d.rmin), 1e-3 * on_atom[1]);
  const std::vector<std::array<double, 5>> patt = read_peaks(dir / "pbso4_patt.pks");
  ASSERT_GE(patt.size(), 2u);
  EXPECT_NEAR(patt[0][0] + patt[0][1] + patt[0][2], 0.0, 1e-3);
  EXPECT_NEAR(patt[1][0], 0.5, 1e-3);
  EXPECT_NEAR(patt[1][1], 0.0, 1e-3);

  // A reflection line whose h index is damaged is refused at its line: it is no heading line,
  // and a map of the other 754 would be said to be the map of the file.
  std::string fou = read_file(dir / "pbso4.fou");
  std::size_t at = 0;
  for (int i = 1; i < 300; ++i) at = fou.find('\n', at) + 1;
  write_text(dir / "pbso4.fou", fou.replace(at, 4, "   x"));
  const Run_Result cut = run_fourier(dir, {"pbso4"});
  EXPECT_EQ(cut.status, 1) << cut.output;
  const std::string listing = read_file(dir / "pbso4.fout");
  EXPECT_NE(listing.find(" => Message Error: In the Reflections File...\n => In file: pbso4.fou, line: 300 "), std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("Normal End"), std::string::npos) << listing;
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The chain from the neutron powder refinement of PbSO4: its reflection file (Fou = 3: h, k, l,
// A, B and the observed modulus) and its Fourier input give an observed map with its peaks on the
// refined atoms and a difference map below a few percent of the lightest atom's peak.
TEST(FourierProgram, MapsOfTheNeutronPowderRefinement) {
  const fs::path dir = scratch("fourier_powder");
  if (!prepare_example(dir, "pbso4_neutron", "pbso4n.pcr", "PBSO4.CWN")) GTEST_SKIP() << "PBSO4.CWN is missing";
  std::string pcr = read_file(dir / "pbso4n.pcr");
  const std::size_t at = pcr.find("!Ipr Ppl Ioc");
  ASSERT_NE(at, std::string::npos);
  const std::size_t start = pcr.find('\n', at) + 1, end = pcr.find('\n', start);
  std::vector<double> v = numbers_of(pcr.substr(start, end - start));
  ASSERT_GT(v.size(), 14u);
  v[14] = 3;
  std::string line;
  for (double x : v) line += fixfmt::I(static_cast<int>(x), 4);
  pcr.replace(start, end - start, line);
  write_text(dir / "pbso4n.pcr", pcr);
  ASSERT_EQ(run_program(dir, {"pbso4n", "PBSO4.CWN"}).status, 0);
  ASSERT_TRUE(fs::exists(dir / "pbso4n.inp"));
  ASSERT_TRUE(fs::exists(dir / "pbso4n.fou"));
  const std::string inp = read_file(dir / "pbso4n.inp");
  const Run_Result obs = run_fourier(dir, {"pbso4n"});
  ASSERT_EQ(obs.status, 0) << obs.output;
  const Map_File m = read_map(dir / "pbso4n.bin");
  ASSERT_EQ(m.atoms.N_Atoms, 5);
  std::vector<double> on_atom(5, 0.0);
  for (const auto& p : read_peaks(dir / "pbso4n.pks")) {
    int nearest = -1;
    double best = 1e9;
    for (int a = 0; a < 5; ++a) {
      const double d = image_distance({p[0], p[1], p[2]}, m.atoms.Atom[static_cast<std::size_t>(a)].X, m.spg, m.cell);
      if (d < best) best = d, nearest = a;
    }
    EXPECT_LT(best, 0.1) << m.atoms.Atom[static_cast<std::size_t>(nearest)].Label;
    on_atom[static_cast<std::size_t>(nearest)] = p[4];
  }
  const double lightest = *std::min_element(on_atom.begin(), on_atom.end());
  EXPECT_GT(lightest, 0.0);
  std::string dinp = inp;
  const std::size_t f = dinp.find("Fourier Fobs");
  ASSERT_NE(f, std::string::npos);
  write_text(dir / "diff.inp", dinp.replace(f, 12, "Fourier Diff"));
  ASSERT_EQ(run_fourier(dir, {"diff"}).status, 0);
  const Map_File d = read_map(dir / "diff.bin");
  EXPECT_LT(std::max(d.rmax, -d.rmin), 0.05 * lightest);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// The listing of a run that fails in the input reader: the banner, the message with its place,
// the banner again and the closing lines with a blank title; the listing of a good run prints an
// 80-character title cut to 72 characters and "..." in its section heads, and to 63 at the end.
TEST(FourierProgram, ListingsOfFailedAndGoodRuns) {
  const fs::path dir = scratch("fourier_listing");
  (void)prepare_known(dir, "fobs", "h k l fo fc phase", 0.0, 1.0);
  std::string inp = read_file(dir / "known.inp");
  const std::string title(80, 'q');
  inp.replace(inp.find("title known structure"), 21, "title " + title);
  inp.replace(inp.find("fourier fobs"), 12, "fourier fobs sflist\nlist atom");
  write_text(dir / "known.inp", inp);
  ASSERT_EQ(run_fourier(dir, {"known"}).status, 0);
  const std::vector<std::string> good = lines_of(read_file(dir / "known.fout"));
  // The atoms of the unit cell: each of the three general positions four times.
  const auto cell_list = std::find(good.begin(), good.end(), " !----     Atoms List in the Unit Cell");
  const auto reflections = std::find(good.begin(), good.end(), " !----     Structure factors list in the reflections file");
  ASSERT_NE(cell_list, good.end());
  ASSERT_NE(reflections, good.end());
  EXPECT_EQ(std::count_if(cell_list, reflections, [](const std::string& l) { return l.rfind("    Fe1", 0) == 0; }), 4);
  // The reflections read, in the columns of the list, against the reflection file.
  const std::vector<std::string> fou = lines_of(read_file(dir / "known.fou"));
  const auto head = std::find(reflections, good.end(), "        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda");
  ASSERT_NE(head, good.end());
  ASSERT_GT(good.end() - head, 111);
  for (int i = 1; i <= 111; ++i) {
    const std::string& l = *(head + i);
    ASSERT_EQ(l.size(), 5u + 12 + 3 + 14 + 14 + 14 + 16) << l;
    const std::vector<double> want = numbers_of(fou[static_cast<std::size_t>(i)]);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::stoi(l.substr(5 + 4 * k, 4)), want[static_cast<std::size_t>(k)]);
    EXPECT_NEAR(std::stod(l.substr(20, 14)), want[3], 1e-5);
    EXPECT_NEAR(std::stod(l.substr(34, 14)), want[4], 1e-5);
    EXPECT_NEAR(std::stod(l.substr(48, 14)), want[5] < 0 ? want[5] + 360.0 : want[5], 1e-3);
  }
  EXPECT_NE(std::find(good.begin(), good.end(), " !----  " + std::string(72, 'q') + "..."), good.end());
  EXPECT_NE(std::find(good.begin(), good.end(), " !****  " + std::string(63, 'q') + "  ****!"), good.end());
  EXPECT_NE(std::find(good.begin(), good.end(), "       Fourier Program finished OK"), good.end());

  // The failed run's listing has the banner, the message with the line of the input it stands
  // on, the banner again and the closing lines with a blank title.
  write_text(dir / "known.inp", "title a failed run\nxyz\n");
  const Run_Result r = run_fourier(dir, {"known"});
  EXPECT_EQ(r.status, 1);
  const std::vector<std::string> bad = lines_of(read_file(dir / "known.fout"));
  ASSERT_GE(bad.size(), 7u);
  EXPECT_EQ(bad[0], " !" + std::string(75, '*') + "!");
  const auto at = std::find(bad.begin(), bad.end(), " => Message Error: Unknown command name: xyz");
  ASSERT_NE(at, bad.end()) << r.output;
  // The reader's message goes into the listing only.
  EXPECT_EQ(r.output.find("Unknown command name"), std::string::npos) << r.output;
  ASSERT_GE(bad.end() - at, 19);
  const std::string star = " !" + std::string(75, '*') + "!";
  EXPECT_EQ(at[1], " => In file: known.inp, line: 2");
  EXPECT_EQ(at[2], star);
  EXPECT_EQ(at[7], star);
  EXPECT_EQ(at[12], "       Fourier Program finished in Error");
  EXPECT_EQ(at[14], star);
  EXPECT_EQ(at[15], " !****  " + std::string(63, ' ') + "  ****!");
  EXPECT_EQ(at[18], star);
  fs::remove_all(dir);
}

}  // namespace

namespace {

// Grid maxima of the whole cell (not lower than any of the 26 neighbours, above 0), highest
// first, one per site: a maximum within 0.3 A of an image of a higher one under the rotations
// of the group and their inverses (the Patterson symmetry, no glide or screw translations)
// with the centring and lattice translations is the same peak.
std::vector<double> whole_cell_maxima(const Map_File& m) {
  struct Max {
    double v;
    std::array<double, 3> x;
  };
  std::vector<Max> all;
  const auto at = [&](int i, int j, int k) {
    return m.at((i + m.n[0]) % m.n[0], (j + m.n[1]) % m.n[1], (k + m.n[2]) % m.n[2]);
  };
  for (int i = 0; i < m.n[0]; ++i)
    for (int j = 0; j < m.n[1]; ++j)
      for (int k = 0; k < m.n[2]; ++k) {
        const float v = at(i, j, k);
        bool top = v > 0.0f;
        for (int a = -1; a <= 1 && top; ++a)
          for (int b = -1; b <= 1 && top; ++b)
            for (int c = -1; c <= 1 && top; ++c) top = at(i + a, j + b, k + c) <= v;
        if (top) all.push_back({v, {double(i) / m.n[0], double(j) / m.n[1], double(k) / m.n[2]}});
      }
  std::stable_sort(all.begin(), all.end(), [](const Max& a, const Max& b) { return a.v > b.v; });
  std::vector<Max> kept;
  const auto& ops = m.spg.Ops;
  for (const Max& c : all) {
    bool same = false;
    for (const Max& p : kept)
      for (int o = 0; o < m.spg.Multiplicity && !same; ++o)
        for (int s : {1, -1})
          for (int t = 0; t < std::max(m.spg.Num_Lattice, 1) && !same; ++t) {
            std::array<double, 3> d{};
            for (int q = 0; q < 3; ++q) {
              double y = m.spg.Lattice_Trans[static_cast<std::size_t>(t)][q];
              for (int r = 0; r < 3; ++r) y += s * ops[static_cast<std::size_t>(o)].Rotation[q][r] * p.x[r];
              d[q] = c.x[q] - y - std::round(c.x[q] - y);
            }
            double len2 = 0.0;
            for (int q = 0; q < 3; ++q)
              for (int r = 0; r < 3; ++r) len2 += d[q] * m.cell.GD[q][r] * d[r];
            same = std::sqrt(len2) < 0.3;
          }
    if (!same) kept.push_back(c);
  }
  std::vector<double> heights;
  for (const Max& p : kept) heights.push_back(p.v);
  return heights;
}

// Peaks come in bands of 1 % of the map's largest magnitude, holes found like peaks: each
// peak's magnitude is at most one band above the one before it.
void expect_peaks_in_bands(const std::vector<std::array<double, 5>>& peaks, const Map_File& m) {
  const double top = std::max(std::abs(double(m.rmax)), std::abs(double(m.rmin)));
  for (std::size_t p = 1; p < peaks.size(); ++p)
    EXPECT_LE(std::abs(peaks[p][4]), std::abs(peaks[p - 1][4]) + 0.01 * top + 6e-5) << "peak " << p + 1;
}

// The peaks of the PbSO4 Patterson map are searched in its Patterson symmetry (P m m m: those
// at y = 1/2 included), the highest maximum of the whole cell first; a scan of the calculated
// map lists its peaks and holes in bands of height.
TEST(FourierProgram, PeakSearchOfPattersonAndCalculatedMaps) {
  const fs::path dir = scratch("fourier_peak_search");
  for (const auto& e : fs::directory_iterator(fs::path(KSX_EXAMPLES_DIR) / "pbso4_fourier"))
    fs::copy_file(e.path(), dir / e.path().filename());
  std::string patt = read_file(dir / "pbso4_patt.inp");
  patt.replace(patt.find("Scan   6"), 8, "Scan   12");
  write_text(dir / "pbso4_patt.inp", patt);
  ASSERT_EQ(run_fourier(dir, {"pbso4_patt"}).status, 0);
  const Map_File m = read_map(dir / "pbso4_patt.bin");
  const std::vector<std::array<double, 5>> peaks = read_peaks(dir / "pbso4_patt.pks");
  const std::vector<double> want = whole_cell_maxima(m);
  ASSERT_EQ(peaks.size(), 12u);
  ASSERT_GE(want.size(), 1u);
  EXPECT_NEAR(peaks[0][4], want[0], 6e-5);
  expect_peaks_in_bands(peaks, m);
  EXPECT_TRUE(std::any_of(peaks.begin(), peaks.end(), [](const auto& p) { return std::abs(p[1] - 0.5) < 1e-3; }));
  // The same in the monoclinic P 1 21/c 1 (Patterson symmetry P 1 2/m 1).
  {
    const fs::path mono = dir / "mono";
    fs::create_directories(mono);
    (void)prepare_known(mono, "patt fosq", "h k l fo fc phase", 0.0, 1.0);
    std::string inp = read_file(mono / "known.inp");
    inp.replace(inp.find("grid 8 8 8"), 10, "grid 16 16 16\nscan 8");
    write_text(mono / "known.inp", inp);
    ASSERT_EQ(run_fourier(mono, {"known"}).status, 0);
    const std::vector<std::array<double, 5>> got = read_peaks(mono / "known.pks");
    const Map_File mm = read_map(mono / "known.bin");
    const std::vector<double> best = whole_cell_maxima(mm);
    ASSERT_FALSE(got.empty());
    ASSERT_FALSE(best.empty());
    EXPECT_NEAR(got[0][4], best[0], 6e-5);
    expect_peaks_in_bands(got, mm);
  }

  std::string fcal = read_file(dir / "pbso4.inp");
  fcal.replace(fcal.find("Fourier Fobs"), 12, "Fourier Fcal");
  fcal.replace(fcal.find("Scan"), 4, "Scan 30 !");
  write_text(dir / "fcal.inp", fcal);
  ASSERT_EQ(run_fourier(dir, {"fcal"}).status, 0);
  const std::vector<std::array<double, 5>> fc = read_peaks(dir / "fcal.pks");
  ASSERT_EQ(fc.size(), 30u);
  expect_peaks_in_bands(fc, read_map(dir / "fcal.bin"));
  fs::remove_all(dir);
}

// A TAB is a blank in the input, the reflection file and the atom file: a run on files whose
// blanks are all TABs writes the same map as the run on the files with blanks.
TEST(FourierProgram, TabsAreBlanks) {
  const fs::path dir = scratch("fourier_tabs");
  (void)prepare_known(dir, "fobs", "h k l fo fc phase", 0.0, 1.0);
  std::string inp = read_file(dir / "known.inp");
  inp.replace(inp.find("atom "), 0, "file atom known.atm\n");
  std::string atoms;
  for (std::size_t at; (at = inp.find("atom ", inp.find("known.atm"))) != std::string::npos;) {
    const std::size_t end = inp.find('\n', at) + 1;
    atoms += inp.substr(at + 5, end - at - 5);
    inp.erase(at, end - at);
  }
  write_text(dir / "known.inp", inp);
  write_text(dir / "known.atm", atoms);
  const Run_Result blanks = run_fourier(dir, {"known"});
  ASSERT_EQ(blanks.status, 0) << blanks.output;
  const std::string map = read_file(dir / "known.bin");
  for (const char* f : {"known.inp", "known.fou", "known.atm"}) {
    std::string text = read_file(dir / f);
    std::replace(text.begin(), text.end(), ' ', '\t');
    write_text(dir / f, text);
  }
  const Run_Result tabs = run_fourier(dir, {"known"});
  ASSERT_EQ(tabs.status, 0) << tabs.output;
  EXPECT_EQ(read_file(dir / "known.bin"), map);
  fs::remove_all(dir);
}

}  // namespace
