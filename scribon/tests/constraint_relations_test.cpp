// Relations built from shared codes, and the list operations of the constraints dialog.
#include "scribon/constraint_relations.h"

#include <gtest/gtest.h>

#include "scribon/code_cells.h"
#include "scribon/param_names.h"
#include "scribon/scribon_state.h"
#include "scribon/tests/own_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/global_arrays.h"

namespace {

using namespace scribon;

// One phase of three atoms, one pattern.
void three_atoms() {
  auto& J = tavrel::job::Current();
  tavrel::Init_Run_Globals(J);
  J.Codes.Codes_Decoded = false;  // the codes below are read as written, whatever ran before
  J.Control.Atom_Params.Code.fill(0.0);
  J.Control.Pattern_Params.Code.fill(0.0);
  J.Control.Phase_Pattern_Params.Code.fill(0.0);
  J.Control.Nph = 1;
  J.Control.Pattern_Count = 1;
  J.Control.Phase_Flags(1).Nat = 3;
  const char* labels[] = {"Fe1", "Fe2", "O1"};
  for (int a = 1; a <= 3; ++a) J.Control.Atom_Label(a) = labels[a - 1];
}

std::string cols(const std::string& s, int from, int to) { return s.substr(from - 1, to - from + 1); }

}  // namespace

TEST(ConstraintRelations, SharedAtomCodesMakeOneRelationWithItsMembers) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  auto& J = tavrel::job::Current();
  three_atoms();
  J.Control.Atom_Params.Code(1, 1) = 21.0;
  J.Control.Atom_Params.Code(2, 1) = 22.0;
  J.Control.Atom_Params.Code(3, 2) = -20.5;
  J.Control.Atom_Params.Code(3, 4) = 31.0;  // shared with nothing
  const int npar = Build_Param_Names();
  ASSERT_EQ(npar, 3);
  Allocate_Relation_Lists(S, npar);
  Build_Constraint_Relations(S, "XL");
  const Relation_List& l = *Relation_List_Of(S, "xl");
  ASSERT_EQ(l.Count, 1);
  const Constraint_Relation& r = l.Records[0];
  EXPECT_EQ(cols(r.Title, 1, 20), "X_Fe1_ph1           ");
  EXPECT_EQ(cols(r.Title, 30, 48), "Factor:      1.0000");
  EXPECT_EQ(r.Member_Count, 2);
  EXPECT_EQ(r.Member_Ids[0], 1001);
  EXPECT_EQ(r.Member_Ids[1], 1002);
  EXPECT_EQ(cols(r.Member_Texts[0], 1, 9), "X_Fe2_ph1");
  EXPECT_EQ(cols(r.Member_Texts[0], 28, 46), "Factor:      2.0000");
  EXPECT_EQ(cols(r.Member_Texts[1], 1, 8), "Y_O1_ph1");
  EXPECT_EQ(cols(r.Member_Texts[1], 28, 46), "Factor:     -0.5000");
  // A pattern code sharing the number shows the relation on both pages, each with the other.
  J.Control.Pattern_Params.Code(1, 1) = 32.0;
  Build_Constraint_Relations(S, "glb");
  Build_Constraint_Relations(S, "xl");
  ASSERT_EQ(Relation_List_Of(S, "gl")->Count, 1);
  EXPECT_EQ(cols(Relation_List_Of(S, "gl")->Records[0].Title, 1, 11), "Biso_O1_ph1");
  EXPECT_EQ(cols(Relation_List_Of(S, "gl")->Records[0].Member_Texts[0], 1, 9), "Zero_pat1");
  ASSERT_EQ(Relation_List_Of(S, "xl")->Count, 2);
  EXPECT_EQ(cols(Relation_List_Of(S, "xl")->Records[1].Member_Texts[0], 1, 9), "Zero_pat1");
  Release_Relation_Lists(S);
}

// Lists made for fewer parameters than the codes number open no relation for the parameters
// past them, and the ones within still build.
TEST(ConstraintRelations, ACodePastTheParametersNamedOpensNoRelation) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  auto& J = tavrel::job::Current();
  three_atoms();
  J.Control.Atom_Params.Code(1, 1) = 11.0;
  J.Control.Atom_Params.Code(2, 1) = 12.0;
  J.Control.Atom_Params.Code(1, 2) = 21.0;
  J.Control.Atom_Params.Code(3, 2) = 21.0;
  ASSERT_EQ(Build_Param_Names(), 2);
  Allocate_Relation_Lists(S, 1);
  Build_Constraint_Relations(S, "xl");
  const Relation_List& l = *Relation_List_Of(S, "xl");
  ASSERT_EQ(l.Count, 1);
  EXPECT_EQ(cols(l.Records[0].Title, 1, 9), "X_Fe1_ph1");
  EXPECT_EQ(cols(l.Records[0].Member_Texts[0], 1, 9), "X_Fe2_ph1");
  Release_Relation_Lists(S);
}

