// The powder-pattern calculator: peak shape, structure factors against a direct sum, the
// pattern and its file read back, the supercell, and the job file.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/varnel/varnel.h"
#include "tests/scratch_folders.h"

namespace fs = std::filesystem;
using namespace varnel;

namespace {

// Runs each test in its own empty folder: the job's files are named without folder.
class VarnelInFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    // The test name and the process id together keep tests, and copies of the test program running
    // side by side, out of each other's folders.
    dir_ = scratch_folders::make(fs::path(testing::TempDir()) /
                                 ("varnel_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                  "_" + std::to_string(::getpid())));
    fs::current_path(dir_);
    Set_Start_Values(d.job);
    // Messages that would open a box are collected instead, so a test can check their number,
    // order and text. The lambda holds this, which is valid because d and messages belong to the
    // same fixture.
    d.error_box = [this](const std::string& m) { messages.push_back(m); };
  }
  void TearDown() override { fs::current_path(old_); }

  void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

  // The template job, written and read back as the Template command does.
  void load_template() {
    // A fatal assertion leaves only this helper, not the test that called it. The reader gets no
    // file name here: it works on what the writer left in d, so the write has to come first.
    ASSERT_TRUE(Write_Varnel_Template(d, "SrTiO3_Template.kxf"));
    Read_Varnel_Input(d);
    ASSERT_EQ(d.state, 0) << (messages.empty() ? "" : messages.back());
  }

  Varnel_Data d;
  std::vector<std::string> messages;
  fs::path old_, dir_;
};

// The calculated-pattern file parsed back: header reals and the values.
struct Pattern_File {
  std::string title;
  double start = 0, step = 0, end = 0;
  std::vector<double> y;
};
// Reads the title line, then the line with start, step and end, then numbers until one fails to
// parse. A file that cannot be opened gives an empty title, zeros and no values instead of an
// error, so callers check the number of points.
Pattern_File read_pattern(const std::string& name) {
  Pattern_File p;
  std::ifstream in(name);
  std::getline(in, p.title);
  std::string l;
  std::getline(in, l);
  std::istringstream(l) >> p.start >> p.step >> p.end;
  for (double v; in >> v;) p.y.push_back(v);
  return p;
}

// Neutron scattering lengths (10^-12 cm) of Sr, Ti and O, and the full content of the SrTiO3 cell.
struct Site { double b; double biso; std::array<double, 3> x; };
// All five atoms are listed, with the three oxygens written out, so the direct sum needs no
// symmetry operations and stays independent of the library's.
std::vector<Site> srtio3_cell() {
  const double bsr = 0.702, bti = -0.3438, bo = 0.5803;
  return {{bsr, 0.44, {0.5, 0.5, 0.5}}, {bti, 0.34, {0, 0, 0}}, {bo, 0.53, {0.5, 0, 0}},
          {bo, 0.53, {0, 0.5, 0}},      {bo, 0.53, {0, 0, 0.5}}};
}
std::complex<double> direct_f(const std::array<int, 3>& h, double stl) {
  std::complex<double> f;
  for (const auto& s : srtio3_cell()) {
    const double arg = 2 * M_PI * (h[0] * s.x[0] + h[1] * s.x[1] + h[2] * s.x[2]);
    f += s.b * std::exp(-s.biso * stl * stl) * std::complex<double>(std::cos(arg), std::sin(arg));
  }
  return f;
}

}  // namespace

TEST(VarnelPeak, PseudoVoigtHasUnitAreaAndHalfHeightAtHalfWidth) {
  for (double eta : {1e-6, 0.25, 0.5, 1.0}) {
    const double h = 0.3;
    double area = 0.0;
    const double dx = 1e-3;
    // The sum has to run this far because of the Lorentzian tails: at eta 1 the part beyond 3000
    // widths on both sides is about 1 / (3000 pi) = 1.1e-4, just inside the tolerance of 2e-4.
    for (double x = -3000 * h; x <= 3000 * h; x += dx) area += Pseudo_Voigt_Value(x, {h, eta}) * dx;
    EXPECT_NEAR(area, 1.0, 2e-4) << "eta " << eta;
    EXPECT_NEAR(Pseudo_Voigt_Value(h / 2, {h, eta}) / Pseudo_Voigt_Value(0, {h, eta}), 0.5, 1e-6);
  }
}

