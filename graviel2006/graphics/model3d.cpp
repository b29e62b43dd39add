#include "graviel2006/graphics/model3d.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/plot_export.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "graviel2006/job/graviel2006_job.h"
#include "text/fixed_format.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

constexpr double Rad = 0.017453292;
// The graphics units of the model window (those of the main plot).
constexpr double Graph_Width = 1200, Graph_Height = 800;

// A value written as F20.1 (asterisks when it does not fit), without its blanks.
std::string label(double v) { return trim(fixfmt::F(v, 20, 1)); }

// The rod with five tick discs, length L, along the local y axis.
std::vector<std::pair<double, double>> tick_rod(double L) {
  return {{0, -L / 2},       {0.025, -L / 2},         {0.025, -L / 2 + 0.005}, {0.005, -L / 2 + 0.005},
          {0.005, -L / 4},   {0.025, -L / 4},         {0.025, -L / 4 + 0.005}, {0.005, -L / 4 + 0.005},
          {0.005, -0.0025},  {0.025, -0.0025},        {0.025, 0.0025},         {0.005, 0.0025},
          {0.005, L / 4},    {0.025, L / 4},          {0.025, L / 4 - 0.005},  {0.005, L / 4 - 0.005},
          {0.005, L / 2},    {0.025, L / 2},          {0.025, L / 2 - 0.005},  {0, L / 2 - 0.005}};
}

// A text lying flat on the floor plane at (x, y, z), read from the front; along_z turns it to
// run along +Z.
void flat_text(const std::string& text, double x, double y, double z, double sx, double sy, double sz, bool along_z) {
  pk::W3dReset();
  // The kit's rotations act in the frame the previous ones made: the scene's turn of -90 degrees
  // about z and then about x is called about x first.
  pk::W3dRotate(1, -90);
  if (along_z) pk::W3dRotate(3, -90);
  pk::W3dScale(sx, sy, sz);
  // The position expressed in the rotated frame: -90 degrees about x maps a frame vector (u, v,
  // w) to (u, w, -v) of the scene, and -90 about z maps (u, v, w) to (v, -u, w).
  double fx = x, fy = -z, fz = y;
  if (along_z) fx = z, fy = x, fz = y;
  pk::W3dTranslate(fx / sx, fy / sy, fz / sz);
  pk::W3dText(text);
}

void recompute(Graviel2006_Job& G) {
  G.Model3D_View.Model3D.View_Position = Direction_Position(G.Model3D_View.Model3D.View_Elevation, G.Model3D_View.Model3D.View_Rotation, G.Model3D_View.Model3D.View_Distance);
  G.Model3D_View.Model3D.Light_Position = Direction_Position(G.Model3D_View.Model3D.Light_Elevation, G.Model3D_View.Model3D.Light_Rotation, G.Model3D_View.Model3D.Light_Distance);
}

void set_render(Graviel2006_Job& G, int method) {
  G.Model3D_View.Model3D.Render_Method = method;
  for (int k = 0; k < 6; ++k) pk::WMenuSetState(40050 + k, 2, k == method ? 1 : 0);
}

void close_window(Graviel2006_Job& G) {
  pk::WglSelect(pk::Gl_Release);
  pk::WindowCloseChild(G.Model3D_View.Model3D.Model3D_Handle);
  pk::IGrSelect(pk::Target_Window, 0);
  // The plot mode compared without its trailing blanks (leading ones count).
  const std::string mode = trim_right(G.Store.Plot_Mode);
  if (mode == "multi") Set_Menus_Multi(G);
  else if (mode == "graph2dcontour") Set_Menus_Graph2DContour(G);
  else if (mode == "graph3d") Set_Menus_Graph3D(G);
  else if (mode == "graph3dsurf") Set_Menus_Graph3DSurf(G);
  else Fault("Fault: /lgrav_3dmodel/Model3D_Main/019");
  Update_Recent_Files(G);
  Plot_Redraw(G);
}

