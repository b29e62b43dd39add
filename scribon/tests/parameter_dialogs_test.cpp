// The parameter dialogs driven through the scripted backend on the shipped examples: an edit
// typed into a dialog (a value, a code box) is in the saved control file and in the model the
// refinement program's reader reads from it; failed reads, counts and layouts of the dialogs.
#include <gtest/gtest.h>

#include "platform/core/grid.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>

#include "platform/core/dialogs.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"
#include "scribon/code_cells.h"
#include "scribon/editor.h"
#include "scribon/parameter_dialog_support.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/refine_dialogs.h"
#include "scribon/tests/editor_test_support.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"

namespace {

namespace fs = std::filesystem;
using namespace scribon;
using namespace editor_test_support;
using platform::Script;

// An example folder copied to a scratch folder, opened in a scripted editor.
struct Example_Session {
  fs::path dir;
  std::string name;
  Session session;
  Example_Session(const std::string& folder, const std::string& file, Script script)
      : dir(example_folder("dialogs_" + fs::path(file).stem().string(), folder)), name(file),
        session(dir, std::move(script)) {
    provide_named_files(file);
    Start_Editor(Scribon(), {file});
    EXPECT_TRUE(box_texts().empty()) << box_texts()[0];
  }
  // Saves and reads the saved file with the refinement program's reader.
  void save_and_reread() {
    ASSERT_TRUE(Save_Control_File(Scribon()));
    ASSERT_EQ(tavrel_read(name), "");
  }
  ~Example_Session() { tavrel::Deallocate_Global_Arrays(tavrel::job::Current()); }
};

// What the script refused while run went on (a locked cell typed into, ...); blank when nothing.
std::string script_failure(const std::function<void()>& run) {
  try {
    run();
  } catch (const platform::Script_Error& e) {
    return e.what();
  }
  return {};
}

// Refined: a code the run numbers (a bare multiplier such as 1, or a numbered code).
bool refined(double code) { return std::fabs(code) > 0.5; }

int first_atom(int phase) {
  int n = 0;
  for (int q = 1; q < phase; ++q) n += tavrel::job::Current().Control.Phase_Flags(q).Nat;
  return n + 1;
}

// One edit made through a dialog of an example, and what the reader finds after the save.
struct Edit_Case {
  const char* what;
  const char* folder;
  const char* file;
  std::function<Script()> script;
  std::function<void()> open;
  std::function<void()> check;
};

}  // namespace

// Values typed into the internal-coordinate grid of a rigid block stay as typed (the common
// code-cell update, made for boxes in the even columns, would overwrite them with a box state),
// and a box ticked or unticked there gives the value to its left its code.
TEST(ParameterDialogs, InternalCoordinatesKeepTheirTypedValuesAndBoxes) {
  Example_Session e("pbso4_rigid", "pbso4r.pcr",
                    Script{}
                        .change_cell(167, 1408, 4, 2, "33.0000")
                        .change_cell(167, 1408, 6, 2, "44.0000")
                        .change_cell(167, 1408, 3, 2, "0")
                        .change_cell(167, 1408, 5, 2, "1")
                        .push(167, 1));
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  auto& J = tavrel::job::Current();
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 10), 33.0, 1e-5);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 11), 44.0, 1e-5);
  EXPECT_EQ(J.Control.Atom_Params.Code(3, 9), 0.0);
  EXPECT_TRUE(refined(J.Control.Atom_Params.Code(3, 10)));
}

TEST(ParameterDialogs, EditsReachTheSavedFileAndTheReadModel) {
  using namespace tavrel;
  const std::vector<Edit_Case> cases = {
      {"atom coordinates and codes (nuclear)", "pbso4_xray", "pbso4.pcr",
       [] {
         return Script{}.change_cell(174, 1353, 3, 2, "0.1234").change_cell(174, 1353, 4, 2, "1")
             .change_cell(174, 1353, 6, 1, "0").change_cell(174, 1353, 1, 5, "Ox").push(174, 1);
       },
       [] { Open_Atoms_Dialog(Scribon(), 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_NEAR(J.Control.Atom_Params.Value(2, 1), 0.1234, 1e-6);
         EXPECT_TRUE(refined(J.Control.Atom_Params.Code(2, 1)));
         EXPECT_EQ(J.Control.Atom_Params.Code(1, 2), 0.0);
         EXPECT_EQ(J.Control.Atom_Label(5), "Ox");
       }},
      {"magnetic moment and its code", "mno_magnetic", "mnofit.pcr",
       [] { return Script{}.change_cell(178, 1358, 5, 1, "1.2500").change_cell(178, 1358, 6, 1, "1").push(178, 1); },
       [] { Open_Atoms_Dialog(Scribon(), 2); },
       [] {
         auto& J = tavrel::job::Current();
         const int a = first_atom(2);
         EXPECT_NEAR(J.Control.Atom_Params.Value(a, 8), 1.25, 1e-6);
         EXPECT_TRUE(refined(J.Control.Atom_Params.Code(a, 8)));
         EXPECT_NEAR(J.Control.Atom_Params.Value(a, 6), 3.9, 1e-6);
       }},
      {"rigid-block internal coordinate and centre", "pbso4_rigid", "pbso4r.pcr",
       [] {
         return Script{}.change_cell(167, 1408, 2, 2, "-1.2000").change_cell(167, 1407, 3, 1, "0.0700").push(167, 1);
       },
       [] { Open_Atoms_Dialog(Scribon(), 1); },
       [] {
         auto& J = tavrel::job::Current();
         // Pb is free; S1 heads the block S whose second atom is S2.
         EXPECT_EQ(J.Control.Atom_Label(2), "S1");
         EXPECT_NEAR(J.Control.Atom_Params.Value(3, 9), -1.2, 1e-5);
         EXPECT_NEAR(J.Control.Atom_Params.Value(2, 12), 0.07, 1e-5);
         // What the dialog does not show stays: the head's P6 and the block's DEG and KIND.
         EXPECT_NEAR(J.Control.Atom_Params.Value(2, 6), 5.0, 1e-6);
         EXPECT_EQ(J.Control.Atom_Orient_Code(2), 1);
         EXPECT_EQ(J.Control.Atom_Coord_Type(2), 1);
         EXPECT_EQ(J.Control.Atom_Label(3), "S2");
       }},
      {"mode amplitude and its code", "symmetry_modes", "batio3fit.pcr",
       [] { return Script{}.change_cell(115, 1066, 2, 3, "0.0420").change_cell(115, 1066, 3, 3, "1").push(115, 1); },
       [] { Open_Atoms_Dialog(Scribon(), 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 100, 1), 0.042, 1e-6);
         EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 100, 1)));
         EXPECT_EQ(J.Reader.Amp_Count(1), 3);
         EXPECT_EQ(J.Reader.N_vector_modes(1), 5);
       }},
      {"profile width and its code (time of flight)", "mno_tof", "mnotoffit.pcr",
       [] {
         return Script{}.change_cell(143, 1381, 5, 1, "12.5").change_cell(143, 1381, 6, 1, "1")
             .change_cell(200, 1266, 2, 1, "0").push(200, 1);
       },
       [] { Edit_Profile_Parameters(Scribon(), 1, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 5, 1), 12.5, 1e-6);
         EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 5, 1)));
         EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(1, 1, 1), 0.0);
       }},
      {"profile shape parameter (constant wavelength)", "pbso4_xray", "pbso4.pcr",
       [] { return Script{}.change_cell(143, 1380, 1, 1, "0.4321").push(200, 1); },
       [] { Edit_Profile_Parameters(Scribon(), 1, 1); },
       [] { EXPECT_NEAR(tavrel::job::Current().Control.Phase_Pattern_Params.Value(1, 17, 1), 0.4321, 1e-6); }},
      {"instrumental parameter (time of flight)", "mno_tof", "mnotoffit.pcr",
       [] { return Script{}.change_cell(131, 1415, 3, 1, "5001.25").change_cell(131, 1415, 4, 1, "1").push(131, 1); },
       [] { Edit_Instrumental_Parameters(Scribon(), 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_NEAR(J.Control.Pattern_Params.Value(2, 1), 5001.25, 1e-3);
         EXPECT_TRUE(refined(J.Control.Pattern_Params.Code(2, 1)));
         EXPECT_NEAR(J.Reader.Bank_Angle(1), 90.0, 1e-6);
       }},
      {"wavelength code (2theta)", "pbso4_xray", "pbso4.pcr",
       [] { return Script{}.change_cell(131, 1415, 8, 1, "1").push(131, 1); },
       [] { Edit_Instrumental_Parameters(Scribon(), 1); },
       [] { EXPECT_TRUE(refined(tavrel::job::Current().Control.Pattern_Params.Code(Slot_Lambda, 1))); }},
      {"microabsorption switched on", "pbso4_xray", "pbso4.pcr",
       [] {
         return Script{}.change(132, 1344, "1").change_cell(132, 1103, 1, 1, "0.5").change_cell(132, 1103, 3, 1, "0.25")
             .change_cell(132, 1103, 5, 1, "0.125").change_cell(132, 1103, 4, 1, "1").push(132, 1);
       },
       [] { Edit_Microabsorption(Scribon(), 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Reader.Pattern_More(1), 1);
         EXPECT_NEAR(J.Control.Pattern_Params.Value(10, 1), 0.5, 1e-6);
         EXPECT_NEAR(J.Control.Pattern_Params.Value(12, 1), 0.125, 1e-6);
         EXPECT_TRUE(refined(J.Control.Pattern_Params.Code(11, 1)));
       }},
      {"integrated-intensity scale and extinction", "pbso4_single_crystal", "pbso4sxfit.pcr",
       [] {
         return Script{}.change_cell(194, 1359, 1, 1, "1.75").change_cell(194, 1369, 1, 1, "0.01")
             .change_cell(194, 1369, 2, 1, "1").push(194, 1);
       },
       [] { Edit_Intensity_Parameters(Scribon(), 1, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 1, 1), 1.75, 1e-6);
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 13, 1), 0.01, 1e-6);
         EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 13, 1)));
       }},
      {"microstructure: platelet size and Lorentzian strain coefficient", "pbso4_neutron", "pbso4n.pcr",
       [] {
         return Script{}.change(134, 1255, "2").change_cell(205, 1294, 1, 1, "0.0")
             .change_cell(205, 1294, 2, 1, "0.0").change_cell(205, 1294, 3, 1, "1.0")
             .change(210, 1310, "2").change_cell(169, 1247, 1, 1, "1.0")
             .change_cell(169, 1247, 2, 1, "0.0").change_cell(169, 1247, 3, 1, "0.0").push(198, 1)
             // Opened again with a strain model: the Lorentzian coefficient is offered.
             .change_cell(210, 1414, 1, 1, "0.3").change_cell(210, 1414, 2, 1, "1").push(198, 1);
       },
       [] {
         Edit_Microstructure(Scribon(), 1, 1);
         Edit_Microstructure(Scribon(), 1, 1);
       },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Size_Model, 1);
         EXPECT_NEAR(J.Reader.Size_Axis(3, 1), 1.0, 1e-6);
         EXPECT_EQ(J.Control.Phase_Flags(1).Strain_Model, 7);
         EXPECT_NEAR(J.Reader.Strain_Axis(1, 1), 1.0, 1e-6);
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 33, 1), 0.3, 1e-6);
         EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 33, 1)));
       }},
  };
  for (const Edit_Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s(c.folder, c.file, c.script());
    c.open();
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_TRUE(box_texts().empty()) << box_texts()[0];
    EXPECT_TRUE(platform::Loaded_Dialogs.empty() || !platform::loaded_dialog(174));
    s.save_and_reread();
    c.check();
  }
}

namespace {

int atoms_dialog_of(int jbt) {
  switch (std::abs(jbt)) {
    case 0: case 2: return 174;
    case 1: return 178;
    case 4: return 167;
    case 5: return 183;
    case 6: return 115;
    case 10: return 185;
    case 15: return 189;
    default: return 0;
  }
}

}  // namespace

