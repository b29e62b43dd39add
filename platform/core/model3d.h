// The kit's 3-D model store: a model of vertices and polygon facets with numbered materials,
// solids of revolution and 3-D texts placed by a model transformation, shown from an observer
// with a light by one of six render methods. Rendering turns the model into a frame of the
// OpenGL scene model (platform/core/gl_scene.h).
#pragma once

#include <string>
#include <vector>

#include "platform/core/gl_scene.h"

namespace platform {

// Render methods.
inline constexpr int Render_Wireframe = 0;
inline constexpr int Render_Hidden_Lines = 1;
inline constexpr int Render_Solid_Unlit = 2;
inline constexpr int Render_Flat = 3;
inline constexpr int Render_Gouraud = 4;
inline constexpr int Render_Phong = 5;  // drawn as Gouraud shading

struct Model_Facet {
  std::vector<int> vertices;  // 0-based numbers into the model's vertices
  int material = 1;
};

struct Model_Text {
  Mat4 place;
  std::string text;
  int justify = 0;  // 0 left, 1 centred, 2 right
  int material = 1;
};

struct Model_Store {
  std::vector<Vec3> vertices;
  std::vector<Model_Facet> facets;
  std::vector<Model_Text> texts;
  std::vector<int> materials = std::vector<int>(31, 0);  // RGB of materials 0..30, red in the lowest byte
  int vertex_capacity = 0, facet_capacity = 0;
  int colour = 0;     // current colour: edge lines
  int material = 1;   // current material
  int justify = 0;
  Mat4 transform;     // model transformation of what is added next
  Vec3 light{0, 10, 10}, observer{0, 0, 20}, target{0, 0, 0};
  Mat4 view_rotation;  // turns the model about the origin before it is seen
  int background = 192 | (192 << 8) | (192 << 16);
  bool full = false;   // a capacity was exceeded: what did not fit was dropped

  void start(int vertex_capacity, int facet_capacity, int material_count);
  // Appends vertices (through the model transformation); false when the capacity is exceeded.
  bool add_vertices(const std::vector<Vec3>& points);
  // A facet of 1-based vertex numbers (a closing repeat of the first is dropped), in the
  // current material; false for a number outside the model or beyond the capacity.
  bool add_facet(const std::vector<int>& numbers);
  // A solid of revolution about the local y axis: profile points (radius, position along y),
  // turned in segments steps; each pair of neighbouring profile points gives a band of facets.
  bool add_revolution(const std::vector<std::pair<double, double>>& profile, int segments);
  void add_text(const std::string& text);
  void set_material(int n, int rgb);
};

// Writes the frame that shows the model by method into the recorder: camera (perspective from
// the observer looking at the target, y up, the view rotation about the target), light 0 at
// the light position, facets and texts.
void render_model(const Model_Store& m, int method, Gl_Recorder& gl);

}  // namespace platform
