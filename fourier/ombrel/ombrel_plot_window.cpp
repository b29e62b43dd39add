// The map plot window: its opening and exit, its event loop and command table, and the view
// commands (layers, view direction, plot kind, legends, limits, reset, levels).
#include <algorithm>
#include <cmath>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_section.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace pk = pull_kit;

namespace {

// This tolerance serves three purposes: the smallest extent that a drag divides by, how close
// limits must come to 0 and 1 to count as the whole cell, and the size at or below which a
// computed map step is replaced by 1.
constexpr double Eps = 1e-4;

// The commands that the iso-surface kind disables.
constexpr std::array<int, 11> Iso_Disabled = {Plot_Cmd::Next_View, Plot_Cmd::Layer_Up, Plot_Cmd::Layer_Down,
                                              Plot_Cmd::Add_Layers, Plot_Cmd::Show_All, Plot_Cmd::Pointer,
                                              Plot_Cmd::Atoms, Plot_Cmd::Ascii, Plot_Cmd::Legends,
                                              Plot_Cmd::Plane, Plot_Cmd::Foreground};

// The second argument picks the menu attribute: 2 is the tick mark here, 1 in enable() is whether
// the item can be chosen.
void check(int id, bool on) { pk::WMenuSetState(id, 2, on ? 1 : 0); }
void enable(int id, bool on) { pk::WMenuSetState(id, 1, on ? 1 : 0); }

// Changes the stored title of window 0 first and then tells the backend, whose callback is
// optional. If window 0 is not registered, nothing happens.
void set_title(const std::string& title) {
  auto it = platform::Windows.find(0);
  if (it == platform::Windows.end()) return;
  it->second.title = title;
  if (platform::backend().window_changed) platform::backend().window_changed(it->second, platform::Change::Menu);
}

// Makes a bitmap the size of the window's drawable area, or 800 by 600 where a dimension comes
// back below 1. A handle of 0 means no bitmap; any other is destroyed first, because its value is
// about to be overwritten.
void new_bitmap(Ombrel_Job& O) {
  pk::IGrSelect(pk::Target_Window, 0);
  int w = pk::WInfoDrawable(1), h = pk::WInfoDrawable(2);
  if (w < 1) w = 800;
  if (h < 1) h = 600;
  if (O.Plot.bitmap != 0) pk::WBitmapDestroy(O.Plot.bitmap);
  pk::WBitmapCreate(O.Plot.bitmap, w, h);
}

// Derives all four ticks from Plot_Kind, so at most one is set. It must be called after Plot_Kind
// changes, since nothing else here moves the ticks.
void check_kind(Ombrel_Job& O) {
  check(Plot_Cmd::Contour_2D, O.Plot.Plot_Kind == 1);
  check(Plot_Cmd::Fill_Contour_2D, O.Plot.Plot_Kind == 2);
  check(Plot_Cmd::Contour_3D, O.Plot.Plot_Kind == 3);
  check(Plot_Cmd::Isosurface, O.Plot.Plot_Kind == 4);
}

// Only button-up and move events are switched; button-down events are not touched here.
void mouse_messages(bool on) {
  pk::WMessageEnable(platform::Event_Mouse_Up, on ? 1 : 0);
  pk::WMessageEnable(platform::Event_Mouse_Move, on ? 1 : 0);
}

// The dialog works on a copy, so leaving it without confirming changes nothing. On confirmation
// the colour field, the drawing palette and the stored palette copy are updated together; entry is
// the palette index, 0 for the background and 120 for the foreground.
void choose_colour(Ombrel_Job& O, int& colour, int entry) {
  int rgb = colour;
  pk::WSelectColour(rgb);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  colour = rgb;
  int r, g, b;
  pk::WRGBsplit(rgb, r, g, b);
  pk::IGrPaletteRGB(entry, r, g, b);
  O.Colours.palette[static_cast<std::size_t>(entry)] = rgb;
  O.Shell.settings_changed = true;
  Redraw_Plot(O);
}

// The pointer read-out of the kinds 1 and 2 on a rectangular section.
void track_pointer(Ombrel_Job& O, double p, double q) {
  // On a free plane, p and q are coordinates in the plane's own rotated frame and w0 is its fixed
  // third coordinate. Rotating back gives Cartesian values, which are then turned into fractions
  // for the read-out. Outside the plane's extent the last status text stays as it is.
  if (O.Plot.plane_mode) {
    if (p < O.Plane.u_min || p > O.Plane.u_max || q < O.Plane.v_min || q > O.Plane.v_max) return;
    const auto f = Cart_To_Frac(O, Unrotate_Plane_Frame(O, {p, q, O.Plane.w0}));
    O.Status_Parts[0] = "X:" + fixfmt::F(f[0], 7, 3) + "   Y:" + fixfmt::F(f[1], 7, 3) + "   Z:" + fixfmt::F(f[2], 7, 3) +
                      "   Density:" + fixfmt::F(Interpolate_Section(O, p, q), 9, 3);
    Show_Status(O);
    return;
  }
  const Section_Geometry g = Current_Geometry(O);
  const auto H = static_cast<std::size_t>(g.h), V = static_cast<std::size_t>(g.v), D = static_cast<std::size_t>(g.d);
  // Layers count from 1, so layer 1 lies exactly at dmin. With dmin 0 and dd 0.05, layer 3 lies at
  // 0.10.
  const double depth = g.dmin + (g.layer - 1) * g.dd;
  std::array<double, 3> f{};
  if (g.oblique) {
    // Cartesian plot coordinates with the Cartesian position of the layer's depth.
    std::array<double, 3> d{};
    d[D] = depth;
    std::array<double, 3> c = Frac_To_Cart(O, d);
    c[H] = p, c[V] = q;
    f = Cart_To_Frac(O, c);
  } else {
    f[H] = p, f[V] = q;
  }
  // The limits may run downwards, so each pair is ordered before the test. A pointer outside the
  // section brings back the section's own status text instead of a density.
  if (f[H] < std::min(g.hmin, g.hmax) || f[H] > std::max(g.hmin, g.hmax) || f[V] < std::min(g.vmin, g.vmax) ||
      f[V] > std::max(g.vmin, g.vmax)) {
    Show_Section_Status(O);
    return;
  }
  // Without an oblique section this component is still 0. With one, it came out of the conversion
  // after two Cartesian components were replaced, so it need not equal the layer's depth. Both
  // cases are set to the depth here. The density itself is looked up with the plot coordinates p
  // and q, not with these fractions.
  f[D] = depth;
  O.Status_Parts[0] = "X:" + fixfmt::F(f[0], 7, 3) + "   Y:" + fixfmt::F(f[1], 7, 3) + "   Z:" + fixfmt::F(f[2], 7, 3) +
                    "   Density:" + fixfmt::F(Interpolate_Section(O, p, q), 9, 3);
  Show_Status(O);
}

// Mouse drags of the 3-D kinds.
void drag(Ombrel_Job& O, double x, double y) {
  // The last position is updated before any test of kind or button, so moves that turn nothing do
  // not add up to a jump at the next real drag.
  const double dx = x - O.Plot.last_x, dy = y - O.Plot.last_y;
  O.Plot.last_x = x, O.Plot.last_y = y;
  if (O.Plot.Plot_Kind == 3) {
    if (O.Plot.button != 1) return;
    // Each move event turns the view by one degree whatever its distance, and only the sign of dx
    // counts. The remainder keeps the angle between -360 and 360: 359 plus 1 gives 0.
    O.Plot.azimuth = std::fmod(O.Plot.azimuth + (dx > 0 ? 1.0 : -1.0), 360.0);
    // The elevation moves in steps of 0.75 and is held between 0 and 45, so a step up from 44.5
    // stops at 45.
    O.Plot.elevation = dy > 0 ? std::min(O.Plot.elevation + 0.75, 45.0) : std::max(O.Plot.elevation - 0.75, 0.0);
    Draw_Map_Contours(O);
    return;
  }
  if (O.Plot.Plot_Kind != 4) return;
  // A move with no button held turns nothing; the scene is drawn again all the same.
  if (O.Plot.button == 0) return Draw_Isosurface_Scene(O);
  // Extents of no width (a companion of one atom, a flat mesh) are taken as Eps wide: divided
  // by zero, the first move would turn every vertex by an infinite angle into NaN coordinates
  // (plainly wrong result; and undefined behaviour where a NaN depth is turned into a colour).
  const double ax = 45 * dx / std::max(O.Iso.umax - O.Iso.umin, Eps), ay = 45 * dy / std::max(O.Iso.wmax - O.Iso.wmin, Eps);
  // Applies one rotation to the mesh vertices, the view axes and the companion's atoms, so that
  // they stay aligned. The stored coordinates themselves are turned and no total angle is kept, so
  // anything left out here would drift away from the rest. A drag across the full width umax -
  // umin gives an angle argument of 45.
  auto turn = [&](std::array<double, 3> (*rot)(const std::array<double, 3>&, double), double a) {
    for (auto& v : O.Iso.Iso_Mesh) {
      const auto r = rot({v[0], v[1], v[2]}, a);
      v[0] = r[0], v[1] = r[1], v[2] = r[2];
    }
    for (auto& axis : O.Iso.view_axes) axis = rot(axis, a);
    if (O.Companion.present)
      for (auto& p : O.Companion.cart_pos) p = rot(p, a);
  };
  // Button 1 turns about Y for horizontal movement and about X for vertical movement. Any other
  // held button turns about Z horizontally and scales vertically.
  if (O.Plot.button == 1) {
    if (dx != 0) turn(Rotate_About_Y, ax);
    if (dy != 0) turn(Rotate_About_X, -ay);
  } else {
    if (dx != 0) turn(Rotate_About_Z, -ax);
    // Scaling multiplies the stored coordinates on every move, so it accumulates; one step up and
    // one down give 1.05 * 0.95 = 0.9975, not exactly 1. The view axes are left out and keep their
    // length.
    if (dy != 0) {
      for (auto& v : O.Iso.Iso_Mesh)
        for (int k = 0; k < 3; ++k) v[static_cast<std::size_t>(k)] *= dy > 0 ? 1.05 : 0.95;
      if (O.Companion.present)
        for (auto& p : O.Companion.cart_pos)
          for (double& c : p) c *= dy > 0 ? 1.05 : 0.95;
    }
  }
  Draw_Isosurface_Scene(O);
}

}  // namespace

