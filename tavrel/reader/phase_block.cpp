// Phase block: name, command lines, phase flags, per-pattern switches, distance and
// bond-valence lines, space group; then the symmetry-operator block of the phase.
#include <cmath>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

using pcr::Fields;
namespace sym = KSX_Crystallographic_Symmetry;
namespace su = KSX_String_Utilities;

namespace {

std::string i2(int v) { return fixfmt::I(v, 2); }

// False, with a content error naming the value and the phase, for a structure type that no
// structure-factor kernel serves. Read on, such a phase of integrated data would be computed by
// no kernel, give no intensity and let the run end normally, its phase silently lost.
bool known_structure_type(job::Refinement_Job& J, int jbt, int p) {
  switch (std::abs(jbt)) {
    case Jbt_Crystal_Structure: case Jbt_Magnetic: case Jbt_Matching_Fixed_Scale:
    case Jbt_Matching_Variable_Scale: case Jbt_Magnetic_User_Model: case Jbt_Symmetry_Modes:
    case Jbt_Crystal_Magnetic: case Jbt_Modulated:
      return true;
    case Jbt_Rigid_Body: if (jbt == Jbt_Rigid_Body) return true; break;
    default: break;
  }
  pcr::Content_Error(J, {" Unknown structure type (Jbt):" + fixfmt::I(jbt, 4) + " of phase " + i2(p)});
  return false;
}
std::string i3(int v) { return fixfmt::I(v, 3); }

bool is_magnetic(int jbt) {
  const int a = std::abs(jbt);
  return a == 1 || a == 5 || a == 10 || a == 15;
}

// Stores operator (rot, tr) of phase p unless a lattice-centring copy of a stored one.
bool store_operator(job::Refinement_Job& J, int p, int code, const std::array<double, 3>& tr,
                    const std::vector<std::array<double, 3>>& lattice, int& nstored) {
  if (nstored > 0 && lattice.size() > 1) {
    for (int s = nstored; s >= 1; --s) {
      if (J.Reader.Sym_Op_Code(s, p) != code) continue;
      for (std::size_t v = 1; v < lattice.size(); ++v) {
        double diff = 0.0;
        for (int c = 0; c < 3; ++c) {
          double t = J.Reader.Sym_Op_Trans(c + 1, s, p) + lattice[v][static_cast<std::size_t>(c)];
          if (t >= 1.0) t -= 1.0;
          diff += std::abs(t - tr[static_cast<std::size_t>(c)]);
        }
        if (diff < 1.0e-4) return false;
      }
    }
  }
  if (nstored >= Max_Phase_Ops) {
    Write_Message(J, " Warning!!, symmetry op. are possibly wrong!");
    Write_Message(J, " Please, supply your own symmetry operators");
    return false;
  }
  ++nstored;
  J.Reader.Sym_Op_Code(nstored, p) = code;
  for (int c = 0; c < 3; ++c) J.Reader.Sym_Op_Trans(c + 1, nstored, p) = tr[static_cast<std::size_t>(c)];
  return true;
}

int rotation_code(const std::array<std::array<int, 3>, 3>& rot, bool hexagonal) {
  int code = 0;
  sym::searchop(rot, hexagonal ? 25 : 1, hexagonal ? 36 : 24, code);
  if (sym::Symm_Error) {
    sym::Symm_Error = false;
    sym::Symm_Error_Text.clear();
  }
  return code;
}

// The first six switches of the phase's "More" line, common to both layouts.
void read_more_switches(job::Refinement_Job& J, Phase_Flags_Type& ph, int p, const Fields& f) {
  ph.Jvi = f.i(0);
  ph.Jdi = f.i(1);
  ph.Hel = f.i(2);
  ph.Sol = f.i(3);
  J.Reader.More_Mom(p) = f.i(4);
  ph.Ter = f.i(5);
}

void set_domains(job::Refinement_Job& J, Phase_Flags_Type& ph, int n) {
  ph.N_Domains = n;
  if (n != 0) J.Reader.Domain_Fractions_Present = true;
}

// The name line: only "!" in column 1 is a comment here.
bool read_name_line(job::Refinement_Job& J, int p) {
  std::string line;
  for (;;) {
    if (!pcr::Read_Line(J, line)) {
      pcr::Content_Error(J, {" Error reading the phase name in PCR file. Phase: " + i3(p)});
      return false;
    }
    if (!pcr::Starts_With(line, "!")) break;
    pcr::Debug_Echo(J, line);
  }
  J.Control.Phase_Name(p) = line.substr(0, 164);
  pcr::Debug_Echo(J, J.Control.Phase_Name(p));
  return true;
}

// The command block, when the next line that is not a comment starts with COMMANDS.
bool read_command_block(job::Refinement_Job& J, int p) {
  std::string line;
  for (;;) {
    if (!pcr::Read_Line(J, line)) {
      pcr::Content_Error(J, {" Error reading the command lines of Phase: " + i3(p)});
      return false;
    }
    const std::string l = pcr::Left(line);
    if (!l.empty() && (l[0] == '!' || l[0] == '#')) {
      pcr::Debug_Echo(J, line);
      continue;
    }
    break;
  }
  if (su::u_case(pcr::Left(line)).substr(0, 8) == "COMMANDS") {
    // The line after the name is echoed only when it opens the block: stepped back, it is
    // echoed where it is read again as the flag line.
    pcr::Debug_Echo(J, line);
    J.Control.Ncmd(p) = 0;
    for (;;) {
      if (!pcr::Read_Line(J, line)) {
        pcr::Content_Error(J, {" Error reading the command lines of Phase: " + i3(p)});
        return false;
      }
      pcr::Debug_Echo(J, line);
      if (pcr::Starts_With(su::u_case(pcr::Left(line)), "END")) break;
      if (J.Control.Ncmd(p) >= Max_Command_Lines) {
        pcr::Content_Error(J, {" Too many command lines for Phase: " + i3(p) + " # limited to: " +
                            i3(Max_Command_Lines)});
        return false;
      }
      ++J.Control.Ncmd(p);
      J.Control.Cmd_Lines(J.Control.Ncmd(p), p) = line.substr(0, 132);
      Interpret_Phase_Command(J, p, J.Control.Cmd_Lines(J.Control.Ncmd(p), p));
      if (J.Reader.Pcr_Error != 0) return false;
    }
  } else {
    pcr::Step_Back(J);
  }
  return true;
}

// The phase flag lines of the single-pattern layout; third is the third flag (Mom or Ang).
bool read_single_layout_flags(job::Refinement_Job& J, int p, int& third) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  Fields f;
  if (!pcr::Find_Fmt(J, "iiifffiiiiifiii", f)) return false;
  ph.Nat = f.i(0);
  ph.Dis = f.i(1);
  third = f.i(2);
  J.Reader.Pref_Axis(p, 1, 1, 1) = f.f(3);
  J.Reader.Pref_Axis(p, 1, 1, 2) = f.f(4);
  J.Reader.Pref_Axis(p, 1, 1, 3) = f.f(5);
  ph.Jbt = f.i(6);
  J.Control.Irf(p, 1) = f.i(7);
  ph.Isy = f.i(8);
  ph.Str = f.i(9);
  ph.Furth = f.i(10);
  J.Control.ATZ(p) = f.f(11);
  ph.Nvk = f.i(12);
  J.Control.Phase_Npr(p, 1) = f.i(13);
  ph.More = f.i(14);
  if (!known_structure_type(J, ph.Jbt, p)) return false;
  if (std::abs(ph.Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Irf(p, 1) == 0 && J.Control.Job(1) >= 2) {
    pcr::Content_Error(J,
        {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase " +
             i2(p),
         "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
    return false;
  }
  if (ph.More != 0) {
    if (!pcr::Find_Fmt(J, "iiiiiiffffiiii", f)) return false;
    read_more_switches(J, ph, p, f);
    J.Reader.Brind(p, 1) = f.f(6);
    J.Reader.RMua(p, 1) = f.f(7);
    J.Reader.RMub(p, 1) = f.f(8);
    J.Reader.RMuc(p, 1) = f.f(9);
    J.Control.Nsp_Ref(p, 1) = f.i(11);
    J.Control.Ph_Shift(p, 1) = f.i(12);
    set_domains(J, ph, f.i(13));
  }
  J.Control.Contrib(p, 1) = 1;
  J.Control.Jtyp(p, 1) = J.Control.Job(1);
  return true;
}

// The phase flag lines of the multi-pattern layout, with the lines of each pattern the phase
// contributes to.
bool read_multi_layout_flags(job::Refinement_Job& J, int p, int& third) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  Fields f;
  if (!pcr::Find_Fmt(J, "iiiiiiifii", f)) return false;
  ph.Nat = f.i(0);
  ph.Dis = f.i(1);
  third = f.i(2);
  ph.Jbt = f.i(3);
  ph.Isy = f.i(4);
  ph.Str = f.i(5);
  ph.Furth = f.i(6);
  J.Control.ATZ(p) = f.f(7);
  ph.Nvk = f.i(8);
  ph.More = f.i(9);
  if (!known_structure_type(J, ph.Jbt, p)) return false;
  if (ph.More != 0) {
    if (!pcr::Find_Fmt(J, "iiiiiii", f)) return false;
    read_more_switches(J, ph, p, f);
    set_domains(J, ph, f.i(6));
  }
  if (!pcr::Find_Fmt(J, std::string(static_cast<std::size_t>(J.Control.Pattern_Count), 'i'), f)) return false;
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) J.Control.Contrib(p, i) = f.i(i - 1);
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    if (J.Control.Contrib(p, i) == 0) continue;
    if (!pcr::Find_Fmt(J, "iiiii", f)) return false;
    J.Control.Irf(p, i) = f.i(0);
    J.Control.Phase_Npr(p, i) = f.i(1);
    J.Control.Jtyp(p, i) = J.Control.Job(i);
    J.Control.Nsp_Ref(p, i) = f.i(3);
    J.Control.Ph_Shift(p, i) = f.i(4);
    if (std::abs(ph.Jbt) == Jbt_Matching_Fixed_Scale && J.Control.Irf(p, i) == 0 && J.Control.Job(i) >= 2) {
      pcr::Content_Error(J,
          {"  ERROR: You are trying to perform a calculation of intensities without atoms for phase " +
               i2(p) + " and pattern #" + i2(i),
           "  Introduce atoms or, if you have experimental data, just do a Profile Matching refinement!!! "});
      return false;
    }
    if (!pcr::Find_Fmt(J, "fffffff", f)) return false;
    for (int c = 1; c <= 3; ++c) J.Reader.Pref_Axis(p, i, 1, c) = f.f(c - 1);
    J.Reader.Brind(p, i) = f.f(3);
    J.Reader.RMua(p, i) = f.f(4);
    J.Reader.RMub(p, i) = f.f(5);
    J.Reader.RMuc(p, i) = f.f(6);
  }
  return true;
}

