// The constraints dialog (129): the parameter numbers shared by two or more codes shown as
// relations in one tree per kind of code, and the four operations that change them, each written
// into the codes at once.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/code_cells.h"
#include "scribon/constraint_relations.h"
#include "scribon/param_names.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/reader/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace scribon {

namespace {

constexpr int Dialog = 129, Tabs = 1443, Picker = 246, Picker_List = 1046, Picker_Factor = 1444;
constexpr int Btn_New = 1449, Btn_Add = 1454, Btn_Delete = 1455, Btn_Modify = 1453;

struct Page {
  int page, tree;
  const char* kind;
};
constexpr std::array<Page, 4> Pages = {{{279, 1446, "glb"}, {285, 1448, "xl"}, {284, 1447, "par"}, {281, 1445, "nvk"}}};

std::string padded(const std::string& s, std::size_t n) {
  std::string t = s.substr(0, std::min(n, s.size()));
  t.resize(n, ' ');
  return t;
}

int current_page_index() {
  pull_kit::WDialogSelect(Dialog);
  int page = 0;
  pull_kit::WDialogGetTab(Tabs, page);
  for (std::size_t k = 0; k < Pages.size(); ++k)
    if (Pages[k].page == page) return static_cast<int>(k);
  return 0;
}

Refined_Name_List& names_of(Scribon_State& S, int k) { return *Refined_List_Of(S, Pages[static_cast<std::size_t>(k)].kind); }
Relation_List& relations_of(Scribon_State& S, int k) { return *Relation_List_Of(S, Pages[static_cast<std::size_t>(k)].kind); }

// The code a name denotes; nullptr when the name does not decode.
double* code_of_name(const std::string& name) {
  Decoded_Param d;
  int status = 0;
  Decode_Param_Name(fixfmt::trimmed(name), d, status);
  if (status != 0 || d.Kind < 1 || d.Kind > 4) return nullptr;
  return Code_At(d);
}

double multiplier_of(const double* code) {
  int n = 0;
  double m = 1.0;
  if (code != nullptr) Split_Code(*code, n, m);
  return m;
}

// The part of an entry's text before "Factor:", and the real after it.
std::string name_part(const std::string& text) {
  const auto f = text.find("Factor:");
  return fixfmt::trimmed(f == std::string::npos ? text : text.substr(0, f));
}
double factor_part(const std::string& text) {
  const auto f = text.find("Factor:");
  if (f == std::string::npos) return 1.0;
  return number_words::first_real(std::string_view(text).substr(f + 7)).value_or(1.0);
}

// The 60-character text of a picked name with its factor from column 30 (relations) or 28.
std::string entry_text(const std::string& name, double factor, bool member) {
  return padded(padded(fixfmt::trimmed(name), member ? 27 : 29) +
                    fixfmt::trimmed(padded("Factor: " + fixfmt::F(factor, 12, 4), 20)),
                60);
}

void refill_tree(Scribon_State& S, int k) {
  const Page& p = Pages[static_cast<std::size_t>(k)];
  pull_kit::WDialogSelect(p.page);
  pull_kit::WDialogClearField(p.tree);
  auto& tree = S.Constraints.Trees[static_cast<std::size_t>(k)];
  tree.clear();
  const Relation_List& list = relations_of(S, k);
  for (int r = 1; r <= list.Count; ++r) {
    const Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
    const int node = pull_kit::WDialogPutTreeNode(p.tree, 0, padded(rec.Title, 50), rec.Identifier);
    tree.push_back({rec.Identifier, padded(rec.Title, 50)});
    for (int q = 1; q <= rec.Member_Count; ++q) {
      const std::string text = padded(rec.Member_Texts[static_cast<std::size_t>(q - 1)], 50);
      pull_kit::WDialogPutTreeNode(p.tree, node, text, rec.Member_Ids[static_cast<std::size_t>(q - 1)]);
      tree.push_back({rec.Member_Ids[static_cast<std::size_t>(q - 1)], text});
    }
  }
}

// The tree node of the entry with this identifier on page k (0 when there is none).
int node_of(const Scribon_State& S, int k, int identifier) {
  const auto& tree = S.Constraints.Trees[static_cast<std::size_t>(k)];
  for (std::size_t j = 0; j < tree.size(); ++j)
    if (tree[j].identifier == identifier) return static_cast<int>(j) + 1;
  return 0;
}

// The selected entry of page k: its identifier (-1 when none) and text.
int selected_entry(const Scribon_State& S, int k, std::string& text) {
  const Page& p = Pages[static_cast<std::size_t>(k)];
  pull_kit::WDialogSelect(p.page);
  int node = 0, data = 0;
  pull_kit::WDialogGetTreeNode(p.tree, node, data);
  const auto& tree = S.Constraints.Trees[static_cast<std::size_t>(k)];
  if (node < 1 || node > static_cast<int>(tree.size())) return -1;
  text = tree[static_cast<std::size_t>(node - 1)].text;
  return tree[static_cast<std::size_t>(node - 1)].identifier;
}

// Runs the parameter picker on the names of page k. With a fixed text the list shows the entry
// whose name the text holds and cannot be changed. False when cancelled; otherwise the name
// picked and the factor.
bool pick_parameter(Scribon_State& S, int k, std::string& name, double& factor, const std::string* fixed = nullptr) {
  const Refined_Name_List& names = names_of(S, k);
  pull_kit::WDialogLoad(Picker);
  pull_kit::WDialogSelect(Picker);
  int choice = names.Count > 0 ? 1 : 0;
  if (fixed != nullptr) {
    for (int j = 1; j <= names.Count; ++j)
      if (fixed->find(padded(names.Names[static_cast<std::size_t>(j - 1)], 20)) != std::string::npos) {
        choice = j;
        break;
      }
  }
  pull_kit::WDialogPutMenu(Picker_List, names.Names, names.Count, choice);
  if (fixed == nullptr) {
    factor = 1.0;
    if (choice == 1)
      if (const double* c = code_of_name(names.Names[0])) factor = multiplier_of(c);
  } else {
    pull_kit::WDialogFieldState(Picker_List, 0);
  }
  pull_kit::WDialogPutReal(Picker_Factor, factor);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    pull_kit::WDialogSelect(Picker);
    if (type == platform::Event_Field_Changed && m.value == Picker_List && m.value2 == Picker_List && fixed == nullptr) {
      factor = 1.0;
      int c = 0;
      std::string picked;
      pull_kit::WDialogGetMenu(Picker_List, c, picked);
      if (const double* code = code_of_name(picked)) factor = multiplier_of(code);
      pull_kit::WDialogPutReal(Picker_Factor, factor);
    } else if (type == platform::Event_Push_Button && (m.value == 1 || m.value == 2)) {
      if (m.value == 1) {
        pull_kit::WDialogGetReal(Picker_Factor, factor);
        int c = 0;
        pull_kit::WDialogGetMenu(Picker_List, c, name);
        if (fixed != nullptr) name = name_part(*fixed);
      }
      pull_kit::WDialogUnload(Picker);
      pull_kit::WDialogSelect(Dialog);
      return m.value == 1;
    }
  }
}

