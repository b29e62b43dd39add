// Reader driver: the layout of the control file, the title, NPATT and W_PAT lines, the run
// flags, the file names, the instrument, cycle, background-point and scattering-factor lines,
// the VARY and FIX lines and the range lines at the end.
#include "tavrel/reader/control_file_reader.h"

#include <cmath>
#include <filesystem>

#include "tavrel/codes/symmetry_constraints.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/control_data/control_reset.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

using pcr::Fields;

void Reset_Reader_Data() {
  Single_Layout = true;
  Debug_Pcr = false;
  Plot_Range.fill(0.0);
  for (auto* a : {&Int_Data, &Displacement_Shift, &Ratio_Sign, &Refine_Background, &Pattern_More,
                  &Num_Bkg_Profiles, &Xray_Pattern, &Scatt_Extra_Count})
    a->fill(0);
  for (auto* a : {&Bank_Angle, &Dtt1_Total, &Dtt2_Total, &Dtt1t_Total, &Dtt2t_Total,
                  &Fourier_Window, &Dum_Factor})
    a->fill(0.0);
  Bkg_Profile_Codes.fill("");
  Spr_File_Names.fill("");
  Scatt_Entries.fill(Scatt_Factor_Entry{});
  Scatt_Extra_Pairs.fill(0.0);
  // The VARY and FIX lines belong to the file they were read from: a second control file read
  // in the same process starts without them.
  Vary_Line.fill("");
  Fix_Line.fill("");
  Has_Vary.fill(0);
  Has_Fix.fill(0);
  Seed_Random = 0;
  Seeds.fill(0);
  Accept_Negative = false;
  Real_Imag_Switch.fill(0);
  SX_Lambda = Polarp = Polarm = 0.0;
  Itypd = Ipow = UB_Mat = 0;
  UB_Given = false;
  UB_Matrix = {};
  Linear_Constraints.clear();
  Restraints_Present = Domain_Fractions_Present = Any_Integrated_Phase = false;
  Mag_Vector_Flag.fill(0);
  Dep_Vector_Flag.fill(0);
  Modes_Present = false;
  for (auto* a : {&N_vector_modes, &Amp_Count, &Mag_Merge, &Save_Mag_Strf, &Content_Given,
                  &Laue_Multiphase})
    a->fill(0);
  N_species = 0;
  Cell_Content = {};
  for (auto& b : Basis_Functions) b.clear();
  for (auto* a : {&More_Mom, &Symmetry_Source, &Mag_Symmetry_Below, &N_Cations, &N_Anions,
                  &Cen_Lat_Factor_Sq, &Scatt_Counter, &IstrainModel, &ModS, &N_Plain_Size_Cond,
                  &Chiral_Flag})
    a->fill(0);
  Bvs_Flag.fill("");
  Bvs_Tolerance.fill(0.0);
  Cations.fill("");
  Anions.fill("");
  Cen_Lat_Factor.fill(0.0);
  Sym_Op_Code.fill(0);
  Sym_Op_Trans.fill(0.0);
  Sym_Lines.fill({});
  Brind.fill(0.0);
  RMua.fill(0.0);
  RMub.fill(0.0);
  RMuc.fill(0.0);
  Pref_Axis.fill(0.0);
  Naxes.fill(0);
  N_Int_Steps.fill(0);
  Direct_Cell.fill(0.0);
  Cell_Info.fill("");
  Further_Param_Name.fill("");
  Last_Further_Slot.fill(97);
  Size_Axis.fill(0.0);
  Strain_Axis.fill(0.0);
  Shift_Axis.fill(0.0);
  Size_Conditions.fill(0);
  Shift_Conditions.fill(0);
  Cell_Transform.fill(0.0);
  Cell_Origin.fill(0.0);
  Distance_Restraints.fill({});
  Angle_Restraints.fill({});
  Moment_Restraints.fill({});
}

namespace {

bool file_exists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// Splits a data-file name at the dot of its extension: the last dot after the last path
// separator (a dot in a folder name is part of the name).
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
  ext = text.substr(dot);
}

std::string i3(int v) { return fixfmt::I(v, 3); }
std::string i4(int v) { return fixfmt::I(v, 4); }

// Lines of 132 (or 512) characters, leading blanks removed, skipping those that begin with "!".
bool read_name_line(std::string& line) {
  for (;;) {
    if (!pcr::Read_Line(line)) return false;
    pcr::Debug_Echo(pcr::Trim(line));
    line = pcr::Left(line);
    if (!pcr::Starts_With(line, "!")) return true;
  }
}

