// The event loop, the window and mouse handlers, the menu and toolbar commands and the redo
// sequences of both views.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "math/ksx_math_3d.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/file_names.h"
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
  PK::WindowSelect(0);
  PK::IGrSelect(PK::Target_Window, 0);
}

std::map<int, bool> Checked;
std::map<int, bool> Enabled;

void check(int id, bool on) {
  Checked[id] = on;
  PK::WMenuSetState(id, 2, on ? 1 : 0);
}
void enable(int id, bool on) {
  Enabled[id] = on;
  PK::WMenuSetState(id, 1, on ? 1 : 0);
}

void toolbar_slot2(int id) {
  PK::WMenuToolbar(0, 2);
  if (id) PK::WMenuToolbar(id, 2);
}

void new_bitmap() {
  if (Bitmap_3D > 0) PK::WBitmapDestroy(Bitmap_3D);
  PK::IGrSelect(PK::Target_Window, 0);
  const int w = std::max(1, PK::WInfoDrawable(1)), h = std::max(1, PK::WInfoDrawable(2));
  PK::WBitmapCreate(Bitmap_3D, w, h);
}

void destroy_bitmap() {
  if (Bitmap_3D > 0) PK::WBitmapDestroy(Bitmap_3D);
  Bitmap_3D = 0;
}

int reflection_count() { return Reflections.refl ? std::min<int>(Reflections.nref, static_cast<int>(Reflections.refl->size())) : 0; }

void axis_view(int id) {
  static const std::map<int, std::pair<std::array<Vec3, 2>, int>> views{
      {Cmd::View_A, {{Vec3{0, 1, 0}, Vec3{0, 0, 1}}, 1}},
      {Cmd::View_B, {{Vec3{1, 0, 0}, Vec3{0, 0, 1}}, 2}},
      {Cmd::View_C, {{Vec3{1, 0, 0}, Vec3{0, 1, 0}}, 3}}};
  const auto& v = views.at(id);
  Plane_Basis = {v.first[0], v.first[1]};
  View_Axis = v.second;
  for (int other : {Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::View_User}) check(other, other == id);
  for (int e : {Cmd::Up, Cmd::Down, Cmd::Recip_Cell}) enable(e, true);
  REDO_PLOT_2D();
}

void open_file() {
  SELECT_FILE();
  LOAD_JOB();
}

}  // namespace

void Determine_Cell_In_Window(bool& ok) {
  SEARCH_SHORTEST_VECTORS(ok);
  // The listing in the "Info Window", one line at a time, after a heading of its own.
  std::string text = Cell_Search_Listing;
  KSX_Message_Window::Append_Info_Window(" => Unit-cell determination from the shortest reciprocal vectors");
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    KSX_Message_Window::Append_Info_Window(text.substr(start, end - start));
    start = end + 1;
  }
  if (!ok) {
    KSX_Message_Window::Show_Error_Box(" Problem! The unit cell has not been determined! ");
    return;
  }
  WRITE_CELL_STATUSBAR(Current_Cell);
}

