// The hull module's lists after a construction (checked against face planes, volumes and
// incidences computed here) and the drawing of Draw_Hull_Faces as the scripted backend records it.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/bitmaps.h"
#include "platform/core/gl_scene.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/scripted/scripted_backend.h"
#include "vistrel/hull.h"
#include "vistrel/state.h"
#include <memory>
#include "tests/scratch_folders.h"

namespace {

using vistrel::Vec3;

// Lays the points out as the hull module takes them: three rows, one column per point, indexed
// from 1, so point j of the vector becomes column j + 1. Coordinates are narrowed to 32-bit reals
// here, while the checks below compare against the doubles.
ksx::Array<float, 2> point_array(const std::vector<Vec3>& p) {
  ksx::Array<float, 2> a(3, static_cast<int>(p.size()));
  for (std::size_t j = 0; j < p.size(); ++j)
    for (int i = 0; i < 3; ++i) a(i + 1, j + 1) = static_cast<float>(p[j][i]);
  return a;
}

// Collects the nodes of a circular, doubly linked list in order. A null head gives an empty
// vector, so callers may compare sizes without testing for an empty list first.
template <class T>
std::vector<T*> walk(T* head) {
  std::vector<T*> out;
  if (!head) return out;
  T* r = head;
  // The body runs before the comparison with the head, so a list of one node that points to itself
  // yields that node. The cap ends the walk if the links never lead back to the head; the size
  // checks of the callers then fail instead of the test hanging.
  do {
    // A forward walk alone would miss a broken back link, so each step also checks that the
    // successor points back.
    EXPECT_EQ(r->next->previous, r);
    out.push_back(r);
    r = r->next;
  } while (r != head && out.size() < 100000);
  return out;
}

Vec3 at(const vistrel::Hull_Vertex* v) { return {v->x, v->y, v->z}; }
Vec3 minus(const Vec3& a, const Vec3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
Vec3 cross(const Vec3& a, const Vec3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The bits of i are the coordinates: i = 5 gives (1, 0, 1). The hull numbers points from 1, so
// this corner is vertex 6. The drawing test forms the same code x + 2y + 4z to recognise corners.
std::vector<Vec3> cube_corners() {
  std::vector<Vec3> cube;
  for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
  return cube;
}

// A closed hull: every edge between two faces that hold it with its end points in opposite
// directions, every face's edges on its sides, every input point on the inner side of every face.
void expect_closed_outward_hull(vistrel::Vistrel_State& S, const std::vector<Vec3>& points, bool outward = true) {
  // The ASSERT checks return from this helper only, not from the test that called it; they keep
  // the loop below from following a null face.
  for (vistrel::Hull_Edge* e : walk(S.Hull.Hull_Edges)) {
    ASSERT_NE(e->adjacent_faces[0], nullptr);
    ASSERT_NE(e->adjacent_faces[1], nullptr);
    int forward = 0, backward = 0;
    for (const vistrel::Hull_Face* f : e->adjacent_faces) {
      EXPECT_NE(std::find(f->edges.begin(), f->edges.end(), e), f->edges.end());
      // Side i runs from vertex i to vertex (i + 1) % 3, so i = 2 closes the triangle back to
      // vertex 0. Each comparison adds 0 or 1.
      for (int i = 0; i < 3; ++i) {
        forward += f->vertices[i] == e->end_points[0] && f->vertices[(i + 1) % 3] == e->end_points[1];
        backward += f->vertices[i] == e->end_points[1] && f->vertices[(i + 1) % 3] == e->end_points[0];
      }
    }
    // One hit in each direction means the two neighbours are wound consistently. If one of them
    // were flipped, the counts would be 2 and 0, although the edge would still have two faces.
    EXPECT_EQ(forward, 1);
    EXPECT_EQ(backward, 1);
  }
  for (const vistrel::Hull_Face* f : walk(S.Hull.Hull_Faces)) {
    // A flat hull has no inner side, and rounding puts its corners slightly off a common plane, so
    // its caller asks for the incidence checks above only.
    if (!outward) break;
    // The normal follows from the order of the vertices and is not scaled to length 1; its length
    // is twice the area of the face. A face wound the wrong way would have the inner points on its
    // positive side.
    const Vec3 n = cross(minus(at(f->vertices[1]), at(f->vertices[0])), minus(at(f->vertices[2]), at(f->vertices[0])));
    EXPECT_GT(dot(n, n), 0.0);
    for (const Vec3& p : points) EXPECT_LE(dot(n, minus(p, at(f->vertices[0]))), 1e-9);
  }
}

// Sums the signed volumes of the tetrahedra from the origin to each face, which is the enclosed
// volume when the faces are wound outward and its negative when all are wound inward. For the
// tetrahedron of side 2, three faces pass through the origin and add 0; the slanted one adds 2 * 2
// * 2 / 6 = 8 / 6.
double list_volume(vistrel::Vistrel_State& S) {
  double v = 0.0;
  for (const vistrel::Hull_Face* f : walk(S.Hull.Hull_Faces))
    v += dot(at(f->vertices[0]), cross(at(f->vertices[1]), at(f->vertices[2]))) / 6.0;
  return v;
}

// Gives the input positions, counted from 1, of the points that stayed in the hull. Being a set,
// it hides repeated numbers.
std::set<int> vertex_numbers(vistrel::Vistrel_State& S) {
  std::set<int> n;
  for (const vistrel::Hull_Vertex* v : walk(S.Hull.Hull_Vertices)) n.insert(v->number);
  return n;
}

TEST(HullLists, SolidsPointsInsideAndOnAFacePlane) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const std::vector<Vec3> tetrahedron{{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
  std::vector<Vec3> on_face = tetrahedron, beside_face = tetrahedron, cube_inner = cube_corners();
  on_face.push_back({0.5, 0.5, 0});       // on the base plane, inside the base: sees no face
  beside_face.push_back({2, 2, 0});       // on the base plane beyond the slanted face
  cube_inner.push_back({0.5, 0.25, 0.75});  // inside, added last
  // The counts are those of a closed surface of triangles: V kept vertices give 2V - 4 faces and
  // 3V - 6 edges. The cube's 8 vertices give 12 and 18, since each square side is split in two;
  // the pyramid's 5 give 6 and 9, its base being split as well.
  struct Case {
    const char* name;
    std::vector<Vec3> points;
    std::size_t faces, edges;
    std::set<int> kept;
    double volume;
  };
  const Case cases[] = {
      {"tetrahedron", tetrahedron, 4, 6, {1, 2, 3, 4}, 8.0 / 6.0},
      {"point on a face plane inside the face", on_face, 4, 6, {1, 2, 3, 4}, 8.0 / 6.0},
      {"point on a face plane outside the face: the square pyramid", beside_face, 6, 9, {1, 2, 3, 4, 5}, 8.0 / 3.0},
      {"cube", cube_corners(), 12, 18, {1, 2, 3, 4, 5, 6, 7, 8}, 1.0},
      {"cube with a point inside", cube_inner, 12, 18, {1, 2, 3, 4, 5, 6, 7, 8}, 1.0},
  };
  // The cases share one state, so each build also has to replace the hull of the case before it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(vistrel::hull_build(S, point_array(c.points)));
    EXPECT_FALSE(S.Hull.Hull_Error);
    EXPECT_EQ(S.Hull.Hull_Error_Text, "No error in chull3D");
    EXPECT_EQ(walk(S.Hull.Hull_Faces).size(), c.faces);
    EXPECT_EQ(walk(S.Hull.Hull_Edges).size(), c.edges);
    EXPECT_EQ(vertex_numbers(S), c.kept);
    EXPECT_NEAR(list_volume(S), c.volume, 1e-6);
    expect_closed_outward_hull(S, c.points);
    // The fields used while points are added have to be settled at the end: vertices processed and
    // without a duplicate edge, edges neither marked for deletion nor still holding a new face.
    for (const vistrel::Hull_Vertex* v : walk(S.Hull.Hull_Vertices)) {
      EXPECT_TRUE(v->processed);
      EXPECT_EQ(v->duplicate, nullptr);
    }
    for (const vistrel::Hull_Edge* e : walk(S.Hull.Hull_Edges)) {
      EXPECT_FALSE(e->delete_flag);
      EXPECT_EQ(e->new_face, nullptr);
    }
  }
}

TEST(HullLists, ErrorsAndTheCoplanarSquare) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  struct Case {
    const char* name;
    ksx::Array<float, 2> points;
    std::string message;
  };
  // Five points are enough to pass the minimum of four, so only the first extent can cause the
  // refusal.
  ksx::Array<float, 2> flat(2, 5);  // five points of two coordinates
  const Case cases[] = {
      {"three points", point_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), " At least 4 points are required for 3D convex Hull"},
      {"first extent 2", flat, " Points not of dimension 3"},
      {"collinear", point_array({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {-1, -1, -1}}), "All points are colinear."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A hull left from the call before is discarded in any case.
    ASSERT_TRUE(vistrel::hull_build(S, point_array(cube_corners())));
    EXPECT_FALSE(vistrel::hull_build(S, c.points));
    EXPECT_TRUE(S.Hull.Hull_Error);
    EXPECT_EQ(S.Hull.Hull_Error_Text, c.message);
    EXPECT_EQ(S.Hull.Hull_Faces, nullptr);
    EXPECT_EQ(S.Hull.Hull_Edges, nullptr);
  }
  // Every volume exactly 0: the fourth point sees neither triangle and is dropped.
  ASSERT_TRUE(vistrel::hull_build(S, point_array({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}})));
  // A true return does not mean that no error is recorded: a flat hull is built and its lists can
  // be used, yet Hull_Error is set and the text says why. A caller that needs a solid has to look
  // at both.
  EXPECT_TRUE(S.Hull.Hull_Error);
  EXPECT_EQ(S.Hull.Hull_Error_Text, "The Hull is coplanar.");
  EXPECT_EQ(vertex_numbers(S), (std::set<int>{1, 2, 3}));
  const auto faces = walk(S.Hull.Hull_Faces);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(walk(S.Hull.Hull_Edges).size(), 3u);
  // Both faces lie on the same three vertices in reverse order, (a, b, c) and (c, b, a), so they
  // close the surface between them with only three edges.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(faces[0]->vertices[i], faces[1]->vertices[2 - i]);
  const vistrel::Hull_Result r = vistrel::chull3D(S, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
  EXPECT_EQ(r.edges.size(), 3u);  // back to back: opposite normals
}

// A square of side 2 in a general plane, its corners rounded to 32-bit reals: the fourth corner
// comes out just in front of both initial triangles (signed volumes -1.0e-7 and -1.2e-7), so it
// would see every face and leave no hull at all. It sees the nearer one only and the flat hull
// keeps all four corners.
TEST(HullLists, ARoundedSquareSeenFromBothSidesKeepsItsFourCorners) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // Nine significant digits are enough to restore a 32-bit real exactly, so point_array passes on
  // the very rounding that this case depends on.
  const std::vector<Vec3> square{{-0.137582615, 0.478128225, 5.44402599},
                                 {-0.138928458, 0.0586553253, 3.50907373},
                                 {1.80850959, 0.407317728, 3.43213367},
                                 {1.80985534, 0.826790631, 5.36708593}};
  ASSERT_TRUE(vistrel::hull_build(S, point_array(square)));
  EXPECT_EQ(S.Hull.Hull_Error_Text, "The Hull is coplanar.");
  EXPECT_EQ(vertex_numbers(S), (std::set<int>{1, 2, 3, 4}));
  // Four vertices of a closed surface of triangles: 2 * 4 - 4 = 4 faces and 3 * 4 - 6 = 6 edges,
  // the same as a tetrahedron, only pressed flat.
  EXPECT_EQ(walk(S.Hull.Hull_Faces).size(), 4u);
  EXPECT_EQ(walk(S.Hull.Hull_Edges).size(), 6u);
  expect_closed_outward_hull(S, square, false);
  EXPECT_NEAR(list_volume(S), 0.0, 1e-5);
  EXPECT_FALSE(vistrel::chull3D(S, square).faces.empty());
}

TEST(HullLists, RepeatedCallsHoldOnlyTheLastHull) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  // Large and small hulls alternate, so any node of the cube left behind would raise the counts
  // above those of the tetrahedron.
  for (int k = 0; k < 3; ++k) {
    ASSERT_TRUE(vistrel::hull_build(S, point_array(cube_corners())));
    ASSERT_TRUE(vistrel::hull_build(S, point_array({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}})));
    EXPECT_EQ(walk(S.Hull.Hull_Vertices).size(), 4u);
    EXPECT_EQ(walk(S.Hull.Hull_Edges).size(), 6u);
    EXPECT_EQ(walk(S.Hull.Hull_Faces).size(), 4u);
  }
  vistrel::Free_Hull(S);
  EXPECT_EQ(S.Hull.Hull_Vertices, nullptr);
  EXPECT_EQ(S.Hull.Hull_Edges, nullptr);
  EXPECT_EQ(S.Hull.Hull_Faces, nullptr);
}

