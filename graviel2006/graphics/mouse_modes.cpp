#include "graviel2006/graphics/mouse_modes.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "graviel2006/selection/point_lists.h"
#include "graviel2006/io/background_points.h"
#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
constexpr double X0 = 180, X1 = 1020, Y0 = 120, Y1 = 680;
constexpr int Yellow = 255 + 256 * 255;
constexpr int Pressed = platform::Event_Mouse_Down, Released = platform::Event_Mouse_Up,
              Moved = platform::Event_Mouse_Move;

std::size_t u(int i) { return static_cast<std::size_t>(i); }


bool inside_frame(Graviel2006_Job& G, double x, double y) {
  const auto& l = G.View.Limits;
  return l.drawn_xmin <= x && x <= l.drawn_xmax && l.drawn_ymin <= y && y <= l.drawn_ymax;
}

// The cursor read-out of fields 3 and 4; true when the cursor lies inside the frame.
bool read_out(Graviel2006_Job& G, double x, double y) {
  if (inside_frame(G, x, y)) {
    Set_Status(G, 3, " X= " + trim_right(fixfmt::F(x, 12, 4)));
    Set_Status(G, 4, " Y= " + trim_right(fixfmt::F(y, 12, 1)));
    return true;
  }
  Set_Status(G, 3, " ");
  Set_Status(G, 4, " ");
  return false;
}

void releases(bool on) { pk::WMessageEnable(platform::Event_Mouse_Up, on ? 1 : 0); }

void xor_mode(bool on) {
  pk::IGrPlotMode(on ? 3 : 0);
  if (on) pk::IGrColour(Yellow);
}

void rubber_rectangle(double ax, double ay, double bx, double by) {
  pk::IGrFillPattern(0);
  pk::IGrRectangle(ax, ay, bx, by);
}

void rubber_line(double ax, double ay, double bx, double by) {
  pk::IGrMoveTo(ax, ay);
  pk::IGrLineTo(bx, by);
}

// The refresh at the end of a gesture of the profile plot.
void refresh(Graviel2006_Job& G, const std::string& fault) {
  if (G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi") return Plot_Redraw(G);
  Fault(fault);
}

// Red ticks of the reflections hit, where the plot draws their ticks: at the reflection's
// position, between the offsets of its phase below the difference baseline. They take the units
// of the picture shown, not the view window: over a fit drawn in its own range the view window
// would put every mark away from the tick it stands for (a wrong picture).
void Draw_Peak_Marks(Graviel2006_Job& G, const Reflection_Hits& hits) {
  if (hits.count < 1) return;
  // A PRF profile or a reflection number outside the store or its lists would be read past their
  // ends (a crash): no mark is drawn for it, and a phase outside the tick table takes its nearest
  // row, as the plot's own ticks do.
  if (G.Store.ProfilePRFactive < 1 || G.Store.ProfilePRFactive > G.Store.nperfiles) return;
  const auto& r = Slot(G, G.Store.ProfilePRFactive).display;
  const auto& l = G.View.Limits;
  pk::IGrPlotMode(0);
  pk::IGrColour(255);
  pk::IGrLineWidth(3);
  for (int k = 0; k < hits.count; ++k) {
    const int t = hits.index[u(k)];
    if (t < 1 || t > static_cast<int>(r.refl_pos.size())) continue;
    const int ph = std::clamp(t <= static_cast<int>(r.refl_phase.size()) ? r.refl_phase[u(t - 1)] : 1, 1, Max_Prf_Phases);
    const double gx = Data_To_Graphics_X(G, r.refl_pos[u(t - 1)]);
    if (gx < X0 || gx > X1) continue;
    rubber_line(gx, std::clamp(Data_To_Graphics_Y(G, l.diff_baseline + l.tick_top[u(ph - 1)]), Y0, Y1), gx,
                std::clamp(Data_To_Graphics_Y(G, l.diff_baseline + l.tick_bottom[u(ph - 1)]), Y0, Y1));
  }
  pk::IGrLineWidth(1);
}

// Magenta lines of the generated reflections hit, from the bottom of the window up to their
// marks, in the units of the picture shown, as the red ticks above.
void Draw_Background_Marks(Graviel2006_Job& G, const Reflection_Hits& hits) {
  if (hits.count < 1) return;
  pk::IGrPlotMode(0);
  pk::IGrColour(255 + 65536 * 255);
  pk::IGrLineWidth(3);
  for (int k = 0; k < hits.count; ++k) {
    const int r = hits.index[u(k)];
    // An entry number outside the list would be read past its end (a crash): no mark for it.
    if (r < 1 || r > static_cast<int>(G.Reflection_Generator.GenRefl.size())) continue;
    const GenReflType& g = G.Reflection_Generator.GenRefl[u(r - 1)];
    const double gx = Data_To_Graphics_X(G, g.x);
    rubber_line(gx, std::clamp(Data_To_Graphics_Y(G, G.View.Limits.PlotYmin), Y0, Y1), gx,
                std::clamp(Data_To_Graphics_Y(G, g.y), Y0, Y1));
  }
  pk::IGrLineWidth(1);
}

void Draw_Marks_Legend(double gx, double gy, int count, int width, const std::vector<std::string>& labels) {
  const double gx1 = gx + 6.0 * width, gy1 = gy + 20.0 * count;
  pk::IGrPlotMode(0);
  pk::IGrLineWidth(1);
  pk::IGrColour(220 + 256 * 220 + 65536 * 220);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(gx, gy, gx1, gy1);
  pk::IGrFillPattern(0);
  pk::IGrColour(0);
  rubber_line(gx, gy, gx1, gy), rubber_line(gx1, gy, gx1, gy1);
  pk::IGrColour(255 + 256 * 255 + 65536 * 255);
  rubber_line(gx, gy, gx, gy1), rubber_line(gx, gy1, gx1, gy1);
  pk::IGrColour(0);
  pk::IGrCharJustify("L");
  pk::WGrTextFont(101, 0, 0.007, 0.015);
  // Text k at (0.5, k - 0.5) of the box's units (a character 6 page units wide, a line 20 high):
  // the first text is the lowest line.
  for (int k = 0; k < count && k < static_cast<int>(labels.size()); ++k)
    pk::IGrCharOut(gx + 3, gy + 20.0 * k + 10, labels[u(k)]);
}

// The changed and removed outputs of a hint search and its state.
void hint_outcome(Hint_State& h, const Reflection_Hits& hits, bool& changed, bool& removed) {
  changed = removed = false;
  if (!h.shown) {
    changed = hits.count > 0;
    h.shown = hits.count > 0;
  } else if (hits.count == 0) {
    removed = true;
    h.shown = false;
  } else {
    for (int k = 0; k < hits.count; ++k) changed = changed || hits.index[u(k)] != h.last[u(k)];
  }
  h.last = hits.count > 0 ? hits.index : std::array<int, 28>{};
}


double contour_x(Graviel2006_Job& G, double gx) { return G.Plot.Grid.xmin + (gx - X0) / (X1 - X0) * (G.Plot.Grid.xmax - G.Plot.Grid.xmin); }
double contour_y(Graviel2006_Job& G, double gy) { return G.Plot.Grid.ymin + (gy - Y0) / (Y1 - Y0) * (G.Plot.Grid.ymax - G.Plot.Grid.ymin); }

// Asks to confirm text followed by the names of the ticked profiles (500 characters at most);
// true on OK.
bool confirm_for_ticked(Graviel2006_Job& G, std::string text, const std::vector<int>& ticks) {
  for (int i = 1; i <= G.Store.nperfiles && i <= static_cast<int>(ticks.size()); ++i)
    if (ticks[u(i - 1)]) text += trim_right(Slot(G, i).display.file_name) + "\r";
  text = cut(text, 500);
  pk::WMessageBox(platform::Buttons_OK_Cancel, platform::Icon_Question, 1, text, "Confirmation");
  return pk::WInfoDialog(pk::Exit_Button) == 1;
}

}  // namespace