void LOAD_JOB() {
  READ_INPUT_FILE();
  if (Error_Flag) return;
  if (Geometry == -1) {
    for (int id : {Cmd::Close, Cmd::Print, Cmd::View_2D, Cmd::View_3D}) enable(id, true);
    check(Cmd::View_2D, true);
    toolbar_slot2(Toolbar_2D);
    check(Cmd::View_C, true);
    enable(Cmd::ED_Angles, false);
    WRITE_CELL_STATUSBAR(Current_Cell);
    WRITE_SPGR_STATUSBAR(Space_Group);
    View_2D_On = true;
    Plane_Basis = {Vec3{1, 0, 0}, Vec3{0, 1, 0}};
    View_Axis = 3;
    LIST_REFLEC_PLANE(Plane_Basis[0], Plane_Basis[1], Dmin);
    if (Error_Flag) return;
    REFLEC_OBS_LIMITS();
    SET_SCALE_LIMITS();
    if (reflection_count() >= 1) {
      Show_Points_3D = true;
      check(Cmd::Observed, true);
      // A list without observed intensities (made from the structure) shows its calculated
      // ones: all-zero observed values would give every spot the smallest size.
      bool observed = false;
      for (int r = 0; r < reflection_count(); ++r)
        if ((*Reflections.refl)[static_cast<std::size_t>(r)].fobs != 0.0) observed = true;
      Intensity_Kind = observed ? 0 : 1;
      check(Cmd::I_Obs, observed);
      check(Cmd::I_Calc, !observed);
      check(Cmd::I_Diff, false);
    }
    DRAW_PLOT();
    return;
  }
  enable(Cmd::Close, true);
  enable(Cmd::Print, true);
  enable(Cmd::View_2D, false);
  enable(Cmd::View_3D, true);
  check(Cmd::View_3D, true);
  View_2D_On = false;
  View_3D_On = true;
  toolbar_slot2(Toolbar_3D);
  Mouse_Mode = {true, false, false, false};
  check(Cmd::Rot_XY, true);
  WRITE_CELL_STATUSBAR(Current_Cell);
  WRITE_SPGR_STATUSBAR(Space_Group);
  if (ED_Mode) {
    Show_Points_3D = true;
    enable(Cmd::ED_Angles, true);
    GEN_CARTESIAN_ED(ED_Planes, Num_ED_Planes, Dmin);
  } else {
    REFLEC_ANG_3D();
  }
  RECIP_CELL_3D();
  SET_SCALE_LIMITS();
  new_bitmap();
  if (Reflec_Capacity > 0) {
    Show_Points_3D = true;
    check(Cmd::Observed, true);
    check(Cmd::I_Obs, true);
  }
  DRAW_PLOT_3D();
}

namespace {

void close_file() {
  Input_File.clear();
  Export_Stem.clear();
  enable(Cmd::Close, false);
  enable(Cmd::Print, false);
  for (int id : {Cmd::View_2D, Cmd::View_3D}) {
    check(id, false);
    enable(id, false);
  }
  toolbar_slot2(0);
  // The reset clears the flags behind these toggles and choices: their check marks follow.
  for (int id : {Cmd::Observed, Cmd::Absences, Cmd::Recip_Cell, Cmd::Circles_Toggle, Cmd::I_Obs, Cmd::I_Calc,
                 Cmd::I_Diff, Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::View_User, Cmd::Rot_XY, Cmd::Rot_Z,
                 Cmd::Translate, Cmd::Zoom})
    if (Item_Checked(id)) check(id, false);
  Clear_Status_Values();
  destroy_bitmap();
  INIT_DISPLAY();
  INIT_GLOBAL_PARAMETERS();
  WRITE_LOGO_ZENDREL();
}

void hardcopy(int driver, const std::string& file) {
  if (driver) PK::IGrHardCopySelect(1, driver);
  if (driver == 11) PK::IGrHardCopyOptions(27, 2);
  PK::IGrHardCopyOptions(5, 1);
  PK::IGrHardCopy(file);
  DRAW_PLOT();
  PK::IGrHardCopy("S");
  // The lattice view comes back on the screen.
  if (View_3D_On && Bitmap_3D > 0) DRAW_PLOT_3D();
}

// The export files are named after the job file (its name without extension), since no command
// fills the export stem; without a job they are named "zendrel".
std::string export_stem() {
  std::string stem = Export_Stem;
  if (stem.find_first_not_of(' ') == std::string::npos) {
    stem = Input_File;
    const std::size_t dot = file_names::last_dot(stem);
    if (dot != std::string::npos && dot > file_names::name_start(stem)) stem.erase(dot);
    if (stem.find_first_not_of(' ') == std::string::npos) stem = "zendrel";
  }
  return stem.substr(0, stem.find_last_not_of(' ') + 1);
}

std::map<int, bool> Editor_Windows;

void open_editor(const std::string& file) {
  int handle = -1;
  PK::WindowOpenChild(handle, PK::Child_Window{"Zendrel ASCII Editor", -1, -1, 600, 500});
  if (handle <= 0) return;
  Editor_Windows[handle] = true;
  PK::WindowSelect(handle);
  PK::WEditFile(file, 1, 0);
  PK::WindowSelect(0);
}

std::string Editor_File;

void toggle(int id, bool& flag) {
  flag = !Item_Checked(id);
  check(id, flag);
}

void undo_zoom() {
  for (auto& cell : Cell_Axes_View)
    for (auto& p : cell)
      for (double& c : p) c /= Zoom_3D;
  Zoom_3D = 1.0;
}

void redo_active() {
  if (View_2D_On) REDO_PLOT_2D();
  else if (View_3D_On) REDO_PLOT_3D();
}

}  // namespace

