// The map plot window of the windowed Fourier program: its state (plot kind, contour levels,
// overlays, the iso-surface mesh), the redraws of the contour kinds and of the iso-surface, the
// commands of its two toolbars, the exports and the small geometry routines they share.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace ombrel {

struct Ombrel_Job;

// Commands of the plot window's toolbars.
namespace Plot_Cmd {
inline constexpr int Background = 40002, Foreground = 40003, Show_All = 40004, Perspective = 40006;
inline constexpr int Pointer = 40030, Atoms = 40032, Exit = 40033, Next_View = 40034, Limits = 40035;
inline constexpr int Layer_Up = 40036, Layer_Down = 40037, Plane = 40038;
inline constexpr int Print = 40040, Metafile = 40041, Postscript = 40042, Ascii = 40043;
inline constexpr int Reset = 40044, Levels = 40047, Add_Layers = 40048, Legends = 40049;
inline constexpr int Contour_2D = 40072, Fill_Contour_2D = 40074, Contour_3D = 40075, Isosurface = 40076;
}  // namespace Plot_Cmd

inline constexpr int Plot_Toolbar_1 = 30102, Plot_Toolbar_2 = 30103;
inline constexpr int Limits_Dialog = 110, Levels_Dialog = 114, Iso_Level_Dialog = 120, Iso_Limits_Dialog = 121;

// Contour levels of the 2-D and 3-D contour kinds (styles are the level styles of the colour
// settings).
struct Contour_Levels {
  int n_levels = 20;
  bool use_sigma = false;
  bool user_limits = false;
  double density_min = 0, density_max = 0;
  double sigma_min = 0, sigma_max = 0;  // density units
  std::array<double, 20> levels{};
  std::array<std::string, 20> labels{};
  bool legends = false;
  bool user_set_defined = false;  // a user colour set was saved in this run
};

// One atom of the overlay: label and fractional position of an atom of the cell.
struct Overlay_Atom {
  std::string label;
  std::array<double, 3> x{};
};

// State of the plot window beside the view of the section.
struct Plot_State {
  int Plot_Kind = 1;  // 1 lines, 2 filled, 3 contour surface, 4 iso-surface
  int bitmap = 0;
  int background_colour = 0;
  int foreground_colour = 0xFFFFFF;
  bool pointer_mode = false, overlay = false, overlay_peaks = false, plane_mode = false;
  double azimuth = -90, elevation = 22.5;
  int button = 0;
  double last_x = 0, last_y = 0;
  bool atoms_expanded = false;
  std::vector<Overlay_Atom> expanded_atoms;  // every atom of the cell, made at the first overlay
  // Export names, kept between uses.
  std::string ascii_file;
};

// The section geometry of the current view (rectangular sections).
struct Section_Geometry {
  int h = 0, v = 1, d = 2;  // axes 0 x, 1 y, 2 z
  double hmin = 0, hmax = 1, vmin = 0, vmax = 1, dmin = 0, dmax = 1;
  double dh = 1, dv = 1, dd = 1;
  int Nh = 1, Nv = 1, Nd = 1;  // interval counts
  int layer = 1;
  // Oblique (Cartesian) form: the corners c1 (hmin, vmin), c2 (hmin, vmax), c3 (hmax, vmax),
  // c4 (hmax, vmin) at the layer's depth in Cartesian plot coordinates, their orientation code,
  // the plot box and the steps of its (2 nh - 1) x (2 nv - 1) grid.
  bool oblique = false;
  std::array<std::array<double, 2>, 4> corners{};
  int orientation = 0;
  double umin = 0, umax = 1, wmin = 0, wmax = 1, du = 1, dw = 1;
};