// Adjustments of the flags read.
bool adjust_phase_flags(job::Refinement_Job& J, int p, int third) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  ph.Mom = third;
  // Adjustments.
  if (std::abs(ph.Jbt) == Jbt_Symmetry_Modes) {
    std::string& n = J.Control.Phase_Name(p);
    const std::size_t at = n.find("VARY xyz");
    if (at != std::string::npos) n.replace(at, 8, "        ");
    if (n.find("FIX xyz") == std::string::npos) {
      const std::string t = fixfmt::trimmed(n);
      // A long name keeps the whole "FIX xyz" past 164 characters: cut there, the name would
      // lose the words that fix the coordinates, and they would be refined with the modes that
      // already give them (a wrong result).
      if (t.size() <= 30) n = fixfmt::pad(t, 31) + "FIX xyz";
      else n = t + " FIX xyz";
    }
  }
  if (ph.Isy == -2 && ph.Jbt == -Jbt_Magnetic) ph.Jbt = Jbt_Magnetic;
  if (std::abs(ph.Jbt) != Jbt_Magnetic && std::abs(ph.Jbt) != Jbt_Magnetic_User_Model) {
    ph.Ang = third;
    ph.Mom = 0;
  } else {
    ph.Ang = 0;
  }
  if (std::abs(ph.Jbt) == Jbt_Matching_Variable_Scale) {
    Apply_Hkl_File_Commands(J, p);
    if (J.Reader.Pcr_Error != 0) return false;
  }
  return true;
}