// The scale and information dialogs are shown over the model window, which owns them.
void scale_dialog(Graviel2006_Job& G) {
  pk::WDialogLoadOwner(131, G.Model3D_View.Model3D.Model3D_Handle);
  pk::WDialogSelect(131);
  pk::WDialogPutReal(1308, G.Model3D_View.Model3D.Model_Scale[0]);
  pk::WDialogPutReal(1309, G.Model3D_View.Model3D.Model_Scale[1]);
  pk::WDialogPutReal(1310, G.Model3D_View.Model3D.Model_Scale[2]);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) == 1) {
    std::array<double, 3> v{};
    pk::WDialogGetReal(1308, v[0]);
    pk::WDialogGetReal(1309, v[1]);
    pk::WDialogGetReal(1310, v[2]);
    // The limits as single-precision values: 0.2 itself is accepted.
    const bool ok = std::all_of(v.begin(), v.end(), [](double s) {
      const float f = static_cast<float>(s);
      return f >= 0.2f && f <= 5.0f;
    });
    if (ok) {
      G.Model3D_View.Model3D.Model_Scale = v;
      pk::WDialogUnload(131);
      Model3D_Build(G);
      Model3D_Redraw(G);
      return;
    }
    Show_Error_Box("Invalid value. Try again.");
  }
  pk::WDialogUnload(131);
}

void colour(Graviel2006_Job& G, int& rgb) {
  int c = rgb;
  pk::WSelectColour(c);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  rgb = c;
  Model3D_Build(G);
  Model3D_Redraw(G);
}

void info_dialog(Graviel2006_Job& G) {
  pk::WDialogLoadOwner(132, G.Model3D_View.Model3D.Model3D_Handle);
  pk::WDialogSelect(132);
  pk::WDialogPutInteger(1246, pk::W3dInfo(1));
  pk::WDialogPutInteger(1261, pk::W3dInfo(2));
  pk::WDialogPutInteger(1312, pk::W3dInfo(3));
  pk::WDialogPutInteger(1313, pk::W3dInfo(5));
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  pk::WDialogUnload(132);
}

// The model into a hardcopy already started: light, observer, rendering and the page title.
void model_page(Graviel2006_Job& G) {
  pk::W3dLight(G.Model3D_View.Model3D.Light_Position[0], G.Model3D_View.Model3D.Light_Position[1], G.Model3D_View.Model3D.Light_Position[2]);
  pk::W3dObserver(G.Model3D_View.Model3D.View_Position[0], G.Model3D_View.Model3D.View_Position[1], G.Model3D_View.Model3D.View_Position[2]);
  pk::W3dRender(G.Model3D_View.Model3D.Render_Method);
  Draw_Hardcopy_Title(G);
  pk::IGrHardCopy("S");
}

// A hardcopy file that was not written is reported with the system's reason: ending without a
// word would pass a failed save or printout as done (failure reported as success).
void export_model(Graviel2006_Job& G) {
  std::string name;
  if (!Start_Graphics_File_Hardcopy(G, &name)) return;
  model_page(G);
  if (!pk::Hardcopy_Written()) Report_Hardcopy_Not_Written(name);
}

void print_model(Graviel2006_Job& G) {
  std::string name;
  if (!Start_PostScript_Hardcopy(G, &name)) return;
  model_page(G);
  if (!name.empty() && !pk::Hardcopy_Written()) Report_Hardcopy_Not_Written(name);
}

void animate(Graviel2006_Job& G, double step) {
  G.Model3D_View.Model3D.Animation_Step = step;
  pk::WMessageEnable(platform::Event_Timer, 1);
  pk::WMessageTimer(30, 1, 1);
}

}  // namespace


// Two decimals right-aligned in eight characters (F8.2): a value that does not fit shows the
// field's asterisks.
std::string Position_Text(double v) { return fixfmt::F(v, 8, 2); }