double Graphics_To_Data_X(Graviel2006_Job& G, double gx) {
  return G.View.Limits.drawn_xmin + (gx - X0) / (X1 - X0) * (G.View.Limits.drawn_xmax - G.View.Limits.drawn_xmin);
}
double Graphics_To_Data_Y(Graviel2006_Job& G, double gy) {
  return G.View.Limits.drawn_ymin + (gy - Y0) / (Y1 - Y0) * (G.View.Limits.drawn_ymax - G.View.Limits.drawn_ymin);
}
double Data_To_Graphics_X(Graviel2006_Job& G, double x) {
  const double w = G.View.Limits.drawn_xmax - G.View.Limits.drawn_xmin;
  return w != 0 ? X0 + (x - G.View.Limits.drawn_xmin) / w * (X1 - X0) : X0;
}
double Data_To_Graphics_Y(Graviel2006_Job& G, double y) {
  const double h = G.View.Limits.drawn_ymax - G.View.Limits.drawn_ymin;
  return h != 0 ? Y0 + (y - G.View.Limits.drawn_ymin) / h * (Y1 - Y0) : Y0;
}

void Search_PRF_Refl(Graviel2006_Job& G, double x, double y, bool& changed, bool& removed, Reflection_Hits& hits) {
  if (G.Store.ProfilePRFactive < 1) Fault("Fault: /lgrav_win_root/ ProfilePRFactive=0");
  if (G.Store.ProfilePRFactive > G.Store.nperfiles) Fault("Fault: /lgrav_win_root/ ProfilePRFactive>nperfiles");
  const auto& r = Slot(G, G.Store.ProfilePRFactive).display;
  hits = Reflection_Hits{};
  const auto& l = G.View.Limits;
  // The band of the reflection ticks under the pattern, over all phases.
  const int pc = std::clamp(l.phase_count, 1, Max_Prf_Phases);
  const double band_low = l.diff_baseline + l.tick_bottom[u(pc - 1)], band_high = l.diff_baseline + l.tick_top[0];
  if (r.nrefl >= 1 && l.PlotXmin <= x && x <= l.PlotXmax && band_low <= y && y <= band_high) {
    const double tol = 0.02 * (l.PlotXmax - l.PlotXmin);
    for (int t = 1; t <= std::min<int>(r.nrefl, static_cast<int>(r.refl_pos.size())) && hits.count < 28; ++t)
      if (x - tol < r.refl_pos[u(t - 1)] && r.refl_pos[u(t - 1)] < x + tol) hits.index[u(hits.count++)] = t;
  }
  hint_outcome(G.Mouse_Modes.PRF_Hint, hits, changed, removed);
}

void Search_HKLGen_Refl(Graviel2006_Job& G, double x, double y, const std::vector<double>& gen_x, const std::vector<double>& gen_y,
                        bool& changed, bool& removed, Reflection_Hits& hits) {
  hits = Reflection_Hits{};
  const auto& l = G.View.Limits;
  const int n = static_cast<int>(std::min(gen_x.size(), gen_y.size()));
  if (n >= 1 && l.PlotXmin <= x && x <= l.PlotXmax && l.PlotYmin <= y && y <= l.PlotYmax) {
    const double tol = 0.01 * (l.PlotXmax - l.PlotXmin);
    for (int r = 1; r <= n && hits.count < 28; ++r)
      if (x - tol < gen_x[u(r - 1)] && gen_x[u(r - 1)] < x + tol && y < gen_y[u(r - 1)]) hits.index[u(hits.count++)] = r;
  }
  hint_outcome(G.Mouse_Modes.HKLGen_Hint, hits, changed, removed);
}

void Find_Pointed_Profile(Graviel2006_Job& G, double x, double y, int& slot) {
  double best = 1e30;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Diffraction_Pattern& p = Slot(G, i).pattern;
    if (!(p.xmin <= x && x <= p.xmax)) continue;
    const int n = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
    const int t = KSX_Math_General::locate_r(p.x, n, x);
    if (t < 1) continue;
    const double d = std::fabs(p.y[u(t - 1)] - y);
    if (d < best) best = d, slot = i;
  }
}

