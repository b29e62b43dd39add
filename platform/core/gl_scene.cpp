/*
 * Keeps OpenGL-style drawing as data: recorded calls become Gl_Op values, and replaying them gives
 * items complete with matrix and attributes. Gl_Recorder sends an op to the list being compiled,
 * to the pending frame or to both, and runs what it executes through the walker so that its live
 * state stays current. take_frame hands out the pending ops with the state they began in, and
 * gl_walk replays such a pair, following list calls. Separately, Camera builds projection and view
 * matrices, the mesh functions turn round bodies into triangles, and the describe functions write
 * short texts.
 */
#include "platform/core/gl_scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace platform {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Bounds the recursion of walk_ops, so that a list that calls itself ends instead of exhausting
// the stack.
constexpr int Max_List_Depth = 64;

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A zero vector comes back unchanged instead of as NaN; look_at relies on this to notice parallel
// directions.
Vec3 unit(Vec3 a) {
  const double n = std::sqrt(dot(a, a));
  return n > 0 ? Vec3{a.x / n, a.y / n, a.z / n} : a;
}

Colour4 from(const std::array<double, 4>& v) { return {v[0], v[1], v[2], v[3]}; }

void set_material(Gl_Material& m, Gl_Material_Param p, const std::array<double, 4>& v) {
  switch (p) {
    case Gl_Material_Param::Ambient: m.ambient = from(v); break;
    case Gl_Material_Param::Diffuse: m.diffuse = from(v); break;
    case Gl_Material_Param::Ambient_And_Diffuse: m.ambient = m.diffuse = from(v); break;
    case Gl_Material_Param::Specular: m.specular = from(v); break;
    case Gl_Material_Param::Emission: m.emission = from(v); break;
    case Gl_Material_Param::Shininess: m.shininess = v[0]; break;
  }
}

// Brings back into a the groups of mask from saved.
void restore(Gl_Attributes& a, const Gl_Attributes& saved, int mask) {
  // An on/off switch returns with its own group or with Gl_Enable_Bit: a mask of that bit alone
  // brings back whether lighting is on, but not the materials and lights.
  auto cap = [&](int c, int group) {
    if (mask & (group | Gl_Enable_Bit)) a.set(c, saved.on(c));
  };
  if (mask & Gl_Current_Bit) a.colour = saved.colour;
  if (mask & Gl_Point_Bit) a.point_size = saved.point_size;
  if (mask & Gl_Line_Bit) a.line_width = saved.line_width;
  cap(Gl_Line_Smooth, Gl_Line_Bit);
  cap(Gl_Cull_Face, Gl_Polygon_Bit);
  if (mask & Gl_Lighting_Bit) {
    a.front = saved.front, a.back = saved.back, a.lights = saved.lights, a.smooth = saved.smooth;
  }
  cap(Gl_Lighting, Gl_Lighting_Bit);
  cap(Gl_Colour_Material, Gl_Lighting_Bit);
  for (int i = 0; i < 8; ++i) cap(Gl_Light0 + i, Gl_Lighting_Bit);
  cap(Gl_Depth_Test, Gl_Depth_Buffer_Bit);
  cap(Gl_Normalize, Gl_Transform_Bit);
  cap(Gl_Blend, Gl_Colour_Buffer_Bit);
  if (mask & Gl_Colour_Buffer_Bit) a.clear_colour = saved.clear_colour;
}

bool drawn(Gl_Op_Kind k) {
  return k == Gl_Op_Kind::Shape || k == Gl_Op_Kind::Sphere || k == Gl_Op_Kind::Cylinder || k == Gl_Op_Kind::Disk ||
         k == Gl_Op_Kind::Text || k == Gl_Op_Kind::Clear;
}

