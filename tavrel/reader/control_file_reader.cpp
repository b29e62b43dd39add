// Reader driver: the layout of the control file, the title, NPATT and W_PAT lines, the run
// flags, the file names, the instrument, cycle, background-point and scattering-factor lines,
// the VARY and FIX lines and the range lines at the end.
#include "tavrel/reader/control_file_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "tavrel/reader/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/model/reflection_lists_types.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

using pcr::Fields;

void Reset_Reader_Data(job::Refinement_Job& J) {
  J.Reader.Single_Layout = true;
  J.Reader.Debug_Pcr = false;
  J.Reader.Plot_Range.fill(0.0);
  for (auto* a : {&J.Reader.Int_Data, &J.Control.Displacement_Shift, &J.Control.Lambda2_UVW, &J.Control.Interp_Heights_Refined, &J.Reader.Pattern_More,
                  &J.Reader.Num_Bkg_Profiles, &J.Reader.Xray_Pattern, &J.Reader.Scatt_Extra_Count})
    a->fill(0);
  for (auto* a : {&J.Reader.Bank_Angle, &J.Reader.Dtt1_Total, &J.Reader.Dtt2_Total, &J.Reader.Dtt1t_Total, &J.Reader.Dtt2t_Total,
                  &J.Reader.Fourier_Window, &J.Reader.Dum_Factor})
    a->fill(0.0);
  J.Reader.Bkg_Profile_Codes.fill("");
  J.Reader.Spr_File_Names.fill("");
  J.Reader.Scatt_Entries.set_zero();
  J.Reader.Scatt_Extra_Pairs.fill(0.0);
  // The VARY and FIX lines belong to the file they were read from: a second control file read
  // in the same process starts without them.
  J.Reader.Vary_Line.fill("");
  J.Reader.Fix_Line.fill("");
  J.Reader.Has_Vary.fill(0);
  J.Reader.Has_Fix.fill(0);
  J.Reader.Seed_Random = 0;
  J.Reader.Seeds.fill(0);
  J.Reader.Accept_Negative = false;
  J.Reader.Real_Imag_Switch.fill(0);
  J.Reader.SX_Lambda = J.Reader.Polarp = J.Reader.Polarm = 0.0;
  J.Reader.Itypd = J.Reader.Ipow = J.Reader.UB_Mat = 0;
  J.Reader.UB_Given = false;
  J.Reader.UB_Matrix = {};
  J.Reader.Linear_Constraints.clear();
  J.Reader.Restraints_Present = J.Reader.Domain_Fractions_Present = J.Reader.Any_Integrated_Phase = false;
  J.Reader.Mag_Vector_Flag.fill(0);
  J.Reader.Dep_Vector_Flag.fill(0);
  J.Reader.Modes_Present = false;
  for (auto* a : {&J.Reader.N_vector_modes, &J.Reader.Amp_Count, &J.Reader.Mag_Merge, &J.Reader.Save_Mag_Strf, &J.Reader.Content_Given,
                  &J.Reader.Laue_Multiphase})
    a->fill(0);
  J.Reader.N_species = 0;
  J.Reader.Cell_Content = {};
  for (auto& b : J.Reader.Basis_Functions) b.clear();
  for (auto* a : {&J.Reader.More_Mom, &J.Reader.Symmetry_Source, &J.Reader.Mag_Symmetry_Below, &J.Reader.N_Cations, &J.Reader.N_Anions,
                  &J.Reader.Cen_Lat_Factor_Sq, &J.Reader.Scatt_Counter, &J.Reader.IstrainModel, &J.Control.ModS, &J.Reader.N_Plain_Size_Cond,
                  &J.Reader.Chiral_Flag})
    a->fill(0);
  J.Reader.Bvs_Flag.fill("");
  J.Reader.Bvs_Tolerance.fill(0.0);
  J.Reader.Cations.fill("");
  J.Reader.Anions.fill("");
  J.Reader.Cen_Lat_Factor.fill(0.0);
  J.Reader.Sym_Op_Code.fill(0);
  J.Reader.Sym_Op_Trans.fill(0.0);
  J.Reader.Sym_Lines.fill({});
  J.Reader.Brind.fill(0.0);
  J.Reader.RMua.fill(0.0);
  J.Reader.RMub.fill(0.0);
  J.Reader.RMuc.fill(0.0);
  J.Reader.Pref_Axis.fill(0.0);
  J.Reader.Naxes.fill(0);
  J.Reader.N_Int_steps.fill(0);
  J.Reader.Direct_Cell.fill(0.0);
  J.Reader.Cell_Info.fill("");
  J.Control.Further_Param_Name.fill("");
  J.Control.Last_Further_Slot.fill(97);
  J.Reader.Size_Axis.fill(0.0);
  J.Reader.Strain_Axis.fill(0.0);
  J.Reader.Shift_Axis.fill(0.0);
  J.Reader.Size_Conditions.fill(0);
  J.Reader.Shift_Conditions.fill(0);
  J.Reader.Cell_Transform.fill(0.0);
  J.Reader.Cell_Origin.fill(0.0);
  J.Reader.Distance_Restraints.fill({});
  J.Reader.Angle_Restraints.fill({});
  J.Reader.Moment_Restraints.fill({});
}

