// Set-up of the per-reflection tables of a reflection list: allocation, h R and h t, and the
// scattering factors of every atom at every reflection.
#include <new>

#include "reflections/ksx_reflections_utilities.h"
#include "reflections/ksx_scattering_tables.h"
#include "reflections/structure_factors_detail.h"

namespace KSX_Structure_Factors {

namespace ST = KSX_Scattering_Tables;

namespace detail {

// Either pointer may be null to skip that half of the check. On failure the error text is already
// set, so callers simply return.
bool lists_consistent(const Refl_List_Type* Reflex, const Xtal_Atom_List_Type* Atm) {
  // The count is tested as positive before the cast, since a negative value would turn into a huge
  // unsigned number. Zero and negative counts pass as empty lists.
  if (Reflex && Reflex->nref > 0 &&
      (!Reflex->refl || static_cast<std::size_t>(Reflex->nref) > Reflex->refl->size())) {
    set_error("The reflection count exceeds the records stored in the list");
    return false;
  }
  if (Atm && Atm->N_Atoms > 0 && static_cast<std::size_t>(Atm->N_Atoms) > Atm->Atom.size()) {
    set_error("The atom count exceeds the atoms stored in the list");
    return false;
  }
  return true;
}

// Demands exact sizes, not just sufficient ones, so a changed number of atoms, reflections or
// operators calls for a new set-up. It compares shapes and cannot tell whether the contents are
// current.
bool list_tables_match(int natoms, int nref, int nops) {
  auto fits = [](const std::optional<ksx::Matrix<double>>& m, int rows, int cols) {
    return m && m->extent(1) == rows && m->extent(2) == cols;
  };
  return fits(AF0, natoms, nref) && fits(HTR, nops, nref) && fits(TH, natoms, nref) &&
         fits(Aj, natoms, nref) && fits(Bj, natoms, nref) && HR && HR->extent(1) == nops &&
         HR->extent(2) == nref && AFP && static_cast<int>(AFP->size()) == natoms && AFPP &&
         static_cast<int>(AFPP->size()) == natoms && lattice_allowed &&
         static_cast<int>(lattice_allowed->size()) == nref;
}

void fill_hr_htr(const Refl_List_Type& Reflex, const SpaceGroup_Type& Grp, int nref, int nops) {
  for (int r = 1; r <= nref; ++r) {
    const auto& h = (*Reflex.refl)[r - 1].hkl;
    for (int j = 1; j <= nops; ++j) {
      const auto& op = Grp.Ops[j - 1];
      (*HR)(j, r) = KSX_Reflections_Utilities::hr_i(h, op.Rotation);
      (*HTR)(j, r) = op.Translation[0] * h[0] + op.Translation[1] * h[1] + op.Translation[2] * h[2];
    }
    (*lattice_allowed)[r - 1] = centring_allows(h, Grp) ? 1 : 0;
  }
}

}  // namespace detail

namespace {

// Whether AF0, AFP and AFPP fit the list and the atoms.
bool af_tables_fit(int natoms, int nref) {
  // The other tables are not examined, so Set_Xray_AF0 and Set_Electron_AF0 do not depend on HR,
  // HTR or TH.
  return AF0 && AF0->extent(1) == natoms && AF0->extent(2) == nref && AFP &&
         static_cast<int>(AFP->size()) == natoms && AFPP &&
         static_cast<int>(AFPP->size()) == natoms;
}

// Species position (0-based) of every atom from a gathering without missing atoms.
std::vector<int> species_of_atoms(const detail::species_gathering& g) {
  // Records {20, 41, 20} with species {20, 41} give {0, 1, 0}. A missing atom would get the
  // position one past the last species and read beyond f0, which is why callers test first_missing
  // beforehand.
  std::vector<int> sp(g.atom_record.size(), 0);
  for (std::size_t i = 0; i < sp.size(); ++i)
    sp[i] = static_cast<int>(std::find(g.species_record.begin(), g.species_record.end(),
                                       g.atom_record[i]) -
                             g.species_record.begin());
  return sp;
}

// X-ray form factor f0 of every species at s^2.
void species_f0(const detail::species_gathering& g, double s2, std::vector<double>& f0) {
  // Evaluates c plus the four terms a * exp(-b * s2); at s2 = 0 this is just c plus the sum of the
  // a values. f0 must already have one element per species, and the form table must be loaded.
  const auto& table = *ST::Xray_Form_Table;
  for (std::size_t k = 0; k < g.species_record.size(); ++k) {
    const ST::Xray_FF_Type& t = table[g.species_record[k] - 1];
    double f = t.c;
    for (int i = 0; i < 4; ++i) f += t.a[i] * std::exp(-t.b[i] * s2);
    f0[k] = f;
  }
}

}  // namespace

// Fills AF0 with f0 + f' for every atom and reflection, while f'' stays apart in AFPP for the
// imaginary part. Evaluating f0 once per species and reflection saves repeating the exponentials
// for atoms of the same kind.
void Set_Xray_AF0(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                  std::optional<double> Lambda, std::optional<int> Lun) {
  SFac_Error = false;
  const int n = detail::atom_count(Atm);
  const int nref = detail::refl_count(Reflex);
  if (!af_tables_fit(n, nref)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  ST::Init_Xray_Form_Table();
  const detail::species_gathering g = detail::gather_species(Atm, n);
  if (Lun) detail::write_xray_head(*Lun);
  // Without a wavelength AFP and AFPP are used as they stand, which after Setup_SF_Tables means
  // zero.
  if (Lambda) {
    detail::set_anomalous(Atm, n, *Lambda);
  } else if (Lun) {
    detail::write_missed_lambda(*Lun);
  }
  // On a missing species AF0 is not written, but control still reaches the report and the release
  // of the form table below.
  if (g.first_missing != 0) {
    detail::set_error(detail::missing_species_text(Atm, g.first_missing));
  } else {
    // Form factors per species and reflection, then one addition of f' per atom.
    const std::vector<int> sp = species_of_atoms(g);
    // One buffer serves all reflections; species_f0 overwrites it in full each time.
    std::vector<double> f0(g.species_record.size());
    for (int r = 1; r <= nref; ++r) {
      const double s = (*Reflex.refl)[r - 1].stl;
      species_f0(g, s * s, f0);
      for (int a = 1; a <= n; ++a) (*AF0)(a, r) = f0[sp[a - 1]] + (*AFP)[a - 1];
    }
  }
  if (Lun) detail::write_xray_tail(*Lun, Atm, g);
  ST::Free_Xray_Form_Table();
}

// Derives the electron factor from the X-ray one in the Mott-Bethe form, (Z - f0 - f') / s^2 times
// a constant. No wavelength is taken, so f' is whatever AFP holds, zero after Setup_SF_Tables.
void Set_Electron_AF0(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                      std::optional<int> Lun) {
  SFac_Error = false;
  const int n = detail::atom_count(Atm);
  const int nref = detail::refl_count(Reflex);
  if (!af_tables_fit(n, nref)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  ST::Init_Xray_Form_Table();
  const detail::species_gathering g = detail::gather_species(Atm, n);
  if (Lun) detail::write_electron_head(*Lun);
  if (g.first_missing != 0) {
    detail::set_error(detail::missing_species_text(Atm, g.first_missing));
  } else {
    const std::vector<int> sp = species_of_atoms(g);
    const std::size_t ns = g.species_record.size();
    std::vector<double> f0(ns), fe(ns);
    for (int r = 1; r <= nref; ++r) {
      const double s = (*Reflex.refl)[r - 1].stl;
      const double s2 = s * s;
      species_f0(g, s2, f0);
      for (std::size_t k = 0; k < ns; ++k) {
        const double z = (*ST::Xray_Form_Table)[g.species_record[k] - 1].atomic_number;
        // Z - f0 is kept per species. The atom's own f' is subtracted later, as AFP is indexed by
        // atom.
        fe[k] = z - f0[k];
      }
      // With Z = 8, f0 = 6, f' = 0 and s2 = 0.25 the entry is 0.023934 * 2 / 0.25 = 0.191.
      for (int a = 1; a <= n; ++a)
        // The electron factor at the origin of reciprocal space is not defined: zero there.
        (*AF0)(a, r) = s2 > 0.0 ? 0.023934 * (fe[sp[a - 1]] - (*AFP)[a - 1]) / s2 : 0.0;
    }
  }
  if (Lun) detail::write_electron_tail(*Lun, Atm, g);
  ST::Free_Xray_Form_Table();
}

// Refills tables that already have the right sizes, without allocating. TH, Aj and Bj are checked
// but not filled; they follow from the atom parameters and are computed separately.
void Fill_SF_Tables(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                    const SpaceGroup_Type& Grp, std::optional<std::string_view> Mode,
                    std::optional<double> Lambda, std::optional<int> Lun) {
  const std::string mode = detail::mode3(Mode);
  const int n = detail::atom_count(Atm);
  const int nref = detail::refl_count(Reflex);
  const int nops = detail::op_count(Grp);
  if (!detail::list_tables_match(n, nref, nops)) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  // The reflection geometry does not depend on the radiation, so it is filled before the mode is
  // looked at. An unknown mode therefore returns with HR, HTR and lattice_allowed renewed and the
  // scattering factors unchanged.
  detail::fill_hr_htr(Reflex, Grp, nref, nops);
  if (mode == "XRA") {
    Set_Xray_AF0(Reflex, Atm, Lambda, Lun);
  } else if (mode == "ELE") {
    Set_Electron_AF0(Reflex, Atm, Lun);
  } else if (mode == "NUC") {
    Set_Fermi_Lengths(Atm, Lun);
  } else {
    return;
  }
  // Scales the tables the matching kernel reads, so the kernels need no multiplication of their
  // own. Neutron sums take their lengths from AFP.
  auto apply = [&](double factor) {
    if (mode == "NUC") {
      for (double& v : *AFP) v *= factor;
      return;
    }
    // AF0 already includes f', so AFP is not scaled as well.
    for (double& v : *AF0) v *= factor;
    if (mode == "XRA") {
      for (double& v : *AFPP) v *= factor;
    } else {
      // Electrons go through the X-ray sum, where any f'' left in AFPP would add an imaginary
      // part.
      std::fill(AFPP->begin(), AFPP->end(), 0.0);
    }
  };
  const double factor = detail::centre_lattice_factor(Grp);
  if (factor != 1.0) apply(factor);
}

// Rebuilds all tables for the given list, atoms and group, then fills everything except TH, Aj and
// Bj, which stay zero. Calc_Structure_Factors fills those three before it sums.
void Setup_SF_Tables(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                     const SpaceGroup_Type& Grp, std::optional<std::string_view> Mode,
                     std::optional<double> Lambda, std::optional<int> Lun) {
  SFac_Error = false;
  if (!detail::lists_consistent(&Reflex, &Atm)) return;
  const int nref = detail::refl_count(Reflex);
  const int n = detail::atom_count(Atm);
  const int nops = detail::op_count(Grp);

  // Each table is released, then allocated with zeros; a failure stops the set-up there.
  auto make = [](auto& table, std::string_view message, auto build) {
    table.reset();
    try {
      table.emplace(build());
    } catch (const std::exception&) {
      detail::set_error(std::string(message));
      return false;
    }
    return true;
  };
  // These return builders instead of finished tables, so that the allocation happens inside the
  // try block of make. The sizes are captured by value because the builder is used after the outer
  // call has returned.
  auto matrix = [](int rows, int cols) { return [=] { return ksx::Matrix<double>(rows, cols); }; };
  auto vec = [](int len) { return [=] { return std::vector<double>(len, 0.0); }; };
  if (!make(AF0, "Error on memory for AF0", matrix(n, nref))) return;
  if (!make(AFP, "Error on memory for AFP", vec(n))) return;
  if (!make(AFPP, "Error on memory for AFPP", vec(n))) return;
  if (!make(HR, "Error on memory for HR",
            [=] { return ksx::Matrix<std::array<int, 3>>(nops, nref); }))
    return;
  if (!make(HTR, "Error on memory for HTR", matrix(nops, nref))) return;
  if (!make(TH, "Error on memory for TH", matrix(n, nref))) return;
  if (!make(Aj, "Error in Memory for Aj(h)", matrix(n, nref))) return;
  if (!make(Bj, "Error in Memory for Bj(h)", matrix(n, nref))) return;
  // Every reflection starts as allowed until fill_hr_htr writes the real centring result.
  if (!make(lattice_allowed, "Error on memory for HR",
            [=] { return std::vector<unsigned char>(nref, 1); }))
    return;

  Fill_SF_Tables(Reflex, Atm, Grp, Mode, Lambda, Lun);
  // The flag is raised after the fill has succeeded, because Calc_Structure_Factors skips the
  // set-up once it is true.
  if (!SFac_Error) SF_Initialized = true;
}

// Adds the thermal table to the normal set-up. Calc_Listed_SF can then be used directly, since it
// works from HR, HTR, AF0 and TH and not from the contents of Aj and Bj.
void Setup_SF_Tables_TH(const Refl_List_Type& Reflex, const Xtal_Atom_List_Type& Atm,
                        const SpaceGroup_Type& Grp, std::optional<std::string_view> Mode,
                        std::optional<double> Lambda, std::optional<int> Lun) {
  Setup_SF_Tables(Reflex, Atm, Grp, Mode, Lambda, Lun);
  if (SFac_Error) return;
  detail::fill_th(Reflex, Atm, detail::refl_count(Reflex), detail::atom_count(Atm));
}

// Renews h R, h t and the centring flags for changed indices or operators of unchanged number. Aj
// and Bj still hold sums from the old values until Fill_AB_Tables or Calc_Structure_Factors runs
// again.
void Fill_HR_HTR_Tables(const Refl_List_Type& Reflex, const SpaceGroup_Type& Grp) {
  const int nref = detail::refl_count(Reflex);
  const int nops = detail::op_count(Grp);
  if (!HR || !HTR || HR->extent(1) != nops || HR->extent(2) != nref || HTR->extent(1) != nops ||
      HTR->extent(2) != nref || !lattice_allowed ||
      static_cast<int>(lattice_allowed->size()) != nref) {
    detail::set_error(std::string(detail::not_set_up_text));
    return;
  }
  detail::fill_hr_htr(Reflex, Grp, nref, nops);
}

}  // namespace KSX_Structure_Factors
