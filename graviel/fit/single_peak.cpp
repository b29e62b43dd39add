// The automatic fit of one peak or one K-alpha1/K-alpha2 doublet (corvek.h): the start values
// are read from the points of the range (a straight background through its two ends, the highest
// point, the width at half its height above the background), then the profile fit refines the
// position, the intensity, the FWHM and the Lorentzian fraction of a pseudo-Voigt peak with the
// background. The width does not follow a resolution law: it is the peak's own.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/fit/corvek.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"
#include "peak_fitting/ksx_peak_fitting.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

namespace PF = KSX_Peak_Fitting;
using fixfmt::F;

// Intensity ratio Ka2 / Ka1 of a doublet, held in the fit.
constexpr double Doublet_Ratio = 0.5;
// Fewest points of the range that the fit takes on.
constexpr int Min_Points = 7;

struct Fit_Kind {
  bool batch = false;
  bool doublet = false;
  double lambda1 = 0.0, lambda2 = 0.0;
  bool known = true;
};

Fit_Kind kind_of(graviel::Graviel_Job& G, const std::string& text) {
  Fit_Kind k;
  std::string anode = u_case(trim(text));
  if (anode.rfind("CMD", 0) == 0) {
    k.batch = true;
    anode = anode.substr(3);
    if (!anode.empty() && anode[0] == '_') anode = anode.substr(1);
  }
  const Anode_Wavelengths* w = anode == "CU"   ? &G.Plot_State.wave_cu_Ka
                               : anode == "MO" ? &G.Plot_State.wave_mo_Ka
                               : anode == "CO" ? &G.Plot_State.wave_co_Ka
                               : anode == "FE" ? &G.Plot_State.wave_fe_Ka
                                               : nullptr;
  if (w) {
    k.doublet = true;
    k.lambda1 = w->Ka1;
    k.lambda2 = w->Ka2;
  } else if (!anode.empty()) {
    k.known = false;
  }
  return k;
}

void log_line(Graviel_Job& G, const std::string& s) {
  if (G.Plot_State.log_file) write_log_file(G, s);
}

// Where the counts cross half the net height on one side of the top, interpolated between the
// two points around the crossing; false when they never do inside the range.
bool half_height_crossing(const std::vector<double>& x, const std::vector<double>& net, int top, int step,
                          double& where) {
  const double half = 0.5 * net[static_cast<std::size_t>(top)];
  for (int i = top; i + step >= 0 && i + step < static_cast<int>(x.size()); i += step) {
    const double a = net[static_cast<std::size_t>(i)], b = net[static_cast<std::size_t>(i + step)];
    if (b <= half) {
      const double xa = x[static_cast<std::size_t>(i)], xb = x[static_cast<std::size_t>(i + step)];
      where = a != b ? xa + (a - half) / (a - b) * (xb - xa) : xb;
      return true;
    }
  }
  return false;
}

// The output files go beside the data file of the pattern.
std::string base_name(graviel::Graviel_Job& G, int p) {
  std::string name = trim(G.Graviel_Params.data_file(p).name);
  if (name.empty()) name = trim(G.Plot_State.current_file_name);
  if (name.empty()) name = trim(G.Plot_State.data_directory) + "graviel";
  const std::filesystem::path path(name);
  return (path.parent_path() / path.stem()).string();
}

