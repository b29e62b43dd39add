// Profile files of a single-crystal refinement (pattern_readers.h): one point per reflection,
// plotted as F2calc against F2obs, as intensities against sinTheta/lambda or as flipping
// ratios against the reflection number.
#include <algorithm>

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_pattern_layouts.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

constexpr int Plot_Type_Dialog = 3527;

}  // namespace

void select_plot_type(Graviel_Job& G) {
  G.Pattern_Readers.dialog_ok = false;
  if (!pull_kit::WDialogLoad(Plot_Type_Dialog)) return;
  pull_kit::WDialogSelect(Plot_Type_Dialog);
  pull_kit::WDialogPutRadioButton(101);
  pull_kit::WDialogPutCheckBox(104, 0);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) {
    int place = 1, sort = 0;
    pull_kit::WDialogGetRadioButton(101, place);
    pull_kit::WDialogGetCheckBox(104, sort);
    G.Pattern_Readers.dialog_ok = true;
    G.Pattern_Readers.sort_by_x = sort != 0;
    G.Data_Import.plot_f2calc_f2obs = place == 1;
    G.Data_Import.plot_intensity_stl = place == 2;
    G.Data_Import.plot_flipping_ratio = place == 3;
  }
  pull_kit::WDialogUnload(Plot_Type_Dialog);
}

void lecture_fichier_prf_cristal(Graviel_Job& G) {
  if (!silent_mode(G)) {
    select_plot_type(G);
    if (!G.Pattern_Readers.dialog_ok) {
      G.Plot_State.Npat = 0;
      G.Plot_State.Lecture_ok = false;
      return;
    }
  } else {
    G.Pattern_Readers.dialog_ok = true;
  }
  G.Data_Import.n_phases = 1;
  const bool three_slots = G.Data_Import.plot_intensity_stl || G.Data_Import.plot_flipping_ratio;
  namespace pl = KSX_Pattern_Layouts;
  pl::Buffer_Source source;
  std::string reason;
  std::string_view line;
  // The title and the " Sinthet/lamb" line, which the entry has read.
  bool read = pl::load_file(trim(G.Plot_State.current_file_name), source, reason) && source.next(line) && source.next(line);
  // Each line is a point and a reflection record.
  const int limit = std::max(0, std::min(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxRefl));
  int n = 0;
  while (read && n < limit && source.next(line)) {
    // A blank line is no reflection: read by its columns it would add a point at 0 with the
    // indices 0 0 0, which the file does not hold (a plainly wrong result).
    if (trim(std::string(line)).empty()) continue;
    const std::string l(line);
    double v[5] = {};
    int hkl[3] = {};
    for (int c = 0; c < 5; ++c) v[c] = readers::fixed_real(l, 1 + 12 * c, 12, c == 0 ? 5 : 2, read);
    for (int c = 0; c < 3; ++c) hkl[c] = readers::fixed_int(l, 61 + 4 * c, 4, read);
    if (!read) break;
    const int i = ++n;
    if (G.Data_Import.plot_intensity_stl) {
      G.Graviel_Params.X(i, 1) = v[0];
      G.Graviel_Params.Y(i, 1) = v[1];
      G.Graviel_Params.Y(i, 2) = v[2];
    } else if (G.Data_Import.plot_flipping_ratio) {
      G.Graviel_Params.X(i, 1) = i;
      G.Graviel_Params.Y(i, 1) = v[1];
      G.Graviel_Params.Y(i, 2) = v[2];
    } else {
      G.Graviel_Params.X(i, 1) = v[1];
      G.Graviel_Params.Y(i, 1) = v[2];
    }
    if (three_slots) G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = G.Graviel_Params.X(i, 4) = G.Graviel_Params.X(i, 1);
    const std::string text = l.size() > 72 ? l.substr(72, 64) : std::string();
    G.Graviel_Params.H_ref(i).hkl = readers::hkl_label({hkl[0], hkl[1], hkl[2]}) + trim(text);
    G.Graviel_Params.H_ref(i).i_phase = 1;
  }
  // A reflection line past the store's size is not dropped without a word, as the plain reading
  // would do: the load would end as a success lacking those reflections (a failure reported as
  // success). It fails with the store's report.
  if (read && n == limit) {
    bool more = false;
    for (std::string_view rest; !more && source.next(rest);) more = !trim(std::string(rest)).empty();
    if (more) {
      if (limit == G.Graviel_Params.MaxPoints) {
        increase_maxpoints(G, static_cast<long long>(G.Graviel_Params.MaxPoints) + 1);
      } else {
        G.Plot_State.info_box = push_kit::Message_Box(readers::with_reason("! Problem !", "more reflections than Max_Refl"),
                                                      "Graviel message: " + readers::file_name(G), platform::Buttons_OK,
                                                      platform::Icon_Exclamation);
      }
      G.Plot_State.Lecture_ok = false;
      return;
    }
  }
  if (!read) {
    G.Plot_State.ier = 1;
    G.Data_Import.data_line = source.line_number();
    G.Plot_State.info_box = push_kit::Message_Box("! Problem !", "Graviel message: " + readers::file_name(G), platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      write_log_file(G, " => Problem to read PRF file for single crystal data");
      write_log_file(G, " (line " + std::to_string(G.Data_Import.data_line) + ")");  // on a line of its own
      write_log_file(G, " ");
    }
    G.Plot_State.Lecture_ok = false;
    return;
  }
  G.Graviel_Params.nombre_de_points(1) = n;
  if (three_slots) G.Graviel_Params.nombre_de_points(2) = G.Graviel_Params.nombre_de_points(3) = G.Graviel_Params.nombre_de_points(4) = n;
  if (G.Pattern_Readers.sort_by_x) sort_single_crystal_data(G);
  G.Plot_State.ier = 0;
  G.Plot_State.Lecture_ok = true;
}