// Every dialog of this family opened on every example and left with OK, untouched: the saved
// file reads back to the model the original gives.
TEST(ParameterDialogs, OkWithoutEditsKeepsEveryExampleModel) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  std::set<int> shown;
  for (const fs::path& example : example_control_files()) {
    SCOPED_TRACE(example.string());
    const std::string name = example.filename().string();
    Example_Session s(example.parent_path().filename().string(), name, Script{});
    ASSERT_EQ(tavrel_read(name), "");
    const tavrel::testing::Model_Snapshot original = numbered_snapshot();
    Reset_Editor(Scribon());
    Start_Editor(Scribon(), {name});
    // The dialogs each phase and pattern offers, each left with OK.
    Script script;
    std::vector<std::function<void()>> runs;
    for (int ph = 1; ph <= J.Control.Nph; ++ph) {
      if (const int id = atoms_dialog_of(J.Control.Phase_Flags(ph).Jbt); id != 0 && J.Control.Phase_Flags(ph).Nat > 0) {
        script.push(id, 1);
        runs.push_back([ph] { Open_Atoms_Dialog(Scribon(), ph); });
      }
      for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
        if (J.Control.Contrib(ph, p) == 0) continue;
        const bool integrated = std::abs(J.Control.Irf(ph, p)) == 4;
        script.push(integrated ? 194 : 200, 1);
        runs.push_back([ph, p, integrated] {
          if (integrated) Edit_Intensity_Parameters(Scribon(), ph, p);
          else Edit_Profile_Parameters(Scribon(), ph, p);
        });
        if (!integrated) {
          script.push(198, 1);
          runs.push_back([ph, p] { Edit_Microstructure(Scribon(), ph, p); });
        }
      }
    }
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      script.push(131, 1).push(132, 1);
      runs.push_back([p] { Edit_Instrumental_Parameters(Scribon(), p); });
      runs.push_back([p] { Edit_Microabsorption(Scribon(), p); });
    }
    platform::Scripted.script = script;
    platform::Scripted.next = 0;
    for (const auto& run : runs) run();
    for (const auto& r : platform::Scripted.of("dialog-show")) shown.insert(std::atoi(r.detail.c_str()));
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    s.save_and_reread();
    EXPECT_EQ(saved_model_differences(original, numbered_snapshot(), 2e-4), std::vector<std::string>{});
  }
  // The examples hold every kind of atoms but the moment cones, and every kind of pattern.
  EXPECT_EQ(shown, (std::set<int>{115, 131, 132, 167, 174, 178, 181, 185, 189, 194, 198, 200}));
}

// A magnetic phase of type -1 heads its moment grid in spherical components, also when its
// basis-function coefficients leave that grid disabled.
TEST(AtomsDialogs, SphericalMomentHeadingsWithBasisFunctions) {
  Example_Session s("mno_magnetic", "mnofit.pcr", Script{}.push(178, 2));
  auto& J = tavrel::job::Current();
  tavrel::Phase_Flags_Type& f = J.Control.Phase_Flags(2);
  ASSERT_EQ(std::abs(f.Jbt), 1);
  const int jbt = f.Jbt, isy = f.Isy;
  f.Jbt = -1, f.Isy = -2;
  const platform::Dialog_Store shown = shown_dialog(178, [] { Open_Atoms_Dialog(Scribon(), 2); });
  f.Jbt = jbt, f.Isy = isy;
  const platform::Field* grid = shown.field(1358);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.columns.size(), 11u);
  EXPECT_EQ(grid->grid.columns[1 - 1].label, "Re[M]");
  EXPECT_EQ(grid->grid.columns[11 - 1].label, "Im[The]");
}

// The nuclear atoms dialog: a kind made anisotropic locks B at 0 and gives the atom a row of
// betas; the stored betas are read back under N_t = 2.
TEST(AtomsDialogs, AnisotropicKindGivesARowOfBetas) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_xray", "pbso4.pcr",
                    Script{}.change_cell(174, 1353, 13, 3, "2").change_cell(174, 1354, 1, 1, "0.0040")
                        .change_cell(174, 1354, 4, 1, "1").push(174, 1));
  const double b3 = J.Control.Atom_Params.Value(3, 4);
  ASSERT_GT(b3, 0.0);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(J.Control.Atom_N_t(3), 2);
  EXPECT_EQ(J.Control.Atom_Params.Value(3, 4), 0.0);
  s.save_and_reread();
  EXPECT_EQ(J.Control.Atom_N_t(3), 2);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 13), 0.004, 1e-6);
  EXPECT_TRUE(refined(J.Control.Atom_Params.Code(3, 14)));
  // The B cell of an anisotropic atom cannot be typed into.
  Script again = Script{}.change_cell(174, 1353, 9, 3, "0.5");
  platform::Scripted.script = again;
  platform::Scripted.next = 0;
  EXPECT_NE(script_failure([] { Open_Atoms_Dialog(Scribon(), 1); }).find("cannot be typed into"), std::string::npos);
}

// An atom made anisotropic and then isotropic again gets its B value cell back, while the box
// that the anisotropic kind cleared and locked stays locked.
TEST(AtomsDialogs, BackToIsotropicUnlocksTheBValueOnly) {
  auto& J = tavrel::job::Current();
  auto kind_there_and_back = [] { return Script{}.change_cell(174, 1353, 13, 3, "2").change_cell(174, 1353, 13, 3, "1"); };
  {
    Example_Session s("pbso4_xray", "pbso4.pcr", kind_there_and_back().change_cell(174, 1353, 9, 3, "0.5").push(174, 1));
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(J.Control.Atom_N_t(3), 0);
    EXPECT_NEAR(J.Control.Atom_Params.Value(3, 4), 0.5, 1e-9);
  }
  Example_Session s("pbso4_xray", "pbso4.pcr", kind_there_and_back().change_cell(174, 1353, 10, 3, "1").push(174, 1));
  EXPECT_NE(script_failure([] { Open_Atoms_Dialog(Scribon(), 1); }).find("cannot be typed into"), std::string::npos);
}

// Betas typed into the second grid stay when the count is raised and lowered again (the grids
// get their numbers of rows, their cells stay), and when another atom's kind changes without
// changing the rows of the second grid (isotropic to BIso -> BAniso).
TEST(AtomsDialogs, TypedBetasSurviveACountAndAnotherKindChange) {
  auto& J = tavrel::job::Current();
  const std::vector<std::pair<const char*, std::function<void(Script&)>>> cases = {
      {"count raised and lowered", [](Script& s) { s.change(174, 1356, "6").change(174, 1356, "5"); }},
      {"another atom made BIso -> BAniso", [](Script& s) { s.change_cell(174, 1353, 13, 1, "4"); }},
  };
  for (const auto& [what, between] : cases) {
    SCOPED_TRACE(what);
    Script script = Script{}.change_cell(174, 1353, 13, 3, "2").change_cell(174, 1354, 1, 1, "0.0040");
    between(script);
    Example_Session s("pbso4_xray", "pbso4.pcr", script.push(174, 1));
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 5);
    EXPECT_EQ(J.Control.Atom_N_t(3), 2);
    EXPECT_NEAR(J.Control.Atom_Params.Value(3, 13), 0.004, 1e-9);
  }
}

// In the combined layout a moment typed stays when the count is raised, the new row typed into
// and the count lowered again: the grids get their numbers of rows, their cells stay.
TEST(AtomsDialogs, TypedMomentSurvivesACountChange) {
  auto& J = tavrel::job::Current();
  Example_Session s("fe_flipping_ratios", "fefit.pcr", Script{});
  const int n = J.Control.Phase_Flags(1).Nat;
  platform::Scripted.script = Script{}.change_cell(185, 1362, 15, 1, "2").change_cell(185, 1363, 1, 1, "2.0")
                                  .change(185, 1356, std::to_string(n + 1)).change_cell(185, 1362, 1, n + 1, "Fe9")
                                  .change(185, 1356, std::to_string(n)).push(185, 1);
  platform::Scripted.next = 0;
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, n);
  EXPECT_EQ(J.Control.Atom_N_t(1), 1);
  EXPECT_NEAR(J.Control.Atom_Params.Value(1, 6), 2.0, 1e-9);
}

// An anisotropic atom made a form-factor atom keeps the number of rows of the second (further)
// grid, but the grid is laid out and filled again: kept with its beta columns, OK would store
// the betas shown as the atom's form factors. Nuclear layout and combined layout.
TEST(AtomsDialogs, AKindChangeAtTheSameNumberOfRowsLaysTheGridOut) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char *folder, *file;
    int dialog, grid, column, atom;
    const char* option;
  };
  const Case cases[] = {{"pbso4_xray", "pbso4.pcr", 174, 1353, 13, 3, "3"},
                        {"fe_flipping_ratios", "fefit.pcr", 185, 1362, 15, 1, "5"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dialog);
    Example_Session s(c.folder, c.file, Script{}.change_cell(c.dialog, c.grid, c.column, c.atom, c.option).push(c.dialog, 1));
    for (int a = 1; a <= J.Control.Phase_Flags(1).Nat; ++a) J.Control.Atom_N_t(a) = a == c.atom ? 2 : 0;
    J.Control.Atom_Params.Value(c.atom, 13) = 0.004;
    J.Control.Atom_Params.Value(c.atom, 19) = 0.7;
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{});
    EXPECT_EQ(J.Control.Atom_N_t(c.atom), 4);
    EXPECT_NEAR(J.Control.Atom_Params.Value(c.atom, 19), 0.7, 1e-9);
  }
}

// An atom whose N_t the kind list does not hold owns no row of the second grid: the next
// anisotropic atom's betas are shown in row 1 and stored back to it.
TEST(AtomsDialogs, AnUnlistedKindOwnsNoSecondGridRow) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.change_cell(174, 1354, 3, 1, "0.0050").push(174, 1));
  J.Control.Atom_N_t(2) = 5;
  J.Control.Atom_N_t(3) = 2;
  J.Control.Atom_Params.Value(3, 13) = 0.004;
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Atom_N_t(3), 2);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 13), 0.004, 1e-9);
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 14), 0.005, 1e-9);
}

// The layouts of the second grid: a lowered count drops the row of the atom it removes; with anisotropic and form-factor atoms the cells of an anisotropic
// row after column 12 are open when the dialog opens (they are locked on a kind change only).
TEST(AtomsDialogs, SecondGridRowsByCountAndTheOpeningLayout) {
  auto& J = tavrel::job::Current();
  {
    Example_Session s("pbso4_xray", "pbso4.pcr",
                      Script{}.change_cell(174, 1353, 13, 4, "2").change_cell(174, 1353, 13, 5, "2").change(174, 1356, "4"));
    EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
    const platform::Dialog_Store* d = platform::loaded_dialog(174);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field(1354)->state, platform::Field_Enabled);
    EXPECT_EQ(platform::grid_rows(*d->field(1354)), 1);
    pull_kit::WDialogUnload(174);
  }
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.change_cell(174, 1354, 13, 1, "0.5").push(174, 2));
  J.Control.Atom_N_t(3) = 2;
  J.Control.Atom_N_t(4) = 4;
  EXPECT_EQ(script_failure([] { Open_Atoms_Dialog(Scribon(), 1); }), "");
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// A row added to a phase that opened without atoms has an editable species cell exactly when
// the phase asks for bond-valence sums.
TEST(AtomsDialogs, ARowAddedToAnEmptyPhaseOpensItsSpeciesCellForBondValencesOnly) {
  auto& J = tavrel::job::Current();
  for (const bool bvs : {false, true}) {
    SCOPED_TRACE(bvs);
    Example_Session s("pbso4_xray", "pbso4.pcr",
                      Script{}.change(174, 1356, "1").change_cell(174, 1353, 14, 1, "3").push(174, 2));
    J.Control.Phase_Flags(1).Nat = 0;
    if (bvs) {
      J.Control.Phase_Flags(1).Jdi = 3;
      J.Reader.Bvs_Flag(1) = "BVS";
    }
    const std::string failure = script_failure([] { Open_Atoms_Dialog(Scribon(), 1); });
    if (bvs)
      EXPECT_EQ(failure, "");
    else
      EXPECT_NE(failure.find("cannot be typed into"), std::string::npos) << failure;
    pull_kit::WDialogUnload(174);
  }
}

// A raised count with an empty row: the rows before are stored, the message names the grid's
// failure, the count is kept and the dialog closes; Cancel keeps nothing.
TEST(AtomsDialogs, UndefinedCellsAndCancel) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_xray", "pbso4.pcr",
                    Script{}.change(174, 1356, "3").push(174, 2)
                        .change(174, 1356, "6").change_cell(174, 1353, 3, 5, "0.3333").push(174, 1).box());
  const std::string label5 = J.Control.Atom_Label(5);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 5);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (II)"});
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 6);
  EXPECT_NEAR(J.Control.Atom_Params.Value(5, 1), 0.3333, 1e-6);
  EXPECT_EQ(J.Control.Atom_Label(5), label5);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
}

