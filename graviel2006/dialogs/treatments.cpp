/*
 * Edits the loaded profiles through dialogs: excluded regions, deletion, order, offsets, scaling,
 * stepwise shifts and normalisation to a common monitor. Run_Treatment_Command starts one
 * operation, shows its message when the status is not 0 and refreshes the plot. The operations
 * change slots 1 to nperfiles in place. Offset and scaling share run_tick_dialog, which on success
 * leaves its dialog loaded so that the caller can read the numbers and unload it. When the manual
 * box is on they change no data; the ticks stay in the job and MoveMode hands the work to the
 * mouse.
 */
#include "graviel2006/dialogs/treatments.h"
#include "graviel2006/graphics/dialog_messages.h"
#include "graviel2006/text_helpers.h"
#include "graviel2006/io/preferences.h"

#include <algorithm>
#include <limits>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

std::string kind10(const Profile_Display_Record& r) { return cut(r.kind, 10); }

// Rows of these kinds are locked in the offset and scaling dialogs, and tick_all passes over them
// there.
bool is_prf(const Profile_Display_Record& r) {
  const std::string k = profile_kind(r);
  return k == "PRF" || k == "MONO";
}

std::size_t u(int i) { return static_cast<std::size_t>(i); }

// The next push button of dialog id (a close request counts as button 2); repaint requests of
// the main window are served meanwhile.
int next_button(Graviel2006_Job& G, int id) {
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Expose && m.win == 0) {
      Plot_Repaint(G);
      continue;
    }
    // Closing the window is handled like the cancel button, so the callers need no separate case
    // for it.
    if (type == platform::Event_Close_Request && m.dialog == id) return 2;
    if (type == platform::Event_Push_Button && m.dialog == id) {
      // The grid and field calls carry no dialog number and work on the selected dialog, so it is
      // selected again before the caller goes on.
      pk::WDialogSelect(id);
      return m.value;
    }
  }
}

// Loads and selects the dialog but does not display it: callers fill the fields first and then
// call WDialogShow.
void show_semi_modeless(int id) {
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
}

// Fills one row per profile with its box unticked. A tick column of 3 means that column 2 shows
// the kind. With prf_locked the boxes of PRF and MONO rows are switched off. The dialog holding
// the grid must be selected.
void fill_tick_grid(Graviel2006_Job& G, int grid, int tick_column, bool prf_locked) {
  pk::WGridRows(grid, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    pk::WGridLabelRow(grid, i, fixfmt::I(i, 4));
    pk::WGridPutCellString(grid, 1, i, trim_right(Slot(G, i).display.file_name));
    if (tick_column == 3) pk::WGridPutCellString(grid, 2, i, kind10(Slot(G, i).display));
    pk::WGridPutCellCheckBox(grid, tick_column, i, 0);
    if (prf_locked && is_prf(Slot(G, i).display)) pk::WGridStateCell(grid, tick_column, i, 0);
  }
}

// Locked rows are skipped, so "tick all" cannot select a profile the user is not able to tick by
// hand.
void tick_all(Graviel2006_Job& G, int grid, int column, int value, bool prf_locked) {
  for (int i = 1; i <= G.Store.nperfiles; ++i)
    if (!(prf_locked && is_prf(Slot(G, i).display))) pk::WGridPutCellCheckBox(grid, column, i, value);
}

// Element i - 1 belongs to profile i, and any value other than 0 means ticked.
std::vector<int> read_ticks(Graviel2006_Job& G, int grid, int column) {
  std::vector<int> t(u(G.Store.nperfiles), 0);
  for (int i = 1; i <= G.Store.nperfiles; ++i) pk::WGridGetCellCheckBox(grid, column, i, t[u(i - 1)]);
  return t;
}

// Recomputes the limits from the data, within both npts and the length of y. With no points ymin
// keeps the largest float and ymax its negative, an inverted range.
void y_extremes(Diffraction_Pattern& p) {
  p.ymin = std::numeric_limits<float>::max(), p.ymax = -std::numeric_limits<float>::max();
  for (int k = 0; k < p.npts && k < static_cast<int>(p.y.size()); ++k)
    p.ymin = std::min(p.ymin, p.y[u(k)]), p.ymax = std::max(p.ymax, p.y[u(k)]);
}

