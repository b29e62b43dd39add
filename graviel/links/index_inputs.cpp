// The indexing-program input editors (index_inputs.h).
#include "graviel/links/index_inputs.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/point_picking.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

using platform::Field_Kind;
namespace fx = fixfmt;

// The dialog's values, set at the first call (the 2theta error by the kind of data then loaded).
Dicvol_Values& dicvol_values(Graviel_Job& G) {
  std::optional<Dicvol_Values>& v = G.Index_Inputs.dicvol;
  if (!v) {
    // Runs once: later calls return the values as last typed, so EPS is not chosen again when data
    // of another kind are loaded.
    v.emplace();
    v->EPS = G.Plot_State.data_2theta ? 0.03 : 0.0;
  }
  return *v;
}

// Uses two field numbers, n for the label and n + 1 for the text box. The value is therefore read
// back under the second one: pair(d, 18, ...) for Amax is read with get_text(19).
void pair(Dialog_In_Code& d, int n, const std::string& label, double value, int x, int y, int label_width = 55) {
  d.add(n, Field_Kind::Label, label, x, y, label_width);
  d.add(n + 1, Field_Kind::Text, number_text(value), x + label_width + 2, y, 28);
}

// Closes the help window of an input editor when it is still open.
void close_help(int& handle) {
  // The user may have closed the window already, so a handle other than 0 is looked up before it
  // is closed. Clearing it makes a second call do nothing.
  if (handle != 0 && platform::window(handle) != nullptr) platform::close_window(handle);
  handle = 0;
}

// Where an input file of a bare name is written: the working folder, in which the editor and
// the program are started, not the folder this program was started in.
std::string in_working_folder(Graviel_Job& G, const std::string& path) {
  // Just a leading separator or a drive letter marks a full path, so "sub/a.dic" is also put under
  // the working folder. The folder is joined without a separator and has to end with one.
  const bool bare_name = !path.empty() && path[0] != path_separator() && !(path.size() > 1 && path[1] == ':');
  return bare_name ? trim(G.Plot_State.data_directory) + path : path;
}

// The limit of 64 characters matches the max_length given to the title fields.
std::string main_title(Graviel_Job& G) { return trim(G.Text_Fonts.legend_main.text.substr(0, std::min<std::size_t>(64, G.Text_Fonts.legend_main.text.size()))); }

}  // namespace

// Builds the file name from the title of the curve on screen. With no curve, or an empty title,
// the name is the ending alone, such as ".dic".
std::string index_input_path(Graviel_Job& G, const std::string& ext) {
  std::string name;
  if (G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes) name = trim(G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).title);
  // Cuts at the first dot, not the last: "run.2.xy" with ".dic" gives "run.dic", so titles that
  // differ after their first dot share one input file.
  const auto dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  return name + ext;  // in the current working folder
}

// Builds the comment lines that open the DICVOL and TREOR files. With no curve on screen, p is 0,
// the name stays empty and the INSTRM number is 0.
std::string index_comment_lines(Graviel_Job& G, double wave) {
  std::string bare, t;
  const int p = G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes ? G.Plot_State.num_file_on_screen : 0;
  if (p != 0) bare = trim(G.Graviel_Params.data_file(p).title);
  t += "! DATA FILE: " + bare + "\n";
  t += "! INSTRM:" + fx::I(p != 0 ? G.Graviel_Params.TV_format(p) : 0, 3) + "\n";
  auto wave_line = [&t](double w1, double w2, const std::string& ratio) {
    t += "! WAVE: " + fx::X(1) + fx::F(w1, 8, 5) + fx::X(1) + fx::F(w2, 8, 5) + ratio + "\n";
  };
  switch (G.Plot_State.peak_search_jobtyp) {  // the kind chosen in the peak-search dialog
    // This is the one case that uses the wave argument, written twice with ratio 1.0. Cases 2 to 5
    // write their fixed pair whatever was typed in the editor, and another value gives no WAVE
    // line.
    case 1: wave_line(wave, wave, "  1.0"); break;
    case 2: wave_line(1.540598, 1.54439, "   0.5"); break;
    case 3: wave_line(0.70926, 0.71354, "   0.5"); break;
    case 4: wave_line(1.78892, 1.79285, "   0.5"); break;
    case 5: wave_line(1.93608, 1.94002, "   0.5"); break;
    default: break;
  }
  return t;
}

// The automatic-search flag is the one the peak search sets (and the mouse selections clear).
int index_point_code(Graviel_Job& G) { return !G.Plot_State.peak_search ? 0 : G.Calc_State.peaks_search_on ? 2 : 1; }