bool Item_Checked(int id) {
  auto it = Checked.find(id);
  return it != Checked.end() && it->second;
}
void Set_Item_Checked(int id, bool on) { check(id, on); }

bool Item_Enabled(int id) {
  auto it = Enabled.find(id);
  return it == Enabled.end() || it->second;
}

void REDO_PLOT_2D() {
  LIST_REFLEC_PLANE(Plane_Basis[0], Plane_Basis[1], Dmin);
  if (Error_Flag) return;
  SET_SCALE_LIMITS();
  DRAW_PLOT();
}

void REDO_PLOT_3D() {
  GET_ROTMAT();
  if (ED_Mode) GEN_CARTESIAN_ED(ED_Planes, Num_ED_Planes, Dmin, Cell_Rotation);
  else if (Angles_Mode) REFLEC_ANG_3D(Cell_Rotation);
  else LIST_REFLEC_3D();
  SET_SCALE_LIMITS();
  new_bitmap();
  DRAW_PLOT_3D();
}

void EVENTO_MENU(int id) {
  Exit_Request = 0;
  if (id < 40005 || id > 40122) return;
  switch (id) {
    case Cmd::About: ABOUT(); break;
    case Cmd::Open: open_file(); break;
    case Cmd::Export_PS: hardcopy(2, export_stem() + ".ps"); break;
    case Cmd::Export_EMF: hardcopy(11, export_stem() + ".emf"); break;
    case Cmd::Print: {
      PK::IGrHardCopySelect(1, 10);
      std::string name;
      PK::WHardCopyOptions(name);
      hardcopy(0, "");
      break;
    }
    case Cmd::Close: close_file(); break;
    case Cmd::Res_Circles_Dialog: {
      const double before = Dmin;
      DIALOG_RESOLUTION_CIRCLES();
      if (std::fabs(Dmin - before) > 0.01) {
        LIST_REFLEC_PLANE(Plane_Basis[0], Plane_Basis[1], Dmin);
        if (Error_Flag) return;
        SET_SCALE_LIMITS();
      }
      DRAW_PLOT();
      break;
    }
    case Cmd::I_Obs:
    case Cmd::I_Calc:
    case Cmd::I_Diff:
      Intensity_Kind = id == Cmd::I_Obs ? 0 : id == Cmd::I_Calc ? 1 : 2;
      for (int other : {Cmd::I_Obs, Cmd::I_Calc, Cmd::I_Diff}) check(other, other == id);
      DRAW_PLOT();
      break;
    case Cmd::Open_Editor: {
      std::string name = Editor_File;
      PK::WSelectFile("All files|*.*|", 0, name, "Editing-a-File");
      if (PK::WInfoDialog(PK::Exit_Confirmed) == 1) Editor_File = name;
      if (Editor_File.find_first_not_of(' ') != std::string::npos) open_editor(Editor_File);
      break;
    }
    case Cmd::Edit_Input: open_editor(Input_File); break;
    case Cmd::Change_Cells:
      if (DIALOG_CELL() == 0) redo_active();
      break;
    case Cmd::Change_Group:
      if (DIALOG_SPACEGROUP() == 0) redo_active();
      break;
    case Cmd::Change_Dmin: {
      const int r = DIALOG_DMIN();
      undo_zoom();
      // With no file loaded there is nothing to recompute.
      if (r == 0) redo_active();
      break;
    }
    case Cmd::Limits_XYZ: {
      const int r = DIALOG_LIMITS_XYZ();
      undo_zoom();
      if (r == 0) redo_active();
      break;
    }
    case Cmd::Dynamic_Cell: DIALOG_DYNAMIC_CELL(); break;
    case Cmd::ED_Angles:
      DIALOG_ED_ANGLES();
      ED_Angles_Open = true;
      break;
    case Cmd::Determine_Cell: {
      bool ok = false;
      Determine_Cell_In_Window(ok);
      break;
    }
    case Cmd::View_A:
    case Cmd::View_B:
    case Cmd::View_C:
      if (!Item_Checked(id)) axis_view(id);
      break;
    case Cmd::View_User: {
      if (Item_Checked(Cmd::View_User)) {
        axis_view(Cmd::View_C);
        break;
      }
      for (int other : {Cmd::View_A, Cmd::View_B, Cmd::View_C, Cmd::Recip_Cell}) check(other, false);
      check(Cmd::View_User, true);
      enable(Cmd::Up, false);
      enable(Cmd::Down, false);
      if (Cell_Shown[0]) Cell_Shown[0] = false;
      Show_Cell = false;
      enable(Cmd::Recip_Cell, false);
      const int r = VIEW_ZONE_AXIS();
      if (r == 0) {
        const auto& b1 = Zone_Axis.basis_1;
        const auto& b2 = Zone_Axis.basis_2;
        LIST_REFLEC_PLANE({double(b1[0]), double(b1[1]), double(b1[2])}, {double(b2[0]), double(b2[1]), double(b2[2])}, Dmin);
        if (Error_Flag) return;
      }
      SET_SCALE_LIMITS();
      DRAW_PLOT();
      break;
    }
    case Cmd::Up:
    case Cmd::Down:
      if (View_Axis >= 1 && View_Axis < 4) {
        const std::size_t a = static_cast<std::size_t>(View_Axis - 1);
        Layer[a] = id == Cmd::Up ? std::min(Layer[a] + 1, Layer_Limits[1][a]) : std::max(Layer[a] - 1, Layer_Limits[0][a]);
        DRAW_PLOT();
      }
      break;
    case Cmd::Circles_Toggle:
      toggle(id, Show_Res_Circles);
      DRAW_PLOT();
      break;
    case Cmd::Absences:
      toggle(id, Show_Absences);
      DRAW_PLOT();
      break;
    case Cmd::Observed:
      toggle(id, Show_Points_3D);
      if (View_2D_On) DRAW_PLOT();
      if (View_3D_On) DRAW_PLOT_3D();
      break;
    case Cmd::Recip_Cell:
      if (!Item_Checked(id)) {
        check(id, true);
        Show_Cell = true;
        if (View_3D_On) {
          Cell_Shown[0] = true;
          Cells_Dialog_Open = true;
          DIALOG_RECIP_CELLS();
        }
      } else {
        check(id, false);
        Show_Cell = false;
        if (View_3D_On) {
          Cell_Shown[0] = false;
          if (Cells_Dialog_Open) {
            PK::WDialogUnload(106);
            Cells_Dialog_Open = false;
          }
        }
      }
      if (View_2D_On) DRAW_PLOT();
      if (View_3D_On) DRAW_PLOT_3D();
      break;
    case Cmd::View_2D:
      if (Item_Checked(id)) break;
      destroy_bitmap();
      View_2D_On = true;
      View_3D_On = false;
      check(Cmd::View_2D, true);
      check(Cmd::View_3D, false);
      toolbar_slot2(Toolbar_2D);
      if (reflection_count() >= 1) {
        Show_Points_3D = true;
        check(Cmd::Observed, true);
      }
      INIT_DISPLAY();
      REDO_PLOT_2D();
      break;
    case Cmd::View_3D:
      if (Item_Checked(id)) break;
      View_2D_On = false;
      View_3D_On = true;
      check(Cmd::View_2D, false);
      check(Cmd::View_3D, true);
      toolbar_slot2(Toolbar_3D);
      Mouse_Mode = {true, false, false, false};
      check(Cmd::Rot_XY, true);
      LIST_REFLEC_3D();
      RECIP_CELL_3D();
      SET_SCALE_LIMITS();
      new_bitmap();
      if (Reflec_Capacity > 0) {
        Show_Points_3D = true;
        check(Cmd::Observed, true);
      }
      DRAW_PLOT_3D();
      break;
    case Cmd::Exit: Exit_Request = 1; break;
    case Cmd::Rot_XY:
    case Cmd::Rot_Z:
    case Cmd::Translate:
    case Cmd::Zoom: {
      if (Item_Checked(id)) break;
      const std::array<int, 4> modes{Cmd::Rot_XY, Cmd::Rot_Z, Cmd::Translate, Cmd::Zoom};
      for (std::size_t m = 0; m < 4; ++m) {
        Mouse_Mode[m] = modes[m] == id;
        check(modes[m], modes[m] == id);
      }
      break;
    }
    case Cmd::New_Centre: {
      const std::array<int, 4> modes{Cmd::Rot_XY, Cmd::Rot_Z, Cmd::Translate, Cmd::Zoom};
      for (std::size_t m = 0; m < 4; ++m) {
        Mouse_Mode[m] = m == 0;
        check(modes[m], m == 0);
      }
      Shift_X = Shift_Y = 0.0;
      DRAW_PLOT_3D();
      break;
    }
    default: break;  // Help, List Reflections, the popups and unused numbers do nothing
  }
}

