/*
 * Waits for events and passes each to the handler registered for its type, and turns the kit's
 * window, menu, dialog, tool-bar and print calls into calls of the platform layer. The setters
 * store the handlers that Run_Message_Loop reads, so they should be set before the loop starts; an
 * event without its handler is dropped. Message boxes and file dialogs go through backend
 * functions that may be absent, in which case a fixed answer is returned. Window 0 stands for the
 * main window.
 */
#include "platform/push_kit/push_kit.h"

#include "platform/core/hardcopy.h"
#include "platform/core/menu_state.h"

namespace push_kit {

using namespace platform;

namespace {
// Empty until set. The loop tests each handler before calling it, because calling an empty
// std::function throws.
Dispatcher dispatcher;
Mouse_Handler mouse_handler;
Dialog_Handler dialog_handler;
bool quit = false;
}  // namespace

void Open_Main_Window(const std::string& title, int width, int height, int menu_id) {
  Window w;
  w.kind = Window_Kind::Main;
  w.title = title;
  w.width = width;
  w.height = height;
  w.menu = menu_id;
  open_window(w);
}

void Set_Dispatcher(Dispatcher d) { dispatcher = std::move(d); }
void Set_Mouse_Handler(Mouse_Handler h) { mouse_handler = std::move(h); }
void Set_Dialog_Handler(Dialog_Handler h) { dialog_handler = std::move(h); }
// Kept in the window itself and not beside the other handlers. A handle with no window is ignored
// and the handler discarded.
void Set_Text_Mark_Handler(int handle, Text_Mark_Handler h) {
  if (Window* w = window(handle)) w->mark_handler = std::move(h);
}

void Run_Message_Loop(std::optional<int> close_command) {
  // Cleared here so that the loop can run again after an earlier quit; a Quit_Loop made before
  // this point has no effect.
  quit = false;
  while (!quit) {
    // A backend without wait_event yields a close request each time, so the loop does not block
    // waiting for events that cannot come.
    const Event e = backend().wait_event ? backend().wait_event() : Event{Event_Close_Request};
    if (e.type == Event_Menu) {
      if (dispatcher) dispatcher(e.value);
    } else if (e.type == Event_Timer) {
      // The timer's number arrives just like a command: timer 8192 calls dispatcher(8192).
      if (dispatcher) dispatcher(e.value);
    } else if (e.type == Event_Mouse_Down || e.type == Event_Mouse_Up || e.type == Event_Mouse_Move) {
      if (mouse_handler) mouse_handler(e);
    } else if (e.type == Event_Push_Button || e.type == Event_Field_Changed) {
      if (dialog_handler) dialog_handler(e);
    } else if (e.type == Event_Text_Marked) {
      // A copy: the handler may close the window.
      if (const Window* w = window(e.window); w && w->mark_handler) Text_Mark_Handler(w->mark_handler)(e);
    } else if (e.type == Event_Close_Request) {
      // The close button of a window beside the main one closes that window only; the main
      // window's goes to the program's quit command.
      if (const Window* w = e.window != 0 ? window(e.window) : nullptr; w && w->kind != Window_Kind::Main) {
        close_window(e.window);
        continue;
      }
      // Both are needed to leave the decision to the program, which then ends the loop through
      // Quit_Loop. With a close command but no dispatcher nobody could answer, so the loop ends
      // itself.
      if (close_command && dispatcher)
        dispatcher(*close_command);
      else
        quit = true;
    }
  }
}

// Only sets the flag: the handler that is running finishes first, and the loop stops before
// waiting for another event.
void Quit_Loop() { quit = true; }

void Set_Status_Text(const std::string& text) {
  if (Window* w = window(0)) {
    w->status = text;
    // Storing the text does not announce it; this call reports the change, so it must follow the
    // assignment.
    changed(0, Change::Status);
  }
}

void Set_Status_Fields(const std::vector<int>& widths, const std::vector<int>& styles) {
  set_status_parts(0, widths, styles);
}

void Set_Status_Field(int field, const std::string& text) { set_status_text(0, field, text); }

void Set_Cursor(Cursor c) {
  // The starting value serves Cursor::Arrow and any value outside the enumeration.
  int shape = Cursor_Arrow;
  switch (c) {
    case Cursor::Cross: shape = Cursor_Cross; break;
    case Cursor::Resize: shape = Cursor_Drag; break;
    case Cursor::Busy: shape = Cursor_Busy; break;
    case Cursor::Resize_West_East: shape = Cursor_Size_West_East; break;
    case Cursor::Resize_North_South: shape = Cursor_Size_North_South; break;
    case Cursor::Arrow: break;
  }
  set_cursor_shape(shape);
}

void Popup_Menu(int window, int menu, double x, double y) { show_popup_menu(window, menu, Point{x, y}); }

bool Set_Window_Icon(int window, const std::string& icon) { return set_window_icon(window, icon); }
bool Set_Foreground(int window) { return raise_window(window); }

// The parameter hides the function of the same name, hence the platform:: qualifier.
bool window_exists(int window) { return platform::window(window) != nullptr; }
void destroy_window(int window) { close_window(window); }
void capture_mouse_events(int window) { capture_mouse(window); }
void release_mouse_events(int window) { release_mouse(window); }

void Check_Menu_Item(int command, bool checked) { set_menu_state(command, Menu_State::Checked, checked); }
void Grey_Menu_Item(int command, bool greyed) { set_menu_state(command, Menu_State::Greyed, greyed); }

int Message_Box(const std::string& text, const std::string& caption, int buttons, int icon) {
  Box_Request r{buttons, icon, 1, text, caption};
  // Without a message box the answer is yes, so a program asking for confirmation carries on as if
  // the user had agreed.
  return backend().message_box ? backend().message_box(r) : Answer_Yes;
}

std::optional<std::string> Open_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start) {
  File_Request r;
  r.title = title;
  r.filter = filter;
  r.name = start;
  // nullopt also covers a backend with no file selector, so the caller cannot tell that from a
  // cancelled dialog.
  return backend().select_file ? backend().select_file(r) : std::nullopt;
}