// Writes one line per point, with columns set by the point code: 0 gives X alone, 1 the picked X
// and Y, 2 the position, intensity and background of the found peaks. The number of lines comes
// from nombre_de_points of pattern Npat in all three cases.
std::string index_point_lines(Graviel_Job& G) {
  std::string t;
  if (G.Plot_State.Npat < 1 || G.Plot_State.Npat > G.Graviel_Params.MaxCourbes) return t;
  const int n = G.Graviel_Params.nombre_de_points(G.Plot_State.Npat);
  const int code = index_point_code(G);
  // The point count and the peak arrays are separate, so an index past the end of an array gives
  // 0.0 instead of a read out of range. The test i >= 1 comes first because a negative i would
  // turn into a huge unsigned number.
  auto pic = [](const ksx::Array<double, 1>& a, int i) {
    return i >= 1 && static_cast<std::size_t>(i) <= a.size() ? a(i) : 0.0;
  };
  for (int i = 1; i <= n; ++i) {
    std::string l;
    if (code == 0) {
      l = fx::X(2) + fx::F(i <= G.Graviel_Params.MaxPoints ? G.Graviel_Params.X(i, G.Plot_State.Npat) : 0.0, 12, 5);
    } else if (code == 1) {
      l = fx::X(2) + fx::F(pic(G.Point_Picking.select_point_X, i), 12, 5) + fx::X(2) + fx::F(pic(G.Point_Picking.select_point_Y, i), 12, 5);
    } else {
      l = fx::X(2) + fx::F(pic(G.Graviel_Params.position_pic, i), 12, 5) + fx::X(2) + fx::F(pic(G.Graviel_Params.intensite_pic, i), 12, 5) + fx::X(2) +
          fx::F(pic(G.Graviel_Params.background_pic, i), 12, 5);
    }
    t += l + "\n";
  }
  return t;
}

// Writes the input, reports it, then offers the editor and after it the program. It returns true
// once the file is written, whatever the two answers are. help_window may be null, and then no
// help window is closed.
bool write_index_input(Graviel_Job& G, const std::string& path, const std::string& text, const std::string& program_name,
                       int number, const std::string& program, int* help_window) {
  const std::string full = in_working_folder(G, path);
  // A file that could not be written is said, and neither reported as created nor offered to the
  // editor and the program: they would run on no input, or on an older one of that name.
  if (!write_output_text(G, full, text)) {
    G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + full, "Graviel message:", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    return false;
  }
  // The message names the file without its folder; the editor and the program still get path as it
  // was passed, while the write itself used full.
  std::string bare, folder;
  get_name_directory(path, bare, folder);
  G.Plot_State.info_box = push_kit::Message_Box(trim(bare) + " file has been created", "Graviel message:", platform::Buttons_OK,
                                   platform::Icon_Information);
  G.Plot_State.click_on_ok = true;
  if (help_window) close_help(*help_window);
  if (push_kit::Message_Box("Edit " + program_name + " input file ?", "", platform::Buttons_Yes_No,
                            platform::Icon_Question) == platform::Answer_Yes)
    edition_fichier(G, path);
  // The two questions treat a box closed without an answer differently: the editor needs a Yes,
  // while the program starts on anything but No.
  if (push_kit::Message_Box("Run " + program_name + " ?", "", platform::Buttons_Yes_No, platform::Icon_Question) !=
      platform::Answer_No)
    execute(G, number, program, path);
  return true;
}

