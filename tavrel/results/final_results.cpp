#include "tavrel/results/final_results.h"
#include "tavrel/results/magnetic_files.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/cycle_state.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/exports/atom_keyword_file.h"
#include "tavrel/exports/calculated_pattern.h"
#include "tavrel/exports/cif_files.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/fourier_exports.h"
#include "tavrel/exports/plot_files.h"
#include "tavrel/exports/pattern_files.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/final_statistics.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/results/microstructure_report.h"
#include "tavrel/results/parameter_list.h"
#include "tavrel/results/pattern_reflection_files.h"
#include "tavrel/results/phase_contribution_files.h"
#include "tavrel/results/profile_points_output.h"
#include "tavrel/results/point_files.h"
#include "tavrel/reflections/regrouped_intensities.h"
#include "tavrel/cycle/other_data_kinds.h"
#include "tavrel/results/reflection_analysis.h"
#include "tavrel/results/reflection_files.h"
#include "tavrel/results/structure_reports.h"
#include "tavrel/results/run_summary_files.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/results/tof_resolution_file.h"
#include "tavrel/results/weight_fractions.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/multipole_densities.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

bool simulation(const job::Refinement_Job& J, int p) { return std::abs(J.Control.Job(p)) > 1 && J.Control.Job(p) != 4; }

bool in_use(const job::Refinement_Job& J, int p) { return J.Control.Pattern_Flag(p) == 1; }

// The two character-plot steps after the control file's last block: the first line that does
// not begin with "!" holds them; both stay 100 when it is missing or unreadable. The reader
// holds the control file's lines and stands after its last block.
void read_plot_steps(job::Refinement_Job& J, int& sy, int& sd) {
  std::string line;
  while (pcr::Read_Line(J, line)) {
    if (!line.empty() && line[0] == '!') continue;
    if (const auto steps = number_words::first_ints(std::string_view(line).substr(0, 80), 2))
      sy = (*steps)[0], sd = (*steps)[1];
    return;
  }
}

// The updated control file (or <code>.new). A file that cannot be written has been reported by
// the writer; the job then ends with the failure status.
void write_control_file(job::Refinement_Job& J, bool save_permission, int sy, int sd) {
  if (J.Control.Pcr == 0) return;
  J.Status.Run_Error = false;
  if (std::abs(J.Control.Cry) < Cry_Global_Search && save_permission && J.Control.Pcr != 2 && J.Status.Seq_Mode == 0 &&
      Parameters_To_New_File(J.Control.Initial_Global_Chi2, J.Control.Global_Chi2)) {
    J.Control.Pcr = 2;
    Write_Control_File(J, sy, sd);
    Write_Message(J, " W A R N I N G! ");
    Write_Message(J, " Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Write_Message(J, " Current parameters are saved in a file of extension NEW ");
  } else {
    Write_Control_File(J, sy, sd);
  }
  if (J.Status.Run_Error) J.Status.Job_Abnormal_End = true;
  J.Status.Run_Error = false;  // reported by the writer: the files opened after it are tested afresh
}

int reflection_count(job::Refinement_Job& J, int p) {
  int n = 0;
  for (int k = 1; k <= NPHT; ++k)
    if (!J.Control.Phase_Skip(k)) n += J.Control.Phase_Refl_Count(k, p);
  return std::min(n, static_cast<int>(J.Arrays.IREFS.extent(1)));
}

int total_nvk(job::Refinement_Job& J) {
  int n = 0;
  for (int k = 1; k <= J.Control.Nph; ++k) n += J.Control.Phase_Flags(k).Nvk;
  return n;
}

// The column of pattern p of a phase x pattern table, as a copy.
ksx::Array<double, 1> column(const ksx::Array<double, 2>& t, int p) {
  ksx::Array<double, 1> c(NPHT);
  for (int k = 1; k <= NPHT; ++k) c(k) = t(k, p);
  return c;
}

}  // namespace