void Show_Reflections_In_Clipboard(Graviel2006_Job& G, const Reflection_Hits& ReflectionHits) {
  if (ReflectionHits.count < 1) return;
  // Hits kept from a cursor move outlive the PRF profile they index when it is closed before the
  // click: slot 0 would be read before the store (a crash), a slot past the loaded ones would
  // give the reflections of no loaded profile. Nothing is copied then.
  if (!ReflectionHits.generated && (G.Store.ProfilePRFactive < 1 || G.Store.ProfilePRFactive > G.Store.nperfiles)) return;
  if (!G.Mouse_Modes.ClipBoardShown) {
    G.Mouse_Modes.ClipBoardShown = true;
    pk::WDialogLoad(128);
    pk::WDialogShow(200, 100, 0, pk::Modeless);
  }
  pk::WDialogSelect(128);
  std::string previous;
  pk::WDialogGetString(1264, previous);
  // The block is built in a text of 2000 characters: the hits listed last may be cut.
  std::string block;
  for (int i = 1; i <= ReflectionHits.count; ++i) {
    const int t = ReflectionHits.index[u(i - 1)];
    double position = 0;
    std::string label;
    if (ReflectionHits.generated) {
      if (t < 1 || t > static_cast<int>(G.Reflection_Generator.GenRefl.size())) continue;
      position = G.Reflection_Generator.GenRefl[u(t - 1)].x, label = fixfmt::trimmed(G.Reflection_Generator.GenRefl[u(t - 1)].label);
    } else {
      const auto& r = Slot(G, G.Store.ProfilePRFactive).display;
      if (t < 1 || t > static_cast<int>(r.refl_pos.size())) continue;
      position = r.refl_pos[u(t - 1)];
      label = t <= static_cast<int>(r.refl_label.size()) ? fixfmt::trimmed(r.refl_label[u(t - 1)]) : "";
    }
    block = trim_right(fixfmt::I(i, 4)) + ") " + fixfmt::F(position, 10, 4) + label + "\n" + block;
    block = cut(block, 2000);
  }
  pk::WDialogPutString(1264, fixfmt::trimmed(block) + "---------\n" + previous);
}

void Mouse_Click_Plot(Graviel2006_Job& G, int kind, int button, double gx, double gy) {
  auto& c = G.Mouse_Modes.Click;
  if (kind == Pressed && button == 1) {
    releases(true);
    c.band = true;
    c.ax = c.bx = gx, c.ay = c.by = gy;
    xor_mode(true);
    rubber_rectangle(c.ax, c.ay, c.bx, c.by);
    return;
  }
  if (kind == Pressed && button == 3) {
    if (G.Store.Plot_Mode == "calculation") {
      const auto& l = G.View.Limits;
      const double d = 0.05 * (l.GlobalYmax - l.GlobalYmin);
      G.View.Limits.PlotXmin = l.GlobalXmin, G.View.Limits.PlotXmax = l.GlobalXmax;
      G.View.Limits.PlotYmin = l.GlobalYmin - d, G.View.Limits.PlotYmax = l.GlobalYmax + d;
      Plot_Redraw(G);
    } else {
      Plot_ReMake(G);
    }
    return;
  }
  if (kind == Moved) {
    const double x = Graphics_To_Data_X(G, gx), y = Graphics_To_Data_Y(G, gy);
    c.last_inside = read_out(G, x, y);
    c.last_x = x, c.last_y = y;
    if (c.band) {
      rubber_rectangle(c.ax, c.ay, c.bx, c.by);
      c.bx = gx, c.by = gy;
      rubber_rectangle(c.ax, c.ay, c.bx, c.by);
      return;
    }
    if (G.Preferences.DisplayPreferences.LiveReflections && G.Store.ProfilePRFloaded && G.Store.PRF_Curve_Switches[2]) {
      bool changed = false, removed = false;
      Search_PRF_Refl(G, x, y, changed, removed, c.ReflectionHits);
      if (removed) Plot_Repaint(G);
      if (changed) {
        const auto& r = Slot(G, G.Store.ProfilePRFactive).display;
        std::vector<std::string> labels;
        for (int k = 0; k < c.ReflectionHits.count; ++k) {
          const int t = c.ReflectionHits.index[u(k)];
          const std::string l = t <= static_cast<int>(r.refl_label.size()) ? r.refl_label[u(t - 1)] : "";
          labels.push_back(cut(l, 30));
        }
        Plot_Repaint(G);
        Draw_Peak_Marks(G, c.ReflectionHits);
        Draw_Marks_Legend(gx, gy, c.ReflectionHits.count, 30, labels);
      }
    }
    // The generated reflections of the HKL generation window under the cursor: they take the
    // place of the calculated profile's as the hits a click copies to the clipboard.
    if (G.Reflection_Generator.HKLGenShown && G.Reflection_Generator.NGenRefl >= 1) {
      std::vector<double> gen_x, gen_y;
      for (int r = 0; r < G.Reflection_Generator.NGenRefl && r < static_cast<int>(G.Reflection_Generator.GenRefl.size()); ++r)
        gen_x.push_back(G.Reflection_Generator.GenRefl[u(r)].x), gen_y.push_back(G.Reflection_Generator.GenRefl[u(r)].y);
      bool changed = false, removed = false;
      Search_HKLGen_Refl(G, x, y, gen_x, gen_y, changed, removed, c.gen_hits);
      if (removed) Plot_Repaint(G);
      if (changed) {
        std::vector<std::string> labels;
        for (int k = 0; k < c.gen_hits.count; ++k) labels.push_back(G.Reflection_Generator.GenRefl[u(c.gen_hits.index[u(k)] - 1)].label);
        Plot_Repaint(G);
        Draw_Background_Marks(G, c.gen_hits);
        Draw_Marks_Legend(gx, gy, c.gen_hits.count, 12, labels);
      }
      // The generated hits replace the calculated profile's, also when there are none. A click
      // then copies the generated reflections' own positions and labels: their numbers index
      // the generated list, not the profile's reflections.
      c.ReflectionHits = c.gen_hits, c.ReflectionHits.generated = true;
    }
    return;
  }
  if (kind != Released || button != 1) return;
  c.band = false;
  releases(false);
  rubber_rectangle(c.ax, c.ay, c.bx, c.by);
  xor_mode(false);
  c.bx = gx, c.by = gy;
  const double x1 = Graphics_To_Data_X(G, c.ax), y1 = Graphics_To_Data_Y(G, c.ay);
  const double x2 = Graphics_To_Data_X(G, c.bx), y2 = Graphics_To_Data_Y(G, c.by);
  if (std::fabs(x1 - x2) > 0.002) {
    G.View.Limits.PlotXmin = std::min(x1, x2), G.View.Limits.PlotXmax = std::max(x1, x2);
    G.View.Limits.PlotYmin = std::min(y1, y2), G.View.Limits.PlotYmax = std::max(y1, y2);
    Plot_Graph2D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax);
    if (G.Store.Plot_Mode == "calculation") Plot_Redraw(G);
    return;
  }
  G.View.Limits.PlotXmin = G.View.Limits.drawn_xmin, G.View.Limits.PlotXmax = G.View.Limits.drawn_xmax;
  G.View.Limits.PlotYmin = G.View.Limits.drawn_ymin, G.View.Limits.PlotYmax = G.View.Limits.drawn_ymax;
  if (G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi") {
    if (!G.Preferences.DisplayPreferences.LiveReflections)
      Plot_Repaint(G);
    else if (G.Store.ProfilePRFloaded && G.Store.PRF_Curve_Switches[2])
      Show_Reflections_In_Clipboard(G, c.ReflectionHits);
    else
      Plot_Graph2D(G, G.Store.nperfiles, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax);
    if (G.Store.Plot_Mode == "multi") {
      int slot = 0;
      Find_Pointed_Profile(G, x2, y2, slot);
      Set_Status(G, 2, "Pointed Pattern " + fixfmt::I(slot, 4));
    }
    return;
  }
  if (G.Store.Plot_Mode != "calculation" || !c.last_inside) return;
  const double x = c.last_x, y = c.last_y;
  switch (G.Store.SelectionMode) {
    case 1: {
      // Compared blank-padded: trailing blanks do not count, leading ones do. Without a loaded
      // profile slot 1 holds no profile or the pattern of a file whose reading was refused: its
      // scattering variable would choose the kind of fit of a profile that is not loaded (a result
      // computed from other data), so the click selects nothing then.
      const std::string var = G.Store.nperfiles >= 1 ? lower(trim_right(Slot(G, 1).pattern.scat_var)) : "";
      if (var == "2theta") Select_Fit_Range_Or_Peak(G, x, y, false);
      if (var == "tof") Select_Fit_Range_Or_Peak(G, x, y, true);
      break;
    }
    case 2: Edit_Peak(G, x, y, G.Mouse_Modes.InsertPeak, G.Mouse_Modes.DeletePeak); break;
    case 3: Edit_Background_Point(G, x, y, G.Mouse_Modes.InsertBackgroundPoint, G.Mouse_Modes.DeleteBackgroundPoint); break;
    default: break;
  }
  Plot_Redraw(G);
}

