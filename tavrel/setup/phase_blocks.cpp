// Phase listings beside the nuclear structure: notes on the model and the observations, data
// kinds and the magnetic-domain file, soft constraints, symmetry modes, further atom lines, size
// and strain models, time-of-flight and shape parameters, integrated data, the tables of
// magnetic, nuclear-and-magnetic and rigid-body phases, and the symmetry file.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/free_format.h"
#include "tavrel/setup_listings/setup_listings.h"
#include "tavrel/setup_listings/symmetry_listing.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::E;
using fixfmt::F;
using fixfmt::I;
using fixfmt::pad;
using fixfmt::trimmed;
namespace symm = KSX_Crystallographic_Symmetry;

namespace {

double pv(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Value(ph, s, p); }
double pc(job::Refinement_Job& J, int ph, int s, int p) { return J.Control.Phase_Pattern_Params.Code(ph, s, p); }
double av(job::Refinement_Job& J, int a, int s) { return J.Control.Atom_Params.Value(a, s); }
double ac(job::Refinement_Job& J, int a, int s) { return J.Control.Atom_Params.Code(a, s); }

std::string phase_values(job::Refinement_Job& J, int ph, int p, std::initializer_list<int> slots, int w, int d) {
  std::string l;
  for (int s : slots) l += F(pv(J, ph, s, p), w, d);
  return l;
}
std::string phase_run(job::Refinement_Job& J, int ph, int p, int first, int n, int w, int d, bool codes = false) {
  std::string l;
  for (int s = first; s < first + n; ++s) l += F(codes ? pc(J, ph, s, p) : pv(J, ph, s, p), w, d);
  return l;
}
// Atom slots in the given order, values or codes, Fw.d each.
std::string atom_slots(job::Refinement_Job& J, int a, std::initializer_list<int> slots, int w, int d, bool codes) {
  std::string l;
  for (int s : slots) l += F(codes ? ac(J, a, s) : av(J, a, s), w, d);
  return l;
}
std::string atom_run(job::Refinement_Job& J, int a, int first, int n, int w, int d, bool codes) {
  std::string l;
  for (int s = first; s < first + n && s <= NAT_P; ++s) l += F(codes ? ac(J, a, s) : av(J, a, s), w, d);
  return l;
}

const std::string Blank17(17, ' ');

std::pair<int, int> atom_range(job::Refinement_Job& J, int ph) {
  const int before = code_places::atoms_before(J, ph);
  return {before + 1, std::min(before + J.Control.Phase_Flags(ph).Nat, NATS)};
}

// Site multiplicity and occupation ratio of an atom, as for the nuclear table. A group or a site
// without a multiplicity (nothing to divide by) leaves the ratio 0 rather than infinite.
void set_site(job::Refinement_Job& J, int a, int ph) {
  const symm::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(ph);
  const double M = spg.Multiplicity > 0 ? spg.Multiplicity : 1.0;
  J.Control.Atom_Mult(a) = symm::get_multip_pos({av(J, a, 1), av(J, a, 2), av(J, a, 3)}, spg);
  J.Setup.Occ_Ratio(a) = J.Control.Atom_Mult(a) > 0 ? av(J, a, Slot_Occ) / (J.Control.Atom_Mult(a) / M) : 0.0;
}

std::string phase_number(int ph) { return I(ph, 2); }

}  // namespace

// ---- Notes of a phase ----

void Write_Phase_Files_Note(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (f.More == 0) return;
  const char* text = nullptr;
  if (f.Jvi == 1) text = " => Schakal File (*.sch) is output for phase:";
  else if (f.Jvi == 2) text = " => STRUPLO File (*.sch) is output for phase:";
  else if (std::abs(f.Jvi) == 11 || std::abs(f.Jvi) == 12) text = " => Clusters of overlapped reflections is output for phase:";
  if (text != nullptr) both(trimmed(text) + phase_number(ph));
}

void Write_Data_Kind(job::Refinement_Job& J, int ph, int p) {
  switch (J.Control.Jtyp(ph, p)) {
    case 0: both("    X-ray diffraction data"); break;
    case 1: both("    Neutron diffraction data"); break;
    case -1: both("    Neutron T.O.F. diffraction data"); break;
    case 4: both("    Electron diffraction data"); break;
    default: break;
  }
}

