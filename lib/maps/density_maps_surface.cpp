// Iso-surface mesh of a 3-D density map (a cube table over the 256 corner configurations) and
// contour lines of a 2-D grid (four triangles per cell around its centre).
#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "maps/ksx_density_maps.h"

namespace KSX_Density_Maps {

namespace {

// Corners 1..8 in cube-local coordinates and the two corners of edges 1..12.
constexpr std::array<std::array<int, 3>, 8> Corner_Pos = {
    {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}};
// Edges 1 to 4 go round the bottom, 5 to 8 round the top, and 9 to 12 are upright. The last two
// are not in corner order: 11 joins 4 to 8 and 12 joins 3 to 7. The tables below use these
// numbers, so a change here must reach them too.
constexpr std::array<std::array<int, 2>, 12> Edge_Corners = {{{1, 2},
                                                              {2, 3},
                                                              {3, 4},
                                                              {4, 1},
                                                              {5, 6},
                                                              {6, 7},
                                                              {7, 8},
                                                              {8, 5},
                                                              {1, 5},
                                                              {2, 6},
                                                              {4, 8},
                                                              {3, 7}}};
// Faces as corner cycles c0..c3 and their edges c0-c1, c1-c2, c2-c3, c3-c0.
constexpr std::array<std::array<int, 4>, 6> Face_Corners = {
    {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 2, 6, 5}, {4, 3, 7, 8}, {1, 4, 8, 5}, {2, 3, 7, 6}}};
// Entry q must join corners q and q + 1 of the same row in Face_Corners. In the third row, corners
// 1, 2, 6, 5 give edges 1, 10, 5, 9.
constexpr std::array<std::array<int, 4>, 6> Face_Edges = {
    {{1, 2, 3, 4}, {5, 6, 7, 8}, {1, 10, 5, 9}, {3, 12, 7, 11}, {4, 11, 8, 9}, {2, 12, 6, 10}}};

// The cut-edge loops of a configuration whose corners in mask s are kept apart from one
// another on faces where the level separates the corners diagonally.
constexpr std::vector<std::vector<int>> surface_loops(int s) {
  auto in = [&](int c) { return ((s >> (c - 1)) & 1) != 0; };
  // Indexed by edge number, so element 0 stays empty. A cut edge is shared by two faces and gets
  // one link from each, which makes two in all.
  std::array<std::vector<int>, 13> link;
  for (int f = 0; f < 6; ++f) {
    const auto& c = Face_Corners[f];
    const auto& e = Face_Edges[f];
    std::vector<int> cut;
    for (int q = 0; q < 4; ++q)
      if (in(c[q]) != in(c[(q + 1) % 4])) cut.push_back(e[q]);
    // Two cut edges on a face are joined by a single line across it.
    if (cut.size() == 2) {
      link[cut[0]].push_back(cut[1]);
      link[cut[1]].push_back(cut[0]);
    } else if (cut.size() == 4) {
      // With four cuts the set corners lie diagonally, and each is fenced off by the two edges
      // that meet at it. For s = 5 the bottom face links edges 4 and 1 around corner 1, and edges
      // 2 and 3 around corner 3.
      for (int q = 0; q < 4; ++q) {
        if (!in(c[q])) continue;
        const int a = e[(q + 3) % 4], b = e[q];
        link[a].push_back(b);
        link[b].push_back(a);
      }
    }
  }
  std::vector<std::vector<int>> loops;
  std::array<bool, 13> used{};
  for (int start = 1; start <= 12; ++start) {
    // Edges that are not cut have no links and are passed over, as are those already in a loop.
    if (used[start] || link[start].size() != 2) continue;
    std::vector<int> loop{start};
    used[start] = true;
    int prev = start, cur = link[start][0];
    // Walks from edge to edge by the link that does not lead back, until the loop closes. For s =
    // 1 the links of edges 1, 4 and 9 give the loop 1, 4, 9.
    while (cur != start) {
      loop.push_back(cur);
      used[cur] = true;
      const int next = link[cur][0] == prev ? link[cur][1] : link[cur][0];
      prev = cur;
      cur = next;
    }
    loops.push_back(loop);
  }
  return loops;
}

// The edge list holds 12 numbers, enough for four triangles. Once it is full, further edges are
// not stored and the result is false.
constexpr bool append(Cube_Case_Type& e, int& used, std::initializer_list<int> edges) {
  for (int v : edges) {
    if (used >= 12) return false;
    e.Edges[used++] = v;
  }
  return true;
}

// Splits each loop into a fan around its first edge, so a loop of n edges gives n - 2 triangles. A
// loop of 5 gives (0, 1, 2), (0, 2, 3) and (0, 3, 4).
constexpr Cube_Case_Type triangle_entry(const std::vector<std::vector<int>>& loops) {
  Cube_Case_Type e;
  int used = 0;
  e.Elem_Type = loops.empty() ? 0 : 1;
  for (const auto& l : loops)
    for (std::size_t q = 1; q + 1 < l.size(); ++q) {
      append(e, used, {l[0], l[q], l[q + 1]});
      ++e.Nelem;
    }
  return e;
}

// Packs the loops into as few elements as the element types allow, and falls back on triangles for
// other shapes. The loops come by value because they are sorted here.
constexpr Cube_Case_Type polygon_entry(std::vector<std::vector<int>> loops) {
  if (loops.empty()) return {};
  // With shorter loops first, the mixed cases below need to test one order only, such as 3 then 4.
  std::sort(loops.begin(), loops.end(),
            [](const auto& a, const auto& b) { return a.size() < b.size(); });
  Cube_Case_Type e;
  int used = 0;
  const auto size_of = [&](std::size_t q) { return loops[q].size(); };
  const bool all_same = std::all_of(loops.begin(), loops.end(),
                                    [&](const auto& l) { return l.size() == loops[0].size(); });
  // Loops that are all triangles or all quadrilaterals become one element each.
  if (all_same && (size_of(0) == 3 || size_of(0) == 4)) {
    e.Elem_Type = size_of(0) == 3 ? 1 : 2;
    for (const auto& l : loops) {
      for (int v : l) append(e, used, {v});
      ++e.Nelem;
    }
    return e;
  }
  if (loops.size() == 1 && size_of(0) == 5) {
    const auto& b = loops[0];
    // A pentagon is stored as the triangle b0 b1 b2 followed by the quadrilateral b0 b2 b3 b4, 7
    // points in one element of type 3.
    e = {1, 3, {}};
    append(e, used, {b[0], b[1], b[2], b[0], b[2], b[3], b[4]});
    return e;
  }
  if (loops.size() == 1 && size_of(0) == 6) {
    // A hexagon loses the corners b1 and b4 as two triangles, which leaves the quadrilateral b0 b2
    // b3 b5. Type 4 holds these 10 points in that order.
    const auto& b = loops[0];
    e = {1, 4, {}};
    append(e, used, {b[0], b[1], b[2], b[3], b[4], b[5], b[0], b[2], b[3], b[5]});
    return e;
  }
  if (loops.size() == 2 && size_of(0) == 3 && size_of(1) == 4) {
    const auto &a = loops[0], &b = loops[1];
    e = {1, 3, {}};
    append(e, used, {a[0], a[1], a[2], b[0], b[1], b[2], b[3]});
    return e;
  }
  if (loops.size() == 2 && size_of(0) == 3 && size_of(1) == 5) {
    // The triangle a comes first, then the pentagon b split as above, which has the same type 4
    // layout of two triangles and a quadrilateral.
    const auto &a = loops[0], &b = loops[1];
    e = {1, 4, {}};
    append(e, used, {a[0], a[1], a[2], b[0], b[1], b[2], b[0], b[2], b[3], b[4]});
    return e;
  }
  return triangle_entry(loops);
}

// Entries given by the design; they must stay as listed.
struct Fixed_Entry {
  int index;
  Cube_Case_Type entry;
};
// Each entry reads as table index, then element count, element type and edges: index 3 is one
// element of type 2 with 4 points. Types 5 and 6 occur only here, at 27 and 31, since the code
// above builds types 0 to 4.
constexpr std::array<Fixed_Entry, 13> Fixed_Entries = {{
    {1, {1, 1, {1, 4, 9}}},
    {3, {1, 2, {2, 4, 9, 10}}},
    {5, {2, 1, {1, 4, 9, 2, 3, 12}}},
    {7, {1, 3, {9, 10, 12, 3, 4, 9, 12}}},
    {25, {1, 3, {1, 3, 5, 3, 11, 8, 5}}},
    {27, {2, 5, {2, 5, 10, 3, 8, 11, 3, 5}}},
    {30, {1, 4, {5, 8, 9, 10, 11, 12, 1, 10, 11, 4}}},
    {31, {1, 6, {5, 10, 8, 11, 12, 10, 8}}},
    {90, {4, 1, {1, 4, 9, 2, 3, 12, 5, 6, 10, 7, 8, 11}}},
    {127, {1, 1, {7, 8, 11}}},
    {128, {1, 1, {7, 8, 11}}},
    {135, {4, 1, {3, 4, 11, 7, 8, 9, 7, 9, 12, 9, 10, 12}}},
    {254, {1, 1, {1, 4, 9}}},
}};

constexpr std::array<Cube_Case_Type, 256> build_table() {
  std::array<Cube_Case_Type, 256> t{};
  // Each pass fills a configuration and its complement from the same loops: polygons in the lower
  // half, triangles in the upper. Entries 0 and 255, with no corner or all corners set, are left
  // out because no surface crosses such a cube.
  for (int n = 1; n < 128; ++n) {
    // The corners kept apart are those of the smaller side (the set ones when four are set).
    const int s = std::popcount(static_cast<unsigned>(n)) <= 4 ? n : 255 - n;
    const auto loops = surface_loops(s);
    t[n] = polygon_entry(loops);
    t[255 - n] = triangle_entry(loops);
  }
  // This must follow the loop, which would otherwise overwrite the fixed entries.
  for (const auto& f : Fixed_Entries) t[f.index] = f.entry;
  return t;
}

int wrap(int i, int n) {
  int r = (i - 1) % n;
  if (r < 0) r += n;
  return r + 1;
}

}  // namespace

