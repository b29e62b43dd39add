// The render pass of the viewer on the windowing layer's OpenGL calls: one sphere list and one
// cylinder list shared by every atom, bond and arrow, the cell edges, the polyhedra as lit
// triangles with their edges, and the moments as arrows centred on their sites.
#include <algorithm>
#include <cmath>

#include "platform/pull_kit/pull_kit_gl.h"
#include "vistrel/scene.h"

namespace vistrel {

namespace {

using namespace pull_kit;
using platform::Gl_Face;
using platform::Gl_Material_Param;
using platform::Gl_Primitive;

int sphere_list = 0, cylinder_list = 0, cone_list = 0;

void material(const RGBA& c) {
  WglMaterial(Gl_Face::Front_And_Back, Gl_Material_Param::Ambient_And_Diffuse, {c[0], c[1], c[2], c[3]});
}

// A cylinder of radius r from p to q (Cartesian): the unit cylinder along z turned onto p - q.
void segment(const Vec3& p, const Vec3& q, double r, int list) {
  const Vec3 d{q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  const Vec3 s = Vec3_Spherical_Angles(d);
  if (s[0] <= 1e-6) return;
  WglPushMatrix();
  WglTranslate(p[0], p[1], p[2]);
  WglRotate(s[1], 0, 0, 1);
  WglRotate(90.0 - s[2], 0, 1, 0);
  WglScale(r, r, s[0]);
  WglCallList(list);
  WglPopMatrix();
}

// A unit arrow along x from -0.5 to 0.5: tail disk, shaft and head.
void axis_arrow() {
  WglPushMatrix();
  WglTranslate(-0.5, 0, 0);
  WglRotate(90, 0, 1, 0);
  WglDisk(0.0, 0.05, 15, 1, true);
  WglCylinder(0.07, 0.07, 0.7, 15, 1);
  WglTranslate(0, 0, 0.7);
  WglDisk(0.0, 0.27, 15, 1, true);
  WglCylinder(0.27, 0.005, 0.3, 15, 1);
  WglPopMatrix();
}

// The axes a (red), b (green), c (blue) from the axes' position, each as long as the axes
// length along its cell direction, with its letter at the end.
void draw_axes() {
  if (!Cell || !Axes || Axes->hidden || Molecule_Mode) return;
  const Vec3 origin = Frac_To_Cart(Axes->position);
  const double L = Axes->length;
  const RGBA colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const char* letters[3] = {"a", "b", "c"};
  WglPushMatrix();
  WglTranslate(origin[0], origin[1], origin[2]);
  for (int i = 0; i < 3; ++i) {
    // The unit direction of axis i: column i of the cell matrix over its length.
    const Vec3& m = Cell->M[i];
    const double len = Cell->lengths[i];
    const Vec3 d{L * m[0] / len, L * m[1] / len, L * m[2] / len};
    const Vec3 s = Vec3_Spherical_Angles(d);
    WglPushMatrix();
    WglRotate(s[1], 0, 0, 1);
    WglRotate(-s[2], 0, 1, 0);
    WglScale(s[0], 0.7, 0.7);
    WglTranslate(0.5, 0, 0);
    WglMaterial(Gl_Face::Front, Gl_Material_Param::Diffuse, {colours[i][0], colours[i][1], colours[i][2], 1});
    axis_arrow();
    WglPopMatrix();
    WglPushMatrix();
    WglTranslate(i == 0 ? L : 0, i == 1 ? L : 0, i == 2 ? L : 0);
    WglColour(colours[i][0], colours[i][1], colours[i][2], 1);
    if (i > 0) {
      WglRotate(s[1], 0, 0, 1);
      WglRotate(-s[2], 0, 1, 0);
    }
    WglScale(1.5, 1.5, 1.5);
    WglText(letters[i]);
    WglPopMatrix();
  }
  WglPopMatrix();
}

// The shared lists, rebuilt when the resolution of the graphics settings changes.
int built_sphere = 0, built_bond = 0, built_arrow = 0;

void ensure_lists() {
  if (sphere_list == 0 || !WglIsList(sphere_list) || built_sphere != Graphics.sphere_slices) {
    if (sphere_list == 0 || !WglIsList(sphere_list)) sphere_list = WglGenLists(1);
    WglNewList(sphere_list, Gl_Compile);
    WglSphere(0.3, Graphics.sphere_slices, Graphics.sphere_slices);
    WglEndList();
    built_sphere = Graphics.sphere_slices;
  }
  if (cylinder_list == 0 || !WglIsList(cylinder_list) || built_bond != Graphics.bond_slices) {
    if (cylinder_list == 0 || !WglIsList(cylinder_list)) cylinder_list = WglGenLists(1);
    WglNewList(cylinder_list, Gl_Compile);
    WglCylinder(1.0, 1.0, 1.0, Graphics.bond_slices, 1);
    WglEndList();
    built_bond = Graphics.bond_slices;
  }
  if (cone_list == 0 || !WglIsList(cone_list) || built_arrow != Graphics.arrow_slices) {
    if (cone_list == 0 || !WglIsList(cone_list)) cone_list = WglGenLists(1);
    WglNewList(cone_list, Gl_Compile);
    WglCylinder(1.0, 0.0, 1.0, Graphics.arrow_slices, 1);
    WglEndList();
    built_arrow = Graphics.arrow_slices;
  }
}

std::array<int, 6> cell_range() {
  const auto& b = *Box;
  return {static_cast<int>(std::trunc(b[0])) - 1, static_cast<int>(std::trunc(b[1])) + 1,
          static_cast<int>(std::trunc(b[2])) - 1, static_cast<int>(std::trunc(b[3])) + 1,
          static_cast<int>(std::trunc(b[4])) - 1, static_cast<int>(std::trunc(b[5])) + 1};
}

}  // namespace

void Render_Scene(const Quaternion& view, int width, int height) {
  if (!Box) Reset_Box_Limits();
  Apply_Group_Change();
  ensure_lists();
  const auto& b = *Box;
  const Vec3 centre = Frac_To_Cart({(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2});
  double extent = 1.0;
  for (int i = 0; i < 8; ++i) {
    const Vec3 corner = Frac_To_Cart({b[(i & 1) ? 1 : 0], b[(i & 2) ? 3 : 2], b[(i & 4) ? 5 : 4]});
    extent = std::max(extent, Vec3_Norm({corner[0] - centre[0], corner[1] - centre[1], corner[2] - centre[2]}));
  }
  const double aspect = height > 0 ? double(width) / height : 1.0;
  WglClearColour(Background[0], Background[1], Background[2], Background[3]);
  // The zoom factor widens the projection; a pan moves the viewport by whole pixels.
  const double z = Zoom_Factor > 0 ? Zoom_Factor : 1.0;
  if (Pan_X != 0 || Pan_Y != 0) WglViewport(Pan_X, Pan_Y, width, height);
  WglOrtho(-z * extent * aspect, z * extent * aspect, -z * extent, z * extent, -4 * extent, 4 * extent);
  WglClear();
  WglEnable(platform::Gl_Depth_Test);
  WglEnable(platform::Gl_Normalize);
  WglEnable(platform::Gl_Lighting);
  WglEnable(platform::Gl_Light0);
  WglLoadIdentity();
  WglLight(0, platform::Gl_Light_Param::Ambient, {0.25, 0.25, 0.25, 1});
  const Vec3& ld = Graphics.light_diffuse;
  const Vec3& lp = Graphics.light_position;
  WglLight(0, platform::Gl_Light_Param::Diffuse, {ld[0], ld[1], ld[2], 1});
  WglLight(0, platform::Gl_Light_Param::Position, {lp[0], lp[1], lp[2], 0});
  const Vec3& sp = Graphics.specular;
  WglMaterial(Gl_Face::Front, Gl_Material_Param::Specular, {sp[0], sp[1], sp[2], 1});
  WglMaterial(Gl_Face::Front, Gl_Material_Param::Shininess, double(Graphics.shininess));
  double angle = 0.0;
  Vec3 axis{};
  Quat_To_Angle_Axis(view, angle, axis);
  if (std::abs(angle) > 1e-9 && Vec3_Norm(axis) > 1e-12) WglRotate(angle, axis[0], axis[1], axis[2]);
  WglTranslate(-centre[0], -centre[1], -centre[2]);

  // Cell edges.
  if (Cell && !Cell->hidden) {
    WglDisable(platform::Gl_Lighting);
    WglLineWidth(Cell->line_width);
    WglColour(Cell->colour[0], Cell->colour[1], Cell->colour[2], Cell->colour[3]);
    // One cell, or every whole cell of the box with multiple cells on.
    std::array<int, 6> cells{0, 0, 0, 0, 0, 0};
    if (Cell->multiple)
      for (int i = 0; i < 3; ++i) {
        cells[2 * i] = static_cast<int>(std::trunc(b[2 * i]));
        cells[2 * i + 1] = static_cast<int>(std::trunc(b[2 * i + 1])) - 1;
      }
    WglBegin(Gl_Primitive::Lines);
    const int edges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}, {3, 7}, {5, 7}, {6, 7}};
    for (int i = cells[0]; i <= cells[1]; ++i)
      for (int j = cells[2]; j <= cells[3]; ++j)
        for (int k0 = cells[4]; k0 <= cells[5]; ++k0)
          for (const auto& e : edges)
            for (int k : e) {
              const Vec3 p = Frac_To_Cart({double(i + (k & 1)), double(j + ((k >> 1) & 1)), double(k0 + ((k >> 2) & 1))});
              WglVertex(p[0], p[1], p[2]);
            }
    WglEnd();
    WglEnable(platform::Gl_Lighting);
  }
  draw_axes();
  // Atoms.
  for (const Atom_Node& a : Atoms) {
    if (a.hidden) continue;
    material(a.colour);
    for (const Vec3& s : Atom_Sites_In_Box(a)) {
      const Vec3 p = Frac_To_Cart(s);
      WglPushMatrix();
      WglTranslate(p[0], p[1], p[2]);
      WglScale(a.radius, a.radius, a.radius);
      WglCallList(sphere_list);
      WglPopMatrix();
    }
  }
  // Bonds: each segment drawn where its start lies in the box, half in the colour of each end.
  const auto range = cell_range();
  for (const Bond_Rule& r : Bond_Rules) {
    if (r.hidden) continue;
    for (const Bond_Group& g : r.groups)
      for (const Bond& bond : g.bonds) {
        if (bond.start == Vec3{} && bond.end == Vec3{}) continue;
        for (int t1 = range[0]; t1 <= range[1]; ++t1)
          for (int t2 = range[2]; t2 <= range[3]; ++t2)
            for (int t3 = range[4]; t3 <= range[5]; ++t3) {
              const Vec3 s{bond.start[0] + t1, bond.start[1] + t2, bond.start[2] + t3};
              const Vec3 e{bond.end[0] + t1, bond.end[1] + t2, bond.end[2] + t3};
              if (!Inside_Box(s) || !Inside_Box(e)) continue;
              const Vec3 p = Frac_To_Cart(s), q = Frac_To_Cart(e);
              const Vec3 m{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
              material(g.colour1);
              segment(p, m, 0.12 * r.radius, cylinder_list);
              material(g.colour2);
              segment(m, q, 0.12 * r.radius, cylinder_list);
            }
      }
  }
  // Polyhedra around every central position inside the box.
  WglEnable(platform::Gl_Blend);
  for (const Polyhedron_Rule& r : Polyhedron_Rules) {
    if (r.hidden) continue;
    for (const Polyhedron_Centre& c : r.centres)
      for (std::size_t ip = 0; ip < c.positions.size() && ip < c.hulls.size(); ++ip)
        for (int t1 = range[0]; t1 <= range[1]; ++t1)
          for (int t2 = range[2]; t2 <= range[3]; ++t2)
            for (int t3 = range[4]; t3 <= range[5]; ++t3) {
              const Vec3& P = c.positions[ip];
              if (!Inside_Box({P[0] + t1, P[1] + t2, P[2] + t3})) continue;
              const Vec3 shift = Frac_To_Cart({double(t1), double(t2), double(t3)});
              WglPushMatrix();
              WglTranslate(shift[0], shift[1], shift[2]);
              material(c.face_colour);
              for (const auto& f : c.hulls[ip].faces) {
                const Vec3 n = Vec3_Cross_sp({f[1][0] - f[0][0], f[1][1] - f[0][1], f[1][2] - f[0][2]},
                                             {f[2][0] - f[1][0], f[2][1] - f[1][1], f[2][2] - f[1][2]});
                WglBegin(Gl_Primitive::Triangles);
                for (const Vec3& v : f) {
                  WglNormal(n[0], n[1], n[2]);
                  WglVertex(v[0], v[1], v[2]);
                }
                WglEnd();
              }
              if (c.edges) {
                WglPushAttrib(platform::Gl_Lighting_Bit | platform::Gl_Line_Bit | platform::Gl_Current_Bit |
                              platform::Gl_Enable_Bit);
                WglDisable(platform::Gl_Lighting);
                WglLineWidth(c.edge_width);
                WglColour(c.edge_colour[0], c.edge_colour[1], c.edge_colour[2], 1.0);
                WglBegin(Gl_Primitive::Lines);
                for (const auto& e : c.hulls[ip].edges)
                  for (const Vec3& v : e) WglVertex(v[0], v[1], v[2]);
                WglEnd();
                WglPopAttrib();
              }
              WglPopMatrix();
            }
  }
  WglDisable(platform::Gl_Blend);
  // Moments: arrows centred on their sites (shaft and head), one Bohr magneton 0.5 A long at
  // scale 1.
  for (const Magnetic_Atom& m : Magnetic_Atoms)
    for (const Moment_Site& s : m.hidden ? std::vector<Moment_Site>{} : Magnetic_Moments(m)) {
      const Vec3 p = Frac_To_Cart(s.site);
      const double f = 0.25 * m.scale;
      const Vec3 half{f * s.moment[0], f * s.moment[1], f * s.moment[2]};
      const Vec3 tail{p[0] - half[0], p[1] - half[1], p[2] - half[2]};
      const Vec3 tip{p[0] + half[0], p[1] + half[1], p[2] + half[2]};
      // The envelope: a fan from the site over the curve of the tip, and its edge.
      if (m.envelope && m.group && !s.envelope.empty()) {
        const RGBA fill = m.envelope_colour.value_or(RGBA{s.colour[0], s.colour[1], s.colour[2], 0.5});
        WglPushMatrix();
        WglTranslate(p[0], p[1], p[2]);
        WglEnable(platform::Gl_Blend);
        material(fill);
        WglBegin(Gl_Primitive::Triangle_Fan);
        WglVertex(0, 0, 0);
        for (const Vec3& v : s.envelope) WglVertex(f * v[0], f * v[1], f * v[2]);
        WglEnd();
        WglDisable(platform::Gl_Blend);
        if (m.edges) {
          WglPushAttrib(platform::Gl_Lighting_Bit | platform::Gl_Line_Bit | platform::Gl_Current_Bit |
                        platform::Gl_Enable_Bit);
          WglDisable(platform::Gl_Lighting);
          WglLineWidth(m.radius);
          WglColour(m.edge_colour[0], m.edge_colour[1], m.edge_colour[2], m.edge_colour[3]);
          WglBegin(Gl_Primitive::Line_Strip);
          for (const Vec3& v : s.envelope) WglVertex(f * v[0], f * v[1], f * v[2]);
          WglEnd();
          WglPopAttrib();
        }
        WglPopMatrix();
      }
      const double len = Vec3_Norm(half) * 2;
      if (len < 1e-6) continue;
      const double head = std::min(0.5, (1.0 - Graphics.shaft_length) * len);
      const Vec3 neck{tip[0] - head * half[0] * 2 / len, tip[1] - head * half[1] * 2 / len, tip[2] - head * half[2] * 2 / len};
      material(s.colour);
      segment(tail, neck, Graphics.shaft_radius, cylinder_list);
      segment(neck, tip, Graphics.head_radius, cone_list);
      material(s.colour);
      WglPushMatrix();
      WglTranslate(p[0], p[1], p[2]);
      WglScale(0.6, 0.6, 0.6);
      WglCallList(sphere_list);
      WglPopMatrix();
    }
  WglSwapBuffers();
}

}  // namespace vistrel
