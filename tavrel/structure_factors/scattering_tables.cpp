// Scattering tables of a run: species entry by pass (X-ray, neutron, magnetic), their listing,
// and the lookup of tabulated factors.
#include "tavrel/structure_factors/scattering_tables.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "reflections/ksx_scattering_tables.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/structure_factors/multipole_detail.h"

namespace tavrel {

namespace {

namespace ST = KSX_Scattering_Tables;

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
std::string left_adjust(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  std::string t(s.substr(i));
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}
std::string trimmed(std::string_view s) { return std::string(fixfmt::trim_right(s)); }
// Only trailing blanks are ignored; leading blanks and letter case still count, so callers must
// adjust and fold codes before comparing. "FE" equals "FE  " but not "fe".
bool same(std::string_view a, std::string_view b) {
  return fixfmt::trim_right(a) == fixfmt::trim_right(b);
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
// Reading past the end gives a blank, so a one-letter code such as "V" behaves as if it were
// blank-padded, and the two- and three-character keys built below need no length checks.
char at(const std::string& s, std::size_t i) { return i < s.size() ? s[i] : ' '; }

void listing(const std::string& line) { file_units::write_line(Listing_Unit, line); }

// Species j of pattern p whose code equals code, among 1..ns; 0 when none.
int find_species(job::Refinement_Job& J, int p, int ns, std::string_view code) {
  // The lowest matching index wins, and 0 is free to mean "none" because species count from 1;
  // callers test the result directly as a condition.
  for (int j = 1; j <= ns; ++j)
    if (same(J.Structure.Species_Code(j, p), code)) return j;
  return 0;
}

// A new species index; stops at the limit.
int new_species(job::Refinement_Job& J, int p, int& ns) {
  // The limit is tested before ns is raised, so the count never passes N_SPE and the slot cleared
  // below is inside the tables. ns is the caller's running count, passed by reference.
  if (ns >= N_SPE) {
    Write_Message(J, " => Maximum number of chemical species: " + fixfmt::I(N_SPE, 2));
    Write_Message_Stop(J, " Too many chemical species", true);
  }
  ++ns;
  // The whole slot is cleared because the passes fill just part of it: a neutron species sets no
  // form values, an X-ray species sets 1..11, and a magnetic one sets 7 to 28. Fill a slot after
  // this call, not before.
  for (int i = 1; i <= N_FORM; ++i) {
    J.Structure.Form_Values(i, ns, p) = 0.0;
    J.Structure.Form_S(i, ns, p) = 0.0;
  }
  // Zero points also steers species_scattering_factor to the analytic sum instead of
  // interpolation.
  J.Structure.Form_Points(ns, p) = 0;
  J.Structure.Dfp(ns, p) = 0.0;
  J.Structure.Dfpp(ns, p) = 0.0;
  J.Structure.Species_Code(ns, p).clear();
  return ns;
}

[[noreturn]] void not_found(job::Refinement_Job& J, const std::string& lead, const std::string& code,
                            const std::string& stop_text) {
  const std::string line = lead + "*" + code + "*";
  listing(line);
  std::string msg = line;
  // The listing has received the full line by now; only the message is cut to 80 characters.
  if (msg.size() > 80) msg.resize(80);
  Write_Message(J, msg);
  Write_Message_Stop(J, stop_text, true);
  std::abort();  // not reached
}

[[noreturn]] void coefficients_not_found(job::Refinement_Job& J, const std::string& code) {
  not_found(J, " => Scattering coefficients NOT FOUND for ", code,
            " Some scattering coefficients NOT FOUND");
}

// Record (1-based) of the X-ray form-factor table whose key equals code (the first one); 0 when
// none.
int xray_record(const std::string& code) {
  // The table is loaded on first use. fill_xray dereferences it without a test, so a record number
  // must come from this function first.
  if (!ST::Xray_Form_Table) ST::Init_Xray_Form_Table();
  const auto& t = *ST::Xray_Form_Table;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (same(t[r].species, code)) return static_cast<int>(r) + 1;
  return 0;
}

// Fills X-ray species k of pattern p from table record rec (coefficients, f(0), Z).
void fill_xray(job::Refinement_Job& J, int p, int k, int rec) {
  const ST::Xray_FF_Type& r = (*ST::Xray_Form_Table)[rec - 1];
  for (int i = 0; i < 4; ++i) {
    // Pairs are interleaved: a1, b1 go to 1, 2 and a4, b4 to 7, 8. species_scattering_factor reads
    // them back in this order, so both places must change together.
    J.Structure.Form_Values(2 * i + 1, k, p) = r.a[i];
    J.Structure.Form_Values(2 * i + 2, k, p) = r.b[i];
  }
  J.Structure.Form_Values(9, k, p) = r.c;
  // At s = 0 every exponential is 1, so f(0) is the sum of the four a values and c.
  J.Structure.Form_Values(10, k, p) = r.a[0] + r.a[1] + r.a[2] + r.a[3] + r.c;
  J.Structure.Form_Values(11, k, p) = r.atomic_number;
}

// f' and f'' of atomic number z in column w.
void anomalous(int z, int w, double& fp, double& fpp) {
  // Both values are zeroed first, so an atomic number outside the table or a column outside 1..5
  // means no anomalous correction rather than leftovers from the caller.
  fp = fpp = 0.0;
  if (!ST::Anomalous_Table) ST::Init_Anomalous_Table();
  const auto& t = *ST::Anomalous_Table;
  if (z >= 1 && z <= static_cast<int>(t.size()) && w >= 1 && w <= 5) {
    fp = t[z - 1].f_prime[w - 1];
    fpp = t[z - 1].f_double_prime[w - 1];
  }
}

std::string xray_line(job::Refinement_Job& J, const std::string& key, int p, int k) {
  std::string line = " " + fixfmt::pad(upper(key), 4) + " ";
  for (int i = 1; i <= 11; ++i) line += fixfmt::F(J.Structure.Form_Values(i, k, p), 9, 4);
  line += fixfmt::F(J.Structure.Dfp(k, p), 9, 4) + fixfmt::F(J.Structure.Dfpp(k, p), 9, 4);
  return line;
}

// first selects the block of seven coefficients: 1 for <j0>, 8 for <j2>, 15 for <j4>.
std::string magnetic_values(job::Refinement_Job& J, int p, int k, int first) {
  std::string s;
  for (int i = first; i < first + 7; ++i) s += fixfmt::F(J.Structure.Form_Values(i, k, p), 9, 4);
  return s;
}

// Element record (0-based) whose symbol equals the first two characters of code, upper-cased.
int element_record(const std::string& code) {
  // Unlike the form-factor lookups this returns a 0-based index with -1 for none, so callers must
  // test for >= 0; record 0 is a valid element.
  if (!ST::Chem_Table) ST::Init_Chem_Table();
  const std::string key = upper(std::string{at(code, 0), at(code, 1)});
  const auto& t = *ST::Chem_Table;
  for (std::size_t i = 0; i < t.size(); ++i)
    if (same(fixfmt::pad(t[i].symbol, 2), key)) return static_cast<int>(i);
  return -1;
}

// The result is the 1-based position in Object_Codes. The range limits which objects a pass
// accepts: 1..8 for X-rays, 1..15 for neutrons, 9..15 for the magnetic pass. The comparison is
// case-sensitive.
int object_index(const std::string& typ, int first, int last) {
  for (int m = first; m <= last; ++m)
    if (same(typ, Object_Codes[m - 1])) return m;
  return 0;
}

// The magnetic-ion rule of nuclear and magnetic phases: characters 2-3 of the code and two
// blanks, a digit in second place blanked ("mfe3" gives "fe", "mv3" gives "v").
std::string ion_element(const std::string& code) {
  std::string r{at(code, 1), at(code, 2)};
  if (is_digit(r[1])) r[1] = ' ';
  return trimmed(r);
}

void xray_pass(job::Refinement_Job& J, int p, int n, int offset, int nat, int nsc, int w, int jtyp, int& ns) {
  listing("");
  listing(" => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  listing("");
  if (jtyp == 4) {
    listing("    These coefficients are used together with the Mott-Bethe formula { fe(s) = "
            "0.023934 * (Z-fx(s))/s^2 } ");
    listing("    for calculating Electron Diffraction Scattering Factors.");
    listing("    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= "
            "Sum{a(i)exp(-b(i)*s^2)}+c  ");
    listing("");
  }
  const int jbt = std::abs(J.Control.Phase_Flags(n).Jbt);
  for (int a = offset + 1; a <= offset + nat; ++a) {
    // Slots 1..nsc stay reserved: new entries start after them, yet find_species still searches
    // them, so a code already held there takes precedence over the internal table. With nsc = 2
    // and ns = 0, the first new species is 3.
    ns = std::max(ns, nsc);
    std::string code = lower(left_adjust(J.Control.Atom_Typ(a)));
    if ((jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated) && (J.Control.Atom_N_t(a) == 1 || J.Control.Atom_N_t(a) == 3))
      code = ion_element(code);
    // Atoms with the same code share one species, including one entered by an earlier phase of the
    // pattern, since ns carries over.
    if (const int j = find_species(J, p, ns, code)) {
      J.Structure.Atom_Species(a, 1, p) = j;
      continue;
    }
    if (const int rec = xray_record(code)) {
      const int k = new_species(J, p, ns);
      J.Structure.Atom_Species(a, 1, p) = k;
      fill_xray(J, p, k, rec);
      J.Structure.Species_Code(k, p) = code;
      anomalous(static_cast<int>(J.Structure.Form_Values(11, k, p)), w, J.Structure.Dfp(k, p), J.Structure.Dfpp(k, p));
      // For electrons the corrections must be zero, because species_scattering_factor adds Dfp to
      // fx before forming Z - fx.
      if (jtyp == 4) J.Structure.Dfp(k, p) = J.Structure.Dfpp(k, p) = 0.0;
      listing(xray_line(J, code, p, k));
      continue;
    }
    // The object name is compared as typed, without the lower-casing applied to code above.
    const std::string typ = trimmed(J.Control.Atom_Typ(a));
    const int m = object_index(typ, 1, 8);
    if (m == 0) coefficients_not_found(J, typ);
    // X-ray object: its chemical species from the first two characters of the label.
    const std::string code2 = lower(trimmed(std::string{at(J.Control.Atom_Label(a), 0), at(J.Control.Atom_Label(a), 1)}));
    int k = find_species(J, p, ns, code2);
    bool known = k != 0;
    if (k == 0) {
      k = new_species(J, p, ns);
      // Default for a label that matches no element: all form values are zero, so the X-ray factor
      // becomes the constant 1. When a record is found, anomalous overwrites this value.
      J.Structure.Dfp(k, p) = 1.0;
      if (const int rec = xray_record(code2)) {
        fill_xray(J, p, k, rec);
        J.Structure.Species_Code(k, p) = code2;
        anomalous(static_cast<int>(J.Structure.Form_Values(11, k, p)), w, J.Structure.Dfp(k, p), J.Structure.Dfpp(k, p));
        known = true;
      }
    }
    // The negative sign marks an atom handled by a user-supplied object; the magnitude is its
    // chemical species.
    J.Structure.Atom_Species(a, 1, p) = -k;
    listing(" " + Object_Codes[m - 1] + " " + "  Form-factor of an user-supplied object");
    if (known) {
      listing(" => X-ray chemical Species form-factor associated to the object:");
      listing(xray_line(J, code2, p, k));
    }
  }
}

// The Fermi length is stored in Dfp while the form values stay zero, so species_scattering_factor
// returns the same length at any s2. Codes keep their case here, so "Fe" and "FE" become two
// species with equal lengths.
void neutron_pass(job::Refinement_Job& J, int p, int n, int offset, int nat, int nsc, int& ns) {
  listing(" => Scattering lengths:");
  listing("");
  const int jbt = std::abs(J.Control.Phase_Flags(n).Jbt);
  for (int a = offset + 1; a <= offset + nat; ++a) {
    ns = std::max(ns, nsc);
    std::string code = left_adjust(J.Control.Atom_Typ(a));
    if ((jbt == Jbt_Crystal_Magnetic || jbt == Jbt_Modulated) && (J.Control.Atom_N_t(a) == 1 || J.Control.Atom_N_t(a) == 3))
      code = ion_element(code);
    if (const int j = find_species(J, p, ns, code)) {
      J.Structure.Atom_Species(a, 1, p) = j;
      continue;
    }
    if (const int e = element_record(code); e >= 0) {
      const int k = new_species(J, p, ns);
      J.Structure.Atom_Species(a, 1, p) = k;
      J.Structure.Dfp(k, p) = (*ST::Chem_Table)[e].fermi_length;
      J.Structure.Species_Code(k, p) = code;
      listing(" " + fixfmt::pad(code, 4) + " " + fixfmt::F(J.Structure.Dfp(k, p), 8, 4));
      continue;
    }
    std::string code2{at(J.Control.Atom_Label(a), 0), at(J.Control.Atom_Label(a), 1)};
    // A digit in second place belongs to the atom number, not the symbol: "O1" gives "O", while
    // "Fe1" keeps "Fe" and becomes "FE".
    if (is_digit(code2[1])) code2[1] = ' ';
    code2 = upper(code2) + "  ";
    const std::string typ = trimmed(J.Control.Atom_Typ(a));
    const int m = object_index(typ, 1, 15);
    if (m == 0)
      not_found(J, " => scattering length NOT FOUND for ", code, " Some scattering length NOT FOUND");
    int k = find_species(J, p, ns, code2);
    bool known = k != 0;
    if (k == 0) {
      k = new_species(J, p, ns);
      // If the label names no element, the species keeps a zero length and an empty code, and the
      // second listing line is left out.
      if (const int e = element_record(code2); e >= 0) {
        J.Structure.Dfp(k, p) = (*ST::Chem_Table)[e].fermi_length;
        J.Structure.Species_Code(k, p) = trimmed(code2);
        known = true;
      }
    }
    J.Structure.Atom_Species(a, 1, p) = -k;
    listing(" " + fixfmt::pad(trimmed(J.Control.Atom_Label(a)), 6) + "   " + Object_Codes[m - 1] + " " +
            (m <= 8 ? "  Form-factor of an user-supplied object"
                    : "  User-supplied Refinable Magnetic Form-factor  "));
    if (known)
      listing((m <= 8 ? " => Fermi length of the Chemical Species of the object: "
                      : " => Associated Fermi length: ") +
              fixfmt::pad(trimmed(code2), 4) + " " + fixfmt::F(J.Structure.Dfp(k, p), 9, 4));
  }
}

int j0_record(const std::string& key) {
  if (!ST::Magnetic_j0) ST::Init_Magnetic_Form_Table();
  const auto& t = *ST::Magnetic_j0;
  for (std::size_t r = 0; r < t.size(); ++r)
    if (same(t[r].symbol, key)) return static_cast<int>(r) + 1;
  return 0;
}

// Results go to slot 2 of Atom_Species, while the X-ray and neutron passes use slot 1, so an atom
// of a crystal-magnetic phase keeps both its nuclear and its magnetic species.
void magnetic_pass(job::Refinement_Job& J, int p, int offset, int nat, int nsc, int& ns) {
  listing("");
  listing(" => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  listing("");
  for (int a = offset + 1; a <= offset + nat; ++a) {
    ns = std::max(ns, nsc);
    const std::string code = trimmed(J.Control.Atom_Typ(a));
    if (const int j = find_species(J, p, ns, code)) {
      J.Structure.Atom_Species(a, 2, p) = j;
      continue;
    }
    if (const int r = j0_record(code)) {
      const int k = new_species(J, p, ns);
      J.Structure.Atom_Species(a, 2, p) = k;
      for (int i = 0; i < 7; ++i) J.Structure.Form_Values(i + 1, k, p) = (*ST::Magnetic_j0)[r - 1].coefficients[i];
      J.Structure.Species_Code(k, p) = code;
      listing(" " + fixfmt::pad(code, 4) + " " + magnetic_values(J, p, k, 1));
      continue;
    }
    const std::string& label = J.Control.Atom_Label(a);
    // The ion key is rebuilt from the atom label, as the type holds the object name: "Fe3a" gives
    // "MFE3", and "V3a", with its digit in second place, gives "MV3".
    std::string key = is_digit(at(label, 1)) ? std::string{'M', at(label, 0), at(label, 1), ' '}
                                             : std::string{'M', at(label, 0), at(label, 1), at(label, 2)};
    key = trimmed(upper(key));
    const int m = object_index(code, 9, 15);
    if (m == 0) coefficients_not_found(J, code);
    // A p, d or f orbital (DIPO, QUAD, HXAP) whose radial model 0 .. l takes its radial
    // integrals from the ion's tables gets the ion entered as for MPOL (and the stop when the
    // ion has none). Entering nothing for it would leave its magnetic species 0, outside the
    // table: its radial integrals, and so its form factor, would be zero for every reflection,
    // without any message, for an atom the user asked to be magnetic. Other multipole atoms
    // (Slater or hydrogen-like radial models, OCTU, DISP, MULT) need no magnetic species.
    if (m >= 10) {
      // m - 9 is the orbital's l: 1, 2, 3 for objects 10, 11, 12. For m = 11 radial models 0, 1
      // and 2 go on to the ion lookup, and 3 is skipped. Objects 13..15 get -1 and are skipped
      // too.
      const int rm = m <= 12 ? multipole_detail::record_integers(J, a)[1] : -1;
      if (rm < 0 || rm > m - 9) continue;
    }
    if (const int j = find_species(J, p, ns, key)) {
      J.Structure.Atom_Species(a, 2, p) = -j;
      listing(" => Spin component of the magnetic moment <j0> :");
      listing(" " + fixfmt::pad(J.Structure.Species_Code(j, p), 4) + " " + magnetic_values(J, p, j, 1));
      continue;
    }
    const int r = j0_record(key);
    if (r == 0) coefficients_not_found(J, code);
    const int k = new_species(J, p, ns);
    J.Structure.Atom_Species(a, 2, p) = -k;
    for (int i = 0; i < 7; ++i) {
      J.Structure.Form_Values(i + 1, k, p) = (*ST::Magnetic_j0)[r - 1].coefficients[i];
      // Form values hold <j0> in 1..7, <j2> in 8..14, <j4> in 15..21 and <j6> in 22..28. Records
      // above 95 supply <j0> alone, and the other blocks keep the zeros set by new_species.
      if (r <= 95) {
        J.Structure.Form_Values(i + 8, k, p) = (*ST::Magnetic_j2)[r - 1].coefficients[i];
        J.Structure.Form_Values(i + 15, k, p) = (*ST::Magnetic_j4)[r - 1].coefficients[i];
        // The <j6> table starts at record 58 of the <j0> table, hence the shift: record 58 reads
        // element 0 and record 95 reads element 37.
        if (r >= 58) J.Structure.Form_Values(i + 22, k, p) = (*ST::Magnetic_j6)[r - 58].coefficients[i];
      }
    }
    J.Structure.Species_Code(k, p) = key;
    listing(" " + code + "   Magnetic Form-factor of an user-supplied object");
    listing(" " + fixfmt::pad(key, 4) + " <j0>: " + magnetic_values(J, p, k, 1));
    listing(" " + fixfmt::pad(key, 4) + " <j2>: " + magnetic_values(J, p, k, 8));
    listing(" " + fixfmt::pad(key, 4) + " <j4>: " + magnetic_values(J, p, k, 15));
  }
}

}  // namespace

void Set_Scattering_Tables(job::Refinement_Job& J, int pattern, int phase, int nat, int nsc, int wave_index, int jtyp) {
  const int p = pattern, n = phase;
  // The first phase restarts the count and later ones continue from the stored total, so the
  // phases of a pattern must be entered in order, starting with phase 1.
  int ns = n <= 1 ? 0 : J.Structure.N_Species(p);
  int offset = 0;
  // Atoms of all phases lie in one sequence. With 5 and 3 atoms in phases 1 and 2, the offset for
  // phase 3 is 8 and its first atom is 9.
  for (int q = 1; q < n; ++q) offset += J.Control.Phase_Flags(q).Nat;
  listing(" => Scattering coefficients from internal table");
  listing("");
  const int jbt = std::abs(J.Control.Phase_Flags(n).Jbt);
  if (jtyp != 1 && jtyp != 3) {
    xray_pass(J, p, n, offset, nat, nsc, wave_index, jtyp, ns);
    J.Structure.N_Species(p) = ns;
    return;
  }
  // Purely magnetic phases skip the nuclear pass. Of the others, only crystal-magnetic and
  // modulated phases go on to the magnetic pass, which continues from the same ns.
  if (jbt != Jbt_Magnetic && jbt != Jbt_Magnetic_User_Model) {
    neutron_pass(J, p, n, offset, nat, nsc, ns);
    J.Structure.N_Species(p) = ns;
    if (jbt != Jbt_Crystal_Magnetic && jbt != Jbt_Modulated) return;
  }
  magnetic_pass(J, p, offset, nat, nsc, ns);
  J.Structure.N_Species(p) = ns;
}

// Reloads the X-ray coefficients of an existing species from its code and leaves Dfp and Dfpp
// untouched. The code is stored back in lower case, the form xray_pass searches for; an unknown
// code stops the run.
void Check_Scattering_Coeffs(job::Refinement_Job& J, int k, int pattern) {
  const std::string code = lower(trimmed(J.Structure.Species_Code(k, pattern)));
  if (const int rec = xray_record(code)) {
    fill_xray(J, pattern, k, rec);
    J.Structure.Species_Code(k, pattern) = code;
    return;
  }
  coefficients_not_found(J, J.Structure.Species_Code(k, pattern));
}

// Linear interpolation in a table with ascending abscissas; outside its range the end value is
// held. Between (100, 10) and (200, 8), x = 150 gives 10 + 50 * (-2) / 100 = 9.
void Interp_FormFactor_Table(job::Refinement_Job& J, int pattern, double x, int k, double& f) {
  const int n = J.Structure.Form_Points(k, pattern);
  if (x <= J.Structure.Form_S(1, k, pattern)) {
    f = J.Structure.Form_Values(1, k, pattern);
    return;
  }
  // A table without points: its last abscissa would be read before the first element (a read
  // out of range); f keeps the caller's value, as when no interval qualifies.
  if (n < 1) return;
  if (x >= J.Structure.Form_S(n, k, pattern)) {
    f = J.Structure.Form_Values(n, k, pattern);
    return;
  }
  for (int i = 1; i < n; ++i) {
    const double s0 = J.Structure.Form_S(i, k, pattern), s1 = J.Structure.Form_S(i + 1, k, pattern);
    // The half-open test also guarantees s1 > s0, so repeated abscissas cannot cause a division by
    // zero.
    if (s0 <= x && x < s1) {
      const double f0 = J.Structure.Form_Values(i, k, pattern), f1 = J.Structure.Form_Values(i + 1, k, pattern);
      f = f0 + (x - s0) * (f1 - f0) / (s1 - s0);
      return;
    }
  }
}

void species_scattering_factor(job::Refinement_Job& J, int p, int phase, int k, double s2, double& f, double& fpp,
                               bool electrons) {
  f = 1.0, fpp = 0.0;
  // A zero or negative index yields f = 1 and fpp = 0. Since object atoms store their species
  // negated, pass the magnitude to get the real factor.
  if (k <= 0 || k > N_SPE) return;
  fpp = J.Structure.Dfpp(k, p);
  // A negative Nsc marks the first -Nsc species as tabulated: with Nsc = -3, species 1..3
  // interpolate if they have points, and the others use the analytic sum.
  if (J.Control.Nsc(p) < 0 && k <= -J.Control.Nsc(p) && J.Structure.Form_Points(k, p) > 0) {
    // The table's abscissa is 2000 times the square root of s2, so s2 = 0.0625 looks up 500.
    Interp_FormFactor_Table(J, p, 2000.0 * std::sqrt(s2), k, f);
    f += J.Structure.Dfp(k, p);
    return;
  }
  // v is 0-based over the 1-based form values, so v[8] is c and v[10] is Z. This relies on the
  // first index of Form_Values being contiguous in memory.
  const double* v = &J.Structure.Form_Values(1, k, p);
  f = v[8] + J.Structure.Dfp(k, p);
  for (int i = 0; i < 4; ++i) f += v[2 * i] * std::exp(-v[2 * i + 1] * s2);
  // Mott-Bethe conversion from the X-ray factor just computed. It divides by s2, so electron
  // callers must pass a nonzero s2.
  if (electrons && std::abs(J.Control.Jtyp(phase, p)) == 4) f = 0.023934 * (v[10] - f) / s2;
}

}  // namespace tavrel
