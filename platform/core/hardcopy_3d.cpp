#include "platform/core/hardcopy_3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/core/backend.h"
#include "platform/core/gl_view.h"

namespace platform {

namespace {

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 add(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 unit(Vec3 a) {
  const double n = std::sqrt(dot(a, a));
  return n > 0 ? Vec3{a.x / n, a.y / n, a.z / n} : a;
}

// Normals through m: the inverse transpose of its upper 3x3 (m itself when that is singular).
struct Normal_Matrix {
  double a[3][3];
  explicit Normal_Matrix(const Mat4& m) {
    double c[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
        c[i][j] = m.at(i1, j1) * m.at(i2, j2) - m.at(i1, j2) * m.at(i2, j1);
      }
    const double det = m.at(0, 0) * c[0][0] + m.at(0, 1) * c[0][1] + m.at(0, 2) * c[0][2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) a[i][j] = det != 0 ? c[i][j] / det : m.at(i, j);
  }
  Vec3 operator()(Vec3 n) const {
    return unit({a[0][0] * n.x + a[0][1] * n.y + a[0][2] * n.z, a[1][0] * n.x + a[1][1] * n.y + a[1][2] * n.z,
                 a[2][0] * n.x + a[2][1] * n.y + a[2][2] * n.z});
  }
};

int rgb_of(const Colour4& c) {
  auto byte = [](double v) { return int(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
  return rgb(byte(c.r), byte(c.g), byte(c.b));
}

// The colour OpenGL's fixed-function lighting gives a vertex at p with normal n (eye frame).
Colour4 lit(const Gl_Attributes& a, const Mat4& view, Vec3 p, Vec3 n, const Colour4& current) {
  Gl_Material m = a.front;
  if (a.on(Gl_Colour_Material)) m.ambient = m.diffuse = current;
  Colour4 c{m.emission.r + 0.2 * m.ambient.r, m.emission.g + 0.2 * m.ambient.g, m.emission.b + 0.2 * m.ambient.b,
            m.diffuse.a};
  for (int i = 0; i < 8; ++i) {
    if (!a.on(Gl_Light0 + i)) continue;
    const Gl_Light& l = a.lights[i];
    const std::array<double, 4> q = view.apply(l.position);
    const Vec3 to = q[3] != 0 ? unit(sub({q[0] / q[3], q[1] / q[3], q[2] / q[3]}, p)) : unit({q[0], q[1], q[2]});
    const double d = std::max(0.0, dot(n, to));
    const double s = d > 0 ? std::pow(std::max(0.0, dot(n, unit(add(to, {0, 0, 1})))), m.shininess) : 0;
    c.r += l.ambient.r * m.ambient.r + d * l.diffuse.r * m.diffuse.r + s * l.specular.r * m.specular.r;
    c.g += l.ambient.g * m.ambient.g + d * l.diffuse.g * m.diffuse.g + s * l.specular.g * m.specular.g;
    c.b += l.ambient.b * m.ambient.b + d * l.diffuse.b * m.diffuse.b + s * l.specular.b * m.specular.b;
  }
  return c;
}

// The cuts along each edge of a smooth-shaded triangle: enough that neighbouring pieces differ
// by a few levels of 255 at most, and one when its corners have one colour.
int smooth_steps(const Colour4& a, const Colour4& b, const Colour4& c) {
  auto channel = [](double x, double y, double z) { return std::max({x, y, z}) - std::min({x, y, z}); };
  const double spread = std::max({channel(std::clamp(a.r, 0.0, 1.0), std::clamp(b.r, 0.0, 1.0), std::clamp(c.r, 0.0, 1.0)),
                                  channel(std::clamp(a.g, 0.0, 1.0), std::clamp(b.g, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0)),
                                  channel(std::clamp(a.b, 0.0, 1.0), std::clamp(b.b, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0))});
  if (!(spread > 0)) return 1;
  return int(std::min(std::ceil(spread * 255 / 4), 16.0));
}

enum class Piece_Kind { Facet, Outline, Line, Dot };

// One thing to paint: its points on the page, its eye depth (larger is nearer) and colour.
struct Piece {
  Piece_Kind kind = Piece_Kind::Facet;
  std::vector<Point> points;
  double depth = 0;
  int colour = 0;
  double width = 1;
  double alpha = 1;  // blended over what lies behind (blending on), else 1
};

// Where a translucent piece is drawn, the page under it: the filled shapes painted so far,
// found through a grid of cells over the page.
class Page_Cover {
 public:
  explicit Page_Cover(int background) : background_(background) {}
  void add(const std::vector<Point>& polygon, int colour) {
    shapes_.push_back({polygon, colour});
    const auto [c0, r0, c1, r1] = cells_of(polygon);
    for (int r = r0; r <= r1; ++r)
      for (int c = c0; c <= c1; ++c) cells_[std::size_t(r * N + c)].push_back(shapes_.size() - 1);
  }
  int colour_at(Point p) const {
    const auto [c, r, c1, r1] = cells_of({p});
    const std::vector<std::size_t>& in = cells_[std::size_t(r * N + c)];
    for (auto k = in.rbegin(); k != in.rend(); ++k)
      if (inside(shapes_[*k].first, p)) return shapes_[*k].second;
    return background_;
  }

 private:
  static constexpr int N = 32;
  static int cell(double v) { return std::isfinite(v) ? int(std::clamp(v * N, 0.0, double(N - 1))) : 0; }
  static std::array<int, 4> cells_of(const std::vector<Point>& q) {
    std::array<int, 4> b{N, N, -1, -1};
    for (Point p : q)
      b = {std::min(b[0], cell(p.x)), std::min(b[1], cell(p.y)), std::max(b[2], cell(p.x)), std::max(b[3], cell(p.y))};
    return b;
  }
  static bool inside(const std::vector<Point>& poly, Point p) {
    bool in = false;
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
      if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
          p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
        in = !in;
    return in;
  }
  int background_;
  std::vector<std::pair<std::vector<Point>, int>> shapes_;
  std::vector<std::vector<std::size_t>> cells_ = std::vector<std::vector<std::size_t>>(N * N);
};

// src over dst with opacity alpha, by channel.
int blend(int src, int dst, double alpha) {
  auto ch = [&](int shift) {
    return int(std::lround(alpha * ((src >> shift) & 255) + (1 - alpha) * ((dst >> shift) & 255))) << shift;
  };
  return ch(0) | ch(8) | ch(16);
}

Point middle(const std::vector<Point>& q) {
  Point m{0, 0};
  for (Point p : q) m.x += p.x / double(q.size()), m.y += p.y / double(q.size());
  return m;
}

// The vertices of a drawn shape or quadric, with their normals and colours, in the item's frame.
struct Vertices {
  std::vector<Vec3> positions, normals;
  std::vector<Colour4> colours;  // one per vertex, or none (the current colour)
};

// Index groups of the pieces of a primitive, each with its provoking vertex (the last vertex of
// a piece, the first of a polygon, as OpenGL takes it for flat shading).
struct Group {
  std::vector<int> index;
  int provoking = 0;
  Piece_Kind kind = Piece_Kind::Facet;
};

std::vector<Group> groups_of(Gl_Primitive p, int n) {
  std::vector<Group> g;
  auto put = [&](std::vector<int> v, Piece_Kind k) { g.push_back({v, v.back(), k}); };
  switch (p) {
    case Gl_Primitive::Points:
      for (int i = 0; i < n; ++i) put({i}, Piece_Kind::Dot);
      break;
    case Gl_Primitive::Lines:
      for (int i = 0; i + 1 < n; i += 2) put({i, i + 1}, Piece_Kind::Line);
      break;
    case Gl_Primitive::Line_Strip:
      for (int i = 0; i + 1 < n; ++i) put({i, i + 1}, Piece_Kind::Line);
      break;
    case Gl_Primitive::Line_Loop: {
      // One closed outline, so that it sorts with the facet it edges.
      std::vector<int> v;
      for (int i = 0; i < n; ++i) v.push_back(i);
      if (n >= 3) put(v, Piece_Kind::Outline);
      else if (n == 2) put(v, Piece_Kind::Line);
      break;
    }
    case Gl_Primitive::Triangles:
      for (int i = 0; i + 2 < n; i += 3) put({i, i + 1, i + 2}, Piece_Kind::Facet);
      break;
    case Gl_Primitive::Triangle_Strip:
      // Every other triangle of a strip is turned so that all face the same way.
      for (int i = 0; i + 2 < n; ++i) g.push_back({i % 2 ? std::vector<int>{i + 1, i, i + 2} : std::vector<int>{i, i + 1, i + 2}, i + 2, Piece_Kind::Facet});
      break;
    case Gl_Primitive::Triangle_Fan:
      for (int i = 1; i + 1 < n; ++i) g.push_back({{0, i, i + 1}, i + 1, Piece_Kind::Facet});
      break;
    case Gl_Primitive::Quads:
      for (int i = 0; i + 3 < n; i += 4) put({i, i + 1, i + 2, i + 3}, Piece_Kind::Facet);
      break;
    case Gl_Primitive::Quad_Strip:
      for (int i = 0; i + 3 < n; i += 2) g.push_back({{i, i + 1, i + 3, i + 2}, i + 3, Piece_Kind::Facet});
      break;
    case Gl_Primitive::Polygon: {
      std::vector<int> v;
      for (int i = 0; i < n; ++i) v.push_back(i);
      if (n >= 3) g.push_back({v, 0, Piece_Kind::Facet});
      break;
    }
  }
  return g;
}

Vertices vertices_of(const Gl_Op& op, std::vector<Group>& groups) {
  Vertices v;
  if (op.kind == Gl_Op_Kind::Shape) {
    v.positions = op.vertices;
    v.normals = op.normals;
    v.normals.resize(v.positions.size(), Vec3{0, 0, 1});
    if (op.colours.size() == op.vertices.size()) v.colours = op.colours;
    groups = groups_of(op.primitive, int(v.positions.size()));
    return v;
  }
  Gl_Mesh m;
  if (op.kind == Gl_Op_Kind::Sphere) m = gl_sphere_mesh(op.v[0], op.slices, op.stacks);
  if (op.kind == Gl_Op_Kind::Cylinder) m = gl_cylinder_mesh(op.v[0], op.v[1], op.v[2], op.slices, op.stacks, op.inward);
  if (op.kind == Gl_Op_Kind::Disk) m = gl_disk_mesh(op.v[0], op.v[1], op.slices, op.stacks, op.inward);
  v.positions = m.positions;
  v.normals = m.normals;
  groups.clear();
  for (const auto& t : m.triangles) groups.push_back({{t[0], t[1], t[2]}, t[2], Piece_Kind::Facet});
  return v;
}

// What one page of a scene gathers: the camera and page size it is drawn with, the pieces drawn
// so far, the texts and the clear colour.
struct Scene_Work {
  const Camera& camera;
  int width, height;
  std::vector<Piece> pieces;
  std::vector<Primitive> texts;
  Colour4 background;
};

Point page_point(const Scene_Work& W, Vec3 q) { return Point{q.x / W.width, 1 - q.y / W.height}; }

std::optional<Point> project(const Scene_Work& W, Vec3 world) {
  const std::optional<Vec3> q = W.camera.project(world, W.width, W.height);
  if (!q) return std::nullopt;
  return page_point(W, *q);
}

// A smooth-shaded facet: its colours run between those lit at its corners, as OpenGL's
// interpolation shades it, in small triangles of the colour at their middles; false (nothing
// added) when its corners have one shade.
bool add_smooth_facet(Scene_Work& W, const Piece& facet, const std::vector<int>& index, const std::vector<Vec3>& world,
                      const std::vector<Colour4>& colour) {
  bool one_shade = true;
  for (std::size_t k = 1; k < index.size(); ++k)
    one_shade = one_shade && smooth_steps(colour[index[0]], colour[index[0]], colour[index[k]]) == 1;
  // Corners of one shade: the facet stays whole.
  if (one_shade) return false;
  for (std::size_t t = 1; t + 1 < index.size(); ++t) {
    const std::array<int, 3> c{index[0], index[t], index[t + 1]};
    const int steps = smooth_steps(colour[c[0]], colour[c[1]], colour[c[2]]);
    // Barycentric weights of grid point (i, j) of the triangle cut in steps along each edge.
    auto at = [&](double i, double j) {
      const double a = i / steps, b = j / steps, w0 = 1 - a - b;
      return Vec3{w0 * world[c[0]].x + a * world[c[1]].x + b * world[c[2]].x,
                  w0 * world[c[0]].y + a * world[c[1]].y + b * world[c[2]].y,
                  w0 * world[c[0]].z + a * world[c[1]].z + b * world[c[2]].z};
    };
    auto shade = [&](double i, double j) {
      const double a = i / steps, b = j / steps, w0 = 1 - a - b;
      return Colour4{w0 * colour[c[0]].r + a * colour[c[1]].r + b * colour[c[2]].r,
                     w0 * colour[c[0]].g + a * colour[c[1]].g + b * colour[c[2]].g,
                     w0 * colour[c[0]].b + a * colour[c[1]].b + b * colour[c[2]].b,
                     w0 * colour[c[0]].a + a * colour[c[1]].a + b * colour[c[2]].a};
    };
    auto put = [&](std::array<std::pair<int, int>, 3> corners, double mi, double mj) {
      Piece p = facet;
      p.points.clear();
      for (const auto& [i, j] : corners) {
        const std::optional<Point> q = project(W, at(i, j));
        if (!q) return;
        p.points.push_back(*q);
      }
      const Colour4 k = shade(mi, mj);
      p.colour = rgb_of(k);
      if (facet.alpha < 1) p.alpha = std::clamp(k.a, 0.0, 1.0);
      W.pieces.push_back(std::move(p));
    };
    for (int i = 0; i < steps; ++i)
      for (int j = 0; i + j < steps; ++j) {
        put({{{i, j}, {i + 1, j}, {i, j + 1}}}, i + 1.0 / 3, j + 1.0 / 3);
        if (i + j + 1 < steps) put({{{i + 1, j}, {i + 1, j + 1}, {i, j + 1}}}, i + 2.0 / 3, j + 2.0 / 3);
      }
  }
  return true;
}

void add_text(Scene_Work& W, const Gl_Item& item) {
  const Gl_Op& op = *item.op;
  const std::optional<Vec3> q = W.camera.project(item.centre(), W.width, W.height);
  if (!q || op.text.empty()) return;
  Primitive t;
  t.kind = Primitive_Kind::Text;
  t.points = {page_point(W, *q)};
  t.text = op.text;
  t.colour = rgb_of(item.attr.colour);
  W.texts.push_back(std::move(t));
}

// The pieces of one shape: its vertices lit and projected, then each group of them that is seen
// and not culled.
void add_shape(Scene_Work& W, const Mat4& view, const Gl_Item& item) {
  std::vector<Group> groups;
  const Vertices v = vertices_of(*item.op, groups);
  const Mat4 eye_m = view * item.matrix;
  const Normal_Matrix normal_m(eye_m);
  const bool lighting = item.attr.on(Gl_Lighting);
  const std::size_t n = v.positions.size();
  std::vector<Vec3> eye(n), world(n);
  std::vector<std::optional<Vec3>> screen(n);
  std::vector<Colour4> colour(n);
  for (std::size_t k = 0; k < n; ++k) {
    world[k] = item.matrix.point(v.positions[k]);
    eye[k] = eye_m.point(v.positions[k]);
    screen[k] = W.camera.project(world[k], W.width, W.height);
    const Colour4 current = v.colours.empty() ? item.attr.colour : v.colours[k];
    colour[k] = lighting ? lit(item.attr, view, eye[k], normal_m(v.normals[k]), current) : current;
  }
  for (const Group& g : groups) {
    Piece p;
    p.kind = g.kind;
    p.width = g.kind == Piece_Kind::Dot ? item.attr.point_size : item.attr.line_width;
    Colour4 mean{0, 0, 0, 0};
    bool seen = true;
    for (int k : g.index) {
      if (!screen[k]) {
        seen = false;
        break;
      }
      p.points.push_back(page_point(W, *screen[k]));
      p.depth += eye[k].z / double(g.index.size());
      mean.r += colour[k].r / double(g.index.size());
      mean.g += colour[k].g / double(g.index.size());
      mean.b += colour[k].b / double(g.index.size());
      mean.a += colour[k].a / double(g.index.size());
    }
    if (!seen) continue;
    if (g.kind == Piece_Kind::Facet && item.attr.on(Gl_Cull_Face)) {
      // Back faces (clockwise on the page) are culled.
      double area = 0;
      for (std::size_t k = 0; k < p.points.size(); ++k) {
        const Point a = p.points[k], b = p.points[(k + 1) % p.points.size()];
        area += a.x * b.y - b.x * a.y;
      }
      if (area <= 0) continue;
    }
    const Colour4& shade = item.attr.smooth ? mean : colour[g.provoking];
    if (item.attr.on(Gl_Blend) && shade.a < 1) p.alpha = std::max(0.0, shade.a);
    if (g.kind == Piece_Kind::Facet && item.attr.smooth && add_smooth_facet(W, p, g.index, world, colour)) continue;
    p.colour = rgb_of(shade);
    W.pieces.push_back(std::move(p));
  }
}

// The frame's drawing, item by item, into pieces and texts.
void collect_pieces(Scene_Work& W, const Gl_Frame& frame, const Gl_Lists& lists) {
  const Mat4 view = W.camera.view_matrix();
  gl_walk(frame.start, frame.ops, lists, [&](const Gl_Item& item) {
    const Gl_Op& op = *item.op;
    if (op.kind == Gl_Op_Kind::Clear) {
      // A clear wipes what was drawn before it.
      W.background = item.attr.clear_colour;
      W.pieces.clear();
      W.texts.clear();
      return;
    }
    if (op.kind == Gl_Op_Kind::Text) {
      add_text(W, item);
      return;
    }
    add_shape(W, view, item);
  });
}

// A translucent triangle over what the page shows: split in four until it is under 16 pixels
// and, where the page under it is not of one colour at its corners and middle, down to about
// two pixels; each piece blended with the colour under it.
void blend_triangle(const Scene_Work& W, const Page_Cover& cover, const Piece& p, Point a, Point b, Point c, int depth,
                    std::vector<Primitive>& blended) {
  const Point m{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3};
  auto inset = [&](Point v) { return Point{v.x + 0.1 * (m.x - v.x), v.y + 0.1 * (m.y - v.y)}; };
  const int under = cover.colour_at(m);
  const double px = std::max({std::hypot((b.x - a.x) * W.width, (b.y - a.y) * W.height), std::hypot((c.x - b.x) * W.width, (c.y - b.y) * W.height),
                              std::hypot((a.x - c.x) * W.width, (a.y - c.y) * W.height)});
  const bool uniform = cover.colour_at(inset(a)) == under && cover.colour_at(inset(b)) == under && cover.colour_at(inset(c)) == under;
  if ((uniform && px < 16) || px < 2 || depth >= 12) {
    Primitive q;
    q.kind = Primitive_Kind::Polygon;
    q.points = {a, b, c};
    q.filled = true;
    q.colour = blend(p.colour, under, p.alpha);
    blended.push_back(std::move(q));
    return;
  }
  const Point ab{(a.x + b.x) / 2, (a.y + b.y) / 2}, bc{(b.x + c.x) / 2, (b.y + c.y) / 2}, ca{(c.x + a.x) / 2, (c.y + a.y) / 2};
  blend_triangle(W, cover, p, a, ab, ca, depth + 1, blended);
  blend_triangle(W, cover, p, ab, b, bc, depth + 1, blended);
  blend_triangle(W, cover, p, ca, bc, c, depth + 1, blended);
  blend_triangle(W, cover, p, ab, bc, ca, depth + 1, blended);
}

// One opaque piece (or a translucent one that is not a facet) as its primitive.
Primitive primitive_of(const Scene_Work& W, Page_Cover& cover, const Piece& p) {
  Primitive q;
  q.colour = p.alpha < 1 ? blend(p.colour, cover.colour_at(middle(p.points)), p.alpha) : p.colour;
  if (p.kind == Piece_Kind::Facet) cover.add(p.points, q.colour);
  q.line_width = p.width;
  switch (p.kind) {
    case Piece_Kind::Facet:
      q.kind = Primitive_Kind::Polygon;
      q.points = p.points;
      q.filled = true;
      break;
    case Piece_Kind::Outline:
      q.kind = Primitive_Kind::Polygon;
      q.points = p.points;
      break;
    case Piece_Kind::Line:
      q.kind = Primitive_Kind::Line;
      q.points = p.points;
      break;
    case Piece_Kind::Dot:
      q.kind = Primitive_Kind::Circle;
      q.points = p.points;
      q.radius = std::max(p.width, 1.0) / 2 / W.width;
      q.filled = true;
      break;
  }
  return q;
}

// The page: the background, the pieces far first (equal depths keep the order drawn), the texts
// on top.
Drawing paint_page(Scene_Work& W) {
  std::stable_sort(W.pieces.begin(), W.pieces.end(), [](const Piece& a, const Piece& b) { return a.depth < b.depth; });
  Drawing d;
  Primitive back;
  back.kind = Primitive_Kind::Rectangle;
  back.points = {{0, 0}, {1, 1}};
  back.filled = back.background = true;
  back.colour = rgb_of(W.background);
  d.primitives.push_back(back);
  Page_Cover cover(back.colour);
  std::vector<Primitive> blended;
  for (const Piece& p : W.pieces) {
    if (p.alpha < 1 && p.kind == Piece_Kind::Facet) {
      blended.clear();
      for (std::size_t t = 1; t + 1 < p.points.size(); ++t) blend_triangle(W, cover, p, p.points[0], p.points[t], p.points[t + 1], 0, blended);
      for (Primitive& q : blended) {
        cover.add(q.points, q.colour);
        d.primitives.push_back(std::move(q));
      }
      continue;
    }
    d.primitives.push_back(primitive_of(W, cover, p));
  }
  d.primitives.insert(d.primitives.end(), W.texts.begin(), W.texts.end());
  return d;
}

}  // namespace

Drawing scene_page(const Gl_Frame& frame, const Camera& camera, const Gl_Lists& lists, int width, int height) {
  Scene_Work W{camera, std::max(1, width), std::max(1, height), {}, {}, frame.start.attr.clear_colour};
  collect_pieces(W, frame, lists);
  return paint_page(W);
}

Drawing model_page(const Model_Store& m, int method, int width, int height) {
  Gl_Recorder gl;
  render_model(m, method, gl);
  const Gl_Frame frame = gl.take_frame();
  return scene_page(frame, gl.camera, gl.lists, width, height);
}

std::vector<Primitive> page_in_units(const Drawing& page, const Drawing& units) {
  const double w = units.x1 - units.x0, h = units.y1 - units.y0;
  const double pw = page.x1 - page.x0, ph = page.y1 - page.y0;
  std::vector<Primitive> out = page.primitives;
  for (Primitive& p : out) {
    for (Point& q : p.points)
      q = {units.x0 + (q.x - page.x0) / pw * w, units.y0 + (q.y - page.y0) / ph * h};
    p.radius *= std::abs(w / pw);
  }
  return out;
}

namespace {

// Takes what was drawn into the window since the last look. After a clear of the window's
// drawing, what follows the clear.
void take_drawn() {
  const Window* w = window(Hardcopy_3D.window);
  if (!w) return;
  const std::vector<Primitive>& p = w->drawing.primitives;
  std::size_t from = Hardcopy_3D.mark;
  if (p.size() < from) {
    from = 0;
    for (std::size_t i = 0; i < p.size(); ++i)
      if (p[i].kind == Primitive_Kind::Clear) from = i + 1;
  }
  Hardcopy_3D_Part part;
  for (std::size_t i = from; i < p.size(); ++i)
    if (p[i].kind != Primitive_Kind::Clear) part.primitives.push_back(p[i]);
  if (!part.primitives.empty()) Hardcopy_3D.parts.push_back(std::move(part));
  Hardcopy_3D.mark = p.size();
}

}  // namespace

void start_hardcopy_3d(int handle, int width, int height) {
  Hardcopy_3D = Hardcopy_3D_State{};
  Hardcopy_3D.started = true;
  Hardcopy_3D.window = handle;
  if (width > 0 && height > 0) {
    Hardcopy_3D.width = width, Hardcopy_3D.height = height;
  } else if (const auto [w, h] = gl_view_size(handle); w > 0 && h > 0) {
    Hardcopy_3D.width = w, Hardcopy_3D.height = h;
  }
  if (const Window* w = window(handle)) {
    Hardcopy_3D.mark = w->drawing.primitives.size();
    Hardcopy_3D.shown = w->drawing.primitives;
  }
}

bool hardcopy_3d_capturing(int handle) {
  if (!Hardcopy_3D.started || handle != Hardcopy_3D.window) return false;
  const Window* w = window(handle);
  return (w && w->gl && w->gl->frames > 0) ||
         std::any_of(Hardcopy_3D.parts.begin(), Hardcopy_3D.parts.end(), [](const Hardcopy_3D_Part& p) { return p.page; });
}

bool render_model_hardcopy(const Model_Store& m, int method) {
  if (!Hardcopy_3D.started) return false;
  take_drawn();
  Hardcopy_3D.parts.push_back({true, model_page(m, method, Hardcopy_3D.width, Hardcopy_3D.height).primitives});
  return true;
}

std::optional<Drawing> end_hardcopy_3d() {
  if (!Hardcopy_3D.started) return std::nullopt;
  take_drawn();
  Hardcopy_3D.started = false;
  std::vector<Hardcopy_3D_Part> parts = std::move(Hardcopy_3D.parts);
  Hardcopy_3D.parts.clear();
  Window* w = window(Hardcopy_3D.window);
  if (!w) return std::nullopt;
  auto has_page = [&] { return std::any_of(parts.begin(), parts.end(), [](const Hardcopy_3D_Part& p) { return p.page; }); };
  // Without a model rendered into it, the hardcopy of an OpenGL view shows the view's frame.
  if (!has_page() && w->gl && w->gl->frames > 0)
    parts.insert(parts.begin(),
                 {true, scene_page(w->gl->frame, w->gl->camera, Gl.lists, Hardcopy_3D.width, Hardcopy_3D.height).primitives});
  if (!has_page()) return std::nullopt;
  // The title and whatever else was drawn for the page do not stay on the screen's drawing.
  w->drawing.primitives = std::move(Hardcopy_3D.shown);
  Drawing d;
  d.set_units(w->drawing.x0, w->drawing.y0, w->drawing.x1, w->drawing.y1);
  for (Hardcopy_3D_Part& p : parts) {
    if (p.page) {
      Drawing page;
      page.primitives = std::move(p.primitives);
      p.primitives = page_in_units(page, d);
    }
    d.primitives.insert(d.primitives.end(), p.primitives.begin(), p.primitives.end());
  }
  if (backend().hardcopy_3d) backend().hardcopy_3d(*w, d);
  return d;
}

}  // namespace platform
