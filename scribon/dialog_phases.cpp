// The phases of the job: the phases dialog with its navigation, adding and deleting, the
// contributions of a phase to the patterns and the symmetry of a phase.
#include <algorithm>
#include <cmath>

#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/scribon_state.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/reader/reader_data.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

using namespace dialog_support;
using namespace pull_kit;

// Lets the user edit the phases of the current job in one dialog and, opened from it, the
// contribution of a phase to each pattern in a second one. Both run an event loop that copies job
// values into widgets and reads them back straight into tavrel::job::Current(), with no working
// copy in between. The helpers act on whichever dialog or page is selected, so selecting the right
// one has to come before a load or a store. Phases and patterns count from 1, and a current phase
// of 0 means that the job has none.
constexpr int Phases_Dialog = 101, Contribution_Dialog = 168, Symmetry_Dialog = 148;
constexpr int Max_Phases = 16, Contribution_Tabs = 7;

// Kinds of calculation of the list, entry by entry (the fourteenth: symmetry modes).
const int Jbt_Values[] = {0, 1, -1, 2, -2, 3, -3, 4, 5, 10, -10, 15, -15, 6};

// Searches from the front and returns a position counted from 0, or -1 if the value is absent.
// Option lists count from 1, so callers add 1: Jbt -2 is at position 4 and becomes entry 5.
template <std::size_t N>
int index_of(const int (&values)[N], int v) {
  for (std::size_t k = 0; k < N; ++k)
    if (values[k] == v) return static_cast<int>(k);
  return -1;
}

// Keeps only the number of the phase on screen; its edited values live in the widgets until
// store() writes them to the job.
struct Phases_View {
  int cur = 0;
  // Needs cur of at least 1, since it reads the slot of that phase without a check.
  void show() {
    auto& J = tavrel::job::Current();
    const int p = cur;
    WDialogTitle("Phase Information: Phase " + left_cut(fixfmt::I(p, 1), 3));
    WDialogPutString(1239, fixfmt::trimmed(J.Control.Phase_Name(p)));
    if (const int k = index_of(Jbt_Values, J.Control.Phase_Flags(p).Jbt); k >= 0) WDialogPutOption(1270, k + 1);
    // An ATZ within 0.001 of zero counts as none: 0.0005 selects button 1205 and shows 0.0 in a
    // disabled field, and the next store() then writes exactly 0.0.
    if (std::abs(J.Control.ATZ(p)) <= 0.001) {
      WDialogPutRadioButton(1205);
      WDialogPutReal(1268, 0.0);
      state(1268, false);
    } else {
      WDialogPutRadioButton(1206);
      state(1268, true);
      WDialogPutReal(1268, J.Control.ATZ(p));
    }
  }
  void store() {
    auto& J = tavrel::job::Current();
    if (cur == 0) return;
    const int p = cur;
    // The cut to 164 characters comes before the trimming, so leading blanks count towards the
    // limit.
    J.Control.Phase_Name(p) = fixfmt::trimmed(get_string(1239).substr(0, 164));
    // An option outside 1 to 14 leaves the stored kind alone and keeps the table index in range.
    if (const int k = get_option(1270); k >= 1 && k <= 14) J.Control.Phase_Flags(p).Jbt = Jbt_Values[k - 1];
    J.Control.ATZ(p) = get_radio(1205) == 1 ? 0.0 : get_real(1268, J.Control.ATZ(p));
  }
  // 1136 and 1137 go to the first and previous phase, 1139 deletes, 1140 and 1141 go to the next
  // and last.
  static void nav(bool first_prev, bool del, bool next_last) {
    state(1136, first_prev), state(1137, first_prev), state(1139, del), state(1140, next_last), state(1141, next_last);
  }
  static void phase_fields(bool on) {
    for (int f : {1283, 1232, 1239, 1270}) state(f, on);
  }
  // Call it with a phase on screen: the first branch also takes cur 0 and would enable deletion.
  // Phase 1 of 1 gets only deletion, 2 of 3 gets every button.
  void moved() {
    const int n = tavrel::job::Current().Control.Nph;
    if (cur <= 1) nav(false, true, n > 1);
    else if (cur >= n) nav(true, true, false);
    else nav(true, true, true);
  }
};