// Replays ops on s. A called list works on the same s, so its matrix and attribute changes last
// after the call. list is the number of the list being walked, 0 outside lists, and is noted on
// each item.
void walk_ops(Gl_State& s, const std::vector<Gl_Op>& ops, const Gl_Lists& lists,
              const std::function<void(const Gl_Item&)>& draw, int list, int depth) {
  for (const Gl_Op& op : ops) {
    // Fetched anew for each op, because a push or a called list can move the vector's storage and
    // leave an older reference dangling.
    Mat4& top = s.matrices.back();
    switch (op.kind) {
      case Gl_Op_Kind::Colour: s.attr.colour = from(op.v); break;
      case Gl_Op_Kind::Material:
        // A face that is neither Front nor Back passes both tests and sets both sides.
        if (op.face != Gl_Face::Back) set_material(s.attr.front, op.material, op.v);
        if (op.face != Gl_Face::Front) set_material(s.attr.back, op.material, op.v);
        break;
      case Gl_Op_Kind::Light: {
        if (op.index < 0 || op.index > 7) break;
        Gl_Light& l = s.attr.lights[op.index];
        switch (op.light) {
          case Gl_Light_Param::Ambient: l.ambient = from(op.v); break;
          case Gl_Light_Param::Diffuse: l.diffuse = from(op.v); break;
          case Gl_Light_Param::Specular: l.specular = from(op.v); break;
          // The position is fixed by the matrix in force now; later matrix ops do not move the
          // light.
          case Gl_Light_Param::Position: l.position = top.apply(op.v); break;
        }
        break;
      }
      case Gl_Op_Kind::Line_Width: s.attr.line_width = op.v[0]; break;
      case Gl_Op_Kind::Point_Size: s.attr.point_size = op.v[0]; break;
      case Gl_Op_Kind::Enable: s.attr.set(op.index, true); break;
      case Gl_Op_Kind::Disable: s.attr.set(op.index, false); break;
      case Gl_Op_Kind::Shade_Model: s.attr.smooth = op.index != 0; break;
      case Gl_Op_Kind::Push_Matrix: s.matrices.push_back(top); break;
      case Gl_Op_Kind::Pop_Matrix:
        // A pop of the last matrix is an error that OpenGL ignores.
        if (s.matrices.size() > 1) s.matrices.pop_back();
        break;
      case Gl_Op_Kind::Load_Identity: top = Mat4{}; break;
      case Gl_Op_Kind::Translate:
      case Gl_Op_Kind::Rotate:
      case Gl_Op_Kind::Scale:
      // Multiplying on the right makes the latest op act first on a vertex: Translate then Rotate
      // turns the shape about its own origin and then moves it. The ready op.matrix is used here,
      // not op.v.
      case Gl_Op_Kind::Mult_Matrix: top = top * op.matrix; break;
      case Gl_Op_Kind::Push_Attrib: s.saved.emplace_back(op.index, s.attr); break;
      case Gl_Op_Kind::Pop_Attrib:
        if (!s.saved.empty()) {
          restore(s.attr, s.saved.back().second, s.saved.back().first);
          s.saved.pop_back();
        }
        break;
      case Gl_Op_Kind::Call_List: {
        if (depth >= Max_List_Depth) break;
        auto it = lists.find(op.list);
        if (it != lists.end()) walk_ops(s, it->second.ops, lists, draw, op.list, depth + 1);
        break;
      }
      case Gl_Op_Kind::Clear_Colour: s.attr.clear_colour = from(op.v); break;
      default: break;
    }
    if (drawn(op.kind) && draw) {
      Gl_Item item;
      item.op = &op;
      item.matrix = s.matrices.back();
      item.attr = s.attr;
      item.list = list;
      draw(item);
    }
  }
}

void add_vertex(Gl_Mesh& m, Vec3 p, Vec3 n) {
  m.positions.push_back(p);
  m.normals.push_back(n);
}

// Two triangles for every cell of a grid of rows x columns cells whose (rows + 1) x (columns + 1)
// vertices were added row by row; counter-clockwise seen from the side the normals face.
void add_grid(Gl_Mesh& m, int rows, int columns, bool inward) {
  const int row = columns + 1;
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      // With 3 columns a row has 4 vertices, so cell (1, 2) has the corners a 6, b 7, c 10 and d
      // 11.
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      if (inward) {
        m.triangles.push_back({a, d, b});
        m.triangles.push_back({a, c, d});
      } else {
        m.triangles.push_back({a, b, d});
        m.triangles.push_back({a, d, c});
      }
    }
}

const char* primitive_name(Gl_Primitive p) {
  static const char* names[] = {"points", "lines", "line-strip", "line-loop", "triangles",
                                "triangle-strip", "triangle-fan", "quads", "quad-strip", "polygon"};
  return names[static_cast<int>(p)];
}

std::string num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

}  // namespace