void Redraw_Plot(Ombrel_Job& O) {
  if (O.Plot.Plot_Kind == 4) Draw_Isosurface_Scene(O);
  else Draw_Map_Contours(O);
}

void Open_Plot_Window(Ombrel_Job& O) {
  pk::WindowSelect(0);
  // The states must be saved while the main menu is still in place, because the next lines remove
  // it. Close_Plot_Window puts them back.
  Save_Menu_States(O);
  pk::WMenuToolbar(0, 1);
  pk::WMenu(0);
  // The prefix has 25 characters and the job title is padded to 80, which makes 105; the cut holds
  // the whole title to that length.
  set_title(("Graphic Fourier Program: " + fixfmt::pad(O.Job.title, 80)).substr(0, 105));
  pk::WMenuToolbar(Plot_Toolbar_1, 1);
  pk::WMenuToolbar(Plot_Toolbar_2, 2);
  enable(Plot_Cmd::Perspective, false);
  check_kind(O);
  // Each opening starts with a black background and a white foreground, whatever was chosen
  // earlier. The colour fields, the drawing palette and the stored palette copy are set together
  // so that they agree.
  O.Plot.background_colour = 0;
  O.Plot.foreground_colour = pk::WRGB(255, 255, 255);
  pk::IGrPaletteRGB(0, 0, 0, 0);
  pk::IGrPaletteRGB(120, 255, 255, 255);
  O.Colours.palette[0] = 0;
  O.Colours.palette[120] = O.Plot.foreground_colour;
  pk::IGrClear();
  new_bitmap(O);
  // Drawn at once on every system: the windowing layer sends no first redraw event for a window
  // already shown, so waiting for one would leave the map blank.
  Redraw_Plot(O);
}