namespace {

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Splits a data-file name at the dot of its extension: the last dot after the last path
// separator, not the first dot of the line: the writer puts the data name of the command line
// here, and a path such as ../data/run.dat split at its first dot names a file that does not
// exist, so that the program refuses its own file. The extension keeps at most 6 characters.
// (Damage: the control file written back replaces the one the user ran, which would then run
// no more.) Lines are taken whole, not in 132 columns, for the same reason: the writer puts the
// whole name.
void split_name(const std::string& text, std::string& name, std::string& ext) {
  const std::size_t sep = text.find_last_of("/\\");
  const std::size_t dot = text.find_last_of('.');
  if (dot == std::string::npos || (sep != std::string::npos && dot < sep) || dot == 0 ||
      (sep != std::string::npos && dot == sep + 1)) {
    name = text;
    ext.clear();
    return;
  }
  name = text.substr(0, dot);
  ext = text.substr(dot, 6);
}

std::string i3(int v) { return fixfmt::I(v, 3); }
std::string i4(int v) { return fixfmt::I(v, 4); }

// Lines of the given width (0: whole), leading blanks removed, skipping those that begin with
// "!". False at the end of the file, or with the error set for a name holding a NUL byte.
bool read_name_line(job::Refinement_Job& J, std::string& line, std::size_t width = 0) {
  for (;;) {
    if (!pcr::Read_Line(J, line)) return false;
    if (width > 0 && line.size() > width) line.resize(width);
    pcr::Debug_Echo(J, line);
    line = pcr::Left(line);
    if (!pcr::Starts_With(line, "!")) return !pcr::Nul_In_File_Name(J, line);
  }
}

// WGHT lines of pattern p; c1 takes fail_c1 on an unreadable line. With one_line the pattern
// takes only the next weighting line (several patterns share the run of WGHT lines).
void read_wght_lines(job::Refinement_Job& J, int p, double fail_c1, bool one_line = false) {
  std::string line;
  for (bool taken = false; !(one_line && taken);) {
    if (!pcr::Read_Line(J, line)) return;
    const std::string l = pcr::Left(line.substr(0, 132));
    if (pcr::Starts_With(l, "!")) continue;
    const std::string key = l.substr(0, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      pcr::Step_Back(J);
      return;
    }
    pcr::Debug_Echo(J, l);
    std::vector<double> c;
    const std::string rest = l.size() > 4 ? l.substr(4) : std::string();
    const int n = pcr::Read_Reals(rest, 6, c);
    // After six numbers a closing word must follow.
    std::string word;
    bool ok = n == 6;
    if (ok) {
      std::size_t pos = 0;
      int seen = 0;
      while (pos < rest.size() && seen < 6) {
        while (pos < rest.size() && (rest[pos] == ' ' || rest[pos] == '\t' || rest[pos] == ','))
          ++pos;
        while (pos < rest.size() && rest[pos] != ' ' && rest[pos] != '\t' && rest[pos] != ',')
          ++pos;
        ++seen;
      }
      word = pcr::Trim(rest.substr(pos));
      ok = !word.empty();
      word = word.substr(0, 6);
    }
    if (ok) {
      for (int k = 0; k < 6; ++k) J.Arrays.WGHT(p).Coeff[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)];
      if (word == "refine") J.Arrays.WGHT(p).Refine = true;
    } else {
      J.Arrays.WGHT(p).Coeff = {fail_c1, 0.0, 0.0, 0.0, 0.0, 1.0 / 3.0};
      J.Arrays.WGHT(p).Refine = false;
    }
    taken = true;
  }
}

bool read_flag_lines(job::Refinement_Job& J) {
  Fields f;
  if (J.Reader.Single_Layout) {
    if (!pcr::Find_Fmt(J, "iiiiiiiiiiiiiiiiiii", f)) return false;
    J.Control.Job(1) = f.i(0);
    J.Control.Npr(1) = f.i(1);
    J.Control.Nph = f.i(2);
    J.Control.Nba(1) = f.i(3);
    J.Control.Nex(1) = f.i(4);
    J.Control.Nsc(1) = f.i(5);
    J.Control.Nor(1) = f.i(6);
    J.Control.Dum = f.i(7);
    J.Control.Iwg(1) = f.i(8);
    J.Control.Ilo(1) = f.i(9);
    J.Control.Ias = f.i(10);
    J.Control.Res(1) = f.i(11);
    J.Control.Ste(1) = f.i(12);
    J.Control.Nre = f.i(13);
    J.Control.Cry = f.i(14);
    J.Control.Uni(1) = f.i(15);
    J.Control.Cor(1) = f.i(16);
    J.Control.Opt = f.i(17) == 1;
    J.Control.Aut = f.i(18) == 1;
    // The editor keeps the file's Cry: it reads the pattern of Uni 10 as one of time of flight.
    if (J.Control.Uni(1) == 10 && J.Control.Cry == Cry_Powder_Refinement && !J.Reader.Editor_Reading) J.Control.Cry = Cry_Integrated_Intensities;
  } else {
    if (!pcr::Find_Fmt(J, "iiiiiii", f)) return false;
    J.Control.Nph = f.i(0);
    J.Control.Dum = f.i(1);
    J.Control.Ias = f.i(2);
    J.Control.Nre = f.i(3);
    J.Control.Cry = f.i(4);
    J.Control.Opt = f.i(5) == 1;
    J.Control.Aut = f.i(6) == 1;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      if (!pcr::Find_Fmt(J, "iiiiiiiiiiiiii", f)) return false;
      J.Control.Job(p) = f.i(0);
      J.Control.Npr(p) = f.i(1);
      J.Control.Nba(p) = f.i(2);
      J.Control.Nex(p) = f.i(3);
      J.Control.Nsc(p) = f.i(4);
      J.Control.Nor(p) = f.i(5);
      J.Control.Iwg(p) = f.i(6);
      J.Control.Ilo(p) = f.i(7);
      J.Control.Res(p) = f.i(8);
      J.Control.Ste(p) = f.i(9);
      J.Control.Uni(p) = f.i(10);
      J.Control.Cor(p) = f.i(11);
      J.Control.Anm(p) = f.i(12);
      J.Control.Int(p) = f.i(13);
    }
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!J.Reader.Editor_Reading &&
        (J.Control.Job(p) == 1 || J.Control.Job(p) == 3 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -2))
      J.Control.Displacement_Shift(p) = 1;
    if (!J.Reader.Single_Layout && J.Control.Int(p) != 0) J.Reader.Int_Data(p) = 1;
  }
  if (J.Reader.Editor_Reading) {
    // The editor marks pattern 1 from Cry only in the multi-pattern layout and only for Cry 1,
    // and reads no WGHT lines.
    if (!J.Reader.Single_Layout && J.Control.Cry == Cry_Integrated_Intensities) J.Reader.Int_Data(1) = 1;
    if (J.Control.Cry == Cry_Simulated_Annealing) Allocate_SimAnneal_Profile(J);
    return true;
  }
  if (J.Reader.Single_Layout && J.Control.Iwg(1) == 3) read_wght_lines(J, 1, 0.1);
  if (J.Control.Cry > Cry_Powder_Refinement) J.Reader.Int_Data(1) = 1;
  if (J.Control.Cry == Cry_Simulated_Annealing) Allocate_SimAnneal_Profile(J);
  // One set of WGHT lines per pattern: in the single layout pattern 1's lines are used up.
  // With several weighted patterns each takes one line: the first pattern would otherwise take
  // every line of the run and leave the others without weights.
  if (!J.Reader.Single_Layout) {
    int weighted = 0;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) weighted += J.Control.Iwg(p) == 3 ? 1 : 0;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p)
      if (J.Control.Iwg(p) == 3) read_wght_lines(J, p, 0.2, weighted > 1);
  }
  return true;
}

