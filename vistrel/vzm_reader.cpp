// Reader of the viewer's .vzm structure files (and of KXF files through the same keywords):
// keywords are found anywhere in an upper-cased copy of each line, their fields read as a free
// list from the text that follows them, and the scene is built in file order.
#include <cmath>
#include <fstream>

#include "text/fixed_format.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"
#include "text/text_lines.h"

namespace vistrel {

namespace {

// Free-list reading of the fields that follow a keyword: values separated by blanks or commas;
// a slash ends the list, so every later field is missing.
struct Field_Reader {
  const std::string& line;
  std::size_t p;
  bool ok = true;

  bool next_token(std::string& t) {
    if (!ok) return false;
    while (p < line.size() && (line[p] == ' ' || line[p] == ',' || line[p] == '\t')) ++p;
    if (p >= line.size() || line[p] == '/') return ok = false;
    const std::size_t b = p;
    while (p < line.size() && line[p] != ' ' && line[p] != ',' && line[p] != '/' && line[p] != '\t') ++p;
    t = line.substr(b, p - b);
    return true;
  }
  std::string text(std::size_t width) {
    std::string t;
    if (!next_token(t)) return {};
    if (t.size() >= 2 && (t.front() == '\'' || t.front() == '"') && t.back() == t.front()) t = t.substr(1, t.size() - 2);
    return t.substr(0, width);
  }
  double real() {
    std::string t;
    if (!next_token(t)) return 0.0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) ok = false;
    return ok ? v : 0.0;
  }
  int integer() {
    std::string t;
    if (!next_token(t)) return 0;
    char* end = nullptr;
    const long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str() || *end != '\0') ok = false;
    return ok ? static_cast<int>(v) : 0;
  }
};

std::string upper(const std::string& s) {
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

std::string rest80(const std::string& line, std::size_t from) {
  return from < line.size() ? line.substr(from, 80) : std::string();
}

constexpr std::size_t npos = std::string::npos;

constexpr int max_list = 24, max_symm = 192, max_genr = 192;

}  // namespace