void Write_Phase_Notes(job::Refinement_Job& J, int ph, int p) {
  Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const std::string n = phase_number(ph);
  if (std::abs(J.Control.Irf(ph, p)) == 4) {
    f.Str = 0;
    both(" => Integrated intensities or Flipping Ratios as observations for phase: " + n);
    if (J.Control.Irf(ph, p) == -4) both("    Partial Structure Factors, Fp=A+iB, read from file");
  }
  if (f.Jbt == Jbt_Crystal_Structure) {
    out(" => Crystal Structure Refinement");
    sum(" => Crystal Structure Refinement for phase:" + n);
  }
  static const char* const axis_text[3] = {"along a: x-coordinates", "along b: y-coordinates",
                                           "along c: z-coordinates"};
  const int axis = J.Reflections.Layer_Axis(ph);
  if (axis >= 1 && axis <= 3) {
    const std::string t = std::string(" => Layered structure ") + axis_text[axis - 1] +
                          " in Angstroms trasformed to fractional ";
    out(t);
    sum(t + "for phase:" + n);
  }
  const int jbt = f.Jbt;
  if (std::abs(jbt) == Jbt_Rigid_Body) {
    out(" => Structural model: Rigid-Body refinement");
    sum(" => Rigid-Body refinement for phase:" + n);
    Write_Rigid_Body_Banner(ph, true);
  }
  if (std::abs(jbt) == Jbt_Symmetry_Modes) {
    out(" => Structural model: Structure refinement in terms of amplitudes of symmetry modes");
    sum(" => Structure refinement in terms of amplitudes of symmetry modes for phase:" + n);
  }
  if (jbt == Jbt_Magnetic) {
    out(" => Magnetic Structure Refinement");
    sum(" => Magnetic Structure Refinement for phase:" + n);
  }
  if (jbt == -Jbt_Magnetic) {
    out(" => Magnetic Structure Refinement (Spherical)");
    sum(" => Magnetic Structure Refinement (Spherical) for phase:" + n);
  }
  if (std::abs(jbt) == Jbt_Modulated) out(" => Modulated structure description");
  if (std::abs(jbt) == Jbt_Crystal_Magnetic || std::abs(jbt) == Jbt_Modulated) {
    const std::string t = jbt < 0 ? " => Crystal+Magnetic(Spherical) Structure or Magnetic Form-Factor Refinement"
                                  : " => Crystal+Magnetic Structure or Magnetic Form-Factor Refinement";
    out(t);
    sum(t + " for phase:" + n);
  }
  if (f.Hel == 1) {
    out(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
    out("    ( -> M3(imag) or Phi(imag) is calculated to satisfy u.v=0 )");
    sum(" => Fourier coefficients: S=1/2 (m1 u+ i m2 v), with u.v=0");
  } else if (f.Hel == 2) {
    out(" => Multi Helical structure described in real space");
    out("    Parameters/atom: Mr, Mi, Chi, Phi, Theta, Phase (Chi & Phase should not be refined simultaneously)");
    out("    Fourier coefficients: Sk=1/2 (Mr u + i Mi v) exp{-2pii Phase}");
    out("    The angles Chi,Phi,Theta correspond to the orientation of the orthonormal frame (u,v,w)");
    out("    The moment amplitudes Mr and Mi should be equal for a circular enveloppe helix");
    sum(" => Multi Helical structure described in real space: Mr, Mi, Chi, Phi, Theta, Phase ");
  }
  if (std::abs(jbt) == Jbt_Magnetic_User_Model) {
    out(" => Magnetic model provided by user");
    sum(" => Magnetic model provided by user for phase:" + n);
    Write_Conical_Comments(ph);
  }
  if (J.Control.Time_Reversal_Used(ph) == 1) out(" => Time reversal operations used to describe magnetic symmetry");
}

void Write_Magnetic_Domains(job::Refinement_Job& J, int ph, int p) {
  const int index = J.Control.Phase_Flags(ph).MagDom_Set;
  if (index < 1 || index > Max_Magnetic_Domain_Sets) return;
  const Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(index);
  const int nd = std::clamp(d.Count, 0, Max_Magnetic_Domains);
  both(" => Magnetic Domains read for phase:" + phase_number(ph));
  if (d.Chiral) out("    Chirality domains are included for this phase");
  auto domain_lines = [&](auto&& write, bool row_values) {
    for (int k = 1; k <= nd; ++k) {
      if (d.Chiral)
        write("      Matrix of Magnetic Domain #:" + I(k, 2) + " -> Populations: " + F(d.Population(1, k), 12, 4) +
              F(d.Population(2, k), 12, 4) + "  Codes:" + F(d.Code(1, k), 12, 4) + F(d.Code(2, k), 12, 4));
      else
        write("      Matrix of Magnetic Domain #:" + I(k, 2) + " -> Population: " + F(d.Population(1, k), 12, 4) +
              "  Code:" + F(d.Code(1, k), 12, 4));
      for (int i = 1; i <= 3; ++i) {
        std::string l = std::string(20, ' ') + I(d.Rotation(i, 1, k), 4) + I(d.Rotation(i, 2, k), 4) + I(d.Rotation(i, 3, k), 4);
        if (row_values && d.Translated) l += F(d.Translation(i, k), 8, 4);
        write(l);
      }
    }
  };
  domain_lines([](const std::string& l) { out(l); }, false);
  if (J.Control.Hkl(p) != 10) return;
  // The magnetic-domain file: its head now, its rows during the first cycle.
  if (file_units::is_connected(Mdom_Unit)) file_units::close(Mdom_Unit);
  const std::string name = trimmed(J.Status.File_Names(0)) + "_mdom.hkl";
  if (Open_Output_Unit(J, Mdom_Unit, name, file_units::Mode::Write) != file_units::IO_OK) {
    const std::string reason = Open_Failure_Text(J, Mdom_Unit);
    Write_Message(J, " => Error opening file: " + name + reason);
    Write_Message_Stop(J, " => Error opening file: " + name + reason, true);
  }
  auto md = [](const std::string& l) { file_units::write_line(Mdom_Unit, fixfmt::trim_right(l)); };
  md(" => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:" + I(ph, 2));
  md(" => Calculations displayed only for the first cycle");
  std::string heading;
  if (d.Chiral) {
    md("  => Chirality domains are included for this phase");
    heading = "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain =";
  } else {
    heading = "  = h      k      l      F2mag                  F2-for each domain                    =";
  }
  domain_lines(md, true);
  file_units::write_line(Mdom_Unit, "   ");  // a line of three blanks, kept as it is
  const std::string rule = "  " + std::string(85, '=');
  md(rule);
  md(heading);
  md(rule);
  std::string labels(31, ' ');
  for (int k = 1; k <= nd; ++k) labels += "      D:" + I(k, 2);
  if (d.Chiral)
    for (int k = 1; k <= nd; ++k) labels += "     Ch:" + I(k, 2);
  // Labels end in a digit; without domains the line keeps its 31 blanks.
  file_units::write_line(Mdom_Unit, labels);
}

void Write_Matching_Notes(job::Refinement_Job& J, int ph, int p) {
  const int jbt = J.Control.Phase_Flags(ph).Jbt;
  const std::string n = phase_number(ph);
  if (std::abs(jbt) == Jbt_Matching_Fixed_Scale) {
    J.Control.Least_Squares_On = 0;
    out(" => Profile Matching (fixed scale)");
    sum(" => Profile Matching (fixed scale) for phase:" + n);
    out(jbt == Jbt_Matching_Fixed_Scale ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
  } else if (std::abs(jbt) == Jbt_Matching_Variable_Scale) {
    out(" => Profile Matching (variable scale)");
    sum(" => Profile Matching (variable scale) for phase:" + n);
    out(jbt == Jbt_Matching_Variable_Scale ? " => Input data if irf=2: Integrated Intensities" : " => Input data if irf=2: F(H)^2");
    if (J.Control.Irf(ph, p) != 2) {
      Write_Message_Num(J, "  Illegal JBT and IRF for phase:", ph, 0.0, 1);
      Write_Message(J, "  If ABS(JBT)=3 then IRF must be = 2");
      Write_Message_Stop(J, " Illegal JBT and IRF ", true);
    }
  }
  if (J.Control.Irf(ph, p) == 3) out(" => Reflection list & partial structure factors read from file");
}

// ---- Soft constraints ----

namespace {

std::string cubic_text(int k) {
  // Rotation parts of m-3m in the order of the general position; 25-48 are the negatives.
  static const char* const t[24] = {
      " x, y, z", "-x,-y, z", "-x, y,-z", " x,-y,-z", " z, x, y", " z,-x,-y", "-z,-x, y", "-z, x,-y",
      " y, z, x", "-y, z,-x", " y,-z,-x", "-y,-z, x", " y, x,-z", "-y,-x,-z", " y,-x, z", "-y, x, z",
      " x, z,-y", "-x, z, y", "-x,-z,-y", " x,-z, y", " z, y,-x", " z,-y, x", "-z, y, x", "-z,-y,-x"};
  std::string s = t[(k - 1) % 24];
  if (k > 24)
    for (std::size_t i = 0; i < s.size(); i += 3) s[i] = s[i] == '-' ? ' ' : '-';
  return "(" + s + ")";
}

std::string hexagonal_text(int k) {
  // Rotation parts of 6/mmm in the order of the general position; 13-24 are the negatives.
  static const char* const t[24] = {
      " x  ,   y, z", "  -y, x-y, z", "-x+y,-x  , z", "-x  ,  -y, z", "   y,-x+y, z", " x-y, x  , z",
      "   y, x  ,-z", " x-y,  -y,-z", "-x  ,-x+y,-z", "  -y,-x  ,-z", "-x+y,   y,-z", " x  , x-y,-z",
      "-x  ,  -y,-z", "   y,-x+y,-z", " x-y, x  ,-z", " x  ,   y,-z", "  -y, x-y,-z", "-x+y,-x  ,-z",
      "  -y,-x  , z", "-x+y,   y, z", " x  , x-y, z", "   y, x  , z", " x-y,  -y, z", "-x  ,-x+y, z"};
  return "(" + std::string(t[k - 1]) + ")";
}

}  // namespace

std::string Constraint_Operator_Text(int itnum) {
  if (std::abs(itnum) <= 24) {
    const int k = itnum > 0 ? itnum : 24 + std::abs(itnum);
    return k >= 1 && k <= 48 ? cubic_text(k) : std::string("(  ?  )");
  }
  const int k = itnum > 0 ? itnum - 24 : -12 - itnum;
  return k >= 1 && k <= 24 ? hexagonal_text(k) : std::string("(  ?  )");
}

void Write_Soft_Constraints(job::Refinement_Job& J, int ph) {
  const std::string n = I(ph, 3);
  auto op_line = [](int itnum, const std::array<double, 3>& t) {
    return "     (" + I(itnum, 2) + ") " + fixfmt::A(Constraint_Operator_Text(itnum), 14) + " + {" + F(t[0], 8, 4) +
           F(t[1], 8, 4) + F(t[2], 8, 4) + "}";
  };
  const auto& dist = J.Reader.Distance_Restraints(ph);
  const int ndis = std::min<int>(J.Control.Phase_Flags(ph).Dis, static_cast<int>(dist.size()));
  if (J.Control.Phase_Flags(ph).Dis != 0) {
    out("");
    out(" => Constraints on distances for phase" + n);
    out("");
    sum(" => Constraints on distances for phase" + n);
    for (int i = 0; i < ndis; ++i) {
      const Distance_Restraint& r = dist[static_cast<std::size_t>(i)];
      const std::string line = "    Distance between " + pad(r.Label1, 4) + " and " + pad(r.Label2, 4) + " is " +
                               F(r.Dist, 9, 5) + " with standard error: " + F(r.Sigma, 9, 5);
      out(line);
      out(" -> The following operation will be applied to the second atom:");
      out("    ITnum  Rotation part       Associated Translation");
      out(op_line(r.Rot, r.Trans));
      sum(line);
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  const auto& ang = J.Reader.Angle_Restraints(ph);
  const int nang = std::min<int>(J.Control.Phase_Flags(ph).Ang, static_cast<int>(ang.size()));
  if (J.Control.Phase_Flags(ph).Ang != 0) {
    out("");
    out(" => Constraints on angles for phase" + n);
    out("");
    sum(" => Constraints on angles for phase" + n);
    for (int i = 0; i < nang; ++i) {
      const Angle_Restraint& r = ang[static_cast<std::size_t>(i)];
      const std::string line = "    Angle between atoms " + pad(r.Label1, 4) + ", " + pad(r.Label2, 4) + " and " +
                               pad(r.Label3, 4) + " is " + F(r.Angle, 9, 5) + " with standard error: " + F(r.Sigma, 9, 5);
      out(line);
      out(" -> The following operation will be applied to the second and third atoms:");
      out("    ITnum  Rotation part       Associated Translation");
      out(op_line(r.Rot2, r.Trans2));
      out(op_line(r.Rot3, r.Trans3));
      sum(line);
    }
    sum("    (See output file *.OUT for symmetry details)");
  }
  const auto& mom = J.Reader.Moment_Restraints(ph);
  if (!mom.empty()) {
    out("");
    out(" => Constraints on magnetic moments for phase" + n);
    out("");
    sum(" => Constraints on magnetic moments for phase" + n);
    for (const Moment_Restraint& r : mom) {
      const std::string line = "    Moment of " + pad(r.Species, 2).substr(0, 2) + " is " + F(r.Moment, 8, 3) +
                               " with standard error: " + F(r.Sigma, 8, 5);
      both(line);
      both("");
    }
  }
}

// ---- Symmetry modes ----

void Write_Symmetry_Modes(job::Refinement_Job& J, int ph) {
  if (J.Control.Phase_Flags(ph).Jbt != Jbt_Symmetry_Modes) return;  // -6 is not listed
  const auto& vectors = J.Control.Phase_Model_Data(ph).Pol_Vectors;
  out("");
  out(" ==>  Polarisation Vectors of Symmetry Modes for each atom ");
  out("      Number of vector modes: " + I(static_cast<int>(vectors.size()), 4));
  out("");
  out(" NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff");
  auto vline = [](const Phase_Model_Data_Type::Polarisation_Vector& v) {
    return I(v.Nm, 8) + std::string(8, ' ') + pad(v.Atm, 6) + std::string(8, ' ') + pad(v.Irrep, 12) + "  " +
           F(v.V[0], 10, 6) + F(v.V[1], 10, 6) + F(v.V[2], 10, 6);
  };
  for (const auto& v : vectors) out(vline(v) + F(v.Coeff, 12, 6));
  const auto [first, last] = atom_range(J, ph);
  for (const auto& v : vectors) {
    bool found = false;
    for (int a = first; a <= last && !found; ++a) found = pad(J.Control.Atom_Label(a), 6) == pad(v.Atm, 6);
    if (found) continue;
    out("");
    out("  W A R N I N G! The following polarisation vector contribution not applied ");
    out(vline(v));
    out("  The atom label " + v.Atm + " is not in the asymmetric unit! ");
    Write_Message(J, "  W A R N I N G! The atom label " + v.Atm + " is not in the asymmetric unit! ");
  }
  const int modes = std::clamp(J.Control.Phase_Flags(ph).Furth, 0, MPAR - 97);
  out("");
  out(" ==>   Amplitudes of Symmetry Modes  ");
  out("       Number of independent modes: " + I(modes, 4));
  out("");
  out("   Amplitude_Name         Amplitude_value      Refinement_code     ");
  for (int i = 1; i <= modes; ++i)
    out("      " + pad(J.Control.Further_Param_Name(97 + i, ph), 14) + "   " + F(pv(J, ph, 97 + i, 1), 14, 6) +
        std::string(10, ' ') + F(pc(J, ph, 97 + i, 1), 10, 4));
}

// ---- Further atom lines ----

namespace {

void harmonics_lines(job::Refinement_Job& J, int a) {
  const int spc = J.Control.Atom_Spc(a);
  if (spc < 1 || spc > Max_Frame_Records) return;
  const Shape_Record& h = J.Control.Shape_Records(spc);
  const int n = std::clamp(h.Terms, 0, 12);  // the record holds the indices of 12 terms
  out("  Symmetry Adapted Spherical Harmonics: " + pad(h.Kind, 4) + "   Number of coefficients: " + I(h.Terms, 3));
  out("  Transformation matrix to local cartesian axes: ");
  for (int i = 0; i < 3; ++i)
    out(std::string(15, ' ') + F(h.Matrix[3 * i], 10, 4) + F(h.Matrix[3 * i + 1], 10, 4) + F(h.Matrix[3 * i + 2], 10, 4));
  const std::string kind = pad(h.Kind, 4);
  const bool ylmp = kind == "ylmp", klj = kind == "klj ";
  if (!ylmp && !klj) return;
  const std::string head = ylmp ? "  Indices of ylmp (l,m,p): " : "  Indices of Klj (l,j): ";
  std::string l = head;
  for (int k = 0; k < n; ++k) {
    if (k > 0 && k % 12 == 0) {
      out(l);
      l = std::string(head.size(), ' ');
    }
    const auto& ix = h.Index[static_cast<std::size_t>(k)];
    l += I(ix[0], 3) + I(ix[1], 3) + (ylmp ? I(ix[2], 3) : std::string()) + "  ";
  }
  out(l);
}

void betas(job::Refinement_Job& J, int a, int dc) {
  out(Blank17 + "Betas: " + atom_run(J, a, Slot_Beta, 6, 10, 5, false));
  out(Blank17 + "Codes: " + atom_run(J, a, Slot_Beta, 6, 10, dc, true));
}

}  // namespace

void Write_Atom_Extra_Lines(job::Refinement_Job& J, int a) {
  const int t = std::abs(J.Control.Atom_N_t(a));
  if (t == 2 || t == 5) betas(J, a, 5);
  if (t == 4) {
    // Fourteen form-factor parameters after the betas.
    for (int first : {19, 26}) {
      out(Blank17 + "Formf: " + atom_run(J, a, first, 7, 10, 5, false));
      out(Blank17 + "Codes: " + atom_run(J, a, first, 7, 10, 5, true));
    }
    if (trimmed(J.Control.Atom_Typ(a)) == "SASH") harmonics_lines(J, a);
  }
}

// ---- Size and strain ----

void Write_Size_Strain_Conditions(job::Refinement_Job& J, int ph, int p) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (f.Str > 1) return;
  const int s = f.Size_Model, t = f.Strain_Model;
  if (s != 0) {
    out(" => The " + I(s, 2) + "th model for size is used");
    out("");
    Write_Size_Model(s);
    if (std::abs(s) == 1) {
      out(" => Platelet(1) or Needle(-1) axis: " + F(J.Reader.Size_Axis(1, ph), 8, 4) + F(J.Reader.Size_Axis(2, ph), 8, 4) +
          F(J.Reader.Size_Axis(3, ph), 8, 4));
      out("");
    } else if (s <= -2 && s >= -9) {
      out(" => Size-Broadening hkl-conditions and corresponding size parameter (p=1000/D): ");
      for (int j = 1; j <= -s; ++j) {
        auto c = [&](int k) { return J.Reader.Size_Conditions(k, j, ph); };
        out("   " + I(c(1), 3) + "H + " + I(c(2), 3) + "K + " + I(c(3), 3) + "L = " + I(c(4), 3) + "n +/- " +
            I(c(5), 3) + " ; " + "   Size-param:" + F(pv(J, ph, 50 + j, p), 12, 5) + "  Code: " +
            F(pc(J, ph, 50 + j, p), 10, 3) + "  Additional condition:" + I(c(6), 3) + I(c(7), 3) + I(c(8), 3));
      }
    } else if (std::abs(s) >= 15 && std::abs(s) <= 22) {
      struct Block {
        const char* title;
        const char* columns;
        int n;
        const char* more;
        int extra;
      };
      static const Block blocks[8] = {
          {"    broadening for a monoclinic lattice (b-unique)",
           "    Y00        Y22+        Y22-       Y20         Y44+      Y44-", 6, "    Y42+       Y42-        Y40", 3},
          {"    broadening for a trigonal lattice (hexagonal setting)",
           "    Y00        Y20         Y40        Y43-        Y60       Y63       Y66+", 7, nullptr, 0},
          {"    broadening for a cubic lattice", "    K00        K41         K61        K62         K81 ", 5, nullptr, 0},
          {"    broadening for an orthorhombic lattice ",
           "    Y00        Y20         Y22+       Y40         Y42+      Y44+", 6, nullptr, 0},
          {"    broadening for a hexagonal lattice ",
           "    Y00        Y20         Y40        Y60         Y66+      Y66-", 6, nullptr, 0},
          {"    broadening for a trigonal lattice (hexagonal setting)",
           "    Y00        Y20         Y40        Y43+        Y43- ", 5, nullptr, 0},
          {"    broadening for a tetragonal lattice ",
           "    Y00        Y20         Y40        Y44+        Y44-      Y60", 6, "    Y64+       Y64-", 2},
          {"    broadening for a triclinic lattice ",
           "    Y00        Y20         Y21+       Y21-        Y22+      Y22-", 6, nullptr, 0}};
      const Block& b = blocks[std::abs(s) - 15];
      out(std::abs(s) == 17 ? " => Coefficients of Cubic Harmonics for anisotropic size "
                            : " => Coefficients of Spherical Harmonics for anisotropic size ");
      out(b.title);
      out(b.columns);
      out(phase_run(J, ph, p, 51, b.n, 11, 6));
      out(phase_run(J, ph, p, 51, b.n, 11, 4, true));
      if (b.more != nullptr) {
        out(b.more);
        out(phase_run(J, ph, p, 51 + b.n, b.extra, 11, 6));
        out(phase_run(J, ph, p, 51 + b.n, b.extra, 11, 4, true));
      }
    }
  }
  if (f.Str == 0 && t != 0) {
    out(" => The " + I(t, 2) + "th model for strain is used");
    out("");
    Write_Strain_Model(t);
    if (t == 7) {
      out(" => Microstrain axis: " + F(J.Reader.Strain_Axis(1, ph), 8, 4) + F(J.Reader.Strain_Axis(2, ph), 8, 4) +
          F(J.Reader.Strain_Axis(3, ph), 8, 4));
      out("");
    }
  }
}

// ---- Time of flight and shape conditions ----

void Write_Tof_Profile(job::Refinement_Job& J, int ph, int p) {
  std::string cell;
  for (int k = 1; k <= 6; ++k) cell += F(J.Control.Cell_Constants(ph, k, p), 9, 4);
  out("");
  out(" => Overall scale factor: " + E(pv(J, ph, 1, p), 14, 6));
  out(" => T.O.F. Extinction parameter: " + F(pv(J, ph, 17, p), 8, 4));
  out(" => Overall temperature factor: " + F(pv(J, ph, 2, p), 12, 5));
  out(" => T.O.F. Gaussian variances Sig-2, Sig-1, Sig-0: " + phase_values(J, ph, p, {3, 4, 5}, 12, 5));
  out(" => T.O.F. <Unused> Xt,Yt parameters: " + phase_values(J, ph, p, {15, 16}, 12, 4));
  out(" => T.O.F. Gaussian and <unused> Size parameters Z1,Z0  : " + phase_values(J, ph, p, {34, 51}, 12, 5));
  out(" => T.O.F. Lorentzian FWHM Gam-2, Gam-1, Gam-0: " + phase_values(J, ph, p, {46, 47, 48}, 12, 5));
  out(" => T.O.F. Lorentzian strain and size parameters (LStr,LSiz): " + phase_values(J, ph, p, {49, 50}, 12, 5));
  out(" => Direct cell parameters: " + cell);
  out(" => Preferred orientation parameters: " + phase_values(J, ph, p, {12, 13}, 8, 4));
  out(" => T.O.F. Peak shape parameter alpha0,beta0,alpha1,beta1/kappa: " + phase_values(J, ph, p, {14, 35, 36, 37}, 12, 5));
  out(" => Strain parameters s2,s1,s0: " + phase_values(J, ph, p, {18, 19, 20}, 12, 5));
  out("");
  if (J.Control.Phase_Npr(ph, p) == Npr_TOF_Exp_PV_Thermal)
    out(" => Thermal alpha0t,beta0t,alpha1t,beta1t (R. Vessen formulation): " +
        phase_values(J, ph, p, {60, 61, 62, 63}, 10, 4));
}

void Write_Shape_Conditions(job::Refinement_Job& J, int ph, int p) {
  const int npr = J.Control.Phase_Npr(ph, p);
  if (J.Control.Lambda2_UVW(p) != 0) out(" => U2,V2,W2 for lambda(2) :" + phase_values(J, ph, p, {43, 44, 45}, 10, 5));
  if (npr == Npr_Split_PV) {
    out(" => Split pV right halfwidth parameters Ur,Vr,Wr: " + phase_values(J, ph, p, {46, 47, 48}, 10, 5));
    out(" => Split pV right EtaR0 and Xr parameters: " + phase_values(J, ph, p, {49, 50}, 10, 5));
    out(" => Left and right Par (FWHM ~ Par/tanT):" + phase_values(J, ph, p, {41, 42}, 10, 5));
  } else if (npr == Npr_Tripled_PV) {
    out(" => Further shape parameters :" + phase_values(J, ph, p, {41, 42}, 10, 5));
  } else if (npr == Npr_PV_Axial || (npr == Npr_TCH_PV && J.Control.Uni(p) == 0)) {
    out(" => Further shape parameters (S_L and D_L):" + phase_values(J, ph, p, {41, 42}, 10, 5));
    out("    S_L is source width/detector distance");
    out("    D_L is detector width/detector distance");
  }
  if (npr == Npr_TCH_PV && (pv(J, ph, 15, p) < 0.0 || pv(J, ph, 16, p) < 0.0)) {
    Write_Message(J, " Input X and/or Y parameters negative!");
    Write_Message(J, "                (value fixed at 0.001)");
    for (int s : {15, 16})
      if (pv(J, ph, s, p) < 0.0) J.Control.Phase_Pattern_Params.Value(ph, s, p) = 0.001;
  }
  if (J.Control.Nor(p) == 2 || J.Control.Nor(p) == 3) {
    const int naxes = std::clamp(J.Reader.Naxes(ph, p), 0, 5);  // the axes table holds five
    out(" =>  March-Dollase multi-axial model for preferred orientation (naxes, NOrstp)");
    out(I(J.Reader.Naxes(ph, p), 6) + I(J.Reader.N_Int_steps(ph, p), 6));
    out("!    Pref-hkl           MD-r   Code(MD-r)    Fraction  Code(Fract.)");
    for (int j = 1; j <= naxes; ++j) {
      const int s = 85 + 2 * (j - 1);
      out(F(J.Reader.Pref_Axis(ph, p, j, 1), 6, 2) + F(J.Reader.Pref_Axis(ph, p, j, 2), 6, 2) + F(J.Reader.Pref_Axis(ph, p, j, 3), 6, 2) +
          F(pv(J, ph, s, p), 12, 4) + F(pc(J, ph, s, p), 9, 3) + F(pv(J, ph, s + 1, p), 12, 4) + F(pc(J, ph, s + 1, p), 9, 3));
    }
  }
}

// ---- Integrated data ----

void Write_Integrated_Phase(job::Refinement_Job& J, int ph, int p) {
  const int* sc = Integrated_Scale_Slot;
  const int nd = J.Control.Phase_Flags(ph).N_Domains;
  if (nd == 0) {
    static const char* const labels[4] = {" => Scale factors ( 1: 6) : ", " => Scale factors ( 7:12) :",
                                          " => Scale factors (13:18) :", " => Scale factors (19:24) :"};
    for (int g = 0; g < 4; ++g) {
      if (g > 0 && J.Control.Num_ScaleFact(ph, p) <= 6 * g) break;
      std::string l = labels[g];
      for (int k = 6 * g; k < 6 * g + 6; ++k) l += E(pv(J, ph, sc[k], p), 14, 6);
      out("");
      out(l);
    }
  } else {
    out("");
    out(" ==> Scale and Domain Fractions:");
    out("");
    out(" => Scale factor : " + F(pv(J, ph, 1, p), 8, 3));
    if (nd <= 24) {
      const int n = nd - 1;
      auto fr = [&](int from, int to) {
        std::string l;
        for (int k = from; k <= std::min(to, n); ++k) l += F(pv(J, ph, sc[k], p), 8, 3);
        return l;
      };
      out("");
      if (nd <= 6) {
        out(" => Domain Fractions ( 1: 5): " + fr(1, 5));
      } else {
        out(" => Domain Fractions ( 1: 6): " + fr(1, 6));
        static const char* const more[3] = {"                     ( 7:12): ", "                     (13:18): ",
                                            "                     (19:24): "};
        for (int g = 0; g < 3 && nd > 6 * (g + 1); ++g) out(more[g] + fr(7 + 6 * g, 12 + 6 * g));
      }
    }
  }
  std::string cell;
  for (int k = 1; k <= 6; ++k) cell += F(J.Control.Cell_Constants(ph, k, p), 14, 4);
  out("");
  out(" => Extinction  parameters: " + phase_run(J, ph, p, 13, 7, 14, 4));
  out(" => Direct cell parameters: " + cell);
  out(" => Lambda/2    parameters: " + F(pv(J, ph, 35, p), 14, 4));
  out("");
}

void Write_Multiple_Cell(job::Refinement_Job& J, int ph) {
  const int jdi = J.Control.Phase_Flags(ph).Jdi;
  if (std::abs(jdi) != 2) return;
  out(" => Transformation Matrix for Multiple Cell coordinate calculations: ");
  out(jdi == 2 ? "    International Tables convention :   (a',b',c') = (a, b, c) . M "
               : "    Transpose of International Tables convention :   (a',b',c')t = M . (a, b, c)t  ");
  for (int i = 1; i <= 3; ++i)
    out(F(J.Reader.Cell_Transform(ph, i, 1), 6, 1) + F(J.Reader.Cell_Transform(ph, i, 2), 6, 1) + F(J.Reader.Cell_Transform(ph, i, 3), 6, 1) +
        F(J.Reader.Cell_Origin(ph, i), 8, 5));
}

// ---- Magnetic tables ----

void Write_Magnetic_Table(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int jbt = f.Jbt;
  const char *title = nullptr, *c1 = nullptr, *c2 = nullptr;
  if (std::abs(jbt) == Jbt_Magnetic_User_Model) {
    title = " => Initial parameters ==>";
    c1 = " Atom   Ntyp   R-Mag          x         y         z         B      occ.       Mom     Theta     Phase  ";
    c2 = "                            THETA       PHI       P11       P13       P14       P15       P12";
  } else if (jbt == -Jbt_Magnetic && f.Hel != 2) {
    title = " => Initial parameters ==>";
    c1 = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Momr     Phir     Thetr";
    c2 = "                             Moi       Phi       Thi       b11       b22      b33    Magnetic Phase";
  } else if (jbt == -Jbt_Magnetic) {
    title = " => Initial parameters ==>";
    c1 = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       Mr        Mi        Chi";
    c2 = "                            Phi       Theta    unused       b11       b22      b33    Mag-Phase";
  } else if (jbt == Jbt_Magnetic && f.Isy != -2) {
    title = " => Initial parameters ==>";
    c1 = " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr";
    c2 = "                             Mxi       Myi       Mzi       b11       b22      b33    Magnetic Phase";
  } else if (jbt == Jbt_Magnetic) {
    title = " => Initial parameters (Ci-> Coefficients of basis vectors) ==>";
    c1 = " Atom    Ntyp   R-Mag          x         y         z         B      occ.       C1        C2        C3 ";
    c2 = "                              C4        C5        C6        C7        C8       C9     MagPhase";
  }
  if (title != nullptr) {
    out("");
    out(title);
    out(c1);
    out(c2);
  }
  const std::string prefix = std::abs(jbt) == Jbt_Magnetic_User_Model ? "P9-15->" : (f.Isy == -2 || f.Hel == 2) ? "       " : " Imm-> ";
  const auto [first, last] = atom_range(J, ph);
  for (int a = first; a <= last; ++a) {
    out(" " + pad(J.Control.Atom_Label(a), 6) + " " + pad(J.Control.Atom_Typ(a), 4) + "   " + I(J.Control.Atom_Imag(a), 4) + "  " +
        I(J.Control.Atom_Ikv(a), 2) + " " + atom_run(J, a, 1, 8, 10, 5, false));
    out(Blank17 + "Codes: " + atom_run(J, a, 1, 8, 10, 2, true));
    out(Blank17 + prefix + atom_slots(J, a, {9, 10, 11, 13, 14, 15, 12}, 10, 5, false));
    out(Blank17 + "Codes: " + atom_slots(J, a, {9, 10, 11, 13, 14, 15, 12}, 10, 5, true));
    const int k = J.Control.Atom_Ikv(a);
    if (J.Control.Atom_Imag(a) != 0 && k >= 1 && k <= Max_Prop_Vectors) J.Setup.Vector_Used(k, ph) = 1;
  }
  Write_Multiple_Cell(J, ph);
}

namespace {

void multipole_lines(job::Refinement_Job& J, int a) {
  const std::string typ = trimmed(J.Control.Atom_Typ(a));
  const int spc = J.Control.Atom_Spc(a);
  if (spc < 1 || spc > Max_Frame_Records) return;
  Multipole_Frame_Line& m = J.Control.Multipole_Frame_Lines(spc);
  auto two = [](std::initializer_list<const char*> l) {
    for (const char* s : l) out(std::string("  ") + s);
  };
  auto exps = [&](int n) {
    std::string l;
    for (int k = 0; k < n; ++k) l += I(m.Exponents[static_cast<std::size_t>(k)], 3);
    return l;
  };
  if (typ == "MULT") {
    two({" Scattering density approximated by multipolar development ", " List of 32 coefficients read:",
         "     A(00+), Zed(s1), B(00+), Zed(s2), A(11+), A(11-), A(10+)",
         "     Zed(1),  A(22+), A(22-),  A(21+), A(21-), A(20+), Zed(2)",
         "     A(33+),  A(33-), A(32+),  A(32-), A(31+), A(31-), A(30-)",
         "     Zed(3),  A(44+), A(44-),  A(43+), A(43-), A(42+), A(42-)", "     A(41+),  A(41-), A(40+),  Zed(4)"});
    out("   Exponents of Slater Functions (ns1,ns2,n1,n2,n3,n4):" + exps(6));
  } else if (typ == "DIPO") {
    two({" Scattering density from a p-orbital (l=1) ", " List of 6+1 coefficients read:",
         "     Occ, A(11+), A(11-), Phi(11-), A(10+), Phi(10+), Zeff"});
    out("   Radial Model (n):" + exps(1));
  } else if (typ == "QUAD") {
    two({" Scattering density from a d-orbital (l=2) ", " List of 10+1 coefficients read:",
         "          Occ, A(22+),   A(22-), Phi(22-), A(21+), Phi(21+), A(21-)", "     Phi(21-), A(20+), Phi(20+), Zeff"});
    out("   Radial Model (n):" + exps(1));
  } else if (typ == "HXAP") {
    two({" Scattering density from a f-orbital (l=3) ", " List of 14+1 coefficients read:",
         "     Occ,      A(33+),   A(33-), Phi(33-),   A(32+), Phi(32+),   A(32-)",
         "     Phi(32-), A(31+), Phi(31+),   A(31-), Phi(31-),   A(30+), Phi(30+)", "     Zeff"});
    out("   Radial Model (n):" + exps(1));
  } else if (typ == "DISP") {
    two({" Scattering density from a hybrid sp-orbital ", " List of 8+1 coefficients read:",
         "          Occ,  A(11+),   A(11-), Phi(11-),   A(10+), Phi(10+),   A(00+)", "     Phi(00+), Zeff(p),  Zeff(s)"});
    out("   Radial Model (np, ns):" + exps(2));
  } else {
    return;
  }
  if (m.By_Atoms) {
    out("   Local cartesian axes obtained from the following info: ");
    out("   -> V1 V2  Atoms 1->4 : " + trimmed(m.Line));
  } else {
    out("   Rotation to local cartesian axes: ");
    out(std::string(15, ' ') + " -> Angle: " + F(m.Angle, 8, 4) + "    -> Axis: " + F(m.Axis[0], 8, 4) +
        F(m.Axis[1], 8, 4) + F(m.Axis[2], 8, 4));
  }
}

}  // namespace

void Write_Nuclear_Magnetic_Table(job::Refinement_Job& J, int ph) {
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  out("");
  out(" => Initial parameters ==>");
  out(jbt == Jbt_Crystal_Magnetic ? " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod  Spc  Mult"
                : " Atom    Ntyp  Imag  Ikv      x         y         z         B         occ.     Icod   Mult ");
  const auto [first, last] = atom_range(J, ph);
  for (int a = first; a <= last; ++a) {
    set_site(J, a, ph);
    if (jbt == Jbt_Crystal_Magnetic && J.Control.Sym == 1) Write_Sym_Site_Block(J, a, ph);
    std::string l = " " + pad(J.Control.Atom_Label(a), 6) + " " + pad(J.Control.Atom_Typ(a), 4) + "   " + I(J.Control.Atom_Imag(a), 4) + "  " +
                    I(J.Control.Atom_Ikv(a), 2) + " " + atom_run(J, a, 1, 5, 10, 5, false);
    l += jbt == Jbt_Crystal_Magnetic ? I(J.Control.Atom_N_t(a), 8) + I(J.Control.Atom_Spc(a), 5) + I(J.Control.Atom_Mult(a), 5)
                   : I(J.Control.Atom_N_t(a), 4) + I(J.Control.Atom_N_Dvec(a), 4) + I(J.Control.Atom_Mult(a), 5);
    out(l);
    out(Blank17 + "Codes: " + atom_run(J, a, 1, 5, 10, 2, true));
    const int t = J.Control.Atom_N_t(a);
    auto mag = [&] {
      out(std::string(16, ' ') + "Mag Par " + atom_run(J, a, 6, 7, 10, 5, false));
      out(Blank17 + "Codes: " + atom_run(J, a, 6, 7, 10, 2, true));
    };
    if (jbt == Jbt_Crystal_Magnetic) {
      if (t == 1 || t == 3) mag();
      if (t == 2 || t == 3 || t == 5) betas(J, a, 2);
      if (t == 4 || t == 5) {
        const int groups = trimmed(J.Control.Atom_Typ(a)) == "MULT" ? 5 : 2;
        for (int g = 0; g < groups; ++g) {
          out(Blank17 + "Formf: " + atom_run(J, a, 19 + 7 * g, 7, 10, 5, false));
          out(Blank17 + "Codes: " + atom_run(J, a, 19 + 7 * g, 7, 10, 5, true));
        }
        if (trimmed(J.Control.Atom_Typ(a)) == "SASH") harmonics_lines(J, a);
        else multipole_lines(J, a);
      }
    } else {
      if (t == 4) {
        for (int first7 : {19, 26}) {
          out(Blank17 + "Formf: " + atom_run(J, a, first7, 7, 10, 5, false));
          out(Blank17 + "Codes: " + atom_run(J, a, first7, 7, 10, 5, true));
        }
      } else if (t == 2) {
        betas(J, a, 2);
      } else if (t != 0) {
        mag();
      }
      const int terms = std::clamp(J.Control.Atom_N_Dvec(a), 0, Max_Further_K);
      for (int k = 1; k <= terms; ++k) {
        const int s = 19 + 7 * (k - 1);
        out(Blank17 + "depla: " + atom_run(J, a, s, 7, 10, 5, false) + I(J.Control.Atom_Dep(k, a), 4) + I(J.Control.Atom_Dvek(k, a), 4));
        out(Blank17 + "Codes: " + atom_run(J, a, s, 7, 10, 2, true));
      }
    }
  }
  Write_Multiple_Cell(J, ph);
}

void Write_Rigid_Body_Table(job::Refinement_Job& J, int ph) {
  out("");
  out(" => Initial parameters ==>");
  out("");
  out(" => The meaning of the following list of 15 (Pi,i=1,15) atomic parameters");
  out("    is:=> x,y,z,Biso,occ, P6:indicator for RGB, Theta_RGB, Phi_RGB");
  out("    (r/xc/rho),(theta/yc/phi),(phi/zc/zeta), Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, P16:indicator   OR");
  out("     dist,       Bond-Angle,  Torsion-angle, Xo_RGB,Yo_RGB,Zo_RGB, Chi_RGB, CONNECTIVITY");
  out("");
  out(" Atom    Ntyp                  P1        P2        P3        P4        P5        P6        P7        P8     Spc   Mult ");
  out("                               P9       P10       P11       P12       P13       P14       P15       P16");
  out("");
  constexpr double to_rad = 0.017453292519943295;
  const auto [first, last] = atom_range(J, ph);
  for (int a = first; a <= last; ++a) {
    set_site(J, a, ph);
    // DEG and KIND of the rigid-body line (kept where other phases keep Ikv and Imag).
    const int deg = J.Control.Atom_Orient_Code(a), kind = J.Control.Atom_Coord_Type(a);
    auto value = [&](int s) {
      const bool angle = deg != 0 && (s == 7 || s == 8 || s == 10 || s == 11 || s == 15 || s == 16);
      return F(av(J, a, s), 10, angle ? 3 : 5);
    };
    std::string l1 = " " + pad(J.Control.Atom_Label(a), 6) + " " + pad(J.Control.Atom_Typ(a), 4) + std::string(12, ' ');
    for (int s = 1; s <= 8; ++s) l1 += value(s);
    out(l1 + I(J.Control.Atom_Spc(a), 5) + I(J.Control.Atom_Mult(a), 5));
    out(Blank17 + "Codes: " + atom_run(J, a, 1, 8, 10, 2, true));
    std::string l3 = Blank17 + " P9--> ";
    for (int s = 9; s <= 16; ++s) l3 += value(s);
    out(l3);
    out(Blank17 + "Codes: " + atom_run(J, a, 9, 7, 10, 2, true));
    if (deg <= 0) continue;
    std::vector<int> angles;
    if (Label_Number_Is_One(J.Control.Atom_Label(a))) angles = {7, 8, 15};
    if (kind == 0 || kind == 3) angles.insert(angles.end(), {10, 11});
    else if (kind == 2) angles.push_back(10);
    for (int s : angles) J.Control.Atom_Params.Value(a, s) *= to_rad;
    J.Control.Atom_Angles_In_Radians(a) = 1;
    // The box limits (and annealing steps) of the parameters that drive these angles were
    // given in degrees too: they go to radians with them, in a refinement as well, because the
    // least-squares shift rule clamps the value (now in radians) into these limits and would
    // else move the angle to a wrong value. The entries are found by the numbers of the
    // converted angles, not by their names: an angle of a body given in radians (DEG = 0) keeps
    // its limits, and an internal angle of any name gets them converted. Each limit line is
    // converted once (VL_Ch).
    const int nre = std::min<int>(J.Control.Nre, static_cast<int>(std::min({J.Arrays.ILI.size(), J.Arrays.DVX.size(), J.Arrays.VL_Ch.size()})));
    for (int i = 1; i <= nre; ++i) {
      const int k = J.Arrays.ILI(i);
      if (J.Arrays.VL_Ch(i) != 0 || k < 1) continue;
      const bool drives_angle = std::any_of(angles.begin(), angles.end(), [&](int s) {
        const int n = J.Codes.Codes_Decoded ? static_cast<int>(J.Control.Atom_Params.Num(a, s)) : Code_Number(J.Control.Atom_Params.Code(a, s));
        return n == k;
      });
      if (!drives_angle) continue;
      J.Arrays.VL_Ch(i) = 1;
      const bool ok = k <= static_cast<int>(J.Arrays.VLIM1.size());
      if (ok) {
        J.Arrays.VLIM1(k) *= to_rad;
        J.Arrays.VLIM2(k) *= to_rad;
      }
      J.Arrays.DVX(i) *= to_rad;
      const std::string name = k <= static_cast<int>(J.Arrays.NAMPAR.size()) ? trimmed(J.Arrays.NAMPAR(k)) : std::string();
      out(std::string(15, ' ') + "WARNING! (Angular parameters changed internally to radians: ");
      out(std::string(15, ' ') + "Limits and step for Simulated Annealing: " + name +
          F(ok ? J.Arrays.VLIM1(k) : 0.0, 10, 4) + F(ok ? J.Arrays.VLIM2(k) : 0.0, 10, 4) + F(J.Arrays.DVX(i), 10, 4));
    }
  }
  Write_Multiple_Cell(J, ph);
}

// ---- Symmetry file ----

void Write_Sym_Phase_Block(job::Refinement_Job& J, int ph) {
  auto sym = [](const std::string& l) { file_units::write_line(Unit::Sym, fixfmt::trim_right(l)); };
  sym("");
  sym("            --------------------------------");
  sym("            SYMMETRY INFORMATION ON PHASE:" + I(ph, 2));
  sym("            --------------------------------");
  sym("");
  Write_Symmetry_Listing(J, ph, Unit::Sym);
  symm::write_spacegroup(J.Control.Phase_Space_Groups(ph), Unit::Sym, true);
  sym("");
  sym("       -------------------------------------------------");
  sym("       INFORMATION ON SITE SYMMETRY OF ATOMS IN PHASE:" + I(ph, 2));
  sym("       -------------------------------------------------");
  sym("");
}

void Write_Sym_Site_Block(job::Refinement_Job& J, int a, int ph) {
  auto sym = [](const std::string& l) { file_units::write_line(Unit::Sym, fixfmt::trim_right(l)); };
  const symm::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(ph);
  const std::array<double, 3> x{av(J, a, 1), av(J, a, 2), av(J, a, 3)};
  int mult = 0, order = 0;
  std::vector<std::array<double, 3>> orbit, atr;
  std::vector<int> ptr, stab;
  symm::get_orbit(x, spg, mult, orbit, &ptr);
  symm::get_stabilizer(x, spg, order, stab, atr);
  sym("");
  sym("  -> Information on Atom: " + pad(J.Control.Atom_Label(a), 6) + " at position: " + F(x[0], 10, 5) + F(x[1], 10, 5) +
      F(x[2], 10, 5) + "  Multiplicity: " + I(J.Control.Atom_Mult(a), 3));
  auto op_text = [&](int n, const std::array<double, 3>& extra) {
    if (n < 1 || n > static_cast<int>(spg.Ops.size())) return std::string();
    const symm::SymOp_Type& op = spg.Ops[static_cast<std::size_t>(n - 1)];
    std::array<double, 3> t = op.Translation;
    for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] += extra[static_cast<std::size_t>(i)];
    std::string text;
    symm::get_symsymbi(op.Rotation, t, text);
    return trimmed(text);
  };
  if (order >= 2) {
    sym("     List of symmetry operators and symmetry elements of the site point group:");
    for (int k = 1; k < order && k < static_cast<int>(stab.size()); ++k) {
      const int n = stab[static_cast<std::size_t>(k)];
      const std::array<double, 3> extra = k < static_cast<int>(atr.size()) ? atr[static_cast<std::size_t>(k)]
                                                                           : std::array<double, 3>{};
      const symm::SymOp_Type& op = spg.Ops[static_cast<std::size_t>(std::max(n, 1) - 1)];
      std::array<double, 3> t = op.Translation;
      for (int i = 0; i < 3; ++i) t[static_cast<std::size_t>(i)] += extra[static_cast<std::size_t>(i)];
      std::string symbol;
      symm::symmetry_symbol_str(op.Rotation, t, symbol);
      std::string l = pad("     Operator " + I(k + 1, 2) + ": ", 19) + op_text(n, extra);
      l = pad(l, 49) + trimmed(symbol);
      sym(l);
    }
    if (J.Control.Aut) {
      sym("     Codes for atom coordinates  (Automatic Constraints):" + atom_run(J, a, 1, 3, 10, 4, true));
      sym("     Codes for anisotropic betas (Automatic Constraints):" + atom_run(J, a, Slot_Beta, 6, 10, 4, true));
    }
  } else {
    sym("     The above atom is in a general position (no constraints in atom positions)");
  }
  sym("");
  sym("     --> Complete orbit of the atom: " + pad(J.Control.Atom_Label(a), 6));
  sym("");
  for (int k = 0; k < mult && k < static_cast<int>(orbit.size()); ++k) {
    const auto& o = orbit[static_cast<std::size_t>(k)];
    std::string l = std::string(9, ' ') + trimmed(J.Control.Atom_Label(a)) + "(" + I(k + 1, 3) + ")";
    l = pad(l, 19) + F(o[0], 9, 5) + F(o[1], 9, 5) + F(o[2], 9, 5) + "    " +
        op_text(k < static_cast<int>(ptr.size()) ? ptr[static_cast<std::size_t>(k)] : 0, {});
    sym(l);
  }
}

}  // namespace tavrel::setup
