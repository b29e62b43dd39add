/*
 * Runs two dialogs that decide which loaded profiles are drawn: a table of check boxes, and a
 * player that shows one profile at a time on a timer. Both work on the shared ProfileShown flags,
 * stay in their own message loop until closed and return at once when no profile is loaded. The
 * table's changes last, while the player puts back the flags and styles it found. The command
 * function redraws after either one, which brings the final flags to the plot.
 */
#include "graviel2006/dialogs/display_selection.h"
#include "graviel2006/graphics/dialog_messages.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/buffer_files.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/program_state.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

// Slots count from 1 and the vectors from 0, so callers pass i - 1; a negative argument would wrap
// to a huge index.
std::size_t u(int i) { return static_cast<std::size_t>(i); }

}  // namespace

void ShowProfile_Config(Graviel2006_Job& G) {
  if (G.Store.nperfiles < 1) return;
  const int id = 119, grid = 1033;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  // The PRF fields start disabled and are enabled below only once there is a PRF profile to
  // describe.
  for (int f : {1032, 1040, 1042, 1044}) pk::WDialogFieldState(f, 0);
  pk::WDialogPutString(1032, "File PRF loaded : <<< none >>> ");
  // A PRF flag left on without its slot (0) would read the name before the store (a crash): the
  // box then stays as with none loaded.
  if (G.Store.ProfilePRFloaded && G.Store.ProfilePRFactive >= 1) {
    pk::WDialogPutString(1032, "File PRF loaded : " + trim_right(Slot(G, G.Store.ProfilePRFactive).display.file_name) + " ");
    for (int f : {1032, 1040, 1042, 1044}) pk::WDialogFieldState(f, 1);
    pk::WDialogPutCheckBox(1040, G.Store.PRF_Curve_Switches[0] ? 1 : 0);
    pk::WDialogPutCheckBox(1042, G.Store.PRF_Curve_Switches[1] ? 1 : 0);
    pk::WDialogPutCheckBox(1044, G.Store.PRF_Curve_Switches[2] ? 1 : 0);
  }
  pk::WGridRows(grid, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Profile_Slot& s = Slot(G, i);
    pk::WGridLabelRow(grid, i, fixfmt::I(i, 4));
    pk::WGridPutCellString(grid, 1, i, trim_right(s.display.file_name));
    pk::WGridPutCellString(grid, 2, i, cut(s.display.kind, 10));
    pk::WGridPutCellCheckBox(grid, 3, i, G.Store.ProfileShown[u(i - 1)] ? 1 : 0);
    pk::WGridPutCellString(grid, 4, i, s.pattern.title);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    Next_Dialog_Message(G, id, type, m);
    // A close request is turned into button 2, so both ways out reach the unload after the loop.
    if (type == platform::Event_Close_Request) m.value = 2, type = platform::Event_Push_Button;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) break;
    // 1043 ticks every row and 1408 clears every row. The flags change at once, but this loop
    // redraws only on button 1; otherwise the change appears with the redraw after the dialog
    // closes.
    if (m.value == 1043 || m.value == 1408) {
      for (int i = 1; i <= G.Store.nperfiles; ++i) {
        G.Store.ProfileShown[u(i - 1)] = m.value == 1043;
        pk::WGridPutCellCheckBox(grid, 3, i, m.value == 1043 ? 1 : 0);
      }
    } else if (m.value == 1) {
      // With no PRF loaded the three boxes were never filled, and reading them would overwrite the
      // stored switches.
      if (G.Store.ProfilePRFloaded) {
        int on = 0;
        pk::WDialogGetCheckBox(1040, on), G.Store.PRF_Curve_Switches[0] = on != 0;
        pk::WDialogGetCheckBox(1042, on), G.Store.PRF_Curve_Switches[1] = on != 0;
        pk::WDialogGetCheckBox(1044, on), G.Store.PRF_Curve_Switches[2] = on != 0;
      }
      for (int i = 1; i <= G.Store.nperfiles; ++i) {
        int on = 0;
        pk::WGridGetCellCheckBox(grid, 3, i, on);
        G.Store.ProfileShown[u(i - 1)] = on != 0;
      }
      Plot_Redraw(G);
      // Selected again after the redraw, since the field calls of the next round act on the
      // selected dialog.
      pk::WDialogSelect(id);
    } else if (m.value == 40009) {
      Write_Buffer_File(G);
      pk::WDialogSelect(id);
    }
  }
  pk::WDialogUnload(id);
}