// Builds the dialog, shows it, reads the fields into the remembered values and composes the file
// from them. A field that does not hold a number ends the call without a message or a file, but
// values stored before it stay and are shown next time.
void dialog_box_dicvol06(Graviel_Job& G) {
  Dicvol_Values& v = dicvol_values(G);
  if (G.Text_Commands.help_files) windic_ins_affichage(G);
  Dialog_In_Code d(Dicvol_Dialog, "Input parameters for DICVOL", 450);
  d.add(1, Field_Kind::Label, "* TITLE:", 5, 5, 60);
  d.add(2, Field_Kind::Text, main_title(G), 70, 5, 300).max_length = 64;
  d.add(3, Field_Kind::Label, "* NUMBER OF LINES USED:", 5, 20, 100);
  // Proposes at most 20 lines: 35 selected points show 20, and 12 show 12. The user may type more,
  // and N is limited again after OK.
  d.add(4, Field_Kind::Text, number_text(std::min(G.Calc_State.selected_points_number, 20)), 110, 20, 30);
  d.add(5, Field_Kind::Label, "* SPACING DATA TYPE:", 5, 35, 100);
  static const char* const types[] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees",
                                "3:  d-spacing in angstroms", "4:  Q specified in Q-units as E+04/d**2"};
  // The four buttons share group 1 and one row, at x = 10, 120, 230 and 340. Just the 2-theta and
  // d-spacing buttons can be preset from X_space; in another space none is on.
  for (int i = 0; i < 4; ++i)
    d.add(6 + i, Field_Kind::Radio, types[i], 10 + 110 * (i % 2) + 110 * (i / 2) * 2, 47, 105, 1).int_value =
        (i == 1 && G.Plot_State.X_space == 1) || (i == 2 && G.Plot_State.X_space == 3);
  d.add(10, Field_Kind::Label, "* TESTED CRYSTAL SYMMETRY:", 5, 62, 120);
  static const char* const syms[] = {"cubic", "tetragonal", "hexagonal", "orthorhombic", "monoclinic", "triclinic"};
  // The boxes start unchecked at each call; the symmetries chosen last time are not shown again.
  for (int i = 0; i < 6; ++i) d.add(11 + i, Field_Kind::Check, syms[i], 10 + 72 * i, 74, 70);
  d.add(17, Field_Kind::Label, "* UNIT CELL LIMITS:", 5, 89, 120);
  // The numbers here are tied to the table of reals below: its field is the number here plus 1. If
  // a field is inserted, both places have to move together.
  pair(d, 18, "Amax (\xC5):", v.AMAX, 5, 101, 40);
  pair(d, 20, "Bmax (\xC5):", v.BMAX, 95, 101, 40);
  pair(d, 22, "Cmax (\xC5):", v.CMAX, 185, 101, 40);
  pair(d, 24, "BEmin (\xB0):", v.BEMIN, 275, 101, 40);
  pair(d, 26, "BEmax (\xB0):", v.BEMAX, 365, 101, 40);
  pair(d, 28, "VOLmin (\xC5" "3):", v.VOLMIN, 5, 115, 50);
  pair(d, 30, "VOLmax (\xC5" "3):", v.VOLMAX, 105, 115, 50);
  d.add(32, Field_Kind::Label, "* EXPERIMENTAL PARAMETERS:", 5, 130, 120);
  pair(d, 33, "Wavelength (\xC5):", v.WAVE, 5, 142);
  pair(d, 35, "Mol. weight (g):", v.POIMOL, 115, 142);
  pair(d, 37, "Density (g/cm3):", v.DENS, 225, 142);
  pair(d, 39, "Density error:", v.DELDEN, 335, 142);
  d.add(41, Field_Kind::Label, "* DICVOL PARAMETERS:", 5, 157, 120);
  pair(d, 42, "Data absolute error (EPS):", v.EPS, 5, 169, 100);
  pair(d, 44, "Lower figure of merit (FOM):", v.FOM, 160, 169, 100);
  pair(d, 46, "Max. number of impurity lines (eg 3 or -3):", v.N_IMP, 5, 183, 150);
  d.add(48, Field_Kind::Check, "A priori search of zero_shift", 5, 198, 130);
  d.add(49, Field_Kind::Check, "Zero shift refinement", 140, 198, 110).int_value = 1;
  d.add(50, Field_Kind::Check, "DICVOL06 option", 255, 198, 100);
  d.finish(265);  // 450 x 285

  if (!pull_kit::WDialogLoad(Dicvol_Dialog)) return;
  pull_kit::WDialogSelect(Dicvol_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  // Cleared before the result is looked at, so a cancelled dialog leaves it false;
  // write_index_input sets it once a file exists.
  G.Plot_State.click_on_ok = false;
  // 1 is the id that finish gives to the OK button. The other ways out must unload the dialog
  // here, since the guard below does not exist yet.
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) {
    pull_kit::WDialogUnload(Dicvol_Dialog);
    close_help(G.Help_Texts.windic_ins_window);
    return;
  }
  // From here on each return unloads the dialog through this destructor. It is declared after the
  // cancel branch, which has already unloaded, so that the dialog is not unloaded twice. The
  // dialog stays loaded while the fields are read.
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Dicvol_Dialog); }
  } unload;
  std::string title = trim(get_text(2));
  if (title.empty()) title = trim(" DICVOL input parameters: ");
  const std::optional<int> n = first_int(get_text(4));
  if (!n) return;
  // No more lines are announced than points are selected: 50 typed with 35 selected gives 35. The
  // 20 proposed in the dialog is not enforced.
  v.N = std::min(*n, G.Calc_State.selected_points_number);
  int which = 0;
  pull_kit::WDialogGetRadioButton(item(6), which);
  // 0 means that no button is on; ITYPE then keeps its earlier value. Otherwise the button number
  // is the data type itself, 4 for Q.
  if (which != 0) v.ITYPE = which;
  // Same order as syms, so that check box 11 + i sets the flag of its own symmetry.
  int* js[] = {&v.JC, &v.JT, &v.JH, &v.JO, &v.JM, &v.JTR};
  for (int i = 0; i < 6; ++i) *js[i] = get_on(11 + i);
  // At least one symmetry has to be searched, so with none checked the cubic one is turned on.
  if (v.JC + v.JT + v.JH + v.JO + v.JM + v.JTR == 0) v.JC = 1;
  // Fields are read in this order, and each value is stored as soon as it is read. A bad VOLmin
  // (field 29) thus ends the call with the three cell edges already changed.
  const std::pair<int, double*> reals[] = {{19, &v.AMAX},  {21, &v.BMAX},   {23, &v.CMAX},  {29, &v.VOLMIN},
                                           {31, &v.VOLMAX}, {25, &v.BEMIN},  {27, &v.BEMAX}, {34, &v.WAVE},
                                           {36, &v.POIMOL}, {38, &v.DENS},   {40, &v.DELDEN}};
  for (const auto& [f, target] : reals) {
    const std::optional<double> r = first_real(get_text(f));
    if (!r) return;
    *target = *r;
  }
  // With no curve on screen (number 0) there is no wavelength entry to set: the table would be
  // written out of range. The typed wavelength then goes into the file only.
  if (G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes) G.Graviel_Params.longueur_d_onde(G.Plot_State.num_file_on_screen) = v.WAVE;
  // Read after the wavelength has been stored, so a bad EPS leaves the curve with its new
  // wavelength although no file is written.
  for (const auto& [f, target] : {std::pair<int, double*>{43, &v.EPS}, {45, &v.FOM}}) {
    const std::optional<double> r = first_real(get_text(f));
    if (!r) return;
    *target = *r;
  }
  // The sign is kept for the file, and just the size is compared with N: for N = 20, both 19 and
  // -19 pass, while 20 and -20 are refused.
  const std::optional<int> imp = first_int(get_text(47));
  if (!imp) return;
  v.N_IMP = *imp;
  // The size of the number is taken in a wider integer: the most negative int has no positive
  // counterpart (undefined behaviour), and wrapped to itself it would pass the check.
  if (std::abs(static_cast<long long>(v.N_IMP)) >= v.N) {
    G.Plot_State.info_box = push_kit::Message_Box("! Number of impurity lines = Number of peaks !", "Graviel message: DICVOL input file",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  v.ZERO_search = get_on(48);
  v.ZERO_refinement = get_on(49);
  v.DV06_option = get_on(50);

  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[64];
  // tm_mon counts from 0 and tm_year from 1900, hence the two additions. snprintf cuts the text at
  // the buffer's size rather than writing past it.
  std::snprintf(date, sizeof date, "# created by Graviel: %02d-%02d-%04d  at %02d:%02d:%02d", t.tm_mday, t.tm_mon + 1,
                t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
  // The same code selects the columns in index_point_lines, so the ISUP value written below agrees
  // with the point list.
  const int isup = index_point_code(G);
  std::string text = "# Input file for WDICVOL06 (created by Graviel)\n";
  text += std::string(date) + "\n";
  text += index_comment_lines(G, v.WAVE);
  text += " " + title + "\n";
  std::string l;
  // The order of the values is the file's format and must match the names in the closing comment.
  // Eight numbers of 4 columns and 22 blanks make 54 columns; the blanks on the next three lines
  // (6, 18 and 16) bring their comments to the same column.
  for (int x : {v.N, v.ITYPE, v.JC, v.JT, v.JH, v.JO, v.JM, v.JTR}) l += fx::X(1) + fx::I(x, 3);
  text += l + fx::X(22) + "! N,ITYPE,JC,JT,JH,JO,JM,JTR \n";
  l.clear();
  for (double x : {v.AMAX, v.BMAX, v.CMAX}) l += fx::X(1) + fx::F(x, 5, 1);
  // The volumes go before the angles here, although the dialog shows the angles first.
  for (double x : {v.VOLMIN, v.VOLMAX}) l += fx::X(1) + fx::F(x, 8, 1);
  for (double x : {v.BEMIN, v.BEMAX}) l += fx::X(1) + fx::F(x, 5, 1);
  text += l + fx::X(6) + "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n";
  l = fx::X(1) + fx::F(v.WAVE, 8, 5);
  for (double x : {v.POIMOL, v.DENS, v.DELDEN}) l += fx::X(1) + fx::F(x, 8, 3);
  text += l + fx::X(18) + "! WAVE,POIMOL,DENS,DELDEN\n";
  l.clear();
  for (double x : {v.EPS, v.FOM}) l += fx::X(1) + fx::F(x, 8, 3);
  for (int x : {v.N_IMP, v.ZERO_search, v.ZERO_refinement, v.DV06_option, isup}) l += fx::X(1) + fx::I(x, 3);
  text += l + fx::X(16) + "! EPS, FOM, N_IMP, ZERO_search, ZERO_refinement, DV06_option, ISUP\n";
  text += index_point_lines(G);
  write_index_input(G, index_input_path(G, ".dic"), text, "DICVOL06", G.Links.num_dicvol, G.Links.dicvol, &G.Help_Texts.windic_ins_window);
}

namespace {

// Replaces a missing or too small wavelength in the TREOR and McMaille editors.
constexpr double Cu_Ka1 = 1.540598;

// The wavelength of the curve on screen. With no curve on screen (number 0) there is no entry
// to read or set: the table would be addressed out of range, so the editors keep the value aside.
double& current_wave(Graviel_Job& G) {
  // Returns a reference, so callers both read and assign through it: with curve 3 on screen, an
  // assignment changes longueur_d_onde(3), and with none it changes no_wave.
  return G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes ? G.Graviel_Params.longueur_d_onde(G.Plot_State.num_file_on_screen)
                                                                      : G.Index_Inputs.no_wave;
}

// The editor's dialog; true when it closed with OK. clears_ok: the editor's result flag is
// cleared as the dialog closes (the ITO and McMaille editors leave it as it stands).
bool show_dialog(graviel::Graviel_Job& G, int id, bool clears_ok = true) {
  // When this returns true the dialog is still loaded, because the caller has yet to read its
  // fields, and the caller must unload it. On false there is nothing left to unload.
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (clears_ok) G.Plot_State.click_on_ok = false;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) return true;
  pull_kit::WDialogUnload(id);
  return false;
}

// The title field after OK: trimmed, or the fallback (its trailing blank trimmed).
std::string title_of(int n, const std::string& fallback) {
  const std::string t = trim(get_text(n));
  return t.empty() ? trim(fallback) : t;
}

// The dialog of the ITO and McMaille editors: title, wavelength and zero shift.
void title_wave_zero_dialog(Graviel_Job& G, int id, const std::string& caption, double zero) {
  // Fixes the field numbers that both editors read after OK: 2 for the title, 5 for the wavelength
  // and 7 for the zero shift.
  Dialog_In_Code d(id, caption, 250);
  d.add(1, Field_Kind::Label, "* TITLE:", 5, 5, 40);
  d.add(2, Field_Kind::Text, main_title(G), 50, 5, 195).max_length = 64;
  d.add(3, Field_Kind::Label, "* EXPERIMENTAL PARAMETERS:", 5, 20, 120);
  pair(d, 4, "Wavelength (\xC5):", current_wave(G), 5, 32);
  pair(d, 6, "zero_shift:", zero, 125, 32);
  d.finish(60);  // 250 x 80
}

// The positions (and intensities) of the point list, one entry per point: x, y.
std::vector<std::pair<double, double>> point_pairs(Graviel_Job& G) {
  // Picks its source by the same point code as index_point_lines, but returns numbers, because ITO
  // and McMaille need other column widths. The background is left out.
  std::vector<std::pair<double, double>> v;
  if (G.Plot_State.Npat < 1 || G.Plot_State.Npat > G.Graviel_Params.MaxCourbes) return v;
  const int code = index_point_code(G);
  auto pic = [](const ksx::Array<double, 1>& a, int i) {
    return i >= 1 && static_cast<std::size_t>(i) <= a.size() ? a(i) : 0.0;
  };
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(G.Plot_State.Npat); ++i) {
    // Plain curve points have no intensity here: y is 0.0, and the McMaille editor writes 100.0 in
    // its place.
    if (code == 0) v.emplace_back(i <= G.Graviel_Params.MaxPoints ? G.Graviel_Params.X(i, G.Plot_State.Npat) : 0.0, 0.0);
    else if (code == 1) v.emplace_back(pic(G.Point_Picking.select_point_X, i), pic(G.Point_Picking.select_point_Y, i));
    else v.emplace_back(pic(G.Graviel_Params.position_pic, i), pic(G.Graviel_Params.intensite_pic, i));
  }
  return v;
}

// The ITO and McMaille editors end with this box; they do not offer to edit the file or start the
// program.
void created_box(graviel::Graviel_Job& G, const std::string& path) {
  std::string bare, folder;
  get_name_directory(path, bare, folder);
  G.Plot_State.info_box = push_kit::Message_Box(trim(bare) + " file has been created", "Graviel message:", platform::Buttons_OK,
                                   platform::Icon_Information);
}

// A file that could not be written is said and not reported as created: the box would tell of
// an input that does not exist, or of an older one of that name.
bool write_or_report(graviel::Graviel_Job& G, const std::string& path, const std::string& text) {
  if (write_output_text(G, in_working_folder(G, path), text)) return true;
  G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + in_working_folder(G, path), "Graviel message:", platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  return false;
}

// Returns true so that it can close a condition: in "test && refuse(...)" the message appears just
// when the test holds, and the caller then returns.
bool refuse(graviel::Graviel_Job& G, const std::string& text) {
  point_refusal(G, text);
  return true;
}

}  // namespace

