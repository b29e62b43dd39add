// Scattering species of an atom list (X-ray form factors, electron factors, Fermi lengths) and
// their information reports.
#include "reflections/ksx_scattering_tables.h"
#include "reflections/structure_factors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Factors {

namespace ST = KSX_Scattering_Tables;
using fixfmt::F;
using fixfmt::I;

namespace detail {

namespace {

// The 4-character form-factor symbol of an atom, lower-cased.
std::string species_key(const Xtal_Atom_Type& at) {
  // Trailing blanks belong to the key, because find_record pads the table symbols to the same
  // width before comparing.
  return KSX_String_Utilities::l_case(fixfmt::pad(at.Species, 4));
}

void put(int unit, std::string_view s) { file_units::write_line(unit, s); }

// Column of the anomalous-dispersion table for a wavelength: the nearest K-alpha1 line.
int lambda_column(double Lambda) {
  // The starting distance also acts as a limit: a wavelength 1000 or more away from every line
  // leaves column 0, and set_anomalous then changes nothing. The strict comparison gives a tie to
  // the lower column. If two lines lay at 0.7 and 1.5, a Lambda of 1.2 would pick the second, 0.3
  // away against 0.5.
  double best = 1000.0;
  int column = 0;
  for (int k = 1; k <= 5; ++k) {
    const double d = std::abs(Lambda - ST::Xray_Wavelengths[k - 1].kalpha1);
    if (d < best) {
      best = d;
      column = k;
    }
  }
  return column;
}

// record and first_atom both count from 1. The form table must still be loaded, so the report
// writers have to run before Free_Xray_Form_Table.
std::string species_coefficients(const Xtal_Atom_List_Type& Atm, int record, int first_atom) {
  const ST::Xray_FF_Type& r = (*ST::Xray_Form_Table)[record - 1];
  std::string line = "     " + fixfmt::pad(Atm.Atom[first_atom - 1].Chem_Symbol, 2);
  for (int i = 0; i < 4; ++i) line += F(r.a[i], 9, 5) + F(r.b[i], 9, 5);
  line += F(r.c, 9, 5);
  return line;
}

// Record (1-based) of the table whose key equals the symbol, blank-padded to 4; 0 when none does.
int find_record(std::string_view symbol) {
  const auto& table = *ST::Xray_Form_Table;
  // The search stops after 214 records even if the table is longer, and the second bound protects
  // a shorter one.
  const int nrec = std::min<int>(214, static_cast<int>(table.size()));
  const std::string key = fixfmt::pad(symbol, 4);
  for (int t = 1; t <= nrec; ++t)
    if (fixfmt::pad(table[t - 1].species, 4) == key) return t;
  return 0;
}

}  // namespace

// Builds three linked lists in one pass. If atoms O, Ti, O matched records 20, 41 and 20,
// atom_record would be {20, 41, 20}, species_record {20, 41} and first_atom {1, 2}. Species are
// numbered by first appearance, and first_atom runs parallel to species_record.
species_gathering gather_species(const Xtal_Atom_List_Type& Atm, int n) {
  species_gathering g;
  g.atom_record.assign(n, 0);
  for (int i = 1; i <= n; ++i) {
    const int found = find_record(species_key(Atm.Atom[i - 1]));
    if (found == 0) {
      // Just the first missing atom is remembered for the message. The pass goes on, so the
      // species that were found can still be reported; the missing atom keeps record 0.
      if (g.first_missing == 0) g.first_missing = i;
      continue;
    }
    g.atom_record[i - 1] = found;
    if (std::find(g.species_record.begin(), g.species_record.end(), found) ==
        g.species_record.end()) {
      g.species_record.push_back(found);
      g.first_atom.push_back(i);
    }
  }
  return g;
}

std::string missing_species_text(const Xtal_Atom_List_Type& Atm, int a) {
  return "The Species " + species_key(Atm.Atom[a - 1]) + " was not found";
}

// Overwrites f' and f'' of the atoms whose symbol is tabulated; the others keep what AFP and AFPP
// held. Both vectors must have at least n entries. The dispersion table is loaded and freed within
// this call, independently of the form-factor table.
void set_anomalous(const Xtal_Atom_List_Type& Atm, int n, double Lambda) {
  ST::Init_Anomalous_Table();
  const int column = lambda_column(Lambda);
  const auto& table = *ST::Anomalous_Table;
  // The column test covers the case where no line was near enough, as column - 1 would otherwise
  // index before the first entry.
  for (int i = 0; i < n && column > 0; ++i) {
    // The key comes from Chem_Symbol and not from Species, so atoms with the same element symbol
    // get the same corrections even when their form factors differ.
    const std::string key = KSX_String_Utilities::l_case(rtrim(fixfmt::pad(Atm.Atom[i].Chem_Symbol, 2)));
    for (const auto& rec : table)
      if (same_text(rec.symbol, key)) {
        (*AFP)[i] = rec.f_prime[column - 1];
        (*AFPP)[i] = rec.f_double_prime[column - 1];
        break;
      }
  }
  ST::Free_Anomalous_Table();
}

// Heading and body are separate so that the caller can apply the anomalous corrections, or write
// the note on the missed wavelength, between them.
void write_xray_head(int unit) {
  put(unit, "");
  put(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS");
  put(unit, "  " + std::string(51, '='));
  put(unit, "");
}

void write_missed_lambda(int unit) {
  put(unit, "  Missed lambda, anomalous dipersion corrections not applied   ");
  put(unit, "  The default wavelength is that of Cu-Kalpha1 spectral line  ");
}

// Must run after set_anomalous to show the new f' and f''. It prints one line per species, with
// the corrections of the first atom of that species. In a table set-up it runs before
// Fill_SF_Tables applies its common factor, so the printed values are unscaled.
void write_xray_tail(int unit, const Xtal_Atom_List_Type& Atm, const species_gathering& g) {
  put(unit, "");
  put(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  Dfp  Dfpp ");
  put(unit, "");
  const int ns = static_cast<int>(g.species_record.size());
  put(unit, "   Number of chemically different species: " + I(ns, 3));
  put(unit, "");
  put(unit,
      "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c      "
      "Dfp     Dfpp");
  for (int k = 0; k < ns; ++k) {
    const int a = g.first_atom[k];
    // first_atom counts from 1, so a vector of size a or more holds entry a - 1. An absent or
    // shorter vector prints as zero.
    const double fp = AFP && static_cast<int>(AFP->size()) >= a ? (*AFP)[a - 1] : 0.0;
    const double fpp = AFPP && static_cast<int>(AFPP->size()) >= a ? (*AFPP)[a - 1] : 0.0;
    put(unit, species_coefficients(Atm, g.species_record[k], a) + F(fp, 9, 5) + F(fpp, 9, 5));
  }
  put(unit, "");
  put(unit, "");
  put(unit, "");
}

void write_electron_head(int unit) {
  put(unit, "");
  put(unit, "  INFORMATION FROM TABULATED X-RAY SCATTERING FACTORS (For Electron Diffraction)");
  put(unit, "  " + std::string(78, '='));
  put(unit, "");
}

// The coefficients listed are those of the X-ray form factor. The atomic number stands in the last
// column because the electron factor is derived from Z - f0.
void write_electron_tail(int unit, const Xtal_Atom_List_Type& Atm, const species_gathering& g) {
  put(unit, "");
  put(unit, "   ATOMIC SCATTERING FACTOR COEFFICIENTS: {A(i),B(i),I=1,4},C  and Atomic Number ");
  put(unit, "");
  const int ns = static_cast<int>(g.species_record.size());
  put(unit, "   Number of chemically different species: " + I(ns, 3));
  put(unit, "");
  put(unit,
      "   Atom     a1       b1       a2       b2       a3       b3       a4       b4        c       Z");
  for (int k = 0; k < ns; ++k) {
    const int t = g.species_record[k];
    put(unit, species_coefficients(Atm, t, g.first_atom[k]) +
                  I((*ST::Xray_Form_Table)[t - 1].atomic_number, 7));
  }
  put(unit, "");
  put(unit, "");
  put(unit, "");
}

}  // namespace detail

// Stores the species data once per species instead of tabulating them per reflection. The presence
// of Elect, not its value, selects the electron form, in which Lambda is not used. The X-ray form
// can also fill AFP and AFPP.
void Set_Form_Factors(const Xtal_Atom_List_Type& Atm, std::optional<double> Lambda,
                      std::optional<bool> Elect, std::optional<int> Lun) {
  SFac_Error = false;
  const int n = detail::atom_count(Atm);
  const bool xray = !Elect.has_value();
  // The X-ray form reads and may write f' and f'' of every atom.
  if ((xray && (Lambda || Lun)) &&
      (!AFP || !AFPP || static_cast<int>(AFP->size()) < n || static_cast<int>(AFPP->size()) < n)) {
    detail::set_error("AFP and AFPP are not set up for this atom list");
    return;
  }
  ST::Init_Xray_Form_Table();
  // Zeros mean that no species is assigned. They remain if an atom is missing below, while
  // N_Species and the Species_ tables then keep their former contents.
  Species_Index = std::vector<int>(n, 0);
  const detail::species_gathering g = detail::gather_species(Atm, n);
  if (g.first_missing != 0) {
    detail::set_error(detail::missing_species_text(Atm, g.first_missing));
    // The form table is released on this path as well as at the end, pairing each load with one
    // release.
    ST::Free_Xray_Form_Table();
    return;
  }
  const int ns = static_cast<int>(g.species_record.size());
  // Turns record numbers into species numbers counted from 1: records {20, 41, 20} give {1, 2, 1}.
  // The search cannot fail, because missing atoms have already caused a return.
  for (int i = 0; i < n; ++i) {
    const auto it =
        std::find(g.species_record.begin(), g.species_record.end(), g.atom_record[i]);
    (*Species_Index)[i] = static_cast<int>(it - g.species_record.begin()) + 1;
  }
  N_Species = ns;
  Species_A = ksx::Matrix<double>(4, ns);
  Species_B = ksx::Matrix<double>(4, ns);
  Species_C = std::vector<double>(ns, 0.0);
  Species_Z = std::vector<double>(ns, 0.0);
  // The coefficients are copied because the form table is freed at the end. Column k of Species_A
  // and Species_B belongs to the species numbered k in Species_Index.
  for (int k = 1; k <= ns; ++k) {
    const ST::Xray_FF_Type& r = (*ST::Xray_Form_Table)[g.species_record[k - 1] - 1];
    for (int i = 1; i <= 4; ++i) {
      (*Species_A)(i, k) = r.a[i - 1];
      (*Species_B)(i, k) = r.b[i - 1];
    }
    (*Species_C)[k - 1] = r.c;
    (*Species_Z)[k - 1] = static_cast<double>(r.atomic_number);
  }
  if (!xray) {
    if (Lun) {
      detail::write_electron_head(*Lun);
      detail::write_electron_tail(*Lun, Atm, g);
    }
  } else {
    // The corrections are set between heading and body so that the body prints the values just
    // stored.
    if (Lun) detail::write_xray_head(*Lun);
    if (Lambda) detail::set_anomalous(Atm, n, *Lambda);
    if (Lun) {
      if (!Lambda) detail::write_missed_lambda(*Lun);
      detail::write_xray_tail(*Lun, Atm, g);
    }
  }
  ST::Free_Xray_Form_Table();
}

// Puts the neutron scattering length of each atom into AFP, the same vector that holds f' for
// X-rays. AFPP is left alone.
void Set_Fermi_Lengths(const Xtal_Atom_List_Type& Atm, std::optional<int> Lun) {
  SFac_Error = false;
  const int n = detail::atom_count(Atm);
  if (!AFP || static_cast<int>(AFP->size()) < n) {
    detail::set_error("AFP is not set up for this atom list");
    return;
  }
  ST::Init_Chem_Table();
  std::vector<std::string> keys;
  std::vector<double> lengths;
  for (int i = 0; i < n; ++i) {
    // The symbol is cut or padded to two characters, upper-cased and then widened to four, the
    // form used for the lookup, the report and the error message.
    const std::string key =
        fixfmt::pad(KSX_String_Utilities::u_case(fixfmt::pad(Atm.Atom[i].Chem_Symbol, 2)), 4);
    double b = 0.0;
    ST::Lookup_Fermi_Length(key, b);
    // A length this close to zero is taken as not found. Atoms before the failing one have already
    // been given their lengths in AFP.
    if (std::abs(b) < 0.0001) {
      detail::set_error("The Fermi Length of Species " + key + " was not found");
      ST::Free_Chem_Table();
      return;
    }
    (*AFP)[i] = b;
    // keys and lengths stay parallel, one entry per distinct symbol; they serve the report and not
    // the calculation.
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
      keys.push_back(key);
      lengths.push_back(b);
    }
  }
  if (Lun) {
    const int u = *Lun;
    file_units::write_line(u, "");
    file_units::write_line(u, "  INFORMATION FROM TABULATED NEUTRON SCATTERING FACTORS");
    file_units::write_line(u, "  " + std::string(51, '='));
    file_units::write_line(u, "");
    file_units::write_line(u, "  FERMI LENGTHS ");
    file_units::write_line(u, "   Number of chemically different species: " +
                                  I(static_cast<long long>(keys.size()), 3));
    file_units::write_line(u, "");
    file_units::write_line(u, "   Atom     Fermi Length [10^(-12) cm]");
    for (std::size_t k = 0; k < keys.size(); ++k)
      file_units::write_line(u, "     " + keys[k] + F(lengths[k], 15, 6));
    file_units::write_line(u, "");
    file_units::write_line(u, "");
    file_units::write_line(u, "");
  }
  ST::Free_Chem_Table();
}

// Prepares scattering data without a reflection list, so AF0, HR, HTR, TH, Aj and Bj are not built
// here. With a mode other than the three below, AFP and AFPP stay zero and the flag is still set.
void Init_Scattering_Species(const Xtal_Atom_List_Type& Atm, std::optional<std::string_view> Mode,
                             std::optional<double> Lambda, std::optional<int> Lun) {
  const std::string mode = detail::mode3(Mode);
  SFac_Error = false;
  if (!detail::lists_consistent(nullptr, &Atm)) return;
  const int n = detail::atom_count(Atm);
  // Each is released before its new allocation.
  auto remake = [n](std::optional<std::vector<double>>& table, const char* message) {
    // After a failed allocation the table is therefore absent instead of holding data of an
    // earlier atom list.
    table.reset();
    try {
      table = std::vector<double>(static_cast<std::size_t>(n), 0.0);
    } catch (const std::exception&) {
      detail::set_error(message);
      return false;
    }
    return true;
  };
  // Both vectors must exist before the mode branches, as Set_Form_Factors and Set_Fermi_Lengths
  // check their sizes.
  if (!remake(AFP, "Error on memory for AFP")) return;
  if (!remake(AFPP, "Error on memory for AFPP")) return;
  if (mode == "XRA") {
    Set_Form_Factors(Atm, Lambda, std::nullopt, Lun);
  } else if (mode == "ELE") {
    Set_Form_Factors(Atm, std::nullopt, true, Lun);
  } else if (mode == "NUC") {
    Set_Fermi_Lengths(Atm, Lun);
  }
  if (!SFac_Error) SF_Initialized = true;
}

}  // namespace KSX_Structure_Factors
