// The event loop, the window and mouse handlers, the menu and toolbar commands and the redo
// sequences of both views.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>

#include "math/ksx_math_3d.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "text/run_files.h"
#include "text/window/ksx_message_window.h"
#include "zendrel/zendrel_init.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_plot.h"
#include "zendrel/zendrel_proc.h"

namespace zendrel {

namespace {

namespace PK = pull_kit;
using Vec3 = std::array<double, 3>;

// The reflection window leaves itself the current window: the main window's views draw again
// into the main window.
void main_window_current() {
  // Both calls are needed: the first makes window 0 current, the second directs the drawing to it.
  PK::WindowSelect(0);
  PK::IGrSelect(PK::Target_Window, 0);
}

// The mark is kept in two places, the menu and S.Window.Checked. Item_Checked reads the map, and
// several commands decide by it whether to act, so a mark set through WMenuSetState alone would
// leave them working from the old state.
void check(Zendrel_State& S, int id, bool on) {
  S.Window.Checked[id] = on;
  PK::WMenuSetState(id, 2, on ? 1 : 0);
}
// The same pairing as in check, for the enabled state that Item_Enabled reports.
void enable(Zendrel_State& S, int id, bool on) {
  S.Window.Enabled[id] = on;
  PK::WMenuSetState(id, 1, on ? 1 : 0);
}

// Slot 2 is set to 0 before the wanted toolbar goes in; with id 0 it is left at that, which is how
// close_file takes the view toolbar away.
void toolbar_slot2(int id) {
  PK::WMenuToolbar(0, 2);
  if (id) PK::WMenuToolbar(id, 2);
}

// Replaces the lattice view's bitmap by one of the main window's present drawable size. A handle
// of 0 or less means there is no bitmap to destroy. The window is selected before its size is
// read, and a width or height of 0 is raised to 1.
void new_bitmap(Zendrel_State& S) {
  if (S.View_3D.Bitmap_3D > 0) PK::WBitmapDestroy(S.View_3D.Bitmap_3D);
  PK::IGrSelect(PK::Target_Window, 0);
  const int w = std::max(1, PK::WInfoDrawable(1)), h = std::max(1, PK::WInfoDrawable(2));
  PK::WBitmapCreate(S.View_3D.Bitmap_3D, w, h);
}

// The handle goes to 0 as well, so a second call does nothing and EVENTO_EXPOSE, which tests for a
// handle above 0, does not put a destroyed bitmap on the screen.
void destroy_bitmap(Zendrel_State& S) {
  if (S.View_3D.Bitmap_3D > 0) PK::WBitmapDestroy(S.View_3D.Bitmap_3D);
  S.View_3D.Bitmap_3D = 0;
}

// The smaller of the declared count and the entries held, or 0 without a list: nref 500 with 480
// entries gives 480.
int reflection_count(Zendrel_State& S) { return S.Job.Reflections.refl ? std::min<int>(S.Job.Reflections.nref, static_cast<int>(S.Job.Reflections.refl->size())) : 0; }

// Switches the plane plot to one of the three axis views. The id must be View_A, View_B or View_C,
// since at() throws for another one. View_B, for example, takes the plane of (1,0,0) and (0,0,1)
// and sets View_Axis to 2, so the second index becomes the layer that Up and Down step.
void axis_view(Zendrel_State& S, int id) {
  static const std::map<int, std::pair<std::array<Vec3, 2>, int>> views{
      {Cmd::View_A, {{Vec3{0, 1, 0}, Vec3{0, 0, 1}}, 1}},
      {Cmd::View_B, {{Vec3{1, 0, 0}, Vec3{0, 0, 1}}, 2}},
      {Cmd::View_C, {{Vec3{1, 0, 0}, Vec3{0, 1, 0}}, 3}}};
  const auto& v = views.at(id);
  S.View_2D.Plane_Basis = {v.first[0], v.first[1]};
  S.View_2D.View_Axis = v.second;
  // The four plane choices exclude each other, so one loop sets the new mark and clears the rest,
  // View_User included.
  for (int other : {Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::View_User}) check(S, other, other == id);
  // View_User disables these three; coming back to an axis view gives them back.
  for (int e : {Cmd::Up, Cmd::Down, Cmd::Recip_Cell}) enable(S, e, true);
  REDO_PLOT_2D(S);
}

void open_file(Zendrel_State& S) {
  SELECT_FILE(S);
  LOAD_JOB(S);
}

// Declared ahead because LOAD_JOB needs it for a refused file, while the definition stands in the
// second unnamed namespace below.
void close_file(Zendrel_State& S);

}  // namespace

// Reads the job and opens it in the view its geometry asks for: -1 gives the plane plot, other
// values the lattice view. Each branch first brings menu marks, toolbar and view flags into step,
// then builds the points, sets the scale and draws.
void LOAD_JOB(Zendrel_State& S) {
  READ_INPUT_FILE(S);
  if (S.Run.File_Refused) {
    // The last job ends as on Close: its crystal is not drawn on as if the refused file were it.
    close_file(S);
    return;
  }
  if (S.Run.Error_Flag) return;
  // The last job's points, plane and layer go: each view below builds its own for this job, and a
  // view that does not would otherwise draw the last crystal's.
  S.Points.Plane_Refl_List = {};
  S.Points.Plane_Refl_XY.clear();
  S.Points.Num_Reflec = 0;
  S.Points.Reflec_Cart.clear();
  S.Points.Reflec_Hkl.clear();
  S.Points.Reflec_Inside.clear();
  S.View_2D.View_Axis = 0;
  S.View_2D.Layer = {};
  if (S.Job.Geometry == -1) {
    // A lattice view of the last job ends here: its bitmap would otherwise be put over the plane
    // plot of this one.
    S.View_3D.View_3D_On = false;
    destroy_bitmap(S);
    check(S, Cmd::View_3D, false);
    // A job of this geometry can be shown both ways, so both view commands are enabled; the
    // lattice branch below disables View_2D.
    for (int id : {Cmd::Close, Cmd::Print, Cmd::View_2D, Cmd::View_3D}) enable(S, id, true);
    check(S, Cmd::View_2D, true);
    toolbar_slot2(Toolbar_2D);
    for (int id : {Cmd::View_A, Cmd::View_B, Cmd::View_User}) check(S, id, false);
    check(S, Cmd::View_C, true);
    enable(S, Cmd::ED_Angles, false);
    WRITE_CELL_STATUSBAR(S.Job.Current_Cell);
    WRITE_SPGR_STATUSBAR(S.Job.Space_Group);
    S.View_2D.View_2D_On = true;
    // The first plane is that of View_C, in agreement with the mark set above: the layer is the
    // third index and starts at 0.
    S.View_2D.Plane_Basis = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    S.View_2D.View_Axis = 3;
    S.View_2D.Layer = {};
    // The plane list comes first because the scale and the plot are made from it; an error in it
    // ends the loading before anything is drawn.
    LIST_REFLEC_PLANE(S, S.View_2D.Plane_Basis[0], S.View_2D.Plane_Basis[1], S.Job.Dmin);
    if (S.Run.Error_Flag) return;
    REFLEC_OBS_LIMITS(S);
    SET_SCALE_LIMITS(S);
    if (reflection_count(S) >= 1) {
      S.View_2D.Show_Points_3D = true;
      check(S, Cmd::Observed, true);
      check(S, Cmd::I_Obs, true);
    }
    DRAW_PLOT(S);
    return;
  }
  enable(S, Cmd::Close, true);
  enable(S, Cmd::Print, true);
  enable(S, Cmd::View_2D, false);
  enable(S, Cmd::View_3D, true);
  check(S, Cmd::View_3D, true);
  S.View_2D.View_2D_On = false;
  S.View_3D.View_3D_On = true;
  toolbar_slot2(Toolbar_3D);
  // The four flags stand for Rot_XY, Rot_Z, Translate and Zoom, in that order. EVENTO_MOUSEMOVE
  // reads them by position, and the menu mark has to name the same mode.
  S.View_3D.Mouse_Mode = {true, false, false, false};
  check(S, Cmd::Rot_XY, true);
  WRITE_CELL_STATUSBAR(S.Job.Current_Cell);
  WRITE_SPGR_STATUSBAR(S.Job.Space_Group);
  // Points come from the ED planes in an ED job and from REFLEC_ANG_3D otherwise. No rotation is
  // passed here, unlike in REDO_PLOT_3D, which hands over Cell_Rotation.
  if (S.Job.ED_Mode) {
    S.View_2D.Show_Points_3D = true;
    enable(S, Cmd::ED_Angles, true);
    GEN_CARTESIAN_ED(S, S.Job.ED_Planes, S.Job.Num_ED_Planes, S.Job.Dmin);
  } else {
    REFLEC_ANG_3D(S);
  }
  RECIP_CELL_3D(S);
  SET_SCALE_LIMITS(S);
  // The bitmap is made before the drawing, at the size the window has now; EVENTO_EXPOSE later
  // puts it back on the screen without drawing the lattice again.
  new_bitmap(S);
  if (S.Points.Reflec_Capacity > 0) {
    S.View_2D.Show_Points_3D = true;
    check(S, Cmd::Observed, true);
    check(S, Cmd::I_Obs, true);
  }
  DRAW_PLOT_3D(S);
}

namespace {

// Returns the program to the state without a job, for the Close command and for a file that
// LOAD_JOB finds refused. The menu marks are put right first, then the bitmap is destroyed while
// its handle is still in the state, and the resets and the logo come last.
void close_file(Zendrel_State& S) {
  S.Run.Input_File.clear();
  S.Run.Export_Stem.clear();
  enable(S, Cmd::Close, false);
  enable(S, Cmd::Print, false);
  for (int id : {Cmd::View_2D, Cmd::View_3D}) {
    check(S, id, false);
    enable(S, id, false);
  }
  toolbar_slot2(0);
  // The reset clears the flags behind these toggles and choices: their check marks follow, or a
  // view left checked would refuse its command after the next Open (an item already checked does
  // nothing) and a toggle would show a state the view has not.
  for (int id : {Cmd::Observed, Cmd::Absences, Cmd::Recip_Cell, Cmd::Circles_Toggle, Cmd::I_Obs, Cmd::I_Calc,
                 Cmd::I_Diff, Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::View_User, Cmd::Rot_XY, Cmd::Rot_Z,
                 Cmd::Translate, Cmd::Zoom})
    if (Item_Checked(S, id)) check(S, id, false);
  Clear_Status_Values();
  destroy_bitmap(S);
  INIT_DISPLAY(S);
  INIT_GLOBAL_PARAMETERS(S);
  WRITE_LOGO_ZENDREL(S);
}

// Draws the plot into an export file or to the printer. A driver of 0 keeps the device already
// selected, and an empty file name stands for the printer, for which neither the clash test nor
// the written test reports anything.
void hardcopy(Zendrel_State& S, int driver, const std::string& file) {
  // An export onto the job file open (a link to it, another name of it) would lose the job.
  if (const std::string clash = file_units::open_file_clash_text({S.Run.Input_File}, file); !file.empty() && !clash.empty()) {
    // The refusal comes before any device is selected or file opened, so the job file is still
    // whole when the message appears.
    KSX_Message_Window::Show_Error_Box(" => Error writing file: " + file + " (" + clash + ")");
    return;
  }
  if (driver) PK::IGrHardCopySelect(1, driver);
  if (driver == 11) PK::IGrHardCopyOptions(27, 2);
  PK::IGrHardCopyOptions(5, 1);
  // The hardcopy starts here and ends with the "S" call; DRAW_PLOT has to stand between the two
  // for its output to reach the file.
  PK::IGrHardCopy(file);
  DRAW_PLOT(S);
  PK::IGrHardCopy("S");
  // An export file that could not be written is said so, with the system's reason.
  if (!file.empty() && !PK::Hardcopy_Written()) {
    const std::string& reason = platform::Write_Error_Text;
    KSX_Message_Window::Show_Error_Box(" => Error writing file: " + file + (reason.empty() ? "" : " (" + reason + ")"));
  }
  // The lattice view comes back on the screen.
  if (S.View_3D.View_3D_On && S.View_3D.Bitmap_3D > 0) DRAW_PLOT_3D(S);
}

// The export files are named after the job file (its name without extension), since no command
// fills the export stem; without a job they are named "zendrel".
std::string export_stem(Zendrel_State& S) {
  // The extension is cut only when its dot lies after the first character of the name.
  // "runs/job.dat" gives "runs/job", while ".dat" keeps its leading dot and "runs.v2/job" the dot
  // of its directory.
  std::string stem = S.Run.Export_Stem;
  if (stem.find_first_not_of(' ') == std::string::npos) {
    stem = S.Run.Input_File;
    const std::size_t dot = file_names::last_dot(stem);
    if (dot != std::string::npos && dot > file_names::name_start(stem)) stem.erase(dot);
    if (stem.find_first_not_of(' ') == std::string::npos) stem = "zendrel";
  }
  // Trailing blanks go. The stem has at least one other character by now, so the search cannot
  // fail.
  return stem.substr(0, stem.find_last_not_of(' ') + 1);
}

// The handle is entered in Editor_Windows so that a close request for it closes the editor and not
// the program. A handle still at 0 or below means no window was opened. Window 0 is made current
// again at the end, or later window calls would go to the editor.
void open_editor(Zendrel_State& S, const std::string& file) {
  int handle = -1;
  PK::WindowOpenChild(handle, PK::Child_Window{"Zendrel ASCII Editor", -1, -1, 600, 500});
  if (handle <= 0) return;
  S.Window.Editor_Windows[handle] = true;
  PK::WindowSelect(handle);
  PK::WEditFile(file, 1, 0);
  PK::WindowSelect(0);
}

// The new value is taken from the menu mark and not from the flag, so the two agree afterwards
// even if they differed before.
void toggle(Zendrel_State& S, int id, bool& flag) {
  flag = !Item_Checked(S, id);
  check(S, id, flag);
}

void undo_zoom(Zendrel_State& S) {
  for (auto& cell : S.View_3D.Cell_Axes_View)
    for (auto& p : cell)
      for (double& c : p) c /= S.View_3D.Zoom_3D;
  S.View_3D.Zoom_3D = 1.0;
}

// With neither view on it does nothing, so the dialogs can call it when no job is loaded.
void redo_active(Zendrel_State& S) {
  if (S.View_2D.View_2D_On) REDO_PLOT_2D(S);
  else if (S.View_3D.View_3D_On) REDO_PLOT_3D(S);
}

}  // namespace

// An item whose mark was not set yet counts as unchecked.
bool Item_Checked(Zendrel_State& S, int id) {
  auto it = S.Window.Checked.find(id);
  return it != S.Window.Checked.end() && it->second;
}
void Set_Item_Checked(Zendrel_State& S, int id, bool on) { check(S, id, on); }

// The opposite default to Item_Checked: an item not in the map counts as enabled, so START_LOOP
// has to enter just those that begin disabled.
bool Item_Enabled(Zendrel_State& S, int id) {
  auto it = S.Window.Enabled.find(id);
  return it == S.Window.Enabled.end() || it->second;
}

// Lists the current plane again after a change of cell, group, limits or axis, then scales and
// draws it. After an error the last plot stays on the screen.
void REDO_PLOT_2D(Zendrel_State& S) {
  LIST_REFLEC_PLANE(S, S.View_2D.Plane_Basis[0], S.View_2D.Plane_Basis[1], S.Job.Dmin);
  if (S.Run.Error_Flag) return;
  SET_SCALE_LIMITS(S);
  DRAW_PLOT(S);
}

// Builds the lattice view again after a change to the job. GET_ROTMAT runs first because the ED
// and angle branches place their points with Cell_Rotation, which keeps the orientation the user
// has turned to.
void REDO_PLOT_3D(Zendrel_State& S) {
  GET_ROTMAT(S);
  if (S.Job.ED_Mode) GEN_CARTESIAN_ED(S, S.Job.ED_Planes, S.Job.Num_ED_Planes, S.Job.Dmin, S.View_3D.Cell_Rotation);
  else if (S.Job.Angles_Mode) REFLEC_ANG_3D(S, S.View_3D.Cell_Rotation);
  else LIST_REFLEC_3D(S);
  SET_SCALE_LIMITS(S);
  new_bitmap(S);
  DRAW_PLOT_3D(S);
}

void EVENTO_MENU(Zendrel_State& S, int id) {
  // Cleared for each command, so that only Exit leaves a 1 here for HANDLE_MESSAGE to end the loop
  // on.
  S.Run.Exit_Request = 0;
  if (id < 40005 || id > 40122) return;
  switch (id) {
    case Cmd::About: ABOUT(); break;
    case Cmd::Open: open_file(S); break;
    case Cmd::Export_PS: hardcopy(S, 2, export_stem(S) + ".ps"); break;
    case Cmd::Export_EMF: hardcopy(S, 11, export_stem(S) + ".emf"); break;
    case Cmd::Print: {
      // The current device, as the options dialog leaves it: the kit takes the file that dialog
      // chose when the hardcopy starts (blank for the printer).
      std::string name;
      PK::WHardCopyOptions(name);
      // Trailing blanks are cut. For a wholly blank name the search returns npos, npos + 1 wraps
      // to 0, and the empty name that results means the printer.
      hardcopy(S, 0, name.substr(0, name.find_last_not_of(' ') + 1));
      break;
    }
    case Cmd::Close: close_file(S); break;
    case Cmd::Res_Circles_Dialog: {
      const double before = S.Job.Dmin;
      DIALOG_RESOLUTION_CIRCLES(S);
      // The plane is listed again only if the dialog moved the limit by more than 0.01. From 1.00
      // to 1.20 the list is rebuilt; from 1.00 to 1.005 the plot is just drawn again with the
      // circles as they now are.
      if (std::fabs(S.Job.Dmin - before) > 0.01) {
        LIST_REFLEC_PLANE(S, S.View_2D.Plane_Basis[0], S.View_2D.Plane_Basis[1], S.Job.Dmin);
        if (S.Run.Error_Flag) return;
        SET_SCALE_LIMITS(S);
      }
      DRAW_PLOT(S);
      break;
    }
    case Cmd::I_Obs:
    case Cmd::I_Calc:
    case Cmd::I_Diff:
      S.View_2D.Intensity_Kind = id == Cmd::I_Obs ? 0 : id == Cmd::I_Calc ? 1 : 2;
      for (int other : {Cmd::I_Obs, Cmd::I_Calc, Cmd::I_Diff}) check(S, other, other == id);
      DRAW_PLOT(S);
      break;
    case Cmd::Open_Editor: {
      // The buffer keeps its value between uses; a cancelled selector leaves it as it was.
      PK::WSelectFile("All files|*.*|", 0, S.Window.Editor_File, "Editing-a-File");
      if (S.Window.Editor_File.find_first_not_of(' ') != std::string::npos) open_editor(S, S.Window.Editor_File);
      break;
    }
    case Cmd::Edit_Input: open_editor(S, S.Run.Input_File); break;
    case Cmd::Change_Cells:
      if (DIALOG_CELL(S) == 0) redo_active(S);
      break;
    case Cmd::Change_Group:
      if (DIALOG_SPACEGROUP(S) == 0) redo_active(S);
      break;
    case Cmd::Change_Dmin: {
      const int r = DIALOG_DMIN(S);
      // The zoom is taken back whatever the dialog returned, and before the redo, so the new
      // lattice is drawn with axes at factor 1.
      undo_zoom(S);
      // With no file loaded there is nothing to recompute.
      if (r == 0) redo_active(S);
      break;
    }
    case Cmd::Limits_XYZ: {
      const int r = DIALOG_LIMITS_XYZ(S);
      undo_zoom(S);
      if (r == 0) redo_active(S);
      break;
    }
    case Cmd::Dynamic_Cell: DIALOG_DYNAMIC_CELL(S); break;
    case Cmd::ED_Angles:
      DIALOG_ED_ANGLES(S);
      S.Dialogs.ED_Angles_Open = true;
      break;
    case Cmd::Determine_Cell: {
      // The result flag is not used and nothing is redrawn: the search reports on standard output.
      bool ok = false;
      SEARCH_SHORTEST_VECTORS(S, ok);
      break;
    }
    case Cmd::View_A:
    case Cmd::View_B:
    case Cmd::View_C:
      if (!Item_Checked(S, id)) axis_view(S, id);
      break;
    case Cmd::View_User: {
      // Choosing the user's plane a second time leaves it for View_C, and axis_view enables again
      // what is disabled below.
      if (Item_Checked(S, Cmd::View_User)) {
        axis_view(S, Cmd::View_C);
        break;
      }
      for (int other : {Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::Recip_Cell}) check(S, other, false);
      check(S, Cmd::View_User, true);
      // Up and Down step a layer along View_Axis, which belongs to the axis views and has no
      // meaning for a plane of the user's own.
      enable(S, Cmd::Up, false);
      enable(S, Cmd::Down, false);
      if (S.View_3D.Cell_Shown[0]) S.View_3D.Cell_Shown[0] = false;
      // With 40109 unchecked the grid's flag goes off too: the grid is drawn from the plane basis
      // of the last axis view, which the user's plane does not change, so it would be the cell of
      // another plane drawn over this one (a plainly wrong figure).
      S.View_2D.Show_Cell = false;
      enable(S, Cmd::Recip_Cell, false);
      const int r = VIEW_ZONE_AXIS(S);
      if (r == 0) {
        const auto& b1 = S.View_2D.Zone_Axis.basis_1;
        const auto& b2 = S.View_2D.Zone_Axis.basis_2;
        LIST_REFLEC_PLANE(S, {double(b1[0]), double(b1[1]), double(b1[2])}, {double(b2[0]), double(b2[1]), double(b2[2])}, S.Job.Dmin);
        if (S.Run.Error_Flag) return;
      }
      SET_SCALE_LIMITS(S);
      DRAW_PLOT(S);
      break;
    }
    case Cmd::Up:
    case Cmd::Down:
      // The test also guards the index below: View_Axis is 0 when no axis view has been set, and 0
      // - 1 would lie outside the array.
      if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis < 4) {
        const std::size_t a = static_cast<std::size_t>(S.View_2D.View_Axis - 1);
        // The step stops at the layer limits, row 0 being the lowest and row 1 the highest. At
        // layer 4 with a highest layer of 4, Up gives min(5, 4) and stays at 4.
        S.View_2D.Layer[a] = id == Cmd::Up ? std::min(S.View_2D.Layer[a] + 1, S.View_2D.Layer_Limits[1][a]) : std::max(S.View_2D.Layer[a] - 1, S.View_2D.Layer_Limits[0][a]);
        DRAW_PLOT(S);
      }
      break;
    case Cmd::Circles_Toggle:
      toggle(S, id, S.View_2D.Show_Res_Circles);
      DRAW_PLOT(S);
      break;
    case Cmd::Absences:
      toggle(S, id, S.View_2D.Show_Absences);
      DRAW_PLOT(S);
      break;
    case Cmd::Observed:
      toggle(S, id, S.View_2D.Show_Points_3D);
      if (S.View_2D.View_2D_On) DRAW_PLOT(S);
      if (S.View_3D.View_3D_On) DRAW_PLOT_3D(S);
      break;
    case Cmd::Recip_Cell:
      if (!Item_Checked(S, id)) {
        check(S, id, true);
        S.View_2D.Show_Cell = true;
        // In the lattice view the first cell and the cells dialog go along with the mark, both
        // here and when it is cleared.
        if (S.View_3D.View_3D_On) {
          S.View_3D.Cell_Shown[0] = true;
          S.Dialogs.Cells_Dialog_Open = true;
          DIALOG_RECIP_CELLS(S);
        }
      } else {
        check(S, id, false);
        S.View_2D.Show_Cell = false;
        if (S.View_3D.View_3D_On) {
          S.View_3D.Cell_Shown[0] = false;
          // The dialog is unloaded only while its flag says it is open.
          if (S.Dialogs.Cells_Dialog_Open) {
            PK::WDialogUnload(106);
            S.Dialogs.Cells_Dialog_Open = false;
          }
        }
      }
      if (S.View_2D.View_2D_On) DRAW_PLOT(S);
      if (S.View_3D.View_3D_On) DRAW_PLOT_3D(S);
      break;
    case Cmd::View_2D:
      // The mark decides, not the view flag: a view left checked by mistake could not be chosen
      // any more.
      if (Item_Checked(S, id)) break;
      destroy_bitmap(S);
      S.View_2D.View_2D_On = true;
      S.View_3D.View_3D_On = false;
      check(S, Cmd::View_2D, true);
      check(S, Cmd::View_3D, false);
      toolbar_slot2(Toolbar_2D);
      if (reflection_count(S) >= 1) {
        S.View_2D.Show_Points_3D = true;
        check(S, Cmd::Observed, true);
      }
      INIT_DISPLAY(S);
      REDO_PLOT_2D(S);
      break;
    case Cmd::View_3D:
      if (Item_Checked(S, id)) break;
      S.View_2D.View_2D_On = false;
      S.View_3D.View_3D_On = true;
      check(S, Cmd::View_2D, false);
      check(S, Cmd::View_3D, true);
      toolbar_slot2(Toolbar_3D);
      S.View_3D.Mouse_Mode = {true, false, false, false};
      check(S, Cmd::Rot_XY, true);
      // From here the steps follow the order LOAD_JOB uses: points, cell axes, scale, bitmap,
      // drawing.
      LIST_REFLEC_3D(S);
      RECIP_CELL_3D(S);
      SET_SCALE_LIMITS(S);
      new_bitmap(S);
      if (S.Points.Reflec_Capacity > 0) {
        S.View_2D.Show_Points_3D = true;
        check(S, Cmd::Observed, true);
      }
      DRAW_PLOT_3D(S);
      break;
    case Cmd::Exit: S.Run.Exit_Request = 1; break;
    case Cmd::Rot_XY:
    case Cmd::Rot_Z:
    case Cmd::Translate:
    case Cmd::Zoom: {
      if (Item_Checked(S, id)) break;
      // The ids are in the order of the Mouse_Mode flags, so position m serves both. Translate
      // gives {false, false, true, false}.
      const std::array<int, 4> modes{Cmd::Rot_XY, Cmd::Rot_Z, Cmd::Translate, Cmd::Zoom};
      for (std::size_t m = 0; m < 4; ++m) {
        S.View_3D.Mouse_Mode[m] = modes[m] == id;
        check(S, modes[m], modes[m] == id);
      }
      break;
    }
    case Cmd::New_Centre: {
      const std::array<int, 4> modes{Cmd::Rot_XY, Cmd::Rot_Z, Cmd::Translate, Cmd::Zoom};
      for (std::size_t m = 0; m < 4; ++m) {
        S.View_3D.Mouse_Mode[m] = m == 0;
        check(S, modes[m], m == 0);
      }
      // Takes back what Translate drags have added; rotation and zoom stay as they are.
      S.View_3D.Shift_X = S.View_3D.Shift_Y = 0.0;
      DRAW_PLOT_3D(S);
      break;
    }
    default: break;  // Help, List Reflections, the popups and unused numbers do nothing
  }
}

