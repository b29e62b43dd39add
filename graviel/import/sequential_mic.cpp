// Size or strain of one reflection over the data files of a sequential refinement (raw_readers.h).
#include <array>
#include <cmath>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_microstructure.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

constexpr int Mic_List_Dialog = 3409;
namespace pl = KSX_Pattern_Layouts;

// The sequential file as a source; false when it cannot be read.
bool load_seq_file(Graviel_Job& G, pl::Buffer_Source& source) {
  std::string reason;
  return pl::load_file(trim(G.Raw_Readers.seq_mic_file_name), source, reason);
}

void give_back(graviel::Graviel_Job& G) {
  if (G.Plot_State.Npat > 0) --G.Plot_State.Npat;
  if (G.Plot_State.nb_pattern_to_plot > G.Plot_State.Npat) G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
}

}  // namespace

void lecture_seq_mic(Graviel_Job& G, const std::string& phase_text) {
  ++G.Plot_State.Npat;
  if (G.Plot_State.Npat == 1) {
    const std::string legend = G.Text_Fonts.legend_X.text, folder = G.Data_Import.current_folder;
    const bool mic_mode = G.Plot_State.file_type.TVSEQ_mic;
    redimension_store(G, 1000, 1000);
    G.Plot_State.file_type.TVSEQ_mic = mic_mode;
    G.Text_Fonts.legend_X.text = legend;
    G.Data_Import.current_folder = folder;
    G.Plot_State.current_file_name = G.Raw_Readers.seq_mic_file_name;
  }
  if (!G.Data_Import.keep_sigmas) {
    G.Data_Import.keep_sigmas = true;
    allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
    G.Graviel_Params.sigma.fill(0);
    G.Graviel_Params.raw_sigma.fill(0);
  }
  G.Raw_Readers.n_mic_reflections = 0;
  pl::Buffer_Source source;
  std::vector<std::array<int, 3>> table;
  pl::Layout_Failure failure;
  if (!load_seq_file(G, source)) {  // nothing loaded, without a word
    give_back(G);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  // Without a heading line the list stays empty and the choice offers no reflection.
  pl::read_seq_mic_reflections(source, table, failure);
  for (const std::array<int, 3>& r : table) {
    if (G.Raw_Readers.n_mic_reflections >= G.Graviel_Params.H_ref.extent(1)) break;  // the list is cut at the store's reflections
    G.Graviel_Params.H_ref(++G.Raw_Readers.n_mic_reflections).hkl =
        "(" + fixfmt::I(r[0], 4) + fixfmt::I(r[1], 4) + fixfmt::I(r[2], 4) + ")";
  }
  mic_hkl_list_dialog_box(G, phase_text);
  if (!G.Plot_State.click_on_ok) {
    // A cancelled choice loads nothing and leaves no read standing as done: the caller marks the
    // store as sequential results by it, and the previous or next reflection would then be read
    // over pattern 1, a pattern loaded before (loaded work changed).
    give_back(G);
    G.Plot_State.Lecture_ok = false;
    return;
  }
  // Confirmed: a read that failed has given the slot back itself.
  call_dessin(G);
  modification_menus(G);
  if (!G.Menu_State.hkl_buttons) modif_toolbar(G, "hkl");
}

void mic_hkl_list_dialog_box(Graviel_Job& G, const std::string& phase_text) {
  G.Plot_State.click_on_ok = false;
  if (!pull_kit::WDialogLoad(Mic_List_Dialog)) return;
  pull_kit::WDialogSelect(Mic_List_Dialog);
  std::vector<std::string> items;
  for (int k = 1; k <= G.Raw_Readers.n_mic_reflections; ++k) items.push_back(trim(G.Graviel_Params.H_ref(k).hkl));
  pull_kit::WDialogPutMenu(101, items, G.Raw_Readers.n_mic_reflections, G.Raw_Readers.mic_reflection == 0 ? 1 : G.Raw_Readers.mic_reflection);
  const bool no_phase = phase_text.empty() || phase_text[0] == '?';
  pull_kit::WDialogPutString(107, no_phase ? std::string("Select reflexion to plot:")
                                           : "Select reflexion to plot for phase #" + phase_text.substr(1, 1) + ": ");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
    int choice = 0, quantity = 0;
    std::string text;
    pull_kit::WDialogGetMenu(101, choice, text);
    pull_kit::WDialogGetRadioButton(102, quantity);
    pull_kit::WDialogGetString(106, text);
    // An empty list gives no entry: reflection 0 names no line of the blocks, its values would
    // be none (a plainly wrong result), so nothing is chosen and the slot goes back.
    if (choice >= 1) {
      G.Raw_Readers.mic_reflection = choice;
      G.Raw_Readers.mic_quantity = quantity == 2 ? "Max_strain" : "Size";
      G.Text_Fonts.legend_X.text = trim(text);
      G.Plot_State.click_on_ok = true;
    }
  }
  pull_kit::WDialogUnload(Mic_List_Dialog);
  if (G.Plot_State.click_on_ok) read_tvseq_mic_file(G);
}

void read_tvseq_mic_file(Graviel_Job& G) {
  const int p = G.Plot_State.Npat, k = G.Raw_Readers.mic_reflection;
  G.Plot_State.Lecture_ok = false;
  pl::Buffer_Source source;
  std::vector<double> values;
  pl::Layout_Failure failure;
  // Nothing is loaded and the slot is given back, also when the previous or next reflection is
  // read for the slot shown.
  if (!load_seq_file(G, source)) return give_back(G);
  const pl::Mic_Quantity quantity = G.Raw_Readers.mic_quantity == "Max_strain" ? pl::Mic_Quantity::Max_Strain : pl::Mic_Quantity::Size;
  // A count of data files below 0 loads nothing, as one that does not read: taken, it would end
  // as a pattern loaded with a negative number of points and no value read (a failure reported
  // as success).
  if (!pl::read_seq_mic_values(source, G.Raw_Readers.n_mic_reflections, k, quantity, values, failure)) return give_back(G);
  const int n = static_cast<int>(values.size());
  if (n == 0) {
    G.Plot_State.info_box = push_kit::Message_Box("Number of data files = 0 !", "Graviel", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    return give_back(G);
  }
  // More files than the store has points, or no slot to fill: refused (a write out of range).
  if (n > G.Graviel_Params.MaxPoints || p < 1 || p > G.Graviel_Params.MaxCourbes) return give_back(G);
  for (int j = 1; j <= n; ++j) {
    G.Graviel_Params.X(j, p) = j;
    G.Graviel_Params.Y(j, p) = values[static_cast<std::size_t>(j - 1)];
  }
  G.Graviel_Params.nombre_de_points(p) = n;
  G.Graviel_Params.data_file(p).title = trim(G.Graviel_Params.H_ref(k).hkl);
  G.Text_Fonts.legend_main.text = p == 1 ? G.Graviel_Params.data_file(p).title : std::string();
  G.Text_Fonts.legend_Y.text = G.Raw_Readers.mic_quantity == "Max_strain" ? G.Plot_State.legend_strain : G.Plot_State.legend_size;
  bool same = true;
  for (int j = 2; j <= n; ++j) same = same && std::fabs(G.Graviel_Params.X(j, p) - G.Graviel_Params.X(1, p)) < 1.0E-4;
  if (same) G.Text_Fonts.legend_X.text = G.Plot_State.legend_file_order;
  G.Plot_State.num_file_on_screen = G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  G.Graviel_Params.sigma(p) = 0;
  G.Plot_State.X_space = 0;
  G.Plot_State.Lecture_ok = true;
}

}  // namespace graviel
