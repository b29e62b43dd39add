// Scene model of the OpenGL views: what a program draws in three dimensions, recorded as
// operations (primitives, quadrics, text, colours, materials, lights, matrix operations, calls
// of display lists) that a backend replays (Qt: fixed-function OpenGL) and tests read back.
// Display lists are compiled, called, replaced and deleted as in OpenGL 1.1; they are shared by
// every view of the program, as the lists of one context group are. Matrices are 4x4 in the
// column order OpenGL keeps them.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

struct Colour4 {
  double r = 0, g = 0, b = 0, a = 1;
  bool operator==(const Colour4&) const = default;
};

// 4x4 matrix; m[col * 4 + row].
struct Mat4 {
  std::array<double, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double at(int row, int col) const { return m[col * 4 + row]; }
  double& at(int row, int col) { return m[col * 4 + row]; }
  Vec3 point(Vec3 p) const;      // w = 1, divided by the resulting w
  Vec3 direction(Vec3 d) const;  // w = 0
  std::array<double, 4> apply(const std::array<double, 4>& v) const;

  static Mat4 translation(double x, double y, double z);
  static Mat4 rotation(double degrees, double x, double y, double z);  // about the axis (x, y, z)
  static Mat4 scaling(double x, double y, double z);
  static Mat4 ortho(double left, double right, double bottom, double top, double near, double far);
  static Mat4 frustum(double left, double right, double bottom, double top, double near, double far);
  static Mat4 perspective(double fovy_degrees, double aspect, double near, double far);
  static Mat4 look_at(Vec3 eye, Vec3 target, Vec3 up);
};
Mat4 operator*(const Mat4& a, const Mat4& b);

enum class Gl_Primitive { Points, Lines, Line_Strip, Line_Loop, Triangles, Triangle_Strip, Triangle_Fan, Quads, Quad_Strip, Polygon };

// Capabilities of enable and disable; lights are Gl_Light0 + i (i = 0..7).
inline constexpr int Gl_Lighting = 1;
inline constexpr int Gl_Depth_Test = 2;
inline constexpr int Gl_Blend = 3;  // source alpha, one minus source alpha
inline constexpr int Gl_Line_Smooth = 4;
inline constexpr int Gl_Normalize = 5;
inline constexpr int Gl_Cull_Face = 6;
inline constexpr int Gl_Colour_Material = 7;
inline constexpr int Gl_Light0 = 100;

// Attribute groups of push and pop of attributes, as OpenGL numbers them; the groups not listed
// hold nothing the model keeps.
inline constexpr int Gl_Current_Bit = 0x1;       // colour
inline constexpr int Gl_Point_Bit = 0x2;         // point size
inline constexpr int Gl_Line_Bit = 0x4;          // line width, line smoothing
inline constexpr int Gl_Polygon_Bit = 0x8;       // face culling
inline constexpr int Gl_Lighting_Bit = 0x40;     // materials, lights, shade model, lighting and lights on/off
inline constexpr int Gl_Depth_Buffer_Bit = 0x100;  // depth test
inline constexpr int Gl_Transform_Bit = 0x1000;  // normalisation
inline constexpr int Gl_Enable_Bit = 0x2000;     // every capability on/off
inline constexpr int Gl_Colour_Buffer_Bit = 0x4000;  // clear colour, blending
inline constexpr int Gl_All_Attrib_Bits = -1;

enum class Gl_Face { Front, Back, Front_And_Back };
enum class Gl_Material_Param { Ambient, Diffuse, Ambient_And_Diffuse, Specular, Emission, Shininess };
enum class Gl_Light_Param { Ambient, Diffuse, Specular, Position };

enum class Gl_Op_Kind {
  Shape,      // a begin/end block: primitive, vertices, per-vertex normals; per-vertex colours only
              // when the block set a colour (else the colour current where it is drawn)
  Sphere,     // v[0] radius; slices, stacks; centred on the origin
  Cylinder,   // v[0] base radius, v[1] top radius, v[2] height along +z; slices, stacks (a cone when a radius is 0)
  Disk,       // v[0] inner, v[1] outer radius in the z = 0 plane; slices, loops (stacks)
  Text,       // a label anchored at the origin; index 0 left, 1 centred, 2 right of it
  Colour,     // v: r, g, b, a
  Material,   // face, material param, v
  Light,      // index, light param, v (a position is taken through the model-view matrix)
  Line_Width, // v[0]
  Point_Size, // v[0]
  Enable,     // capability
  Disable,    // capability
  Shade_Model,  // index 1 smooth, 0 flat
  Push_Matrix,
  Pop_Matrix,
  Load_Identity,
  Translate,  // v: x, y, z
  Rotate,     // v: angle in degrees, axis x, y, z
  Scale,      // v: x, y, z
  Mult_Matrix,
  Push_Attrib,  // index: the attribute groups (Gl_*_Bit)
  Pop_Attrib,
  Call_List,  // list
  Clear_Colour,  // v: r, g, b, a
  Clear,
};