void Choose_Background_Colour(Ombrel_Job& O) { choose_colour(O, O.Plot.background_colour, 0); }

// The pointer read-out and the 3-D contour kind exclude each other: this disables the kind while
// the pointer is on, and Set_Plot_Kind disables the pointer command while that kind is shown.
void Toggle_Pointer(Ombrel_Job& O) {
  O.Plot.pointer_mode = !O.Plot.pointer_mode;
  check(Plot_Cmd::Pointer, O.Plot.pointer_mode);
  // The atom overlay blocks the 3-D kind as well, so the command is left alone while an overlay is
  // shown. Toggle_Atom_Overlay makes the matching test on the pointer.
  if (!O.Plot.overlay) enable(Plot_Cmd::Contour_3D, !O.Plot.pointer_mode);
  mouse_messages(O.Plot.pointer_mode);
  pk::WCursorShape(O.Plot.pointer_mode ? platform::Cursor_Cross : platform::Cursor_Arrow);
}

// The question about peaks is asked only when the overlay is switched on. Button 1 includes the
// peaks; any other answer still shows the overlay, without them.
void Toggle_Atom_Overlay(Ombrel_Job& O) {
  if (O.Plot.overlay) {
    O.Plot.overlay = false;
  } else {
    pk::WMessageBox(platform::Buttons_Yes_No, platform::Icon_Question, 1, "Do you want plot also Peaks? ",
                    "Showing Peaks");
    O.Plot.overlay_peaks = pk::WInfoDialog(pk::Exit_Button) == 1;
    O.Plot.overlay = true;
  }
  check(Plot_Cmd::Atoms, O.Plot.overlay);
  if (!O.Plot.pointer_mode) enable(Plot_Cmd::Contour_3D, !O.Plot.overlay);
  Redraw_Plot(O);
}

void Redraw_After_Resize(Ombrel_Job& O) {
  pk::IGrSelect(pk::Target_Window, 0);
  if (O.Plot.bitmap != 0) pk::WBitmapDestroy(O.Plot.bitmap);
  // Clearing the handle keeps new_bitmap from destroying the same bitmap a second time.
  O.Plot.bitmap = 0;
  Reset_Drawing_Area();
  new_bitmap(O);
  Redraw_Plot(O);
}