void EVENTO_MOUSEBUTDOWN(Zendrel_State& S, int button, int window, double x, double y) {
  // Begins a drag in the lattice view. The press is kept in plot units for shifts and in pixels
  // for rotation angles. Button-up messages are switched on just for the length of the drag.
  auto start_drag = [&]() {
    PK::WMessageEnable(platform::Event_Mouse_Up, 1);
    S.View_3D.Dragging = true;
    S.View_3D.Press_Point = {x, y};
    PK::IGrSelect(PK::Target_Window, 0);
    const platform::Window* w = platform::window(0);
    const double W = PK::WInfoDrawable(1), H = PK::WInfoDrawable(2);
    // A drawing area of no width or height would divide by zero, so the last pixel is then kept.
    // With x from -100 to 100 on 800 pixels, a press at 50 is pixel 150 / 200 * 800 = 600. Pixels
    // count downwards and plot units upwards, hence y1 - y.
    if (w && w->drawing.x1 != w->drawing.x0 && w->drawing.y1 != w->drawing.y0)
      S.View_3D.Press_Pixel = {static_cast<int>(std::lround((x - w->drawing.x0) / (w->drawing.x1 - w->drawing.x0) * W)),
                     static_cast<int>(std::lround((w->drawing.y1 - y) / (w->drawing.y1 - w->drawing.y0) * H))};
  };
  if (button == 1) {
    if (S.View_3D.View_3D_On) start_drag();
    if (S.View_2D.View_2D_On) {
      // In the plane view a drag starts only in the reflection window, where it turns the
      // reflection shown.
      if (window == S.View_2D.Hkl_Window && S.View_2D.Hkl_Window > 0) {
        PK::WMessageEnable(platform::Event_Mouse_Up, 1);
        S.View_3D.Dragging = true;
        S.View_3D.Press_Point = {x, y};
      }
      // A press that meets no spot leaves 0 0 0, so the last choice is not kept by accident;
      // button 3 plots whatever stands here.
      S.View_2D.Picked_Hkl = {0, 0, 0};
      // The index runs over two containers, so the count is held to the shorter one.
      const int n = S.Points.Plane_Refl_List.refl ? std::min<int>(S.Points.Plane_Refl_List.nref, static_cast<int>(S.Points.Plane_Refl_XY.size())) : 0;
      for (int i = 0; i < n; ++i) {
        const auto& p = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)];
        // Positions are scaled before the comparison, so the reach is 5 plot units at any scale:
        // at scale 100 a spot at 0.42 lies at 42, a press at 46 finds it and one at 48 does not.
        // The first spot in reach wins.
        if (std::fabs(x - p[0] * S.View_2D.Plot_Scale) <= 5.0 && std::fabs(y - p[1] * S.View_2D.Plot_Scale) <= 5.0) {
          S.View_2D.Picked_Hkl = (*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl;
          // The index along the view axis is replaced by the layer on show: with View_Axis 3 and
          // layer 2, a listed 1 3 0 is picked as 1 3 2.
          if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3) S.View_2D.Picked_Hkl[static_cast<std::size_t>(S.View_2D.View_Axis - 1)] = S.View_2D.Layer[static_cast<std::size_t>(S.View_2D.View_Axis - 1)];
          break;
        }
      }
    }
  } else if (button == 3) {
    if (S.View_3D.View_3D_On) start_drag();
    if (S.View_2D.View_2D_On) {
      PLOT_CONTOUR(S, S.View_2D.Picked_Hkl);
      main_window_current();
    }
  }
}