// The atoms of all phases share one table.
bool check_atom_count(job::Refinement_Job& J, int p) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  long long before = 0;
  for (int k = 1; k < p; ++k) before += J.Control.Phase_Flags(k).Nat;
  // A negative count would move the atoms of every later phase onto those of the earlier ones
  // (they are placed by the sum of the counts before them): their atoms would be misread.
  if (ph.Nat < 0) {
    pcr::Content_Error(J, {" Number of atoms (Nat) of phase " + i3(p) + ":" + fixfmt::I(ph.Nat, 6) +
                        " (it must be 0 or more)"});
    return false;
  }
  if (before + ph.Nat > NATS) {
    pcr::Content_Error(J, {" Too many atoms: phase " + i3(p) + " brings the total to " +
                        std::to_string(before + ph.Nat) + ", the limit is " +
                        std::to_string(NATS)});
    return false;
  }
  return true;
}

// The per-pattern values of the phase, the restraint switch and the propagation vectors.
bool adjust_pattern_values(job::Refinement_Job& J, int p) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  for (int i = 1; i <= J.Control.Pattern_Count; ++i) {
    if (J.Reader.Int_Data(i) != 0) J.Control.Irf(p, i) = 4;
    if (std::abs(J.Control.Irf(p, i)) == 4 || J.Control.Cry == Cry_Single_Crystal) J.Reader.Any_Integrated_Phase = true;
    if (std::abs(ph.Jbt) == Jbt_Magnetic && J.Control.Irf(p, i) == -4) J.Control.Irf(p, i) = 4;
    if (std::abs(J.Control.Irf(p, i)) != 4 && J.Control.Cry != Cry_Powder_Refinement && J.Control.Cry != Cry_Single_Crystal) J.Control.Irf(p, i) = 4;
    if (std::abs(J.Reader.Pref_Axis(p, i, 1, 1)) + std::abs(J.Reader.Pref_Axis(p, i, 1, 2)) +
            std::abs(J.Reader.Pref_Axis(p, i, 1, 3)) < 0.01)
      J.Reader.Pref_Axis(p, i, 1, 3) = 1.0;
    if (ph.Sol == 1 && J.Control.Irf(p, i) == 1) J.Control.Fou(i) = 0;
    if (std::abs(J.Control.Irf(p, i)) == 4 || J.Control.Cry == Cry_Single_Crystal) {
      ph.Sol = 0;
      if (std::abs(J.Control.Irf(p, i)) == 4 && J.Reader.RMua(p, i) < 1.0e-5) J.Reader.RMua(p, i) = 1.0;
    }
    if (J.Reader.Brind(p, i) < 1.0e-15) J.Reader.Brind(p, i) = 1.0;
    if (J.Control.Phase_Npr(p, i) == 0) J.Control.Phase_Npr(p, i) = J.Control.Npr(i);
    if (J.Control.Jtyp(p, i) == 0 && ph.More == 0) J.Control.Jtyp(p, i) = J.Control.Job(i);
  }
  if (ph.Dis != 0 || ph.Mom != 0 || ph.Ang != 0) J.Reader.Restraints_Present = true;
  if (ph.Nvk < 0) {
    J.Control.Minus_K_Flag(p) = "Y";
    ph.Nvk = -ph.Nvk;
  } else {
    J.Control.Minus_K_Flag(p) = "N";
  }
  // More vectors than the table of propagation vectors holds would be read past its end.
  if (ph.Nvk > Max_Prop_Vectors) {
    pcr::Content_Error(J, {" Too many propagation vectors (Nvk):" + fixfmt::I(ph.Nvk, 4) +
                        " in phase " + i2(p) + ", the limit is " + std::to_string(Max_Prop_Vectors)});
    return false;
  }
  return true;
}

