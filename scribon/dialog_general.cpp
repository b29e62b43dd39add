// General information of the job (title, kind of run, optimisation) and the options of a
// simulated-annealing job.
#include <algorithm>

#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"

namespace scribon {

namespace {

using namespace dialog_support;
using namespace pull_kit;

constexpr int General_Dialog = 103, SA_Dialog = 146;
constexpr int Max_Switches = 12;  // the switch list of the control data

const char* const Percentage_Label = "Percentage of accepted configurations for convergence:";
const char* const Step_Label = "Lowest admissible average step for convergence:";

// Rows of the switch grid for count coefficients, labelled and ticked from the switch list;
// given holds the rows given so far. The rows already given keep their ticks: ticking them again
// from the switch list would drop the ticks the user changed in the grid and has not stored.
void switch_rows(int count, int& given) {
  const int rows = std::min(count, Max_Switches);
  WGridRows(1231, rows);
  for (int i = 1; i <= rows; ++i) {
    WGridLabelRow(1231, i, "Coefficient #" + fixfmt::I(i, i < 10 ? 1 : 2));
    if (i > given)
      WGridPutCellCheckBox(1231, 1, i, tavrel::job::Current().Reader.Real_Imag_Switch[static_cast<std::size_t>(i - 1)] != 0 ? 1 : 0);
  }
  given = rows;
}

}  // namespace

void Edit_SA_Options(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  WDialogLoad(SA_Dialog);
  WDialogColour(1230, -1, 65535);
  WDialogRangeInteger(1224, 0, 10000);
  WDialogRangeInteger(1226, 0, 10000);
  WDialogRangeInteger(1227, 0, 1000);
  WDialogRangeInteger(1217, 1, 1000);
  WDialogRangeInteger(1218, 0, 10000);
  WDialogRangeInteger(1229, 0, 10000);
  WDialogRangeInteger(1029, 0, 1000000);
  WDialogRangeInteger(1230, 0, 50);
  state(1229, false);
  state(1231, false);
  switch (J.Control.NAlgor) {
    case 0: WDialogPutString(1009, Step_Label); WDialogPutOption(1220, 2); break;
    case 1: WDialogPutString(1009, Step_Label); WDialogPutOption(1220, 3); break;
    case 2: WDialogPutOption(1220, 1); break;
    default: break;
  }
  if (J.Control.InitConf == 0) WDialogPutOption(1223, 2);
  if (J.Control.InitConf == 1) WDialogPutOption(1223, 1);
  if (J.Control.ISwap != 0) {
    WDialogPutCheckBox(1228, 1);
    state(1229, true);
    WDialogPutInteger(1229, J.Control.ISwap);
  }
  WDialogPutInteger(1217, J.Control.Nsolu);
  WDialogPutInteger(1218, J.Control.Num_Ref);
  if (J.Control.Nscalef != 0) WDialogPutCheckBox(1219, 1);
  WDialogPutReal(1221, J.Control.T_ini);
  WDialogPutReal(1285, J.Control.Anneal);
  WDialogPutInteger(1224, J.Control.NumTemps);
  WDialogPutInteger(1226, J.Control.NCyclM);
  WDialogPutReal(1225, J.Control.Accept);
  WDialogPutInteger(1227, J.Control.NumThCyc);
  if (J.Reader.Seed_Random > 0) WDialogPutInteger(1029, J.Reader.Seed_Random);
  int given = 0;
  if (J.Control.Var_Real_Imag != 0) {
    WDialogPutInteger(1230, J.Control.Var_Real_Imag);
    switch_rows(J.Control.Var_Real_Imag, given);
  }
  WDialogShow(-1, -1, 0, Semi_Modeless);
  for (;;) {
    const Dialog_Event e = next_event(SA_Dialog);
    if (e.changed() && e.m.value == 1228 && e.m.value2 == 1228) {
      state(1229, get_check(1228) != 0);
    } else if (e.into(1220)) {
      WDialogPutString(1009, get_option(1220) == 1 ? Percentage_Label : Step_Label);
    } else if (e.into(1230)) {
      const int n = get_int(1230);
      state(1231, n != 0);
      if (n != 0) switch_rows(n, given);
    } else if (e.push(9)) {
      help(S, "dialog_simann.htm");
    } else if (e.push(1)) {
      switch (get_option(1220)) {
        case 1: J.Control.NAlgor = 2; break;
        case 2: J.Control.NAlgor = 0; break;
        case 3: J.Control.NAlgor = 1; break;
        default: break;
      }
      switch (get_option(1223)) {
        case 1: J.Control.InitConf = 1; break;
        case 2: J.Control.InitConf = 0; break;
        default: break;
      }
      J.Control.ISwap = get_check(1228) == 0 ? 0 : get_int(1229);
      J.Control.Num_Ref = get_int(1218);
      J.Control.Nscalef = get_check(1219) != 0 ? 1 : 0;
      J.Control.Nsolu = get_int(1217);
      J.Control.T_ini = get_real(1221, J.Control.T_ini);
      J.Control.Anneal = get_real(1285, J.Control.Anneal);
      J.Control.NumTemps = get_int(1224);
      J.Control.NCyclM = get_int(1226);
      J.Control.Accept = get_real(1225, J.Control.Accept);
      J.Control.NumThCyc = get_int(1227);
      J.Reader.Seed_Random = get_int(1029);
      const int n = get_int(1230);
      if (n > 0) {
        // A count typed and not entered again has not reached the grid: its rows past the grid
        // would be stored unticked without being shown. The grid first takes the rows of the count.
        if (std::min(n, Max_Switches) != given) switch_rows(n, given);
        J.Control.Var_Real_Imag = n;
        // The control data hold twelve switches: the rows past the twelfth are not read, reading
        // on would store past them.
        for (int i = 1; i <= std::min(n, Max_Switches); ++i) {
          int v = 0;
          WGridGetCellCheckBox(1231, 1, i, v);
          J.Reader.Real_Imag_Switch[static_cast<std::size_t>(i - 1)] = v != 0 ? 1 : 0;
        }
      }
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WDialogUnload(SA_Dialog);
}

void Edit_General_Info(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  WDialogLoad(General_Dialog);
  state(1040, false);
  std::string title = left_cut(J.Control.Title, 80);
  // The word is cut from the title moved left: cut from the title as held, a title read with
  // leading blanks would lose its first letters instead of the word (a wrong title shown, and
  // stored by OK in place of the one loaded).
  if (title.substr(0, 4) == "COMM") title = left_cut(left_cut(J.Control.Title, 150).substr(4), 80);
  WDialogPutString(1023, title);
  switch (J.Control.Cry) {
    case 0: WDialogPutRadioButton(1001); break;
    case 1: WDialogPutRadioButton(1002); break;
    case 3:
      state(1040, true);
      WDialogPutRadioButton(1003);
      break;
    case 2: info_box("Option not available in Scribon"); break;
    default: break;
  }
  if (J.Control.Opt) WDialogPutCheckBox(1038, 1);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  // A kind of run the dialog has no button for (4, the single-crystal calculations) is kept
  // unless a button is picked: the first button shown would otherwise turn the job into a powder
  // refinement on an OK that changed nothing, and the job loaded would be changed without a word.
  bool kind_picked = J.Control.Cry >= 0 && J.Control.Cry <= 3;
  for (;;) {
    const Dialog_Event e = next_event(General_Dialog);
    if (e.changed() && e.m.value == e.m.value2) {
      if (e.m.value == 1001 || e.m.value == 1002 || e.m.value == 1003) kind_picked = true;
      state(1040, get_radio(1001) == 3);
    } else if (e.push(1040)) {
      Edit_SA_Options(S);
      WDialogSelect(General_Dialog);
    } else if (e.push(9)) {
      help(S, "dialog_general.htm");
    } else if (e.push(1)) {
      const std::string text = fixfmt::trimmed(get_string(1023).substr(0, 80));
      J.Control.Title = J.Reader.Single_Layout ? "COMM " + text : text;
      switch (kind_picked ? get_radio(1001) : 0) {
        case 1: J.Control.Cry = 0; break;
        case 2: J.Control.Cry = 1; break;
        case 3: J.Control.Cry = 3; break;
        default: break;
      }
      J.Control.Opt = get_check(1038) != 0;
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(General_Dialog);
}

}  // namespace scribon
