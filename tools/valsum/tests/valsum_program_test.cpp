// Whole runs of valsum: bond-valence sums and polyhedra of real structures against direct
// computations, the keyword lines, the CIF conversion and bad input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tools/testing/tool_run.h"

namespace {

using namespace tool_tests;
namespace SI = KSX_Structure_Input;
using Vec3 = std::array<double, 3>;

const fs::path cif_dir = fs::path(KSX_SHARED_DATA) / "cif";

struct Structure {
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
};

Structure read_structure(const fs::path& file, const std::string& mode) {
  Structure s;
  SI::Init_Err_Input();
  SI::Read_Xtal_Structure_File(file.string(), s.cell, s.spg, s.atoms, mode);
  EXPECT_FALSE(SI::Input_Error) << file << ": " << SI::Input_Error_Text;
  return s;
}

Vec3 cart(const Structure& s, const Vec3& x) {
  Vec3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += s.cell.Cr_Orth_cel[i][j] * x[j];
  return r;
}

// Cartesian vectors from atom i to every image of every atom within dmax, by brute force
// over all operators and the neighbouring cells.
std::vector<std::pair<int, Vec3>> neighbours(const Structure& s, int i, double dmax) {
  std::vector<std::pair<int, Vec3>> out;
  const Vec3 c0 = cart(s, s.atoms.Atom[i].X);
  for (int k = 0; k < s.atoms.N_Atoms; ++k) {
    std::vector<Vec3> seen;
    for (int op = 0; op < s.spg.Multiplicity; ++op) {
      const Vec3 y = KSX_Crystallographic_Symmetry::applyso(s.spg.Ops[op], s.atoms.Atom[k].X);
      for (int a = -2; a <= 2; ++a)
        for (int b = -2; b <= 2; ++b)
          for (int c = -2; c <= 2; ++c) {
            const Vec3 p = cart(s, {y[0] + a, y[1] + b, y[2] + c});
            const Vec3 d = {p[0] - c0[0], p[1] - c0[1], p[2] - c0[2]};
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (r < 1e-3 || r > dmax) continue;
            bool dup = false;
            for (const Vec3& q : seen)
              dup = dup || std::hypot(q[0] - d[0], q[1] - d[1], q[2] - d[2]) < 1e-4;
            if (!dup) seen.push_back(d), out.push_back({k, d});
          }
    }
  }
  return out;
}

double length(const Vec3& d) { return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]); }

// The structure of a shared CIF with ionic charges by element, written as CODE.kxf with extra
// keyword lines.
Structure charged_kxf(const std::string& cif, const std::map<std::string, double>& charges,
                      const fs::path& kxf, const std::string& keywords) {
  Structure s = read_structure(cif_dir / (cif + ".cif"), "CIF");
  for (int i = 0; i < s.atoms.N_Atoms; ++i) {
    auto& a = s.atoms.Atom[i];
    std::string sym = a.Chem_Symbol;
    for (std::size_t j = 1; j < sym.size(); ++j) sym[j] = static_cast<char>(std::tolower(sym[j]));
    a.Chem_Symbol = sym;
    a.Charge = charges.at(sym);
    a.Species.clear();
  }
  const int lun = 40;
  EXPECT_EQ(file_units::open(lun, kxf.string(), file_units::Mode::Write), 0);
  SI::Write_KXF(lun, s.cell, s.spg, s.atoms, std::string("charged ") + cif);
  file_units::write_line(lun, keywords);
  file_units::close(lun);
  return s;
}

// BVSum column of the summary file, by label.
std::map<std::string, double> summary_sums(const fs::path& file) {
  std::map<std::string, double> out;
  const std::regex row(R"(^\s+(\S+)\s+\d+\.\d+\s+\d+\.\d+\(.*\s(\d+\.\d+)\(\s*\d+\)\s*$)");
  std::smatch m;
  for (const std::string& l : lines_of(read_file(file)))
    if (std::regex_match(l, m, row)) out[m[1]] = std::stod(m[2]);
  return out;
}

struct Bvs_Case {
  const char* cif;
  std::map<std::string, double> charges;
  std::map<std::string, std::pair<double, double>> r0_b;  // by cation symbol, with the anion
};

// Published bond-valence parameters (R0, b) of the cation-anion pairs.
const std::vector<Bvs_Case> bvs_cases = {
    {"CaF2_fluorite", {{"Ca", 2}, {"F", -1}}, {{"Ca", {1.842, 0.37}}}},
    {"TiO2_rutile", {{"Ti", 4}, {"O", -2}}, {{"Ti", {1.815, 0.37}}}},
    {"SrTiO3_tausonite", {{"Sr", 2}, {"Ti", 4}, {"O", -2}}, {{"Sr", {2.118, 0.37}}, {"Ti", {1.815, 0.37}}}},
    {"CaTiO3", {{"Ca", 2}, {"Ti", 4}, {"O", -2}}, {{"Ca", {1.967, 0.37}}, {"Ti", {1.815, 0.37}}}},
    {"NaCl", {{"Na", 1}, {"Cl", -1}}, {{"Na", {2.15, 0.37}}}},
};

bool have_shared_cifs() { return fs::exists(cif_dir / "CaF2_fluorite.cif"); }

