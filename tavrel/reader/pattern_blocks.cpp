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

double& val(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Value(slot, p); }
double& code(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Code(slot, p); }

bool vary(job::Refinement_Job& J, int p, const char* w) { return J.Reader.Has_Vary(p) && pcr::Has_Keyword(J.Reader.Vary_Line(p), w); }
bool fix(job::Refinement_Job& J, int p, const char* w) { return J.Reader.Has_Fix(p) && pcr::Has_Keyword(J.Reader.Fix_Line(p), w); }

void free_code(job::Refinement_Job& J, int slot, int p, double limit = 0.001) {
  if (std::abs(code(J, slot, p)) < limit) code(J, slot, p) = 1.0;
}

// Values of slots first..first+n-1 from one line, then their codes from the next.
bool read_pair(job::Refinement_Job& J, int p, int first, int n) {
  Fields f;
  const std::string t(static_cast<std::size_t>(n), 'f');
  if (!pcr::Find_Fmt(J, t, f)) return false;
  for (int k = 0; k < n; ++k) val(J, first + k, p) = f.f(k);
  if (!pcr::Find_Fmt(J, t, f)) return false;
  for (int k = 0; k < n; ++k) code(J, first + k, p) = pcr::Code_Word(J, f.f(k));
  return true;
}

// The next line read directly is a comment ("!" in column 1): consumed. Otherwise given back.
bool next_is_comment(job::Refinement_Job& J) {
  std::string line;
  if (!pcr::Read_Line(J, line)) return true;
  if (pcr::Starts_With(line, "!")) return true;
  pcr::Step_Back(J);
  return false;
}