// The label and the type are cut to their 6 and 4 characters, then trimmed, so a cut that ends
// in blanks stores no trailing blanks.
TEST(AtomsDialogs, AtomLabelAndTypeAreCutThenTrimmed) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_xray", "pbso4.pcr",
                    Script{}.change_cell(174, 1353, 1, 1, "Pb2    X").change_cell(174, 1353, 2, 1, "PB  X").push(174, 1));
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Atom_Label(1), "Pb2");
  EXPECT_EQ(J.Control.Atom_Typ(1), "PB");
}

// A phase given more atoms moves the atoms of the phases after it with their data.
TEST(AtomsDialogs, ALargerPhaseKeepsTheAtomsOfTheNextPhase) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Script script = Script{}.change(174, 1356, "3");
  for (const auto& [column, value] : std::vector<std::pair<int, std::string>>{
           {1, "O2"}, {2, "O"}, {3, "0.5"}, {5, "0.5"}, {7, "0.5"}, {9, "0.3"}, {11, "1.0"}, {13, "1"}})
    script.change_cell(174, 1353, column, 3, value);
  Example_Session s("mno_magnetic", "mnofit.pcr", script.push(174, 1));
  ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 2);
  ASSERT_EQ(std::abs(J.Control.Phase_Flags(1).Jbt), 0);
  const std::string mn = J.Control.Atom_Label(3);
  const double moment = J.Control.Atom_Params.Value(3, 6);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(J.Control.Atom_Label(4), mn);
  EXPECT_EQ(J.Control.Atom_Params.Value(4, 6), moment);
  s.save_and_reread();
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 3);
  EXPECT_EQ(J.Control.Atom_Label(3), "O2");
  EXPECT_NEAR(J.Control.Atom_Params.Value(3, 4), 0.3, 1e-6);
  EXPECT_EQ(J.Control.Atom_Label(4), mn);
  EXPECT_NEAR(J.Control.Atom_Params.Value(4, 6), moment, 1e-6);
}

// The instrumental dialog of a pattern whose scattering variable has no layout (integrated
// intensities, 10) keeps the resource's caption, labels and open box of column 8, and stays empty.
TEST(PatternDialogs, InstrumentalLayoutOnlyForTheThreeScatteringVariables) {
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.push(131, 1));
  auto& J = tavrel::job::Current();
  const int uni = J.Control.Uni(1);
  J.Control.Uni(1) = 10;
  const platform::Dialog_Store shown = shown_dialog(131, [] { Edit_Instrumental_Parameters(Scribon(), 1); });
  J.Control.Uni(1) = uni;
  const platform::Field* caption = shown.field(1345);
  const platform::Field* grid = shown.field(1415);
  ASSERT_NE(caption, nullptr);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(caption->text, "2_Theta");
  ASSERT_GE(grid->grid.columns.size(), 8u);
  EXPECT_EQ(grid->grid.columns[1 - 1].label, "Zero");
  EXPECT_EQ(grid->grid.columns[3 - 1].label, "Displacement");
  EXPECT_EQ(grid->grid.columns[7 - 1].label, "Wavelength");
  const int state = grid->grid.styles.empty() || grid->grid.styles[0].size() < 8 ? -1 : grid->grid.styles[0][7].state;
  EXPECT_NE(state, 2);
}

// The instrumental dialog's heights: 70 shows the zero-point line with the buttons and hides the
// thermal group and grid, 140 (time of flight with the epithermal/thermal formulation) shows them.
TEST(PatternDialogs, InstrumentalHeightsShowTheButtonsAndHideTheThermalGrid) {
  struct Case { const char* what; int uni, npr, height; bool thermal; };
  for (const Case c : {Case{"2theta", 0, 5, 70, false}, Case{"thermal time of flight", 1, 10, 140, true}}) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.push(131, 2));
    auto& J = tavrel::job::Current();
    const int uni = J.Control.Uni(1), npr = J.Control.Npr(1);
    J.Control.Uni(1) = c.uni, J.Control.Npr(1) = c.npr;
    const platform::Dialog_Store shown = shown_dialog(131, [] { Edit_Instrumental_Parameters(Scribon(), 1); });
    J.Control.Uni(1) = uni, J.Control.Npr(1) = npr;
    EXPECT_EQ(shown.height, c.height);
    auto inside = [&](int id) {
      const platform::Field* f = shown.field(id);
      return f && f->y + f->height <= shown.height;
    };
    for (const int id : {1345, 1415, 1342, 1343, 1, 2}) EXPECT_TRUE(inside(id)) << id;
    for (const int id : {1050, 1416}) {
      EXPECT_EQ(inside(id), c.thermal) << id;
      if (!c.thermal) {
        EXPECT_GE(shown.field(id)->y, c.height) << id;
      }
    }
  }
}

// A vector count past the 48 vectors the control data hold opens with the 48 they hold: the
// rows past them would be read from outside the phase's vectors.
TEST(PropagationVectorDialog, ACountPastTheStoreShowsTheStoredVectors) {
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.push(170, 2));
  auto& J = tavrel::job::Current();
  const int nvk = J.Control.Phase_Flags(1).Nvk;
  J.Control.Phase_Flags(1).Nvk = 60;
  const platform::Dialog_Store shown = shown_dialog(170, [] { Edit_Propagation_Vectors(Scribon(), 1); });
  J.Control.Phase_Flags(1).Nvk = nvk;
  const platform::Field* grid = shown.field(1349);
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(platform::grid_rows(*grid), tavrel::Max_Prop_Vectors);
}

// The vector count acts as the focus enters it, so a count typed and left is not seen by the
// grid; OK reads by the count shown, and the vector past the rows is refused as undefined, as the
// empty row of a count stepped is.
TEST(PropagationVectorDialog, AVectorPastTheRowsIsRefusedAsUndefined) {
  struct Case {
    const char* what;
    Script script;
    std::vector<Typed_Numbers::Typed> typed;
  };
  const std::vector<Case> cases = {
      {"stepped", Script{}.change(170, 1347, "4").push(170, 1).box().push(170, 2), {}},
      {"typed and left", Script{}.focus(170, 1347, 1348).push(170, 1).box().push(170, 2), {{170, 1347, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_xray", "pbso4.pcr", c.script);
    auto& J = tavrel::job::Current();
    J.Control.Phase_Flags(1).Nvk = 3;
    J.Control.Minus_K_Flag(1) = "N";
    for (int r = 1; r <= 3; ++r)
      for (int k = 1; k <= 3; ++k) J.Control.Prop_Vectors.Value(k, r, 1) = 0.125 * r, J.Control.Prop_Vectors.Code(k, r, 1) = 0.0;
    std::vector<int> rows;
    at_each_push(
        [&rows](const platform::Event& e) {
          if (e.dialog == 170)
            if (const platform::Dialog_Store* d = platform::loaded_dialog(170)) rows.push_back(platform::grid_rows(*d->field(1349)));
        },
        [&c] {
          const Typed_Numbers typed(c.typed);
          Edit_Propagation_Vectors(Scribon(), 1);
        });
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Some fields are undefined"});
    EXPECT_EQ(rows, (std::vector<int>(2, c.typed.empty() ? 4 : 3)));
    EXPECT_EQ(J.Control.Phase_Flags(1).Nvk, 4);
  }
}

// Microabsorption: unticked on a pattern with both blocks keeps the background-profile block;
// Refine All does nothing while the grid is off.
TEST(PatternDialogs, MicroabsorptionOffKeepsTheBackgroundProfileBlock) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.change(132, 1344, "0").push(132, 1342).push(132, 1));
  J.Reader.Pattern_More(1) = 3;
  const double code = J.Control.Pattern_Params.Code(11, 1);
  Edit_Microabsorption(Scribon(), 1);
  EXPECT_EQ(J.Reader.Pattern_More(1), 2);
  EXPECT_EQ(J.Control.Pattern_Params.Code(11, 1), code);
}

// The bank angle of a time-of-flight pattern has a locked box and keeps no code.
TEST(PatternDialogs, BankAngleBoxIsLocked) {
  Example_Session s("mno_tof", "mnotoffit.pcr", Script{}.change_cell(131, 1415, 8, 1, "1"));
  EXPECT_NE(script_failure([] { Edit_Instrumental_Parameters(Scribon(), 1); }).find("cell (8,1) of grid 1415 of dialog 131 cannot be typed into"),
            std::string::npos);
}

// The rows of the range limits are labelled with the row number in two places, left-adjusted:
// a hundredth row shows asterisks.
TEST(RestraintDialog, RowLabelsOfTheRangeLimits) {
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.switch_tab(139, 1508, 294).change(294, 1214, "100"));
  EXPECT_THROW(Push_Button(Btn_Restraints), platform::Script_Error);
  const platform::Dialog_Store* d = platform::loaded_dialog(294);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1215);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.row_labels.size(), 100u);
  EXPECT_EQ(grid->grid.row_labels[0], "Relation #1 ");
  EXPECT_EQ(grid->grid.row_labels[9], "Relation #10");
  EXPECT_EQ(grid->grid.row_labels[99], "Relation #**");
  pull_kit::WDialogUnload(139);
}

// Refine All puts every value of the zero-point line back as refined, the bank angle among
// them; OK keeps no code for the bank angle.
TEST(PatternDialogs, RefineAllMarksTheFourValuesOfTheLine) {
  Example_Session s("mno_tof", "mnotoffit.pcr", Script{}.push(131, 1342));
  EXPECT_THROW(Edit_Instrumental_Parameters(Scribon(), 1), platform::Script_Error);
  const platform::Dialog_Store* d = platform::loaded_dialog(131);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1415);
  ASSERT_NE(grid, nullptr);
  for (int column : {2, 4, 6, 8}) {
    const std::string* box = platform::grid_cell(*grid, column, 1);
    ASSERT_NE(box, nullptr) << column;
    EXPECT_EQ(*box, "1") << column;
  }
  pull_kit::WDialogUnload(131);
}

// Profile dialog: a failed step keeps the steps before it stored and the dialog open.
TEST(PatternDialogs, ProfileFailedStepKeepsTheEarlierSteps) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_xray", "pbso4.pcr",
                    Script{}.change_cell(200, 1266, 1, 1, "2.5").change_cell(266, 1382, 1, 1, "").push(200, 1).box()
                        .push(200, 2));
  const double asy = J.Control.Phase_Pattern_Params.Value(1, 14, 1);
  Edit_Profile_Parameters(Scribon(), 1, 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some fields are undefined (2)"});
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 1, 1), 2.5, 1e-9);
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 14, 1), asy);
}

// Profile dialog: a new integration step count is a change of no grid; it leaves the code-cell
// state as the last click left it.
TEST(PatternDialogs, ProfileStepCountLeavesTheCellState) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.change(287, 1512, "7").push(200, 2));
  J.Control.Nor(1) = 3;
  Scribon().Cells.Cell_Code = 31.0;
  Edit_Profile_Parameters(Scribon(), 1, 1);
  EXPECT_EQ(Scribon().Cells.Cell_Code, 31.0);
}

// Profile dialog: the widths grid of eighteen columns holds a value and its box in every pair,
// past the eight columns the resource lays out as well.
TEST(PatternDialogs, ProfileWideWidthsGridHasABoxRightOfEveryValue) {
  Example_Session s("mno_tof", "mnotoffit.pcr", Script{}.push(200, 1342));
  EXPECT_THROW(Edit_Profile_Parameters(Scribon(), 1, 1), platform::Script_Error);
  const platform::Dialog_Store* d = platform::loaded_dialog(143);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1381);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->grid.columns.size(), 18u);
  for (int c = 1; c <= 18; ++c)
    EXPECT_EQ(grid->grid.columns[static_cast<std::size_t>(c - 1)].kind,
              c % 2 == 1 ? platform::Cell_Kind::Real : platform::Cell_Kind::Check) << c;
  pull_kit::WDialogUnload(200);
}

// Profile dialog: the axis count and the integration steps are count fields, shown yellow.
TEST(PatternDialogs, ProfileCountFieldsAreYellow) {
  Example_Session s("pbso4_xray", "pbso4.pcr", Script{});
  EXPECT_THROW(Edit_Profile_Parameters(Scribon(), 1, 1), platform::Script_Error);
  const platform::Dialog_Store* d = platform::loaded_dialog(287);
  ASSERT_NE(d, nullptr);
  for (int id : {1511, 1512}) {
    const platform::Field* f = d->field(id);
    ASSERT_NE(f, nullptr) << id;
    EXPECT_EQ(f->parts.back, 65535) << id;
    EXPECT_EQ(f->parts.fore, -1) << id;
  }
  pull_kit::WDialogUnload(200);
}

