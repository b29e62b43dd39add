// KXF job descriptions and whole KXF structures read from lines held in memory.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace si = KSX_Structure_Input;

namespace {

// First and last line are counted from 1 and both included, so this range covers the whole list.
si::Job_Description_Type read_job(const std::vector<std::string>& lines) {
  si::Job_Description_Type job;
  si::Read_KXF_Job(lines, 1, static_cast<int>(lines.size()), job);
  return job;
}

// Holds what one read fills in. Tests that assign a new result to it replace all three parts
// together.
struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

// Passes the full length as the line count and leaves out the optional argument ahead of the
// phase. Without a phase the reader takes its default, and without a job pointer no job is read.
Structure read_structure(const std::vector<std::string>& lines, std::optional<int> phase = {},
                         si::Job_Description_Type* job = nullptr) {
  Structure s;
  si::Read_KXF_Structure(lines, static_cast<int>(lines.size()), s.cell, s.spg, s.atoms,
                         std::nullopt, phase, job);
  return s;
}

}  // namespace

TEST(StructureInputKxfJob, DefaultsWithoutJobLines) {
  const auto job = read_job({"CELL 5 5 5 90 90 90", "SPGR P 1"});
  EXPECT_EQ(job.Title, " General Job: Kestrix");
  ASSERT_EQ(job.Num_Phases, 1);
  ASSERT_EQ(job.Num_Patterns, 1);
  EXPECT_EQ(job.Num_Cmd, 0);
  EXPECT_TRUE(job.Cmd_Line.empty());
  // With no PHASE_ line there is still one phase, named after the title.
  EXPECT_EQ(job.Phase_Name[0], job.Title);
  EXPECT_EQ(job.Pat_Type[0], "XRAY_2THE");
  EXPECT_DOUBLE_EQ(job.Lambda[0].Low, 1.5405);
  EXPECT_DOUBLE_EQ(job.Range_2theta[0].High, 120.0);
  // The limit is sin(theta) / lambda at half of 2theta: sin(60) / 1.5405 = 0.56217. Q is 4 pi
  // times that and d is 0.5 divided by it, 0.88941.
  EXPECT_NEAR(job.Range_Stl[0].High, 0.56217, 1e-5);
  EXPECT_NEAR(job.Range_Q[0].High, 4.0 * M_PI * 0.866025403784 / 1.5405, 1e-9);
  EXPECT_NEAR(job.Range_d[0].Low, 0.88941, 1e-5);
  // The lower 2theta limit is 0, so sin(theta) / lambda is 0 and 0.5 / 0 gives an infinite d. Code
  // that uses this range has to cope with that.
  EXPECT_TRUE(std::isinf(job.Range_d[0].High));
}

TEST(StructureInputKxfJob, TitlePhasesCommandsAndNpatt) {
  const auto job = read_job({"Title My Silicon job", "NPATT 3", "PHASE_1 Si", "  phase_2 Al2O3",
                             "CMDL_1 run fast", "PATT_1 XRAY_2THE 1.5406 0 0.5 10 100",
                             "PATT_2 NEUT_2THE 1.9 0 0 100 20"});
  // The title is turned into capitals, while phase names and commands keep their case. A phase
  // name also keeps the blank that follows its keyword.
  EXPECT_EQ(job.Title, "MY SILICON JOB");
  // The two PATT_ lines outweigh the 3 given by NPATT.
  EXPECT_EQ(job.Num_Patterns, 2);
  ASSERT_EQ(job.Num_Phases, 2);
  EXPECT_EQ(job.Phase_Name[0], " Si");
  EXPECT_EQ(job.Phase_Name[1], " Al2O3");
  ASSERT_EQ(job.Num_Cmd, 1);
  EXPECT_EQ(job.Cmd_Line[0], "run fast");
  // lambda2 0 gives lambda2 = lambda1 and ratio 0.
  EXPECT_DOUBLE_EQ(job.Lambda[0].Low, 1.5406);
  EXPECT_DOUBLE_EQ(job.Lambda[0].High, 1.5406);
  EXPECT_DOUBLE_EQ(job.Ratio[0], 0.0);
  EXPECT_DOUBLE_EQ(job.Range_2theta[0].Low, 10.0);
  // 2theta = 10 gives sin(5) / 1.5406 = 0.05657, and the largest d is 0.5 / 0.05657 = 8.84. The
  // lower angle limit thus sets the upper d limit.
  EXPECT_NEAR(job.Range_Stl[0].Low, std::sin(5.0 * M_PI / 180) / 1.5406, 1e-12);
  EXPECT_NEAR(job.Range_d[0].High, 0.5 / job.Range_Stl[0].Low, 1e-12);
  // 2theta min above max: max becomes 120.
  EXPECT_EQ(job.Pat_Type[1], "NEUT_2THE");
  EXPECT_DOUBLE_EQ(job.Range_2theta[1].Low, 100.0);
  EXPECT_DOUBLE_EQ(job.Range_2theta[1].High, 120.0);
}