// The drawing of one call compiled into a list and walked from a lit state.
struct Drawn {
  // An item reaches its operation through a pointer, so the tests read one Drawn before the next
  // call of draw resets the kit.
  std::vector<platform::Gl_Item> triangles, lines;
  platform::Gl_State end;
};

// Starts from a fresh backend and kit, records the drawing into a new display list and then walks
// that list, sorting its shapes into triangles and lines. The list has to be ended before it is
// walked.
Drawn draw(vistrel::Vistrel_State& S, const ksx::Array<float, 2>& points, bool edges) {
  platform::use_scripted_backend(platform::Script{});
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  const int id = pull_kit::WglGenLists(1);
  pull_kit::WglNewList(id, pull_kit::Gl_Compile);
  vistrel::Draw_Hull_Faces(S, points, {0.2, 0.4, 0.6, 0.5}, edges, {0.9, 0.1, 0.3}, 2.5);
  pull_kit::WglEndList();
  Drawn d;
  platform::Gl_State start;
  // Lighting is on at the start so that the tests can tell whether the edges switch it off and
  // whether the drawing leaves it on at the end.
  start.attr.set(platform::Gl_Lighting, true);
  d.end = platform::gl_walk(start, platform::Gl.lists.at(id).ops, platform::Gl.lists, [&d](const platform::Gl_Item& i) {
    if (i.op->kind != platform::Gl_Op_Kind::Shape) return;
    if (i.op->primitive == platform::Gl_Primitive::Triangles) d.triangles.push_back(i);
    if (i.op->primitive == platform::Gl_Primitive::Lines) d.lines.push_back(i);
  });
  return d;
}