void point_refusal(Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  // The blank entry separates the refusal from what is logged next.
  if (G.Plot_State.log_file) {
    write_log_file(G, " => " + text);
    write_log_file(G, " ");
  }
}

// The limits, zero shift and merit are locals and start from these defaults at each call. Just the
// wavelength and treor_choice are remembered.
void dialog_box_treor(Graviel_Job& G) {
  // Done before the dialog is built, so the user sees the replacement. It changes the curve's own
  // entry, even if the dialog is then cancelled.
  if (current_wave(G) < 0.01) current_wave(G) = Cu_Ka1;
  if (G.Text_Commands.help_files) treor_ins_affichage(G);
  double VOL = 1500.0, MONO = 125.0, CEM = 20.0, zero = 0.0, MERIT = 10.0;
  Dialog_In_Code d(Treor_Dialog, "Input parameters for TREOR", 300);
  d.add(1, Field_Kind::Label, "* Title:", 5, 5, 40);
  d.add(2, Field_Kind::Text, main_title(G), 50, 5, 245).max_length = 64;
  d.add(3, Field_Kind::Label, "* Spacing data type:", 5, 20, 100);
  static const char* const types[] = {"1:  Theta bragg in degrees", "2:  2-theta angle in degrees",
                                "3:  d-spacing in angstroms"};
  for (int i = 0; i < 3; ++i)
    d.add(4 + i, Field_Kind::Radio, types[i], 10, 32 + 12 * i, 200, 1).int_value =
        (i == 1 && G.Plot_State.X_space == 1) || (i == 2 && G.Plot_State.X_space == 3);
  d.add(7, Field_Kind::Label, "* Unit cell limits:", 5, 72, 100);
  pair(d, 8, "VOLmax (\xC5" "3)      :", VOL, 5, 84, 70);
  pair(d, 10, "BETAmax (\xB0)      :", MONO, 150, 84, 70);
  pair(d, 12, "Cell edge max (A):", CEM, 5, 98, 70);
  d.add(14, Field_Kind::Label, "* Experimental parameters:", 5, 113, 120);
  pair(d, 15, "Wavelength (\xC5):", current_wave(G), 5, 125, 70);
  pair(d, 17, "zero_shift:", zero, 150, 125, 70);
  d.add(19, Field_Kind::Label, "* Figure of merit as stop limit:", 5, 140, 150);
  pair(d, 20, "MERIT:", MERIT, 5, 152, 70);
  d.finish(165);  // 300 x 185
  if (!show_dialog(G, Treor_Dialog)) {
    close_help(G.Help_Texts.treor_ins_window);
    return;
  }
  // Covers the early returns below, each taken when a field does not hold a number.
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Treor_Dialog); }
  } unload;
  const std::string title = title_of(2, " TREOR input parameters: ");
  int which = 0;
  pull_kit::WDialogGetRadioButton(item(4), which);
  // CHOICE is one more than the button: theta gives 2, 2-theta 3 and d-spacing 4. With no button
  // on, the value of the last call stays.
  if (which != 0) G.Index_Inputs.treor_choice = which + 1;
  for (const auto& [f, target] : {std::pair<int, double*>{9, &VOL}, {11, &MONO}, {13, &CEM}}) {
    const std::optional<double> r = first_real(get_text(f));
    if (!r) return;
    *target = *r;
  }
  const std::optional<double> w = first_real(get_text(16));
  if (!w) return;
  // Tested against eps, not the 0.01 used before the dialog: a typed value between the two is kept
  // for this file and replaced at the next call.
  current_wave(G) = *w < G.Plot_State.eps ? Cu_Ka1 : *w;
  const std::optional<double> z = first_real(get_text(18));
  if (!z) return;
  zero = *z;
  const std::optional<double> m = first_real(get_text(21));
  if (!m) return;
  MERIT = *m;

  std::string text = index_comment_lines(G, current_wave(G));
  // The order matters: comments, title, points, then a blank line that separates the point list
  // from the keywords, with END* last.
  text += " " + title + "\n";
  text += index_point_lines(G);
  text += " \n";
  text += "  CHOICE=" + fx::I(G.Index_Inputs.treor_choice, 1) + ",\n";
  text += "  WAVE=" + fx::F(current_wave(G), 8, 5) + ",\n";
  // A limit of 0 or less leaves the MONO line out, and MERIT below works the same way. CEM is
  // written in any case, with 20 in place of such a value.
  if (MONO > 0) text += "  MONO=" + fx::F(MONO, 6, 2) + ",\n";
  text += "  VOL=" + fx::F(VOL, 7, 0) + ",\n";
  text += "  CEM=" + fx::F(CEM > 0 ? CEM : 20.0, 5, 0) + ",\n";
  if (MERIT > 0) text += "  MERIT=" + fx::F(MERIT, 5, 0) + ",\n";
  text += "  END*\n";
  write_index_input(G, index_input_path(G, ".inp"), text, "WTREOR90", G.Links.num_treor, G.Links.treor, &G.Help_Texts.treor_ins_window);
}