// WGHT lines of pattern p; c1 takes fail_c1 on an unreadable line. With one_line the pattern
// takes only the next weighting line (several patterns share the run of WGHT lines).
void read_wght_lines(int p, double fail_c1, bool one_line = false) {
  std::string line;
  for (bool taken = false; !(one_line && taken);) {
    if (!pcr::Read_Line(line)) return;
    const std::string l = pcr::Left(line);
    if (pcr::Starts_With(l, "!")) continue;
    const std::string key = l.substr(0, 4);
    if (key != "WGHT" && key != "Wght" && key != "wght") {
      pcr::Step_Back();
      return;
    }
    pcr::Debug_Echo(l);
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
      for (int k = 0; k < 6; ++k) WGHT(p).Coeff[static_cast<std::size_t>(k)] = c[static_cast<std::size_t>(k)];
      if (word == "refine") WGHT(p).Refine = true;
    } else {
      WGHT(p).Coeff = {fail_c1, 0.0, 0.0, 0.0, 0.0, 1.0 / 3.0};
      WGHT(p).Refine = false;
    }
    taken = true;
  }
}

// False, with a content error naming the value, for an x unit that the program does not know
// (2theta, time of flight, energy, Q, 1/d and integrated data are).
bool known_x_unit(int p) {
  const int u = Uni(p);
  if ((u >= 0 && u <= 4) || u == 10) return true;
  pcr::Content_Error({" Unknown x unit (Uni):" + i4(u) + " of pattern " + i3(p)});
  return false;
}

bool read_flag_lines() {
  Fields f;
  if (Single_Layout) {
    if (!pcr::Find_Fmt("iiiiiiiiiiiiiiiiiii", f)) return false;
    Job(1) = f.i(0);
    Npr(1) = f.i(1);
    Nph = f.i(2);
    Nba(1) = f.i(3);
    Nex(1) = f.i(4);
    Nsc(1) = f.i(5);
    Nor(1) = f.i(6);
    Dum = f.i(7);
    Iwg(1) = f.i(8);
    Ilo(1) = f.i(9);
    Ias = f.i(10);
    Res(1) = f.i(11);
    Ste(1) = f.i(12);
    Nre = f.i(13);
    Cry = f.i(14);
    Uni(1) = f.i(15);
    Cor(1) = f.i(16);
    Opt = f.i(17) == 1;
    Aut = f.i(18) == 1;
    if (!known_x_unit(1)) return false;
    if (Uni(1) == 10 && Cry == 0) Cry = 1;
  } else {
    if (!pcr::Find_Fmt("iiiiiii", f)) return false;
    Nph = f.i(0);
    Dum = f.i(1);
    Ias = f.i(2);
    Nre = f.i(3);
    Cry = f.i(4);
    Opt = f.i(5) == 1;
    Aut = f.i(6) == 1;
    for (int p = 1; p <= Num_Patterns; ++p) {
      if (!pcr::Find_Fmt("iiiiiiiiiiiiii", f)) return false;
      Job(p) = f.i(0);
      Npr(p) = f.i(1);
      Nba(p) = f.i(2);
      Nex(p) = f.i(3);
      Nsc(p) = f.i(4);
      Nor(p) = f.i(5);
      Iwg(p) = f.i(6);
      Ilo(p) = f.i(7);
      Res(p) = f.i(8);
      Ste(p) = f.i(9);
      Uni(p) = f.i(10);
      Cor(p) = f.i(11);
      Anm(p) = f.i(12);
      Int(p) = f.i(13);
      if (!known_x_unit(p)) return false;
    }
  }
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Job(p) == 1 || Job(p) == 3 || Ilo(p) == 3 || Ilo(p) == -2) Displacement_Shift(p) = 1;
    if (!Single_Layout && Int(p) != 0) Int_Data(p) = 1;
  }
  if (Single_Layout && Iwg(1) == 3) read_wght_lines(1, 0.1);
  // A search (Cry 2 or -2), an annealing or a single-crystal job works on integrated data.
  if (Cry != 0) Int_Data(1) = 1;
  if (Cry == 3) Allocate_SimAnneal_Profile();
  // One set of WGHT lines per pattern: in the single layout pattern 1's lines are used up.
  if (!Single_Layout) {
    int weighted = 0;
    for (int p = 1; p <= Num_Patterns; ++p) weighted += Iwg(p) == 3 ? 1 : 0;
    for (int p = 1; p <= Num_Patterns; ++p)
      if (Iwg(p) == 3) read_wght_lines(p, 0.2, weighted > 1);
  }
  return true;
}

