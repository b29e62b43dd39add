// Loading the programs' resource files (resources/) and checking tables of what their dialogs
// hold, for the tests of those files.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/grid.h"
#include "platform/core/resources.h"

namespace program_resources {

// The resource file named file (such as "graviel.res") of the source tree, in a new set.
inline platform::Resource_Set load(const std::string& file) {
  platform::Resource_Set set;
  EXPECT_TRUE(platform::load_resources(std::string(KSX_RESOURCES_DIR) + "/" + file, set))
      << platform::Resource_Error_Text;
  return set;
}

// A field of a dialog: its kind and text (nullptr: the text is not checked).
struct Field_Case {
  int dialog;
  int field;
  platform::Field_Kind kind;
  const char* text;
};

inline void check_fields(const platform::Resource_Set& set, const std::vector<Field_Case>& cases) {
  for (const Field_Case& c : cases) {
    ASSERT_TRUE(set.dialogs.count(c.dialog)) << "dialog " << c.dialog;
    const platform::Field* f = set.dialogs.at(c.dialog).field(c.field);
    ASSERT_NE(f, nullptr) << "dialog " << c.dialog << " field " << c.field;
    EXPECT_EQ(f->kind, c.kind) << "dialog " << c.dialog << " field " << c.field;
    if (c.text) {
      EXPECT_EQ(f->text, c.text) << "dialog " << c.dialog << " field " << c.field;
    }
  }
}

// The same with the dialog's caption.
struct Dialog_Case {
  int dialog;
  const char* caption;
  int field;
  platform::Field_Kind kind;
  const char* text;  // nullptr: not checked
};

inline void check_dialogs(const platform::Resource_Set& set, const std::vector<Dialog_Case>& cases) {
  for (const Dialog_Case& c : cases) {
    ASSERT_TRUE(set.dialogs.count(c.dialog)) << "dialog " << c.dialog;
    EXPECT_EQ(set.dialogs.at(c.dialog).caption, c.caption) << "dialog " << c.dialog;
    check_fields(set, {{c.dialog, c.field, c.kind, c.text}});
  }
}

// A grid: its rows and columns and the heading of one column (from 1).
struct Grid_Case {
  int dialog, grid, rows, columns, column;
  const char* heading;
};

inline void check_grids(const platform::Resource_Set& set, const std::vector<Grid_Case>& cases) {
  for (const Grid_Case& g : cases) {
    ASSERT_TRUE(set.dialogs.count(g.dialog)) << "dialog " << g.dialog;
    const platform::Field* f = set.dialogs.at(g.dialog).field(g.grid);
    ASSERT_NE(f, nullptr) << g.grid;
    EXPECT_EQ(platform::grid_rows(*f), g.rows) << g.grid;
    EXPECT_EQ(platform::grid_columns(*f), g.columns) << g.grid;
    EXPECT_EQ(f->grid.columns.at(g.column - 1).label, g.heading) << g.grid;
  }
}

// An entry field and the label that names it: the label on the field's row, to its left and
// clear of it, and the field inside its dialog.
struct Label_Case {
  int dialog, field;
  const char* label;
};

inline void check_labels(const platform::Resource_Set& set, const std::vector<Label_Case>& cases) {
  for (const Label_Case& c : cases) {
    ASSERT_TRUE(set.dialogs.count(c.dialog)) << "dialog " << c.dialog;
    const platform::Dialog_Store& d = set.dialogs.at(c.dialog);
    const platform::Field* f = d.field(c.field);
    ASSERT_NE(f, nullptr) << c.dialog << " " << c.field;
    const platform::Field* label = nullptr;
    for (const platform::Field& g : d.fields)
      if (g.kind == platform::Field_Kind::Label && g.text == c.label) label = &g;
    ASSERT_NE(label, nullptr) << c.dialog << " " << c.label;
    EXPECT_LE(label->x + label->width, f->x) << c.dialog << " " << c.label;
    EXPECT_GE(label->y, f->y) << c.dialog << " " << c.label;
    EXPECT_LE(label->y + label->height, f->y + f->height) << c.dialog << " " << c.label;
    EXPECT_LE(f->x + f->width, d.width) << c.dialog << " " << c.field;
  }
}

}  // namespace program_resources
