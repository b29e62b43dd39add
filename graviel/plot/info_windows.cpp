// Information text windows (info_windows.h).
#include "graviel/plot/info_windows.h"

#include <string>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/point_picking.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

using fixfmt::F;
using fixfmt::I;

const Screen_Place beside_plot{0.6, 0.05, 0.4, 0.3};  // background points and results

// Callers that pass only a title get the place beside the plot and a font that isn't monospaced;
// the table of loaded patterns overrides every default. The returned handle is what add_line and
// close_if_open take.
int create(const std::string& title, const Screen_Place& place = beside_plot, bool monospaced = false, int points = 0) {
  return text_window(title, "", place, monospaced, points);
}

// Takes the handle by reference and always leaves it 0, so the stored field can't go on naming a
// closed window. A handle that is not 0 may still have no window behind it, hence the lookup
// before closing.
void close_if_open(int& handle) {
  if (handle != 0 && platform::window(handle) != nullptr) platform::close_window(handle);
  handle = 0;
}

// The cut to length comes before the conversion to UTF-8: in cp1252 one byte is one character,
// while a cut made afterwards could split a multi-byte character. A shorter line is kept whole,
// and a handle without a window drops the line silently.
void add_line(int handle, const std::string& line, std::size_t length) {
  platform::Window* w = platform::window(handle);
  if (!w) return;
  w->text += cp1252_to_utf8(line.substr(0, length)) + "\n";
  platform::changed(handle, platform::Change::Text);
}

std::string sp(int n) { return fixfmt::X(n); }

}  // namespace

void write_background_window(Graviel_Job& G, int n) {
  // While this flag is set nothing changes: the earlier window stays open with its list, and
  // BG_num keeps its earlier value.
  if (G.Calc_State.peaks_search_on) return;
  close_if_open(G.Info_Windows.background_window);
  G.Info_Windows.background_window = create("Background points:");
  add_line(G.Info_Windows.background_window, " ", 128);
  add_line(G.Info_Windows.background_window, "!         background_position   background_value", 128);
  // A count beyond the lists stops at their end: the points past it would be read out of range
  // (a crash). The same holds for the peak and selected-point lists below.
  for (int j = 1; j <= n && j <= G.Calc_State.background_X.extent(1); ++j)
    add_line(G.Info_Windows.background_window, sp(2) + I(j, 3) + sp(2) + F(G.Calc_State.background_X(j), 12, 5) + sp(2) + F(G.Calc_State.background_Y(j), 12, 5),
             128);
  G.Calc_State.BG_num = n;
}

// The window is created only when none is open, so a later list goes below the earlier ones. The
// handle is shared with write_selected_points_window, and the title is that of whichever list
// opened the window first.
void write_peaks_window(Graviel_Job& G, int n) {
  if (G.Info_Windows.peaks_window == 0 || platform::window(G.Info_Windows.peaks_window) == nullptr)
    G.Info_Windows.peaks_window = create("Automatic peaks search results:");
  add_line(G.Info_Windows.peaks_window, " ", 128);
  add_line(G.Info_Windows.peaks_window, "! peak    peak_position   peak_intensity   background", 128);
  // The loop is bounded by position_pic, and intensite_pic is read under that same bound, so the
  // two must be sized alike. The background list may be shorter: with 12 peaks and room for 10
  // backgrounds, rows 11 and 12 show 0.00000.
  for (int k = 1; k <= n && k <= G.Graviel_Params.position_pic.extent(1); ++k)
    add_line(G.Info_Windows.peaks_window,
             sp(2) + I(k, 3) + sp(2) + F(G.Graviel_Params.position_pic(k), 12, 5) + sp(2) + F(G.Graviel_Params.intensite_pic(k), 12, 5) + sp(2) +
                 F(k <= G.Graviel_Params.background_pic.extent(1) ? G.Graviel_Params.background_pic(k) : 0.0, 12, 5),
             128);
}

// Writes into peaks_window, below any peak list already there; the rows have the same columns as
// the peaks, without the background.
void write_selected_points_window(Graviel_Job& G, int n) {
  if (G.Info_Windows.peaks_window == 0 || platform::window(G.Info_Windows.peaks_window) == nullptr)
    G.Info_Windows.peaks_window = create("Points selection:");
  add_line(G.Info_Windows.peaks_window, " ", 128);
  add_line(G.Info_Windows.peaks_window, "! peak    peak_position   peak_intensity", 128);
  for (int k = 1; k <= n && k <= G.Point_Picking.select_point_X.extent(1); ++k)
    add_line(G.Info_Windows.peaks_window, sp(2) + I(k, 3) + sp(2) + F(G.Point_Picking.select_point_X(k), 12, 5) + sp(2) + F(G.Point_Picking.select_point_Y(k), 12, 5),
             128);
}