bool read_data_file_names() {
  if (Single_Layout) return true;
  std::string line;
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (!read_name_line(line)) {
      pcr::Content_Error({" Error reading the name of the data file of pattern " + i3(p)});
      return false;
    }
    line = pcr::Trim(line);
    if (Seq_Mode == 1) {
      File_Names(p) = File_Names(1);
      Data_Ext(p) = Data_Ext(1);
    } else {
      std::string name, ext;
      split_name(line, name, ext);
      if (ext.empty()) ext = file_exists(name + ".dat") ? ".dat" : ".int";
      File_Names(p) = name;
      Data_Ext(p) = ext;
    }
    const std::string full = pcr::Trim(File_Names(p)) + pcr::Trim(Data_Ext(p));
    // A Laue pattern's intensity files are named in its own block.
    if (Uni(p) == 10) continue;
    // A calculated pattern reads no data, so its file need not exist (the control file that a
    // calculation job writes back names the code of the run here).
    if (std::abs(Job(p)) > 1 && Job(p) != 4) continue;
    if (!file_exists(full)) {
      pcr::Content_Error({" The data file: " + full + " does not exist! -> Pattern#" + i3(p)});
      return false;
    }
  }
  return true;
}

bool read_resolution_names() {
  std::string line;
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Res(p) == 0) continue;
    if (!read_name_line(line)) {
      pcr::Content_Error({" Error reading the name of resolution file of pattern " + i3(p)});
      return false;
    }
    Res_File_Names(p) = pcr::Trim(line);
    if (!file_exists(Res_File_Names(p))) {
      pcr::Content_Error({" The IRF file: " + Res_File_Names(p) +
                          " does not exist! -> Pattern#" + i3(p)});
      return false;
    }
  }
  return true;
}

bool check_counts_and_resolution() {
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Nba(p) < 0) {
      Nba(p) = -Nba(p);
      Nba_Sign(p) = -1;
    } else {
      Nba_Sign(p) = 1;
    }
    const int max_background = Editor_Reading ? Editor_Max_Background : 277;
    if (Nba(p) > max_background) {
      pcr::Content_Error({"         Number of backg. points/pattern:" + i4(Nba(p)),
                          " Maximum Number of backg. points/pattern:" + i4(max_background),
                          " Too many background points "});
      return false;
    }
    if (Nex(p) >= 31) {
      pcr::Content_Error({"          Number of excl. regions/pattern: " + i4(Nex(p)),
                          "  Maximum number of excl. regions/pattern: " + i4(30),
                          " Too many excluded regions "});
      return false;
    }
    if (std::abs(Nsc(p)) > Max_Scatt_Entries) {
      pcr::Content_Error({"          Number of scattering factors/pattern: " + i4(std::abs(Nsc(p))),
                          "  Maximum number of scattering factors/pattern: " + i4(Max_Scatt_Entries),
                          " Too many scattering factor entries "});
      return false;
    }
    if (Res(p) != 0) {
      Read_Resolution_File(p);
      if (Run_Error) return false;
    }
  }
  return true;
}

bool read_spr_name(int p) {
  if (Ipr(p) == -2) {
    std::string line;
    if (!read_name_line(line)) {
      pcr::Content_Error({" Error reading the name of *.spr file of pattern " + i3(p)});
      return false;
    }
    Spr_File_Names(p) = pcr::Trim(line);
  } else if (Ipr(p) == -1) {
    Spr_File_Names(p) = pcr::Trim(pcr::Left(File_Names(0)));
  }
  return true;
}