// Undoes what the press set up: button-up messages go off again and later moves no longer turn
// anything.
void EVENTO_MOUSEBUTUP(Zendrel_State& S, int window) {
  if (S.View_3D.View_3D_On || (S.View_2D.View_2D_On && window == S.View_2D.Hkl_Window)) {
    PK::WMessageEnable(platform::Event_Mouse_Up, 0);
    S.View_3D.Dragging = false;
  }
}

// Turns, shifts or zooms the lattice during a drag, one increment per message. In the plane view
// it reads out the spot under the pointer and, during a drag in the reflection window, turns that
// reflection.
void EVENTO_MOUSEMOVE(Zendrel_State& S, int window, double x, double y, int state) {
  if (S.View_3D.View_3D_On) {
    if (!S.View_3D.Dragging) return;
    PK::IGrSelect(PK::Target_Window, 0);
    const double W = PK::WInfoDrawable(1), H = PK::WInfoDrawable(2);
    const platform::Window* w = platform::window(0);
    // Starting from the last pixel makes both differences 0 when the window cannot give a
    // position.
    std::array<int, 2> pixel = S.View_3D.Press_Pixel;
    if (w && w->drawing.x1 != w->drawing.x0 && w->drawing.y1 != w->drawing.y0)
      pixel = {static_cast<int>(std::lround((x - w->drawing.x0) / (w->drawing.x1 - w->drawing.x0) * W)),
               static_cast<int>(std::lround((w->drawing.y1 - y) / (w->drawing.y1 - w->drawing.y0) * H))};
    const int dx = pixel[0] - S.View_3D.Press_Pixel[0], dy = pixel[1] - S.View_3D.Press_Pixel[1];
    // A drag across the whole width or height is half a turn: on 900 pixels, 10 pixels give 2
    // degrees.
    const double tx = W > 0 ? 180.0 / W * dx : 0.0, ty = H > 0 ? 180.0 / H * dy : 0.0;
    // State 4 turns points, axes and view axes together, 6 the points and axes without the view
    // axes, 5 the view axes alone; another state turns nothing.
    const bool turn_points = state == 4 || state == 6, turn_axes = state == 4 || state == 6,
               turn_view = state == 4 || state == 5;
    // Applies one rotation to the stored coordinates themselves, so turns add up from message to
    // message. A point's fourth value is left alone by a rotation, whereas the zoom below scales
    // all four.
    auto turn_all = [&](auto rotate, double angle) {
      const int n = std::min<int>(S.Points.Num_Reflec, static_cast<int>(S.Points.Reflec_Cart.size()));
      if (turn_points)
        for (int i = 0; i < n; ++i) {
          auto& r = S.Points.Reflec_Cart[static_cast<std::size_t>(i)];
          const Vec3 v = rotate(Vec3{r[0], r[1], r[2]}, angle);
          r[0] = v[0];
          r[1] = v[1];
          r[2] = v[2];
        }
      for (int c = 0; c < std::min(S.Job.Num_Cells, 3); ++c) {
        // Cells not marked as moving keep their orientation while the rest turns.
        if (!S.View_3D.Cell_Moves[static_cast<std::size_t>(c)]) continue;
        for (int p = 0; p < 4; ++p) {
          if (turn_axes) S.View_3D.Cell_Axes[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = rotate(S.View_3D.Cell_Axes[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)], angle);
          if (turn_view) S.View_3D.Cell_Axes_View[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = rotate(S.View_3D.Cell_Axes_View[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)], angle);
        }
      }
    };
    if (S.View_3D.Mouse_Mode[0]) {
      // The sideways turn is applied before the vertical one; rotations about different axes do
      // not commute, so the order belongs to the result.
      if (dx != 0 && S.View_2D.Show_Points_3D) turn_all(KSX_Math_3D::rotate_oy, tx);
      if (dy != 0 && S.View_2D.Show_Points_3D) turn_all(KSX_Math_3D::rotate_ox, ty);
    } else if (S.View_3D.Mouse_Mode[1]) {
      if (dx != 0 && S.View_2D.Show_Points_3D) turn_all(KSX_Math_3D::rotate_oz, tx);
    } else if (S.View_3D.Mouse_Mode[2]) {
      // Dividing by Plot_Scale stores the shift in unscaled units: 30 plot units at scale 100 add
      // 0.3.
      S.View_3D.Shift_X += (x - S.View_3D.Press_Point[0]) / S.View_2D.Plot_Scale;
      S.View_3D.Shift_Y += (y - S.View_3D.Press_Point[1]) / S.View_2D.Plot_Scale;
    } else if (S.View_3D.Mouse_Mode[3] && S.View_2D.Show_Points_3D) {
      // Only the direction counts, not the distance: pixels grow downwards, so a move down shrinks
      // by 0.9, a move up enlarges by 1.1 and a level one changes nothing.
      const double f = dy > 0 ? 0.9 : dy == 0 ? 1.0 : 1.1;
      const int n = std::min<int>(S.Points.Num_Reflec, static_cast<int>(S.Points.Reflec_Cart.size()));
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) S.Points.Reflec_Cart[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] *= f;
      for (auto& cell : S.View_3D.Cell_Axes_View)
        for (auto& p : cell)
          for (double& c : p) c *= f;
      // Must follow each factor put on Cell_Axes_View, since undo_zoom divides by this product.
      S.View_3D.Zoom_3D *= f;
    }
    DRAW_PLOT_3D(S);
    // The next message is measured from here; without this each move would apply the whole drag
    // since the press again.
    S.View_3D.Press_Pixel = pixel;
    S.View_3D.Press_Point = {x, y};
    return;
  }
  if (!S.View_2D.View_2D_On) return;
  // The read-out compares the pointer with the plane plot's positions, so it is made only over the
  // plane plot: in the reflection window the pointer's units are that window's own, and a drag
  // there would switch the reflection it turns to whichever plane spot shares those numbers.
  if (window != S.View_2D.Hkl_Window || S.View_2D.Hkl_Window <= 0) {
    const int n = S.Points.Plane_Refl_List.refl ? std::min<int>(S.Points.Plane_Refl_List.nref, static_cast<int>(S.Points.Plane_Refl_XY.size())) : 0;
    for (int i = 0; i < n; ++i) {
      const auto& p = S.Points.Plane_Refl_XY[static_cast<std::size_t>(i)];
      if (std::fabs(x - p[0] * S.View_2D.Plot_Scale) <= 5.0 && std::fabs(y - p[1] * S.View_2D.Plot_Scale) <= 5.0) {
        S.View_2D.Hover_Hkl = (*S.Points.Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl;
        if (S.View_2D.View_Axis >= 1 && S.View_2D.View_Axis <= 3) S.View_2D.Hover_Hkl[static_cast<std::size_t>(S.View_2D.View_Axis - 1)] = S.View_2D.Layer[static_cast<std::size_t>(S.View_2D.View_Axis - 1)];
        WRITE_HKL_STATUSBAR(S.View_2D.Hover_Hkl);
        break;
      }
    }
  }
  if (!S.View_3D.Dragging) return;
  const double dX = x - S.View_3D.Press_Point[0], dY = y - S.View_3D.Press_Point[1];
  // Each message turns by 2 degrees whatever the distance. This angle wraps, 359 + 2 becoming 1,
  // while the other one is held between 0 and 45.
  S.View_2D.Hkl_View_Angle2 = std::fmod(S.View_2D.Hkl_View_Angle2 + (dX > 0 ? 2.0 : -2.0), 360.0);
  S.View_2D.Hkl_View_Angle1 = std::clamp(S.View_2D.Hkl_View_Angle1 + (dY > 0 ? 2.0 : -2.0), 0.0, 45.0);
  S.View_3D.Press_Point = {x, y};
  // Hover_Hkl is not updated while the pointer is in the reflection window, so the drag keeps
  // turning the spot last read out over the plane plot.
  PLOT_CONTOUR(S, S.View_2D.Hover_Hkl, 1);
  main_window_current();
}

