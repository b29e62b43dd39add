// Simulated annealing of a starting configuration: a Metropolis search at a geometric sequence
// of temperatures over the parameters of the limit lines, with the variable steps of Corana
// (each step grows or shrinks with the acceptance ratio of its parameter). Every annealed
// phase (|Irf| = 4) is searched in turn on its integrated intensities (or the stored profile
// points); the best configurations go to the solution store and the solution files. The run
// records its course in <code>.anl (one line per temperature), <code>.cfg (one line per cycle),
// <code>.snl (frames of the atoms, Ls2 = 6) and simann.vzm (the current structure, Ls2 = 4, 5).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "refine_support/ksx_random_deviates.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/results/magnetic_files.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "tavrel/search/global_search.h"
#include "tavrel/search/search_places.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Movie_Unit = 97, Config_Unit = 98, Temp_Unit = 99, Structure_Unit = 30;
constexpr int Atom_List_Size = 2490, Other_List_Size = 830;

double uniform() { return KSX_Random_Deviates::uniform_deviate(); }

void to_units(const std::string& text) {
  file_units::write_line(Unit::Listing, text);
  file_units::write_line(Unit::Summary, text);
}
void everywhere(job::Refinement_Job& J, const std::string& text) {
  Write_Message(J, text);
  to_units(text);
}

std::string name8(job::Refinement_Job& J, int i) { return fixfmt::A(fixfmt::pad(fixfmt::trimmed(J.Arrays.NAMPAR(J.Arrays.ILI(i))), 8), 8); }

// Parameter block: names, numbers and the value rows, eight parameters at a time.
void parameter_block(job::Refinement_Job& J, int npar, const std::vector<std::vector<double>>& rows, bool screen) {
  for (int i0 = 1; i0 <= npar; i0 += 8) {
    std::string names = "  ", nums = "  ";
    std::vector<std::string> vals(rows.size(), "  ");
    for (int i = i0; i <= std::min(npar, i0 + 7); ++i) {
      names += " " + name8(J, i);
      nums += fixfmt::I(J.Arrays.ILI(i), 9);
      for (std::size_t r = 0; r < rows.size(); ++r) vals[r] += fixfmt::F(rows[r][static_cast<std::size_t>(i)], 9, 4);
    }
    auto out = [&](const std::string& l) { screen ? everywhere(J, l) : to_units(l); };
    out(names);
    out(nums);
    for (const std::string& v : vals) out(v);
  }
}

std::string names_row(job::Refinement_Job& J, int npar) {
  std::string s;
  for (int i = 1; i <= std::min(npar, 46); ++i) s += "  " + name8(J, i);
  return s;
}

std::string values_row(const std::vector<double>& v, int npar) {
  std::string s;
  for (int i = 1; i <= std::min(npar, 46); ++i) s += fixfmt::F(v[static_cast<std::size_t>(i)], 10, 4);
  return s;
}

void open_or_stop(job::Refinement_Job& J, int unit, const std::string& name) {
  if (!Open_Replace_File(J, unit, name))
    Write_Message_Stop(J, " => Error opening file: " + name + Failure_Reason_Text(unit), true);
}

// Atom frame of the movie file: the orbit of every atom of the phase.
void atom_frame(job::Refinement_Job& J, int ph, int offset) {
  file_units::write_line(Movie_Unit, "   ");
  for (int a = offset + 1; a <= offset + J.Control.Phase_Flags(ph).Nat; ++a) {
    int mult = 0;
    std::vector<std::array<double, 3>> orb;
    KSX_Crystallographic_Symmetry::get_orbit({J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)},
                                             J.Control.Phase_Space_Groups(ph), mult, orb);
    const std::string text = J.Search.Labels_Pending ? fixfmt::pad(J.Control.Atom_Typ(a), 4) + "  " + fixfmt::pad(J.Control.Atom_Label(a), 6) + "    "
                                            : std::string(16, ' ');
    for (int j = 0; j < std::min(mult, static_cast<int>(orb.size())); ++j)
      file_units::write_line(Movie_Unit, fixfmt::write("(3F14.8,10X,A)", orb[static_cast<std::size_t>(j)], text));
  }
  J.Search.Labels_Pending = false;
}

// A structure file that could not be written is reported with its reason, once per annealing
// (it is tried again every cycle), and the job ends with the failure status; the search goes
// on, and an earlier file stays as it was. Without the status a run whose structure file was
// never written would end as a success; reporting once keeps the message from repeating each cycle.
void structure_file_failed(job::Refinement_Job& J, const std::string& report, bool& reported) {
  J.Status.Job_Abnormal_End = true;
  if (reported) return;
  reported = true;
  Write_Message(J, report);
}