bool read_data_file_names(job::Refinement_Job& J) {
  if (J.Reader.Single_Layout) return true;
  std::string line;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!read_name_line(J, line, 132)) {
      if (J.Reader.Pcr_Error == 0) pcr::Content_Error(J, {" Error reading the name of the data file of pattern " + i3(p)});
      return false;
    }
    line = pcr::Trim(line);
    if (J.Status.Seq_Mode == 1) {
      J.Status.File_Names(p) = J.Status.File_Names(1);
      J.Status.Data_Ext(p) = J.Status.Data_Ext(1);
    } else {
      std::string name, ext;
      split_name(line, name, ext);
      if (ext.empty()) ext = file_exists(name + ".dat") ? ".dat" : ".int";
      J.Status.File_Names(p) = name;
      J.Status.Data_Ext(p) = ext;
    }
    const std::string full = pcr::Trim(J.Status.File_Names(p)) + pcr::Trim(J.Status.Data_Ext(p));
    // A Laue pattern's intensity files are named in its own block. The editor, which reads no
    // such block, checks the named file as for any other pattern. (Damage, as below: the file
    // written back names the pattern's data name, which for such a pattern need be no file.)
    if (J.Control.Uni(p) == 10 && !J.Reader.Editor_Reading) continue;
    // A calculated pattern reads no data, so its file need not exist (the control file that a
    // calculation job writes back names the code of the run here). Damage: the control file
    // written back replaces the one the user ran, which would then run no more. The editor,
    // which runs nothing, checks it as for any pattern.
    if (std::abs(J.Control.Job(p)) > 1 && J.Control.Job(p) != 4 && !J.Reader.Editor_Reading) continue;
    // The editor reads no data: it checks only that the file exists.
    const std::string why = Unreadable_Input_Text(full);
    if (!why.empty() && (!J.Reader.Editor_Reading || file_units::input_failure(full).missing)) {
      pcr::Content_Error(J, {" The data file: " + full + why + "! -> Pattern#" + i3(p)});
      return false;
    }
  }
  return true;
}

bool read_resolution_names(job::Refinement_Job& J) {
  std::string line;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Res(p) == 0) continue;
    if (!read_name_line(J, line, 512)) {
      if (J.Reader.Pcr_Error == 0) pcr::Content_Error(J, {" Error reading the name of resolution file of pattern " + i3(p)});
      return false;
    }
    J.Control.Res_File_Names(p) = pcr::Trim(line);
    // The editor checks here only that the file exists, as for the data files: one it cannot read
    // is reported by the opener of the resolution-file reader right after.
    const std::string why = Unreadable_Input_Text(J.Control.Res_File_Names(p));
    if (!why.empty() && (!J.Reader.Editor_Reading || file_units::input_failure(J.Control.Res_File_Names(p)).missing)) {
      pcr::Content_Error(J, {" The IRF file: " + J.Control.Res_File_Names(p) + why + "! -> Pattern#" + i3(p)});
      return false;
    }
  }
  return true;
}

bool check_counts_and_resolution(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Nba(p) < 0) {
      J.Control.Nba(p) = -J.Control.Nba(p);
      J.Control.Nba_Sign(p) = -1;
    } else {
      J.Control.Nba_Sign(p) = 1;
    }
    const int max_background = J.Reader.Editor_Reading ? Editor_Max_Background : 277;
    if (J.Control.Nba(p) > max_background) {
      pcr::Content_Error(J, {"         Number of backg. points/pattern:" + i4(J.Control.Nba(p)),
                          " Maximum Number of backg. points/pattern:" + i4(max_background),
                          " Too many background points "});
      return false;
    }
    if (J.Control.Nex(p) >= 31) {
      pcr::Content_Error(J, {"          Number of excl. regions/pattern: " + i4(J.Control.Nex(p)),
                          "  Maximum number of excl. regions/pattern: " + i4(30),
                          " Too many excluded regions "});
      return false;
    }
    if (std::abs(J.Control.Nsc(p)) > Max_Scatt_Entries) {
      pcr::Content_Error(J, {"          Number of scattering factors/pattern: " + i4(std::abs(J.Control.Nsc(p))),
                          "  Maximum number of scattering factors/pattern: " + i4(Max_Scatt_Entries),
                          " Too many scattering factor entries "});
      return false;
    }
    if (J.Control.Res(p) != 0) {
      Read_Resolution_File(J, p);
      if (J.Status.Run_Error) return false;
    }
  }
  return true;
}

bool read_spr_name(job::Refinement_Job& J, int p) {
  if (J.Control.Ipr(p) == -2) {
    std::string line;
    if (!read_name_line(J, line, 512)) {
      if (J.Reader.Pcr_Error == 0) pcr::Content_Error(J, {" Error reading the name of *.spr file of pattern " + i3(p)});
      return false;
    }
    J.Reader.Spr_File_Names(p) = pcr::Trim(line);
  } else if (J.Control.Ipr(p) == -1) {
    J.Reader.Spr_File_Names(p) = pcr::Trim(pcr::Left(J.Status.File_Names(0)));
  }
  return true;
}