// With one phase and one pattern the phase can only belong to that pattern, so the contribution is
// set without asking, on opening and again at OK.
void single_contribution() {
  auto& J = tavrel::job::Current();
  if (J.Control.Nph == 1 && J.Control.Pattern_Count == 1) J.Control.Contrib(1, 1) = 1;
}

}  // namespace

void Edit_Phases_Info(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  WDialogLoad(Phases_Dialog);
  Phases_View v;
  if (J.Control.Nph == 0) {
    v.cur = 0;
    Phases_View::nav(false, false, false);
    Phases_View::phase_fields(false);
    WDialogPutRadioButton(1206);
    WDialogPutReal(1268, 0.0);
  } else {
    v.cur = 1;
    Phases_View::nav(false, true, J.Control.Nph > 1);
    v.show();
  }
  // Without patterns there is nothing to contribute to, so the button that opens the contribution
  // dialog is disabled.
  if (J.Control.Pattern_Count == 0) state(1283, false);
  single_contribution();
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  for (;;) {
    const Dialog_Event e = next_event(Phases_Dialog);
    if (e.changed() && e.m.value == e.m.value2) {
      if (e.m.value == 1205) {
        WDialogPutReal(1268, 0.0);
        state(1268, false);
      } else if (e.m.value == 1206) {
        state(1268, true);
        // With no phase there is no ATZ to put: phase 0 would be read out of the array's range.
        if (v.cur > 0) WDialogPutReal(1268, J.Control.ATZ(v.cur));
      }
      continue;
    }
    if (e.type != platform::Event_Push_Button) continue;
    switch (e.m.value) {
      case 1136: case 1137: case 1140: case 1141:
        if (v.cur == 0) break;
        // Has to run before cur changes, because store() writes the widgets into the slot cur
        // names.
        v.store();
        // The moves are clamped: previous on phase 1 stays at 1, and next on phase 3 of 3 stays at
        // 3.
        v.cur = e.m.value == 1136 ? 1 : e.m.value == 1137 ? std::max(v.cur - 1, 1)
              : e.m.value == 1140 ? std::min(v.cur + 1, J.Control.Nph) : J.Control.Nph;
        v.show();
        v.moved();
        break;
      case 1138:
        // Saves the phase on screen before the view moves on; with no phase yet, store() returns
        // at once.
        v.store();
        // At 16 phases nothing is added and the view goes to the last one instead.
        if (J.Control.Nph >= Max_Phases) {
          v.cur = Max_Phases;
          v.show();
          Phases_View::nav(true, true, false);
          break;
        }
        // The new phase is the slot as the control data hold it; the list shows its first entry.
        ++J.Control.Nph;
        v.cur = J.Control.Nph;
        v.show();
        // Changes only the widget; the slot gets the matching Jbt of 0 at the next store().
        WDialogPutOption(1270, 1);
        Phases_View::nav(v.cur != 1, true, false);
        // Undoes the disabling done when the dialog had no phase to show.
        if (J.Control.Nph == 1) Phases_View::phase_fields(true);
        break;
      case 1139: {
        if (v.cur == 0) break;
        const int n = J.Control.Nph;
        // A phase before the last is deleted; for the last one only the count falls.
        if (v.cur != n) tavrel::Delete_Phase(J, v.cur);
        // Counts from n, taken before the deletion, so the total falls by exactly one whichever
        // branch ran.
        J.Control.Nph = std::max(n - 1, 0);
        const int left = J.Control.Nph;
        // Deleting phase 3 of 3 moves the view to 2, and deleting the only phase gives 0. Deleting
        // 2 of 3 keeps cur at 2, whose slot is then read again.
        if (v.cur > left) v.cur = left;
        // There is no store() first: the widgets still hold the deleted phase's values and would
        // overwrite the slot now shown.
        if (v.cur > 0) v.show();
        // The empty branch is phase 1 with others after it. It was in the same position before the
        // deletion, so its buttons already stand right.
        if (v.cur == 0) Phases_View::nav(false, false, false);
        else if (v.cur == 1 && left == 1) Phases_View::nav(false, true, false);
        else if (v.cur == 1) {
        } else if (v.cur == left) Phases_View::nav(true, true, false);
        else Phases_View::nav(true, true, true);
        if (left == 0) Phases_View::phase_fields(false);
        break;
      }
      case 1232: {
        if (v.cur == 0) break;
        int jbt = J.Control.Phase_Flags(v.cur).Jbt;
        // Takes the kind from the list as it stands, so the symmetry dialog works with the user's
        // choice even before it is stored.
        if (const int k = get_option(1270); k >= 1 && k <= 14) jbt = Jbt_Values[k - 1];
        int p = v.cur;
        Edit_Phase_Symmetry(S, p, jbt);
        WDialogSelect(Phases_Dialog);
        break;
      }
      case 1283: {
        if (v.cur == 0) break;
        // The callee takes the number by reference, so a copy keeps cur out of its reach.
        int p = v.cur;
        Edit_Pattern_Contribution(S, p);
        // The contribution dialog leaves its own windows selected; without this, later reads and
        // writes would not go to the phases dialog.
        WDialogSelect(Phases_Dialog);
        break;
      }
      case 9: help(S, "dialog_phases.htm"); break;
      case 1:
        v.store();
        single_contribution();
        WMessageEnable(Field_Changed, 0);
        WDialogUnload(Phases_Dialog);
        return;
      // Leaves without a last store(), but what navigation, adding and deleting have already
      // written to the job stays.
      case 2:
        WMessageEnable(Field_Changed, 0);
        WDialogUnload(Phases_Dialog);
        return;
      default: break;
    }
  }
}

