// Atoms block of a phase (nuclear layout and the closing cell-transformation lines), the
// atom-label tests and the restraint lists.
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

using pcr::Fields;

bool Has_No_Digit(const std::string& text) {
  return fixfmt::trimmed(text).find_first_of("123456789") == std::string::npos;
}

bool Label_Number_Is_One(const std::string& label) {
  const std::string t = fixfmt::trimmed(label);
  auto digit = [&](std::size_t k) {
    return k < t.size() && t[k] >= '1' && t[k] <= '9';
  };
  std::size_t from = 0;
  if (digit(1)) from = 1;
  else if (digit(2)) from = 2;
  else return false;
  int v = 0;
  if (!pcr::Read_Int(t.substr(from), v)) return false;
  return v == 1;
}

namespace {

int atom_offset(int p) {
  int off = 0;
  for (int k = 1; k < p; ++k) off += Phase_Flags(k).Nat;
  return off;
}

std::string label6(const std::string& s) { return fixfmt::pad(s, 6); }

bool read_betas(int a, const std::string& label) {
  Fields f;
  if (!pcr::Find_Fmt("ffffff", f)) return false;
  for (int k = 0; k < 6; ++k) {
    Atom_Params.Value(a, Slot_Beta + k) = f.f(k);
    if (std::abs(f.f(k)) > 0.5)
      Write_Message(" Warning!!, Some anisotropic Beta of atom " + label6(label) + " exceeds 0.5!");
  }
  if (!pcr::Find_Fmt("ffffff", f)) return false;
  for (int k = 0; k < 6; ++k) Atom_Params.Code(a, Slot_Beta + k) = f.f(k);
  return true;
}

}  // namespace

void Read_Pcr_Atoms(int p, int n) {
  const Phase_Flags_Type& ph = Phase_Flags(p);
  const int jbt = std::abs(ph.Jbt);
  if (n >= 1 && !(jbt == 0 || jbt == 2 || jbt == 6)) {
    pcr::Content_Error({" Atoms of magnetic, rigid-body and combined phases are not read yet. "
                        "Phase: " + fixfmt::I(p, 3)});
    return;
  }
  const int off = atom_offset(p);
  Fields f;
  for (int k = 1; k <= n; ++k) {
    const int a = off + k;
    if (!pcr::Find_Fmt("64fffffiiii", f)) return;
    Atom_Label(a) = f.t(0);
    Atom_Typ(a) = f.t(1);
    for (int s = 0; s < 5; ++s) Atom_Params.Value(a, 1 + s) = f.f(2 + s);
    Atom_In(a) = f.i(7);
    Atom_Fin(a) = f.i(8);
    Atom_N_t(a) = f.i(9);
    Atom_Spc(a) = f.i(10);
    const std::size_t hash = f.Line.find('#');
    if (hash != std::string::npos) Atom_Text(a) = fixfmt::trimmed(f.Line.substr(hash, 80));
    const std::string& lab = Atom_Label(a);
    // Layer commands (interpreted by the phase-command reader) switch the coordinate test off.
    for (int s = 1; s <= 3; ++s)
      if (std::abs(Atom_Params.Value(a, s)) > 1.2)
        Write_Message(" Warning!!, Fractional coordidate of atom " + label6(lab) +
                      " exceeds 1.2!");
    if (Atom_Params.Value(a, Slot_Biso) < -1.0)
      Write_Message(" Warning!!, Isotropic temperature factor of atom " + label6(lab) +
                    " is strongly negative !");
    if (Atom_Params.Value(a, Slot_Occ) < -1.0)
      Write_Message(" Warning!!, Occupation factor of atom " + label6(lab) + " is negative !");
    if (!pcr::Find_Fmt("fffff", f)) return;
    for (int s = 0; s < 5; ++s) Atom_Params.Code(a, 1 + s) = f.f(s);
    const int nt = Atom_N_t(a);
    if (nt == 2) {
      if (!read_betas(a, lab)) return;
    } else if (nt == 4 || nt == -4 || nt == 5 || nt == -5) {
      pcr::Content_Error({" Form-factor lines of atoms (N_t = " + std::to_string(nt) +
                          ") are not read yet. Atom: " + lab});
      return;
    }
    if (jbt == 2)
      for (int s = 1; s <= NAT_P; ++s) Atom_Params.Code(a, s) = 0.0;
  }
  if (jbt == 6) {
    pcr::Content_Error({" Symmetry-mode blocks (Jbt = 6) are not read yet. Phase: " +
                        fixfmt::I(p, 3)});
    return;
  }
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) Cell_Transform(p, i, j) = i == j ? 1.0 : 0.0;
    Cell_Origin(p, i) = 0.0;
  }
  if (std::abs(ph.Jdi) == 2) {
    for (int i = 1; i <= 3; ++i) {
      if (!pcr::Find_Fmt("ffff", f)) return;
      for (int j = 1; j <= 3; ++j) Cell_Transform(p, i, j) = f.f(j - 1);
      Cell_Origin(p, i) = f.f(3);
    }
  }
}