bool read_output_lines(job::Refinement_Job& J, std::optional<int> reader_switch) {
  Fields f;
  if (J.Reader.Single_Layout) {
    if (!pcr::Find_Fmt(J, "iiiiiiiiiiiiiiiii", f)) return false;
    J.Control.Ipr(1) = f.i(0);
    J.Control.Ppl(1) = f.i(1);
    J.Control.Ioc(1) = f.i(2);
    J.Control.Mat = f.i(3);
    J.Control.Pcr = f.i(4);
    J.Control.Ls1(1) = f.i(5);
    J.Control.Ls2(1) = f.i(6);
    J.Control.Ls3(1) = f.i(7);
    J.Control.NLI = f.i(8);
    J.Control.Prf(1) = f.i(9);
    J.Control.Ins(1) = f.i(10);
    J.Control.Rpa = f.i(11);
    J.Control.Sym = f.i(12);
    J.Control.Hkl(1) = f.i(13);
    J.Control.Fou(1) = f.i(14);
    J.Control.Sho = f.i(15);
    J.Control.Ana(1) = f.i(16);
    if (J.Control.Res(1) != 0 && J.Control.Ioc(1) == 0) J.Control.Ioc(1) = 1;
    if (!read_spr_name(J, 1)) return false;
  } else {
    if (!pcr::Find_Fmt(J, "iiiiii", f)) return false;
    J.Control.Mat = f.i(0);
    J.Control.Pcr = f.i(1);
    J.Control.NLI = f.i(2);
    J.Control.Rpa = f.i(3);
    J.Control.Sym = f.i(4);
    J.Control.Sho = f.i(5);
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      if (!pcr::Find_Fmt(J, "iiiiiiiiiii", f)) return false;
      J.Control.Ipr(p) = f.i(0);
      J.Control.Ppl(p) = f.i(1);
      J.Control.Ioc(p) = f.i(2);
      J.Control.Ls1(p) = f.i(3);
      J.Control.Ls2(p) = f.i(4);
      J.Control.Ls3(p) = f.i(5);
      J.Control.Prf(p) = f.i(6);
      J.Control.Ins(p) = f.i(7);
      J.Control.Hkl(p) = f.i(8);
      J.Control.Fou(p) = f.i(9);
      J.Control.Ana(p) = f.i(10);
      if (J.Control.Res(p) != 0 && J.Control.Ioc(p) == 0) J.Control.Ioc(p) = 1;
      if (!read_spr_name(J, p)) return false;
    }
  }
  if (reader_switch && *reader_switch == 1) {
    bool any = false;
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) any = any || J.Control.Ls2(p) == Ls2_Plot_Each_Cycle;
    if (!any) J.Control.Ls2(1) = Ls2_Plot_Each_Cycle;
  }
  if (std::abs(J.Control.Cry) >= Cry_Global_Search) {
    for (int p = 1; p <= NPATT; ++p) {
      J.Control.Ppl(p) = 0;
      J.Control.Ioc(p) = 1;
      J.Control.Ls1(p) = 0;
      J.Control.Ls3(p) = 0;
      J.Control.Ana(p) = 0;
      J.Control.Hkl(p) = 0;
    }
    J.Control.Mat = 0;
    J.Control.Sho = 0;
    if (J.Control.Cry == Cry_Single_Crystal) {
      J.Control.Nph = 1;
      if (J.Control.Job(1) == 0) J.Control.Job(1) = 2;
      else if (J.Control.Job(1) == 1) J.Control.Job(1) = 3;
      else if (J.Control.Job(1) == 4) J.Control.Job(1) = -4;
    }
  }
  if (J.Status.Seq_Mode == 1) {
    if (J.Control.Rpa == -1 || J.Control.Rpa == 0) J.Control.Rpa = -2;
    J.Control.Sym = 0;
    J.Control.Pcr = 1;
    J.Control.Sho = 1;
    J.Control.Mat = 0;
    for (int p = 1; p <= NPATT; ++p) {
      J.Control.Ipr(p) = 0;
      J.Control.Ppl(p) = 0;
      J.Control.Ioc(p) = 1;
      J.Control.Ls1(p) = 0;
      J.Control.Ls3(p) = 0;
      J.Control.Hkl(p) = 0;
      J.Control.Fou(p) = 0;
      J.Control.Ana(p) = 0;
    }
  }
  return true;
}