void x_extremes(Diffraction_Pattern& p) {
  p.xmin = std::numeric_limits<float>::max(), p.xmax = -std::numeric_limits<float>::max();
  for (int k = 0; k < p.npts && k < static_cast<int>(p.x.size()); ++k)
    p.xmin = std::min(p.xmin, p.x[u(k)]), p.xmax = std::max(p.xmax, p.x[u(k)]);
}

// The common frame of the offset and scaling dialogs.
struct Tick_Dialog {
  // check is the box for manual work, and fields holds the number fields that are usable only
  // while that box is off.
  int id, grid, check;
  // The order matters: scale_profiles reads them as reference, present value and new value.
  std::vector<int> fields;
  std::string none_message;
};

// Returns true only on OK with at least one profile ticked; the dialog is then still loaded, and
// the caller must unload it after reading the fields. On false it is already unloaded, status is
// -1 and message says why.
bool run_tick_dialog(Graviel2006_Job& G, const Tick_Dialog& d, bool& manual, std::vector<int>& ticks, int& status, std::string& message) {
  show_semi_modeless(d.id);
  fill_tick_grid(G, d.grid, 3, true);
  // Manual work is the starting state, so the number fields begin switched off.
  manual = true;
  for (int f : d.fields) pk::WDialogFieldState(f, 0);
  pk::WMessageEnable(pk::Field_Changed, 1);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    Next_Dialog_Message(G, d.id, type, m);
    // Just a change of the check box itself matters here; it switches the number fields on or off
    // at once.
    if (type == platform::Event_Field_Changed && m.value == d.check && m.value2 == d.check) {
      int on = 1;
      pk::WDialogGetCheckBox(d.check, on);
      manual = on != 0;
      for (int f : d.fields) pk::WDialogFieldState(f, manual ? 0 : 1);
      continue;
    }
    // A close request is rewritten as button 2, so that both take the cancel path below.
    if (type == platform::Event_Close_Request) type = platform::Event_Push_Button, m.value = 2;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 1332 || m.value == 1333) {
      tick_all(G, d.grid, 3, m.value == 1332 ? 1 : 0, true);
    } else if (m.value == 2) {
      status = -1, message = "Cancelled";
      break;
    } else if (m.value == 1) {
      int on = 1;
      // The box is read once more on OK, so the result does not depend on a change message having
      // arrived.
      pk::WDialogGetCheckBox(d.check, on);
      manual = on != 0;
      status = 0;
      ticks = read_ticks(G, d.grid, 3);
      if (std::none_of(ticks.begin(), ticks.end(), [](int t) { return t != 0; })) {
        status = -1, message = d.none_message;
        break;
      }
      // Field-changed messages are switched off on both ways out, here and after the loop.
      pk::WMessageEnable(pk::Field_Changed, 0);
      return true;  // the dialog stays loaded for the caller to read its fields
    }
  }
  pk::WMessageEnable(pk::Field_Changed, 0);
  pk::WDialogUnload(d.id);
  return false;
}

}  // namespace

// Gives callers outside this source the same waiting loop, with repaints served and a close
// request returned as 2.
int Wait_Dialog_Button(Graviel2006_Job& G, int id) { return next_button(G, id); }

