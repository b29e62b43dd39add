// Pattern blocks (refined-parameter count, zero and shift terms, time-of-flight terms,
// microabsorption, additional background profiles, background coefficients), the phase loop,
// and the parameter limits, global-search parameters and linear constraints.
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

using pcr::Fields;

namespace {

double& val(int slot, int p) { return job::Job().Control.Pattern_Params.Value(slot, p); }
double& code(int slot, int p) { return job::Job().Control.Pattern_Params.Code(slot, p); }

bool vary(int p, const char* w) { auto& J = job::Job(); return J.Reader.Has_Vary(p) && pcr::Has_Keyword(J.Reader.Vary_Line(p), w); }
bool fix(int p, const char* w) { auto& J = job::Job(); return J.Reader.Has_Fix(p) && pcr::Has_Keyword(J.Reader.Fix_Line(p), w); }

void free_code(int slot, int p, double limit = 0.001) {
  if (std::abs(code(slot, p)) < limit) code(slot, p) = 1.0;
}

// Values of slots first..first+n-1 from one line, then their codes from the next.
bool read_pair(int p, int first, int n) {
  Fields f;
  const std::string t(static_cast<std::size_t>(n), 'f');
  if (!pcr::Find_Fmt(t, f)) return false;
  for (int k = 0; k < n; ++k) val(first + k, p) = f.f(k);
  if (!pcr::Find_Fmt(t, f)) return false;
  for (int k = 0; k < n; ++k) code(first + k, p) = pcr::Code_Word(f.f(k));
  return true;
}

// The next line read directly is a comment ("!" in column 1): consumed. Otherwise given back.
bool next_is_comment() {
  std::string line;
  if (!pcr::Read_Line(line)) return true;
  if (pcr::Starts_With(line, "!")) return true;
  pcr::Step_Back();
  return false;
}

bool read_pattern_block(int p) {
  auto& J = job::Job();
  Fields f;
  if (!pcr::Find_Fmt("ffffffffi", f)) return false;
  val(1, p) = f.f(0);
  code(1, p) = pcr::Code_Word(f.f(1));
  val(2, p) = f.f(2);
  code(2, p) = pcr::Code_Word(f.f(3));
  val(3, p) = f.f(4);
  code(3, p) = pcr::Code_Word(f.f(5));
  val(9, p) = f.f(6);
  code(9, p) = pcr::Code_Word(f.f(7));
  J.Reader.Pattern_More(p) = f.i(8);
  if (vary(p, "zero")) free_code(1, p);
  if (vary(p, "sycos") || vary(p, "dtt1")) free_code(2, p);
  if (vary(p, "sysin") || vary(p, "dtt2")) free_code(3, p);
  if (fix(p, "zero")) code(1, p) = 0.0;
  if (fix(p, "sycos") || fix(p, "dtt1")) code(2, p) = 0.0;
  if (fix(p, "sysin") || fix(p, "dtt2")) code(3, p) = 0.0;

  if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    // Resolution-file constants are added by the set-up once the resolution file is read.
    J.Reader.Dtt1_Total(p) = val(2, p);
    J.Reader.Dtt2_Total(p) = val(3, p);
    if (val(9, p) <= 2.0) {
      J.Reader.Bank_Angle(p) = 2.0 * std::asin(std::min(1.0, std::max(-1.0, val(9, p) / 2.0))) * 180.0 /
                      M_PI;
    } else {
      J.Reader.Bank_Angle(p) = val(9, p);
      val(9, p) = 2.0 * std::sin(J.Reader.Bank_Angle(p) * 0.5 * M_PI / 180.0);
    }
    code(9, p) = 0.0;
    if (J.Control.Uni(p) == 2 && J.Control.Res(p) == 0 && J.Reader.Dtt1_Total(p) <= 1.0e-6 && val(9, p) >= 0.001) {
      J.Reader.Dtt1_Total(p) = val(2, p) = 12.398419 / val(9, p);
    }
    if (J.Control.Npr(p) == 10) {
      if (!read_pair(p, 4, 5)) return false;
      const char* words[5] = {"Zt", "dtt1t", "dtt2t", "xcross", "width"};
      for (int k = 0; k < 5; ++k) {
        if (vary(p, words[k])) free_code(4 + k, p);
        if (fix(p, words[k])) code(4 + k, p) = 0.0;
      }
      J.Reader.Dtt1t_Total(p) = val(5, p);
      J.Reader.Dtt2t_Total(p) = val(6, p);
    }
  }
  const int more = J.Reader.Pattern_More(p);
  if (more == 1 || more == 3) {
    if (!pcr::Find_Fmt("ffffff", f)) return false;
    for (int k = 0; k < 3; ++k) {
      val(10 + k, p) = f.f(2 * k);
      code(10 + k, p) = pcr::Code_Word(f.f(2 * k + 1));
    }
    const char* words[3] = {"P0", "Cp", "Tau"};
    for (int k = 0; k < 3; ++k) {
      if (vary(p, words[k])) free_code(10 + k, p);
      if (fix(p, words[k]) || fix(p, "Microabs")) code(10 + k, p) = 0.0;
    }
  }
  for (int k = 1; k <= 10; ++k) J.Reader.Bkg_Profile_Codes(k, p).clear();
  if (more == 2 || more == 3) {
    if (!pcr::Find_Fmt("iffffffffff", f)) return false;
    const int n = f.i(0);
    if (n > 10 || n < 0) {
      pcr::Content_Error({" Too many profiles contributing to background of pattern# " +
                          fixfmt::I(p, 3)});
      return false;
    }
    J.Reader.Num_Bkg_Profiles(p) = n;
    for (int k = 1; k <= n; ++k) val(290 + k, p) = f.f(k);
    if (!pcr::Find_Fmt("ffffffffff", f)) return false;
    for (int k = 1; k <= n; ++k) code(290 + k, p) = pcr::Code_Word(f.f(k - 1));
    for (int k = 1; k <= n; ++k) {
      if (vary(p, "add_back")) free_code(290 + k, p);
      if (fix(p, "add_back")) code(290 + k, p) = 0.0;
    }
    std::string line;
    if (pcr::Read_Line(line)) {
      if (line.find("Codes") != std::string::npos) {
        if (!pcr::Find_Fmt("9999999999", f)) return false;
        for (int k = 1; k <= n; ++k) J.Reader.Bkg_Profile_Codes(k, p) = f.t(k - 1);
      } else {
        pcr::Step_Back();
      }
    }
  }
  // Background coefficients by model.
  const int nb = J.Control.Nba(p) * J.Control.Nba_Sign(p);
  int coeffs = 0;  // coefficients of a polynomial-type model, for back_n
  if (nb == 0 || nb == -1 || nb == -3 || nb == -4 || nb == -5) {
    if (!read_pair(p, 14, 6)) return false;
    coeffs = 6;
    if (nb == -3 || nb == -4 || nb == -5) {
      if (!read_pair(p, 20, 6)) return false;
      coeffs = 12;
    }
    if (nb == -4 || nb == -5) {
      if (!next_is_comment()) {
        if (!read_pair(p, 26, 6)) return false;
        coeffs = 18;
      }
    }
    if (nb == -5) {
      if (!next_is_comment()) {
        if (!read_pair(p, 32, 6)) return false;
        coeffs = 24;
      }
    }
    if (nb == -1) {
      if (!read_pair(p, 26, 6)) return false;
      Fields g;
      if (!pcr::Find_Fmt("ffffff", g)) return false;
      for (int k = 0; k < 6; ++k) val(32 + k, p) = g.f(k) < 1.0e-5 ? 1.0 : g.f(k);
      if (!pcr::Find_Fmt("ffffff", g)) return false;
      for (int k = 0; k < 6; ++k) code(32 + k, p) = pcr::Code_Word(g.f(k));
      coeffs = 24;
    }
    // back_n frees the first n coefficients of the model, never more than it has.
    int n = 0;
    if (J.Reader.Has_Vary(p) && pcr::Keyword_Number(J.Reader.Vary_Line(p), "back_", n) && n > 0)
      for (int k = 1; k <= std::min(n, coeffs); ++k) free_code(13 + k, p);
    n = 0;
    if (J.Reader.Has_Fix(p) && pcr::Keyword_Number(J.Reader.Fix_Line(p), "back_", n) && n > 0)
      for (int k = 1; k <= std::min(n, coeffs); ++k) code(13 + k, p) = 0.0;
  } else if (nb == -2) {
    if (!pcr::Find_Fmt("f", f)) return false;
    J.Reader.Fourier_Window(p) = f.f(0);
  } else if (nb == 1) {
    val(14, p) = 1.0;
    for (int k = 15; k <= 17; ++k) val(k, p) = 0.0;
    for (int k = 14; k <= 17; ++k) code(k, p) = 0.0;
    if (!read_pair(p, 14, 4)) return false;
    if (val(14, p) < 1.0e-10) val(14, p) = 1.0;
  }
  return true;
}

