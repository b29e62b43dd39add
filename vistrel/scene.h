// The scene of the structure viewer: vector helpers, element defaults, the cell, the view box and
// the space group, the atom list with the equivalent positions of every atom, the bond rules
// with the bonds they find, the magnetic block as read, and the reader of .vzm and KXF files.
// The data live in the run's state (vistrel/state.h), passed to the routines that use them; the
// scene is freed and rebuilt when a file is read.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace vistrel {

struct Vistrel_State;  // vistrel/state.h

using Vec3 = std::array<double, 3>;
using RGBA = std::array<double, 4>;

// ---- Vector helpers ----
double Vec3_Norm(const Vec3& v);
double Vec3_Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3_Cross_sp(const Vec3& a, const Vec3& b);
Vec3 Vec3_Normalize(const Vec3& v);
// (length, azimuth, elevation), angles in degrees.
Vec3 Vec3_Spherical_Angles(const Vec3& v);

// ---- Element defaults ----
RGBA Element_Colour(const std::string& symbol);
double Element_Radius(const std::string& symbol);

// ---- Cell, view box and space group ----
struct Viewer_Cell {
  Vec3 lengths{};
  Vec3 angles{};
  double volume = 0.0;
  std::array<Vec3, 3> M{};  // M[i] = column i: fractional to Cartesian, x along a
  RGBA colour{0.5, 0.5, 0.5, 1.0};
  double line_width = 1.45;
  bool hidden = false;
  bool multiple = false;
};

// The axes a, b, c drawn from a fractional position; created with the cell.
struct Viewer_Axes {
  Vec3 position{-0.3, -0.3, -0.3};
  double length = 2.0;  // Angstrom
  bool hidden = false;
};

void Set_Box_Limits(Vistrel_State& S, double xmin, double xmax, double ymin, double ymax, double zmin, double zmax);
void Reset_Box_Limits(Vistrel_State& S);
// False, the cell kept, unless every length and angle is positive.
bool Set_Cell(Vistrel_State& S, const Vec3& lengths, const Vec3& angles);
// False when the symbol (or the generators) gives no group: P 1 is then set.
bool Set_Viewer_Space_Group(Vistrel_State& S, const std::string& symbol, const std::vector<std::string>* generators = nullptr,
                            std::optional<int> n = std::nullopt);
void Reset_Space_Group(Vistrel_State& S);
Vec3 Frac_To_Cart(Vistrel_State& S, const Vec3& v);
std::vector<Vec3> Frac_To_Cart_Array(Vistrel_State& S, const std::vector<Vec3>& v);
// The lattice translation (i, j, k) in Cartesian coordinates ((i, j, k) without a cell).
Vec3 Lattice_To_Cart(Vistrel_State& S, int i, int j, int k);
// The two points where the line through p parallel to each axis whose flag is non-zero meets
// the box limits, in elements 2 n and 2 n + 1 for axis n; zero for the other axes.
std::array<Vec3, 6> Box_Crossing_Points(Vistrel_State& S, const Vec3& p, const Vec3& flags);
// The default box when no box limits are held.
void Ensure_Box(Vistrel_State& S);
bool Inside_Box(Vistrel_State& S, const Vec3& p);

// ---- Atoms ----
struct Atom_Node {
  std::string label;    // at most 10 characters
  std::string element;  // at most 2 characters
  double radius = 1.0;
  double size2 = 0.5;
  RGBA colour{};
  Vec3 xyz{};
  bool colour_from_element = true;
  std::vector<Vec3> positions;  // fractional, each in [0, 1) (MOLECULE mode: as given)
  bool hidden = false;
};

void Add_Atom(Vistrel_State& S, const std::string& label, const std::string& element, const Vec3& xyz, double size2,
              double radius, bool hidden, const std::optional<RGBA>& colour);
void Delete_Atom(Vistrel_State& S, int n);
void Free_Atoms(Vistrel_State& S);
void Set_All_Atoms_Hidden(Vistrel_State& S, bool flag);
void Set_Hydrogen_Hidden(Vistrel_State& S, bool flag);
// Fills node from the values given, with the positions generated from group.
void Generate_Positions(Vistrel_State& S, Atom_Node& node, const std::string& label, const std::string& element,
                        const Vec3& xyz, double size2, double radius, const RGBA& colour,
                        const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group);
void Regenerate_Positions(Vistrel_State& S, Atom_Node& node, const KSX_Crystallographic_Symmetry::SpaceGroup_Type& group);
std::vector<Atom_Node> Select_Atoms_By_Label(Vistrel_State& S, const std::string& name);
std::vector<Atom_Node> Select_Atoms_By_Element(Vistrel_State& S, const std::string& symbol);
// Every copy of the atom's positions over the lattice translations of the box that falls inside
// it (MOLECULE mode: its one position), in drawing order.
std::vector<Vec3> Atom_Sites_In_Box(Vistrel_State& S, const Atom_Node& node);