struct Gl_Op {
  Gl_Op_Kind kind = Gl_Op_Kind::Shape;
  Gl_Primitive primitive = Gl_Primitive::Points;
  std::vector<Vec3> vertices, normals;  // Shape: one normal per vertex, and one colour (or none)
  std::vector<Colour4> colours;
  std::array<double, 4> v{0, 0, 0, 0};
  int slices = 0, stacks = 0;
  int list = 0;   // Call_List
  int index = 0;  // capability, light number, shade model
  bool inward = false;  // quadric normals point inward
  Gl_Face face = Gl_Face::Front;
  Gl_Material_Param material = Gl_Material_Param::Diffuse;
  Gl_Light_Param light = Gl_Light_Param::Diffuse;
  Mat4 matrix;  // Translate, Rotate, Scale, Mult_Matrix: the matrix multiplied on
  std::string text;
};

struct Gl_Material {
  Colour4 ambient{0.2, 0.2, 0.2, 1}, diffuse{0.8, 0.8, 0.8, 1}, specular{0, 0, 0, 1}, emission{0, 0, 0, 1};
  double shininess = 0;
  bool operator==(const Gl_Material&) const = default;
};

struct Gl_Light {
  Colour4 ambient{0, 0, 0, 1}, diffuse{0, 0, 0, 1}, specular{0, 0, 0, 1};
  std::array<double, 4> position{0, 0, 1, 0};  // in the frame of the camera's view (model-view applied)
  bool operator==(const Gl_Light&) const = default;
};

// The attributes that push and pop of attributes save and restore.
struct Gl_Attributes {
  std::vector<int> enabled;  // sorted capabilities that are on
  Colour4 colour{1, 1, 1, 1};
  Gl_Material front, back;
  std::array<Gl_Light, 8> lights;
  double line_width = 1, point_size = 1;
  bool smooth = true;
  Colour4 clear_colour{0, 0, 0, 0};
  bool on(int cap) const;
  void set(int cap, bool on);
  bool operator==(const Gl_Attributes&) const = default;
};

struct Gl_State {
  Gl_Attributes attr;
  std::vector<Mat4> matrices{Mat4{}};  // model-view stack, top last
  std::vector<std::pair<int, Gl_Attributes>> saved;  // pushed attributes with their groups
  Gl_State();
};

struct Gl_List {
  std::vector<Gl_Op> ops;
};

using Gl_Lists = std::map<int, Gl_List>;

// A drawable operation met by a walk, with the model-view matrix and the attributes in force;
// op points into the operations walked, which must outlive the item.
struct Gl_Item {
  const Gl_Op* op = nullptr;
  Mat4 matrix;           // model-view
  Gl_Attributes attr;
  int list = 0;          // the innermost list it was drawn from (0: the frame itself)
  Vec3 centre() const { return matrix.point({0, 0, 0}); }
  std::vector<Vec3> vertices() const;  // Shape: its vertices through the matrix
  // The colour it shows: the front diffuse material when lit, else the current colour.
  Colour4 colour() const;
};

// Walks ops from state, carrying out the state and matrix operations and calling the lists that
// exist (at most 64 deep, as OpenGL nests them); draw receives every Shape, Sphere, Cylinder,
// Disk, Text and Clear. Returns the state at the end.
Gl_State gl_walk(Gl_State state, const std::vector<Gl_Op>& ops, const Gl_Lists& lists,
                 const std::function<void(const Gl_Item&)>& draw);

enum class Gl_Projection { Orthographic, Perspective };