void structure_output(job::Refinement_Job& J, int ph, int offset, int p, bool& failure_reported) {
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  if (J.Control.Ls2(p) == Ls2_Plot_Each_Cycle || J.Control.Ls2(p) == Ls2_Structure_Files) {
    int mode = 1;
    if (jbt == Jbt_Crystal_Structure || jbt == Jbt_Rigid_Body) mode = 0;
    else if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model) mode = -1;
    else if (jbt == Jbt_Crystal_Magnetic) mode = -10;
    if (mode == 1 && jbt != Jbt_Symmetry_Modes) return;
    const std::string name = "simann.vzm";
    if (!Open_Replace_File(J, Structure_Unit, name)) {
      structure_file_failed(J, " => Error opening file: " + name + Failure_Reason_Text(Structure_Unit), failure_reported);
      return;
    }
    if (jbt == Jbt_Symmetry_Modes) Write_SA_Mode_Structure(J, ph);
    else Write_Phase_Vst(J, ph, offset, Structure_Unit, mode);
    if (!Close_Run_File(J, Structure_Unit)) {
      J.Status.Run_Error = false;  // reported here: the run goes on
      structure_file_failed(J, J.Status.Run_Error_Text, failure_reported);
    }
  } else if (J.Control.Ls2(p) == Ls2_Annealing_Movie) {
    if (jbt == Jbt_Crystal_Structure || jbt == Jbt_Rigid_Body) atom_frame(J, ph, offset);
    else if (jbt == Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == Jbt_Crystal_Magnetic) Write_SA_Magnetic_Frame(J, ph, offset, Movie_Unit);
  }
}

struct Anneal_State {
  int npar = 0;
  std::vector<double> step, c, x, w, Sx, Sxx;
  std::vector<int> nacc, cnt;
  ksx::Array<int, 1> atom_list{ksx::Array<int, 1>(Atom_List_Size)};
  ksx::Array<int, 1> phase_list{ksx::Array<int, 1>(Other_List_Size)};
  ksx::Array<int, 1> domain_list{ksx::Array<int, 1>(Other_List_Size)};
  bool switches_disabled = false;           // for the rest of the call, once set
  bool structure_failure_reported = false;  // the structure file's failure, once per call
};

bool flagged(job::Refinement_Job& J, int i) { return J.Arrays.VX(i) > 0.01; }
double range_of(job::Refinement_Job& J, int i) { return J.Arrays.VLIM2(J.Arrays.ILI(i)) - J.Arrays.VLIM1(J.Arrays.ILI(i)); }

// The remainder population of a domain set: domain nd, column 2 when the set is chiral.
double& remainder_population(Magnetic_Domain_Set& s) {
  const int nd = code_places::domain_count(s);
  return s.Population(s.Chiral ? 2 : 1, nd);
}

void build_place_lists(job::Refinement_Job& J, Anneal_State& st, int p, int ph, int offset, int nat) {
  const int npar = st.npar;
  st.atom_list.fill(0);
  st.phase_list.fill(0);
  st.domain_list.fill(0);
  int over = npar;
  auto add = [&](ksx::Array<int, 1>& list, int i, int count, int code) {
    if (count == 1) {
      list(i) = code;
      return;
    }
    ++over;
    if (over > list.extent(1))
      Write_Message_Stop(J, " => Too many places of the search parameters for the place lists (at most " +
                             std::to_string(list.extent(1)) + ")",
                         true);
    list(over) = code;
  };
  for (int i = 1; i <= npar; ++i) {
    const int n = J.Arrays.ILI(i);
    int count = 0;
    for_each_place(J, p, ph, offset, nat, Place_Atoms, [&](Place& pl) {
      if (pl.num == n) add(st.atom_list, i, ++count, pl.code);
    });
    if (count > 0) {
      st.cnt[static_cast<std::size_t>(i)] = count;
      continue;
    }
    for_each_place(J, p, ph, offset, nat, Place_Slots, [&](Place& pl) {
      if (pl.num == n) add(st.phase_list, i, ++count, pl.code);
    });
    if (count == 0)
      for_each_place(J, p, ph, offset, nat, Place_Domains, [&](Place& pl) {
        if (pl.num == n) add(st.domain_list, i, ++count, pl.code);
      });
    st.cnt[static_cast<std::size_t>(i)] = -count;
  }
}

// x(1..npar) takes the control file's values of the searched parameters (the first place of
// each parameter number).
void control_file_values(job::Refinement_Job& J, int p, int ph, int offset, int nat, int npar, std::vector<double>& x) {
  clear_iana(J);
  std::vector<double> first(static_cast<std::size_t>(J.Arrays.IANA.size() + 1), 0.0);
  for_each_place(J, p, ph, offset, nat, Place_All, [&](Place& pl) {
    if (pl.num < 1 || pl.num > static_cast<int>(J.Arrays.IANA.size()) || J.Arrays.IANA(pl.num) != 0) return;
    J.Arrays.IANA(pl.num) = 1;
    first[static_cast<std::size_t>(pl.num)] = *pl.value;
  });
  for (int i = 1; i <= npar; ++i) x[static_cast<std::size_t>(i)] = first[static_cast<std::size_t>(J.Arrays.ILI(i))];
}