void Play_Profiles(Graviel2006_Job& G) {
  if (G.Store.nperfiles < 1) return;
  // Both copies are taken before anything is changed and written back after the loop, so the loop
  // must be left by break, not by return.
  const std::vector<bool> saved_shown = G.Store.ProfileShown;
  const auto saved_styles = G.Preferences.DisplayPreferences.ProfileStyles;
  auto& rows = G.Preferences.DisplayPreferences.ProfileStyles;
  // Every row takes the first row's style, so the curve keeps one look as the profiles follow each
  // other.
  for (std::size_t r = 1; r < rows.size(); ++r) rows[r] = rows[0];
  const int id = 147;
  const platform::Dialog_Store* const before = pk::Current_Dialog();
  const int previous = before ? before->id : 0;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WDialogRangeInteger(1221, 1, G.Store.nperfiles);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  // Lets speed, repeat and reverse take effect while the player runs; switched off again on the
  // way out.
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  // A higher speed gives a shorter timer delay: 10 gives 1000, 25 gives 400.
  int current = 1, speed = 10, delay = 10000 / speed;
  bool repeat = true, reverse = false, playing = false;
  pk::WDialogPutTrackBar(1347, speed);
  pk::WDialogPutCheckBox(1353, 1);
  pk::WDialogPutCheckBox(1355, 0);
  // Leaves exactly one flag on, that of profile k, which must lie between 1 and nperfiles because
  // its slot is read too.
  auto show = [&](int k) {
    for (int i = 1; i <= G.Store.nperfiles; ++i) G.Store.ProfileShown[u(i - 1)] = i == k;
    pk::WDialogSelect(id);
    pk::WDialogPutInteger(1221, k);
    pk::WDialogPutString(1315, trim_right(Slot(G, k).display.file_name));
    pk::WDialogPutString(1352, Slot(G, k).pattern.title);
    Plot_Redraw(G);
    pk::WDialogSelect(id);
  };
  auto halt = [&] {
    pk::WDialogFieldState(1350, 1);
    pk::WDialogFieldState(1354, 1);
    pk::WMessageTimer(0, 1);
    playing = false;
  };
  // One step; false at the end of the run without auto repeat.
  auto step = [&] {
    // With three profiles, a forward step from 3 goes to 1 under repeat; without repeat current
    // stays 3 and the result is false. Reverse mirrors this at 1.
    if (!reverse) {
      if (current < G.Store.nperfiles) return ++current, true;
      if (repeat) return current = 1, true;
    } else {
      if (current > 1) return --current, true;
      if (repeat) return current = G.Store.nperfiles, true;
    }
    return false;
  };
  show(current);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    // Expose and timer messages are handled before the test on m.dialog, which would drop any that
    // do not carry this dialog's id.
    if (type == platform::Event_Expose && m.win == 0) {
      Plot_Repaint(G);
      continue;
    }
    if (type == platform::Event_Timer && m.value == 1) {
      if (!step()) halt();
      show(current);
      continue;
    }
    if (m.dialog != id) continue;
    pk::WDialogSelect(id);
    // The dialog's cancel key (the kit's Cancel, button 2) closes it as Exit does.
    if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && m.value == 2))
      m.value = 1351, type = platform::Event_Push_Button;
    if (type == platform::Event_Field_Changed) {
      int v = 0;
      pk::WDialogGetTrackBar(1347, v);
      // A position of 0 (none the trackbar gives) would divide the delay by zero: it is ignored.
      if (v != 0 && v != speed) {
        speed = v, delay = 10000 / speed;
        // The timer is restarted only during play; when halted, the new delay waits for the next
        // start.
        if (playing) pk::WMessageTimer(delay, 1);
      }
      pk::WDialogGetCheckBox(1353, v), repeat = v != 0;
      pk::WDialogGetCheckBox(1355, v), reverse = v != 0;
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 1351) break;
    switch (m.value) {
      // Restart and single step are disabled while the timer runs, and halt enables them again.
      case 1348:
        pk::WDialogFieldState(1350, 0);
        pk::WDialogFieldState(1354, 0);
        pk::WMessageTimer(delay, 1);
        playing = true;
        break;
      case 1349: halt(); break;
      case 1350:
        halt();
        current = 1;
        show(current);
        break;
      case 1354:
        // The result can be ignored: at the end of a run without repeat, current is unchanged and
        // the same profile is shown again.
        step();
        show(current);
        break;
      default: break;
    }
  }
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  // Stops a timer that may still be running if the player was closed during play.
  pk::WMessageTimer(0, 1);
  pk::WDialogSelect(previous);
  pk::WDialogUnload(id);
  G.Store.ProfileShown = saved_shown;
  G.Preferences.DisplayPreferences.ProfileStyles = saved_styles;
}

bool Run_Display_Command(Graviel2006_Job& G, int command) {
  if (command == 40023) {
    ShowProfile_Config(G);
  } else if (command == 40158) {
    Play_Profiles(G);
  } else {
    return false;
  }
  // Runs even when the dialog returned at once; after the player it draws the restored flags and
  // styles.
  Plot_Redraw(G);
  return true;
}

}  // namespace graviel2006
