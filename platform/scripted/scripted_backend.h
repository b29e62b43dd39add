// Scripted backend for tests: answers message boxes, file selectors and dialogs from a script,
// returns the script's events from the event wait, and records everything the program does
// through the layer. A request the script has no answer for throws Script_Error, which fails
// the test; a fatal stop throws Scripted_Stop instead of ending the process.
#pragma once

#include <deque>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/hardcopy.h"

namespace platform {

struct Script_Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Scripted_Stop {
  int status = 0;
};

enum class Step_Kind {
  Box, File, Dialog, Event,
  Colour, Font,  // colour and font selectors
  Dialog_Event,  // what the user does in a dialog left open beside the program
  Popup,         // the choice in a pop-up menu
  Print_Options, // the text-print options dialog
  Text_Mark      // text marked in a text window
};

// Dialog events: a push button, a value typed into a field, the focus moved between fields,
// a value typed into a grid cell, a move between cells, a tab page switched, a tree node picked,
// a click on a picture field, a tree node folded or unfolded.
enum class Dialog_Action { Push, Change, Focus, Cell, Move_Cell, Tab, Pick, Click, Fold };

struct Script_Step {
  Step_Kind kind = Step_Kind::Box;
  int answer = Answer_Yes;                       // box: button; dialog: closing button id
  std::optional<std::string> path;               // file: the chosen path; nullopt cancels
  int dialog = 0;                                // dialog: expected id (0 any)
  std::vector<std::pair<int, std::string>> set;  // dialog: field id and the value typed in
  Event event;                                   // event
  // Tool bars, grids, selectors, timers.
  std::vector<std::tuple<int, int, int, std::string>> cells;  // dialog: grid, column, row, value typed in
  bool tool = false;                             // event: a click on a tool-bar button of event.window
  std::optional<int> colour;                     // colour: the choice; nullopt cancels
  std::optional<Font_Choice> font;               // font: the choice; nullopt cancels
  std::optional<Text_Print_Options> print_options;  // print options: the choice; nullopt cancels
  // Dialog events (dialog the dialog holding the field: a tab page's child dialog for its fields).
  Dialog_Action action = Dialog_Action::Push;
  int field = 0;       // the button, field, grid, tab control or tree
  int to = 0;          // focus: the field entered; tab: the page; pick: the node
  int column = 0, row = 0;
  std::string value;   // change, cell: what is typed in; text mark: the text marked
  std::string window_title;  // text mark: the title of the text window
};

struct Script {
  std::vector<Script_Step> steps;
  Script& box(int answer = Answer_Yes);
  Script& file(const std::string& path);
  Script& cancel_file();
  Script& dialog(int id, std::vector<std::pair<int, std::string>> set, int button);
  Script& event(const Event& e);
  Script& menu(int item) { return event(Event{Event_Menu, item}); }
  // A look without waiting (WMessagePeek) finds no message pending.
  Script& idle() { return event(Event{Event_None}); }
  // Tool bars, grids, selectors, timers.
  // The user types value into a cell (column, row from 1) of grid of the dialog step before.
  Script& cell(int grid, int column, int row, const std::string& value);
  // A click on the tool-bar button of command in window: fails unless a shown bar has it enabled.
  Script& tool(int command, int window = 0);
  // Timer id fires: fails unless it runs.
  Script& timer(int id) { return event(Event{Event_Timer, id}); }
  Script& colour(int rgb);
  Script& cancel_colour();
  Script& font(const Font_Choice& f);
  Script& cancel_font();
  // The text-print options dialog ended with OK (and the orientation chosen), or cancelled.
  Script& print_options(bool landscape = false);
  Script& cancel_print_options();
  // Dialog events of an open (modeless or semi-modeless) dialog; each fails unless the dialog is
  // open and the field can take it. The messages they cause are those the user would cause:
  // a push button always; a field change (field left = field entered, or the cells left and
  // entered of a grid) or a tab change only while that message type is enabled.
  // The user chooses item of the pop-up menu shown next (0 closes it without a choice); fails
  // unless the menu holds that item enabled.
  Script& popup(int item);
  Script& push(int dialog, int button);
  Script& change(int dialog, int field, const std::string& value);
  Script& focus(int dialog, int from, int to);
  Script& change_cell(int dialog, int grid, int column, int row, const std::string& value);
  Script& move_cell(int dialog, int grid, int column, int row);
  Script& switch_tab(int dialog, int tab, int page);
  Script& pick_node(int dialog, int tree, int node);
  // The user unfolds (expanded) or folds a node of a tree; no message goes to the program.
  Script& fold_node(int dialog, int tree, int node, bool expanded);
  // A click of button (1 left, 3 right) in the middle of picture field: fails unless the
  // dialog has that picture enabled.
  Script& click_picture(int dialog, int picture, int button = 1);
  // The user marks text in the text window titled title (the last opened of that title): the
  // first place where its text holds marked. When the program next waits, the window's mark is
  // set and Event_Text_Marked comes for it; fails unless such a window holds that text.
  Script& mark_text(const std::string& title, const std::string& marked);
};

// One thing the program did: kind is "box", "file-dialog", "dialog", "field", "window",
// "close", "text", "draw", "plot", "menu", "status", "process", "file", "stop", "toolbar",
// "cell", "colour-dialog", "font-dialog", "help", "timer", "map", "print", "dialog-show",
// "dialog-close", "dialog-title", "tab", "tree" or "popup" (a whole popup greyed or enabled:
// its number, text and state), "status-parts" (a window's status bar divided: the window and
// each part's width/style), "status-part" (the window, the part and its text), "cursor" (the
// shape), "wait" (a timed wait: its hundredths), "picture-click" (a scripted click on a
// dialog's picture), "on-top" (a window opened to stay on top), "popup-menu" (the window, the menu, the
// place and the item chosen or "none"); a "field" record of a put adds the steps of an integer field or
// a track bar when they are not the kit's 1 and 10, and the bitmap of a picture; detail
// describes it (a "draw" record: the window, the primitive, its points, colour and modes).
// OpenGL views add "gl-view" (a window became one), "gl-frame" (a swap: the window, the frame
// number and the drawn items), "gl-list" (a compiled list: its name and contents)
// and "gl-image" (an image asked for: the path and size; nothing is written). Bitmaps and
// images add "image" (an image of a 2-D drawing asked for: the path, size and primitives;
// nothing is written) and "field-draw" (a dialog field's drawing changed: dialog/field and the
// last primitive). Hardcopy of 3-D views adds "hardcopy-3d" (the page of a 3-D hardcopy: the
// window and the counts of filled facets, lines and texts on it); "screenshot" is an image of
// a window asked for (the window and the path; nothing is written). Text marks add
// "text-mark" (the window and the marked text in quotes, or "cleared") and "clipboard" (the
// text put on the clipboard). "scroll" is a text window scrolled to a line (the window, the line
// and the column); "text-colour" a line of a text window took a colour (the window, the line from
// 1 and the packed RGB, red in the low byte; 0 when it went back to black); "flash" a window
// flashed (the window). "typed-line" is a line read from a text window: the window and the line in
// quotes, "closed" (the user closed the window) or "none" (no line was queued).
struct Record {
  std::string kind;
  std::string detail;
  Box_Request box;                  // kind "box"
  std::vector<std::string> argv;    // kind "process"
  std::string folder;               // kind "process": the child's working folder (blank: the current one)
  int initial_colour = 0;           // kind "colour-dialog": the colour the selector opened at
};

struct Scripted_State {
  Script script;
  std::size_t next = 0;
  std::vector<Record> records;
  bool run_processes = false;  // false: a process start is recorded and "succeeds" with status 0
  std::pair<int, int> screen{1280, 1024};
  // OpenGL views: the pixel size every view reports.
  std::pair<int, int> gl_size{600, 400};
  std::string clipboard;  // the clipboard's text
  // The line colours of each text window as last recorded ("text-colour").
  std::map<int, std::vector<int>> line_colours;
  // The lines the user types into text windows, taken one a read (read_text_line) in order;
  // nullopt: the user closes the window instead. A read with none left gets no line at once.
  std::deque<std::optional<std::string>> typed_lines;
  std::size_t remaining() const { return script.steps.size() - next; }
  // The records of one kind, in order.
  std::vector<Record> of(const std::string& kind) const;
};

inline Scripted_State Scripted;

// Installs the scripted backend with script, clearing the records and the window table.
void use_scripted_backend(Script script);

}  // namespace platform