// ---- Bonds ----
struct Bond {
  Vec3 start{}, end{};  // fractional
};
struct Bond_Group {
  RGBA colour1{}, colour2{};
  std::vector<Bond> bonds;
};
std::vector<Bond_Group> Find_Bonds(Vistrel_State& S, const std::vector<Atom_Node>& first, const std::vector<Atom_Node>& second,
                                   double dmin, double dmax, bool by_element,
                                   const std::optional<RGBA>& rule_colour);

struct Bond_Rule {
  std::string name1, name2;
  bool by_element = false;  // CONN rule
  double dmin = 0.0, dmax = 0.0, radius = 1.0;
  bool hidden = false;
  std::optional<RGBA> colour;
  std::vector<Bond_Group> groups;
};
void Add_Bond_Rule(Vistrel_State& S, const std::string& label1, const std::string& label2, double dmin, double dmax,
                   double radius, bool hidden, const std::optional<RGBA>& colour);
void Add_Conn_Rule(Vistrel_State& S, const std::string& el1, const std::string& el2, double dmin, double dmax,
                   double radius, bool hidden, const std::optional<RGBA>& colour);
void Free_Bond_Rules(Vistrel_State& S);

// Bond groups of the rules whose first name is label and whose second name differs from it.
std::vector<Bond_Group> Gather_Centre_Bonds(Vistrel_State& S, const std::string& label, bool& found);

// ---- Convex hull ----
// The faces of the hull (vertices counter-clockwise seen from outside, Cartesian) and the edges
// between faces that are not coplanar, as the hull module builds them (vistrel/hull.h). error:
// the construction stopped with no hull; message: the module's message (a coplanar set is
// recorded there and still gives its flat hull).
struct Hull_Result {
  std::vector<std::array<Vec3, 3>> faces;
  std::vector<std::array<Vec3, 2>> edges;
  bool error = false;
  std::string message = "No error in chull3D";
};
Hull_Result chull3D(Vistrel_State& S, const std::vector<Vec3>& points);

// ---- Coordination polyhedra ----
struct Polyhedron_Centre {
  RGBA face_colour{};
  Vec3 edge_colour{};
  double edge_width = 1.0;
  bool edges = true;
  int nvert = 0;
  std::vector<Vec3> positions;              // fractional
  std::vector<std::vector<Vec3>> vertices;  // per position, fractional
  std::vector<Hull_Result> hulls;           // per position, Cartesian
};
struct Polyhedron_Rule {
  std::string label;
  bool hidden = false;
  std::vector<Polyhedron_Centre> centres;
};
bool Build_Polyhedra(Vistrel_State& S, const std::string& label, const std::optional<RGBA>& colour, bool edges,
                     const Vec3& edge_colour, double edge_width, std::vector<Polyhedron_Centre>& centres);
void Add_Polyhedron(Vistrel_State& S, const std::string& label, bool hidden, const std::optional<RGBA>& colour, bool edges,
                    const Vec3& edge_colour, double edge_width);
void Free_Polyhedra(Vistrel_State& S);
// Removes polyhedron rule n (1-based); nothing when n is past the end.
void Delete_Polyhedron(Vistrel_State& S, int n);

// ---- Magnetic block (as read) ----
struct Skp_Record {
  int ik = 0, is = 0;
  std::array<Vec3, 2> parts{};  // real and imaginary parts along a, b, c
  double phase = 0.0;
  RGBA colour{};
};
struct Magnetic_Atom {
  std::string label, type;
  Vec3 xyz{};
  std::vector<Skp_Record> skp;
  double scale = 1.0;
  bool group = false, envelope = false, edges = false;
  std::optional<RGBA> envelope_colour;
  RGBA edge_colour{};
  double radius = 1.0;
  bool hidden = false;  // the display bar's "Hide moments"
};
struct Magnetic_Symmetry {
  std::string lattice;
  std::vector<Vec3> k_vectors;
  std::vector<std::string> symm;
  std::vector<std::vector<std::string>> msym;  // msym[i] = the MSYM texts of SYMM i
};
void Set_Magnetic_Atoms_Hidden(Vistrel_State& S, bool flag);
// Replaces the whole magnetic-symmetry record; msym[s] holds the MSYM texts of SYMM s.
void Set_Magnetic_Symmetry(Vistrel_State& S, const std::string& lattice, const std::vector<Vec3>& k_vectors,
                           const std::vector<std::string>& symm,
                           const std::vector<std::vector<std::string>>& msym);