bool read_output_lines(std::optional<int> reader_switch) {
  Fields f;
  if (Single_Layout) {
    if (!pcr::Find_Fmt("iiiiiiiiiiiiiiiii", f)) return false;
    Ipr(1) = f.i(0);
    Ppl(1) = f.i(1);
    Ioc(1) = f.i(2);
    Mat = f.i(3);
    Pcr = f.i(4);
    Ls1(1) = f.i(5);
    Ls2(1) = f.i(6);
    Ls3(1) = f.i(7);
    NLI = f.i(8);
    Prf(1) = f.i(9);
    Ins(1) = f.i(10);
    Rpa = f.i(11);
    Sym = f.i(12);
    Hkl(1) = f.i(13);
    Fou(1) = f.i(14);
    Sho = f.i(15);
    Ana(1) = f.i(16);
    if (Res(1) != 0 && Ioc(1) == 0) Ioc(1) = 1;
    if (!read_spr_name(1)) return false;
  } else {
    if (!pcr::Find_Fmt("iiiiii", f)) return false;
    Mat = f.i(0);
    Pcr = f.i(1);
    NLI = f.i(2);
    Rpa = f.i(3);
    Sym = f.i(4);
    Sho = f.i(5);
    for (int p = 1; p <= Num_Patterns; ++p) {
      if (!pcr::Find_Fmt("iiiiiiiiiii", f)) return false;
      Ipr(p) = f.i(0);
      Ppl(p) = f.i(1);
      Ioc(p) = f.i(2);
      Ls1(p) = f.i(3);
      Ls2(p) = f.i(4);
      Ls3(p) = f.i(5);
      Prf(p) = f.i(6);
      Ins(p) = f.i(7);
      Hkl(p) = f.i(8);
      Fou(p) = f.i(9);
      Ana(p) = f.i(10);
      if (Res(p) != 0 && Ioc(p) == 0) Ioc(p) = 1;
      if (!read_spr_name(p)) return false;
    }
  }
  if (reader_switch && *reader_switch == 1) {
    bool any = false;
    for (int p = 1; p <= Num_Patterns; ++p) any = any || Ls2(p) == 4;
    if (!any) Ls2(1) = 4;
  }
  if (std::abs(Cry) >= 2) {
    for (int p = 1; p <= NPATT; ++p) {
      Ppl(p) = 0;
      Ioc(p) = 1;
      Ls1(p) = 0;
      Ls3(p) = 0;
      Ana(p) = 0;
      Hkl(p) = 0;
    }
    Mat = 0;
    Sho = 0;
    if (Cry == 4) {
      Nph = 1;
      if (Job(1) == 0) Job(1) = 2;
      else if (Job(1) == 1) Job(1) = 3;
      else if (Job(1) == 4) Job(1) = -4;
    }
  }
  if (Seq_Mode == 1) {
    if (Rpa == -1 || Rpa == 0) Rpa = -2;
    Sym = 0;
    Pcr = 1;
    Sho = 1;
    Mat = 0;
    for (int p = 1; p <= NPATT; ++p) {
      Ipr(p) = 0;
      Ppl(p) = 0;
      Ioc(p) = 1;
      Ls1(p) = 0;
      Ls3(p) = 0;
      Hkl(p) = 0;
      Fou(p) = 0;
      Ana(p) = 0;
    }
  }
  return true;
}

bool read_instrument_lines() {
  Fields f;
  if (Cry != 0 && Uni(1) != 10) {
    for (int p = 1; p <= NPATT; ++p) {
      Weight1(p) = 1.0;
      Ratio(p) = 0.0;
    }
    return true;
  }
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Uni(p) == 10) {
      Read_Pcr_File_Names(p);
      if (Pcr_Error != 0) return false;
      continue;
    }
    if (Int_Data(p) != 0) continue;
    if (Uni(p) == 1 || Uni(p) == 2) {
      if (!pcr::Find_Fmt("ffi", f)) return false;
      Bkpos(p) = f.f(0);
      Wdt(p) = f.f(1);
      Iabscor(p) = f.i(2);
      Read_Pattern_Vary_Fix(p);
      Lambda1(p) = Lambda2(p) = 1.0;
      Weight1(p) = Ratio(p) = 1.0;
      if (Uni(p) == 1) {
        if (std::abs(Job(p)) == 3 || Prf(p) == 1) Prf(p) = 3;
        if (Npr(p) != 7 && Npr(p) != 9 && Npr(p) != 10 && Npr(p) != 13) Npr(p) = 9;
      }
      continue;
    }
    if (!pcr::Find_Fmt("ffffffffff", f)) return false;
    // Values the resolution file supplied are kept only when it gave them; without the
    // record of what it supplied the line's values are taken.
    Lambda1(p) = f.f(0);
    Lambda2(p) = f.f(1);
    Ratio(p) = f.f(2);
    Bkpos(p) = f.f(3);
    Wdt(p) = f.f(4);
    Cthm(p) = f.f(5);
    muR(p) = f.f(6);
    AsyLim(p) = f.f(7);
    Rpolarz(p) = f.f(8);
    muR2(p) = f.f(9);
    if (muR(p) < 0.0) {
      Iabscor(p) = 4;
      muR(p) = std::abs(muR(p));
    } else if (muR(p) > 1.0e-4) {
      Iabscor(p) = Ilo(p) == 2 ? 1 : 2;
    }
    if (Ratio(p) < 0.0) {
      Ratio_Sign(p) = 1;
      Ratio(p) = std::abs(Ratio(p));
    } else {
      Ratio_Sign(p) = 0;
    }
    Weight1(p) = 1.0;
    if (Ratio(p) > 0.0 && Ratio(p) < 1.0 && muR2(p) < 1.0e-9) muR2(p) = muR(p);
    if (Wdt(p) < 3.0) Wdt(p) = 3.0;
    Read_Pattern_Vary_Fix(p);
    if (Has_Vary(p) && pcr::Has_Keyword(Vary_Line(p), "ratio")) {
      Pattern_Params.Value(13, p) = Ratio(p);
      Pattern_Params.Code(13, p) = 1.0;
    }
  }
  return true;
}

