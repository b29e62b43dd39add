// Relations of the constraints dialog: one per parameter number that two or more refinement codes
// share, headed by the parameter's name, listing the other values that share it. Built from the
// codes of the control data each time the dialog opens.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace scribon {

struct Scribon_State;

inline constexpr int Max_Relation_Members = 50;

struct Constraint_Relation {
  int Identifier = 0;
  std::string Title;  // 50 characters: the name in 1-20, the factor text from column 30
  int Member_Count = 0;
  std::array<int, Max_Relation_Members> Member_Ids{};  // 1000 * relation + k; 0 a free place
  std::array<std::string, Max_Relation_Members> Member_Texts{};  // the factor text from column 28
};

struct Relation_List {
  std::vector<Constraint_Relation> Records;  // room for NPAR relations
  int Count = 0;
};

// The list of a kind (first two characters, any case); nullptr for another kind.
Relation_List* Relation_List_Of(Scribon_State& S, const std::string& kind);
// Allocates the four lists with npar blank records and the marks; Release frees them.
void Allocate_Relation_Lists(Scribon_State& S, int npar);
void Release_Relation_Lists(Scribon_State& S);

void Build_Constraint_Relations(Scribon_State& S, const std::string& kind);
void Fill_Relation_Members(Scribon_State& S, const std::string& kind, int relation, int number);
void Append_Relation_Member(const std::string& text, int relation, Relation_List& list);
void Remove_Relation_Member(int relation, int member, Relation_List& list);
void Remove_Relation(int relation, Relation_List& list);

// "Factor:" and m written with (f12.4), in a field of width, trailing blanks removed.
std::string Factor_Text(double m, int width = 20);

}  // namespace scribon