void EVENTO_MOUSEBUTDOWN(int button, int window, double x, double y) {
  auto start_drag = [&]() {
    PK::WMessageEnable(platform::Event_Mouse_Up, 1);
    Dragging = true;
    Press_Point = {x, y};
    PK::IGrSelect(PK::Target_Window, 0);
    const platform::Window* w = platform::window(0);
    const double W = PK::WInfoDrawable(1), H = PK::WInfoDrawable(2);
    if (w && w->drawing.x1 != w->drawing.x0 && w->drawing.y1 != w->drawing.y0)
      Press_Pixel = {static_cast<int>(std::lround((x - w->drawing.x0) / (w->drawing.x1 - w->drawing.x0) * W)),
                     static_cast<int>(std::lround((w->drawing.y1 - y) / (w->drawing.y1 - w->drawing.y0) * H))};
  };
  if (button == 1) {
    if (View_3D_On) start_drag();
    if (View_2D_On) {
      if (window == Hkl_Window && Hkl_Window > 0) {
        PK::WMessageEnable(platform::Event_Mouse_Up, 1);
        Dragging = true;
        Press_Point = {x, y};
      }
      Picked_Hkl = {0, 0, 0};
      const int n = Plane_Refl_List.refl ? std::min<int>(Plane_Refl_List.nref, static_cast<int>(Plane_Refl_XY.size())) : 0;
      for (int i = 0; i < n; ++i) {
        const auto& p = Plane_Refl_XY[static_cast<std::size_t>(i)];
        if (std::fabs(x - p[0] * Plot_Scale) <= 5.0 && std::fabs(y - p[1] * Plot_Scale) <= 5.0) {
          Picked_Hkl = (*Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl;
          if (View_Axis >= 1 && View_Axis <= 3) Picked_Hkl[static_cast<std::size_t>(View_Axis - 1)] = Layer[static_cast<std::size_t>(View_Axis - 1)];
          break;
        }
      }
    }
  } else if (button == 3) {
    if (View_3D_On) start_drag();
    if (View_2D_On) {
      PLOT_CONTOUR(Picked_Hkl);
      main_window_current();
    }
  }
}

void EVENTO_MOUSEBUTUP(int window) {
  if (View_3D_On || (View_2D_On && window == Hkl_Window)) {
    PK::WMessageEnable(platform::Event_Mouse_Up, 0);
    Dragging = false;
  }
}

void EVENTO_MOUSEMOVE(int window, double x, double y, int state) {
  if (View_3D_On) {
    if (!Dragging) return;
    PK::IGrSelect(PK::Target_Window, 0);
    const double W = PK::WInfoDrawable(1), H = PK::WInfoDrawable(2);
    const platform::Window* w = platform::window(0);
    std::array<int, 2> pixel = Press_Pixel;
    if (w && w->drawing.x1 != w->drawing.x0 && w->drawing.y1 != w->drawing.y0)
      pixel = {static_cast<int>(std::lround((x - w->drawing.x0) / (w->drawing.x1 - w->drawing.x0) * W)),
               static_cast<int>(std::lround((w->drawing.y1 - y) / (w->drawing.y1 - w->drawing.y0) * H))};
    const int dx = pixel[0] - Press_Pixel[0], dy = pixel[1] - Press_Pixel[1];
    const double tx = W > 0 ? 180.0 / W * dx : 0.0, ty = H > 0 ? 180.0 / H * dy : 0.0;
    const bool turn_points = state == 4 || state == 6, turn_axes = state == 4 || state == 6,
               turn_view = state == 4 || state == 5;
    auto turn_all = [&](auto rotate, double angle) {
      const int n = std::min<int>(Num_Reflec, static_cast<int>(Reflec_Cart.size()));
      if (turn_points)
        for (int i = 0; i < n; ++i) {
          auto& r = Reflec_Cart[static_cast<std::size_t>(i)];
          const Vec3 v = rotate(Vec3{r[0], r[1], r[2]}, angle);
          r[0] = v[0];
          r[1] = v[1];
          r[2] = v[2];
        }
      for (int c = 0; c < std::min(Num_Cells, 3); ++c) {
        if (!Cell_Moves[static_cast<std::size_t>(c)]) continue;
        for (int p = 0; p < 4; ++p) {
          if (turn_axes) Cell_Axes[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = rotate(Cell_Axes[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)], angle);
          if (turn_view) Cell_Axes_View[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)] = rotate(Cell_Axes_View[static_cast<std::size_t>(c)][static_cast<std::size_t>(p)], angle);
        }
      }
    };
    if (Mouse_Mode[0]) {
      if (dx != 0 && Show_Points_3D) turn_all(KSX_Math_3D::rotate_oy, tx);
      if (dy != 0 && Show_Points_3D) turn_all(KSX_Math_3D::rotate_ox, ty);
    } else if (Mouse_Mode[1]) {
      if (dx != 0 && Show_Points_3D) turn_all(KSX_Math_3D::rotate_oz, tx);
    } else if (Mouse_Mode[2]) {
      Shift_X += (x - Press_Point[0]) / Plot_Scale;
      Shift_Y += (y - Press_Point[1]) / Plot_Scale;
    } else if (Mouse_Mode[3] && Show_Points_3D) {
      const double f = dy > 0 ? 0.9 : dy == 0 ? 1.0 : 1.1;
      const int n = std::min<int>(Num_Reflec, static_cast<int>(Reflec_Cart.size()));
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) Reflec_Cart[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)] *= f;
      for (auto& cell : Cell_Axes_View)
        for (auto& p : cell)
          for (double& c : p) c *= f;
      Zoom_3D *= f;
    }
    DRAW_PLOT_3D();
    Press_Pixel = pixel;
    Press_Point = {x, y};
    return;
  }
  if (!View_2D_On) return;
  if (window != Hkl_Window || Hkl_Window <= 0) {
    const int n = Plane_Refl_List.refl ? std::min<int>(Plane_Refl_List.nref, static_cast<int>(Plane_Refl_XY.size())) : 0;
    for (int i = 0; i < n; ++i) {
      const auto& p = Plane_Refl_XY[static_cast<std::size_t>(i)];
      if (std::fabs(x - p[0] * Plot_Scale) <= 5.0 && std::fabs(y - p[1] * Plot_Scale) <= 5.0) {
        Hover_Hkl = (*Plane_Refl_List.refl)[static_cast<std::size_t>(i)].hkl;
        if (View_Axis >= 1 && View_Axis <= 3) Hover_Hkl[static_cast<std::size_t>(View_Axis - 1)] = Layer[static_cast<std::size_t>(View_Axis - 1)];
        WRITE_HKL_STATUSBAR(Hover_Hkl);
        break;
      }
    }
  }
  if (!Dragging) return;
  const double dX = x - Press_Point[0], dY = y - Press_Point[1];
  Hkl_View_Angle2 = std::fmod(Hkl_View_Angle2 + (dX > 0 ? 2.0 : -2.0), 360.0);
  Hkl_View_Angle1 = std::clamp(Hkl_View_Angle1 + (dY > 0 ? 2.0 : -2.0), 0.0, 45.0);
  Press_Point = {x, y};
  PLOT_CONTOUR(Hover_Hkl, 1);
  main_window_current();
}

