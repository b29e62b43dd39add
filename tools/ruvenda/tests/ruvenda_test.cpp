// ruvenda: molecules placed in the frame of three points against the geometry computed here,
// the rigid-body blocks read back by the refinement program's control-file reader, file names
// and bad input.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "tools/testing/tool_run.h"

namespace {

using namespace tool_tests;
using Vec3 = std::array<double, 3>;

const double cell[3] = {10.0, 11.0, 12.0};
const Vec3 atoms_f[3] = {{0.10, 0.20, 0.30}, {0.19, 0.21, 0.31}, {0.12, 0.28, 0.27}};
const Vec3 frame_pts[3] = {{0.11, 0.22, 0.40}, {0.25, 0.18, 0.33}, {0.10, 0.20, 0.30}};

const std::string water =
    "TITLE frame test\nCELL 10.0 11.0 12.0 90 90 90\n"
    "MOLE 3 water F\n"
    "O1   O   0.10 0.20 0.30\n"
    "H1   H   0.19 0.21 0.31\n"
    "H2   H   0.12 0.28 0.27\n"
    "Xyz_Frame 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30\n";

Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
Vec3 cross(const Vec3& u, const Vec3& v) {
  return {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
}
Vec3 unit(const Vec3& a) {
  const double n = std::sqrt(dot(a, a));
  return {a[0] / n, a[1] / n, a[2] / n};
}
Vec3 cart(const Vec3& f) { return {f[0] * cell[0], f[1] * cell[1], f[2] * cell[2]}; }

// Internal Cartesian coordinates of the atoms: z along P1 - P3, x in the plane of P1 - P3 and
// P2 - P3, origin P3.
std::vector<Vec3> internal_coordinates() {
  const Vec3 z = unit(cart(sub(frame_pts[0], frame_pts[2])));
  const Vec3 y = unit(cross(z, unit(cart(sub(frame_pts[1], frame_pts[2])))));
  const Vec3 x = cross(y, z);
  std::vector<Vec3> out;
  for (const Vec3& a : atoms_f) {
    const Vec3 d = cart(sub(a, frame_pts[2]));
    out.push_back({dot(d, x), dot(d, y), dot(d, z)});
  }
  return out;
}

// The atom lines of the block under the title: per atom its numbers, line by line.
std::vector<std::vector<std::vector<double>>> block(const std::string& report, const std::string& title) {
  std::vector<std::vector<std::vector<double>>> atoms;
  const auto at = report.find(title + "\n");
  if (at == std::string::npos) return atoms;
  const auto lines = lines_of(report.substr(at));
  for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) {
    const bool head = lines[i][0] != ' ';
    std::istringstream in(head ? lines[i].substr(10) : lines[i]);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (head) atoms.emplace_back();
    atoms.back().push_back(v);
  }
  return atoms;
}

TEST(RuvendaProgram, FrameMoleculeInAllDescriptions) {
  const fs::path dir = scratch("frame");
  write_file(dir / "mol.kxf", water);
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"mol"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" => Number of molecules read:  1"), std::string::npos);
  EXPECT_NE(r.output.find("        Name of molecule # 1: water"), std::string::npos);
  const std::string report = read_file(dir / "mol.tpcr");
  const auto xc = internal_coordinates();

  const auto cartesian = block(report, " => Cartesian internal coordinates xc,yc,zc");
  const auto spherical = block(report, " => Spherical internal coordinates r,the,phi");
  const auto zmatrix = block(report, " => Z-matrix type: distance - bond angle - torsion angle");
  ASSERT_EQ(cartesian.size(), 3u) << report;
  ASSERT_EQ(spherical.size(), 3u);
  ASSERT_EQ(zmatrix.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // The fractional columns are the input atoms; the internal ones their place in the frame.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(cartesian[i][0][c], atoms_f[i][c], 1e-5);
    const auto& coords = cartesian[i][i == 0 ? 2 : 2];
    EXPECT_NEAR(coords[0], xc[i][0], 1e-4);
    EXPECT_NEAR(coords[1], xc[i][1], 1e-3);
    EXPECT_NEAR(coords[2], xc[i][2], 1e-3);
    const double rr = std::sqrt(dot(xc[i], xc[i]));
    const auto& sph = spherical[i][2];
    EXPECT_NEAR(sph[0], rr, 1e-4);
    if (rr > 0) {
      EXPECT_NEAR(sph[1], std::acos(xc[i][2] / rr) * 180 / M_PI, 1e-3);
      EXPECT_NEAR(sph[2], std::atan2(xc[i][1], xc[i][0]) * 180 / M_PI, 1e-3);
    }
  }
  // Z-matrix: the distance and bond angle of each atom to its references.
  for (int i = 1; i < 3; ++i) {
    const auto& head = zmatrix[i][0];
    ASSERT_GE(head.size(), 8u);
    const int n1 = static_cast<int>(head[5]);
    ASSERT_TRUE(n1 >= 1 && n1 <= i);
    EXPECT_NEAR(zmatrix[i][2][0], std::sqrt(dot(sub(xc[i], xc[n1 - 1]), sub(xc[i], xc[n1 - 1]))), 1e-4);
    const int n2 = static_cast<int>(head[6]);
    if (n2 >= 1) {
      const Vec3 a = sub(xc[i], xc[n1 - 1]), b = sub(xc[n2 - 1], xc[n1 - 1]);
      EXPECT_NEAR(zmatrix[i][2][1], std::acos(dot(a, b) / std::sqrt(dot(a, a) * dot(b, b))) * 180 / M_PI, 1e-3);
    }
  }
  // Kind and P6 of the first atoms.
  EXPECT_EQ(cartesian[0][2].back(), 1);
  EXPECT_EQ(spherical[0][2].back(), 0);
  EXPECT_EQ(zmatrix[0][2].back(), 3);
  EXPECT_EQ(zmatrix[0][0][5], 4.0);
  EXPECT_TRUE(temporaries(dir).empty());
}