// Adds one region to each ticked profile. status stays -1 until the regions are stored, so
// cancelling, a bad range and an empty selection all count as failures, told apart by message.
void Add_Excluded_Region(Graviel2006_Job& G, double from, double to, int& status, std::string& message) {
  status = -1;
  message.clear();
  // This dialog can be opened from within another one, such as the list of regions, so the number
  // of the selected dialog is kept and selected again at the end.
  const platform::Dialog_Store* const before = pk::Current_Dialog();
  const int previous = before ? before->id : 0;
  show_semi_modeless(121);
  // The two limits may be passed in either order. The menu passes 0 and 0, which the test below
  // refuses until the user has entered a real range.
  pk::WDialogPutReal(1225, std::min(from, to));
  pk::WDialogPutReal(1224, std::max(from, to));
  fill_tick_grid(G, 1228, 3, false);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    const int b = next_button(G, 121);
    if (b == 1332 || b == 1333) {
      tick_all(G, 1228, 3, b == 1332 ? 1 : 0, false);
      continue;
    }
    if (b == 2) {
      message = "Cancelled";
      break;
    }
    if (b != 1) continue;
    double lo = 0, hi = 0;
    pk::WDialogGetReal(1225, lo);
    pk::WDialogGetReal(1224, hi);
    if (lo >= hi) {
      message = "ERROR: minimal X value >= maximal X value";
      break;
    }
    const std::vector<int> ticks = read_ticks(G, 1228, 3);
    if (std::none_of(ticks.begin(), ticks.end(), [](int t) { return t != 0; })) {
      message = "ERROR: No profile selected to add excluded region";
      break;
    }
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      if (!ticks[u(i - 1)]) continue;
      Profile_Display_Record& r = Slot(G, i).display;
      // A profile with no room left is reported and skipped, while the other ticked ones still get
      // the region and the status is still 0.
      if (r.nexcl >= Max_Excluded_Regions) {
        Show_Error_Box("Profile No " + fixfmt::I(i, 5) + " has too many Excluded Regions");
        continue;
      }
      // With nexcl = 2 the limits go into element 2 and become region 3. Regions are neither
      // sorted nor merged.
      r.excl_min[u(r.nexcl)] = lo;
      r.excl_max[u(r.nexcl)] = hi;
      ++r.nexcl;
    }
    status = 0;
    break;
  }
  pk::WDialogSelect(previous);
  pk::WDialogUnload(121);
}

// Each node carries a number that Admin_Excluded_Regions decodes: i * 1000 for profile i, i * 1000
// + j for its region j, and -1 for the placeholder line. Region 2 of profile 3 is 3002. The tree
// is cleared first, so the function can be called again after a change.
void Fill_Excluded_Region_Tree(Graviel2006_Job& G) {
  pk::WDialogClearField(1319);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Profile_Display_Record& r = Slot(G, i).display;
    const int node = pk::WDialogPutTreeNode(1319, 0, trim_right(r.file_name), i * 1000);
    if (r.nexcl == 0) pk::WDialogPutTreeNode(1319, node, "No excluded regions", -1);
    for (int j = 1; j <= r.nexcl; ++j)
      pk::WDialogPutTreeNode(1319, node,
                             "(" + fixfmt::I(j, j >= 100 ? 3 : 2) + ")" + fixfmt::F(r.excl_min[u(j - 1)], 12, 4) + " /" +
                                 fixfmt::F(r.excl_max[u(j - 1)], 12, 4),
                             i * 1000 + j);
  }
}

// Keeps the tree, the plot and the records in step: after each change renew builds the tree again
// from the records and redraws.
void Admin_Excluded_Regions(Graviel2006_Job& G) {
  show_semi_modeless(110);
  Fill_Excluded_Region_Tree(G);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  auto confirm = [](const std::string& text) {
    pk::WMessageBox(platform::Buttons_OK_Cancel, platform::Icon_Question, 1, text, "Confirmation....");
    return pk::WInfoDialog(pk::Exit_Button) == 1;
  };
  auto renew = [&G] {
    // Dialog 110 must be selected before the tree is filled, because the filling names the field
    // but not the dialog.
    pk::WDialogSelect(110);
    Fill_Excluded_Region_Tree(G);
    Plot_Redraw(G);
  };
  for (;;) {
    const int b = next_button(G, 110);
    if (b == 1 || b == 2) break;
    if (b == 1324) {
      int status = -1;
      std::string message;
      Add_Excluded_Region(G, 0, 0, status, message);
      pk::WDialogSelect(110);
      if (status == 0) renew();
      else if (message != "Cancelled") Show_Error_Box(message);
    } else if (b == 1322) {
      int node = 0, data = 0;
      pk::WDialogGetTreeNode(1319, node, data);
      // No selection and the placeholder line (-1) have nothing to delete.
      if (node == 0 || data <= 0) continue;
      // 3002 gives profile 3, region 2; 3000 gives region 0, which stands for the whole profile.
      const int i = data / 1000, j = data % 1000;
      if (i < 1 || i > G.Store.nperfiles) continue;
      Profile_Display_Record& r = Slot(G, i).display;
      if (r.nexcl == 0) continue;
      if (j >= 1 && j <= r.nexcl) {
        if (!confirm("Do you want to delete the excluded region\rNo " + fixfmt::I(j, 3) + " of profile: " + trim_right(r.file_name) + " ?"))
          continue;
        // The later regions move down one place: deleting region 2 of 4 puts 3 into 2 and 4 into
        // 3. The lowered count then hides the old last entry.
        for (int k = j; k < r.nexcl; ++k) r.excl_min[u(k - 1)] = r.excl_min[u(k)], r.excl_max[u(k - 1)] = r.excl_max[u(k)];
        --r.nexcl;
      } else if (j == 0) {
        if (!confirm("Do you want to delete ALL excluded regions\rof profile: " + trim_right(r.file_name) + " ?")) continue;
        r.nexcl = 0;
        r.excl_min.fill(0.0), r.excl_max.fill(0.0);
      }
      renew();
    } else if (b == 1323) {
      // Answering anything but OK goes back to the loop with nothing changed.
      if (!confirm("Do you want to delete ALL excluded regions\rof ALL profiles?")) continue;
      for (int i = 1; i <= G.Store.nperfiles; ++i) {
        Profile_Display_Record& r = Slot(G, i).display;
        r.nexcl = 0;
        r.excl_min.fill(0.0), r.excl_max.fill(0.0);
      }
      renew();
    }
  }
  pk::WDialogUnload(110);
}

