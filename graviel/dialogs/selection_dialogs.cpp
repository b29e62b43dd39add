// Pattern, section, counter and extension selection (selection_dialogs.h).
#include "graviel/dialogs/selection_dialogs.h"

#include <algorithm>
#include <array>
#include <optional>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/dialogs/code_dialog.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_plot.h"
#include "text/fixed_format.h"
#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

using platform::Field_Kind;

int pattern_count(graviel::Graviel_Job& G) { return std::min(G.Plot_State.Npat + G.Plot_State.sup, static_cast<int>(G.Graviel_Params.trace_pattern.extent(1))); }

std::string pattern_caption(graviel::Graviel_Job& G, int i) {
  const std::string title = i <= G.Graviel_Params.data_file.extent(1) ? trim(G.Graviel_Params.data_file(i).title) : std::string();
  return fixfmt::I(i, 3) + "- " + title;
}

// Shows the dialog registered as id; true when closed with OK. check(n) then gives item n's box.
bool show(int id) {
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
}

// The shared part of the two pattern selections. item_of(i) is the box of pattern i.
void select_patterns(Graviel_Job& G, int id, bool caption_in_box) {
  // The items cannot be allocated: the box, and nothing changes.
  if (G.Graviel_Params.Fail_Allocation_Of == "dialog_item") {
    dialog_item_allocation_box(G);
    return;
  }
  const int n = pattern_count(G);
  const int columns = std::max(1, (n + 19) / 20);
  const int row = caption_in_box ? 11 : 10;
  Dialog_In_Code d(id, G.Data_Import.multi_column ? "Select columns to plot -" : "Select files to plot -",
                   (caption_in_box ? 105 : 150) * columns);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  auto box_of = [&](int i) { return caption_in_box ? i : 2 * i - 1; };
  for (int i = 1; i <= n; ++i) {
    const int x = 5 + 100 * ((i - 1) / 20), y = 5 + row * ((i - 1) % 20);
    if (caption_in_box) {
      d.add(box_of(i), Field_Kind::Check, pattern_caption(G, i), x, y, 100).int_value = G.Graviel_Params.trace_pattern(i) != 0;
    } else {
      d.add(box_of(i), Field_Kind::Check, "", x, y, 10).int_value = G.Graviel_Params.trace_pattern(i) != 0;
      d.add(2 * i, Field_Kind::Label, pattern_caption(G, i), x + 12, y, 100);
    }
  }
  // OK and Cancel side by side below the last row of the last column (20 units, 15 in the old
  // form); the box stays tall enough for the full columns before it.
  const int last = std::max(n, 1);
  const int last_x = 5 + 100 * ((last - 1) / 20), last_y = 5 + row * ((last - 1) % 20);
  const int buttons_y = last_y + row + (caption_in_box ? 20 : 15);
  d.finish_at(buttons_y, last_x, last_x + 50);
  platform::Dialog_Store& built = platform::Resources.dialogs[id];
  built.height = std::max(built.height, 5 + row * std::min(last, 20) + 10);
  if (built.width < last_x + 100) built.width = last_x + 100;
  const bool ok = show(id);
  G.Plot_State.nb_pattern_to_plot = 0;
  G.Sequential_Plot.select_files = false;
  if (ok) {
    G.Sequential_Plot.select_files = true;
    int lowest = 0;
    for (int i = 1; i <= n; ++i) {
      G.Graviel_Params.trace_pattern(i) = get_on(box_of(i)) != 0;
      if (!G.Graviel_Params.trace_pattern(i)) continue;
      ++G.Plot_State.nb_pattern_to_plot;
      if (lowest == 0) lowest = i;
    }
    if (lowest > 0) G.Plot_State.num_file_on_screen = lowest;
  } else {
    G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  }
  pull_kit::WDialogUnload(id);
  if (caption_in_box && G.Plot_State.nb_pattern_to_plot == 1 && !G.Plot_State.file_type.TVSEQ_hkl && G.Plot_State.num_file_on_screen >= 1 &&
      G.Plot_State.num_file_on_screen <= G.Graviel_Params.data_file.extent(1))
    G.Text_Fonts.legend_main.text = trim(G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).title);
}

}  // namespace

void dialog_box_select_files(Graviel_Job& G) { select_patterns(G, Select_Files_Dialog, false); }

void new_dialog_box_select_files(Graviel_Job& G) { select_patterns(G, New_Select_Files_Dialog, true); }