void MouseMovement_DragPlot(Graviel2006_Job& G, int kind, int button, double gx, double gy) {
  auto& d = G.Mouse_Modes.Drag;
  const double x = Graphics_To_Data_X(G, gx), y = Graphics_To_Data_Y(G, gy);
  auto strictly_inside = [&] {
    const auto& l = G.View.Limits;
    return l.PlotXmin < x && x < l.PlotXmax && l.PlotYmin < y && y < l.PlotYmax;
  };
  if (kind == Pressed && button == 1) {
    if (strictly_inside()) releases(true), d.dragging = true, d.px = x, d.py = y;
  } else if (kind == Released) {
    releases(false), d.dragging = false;
  } else if (kind == Moved) {
    if (d.dragging && strictly_inside()) {
      const double dx = 0.5 * (d.px - x), dy = 0.5 * (d.py - y);
      G.View.Limits.PlotXmin += dx, G.View.Limits.PlotXmax += dx, G.View.Limits.PlotYmin += dy, G.View.Limits.PlotYmax += dy;
      refresh(G, "Fault /lgrav_win_root/MouseMovement_DragPlot/026 operation not permited");
    }
    d.px = x, d.py = y;
  } else if (kind == Pressed && button == 3) {
    G.Store.MoveMode = 0;
    pk::WCursorShape(platform::Cursor_Arrow);
    pk::WMenuSetState(40113, 1, 0);
    pk::WMenuSetState(40105, 1, 1);
  }
}