void take_range(int p, const Fields& f, int k0) {
  ksx::Array<double, 1>* r[5] = {&Thmin, &Step, &Thmax, &PSD, &Sent0};
  for (int k = 0; k < 5; ++k) {
    const double v = f.f(k0 + k);
    (*r[k])(p) = Res(p) != 0 ? std::max(v, (*r[k])(p)) : v;
  }
}

bool read_cycle_lines() {
  Fields f;
  if (Single_Layout) {
    if (!pcr::Find_Fmt("iffffffffff", f)) return false;
  } else {
    if (!pcr::Find_Fmt("ifffff", f)) return false;
  }
  NCY = f.i(0);
  Eps = f.f(1);
  R_at = f.f(2);
  R_an = f.f(3);
  R_pr = f.f(4);
  R_gl = f.f(5);
  if (Single_Layout) {
    if (Uni(1) != 10) take_range(1, f, 6);
  } else {
    for (int p = 1; p <= Num_Patterns; ++p) {
      // A simulation of integrated data (Cry 4) takes pattern 1's range for its reflections.
      if (Int_Data(p) != 0 && !(p == 1 && Cry == 4 && Int(p) == 0)) continue;
      Fields g;
      if (!pcr::Find_Fmt("fffff", g)) return false;
      take_range(p, g, 0);
    }
  }
  // A calculated pattern takes its points from this range: one that gives none stops here.
  for (int p = 1; p <= Num_Patterns; ++p) {
    const bool calculated = std::abs(Job(p)) > 1 && Job(p) != 4;
    if (!calculated || Uni(p) == 10 || !(Step(p) > 0.0)) continue;
    if ((Thmax(p) - Thmin(p)) / Step(p) + 1.5 < 1.0) {
      pcr::Content_Error({" The range Thmin Step Thmax of pattern " + i3(p) +
                          " gives no point (Thmax is below Thmin)"});
      return false;
    }
  }
  if (Eps < 0.001) Eps = 0.01;
  if (NCY < 2) NCY = 1;
  return true;
}

bool read_background_points() {
  if (Cry != 0) return true;
  Fields f;
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Bkpos(p) <= 0.0) Bkpos(p) = (Thmax(p) - Thmin(p)) * 0.5;
    if (Int_Data(p) != 0) continue;
    const int nb = Nba(p);
    if (nb >= 2 && (Nba_Sign(p) == 1 || nb >= 6)) {
      for (int i = 1; i <= nb; ++i) {
        if (!pcr::Find_Fmt("fff", f)) return false;
        Bkg_Pos(i, p) = f.f(0);
        Pattern_Params.Value(13 + i, p) = f.f(1);
        Pattern_Params.Code(13 + i, p) = pcr::Code_Word(f.f(2));
        if (std::abs(f.f(2)) > 0.5) Refine_Background(p) = 1;
      }
    }
    for (int i = 1; i <= Nex(p); ++i) {
      if (!pcr::Find_Fmt("ff", f)) return false;
      LowT(i, p) = f.f(0);
      HighT(i, p) = f.f(1);
    }
    if (Has_Vary(p) && pcr::Has_Keyword(Vary_Line(p), "backgd")) {
      for (int i = 1; i <= nb && i < Max_Background_Points; ++i) {
        bool excluded = false;
        for (int e = 1; e <= Nex(p); ++e)
          if (LowT(e, p) <= Bkg_Pos(i, p) && Bkg_Pos(i, p) <= HighT(e, p)) excluded = true;
        if (excluded) continue;
        if (std::abs(Pattern_Params.Code(13 + i, p)) < 0.05) Pattern_Params.Code(13 + i, p) = 1.0;
      }
      Refine_Background(p) = 1;
    }
    if (Has_Fix(p) && pcr::Has_Keyword(Fix_Line(p), "backgd")) {
      for (int i = 1; i <= nb; ++i) Pattern_Params.Code(13 + i, p) = 0.0;
      Refine_Background(p) = 0;
    }
  }
  return true;
}