// Distance and bond-valence lines.
bool read_distance_lines(job::Refinement_Job& J, int p) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  Fields f;
  if (ph.More != 0 && (ph.Jdi == 3 || ph.Jdi == 4)) {
    if (!pcr::Find_Fmt(J, "ff3", f)) return false;
    J.Control.Max_dst(p) = f.f(0);
    J.Control.Max_Angle_Dist(p) = f.f(1);
    J.Reader.Bvs_Flag(p) = su::u_case(f.t(2));
    if (J.Reader.Bvs_Flag(p) == "BVS") {
      if (!pcr::Find_Fmt(J, "iif", f)) return false;
      J.Reader.N_Cations(p) = f.i(0);
      J.Reader.N_Anions(p) = f.i(1);
      J.Reader.Bvs_Tolerance(p) = f.f(2);
      // The names are kept for 16 species of each kind: a larger count would store names, and
      // later sum bond valences, past the end of those tables.
      if (J.Reader.N_Cations(p) < 0 || J.Reader.N_Cations(p) > 16 || J.Reader.N_Anions(p) < 0 || J.Reader.N_Anions(p) > 16) {
        pcr::Content_Error(J, {" Too many bond-valence species in phase " + i2(p) +
                            " (at most 16 cations and 16 anions)"});
        return false;
      }
      // A count of 0 takes no names line: such a line would be blank, and blank lines are skipped,
      // so reading one would take the next line of the file (the space group) for names.
      if (J.Reader.N_Cations(p) > 0) {
        if (!pcr::Find_Fmt(J, "4444444444444444", f)) return false;
        for (int k = 1; k <= J.Reader.N_Cations(p); ++k) J.Reader.Cations(k, p) = f.t(k - 1);
      }
      if (J.Reader.N_Anions(p) > 0) {
        if (!pcr::Find_Fmt(J, "4444444444444444", f)) return false;
        for (int k = 1; k <= J.Reader.N_Anions(p); ++k) J.Reader.Anions(k, p) = f.t(k - 1);
      }
    }
  }
  return true;
}