TEST(StructureInputKxfJob, PatternsInLineOrderWithTofAndEnergy) {
  const auto job = read_job({"PATT_2 XRAY_ENER 0 0 0 0 0", "PATT_1 NEUT_TOF 5000 0 5000 1000 0",
                             "PATT_3 NEUT_TOF 6000 -2 1000 20000 0",
                             "PATT_4 XRAY_SXTA 0.71 0.7107 0.5 0 50"});
  ASSERT_EQ(job.Num_Patterns, 4);
  // The number after PATT_ does not choose the place: PATT_2 stands first in the list and becomes
  // pattern 0.
  EXPECT_EQ(job.Pat_Type[0], "XRAY_ENER");
  EXPECT_DOUBLE_EQ(job.Range_Energy[0].Low, 0.0);
  EXPECT_DOUBLE_EQ(job.Range_Energy[0].High, 0.0);
  EXPECT_DOUBLE_EQ(job.Dtt1[0], 12.4);
  // Both energy limits stay 0 in the job, yet the d limits are finite: 12.4 / 2 = 6.2 and 12.4 /
  // 0.01 = 1240.
  EXPECT_NEAR(job.Range_d[0].Low, 6.2, 1e-12);
  EXPECT_NEAR(job.Range_d[0].High, 1240.0, 1e-9);
  EXPECT_NEAR(job.Range_Stl[0].High, 0.5 * 2.0 / 12.4, 1e-12);

  EXPECT_EQ(job.Pat_Type[1], "NEUT_TOF");
  // The upper limit 1000 lies below the lower limit 5000 and is replaced by 10000. With Dtt1 =
  // 5000 and no second constant, d runs from 5000 / 5000 = 1 to 10000 / 5000 = 2.
  EXPECT_DOUBLE_EQ(job.Range_TOF[1].High, 10000.0);
  EXPECT_NEAR(job.Range_d[1].Low, 1.0, 1e-12);
  EXPECT_NEAR(job.Range_d[1].High, 2.0, 1e-12);
  EXPECT_NEAR(job.Range_Stl[1].Low, 0.25, 1e-12);
  // The smallest d gives the largest Q, 2 pi / 1, so the ends of the range change places.
  EXPECT_NEAR(job.Range_Q[1].High, 2.0 * M_PI, 1e-12);

  // With a second constant the d limits satisfy TOF = Dtt1 d + Dtt2 d^2.
  for (const double d : {job.Range_d[2].Low, job.Range_d[2].High}) EXPECT_GT(d, 0.0);
  // The values are put back into the equation instead of being compared with fixed numbers.
  // Leaving out the second constant would give d = 3.3333 for 20000 and miss by about 22, far
  // beyond the tolerance.
  EXPECT_NEAR(6000 * job.Range_d[2].Low - 2 * std::pow(job.Range_d[2].Low, 2), 1000.0, 1e-8);
  EXPECT_NEAR(6000 * job.Range_d[2].High - 2 * std::pow(job.Range_d[2].High, 2), 20000.0, 1e-8);

  EXPECT_DOUBLE_EQ(job.Lambda[3].High, 0.7107);
  EXPECT_DOUBLE_EQ(job.Ratio[3], 0.5);
  // The second wavelength sets this upper limit: sin(25) / 0.7107 = 0.5946, whereas 0.71 would
  // give 0.5952.
  EXPECT_NEAR(job.Range_Stl[3].High, std::sin(25.0 * M_PI / 180) / 0.7107, 1e-12);
}