void MouseMovement_SelExclReg(Graviel2006_Job& G, int kind, int button, double gx, double gy) {
  auto& b = G.Mouse_Modes.Band;
  auto edge = [&] {
    const double x = Graphics_To_Data_X(G, gx);
    double e = x < 0 ? Data_To_Graphics_X(G, 0.0) : x < G.View.Limits.drawn_xmin ? X0 : gx;
    if (x > G.View.Limits.drawn_xmax) e = X1;
    return e;
  };
  if (kind == Pressed && button == 1) {
    releases(true);
    b.on = true;
    b.x1 = b.x2 = edge();
    xor_mode(true);
    pk::IGrFillPattern(1);
    pk::IGrRectangle(b.x1, Y0, b.x2, Y1);
  } else if (kind == Moved) {
    read_out(G, Graphics_To_Data_X(G, gx), Graphics_To_Data_Y(G, gy));
    if (!b.on) return;
    pk::IGrFillPattern(1);
    pk::IGrRectangle(b.x1, Y0, b.x2, Y1);
    b.x2 = edge();
    pk::IGrRectangle(b.x1, Y0, b.x2, Y1);
  } else if (kind == Released && button == 1) {
    b.on = false;
    pk::WMenuSetState(40110, 1, 1);
    releases(false);
    G.Store.MoveMode = 0;
    pk::IGrFillPattern(0);
    xor_mode(false);
    const double xa = Graphics_To_Data_X(G, b.x1), xb = Graphics_To_Data_X(G, b.x2);
    if (G.Store.nperfiles == 1) {
      auto& r = Slot(G, 1).display;
      if (r.nexcl >= Max_Excluded_Regions) {
        Show_Error_Box("Profile No " + trim_right(r.file_name) + "has too much number of Excluded Regions");
      } else {
        r.excl_min[u(r.nexcl)] = std::min(xa, xb), r.excl_max[u(r.nexcl)] = std::max(xa, xb);
        ++r.nexcl;
      }
    } else {
      int status = 0;
      std::string message;
      if (G.Hooks.Add_Excluded_Region) G.Hooks.Add_Excluded_Region(G, xa, xb, status, message);
      if (status != 0 && trim_right(message) != "Cancelled") Show_Error_Box(message);
    }
    if (G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi") {
      G.Preferences.DisplayPreferences.ExclIgnoreSides ? Plot_ReMake(G) : Plot_Redraw(G);
    } else {
      Fault("Fault /lgrav_win_root/MouseMovement_SelExclReg/028 mode invalid for this subroutine");
    }
  } else if (kind == Pressed && button == 3) {
    b.on = false;
    pk::WMenuSetState(40110, 1, 1);
    releases(false);
    G.Store.MoveMode = 0;
    xor_mode(false);
  }
}