constexpr std::array<Cube_Case_Type, 256> Cube_Cases = build_table();

int Cube_Type_Points(int Elem_Type) {
  // Type 3 is a triangle and a quadrilateral, 3 + 4 = 7 points; type 4 has one triangle more, 10
  // points.
  static constexpr std::array<int, 7> points = {0, 3, 4, 7, 10, 4, 7};
  return Elem_Type >= 1 && Elem_Type <= 6 ? points[Elem_Type] : 0;
}

// The table is constant data; nothing is left to set up.
void Init_Cube_Table() {}

int Cube_Config_Index(const std::array<int, 8>& Flags, bool Triangles) {
  int idx = 0;
  for (int c = 0; c < 8; ++c)
    if (Flags[c] != 0) idx += 1 << c;
  // The index is folded into the half of the table that holds the wanted element kind: corner 1
  // alone is 1, and becomes 254 for triangles. The folded index may thus describe the complement
  // of the flags given.
  if (Triangles && idx <= 127) idx = 255 - idx;
  if (!Triangles && idx >= 128) idx = 255 - idx;
  return idx;
}

void Cube_Corner_Flags(std::array<int, 8>& Flags, int Index) {
  for (int c = 0; c < 8; ++c) Flags[c] = (Index >> c) & 1;
}