// Profile dialog: an axis count past the five axes, held or typed, is kept at five; taken as it
// stands, rows past the axes table would be shown from and stored into places past its end.
TEST(PatternDialogs, ProfileAxisCountPastTheTableIsHeldToFive) {
  auto& J = tavrel::job::Current();
  const struct {
    const char* what;
    int held;
    const char* typed;
  } cases[] = {{"held", 7, nullptr}, {"typed", 2, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Script script = Script{}.switch_tab(200, 1441, 287);
    if (c.typed) {
      script.change(287, 1511, c.typed);
      for (int row = 3; row <= 5; ++row)
        for (int column : {1, 2, 3, 4, 6}) script.change_cell(287, 1069, column, row, "1");
    }
    Example_Session s("pbso4_xray", "pbso4.pcr", script.push(200, 1));
    J.Control.Nor(1) = 2;
    J.Reader.Naxes(1, 1) = c.held;
    std::vector<int> shown;  // the axis counts put into the field
    Field_Watch watch([&](const platform::Dialog_Store& d, const platform::Field& f) {
      if (d.id == 287 && f.id == 1511) shown.push_back(f.int_value);
    });
    EXPECT_EQ(script_failure([] { Edit_Profile_Parameters(Scribon(), 1, 1); }), "");
    watch.end();
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    ASSERT_FALSE(shown.empty());
    if (!c.typed) {
      EXPECT_EQ(*std::max_element(shown.begin(), shown.end()), 5);
    }
    EXPECT_EQ(J.Reader.Naxes(1, 1), 5);
  }
}

// Symmetry modes: a vector row that fails ends the vectors read (the count is the field's, the
// records after the row keep what they held), and the modes are still read.
TEST(AtomsDialogs, ModesVectorFailureStillReadsTheModes) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change_cell(115, 1065, 5, 1, "0.25").change_cell(115, 1065, 4, 2, "")
                        .change_cell(115, 1065, 5, 3, "0.75").change_cell(115, 1066, 2, 1, "0.03").push(115, 1).box());
  const int count = J.Reader.N_vector_modes(1);
  ASSERT_GE(count, 3);
  const auto third = J.Control.Phase_Model_Data(1).Pol_Vectors[2];
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (III)"});
  EXPECT_EQ(J.Reader.N_vector_modes(1), count);
  ASSERT_EQ(static_cast<int>(J.Control.Phase_Model_Data(1).Pol_Vectors.size()), count);
  EXPECT_NEAR(J.Control.Phase_Model_Data(1).Pol_Vectors[0].V[1], 0.25, 1e-9);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Pol_Vectors[2].V[1], third.V[1]);  // after the failed row: as it was
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.03, 1e-9);
}

// The bulk buttons re-state the boxes; the codes follow the boxes on OK.
TEST(AtomsDialogs, BulkButtonsSetTheCodesOnOk) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  struct Case {
    int button;
    std::vector<int> refined_slots, fixed_slots;
  };
  const std::vector<Case> cases = {{1343, {}, {1, 2, 3, 4, 5}}, {1269, {1, 2, 3}, {}}, {1509, {4}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.push(174, c.button).push(174, 1));
    Open_Atoms_Dialog(Scribon(), 1);
    for (int a = 1; a <= J.Control.Phase_Flags(1).Nat; ++a) {
      for (int k : c.refined_slots) EXPECT_TRUE(refined(J.Control.Atom_Params.Code(a, k))) << a << " " << k;
      for (int k : c.fixed_slots) EXPECT_EQ(J.Control.Atom_Params.Code(a, k), 0.0) << a << " " << k;
    }
  }
}

// Rigid blocks: one more atom for the block leaves its last internal-coordinate row empty; OK
// stores the free atom and reports the block's failed read.
TEST(AtomsDialogs, RigidBlockGrownWithoutItsRowIsReported) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.change_cell(167, 1407, 2, 1, "6").push(167, 1).box());
  ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 6);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some Cells are undefined in ridig blocks area"});
  EXPECT_EQ(J.Control.Atom_Label(1), "Pb");
  EXPECT_EQ(J.Control.Atom_Label(2), "S1");
  EXPECT_EQ(J.Control.Atom_Label(6), "S5");
}

// A failed read in the free atoms closes the dialog with the free count stored: the free atoms
// are counted before their rows are read.
TEST(AtomsDialogs, RigidBlockFreeAtomFailureKeepsTheFreeCount) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.change(167, 1411, "3").push(167, 1).box());
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some Cells are undefined in free atoms area"});
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 3);
  EXPECT_EQ(J.Control.Atom_Label(1), "Pb");
}

// The block count of the rigid-block dialog acts when it changes, not when the focus merely
// enters it: moving into it leaves the internal-coordinate grid with the columns it opened with.
TEST(AtomsDialogs, RigidBlockCountActsOnItsOwnChange) {
  struct Case {
    const char* what;
    Script script;
    int columns;
  };
  const std::vector<Case> cases = {
      {"focus into the block count", Script{}.focus(167, 1411, 1409), 12},
      {"the block count changed", Script{}.change(167, 1409, "2"), 11},
      {"the focus leaving the block count", Script{}.focus(167, 1409, 1411), 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_rigid", "pbso4r.pcr", c.script);
    EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
    const platform::Dialog_Store* d = platform::loaded_dialog(167);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->field(1408)->columns, c.columns);
    pull_kit::WDialogUnload(167);
  }
}

// The free-atoms grid and the blocks grid of the rigid-block dialog stand in the group boxes
// "Free Atoms" and "Rigid Block Definition"; the internal coordinates under their heading.
TEST(AtomsDialogs, RigidBlockGridsInTheirGroups) {
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.push(167, 2));
  Open_Atoms_Dialog(Scribon(), 1);
  const platform::Dialog_Store& d = platform::Resources.dialogs.at(167);
  const struct {
    int grid;
    const char* group;
  } cases[] = {{1361, "Free Atoms"}, {1407, "Rigid Block Definition"}};
  for (const auto& c : cases) {
    const platform::Field* grid = d.field(c.grid);
    ASSERT_NE(grid, nullptr);
    const auto group = std::find_if(d.fields.begin(), d.fields.end(), [&](const platform::Field& f) { return f.text == c.group; });
    ASSERT_NE(group, d.fields.end()) << c.group;
    EXPECT_EQ(group->kind, platform::Field_Kind::Group) << c.group;
    EXPECT_TRUE(group->x < grid->x && grid->x + grid->width < group->x + group->width) << c.group;
    EXPECT_TRUE(group->y < grid->y && grid->y + grid->height < group->y + group->height) << c.group;
  }
  const auto heading = std::find_if(d.fields.begin(), d.fields.end(), [](const platform::Field& f) { return f.text == "Internal Coordinates"; });
  ASSERT_NE(heading, d.fields.end());
  EXPECT_LT(heading->y, d.field(1408)->y);
}

// The atoms are rewritten free atoms first; each keeps the values the dialog does not show from
// the atom whose row it had: a free atom listed after the blocks does not take the hidden values
// of the block atom that stood at its new place.
TEST(AtomsDialogs, RigidBlockAtomsKeepTheirHiddenValues) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.push(167, 1));
  ASSERT_EQ(J.Control.Atom_Label(1), "Pb");
  // The free atom last: S1 ... S5, Pb.
  std::vector<dialogs::Atom_Row> rows;
  for (int a = 1; a <= 6; ++a) rows.push_back(dialogs::take(a));
  for (int a = 1; a <= 6; ++a) dialogs::place(a, rows[static_cast<std::size_t>(a % 6)]);
  J.Control.Atom_Params.Value(6, 6) = 7.5;
  J.Control.Atom_Params.Value(1, 6) = 5.0;
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Atom_Label(1), "Pb");
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(1, 6), 7.5);
  EXPECT_EQ(J.Control.Atom_Label(2), "S1");
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(2, 6), 5.0);
}

// A failed read on OK leaves the atoms of the later phases in their places: the phase's atoms
// shrink to the count stored, and the next phase's first atom is still its own. A negative atom
// count of a block adds nothing to the phase's atoms: the block after it, whose rows the shorter
// grid lacks, fails on its fourth atom.
TEST(AtomsDialogs, RigidBlockFailedReadKeepsTheNextPhasesAtoms) {
  auto& J = tavrel::job::Current();
  Script negative;
  negative.change(167, 1409, "2").change_cell(167, 1407, 1, 2, "O").change_cell(167, 1407, 2, 2, "5").change_cell(167, 1407, 2, 1, "-2");
  for (const int column : {3, 5, 7, 9, 11, 13}) negative.change_cell(167, 1407, column, 2, "0.0");
  const struct {
    Script script;
    std::string box;
    int nat;
  } cases[] = {{Script{}.change(167, 1411, "3"), "Some Cells are undefined in free atoms area", 3},
               {negative, "Some Cells are undefined in ridig blocks area", 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box);
    Script script = c.script;
    Example_Session s("pbso4_rigid", "pbso4r.pcr", script.push(167, 1).box());
    J.Control.Nph = 2;
    J.Control.Phase_Flags(2).Nat = 1;
    J.Control.Atom_Label(7) = "Zn";
    J.Control.Atom_Params.Value(7, 1) = 0.25;
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(box_texts(), std::vector<std::string>{c.box});
    const int nat = J.Control.Phase_Flags(1).Nat;
    EXPECT_EQ(nat, c.nat);
    EXPECT_EQ(J.Control.Atom_Label(nat + 1), "Zn");
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(nat + 1, 1), 0.25);
    J.Control.Nph = 1;
    J.Control.Phase_Flags(2).Nat = 0;
  }
}

// One more free atom on OK moves the next phase's atoms along with it; where the atom table is
// full, OK is refused before anything is stored and the dialog stays open.
TEST(AtomsDialogs, RigidBlockMoreAtomsMoveTheNextPhaseOrAreRefused) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Script added;
  added.change(167, 1411, "2").change_cell(167, 1361, 1, 2, "O").change_cell(167, 1361, 2, 2, "O");
  for (const int column : {3, 5, 7, 9, 11}) added.change_cell(167, 1361, column, 2, "0.5");
  const struct {
    bool full;
    std::vector<std::string> boxes;
    int nat, zn;
  } cases[] = {{false, {}, 7, 8}, {true, {" Too many atoms: the limit is 830"}, 6, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.full);
    Script script = added;
    script.push(167, 1);
    if (c.full) script.box().push(167, 2);
    Example_Session s("pbso4_rigid", "pbso4r.pcr", script);
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 6);
    J.Control.Nph = 2;
    J.Control.Phase_Flags(2).Nat = c.full ? NATS - 6 : 1;
    J.Control.Atom_Label(7) = "Zn";
    J.Control.Atom_Params.Value(7, 1) = 0.25;
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), c.boxes);
    EXPECT_EQ(J.Control.Phase_Flags(1).Nat, c.nat);
    EXPECT_EQ(J.Control.Atom_Label(c.zn), "Zn");
    EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Value(c.zn, 1), 0.25);
    J.Control.Nph = 1;
    J.Control.Phase_Flags(2).Nat = 0;
  }
}

// A change of a block's atom count shows the internal coordinates without their last column.
TEST(AtomsDialogs, RigidBlockCountChangeHidesTheLastInternalColumn) {
  Example_Session s("pbso4_rigid", "pbso4r.pcr",
                    Script{}.change_cell(167, 1408, 12, 1, "3").change_cell(167, 1407, 2, 1, "5")
                        .change_cell(167, 1408, 12, 1, "3").push(167, 2));
  EXPECT_NE(script_failure([] { Open_Atoms_Dialog(Scribon(), 1); }).find("no cell (12,1)"), std::string::npos);
}

// The counts of the rigid-block dialog set the rows of their grids and leave the grids' states as
// the opening set them.
TEST(AtomsDialogs, RigidBlockCountChangesKeepTheGridStates) {
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.change(167, 1411, "0").change(167, 1409, "0"));
  EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
  pull_kit::WDialogSelect(167);
  for (const int grid : {1361, 1407, 1408}) EXPECT_EQ(pull_kit::WInfoField(grid, pull_kit::Field_State), 1) << grid;
  EXPECT_EQ(pull_kit::WInfoGrid(1361, pull_kit::Grid_Rows), 0);
  EXPECT_EQ(pull_kit::WInfoGrid(1408, pull_kit::Grid_Rows), 0);
  pull_kit::WDialogUnload(167);
}