// A control file around the atom lines of a rigid-body phase of n atoms (P 1).
std::string control_file(const std::string& atom_lines, int n) {
  std::ostringstream nat;
  nat << std::setw(4) << n;
  return "Rigid body from the converter\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
         "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1\n"
         "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
         "   0   0   1   0   1   0   4   0   0   3  12   0   0   0   0   0   0\n"
         " 1.540560 1.544330  0.50000   60.000 10.0000  0.8000  0.0000   40.00    0.0000  0.0000\n"
         " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.025000   160.0000   0.000   0.000\n"
         "        0.00       10.00\n"
         "    0    !Number of refined parameters\n"
         " -0.0200   0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "  150.000   -20.000   10.000   0.000   0.000   0.000\n"
         "     0.00      0.00     0.00    0.00    0.00    0.00\n"
         "Molecule\n"
         "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" +
         nat.str() + "   0   0 0.0 0.0 1.0   4   0   0   0   0        0.00   0   7   0\n"
         "P 1\n" + atom_lines +
         "  1.0000       0.10000   0.00000   0.00000   0.00000   0.00000       0\n"
         "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
         "   0.008000  -0.005000   0.005000   0.000000   0.050000   0.000000   0.000000    0\n"
         "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
         "  10.000000  11.000000  12.000000  90.000000  90.000000  90.000000\n"
         "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.01000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00     0.00     0.00\n"
         "     10.000      160.000       1\n";
}

