// Copying, adding and deleting patterns and phases of a data model read from a control file:
// every slot moves with its pattern or phase, a deleted one leaves nothing behind in the others,
// and the edited model written by the control-file writer reads back to the same model.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reader/tests/control_reading.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;

class ModelEditing : public ::testing::Test {
 protected:
  tavrel::testing::Scratch_Folder dir{"model_editing"};
  std::vector<std::string> messages;

  void SetUp() override { tavrel::testing::start_control_reading(messages); }
  void TearDown() override { tavrel::testing::end_control_reading(); }
  void read(const std::string& file) { tavrel::testing::read_control(file); }
  void load(const std::string& example, const std::string& data) {
    auto& J = job::Current();
    tavrel::testing::write_file("job.pcr", tavrel::testing::read_file(std::filesystem::path(KSX_EXAMPLES_DIR) / example));
    tavrel::testing::write_file(data, "");
    J.Status.File_Names(1) = std::filesystem::path(data).stem().string();
    J.Status.Data_Ext(1) = std::filesystem::path(data).extension().string();
    read("job.pcr");
  }
  // The edited model written by the control-file writer and read back gives the same model.
  void expect_round_trip() {
    auto& J = job::Current();
    // The reader keeps the pattern weights as fractions of their sum.
    double sum = 0.0;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) sum += J.Control.W_PAT(p);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) J.Control.W_PAT(p) /= sum;
    // and marks the plotted pattern with Ls2 = 4: both depend on the whole set of patterns.
    if (J.Reader.Plot_Pattern < 1 || J.Reader.Plot_Pattern > J.Control.Pattern_Count) J.Reader.Plot_Pattern = 1;
    if (J.Control.Ls2(J.Reader.Plot_Pattern) == 0) J.Control.Ls2(J.Reader.Plot_Pattern) = 4;
    const tavrel::testing::Model_Snapshot edited = tavrel::testing::take_snapshot();
    std::string text;
    for (const std::string& l : Control_File_Lines(J, 0, 0)) text += l + "\n";
    tavrel::testing::write_file("written.pcr", text);
    Deallocate_Global_Arrays(J);
    read("written.pcr");
    if (HasFatalFailure()) return;
    EXPECT_EQ(tavrel::testing::compare_snapshots(edited, tavrel::testing::take_snapshot(), 1e-4),
              std::vector<std::string>{})
        << text;
  }
};

// What one pattern slot holds, in a sample of the items of every kind: names, flags, ranges,
// lists, parameters of the pattern and of each phase in it, the resolution model, the data
// points and the weighting record.
std::string pattern_probe(int p) {
  auto& J = job::Current();
  std::ostringstream s;
  s.precision(12);
  s << J.Status.File_Names(p) << '|' << J.Status.Data_Ext(p) << '|' << J.Control.Pattern_Flag(p) << ' ' << J.Control.W_PAT(p) << ' ' << J.Control.Job(p)
    << ' ' << J.Control.Uni(p) << ' ' << J.Control.Int(p) << ' ' << J.Control.Anm(p) << ' ' << J.Control.Nba(p) << ' ' << J.Control.Nba_Sign(p) << ' ' << J.Control.Prf(p)
    << ' ' << J.Control.Ins(p) << ' ' << J.Control.Thmin(p) << ' ' << J.Control.Step(p) << ' ' << J.Control.Thmax(p) << ' ' << J.Reader.Bank_Angle(p) << ' '
    << J.Reader.Dtt1_Total(p) << ' ' << J.Control.Lambda1(p) << ' ' << J.Control.Wdt(p) << ' ' << J.Control.NPTS(p) << ' ' << J.Control.LowT(1, p) << ' '
    << J.Control.Bkg_Pos(1, p) << ' ' << J.Control.Resolution_Params(p).Dtt1_i << ' ' << J.Arrays.WGHT(p).Coeff[0] << '|';
  for (int k = 1; k <= NGL; ++k) s << J.Control.Pattern_Params.Value(k, p) << ',' << J.Control.Pattern_Params.Code(k, p) << ';';
  for (int ph = 1; ph <= NPHT; ++ph) {
    s << J.Control.Irf(ph, p) << ' ' << J.Control.Phase_Npr(ph, p) << ' ' << J.Control.Contrib(ph, p) << ' ' << J.Control.Ph_Shift(ph, p) << ' '
      << J.Control.Cell_Constants(ph, 1, p) << ' ' << J.Reader.Brind(ph, p) << ':';
    for (int k = 1; k <= 60; ++k)
      s << J.Control.Phase_Pattern_Params.Value(ph, k, p) << ',' << J.Control.Phase_Pattern_Params.Num(ph, k, p) << ';';
  }
  for (int i = 1; i <= 5; ++i) s << J.Arrays.TXV(i, p) << ',' << J.Arrays.Y(i, p) << ',' << J.Arrays.REFS(i, 2, p) << ';';
  return s.str();
}

