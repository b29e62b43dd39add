// The edits the viewer's dialogs make: atoms read and changed one at a time, the names of the
// dialogs' lists, bond rules read, deleted and hidden, the propagation vectors, and the
// graphics settings of the render pass, and the trackball and pan of the mouse.
#include <algorithm>
#include <cmath>

#include "vistrel/scene.h"
#include "vistrel/state.h"

namespace vistrel {

namespace {

// Reads and changes the scene, graphics settings and view offsets held in the shared viewer state.
// Atoms, bond rules and propagation vectors are picked by numbers counted from 1; a number outside
// the list changes nothing, or gives a default record when reading. Moving an atom or applying a
// changed space group also regenerates positions from the group.
std::string trimmed_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string padded(std::string s, std::size_t width) {
  s.resize(width, ' ');
  return s;
}

// Null for a number outside 1 to the atom count, so callers test the result before use.
Atom_Node* atom_at(Vistrel_State& S, int n) {
  return n >= 1 && n <= static_cast<int>(S.Scene.Atoms.size()) ? &S.Scene.Atoms[n - 1] : nullptr;
}

}  // namespace

Atom_Info Get_Atom(Vistrel_State& S, int n) {
  Atom_Info info;
  const Atom_Node* a = atom_at(S, n);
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

// Only the fields present in the edit are applied. The order matters: the element is stored before
// a colour reset looks it up, and the reset comes last, so it wins over a colour given in the same
// edit.
void Set_Atom(Vistrel_State& S, int n, const Atom_Edit& e) {
  Atom_Node* a = atom_at(S, n);
  if (!a) return;
  if (e.label) a->label = trimmed_right(e.label->substr(0, 10));
  if (e.element) a->element = trimmed_right(e.element->substr(0, 2));
  if (e.size2) a->size2 = *e.size2;
  if (e.hidden) a->hidden = *e.hidden;
  if (e.radius) a->radius = *e.radius;
  if (e.xyz) {
    // The regeneration below dereferences the group, so one has to be set first.
    if (!S.Scene.Space_Group) Reset_Space_Group(S);
    a->xyz = *e.xyz;
    Regenerate_Positions(S, *a, *S.Scene.Space_Group);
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

std::vector<std::string> Atom_Name_List(Vistrel_State& S) {
  std::vector<std::string> names;
  // Width 13 holds a two-character element, a space and a ten-character label, the lengths
  // Set_Atom cuts to.
  for (const Atom_Node& a : S.Scene.Atoms) names.push_back(padded(trimmed_right(a.element) + " " + trimmed_right(a.label), 13));
  // This entry's number is one past the last atom, for which Get_Atom returns the default record.
  names.push_back(padded("-New atom-", 13));
  return names;
}

Bond_Rule_Info Get_Bond_Rule(Vistrel_State& S, int n) {
  Bond_Rule_Info info;
  if (n < 1 || n > static_cast<int>(S.Scene.Bond_Rules.size())) return info;
  const Bond_Rule& r = S.Scene.Bond_Rules[n - 1];
  info.name1 = r.name1;
  info.name2 = r.name2;
  info.dmin = r.dmin;
  info.dmax = r.dmax;
  info.radius = r.radius;
  info.by_element = r.by_element;
  info.own_colour = r.colour.has_value();
  info.hidden = r.hidden;
  // The colour comes from the first group; a rule without groups keeps the record's default.
  if (!r.groups.empty()) info.colour = r.groups.front().colour1;
  return info;
}

void Delete_Bond_Rule(Vistrel_State& S, int n) {
  // Later rules move down by one number after the erase.
  if (n >= 1 && n <= static_cast<int>(S.Scene.Bond_Rules.size())) S.Scene.Bond_Rules.erase(S.Scene.Bond_Rules.begin() + (n - 1));
}

void Set_Bond_Rules_Hidden(Vistrel_State& S, bool flag) {
  for (Bond_Rule& r : S.Scene.Bond_Rules) r.hidden = flag;
}

std::vector<std::string> Bond_Rule_Names(Vistrel_State& S) {
  std::vector<std::string> names;
  for (const Bond_Rule& r : S.Scene.Bond_Rules) names.push_back(padded(trimmed_right(r.name1) + "--" + trimmed_right(r.name2), 22));
  names.push_back(padded("-New bond-", 22));
  return names;
}

void Apply_Group_Change(Vistrel_State& S) {
  // Without a space group the change flag stays set, so a later call can still do the work.
  if (!S.Scene.Group_Changed || !S.Scene.Space_Group) return;
  for (Atom_Node& a : S.Scene.Atoms) Regenerate_Positions(S, a, *S.Scene.Space_Group);
  S.Scene.Group_Changed = false;
}

void Set_Magnetic_Atoms_Hidden(Vistrel_State& S, bool flag) {
  for (Magnetic_Atom& m : S.Scene.Magnetic_Atoms) m.hidden = flag;
}

void Add_K_Vector(Vistrel_State& S, const Vec3& k) {
  if (!S.Scene.Mag_Symmetry) S.Scene.Mag_Symmetry.emplace();
  S.Scene.Mag_Symmetry->k_vectors.push_back(k);
}

void Remove_K_Vector(Vistrel_State& S, int n) {
  if (!S.Scene.Mag_Symmetry) return;
  auto& k = S.Scene.Mag_Symmetry->k_vectors;
  if (n >= 1 && n <= static_cast<int>(k.size())) k.erase(k.begin() + (n - 1));
}

void Replace_K_Vector(Vistrel_State& S, int n, const Vec3& v) {
  if (!S.Scene.Mag_Symmetry) return;
  auto& k = S.Scene.Mag_Symmetry->k_vectors;
  if (n >= 1 && n <= static_cast<int>(k.size())) k[n - 1] = v;
}

// ---- Graphics settings ----

void Set_Graphic_Quality(Vistrel_State& S, int n) {
  if (n < 6 || n > 60) return;
  // Kept apart from the working counts, so Set_High_Quality can restore it after Set_Low_Quality.
  S.Graphics.chosen_slices = n;
  S.Graphics.sphere_slices = S.Graphics.bond_slices = S.Graphics.arrow_slices = n;
  S.Graphics.high_quality = true;
}

void Set_Low_Quality(Vistrel_State& S) {
  S.Graphics.high_quality = false;
  S.Graphics.sphere_slices = 6;
  S.Graphics.bond_slices = 2;
  S.Graphics.arrow_slices = 6;
}

void Set_High_Quality(Vistrel_State& S) {
  S.Graphics.high_quality = true;
  S.Graphics.sphere_slices = S.Graphics.bond_slices = S.Graphics.arrow_slices = S.Graphics.chosen_slices;
}

void Set_Arrow_Head_Length(Vistrel_State& S, int n) {
  if (n < 5 || n > 95) return;
  // n is the head's percentage of the arrow: 30 leaves a shaft of 0.70.
  S.Graphics.shaft_length = (100 - n) / 100.0;
}

void Set_Arrow_Head_Radius(Vistrel_State& S, int n) {
  // A head narrower than the current shaft is refused: with a shaft of 0.25, n = 20 gives 0.20 and
  // changes nothing.
  if (n < 5 || n / 100.0 < S.Graphics.shaft_radius) return;
  S.Graphics.head_radius = n / 100.0;
}

void Set_Arrow_Shaft_Radius(Vistrel_State& S, int n) {
  if (n < 5) return;
  S.Graphics.shaft_radius = n / 100.0;
}

}  // namespace vistrel

namespace vistrel {

// Maps a window pixel to the front half of a unit sphere, with y turned to point up. In a 200 by
// 200 window, pixel (150, 50) gives (0.5, 0.5, 0.707).
Vec3 Trackball_Point(int x, int y, int width, int height) {
  const double px = x < 0 ? -1.0 : x > width ? 1.0 : double(2 * x - width) / width;
  const double py = y < 0 ? 1.0 : y > height ? -1.0 : double(height - 2 * y) / height;
  const double d = std::sqrt(px * px + py * py);
  // Points outside the disc are pulled to its rim, which also keeps the square root below from
  // going negative.
  if (d > 1.0) return {px / d, py / d, 0.0};
  return {px, py, std::sqrt(1.0 - d * d)};
}

Quaternion Trackball_Rotation(const Vec3& p0, const Vec3& p1) {
  const double t = Vec3_Norm({p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]});
  // Equal points have a zero cross product and so no axis; the identity rotation is returned
  // instead.
  if (t <= 1e-8) return {1.0, 0.0, 0.0, 0.0};
  const Vec3 n = Vec3_Normalize(Vec3_Cross_sp(p0, p1));
  // h is half the turning angle, as a quaternion needs; a chord of 1 gives about 0.98 radians, a
  // turn of 112.5 degrees.
  const double h = t * 112.5 * 0.00872665;
  return {std::cos(h), n[0] * std::sin(h), n[1] * std::sin(h), n[2] * std::sin(h)};
}

void Pan_View(Vistrel_State& S, int x0, int y0, int x1, int y1) {
  S.View.Pan_X += x1 - x0;
  // Window y grows downwards, so the difference is reversed: dragging from 50 to 40 adds 10.
  S.View.Pan_Y += y0 - y1;
}

}  // namespace vistrel