void display_file_infos(Graviel_Job& G) {
  close_if_open(G.Info_Windows.file_infos_window);
  // The three title tables share one order, that of X_space 1 to 5: X_space 3 reads entry 2, the
  // d(A) title, in each of them. A new plot space needs an entry in all three and a wider range
  // test below.
  static const char* const cw[] = {"Constant wavelength data: plot in 2theta (deg.) space:",
                                   "Constant wavelength data: plot in Q(A-1) space",
                                   "Constant wavelength data: plot in d(A) space",
                                   "Constant wavelength data: plot in sinTheta/lambda (A-1) space",
                                   "Constant wavelength data: plot in 1/d (A-1) space"};
  static const char* const tof[] = {"Time of flight data: plot in t.o.f. (microsec.) space:",
                                    "Time of flight data: plot in Q(A-1) space",
                                    "Time of flight data: plot in d(A) space",
                                    "Time of flight data: plot in sinTheta/lambda (A-1) space",
                                    "Time of flight data: plot in 1/d (A-1) space"};
  static const char* const en[] = {"Energy dispersive data: plot in energy (KeV) space:",
                                   "Energy dispersive data: plot in Q(A-1) space",
                                   "Energy dispersive data: plot in d(A) space",
                                   "Energy dispersive data: plot in sinTheta/lambda (A-1) space",
                                   "Energy dispersive data: plot in 1/d (A-1) space"};
  std::string title = "Data file infos:";
  // An X_space outside 1 to 5, or data with none of the three kinds set, keeps the general title.
  if (G.Plot_State.X_space >= 1 && G.Plot_State.X_space <= 5) {
    const int s = G.Plot_State.X_space - 1;
    if (G.Plot_State.data_2theta)
      title = cw[s];
    else if (G.Plot_State.data_tof)
      title = tof[s];
    else if (G.Plot_State.data_energy)
      title = en[s];
  }
  // The rows are built from padded, fixed-width fields, which line up only in a monospaced font.
  G.Info_Windows.file_infos_window = create(title, Screen_Place{0.1, 0.0, 0.8, 0.15}, true, 8);  // Courier, 8 points
  add_line(G.Info_Windows.file_infos_window,
           sp(6) + "File_name" + sp(5) + "data_format" + sp(13) + "points" + sp(11) + "Ymin" + sp(13) + "Ymax" + sp(13) +
               "Xmin" + sp(13) + "Xmax",
           256);
  add_line(G.Info_Windows.file_infos_window, "   ", 256);
  // The family of the format names: a result file (formats 100 to 106), a microstructure file,
  // a file of the raw data formats, else an ordinary data file.
  const bool result_file = G.Plot_State.file_type.RIETVELD, raw_file = G.Plot_State.file_type.RAW;
  // Only these rows get the extra sum at their end.
  const bool ordinary = !result_file && !G.Plot_State.file_type.MIC && !raw_file;
  for (int p = 1; p <= G.Plot_State.Npat && p <= G.Graviel_Params.data_file.extent(1); ++p) {
    const std::string& name = G.Graviel_Params.data_file(p).title;  // the short file name
    const int f = G.Graviel_Params.data_file(p).format;
    const File_Type_Entry* e = nullptr;
    // A format number outside the chosen table (a pattern of another kind appended to the
    // file's) gives a blank format name: its entry would be read out of range (a crash).
    auto pick = [&](const ksx::Array<File_Type_Entry, 1>& table, int index) {
      if (index >= 1 && index <= table.extent(1)) e = &table(index);
    };
    // Each family numbers its formats from its own base, turned here into a 1-based table index:
    // result format 103 gives entry 4, microstructure format 201 entry 1, raw format 51 entry 1.
    // Ordinary formats are the index themselves. The first family that matches wins.
    if (result_file)
      pick(G.Graviel_Params.prof_fit_file, f - 100 + 1);
    else if (G.Plot_State.file_type.MIC)
      pick(G.Graviel_Params.MIC_file, f - 201 + 1);
    else if (raw_file)
      pick(G.Graviel_Params.graviel_raw_data_file, f - 51 + 1);
    else
      pick(G.Graviel_Params.graviel_data_file, f);
    // The name as the table holds it: its first 22 characters, leading blanks included.
    const std::string format_name = e ? e->type : "";
    std::string line = sp(1) + I(p, 3) + sp(2) + fixfmt::pad(name.substr(0, 12), 12) + sp(2) +
                       fixfmt::pad(format_name.substr(0, 22), 22) + sp(2) + I(G.Graviel_Params.nombre_de_points(p), 6);
    // The values must keep the order of the column headings: Ymin, Ymax, Xmin, Xmax.
    for (double v : {G.Graviel_Params.Ymin(p), G.Graviel_Params.Ymax(p), G.Graviel_Params.Xmin(p), G.Graviel_Params.Xmax(p)}) line += sp(2) + F(v, 15, 5);
    // The sum of the pattern's Y values, stopped at the end of the array when the point count
    // exceeds it; a pattern without points gives 0.00000.
    if (ordinary) {
      double sum = 0.0;
      for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p) && i <= G.Graviel_Params.Y.extent(1); ++i) sum += G.Graviel_Params.Y(i, p);
      line += sp(2) + F(sum, 15, 5);
    }
    // An ordinary row takes 50 characters up to the point count, 68 for the four limits and 17 for
    // the sum, 135 in all; the 128 used by the other windows would cut the sum.
    add_line(G.Info_Windows.file_infos_window, line, 256);
  }
  push_kit::Set_Foreground(G.Info_Windows.file_infos_window);
}

}  // namespace graviel