// Records where a drag starts; drag() measures the first movement from this point.
void Mouse_Button_Down(Ombrel_Job& O, int button, double x, double y) {
  O.Plot.button = button;
  O.Plot.last_x = x, O.Plot.last_y = y;
}

void Mouse_Button_Up(Ombrel_Job& O) { O.Plot.button = 0; }

// Kinds 3 and 4 take every move as a possible drag, whatever the pointer mode; the flat kinds use
// moves only for the read-out.
void Track_Map_Pointer(Ombrel_Job& O, double x, double y) {
  if (O.Plot.Plot_Kind >= 3) drag(O, x, y);
  else if (O.Plot.pointer_mode) track_pointer(O, x, y);
}

void Close_Plot_Window(Ombrel_Job& O) {
  O.Plot.expanded_atoms.clear();
  O.Plot.atoms_expanded = false;
  if (O.Plot.bitmap != 0) pk::WBitmapDestroy(O.Plot.bitmap);
  O.Plot.bitmap = 0;
  pk::WCursorShape(platform::Cursor_Arrow);
  pk::WMenuToolbar(0, 2);
  pk::WMenuToolbar(0, 1);
  // The main menu has to be loaded before Restore_Menu_States, since the saved states belong to
  // its items.
  pk::WMenu(Main_Menu);
  pk::WMenuToolbar(Main_Toolbar);
  Restore_Menu_States(O);
  set_title("Graphic Fourier Program");
  // Blanks the status part that the pointer read-out writes to.
  O.Status_Parts[0] = std::string(14, ' ');
  Show_Status(O);
  pk::IGrClear();
}

// Returns false only for the exit command, which ends the event loop. An unknown id is ignored and
// returns true.
bool Plot_Command(Ombrel_Job& O, int id) {
  switch (id) {
    case Plot_Cmd::Background: Choose_Background_Colour(O); break;
    case Plot_Cmd::Foreground: choose_colour(O, O.Plot.foreground_colour, 120); break;
    case Plot_Cmd::Show_All: Show_All_Layers(O); break;
    case Plot_Cmd::Pointer: Toggle_Pointer(O); break;
    case Plot_Cmd::Atoms: Toggle_Atom_Overlay(O); break;
    case Plot_Cmd::Exit: return false;
    case Plot_Cmd::Next_View: Next_View_Direction(O); break;
    case Plot_Cmd::Limits:
      if (O.Plot.Plot_Kind == 4) Iso_Limits_Dialog_Run(O);
      else Map_Limits_Dialog(O);
      break;
    case Plot_Cmd::Plane: Define_Plane_Dialog(O); break;
    case Plot_Cmd::Add_Layers: Add_Layers_Dialog(O); break;
    case Plot_Cmd::Layer_Up: Step_Layer(O, 1); break;
    case Plot_Cmd::Layer_Down: Step_Layer(O, -1); break;
    case Plot_Cmd::Print: Print_Map_Plot(O); break;
    case Plot_Cmd::Metafile: Export_Map_Wmf(O); break;
    case Plot_Cmd::Postscript: Export_Map_Ps(O); break;
    case Plot_Cmd::Ascii: Export_Map_Asc(O); break;
    case Plot_Cmd::Reset: Reset_Plot_Parameters(O); break;
    case Plot_Cmd::Levels:
      if (O.Plot.Plot_Kind == 4) Iso_Level_Dialog_Run(O);
      else Contour_Levels_Dialog(O);
      break;
    case Plot_Cmd::Legends: Toggle_Legends(O); break;
    case Plot_Cmd::Contour_2D: Set_Plot_Kind(O, 1); break;
    case Plot_Cmd::Fill_Contour_2D: Set_Plot_Kind(O, 2); break;
    case Plot_Cmd::Contour_3D: Set_Plot_Kind(O, 3); break;
    case Plot_Cmd::Isosurface: Show_Isosurface(O); break;
    default: break;
  }
  return true;
}

// Every way out of the loop is a break, so Close_Plot_Window runs on each of them and the main
// menu comes back. The meaning of m.value depends on the event: a command id for the menu, a
// button number for the mouse.
void Plot_Map_Window(Ombrel_Job& O) {
  Open_Plot_Window(O);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Menu) {
      if (!Plot_Command(O, m.value)) break;
    } else if (type == platform::Event_Mouse_Down) {
      Mouse_Button_Down(O, m.value, m.x, m.y);
    } else if (type == platform::Event_Mouse_Up) {
      Mouse_Button_Up(O);
    } else if (type == platform::Event_Mouse_Move) {
      Track_Map_Pointer(O, m.x, m.y);
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      Redraw_After_Resize(O);
    } else if (type == platform::Event_Close_Request) {
      // The main window's close button leaves the plot; the program goes on.
      if (m.win == 0) break;
      // A close request from any other window closes the listing window if one is open. The value
      // -1 marks it as closed, so a repeated request does not close it again.
      if (O.Shell.listing_window >= 0) pk::WindowCloseChild(O.Shell.listing_window);
      O.Shell.listing_window = -1;
    }
  }
  Close_Plot_Window(O);
}

