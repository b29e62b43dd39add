// The molecular-weight tool answered line by line through the script: the table, formula and
// weight in its window against sums of atomic weights typed in here, the symbols refused, the
// numbers of types accepted and refused, and the window left open when no line is typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "graviel/testing/all_units.h"
#include "graviel/tools/molecular_weight.h"
#include "graviel_fixture.h"
#include "text/fixed_format.h"

namespace {

using namespace graviel;

// Atomic weights of a few elements, from the published table.
const std::map<std::string, double> Weight = {{"Fe", 55.847}, {"O", 15.9994}, {"C", 12.011},   {"H", 1.0079},
                                              {"D", 2.0158},  {"Si", 28.0855}, {"Ca", 40.08}, {"Pb", 207.2}};

// The answers (each one a line typed into the tool's window), then the run; the lines of the
// window after it.
std::vector<std::string> run(graviel::Graviel_Job& G, const std::vector<std::string>& answers) {
  graviel_test::start(G, platform::Script());
  platform::Scripted.typed_lines.assign(answers.begin(), answers.end());
  G.Molecular_Weight.mw_window = 0;
  rw_control(G, 1008);
  EXPECT_TRUE(platform::Scripted.typed_lines.empty());
  return graviel_test::lines_of(G.Molecular_Weight.mw_window);
}

bool has(const std::vector<std::string>& lines, const std::string& l) {
  return std::find(lines.begin(), lines.end(), l) != lines.end();
}

TEST(GravielMolecularWeight, FormulasAgainstSumsOfAtomicWeights) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  struct Case {
    std::vector<std::pair<std::string, double>> atoms;  // as typed: symbol and count
    std::string formula;
  };
  const Case cases[] = {
      {{{"fe", 2}, {"o", 3}}, "Fe2O3"},
      {{{"C", 6}, {"h", 12}, {"O", 6}}, "C6H12O6"},
      {{{"d", 2}, {"O", 1}}, "D2O1"},
      {{{"ca", 1}, {"C", 1}, {"o", 3}}, "Ca1C1O3"},
      {{{"Si", 0.5}, {"PB", 1500}}, "Si0Pb"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> answers{std::to_string(c.atoms.size())};
    double mw = 0.0, atoms = 0.0;
    for (const auto& [symbol, count] : c.atoms) {
      answers.push_back(symbol);
      answers.push_back(fixfmt::trimmed(fixfmt::F(count, 10, 1)));
      std::string key = symbol;
      key[0] = static_cast<char>(std::toupper(key[0]));
      if (key.size() > 1) key[1] = static_cast<char>(std::tolower(key[1]));
      mw += count * Weight.at(key);
      atoms += count;
    }
    answers.push_back("");  // the closing return
    const auto lines = run(G, answers);
    EXPECT_EQ(G.Molecular_Weight.mw_window, 0) << c.formula;  // closed after the last answer
    EXPECT_EQ(G.Molecular_Weight.mw_formula, c.formula);
    EXPECT_NEAR(G.Molecular_Weight.mw_weight, mw, 1e-9) << c.formula;
    for (int i = 0; i < G.Molecular_Weight.mw_n_types; ++i) {
      const auto& t = G.Molecular_Weight.mw_types[static_cast<std::size_t>(i)];
      const double w = c.atoms[static_cast<std::size_t>(i)].second;
      EXPECT_NEAR(t.atomic_percent, w * 100.0 / atoms, 1e-9);
      EXPECT_NEAR(t.weight_percent, w * G.Molecular_Weight.atomic_weight[static_cast<std::size_t>(t.slot - 1)] * 100.0 / mw, 1e-9);
    }
  }
}

// A count far beyond 1000 appends no number, as 1500 does; its whole part does not fit an
// integer.
TEST(GravielMolecularWeight, AHugeCountAppendsNoNumber) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  run(G, {"1", "c", "1e30", ""});
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "C");
  EXPECT_NEAR(G.Molecular_Weight.mw_weight, 1e30 * 12.011, 1e20);
}

