// The refinement-information hub (dialog 104): cycles, convergence and relaxation factors, and
// per pattern and per phase the pages that open the parameter dialogs.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/editor_state.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "text/fixed_format.h"

namespace scribon {

namespace {

constexpr int Dialog = 104;
constexpr std::array<int, 7> Pattern_Pages = {124, 125, 151, 272, 273, 274, 275};
constexpr std::array<int, 8> Phase_Pages = {263, 262, 264, 290, 298, 306, 314, 322};
constexpr int Pattern_Tab = 1051, Phase_Tab = 1093;
constexpr int Btn_Background = 1125, Btn_Instrumental = 1127, Btn_Microabsorption = 1126;
constexpr int Btn_Atoms = 1034, Btn_Vectors = 1273, Btn_Profile = 1271, Btn_Microstructure = 1346,
              Btn_Shifts = 1383, Btn_Further = 1396;
constexpr int First_Pattern_Radio = 1190;

int page_index(const auto& pages, int page) {
  for (std::size_t k = 0; k < pages.size(); ++k)
    if (pages[k] == page) return static_cast<int>(k) + 1;
  return 0;
}

// The first pattern phase q contributes to (0: none).
int first_contribution(int q) {
  auto& J = tavrel::job::Current();
  for (int k = 1; k <= J.Control.Pattern_Count; ++k)
    if (J.Control.Contrib(q, k) != 0) return k;
  return 0;
}

void pattern_button(Scribon_State& S, int button) {
  const int p = S.Hub.pattern;
  if (p < 1) return;
  pull_kit::WDialogSelect(Pattern_Pages[static_cast<std::size_t>(std::min(p, 7) - 1)]);
  if (button == Btn_Background) Open_Background_Dialog(S, p);
  else if (button == Btn_Instrumental) Edit_Instrumental_Parameters(S, p);
  else if (button == Btn_Microabsorption) Edit_Microabsorption(S, p);
  pull_kit::WDialogSelect(Dialog);
}

void phase_button(Scribon_State& S, int button) {
  const int q = S.Hub.phase;
  if (q < 1) return;
  pull_kit::WDialogSelect(Phase_Pages[static_cast<std::size_t>(q - 1)]);
  int k = 0;
  pull_kit::WDialogGetRadioButton(First_Pattern_Radio, k);
  switch (button) {
    case Btn_Vectors: Edit_Propagation_Vectors(S, q); break;
    case Btn_Shifts: Edit_Shift_Parameters(S, q, k); break;
    case Btn_Further: Edit_Further_Parameters(S, q, k); break;
    case Btn_Atoms: Open_Atoms_Dialog(S, q); break;
    case Btn_Profile:
      if (std::abs(tavrel::job::Current().Control.Irf(q, k)) == 4) Edit_Intensity_Parameters(S, q, k);
      else Edit_Profile_Parameters(S, q, k);
      break;
    case Btn_Microstructure: Edit_Microstructure(S, q, k); break;
    default: break;
  }
  pull_kit::WDialogSelect(Dialog);
}

}  // namespace

int Signed_Nba(int p) { auto& J = tavrel::job::Current(); return J.Control.Nba_Sign(p) < 0 ? -std::abs(J.Control.Nba(p)) : J.Control.Nba(p); }

void Set_Signed_Nba(int p, int nba) {
  auto& J = tavrel::job::Current();
  J.Control.Nba(p) = nba;
  J.Control.Nba_Sign(p) = nba < 0 ? -1 : 1;
}

void Fill_Pattern_Page(Scribon_State& S, int p) {
  auto& J = tavrel::job::Current();
  if (p < 1) {
    pull_kit::WDialogSelect(Pattern_Pages[0]);
    for (int f : {Btn_Background, Btn_Instrumental, Btn_Microabsorption, 1094, 1209, 1210, 1211})
      pull_kit::WDialogFieldState(f, 0);
    pull_kit::WDialogSelect(Dialog);
    return;
  }
  if (p > 7) return;
  const int page = Pattern_Pages[static_cast<std::size_t>(p - 1)];
  pull_kit::WDialogSelect(Dialog);
  pull_kit::WDialogSetTab(Pattern_Tab, page);
  pull_kit::WDialogSelect(page);
  pull_kit::WDialogRangeInteger(1094, 0, 1000);
  pull_kit::WDialogPutInteger(1094, J.Control.Ste(p));
  const int iwg = J.Control.Iwg(p);
  if (iwg >= 0 && iwg <= 2) pull_kit::WDialogPutRadioButton(1209 + iwg);
  // The radio the file's model left standing is taken at the page's first fill only: a model the
  // radios do not show puts none, so a later fill leaves the user's choice standing, and taken
  // again it would count that choice as untouched and lose it at the OK.
  if (!S.Hub.filled[static_cast<std::size_t>(p - 1)])
    pull_kit::WDialogGetRadioButton(1209, S.Hub.weighting_shown[static_cast<std::size_t>(p - 1)]);
  if (Signed_Nba(p) == -2) pull_kit::WDialogFieldState(Btn_Background, 0);
  if (J.Control.Cry != 0)
    for (int f : {Btn_Background, Btn_Instrumental, Btn_Microabsorption}) pull_kit::WDialogFieldState(f, 0);
  if ((J.Control.Job(p) != 0 && J.Control.Job(p) != 2) || J.Control.Ilo(p) != 0)
    pull_kit::WDialogFieldState(Btn_Microabsorption, 0);
  S.Hub.filled[static_cast<std::size_t>(p - 1)] = true;
  pull_kit::WDialogSelect(Dialog);
}

void Fill_Phase_Page(int q) {
  auto& J = tavrel::job::Current();
  if (q < 1) {
    pull_kit::WDialogSelect(Phase_Pages[0]);
    for (int f : {Btn_Atoms, Btn_Vectors, Btn_Profile, Btn_Microstructure, Btn_Shifts, Btn_Further})
      pull_kit::WDialogFieldState(f, 0);
    for (int r = 0; r < 7; ++r) pull_kit::WDialogFieldState(First_Pattern_Radio + r, 0);
    pull_kit::WDialogSelect(Dialog);
    return;
  }
  if (q > 8) return;
  const int page = Phase_Pages[static_cast<std::size_t>(q - 1)];
  pull_kit::WDialogSelect(Dialog);
  pull_kit::WDialogSetTab(Phase_Tab, page);
  pull_kit::WDialogSelect(page);
  for (int k = 1; k <= 7; ++k)
    if (k > J.Control.Pattern_Count || J.Control.Contrib(q, k) == 0)
      pull_kit::WDialogFieldState(First_Pattern_Radio + k - 1, 0);
  const int k = J.Control.Pattern_Count >= 1 ? first_contribution(q) : 0;
  if (k >= 1) {
    if (k <= 7) pull_kit::WDialogPutRadioButton(First_Pattern_Radio + k - 1);
    if (std::abs(J.Control.Irf(q, k)) == 4) {
      pull_kit::WDialogPutString(Btn_Profile, "Intensities");
      pull_kit::WDialogFieldState(Btn_Microstructure, 0);
    }
  } else {
    for (int f : {Btn_Profile, Btn_Microstructure, Btn_Shifts, Btn_Further}) pull_kit::WDialogFieldState(f, 0);
  }
  const int jbt = std::abs(J.Control.Phase_Flags(q).Jbt);
  if (jbt == 2 || jbt == 3) pull_kit::WDialogFieldState(Btn_Atoms, 0);
  pull_kit::WDialogSelect(Dialog);
}

void Open_Background_Dialog(Scribon_State& S, int p) {
  const int nba = Signed_Nba(p);
  // -5 is the Chebychev-polynomial model of the refinement program, which neither dialog edits:
  // the points dialog would show its coefficients as the heights of five spline points (a
  // plainly wrong result), and an OK there would store points in the place of the model loaded.
  if (nba >= 2 || nba <= -6) Edit_Background_Points(S, p);
  else if (nba == -4 || nba == -3 || nba == -1 || nba == 0 || nba == 1) Edit_Background_Coefficients(S, p);
  pull_kit::WDialogSelect(Dialog);
}

void Edit_Refinement_Info(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  S.Hub = Refinement_Hub_Block{};
  pull_kit::WDialogLoad(Dialog);
  if (J.Control.Pattern_Count == 1 && J.Control.Nph == 1) J.Control.Contrib(1, 1) = 1;
  pull_kit::WDialogSelect(Dialog);
  for (int p = J.Control.Pattern_Count + 1; p <= 7; ++p)
    pull_kit::WDialogTabState(Pattern_Tab, Pattern_Pages[static_cast<std::size_t>(std::max(p, 1) - 1)], 0);
  for (int q = J.Control.Nph + 1; q <= 8; ++q)
    pull_kit::WDialogTabState(Phase_Tab, Phase_Pages[static_cast<std::size_t>(std::max(q, 1) - 1)], 0);
  // The range goes before the count: set after, it would hold a larger loaded count at 100000,
  // and an OK that changed nothing would store 100000 in its place.
  pull_kit::WDialogRangeInteger(1045, 0, 100000);
  pull_kit::WDialogPutInteger(1045, J.Control.NCY);
  pull_kit::WDialogPutReal(1049, J.Control.Eps);
  pull_kit::WDialogPutReal(1052, J.Control.R_at);
  pull_kit::WDialogPutReal(1054, J.Control.R_an);
  pull_kit::WDialogPutReal(1053, J.Control.R_pr);
  pull_kit::WDialogPutReal(1055, J.Control.R_gl);
  if (J.Control.Dum >= 0 && J.Control.Dum <= 2) {
    pull_kit::WDialogPutOption(1041, J.Control.Dum + 1);
  } else if (J.Control.Dum == 3) {
    pull_kit::WDialogFieldState(1041, 0);
    pull_kit::WDialogPutCheckBox(1059, 1);
  }
  pull_kit::WDialogPutRadioButton(J.Control.Ias == 1 ? 1213 : 1212);
  Fill_Pattern_Page(S, J.Control.Pattern_Count >= 1 ? 1 : 0);
  S.Hub.pattern = J.Control.Pattern_Count >= 1 ? 1 : 0;
  Fill_Phase_Page(J.Control.Nph >= 1 ? 1 : 0);
  S.Hub.phase = J.Control.Nph >= 1 ? 1 : 0;
  pull_kit::WDialogSelect(Dialog);
  dialog_support::show_semi_modeless();
  pull_kit::WMessageEnable(pull_kit::Tab_Changed, 1);
  // The buttons clicked on each pattern page, so that a weighting radio the user checks is
  // stored even where it is the one the page showed.
  std::array<dialog_support::Clicked_Buttons, 7> clicked{};
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    if (S.Hub.pattern >= 1 && S.Hub.pattern <= 7)
      clicked[static_cast<std::size_t>(S.Hub.pattern - 1)].note(dialog_support::Dialog_Event{type, m});
    if (type == platform::Event_Tab_Changed) {
      if (m.field == Pattern_Tab) {
        const int p = page_index(Pattern_Pages, m.value2);
        if (p >= 1) {
          Fill_Pattern_Page(S, p);
          S.Hub.pattern = p;
        }
      } else if (m.field == Phase_Tab) {
        const int q = page_index(Phase_Pages, m.value2);
        if (q >= 1) {
          Fill_Phase_Page(q);
          S.Hub.phase = q;
        }
      }
    } else if (type == platform::Event_Field_Changed) {
      if (m.value2 == 1059) {
        pull_kit::WDialogSelect(Dialog);
        int on = 0;
        pull_kit::WDialogGetCheckBox(1059, on);
        pull_kit::WDialogFieldState(1041, on != 0 ? 0 : 1);
      }
    } else if (type == platform::Event_Push_Button) {
      switch (m.value) {
        case Btn_Background: case Btn_Instrumental: case Btn_Microabsorption: pattern_button(S, m.value); break;
        case Btn_Atoms: case Btn_Vectors: case Btn_Profile: case Btn_Microstructure: case Btn_Shifts:
        case Btn_Further:
          phase_button(S, m.value);
          break;
        case 9: dialog_support::help(S, "dialog_refinement.htm"); break;
        case 2:
          pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
          pull_kit::WMessageEnable(pull_kit::Tab_Changed, 0);
          pull_kit::WDialogUnload(Dialog);
          return;
        case 1: {
          pull_kit::WDialogSelect(Dialog);
          pull_kit::WDialogGetInteger(1045, J.Control.NCY);
          pull_kit::WDialogGetReal(1049, J.Control.Eps);
          pull_kit::WDialogGetReal(1052, J.Control.R_at);
          pull_kit::WDialogGetReal(1054, J.Control.R_an);
          pull_kit::WDialogGetReal(1053, J.Control.R_pr);
          pull_kit::WDialogGetReal(1055, J.Control.R_gl);
          int which = 0;
          pull_kit::WDialogGetRadioButton(1212, which);
          J.Control.Ias = which - 1;
          int bragg = 0;
          pull_kit::WDialogGetCheckBox(1059, bragg);
          if (bragg != 0) {
            J.Control.Dum = 3;
          } else {
            int entry = 0;
            pull_kit::WDialogGetOption(1041, entry);
            J.Control.Dum = entry - 1;
          }
          for (int p = 1; p <= std::min(J.Control.Pattern_Count, 7); ++p) {
            if (!S.Hub.filled[static_cast<std::size_t>(p - 1)]) continue;
            pull_kit::WDialogSelect(Pattern_Pages[static_cast<std::size_t>(p - 1)]);
            pull_kit::WDialogGetInteger(1094, J.Control.Ste(p));
            int w = 0;
            pull_kit::WDialogGetRadioButton(1209, w);
            // A weighting model the three radios do not show (3, the user weights) is kept while
            // the radios stand as the page showed them and none was clicked: read back, an OK
            // that changed nothing would replace the file's model by least squares and lose its
            // weights line.
            constexpr int Weighting_Buttons[] = {1209, 1210, 1211};
            const bool unshown = J.Control.Iwg(p) < 0 || J.Control.Iwg(p) > 2;
            const bool picked = clicked[static_cast<std::size_t>(p - 1)].any(Weighting_Buttons);
            if (!(unshown && !picked && w == S.Hub.weighting_shown[static_cast<std::size_t>(p - 1)]))
              J.Control.Iwg(p) = w - 1;
          }
          pull_kit::WDialogSelect(Dialog);
          pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
          pull_kit::WMessageEnable(pull_kit::Tab_Changed, 0);
          pull_kit::WDialogUnload(Dialog);
          return;
        }
        default: break;
      }
    }
  }
}

}  // namespace scribon