// The internal-coordinate grid gets as many rows as the blocks have atoms, none when every atom
// is free; a phase without atoms opens with its grids disabled and not filled.
TEST(AtomsDialogs, RigidBlockGridRowsAsTheAtomsGiveThem) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{});
  for (int a = 2; a <= 6; ++a) J.Control.Atom_Label(a) = std::string("S") + static_cast<char>('a' + a);
  EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
  pull_kit::WDialogSelect(167);
  EXPECT_EQ(pull_kit::WInfoGrid(1361, pull_kit::Grid_Rows), 6);
  EXPECT_EQ(pull_kit::WInfoGrid(1407, pull_kit::Grid_Rows), 0);
  EXPECT_EQ(pull_kit::WInfoGrid(1408, pull_kit::Grid_Rows), 0);
  for (const int grid : {1407, 1408}) EXPECT_EQ(pull_kit::WInfoField(grid, pull_kit::Field_State), 0) << grid;
  pull_kit::WDialogUnload(167);
  const int nat = J.Control.Phase_Flags(1).Nat;
  J.Control.Phase_Flags(1).Nat = 0;
  EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
  pull_kit::WDialogSelect(167);
  for (const int grid : {1361, 1407, 1408}) {
    EXPECT_EQ(pull_kit::WInfoField(grid, pull_kit::Field_State), 0) << grid;
    EXPECT_EQ(pull_kit::WInfoGrid(grid, pull_kit::Grid_Rows), 500) << grid;
  }
  EXPECT_EQ(pull_kit::WInfoField(1311, pull_kit::Field_State), 0);
  pull_kit::WDialogUnload(167);
  J.Control.Phase_Flags(1).Nat = nat;
}

// A change of a block's atom count sets the internal-coordinate grid to the total of the counts:
// a negative count takes its place in the total; a total beyond the atoms the control data hold
// gives that many rows.
TEST(AtomsDialogs, RigidBlockInternalRowsFollowTheTotalCount) {
  const struct {
    Script script;
    int rows;
  } cases[] = {{Script{}.change_cell(167, 1407, 2, 1, "600"), 600},
               {Script{}.change(167, 1409, "2").change_cell(167, 1407, 2, 2, "-2"), 3},
               {Script{}.change(167, 1409, "2").change_cell(167, 1407, 2, 1, "2000000000").change_cell(167, 1407, 2, 2, "2000000000"), tavrel::NATS}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    Example_Session s("pbso4_rigid", "pbso4r.pcr", c.script);
    EXPECT_THROW(Open_Atoms_Dialog(Scribon(), 1), platform::Script_Error);
    pull_kit::WDialogSelect(167);
    EXPECT_EQ(pull_kit::WInfoGrid(1408, pull_kit::Grid_Rows), c.rows);
    EXPECT_EQ(pull_kit::WInfoGrid(1408, pull_kit::Grid_Columns), 11);
    pull_kit::WDialogUnload(167);
  }
}

// The atom count of a block is an integer spin cell.
TEST(AtomsDialogs, RigidBlockAtomCountIsASpinCell) {
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{});
  const platform::Field* grid = platform::Resources.dialogs.at(167).field(1407);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.templates.size(), 2u);
  EXPECT_EQ(grid->grid.templates[1].kind, platform::Cell_Kind::Integer);
  EXPECT_EQ(grid->grid.templates[1].label, "N. Atoms");
  EXPECT_TRUE(grid->grid.templates[1].spin);
}

// A block's atoms are labelled with the first three characters of its name, trimmed, and their
// number.
TEST(AtomsDialogs, RigidBlockLabelsTakeTheCutNameTrimmed) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.change_cell(167, 1407, 1, 1, "SO X").push(167, 1));
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(J.Control.Atom_Label(1), "Pb");
  EXPECT_EQ(J.Control.Atom_Label(2), "SO1");
  EXPECT_EQ(J.Control.Atom_Label(6), "SO5");
}

// The block's centre and angles are stored with its first atom only: the later atoms hold their
// connectivity in slots 7 and 8, which the file writes as integers, and keep it.
TEST(AtomsDialogs, RigidBlockLaterAtomsKeepTheirConnectivity) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_rigid", "pbso4r.pcr", Script{}.push(167, 1));
  J.Control.Atom_Params.Value(2, 7) = 30.0;
  J.Control.Atom_Params.Value(2, 8) = 40.0;
  J.Control.Atom_Params.Value(3, 7) = 2.0;
  J.Control.Atom_Params.Value(3, 8) = 1.0;
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  s.save_and_reread();
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 7), 30.0, 1e-4);
  EXPECT_NEAR(J.Control.Atom_Params.Value(2, 8), 40.0, 1e-4);
  EXPECT_EQ(J.Control.Atom_Params.Value(3, 7), 2.0);
  EXPECT_EQ(J.Control.Atom_Params.Value(3, 8), 1.0);
}

// Without a size model the platelet grid is disabled; with the general size parameters (Str 2)
// their page stays the one shown, the platelet page being disabled.
TEST(PatternDialogs, SizeTabWithoutASizeModel) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  for (const int str : {0, 2}) {
    SCOPED_TRACE(str);
    J.Control.Phase_Flags(1).Str = str;
    J.Control.Phase_Flags(1).Size_Model = 0;
    pull_kit::WDialogLoad(198);
    Fill_Size_Tab(1, 1);
    pull_kit::WDialogSelect(205);
    EXPECT_EQ(pull_kit::WInfoField(1294, pull_kit::Field_State), 0);
    pull_kit::WDialogSelect(134);
    int page = 0;
    pull_kit::WDialogGetTab(1290, page);
    if (str == 2) {
      EXPECT_EQ(page, 286);
    }
    pull_kit::WDialogUnload(198);
  }
  J.Control.Phase_Flags(1).Str = 0;
}

// Values refined in one OK of a file that numbers its codes by hand get parameters of their own.
TEST(PatternDialogs, NewlyRefinedValuesGetParametersOfTheirOwn) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("pbso4_neutron", "pbso4n.pcr",
                    Script{}.change_cell(210, 1385, 2, 1, "1").change_cell(210, 1385, 4, 1, "1").push(198, 1));
  // The file numbers its codes by hand: Aut, the last value of its flag line, is 0.
  const std::string text = example("pbso4_neutron/pbso4n.pcr");
  const auto flags_end = text.find("\n!\n!Ipr");
  ASSERT_NE(flags_end, std::string::npos);
  ASSERT_EQ(text[flags_end - 1], '0');
  Edit_Microstructure(Scribon(), 1, 1);
  s.save_and_reread();
  const double a = J.Control.Phase_Pattern_Params.Code(1, 18, 1), b = J.Control.Phase_Pattern_Params.Code(1, 19, 1);
  EXPECT_GE(std::fabs(a), 10.0);
  EXPECT_GE(std::fabs(b), 10.0);
  EXPECT_NE(static_cast<int>(std::fabs(a) / 10), static_cast<int>(std::fabs(b) / 10));
}

// The combined layouts: a kind made magnetic gives the atom a moment row; a wave added to an
// atom gives it a displacement row before those of the atoms after it; the moment cone.
TEST(AtomsDialogs, KindsAndWavesOfTheCombinedLayouts) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  {
    SCOPED_TRACE("nuclear and magnetic: form factor made magnetic");
    Example_Session s("fe_flipping_ratios", "fefit.pcr",
                      Script{}.change_cell(185, 1362, 15, 1, "2").change_cell(185, 1363, 1, 1, "2.0").push(185, 1));
    Open_Atoms_Dialog(Scribon(), 1);
    s.save_and_reread();
    EXPECT_EQ(J.Control.Atom_N_t(1), 1);
    EXPECT_NEAR(J.Control.Atom_Params.Value(1, 6), 2.0, 1e-6);
  }
  {
    SCOPED_TRACE("modulated: a wave for the first atom");
    Example_Session s("modulated_chain", "chainfit.pcr",
                      Script{}.change_cell(189, 1365, 16, 1, "1").change_cell(189, 1368, 5, 1, "0.1500").push(189, 1));
    ASSERT_EQ(std::abs(J.Control.Phase_Flags(1).Jbt), 15);
    const int o = first_atom(1) + 1;
    const double o_wave = J.Control.Atom_Params.Value(o, 21);
    ASSERT_NEAR(o_wave, 0.3, 1e-6);
    Open_Atoms_Dialog(Scribon(), 1);
    s.save_and_reread();
    EXPECT_EQ(J.Control.Atom_Nki(o - 1), 1);
    EXPECT_NEAR(J.Control.Atom_Params.Value(o - 1, 21), 0.15, 1e-6);
    EXPECT_EQ(J.Control.Atom_Nki(o), 1);
    EXPECT_NEAR(J.Control.Atom_Params.Value(o, 21), o_wave, 1e-6);
  }
  {
    SCOPED_TRACE("moment cone");
    // The magnetic example with its magnetic phase read as moment cones (the same atom lines).
    const fs::path src = fs::current_path() / "cone_fixture";
    fs::remove_all(src);
    fs::copy(fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic", src, fs::copy_options::recursive);
    std::ifstream in(src / "mnofit.pcr");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    const std::string line = "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.00   1   7   0";
    const auto at = text.find(line);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, line.size(), "   1   0   0 0.0 0.0 1.0   5   0  -1   0   0        0.00   1   7   0");
    write_file(src / "mnofit.pcr", text);
    Example_Session s(src.string(), "mnofit.pcr",
                      Script{}.change_cell(183, 1440, 9, 1, "45.0").change_cell(183, 1440, 10, 1, "1").push(183, 1));
    ASSERT_EQ(J.Control.Phase_Flags(2).Jbt, 5);
    Open_Atoms_Dialog(Scribon(), 2);
    s.save_and_reread();
    const int a = first_atom(2);
    EXPECT_NEAR(J.Control.Atom_Params.Value(a, 10), 45.0, 1e-4);
    EXPECT_TRUE(refined(J.Control.Atom_Params.Code(a, 10)));
    EXPECT_NEAR(J.Control.Atom_Params.Value(a, 6), 3.9, 1e-6);
  }
}

