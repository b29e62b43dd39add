// The edits the viewer's dialogs make: atoms read and changed one at a time, the names of the
// dialogs' lists, bond rules read, deleted and hidden, the propagation vectors, and the
// graphics settings of the render pass, and the trackball and pan of the mouse.
#include <algorithm>
#include <cmath>

#include "vistrel/scene.h"

namespace vistrel {

namespace {

std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

Atom_Node* atom_at(int n) {
  return n >= 1 && n <= static_cast<int>(Atoms.size()) ? &Atoms[n - 1] : nullptr;
}

}  // namespace

Atom_Info Get_Atom(int n) {
  Atom_Info info;
  const Atom_Node* a = atom_at(n);
  if (!a) return info;
  info.label = a->label;
  info.element = a->element;
  info.xyz = a->xyz;
  info.size2 = a->size2;
  info.radius = a->radius;
  info.hidden = a->hidden;
  info.colour = a->colour;
  info.positions = static_cast<int>(a->positions.size());
  info.colour_from_element = a->colour_from_element;
  return info;
}

void Set_Atom(int n, const Atom_Edit& e) {
  Atom_Node* a = atom_at(n);
  if (!a) return;
  if (e.label) a->label = trimmed_right(e.label->substr(0, 10));
  if (e.element) a->element = trimmed_right(e.element->substr(0, 2));
  if (e.size2) a->size2 = *e.size2;
  if (e.hidden) a->hidden = *e.hidden;
  if (e.radius) a->radius = *e.radius;
  if (e.xyz) {
    if (!Space_Group) Reset_Space_Group();
    a->xyz = *e.xyz;
    Regenerate_Positions(*a, *Space_Group);
  }
  if (e.colour) {
    a->colour = *e.colour;
    a->colour_from_element = false;
  }
  if (e.reset_colour) {
    a->colour = Element_Colour(a->element);
    a->colour_from_element = true;
  }
}

std::vector<std::string> Atom_Name_List() {
  std::vector<std::string> names;
  for (const Atom_Node& a : Atoms) names.push_back(padded(trimmed_right(a.element) + " " + trimmed_right(a.label), 13));
  names.push_back(padded("-New atom-", 13));
  return names;
}

Bond_Rule_Info Get_Bond_Rule(int n) {
  Bond_Rule_Info info;
  if (n < 1 || n > static_cast<int>(Bond_Rules.size())) return info;
  const Bond_Rule& r = Bond_Rules[n - 1];
  info.name1 = r.name1;
  info.name2 = r.name2;
  info.dmin = r.dmin;
  info.dmax = r.dmax;
  info.radius = r.radius;
  info.by_element = r.by_element;
  info.own_colour = r.colour.has_value();
  info.hidden = r.hidden;
  if (!r.groups.empty()) info.colour = r.groups.front().colour1;
  return info;
}

void Delete_Bond_Rule(int n) {
  if (n >= 1 && n <= static_cast<int>(Bond_Rules.size())) Bond_Rules.erase(Bond_Rules.begin() + (n - 1));
}

void Set_Bond_Rules_Hidden(bool flag) {
  for (Bond_Rule& r : Bond_Rules) r.hidden = flag;
}

std::vector<std::string> Bond_Rule_Names() {
  std::vector<std::string> names;
  for (const Bond_Rule& r : Bond_Rules) names.push_back(padded(trimmed_right(r.name1) + "--" + trimmed_right(r.name2), 22));
  names.push_back(padded("-New bond-", 22));
  return names;
}

void Apply_Group_Change() {
  if (!Group_Changed || !Space_Group) return;
  for (Atom_Node& a : Atoms) Regenerate_Positions(a, *Space_Group);
  Group_Changed = false;
}

void Set_Magnetic_Atoms_Hidden(bool flag) {
  for (Magnetic_Atom& m : Magnetic_Atoms) m.hidden = flag;
}

void Add_K_Vector(const Vec3& k) {
  if (!Mag_Symmetry) Mag_Symmetry.emplace();
  Mag_Symmetry->k_vectors.push_back(k);
}

void Remove_K_Vector(int n) {
  if (!Mag_Symmetry) return;
  auto& k = Mag_Symmetry->k_vectors;
  if (n >= 1 && n <= static_cast<int>(k.size())) k.erase(k.begin() + (n - 1));
}

void Replace_K_Vector(int n, const Vec3& v) {
  if (!Mag_Symmetry) return;
  auto& k = Mag_Symmetry->k_vectors;
  if (n >= 1 && n <= static_cast<int>(k.size())) k[n - 1] = v;
}

// ---- Graphics settings ----

void Set_Graphic_Quality(int n) {
  if (n < 6 || n > 60) return;
  Graphics.chosen_slices = n;
  Graphics.sphere_slices = Graphics.bond_slices = Graphics.arrow_slices = n;
  Graphics.high_quality = true;
}

void Set_Low_Quality() {
  Graphics.high_quality = false;
  Graphics.sphere_slices = 6;
  Graphics.bond_slices = 2;
  Graphics.arrow_slices = 6;
}

void Set_High_Quality() {
  Graphics.high_quality = true;
  Graphics.sphere_slices = Graphics.bond_slices = Graphics.arrow_slices = Graphics.chosen_slices;
}

void Set_Arrow_Head_Length(int n) {
  if (n < 5 || n > 95) return;
  Graphics.shaft_length = (100 - n) / 100.0;
}

void Set_Arrow_Head_Radius(int n) {
  if (n < 5 || n / 100.0 < Graphics.shaft_radius) return;
  Graphics.head_radius = n / 100.0;
}

void Set_Arrow_Shaft_Radius(int n) {
  if (n < 5) return;
  Graphics.shaft_radius = n / 100.0;
}

}  // namespace vistrel

namespace vistrel {

Vec3 Trackball_Point(int x, int y, int width, int height) {
  const double px = x < 0 ? -1.0 : x > width ? 1.0 : double(2 * x - width) / width;
  const double py = y < 0 ? 1.0 : y > height ? -1.0 : double(height - 2 * y) / height;
  const double d = std::sqrt(px * px + py * py);
  if (d > 1.0) return {px / d, py / d, 0.0};
  return {px, py, std::sqrt(1.0 - d * d)};
}

Quaternion Trackball_Rotation(const Vec3& p0, const Vec3& p1) {
  const double t = Vec3_Norm({p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]});
  if (t <= 1e-8) return {1.0, 0.0, 0.0, 0.0};
  const Vec3 n = Vec3_Normalize(Vec3_Cross_sp(p0, p1));
  const double h = t * 112.5 * 0.00872665;
  return {std::cos(h), n[0] * std::sin(h), n[1] * std::sin(h), n[2] * std::sin(h)};
}

void Pan_View(int x0, int y0, int x1, int y1) {
  Pan_X += x1 - x0;
  Pan_Y += y0 - y1;
}

}  // namespace vistrel