Mat4 operator*(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double s = 0;
      for (int k = 0; k < 4; ++k) s += a.at(row, k) * b.at(k, col);
      r.at(row, col) = s;
    }
  return r;
}

std::array<double, 4> Mat4::apply(const std::array<double, 4>& v) const {
  std::array<double, 4> r{};
  for (int row = 0; row < 4; ++row) r[row] = at(row, 0) * v[0] + at(row, 1) * v[1] + at(row, 2) * v[2] + at(row, 3) * v[3];
  return r;
}

Vec3 Mat4::point(Vec3 p) const {
  const auto r = apply({p.x, p.y, p.z, 1});
  const double w = r[3] != 0 ? r[3] : 1;
  return {r[0] / w, r[1] / w, r[2] / w};
}

Vec3 Mat4::direction(Vec3 d) const {
  // The fourth component 0 leaves the translation out, since a direction has no place.
  const auto r = apply({d.x, d.y, d.z, 0});
  return {r[0], r[1], r[2]};
}

Mat4 Mat4::translation(double x, double y, double z) {
  Mat4 t;
  t.at(0, 3) = x, t.at(1, 3) = y, t.at(2, 3) = z;
  return t;
}

Mat4 Mat4::rotation(double degrees, double x, double y, double z) {
  const Vec3 a = unit({x, y, z});
  // Axis-angle formula, counter-clockwise when the axis points at the viewer: 90 degrees about z
  // takes (1, 0, 0) to (0, 1, 0). The axis need not have length 1.
  const double c = std::cos(degrees * Pi / 180), s = std::sin(degrees * Pi / 180), t = 1 - c;
  Mat4 r;
  r.at(0, 0) = t * a.x * a.x + c, r.at(0, 1) = t * a.x * a.y - s * a.z, r.at(0, 2) = t * a.x * a.z + s * a.y;
  r.at(1, 0) = t * a.x * a.y + s * a.z, r.at(1, 1) = t * a.y * a.y + c, r.at(1, 2) = t * a.y * a.z - s * a.x;
  r.at(2, 0) = t * a.x * a.z - s * a.y, r.at(2, 1) = t * a.y * a.z + s * a.x, r.at(2, 2) = t * a.z * a.z + c;
  return r;
}

Mat4 Mat4::scaling(double x, double y, double z) {
  Mat4 t;
  t.at(0, 0) = x, t.at(1, 1) = y, t.at(2, 2) = z;
  return t;
}

Mat4 Mat4::ortho(double l, double r, double b, double t, double n, double f) {
  Mat4 o;
  // A degenerate box maps everything to the centre instead of dividing by zero.
  auto inv = [](double d) { return d != 0 ? 1 / d : 0.0; };
  // Maps the box to -1..1: l 0 and r 4 give scale 0.5 and shift -1, so 0 goes to -1 and 4 to 1.
  // The z scale is negated because the view looks along -z.
  o.at(0, 0) = 2 * inv(r - l), o.at(1, 1) = 2 * inv(t - b), o.at(2, 2) = -2 * inv(f - n);
  o.at(0, 3) = -(r + l) * inv(r - l), o.at(1, 3) = -(t + b) * inv(t - b), o.at(2, 3) = -(f + n) * inv(f - n);
  return o;
}

Mat4 Mat4::frustum(double l, double r, double b, double t, double n, double f) {
  Mat4 o;
  auto inv = [](double d) { return d != 0 ? 1 / d : 0.0; };
  o.at(0, 0) = 2 * n * inv(r - l), o.at(1, 1) = 2 * n * inv(t - b);
  o.at(0, 2) = (r + l) * inv(r - l), o.at(1, 2) = (t + b) * inv(t - b), o.at(2, 2) = -(f + n) * inv(f - n);
  // The -1 puts the distance in front of the eye into w for the perspective division, and the 1
  // that the identity has in the last corner must go.
  o.at(3, 2) = -1, o.at(2, 3) = -2 * f * n * inv(f - n), o.at(3, 3) = 0;
  return o;
}

Mat4 Mat4::perspective(double fovy, double aspect, double n, double f) {
  // fovy is the full vertical angle in degrees, so Pi / 360 gives half of it in radians: for 90
  // the tangent is 1 and t equals n.
  const double t = n * std::tan(fovy * Pi / 360);
  const double r = t * (aspect > 0 ? aspect : 1);
  return frustum(-r, r, -t, t, n, f);
}

