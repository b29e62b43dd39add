// Pieces of the Qt backend kept in files of their own (tool bars, grids, selectors, help
// viewer, timers); only the Qt backend includes this header.
#pragma once

#include <optional>

#include "platform/core/backend.h"

class QTableWidget;
class QWidget;

namespace platform::qt_parts {

// The top-level widget of a main or child window (nullptr for a pane or an unknown handle).
QWidget* top_widget(int handle);

// Builds the tool bars of window anew from Window_Toolbars.
void show_toolbars(int window);

// A grid field as a table (headings, row labels, check and option cells, states, colours), and
// what the user set in it back into the field.
QTableWidget* make_grid(const Field& f, QWidget* parent);
void read_grid(const QTableWidget* table, Field& f);

std::optional<int> select_colour(const Colour_Request& r);
std::optional<Font_Choice> select_font(const Font_Request& r);
void show_help(const Help_Request& r);
void timer_started(const Timer& t);
void timer_stopped(int id);

}  // namespace platform::qt_parts