// Passing false to show_dialog leaves click_on_ok as it was. The wavelength and zero shift are
// stored as they are read, so a bad zero shift returns with the new wavelength kept.
void dialog_box_ito(Graviel_Job& G) {
  title_wave_zero_dialog(G, Ito_Dialog, "Input parameters for ITO", G.Index_Inputs.ito_zero);
  if (!show_dialog(G, Ito_Dialog, false)) return;
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Ito_Dialog); }
  } unload;
  const std::string title = title_of(2, " ITO input parameters: ");
  const std::optional<double> w = first_real(get_text(5));
  if (!w) return;
  current_wave(G) = *w;
  const std::optional<double> z = first_real(get_text(7));
  if (!z) return;
  G.Index_Inputs.ito_zero = *z;
  std::string text = "NAME= " + title + "\n";
  // Without a usable wavelength a single "9" takes the place of the parameter line, and the typed
  // value is left as it is, not replaced by Cu_Ka1.
  if (current_wave(G) < 0.001) {
    text += "9\n";
  } else {
    // Fields stand in fixed columns, mostly without separators, so a changed width moves all that
    // follows. The first 20 columns hold the integers and the two F5.2 numbers; the wavelength
    // fills columns 21 to 30.
    text += fx::I(0, 1) + "0" + " " + fx::I(4, 1) + fx::I(0, 2) + fx::I(0, 2) + fx::I(0, 2) + fx::F(3.0, 5, 2) +
            fx::F(4.5, 5, 2) + fx::F(current_wave(G), 10, 5) + fx::I(0, 2) + fx::I(0, 1) + fx::I(0, 1) + fx::I(3, 2) +
            fx::I(6, 2) + fx::I(6, 2) + fx::I(6, 2) + fx::I(0, 2) + "\n";
  }
  text += fx::F(G.Index_Inputs.ito_zero, 10, 5) + fx::F(4.0, 10, 5) + fx::F(14.0, 10, 5) + fx::F(0.0, 10, 5) + "\n";
  // Takes the positions alone; the 0.0 line after the loop closes the list, so no count is
  // written.
  for (const auto& [x, y] : point_pairs(G)) text += fx::F(x, 10, 5) + "\n";
  text += "0.0 \n";
  text += "END\n";
  const std::string path = index_input_path(G, ".ito");
  if (write_or_report(G, path, text)) created_box(G, path);
}

