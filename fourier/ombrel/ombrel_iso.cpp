// The iso-surface kind of the plot window: the mesh of the map at a level in sigma units, made
// Cartesian and centred, its level and box dialogs, and its drawing projected along z with the
// depth shading.
#include <algorithm>
#include <cmath>

#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "maps/ksx_density_maps.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"

namespace ombrel {

namespace pk = pull_kit;

namespace {

void set_extents_from_mesh(double margin) {
  if (Iso.Iso_Mesh.empty()) {
    Iso.umin = Iso.wmin = -1;
    Iso.umax = Iso.wmax = 1;
    return;
  }
  double xlo = Iso.Iso_Mesh[0][0], xhi = xlo, ylo = Iso.Iso_Mesh[0][1], yhi = ylo;
  for (const auto& v : Iso.Iso_Mesh) {
    xlo = std::min(xlo, v[0]), xhi = std::max(xhi, v[0]);
    ylo = std::min(ylo, v[1]), yhi = std::max(yhi, v[1]);
  }
  Iso.umin = xlo - margin * std::fabs(xhi - xlo), Iso.umax = xhi + margin * std::fabs(xhi - xlo);
  Iso.wmin = ylo - margin * std::fabs(yhi - ylo), Iso.wmax = yhi + margin * std::fabs(yhi - ylo);
}

// The mesh of the unit-cell map at the absolute level, inside the box when one is given, in
// fractional coordinates.
void build_mesh(const std::optional<std::array<double, 6>>& box) {
  Iso.Iso_Mesh.clear();
  const Fourier_Map& m = Map;
  if (m.n1 < 1 || m.n2 < 1 || m.n3 < 1 || m.cell_map.empty()) return;
  KSX_Density_Maps::Map_Type rho(m.n1, m.n2, m.n3);
  for (int k = 1; k <= m.n3; ++k)
    for (int j = 1; j <= m.n2; ++j)
      for (int i = 1; i <= m.n1; ++i)
        rho(i, j, k) = m.cell_map[static_cast<std::size_t>((i - 1) + m.n1 * ((j - 1) + m.n2 * (k - 1)))];
  const double level = Iso.iso_level * m.rho_sigma + m.rho_mean;
  std::vector<int> counts;
  ksx::Array<double, 2> points(4, KSX_Density_Maps::Max_Mesh_Points);
  KSX_Density_Maps::Calc_Isosurface_Mesh(rho, {m.n1, m.n2, m.n3}, 1, {level}, "TT", counts, points, box);
  const int n = counts.empty() ? 0 : counts[0];
  Iso.Iso_Mesh.reserve(static_cast<std::size_t>(n));
  for (int c = 1; c <= n; ++c) Iso.Iso_Mesh.push_back({points(1, c), points(2, c), points(3, c), points(4, c)});
}

void extents_of(const std::vector<std::array<double, 3>>& pts, double margin) {
  if (pts.empty()) return;
  double xlo = pts[0][0], xhi = xlo, ylo = pts[0][1], yhi = ylo;
  for (const auto& v : pts) {
    xlo = std::min(xlo, v[0]), xhi = std::max(xhi, v[0]);
    ylo = std::min(ylo, v[1]), yhi = std::max(yhi, v[1]);
  }
  Iso.umin = xlo - margin * std::fabs(xhi - xlo), Iso.umax = xhi + margin * std::fabs(xhi - xlo);
  Iso.wmin = ylo - margin * std::fabs(yhi - ylo), Iso.wmax = yhi + margin * std::fabs(yhi - ylo);
}

constexpr int Companion_Unit = 27;

}  // namespace

void Read_Companion_Structure() {
  const std::string name = fixfmt::trimmed(Job.code) + ".enl";
  std::vector<std::string> lines;
  if (file_units::open(Companion_Unit, name, file_units::Mode::Read) != file_units::IO_OK) return;
  std::string line;
  while (file_units::read_line(Companion_Unit, line) == file_units::IO_OK) lines.push_back(line.substr(0, std::min<std::size_t>(150, line.size())));
  file_units::close(Companion_Unit);
  if (lines.size() < 2) return;
  Companion_Structure c;
  c.count = static_cast<int>(lines.size()) - 1;
  const auto& atoms = Map.atom_list;
  const auto& group = Map.group_record;
  // Entries beyond the lines that name an atom and an operator of the map are left out; more
  // than 10 partners are cut to 10.
  for (const std::string& raw : lines) {
    const auto first = raw.find_first_not_of(' ');
    if (first == std::string::npos || raw[first] == '!') continue;
    if (static_cast<int>(c.entries.size()) >= c.count) break;
    std::vector<double> v;
    std::vector<int> iv;
    int n = 0;
    KSX_String_Utilities::GETNUM(raw.substr(first), v, iv, n);
    if (n < 3 || iv[0] < 1 || iv[0] > atoms.N_Atoms || iv[1] < 1 || iv[1] > std::max(group.Multiplicity, 1)) continue;
    Companion_Structure::Entry e;
    e.atom = iv[0];
    e.n_partners = std::clamp(iv[2], 0, std::min(10, n - 3));
    for (int k = 0; k < e.n_partners; ++k) e.partners[static_cast<std::size_t>(k)] = iv[static_cast<std::size_t>(3 + k)];
    c.entries.push_back(e);
    const auto& x = atoms.Atom[static_cast<std::size_t>(iv[0] - 1)].X;
    c.frac_pos.push_back(KSX_Crystallographic_Symmetry::applyso(group.Ops[static_cast<std::size_t>(iv[1] - 1)], x));
  }
  c.count = static_cast<int>(c.entries.size());
  if (c.count == 0) return;
  c.cart_pos.resize(c.frac_pos.size());
  c.present = true;
  Companion = std::move(c);
  Centre_Companion_Structure();
}

void Centre_Companion_Structure() {
  Companion_Structure& c = Companion;
  if (c.frac_pos.empty()) return;
  std::array<double, 3> sum{};
  for (std::size_t e = 0; e < c.frac_pos.size(); ++e) {
    c.cart_pos[e] = Frac_To_Cart(c.frac_pos[e]);
    for (std::size_t k = 0; k < 3; ++k) sum[k] += c.cart_pos[e][k];
  }
  for (std::size_t k = 0; k < 3; ++k) Iso.iso_centre[k] = sum[k] / static_cast<double>(c.frac_pos.size());
  for (auto& p : c.cart_pos)
    for (std::size_t k = 0; k < 3; ++k) p[k] -= Iso.iso_centre[k];
  extents_of(c.cart_pos, 0.2);
}

void Prepare_Iso_Mesh(bool with_box) {
  Iso.zoom = 1;
  build_mesh(with_box ? std::optional<std::array<double, 6>>(Iso.iso_box) : std::nullopt);
  for (auto& v : Iso.Iso_Mesh) {
    const auto c = Frac_To_Cart({v[0], v[1], v[2]});
    v[0] = c[0], v[1] = c[1], v[2] = c[2];
  }
  // The centre of an empty mesh stays where it was; a companion structure keeps its own.
  if (!Iso.Iso_Mesh.empty() && !Companion.present) {
    std::array<double, 3> sum{};
    for (const auto& v : Iso.Iso_Mesh)
      for (std::size_t k = 0; k < 3; ++k) sum[k] += v[k];
    for (std::size_t k = 0; k < 3; ++k) Iso.iso_centre[k] = sum[k] / static_cast<double>(Iso.Iso_Mesh.size());
  }
  for (auto& v : Iso.Iso_Mesh)
    for (std::size_t k = 0; k < 3; ++k) v[k] -= Iso.iso_centre[k];
  if (!Iso.iso_box_set && !Companion.present) set_extents_from_mesh(0.2);
}

void Show_Isosurface() {
  if (Plot.Plot_Kind == 4) return;
  Plot.Plot_Kind = 4;
  for (int id : {Plot_Cmd::Contour_2D, Plot_Cmd::Fill_Contour_2D, Plot_Cmd::Contour_3D}) pk::WMenuSetState(id, 2, 0);
  pk::WMenuSetState(Plot_Cmd::Isosurface, 2, 1);
  for (int id : {Plot_Cmd::Next_View, Plot_Cmd::Layer_Up, Plot_Cmd::Layer_Down, Plot_Cmd::Add_Layers, Plot_Cmd::Show_All,
                 Plot_Cmd::Pointer, Plot_Cmd::Atoms, Plot_Cmd::Ascii, Plot_Cmd::Legends, Plot_Cmd::Plane, Plot_Cmd::Foreground})
    pk::WMenuSetState(id, 1, 0);
  Status_Parts[0].assign(1, ' ');
  Show_Status();
  Read_Companion_Structure();
  Prepare_Iso_Mesh(false);
  Iso.view_axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  pk::WMessageEnable(platform::Event_Mouse_Up, 1);
  Draw_Isosurface_Scene();
}

// The stored view rotation applied to a mesh just built from the map.
void Rotate_Isosurface_Scene() {
  const auto& a = Iso.view_axes;
  if (Companion.present)
    for (auto& v : Companion.cart_pos) {
      const double x = v[0], y = v[1], z = v[2];
      for (std::size_t k = 0; k < 3; ++k) v[k] = x * a[0][k] + y * a[1][k] + z * a[2][k];
    }
  for (auto& v : Iso.Iso_Mesh) {
    const double x = v[0], y = v[1], z = v[2];
    for (std::size_t k = 0; k < 3; ++k) v[k] = x * a[0][k] + y * a[1][k] + z * a[2][k];
  }
}

void Iso_Level_Dialog_Run() {
  if (!pk::WDialogLoad(Iso_Level_Dialog)) return;
  pk::WDialogPutReal(1256, Iso.iso_level);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload(Iso_Level_Dialog);
    return;
  }
  double level = Iso.iso_level;
  pk::WDialogGetReal(1256, level);
  pk::WDialogUnload(Iso_Level_Dialog);
  if (std::fabs(level - Iso.iso_level) < 1e-4) return;
  Iso.iso_level = level;
  if (Companion.present) Centre_Companion_Structure();
  Prepare_Iso_Mesh(false);
  Rotate_Isosurface_Scene();
  Draw_Isosurface_Scene();
}