void sort_single_crystal_data(Graviel_Job& G) {
  const int n = G.Graviel_Params.nombre_de_points(1);
  std::vector<double> x(static_cast<std::size_t>(n)), y1(x), y2(x);
  std::vector<Reflection_Record> r(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    x[static_cast<std::size_t>(i - 1)] = G.Graviel_Params.X(i, 1);
    y1[static_cast<std::size_t>(i - 1)] = G.Graviel_Params.Y(i, 1);
    y2[static_cast<std::size_t>(i - 1)] = G.Graviel_Params.Y(i, 2);
    r[static_cast<std::size_t>(i - 1)] = G.Graviel_Params.H_ref(i);
  }
  // An exchange sort: the order of equal values is that of this sort, not of the file.
  for (std::size_t p = 0; p + 1 < x.size(); ++p)
    for (std::size_t q = p + 1; q < x.size(); ++q)
      if (x[q] < x[p]) {
        std::swap(x[p], x[q]);
        std::swap(y1[p], y1[q]);
        std::swap(y2[p], y2[q]);
        std::swap(r[p], r[q]);
      }
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = x[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.Y(i, 1) = y1[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.Y(i, 2) = y2[static_cast<std::size_t>(i - 1)];
    G.Graviel_Params.H_ref(i).hkl = r[static_cast<std::size_t>(i - 1)].hkl;
    G.Graviel_Params.H_ref(i).i_phase = r[static_cast<std::size_t>(i - 1)].i_phase;
  }
}

}  // namespace graviel

namespace graviel {

void single_crystal_legends(Graviel_Job& G) {
  if (G.Data_Import.plot_intensity_stl) {
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_stl;
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_intensity;
  } else if (G.Data_Import.plot_flipping_ratio) {
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_ref_numor;
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_flipping_ratio;
  } else {  // also with no plot type set: the points are F2calc against F2obs, not 2theta data
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_F2obs;
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_F2calc;
  }
}

}  // namespace graviel