// Removes the ticked profiles after a confirmation. Profiles of any kind can be ticked here, as no
// row is locked.
void Delete_Profiles(Graviel2006_Job& G) {
  show_semi_modeless(138);
  pk::WGridRows(1220, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Profile_Slot& s = Slot(G, i);
    pk::WGridLabelRow(1220, i, fixfmt::I(i, 4));
    pk::WGridPutCellString(1220, 1, i, trim_right(s.display.file_name));
    pk::WGridPutCellCheckBox(1220, 2, i, 0);
    pk::WGridPutCellString(1220, 3, i, kind10(s.display));
    pk::WGridPutCellString(1220, 4, i, trim_right(s.pattern.scat_var));
    pk::WGridPutCellString(1220, 5, i, trim_right(s.pattern.title));
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    const int b = next_button(G, 138);
    if (b == 1409 || b == 1410) {
      tick_all(G, 1220, 2, b == 1409 ? 1 : 0, false);
      continue;
    }
    if (b == 2) break;
    if (b != 1) continue;
    const std::vector<int> ticks = read_ticks(G, 1220, 2);
    const int n_ticked = static_cast<int>(std::count_if(ticks.begin(), ticks.end(), [](int t) { return t != 0; }));
    // OK without a tick just closes the dialog.
    if (n_ticked == 0) break;
    std::string text = "The following profiles will be delete:\r\r";
    for (int i = 1; i <= G.Store.nperfiles; ++i)
      if (ticks[u(i - 1)]) text += trim_right(Slot(G, i).display.file_name) + "\r";
    text += "\rAre you sure?";
    text = cut(text, 500);
    pk::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Exclamation, 2, text, "Warning");
    // Any answer but yes returns to the dialog, which is still loaded with its ticks.
    if (pk::WInfoDialog(pk::Exit_Button) != 1) {
      pk::WDialogSelect(138);
      continue;
    }
    // With nothing left to keep, the general closing routine is used and the menus are set for an
    // empty store, so no slots need to be moved.
    if (n_ticked == G.Store.nperfiles) {
      pk::WDialogUnload(138);
      Close_All_Profiles(G);
      Set_Menus_None(G);
      return;
    }
    // Ticked slots move to the end by exchanges of neighbours: the kept ones keep their order.
    std::vector<int> t = ticks;
    // The ticks are exchanged together with the slots, so each flag stays with its profile. With B
    // and D ticked, A B C D becomes A C B D. As many passes as profiles are enough to bring any
    // ticked slot behind the kept ones.
    for (int pass = 1; pass <= G.Store.nperfiles; ++pass)
      for (int i = 1; i < G.Store.nperfiles; ++i)
        if (t[u(i - 1)] && !t[u(i)]) {
          std::swap(Slot(G, i), Slot(G, i + 1));
          std::swap(t[u(i - 1)], t[u(i)]);
        }
    // The freed slots at the end are reset so that no old data stays in them. With 5 profiles and
    // 2 ticked these are slots 4 and 5.
    for (int i = G.Store.nperfiles - n_ticked + 1; i <= G.Store.nperfiles; ++i) {
      Init_Pattern(Slot(G, i).pattern);
      Init_Profile_Record(Slot(G, i).display);
    }
    // The count is lowered last, because the loops above still need the old number.
    G.Store.nperfiles -= n_ticked;
    break;
  }
  pk::WDialogUnload(138);
}

