// The detector viewer's window: the panel dialog beside the graphics window, the message loop,
// the instrument choice, the data-directory scan, the detector arrays and the image of a frame.
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <limits>
#include <type_traits>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/preferences.h"
#include "math/ksx_math_general.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "maps/ksx_density_maps.h"
#include "platform/core/backend.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/core/gl_scene.h"
#include "platform/core/resources.h"
#include "platform/core/toolbar.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace ID = KSX_Instrm_Data;
namespace fs = std::filesystem;

constexpr int Panel = 165;
constexpr int Blue = 65536 * 255;
constexpr int Red = 255;
// Image area of the graphics window in its units 0..1200 x 0..800.
constexpr double X0 = 180, X1 = 1020, Y0 = 120, Y1 = 680;

void states(std::initializer_list<int> fields, int state) {
  for (int f : fields) pk::WDialogFieldState(f, state);
}

const std::initializer_list<int> Navigation = {2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024,
                                               1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590};

struct Instrument {
  const char* name;
  int nx, ny;
  bool known;
};
// Items 1..8 of the instrument box.
constexpr std::array<Instrument, 8> Instruments = {{{"", 0, 0, false},
                                                    {"QC5", 3200, 128, true},
                                                    {"QE8", 32, 32, true},
                                                    {"QE8", 128, 128, true},
                                                    {"QF4", 32, 32, true},
                                                    {"QJ9", 640, 256, true},
                                                    {"QM2", 0, 0, false},
                                                    {"2DMatrix", 0, 0, false}}};


// The read-out goes to the viewer window's bar, whichever window is the current one.
// A status-bar text is built in a work text of 100 characters and passed without its trailing
// blanks (a blank part gets the empty text).
void Viewer_Status(Graviel2006_Job& G, int part, const std::string& text) {
  platform::set_status_text(G.Detector.Viewer.Win2D_Handle, part, trim_right(cut(text, 100)));
}

void select_graphics(Graviel2006_Job& G) {
  pk::IGrSelect(pk::Target_Window, G.Detector.Viewer.Win2D_Handle);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1200, 800);
}

// The image over the range stored in zone 1 (the range drawn last, zoom included).
void redraw_zone1_image(Graviel2006_Job& G) {
  const auto& r = G.Detector.Viewer.Plot_Zone[0].plot_units;
  select_graphics(G);
  Plot_Detector_Frame(G, r[0], r[1], r[2], r[3]);
}

void repaint(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  if (!s.Plot_Shown) return Title_Page(G);
  if (s.Display_Mode == 0) return redraw_zone1_image(G);
  if (s.Display_Mode != 1) return;
  Calc_Section_Profile(G);
  select_graphics(G);
  Plot_Scan_Profile(G);
  s.Plot_Shown = true;
}

void exit_viewer(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  for (int* h : {&s.WinSection_Handle, &s.WinGL_Handle})
    if (*h > 0) pk::WindowCloseChild(*h), *h = -1;
  Show_Info_Box(" Leaving 2D mode");
  pk::WDialogUnload(Panel);
  pk::WindowCloseChild(s.Win2D_Handle);
  pk::WMessageEnable(platform::Event_Mouse_Move, 0);
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  pk::IGrSelect(pk::Target_Window, 0);
  Update_Recent_Files(G);
  Set_Menus_None(G);
  Plot_Empty(G);
}

// The detector's ranges, axes and an image of 0 at the detector size as it stands.
void detector_arrays(Detector_Viewer_State& s) {
  s.NPix_Frame = s.NPix_X * s.NPix_Y;
  s.X_Range = {1.0, static_cast<double>(s.NPix_X)};
  s.Y_Range = {1.0, static_cast<double>(s.NPix_Y)};
  // Two negative pixel counts of an instrument file give a positive product, and arrays of a
  // negative length cannot be made (a crash): a count below 1 on either axis is no detector,
  // with no image cells.
  if (s.NPix_Frame < 1 || s.NPix_X < 1 || s.NPix_Y < 1) {
    if (s.NPix_Frame > 0) s.NPix_Frame = 0;
    s.X_Range = {1, 1}, s.Y_Range = {1, 1};
    s.X_Axis.clear(), s.Y_Axis.clear(), s.Detector_Image.clear();
    return;
  }
  s.X_Axis.resize(static_cast<std::size_t>(s.NPix_X));
  s.Y_Axis.resize(static_cast<std::size_t>(s.NPix_Y));
  for (int i = 0; i < s.NPix_X; ++i) s.X_Axis[static_cast<std::size_t>(i)] = i + 1;
  for (int i = 0; i < s.NPix_Y; ++i) s.Y_Axis[static_cast<std::size_t>(i)] = i + 1;
  s.Detector_Image.assign(static_cast<std::size_t>(s.NPix_Frame), 0.0);
}

}  // namespace

void Setup_Detector_Arrays(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  if (s.Load_Instrm_Settings) {
    s.NPix_X = ID::Current_Instrm.np_horiz, s.NPix_Y = ID::Current_Instrm.np_vert;
    const std::string name = ID::Current_Instrm.name;
    s.Instrm_Name2D = trim_right(cut(name, 12));
    s.Detector_Known = true;
  }
  detector_arrays(s);
}

void Scan_Data_Directory(Graviel2006_Job& G, bool keep_range) {
  const std::string dir = trim_right(ID::Instrm_Dir);
  if (dir.empty()) return;
  // The folder is listed by its path and not made the current folder: a data folder given
  // relative to the current folder would then be looked for inside this one, so the next
  // instrument's folder, which exists, is reported missing and the panel keeps this folder's
  // numor range, and the numors read later by folder and name would name no file.
  pk::WDialogSelect(Panel);
  std::error_code ec;
  std::vector<int> values;
  G.Detector.Viewer.Dir_Files.clear();
  // The files of the listing (not its folders), in the order of the names, so that it is the
  // same on every system.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::error_code kind;
    if (!e.is_directory(kind)) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    // A whole number, signed or not, within the range of an integer; any other name -1. The
    // name is kept whole, not cut to 60 characters: cut, a longer name (leading zeros) would be
    // given the number of another name and read by that name, another file or none (a numor
    // read that was not asked, or not read). A name ending in a blank stays -1: the numor reader
    // opens a name less its trailing blanks, which names another file or none.
    values.push_back(number_words::whole_int(name).value_or(-1));
    G.Detector.Viewer.Dir_Files.push_back(name);
  }
  G.Detector.Viewer.Dir_Numors = values;
  if (values.empty()) {
    pk::WDialogPutInteger(1580, 0);
    pk::WDialogPutInteger(1581, 0);
    return;
  }
  int first = INT_MAX, last = INT_MIN;
  for (int v : values) {
    if (v > 0) first = std::min(first, v);
    last = std::max(last, v);
  }
  pk::WDialogPutInteger(1580, first);
  pk::WDialogPutInteger(1581, last);
  if (first != INT_MAX) {
    states({1582, 1583, 1584}, platform::Field_Enabled);
    pk::WDialogRangeInteger(1582, first, last);
    pk::WDialogRangeInteger(1583, first, last);
  }
  if (keep_range) return;
  pk::WDialogPutInteger(1582, first);
  // The file at position count/2 of the listing (counted from 1); with one file, the numor initial.
  pk::WDialogPutInteger(1583, values.size() > 1 ? values[values.size() / 2 - 1] : first);
}