bool read_limits() {
  auto& J = job::Job();
  if (J.Control.Nre == 0) return true;
  const int maxpar = static_cast<int>(J.Arrays.VLIM1.size());
  if (J.Control.Nre < 0 || J.Control.Nre > maxpar) {
    pcr::Content_Error({" Number of parameter limits (Nre):" + fixfmt::I(J.Control.Nre, 6) +
                        " outside 0 to the number of parameters (" + std::to_string(maxpar) +
                        ")"});
    return false;
  }
  if (J.Control.Refined_Count > 0)
    for (int k = 1; k <= std::min(J.Control.Refined_Count, maxpar); ++k) {
      J.Arrays.NUMPAR(k) = 0;
      J.Arrays.VLIM1(k) = J.Arrays.VLIM2(k) = 0.0;
    }
  Fields f;
  for (int m = 1; m <= J.Control.Nre; ++m) {
    // The name after the numbers is taken as it stands, up to the 20 characters of a name.
    if (!pcr::Find_Fmt("ifffi", f)) return false;
    const int k = f.i(0);
    if (k < 1 || k > maxpar) {
      pcr::Content_Error({" Parameter number of a limit line:" + fixfmt::I(k, 6) +
                          " outside 1 to " + std::to_string(maxpar)});
      return false;
    }
    J.Arrays.ILI(m) = k;
    J.Arrays.VLIM1(k) = f.f(1);
    J.Arrays.VLIM2(k) = f.f(2);
    J.Arrays.DVX(m) = f.f(3);
    J.Arrays.JPOUT(m) = f.i(4);
    J.Arrays.NAMPAR(k) = pcr::Word(f.Line, 5).substr(0, 20);
    J.Arrays.NUMPAR(k) = 1;
    if (J.Arrays.DVX(m) < 0.0) {
      J.Arrays.DVX(m) = std::abs(J.Arrays.DVX(m));
      J.Arrays.VX(m) = 1.0;
    }
  }
  return true;
}