bool read_scattering_factors() {
  Fields f;
  for (int p = 1; p <= Num_Patterns; ++p) {
    if (Nsc(p) == 0) continue;
    for (int i = 1; i <= std::abs(Nsc(p)); ++i) {
      if (!pcr::Find_Fmt("4ffi", f)) return false;
      Scatt_Factor_Entry& e = Scatt_Entries(i, p);
      e.Name = f.t(0);
      e.A = f.f(1);
      e.B = f.f(2);
      e.Kind = f.i(3);
      Scatt_Factor_Names(i, p) = e.Name;
      const bool neutron = std::abs(Job(p)) == 1 || std::abs(Job(p)) == 3;
      if (e.Kind == 0 && neutron) continue;
      if (e.Kind == 2) continue;
      if (e.Kind == 0) KSX_String_Utilities::lcase(e.Name);
      if (Nsc(p) < 0) {
        int k = 0;
        while (k < Max_Scatt_Pairs) {
          if (!pcr::Find_Fmt("ff", f)) return false;
          if (std::abs(f.f(0) + 100.0) <= 1.0e-4) break;
          e.X[static_cast<std::size_t>(k)] = f.f(0);
          e.F[static_cast<std::size_t>(k)] = f.f(1);
          ++k;
        }
        e.Count = k;
        // A table of the full 59 pairs may still carry its end line: it is not a species.
        if (k == Max_Scatt_Pairs) {
          std::string next;
          while (pcr::Read_Line(next)) {
            const std::string t = pcr::Trim(next);
            if (t.empty() || next[0] == '!' || next[0] == '#') continue;
            std::vector<double> v;
            if (!(pcr::Read_Reals(t, 1, v) == 1 && std::abs(v[0] + 100.0) <= 1.0e-4))
              pcr::Step_Back();
            break;
          }
        }
      } else {
        Scatt_Extra_Count(p) = 0;
        e.Pairs.clear();
        for (;;) {
          if (!pcr::Find_Fmt("fffffffff", f)) return false;
          if (std::abs(f.f(2)) > 1.0e-6) {
            for (int k = 0; k < 9; ++k) e.F[static_cast<std::size_t>(k)] = f.f(k);
            break;
          }
          if (Scatt_Extra_Count(p) >= Max_Scatt_Pairs) {
            pcr::Content_Error({" Too many scattering factor entries "});
            return false;
          }
          ++Scatt_Extra_Count(p);
          e.Pairs.push_back({f.f(0), f.f(1)});
          Scatt_Extra_Pairs(1, Scatt_Extra_Count(p), p) = f.f(0);
          Scatt_Extra_Pairs(2, Scatt_Extra_Count(p), p) = f.f(1);
        }
      }
    }
  }
  return true;
}

void read_range_lines() {
  std::string line;
  for (int p = 1; p <= Num_Patterns; ++p) {
    // The editor keeps a range line that the file holds for a pattern of Ls2 0 as well (the run
    // skips it), so that a save writes it back.
    const bool kept_only = Editor_Reading && Ls2(p) == 0 && Rpa != 2;
    if (!(Rpa == 2 || std::abs(Ls2(p)) == 4 || kept_only)) continue;
    bool got = false;
    while (pcr::Read_Line(line)) {
      pcr::Debug_Echo(pcr::Trim(line));
      if (!pcr::Starts_With(line, "!")) {
        got = true;
        break;
      }
    }
    if (!got) return;
    std::vector<double> v;
    const int n = pcr::Read_Reals(line, 3, v);
    if (kept_only && n < 3) {
      pcr::Step_Back();
      return;
    }
    if (n >= 1) Plot_Range(1, p) = v[0];
    if (n >= 2) Plot_Range(2, p) = v[1];
    if (n >= 3 && std::abs(v[2]) < 1.0e9) Plot_Pattern = static_cast<int>(v[2]);
  }
}