// The space-group line, and the group built from it when the phase gives no operators.
bool read_space_group_line(job::Refinement_Job& J, int p, std::string& symbol) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  std::string line;
  std::string marker;
  for (;;) {
    if (!pcr::Read_Line(J, line)) {
      J.Reader.Pcr_Error = 100;
      J.Reader.Pcr_Messages.push_back("  Error reading the space group symbol of phase " + i2(p));
      return false;
    }
    pcr::Debug_Echo(J, line);
    const std::string l = pcr::Left(line.substr(0, 512));
    symbol = l.substr(0, 20);
    marker = l.size() > 20 ? l.substr(20, 10) : std::string();
    if (!pcr::Starts_With(symbol, "!")) break;
  }
  const std::size_t lt = symbol.find('<');
  if (lt != std::string::npos) symbol = symbol.substr(0, lt);
  symbol = fixfmt::trimmed(symbol);
  for (std::size_t k; (k = symbol.find("  ")) != std::string::npos;) symbol.erase(k, 1);
  const int ajbt = std::abs(ph.Jbt);
  if (ajbt == Jbt_Matching_Variable_Scale) Apply_Hkl_File_Space_Group(J, p, symbol);
  if (ajbt == Jbt_Matching_Fixed_Scale) {
    J.Control.Ias = 1;
    if (J.Control.Dum == 0) J.Control.Dum = 1;
    J.Reader.Mag_Symmetry_Below(p) = 0;
  } else if (ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Modulated) {
    J.Reader.Mag_Symmetry_Below(p) = marker.find("Mag") < 8 ? 1 : 0;
  } else {
    J.Reader.Mag_Symmetry_Below(p) = 0;
  }
  if (ph.Isy != 0) {
    J.Reader.Symmetry_Source(p) = 2;
  } else {
    sym::init_err_symm();
    std::string hm = symbol;
    if (su::u_case(hm.substr(0, 4)) == "HALL") {
      J.Reader.Symmetry_Source(p) = 1;
      hm = pcr::Trim(hm.substr(4));
      symbol = hm;
      sym::Set_SpaceGroup(hm, J.Control.Phase_Space_Groups(p), nullptr, std::nullopt, "HAL");
    } else {
      J.Reader.Symmetry_Source(p) = 0;
      sym::Set_SpaceGroup(hm, J.Control.Phase_Space_Groups(p));
    }
    // An unknown symbol fails here rather than leaving an empty or stale group.
    if (sym::Symm_Error || hm.empty()) {
      pcr::Content_Error(J, {" Unknown space group: \"" + hm + "\" of phase " + i2(p) + " " +
                          fixfmt::trimmed(sym::Symm_Error_Text).substr(0, 80)});
      sym::init_err_symm();
      return false;
    }
    ph.Nsym = J.Control.Phase_Space_Groups(p).Num_Ops;
  }
  return true;
}

}  // namespace

void Read_Pcr_Phase(job::Refinement_Job& J, int p, int& nat) {
  if (!read_name_line(J, p)) return;
  if (!read_command_block(J, p)) return;
  // Phase flag lines.
  int third = 0;
  const bool single = J.Control.Pattern_Count == 1 && J.Reader.Single_Layout;
  if (!(single ? read_single_layout_flags(J, p, third) : read_multi_layout_flags(J, p, third))) return;
  if (!adjust_phase_flags(J, p, third)) return;
  nat = J.Control.Phase_Flags(p).Nat;
  if (!check_atom_count(J, p)) return;
  if (!adjust_pattern_values(J, p)) return;
  if (!read_distance_lines(J, p)) return;
  std::string symbol;
  if (!read_space_group_line(J, p, symbol)) return;
  J.Control.Spg_Symbol(p) = symbol;
  J.Reader.Cen_Lat_Factor_Sq(p) = 1;
  J.Reader.Cen_Lat_Factor(p) = 1.0;
  Read_Pcr_Basis_Functions(J, p, symbol);
}

