// The CIF geometry block of the distance report: cell-setting and symmetry items, then the
// loops of bond distances and bond angles with their CIF symmetry codes.
#include <cmath>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_report_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Structure_Geometry::report_detail {

namespace {

constexpr std::size_t kMaxBondRows = 1500;
constexpr std::size_t kMaxAngleRows = 6000;
const std::string kRule =
    "#=============================================================================#";


// The CIF symmetry code " jjj_pqr" of operator j with whole-cell translation tn; a digit that
// does not fit shows as "*". With the publication flag " ?" when asked for.
std::string cif_code(int j, const Vec3& tn, bool flag) {
  const auto digit = [](double t) { return std::lround(t + 5.0); };
  const std::string code =
      fixfmt::write("(a,i3,a,3i1)", " ", j, "_", digit(tn[0]), digit(tn[1]), digit(tn[2]));
  return flag ? code + " ?" : code;
}

// A value with its deviation in its 12 columns. A text that would lose its closing digits or
// parenthesis when cut is kept whole, so that the row still holds a readable number.
std::string value_field(double value, double sigma) {
  const std::string t = value_sigma_text(value, sigma);
  const std::string_view used = fixfmt::trim_right(t);
  return used.size() > 12 ? std::string(used) : fixfmt::pad(t, 12);
}

}  // namespace

void cif_geometry_block::head(int u, const SpaceGroup_Type& spg, int nops) {
  unit = u;
  const auto put = [this](const std::string& s) { file_units::write_line(unit, s); };
  put(" ");
  put(kRule);
  put("#                      UNIT CELL INFORMATION                                  #");
  put(kRule);
  put(fixfmt::pad("_symmetry_cell_setting", 38) + fixfmt::pad(spg.Crystal_System, 12));
  put("_symmetry_space_group_name_H-M       '" + fixfmt::pad(spg.HM_Symbol, 20) + "'");
  put("_symmetry_space_group_name_Hall      '" + fixfmt::pad(spg.Hall_Symbol, 16) + "'");
  put(" ");
  put("loop_");
  put("    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  for (int j = 1; j <= nops; ++j) put("'" + fixfmt::trimmed(fixfmt::pad(spg.Op_Texts[j - 1], 40)) + "'");
  put(" ");
  put(kRule);
  put("#                       MOLECULAR GEOMETRY                                    #");
  put(kRule);
  bond_rows.clear();
  angle_rows.clear();
}

void cif_geometry_block::bond(const std::string& label_i, const std::string& label_k, int j,
                              const Vec3& tn, double d, double sigma) {
  if (bond_rows.size() >= kMaxBondRows) return;
  bond_rows.push_back(fixfmt::pad(label_i, 4) + "  " + fixfmt::pad(label_k, 4) + " " +
                      value_field(d, sigma) + fixfmt::pad(cif_code(j, tn, true), 12));
}

void cif_geometry_block::angle(const std::string& label_i, const bond_end& q1, const bond_end& q2,
                               double a0, double s0) {
  if (angle_rows.size() >= kMaxAngleRows || !(a0 > 45.0)) return;
  angle_rows.push_back(fixfmt::pad(q1.label, 4) + " " + fixfmt::pad(short_label(label_i), 4) +
                       " " + fixfmt::pad(q2.label, 5) + value_field(a0, s0) + " " +
                       fixfmt::trimmed(cif_code(q1.op, q1.tn, false)) + " " +
                       fixfmt::trimmed(cif_code(q2.op, q2.tn, true)));
}

void cif_geometry_block::finish() {
  const auto put = [this](const std::string& s) { file_units::write_line(unit, s); };
  if (!bond_rows.empty()) {
    put("loop_");
    put("   _geom_bond_atom_site_label_1");
    put("   _geom_bond_atom_site_label_2");
    put("   _geom_bond_distance");
    put("   _geom_bond_site_symmetry_2");
    put("   _geom_bond_publ_flag");
    for (const auto& r : bond_rows) put(fixfmt::trimmed(r));
  }
  if (!angle_rows.empty()) {
    put("");
    put("loop_");
    put("   _geom_angle_atom_site_label_1");
    put("   _geom_angle_atom_site_label_2");
    put("   _geom_angle_atom_site_label_3");
    put("   _geom_angle");
    put("   _geom_angle_site_symmetry_1");
    put("   _geom_angle_site_symmetry_3");
    put("   _geom_angle_publ_flag");
    for (const auto& r : angle_rows) put(fixfmt::trimmed(r));
  }
}

}  // namespace KSX_Structure_Geometry::report_detail
