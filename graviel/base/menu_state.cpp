// Menu and tool-bar state (menu_state.h).
#include "graviel/base/menu_state.h"

#include "graviel/base/macros.h"
#include "graviel/job/graviel_job.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

// Greys, enables and checks menu items by command number and shows or hides tool-bar buttons, from
// the flags and counts held in the job. Lists and inclusive ranges of commands go through one
// setter, while popups and buttons go straight to push_kit. One routine sets a fixed starting
// state; another walks numbered steps over what is loaded and writes some items several times, so
// the last write decides. Greying leaves an item's check mark as it was, whereas enabling clears
// it. The tool-bar toggles keep their shown or hidden state in the job.
void update_menu_item(int command, int state) {
  push_kit::Grey_Menu_Item(command, state == Item_Greyed);
  if (state != Item_Greyed) push_kit::Check_Menu_Item(command, state == Item_Checked);
}

namespace {

// Both ends are included: 119 to 123 sets five items. A range whose from exceeds its to sets
// nothing.
void set_range(int from, int to, int state) {
  for (int c = from; c <= to; ++c) update_menu_item(c, state);
}
void grey(std::initializer_list<int> items) {
  for (int c : items) update_menu_item(c, Item_Greyed);
}
void enable(std::initializer_list<int> items) {
  for (int c : items) update_menu_item(c, Item_Enabled);
}
void enable_if(int c, bool on) { update_menu_item(c, on ? Item_Enabled : Item_Greyed); }
// The flag has the opposite sense to enable_if: true greys the popup. Check marks are not
// involved, so this bypasses update_menu_item.
void popup(int id, bool greyed) { push_kit::Grey_Menu_Item(id, greyed); }

void buttons(std::initializer_list<int> commands, bool shown) {
  for (int c : commands)
    push_kit::update_toolbar_item(c, shown ? push_kit::Toolbar_Item_Shown : push_kit::Toolbar_Item_Hidden);
}

}  // namespace

// Takes no job, as the states are fixed. Several steps of modification_menus write their items
// only when a condition holds, so an item greyed here stays grey until such a step enables it.
void redefinition_menus() {
  enable({110});
  grey({113, 114, 116, 117});
  popup(Popup_Save_Data_As, true);
  popup(Popup_Save_Graphics_As, true);
  set_range(119, 123, Item_Greyed);
  grey({125, 126});
  enable({127, 128, 129});
  grey({130});
  set_range(132, 134, Item_Greyed);
  set_range(201, 205, Item_Greyed);
  grey({213, 216, 217, 218});
  set_range(207, 211, Item_Greyed);
  set_range(306, 311, Item_Greyed);
  grey({316});
  set_range(302, 305, Item_Greyed);
  set_range(401, 408, Item_Greyed);
  set_range(415, 417, Item_Greyed);
  set_range(410, 414, Item_Greyed);
  set_range(501, 512, Item_Greyed);
  set_range(601, 605, Item_Greyed);
  popup(Popup_Smoothing, true);
  set_range(608, 613, Item_Greyed);
  set_range(616, 620, Item_Greyed);
  grey({626});
  // Greying menu item 612 does not reach its tool-bar button, which is hidden by a call of its
  // own.
  buttons({612}, false);
  grey({606, 607, 621, 622});
  set_range(701, 709, Item_Greyed);
  set_range(800, 806, Item_Greyed);
  grey({820});
  set_range(807, 819, Item_Greyed);
}