Mat4 Mat4::look_at(Vec3 eye, Vec3 target, Vec3 up) {
  const Vec3 f = unit(sub(target, eye));
  Vec3 s = unit(cross(f, up));
  // An up parallel to the view leaves no side vector, so y replaces it, or x when the view itself
  // runs close to y.
  if (dot(s, s) == 0) s = unit(cross(f, std::abs(f.y) < 0.9 ? Vec3{0, 1, 0} : Vec3{1, 0, 0}));
  const Vec3 u = cross(s, f);
  Mat4 m;
  m.at(0, 0) = s.x, m.at(0, 1) = s.y, m.at(0, 2) = s.z;
  m.at(1, 0) = u.x, m.at(1, 1) = u.y, m.at(1, 2) = u.z;
  m.at(2, 0) = -f.x, m.at(2, 1) = -f.y, m.at(2, 2) = -f.z;
  return m * translation(-eye.x, -eye.y, -eye.z);
}

// The binary search needs enabled sorted; set keeps it so by inserting at the lower bound, and
// skips values already there.
bool Gl_Attributes::on(int cap) const { return std::binary_search(enabled.begin(), enabled.end(), cap); }

void Gl_Attributes::set(int cap, bool value) {
  auto it = std::lower_bound(enabled.begin(), enabled.end(), cap);
  const bool there = it != enabled.end() && *it == cap;
  if (value && !there) enabled.insert(it, cap);
  if (!value && there) enabled.erase(it);
}

Gl_State::Gl_State() {
  // Light 0 is white by default, the others black, as in OpenGL.
  attr.lights[0].diffuse = attr.lights[0].specular = {1, 1, 1, 1};
}

std::vector<Vec3> Gl_Item::vertices() const {
  std::vector<Vec3> out;
  if (op)
    for (const Vec3& p : op->vertices) out.push_back(matrix.point(p));
  return out;
}

Colour4 Gl_Item::colour() const {
  // One colour stands for the whole item: the front diffuse material when lighting ignores the
  // current colour, else the shape's first vertex colour, else the current colour.
  if (attr.on(Gl_Lighting) && !attr.on(Gl_Colour_Material)) return attr.front.diffuse;
  if (op && op->kind == Gl_Op_Kind::Shape && !op->colours.empty()) return op->colours.front();
  return attr.colour;
}

Gl_State gl_walk(Gl_State state, const std::vector<Gl_Op>& ops, const Gl_Lists& lists,
                 const std::function<void(const Gl_Item&)>& draw) {
  walk_ops(state, ops, lists, draw, 0, 0);
  return state;
}

std::vector<Gl_Item> gl_list_items(const Gl_Lists& lists, int list) {
  std::vector<Gl_Item> out;
  Gl_Op call;
  call.kind = Gl_Op_Kind::Call_List;
  call.list = list;
  // Walking a made-up call gives the items the list's number. Their op pointers lead into lists,
  // not into this local vector, because the call itself is not drawn.
  const std::vector<Gl_Op> ops{call};
  gl_walk(Gl_State{}, ops, lists, [&](const Gl_Item& i) { out.push_back(i); });
  return out;
}

Colour4 Gl_Scene::background(const Gl_Lists& lists) const {
  Colour4 c = frame.start.attr.clear_colour;
  gl_walk(frame.start, frame.ops, lists, [&](const Gl_Item& i) {
    if (i.op->kind == Gl_Op_Kind::Clear) c = i.attr.clear_colour;
  });
  return c;
}

std::vector<Gl_Item> Gl_Scene::items(const Gl_Lists& lists) const {
  std::vector<Gl_Item> out;
  // The items point into frame.ops and lists and are valid only while both stay unchanged.
  gl_walk(frame.start, frame.ops, lists, [&](const Gl_Item& i) { out.push_back(i); });
  return out;
}

std::array<int, 4> Camera::viewport(int width, int height) const {
  if (vw > 0 && vh > 0) return {vx, vy, vw, vh};
  // At least 1 by 1, so that the aspect ratio of an empty window does not divide by zero.
  return {0, 0, std::max(1, width), std::max(1, height)};
}