TEST(RuvendaProgram, BlocksReadByTheControlFileReaderGiveTheSameMolecule) {
  auto& J = tavrel::job::Current();
  const fs::path dir = scratch("reader");
  write_file(dir / "mol.kxf", water);
  ASSERT_EQ(run_tool(RUVENDA_EXE, dir, {"mol"}).status, 0);
  const std::string report = read_file(dir / "mol.tpcr");
  const auto xc = internal_coordinates();
  const struct {
    const char* title;
    int kind;
  } blocks[] = {{" => Cartesian internal coordinates xc,yc,zc", 1},
                {" => Spherical internal coordinates r,the,phi", 0},
                {" => Z-matrix type: distance - bond angle - torsion angle", 3}};
  for (const auto& b : blocks) {
    SCOPED_TRACE(b.title);
    // The block as it stands in the report: the lines after its two comment lines.
    const auto at = report.find(std::string(b.title) + "\n");
    ASSERT_NE(at, std::string::npos);
    const auto lines = lines_of(report.substr(at));
    std::string atom_lines;
    for (std::size_t i = 4; i < lines.size() && !lines[i].empty(); ++i) atom_lines += lines[i] + "\n";

    using namespace tavrel;
    const fs::path here = fs::current_path();
    ASSERT_EQ(chdir(dir.c_str()), 0);
    write_file("data.dat", "");
    write_file("job.pcr", control_file(atom_lines, 3));
    std::vector<std::string> messages;
    J.Status.Message_Output = [&](tavrel::job::Refinement_Job&, const std::string& l) { messages.push_back(l); };
    J.Status.File_Names.fill("");
    J.Status.File_Names(0) = "job";
    J.Status.Data_Ext.fill("");
    J.Status.File_Names(1) = "data";
    J.Status.Data_Ext(1) = ".dat";
    ASSERT_EQ(file_units::open(Pcr_Unit, "job.pcr", file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File(J);
    file_units::close(Pcr_Unit);
    J.Status.Message_Output = nullptr;
    ASSERT_EQ(chdir(here.c_str()), 0);
    std::string all;
    for (const auto& m : J.Reader.Pcr_Messages) all += m + "\n";
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << all;

    EXPECT_EQ(J.Control.Atom_Coord_Type(1), b.kind);
    for (int a = 1; a <= 3; ++a) {
      for (int c = 1; c <= 3; ++c) EXPECT_NEAR(J.Control.Atom_Params.Value(a, c), atoms_f[a - 1][c - 1], 1e-5);
      if (b.kind == 1) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(J.Control.Atom_Params.Value(a, 9 + c), xc[a - 1][c], 1e-3);
      }
      if (b.kind == 0) {
        EXPECT_NEAR(J.Control.Atom_Params.Value(a, 9), std::sqrt(dot(xc[a - 1], xc[a - 1])), 1e-4);
      }
    }
    // The centre of the body is P3.
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(J.Control.Atom_Params.Value(1, 12 + c), frame_pts[2][c], 1e-5);
    Deallocate_Global_Arrays(job::Current());
  }
}

// A conversion that fails in a frame leaves its description out; the failure of the third
// conversion is reported, and the run ends with its report written.
TEST(RuvendaProgram, FailedConversionInAFrameIsReported) {
  const std::string frame = "XYZ_FRAME 0 0 1  1 0 0  0 0 0\n";
  const std::string water_atoms = "O1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n";
  struct Case {
    const char* what;
    std::string content;
    const char* message;
  };
  const Case cases[] = {
      {"two atoms", "MOLE 2 pair C\nC1 C 0.0 0.0 0.0\nC2 C 1.5 0.0 0.0\n" + frame,
       " => ERROR for Molecule # 1\n    Error in Cartesian_to_Zmatrix: You need at least three atoms"},
      {"one atom", "MOLE 1 single F\nO1 O 0.1 0.2 0.3\n" + frame, " => ERROR for Molecule # 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("failed");
    // The second molecule, without a frame, is converted too.
    write_file(dir / "two.kxf", "CELL 10 10 10 90 90 90\n" + c.content + "MOLE 3 water F\n" + water_atoms);
    const Run_Result r = run_tool(RUVENDA_EXE, dir, {"two.kxf", "out.txt"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(" => No XYZ_Frame instruction has been given for molecule #2"), std::string::npos);
    EXPECT_NE(r.output.find(" => Program finished ... see output file: out.tpcr"), std::string::npos);
    const std::string report = read_file(dir / "out.tpcr");
    EXPECT_NE(report.find(" => ERROR for Molecule # 1"), std::string::npos);
    EXPECT_NE(report.find(" => OUTPUT MOLECULE # 1"), std::string::npos);
    fs::remove_all(dir);
  }
}

TEST(RuvendaProgram, NamesOfTheFiles) {
  struct Case {
    std::vector<std::string> args;
    const char* input;
    const char* report;
  };
  const Case cases[] = {
      {{"mol"}, "mol.kxf", "mol.tpcr"},
      {{"mol.kxf", "out.txt"}, "mol.kxf", "out.tpcr"},
      {{"mol.kxf", "out"}, "mol.kxf", "out.tpcr"},
      // The code is the file's own name up to its first dot, not the text before a folder's dot.
      {{"run.1/mol.kxf"}, "run.1/mol.kxf", "run.1/mol.tpcr"},
      // A dot in a folder's name is a dot of the input name: no ".kxf" is added.
      {{"run.1/mol"}, "run.1/mol", "run.1/mol.tpcr"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const fs::path dir = scratch("names");
    fs::create_directories(dir / "run.1");
    write_file(dir / c.input, water);
    const Run_Result r = run_tool(RUVENDA_EXE, dir, c.args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_TRUE(fs::exists(dir / c.report));
    EXPECT_FALSE(fs::exists(dir / "run.tpcr"));
  }
  const fs::path dir = scratch("prompts");
  write_file(dir / "mol.kxf", water);
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {}, "mol\nres\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.output.find(" =>  Input Data File (.kxf ): "), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "res.tpcr"));
}

TEST(RuvendaProgram, BadInputIsReported) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> content;  // of bad.kxf, none for no file
    const char* message;
    const char* report;  // the report afterwards: the earlier one, or empty once opened
  };
  const char* earlier = "earlier report\n";
  const Case cases[] = {
      {{"a", "b", "c"}, "", " => No molecule is loaded!... program interrupted!", earlier},
      {{"bad"}, std::nullopt, " => Error opening file: bad.kxf", earlier},
      {{"bad"}, "<dir>", " => Error opening file: bad.kxf (Is a directory)", earlier},
      // A FIFO is refused without being opened: it would wait for a writer.
      {{"bad"}, "<fifo>", " => Error opening file: bad.kxf (not a regular file)", earlier},
      {{"bad"}, "CELL 10 10 10 90 90 90\n", "  Error in read_molecule: ", ""},
      {{"bad"}, "MOLE x water F\nO1 O 0 0 0\n", "Error reading the number of atoms in a molecule", ""},
      {{"bad"}, "MOLE 2 water Q\nO1 O 0 0 0\n", "Coordinates Type for Molecule Unknown!", ""},
      {{"bad"}, "", " => No molecule is loaded!... program interrupted!\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path dir = scratch("bad");
    if (c.content == "<dir>")
      fs::create_directories(dir / "bad.kxf");
    else if (c.content == "<fifo>")
      ASSERT_EQ(mkfifo((dir / "bad.kxf").c_str(), 0600), 0);
    else if (c.content)
      write_file(dir / "bad.kxf", *c.content);
    write_file(dir / "bad.tpcr", earlier);
    const Run_Result r = run_tool(RUVENDA_EXE, dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" => File:"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / "bad.tpcr"), c.report);
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

TEST(RuvendaProgram, WithoutACellAZmatrixIsListedThreeTimes) {
  const fs::path dir = scratch("nocell");
  write_file(dir / "z.kxf", "MOLE 3 zm Z\nC1 C 0 0 0\nC2 C 1.5 0 0\nC3 C 1.5 109.5 0 2 1 0\n");
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"z"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" => No cell given! ... program interrupted!"), std::string::npos);
  const std::string report = read_file(dir / "z.tpcr");
  int listings = 0;
  for (std::size_t p = 0; (p = report.find(" =>  MOLECULE of name :  zm", p)) != std::string::npos; ++p) ++listings;
  EXPECT_EQ(listings, 3);
}

}  // namespace

namespace {

TEST(RuvendaProgram, ShippedExampleWritesItsThreeBlocks) {
  const fs::path dir = scratch("example");
  fs::copy(fs::path(KSX_EXAMPLES_DIR) / "ruvenda_water", dir, fs::copy_options::recursive);
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"water"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "water.tpcr");
  // The example is the molecule of the tests above.
  const auto xc = internal_coordinates();
  const auto cartesian = block(report, " => Cartesian internal coordinates xc,yc,zc");
  ASSERT_EQ(cartesian.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(cartesian[i][2][0], xc[i][0], 1e-4);
  EXPECT_EQ(block(report, " => Spherical internal coordinates r,the,phi").size(), 3u);
  EXPECT_EQ(block(report, " => Z-matrix type: distance - bond angle - torsion angle").size(), 3u);
}

}  // namespace

namespace {

TEST(RuvendaProgram, TenMoleculesAtMostAndFrameLinesOfTheirOwnBlock) {
  const std::string atoms = "O1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n";
  const std::string frame = "XYZ_FRAME 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30\n";
  // A frame line before the first block is nobody's; a frame line in lower case after the
  // second block belongs to it.
  std::string text = "CELL 10 11 12 90 90 90\n" + frame;
  for (int i = 1; i <= 11; ++i) {
    text += "MOLE 3 m" + std::to_string(i) + " F\n" + atoms;
    if (i == 2) text += "xyz_frame 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30\n";
  }
  const fs::path dir = scratch("eleven");
  write_file(dir / "m.kxf", text);
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"m"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_NE(r.output.find(" => Number of molecules read: 10"), std::string::npos);
  EXPECT_NE(r.output.find("        Name of molecule #10: m10"), std::string::npos);
  EXPECT_EQ(r.output.find("m11"), std::string::npos);
  const std::string report = read_file(dir / "m.tpcr");
  EXPECT_EQ(report.find(" => INPUT MOLECULE # 1"), std::string::npos);
  EXPECT_NE(report.find(" => INPUT MOLECULE # 2"), std::string::npos);
  EXPECT_EQ(report.find(" => INPUT MOLECULE # 3"), std::string::npos);
  EXPECT_EQ(block(report, " => Cartesian internal coordinates xc,yc,zc").size(), 3u);
  EXPECT_NE(r.output.find(" => No XYZ_Frame instruction has been given for molecule #1\n"), std::string::npos);
}

}  // namespace

namespace {

TEST(RuvendaProgram, TabsSeparateWordsAsBlanksDo) {
  std::string tabbed = water;
  for (const char* at : {"CELL 10.0", "0.28 0.27", "0.22 0.40", "H1   H"}) {
    const auto p = tabbed.find(at);
    ASSERT_NE(p, std::string::npos) << at;
    tabbed[tabbed.find(' ', p)] = '\t';
  }
  tabbed = "\t" + tabbed;
  const fs::path dir = scratch("tabs");
  write_file(dir / "blanks.kxf", water);
  write_file(dir / "tabs.kxf", tabbed);
  ASSERT_EQ(run_tool(RUVENDA_EXE, dir, {"blanks"}).status, 0);
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"tabs"});
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string report = read_file(dir / "tabs.tpcr");
  EXPECT_EQ(report, read_file(dir / "blanks.tpcr"));
  EXPECT_EQ(block(report, " => Cartesian internal coordinates xc,yc,zc").size(), 3u);
}

TEST(RuvendaProgram, AnOutputThatIsTheInputIsRefused) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* other;  // a second name of mol.kxf, made before the run
    bool hard = false;
  };
  const Case cases[] = {
      // The report takes the input's name when the input's extension is .tpcr.
      {"same name", {"mol.tpcr"}, "mol.tpcr"},
      {"symbolic link", {"mol.kxf", "out"}, "out.tpcr"},
      {"hard link", {"mol.kxf", "out"}, "out.tpcr", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = scratch("same");
    write_file(dir / "mol.kxf", water);
    if (std::string(c.other) == "mol.tpcr")
      fs::rename(dir / "mol.kxf", dir / "mol.tpcr");
    else if (c.hard)
      fs::create_hard_link(dir / "mol.kxf", dir / c.other);
    else
      fs::create_symlink("mol.kxf", dir / c.other);
    const Run_Result r = run_tool(RUVENDA_EXE, dir, c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(" => Error: the output file " + std::string(c.other) + " is the input file " + c.args[0] +
                            "; nothing is written"),
              std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / c.other), water);
    if (!c.hard && std::string(c.other) != "mol.tpcr") {
      EXPECT_TRUE(fs::is_symlink(dir / c.other));
    }
    EXPECT_TRUE(temporaries(dir).empty());
  }
}