namespace {

struct Op_Matrix {
  std::array<std::array<int, 3>, 3> rot{};
  double phase = 0.0;
};

// Signed number of a magnetic or displacement matrix in the rotation table (1..36); a matrix
// that is not there gives the library's message and 0.
int matrix_code(job::Refinement_Job& J, const std::array<std::array<int, 3>, 3>& rot) {
  int code = 0;
  sym::init_err_symm();
  sym::searchop(rot, 1, 36, code);
  if (sym::Symm_Error) {
    Write_Message(J, sym::Symm_Error_Text);
    sym::init_err_symm();
  }
  return code;
}

// The next line read directly, in 512 characters; comment lines ("!" in column 1) before it are
// passed over and kept with the stored lines when keep_comments.
bool symmetry_line(job::Refinement_Job& J, int p, std::string& line, bool keep_comments) {
  for (;;) {
    if (!pcr::Read_Line(J, line)) {
      pcr::Content_Error(J, {" Error reading the symmetry operators of phase " + fixfmt::I(p, 2)});
      return false;
    }
    pcr::Debug_Echo(J, line);
    line = line.substr(0, 512);
    if (!pcr::Starts_With(line, "!")) return true;
    if (keep_comments) J.Reader.Sym_Lines(p).push_back(line.substr(0, 256));
  }
}

// A text moment operator ("MSYM u,v,w, phase"): the matrix by the library routine, the phase
// as the real after the last comma (the routine takes it as an integer sign).
Op_Matrix text_matrix(const std::string& line) {
  Op_Matrix m;
  int sign = 0;
  sym::read_msymm(line, m.rot, sign, false);
  sym::init_err_symm();
  const std::size_t c = line.rfind(',');
  std::vector<double> v;
  if (c != std::string::npos && pcr::Read_Reals(line.substr(c + 1), 1, v) == 1) m.phase = v[0];
  return m;
}

// The lines that follow an operator: basis functions (BASR, BASI) in basis mode, else the
// displacement matrices of a |Jbt| = 15 phase and the magnetic matrices of a magnetic phase.
bool read_operator_matrices(job::Refinement_Job& J, int p, bool basis, std::vector<Op_Matrix>& dep, std::vector<Op_Matrix>& mag,
                            std::vector<std::vector<std::array<double, 3>>>& basr,
                            std::vector<std::vector<std::array<double, 3>>>& basi) {
  const Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const bool magnetic = is_magnetic(ph.Jbt);
  std::string line;
  if (ph.Isy < 0 && basis) {
    const int nb = ph.N_Bas;
    for (int k = 1; k <= std::abs(ph.MagMat); ++k)
      for (int part = 0; part < (ph.MagMat < 0 ? 2 : 1); ++part) {
        if (!symmetry_line(J, p, line, false)) return false;
        J.Reader.Sym_Lines(p).push_back(line.substr(0, 256));
        std::vector<double> v;
        const std::string text = line.size() > 4 ? line.substr(4) : std::string();
        if (pcr::Read_Reals(text, 3 * nb, v) < 3 * nb) {
          pcr::Content_Error(J, {std::string(part == 0 ? " Error Reading BASR!" : " Error Reading BASI!") +
                              " ...less Basis Functions than asked. Phase: " + fixfmt::I(p, 2)});
          return false;
        }
        std::vector<std::array<double, 3>> vectors;
        for (int b = 0; b < nb; ++b) vectors.push_back({v[3 * b], v[3 * b + 1], v[3 * b + 2]});
        (part == 0 ? basr : basi).push_back(std::move(vectors));
      }
    return true;
  }
  // A negative count reads no lines.
  const int ndep = std::abs(ph.Jbt) == Jbt_Modulated ? std::max(0, ph.DepMat) : 0;
  const int nmag = magnetic ? std::max(0, ph.MagMat) : 0;
  for (int k = 0; k < ndep + nmag; ++k) {
    Op_Matrix m;
    if (ph.Isy < 0) {
      if (!symmetry_line(J, p, line, true)) return false;
      J.Reader.Sym_Lines(p).push_back(line.substr(0, 256));
      m = text_matrix(line);
    } else {
      Fields f;
      if (!pcr::Find_Fmt(J, "IIIIIIIIIF", f)) return false;
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m.rot[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f.i(3 * r + c);
      m.phase = f.f(9);
    }
    (k < ndep ? dep : mag).push_back(m);
  }
  return true;
}

// Time-reversal symbols of a magnetic space group given by its symbol: one per operator, one
// more for the inversion; each operator gets one magnetic matrix, its own rotation times the
// symbol.
void read_time_reversal(job::Refinement_Job& J, int p) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  ph.MagMat = 1;
  // Up to 49 symbols (48 operators and the inversion), 25 on a line: the lines are read until
  // the count is reached, so that no operator after the 25th is left without its symbol (and
  // with a zero magnetic matrix).
  const int n = std::min(ph.Nsym + (ph.Cen != 1 ? 1 : 0), 49);
  for (int k = 0; k < n;) {
    Fields f;
    if (!pcr::Find_Fmt(J, std::string(25, 'i'), f)) return;
    for (int i = 0; i < 25 && k < n; ++i, ++k) {
      if (f.i(i) == 0) {
        pcr::Content_Error(J, {" Error Reading time reversal symbols! ...please provide +1 or -1 for the first " +
                            fixfmt::I(n, 2) + " symmetry operators"});
        return;
      }
      ph.Time_Reversal[static_cast<std::size_t>(k)] = f.i(i);
    }
  }
  Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(p);
  for (int j = 1; j <= ph.Nsym && j <= Max_Phase_Ops; ++j) {
    md.MagMat_Code[static_cast<std::size_t>(j - 1)][0] = ph.Time_Reversal[static_cast<std::size_t>(j - 1)] * std::abs(J.Reader.Sym_Op_Code(j, p));
    md.MagMat_Phase[static_cast<std::size_t>(j - 1)][0] = 0.0;
  }
  // The set-up announces that the magnetic symmetry is given by time reversal.
  J.Control.Time_Reversal_Used(p) = 1;
}

}  // namespace

