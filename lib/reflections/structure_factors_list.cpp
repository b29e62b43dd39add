// Structure factors of a reflection list from the per-reflection tables, the table fills, the
// tabulated single-reflection twin, the partial update and the structure-factor listing.
#include <cctype>
#include <cmath>

#include "math/ksx_math_general.h"
#include "reflections/structure_factors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Factors {

namespace {

// Aj(j, r) and Bj(j, r) of atom j at reflection r from HR and HTR.
void ab_entry(const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp, int nops, int j, int r) {
  // Zeros stand when there are no operators. ab_sum is then skipped, because HR and HTR have no
  // row 1 whose address could be passed.
  double A = 0.0, B = 0.0;
  if (nops > 0)
    detail::ab_sum(Atm.Atom[j - 1], &(*HR)(1, r), &(*HTR)(1, r), nops, Grp.Centred == 2, A, B,
                   nullptr, nullptr);
  (*Aj)(j, r) = A;
  // A centred group (Centred == 2) has no sine sum, so Bj is left as it is here. It is zero
  // because fill_ab clears it first.
  if (Grp.Centred != 2) (*Bj)(j, r) = B;
}

// Columns 1..ncols of Aj and Bj, after zeroing both tables entirely.
void fill_ab(int ncols, const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp, int natoms,
             int nops) {
  // Clearing whole tables, not just the columns to be filled, keeps old sums out of the columns
  // beyond ncols and out of Bj for a group with Centred == 2.
  Aj->fill(0.0);
  Bj->fill(0.0);
  for (int r = 1; r <= ncols; ++r)
    for (int j = 1; j <= natoms; ++j) ab_entry(Atm, Grp, nops, j, r);
}

// Whether the tables fit the atoms and the operators, with the reflection count they hold.
bool tables_fit_atoms(int natoms, int nops, int& nref) {
  // The callers have no reflection list to compare with, so the column count of TH serves as the
  // reference for the other tables. Without TH the count is 0 and the match fails.
  nref = TH ? TH->extent(2) : 0;
  return detail::list_tables_match(natoms, nref, nops);
}

// Brings the angle into 0 <= phase < 360: -90 becomes 270.
double phase_degrees(double B, double A) {
  double ph = KSX_Math_General::atan2d_dp(B, A);
  if (ph < 0.0) ph += 360.0;
  // Needed after the addition above: a tiny negative angle such as -1e-20 plus 360 rounds to
  // exactly 360, which must be stored as 0.
  if (ph >= 360.0) ph -= 360.0;
  return ph;
}

// Whether the kernel tables fit the list and the atoms.
bool kernel_tables_fit(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int& n,
                       int& nref) {
  // lists_consistent has already recorded its own message, so a plain false is enough here.
  if (!detail::lists_consistent(&Reflex, &Atm)) return false;
  n = detail::atom_count(Atm);
  nref = detail::refl_count(Reflex);
  auto fits = [&](const std::optional<ksx::Matrix<double>>& m) {
    return m && m->extent(1) == n && m->extent(2) == nref;
  };
  // HR and HTR are not tested because the sums read the finished Aj and Bj. Sizes must match
  // exactly, since the kernels walk raw column pointers without further bounds checks.
  if (fits(AF0) && fits(TH) && fits(Aj) && fits(Bj) && AFP && static_cast<int>(AFP->size()) == n &&
      AFPP && static_cast<int>(AFPP->size()) == n && lattice_allowed &&
      static_cast<int>(lattice_allowed->size()) == nref)
    return true;
  detail::set_error(std::string(detail::not_set_up_text));
  return false;
}

void store(Refl_Type& rec, double A, double B, double fcalc, double phase) {
  rec.fcalc = fcalc;
  rec.phase = phase;
  rec.f_real = A;
  rec.f_imag = B;
}

}  // namespace

namespace detail {

// The entry is Occ * exp(-Biso * s^2), so occupancy is already inside TH and must not be applied
// again in the sums. With Occ 0.5, Biso 2 and stl 0.5, s2 is 0.25 and the entry 0.5 * exp(-0.5) =
// 0.303. The caller checks the extents of TH first.
void fill_th(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int nref, int natoms) {
  for (int r = 1; r <= nref; ++r) {
    const double s = (*Reflex.refl)[r - 1].stl;
    const double s2 = s * s;
    for (int a = 1; a <= natoms; ++a) {
      const Xtal_Atom_Type& at = Atm.Atom[a - 1];
      (*TH)(a, r) = at.Occ * std::exp(-at.Biso * s2);
    }
  }
}

}  // namespace detail