void Next_View_Direction(Ombrel_Job& O) {
  // Cycles through 1, 2, 3 and back to 1: 2 % 3 + 1 is 3, and 3 % 3 + 1 is 1.
  O.View.view_dir = O.View.view_dir % 3 + 1;
  O.View.add_layers = false;
  O.Plot.plane_mode = false;
  O.View.n_ranges = 1;
  O.View.sum_all = true, O.View.sum_positive = O.View.sum_negative = false;
  Redraw_Plot(O);
}

void Step_Layer(Ombrel_Job& O, int step) {
  O.View.add_layers = false;
  O.View.n_ranges = 1;
  if (O.Plot.plane_mode) {
    // On a free plane the step moves the plane by 0.1 along its normal coordinate, with no limit
    // in either direction.
    O.Plane.w0 += step > 0 ? 0.1 : -0.1;
    Redraw_Plot(O);
    return;
  }
  const Section_Geometry g = Current_Geometry(O);
  // The reference picks the counter of the current direction: x for 2, y for 3, otherwise z. Each
  // direction therefore keeps its own layer when the view changes.
  int& layer = O.View.view_dir == 2 ? O.View.layer_x : O.View.view_dir == 3 ? O.View.layer_y : O.View.layer_z;
  // Nd intervals are bounded by Nd + 1 layers, so with Nd = 10 the layer stays within 1 to 11.
  // Stepping past either end redraws the same layer.
  layer = step > 0 ? std::min(layer + 1, g.Nd + 1) : std::max(layer - 1, 1);
  Redraw_Plot(O);
}

void Show_All_Layers(Ombrel_Job& O) {
  O.View.add_layers = false;
  O.View.n_ranges = 1;
  O.Levels.legends = false;
  if (O.Plot.plane_mode) {
    const double saved = O.Plane.w0;
    // Draws 21 planes from 1.0 below the saved position to 1.0 above it. Each is computed from the
    // saved value, so rounding does not build up.
    for (int k = -10; k <= 10; ++k) {
      O.Plane.w0 = saved + k * 0.1;
      Redraw_Plot(O);
    }
    O.Plane.w0 = saved;
    return;
  }
  const Section_Geometry g = Current_Geometry(O);
  int& layer = O.View.view_dir == 2 ? O.View.layer_x : O.View.view_dir == 3 ? O.View.layer_y : O.View.layer_z;
  // Runs through all Nd + 1 layers and leaves the counter at the last one drawn.
  for (int k = 1; k <= g.Nd + 1; ++k) {
    layer = k;
    Redraw_Plot(O);
  }
}

void Set_Plot_Kind(Ombrel_Job& O, int kind) {
  // Choosing the kind already shown does nothing, not even a redraw.
  if (kind == O.Plot.Plot_Kind) return;
  if (O.Plot.Plot_Kind == 4) {
    pk::IGrClear();
    mouse_messages(false);
    // Leaving the iso-surface gives its disabled commands back. The pointer command is left out
    // because the new kind decides its state further down.
    for (int id : Iso_Disabled)
      if (id != Plot_Cmd::Plane && id != Plot_Cmd::Pointer) enable(id, true);
    O.Iso.iso_box_set = false;
  }
  // Mouse events are switched off for the old kind before being switched on for the new one. A
  // change between kinds 1 and 2 leaves them alone, so an active pointer read-out goes on working.
  if (O.Plot.Plot_Kind == 3) mouse_messages(false);
  O.Plot.Plot_Kind = kind;
  check_kind(O);
  enable(Plot_Cmd::Pointer, kind != 3);
  if (kind == 3) mouse_messages(true);
  Redraw_Plot(O);
}

void Toggle_Legends(Ombrel_Job& O) {
  O.Levels.legends = !O.Levels.legends;
  check(Plot_Cmd::Legends, O.Levels.legends);
  Redraw_Plot(O);
}

