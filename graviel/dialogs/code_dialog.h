// The helpers of the dialogs described in code (model/code_dialog_types.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "graviel/base/dialog_builder.h"
#include "graviel/model/code_dialog_types.h"
#include "platform/core/resources.h"

namespace graviel {

struct Graviel_Job;

// A row of a bold label and an edit field holding value; the field's number.
int value_row(Code_Dialog& d, const std::string& caption, double value);
// A log line of the plot dialogs: 18 blanks, the text and the value (or two) in ten characters
// with four decimals, when the log is on.
void log_values(Graviel_Job& G, const std::string& text, double a, const double* b = nullptr);
// The box of a dialog whose items cannot be allocated (the dialog is then not shown).
void dialog_item_allocation_box(Graviel_Job& G);

}  // namespace graviel
