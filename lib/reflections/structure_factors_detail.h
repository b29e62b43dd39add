// Helpers shared by the structure-factor sources: counts, mode texts, the trigonometric sums of
// one atom at one reflection, and the combination of the atoms into F, |F|^2 and derivatives.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"
#include "reflections/ksx_structure_factors.h"

namespace KSX_Structure_Factors {

// ---- Module state: the tables of the last set-up ----
//
// The tables of one reflection list, atom list, group and radiation, owned by the module: a
// set-up releases and rebuilds them, and they live until the next one. A table is absent until
// a set-up allocates it. Indices as written: AF0(a, r), HR(j, r), ... with a the atom, r the
// reflection and j the operator, all from 1; the per-atom vectors hold atom a in [a-1]. The
// operators are the reduced set, followed by its inverted copies when the inversion centre lies
// away from the origin (2 NumOps rows then).
inline std::optional<ksx::Matrix<double>> AF0;             // (Natoms, NRef) scattering factor
inline std::optional<std::vector<double>> AFP;             // (Natoms) f' or Fermi length
inline std::optional<std::vector<double>> AFPP;            // (Natoms) f''
inline std::optional<ksx::Matrix<std::array<int, 3>>> HR;  // (NumOps, NRef) h R
inline std::optional<ksx::Matrix<double>> HTR;             // (NumOps, NRef) h t, in cycles
inline std::optional<ksx::Matrix<double>> TH;              // (Natoms, NRef) occ exp(-B s^2)
inline std::optional<ksx::Matrix<double>> Aj;              // (Natoms, NRef) sum T cos
inline std::optional<ksx::Matrix<double>> Bj;              // (Natoms, NRef) sum T sin
// Per reflection: whether the lattice centring lets it through. The tables carry the centring
// factor NumLat; a reflection that the centring forbids gets zero, since the factor alone would
// give it NumLat times the sum over the listed operators, a wrong structure factor. Filled with
// HR and HTR, sized as they are.
inline std::optional<std::vector<unsigned char>> lattice_allowed;

// Species tables of the single-reflection path, set by Set_Form_Factors.
inline std::optional<std::vector<int>> Species_Index;  // (Natoms) species 1..N_Species
inline int N_Species = 0;
inline std::optional<ksx::Matrix<double>> Species_A;  // (4, N_Species)
inline std::optional<ksx::Matrix<double>> Species_B;  // (4, N_Species)
inline std::optional<std::vector<double>> Species_C;  // (N_Species)
inline std::optional<std::vector<double>> Species_Z;  // (N_Species) atomic number

// True once some set-up has ended without error; never reset.
inline bool SF_Initialized = false;

// ---- end Module state ----

}  // namespace KSX_Structure_Factors