// The order of the steps matters, since a later one may overrule an earlier one. With Npat 3 and
// an MPD file, step 3 enables 113, then step 5 greys it again unless nb_section_to_plot is 1. A
// step without an else leaves its items in the state they had before the call.
void modification_menus(Graviel_Job& G) {
  const bool tavrel = G.Plot_State.prof_fit_type.Tavrel;
  // 1
  if (G.Plot_State.Npat >= 1) {
    enable({115, 116, 117, 127, 128, 129, 130, 16385});
    popup(Popup_Save_Data_As, false);
    popup(Popup_Save_Graphics_As, false);
    popup(Popup_Export_Graphics, false);
    set_range(119, 122, Item_Enabled);
    enable({125, 126});
    set_range(132, 134, Item_Enabled);
    // Overrules the enabling of 117 just above: with sup 0 and three patterns to plot it ends
    // grey.
    enable_if(117, G.Plot_State.sup == 1 || G.Plot_State.nb_pattern_to_plot == 1);
  }
  // 2
  if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.data_2theta && G.Plot_State.X_space != 1) grey({121, 122});
  // 3
  if (G.Plot_State.Npat > 1) enable({113});
  // 4
  if (G.Menu_State.corvek_calcul) enable({125, 126});
  // 5
  if (G.Plot_State.file_type.MPD) {
    enable({114});
    enable_if(113, G.Menu_State.nb_section_to_plot == 1);
  }
  // 6
  if (G.Plot_State.Npat >= 1) {
    enable({201, 202, 213});
    for (int c : {216, 217, 218, 219}) enable_if(c, G.Plot_State.X_space == 1);
  }
  // 7
  if (G.Plot_State.Npat >= 2) {
    enable({204, 207, 208, 209, 210});
    enable_if(211, !G.Plot_State.file_type.CVX);
  }
  // 8
  enable_if(203, G.Plot_State.X_space == 1 && G.Plot_State.data_2theta);
  enable({205});
  // 9
  enable_if(213, !G.Plot_State.file_type.MPD);
  // 10
  enable_if(216, !tavrel);
  // 11
  set_range(306, 311, Item_Enabled);
  enable({316});
  set_range(302, 305, Item_Enabled);
  // 12
  if (!G.Plot_State.file_type.MIC) {
    set_range(401, 408, Item_Enabled);
    set_range(410, 414, Item_Enabled);
    // Takes 401 back out of the range just enabled unless exactly one pattern is loaded.
    if (G.Plot_State.Npat != 1) grey({401});
    for (int c : {415, 416, 417}) enable_if(c, G.Plot_State.peak_search || G.Plot_State.background_search);
  }
  // 13
  enable_if(501, !tavrel);
  // 14
  if (!G.Plot_State.file_type.MIC) {
    // Three outcomes: greyed for single-crystal data not plotted by plot_intensity_stl, enabled
    // when X_space is 1, and otherwise left as they were.
    if (G.Data_Import.single_crystal_prf && !G.Data_Import.plot_intensity_stl)
      set_range(502, 507, Item_Greyed);
    else if (G.Plot_State.X_space == 1)
      set_range(502, 507, Item_Enabled);
    if (G.Plot_State.nb_pattern_to_plot != 1)
      grey({512});
    else if (G.Plot_State.data_2theta)
      enable({512});
  }
  // 15
  if (G.Menu_State.WHP_plot) {
    // WHP_plot is tested first and wins if both flags are set. With neither set, 508 to 511 keep
    // their state.
    grey({508});
    if (G.Plot_State.nb_pattern_to_plot == 1) enable({509});
    enable({510});
    grey({511});
  } else if (G.Menu_State.ASS_plot) {
    enable({508});
    grey({509, 510});
    if (G.Plot_State.nb_pattern_to_plot == 1) enable({511});
  }
  // 16
  if (!G.Plot_State.file_type.MIC) {
    enable_if(601, G.Plot_State.nb_pattern_to_plot >= 2);
    enable_if(603, G.Plot_State.nb_pattern_to_plot >= 2);
    enable_if(602, G.Plot_State.nb_pattern_to_plot == 2);
    enable({604, 608, 609});
    if (G.Plot_State.nb_pattern_to_plot == 1) {
      enable({605});
      popup(Popup_Smoothing, false);
      enable({606, 607});
      set_range(601, 612, Item_Enabled);
      enable({616});
      set_range(617, 620, Item_Enabled);
      enable({627});
      buttons({612}, true);
      // The range above has enabled 612 and its button is shown; both are withdrawn here unless
      // the file is Corvek or X_space is 1, 6 or 7. With X_space 2 and no Corvek file, 612 ends
      // grey and hidden.
      if (!(G.Plot_State.file_type.Corvek || G.Plot_State.X_space == 1 || G.Plot_State.X_space == 6 || G.Plot_State.X_space == 7)) {
        grey({612});
        buttons({612}, false);
      }
      enable({621, 622});
    } else {
      grey({605});
      popup(Popup_Smoothing, true);
      grey({610, 611, 612, 616});
      set_range(617, 620, Item_Greyed);
      grey({627});
      buttons({612}, false);
      grey({621, 622});
    }
    enable_if(613, G.Plot_State.file_type.CVX || G.Menu_State.corvek_calcul);
    grey({626});
  }
  // 17
  if (G.Plot_State.file_type.MIC) enable_if(626, G.Plot_State.Npat == 1);
  // 18
  if (tavrel || G.Plot_State.prof_fit_type.JANA2000_2006) {
    set_range(701, 706, Item_Enabled);
    // The same pair of flags that greys 502 to 507 in step 14 enables 707 here.
    enable_if(707, G.Data_Import.single_crystal_prf && !G.Data_Import.plot_intensity_stl);
    enable({708, 709});
  }
  // 19
  enable_if(800, G.Plot_State.nb_pattern_to_plot == 1 || G.Plot_State.file_type.RIETVELD);
  // 20
  enable_if(801, G.Plot_State.file_type.MIC || G.Plot_State.file_type.RIETVELD || G.Plot_State.peak_search || G.Plot_State.file_type.CVX || G.Menu_State.reflexion_file);
  // 21
  enable_if(802, G.Plot_State.X_space == 1 && G.Plot_State.data_2theta && (G.Plot_State.file_type.RIETVELD || G.Plot_State.file_type.CVX || G.Plot_State.peak_search));
  // 22
  update_menu_item(803, G.Text_Fonts.legend_filename.write ? Item_Checked : Item_Enabled);
  // 23
  set_range(804, 806, Item_Enabled);
  enable({820});
  set_range(807, 818, Item_Enabled);
  // 819 is left out of the range above because it also needs the hkl indices to be written;
  // without them it keeps its earlier state.
  if (G.Plot_State.indices_hkl.write) enable({819});
}