// Two banks of the example and a third that differs from both (a copy of bank 1 with other
// values in every kind of item).
void make_three_banks() {
  auto& J = job::Current();
  ASSERT_TRUE(Copy_Pattern_Slot(J, 1));
  J.Control.Pattern_Count = 3;
  J.Status.File_Names(3) = "bank3";
  tavrel::testing::write_file("bank3.dat", "");
  J.Control.Thmax(3) -= 1000.0;
  J.Control.Pattern_Params.Value(1, 3) = 7.5;
  J.Control.Phase_Pattern_Params.Value(1, Slot_Scale, 3) *= 2.0;
  J.Control.Cell_Constants(1, 1, 3) += 0.01;
  J.Arrays.Y(1, 3) = 4242.0;
  J.Arrays.REFS(1, 2, 3) = 11.0;
  // A deletion carries the weighting record and the phase shifts with their pattern: left in
  // their slots, a remaining pattern would be written back with the deleted one's.
  J.Arrays.WGHT(3).Coeff[0] = 0.9;
  J.Control.Ph_Shift(1, 3) = 1;
}

TEST_F(ModelEditing, DeletingAPatternMovesTheLaterOnesDownAndLeavesNoTrace) {
  auto& J = job::Current();
  struct Case {
    int patterns, deleted;
    std::vector<int> remaining;  // former slots of the patterns left, in order
  } cases[] = {{3, 1, {2, 3}}, {3, 2, {1, 3}}, {3, 3, {1, 2}}, {2, 1, {2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.patterns << " patterns, deleting " << c.deleted);
    load("tof_two_banks/twobanks.pcr", "pbso4_banks.dat");
    if (HasFatalFailure()) return;
    if (c.patterns == 3) make_three_banks();
    std::vector<std::string> before(1);
    for (int p = 1; p <= c.patterns; ++p) before.push_back(pattern_probe(p));
    const std::int64_t memory = J.Arrays.Allocated_Memory;

    ASSERT_TRUE(Delete_Pattern(J, c.deleted));
    J.Control.Pattern_Count = c.patterns - 1;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) EXPECT_EQ(pattern_probe(p), before[c.remaining[p - 1]]) << p;
    EXPECT_EQ(J.Arrays.Y.extent(2), std::max(J.Control.Pattern_Count, 2));
    EXPECT_EQ(J.Arrays.VAR.extent(2), std::max(J.Control.Pattern_Count, 2));
    EXPECT_EQ(J.Arrays.WGHT.extent(1), J.Control.Pattern_Count);
    // The count falls by 121 bytes per reflection row and 24 (28 from three patterns on) per point.
    const std::int64_t R = J.Run_Dimensions.MaxREFLX, P = J.Run_Dimensions.MaxPOINT;
    EXPECT_EQ(memory - J.Arrays.Allocated_Memory, 121 * R + (c.patterns >= 3 ? 28 : 24) * P);
    expect_round_trip();
    Deallocate_Global_Arrays(J);
  }
}

TEST_F(ModelEditing, TheOnlyPatternIsNotDeleted) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  const std::string before = pattern_probe(1);
  const std::int64_t memory = J.Arrays.Allocated_Memory;
  EXPECT_FALSE(Delete_Pattern(J, 1));
  EXPECT_EQ(messages.back(), " => Error decreasing the number of Patterns. You have 0 Patterns to delete!");
  EXPECT_EQ(pattern_probe(1), before);
  EXPECT_EQ(J.Arrays.Allocated_Memory, memory);
  EXPECT_EQ(J.Arrays.Y.extent(2), 1);
}

