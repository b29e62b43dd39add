// Reader of the viewer's .vzm structure files (and of KXF files through the same keywords):
// keywords are found anywhere in an upper-cased copy of each line, their fields read as a free
// list from the text that follows them, and the scene is built in file order.
#include <cmath>
#include <fstream>

#include "text/fixed_format.h"
#include "text/number_words.h"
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
    const std::optional<double> v = number_words::whole_real(t);
    if (!v || !std::isfinite(*v)) ok = false;
    return ok ? *v : 0.0;
  }
  int integer() {
    std::string t;
    if (!next_token(t)) return 0;
    const std::optional<int> v = number_words::whole_int(t);  // one too big for an int is refused
    if (!v) ok = false;
    return ok ? *v : 0;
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

void Quat_Rotate_Vector(const Quaternion& q, Vec3& v) {
  const Quaternion conj{q[0], -q[1], -q[2], -q[3]};
  const Quaternion r = Quat_Multiply(Quat_Multiply(q, {0.0, v[0], v[1], v[2]}), conj);
  v = {r[1], r[2], r[3]};
}

namespace {

// The state of one read: the scene it builds, the file's lines and the line being handled, the
// current colour and the library cell (both kept from one read to the next), the current radius
// and scale, the marks of the keywords met, the magnetic lists and the pending magnetic atom.
struct Vst_Read {
  Vistrel_State& S;
  const std::string& name;
  Quaternion* view;
  RGBA& colour;
  KSX_Crystal_Metrics::Cell_Type& library_cell;
  std::vector<std::string> lines{};
  std::size_t li = 0;
  std::array<double, 6> bounds{2.0, -2.0, 2.0, -2.0, 2.0, -2.0};  // of the ATOM positions
  double radius = 1.0, scale = 1.0;
  bool spherical = false, group_flag = false, block_open = false, genr_taken = false;
  bool matom_seen = false, skp_expected = false, msym_expected = false;
  Magnetic_Symmetry mag{};
  Magnetic_Atom current{};
  std::optional<RGBA> envelope_colour{};
};

// One line being handled: as read, its upper-cased copy and its flags.
struct Vst_Line {
  const std::string& line;
  std::string u{};
  bool hidden = false, has_colour = false, has_radius = false;
  std::size_t at(const char* kw) const { return u.find(kw); }
  std::size_t after(const char* kw) const { return u.find(kw) + std::char_traits<char>::length(kw); }
  bool has(const char* kw) const { return u.find(kw) != npos; }
};

void report(Vst_Read& r, const std::string& keyword) {
  r.S.Files.Read_Messages.push_back(" " + r.name + ", line " + std::to_string(r.li + 1) + ": the fields of " + keyword +
                                    " cannot be read");
}

bool read_rgba(const std::string& line, std::size_t at, RGBA& target) {
  Field_Reader f{line, at};
  for (int i = 0; i < 4; ++i) {
    const double v = f.real();
    if (!f.ok) return false;
    target[i] = v;
  }
  return true;
}

// The three reals after EDGECOL, as far as they can be read; (0, 0, 0) without it.
Vec3 edge_colour_of(const Vst_Line& l) {
  Vec3 ec{};
  if (l.has("EDGECOL")) {
    Field_Reader e{l.line, l.after("EDGECOL")};
    for (double& v : ec) {
      const double x = e.real();
      if (e.ok) v = x;
    }
  }
  return ec;
}

// One SKP record of the pending magnetic atom, its components turned from spherical form into
// components along a, b, c in spherical mode.
void read_skp(Vst_Read& r, const std::string& line, std::size_t at) {
  if (static_cast<int>(r.current.skp.size()) >= max_list) return;
  Skp_Record rec;
  Field_Reader f{line, at};
  rec.ik = f.integer();
  rec.is = f.integer();
  for (int part = 0; part < 2; ++part)
    for (int i = 0; i < 3; ++i) rec.parts[part][i] = f.real();
  rec.phase = f.real();
  if (r.spherical) {
    constexpr double rad = M_PI / 180.0;
    for (Vec3& v : rec.parts) {
      const double m = v[0], phi = v[1] * rad, theta = v[2] * rad;
      const Vec3 x{m * std::sin(theta) * std::cos(phi), m * std::sin(theta) * std::sin(phi), m * std::cos(theta)};
      Vec3 c{};
      for (int i = 0; i < 3; ++i) {
        double s = 0.0;
        for (int j = 0; j < 3; ++j) s += r.library_cell.Orth_Cr_cel[i][j] * x[j];
        c[i] = r.library_cell.cell_len[i] * s;
      }
      v = c;
    }
  }
  rec.colour = r.colour;
  r.current.skp.push_back(rec);
}

// Start: the reader's settings, the file opened and read, the scene cleared. False when the file
// cannot be opened (the scene keeps its objects).
bool start_read(Vst_Read& r) {
  Vistrel_State& S = r.S;
  S.Files.Read_Messages.clear();
  S.Scene.Arrow_Displacement = -0.5;
  S.Scene.Molecule_Mode = false;
  S.Scene.Largest_Conn_Distance = 1.9;
  Set_Viewer_Space_Group(S, "P 1");
  std::ifstream in(r.name);
  if (!in) {
    S.Files.Read_Messages.push_back(" The file " + r.name + " cannot be opened");
    return false;
  }
  Reset_Box_Limits(S);
  Free_Atoms(S);
  Free_Bond_Rules(S);
  Free_Magnetic_Atoms(S);
  Free_Polyhedra(S);
  Free_Magnetic_Symmetry(S);
  if (r.view != nullptr) *r.view = {1.0, 0.0, 0.0, 0.0};
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.lines.push_back(l.substr(0, 256));
  }
  return true;
}

// Flags of the line, the current colour, radius and (in the magnetic block) scale.
void line_flags(Vst_Read& r, Vst_Line& l) {
  if (l.has("MOLECULE")) r.S.Scene.Molecule_Mode = true;
  if (l.has("ARROW_DISP")) r.S.Scene.Arrow_Displacement = 0.0;
  if (l.has("SPHERICAL")) r.spherical = true;
  if (l.has("GROUP")) r.group_flag = true;
  l.hidden = l.has("NODISPLAY");
  l.has_colour = l.has("COLOR");
  l.has_radius = l.has("RADIUS");
  if (l.has_colour) read_rgba(l.line, l.after("COLOR"), r.colour);
  if (l.has_radius) {
    Field_Reader f{l.line, l.after("RADIUS")};
    const double v = f.real();
    if (f.ok) r.radius = v;
  }
  if (l.has("SCALE") && r.block_open) {
    Field_Reader f{l.line, l.after("SCALE")};
    const double v = f.real();
    if (f.ok) r.scale = v;
  }
}

// The view orientation: VIEW, ROTXYZ, ROTAX, SPHER in this order, each replacing the view.
void view_keywords(Vst_Read& r, const Vst_Line& l) {
  Quaternion& view = *r.view;
  if (l.has("VIEW")) {
    Field_Reader f{l.line, l.after("VIEW")};
    const Vec3 v{f.real(), f.real(), f.real()};
    const double d = Vec3_Norm(v);
    if (f.ok && d > 1e-5) {
      const Vec3 axis{-v[1] / d, v[0] / d, 0.0};
      if (Vec3_Norm(axis) > 1e-5) view = Quat_From_Angle_Axis(std::acos(v[2] / d) * 180.0 / M_PI, axis);
    }
  }
  if (l.has("ROTXYZ")) {
    Field_Reader f{l.line, l.after("ROTXYZ")};
    const double ax = f.real(), ay = f.real(), az = f.real();
    if (f.ok)
      view = Quat_Multiply(Quat_Multiply(Quat_From_Angle_Axis(az, {0, 0, 1}), Quat_From_Angle_Axis(ay, {0, 1, 0})),
                           Quat_From_Angle_Axis(ax, {1, 0, 0}));
  }
  if (l.has("ROTAX")) {
    Field_Reader f{l.line, l.after("ROTAX")};
    const double angle = f.real();
    const Vec3 axis{f.real(), f.real(), f.real()};
    if (f.ok) view = Quat_From_Angle_Axis(angle, axis);
  }
  if (l.has("SPHER")) {
    Field_Reader f{l.line, l.after("SPHER")};
    const double theta = f.real() * M_PI / 180.0, phi = f.real() * M_PI / 180.0;
    const Vec3 axis{-std::sin(theta) * std::sin(phi), std::sin(theta) * std::cos(phi), 0.0};
    if (f.ok && Vec3_Norm(axis) > 1e-5) view = Quat_From_Angle_Axis(theta * 180.0 / M_PI, axis);
  }
}

// The space group by its symbol, or from the first run of GENR lines; true when the GENR run
// took the line (nothing more of it is handled).
bool space_group_keywords(Vst_Read& r, const Vst_Line& l) {
  if (l.has("SPACEG"))
    Set_Viewer_Space_Group(r.S, rest80(l.line, l.after("SPACEG")));
  else if (l.has("SPGR"))
    Set_Viewer_Space_Group(r.S, rest80(l.line, l.after("SPGR")));
  if (!l.has("GENR") || r.genr_taken) return false;
  std::vector<std::string> gens{rest80(l.line, l.after("GENR"))};
  while (r.li + 1 < r.lines.size() && upper(r.lines[r.li + 1]).find("GENR") != npos) {
    ++r.li;
    if (static_cast<int>(gens.size()) < max_genr) gens.push_back(rest80(r.lines[r.li], upper(r.lines[r.li]).find("GENR") + 4));
  }
  Set_Viewer_Space_Group(r.S, " ", &gens, static_cast<int>(gens.size()));
  r.genr_taken = true;
  return true;
}

// The magnetic block opens at "{" or MAG_STRUCTURE and closes at "}" or END_MAG_STRUCTURE,
// clearing its lists.
void block_marks(Vst_Read& r, const Vst_Line& l) {
  if (l.line.find('{') != npos || l.has("MAG_STRUCTURE")) r.block_open = true;
  if (l.line.find('}') != npos || l.has("END_MAG_STRUCTURE")) {
    r.block_open = false;
    r.mag.k_vectors.clear();
    r.mag.symm.clear();
    r.mag.msym.clear();
  }
}

// BKG, BOX and CELL.
void frame_keywords(Vst_Read& r, const Vst_Line& l) {
  Vistrel_State& S = r.S;
  if (l.has("BKG")) read_rgba(l.line, l.after("BKG"), S.Scene.Background);
  if (l.has("BOX")) {
    Field_Reader f{l.line, l.after("BOX")};
    std::array<double, 6> b{};
    for (double& v : b) v = f.real();
    if (f.ok) {
      Set_Box_Limits(S, b[0], b[1], b[2], b[3], b[4], b[5]);
    } else {
      Reset_Box_Limits(S);
      report(r, "BOX");
    }
  }
  if (l.has("CELL")) {
    Field_Reader f{l.line, l.after("CELL")};
    const Vec3 len{f.real(), f.real(), f.real()};
    const Vec3 ang{f.real(), f.real(), f.real()};
    bool cell_ok = f.ok;
    if (cell_ok) {
      KSX_Crystal_Metrics::set_crystal_cell(len, ang, r.library_cell);
      // Numbers that close no cell are a wrong CELL line as much as a missing number: the cell
      // would have no volume or a NaN one, and every position and spherical moment drawn from it
      // would be garbage (a plainly wrong result).
      cell_ok = !KSX_Crystal_Metrics::Crys_Error;
    }
    if (cell_ok) {
      Set_Cell(S, len, ang);
      if (S.Scene.Cell) {
        S.Scene.Cell->hidden = l.hidden;
        S.Scene.Cell->multiple = l.has("MULTIPLE");
      }
    } else {
      Set_Cell(S, {10, 10, 10}, {90, 90, 90});
      report(r, "CELL");
    }
  }
}

// ATOM (outside the magnetic block), BOND, CONN and POLY.
void structure_keywords(Vst_Read& r, const Vst_Line& l) {
  Vistrel_State& S = r.S;
  const auto line_colour = [&] { return l.has_colour ? std::optional<RGBA>(r.colour) : std::nullopt; };
  if (l.has("ATOM") && !r.block_open) {
    Field_Reader f{l.line, l.after("ATOM")};
    const std::string label = f.text(10), element = f.text(2);
    const Vec3 x{f.real(), f.real(), f.real()};
    if (f.ok) {
      for (int i = 0; i < 3; ++i) {
        r.bounds[2 * i] = std::min(r.bounds[2 * i], x[i]);
        r.bounds[2 * i + 1] = std::max(r.bounds[2 * i + 1], x[i]);
      }
      if (!l.has_radius) r.radius = Element_Radius(element);
      Add_Atom(S, label, element, x, 0.5, r.radius, l.hidden, line_colour());
    } else {
      report(r, "ATOM");
    }
  }
  for (const char* kw : {"BOND", "CONN"}) {
    if (!l.has(kw)) continue;
    Field_Reader f{l.line, l.after(kw)};
    const bool conn = kw[0] == 'C';
    const std::string n1 = f.text(conn ? 2 : 10), n2 = f.text(conn ? 2 : 10);
    const double dmin = f.real(), dmax = f.real();
    if (conn && f.ok) S.Scene.Largest_Conn_Distance = std::max(S.Scene.Largest_Conn_Distance, dmax);
    if (!f.ok) {
      report(r, kw);
      continue;
    }
    if (!l.has_radius) r.radius = 1.0;
    if (conn)
      Add_Conn_Rule(S, n1, n2, dmin, dmax, r.radius, l.hidden, line_colour());
    else
      Add_Bond_Rule(S, n1, n2, dmin, dmax, r.radius, l.hidden, line_colour());
  }
  if (l.has("POLY")) {
    Field_Reader f{l.line, l.after("POLY")};
    const std::string label = f.text(10);
    if (f.ok)
      Add_Polyhedron(S, label, l.hidden, line_colour(), l.has("EDGE"), edge_colour_of(l), r.radius);
    else
      report(r, "POLY");
  }
}

// The lists of the magnetic block: LATTICE, the run of K (or KVECT) lines, SYMM and the run of
// MSYM lines of the last SYMM. True when a run took the line.
bool magnetic_lists(Vst_Read& r, const Vst_Line& l) {
  Magnetic_Symmetry& mag = r.mag;
  if (l.has("LATTICE")) {
    Field_Reader f{l.line, l.after("LATTICE")};
    const std::string s = f.text(1);
    if (f.ok) mag.lattice = s;
  }
  const char* k_key = l.has("K ") ? "K " : (l.has("KVECT") ? "KVECT" : nullptr);
  if (k_key != nullptr) {
    auto read_k = [&](const std::string& line, std::size_t from) {
      Field_Reader f{line, from};
      Vec3 k{f.real(), f.real(), f.real()};
      if (static_cast<int>(mag.k_vectors.size()) < max_list) mag.k_vectors.push_back(f.ok ? k : Vec3{});
    };
    const std::size_t len = k_key[1] == ' ' ? 1 : 5;
    read_k(l.line, l.at(k_key) + len);
    const char* run_key = len == 1 ? "K" : "KVECT";
    while (r.li + 1 < r.lines.size() && upper(r.lines[r.li + 1]).find(run_key) != npos) {
      ++r.li;
      read_k(r.lines[r.li], upper(r.lines[r.li]).find(run_key) + len);
    }
    return true;
  }
  if (l.has("SYMM")) {
    if (static_cast<int>(mag.symm.size()) < max_symm) {
      mag.symm.push_back(rest80(l.line, l.after("SYMM")));
      mag.msym.emplace_back();
    }
    r.msym_expected = true;
  }
  if (!l.has("MSYM") || !r.msym_expected || mag.msym.empty()) return false;
  mag.msym.back().push_back(rest80(l.line, l.at("MSYM")));
  while (r.li + 1 < r.lines.size() && upper(r.lines[r.li + 1]).find("MSYM") != npos) {
    ++r.li;
    if (static_cast<int>(mag.msym.back().size()) < max_list)
      mag.msym.back().push_back(rest80(r.lines[r.li], upper(r.lines[r.li]).find("MSYM")));
  }
  r.msym_expected = false;
  return true;
}

// MATOM: the magnetic symmetry handed over at the first one, then the pending magnetic atom.
void magnetic_atom(Vst_Read& r, const Vst_Line& l) {
  if (!r.matom_seen) Set_Magnetic_Symmetry(r.S, r.mag.lattice, r.mag.k_vectors, r.mag.symm, r.mag.msym);
  r.matom_seen = true;
  Field_Reader f{l.line, l.after("MATOM")};
  Magnetic_Atom& current = r.current;
  current = Magnetic_Atom{};
  current.label = f.text(10);
  current.type = f.text(2);
  current.xyz = {f.real(), f.real(), f.real()};
  // A failed MATOM also drops the SKP run of an earlier MATOM still waiting for its lines.
  r.skp_expected = f.ok;
  if (!f.ok) report(r, "MATOM");
  if (!l.has_colour) r.colour = Element_Colour(current.type);
  current.envelope = l.has("ENVELOP");
  current.edges = l.has("EDGE");
  const Vec3 ec = edge_colour_of(l);
  current.edge_colour = {ec[0], ec[1], ec[2], 1.0};
  if (l.has("ENVELOPCOL")) {
    RGBA c{};
    r.envelope_colour = read_rgba(l.line, l.after("ENVELOPCOL"), c) ? std::optional<RGBA>(c) : std::nullopt;
  }
}

// The run of SKP lines (a COLOR on a line of the run changes the colour of its records), then
// the magnetic atom created.
void skp_run(Vst_Read& r, const Vst_Line& l) {
  read_skp(r, l.line, l.after("SKP"));
  while (r.li + 1 < r.lines.size()) {
    const std::string& next = r.lines[r.li + 1];
    const std::string un = upper(next);
    if (un.find("COLOR") != npos) read_rgba(next, un.find("COLOR") + 5, r.colour);
    if (un.find("SKP") == npos) break;
    ++r.li;
    read_skp(r, next, un.find("SKP") + 3);
  }
  Magnetic_Atom& current = r.current;
  current.scale = r.scale;
  current.group = r.group_flag;
  current.envelope_colour = r.envelope_colour;
  current.radius = r.radius;
  Add_Magnetic_Atom(r.S, current);
  r.group_flag = false;
  r.scale = 1.0;
  r.skp_expected = false;
  r.envelope_colour.reset();
}

// One line of the file, its keywords in the reader's order.
void read_line(Vst_Read& r) {
  const std::string& line = r.lines[r.li];
  if (!line.empty() && (line[0] == '!' || line[0] == '#')) return;
  Vst_Line l{line, upper(line)};
  line_flags(r, l);
  if (r.view != nullptr) view_keywords(r, l);
  if (space_group_keywords(r, l)) return;
  block_marks(r, l);
  frame_keywords(r, l);
  structure_keywords(r, l);
  if (!r.block_open) return;
  if (magnetic_lists(r, l)) return;
  if (l.has("MATOM")) magnetic_atom(r, l);
  if (l.has("SKP") && r.skp_expected) skp_run(r, l);
}

}  // namespace

bool Read_Vst_File(Vistrel_State& S, const std::string& name, Quaternion* view) {
  Vst_Read r{S, name, view, S.Files.Read_Colour, S.Files.Library_Cell};
  if (!start_read(r)) return false;
  for (r.li = 0; r.li < r.lines.size(); ++r.li) read_line(r);
  const auto& b = r.bounds;
  if (S.Scene.Molecule_Mode) Set_Box_Limits(S, b[0], b[1], b[2], b[3], b[4], b[5]);
  return true;
}

}  // namespace vistrel
