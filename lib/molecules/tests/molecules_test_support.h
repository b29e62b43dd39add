// Builders shared by the tests of the molecule module: molecules from positions, the molecules
// of the shared CIF files, and independent geometry to check conversions against.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "molecules/ksx_molecular_crystals.h"
#include "reflections/ksx_scattering_tables.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "tests/scratch_folders.h"

namespace mol_test {

namespace mc = KSX_Molecular_Crystals;
using Vec3 = mc::Vec3;

inline mc::Cell_Type cell(std::array<double, 3> len, std::array<double, 3> ang = {90, 90, 90}) {
  mc::Cell_Type c;
  KSX_Crystal_Metrics::set_crystal_cell(len, ang, c);
  return c;
}

struct Site {
  const char* label;
  const char* species;
  Vec3 x;
};

// A molecule of the given type letter and atoms, labels and species set.
inline mc::Molecule_Type molecule(const char* type, std::initializer_list<Site> sites) {
  mc::Molecule_Type m;
  mc::Init_Molecule_Record(m, static_cast<int>(sites.size()));
  m.Molecule_Name = "test";
  m.Coordinates_Type = type;
  int i = 0;
  for (const auto& s : sites) {
    m.Atom_Label[i] = s.label;
    m.Atom_Species[i] = s.species;
    m.Atom_Coord[i] = s.x;
    m.Atom_Biso[i] = 0.5;
    m.Atom_Occ[i] = 1.0;
    ++i;
  }
  return m;
}

inline bool shared_cif_present() {
  return std::filesystem::exists(std::string(KSX_SHARED_DATA) + "/cif/caffeine.cif");
}

inline std::string shared_cif(const std::string& name) {
  return std::string(KSX_SHARED_DATA) + "/cif/" + name;
}

// A molecule of a real structure: the cell and the atoms of a shared CIF file (those labelled
// in skip left out), as a fractional molecule that is not placed in the crystal.
struct Real_Molecule {
  mc::Cell_Type cell;
  mc::Molecule_Type mol;
};

inline Real_Molecule real_molecule(const std::string& file, std::set<std::string> skip = {}) {
  namespace si = KSX_Structure_Input;
  Real_Molecule r;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  si::Read_Xtal_Structure_File(shared_cif(file), r.cell, g, atoms, std::string("CIF"));
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  std::vector<KSX_Atoms::Xtal_Atom_Type> kept;
  for (int i = 0; i < atoms.N_Atoms; ++i)
    if (!skip.count(atoms.Atom[i].Label)) kept.push_back(atoms.Atom[i]);
  mc::Init_Molecule_Record(r.mol, static_cast<int>(kept.size()));
  r.mol.Molecule_Name = file;
  r.mol.Coordinates_Type = "F";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    r.mol.Atom_Label[i] = kept[i].Label.substr(0, 6);
    r.mol.Atom_Species[i] = kept[i].Chem_Symbol;
    r.mol.Atom_Coord[i] = kept[i].X;
    r.mol.Atom_Biso[i] = kept[i].Biso;
    r.mol.Atom_Occ[i] = kept[i].Occ;
  }
  return r;
}

// Independent geometry.
inline Vec3 sub(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
inline double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double dist(const Vec3& a, const Vec3& b) { return std::sqrt(dot(sub(a, b), sub(a, b))); }
inline double angle(const Vec3& a, const Vec3& b, const Vec3& c) {  // at b
  const Vec3 u = sub(a, b), v = sub(c, b);
  return std::atan2(std::sqrt(dot(cross(u, v), cross(u, v))), dot(u, v)) * 180.0 / M_PI;
}
// Dihedral a-b-c-d in degrees with the library's sign, the opposite of the IUPAC one.
inline double torsion(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
  const Vec3 b1 = sub(b, a), b2 = sub(c, b), b3 = sub(d, c);
  const Vec3 n1 = cross(b1, b2), n2 = cross(b2, b3);
  const double l2 = std::sqrt(dot(b2, b2));
  return -std::atan2(l2 * dot(b1, n2), dot(n1, n2)) * 180.0 / M_PI;
}
inline double angle_diff(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d < -180.0) d += 360.0;
  return std::abs(d);
}

inline Vec3 cart(const mc::Cell_Type& c, const Vec3& f) {
  Vec3 y{};
  for (int i = 0; i < 3; ++i) y[i] = c.Cr_Orth_cel[i][0] * f[0] + c.Cr_Orth_cel[i][1] * f[1] + c.Cr_Orth_cel[i][2] * f[2];
  return y;
}

// Covalent bond: distance within the sum of the covalent radii plus 0.45 Angstrom.
inline bool bonded(const std::string& s1, const std::string& s2, double d) {
  double r1 = 0.0, r2 = 0.0;
  KSX_Scattering_Tables::Lookup_Covalent_Radius(s1, r1);
  KSX_Scattering_Tables::Lookup_Covalent_Radius(s2, r2);
  return d > 0.4 && d <= r1 + r2 + 0.45;
}

// A path in the temporary folder unique to this process, removed at the end of the test.
inline std::string temp_path(const std::string& name) {
  return scratch_folders::removed_after(std::filesystem::temp_directory_path() /
                                        ("ksx_mol_" + std::to_string(::getpid()) + "_" + name))
      .string();
}

inline void write_file(const std::string& path, const std::string& text) { scratch_folders::write_whole(path, text); }

}  // namespace mol_test