void Panel_Field_Changed(Graviel2006_Job& G, int field, int current_field) {
  if (field != current_field) return;
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WDialogSelect(Panel);
  switch (field) {
    case 1656: {
      int on = 0;
      pk::WDialogGetCheckBox(1656, on);
      s.Load_Instrm_Settings = on != 0;
      states({1657, 1658}, on ? platform::Field_Enabled : platform::Field_Disabled);
      return;
    }
    case 1577: {
      int item = 0;
      pk::WDialogGetOption(1577, item);
      if (item < 1 || item > 8) return;
      const Instrument& in = Instruments[static_cast<std::size_t>(item - 1)];
      s.Instrm_Name2D = in.name, s.NPix_X = in.nx, s.NPix_Y = in.ny, s.Detector_Known = in.known;
      Setup_Detector_Arrays(G);
      if (!s.Detector_Known) return;
      pk::WDialogSelect(Panel);
      states({1620, 1626, 1627, 1628, 1579, 1578}, platform::Field_Enabled);
      ID::Reset_Instrm_Data_Error();
      ID::Set_Instrm_Directory(std::nullopt, trim_right(s.Instrm_Name2D));
      if (ID::Instrm_Data_Error) {
        Show_Error_Box(trim(ID::Instrm_Data_Error_Text) + " An instrument file should be given!");
        ID::Reset_Instrm_Data_Error();
      }
      pk::WDialogSelect(Panel);
      pk::WDialogPutString(1579, cut(ID::Instrm_Dir, 512));
      Scan_Data_Directory(G, false);
      return;
    }
    case 1582:
    case 1583:
      pk::WDialogColour(1592, 0, Red);
      states({1584}, platform::Field_Enabled);
      Scan_Data_Directory(G, true);
      pk::WDialogSelect(Panel);
      states(Navigation, platform::Field_Disabled);
      return;
    case 1648: {
      int item = 0;
      pk::WDialogGetOption(1648, item);
      if (item == 1) {
        s.Recip_Space = false, s.Projection_All = false;
        Setup_Detector_Arrays(G);
        pk::WDialogSelect(Panel);
        states({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020, 1653}, platform::Field_Enabled);
        states({1649, 1650, 1651, 1652}, platform::Field_Disabled);
        Refresh_Detector_View(G);
      } else if (item == 2) {
        s.Recip_Space = true, s.Projection_All = false;
        if (s.Numors_Read) {
          Build_HKL_Grid(G);
          s.Current_Frame = 1;
          s.N_Frames = s.N_Div[s.View_L ? 2 : s.View_K ? 1 : 0];
          pk::WDialogSelect(Panel);
          pk::WDialogPutInteger(1596, s.N_Frames);
        }
        pk::WDialogSelect(Panel);
        states({1649, 1650, 1651, 1652, 1653, 1579, 1578}, platform::Field_Enabled);
        states({2023, 2017, 2019, 2021}, platform::Field_Disabled);
        pk::WDialogPutInteger(1586, s.Current_Frame);
        Refresh_Detector_View(G);
      } else {
        s.Recip_Space = false;
      }
      return;
    }
    default: return;
  }
}

void Title_Page(Graviel2006_Job& G) {
  select_graphics(G);
  pk::IGrColour(255 + 256 * 255 + 65536 * 255);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, 1200, 800);
  pk::IGrFillPattern(0);
  pk::IGrColour(Blue);
  pk::IGrCharJustify("C");
  auto centred = [](double y, double w, double h, const std::string& text) {
    pk::WGrTextFont(101, 0, w, h);
    pk::IGrCharOut(600.0, y * 800.0, text);
  };
  // The title, version and date are texts of 30 characters, shown without trailing blanks.
  auto text30 = [](const std::string& t) { return trim_right(cut(t, 30)); };
  centred(0.6, 0.05, 0.07, text30(G.Config.ProgramTitle));
  centred(0.5, 0.02, 0.04, "2D/3D Image Visualisation of 2D-detectors");
  centred(0.2, 0.015, 0.03, text30(G.Config.ProgramVersion) + "  " + text30(G.Config.ProgramDate));
  pk::IGrCharJustify("L");
  pk::WGrTextFont(101, 0, 0.01, 0.02);
}

namespace {
// Field 1..20 of a zone record; fields 9 and 10 are the two integers.
template <class Record, class Visit>
void Zone_Field(Record& r, int field, Visit&& visit) {
  const int i = field - 1;
  if (i < 4) visit(r.area[i]);
  else if (i < 8) visit(r.units[i - 4]);
  else if (i < 10) visit(r.unused[i - 8]);
  else if (i < 14) visit(r.plot_area[i - 10]);
  else if (i < 18) visit(r.plot_units[i - 14]);
  else visit(r.z_range[i - 18]);
}
}  // namespace

// A zone outside 1..3 is not a record of the viewer: nothing is read or stored (it would be
// read or written out of range).
void Get_Plot_Zone(const Detector_Viewer_State& s, int zone, const Plot_Zone_Outputs& out) {
  if (zone < 1 || zone > static_cast<int>(s.Plot_Zone.size())) return;
  for (int f = 1; f <= 20; ++f)
    if (double* o = out[static_cast<std::size_t>(f - 1)])
      Zone_Field(s.Plot_Zone[static_cast<std::size_t>(zone - 1)], f, [o](const auto& v) { *o = static_cast<double>(v); });
}

void Set_Plot_Zone(Detector_Viewer_State& s, int zone, const Plot_Zone_Inputs& in) {
  if (zone < 1 || zone > static_cast<int>(s.Plot_Zone.size())) return;
  for (int f = 1; f <= 20; ++f)
    if (const auto& v = in[static_cast<std::size_t>(f - 1)])
      Zone_Field(s.Plot_Zone[static_cast<std::size_t>(zone - 1)], f, [&v](auto& field) {
        field = static_cast<std::remove_reference_t<decltype(field)>>(*v);
      });
}

bool In_Frame_Range(Graviel2006_Job& G, double x, double y) {
  const auto& r = G.Detector.Viewer.Image_Range_Shown;
  return x >= r[0] && x <= r[1] && y >= r[2] && y <= r[3];
}