// Refreshes TH alone, after a change of Occ or Biso. The structure factors in the list stay as
// they were until a summing method runs.
void Fill_TH_Table(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm) {
  if (!detail::lists_consistent(&Reflex, &Atm)) return;
  const int nref = detail::refl_count(Reflex);
  const int n = detail::atom_count(Atm);
  if (!TH || TH->extent(1) != n || TH->extent(2) != nref) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  detail::fill_th(Reflex, Atm, nref, n);
}

// Here n counts reflections, not atoms. Columns 1..n are computed from HR and HTR, which must be
// filled beforehand, and the columns after n end up zero. A zero or negative n just clears both
// tables.
void Fill_AB_Tables(int n, const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp) {
  if (!detail::lists_consistent(nullptr, &Atm)) return;
  const int natoms = detail::atom_count(Atm);
  const int nops = detail::op_count(Grp);
  int nref = 0;
  if (!tables_fit_atoms(natoms, nops, nref)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  if (n > nref) {
    detail::set_error("Reflection number outside the tabulated list");
    return;
  }
  fill_ab(std::max(n, 0), Atm, Grp, natoms, nops);
}

// Rebuilds the result for reflection nn from HR, HTR, AF0 and TH through combine_sf. Aj and Bj
// must exist for the size check, but their values are not read. sn is the squared
// sin(theta)/lambda, as the exponent below shows.
void Calc_Listed_SF(std::string_view Mode, std::string_view Rad, int nn, double sn,
                    const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp, double& sf2,
                    std::vector<double>* deriv, std::complex<double>* fc) {
  // The outputs are zeroed before the first check, so each early return leaves sf2 and fc at zero.
  // deriv is not touched on those paths.
  sf2 = 0.0;
  if (fc) *fc = {0.0, 0.0};
  if (!detail::lists_consistent(nullptr, &Atm)) return;
  const int n = detail::atom_count(Atm);
  const int nops = detail::op_count(Grp);
  int nref = 0;
  if (!tables_fit_atoms(n, nops, nref)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  if (nn < 1 || nn > nref) {
    detail::set_error("Reflection number outside the tabulated list");
    return;
  }
  // A reflection forbidden by the lattice centring is a valid zero, so no error is set.
  if (n <= 0 || nops <= 0 || !(*lattice_allowed)[nn - 1]) return;
  const bool powder =
      !Mode.empty() && std::toupper(static_cast<unsigned char>(Mode[0])) == 'P';
  // Unlike the mode letter above, this test is case-sensitive: a lower-case n selects the AF0
  // branch.
  const bool neutrons = !Rad.empty() && Rad[0] == 'N';
  detail::atom_terms terms;
  terms.f.resize(n);
  terms.fpp.resize(n);
  terms.t.resize(n);
  terms.t0.resize(n);
  for (int j = 1; j <= n; ++j) {
    const Xtal_Atom_Type& at = Atm.Atom[j - 1];
    // For neutrons AFP holds the Fermi length. Otherwise AF0 is used, which for X-rays already
    // contains f'.
    terms.f[j - 1] = neutrons ? (*AFP)[j - 1] : (*AF0)(j, nn);
    terms.fpp[j - 1] = (*AFPP)[j - 1];
    const double t = (*TH)(j, nn);
    terms.t[j - 1] = t;
    // t0 is the thermal factor without occupancy, recovered by division: 0.303 / 0.5 gives 0.607.
    // An atom with zero occupancy would give 0/0, so its factor is computed afresh from Biso.
    terms.t0[j - 1] = at.Occ != 0.0 ? t / at.Occ : std::exp(-at.Biso * sn);
  }
  detail::combine_sf(powder, sn, Atm, n, &(*HR)(1, nn), &(*HTR)(1, nn), nops, Grp.Centred == 2,
                     terms, sf2, deriv, fc);
}

// Adds (Aj + i Bj) * TH * (f + i f'') over the atoms, with f taken from AF0. TH, Aj and Bj must be
// current, as nothing is recomputed here. Electrons use this sum too.
void Sum_SF_Xray(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int Centre) {
  int n = 0, nref = 0;
  if (!kernel_tables_fit(Reflex, Atm, n, nref)) return;
  for (int r = 1; r <= nref; ++r) {
    double A = 0.0, B = 0.0;
    // A forbidden reflection skips the sum but still reaches store, so values from an earlier run
    // are overwritten with a zero amplitude.
    if ((*lattice_allowed)[r - 1]) {
      const double* th = &(*TH)(1, r);
      const double* af = &(*AF0)(1, r);
      const double* aj = &(*Aj)(1, r);
      const double* bj = &(*Bj)(1, r);
      const double* afpp = AFPP->data();
      // With Centre == 2 the Bj terms drop out. B can still differ from zero, because f''
      // contributes an imaginary part of its own.
      if (Centre == 2) {
        for (int a = 0; a < n; ++a) {
          A += aj[a] * th[a] * af[a];
          B += aj[a] * th[a] * afpp[a];
        }
      } else {
        for (int a = 0; a < n; ++a) {
          A += aj[a] * th[a] * af[a] - bj[a] * th[a] * afpp[a];
          B += bj[a] * th[a] * af[a] + aj[a] * th[a] * afpp[a];
        }
      }
    }
    store((*Reflex.refl)[r - 1], A, B, std::sqrt(A * A + B * B), phase_degrees(B, A));
  }
}

// The Fermi lengths in AFP are real, so AFPP has to exist for the table check but takes no part in
// the sum.
void Sum_SF_Neutron(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int Centre) {
  int n = 0, nref = 0;
  if (!kernel_tables_fit(Reflex, Atm, n, nref)) return;
  const double* b = AFP->data();
  for (int r = 1; r <= nref; ++r) {
    double A = 0.0, B = 0.0;
    const bool allowed = (*lattice_allowed)[r - 1];
    // A null th marks a reflection with nothing to add. Its record is still written, with zeros.
    const double* th = allowed && n > 0 ? &(*TH)(1, r) : nullptr;
    const double* aj = allowed && n > 0 ? &(*Aj)(1, r) : nullptr;
    const double* bj = allowed && n > 0 ? &(*Bj)(1, r) : nullptr;
    Refl_Type& rec = (*Reflex.refl)[r - 1];
    if (Centre == 2) {
      if (th)
        for (int a = 0; a < n; ++a) A += aj[a] * th[a] * b[a];
      // A real sum has just two possible phases: A = -3 is stored as amplitude 3 with phase 180,
      // and A = 0 takes phase 0.
      store(rec, A, 0.0, std::abs(A), A < 0.0 ? 180.0 : 0.0);
    } else {
      if (th)
        for (int a = 0; a < n; ++a) {
          A += aj[a] * th[a] * b[a];
          B += bj[a] * th[a] * b[a];
        }
      store(rec, A, B, std::sqrt(A * A + B * B), phase_degrees(B, A));
    }
  }
}

namespace {

// The kernel named by an exact mode text: 'X' X-rays and electrons, 'N' neutrons, 0 none.
char kernel_of(std::optional<std::string_view> Mode) {
  // An absent mode means X-rays. Electrons share the X-ray sum because their different scattering
  // factors are already tabulated in AF0.
  if (!Mode || detail::same_text(*Mode, "XRA") || detail::same_text(*Mode, "ELE")) return 'X';
  if (detail::same_text(*Mode, "NUC")) return 'N';
  return 0;
}

// With kernel 0 neither sum runs and the records keep their previous values.
void run_kernel(char kernel, Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm, int Centre) {
  if (kernel == 'X') Sum_SF_Xray(Reflex, Atm, Centre);
  if (kernel == 'N') Sum_SF_Neutron(Reflex, Atm, Centre);
}

}  // namespace

// Sets the tables up on first use, then refreshes TH, Aj and Bj on every successful call, so moved
// atoms and new Occ or Biso values count. Once SF_Initialized is true, Lambda is not read and Mode
// merely picks the kernel. New species, wavelength, reflections or operators need a new
// Setup_SF_Tables.
void Calc_Structure_Factors(const Xtal_Atom_List_Type& Atm, const SpaceGroup_Type& Grp,
                            Refl_List_Type& Reflex, std::optional<std::string_view> Mode,
                            std::optional<double> Lambda) {
  if (!SF_Initialized) {
    Setup_SF_Tables(Reflex, Atm, Grp, Mode, Lambda);
    if (SFac_Error) return;
  }
  if (!detail::lists_consistent(&Reflex, &Atm)) return;
  const int n = detail::atom_count(Atm);
  const int nref = detail::refl_count(Reflex);
  const int nops = detail::op_count(Grp);
  // The flag alone does not prove that these tables exist: Init_Scattering_Species sets it after
  // building just AFP and AFPP.
  if (!detail::list_tables_match(n, nref, nops)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  // TH, Aj and Bj come before the kernel, which reads all three.
  detail::fill_th(Reflex, Atm, nref, n);
  fill_ab(nref, Atm, Grp, n, nops);
  run_kernel(kernel_of(Mode), Reflex, Atm, Grp.Centred);
}

// Recomputes table entries for the listed atoms alone, then sums over the whole atom list. It
// relies on the entries of unlisted atoms still being valid from an earlier fill.
void Update_Structure_Factors(Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                              const SpaceGroup_Type& Grp, const std::vector<int>& List, int NList,
                              std::optional<std::string_view> partyp,
                              std::optional<std::string_view> Mode) {
  std::string selector = "CO";
  if (partyp) {
    std::string_view p = *partyp;
    while (!p.empty() && p.front() == ' ') p.remove_prefix(1);
    // The first two characters decide, after leading blanks: "  thermal" gives "TH". A one-letter
    // text is padded to two and matches neither branch, so the sums are rerun on unchanged tables.
    selector = std::string(p.substr(0, 2));
    selector.resize(2, ' ');
    selector = KSX_String_Utilities::u_case(selector);
  }
  if (!detail::lists_consistent(&Reflex, &Atm)) return;
  const int n = detail::atom_count(Atm);
  const int nref = detail::refl_count(Reflex);
  const int nops = detail::op_count(Grp);
  if (!detail::list_tables_match(n, nref, nops)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  // A negative NList counts as zero: no entries are refreshed, yet the sums still run.
  const int count = std::max(NList, 0);
  if (static_cast<std::size_t>(count) > List.size()) {
    detail::set_error("The atom count exceeds the entries of the atom index list");
    return;
  }
  // Every index is checked before the first write, so a bad one leaves the tables unchanged.
  // Repeated indices are harmless, since an entry is replaced and not added to.
  for (int k = 0; k < count; ++k)
    if (List[k] < 1 || List[k] > n) {
      detail::set_error("Atom index outside the atom list");
      return;
    }
  if (selector == "CO") {
    for (int r = 1; r <= nref; ++r)
      for (int k = 0; k < count; ++k) ab_entry(Atm, Grp, nops, List[k], r);
  } else if (selector == "TH") {
    for (int r = 1; r <= nref; ++r) {
      const double s = (*Reflex.refl)[r - 1].stl;
      for (int k = 0; k < count; ++k) {
        const Xtal_Atom_Type& at = Atm.Atom[List[k] - 1];
        (*TH)(List[k], r) = at.Occ * std::exp(-at.Biso * s * s);
      }
    }
  }
  run_kernel(kernel_of(Mode), Reflex, Atm, Grp.Centred);
}

void Write_SF_List(int Lun, const Refl_List_Type& Reflex, std::optional<std::string_view> Mode) {
  if (!detail::lists_consistent(&Reflex, nullptr)) return;
  auto put = [Lun](std::string_view s) { file_units::write_line(Lun, s); };
  std::string title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)";
  if (Mode) {
    put("");
    put("");
    // Just the all-upper and all-lower forms are recognised; "Nuc" keeps the X-ray title.
    const std::string m = fixfmt::pad(*Mode, 3);
    if (m == "NUC" || m == "nuc") title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)";
    if (m == "ELE" || m == "ele") title = "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(ELECTRONS)";
  }
  put(title);
  // The title starts with four blanks, so the rule is four characters shorter and sits under the
  // text.
  put("    " + std::string(title.size() - 4, '='));
  put("");
  put("   H   K   L   Mult    SinTh/Lda       dspc          |Fc|         Phase          F-Real"
      "        F-Imag       |Fc|^2      Num");
  put("");
  using fixfmt::F;
  using fixfmt::I;
  const int nref = detail::refl_count(Reflex);
  for (int i = 1; i <= nref; ++i) {
    // stl is sin(theta)/lambda, which equals 1/(2d), hence d = 0.5 / stl: 0.25 gives 2.00000.
    const Refl_Type& r = (*Reflex.refl)[i - 1];
    // The d-spacing of the origin is not finite: its field is filled with asterisks.
    const std::string dspc = r.stl > 0.0 ? F(0.5 / r.stl, 14, 5) : std::string(14, '*');
    put(I(r.hkl[0], 4) + I(r.hkl[1], 4) + I(r.hkl[2], 4) + I(r.mult, 5) + F(r.stl, 14, 5) +
        dspc + F(r.fcalc, 14, 5) + F(r.phase, 14, 5) + F(r.f_real, 14, 5) + F(r.f_imag, 14, 5) +
        F(r.fcalc * r.fcalc, 14, 3) + I(i, 8));
  }
}

}  // namespace KSX_Structure_Factors
