// The iso-surface kind of the plot window: the mesh of the map at a level in sigma units, made
// Cartesian and centred, its level and box dialogs, and its drawing projected along z in the
// depth colours.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "fourier/ombrel/ombrel_job.h"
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

void set_extents_from_mesh(Ombrel_Job& O, double margin) {
  if (O.Iso.Iso_Mesh.empty()) {
    O.Iso.umin = O.Iso.wmin = -1;
    O.Iso.umax = O.Iso.wmax = 1;
    return;
  }
  double xlo = O.Iso.Iso_Mesh[0][0], xhi = xlo, ylo = O.Iso.Iso_Mesh[0][1], yhi = ylo;
  for (const auto& v : O.Iso.Iso_Mesh) {
    xlo = std::min(xlo, v[0]), xhi = std::max(xhi, v[0]);
    ylo = std::min(ylo, v[1]), yhi = std::max(yhi, v[1]);
  }
  O.Iso.umin = xlo - margin * std::fabs(xhi - xlo), O.Iso.umax = xhi + margin * std::fabs(xhi - xlo);
  O.Iso.wmin = ylo - margin * std::fabs(yhi - ylo), O.Iso.wmax = yhi + margin * std::fabs(yhi - ylo);
}

// The mesh of the unit-cell map at the absolute level, inside the box when one is given, in
// fractional coordinates.
void build_mesh(Ombrel_Job& O, const std::optional<std::array<double, 6>>& box) {
  O.Iso.Iso_Mesh.clear();
  const Fourier_Map& m = O.Map;
  if (m.n1 < 1 || m.n2 < 1 || m.n3 < 1 || m.cell_map.empty()) return;
  KSX_Density_Maps::Map_Type rho(m.n1, m.n2, m.n3);
  for (int k = 1; k <= m.n3; ++k)
    for (int j = 1; j <= m.n2; ++j)
      for (int i = 1; i <= m.n1; ++i)
        rho(i, j, k) = m.cell_map[static_cast<std::size_t>((i - 1) + m.n1 * ((j - 1) + m.n2 * (k - 1)))];
  const double level = O.Iso.iso_level * m.rho_sigma + m.rho_mean;
  std::vector<int> counts;
  ksx::Array<double, 2> points(4, KSX_Density_Maps::Max_Mesh_Points);
  KSX_Density_Maps::Calc_Isosurface_Mesh(rho, {m.n1, m.n2, m.n3}, 1, {level}, "TT", counts, points, box);
  const int n = counts.empty() ? 0 : counts[0];
  O.Iso.Iso_Mesh.reserve(static_cast<std::size_t>(n));
  for (int c = 1; c <= n; ++c) O.Iso.Iso_Mesh.push_back({points(1, c), points(2, c), points(3, c), points(4, c)});
}

void extents_of(Ombrel_Job& O, const std::vector<std::array<double, 3>>& pts, double margin) {
  if (pts.empty()) return;
  double xlo = pts[0][0], xhi = xlo, ylo = pts[0][1], yhi = ylo;
  for (const auto& v : pts) {
    xlo = std::min(xlo, v[0]), xhi = std::max(xhi, v[0]);
    ylo = std::min(ylo, v[1]), yhi = std::max(yhi, v[1]);
  }
  O.Iso.umin = xlo - margin * std::fabs(xhi - xlo), O.Iso.umax = xhi + margin * std::fabs(xhi - xlo);
  O.Iso.wmin = ylo - margin * std::fabs(yhi - ylo), O.Iso.wmax = yhi + margin * std::fabs(yhi - ylo);
}

constexpr int Companion_Unit = 27;

}  // namespace