namespace {

// The two-view sketch: top view (rotation) and side view (elevation) with the model in the middle.
void sketch(Graviel2006_Job& G, int field, int background, int marker, double rotation, double elevation) {
  pk::IGrSelect(pk::Target_Dialog_Field, field);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 300, 100);
  // The background is palette entry 0 and the picture is cleared to it: each sketch is drawn
  // anew, not over the ones before.
  pk::IGrPaletteRGB(0, background & 255, (background >> 8) & 255, (background >> 16) & 255);
  pk::IGrAreaClear();
  pk::IGrFillPattern(0);
  pk::IGrColour(0);
  pk::IGrRectangle(0, 0, 150, 100);
  pk::IGrRectangle(150, 0, 300, 100);
  pk::IGrMoveTo(75, 5), pk::IGrLineTo(75, 95);
  pk::IGrMoveTo(20, 50), pk::IGrLineTo(130, 50);
  pk::WGrTextFont(101, 0, 0.04, 0.16);
  pk::IGrCharOut(135, 60, "+X");
  pk::IGrCharOut(100, 10, "+Z");
  pk::IGrCharOut(205, 90, "+Y");
  pk::IGrCharOut(205, 10, "-Y");
  pk::IGrCircle(75, 50, 40);
  // The half circle of the side view, from 270 degrees over 180.
  for (int k = 0; k <= 36; ++k) {
    const double a = (270.0 + 5.0 * k) * Rad;
    const double x = 225 + 40 * std::cos(a), y = 50 + 40 * std::sin(a);
    if (k == 0) pk::IGrMoveTo(x, y);
    else pk::IGrLineTo(x, y);
  }
  // The two model squares filled, then both outlined in blue.
  pk::IGrColour(G.Model3D_View.Model3D.Model_Colour);
  pk::IGrFillPattern(1);
  for (double cx : {75.0, 225.0}) pk::IGrRectangle(cx - 6, 46, cx + 6, 54);
  pk::IGrFillPattern(0);
  pk::IGrColour(65536 * 255);
  for (double cx : {75.0, 225.0}) pk::IGrRectangle(cx - 6, 46, cx + 6, 54);
  const std::array<std::pair<double, double>, 2> markers = {
      {{75 + 40 * std::sin(rotation * Rad), 50 - 40 * std::cos(rotation * Rad)},
       {225 + 40 * std::cos(elevation * Rad), 50 + 40 * std::sin(elevation * Rad)}}};
  for (const auto& [x, y] : markers) {
    pk::IGrColour(marker);
    pk::IGrFillPattern(1);
    pk::IGrCircle(x, y, 5);
    pk::IGrFillPattern(0);
    pk::IGrColour(65536 * 255);
    pk::IGrCircle(x, y, 5);
  }
  pk::IGrSelect(pk::Target_Window, G.Model3D_View.Model3D.Model3D_Handle);
  pk::IGrUnits(0, 0, 1200, 800);
}

// A text in a part of the model window's status bar; the current window is kept.
void model_status(Graviel2006_Job& G, int part, const std::string& text) {
  if (!platform::window(G.Model3D_View.Model3D.Model3D_Handle)) return;
  const int current = pk::Current_Window();
  pk::WindowSelect(G.Model3D_View.Model3D.Model3D_Handle);
  pk::WindowOutStatusBar(part, text);
  pk::WindowSelect(current);
}

// The nested loop of a control dialog: track bars move the angles, the close button ends it.
template <class OnBar>
void control_loop(Graviel2006_Job& G, int dialog, OnBar on_bar) {
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (m.dialog != dialog) continue;
    pk::WDialogSelect(dialog);
    if (type == platform::Event_Push_Button && (m.value == 2 || m.value == 1257)) break;
    if (type == platform::Event_Field_Changed && m.value == m.value2 && on_bar(m.value)) {
      recompute(G);
      dialog == 130 ? Draw_Light_Indicator(G) : Draw_Observer_Indicator(G);
      Model3D_Redraw(G);
    }
  }
  pk::WDialogUnload(dialog);
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
}

}  // namespace

// The positions are written with two decimals, right-aligned in 8 characters (F8.2).
void Draw_Light_Indicator(Graviel2006_Job& G) {
  pk::WDialogSelect(130);
  pk::WDialogPutString(1271, fixfmt::F(G.Model3D_View.Model3D.Light_Position[0], 8, 2));
  pk::WDialogPutString(1272, fixfmt::F(G.Model3D_View.Model3D.Light_Position[1], 8, 2));
  pk::WDialogPutString(1293, fixfmt::F(G.Model3D_View.Model3D.Light_Position[2], 8, 2));
  sketch(G, 1045, 100 + 256 * 162 + 65536 * 80, 220 + 256 * 220 + 65536 * 220, G.Model3D_View.Model3D.Light_Rotation, G.Model3D_View.Model3D.Light_Elevation);
}