bool read_pattern_block(job::Refinement_Job& J, int p) {
  Fields f;
  if (!pcr::Find_Fmt(J, "ffffffffi", f)) return false;
  val(J, 1, p) = f.f(0);
  code(J, 1, p) = pcr::Code_Word(J, f.f(1));
  val(J, 2, p) = f.f(2);
  code(J, 2, p) = pcr::Code_Word(J, f.f(3));
  val(J, 3, p) = f.f(4);
  code(J, 3, p) = pcr::Code_Word(J, f.f(5));
  val(J, 9, p) = f.f(6);
  code(J, 9, p) = pcr::Code_Word(J, f.f(7));
  J.Reader.Pattern_More(p) = f.i(8);
  if (vary(J, p, "zero")) free_code(J, 1, p);
  if (vary(J, p, "sycos") || vary(J, p, "dtt1")) free_code(J, 2, p);
  if (vary(J, p, "sysin") || vary(J, p, "dtt2")) free_code(J, 3, p);
  if (fix(J, p, "zero")) code(J, 1, p) = 0.0;
  if (fix(J, p, "sycos") || fix(J, p, "dtt1")) code(J, 2, p) = 0.0;
  if (fix(J, p, "sysin") || fix(J, p, "dtt2")) code(J, 3, p) = 0.0;

  if (J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2) {
    // The resolution file of the pattern has been read already; without one its values are 0.
    const bool has_res = J.Control.Res(p) != 0;
    const Resolution_Params_Type* r = has_res ? &J.Control.Resolution_Params(p) : nullptr;
    J.Reader.Dtt1_Total(p) = val(J, 2, p) + (r ? r->Dtt1_i : 0.0);
    J.Reader.Dtt2_Total(p) = val(J, 3, p) + (r ? r->Dtt2_i : 0.0);
    const int res = J.Control.Res(p);
    if (r && (res == 1 || res == 5 || res == 6)) val(J, 9, p) = r->TwoThetaBank;
    // A value below -2 has no arcsine: its argument is kept to [-1, 1], for an angle that is
    // a number (a plainly wrong, NaN angle otherwise).
    if (val(J, 9, p) <= 2.0) {
      J.Reader.Bank_Angle(p) = 2.0 * std::asin(std::min(1.0, std::max(-1.0, val(J, 9, p) / 2.0))) * 180.0 /
                      M_PI;
    } else {
      J.Reader.Bank_Angle(p) = val(J, 9, p);
      val(J, 9, p) = 2.0 * std::sin(J.Reader.Bank_Angle(p) * 0.5 * M_PI / 180.0);
    }
    code(J, 9, p) = 0.0;
    if (J.Control.Uni(p) == 2 && J.Control.Res(p) == 0 && J.Reader.Dtt1_Total(p) <= 1.0e-6 && val(J, 9, p) >= 0.001) {
      J.Reader.Dtt1_Total(p) = val(J, 2, p) = 12.398419 / val(J, 9, p);
    }
    if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      if (!read_pair(J, p, 4, 5)) return false;
      const char* words[5] = {"Zt", "dtt1t", "dtt2t", "xcross", "width"};
      for (int k = 0; k < 5; ++k) {
        if (vary(J, p, words[k])) free_code(J, 4 + k, p);
        if (fix(J, p, words[k])) code(J, 4 + k, p) = 0.0;
      }
      J.Reader.Dtt1t_Total(p) = val(J, 5, p) + (r ? r->Dtt1t_i : 0.0);
      J.Reader.Dtt2t_Total(p) = val(J, 6, p) + (r ? r->Dtt2t_i : 0.0);
    }
  }
  const int more = J.Reader.Pattern_More(p);
  if (more == 1 || more == 3) {
    if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
    for (int k = 0; k < 3; ++k) {
      val(J, 10 + k, p) = f.f(2 * k);
      code(J, 10 + k, p) = pcr::Code_Word(J, f.f(2 * k + 1));
    }
    const char* words[3] = {"P0", "Cp", "Tau"};
    for (int k = 0; k < 3; ++k) {
      if (vary(J, p, words[k])) free_code(J, 10 + k, p);
      if (fix(J, p, words[k]) || fix(J, p, "Microabs")) code(J, 10 + k, p) = 0.0;
    }
  }
  for (int k = 1; k <= 10; ++k) J.Reader.Bkg_Profile_Codes(k, p).clear();
  if (more == 2 || more == 3) {
    if (!pcr::Find_Fmt(J, "iffffffffff", f)) return false;
    const int n = f.i(0);
    if (n > 10) {
      pcr::Content_Error(J, {" Too many profiles contributing to background of pattern# " +
                          fixfmt::I(p, 3)});
      return false;
    }
    J.Reader.Num_Bkg_Profiles(p) = n;
    for (int k = 1; k <= n; ++k) val(J, 290 + k, p) = f.f(k);
    if (!pcr::Find_Fmt(J, "ffffffffff", f)) return false;
    for (int k = 1; k <= n; ++k) code(J, 290 + k, p) = pcr::Code_Word(J, f.f(k - 1));
    for (int k = 1; k <= n; ++k) {
      if (vary(J, p, "add_back")) free_code(J, 290 + k, p);
      if (fix(J, p, "add_back")) code(J, 290 + k, p) = 0.0;
    }
    std::string line;
    if (pcr::Read_Line(J, line)) {
      if (line.find("Codes") != std::string::npos) {
        if (!pcr::Find_Fmt(J, "9999999999", f)) return false;
        for (int k = 1; k <= n; ++k) J.Reader.Bkg_Profile_Codes(k, p) = f.t(k - 1);
      } else {
        pcr::Step_Back(J);
      }
    }
  }
  // Background coefficients by model.
  const int nb = J.Control.Nba(p) * J.Control.Nba_Sign(p);
  if (nb == 0 || nb == -1 || nb == -3 || nb == -4 || nb == -5) {
    if (!read_pair(J, p, 14, 6)) return false;
    if (nb == -3 || nb == -4 || nb == -5) {
      if (!read_pair(J, p, 20, 6)) return false;
    }
    if (nb == -4 || nb == -5) {
      if (!next_is_comment(J)) {
        if (!read_pair(J, p, 26, 6)) return false;
      }
    }
    if (nb == -5) {
      if (!next_is_comment(J)) {
        if (!read_pair(J, p, 32, 6)) return false;
      }
    }
    if (nb == -1) {
      if (!read_pair(J, p, 26, 6)) return false;
      Fields g;
      if (!pcr::Find_Fmt(J, "ffffff", g)) return false;
      for (int k = 0; k < 6; ++k) val(J, 32 + k, p) = g.f(k) < 1.0e-5 ? 1.0 : g.f(k);
      if (!pcr::Find_Fmt(J, "ffffff", g)) return false;
      for (int k = 0; k < 6; ++k) code(J, 32 + k, p) = pcr::Code_Word(J, g.f(k));
    }
    // back_n frees (or fixes) the codes of slots 14 to 13 + n; the pattern's slots end at NGL,
    // and a larger n would write past them.
    int n = 0;
    if (J.Reader.Has_Vary(p) && pcr::Keyword_Number(J.Reader.Vary_Line(p), "back_", n) && n > 0)
      for (int k = 1; k <= std::min(n, NGL - 13); ++k) free_code(J, 13 + k, p);
    n = 0;
    if (J.Reader.Has_Fix(p) && pcr::Keyword_Number(J.Reader.Fix_Line(p), "back_", n) && n > 0)
      for (int k = 1; k <= std::min(n, NGL - 13); ++k) code(J, 13 + k, p) = 0.0;
  } else if (nb == -2) {
    if (!pcr::Find_Fmt(J, "f", f)) return false;
    J.Reader.Fourier_Window(p) = f.f(0);
  } else if (nb == 1) {
    val(J, 14, p) = 1.0;
    for (int k = 15; k <= 17; ++k) val(J, k, p) = 0.0;
    for (int k = 14; k <= 17; ++k) code(J, k, p) = 0.0;
    if (!read_pair(J, p, 14, 4)) return false;
    if (val(J, 14, p) < 1.0e-10) val(J, 14, p) = 1.0;
  }
  return true;
}

