// The Nimrax input file and its dialogs (nimrax_input.h).
#include "graviel/links/nimrax_input.h"

#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/index_inputs.h"
#include "graviel/links/links_state.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"

namespace graviel {
namespace {

using platform::Field_Kind;
namespace fx = fixfmt;

// The place (from 1) of the radio button that is on in the group of item n; 0 none.
int get_radio(int n) {
  // A zero result means that nothing is on. Callers pass the id of the first button in the group,
  // so the place counts from that button: with 14 to 16 on the screen and 15 on, get_radio(14)
  // gives 2.
  int which = 0;
  pull_kit::WDialogGetRadioButton(item(n), which);
  return which;
}

// A text of blanks counts as empty here, so a field the user cleared is read as def. The other
// texts come back untrimmed.
std::string blank_default(const std::string& text, const std::string& def) {
  return trim(text).empty() ? def : text;
}

// Shows the dialog modally; true when it closed with OK.
bool show(int id) {
  // False covers both a dialog that failed to load and one closed by another way than OK. The
  // dialog stays loaded on return because the callers still read its fields, so each of them must
  // call WDialogUnload on every path.
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  return pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
}

// A dialog of the Nimrax input in the program's dialog font.
Dialog_In_Code nimrax_dialog(Graviel_Job& G, int id, int width) {
  Dialog_In_Code d(id, "Input parameters for Nimrax", width);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  return d;
}

// A section label ("* line_5:") in the program's bold font.
void section_label(Graviel_Job& G, Dialog_In_Code& d, int n, const std::string& text, int x, int y, int width = 100) {
  set_field_font(d.add(n, Field_Kind::Label, text, x, y, width), G.Text_Fonts.bold_font);
}

// Takes two ids: n for the label and n + 1 for the field that get_text reads later. Callers
// therefore step their ids by two, and the reading code must use the second id of each pair.
void edit_pair(Dialog_In_Code& d, int n, const std::string& label, double value, int x, int y) {
  d.add(n, Field_Kind::Label, label, x, y, 45);
  d.add(n + 1, Field_Kind::Text, number_text(value), x + 47, y, 40);
}

}  // namespace

// Sets error to 1 for a blank text, a text without a readable number and a value under 0.0001,
// which takes in zero and negatives. For example 0.0001 passes and 0.00005 fails. With error at 0,
// first_real on the same text is known to give a value.
void verif_edit_box(const std::string& text, int& error) {
  error = 0;
  const std::string t = text.substr(0, std::min<std::size_t>(256, text.size()));  // a 256-character text
  const std::optional<double> v = trim(t).empty() ? std::nullopt : first_real(t);
  if (!v || *v < 0.0001) error = 1;
}

// First of the two dialogs of a Nimrax run. The outcome goes back through click_on_ok, cleared at
// the start and set on the last line, so a cancel or a refused value leaves it false and
// save_as_nimrax_file stops there. The K_VT stored here decides which second dialog opens.
void dialog_box_nimrax(Graviel_Job& G) {
  Nimrax_Input& m = G.Nimrax_Input.nimrax_module;
  G.Plot_State.click_on_ok = false;
  // Lengths that are unset or too small start at 5.0, and the angles below at 90.0. These defaults
  // go straight into the shared parameters before the dialog is shown, so they remain there even
  // after a cancel.
  for (double* v : {&m.a, &m.b, &m.c})
    if (*v < 0.001) *v = 5.0;
  for (double* v : {&m.alpha, &m.beta, &m.gamma})
    if (*v < 0.001) *v = 90.0;
  // With exactly one pattern plotted and a valid number on screen, its own wavelength is proposed.
  // Otherwise the first drawn pattern supplies it.
  if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.MaxCourbes) {
    m.Wavelength = G.Graviel_Params.longueur_d_onde(G.Plot_State.num_file_on_screen);
  } else {
    // The first drawn pattern in the drawing order.
    const auto& o = G.Plot_Driver;
    // The drawing order may run either way, hence the end test that depends on the sign of
    // step_file: first 3, last 1, step -1 visits 3, 2, 1. A zero step would loop forever and is
    // excluded, and the range test keeps p a valid pattern number.
    for (int p = o.first_file; o.step_file != 0 && p >= 1 && p <= G.Graviel_Params.MaxCourbes &&
                               (o.step_file > 0 ? p <= o.last_file : p >= o.last_file);
         p += o.step_file)
      if (G.Graviel_Params.trace_pattern(p)) {
        m.Wavelength = G.Graviel_Params.longueur_d_onde(p);
        break;
      }
  }
  // Covers both a pattern without a wavelength and the case where no drawn pattern was found and
  // the stored value is still unset.
  if (m.Wavelength < 0.001) m.Wavelength = 1.0;