Mat4 Camera::projection_matrix(int width, int height) const {
  const auto vp = viewport(width, height);
  const double z = zoom > 0 ? zoom : 1;
  if (projection == Gl_Projection::Perspective) {
    const double a = aspect > 0 ? aspect : double(vp[2]) / vp[3];
    // A zoom narrows the field of view: the picture grows by the zoom factor.
    const double t = std::tan(fovy * Pi / 360) / z;
    // The tangent is divided, not the angle: fovy 90 at zoom 2 gives tangent 0.5 and an angle of
    // about 53.1 degrees.
    return Mat4::perspective(std::atan(t) * 360 / Pi, a, near, far);
  }
  const double cx = (left + right) / 2, cy = (bottom + top) / 2;
  const double hx = (right - left) / 2 / z, hy = (top - bottom) / 2 / z;
  return Mat4::ortho(cx - hx, cx + hx, cy - hy, cy + hy, near, far);
}

Mat4 Camera::view_matrix() const {
  const Mat4 look_m = look ? Mat4::look_at(eye, target, up) : Mat4{};
  const Vec3 c = look ? target : Vec3{};
  // Read from the right: the model turns about the look target, or about the origin without one,
  // then the camera looks at it, and the translation shifts the result in eye coordinates.
  return Mat4::translation(translation.x, translation.y, translation.z) * look_m *
         Mat4::translation(c.x, c.y, c.z) * rotation * Mat4::translation(-c.x, -c.y, -c.z);
}

std::optional<Vec3> Camera::project(Vec3 p, int width, int height) const {
  const Vec3 e = view_matrix().point(p);
  const auto clip = projection_matrix(width, height).apply({e.x, e.y, e.z, 1});
  // Points level with the eye or behind it have no image; an orthographic view gives w 1 and
  // passes.
  if (clip[3] <= 0) return std::nullopt;
  const double nx = clip[0] / clip[3], ny = clip[1] / clip[3], nz = clip[2] / clip[3];
  const auto vp = viewport(width, height);
  const double xw = vp[0] + (nx + 1) / 2 * vp[2];
  const double yw = vp[1] + (ny + 1) / 2 * vp[3];
  // Viewport y runs upward and the result's y downward, so it is flipped: in a 200 by 100 window,
  // nx 0 and ny 0.5 give x 100 and y 25. The third value is the depth, 0 at near and 1 at far.
  return Vec3{xw, height - yw, (nz + 1) / 2};
}

Gl_Mesh gl_sphere_mesh(double radius, int slices, int stacks) {
  Gl_Mesh m;
  slices = std::max(slices, 3), stacks = std::max(stacks, 2);
  for (int i = 0; i <= stacks; ++i) {
    const double phi = -Pi / 2 + Pi * i / stacks;
    // The last column repeats the first at 2 Pi, so the grid needs no wrap-around: 8 slices and 4
    // stacks make 5 rows of 9, 45 vertices.
    for (int j = 0; j <= slices; ++j) {
      const double th = 2 * Pi * j / slices;
      const Vec3 n{std::cos(phi) * std::cos(th), std::cos(phi) * std::sin(th), std::sin(phi)};
      add_vertex(m, {n.x * radius, n.y * radius, n.z * radius}, n);
    }
  }
  const int row = slices + 1;
  for (int i = 0; i < stacks; ++i)
    for (int j = 0; j < slices; ++j) {
      const int a = i * row + j, b = a + 1, c = a + row, d = c + 1;
      // At the poles one edge of the cell shrinks to a point; the triangle lying on it would have
      // no area and is left out. 8 slices and 4 stacks give 48 triangles.
      if (i > 0) m.triangles.push_back({a, b, d});
      if (i < stacks - 1) m.triangles.push_back({a, d, c});
    }
  return m;
}

Gl_Mesh gl_cylinder_mesh(double base, double top, double height, int slices, int stacks, bool inward) {
  Gl_Mesh m;
  slices = std::max(slices, 2), stacks = std::max(stacks, 1);
  // The wall's tilt goes into the normal: base 1, top 0 and height 1 give slope 1, a normal rising
  // at 45 degrees. Height 0 would divide by zero.
  const double slope = height != 0 ? (base - top) / height : 0;
  const double sign = inward ? -1 : 1;
  for (int i = 0; i <= stacks; ++i) {
    const double z = height * i / stacks, r = base + (top - base) * i / stacks;
    for (int j = 0; j <= slices; ++j) {
      const double th = 2 * Pi * j / slices;
      const Vec3 n = unit({std::cos(th), std::sin(th), slope});
      add_vertex(m, {r * std::cos(th), r * std::sin(th), z}, {sign * n.x, sign * n.y, sign * n.z});
    }
  }
  add_grid(m, stacks, slices, inward);
  return m;
}

