// Reading of Laue and monochromatic intensity files and the assignment of the observations to
// unique reference reflections.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "reflections/ksx_reflections_utilities.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/cycle/laue_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

namespace refl = KSX_Reflections_Utilities;
using fixfmt::F;
using fixfmt::I;

// Items of a free-format line, separated by blanks, commas or tabs.
std::vector<std::string> items_of(const std::string& line) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : line) {
    if (c == ' ' || c == ',' || c == '\t' || c == '\r') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// A real with an E or D exponent, finite.
bool to_real(const std::string& t, double& v) {
  const std::optional<double> x = number_words::whole_real(t, true);
  if (!x || !std::isfinite(*x)) return false;
  v = *x;
  return true;
}

// A whole number of at most six digits with its sign.
bool to_int(const std::string& t, int& v) {
  const std::optional<int> n = number_words::whole_int(t);
  if (!n || *n < -100000 || *n > 100000) return false;
  v = *n;
  return true;
}

[[noreturn]] void file_error(job::Refinement_Job& J, const std::string& name, int line, const std::string& what) {
  Write_Message(J, " => Error in the Laue intensity file: " + name + "  line: " + std::to_string(line));
  Write_Message_Stop(J, " => " + what, true);
  throw Program_Stop{};
}

// Opens a file that the Laue job reads, named in its control file, and records it as an input
// of the job, so that no result of the job is written over it. A name that is an output opened
// before it (the listing, the summary, through a link too) is refused: the output would replace
// the data when it is put in place (damage to an input).
void open_laue_input(job::Refinement_Job& J, std::ifstream& in, const std::string& name, const std::string& what) {
  const std::string clash = Input_Clash_Text(J, name);
  if (!clash.empty()) {
    // Marked as the job's refused input, so that the stop does not put that output in place.
    J.Files.Run_File_Name = name;
    J.Files.Run_File_Reason = clash;
    J.Files.Run_File_Clash = true;
    file_error(J, name, 0, what + " (" + clash + ")");
  }
  // Looked up before it is opened: a FIFO would wait for a writer for ever.
  if (const std::string reason = Read_Failure_Reason_Text(name); !reason.empty()) file_error(J, name, 0, what + reason);
  in.open(name);
  if (!in) file_error(J, name, 0, what + Read_Failure_Reason_Text(name));
  Record_Job_Input(J, name);
}

void add_block_sums(job::Refinement_Job& J, int ph, int p, int ivk, double f2, double sig) {
  const double w = (f2 / sig) * (f2 / sig);
  J.Cycle.Nobs_Int(ph, p) += 1;
  J.Cycle.Sum_F2_Obs(ph, p) += f2;
  J.Cycle.Sum_F2w_Obs(ph, p) += w;
  if (ivk == 0) {
    J.Cycle.Nobs_Int_Main(ph, p) += 1;
    J.Cycle.Sum_F2_Obs_Main(ph, p) += f2;
    J.Cycle.Sum_F2w_Obs_Main(ph, p) += w;
  } else {
    J.Cycle.Nobs_Int_Sat(ph, p) += 1;
    J.Cycle.Sum_F2_Obs_Sat(ph, p) += f2;
    J.Cycle.Sum_F2w_Obs_Sat(ph, p) += w;
  }
}

// The fields of a data line: "" when they read, "end" at the reflection 0 0 0 (with ivk 0 or
// none), otherwise why the line cannot be read.
std::string read_fields(const std::vector<std::string>& it, bool with_ivk, bool multiphase, int& h, int& k, int& l, int& ivk,
                        std::array<double, 9>& v, double& code) {
  if (!to_int(it[0], h) || (it.size() > 1 && !to_int(it[1], k)) || (it.size() > 2 && !to_int(it[2], l)))
    return "The indices h, k, l must be integers";
  if (it.size() >= 3 && h == 0 && k == 0 && l == 0) {
    if (!with_ivk || it.size() == 3) return "end";
    if (to_int(it[3], ivk) && ivk == 0) return "end";
  }
  const std::size_t need = 12 + (with_ivk ? 1 : 0) + (multiphase ? 1 : 0);
  if (it.size() < need) return "Too few items: " + std::to_string(need) + " expected, " + std::to_string(it.size()) + " found";
  std::size_t at = 3;
  if (with_ivk && !to_int(it[at++], ivk)) return "The ivk column must be an integer";
  for (std::size_t m = 0; m < 9; ++m)
    if (!to_real(it[at + m], v[m])) return "Item " + std::to_string(at + m + 1) + " is not a number: " + it[at + m];
  at += 9;
  if (multiphase && !to_real(it[at], code)) return "The phase code is not a number: " + it[at];
  return "";
}

std::string reflection_text(int h, int k, int l, double f2, double sig, int set) {
  return " -> Reflection: (" + I(h, 4) + I(k, 4) + I(l, 4) + ") with intensity:" + F(f2, 12, 2) + "(" +
         F(sig, 12, 2) + ")  of set " + I(set, 2);
}

}  // namespace

