// Convex hull of a small point set, grown point by point from two back-to-back triangles: every
// point that sees part of the hull replaces the faces it sees by a cone from their horizon.
#include <cmath>
#include <map>

#include "vistrel/scene.h"

namespace vistrel {

namespace {

double Hull_Signed_Volume(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& p) {
  const Vec3 a{v0[0] - p[0], v0[1] - p[1], v0[2] - p[2]};
  const Vec3 b{v1[0] - p[0], v1[1] - p[1], v1[2] - p[2]};
  const Vec3 c{v2[0] - p[0], v2[1] - p[1], v2[2] - p[2]};
  return a[0] * (b[1] * c[2] - b[2] * c[1]) + a[1] * (b[2] * c[0] - b[0] * c[2]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
}

bool Hull_Collinear_Test(const Vec3& a, const Vec3& b, const Vec3& c) {
  const Vec3 u{b[0] - a[0], b[1] - a[1], b[2] - a[2]};
  const Vec3 w{c[0] - a[0], c[1] - a[1], c[2] - a[2]};
  return std::abs(u[1] * w[2] - u[2] * w[1]) < 1e-4 && std::abs(u[2] * w[0] - u[0] * w[2]) < 1e-4 &&
         std::abs(u[0] * w[1] - u[1] * w[0]) < 1e-4;
}

Vec3 face_normal(const std::vector<Vec3>& p, const std::array<int, 3>& f) {
  const Vec3 a{p[f[1]][0] - p[f[0]][0], p[f[1]][1] - p[f[0]][1], p[f[1]][2] - p[f[0]][2]};
  const Vec3 b{p[f[2]][0] - p[f[1]][0], p[f[2]][1] - p[f[1]][1], p[f[2]][2] - p[f[1]][2]};
  return Vec3_Cross_sp(a, b);
}

// Adds point v to the hull held as faces: the faces that v sees are replaced by a cone from their
// horizon to v. Returns false when v sees no face (it lies inside or on the hull).
bool Hull_Insert_Point(const std::vector<Vec3>& points, int v, std::vector<std::array<int, 3>>& faces) {
  std::vector<bool> visible(faces.size());
  bool any = false;
  for (std::size_t f = 0; f < faces.size(); ++f) {
    visible[f] = Hull_Signed_Volume(points[faces[f][0]], points[faces[f][1]], points[faces[f][2]], points[v]) < 0.0;
    any = any || visible[f];
  }
  if (!any) return false;
  // Directed edges of the faces that stay: a visible face's edge whose twin is among them is
  // on the horizon; the cone face on it keeps the visible face's orientation.
  std::map<std::pair<int, int>, bool> kept_edges;
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (!visible[f])
      for (int e = 0; e < 3; ++e) kept_edges[{faces[f][e], faces[f][(e + 1) % 3]}] = true;
  std::vector<std::array<int, 3>> next;
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (!visible[f]) next.push_back(faces[f]);
  for (std::size_t f = 0; f < faces.size(); ++f)
    if (visible[f])
      for (int e = 0; e < 3; ++e) {
        const int p = faces[f][e], q = faces[f][(e + 1) % 3];
        if (kept_edges.count({q, p})) next.push_back({p, q, v});
      }
  faces = std::move(next);
  return true;
}

// The two back-to-back triangles on the first three consecutive points (cyclically) that are
// not collinear, those points marked processed; start is the first point off their plane (the
// first corner when all points are coplanar, recorded in h). False when all are collinear.
bool Hull_Initial_Faces(const std::vector<Vec3>& points, std::vector<std::array<int, 3>>& faces,
                        std::vector<bool>& processed, int& start, Hull_Result& h) {
  const int n = static_cast<int>(points.size());
  int a = 0;
  while (Hull_Collinear_Test(points[a], points[(a + 1) % n], points[(a + 2) % n])) {
    a = (a + 1) % n;
    if (a == 0) {
      h.error = true;
      h.message = "All points are colinear.";
      return false;
    }
  }
  const int b = (a + 1) % n, c = (b + 1) % n;
  processed[a] = processed[b] = processed[c] = true;
  faces = {{a, b, c}, {c, b, a}};
  // The first point added is the first one off the plane of the triangle.
  start = a;
  int d = (c + 1) % n;
  while (std::abs(Hull_Signed_Volume(points[a], points[b], points[c], points[d])) <= 1e-5) {
    d = (d + 1) % n;
    if (d == a) break;
  }
  if (d == a)
    h.message = "The Hull is coplanar.";
  else
    start = d;
  return true;
}

// Every point not yet processed added in turn from start on.
void Hull_Grow(const std::vector<Vec3>& points, int start, std::vector<bool>& processed,
               std::vector<std::array<int, 3>>& faces) {
  const int n = static_cast<int>(points.size());
  for (int k = 0; k < n; ++k) {
    const int v = (start + k) % n;
    if (processed[v]) continue;
    processed[v] = true;
    Hull_Insert_Point(points, v, faces);
  }
}

}  // namespace

Hull_Result chull3D(const std::vector<Vec3>& points) {
  Hull_Result h;
  const int n = static_cast<int>(points.size());
  if (n < 4) {
    h.error = true;
    h.message = " At least 4 points are required for 3D convex Hull";
    return h;
  }
  std::vector<bool> processed(n, false);
  std::vector<std::array<int, 3>> faces;
  int start = 0;
  if (!Hull_Initial_Faces(points, faces, processed, start, h)) return h;
  Hull_Grow(points, start, processed, faces);
  for (const auto& f : faces) h.faces.push_back({points[f[0]], points[f[1]], points[f[2]]});
  // Edges between faces that are not coplanar.
  std::map<std::pair<int, int>, std::size_t> edge_face;
  for (std::size_t f = 0; f < faces.size(); ++f)
    for (int e = 0; e < 3; ++e) edge_face[{faces[f][e], faces[f][(e + 1) % 3]}] = f;
  for (const auto& [edge, f] : edge_face) {
    if (edge.first > edge.second) continue;
    const auto twin = edge_face.find({edge.second, edge.first});
    if (twin == edge_face.end()) continue;
    const Vec3 n1 = Vec3_Normalize(face_normal(points, faces[f]));
    const Vec3 n2 = Vec3_Normalize(face_normal(points, faces[twin->second]));
    if (std::abs(n1[0] - n2[0]) > 0.01 || std::abs(n1[1] - n2[1]) > 0.01 || std::abs(n1[2] - n2[2]) > 0.01)
      h.edges.push_back({points[edge.first], points[edge.second]});
  }
  return h;
}

}  // namespace vistrel