TEST(GravielMolecularWeight, Fe2O3Table) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // The closing return not given: the window stays.
  const auto lines = run(G, {"2", "fe", "2", "o", "3"});
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(has(lines, "      Fe           55.8470          2.00           40.00           69.94"));
  EXPECT_TRUE(has(lines, "       O           15.9994          3.00           60.00           30.06"));
  EXPECT_TRUE(has(lines, " >> Molecular formula   :                   Fe2O3"));
  EXPECT_TRUE(has(lines, " >> Molecular weight (g):                  159.69"));
  EXPECT_EQ(lines.back(), "   Press [return] key to exit");
  // Each answer follows its question in the window, as typed.
  const std::vector<std::string> head(lines.begin(), lines.begin() + 14);
  EXPECT_EQ(head, (std::vector<std::string>{"     -----------------------------------------------", "            Molecular weight calculation",
                                            "     -----------------------------------------------", "",
                                            "   >> Enter number of different atoms in the molecule (max=10):", "2", "",
                                            "  > Enter label for atom type # 1:", "fe", "",
                                            "  > Enter number of atoms (integer value) for atom type # 1:", "2", "",
                                            "  > Enter label for atom type # 2:"}));
}

// Ten types with three-digit counts make a formula of 44 characters: it is shown whole, never cut
// to the 22 columns that a short formula is right-justified in.
TEST(GravielMolecularWeight, ALongFormulaIsShownWhole) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  std::vector<std::string> answers{"10"};
  for (const char* symbol : {"fe", "o", "c", "h", "d", "si", "ca", "pb", "n", "k"}) {
    answers.push_back(symbol);
    answers.push_back("123");
  }
  const auto lines = run(G, answers);
  EXPECT_TRUE(has(lines, " >> Molecular formula   :  Fe123O123C123H123D123Si123Ca123Pb123N123K123"));
}

// The window comes to the front of the plot and its questions are answered in it.
TEST(GravielMolecularWeight, TheWindowOpensInFrontAndIsTypedInto) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  run(G, {});
  const int mw = G.Molecular_Weight.mw_window;
  ASSERT_NE(platform::window(mw), nullptr);
  const auto fronts = platform::Scripted.of("front");
  ASSERT_FALSE(fronts.empty());
  EXPECT_EQ(fronts.back().detail, std::to_string(mw));
  const auto reads = platform::Scripted.of("typed-line");
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].detail, std::to_string(mw) + " none");
  EXPECT_TRUE(platform::Scripted.of("dialog").empty());
}

// Closing the window while an answer is awaited ends the command; the window is gone and
// forgotten, and the next run opens its own.
TEST(GravielMolecularWeight, ClosingTheWindowEndsTheCommand) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (const std::vector<std::optional<std::string>>& answers :
       {std::vector<std::optional<std::string>>{std::nullopt}, {"1", "C", std::nullopt}, {"1", "C", "1", std::nullopt}}) {
    graviel_test::start(G, platform::Script());
    platform::Scripted.typed_lines.assign(answers.begin(), answers.end());
    rw_control(G, 1008);
    EXPECT_EQ(G.Molecular_Weight.mw_window, 0) << answers.size();
    EXPECT_EQ(platform::Scripted.of("close").size(), 1u);
    EXPECT_TRUE(platform::Scripted.typed_lines.empty());
  }
}