// The iso-surface: its level in sigma units, the mesh (x, y, z, figure code per vertex), its
// centre, box, the view axes carried along by the rotations and the plot extents.
struct Iso_State {
  double iso_level = 1.5;
  std::vector<std::array<double, 4>> Iso_Mesh;
  std::array<double, 3> iso_centre{};
  std::array<double, 6> iso_box{};
  bool iso_box_set = false;
  std::array<std::array<double, 3>, 3> view_axes{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  double umin = 0, umax = 1, wmin = 0, wmax = 1;
};

// A plane through three points, shown instead of a section: the point texts and points
// (fractional), the normal (Cartesian), the angles that turn Cartesian coordinates into the
// plane's frame, the window in that frame (Angstrom) and the plane's offset w0.
struct Plane_Def {
  std::array<std::string, 3> texts;
  std::array<std::array<double, 3>, 3> points{};
  std::array<double, 3> normal{};
  double plane_phi = 0, plane_theta = 0;
  double u_min = 0, u_max = 0, v_min = 0, v_max = 0, w0 = 0;
};

// Atoms and their bonds drawn with the iso-surface, read from the job's ".enl" file: per entry
// the atom number in the map's atom list, its partners (entry numbers) and its positions.
struct Companion_Structure {
  struct Entry {
    int atom = 0;
    int n_partners = 0;
    std::array<int, 10> partners{};
  };
  bool present = false;
  int count = 0;
  std::vector<Entry> entries;
  std::vector<std::array<double, 3>> frac_pos, cart_pos;
};

// Start values of the plot state for a new map, and the drawing area reset.
void Reset_Plot_Parameters_Start(Ombrel_Job& O);

// The section geometry of the view direction from the map limits and grid.
Section_Geometry Current_Geometry(Ombrel_Job& O);
// The level limits and the levels of the next redraw (also stores them in Levels).
void Compute_Levels(Ombrel_Job& O, double& lo, double& hi);

// Redraws: the contour kinds 1 to 3 and the iso-surface.
void Draw_Map_Contours(Ombrel_Job& O);
// The map title and the key of the contour levels at the right of the drawable.
void Draw_Contour_Legend(Ombrel_Job& O);
void Draw_Isosurface_Scene(Ombrel_Job& O);
void Redraw_Plot(Ombrel_Job& O);
std::string Section_Status_Text(Ombrel_Job& O);
void Show_Section_Status(Ombrel_Job& O);

// The plot window: opens it, runs its loop until the user leaves it (its Exit or the main
// window's close button), gives the main window back.
void Plot_Map_Window(Ombrel_Job& O);
// One command of the plot window; false when it leaves the window.
bool Plot_Command(Ombrel_Job& O, int id);
void Open_Plot_Window(Ombrel_Job& O);
void Close_Plot_Window(Ombrel_Job& O);

// View commands.
void Next_View_Direction(Ombrel_Job& O);
void Step_Layer(Ombrel_Job& O, int step);
void Show_All_Layers(Ombrel_Job& O);
void Set_Plot_Kind(Ombrel_Job& O, int kind);
void Toggle_Legends(Ombrel_Job& O);
void Toggle_Pointer(Ombrel_Job& O);
void Toggle_Atom_Overlay(Ombrel_Job& O);
// A new bitmap of the window's size and a redraw.
void Redraw_After_Resize(Ombrel_Job& O);
void Choose_Background_Colour(Ombrel_Job& O);
// The mouse messages of the plot window: the pressed button and where; its release; a move
// (the pointer read-out in the kinds 1 and 2, the rotation of the view in the kinds 3 and 4).
void Mouse_Button_Down(Ombrel_Job& O, int button, double x, double y);
void Mouse_Button_Up(Ombrel_Job& O);
void Track_Map_Pointer(Ombrel_Job& O, double x, double y);
void Reset_Plot_Parameters(Ombrel_Job& O);
void Map_Limits_Dialog(Ombrel_Job& O);
// Shows the selected dialog modal until it is left with OK and read fields its fields without an
// error of the kit, or left otherwise; true when it was left with OK.
bool Show_Dialog_Until_Read(const std::function<void()>& read_fields);
void Contour_Levels_Dialog(Ombrel_Job& O);
void Level_Colours_Dialog(Ombrel_Job& O);
void Level_Types_Dialog(Ombrel_Job& O);

// Peaks, planes and layers.
void Add_Layers_Dialog(Ombrel_Job& O);
void Define_Plane_Dialog(Ombrel_Job& O);
// Fills the 50 x 50 section array from the unit-cell map on the plane window.
void Resample_Plane(Ombrel_Job& O);
std::array<double, 3> Rotate_Plane_Frame(Ombrel_Job& O, const std::array<double, 3>& p);
std::array<double, 3> Unrotate_Plane_Frame(Ombrel_Job& O, const std::array<double, 3>& p);
std::string Plane_Status_Text(Ombrel_Job& O);

// Iso-surface.
void Prepare_Iso_Mesh(Ombrel_Job& O, bool with_box);
void Show_Isosurface(Ombrel_Job& O);
void Iso_Level_Dialog_Run(Ombrel_Job& O);
void Read_Companion_Structure(Ombrel_Job& O);
void Centre_Companion_Structure(Ombrel_Job& O);
void Rotate_Isosurface_Scene(Ombrel_Job& O);
void Iso_Limits_Dialog_Run(Ombrel_Job& O);

// Exports: the file names after the extension rule, and the four commands.
std::string Export_Name(const std::string& chosen, const std::string& ext);
void Export_Map_Picture(Ombrel_Job& O, int driver, const std::string& ext);
void Export_Map_Wmf(Ombrel_Job& O);
void Export_Map_Ps(Ombrel_Job& O);
void Print_Map_Plot(Ombrel_Job& O);
void Export_Map_Asc(Ombrel_Job& O);

// The ASCII section file and the MAP grid.
void Write_Map_Ascii(Ombrel_Job& O);
void Convert_Map_Ascii(Ombrel_Job& O);
void Open_Map_Ascii(Ombrel_Job& O);

// Geometry routines of the plot.
std::array<double, 3> Frac_To_Cart(Ombrel_Job& O, const std::array<double, 3>& f);
std::array<double, 3> Cart_To_Frac(Ombrel_Job& O, const std::array<double, 3>& c);
std::array<double, 3> Rotate_About_X(const std::array<double, 3>& p, double degrees);
std::array<double, 3> Rotate_About_Y(const std::array<double, 3>& p, double degrees);
std::array<double, 3> Rotate_About_Z(const std::array<double, 3>& p, double degrees);
int Depth_Colour(double z, double zlo, double zhi);
// Bilinear value of the current section array at plot coordinates (p, q).
double Interpolate_Section(Ombrel_Job& O, double p, double q);
// Adds into the section array the unit-cell map sampled on the Cartesian grid of the oblique
// plot box at the depth of layer m (with the view's sum filter).
void Resample_Oblique_Section(Ombrel_Job& O, const Section_Geometry& g, int m);

}  // namespace ombrel