// The plane plot is drawn anew, but the lattice is copied back from its bitmap, which spares
// drawing all its points again.
void EVENTO_EXPOSE(Zendrel_State& S) {
  if (S.View_2D.View_2D_On) {
    DRAW_PLOT(S);
  } else if (S.View_3D.View_3D_On) {
    PK::IGrSelect(PK::Target_Window, 0);
    if (S.View_3D.Bitmap_3D > 0) PK::WBitmapPut(S.View_3D.Bitmap_3D);
  } else {
    WRITE_LOGO_ZENDREL(S);
  }
}

// The bitmap has the old window size, so the lattice needs a new one before it is drawn; the plane
// plot needs its scale set again.
void EVENTO_RESIZE(Zendrel_State& S) {
  if (S.View_2D.View_2D_On) {
    SET_SCALE_LIMITS(S);
    DRAW_PLOT(S);
  } else if (S.View_3D.View_3D_On) {
    new_bitmap(S);
    DRAW_PLOT_3D(S);
  } else {
    WRITE_LOGO_ZENDREL(S);
  }
}

void START_LOOP(Zendrel_State& S) {
  S.Run.Exit_Request = 0;
  INIT_GLOBAL_PARAMETERS(S);
  // Empty maps mean every item is unchecked and enabled, so the four items disabled below must be
  // set after this.
  S.Window.Checked.clear();
  S.Window.Enabled.clear();
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
  PK::WMessageEnable(platform::Event_Mouse_Move, 1);
  PK::WMessageEnable(platform::Event_Mouse_Up, 0);
  INIT_DISPLAY(S);
  WRITE_LOGO_ZENDREL(S);
  for (int id : {Cmd::Close, Cmd::Print, Cmd::View_2D, Cmd::View_3D}) enable(S, id, false);
  S.View_3D.Dragging = false;
}