void Init_Laue_Data(job::Refinement_Job& J) {
  for (auto* a : {&J.Cycle.Nref_Obs, &J.Cycle.Nobs_Int, &J.Cycle.Nobs_Int_Main, &J.Cycle.Nobs_Int_Sat}) a->fill(0);
  for (auto* a : {&J.Cycle.Sum_F2_Obs, &J.Cycle.Sum_F2_Obs_Main, &J.Cycle.Sum_F2_Obs_Sat, &J.Cycle.Sum_F2w_Obs, &J.Cycle.Sum_F2w_Obs_Main,
                  &J.Cycle.Sum_F2w_Obs_Sat, &J.Cycle.Sum_F_Obs, &J.Cycle.Sum_F_Obs_Main, &J.Cycle.Sum_F_Obs_Sat, &J.Cycle.Mean_Variance,
                  &J.Cycle.Chi2_Int})
    a->fill(0.0);
  J.Cycle.Laue_Files_Read.fill(0);
  J.Cycle.Laue_Phase_Flag.fill(0);
  J.Cycle.Laue_Ref_Count.fill(0);
  J.Cycle.N_Laue_Phases = J.Cycle.Max_Laue_Ref = J.Cycle.Max_Laue_Count = 0;
  J.Cycle.Laue_Refs.clear();
  J.Cycle.Laue_Obs_Count = 0;
  J.Cycle.Extinction_Warning_Flag = false;
  J.Cycle.Extinction_Warning_Text.clear();
}

int Laue_Index(job::Refinement_Job& J, int ph) {
  int L = 0;
  for (int q = 1; q <= ph; ++q) L += J.Cycle.Laue_Phase_Flag[static_cast<std::size_t>(q)];
  return L;
}

int Laue_Block_Base(job::Refinement_Job& J, int ph, int p) {
  int sum = 0;
  for (int q = 1; q <= ph; ++q) sum += J.Cycle.Nref_Obs(q, p);
  return std::max(0, J.Run_Dimensions.MaxREFLX - sum);
}