// A toggle: each call inverts the stored flag, so two calls restore the bar.
void modif_powder_toolbar(Graviel_Job& G) {
  const bool show = !G.Menu_State.powder_toolbar_enabled;
  // Buttons 10 to 22 of the powder tool bar: commands 2001 to 2012 and the separator after them.
  for (int position = 10; position <= 22; ++position)
    push_kit::update_toolbar_item(Powder_Toolbar, position, show ? push_kit::Toolbar_Item_Shown : push_kit::Toolbar_Item_Hidden);
  G.Menu_State.powder_toolbar_enabled = show;
}

void set_powder_toolbar(Graviel_Job&) { push_kit::Show_Toolbar(Powder_Toolbar, 1); }

void set_single_crystal_toolbar(Graviel_Job&) { push_kit::Show_Toolbar(Single_Crystal_Toolbar, 1); }

// Toggles one pair of buttons. Trailing blanks in kind are dropped, but leading blanks and
// capitals are not adapted: "hkl " matches, "HKL" does not.
void modif_toolbar(Graviel_Job& G, const std::string& kind) {
  const std::string k = trim(kind);
  bool* flag = nullptr;
  int a = 0, b = 0;
  if (k == "hkl") {
    flag = &G.Menu_State.hkl_buttons;
    a = 2013;
    b = 2014;
  } else if (k == "prf") {
    flag = &G.Plot_State.PRF_buttons;
    a = 2015;
    b = 2016;
  } else if (k == "dist") {
    flag = &G.Menu_State.dist_buttons;
    a = 2018;
    b = 2019;
  } else {
    // An unknown kind must leave here, as flag is still null and would be dereferenced below.
    return;
  }
  *flag = !*flag;
  // Uses the flag after its inversion: from false, "dist" stores true and shows 2018 and 2019.
  buttons({a, b}, *flag);
}

}  // namespace graviel