// The integer cells beside the value and box pairs of the magnetic layouts ("Prog. Vec." after
// "Mag. Rot.", "Dvek" after "Dep") are stored as typed: a number typed there leaves the cell
// before it alone and OK reads every row.
TEST(AtomsDialogs, IntegerCellsBesideThePairsAreStoredAsTyped) {
  auto& J = tavrel::job::Current();
  struct Case {
    const char* what;
    const char* example;
    const char* file;
    int phase, dialog;
    Script script;
    std::function<int(int)> stored;  // of the phase's first atom
  };
  const std::vector<Case> cases = {
      {"magnetic: Prog. Vec.", "mno_magnetic", "mnofit.pcr", 2, 178, Script{}.change_cell(178, 1357, 4, 1, "2"),
       [&J](int a) { return J.Control.Atom_Ikv(a); }},
      {"nuclear and magnetic: Prog. Vec.", "fe_flipping_ratios", "fefit.pcr", 1, 185, Script{}.change_cell(185, 1362, 4, 1, "2"),
       [&J](int a) { return J.Control.Atom_Ikv(a); }},
      {"modulated: Dvek of a wave", "modulated_chain", "chainfit.pcr", 1, 189,
       Script{}.change_cell(189, 1365, 16, 1, "1").change_cell(189, 1368, 15, 1, "2").change_cell(189, 1368, 16, 1, "2"),
       [&J](int a) { return 10 * J.Control.Atom_Dep(1, a) + J.Control.Atom_Dvek(1, a); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Script script = c.script;
    Example_Session s(c.example, c.file, script.push(c.dialog, 1));
    const int a = first_atom(c.phase);
    const int before_mag = J.Control.Atom_Imag(a);
    Open_Atoms_Dialog(Scribon(), c.phase);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(c.stored(a), c.dialog == 189 ? 22 : 2);
    EXPECT_EQ(J.Control.Atom_Imag(a), before_mag);
  }
}

// The X-ray example with its atom O3 of type "SASH" and a special form factor of kind 4 (one
// "ylmp" record of two terms), in a folder of its own.
fs::path sash_fixture(const std::string& name) {
  const fs::path src = fs::current_path() / name;
  fs::remove_all(src);
  fs::create_directories(src);
  std::ifstream in(fs::path(KSX_EXAMPLES_DIR) / "pbso4_xray" / "pbso4.pcr");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  const std::string o3 = "O3     O       0.08500  0.02600  0.80600  0.78957  1.00000   0   0   0    0\n";
  const auto at = text.find(o3);
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos) return src;
  const std::string codes = "                381.00   391.00   401.00   451.00     0.00\n";
  text.replace(at, o3.size() + codes.size(),
               "O3     SASH    0.08500  0.02600  0.80600  0.78957  1.00000   0   0   4    0\n" + codes +
                   "  1.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "ylmp  2  1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0\n  0  0  1  2  0  1\n");
  write_file(src / "pbso4.pcr", text);
  return src;
}

// A special form-factor atom: three rows of its shape record in the special grid, edited and
// read back.
TEST(AtomsDialogs, SpecialFormFactorRecordIsEdited) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const fs::path src = sash_fixture("sash_fixture");
  Example_Session s(src.string(), "pbso4.pcr",
                    Script{}.change_cell(174, 1355, 4, 1, "0.5").change_cell(174, 1355, 8, 1, "4")
                        .change_cell(174, 1354, 1, 1, "0.9").push(174, 1));
  ASSERT_EQ(J.Control.Shape_Count, 1);
  Open_Atoms_Dialog(Scribon(), 1);
  s.save_and_reread();
  EXPECT_EQ(J.Control.Atom_N_t(5), 4);
  EXPECT_NEAR(J.Control.Atom_Params.Value(5, 19), 0.9, 1e-6);
  ASSERT_EQ(J.Control.Shape_Count, 1);
  const Shape_Record& r = J.Control.Shape_Records(1);
  EXPECT_EQ(r.Kind, "ylmp");
  EXPECT_EQ(r.Terms, 2);
  EXPECT_NEAR(r.Matrix[1], 0.5, 1e-6);
  EXPECT_EQ(r.Index[0][0], 4);
  EXPECT_EQ(r.Index[1][0], 2);
  EXPECT_EQ(r.Index[1][2], 1);
}

// The special grid as loaded: the type and the number of coefficients on the record's first row
// only, the matrix column without text, the three matrix rows in columns 3 to 5.
TEST(AtomsDialogs, SpecialFormFactorGridAsLoaded) {
  const fs::path src = sash_fixture("sash_loaded_fixture");
  Example_Session s(src.string(), "pbso4.pcr", Script{});
  pull_kit::WDialogLoad(174);
  pull_kit::WDialogSelect(174);
  const std::array<int, 3> counts = Load_Atoms_Grids(1, 0);
  EXPECT_EQ(counts[2], 1);
  auto occupied = [](int column, int row) { return pull_kit::WInfoGridCell(1355, column, row, pull_kit::Grid_Cell_Occupied); };
  EXPECT_EQ(occupied(6, 1), 1);
  std::string index_name;
  pull_kit::WGridGetCellString(1355, 7, 1, index_name);
  EXPECT_EQ(index_name, "l");
  for (int row = 1; row <= 3; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(occupied(2, row), 0);
    EXPECT_EQ(occupied(3, row), 1);
    if (row > 1) {
      EXPECT_EQ(occupied(6, row), 0);
    }
  }
  int option = 0;
  pull_kit::WGridGetCellOption(1355, 1, 1, option);
  EXPECT_EQ(option, 1);
  pull_kit::WDialogUnload(174);
}

// The number of coefficients of a special form factor is entered with a spinner; the matrix and
// indices columns are read-only texts.
TEST(AtomsDialogs, SpecialFormFactorCoefficientCountIsASpinner) {
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  const platform::Dialog_Store* d = platform::load_dialog(174);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1355);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.columns.size(), 6u);
  EXPECT_TRUE(grid->grid.columns[6 - 1].spin);
  EXPECT_EQ(grid->grid.columns[2 - 1].state, platform::Field_Read_Only);
  EXPECT_EQ(grid->grid.columns[7 - 1].state, platform::Field_Read_Only);
  platform::unload_dialog(174);
}

// Every member of the frame shows its atoms grid inside the group "List of Atoms".
TEST(AtomsDialogs, AtomsGridInTheGroupListOfAtoms) {
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  const struct {
    int dialog, grid;
  } cases[] = {{174, 1353}, {178, 1357}, {183, 1360}, {185, 1362}, {189, 1365}, {115, 1028}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dialog);
    const platform::Dialog_Store& d = platform::Resources.dialogs.at(c.dialog);
    const platform::Field* grid = d.field(c.grid);
    ASSERT_NE(grid, nullptr);
    const auto group = std::find_if(d.fields.begin(), d.fields.end(), [](const platform::Field& f) { return f.text == "List of Atoms"; });
    ASSERT_NE(group, d.fields.end());
    EXPECT_EQ(group->kind, platform::Field_Kind::Group);
    EXPECT_TRUE(group->x < grid->x && grid->x + grid->width < group->x + group->width);
    EXPECT_TRUE(group->y < grid->y && grid->y + grid->height < group->y + group->height);
  }
}

// The species of a symmetry-mode atom is entered with a spinner, as in the other atoms grids,
// limited to 0 ... 16.
TEST(AtomsDialogs, ModesAtomsSpeciesIsASpinOfZeroToSixteen) {
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  const platform::Field* grid = platform::Resources.dialogs.at(115).field(1028);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.columns.size(), 14u);
  const platform::Grid_Column& species = grid->grid.columns[14 - 1];
  EXPECT_EQ(species.label, "Species");
  EXPECT_EQ(species.kind, platform::Cell_Kind::Integer);
  EXPECT_TRUE(species.spin);
  EXPECT_EQ(species.low, 0.0);
  EXPECT_EQ(species.high, 16.0);
}

// A cubic record shows its third index row too, read-only; OK does not store it.
TEST(AtomsDialogs, CubicSpecialFormFactorShowsItsLockedThirdIndexRow) {
  auto& J = tavrel::job::Current();
  const fs::path src = sash_fixture("sash_cubic_fixture");
  Example_Session s(src.string(), "pbso4.pcr", Script{});
  ASSERT_EQ(J.Control.Shape_Count, 1);
  tavrel::Shape_Record& rec = J.Control.Shape_Records(1);
  rec.Kind = "klj";
  rec.Index[0][2] = 7;
  rec.Index[1][2] = 9;
  pull_kit::WDialogLoad(174);
  pull_kit::WDialogSelect(174);
  Load_Atoms_Grids(1, 0);
  for (int t = 1; t <= 2; ++t) {
    SCOPED_TRACE(t);
    int v = 0;
    pull_kit::WGridGetCellInteger(1355, 7 + t, 3, v);
    EXPECT_EQ(v, t == 1 ? 7 : 9);
    EXPECT_EQ(pull_kit::WInfoGridCell(1355, 7 + t, 3, pull_kit::Grid_Cell_State), 2);
  }
  int option = 0;
  pull_kit::WGridGetCellOption(1355, 1, 1, option);
  EXPECT_EQ(option, 2);
  pull_kit::WDialogUnload(174);
}

// Another atom's kind changed while the number of special form-factor atoms stays: the special
// grid keeps what was typed into it.
TEST(AtomsDialogs, SpecialFormFactorCellsSurviveAKindChangeOfAnotherAtom) {
  auto& J = tavrel::job::Current();
  const fs::path src = sash_fixture("sash_kind_fixture");
  Example_Session s(src.string(), "pbso4.pcr",
                    Script{}.change_cell(174, 1355, 4, 1, "0.5").change_cell(174, 1353, 13, 1, "2").push(174, 1));
  Open_Atoms_Dialog(Scribon(), 1);
  s.save_and_reread();
  EXPECT_EQ(J.Control.Atom_N_t(1), 2);
  ASSERT_EQ(J.Control.Shape_Count, 1);
  EXPECT_NEAR(J.Control.Shape_Records(1).Matrix[1], 0.5, 1e-6);
}

// An atom that joins the special form-factor grid without a stored record gets empty rows: OK
// finds its cells undefined instead of storing a record of zeros that nobody typed.
TEST(AtomsDialogs, SpecialFormFactorAtomJoiningWithoutARecordGetsEmptyRows) {
  const fs::path src = sash_fixture("sash_join_fixture");
  Example_Session s(src.string(), "pbso4.pcr",
                    Script{}.change_cell(174, 1353, 2, 4, "SASH").change_cell(174, 1353, 13, 4, "3").push(174, 1).box());
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (III)"});
  fs::remove_all(src);
}

// A form-factor atom typed "SASH" just before OK (no kind change reached the dialog): OK takes
// three rows more than the special grid holds and finds them undefined, and says so.
TEST(AtomsDialogs, SpecialFormFactorRowsPastTheGridAreUndefinedOnOk) {
  auto& J = tavrel::job::Current();
  const fs::path src = sash_fixture("sash_past_fixture");
  {
    Example_Session s(src.string(), "pbso4.pcr", Script{}.focus(174, 1353, 1).push(174, 1).box());
    ASSERT_EQ(J.Control.Shape_Count, 1);
    J.Control.Atom_N_t(4) = 4;
    pull_kit::WDialogLoad(174);
    // The type is typed as the focus leaves the grid for OK.
    const auto type_on_ok = [](const dialogs::Message& x) {
      if (x.type != platform::Event_Field_Changed) return false;
      pull_kit::WGridPutCellString(1353, 2, 4, "SASH");
      return true;
    };
    dialogs::run_nuclear_frame(Scribon(), 174, 1353, 1354, 1355, 1, "dialog_refphaatm1.htm", type_on_ok, nullptr);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (III)"});
  }
  fs::remove_all(src);
}

// Thirteen coefficients typed into the spin cell: the thirteenth index cell is past the grid, so
// OK finds it undefined, and the stored record keeps to the table's twelve.
TEST(AtomsDialogs, SpecialFormFactorCountPastTwelveIsUndefinedOnOk) {
  auto& J = tavrel::job::Current();
  const fs::path src = sash_fixture("sash_thirteen_fixture");
  {
    std::ifstream in(src / "pbso4.pcr");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string two = "ylmp  2  1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0\n  0  0  1  2  0  1\n";
    const auto at = text.find(two);
    ASSERT_NE(at, std::string::npos);
    std::string twelve = "ylmp 12  1.0 0.0 0.0 0.0 1.0 0.0 0.0 0.0 1.0\n";
    for (int t = 1; t <= 12; ++t) twelve += "  " + std::to_string(t) + "  0  1";
    text.replace(at, two.size(), twelve + "\n");
    write_file(src / "pbso4.pcr", text);
  }
  {
    Example_Session s(src.string(), "pbso4.pcr", Script{}.change_cell(174, 1355, 6, 1, "13").push(174, 1).box());
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (III)"});
    ASSERT_EQ(J.Control.Shape_Count, 1);
    EXPECT_EQ(J.Control.Shape_Records(1).Terms, 12);
    EXPECT_EQ(J.Control.Shape_Records(1).Index[11][0], 12);
  }
  fs::remove_all(src);
}

// A second phase after 400 atoms raised to 431: its last row lies past the atom table, and made
// anisotropic it gets an empty second-grid row, not values read past the table (there, the
// first atom's B22).
TEST(AtomsDialogs, RowPastTheAtomTableGetsAnEmptySecondGridRow) {
  auto& J = tavrel::job::Current();
  Example_Session s("pbso4_neutron", "pbso4n.pcr",
                    Script{}.change(174, 1356, "431").change_cell(174, 1353, 13, 431, "2").focus(174, 1353, 1).push(174, 2));
  ASSERT_EQ(tavrel::NATS, 830);
  J.Control.Nph = 2;
  const int nat1 = J.Control.Phase_Flags(1).Nat;
  J.Control.Phase_Flags(1).Nat = 400;
  J.Control.Phase_Flags(2).Nat = 0;
  J.Control.Atom_Params.Value(1, 14) = 0.77;
  std::string b11 = "unread";
  pull_kit::WDialogLoad(174);
  const auto look = [&](const dialogs::Message& x) {
    if (x.type != platform::Event_Field_Changed || x.m.value2 != 1) return false;
    pull_kit::WGridGetCellString(1354, 1, 1, b11);
    return true;
  };
  dialogs::run_nuclear_frame(Scribon(), 174, 1353, 1354, 1355, 2, "dialog_refphaatm1.htm", look, nullptr);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  EXPECT_EQ(fixfmt::trimmed(b11), "");
  J.Control.Phase_Flags(1).Nat = nat1;
  J.Control.Nph = 1;
}

// The same in the nuclear and magnetic dialog: the row past the atom table made magnetic takes
// no moment row read past the table, so the moment grid stays without rows to type into.
TEST(AtomsDialogs, RowPastTheAtomTableTakesNoMomentRow) {
  auto& J = tavrel::job::Current();
  Example_Session s("fe_flipping_ratios", "fefit.pcr",
                    Script{}.change(185, 1356, "431").change_cell(185, 1362, 15, 431, "2").change_cell(185, 1363, 1, 1, "1.0").push(185, 2));
  J.Control.Nph = 2;
  const int nat1 = J.Control.Phase_Flags(1).Nat;
  J.Control.Phase_Flags(1).Nat = 400;
  J.Control.Phase_Flags(2).Nat = 0;
  J.Control.Phase_Flags(2).Jbt = 10;
  EXPECT_NE(script_failure([] { Open_Atoms_Dialog(Scribon(), 2); }).find("cannot be typed into"), std::string::npos);
  J.Control.Phase_Flags(2).Jbt = 0;
  J.Control.Phase_Flags(1).Nat = nat1;
  J.Control.Nph = 1;
}