void Free_Magnetic_Symmetry(Vistrel_State& S);
// Appends the magnetic atom at the tail of the list.
void Add_Magnetic_Atom(Vistrel_State& S, const Magnetic_Atom& atom);
void Free_Magnetic_Atoms(Vistrel_State& S);
// Removes magnetic atom n (1-based); nothing when n is past the end.
void Delete_Magnetic_Atom(Vistrel_State& S, int n);

// ---- Reader ----
// Reads a .vzm or KXF file into the scene; view is replaced by the file's orientation when
// given. Returns false when the file cannot be opened. Lines whose keyword fields cannot be read
// are passed over as the format says and reported in Read_Messages ("NAME, line N: ...").
using Quaternion = std::array<double, 4>;  // w, x, y, z
bool Read_Vst_File(Vistrel_State& S, const std::string& name, Quaternion* view = nullptr);

Quaternion Quat_Multiply(const Quaternion& a, const Quaternion& b);
// The 4 x 4 rotation matrix of the unit quaternion q, stored column by column.
std::array<double, 16> Quat_To_Matrix(const Quaternion& q);
Quaternion Quat_From_Angle_Axis(double angle_degrees, const Vec3& axis);
// v turned by the unit quaternion q: the vector part of q (0, v) q*, written back into v.
void Quat_Rotate_Vector(const Quaternion& q, Vec3& v);

}  // namespace vistrel

namespace vistrel {

// ---- Writer ----
// Saves the scene as a .vzm file (through a temporary file renamed into place); a refusal or a
// failure raises Save_Error and leaves its text in Save_Message, and the earlier file stays.
void Write_Vst_File(Vistrel_State& S, const std::string& name, const Quaternion& view);
// The groups of lines of the file, each on the open unit: ATOM lines, BOND and CONN lines, the
// magnetic block between its braces (always written) and POLY lines.
void Write_Atom_Records(Vistrel_State& S, int unit);
void Write_Bond_Records(Vistrel_State& S, int unit);
void Write_Magnetic_Block(Vistrel_State& S, int unit);
void Write_Poly_Records(Vistrel_State& S, int unit);
// Angle in degrees and axis of a rotation quaternion (the axis unchanged for a null rotation).
void Quat_To_Angle_Axis(const Quaternion& q, double& angle, Vec3& axis);

}  // namespace vistrel

namespace vistrel {

// ---- Moments ----
// One moment at a site of a magnetic atom: the site (fractional) and the moment in Bohr
// magnetons, Cartesian, from the Fourier coefficients of every propagation vector:
// m = sum over the terms of Re[S(p) exp(-2 pi i (k.t + phase))], S(p) the coefficient turned by
// the magnetic operator of position p, t the lattice translation of the site.
struct Moment_Site {
  int position = 0;          // 1-based equivalent position of the atom
  Vec3 position_xyz{};       // that position, reduced into the cell
  std::array<int, 3> translation{};
  Vec3 site{};               // position + translation
  std::vector<Vec3> terms;   // the moment of every term, components along a, b, c
  Vec3 crystal{};            // their sum, along a, b, c
  Vec3 moment{};             // the sum, Cartesian
  RGBA colour{};
  // With the envelope flag: the moment over one phase cycle, 201 points closing on the first
  // (Cartesian, in magnetons; the tip's curve once scaled like the arrow).
  std::vector<Vec3> envelope;
};
// The sites of the magnetic atom at its position and its centring translations inside the box.
// positions, when given, receives every position of the atom in order (number, coordinates),
// also those with no translation inside the box.
std::vector<Moment_Site> Magnetic_Moments(Vistrel_State& S, const Magnetic_Atom& atom,
                                          std::vector<std::pair<int, Vec3>>* positions = nullptr);
// The listing of the magnetic structure with the moment of every magnetic atom in the box,
// written to the open text unit.
void List_Magnetic_Structure(Vistrel_State& S, int unit);

// ---- Render pass ----
// Draws the scene into the current OpenGL target of the windowing layer (width x height pixels):
// background, cell edges, atoms, bonds, polyhedra and moments, turned by view about the box
// centre, and swaps the buffers.
void Render_Scene(Vistrel_State& S, const Quaternion& view, int width, int height);

// The drawing state of the render pass (depth test, normalised normals, lighting).
void Init_GL_State();
// The rotation matrix R of the view (column order), rebuilt from the view quaternion by each
// render pass; Init_View_Matrices makes it the identity.
void Init_View_Matrices(Vistrel_State& S);

// The display lists of the render pass: every atom, bond rule, polyhedron rule and magnetic atom
// owns a list compiled from its data (again only when that data, the box or the cell changed),
// and each kind has a master list calling the lists of its visible objects in list order.
enum class List_Kind { Atoms, Bonds, Polyhedra, Moments };
struct Kind_Display_Lists {
  int master = 0;
  std::vector<int> master_calls;  // the object lists the master list calls
  std::vector<int> objects;       // the list of each object, in list order
  int compiled = 0, master_compiled = 0;  // compilations so far
};
Kind_Display_Lists Display_Lists(Vistrel_State& S, List_Kind kind);
// Each compiles the master list of its kind again from the lists of the visible objects.
void Rebuild_Atom_Master_List(Vistrel_State& S);
void Rebuild_Bond_Master_List(Vistrel_State& S);
void Rebuild_Polyhedra_Master_List(Vistrel_State& S);
void Rebuild_Magnetic_Master_List(Vistrel_State& S);
// Each compiles the list of every object of its kind again.
void Rebuild_All_Atom_Lists(Vistrel_State& S);
void Rebuild_Bond_Lists(Vistrel_State& S);
void Rebuild_All_Polyhedra(Vistrel_State& S);
void Rebuild_Magnetic_Lists(Vistrel_State& S);

}  // namespace vistrel

