/*
 * Keeps the tables of loaded dialogs, moves a dialog and its tab pages in and out of them
 * together, and turns user actions into queued events. load_dialog copies definitions out of
 * Resources, so later changes land on the copy in Loaded_Dialogs. Dialog_Parent links a page to
 * the dialog that holds it; unloading, top_dialog and the loop check in load_into follow these
 * links. The message functions fill an Event and hand it to post_event, which drops types that are
 * switched off. The tab and tree functions work only on the Field passed in.
 */
#include "platform/core/dialogs.h"

#include <algorithm>

#include "platform/core/backend.h"

namespace platform {

bool message_enabled(int type) { return !Disabled_Messages.count(type); }

void enable_message(int type, bool on) {
  if (on) {
    Disabled_Messages.erase(type);
    return;
  }
  Disabled_Messages.insert(type);
  // What was queued before the switch is not delivered either.
  auto& q = Events.pending;
  q.erase(std::remove_if(q.begin(), q.end(), [type](const Event& e) { return e.type == type; }), q.end());
}

bool post_event(const Event& e) {
  if (!message_enabled(e.type)) return false;
  Events.push(e);
  return true;
}

namespace {

// Stores the copy and the parent link before going down into the pages, because the loop check
// below walks those links. With dialog 1 holding page 2 and page 2 naming 1 again, load_into(1, 2)
// walks 2, then 1, finds itself and fails. A failure leaves the entries made so far for the caller
// to remove.
bool load_into(int id, int parent) {
  auto it = Resources.dialogs.find(id);
  if (it == Resources.dialogs.end()) return false;
  // A page naming a dialog above it would load for ever.
  for (int p = parent; p != 0; p = Dialog_Parent.count(p) ? Dialog_Parent[p] : 0)
    if (p == id) return false;
  Loaded_Dialogs[id] = it->second;
  if (parent) Dialog_Parent[id] = parent;
  for (const Field& f : it->second.fields)
    if (f.kind == Field_Kind::Tab)
      for (int page : f.parts.pages)
        if (!load_into(page, id)) return false;
  return true;
}

}  // namespace

Dialog_Store* load_dialog(int id) {
  unload_dialog(id);
  if (!load_into(id, 0)) {
    // The pages stored before the failure hang below id in Dialog_Parent, so this removes them as
    // well.
    unload_dialog(id);
    return nullptr;
  }
  return loaded_dialog(id);
}

Dialog_Store* loaded_dialog(int id) {
  auto it = Loaded_Dialogs.find(id);
  return it == Loaded_Dialogs.end() ? nullptr : &it->second;
}

void unload_dialog(int id) {
  // The entry goes before the backend is told, so dialog_open(id) is already false inside the
  // callback for a top dialog.
  if (Open_Dialogs.erase(id) && backend().dialog_closed) backend().dialog_closed(id);
  // The children are collected first because the recursive calls erase from Dialog_Parent, which
  // would invalidate the iterator of a loop still running over it.
  std::vector<int> children;
  for (const auto& [child, parent] : Dialog_Parent)
    if (parent == id) children.push_back(child);
  for (int c : children) unload_dialog(c);
  Dialog_Parent.erase(id);
  Loaded_Dialogs.erase(id);
}

int top_dialog(int id) {
  for (auto it = Dialog_Parent.find(id); it != Dialog_Parent.end(); it = Dialog_Parent.find(id)) id = it->second;
  return id;
}

bool dialog_open(int id) { return Open_Dialogs.count(top_dialog(id)) > 0; }

// The dialog's own fields win over those of its pages when an id occurs twice. Pages that are not
// loaded are passed over, and where keeps its old value when nothing is found.
Field* find_field(Dialog_Store& d, int field_id, Dialog_Store** where) {
  if (Field* f = d.field(field_id)) {
    if (where) *where = &d;
    return f;
  }
  for (const Field& t : d.fields)
    if (t.kind == Field_Kind::Tab)
      for (int page : t.parts.pages)
        if (Dialog_Store* c = loaded_dialog(page))
          if (Field* f = find_field(*c, field_id, where)) return f;
  return nullptr;
}

namespace {
Event dialog_event(int type, const Dialog_Store& d) {
  Event e;
  e.type = type;
  e.window = d.id;
  e.dialog = d.id;
  return e;
}
}  // namespace

void push_button_message(const Dialog_Store& d, int button) {
  Event e = dialog_event(Event_Push_Button, d);
  e.value = button;
  post_event(e);
}

void field_changed_message(const Dialog_Store& d, int left, int entered) {
  Event e = dialog_event(Event_Field_Changed, d);
  e.value = left;
  e.value2 = entered;
  post_event(e);
}

void picture_click_message(const Dialog_Store& d, int field, int button, double x, double y) {
  Event e = dialog_event(Event_Picture_Click, d);
  e.value = button;
  e.field = field;
  e.x = x;
  e.y = y;
  post_event(e);
}

void cell_changed_message(const Dialog_Store& d, int grid, int column_left, int row_left, int column_entered,
                          int row_entered) {
  // Shares its type with field_changed_message, so enabling that type enables both.
  Event e = dialog_event(Event_Field_Changed, d);
  e.value = e.value2 = grid;
  e.column_left = column_left, e.row_left = row_left;
  e.column_entered = column_entered, e.row_entered = row_entered;
  post_event(e);
}

void tab_changed_message(const Dialog_Store& d, int tab, int page_left, int page_entered) {
  Event e = dialog_event(Event_Tab_Changed, d);
  e.field = tab;
  e.value = page_left;
  e.value2 = page_entered;
  post_event(e);
}

namespace {
int page_index(const Field& tab, int page) {
  const auto& p = tab.parts.pages;
  auto it = std::find(p.begin(), p.end(), page);
  return it == p.end() ? -1 : static_cast<int>(it - p.begin());
}
}  // namespace

int tab_page(const Field& tab) {
  // int_value counts pages from 1: with pages {20, 30} a value of 2 gives 30, while 0 or 3 gives
  // 0.
  const int i = tab.int_value - 1;
  return i >= 0 && i < static_cast<int>(tab.parts.pages.size()) ? tab.parts.pages[i] : 0;
}

bool set_tab(Field& tab, int page) {
  const int i = page_index(tab, page);
  // page_states is read at the index found in pages, so the two lists must stay equally long. A
  // refused switch leaves the shown page as it was.
  if (i < 0 || tab.parts.page_states[i] != Field_Enabled) return false;
  tab.int_value = i + 1;
  return true;
}

bool set_tab_state(Field& tab, int page, int state) {
  const int i = page_index(tab, page);
  if (i < 0) return false;
  tab.parts.page_states[i] = state;
  return true;
}

int tab_page_state(const Field& tab, int page) {
  const int i = page_index(tab, page);
  return i < 0 ? -1 : tab.parts.page_states[i];
}

int tree_add(Field& tree, int parent, const std::string& label, int data) {
  if (parent != 0 && !tree_node(tree, parent)) return 0;
  // An id is the node's position plus 1, which tree_node relies on, so nodes must not be removed
  // singly or reordered. A parent has to exist first and thus has a smaller id than its children.
  const int id = static_cast<int>(tree.parts.nodes.size()) + 1;
  tree.parts.nodes.push_back(Tree_Node{id, parent, label, data});
  return id;
}

// The pointer goes into the node vector, so a later tree_add or tree_clear can leave it dangling.
const Tree_Node* tree_node(const Field& tree, int node) {
  const auto& n = tree.parts.nodes;
  return node >= 1 && node <= static_cast<int>(n.size()) ? &n[node - 1] : nullptr;
}

bool tree_set_label(Field& tree, int node, const std::string& label) {
  if (!tree_node(tree, node)) return false;
  tree.parts.nodes[static_cast<std::size_t>(node - 1)].label = label;
  return true;
}

bool tree_set_expanded(Field& tree, int node, bool expanded) {
  if (!tree_node(tree, node)) return false;
  tree.parts.nodes[static_cast<std::size_t>(node - 1)].expanded = expanded;
  return true;
}

void tree_clear(Field& tree) {
  tree.parts.nodes.clear();
  // Ids start at 1 again after a clear, so a kept selection would point at an unrelated new node.
  tree.parts.selected_node = 0;
}

// Climbs from the node to the top level, putting each label in front; the climb ends at parent 0,
// for which tree_node gives null. An unknown node gives an empty path.
std::string tree_path(const Field& tree, int node) {
  std::string path;
  for (const Tree_Node* n = tree_node(tree, node); n; n = tree_node(tree, n->parent))
    path = n->label + (path.empty() ? "" : "/" + path);
  return path;
}

}  // namespace platform