TEST(ValsumProgram, BondValenceSumsOfSharedStructuresMatchDirectSums) {
  if (!have_shared_cifs()) GTEST_SKIP() << "shared CIF folder absent: " << cif_dir;
  for (const Bvs_Case& c : bvs_cases) {
    SCOPED_TRACE(c.cif);
    const fs::path dir = scratch(std::string("bvs_") + c.cif);
    const Structure s = charged_kxf(c.cif, c.charges, dir / "job.kxf", "VDIST");
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"job"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
    const auto sums = summary_sums(dir / "job_sum.bvs");
    ASSERT_EQ(static_cast<int>(sums.size()), s.atoms.N_Atoms) << read_file(dir / "job_sum.bvs");
    // A bond: an anion within 1.25 times the shortest cation-anion distance of the cation.
    std::vector<double> dmin(s.atoms.N_Atoms, 1e9);
    for (int i = 0; i < s.atoms.N_Atoms; ++i)
      for (const auto& [k, d] : neighbours(s, i, 3.6))
        if (s.atoms.Atom[k].Charge * s.atoms.Atom[i].Charge < 0)
          dmin[i] = std::min(dmin[i], length(d));
    for (int i = 0; i < s.atoms.N_Atoms; ++i) {
      const auto& a = s.atoms.Atom[i];
      double sum = 0.0;
      for (const auto& [k, d] : neighbours(s, i, 3.6)) {
        const auto& b = s.atoms.Atom[k];
        if (b.Charge * a.Charge >= 0 || length(d) > 1.25 * dmin[a.Charge > 0 ? i : k]) continue;
        const auto& p = c.r0_b.at(a.Charge > 0 ? a.Chem_Symbol : b.Chem_Symbol);
        sum += std::exp((p.first - length(d)) / p.second);
      }
      EXPECT_NEAR(sums.at(a.Label), sum, 0.005 + 0.002 * sum) << a.Label;
    }
  }
}

// Lines of the polyhedron section of the listing that follow the central atom label.
std::map<std::string, double> polyhedron_values(const std::string& listing, const std::string& label) {
  std::map<std::string, double> out;
  const auto lines = lines_of(listing);
  bool in = false;
  for (const std::string& l : lines) {
    if (l.rfind(" Central Atom (Fract. & Cartesian Coord.): ", 0) == 0)
      in = l.substr(43, label.size() + 1) == label + " ";
    if (!in) continue;
    const auto colon = l.find(": ");
    if (colon == std::string::npos || l.find("Central") != std::string::npos) continue;
    try {
      out[l.substr(0, colon)] = std::stod(l.substr(colon + 2));
    } catch (...) {
    }
  }
  return out;
}

TEST(ValsumProgram, OctahedraOfTitanatesAgainstTheirVertices) {
  if (!have_shared_cifs()) GTEST_SKIP() << "shared CIF folder absent: " << cif_dir;
  for (const char* cif : {"SrTiO3_tausonite", "TiO2_rutile", "CaTiO3"}) {
    SCOPED_TRACE(cif);
    const Bvs_Case& c = *std::find_if(bvs_cases.begin(), bvs_cases.end(),
                                      [&](const Bvs_Case& x) { return std::string(x.cif) == cif; });
    const fs::path dir = scratch(std::string("poly_") + cif);
    const Structure s = charged_kxf(cif, c.charges, dir / "job.kxf", "VDIST");
    ASSERT_EQ(run_tool(VALSUM_EXE, dir, {"job"}).status, 0);
    int ti = 0;
    while (s.atoms.Atom[ti].Chem_Symbol != "Ti") ++ti;
    // The Ti site is centrosymmetric: its octahedron is spanned by three half-diagonals u, v,
    // w and has the volume 4/3 |u . (v x w)|.
    const auto nb = neighbours(s, ti, 2.3);
    ASSERT_EQ(nb.size(), 6u);
    std::vector<Vec3> half;
    double rsum = 0.0;
    for (const auto& [k, d] : nb) {
      rsum += length(d);
      bool has_opposite = false;
      for (const Vec3& h : half) has_opposite = has_opposite || length({h[0] + d[0], h[1] + d[1], h[2] + d[2]}) < 1e-4;
      if (!has_opposite) half.push_back(d);
    }
    ASSERT_EQ(half.size(), 3u);
    const Vec3& u = half[0];
    const Vec3& v = half[1];
    const Vec3& w = half[2];
    const double volume = 4.0 / 3.0 * std::fabs(u[0] * (v[1] * w[2] - v[2] * w[1]) -
                                                 u[1] * (v[0] * w[2] - v[2] * w[0]) +
                                                 u[2] * (v[0] * w[1] - v[1] * w[0]));
    const double r = rsum / 6.0;
    const auto p = polyhedron_values(read_file(dir / "job.bvs"), s.atoms.Atom[ti].Label);
    EXPECT_EQ(p.at(" Coordination number"), 6);
    EXPECT_NEAR(p.at(" Polyhedron volume"), volume, 0.002);
    EXPECT_NEAR(p.at(" Volume of the idealized Polyhedron"), 4.0 / 3.0 * r * r * r, 0.01);
    EXPECT_NEAR(p.at(" Linear eccentricity"), 0.0, 0.001);
    EXPECT_NEAR(p.at(" Volume   discrepancy factor (v%)  "),
                100.0 * (4.0 / 3.0 * r * r * r - volume) / (4.0 / 3.0 * r * r * r), 0.05);
    if (std::string(cif) == "SrTiO3_tausonite") {
      EXPECT_NEAR(p.at(" Volume   discrepancy factor (v%)  "), 0.0, 0.001);
      EXPECT_NEAR(p.at(" Linear   sphericity"), 1.0, 0.001);
    }
  }
}