void Apply_Intensity_Scale(Graviel2006_Job& G) {
  for (double& v : G.Detector.Viewer.Detector_Image) {
    if (G.Detector.Viewer.Intensity_Scale == 1) v = v >= 1.0 ? std::log(v) : 0.0;
    else if (G.Detector.Viewer.Intensity_Scale == 2) v = v > 0.0 ? std::sqrt(v) : 0.0;
  }
}

void Build_Reciprocal_Image(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  const int nh = s.N_Div[0], nk = s.N_Div[1], nl = s.N_Div[2];
  const int sec = s.Current_Frame;
  int nc = 0, nr = 0;
  if (s.View_L) nc = nh, nr = nk, s.X_Axis = s.H_Axis, s.Y_Axis = s.K_Axis;
  else if (s.View_K) nc = nh, nr = nl, s.X_Axis = s.H_Axis, s.Y_Axis = s.L_Axis;
  else nc = nk, nr = nl, s.X_Axis = s.K_Axis, s.Y_Axis = s.L_Axis;
  s.Detector_Image.assign(static_cast<std::size_t>(std::max(0, nc * nr)), 0.0);
  // A grid that does not hold nH x nK x nL values (none built yet) leaves the image at 0: read
  // by its sizes it would be read out of range.
  const bool grid_ok = s.HKL_Volume.size() == static_cast<std::size_t>(nh) * nk * nl && nc > 0 && nr > 0;
  for (int c = 1; grid_ok && c <= nc; ++c)
    for (int r = 1; r <= nr; ++r) {
      double v = 0;
      const int along = s.View_L ? nl : s.View_K ? nk : nh;
      for (int q = 1; q <= along; ++q) {
        if (!s.Projection_All && q != sec) continue;
        if (s.View_L) v += s.volume(c, r, q);
        else if (s.View_K) v += s.volume(c, q, r);
        else v += s.volume(q, c, r);
      }
      s.Detector_Image[static_cast<std::size_t>((c - 1) + nc * (r - 1))] = v;
    }
  s.NPix_Frame = nc * nr;
  // Axes not built yet (no grid) leave the ranges as they were: their ends do not exist, and
  // reading them would read out of range (a crash).
  if (nc > 0 && nr > 0 && !s.X_Axis.empty() && !s.Y_Axis.empty())
    s.X_Range = {s.X_Axis.front(), s.X_Axis.back()}, s.Y_Range = {s.Y_Axis.front(), s.Y_Axis.back()};
  Apply_Intensity_Scale(G);
}

void Plot_Frame_Contour(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  // The image title is the preferences' contour title (120 characters), which the drawing shows.
  auto set_title = [&](const std::string& t) {
    s.Plot_Title = t;
    G.Preferences.DisplayPreferences.ContourTitle = cut(t, 120);
  };
  if (!s.Recip_Space) {
    if (s.Projection_All) set_title("2D contour plot of projection for all frames");
    else {
      const int numor = s.Current_Numor >= 1 && s.Current_Numor <= static_cast<int>(s.Numors.size())
                            ? s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)].numor : 0;
      set_title("2D contour plot, Numor: " + fixfmt::I(numor, 7) + "  Frame: " + fixfmt::I(s.Current_Frame, 3));
    }
    // Every cell of the image back to 0. An image that is not the detector's (a section left in
    // place when the space box chose neither space, or none made yet) has other sizes: summed
    // by the detector's pixels it would be written out of range, so the detector's arrays are
    // made first, at the detector size as it stands.
    const bool detector_image = s.NPix_X >= 1 && s.NPix_Y >= 1 &&
                                s.Detector_Image.size() == static_cast<std::size_t>(s.NPix_X) * static_cast<std::size_t>(s.NPix_Y) &&
                                s.X_Axis.size() == static_cast<std::size_t>(s.NPix_X) && s.Y_Axis.size() == static_cast<std::size_t>(s.NPix_Y);
    if (detector_image) std::fill(s.Detector_Image.begin(), s.Detector_Image.end(), 0.0);
    else detector_arrays(s);
    if (s.Numors_Read && s.Current_Numor >= 1 && s.Current_Numor <= static_cast<int>(s.Numors.size()) && s.NPix_Frame > 0) {
      const ID::SXTAL_Numor_Type& num = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
      const int f1 = s.Projection_All ? 1 : s.Current_Frame, f2 = s.Projection_All ? num.n_frames : s.Current_Frame;
      // Frames and pixels that the numor's counts do not hold are not read (a read out of range).
      for (int f = std::max(1, f1); f <= f2 && f <= num.counts.extent(2); ++f)
        for (int j = 1; j <= s.NPix_Y; ++j)
          for (int i = 1; i <= s.NPix_X; ++i) {
            const int p = (j - 1) * s.NPix_X + i;
            if (p <= num.counts.extent(1)) s.Detector_Image[static_cast<std::size_t>(p - 1)] += num.counts(p, f);
          }
    }
    Apply_Intensity_Scale(G);
  } else {
    const char axis = s.View_L ? 'L' : s.View_K ? 'K' : 'H';
    const std::vector<double>& a = s.View_L ? s.L_Axis : s.View_K ? s.K_Axis : s.H_Axis;
    if (s.Projection_All) {
      set_title(std::string("Reciprocal Space contour plot projection along ") + axis + ":");
    } else {
      const double v = s.Current_Frame >= 1 && s.Current_Frame <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(s.Current_Frame - 1)] : 0.0;
      set_title(std::string("Reciprocal Space contour plot cut at q") + axis + ":" + fixfmt::F(v, 8, 3));
    }
    Build_Reciprocal_Image(G);
  }
  Plot_Detector_Frame(G, s.X_Range[0], s.X_Range[1], s.Y_Range[0], s.Y_Range[1]);
  s.Plot_Shown = true;
}