// ---- Contributions of a phase to the patterns ----

namespace {

// The position is the offset from radio button 1301: -3 is at position 5 and belongs to button
// 1306.
const int Jtyp_Values[] = {0, 1, -1, 2, 3, -3};
// Peak shapes of the list, entry by entry; the fourteenth has no value.
const int Contribution_Npr[] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
const int Irf_Values[] = {0, -1, 1, 2, 3, 4};
// The fields that are switched together with the contribution box 1300.
const int Tab_Fields[] = {1301, 1302, 1303, 1304, 1305, 1306, 1307, 1286, 1288, 1308, 1309, 1313, 1314, 1315};
const char* const Cluster_I = " Reflections on same cluster: Condition I";
const char* const Cluster_II = " Reflections on same cluster: Condition II";

// Decides whether two labels of the page show the cluster conditions: Jvi must be 11 and Jbt 2 or
// -2.
bool cluster_phase(int p) { auto& J = tavrel::job::Current(); return J.Control.Phase_Flags(p).Jvi == 11 && std::abs(J.Control.Phase_Flags(p).Jbt) == 2; }

}  // namespace

// Fills the page the caller has selected with phase p and pattern k. Without a contribution it
// only disables the fields and puts no values.
void Load_Contribution_Tab(int& p, int& k) {
  auto& J = tavrel::job::Current();
  if (J.Control.Contrib(p, k) == 0) {
    for (int f : Tab_Fields) state(f, false);
    return;
  }
  WDialogPutCheckBox(1300, 1);
  if (const int j = index_of(Jtyp_Values, J.Control.Jtyp(p, k)); j >= 0) WDialogPutRadioButton(1301 + j);
  state(1286, false), state(1288, false);
  const int npr = J.Control.Phase_Npr(p, k);
  const int entry = index_of(Contribution_Npr, npr);
  // A shape missing from the table shows as entry 1, which the store must tell apart from a real
  // choice of that entry.
  WDialogPutOption(1307, entry >= 0 ? entry + 1 : 1);
  // Shape 8 is entry 5 of the list, the same entry the event loop tests when it switches these two
  // fields.
  if (npr == 8) state(1286, true), state(1288, true);
  const int irf = J.Control.Irf(p, k);
  if (const int j = index_of(Irf_Values, irf == -4 ? 4 : irf); j >= 0) WDialogPutOption(1308, j + 1);
  // More is kept per phase, not per pattern, so this box shows the same state on every tab of the
  // phase.
  if (J.Control.Phase_Flags(p).More == 0) {
    WDialogPutCheckBox(1568, 0);
    for (int f : {1309, 1313, 1314, 1315}) state(f, false);
    return;
  }
  WDialogPutCheckBox(1568, 1);
  WDialogPutReal(1309, J.Reader.Brind(p, k));
  // Compares the raw value, so -4 takes the other branch although the list shows it as entry 6.
  if (irf == 4) {
    WDialogPutReal(1313, J.Reader.RMua(p, k));
    WDialogPutReal(1314, J.Reader.RMub(p, k));
    WDialogPutReal(1315, J.Reader.RMuc(p, k));
  } else {
    state(1313, false);
    if (cluster_phase(p)) {
      WDialogPutString(1317, Cluster_I);
      WDialogPutString(1318, Cluster_II);
    }
    WDialogPutReal(1314, J.Reader.RMub(p, k));
    WDialogPutReal(1315, J.Reader.RMuc(p, k));
  }
}

