// Refinement commands of a phase: the name line, the command lines, DLIM and SAME.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavrel/reader/phase_commands.h"
#include "tavrel/codes/tests/codes_test_support.h"

namespace {

using namespace tavrel;

// Runs on phase 1 of the shared job. The message hook is installed after the base reset and taken
// out before the base teardown, so no message reaches a fixture that is being torn down.
class Phase_Commands : public tavrel::testing::Code_Model {
 protected:
  std::vector<std::string> messages;
  void SetUp() override {
    Code_Model::SetUp();
    // The lambda holds this fixture's address while the job lives on between tests; without the
    // matching reset in TearDown a later message would write into a destroyed vector.
    job::Current().Status.Message_Output = [this](job::Refinement_Job&, const std::string& l) { messages.push_back(l); };
  }
  void TearDown() override {
    job::Current().Status.Message_Output = nullptr;
    Code_Model::TearDown();
  }
  // Ncmd tells how many lines are in use. A shorter second call leaves older text in the rows
  // above the new count. The vector counts from 0 and Cmd_Lines from 1, hence the + 1.
  void commands(const std::vector<std::string>& lines) {
    auto& J = job::Current();
    J.Control.Ncmd(1) = static_cast<int>(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) J.Control.Cmd_Lines(static_cast<int>(k) + 1, 1) = lines[k];
  }
  Phase_Command_State build() {
    Phase_Command_State st;
    Build_Phase_Command_State(job::Current(), 1, st);
    return st;
  }
};

struct Name_Case {
  const char* name;
  bool vary_xyz, vary_b, vary_cell, fix_xyz, fix_b, fix_cell;
  double mult_xyz, mult_b;
};

TEST_F(Phase_Commands, NameLineSwitches) {
  const Name_Case cases[] = {
      {"Phase one VARY xyz 0.5 b cell", true, true, true, false, false, false, 0.5, 1.0},
      {"FIX xyz VARY b", false, false, false, true, true, false, 0.0, 0.0},
      {"VARY b FIX xyz", false, true, false, true, false, false, 0.0, 1.0},
      {"Plain name", false, false, false, false, false, false, 0.0, 0.0},
  };
  for (const Name_Case& c : cases) {
    job::Current().Control.Phase_Name(1) = c.name;
    commands({});
    const Phase_Command_State st = build();
    EXPECT_EQ(st.vary_xyz, c.vary_xyz) << c.name;
    EXPECT_EQ(st.vary_b, c.vary_b) << c.name;
    EXPECT_EQ(st.vary_cell, c.vary_cell) << c.name;
    EXPECT_EQ(st.fix_xyz, c.fix_xyz) << c.name;
    EXPECT_EQ(st.fix_b, c.fix_b) << c.name;
    EXPECT_EQ(st.fix_cell, c.fix_cell) << c.name;
    EXPECT_DOUBLE_EQ(st.mult_xyz, c.mult_xyz) << c.name;
    EXPECT_DOUBLE_EQ(st.mult_b, c.mult_b) << c.name;
  }
}

// A bare word sets a switch and a word with a label suffix only adds to a list, so "FIX xyz_O3
// cell" lists O3 and sets fix_cell but not fix_xyz. The species after FIX_ lose their quotes.
TEST_F(Phase_Commands, CommandLinesFillTheLabelListsAndSwitches) {
  job::Current().Control.Phase_Name(1) = "PbSO4";
  commands({"  VARY xyz_O1 xyz_O2 b_Fe1", "VARY x_S1  z_S2", "FIX xyz_O3 cell", "FIX_   Pb \"O\"",
            "vary xyz", "FIX b"});
  const Phase_Command_State st = build();
  EXPECT_EQ(st.vary_xyz_labels, (std::vector<std::string>{"O1", "O2"}));
  EXPECT_EQ(st.vary_b_labels, (std::vector<std::string>{"Fe1"}));
  EXPECT_EQ(st.vary_x_labels, (std::vector<std::string>{"S1"}));
  EXPECT_EQ(st.vary_z_labels, (std::vector<std::string>{"S2"}));
  EXPECT_EQ(st.fix_xyz_labels, (std::vector<std::string>{"O3"}));
  EXPECT_EQ(st.fix_species, (std::vector<std::string>{"Pb", "O"}));
  // Only label forms: no flag; the lower-case line is ignored.
  EXPECT_FALSE(st.vary_xyz);
  EXPECT_FALSE(st.vary_b);
  EXPECT_TRUE(st.fix_cell);
  EXPECT_TRUE(st.fix_b);
  EXPECT_FALSE(st.fix_xyz);
}

// Each number on the line draws a new code number: from 7 in use, the two factors get 8 and 9. The
// state keeps "-0.8", while the stored line has a blank in place of the sign and so keeps its
// length.
TEST_F(Phase_Commands, SameTakesNumbersAndDropsTheSignsOfTheStoredLine) {
  auto& J = job::Current();
  J.Control.Phase_Name(1) = "PbSO4";
  commands({"SAME     O -0.8 Fe 0.5"});
  J.Codes.Highest_Code_Number = 7;
  const Phase_Command_State st = build();
  EXPECT_EQ(st.same_words, (std::vector<std::string>{"O", "-0.8", "Fe", "0.5"}));
  EXPECT_EQ(st.same_numbers, (std::vector<int>{8, 9}));
  EXPECT_EQ(J.Codes.Highest_Code_Number, 9);
  EXPECT_EQ(J.Control.Cmd_Lines(1, 1), "SAME     O  0.8 Fe 0.5");
}

// An entry that cannot be read as numbers is shown as 0 and 0.000 with a warning, and reading goes
// on with the next DLIM.
TEST_F(Phase_Commands, DlimEntriesOfNameAndCommandLines) {
  auto& J = job::Current();
  J.Control.Dlim.fill(0.0);
  J.Control.Phase_Name(1) = "PbSO4 DLIM 2 0.75 DLIM x y DLIM 51 0.3";
  Read_Phase_Name_Dlim(J, 1);
  EXPECT_DOUBLE_EQ(J.Control.Dlim(2, 1), 0.75);
  // Pattern 51 lies outside the patterns: the entry is shown and not applied.
  EXPECT_EQ(messages, (std::vector<std::string>{" =>  Values of n_pat and dlim:   2   0.750",
                                                " =>  Values of n_pat and dlim:   0   0.000",
                                                " => W A R N I N G: Dlim not applied!",
                                                " =>  Values of n_pat and dlim:  51   0.300"}));
  // Drops the name-line messages so that the final count covers build() alone: two DLIM entries on
  // the first line, none from the lower-case one.
  messages.clear();
  J.Control.Phase_Name(1) = "PbSO4";
  commands({"DLIM 1 1.2 DLIM 3 0.9", "dlim 4 1.0"});
  build();
  EXPECT_DOUBLE_EQ(J.Control.Dlim(1, 1), 1.2);
  EXPECT_DOUBLE_EQ(J.Control.Dlim(3, 1), 0.9);
  EXPECT_DOUBLE_EQ(J.Control.Dlim(4, 1), 0.0);
  EXPECT_EQ(messages.size(), 2u);
}

}  // namespace