bool read_instrument_lines(job::Refinement_Job& J) {
  Fields f;
  if (J.Control.Cry != Cry_Powder_Refinement && (J.Control.Uni(1) != 10 || J.Reader.Editor_Reading)) {
    for (int p = 1; p <= NPATT; ++p) {
      J.Control.Weight1(p) = 1.0;
      J.Control.Ratio(p) = 0.0;
    }
    return true;
  }
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    // The editor has no flux-histogram or Laue file lines: every positive Uni takes the
    // 3-value line there.
    if (J.Control.Uni(p) == 10 && !J.Reader.Editor_Reading) {
      Read_Pcr_File_Names(J, p);
      if (J.Reader.Pcr_Error != 0) return false;
      continue;
    }
    if (J.Reader.Int_Data(p) != 0) continue;
    const bool three_values = J.Reader.Editor_Reading ? J.Control.Uni(p) >= 1
                                                      : J.Control.Uni(p) == 1 || J.Control.Uni(p) == 2;
    if (three_values) {
      if (!pcr::Find_Fmt(J, "ffi", f)) return false;
      J.Control.Bkpos(p) = f.f(0);
      J.Control.Wdt(p) = f.f(1);
      J.Control.Iabscor(p) = f.i(2);
      Read_Pattern_Vary_Fix(J, p);
      J.Control.Lambda1(p) = J.Control.Lambda2(p) = 1.0;
      J.Control.Weight1(p) = J.Control.Ratio(p) = 1.0;
      if (J.Control.Uni(p) == 1) {
        if (std::abs(J.Control.Job(p)) == 3 || J.Control.Prf(p) == 1) J.Control.Prf(p) = 3;
        const int npr = J.Control.Npr(p);
        if (npr != Npr_TCH_PV && npr != Npr_TOF_Exp_PV && npr != Npr_TOF_Exp_PV_Thermal && npr != Npr_TOF_Ikeda_Carpenter)
          J.Control.Npr(p) = Npr_TOF_Exp_PV;
      }
      continue;
    }
    if (!pcr::Find_Fmt(J, "ffffffffff", f)) return false;
    // With a resolution file, the wavelengths and Ratio, Cthm and Rpolarz that it gave stay and
    // the line's values for them are dropped.
    const bool res = J.Control.Res(p) != 0;
    const bool wave = res && J.Control.Resolution_Params(p).Wave_Given;
    const bool cthm = res && J.Control.Resolution_Params(p).Cthm_Given;
    const bool rkk = res && J.Control.Resolution_Params(p).Rkk_Given;
    if (!wave) {
      J.Control.Lambda1(p) = f.f(0);
      J.Control.Lambda2(p) = f.f(1);
      J.Control.Ratio(p) = f.f(2);
    }
    J.Control.Bkpos(p) = f.f(3);
    J.Control.Wdt(p) = f.f(4);
    if (!cthm) J.Control.Cthm(p) = f.f(5);
    J.Control.muR(p) = f.f(6);
    J.Control.AsyLim(p) = f.f(7);
    if (!rkk) J.Control.Rpolarz(p) = f.f(8);
    J.Control.muR2(p) = f.f(9);
    if (J.Control.muR(p) < 0.0) {
      J.Control.Iabscor(p) = 4;
      J.Control.muR(p) = std::abs(J.Control.muR(p));
    } else if (J.Control.muR(p) > 1.0e-4) {
      J.Control.Iabscor(p) = J.Control.Ilo(p) == 2 ? 1 : 2;
    }
    if (J.Control.Ratio(p) < 0.0) {
      J.Control.Lambda2_UVW(p) = 1;
      J.Control.Ratio(p) = std::abs(J.Control.Ratio(p));
    } else {
      J.Control.Lambda2_UVW(p) = 0;
    }
    J.Control.Weight1(p) = 1.0;
    if (J.Control.Ratio(p) > 0.0 && J.Control.Ratio(p) < 1.0 && J.Control.muR2(p) < 1.0e-9) J.Control.muR2(p) = J.Control.muR(p);
    if (J.Control.Wdt(p) < 3.0) J.Control.Wdt(p) = 3.0;
    Read_Pattern_Vary_Fix(J, p);
    if (J.Reader.Has_Vary(p) && pcr::Has_Keyword(J.Reader.Vary_Line(p), "ratio")) {
      J.Control.Pattern_Params.Value(13, p) = J.Control.Ratio(p);
      J.Control.Pattern_Params.Code(13, p) = 1.0;
    }
  }
  return true;
}

void take_range(job::Refinement_Job& J, int p, const Fields& f, int k0) {
  ksx::Array<double, 1>* r[5] = {&J.Control.Thmin, &J.Control.Step, &J.Control.Thmax, &J.Control.PSD, &J.Control.Sent0};
  for (int k = 0; k < 5; ++k) {
    const double v = f.f(k0 + k);
    (*r[k])(p) = J.Control.Res(p) != 0 ? std::max(v, (*r[k])(p)) : v;
  }
}

bool read_cycle_lines(job::Refinement_Job& J) {
  Fields f;
  if (J.Reader.Single_Layout) {
    if (!pcr::Find_Fmt(J, "iffffffffff", f)) return false;
  } else {
    if (!pcr::Find_Fmt(J, "ifffff", f)) return false;
  }
  J.Control.NCY = f.i(0);
  J.Control.Eps = f.f(1);
  J.Control.R_at = f.f(2);
  J.Control.R_an = f.f(3);
  J.Control.R_pr = f.f(4);
  J.Control.R_gl = f.f(5);
  if (J.Reader.Single_Layout) {
    if (J.Control.Uni(1) != 10 || J.Reader.Editor_Reading) take_range(J, 1, f, 6);
  } else {
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
      // A simulation of integrated data (Cry 4) takes pattern 1's range for its reflections, and
      // the writer puts its line (Int clear). Skipped as an integrated-data pattern, the line
      // would be misread as the next one (the program's own control file refused), and the
      // reflections would have no range: a division by zero in their limits and an empty
      // simulation that ends normally.
      if (J.Reader.Int_Data(p) != 0 && !(p == 1 && J.Control.Cry == Cry_Single_Crystal && J.Control.Int(p) == 0)) continue;
      Fields g;
      if (!pcr::Find_Fmt(J, "fffff", g)) return false;
      take_range(J, p, g, 0);
    }
  }
  // A calculated pattern takes its points from this range: one that gives none stops here, as
  // the run would else end normally with no point calculated.
  // The editor calculates nothing: it takes such a range as it stands, to be edited.
  for (int p = 1; p <= J.Control.Pattern_Count && !J.Reader.Editor_Reading; ++p) {
    const bool calculated = std::abs(J.Control.Job(p)) > 1 && J.Control.Job(p) != 4;
    if (!calculated || J.Control.Uni(p) == 10 || !(J.Control.Step(p) > 0.0)) continue;
    if ((J.Control.Thmax(p) - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5 < 1.0) {
      pcr::Content_Error(J, {" The range Thmin Step Thmax of pattern " + i3(p) +
                          " gives no point (Thmax is below Thmin)"});
      return false;
    }
  }
  if (J.Control.Eps < 0.001) J.Control.Eps = 0.01;
  if (J.Control.NCY < 2) J.Control.NCY = 1;
  return true;
}