TEST(ValsumProgram, CifInputListsDistancesAndWritesAKxfFileThatRunsAgain) {
  if (!have_shared_cifs()) GTEST_SKIP() << "shared CIF folder absent: " << cif_dir;
  const fs::path dir = scratch("cif");
  fs::copy_file(cif_dir / "CaF2_fluorite.cif", dir / "caf2.cif");
  write_file(dir / "KXF_file.kxf", "older content\n");
  const Run_Result r = run_tool(VALSUM_EXE, dir, {"caf2", "ignored"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("(give xx)"), std::string::npos);
  EXPECT_NE(r.output.find(" => A KXF-file has been generated from CIF -> KXF_file.kxf"), std::string::npos);
  const std::string listing = read_file(dir / "caf2.bvs");
  EXPECT_NE(listing.find(" => Data obtained from CIF file: caf2.cif"), std::string::npos);
  EXPECT_NE(listing.find("    Distances less than  3.2000"), std::string::npos);
  // The space-group report goes to the console only.
  EXPECT_NE(r.output.find("Hermann-Mauguin Symbol"), std::string::npos);
  EXPECT_EQ(listing.find("Hermann-Mauguin Symbol"), std::string::npos);

  // The KXF file read back by the library's KXF reader is the same structure.
  const Structure cif = read_structure(dir / "caf2.cif", "CIF");
  const Structure kxf = read_structure(dir / "KXF_file.kxf", "KXF");
  EXPECT_EQ(read_file(dir / "KXF_file.kxf").rfind("Title  KXF-file generated from CIF file: caf2.cif", 0), 0u);
  ASSERT_EQ(kxf.atoms.N_Atoms, cif.atoms.N_Atoms);
  EXPECT_EQ(kxf.spg.Multiplicity, cif.spg.Multiplicity);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(kxf.cell.cell_len[i], cif.cell.cell_len[i], 1e-4);
  for (int i = 0; i < kxf.atoms.N_Atoms; ++i)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(kxf.atoms.Atom[i].X[c], cif.atoms.Atom[i].X[c], 1e-5);

  // Charges of the CIF file are not known: no sums. The KXF file carries the chemical symbols;
  // with the species typed in its type column it gives the sums.
  EXPECT_NE(listing.find(" => Bond-Valence calculations imposible: ionic charges must be provided!"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "caf2_sum.bvs"));
  std::string again_text = read_file(dir / "KXF_file.kxf");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Ca1       Ca   ", "Ca1       Ca+2 "},
                                 {"F1        F    ", "F1        F-1  "}}) {
    const auto at = again_text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    again_text.replace(at, from.size(), to);
  }
  write_file(dir / "again.kxf", again_text + "MAP 8 8 8 CA+2 2.5\n");
  const Run_Result again = run_tool(VALSUM_EXE, dir, {"again"});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_TRUE(fs::exists(dir / "again_sum.bvs"));
  EXPECT_TRUE(fs::exists(dir / "again.map"));
  EXPECT_TRUE(temporaries(dir).empty());
}