void MouseMovement_OffsetAlign(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks) {
  auto& o = G.Mouse_Modes.Offset;
  if (kind == Pressed && button == 1) {
    if (!o.inside) return;
    releases(true);
    o.line = true;
    o.sx = o.ex = gx, o.sy = o.ey = gy;
    xor_mode(true);
    rubber_line(o.sx, o.sy, o.ex, o.ey);
  } else if (kind == Moved) {
    const double x = Graphics_To_Data_X(G, gx), y = Graphics_To_Data_Y(G, gy);
    o.inside = read_out(G, x, y);
    if (!o.line) return;
    rubber_line(o.sx, o.sy, o.ex, o.ey);
    o.ex = gx, o.ey = gy;
    if (!o.inside) {
      o.ex = Data_To_Graphics_X(G, std::clamp(x, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax));
      o.ey = Data_To_Graphics_Y(G, std::clamp(y, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax));
    }
    rubber_line(o.sx, o.sy, o.ex, o.ey);
  } else if (kind == Released && button == 1) {
    o.line = false;
    G.Store.MoveMode = 0;
    releases(false);
    xor_mode(false);
    const double dx = Graphics_To_Data_X(G, o.ex) - Graphics_To_Data_X(G, o.sx);
    const double dy = Graphics_To_Data_Y(G, o.ey) - Graphics_To_Data_Y(G, o.sy);
    std::string text = "The following profiles will be shift to\rthe relative position: " +
                       trim_right(fixfmt::F(dx, 8, 3)) + " , " + trim_right(fixfmt::F(dy, 8, 1)) + "\r";
    if (confirm_for_ticked(G, text, ticks)) {
      for (int i = 1; i <= G.Store.nperfiles && i <= static_cast<int>(ticks.size()); ++i) {
        if (!ticks[u(i - 1)]) continue;
        Profile_Slot& s = Slot(G, i);
        for (double& v : s.pattern.x) v += dx;
        for (double& v : s.pattern.y) v += dy;
        s.pattern.xmin += dx, s.pattern.xmax += dx, s.pattern.ymin += dy, s.pattern.ymax += dy;
        for (int r = 0; r < s.display.nexcl; ++r) s.display.excl_min[u(r)] += dx, s.display.excl_max[u(r)] += dx;
      }
    }
    refresh(G, "Fault /lgrav_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  } else if (kind == Pressed && button == 3) {
    o.line = false;
    G.Store.MoveMode = 0;
    releases(false);
    xor_mode(false);
  }
}

namespace {

// Scaling of x (along = true) or y by the ratio of the end to the start of a drag, after a
// pivot click.
void scale_mode(Graviel2006_Job& G, bool along_x, int kind, int button, double gx, double gy, const std::vector<int>& ticks) {
  Scale_State& s = along_x ? G.Mouse_Modes.ScaleX_State : G.Mouse_Modes.ScaleY_State;
  const std::string axis = along_x ? "X" : "Y";
  auto data = [&](double gxv, double gyv) { return along_x ? Graphics_To_Data_X(G, gxv) : Graphics_To_Data_Y(G, gyv); };
  auto marker_line = [&](double at) {
    if (along_x)
      rubber_line(at, 0.15 * 800, at, 0.85 * 800);
    else
      rubber_line(0.15 * 1200, at, 0.85 * 1200, at);
  };
  if (kind == Moved) {
    const double x = Graphics_To_Data_X(G, gx), y = Graphics_To_Data_Y(G, gy);
    s.inside = read_out(G, x, y);
    if (s.inside)
      Set_Status(G, 1, s.pivot ? "Select multiply factor to scaling " + axis + "." : "Select pivot reference point to scaling " + axis + ".");
    else
      Set_Status(G, 1, "Warning, out of plotting zone.");
    if (!(s.gesture && s.pivot)) return;
    rubber_line(s.sx, s.sy, s.ex, s.ey);
    marker_line(s.marker);
    double v = along_x ? x : y;
    if (!s.inside)
      v = along_x ? std::clamp(x, G.View.Limits.PlotXmin, G.View.Limits.PlotXmax) : std::clamp(y, G.View.Limits.PlotYmin, G.View.Limits.PlotYmax);
    if (s.positive && v <= 0) {
      v = 0;
      Set_Status(G, 1, "Warning, " + axis + " final value can't be lower that " + axis + " ref selected.");
    } else if (!s.positive && v >= 0) {
      v = 0;
      Set_Status(G, 1, "Warning, " + axis + " final value can't be upper that " + axis + " ref selected.");
    }
    if (along_x)
      s.ex = Data_To_Graphics_X(G, v), s.ey = s.sy, s.marker = s.ex;
    else
      s.ey = Data_To_Graphics_Y(G, v), s.ex = s.sx, s.marker = s.ey;
    rubber_line(s.sx, s.sy, s.ex, s.ey);
    marker_line(s.marker);
    return;
  }
  if (kind == Pressed && button == 1) {
    if (!s.inside) return;
    if (!s.pivot) {
      releases(true);
      s.gesture = true;
      s.sx = s.ex = gx, s.sy = s.ey = gy;
      Set_Status(G, 1, "Select multiply factor to scaling " + axis + ".");
      return;
    }
    s.sx = s.ex = gx, s.sy = s.ey = gy;
    s.marker = along_x ? s.sx : s.sy;
    s.positive = data(gx, gy) > 0;
    releases(true);
    s.gesture = true;
    pk::IGrPlotMode(0);
    pk::IGrColour(0);
    marker_line(s.marker);
    xor_mode(true);
    rubber_line(s.sx, s.sy, s.ex, s.ey);
    marker_line(s.marker);
    return;
  }
  if (kind == Released && button == 1) {
    if (!s.inside) return;
    s.gesture = false;
    if (!s.pivot) {
      releases(false);
      s.ex = gx, s.ey = gy;
      const double a = along_x ? Graphics_To_Data_Y(G, s.sy) : Graphics_To_Data_X(G, s.sx);
      const double b = along_x ? Graphics_To_Data_Y(G, s.ey) : Graphics_To_Data_X(G, s.ex);
      if (std::fabs(a - b) > 0.02) return Show_Error_Box("Error selecting " + axis + " ref. Try again!");
      pk::IGrColour(0);
      marker_line(along_x ? s.ex : s.ey);
      s.pivot = true;
      return;
    }
    G.Store.MoveMode = 0;
    s.pivot = false;
    Set_Status(G, 1, " ");
    releases(false);
    xor_mode(false);
    const double start = data(s.sx, s.sy), end = data(s.ex, s.ey);
    // A ratio gesture that starts at 0 has no finite ratio: nothing is scaled.
    if (start == 0.0) return refresh(G, "Fault /lgrav_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
    const double m = end / start;
    std::string factor = fixfmt::F(m, 12, 4), zero = fixfmt::F(0.0, 12, 4);
    auto shift_left = [](const std::string& t) {
      const auto b = t.find_first_not_of(' ');
      return b == std::string::npos ? t : t.substr(b) + std::string(b, ' ');
    };
    std::string equation = fixfmt::trimmed(axis + "' = " + shift_left(factor) + axis + " ") + shift_left(zero);
    equation = cut(equation, 50);
    std::string text = "The following profiles will be scaling at " + axis + " according\rto following equation: " +
                       fixfmt::trimmed(equation) + "\r";
    if (confirm_for_ticked(G, text, ticks)) {
      for (int i = 1; i <= G.Store.nperfiles && i <= static_cast<int>(ticks.size()); ++i) {
        if (!ticks[u(i - 1)]) continue;
        Profile_Slot& p = Slot(G, i);
        if (along_x) {
          for (int k = 0; k < p.pattern.npts && k < static_cast<int>(p.pattern.x.size()); ++k) p.pattern.x[u(k)] *= m;
          p.pattern.xmin *= m, p.pattern.xmax *= m;
          for (int r = 0; r < p.display.nexcl; ++r) p.display.excl_min[u(r)] *= m, p.display.excl_max[u(r)] *= m;
        } else {
          for (int k = 0; k < p.pattern.npts && k < static_cast<int>(p.pattern.y.size()); ++k) p.pattern.y[u(k)] *= m;
          p.pattern.ymin *= m, p.pattern.ymax *= m;
        }
      }
    }
    return refresh(G, "Fault /lgrav_win_root/MouseMovement_OffsetAlign/029 mode invalid for this subroutine");
  }
  if (kind == Pressed && button == 3) {
    s.gesture = false, s.pivot = false;
    G.Store.MoveMode = 0;
    Set_Status(G, 1, " ");
    releases(false);
    xor_mode(false);
  }
}

}  // namespace

void MouseMovement_ScaleX(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks) {
  scale_mode(G, true, kind, button, gx, gy, ticks);
}

void MouseMovement_ScaleY(Graviel2006_Job& G, int kind, int button, double gx, double gy, const std::vector<int>& ticks) {
  scale_mode(G, false, kind, button, gx, gy, ticks);
}

void MouseMovement_graph2dcontour(Graviel2006_Job& G, int kind, int button, double gx, double gy) {
  auto& c = G.Mouse_Modes.Contour;
  auto& l = G.View.Limits;
  if (kind == Moved) {
    const double x = contour_x(G, gx), y = contour_y(G, gy);
    if (G.Plot.Grid.xmin <= x && x <= G.Plot.Grid.xmax && 1 <= y && y <= G.Store.nperfiles) {
      Set_Status(G, 3, " X= " + trim_right(fixfmt::F(x, 12, 4)));
      Set_Status(G, 4, " Pattern: " + trim_right(fixfmt::I(static_cast<int>(y + 0.5), 3)));
    } else {
      Set_Status(G, 3, " ");
      Set_Status(G, 4, " ");
    }
    if (c.selecting) {
      rubber_rectangle(c.sx, c.sy, c.ex, c.ey);
      c.ex = gx, c.ey = gy;
      rubber_rectangle(c.sx, c.sy, c.ex, c.ey);
    }
  } else if (kind == Pressed && button == 1) {
    releases(true);
    c.selecting = true;
    c.sx = c.ex = gx, c.sy = c.ey = gy;
    xor_mode(true);
    rubber_rectangle(c.sx, c.sy, c.ex, c.ey);
  } else if (kind == Released && button == 1) {
    // Not in the steps as designed: a release that ends no rectangle of this plot (its press came
    // in another plot mode) would zoom to a corner left by an earlier rectangle, or to the page's
    // corner, not to one the user dragged (a plainly wrong result): it is ignored.
    if (!c.selecting) return;
    c.selecting = false;
    releases(false);
    rubber_rectangle(c.sx, c.sy, c.ex, c.ey);
    xor_mode(false);
    c.ex = gx, c.ey = gy;
    const double x1 = contour_x(G, c.sx), y1 = contour_y(G, c.sy), x2 = contour_x(G, c.ex), y2 = contour_y(G, c.ey);
    const double frame_left = G.Plot.Grid.xmin, frame_right = G.Plot.Grid.xmax;
    l.PlotXmin = std::min(x1, x2), l.PlotXmax = std::max(x1, x2);
    int first = 0, last = 0;
    if (!G.Plot.Grid.by_temperature) {
      first = static_cast<int>(std::min(y1, y2) + 0.5), last = static_cast<int>(std::max(y1, y2) + 0.5);
    } else {
      std::vector<double> t;
      for (int i = 1; i <= G.Store.nperfiles; ++i) t.push_back(Slot(G, i).pattern.t_sample);
      first = KSX_Math_General::locate_r(t, G.Store.nperfiles, std::min(y1, y2));
      if (first <= 1) first = 1;
      last = KSX_Math_General::locate_r(t, G.Store.nperfiles, std::max(y1, y2));
      if (last <= 0) last = G.Store.nperfiles;
    }
    if (std::fabs(x2 - x1) > 0.02) {
      l.ContourFirst = std::max(first, 1), l.ContourLast = std::min(last, G.Store.nperfiles);
      l.PlotXmin = std::max(l.PlotXmin, frame_left), l.PlotXmax = std::min(l.PlotXmax, frame_right);
      std::string message;
      // A refused preparation keeps the grid drawn last, which the window and rows below show.
      if (Prepare_Graph2DContour(G, l.PlotXmin, l.PlotXmax, l.ContourFirst, l.ContourLast, message) != 0) {
        Show_Error_Box("ERROR: " + message);
        l.PlotXmin = frame_left, l.PlotXmax = frame_right, l.ContourFirst = l.drawn_first, l.ContourLast = l.drawn_last;
      }
    } else {
      l.PlotXmin = frame_left, l.PlotXmax = frame_right, l.ContourFirst = l.drawn_first, l.ContourLast = l.drawn_last;
    }
    Plot_Graph2DContour(G, G.Store.nperfiles, l.PlotXmin, l.PlotXmax, l.ContourFirst, l.ContourLast);
  } else if (kind == Pressed && button == 3) {
    if (G.Store.Plot_Mode != "graph2dcontour") Fault("Fault : /lgrav_graphics/MouseMovement_graph2dcontour/013");
    Calc_Global_XRange(G);
    std::string message;
    if (Prepare_Graph2DContour(G, l.GlobalXmin, l.GlobalXmax, 1, G.Store.nperfiles, message) == 0) {
      l.PlotXmin = l.GlobalXmin, l.PlotXmax = l.GlobalXmax, l.ContourFirst = 1, l.ContourLast = G.Store.nperfiles;
    } else {
      Show_Error_Box("ERROR: " + message);
    }
    Plot_Graph2DContour(G, G.Store.nperfiles, l.PlotXmin, l.PlotXmax, 1, G.Store.nperfiles);
  }
}

void MouseMovement_Graph3D(Graviel2006_Job& G, int kind, int, double gx, double gy) {
  auto& v = G.Mouse_Modes.View3D;
  if (kind == Pressed) {
    releases(true), v.dragging = true, v.px = gx, v.py = gy;
  } else if (kind == Released) {
    releases(false), v.dragging = false;
  } else if (kind == Moved && v.dragging) {
    // One step a message whatever the distance moved; an unchanged x or y counts as a move to
    // the left or down.
    Turn_3D_View(G, gx > v.px, gy > v.py);
    Set_Status(G, 3, " Rotation : " + trim_right(fixfmt::F(G.View.Rotation3D, 8, 2)));
    Set_Status(G, 4, " Elevation : " + trim_right(fixfmt::F(G.View.Elevation3D, 8, 2)));
    v.px = gx, v.py = gy;
    // The curves over the data x range, or the surface, by the plot mode; nothing in another.
    if (G.Store.Plot_Mode == "graph3d" || G.Store.Plot_Mode == "graph3dsurf") Plot_Redraw(G);
  }
}

namespace {


// A filled ellipse of ratio 0.75 (height to width) about gx, gy, r its half-width (page units).
void filled_ellipse(double gx, double gy, double r) {
  constexpr int n = 36;
  std::vector<double> ex(n), ey(n);
  for (int k = 0; k < n; ++k) {
    const double t = 2.0 * M_PI * k / n;
    ex[u(k)] = gx + r * std::cos(t), ey[u(k)] = gy + 0.75 * r * std::sin(t);
  }
  pk::IGrPolygonComplex(ex, ey);
}

// A dot: olive ring and dark-blue centre, r in data units along x.
void dot(Graviel2006_Job& G, double x, double y, double r) {
  const double gr = r / (G.View.Limits.drawn_xmax - G.View.Limits.drawn_xmin) * (X1 - X0);
  const double gx = Data_To_Graphics_X(G, x), gy = Data_To_Graphics_Y(G, y);
  if (gx < X0 || gx > X1 || gy < Y0 || gy > Y1) return;
  pk::IGrFillPattern(1);
  pk::IGrColour(128 + 256 * 128);
  filled_ellipse(gx, gy, 1.2 * gr);
  pk::IGrColour(65536 * 200);
  filled_ellipse(gx, gy, gr);
  pk::IGrFillPattern(0);
}

// A line between two data points, clipped to the plot area (Liang-Barsky): only its part inside
// is drawn, nothing when none is.
void data_line(Graviel2006_Job& G, double xa, double ya, double xb, double yb) {
  const double ax = Data_To_Graphics_X(G, xa), ay = Data_To_Graphics_Y(G, ya);
  const double dx = Data_To_Graphics_X(G, xb) - ax, dy = Data_To_Graphics_Y(G, yb) - ay;
  double t0 = 0, t1 = 1;
  const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - X0, X1 - ax, ay - Y0, Y1 - ay};
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
  }
  if (t0 > t1) return;
  pk::IGrMoveTo(ax + t0 * dx, ay + t0 * dy);
  pk::IGrLineTo(ax + t1 * dx, ay + t1 * dy);
}

void Draw_Fit_Selection(Graviel2006_Job& G) {
  const auto peaks = FitPeaks(std::as_const(G.Fitting.Peak_Fit));
  const double r = 0.003 * (G.View.Limits.PlotXmax - G.View.Limits.PlotXmin);
  const auto& p1 = FitRangeLow(std::as_const(G.Fitting.Peak_Fit));
  const auto& p2 = FitRangeHigh(std::as_const(G.Fitting.Peak_Fit));
  if (!p1.defined) return;
  dot(G, p1.x, p1.y, r);
  if (!p2.defined) return;
  dot(G, p2.x, p2.y, r);
  pk::IGrColour(0);
  data_line(G, p1.x, p1.y, p2.x, p2.y);
  // Two range points at one x would divide by zero and draw the peaks' lines to a NaN height:
  // a flat line through point 1 there.
  const double a = p2.x != p1.x ? (p2.y - p1.y) / (p2.x - p1.x) : 0.0, b = p1.y - a * p1.x;
  // Records past the count are left from an earlier, longer selection (a peak search fills the
  // first ones only); the fit takes the count, and marks past it would show peaks it never fits.
  for (int i = 0; i < peaks.count && i < Max_Fit_Peaks; ++i) {
    const Fit_Peak_Record& f = peaks.records[u(i)];
    if (!f.marked) break;
    dot(G, f.position, f.height, r);
    pk::IGrColour(65536 * 255);
    data_line(G, f.position, f.height, f.position, a * f.position + b);
    if (f.half_marked) {
      dot(G, f.mark_x, f.mark_y, r);
      dot(G, 2 * f.position - f.mark_x, f.mark_y, r);
      pk::IGrColour(65536 * 255);
      data_line(G, f.mark_x, f.mark_y, 2 * f.position - f.mark_x, f.mark_y);
    }
  }
}

}  // namespace

