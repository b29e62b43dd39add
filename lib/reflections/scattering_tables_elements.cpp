// KSX_Scattering_Tables: the chemical-element table (weights, radii, volumes, oxidation states
// with ionic radii, neutron scattering lengths and cross-sections), its builder, release and
// lookups.
#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "reflections/ksx_scattering_tables.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Scattering_Tables {

namespace {

// One row of the built-in table, a plain aggregate so that the array below can be written as brace
// lists. The initialisers are positional: a field added, removed or moved here needs the same
// change in every row, and neighbouring fields of type double would otherwise swap meaning without
// a compile error. chem_table_rows copies the rows field by field into Chem_Element_Type, so a new
// field must be added there too.
struct element_row {
  // One or two capitals with no padding blank. find_element compares it with an upper-cased key
  // stripped of trailing blanks, so a row spelled "Fe" or "H " would not be found.
  const char* symbol;
  const char* name;
  // Not a unique key: H, ZE and D all carry 1, and B and BS both carry 5. Records are therefore
  // told apart by symbol.
  int atomic_number;
  double atomic_weight;
  double covalent_radius;
  double second_radius;
  double atomic_volume;
  // Parallel to ionic_radii: slot j of one belongs to slot j of the other. Unused slots at the end
  // hold state 0 with radius 0.0.
  int oxidation_states[5];
  double ionic_radii[5];
  // Signed: H, LI, TI, V and MN have negative values, so a test for a missing value cannot be "not
  // positive".
  double fermi_length;
  double incoherent_cross_section;
  double absorption_cross_section;
};

// symbol, name, Z, weight (g/mol), covalent radius, second radius (A), atomic volume (cm3/mol),
// oxidation states, ionic radii (A), Fermi length (1e-12 cm), incoherent and absorption (2200 m/s)
// cross-sections (barn); records 1-105 by Z, then BS, ZE, D.
// Generated data. Sources, as carried by Debian packages:
// - atomic weights: the element table of the cctbx package (tiny_pse); D: its atomic mass as
//   carried by the periodictable package;
// - covalent radii: Cordero et al. (2008), Dalton Trans. 2832, as carried by cctbx (none beyond
//   Cm); second radii (van der Waals) and atomic (molar) volumes: the pymatgen element data;
// - oxidation states: those observed in the ICSD, or the common ones where the ICSD lists more
//   than five or none (pymatgen), in increasing order; ionic radii: Shannon (1976), Acta Cryst.
//   A32, 751, for six-fold coordination (else the nearest coordination given, high spin where
//   given), 0 where the table has none (pymatgen);
// - Fermi lengths and absorption cross-sections: Sears (1992), Neutron News 3(3), 26, as reproduced
//   in International Tables Vol. C and carried by cctbx; incoherent cross-sections, and all three
//   constants of Ra, Pa, Np, Pu, Am and Cm, which cctbx lacks: the compilation of Rauch and
//   Waschkowski (2003, ILL Neutron Data Booklet) carried by the periodictable package.
// The suite's own values take precedence over these sources in the full records of H, O and Fe,
// the radii and volume of B (shared by BS and ZE), the zero covalent radius of Yb, At and Rn, the
// zero neutron constants of Po, At, Rn, Fr, Ac and Bk to Ha, and records 99 to 108.
const element_row element_rows[] = {
    {"H", "Hydrogen", 1, 1.00797, 0.32, 1.33, 14.1, {-1, 1, 0, 0, 0}, {2.08, 0.0, 0.0, 0.0, 0.0}, -0.3739, 80.26, 0.3326},
    {"HE", "Helium", 2, 4.003, 0.28, 1.4, 21.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.326, 0.0, 0.00747},
    {"LI", "Lithium", 3, 6.941, 1.28, 1.82, 13.02, {1, 0, 0, 0, 0}, {0.76, 0.0, 0.0, 0.0, 0.0}, -0.19, 0.92, 70.5},
    {"BE", "Beryllium", 4, 9.012, 0.96, 1.53, 4.85, {2, 0, 0, 0, 0}, {0.45, 0.0, 0.0, 0.0, 0.0}, 0.779, 0.0018, 0.0076},
    {"B", "Boron", 5, 10.811, 0.82, 1.93, 4.6, {-3, 3, 0, 0, 0}, {0.0, 0.27, 0.0, 0.0, 0.0}, 0.53, 1.7, 767.0},
    {"C", "Carbon", 6, 12.011, 0.76, 1.7, 5.29, {-4, 4, 0, 0, 0}, {0.0, 0.16, 0.0, 0.0, 0.0}, 0.6646, 0.001, 0.0035},
    {"N", "Nitrogen", 7, 14.007, 0.71, 1.55, 13.54, {-3, 3, 5, 0, 0}, {1.46, 0.16, 0.13, 0.0, 0.0}, 0.936, 0.5, 1.9},
    {"O", "Oxygen", 8, 15.9994, 0.73, 1.5, 14.0, {-2, 6, 0, 0, 0}, {1.4, 0.09, 0.0, 0.0, 0.0}, 0.5803, 0.0, 0.00019},
    {"F", "Fluorine", 9, 18.998, 0.57, 1.47, 11.2, {-1, 0, 0, 0, 0}, {1.33, 0.0, 0.0, 0.0, 0.0}, 0.5654, 0.0008, 0.0096},
    {"NE", "Neon", 10, 20.18, 0.58, 1.54, 13.23, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.4566, 0.008, 0.039},
    {"NA", "Sodium", 11, 22.99, 1.66, 2.27, 23.78, {1, 0, 0, 0, 0}, {1.02, 0.0, 0.0, 0.0, 0.0}, 0.363, 1.62, 0.53},
    {"MG", "Magnesium", 12, 24.305, 1.41, 1.73, 14.0, {2, 0, 0, 0, 0}, {0.72, 0.0, 0.0, 0.0, 0.0}, 0.5375, 0.08, 0.063},
    {"AL", "Aluminum", 13, 26.982, 1.21, 1.84, 10.0, {3, 0, 0, 0, 0}, {0.535, 0.0, 0.0, 0.0, 0.0}, 0.3449, 0.0082, 0.231},
    {"SI", "Silicon", 14, 28.086, 1.11, 2.1, 12.06, {-4, 4, 0, 0, 0}, {0.0, 0.4, 0.0, 0.0, 0.0}, 0.41491, 0.004, 0.171},
    {"P", "Phosphorus", 15, 30.974, 1.07, 1.8, 17.02, {-3, 3, 5, 0, 0}, {0.0, 0.44, 0.38, 0.0, 0.0}, 0.513, 0.005, 0.172},
    {"S", "Sulfur", 16, 32.066, 1.05, 1.8, 15.53, {-2, -1, 2, 4, 6}, {1.84, 0.0, 0.0, 0.37, 0.29}, 0.2847, 0.007, 0.53},
    {"CL", "Chlorine", 17, 35.452, 1.02, 1.75, 17.39, {-1, 0, 0, 0, 0}, {1.81, 0.0, 0.0, 0.0, 0.0}, 0.9577, 5.3, 33.5},
    {"AR", "Argon", 18, 39.948, 1.06, 1.88, 22.56, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.1909, 0.225, 0.675},
    {"K", "Potassium", 19, 39.098, 2.03, 2.75, 45.94, {1, 0, 0, 0, 0}, {1.38, 0.0, 0.0, 0.0, 0.0}, 0.367, 0.27, 2.1},
    {"CA", "Calcium", 20, 40.078, 1.76, 2.31, 26.2, {2, 0, 0, 0, 0}, {1.0, 0.0, 0.0, 0.0, 0.0}, 0.47, 0.05, 0.43},
    {"SC", "Scandium", 21, 44.956, 1.7, 2.15, 15.0, {2, 3, 0, 0, 0}, {0.0, 0.745, 0.0, 0.0, 0.0}, 1.229, 4.5, 27.5},
    {"TI", "Titanium", 22, 47.883, 1.6, 2.11, 10.64, {2, 3, 4, 0, 0}, {0.86, 0.67, 0.605, 0.0, 0.0}, -0.3438, 2.87, 6.09},
    {"V", "Vanadium", 23, 50.941, 1.53, 2.07, 8.32, {2, 3, 4, 5, 0}, {0.79, 0.64, 0.58, 0.54, 0.0}, -0.03824, 5.08, 5.08},
    {"CR", "Chromium", 24, 51.996, 1.39, 2.06, 7.23, {2, 3, 4, 5, 6}, {0.8, 0.615, 0.55, 0.49, 0.44}, 0.3635, 1.83, 3.05},
    {"MN", "Manganese", 25, 54.938, 1.39, 2.05, 7.35, {2, 3, 4, 7, 0}, {0.83, 0.645, 0.53, 0.46, 0.0}, -0.373, 0.4, 13.3},
    {"FE", "Iron", 26, 55.847, 1.17, 2.44, 7.1, {2, 3, 0, 0, 0}, {0.76, 0.64, 0.0, 0.0, 0.0}, 0.945, 0.4, 2.56},
    {"CO", "Cobalt", 27, 58.933, 1.26, 2.0, 6.67, {1, 2, 3, 4, 0}, {0.0, 0.745, 0.61, 0.53, 0.0}, 0.249, 4.8, 37.18},
    {"NI", "Nickel", 28, 58.691, 1.24, 1.97, 6.59, {1, 2, 3, 4, 0}, {0.0, 0.69, 0.6, 0.48, 0.0}, 1.03, 5.2, 4.49},
    {"CU", "Copper", 29, 63.546, 1.32, 1.96, 7.11, {1, 2, 3, 0, 0}, {0.77, 0.73, 0.54, 0.0, 0.0}, 0.7718, 0.55, 3.78},
    {"ZN", "Zinc", 30, 65.392, 1.22, 2.01, 9.16, {2, 0, 0, 0, 0}, {0.74, 0.0, 0.0, 0.0, 0.0}, 0.568, 0.077, 1.11},
    {"GA", "Gallium", 31, 69.723, 1.22, 1.87, 11.8, {2, 3, 0, 0, 0}, {0.0, 0.62, 0.0, 0.0, 0.0}, 0.7288, 0.16, 2.75},
    {"GE", "Germanium", 32, 72.612, 1.2, 2.11, 13.63, {2, 3, 4, 0, 0}, {0.73, 0.0, 0.53, 0.0, 0.0}, 0.8185, 0.18, 2.2},
    {"AS", "Arsenic", 33, 74.922, 1.19, 1.85, 12.95, {-3, 3, 5, 0, 0}, {0.0, 0.58, 0.46, 0.0, 0.0}, 0.658, 0.06, 4.5},
    {"SE", "Selenium", 34, 78.963, 1.2, 1.9, 16.42, {-2, -1, 4, 6, 0}, {1.98, 0.0, 0.5, 0.42, 0.0}, 0.797, 0.32, 11.7},
    {"BR", "Bromine", 35, 79.904, 1.2, 1.85, 19.78, {-1, 5, 0, 0, 0}, {1.96, 0.31, 0.0, 0.0, 0.0}, 0.6795, 0.1, 6.9},
    {"KR", "Krypton", 36, 83.801, 1.16, 2.02, 27.99, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.781, 0.01, 25.0},
    {"RB", "Rubidium", 37, 85.468, 2.2, 3.03, 55.76, {1, 0, 0, 0, 0}, {1.52, 0.0, 0.0, 0.0, 0.0}, 0.709, 0.5, 0.38},
    {"SR", "Strontium", 38, 87.621, 1.95, 2.49, 33.94, {2, 0, 0, 0, 0}, {1.18, 0.0, 0.0, 0.0, 0.0}, 0.702, 0.06, 1.28},
    {"Y", "Yttrium", 39, 88.906, 1.9, 2.32, 19.88, {3, 0, 0, 0, 0}, {0.9, 0.0, 0.0, 0.0, 0.0}, 0.775, 0.15, 1.28},
    {"ZR", "Zirconium", 40, 91.224, 1.75, 2.23, 14.02, {2, 3, 4, 0, 0}, {0.0, 0.0, 0.72, 0.0, 0.0}, 0.716, 0.02, 0.185},
    {"NB", "Niobium", 41, 92.906, 1.64, 2.18, 10.83, {2, 3, 4, 5, 0}, {0.0, 0.72, 0.68, 0.64, 0.0}, 0.7054, 0.0024, 1.15},
    {"MO", "Molybdenum", 42, 95.941, 1.54, 2.17, 9.38, {2, 3, 4, 5, 6}, {0.0, 0.69, 0.65, 0.61, 0.59}, 0.6715, 0.04, 2.48},
    {"TC", "Technetium", 43, 98.0, 1.47, 2.16, 8.63, {4, 7, 0, 0, 0}, {0.645, 0.56, 0.0, 0.0, 0.0}, 0.68, 0.5, 20.0},
    {"RU", "Ruthenium", 44, 101.072, 1.46, 2.13, 8.17, {2, 3, 4, 5, 6}, {0.0, 0.68, 0.62, 0.565, 0.0}, 0.703, 0.4, 2.56},
    {"RH", "Rhodium", 45, 102.905, 1.42, 2.1, 8.28, {3, 4, 0, 0, 0}, {0.665, 0.6, 0.0, 0.0, 0.0}, 0.588, 0.3, 144.8},
    {"PD", "Palladium", 46, 106.421, 1.39, 2.1, 8.56, {2, 4, 0, 0, 0}, {0.86, 0.615, 0.0, 0.0, 0.0}, 0.591, 0.093, 6.9},
    {"AG", "Silver", 47, 107.868, 1.45, 2.11, 10.27, {1, 2, 3, 0, 0}, {1.15, 0.94, 0.75, 0.0, 0.0}, 0.5922, 0.58, 63.3},
    {"CD", "Cadmium", 48, 112.411, 1.44, 2.18, 13.0, {2, 0, 0, 0, 0}, {0.95, 0.0, 0.0, 0.0, 0.0}, 0.487, 3.46, 2520.0},
    {"IN", "Indium", 49, 114.821, 1.42, 1.93, 15.76, {1, 2, 3, 0, 0}, {0.0, 0.0, 0.8, 0.0, 0.0}, 0.4065, 0.54, 193.8},
    {"SN", "Tin", 50, 118.71, 1.39, 2.17, 16.29, {2, 3, 4, 0, 0}, {0.0, 0.0, 0.69, 0.0, 0.0}, 0.6225, 0.022, 0.626},
    {"SB", "Antimony", 51, 121.753, 1.39, 2.06, 18.19, {-3, -2, -1, 3, 5}, {0.0, 0.0, 0.0, 0.76, 0.6}, 0.557, 0.0, 4.91},
    {"TE", "Tellurium", 52, 127.603, 1.38, 2.06, 20.46, {-2, -1, 4, 6, 0}, {2.21, 0.0, 0.97, 0.56, 0.0}, 0.58, 0.09, 4.7},
    {"I", "Iodine", 53, 126.904, 1.39, 1.98, 25.72, {-1, 5, 0, 0, 0}, {2.2, 0.95, 0.0, 0.0, 0.0}, 0.528, 0.31, 6.15},
    {"XE", "Xenon", 54, 131.292, 1.4, 2.16, 35.92, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.492, 0.0, 23.9},
    {"CS", "Cesium", 55, 132.905, 2.44, 3.43, 70.94, {1, 0, 0, 0, 0}, {1.67, 0.0, 0.0, 0.0, 0.0}, 0.542, 0.21, 29.0},
    {"BA", "Barium", 56, 137.327, 2.15, 2.68, 38.16, {2, 0, 0, 0, 0}, {1.35, 0.0, 0.0, 0.0, 0.0}, 0.507, 0.15, 1.1},
    {"LA", "Lanthanum", 57, 138.906, 2.07, 2.43, 22.39, {2, 3, 0, 0, 0}, {0.0, 1.032, 0.0, 0.0, 0.0}, 0.824, 1.13, 8.97},
    {"CE", "Cerium", 58, 140.115, 2.04, 2.42, 20.69, {3, 4, 0, 0, 0}, {1.01, 0.87, 0.0, 0.0, 0.0}, 0.484, 0.0, 0.63},
    {"PR", "Praseodymium", 59, 140.908, 2.03, 2.4, 20.8, {3, 4, 0, 0, 0}, {0.99, 0.85, 0.0, 0.0, 0.0}, 0.458, 0.015, 11.5},
    {"ND", "Neodymium", 60, 144.243, 2.01, 2.39, 20.59, {2, 3, 0, 0, 0}, {1.29, 0.983, 0.0, 0.0, 0.0}, 0.769, 9.2, 50.5},
    {"PM", "Promethium", 61, 145.0, 1.99, 2.38, 20.23, {3, 0, 0, 0, 0}, {0.97, 0.0, 0.0, 0.0, 0.0}, 1.26, 1.3, 168.4},
    {"SM", "Samarium", 62, 150.363, 1.98, 2.36, 19.98, {2, 3, 0, 0, 0}, {1.22, 0.958, 0.0, 0.0, 0.0}, 0.08, 39.0, 5922.0},
    {"EU", "Europium", 63, 151.965, 1.98, 2.35, 28.97, {2, 3, 0, 0, 0}, {1.17, 0.947, 0.0, 0.0, 0.0}, 0.722, 2.5, 4530.0},
    {"GD", "Gadolinium", 64, 157.253, 1.96, 2.34, 19.9, {3, 0, 0, 0, 0}, {0.938, 0.0, 0.0, 0.0, 0.0}, 0.65, 151.0, 49700.0},
    {"TB", "Terbium", 65, 158.925, 1.94, 2.33, 19.3, {3, 4, 0, 0, 0}, {0.923, 0.76, 0.0, 0.0, 0.0}, 0.738, 0.004, 23.4},
    {"DY", "Dysprosium", 66, 162.503, 1.92, 2.31, 19.01, {3, 0, 0, 0, 0}, {0.912, 0.0, 0.0, 0.0, 0.0}, 1.69, 54.4, 994.0},
    {"HO", "Holmium", 67, 164.93, 1.92, 2.3, 18.74, {3, 0, 0, 0, 0}, {0.901, 0.0, 0.0, 0.0, 0.0}, 0.801, 0.36, 64.7},
    {"ER", "Erbium", 68, 167.263, 1.89, 2.29, 18.46, {3, 0, 0, 0, 0}, {0.89, 0.0, 0.0, 0.0, 0.0}, 0.779, 1.1, 159.0},
    {"TM", "Thulium", 69, 168.934, 1.9, 2.27, 19.1, {3, 0, 0, 0, 0}, {0.88, 0.0, 0.0, 0.0, 0.0}, 0.707, 0.1, 100.0},
    {"YB", "Ytterbium", 70, 173.043, 0.0, 2.26, 24.84, {2, 3, 0, 0, 0}, {1.02, 0.868, 0.0, 0.0, 0.0}, 1.243, 4.0, 34.8},
    {"LU", "Lutetium", 71, 174.967, 1.87, 2.24, 17.78, {3, 0, 0, 0, 0}, {0.861, 0.0, 0.0, 0.0, 0.0}, 0.721, 0.7, 74.0},
    {"HF", "Hafnium", 72, 178.492, 1.75, 2.23, 13.44, {4, 0, 0, 0, 0}, {0.71, 0.0, 0.0, 0.0, 0.0}, 0.77, 2.6, 104.1},
    {"TA", "Tantalum", 73, 180.948, 1.7, 2.22, 10.85, {3, 4, 5, 0, 0}, {0.72, 0.68, 0.64, 0.0, 0.0}, 0.691, 0.01, 20.6},
    {"W", "Tungsten", 74, 183.853, 1.62, 2.18, 9.47, {2, 3, 4, 5, 6}, {0.0, 0.0, 0.66, 0.62, 0.6}, 0.486, 1.63, 18.3},
    {"RE", "Rhenium", 75, 186.207, 1.51, 2.16, 8.86, {3, 4, 5, 6, 7}, {0.0, 0.63, 0.58, 0.55, 0.53}, 0.92, 0.9, 89.7},
    {"OS", "Osmium", 76, 190.21, 1.44, 2.16, 8.42, {4, 0, 0, 0, 0}, {0.63, 0.0, 0.0, 0.0, 0.0}, 1.07, 0.3, 16.0},
    {"IR", "Iridium", 77, 192.223, 1.41, 2.13, 8.52, {3, 4, 5, 0, 0}, {0.68, 0.625, 0.57, 0.0, 0.0}, 1.06, 0.0, 425.0},
    {"PT", "Platinum", 78, 195.083, 1.36, 2.13, 9.09, {2, 4, 0, 0, 0}, {0.8, 0.625, 0.0, 0.0, 0.0}, 0.96, 0.13, 10.3},
    {"AU", "Gold", 79, 196.967, 1.36, 2.14, 10.21, {3, 0, 0, 0, 0}, {0.85, 0.0, 0.0, 0.0, 0.0}, 0.763, 0.43, 98.65},
    {"HG", "Mercury", 80, 200.593, 1.32, 2.23, 14.09, {1, 2, 0, 0, 0}, {1.19, 1.02, 0.0, 0.0, 0.0}, 1.2692, 6.6, 372.3},
    {"TL", "Thallium", 81, 204.383, 1.45, 1.96, 17.22, {1, 3, 0, 0, 0}, {1.5, 0.885, 0.0, 0.0, 0.0}, 0.8776, 0.21, 3.43},
    {"PB", "Lead", 82, 207.21, 1.46, 2.02, 18.26, {2, 4, 0, 0, 0}, {1.19, 0.775, 0.0, 0.0, 0.0}, 0.9405, 0.003, 0.171},
    {"BI", "Bismuth", 83, 208.98, 1.48, 2.07, 21.31, {1, 2, 3, 5, 0}, {0.0, 0.0, 1.03, 0.76, 0.0}, 0.8532, 0.0084, 0.0338},
    {"PO", "Polonium", 84, 209.0, 1.4, 1.97, 22.97, {-2, 2, 4, 0, 0}, {0.0, 0.0, 0.94, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"AT", "Astatine", 85, 210.0, 0.0, 2.02, 0.0, {-1, 1, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"RN", "Radon", 86, 222.0, 0.0, 2.2, 50.5, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"FR", "Francium", 87, 223.0, 2.6, 3.48, 0.0, {1, 0, 0, 0, 0}, {1.8, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"RA", "Radium", 88, 226.025, 2.21, 2.83, 41.09, {2, 0, 0, 0, 0}, {1.48, 0.0, 0.0, 0.0, 0.0}, 1.0, 0.0, 12.8},
    {"AC", "Actinium", 89, 227.028, 2.15, 2.47, 22.55, {3, 0, 0, 0, 0}, {1.12, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"TH", "Thorium", 90, 232.038, 2.06, 2.45, 19.8, {4, 0, 0, 0, 0}, {0.94, 0.0, 0.0, 0.0, 0.0}, 1.031, 0.0, 7.37},
    {"PA", "Protactinium", 91, 231.035, 2.0, 2.1, 15.18, {5, 0, 0, 0, 0}, {0.78, 0.0, 0.0, 0.0, 0.0}, 0.91, 0.1, 200.6},
    {"U", "Uranium", 92, 238.028, 1.96, 2.41, 12.49, {3, 4, 5, 6, 0}, {1.025, 0.89, 0.76, 0.73, 0.0}, 0.8417, 0.005, 7.57},
    {"NP", "Neptunium", 93, 237.048, 1.9, 2.39, 11.59, {5, 0, 0, 0, 0}, {0.75, 0.0, 0.0, 0.0, 0.0}, 1.055, 0.5, 175.9},
    {"PU", "Plutonium", 94, 244.0, 1.87, 2.43, 12.29, {4, 0, 0, 0, 0}, {0.86, 0.0, 0.0, 0.0, 0.0}, 0.77, 0.2, 1017.3},
    {"AM", "Americium", 95, 243.0, 1.8, 2.44, 17.63, {3, 0, 0, 0, 0}, {0.975, 0.0, 0.0, 0.0, 0.0}, 0.83, 0.3, 75.3},
    {"CM", "Curium", 96, 247.0, 1.69, 2.45, 18.05, {3, 0, 0, 0, 0}, {0.97, 0.0, 0.0, 0.0, 0.0}, 0.95, 0.0, 16.2},
    {"BK", "Berkelium", 97, 247.0, 0.0, 2.44, 16.84, {3, 0, 0, 0, 0}, {0.96, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"CF", "Californium", 98, 251.0, 0.0, 2.45, 16.5, {3, 0, 0, 0, 0}, {0.95, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"ES", "Einsteinium", 99, 254.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"FM", "Fermium", 100, 257.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"MD", "Mendelevium", 101, 258.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"NO", "Nobelium", 102, 259.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"LR", "Lawrencium", 103, 260.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"KU", "", 104, 261.0, 0.0, 0.0, 0.0, {4, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"HA", "", 105, 262.0, 0.0, 0.0, 0.0, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"BS", "Boron-11", 5, 10.811, 0.82, 1.93, 4.6, {-3, 3, 0, 0, 0}, {0.0, 0.27, 0.0, 0.0, 0.0}, 0.665, 1.7, 767.0},
    {"ZE", "Zero-scatter", 1, 0.0, 0.82, 1.93, 4.6, {0, 0, 0, 0, 0}, {0.0, 0.0, 0.0, 0.0, 0.0}, 0.0, 0.0, 0.0},
    {"D", "Deuterium", 1, 2.0141, 0.32, 1.33, 14.1, {-1, 1, 0, 0, 0}, {2.08, 0.0, 0.0, 0.0, 0.0}, 0.6671, 2.05, 0.000519},
};

// The array takes its size from its initialisers, so a lost or doubled row would compile without
// this check: 105 records by atomic number plus BS, ZE and D make 108. It guards the count only,
// not the order or the contents, and must be changed together with the rows.
static_assert(sizeof(element_rows) / sizeof(element_rows[0]) == 108);

// Builds the table on first need, and again on the first lookup after Free_Chem_Table, so callers
// need not call Init_Chem_Table first. A lookup can therefore change module state and not just
// read it.
void ensure_chem_table() {
  if (!Chem_Table) Init_Chem_Table();
}

// The first two characters of text, blank-padded when shorter, in capitals.
std::string exact_key(std::string_view text) {
  // substr cuts at the end of the text, so an empty or one-character symbol is accepted here.
  // Characters past the second are dropped: "Fe3+" becomes "Fe" and then "FE".
  std::string key(text.substr(0, 2));
  // Padding gives the key a second character even for short input, which letter_cleaned_key relies
  // on when it reads key[1]. "h" becomes "H " and an empty text becomes two blanks.
  key.resize(2, ' ');
  return KSX_String_Utilities::u_case(key);
}

// As exact_key, with a second character that is not a capital letter turned into a blank.
std::string letter_cleaned_key(std::string_view text) {
  // Capitals come first because the test below accepts only 'A' to 'Z'; on the raw text the "e" of
  // "Fe" would be blanked and iron would turn into fluorine.
  std::string key = exact_key(text);
  // Lets a numbered label or an ion find its element: "C1" becomes "C " and "O2-" becomes "O ".
  // The first character is left alone, so " C" or "1H" matches no row. A second letter is kept
  // even when it belongs to no symbol: "Cx" stays "CX" and is not retried as "C".
  if (key[1] < 'A' || key[1] > 'Z') key[1] = ' ';
  return key;
}

// Record with the two-character key as symbol (trailing blanks insignificant), or null.
const Chem_Element_Type* find_element(const std::string& key) {
  // Must precede the loop, which dereferences Chem_Table. The pointer returned refers to a record
  // of that table, so use it at once and do not hold it across Init_Chem_Table or Free_Chem_Table.
  ensure_chem_table();
  // A view is trimmed instead of the key itself, because the rows store "H" while the key arrives
  // as "H ". A key of two blanks shrinks to nothing and matches none of the symbols in
  // element_rows, as none is empty.
  std::string_view k(key);
  while (!k.empty() && k.back() == ' ') k.remove_suffix(1);
  // Linear scan by symbol in which the first match wins, so two records with one symbol would hide
  // the later one. Row order does not matter to the result as long as symbols stay distinct.
  for (const Chem_Element_Type& e : *Chem_Table)
    if (e.symbol == k) return &e;
  // Null is an ordinary outcome for an unknown symbol. The lookups below test for it and keep the
  // default they set beforehand, or leave the caller's number as it was.
  return nullptr;
}

}  // namespace

// Converts the raw rows into Chem_Element_Type records once and hands out the same constant vector
// on each call. The reference stays valid until the program's static objects are destroyed, and
// Free_Chem_Table does not touch it.
const std::vector<Chem_Element_Type>& chem_table_rows() {
  // A function-local static is initialised on the first call, so the records exist whenever
  // another static initialiser asks for them. The language also makes this one-time initialisation
  // safe against simultaneous first calls.
  static const std::vector<Chem_Element_Type> rows = [] {
    // Sized in full at the start, so that table[i] can be assigned directly and record i
    // corresponds to element_rows[i]. For the first 105 records this puts atomic number Z at index
    // Z - 1.
    std::vector<Chem_Element_Type> table(std::size(element_rows));
    for (std::size_t i = 0; i < std::size(element_rows); ++i) {
      const element_row& r = element_rows[i];
      Chem_Element_Type& e = table[i];
      e.symbol = r.symbol;
      e.name = r.name;
      e.atomic_number = r.atomic_number;
      e.atomic_weight = r.atomic_weight;
      e.covalent_radius = r.covalent_radius;
      e.second_radius = r.second_radius;
      e.atomic_volume = r.atomic_volume;
      // The bound 5 is the length of both arrays in element_row. State and radius are copied under
      // one index, which keeps the pairing that Lookup_Ionic_Radius depends on.
      for (int j = 0; j < 5; ++j) {
        e.oxidation_states[j] = r.oxidation_states[j];
        e.ionic_radii[j] = r.ionic_radii[j];
      }
      e.fermi_length = r.fermi_length;
      e.incoherent_cross_section = r.incoherent_cross_section;
      e.absorption_cross_section = r.absorption_cross_section;
    }
    return table;
  }();
  return rows;
}

// emplace without arguments default-constructs the held object, so the records that the lookups
// scan come from that construction and not from any copying here. Calling it again replaces an
// existing table, dropping changes made to it.
void Init_Chem_Table() { Chem_Table.emplace(); }

// Does nothing harmful when no table is held. The next lookup builds a new one through
// ensure_chem_table.
void Free_Chem_Table() { Chem_Table.reset(); }

// Uses the exact key, unlike the radius and neutron lookups: "Fe3+" gives "FE" and 55.847, but
// "C1" keeps its digit, matches no row and gives 0.0. A label should be reduced by
// Lookup_Chem_Symbol first.
void Lookup_Chem_Weight(std::string_view symbol, double& weight) {
  // Written before the search so that the output is defined when the symbol is unknown. ZE also
  // has weight 0.0, so a zero alone does not prove that the symbol was missing.
  weight = 0.0;
  if (const Chem_Element_Type* e = find_element(exact_key(symbol))) weight = e->atomic_weight;
}

// Same exact key as Lookup_Chem_Weight, so "O1" gives 0.0 where "O" gives 14.0. A found record may
// hold 0.0 as well, as AT and FR do.
void Lookup_Chem_Volume(std::string_view symbol, double& volume) {
  volume = 0.0;
  if (const Chem_Element_Type* e = find_element(exact_key(symbol))) volume = e->atomic_volume;
}

void Lookup_Covalent_Radius(std::string_view symbol, double& radius) {
  // The only lookup here with a non-zero default. It applies only when no record is found: "Xx"
  // gives 1.4, while "Yb" is found and gives its stored 0.0. Callers that divide by the radius or
  // build distances from it must allow for that zero.
  radius = 1.4;
  if (const Chem_Element_Type* e = find_element(letter_cleaned_key(symbol)))
    radius = e->covalent_radius;
}

// The cleaned key accepts site labels, so "O2" gives 0.5803. Isotopes need their own symbol: "D1"
// reaches deuterium with 0.6671 while "H1" gives -0.3739, and "B11" is reduced to "B" with 0.53,
// the boron-11 value 0.665 being stored under "BS".
void Lookup_Fermi_Length(std::string_view symbol, double& fermi_length) {
  fermi_length = 0.0;
  if (const Chem_Element_Type* e = find_element(letter_cleaned_key(symbol)))
    fermi_length = e->fermi_length;
}

// "V1" is cleaned to "V" and gives 5.08. The 0.0 for an unknown symbol equals the value stored for
// several records, such as HE and O, so the result cannot serve as a test for existence.
void Lookup_Incoherent_Cross_Section(std::string_view symbol, double& cross_section) {
  cross_section = 0.0;
  if (const Chem_Element_Type* e = find_element(letter_cleaned_key(symbol)))
    cross_section = e->incoherent_cross_section;
}

// Returns the tabulated value as stored, with no scaling to another wavelength: "Cd" gives 2520.0.
// An unknown symbol gives 0.0.
void Lookup_Absorption_Cross_Section(std::string_view symbol, double& cross_section) {
  cross_section = 0.0;
  if (const Chem_Element_Type* e = find_element(letter_cleaned_key(symbol)))
    cross_section = e->absorption_cross_section;
}

// Finds the slot whose oxidation state equals the one asked for and returns the radius in the same
// slot. For "Fe" and state 3 the match is slot 1, giving 0.64. The result is 0.0 for an unknown
// symbol, an unlisted state, or a listed state without a radius, such as carbon at -4; the caller
// cannot tell these apart.
void Lookup_Ionic_Radius(std::string_view symbol, int state, double& radius) {
  radius = 0.0;
  const Chem_Element_Type* e = find_element(letter_cleaned_key(symbol));
  if (!e) return;
  for (int j = 0; j < 5; ++j) {
    // The comparison is exact and signed, so oxygen needs -2, not 2. State 0 can match an unused
    // slot, which is harmless because those slots hold radius 0.0, the same as the default.
    if (e->oxidation_states[j] == state) {
      radius = e->ionic_radii[j];
      return;
    }
  }
}

// Reduces an atom label to an element symbol with a capital first and a small second letter, and
// optionally gives its atomic number. "  FE12" becomes "Fe" and 26; "c3" becomes "C" and 6. The
// symbol is set whether or not the table knows it, so it is not proof of a valid element.
void Lookup_Chem_Symbol(std::string_view label, std::string& symbol, int* atomic_number,
                        std::size_t symbol_length) {
  const std::size_t first = label.find_first_not_of(' ');
  // An empty or all-blank label yields npos, and substr would throw on that position. The empty
  // view carries on instead and ends as an empty symbol.
  const std::string_view rest = first == std::string_view::npos ? std::string_view{}
                                                                : label.substr(first);
  // The key owns its characters, so label is no longer needed once symbol is assigned, and it may
  // view the very string that symbol refers to.
  std::string key(rest.substr(0, 2));
  key.resize(2, ' ');
  // Only digits, signs and the point are blanked here, a narrower rule than in letter_cleaned_key.
  // "O-2" becomes "O", but another mark stays: "H'" is kept as it is and then finds no record.
  if (std::string_view("1234567890+-.").find(key[1]) != std::string_view::npos) key[1] = ' ';
  key = KSX_String_Utilities::u_case(key);
  // Both characters were capitalised above, so only the second is lowered again. A blank second
  // character is unaffected and is trimmed below.
  key[1] = KSX_String_Utilities::l_case(key.substr(1, 1))[0];

  // The caller's field holds the key cut to its length; trailing blanks are not kept.
  symbol = key.substr(0, symbol_length);
  while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();

  // Callers that pass null want the symbol alone; they skip the search and do not cause the table
  // to be built.
  if (atomic_number) {
    // The search uses the symbol after it was cut to symbol_length: with a length of 1, "Fe"
    // leaves "F" and the number 9. exact_key restores the capitals and the padding. When nothing
    // is found, *atomic_number keeps the caller's value, so it should be set before the call.
    if (const Chem_Element_Type* e = find_element(exact_key(symbol)))
      *atomic_number = e->atomic_number;
  }
}

}  // namespace KSX_Scattering_Tables