void Read_Laue_Intensities(job::Refinement_Job& J, int p, int ph) {
  const int maxr = J.Run_Dimensions.MaxREFLX;
  int w = 0, b = 0;
  for (int q = 1; q < ph; ++q) {
    w += J.Cycle.Nref_Obs(q, p);
    b += J.Control.Phase_Refl_Count(q, p);
  }
  const int P = ph <= 8 ? ph : ph - 8;
  const int sgn = ph <= 8 ? 1 : -1;
  for (auto* a : {&J.Cycle.Nobs_Int, &J.Cycle.Nobs_Int_Main, &J.Cycle.Nobs_Int_Sat}) (*a)(ph, p) = 0;
  for (auto* a : {&J.Cycle.Sum_F2_Obs, &J.Cycle.Sum_F2_Obs_Main, &J.Cycle.Sum_F2_Obs_Sat, &J.Cycle.Sum_F2w_Obs, &J.Cycle.Sum_F2w_Obs_Main,
                  &J.Cycle.Sum_F2w_Obs_Sat, &J.Cycle.Sum_F_Obs, &J.Cycle.Sum_F_Obs_Main, &J.Cycle.Sum_F_Obs_Sat, &J.Cycle.Mean_Variance})
    (*a)(ph, p) = 0.0;
  const double dmin = J.Control.Dlim(p, ph);
  const double n_sig = J.Reader.RMub(ph, p);
  Write_Listing("");
  Write_Listing(" => Reading Laue (or monochromatic) raw intensity data:");
  if (dmin > 0.001) Write_Listing(" => Only reflections with d > dmin: " + F(dmin, 7, 4) + " Angstroms are considered");
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const bool with_ivk = pf.Nvk != 0;
  const bool multiphase = J.Reader.Laue_Multiphase(p) != 0;
  const auto& grp = J.Control.Phase_Space_Groups(ph);
  const int ajbt = pf.Jbt;
  double var_sum = 0.0;
  int r = 0;
  if (J.Cycle.Laue_Files_Read(p) == 0) {
    const auto& names = J.Control.Intensity_File_Names(p);
    for (int set = 1; set <= J.Control.Laue_Sets(p) && set <= static_cast<int>(names.size()); ++set) {
      const std::string name = names[static_cast<std::size_t>(set - 1)];
      std::ifstream in;
      open_laue_input(J, in, name, "The file cannot be opened");
      Write_Message(J, " => Reading Laue intensities from file " + name);
      // The lines after the title: an empty file holds no data.
      std::vector<std::string> lines;
      for (std::string line; file_units::get_line(in, line);) lines.push_back(line.size() > 200 ? line.substr(0, 200) : line);
      if (!lines.empty()) lines.erase(lines.begin());
      const auto is_comment = [](const std::string& t) { return !t.empty() && (t[0] == '!' || t[0] == '#'); };
      for (std::size_t n = 0; n < lines.size(); ++n) {
        const int lineno = static_cast<int>(n) + 2;
        if (is_comment(lines[n])) continue;
        const std::vector<std::string> it = items_of(lines[n]);
        if (it.empty()) continue;
        int h = 0, k = 0, l = 0, ivk = 0;
        std::array<double, 9> v{};
        double code = 1.0;
        const std::string unread = read_fields(it, with_ivk, multiphase, h, k, l, ivk, v, code);
        if (unread == "end") break;
        if (!unread.empty()) {
          // A line that cannot be read ends the data. Where a readable data line follows it, the
          // end would drop those observations without a word (a failure reported as success):
          // the run stops there instead, naming the line.
          for (std::size_t m = n + 1; m < lines.size(); ++m) {
            if (is_comment(lines[m])) continue;
            int h2 = 0, k2 = 0, l2 = 0, ivk2 = 0;
            std::array<double, 9> v2{};
            double code2 = 1.0;
            const std::vector<std::string> it2 = items_of(lines[m]);
            if (it2.empty()) continue;
            const std::string later = read_fields(it2, with_ivk, multiphase, h2, k2, l2, ivk2, v2, code2);
            if (later == "end") break;
            if (later.empty()) file_error(J, name, lineno, unread);
          }
          break;
        }
        const double f2 = v[0], d = v[3], lambda = v[6];
        double sig = v[1];
        // A standard deviation of (nearly) zero is stored and used as 2.0.
        if (sig < 1.0e-8) sig = 2.0;
        if (d < dmin) continue;
        // Checks of a line that is stored: a phase code that is no phase leaves its observation
        // to none (dropped without a word); d or the wavelength 0 divides by zero in 0.5/d and
        // (d/lambda)^2; an index beyond 127 runs into the next index of the packed code (wrong
        // reflection).
        if (multiphase && !(code >= 1.0 && code < J.Control.Nph + 1.0))
          file_error(J, name, lineno, "The phase code must be a phase number, 1 to " + std::to_string(J.Control.Nph));
        if (!(d > 0.0)) file_error(J, name, lineno, "The d-spacing must be positive");
        if (!(lambda > 0.0)) file_error(J, name, lineno, "The wavelength must be positive");
        if (std::abs(h) > 127 || std::abs(k) > 127 || std::abs(l) > 127)
          file_error(J, name, lineno, "Indices beyond 127 cannot be stored");
        ++r;
        const int m = w + r;
        // Beyond MaxPOINT observations the lowest ones have no place for their magnetic part in
        // the background array, and it would be lost (a plainly wrong intensity).
        if (maxr < b + m || m > J.Run_Dimensions.MaxPOINT ||
            b + J.Run_Dimensions.MaxPOINT + m - maxr < J.Control.NPTS(p)) {
          Write_Listing(" -> Too many reflections!!! More than :" + I(maxr, 4));
          Write_Message_Num(J, " Too many reflections, more than :", maxr, 0.0, 1);
          Write_Message_Stop(J, " Too many reflections ", true);
        }
        const int i = std::max(0, maxr - m) + 1;
        J.Arrays.IREFS(i, p) = sgn * (P * (1 << 27) + (1 << 24) + 65536 * (h + 128) + 256 * (k + 128) + (l + 128));
        J.Arrays.FOBS(i, p) = f2;
        J.Arrays.SIGM(i, p) = sig;
        J.Arrays.IHKL(i, p) = ivk;
        J.Arrays.Code_ph(i, p) = multiphase ? static_cast<char>(static_cast<int>(code)) : static_cast<char>(1);
        J.Arrays.IWW(i, p) = set;
        J.Arrays.REFS(i, 3, p) = 4.0 * (d / lambda) * (d / lambda);
        J.Arrays.REFS(i, 4, p) = 0.5 / d;
        J.Arrays.REFS(i, 5, p) = lambda;
        J.Arrays.HALFG(i, p) = v[2];
        J.Arrays.HALFL(i, p) = d;
        J.Arrays.ALFI(i, p) = v[4];
        J.Arrays.BETI(i, p) = v[5];
        J.Arrays.SL_I(i, p) = v[7];
        J.Arrays.DL_I(i, p) = v[8];
        J.Arrays.ICOD(i, p) = 1;
        if (refl::hkl_absenti({h, k, l}, grp) && (ajbt == Jbt_Crystal_Structure || ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Rigid_Body)) {
          if (J.Reader.Mag_Symmetry_Below(ph) == 1 || pf.MagMat != 0) {
            J.Arrays.ICOD(i, p) = -1;
          } else {
            Write_Listing(reflection_text(h, k, l, f2, sig, set) + " is forbidden (excluded)");
            J.Arrays.ICOD(i, p) = 0;
          }
        }
        // A pattern without a wavelength range (monochromatic data) takes every wavelength: its
        // unset range of 0 to 0 would exclude every observation, and the run would refine nothing
        // and end as if it had used the data (a failure reported as success).
        const bool ranged = J.Control.Lambda_max(p) > J.Control.Lambda_min(p);
        if (ranged && (lambda < J.Control.Lambda_min(p) || lambda > J.Control.Lambda_max(p))) {
          J.Arrays.ICOD(i, p) = 0;
          Write_Listing(reflection_text(h, k, l, f2, sig, set) + " is excluded");
          Write_Listing("    because it is outside then considered wavelength range. Observed Lambda =" +
                        F(lambda, 8, 5));
        }
        if (f2 >= n_sig * sig && J.Arrays.ICOD(i, p) != 0) {
          add_block_sums(J, ph, p, ivk, f2, sig);
          var_sum += sig * sig;
        }
      }
    }
    const int m = w + r;
    if (m < 1) {
      Write_Message(J, " No reflection read: Probably the format given in the INT file is wrong");
      Write_Message_Stop(J, " Zero reflections!! ", true);
    }
  }
  J.Cycle.Laue_Files_Read(p) = 1;
  J.Cycle.Nref_Obs(ph, p) = r;
  const int base = Laue_Block_Base(J, ph, p);
  for (int i = base + 1; i <= base + r; ++i) {
    if (!(J.Arrays.SIGM(i, p) * n_sig <= J.Arrays.FOBS(i, p)) || J.Arrays.ICOD(i, p) == 0) continue;
    // A negative F^2 passes a negative threshold factor; its square root is no number and would
    // make every factor of the phase none: it counts as |F| = 0.
    const double f = std::sqrt(std::max(0.0, J.Arrays.FOBS(i, p)));
    J.Cycle.Sum_F_Obs(ph, p) += f;
    (J.Arrays.IHKL(i, p) == 0 ? J.Cycle.Sum_F_Obs_Main : J.Cycle.Sum_F_Obs_Sat)(ph, p) += f;
  }
  // Without any observation above the threshold unit weights have no mean variance: 1 is used.
  J.Cycle.Mean_Variance(ph, p) = J.Cycle.Nobs_Int(ph, p) > 0 ? var_sum / J.Cycle.Nobs_Int(ph, p) : 1.0;
  if (J.Control.Iwg(p) == 1) {
    J.Cycle.Sum_F2w_Obs(ph, p) /= J.Cycle.Mean_Variance(ph, p);
    if (pf.Nvk != 0) {
      J.Cycle.Sum_F2w_Obs_Main(ph, p) /= J.Cycle.Mean_Variance(ph, p);
      J.Cycle.Sum_F2w_Obs_Sat(ph, p) /= J.Cycle.Mean_Variance(ph, p);
    }
  }
  Write_Listing(" -> Reflections included only when F2>" + F(n_sig, 4, 1) + "* sF2");
  Write_Listing(" -> Nobserv (I>n*sigma): " + I(J.Cycle.Nobs_Int(ph, p), 6) + " -> Total Number of reflections: " +
                I(J.Cycle.Nref_Obs(ph, p), 10));
  Write_Listing(" -> SumF:" + F(J.Cycle.Sum_F_Obs(ph, p), 12, 1) + " SumF2:" + F(J.Cycle.Sum_F2_Obs(ph, p), 12, 1) +
                " SumF2w:" + F(J.Cycle.Sum_F2w_Obs(ph, p), 12, 1));
  Write_Listing("");
  Write_Listing(" => Weighting Scheme:");
  if (J.Control.Iwg(p) == 1) {
    Write_Listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    Write_Listing("    Mean Variance for unit Weighting:" + F(J.Cycle.Mean_Variance(ph, p), 12, 1));
  } else if (J.Control.Iwg(p) == 2) {
    Write_Listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    Write_Listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
  Write_Listing("");
}

void Assign_Laue_Lambda(job::Refinement_Job& J) {
  J.Cycle.Laue_Phase_Flag.fill(0);
  J.Cycle.Laue_Ref_Count.fill(0);
  double vmax = 0.0;
  int mmin = 1 << 30;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    vmax = std::max(vmax, J.Control.Phase_Cells(ph).cell_volume);
    mmin = std::min(mmin, std::max(1, J.Control.Phase_Space_Groups(ph).Multiplicity));
  }
  double smin = 50.0, smax = 0.0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (J.Control.Uni(p) == 10 && J.Control.Contrib(ph, p) != 0) {
        J.Cycle.Laue_Phase_Flag[static_cast<std::size_t>(ph)] = 1;
        smin = std::min(smin, J.Control.Thmin(p));
        smax = std::max(smax, J.Control.Thmax(p));
      }
  J.Cycle.N_Laue_Phases = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) J.Cycle.N_Laue_Phases += J.Cycle.Laue_Phase_Flag[static_cast<std::size_t>(ph)];
  J.Cycle.Max_Laue_Ref = std::max(0, refl::get_maxnumref(smax, vmax, smin, mmin));
  // The estimate is for the general multiplicity; room is made for every reflection found.
  std::vector<refl::Refl_Short_Type> work(static_cast<std::size_t>(std::max(1, J.Cycle.Max_Laue_Ref)));
  J.Cycle.Laue_Refs.assign(static_cast<std::size_t>(J.Cycle.N_Laue_Phases), Laue_Ref_List{});
  int L = 0;
  J.Cycle.Max_Laue_Count = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (J.Cycle.Laue_Phase_Flag[static_cast<std::size_t>(ph)] == 0) continue;
    ++L;
    int n = 0;
    for (;;) {
      refl::hkl_uni_reflect(J.Control.Phase_Cells(ph), J.Control.Phase_Space_Groups(ph), true, smin, smax, "S", n,
                            std::span<refl::Refl_Short_Type>(work));
      if (n < static_cast<int>(work.size())) break;
      work.resize(work.size() * 2);
    }
    Laue_Ref_List& list = Laue_List(J, L);
    J.Cycle.Laue_Ref_Count[static_cast<std::size_t>(ph)] = n;
    list.Hkl.resize(static_cast<std::size_t>(n));
    list.Stl.resize(static_cast<std::size_t>(n));
    list.Ivk.assign(static_cast<std::size_t>(n), 0);
    list.Measured.assign(static_cast<std::size_t>(n), 0);
    list.F2calc.assign(static_cast<std::size_t>(n), 0.0);
    for (int j = 0; j < n; ++j) {
      list.Hkl[static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(j)].hkl;
      list.Stl[static_cast<std::size_t>(j)] = work[static_cast<std::size_t>(j)].stl;
    }
    J.Cycle.Max_Laue_Count = std::max(J.Cycle.Max_Laue_Count, n);
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) Write_Lambda_Histogram(J, p);
}