TEST(GravielMolecularWeight, RefusedSymbolsAndNumbersOfTypes) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  for (const char* symbol : {"Xx", "Iron"}) {
    const auto lines = run(G, {"1", symbol, "2", ""});
    EXPECT_EQ(G.Molecular_Weight.mw_window, 0) << symbol;
    EXPECT_EQ(G.Molecular_Weight.mw_weight, 0.0);
    (void)lines;
  }
  // The refusal is shown before the return that closes the window; a line holding no symbol
  // (a lone comma) is no empty line: it names no element.
  for (const std::vector<std::string>& answers : {std::vector<std::string>{"1", "Xx", "2"}, {"1", ",", "O", "2"}}) {
    const auto lines = run(G, answers);
    EXPECT_TRUE(has(lines, " >>> incorrect atomic symbol !!"));
    EXPECT_FALSE(has(lines, "    Atom   Atomic weight   Stoechiometry        % atomic        % weight"));
  }
  // 11 types, 0 types or an empty answer close the window at once; 10 are accepted.
  for (const char* n : {"11", "0", ""}) {
    run(G, {n});
    EXPECT_EQ(G.Molecular_Weight.mw_window, 0) << n;
  }
  std::vector<std::string> ten{"10"};
  for (int i = 0; i < 10; ++i) ten.insert(ten.end(), {"H", "1"});
  ten.push_back("");
  run(G, ten);
  EXPECT_EQ(G.Molecular_Weight.mw_n_types, 10);
  EXPECT_NEAR(G.Molecular_Weight.mw_weight, 10 * 1.0079, 1e-9);
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "H1H1H1H1H1H1H1H1H1H1");
}

// The symbol is the first item of the line cut to 4 characters and shifted left: a quoted item
// with blanks around its letters still names its element.
TEST(GravielMolecularWeight, TheSymbolIsTheFirstItemCutToFourAndShiftedLeft) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  const std::pair<const char*, const char*> cases[] = {
      {"' fe'", "Fe2"}, {"'  o'", "O2"}, {"'o   x'", "O2"}, {"fe o", "Fe2"}, {"'  fe x'", "Fe2"}, {"'   fe'", "F2"}};
  for (const auto& [typed, formula] : cases) {
    const auto lines = run(G, {"1", typed, "2", ""});
    EXPECT_FALSE(has(lines, " >>> incorrect atomic symbol !!")) << typed;
    EXPECT_EQ(G.Molecular_Weight.mw_formula, formula) << typed;
  }
  run(G, {"1", "' fe'", "2", ""});
  EXPECT_EQ(G.Molecular_Weight.mw_types[0].symbol, "Fe");
}

TEST(GravielMolecularWeight, EmptyAndBadAnswersAreAskedAgainAndANegativeCountGivesAnEmptyTable) {
  graviel_test::Test_Job test_job;
  graviel::Graviel_Job& G = test_job.G;
  // A word for the number of types, an empty symbol, empty count, count 0, a negative count and
  // a word are asked again; only the answers that are no number say why.
  run(G, {"abc", "1", "", "C", "", "0", "-2", "two", "4", ""});
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "C4");
  const auto asked = run(G, {"abc", "1", "C", "-2", "two", "4"});
  EXPECT_TRUE(has(asked, "  >>> \"abc\" is not a number of different atoms"));
  EXPECT_TRUE(has(asked, "  >>> \"two\" is not a number of atoms above 0"));
  EXPECT_FALSE(has(asked, "  >>> \"-2\" is not a number of atoms above 0"));
  EXPECT_EQ(std::count_if(asked.begin(), asked.end(), [](const std::string& l) { return l.find(">>>") != std::string::npos; }), 2);
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "C4");
  EXPECT_NEAR(G.Molecular_Weight.mw_weight, 4 * 12.011, 1e-9);
  // An infinite count, as a free read takes "inf", is asked again like an undefined one.
  run(G, {"1", "C", "inf", "-infinity", "nan", "4"});
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "C4");
  EXPECT_NEAR(G.Molecular_Weight.mw_weight, 4 * 12.011, 1e-9);
  const auto lines = run(G, {"-3"});
  EXPECT_TRUE(has(lines, " >> Molecular weight (g):                    0.00"));
  EXPECT_EQ(G.Molecular_Weight.mw_formula, "");
  // The program's reset closes the window left open.
  ASSERT_NE(G.Molecular_Weight.mw_window, 0);
  const int h = G.Molecular_Weight.mw_window;
  reinitialisation(G);
  EXPECT_EQ(platform::window(h), nullptr);
}

}  // namespace