TEST(StructureInputKxfJob, UnknownKindAndShortPatternLine) {
  const auto job = read_job({"PATT_1 ELEC_DIFF 1 2 3 4 5", "PHASE_1 A"});
  // An unknown kind keeps its name but leaves its ranges at 0. It does not stop the reading, as
  // the phase name after it shows.
  EXPECT_EQ(job.Pat_Type[0], "ELEC_DIFF");
  EXPECT_DOUBLE_EQ(job.Range_Stl[0].High, 0.0);
  EXPECT_DOUBLE_EQ(job.Range_d[0].High, 0.0);
  EXPECT_EQ(job.Phase_Name[0], " A");
  // Numbers missing at the end of a pattern line read as 0.
  const auto short_line = read_job({"PATT_1 XRAY_2THE 1.54"});
  EXPECT_DOUBLE_EQ(short_line.Lambda[0].High, 1.54);
  EXPECT_DOUBLE_EQ(short_line.Range_2theta[0].Low, 0.0);
  EXPECT_DOUBLE_EQ(short_line.Range_2theta[0].High, 120.0);
}

// The word abc stands where a number is due. The patterns and commands were counted beforehand, so
// the arrays have their sizes but blank or zero contents.
TEST(StructureInputKxfJob, UnfittingPatternLineEndsTheReading) {
  const auto job = read_job({"PHASE_1 Si", "PATT_1 XRAY_2THE 1.54 abc 0 10 100",
                             "PATT_2 NEUT_2THE 1.9 0 0 10 100", "CMDL_1 go"});
  ASSERT_EQ(job.Num_Patterns, 2);
  EXPECT_EQ(job.Pat_Type[0], "");
  EXPECT_EQ(job.Pat_Type[1], "");
  EXPECT_DOUBLE_EQ(job.Lambda[1].Low, 0.0);
  // The phase name is blank although its line comes before the bad one: phase names are filled in
  // after the patterns, not in the order of the lines.
  EXPECT_EQ(job.Phase_Name[0], "");
  ASSERT_EQ(job.Num_Cmd, 1);
  EXPECT_EQ(job.Cmd_Line[0], "");
}

TEST(StructureInputKxfStructure, OnePhaseWithoutPhaseLines) {
  const std::vector<std::string> lines = {
      "TITLE test", "CELL 5.4307(2) 5.4307(2) 5.4307(2) 90 90 90", "SPGR F d -3 m",
      "ATOM Si1 Si 0.125 0.125 0.125 0.5",
      "ATOM O1 O 0.1 0.2 0.3 0.4 1.0"};
  const auto s = read_structure(lines);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.4307);
  // The figure in brackets counts units of the last decimal, so 5.4307(2) means 0.0002. A value
  // without brackets, such as the angles, has a deviation of 0.
  EXPECT_NEAR(s.cell.cell_len_std[0], 0.0002, 1e-12);
  EXPECT_DOUBLE_EQ(s.cell.cell_ang_std[2], 0.0);
  EXPECT_EQ(s.spg.Multiplicity, 192);
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  // Site 8a of Fd-3m: occupancy from the multiplicity, relative to the general position.
  EXPECT_EQ(s.atoms.Atom[0].Mult, 8);
  // The first atom line ends after the fourth number and gives no occupancy, so it is worked out
  // as 8 / 192 = 0.0417.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].Occ, 8.0 / 192.0);
  // An occupancy given is kept.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[1].Occ, 1.0);
  EXPECT_EQ(s.atoms.Atom[1].Mult, 192);
}