void Read_Pcr_Restraints(int p) {
  const Phase_Flags_Type& ph = Phase_Flags(p);
  const int off = atom_offset(p);
  for (int c : {ph.Dis, ph.Ang, ph.Mom}) {
    if (c > NCONST) {
      pcr::Content_Error({" Too many restraints in phase " + fixfmt::I(p, 2) + ":" +
                          fixfmt::I(c, 6) + ", the limit is " + std::to_string(NCONST)});
      return;
    }
  }
  Fields f;
  auto resolve = [&](const std::string& label, int& atom) {
    if (atom != 0) return;
    for (int i = 1; i <= ph.Nat; ++i)
      if (fixfmt::trimmed(Atom_Label(off + i)) == fixfmt::trimmed(label)) {
        atom = off + i;
        return;
      }
  };
  Distance_Restraints(p).clear();
  Angle_Restraints(p).clear();
  Moment_Restraints(p).clear();
  for (int j = 1; j <= ph.Dis; ++j) {
    if (!pcr::Find_Fmt("44ifffff", f)) return;
    Distance_Restraint r;
    r.Label1 = f.t(0);
    r.Label2 = f.t(1);
    r.Rot = f.i(2);
    for (int c = 0; c < 3; ++c) r.Trans[static_cast<std::size_t>(c)] = f.f(3 + c);
    r.Dist = f.f(6);
    r.Sigma = f.f(7) < 1.0e-8 ? 1.0e-5 : f.f(7);
    if (ph.Nat >= 1) {
      resolve(r.Label1, r.Atom1);
      resolve(r.Label2, r.Atom2);
    }
    Distance_Restraints(p).push_back(r);
  }
  for (int j = 1; j <= ph.Ang; ++j) {
    if (!pcr::Find_Fmt("444iiffffffff", f)) return;
    Angle_Restraint r;
    r.Label1 = f.t(0);
    r.Label2 = f.t(1);
    r.Label3 = f.t(2);
    r.Rot2 = f.i(3);
    r.Rot3 = f.i(4);
    for (int c = 0; c < 3; ++c) {
      r.Trans2[static_cast<std::size_t>(c)] = f.f(5 + c);
      r.Trans3[static_cast<std::size_t>(c)] = f.f(8 + c);
    }
    r.Angle = f.f(11);
    r.Sigma = f.f(12) < 1.0e-7 ? 1.0e-4 : f.f(12);
    if (ph.Nat >= 1) {
      resolve(r.Label1, r.Atom1);
      resolve(r.Label2, r.Atom2);
      resolve(r.Label3, r.Atom3);
    }
    Angle_Restraints(p).push_back(r);
  }
  for (int j = 1; j <= ph.Mom; ++j) {
    if (!pcr::Find_Fmt("2ff", f)) return;
    Moment_Restraints(p).push_back({f.t(0), f.f(1), f.f(2)});
  }
}

}  // namespace tavrel