Gl_Mesh gl_disk_mesh(double inner, double outer, int slices, int loops, bool inward) {
  Gl_Mesh m;
  slices = std::max(slices, 3), loops = std::max(loops, 1);
  const Vec3 n{0, 0, inward ? -1.0 : 1.0};
  for (int i = 0; i <= loops; ++i) {
    const double r = inner + (outer - inner) * i / loops;
    for (int j = 0; j <= slices; ++j) {
      const double th = 2 * Pi * j / slices;
      add_vertex(m, {r * std::cos(th), r * std::sin(th), 0}, n);
    }
  }
  add_grid(m, loops, slices, inward);
  return m;
}

void Gl_Recorder::add(Gl_Op op) {
  if (compiling) {
    compiled.ops.push_back(op);
    // An op compiled without execute goes into the list alone and leaves the live state and the
    // frame untouched.
    if (!execute) return;
  }
  const std::vector<Gl_Op> one{op};
  // Run without a callback, just to bring live up to date; a list call uses the lists as they
  // stand now.
  live = gl_walk(std::move(live), one, lists, nullptr);
  pending.push_back(std::move(op));
}

int Gl_Recorder::gen_lists(int n) {
  if (n < 1) return 0;
  // Numbers handed out but not yet compiled are in reserved, not in lists, so both are searched.
  auto taken = [&](int id) {
    return lists.count(id) || std::find(reserved.begin(), reserved.end(), id) != reserved.end();
  };
  int first = 1;
  for (;;) {
    int k = 0;
    while (k < n && !taken(first + k)) ++k;
    if (k == n) break;
    // Jumps past the taken number. With 2 taken and n 2, the run from 1 breaks at k 1, first
    // becomes 3, and 3 is returned if 3 and 4 are free.
    first += k + 1;
  }
  for (int k = 0; k < n; ++k) reserved.push_back(first + k);
  return first;
}

void Gl_Recorder::new_list(int id, bool execute_too) {
  // A list begun inside another is an error that OpenGL ignores; so is name 0.
  if (compiling || id <= 0) return;
  compiling = id;
  execute = execute_too;
  compiled = Gl_List{};
}

bool Gl_Recorder::end_list() {
  if (!compiling) return false;
  // An open shape is closed while compiling is still set, so that it lands in this list.
  if (in_shape) end();
  lists[compiling] = std::move(compiled);
  std::erase(reserved, compiling);
  compiled = Gl_List{};
  compiling = 0;
  execute = false;
  return true;
}

void Gl_Recorder::delete_lists(int first, int n) {
  for (int k = 0; k < n; ++k) {
    lists.erase(first + k);
    std::erase(reserved, first + k);
  }
}

void Gl_Recorder::begin(Gl_Primitive p) {
  if (in_shape) return;
  in_shape = true;
  shape_coloured = false;
  colour_before = colour;
  shape = Gl_Op{};
  shape.kind = Gl_Op_Kind::Shape;
  shape.primitive = p;
}

void Gl_Recorder::vertex(double x, double y, double z) {
  if (!in_shape) return;
  shape.vertices.push_back({x, y, z});
  // One normal goes with each vertex, but colours are kept just for a block that sets one; colours
  // is then as long as vertices.
  shape.normals.push_back(normal);
  if (shape_coloured) shape.colours.push_back(colour);
}

void Gl_Recorder::set_normal(double x, double y, double z) { normal = {x, y, z}; }

void Gl_Recorder::set_colour(const Colour4& c) {
  if (in_shape) {
    // The vertices before the first colour of the block take the colour current before it.
    if (!shape_coloured) shape.colours.assign(shape.vertices.size(), colour);
    // Two vertices, a colour and a third vertex give the colours old, old, new.
    shape_coloured = true;
    colour = c;
    return;
  }
  // A colour compiled into a list only becomes current where the list is called.
  if (!compiling || execute) colour = c;
  Gl_Op op;
  op.kind = Gl_Op_Kind::Colour;
  op.v = {c.r, c.g, c.b, c.a};
  add(op);
}