void Plot_Detector_Frame(Graviel2006_Job& G, double x_from, double x_to, double y_from, double y_to) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  s.Image_Range_Shown = {x_from, x_to, y_from, y_to};
  G.Detector.Area = {X0, X1, Y0, Y1};
  // One axis value per image column and row, in detector and in reciprocal space.
  const int nx = static_cast<int>(s.X_Axis.size()), ny = static_cast<int>(s.Y_Axis.size());
  // An image that does not hold its axes' cells (none set up yet) is not drawn: its block would
  // be read out of range.
  if (nx < 1 || ny < 1 || s.Detector_Image.size() < static_cast<std::size_t>(nx) * ny) return;
  // The block of cells inside the range: pixel numbers, or the section's axes. A reversed range
  // draws its first cell alone: a block of no cell or fewer would be sized negative.
  auto index = [&](const std::vector<double>& axis, double v, int n) {
    if (!s.Recip_Space) return std::clamp(static_cast<int>(std::lround(v)), 1, n);
    return std::clamp(KSX_Math_General::locate_rb(axis, v), 1, n);
  };
  const int ix1 = index(s.X_Axis, x_from, nx), ix2 = std::max(ix1, index(s.X_Axis, x_to, nx));
  const int iy1 = index(s.Y_Axis, y_from, ny), iy2 = std::max(iy1, index(s.Y_Axis, y_to, ny));
  const int nc = ix2 - ix1 + 1, nr = iy2 - iy1 + 1;
  std::vector<double> block(static_cast<std::size_t>(nc) * nr);
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i)
      block[static_cast<std::size_t>(i + nc * j)] = s.Detector_Image[static_cast<std::size_t>((ix1 - 1 + i) + nx * (iy1 - 1 + j))];
  const auto [lo_it, hi_it] = std::minmax_element(block.begin(), block.end());
  const double zmin = *lo_it, zmax = *hi_it, zr = zmax > zmin ? zmax - zmin : 1.0;
  Set_Plot_Zone(s, 1, {0, 1, 0, 1, 0, 0, 1200, 800, std::nullopt, std::nullopt, X0 / 1200, X1 / 1200, Y0 / 800,
                       Y1 / 800, x_from, x_to, y_from, y_to, zmin, zmax});
  // Off screen, then copied to the pane in one piece.
  New_Off_Screen_Picture(s.Win2D_Handle, G.Detector.Image_Bitmap, 1000, 650);
  Palette_Background(G.Preferences.DisplayPreferences.ContourBackColour);
  pk::IGrColour(G.Preferences.DisplayPreferences.ContourBackColour);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, 1200, 800);
  pk::IGrColour(G.Preferences.DisplayPreferences.ContourForeColour);
  pk::IGrRectangle(X0, Y0, X1, Y1);
  pk::IGrFillPattern(0);
  pk::IPgPlotArea(X0 / 1200, Y0 / 800, X1 / 1200, Y1 / 800);
  pk::IPgArea(x_from, y_from, x_to, y_to);
  const int type = G.Preferences.DisplayPreferences.ContourType;
  if (type == 1 || type == 2) {
    pk::IPgNewPlot(8, 10, nc, nr);
    pk::IPgStyle(1, 0, 0, 0, G.Preferences.DisplayPreferences.ContourMinZColour, 0);
    pk::IPgStyle(2, 0, 0, 0, G.Preferences.DisplayPreferences.ContourMaxZColour, 0);
    for (int k = 3; k <= 10; ++k) pk::IPgStyle(k, 0, 0, 0, 0, 0);
    std::vector<double> levels;
    for (int k = 1; k <= 10; ++k) levels.push_back(zmin + zr * k / 11.0);
    pk::IPgContourPlot(block, nc, nr, levels);
  } else if (type == 3 || type == 4) {
    pk::IPgNewPlot(8, 2, nc, nr);
    pk::IPgStyle(1, 4, 3, 3, G.Preferences.DisplayPreferences.ContourMinZColour, 0);
    pk::IPgStyle(2, 4, 3, 3, G.Preferences.DisplayPreferences.ContourMaxZColour, 0);
    std::vector<double> levels;
    for (int k = 0; k < 16; ++k) levels.push_back(zmin + zr * k / 16.0);
    pk::IPgContourPlotF(block, nc, nr, levels);
  } else if (type == 5) {
    const int n = Custom_Fill_Levels(G);
    pk::IPgNewPlot(8, n, nc, nr);
    std::vector<double> levels;
    for (int m = 1; m <= n; ++m) {
      pk::IPgStyle(m, 4, 0, 0, G.Preferences.DisplayPreferences.FillColours[static_cast<std::size_t>(m - 1)], 0);
      levels.push_back(zmin + m * (zmax - zmin) / n);
    }
    pk::IPgContourPlotF(block, nc, nr, levels);
    Custom_Fill_Key(G, n, 1030, Y0, 1190, Y1);
  }
  // Title, labels and scales in their text settings of the preferences. The viewer's title is
  // the contour title of the preferences, a field of 120 characters.
  const auto& dp = G.Preferences.DisplayPreferences;
  const int pos = dp.TitlePos;
  text_setting(dp.TitleColour, dp.TitleFont, dp.TitleStyle, dp.TitleSize);
  if (pos != 1) pk::IPgTitle(trim_right(cut(dp.ContourTitle, 120)), pos == 2 ? "L" : pos == 4 ? "R" : "C");
  // The labels at their position codes, as on the main window's plots (same plot area).
  X_Axis_Label(G, !s.Recip_Space ? "X-Horizontal PIXEL" : !s.View_L && !s.View_K ? " K-(r.l.u.)" : " H-(r.l.u.)");
  Y_Axis_Label(G, !s.Recip_Space ? "Y-Vertical PIXEL" : s.View_L ? " K-(r.l.u.)" : " L-(r.l.u.)");
  Scale_Text_Setting(G, 'X');
  pk::IPgXScale("TN");
  Scale_Text_Setting(G, 'Y');
  pk::IPgYScale("TN");
  pk::IPgAxisTextSize(0, 0);
  pk::IGrColour(0);
  pk::WGrTextFont(101, 0);
  pk::IPgPlotArea(0, 0, 1, 1);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1200, 800);
  pk::IGrSelect(pk::Target_Window, s.Win2D_Handle);
  pk::WBitmapPut(G.Detector.Image_Bitmap);
}