void Cube_Edge_Midpoint(std::array<double, 3>& Point, int Edge) {
  // An edge number outside 1 to 12 leaves the point at the origin.
  Point = {0.0, 0.0, 0.0};
  if (Edge < 1 || Edge > 12) return;
  const auto& p = Corner_Pos[Edge_Corners[Edge - 1][0] - 1];
  const auto& q = Corner_Pos[Edge_Corners[Edge - 1][1] - 1];
  for (int a = 0; a < 3; ++a) Point[a] = 0.5 * (p[a] + q[a]);
}

void Cube_Edge_Crossing(std::array<double, 3>& Point, int Edge, double Level,
                        const std::array<double, 8>& Values) {
  // The midpoint already has the two coordinates that are constant along the edge, so only the one
  // along its axis is replaced below.
  Cube_Edge_Midpoint(Point, Edge);
  if (Edge < 1 || Edge > 12) return;
  int c1 = Edge_Corners[Edge - 1][0], c2 = Edge_Corners[Edge - 1][1];
  int axis = 0;
  for (int a = 0; a < 3; ++a)
    if (Corner_Pos[c1 - 1][a] != Corner_Pos[c2 - 1][a]) axis = a;
  // Edges 3, 4, 7 and 8 are listed from the larger coordinate to the smaller. Without the swap
  // their crossing would be measured from the wrong end.
  if (Corner_Pos[c1 - 1][axis] > Corner_Pos[c2 - 1][axis]) std::swap(c1, c2);
  // With Level = 2, v0 = 1 and v1 = 5 the crossing lies at 0.25. Nearly equal ends give 0.5
  // instead of a division by about zero. The result is not clamped, so it leaves 0 to 1 when Level
  // is not between the two values.
  const double v0 = Values[c1 - 1], v1 = Values[c2 - 1];
  // The linear crossing, measured from the end with the smaller coordinate.
  Point[axis] = std::abs(v1 - v0) <= 1.0e-5 ? 0.5 : (Level - v0) / (v1 - v0);
}

