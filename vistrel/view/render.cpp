// The render pass of the viewer on the windowing layer's OpenGL calls: one sphere list and one
// cylinder list shared by every atom, bond and arrow, the cell edges, the polyhedra as lit
// triangles with their edges, and the moments as arrows centred on their sites.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "platform/pull_kit/pull_kit_gl.h"
#include "vistrel/hull.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"

namespace vistrel {

namespace {

using namespace pull_kit;
using platform::Gl_Face;
using platform::Gl_Material_Param;
using platform::Gl_Primitive;


// A list name that is not (or no longer) a list of the layer.
bool missing(int list) { return list == 0 || !WglIsList(list); }

// Compiles list (a new name when it has none) from what body draws.
void compile(int& list, const std::function<void()>& body) {
  if (missing(list)) list = WglGenLists(1);
  WglNewList(list, Gl_Compile);
  body();
  WglEndList();
}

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

// The axes a (red), b (green), c (blue) from the origin of their list, each as long as the axes
// length along its cell direction, with its letter at the end; the arrows call the shared axis
// arrow list.
void axes_body(Vistrel_State& S) {
  const double L = S.Scene.Axes->length;
  const RGBA colours[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  const char* letters[3] = {"a", "b", "c"};
  for (int i = 0; i < 3; ++i) {
    // The unit direction of axis i: column i of the cell matrix over its length.
    const Vec3& m = S.Scene.Cell->M[i];
    const double len = S.Scene.Cell->lengths[i];
    const Vec3 d{L * m[0] / len, L * m[1] / len, L * m[2] / len};
    const Vec3 s = Vec3_Spherical_Angles(d);
    WglPushMatrix();
    WglRotate(s[1], 0, 0, 1);
    WglRotate(-s[2], 0, 1, 0);
    WglScale(s[0], 0.7, 0.7);
    WglTranslate(0.5, 0, 0);
    WglMaterial(Gl_Face::Front, Gl_Material_Param::Diffuse, {colours[i][0], colours[i][1], colours[i][2], 1});
    WglCallList(S.Lists.axis_arrow_list);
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
}


// The shared sphere of the atoms.
void Build_Atom_Sphere_List(Vistrel_State& S) {
  compile(S.Lists.sphere_list, [&S] { WglSphere(0.3, S.Graphics.sphere_slices, S.Graphics.sphere_slices); });
  S.Lists.built_sphere = S.Graphics.sphere_slices;
}

// The shared unit cylinder of the bonds along z (the callers scale it to the bond's radius and
// length), closed at both ends by inward disks.
void Build_Bond_Cylinder_List(Vistrel_State& S) {
  compile(S.Lists.cylinder_list, [&S] {
    const int slices = S.Graphics.bond_slices, stacks = 1;
    WglPushMatrix();
    WglDisk(0.0, 1.0, slices, stacks, true);
    WglCylinder(1.0, 1.0, 1.0, slices, stacks);
    WglTranslate(0, 0, 1.0);
    WglDisk(0.0, 1.0, slices, stacks, true);
    WglPopMatrix();
  });
  S.Lists.built_bond = S.Graphics.bond_slices;
}

// The moment arrow: total length 1 along +x from the arrow offset (-0.5: centred on the site;
// 0 with ARROW_DISP: starting at it), a closed shaft and a head.
void Build_Moment_Arrow_List(Vistrel_State& S) {
  compile(S.Lists.arrow_list, [&S] {
    const int slices = S.Graphics.arrow_slices, stacks = 1;
    WglPushMatrix();
    WglTranslate(S.Scene.Arrow_Displacement, 0, 0);
    WglPushMatrix();
    WglRotate(90, 0, 1, 0);
    WglDisk(0.0, S.Graphics.shaft_radius, slices, stacks, true);
    WglCylinder(S.Graphics.shaft_radius, S.Graphics.shaft_radius, S.Graphics.shaft_length, slices, stacks);
    WglTranslate(0, 0, S.Graphics.shaft_length);
    WglDisk(0.0, S.Graphics.head_radius, slices, stacks, true);
    WglCylinder(S.Graphics.head_radius, 0.005, 1.0 - S.Graphics.shaft_length, slices, stacks);
    WglPopMatrix();
    WglPopMatrix();
  });
  S.Lists.built_arrow = S.Graphics.arrow_slices;
  S.Lists.built_arrow_shape = {S.Scene.Arrow_Displacement, S.Graphics.shaft_length, S.Graphics.shaft_radius, S.Graphics.head_radius};
}

// Each shared list compiled again when it is missing or its resolution or shape changed.
void ensure_lists(Vistrel_State& S) {
  if (missing(S.Lists.sphere_list) || S.Lists.built_sphere != S.Graphics.sphere_slices)
    Build_Atom_Sphere_List(S);
  if (missing(S.Lists.cylinder_list) || S.Lists.built_bond != S.Graphics.bond_slices)
    Build_Bond_Cylinder_List(S);
  const std::array<double, 4> arrow{S.Scene.Arrow_Displacement, S.Graphics.shaft_length, S.Graphics.shaft_radius, S.Graphics.head_radius};
  if (missing(S.Lists.arrow_list) || S.Lists.built_arrow != S.Graphics.arrow_slices || S.Lists.built_arrow_shape != arrow)
    Build_Moment_Arrow_List(S);
}

std::array<int, 6> cell_range(Vistrel_State& S) {
  const auto& b = *S.Scene.Box;
  return {static_cast<int>(std::trunc(b[0])) - 1, static_cast<int>(std::trunc(b[1])) + 1,
          static_cast<int>(std::trunc(b[2])) - 1, static_cast<int>(std::trunc(b[3])) + 1,
          static_cast<int>(std::trunc(b[4])) - 1, static_cast<int>(std::trunc(b[5])) + 1};
}

// The scene-wide values every object list depends on: the box, the cell and the molecule mode.
Signature scene_signature(Vistrel_State& S) {
  Signature s;
  for (double v : *S.Scene.Box) s.add(v);
  s.add(S.Scene.Cell.has_value());
  if (S.Scene.Cell)
    for (const Vec3& c : S.Scene.Cell->M) s.add(c);
  s.add(S.Scene.Molecule_Mode);
  return s;
}



// After the layer's lists were all dropped (the recorder reset), no cached name is ours any more.
void forget_lists(Vistrel_State& S) {
  for (Kind_Lists* k : {&S.Lists.atom_lists, &S.Lists.bond_lists, &S.Lists.polyhedron_lists, &S.Lists.moment_lists}) *k = Kind_Lists{};
  S.Lists.cell_list = S.Lists.axes_list = S.Lists.axis_arrow_list = 0;
  S.Lists.cell_built_from = S.Lists.axes_built_from = Signature{};
  S.Lists.sphere_list = S.Lists.cylinder_list = S.Lists.arrow_list = 0;
}

// The list of one object of a kind compiled again, with the signature it was built from.
template <class Object, class Build>
void compile_object(Vistrel_State& S, Kind_Lists& k, Object_List& o, const Object& object, Signature s, Build build) {
  compile(o.list, [&] { build(S, object); });
  o.built_from = std::move(s);
  ++k.compiled;
}

// The master list of a kind compiled again to call these lists.
void compile_master(Kind_Lists& k, std::vector<int> calls) {
  compile(k.master, [&] {
    for (int c : calls) WglCallList(c);
  });
  k.master_calls = std::move(calls);
  ++k.master_compiled;
}

// Brings the lists of a kind up to date with its objects and calls the master list: lists of
// objects no longer present are deleted, the lists of changed objects compiled again, and the
// master list compiled again when the visible lists differ from those it calls.
template <class Object, class Sign, class Build>
void sync_kind(Vistrel_State& S, Kind_Lists& k, const std::vector<Object>& objects, const Signature& scene, Sign sign, Build build) {
  while (k.objects.size() > objects.size()) {
    if (!missing(k.objects.back().list)) WglDeleteLists(k.objects.back().list, 1);
    k.objects.pop_back();
  }
  k.objects.resize(objects.size());
  std::vector<int> calls;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Object_List& o = k.objects[i];
    Signature s = scene;
    sign(objects[i], s);
    if (missing(o.list) || !(s == o.built_from))
      compile_object(S, k, o, objects[i], std::move(s), build);
    if (!objects[i].hidden) calls.push_back(o.list);
  }
  if (missing(k.master) || calls != k.master_calls) compile_master(k, std::move(calls));
  WglCallList(k.master);
}

// ---- Cell and axes: compiled when the cell or the axes change, called every frame ----

void Build_Axis_Arrow_List(Vistrel_State& S) {
  if (!missing(S.Lists.axis_arrow_list)) return;
  compile(S.Lists.axis_arrow_list, axis_arrow);
}

void Draw_Cell(Vistrel_State& S) {
  if (!S.Scene.Cell || S.Scene.Molecule_Mode) return;
  Signature s;
  for (const Vec3& c : S.Scene.Cell->M) s.add(c);
  if (missing(S.Lists.cell_list) || !(s == S.Lists.cell_built_from)) {
    compile(S.Lists.cell_list, [&S] {
      const int edges[12][2] = {{0, 1}, {0, 2}, {0, 4}, {1, 3}, {1, 5}, {2, 3}, {2, 6}, {4, 5}, {4, 6}, {3, 7}, {5, 7}, {6, 7}};
      WglBegin(Gl_Primitive::Lines);
      for (const auto& e : edges)
        for (int k : e) {
          const Vec3 p = Frac_To_Cart(S, {double(k & 1), double((k >> 1) & 1), double((k >> 2) & 1)});
          WglVertex(p[0], p[1], p[2]);
        }
      WglEnd();
    });
    S.Lists.cell_built_from = std::move(s);
  }
  if (S.Scene.Cell->hidden) return;
  const auto& b = *S.Scene.Box;
  WglDisable(platform::Gl_Lighting);
  WglLineWidth(S.Scene.Cell->line_width);
  WglColour(S.Scene.Cell->colour[0], S.Scene.Cell->colour[1], S.Scene.Cell->colour[2], S.Scene.Cell->colour[3]);
  // One cell, or every whole cell of the box with multiple cells on.
  std::array<int, 6> cells{0, 0, 0, 0, 0, 0};
  if (S.Scene.Cell->multiple)
    for (int i = 0; i < 3; ++i) {
      cells[2 * i] = static_cast<int>(std::trunc(b[2 * i]));
      cells[2 * i + 1] = static_cast<int>(std::trunc(b[2 * i + 1])) - 1;
    }
  for (int i = cells[0]; i <= cells[1]; ++i)
    for (int j = cells[2]; j <= cells[3]; ++j)
      for (int k = cells[4]; k <= cells[5]; ++k) {
        const Vec3 t = Lattice_To_Cart(S, i, j, k);
        WglPushMatrix();
        WglTranslate(t[0], t[1], t[2]);
        WglCallList(S.Lists.cell_list);
        WglPopMatrix();
      }
  WglEnable(platform::Gl_Lighting);
}

void Draw_Axes(Vistrel_State& S) {
  if (!S.Scene.Cell || !S.Scene.Axes || S.Scene.Molecule_Mode) return;
  Build_Axis_Arrow_List(S);
  Signature s;
  for (const Vec3& c : S.Scene.Cell->M) s.add(c);
  s.add(S.Scene.Cell->lengths);
  s.add(S.Scene.Axes->length);
  if (missing(S.Lists.axes_list) || !(s == S.Lists.axes_built_from)) {
    compile(S.Lists.axes_list, [&S] { axes_body(S); });
    S.Lists.axes_built_from = std::move(s);
  }
  if (S.Scene.Axes->hidden) return;
  const Vec3 origin = Frac_To_Cart(S, S.Scene.Axes->position);
  WglPushMatrix();
  WglTranslate(origin[0], origin[1], origin[2]);
  WglCallList(S.Lists.axes_list);
  WglPopMatrix();
}

// ---- The object lists ----

void Build_Atom_List(Vistrel_State& S, const Atom_Node& a) {
  material(a.colour);
  for (const Vec3& s : Atom_Sites_In_Box(S, a)) {
    const Vec3 p = Frac_To_Cart(S, s);
    WglPushMatrix();
    WglTranslate(p[0], p[1], p[2]);
    WglScale(a.radius, a.radius, a.radius);
    WglCallList(S.Lists.sphere_list);
    WglPopMatrix();
  }
}

void sign_atom(const Atom_Node& a, Signature& s) {
  s.add(a.radius);
  s.add(a.colour);
  s.add(static_cast<int>(a.positions.size()));
  for (const Vec3& p : a.positions) s.add(p);
}

// Each bond drawn where both ends lie in the box, half in the colour of each end.
void Build_Bond_List(Vistrel_State& S, const Bond_Rule& r) {
  // Bonds are repeated from trunc(min) - 1 to trunc(max) along each axis.
  std::array<int, 6> range = cell_range(S);
  for (int k = 1; k < 6; k += 2) --range[k];
  for (const Bond_Group& g : r.groups)
    for (const Bond& bond : g.bonds) {
      if (bond.start == Vec3{} && bond.end == Vec3{}) continue;
      for (int t1 = range[0]; t1 <= range[1]; ++t1)
        for (int t2 = range[2]; t2 <= range[3]; ++t2)
          for (int t3 = range[4]; t3 <= range[5]; ++t3) {
            const Vec3 st{bond.start[0] + t1, bond.start[1] + t2, bond.start[2] + t3};
            const Vec3 e{bond.end[0] + t1, bond.end[1] + t2, bond.end[2] + t3};
            if (!Inside_Box(S, st) || !Inside_Box(S, e)) continue;
            const Vec3 p = Frac_To_Cart(S, st), q = Frac_To_Cart(S, e);
            const Vec3 m{(p[0] + q[0]) / 2, (p[1] + q[1]) / 2, (p[2] + q[2]) / 2};
            // The bond cylinder is 0.05 A thick at radius 1 of the rule.
            material(g.colour1);
            segment(p, m, 0.05 * r.radius, S.Lists.cylinder_list);
            material(g.colour2);
            segment(m, q, 0.05 * r.radius, S.Lists.cylinder_list);
          }
    }
}

void sign_bond_rule(const Bond_Rule& r, Signature& s) {
  s.add(r.radius);
  for (const Bond_Group& g : r.groups) {
    s.add(g.colour1);
    s.add(g.colour2);
    s.add(static_cast<int>(g.bonds.size()));
    for (const Bond& b : g.bonds) {
      s.add(b.start);
      s.add(b.end);
    }
  }
}

}  // namespace

void Draw_Hull_Faces(Vistrel_State& S, const ksx::Array<float, 2>& points, const RGBA& face_colour, bool edges, const Vec3& edge_colour,
                     double edge_width) {
  if (!hull_build(S, points) || !S.Hull.Hull_Faces) return;
  Hull_Face* f = S.Hull.Hull_Faces;
  do {
    const Vec3 n = hull_face_normal(f);
    material(face_colour);
    WglBegin(Gl_Primitive::Triangles);
    WglNormal(n[0], n[1], n[2]);
    for (const Hull_Vertex* v : f->vertices) WglVertex(v->x, v->y, v->z);
    WglEnd();
    f = f->next;
  } while (f != S.Hull.Hull_Faces);
  if (!edges) return;
  // The mask of the lighting capability's own value: it holds the lighting group, so the pop
  // turns lighting back on.
  WglPushAttrib(0x0B50);
  WglDisable(platform::Gl_Lighting);
  WglLineWidth(edge_width);
  WglColour(edge_colour[0], edge_colour[1], edge_colour[2]);
  Hull_Edge* e = S.Hull.Hull_Edges;
  do {
    if (hull_edge_between_planes(e)) {
      WglBegin(Gl_Primitive::Lines);
      for (const Hull_Vertex* v : e->end_points) WglVertex(v->x, v->y, v->z);
      WglEnd();
    }
    e = e->next;
  } while (e != S.Hull.Hull_Edges);
  WglPopAttrib();
}

namespace {

// The polyhedra of a rule around every central position inside the box, each the hull of its
// vertices in the current cell. The translation is the outermost loop, then the centre record,
// then its position: the order in which the blended faces are drawn.
void Build_Polyhedron_List(Vistrel_State& S, const Polyhedron_Rule& r) {
  const auto range = cell_range(S);
  std::vector<std::vector<ksx::Array<float, 2>>> points(r.centres.size());
  for (std::size_t ic = 0; ic < r.centres.size(); ++ic) {
    const Polyhedron_Centre& c = r.centres[ic];
    for (std::size_t ip = 0; ip < c.positions.size() && ip < c.vertices.size(); ++ip) {
      const std::vector<Vec3> cart = Frac_To_Cart_Array(S, c.vertices[ip]);
      ksx::Array<float, 2> p(3, static_cast<int>(cart.size()));
      for (std::size_t j = 0; j < cart.size(); ++j)
        for (int i = 0; i < 3; ++i) p(i + 1, j + 1) = static_cast<float>(cart[j][i]);
      points[ic].push_back(std::move(p));
    }
  }
  WglEnable(platform::Gl_Blend);
  for (int t1 = range[0]; t1 <= range[1]; ++t1)
    for (int t2 = range[2]; t2 <= range[3]; ++t2)
      for (int t3 = range[4]; t3 <= range[5]; ++t3)
        for (std::size_t ic = 0; ic < r.centres.size(); ++ic) {
          const Polyhedron_Centre& c = r.centres[ic];
          for (std::size_t ip = 0; ip < points[ic].size(); ++ip) {
            const Vec3& P = c.positions[ip];
            if (!Inside_Box(S, {P[0] + t1, P[1] + t2, P[2] + t3})) continue;
            const Vec3 shift = Lattice_To_Cart(S, t1, t2, t3);
            WglPushMatrix();
            WglTranslate(shift[0], shift[1], shift[2]);
            Draw_Hull_Faces(S, points[ic][ip], c.face_colour, c.edges, c.edge_colour, c.edge_width);
            WglPopMatrix();
          }
        }
  WglDisable(platform::Gl_Blend);
}

void sign_polyhedron_rule(const Polyhedron_Rule& r, Signature& s) {
  for (const Polyhedron_Centre& c : r.centres) {
    s.add(c.face_colour);
    s.add(c.edge_colour);
    s.add(c.edge_width);
    s.add(c.edges);
    s.add(static_cast<int>(c.positions.size()));
    for (const Vec3& p : c.positions) s.add(p);
    for (const std::vector<Vec3>& vs : c.vertices) {
      s.add(static_cast<int>(vs.size()));
      for (const Vec3& v : vs) s.add(v);
    }
    for (const Hull_Result& h : c.hulls) {
      s.add(static_cast<int>(h.faces.size()));
      for (const auto& f : h.faces)
        for (const Vec3& v : f) s.add(v);
      s.add(static_cast<int>(h.edges.size()));
      for (const auto& e : h.edges)
        for (const Vec3& v : e) s.add(v);
    }
  }
}

// Moments: arrows centred on their sites (shaft and head), as long as the moment in magnetons
// times the atom's scale: one arrow for the sum of the terms with the envelope of a grouped
// moment, else one arrow per Fourier term.
void Build_Magnetic_Atom_Lists(Vistrel_State& S, const Magnetic_Atom& m) {
  // Unit vectors along a, b, c (Cartesian), which turn a term's moment into the frame.
  std::array<Vec3, 3> unit{Vec3{1, 0, 0}, Vec3{0, 1, 0}, Vec3{0, 0, 1}};
  if (S.Scene.Cell)
    for (int i = 0; i < 3; ++i) unit[i] = Vec3_Normalize(S.Scene.Cell->M[i]);
  for (const Moment_Site& s : Magnetic_Moments(S, m)) {
    const Vec3 p = Frac_To_Cart(S, s.site);
    const double f = 0.5 * m.scale;
    // The envelope: a fan from the site over the curve of the tip, and its edge.
    if (m.envelope && m.group && !s.envelope.empty()) {
      const RGBA fill = m.envelope_colour.value_or(RGBA{s.colour[0], s.colour[1], s.colour[2], 0.5});
      WglPushMatrix();
      WglTranslate(p[0], p[1], p[2]);
      material(fill);
      WglBegin(Gl_Primitive::Triangle_Fan);
      WglVertex(0, 0, 0);
      for (const Vec3& v : s.envelope) WglVertex(f * v[0], f * v[1], f * v[2]);
      WglEnd();
      if (m.edges) {
        // The mask of the lighting capability's own value, as for the hull edges: the pop turns
        // lighting back on.
        WglPushAttrib(0x0B50);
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
    // The shared moment arrow turned onto a moment and stretched to its length times the scale;
    // a moment of 1e-4 or less draws no arrow.
    auto arrow = [&](const Vec3& moment, const RGBA& colour) {
      const Vec3 a = Vec3_Spherical_Angles(moment);
      if (a[0] <= 1e-4) return;
      WglPushMatrix();
      WglTranslate(p[0], p[1], p[2]);
      WglRotate(a[1], 0, 0, 1);
      WglRotate(-a[2], 0, 1, 0);
      WglScale(a[0] * m.scale, 1, 1);
      material(colour);
      WglCallList(S.Lists.arrow_list);
      WglPopMatrix();
    };
    if (m.group || s.terms.size() != m.skp.size()) {
      // One arrow for the sum of the terms, in the colour of the first.
      arrow(s.moment, s.colour);
    } else {
      // One arrow per Fourier term, each in its own colour.
      for (std::size_t r = 0; r < s.terms.size(); ++r) {
        Vec3 cart{};
        for (int i = 0; i < 3; ++i)
          for (int c = 0; c < 3; ++c) cart[c] += s.terms[r][i] * unit[i][c];
        arrow(cart, m.skp[r].colour);
      }
    }
  }
}

// A moment list depends on its atom, the scene and the magnetic symmetry (the arrows' shape is
// the shared arrow list's).
Signature magnetic_scene_signature(Vistrel_State& S) {
  Signature s = scene_signature(S);
  s.add(S.Scene.Mag_Symmetry.has_value());
  if (S.Scene.Mag_Symmetry) {
    s.add(S.Scene.Mag_Symmetry->lattice);
    for (const Vec3& k : S.Scene.Mag_Symmetry->k_vectors) s.add(k);
    for (const std::string& t : S.Scene.Mag_Symmetry->symm) s.add(t);
    for (const auto& ms : S.Scene.Mag_Symmetry->msym)
      for (const std::string& t : ms) s.add(t);
  }
  return s;
}

void sign_magnetic_atom(const Magnetic_Atom& m, Signature& s) {
  s.add(m.label);
  s.add(m.type);
  s.add(m.xyz);
  for (const Skp_Record& k : m.skp) {
    s.add(k.ik);
    s.add(k.is);
    s.add(k.parts[0]);
    s.add(k.parts[1]);
    s.add(k.phase);
    s.add(k.colour);
  }
  s.add(m.scale);
  s.add(m.group);
  s.add(m.envelope);
  s.add(m.edges);
  s.add(m.envelope_colour.has_value());
  if (m.envelope_colour) s.add(*m.envelope_colour);
  s.add(m.edge_colour);
  s.add(m.radius);
}

// Every object list of a kind compiled again.
template <class Object, class Sign, class Build>
void rebuild_all(Vistrel_State& S, Kind_Lists& k, const std::vector<Object>& objects, const Signature& scene, Sign sign, Build build) {
  k.objects.resize(std::max(k.objects.size(), objects.size()));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    Signature s = scene;
    sign(objects[i], s);
    compile_object(S, k, k.objects[i], objects[i], std::move(s), build);
  }
}

// The master list of a kind compiled again from the lists of its visible objects.
template <class Object>
void rebuild_master(Kind_Lists& k, const std::vector<Object>& objects) {
  std::vector<int> calls;
  for (std::size_t i = 0; i < objects.size() && i < k.objects.size(); ++i)
    if (!objects[i].hidden && k.objects[i].list != 0) calls.push_back(k.objects[i].list);
  compile_master(k, std::move(calls));
}

// The render-pass steps of each kind: lists brought up to date, then the master list called.
void Draw_Atoms(Vistrel_State& S) { sync_kind(S, S.Lists.atom_lists, S.Scene.Atoms, scene_signature(S), sign_atom, Build_Atom_List); }

// The bond lists are compiled again also when the cell alone changed: kept, they would draw
// the bonds at the Cartesian places of the old cell while the atoms move to the new one (a
// plainly wrong picture).
void Draw_Bonds(Vistrel_State& S) { sync_kind(S, S.Lists.bond_lists, S.Scene.Bond_Rules, scene_signature(S), sign_bond_rule, Build_Bond_List); }

void Draw_Polyhedra(Vistrel_State& S) {
  sync_kind(S, S.Lists.polyhedron_lists, S.Scene.Polyhedron_Rules, scene_signature(S), sign_polyhedron_rule, Build_Polyhedron_List);
}

void Draw_Magnetic_Atoms(Vistrel_State& S) {
  sync_kind(S, S.Lists.moment_lists, S.Scene.Magnetic_Atoms, magnetic_scene_signature(S), sign_magnetic_atom, Build_Magnetic_Atom_Lists);
}

}  // namespace

void Rebuild_Atom_Master_List(Vistrel_State& S) { rebuild_master(S.Lists.atom_lists, S.Scene.Atoms); }
void Rebuild_Bond_Master_List(Vistrel_State& S) { rebuild_master(S.Lists.bond_lists, S.Scene.Bond_Rules); }
void Rebuild_Polyhedra_Master_List(Vistrel_State& S) { rebuild_master(S.Lists.polyhedron_lists, S.Scene.Polyhedron_Rules); }
void Rebuild_Magnetic_Master_List(Vistrel_State& S) { rebuild_master(S.Lists.moment_lists, S.Scene.Magnetic_Atoms); }

void Rebuild_All_Atom_Lists(Vistrel_State& S) { rebuild_all(S, S.Lists.atom_lists, S.Scene.Atoms, scene_signature(S), sign_atom, Build_Atom_List); }
void Rebuild_Bond_Lists(Vistrel_State& S) { rebuild_all(S, S.Lists.bond_lists, S.Scene.Bond_Rules, scene_signature(S), sign_bond_rule, Build_Bond_List); }
void Rebuild_All_Polyhedra(Vistrel_State& S) {
  rebuild_all(S, S.Lists.polyhedron_lists, S.Scene.Polyhedron_Rules, scene_signature(S), sign_polyhedron_rule, Build_Polyhedron_List);
}
void Rebuild_Magnetic_Lists(Vistrel_State& S) {
  rebuild_all(S, S.Lists.moment_lists, S.Scene.Magnetic_Atoms, magnetic_scene_signature(S), sign_magnetic_atom, Build_Magnetic_Atom_Lists);
}

void Init_View_Matrices(Vistrel_State& S) { S.View.View_Rotation = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// The drawing state: depth test, smooth shading, lighting with light 0, smooth lines, blending
// by the source's alpha (the transparency of atoms, bonds and envelopes), normalised normals, and
// the 3-D font of the axis letters.
void Init_GL_State() {
  WglEnable(platform::Gl_Lighting);
  WglEnable(platform::Gl_Light0);
  WglEnable(platform::Gl_Depth_Test);
  WglShadeModel(true);
  WglEnable(platform::Gl_Lighting);
  WglEnable(platform::Gl_Light0);
  WglEnable(platform::Gl_Line_Smooth);
  WglEnable(platform::Gl_Blend);
  WglEnable(platform::Gl_Normalize);
  WglTextFont(102, 0.1);
}

Kind_Display_Lists Display_Lists(Vistrel_State& S, List_Kind kind) {
  const Kind_Lists& k = kind == List_Kind::Atoms     ? S.Lists.atom_lists
                        : kind == List_Kind::Bonds   ? S.Lists.bond_lists
                        : kind == List_Kind::Polyhedra ? S.Lists.polyhedron_lists
                                                     : S.Lists.moment_lists;
  Kind_Display_Lists out;
  out.master = k.master;
  out.master_calls = k.master_calls;
  for (const Object_List& o : k.objects) out.objects.push_back(o.list);
  out.compiled = k.compiled;
  out.master_compiled = k.master_compiled;
  return out;
}

void Render_Scene(Vistrel_State& S, const Quaternion& view, int width, int height) {
  Ensure_Box(S);
  // The shared sphere list is never deleted by the program: its loss means the layer's lists
  // were all dropped, and the cached names are forgotten with them.
  if (S.Lists.sphere_list != 0 && !WglIsList(S.Lists.sphere_list)) forget_lists(S);
  Apply_Group_Change(S);
  ensure_lists(S);
  const auto& b = *S.Scene.Box;
  const Vec3 centre = Frac_To_Cart(S, {(b[0] + b[1]) / 2, (b[2] + b[3]) / 2, (b[4] + b[5]) / 2});
  // The extent: the largest edge of the box in Angstrom (fractional without a cell).
  const Vec3 edge = S.Scene.Cell ? S.Scene.Cell->lengths : Vec3{1, 1, 1};
  double extent = std::max({(b[1] - b[0]) * edge[0], (b[3] - b[2]) * edge[1], (b[5] - b[4]) * edge[2]});
  // A box of no size would give an orthographic box of no width, whose matrix divides by zero:
  // such a frame takes an extent of 1. A reversed box keeps its extent as the limits give it.
  if (extent == 0 || !std::isfinite(extent)) extent = 1.0;
  WglClearColour(S.Scene.Background[0], S.Scene.Background[1], S.Scene.Background[2], S.Scene.Background[3]);
  // A square viewport on the field's longer side, moved by the pan and centred vertically when
  // the field is wider than high; the projection spans the extent each way, times the zoom.
  const int w = std::max(width, 1), h = std::max(height, 1);
  const int side = std::max(w, h);
  WglViewport(S.View.Pan_X, (std::min(w, h) - side) / 2 + S.View.Pan_Y, side, side);
  const double z = S.View.Zoom_Factor > 0 ? S.View.Zoom_Factor : 1.0;
  const double half = z * extent;
  WglOrtho(-half, half, -half, half, -10 * z * extent, 10 * z * extent);
  WglClear();
  Init_GL_State();
  WglLoadIdentity();
  WglLight(0, platform::Gl_Light_Param::Ambient, {0.05, 0.05, 0.05, 1});
  const Vec3& ld = S.Graphics.light_diffuse;
  const Vec3& lp = S.Graphics.light_position;
  WglLight(0, platform::Gl_Light_Param::Diffuse, {ld[0], ld[1], ld[2], 1});
  WglLight(0, platform::Gl_Light_Param::Position, {lp[0], lp[1], lp[2], 0});
  const Vec3& sp = S.Graphics.specular;
  WglMaterial(Gl_Face::Front, Gl_Material_Param::Specular, {sp[0], sp[1], sp[2], 1});
  WglMaterial(Gl_Face::Front, Gl_Material_Param::Shininess, double(S.Graphics.shininess));
  S.View.View_Rotation = Quat_To_Matrix(view);
  WglMultMatrix(S.View.View_Rotation);
  WglTranslate(-centre[0], -centre[1], -centre[2]);

  Draw_Cell(S);
  Draw_Axes(S);
  Draw_Atoms(S);
  Draw_Bonds(S);
  Draw_Magnetic_Atoms(S);
  Draw_Polyhedra(S);
  WglSwapBuffers();
  S.Scene.Box_Changed = S.Scene.Cell_Changed = false;
}

}  // namespace vistrel