bool read_search_parameters() {
  auto& J = job::Job();
  Fields f;
  auto largest_ili = [] {
    auto& J = job::Job();
    int r = 0;
    for (int m = 1; m <= J.Control.Nre; ++m) r = std::max(r, J.Arrays.ILI(m));
    return r;
  };
  if (J.Control.Cry == 2) {
    J.Control.Refined_Count = largest_ili();
    if (!pcr::Find_Fmt("iiii", f)) return false;
    J.Control.NCyclM = f.i(0);
    J.Control.Nsolu = f.i(1);
    J.Control.Num_Ref = f.i(2);
    J.Control.Nscalef = f.i(3);
  } else if (J.Control.Cry == 3) {
    J.Control.Refined_Count = largest_ili();
    if (!pcr::Find_Fmt("fffiiii", f)) return false;
    J.Control.T_ini = f.f(0);
    J.Control.Anneal = f.f(1);
    J.Control.Accept = f.f(2);
    J.Control.NumTemps = f.i(3);
    J.Control.NumThCyc = f.i(4);
    J.Control.InitConf = f.i(5);
    J.Reader.Seed_Random = f.i(6);
    J.Reader.Seeds.fill(J.Reader.Seed_Random);
    J.Reader.Accept_Negative = J.Control.Accept < 0.0;
    J.Control.Accept = std::abs(J.Control.Accept);
    if (!pcr::Find_Fmt("iiiii", f)) return false;
    J.Control.NCyclM = f.i(0);
    J.Control.Nsolu = f.i(1);
    J.Control.Num_Ref = f.i(2);
    J.Control.Nscalef = f.i(3);
    J.Control.NAlgor = f.i(4);
    if (!pcr::Find_Fmt("iiiii", f)) return false;
    J.Control.ISwap = f.i(0);
    J.Control.Var_Real_Imag = f.i(1);
    // One line of at most twelve switches, read only for a positive count.
    if (J.Control.Var_Real_Imag > 0 && J.Control.Phase_Flags(1).Isy == -2) {
      if (!pcr::Find_Fmt("iiiiiiiiiiii", f)) return false;
      for (int k = 0; k < std::min(J.Control.Var_Real_Imag, 12); ++k)
        J.Reader.Real_Imag_Switch[static_cast<std::size_t>(k)] = f.i(k);
    }
    if (J.Control.Ipr(1) == -1 || J.Control.Ipr(1) == -2) {
      Read_Spr_File(1);
      if (J.Reader.Pcr_Error != 0) return false;
    }
  } else if (J.Control.Cry == 4) {
    if (!pcr::Find_Fmt("fiiffi", f)) return false;
    J.Reader.SX_Lambda = f.f(0);
    J.Reader.Itypd = f.i(1);
    J.Reader.Ipow = f.i(2);
    J.Reader.Polarp = f.f(3);
    J.Reader.Polarm = f.f(4);
    J.Reader.UB_Mat = f.i(5);
    if (J.Reader.UB_Mat != 0) {
      for (int r = 0; r < 3; ++r) {
        if (!pcr::Find_Fmt("fff", f)) return false;
        for (int c = 0; c < 3; ++c) J.Reader.UB_Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f.f(c);
      }
      J.Reader.UB_Given = true;
    }
  }
  return true;
}