void Draw_Observer_Indicator(Graviel2006_Job& G) {
  pk::WDialogSelect(123);
  pk::WDialogPutString(1268, fixfmt::F(G.Model3D_View.Model3D.View_Position[0], 8, 2));
  pk::WDialogPutString(1269, fixfmt::F(G.Model3D_View.Model3D.View_Position[1], 8, 2));
  pk::WDialogPutString(1270, fixfmt::F(G.Model3D_View.Model3D.View_Position[2], 8, 2));
  model_status(G, 3, " Rotation : " + Position_Text(G.Model3D_View.Model3D.View_Rotation));
  model_status(G, 4, " Elevation : " + Position_Text(G.Model3D_View.Model3D.View_Elevation));
  sketch(G, 1311, 194 + 256 * 162 + 65536 * 156, 255 + 256 * 50 + 65536 * 50, G.Model3D_View.Model3D.View_Rotation, G.Model3D_View.Model3D.View_Elevation);
}

void Light_Control_Dialog(Graviel2006_Job& G) {
  Model3D_State& m = G.Model3D_View.Model3D;
  pk::WDialogLoadOwner(130, m.Model3D_Handle);  // shown over the model window
  pk::WDialogSelect(130);
  m.Light_Track = {static_cast<int>(m.Light_Elevation), static_cast<int>(m.Light_Rotation)};
  pk::WDialogPutTrackBar(1258, m.Light_Track[0]);
  pk::WDialogPutTrackBar(1259, m.Light_Track[1]);
  recompute(G);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  Draw_Light_Indicator(G);
  control_loop(G, 130, [&](int field) {
    int t = 0;
    if (field == 1258) pk::WDialogGetTrackBar(1258, t), m.Light_Track[0] = t, m.Light_Elevation = t;
    else if (field == 1259) pk::WDialogGetTrackBar(1259, t), m.Light_Track[1] = t, m.Light_Rotation = t;
    return true;
  });
}

void View_Control_Dialog(Graviel2006_Job& G) {
  Model3D_State& m = G.Model3D_View.Model3D;
  pk::WDialogLoadOwner(123, m.Model3D_Handle);  // shown over the model window
  pk::WDialogSelect(123);
  m.View_Track = {static_cast<int>(m.View_Rotation), static_cast<int>(m.View_Elevation), static_cast<int>(m.View_Distance)};
  pk::WDialogPutTrackBar(1265, m.View_Track[0]);
  pk::WDialogPutTrackBar(1263, m.View_Track[1]);
  pk::WDialogPutTrackBar(1262, m.View_Track[2]);
  recompute(G);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  Draw_Observer_Indicator(G);
  control_loop(G, 123, [&](int field) {
    int t = 0;
    if (field == 1263) pk::WDialogGetTrackBar(1263, t), m.View_Track[1] = t, m.View_Elevation = std::clamp(t * 1.0, -89.9, 89.9);
    else if (field == 1265) pk::WDialogGetTrackBar(1265, t), m.View_Track[0] = t, m.View_Rotation = t;
    else if (field == 1262) pk::WDialogGetTrackBar(1262, t), m.View_Track[2] = t, m.View_Distance = t;
    return true;
  });
}

std::array<double, 3> Direction_Position(double e, double r, double d) {
  return {d * std::cos(e * Rad) * std::sin(r * Rad), d * std::sin(e * Rad), d * std::cos(e * Rad) * std::cos(r * Rad)};
}

void Smooth_SG5(double* y, int n, int stride) {
  if (n < 5) return;
  std::vector<double> c(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) c[static_cast<std::size_t>(k)] = y[static_cast<std::ptrdiff_t>(k) * stride];
  for (int k = 2; k < n - 2; ++k) {
    const auto at = [&](int m) { return c[static_cast<std::size_t>(m)]; };
    y[static_cast<std::ptrdiff_t>(k) * stride] =
        (-3 * at(k - 2) + 12 * at(k - 1) + 17 * at(k) + 12 * at(k + 1) - 3 * at(k + 2)) / 35.0;
  }
}

void Model3D_LowPass(Graviel2006_Job& G) {
  const int nx = G.Plot.Grid.nx, ny = G.Plot.Grid.ny;
  // A grid shorter than nx by ny would be read past its end.
  if (G.Plot.Grid.Contour_Z.size() < static_cast<std::size_t>(nx) * ny) return;
  for (int j = 0; j < ny; ++j) Smooth_SG5(G.Plot.Grid.Contour_Z.data() + static_cast<std::ptrdiff_t>(j) * nx, nx, 1);
  for (int i = 0; i < nx; ++i) Smooth_SG5(G.Plot.Grid.Contour_Z.data() + i, ny, nx);
}

