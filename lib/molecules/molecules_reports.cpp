// Text reports of molecules, free atoms and molecular crystals.
#include <string>

#include "molecules/ksx_molecular_crystals.h"
#include "molecules/molecules_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Molecular_Crystals {

namespace {

using namespace detail;
using fixfmt::pad;
using fixfmt::trimmed;

void put(int unit, const std::string& text) { file_units::write_line(unit, text); }

// Changes only a to z, whatever the locale, and returns other characters as they are.
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string description(char c) {
  const std::string head = "            Type of Molecular description: ";
  switch (upper(c)) {
    case 'C': return head + "CARTESIAN COORDINATES";
    case 'F': return head + "FRACTIONAL COORDINATES";
    case 'S': return head + "SPHERICAL COORDINATES";
    case 'Z': return head + "Z-MATRIX";
    // Also reached for a blank, which is what an empty coordinate type yields through char_at.
    default: return head + "UNKNOWN ";
  }
}

std::string heading(char c, bool in_crystal) {
  std::string h;
  switch (upper(c)) {
    case 'C': h = "Atom    Type        XC          YC          ZC    N1  N2  N3 "; break;
    case 'F': h = "Atom    Type        X           Y           Z     N1  N2  N3 "; break;
    case 'S': h = "Atom    Type    distance      Theta       Phi     N1  N2  N3 "; break;
    case 'Z': h = "Atom    Type    distance  Bond-Angle Torsion-Ang  N1  N2  N3 "; break;
    default: h = "Atom    Type      Coor1       Coor2       Coor3   N1  N2  N3 "; break;
  }
  // The two extra columns match the longer row format that Write_Molecule uses for a molecule in a
  // crystal, so both must change together.
  if (in_crystal) h += "     Biso        Occ ";
  return h;
}

// The count line shows n as given, while the rows stop at the end of the array: n = 5 with three
// entries reports 5 and lists 3.
void free_atom_table(const std::vector<Xtal_Atom_Type>& atoms, int n, int unit) {
  put(unit, " ");
  put(unit, fixfmt::write("(a,i4)", " => Number of Free Atoms: ", n));
  put(unit, " ");
  put(unit, fixfmt::write("(t5,a)",
                          " Atom      Chem        x/a        y/b        z/c       Occ     Biso"));
  put(unit, fixfmt::write("(t5,a)", std::string(68, '=')));
  for (int k = 0; k < n && k < static_cast<int>(atoms.size()); ++k) {
    const Xtal_Atom_Type& a = atoms[static_cast<std::size_t>(k)];
    // The five numbers are the three coordinates, the occupancy and Biso. The occupancy comes
    // first to agree with the heading, although the reader takes Biso first.
    put(unit, fixfmt::write("(t5,a,t16,a,t21,5f11.4)", pad(a.Label, 10), pad(a.Chem_Symbol, 2),
                            a.X, a.Occ, a.Biso));
  }
}

}  // namespace