// Expects the page of pattern k to be selected. A null clicked counts as no click, and an unticked
// contribution box clears only Contrib, leaving the other values in the job.
void Store_Contribution_Tab(int& p, int& k, const Clicked_Buttons* clicked) {
  auto& J = tavrel::job::Current();
  if (get_check(1300) == 0) {
    J.Control.Contrib(p, k) = 0;
    return;
  }
  J.Control.Contrib(p, k) = 1;
  // A kind no button shows (-2) stays while the group shows its first button and none was
  // clicked: storing 0 would change the loaded file's value without the user choosing one.
  constexpr int Jtyp_Buttons[] = {1301, 1302, 1303, 1304, 1305, 1306};
  J.Control.Jtyp(p, k) = group_value(1301, Jtyp_Values, J.Control.Jtyp(p, k), clicked && clicked->any(Jtyp_Buttons));
  // A peak shape no entry shows (13, Ikeda-Carpenter) stays while the list shows its first entry,
  // where loading left it, and no entry was picked: storing 1 would change the loaded file's
  // shape without the user choosing one, also on a tab loaded at opening that the dialog did
  // not show.
  constexpr int Shape_List[] = {1307};
  const bool shape_picked = clicked && clicked->any(Shape_List);
  if (const int j = get_option(1307);
      j >= 1 && j <= 13 && (j > 1 || shape_picked || index_of(Contribution_Npr, J.Control.Phase_Npr(p, k)) >= 0))
    J.Control.Phase_Npr(p, k) = Contribution_Npr[j - 1];
  // Integrated intensities read as -4 (with partial structure factors from a file) stay -4:
  // the list shows both as entry 6, and storing 4 would drop the factors unasked.
  if (const int j = get_option(1308); j >= 1 && j <= 6)
    if (!(j == 6 && J.Control.Irf(p, k) == -4)) J.Control.Irf(p, k) = Irf_Values[j - 1];
  // Returns before the extra values are read, so they keep what the job holds.
  if (get_check(1568) == 0) {
    J.Control.Phase_Flags(p).More = 0;
    return;
  }
  J.Control.Phase_Flags(p).More = 1;
  J.Reader.Brind(p, k) = get_real(1309, J.Reader.Brind(p, k));
  // Tests the Irf stored just above: picking entry 6 makes it 4 and field 1313 is read, while a
  // kept -4 leaves RMua alone.
  if (J.Control.Irf(p, k) == 4) J.Reader.RMua(p, k) = get_real(1313, J.Reader.RMua(p, k));
  J.Reader.RMub(p, k) = get_real(1314, J.Reader.RMub(p, k));
  J.Reader.RMuc(p, k) = get_real(1315, J.Reader.RMuc(p, k));
}