void Read_Pcr_Basis_Functions(job::Refinement_Job& J, int p, const std::string& spg_symbol) {
  Phase_Flags_Type& ph = J.Control.Phase_Flags(p);
  const bool magnetic = is_magnetic(ph.Jbt);
  Fields f;
  std::vector<std::array<double, 3>> lattice;
  if (ph.Isy == 0) {
    const sym::SpaceGroup_Type& g = J.Control.Phase_Space_Groups(p);
    std::string laue = g.Laue;
    ph.Laue = sym::get_laue_num(laue);
    ph.Cen = std::max(1, g.Centred);
    ph.MagMat = 0;
    ph.DepMat = 0;
    const int nlat = std::max(1, g.Num_Lattice);
    for (int v = 0; v < nlat && v < 12; ++v) lattice.push_back(g.Lattice_Trans[static_cast<std::size_t>(v)]);
    J.Reader.Cen_Lat_Factor(p) = static_cast<double>(nlat * ph.Cen);
    J.Reader.Cen_Lat_Factor_Sq(p) = nlat * ph.Cen * nlat * ph.Cen;
    int nstored = 0;
    for (int j = 0; j < g.Multiplicity && j < static_cast<int>(g.Ops.size()); ++j) {
      const auto& op = g.Ops[static_cast<std::size_t>(j)];
      const int code = rotation_code(op.Rotation, g.Hexagonal);
      if (j > 0 && nlat > 1) {
        store_operator(J, p, code, op.Translation, lattice, nstored);
      } else {
        store_operator(J, p, code, op.Translation, {}, nstored);
      }
    }
    int kept = 0;
    for (int s = 1; s <= nstored; ++s) {
      if (ph.Cen == 2 && J.Reader.Sym_Op_Code(s, p) < 0) continue;
      ++kept;
      J.Reader.Sym_Op_Code(kept, p) = J.Reader.Sym_Op_Code(s, p);
      for (int c = 1; c <= 3; ++c) J.Reader.Sym_Op_Trans(c, kept, p) = J.Reader.Sym_Op_Trans(c, s, p);
    }
    ph.Nsym = kept;
    if ((std::abs(ph.Jbt) == Jbt_Crystal_Magnetic || std::abs(ph.Jbt) == Jbt_Modulated) && J.Reader.Mag_Symmetry_Below(p) == 1)
      read_time_reversal(J, p);
    return;
  }
  // Explicit operators.
  const int ajbt = std::abs(ph.Jbt);
  const bool basis = ph.Isy == -2 && magnetic;
  if (ajbt == Jbt_Modulated) {
    if (!pcr::Find_Fmt(J, "iiiii", f)) return;
    ph.DepMat = f.i(3);
    ph.MagMat = f.i(4);
  } else if (ph.Isy == -2) {
    if (!pcr::Find_Fmt(J, "iiiii", f)) return;
    ph.MagMat = f.i(3);
    ph.N_Bas = f.i(4);
    Fields b;
    if (!pcr::Find_Fmt(J, "iiiiiiiiiiii", b)) return;
    // A phase holds at most 12 basis functions: a thirteenth would be read into an indicator
    // and vectors that do not exist (a read out of range).
    if (ph.N_Bas > 12) {
      pcr::Content_Error(J, {" Number of basis functions (N_Bas) above 12 in phase " + i2(p)});
      return;
    }
    for (int k = 0; k < ph.N_Bas; ++k) ph.Basis_Imag[static_cast<std::size_t>(k)] = b.i(k);
  } else {
    if (!pcr::Find_Fmt(J, "iiii", f)) return;
    ph.MagMat = f.i(3);
    ph.DepMat = 0;
  }
  ph.Nsym = f.i(0);
  ph.Cen = f.i(1);
  ph.Laue = f.i(2);
  if (basis) {
    int total = std::abs(ph.MagMat);
    for (int q = 1; q < p; ++q) total += std::abs(J.Control.Phase_Flags(q).MagMat);
    if (total > 9) {
      pcr::Content_Error(J, {" Too many irreducible representations. Phase: " + i3(p)});
      return;
    }
  }
  if (!magnetic) ph.MagMat = 0;
  if (ajbt != Jbt_Modulated) ph.DepMat = 0;
  if (ph.MagMat > 8) {
    pcr::Content_Error(J, {" Too many magnetic rotation matrices in phase " + i2(p)});
    return;
  }
  if (ph.DepMat > 8) {
    pcr::Content_Error(J, {" Too many atomic shifts rotation matrices in phase " + i2(p)});
    return;
  }
  sym::latsym(spg_symbol);
  const sym::Work_Lattice_Type decoded = sym::work_lattice();
  const int nlat = std::max(1, decoded.Work_Num_Lattice);
  // Without magnetic matrices the lattice counts in the factor only: the listed operators are
  // kept as they are (no centring copy is looked for). With them the factor is the lattice's
  // and an operator that is a centring copy of an earlier one is left out.
  if (ph.MagMat == 0) {
    J.Reader.Cen_Lat_Factor(p) = static_cast<double>(nlat * ph.Cen);
    J.Reader.Cen_Lat_Factor_Sq(p) = nlat * ph.Cen * nlat * ph.Cen;
  } else {
    J.Reader.Cen_Lat_Factor(p) = static_cast<double>(nlat);
    J.Reader.Cen_Lat_Factor_Sq(p) = nlat * nlat;
    for (int v = 0; v < nlat && v < 12; ++v) lattice.push_back(decoded.Work_Lattice_Trans[static_cast<std::size_t>(v)]);
  }
  J.Reader.Basis_Functions(p).clear();
  const bool hexagonal = ph.Laue >= 8 && ph.Laue <= 12;
  std::vector<std::string> texts;
  bool generators = false;
  int nstored = 0;
  std::string line;
  for (int j = 1; j <= ph.Nsym; ++j) {
    std::array<std::array<int, 3>, 3> rot{};
    std::array<double, 3> tr{};
    if (ph.Isy < 0) {
      for (;;) {
        if (!pcr::Read_Line(J, line)) {
          pcr::Content_Error(J, {" Error reading the symmetry operators of phase " + i2(p)});
          return;
        }
        pcr::Debug_Echo(J, line);
        if (!pcr::Starts_With(line, "!")) break;
      }
      line = line.substr(0, 512);
      J.Reader.Sym_Lines(p).push_back(line.substr(0, 256));
      if (j == 1 && (pcr::Starts_With(line, "gen") || pcr::Starts_With(line, "GEN")))
        generators = true;
      const std::string op = line.size() > 5 ? line.substr(5) : std::string();
      sym::init_err_symm();
      sym::read_xsym(op, 1, rot, tr);
      // An operator text that does not parse gives no rotation: taken as it came out, the
      // phase's structure factors would be summed over a wrong operator (a plainly wrong result).
      if (sym::Symm_Error) {
        pcr::Content_Error(J, {" Wrong symmetry operator: " + pcr::Trim(op).substr(0, 60) +
                            " in phase " + i2(p)});
        sym::init_err_symm();
        return;
      }
      // The table takes the operator without the blanks around it: cut to 80 characters as it
      // stands, an operator written after many blanks would reach the space group as a blank
      // text and the group would not be the one the lines give (a plainly wrong result).
      texts.push_back(pcr::Trim(op).substr(0, 80));
    } else {
      if (!pcr::Find_Fmt(J, "iiifiiifiiif", f)) return;
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
          rot[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = f.i(4 * r + c);
        tr[static_cast<std::size_t>(r)] = f.f(4 * r + 3);
      }
      std::string t;
      sym::get_symsymbi(rot, tr, t, 80);
      texts.push_back(t);
    }
    std::vector<Op_Matrix> dep, mag;
    std::vector<std::vector<std::array<double, 3>>> basr, basi;
    if (!read_operator_matrices(J, p, basis, dep, mag, basr, basi)) return;
    const int before = nstored;
    if (store_operator(J, p, rotation_code(rot, hexagonal), tr, j > 1 ? lattice : decltype(lattice){},
                       nstored) && nstored > before) {
      Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(p);
      const auto at = static_cast<std::size_t>(nstored - 1);
      for (std::size_t k = 0; k < dep.size() && k < 8; ++k) {
        md.Dep_Rot[at][k] = matrix_code(J, dep[k].rot);
        md.Dep_Phase[at][k] = dep[k].phase;
      }
      for (std::size_t k = 0; k < mag.size() && k < 8; ++k) {
        md.MagMat_Code[at][k] = matrix_code(J, mag[k].rot);
        md.MagMat_Phase[at][k] = mag[k].phase;
      }
      if (basis) J.Reader.Basis_Functions(p).push_back({std::move(basr), std::move(basi)});
    }
  }
  sym::init_err_symm();
  sym::Set_SpaceGroup(spg_symbol, J.Control.Phase_Space_Groups(p), &texts, static_cast<int>(texts.size()),
                      generators ? "GEN" : "FIX");
  // Operators that build no group leave the phase with an empty one: read on, its reflections
  // and structure factors would be computed over no operator at all, and the run would end as
  // if the file were sound (a plainly wrong result).
  if (sym::Symm_Error) {
    pcr::Content_Error(J, {" The symmetry operators of phase " + i2(p) + " give no space group: " +
                        fixfmt::trimmed(sym::Symm_Error_Text).substr(0, 80)});
    sym::init_err_symm();
    return;
  }
  ph.Nsym = nstored;
}

}  // namespace tavrel