void dialog_box_mcmaille(Graviel_Job& G) {
  title_wave_zero_dialog(G, Mcmaille_Dialog, "Input parameters for McMaille", G.Index_Inputs.mcmaille_zero);
  if (!show_dialog(G, Mcmaille_Dialog, false)) return;
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Mcmaille_Dialog); }
  } unload;
  const std::string title = title_of(2, " McMaille input parameters: ");
  const std::optional<double> w = first_real(get_text(5));
  if (!w) return;
  current_wave(G) = *w;
  const std::optional<double> z = first_real(get_text(7));
  if (!z) return;
  G.Index_Inputs.mcmaille_zero = *z;
  // Comes after both fields have been read. The replacement goes into the curve's entry too, so
  // the next editor opened shows it.
  if (current_wave(G) < 0.001) current_wave(G) = Cu_Ka1;
  std::string text = title + "\n";
  text += "! Wavelength, zeropoint and NGRID (NGRID=3: black box mode)\n";
  text += fx::F(current_wave(G), 10, 6) + fx::X(2) + fx::F(G.Index_Inputs.mcmaille_zero, 6, 3) + fx::X(2) + "3\n";
  text += "! List of 2theta positions, intensity (min.=20)\n";
  // False when the list is made of plain curve points, which have no intensity; each then gets
  // 100.0 and the narrower position column.
  const bool shown = index_point_code(G) != 0;
  for (const auto& [x, y] : point_pairs(G))
    text += shown ? fx::X(2) + fx::F(x, 12, 5) + fx::X(2) + fx::F(y, 12, 5) + "\n" : fx::F(x, 10, 5) + fx::X(2) + " 100.0\n";
  // The ending need not begin with a dot: the title "run1.xy" gives "run1_mcmy.dat".
  const std::string path = index_input_path(G, "_mcmy.dat");
  if (write_or_report(G, path, text)) created_box(G, path);
}