TEST(HullDrawing, CubeFacesLitWithOutwardNormalsAndOnlyItsTwelveEdges) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  for (bool edges : {false, true}) {
    SCOPED_TRACE(edges);
    const Drawn d = draw(S, point_array(cube_corners()), edges);
    ASSERT_EQ(d.triangles.size(), 12u);
    double area = 0.0;
    for (const platform::Gl_Item& t : d.triangles) {
      const auto v = t.vertices();
      ASSERT_EQ(v.size(), 3u);
      EXPECT_TRUE(t.attr.on(platform::Gl_Lighting));
      EXPECT_EQ(t.attr.front.diffuse, (platform::Colour4{0.2, 0.4, 0.6, 0.5}));
      EXPECT_EQ(t.attr.back.ambient, (platform::Colour4{0.2, 0.4, 0.6, 0.5}));
      const Vec3 a{v[0].x, v[0].y, v[0].z}, b{v[1].x, v[1].y, v[1].z}, c{v[2].x, v[2].y, v[2].z};
      const Vec3 n{t.op->normals[0].x, t.op->normals[0].y, t.op->normals[0].z};
      const Vec3 centroid{(a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3};
      // Outward: from the cube's centre through the face; the normal is that of the face plane.
      EXPECT_GT(dot(n, minus(centroid, {0.5, 0.5, 0.5})), 0.0);
      const Vec3 m = cross(minus(b, a), minus(c, a));
      // A zero cross product only shows that the normal is parallel to the one computed from the
      // vertices; the sign comes from the centroid check above. Both are needed.
      EXPECT_NEAR(dot(cross(n, m), cross(n, m)), 0.0, 1e-12);
      // Each triangle is half a unit square, so the twelve add up to the cube's surface of 6. A
      // side covered twice by the same half would still pass here.
      area += std::sqrt(dot(m, m)) / 2;
    }
    EXPECT_NEAR(area, 6.0, 1e-9);
    EXPECT_TRUE(d.end.attr.on(platform::Gl_Lighting));
    if (!edges) {
      EXPECT_TRUE(d.lines.empty());
      continue;
    }
    // Twelve segments of length 1 along the axes: the face diagonals are not drawn.
    ASSERT_EQ(d.lines.size(), 12u);
    std::set<std::pair<int, int>> segments;
    for (const platform::Gl_Item& l : d.lines) {
      const auto v = l.vertices();
      ASSERT_EQ(v.size(), 2u);
      const Vec3 s{v[1].x - v[0].x, v[1].y - v[0].y, v[1].z - v[0].z};
      // A face diagonal would give a squared length of 2.
      EXPECT_NEAR(dot(s, s), 1.0, 1e-12);
      EXPECT_FALSE(l.attr.on(platform::Gl_Lighting));
      EXPECT_DOUBLE_EQ(l.attr.line_width, 2.5);
      EXPECT_EQ(l.colour(), (platform::Colour4{0.9, 0.1, 0.3, 1.0}));
      // Codes the end points as corner numbers 0 to 7, for example (1, 0, 1) as 5. Ordering the
      // pair makes a segment drawn in either direction the same entry, so a repeated edge would
      // leave fewer than twelve in the set.
      const int i0 = int(v[0].x) + 2 * int(v[0].y) + 4 * int(v[0].z), i1 = int(v[1].x) + 2 * int(v[1].y) + 4 * int(v[1].z);
      segments.insert({std::min(i0, i1), std::max(i0, i1)});
    }
    EXPECT_EQ(segments.size(), 12u);
  }
}