TEST(VarnelPeak, HalfRangeFactorFollowsTheRoundedMixing) {
  // The pairs stand close to both sides of each step. They agree with rounding to one decimal:
  // 0.24 counts as 0.2 and keeps 25, while 0.25 counts as 0.3 and gets 45.
  const std::pair<double, double> cases[] = {{1e-6, 25}, {0.24, 25}, {0.25, 45}, {0.5, 45},
                                             {0.55, 60}, {0.7, 60},  {0.75, 90}, {1.0, 90}};
  for (auto [eta, f] : cases) EXPECT_EQ(Half_Range_Factor(eta), f) << eta;
  // Pure Gaussian widths give a mixing below the floor, raised to 1e-6.
  Varnel_Job j;
  // Size broadening goes with the inverse of the size, so this huge value together with x = 0
  // leaves practically no Lorentzian width.
  j.ls = 1e12;
  j.x = 0.0;
  EXPECT_EQ(Peak_At(j, 0.9, 0.5).eta, 1e-6);
}

TEST(VarnelPeak, MaxStlFollowsTheRangeEnd) {
  Varnel_Job j;
  Set_Start_Values(j);
  EXPECT_NEAR(j.sintlmax, std::sin(75 * M_PI / 180) / 1.56, 1e-6);
  j.thmax = 170;
  Update_Max_Stl(j);
  // The limit reaches past the range end: half of 170 is 85 degrees, whose sine is only 0.9962,
  // yet the full 1 / lambda is expected. Reflections just beyond the end can still add their tails
  // to the pattern.
  EXPECT_NEAR(j.sintlmax, 1 / 1.56, 1e-6);
}

TEST_F(VarnelInFolder, TemplateNeutronPatternMatchesDirectSum) {
  load_template();
  EXPECT_EQ(d.job.radiation, 1);
  EXPECT_EQ(d.powfile, "SrTiO3_Template_varnel.dat");
  Calc_Powder_Pattern(d, 1);
  ASSERT_EQ(d.state, 0) << (messages.empty() ? "" : messages.back());

  // Structure factors against the direct sum over the cell's content.
  ASSERT_TRUE(d.reflections.refl);
  // Without this lower bound an empty or very short list would pass the loop below almost
  // unchecked.
  ASSERT_GT(d.reflections.nref, 20);
  for (int r = 0; r < d.reflections.nref; ++r) {
    const auto& rf = (*d.reflections.refl)[r];
    EXPECT_LE(rf.stl, d.job.sintlmax + 1e-9);
    // The template's occupancies are the atoms per cell (1, 1, 3), read as they stand where the
    // library expects site over general multiplicity: F is 48 (the order of P m -3 m) times the
    // physical one.
    const auto f = 48.0 * direct_f(rf.hkl, rf.stl);
    // fcalc is a modulus, hence the abs. The tolerance is 0.2 % of F, but never less than 0.002,
    // so that nearly extinct reflections are not held to a vanishing margin.
    EXPECT_NEAR(rf.fcalc, std::abs(f), 2e-3 * std::max(1.0, std::abs(f)))
        << rf.hkl[0] << rf.hkl[1] << rf.hkl[2];
  }

  // The file: 2781 points from 1 to 140, the background of 20 added to every value.
  const auto p = read_pattern("SrTiO3_Template_varnel.dat");
  EXPECT_EQ(p.title, "!" + Pattern_Title(d.job));
  EXPECT_EQ(p.start, 1.0);
  EXPECT_EQ(p.step, 0.05);
  EXPECT_EQ(p.end, 140.0);
  ASSERT_EQ(p.y.size(), 2781u);
  for (std::size_t i = 0; i < p.y.size(); ++i) {
    EXPECT_GE(p.y[i], 20.0 - 1e-4);
    // The background goes into the file only; ycalc stays without it. The margin of 1e-4 leaves
    // room for the rounding of the printed values.
    EXPECT_NEAR(p.y[i] - 20.0, d.pattern.ycalc[i], 1e-4);
  }

  // The area of the 1 0 0 peak, isolated, against its weight computed from the direct sum.
  const double a = 3.9, stl = 0.5 / a, sint = stl * 1.56, cost = std::sqrt(1 - sint * sint);
  // Here sint = 0.5 / 3.9 * 1.56 = 0.2, which puts the peak at 23.07 degrees.
  const double tth = 2 * std::asin(sint) * 180 / M_PI;
  // Multiplicity 6 (the signed permutations of 1 0 0), the inverse cell volume, F squared and the
  // Lorentz factor 0.5 / (cos sin^2). As the peak shape has unit area, the summed profile must
  // give this weight back.
  const double weight = 6 * (1 / (a * a * a)) * std::norm(48.0 * direct_f({1, 0, 0}, stl)) * 0.5 / (cost * sint * sint);
  double area = 0.0;
  for (std::size_t i = 0; i < p.y.size(); ++i) {
    const double x = 1.0 + 0.05 * i;
    // The window of 4 degrees holds nearly all of the peak and stays clear of 1 1 0, which lies
    // near 32.9 degrees.
    if (std::abs(x - tth) < 4.0) area += (p.y[i] - 20.0) * 0.05;
  }
  EXPECT_NEAR(area, weight, 0.02 * weight);

  // The report is named after the code.
  std::ifstream rep("SrTiO3_Template.powder");
  std::string all((std::istreambuf_iterator<char>(rep)), {});
  EXPECT_NE(all.find(" => CALCULATION OF NEUTRON POWDER DIFFRACTION PATTERN"), std::string::npos);
}