// Two special form-factor atoms; the first leaves the grid by its kind: the second keeps its own
// record, and a joining atom gets its stored one.
TEST(AtomsDialogs, SpecialFormFactorAtomsKeepTheirOwnRowsWhenAnotherLeaves) {
  auto& J = tavrel::job::Current();
  const fs::path src = sash_fixture("sash_two_fixture");
  std::ifstream in(src / "pbso4.pcr");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  in.close();
  const std::string o2 = "O2     O       0.18100  0.25000  0.54300  0.78957  0.50000   0   0   0    0\n";
  const std::string codes = "                361.00     0.00   371.00   441.00     0.00\n";
  const auto at = text.find(o2);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, o2.size() + codes.size(),
               "O2     SASH    0.18100  0.25000  0.54300  0.78957  0.50000   0   0   4    0\n" + codes +
                   "  1.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "ylmp  1  2.0 0.0 0.0 0.0 2.0 0.0 0.0 0.0 2.0\n  3  3  3\n");
  write_file(src / "pbso4.pcr", text);
  struct Case {
    const char* what;
    Script script;
    double o3_matrix;
    bool joins;
  };
  const Case cases[] = {
      {"O2 leaves", Script{}.change_cell(174, 1353, 13, 4, "1").push(174, 1), 1.0, false},
      {"O2 leaves with O3's cell typed", Script{}.change_cell(174, 1355, 3, 4, "0.5").change_cell(174, 1353, 13, 4, "1").push(174, 1), 0.5, false},
      {"O2 leaves and joins again", Script{}.change_cell(174, 1353, 13, 4, "1").change_cell(174, 1353, 13, 4, "3").push(174, 1), 1.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s(src.string(), "pbso4.pcr", c.script);
    ASSERT_EQ(J.Control.Shape_Count, 2);
    Open_Atoms_Dialog(Scribon(), 1);
    s.save_and_reread();
    ASSERT_EQ(J.Control.Shape_Count, c.joins ? 2 : 1);
    if (c.joins) {
      EXPECT_NEAR(J.Control.Shape_Records(1).Matrix[0], 2.0, 1e-6);
      EXPECT_EQ(J.Control.Shape_Records(1).Terms, 1);
    }
    const tavrel::Shape_Record& o3 = J.Control.Shape_Records(c.joins ? 2 : 1);
    EXPECT_NEAR(o3.Matrix[0], c.o3_matrix, 1e-6);
    EXPECT_EQ(o3.Terms, 2);
  }
  fs::remove_all(src);
}

// Microstructure layouts by formulation and model: what the grids offer and what OK stores.
TEST(PatternDialogs, MicrostructureLayoutsAndModels) {
  using namespace tavrel;
  struct Case {
    const char* what;
    std::function<void()> setup;
    std::function<Script()> script;
    std::function<void()> check;
  };
  const std::vector<Case> cases = {
      {"quartic form of 1 1 2/m: nine parameters in eighteen columns",
       [] { auto& J = tavrel::job::Current(); J.Control.Phase_Flags(1).Str = 1, J.Control.Phase_Flags(1).Strain_Model = -2; },
       [] { return Script{}.change_cell(269, 1402, 17, 1, "0.125").push(198, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Strain_Model, -2);
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 26, 1), 0.125, 1e-9);
       }},
      {"quartic form of m3: columns after the second parameter locked",
       [] { auto& J = tavrel::job::Current(); J.Control.Phase_Flags(1).Str = 1, J.Control.Phase_Flags(1).Strain_Model = 13; },
       [] { return Script{}.change_cell(269, 1402, 5, 1, "0.1"); },
       nullptr},
      {"three complete rules store -3",
       [] {
         auto& J = tavrel::job::Current();
         J.Control.Phase_Flags(1).Size_Model = -3;
         for (int r = 1; r <= 3; ++r) J.Reader.Size_Conditions(4, r, 1) = r;
       },
       [] { return Script{}.change_cell(265, 1387, 6, 2, "0.5").push(198, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Size_Model, -3);
         EXPECT_EQ(J.Reader.Size_Conditions(4, 3, 1), 3);
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 52, 1), 0.5, 1e-9);
       }},
      {"one complete rule is refused",
       [] { tavrel::job::Current().Control.Phase_Flags(1).Size_Model = -2; },
       [] {
         return Script{}.change_cell(265, 1387, 1, 2, "").push(198, 1).box().push(198, 2);
       },
       [] { EXPECT_EQ(box_texts(), std::vector<std::string>{"Incorrect number of rules"}); }},
      {"harmonics of m3, chosen as m3m, store 17",
       [] { tavrel::job::Current().Control.Phase_Flags(1).Size_Model = 17; },
       [] { return Script{}.change(280, 1393, "5").change_cell(280, 1391, 9, 1, "0.2").push(198, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Size_Model, 17);
         EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 55, 1), 0.2, 1e-9);
       }},
      {"general size formulation: six parameters; formulation 1 drops the page",
       [] { tavrel::job::Current().Control.Phase_Flags(1).Str = 2; },
       [] { return Script{}.change_cell(286, 1394, 11, 1, "0.06").change(198, 1413, "1").push(198, 1); },
       [] {
         auto& J = tavrel::job::Current();
         EXPECT_EQ(J.Control.Phase_Flags(1).Str, 0);
         EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 56, 1), 0.0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_neutron", "pbso4n.pcr", c.script());
    c.setup();
    if (!c.check) {
      EXPECT_NE(script_failure([] { Edit_Microstructure(Scribon(), 1, 1); }).find("cannot be typed into"), std::string::npos);
      continue;
    }
    Edit_Microstructure(Scribon(), 1, 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    c.check();
  }
}

// Microstructure grids widened past the columns the resource lays out: every pair holds a
// value and its box (the general strain parameters of 24 columns, the harmonics of 2n).
TEST(PatternDialogs, MicrostructureWideGridsHaveABoxRightOfEveryValue) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    int page, grid;
    std::size_t columns;
  };
  const std::vector<Case> cases = {
      {"Str 1 without strain model: twelve general strain parameters",
       [] { tavrel::job::Current().Control.Phase_Flags(1).Str = 1, tavrel::job::Current().Control.Phase_Flags(1).Strain_Model = 0; },
       244, 1398, 24},
      {"Str 3: twelve general strain parameters", [] { tavrel::job::Current().Control.Phase_Flags(1).Str = 3; }, 244, 1398, 24},
      {"Str 0 with strain model 10: five additional parameters",
       [] { tavrel::job::Current().Control.Phase_Flags(1).Strain_Model = 10; }, 244, 1398, 10},
      {"harmonics of 2/m: nine coefficients", [] { tavrel::job::Current().Control.Phase_Flags(1).Size_Model = 15; }, 280, 1391, 18},
      {"harmonics of 4/m: eight coefficients", [] { tavrel::job::Current().Control.Phase_Flags(1).Size_Model = 21; }, 280, 1391, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
    c.setup();
    EXPECT_THROW(Edit_Microstructure(Scribon(), 1, 1), platform::Script_Error);
    const platform::Dialog_Store* d = platform::loaded_dialog(c.page);
    ASSERT_NE(d, nullptr);
    const platform::Field* grid = d->field(c.grid);
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->grid.columns.size(), c.columns);
    for (std::size_t k = 1; k <= c.columns; ++k)
      EXPECT_EQ(grid->grid.columns[k - 1].kind, k % 2 == 1 ? platform::Cell_Kind::Real : platform::Cell_Kind::Check) << k;
    pull_kit::WDialogUnload(198);
  }
}

// The twelve general strain parameters are labelled "Str" and their number in six characters.
TEST(PatternDialogs, MicrostructureGeneralStrainLabels) {
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  tavrel::job::Current().Control.Phase_Flags(1).Str = 3;
  EXPECT_THROW(Edit_Microstructure(Scribon(), 1, 1), platform::Script_Error);
  const platform::Dialog_Store* d = platform::loaded_dialog(244);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1398);
  ASSERT_NE(grid, nullptr);
  ASSERT_EQ(grid->grid.columns.size(), 24u);
  EXPECT_EQ(grid->grid.columns[1 - 1].label, "Str1  ");
  EXPECT_EQ(grid->grid.columns[17 - 1].label, "Str9  ");
  EXPECT_EQ(grid->grid.columns[23 - 1].label, "Str12 ");
  pull_kit::WDialogUnload(198);
}

// The five indices of a broadening rule are entered with spinners.
TEST(PatternDialogs, MicrostructureRuleIndicesAreSpinners) {
  Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{});
  const platform::Dialog_Store* d = platform::load_dialog(265);
  ASSERT_NE(d, nullptr);
  const platform::Field* grid = d->field(1387);
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->grid.columns.size(), 6u);
  for (int c = 1; c <= 5; ++c) EXPECT_TRUE(grid->grid.columns[static_cast<std::size_t>(c - 1)].spin) << c;
  platform::unload_dialog(265);
}

// The sub-page shown, also where it is disabled: the general parameters of Str = 3 when the
// dialog opens, and the platelet page when the size model "None" is chosen.
TEST(PatternDialogs, MicrostructurePagesShown) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    Script script;
    int page, tab, shown;
  };
  const std::vector<Case> cases = {
      {"Str 3 opens on the general strain parameters", [] { tavrel::job::Current().Control.Phase_Flags(1).Str = 3; }, Script{},
       210, 1410, 244},
      {"size model None chosen while the rules are shown", [] { tavrel::job::Current().Control.Phase_Flags(1).Size_Model = -3; },
       Script{}.change(134, 1255, "1"), 134, 1290, 205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Example_Session s("pbso4_neutron", "pbso4n.pcr", c.script);
    c.setup();
    EXPECT_THROW(Edit_Microstructure(Scribon(), 1, 1), platform::Script_Error);
    pull_kit::WDialogSelect(c.page);
    int shown = 0;
    pull_kit::WDialogGetTab(c.tab, shown);
    EXPECT_EQ(shown, c.shown);
    pull_kit::WDialogUnload(198);
  }
}

// The formulation list enables the generalized size page for its entries 3 to 5 and disables it
// for entries 1 and 2, whatever the formulation the dialog opened with.
TEST(PatternDialogs, MicrostructureFormulationEnablesTheGeneralizedSizePage) {
  struct Case {
    int str;
    const char* entry;
    int state;
  };
  for (const Case c : {Case{0, "3", 1}, Case{0, "5", 1}, Case{2, "1", 0}, Case{3, "2", 0}}) {
    SCOPED_TRACE(std::to_string(c.str) + " -> " + c.entry);
    Example_Session s("pbso4_neutron", "pbso4n.pcr", Script{}.change(198, 1413, c.entry));
    tavrel::job::Current().Control.Phase_Flags(1).Str = c.str;
    EXPECT_THROW(Edit_Microstructure(Scribon(), 1, 1), platform::Script_Error);
    const platform::Dialog_Store* d = platform::loaded_dialog(134);
    ASSERT_NE(d, nullptr);
    const platform::Field* tab = d->field(1290);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(platform::tab_page_state(*tab, 286), c.state);
    pull_kit::WDialogUnload(198);
  }
}

// The atom count acts as the focus enters it, so a count typed and left is not seen by the
// grids; OK reads by the count shown, and the atom past the rows is refused as undefined, as the
// empty row of a count stepped is.
TEST(AtomsDialogs, AnAtomPastTheRowsIsRefusedAsUndefined) {
  struct Case {
    const char* what;
    bool typed;
  };
  for (const Case& c : {Case{"stepped", false}, Case{"typed and left", true}}) {
    SCOPED_TRACE(c.what);
    Script script;
    if (!c.typed) script.change(174, 1356, "3");
    else script.focus(174, 1356, 1353);
    Example_Session s("mno_magnetic", "mnofit.pcr", script.push(174, 1).box());
    auto& J = tavrel::job::Current();
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 2);
    // The rows of the atoms grid as OK's refusal is shown.
    int rows = -1;
    platform::Backend b = platform::backend();
    const platform::Backend before = b;
    b.message_box = [box = before.message_box, &rows](const platform::Box_Request& r) {
      if (const platform::Dialog_Store* d = platform::loaded_dialog(174)) rows = platform::grid_rows(*d->field(1353));
      return box(r);
    };
    platform::set_backend(std::move(b));
    {
      const Typed_Numbers typed(c.typed ? std::vector<Typed_Numbers::Typed>{{174, 1356, 3}} : std::vector<Typed_Numbers::Typed>{});
      Open_Atoms_Dialog(Scribon(), 1);
    }
    platform::set_backend(before);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (II)"});
    EXPECT_EQ(rows, c.typed ? 2 : 3);
    EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 3);
  }
}