// A CIF whose symbol the tables lack (a setting mark they do not know) but which lists its
// operators: the KXF file written from it keeps the group, by its symbol.
TEST(ValsumProgram, KxfFileFromACifWithOperatorsKeepsTheGroup) {
  const fs::path dir = scratch("cif_operators");
  std::string text =
      "data_chalcopyrite\n_cell_length_a 5.289\n_cell_length_b 5.289\n_cell_length_c 10.423\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'I -4 2 d Q'\nloop_\n_symmetry_equiv_pos_id\n"
      "_symmetry_equiv_pos_as_xyz\n";
  const char* ops[] = {"x,y,z", "-x,-y,z", "y,-x,-z", "-y,x,-z", "-x+1/2,y,-z+3/4", "x+1/2,-y,-z+3/4",
                       "-y+1/2,-x,z+3/4", "y+1/2,x,z+3/4", "x+1/2,y+1/2,z+1/2", "-x+1/2,-y+1/2,z+1/2",
                       "y+1/2,-x+1/2,-z+1/2", "-y+1/2,x+1/2,-z+1/2", "-x,y+1/2,-z+1/4", "x,-y+1/2,-z+1/4",
                       "-y,-x+1/2,z+1/4", "y,x+1/2,z+1/4"};
  for (int i = 0; i < 16; ++i) text += std::to_string(i + 1) + " '" + ops[i] + "'\n";
  text += "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
          "_atom_site_fract_z\nCu1 Cu1+ 0 0 0\nFe1 Fe3+ 0 0 0.5\nS1 S2- 0.2574 0.25 0.125\n";
  write_file(dir / "cufes2.cif", text);
  const Run_Result r = run_tool(VALSUM_EXE, dir, {"cufes2", "ignored"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string kxf_text = read_file(dir / "KXF_file.kxf");
  EXPECT_NE(kxf_text.find("\nSpgr  I -4 2 d"), std::string::npos) << kxf_text;
  const Structure kxf = read_structure(dir / "KXF_file.kxf", "KXF");
  EXPECT_EQ(kxf.spg.Number, 122);
  EXPECT_EQ(kxf.spg.Multiplicity, 16);
  ASSERT_EQ(kxf.atoms.N_Atoms, 3);
  EXPECT_EQ(kxf.atoms.Atom[2].Mult, 8);
}

// A small KXF structure: fluorite with its charges in the species, and keyword lines.
std::string fluorite_kxf(const std::string& keywords) {
  return "TITLE fluorite\nCELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\n"
         "ATOM Ca1 Ca2+ 0 0 0 0.5 0.0208333\nATOM F1 F1- 0.25 0.25 0.25 0.5 0.0416667\n" + keywords;
}

TEST(ValsumProgram, KeywordLines) {
  struct Case {
    const char* keywords;
    const char* header;   // distributions header, with the distance limit
    bool distances;       // distance table listed
    const char* console;  // a text of the console, or ""
  };
  const Case cases[] = {
      {"", "(UP TO  3.200 )", false, ""},
      {"DMAX 3.5\nDISTAN", "(UP TO  3.200 )", true, ""},
      {"DMAX 3.5 0\ndistance", "(UP TO  3.500 )", true, ""},
      {" DISTAN", "(UP TO  3.200 )", false, ""},
      // A TAB is a blank; words that are no numbers after the values are comments.
      {"DMAX\t3.5\t0\nDISTANCE\t! listed", "(UP TO  3.500 )", true, ""},
      {"DMAX 3.5 0 ! wider\nTOL\t35", "(UP TO  3.500 )", false, ""},
      // Commas that part the numbers are separators.
      {"DMAX 3.5,0", "(UP TO  3.500 )", false, ""},
      // The values stand from column 5; a longer keyword word is passed over.
      {"DMAX3.5 0", "(UP TO  3.500 )", false, ""},
      {"DMAXIMUM 3.5 0", "(UP TO  3.500 )", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keywords);
    const fs::path dir = scratch("keys");
    write_file(dir / "f.kxf", fluorite_kxf(std::string(c.keywords) + "\n"));
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    ASSERT_EQ(r.status, 0) << r.output;
    const std::string listing = read_file(dir / "f.bvs");
    EXPECT_NE(listing.find(c.header), std::string::npos);
    EXPECT_EQ(listing.find("    Distances less than") != std::string::npos, c.distances);
    EXPECT_NE(r.output.find(c.console), std::string::npos);
    EXPECT_NE(listing.find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
  }
}

TEST(ValsumProgram, ToleranceWidensTheBondsCounted) {
  // Ca-F at 2.365 A is a bond within the sum of the ionic radii enlarged by the tolerance: by
  // 20 % (TOL 0 is taken as 20) or 35 %, not by 1 %. RESTR writes the restraints file.
  const struct {
    const char* tol;
    bool bonded;
  } cases[] = {{"TOL 0", true}, {"TOLERANCE 35\nRESTRAINTS", true}, {"TOL 1", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tol);
    const fs::path dir = scratch("tol");
    write_file(dir / "f.kxf", fluorite_kxf(std::string(c.tol) + "\n"));
    ASSERT_EQ(run_tool(VALSUM_EXE, dir, {"f"}).status, 0);
    const auto sums = summary_sums(dir / "f_sum.bvs");
    if (c.bonded)
      EXPECT_NEAR(sums.at("Ca1"), 8 * std::exp((1.842 - 5.4625 * std::sqrt(3.0) / 4) / 0.37), 0.002);
    else
      EXPECT_EQ(sums.count("Ca1"), 0u);
    EXPECT_EQ(fs::exists(dir / "KSX_Restraints.tpcr"), std::string(c.tol).find("RESTR") != std::string::npos);
  }
}

// BVPAR lines serve the cations that the internal table lacks and replace the pairs it has:
// Ca+2 - F-1 is tabulated (1.842, 0.37); a BVPAR line for the pair gives the sums of its own
// parameters, and the listing says they were read from the lines.
TEST(ValsumProgram, BvparLinesReplaceThePairsOfTheTable) {
  const double d = 5.4625 * std::sqrt(3.0) / 4;
  const struct {
    const char* keywords;
    double d0, b0;
  } cases[] = {{"", 1.842, 0.37}, {"BVPAR CA+2 F-1 2.0 0.42\n", 2.0, 0.42}, {"BVPAR\tCA+2\tF-1\t2.0\t0.42\n", 2.0, 0.42},
               {"BVPAR F-1 CA+2 2.0\n", 2.0, 0.37}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    const fs::path dir = scratch("bvpar");
    write_file(dir / "f.kxf", fluorite_kxf(c.keywords));
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NEAR(summary_sums(dir / "f_sum.bvs").at("Ca1"), 8 * std::exp((c.d0 - d) / c.b0), 0.002);
    const std::string listing = read_file(dir / "f.bvs");
    EXPECT_NE(listing.find(*c.keywords ? "   (read from external conditions)" : "   (data read from internal table)"),
              std::string::npos);
    fs::remove_all(dir);
  }
}

TEST(ValsumProgram, DistanceLimitBeyondTheTableOfNeighboursEndsInError) {
  const fs::path dir = scratch("dmax");
  write_file(dir / "f.kxf", fluorite_kxf("DMAX 1000 0\n"));
  const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find("is too large for the table of neighbours of this structure\n"), std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(dir / "f.bvs").find("Normal End"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "f_sum.bvs"));
}

TEST(ValsumProgram, ErrorsAfterTheListingOpened) {
  // Errors of the distances or of the bond-valence tables end the run in error; errors of the
  // map are reported and the run ends normally. The listing holds the messages either way;
  // files the run did not reach stay as they were.
  const struct {
    const char* keywords;
    std::string message;
    int status;
    bool sums;  // the summary file was written
  } cases[] = {{"DMAX 1000 0\n", "is too large for the table of neighbours", 1, false},
               // Values that cannot be meant end the run at their line.
               // A limit of 0 or below is what the input gives: no neighbour, a normal end.
               {"DMAX -3 0\n", "Normal End", 0, true},
               {"DMAX 0 0\n", "Normal End", 0, true},
               {"DMAX nan 0\n", " => Wrong value of the keyword DMAX: the distances must be finite numbers", 1, false},
               {"TOL nan\n", " => Wrong value of the keyword TOL: the tolerance must be a finite number\n => In file: f.kxf, line: 6",
                1, false},
               {"TOL inf\n", " => Wrong value of the keyword TOL: the tolerance must be a finite number", 1, false},
               {"ATOM Ag1 Ag4+ 0.5 0.5 0.5 0.5 0.02\nBVPAR AG+4 F-1\n",
                "    Setting Table: Cation-Anion d0 and B0 parameters must be provided", 1, false},
               // A line for a pair of the table is read as one for a pair it lacks.
               {"BVPAR CA+2 F-1\n", "    Setting Table: Cation-Anion d0 and B0 parameters must be provided\n => In file: f.kxf, line: 6", 1,
                false},
               {"BVPAR CA+2 F-1 2.0 0\n", " The B0 parameter of a cation-anion pair must not be zero", 1, false},
               // A d0 or B0 that is no finite number would give NaN sums.
               {"BVPAR CA+2 F-1 nan 0.42\n",
                " => Wrong value of the keyword BVPAR: d0 and B0 must be finite numbers\n => In file: f.kxf, line: 6", 1, false},
               {"BVPAR CA+2 F-1 2.0 inf\n", " => Wrong value of the keyword BVPAR: d0 and B0 must be finite numbers", 1, false},
               // A decimal comma would be read as a separator: DMAX 2,5 0 as 2 (no bond) and 5.
               {"DMAX 2,5 0\n",
                " => A number of the keyword DMAX is written with a decimal comma (the decimal sign is \".\")\n"
                " => In file: f.kxf, line: 6",
                1, false},
               {"TOL 35,5\n", " => A number of the keyword TOL is written with a decimal comma", 1, false},
               {"VDIST\nMAP 8 8 8 F-1 2,5\n", " => A number of the keyword MAP is written with a decimal comma (the decimal sign is \".\")\n => In file: f.kxf, line: 7",
                1, false},
               {"BVPAR CA+2 F-1 2,05 0.42\n", " => A number of the keyword BVPAR is written with a decimal comma", 1, false},
               {"VDIST\nMAP\n", "The point atom  is not in the Species Table", 0, true},
               {"VDIST\nMAP 8 8 8 LI+1 2.5\n", "The point atom LI+1 is not in the Species Table", 0, true},
               // A grid without divisions gives no map and no error.
               {"VDIST\nMAP 0 8 8 F-1 2.5\n", "", 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keywords);
    const fs::path dir = scratch("late_error");
    write_file(dir / "f.kxf", fluorite_kxf(c.keywords));
    for (const char* f : {"f.bvs", "f_sum.bvs", "f.map"}) write_file(dir / f, "earlier result\n");
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    const std::string listing = read_file(dir / "f.bvs");
    EXPECT_NE(listing.find(c.message), std::string::npos);
    EXPECT_EQ(listing.find("Normal End") != std::string::npos, c.status == 0);
    EXPECT_EQ(r.output.find("Normal End") != std::string::npos, c.status == 0);
    EXPECT_EQ(read_file(dir / "f_sum.bvs") != "earlier result\n", c.sums);
    EXPECT_EQ(read_file(dir / "f.map"), "earlier result\n");
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

// A result that cannot be written (here a folder stands in its place) is an error naming the
// file and the system's reason, the run does not end normally and the folder stays.
TEST(ValsumProgram, ResultThatCannotBeWrittenEndsInError) {
  const std::string cif =
      "data_f\n_cell_length_a 5.4625\n_cell_length_b 5.4625\n_cell_length_c 5.4625\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCa1 Ca 0 0 0\nF1 F 0.25 0.25 0.25\n";
  const struct {
    const char* input;  // f.kxf or f.cif
    const char* keywords;
    const char* folder;
    const char* message;
    const char* kept;  // an earlier result that stays as it was, or ""
  } cases[] = {
      {"f.kxf", "MAP 8 8 8 F-1 2.5\n", "f.map", " The map file cannot be written: f.map (Is a directory)", ""},
      // The map comes after the sums: it is not reached.
      {"f.kxf", "MAP 8 8 8 F-1 2.5\n", "f_sum.bvs", " The summary file cannot be written: f_sum.bvs (Is a directory)",
       "f.map"},
      {"f.kxf", "", "f.bvs", " => Error writing file: f.bvs (Is a directory)", ""},
      {"f.cif", "", "KXF_file.kxf", " => Error writing file: KXF_file.kxf (Is a directory)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path dir = scratch("unwritable");
    write_file(dir / c.input, std::string(c.input) == "f.cif" ? cif : fluorite_kxf(c.keywords));
    if (*c.kept) write_file(dir / c.kept, "earlier result\n");
    fs::create_directory(dir / c.folder);
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" => PROGRAM VALSUM finished in error!"), std::string::npos);
    EXPECT_TRUE(fs::is_directory(dir / c.folder));
    if (*c.kept) {
      EXPECT_EQ(read_file(dir / c.kept), "earlier result\n");
    }
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

// After a good run, a result that cannot be put in place (a folder of its name) ends the next
// run with status 1 and every result of the earlier run as it was (the listing, when it is
// not the one blocked, tells why).
TEST(ValsumProgram, BlockedResultKeepsEveryEarlierResult) {
  for (const char* blocked : {"f.map", "f.bvs", "f_sum.bvs"}) {
    SCOPED_TRACE(blocked);
    const fs::path dir = scratch("blocked_after_good");
    write_file(dir / "f.kxf", fluorite_kxf("MAP 8 8 8 F-1 2.5\n"));
    ASSERT_EQ(run_tool(VALSUM_EXE, dir, {"f"}).status, 0);
    std::map<std::string, std::string> earlier;
    for (const char* f : {"f.map", "f.bvs", "f_sum.bvs"}) earlier[f] = read_file(dir / f);
    fs::remove(dir / blocked);
    fs::create_directory(dir / blocked);
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos) << r.output;
    for (const auto& [f, text] : earlier)
      if (f != blocked && f != "f.bvs") {
        EXPECT_EQ(read_file(dir / f), text) << f;
      }
    if (std::string(blocked) != "f.bvs") {
      EXPECT_NE(read_file(dir / "f.bvs").find(" => No result of this run is kept"), std::string::npos);
    }
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

// The code is used as typed: CODE.kxf, else CODE.cif, whatever dots the code holds.
TEST(ValsumProgram, CodeIsUsedAsTyped) {
  const struct {
    const char* file;   // the structure file written
    const char* given;  // the command-line name
    int status;
    const char* listing;  // written, or "" when none
    const char* message;
  } cases[] = {
      {"f.kxf", "f", 0, "f.bvs", " => Results in File: f.bvs"},
      {"f.cif", "f", 0, "f.bvs", " => A KXF-file has been generated from CIF -> KXF_file.kxf"},
      {"run.1.kxf", "run.1", 0, "run.1.bvs", " => Results in File: run.1.bvs"},
      {"f.kxf", "f.kxf", 1, "", " File: f.kxf.kxf (or .cif) does'nt exist!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    const fs::path dir = scratch("extension");
    const bool cif = std::string(c.file).find(".kxf") == std::string::npos;
    // The same structure both ways; the CIF one has no charges, so no sums.
    write_file(dir / c.file,
               cif ? "data_f\n_cell_length_a 5.4625\n_cell_length_b 5.4625\n_cell_length_c 5.4625\n"
                     "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
                     "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n"
                     "_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                     "Ca1 Ca 0 0 0\nF1 F 0.25 0.25 0.25\n"
                   : fluorite_kxf(""));
    const Run_Result r = run_tool(VALSUM_EXE, dir, {c.given});
    EXPECT_EQ(r.status, c.status) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    std::string listings;  // the listings written
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().extension() == ".bvs" && e.path().string().find("_sum.") == std::string::npos)
        listings += e.path().filename().string();
    EXPECT_EQ(listings, c.listing);
    if (cif && *c.listing) {
      EXPECT_NE(read_file(dir / c.listing).find(" => Data obtained from CIF file: " + std::string(c.file)), std::string::npos);
    }
    fs::remove_all(dir);
  }
}

// An input name that the system cannot look up is refused with its reason, not by an abort.
TEST(ValsumProgram, InputThatCannotBeLookedUpIsRefusedWithTheReason) {
  const fs::path dir = scratch("lookup");
  fs::create_symlink("loop.kxf", dir / "loop.kxf");
  fs::create_directory(dir / "folder.kxf");
  // A FIFO is not opened: reading it would wait for a writer without end.
  ASSERT_EQ(mkfifo((dir / "pipe.kxf").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo((dir / "cifpipe.cif").c_str(), 0600), 0);
  const std::string long_code(5000, 'x');
  const struct {
    std::string code;
    std::string message;
  } cases[] = {
      {"loop", " => Error opening file: loop.kxf (Too many levels of symbolic links)"},
      {"folder", " => Error opening file: folder.kxf (Is a directory)"},
      {"pipe", " => Error opening file: pipe.kxf (not a regular file)"},
      {"cifpipe", " => Error opening file: cifpipe.cif (not a regular file)"},
      {long_code, " => Error opening file: " + long_code.substr(0, 256) + ".kxf (File name too long)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code.substr(0, 10));
    const Run_Result r = run_tool(VALSUM_EXE, dir, {c.code});
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message + "\n\n => PROGRAM VALSUM finished in error!"), std::string::npos) << r.output;
  }
  fs::remove_all(dir);
}

TEST(ValsumProgram, PromptedCodeAndBlankAnswer) {
  const fs::path dir = scratch("prompt");
  write_file(dir / "f.kxf", fluorite_kxf(""));
  Run_Result r = run_tool(VALSUM_EXE, dir, {}, "f\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find(" => Code of the file xx.kxf(cif) (give xx): "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "f.bvs"));
  // With both files the KXF one is read.
  if (have_shared_cifs()) {
    fs::copy_file(cif_dir / "NaCl.cif", dir / "f.cif");
    ASSERT_EQ(run_tool(VALSUM_EXE, dir, {"f"}).status, 0);
    EXPECT_NE(read_file(dir / "f.bvs").find(" => Content of the input file: "), std::string::npos);
  }
  fs::remove(dir / "f.bvs");
  r = run_tool(VALSUM_EXE, dir, {}, "\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(fs::exists(dir / "f.bvs"));
}

// Input that the structure reader refuses, a cell in which the neighbours could not be searched
// or that the cell set-up would change, a space group that could not be built, a CIF value that
// is no finite number: the message (with the file and line where the reader names none), the end
// in error, and no listing written. Other input that the reader takes runs on.
TEST(ValsumProgram, BadInputEndsBeforeTheListing) {
  struct Case {
    const char* name;
    const char* content;  // nullptr: no file
    const char* message;
    const char* extension = ".kxf";
  };
  const std::string cif_head =
      "data_NaCl\n_cell_length_a 5.6402\n_cell_length_b 5.6402\n_cell_length_c 5.6402\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n";
  const std::string nan_x = cif_head + "Na1 Na NaN 0 0 NaN\nCl1 Cl 0.5 0.5 0.5 0.01\n";
  const std::string nan_u = cif_head + "Na1 Na 0 0 0 0.01\nCl1 Cl 0.5 0.5 0.5 nan(2)\n";
  const std::string inf_beta = cif_head + "Na1 Na 0 0 0 0.01\nCl1 Cl 0.5 0.5 0.5 0.01\nloop_\n_atom_site_aniso_label\n"
                               "_atom_site_aniso_beta_11\n_atom_site_aniso_beta_22\n_atom_site_aniso_beta_33\n"
                               "_atom_site_aniso_beta_12\n_atom_site_aniso_beta_13\n_atom_site_aniso_beta_23\n"
                               "Cl1 0.01 0.01 -inf 0 0 0\n";
  std::string zero_angle = cif_head + "Na1 Na 0 0 0 0.01\nCl1 Cl 0.5 0.5 0.5 0.01\n";
  zero_angle.replace(zero_angle.find("beta 90"), 7, "beta 0");
  const Case cases[] = {
      {"missing", nullptr, " File: missing.kxf (or .cif) does'nt exist!"},
      {"letters", "CELL 5.4625 5.4x625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n", " Bad Cell Parameters..."},
      {"word", "CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\nATOM F1 F1- abc 0.25 0.25\n",
       "Error reading parameters of atom:F1\n => In file: word.kxf, line: 4\n"},
      // An atom line the reader cannot read is not left out when other atoms follow it.
      {"dropped", "CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 x 0\nATOM F1 F1- 0.25 0.25 0.25\n",
       "Error reading Coordinates of atom:Ca1\n => In file: dropped.kxf, line: 3\n"},
      {"aniso", "CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\nU_IJ 0.01 0.01 x 0 0 0\n"
       "ATOM F1 F1- 0.25 0.25 0.25\n",
       "Error reading the anisotropic thermal parameters of atom:Ca1\n => In file: aniso.kxf, line: 4\n"},
      {"empty", "", "The file empty.kxf contains nothing"},
      {"flat", "TITLE t\nCELL 5.4625 5.4625 5.4625 9 99 0\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n",
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n"},
      {"overflow", "TITLE t\nCELL 1e308 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n",
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n"},
      {"negative", "TITLE t\nCELL -5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n",
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n => In file: negative.kxf, line: 2\n"},
      // The cell set-up takes an angle of 0 or below as one left out and makes it 90 degrees.
      {"zero", "TITLE t\nCELL 5.4625 5.4625 5.4625 0 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n",
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n => In file: zero.kxf, line: 2\n"},
      {"below", "CELL 5.4625 5.4625 5.4625 90 90 -90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0\n",
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n => In file: below.kxf, line: 1\n"},
      {"cifzero", zero_angle.c_str(),
       " => The cell of the file is not a possible cell (lengths, angles or volume)\n => In file: cifzero.cif, line: 6\n",
       ".cif"},
      // A space group that the symmetry module cannot build, with its message or, when it has
      // none, one of the program's.
      {"unknown", "CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR Q q 9 q\nATOM Ca1 Ca2+ 0 0 0\n",
       " IBRAVL is Equal Zero\n => In file: unknown.kxf, line: 2\n\n => PROGRAM VALSUM finished in error!"},
      {"order", "CELL 5.4625 5.4625 5.4625 90 90 90\n\nSPGR P 7 7 7\nATOM Ca1 Ca2+ 0 0 0\n",
       " => Wrong space group symbol: P 7 7 7\n => In file: order.kxf, line: 3\n"},
      {"fused", "CELL 5.4625 5.4625 5.4625 90 90 90\nSPACEG Pnma9\nATOM Ca1 Ca2+ 0 0 0\n",
       " => Wrong space group symbol: Pnma9\n => In file: fused.kxf, line: 2\n"},
      // A CIF value that is a real but no finite one reads as 0 in the CIF reader.
      {"nanx", nan_x.c_str(), " => File nanx.cif, line 16: the value NaN of _atom_site_fract_x is no finite number\n", ".cif"},
      {"nanu", nan_u.c_str(), " => File nanu.cif, line 17: the value nan(2) of _atom_site_U_iso_or_equiv is no finite number\n",
       ".cif"},
      {"infbeta", inf_beta.c_str(),
       " => File infbeta.cif, line 26: the value -inf of _atom_site_aniso_beta_33 is no finite number\n", ".cif"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = scratch("bad");
    if (c.content) write_file(dir / (std::string(c.name) + c.extension), c.content);
    write_file(dir / (std::string(c.name) + ".bvs"), "earlier listing\n");
    const Run_Result r = run_tool(VALSUM_EXE, dir, {c.name});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("Normal End"), std::string::npos);
    EXPECT_EQ(r.output.find(" => File:"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / (std::string(c.name) + ".bvs")), "earlier listing\n");
    fs::remove_all(dir);
  }
  // A far coordinate, a value that is no number: the run goes on with what the reader read.
  for (const char* content :
       {"CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 1e30 0 0\nATOM F1 F1- 0.25 0.25 0.25\n",
        "CELL 5.4625 5.4625 5.4625 90 90 90\nSPGR F m -3 m\nATOM Ca1 Ca2+ 0 0 0 0.5 0.02\n"
        "ATOM F1 F1- 0.25 0.25 0.25 0.5 abc\n"}) {
    SCOPED_TRACE(content);
    const fs::path dir = scratch("taken");
    write_file(dir / "t.kxf", content);
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"t"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(read_file(dir / "t.bvs").find(" => Normal End of: PROGRAM VALSUM "), std::string::npos);
    fs::remove_all(dir);
  }
  // End of input where the code is asked for: an error, not a run that ended well.
  const fs::path dir = scratch("eof");
  const Run_Result r = run_tool(VALSUM_EXE, dir, {}, "");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(" => No code given: end of input"), std::string::npos) << r.output;
  fs::remove_all(dir);
}

// A CIF line longer than a CIF line may hold (an atom label of 10,000 characters) is named by
// its line; a loop row that is really short is still the loop's fault.
TEST(ValsumProgram, OverlongCifLineIsNamedByItsLine) {
  const std::string head =
      "data_NaCl\n_cell_length_a 5.6402\n_cell_length_b 5.6402\n_cell_length_c 5.6402\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {head + "Na" + std::string(10000, 'x') + " Na 0 0 0\nCl1 Cl 0.5 0.5 0.5\n",
       " => File nacl.cif, line 15: the line holds 10011 characters, more than the 2048 a CIF line may hold"},
      {head + "Na1 Na 0 0 0\nCl1 Cl 0.5 0.5\n", "loop_ whose values do not fill its last row"},
  };
  for (const auto& [content, message] : cases) {
    SCOPED_TRACE(message);
    const fs::path dir = scratch("long_label");
    write_file(dir / "nacl.cif", content);
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"nacl"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(message), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(dir / "nacl.bvs"));
    fs::remove_all(dir);
  }
}

}  // namespace

namespace {

TEST(ValsumProgram, ShippedExampleRuns) {
  const fs::path dir = scratch("example");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "valsum_fluorite", dir, fs::copy_options::recursive);
  const Run_Result r = run_tool(VALSUM_EXE, dir, {"fluorite"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string listing = read_file(dir / "fluorite.bvs");
  EXPECT_NE(listing.find(" Bond type: CA - F       Num:    8\n  Num. Bonds         Distance\n"
                         "     8                  2.3653"),
            std::string::npos);
  EXPECT_NE(listing.find(" Coordination number:   8"), std::string::npos);
  const auto sums = summary_sums(dir / "fluorite_sum.bvs");
  const double d = 5.4625 * std::sqrt(3.0) / 4;
  EXPECT_NEAR(sums.at("Ca1"), 8 * std::exp((1.842 - d) / 0.37), 0.002);
  EXPECT_NEAR(sums.at("F1"), 4 * std::exp((1.842 - d) / 0.37), 0.002);
  // The map of the test ion F-1 leaves out the F sites: at the F site (1/4, 1/4, 1/4 of the
  // 16-point grid) it holds the F site's sum, from its four Ca neighbours alone.
  std::ifstream map(dir / "fluorite.map");
  std::string line;
  std::vector<double> values;
  for (int k = 0; std::getline(map, line); ++k)
    if (k >= 4)
      for (std::size_t c = 0; c + 12 <= line.size(); c += 12) values.push_back(std::stod(line.substr(c, 12)));
  ASSERT_EQ(values.size(), 16u * 16u * 16u);
  // Element (iz, ix, iy) is at (iy*16 + ix)*16 + iz.
  EXPECT_NEAR(values[(4 * 16 + 4) * 16 + 4], 0.972, 0.0005);
  EXPECT_NEAR(values[(4 * 16 + 4) * 16 + 4], sums.at("F1"), 0.001);
}

}  // namespace

namespace {

// Numbers after those a keyword takes are not read: the line acts as without them.
TEST(ValsumProgram, FurtherNumbersOfAKeywordLineAreIgnored) {
  const fs::path dir = scratch("extra");
  for (const char* keywords : {"DISTAN\nDMAX 2.5 0\n", "DISTAN 1\nDMAX 2.5 0 1\nVDIST 2\n"}) {
    write_file(dir / "f.kxf", fluorite_kxf(keywords));
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    EXPECT_EQ(r.status, 0) << r.output;
    // Ca - F at 2.365 is within 2.5, F - F at 2.731 is not.
    const std::string listing = read_file(dir / "f.bvs");
    EXPECT_NE(listing.find(" Bond type: CA - F       Num:    8"), std::string::npos) << keywords;
    EXPECT_EQ(listing.find(" Bond type: F - F"), std::string::npos) << keywords;
  }
  fs::remove_all(dir);
}

// A file the run would write that is the structure file itself (a link, another name of it)
// is refused before anything is written.
TEST(ValsumProgram, OutputThatIsTheInputFileIsRefused) {
  const std::string kxf = fluorite_kxf("RESTR\n");
  const std::string cif =
      "data_f\n_cell_length_a 5.4625\n_cell_length_b 5.4625\n_cell_length_c 5.4625\n"
      "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nCa1 Ca2+ 0 0 0\nF1 F1- 0.25 0.25 0.25\n";
  const struct {
    const char* input;
    const char* output;
    bool hard;
  } cases[] = {{"f.kxf", "f.bvs", false},
               {"f.kxf", "f_sum.bvs", true},
               {"f.kxf", "f.map", false},
               {"f.kxf", "KSX_Restraints.tpcr", true},
               {"f.cif", "KXF_file.kxf", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output);
    const fs::path dir = scratch("same");
    const std::string content = std::string(c.input) == "f.cif" ? cif : kxf;
    write_file(dir / c.input, content);
    if (c.hard)
      fs::create_hard_link(dir / c.input, dir / c.output);
    else
      fs::create_symlink(c.input, dir / c.output);
    const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" => The output file " + std::string(c.output) + " is the input file " + c.input +
                            ": nothing is written"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(read_file(dir / c.input), content);
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
  // Two results that are one file (the summary a link onto the listing of an earlier run).
  const fs::path dir = scratch("same");
  write_file(dir / "f.kxf", kxf);
  write_file(dir / "f.bvs", "earlier listing\n");
  fs::create_symlink("f.bvs", dir / "f_sum.bvs");
  const Run_Result r = run_tool(VALSUM_EXE, dir, {"f"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.output.find(" => The output files f.bvs and f_sum.bvs are one file: nothing is written"), std::string::npos)
      << r.output;
  EXPECT_EQ(read_file(dir / "f.bvs"), "earlier listing\n");
  EXPECT_TRUE(temporaries(dir).empty());
  fs::remove_all(dir);
}

}  // namespace