void Model3D_Build(Graviel2006_Job& G) {
  const int nx = G.Plot.Grid.nx, ny = G.Plot.Grid.ny, n = nx * ny;
  // A grid not prepared is not built: one point or row would divide the spacing by zero, and a
  // grid shorter than nx by ny would be read past its end.
  if (nx < 2 || ny < 2 || G.Plot.Grid.Contour_Z.size() < static_cast<std::size_t>(n)) return;
  const double W = 3 * G.Model3D_View.Model3D.Model_Scale[0], H = 2.5 * G.Model3D_View.Model3D.Model_Scale[1], D = 2 * G.Model3D_View.Model3D.Model_Scale[2];
  const auto [zlo, zhi] = std::minmax_element(G.Plot.Grid.Contour_Z.begin(), G.Plot.Grid.Contour_Z.begin() + n);
  const double zmin = *zlo, zmax = *zhi;
  std::vector<double> Vertex_X(static_cast<std::size_t>(n)), Vertex_Y(Vertex_X.size()), Vertex_Z(Vertex_X.size());
  for (int j = 1; j <= ny; ++j)
    for (int i = 1; i <= nx; ++i) {
      const std::size_t k = static_cast<std::size_t>((j - 1) * nx + i - 1);
      Vertex_X[k] = -W / 2 + (i - 1) * W / (nx - 1);
      // A flat grid lies on the base plane.
      Vertex_Y[k] = zmax > zmin ? (G.Plot.Grid.Contour_Z[k] - zmin) * H / (zmax - zmin) - H / 3 : -H / 3;
      Vertex_Z[k] = -D / 2 + (j - 1) * D / (ny - 1);
    }
  pk::W3dNew(3 * n, 9 * n, 30);
  pk::W3dReset();
  pk::W3dVertices(Vertex_X, Vertex_Y, Vertex_Z);
  pk::W3dColour(G.Model3D_View.Model3D.Edge_Colour);
  pk::W3dSelectMaterial(1);
  for (int j = 1; j < ny; ++j)
    for (int i = 1; i < nx; ++i) {
      const int k = (j - 1) * nx + i;
      // The cell's quadrilateral wound so that its front (the lit side in the kit) faces up: in
      // the order k, k+1, k+nx+1, k+nx its normal points down and the surface under the light
      // above it would be drawn unlit (a plainly wrong picture).
      pk::W3dFacet({k, k + nx, k + nx + 1, k + 1, k}, 1);
    }
  // X rod: turned -90 degrees about z, moved in that frame.
  pk::W3dSelectMaterial(6);
  pk::W3dReset();
  pk::W3dRotate(3, -90);
  pk::W3dTranslate(H / 3, 0, 0.55 * D);
  pk::W3dRevolve(tick_rod(W), 8);
  pk::W3dJustify(1);
  for (int q = 0; q <= 4; ++q) {
    const double f = q / 4.0;
    const double v = q == 0 ? G.Plot.Grid.Contour_X.front() : q == 4 ? G.Plot.Grid.Contour_X[static_cast<std::size_t>(nx - 1)]
                                                      : G.Plot.Grid.Contour_X.front() + f * (G.Plot.Grid.Contour_X[static_cast<std::size_t>(nx - 1)] - G.Plot.Grid.Contour_X.front());
    flat_text(label(v), -W / 2 + f * W, -H / 3, 0.625 * D, 0.05, 0.12, 0.08, false);
  }
  flat_text(trim_right(G.Store.xaxis_label.substr(0, 30)), 0, -H / 3, 0.7 * D, 0.08, 0.15, 0.10, false);
  // Profile rod: turned +90 degrees about x.
  pk::W3dReset();
  pk::W3dRotate(1, 90);
  pk::W3dTranslate(-0.55 * W, 0, H / 3);
  pk::W3dRevolve(tick_rod(D), 8);
  pk::W3dJustify(2);
  // Each label is the profile-axis value at its disc: the rows lie evenly along the rod, so the
  // disc at fraction f of the rod stands at row 1 + f (ny - 1), between two rows when that is
  // not a whole number. The row numbers 3ny/4, ny/2 and ny/4 would put a row's value at another
  // row's disc (five rows: the discs at -D/2 and -D/4 both read row 1), a plainly wrong axis.
  const auto y_at = [&](double f) {
    const double row = f * (ny - 1);
    const int below = std::clamp(static_cast<int>(row), 0, ny - 1), above = std::min(below + 1, ny - 1);
    const double yb = G.Plot.Grid.Contour_Y[static_cast<std::size_t>(below)], ya = G.Plot.Grid.Contour_Y[static_cast<std::size_t>(above)];
    return label(yb + (row - below) * (ya - yb));
  };
  const bool middle = G.Store.nperfiles > 4;
  const std::array<std::pair<double, std::string>, 5> ticks = {{{D / 2, y_at(1.0)},
                                                                {D / 4, middle ? y_at(0.75) : ""},
                                                                {0, middle ? y_at(0.5) : ""},
                                                                {-D / 4, middle ? y_at(0.25) : ""},
                                                                {-D / 2, y_at(0.0)}}};
  for (const auto& [z, text] : ticks) flat_text(text, -0.56 * W, -H / 3, z, 0.05, 0.12, 0.08, false);
  pk::W3dJustify(1);
  flat_text(G.Plot.Grid.by_temperature ? "Temperature" : "Pattern", -0.7 * W, -H / 3, 0, 0.08, 0.15, 0.10, true);
  pk::W3dMaterial(1, G.Model3D_View.Model3D.Model_Colour);
  pk::W3dMaterial(6, 0);
}