// Lines the program cannot read are passed over without a word: an XYZ_Frame line of eight
// numbers gives no frame, an unreadable CELL line no cell, the last readable CELL line is the
// cell, and a block that cannot be read ends the reading with the molecules read before it.
TEST(RuvendaProgram, LinesThatCannotBeReadAreIgnored) {
  const fs::path dir = scratch("ignored");
  write_file(dir / "mol.kxf",
             "TITLE keywords\nDMAX 3.2\nCELL 8 8 8 90 90 90\nCELL 10.0 11.0 12.0 90 90 90\nCELL x 1 1 90 90 90\n"
             "MOLE 3 water F\nO1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n"
             "XYZ_Frame 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20\n"
             "MOLE 3 second F\nO1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n"
             "XYZ_Frame 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30 further text\n"
             "MOLE three third F\nO1 O 0.1 0.2 0.3\n");
  const Run_Result r = run_tool(RUVENDA_EXE, dir, {"mol"});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find(" => Line "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" => Number of molecules read:  2"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find(" => No XYZ_Frame instruction has been given for molecule #1"), std::string::npos);
  EXPECT_EQ(r.output.find(" => No XYZ_Frame instruction has been given for molecule #2"), std::string::npos);
  const std::string report = read_file(dir / "mol.tpcr");
  EXPECT_NE(report.find(" => INPUT MOLECULE # 2"), std::string::npos);
  EXPECT_NE(report.find("11.0000"), std::string::npos) << report;
  fs::remove_all(dir);
}

}  // namespace