bool Parameters_To_New_File(double initial_chi2, double final_chi2) {
  // The new file unless 1.2 times the initial chi2 is greater than the final one (compared at the
  // precision the rule was made for): a final chi2 of exactly 1.2 times the initial one, and a
  // chi2 that is not a number, go to the new file.
  return !(1.2f * static_cast<float>(initial_chi2) > static_cast<float>(final_chi2));
}

namespace {

// The values that the driver's steps hand on to each other.
struct Final_Output_Work {
  int patterns = 0;
  bool save_permission = true;
  int sy = 100, sd = 100;  // the character-plot steps
  ksx::Array<double, 1> y_max{NPATT}, bg_min{NPATT};
};

void clear_tables(job::Refinement_Job& J) {
  for (auto* t : {&J.Results.R_Bragg, &J.Results.Chi2_Intens, &J.Results.Sum_Iobs, &J.Results.R_F}) t->fill(0.0);
  J.Results.Weight_Fraction.fill(0.0);
  J.Results.Weight_Fraction_Sd.fill(0.0);
}

// Run checks and the point files (YC without background here).
void first_pattern_pass(job::Refinement_Job& J, Final_Output_Work& W) {
  for (int p = 1; p <= W.patterns; ++p) {
    if (!in_use(J, p)) continue;
    J.Results.Observed_Max(p) = J.Control.Ymax(p);  // as the data reader recorded it
    if (simulation(J, p)) W.save_permission = false;
    if (J.Control.Ppl(p) == 1)
      read_plot_steps(J, W.sy, W.sd);
    else
      Write_Point_File(J, p);
  }
}

// Anomalous differences against the last reference pattern (YC still without background).
void anomalous_patterns(job::Refinement_Job& J, const Final_Output_Work& W) {
  int reference = 0;
  for (int p = 1; p <= W.patterns; ++p)
    if (in_use(J, p) && J.Control.Anm(p) == -1) reference = p;
  for (int p = 1; p <= W.patterns && reference != 0; ++p)
    if (in_use(J, p) && J.Control.Anm(p) == 1) {
      Write_GVZ_File(J, p, reference, J.Control.NPTS(p), J.Control.NPTS(reference));
      Write_Message(J, " Calculating Anomalous_Difference_Patterns ");
    }
  for (int p = 1; p <= W.patterns && reference != 0; ++p)
    if (in_use(J, p) && J.Control.Anm(p) == 2) {
      Write_Anomalous_Files(J, p, reference, J.Control.NPTS(p));
      Write_Message(J, " Calculating Anomalous_Simulated_Difference_Patterns ");
    }
}

void whole_run_structure_files(job::Refinement_Job& J) {
  for (int k = 1; k <= J.Control.Nph; ++k)
    if (std::abs(J.Control.Phase_Flags(k).Jbt) == Jbt_Symmetry_Modes) Write_Mode_Structures(J, k, J.Control.Phase_Flags(k).Nat);
  for (int k = 1; k <= J.Control.Nph; ++k)
    if (J.Control.Phase_Flags(k).MagDom_Set > 0) Write_Domain_Vst(J, k);
}

// The background goes into YC; simulations take it as observed.
void second_pattern_pass(job::Refinement_Job& J, Final_Output_Work& W) {
  for (int p = 1; p <= W.patterns; ++p) {
    if (!in_use(J, p)) continue;
    if (J.Control.Ipr(p) == -1 && J.Control.Cry == Cry_Powder_Refinement) Write_Spr_File(J, p, J.Control.NPTS(p));
    W.bg_min(p) = 1.0e20;
    for (int i = 1; i <= J.Control.NPTS(p); ++i) {
      const double bg = Point_Background(J, i, p);
      const double yc = J.Arrays.YC(i, p) + bg;
      W.bg_min(p) = std::min(W.bg_min(p), bg);
      W.y_max(p) = std::max({J.Arrays.Y(i, p), yc, W.y_max(p)});
      if (simulation(J, p)) J.Arrays.Y(i, p) = yc;
      J.Arrays.YC(i, p) = yc;
    }
  }
}

// Integrated-intensity phases: their agreement factors and final reflection lists.
void integrated_phase_results(job::Refinement_Job& J, int u, int S, bool profile_matching) {
  if (J.Control.Uni(u) != 10) {
    if (J.Control.Fou(u) != 0 && J.Control.Cry != Cry_Powder_Refinement && !file_units::is_connected(Unit::Fou)) {
      J.Status.Run_Error = false;
      Open_Run_File(J, 7, u, 1);
      if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    }
    double chi2 = 0.0;
    Calc_Rfactors_Flip(J, u, S, 1, 1, chi2);
  } else {
    double chi2 = 0.0;
    Calc_Rfactors_Int(J, u, S, 1, 1, chi2);
  }
  // No end of phase follows: the file is closed here, before the driver returns.
  if (profile_matching) Close_Phase_Reflection_File(J);
}

// Phases with their own symmetry operators: the observed squared structure factors (observed
// intensity over scale, intensity factor and corrections).
void observed_squared_factors(job::Refinement_Job& J, int u, int S, int nrefl, const Extracted_Reflections& extracted) {
  for (int i = 1; i <= nrefl; ++i)
    if (Decode_Refl_Code(J.Arrays.IREFS(i, u)).Phase == S) J.Arrays.BSFA(i, u) = 0.0;
  const double scale = J.Control.Phase_Pattern_Params.Value(S, Slot_Scale, u);
  for (std::size_t k = 0; k < extracted.Refl.size(); ++k) {
    const int i = extracted.Refl[k];
    const double den = scale * J.Arrays.REFS(i, 3, u) * J.Arrays.CORR(i, u);
    J.Arrays.BSFA(i, u) = den != 0.0 ? extracted.Iobs[k] / den : 0.0;
  }
}

// One phase S of pattern u: its reflection files, headers and reflections, and its end.
void phase_results(job::Refinement_Job& J, int u, int S, int nrefl) {
  const bool profile_matching = std::abs(J.Control.Phase_Flags(S).Jbt) == Jbt_Matching_Fixed_Scale;
  const bool integrated = std::abs(J.Control.Irf(S, u)) == 4 || J.Control.Cry == Cry_Single_Crystal;
  if (profile_matching) {
    // The file of an integrated phase gets its header alone, no reflection: where its name is
    // the list the phase's integrated intensities were read from, replacing it would destroy
    // that input. It is kept, and said.
    const std::string own_input = integrated ? Phase_Reflection_File_Input(J, u, S) : std::string();
    if (own_input.empty())
      Open_Phase_Reflection_File(J, u, S);
    else
      Write_Message(J, " => " + own_input + " holds the integrated intensities of phase " + std::to_string(S) +
                           ": not replaced by its reflection file");
  }
  Write_Reflection_Table_Phase_Heading(J, u, S);
  if (integrated) {
    integrated_phase_results(J, u, S, profile_matching);
    return;
  }
  const int jvi = std::abs(J.Control.Phase_Flags(S).Jvi);
  Extracted_Reflections extracted;
  const bool magnetic_list = J.Control.Phase_Flags(S).Isy != 0 && J.Control.Irf(S, u) <= 0 && J.Control.Irf(S, u) != -4;
  if (J.Control.Res(u) != 0) Open_Micro_Report(J, u, S);
  Write_Reflection_Phase_Headers(J, u, S);
  Analyse_Phase_Reflections(J, u, S, jvi == 11 || jvi == 12 || magnetic_list ? &extracted : nullptr);
  End_Reflection_Phase(J, u);
  // A profile-matching phase: its reflection file closed, then its regrouped intensities
  // (Jvi 11 and 12; moduli for Jvi -11).
  if (profile_matching) {
    Close_Phase_Reflection_File(J);
    if (jvi == 11 || jvi == 12) {
      const bool moduli = J.Control.Phase_Flags(S).Jvi == -11;
      Write_Pow_Cdr(J, S, u, extracted.Refl, moduli ? extracted.Fobs : extracted.Iobs, moduli ? extracted.Sigma_F : extracted.Sigma);
    }
  }
  if (J.Control.Res(u) != 0) Close_Micro_Report(J, u, S);
  if (magnetic_list) observed_squared_factors(J, u, S, nrefl, extracted);
}

// Phase by phase: the spin-density map of a phase whose data in the first pattern are flipping
// ratios, then its atom keyword file.
void phase_maps_and_atom_files(job::Refinement_Job& J, int u) {
  for (int k = 1; k <= J.Control.Nph; ++k) {
    if (J.Reflections.Int_Stats(k, u).Itypdata == 2 && u == 1 && J.Control.Fou(1) == 4) {
      Write_Message(J, " => Generating binary file with calculated spin density ...");
      Write_Density_Map(J, k, code_places::atoms_before(J, k), J.Control.Phase_Flags(k).Nat);
    }
    if (J.Control.Phase_Flags(k).Jdi != 0 && u == 1) Write_Atm_File(J, k, code_places::atoms_before(J, k));
  }
}

// The profile files that Prf asks for.
void profile_files(job::Refinement_Job& J, Final_Output_Work& W, int u, int nrefl) {
  if (J.Control.Prf(u) == 0 || J.Control.Int(u)) return;
  if (J.Control.Ins(u) == -11) Apply_Point_Factors(J, u);
  if (J.Control.Prf(u) == 4) Write_Plot_File_1(J, u, nrefl, W.bg_min(u), W.y_max(u));
  if (J.Control.Prf(u) == 5) Write_Plot_File_2(J, u, nrefl, W.bg_min(u), W.y_max(u));
  if (J.Control.Prf(u) == 6) Write_Plot_File_3(J, u, nrefl, W.bg_min(u), W.y_max(u));
  if (J.Control.Prf(u) == 7) Write_Grace_File(J, u, nrefl, W.y_max(u), J.Control.NPTS(u));
  if (J.Control.Prf(u) < 4 || J.Control.Prf(u) > 7) {
    J.Status.Run_Error = false;
    Open_Run_File(J, 11, u, 1);
    if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    if (J.Control.Prf(u) == 1)
      Write_Prf_File_B(J, u, total_nvk(J), nrefl, J.Control.Pattern_Params.Value(Slot_Zero, u), W.y_max(u));
    else if (J.Control.Prf(u) == 2)
      Write_Igor_File(J, u, nrefl, J.Control.Nph, J.Control.NPTS(u));
    else if (std::abs(J.Control.Prf(u)) == 3)
      Write_Prf_File(J, u, nrefl, total_nvk(J), W.bg_min(u), W.y_max(u));
    Close_Result_File(J, Unit::Prf);
  }
}

// One pattern u of the main pass; false when the pass ends after it (single-crystal runs).
bool pattern_results(job::Refinement_Job& J, Final_Output_Work& W, int u, bool first) {
  const int nrefl = reflection_count(J, u);
  Tof_Resolution_Bank_Header(J, u);
  Calc_Weight_Fractions(J, u);
  if (first) Write_Structure_Files(J);
  Open_Pattern_Reflection_Files(J, u);
  Write_Fourier_Exports(J, u);
  for (int S = 1; S <= J.Control.Nph; ++S)
    if (!J.Control.Phase_Skip(S) && J.Control.Contrib(S, u) == 1) phase_results(J, u, S, nrefl);
  if (J.Control.Cry == Cry_Powder_Refinement && !J.Control.Int(u)) Write_Bragg_Block(J, u);
  Close_Pattern_Sav_File(J, u);
  // Every pattern with |Job| > 1, Job 4 included, gets its counting noise.
  if (std::abs(J.Control.Job(u)) > 1 && J.Control.Dum != 0) Write_Sim_File(J, u);
  phase_maps_and_atom_files(J, u);
  if (J.Control.Cry != Cry_Powder_Refinement) return false;
  if (J.Status.Seq_Mode != 0 && J.Status.Write_Calc_Files) Write_Calc_File(J, u, W.y_max(u));
  profile_files(J, W, u, nrefl);
  if (J.Control.Ipr(u) == 1) List_Pattern_Points(J, u);
  if (J.Control.Ppl(u) == 1) List_Pattern_Points_B(J, u, W.sy, W.sd);
  // The magnetic structure-factor files of the phases with their own symmetry operators.
  for (int k = 1; k <= J.Control.Nph; ++k)
    if (J.Control.Phase_Flags(k).Isy != 0 && J.Control.Irf(k, u) < 1 && J.Control.Irf(k, u) != -4) Write_Mstf(J, u, nrefl, k);
  Tof_Resolution_Bank_End(J, u);
  return true;
}

void main_pattern_pass(job::Refinement_Job& J, Final_Output_Work& W) {
  Open_Tof_Resolution_File(J);
  bool first = true;
  for (int u = 1; u <= W.patterns; ++u) {
    if (!in_use(J, u)) continue;
    const bool go_on = pattern_results(J, W, u, first);
    first = false;
    if (!go_on) break;
  }
  Close_Tof_Resolution_File(J);
  Close_Reflection_Files(J);
}

void final_statistics(job::Refinement_Job& J, const Final_Output_Work& W) {
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  for (int p = 1; p <= W.patterns; ++p)
    if (in_use(J, p) && !J.Control.Int(p) && std::abs(J.Control.Job(p)) < 2 && J.Control.Refined_Count != 0 && J.Control.Ana(p) != 0) {
      ksx::Array<double, 1> sum_iobs = column(J.Results.Sum_Iobs, p);  // returned as fractions
      Write_Final_Statistics(J, p, J.Control.Nph, J.Control.Refined_Count, column(J.Results.R_Bragg, p), column(J.Results.R_F, p), sum_iobs,
                             column(J.Results.Chi2_Intens, p));
    }
}

// BK holds the background of every point of every pattern, whatever its use flag.
void store_background(job::Refinement_Job& J, const Final_Output_Work& W) {
  for (int p = 1; p <= W.patterns; ++p)
    for (int i = 1; i <= J.Control.NPTS(p); ++i) J.Arrays.BK(i, p) = Point_Background(J, i, p);
}

void summary_files(job::Refinement_Job& J) {
  if (J.Control.Rpa <= -2) Write_Sequential_Summary(J);
  if (J.Control.Rpa > 0 && file_units::is_connected(Unit::Rpa)) file_units::write_line(Unit::Rpa, std::string(80, '-'));
  if (file_units::is_connected(Unit::Rpa)) Close_Result_File(J, Unit::Rpa);
}

void contribution_files(job::Refinement_Job& J, const Final_Output_Work& W) {
  for (int p = 1; p <= W.patterns; ++p)
    if (J.Control.Ipr(p) > 1)
      for (int k = 1; k <= J.Control.Nph; ++k)
        if (J.Control.Contrib(k, p) == 1) Write_Sub_Files(J, p, k);
}

}  // namespace

void Write_Final_Results(job::Refinement_Job& J, int /*max_phases*/) {
  clear_tables(J);
  Final_Output_Work W;
  W.patterns = std::min(J.Control.Pattern_Count, NPATT);
  first_pattern_pass(J, W);
  anomalous_patterns(J, W);
  write_control_file(J, W.save_permission, W.sy, W.sd);
  if (file_units::is_connected(Unit::Control)) Close_Run_File(J, Unit::Control);
  whole_run_structure_files(J);
  List_Correlations(J);
  second_pattern_pass(J, W);
  main_pattern_pass(J, W);
  final_statistics(J, W);
  List_Final_Parameters(J);
  store_background(J, W);
  Write_Cif_Files(J);
  summary_files(J);
  contribution_files(J, W);
  Write_Dimensions_Report(J, Unit::Listing);
}

}  // namespace tavrel