namespace {

// The background the automatic search wrote ("background.xy") goes beside the shown pattern's
// data file as <name>_background.xy; a copy that cannot be made is not reported (its result is
// kept in logical_info). The name is cut at the last dot of the file's own name: cut at a dot of
// a folder name, the copy would go into another folder, over a file of another job there. The
// name is kept whole, not cut to the 256 characters of its field: cut, it names another file than
// the data's background, and where the cut falls at the end of a file the user gave, the copy
// overwrites that file.
void hand_over_background(Graviel_Job& G) {
  // Tested against the extent of data_file itself, the table read just below.
  const int n = G.Plot_State.num_file_on_screen;
  if (n < 1 || n > G.Graviel_Params.data_file.extent(1)) return;
  const std::string name = trim(G.Graviel_Params.data_file(n).name);
  // "/data/run.1/scan.xy" gives "/data/run.1/scan_background.xy". A file name without a dot ends
  // the call, and nothing is copied.
  const std::size_t dot = file_names::last_dot(name);
  if (dot == std::string::npos) return;
  G.Plot_State.scroll_name.background = name.substr(0, dot) + "_background.xy";
  G.Index_Inputs.logical_info =
      platform::file_exists("background.xy") && copy_output_file(G, "background.xy", G.Plot_State.scroll_name.background);
}

}  // namespace