void Reset_Plot_Parameters(Ombrel_Job& O) {
  O.View.add_layers = false;
  O.Plot.overlay = false;
  O.Levels.legends = false;
  O.Plot.plane_mode = false;
  O.View.n_ranges = 1;
  O.View.layer_x = O.View.layer_y = O.View.layer_z = 1;
  O.Levels.user_limits = false;
  O.View.sum_all = true, O.View.sum_positive = O.View.sum_negative = false;
  // The iso-surface has its own reset: the box flag is cleared, a companion is centred again and
  // the mesh is prepared anew. It returns here, before the map's view angles and limits are
  // touched.
  if (O.Plot.Plot_Kind == 4) {
    O.Iso.iso_box_set = false;
    if (O.Companion.present) Centre_Companion_Structure(O);
    Prepare_Iso_Mesh(O, false);
    Draw_Isosurface_Scene(O);
    return;
  }
  for (int id : {Plot_Cmd::Next_View, Plot_Cmd::Layer_Up, Plot_Cmd::Layer_Down, Plot_Cmd::Add_Layers, Plot_Cmd::Show_All,
                 Plot_Cmd::Pointer, Plot_Cmd::Atoms, Plot_Cmd::Ascii})
    enable(id, true);
  check(Plot_Cmd::Atoms, false);
  check(Plot_Cmd::Legends, false);
  // Kind 3 needs the move events for turning by drag, so they stay on for it.
  if (O.Plot.Plot_Kind != 3) mouse_messages(false);
  O.Plot.azimuth = -90;
  O.Plot.elevation = 22.5;
  pk::IGrClear();
  Fourier_Map& m = O.Map;
  // True when all six limits are within Eps of one whole cell, 0 to 1 on each axis; the map then
  // needs no resampling.
  const bool cell = std::fabs(m.x_min) <= Eps && std::fabs(m.x_max - 1) <= Eps && std::fabs(m.y_min) <= Eps &&
                    std::fabs(m.y_max - 1) <= Eps && std::fabs(m.z_min) <= Eps && std::fabs(m.z_max - 1) <= Eps;
  if (!cell) {
    m.x_min = m.y_min = m.z_min = 0;
    m.x_max = m.y_max = m.z_max = 1;
    // One cell divided into n intervals: n = 50 gives 0.02. A count of 0 would divide by zero and
    // gives 1 instead, and so does a step no larger than Eps, such as 0.00005 for n = 20000.
    auto step = [](int n) { const double s = n > 0 ? 1.0 / n : 1.0; return s <= Eps ? 1.0 : s; };
    m.dx = step(m.n1), m.dy = step(m.n2), m.dz = step(m.n3);
    // The limits and steps are read from the job's map, so they must all be set before this call.
    Resample_Map_To_Limits(O);
  }
  Draw_Map_Contours(O);
}

// Shows the loaded dialog until it is confirmed with fields that read without error, and returns
// true; leaving by any button other than 1 returns false. The first InfoError call drops an
// earlier error, so that the second one reports only on read_fields.
bool Show_Dialog_Until_Read(const std::function<void()>& read_fields) {
  for (;;) {
    pk::WDialogShow(-1, -1, 0, pk::Modal);
    if (pk::WInfoDialog(pk::Exit_Button) != 1) return false;
    pk::InfoError(1);
    read_fields();
    if (pk::InfoError(1) == 0) return true;
  }
}

void Map_Limits_Dialog(Ombrel_Job& O) {
  // Layers are counted from the lower limit, so a number chosen under the old limits would mean
  // another depth, or none, under new ones.
  O.View.layer_x = O.View.layer_y = O.View.layer_z = 1;
  O.View.add_layers = false;
  O.View.n_ranges = 1;
  if (!pk::WDialogLoad(Limits_Dialog)) return;
  Fourier_Map& m = O.Map;
  // The field ids are interleaved to match the values below, minimum then maximum for x, y and z.
  // The two arrays must keep the same order.
  const std::array<int, 6> fields = {1071, 1074, 1072, 1075, 1073, 1076};
  std::array<double*, 6> values = {&m.x_min, &m.x_max, &m.y_min, &m.y_max, &m.z_min, &m.z_max};
  for (std::size_t k = 0; k < 6; ++k) pk::WDialogPutReal(fields[k], *values[k]);
  if (Show_Dialog_Until_Read([&] {
        for (std::size_t k = 0; k < 6; ++k) pk::WDialogGetReal(fields[k], *values[k]);
      })) {
    // The absolute value lets limits be entered in either order: 0 to 0.5 and 0.5 to 0 with n = 50
    // both give 0.01. Equal limits give a step of 0, which becomes 1.
    auto step = [](double lo, double hi, int n) {
      const double s = n > 0 ? std::fabs(hi - lo) / n : 1.0;
      return s <= Eps ? 1.0 : s;
    };
    m.dx = step(m.x_min, m.x_max, m.n1);
    m.dy = step(m.y_min, m.y_max, m.n2);
    m.dz = step(m.z_min, m.z_max, m.n3);
    Resample_Map_To_Limits(O);
  }
  pk::WDialogUnload(Limits_Dialog);
  Redraw_Plot(O);
}