// Passes one message to its handler and returns false when the loop should end: on the Exit
// command, or on a close request that none of the child windows claims.
bool HANDLE_MESSAGE(Zendrel_State& S, int type, int value, int window, double x, double y, int value2, int field) {
  (void)field;
  switch (type) {
    case platform::Event_Menu:
      EVENTO_MENU(S, value);
      // A command may have left the drawing directed elsewhere, so the main window is the target
      // again before the next message.
      PK::IGrSelect(PK::Target_Window, 0);
      return S.Run.Exit_Request != 1;
    case platform::Event_Push_Button: EVENTO_PUSHBUTTON(S, window, value); break;
    case platform::Event_Mouse_Down: EVENTO_MOUSEBUTDOWN(S, value, window, x, y); break;
    case platform::Event_Mouse_Up: EVENTO_MOUSEBUTUP(S, window); break;
    case platform::Event_Mouse_Move: EVENTO_MOUSEMOVE(S, window, x, y, value2); break;
    case platform::Event_Expose: EVENTO_EXPOSE(S); break;
    case platform::Event_Resize: EVENTO_RESIZE(S); break;
    case platform::Event_Close_Request:
      if (window == S.View_2D.Hkl_Window && S.View_2D.Hkl_Window > 0) {
        PK::WindowCloseChild(S.View_2D.Hkl_Window);
        // With -1 the tests for a handle above 0 fail, and the mouse handlers no longer treat a
        // window as the reflection window.
        S.View_2D.Hkl_Window = -1;
        return true;
      }
      // An editor window closes by itself; only the main window ends the run.
      if (S.Window.Editor_Windows.count(window)) {
        PK::WindowCloseChild(window);
        S.Window.Editor_Windows.erase(window);
        return true;
      }
      if (KSX_Message_Window::Close_Info_Window_On_Request(window)) return true;
      return false;
    case platform::Event_Field_Changed: EVENTO_FIELDCHANGED(S, window, value, value2); break;
    default: break;
  }
  return true;
}

// Runs the program from start-up until HANDLE_MESSAGE returns false, then switches off the move
// and field messages that START_LOOP enabled.
void GENERAL_PROC(Zendrel_State& S) {
  START_LOOP(S);
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    // Button and field messages carry the number of their dialog, the others that of their window;
    // the handlers get either through the same argument.
    const int window = (type == platform::Event_Push_Button || type == platform::Event_Field_Changed) ? m.dialog : m.win;
    if (!HANDLE_MESSAGE(S, type, m.value, window, m.x, m.y, m.value2, m.field)) break;
  }
  PK::WMessageEnable(platform::Event_Mouse_Move, 0);
  PK::WMessageEnable(platform::Event_Field_Changed, 0);
}

}  // namespace zendrel