TEST_F(ModelEditing, ACopiedPatternEqualsItsSourceAndReadsBack) {
  auto& J = job::Current();
  for (int source : {1, 2}) {
    SCOPED_TRACE(::testing::Message() << "copying pattern " << source);
    load("tof_two_banks/twobanks.pcr", "pbso4_banks.dat");
    if (HasFatalFailure()) return;
    const std::string first = pattern_probe(1), second = pattern_probe(2);
    J.Arrays.Code_ph(1, source) = 2, J.Arrays.Code_ph(1, 3) = 7;
    // Items the copy leaves as the new slot held them: the phase shifts, the multi-axial
    // preferred-orientation counts and the weighting record.
    J.Control.Ph_Shift(1, source) = 1, J.Reader.Naxes(1, source) = 2, J.Reader.N_Int_steps(1, source) = 9;
    J.Arrays.WGHT(source).Coeff[0] = 0.7;
    J.Control.Ph_Shift(1, 3) = 5, J.Reader.Naxes(1, 3) = 3;
    const std::string copied = pattern_probe(source);
    ASSERT_TRUE(Copy_Pattern_Slot(J, source));
    EXPECT_EQ(J.Arrays.Code_ph(1, 3), 7);  // the reflection phase codes stay as they are
    EXPECT_EQ(J.Control.Pattern_Count, 2);  // the caller raises the count
    EXPECT_EQ(J.Control.Ph_Shift(1, 3), 5);
    EXPECT_EQ(J.Reader.Naxes(1, 3), 3);
    EXPECT_EQ(J.Reader.N_Int_steps(1, 3), 0);
    EXPECT_EQ(J.Arrays.WGHT(3).Coeff, Wght_Record{}.Coeff);
    J.Control.Ph_Shift(1, 3) = 1, J.Reader.Naxes(1, 3) = 2, J.Reader.N_Int_steps(1, 3) = 9;
    J.Arrays.WGHT(3).Coeff[0] = 0.7;
    J.Control.Pattern_Count = 3;
    EXPECT_EQ(pattern_probe(source), copied);
    EXPECT_EQ(pattern_probe(3), copied);
    EXPECT_EQ(pattern_probe(source == 1 ? 2 : 1), source == 1 ? second : first);
    expect_round_trip();
    Deallocate_Global_Arrays(J);
  }
}

TEST_F(ModelEditing, CopyAndDeleteBackRestoresTheModel) {
  auto& J = job::Current();
  load("tof_two_banks/twobanks.pcr", "pbso4_banks.dat");
  if (HasFatalFailure()) return;
  const tavrel::testing::Model_Snapshot original = tavrel::testing::take_snapshot();
  const std::int64_t memory = J.Arrays.Allocated_Memory;
  ASSERT_TRUE(Copy_Pattern_Slot(J, 1));
  J.Control.Pattern_Count = 3;
  ASSERT_TRUE(Delete_Pattern(J, 1));  // the copy of bank 1 is now pattern 2, bank 2 pattern 1
  J.Control.Pattern_Count = 2;
  ASSERT_TRUE(Copy_Pattern_Slot(J, 1));
  J.Control.Pattern_Count = 3;
  ASSERT_TRUE(Delete_Pattern(J, 1));
  J.Control.Pattern_Count = 2;
  EXPECT_EQ(tavrel::testing::compare_snapshots(original, tavrel::testing::take_snapshot(), 0.0),
            std::vector<std::string>{});
  EXPECT_EQ(J.Arrays.Allocated_Memory, memory);
}