void Edit_Pattern_Contribution(Scribon_State& S, int& p) {
  auto& J = tavrel::job::Current();
  constexpr int Tab_Control = 1170, First_Tab = 216;
  WDialogLoad(Contribution_Dialog);
  WDialogTitle("Pattern Contribution Information for Phase " + fixfmt::I(p, 3));
  const int tabs = std::min(J.Control.Pattern_Count, Contribution_Tabs);
  // With 2 patterns this disables tabs 3 to 7, which are pages 218 to 222.
  for (int k = tabs + 1; k <= Contribution_Tabs; ++k) WDialogTabState(Tab_Control, First_Tab + k - 1, 0);
  // Opens on the first pattern the phase contributes to, or on 1 if there is none.
  int current = 1;
  for (int k = 1; k <= tabs; ++k)
    if (J.Control.Contrib(p, k) != 0) {
      current = k;
      break;
    }
  // Slot 0 is unused so that tab numbers index directly. The flags tell OK which pages hold values
  // of the job.
  std::array<bool, Contribution_Tabs + 1> loaded{};
  std::array<Clicked_Buttons, Contribution_Tabs + 1> clicked{};
  auto load = [&](int k) {
    WDialogSelect(First_Tab + k - 1);
    Load_Contribution_Tab(p, k);
    loaded[static_cast<std::size_t>(k)] = true;
  };
  load(current);
  // load() leaves the page selected, so the dialog itself is selected again before it is shown.
  WDialogSelect(Contribution_Dialog);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Tab_Changed, 1);
  for (;;) {
    const Dialog_Event e = next_event(Contribution_Dialog, {216, 217, 218, 219, 220, 221, 222});
    if (e.type == platform::Event_Tab_Changed) {
      int left = e.m.value - First_Tab + 1;
      const int entered = e.m.value2 - First_Tab + 1;
      // The page being left is stored before the entered one is loaded, so that a change to the
      // shared More flag already shows there.
      if (left >= 1 && left <= tabs) {
        WDialogSelect(e.m.value);
        Store_Contribution_Tab(p, left, &clicked[static_cast<std::size_t>(left)]);
      }
      if (entered >= 1 && entered <= tabs) {
        load(entered);
        current = entered;
      }
      continue;
    }
    if (e.changed()) {
      int page = 0;
      // The tab control sits on the main dialog, which must be selected to ask for the current
      // page; the page is then selected for the field reads below.
      WDialogSelect(Contribution_Dialog);
      WDialogGetTab(Tab_Control, page);
      WDialogSelect(page);
      // Remembers the click per tab, so the store can tell a deliberate choice of a first entry
      // from one that loading left there.
      if (const int t = page - First_Tab + 1; t >= 1 && t <= tabs) clicked[static_cast<std::size_t>(t)].note(e);
      const int f = e.m.value2;
      auto reflection_list = [&] {
        if (get_option(1308) == 6) {
          state(1313, true);
          WDialogPutString(1317, "Factor for excluding reflections [ < Factor * Sigma(I)]: ");
          WDialogPutString(1318, "Weights are divide by reduced Chi**2 of precedent cycle: ");
        } else {
          state(1313, false);
          if (cluster_phase(p)) {
            WDialogPutString(1317, Cluster_I);
            WDialogPutString(1318, Cluster_II);
          }
        }
      };
      if (f == 1300 && e.m.value == 1300) {
        const bool on = get_check(1300) != 0;
        // Switches every field alike, so those that depend on the peak shape or the reflection
        // list have to be set again afterwards.
        for (int t : Tab_Fields) state(t, on);
        if (on) {
          const bool numerical = get_option(1307) == 5;
          state(1286, numerical), state(1288, numerical);
          reflection_list();
        }
      } else if (f == 1307 && e.m.value == 1307) {
        const bool numerical = get_option(1307) == 5;
        state(1286, numerical), state(1288, numerical);
      } else if (f == 1308 && e.m.value == 1308) {
        reflection_list();
      } else if (f == 1568 && e.m.value == 1568) {
        if (get_check(1568) == 0) {
          info_box("Disabling this option could be affect other options. See the manual");
          WDialogSelect(page);
          for (int t : {1309, 1313, 1314, 1315}) state(t, false);
        } else {
          state(1309, true), state(1314, true), state(1315, true);
          state(1313, get_option(1308) == 6);
        }
      }
      continue;
    }
    if (e.push(9)) {
      help(S, "dialog_phapatcontrib.htm");
    } else if (e.push(1)) {
      // Skips pages that were never loaded, since their widgets do not hold the pattern's values
      // and would replace them.
      for (int k = 1; k <= tabs; ++k)
        if (loaded[static_cast<std::size_t>(k)]) {
          WDialogSelect(First_Tab + k - 1);
          Store_Contribution_Tab(p, k, &clicked[static_cast<std::size_t>(k)]);
        }
      break;
    } else if (e.push(2)) {
      // Nothing more is stored, but tabs already left during the session keep what was written
      // then.
      break;
    }
  }
  WMessageEnable(Tab_Changed, 0);
  WDialogUnload(Contribution_Dialog);
}

}  // namespace scribon