void Model3D_Redraw(Graviel2006_Job& G) {
  pk::WglSelect(pk::Gl_Window, G.Model3D_View.Model3D.Model3D_Handle);
  pk::W3dColour(G.Model3D_View.Model3D.Edge_Colour);
  pk::W3dLight(G.Model3D_View.Model3D.Light_Position[0], G.Model3D_View.Model3D.Light_Position[1], G.Model3D_View.Model3D.Light_Position[2]);
  pk::W3dObserver(G.Model3D_View.Model3D.View_Position[0], G.Model3D_View.Model3D.View_Position[1], G.Model3D_View.Model3D.View_Position[2]);
  pk::W3dRender(G.Model3D_View.Model3D.Render_Method);
  pk::WglSwapBuffers();
}

void Model3D_Open(Graviel2006_Job& G) {
  Model3D_State& m = G.Model3D_View.Model3D;
  constexpr int Width = 800, Height = 600;
  pk::WindowOpenChild(m.Model3D_Handle, pk::Child_Window{trim_right(G.Config.ProgramTitle) + " " + trim_right(G.Config.ProgramVersion), -1, -1, Width, Height});
  pk::WindowSelect(m.Model3D_Handle);
  pk::WMenu(30002);
  pk::WindowStatusBarParts(5, {4500, 1500, 1500, 1500, -1});
  pk::WindowOutStatusBar(5, "Model 3D");
  pk::WMenuSetState(40051, 1, 0);
  pk::WMenuSetState(40055, 1, 0);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, Graph_Width, Graph_Height);
  pk::W3dBackground(192 + 256 * 192 + 65536 * 192);
  pk::WglSelect(pk::Gl_Window, m.Model3D_Handle);
  set_render(G, 4);
  m.Light_Elevation = 45, m.Light_Rotation = 0, m.Light_Distance = 12;
  m.Model_Scale = {1, 1, 1};
  m.View_Elevation = 22.5, m.View_Rotation = -45, m.View_Distance = 20;
  recompute(G);
  Model3D_LowPass(G);
  Model3D_Build(G);
  Model3D_Redraw(G);
}

