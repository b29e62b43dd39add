// Convex hull of a small point set, grown point by point from two back-to-back triangles: every
// point that sees part of the hull replaces the faces it sees by a cone from their horizon. The
// hull lives in the three circular lists of the state's hull block; all arithmetic is in 32-bit
// reals.
#include "vistrel/hull.h"
#include "vistrel/state.h"

#include <cmath>
#include <memory>
#include <vector>

namespace vistrel {

namespace {

// Every record of the current hull, released when the next hull starts: records removed from a
// list may still be referred to until the insertion that removed them is cleaned up.

template <class T>
void add_record(T*& head, T* r) {
  if (head) {
    r->next = head;
    r->previous = head->previous;
    head->previous = r;
    r->previous->next = r;
  } else {
    head = r;
    r->next = r->previous = r;
  }
}

template <class T>
void remove_record(T*& head, T* r) {
  if (head == r) head = r->next == r ? nullptr : r->next;
  r->previous->next = r->next;
  r->next->previous = r->previous;
  r->next = r->previous = nullptr;
}

// Removes every record of list head for which remove holds: first while the head itself is
// removed, then over the rest of the cycle.
// unlink: the kind's own removal, which clears the references to the record.
template <class T, class F, class U>
void purge_list(T*& head, F&& remove, U&& unlink) {
  while (head && remove(head)) unlink(head);
  if (!head) return;
  T* r = head->next;
  while (r != head) {
    T* next = r->next;
    if (remove(r)) unlink(r);
    r = next;
  }
}

}  // namespace

Hull_Vertex* Hull_New_Vertex(Vistrel_State& S) { return S.Hull.vertex_records.emplace_back(std::make_unique<Hull_Vertex>()).get(); }
Hull_Edge* Hull_New_Edge(Vistrel_State& S) { return S.Hull.edge_records.emplace_back(std::make_unique<Hull_Edge>()).get(); }
Hull_Face* Hull_New_Face(Vistrel_State& S) { return S.Hull.face_records.emplace_back(std::make_unique<Hull_Face>()).get(); }

void Hull_Add_Vertex(Vistrel_State& S, Hull_Vertex* v) { add_record(S.Hull.Hull_Vertices, v); }
void Hull_Add_Edge(Vistrel_State& S, Hull_Edge* e) { add_record(S.Hull.Hull_Edges, e); }
void Hull_Add_Face(Vistrel_State& S, Hull_Face* f) { add_record(S.Hull.Hull_Faces, f); }

void Hull_Remove_Vertex(Vistrel_State& S, Hull_Vertex* v) { remove_record(S.Hull.Hull_Vertices, v); }

void Hull_Remove_Edge(Vistrel_State& S, Hull_Edge* e) {
  for (Hull_Face* f : e->adjacent_faces)
    if (f)
      for (Hull_Edge*& fe : f->edges)
        if (fe == e) fe = nullptr;
  remove_record(S.Hull.Hull_Edges, e);
}

void Hull_Remove_Face(Vistrel_State& S, Hull_Face* f) {
  for (Hull_Edge* e : f->edges)
    if (e)
      for (Hull_Face*& ef : e->adjacent_faces)
        if (ef == f) ef = nullptr;
  remove_record(S.Hull.Hull_Faces, f);
}

void Free_Hull(Vistrel_State& S) {
  while (S.Hull.Hull_Edges) {
    S.Hull.Hull_Edges->delete_flag = true;
    Hull_Remove_Edge(S, S.Hull.Hull_Edges);
  }
  while (S.Hull.Hull_Faces) Hull_Remove_Face(S, S.Hull.Hull_Faces);
  while (S.Hull.Hull_Vertices) Hull_Remove_Vertex(S, S.Hull.Hull_Vertices);
  S.Hull.vertex_records.clear();
  S.Hull.edge_records.clear();
  S.Hull.face_records.clear();
}

void Hull_Read_Points(Vistrel_State& S, const ksx::Array<float, 2>& points) {
  S.Hull.Hull_Error = false;
  S.Hull.Hull_Error_Text = "No error in chull3D";
  const int n = points.extent(2);
  const bool three = points.extent(1) == 3;
  if (!three) {
    S.Hull.Hull_Error = true;
    S.Hull.Hull_Error_Text = " Points not of dimension 3";
  }
  if (n < 4) {
    S.Hull.Hull_Error = true;
    S.Hull.Hull_Error_Text = " At least 4 points are required for 3D convex Hull";
  }
  // Points of another first extent have no three coordinates to copy.
  if (!three) return;
  const int i0 = points.lbound(1), j0 = points.lbound(2);
  for (int j = 0; j < n; ++j) {
    Hull_Vertex* v = Hull_New_Vertex(S);
    v->x = points(i0, j0 + j);
    v->y = points(i0 + 1, j0 + j);
    v->z = points(i0 + 2, j0 + j);
    v->number = j + 1;
    Hull_Add_Vertex(S, v);
  }
}

float Hull_Signed_Volume(const Hull_Face* f, const Hull_Vertex* p) {
  const Hull_Vertex *v0 = f->vertices[0], *v1 = f->vertices[1], *v2 = f->vertices[2];
  const float ax = v0->x - p->x, ay = v0->y - p->y, az = v0->z - p->z;
  const float bx = v1->x - p->x, by = v1->y - p->y, bz = v1->z - p->z;
  const float cx = v2->x - p->x, cy = v2->y - p->y, cz = v2->z - p->z;
  return ax * (by * cz - bz * cy) + ay * (bz * cx - bx * cz) + az * (bx * cy - by * cx);
}

bool Hull_Collinear_Test(const Hull_Vertex* a, const Hull_Vertex* b, const Hull_Vertex* c) {
  const float ux = b->x - a->x, uy = b->y - a->y, uz = b->z - a->z;
  const float wx = c->x - a->x, wy = c->y - a->y, wz = c->z - a->z;
  return std::fabs(uy * wz - uz * wy) < 1e-4f && std::fabs(uz * wx - ux * wz) < 1e-4f &&
         std::fabs(ux * wy - uy * wx) < 1e-4f;
}

Hull_Face* Hull_New_Triangle(Vistrel_State& S, Hull_Vertex* a, Hull_Vertex* b, Hull_Vertex* c, Hull_Face* fold) {
  Hull_Edge *e0, *e1, *e2;
  if (!fold) {
    e0 = Hull_New_Edge(S);
    e1 = Hull_New_Edge(S);
    e2 = Hull_New_Edge(S);
    Hull_Add_Edge(S, e0);
    Hull_Add_Edge(S, e1);
    Hull_Add_Edge(S, e2);
  } else {
    e0 = fold->edges[2];
    e1 = fold->edges[1];
    e2 = fold->edges[0];
  }
  e0->end_points = {a, b};
  e1->end_points = {b, c};
  e2->end_points = {c, a};
  Hull_Face* f = Hull_New_Face(S);
  Hull_Add_Face(S, f);
  f->edges = {e0, e1, e2};
  f->vertices = {a, b, c};
  e0->adjacent_faces[0] = e1->adjacent_faces[0] = e2->adjacent_faces[0] = f;
  return f;
}

bool Hull_Initial_Faces(Vistrel_State& S) {
  Hull_Vertex* a = S.Hull.Hull_Vertices;
  while (Hull_Collinear_Test(a, a->next, a->next->next)) {
    a = a->next;
    if (a == S.Hull.Hull_Vertices) {
      S.Hull.Hull_Error = true;
      S.Hull.Hull_Error_Text = "All points are colinear.";
      return false;
    }
  }
  Hull_Vertex* b = a->next;
  Hull_Vertex* c = b->next;
  a->processed = b->processed = c->processed = true;
  Hull_Face* f0 = Hull_New_Triangle(S, a, b, c, nullptr);
  Hull_Face* f1 = Hull_New_Triangle(S, c, b, a, f0);
  for (Hull_Edge* e : f0->edges) e->adjacent_faces[1] = f1;
  for (Hull_Edge* e : f1->edges) e->adjacent_faces[1] = f0;
  // The first point off the plane of the triangles is the first one added.
  Hull_Vertex* d = c->next;
  while (std::fabs(Hull_Signed_Volume(f0, d)) <= 1e-5f) {
    d = d->next;
    if (d == a) {
      S.Hull.Hull_Error = true;
      S.Hull.Hull_Error_Text = "The Hull is coplanar.";
      return true;
    }
  }
  S.Hull.Hull_Vertices = d;
  return true;
}

void Hull_Orient_Face(Hull_Face* f, Hull_Edge* e, Hull_Vertex* p) {
  Hull_Face* fv = e->adjacent_faces[0] && e->adjacent_faces[0]->visible ? e->adjacent_faces[0] : e->adjacent_faces[1];
  int i = 0;
  while (fv->vertices[i] != e->end_points[0]) ++i;
  if (fv->vertices[(i + 1) % 3] == e->end_points[1]) {
    f->vertices = {e->end_points[0], e->end_points[1], p};
    Hull_Swap(f->edges[1], f->edges[2]);
  } else {
    f->vertices = {e->end_points[1], e->end_points[0], p};
  }
}

Hull_Face* Hull_Border_Face(Vistrel_State& S, Hull_Edge* e, Hull_Vertex* p) {
  std::array<Hull_Edge*, 2> side{};
  for (int i = 0; i < 2; ++i) {
    side[i] = e->end_points[i]->duplicate;
    if (!side[i]) {
      side[i] = Hull_New_Edge(S);
      Hull_Add_Edge(S, side[i]);
      side[i]->end_points = {e->end_points[i], p};
      e->end_points[i]->duplicate = side[i];
    }
  }
  Hull_Face* f = Hull_New_Face(S);
  Hull_Add_Face(S, f);
  f->edges = {e, side[0], side[1]};
  Hull_Orient_Face(f, e, p);
  for (Hull_Edge* s : side) {
    if (!s->adjacent_faces[0])
      s->adjacent_faces[0] = f;
    else if (!s->adjacent_faces[1])
      s->adjacent_faces[1] = f;
  }
  return f;
}

bool Hull_Insert_Point(Vistrel_State& S, Hull_Vertex* p) {
  bool any = false, all = true;
  Hull_Face* front = nullptr;  // the face p lies most in front of
  float least = 0.0f;
  if (S.Hull.Hull_Faces) {
    Hull_Face* f = S.Hull.Hull_Faces;
    do {
      const float vol = Hull_Signed_Volume(f, p);
      if (vol < 0.0f) f->visible = any = true;
      all = all && f->visible;
      if (vol < least) least = vol, front = f;
      f = f->next;
    } while (f != S.Hull.Hull_Faces);
  }
  // No point sees every face of a hull with a volume: this one lies on the plane of a flat hull
  // and its rounded volumes are negative on both sides. Removing every face would leave no hull;
  // it sees the face it lies most in front of, which a cone replaces as for any point.
  if (any && all) {
    Hull_Face* f = S.Hull.Hull_Faces;
    do {
      f->visible = f == front;
      f = f->next;
    } while (f != S.Hull.Hull_Faces);
  }
  if (!any) {
    p->on_hull = false;
    return false;
  }
  // The cone's new edges join the end of the cycle, where the walk may still meet them: their
  // faces are cone faces, never visible, so they are neither deleted nor border edges.
  Hull_Edge* e = S.Hull.Hull_Edges;
  do {
    Hull_Edge* next = e->next;
    Hull_Face *f0 = e->adjacent_faces[0], *f1 = e->adjacent_faces[1];
    const bool v0 = f0 && f0->visible, v1 = f1 && f1->visible;
    if (f0 && f1 && v0 && v1)
      e->delete_flag = true;
    else if (v0 || v1)
      e->new_face = Hull_Border_Face(S, e, p);
    e = next;
  } while (e != S.Hull.Hull_Edges);
  return true;
}

void Hull_Purge_Edges(Vistrel_State& S) {
  if (!S.Hull.Hull_Edges) return;
  Hull_Edge* e = S.Hull.Hull_Edges;
  do {
    if (e->new_face) {
      if (e->adjacent_faces[0] && e->adjacent_faces[0]->visible)
        e->adjacent_faces[0] = e->new_face;
      else
        e->adjacent_faces[1] = e->new_face;
      e->new_face = nullptr;
    }
    e = e->next;
  } while (e != S.Hull.Hull_Edges);
  purge_list(S.Hull.Hull_Edges, [](const Hull_Edge* r) { return r->delete_flag; }, [&S](Hull_Edge* r) { Hull_Remove_Edge(S, r); });
}

void Hull_Purge_Faces(Vistrel_State& S) {
  purge_list(S.Hull.Hull_Faces, [](const Hull_Face* r) { return r->visible; }, [&S](Hull_Face* r) { Hull_Remove_Face(S, r); });
}

void Hull_Purge_Vertices(Vistrel_State& S, Hull_Vertex*& pending) {
  if (S.Hull.Hull_Edges) {
    Hull_Edge* e = S.Hull.Hull_Edges;
    do {
      e->end_points[0]->on_hull = e->end_points[1]->on_hull = true;
      e = e->next;
    } while (e != S.Hull.Hull_Edges);
  }
  purge_list(S.Hull.Hull_Vertices, [&pending](Hull_Vertex* v) {
    if (!v->processed || v->on_hull) return false;
    if (v == pending) pending = v->next;
    return true;
  }, [&S](Hull_Vertex* v) { Hull_Remove_Vertex(S, v); });
  if (!S.Hull.Hull_Vertices) return;
  Hull_Vertex* v = S.Hull.Hull_Vertices;
  do {
    v->duplicate = nullptr;
    v->on_hull = false;
    v = v->next;
  } while (v != S.Hull.Hull_Vertices);
}

void Hull_Purge(Vistrel_State& S, Hull_Vertex*& pending) {
  Hull_Purge_Edges(S);
  Hull_Purge_Faces(S);
  Hull_Purge_Vertices(S, pending);
}

void Hull_Grow(Vistrel_State& S) {
  Hull_Vertex* v = S.Hull.Hull_Vertices;
  if (!v) return;
  do {
    Hull_Vertex* next = v->next;
    if (!v->processed) {
      v->processed = true;
      Hull_Insert_Point(S, v);
      Hull_Purge(S, next);
    }
    v = next;
  } while (S.Hull.Hull_Vertices && v != S.Hull.Hull_Vertices);
}

bool hull_build(Vistrel_State& S, const ksx::Array<float, 2>& points) {
  Free_Hull(S);
  Hull_Read_Points(S, points);
  if (S.Hull.Hull_Error) return false;
  if (!Hull_Initial_Faces(S)) return false;
  Hull_Grow(S);
  return true;
}

Vec3 hull_face_normal(const Hull_Face* f) {
  const Hull_Vertex *v0 = f->vertices[0], *v1 = f->vertices[1], *v2 = f->vertices[2];
  const Vec3 n = Vec3_Cross_sp({v1->x - v0->x, v1->y - v0->y, v1->z - v0->z}, {v2->x - v1->x, v2->y - v1->y, v2->z - v1->z});
  return {static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2])};
}