TEST_F(VarnelInFolder, UnitSupercellWithoutDistortionGivesTheSamePattern) {
  load_template();
  Calc_Powder_Pattern(d, 1);
  ASSERT_EQ(d.state, 0);
  // This has to be a copy, since the second calculation overwrites d.pattern.
  const auto plain = d.pattern.ycalc;
  d.supercell = true;
  d.random_distortion = 0.0;
  Calc_Powder_Pattern(d, 7);
  ASSERT_EQ(d.state, 0) << (messages.empty() ? "" : messages.back());
  EXPECT_EQ(d.p1.Num_Ops, 1);
  ASSERT_EQ(d.work_atoms.N_Atoms, 5);
  for (const auto& at : d.work_atoms.Atom) EXPECT_EQ(at.Occ, 1.0);
  ASSERT_EQ(plain.size(), d.pattern.ycalc.size());
  // The strongest point sets the tolerance for the whole pattern. The factor of 48 in F enters the
  // intensities squared, as 2304.
  double peak = 0;
  for (double v : plain) peak = std::max(peak, v);
  // The supercell carries occupancy 1 in P 1, the template 48 times the physical one.
  for (std::size_t i = 0; i < plain.size(); ++i)
    EXPECT_NEAR(d.pattern.ycalc[i] * 48.0 * 48.0, plain[i], 1e-6 * peak);
}

TEST_F(VarnelInFolder, SupercellAtomsLieInTheirBoxesWithCellLabels) {
  load_template();
  d.supercell = true;
  d.n1 = 1;
  d.n2 = 1;
  d.n3 = 2;
  d.random_distortion = 0.2;
  d.job.thmax = 60;
  // sintlmax is derived from thmax and does not follow an assignment to it, so it is renewed by
  // hand.
  Update_Max_Stl(d.job);
  Calc_Powder_Pattern(d, 3);
  ASSERT_EQ(d.state, 0) << (messages.empty() ? "" : messages.back());
  // Five atoms per cell in 1 x 1 x 2 cells. The first five belong to the cell at the origin, so
  // index 5 is the Sr of the second cell along c.
  ASSERT_EQ(d.work_atoms.N_Atoms, 10);
  EXPECT_EQ(d.work_atoms.Atom[5].Label, "Sr_000001");
  EXPECT_NEAR(d.super_cell.cell_len[2], 7.8, 1e-9);
  // Sr ideal at (0.5, 0.5, (1 + 0.5) / 2) in the supercell, within 0.1 A along each axis.
  const auto& sr = d.work_atoms.Atom[5];
  // A distortion of 0.2 means at most half of it to either side. X is fractional, so the shift is
  // multiplied by the axis length: 0.1 A along the doubled axis is only 0.0128 in X.
  EXPECT_LE(std::abs(sr.X[0] - 0.5) * 3.9, 0.1 + 1e-9);
  EXPECT_LE(std::abs(sr.X[2] - 0.75) * 7.8, 0.1 + 1e-9);
}

TEST_F(VarnelInFolder, UnknownSpeciesIsReportedAndNothingWritten) {
  load_template();
  // The species is changed after the job was read, so it is the calculation, not the reader, that
  // has to notice it.
  d.atoms.Atom[0].Chem_Symbol = "Xq";
  d.atoms.Atom[0].Species = "Xq";
  Calc_Powder_Pattern(d, 1);
  EXPECT_EQ(d.state, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_FALSE(fs::exists(d.powfile));
  EXPECT_FALSE(fs::exists("SrTiO3_Template.powder"));
}

// A pattern file that is the job file open (a link onto it) is refused by name and the job
// file stays as it was.
TEST_F(VarnelInFolder, APatternThatIsTheJobFileIsRefused) {
  load_template();
  const auto text = [](const std::string& name) {
    std::ifstream in(name);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string job = text("SrTiO3_Template.kxf");
  // The two names differ, so comparing names would not reveal that both lead to the same file. The
  // relative target resolves because the link lies in the same folder.
  fs::create_symlink("SrTiO3_Template.kxf", d.powfile);
  Calc_Powder_Pattern(d, 1);
  EXPECT_EQ(d.state, 1);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], " => Error writing file: SrTiO3_Template_varnel.dat (it is the file SrTiO3_Template.kxf read in this run)");
  EXPECT_EQ(text("SrTiO3_Template.kxf"), job);
  // Removes the link itself, not the job file it points to.
  fs::remove(d.powfile);
}