void dialog_box_select_sections(Graviel_Job& G) {
  Kept_Boxes& kept = G.Selection_Dialogs.sections_kept;
  const int sections = std::min(7, static_cast<int>(G.Graviel_Params.trace_section.extent(1)));
  if (!kept.built) {
    for (int k = 1; k <= sections; ++k) kept.on[static_cast<std::size_t>(k - 1)] = G.Graviel_Params.trace_section(k) != 0;
    kept.built = true;
  }
  Dialog_In_Code d(Select_Sections_Dialog, "- Select sections to plot - ", 120);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  for (int k = 1; k <= sections; ++k)
    d.add(k, Field_Kind::Check, "section " + fixfmt::I(k, 2), 10, 5 + 11 * (k - 1), 90).int_value =
        kept.on[static_cast<std::size_t>(k - 1)];
  d.finish(5 + 11 * sections + 10);
  const bool ok = show(Select_Sections_Dialog);
  // The kept boxes show at the next call the ticks they were left with, a cancelled dialog's too.
  if (platform::loaded_dialog(Select_Sections_Dialog))
    for (int k = 1; k <= sections; ++k) kept.on[static_cast<std::size_t>(k - 1)] = get_on(k) != 0;
  if (ok) {
    int ticked = 0;
    for (int k = 1; k <= sections; ++k) {
      const bool on = kept.on[static_cast<std::size_t>(k - 1)];
      G.Graviel_Params.trace_section(k) = on;
      for (int p = 10 * (k - 1) + 1; p <= 10 * k && p <= G.Graviel_Params.trace_pattern.extent(1); ++p) G.Graviel_Params.trace_pattern(p) = on;
      ticked += on;
    }
    if (ticked > 0) G.Menu_State.nb_section_to_plot = ticked;
  }
  pull_kit::WDialogUnload(Select_Sections_Dialog);
  // The main legend names the sections drawn.
  std::string list;
  int count = 0, first = 0;
  for (int k = 1; k <= sections; ++k) {
    if (!G.Graviel_Params.trace_section(k)) continue;
    ++count;
    if (first == 0) first = k;
    list += (list.empty() ? "" : ",") + std::to_string(k);
  }
  if (count == 1) {
    G.Selection_Dialogs.num_section_to_plot = first;
    G.Text_Fonts.legend_main.text = "Section no: " + fixfmt::I(first, 2);
    G.Text_Fonts.legend_filename.write = true;
  } else if (count == 7) {
    G.Text_Fonts.legend_main.text = " ";
  } else {
    G.Text_Fonts.legend_main.text = ("Sections no: " + list).substr(0, 256);
  }
}

void dialog_box_select_detecteurs(Graviel_Job& G) {
  Kept_Boxes& kept = G.Selection_Dialogs.detectors_kept;
  int& first_pattern = G.Selection_Dialogs.first_pattern;
  // A counter outside the patterns (no section chosen yet gives the counters -9 to 0) has no
  // drawing switch: reading or setting one would address the table out of range, so its box
  // starts clear and sets nothing.
  auto has_switch = [&G](int p) { return p >= 1 && p <= G.Graviel_Params.trace_pattern.extent(1); };
  if (!kept.built) {
    first_pattern = 10 * (G.Selection_Dialogs.num_section_to_plot - 1);
    for (int j = 1; j <= 10; ++j) {
      const int p = first_pattern + j;
      kept.on[static_cast<std::size_t>(j - 1)] = has_switch(p) && G.Graviel_Params.trace_pattern(p) != 0;
    }
    kept.built = true;
  }
  Dialog_In_Code d(Select_Detectors_Dialog, "- Select detectors to plot - ", 120);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  for (int j = 1; j <= 10; ++j)
    d.add(j, Field_Kind::Check, "counter " + fixfmt::I(first_pattern + j, 2), 10, 5 + 11 * (j - 1), 90).int_value =
        kept.on[static_cast<std::size_t>(j - 1)];
  d.finish(5 + 110 + 10);
  const bool ok = show(Select_Detectors_Dialog);
  // As in the section selection, the boxes keep the ticks they were left with.
  if (platform::loaded_dialog(Select_Detectors_Dialog))
    for (int j = 1; j <= 10; ++j) kept.on[static_cast<std::size_t>(j - 1)] = get_on(j) != 0;
  if (ok) {
    G.Plot_State.nb_pattern_to_plot = 0;
    const int base = 10 * (G.Selection_Dialogs.num_section_to_plot - 1);
    for (int j = 1; j <= 10; ++j) {
      const bool on = kept.on[static_cast<std::size_t>(j - 1)];
      if (has_switch(base + j)) G.Graviel_Params.trace_pattern(base + j) = on;
      G.Plot_State.nb_pattern_to_plot += on;
    }
  }
  pull_kit::WDialogUnload(Select_Detectors_Dialog);
}

void get_extension_box(Graviel_Job& G, std::string& extension) {
  G.Plot_State.Lecture_ok = false;
  Dialog_In_Code d(Extension_Dialog, "Graviel: create buffer file", 160);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  set_field_font(d.add(1, Field_Kind::Label, "Enter files extension:", 5, 5, 90), G.Text_Fonts.bold_font);
  d.add(2, Field_Kind::Text, trim(extension), 100, 5, 50);
  d.finish(25);
  const bool ok = show(Extension_Dialog);
  const std::string typed = get_text(2);
  pull_kit::WDialogUnload(Extension_Dialog);
  if (!ok) return;
  // Read list-directed: a slash outside quotes ends the input, so what follows it is not read.
  std::string input = typed;
  const std::size_t start = input.find_first_not_of(' ');
  if (start != std::string::npos && input[start] != '\'' && input[start] != '"') input = input.substr(0, input.find('/'));
  const std::vector<std::string> words = free_items(input);
  if (words.empty()) return;  // no word to read
  std::string w = adjustl(words[0].substr(0, std::min<std::size_t>(16, words[0].size())));
  const std::size_t cut = w.find(";.*");
  if (cut != std::string::npos) w.resize(cut);
  if (!w.empty() && w[0] == '.') {
    w = "*" + w;
  } else if (w.rfind("*.", 0) != 0) {
    w = "*." + w;
  }
  G.Plot_State.Lecture_ok = true;
  extension = w;
}

}  // namespace graviel