void Level_Colours_Dialog(Ombrel_Job& O) {
  if (!pk::WDialogLoad(112)) return;
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  const int start_set = O.Colours.colour_set;
  // The radio buttons of sets 1, 2 and 3 are the fields 1198, 1221 and 1242; any other set number
  // selects the first.
  pk::WDialogPutRadioButton(start_set == 2 ? 1221 : start_set == 3 ? 1242 : 1198);
  // The working user colours start as the saved set; its swatches show them once one is saved.
  std::array<Rgb, 20> working = O.Colours.user_colours;
  // Swatch i, counted from 1, is field 1221 + i. All swatches are painted through palette entry
  // 217, which lies just after the level colours at 197 to 216 and so leaves them unchanged.
  auto paint_swatch = [&](int i) {
    const Rgb& c = working[static_cast<std::size_t>(i - 1)];
    pk::IGrPaletteRGB(217, c.red, c.green, c.blue);
    pk::IGrSelect(pk::Target_Dialog_Field, 1221 + i);
    pk::IGrColourN(217);
    pk::IGrFillPattern(4, 0, 0);
    pk::IGrRectangle(0, 0, 1, 1);
  };
  if (O.Levels.user_set_defined)
    for (int i = 1; i <= 20; ++i) paint_swatch(i);
  bool edited = false;
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
    if (type == platform::Event_Picture_Click && m.dialog == 112 && m.field >= 1222 && m.field <= 1241) {
      // A swatch of the user set is edited only while the user set is chosen.
      pk::WDialogSelect(112);
      // The group is read through its first button and gives the position 1 to 3, not a field id.
      // Position 3 is the user set.
      int which = 1;
      pk::WDialogGetRadioButton(1198, which);
      if (which != 3) continue;
      const int i = m.field - 1221;
      Rgb& c = working[static_cast<std::size_t>(i - 1)];
      int rgb = Rgb_Integer(c);
      pk::WSelectColour(rgb);
      if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) continue;
      // Red is in the lowest byte, then green, then blue: 33023 gives red 255, green 128 and blue
      // 0.
      c = Rgb{rgb & 255, (rgb >> 8) & 255, (rgb >> 16) & 255};
      paint_swatch(i);
      edited = true;
      continue;
    }
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) break;
    if (m.value == 1) {
      pk::WDialogSelect(112);
      int which = 1;
      pk::WDialogGetRadioButton(1198, which);
      O.Colours.colour_set = std::clamp(which, 1, 3);
      // Puts the chosen set into palette entries 197 to 216 and into the stored copy, so that both
      // hold the same 20 level colours.
      for (std::size_t i = 0; i < 20; ++i) {
        const Rgb c = O.Colours.colour_set == 3 ? working[i] : Level_Colour_Set(O.Colours.colour_set)[i];
        pk::IGrPaletteRGB(static_cast<int>(197 + i), c.red, c.green, c.blue);
        O.Colours.palette[197 + i] = Rgb_Integer(c);
      }
      break;
    }
  }
  // Painting swatches changed the fill pattern and sent drawing to a dialog field. Both are put
  // back before returning, or later drawing would not go to the plot window.
  pk::IGrFillPattern(0, 0, 0);
  pk::IGrSelect(pk::Target_Window, 0);
  pk::WDialogUnload(112);
  if (O.Colours.colour_set == 3 && (O.Colours.colour_set != start_set || edited)) {
    O.Colours.user_colours = working;
    O.Levels.user_set_defined = true;
    O.Shell.settings_changed = true;
  }
  // The caller goes on to read its own fields, so its dialog must be the selected one again.
  pk::WDialogSelect(Levels_Dialog);
}

void Level_Types_Dialog(Ombrel_Job& O) {
  std::array<std::pair<int, int>, 20> work{};  // width, line type; 0 not set
  if (!pk::WDialogLoad(117)) return;
  pk::WDialogRangeInteger(1246, 1, 20);
  pk::WDialogRangeInteger(1245, 1, 5);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
    if (type != platform::Event_Push_Button) continue;
    if (m.value == 2) break;
    // Button 1 stores the style of the entered level and keeps the dialog open for another; 1254
    // stores it and closes.
    if (m.value == 1 || m.value == 1254) {
      pk::WDialogSelect(117);
      int level = 1, width = 1, line = 1;
      pk::WDialogGetInteger(1246, level);
      pk::WDialogGetInteger(1245, width);
      pk::WDialogGetRadioButton(1247, line);
      level = std::clamp(level, 1, 20);
      // Levels count from 1, so level 3 goes to work[2]. The clamps keep the index and both values
      // in range whatever the fields return.
      work[static_cast<std::size_t>(level - 1)] = {std::clamp(width, 1, 5), std::clamp(line, 1, 4)};
      if (m.value == 1254) break;
    }
  }
  pk::WDialogUnload(117);
  // Levels never stored still hold 0 and keep their style. The settings are marked as changed only
  // where a value really differs.
  for (std::size_t i = 0; i < 20; ++i) {
    Level_Style& st = O.Colours.level_style[i];
    if (work[i].first > 0 && work[i].first != st.line_width) st.line_width = work[i].first, O.Shell.settings_changed = true;
    if (work[i].second > 0 && work[i].second != st.line_type) st.line_type = work[i].second, O.Shell.settings_changed = true;
  }
  pk::WDialogSelect(Levels_Dialog);
}