void Draw_Selection_Marks(Graviel2006_Job& G) {
  // The marks take the units of the window last drawn, not the view window: over a fit shown in
  // its own range the view window's units would put them beside their points (a plainly wrong
  // result). Without an x range drawn the size of a dot (a fraction of that range) would divide
  // by zero.
  if (G.Store.Plot_Mode != "calculation" || !(G.View.Limits.drawn_xmax > G.View.Limits.drawn_xmin)) return;
  pk::IGrSelect(pk::Target_Window, 0);
  pk::IGrPlotMode(0);
  if (G.Store.SelectionMode == 1) {
    Draw_Fit_Selection(G);
  } else if (G.Store.SelectionMode == 2) {
    pk::IGrColour(0);
    pk::IGrLineWidth(2);
    for (const auto& p : G.Indexing.PeakList.peaks) data_line(G, p[0], G.View.Limits.PlotYmin, p[0], p[1]);
    pk::IGrLineWidth(1);
  } else if (G.Store.SelectionMode == 3 && G.Background.BackgroundPoints.size() >= 2) {
    const auto& b = G.Background.BackgroundPoints;
    pk::IGrColour(65536 * 255);
    pk::IGrLineWidth(2);
    for (std::size_t k = 1; k < b.size(); ++k) data_line(G, b[k].first, b[k].second, b[k - 1].first, b[k - 1].second);
    const double r = 0.005 * (G.View.Limits.PlotXmax - G.View.Limits.PlotXmin);
    for (const auto& p : b) dot(G, p.first, p.second, r);
    pk::IGrLineWidth(1);
  } else if (G.Store.SelectionMode == 4 && G.Reflection_Generator.NGenRefl >= 1) {
    pk::IGrLineWidth(1);
    const auto& l = G.View.Limits;
    Draw_Generated_Reflections(G, l.drawn_xmin, l.drawn_xmax, l.drawn_ymin, l.drawn_ymax, X0, X1, Y0, Y1);
  }
}