void Read_Companion_Structure(Ombrel_Job& O) {
  const std::string name = fixfmt::trimmed(O.Job.code) + ".enl";
  std::vector<std::string> lines;
  if (file_units::open(Companion_Unit, name, file_units::Mode::Read) != file_units::IO_OK) return;
  std::string line;
  while (file_units::read_line(Companion_Unit, line) == file_units::IO_OK) lines.push_back(line.substr(0, std::min<std::size_t>(150, line.size())));
  file_units::close(Companion_Unit);
  if (lines.size() < 2) return;
  Companion_Structure c;
  c.count = static_cast<int>(lines.size()) - 1;
  const auto& atoms = O.Map.atom_list;
  const auto& group = O.Map.group_record;
  // A number missing from a line reads as 0 (a line "2 1" is atom 2 under operator 1 with no
  // partners). Lines that name no atom or no operator of the map, and entries beyond the count,
  // are left out; the partners are cut to the numbers the line holds and to 10.
  for (const std::string& raw : lines) {
    const auto first = raw.find_first_not_of(' ');
    if (first == std::string::npos || raw[first] == '!') continue;
    if (static_cast<int>(c.entries.size()) >= c.count) break;
    std::vector<double> v(15);
    std::vector<int> iv(15);
    int n = 0;
    KSX_String_Utilities::GETNUM(raw.substr(first), v, iv, n);
    if (iv[0] < 1 || iv[0] > atoms.N_Atoms || iv[1] < 1 || iv[1] > std::max(group.Multiplicity, 1)) continue;
    Companion_Structure::Entry e;
    e.atom = iv[0];
    e.n_partners = std::clamp(iv[2], 0, std::clamp(n - 3, 0, 10));
    for (int k = 0; k < e.n_partners; ++k) e.partners[static_cast<std::size_t>(k)] = iv[static_cast<std::size_t>(3 + k)];
    c.entries.push_back(e);
    const auto& x = atoms.Atom[static_cast<std::size_t>(iv[0] - 1)].X;
    c.frac_pos.push_back(KSX_Crystallographic_Symmetry::applyso(group.Ops[static_cast<std::size_t>(iv[1] - 1)], x));
  }
  c.count = static_cast<int>(c.entries.size());
  if (c.count == 0) return;
  c.cart_pos.resize(c.frac_pos.size());
  c.present = true;
  O.Companion = std::move(c);
  Centre_Companion_Structure(O);
}

void Centre_Companion_Structure(Ombrel_Job& O) {
  Companion_Structure& c = O.Companion;
  if (c.frac_pos.empty()) return;
  std::array<double, 3> sum{};
  for (std::size_t e = 0; e < c.frac_pos.size(); ++e) {
    c.cart_pos[e] = Frac_To_Cart(O, c.frac_pos[e]);
    for (std::size_t k = 0; k < 3; ++k) sum[k] += c.cart_pos[e][k];
  }
  for (std::size_t k = 0; k < 3; ++k) O.Iso.iso_centre[k] = sum[k] / static_cast<double>(c.frac_pos.size());
  for (auto& p : c.cart_pos)
    for (std::size_t k = 0; k < 3; ++k) p[k] -= O.Iso.iso_centre[k];
  extents_of(O, c.cart_pos, 0.2);
}

void Prepare_Iso_Mesh(Ombrel_Job& O, bool with_box) {
  build_mesh(O, with_box ? std::optional<std::array<double, 6>>(O.Iso.iso_box) : std::nullopt);
  for (auto& v : O.Iso.Iso_Mesh) {
    const auto c = Frac_To_Cart(O, {v[0], v[1], v[2]});
    v[0] = c[0], v[1] = c[1], v[2] = c[2];
  }
  // The centre of an empty mesh stays where it was; a companion structure keeps its own.
  if (!O.Iso.Iso_Mesh.empty() && !O.Companion.present) {
    std::array<double, 3> sum{};
    for (const auto& v : O.Iso.Iso_Mesh)
      for (std::size_t k = 0; k < 3; ++k) sum[k] += v[k];
    for (std::size_t k = 0; k < 3; ++k) O.Iso.iso_centre[k] = sum[k] / static_cast<double>(O.Iso.Iso_Mesh.size());
  }
  for (auto& v : O.Iso.Iso_Mesh)
    for (std::size_t k = 0; k < 3; ++k) v[k] -= O.Iso.iso_centre[k];
  if (!O.Iso.iso_box_set && !O.Companion.present) set_extents_from_mesh(O, 0.2);
}