TEST(StructureInputKxfStructure, P1OccupancyAnisoConversionAndIndentedAtom) {
  const std::vector<std::string> lines = {"CELL 4 5 6 90 90 90", "SPACEG P 1",
                                          "ATOM C1 C 0.1 0.2 0.3",
                                          "U_IJ 0.01(1) 0.02 0.03 0 0 0",
                                          "  ATOM C2 C 0.5 0.5 0.5"};
  const auto s = read_structure(lines);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  // The indented ATOM line is not read as an atom, though an indented PHASE_ line does count as a
  // phase. N_Atoms is therefore the number to loop up to, since the array may be longer.
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_GE(s.atoms.Atom.size(), 2u);  // allocation counts the indented line too
  const auto& a = s.atoms.Atom[0];
  EXPECT_DOUBLE_EQ(a.Occ, 1.0);
  EXPECT_EQ(a.Thermal_Type, "aniso");
  EXPECT_EQ(a.U_Kind, "beta");
  // The line gives U values but the atom stores betas, which depend on the cell. Running the same
  // conversion here on the read cell lets the results be compared exactly.
  const auto beta = KSX_Crystal_Metrics::convert_u_betas({0.01, 0.02, 0.03, 0, 0, 0}, s.cell);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a.U[i], beta[i]);
  // The standard deviations are converted with their values.
  const auto sigma = KSX_Crystal_Metrics::convert_u_betas({0.01, 0, 0, 0, 0, 0}, s.cell);
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(a.U_Sigma[i], sigma[i]);
}

TEST(StructureInputKxfStructure, PhaseBlocksAndJob) {
  const std::vector<std::string> lines = {
      "TITLE three phases",       "PHASE_1 first",        "CELL 4 4 4 90 90 90",
      "SPGR P 1",                 "ATOM A1 C 0 0 0",      "PHASE_2 second",
      "CELL 5 5 5 90 90 90",      "SPGR P -1",            "ATOM B1 N 0 0 0",
      "ATOM B2 N 0.2 0.2 0.2",    "PATT_1 NEUT_2THE 2.4 0 0 5 150",
      "  PHASE_3 third",          "CELL 6 6 6 90 90 90",  "SPGR P 1",
      "ATOM C1 O 0 0 0"};
  si::Job_Description_Type job;
  auto s = read_structure(lines, 2, &job);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 5.0);
  // Phase 2 has its own cell, group and atoms: none of phase 1's, and reading stops before C1.
  ASSERT_EQ(s.atoms.N_Atoms, 2);
  EXPECT_EQ(s.atoms.Atom[1].Label, "B2");
  // The group has multiplicity 2. The atom at the origin maps onto itself, so it gets 1 / 2, while
  // B2 at 0.2 has both positions and gets 2 / 2.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].Occ, 0.5);  // centre of symmetry of P -1
  EXPECT_DOUBLE_EQ(s.atoms.Atom[1].Occ, 1.0);  // general position
  // The job reader sees the phase block only (PHASE_2 to PHASE_3).
  ASSERT_EQ(job.Num_Phases, 2);
  EXPECT_EQ(job.Phase_Name[0], " second");
  EXPECT_EQ(job.Pat_Type[0], "NEUT_2THE");
  EXPECT_EQ(job.Title, " General Job: Kestrix");

  s = read_structure(lines, 3);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 6.0);
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_EQ(s.atoms.Atom[0].Label, "C1");

  // A phase beyond the last PHASE_ line is the last line alone.
  s = read_structure(lines, 4);
  // That last line is an atom, so no cell is found and the cell error is what comes back.
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, " Bad Cell Parameters...");
}