namespace vistrel {

// ---- Editing the scene from the dialogs ----
// Atom n (1-based) as stored; without such an atom the values a dialog offers for a new one.
struct Atom_Info {
  std::string label = "???       ", element = "??";
  Vec3 xyz{};
  double size2 = 0.0, radius = 1.0;
  bool hidden = false;
  RGBA colour{0.0, 0.0, 0.0, 0.0};
  int positions = 0;
  bool colour_from_element = true;
};
Atom_Info Get_Atom(Vistrel_State& S, int n);
// What Set_Atom changes: the fields given; reset_colour takes the element's colour again.
struct Atom_Edit {
  std::optional<std::string> label, element;
  std::optional<Vec3> xyz;  // stored unchanged, the positions regenerated
  std::optional<double> size2, radius;
  std::optional<bool> hidden;
  std::optional<RGBA> colour;
  bool reset_colour = false;
};
void Set_Atom(Vistrel_State& S, int n, const Atom_Edit& edit);
// "El Label" of every atom in 13 characters, then "-New atom-".
std::vector<std::string> Atom_Name_List(Vistrel_State& S);

struct Bond_Rule_Info {
  std::string name1 = "???       ", name2 = "???       ";
  double dmin = 0.0, dmax = 2.0, radius = 1.0;
  bool by_element = true, own_colour = false, hidden = false;
  RGBA colour{1.0, 1.0, 1.0, 1.0};
};
Bond_Rule_Info Get_Bond_Rule(Vistrel_State& S, int n);
void Delete_Bond_Rule(Vistrel_State& S, int n);
void Set_Bond_Rules_Hidden(Vistrel_State& S, bool flag);
// "name1--name2" of every rule in 22 characters, then "-New bond-".
std::vector<std::string> Bond_Rule_Names(Vistrel_State& S);

// When the space group changed: the positions of every atom generated again, the flag cleared.
void Apply_Group_Change(Vistrel_State& S);

void Add_K_Vector(Vistrel_State& S, const Vec3& k);
void Remove_K_Vector(Vistrel_State& S, int n);
void Replace_K_Vector(Vistrel_State& S, int n, const Vec3& k);

// ---- Graphics settings: quadric resolution, lamp, material, moment arrows ----
struct Graphics_Settings {
  int sphere_slices = 20, bond_slices = 20, arrow_slices = 20;
  int chosen_slices = 20;
  bool high_quality = true;
  int shininess = 80;
  Vec3 specular{1.0, 1.0, 1.0};
  Vec3 light_position{0.0, 0.0, 50.0};
  Vec3 light_diffuse{0.9, 0.9, 0.9};
  double shaft_length = 0.7, head_radius = 0.27, shaft_radius = 0.07;
};
void Set_Graphic_Quality(Vistrel_State& S, int n);
void Set_Low_Quality(Vistrel_State& S);
void Set_High_Quality(Vistrel_State& S);
void Set_Arrow_Head_Length(Vistrel_State& S, int n);
void Set_Arrow_Head_Radius(Vistrel_State& S, int n);
void Set_Arrow_Shaft_Radius(Vistrel_State& S, int n);

}  // namespace vistrel

namespace vistrel {

// ---- Mouse geometry of the view: trackball, zoom and pan ----
// The point of the virtual trackball under the pixel (x, y) of a width x height area (y down).
Vec3 Trackball_Point(int x, int y, int width, int height);
// The rotation turning p0 into p1 on the trackball, 112.5 degrees per unit of their distance.
Quaternion Trackball_Rotation(const Vec3& p0, const Vec3& p1);
void Pan_View(Vistrel_State& S, int x0, int y0, int x1, int y1);

}  // namespace vistrel