void append_location() {
  const int line = pcr::Input.Error_Line > 0 ? pcr::Input.Error_Line : pcr::Input.Next;
  Pcr_Messages.push_back(" => Control file: " + pcr::Input.File +
                         (Pcr_Error == -1 ? "  ended after line: " : "  line: ") +
                         std::to_string(line));
}

void close_debug() {
  if (file_units::is_connected(pcr::Debug_Unit)) file_units::close(pcr::Debug_Unit);
}

bool read_all(std::optional<int> reader_switch) {
  std::string line;
  // Title.
  if (!pcr::Read_Line(line)) {
    Pcr_Error = -2;
    Pcr_Messages = {"  Error reading the *.PCR at the first line"};
    return false;
  }
  Title = line.substr(0, 150);
  if (KSX_String_Utilities::l_case(Title).find("print_pcr") != std::string::npos) {
    Debug_Pcr = true;
    pcr::Debug_Echo(Title);
  }
  // Comment lines.
  const std::string chi2_key = "! Current global Chi2 (Bragg contrib.) = ";
  for (;;) {
    if (!pcr::Read_Line(line)) {
      Pcr_Error = -1;
      Pcr_Messages = {" => Non FATAL End of file !,  logical unit: " + fixfmt::I(Pcr_Unit, 4)};
      return false;
    }
    line = line.substr(0, 132);
    pcr::Debug_Echo(line);
    line = pcr::Left(line);
    const std::size_t at = line.find(chi2_key);
    if (at != std::string::npos) {
      std::vector<double> v;
      if (pcr::Read_Reals(line.substr(at + chi2_key.size()), 1, v) == 1) Global_Chi2 = v[0];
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
        pcr::Content_Error({" Error reading the number of patterns on the NPATT line"});
        return false;
      }
      if (n < 1 || n > NPATT) {
        pcr::Content_Error({" Number of patterns (NPATT):" + i4(n) + " outside 1 to " +
                            std::to_string(NPATT)});
        return false;
      }
      Num_Patterns = n;
      // The flags follow the count as free items; a list shorter than NPATT leaves them all 1.
      bool flags_read = static_cast<int>(v.size()) >= 1 + n;
      for (int p = 1; flags_read && p <= n; ++p)
        flags_read = std::abs(v[static_cast<std::size_t>(p)]) < 1.0e9;
      if (flags_read)
        for (int p = 1; p <= n; ++p) Pattern_Flag(p) = static_cast<int>(v[static_cast<std::size_t>(p)]);
    }
    if (!pcr::Read_Line(line)) {
      pcr::Content_Error({" Error reading the W_PAT line"});
      return false;
    }
    pcr::Debug_Echo(line);
    std::vector<double> w;
    const std::string rest = line.size() > 5 ? line.substr(5) : std::string();
    if (pcr::Read_Reals(rest, Num_Patterns, w) == Num_Patterns) {
      for (int p = 1; p <= Num_Patterns; ++p) Pattern_Weight(p) = w[static_cast<std::size_t>(p - 1)];
    } else {
      for (int p = 1; p <= Num_Patterns; ++p) Pattern_Weight(p) = 1.0;
    }
    Single_Layout = false;
  } else {
    pcr::Step_Back();
    if (pcr::Trim(File_Names(1)).empty() && !Editor_Reading) {
      Write_Message("==> Give the name of data file (yy for yy.dat)  ");
      Write_Message("                           (yy.uxd, or yy.acq)  ");
      Write_Message("                 (<cr> =" + pcr::Trim(File_Names(0)) + "): ");
      std::string answer;
      Read_Console_Line(answer, std::string::npos);
      answer = pcr::Trim(answer);
      if (answer.empty()) {
        File_Names(1) = pcr::Trim(File_Names(0));
        Data_Ext(1).clear();
      } else {
        std::string name, ext;
        split_name(answer, name, ext);
        File_Names(1) = name;
        Data_Ext(1) = ext;
      }
    }
  }
  // Data model of the run.
  Deallocate_Global_Arrays();
  Read_Dimension_File();
  Allocate_Global_Arrays();
  Init_Run_Globals();
  Init_Reflection_Lists();  // the per-phase state of the reflection lists starts afresh per job
  Dum_Factor.fill(0.0);
  Xray_Pattern.fill(0);
  // Weights: divided by the sum over the refined patterns (left as read when none is refined).
  double s = 0.0;
  for (int p = 1; p <= Num_Patterns; ++p)
    if (Pattern_Flag(p) != 0) s += Pattern_Weight(p);
  if (s > 0.0)
    for (int p = 1; p <= Num_Patterns; ++p) Pattern_Weight(p) /= s;

  if (!read_flag_lines()) return false;
  if (!read_data_file_names()) return false;
  if (Cry != 0) {
    Num_Patterns = 1;
    Dum = 0;
    for (int p = 1; p <= NPATT; ++p) Npr(p) = Nba(p) = Nex(p) = Res(p) = Ste(p) = 0;
  }
  if (Dum == 3) Dum_Factor.fill(1.0);
  if (Nph == 0) Nph = 1;
  if (Nph < 0 || Nph > NPHT) {
    pcr::Content_Error({" Number of phases (Nph):" + i4(Nph) + " outside 1 to " +
                        std::to_string(NPHT)});
    return false;
  }
  if (!read_resolution_names()) return false;
  if (!check_counts_and_resolution()) return false;
  if (!read_output_lines(reader_switch)) return false;
  if (!read_instrument_lines()) return false;
  if (!read_cycle_lines()) return false;
  if (!read_background_points()) return false;
  if (!read_scattering_factors()) return false;
  Read_Pcr_Blocks();
  if (Pcr_Error != 0) return false;
  if (!pcr::Check_Code_Words()) return false;
  Set_Symmetry_Constraints(false);
  read_range_lines();
  if (Num_Patterns == 1 && Cry == 0) {
    for (int k = 1; k <= Nph; ++k)
      if (Irf(k, 1) == 4) Ls2(1) = 0;
  }
  if (Plot_Pattern == 0) Plot_Pattern = 1;
  if (Plot_Pattern < 1 || Plot_Pattern > Num_Patterns) Plot_Pattern = 1;
  // The run plots the pattern at each cycle; the editor keeps the file's switch.
  if (Ls2(Plot_Pattern) == 0 && !Editor_Reading) Ls2(Plot_Pattern) = 4;
  // The range lines are also the plot range that the set-up and the writer use.
  for (int p = 1; p <= Num_Patterns; ++p) {
    Range_Th1(p) = Plot_Range(1, p);
    Range_Th2(p) = Plot_Range(2, p);
  }
  Pattern_Number = Plot_Pattern;
  return true;
}

}  // namespace

