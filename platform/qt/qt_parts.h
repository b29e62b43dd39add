// Pieces of the Qt backend kept in files of their own (tool bars, grids, selectors, help
// viewer, timers); only the Qt backend includes this header.
#pragma once

#include <optional>

#include "platform/core/backend.h"

class QAbstractButton;
class QPlainTextEdit;
class QTableWidget;
class QWidget;

namespace platform::qt_parts {

// The property under which a number box, and a grid cell's spin box, keep the text they showed
// when the program put their value: while they show it still, the user has not changed it.
inline constexpr const char* Shown_Text = "ksx_shown_text";

// Held while a modal dialog, box or selector waits for the user: it shows its own cursors (the
// arrow, the text bar over a field) rather than the program's cursor, which is an override over
// every window; the program's cursor comes back when the last one closes.
struct Modal_Cursor {
  Modal_Cursor();
  ~Modal_Cursor();
  Modal_Cursor(const Modal_Cursor&) = delete;
  Modal_Cursor& operator=(const Modal_Cursor&) = delete;
};

// The top-level widget of a main or child window (nullptr for a pane or an unknown handle).
QWidget* top_widget(int handle);
// Puts w as a pane at the left of child window handle's view; false when it has no such window.
bool dock_left(int handle, QWidget* w);
// Puts w across the top of the main window, above its view; false when no main window is open.
bool dock_top(QWidget* w);
// The width a button, check box or radio button needs to show its face whole: its size hint,
// less the least width the style gives a push button with a short text.
int face_width(const QAbstractButton& b);
// Sizes and moves a top-level window so that it lies inside the available area of its screen
// (the window manager's frame counted); a window that cannot shrink that far keeps its minimum.
void keep_on_screen(QWidget* top);

// Text marks (qt_text_marks.cpp): the end of a left-button drag that leaves text selected in
// the text view of window handle sets the window's mark and queues Event_Text_Marked; the
// program's marks are shown as the view's selection; the clipboard is the system's.
void watch_text_marks(int handle, QPlainTextEdit* view);
void install_text_marks(Backend& b);

// Builds the tool bars of window anew from Window_Toolbars.
void show_toolbars(int window);
// Shows the greyed and checked state of command's buttons of window (Window_Toolbars) on the
// bars already built; false when none of them is built or a button is to be shown or hidden
// (that changes how the bars fit the window, so they are built anew).
bool show_toolbar_button(int window, int command);

// A grid field as a table (headings, row labels, check and option cells, states, colours), and
// what the user set in it back into the field.
QTableWidget* make_grid(const Field& f, QWidget* parent);
void read_grid(const QTableWidget* table, Field& f);
// Brings a table made by make_grid in line with the field in place (cells, states, colours,
// headings), keeping an open editor and the current cell; false when the field's rows, columns
// or column kinds changed, so that the table is to be built anew.
bool update_grid(QTableWidget* table, const Field& f);
// Sizes the columns of a table to their headings and values.
void size_grid_columns(QTableWidget* table);

std::optional<int> select_colour(const Colour_Request& r);
std::optional<Font_Choice> select_font(const Font_Request& r);
void show_help(const Help_Request& r);
void timer_started(const Timer& t);
void timer_stopped(int id);

// Dialogs: modal (returns the closing button) or open beside the program (show_dialog); the
// program's changes of fields, cells, caption and size reach an open dialog's widgets.
int run_dialog(Dialog_Store& d);
void show_dialog(Dialog_Store& d, int mode);
void dialog_closed(int id);
void dialog_changed(const Dialog_Store& d);
void field_changed(const Dialog_Store& d, const Field& f);
void cell_changed(const Dialog_Store& d, const Field& f, int column, int row);
// The window of open dialog id (or of the dialog holding page id); nullptr when not open.
QWidget* dialog_widget(int id);
// The widget of field of open dialog (or page) dialog; nullptr when not shown.
QWidget* field_widget(int dialog, int field);

}  // namespace platform::qt_parts
