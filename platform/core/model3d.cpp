/*
 * Collects a 3D model of vertices, facets and texts and turns it into a list of OpenGL-like
 * operations. Model_Store::start comes first, as it wipes the store and sets the capacities that
 * the add methods check. Points pass through the current transform as they are stored; facets
 * refer to them by number and take the current material. render_model reads the store without
 * changing it, sets the recorder's camera and adds state, light, facets and texts in that order.
 */
#include "platform/core/model3d.h"

#include <cmath>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;

// Red sits in the lowest byte: 255 gives pure red, 0xFF0000 pure blue.
Colour4 colour_of(int rgb) { return {(rgb & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, ((rgb >> 16) & 255) / 255.0, 1}; }

Vec3 facet_normal(const std::vector<Vec3>& v, const Model_Facet& f) {
  // Newell's normal: sound for any planar polygon, also with collinear first vertices.
  Vec3 n;
  // The triangle (0,0,0), (1,0,0), (0,1,0) sums to z = 1, so the normal points to the side from
  // which the vertices run counter-clockwise.
  for (std::size_t i = 0; i < f.vertices.size(); ++i) {
    const Vec3 a = v[f.vertices[i]], b = v[f.vertices[(i + 1) % f.vertices.size()]];
    n.x += (a.y - b.y) * (a.z + b.z);
    n.y += (a.z - b.z) * (a.x + b.x);
    n.z += (a.x - b.x) * (a.y + b.y);
  }
  const double len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
  // An outline without area has no direction; the upward normal avoids a division by zero.
  return len > 0 ? Vec3{n.x / len, n.y / len, n.z / len} : Vec3{0, 1, 0};
}

Gl_Op op_of(Gl_Op_Kind k) {
  Gl_Op o;
  o.kind = k;
  return o;
}

Gl_Op cap(Gl_Op_Kind k, int c) {
  Gl_Op o = op_of(k);
  o.index = c;
  return o;
}

Gl_Op vals(Gl_Op_Kind k, const Colour4& c) {
  Gl_Op o = op_of(k);
  o.v = {c.r, c.g, c.b, c.a};
  return o;
}

}  // namespace

void Model_Store::start(int vcap, int fcap, int material_count) {
  *this = Model_Store{};
  vertex_capacity = std::max(0, vcap);
  facet_capacity = std::max(0, fcap);
  // Materials 0 to 30 exist at least, all black at first; a count of 40 gives 0 to 40.
  materials.assign(std::max(31, material_count + 1), 0);
}

bool Model_Store::add_vertices(const std::vector<Vec3>& points) {
  for (const Vec3& p : points) {
    // With room for 10 and 8 stored, four new points leave the first two in the store, set full
    // and return false.
    if (int(vertices.size()) >= vertex_capacity) return !(full = true);
    vertices.push_back(transform.point(p));
  }
  return true;
}

bool Model_Store::add_facet(const std::vector<int>& numbers) {
  Model_Facet f;
  f.material = material;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (numbers[i] < 1 || numbers[i] > int(vertices.size())) return false;
    // A closing repeat of the first number is dropped: 1, 2, 3, 1 is stored as the 0-based 0, 1,
    // 2.
    if (i + 1 == numbers.size() && i > 0 && numbers[i] == numbers[0]) break;
    f.vertices.push_back(numbers[i] - 1);
  }
  if (f.vertices.size() < 3) return false;
  if (int(facets.size()) >= facet_capacity) return !(full = true);
  facets.push_back(std::move(f));
  return true;
}

bool Model_Store::add_revolution(const std::vector<std::pair<double, double>>& profile, int segments) {
  if (profile.size() < 2 || segments < 3) return false;
  // Taken before the points are added, because the facets below count from it.
  const int first = int(vertices.size()) + 1;
  std::vector<Vec3> ring;
  for (const auto& [r, y] : profile)
    for (int s = 0; s < segments; ++s) {
      const double a = 2 * Pi * s / segments;
      ring.push_back({r * std::cos(a), y, -r * std::sin(a)});
    }
  if (!add_vertices(ring)) return false;
  for (std::size_t i = 0; i + 1 < profile.size(); ++i)
    for (int s = 0; s < segments; ++s) {
      // In an empty store, two profile points and 4 segments make vertices 1 to 8; at s = 3 the
      // modulo wraps b to 1 and the facet is 4, 1, 5, 8. If a facet is refused, the vertices and
      // earlier facets stay.
      const int a = first + int(i) * segments + s, b = first + int(i) * segments + (s + 1) % segments;
      if (!add_facet({a, b, b + segments, a + segments})) return false;
    }
  return true;
}

void Model_Store::add_text(const std::string& text) { texts.push_back({transform, text, justify, material}); }

void Model_Store::set_material(int n, int rgb) {
  if (n < 0) return;
  if (n >= int(materials.size())) materials.resize(n + 1, 0);
  materials[n] = rgb;
}

