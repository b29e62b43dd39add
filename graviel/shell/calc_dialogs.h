// The dialogs the calculations open: the X-space choice, the wavelength and conversion constant
// of a pattern, the conversion between two X spaces, the peak and background thresholds, the
// entry of one integer, the same-for-all question, the linear-fit point choice, and the small
// dialogs of radio buttons, text fields and a list that the calculations build at run time.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "graviel/model/calc_dialogs_types.h"
#include "graviel/model/calc_state_types.h"
#include "graviel/model/reflection_lists_types.h"

namespace graviel {

struct Graviel_Job;

// Asks the instrument's own X variable: 2theta, time of flight or energy (the last choice shown).
void dialog_box_x_space(Graviel_Job& G);
// Asks the wavelength of pattern n: longueur_d_onde(n), wl and click_on_ok.
void select_longueurdonde(Graviel_Job& G, int n);
// Asks the conversion constant p1 of pattern n: p1(n) and coef_p1.
void coefficient_passage(Graviel_Job& G, int n);
// Asks two X spaces and converts every pattern from the first to the second.
void change_x_space_from_x1_to_x2(Graviel_Job& G);

// The peak-search thresholds (the dialog keeps what was typed between calls) and the
// background threshold; both set click_on_ok.
void dialog_box_peak_thresholds(Graviel_Job& G);
void dialog_box_background_threshold(Graviel_Job& G);
// "Number of " + what: value in and out, cut to the use's maximum after the dialog.
void dialog_box_enter_integer(Graviel_Job& G, int& value, const std::string& what, int max);
// Whether one value serves every drawn pattern: same_for_all and click_on_ok.
void dialog_box_same_for_all(Graviel_Job& G, const std::string& word);

// The linear fit's questions: 1 for YES, 0 otherwise; and the points of the current pattern to
// fit.
void fit_all_points_dialog_box(int& fit_all_flag);
void fit_points_dialog_box(Graviel_Job& G);

// Run-time dialogs: radio buttons (1-based choice), labelled text fields.
std::optional<int> radio_dialog(const std::string& title, const std::vector<std::string>& choices);
std::optional<std::vector<std::string>> fields_dialog(
    const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields);
// The hkl list generation's parameters: the title, cell, wavelength and range fields in that
// order, then the space-group list, at the places of that dialog, in the program's dialog font.
Calc_Services::Fields_And_List hkl_generation_dialog(
    Graviel_Job& G, const std::string& title, const std::vector<std::pair<std::string, std::string>>& fields,
    const std::vector<std::string>& list, int selection);

}  // namespace graviel