void Calc_Section_Profile(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  const std::string name = trim_right(s.Instrm_Name2D);  // blank-padded: trailing blanks only
  if (name != "QE8" && name != "QF4" && name != "QE8new") return;
  if (s.Display_Mode == 0) {
    const int nx = static_cast<int>(s.X_Axis.size()), ny = static_cast<int>(s.Y_Axis.size());
    // An image of one column or row has no cell around a point, and one that does not hold its
    // axes' cells would be read out of range: the section keeps its values.
    if (nx < 2 || ny < 2 || s.Detector_Image.size() < static_cast<std::size_t>(nx) * ny) return;
    // The cell is searched over the image's own axes: a reciprocal-space section is not of the
    // detector's size, and searched by its pixel counts its axes would be read past their end,
    // or a point beyond the detector's last column interpolated from a cell that does not hold it.
    auto cell = [](const std::vector<double>& a, double v) {
      int j = 1;
      while (j < static_cast<int>(a.size()) - 1 && !(a[static_cast<std::size_t>(j - 1)] <= v && v <= a[static_cast<std::size_t>(j)])) ++j;
      return j;
    };
    auto at = [&](int i, int j) { return s.Detector_Image[static_cast<std::size_t>((i - 1) + nx * (j - 1))]; };
    for (std::size_t k = 0; k < 50; ++k) {
      const double x = std::clamp(s.Section_Points[k][0], s.X_Axis.front(), s.X_Axis.back());
      const double y = std::clamp(s.Section_Points[k][1], s.Y_Axis.front(), s.Y_Axis.back());
      const int jx = cell(s.X_Axis, x), jy = cell(s.Y_Axis, y);
      // The fractions measured from the cell's own corners.
      const double x0 = s.X_Axis[static_cast<std::size_t>(jx - 1)], x1 = s.X_Axis[static_cast<std::size_t>(jx)];
      const double y0 = s.Y_Axis[static_cast<std::size_t>(jy - 1)], y1 = s.Y_Axis[static_cast<std::size_t>(jy)];
      const double t = x1 > x0 ? (x - x0) / (x1 - x0) : 0.0, u = y1 > y0 ? (y - y0) / (y1 - y0) : 0.0;
      s.Section_Values[k] = KSX_Density_Maps::Bilinear_Interpol(t, u, at(jx, jy), at(jx, jy + 1), at(jx + 1, jy), at(jx + 1, jy + 1));
    }
    return;
  }
  if (s.Display_Mode != 1) return;
  s.Scan_Values.assign(static_cast<std::size_t>(std::max(0, s.N_Frames)), 0.0);
  // Without a current numor, or for frames its frame table does not hold, there is no intensity
  // to take (reading it would read out of range): those values stay 0.
  if (s.N_Frames < 1 || s.Current_Numor < 1 || s.Current_Numor > static_cast<int>(s.Numors.size())) return;
  const ID::SXTAL_Numor_Type& num = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
  for (int f = 1; f <= s.N_Frames; ++f) {
    const double v = f <= num.frame_values.extent(2) && num.frame_values.extent(1) >= 3 ? num.frame_values(3, f) : 0.0;
    double& out = s.Scan_Values[static_cast<std::size_t>(f - 1)];
    if (s.Intensity_Scale == 1) out = v > 0 ? std::log(v) : 0.0;
    else if (s.Intensity_Scale == 2) out = v > 0 ? std::sqrt(v) : 0.0;
    else out = v;
  }
}

void Plot_Scan_Profile(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1200, 800);
  pk::IGrColour(255 + 256 * 255 + 65536 * 255);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, 1200, 800);
  pk::IGrFillPattern(0);
  const bool section = s.Display_Mode == 0;
  std::vector<double> v = section ? std::vector<double>(s.Section_Values.begin(), s.Section_Values.end()) : s.Scan_Values;
  pk::IGrColour(0);
  pk::WGrTextFont(101, 0, 0.0133, 0.04);
  // The title and the x label centred across the target, the y label centred beside the axis
  // and vertical.
  pk::IGrCharJustify("C");
  pk::IGrCharOut(600, 740, section ? "Cross Section" : "Omega Scan");
  pk::IGrCharOut(600, 40, section ? "Pixels" : "Frames");
  const double ax0 = 0.15 * 1200, ax1 = 0.9 * 1200, ay0 = 0.15 * 800, ay1 = 0.9 * 800;
  pk::IGrCharRotate(90);
  pk::IGrCharOut(60, 0.5 * (ay0 + ay1), "Intensity");
  pk::IGrCharRotate(0);
  pk::IGrCharJustify("L");
  pk::IGrRectangle(ax0, ay0, ax1, ay1);
  if (v.empty()) return;
  const auto [mn, mx] = std::minmax_element(v.begin(), v.end());
  double ylo = 0.9 * *mn, yhi = 1.1 * *mx;
  double xlo = 1, xhi = static_cast<double>(s.N_Frames);
  if (section) {
    ylo = 0.9 * std::min(0.0, *mn), yhi = 1.1 * std::max(0.0, *mx);
    xlo = xhi = s.Section_Points[0][0];
    for (const auto& p : s.Section_Points) xlo = std::min(xlo, p[0]), xhi = std::max(xhi, p[0]);
  } else {
    s.Image_Range_Shown = {1.0, static_cast<double>(s.N_Frames), ylo, yhi};
    G.Detector.Area = {ax0, ax1, ay0, ay1};
  }
  // An empty Y range (a curve of zeros: a scan of empty frames, a section through a blank
  // image) would put every point of the curve at 0 / 0, a NaN position (a garbage drawing), so
  // the range is one unit high from its lower end, and the zone holds the range the curve is
  // drawn in. A range that runs downwards (a scan of negative values) is not empty and stays
  // as it is.
  if (yhi == ylo) yhi = ylo + 1.0;
  s.Plot_Zone[section ? 2 : 1] = Plot_Zone_Record{};
  Plot_Zone_Inputs fields{};
  const std::array<double, 8> shown{0.15, 0.9, 0.15, 0.9, xlo, xhi, ylo, yhi};
  for (std::size_t i = 0; i < shown.size(); ++i) fields[10 + i] = shown[i];
  Set_Plot_Zone(s, section ? 3 : 2, fields);
  // Both axes with tick marks and their numbers, five a side.
  char buf[32];
  pk::IGrColour(0);
  pk::WGrTextFont(101, 0, 0.01, 0.025);
  for (int t = 0; t <= 4; ++t) {
    const double gx = ax0 + t * (ax1 - ax0) / 4, gy = ay0 + t * (ay1 - ay0) / 4;
    pk::IGrMoveTo(gx, ay0), pk::IGrLineTo(gx, ay0 + 12);
    pk::IGrMoveTo(ax0, gy), pk::IGrLineTo(ax0 + 12, gy);
    pk::IGrCharJustify("C");
    std::snprintf(buf, sizeof buf, "%.1f", xlo + t * (xhi - xlo) / 4), pk::IGrCharOut(gx, ay0 - 30, buf);
    pk::IGrCharJustify("R");
    std::snprintf(buf, sizeof buf, "%.1f", ylo + t * (yhi - ylo) / 4), pk::IGrCharOut(ax0 - 8, gy - 8, buf);
  }
  pk::IGrCharJustify("L");
  // The curve last, over the axes.
  const int n = static_cast<int>(v.size());
  pk::IGrColour(33667);
  for (int f = 0; f < n; ++f) {
    const double px = n > 1 ? ax0 + f * (ax1 - ax0) / (n - 1) : 0.5 * (ax0 + ax1);
    const double py = ay0 + (v[static_cast<std::size_t>(f)] - ylo) / (yhi - ylo) * (ay1 - ay0);
    if (f == 0) pk::IGrMoveTo(px, py);
    else pk::IGrLineTo(px, py);
  }
  pk::IGrColour(0);
}

void Refresh_Detector_View(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  if (s.Display_Mode == 1) {
    Calc_Section_Profile(G);
    select_graphics(G);
    Plot_Scan_Profile(G);
    s.Plot_Shown = true;
  } else {
    Plot_Frame_Contour(G);
  }
  if (s.Second_Plot == 2 && s.WinGL_Handle > 0) Plot_Zone_Surface3D(G);
  if (s.Second_Plot == 1 && s.WinSection_Handle > 0) {
    pk::IGrSelect(pk::Target_Window, s.WinSection_Handle);
    Calc_Section_Profile(G);
    Plot_Scan_Profile(G);
    s.Plot_Shown = true;
    select_graphics(G);
  }
}

