// Format questions not asked through the resource choosers: the format of a raw data file of a
// multi-detector or multi-scan instrument (51 to 58) and the kind of microstructure plot a .MIC
// or .IPC file gives.
#pragma once

#include <string>

#include "graviel/model/format_dialogs_types.h"
#include "graviel/model/graviel_params_types.h"

namespace graviel {

struct Graviel_Job;

// A list chooser built in code: a label in the program's bold font, a group box and one radio
// per entry (the first count), captioned as the settings give it, the radio of place last
// chosen; the place chosen (from 1, kept in last), 0 when the dialog was not closed with OK.
int list_choice(Graviel_Job& G, int dialog, const std::string& title, const std::string& label,
                const ksx::Array<File_Type_Entry, 1>& entries, int count, int& last);
// The help-text window shown before a chooser, closed after it.
void close_help_text_window(Graviel_Job& G);

// Built at the first call with my_RAW_data_default_format chosen; later calls show the last choice. On
// OK: Num_file_format 51 to 58 and filter "caption|patterns"; else Num_file_format 0 and the
// filter unchanged.
void dialog_box_format_raw_data(Graviel_Job& G, std::string& file_filter);
// Williamson-Hall or average size-strain plot: WHP_plot, ASS_plot and click_on_ok; the other
// kind than the one loaded is refused.
void tvmic_dialog_box(Graviel_Job& G);

}  // namespace graviel