void Write_Lambda_Histogram(job::Refinement_Job& J, int p) {
  J.Cycle.Lambda_Histogram.fill(0);
  const double dl = (J.Control.Lambda_max(p) - J.Control.Lambda_min(p)) / 99.0;
  std::vector<double> bins(100);
  for (int i = 1; i <= 100; ++i) {
    J.Cycle.Lambda_Bins[static_cast<std::size_t>(i - 1)] = J.Control.Lambda_min(p) + (i - 1) * dl;
    bins[static_cast<std::size_t>(i - 1)] = J.Cycle.Lambda_Bins[static_cast<std::size_t>(i - 1)];
  }
  // The listing arrays hold every observation of the pattern.
  int n = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) n += J.Cycle.Nref_Obs(ph, p);
  J.Cycle.Laue_Obs_Count = J.Cycle.Nref_Obs(1, p);
  const std::size_t len = static_cast<std::size_t>(std::max(n, 1)) + 1;
  if (J.Cycle.Laue_Obs_Lambda.size() < len) J.Cycle.Laue_Obs_Lambda.resize(len, 0.0);
  J.Cycle.Laue_Obs_Flux.assign(std::max(len, J.Cycle.Laue_Obs_Lambda.size()), 1.0);
  J.Cycle.Laue_Obs_Eff.assign(J.Cycle.Laue_Obs_Flux.size(), 1.0);
  J.Cycle.Laue_Obs_Ext.assign(J.Cycle.Laue_Obs_Flux.size(), 1.0);
  J.Cycle.Laue_Obs_Abs.assign(J.Cycle.Laue_Obs_Flux.size(), 1.0);
  J.Cycle.Laue_Obs_Hkl.assign(J.Cycle.Laue_Obs_Flux.size(), {0, 0, 0});
  if (J.Cycle.Laue_Obs_Lambda.size() < J.Cycle.Laue_Obs_Flux.size()) J.Cycle.Laue_Obs_Lambda.resize(J.Cycle.Laue_Obs_Flux.size(), 0.0);
  int unassigned = 0, assigned = 0, L = 0;  // L: the phase's Laue list
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    const int count = J.Cycle.Laue_Ref_Count[static_cast<std::size_t>(ph)];
    if (!(std::abs(J.Control.Irf(ph, p)) == 4 || J.Control.Cry == Cry_Single_Crystal) || count == 0) continue;
    L = Laue_Index(J, ph);
    Laue_Ref_List& list = Laue_List(J, L);
    const int base = Laue_Block_Base(J, ph, p);
    const auto& grp = J.Control.Phase_Space_Groups(ph);
    const double D = J.Control.Delta_SinTL(p);
    for (int i = base + J.Cycle.Nref_Obs(ph, p); i >= base + 1; --i) {
      if (J.Arrays.IHKL(i, p) != 0 || static_cast<int>(J.Arrays.Code_ph(i, p)) != ph) continue;
      const int a = std::abs(J.Arrays.IREFS(i, p));
      const std::array<int, 3> hkl = {((a / 65536) % 256) - 128, ((a / 256) % 256) - 128, (a % 256) - 128};
      const int bin = KSX_Math_General::locate_r(bins, 100, J.Arrays.REFS(i, 5, p));
      J.Cycle.Lambda_Histogram[static_cast<std::size_t>(std::clamp(bin, 1, 100) - 1)] += 1;
      const double s = J.Arrays.REFS(i, 4, p);
      const int lo = std::max(1, KSX_Math_General::locate_r(list.Stl, count, s - D));
      const int hi = std::min(count, KSX_Math_General::locate_r(list.Stl, count, s + D));
      int found = 0;
      for (int j = lo; j <= hi && found == 0; ++j)
        if (refl::hkl_equivi(hkl, list.Hkl[static_cast<std::size_t>(j - 1)], grp, true)) found = j;
      J.Arrays.KR(i, p) = found;
      if (found != 0) {
        list.Measured[static_cast<std::size_t>(found - 1)] = 1;
        ++assigned;
      } else {
        ++unassigned;
      }
    }
    // The four lines go to standard output alone.
    const auto show = [](const std::string& line) {
      file_units::write_line(file_units::Stdout_Unit, line);
      file_units::flush(file_units::Stdout_Unit);
    };
    show(" => Unasigned    reflections: " + I(unassigned, 5));
    show(" => Asigned      reflections: " + I(assigned, 5));
    // The reference reflections of the list that no observation was assigned to: the list's size
    // less the assignments of the pattern so far would go below zero where equivalents repeat and
    // count the earlier phases' assignments against this one (a plainly wrong figure).
    const int not_measured = static_cast<int>(
        std::count(list.Measured.begin(), list.Measured.begin() + std::min<std::size_t>(list.Measured.size(), count), 0));
    show(" => Non measured reflections: " + I(not_measured, 5));
    show(" => Non measured reflections% " + F(100.0 * not_measured / count, 8, 3));
  }
  // Replaces the earlier file only once the new one is complete.
  {
    std::ostringstream f;
    f << F(J.Control.Lambda_min(p), 12, 5) << F(dl, 12, 5) << F(J.Control.Lambda_max(p), 12, 5)
      << "  !  Histogram of observed wavelengths\n";
    for (int i = 0; i < 100; ++i) {
      f << I(J.Cycle.Lambda_Histogram[static_cast<std::size_t>(i)], 8);
      if (i % 10 == 9) f << "\n";
    }
    Replace_Output_File(J, Lambda_Histogram_File, f.str());
  }
}