bool read_background_points(job::Refinement_Job& J) {
  if (J.Control.Cry != Cry_Powder_Refinement) return true;
  Fields f;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Bkpos(p) <= 0.0) J.Control.Bkpos(p) = (J.Control.Thmax(p) - J.Control.Thmin(p)) * 0.5;
    if (J.Reader.Int_Data(p) != 0) continue;
    const int nb = J.Control.Nba(p);
    if (nb >= 2 && (J.Control.Nba_Sign(p) == 1 || nb >= 6)) {
      for (int i = 1; i <= nb; ++i) {
        if (!pcr::Find_Fmt(J, "fff", f)) return false;
        J.Control.Bkg_Pos(i, p) = f.f(0);
        J.Control.Pattern_Params.Value(13 + i, p) = f.f(1);
        J.Control.Pattern_Params.Code(13 + i, p) = pcr::Code_Word(J, f.f(2));
        if (std::abs(f.f(2)) > 0.5) J.Control.Interp_Heights_Refined(p) = 1;
      }
    }
    for (int i = 1; i <= J.Control.Nex(p); ++i) {
      if (!pcr::Find_Fmt(J, "ff", f)) return false;
      J.Control.LowT(i, p) = f.f(0);
      J.Control.HighT(i, p) = f.f(1);
    }
    if (J.Reader.Has_Vary(p) && pcr::Has_Keyword(J.Reader.Vary_Line(p), "backgd")) {
      for (int i = 1; i <= nb && i < Max_Background_Points; ++i) {
        bool excluded = false;
        for (int e = 1; e <= J.Control.Nex(p); ++e)
          if (J.Control.LowT(e, p) <= J.Control.Bkg_Pos(i, p) && J.Control.Bkg_Pos(i, p) <= J.Control.HighT(e, p)) excluded = true;
        if (excluded) continue;
        if (std::abs(J.Control.Pattern_Params.Code(13 + i, p)) < 0.05) J.Control.Pattern_Params.Code(13 + i, p) = 1.0;
      }
      J.Control.Interp_Heights_Refined(p) = 1;
    }
    if (J.Reader.Has_Fix(p) && pcr::Has_Keyword(J.Reader.Fix_Line(p), "backgd")) {
      for (int i = 1; i <= nb; ++i) J.Control.Pattern_Params.Code(13 + i, p) = 0.0;
      J.Control.Interp_Heights_Refined(p) = 0;
    }
  }
  return true;
}

// Enters entry i of pattern p as species i of the pattern's scattering tables, where the atoms
// find it by its code: code, f', f'' and its nine coefficients or its table.
void enter_scattering_factor(job::Refinement_Job& J, int i, int p) {
  const Scatt_Factor_Entry& e = J.Reader.Scatt_Entries(i, p);
  for (int k = 1; k <= N_FORM; ++k) J.Structure.Form_Values(k, i, p) = J.Structure.Form_S(k, i, p) = 0.0;
  J.Structure.Species_Code(i, p) = e.Name.substr(0, 4);
  J.Structure.Dfp(i, p) = e.A;
  J.Structure.Dfpp(i, p) = e.B;
  J.Structure.Form_Points(i, p) = 0;
  if (J.Control.Nsc(p) < 0) {
    const int n = std::clamp(e.Count, 0, N_FORM);
    for (int k = 1; k <= n; ++k) {
      J.Structure.Form_S(k, i, p) = e.X[static_cast<std::size_t>(k - 1)];
      J.Structure.Form_Values(k, i, p) = e.F[static_cast<std::size_t>(k - 1)];
    }
    J.Structure.Form_Points(i, p) = n;
  } else {
    for (int k = 1; k <= 9; ++k) J.Structure.Form_Values(k, i, p) = e.F[static_cast<std::size_t>(k - 1)];
  }
}

// Entry i of pattern p: its line and, unless the entry is complete with it, its table or its
// coefficients.
bool read_scattering_factor(job::Refinement_Job& J, int i, int p) {
  Fields f;
  if (!pcr::Find_Fmt(J, "4ffi", f)) return false;
  Scatt_Factor_Entry& e = J.Reader.Scatt_Entries(i, p);
  e.Name = f.t(0);
  e.A = f.f(1);
  e.B = f.f(2);
  e.Kind = f.i(3);
  const bool neutron = std::abs(J.Control.Job(p)) == 1 || std::abs(J.Control.Job(p)) == 3;
  // On an X-ray pattern a type-0 name is lower case, in the pattern's table of names as well.
  if (e.Kind == 0 && !neutron) KSX_String_Utilities::lcase(e.Name);
  J.Control.Scatt_Factor_Names(i, p) = e.Name;
  if (e.Kind == 0 && neutron) return true;
  if (e.Kind == 2) return true;
  if (J.Control.Nsc(p) < 0) {
    int k = 0;
    while (k < Max_Scatt_Pairs) {
      if (!pcr::Find_Fmt(J, "ff", f)) return false;
      if (std::abs(f.f(0) + 100.0) <= 1.0e-4) break;
      e.X[static_cast<std::size_t>(k)] = f.f(0);
      e.F[static_cast<std::size_t>(k)] = f.f(1);
      ++k;
    }
    e.Count = k;
    // A table of the full 59 pairs may still carry its end line (the writer always puts it):
    // it is no species, and read as one it would enter a species "-100" with the next entry's
    // lines misread after it.
    if (k == Max_Scatt_Pairs) {
      std::string next;
      while (pcr::Read_Line(J, next)) {
        const std::string t = pcr::Trim(next);
        if (t.empty() || next[0] == '!' || next[0] == '#') continue;
        std::vector<double> v;
        if (!(pcr::Read_Reals(t, 1, v) == 1 && std::abs(v[0] + 100.0) <= 1.0e-4))
          pcr::Step_Back(J);
        break;
      }
    }
  } else {
    J.Reader.Scatt_Extra_Count(p) = 0;
    e.Pairs.clear();
    for (;;) {
      if (!pcr::Find_Fmt(J, "fffffffff", f)) return false;
      if (std::abs(f.f(2)) > 1.0e-6) {
        for (int k = 0; k < 9; ++k) e.F[static_cast<std::size_t>(k)] = f.f(k);
        break;
      }
      if (J.Reader.Scatt_Extra_Count(p) >= Max_Scatt_Pairs) {
        pcr::Content_Error(J, {" Too many scattering factor entries "});
        return false;
      }
      ++J.Reader.Scatt_Extra_Count(p);
      e.Pairs.push_back({f.f(0), f.f(1)});
      J.Reader.Scatt_Extra_Pairs(1, J.Reader.Scatt_Extra_Count(p), p) = f.f(0);
      J.Reader.Scatt_Extra_Pairs(2, J.Reader.Scatt_Extra_Count(p), p) = f.f(1);
    }
  }
  return true;
}

bool read_scattering_factors(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Nsc(p) == 0) continue;
    for (int i = 1; i <= std::abs(J.Control.Nsc(p)); ++i) {
      if (!read_scattering_factor(J, i, p)) return false;
      enter_scattering_factor(J, i, p);
    }
  }
  return true;
}