void Read_Pattern_Vary_Fix(int p) {
  std::string line;
  auto next_data = [&]() -> bool {
    while (pcr::Read_Line(line)) {
      if (!pcr::Starts_With(line, "!")) return true;
    }
    return false;
  };
  if (next_data()) {
    if (line.find("VARY") != std::string::npos) {
      Vary_Line(p) = line.substr(0, 512);
      Has_Vary(p) = 1;
      pcr::Debug_Echo(line);
    } else {
      pcr::Step_Back();
    }
  }
  if (next_data()) {
    if (line.find("FIX") != std::string::npos) {
      Fix_Line(p) = line.substr(0, 512);
      Has_Fix(p) = 1;
      pcr::Debug_Echo(line);
    } else {
      pcr::Step_Back();
    }
  }
}

void Read_Control_File(std::optional<int> reader_switch) {
  Pcr_Error = 0;
  Pcr_Messages.clear();
  Reset_Reader_Data();
  Opt = Aut = false;
  Num_Patterns = 1;
  Pattern_Weight(1) = 1.0;
  Pattern_Flag.fill(1);
  Global_Chi2 = 1.0e8;
  Phase_Cell_Set.fill(0);
  Plot_Pattern = 0;
  KSX_String_Utilities::init_findfmt(0);
  close_debug();
  if (!pcr::Load_From_Unit(Pcr_Unit)) {
    Pcr_Error = -2;
    Pcr_Messages = {"  Error reading the *.PCR at the first line"};
    append_location();
    return;
  }
  try {
    if (!read_all(reader_switch) && Pcr_Error != 0) append_location();
  } catch (...) {
    close_debug();
    throw;
  }
  // The editor closes the listing after a failed read too, so that it holds what was read.
  if (Pcr_Error == 0 || Editor_Reading) close_debug();
  KSX_String_Utilities::inc_linenum(0);
  KSX_String_Utilities::FindFMT_Line_Number = pcr::Input.Next;
}

}  // namespace tavrel