// The camera of a view: a projection (orthographic box or perspective), an observer looking at
// a target, a rotation of the scene about the target, a translation in the frame of the view,
// a zoom (magnification) and the viewport in pixels of the view (zero size: the whole view).
struct Camera {
  Gl_Projection projection = Gl_Projection::Orthographic;
  double left = -1, right = 1, bottom = -1, top = 1, near = -1, far = 1;  // orthographic box
  double fovy = 45, aspect = 0;  // perspective: aspect 0 takes the viewport's
  bool look = false;             // observer set; else the view matrix starts as the identity
  Vec3 eye{0, 0, 1}, target{0, 0, 0}, up{0, 1, 0};
  Mat4 rotation;
  Vec3 translation;
  double zoom = 1;
  int vx = 0, vy = 0, vw = 0, vh = 0;  // viewport, origin at the lower left corner (OpenGL's)

  // The viewport actually used in a view of width x height pixels.
  std::array<int, 4> viewport(int width, int height) const;
  Mat4 projection_matrix(int width, int height) const;
  Mat4 view_matrix() const;
  // Pixel position (x right, y down from the top left corner of the view) and depth (0 near,
  // 1 far) of a point of the scene; nullopt when it lies behind a perspective observer.
  std::optional<Vec3> project(Vec3 p, int width, int height) const;
};

// A frame: the operations from the state in force when it began, up to its buffer swap.
struct Gl_Frame {
  Gl_State start;
  std::vector<Gl_Op> ops;
};

// What one OpenGL view (a window's or an off-screen image's) shows: its last frame and camera.
struct Gl_Scene {
  Camera camera;
  Gl_Frame frame;
  int frames = 0;  // buffer swaps so far
  // The background: the clear colour of the frame's last clear (else the one it began with).
  Colour4 background(const Gl_Lists& lists) const;
  // The drawn items of the frame.
  std::vector<Gl_Item> items(const Gl_Lists& lists) const;
};

// The drawn items of one list called under the identity (tests count a list's spheres so).
std::vector<Gl_Item> gl_list_items(const Gl_Lists& lists, int list);

// Triangle meshes of the quadrics, in their own frames: sphere about the origin (stacks from -z
// to +z), cylinder or cone from z = 0 to z = height, disk in the z = 0 plane facing +z (-z when
// inward). Normals point outward unless inward.
struct Gl_Mesh {
  std::vector<Vec3> positions, normals;
  std::vector<std::array<int, 3>> triangles;
};
Gl_Mesh gl_sphere_mesh(double radius, int slices, int stacks);
Gl_Mesh gl_cylinder_mesh(double base, double top, double height, int slices, int stacks, bool inward);
Gl_Mesh gl_disk_mesh(double inner, double outer, int slices, int loops, bool inward);

// The program's OpenGL recorder: operations go into the list being compiled or else into the
// frame in progress, which a buffer swap hands to the view selected as target.
struct Gl_Recorder {
  Gl_Lists lists;
  std::vector<int> reserved;   // names handed out by gen_lists and not yet compiled or deleted
  int compiling = 0;           // list being compiled (0 none)
  bool execute = false;        // compile and execute
  Gl_List compiled;
  std::vector<Gl_Op> pending;  // the frame in progress
  Gl_State pending_start, live;
  Camera camera;               // camera of the frame in progress
  bool in_shape = false;
  bool shape_coloured = false;  // the block in progress set a colour
  Gl_Op shape;
  Vec3 normal{0, 0, 1};
  Colour4 colour{1, 1, 1, 1};  // the current colour as far as the recorder knows
  Colour4 colour_before;       // the current colour where the block in progress began

  // Appends an operation (to the list being compiled and, when executed, to the frame).
  void add(Gl_Op op);
  int gen_lists(int n);  // first of n consecutive names neither in use nor handed out (0 when n < 1)
  void new_list(int id, bool execute_too);
  bool end_list();       // false when no list was being compiled
  void delete_lists(int first, int n);
  bool is_list(int id) const { return lists.count(id) != 0; }
  void begin(Gl_Primitive p);
  void vertex(double x, double y, double z);
  void set_normal(double x, double y, double z);
  void set_colour(const Colour4& c);
  void end();
  // Ends the frame in progress; the next starts from the state the frame left.
  Gl_Frame take_frame();
  void reset();
};

inline Gl_Recorder Gl;

// One line describing an operation (tests and the scripted records read it).
std::string describe(const Gl_Op& op);
// Counts of the drawn kinds of a list's own operations ("2 spheres, 1 lines").
std::string describe_list(const Gl_List& list);

}  // namespace platform