TEST_F(ModelEditing, DynamicArraysGrowAndShrinkByOneColumnKeepingTheirContents) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  const int R = J.Run_Dimensions.MaxREFLX, P = J.Run_Dimensions.MaxPOINT;
  J.Arrays.Y(7, 1) = 3.0, J.Arrays.VAR(7, 1) = 5.0, J.Arrays.VAR(7, 2) = 6.0, J.Arrays.REFS(3, 6, 1) = 2.5, J.Arrays.extraSXinfo(4, 1).Words[14] = 9.0;
  // The count of allocated memory grows by 121 bytes per reflection row and 24 per point, 28 when
  // VAR gains a column too.
  const std::int64_t refl = 121 * static_cast<std::int64_t>(R), points = 24 * static_cast<std::int64_t>(P);
  std::int64_t memory = J.Arrays.Allocated_Memory;

  ASSERT_TRUE(Increase_Patterns(J));
  EXPECT_EQ(J.Control.Pattern_Count, 1);
  EXPECT_EQ(J.Arrays.Y.extent(2), 2);
  EXPECT_EQ(J.Arrays.VAR.extent(2), 2);  // already two columns
  EXPECT_EQ(J.Arrays.REFS.extent(3), 2);
  EXPECT_EQ(J.Arrays.WGHT.extent(1), 2);
  EXPECT_EQ(J.Arrays.Y(7, 1), 3.0);
  EXPECT_EQ(J.Arrays.VAR(7, 1), 5.0);
  EXPECT_EQ(J.Arrays.VAR(7, 2), 6.0);
  EXPECT_EQ(J.Arrays.REFS(3, 6, 1), 2.5);
  EXPECT_EQ(J.Arrays.extraSXinfo(4, 1).Words[14], 9.0);
  EXPECT_EQ(J.Arrays.Allocated_Memory - memory, refl + points);

  J.Control.Pattern_Count = 2;
  memory = J.Arrays.Allocated_Memory;
  ASSERT_TRUE(Increase_Patterns(J));
  EXPECT_EQ(J.Arrays.VAR.extent(2), 3);
  EXPECT_EQ(J.Arrays.Allocated_Memory - memory, refl + points + 4 * P);

  J.Control.Pattern_Count = 3;
  J.Arrays.Y(7, 3) = 8.0, J.Arrays.VAR(7, 3) = 9.0;
  ASSERT_TRUE(Decrease_Patterns(J, 2));
  J.Control.Pattern_Count = 2;
  EXPECT_EQ(J.Arrays.Allocated_Memory, memory);
  EXPECT_EQ(J.Arrays.Y(7, 1), 3.0);
  EXPECT_EQ(J.Arrays.Y(7, 2), 8.0);
  EXPECT_EQ(J.Arrays.VAR(7, 2), 9.0);
  ASSERT_TRUE(Decrease_Patterns(J, 1));
  J.Control.Pattern_Count = 1;
  EXPECT_EQ(J.Arrays.Y.extent(2), 2);  // a shrinking keeps two columns of Y: the old column 2 stays
  EXPECT_EQ(J.Arrays.Y(7, 1), 8.0);
  EXPECT_EQ(J.Arrays.Y(7, 2), 8.0);
  EXPECT_EQ(J.Arrays.VAR.extent(2), 2);  // the allocation's two columns stay
  EXPECT_EQ(J.Arrays.VAR(7, 1), 9.0);
}

TEST_F(ModelEditing, PatternLimitsRefuseWithTheirMessage) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  J.Control.Pattern_Count = 50;
  const std::int64_t memory = J.Arrays.Allocated_Memory;
  const std::string before = pattern_probe(1);
  EXPECT_FALSE(Copy_Pattern_Slot(J, 1));
  EXPECT_EQ(messages.back(), " => Error copying the Pattern. You already have the maximum number of patterns allowed!");
  EXPECT_FALSE(Increase_Patterns(J));
  EXPECT_EQ(messages.back(), " => Error increasing the number of Patterns. You have the maximum possible!");
  EXPECT_EQ(J.Arrays.Y.extent(2), 1);
  EXPECT_EQ(J.Arrays.Allocated_Memory, memory);
  J.Control.Pattern_Count = 1;
  EXPECT_EQ(pattern_probe(1), before);
  // An enlargement that would pass the memory ceiling changes nothing.
  J.Arrays.Memory_Limit = J.Arrays.Allocated_Memory + 10;
  EXPECT_FALSE(Copy_Pattern_Slot(J, 1));
  J.Arrays.Memory_Limit = 0;
  EXPECT_EQ(messages.back(), " => Error Allocating the incremented Pattern Arrays");
  EXPECT_EQ(J.Arrays.Y.extent(2), 1);
  EXPECT_EQ(J.Arrays.Allocated_Memory, memory);
}