TEST(HullDrawing, NothingForTooFewPointsOrAWrongExtentAndBothSidesOfTheSquare) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  EXPECT_TRUE(draw(S, point_array({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), true).triangles.empty());
  const Drawn flat = draw(S, ksx::Array<float, 2>(4, 5), true);
  EXPECT_TRUE(flat.triangles.empty());
  EXPECT_TRUE(flat.lines.empty());
  EXPECT_EQ(S.Hull.Hull_Error_Text, " Points not of dimension 3");
  const Drawn square = draw(S, point_array({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), true);
  ASSERT_EQ(square.triangles.size(), 2u);
  EXPECT_EQ(square.lines.size(), 3u);
  const Vec3 n0{square.triangles[0].op->normals[0].x, square.triangles[0].op->normals[0].y, square.triangles[0].op->normals[0].z};
  const Vec3 n1{square.triangles[1].op->normals[0].x, square.triangles[1].op->normals[0].y, square.triangles[1].op->normals[0].z};
  EXPECT_LT(dot(n0, n1), 0.0);
  // The corner (0, 1, 0) is not drawn.
  for (const platform::Gl_Item& t : square.triangles)
    for (const platform::Vec3& v : t.vertices()) EXPECT_FALSE(v.x == 0 && v.y == 1);
}

}  // namespace

