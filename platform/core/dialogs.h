// Loaded dialogs, their tab pages (child dialogs) and tree views, and the dialog messages a
// dialog left open beside the program sends into its event loop (push buttons, field changes,
// tab switches). Optional message types are switched on and off here.
#pragma once

#include <map>
#include <set>
#include <string>

#include "platform/core/events.h"
#include "platform/core/resources.h"

namespace platform {

// How a dialog is shown: modal (returns when closed), modeless, or semi-modeless (stays open;
// its push buttons and field changes come through the event queue).
inline constexpr int Dialog_Modal = 1;
inline constexpr int Dialog_Modeless = 2;
inline constexpr int Dialog_Semi_Modeless = 3;

// The dialogs loaded now (child dialogs of tab pages with them), the tab control's dialog of
// each child page, and the dialogs open beside the program with how they were shown.
inline std::map<int, Dialog_Store> Loaded_Dialogs;
inline std::map<int, int> Dialog_Parent;
inline std::map<int, int> Open_Dialogs;

// Optional message types: field-changed and tab-changed messages are off until enabled.
inline std::set<int> Disabled_Messages{Event_Field_Changed, Event_Tab_Changed};
bool message_enabled(int type);
void enable_message(int type, bool on);
// Queues e unless its type is switched off; false when dropped.
bool post_event(const Event& e);

// Loads dialog id from Resources with the child dialogs of its tab pages (and theirs);
// nullptr when it or a page is not in the resources.
Dialog_Store* load_dialog(int id);
Dialog_Store* loaded_dialog(int id);
// Unloads dialog id and its pages; closes it first when it is open.
void unload_dialog(int id);
// The dialog whose window holds dialog id: id itself, or the top dialog of its tab pages.
int top_dialog(int id);
// Whether dialog id (or the dialog holding it as a page) is open beside the program.
bool dialog_open(int id);
// A field of dialog d or of one of its pages (depth first); where receives the dialog holding it.
Field* find_field(Dialog_Store& d, int field_id, Dialog_Store** where = nullptr);

// Messages of an open dialog d.
void push_button_message(const Dialog_Store& d, int button);
void field_changed_message(const Dialog_Store& d, int left, int entered);
void picture_click_message(const Dialog_Store& d, int field, int button, double x, double y);
// A change inside grid (or a move between its cells): left = entered = the grid.
void cell_changed_message(const Dialog_Store& d, int grid, int column_left, int row_left, int column_entered,
                          int row_entered);
void tab_changed_message(const Dialog_Store& d, int tab, int page_left, int page_entered);

// Tab controls: the child dialog of the page shown (0 none); switching to a page that is not
// one of its pages or not enabled fails.
int tab_page(const Field& tab);
bool set_tab(Field& tab, int page);
bool set_tab_state(Field& tab, int page, int state);
int tab_page_state(const Field& tab, int page);  // -1 for no such page

// Tree views: a node under parent (0 the top level); returns its id, 0 when parent is unknown.
int tree_add(Field& tree, int parent, const std::string& label, int data);
const Tree_Node* tree_node(const Field& tree, int node);
void tree_clear(Field& tree);
// A node's label and expanded state set; false when there is no such node.
bool tree_set_label(Field& tree, int node, const std::string& label);
bool tree_set_expanded(Field& tree, int node, bool expanded);
// The label of node with the labels of the nodes above it: "top/middle/node".
std::string tree_path(const Field& tree, int node);

}  // namespace platform