void Iso_Limits_Dialog_Run() {
  if (!pk::WDialogLoad(Iso_Limits_Dialog)) return;
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload(Iso_Limits_Dialog);
    return;
  }
  std::array<double, 3> p{};
  double range = 3.0;
  pk::WDialogGetReal(1261, p[0]);
  pk::WDialogGetReal(1262, p[1]);
  pk::WDialogGetReal(1263, p[2]);
  pk::WDialogGetReal(1260, range);
  pk::WDialogUnload(Iso_Limits_Dialog);
  const double h = range / 2;
  for (std::size_t k = 0; k < 3; ++k) {
    const double len = Map.cell[k] > 0 ? Map.cell[k] : 1.0;
    Iso.iso_box[2 * k] = p[k] - h / len;
    Iso.iso_box[2 * k + 1] = p[k] + h / len;
  }
  Iso.iso_box_set = true;
  const auto centre = Frac_To_Cart(p);
  if (Companion.present) {
    const std::array<double, 3> old = Iso.iso_centre;
    Centre_Companion_Structure();
    for (auto& q : Companion.cart_pos)
      for (std::size_t k = 0; k < 3; ++k) q[k] += old[k] - centre[k];
    Iso.iso_centre = centre;
    // The box becomes the bounding box of the structure's fractional coordinates.
    Iso.iso_box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (const auto& f : Companion.frac_pos)
      for (std::size_t k = 0; k < 3; ++k) {
        Iso.iso_box[2 * k] = std::min(Iso.iso_box[2 * k], f[k]);
        Iso.iso_box[2 * k + 1] = std::max(Iso.iso_box[2 * k + 1], f[k]);
      }
  } else {
    Iso.iso_centre = centre;
  }
  Prepare_Iso_Mesh(true);
  if (Companion.present) extents_of(Companion.cart_pos, 0.0);
  else set_extents_from_mesh(0.0);
  Draw_Isosurface_Scene();
}