bool hull_edge_between_planes(const Hull_Edge* e) {
  if (!e->adjacent_faces[0] || !e->adjacent_faces[1]) return false;
  const Vec3 n0 = Vec3_Normalize(hull_face_normal(e->adjacent_faces[0]));
  const Vec3 n1 = Vec3_Normalize(hull_face_normal(e->adjacent_faces[1]));
  return std::fabs(n0[0] - n1[0]) > 0.01 || std::fabs(n0[1] - n1[1]) > 0.01 || std::fabs(n0[2] - n1[2]) > 0.01;
}

Hull_Result chull3D(Vistrel_State& S, const std::vector<Vec3>& points) {
  Hull_Result h;
  ksx::Array<float, 2> a(3, static_cast<int>(points.size()));
  for (std::size_t j = 0; j < points.size(); ++j)
    for (int i = 0; i < 3; ++i) a(i + 1, j + 1) = static_cast<float>(points[j][i]);
  h.error = !hull_build(S, a);
  h.message = S.Hull.Hull_Error_Text;
  if (h.error) return h;
  // The caller's own coordinates of the hull's vertices.
  const auto at = [&points](const Hull_Vertex* v) { return points[v->number - 1]; };
  if (!S.Hull.Hull_Faces) return h;
  Hull_Face* f = S.Hull.Hull_Faces;
  do {
    h.faces.push_back({at(f->vertices[0]), at(f->vertices[1]), at(f->vertices[2])});
    f = f->next;
  } while (f != S.Hull.Hull_Faces);
  Hull_Edge* e = S.Hull.Hull_Edges;
  do {
    if (hull_edge_between_planes(e)) h.edges.push_back({at(e->end_points[0]), at(e->end_points[1])});
    e = e->next;
  } while (e != S.Hull.Hull_Edges);
  return h;
}

}  // namespace vistrel