void read_range_lines(job::Refinement_Job& J) {
  std::string line;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (!(J.Control.Rpa == 2 || std::abs(J.Control.Ls2(p)) == Ls2_Plot_Each_Cycle)) continue;
    bool got = false;
    while (pcr::Read_Line(J, line)) {
      if (line.size() > 512) line.resize(512);
      pcr::Debug_Echo(J, line);
      if (!pcr::Starts_With(line, "!")) {
        got = true;
        break;
      }
    }
    if (!got) return;
    std::vector<double> v;
    const int n = pcr::Read_Reals(line, 3, v);
    if (n >= 1) J.Reader.Plot_Range(1, p) = v[0];
    if (n >= 2) J.Reader.Plot_Range(2, p) = v[1];
    if (n >= 3 && std::abs(v[2]) < 1.0e9) J.Reader.Plot_Pattern = static_cast<int>(v[2]);
  }
}

// Every failure names the control file and its line, so that the user finds the bad line (in
// the editor's error box as in the run's messages).
void append_location(job::Refinement_Job& J) {
  const int line = J.Reader.Input.Error_Line > 0 ? J.Reader.Input.Error_Line : J.Reader.Input.Next;
  J.Reader.Pcr_Messages.push_back(" => Control file: " + J.Reader.Input.File +
                         (J.Reader.Pcr_Error == -1 ? "  ended after line: " : "  line: ") +
                         std::to_string(line));
}

void close_debug() {
  if (file_units::is_connected(pcr::Debug_Unit)) file_units::close(pcr::Debug_Unit);
}

bool read_all(job::Refinement_Job& J, std::optional<int> reader_switch) {
  std::string line;
  // Title.
  if (!pcr::Read_Line(J, line)) {
    J.Reader.Pcr_Error = -2;
    J.Reader.Pcr_Messages = {"  Error reading the *.PCR at the first line"};
    return false;
  }
  J.Control.Title = line.substr(0, 150);
  if (KSX_String_Utilities::l_case(J.Control.Title).find("print_pcr") != std::string::npos) {
    J.Reader.Debug_Pcr = true;
    pcr::Debug_Echo(J, J.Control.Title);
  }
  // Comment lines.
  const std::string chi2_key = "! Current global Chi2 (Bragg contrib.) = ";
  for (;;) {
    if (!pcr::Read_Line(J, line)) {
      J.Reader.Pcr_Error = -1;
      J.Reader.Pcr_Messages = {" => Non FATAL End of file !,  logical unit: " + fixfmt::I(Pcr_Unit, 4)};
      return false;
    }
    line = line.substr(0, 132);
    pcr::Debug_Echo(J, line);
    line = pcr::Left(line);
    if (line.find(chi2_key) != std::string::npos && line.size() > 41) {
      std::vector<double> v;
      if (pcr::Read_Reals(line.substr(41), 1, v) == 1) J.Control.Global_Chi2 = v[0];
    }
    if (!pcr::Starts_With(line, "!")) break;
  }
  // NPATT and W_PAT lines.
  if (pcr::Starts_With(line, "NPATT") || pcr::Starts_With(line, "npatt")) {
    std::vector<int> items;
    {
      const std::string rest = line.substr(5);
      std::vector<double> v;
      pcr::Read_Reals(rest, 1 + NPATT + 1, v);
      int n = 0;
      if (v.empty() || v[0] != std::floor(v[0]) || !pcr::Read_Int(rest, n)) {
        pcr::Content_Error(J, {" Error reading the number of patterns on the NPATT line"});
        return false;
      }
      if (n < 1 || n > NPATT) {
        pcr::Content_Error(J, {" Number of patterns (NPATT):" + i4(n) + " outside 1 to " +
                            std::to_string(NPATT)});
        return false;
      }
      J.Control.Pattern_Count = n;
      // The flags follow the count as free items, not from column 15 on: a line such as
      // "NPATT 2 1 0" would lose its flags there and refine the excluded pattern. A list shorter
      // than NPATT leaves them all 1.
      bool flags_read = static_cast<int>(v.size()) >= 1 + n;
      for (int p = 1; flags_read && p <= n; ++p)
        flags_read = std::abs(v[static_cast<std::size_t>(p)]) < 1.0e9;
      if (flags_read)
        for (int p = 1; p <= n; ++p) J.Control.Pattern_Flag(p) = static_cast<int>(v[static_cast<std::size_t>(p)]);
    }
    if (!pcr::Read_Line(J, line)) {
      pcr::Content_Error(J, {" Error reading the W_PAT line"});
      return false;
    }
    pcr::Debug_Echo(J, line);
    std::vector<double> w;
    // The whole line, not columns 6 to 132: with 21 patterns and more the writer's line is
    // longer, and a cut there changes the last weight or loses them all.
    const std::string rest = line.size() > 5 ? line.substr(5) : std::string();
    if (pcr::Read_Reals(rest, J.Control.Pattern_Count, w) == J.Control.Pattern_Count) {
      for (int p = 1; p <= J.Control.Pattern_Count; ++p) J.Control.W_PAT(p) = w[static_cast<std::size_t>(p - 1)];
    } else {
      for (int p = 1; p <= J.Control.Pattern_Count; ++p) J.Control.W_PAT(p) = 1.0;
    }
    J.Reader.Single_Layout = false;
  } else {
    pcr::Step_Back(J);
    if (pcr::Trim(J.Status.File_Names(1)).empty() && !J.Reader.Editor_Reading) {
      Write_Message(J, "==> Give the name of data file (yy for yy.dat)  ");
      Write_Message(J, "                           (yy.uxd, or yy.acq)  ");
      Write_Message(J, "                 (<cr> =" + pcr::Trim(J.Status.File_Names(0)) + "): ");
      std::string answer;
      Read_Console_Line(J, answer, 512);
      answer = pcr::Trim(answer);
      if (answer.empty()) {
        J.Status.File_Names(1) = pcr::Trim(J.Status.File_Names(0));
        J.Status.Data_Ext(1).clear();
      } else {
        // The answer is split at the last dot of its file name, as a name of the control file
        // is: split at its first dot, "run.1/data.dat" or "pbso4.v2.dat" would name the file
        // "run.1/dat" or "pbso4.v2.da", another file than the one typed.
        std::string name, ext;
        split_name(answer, name, ext);
        J.Status.File_Names(1) = name;
        J.Status.Data_Ext(1) = ext;
      }
    }
  }
  // Data model of the run: the arrays of an earlier read go before the dimensions are read,
  // then the arrays are made with the shapes these give.
  const std::int64_t memory_limit = J.Arrays.Memory_Limit;
  J.Arrays = job::Run_Arrays();
  Read_Dimension_File(J);
  Record_Job_Input(J, Find_Dimension_File(J));
  J.Arrays = job::Run_Arrays(J, J.Run_Dimensions, J.Control.Pattern_Count, memory_limit);
  Init_Run_Globals(J);
  Init_Reflection_Lists(J);  // the per-phase state of the reflection lists starts afresh per job
  J.Reader.Dum_Factor.fill(0.0);
  J.Reader.Xray_Pattern.fill(0);
  J.Control.Least_Squares_On = 1;
  // Weights: divided by the sum over the refined patterns (left as read when none is refined).
  double s = 0.0;
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (J.Control.Pattern_Flag(p) != 0) s += J.Control.W_PAT(p);
  if (s > 0.0)
    for (int p = 1; p <= J.Control.Pattern_Count; ++p) J.Control.W_PAT(p) /= s;

  if (!read_flag_lines(J)) return false;
  if (!read_data_file_names(J)) return false;
  if (J.Control.Cry != Cry_Powder_Refinement) {
    J.Control.Pattern_Count = 1;
    J.Control.Dum = 0;
    for (int p = 1; p <= NPATT; ++p) J.Control.Npr(p) = J.Control.Nba(p) = J.Control.Nex(p) = J.Control.Res(p) = J.Control.Ste(p) = 0;
  }
  if (J.Control.Dum == 3) J.Reader.Dum_Factor.fill(1.0);
  if (J.Control.Nph == 0) J.Control.Nph = 1;
  // The phase tables hold NPHT phases: a count outside them would read and write past them.
  if (J.Control.Nph < 0 || J.Control.Nph > NPHT) {
    pcr::Content_Error(J, {" Number of phases (Nph):" + i4(J.Control.Nph) + " outside 1 to " +
                        std::to_string(NPHT)});
    return false;
  }
  if (!read_resolution_names(J)) return false;
  if (!check_counts_and_resolution(J)) return false;
  if (!read_output_lines(J, reader_switch)) return false;
  if (!read_instrument_lines(J)) return false;
  if (!read_cycle_lines(J)) return false;
  if (!read_background_points(J)) return false;
  if (!read_scattering_factors(J)) return false;
  Read_Pcr_Blocks(J);
  if (J.Reader.Pcr_Error != 0) return false;
  if (!pcr::Check_Code_Words(J)) return false;
  Set_Symmetry_Constraints(J, false);
  read_range_lines(J);
  if (J.Control.Pattern_Count == 1 && J.Control.Cry == Cry_Powder_Refinement) {
    for (int k = 1; k <= J.Control.Nph; ++k)
      if (J.Control.Irf(k, 1) == 4) J.Control.Ls2(1) = 0;
  }
  if (J.Reader.Plot_Pattern == 0) J.Reader.Plot_Pattern = 1;
  // A pattern number outside the patterns of the file indexes no pattern: it is taken as 1.
  if (J.Reader.Plot_Pattern < 1 || J.Reader.Plot_Pattern > J.Control.Pattern_Count) J.Reader.Plot_Pattern = 1;
  if (J.Control.Ls2(J.Reader.Plot_Pattern) == 0) J.Control.Ls2(J.Reader.Plot_Pattern) = Ls2_Plot_Each_Cycle;
  // The range lines are also the plot range that the set-up and the writer use.
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    J.Control.X_Limit_1(p) = J.Reader.Plot_Range(1, p);
    J.Control.X_Limit_2(p) = J.Reader.Plot_Range(2, p);
  }
  J.Control.Pattern_Number = J.Reader.Plot_Pattern;
  return true;
}

}  // namespace