TEST(StructureInputKxfStructure, Failures) {
  // An empty message stands for the phase number error, which is checked by a part of its text
  // instead of the whole.
  struct Case {
    std::vector<std::string> lines;
    std::optional<int> phase;
    std::string message;
  };
  // Each case breaks one step: cell missing or one number short, group without a symbol, atom with
  // two coordinates, coordinate too large for a double (1e999), three of six anisotropic values,
  // phase number 0 or 21. The bad atoms stand on the last line on purpose, since an earlier one
  // raises no error.
  const std::vector<Case> cases = {
      {{"SPGR P 1", "ATOM A1 C 0 0 0"}, {}, " Bad Cell Parameters..."},
      {{"CELL 4 4 4 90 90", "SPGR P 1"}, {}, " Bad Cell Parameters..."},
      {{"CELL 4 4 4 90 90 90", "SPGR", "ATOM A1 C 0 0 0"}, {},
       " Problems reading the Space Group symbol/number"},
      {{"CELL 4 4 4 90 90 90", "SPGR P 1", "ATOM A1 C 0 0 0", "ATOM A2 C 0.5 0.5"}, {},
       "Error reading Coordinates of atom:A2"},
      {{"CELL 4 4 4 90 90 90", "SPGR P -1", "ATOM A1 C 0 0 0", "ATOM A2 C 1e999 0.5 0.5"}, {},
       "Error reading Coordinates of atom:A2"},
      {{"CELL 4 4 4 90 90 90", "SPGR P 1", "ATOM A1 C 0 0 0", "U_IJ 1 2 3"}, {},
       "  Error reading the anisotropic thermal parameters of atom:A1"},
      {{"CELL 4 4 4 90 90 90", "SPGR P 1"}, 0, ""},
      {{"CELL 4 4 4 90 90 90", "SPGR P 1"}, 21, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.back());
    const auto s = read_structure(c.lines, c.phase);
    EXPECT_TRUE(si::Input_Error);
    if (!c.message.empty()) {
      // Trailing blanks are cut before comparing, but the leading ones belong to the messages.
      std::string text = si::Input_Error_Text;
      while (!text.empty() && text.back() == ' ') text.pop_back();
      EXPECT_EQ(text, c.message);
    } else {
      EXPECT_NE(si::Input_Error_Text.find("Phase number"), std::string::npos);
    }
  }
  // Atoms before a failing last line are kept, without multiplicities or occupancies.
  const auto s = read_structure({"CELL 4 4 4 90 90 90", "SPGR P -1", "ATOM A1 C 0.1 0.2 0.3",
                                 "ATOM A2 C 0.5 0.5"});
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  // Occupancies are worked out after the atoms have been read, so an error in reading leaves them
  // at 0 and the kept atoms incomplete.
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].Occ, 0.0);
}

TEST(StructureInputKxfStructure, EarlierBadAtomDroppedAndNLinesLimits) {
  const std::vector<std::string> lines = {"CELL 4 4 4 90 90 90", "SPGR P 1", "ATOM A1 C 0.1",
                                          "ATOM A2 C 0.1 0.2 0.3", "ATOM A3 C 0.3 0.3 0.3"};
  Structure s;
  // A count of 4 stops the reading before A3. A1 has a single coordinate and is dropped without an
  // error, because a good atom line follows it.
  si::Read_KXF_Structure(lines, 4, s.cell, s.spg, s.atoms);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_EQ(s.atoms.Atom[0].Label, "A2");
  // A count beyond the lines held is taken as their end.
  si::Read_KXF_Structure(lines, 99, s.cell, s.spg, s.atoms);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  // A2 and A3. The same s was used for the first call, so a result of two also shows that the
  // atoms are replaced and not added to.
  EXPECT_EQ(s.atoms.N_Atoms, 2);
}

// A TAB separates the words of a line as a blank does: an atom line written with one after its
// keyword keeps its label, species and coordinates, and the cell and group lines their values.
TEST(StructureInputKxfStructure, TabsSeparateWordsAsBlanksDo) {
  // TABs and blanks are mixed within a line, so a reader that knew just one of them would join
  // words or lose values. The c edge and the coordinate 0.25 each stand right after a TAB.
  const auto s = read_structure({"CELL\t8.48 5.398\t6.958 90 90 90", "SPGR\tP n m a",
                                 "ATOM\tPb\tPB 0.188\t0.25 0.167 1.4"});
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[2], 6.958);
  EXPECT_EQ(s.spg.Number, 62);
  ASSERT_EQ(s.atoms.N_Atoms, 1);
  EXPECT_EQ(s.atoms.Atom[0].Label, "Pb");
  // The species stays in capitals as written, although the label beside it is in mixed case.
  EXPECT_EQ(s.atoms.Atom[0].Species, "PB");
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].X[0], 0.188);
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].X[1], 0.25);
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].Biso, 1.4);
}
