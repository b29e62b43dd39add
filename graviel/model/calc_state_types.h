// The block of calc_state and the types it is made of, without the routines
// (declared in graviel/calc/calc_state.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graviel/model/data_import_types.h"
#include "graviel/model/menu_state_types.h"
#include "graviel/model/plot_driver_types.h"
#include "graviel/model/plot_state_types.h"
#include "math/ksx_array.h"

namespace graviel {

struct Graviel_Job;

// Start values handed to the constant-wavelength profile fit by the peak search.
struct Fit_Start_Values {
  double fit_x_min = 0.0, fit_x_max = 0.0;
  int fit_nb_background = 0;
  std::vector<double> fit_background_x;            // 1..fit_nb_background at [i-1]
  std::vector<double> fit_param;                   // fit_param(j) at [j-1]
  std::vector<int> fit_code;                       // fit_code(j) at [j-1]
  std::vector<std::string> fit_param_name;         // names of the nine profile parameters
  int fit_mode = 0;                                // 1 doublet, 2 single wavelength
  double fit_lambda1 = 0.0, fit_lambda2 = 0.0, fit_lambda_ratio = 0.0;
  int fit_setting_1 = 0, fit_setting_2 = 0;        // the two further settings reset to 0
};

// The K-alpha1/K-alpha2 pairs by peak_search_jobtyp (1 unused).
inline constexpr double Kalpha_lambda1[6] = {0.0, 0.0, 1.540598, 0.709260, 1.788920, 1.936080};

inline constexpr double Kalpha_lambda2[6] = {0.0, 0.0, 1.544390, 0.713540, 1.792850, 1.940020};

inline constexpr int Integration_Unit = 73;  // gvl_integration.int while the mode lasts

// ---- Services asked of the shell ----
struct Calc_Services {
  // Asks the wavelength of pattern p: sets longueur_d_onde(p), wl and click_on_ok.
  std::function<void(int p)> select_longueurdonde;
  // Asks the conversion coefficient of pattern p: sets p1(p) and coef_p1.
  std::function<void(int p)> coefficient_passage;
  // Integer entry "Number of " + key ...: value in and out, within 0..max; sets click_on_ok.
  std::function<void(int& value, const std::string& key, int max)> dialog_box_enter_integer;
  // A dialog of radio buttons: the 1-based choice, nullopt when cancelled.
  std::function<std::optional<int>(const std::string& title,
                                   const std::vector<std::string>& choices)>
      radio_dialog;
  // A dialog of labelled text fields (label, initial text): the texts, nullopt when cancelled.
  std::function<std::optional<std::vector<std::string>>(
      const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields)>
      fields_dialog;
  // The background-threshold and peak-thresholds dialogs: true on OK (they set the thresholds).
  std::function<bool()> background_threshold_dialog;
  // Appends one line to the log window (called only when log_file is set).
  std::function<void(const std::string& line)> write_log_file;
  // Lines written to the results text window of the search (created on first use).
  std::function<void(const std::string& line)> write_results_line;
  std::function<void(int nb_bg)> write_background_window;
  std::function<void(int nb_peaks)> write_peaks_window;
  std::function<void()> close_peaks_window;  // the results window, when it exists
  // Status bar: the default texts, and the picking help of the mouse modes.
  std::function<void()> general_status_bar;
  std::function<void()> new_status;
  // Redraw of the main window and the menu update.
  std::function<void()> dessin;
  // The patterns 1..Npat+sup drawn in forward order over the picture on screen (no redraw).
  std::function<void()> trace_patterns;
  std::function<void()> modification_menus;
  std::function<void()> calcul_extrema;
  // Result text windows by name: open (closing an earlier one of that name when replace is
  // set; screen fractions; monospaced: in courier) and add a line in a colour (RGB, red in the
  // low byte).
  std::function<void(const std::string& window, const std::string& title, double left, double top,
                     double width, double height, bool replace, bool monospaced)>
      open_text_window;
  std::function<void(const std::string& window, const std::string& line, int colour)>
      write_text_window;
  // Drawing on the plot being painted: a line between two data points, the area under pattern p
  // between points i1 and i2.
  std::function<void(int context, double x1, double y1, double x2, double y2, int rgb)> draw_data_line;
  std::function<void(int p, int n, int i1, int i2)> filled_polygone;
  // The linear fit's questions: all points (true) or a choice, and the choice setting fit_point.
  std::function<bool()> fit_all_points_dialog_box;
  std::function<void()> fit_points_dialog_box;
  // A modal dialog of labelled text fields and one list: the texts and the list selection as the
  // user left them, and whether OK closed it.
  struct Fields_And_List {
    bool ok = false;
    std::vector<std::string> fields;
    int selection = 0;  // 1-based
  };
  std::function<Fields_And_List(const std::string& title,
                                const std::vector<std::pair<std::string, std::string>>& fields,
                                const std::vector<std::string>& list, int selection)>
      fields_and_list_dialog;
  // A text window showing a file (screen fractions); its handle.
  std::function<int(const std::string& title, const std::string& path, double left, double top,
                    double width, double height)>
      show_file_window;
};

// The calculations' state of one run.
struct Calc_State_Block {
  Fit_Start_Values fit_start;
  Calc_Services calc_services;  // the shell's services, set by the shell at start-up
  // The zero shift and time-of-flight calibration GLB1, GLB8, GLB9 are in data_import.h.
  // A usable wavelength / conversion coefficient was obtained by the last gate.
  int wl = 0;
  int coef_p1 = 0;

  // Excluded regions in force: nombre_de_regions_exclues (plot_driver.h), bounds in ALOW, AHIGH.

  // ---- Profile plots ----
  bool rietveld_gra = false;   // profile file of format 104
  bool rietveld_xnd = false;   // profile file of format 106
  bool XND_hkl_exist = false;  // that file carries reflections
  double decalage_difference = 0.0;  // zero line of the difference curve

  // ---- Calculated curve ----
  std::string sup_comment;   // 128: title of the calculated curve, beginning "! "
  std::string info_text;     // 256: text of the next message box
  bool centroide = false;
  bool change_wl = false;
  int fourier_window = 0;    // points of the Fourier filter window, kept between calls

  // ---- Centroid, integration and linear fit ----
  bool sigY_available = false;   // the loaded data carry standard deviations
  bool plot_linear_fit = false;  // a fitted line is the calculated curve
  bool integration_file_open = false;

  // ---- Peak and background search ----
  // The doublet kind (1 single peaks, 2 Cu, 3 Mo, 4 Co, 5 Fe) is peak_search_jobtyp (plot_state.h).
  double peak_critere = 0.02;
  double shoulder_critere = 2.0;
  double background_critere = 0.05;
  bool peaks_search_on = false;
  bool auto_background_search = false;
  bool create_Background = false, select_points = false, integration = false;
  int selected_points_number = 0;
  int nb_peaks = 0;
  int npeak = 0;
  double step = 0.0;           // mean X step of the searched data
  ksx::Array<double, 1> background_X, background_Y;
  int BG_num = 0;
};

}  // namespace graviel