TEST_F(VarnelInFolder, ImpossibleRangeIsRefused) {
  load_template();
  // The number of points comes from dividing the range by the step, so a zero step has to be
  // refused before any file is opened.
  d.job.step = 0.0;
  Calc_Powder_Pattern(d, 1);
  EXPECT_EQ(d.state, 1);
  EXPECT_FALSE(fs::exists(d.powfile));
}

TEST_F(VarnelInFolder, JobSavedAndReadBackKeepsItsValues) {
  load_template();
  d.job.title = "Round trip";
  d.job.radiation = 0;
  d.job.lambda = 1.5406;
  d.job.step = 0.025;
  d.job.u = 0.1;
  d.job.bkg = 33.5;
  d.job.ls = 1234.5;
  d.supercell = true;
  d.n1 = 2;
  d.n2 = 3;
  d.n3 = 4;
  d.random_distortion = 0.25;
  d.atoms_list = true;
  d.refl_list = true;
  d.code = "rt";
  ASSERT_TRUE(Write_Varnel_Kxf(d));
  EXPECT_EQ(d.file_name, "rt.kxf");
  // A fresh object, so the values checked below can only come from the file or the start values.
  Varnel_Data e;
  Set_Start_Values(e.job);
  e.file_name = "rt";  // found with its extension
  Read_Varnel_Input(e);
  ASSERT_EQ(e.state, 0);
  EXPECT_EQ(e.job.title, "Round trip");
  EXPECT_EQ(e.job.radiation, 0);
  EXPECT_NEAR(e.job.lambda, 1.5406, 1e-9);
  // The range is written with two decimals, so 0.025 comes back as 0.03.
  EXPECT_NEAR(e.job.step, 0.03, 1e-9);
  EXPECT_NEAR(e.job.u, 0.1, 1e-9);
  EXPECT_NEAR(e.job.bkg, 33.5, 1e-9);
  EXPECT_NEAR(e.job.ls, 1234.5, 1e-9);
  EXPECT_TRUE(e.supercell && e.atoms_list && e.refl_list);
  // Packs the three counts into one number, so that swapped axes show as well: 2, 3, 4 must give
  // 234.
  EXPECT_EQ(e.n1 * 100 + e.n2 * 10 + e.n3, 234);
  EXPECT_NEAR(e.random_distortion, 0.25, 1e-9);
  EXPECT_EQ(e.atoms.N_Atoms, 3);
  EXPECT_NEAR(e.cell.cell_len[0], 3.9, 1e-9);
}

TEST_F(VarnelInFolder, KeywordLinesAreRecognisedOnlyInTheirColumns) {
  const std::string head = "Title  K\nCell 3.9 3.9 3.9 90 90 90\nSpgr P m -3 m\n";
  const std::string atoms = "Atom Sr Sr 0.5 0.5 0.5 0.44 1.0\n";
  struct Case { std::string lines; std::function<void(const Varnel_Data&)> check; };
  const Case cases[] = {
      {"UVWX 1 2 3 4\n", [](const Varnel_Data& e) { EXPECT_EQ(e.job.u, 0.02); }},
      {"UVWX   1 2 3 4\n", [](const Varnel_Data& e) { EXPECT_EQ(e.job.w, 3.0); }},
      {"SupCel 2 2 2\n", [](const Varnel_Data& e) { EXPECT_FALSE(e.supercell); }},
      {"Jobtype   xrays\n", [](const Varnel_Data& e) { EXPECT_EQ(e.job.radiation, 0); }},
      {"Jobtype n\n", [](const Varnel_Data& e) { EXPECT_EQ(e.job.radiation, 1); }},
      {"Lambda abc\n", [](const Varnel_Data& e) { EXPECT_EQ(e.job.lambda, 1.56); }},
      {"Lambda 2.0\n", [](const Varnel_Data& e) { EXPECT_NEAR(e.job.sintlmax, std::sin(75 * M_PI / 180) / 2, 1e-6); }},
  };
  for (const auto& c : cases) {
    // The tested line goes before the atoms because reading of keywords stops at the first Atom
    // line.
    write("k.kxf", head + c.lines + atoms);
    Varnel_Data e;
    Set_Start_Values(e.job);
    e.job.radiation = 1;
    // Differs from the start value 1.56, which tells the outcomes apart: an unreadable Lambda
    // gives 1.56, while a job without a Lambda line keeps the 3.0 set here.
    e.job.lambda = 3.0;
    e.file_name = "k.kxf";
    Read_Varnel_Input(e);
    ASSERT_EQ(e.state, 0) << c.lines;
    SCOPED_TRACE(c.lines);
    if (c.lines.rfind("Lambda abc", 0) != 0 && c.lines.rfind("Lambda 2", 0) != 0) { EXPECT_EQ(e.job.lambda, 3.0); }
    c.check(e);
  }
  // Indented keyword lines give their texts from behind the keyword.
  write("k.kxf", "   Title  Indented\nCell 3.9 3.9 3.9 90 90 90\nSpgr P m -3 m\n   Jobtype   Neutrons\n" + atoms);
  d.file_name = "k.kxf";
  d.job.radiation = 0;
  Read_Varnel_Input(d);
  ASSERT_EQ(d.state, 0);
  EXPECT_EQ(d.job.radiation, 1);
  EXPECT_EQ(d.job.title, "Indented");
  // A keyword after the first Atom line is not read.
  write("k.kxf", head + atoms + "Backgd 99\n");
  d.file_name = "k.kxf";
  Read_Varnel_Input(d);
  EXPECT_EQ(d.job.bkg, 20.0);
}