// Orders the slots by a key per profile, taken from the grid: the temperature or a custom number.
// The dialog stays open, so several sorts can follow each other.
void Sort_Profiles(Graviel2006_Job& G) {
  show_semi_modeless(142);
  auto fill = [&G] {
    pk::WGridRows(1290, G.Store.nperfiles);
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      pk::WGridLabelRow(1290, i, fixfmt::I(i, 4));
      pk::WGridPutCellString(1290, 1, i, trim_right(Slot(G, i).display.file_name));
      pk::WGridPutCellString(1290, 2, i, trim_right(Slot(G, i).pattern.title));
      pk::WGridPutCellReal(1290, 3, i, Slot(G, i).pattern.t_sample);
      // The custom number starts as the present position, so the user only has to edit the rows
      // that should move.
      pk::WGridPutCellReal(1290, 4, i, i);
    }
  };
  fill();
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    const int b = next_button(G, 142);
    if (b == 1 || b == 2) break;
    if (b != 1320) continue;
    int by = 3, order = 1;
    pk::WDialogGetRadioButton(1020, by);
    pk::WDialogGetRadioButton(1229, order);
    std::vector<double> key(u(G.Store.nperfiles));
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      // Stored values serve as a start, then the grid cells, which may have been edited, replace
      // them. Edited temperatures act as keys only and are not written to the profiles.
      double temp = Slot(G, i).pattern.t_sample, custom = i;
      pk::WGridGetCellReal(1290, 3, i, temp);
      pk::WGridGetCellReal(1290, 4, i, custom);
      key[u(i - 1)] = by == 4 ? custom : temp;
    }
    Sort_Profile_Slots(G, order == 2 ? 2 : 1, key);
    // The rows are filled again to match the new order; the custom numbers restart at 1 and edited
    // temperatures show their stored values again.
    fill();
    Plot_Redraw(G);
    pk::WDialogSelect(142);
  }
  pk::WDialogUnload(142);
}

// With manual on, only the ticks are returned and no profile is moved. Otherwise dx and dy from
// the dialog are added to the ticked profiles.
void Offset_Align_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message) {
  status = -1;
  message.clear();
  if (!run_tick_dialog(G, {105, 1340, 1343, {1341, 1342}, "No files have been selected for offset/align. Operation cancelled"},
                       manual, ticks, status, message))
    return;
  if (!manual) {
    double dx = 0, dy = 0;
    pk::WDialogGetReal(1341, dx);
    pk::WDialogGetReal(1342, dy);
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      if (!ticks[u(i - 1)]) continue;
      Profile_Slot& s = Slot(G, i);
      for (int k = 0; k < s.pattern.npts; ++k) s.pattern.x[u(k)] += dx, s.pattern.y[u(k)] += dy;
      // A constant moves the extremes by the same amount, so the limits are shifted without a new
      // search.
      s.pattern.xmin += dx, s.pattern.xmax += dx, s.pattern.ymin += dy, s.pattern.ymax += dy;
      // The excluded regions move with x, so they keep covering the same points; dy does not
      // concern them.
      for (int j = 0; j < s.display.nexcl; ++j) s.display.excl_min[u(j)] += dx, s.display.excl_max[u(j)] += dx;
    }
  }
  pk::WDialogUnload(105);
}