bool Model3D_Event(Graviel2006_Job& G, int type, int value, int window, double x, double y) {
  Model3D_State& m = G.Model3D_View.Model3D;
  if (type != platform::Event_Timer && window != m.Model3D_Handle) return true;
  switch (type) {
    case platform::Event_Menu:
      switch (value) {
        case 40041: close_window(G); return false;
        // A render command sets the method and its check mark; the model is drawn with it at the
        // next redraw.
        case 40050: case 40051: case 40052: case 40053: case 40054: case 40055:
          set_render(G, value - 40050);
          return true;
        case 40062: scale_dialog(G); return true;
        case 40061: Model3D_LowPass(G), Model3D_Build(G), Model3D_Redraw(G); return true;
        case 40063: colour(G, m.Model_Colour); return true;
        case 40048: colour(G, m.Edge_Colour); return true;
        case 40040: animate(G, 5); return true;
        case 40060: animate(G, 2); return true;
        case 40071: animate(G, 1); return true;
        case 40073: m.Animation_Step = std::fabs(m.Animation_Step); return true;
        case 40074: m.Animation_Step = -std::fabs(m.Animation_Step); return true;
        case 40059: pk::WMessageTimer(0, 1, 1); return true;
        case 40078: info_dialog(G); return true;
        case 40046: Light_Control_Dialog(G); return true;
        case 40032: export_model(G); return true;
        case 40039: print_model(G); return true;
        case 40066:
          if (G.Hooks.About_Dialog) G.Hooks.About_Dialog(G, m.Model3D_Handle);
          return true;
        case 40065:
          if (G.Hooks.Launch_Arguments) pk::IOsCommand(G.Hooks.Launch_Arguments(G, 40130), false, false);
          return true;
        case 40047: View_Control_Dialog(G); return true;
        default: return true;
      }
    case platform::Event_Mouse_Down:
      if (value == 1) {
        pk::WMessageEnable(platform::Event_Mouse_Move, 1);
        m.Last_X = x, m.Last_Y = y, m.Drag_Active = true;
      } else if (value == 4 || value == 5) {
        m.View_Distance = value == 4 ? std::min(30.0, m.View_Distance + 1) : std::max(2.0, m.View_Distance - 1);
        m.View_Track[2] = static_cast<int>(m.View_Distance);
        recompute(G), Model3D_Redraw(G);
      }
      return true;
    case platform::Event_Mouse_Up:
      pk::WMessageEnable(platform::Event_Mouse_Move, 0);
      m.Drag_Active = false;
      return true;
    case platform::Event_Mouse_Move: {
      if (!m.Drag_Active) return true;
      const double dx = m.Last_X - x, dy = m.Last_Y - y;
      m.Last_X = x, m.Last_Y = y;
      m.View_Elevation += dy * 180.0 / Graph_Height;
      m.View_Rotation += dx * 180.0 / Graph_Width;
      while (m.View_Rotation > 180) m.View_Rotation -= 360;
      while (m.View_Rotation < -180) m.View_Rotation += 360;
      if (m.View_Elevation >= 90) m.View_Elevation = 89.9;
      if (m.View_Elevation <= -90) m.View_Elevation = -89.9;
      m.View_Track[1] = static_cast<int>(m.View_Elevation), m.View_Track[0] = static_cast<int>(m.View_Rotation);
      recompute(G), Model3D_Redraw(G);
      return true;
    }
    case platform::Event_Expose:
    case platform::Event_Resize: Model3D_Redraw(G); return true;
    case platform::Event_Close_Request: close_window(G); return false;
    case platform::Event_Timer: {
      if (value != 1) return true;
      double r = m.View_Rotation + m.Animation_Step;
      if (r > 180) r = -180 + m.Animation_Step;
      if (r < -180) r = 180 + m.Animation_Step;
      m.View_Rotation = r, m.View_Track[0] = static_cast<int>(r);
      recompute(G), Model3D_Redraw(G);
      return true;
    }
    default: return true;
  }
}

void Model3D_Main(Graviel2006_Job& G) {
  Model3D_Open(G);
  for (;;) {
    int type = 0;
    pk::Win_Message msg;
    pk::WglSelect(pk::Gl_Window, G.Model3D_View.Model3D.Model3D_Handle);
    pk::WMessage(type, msg);
    // The OpenGL view reports the pointer in its pixels, y downwards; the drag takes it in the
    // window's graphics units (0..1200 across, 0..800 up), so that a drag over the whole window
    // turns by 180 degrees and moving up raises the view.
    if (type == platform::Event_Mouse_Down || type == platform::Event_Mouse_Up || type == platform::Event_Mouse_Move) {
      const double w = std::max(1, pk::WglInfo(1)), h = std::max(1, pk::WglInfo(2));
      msg.x = msg.x / w * Graph_Width;
      msg.y = (1 - msg.y / h) * Graph_Height;
    }
    if (!Model3D_Event(G, type, msg.value, msg.win, msg.x, msg.y)) return;
  }
}

}  // namespace graviel2006