void Show_Isosurface(Ombrel_Job& O) {
  if (O.Plot.Plot_Kind == 4) return;
  O.Plot.Plot_Kind = 4;
  for (int id : {Plot_Cmd::Contour_2D, Plot_Cmd::Fill_Contour_2D, Plot_Cmd::Contour_3D}) pk::WMenuSetState(id, 2, 0);
  pk::WMenuSetState(Plot_Cmd::Isosurface, 2, 1);
  for (int id : {Plot_Cmd::Next_View, Plot_Cmd::Layer_Up, Plot_Cmd::Layer_Down, Plot_Cmd::Add_Layers, Plot_Cmd::Show_All,
                 Plot_Cmd::Pointer, Plot_Cmd::Atoms, Plot_Cmd::Ascii, Plot_Cmd::Legends, Plot_Cmd::Plane, Plot_Cmd::Foreground})
    pk::WMenuSetState(id, 1, 0);
  O.Status_Parts[0].assign(1, ' ');
  Show_Status(O);
  Read_Companion_Structure(O);
  Prepare_Iso_Mesh(O, false);
  O.Iso.view_axes = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  pk::WMessageEnable(platform::Event_Mouse_Up, 1);
  Draw_Isosurface_Scene(O);
}

// The stored view rotation applied to a mesh just built from the map.
void Rotate_Isosurface_Scene(Ombrel_Job& O) {
  const auto& a = O.Iso.view_axes;
  if (O.Companion.present)
    for (auto& v : O.Companion.cart_pos) {
      const double x = v[0], y = v[1], z = v[2];
      for (std::size_t k = 0; k < 3; ++k) v[k] = x * a[0][k] + y * a[1][k] + z * a[2][k];
    }
  for (auto& v : O.Iso.Iso_Mesh) {
    const double x = v[0], y = v[1], z = v[2];
    for (std::size_t k = 0; k < 3; ++k) v[k] = x * a[0][k] + y * a[1][k] + z * a[2][k];
  }
}

void Iso_Level_Dialog_Run(Ombrel_Job& O) {
  if (!pk::WDialogLoad(Iso_Level_Dialog)) return;
  pk::WDialogPutReal(1256, O.Iso.iso_level);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload(Iso_Level_Dialog);
    return;
  }
  double level = O.Iso.iso_level;
  pk::WDialogGetReal(1256, level);
  pk::WDialogUnload(Iso_Level_Dialog);
  if (std::fabs(level - O.Iso.iso_level) < 1e-4) return;
  O.Iso.iso_level = level;
  if (O.Companion.present) Centre_Companion_Structure(O);
  Prepare_Iso_Mesh(O, false);
  Rotate_Isosurface_Scene(O);
  Draw_Isosurface_Scene(O);
}

void Iso_Limits_Dialog_Run(Ombrel_Job& O) {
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
    const double len = O.Map.cell[k] > 0 ? O.Map.cell[k] : 1.0;
    O.Iso.iso_box[2 * k] = p[k] - h / len;
    O.Iso.iso_box[2 * k + 1] = p[k] + h / len;
  }
  O.Iso.iso_box_set = true;
  const auto centre = Frac_To_Cart(O, p);
  if (O.Companion.present) {
    // Centred on their own mean, then moved to be centred on the new point like the mesh.
    Centre_Companion_Structure(O);
    const std::array<double, 3> old = O.Iso.iso_centre;
    for (auto& q : O.Companion.cart_pos)
      for (std::size_t k = 0; k < 3; ++k) q[k] += old[k] - centre[k];
    O.Iso.iso_centre = centre;
    // The box becomes the bounding box of the structure's fractional coordinates.
    O.Iso.iso_box = {1e30, -1e30, 1e30, -1e30, 1e30, -1e30};
    for (const auto& f : O.Companion.frac_pos)
      for (std::size_t k = 0; k < 3; ++k) {
        O.Iso.iso_box[2 * k] = std::min(O.Iso.iso_box[2 * k], f[k]);
        O.Iso.iso_box[2 * k + 1] = std::max(O.Iso.iso_box[2 * k + 1], f[k]);
      }
  } else {
    O.Iso.iso_centre = centre;
  }
  Prepare_Iso_Mesh(O, true);
  if (O.Companion.present) extents_of(O, O.Companion.cart_pos, 0.0);
  else set_extents_from_mesh(O, 0.0);
  Draw_Isosurface_Scene(O);
}