namespace {

// Applies a linear map to one axis that leaves the reference r in place and takes the present
// value p to the new value n.
void scale_profiles(Graviel2006_Job& G, bool x_axis, bool& manual, std::vector<int>& ticks, int& status, std::string& message) {
  status = -1;
  message.clear();
  const Tick_Dialog d = x_axis ? Tick_Dialog{154, 1416, 1417, {1418, 1419, 1420},
                                             "No files have been selected for scaling X. Operation cancelled"}
                               : Tick_Dialog{152, 1412, 1411, {1413, 1414, 1415},
                                             "No files have been selected for scaling Y. Operation cancelled"};
  if (!run_tick_dialog(G, d, manual, ticks, status, message)) return;
  if (!manual) {
    double r = 0, p = 0, n = 0;
    pk::WDialogGetReal(d.fields[0], r);
    pk::WDialogGetReal(d.fields[1], p);
    pk::WDialogGetReal(d.fields[2], n);
    if (p == r) {
      // The factor would divide by zero: nothing is scaled.
      status = -1;
      message = "The present value equals the reference: scaling impossible";
      pk::WDialogUnload(d.id);
      return;
    }
    // For r = 10, p = 20 and n = 30: f = 2 and b = -10, so 10 stays at 10 and 20 goes to 30. With
    // r = 0 the map is a plain factor n / p.
    const double f = (n - r) / (p - r), b = r * (p - n) / (p - r);
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      if (!ticks[u(i - 1)]) continue;
      Profile_Slot& s = Slot(G, i);
      std::vector<double>& v = x_axis ? s.pattern.x : s.pattern.y;
      for (int k = 0; k < s.pattern.npts; ++k) v[u(k)] = v[u(k)] * f + b;
      if (x_axis) {
        s.pattern.xmin = s.pattern.xmin * f + b, s.pattern.xmax = s.pattern.xmax * f + b;
        // Excluded regions are given in x, so they go through the same map there and are left
        // alone when y is scaled.
        for (int j = 0; j < s.display.nexcl; ++j)
          s.display.excl_min[u(j)] = s.display.excl_min[u(j)] * f + b,
          s.display.excl_max[u(j)] = s.display.excl_max[u(j)] * f + b;
      } else {
        s.pattern.ymin = s.pattern.ymin * f + b, s.pattern.ymax = s.pattern.ymax * f + b;
      }
    }
  }
  pk::WDialogUnload(d.id);
}

}  // namespace

void Scale_X_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message) {
  scale_profiles(G, true, manual, ticks, status, message);
}

void Scale_Y_Profiles(Graviel2006_Job& G, bool& manual, std::vector<int>& ticks, int& status, std::string& message) {
  scale_profiles(G, false, manual, ticks, status, message);
}

// Spreads the profiles in steps: profile i is moved by i - 1 times the offset, so the first one
// stays in place. The offsets in the store are the total already applied, and entering 0 and 0
// takes the profiles back.
void Shift_Profiles(Graviel2006_Job& G, int& status, std::string& message) {
  status = -1;
  if (G.Store.ProfilePRFloaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  pk::WDialogLoad(143);
  pk::WDialogSelect(143);
  pk::WDialogPutReal(1334, G.Store.Shift_Offsets[0]);
  pk::WDialogPutReal(1335, G.Store.Shift_Offsets[1]);
  pk::WDialogPutReal(1336, G.Store.Shift_Offsets[0]);
  pk::WDialogPutReal(1337, G.Store.Shift_Offsets[1]);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    message = "Cancelled";
    pk::WDialogUnload(143);
    return;
  }
  double sx = 0, sy = 0;
  pk::WDialogGetReal(1334, sx);
  pk::WDialogGetReal(1335, sy);
  pk::WDialogUnload(143);
  // Only the difference to the applied offset is added. Going from 0.5 to 0.8 gives dx = 0.3, so
  // profile 3 moves by 0.6 and stands 1.6 from its start.
  const double dx = sx - G.Store.Shift_Offsets[0], dy = sy - G.Store.Shift_Offsets[1];
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    Profile_Slot& s = Slot(G, i);
    const double ax = (i - 1) * dx, ay = (i - 1) * dy;
    for (int k = 0; k < s.pattern.npts; ++k) s.pattern.x[u(k)] += ax, s.pattern.y[u(k)] += ay;
    for (int j = 0; j < s.display.nexcl; ++j) s.display.excl_min[u(j)] += ax, s.display.excl_max[u(j)] += ax;
    x_extremes(s.pattern);
    y_extremes(s.pattern);
  }
  // Stored after the data has moved, so that the next call starts from what is really applied.
  G.Store.Shift_Offsets = {sx, sy};
  status = 0;
}