TEST_F(VarnelInFolder, FileKindsAndMissingNames) {
  d.file_name = "";
  Read_Varnel_Input(d);
  EXPECT_EQ(d.state, -1);
  d.file_name = "job.txt";
  Read_Varnel_Input(d);
  EXPECT_EQ(d.state, 1);
  d.file_name = "none";
  Read_Varnel_Input(d);
  EXPECT_EQ(d.state, 1);
  // Three reads but two messages: an empty name gives state -1 silently, while a foreign extension
  // and a name without a job file each give state 1 and a message.
  EXPECT_EQ(messages, (std::vector<std::string>{"Extention file unknown!", "Extention file unknown!"}));
}

TEST(VarnelNames, PatternFileNameAndFullTitle) {
  // Each row holds the typed name, the code and the expected file name. A name containing .dat
  // anywhere is kept, .DAT does not count as such, and a blank name falls back to the trimmed code
  // with _varnel.dat.
  const std::array<std::string, 4> cases[] = {{"run1", "x", "run1.dat"}, {"run1.DAT", "x", "run1.DAT.dat"},
                                              {"  ", "abc ", "abc_varnel.dat"}, {"a.dat.b", "", "a.dat.b"}};
  for (const auto& c : cases) EXPECT_EQ(Pattern_File_Name(c[0], c[1]), c[2]);
  Varnel_Job j;
  j.title = std::string(139, 'T') + "E";
  const std::string t = Pattern_Title(j);
  EXPECT_EQ(t.size(), 180u);
  // The title fills 140 characters, its E at index 139, and the label follows directly. Of the 180
  // characters, 21 then remain for the values.
  EXPECT_EQ(t.substr(139, 20), "E  => lambda,Ls,Gs: ");
}

TEST(VarnelPeak, PeaksOutsideTheRangeAddTheirTailToTheEndPointOnly) {
  Varnel_Job j;
  Set_Start_Values(j);
  j.thmin = 40.0;
  j.thmax = 50.0;
  j.step = 0.1;
  j.scalef = 1.0;
  for (double tth : {10.0, 120.0}) {
    Refl_List_Type r;
    r.nref = 1;
    r.refl.emplace(1);
    auto& rf = (*r.refl)[0];
    rf.mult = 1;
    rf.fcalc = 1.0;
    // Places the peak through Bragg's law, as the profile sum works from stl: for 10 degrees this
    // is sin(5) / 1.56 = 0.0559.
    rf.stl = std::sin(tth / 2 * M_PI / 180) / j.lambda;
    Diffraction_Pattern p;
    Sum_Pattern_Profile(j, r, p);
    ASSERT_EQ(p.npts, 101);
    // A peak below the range may touch only the first point, one above it only the last, index 100
    // of the 101 points from 40 to 50.
    const int end = tth < 40 ? 0 : 100;
    for (int i = 0; i < p.npts; ++i) {
      if (i == end) EXPECT_GT(p.ycalc[i], 0.0) << tth;
      else EXPECT_EQ(p.ycalc[i], 0.0) << tth << " at " << i;
    }
  }
}