  Dialog_In_Code d = nimrax_dialog(G, Nimrax_Dialog, 300);
  const std::string main_title = trim(G.Text_Fonts.legend_main.text.substr(0, std::min<std::size_t>(64, G.Text_Fonts.legend_main.text.size())));
  section_label(G, d, 1, "* line_1: TITLE", 5, 5);
  d.add(2, Field_Kind::Text, main_title, 5, 17, 290);
  section_label(G, d, 3, "* line_2:", 5, 32);
  d.add(4, Field_Kind::Label, "NOBS:", 5, 45, 25);
  d.add(5, Field_Kind::Text, number_text(G.Calc_State.selected_points_number), 32, 45, 40);
  d.add(6, Field_Kind::Label, "TOL:", 100, 45, 25);
  d.add(7, Field_Kind::Text, number_text(m.TOL), 127, 45, 40);
  d.add(8, Field_Kind::Label, "NSOL:", 195, 45, 25);
  d.add(9, Field_Kind::Text, number_text(m.Nsol), 222, 45, 40);
  d.add(10, Field_Kind::Group, "IDAT:", 5, 60, 90).height = 40;
  // The axis in use preselects the kind of position. On an axis that is neither 2theta nor 1/d
  // both buttons start off, which is why the reading code accepts a group with no choice.
  d.add(11, Field_Kind::Radio, "1: 2Theta (deg)", 10, 70, 80, 1).int_value = G.Plot_State.X_space == 1 && G.Plot_State.data_2theta;
  d.add(12, Field_Kind::Radio, "2: 1/d (A-1)", 10, 82, 80, 1).int_value = G.Plot_State.X_space == 5;
  d.add(13, Field_Kind::Group, "IND:", 100, 60, 90).height = 50;
  d.add(14, Field_Kind::Radio, "triclinic", 105, 70, 80, 2).int_value = 1;
  d.add(15, Field_Kind::Radio, "monoclinic", 105, 82, 80, 2);
  d.add(16, Field_Kind::Radio, "orthorhombic", 105, 94, 80, 2);
  d.add(17, Field_Kind::Group, "KVT:", 195, 60, 100).height = 40;
  d.add(18, Field_Kind::Radio, "0: commensurate", 200, 70, 90, 3).int_value = 1;
  d.add(19, Field_Kind::Radio, "1: incommensurate", 200, 82, 90, 3);
  section_label(G, d, 20, "* line_3: Cell parameters and wavelength:", 5, 115, 200);
  edit_pair(d, 21, "a (A):", m.a, 5, 128);
  edit_pair(d, 23, "b (A):", m.b, 100, 128);
  edit_pair(d, 25, "c (A):", m.c, 195, 128);
  edit_pair(d, 27, "Alfa (\xB0):", m.alpha, 5, 142);
  edit_pair(d, 29, "Beta (\xB0):", m.beta, 100, 142);
  edit_pair(d, 31, "Gamma (\xB0):", m.gamma, 195, 142);
  edit_pair(d, 33, "wavelength (A):", m.Wavelength, 5, 156);
  d.finish(175);
  if (!show(Nimrax_Dialog)) {
    pull_kit::WDialogUnload(Nimrax_Dialog);
    return;
  }
  m.title = get_text(2).substr(0, 80);
  const std::optional<int> nobs = first_int(get_text(5));
  // A blank, unreadable or zero count becomes 1.
  m.Nobser = !nobs || *nobs == 0 ? 1 : *nobs;
  const std::optional<double> tol = first_real(blank_default(get_text(7), "0.0"));
  // The lower limit turns a blank, zero or negative tolerance into 0.03, while 0.02 is kept as
  // typed.
  m.TOL = !tol || *tol < 0.00001 ? 0.03 : *tol;
  const std::optional<int> nsol = first_int(blank_default(get_text(9), "5"));
  m.Nsol = !nsol || *nsol <= 0 ? 5 : *nsol;
  // With neither button on, the Idat from before the dialog is kept.
  if (const int idat = get_radio(11); idat != 0) m.Idat = idat;
  m.Ind = std::max(1, get_radio(14));
  // The place in the group is one more than the value written: place 2 means K_VT 1, and place 1
  // or no choice means 0.
  m.K_VT = get_radio(18) == 2 ? 1 : 0;
  static const char* const messages[] = {"! Erroneous A parameter value !",    "! Erroneous B parameter value !",
                                   "! Erroneous C parameter value !",    "! Erroneous Alfa parameter value !",
                                   "! Erroneous Beta parameter value !", "! Erroneous Gamma parameter value !",
                                   "! Erroneous Wavelength value !"};
  // The seven numbers wait here until all have passed, so one bad field leaves the stored cell and
  // wavelength as they were. The title, counts and choices above are already stored by then.
  double v[7];
  for (int i = 0; i < 7; ++i) {
    // Each field is tested and read as a 256-character text.
    const std::string full = get_text(22 + 2 * i);
    // The cut matches the one in verif_edit_box, so the check and the later first_real see the
    // same characters and the optional read below holds a value. The ids 22, 24, up to 34 are the
    // field halves of the pairs placed from 21 to 33, in the order of messages.
    const std::string text = full.substr(0, std::min<std::size_t>(256, full.size()));
    int error = 0;
    verif_edit_box(text, error);
    if (error != 0) {
      pull_kit::WDialogUnload(Nimrax_Dialog);
      G.Plot_State.info_box = push_kit::Message_Box(messages[i], "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
      return;
    }
    v[i] = *first_real(text);
  }
  pull_kit::WDialogUnload(Nimrax_Dialog);
  m.a = v[0], m.b = v[1], m.c = v[2], m.alpha = v[3], m.beta = v[4], m.gamma = v[5], m.Wavelength = v[6];
  G.Plot_State.click_on_ok = true;
}

// Second dialog when K_VT is 0. It clears click_on_ok again, so cancelling here also prevents the
// file although the first dialog was accepted. The values are read after OK and before the unload,
// which ends access to the fields.
void dialog_box_kvt_0(Graviel_Job& G) {
  Nimrax_Input& m = G.Nimrax_Input.nimrax_module;
  G.Plot_State.click_on_ok = false;
  m.heading = "=> Input parameter for a commensurate Nimrax search:";
  // Zero stands for unset, and the 5 is stored before the dialog opens. A field the user then
  // blanks is read as 1, not 5.
  for (int* v : {&m.IAmax, &m.IBmax, &m.ICmax})
    if (*v == 0) *v = 5;
  Dialog_In_Code d = nimrax_dialog(G, Nimrax_Kvt0_Dialog, 300);
  d.add(1, Field_Kind::Label, trim(m.heading), 5, 5, 290);
  section_label(G, d, 2, "* line_5:", 5, 18);
  edit_pair(d, 3, "i_Amax:", m.IAmax, 5, 30);
  edit_pair(d, 5, "i_Bmax:", m.IBmax, 100, 30);
  edit_pair(d, 7, "i_Cmax:", m.ICmax, 195, 30);
  section_label(G, d, 9, "* line_6:", 5, 45);
  edit_pair(d, 10, "NTRIALS:", m.NTRIALS, 5, 57);
  d.add(12, Field_Kind::Group, "CSYSTEM:", 140, 45, 120).height = 95;
  static const char* const systems[] = {"1: triclinic",    "2: monoclinic", "3: orthorhombic", "4: tetragonal",
                                  "5: rhomboedric", "6: hexagonal",  "7: cubic"};
  // The ids 13 to 19 follow the numbering of the systems, so the place returned by get_radio(13)
  // is directly the CSYSTEM value: the fourth button, id 16, gives 4. The group opens on triclinic
  // whatever was stored before.
  for (int i = 0; i < 7; ++i) d.add(13 + i, Field_Kind::Radio, systems[i], 145, 55 + 12 * i, 100, 1).int_value = i == 0;
  section_label(G, d, 20, "* line_7:", 5, 145);
  edit_pair(d, 21, "delta_A:", m.delta_A, 5, 157);
  edit_pair(d, 23, "delta_B:", m.delta_B, 100, 157);
  edit_pair(d, 25, "delta_C:", m.delta_C, 195, 157);
  edit_pair(d, 27, "delta_Alfa:", m.delta_ALFA, 5, 171);
  edit_pair(d, 29, "delta_Beta:", m.delta_BETA, 100, 171);
  edit_pair(d, 31, "delta_Gamma:", m.delta_GAMMA, 195, 171);
  d.finish(190);
  if (!show(Nimrax_Kvt0_Dialog)) {
    pull_kit::WDialogUnload(Nimrax_Kvt0_Dialog);
    return;
  }
  // Blank, unreadable and zero entries all become 1, so none of the four integers read this way is
  // stored as zero.
  auto integer = [](int n) {
    const std::optional<int> v = first_int(blank_default(get_text(n), "1"));
    return !v || *v == 0 ? 1 : *v;
  };
  auto real = [](int n) { return first_real(blank_default(get_text(n), "0.0")).value_or(0.0); };
  m.IAmax = integer(4);
  m.IBmax = integer(6);
  m.ICmax = integer(8);
  m.NTRIALS = integer(11);
  m.CSYSTEM = std::max(1, get_radio(13));
  m.delta_A = real(22);
  m.delta_B = real(24);
  m.delta_C = real(26);
  m.delta_ALFA = real(28);
  m.delta_BETA = real(30);
  m.delta_GAMMA = real(32);
  pull_kit::WDialogUnload(Nimrax_Kvt0_Dialog);
  G.Plot_State.click_on_ok = true;
}

// Second dialog when K_VT is 1, with the same click_on_ok protocol as dialog_box_kvt_0. The search
// limits and divisions are stored on condition of ICOND; the rest is stored on every OK.
void dialog_box_kvt_1(Graviel_Job& G) {
  Nimrax_Input& m = G.Nimrax_Input.nimrax_module;
  G.Plot_State.click_on_ok = false;
  m.heading = "=> Input parameters for a incommensurate Nimrax search:";
  Dialog_In_Code d = nimrax_dialog(G, Nimrax_Kvt1_Dialog, 320);
  d.add(1, Field_Kind::Label, trim(m.heading), 5, 5, 310);
  section_label(G, d, 2, "* line_5:", 5, 18);
  d.add(3, Field_Kind::Group, "ILAT:", 5, 28, 200).height = 70;
  static const char* const lattices[] = {"1. primitive lattice", "2. rhomboedral lattice on hexagonal indices",
                                   "3. F-centered lattice", "4. I-centered lattice", "5. C-centered lattice"};
  for (int i = 0; i < 5; ++i) d.add(4 + i, Field_Kind::Radio, lattices[i], 10, 38 + 12 * i, 190, 1).int_value = i == 0;
  edit_pair(d, 9, "N_harmonic:", m.Harmonics, 215, 38);
  section_label(G, d, 11, "* line_6:", 5, 102);
  d.add(12, Field_Kind::Group, "IAXE:", 5, 112, 80).height = 45;
  static const char* const axes[] = {"1. K // a*", "2. K // b*", "3. K // c*"};
  for (int i = 0; i < 3; ++i) d.add(13 + i, Field_Kind::Radio, axes[i], 10, 122 + 12 * i, 70, 2).int_value = i == 0;
  static const char* const conditions[] = {"Kx = Ky", "Ky = Kz", "Kx = Kz", "Kx = 0.", "Ky = 0.", "Kz = 0."};
  // Fills two columns of three, going down first: i = 4 lands at x = 95 + 70 = 165 and y = 118 +
  // 12 = 130. The ids 16 to 21 must keep the order of conditions, since the flags are read back by
  // id.
  for (int i = 0; i < 6; ++i) d.add(16 + i, Field_Kind::Check, conditions[i], 95 + 70 * (i / 3), 118 + 12 * (i % 3), 65);
  d.add(22, Field_Kind::Check, "ICOND", 240, 118, 60);
  d.add(23, Field_Kind::Label, "* line_7:", 5, 162, 100);
  edit_pair(d, 24, "Kx_min:", m.Kx_min, 5, 174);
  edit_pair(d, 26, "Ky_min:", m.Ky_min, 105, 174);
  edit_pair(d, 28, "Kz_min:", m.Kz_min, 205, 174);
  edit_pair(d, 30, "Kx_max:", m.Kx_max, 5, 188);
  edit_pair(d, 32, "Ky_max:", m.Ky_max, 105, 188);
  edit_pair(d, 34, "Kz_max:", m.Kz_max, 205, 188);
  section_label(G, d, 36, "* line_8:", 5, 203);
  edit_pair(d, 37, "N_div_a:", m.ndiv_a, 5, 215);
  edit_pair(d, 39, "N_div_b:", m.ndiv_b, 105, 215);
  edit_pair(d, 41, "N_div_c:", m.ndiv_c, 205, 215);
  section_label(G, d, 43, "* line_9:", 5, 230);
  edit_pair(d, 44, "R_admis:", m.R_admis, 5, 242);
  d.finish(262);
  if (!show(Nimrax_Kvt1_Dialog)) {
    pull_kit::WDialogUnload(Nimrax_Kvt1_Dialog);
    return;
  }
  // A blank field is read as 1 here, including the K limits. The value_or fallbacks further down
  // apply to text that is not blank but holds no number.
  auto text = [](int n) { return blank_default(get_text(n), "1"); };
  m.Lattice_Type = std::max(1, get_radio(4));
  m.Harmonics = first_int(text(10)).value_or(0);
  m.IAXE = std::max(1, get_radio(13));
  m.IXY = get_on(16);
  m.IYZ = get_on(17);
  m.IXZ = get_on(18);
  m.IX0 = get_on(19);
  m.IY0 = get_on(20);
  m.IZ0 = get_on(21);
  m.ICOND = get_on(22);
  // Without ICOND the typed limits and divisions are dropped and the stored ones stay, in step
  // with sat_file_text, which then leaves both records out.
  if (m.ICOND == 1) {
    m.Kx_min = first_real(text(25)).value_or(0.0);
    m.Ky_min = first_real(text(27)).value_or(0.0);
    m.Kz_min = first_real(text(29)).value_or(0.0);
    m.Kx_max = first_real(text(31)).value_or(0.0);
    m.Ky_max = first_real(text(33)).value_or(0.0);
    m.Kz_max = first_real(text(35)).value_or(0.0);
    m.ndiv_a = first_int(text(38)).value_or(1);
    m.ndiv_b = first_int(text(40)).value_or(1);
    m.ndiv_c = first_int(text(42)).value_or(1);
  }
  m.R_admis = first_real(text(45)).value_or(1.0);
  pull_kit::WDialogUnload(Nimrax_Kvt1_Dialog);
  G.Plot_State.click_on_ok = true;
}

// Builds the whole input file in memory from the stored parameters. The order of the records is
// fixed: title, counts, cell, positions, then the block chosen by K_VT. Each heading that starts
// with "!" describes the record after it, so a change of columns needs both changed together.
std::string sat_file_text(Graviel_Job& G) {
  const Nimrax_Input& m = G.Nimrax_Input.nimrax_module;
  std::string t;
  auto line = [&t](const std::string& s) { t += fx::trimmed(s) + "\n"; };
  line(m.title);
  line("! Nobser  TOL  Nsol  Idat(=1 2th,=2 1/d)  Ind(1=tri,2=mon,3=orth)   K_VT");
  // The widths are fixed in the Fortran manner: the count takes columns 2 to 5, TOL 7 to 13, Nsol
  // 15 to 17, Idat 25, Ind 48 and K_VT 70. A tolerance of 0.03 is thus written as 0.030,
  // right-aligned in its seven columns.
  line(fx::X(1) + fx::I(m.Nobser, 4) + fx::X(1) + fx::F(m.TOL, 7, 3) + fx::X(1) + fx::I(m.Nsol, 3) + fx::X(7) +
       fx::I(m.Idat, 1) + fx::X(22) + fx::I(m.Ind, 1) + fx::X(21) + fx::I(m.K_VT, 1));
  line("!    a          b         c         alpha       beta      gamma   Wavelength");
  std::string cell = fx::X(1) + fx::F(m.a, 9, 5);
  for (double v : {m.b, m.c, m.alpha, m.beta, m.gamma}) cell += fx::X(2) + fx::F(v, 9, 5);
  line(cell + fx::X(2) + fx::F(m.Wavelength, 8, 5));
  // Idat changes this heading alone. The positions below are written as X holds them, without
  // conversion, so Idat has to agree with the axis the points were taken on.
  line(m.Idat == 1 ? "! 2*theta (deg.)" : "! 1/d (A-1)");
  // The positions of the selection's slot, at most the slot's capacity.
  const int slot = G.Plot_State.Npat + G.Plot_State.sup;
  // The count comes from the dialog and can be typed freely, so it is limited before it serves as
  // an index. X is indexed from 1 in both the point and the slot.
  const int n = std::min(m.Nobser, G.Graviel_Params.MaxPoints);
  if (slot >= 1 && slot <= G.Graviel_Params.MaxCourbes)
    for (int i = 1; i <= n; ++i) line(fx::F(G.Graviel_Params.X(i, slot), 9, 5));
  if (m.K_VT == 0) {
    line("!     IAmax   IBmax   ICmax");
    line(fx::X(5) + fx::I(m.IAmax, 3) + fx::X(5) + fx::I(m.IBmax, 3) + fx::X(5) + fx::I(m.ICmax, 3));
    line("!     NTRIALS  CSYSTEM");
    line(fx::X(5) + fx::I(m.NTRIALS, 4) + fx::X(5) + fx::I(m.CSYSTEM, 4));
    line("! delta_A  delta_B  delta_C  delta_ALFA  delta_BETA  delta_GAMMA");
    std::string d;
    for (double v : {m.delta_A, m.delta_B, m.delta_C}) d += fx::X(2) + fx::F(v, 7, 4);
    for (double v : {m.delta_ALFA, m.delta_BETA, m.delta_GAMMA}) d += fx::X(5) + fx::F(v, 7, 4);
    line(d);
  } else {
    line("!     Lattice_Type   Harmonics");
    line(fx::X(10) + fx::I(m.Lattice_Type, 2) + fx::X(10) + fx::I(m.Harmonics, 2));
    line("!  axe,x=y,z=0,y=z,x=0,x=z,y=0, Conditions");
    std::string c = fx::X(2);
    // This order follows the heading above, with each equality beside a zero condition, and
    // differs from the order of the check boxes. Each flag takes two columns after two blanks, so
    // IAXE ends in column 4 and ICOND in column 18.
    for (int v : {m.IAXE, m.IXY, m.IZ0, m.IYZ, m.IX0, m.IXZ, m.IY0, m.ICOND}) c += fx::I(v, 2);
    line(c);
    if (m.ICOND != 0) {
      line("! Kx_min  Kx_max      Ky_min  Ky_max      Kz_min  Kz_max");
      // The file pairs minimum and maximum for each axis, whereas the dialog lists the three
      // minima before the three maxima.
      line(fx::F(m.Kx_min, 8, 2) + fx::F(m.Kx_max, 8, 2) + fx::X(4) + fx::F(m.Ky_min, 8, 2) + fx::F(m.Ky_max, 8, 2) +
           fx::X(4) + fx::F(m.Kz_min, 8, 2) + fx::F(m.Kz_max, 8, 2));
      line("!    ndiv_a  ndiv_b  ndiv_c");
      line(fx::X(4) + fx::I(m.ndiv_a, 4) + fx::X(4) + fx::I(m.ndiv_b, 4) + fx::X(4) + fx::I(m.ndiv_c, 4));
    }
    line("! R_admis (max. value)");
    line(fx::X(2) + fx::F(m.R_admis, 6, 3));
  }
  return t;
}

// Runs after both dialogs were accepted. A cancelled file choice returns without a message and
// changes nothing. The short name is stored in G.Links before the write, so it names the chosen
// file even when writing fails.
void create_sat_file(Graviel_Job& G) {
  const std::optional<std::string> chosen =
      push_kit::Save_File_Dialog("Save as Nimrax input file", "*.sat", G.Plot_State.data_directory);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, G.Plot_State.data_directory);
  G.Links.fichier_reduit = bare;
  if (!write_output_text(G, *chosen, sat_file_text(G))) {
    G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + *chosen, "Graviel message:", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    return;
  }
  G.Plot_State.info_box = push_kit::Message_Box(trim(G.Links.fichier_reduit + " has been created "), "Graviel message:",
                                   platform::Buttons_OK, platform::Icon_None);
}

// Chains the dialogs and the file. Each dialog resets click_on_ok itself, so the last test
// reflects the second dialog and not the first.
void save_as_nimrax_file(Graviel_Job& G) {
  dialog_box_nimrax(G);
  if (!G.Plot_State.click_on_ok) return;
  if (G.Nimrax_Input.nimrax_module.K_VT == 0) {
    dialog_box_kvt_0(G);
  } else {
    dialog_box_kvt_1(G);
  }
  if (G.Plot_State.click_on_ok) create_sat_file(G);
}

}  // namespace graviel

namespace graviel {

// Entry of the command. The refusal needs both counts at zero: 12 found peaks with no selected
// point still open the dialog.
void save_points_for_nimrax(Graviel_Job& G) {
  if (G.Calc_State.npeak == 0 && G.Calc_State.selected_points_number == 0) {
    point_refusal(G, "!No selected points !");
    return;
  }
  save_as_nimrax_file(G);
}

}  // namespace graviel