// Scales each profile to a common monitor value. Monitors of 1000 and 3000 suggest 2000, which
// gives the factors 2 and 0.667.
void Normalize_Profiles(Graviel2006_Job& G, int& status, std::string& message) {
  status = -1;
  if (G.Store.ProfilePRFloaded) {
    message = "Profile PRF in memory. Operation not permitted";
    return;
  }
  if (!G.Store.Multi_File_Set_Loaded) {
    message = "Normalization impossible: non-uniform profiles";
    return;
  }
  double sum = 0;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    // All monitors are tested before any profile is changed, so a refusal leaves the data
    // untouched and the division below does not meet a zero monitor.
    if (Slot(G, i).pattern.monitor < 1.0) {
      message = "Normalization impossible: some profile has no valid monitor";
      return;
    }
    sum += Slot(G, i).pattern.monitor;
  }
  // Since accepted monitors are at least 1, the floor matters only with no profiles: 0 / 0 is NaN
  // there, and std::max then keeps 1.0.
  const double average = std::max(1.0, sum / G.Store.nperfiles);
  pk::WDialogLoad(146);
  pk::WDialogSelect(146);
  pk::WDialogPutReal(1345, average);
  pk::WDialogPutReal(1346, average);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    message = "Cancelled";
    pk::WDialogUnload(146);
    return;
  }
  double m = average;
  pk::WDialogGetReal(1346, m);
  pk::WDialogUnload(146);
  // A value below 1 is not used; the average takes its place.
  if (m < 1.0) m = average;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    Diffraction_Pattern& p = Slot(G, i).pattern;
    const double f = m / p.monitor;
    for (int k = 0; k < p.npts; ++k) p.y[u(k)] *= f;
    y_extremes(p);
  }
  status = 0;
}

void Run_Treatment_Command(Graviel2006_Job& G, int command) {
  int status = 0;
  std::string message;
  bool manual = false;
  auto show = [&] {
    // A cancelled operation and an empty message stay silent.
    if (status != 0 && trim(message) != "Cancelled" && !message.empty()) Show_Error_Box(message);
  };
  auto remake = [&G] { Plot_ReMake(G); };
  switch (command) {
    case Cmd::Admin_Excluded:
      Admin_Excluded_Regions(G);
      remake();
      break;
    case Cmd::Insert_Excluded:
      Add_Excluded_Region(G, 0, 0, status, message);
      show();
      // A new region needs the plot to be remade only when the ExclIgnoreSides preference is set;
      // otherwise a redraw is enough.
      if (status == 0) G.Preferences.DisplayPreferences.ExclIgnoreSides ? remake() : Plot_Redraw(G);
      break;
    case Cmd::Delete:
      Delete_Profiles(G);
      remake();
      break;
    case Cmd::Sorting:
      Sort_Profiles(G);
      Plot_Redraw(G);
      break;
    case Cmd::Offset_Align:
    case Cmd::Scaling_X:
    case Cmd::Scaling_Y:
      // The ticks live in the job because manual work goes on after the dialog has closed. They
      // are reset to one 0 per profile first, so cancelling leaves nothing ticked.
      G.Treatments.TickedProfiles.assign(u(G.Store.nperfiles), 0);
      if (command == Cmd::Offset_Align) Offset_Align_Profiles(G, manual, G.Treatments.TickedProfiles, status, message);
      else if (command == Cmd::Scaling_X) Scale_X_Profiles(G, manual, G.Treatments.TickedProfiles, status, message);
      else Scale_Y_Profiles(G, manual, G.Treatments.TickedProfiles, status, message);
      if (manual && status == 0) G.Store.MoveMode = command == Cmd::Offset_Align ? 3 : command == Cmd::Scaling_X ? 5 : 4;
      show();
      // Picking on the graph: the mouse routine of the mode finishes the operation.
      if (status == 0 && manual) {
        G.Store.MoveMode = command == Cmd::Offset_Align ? 3 : command == Cmd::Scaling_X ? 5 : 4;
        if (command != Cmd::Offset_Align)
          Set_Status(G, 1, command == Cmd::Scaling_X ? "Select pivot reference point to scaling X"
                                                  : "Select pivot reference point to scaling Y");
      }
      Plot_Redraw(G);
      break;
    case Cmd::Shift:
    case Cmd::Normalize:
      if (command == Cmd::Shift) Shift_Profiles(G, status, message);
      else Normalize_Profiles(G, status, message);
      show();
      // The data changes only with status 0, so a refused or cancelled command leaves the plot as
      // it is.
      if (status == 0) remake();
      break;
    default:
      break;
  }
}

}  // namespace graviel2006