Quaternion Quat_Multiply(const Quaternion& a, const Quaternion& b) {
  return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
          a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
          a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
          a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

std::array<double, 16> Quat_To_Matrix(const Quaternion& q) {
  const double w = q[0], x = q[1], y = q[2], z = q[3];
  return {1 - 2 * (y * y + z * z), 2 * (x * y + w * z),     2 * (x * z - w * y),     0,
          2 * (x * y - w * z),     1 - 2 * (x * x + z * z), 2 * (y * z + w * x),     0,
          2 * (x * z + w * y),     2 * (y * z - w * x),     1 - 2 * (x * x + y * y), 0,
          0,                       0,                       0,                       1};
}

Quaternion Quat_From_Angle_Axis(double angle_degrees, const Vec3& axis) {
  const double n = Vec3_Norm(axis);
  if (n < 1e-8) return {1.0, 0.0, 0.0, 0.0};
  const double h = angle_degrees * M_PI / 360.0;
  const double s = std::sin(h) / n;
  return {std::cos(h), axis[0] * s, axis[1] * s, axis[2] * s};
}

bool Read_Vst_File(Vistrel_State& S, const std::string& name, Quaternion* view) {
  S.Files.Read_Messages.clear();
  S.Scene.Arrow_Displacement = -0.5;
  S.Scene.Molecule_Mode = false;
  S.Scene.Largest_Conn_Distance = 1.9;
  std::array<double, 6> bounds{2.0, -2.0, 2.0, -2.0, 2.0, -2.0};
  Set_Viewer_Space_Group(S, "P 1");
  std::ifstream in(name);
  if (!in) {
    S.Files.Read_Messages.push_back(" The file " + name + " cannot be opened");
    return false;
  }
  Reset_Box_Limits(S);
  Free_Atoms(S);
  Free_Bond_Rules(S);
  Free_Magnetic_Atoms(S);
  Free_Polyhedra(S);
  Free_Magnetic_Symmetry(S);
  S.Scene.File_Title.clear();
  if (view != nullptr) *view = {1.0, 0.0, 0.0, 0.0};

  std::vector<std::string> lines;
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l.substr(0, 256));
  }

  RGBA& colour = S.Files.Read_Colour;  // the current colour survives from one read to the next
  KSX_Crystal_Metrics::Cell_Type& library_cell = S.Files.Library_Cell;
  double radius = 1.0, scale = 1.0;
  bool spherical = false, group_flag = false, block_open = false, genr_taken = false;
  bool matom_seen = false, skp_expected = false, msym_expected = false;
  Magnetic_Symmetry mag;
  Magnetic_Atom current;
  std::optional<RGBA> envelope_colour;

  auto report = [&](std::size_t index, const std::string& keyword) {
    S.Files.Read_Messages.push_back(" " + name + ", line " + std::to_string(index + 1) + ": the fields of " + keyword +
                            " cannot be read");
  };
  auto read_rgba = [&](const std::string& line, std::size_t at, RGBA& target) {
    Field_Reader f{line, at};
    for (int i = 0; i < 4; ++i) {
      const double v = f.real();
      if (!f.ok) return false;
      target[i] = v;
    }
    return true;
  };
  auto read_skp = [&](const std::string& line, std::size_t at) {
    if (static_cast<int>(current.skp.size()) >= max_list) return;
    Skp_Record r;
    Field_Reader f{line, at};
    r.ik = f.integer();
    r.is = f.integer();
    for (int part = 0; part < 2; ++part)
      for (int i = 0; i < 3; ++i) r.parts[part][i] = f.real();
    r.phase = f.real();
    if (spherical) {
      constexpr double rad = M_PI / 180.0;
      for (Vec3& v : r.parts) {
        const double m = v[0], phi = v[1] * rad, theta = v[2] * rad;
        const Vec3 x{m * std::sin(theta) * std::cos(phi), m * std::sin(theta) * std::sin(phi), m * std::cos(theta)};
        Vec3 c{};
        for (int i = 0; i < 3; ++i) {
          double s = 0.0;
          for (int j = 0; j < 3; ++j) s += library_cell.Orth_Cr_cel[i][j] * x[j];
          c[i] = library_cell.cell_len[i] * s;
        }
        v = c;
      }
    }
    r.colour = colour;
    current.skp.push_back(r);
  };

  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string& line = lines[li];
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) {
      if (S.Scene.File_Title.empty() && upper(line).rfind("!TITLE", 0) == 0) S.Scene.File_Title = fixfmt::trimmed(line);
      continue;
    }
    const std::string u = upper(line);
    auto at = [&](const char* kw) { return u.find(kw); };
    auto after = [&](const char* kw) { return u.find(kw) + std::char_traits<char>::length(kw); };
    auto has = [&](const char* kw) { return u.find(kw) != npos; };

    // Flags of the line.
    if (has("MOLECULE")) S.Scene.Molecule_Mode = true;
    if (has("ARROW_DISP")) S.Scene.Arrow_Displacement = 0.0;
    if (has("SPHERICAL")) spherical = true;
    if (has("GROUP")) group_flag = true;
    const bool hidden = has("NODISPLAY");
    const bool line_colour = has("COLOR");
    const bool line_radius = has("RADIUS");
    if (line_colour) read_rgba(line, after("COLOR"), colour);
    if (line_radius) {
      Field_Reader f{line, after("RADIUS")};
      const double v = f.real();
      if (f.ok) radius = v;
    }
    if (has("SCALE") && block_open) {
      Field_Reader f{line, after("SCALE")};
      const double v = f.real();
      if (f.ok) scale = v;
    }

    // View orientation.
    if (view != nullptr) {
      if (has("VIEW")) {
        Field_Reader f{line, after("VIEW")};
        const Vec3 v{f.real(), f.real(), f.real()};
        const double d = Vec3_Norm(v);
        if (f.ok && d > 1e-5) {
          const Vec3 axis{-v[1] / d, v[0] / d, 0.0};
          if (Vec3_Norm(axis) > 1e-5) *view = Quat_From_Angle_Axis(std::acos(v[2] / d) * 180.0 / M_PI, axis);
        }
      }
      if (has("ROTXYZ")) {
        Field_Reader f{line, after("ROTXYZ")};
        const double ax = f.real(), ay = f.real(), az = f.real();
        if (f.ok)
          *view = Quat_Multiply(Quat_Multiply(Quat_From_Angle_Axis(az, {0, 0, 1}), Quat_From_Angle_Axis(ay, {0, 1, 0})),
                                Quat_From_Angle_Axis(ax, {1, 0, 0}));
      }
      if (has("ROTAX")) {
        Field_Reader f{line, after("ROTAX")};
        const double angle = f.real();
        const Vec3 axis{f.real(), f.real(), f.real()};
        if (f.ok) *view = Quat_From_Angle_Axis(angle, axis);
      }
      if (has("SPHER")) {
        Field_Reader f{line, after("SPHER")};
        const double theta = f.real() * M_PI / 180.0, phi = f.real() * M_PI / 180.0;
        const Vec3 axis{-std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), 0.0};
        if (f.ok && Vec3_Norm(axis) > 1e-5) *view = Quat_From_Angle_Axis(theta * 180.0 / M_PI, axis);
      }
    }

    // Space group.
    if (has("SPACEG"))
      Set_Viewer_Space_Group(S, rest80(line, after("SPACEG")));
    else if (has("SPGR"))
      Set_Viewer_Space_Group(S, rest80(line, after("SPGR")));
    if (has("GENR") && !genr_taken) {
      std::vector<std::string> gens{rest80(line, after("GENR"))};
      while (li + 1 < lines.size() && upper(lines[li + 1]).find("GENR") != npos) {
        ++li;
        if (static_cast<int>(gens.size()) < max_genr) gens.push_back(rest80(lines[li], upper(lines[li]).find("GENR") + 4));
      }
      Set_Viewer_Space_Group(S, " ", &gens, static_cast<int>(gens.size()));
      genr_taken = true;
      continue;
    }

    // Magnetic block.
    if (line.find('{') != npos || has("MAG_STRUCTURE")) block_open = true;
    if (line.find('}') != npos || has("END_MAG_STRUCTURE")) {
      block_open = false;
      mag.k_vectors.clear();
      mag.symm.clear();
      mag.msym.clear();
    }

    if (has("BKG")) read_rgba(line, after("BKG"), S.Scene.Background);
    if (has("BOX")) {
      Field_Reader f{line, after("BOX")};
      std::array<double, 6> b{};
      for (double& v : b) v = f.real();
      if (f.ok) {
        Set_Box_Limits(S, b[0], b[1], b[2], b[3], b[4], b[5]);
      } else {
        Reset_Box_Limits(S);
        report(li, "BOX");
      }
    }
    if (has("CELL")) {
      Field_Reader f{line, after("CELL")};
      const Vec3 len{f.real(), f.real(), f.real()};
      const Vec3 ang{f.real(), f.real(), f.real()};
      if (f.ok) {
        KSX_Crystal_Metrics::set_crystal_cell(len, ang, library_cell);
        Set_Cell(S, len, ang);
        if (S.Scene.Cell) {
          S.Scene.Cell->hidden = hidden;
          S.Scene.Cell->multiple = has("MULTIPLE");
        }
      } else {
        Set_Cell(S, {10, 10, 10}, {90, 90, 90});
        report(li, "CELL");
      }
    }
    if (has("ATOM") && !block_open) {
      Field_Reader f{line, after("ATOM")};
      const std::string label = f.text(10), element = f.text(2);
      const Vec3 x{f.real(), f.real(), f.real()};
      if (f.ok) {
        for (int i = 0; i < 3; ++i) {
          bounds[2 * i] = std::min(bounds[2 * i], x[i]);
          bounds[2 * i + 1] = std::max(bounds[2 * i + 1], x[i]);
        }
        if (!line_radius) radius = Element_Radius(element);
        Add_Atom(S, label, element, x, 0.5, radius, hidden, line_colour ? std::optional<RGBA>(colour) : std::nullopt);
      } else {
        report(li, "ATOM");
      }
    }
    for (const char* kw : {"BOND", "CONN"}) {
      if (!has(kw)) continue;
      Field_Reader f{line, after(kw)};
      const bool conn = kw[0] == 'C';
      const std::string n1 = f.text(conn ? 2 : 10), n2 = f.text(conn ? 2 : 10);
      const double dmin = f.real(), dmax = f.real();
      if (conn && f.ok) S.Scene.Largest_Conn_Distance = std::max(S.Scene.Largest_Conn_Distance, dmax);
      if (!f.ok) {
        report(li, kw);
        continue;
      }
      if (!line_radius) radius = 1.0;
      const auto c = line_colour ? std::optional<RGBA>(colour) : std::nullopt;
      if (conn)
        Add_Conn_Rule(S, n1, n2, dmin, dmax, radius, hidden, c);
      else
        Add_Bond_Rule(S, n1, n2, dmin, dmax, radius, hidden, c);
    }
    if (has("POLY")) {
      Field_Reader f{line, after("POLY")};
      const std::string label = f.text(10);
      if (f.ok) {
        Vec3 edge_colour{};
        if (has("EDGECOL")) {
          Field_Reader e{line, after("EDGECOL")};
          for (double& v : edge_colour) {
            const double r = e.real();
            if (e.ok) v = r;
          }
        }
        Add_Polyhedron(S, label, hidden, line_colour ? std::optional<RGBA>(colour) : std::nullopt, has("EDGE"),
                       edge_colour, radius);
      } else {
        report(li, "POLY");
      }
    }
    if (!block_open) continue;

    if (has("LATTICE")) {
      Field_Reader f{line, after("LATTICE")};
      const std::string s = f.text(1);
      if (f.ok) mag.lattice = s;
    }
    const char* k_key = has("K ") ? "K " : (has("KVECT") ? "KVECT" : nullptr);
    if (k_key != nullptr) {
      auto read_k = [&](const std::string& l, std::size_t from) {
        Field_Reader f{l, from};
        Vec3 k{f.real(), f.real(), f.real()};
        if (static_cast<int>(mag.k_vectors.size()) < max_list) mag.k_vectors.push_back(f.ok ? k : Vec3{});
      };
      const std::size_t len = k_key[1] == ' ' ? 1 : 5;
      read_k(line, at(k_key) + len);
      const char* run_key = len == 1 ? "K" : "KVECT";
      while (li + 1 < lines.size() && upper(lines[li + 1]).find(run_key) != npos) {
        ++li;
        read_k(lines[li], upper(lines[li]).find(run_key) + len);
      }
      continue;
    }
    if (has("SYMM")) {
      if (static_cast<int>(mag.symm.size()) < max_symm) {
        mag.symm.push_back(rest80(line, after("SYMM")));
        mag.msym.emplace_back();
      }
      msym_expected = true;
    }
    if (has("MSYM") && msym_expected && !mag.msym.empty()) {
      mag.msym.back().push_back(rest80(line, at("MSYM")));
      while (li + 1 < lines.size() && upper(lines[li + 1]).find("MSYM") != npos) {
        ++li;
        if (static_cast<int>(mag.msym.back().size()) < max_list)
          mag.msym.back().push_back(rest80(lines[li], upper(lines[li]).find("MSYM")));
      }
      msym_expected = false;
      continue;
    }
    if (has("MATOM")) {
      if (!matom_seen) Set_Magnetic_Symmetry(S, mag.lattice, mag.k_vectors, mag.symm, mag.msym);
      matom_seen = true;
      Field_Reader f{line, after("MATOM")};
      current = Magnetic_Atom{};
      current.label = f.text(10);
      current.type = f.text(2);
      current.xyz = {f.real(), f.real(), f.real()};
      if (f.ok)
        skp_expected = true;
      else
        report(li, "MATOM");
      if (!line_colour) colour = Element_Colour(current.type);
      current.envelope = has("ENVELOP");
      current.edges = has("EDGE");
      Vec3 ec{};
      if (has("EDGECOL")) {
        Field_Reader e{line, after("EDGECOL")};
        for (double& v : ec) {
          const double r = e.real();
          if (e.ok) v = r;
        }
      }
      current.edge_colour = {ec[0], ec[1], ec[2], 1.0};
      if (has("ENVELOPCOL")) {
        RGBA c{};
        envelope_colour = read_rgba(line, after("ENVELOPCOL"), c) ? std::optional<RGBA>(c) : std::nullopt;
      }
    }
    if (has("SKP") && skp_expected) {
      read_skp(line, after("SKP"));
      while (li + 1 < lines.size()) {
        const std::string& l = lines[li + 1];
        const std::string ul = upper(l);
        if (ul.find("COLOR") != npos) read_rgba(l, ul.find("COLOR") + 5, colour);
        if (ul.find("SKP") == npos) break;
        ++li;
        read_skp(l, ul.find("SKP") + 3);
      }
      current.scale = scale;
      current.group = group_flag;
      current.envelope_colour = envelope_colour;
      current.radius = radius;
      Add_Magnetic_Atom(S, current);
      group_flag = false;
      scale = 1.0;
      skp_expected = false;
      envelope_colour.reset();
    }
  }
  if (S.Scene.Molecule_Mode) Set_Box_Limits(S, bounds[0], bounds[1], bounds[2], bounds[3], bounds[4], bounds[5]);
  // A file without bond rules (as the refinement program writes them, or a KXF file) shows the
  // bonds of the default rules.
  if (S.Scene.Bond_Rules.empty()) Add_Default_Bond_Rules(S);
  return true;
}

}  // namespace vistrel