void Detector2D_Mouse(Graviel2006_Job& G, int type, int button, int window, double x, double y) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  const auto& r = s.Image_Range_Shown;
  auto to_plot = [&](double gx, double gy) {
    return std::array<double, 2>{r[0] + (gx - G.Detector.Area[0]) / (G.Detector.Area[1] - G.Detector.Area[0]) * (r[1] - r[0]),
                                 r[2] + (gy - G.Detector.Area[2]) / (G.Detector.Area[3] - G.Detector.Area[2]) * (r[3] - r[2])};
  };
  auto shape = [&] {
    if (s.Select_Line == 0) pk::IGrRectangle(G.Detector.Rubber_X0, G.Detector.Rubber_Y0, G.Detector.Rubber_X1, G.Detector.Rubber_Y1);
    else pk::IGrMoveTo(G.Detector.Rubber_X0, G.Detector.Rubber_Y0), pk::IGrLineTo(G.Detector.Rubber_X1, G.Detector.Rubber_Y1);
  };
  const auto p = to_plot(x, y);
  const bool inside = In_Frame_Range(G, p[0], p[1]);
  if (type == platform::Event_Mouse_Down) {
    // Only a press on the graphics pane starts a selection: a press in the cross-section or the
    // surface window would zoom or cut the image by positions of another window (a wrong result).
    if (button == 1 && inside && window == s.Win2D_Handle) {
      G.Detector.Rubber = true;
      pk::WMessageEnable(platform::Event_Mouse_Up, 1);
      select_graphics(G);
      pk::IGrPlotMode(3);
      pk::IGrColour(256 * 255 + 255);
      pk::IGrFillPattern(0);
      G.Detector.Rubber_X0 = G.Detector.Rubber_X1 = x, G.Detector.Rubber_Y0 = G.Detector.Rubber_Y1 = y;
      shape();
    } else if (button == 3 && window == s.Win2D_Handle) {
      // Reciprocal axes not built yet (no grid) have no ends to read (a read out of range): the
      // reset then takes the detector's pixels.
      const bool whole_axes = s.Recip_Space && !s.X_Axis.empty() && !s.Y_Axis.empty();
      s.Zoom_Window = whole_axes ? std::array<double, 4>{s.X_Axis.front(), s.X_Axis.back(), s.Y_Axis.front(), s.Y_Axis.back()}
                                 : std::array<double, 4>{1.0, static_cast<double>(s.NPix_X), 1.0, static_cast<double>(s.NPix_Y)};
      Plot_Detector_Frame(G, s.Zoom_Window[0], s.Zoom_Window[1], s.Zoom_Window[2], s.Zoom_Window[3]);
    } else if (button == 3 && window == s.WinSection_Handle && s.WinSection_Handle > 0) {
      pk::WindowCloseChild(s.WinSection_Handle), s.WinSection_Handle = -1;
    } else if (button == 3 && window == s.WinGL_Handle && s.WinGL_Handle > 0) {
      pk::WglSelect(pk::Gl_Release), pk::WindowCloseChild(s.WinGL_Handle), s.WinGL_Handle = -1;
    }
    return;
  }
  if (type == platform::Event_Mouse_Move) {
    if (G.Detector.Rubber) shape(), G.Detector.Rubber_X1 = x, G.Detector.Rubber_Y1 = y, shape();
    if (!inside) {
      for (int k = 1; k <= 4; ++k) Viewer_Status(G, k, " ");
      return;
    }
    // The read-out in the program's fixed columns (asterisks for a value that does not fit).
    if (s.Display_Mode == 0) {
      Viewer_Status(G, 3, " X= " + fixfmt::F(p[0], 10, 4));
      Viewer_Status(G, 4, " Y= " + fixfmt::F(p[1], 10, 4));
      const int nx = static_cast<int>(s.X_Axis.size()), ny = static_cast<int>(s.Y_Axis.size());
      int i = 1, j = 1;
      if (!s.Recip_Space) i = static_cast<int>(std::lround(p[0])), j = static_cast<int>(std::lround(p[1]));
      else i = KSX_Math_General::locate_rb(s.X_Axis, p[0]), j = KSX_Math_General::locate_rb(s.Y_Axis, p[1]);
      // A drawn range wider than the image's cells (a range left from another image) holds
      // positions beyond its first or last cell: read there, the image would be read out of
      // range, so the read-out takes the nearest cell of the image; an image that does not hold
      // its axes' cells (none set up yet) shows no intensity.
      i = std::clamp(i, 1, std::max(1, nx)), j = std::clamp(j, 1, std::max(1, ny));
      if (s.Detector_Image.size() >= static_cast<std::size_t>(nx) * ny && nx > 0) {
        Viewer_Status(G, 2, " Int= " + fixfmt::F(s.Detector_Image[static_cast<std::size_t>((i - 1) + nx * (j - 1))], 10, 2));
      }
      if (s.Detector_Known) {
        std::array<double, 3> h{};
        if (!s.Recip_Space) {
          if (s.Current_Numor >= 1 && s.Current_Numor <= static_cast<int>(s.Numors.size())) {
            KSX_Diffractometer_Geometry::Vec3f z{};
            // Pixel (i, j) is column i and row j; the geometry routine takes the row first.
            KSX_Diffractometer_Geometry::Get_Scan_Frame_Angles(j, i, s.Current_Frame,
                                                               s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)], z);
            const auto& u = ID::Current_Orientation.ubinv;
            for (int c = 0; c < 3; ++c) h[static_cast<std::size_t>(c)] = u[c][0] * z[0] + u[c][1] * z[1] + u[c][2] * z[2];
          }
        } else {
          auto along = [&](const std::vector<double>& a) {
            return s.Current_Frame >= 1 && s.Current_Frame <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(s.Current_Frame - 1)] : 0.0;
          };
          if (s.View_L) h = {p[0], p[1], along(s.L_Axis)};
          else if (s.View_K) h = {p[0], along(s.K_Axis), p[1]};
          else h = {along(s.H_Axis), p[0], p[1]};
        }
        Viewer_Status(G, 1, " Last (h,k,l)-real :" + fixfmt::F(h[0], 10, 3) + fixfmt::F(h[1], 10, 3) + fixfmt::F(h[2], 10, 3));
      }
    } else {
      Viewer_Status(G, 1, " Numor= " + fixfmt::I(s.Numor_Shown, 8));
      Viewer_Status(G, 2, " Frame= " + fixfmt::I(std::lround(p[0]), 4));
      Viewer_Status(G, 3, " Int= " + fixfmt::F(p[1], 10, 2));
    }
    return;
  }
  if (type != platform::Event_Mouse_Up || !G.Detector.Rubber) return;
  shape();
  pk::IGrPlotMode(0);
  pk::IGrLineType(1);
  pk::WMessageEnable(platform::Event_Mouse_Up, 0);
  G.Detector.Rubber = false;
  // The release position ends the selection (the last move may lie elsewhere).
  const auto& end = p;
  if (!inside) return;
  const auto start = to_plot(G.Detector.Rubber_X0, G.Detector.Rubber_Y0);
  if (s.Display_Mode == 1) {
    select_graphics(G);
    return Plot_Scan_Profile(G);
  }
  if (s.Second_Plot == 0 || s.Second_Plot == 2) {
    if (std::fabs(end[0] - start[0]) <= 0.02) {
      s.Zoom_Window = s.Image_Range_Shown;
    } else {
      const double row_lo = s.Recip_Space && !s.Y_Axis.empty() ? s.Y_Axis.front() : 1.0;
      const double row_hi = s.Recip_Space && !s.Y_Axis.empty() ? s.Y_Axis.back() : static_cast<double>(s.NPix_Y);
      s.Zoom_Window = {std::max(std::min(start[0], end[0]), r[0]), std::min(std::max(start[0], end[0]), r[1]),
                       std::max(std::min(start[1], end[1]), row_lo), std::min(std::max(start[1], end[1]), row_hi)};
    }
    if (s.Second_Plot == 0) return Plot_Detector_Frame(G, s.Zoom_Window[0], s.Zoom_Window[1], s.Zoom_Window[2], s.Zoom_Window[3]);
    if (s.WinGL_Handle <= 0) pk::WindowOpenChild(s.WinGL_Handle, pk::Child_Window{"3D Plot", 0, 0, 220, 280});
    Refresh_Detector_View(G);
    return;
  }
  // A cross-section line: 50 points along it, shown in its own window.
  ksx::Matrix<double> pts(2, 50);
  KSX_Math_General::points_in_line2d({start[0], start[1]}, {end[0], end[1]}, 50, pts);
  for (int k = 1; k <= 50; ++k) s.Section_Points[static_cast<std::size_t>(k - 1)] = {pts(1, k), pts(2, k)};
  if (s.WinSection_Handle <= 0)
    pk::WindowOpenChild(s.WinSection_Handle, pk::Child_Window{"Cross Section", 0, 0, 220, 280});
  Refresh_Detector_View(G);
}