bool read_limits(job::Refinement_Job& J) {
  if (J.Control.Nre == 0) return true;
  const int maxpar = static_cast<int>(J.Arrays.VLIM1.size());
  if (J.Control.Nre < 0 || J.Control.Nre > maxpar) {
    pcr::Content_Error(J, {" Number of parameter limits (Nre):" + fixfmt::I(J.Control.Nre, 6) +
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
    // The name after the numbers is taken as it stands, up to the 20 characters of a name, not
    // as a text field of 8: the writer puts the 20-character names (Scale_ph1_pat1), which an
    // 8-character field refuses, so that the program could not read its own file back.
    if (!pcr::Find_Fmt(J, "ifffi", f)) return false;
    const int k = f.i(0);
    if (k < 1 || k > maxpar) {
      pcr::Content_Error(J, {" Parameter number of a limit line:" + fixfmt::I(k, 6) +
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

bool read_search_parameters(job::Refinement_Job& J) {
  Fields f;
  auto largest_ili = [&J] {
    int r = 0;
    for (int m = 1; m <= J.Control.Nre; ++m) r = std::max(r, J.Arrays.ILI(m));
    return r;
  };
  if (J.Control.Cry == Cry_Global_Search) {
    J.Control.Refined_Count = largest_ili();
    if (!pcr::Find_Fmt(J, "iiii", f)) return false;
    J.Control.NCyclM = f.i(0);
    J.Control.Nsolu = f.i(1);
    J.Control.Num_Ref = f.i(2);
    J.Control.Nscalef = f.i(3);
  } else if (J.Control.Cry == Cry_Simulated_Annealing) {
    J.Control.Refined_Count = largest_ili();
    if (!pcr::Find_Fmt(J, "fffiiii", f)) return false;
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
    if (!pcr::Find_Fmt(J, "iiiii", f)) return false;
    J.Control.NCyclM = f.i(0);
    J.Control.Nsolu = f.i(1);
    J.Control.Num_Ref = f.i(2);
    J.Control.Nscalef = f.i(3);
    J.Control.NAlgor = f.i(4);
    if (!pcr::Find_Fmt(J, "iiiii", f)) return false;
    J.Control.ISwap = f.i(0);
    J.Control.Var_Real_Imag = f.i(1);
    // One line of at most twelve switches, read only for a positive count: the writer puts no
    // line for a negative one, and reading it would take the next block's line.
    if (J.Control.Var_Real_Imag > 0 && J.Control.Phase_Flags(1).Isy == -2) {
      if (!pcr::Find_Fmt(J, "iiiiiiiiiiii", f)) return false;
      for (int k = 0; k < std::min(J.Control.Var_Real_Imag, 12); ++k)
        J.Reader.Real_Imag_Switch[static_cast<std::size_t>(k)] = f.i(k);
    }
    if (J.Control.Ipr(1) == -1 || J.Control.Ipr(1) == -2) {
      Read_Spr_File(J, 1);
      if (J.Reader.Pcr_Error != 0) return false;
    }
  } else if (J.Control.Cry == Cry_Single_Crystal) {
    if (!pcr::Find_Fmt(J, "fiiffi", f)) return false;
    J.Reader.SX_Lambda = f.f(0);
    J.Reader.Itypd = f.i(1);
    J.Reader.Ipow = f.i(2);
    J.Reader.Polarp = f.f(3);
    J.Reader.Polarm = f.f(4);
    J.Reader.UB_Mat = f.i(5);
    if (J.Reader.UB_Mat != 0) {
      for (int r = 0; r < 3; ++r) {
        if (!pcr::Find_Fmt(J, "fff", f)) return false;
        for (int c = 0; c < 3; ++c) J.Reader.UB_Matrix[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f.f(c);
      }
      J.Reader.UB_Given = true;
    }
  }
  return true;
}

bool read_linear_constraints(job::Refinement_Job& J) {
  if (J.Control.NLI <= 0) return true;
  if (J.Control.NLI > Max_Linear_Constraints) {
    pcr::Content_Error(J, {" Number of linear constraints (NLI):" + fixfmt::I(J.Control.NLI, 6) +
                        " above " + std::to_string(Max_Linear_Constraints)});
    return false;
  }
  Fields f;
  for (int i = 1; i <= J.Control.NLI; ++i) {
    Linear_Constraint c;
    // Only the end of the file ends the list quietly; any other failure is reported: dropped
    // quietly, constraints that the file holds would be lost and the run refine without them
    // as if all were well.
    const auto fail_quiet = [&] {
      if (J.Reader.Pcr_Error == -1) {
        J.Reader.Pcr_Error = 0;
        J.Reader.Pcr_Messages.clear();
        J.Control.NLI = 0;
        J.Reader.Linear_Constraints.clear();
        return true;
      }
      return false;
    };
    if (!pcr::Find_Fmt(J, "8iff", f)) return fail_quiet();
    c.Name = f.t(0);
    c.N = f.i(1);
    c.Value = f.f(2);
    c.Sigma = f.f(3);
    // The ten pairs of a constraint: more terms would be read past them.
    if (c.N > 10) {
      pcr::Content_Error(J, {" Number of terms of linear constraint " + fixfmt::I(i, 3) + ":" +
                          fixfmt::I(c.N, 4) + " above 10"});
      return false;
    }
    if (!pcr::Find_Fmt(J, "fifififififififififi", f)) return fail_quiet();
    c.Line = J.Reader.Input.Next;
    for (int k = 0; k < c.N; ++k) {
      c.Coeff[static_cast<std::size_t>(k)] = f.f(2 * k);
      c.Param[static_cast<std::size_t>(k)] = f.i(2 * k + 1);
    }
    J.Reader.Linear_Constraints.push_back(c);
  }
  return true;
}

}  // namespace

void Read_Pcr_Blocks(job::Refinement_Job& J) {
  Fields f;
  if (!pcr::Find_Fmt(J, "i", f)) return;
  J.Control.Refined_Count = f.i(0);
  // A negative count would be taken from the points in the degrees of freedom: a reduced chi2
  // below the true one, and a negative number of parameters in the results. The editor, which
  // runs nothing and numbers the codes anew, takes the count as it stands (both checks).
  if (J.Control.Refined_Count < 0 && !J.Reader.Editor_Reading) {
    pcr::Content_Error(J, {" Number of refined parameters:" + fixfmt::I(J.Control.Refined_Count, 6) +
                        " (it must be 0 or more)"});
    return;
  }
  // A count beyond the normal matrix would be checked number by number for holes (a listing
  // line each, or no memory at all): it is refused here, at its line.
  if (J.Control.Refined_Count > J.Run_Dimensions.MaxPARAM && !J.Reader.Editor_Reading) {
    pcr::Content_Error(J, {" Number of refined parameters: " + std::to_string(J.Control.Refined_Count) +
                        " (at most MaxPARAM = " + std::to_string(J.Run_Dimensions.MaxPARAM) + ")"});
    return;
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (std::abs(J.Control.Job(p)) > 1 && std::abs(J.Control.Job(p)) != 4) J.Control.Refined_Count = 0;
  if (J.Control.Cry == Cry_Single_Crystal) {
    J.Control.Refined_Count = 0;
    J.Control.Nre = 0;
  }
  if (J.Control.Cry == Cry_Powder_Refinement) {
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      if (J.Reader.Int_Data(p) != 0) continue;
      if (!read_pattern_block(J, p)) return;
    }
  }
  J.Reader.Restraints_Present = false;
  J.Reader.Any_Integrated_Phase = false;
  for (int k = 1; k <= J.Control.Nph; ++k) {
    J.Reader.Scatt_Counter(k) = 0;
    int nat = 0;
    Read_Pcr_Phase(J, k, nat);
    if (J.Reader.Pcr_Error != 0) return;
    const int jbt = std::abs(J.Control.Phase_Flags(k).Jbt);
    if (!(jbt == Jbt_Matching_Variable_Scale || (jbt == Jbt_Matching_Fixed_Scale && nat == 0))) {
      Read_Pcr_Atoms(J, k, nat);
      if (J.Reader.Pcr_Error != 0) return;
    }
    Read_Pcr_Profile(J, k);
    if (J.Reader.Pcr_Error != 0) return;
    Read_Pcr_Restraints(J, k);
    if (J.Reader.Pcr_Error != 0) return;
  }
  if (!read_limits(J)) return;
  if (!read_search_parameters(J)) return;
  read_linear_constraints(J);
}

}  // namespace tavrel