namespace {

// The fixed spectrum of a pattern with Inc_Spect = 2: lines of a wavelength and a flux value,
// ascending in wavelength; lines beginning with "!" or "#" are comments.
void read_histogram_spectrum(job::Refinement_Job& J, int p) {
  const std::string name = J.Control.Histogram_File_Name(p);
  std::ifstream in;
  open_laue_input(J, in, name, "The file of the incident spectrum cannot be opened");
  std::string line;
  int lineno = 0, n = 0;
  const int cap = std::min(J.Control.Spectrum_Lambda.ubound(1), J.Run_Dimensions.MaxPOINT);
  while (file_units::get_line(in, line)) {
    ++lineno;
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    const std::vector<std::string> it = items_of(line);
    if (it.empty()) continue;
    double x = 0.0, y = 0.0;
    if (it.size() < 2 || !to_real(it[0], x) || !to_real(it[1], y))
      file_error(J, name, lineno, "A wavelength and a flux value are expected");
    if (n >= cap) file_error(J, name, lineno, "More than " + std::to_string(cap) + " points");
    if (n > 0 && !(x > J.Control.Spectrum_Lambda(n, p))) file_error(J, name, lineno, "The wavelengths must ascend");
    ++n;
    J.Control.Spectrum_Lambda(n, p) = x;
    J.Arrays.BK(n, p) = y;
  }
  if (n < 2) file_error(J, name, lineno, "At least two points are needed");
  J.Cycle.Spectrum_Points(p) = n;
  // The spectrum's wavelengths are the range of the pattern.
  J.Control.Lambda_min(p) = J.Control.Spectrum_Lambda(1, p);
  J.Control.Lambda_max(p) = J.Control.Spectrum_Lambda(n, p);
}

}  // namespace