void Detector2D_Toolbar(Graviel2006_Job& G, int command) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  auto check = [](int item, bool on) { pk::WMenuSetState(item, 2, on ? 1 : 0); };
  auto checked = [&G](int item) {
    const platform::Toolbar* bar = nullptr;
    for (auto& [w, bars] : platform::Window_Toolbars)
      for (auto& [pos, b] : bars)
        if (w == G.Detector.Viewer.Win2D_Handle && b.id == 30107) bar = &b;
    if (!bar) return false;
    for (const auto& b : bar->buttons)
      if (b.command == item) return b.checked;
    return false;
  };
  auto close_section = [&] {
    if (s.WinSection_Handle > 0) pk::WindowCloseChild(s.WinSection_Handle);
    s.WinSection_Handle = -1;
    select_graphics(G);
  };
  auto close_gl = [&] {
    if (s.WinGL_Handle > 0) pk::WglSelect(pk::Gl_Release), pk::WindowCloseChild(s.WinGL_Handle);
    s.WinGL_Handle = -1;
    select_graphics(G);
  };
  auto select_line = [&](int v) {
    s.Select_Line = v;
    check(40186, v == 0), check(40187, v == 1);
  };
  switch (command) {
    case 40181:
      if (s.Display_Mode == 1) return;
      if (!checked(40181)) {
        s.Second_Plot = 1, check(40181, true), check(40182, false), select_line(1);
      } else {
        s.Second_Plot = 0, check(40181, false), select_line(0), close_section();
      }
      return;
    case 40182:
      if (s.Display_Mode == 1) return;
      if (!checked(40182)) {
        s.Second_Plot = 2, check(40181, false), check(40182, true), select_line(0);
      } else {
        s.Second_Plot = 0, check(40182, false), close_gl();
      }
      return;
    case 40183: case 40184: case 40185:
      s.Intensity_Scale = command == 40183 ? 0 : command == 40184 ? 2 : 1;
      check(40183, command == 40183), check(40184, command == 40184), check(40185, command == 40185);
      Refresh_Detector_View(G);
      return;
    case 40189:
      s.Display_Mode = 0, check(40189, true), check(40190, false);
      s.Second_Plot = 0, check(40181, false), check(40182, false), select_line(0);
      s.Current_Frame = Max_Intensity_Frame(G, false);
      Show_Frame_Info(G);
      pk::WDialogSelect(Panel);
      states({1586, 2024}, platform::Field_Enabled);
      Show_Numor_Info(G);
      Refresh_Detector_View(G);
      return;
    case 40190:
      s.Display_Mode = 1, check(40189, false), check(40190, true);
      s.Second_Plot = 0, check(40181, false), check(40182, false), select_line(0);
      pk::WDialogSelect(Panel);
      s.Current_Frame = 1;
      pk::WDialogPutInteger(1586, 1);
      states({2022, 2016, 2018, 2020, 2024, 1586}, platform::Field_Disabled);
      Refresh_Detector_View(G);
      return;
    default: return;
  }
}


