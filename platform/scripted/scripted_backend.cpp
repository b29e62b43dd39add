/*
 * Stands in for a user and a screen: hooks that need an answer take it from a prepared script, and
 * what the program shows or asks for is recorded as text. The Script builders append steps, and
 * use_scripted_backend clears the shared tables and installs the hooks. A request takes the step
 * at Scripted.next, and a missing step or one of another kind throws Script_Error, so steps must
 * stand in the order in which the program asks. Dialog work and text marks have no request of
 * their own; they are played while the program waits for an event.
 */
#include "platform/scripted/scripted_backend.h"

#include <cstdio>
#include <fstream>

#include "platform/core/field_length.h"
#include "platform/core/hardcopy.h"
#include "text/number_words.h"

namespace platform {

// The answer is handed back by message_box unchanged. Like the other builders this one returns the
// script itself, so calls chain, and the order of the calls is the order in which the steps are
// used up.
Script& Script::box(int answer) {
  Script_Step s;
  s.kind = Step_Kind::Box;
  s.answer = answer;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::file(const std::string& path) {
  Script_Step s;
  s.kind = Step_Kind::File;
  s.path = path;
  steps.push_back(std::move(s));
  return *this;
}

// The path stays unset, and select_file returns it as it is, so an unset path means cancelled
// while an empty string would still count as a chosen path.
Script& Script::cancel_file() {
  Script_Step s;
  s.kind = Step_Kind::File;
  steps.push_back(std::move(s));
  return *this;
}

// An id of 0 answers whichever dialog is shown next; any other id must match the dialog. The
// values in set are typed in the order given, and button becomes the result of run_dialog.
Script& Script::dialog(int id, std::vector<std::pair<int, std::string>> set, int button) {
  Script_Step s;
  s.kind = Step_Kind::Dialog;
  s.dialog = id;
  s.set = std::move(set);
  s.answer = button;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::event(const Event& e) {
  Script_Step s;
  s.kind = Step_Kind::Event;
  s.event = e;
  steps.push_back(std::move(s));
  return *this;
}

// Tool bars, grids, selectors, timers.

Script& Script::cell(int grid, int column, int row, const std::string& value) {
  // The test for an empty script must come first, because back() on an empty vector is undefined.
  if (steps.empty() || steps.back().kind != Step_Kind::Dialog)
    throw Script_Error("a cell is typed into the dialog step before it; there is none");
  steps.back().cells.emplace_back(grid, column, row, value);
  return *this;
}

// event() has just appended the step, so back() is that step. The flag makes check_event ask for a
// shown and enabled button when the step is taken, not when the script is built.
Script& Script::tool(int command, int window) {
  event(Event{Event_Menu, command, window});
  steps.back().tool = true;
  return *this;
}

namespace {
// The step for a cancelled selector has neither colour nor font. Because the colour is optional,
// the colour value 0 stays distinct from a cancellation.
Script_Step selector_step(Step_Kind kind, std::optional<int> colour, std::optional<Font_Choice> font) {
  Script_Step s;
  s.kind = kind;
  s.colour = colour;
  s.font = std::move(font);
  return s;
}
}  // namespace

Script& Script::colour(int rgb) {
  steps.push_back(selector_step(Step_Kind::Colour, rgb, std::nullopt));
  return *this;
}

Script& Script::print_options(bool landscape) {
  Script_Step s;
  s.kind = Step_Kind::Print_Options;
  s.print_options = Text_Print_Options{landscape};
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::cancel_print_options() {
  Script_Step s;
  s.kind = Step_Kind::Print_Options;
  steps.push_back(std::move(s));
  return *this;
}

// Item 0 stands for a menu dismissed without a choice; popup_menu then returns no value.
Script& Script::popup(int item) {
  Script_Step st;
  st.kind = Step_Kind::Popup;
  st.answer = item;
  steps.push_back(st);
  return *this;
}

Script& Script::cancel_colour() {
  steps.push_back(selector_step(Step_Kind::Colour, std::nullopt, std::nullopt));
  return *this;
}

Script& Script::font(const Font_Choice& f) {
  steps.push_back(selector_step(Step_Kind::Font, std::nullopt, f));
  return *this;
}

Script& Script::cancel_font() {
  steps.push_back(selector_step(Step_Kind::Font, std::nullopt, std::nullopt));
  return *this;
}

// The result holds copies in the order of recording, so records made later do not show up in it.
std::vector<Record> Scripted_State::of(const std::string& kind) const {
  std::vector<Record> out;
  for (const Record& r : records)
    if (r.kind == kind) out.push_back(r);
  return out;
}

namespace {

// The switch has no default, so a compiler that checks enum switches can point out a kind added
// without a name. These names appear only in the messages of take.
const char* step_name(Step_Kind k) {
  switch (k) {
    case Step_Kind::Box: return "a message box";
    case Step_Kind::File: return "a file selector";
    case Step_Kind::Dialog: return "a dialog";
    case Step_Kind::Event: return "an event";
    case Step_Kind::Colour: return "a colour selector";
    case Step_Kind::Font: return "a font selector";
    case Step_Kind::Dialog_Event: return "a dialog event";
    case Step_Kind::Popup: return "a pop-up menu";
    case Step_Kind::Print_Options: return "the text-print options dialog";
    case Step_Kind::Text_Mark: return "a text mark";
  }
  return "?";
}

// The next step, which must be of kind k; what asks names the request in the failure.
Script_Step& take(Step_Kind k, const std::string& what) {
  // If the script holds a box and then a file step and the program asks for a file first, the
  // failure reads "the script answers a message box but the program asked for a file selector".
  Scripted_State& s = Scripted;
  if (s.next >= s.script.steps.size())
    throw Script_Error("the script has no answer left for " + std::string(step_name(k)) + ": " + what);
  Script_Step& step = s.script.steps[s.next];
  if (step.kind != k)
    throw Script_Error("the script answers " + std::string(step_name(step.kind)) + " but the program asked for " +
                       step_name(k) + ": " + what);
  // The position moves on only after both checks, so a refused request uses up no step. The
  // reference returned points into the script's own vector and holds only while no step is added
  // or removed.
  ++s.next;
  return step;
}

// Only kind and detail are filled here. Hooks that keep more, such as the box request or a
// process's arguments, build the Record themselves or add to records.back() right after this call.
void record(std::string kind, std::string detail) { Scripted.records.push_back(Record{std::move(kind), std::move(detail), {}, {}, {}}); }

std::string field_value(const Field& f) {
  switch (f.kind) {
    case Field_Kind::Text: return f.text;
    case Field_Kind::Real: {
      char b[40];
      // %g keeps six significant digits, so 0.25 is recorded as "0.25" but 1234567 as
      // "1.23457e+06". Tests that compare records see the rounded form.
      std::snprintf(b, sizeof b, "%g", f.real_value);
      return b;
    }
    default: return std::to_string(f.int_value);
  }
}

// What a put shows beyond the value: steps other than the kit's (1 and 10) of an integer field or
// a track bar, the bitmap of a picture field, button or radio button, the folded nodes of a tree.
std::string field_extras(const Field& f) {
  const Field_Parts& p = f.parts;
  if (f.kind == Field_Kind::Tree) {
    // Two folded nodes with the paths A and B give " folded A, B"; a tree with all its nodes
    // expanded gives an empty string.
    std::string folded;
    for (const Tree_Node& n : p.nodes)
      if (!n.expanded) folded += (folded.empty() ? " folded " : ", ") + tree_path(f, n.id);
    return folded;
  }
  // A small step of 5 with the large step left at 10 gives " step 5/10". The kinds tested in this
  // and the following lines do not overlap, so a field gets at most one of these additions.
  if ((f.kind == Field_Kind::Integer || f.kind == Field_Kind::Trackbar) && (p.small_step != 1 || p.large_step != 10))
    return " step " + std::to_string(p.small_step) + "/" + std::to_string(p.large_step);
  if ((f.kind == Field_Kind::Picture || f.kind == Field_Kind::Button || f.kind == Field_Kind::Radio ||
       f.kind == Field_Kind::Check) &&
      p.image) return " bitmap " + std::to_string(p.image);
  if (f.kind == Field_Kind::Real && !f.format.empty()) return " shown \"" + real_field_text(f) + "\"";
  return "";
}

// Returns false when the text does not fit the field's kind; the field's value is then unchanged,
// and the callers turn the result into a Script_Error.
bool set_field(Field& f, const std::string& v) {
  switch (f.kind) {
    case Field_Kind::Text: f.text = field_text(f, v); return true;  // typing stops at the field's length
    case Field_Kind::Real: {
      // For the text "abc", a field without a format refuses it and returns false. A field with a
      // format accepts it: real_unreadable becomes true, real_value keeps its old number and the
      // result is true. A readable number clears the flag again.
      const std::optional<double> x = number_words::whole_real(v);
      if (x) f.real_value = *x;
      // A field with a format takes any text as typed (its value stays), as the window's does.
      f.real_unreadable = !x && !f.format.empty();
      return x.has_value() || f.real_unreadable;
    }
    case Field_Kind::Integer:
      // A user may empty an integer field; the emptied field reads as 0, as the window's does.
      if (v.find_first_not_of(' ') == std::string::npos) {
        // find_first_not_of gives npos both for an empty string and for one of blanks alone, so
        // either counts as emptying the field.
        f.int_value = 0;
        return true;
      }
      // Integer text that is not blank is parsed as for the remaining kinds. Those kinds have no
      // blank case: their blank text goes to whole_int too.
      [[fallthrough]];
    default: {
      const std::optional<int> n = number_words::whole_int(v);
      if (n) f.int_value = *n;
      return n.has_value();
    }
  }
}

std::string describe(const Primitive& p) {
  // The table is indexed by the numeric value of Primitive_Kind, so its order must follow the
  // enum. A kind added there needs its name at the same place, or the lookup gives a wrong name or
  // reads past the end.
  static const char* names[] = {"line", "rectangle", "polygon", "circle", "text", "clear", "image"};
  std::string s = names[static_cast<int>(p.kind)];
  char b[64];
  for (const Point& pt : p.points) {
    std::snprintf(b, sizeof b, " %g,%g", pt.x, pt.y);
    s += b;
  }
  if (p.kind == Primitive_Kind::Circle) s += " r=" + std::to_string(p.radius);
  if (p.kind == Primitive_Kind::Text || p.kind == Primitive_Kind::Image) s += " \"" + p.text + "\"";
  s += " colour=" + std::to_string(p.colour);
  if (p.xor_mode) s += " xor";
  if (p.filled) s += " filled";
  if (p.line_style != 0) s += " style=" + std::to_string(p.line_style);
  if (p.line_width != 1 && p.kind != Primitive_Kind::Text) {
    std::snprintf(b, sizeof b, " width=%g", p.line_width);
    s += b;
  }
  if (p.kind == Primitive_Kind::Text && !p.font_name.empty()) s += " font=\"" + p.font_name + "\"";
  if (p.kind == Primitive_Kind::Text && p.bold) s += " bold";
  if (p.kind == Primitive_Kind::Text && p.italic) s += " italic";
  if (p.kind == Primitive_Kind::Text && p.underline) s += " underline";
  if (p.kind == Primitive_Kind::Text && p.strike_out) s += " strikeout";
  // 0 adds nothing and 1 reads as centred; every other value reads as right.
  if (p.kind == Primitive_Kind::Text && p.justify != 0) s += p.justify == 1 ? " centred" : " right";
  if (p.kind == Primitive_Kind::Text && p.angle != 0) {
    std::snprintf(b, sizeof b, " angle=%g", p.angle);
    s += b;
  }
  return s;
}

// Tool bars, grids, selectors, timers.

std::string describe_toolbars(int window) {
  // Window 2 with tool bar 7 at position 1, holding a checked button with command 40 and then a
  // separator, gives "2 [1:7 40+checked |]". A window without tool bars gives "2 none".
  std::string s = std::to_string(window);
  auto w = Window_Toolbars.find(window);
  if (w == Window_Toolbars.end() || w->second.empty()) return s + " none";
  for (const auto& [pos, t] : w->second) {
    s += " [" + std::to_string(pos) + ":" + std::to_string(t.id);
    for (const Toolbar_Button& b : t.buttons) {
      // A separator has no command to print, and of the three states only hidden is shown for it.
      if (b.separator()) {
        s += b.hidden ? " |+hidden" : " |";
        continue;
      }
      s += " " + std::to_string(b.command);
      if (b.checked) s += "+checked";
      if (b.greyed) s += "+greyed";
      if (b.hidden) s += "+hidden";
    }
    s += "]";
  }
  return s;
}

std::string describe_cell(const Dialog_Store& d, const Field& f, int column, int row) {
  // Column and row count from 1, and 0 addresses the headings: (0,0) reports the grid's size,
  // (0,row) a row label and (column,0) a column heading. Hence the - 1 at each vector index. Other
  // pairs must name a cell that exists, since the pointer from grid_cell is dereferenced.
  std::string s = std::to_string(d.id) + "/" + std::to_string(f.id);
  if (column == 0 && row == 0)
    return s + " rows=" + std::to_string(grid_rows(f)) + " columns=" + std::to_string(grid_columns(f));
  if (column == 0) return s + " row " + std::to_string(row) + " \"" + f.grid.row_labels[row - 1] + "\"";
  if (row == 0)
    return s + " column " + std::to_string(column) + " \"" + f.grid.columns[column - 1].label +
           "\" state=" + std::to_string(f.grid.columns[column - 1].state);
  s += "(" + std::to_string(column) + "," + std::to_string(row) + ")=" + *grid_cell(f, column, row);
  // A negative state or colour counts as not set. The two colours are printed as a pair as soon as
  // one of them is set, so the other may appear with its negative value.
  const Cell_Style& st = f.grid.styles[row - 1][column - 1];
  if (st.state >= 0) s += " state=" + std::to_string(st.state);
  if (st.fore >= 0 || st.back >= 0) s += " colour=" + std::to_string(st.fore) + "/" + std::to_string(st.back);
  return s;
}

// The user types value into a cell of grid id of d (a cell that exists and is enabled).
Field& type_cell(Dialog_Store& d, int id, int column, int row, const std::string& value) {
  // The text is built before the checks because three different failures use it.
  const std::string where = "cell (" + std::to_string(column) + "," + std::to_string(row) + ") of grid " +
                            std::to_string(id) + " of dialog " + std::to_string(d.id);
  // All the checks come before the write, so a refused value leaves the grid as it was. They run
  // from the grid to the cell, its state and then the value, and the message names the first that
  // fails.
  Field* f = d.field(id);
  if (!f || f->kind != Field_Kind::Grid) throw Script_Error("dialog " + std::to_string(d.id) + " has no grid " + std::to_string(id));
  std::string* c = grid_cell(*f, column, row);
  if (!c) throw Script_Error("there is no " + where);
  if (grid_state_of(*f, column, row) != Field_Enabled) throw Script_Error(where + " cannot be typed into");
  // What is stored and recorded is the text that cell_value_for returns for this column, which
  // need not equal the text typed.
  std::optional<std::string> v = cell_value_for(*grid_column(*f, column), value);
  if (!v) throw Script_Error("\"" + value + "\" does not fit " + where);
  *c = *v;
  // The cell was written through its pointer, so the record is made here and not left to the
  // cell_changed hook.
  record("cell", describe_cell(d, *f, column, row));
  return *f;
}

// The cells the user types into a dialog's grids.
void type_cells(Dialog_Store& d, const Script_Step& step) {
  for (const auto& [id, column, row, value] : step.cells) type_cell(d, id, column, row, value);
}

// A scripted event must be one the user could cause: a tool-bar click needs its button shown
// and enabled, a timer event a running timer.
void check_event(const Script_Step& step) {
  // This runs as the event is delivered, so it judges the tool bars and timers as the program has
  // them at that moment. Other events that are neither tool clicks nor timer events pass without a
  // check.
  const Event& e = step.event;
  if (step.tool && !toolbar_can_send(e.window, e.value))
    throw Script_Error("the script clicks tool-bar button " + std::to_string(e.value) + " of window " +
                       std::to_string(e.window) + ", which no shown tool bar has enabled");
  if (e.type == Event_Timer && !timer_fired(e.value))
    throw Script_Error("the script fires timer " + std::to_string(e.value) + ", which does not run");
}

void install_grids_and_tools(Backend& b) {
  // These tables are shared by the whole process; without the reset, timers, tool bars and chosen
  // fonts of one test would still be there in the next.
  Timers.clear();
  Window_Toolbars.clear();
  Chosen_Fonts.clear();
  Last_Selected_Colour = First_Selector_Colour;
  b.toolbars_changed = [](int window) { record("toolbar", describe_toolbars(window)); };
  b.cell_changed = [](const Dialog_Store& d, const Field& f, int column, int row) {
    record("cell", describe_cell(d, f, column, row));
  };
  b.select_colour = [](const Colour_Request& r) {
    // The step is taken before anything is recorded, so a request the script cannot answer throws
    // without leaving a record.
    Script_Step& step = take(Step_Kind::Colour, "\"" + r.title + "\"");
    record("colour-dialog", r.title + " -> " + (step.colour ? std::to_string(*step.colour) : "(cancelled)"));
    // record() has just appended the colour record, so back() is that one; a record made in
    // between would receive the colour instead.
    Scripted.records.back().initial_colour = r.initial;
    return step.colour;
  };
  b.select_font = [](const Font_Request& r) {
    Script_Step& step = take(Step_Kind::Font, "\"" + r.title + "\"");
    record("font-dialog", r.title + " -> " +
                              (step.font ? step.font->family + " " + std::to_string(step.font->size) : "(cancelled)"));
    return step.font;
  };
  b.show_help = [](const Help_Request& r) { record("help", r.file + (r.topic.empty() ? "" : "#" + r.topic)); };
  b.timer_started = [](const Timer& t) {
    record("timer", "start " + std::to_string(t.id) + " " + std::to_string(t.interval_ms) + "ms" +
                        (t.repeat ? " repeat" : " once"));
  };
  b.timer_stopped = [](int id) { record("timer", "stop " + std::to_string(id)); };
}

}  // namespace

// Dialog messages, tab pages and tree views.

namespace {
// The parameter to serves several actions: the field that gains the focus, the tab page, the tree
// node or the mouse button. focus(5, 10, 11) gives dialog 5, field 10 and to 11. Arguments an
// action does not use stay 0 or empty.
Script& dialog_event(Script& s, Dialog_Action action, int dialog, int field, int to = 0, int column = 0, int row = 0,
                     std::string value = "") {
  Script_Step st;
  st.kind = Step_Kind::Dialog_Event;
  st.action = action;
  st.dialog = dialog;
  st.field = field;
  st.to = to;
  st.column = column;
  st.row = row;
  st.value = std::move(value);
  s.steps.push_back(std::move(st));
  return s;
}
}  // namespace

Script& Script::push(int dialog, int button) { return dialog_event(*this, Dialog_Action::Push, dialog, button); }
Script& Script::change(int dialog, int field, const std::string& value) {
  return dialog_event(*this, Dialog_Action::Change, dialog, field, 0, 0, 0, value);
}
Script& Script::focus(int dialog, int from, int to) { return dialog_event(*this, Dialog_Action::Focus, dialog, from, to); }
Script& Script::change_cell(int dialog, int grid, int column, int row, const std::string& value) {
  return dialog_event(*this, Dialog_Action::Cell, dialog, grid, 0, column, row, value);
}
Script& Script::move_cell(int dialog, int grid, int column, int row) {
  return dialog_event(*this, Dialog_Action::Move_Cell, dialog, grid, 0, column, row);
}
Script& Script::switch_tab(int dialog, int tab, int page) {
  return dialog_event(*this, Dialog_Action::Tab, dialog, tab, page);
}
Script& Script::pick_node(int dialog, int tree, int node) {
  return dialog_event(*this, Dialog_Action::Pick, dialog, tree, node);
}
// The row of the step carries the direction, 1 for unfolding and 0 for folding; apply_dialog_event
// reads it back as st.row != 0.
Script& Script::fold_node(int dialog, int tree, int node, bool expanded) {
  return dialog_event(*this, Dialog_Action::Fold, dialog, tree, node, 0, expanded ? 1 : 0);
}
// The window is given by its title because the script is written before the program has opened it
// and has a handle. The text to mark travels in value.
Script& Script::mark_text(const std::string& title, const std::string& marked) {
  Script_Step s;
  s.kind = Step_Kind::Text_Mark;
  s.window_title = title;
  s.value = marked;
  steps.push_back(std::move(s));
  return *this;
}

Script& Script::click_picture(int dialog, int picture, int button) {
  return dialog_event(*this, Dialog_Action::Click, dialog, picture, button);
}

namespace {

std::string dialog_name(int id) { return "dialog " + std::to_string(id); }

// Field id of the open dialog d, of kind (any when nullopt), that the user can work in.
Field& usable_field(Dialog_Store& d, int id, std::optional<Field_Kind> kind, const char* what) {
  // A missing field and one of the wrong kind get the same message, built from what. Any state
  // other than Field_Enabled is refused.
  Field* f = d.field(id);
  if (!f || (kind && f->kind != *kind))
    throw Script_Error(dialog_name(d.id) + " has no " + what + " " + std::to_string(id));
  if (f->state != Field_Enabled)
    throw Script_Error(std::string(what) + " " + std::to_string(id) + " of " + dialog_name(d.id) + " is not enabled");
  return *f;
}

// What the user does in a dialog open beside the program; the messages go into the queue.
void apply_dialog_event(const Script_Step& st) {
  // Being loaded is not enough: the dialog must also be open at the moment the step is played,
  // since a user cannot work in one that is not on the screen.
  Dialog_Store* d = loaded_dialog(st.dialog);
  if (!d || !dialog_open(st.dialog))
    throw Script_Error("the script works in " + dialog_name(st.dialog) + ", which is not open");
  switch (st.action) {
    case Dialog_Action::Push:
      usable_field(*d, st.field, Field_Kind::Button, "button");
      record("push", std::to_string(d->id) + "/" + std::to_string(st.field));
      push_button_message(*d, st.field);
      break;
    case Dialog_Action::Change: {
      Field& f = usable_field(*d, st.field, std::nullopt, "field");
      if (!set_field(f, st.value))
        throw Script_Error("\"" + st.value + "\" does not fit field " + std::to_string(st.field));
      // A radio button put on puts the others of its group off.
      if (f.kind == Field_Kind::Radio && f.int_value != 0)
        for (Field& r : d->fields)
          if (r.kind == Field_Kind::Radio && r.group == f.group && &r != &f) r.int_value = 0;
      // One record is made, for the field that was changed; radio buttons put off by it get none.
      record("field", std::to_string(d->id) + "/" + std::to_string(f.id) + "=" + field_value(f));
      // The same id is passed twice to say that the value changed while the focus stayed. The
      // Focus action passes two ids, the field left and the field entered.
      field_changed_message(*d, f.id, f.id);
      break;
    }
    case Dialog_Action::Focus:
      // The field being left only has to exist, so it may have been disabled meanwhile, while the
      // field entered must be enabled.
      if (!d->field(st.field)) throw Script_Error(dialog_name(d->id) + " has no field " + std::to_string(st.field));
      usable_field(*d, st.to, std::nullopt, "field");
      field_changed_message(*d, st.field, st.to);
      break;
    case Dialog_Action::Cell: {
      Field& f = type_cell(*d, st.field, st.column, st.row, st.value);
      // The cell typed into becomes the grid's current cell. The message then names it as both the
      // old and the new cell, where Move_Cell names two positions.
      f.parts.column = st.column, f.parts.row = st.row;
      cell_changed_message(*d, f.id, st.column, st.row, st.column, st.row);
      break;
    }
    case Dialog_Action::Move_Cell: {
      Field& f = usable_field(*d, st.field, Field_Kind::Grid, "grid");
      if (!grid_cell(f, st.column, st.row))
        throw Script_Error("there is no cell (" + std::to_string(st.column) + "," + std::to_string(st.row) +
                           ") of grid " + std::to_string(f.id));
      // The old position is read before it is overwritten, since the message needs both: a move
      // from (1,1) to (2,1) passes 1, 1, 2, 1.
      const int column = f.parts.column, row = f.parts.row;
      f.parts.column = st.column, f.parts.row = st.row;
      cell_changed_message(*d, f.id, column, row, st.column, st.row);
      break;
    }
    case Dialog_Action::Tab: {
      Field& f = usable_field(*d, st.field, Field_Kind::Tab, "tab control");
      // The page being left has to be read before set_tab changes it. Going from page 1 to page 2
      // is recorded as "1->2", and the same two numbers go into the message.
      const int left = tab_page(f);
      if (!set_tab(f, st.to))
        throw Script_Error("tab control " + std::to_string(f.id) + " of " + dialog_name(d->id) +
                           " has no enabled page " + std::to_string(st.to));
      record("tab", std::to_string(d->id) + "/" + std::to_string(f.id) + " " + std::to_string(left) + "->" +
                        std::to_string(st.to));
      tab_changed_message(*d, f.id, left, st.to);
      break;
    }
    case Dialog_Action::Pick: {
      Field& f = usable_field(*d, st.field, Field_Kind::Tree, "tree");
      if (!tree_node(f, st.to))
        throw Script_Error("tree " + std::to_string(f.id) + " has no node " + std::to_string(st.to));
      f.parts.selected_node = st.to;
      record("tree", std::to_string(d->id) + "/" + std::to_string(f.id) + " " + tree_path(f, st.to));
      field_changed_message(*d, f.id, f.id);
      break;
    }
    case Dialog_Action::Fold: {
      // Unlike picking a node, this calls no message function; the change is made in the tree and
      // recorded, and the waiting loop can go on to the next step.
      Field& f = usable_field(*d, st.field, Field_Kind::Tree, "tree");
      if (!tree_set_expanded(f, st.to, st.row != 0))
        throw Script_Error("tree " + std::to_string(f.id) + " has no node " + std::to_string(st.to));
      record(st.row != 0 ? "tree-unfold" : "tree-fold", std::to_string(d->id) + "/" + std::to_string(f.id) + " " + tree_path(f, st.to));
      break;
    }
    case Dialog_Action::Click: {
      Field& f = usable_field(*d, st.field, Field_Kind::Picture, "picture");
      record("picture-click", std::to_string(d->id) + "/" + std::to_string(f.id) + " button " + std::to_string(st.to));
      // A step holds no position for a click, so every scripted click passes 0.5 for both
      // coordinates.
      picture_click_message(*d, f.id, st.to, 0.5, 0.5);
      break;
    }
  }
}

// Text marks: the scripted user marks text when the program waits with nothing queued.
void install_text_marks(Backend& b) {
  // The capture copies the hook already installed before the assignment replaces it, so wait()
  // reaches the earlier function and not this one. The basic wait_event must therefore be set
  // before this function runs.
  b.wait_event = [wait = b.wait_event]() {
    Scripted_State& s = Scripted;
    if (Events.empty() && s.next < s.script.steps.size() && s.script.steps[s.next].kind == Step_Kind::Text_Mark) {
      const Script_Step& st = s.script.steps[s.next++];
      Window* w = nullptr;
      // The loop does not stop at a match, so among windows with the same title the last one in
      // the table is marked.
      for (auto& [h, win] : Windows)
        if (win.title == st.window_title) w = &win;
      if (!w) throw Script_Error("no text window titled \"" + st.window_title + "\" to mark text in");
      // The first occurrence is taken: marking "ab" in "ab cd ab" gives from 0 and to 2, with to
      // one past the last character. Empty text is refused separately because find would report it
      // at 0.
      const std::size_t at = w->text.find(st.value);
      if (st.value.empty() || at == std::string::npos)
        throw Script_Error("text window \"" + st.window_title + "\" does not hold \"" + st.value + "\"");
      w->mark = Text_Mark{at, at + st.value.size()};
      record("text-mark", std::to_string(w->handle) + " \"" + st.value + "\"");
      Event e;
      e.type = Event_Text_Marked;
      e.window = w->handle;
      // The event goes through the queue, so the wait() below finds it there and returns it
      // without using a further script step.
      Events.push(e);
    }
    return wait();
  };
  b.mark_changed = [](const Window& w) {
    record("text-mark", std::to_string(w.handle) + (w.mark ? " \"" + w.text.substr(w.mark->from, w.mark->to - w.mark->from) + "\""
                                                           : std::string(" cleared")));
  };
  b.set_clipboard = [](const std::string& text) {
    // The text is kept in the scripted state, so a later read gives back what the program last set
    // and the desktop's clipboard is not touched.
    Scripted.clipboard = text;
    record("clipboard", text);
  };
  b.clipboard = []() { return Scripted.clipboard; };
}

void install_dialog_events(Backend& b) {
  Loaded_Dialogs.clear();
  Dialog_Parent.clear();
  Open_Dialogs.clear();
  // The set is put back to these two types, so what an earlier run enabled or disabled does not
  // carry over.
  Disabled_Messages = {Event_Field_Changed, Event_Tab_Changed};
  // The scripted user works in open dialogs until a message is queued or another kind of
  // step comes; the wait goes on as before then.
  b.wait_event = [wait = b.wait_event]() {
    Scripted_State& s = Scripted;
    // The queue is looked at again before each step. If the first of two Push steps queues a
    // message, the loop stops and wait() delivers it; the second Push is played at a later wait
    // with an empty queue. Scripted.next advances before the step is applied, so a step that
    // throws is not played twice.
    while (Events.empty() && s.next < s.script.steps.size() && s.script.steps[s.next].kind == Step_Kind::Dialog_Event)
      apply_dialog_event(s.script.steps[s.next++]);
    return wait();
  };
  b.show_dialog = [](Dialog_Store& d, int mode) {
    record("dialog-show", std::to_string(d.id) + " " + d.caption + (mode == Dialog_Modeless ? " modeless" : " semi-modeless") +
                              (d.owner ? " owner " + std::to_string(d.owner) : "") +
                              (d.pane ? " pane " + std::to_string(d.pane) : "") + (d.main_bar ? " main window" : ""));
  };
  b.dialog_closed = [](int id) { record("dialog-close", std::to_string(id)); };
  b.dialog_changed = [](const Dialog_Store& d) {
    record("dialog-title", std::to_string(d.id) + " " + d.caption + " " + std::to_string(d.width) + "x" +
                               std::to_string(d.height));
  };
}

}  // namespace

void use_scripted_backend(Script script) {
  // The state is replaced before the script is moved in; the other way round the script would be
  // lost. Windows of an earlier run are dropped from the table without close_window, so they leave
  // no "close" records.
  Scripted = Scripted_State{};
  Scripted.script = std::move(script);
  Windows.clear();
  Mouse_Capture.reset();
  Events = Event_Queue{};
  Gl.reset();
  Backend b;
  b.name = "scripted";
  b.message_box = [](const Box_Request& r) {
    Script_Step& step = take(Step_Kind::Box, "\"" + r.title + "\": " + r.text);
    // The whole request is kept beside the text, so a test can look at parts of it that the detail
    // does not show.
    Record rec{"box", r.title + ": " + r.text, r, {}, {}};
    Scripted.records.push_back(std::move(rec));
    return step.answer;
  };
  b.select_file = [](const File_Request& r) -> std::optional<std::string> {
    Script_Step& step = take(Step_Kind::File, "\"" + r.title + "\"");
    record("file-dialog", r.title + ((r.flags & Select_Multiple_Files) ? " (several files)" : "") +
                              ((r.flags & Save_Without_Replace_Question) ? " (no replace question)" : "") + " -> " +
                              step.path.value_or("(cancelled)"));
    return step.path;
  };
  b.run_dialog = [](Dialog_Store& d) {
    Script_Step& step = take(Step_Kind::Dialog, "dialog " + std::to_string(d.id) + " \"" + d.caption + "\"");
    // A step with dialog 0 matches any dialog. The position has already moved past the step when
    // this check throws.
    if (step.dialog != 0 && step.dialog != d.id)
      throw Script_Error("the script answers dialog " + std::to_string(step.dialog) + " but dialog " +
                         std::to_string(d.id) + " was shown");
    record("dialog", std::to_string(d.id) + " " + d.caption + (d.owner ? " owner " + std::to_string(d.owner) : ""));
    for (const auto& [id, value] : step.set) {
      // Fields of tab pages are typed into through the dialog holding the tabs.
      Dialog_Store* where = &d;
      // find_field sets where to the dialog that really holds the field. If dialog 5 shows dialog
      // 6 as a tab page, a value typed into field 12 of that page is recorded as "6/12=..."
      // although dialog 5 was run.
      Field* f = find_field(d, id, &where);
      if (!f) throw Script_Error("dialog " + std::to_string(d.id) + " has no field " + std::to_string(id));
      // Only these two states are refused here, whereas usable_field accepts nothing but
      // Field_Enabled.
      if (f->state == Field_Disabled || f->state == Field_Hidden)
        throw Script_Error("field " + std::to_string(id) + " of dialog " + std::to_string(d.id) + " cannot be typed into");
      if (!set_field(*f, value))
        throw Script_Error("\"" + value + "\" does not fit field " + std::to_string(id));
      record("field", std::to_string(where->id) + "/" + std::to_string(id) + "=" + field_value(*f));
    }
    // Cells follow all the field values of the step. Their grids are looked up in d itself, not
    // through find_field as the fields are.
    type_cells(d, step);
    return step.answer;
  };
  b.field_changed = [](const Dialog_Store& d, const Field& f) {
    record("field", std::to_string(d.id) + "/" + std::to_string(f.id) + "=" + field_value(f) + field_extras(f));
  };
  b.window_opened = [](const Window& w) {
    record("window", std::to_string(w.handle) + " " + w.title);
    if (w.on_top) record("on-top", std::to_string(w.handle));
    if (!w.icon.empty()) record("icon", std::to_string(w.handle) + " " + w.icon);
  };
  b.window_closed = [](int h) { record("close", std::to_string(h)); };
  b.window_changed = [](const Window& w, Change what) {
    const std::string h = std::to_string(w.handle) + " ";
    switch (what) {
      case Change::Text: {
        // The record holds the length of the whole text in bytes, not the text; its contents can
        // be read from the window table.
        record("text", h + std::to_string(w.text.size()));
        // Each line that has taken a colour other than black since the last record.
        std::vector<int>& seen = Scripted.line_colours[w.handle];
        // Fewer lines than before means that the text was shortened or replaced. The old colours
        // are then forgotten, and every line that is not black is reported anew.
        if (seen.size() > w.line_colours.size()) seen.clear();
        for (std::size_t k = 0; k < w.line_colours.size(); ++k) {
          const int before = k < seen.size() ? seen[k] : 0;
          if (w.line_colours[k] != before)
            record("text-colour", h + std::to_string(k + 1) + " " + std::to_string(w.line_colours[k]));
        }
        seen = w.line_colours;
        break;
      }
      case Change::Drawing:
        // One drawing call adds one primitive (or clears the pane).
        if (!w.drawing.primitives.empty()) record("draw", h + describe(w.drawing.primitives.back()));
        break;
      case Change::Plot:
        if (w.plot) record("plot", h + w.plot->title + " (" + std::to_string(w.plot->curves.size()) + " curves)");
        break;
      case Change::Menu: record("menu", h + std::to_string(w.menu)); break;
      case Change::Status: record("status", h + w.status); break;
    }
  };
  b.wait_event = []() {
    // Queued messages go first, and the script is asked only when the queue is empty. Any step
    // other than an event at that point throws, which shows a program waiting where the script
    // expected a request.
    if (std::optional<Event> e = Events.pop()) return *e;
    const Script_Step& step = take(Step_Kind::Event, "the program waits for an event");
    check_event(step);
    return step.event;
  };
  b.screen_size = []() { return Scripted.screen; };
  b.start_process = [](const Process_Request& r) {
    std::string line;
    // The arguments are joined by single blanks without quoting, so "a b" as one argument looks
    // like two in the detail. The record also keeps argv itself, where the borders are exact.
    for (const std::string& a : r.argv) line += (line.empty() ? "" : " ") + a;
    Scripted.records.push_back(Record{"process", line, {}, r.argv, r.folder});
    if (Scripted.run_processes) return spawn_process(r);
    // With run_processes off nothing is started, and the program is told that the process ran and
    // ended with status 0.
    Process_Result res;
    res.started = true;
    res.exit_status = 0;
    return res;
  };
  b.file_written = [](const std::string& path) { record("file", path); };
  b.stop_program = [](int status) {
    // The record comes before the throw, which leaves the hook at once. Throwing keeps the program
    // from running on past its stop while the test process stays alive to catch the status.
    record("stop", std::to_string(status));
    throw Scripted_Stop{status};
  };
  // A bitmap of a window (the bitmap hardcopy driver) is recorded, not written: nothing renders here.
  b.save_screenshot = [](int handle, const std::string& path) {
    record("screenshot", std::to_string(handle) + " " + path);
    // false tells the caller that no image was written; the other hooks that save images answer in
    // the same way.
    return false;
  };
  install_grids_and_tools(b);

  // Maps and hardcopy: a map drawn is recorded with its kind, grid, levels and the number of
  // primitives it added; a print request is recorded and goes to its PDF file when it names one,
  // else to a printer "scripted".
  b.map_drawn = [](const Window& w, const Map_Plot& m) {
    static const char* kinds[] = {"lines", "filled", "surface"};
    record("map", std::to_string(w.handle) + " " + kinds[static_cast<int>(m.kind)] + " " + std::to_string(m.grid.nx) +
                      "x" + std::to_string(m.grid.ny) + " levels=" + std::to_string(m.levels.size()) +
                      " primitives=" + std::to_string(map_primitives(m).size()));
  };
  b.print = [](const Drawing& picture, const Print_Request& r) -> std::optional<std::string> {
    const std::string where = r.pdf_path.empty() ? "printer scripted" : r.pdf_path;
    record("print", r.title + " -> " + where + " (" + std::to_string(picture.primitives.size()) + " primitives)");
    return r.pdf_path.empty() ? std::string("scripted") : r.pdf_path;
  };
  b.text_print_options = [](const Text_Print_Options&) {
    const Script_Step& step = take(Step_Kind::Print_Options, "");
    record("print-options", !step.print_options ? "(cancelled)" : step.print_options->landscape ? "landscape" : "portrait");
    return step.print_options;
  };
  b.print_text = [](const std::vector<std::string>& lines, const Print_Request& r) -> std::optional<std::string> {
    const std::string where = r.pdf_path.empty() ? "printer scripted" : r.pdf_path;
    record("print", r.title + " -> " + where + " (" + std::to_string(lines.size()) + " text lines" +
                        (r.landscape ? ", landscape)" : ")"));
    return r.pdf_path.empty() ? std::string("scripted") : r.pdf_path;
  };

  // OpenGL views: frames and lists are recorded; the scene itself stays in the window table and
  // the recorder's lists, where tests read what was drawn.
  b.gl_frame = [](const Window& w) {
    // A view that has no frame yet is recorded once as "gl-view", with its dialog and field when
    // it belongs to one, and not as a drawn frame.
    if (w.gl->frames == 0) {
      record("gl-view", std::to_string(w.handle) + (w.gl_field ? " field " + std::to_string(w.gl_dialog) + " " +
                                                                     std::to_string(w.gl_field)
                                                               : std::string()));
      return;
    }
    // The operations are copied into a temporary list so that describe_list serves frames and
    // compiled lists alike.
    Gl_List drawn;
    for (const Gl_Item& i : w.gl->items(Gl.lists)) drawn.ops.push_back(*i.op);
    record("gl-frame", std::to_string(w.handle) + " " + std::to_string(w.gl->frames) + ": " + describe_list(drawn));
  };
  b.gl_list_compiled = [](int list) {
    // find is used rather than the index operator, which would add an empty list to the table just
    // by looking.
    auto it = Gl.lists.find(list);
    record("gl-list", std::to_string(list) + ": " + (it == Gl.lists.end() ? std::string("empty") : describe_list(it->second)));
  };
  b.gl_view_size = [](int) { return Scripted.gl_size; };
  b.gl_save_image = [](const Gl_Scene&, int width, int height, const std::string& path) {
    record("gl-image", path + " " + std::to_string(width) + "x" + std::to_string(height));
    return false;
  };
  // Bitmaps and images: an image of a 2-D drawing is recorded, not written; an image file is
  // read as one when it begins with the PNG signature (its size from the header).
  b.save_drawing_image = [](const Drawing& d, int width, int height, const std::string& path) {
    record("image", path + " " + std::to_string(width) + "x" + std::to_string(height) + " (" +
                        std::to_string(d.primitives.size()) + " primitives)");
    return false;
  };
  b.image_size = [](const std::string& path) -> std::optional<std::pair<int, int>> {
    std::ifstream in(path, std::ios::binary);
    unsigned char h[24] = {};
    in.read(reinterpret_cast<char*>(h), sizeof h);
    // A file that cannot be opened or is shorter than 24 bytes falls short here and gives no size.
    // In a PNG the width and height follow the 8-byte signature and the 8 bytes of length and type
    // of the first chunk, hence the offsets 16 and 20.
    const auto got = in.gcount();
    if (got >= 24 && h[0] == 0x89 && h[1] == 'P' && h[2] == 'N' && h[3] == 'G') {
      // PNG stores its numbers with the highest byte first: the bytes 0, 0, 1, 0 give 256.
      auto be = [&](int o) { return (h[o] << 24) | (h[o + 1] << 16) | (h[o + 2] << 8) | h[o + 3]; };
      return std::pair<int, int>{be(16), be(20)};
    }
    return std::nullopt;
  };
  b.field_drawing_changed = [](int dialog, int field, const Drawing& d) {
    record("field-draw", std::to_string(dialog) + "/" + std::to_string(field) + " " +
                             (d.primitives.empty() ? std::string("empty") : describe(d.primitives.back())));
  };
  b.status_part_changed = [](const Window& w, int part) {
    std::string s = std::to_string(w.handle);
    // Part 0 stands for the layout as a whole, so the width and style of each part are recorded.
    // Real parts count from 1, hence the - 1 for the vector.
    if (part == 0) {
      for (const Status_Part& p : w.status_parts) s += " " + std::to_string(p.width) + "/" + std::to_string(p.style);
      record("status-parts", s);
    } else {
      record("status-part", s + " " + std::to_string(part) + " " + w.status_parts[static_cast<std::size_t>(part - 1)].text);
    }
  };
  b.cursor_changed = [](int shape) { record("cursor", std::to_string(shape)); };
  // Nothing to paint here: the wait is recorded and returns at once.
  b.timed_wait = [](int hundredths) { record("wait", std::to_string(hundredths)); };
  b.popup_menu = [](const Window& w, int menu, Point at) -> std::optional<int> {
    char where[64];
    std::snprintf(where, sizeof where, " %g,%g", at.x, at.y);
    const std::string what = std::to_string(w.handle) + " " + std::to_string(menu) + where;
    const Script_Step& step = take(Step_Kind::Popup, "pop-up menu " + std::to_string(menu));
    if (step.answer == 0) {
      record("popup-menu", what + " none");
      return std::nullopt;
    }
    const Menu_Item* item = Resources.menus[menu].item(step.answer);
    // An entry that opens a submenu or has id 0 is not a choice a user could make, so it counts as
    // missing. A greyed item gets its own message, and the choice is recorded only after both
    // checks.
    if (!item || item->popup || item->id == 0) throw Script_Error("pop-up menu " + std::to_string(menu) + " has no item " + std::to_string(step.answer));
    if (item->greyed) throw Script_Error("item " + std::to_string(step.answer) + " of pop-up menu " + std::to_string(menu) + " is greyed");
    record("popup-menu", what + " " + std::to_string(step.answer));
    return step.answer;
  };
  b.popup_changed = [](const Menu_Item& p) {
    record("popup", std::to_string(p.id) + " " + p.text + (p.greyed ? " greyed" : " enabled"));
  };

  // A look without waiting takes the next message as a wait does (the scripted user's dialog
  // work included); a script step of type Event_None (idle) is the look that finds none.
  b.poll_event = []() -> std::optional<Event> {
    // The call goes through the installed backend because the hook in b lacks at this point the
    // layers for dialog work and text marks that are added below. A script with no step left
    // throws here too; an idle look needs its own Event_None step.
    const Event e = backend().wait_event();
    if (e.type == Event_None) return std::nullopt;
    return e;
  };

  // Hardcopy of 3-D views: the page made for the hardcopy, with its filled facets, its lines and
  // outlines and its texts (the file or print that follows is recorded as for any picture).
  b.hardcopy_3d = [](const Window& w, const Drawing& page) {
    int facets = 0, lines = 0, texts = 0;
    for (const Primitive& p : page.primitives) {
      // Background primitives are left out of the counts. A filled polygon counts as a facet and
      // the same polygon unfilled as a line, so one of each with one text gives "facets=1 lines=1
      // texts=1".
      if (p.background) continue;
      if (p.kind == Primitive_Kind::Text) ++texts;
      else if (p.kind == Primitive_Kind::Line || !p.filled) ++lines;
      else ++facets;
    }
    record("hardcopy-3d", std::to_string(w.handle) + " facets=" + std::to_string(facets) + " lines=" + std::to_string(lines) +
                              " texts=" + std::to_string(texts));
  };

  // Window icons and windows brought to the front.
  b.window_icon_changed = [](const Window& w) { record("icon", std::to_string(w.handle) + " " + w.icon); };
  b.window_raised = [](const Window& w) { record("front", std::to_string(w.handle)); };
  b.window_flashed = [](const Window& w) { record("flash", std::to_string(w.handle)); };
  b.mouse_capture_changed = [](int h, bool captured) { record(captured ? "mouse-capture" : "mouse-release", std::to_string(h)); };
  b.text_scrolled = [](const Window& w, int line, int column) {
    record("scroll", std::to_string(w.handle) + " " + std::to_string(line) + " " + std::to_string(column));
  };
  // A typed line from the queue; never a wait.
  b.read_text_line = [](const Window& w, int) -> std::optional<std::string> {
    // The handle is copied first because close_window below may end the life of the window that w
    // refers to.
    const int handle = w.handle;
    // No entry left and an unset entry differ: the first gives no line and leaves the window open,
    // the second plays a user who closes the window. An empty string is a line like any other.
    if (Scripted.typed_lines.empty()) {
      record("typed-line", std::to_string(handle) + " none");
      return std::nullopt;
    }
    // The entry is moved out before pop_front destroys it.
    std::optional<std::string> line = std::move(Scripted.typed_lines.front());
    Scripted.typed_lines.pop_front();
    if (!line) {
      record("typed-line", std::to_string(handle) + " closed");
      close_window(handle);
      return std::nullopt;
    }
    record("typed-line", std::to_string(handle) + " \"" + *line + "\"");
    return line;
  };

  // Each of these two wraps the wait_event set so far, so the one installed last runs first:
  // dialog steps, then a text mark, then the queue and the script's events. set_backend comes last
  // because it moves b away.
  install_text_marks(b);
  install_dialog_events(b);
  set_backend(std::move(b));
}

}  // namespace platform
