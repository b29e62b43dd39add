// The convex hull of a small set of 3-D points (one hull at a time, in the run's state): three
// circular doubly linked lists of vertex, edge and face records in 32-bit reals, grown from two
// back-to-back triangles point by point. Draw_Hull_Faces (render pass) builds the hull and draws
// it; chull3D (scene.h) builds it and hands the faces and edges back as data.
#pragma once

#include <array>
#include <memory>
#include <vector>
#include <string>

#include "math/ksx_array.h"
#include "vistrel/scene.h"

namespace vistrel {

struct Hull_Edge;
struct Hull_Face;

struct Hull_Vertex {
  float x = 0.0f, y = 0.0f, z = 0.0f;  // Cartesian, copied from the input
  int number = 0;                      // 1-based index of the point in the input
  bool on_hull = false;
  bool processed = false;
  Hull_Edge* duplicate = nullptr;  // edge already built from this vertex to the point being added
  Hull_Vertex* previous = nullptr;
  Hull_Vertex* next = nullptr;
};

struct Hull_Edge {
  std::array<Hull_Face*, 2> adjacent_faces{};
  std::array<Hull_Vertex*, 2> end_points{};
  Hull_Face* new_face = nullptr;  // cone face built on this edge during the current insertion
  bool delete_flag = false;
  Hull_Edge* previous = nullptr;
  Hull_Edge* next = nullptr;
};

struct Hull_Face {
  std::array<Hull_Edge*, 3> edges{};
  std::array<Hull_Vertex*, 3> vertices{};  // counter-clockwise seen from outside
  bool visible = false;
  Hull_Face* previous = nullptr;
  Hull_Face* next = nullptr;
};

// List heads (none when a list is empty), the error state, and the records of the hull being
// built (they live until the next hull).
struct Hull_Block {
  Hull_Vertex* Hull_Vertices = nullptr;
  Hull_Edge* Hull_Edges = nullptr;
  Hull_Face* Hull_Faces = nullptr;
  bool Hull_Error = false;
  std::string Hull_Error_Text = "No error in chull3D";
  std::vector<std::unique_ptr<Hull_Vertex>> vertex_records;
  std::vector<std::unique_ptr<Hull_Edge>> edge_records;
  std::vector<std::unique_ptr<Hull_Face>> face_records;
};

// Records from the zeroed template, not yet in a list.
Hull_Vertex* Hull_New_Vertex(Vistrel_State& S);
Hull_Edge* Hull_New_Edge(Vistrel_State& S);
Hull_Face* Hull_New_Face(Vistrel_State& S);
// Adding inserts before the head (at the end of the cycle); removing unlinks the record, moves
// the head on when it is the head, and clears the references held by the faces of a removed
// edge and by the edges of a removed face.
void Hull_Add_Vertex(Vistrel_State& S, Hull_Vertex* v);
void Hull_Add_Edge(Vistrel_State& S, Hull_Edge* e);
void Hull_Add_Face(Vistrel_State& S, Hull_Face* f);
void Hull_Remove_Vertex(Vistrel_State& S, Hull_Vertex* v);
void Hull_Remove_Edge(Vistrel_State& S, Hull_Edge* e);
void Hull_Remove_Face(Vistrel_State& S, Hull_Face* f);

template <class T>
void Hull_Swap(T*& a, T*& b) {
  T* t = a;
  a = b;
  b = t;
}

// Empties the three lists (and releases the records of the previous hull).
void Free_Hull(Vistrel_State& S);
// Checks the shape (3, n) of points, clears and sets the error state, and appends the points to
// the vertex list numbered 1..n.
void Hull_Read_Points(Vistrel_State& S, const ksx::Array<float, 2>& points);
// Volume of the tetrahedron of face f and point p, signed: negative when p sees f.
float Hull_Signed_Volume(const Hull_Face* f, const Hull_Vertex* p);
bool Hull_Collinear_Test(const Hull_Vertex* a, const Hull_Vertex* b, const Hull_Vertex* c);
// A triangle on a, b, c with new edges, or with the edges of fold in reverse order.
Hull_Face* Hull_New_Triangle(Vistrel_State& S, Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* fold);
// The double triangle on the first three non-collinear points and the choice of the first point
// to add; false (error set) when all points are collinear.
bool Hull_Initial_Faces(Vistrel_State& S);
// Gives the cone face f on border edge e with apex p the orientation of the visible face of e.
void Hull_Orient_Face(Hull_Face* f, Hull_Edge* e, Hull_Vertex* p);
// The cone face on border edge e with apex p.
Hull_Face* Hull_Border_Face(Vistrel_State& S, Hull_Edge* e, Hull_Vertex* p);
// Adds p: the faces it sees are replaced by the cone from their border to p. False when p sees
// no face.
bool Hull_Insert_Point(Vistrel_State& S, Hull_Vertex* p);
void Hull_Purge_Edges(Vistrel_State& S);
void Hull_Purge_Faces(Vistrel_State& S);
// pending: the vertex the growth walk goes on with, moved on when it is removed.
void Hull_Purge_Vertices(Vistrel_State& S, Hull_Vertex*& pending);
void Hull_Purge(Vistrel_State& S, Hull_Vertex*& pending);
// Every vertex not yet processed added in list order from the head.
void Hull_Grow(Vistrel_State& S);

// Discards the previous hull and builds the hull of points (shape (3, n)); false when the error
// state stopped the construction (nothing to draw).
bool hull_build(Vistrel_State& S, const ksx::Array<float, 2>& points);
// Normal (vertex1 - vertex0) x (vertex2 - vertex1) of a face, not normalised.
Vec3 hull_face_normal(const Hull_Face* f);
// An edge with both faces whose unit normals differ by more than 0.01 in a component: an edge
// between faces that are not coplanar.
bool hull_edge_between_planes(const Hull_Edge* e);

// Render pass: builds the hull of points (shape (3, n), Cartesian) and draws its faces as lit
// triangles with their normals in face colour and, with edges on, the edges between faces that
// are not coplanar as unlit lines of the edge colour and width. Only drawing calls, no matrix is
// changed; nothing is drawn when the construction stopped.
void Draw_Hull_Faces(Vistrel_State& S, const ksx::Array<float, 2>& points, const RGBA& face_colour, bool edges, const Vec3& edge_colour,
                     double edge_width);

}  // namespace vistrel