void Write_Molecule(const Molecule_Type& Molecule, std::optional<int> Unit) {
  const int unit = Unit.value_or(file_units::Stdout_Unit);
  const Molecule_Type& m = Molecule;
  const std::string name = trimmed(m.Molecule_Name);
  const char type = char_at(m.Coordinates_Type, 0);
  put(unit, fixfmt::write("(/,/,a,a)", " =>  MOLECULE of name :  ", name));
  put(unit, description(type));
  put(unit, fixfmt::write("(a,i3)", "                          Number of atoms: ", m.N_Atoms));
  const std::string codes_text = "                         Refinement codes: ";
  // Position, angles, their codes and the tensors are shown only for a molecule placed in a
  // crystal.
  if (m.In_Crystal) {
    put(unit, fixfmt::write("(a,3f11.5)", "         Fractional coordinates of centre: ", m.Centre));
    put(unit, fixfmt::write("(a,3f11.5)", codes_text, m.Centre_Codes));
    Vec3 rad{};
    // The angles are held in degrees and shown in both units: 90 also appears as 1.57080 radians.
    for (int j = 0; j < 3; ++j) rad[j] = m.Orientation[j] * 0.017453292519943295;
    // Only an exact upper-case "E" gives the Euler caption; any other letter is captioned as polar
    // angles, in line with the reader, which stores P for everything but E.
    put(unit, fixfmt::write("(a,3f11.5,a,3f9.5,a)",
                            is_letter(m.Rotation_Type, 'E')
                                ? "   Orientation EULER angles (alp,bet,gam): "
                                : "   Orientation POLAR angles (PHI,THE,CHI): ",
                            m.Orientation, " (radians:", rad, ")"));
    put(unit, fixfmt::write("(a,3f11.5)", codes_text, m.Orientation_Codes));
    // T, L and S are looked for in the first, second and third place, the same rule by which the
    // reader decides which tensors to read.
    if (char_at(m.Thermal_Type, 0) == 'T') {
      put(unit, fixfmt::write("(a,6f11.5)", "       T-tensor (T11,T22,T33,T12,T13,T23): ", m.T_Tensor));
      put(unit, fixfmt::write("(a,6f11.5)", codes_text, m.T_Codes));
    }
    if (char_at(m.Thermal_Type, 1) == 'L') {
      put(unit, fixfmt::write("(a,6f11.5)", "       L-tensor (L11,L22,L33,L12,L13,L23): ", m.L_Tensor));
      put(unit, fixfmt::write("(a,6f11.5)", codes_text, m.L_Codes));
    }
    if (char_at(m.Thermal_Type, 2) == 'S') {
      // Each row of S shares its line with its three codes, values on the left and codes on the
      // right, so the captions name the elements and the codes in turn.
      const char* texts[3] = {"       S-tensor             (S11,S12,S13): ",
                              "     + Refinement codes     (S21,S22,S23): ",
                              "                            (S31,S32,S33): "};
      for (int i = 0; i < 3; ++i)
        put(unit, fixfmt::write("(a,3f11.5,5x,3f11.5)", texts[i], m.S_Tensor[i], m.S_Codes[i]));
    }
  }
  put(unit, fixfmt::write("(t29,a)", heading(type, m.In_Crystal)));

  Vec3 sum{};
  // Atoms of this species are listed like the others but kept out of the coordinate sum below.
  // Which species it is depends on whether the molecule is placed in a crystal.
  const std::string left_out = m.In_Crystal ? "ZE" : "DU";
  for (int k = 0; k < m.N_Atoms; ++k) {
    const auto i = static_cast<std::size_t>(k);
    const std::string label = pad(m.Atom_Label[i], 6), species = pad(m.Atom_Species[i], 4);
    if (m.In_Crystal) {
      put(unit, fixfmt::write("(t29,a,2x,a,3f12.5,3i4,2f12.5)", label, species, m.Atom_Coord[i],
                              m.Atom_Connectivity[i], m.Atom_Biso[i], m.Atom_Occ[i]));
      const Vec3& cc = m.Atom_Coord_Codes[i];
      // The codes line appears only when at least one of the five codes differs from 0 by more
      // than 0.00001, the last decimal printed. It starts in column 41 because label, gap and
      // species take 6 + 2 + 4 columns from 29 on, and 12x steps over the three references, so
      // each code stands under its value.
      bool coded = std::abs(m.Atom_Biso_Codes[i]) > 0.00001 || std::abs(m.Atom_Occ_Codes[i]) > 0.00001;
      for (double c : cc) coded = coded || std::abs(c) > 0.00001;
      if (coded)
        put(unit, fixfmt::write("(t41,3f12.5,12x,2f12.5)", cc, m.Atom_Biso_Codes[i],
                                m.Atom_Occ_Codes[i]));
    } else {
      put(unit, fixfmt::write("(t29,a,2x,a,3f12.5,3i4)", label, species, m.Atom_Coord[i],
                              m.Atom_Connectivity[i]));
    }
    // Both sides are padded to four characters, so the comparison does not depend on trailing
    // blanks, but it does on case.
    if (species != pad(left_out, 4))
      for (int j = 0; j < 3; ++j) sum[j] += m.Atom_Coord[i][j];
  }
  // Only Cartesian and fractional coordinates can be averaged to a position; the other types hold
  // distances and angles.
  if (upper(type) == 'C' || upper(type) == 'F') {
    // Every atom counts in the divisor; a molecule without atoms shows a centre at 0.
    Vec3 centre{};
    // For x values 1 and 2 and a left-out atom at 6, the sum is 3 and the divisor 3, which gives a
    // centre of 1.
    if (m.N_Atoms > 0)
      for (int j = 0; j < 3; ++j) centre[j] = sum[j] / m.N_Atoms;
    put(unit, fixfmt::write("(/,/,a,3f10.5)",
                            "  => Geometrical centre of molecule ( " + name + " ):", centre));
  }
  // The matrix is printed for a molecule outside a crystal too, as it stands in the record.
  put(unit, fixfmt::write("(/,a)", "  => Euler Matrix of molecule ( " + name + " ):"));
  for (int i = 0; i < 3; ++i) put(unit, fixfmt::write("(t29,3f10.5)", m.Euler_Matrix[i]));
}

void Write_Free_Atoms(const std::vector<Xtal_Atom_Type>& Atoms, int N, std::optional<int> Unit) {
  free_atom_table(Atoms, N, Unit.value_or(file_units::Stdout_Unit));
}

void Write_Molecular_Crystal(const Molecular_Crystal_Type& Crystal, std::optional<int> Unit) {
  const int unit = Unit.value_or(file_units::Stdout_Unit);
  put(unit, fixfmt::write("(/,/,a)", "      Molecular Crystal Information  "));
  put(unit, "      ----------------------------- ");
  put(unit, " ");
  KSX_Crystal_Metrics::write_crystal_cell(Crystal.Cell, unit);
  put(unit, " ");
  put(unit, " ");
  KSX_Crystallographic_Symmetry::write_spacegroup(Crystal.Space_Group, unit);
  put(unit, " ");
  // Without free atoms the whole section is left out, heading included.
  if (Crystal.N_Free > 0) {
    put(unit, " ");
    free_atom_table(Crystal.Free_Atoms, Crystal.N_Free, unit);
    put(unit, " ");
  }
  for (int k = 0; k < Crystal.N_Mol && k < static_cast<int>(Crystal.Molecules.size()); ++k) {
    put(unit, " ");
    // The unit is handed on explicitly, since Write_Molecule would otherwise print to standard
    // output.
    Write_Molecule(Crystal.Molecules[static_cast<std::size_t>(k)], unit);
    put(unit, " ");
  }
}

}  // namespace KSX_Molecular_Crystals
