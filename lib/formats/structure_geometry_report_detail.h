// Helpers shared by the distance report and the two files it may write beside its listing: the
// restraints file and the CIF geometry block. Not part of the module's interface.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"

namespace KSX_Structure_Geometry::report_detail {

// The first five characters of a label, centred a little: one character gets two leading
// blanks, two or three characters one; always five characters.
std::string short_label(const std::string& label);

// The value with its standard deviation as setnum_std writes it, in a field of 20 characters.
std::string value_sigma_text(double value, double sigma);

// One end of a bond of atom i: the neighbour's short label, its operator and its whole-cell
// translation.
struct bond_end {
  std::string label;  // short label, 5 characters
  int op = 0;
  Vec3 tn{};
};

// The restraints file: steps R1 to R5 of the report.
struct restraints_file {
  int unit = -1;
  std::string name;
  bool is_open = false;
  bool write_failed = false;
  std::vector<int> rotation_number;  // [j-1] for operator j
  std::vector<Vec3> op_translation;  // [j-1] for operator j
  std::vector<std::string> restraint_lines, dfix_lines, afix_lines;

  // R1: opens the file on the unit (or on the unit it is already open on) through a temporary
  // file and writes the head. False when it cannot be opened.
  bool open(int u, const std::optional<std::string>& file, const SpaceGroup_Type& spg, int nops);
  // R2: the distance restraint of neighbour (k, j, tn) of atom i.
  void distance(const std::string& label_i, const std::string& label_k, int j, const Vec3& tn,
                double d, double sigma);
  // R3: the head of the angle restraints around atom i.
  void atom_header(const std::string& label_i);
  // R4: the angle restraints of the bond pair (q1, q2) of atom i, with the angle a1 at q1 and
  // a2 at q2.
  void angles(const std::string& label_i, const bond_end& q1, const bond_end& q2, double a1,
              double s1, double a2, double s2);
  // R5: the lists, then the file is closed and renamed into place. False when a write failed.
  bool finish();
  // A failed search: the file keeps what was written so far and stays open on its unit.
  void keep_open();

  void put(const std::string& text);
  Vec3 total_translation(int j, const Vec3& tn) const;
  int rotation_of(int j) const;
};

// The CIF geometry block: steps C1 to C4 of the report.
struct cif_geometry_block {
  int unit = -1;
  std::vector<std::string> bond_rows, angle_rows;

  // C1: the cell-setting and symmetry items of the group and the heading of the geometry.
  void head(int u, const SpaceGroup_Type& spg, int nops);
  // C2: the bond row of neighbour (k, j, tn) of atom i.
  void bond(const std::string& label_i, const std::string& label_k, int j, const Vec3& tn,
            double d, double sigma);
  // C3: the angle row of the angle a0 at atom i between the bonds to q1 and q2.
  void angle(const std::string& label_i, const bond_end& q1, const bond_end& q2, double a0,
             double s0);
  // C4: the loops of the rows held.
  void finish();
};

}  // namespace KSX_Structure_Geometry::report_detail