bool Plot_Mouse_Event(Graviel2006_Job& G, int type, int button, double gx, double gy) {
  if (type != Pressed && type != Released && type != Moved) return false;
  if (G.Store.Plot_Mode == "graph3d" || G.Store.Plot_Mode == "graph3dsurf") {
    MouseMovement_Graph3D(G, type, button, gx, gy);
  } else if (G.Store.Plot_Mode == "graph2dcontour") {
    MouseMovement_graph2dcontour(G, type, button, gx, gy);
  } else if (G.Store.Plot_Mode == "calculation" || ((G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi") && G.Store.MoveMode == 0)) {
    Mouse_Click_Plot(G, type, button, gx, gy);
  } else if (G.Store.Plot_Mode == "single" || G.Store.Plot_Mode == "multi") {
    switch (G.Store.MoveMode) {
      case 1: MouseMovement_DragPlot(G, type, button, gx, gy); break;
      case 2: MouseMovement_SelExclReg(G, type, button, gx, gy); break;
      case 3: MouseMovement_OffsetAlign(G, type, button, gx, gy, G.Treatments.TickedProfiles); break;
      case 4: MouseMovement_ScaleY(G, type, button, gx, gy, G.Treatments.TickedProfiles); break;
      case 5: MouseMovement_ScaleX(G, type, button, gx, gy, G.Treatments.TickedProfiles); break;
      default: Fault("Fault: /lgrav_win_root/Ihand_WinRoot/17 Unknown MoveMode ");
    }
  }
  return true;
}

}  // namespace graviel2006