void Calc_Isosurface_Mesh(const Map_Type& Rho, const std::array<int, 3>& N, int Nlev,
                          const std::vector<double>& Levels, std::string_view Mode,
                          std::vector<int>& Counts, ksx::Array<double, 2>& Points,
                          const std::optional<std::array<double, 6>>& Box,
                          const std::optional<std::array<int, 3>>& Step) {
  std::array<double, 6> box = Box.value_or(std::array<double, 6>{0, 1, 0, 1, 0, 1});
  std::array<int, 3> start{}, end{};
  for (int a = 0; a < 3; ++a) {
    const double lo = std::min(box[2 * a], box[2 * a + 1]);
    const double hi = std::max(box[2 * a], box[2 * a + 1]);
    // The range reaches past the box on both sides: for 0 to 1 with 10 points it runs from -1 to
    // 11, where index 1 is coordinate 0.
    start[a] = static_cast<int>(std::lround(lo * N[a])) - 1;
    end[a] = static_cast<int>(std::lround(hi * N[a])) + 1;
  }
  const std::array<int, 3> st = Step.value_or(std::array<int, 3>{1, 1, 1});
  if (Nlev < 1) return;
  if (static_cast<int>(Counts.size()) < Nlev) Counts.resize(Nlev);
  // The counts are cleared before the remaining checks, so a call that stops there reports no
  // points for the levels asked for.
  std::fill(Counts.begin(), Counts.begin() + Nlev, 0);
  for (int a = 0; a < 3; ++a)
    if (N[a] < 1 || N[a] > Rho.extent(a + 1) || st[a] < 1) return;
  if (static_cast<int>(Levels.size()) < Nlev || Points.extent(1) < 4) return;
  const bool triangles = Mode.size() >= 2 && ((Mode[0] == 'T' && Mode[1] == 'R') ||
                                              (Mode[0] == 't' && Mode[1] == 'r'));
  const int capacity = std::min(Max_Mesh_Points, Points.extent(2));
  const int r0 = Points.lbound(1), c0 = Points.lbound(2);
  int total = 0;
  std::array<int, 3> count{};
  // The number of cube origins from start up to end: from -1 to 11 there are 13 with step 1 and 7
  // with step 2.
  for (int a = 0; a < 3; ++a) count[a] = (end[a] - start[a] + st[a]) / st[a];
  for (int lv = 0; lv < Nlev; ++lv) {
    const double level = Levels[lv];
    for (int ni = 0; ni < count[0]; ++ni) {
      const int i = start[0] + ni * st[0];
      const int ia = wrap(i, N[0]), ib = wrap(i + st[0], N[0]);
      for (int nj = 0; nj < count[1]; ++nj) {
        const int j = start[1] + nj * st[1];
        const int ja = wrap(j, N[1]), jb = wrap(j + st[1], N[1]);
        for (int nk = 0; nk < count[2]; ++nk) {
          const int k = start[2] + nk * st[2];
          const int ka = wrap(k, N[2]), kb = wrap(k + st[2], N[2]);
          // The order must match Corner_Pos, since bit c of the index stands for corner c + 1. The
          // third value, for instance, is corner 3 at (1, 1, 0).
          const std::array<double, 8> v = {Rho(ia, ja, ka), Rho(ib, ja, ka), Rho(ib, jb, ka),
                                           Rho(ia, jb, ka), Rho(ia, ja, kb), Rho(ib, ja, kb),
                                           Rho(ib, jb, kb), Rho(ia, jb, kb)};
          int idx = 0;
          for (int c = 0; c < 8; ++c)
            if (v[c] >= level) idx += 1 << c;
          // The same folding as in Cube_Config_Index, so both must change together.
          if (triangles && idx <= 127) idx = 255 - idx;
          if (!triangles && idx >= 128) idx = 255 - idx;
          const Cube_Case_Type& e = Cube_Cases[idx];
          if (e.Nelem == 0) continue;
          const int per = Cube_Type_Points(e.Elem_Type);
          for (int el = 0; el < e.Nelem; ++el) {
            // An element is stored whole or not at all. The break leaves this cube only, so a
            // later cube with a smaller element can still use the remaining columns.
            if (total + per > capacity) break;
            for (int q = 0; q < per; ++q) {
              std::array<double, 3> m;
              // Vertices are set at edge midpoints, so their positions depend on which corners
              // reach the level and not on how far they exceed it.
              Cube_Edge_Midpoint(m, e.Edges[el * per + q]);
              const int col = c0 + total;
              // Uses the unwrapped index, so the mesh stays connected across the cell border and
              // coordinates can fall below 0 or above 1. The midpoint is scaled by the step
              // because a cube spans that many grid intervals.
              Points(r0, col) = static_cast<double>(i - 1) / N[0] + m[0] * st[0] / N[0];
              Points(r0 + 1, col) = static_cast<double>(j - 1) / N[1] + m[1] * st[1] / N[1];
              Points(r0 + 2, col) = static_cast<double>(k - 1) / N[2] + m[2] * st[2] / N[2];
              // Each point carries its element type, from which a reader knows how many columns
              // form the element.
              Points(r0 + 3, col) = e.Elem_Type;
              ++total;
              // Counts holds points, not elements. The levels follow one another in Points, so the
              // sum of the counts before a level is its first column offset.
              ++Counts[lv];
            }
          }
        }
      }
    }
  }
}