int first_atom(int ph) {
  int n = 0;
  for (int k = 1; k < ph; ++k) n += job::Current().Control.Phase_Flags(k).Nat;
  return n;
}

// What one phase holds, in a sample of its items, its atoms and its restraints (the atom slots
// of the shared list that they hold, which the phase operations carry unchanged).
std::string phase_probe(int ph) {
  auto& J = job::Current();
  std::ostringstream s;
  s.precision(12);
  const int f = first_atom(ph), nat = J.Control.Phase_Flags(ph).Nat;
  s << J.Control.Phase_Name(ph) << '|' << J.Control.Spg_Symbol(ph) << '|' << nat << ' ' << J.Control.Phase_Flags(ph).Dis << ' ' << J.Control.ATZ(ph)
    << ' ' << J.Control.Irf(ph, 1) << ' ' << J.Control.Contrib(ph, 1) << ' ' << J.Control.Cell_Constants(ph, 1, 1) << '|';
  for (int k = 1; k <= 60; ++k) s << J.Control.Phase_Pattern_Params.Value(ph, k, 1) << ',' << J.Control.Phase_Pattern_Params.Code(ph, k, 1) << ';';
  for (int a = f + 1; a <= f + nat; ++a) {
    s << J.Control.Atom_Label(a) << ' ' << J.Control.Atom_Typ(a);
    for (int k = 1; k <= 5; ++k) s << ' ' << J.Control.Atom_Params.Value(a, k) << ',' << J.Control.Atom_Params.Code(a, k);
    s << ';';
  }
  for (const Distance_Restraint& r : J.Reader.Distance_Restraints(ph))
    s << r.Label1 << '-' << r.Label2 << ' ' << r.Atom1 << ' ' << r.Atom2 << ' ' << r.Dist << ';';
  return s.str();
}

// The example's phase (5 atoms), a copy with 4 atoms and other values, and a third copy of the
// first whose restraint names two of its atoms.
void make_three_phases() {
  auto& J = job::Current();
  ASSERT_TRUE(Copy_Phase(J, 1));
  J.Control.Nph = 2;
  J.Control.Phase_Flags(2).Nat = 4;
  J.Control.Phase_Name(2) = "PbSO4 second";
  for (int a = 6; a <= 9; ++a) J.Control.Atom_Label(a) += "b";
  J.Control.Atom_Params.Value(6, Slot_X) = 0.2;
  J.Control.Phase_Pattern_Params.Value(2, Slot_Scale, 1) *= 3.0;
  ASSERT_TRUE(Copy_Phase(J, 1));
  J.Control.Nph = 3;
  J.Control.Phase_Name(3) = "PbSO4 third";
  for (int a = 10; a <= 14; ++a) J.Control.Atom_Label(a) += "c";
  J.Control.Phase_Flags(3).Dis = 1;
  Distance_Restraint r;
  r.Label1 = "Pbc", r.Label2 = "Sc", r.Atom1 = 10, r.Atom2 = 11, r.Dist = 3.2, r.Sigma = 0.01;
  J.Reader.Distance_Restraints(3) = {r};
}

TEST_F(ModelEditing, DeletingAPhaseMovesTheLaterPhasesAndTheirAtomsDown) {
  auto& J = job::Current();
  struct Case {
    int phases, deleted;
    std::vector<int> remaining;
  } cases[] = {{3, 1, {2, 3}}, {3, 2, {1, 3}}, {3, 3, {1, 2}}, {1, 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.phases << " phases, deleting " << c.deleted);
    load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
    if (HasFatalFailure()) return;
    if (c.phases == 3) make_three_phases();
    if (HasFatalFailure()) return;
    std::vector<std::string> before(1);
    for (int ph = 1; ph <= c.phases; ++ph) before.push_back(phase_probe(ph));
    const std::string last = phase_probe(c.phases);

    Delete_Phase(J, c.deleted);
    EXPECT_EQ(J.Control.Nph, c.phases);  // the caller lowers the count
    EXPECT_EQ(phase_probe(c.phases).substr(0, 40), last.substr(0, 40)) << "the last slot keeps its phase";
    J.Control.Nph = c.phases - 1;
    for (int ph = 1; ph <= J.Control.Nph; ++ph) EXPECT_EQ(phase_probe(ph), before[c.remaining[ph - 1]]) << ph;
    if (J.Control.Nph > 0) expect_round_trip();
    Deallocate_Global_Arrays(J);
  }
}