// The atoms of all phases share one table of 830 rows: a count that would overflow it is
// refused and nothing is stored; the dialog stays open.
TEST(AtomsDialogs, ACountBeyondTheAtomTableIsRefused) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("mno_magnetic", "mnofit.pcr", Script{}.change(174, 1356, "3").push(174, 1).box().push(174, 2));
  J.Control.Phase_Flags(2).Nat = NATS - J.Control.Phase_Flags(1).Nat;
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{" Too many atoms: the limit is 830"});
  EXPECT_EQ(J.Control.Phase_Flags(1).Nat, 2);
  EXPECT_EQ(platform::Scripted.remaining(), 0u);
  J.Control.Phase_Flags(2).Nat = 1;
}

// Profile dialog: Refine All acts on the factors, the cell and the page shown; the axes of a
// multi-axial preferred orientation are stored with their codes.
TEST(PatternDialogs, ProfileRefineAllAndOrientationAxes) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  {
    SCOPED_TRACE("Refine All with the widths page shown");
    Example_Session s("pbso4_xray", "pbso4.pcr", Script{}.push(200, 1342).push(200, 1));
    const double asy = J.Control.Phase_Pattern_Params.Code(1, 14, 1);
    Edit_Profile_Parameters(Scribon(), 1, 1);
    for (int slot : {1, 2, 3, 4, 5, 34, 6, 7, 8, 9, 10, 11})
      EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, slot, 1))) << slot;
    EXPECT_EQ(J.Control.Phase_Pattern_Params.Code(1, 14, 1), asy);
  }
  {
    SCOPED_TRACE("two axes of the multi-axial model");
    Example_Session s("pbso4_xray", "pbso4.pcr",
                      Script{}.switch_tab(200, 1441, 287).change(287, 1511, "2")
                          .change_cell(287, 1069, 1, 2, "1").change_cell(287, 1069, 2, 2, "1").change_cell(287, 1069, 3, 2, "0")
                          .change_cell(287, 1069, 4, 2, "0.8").change_cell(287, 1069, 5, 2, "1")
                          .change_cell(287, 1069, 6, 2, "0.5").push(200, 1));
    J.Control.Nor(1) = 2;
    J.Reader.Naxes(1, 1) = 1;
    J.Reader.Pref_Axis(1, 1, 1, 3) = 1.0;
    J.Control.Phase_Pattern_Params.Value(1, 85, 1) = 1.0;
    J.Control.Phase_Pattern_Params.Value(1, 86, 1) = 1.0;
    Edit_Profile_Parameters(Scribon(), 1, 1);
    s.save_and_reread();
    EXPECT_EQ(J.Reader.Naxes(1, 1), 2);
    EXPECT_NEAR(J.Reader.Pref_Axis(1, 1, 2, 1), 1.0, 1e-6);
    EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 87, 1), 0.8, 1e-6);
    EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 87, 1)));
    EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 88, 1), 0.5, 1e-6);
  }
}

// Symmetry modes: the atom and irrep labels are cut to their 6 and 12 characters, then trimmed,
// so a cut that ends in blanks stores no trailing blanks.
TEST(AtomsDialogs, ModesVectorLabelsAreCutThenTrimmed) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change_cell(115, 1065, 2, 1, "Ti1   Z").change_cell(115, 1065, 3, 1, "GM4-        X").push(115, 1));
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  ASSERT_GE(J.Control.Phase_Model_Data(1).Pol_Vectors.size(), 1u);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Pol_Vectors[0].Atm, "Ti1");
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Pol_Vectors[0].Irrep, "GM4-");
}

// Symmetry modes: a change typed into the modes grid keeps the cells of the row as typed: the
// output switch and the amplitude are stored as typed, the label as it was.
TEST(AtomsDialogs, ModesGridChangesKeepTheTypedCells) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change_cell(115, 1066, 4, 1, "2").change_cell(115, 1066, 2, 2, "0.0625").push(115, 1));
  ASSERT_GE(J.Reader.Amp_Count(1), 2);
  const std::string label = J.Control.Further_Param_Name(98, 1);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{});
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Amp_Flags[0], 2);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 99, 1), 0.0625, 1e-9);
  EXPECT_EQ(J.Control.Further_Param_Name(98, 1), label);
}

// Symmetry modes: phase 1 is not given fewer vectors than the next phase has (a file the reader
// refuses); the refusal keeps the vectors and still stores the modes.
TEST(AtomsDialogs, ModesFirstPhaseKeepsTheMostVectors) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change(115, 1062, "2").change_cell(115, 1066, 2, 1, "0.03").push(115, 1).box());
  const int count = J.Reader.N_vector_modes(1);
  ASSERT_GT(count, 2);
  ASSERT_EQ(J.Control.Nph, 1);
  // A second mode phase with as many vectors as the first.
  J.Control.Nph = 2;
  J.Reader.N_vector_modes(2) = count;
  Open_Atoms_Dialog(Scribon(), 1);
  J.Control.Nph = 1;
  J.Reader.N_vector_modes(2) = 0;
  EXPECT_EQ(box_texts(), std::vector<std::string>{"The first phase must have the highest number of modes!"});
  EXPECT_EQ(J.Reader.N_vector_modes(1), count);
  EXPECT_EQ(static_cast<int>(J.Control.Phase_Model_Data(1).Pol_Vectors.size()), count);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.03, 1e-9);
}

// Symmetry modes: counts above the grids' 500 rows are stored as typed; the first row past the
// grid fails to read and is reported, part by part.
TEST(AtomsDialogs, ModesCountsAboveTheGridsAreTakenAsTyped) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change(115, 1062, "501").change(115, 1061, "501").push(115, 1).box().box());
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Some cells are undefined (III)", "Some cells are undefined (IV)"}));
  EXPECT_EQ(J.Reader.N_vector_modes(1), 501);
  EXPECT_EQ(static_cast<int>(J.Control.Phase_Model_Data(1).Pol_Vectors.size()), 501);
  EXPECT_EQ(J.Reader.Amp_Count(1), 501);
}

// Symmetry modes: entering the modes grid from another field re-states every amplitude of the
// counted rows from its box, so a row ticked before the count was raised turns blue then.
TEST(AtomsDialogs, ModesGridEnteredRestatesTheAmplitudes) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change_cell(115, 1066, 1, 4, "A4").change_cell(115, 1066, 2, 4, "0.0100")
                        .change_cell(115, 1066, 3, 4, "1").change_cell(115, 1066, 4, 4, "0")
                        .change(115, 1061, "4").focus(115, 1061, 1066).push(115, 1));
  ASSERT_EQ(J.Reader.Amp_Count(1), 3);
  Open_Atoms_Dialog(Scribon(), 1);
  int colour = -2;
  for (const platform::Record& r : platform::Scripted.of("cell")) {
    const auto at = r.detail.find(" colour=");
    if (r.detail.rfind("115/1066(2,4)", 0) == 0 && at != std::string::npos) colour = std::stoi(r.detail.substr(at + 8));
  }
  EXPECT_EQ(colour, Colour_Refin);
  EXPECT_EQ(J.Reader.Amp_Count(1), 4);
  EXPECT_NEAR(J.Control.Phase_Pattern_Params.Value(1, 101, 1), 0.01, 1e-9);
  EXPECT_TRUE(refined(J.Control.Phase_Pattern_Params.Code(1, 101, 1)));
}

// Symmetry modes: entering the modes grid leaves an empty amplitude cell empty,
// so OK still reports it and keeps the stored amplitude.
TEST(AtomsDialogs, ModesGridEnteredKeepsAnEmptyAmplitude) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  Example_Session s("symmetry_modes", "batio3fit.pcr",
                    Script{}.change_cell(115, 1066, 2, 1, "").focus(115, 1061, 1066).push(115, 1).box());
  ASSERT_GE(J.Reader.Amp_Count(1), 1);
  const double stored = J.Control.Phase_Pattern_Params.Value(1, 98, 1);
  Open_Atoms_Dialog(Scribon(), 1);
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Some cells are undefined (IV)"});
  EXPECT_EQ(J.Control.Phase_Pattern_Params.Value(1, 98, 1), stored);
}

// Symmetry modes: the output switch takes 0 to 2 and the species 0 to 16; the cells refuse
// more.
TEST(AtomsDialogs, ModesDialogCellRanges) {
  auto& J = tavrel::job::Current();
  struct Case {
    int grid, column;
    const char* accepted;
    const char* refused;
  };
  for (const Case& c : {Case{1066, 4, "2", "3"}, Case{1028, 14, "16", "17"}}) {
    SCOPED_TRACE(c.grid);
    for (const char* value : {c.accepted, c.refused}) {
      Example_Session s("symmetry_modes", "batio3fit.pcr", Script{}.change_cell(115, c.grid, c.column, 1, value).push(115, 2));
      J.Control.Phase_Flags(1).Jdi = 3;
      J.Reader.Bvs_Flag(1) = "BVS";
      const std::string failure = script_failure([] { Open_Atoms_Dialog(Scribon(), 1); });
      if (value == c.accepted)
        EXPECT_EQ(failure, "");
      else
        EXPECT_NE(failure.find("does not fit"), std::string::npos) << failure;
      pull_kit::WDialogUnload(115);
    }
  }
}

// A block name whose labels read back as the block is stored, and the saved file keeps the
// block's centre on its first atom; a name whose first label would read as no block start (here
// or in the file written, "Sx01"), or whose later labels would read as starts ("X1a2"), is
// refused with the dialog open and nothing stored.
TEST(AtomsDialogs, RigidBlockNameMustGiveLabelsReadBackAsTheBlock) {
  auto& J = tavrel::job::Current();
  const struct {
    const char* name;
    const char* label;
  } cases[] = {{"Sx", "Sx1"}, {"C0", "C01"}, {"Sxy", nullptr}, {"C2", nullptr}, {"", nullptr},
               {"Sx0", nullptr}, {"X1a", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Script script = Script{}.change_cell(167, 1407, 1, 1, c.name).push(167, 1);
    if (!c.label) script.box().push(167, 2);
    Example_Session s("pbso4_rigid", "pbso4r.pcr", script);
    ASSERT_EQ(J.Control.Atom_Label(2), "S1");
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    if (!c.label) {
      EXPECT_EQ(box_texts(), std::vector<std::string>{"Rigid block #1: the name \"" + std::string(c.name) +
                                                      "\" gives labels that are not read back as a block"});
      EXPECT_EQ(J.Control.Atom_Label(2), "S1");
      continue;
    }
    s.save_and_reread();
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 6);
    EXPECT_EQ(J.Control.Atom_Label(2), c.label);
    EXPECT_NEAR(J.Control.Atom_Params.Value(2, 12), 0.0633, 1e-6);
  }
}

// A free atom whose label would read back as an atom of a block ("Pb1" a start, "O10" a member)
// is refused with the dialog open and nothing stored; "Pb0" stays a free atom in the saved file.
TEST(AtomsDialogs, RigidBlockFreeAtomLabelMustReadBackAsFree) {
  auto& J = tavrel::job::Current();
  const struct {
    const char* label;
    bool accepted;
  } cases[] = {{"Pb0", true}, {"Pb1", false}, {"O10", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Script script = Script{}.change_cell(167, 1361, 1, 1, c.label).push(167, 1);
    if (!c.accepted) script.box().push(167, 2);
    Example_Session s("pbso4_rigid", "pbso4r.pcr", script);
    ASSERT_EQ(J.Control.Atom_Label(1), "Pb");
    Open_Atoms_Dialog(Scribon(), 1);
    EXPECT_EQ(platform::Scripted.remaining(), 0u);
    if (!c.accepted) {
      EXPECT_EQ(box_texts(), std::vector<std::string>{"Free atom #1: the label \"" + std::string(c.label) +
                                                      "\" is read back as an atom of a rigid block"});
      EXPECT_EQ(J.Control.Atom_Label(1), "Pb");
      continue;
    }
    s.save_and_reread();
    ASSERT_EQ(J.Control.Phase_Flags(1).Nat, 6);
    EXPECT_EQ(J.Control.Atom_Label(1), c.label);
    EXPECT_FALSE(tavrel::Label_Number_Is_One(J.Control.Atom_Label(1)));
    EXPECT_NEAR(J.Control.Atom_Params.Value(2, 12), 0.0633, 1e-6);
  }
}