void New_Constraint_Relation(Scribon_State& S, int k) {
  Relation_List& list = relations_of(S, k);
  if (list.Count >= S.Constraints.NPAR || list.Count >= static_cast<int>(list.Records.size())) {
    dialog_support::error_box("Exceed limits on List Constraints");
    return;
  }
  std::string name;
  double factor = 1.0;
  if (!pick_parameter(S, k, name, factor)) return;
  const int id = list.Count + 1;
  const std::string text = entry_text(name, factor, id > 1000);
  const Page& p = Pages[static_cast<std::size_t>(k)];
  pull_kit::WDialogSelect(p.page);
  pull_kit::WDialogPutTreeNode(p.tree, 0, text, id);
  S.Constraints.Trees[static_cast<std::size_t>(k)].push_back({id, text});
  list.Count = id;
  Constraint_Relation& rec = list.Records[static_cast<std::size_t>(id - 1)];
  rec = Constraint_Relation{};
  rec.Identifier = id;
  rec.Title = padded(text, 50);
  S.Constraints.Constraints_Changed = true;
}

void Add_Constraint(Scribon_State& S, int k) {
  std::string text;
  const int id = selected_entry(S, k, text);
  const int r = id > 1000 ? id / 1000 : id;
  Relation_List& list = relations_of(S, k);
  if (r < 1 || r > list.Count) {
    dialog_support::error_box("Not found the Parent");
    return;
  }
  Constraint_Relation& rec = list.Records[static_cast<std::size_t>(r - 1)];
  // The relation shares the number of its heading parameter; a heading that names no
  // parameter, or a relation with every place taken, takes no member. A heading whose code has
  // no number of its own (code 1, left by a Delete) takes none either: the member's code made
  // from number 0 would share nothing, so the member shown in the relation would be refined
  // apart from it (a wrong result).
  const double* head = code_of_name(name_part(rec.Title));
  int n = 0;
  double m = 0.0;
  if (head != nullptr) Split_Code(*head, n, m);
  if (n == 0) {
    dialog_support::error_box("Not found the Parent");
    return;
  }
  if (rec.Member_Count >= Max_Relation_Members) {
    dialog_support::error_box("Exceed limits on List Constraints");
    return;
  }
  std::string name;
  double factor = 1.0;
  if (!pick_parameter(S, k, name, factor)) return;
  const std::string member = entry_text(name, factor, true);
  Append_Relation_Member(member, r, list);
  // The member goes under its relation's node.
  auto& tree = S.Constraints.Trees[static_cast<std::size_t>(k)];
  const int parent = node_of(S, k, r);
  const Page& p = Pages[static_cast<std::size_t>(k)];
  pull_kit::WDialogSelect(p.page);
  const int member_id = 1000 * r + rec.Member_Count;
  pull_kit::WDialogPutTreeNode(p.tree, parent, padded(member, 50), member_id);
  tree.push_back({member_id, padded(member, 50)});
  if (double* code = code_of_name(name)) *code = Compose_Code(n, factor);
  S.Constraints.Constraints_Changed = true;
}