namespace {

// A cell that is no cell ends the run with exit status 1, naming its file, line and reason;
// nothing is written, an earlier report stays as it was, also where an accepted cell came first.
TEST(RuvendaProgram, ARefusedCellEndsTheRun) {
  struct Case {
    std::string cells;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"CELL 10.0 11.0 12.0 90 90 90\nCELL 4 4 4 120 120 120\nCELL 8 8 8 90 90 90\n", 3, "Bad cell parameters"},
      {"CELL 5 6 7 150 150 150\n", 2, "Bad cell parameters"},
      {"CELL 0 6 7 90 90 90\n", 2, "Bad cell parameters"},
      {"CELL -5 5 5 90 90 90\n", 2, "a cell length is not positive"},
      {"CELL -5 -5 5 90 90 90\n", 2, "a cell length is not positive"},
      {"CELL 5 5 5 90 90 270\n", 2, "a cell angle is not below 180 degrees"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cells);
    const fs::path dir = scratch("badcell");
    write_file(dir / "mol.kxf", "TITLE cells\n" + c.cells + "MOLE 3 water F\nO1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\n"
                                "H2 H 0.12 0.28 0.27\nXYZ_FRAME 0 0 1  1 0 0  0 0 0\n");
    write_file(dir / "mol.tpcr", "earlier report\n");
    const Run_Result r = run_tool(RUVENDA_EXE, dir, {"mol"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(" => File mol.kxf, line " + std::to_string(c.line) + ": the cell is refused (" + c.reason + ")\n"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("program interrupted!"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("ERROR"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / "mol.tpcr"), "earlier report\n");
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

}  // namespace

namespace {

// Values that are no numbers end the run with exit status 1, naming the file and the line: a
// NUL byte, an atom number that is nan, inf or beyond the range of a real (the block reader
// would take the coordinates as 0), coordinates or frame points so large that the conversions
// give no finite numbers, and frame points that give no frame. Nothing is written; an earlier
// report stays.
TEST(RuvendaProgram, ValuesThatAreNoNumbersEndTheRun) {
  const std::string frame = "XYZ_Frame 0.11 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30\n";
  auto water_with = [&](const std::string& o1) {
    return "CELL 10.0 11.0 12.0 90 90 90\nMOLE 3 water F\n" + o1 + "\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n" + frame;
  };
  auto water_framed = [](const std::string& points) {
    return "CELL 10.0 11.0 12.0 90 90 90\nMOLE 3 water F\nO1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\n"
           "H2 H 0.12 0.28 0.27\nXYZ_Frame " + points;
  };
  struct Case {
    std::string content;
    std::string message;
  };
  const Case cases[] = {
      {water_with(std::string("O1 O 0.1\0 0.20 0.30", 19)), " => File m.kxf, line 3: the line holds a NUL byte"},
      {water_with("O1 O nan 0.20 0.30"), " => File m.kxf, line 3: nan is no finite number"},
      {water_with("O1 O 0.10 0.20 0.30 -Inf"), " => File m.kxf, line 3: -Inf is no finite number"},
      {water_with("O1 O 0.10 1e999 0.30"), " => File m.kxf, line 3: 1e999 is no finite number"},
      {water_with("O1 O 1e308 0.20 0.30"), " => File m.kxf, line 3: the coordinates of atom O1 give no finite result"},
      {"CELL 10 11 12 90 90 90\nMOLE 3 water F\nO1 O 0.10 0.20 0.30\nH1 H 0.19 0.21 0.31\nH2 H 0.12 0.28 0.27\n"
       "XYZ_Frame 1e308 0.22 0.40  0.25 0.18 0.33  0.10 0.20 0.30\n",
       " => File m.kxf, line 6: the frame points give no finite frame"},
      // Frame points of which two coincide, or three on one line exactly, give no frame.
      {water_framed("0.10 0.20 0.30  0.25 0.18 0.33  0.10 0.20 0.30\n"),
       " => File m.kxf, line 6: two of the frame points coincide or the three lie on one line: they give no frame"},
      {water_framed("0.11 0.22 0.40  0.10 0.20 0.30  0.10 0.20 0.30\n"),
       " => File m.kxf, line 6: two of the frame points coincide or the three lie on one line: they give no frame"},
      {water_framed("0.25 0.18 0.33  0.25 0.18 0.33  0.10 0.20 0.30\n"),
       " => File m.kxf, line 6: two of the frame points coincide or the three lie on one line: they give no frame"},
      {water_framed("0.5 0 0  0.25 0 0  0 0 0\n"),
       " => File m.kxf, line 6: two of the frame points coincide or the three lie on one line: they give no frame"},
      // Without a cell the Z-matrix is converted without a frame.
      {"MOLE 3 zm Z\nC1 C 0 0 0\nC2 C 1e200 0 0\nC3 C 1.5 109.5 0 2 1 0\n",
       " => File m.kxf, line 3: the coordinates of atom C2 give no finite result"},
      // The line is found as the block reader takes the lines: comments passed over, the codes
      // line of an atom that ends in VARY, the second block.
      {water_with("O1 O 0.10 0.20 0.30") + "MOLE 3 second F\n! a comment\nO1 O 0.1 0.2 0.3 VARY\n0 0 0\n"
                                           "H1 H 0.19 0.21 NaN\nH2 H 0.12 0.28 0.27\n",
       " => File m.kxf, line 11: NaN is no finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const fs::path dir = scratch("nonumber");
    write_file(dir / "m.kxf", c.content);
    write_file(dir / "m.tpcr", "earlier report\n");
    const Run_Result r = run_tool(RUVENDA_EXE, dir, {"m"});
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.message + "\n"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find(" => Program finished"), std::string::npos) << r.output;
    EXPECT_EQ(read_file(dir / "m.tpcr"), "earlier report\n");
    EXPECT_TRUE(temporaries(dir).empty());
    fs::remove_all(dir);
  }
}

}  // namespace