namespace {

// The edges of the polyhedra drawn in a frame, in the frame's coordinates.
std::vector<std::vector<platform::Vec3>> polyhedron_edges(vistrel::Vistrel_State& S, int bmp) {
  // The identity quaternion leaves the scene unturned, so the coordinates of two frames can be
  // compared directly.
  vistrel::Render_Scene(S, {1, 0, 0, 0}, 400, 300);
  const platform::Bitmap* b = platform::find_bitmap(bmp);
  std::vector<std::vector<platform::Vec3>> out;
  // Without a bitmap the result is empty, which the size checks of the caller report.
  if (!b) return out;
  for (const platform::Gl_Item& i : b->scene.items(platform::Gl.lists))
    if (i.op->kind == platform::Gl_Op_Kind::Shape && i.op->primitive == platform::Gl_Primitive::Lines &&
        i.attr.line_width == 2.0)
      out.push_back(i.vertices());
  return out;
}

TEST(HullDrawing, APolyhedronFollowsTheCellItIsDrawnIn) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  platform::use_scripted_backend(platform::Script{});
  pull_kit::Reset_Kit();
  pull_kit::Reset_Gl_Kit();
  const std::string path = ::testing::TempDir() + "hull_cell.vzm";
  scratch_folders::removed_after(path);
  // Four oxygen atoms round a carbon atom, 1.2 A away in the 6 A cell.
  std::ofstream(path) << "CELL 6 6 6 90 90 90\nSPACEG P 1\nATOM C1 C 0.5 0.5 0.5\n"
                         "ATOM O1 O 0.7 0.5 0.5\nATOM O2 O 0.5 0.7 0.5\nATOM O3 O 0.5 0.5 0.7\nATOM O4 O 0.4 0.4 0.4\n"
                         "CONN C O 1.0 1.6\nPOLY C1 EDGE RADIUS 2\n";
  ASSERT_TRUE(vistrel::Read_Vst_File(S, path));
  // The axes and the cell are hidden so that their shapes stay out of the frame; polyhedron_edges
  // picks lines by their width of 2 alone.
  S.Scene.Axes->hidden = true;
  S.Scene.Cell->hidden = true;
  int bmp = 0;
  pull_kit::WBitmapCreate(bmp, 400, 300);
  pull_kit::WglSelect(pull_kit::Gl_Bitmap, bmp);
  const auto before = polyhedron_edges(S, bmp);
  ASSERT_EQ(before.size(), 6u);  // the tetrahedron's edges
  // Twice the cell: every vertex twice as far from the box centre, where the carbon atom sits.
  vistrel::Set_Cell(S, {12, 12, 12}, {90, 90, 90});
  // O1 now lies 0.2 * 12 = 2.4 A from the carbon atom, beyond the 1.6 A limit of the CONN rule,
  // and the polyhedron still has to keep its six edges.
  const auto after = polyhedron_edges(S, bmp);
  ASSERT_EQ(after.size(), 6u);
  // Edges are compared by position, and so are their two ends, so the new cell must not change the
  // order in which they are drawn.
  for (std::size_t k = 0; k < 6; ++k)
    for (int j = 0; j < 2; ++j) {
      EXPECT_NEAR(after[k][j].x, 2 * before[k][j].x, 1e-5);
      EXPECT_NEAR(after[k][j].y, 2 * before[k][j].y, 1e-5);
      EXPECT_NEAR(after[k][j].z, 2 * before[k][j].z, 1e-5);
    }
  S.Scene.Axes->hidden = false;
  S.Scene.Cell->hidden = false;
  pull_kit::WBitmapDestroy(bmp);
}

}  // namespace