void render_model(const Model_Store& m, int method, Gl_Recorder& gl) {
  const Colour4 background = colour_of(m.background);
  Camera& c = gl.camera;
  c = Camera{};
  c.projection = Gl_Projection::Perspective;
  c.fovy = 30;
  const Vec3 e{m.observer.x - m.target.x, m.observer.y - m.target.y, m.observer.z - m.target.z};
  const double d = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
  // The depth range follows the viewing distance: 50 gives 0.5 to 300. The floor of 0.01 keeps
  // near above zero when observer and target coincide.
  c.near = std::max(0.01, d / 100), c.far = d * 4 + 100;
  c.look = true;
  c.eye = m.observer, c.target = m.target, c.up = {0, 1, 0};
  c.rotation = m.view_rotation;

  gl.add(vals(Gl_Op_Kind::Clear_Colour, background));
  gl.add(op_of(Gl_Op_Kind::Clear));
  gl.add(op_of(Gl_Op_Kind::Load_Identity));
  gl.add(cap(Gl_Op_Kind::Enable, Gl_Depth_Test));
  gl.add(cap(Gl_Op_Kind::Enable, Gl_Normalize));
  const bool lit = method == Render_Flat || method == Render_Gouraud || method == Render_Phong;
  gl.add(cap(lit ? Gl_Op_Kind::Enable : Gl_Op_Kind::Disable, Gl_Lighting));
  gl.add(cap(Gl_Op_Kind::Enable, Gl_Light0));
  gl.add(cap(Gl_Op_Kind::Shade_Model, method == Render_Flat ? 0 : 1));
  // The light stands at its position in the model's frame: under the camera's view.
  Gl_Op light = op_of(Gl_Op_Kind::Light);
  light.light = Gl_Light_Param::Position;
  light.v = {m.light.x, m.light.y, m.light.z, 1};
  gl.add(light);

  // Vertex normals of Gouraud shading: the mean of the normals of the facets around a vertex.
  std::vector<Vec3> facet_n(m.facets.size()), vertex_n(m.vertices.size());
  for (std::size_t i = 0; i < m.facets.size(); ++i) {
    facet_n[i] = facet_normal(m.vertices, m.facets[i]);
    // The sums are not of unit length; they have the mean's direction, and Gl_Normalize, enabled
    // above, takes care of the scale.
    for (int k : m.facets[i].vertices) vertex_n[k] = {vertex_n[k].x + facet_n[i].x, vertex_n[k].y + facet_n[i].y, vertex_n[k].z + facet_n[i].z};
  }
  const Colour4 edge = colour_of(m.colour);
  auto polygon = [&](std::size_t i, Gl_Primitive p, const Colour4& col) {
    const Model_Facet& f = m.facets[i];
    Gl_Op o = op_of(Gl_Op_Kind::Shape);
    o.primitive = p;
    for (int k : f.vertices) {
      o.vertices.push_back(m.vertices[k]);
      o.normals.push_back(method == Render_Flat ? facet_n[i] : vertex_n[k]);
      o.colours.push_back(col);
    }
    gl.add(std::move(o));
  };
  int material = -1;
  for (std::size_t i = 0; i < m.facets.size(); ++i) {
    const int mat = m.facets[i].material;
    // A material number outside the table draws black instead of reading past its end.
    const Colour4 col = colour_of(mat >= 0 && mat < int(m.materials.size()) ? m.materials[mat] : 0);
    // Neighbouring facets of one material share an operation: materials 2, 2, 5 record two, not
    // three.
    if (lit && mat != material) {
      Gl_Op o = vals(Gl_Op_Kind::Material, col);
      o.face = Gl_Face::Front_And_Back;
      o.material = Gl_Material_Param::Ambient_And_Diffuse;
      gl.add(o);
      material = mat;
    }
    if (method == Render_Wireframe) {
      polygon(i, Gl_Primitive::Line_Loop, edge);
    } else if (method == Render_Hidden_Lines) {
      // Facets in the background colour hide what lies behind them; their edges show.
      polygon(i, Gl_Primitive::Polygon, background);
      polygon(i, Gl_Primitive::Line_Loop, edge);
    } else {
      polygon(i, Gl_Primitive::Polygon, col);
    }
  }
  // With lighting off, texts show in the plain colour set for each.
  gl.add(cap(Gl_Op_Kind::Disable, Gl_Lighting));
  for (const Model_Text& t : m.texts) {
    const int mat = t.material;
    gl.add(vals(Gl_Op_Kind::Colour, colour_of(mat >= 0 && mat < int(m.materials.size()) ? m.materials[mat] : 0)));
    // The push and pop keep one text's placement from carrying over to the next.
    gl.add(op_of(Gl_Op_Kind::Push_Matrix));
    Gl_Op place = op_of(Gl_Op_Kind::Mult_Matrix);
    place.matrix = t.place;
    gl.add(place);
    Gl_Op text = op_of(Gl_Op_Kind::Text);
    text.text = t.text;
    text.index = t.justify;
    gl.add(text);
    gl.add(op_of(Gl_Op_Kind::Pop_Matrix));
  }
}

}  // namespace platform
