// The X space of the plot (x_space.h).
#include "graviel/plot/x_space.h"

#include <functional>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/identification.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/plot_driver.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"

namespace graviel {
namespace {

enum Space { Unknown = 0, Raw = 1, Q = 2, D = 3, Stl = 4, S = 5 };

Space space_of(const std::string& token) {
  const std::string t = fixfmt::trimmed(token);
  if (t == "2theta" || t == "tof" || t == "energy") return Raw;
  if (t == "q") return Q;
  if (t == "d") return D;
  if (t == "stl") return Stl;
  if (t == "1sd") return S;
  return Unknown;
}

// 1 2theta, 2 time of flight, 3 energy, 0 none (tested in this order).
int raw_kind(graviel::Graviel_Job& G) { return G.Plot_State.data_2theta ? 1 : G.Plot_State.data_tof ? 2 : G.Plot_State.data_energy ? 3 : 0; }

// The flag of the gate of the raw kind: 0 after a conversion that stopped at it.
bool gate_open(Graviel_Job& G, int kind) { return kind == 1 ? G.Calc_State.wl != 0 : G.Calc_State.coef_p1 != 0; }

const std::string& legend_of(graviel::Graviel_Job& G, Space s, int kind) {
  switch (s) {
    case Q: return G.Plot_State.legend_q;
    case D: return G.Plot_State.legend_d;
    case Stl: return G.Plot_State.legend_stl;
    case S: return G.Plot_State.legend_s;
    default: return kind == 2 ? G.Plot_State.legend_tof : kind == 3 ? G.Plot_State.legend_energy : G.Plot_State.legend_2theta;
  }
}

// A chain of conversions; a gated step that leaves its gate closed ends it and puts back the X
// values, excluded regions and window of before the chain, so that the patterns stay in the
// space X_space names: left where the chain stopped (Q values under the name sin theta/lambda),
// the next conversion would start from the wrong space and give wrong X values.
struct Step {
  std::function<void(Graviel_Job&)> run;
  bool gated = false;
  Step(void (*f)(Graviel_Job&), bool g = false) : run(f), gated(g) {}
  Step(const std::function<void()>& f, bool g = false) : run([f](Graviel_Job&) { f(); }), gated(g) {}
};

bool run_chain(Graviel_Job& G, const std::vector<Step>& chain, int kind) {
  const auto x = G.Graviel_Params.X;
  const auto low = G.Graviel_Params.ALOW, high = G.Graviel_Params.AHIGH;
  const double window[] = {G.Plot_State.zoom_Xmin, G.Plot_State.zoom_Xmax, G.Plot_State.Xmini, G.Plot_State.Xmaxi};
  for (const Step& s : chain) {
    s.run(G);
    if (s.gated && !gate_open(G, kind)) {
      G.Graviel_Params.X = x;
      G.Graviel_Params.ALOW = low;
      G.Graviel_Params.AHIGH = high;
      G.Plot_State.zoom_Xmin = window[0], G.Plot_State.zoom_Xmax = window[1], G.Plot_State.Xmini = window[2], G.Plot_State.Xmaxi = window[3];
      return false;
    }
  }
  return true;
}

const Step To_Q_From_D{passage_d_q_q_d}, Q_To_Stl{passage_q_stl}, Stl_To_Q{passage_stl_q},
    Stl_D{passage_stl_d_d_stl}, Double{[](Graviel_Job& G) { multiplication_x(G, 2.0); }},
    Halve{[](Graviel_Job& G) { multiplication_x(G, 0.5); }};

// cif: time of flight from a powder CIF profile, converted with the file's own d values.
std::vector<Step> raw_to_q(int kind, bool cif) {
  if (kind == 1) return {{passage_2theta_q, true}};
  if (kind == 2 && cif) return {{passage_tof_d_cif}, To_Q_From_D};
  if (kind == 2) return {{passage_tof_d, true}, To_Q_From_D};
  return {{passage_energy_q, true}};
}

std::vector<Step> raw_to_d(int kind) {
  if (kind == 1) return {{passage_2theta_d, true}};
  if (kind == 2) return {{passage_tof_d, true}};
  return {{passage_energy_d_d_energy, true}};
}

std::vector<Step> q_to_raw(int kind, bool cif) {
  if (kind == 1) return {{passage_q_2theta, true}};
  if (kind == 2 && cif) return {To_Q_From_D, {passage_d_tof_cif}};
  if (kind == 2) return {To_Q_From_D, {passage_d_tof, true}};
  return {{passage_q_energy, true}};
}

std::vector<Step> d_to_raw(int kind, bool cif) {
  if (kind == 1) return {{passage_d_2theta, true}};
  if (kind == 2 && cif) return {{passage_d_tof_cif}};
  if (kind == 2) return {{passage_d_tof, true}};
  return {{passage_energy_d_d_energy, true}};
}

std::vector<Step> stl_to_raw(int kind, bool cif) {
  if (kind == 1) return {Stl_To_Q, {passage_q_2theta, true}};
  if (kind == 2 && cif) return {Stl_To_Q, To_Q_From_D, {passage_d_tof_cif}};
  if (kind == 2) return {Stl_To_Q, To_Q_From_D, {passage_d_tof, true}};
  return {Stl_To_Q, {passage_q_energy, true}};
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The integrated-intensity profile file shares pattern 1's wavelength with its three curves;
// false when none is given.
bool profile_wavelength(Graviel_Job& G) {
  const bool rietveld_prf = G.Plot_State.file_type.RIETVELD && G.Plot_State.prof_fit_type.Tavrel;
  if (!(rietveld_prf && G.Data_Import.single_crystal_prf)) return true;
  if (G.Graviel_Params.longueur_d_onde(1) < 0.1) {
    if (G.Calc_State.calc_services.select_longueurdonde) G.Calc_State.calc_services.select_longueurdonde(1);
    if (G.Calc_State.wl == 0) return false;
  }
  for (int p = 2; p <= 3 && p <= G.Graviel_Params.longueur_d_onde.extent(1); ++p) G.Graviel_Params.longueur_d_onde(p) = G.Graviel_Params.longueur_d_onde(1);
  return G.Calc_State.wl != 0;
}

// The table of the loaded patterns follows the X space while it is shown.
void refresh_file_infos(Graviel_Job& G) {
  if (G.Info_Windows.file_infos_window != 0 && platform::window(G.Info_Windows.file_infos_window) != nullptr) display_file_infos(G);
}

}  // namespace

void transf_x_space(Graviel_Job& G, const std::string& from, const std::string& to) {
  G.X_Space.x_space_chain_done = false;
  Space a = space_of(from);
  const Space b = space_of(to);
  const int kind = raw_kind(G);
  if (a == Unknown || b == Unknown || a == b) return;
  if ((a == Raw || b == Raw) && kind == 0) return;
  const bool cif = G.Plot_State.prof_fit_type.CIF;
  std::vector<Step> chain;
  bool from_s = false;
  if (a == S) {  // s = 1/d is twice sin theta/lambda
    chain.push_back(Halve);
    a = Stl;
    from_s = true;
  }
  switch (a) {
    case Raw:
      if (b == Q) chain = raw_to_q(kind, cif);
      else if (b == Stl) chain = raw_to_q(kind, cif) + std::vector<Step>{Q_To_Stl};
      else if (b == S) chain = raw_to_q(kind, cif) + std::vector<Step>{Q_To_Stl, Double};
      else if (b == D) chain = raw_to_d(kind);
      break;
    case Q:
      if (b == Raw) chain = q_to_raw(kind, cif);
      else if (b == D) chain = {To_Q_From_D};
      else if (b == Stl) chain = {Q_To_Stl};
      else if (b == S) chain = {Q_To_Stl, Double};
      break;
    case D:
      if (b == Raw) chain = d_to_raw(kind, cif);
      else if (b == Q) chain = {To_Q_From_D};
      else if (b == Stl) chain = {Stl_D};
      else if (b == S) chain = {Stl_D, Double};
      break;
    case Stl: {
      std::vector<Step> rest;
      if (b == Raw) {
        if (kind == 1 && !from_s && !profile_wavelength(G)) return;
        rest = stl_to_raw(kind, cif && !from_s);  // from 1/d to TOF always through p1
      } else if (b == Q) {
        rest = {Stl_To_Q};
      } else if (b == D) {
        rest = {Stl_D};
      } else if (b == S) {
        rest = {Double};
      }
      chain = chain + rest;
      break;
    }
    default:
      break;
  }
  if (chain.empty()) return;
  if (!run_chain(G, chain, kind)) return;
  G.Text_Fonts.legend_X.text = legend_of(G, b, kind);
  G.X_Space.x_space_chain_done = true;
}

std::string x_space_name(int space) {
  static const char* const names[] = {"", "2theta", "q", "d", "stl", "1sd"};
  return space >= 1 && space <= 5 ? names[space] : "";
}

void x_space_command(Graviel_Job& G, int id) {
  if (id < 502 || id > 506) return;
  if (id == 502) {
    if (G.Plot_State.X_space >= 2 && G.Plot_State.X_space <= 5) {
      // With no raw kind known nothing is converted and the plot is drawn again, but the space
      // keeps its name: named 2theta, values still in Q, d or sin theta/lambda would be taken
      // for 2theta by the next conversion (a wrong result).
      if (raw_kind(G) != 0) {
        transf_x_space(G, x_space_name(G.Plot_State.X_space), "2theta");
        // Not converted (a cancelled gate): the values are still those of the space shown, and
        // named 2theta they would be converted again from the wrong space by the next command.
        if (!G.X_Space.x_space_chain_done) return;
        G.Plot_State.X_space = 1;
      }
    } else if (G.Plot_State.X_space == 1 && raw_kind(G) == 0) {
      call_dialog_box_x_space(G);  // the raw kind is not known: the user tells it
    }
    // An omega scan (space 6) or a scan in reciprocal-lattice units (space 7) has no 2theta to
    // return to: it keeps its space and asks nothing. Named space 1, its values would be taken
    // for 2theta by the next conversion (a wrong result).
    update_menu_item(802, G.Plot_State.data_2theta && (G.Plot_State.file_type.RIETVELD || G.Plot_State.file_type.CVX || G.Plot_State.peak_search)
                              ? Item_Enabled
                              : Item_Greyed);
    dessin(G);
    refresh_file_infos(G);
    return;
  }
  const int target = id - 501;
  if (raw_kind(G) == 0) G.Plot_State.data_2theta = true;
  // Already in the target space nothing is converted; the plot is drawn again when a wavelength,
  // a coefficient, a single-crystal file or a powder CIF is known, else nothing happens.
  bool converted = G.Calc_State.wl != 0 || G.Calc_State.coef_p1 != 0 || G.Data_Import.single_crystal_prf ||
                   G.Plot_State.prof_fit_type.CIF;
  if (G.Plot_State.X_space != target) {
    transf_x_space(G, x_space_name(G.Plot_State.X_space), x_space_name(target));
    converted = G.X_Space.x_space_chain_done;
  }
  // The space follows the data: it changes exactly when the conversion was carried out. Decided
  // by the wavelength and coefficient flags instead, data converted without a gate (Q to d with
  // no wavelength known) would keep the old space's name, and a stale flag would rename data put
  // back after a cancelled gate, so that the next conversion would run on values of another space.
  if (converted) {
    G.Plot_State.X_space = target;
    dessin(G);
    update_menu_item(802, Item_Greyed);
    refresh_file_infos(G);
  }
}

}  // namespace graviel