TEST_F(ModelEditing, ACopiedPhaseOwnsCopiesOfItsAtomsAndItsRestraintsKeepTheirSlots) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  make_three_phases();
  if (HasFatalFailure()) return;
  const std::string third = phase_probe(3);
  ASSERT_TRUE(Copy_Phase(J, 3));
  J.Control.Nph = 4;
  EXPECT_EQ(phase_probe(4), third);
  EXPECT_EQ(J.Control.Atom_Label(15), J.Control.Atom_Label(10));  // the copy's own Pbc
  EXPECT_EQ(J.Reader.Distance_Restraints(4)[0].Atom1, 10);      // the slot of phase 3's, as copied
  EXPECT_EQ(J.Reader.Distance_Restraints(3)[0].Atom1, 10);
  expect_round_trip();
}

// The number of a phase's magnetic-domain set travels with the phase as it is; the sets stay
// where they are.
TEST_F(ModelEditing, MagneticDomainSetNumbersTravelWithTheirPhases) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  J.Control.Phase_Flags(1).MagDom_Set = 1;
  J.Control.Magnetic_Domain_Sets(1).Count = 2;
  J.Control.Magnetic_Domain_Sets(1).Population(1, 2) = 0.3;
  ASSERT_TRUE(Copy_Phase(J, 1));
  J.Control.Nph = 2;
  EXPECT_EQ(J.Control.Phase_Flags(2).MagDom_Set, 1);
  J.Control.Phase_Flags(2).MagDom_Set = 2;
  J.Control.Magnetic_Domain_Sets(2) = J.Control.Magnetic_Domain_Sets(1);
  J.Control.Magnetic_Domain_Sets(2).Population(1, 2) = 0.6;
  Delete_Phase(J, 1);
  J.Control.Nph = 1;
  EXPECT_EQ(J.Control.Phase_Flags(1).MagDom_Set, 2);
  EXPECT_EQ(J.Control.Magnetic_Domain_Sets(1).Population(1, 2), 0.3);
  EXPECT_EQ(J.Control.Magnetic_Domain_Sets(2).Population(1, 2), 0.6);
  for (int p = 1; p <= 2; ++p) J.Control.Phase_Flags(p).MagDom_Set = 0;
  J.Control.Magnetic_Domain_Sets.fill(Magnetic_Domain_Set{});
}

TEST_F(ModelEditing, PhaseLimitsRefuseWithTheirMessage) {
  auto& J = job::Current();
  load("pbso4_xray/pbso4.pcr", "PBSO4.XRA");
  if (HasFatalFailure()) return;
  const std::string before = phase_probe(1);
  struct Case {
    int nph, nat;
    const char* message;
  } cases[] = {
      {16, 5, " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {16, 500, " => Error copying the Phase. You already have the maximum number of phases allowed!"},
      {1, 416, " => Error copying the Phase. The maximum number of atoms allowed was superada!"},
  };
  for (const Case& c : cases) {
    J.Control.Nph = c.nph;
    J.Control.Phase_Flags(1).Nat = c.nat;
    const std::string name2 = J.Control.Phase_Name(2), label = J.Control.Atom_Label(c.nat + 1);
    EXPECT_FALSE(Copy_Phase(J, 1));
    EXPECT_EQ(messages.back(), c.message);
    EXPECT_EQ(J.Control.Phase_Name(2), name2);
    EXPECT_EQ(J.Control.Atom_Label(c.nat + 1), label);
  }
  // Exactly NATS atoms fit.
  J.Control.Nph = 1;
  J.Control.Phase_Flags(1).Nat = 415;
  EXPECT_TRUE(Copy_Phase(J, 1));
  J.Control.Nph = 0;
  Delete_Phase(J, 1);
  EXPECT_EQ(messages.back(), " => Error deleting Phase. None phase is defined at the moment!");
  J.Control.Nph = 1;
  J.Control.Phase_Flags(1).Nat = 5;
  EXPECT_EQ(phase_probe(1), before);
}

}  // namespace