std::string fit(Graviel_Job& G, const Fit_Kind& kind) {
  if (!kind.known) return "Unknown kind of peak fit !";
  const int p = std::clamp(G.Plot_State.num_file_on_screen, 1, std::max(1, G.Plot_State.Npat));
  if (G.Plot_State.Npat < 1 || p > G.Graviel_Params.nombre_de_points.extent(1) || G.Graviel_Params.nombre_de_points(p) < 1) return "No pattern to fit !";
  if (kind.doublet && !(G.Plot_State.data_2theta && G.Plot_State.X_space == 1))
    return "A K-alpha doublet is fitted in 2Theta space only !";
  double lo = kind.batch ? G.Plot_State.zoom_Xmin : G.Plot_Driver.first_X, hi = kind.batch ? G.Plot_State.zoom_Xmax : G.Plot_Driver.last_X;
  if (lo > hi) std::swap(lo, hi);
  const std::string range = F(lo, 10, 4) + " -" + F(hi, 10, 4);
  // The points of the range in increasing X (a converted scale may run downwards).
  std::vector<std::pair<double, double>> points;
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i)
    if (G.Graviel_Params.X(i, p) >= lo && G.Graviel_Params.X(i, p) <= hi) points.push_back({G.Graviel_Params.X(i, p), G.Graviel_Params.Y(i, p)});
  std::sort(points.begin(), points.end());
  std::vector<double> x, y;
  for (const auto& [a, b] : points) x.push_back(a), y.push_back(b);
  const int n = static_cast<int>(x.size());
  if (n < Min_Points) return "Not enough points to fit a peak between" + range + " !";

  // The background: a line through the means of a few points at either end.
  const int m = std::max(1, std::min(3, n / 5));
  double y1 = 0.0, y2 = 0.0;
  for (int i = 0; i < m; ++i) y1 += y[static_cast<std::size_t>(i)], y2 += y[static_cast<std::size_t>(n - 1 - i)];
  y1 /= m, y2 /= m;
  const double x1 = x.front(), x2 = x.back();
  std::vector<double> net(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i)
    net[static_cast<std::size_t>(i)] = y[static_cast<std::size_t>(i)] - (y1 + (x[i] - x1) * (y2 - y1) / (x2 - x1));
  const int top = static_cast<int>(std::max_element(net.begin(), net.end()) - net.begin());
  if (top == 0 || top == n - 1 || !(net[static_cast<std::size_t>(top)] > 0.0))
    return "No peak stands out of the background between" + range + " !";
  double left = 0.0, right = 0.0;
  const bool has_left = half_height_crossing(x, net, top, -1, left);
  const bool has_right = half_height_crossing(x, net, top, +1, right);
  double H = has_left && has_right ? right - left
             : has_left            ? 2.0 * (x[static_cast<std::size_t>(top)] - left)
             : has_right           ? 2.0 * (right - x[static_cast<std::size_t>(top)])
                                   : 0.25 * (x2 - x1);
  if (!(H > 0.0)) H = 0.25 * (x2 - x1);

  PF::Reset_Peak_Fit_Table(G.Corvek.peak_fit);
  auto& s = G.Corvek.peak_fit.Fit_Settings;
  // The background points lie half a step outside the range, so that every point of it is fitted.
  const double half_step = 0.5 * (x2 - x1) / (n - 1);
  s.background[0] = {x1 - half_step, y1, true};
  s.background[1] = {x2 + half_step, y2, true};
  s.background_flags = {1, 1};
  s.cycles = 50;
  s.profile = {0.0, 0.0, 0.0, 0.0, 0.5, 0.0};  // no resolution law: the width is the peak's own
  s.profile_flags = {0, 0, 0, 0, 0, 0};
  s.S_L = s.D_L = 0.0;
  s.asymmetry_flags = {0, 0};
  s.ratio_flag = 0;
  if (kind.doublet) {
    s.lambda1 = kind.lambda1, s.lambda2 = kind.lambda2, s.ratio = Doublet_Ratio;
  } else {
    const double l = p <= G.Graviel_Params.longueur_d_onde.extent(1) && G.Graviel_Params.longueur_d_onde(p) > 0.0 ? G.Graviel_Params.longueur_d_onde(p) : 1.5406;
    s.lambda1 = s.lambda2 = l, s.ratio = 0.0;
  }
  s.peak_count = 1;
  PF::Fit_Peak_Record& k = G.Corvek.peak_fit.Fit_Peak_Table[0];
  k.position = x[static_cast<std::size_t>(top)];
  // The pseudo-Voigt of eta 0.5 holds 1.3171 times height times FWHM.
  k.height = net[static_cast<std::size_t>(top)] * H * 1.3171 * (1.0 + s.ratio);
  k.width = H;
  k.eta_shift = 0.0;
  k.refine = {1, 1, 1, 1, 0, 0};

  Pik_Header h;
  h.title = trim(G.Graviel_Params.data_file(p).title);
  h.data_file = trim(G.Graviel_Params.data_file(p).name);
  h.format = G.Graviel_Params.data_file(p).format != 0 ? G.Graviel_Params.data_file(p).format : G.Plot_State.Num_file_format;
  h.tof = false;
  const std::string error = run_peak_fit(G, false, h, h.data_file, base_name(G, p), p, kind.batch);
  if (!error.empty()) return error;
  const auto& v = G.Corvek.peak_fit.Fit_State.pv;
  double fwhm = 0.0, eta = 0.0;
  PF::cw_diffraction_pv::Peak_Shape(G.Corvek.peak_fit, 0, fwhm, eta);
  log_line(G, " => Position:" + F(v[11], 12, 5) + "  Intensity:" + F(v[12], 14, 3) + "  FWHM:" + F(fwhm, 10, 5) +
           "  Eta:" + F(eta, 8, 4));
  return "";
}

}  // namespace

std::string fit_single_peak_procedure(Graviel_Job& G, const std::string& kind) {
  const Fit_Kind k = kind_of(G, kind);
  const std::string error = fit(G, k);
  if (!error.empty()) {
    log_line(G, " => " + error);
    if (!k.batch)
      G.Plot_State.info_box = push_kit::Message_Box(error, "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
  }
  return error;
}

}  // namespace graviel