namespace {

// A figure of the mesh: the vertices of a filled triangle or quadrilateral (or of a line, two),
// its depth (mean z) and its shade.
struct Iso_Figure {
  std::vector<std::size_t> vertices;
  bool line = false;
  double depth = 0;
  int colour = 0;
};

// The light comes from the viewer: a face turned towards the eye is bright, one seen edge-on
// dark; the far side of the depth range is dimmed a little more.
int shade(const std::vector<std::array<double, 4>>& mesh, const std::vector<std::size_t>& v, double zlo, double zhi) {
  std::array<double, 3> n{};
  const auto& o = mesh[v[0]];
  for (std::size_t k = 1; k + 1 < v.size(); ++k) {
    const auto& a = mesh[v[k]];
    const auto& b = mesh[v[k + 1]];
    const double u[3] = {a[0] - o[0], a[1] - o[1], a[2] - o[2]}, w[3] = {b[0] - o[0], b[1] - o[1], b[2] - o[2]};
    n[0] += u[1] * w[2] - u[2] * w[1];
    n[1] += u[2] * w[0] - u[0] * w[2];
    n[2] += u[0] * w[1] - u[1] * w[0];
  }
  const double len = std::hypot(n[0], n[1], n[2]);
  const double facing = len > 0 ? std::fabs(n[2]) / len : 1.0;
  double z = 0;
  for (std::size_t k : v) z += mesh[k][2];
  z /= static_cast<double>(v.size());
  const double near = zhi > zlo ? (z - zlo) / (zhi - zlo) : 1.0;
  const double light = (0.2 + 0.8 * facing) * (0.7 + 0.3 * near);
  auto channel = [&](int c) { return std::clamp(static_cast<int>(std::lround(c * light)), 0, 255); };
  return pk::WRGB(channel(255), channel(200), channel(70));
}

// The unit cell's edges and its axes a, b, c (red, green, blue, named at their ends), centred
// and turned as the surface is, drawn over it.
void draw_cell_and_axes() {
  auto place = [](const std::array<double, 3>& f) {
    std::array<double, 3> c = Frac_To_Cart(f);
    for (std::size_t k = 0; k < 3; ++k) c[k] -= Iso.iso_centre[k];
    const auto& a = Iso.view_axes;
    std::array<double, 3> p{};
    for (std::size_t k = 0; k < 3; ++k) p[k] = Iso.zoom * (c[0] * a[0][k] + c[1] * a[1][k] + c[2] * a[2][k]);
    return p;
  };
  auto line = [&](const std::array<double, 3>& f1, const std::array<double, 3>& f2) {
    const auto p = place(f1), q = place(f2);
    pk::IGrMoveTo(p[0], p[1]);
    pk::IGrLineTo(q[0], q[1]);
  };
  pk::IGrColour(pk::WRGB(150, 150, 150));
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      line({0, double(i), double(j)}, {1, double(i), double(j)});
      line({double(i), 0, double(j)}, {double(i), 1, double(j)});
      line({double(i), double(j), 0}, {double(i), double(j), 1});
    }
  static const char* const Names[3] = {"a", "b", "c"};
  const int colours[3] = {pk::WRGB(255, 60, 60), pk::WRGB(60, 220, 60), pk::WRGB(90, 140, 255)};
  pk::IGrLineWidth(2);
  for (std::size_t k = 0; k < 3; ++k) {
    std::array<double, 3> end{};
    end[k] = 1;
    pk::IGrColour(colours[k]);
    line({0, 0, 0}, end);
    end[k] = 1.08;
    const auto p = place(end);
    pk::IGrCharOut(p[0], p[1], Names[k]);
  }
  pk::IGrLineWidth(1);
}

}  // namespace