void Read_Pattern_Vary_Fix(job::Refinement_Job& J, int p) {
  std::string line;
  auto next_data = [&]() -> bool {
    while (pcr::Read_Line(J, line)) {
      if (!pcr::Starts_With(line, "!")) return true;
    }
    return false;
  };
  if (next_data()) {
    if (line.find("VARY") != std::string::npos) {
      J.Reader.Vary_Line(p) = line.substr(0, 512);
      J.Reader.Has_Vary(p) = 1;
      pcr::Debug_Echo(J, line);
    } else {
      pcr::Step_Back(J);
    }
  }
  if (next_data()) {
    if (line.find("FIX") != std::string::npos) {
      J.Reader.Fix_Line(p) = line.substr(0, 512);
      J.Reader.Has_Fix(p) = 1;
      pcr::Debug_Echo(J, line);
    } else {
      pcr::Step_Back(J);
    }
  }
}

void Read_Control_File(job::Refinement_Job& J, std::optional<int> reader_switch) {
  J.Reader.Pcr_Error = 0;
  J.Reader.Pcr_Messages.clear();
  Reset_Reader_Data(J);
  J.Control.Opt = J.Control.Aut = false;
  J.Control.Pattern_Count = 1;
  J.Control.W_PAT(1) = 1.0;
  J.Control.Pattern_Flag.fill(1);
  J.Control.Global_Chi2 = 1.0e8;
  J.Control.Phase_Cell_Set.fill(0);
  J.Reader.Plot_Pattern = 0;
  close_debug();
  if (!pcr::Load_From_Unit(J, Pcr_Unit)) {
    J.Reader.Pcr_Error = -2;
    J.Reader.Pcr_Messages = {"  Error reading the *.PCR at the first line"};
    append_location(J);
    return;
  }
  try {
    if (!read_all(J, reader_switch) && J.Reader.Pcr_Error != 0) append_location(J);
  } catch (...) {
    close_debug();
    throw;
  }
  // The editor closes the listing after a failed read too, so that it holds what was read.
  if (J.Reader.Pcr_Error == 0 || J.Reader.Editor_Reading) close_debug();
}

}  // namespace tavrel