void Modify_Constraint(Scribon_State& S, int k) {
  std::string text;
  const int id = selected_entry(S, k, text);
  if (id < 0) return;
  double factor = factor_part(text);
  const std::string name = name_part(text);
  double* code = code_of_name(name);
  int n = 0;
  if (code != nullptr) {
    double m = 0.0;
    Split_Code(*code, n, m);
    factor = m;
  }
  std::string picked;
  if (!pick_parameter(S, k, picked, factor, &text)) return;
  const std::string changed = entry_text(name, factor, id > 1000);
  // The entry shows the new text; the relation list keeps its own.
  const Page& p = Pages[static_cast<std::size_t>(k)];
  pull_kit::WDialogSelect(p.page);
  const int node = node_of(S, k, id);
  pull_kit::WDialogPutTreeNodeText(p.tree, node, changed);
  if (node != 0) S.Constraints.Trees[static_cast<std::size_t>(k)][static_cast<std::size_t>(node - 1)].text = changed;
  if (code != nullptr) *code = Compose_Code(n, factor);
  S.Constraints.Constraints_Changed = true;
}

void Delete_Constraint(Scribon_State& S, int k) {
  std::string text;
  const int id = selected_entry(S, k, text);
  const int r = id >= 1001 ? id / 1000 : id;
  const int member = id >= 1001 ? id % 1000 : 0;
  Relation_List& list = relations_of(S, k);
  if (r < 1 || r > list.Count) {
    dialog_support::error_box("Not found the Parent");
    return;
  }
  const Page& p = Pages[static_cast<std::size_t>(k)];
  int expanded = 1;
  pull_kit::WDialogGetTreeNodeExpanded(p.tree, node_of(S, k, r), expanded);
  // The value leaves the relation: refined, with a number of its own when the codes are next
  // decoded.
  if (double* code = code_of_name(name_part(text))) *code = 1.0;
  if (member != 0) Remove_Relation_Member(r, member, list);
  else Remove_Relation(r, list);
  refill_tree(S, k);
  if (member != 0) pull_kit::WDialogPutTreeNodeExpanded(p.tree, node_of(S, k, r), expanded);
  S.Constraints.Constraints_Changed = true;
}

// The symmetry constraints and the numbering derived again, as saving does.
void rederive_codes() {
  Reapply_Symmetry_Constraints();
  tavrel::Encode_Codes(tavrel::job::Current());
}

void close_dialog(Scribon_State& S) {
  pull_kit::WDialogUnload(Dialog);
  Release_Relation_Lists(S);
  Free_Refined_Name_Lists(S);
  for (auto& t : S.Constraints.Trees) t.clear();
}

}  // namespace

void Edit_Constraints(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  rederive_codes();
  S.Constraints.Constraints_Changed = false;
  S.Constraints.NPAR = Build_Param_Names();
  if (S.Constraints.NPAR < 1) {
    dialog_support::error_box("Nor refinable parameters were found!");
    return;
  }
  Allocate_Relation_Lists(S, S.Constraints.NPAR);
  for (const Page& p : Pages) Build_Refined_Name_List(S, p.kind);
  for (const Page& p : Pages) Build_Constraint_Relations(S, p.kind);
  pull_kit::WDialogLoad(Dialog);
  pull_kit::WDialogSelect(Dialog);
  bool vectors = false;
  for (int q = 1; q <= J.Control.Nph; ++q) vectors = vectors || J.Control.Phase_Flags(q).Nvk != 0;
  if (!vectors) pull_kit::WDialogTabState(Tabs, 281, 0);
  for (int k = 0; k < (vectors ? 4 : 3); ++k) refill_tree(S, k);
  pull_kit::WDialogSelect(Dialog);
  dialog_support::show_semi_modeless();
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    if (type == platform::Event_Push_Button) {
      const int k = current_page_index();
      switch (m.value) {
        case 9: dialog_support::help(S, "dialog_constraints.htm"); break;
        case Btn_New: New_Constraint_Relation(S, k); break;
        case Btn_Add: Add_Constraint(S, k); break;
        case Btn_Modify: Modify_Constraint(S, k); break;
        case Btn_Delete: Delete_Constraint(S, k); break;
        case 1:
          if (S.Constraints.Constraints_Changed) rederive_codes();
          return close_dialog(S);
        case 2: return close_dialog(S);
        default: break;
      }
    }
    pull_kit::WDialogSelect(Dialog);
  }
}

}  // namespace scribon