void Draw_Isosurface_Scene() {
  pk::IGrSelect(pk::Target_Bitmap, Plot.bitmap);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1, 1);
  pk::IGrAreaClear();
  // The extents widened along one axis to the drawable's shape, so the surface is not stretched.
  double u0 = Iso.umin, u1 = Iso.umax, w0 = Iso.wmin, w1 = Iso.wmax;
  if (!(u1 > u0)) u1 = u0 + 1;
  if (!(w1 > w0)) w1 = w0 + 1;
  {
    const int W = std::max(pk::WInfoDrawable(1), 1), H = std::max(pk::WInfoDrawable(2), 1);
    const double per_pixel = std::max((u1 - u0) / W, (w1 - w0) / H);
    const double uc = (u0 + u1) / 2, wc = (w0 + w1) / 2;
    u0 = uc - per_pixel * W / 2, u1 = uc + per_pixel * W / 2;
    w0 = wc - per_pixel * H / 2, w1 = wc + per_pixel * H / 2;
  }
  pk::IGrUnits(u0, w0, u1, w1);
  pk::IGrColourN(120);
  // The companion structure's bonds, the lowest atoms first.
  if (Companion.present) {
    const auto& pos = Companion.cart_pos;
    std::vector<std::size_t> order(pos.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pos[a][2] < pos[b][2]; });
    for (std::size_t e : order) {
      const auto& entry = Companion.entries[e];
      for (int k = 0; k < entry.n_partners; ++k) {
        const int q = entry.partners[static_cast<std::size_t>(k)];
        if (q < 1 || q > static_cast<int>(pos.size()) || pos[static_cast<std::size_t>(q - 1)][2] < pos[e][2]) continue;
        pk::IGrMoveTo(pos[e][0], pos[e][1]);
        pk::IGrLineTo(pos[static_cast<std::size_t>(q - 1)][0], pos[static_cast<std::size_t>(q - 1)][1]);
      }
    }
  }
  const auto& mesh = Iso.Iso_Mesh;
  double zlo = 0, zhi = 0;
  if (!mesh.empty()) {
    zlo = zhi = mesh[0][2];
    for (const auto& v : mesh) zlo = std::min(zlo, v[2]), zhi = std::max(zhi, v[2]);
  }
  // The figures of the mesh by their codes; a code outside 1..6 skips its vertex.
  std::vector<Iso_Figure> figures;
  const std::size_t n = mesh.size();
  auto add = [&](std::size_t first, std::size_t count, bool line = false) {
    Iso_Figure f;
    for (std::size_t k = first; k < first + count; ++k) f.vertices.push_back(k);
    f.line = line;
    for (std::size_t k : f.vertices) f.depth += mesh[k][2];
    f.depth /= static_cast<double>(count);
    f.colour = line && !figures.empty() ? figures.back().colour : shade(mesh, f.vertices, zlo, zhi);
    figures.push_back(std::move(f));
  };
  std::size_t i = 0;
  while (i < n) {
    const long code = std::lround(mesh[i][3]);
    static const std::array<std::size_t, 7> used = {1, 3, 4, 7, 10, 4, 7};
    const std::size_t take = code >= 1 && code <= 6 ? used[static_cast<std::size_t>(code)] : 1;
    if (i + take > n) break;
    switch (code) {
      case 1: add(i, 3); break;
      case 2: add(i, 4); break;
      case 3: add(i, 3), add(i + 3, 4); break;
      case 4: add(i, 3), add(i + 3, 3), add(i + 6, 4); break;
      case 5: add(i, 3), add(i + 2, 2, true); break;
      case 6: add(i, 3), add(i + 3, 3), add(i + 5, 2, true); break;
      default: break;
    }
    i += take;
  }
  // Painted from the back to the front, each face shaded by how it faces the viewer.
  std::stable_sort(figures.begin(), figures.end(), [](const Iso_Figure& a, const Iso_Figure& b) { return a.depth < b.depth; });
  pk::IGrFillPattern(4, 0, 0);
  for (const Iso_Figure& f : figures) {
    pk::IGrColour(f.colour);
    if (f.line) {
      pk::IGrMoveTo(mesh[f.vertices[0]][0], mesh[f.vertices[0]][1]);
      pk::IGrLineTo(mesh[f.vertices[1]][0], mesh[f.vertices[1]][1]);
      continue;
    }
    std::vector<double> x, y;
    for (std::size_t k : f.vertices) x.push_back(mesh[k][0]), y.push_back(mesh[k][1]);
    pk::IGrPolygonComplex(x, y);
  }
  pk::IGrFillPattern(0, 0, 0);
  if (Map.cell[0] > 0 && Map.cell[1] > 0 && Map.cell[2] > 0) draw_cell_and_axes();
  pk::IGrColourN(120);
  pk::IGrSelect(pk::Target_Window, 0);
  pk::WBitmapPut(Plot.bitmap);
}

}  // namespace ombrel