void Draw_Isosurface_Scene(Ombrel_Job& O) {
  pk::IGrSelect(pk::Target_Bitmap, O.Plot.bitmap);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1, 1);
  pk::IGrAreaClear();
  // The plot extents; an extent of no width (one point, an empty scene) spans one unit.
  pk::IGrUnits(O.Iso.umin, O.Iso.wmin, O.Iso.umax > O.Iso.umin ? O.Iso.umax : O.Iso.umin + 1, O.Iso.wmax > O.Iso.wmin ? O.Iso.wmax : O.Iso.wmin + 1);
  // The colour each redraw leaves selected, also on a bitmap just taken.
  pk::IGrColourN(120);
  // The companion structure's bonds, the lowest atoms first.
  if (O.Companion.present) {
    const auto& pos = O.Companion.cart_pos;
    std::vector<std::size_t> order(pos.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return pos[a][2] < pos[b][2]; });
    for (std::size_t e : order) {
      const auto& entry = O.Companion.entries[e];
      for (int k = 0; k < entry.n_partners; ++k) {
        const int q = entry.partners[static_cast<std::size_t>(k)];
        if (q < 1 || q > static_cast<int>(pos.size()) || pos[static_cast<std::size_t>(q - 1)][2] < pos[e][2]) continue;
        pk::IGrMoveTo(pos[e][0], pos[e][1]);
        pk::IGrLineTo(pos[static_cast<std::size_t>(q - 1)][0], pos[static_cast<std::size_t>(q - 1)][1]);
      }
    }
  }
  const auto& mesh = O.Iso.Iso_Mesh;
  double zlo = 0, zhi = 0;
  if (!mesh.empty()) {
    zlo = zhi = mesh[0][2];
    for (const auto& v : mesh) zlo = std::min(zlo, v[2]), zhi = std::max(zhi, v[2]);
  }
  // The figures by their codes, projected along z, each in the depth colour of its first vertex;
  // a code outside 1..6 skips its vertex. The lines of codes 5 and 6 start at the last vertex of
  // the triangle before them and are drawn with it.
  struct Face {
    std::size_t first, count;
    int colour;
    double depth;  // mean z of its vertices
    std::optional<std::size_t> line_to;
  };
  std::vector<Face> faces;
  auto face = [&](std::size_t first, std::size_t count, int colour) {
    double z = 0;
    for (std::size_t k = first; k < first + count; ++k) z += mesh[k][2];
    faces.push_back({first, count, colour, z / static_cast<double>(count), std::nullopt});
  };
  const std::size_t n = mesh.size();
  std::size_t i = 0;
  while (i < n) {
    const long code = std::lround(mesh[i][3]);
    static const std::array<std::size_t, 7> used = {1, 3, 4, 7, 10, 4, 7};
    const std::size_t take = code >= 1 && code <= 6 ? used[static_cast<std::size_t>(code)] : 1;
    // A figure cut short by the end of the mesh is not drawn: its vertices would be read past
    // the end.
    if (i + take > n) break;
    const int colour = Depth_Colour(mesh[i][2], zlo, zhi);
    switch (code) {
      case 1: face(i, 3, colour); break;
      case 2: face(i, 4, colour); break;
      case 3: face(i, 3, colour), face(i + 3, 4, colour); break;
      case 4: face(i, 3, colour), face(i + 3, 3, colour), face(i + 6, 4, colour); break;
      case 5: face(i, 3, colour), faces.back().line_to = i + 3; break;
      case 6: face(i, 3, colour), face(i + 3, 3, colour), faces.back().line_to = i + 6; break;
      default: break;
    }
    i += take;
  }
  // Painted from the far side (small z) to the near one, not in the mesh's own order: in that
  // order a turned surface shows its back faces over its front ones, a plainly wrong picture.
  std::stable_sort(faces.begin(), faces.end(), [](const Face& a, const Face& b) { return a.depth < b.depth; });
  pk::IGrFillPattern(4, 0, 0);
  for (const Face& f : faces) {
    pk::IGrColourN(f.colour);
    std::vector<double> x, y;
    for (std::size_t k = f.first; k < f.first + f.count; ++k) x.push_back(mesh[k][0]), y.push_back(mesh[k][1]);
    pk::IGrPolygonComplex(x, y);
    if (f.line_to) {
      const std::size_t from = f.first + f.count - 1, to = *f.line_to;
      pk::IGrMoveTo(mesh[from][0], mesh[from][1]);
      pk::IGrLineTo(mesh[to][0], mesh[to][1]);
    }
  }
  pk::IGrFillPattern(0, 0, 0);
  pk::IGrColourN(120);
  pk::IGrSelect(pk::Target_Window, 0);
  pk::WBitmapPut(O.Plot.bitmap);
}

}  // namespace ombrel