namespace KSX_Structure_Factors::detail {

inline constexpr double two_pi = 6.283185307179586;

inline int atom_count(const Xtal_Atom_List_Type& Atm) {
  return std::clamp(Atm.N_Atoms, 0, static_cast<int>(Atm.Atom.size()));
}
inline int refl_count(const Refl_List_Type& Reflex) {
  const int stored = Reflex.refl ? static_cast<int>(Reflex.refl->size()) : 0;
  return std::clamp(Reflex.nref, 0, stored);
}
// Operators summed for each reflection: the reduced set, and with a centre away from the
// origin also its inverted copies. A centre at the origin is counted by the factor 2 of
// centre_lattice_factor, and the centring translations by its lattice factor.
inline int op_count(const SpaceGroup_Type& Grp) {
  if (Grp.Centred == 0) return KSX_Crystallographic_Symmetry::num_primitive_ops(Grp);
  return std::clamp(Grp.Num_Ops, 0, 192);
}

// Only the set-ups clear the flag, at their start (the message stays until a failure replaces
// it). The table kernels, the list and single-reflection routines and the report do not clear
// it; they set it only when their arguments do not fit the tables set up (counts beyond the
// tables, species not set up): reading on would go past the tables, and returning zeros
// without a word would pass for structure factors.
inline void set_error(std::string text) {
  SFac_Error = true;
  if (text.size() > 150) text.resize(150);
  SFac_Error_Text = std::move(text);
}

// Text without its trailing blanks.
inline std::string_view rtrim(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}
// Exact comparison with trailing blanks ignored.
inline bool same_text(std::string_view a, std::string_view b) { return rtrim(a) == rtrim(b); }

// First three characters, blank-extended, upper-cased; "XRA" when absent.
std::string mode3(std::optional<std::string_view> Mode);

inline bool is_aniso(const Xtal_Atom_Type& at) { return at.Thermal_Type == "aniso"; }

// Whether h . t is an integer (within 0.0002) for every centring translation of the group.
bool centring_allows(const std::array<int, 3>& h, const SpaceGroup_Type& Grp);

// Centre factor (2 for centre code 2) times the lattice factor (NumLat when 2 or more). A full
// operator list kept as given (Multiplicity equal to Num_Ops) already holds the inverted and
// centred operators among those summed: factor 1 (the factors would count them twice).
inline double centre_lattice_factor(const SpaceGroup_Type& Grp) {
  if (Grp.Multiplicity > 0 && Grp.Multiplicity == Grp.Num_Ops) return 1.0;
  const double cf = Grp.Centred == 2 ? 2.0 : 1.0;
  const double lf = Grp.Num_Lattice > 1 ? static_cast<double>(Grp.Num_Lattice) : 1.0;
  return cf * lf;
}

// A = sum_q T cos(phi), B = sum_q T sin(phi) (B only when not centric) over the nops operators
// with h R = hr[q], h t = htr[q]; dA, dB (9 entries each, when given) the sums of the
// derivative terms. The phase is reduced to [-1/2, 1/2] cycles before the sine and cosine.
void ab_sum(const Xtal_Atom_Type& at, const std::array<int, 3>* hr, const double* htr, int nops,
            bool centric, double& A, double& B, double* dA, double* dB);

// Per-atom inputs of one reflection: f the scattering factor and fpp the f'' (factors included),
// t the isotropic part occ exp(-B sn) and t0 the same at unit occupancy.
struct atom_terms {
  std::vector<double> f, fpp, t, t0;
};

// F, sf2 and the derivatives of sf2 from the per-atom terms and the operator products of one
// reflection (the common core of the single and the tabulated paths).
void combine_sf(bool powder, double sn, const Xtal_Atom_List_Type& Atm, int n,
                const std::array<int, 3>* hr, const double* htr, int nops, bool centric,
                const atom_terms& terms, double& sf2, std::vector<double>* deriv,
                std::complex<double>* fc);

// Whether the list's count and the atom list's count lie within the records they hold; when not,
// the module error is set. Either pointer may be null.
bool lists_consistent(const Refl_List_Type* Reflex, const Xtal_Atom_List_Type* Atm);

// TH(a, r) = occ_a exp(-Biso_a s_r^2) for reflections 1..nref and atoms 1..natoms.
void fill_th(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int nref, int natoms);
// HR, HTR and the centring flags of reflections 1..nref.
void fill_hr_htr(const Refl_List_Type& Reflex, const SpaceGroup_Type& Grp, int nref, int nops);

// Whether every list table is allocated with the shapes of (natoms, nref, nops).
bool list_tables_match(int natoms, int nref, int nops);

// Species by form-factor symbol. Needs the X-ray form-factor table built. atom_record[a-1] is the
// table record (1-based) of atom a, 0 when its symbol is not found; species k has the record
// species_record[k-1] and its first atom first_atom[k-1]; first_missing is the first atom not
// found (0 when none is). A symbol is found only as the table spells it ("fe+3", case-blind,
// all four characters): "Fe3+" is not found, and an ion without a row is not replaced by its
// neutral atom.
struct species_gathering {
  std::vector<int> atom_record;
  std::vector<int> species_record;
  std::vector<int> first_atom;
  int first_missing = 0;
};
species_gathering gather_species(const Xtal_Atom_List_Type& Atm, int n);
// "The Species fe3+ was not found" for atom a (1-based).
std::string missing_species_text(const Xtal_Atom_List_Type& Atm, int a);

// f' and f'' of every atom at the wavelength into AFP and AFPP (sized n at least), through the
// anomalous-dispersion table built and released here.
void set_anomalous(const Xtal_Atom_List_Type& Atm, int n, double Lambda);

// Pieces of the information report (lines numbered as in the X-ray and electron forms).
void write_xray_head(int unit);            // lines 1-4
void write_missed_lambda(int unit);        // line 5
void write_xray_tail(int unit, const Xtal_Atom_List_Type& Atm, const species_gathering& g);
void write_electron_head(int unit);        // lines 1-4
void write_electron_tail(int unit, const Xtal_Atom_List_Type& Atm, const species_gathering& g);

inline constexpr std::string_view not_set_up_text =
    "Structure-factor tables not set up for this reflection list, atom list and group";

}  // namespace KSX_Structure_Factors::detail
