// KSX_Scattering_Tables: the tables of chemical elements (weights, radii, neutron scattering
// lengths and cross-sections), anomalous dispersion, X-ray form factors and magnetic form
// factors, with their builders, lookups and releases.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_const_table.h"

namespace KSX_Scattering_Tables {

// ---- Anomalous-dispersion table ----

// One X-ray tube anode and its K-alpha lines (Angstrom).
struct Xray_Wavelength_Type {
  std::string anode;    // element symbol in capitals, e.g. "CU"
  double kalpha1 = 0.0;
  double kalpha2 = 0.0;
};

// The seven anodes, record k in Xray_Wavelengths[k-1]. The K-alpha1 lines of records 1 to 5
// (Cr, Fe, Cu, Mo, Ag) are the wavelengths of columns 1 to 5 of the anomalous-dispersion
// table; Co and Ni have no column.
inline const std::array<Xray_Wavelength_Type, 7> Xray_Wavelengths = {{
    {"CR", 2.28988, 2.29428},
    {"FE", 1.93631, 1.94043},
    {"CU", 1.54059, 1.54431},
    {"MO", 0.70932, 0.71360},
    {"AG", 0.55942, 0.56380},
    {"CO", 1.78919, 1.79321},
    {"NI", 1.65805, 1.66199},
}};

// Dispersion corrections of one element, in electrons: f_prime[k-1] and f_double_prime[k-1]
// belong to column k (the K-alpha1 line of Xray_Wavelengths record k, k = 1 to 5).
struct Anomalous_Disp_Type {
  std::string symbol;  // element symbol in lower case, at most 2 characters: "h", "fe", "ze"
  std::array<double, 5> f_prime{};
  std::array<double, 5> f_double_prime{};
};

// The 98 records, record i in (*Anomalous_Table)[i-1]: hydrogen to berkelium by atomic number
// (Z = i), then "ze", the zero-scattering dummy species. Absent until Init_Anomalous_Table.
// Users pick the column of their wavelength (the nearest K-alpha1 line of records 1 to 5, the
// lower column on a tie) and find an atom by its lower-cased chemical symbol, first match.
// The records are constant and stay in place through every build and release.
const std::vector<Anomalous_Disp_Type>& anomalous_table_rows();
inline ksx::Const_Table<Anomalous_Disp_Type> Anomalous_Table{anomalous_table_rows};

// Makes Anomalous_Table present, with the same constant records at every call.
void Init_Anomalous_Table();

// Marks Anomalous_Table absent; does nothing when it is absent.
void Free_Anomalous_Table();

// ---- end Anomalous-dispersion table ----

// ---- Chemical-element table ----

// One chemical element (or one of the three special entries BS, ZE and D). Texts hold their
// trimmed content within the widths 2 (symbol, capitals: "H", "HE", "FE") and 12 (name, empty
// for records 104 and 105).
struct Chem_Element_Type {
  std::string symbol;
  std::string name;
  int atomic_number = 0;
  double atomic_weight = 0.0;    // g/mol
  double covalent_radius = 0.0;  // Angstrom
  double second_radius = 0.0;    // a second, larger atomic radius, Angstrom
  double atomic_volume = 0.0;    // cm^3/mol
  std::array<int, 5> oxidation_states{};  // 0 in places without a state
  std::array<double, 5> ionic_radii{};    // radius for the state in the same place; 0 if unknown
  double fermi_length = 0.0;              // bound coherent neutron scattering length, 1e-12 cm
  double incoherent_cross_section = 0.0;  // barn
  double absorption_cross_section = 0.0;  // barn, neutrons of 2200 m/s
};

// The 108 records as constant data, made once on first use.
const std::vector<Chem_Element_Type>& chem_table_rows();

// The table: 108 records, record i in (*Chem_Table)[i-1]; records 1-105 are the elements of
// atomic number 1-105, then BS (boron-11), ZE (zero scatterer) and D (deuterium). Absent until
// Init_Chem_Table or a lookup that needs it; whether it is present is its only state. The
// records are constant and stay in place through every build and release.
inline ksx::Const_Table<Chem_Element_Type> Chem_Table{chem_table_rows};

// Makes the table present (the records are the constant ones, the same at every call).
void Init_Chem_Table();

// Marks the table absent when present; otherwise does nothing.
void Free_Chem_Table();

// Lookups by element symbol: only the first two characters of symbol are read (a shorter text
// counts as blank-padded), raised to capitals. Each writes its default into the result, builds
// the table when absent and takes the first record whose symbol equals the key. Weight and
// volume match the key exactly (default 0); the others first blank a second character that is
// not a letter, so "O1", "o-" and "O" all find oxygen (default 1.4 for the covalent radius, 0
// otherwise). A leading blank is not removed.
void Lookup_Chem_Weight(std::string_view symbol, double& weight);
void Lookup_Chem_Volume(std::string_view symbol, double& volume);
void Lookup_Covalent_Radius(std::string_view symbol, double& radius);
void Lookup_Fermi_Length(std::string_view symbol, double& fermi_length);
void Lookup_Incoherent_Cross_Section(std::string_view symbol, double& cross_section);
void Lookup_Absorption_Cross_Section(std::string_view symbol, double& cross_section);
// Radius in the place of the first oxidation state equal to state; 0 when none is.
void Lookup_Ionic_Radius(std::string_view symbol, int state, double& radius);

// Chemical symbol read from an atom label or species text ("Fe3+" gives "Fe", " fe1" gives
// "Fe", "O2-" gives "O"): the label left-justified, its first two characters, a second
// character among "1234567890+-." blanked, then capital plus small letter. symbol receives the
// result cut to symbol_length, the length of the caller's field. Only when atomic_number is
// given is the table built if absent and the atomic number of the first record with that symbol
// stored there; with no such record the argument keeps its value.
void Lookup_Chem_Symbol(std::string_view label, std::string& symbol, int* atomic_number = nullptr,
                        std::size_t symbol_length = 2);

// ---- end Chemical-element table ----

// ---- Magnetic form-factor tables ----

// One row of a magnetic form-factor table: the key of the ion and the coefficients A, a, B, b,
// C, c, D (coefficients[0] to [6]) of
//   <j0>(x) = A exp(-a x) + B exp(-b x) + C exp(-c x) + D and
//   <jl>(x) = x (A exp(-a x) + B exp(-b x) + C exp(-c x) + D), l = 2, 4, 6,
// with x = (sin(theta)/lambda)^2 in 1/Angstrom^2.
struct Magnetic_FF_Type {
  std::string symbol;  // key, capitals and digits, at most 4 characters: "MFE3", "FE3"
  std::array<double, 7> coefficients{};
};

// The four tables, row n in (*Magnetic_jl)[n-1]; absent until Init_Magnetic_Form_Table.
//   Magnetic_j0: 117 rows, keys "M" + element + charge digit ("MFE3"); rows 98 to 116 begin
//                with "J" instead ("JCE2"); row 117 is "MMN5".
//   Magnetic_j2, Magnetic_j4: 96 rows; row n (n <= 95) is the ion of row n of Magnetic_j0, its
//                key without the leading "M"; row 96 is "MN5".
//   Magnetic_j6: 38 rows; row m is the ion of row m + 57 of Magnetic_j0 (the rare earths and
//                actinides, rows 58 to 95).
// Only Magnetic_j0 is searched by key (first match over all rows, exact); the other tables are
// reached by the row number of the Magnetic_j0 hit. The rows are constant and stay in place
// through every build and release.
const std::vector<Magnetic_FF_Type>& magnetic_j0_rows();
const std::vector<Magnetic_FF_Type>& magnetic_j2_rows();
const std::vector<Magnetic_FF_Type>& magnetic_j4_rows();
const std::vector<Magnetic_FF_Type>& magnetic_j6_rows();
inline ksx::Const_Table<Magnetic_FF_Type> Magnetic_j0{magnetic_j0_rows};
inline ksx::Const_Table<Magnetic_FF_Type> Magnetic_j2{magnetic_j2_rows};
inline ksx::Const_Table<Magnetic_FF_Type> Magnetic_j4{magnetic_j4_rows};
inline ksx::Const_Table<Magnetic_FF_Type> Magnetic_j6{magnetic_j6_rows};

// Makes all four tables present, with the same constant rows at every call.
void Init_Magnetic_Form_Table();

// Marks whichever of the four tables are present absent.
void Free_Magnetic_Form_Table();

// ---- end Magnetic form-factor tables ----

// ---- X-ray form-factor table ----

// Four-Gaussian coefficients of the X-ray atomic scattering factor of one species:
// f0(s) = sum_k a[k-1] exp(-b[k-1] s^2) + c, s = sin(theta)/lambda in 1/Angstrom.
struct Xray_FF_Type {
  std::string species;  // key, lower case, at most 4 characters: "fe", "fe+3", "o-2", "cv", "ze", "d"
  int atomic_number = 0;
  std::array<double, 4> a{};  // amplitudes a1-a4, electrons
  std::array<double, 4> b{};  // widths b1-b4, Angstrom^2
  double c = 0.0;             // constant term, electrons
};

// The table: 214 records, record i in (*Xray_Form_Table)[i-1], absent until
// Init_Xray_Form_Table. Users find a species by comparing its lower-cased, blank-padded
// 4-character symbol with species of records 1, 2, ... in turn (first equal record wins).
// The records are constant and stay in place through every build and release.
const std::vector<Xray_FF_Type>& xray_form_table_rows();
inline ksx::Const_Table<Xray_FF_Type> Xray_Form_Table{xray_form_table_rows};

// Makes the table present, with the same constant records at every call.
void Init_Xray_Form_Table();

// Marks the table absent when present; otherwise does nothing.
void Free_Xray_Form_Table();

// ---- end X-ray form-factor table ----

}  // namespace KSX_Scattering_Tables