void initial_configuration(job::Refinement_Job& J, Anneal_State& st, int p, int ph, int offset, int nat) {
  const int npar = st.npar;
  if (J.Control.InitConf == 1) {
    control_file_values(J, p, ph, offset, nat, npar, st.x);
    return;
  }
  Magnetic_Domain_Set* dom = code_places::domain_set(J, ph);
  std::vector<double> x = st.x;
  // Flagged parameters start at their value in the control file unless they are domain
  // populations drawn below.
  control_file_values(J, p, ph, offset, nat, npar, x);
  if (dom && code_places::domain_count(*dom) >= 1) {
    std::vector<int> F;
    for (int i = 1; i <= npar; ++i)
      if (flagged(J, i)) F.push_back(i);
    if (!F.empty()) {
      std::vector<double> v;
      for (int i : F) v.push_back(J.Arrays.VLIM1(J.Arrays.ILI(i)) + uniform() * range_of(J, i));
      v.push_back(J.Arrays.VLIM1(J.Arrays.ILI(F.back())) + uniform() * range_of(J, F.back()));
      double sum = 0.0;
      for (double t : v) sum += t;
      if (sum != 0.0)
        for (double& t : v) t /= sum;
      const int nd = code_places::domain_count(*dom);
      for (std::size_t j = 0; j < F.size(); ++j) {
        const int n = J.Arrays.ILI(F[j]);
        for (int d = 1; d <= nd; ++d)
          for (int col = 1; col <= 2; ++col)
            if (static_cast<int>(dom->Num(col, d)) == n) dom->Population(col, d) = v[j];
        x[static_cast<std::size_t>(F[j])] = v[j];
      }
      remainder_population(*dom) = v.back();
    }
  }
  for (int i = 1; i <= npar; ++i)
    if (!flagged(J, i)) x[static_cast<std::size_t>(i)] = J.Arrays.VLIM1(J.Arrays.ILI(i)) + uniform() * range_of(J, i);
  st.x = x;
  for (int i = 1; i <= npar; ++i) {
    const int n = J.Arrays.ILI(i);
    const double v = x[static_cast<std::size_t>(i)];
    bool first_done = false;
    for_each_place(J, p, ph, offset, nat, Place_All, [&](Place& pl) {
      if (pl.num != n) return;
      if (!first_done) {
        first_done = true;
        J.Arrays.DERIV(n) = *pl.value;
        J.Arrays.SHF(n) = v - *pl.value;
        *pl.value = v;
      } else {
        *pl.value += pl.mult * J.Arrays.SHF(n);
      }
    });
  }
}

}  // namespace

void Apply_SA_Move(job::Refinement_Job& J, int pattern, int phase, int i, int& cursor, int cnt_i, const ksx::Array<int, 1>& atom_list,
                   const ksx::Array<int, 1>& phase_list, const ksx::Array<int, 1>& domain_list, double& delta,
                   bool& halved) {
  halved = false;
  if (cnt_i == 0) return;  // no place carries the parameter: nothing moves
  const int p = pattern, ph = phase;
  auto move_atom = [&](int code, bool first) {
    const int a = code / 65, s = code % 65;
    J.Control.Atom_Params.Value(a, s) += (first ? 1.0 : J.Control.Atom_Params.Code(a, s)) * delta;
  };
  auto move_slot = [&](int s, bool first) {
    J.Control.Phase_Pattern_Params.Value(ph, s, p) += (first ? 1.0 : J.Control.Phase_Pattern_Params.Code(ph, s, p)) * delta;
  };
  // The first place carries the parameter's value and takes the shift itself; every later
  // place moves by its multiplier times the shift. Moved by its own multiplier, a first place
  // with a multiplier other than 1 would no longer hold the value that the limits bound and that
  // the search keeps and reports: the cost would judge another configuration than the one kept.
  if (atom_list(i) != 0) {
    move_atom(atom_list(i), true);
    if (cnt_i >= 2) {
      for (int k = 1; k <= cnt_i - 1; ++k) move_atom(atom_list(cursor + k), false);
      cursor += cnt_i - 1;
    }
    return;
  }
  if (phase_list(i) != 0) {
    move_slot(phase_list(i), true);
    const int c = std::abs(cnt_i);
    if (c >= 2) {
      for (int k = 1; k <= c - 1; ++k) move_slot(phase_list(cursor + k), false);
      cursor += c - 1;
    }
    return;
  }
  Magnetic_Domain_Set* dom = code_places::domain_set(J, ph);
  const int l = domain_list(i);
  if (!dom || l == 0) return;
  const int nd = code_places::domain_count(*dom);
  const int col = l <= nd ? 1 : 2, d = l <= nd ? l : l - nd;
  double& A = remainder_population(*dom);
  // The moved population is the parameter's first place: it takes the shift itself, as the
  // atom and phase-pattern first places do, and the remainder gives it up, so that the
  // populations keep their sum. Moved by its multiplier (-1 for two populations tied by one
  // parameter), it would go the other way than the value that the limits bound and that the
  // search lists in its state vector: the configuration judged would not be the one reported.
  // A remainder already outside [0, 1] can never be brought inside: the move is then void.
  if (A < 0.0 || A > 1.0) {
    delta = 0.0;
    halved = true;
    return;
  }
  for (int k = 0; k < 60 && (A - delta < 0.0 || A - delta > 1.0); ++k) {
    delta *= 0.5;
    halved = true;
  }
  A -= delta;
  dom->Population(col, d) += delta;
}