// Appends to Segments from npts on and does not reset it, so the caller sets the start value and
// can collect several grids in one array.
void Calc_Contour_Segments(const ksx::Array<double, 2>& d, int ilb, int iub, int jlb, int jub,
                           const ksx::Array<double, 1>& x, const ksx::Array<double, 1>& y,
                           const std::vector<double>& Levels, int nc, int& npts,
                           ksx::Array<double, 2>& Segments) {
  if (nc < 1 || static_cast<int>(Levels.size()) < nc) return;
  if (ilb < d.lbound(1) || iub > d.ubound(1) || jlb < d.lbound(2) || jub > d.ubound(2) ||
      ilb < x.lbound(1) || iub > x.ubound(1) || jlb < y.lbound(1) || jub > y.ubound(1))
    return;
  if (Segments.extent(1) < 3) return;
  const int capacity = std::min(Max_Mesh_Points, Segments.extent(2));
  // Indexed by the signs of the first corner, the centre and the second corner, each raised by 1.
  // Signs -, -, + give entry [0][0][2] = 8: the line crosses the two sides that end at the second
  // corner. 0 means no line.
  static constexpr int castab[3][3][3] = {{{0, 0, 8}, {0, 2, 5}, {7, 6, 9}},
                                          {{0, 3, 4}, {1, 3, 1}, {4, 3, 0}},
                                          {{9, 6, 7}, {5, 2, 0}, {8, 0, 0}}};
  static constexpr int im[4] = {0, 1, 1, 0};
  static constexpr int jm[4] = {0, 0, 1, 1};
  const int r0 = Segments.lbound(1), c0 = Segments.lbound(2);
  // Element 0 is the cell centre and 1 to 4 are the corners, in turn around the cell from (i, j).
  double h[5], xh[5], yh[5];
  int sh[5];
  auto xsect = [&](int p, int q) { return Segment_Zero_Crossing(p, q, h, xh); };
  auto ysect = [&](int p, int q) { return Segment_Zero_Crossing(p, q, h, yh); };
  for (int j = jub - 1; j >= jlb; --j) {
    for (int i = ilb; i <= iub - 1; ++i) {
      const double dmin = std::min({d(i, j), d(i, j + 1), d(i + 1, j), d(i + 1, j + 1)});
      const double dmax = std::max({d(i, j), d(i, j + 1), d(i + 1, j), d(i + 1, j + 1)});
      // This shortcut takes the first level as the lowest and the last as the highest, so Levels
      // must be in ascending order.
      if (dmax < Levels[0] || dmin > Levels[nc - 1]) continue;
      for (int k = 0; k < nc; ++k) {
        if (Levels[k] < dmin || Levels[k] > dmax) continue;
        // Runs downward so that the four corner heights are ready when the centre, at 0, takes
        // their mean.
        for (int m = 4; m >= 0; --m) {
          if (m > 0) {
            h[m] = d(i + im[m - 1], j + jm[m - 1]) - Levels[k];
            xh[m] = x(i + im[m - 1]);
            yh[m] = y(j + jm[m - 1]);
          } else {
            h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
            xh[0] = 0.5 * (x(i) + x(i + 1));
            yh[0] = 0.5 * (y(j) + y(j + 1));
          }
          sh[m] = h[m] > 0.0 ? 1 : (h[m] < 0.0 ? -1 : 0);
        }
        for (int m = 1; m <= 4; ++m) {
          // In the cases below, vertex 1 is corner m, vertex 2 the centre and vertex 3 the next
          // corner. Triangle 4 closes the ring with corner 1.
          const int m1 = m, m2 = 0, m3 = m != 4 ? m + 1 : 1;
          const int cv = castab[sh[m1] + 1][sh[m2] + 1][sh[m3] + 1];
          if (cv == 0) continue;
          double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
          switch (cv) {
            case 1:  // vertices 1 and 2
              x1 = xh[m1], y1 = yh[m1], x2 = xh[m2], y2 = yh[m2];
              break;
            case 2:  // vertices 2 and 3
              x1 = xh[m2], y1 = yh[m2], x2 = xh[m3], y2 = yh[m3];
              break;
            case 3:  // vertices 3 and 1
              x1 = xh[m3], y1 = yh[m3], x2 = xh[m1], y2 = yh[m1];
              break;
            // From here to case 9 a side is crossed only where its two ends have opposite signs,
            // so their heights differ and the crossing is defined.
            case 4:  // vertex 1 and side 2-3
              x1 = xh[m1], y1 = yh[m1], x2 = xsect(m2, m3), y2 = ysect(m2, m3);
              break;
            case 5:  // vertex 2 and side 3-1
              x1 = xh[m2], y1 = yh[m2], x2 = xsect(m3, m1), y2 = ysect(m3, m1);
              break;
            case 6:  // vertex 3 and side 1-2
              x1 = xh[m3], y1 = yh[m3], x2 = xsect(m1, m2), y2 = ysect(m1, m2);
              break;
            case 7:  // sides 1-2 and 2-3
              x1 = xsect(m1, m2), y1 = ysect(m1, m2), x2 = xsect(m2, m3), y2 = ysect(m2, m3);
              break;
            case 8:  // sides 2-3 and 3-1
              x1 = xsect(m2, m3), y1 = ysect(m2, m3), x2 = xsect(m3, m1), y2 = ysect(m3, m1);
              break;
            case 9:  // sides 3-1 and 1-2
              x1 = xsect(m3, m1), y1 = ysect(m3, m1), x2 = xsect(m1, m2), y2 = ysect(m1, m2);
              break;
          }
          // Both ends of a segment must fit, otherwise it is left out and npts stays as it is.
          if (npts < 0 || npts + 2 > capacity) continue;
          Segments(r0, c0 + npts) = x1;
          Segments(r0 + 1, c0 + npts) = y1;
          // The third row holds the level number counted from 1, on both ends of the segment.
          Segments(r0 + 2, c0 + npts) = k + 1;
          Segments(r0, c0 + npts + 1) = x2;
          Segments(r0 + 1, c0 + npts + 1) = y2;
          Segments(r0 + 2, c0 + npts + 1) = k + 1;
          // npts counts end points, two for each segment.
          npts += 2;
        }
      }
    }
  }
}

}  // namespace KSX_Density_Maps