TEST(ConstraintRelations, RemovingMembersAndRelationsRenumbers) {
  Relation_List l;
  l.Records.resize(3);
  l.Count = 3;
  for (int r = 1; r <= 3; ++r) {
    auto& rec = l.Records[static_cast<std::size_t>(r - 1)];
    rec.Identifier = r;
    rec.Title = "R" + std::to_string(r);
  }
  Append_Relation_Member("a", 1, l);
  Append_Relation_Member("b", 1, l);
  Append_Relation_Member("c", 3, l);
  Append_Relation_Member("d", 3, l);
  Remove_Relation_Member(1, 1, l);
  EXPECT_EQ(l.Records[0].Member_Count, 1);
  EXPECT_EQ(l.Records[0].Member_Texts[0].substr(0, 1), "b");
  EXPECT_EQ(l.Records[0].Member_Ids[0], 1001);
  EXPECT_EQ(l.Records[0].Member_Ids[1], 0);
  // The only member left: the whole relation goes, the later ones move up.
  Remove_Relation_Member(1, 1, l);
  ASSERT_EQ(l.Count, 2);
  EXPECT_EQ(l.Records[1].Title, "R3");
  EXPECT_EQ(l.Records[1].Identifier, 2);
  EXPECT_EQ(l.Records[1].Member_Ids[0], 2001);
  EXPECT_EQ(l.Records[1].Member_Ids[1], 2002);
}

// A place past the members names none: the relation keeps both of its members.
TEST(ConstraintRelations, RemovingAPlacePastTheMembersRemovesNone) {
  for (const int k : {3, Max_Relation_Members}) {
    SCOPED_TRACE(k);
    Relation_List l;
    l.Records.resize(1);
    l.Count = 1;
    l.Records[0].Identifier = 1;
    Append_Relation_Member("a", 1, l);
    Append_Relation_Member("b", 1, l);
    Remove_Relation_Member(1, k, l);
    ASSERT_EQ(l.Count, 1);
    EXPECT_EQ(l.Records[0].Member_Count, 2);
    EXPECT_EQ(l.Records[0].Member_Texts[1].substr(0, 1), "b");
    EXPECT_EQ(l.Records[0].Member_Ids[1], 1002);
  }
}

TEST(ConstraintRelations, AFullRelationTakesNoFiftyFirstMember) {
  Relation_List l;
  l.Records.resize(1);
  l.Count = 1;
  l.Records[0].Identifier = 1;
  for (int k = 1; k <= Max_Relation_Members; ++k) Append_Relation_Member("m" + std::to_string(k), 1, l);
  Append_Relation_Member("beyond", 1, l);
  EXPECT_EQ(l.Records[0].Member_Count, Max_Relation_Members);
  EXPECT_EQ(l.Records[0].Member_Texts[49].substr(0, 3), "m50");
  EXPECT_EQ(l.Records[0].Member_Ids[49], 1050);
}

TEST(RefinedNameLists, KindsCountTheRefinedCodesInOrder) {
  const editor_test_support::Own_State own;
  scribon::Scribon_State& S = *own.state;
  auto& J = tavrel::job::Current();
  three_atoms();
  J.Control.Atom_Params.Code(2, 3) = 41.0;
  J.Control.Atom_Params.Code(1, 1) = -21.0;
  J.Control.Atom_Params.Code(3, 5) = 1.0;  // marked, no number: not listed
  J.Control.Pattern_Params.Code(15, 1) = 51.0;
  Build_Refined_Name_List(S, "XL");
  EXPECT_EQ(S.Cells.Refined_Xl.Count, 2);
  EXPECT_EQ(S.Cells.Refined_Xl.Names, (std::vector<std::string>{"X_Fe1_ph1", "Z_Fe2_ph1"}));
  Build_Refined_Name_List(S, "glb");
  EXPECT_EQ(S.Cells.Refined_Glb.Names, std::vector<std::string>{"Bck_1_pat1"});
  // Nothing refined of a kind: the count is 0 and the old list stays.
  Build_Refined_Name_List(S, "nvk");
  EXPECT_EQ(S.Cells.Refined_Nvk.Count, 0);
  J.Control.Atom_Params.Code.fill(0.0);
  Build_Refined_Name_List(S, "xl");
  EXPECT_EQ(S.Cells.Refined_Xl.Count, 0);
  EXPECT_EQ(S.Cells.Refined_Xl.Names.size(), 2u);
  Build_Refined_Name_List(S, "zz");
  Free_Refined_Name_Lists(S);
  EXPECT_TRUE(S.Cells.Refined_Xl.Names.empty());
  EXPECT_TRUE(S.Cells.Refined_Glb.Names.empty());
  // Releasing the lists leaves the counts of the last builds; the next build sets them again.
  EXPECT_EQ(S.Cells.Refined_Glb.Count, 1);
  Build_Refined_Name_List(S, "glb");
  EXPECT_EQ(S.Cells.Refined_Glb.Names, std::vector<std::string>{"Bck_1_pat1"});
}