void EVENTO_EXPOSE() {
  if (View_2D_On) {
    DRAW_PLOT();
  } else if (View_3D_On) {
    PK::IGrSelect(PK::Target_Window, 0);
    if (Bitmap_3D > 0) PK::WBitmapPut(Bitmap_3D);
  } else {
    WRITE_LOGO_ZENDREL();
  }
}

void EVENTO_RESIZE() {
  if (View_2D_On) {
    SET_SCALE_LIMITS();
    DRAW_PLOT();
  } else if (View_3D_On) {
    new_bitmap();
    DRAW_PLOT_3D();
  } else {
    WRITE_LOGO_ZENDREL();
  }
}

void START_LOOP() {
  Exit_Request = 0;
  INIT_GLOBAL_PARAMETERS();
  Checked.clear();
  Enabled.clear();
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
  PK::WMessageEnable(platform::Event_Mouse_Move, 1);
  PK::WMessageEnable(platform::Event_Mouse_Up, 0);
  INIT_DISPLAY();
  WRITE_LOGO_ZENDREL();
  for (int id : {Cmd::Close, Cmd::Print, Cmd::View_2D, Cmd::View_3D}) enable(id, false);
  Dragging = false;
}

bool HANDLE_MESSAGE(int type, int value, int window, double x, double y, int value2, int field) {
  (void)field;
  switch (type) {
    case platform::Event_Menu:
      EVENTO_MENU(value);
      PK::IGrSelect(PK::Target_Window, 0);
      return Exit_Request != 1;
    case platform::Event_Push_Button: EVENTO_PUSHBUTTON(window, value); break;
    case platform::Event_Mouse_Down: EVENTO_MOUSEBUTDOWN(value, window, x, y); break;
    case platform::Event_Mouse_Up: EVENTO_MOUSEBUTUP(window); break;
    case platform::Event_Mouse_Move: EVENTO_MOUSEMOVE(window, x, y, value2); break;
    case platform::Event_Expose: EVENTO_EXPOSE(); break;
    case platform::Event_Resize: EVENTO_RESIZE(); break;
    case platform::Event_Close_Request:
      if (window == Hkl_Window && Hkl_Window > 0) {
        PK::WindowCloseChild(Hkl_Window);
        Hkl_Window = -1;
        return true;
      }
      // An editor window closes by itself; only the main window ends the run.
      if (Editor_Windows.count(window)) {
        PK::WindowCloseChild(window);
        Editor_Windows.erase(window);
        return true;
      }
      if (KSX_Message_Window::Close_Info_Window_On_Request(window)) return true;
      return false;
    case platform::Event_Field_Changed: EVENTO_FIELDCHANGED(window, value, value2); break;
    default: break;
  }
  return true;
}

void GENERAL_PROC() {
  START_LOOP();
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    const int window = (type == platform::Event_Push_Button || type == platform::Event_Field_Changed) ? m.dialog : m.win;
    if (!HANDLE_MESSAGE(type, m.value, window, m.x, m.y, m.value2, m.field)) break;
  }
  PK::WMessageEnable(platform::Event_Mouse_Move, 0);
  PK::WMessageEnable(platform::Event_Field_Changed, 0);
}

}  // namespace zendrel