namespace {

// x of a wavelength on the pattern's range, -1 to 1. A range of width 0 would divide by zero:
// x is 0 there.
double range_x(job::Refinement_Job& J, int p, double lambda) {
  const double lc = 0.5 * (J.Control.Lambda_min(p) + J.Control.Lambda_max(p));
  const double dl = J.Control.Lambda_max(p) - J.Control.Lambda_min(p);
  return dl != 0.0 ? 2.0 * (lambda - lc) / dl : 0.0;
}

// T_n(x) - T_n(x0). arccos of an x beyond -1..1 (a wavelength outside the range) is no number;
// x is taken at the end of the range instead.
double chebyshev_difference(int n, double x, double x0) {
  const auto T = [n](double t) { return std::cos(n * std::acos(std::clamp(t, -1.0, 1.0))); };
  return T(x) - T(x0);
}

}  // namespace

void Chebyshev_Sum(job::Refinement_Job& J, double lambda, int N, int p, const std::vector<double>& c, double& S,
                   std::vector<double>* dS) {
  const double x = range_x(J, p, lambda), x0 = range_x(J, p, J.Control.Lambda_norm(p));
  S = 0.0;
  if (dS != nullptr) dS->assign(static_cast<std::size_t>(std::max(N, 0)), 0.0);
  for (int n = 1; n <= N && n <= static_cast<int>(c.size()); ++n) {
    const double d = chebyshev_difference(n, x, x0);
    S += c[static_cast<std::size_t>(n - 1)] * d;
    if (dS != nullptr) (*dS)[static_cast<std::size_t>(n - 1)] = d;
  }
}