void Contour_Levels_Dialog(Ombrel_Job& O) {
  if (!pk::WDialogLoad(Levels_Dialog)) return;
  pk::WDialogRangeInteger(1088, 1, 20);
  const Contour_Levels saved = O.Levels;
  double dmin = O.Levels.density_min, dmax = O.Levels.density_max, smin = O.Levels.sigma_min, smax = O.Levels.sigma_max;
  // Without limits set by the user, both pairs start from the map's own lowest and highest
  // density.
  if (!O.Levels.user_limits) {
    dmin = smin = O.Map.rho_min;
    dmax = smax = O.Map.rho_max;
  }
  // A flat map has sigma 0: its sigma pair is shown and read in density units, since dividing
  // by 0 would show no numbers (infinities or NaN) and multiplying by 0 would make every limit 0.
  const double sigma = O.Map.rho_sigma != 0 ? O.Map.rho_sigma : 1.0;
  // Both pairs are held in density units, and the sigma pair is divided only for display: with
  // sigma 0.5, limits 0 and 2 show as 0 and 4. Field 1183 shows the spacing per level, 0.4 for ten
  // levels in that case; it is not read back.
  auto show_mode = [&](bool sig) {
    const double lo = sig ? smin / sigma : dmin, hi = sig ? smax / sigma : dmax;
    pk::WDialogPutInteger(1088, O.Levels.n_levels);
    pk::WDialogPutReal(1089, lo);
    pk::WDialogPutReal(1090, hi);
    pk::WDialogPutReal(1183, std::fabs(hi - lo) / std::max(O.Levels.n_levels, 1));
  };
  pk::WDialogPutRadioButton(O.Levels.use_sigma ? 1180 : 1179);
  show_mode(O.Levels.use_sigma);
  // Line widths and types can be edited only for kind 1, the line contours.
  if (O.Plot.Plot_Kind != 1) pk::WDialogFieldState(1244, 0);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  // Field-change events are needed only to follow the unit buttons, so they are switched on for
  // this dialog alone and off again after it.
  pk::WMessageEnable(pk::Field_Changed, 1);
  bool ok = false;
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Field_Changed && (m.value2 == 1179 || m.value2 == 1180)) {
      // Changing the unit fills the fields again from the stored pair of that unit, replacing
      // whatever was typed.
      show_mode(m.value2 == 1180);
    } else if (type == platform::Event_Push_Button) {
      if (m.value == 1) {
        ok = true;
        break;
      }
      if (m.value == 2) break;
      if (m.value == 1243) Level_Colours_Dialog(O);
      if (m.value == 1244) Level_Types_Dialog(O);
    } else if (type == platform::Event_Close_Request) {
      break;
    }
  }
  if (ok) {
    int n = O.Levels.n_levels;
    pk::WDialogGetInteger(1088, n);
    O.Levels.n_levels = std::clamp(n, 1, 20);
    int which = 1;
    pk::WDialogGetRadioButton(1179, which);
    double lo = 0, hi = 0;
    pk::WDialogGetReal(1089, lo);
    pk::WDialogGetReal(1090, hi);
    // The second radio button means sigma units, so the limits are multiplied back to density: 4
    // with sigma 0.5 is stored as 2. Only the pair of the chosen unit is written; the other keeps
    // its values.
    if (which == 2) {
      O.Levels.sigma_min = lo * sigma, O.Levels.sigma_max = hi * sigma;
      O.Levels.use_sigma = true;
    } else {
      O.Levels.density_min = lo, O.Levels.density_max = hi;
      O.Levels.use_sigma = false;
    }
    O.Levels.user_limits = true;
  } else {
    // The fields are restored one by one because Level_Colours_Dialog may have set
    // user_set_defined in the same structure meanwhile. Copying the whole of saved back would lose
    // that.
    O.Levels.n_levels = saved.n_levels;
    O.Levels.use_sigma = saved.use_sigma;
    O.Levels.user_limits = saved.user_limits;
    O.Levels.density_min = saved.density_min, O.Levels.density_max = saved.density_max;
    O.Levels.sigma_min = saved.sigma_min, O.Levels.sigma_max = saved.sigma_max;
  }
  pk::WMessageEnable(pk::Field_Changed, 0);
  pk::WDialogUnload(Levels_Dialog);
  Redraw_Plot(O);
}

}  // namespace ombrel