std::optional<std::string> Save_File_Dialog(const std::string& title, const std::string& filter,
                                            const std::string& start, int flags) {
  File_Request r;
  r.title = title;
  r.filter = filter;
  r.name = start;
  r.save = true;
  r.flags = flags;
  return backend().select_file ? backend().select_file(r) : std::nullopt;
}

// Tool bars, colour and font selectors, timers.

void Define_Toolbar(int toolbar_id, std::vector<Toolbar_Button> buttons, int button_width, int button_height) {
  Toolbar t;
  t.id = toolbar_id;
  t.buttons = std::move(buttons);
  t.button_width = button_width;
  t.button_height = button_height;
  // Replaces whatever is stored under this number. The key and t.id must stay equal.
  Resources.toolbars[toolbar_id] = std::move(t);
}

void Show_Toolbar(int toolbar_id, int position) { show_toolbar(0, position, toolbar_id); }

// Maps the two states to one flag: 8 sets Hidden and 4 clears it. Any other state is ignored.
void update_toolbar_item(int command, int state) {
  if (state == Toolbar_Item_Shown || state == Toolbar_Item_Hidden)
    set_toolbar_button(command, Button_State::Hidden, state == Toolbar_Item_Hidden);
}

void update_toolbar_item(int toolbar_id, int position, int state) {
  if (state == Toolbar_Item_Shown || state == Toolbar_Item_Hidden)
    set_toolbar_button_at(toolbar_id, position, Button_State::Hidden, state == Toolbar_Item_Hidden);
}

int choose_color(const std::string& title) { return choose_color(title, Last_Selected_Colour); }

int choose_color(const std::string& title, int initial) {
  Colour_Request r;
  r.title = title;
  r.initial = initial;
  // Colours use the three low bytes and are never negative, so -1 cannot be mistaken for one.
  return select_colour(r).value_or(-1);
}

int choose_font(int window, std::optional<double> rotation, const std::string& title) {
  Font_Request r;
  r.title = title;
  r.window = window;
  std::optional<Font_Choice> f = select_font(r);
  if (!f) return 0;
  // The selector is not given the rotation, so it is added to the choice before font_handle turns
  // that into a handle.
  f->rotation = rotation.value_or(0);
  return font_handle(*f);
}

void Start_Timer(int number, int milliseconds) { start_timer(number, milliseconds, true); }
void Stop_Timer(int number) { stop_timer(number); }

// Hardcopy of the main window.

namespace {
// started tells a job with an empty title from no job at all.
struct Print_Job {
  bool started = false;
  std::string title;
};
Print_Job print_job;
}  // namespace

bool Start_Print(const std::string& title) {
  // Nothing is sent yet. A second start before End_Print replaces the pending title.
  print_job = Print_Job{true, title};
  return true;
}

bool End_Print() {
  if (!print_job.started) return false;
  Hardcopy_Request r;
  r.format = Hardcopy_Format::Printer;
  r.print.title = print_job.title;
  // Cleared after the title is copied and before printing, so the job is over even when hardcopy
  // fails; another End_Print then returns false.
  print_job = Print_Job{};
  return hardcopy(0, r);
}

// Works apart from print_job, so it needs no Start_Print and leaves a pending job alone.
bool Write_Hpgl_File(const std::string& path) {
  Hardcopy_Request r;
  r.format = Hardcopy_Format::HPGL;
  r.path = path;
  return hardcopy(0, r);
}

}  // namespace push_kit