namespace {

void open_annealing_files(job::Refinement_Job& J, int p) {
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  if (J.Control.Ls2(p) == Ls2_Annealing_Movie) open_or_stop(J, Movie_Unit, code + ".snl");
  open_or_stop(J, Temp_Unit, code + ".anl");
  file_units::write_line(Temp_Unit, "! Simulated Anneling Run from Tavrel 2000");
  open_or_stop(J, Config_Unit, code + ".cfg");
  file_units::write_line(Config_Unit, "! Simulated Anneling Run from Tavrel 2000");
}

// The cost label follows the phases visited: flipping ratios, then the chi-squared switch.
void update_cost_label(job::Refinement_Job& J, int p, int k) {
  if (J.Reflections.Int_Stats(k, p).Itypdata == 2) J.Search.Cost_Label = std::string("<R-factor(Flip)>").substr(0, 15);
  if (J.Reader.Accept_Negative) J.Search.Cost_Label = "<Chi-squared>  ";
}

void movie_header(job::Refinement_Job& J, int k) {
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(k);
  std::string title = fixfmt::trimmed(J.Control.Title);
  if (title.rfind("COMM", 0) == 0) title = title.substr(std::min<std::size_t>(4, title.size()));
  file_units::write_line(Movie_Unit, "   Tavrel Simulated Annealing for: " + title);
  file_units::write_line(Movie_Unit, fixfmt::write("(A,I4)", "NFRAMES ", std::min(J.Control.NumTemps * J.Control.NCyclM, 9999)));
  std::vector<double> cell;
  for (int c = 1; c <= 6; ++c) cell.push_back(J.Control.Cell_Constants(k, c, 1));
  file_units::write_line(Movie_Unit, fixfmt::write("(A,6F12.7)", "CELL ", cell));
  file_units::write_line(Movie_Unit, "LATT " + J.Control.Phase_Space_Groups(k).Lattice_Letter.substr(0, 1));
  if (pf.Jbt == Jbt_Crystal_Structure || pf.Jbt == Jbt_Rigid_Body) {
    file_units::write_line(Movie_Unit, "Crystal Structure ");
  } else if (std::abs(pf.Jbt) == Jbt_Magnetic || std::abs(pf.Jbt) == Jbt_Magnetic_User_Model) {
    file_units::write_line(Movie_Unit, "Magnetic Structure ");
    int nk = std::abs(pf.Nvk);
    if (fixfmt::trimmed(J.Control.Minus_K_Flag(k)) == "Y") nk /= 2;
    file_units::write_line(Movie_Unit, fixfmt::write("(A,I3)", "VECK ", nk));
    for (int j = 1; j <= std::min(nk, Max_Prop_Vectors); ++j)
      file_units::write_line(Movie_Unit, fixfmt::write("(A,I1,A,3F9.5)", "Vk_", j, " ", J.Control.Prop_Vectors.Value(1, j, k),
                                                       J.Control.Prop_Vectors.Value(2, j, k), J.Control.Prop_Vectors.Value(3, j, k)));
  }
}

void phase_headers(job::Refinement_Job& J, int p, int k, int npar) {
  const std::string names = names_row(J, npar);
  file_units::write_line(Temp_Unit, "! " + fixfmt::A(fixfmt::pad(J.Control.Phase_Name(k), 30), 30));
  file_units::write_line(Temp_Unit, "! NT    Temp  <R-Factor>   %Accpt     <Step>     Cp   " + names);
  file_units::write_line(Config_Unit, "! NT    Temp   R-optimum" + names);
  if (J.Control.Ls2(p) == Ls2_Annealing_Movie) movie_header(J, k);
}

// What the steps of the search of one phase share.
struct Phase_Search {
  job::Refinement_Job& J;
  Anneal_State& st;
  int p = 0, k = 0, offset = 0, nat = 0;
  int first = 0, last = 0, first_w = 0;
  double sum_w = 0.0;       // the observations of the window
  double cost = 0.0, best = 0.0;
  double T = 0.0, dC = 0.0;  // the temperature and the cost change of the last move tried
  long long moves = 0;
  double Ms = 1.0, Mps = 1.0;  // the cycles and moves of statistics, at least 1
};

// The sums of the accepted moves of one temperature.
struct Temperature_Sums {
  double SR = 0.0, SabsC = 0.0, SC2 = 0.0, SC = 0.0;
  int nA = 0, nsw = 0;
  void accept(double dC, double c1) {
    ++nA;
    SabsC += std::abs(dC);
    SR += c1;
    SC += dC;
    SC2 += dC * dC;
  }
};

// The reflection block of the phase and its atom-reflection table.
void reflection_block(Phase_Search& s) {
  job::Refinement_Job& J = s.J;
  const int p = s.p, k = s.k;
  Integrated_Range(J, p, k, s.first, s.last);
  const int nref = s.last - s.first + 1;
  if (static_cast<long long>(s.nat) * nref > J.Run_Dimensions.MaxPOINT) {
    Write_Message_Num(J, "W A R N I N G: Number of atoms x Reflections too big!: NATM x NREF =", s.nat * nref, 0.0, 1);
    Write_Message_Stop(J, " To overcome this problem increase MaxPOINT above NATM x NREF in tavrel.dim", true);
  }
  Fill_Atom_Refl_Table(J, p, k, s.offset, s.last, s.first, Table_Metric(J, k, p));
}

// The window of the search, its sum of observations, the emptied solution store and the
// initial steps.
void search_window(Phase_Search& s) {
  job::Refinement_Job& J = s.J;
  const int p = s.p, nref = s.last - s.first + 1;
  if (J.Control.Num_Ref == 0 || J.Control.Num_Ref > nref) J.Control.Num_Ref = nref;
  s.first_w = s.last - J.Control.Num_Ref + 1;
  J.Cycle.Cycle_Number = 0;
  s.sum_w = 0.0;
  for (int j = s.first_w; j <= s.last; ++j)
    if (J.Arrays.FOBS(j, p) >= J.Reader.RMub(s.k, p) * J.Arrays.SIGM(j, p) && J.Arrays.FOBS(j, p) > 0.0) s.sum_w += J.Arrays.FOBS(j, p);
  for (int j = 1; j <= std::min(J.Control.Nsolu, NSOL); ++j) J.Search.Solution_Cost[static_cast<std::size_t>(j)] = 9.9999e34;
  for (int i = 1; i <= s.st.npar; ++i) {
    s.st.step[static_cast<std::size_t>(i)] = J.Control.NAlgor == 0 && !flagged(J, i) ? range_of(J, i) : J.Arrays.DVX(i);
    s.st.c[static_cast<std::size_t>(i)] = 2.0;
  }
}

double window_cost(Phase_Search& s) {
  ++s.J.Cycle.Cycle_Number;
  double c1 = 0.0;
  Calc_SA_Cost(s.J, s.p, s.k, s.offset, s.last, s.first_w, s.sum_w, c1);
  return c1;
}

void keep_if_best(Phase_Search& s) {
  if (s.best > s.cost) {
    s.best = s.cost;
    Store_Solution(s.J, s.p, 1, static_cast<int>(std::min<long long>(s.moves, 2147483647)), s.k, s.offset, s.nat, s.best, 0);
  }
}

void initial_cost(Phase_Search& s) {
  job::Refinement_Job& J = s.J;
  s.cost = window_cost(s);
  s.best = s.cost;
  Store_Solution(J, s.p, 1, 1, s.k, s.offset, s.nat, s.best, 0);
  Write_Message(J, "");
  Write_Message(J, " **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
  to_units("");
  to_units(" **** SIMULATED ANNEALING SEARCH FOR STARTING CONFIGURATION ****");
  to_units("");
  Write_Message(J, "");
  everywhere(J, fixfmt::write("(A,F8.2)", " => Initial configuration cost: ", s.cost));
  everywhere(J, " => Initial configuration state vector: ");
  parameter_block(J, s.st.npar, {s.st.x}, true);
}

// The Metropolis test: a rise of the cost is taken with the probability exp(-dC/T).
bool metropolis(double d, double T) {
  if (d <= 0.0) return true;
  const double q = d / T;
  const double pr = q > 88.7228 ? 0.0 : std::exp(-q);
  return uniform() < pr;
}

// One trial move of parameter i, kept or undone.
void move_parameter(Phase_Search& s, int i, int t, int& cursor, Temperature_Sums& sums) {
  job::Refinement_Job& J = s.J;
  Anneal_State& st = s.st;
  const std::size_t ii = static_cast<std::size_t>(i);
  double xi = st.w[ii] + (2.0 * uniform() - 1.0) * st.step[ii];
  const double V1 = J.Arrays.VLIM1(J.Arrays.ILI(i)), V2 = J.Arrays.VLIM2(J.Arrays.ILI(i)), rg = V2 - V1;
  if (J.Arrays.JPOUT(i) == 0) {
    xi = std::min(V2, std::max(V1, xi));
  } else {
    if (xi < V1) xi += rg;
    if (xi > V2) xi -= rg;
  }
  double delta = xi - st.w[ii];
  bool halved = false;
  Apply_SA_Move(J, s.p, s.k, i, cursor, st.cnt[ii], st.atom_list, st.phase_list, st.domain_list, delta, halved);
  if (halved) xi = st.w[ii] + delta;
  st.x[ii] = xi;
  const double c1 = window_cost(s);
  ++s.moves;
  s.dC = c1 - s.cost;
  if (!metropolis(s.dC, s.T)) {
    // Undoing replays the move from where it started: atom and phase-pattern lists advanced the
    // cursor, domain moves never do, so moving it back for them would undo the wrong entries and
    // leave the cursor out of step.
    if (st.atom_list(i) != 0 || st.phase_list(i) != 0) cursor -= std::abs(st.cnt[ii]) - 1;
    double back = -delta;
    bool h2 = false;
    Apply_SA_Move(J, s.p, s.k, i, cursor, st.cnt[ii], st.atom_list, st.phase_list, st.domain_list, back, h2);
    st.x[ii] = st.w[ii];
    return;
  }
  s.cost = c1;
  st.w[ii] = xi;
  keep_if_best(s);
  if (t > J.Control.NumThCyc) {
    st.nacc[ii] += 1;
    sums.accept(s.dC, c1);
  }
}

// The real/imaginary switches of the basis-function coefficients, one trial each.
void try_switches(Phase_Search& s, int t, Temperature_Sums& sums) {
  job::Refinement_Job& J = s.J;
  Phase_Flags_Type& fk = J.Control.Phase_Flags(s.k);
  for (int j = 1; j <= std::min(J.Control.Var_Real_Imag, 12); ++j) {
    const int m = J.Reader.Real_Imag_Switch[static_cast<std::size_t>(j - 1)];
    if (m < 1 || m > 12) continue;
    int& sw = fk.Basis_Imag[static_cast<std::size_t>(m - 1)];
    const int old = sw;
    sw = uniform() < 0.5 ? 0 : 1;
    const double c1 = window_cost(s);
    ++s.moves;
    s.dC = c1 - s.cost;
    if (!metropolis(s.dC, s.T)) {
      sw = old;
      continue;
    }
    s.cost = c1;
    keep_if_best(s);
    if (t > J.Control.NumThCyc) {
      ++sums.nsw;
      sums.accept(s.dC, c1);
    }
  }
}

// One cycle: a move of every parameter, the cycle's output and the switches.
void run_cycle(Phase_Search& s, int NT, int t, Temperature_Sums& sums) {
  job::Refinement_Job& J = s.J;
  Anneal_State& st = s.st;
  const int npar = st.npar;
  int cursor = npar;
  for (int i = 1; i <= npar; ++i) move_parameter(s, i, t, cursor, sums);
  file_units::write_line(Config_Unit, fixfmt::write("(I4,2F10.4)", NT, s.T, s.cost) + values_row(st.w, npar));
  structure_output(J, s.k, s.offset, s.p, st.structure_failure_reported);
  if (t > J.Control.NumThCyc)
    for (int i = 1; i <= npar; ++i) {
      const std::size_t ii = static_cast<std::size_t>(i);
      st.Sx[ii] += st.w[ii];
      st.Sxx[ii] += st.w[ii] * st.w[ii];
    }
  if (J.Control.Var_Real_Imag > 0 && !st.switches_disabled) try_switches(s, t, sums);
}

// The statistics of temperature NT, its report and its line of the temperature file; gives
// the acceptance and the mean step.
void temperature_statistics(Phase_Search& s, int NT, Temperature_Sums& sums, double& acc, double& mean_step) {
  job::Refinement_Job& J = s.J;
  Anneal_State& st = s.st;
  const int npar = st.npar;
  if (100.0 * sums.nsw / s.Mps < 5.0) st.switches_disabled = true;
  acc = 100.0 * sums.nA / s.Mps;
  double n = sums.nA, meanR = 0.0;
  if (sums.nA == 0) {
    n = 1;
    meanR = s.cost;
    sums.SabsC = std::abs(s.dC);
    sums.SC = s.dC;
    sums.SC2 = s.dC * s.dC;
  } else {
    meanR = sums.SR / n;
  }
  const double meanAbs = sums.SabsC / n;
  const double Cp = (sums.SC2 / n - (sums.SC / n) * (sums.SC / n)) / (s.T * s.T);
  const std::size_t n1 = static_cast<std::size_t>(npar + 1);
  std::vector<double> a(n1, 0.0), sg(n1, 0.0);
  mean_step = 0.0;
  for (int i = 1; i <= npar; ++i) {
    const std::size_t ii = static_cast<std::size_t>(i);
    a[ii] = st.Sx[ii] / s.Ms;
    sg[ii] = std::sqrt(std::abs(st.Sxx[ii] / s.Ms - a[ii] * a[ii]));
    mean_step += st.step[ii];
  }
  mean_step /= std::max(npar, 1);
  const std::string line1 = fixfmt::write("(A,I3,2(A,F6.2),2(A,F8.4))", " => NT:", NT, " Temp:", s.T, " (%Acc):", acc,
                                          "  <Step>:", mean_step, "  " + J.Search.Cost_Label + ":", meanR);
  Write_Message(J, line1);
  to_units("");
  to_units(line1);
  everywhere(J, fixfmt::write("(A,F10.4,A,G14.5,A,I10)", "   Abs|R-F|:", meanAbs, "     Cp:", Cp,
                           "     Num-RF-Evaluations: ", static_cast<int>(std::min<long long>(s.moves, 2147483647))));
  to_units(" => Average value of parameters, sigmas and steps:");
  parameter_block(J, npar, {a, sg, st.step}, false);
  for (int i = 1; i <= npar; ++i) {
    J.Arrays.VALX(J.Arrays.ILI(i)) = a[static_cast<std::size_t>(i)];
    J.Arrays.SVALX(J.Arrays.ILI(i)) = sg[static_cast<std::size_t>(i)];
  }
  file_units::write_line(Temp_Unit, fixfmt::write("(I4,5F10.4)", NT, s.T, meanR, acc, mean_step, Cp) + values_row(a, npar));
}

// Corana's rule: each step grows or shrinks with the acceptance of its parameter.
void adapt_steps(Phase_Search& s) {
  Anneal_State& st = s.st;
  for (int i = 1; i <= st.npar; ++i) {
    const std::size_t ii = static_cast<std::size_t>(i);
    const double r = st.nacc[ii] / s.Ms;
    if (r > 0.6) st.step[ii] *= 1.0 + st.c[ii] * (r - 0.6) / 0.4;
    else if (r < 0.4) st.step[ii] /= 1.0 + st.c[ii] * (0.4 - r) / 0.4;
    st.step[ii] = std::min(st.step[ii], range_of(s.J, i));
  }
}

void normalise_domains(job::Refinement_Job& J, int k) {
  Magnetic_Domain_Set* dom = code_places::domain_set(J, k);
  if (!dom || code_places::domain_count(*dom) < 1) return;
  const int nd = code_places::domain_count(*dom);
  double sum = 0.0;
  for (int d = 1; d <= nd; ++d) sum += dom->Population(1, d) + dom->Population(2, d);
  if (sum != 0.0)
    for (int d = 1; d <= nd; ++d) {
      dom->Population(1, d) /= sum;
      dom->Population(2, d) /= sum;
    }
}

// The temperatures of the search, until the acceptance or the mean step stops it.
void temperature_loop(Phase_Search& s) {
  job::Refinement_Job& J = s.J;
  Anneal_State& st = s.st;
  s.T = J.Control.NumTemps >= 1 ? J.Control.T_ini / J.Control.Anneal : J.Control.T_ini;
  s.moves = 0;
  const double M = J.Control.NCyclM - J.Control.NumThCyc;
  const double Mp = M * st.npar;
  s.Ms = M > 0.0 ? M : 1.0, s.Mps = Mp > 0.0 ? Mp : 1.0;
  s.dC = 0.0;
  for (int NT = 1; NT <= J.Control.NumTemps; ++NT) {
    std::fill(st.nacc.begin(), st.nacc.end(), 0);
    std::fill(st.Sx.begin(), st.Sx.end(), 0.0);
    std::fill(st.Sxx.begin(), st.Sxx.end(), 0.0);
    Temperature_Sums sums;
    s.T = J.Control.Anneal * s.T;
    for (int t = 1; t <= J.Control.NCyclM; ++t) run_cycle(s, NT, t, sums);
    double acc = 0.0, mean_step = 0.0;
    temperature_statistics(s, NT, sums, acc, mean_step);
    if (J.Control.Ls2(s.p) == Ls2_Plot_Each_Cycle) {
      double unused = 0.0;
      Calc_SA_Cost(J, s.p, s.k, s.offset, s.last, s.first_w, s.sum_w, unused, "plot");
      int nt = NT;
      Show_Progress(J, nt);
    }
    if (acc - J.Control.Accept <= 0.0) break;
    if (J.Control.NAlgor == 0 || J.Control.NAlgor == 1) {
      if (J.Control.Accept > mean_step) break;
      adapt_steps(s);
    }
    normalise_domains(J, s.k);
  }
}

// The best configuration over the whole block, its cost and the report of the solutions.
void end_of_phase(Phase_Search& s) {
  job::Refinement_Job& J = s.J;
  const int p = s.p, k = s.k, npar = s.st.npar;
  Apply_Solution(J, p, k, s.offset, s.nat);
  ++J.Cycle.Cycle_Number;
  double final_cost = 0.0;
  Calc_SA_Cost(J, p, k, s.offset, s.last, s.first, J.Reflections.Int_Stats(k, p).SumF2, final_cost);
  J.Reflections.Int_Stats(k, p).RF2 = final_cost;
  write_best_configurations_heading(J, "BEST CONFIGURATIONS FOUND BY Simulated Annealing FOR PHASE:", k);
  for (int j = 1; j <= std::min(J.Control.Nsolu, NSOL); ++j) {
    const std::string sol = fixfmt::write("(A,I2,A,F8.3,A)", " Sol#:", j, " " + fixfmt::trimmed(J.Search.Cost_Label) + ": ",
                                          J.Search.Solution_Cost[static_cast<std::size_t>(j)], " :: ");
    Write_Message(J, "   ");
    Write_Message(J, sol);
    file_units::write_line(Unit::Summary, "");
    file_units::write_line(Unit::Summary, sol);
    file_units::write_line(Unit::Listing, "");
    file_units::write_line(Unit::Listing, sol);
    std::vector<double> v(static_cast<std::size_t>(npar + 1), 0.0);
    for (int i = 1; i <= npar; ++i) v[static_cast<std::size_t>(i)] = J.Arrays.SOLUC(J.Arrays.ILI(i), j);
    parameter_block(J, npar, {v}, true);
  }
  if (J.Control.Phase_Flags(k).Jbt < 0) Write_Moment_Fourier(J, p, k, s.offset);
}

void anneal_phase(job::Refinement_Job& J, Anneal_State& st, int p, int k) {
  Phase_Search s{J, st};
  s.p = p, s.k = k;
  s.offset = Search_Atom_Offset(J, k), s.nat = J.Control.Phase_Flags(k).Nat;
  phase_headers(J, p, k, st.npar);
  reflection_block(s);
  search_window(s);
  initial_configuration(J, st, p, k, s.offset, s.nat);
  st.w = st.x;
  build_place_lists(J, st, p, k, s.offset, s.nat);
  initial_cost(s);
  temperature_loop(s);
  end_of_phase(s);
}

// The final profile section of a search on profile points.
void final_profile(job::Refinement_Job& J) {
  const std::string dash(92, '-');
  file_units::write_line(Unit::Listing, "");
  file_units::write_line(Unit::Listing, "");
  file_units::write_line(Unit::Listing, dash);
  file_units::write_line(Unit::Listing,
                         "--- OBSERVED AND CALCULATED PROFILE FOR THE BEST CONFIGURATION USING SIMULATED ANNEALING ---");
  file_units::write_line(Unit::Listing, dash);
  file_units::write_line(Unit::Listing, "");
  file_units::write_line(Unit::Listing, "");
  for (const Spr_Point& pt : J.Reader.Spr_Points)
    file_units::write_line(Unit::Listing, fixfmt::write("(4F14.5)", pt.X, pt.Yobs + pt.Backg, pt.Ycal + pt.Backg, pt.Backg));
}

}  // namespace

void Run_SimAnneal(job::Refinement_Job& J, int pattern, int npar) {
  const int p = pattern;
  Anneal_State st;
  st.npar = npar;
  const std::size_t n1 = static_cast<std::size_t>(npar + 1);
  st.step.assign(n1, 0.0), st.c.assign(n1, 2.0), st.x.assign(n1, 0.0), st.w.assign(n1, 0.0);
  st.Sx.assign(n1, 0.0), st.Sxx.assign(n1, 0.0), st.nacc.assign(n1, 0), st.cnt.assign(n1, 0);
  Reset_Search_State(J);
  Put_Random_Seed(std::vector<int>(J.Reader.Seeds.begin(), J.Reader.Seeds.end()));

  J.Search.Cost_Label = (J.Control.Ipr(p) == -1 || J.Control.Ipr(p) == -2) ? "<Rp-Factor(y)> " : "<R-factor(F2)> ";
  open_annealing_files(J, p);
  bool annealed = false;
  for (int k = 1; k <= J.Control.Nph; ++k) {
    update_cost_label(J, p, k);
    if (std::abs(J.Control.Irf(k, p)) != 4) continue;
    annealed = true;
    anneal_phase(J, st, p, k);
  }

  if (annealed)
    for (int i = 1; i <= npar; ++i) J.Arrays.DVX(i) = st.step[static_cast<std::size_t>(i)];
  Close_Result_File(J, Temp_Unit);
  Close_Result_File(J, Config_Unit);
  if (J.Control.Ls2(p) == Ls2_Annealing_Movie) Close_Result_File(J, Movie_Unit);
  Write_Config_Pcr(J, p);
  if (J.Control.Ipr(p) == -1 || J.Control.Ipr(p) == -2) final_profile(J);
}

}  // namespace tavrel