// The background is copied before the editor opens, so the copy is made even when the dialog is
// cancelled.
void save_points_for_treor(Graviel_Job& G) {
  if (G.Calc_State.npeak == 0 && G.Calc_State.selected_points_number == 0 && refuse(G, "!No selected peaks !")) return;
  hand_over_background(G);
  dialog_box_treor(G);
}

void save_points_for_ito(Graviel_Job& G) {
  if (G.Calc_State.npeak == 0 && G.Calc_State.selected_points_number == 0 && refuse(G, "!No selected peaks !")) return;
  // Either count is enough: 5 found peaks with 25 selected points pass, while 19 and 19 are
  // refused.
  if (G.Calc_State.npeak < 20 && G.Calc_State.selected_points_number < 20 && refuse(G, "!20 selected peaks are necessary to run ITO!")) return;
  dialog_box_ito(G);
}

// The tests run from the general to the special and each refusal returns, so the user gets one
// message at a time. The 2theta test is needed because the file lists its positions as 2theta.
void save_points_for_mcmaille(Graviel_Job& G) {
  if (G.Calc_State.npeak == 0 && G.Calc_State.selected_points_number == 0 && refuse(G, "!No selected peaks !")) return;
  if (G.Plot_State.X_space != 1 && refuse(G, "! Data have to be displayed in 2theta! ")) return;
  if (G.Calc_State.npeak < 20 && G.Calc_State.selected_points_number < 20 && refuse(G, "!20 selected peaks are necessary to run McMaille!")) return;
  dialog_box_mcmaille(G);
}

// No minimum of 20 applies here, unlike ITO and McMaille: one peak or point opens the editor,
// which then checks the impurity lines against N.
void save_points_for_dicvol(Graviel_Job& G) {
  if (G.Calc_State.npeak == 0 && G.Calc_State.selected_points_number == 0 && refuse(G, "!No selected peaks !")) return;
  hand_over_background(G);
  dialog_box_dicvol06(G);
}

}  // namespace graviel