void Gl_Recorder::end() {
  if (!in_shape) return;
  // Cleared before set_colour runs below, which would otherwise take the colour as part of a
  // shape.
  in_shape = false;
  const bool recoloured = shape_coloured;
  shape_coloured = false;
  add(std::move(shape));
  shape = Gl_Op{};
  // A colour set inside the block stays the current colour after it.
  if (recoloured) {
    // Adds a Colour op after the shape, so that a replay ends with the same current colour.
    set_colour(colour);
    if (compiling && !execute) colour = colour_before;
  }
}

Gl_Frame Gl_Recorder::take_frame() {
  // pending_start is the state before the first pending op, which a replay needs; live, the state
  // after the last, starts the next frame.
  Gl_Frame f{pending_start, std::move(pending)};
  pending.clear();
  pending_start = live;
  return f;
}

void Gl_Recorder::reset() { *this = Gl_Recorder{}; }

std::string describe(const Gl_Op& op) {
  std::string s;
  switch (op.kind) {
    case Gl_Op_Kind::Shape: {
      s = primitive_name(op.primitive);
      s += " " + std::to_string(op.vertices.size());
      break;
    }
    case Gl_Op_Kind::Sphere: s = "sphere r=" + num(op.v[0]) + " " + std::to_string(op.slices) + "x" + std::to_string(op.stacks); break;
    case Gl_Op_Kind::Cylinder:
      s = "cylinder " + num(op.v[0]) + " " + num(op.v[1]) + " h=" + num(op.v[2]) + " " + std::to_string(op.slices) + "x" +
          std::to_string(op.stacks);
      break;
    case Gl_Op_Kind::Disk:
      s = std::string("disk ") + num(op.v[0]) + " " + num(op.v[1]) + " " + std::to_string(op.slices) + "x" +
          std::to_string(op.stacks) + (op.inward ? " inward" : "");
      break;
    case Gl_Op_Kind::Text: s = "text \"" + op.text + "\""; break;
    case Gl_Op_Kind::Call_List: s = "call " + std::to_string(op.list); break;
    case Gl_Op_Kind::Translate: s = "translate " + num(op.v[0]) + " " + num(op.v[1]) + " " + num(op.v[2]); break;
    case Gl_Op_Kind::Rotate: s = "rotate " + num(op.v[0]) + " " + num(op.v[1]) + " " + num(op.v[2]) + " " + num(op.v[3]); break;
    case Gl_Op_Kind::Scale: s = "scale " + num(op.v[0]) + " " + num(op.v[1]) + " " + num(op.v[2]); break;
    case Gl_Op_Kind::Colour: s = "colour " + num(op.v[0]) + " " + num(op.v[1]) + " " + num(op.v[2]) + " " + num(op.v[3]); break;
    case Gl_Op_Kind::Clear: s = "clear"; break;
    default: s = "state " + std::to_string(static_cast<int>(op.kind)); break;
  }
  return s;
}

std::string describe_list(const Gl_List& list) {
  int spheres = 0, cylinders = 0, disks = 0, texts = 0, calls = 0;
  std::map<std::string, int> shapes;
  // Called lists are counted, not opened, and state ops are skipped, so a list of colours alone is
  // described as empty.
  for (const Gl_Op& op : list.ops) switch (op.kind) {
      case Gl_Op_Kind::Sphere: ++spheres; break;
      case Gl_Op_Kind::Cylinder: ++cylinders; break;
      case Gl_Op_Kind::Disk: ++disks; break;
      case Gl_Op_Kind::Text: ++texts; break;
      case Gl_Op_Kind::Call_List: ++calls; break;
      case Gl_Op_Kind::Shape: ++shapes[primitive_name(op.primitive)]; break;
      default: break;
    }
  std::string s;
  auto part = [&](int n, const std::string& what) {
    if (n) s += (s.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  part(spheres, "spheres");
  part(cylinders, "cylinders");
  part(disks, "disks");
  // The map gives the shapes in alphabetical order, so the text does not depend on the order of
  // drawing, as in "2 spheres, 1 quads, 3 texts".
  for (const auto& [name, n] : shapes) part(n, name);
  part(texts, "texts");
  part(calls, "calls");
  return s.empty() ? "empty" : s;
}

}  // namespace platform