void Flux_Chebyshev(job::Refinement_Job& J, int p, double lambda, int N, const std::vector<double>& c, double& flux,
                    std::vector<double>* dflux) {
  double S = 0.0;
  Chebyshev_Sum(J, lambda, N, p, c, S, dflux);
  flux = std::exp(-S);
  if (dflux != nullptr)
    for (double& d : *dflux) d = -flux * d;
}

void Flux_Knots(job::Refinement_Job& J, int p, double lambda, double& flux, int& j1, double& w1, int& j2, double& w2, bool& ok) {
  const int M = J.Control.Inc_Spect(p);
  flux = 1.0, j1 = 0, w1 = 0.0, j2 = 0, w2 = 0.0, ok = false;
  // Fewer than two knots have no interval: the second knot would be read beyond the last.
  if (M < 2) return;
  std::vector<double> knots(static_cast<std::size_t>(M));
  for (int m = 1; m <= M; ++m) knots[static_cast<std::size_t>(m - 1)] = J.Control.Bkg_Pos(m, p);
  if (!(knots.front() <= lambda && lambda <= knots.back())) return;
  const int i = std::min(KSX_Math_General::locate_r(knots, M, lambda), M - 1);
  const double li = knots[static_cast<std::size_t>(i - 1)], lj = knots[static_cast<std::size_t>(i)];
  const double t = (lambda - li) / (lj - li);
  const auto& PP = J.Control.Pattern_Params;
  const double vi = PP.Value(40 + i, p), vj = PP.Value(41 + i, p);
  flux = vi + (vj - vi) * t;
  const int ni = PP.Num(40 + i, p), nj = PP.Num(41 + i, p);
  if (ni != 0) j1 = ni, w1 = 1.0 - t;
  if (nj != 0) j2 = nj, w2 = t;
  ok = true;
}

void Start_Laue_Patterns(job::Refinement_Job& J) {
  Init_Laue_Data(J);
  J.Cycle.Single_Pattern_Format = J.Reader.Single_Layout;
  J.Cycle.Integrated_Present = J.Cycle.Integrated_Present || J.Reader.Any_Integrated_Phase;
  J.Cycle.Domains_Present = J.Cycle.Domains_Present || J.Reader.Domain_Fractions_Present;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Uni(p) != 10) continue;
    J.Cycle.Spectrum_Points(p) = 0;
    if (J.Control.Inc_Spect(p) == 2) read_histogram_spectrum(J, p);
  }
}

}  // namespace tavrel