void Plot_Zone_Surface3D(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WglSelect(pk::Gl_Window, s.WinGL_Handle);
  // A view measure of 0 (a window of no width) is taken as 1: the turn divides by it.
  const double W = std::max(1, pk::W3dInfo(4));
  pk::W3dNew(std::max(1, s.NPix_Frame), std::max(1, s.NPix_Frame), 2);
  const int nx = static_cast<int>(s.X_Axis.size()), ny = static_cast<int>(s.Y_Axis.size());
  const int ix1 = std::max(1, static_cast<int>(std::lround(s.Zoom_Window[0]))), iy1 = std::max(1, static_cast<int>(std::lround(s.Zoom_Window[2])));
  // The zone is also kept inside the image's own axes (a reciprocal-space image is not of the
  // detector's size): a zone clipped to the detector alone would read past the image.
  const int ix2 = std::min(std::min(s.NPix_X, nx), static_cast<int>(std::lround(s.Zoom_Window[1])));
  const int iy2 = std::min(std::min(s.NPix_Y, ny), static_cast<int>(std::lround(s.Zoom_Window[3])));
  // The zone's vertices go to the model before its size is checked. An image that does not hold
  // its axes' cells gives none: its cells would be read out of range.
  const bool image_ok = s.Detector_Image.size() >= static_cast<std::size_t>(nx) * ny;
  std::vector<double> vx, vy, vz;
  for (int j = iy1; image_ok && j <= iy2; ++j)
    for (int i = ix1; i <= ix2; ++i)
      vx.push_back(i), vy.push_back(j), vz.push_back(s.Detector_Image[static_cast<std::size_t>((i - 1) + nx * (j - 1))]);
  pk::W3dVertices(vx, vy, vz);
  if (std::abs(ix2 - ix1) < 3 || std::abs(iy2 - iy1) < 3 || !image_ok) {
    Show_Info_Box("You need to increase the zone to PLOT");
    select_graphics(G);
    return;
  }
  const int ncols = ix2 - ix1 + 1, nrows = iy2 - iy1 + 1;
  pk::W3dSelectMaterial(1);
  for (int r = 1; r < nrows; ++r)
    for (int c = 1; c < ncols; ++c) {
      const int n = (r - 1) * ncols + c;
      pk::W3dFacet({n, n + 1, n + ncols + 1, n + ncols}, 1);
    }
  pk::W3dMaterial(1, 16711680);
  double d = s.Detector_Image.empty() ? -std::numeric_limits<double>::max()
                                      : 3.0 * *std::max_element(s.Detector_Image.begin(), s.Detector_Image.end());
  // The rotation starts as the unit matrix and is turned about its own axes; the eye lies on
  // its third axis (elements 9, 10, 11) at the distance d, looking at the centre of the zone.
  platform::Mat4 rotation;
  const double cx = 0.5 * (s.Zoom_Window[0] + s.Zoom_Window[1]), cy = 0.5 * (s.Zoom_Window[2] + s.Zoom_Window[3]);
  auto draw = [&] {
    pk::W3dViewReset();
    pk::W3dObserver(rotation.m[8] * d, rotation.m[9] * d, rotation.m[10] * d, cx, cy, 0);
    pk::W3dRender(platform::Render_Gouraud);
    pk::WglSwapBuffers();
  };
  draw();
  bool turning = false;
  double lx = 0, ly = 0;
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Mouse_Down && m.value == 1) {
      pk::WMessageEnable(platform::Event_Mouse_Up, 1);
      lx = m.x, ly = m.y, turning = true;
    } else if (type == platform::Event_Mouse_Down && (m.value == 4 || m.value == 5)) {
      d = m.value == 4 ? std::max(d - 5, 10.0) : std::min(d + 5, 500.0);
      draw();
    } else if (type == platform::Event_Mouse_Up && m.value == 1) {
      pk::WMessageEnable(platform::Event_Mouse_Up, 0);
      turning = false;
    } else if (type == platform::Event_Mouse_Move && turning) {
      rotation = rotation * platform::Mat4::rotation((lx - m.x) * 180.0 / W, 0, 1, 0);
      rotation = rotation * platform::Mat4::rotation((m.y - ly) * 180.0 / W, 1, 0, 0);
      lx = m.x, ly = m.y;
      draw();
    } else if (type == platform::Event_Expose || type == platform::Event_Resize) {
      draw();
    } else if (type == platform::Event_Close_Request) {
      pk::WglSelect(pk::Gl_Release);
      pk::WindowCloseChild(s.WinGL_Handle);
      s.WinGL_Handle = -1;
      select_graphics(G);
      return;
    }
  }
}

void Detector2D_Main(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WindowOpenChild(s.Win2D_Handle, pk::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  pk::WindowStatusBarParts(4, {4500, 2500, 1500, -1});
  // The panel fills the left pane of the viewer's window, its drawing the graphics pane.
  s.Win2D_Pane = {Panel, s.Win2D_Handle};
  pk::WDialogLoad(Panel);
  pk::WDialogSelect(Panel);
  std::vector<std::string> years = {"----"};
  const std::time_t now = std::time(nullptr);
  const int year = std::localtime(&now)->tm_year + 1900;
  for (int y = 1973; y <= year && years.size() < 100; ++y) years.push_back(std::to_string(y));
  pk::WDialogPutMenu(1626, years, static_cast<int>(years.size()), 1);
  states({1620, 1626, 1627, 1628, 1579, 1578, 1582, 1583, 1584, 1648, 1649, 1650, 1651, 1652, 1653, 1654},
         platform::Field_Disabled);
  states(Navigation, platform::Field_Disabled);
  pk::WDialogShowInPane(s.Win2D_Handle);
  s.Plot_Shown = false;
  s.Display_Mode = s.Second_Plot = s.Intensity_Scale = s.Select_Line = 0;
  s.WinSection_Handle = s.WinGL_Handle = -1;
  s.Plot_Zone[0] = Plot_Zone_Record{};
  Plot_Zone_Inputs units{};
  units[4] = 0, units[5] = 0, units[6] = 1200, units[7] = 800;
  Set_Plot_Zone(s, 1, units);
  Title_Page(G);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  pk::WMessageEnable(platform::Event_Mouse_Down, 1);
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    switch (type) {
      case platform::Event_Menu:
        Detector2D_Toolbar(G, m.value);
        break;
      case platform::Event_Push_Button:
        Numor_List_Dialog(G, m.value);
        break;
      case platform::Event_Mouse_Down:
      case platform::Event_Mouse_Up:
      case platform::Event_Mouse_Move:
        Detector2D_Mouse(G, type, m.value, m.win, m.x, m.y);
        break;
      case platform::Event_Expose:
        if (m.win != s.WinSection_Handle && m.win != s.WinGL_Handle) repaint(G);
        break;
      case platform::Event_Resize:
        if (m.win == s.WinSection_Handle && s.WinSection_Handle > 0) {
          pk::IGrSelect(pk::Target_Window, s.WinSection_Handle);
          Calc_Section_Profile(G);
          Plot_Scan_Profile(G);
          s.Plot_Shown = true;
          redraw_zone1_image(G);
        } else if (m.win == s.Win2D_Handle) {
          repaint(G);
        }
        break;
      case platform::Event_Close_Request:
        if (m.win == s.Win2D_Handle && m.dialog == 0) {
          exit_viewer(G);
          return;
        }
        if (m.win == s.WinSection_Handle && s.WinSection_Handle > 0) {
          pk::WindowCloseChild(m.win), s.WinSection_Handle = -1;
          select_graphics(G);
        } else if (m.win == s.WinGL_Handle && s.WinGL_Handle > 0) {
          pk::WglSelect(pk::Gl_Release), pk::WindowCloseChild(m.win), s.WinGL_Handle = -1;
          select_graphics(G);
        }
        break;
      case platform::Event_Field_Changed:
        if (m.dialog == Panel) Panel_Field_Changed(G, m.value, m.value2);
        break;
      default: break;
    }
  }
}

}  // namespace graviel2006