bool read_linear_constraints() {
  auto& J = job::Job();
  if (J.Control.NLI <= 0) return true;
  if (J.Control.NLI > Max_Linear_Constraints) {
    pcr::Content_Error({" Number of linear constraints (NLI):" + fixfmt::I(J.Control.NLI, 6) +
                        " above " + std::to_string(Max_Linear_Constraints)});
    return false;
  }
  Fields f;
  for (int i = 1; i <= J.Control.NLI; ++i) {
    Linear_Constraint c;
    // Only the end of the file ends the list quietly; any other failure is reported.
    const auto fail_quiet = [&] {
      auto& J = job::Job();
      if (J.Reader.Pcr_Error == -1) {
        J.Reader.Pcr_Error = 0;
        J.Reader.Pcr_Messages.clear();
        J.Control.NLI = 0;
        J.Reader.Linear_Constraints.clear();
        return true;
      }
      return false;
    };
    if (!pcr::Find_Fmt("8iff", f)) return fail_quiet();
    c.Name = f.t(0);
    c.N = f.i(1);
    c.Value = f.f(2);
    c.Sigma = f.f(3);
    if (c.N < 1 || c.N > 10) {
      pcr::Content_Error({" Number of terms of linear constraint " + fixfmt::I(i, 3) + ":" +
                          fixfmt::I(c.N, 4) + " outside 1 to 10"});
      return false;
    }
    if (!pcr::Find_Fmt("fifififififififififi", f)) return fail_quiet();
    for (int k = 0; k < c.N; ++k) {
      c.Coeff[static_cast<std::size_t>(k)] = f.f(2 * k);
      c.Param[static_cast<std::size_t>(k)] = f.i(2 * k + 1);
    }
    J.Reader.Linear_Constraints.push_back(c);
  }
  return true;
}

}  // namespace

void Read_Pcr_Blocks() {
  auto& J = job::Job();
  Fields f;
  if (!pcr::Find_Fmt("i", f)) return;
  J.Control.Refined_Count = f.i(0);
  if (J.Control.Refined_Count < 0) {
    pcr::Content_Error({" Number of refined parameters:" + fixfmt::I(J.Control.Refined_Count, 6) +
                        " (it must be 0 or more)"});
    return;
  }
  for (int p = 1; p <= J.Control.Num_Patterns; ++p)
    if (std::abs(J.Control.Job(p)) > 1 && std::abs(J.Control.Job(p)) != 4) J.Control.Refined_Count = 0;
  if (J.Control.Cry == 4) {
    J.Control.Refined_Count = 0;
    J.Control.Nre = 0;
  }
  if (J.Control.Cry == 0) {
    for (int p = 1; p <= J.Control.Num_Patterns; ++p) {
      if (J.Reader.Int_Data(p) != 0) continue;
      if (!read_pattern_block(p)) return;
    }
  }
  J.Reader.Restraints_Present = false;
  J.Reader.Any_Integrated_Phase = false;
  int first_atom = 0;
  for (int k = 1; k <= J.Control.Nph; ++k) {
    J.Reader.Scatt_Counter(k) = 0;
    int nat = 0;
    Read_Pcr_Phase(k, nat);
    if (J.Reader.Pcr_Error != 0) return;
    const int jbt = std::abs(J.Control.Phase_Flags(k).Jbt);
    if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
      Read_Pcr_Atoms(k, nat);
      if (J.Reader.Pcr_Error != 0) return;
    }
    first_atom += nat;
    Read_Pcr_Profile(k);
    if (J.Reader.Pcr_Error != 0) return;
    Read_Pcr_Restraints(k);
    if (J.Reader.Pcr_Error != 0) return;
  }
  if (!read_limits()) return;
  if (!read_search_parameters()) return;
  read_linear_constraints();
}

}  // namespace tavrel
