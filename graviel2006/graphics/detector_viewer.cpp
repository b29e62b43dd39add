// The detector viewer's window: the panel dialog beside the graphics window, the message loop,
// the instrument choice, the data-directory scan, the detector arrays and the image of a frame.
#include "graviel2006/graphics/detector_viewer.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <ctime>
#include <filesystem>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace ID = KSX_Instrm_Data;
namespace fs = std::filesystem;

constexpr int Panel = 165;
constexpr int Blue = 65536 * 255;
constexpr int Red = 255, Green = 256 * 255;
// Image area of the graphics window in its units 0..1200 x 0..800.
constexpr double X0 = 180, X1 = 1020, Y0 = 120, Y1 = 680;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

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

// Blue through cyan, green and yellow to red for t in 0..1.
int heat_colour(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const double r = std::clamp(1.5 - std::fabs(4.0 * t - 3.0), 0.0, 1.0);
  const double g = std::clamp(1.5 - std::fabs(4.0 * t - 2.0), 0.0, 1.0);
  const double b = std::clamp(1.5 - std::fabs(4.0 * t - 1.0), 0.0, 1.0);
  return static_cast<int>(255 * r) + 256 * static_cast<int>(255 * g) + 65536 * static_cast<int>(255 * b);
}

double scaled(double v) {
  switch (Viewer.Intensity_Scale) {
    case 1: return v > 0 ? std::log10(v) : 0.0;
    case 2: return v > 0 ? std::sqrt(v) : 0.0;
    default: return v;
  }
}

void select_graphics() {
  pk::IGrSelect(pk::Target_Window, Viewer.Win2D_Handle);
  pk::IGrArea(0, 0, 1, 1);
  pk::IGrUnits(0, 0, 1200, 800);
}

// Frame f of the current numor laid into the image (p1 along the rows, fastest).
void fill_frame_image() {
  Detector_Viewer_State& s = Viewer;
  if (!s.Numors_Read || s.Current_Numor < 1 || s.Current_Numor > static_cast<int>(s.Numors.size())) return;
  const ID::SXTAL_Numor_Type& num = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
  Setup_Detector_Arrays();
  const int nx = s.NPix_X, ny = s.NPix_Y;
  if (nx < 1 || ny < 1) return;
  const int f = std::clamp(s.Current_Frame, 1, std::max(1, num.n_frames));
  for (int col = 1; col <= nx; ++col)
    for (int row = 1; row <= ny; ++row) {
      const int p = row + (col - 1) * ny;
      double v = 0;
      if (p <= num.counts.extent(1) && f <= num.counts.extent(2)) v = num.counts(p, f);
      s.Detector_Image[static_cast<std::size_t>((col - 1) + nx * (row - 1))] = scaled(v);
    }
}

// The numors from..to of the data directory, read with the instrument's reader.
void read_numors() {
  Detector_Viewer_State& s = Viewer;
  pk::WDialogSelect(Panel);
  int from = 0, to = 0;
  pk::WDialogGetInteger(1582, from);
  pk::WDialogGetInteger(1583, to);
  if (to < from) std::swap(from, to);
  std::vector<ID::SXTAL_Numor_Type> list;
  std::string failures;
  for (int n = from; n <= to && to - from < 100000; ++n) {
    const fs::path path = fs::path(ID::Instrm_Dir) / std::to_string(n);
    std::error_code ec;
    if (!fs::exists(path, ec)) continue;
    ID::SXTAL_Numor_Type num;
    ID::Reset_Instrm_Data_Error();
    ID::Read_SXTAL_Numor(path.string(), trim(s.Instrm_Name2D), num);
    if (ID::Instrm_Data_Error) {
      failures += ID::Instrm_Data_Error_Message() + "\r";
      continue;
    }
    list.push_back(std::move(num));
  }
  if (list.empty()) {
    Show_Error_Box(failures.empty() ? "No numor found between " + std::to_string(from) + " and " + std::to_string(to)
                                    : failures);
    return;
  }
  s.Numors = std::move(list);
  s.N_Numors = static_cast<int>(s.Numors.size());
  s.Numor_First = s.Numors.front().numor, s.Numor_Last = s.Numors.back().numor;
  s.Numors_Read = true;
  s.Current_Numor = 1, s.Current_Frame = 1;
  s.N_Frames = s.Numors.front().n_frames;
  pk::WDialogSelect(Panel);
  pk::WDialogColour(1592, 0, Green);
  states(Navigation, platform::Field_Enabled);
  states({1648}, platform::Field_Enabled);
  pk::WDialogPutInteger(1585, s.Numors.front().numor);
  pk::WDialogPutInteger(1586, 1);
  pk::WDialogPutInteger(1596, s.N_Frames);
  pk::WDialogPutString(1588, trim(s.Numors.front().title));
  pk::WDialogPutString(1590, trim(s.Numors.front().scan_type));
  pk::WDialogPutReal(1591, s.Numors.front().wave);
  fill_frame_image();
  Plot_Detector_Frame();
}

// Frame and numor stepping.
void step(int button) {
  Detector_Viewer_State& s = Viewer;
  if (!s.Numors_Read) return;
  switch (button) {
    case 2022: s.Current_Frame = 1; break;
    case 2016: s.Current_Frame = std::max(1, s.Current_Frame - 1); break;
    case 2018: s.Current_Frame = std::min(s.N_Frames, s.Current_Frame + 1); break;
    case 2020: s.Current_Frame = s.N_Frames; break;
    case 2023: s.Current_Numor = 1; break;
    case 2017: s.Current_Numor = std::max(1, s.Current_Numor - 1); break;
    case 2019: s.Current_Numor = std::min(s.N_Numors, s.Current_Numor + 1); break;
    case 2021: s.Current_Numor = s.N_Numors; break;
    default: return;
  }
  if (button >= 2021 || button == 2017 || button == 2019) {
    s.N_Frames = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)].n_frames;
    s.Current_Frame = std::clamp(s.Current_Frame, 1, std::max(1, s.N_Frames));
  }
  pk::WDialogSelect(Panel);
  pk::WDialogPutInteger(1585, s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)].numor);
  pk::WDialogPutInteger(1586, s.Current_Frame);
  pk::WDialogPutInteger(1596, s.N_Frames);
  fill_frame_image();
  Plot_Detector_Frame();
}

void repaint() {
  if (!Viewer.Plot_Shown) Title_Page();
  else Plot_Detector_Frame();
}

void exit_viewer() {
  Detector_Viewer_State& s = Viewer;
  for (int* h : {&s.WinSection_Handle, &s.WinGL_Handle})
    if (*h > 0) pk::WindowCloseChild(*h), *h = -1;
  Show_Info_Box(" Leaving 2D mode");
  pk::WDialogUnload(Panel);
  pk::WindowCloseChild(s.Win2D_Handle);
  pk::WMessageEnable(platform::Event_Mouse_Move, 0);
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  pk::IGrSelect(pk::Target_Window, 0);
  Update_Recent_Files();
  Set_Menus_None();
  Plot_Empty();
}

}  // namespace

void Setup_Detector_Arrays() {
  Detector_Viewer_State& s = Viewer;
  if (s.Load_Instrm_Settings) {
    s.NPix_X = ID::Current_Instrm.np_horiz, s.NPix_Y = ID::Current_Instrm.np_vert;
    s.Instrm_Name2D = trim(ID::Current_Instrm.name);
    s.Detector_Known = true;
  }
  s.NPix_Frame = s.NPix_X * s.NPix_Y;
  s.X_Range = {1.0, static_cast<double>(s.NPix_X)};
  s.Y_Range = {1.0, static_cast<double>(s.NPix_Y)};
  if (s.NPix_X < 1 || s.NPix_Y < 1) {
    s.NPix_Frame = 0;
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

void Scan_Data_Directory(bool keep_range) {
  const std::string dir = trim(ID::Instrm_Dir);
  if (dir.empty()) return;
  pk::WDialogSelect(Panel);
  std::error_code ec;
  std::vector<int> values;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    std::string name = e.path().filename().string();
    name = name.substr(0, std::min<std::size_t>(name.size(), 60));
    int v = -1;
    if (!name.empty() && name.size() <= 10 && std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      const long long x = std::stoll(name);
      if (x <= INT_MAX) v = static_cast<int>(x);
    }
    values.push_back(v);
  }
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
  if (first == INT_MAX) return;
  states({1582, 1583, 1584}, platform::Field_Enabled);
  pk::WDialogRangeInteger(1582, first, last);
  pk::WDialogRangeInteger(1583, first, last);
  if (keep_range) return;
  pk::WDialogPutInteger(1582, first);
  // The file half-way down the listing; with one file, the numor initial.
  const int middle = values.size() > 1 ? values[values.size() / 2] : first;
  pk::WDialogPutInteger(1583, middle > 0 ? middle : first);
}

void Panel_Field_Changed(int field, int current_field) {
  if (field != current_field) return;
  Detector_Viewer_State& s = Viewer;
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
      Setup_Detector_Arrays();
      if (!s.Detector_Known) return;
      pk::WDialogSelect(Panel);
      states({1620, 1626, 1627, 1628, 1579, 1578}, platform::Field_Enabled);
      ID::Reset_Instrm_Data_Error();
      ID::Set_Instrm_Directory(std::nullopt, trim(s.Instrm_Name2D));
      if (ID::Instrm_Data_Error) {
        Show_Error_Box(trim(ID::Instrm_Data_Error_Text) + " An instrument file should be given!");
        ID::Reset_Instrm_Data_Error();
      }
      pk::WDialogSelect(Panel);
      pk::WDialogPutString(1579, ID::Instrm_Dir.substr(0, std::min<std::size_t>(ID::Instrm_Dir.size(), 512)));
      Scan_Data_Directory(false);
      return;
    }
    case 1582:
    case 1583:
      pk::WDialogColour(1592, 0, Red);
      states({1584}, platform::Field_Enabled);
      Scan_Data_Directory(true);
      pk::WDialogSelect(Panel);
      states(Navigation, platform::Field_Disabled);
      return;
    case 1648: {
      int item = 0;
      pk::WDialogGetOption(1648, item);
      if (item == 1) {
        s.Recip_Space = false, s.Projection_All = false;
        Setup_Detector_Arrays();
        pk::WDialogSelect(Panel);
        states({2023, 2017, 2019, 2021, 2024, 2022, 2018, 2020, 1653}, platform::Field_Enabled);
        states({1649, 1650, 1651, 1652}, platform::Field_Disabled);
        fill_frame_image();
        if (s.Numors_Read) Plot_Detector_Frame();
      } else if (item == 2) {
        s.Recip_Space = true, s.Projection_All = false;
        if (s.Numors_Read) {
          Build_HKL_Grid();
          s.Current_Frame = 1;
          s.N_Frames = s.N_Div[s.View_L ? 2 : s.View_K ? 1 : 0];
          pk::WDialogSelect(Panel);
          pk::WDialogPutInteger(1596, s.N_Frames);
        }
        pk::WDialogSelect(Panel);
        states({1649, 1650, 1651, 1652, 1653, 1579, 1578}, platform::Field_Enabled);
        states({2023, 2017, 2019, 2021}, platform::Field_Disabled);
        pk::WDialogPutInteger(1586, s.Current_Frame);
      } else {
        s.Recip_Space = false;
      }
      return;
    }
    default: return;
  }
}

void Show_Numor_Frame() {
  fill_frame_image();
  Plot_Detector_Frame();
}

void Title_Page() {
  select_graphics();
  pk::IGrColour(255 + 256 * 255 + 65536 * 255);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, 1200, 800);
  pk::IGrFillPattern(0);
  pk::IGrColour(Blue);
  auto centred = [](double y, double w, double h, const std::string& text) {
    pk::WGrTextFont(101, 0, w, h);
    // Centred by the character width: the kit writes from the left.
    const double width = w * 1200.0 * static_cast<double>(text.size());
    pk::IGrCharOut(600.0 - width / 2.0, y * 800.0, text);
  };
  centred(0.6, 0.05, 0.07, trim(Program_Title));
  centred(0.5, 0.02, 0.04, "2D/3D Image Visualisation of 2D-detectors");
  centred(0.2, 0.015, 0.03, trim(Version_Text) + "  " + trim(Date_Text));
  pk::WGrTextFont(101, 0, 0.01, 0.02);
}

void Plot_Detector_Frame() {
  Detector_Viewer_State& s = Viewer;
  select_graphics();
  pk::IGrColour(255 + 256 * 255 + 65536 * 255);
  pk::IGrFillPattern(1);
  pk::IGrRectangle(0, 0, 1200, 800);
  const int nx = s.NPix_X, ny = s.NPix_Y;
  if (nx < 1 || ny < 1 || s.Detector_Image.size() < static_cast<std::size_t>(nx) * ny) {
    pk::IGrFillPattern(0);
    s.Plot_Shown = false;
    Title_Page();
    return;
  }
  double lo = s.Detector_Image[0], hi = lo;
  for (double v : s.Detector_Image) lo = std::min(lo, v), hi = std::max(hi, v);
  const double span = hi > lo ? hi - lo : 1.0;
  // At most 400 cells across and 300 up: larger detectors show the highest value of each block.
  const int bx = std::max(1, (nx + 399) / 400), by = std::max(1, (ny + 299) / 300);
  const double cw = (X1 - X0) / nx, ch = (Y1 - Y0) / ny;
  for (int c = 0; c < nx; c += bx)
    for (int r = 0; r < ny; r += by) {
      double v = -1e300;
      for (int i = c; i < std::min(nx, c + bx); ++i)
        for (int j = r; j < std::min(ny, r + by); ++j) v = std::max(v, s.Detector_Image[static_cast<std::size_t>(i + nx * j)]);
      pk::IGrColour(heat_colour((v - lo) / span));
      pk::IGrRectangle(X0 + c * cw, Y0 + r * ch, X0 + std::min(nx, c + bx) * cw, Y0 + std::min(ny, r + by) * ch);
    }
  // Colour key on the right, frame, axis titles and the numor and frame shown.
  for (int k = 0; k < 50; ++k) {
    pk::IGrColour(heat_colour(k / 49.0));
    pk::IGrRectangle(1050, Y0 + k * (Y1 - Y0) / 50, 1080, Y0 + (k + 1) * (Y1 - Y0) / 50);
  }
  pk::IGrFillPattern(0);
  pk::IGrColour(0);
  pk::IGrRectangle(X0, Y0, X1, Y1);
  pk::IGrRectangle(1050, Y0, 1080, Y1);
  pk::WGrTextFont(101, 0, 0.01, 0.025);
  pk::IGrCharOut(560, 70, "X pixel");
  pk::IGrCharOut(60, 400, "Y pixel");
  pk::IGrCharOut(X0, 90, "1");
  pk::IGrCharOut(X1 - 40, 90, std::to_string(nx));
  pk::IGrCharOut(150, Y0, "1");
  pk::IGrCharOut(130, Y1 - 15, std::to_string(ny));
  char range[80];
  std::snprintf(range, sizeof range, "%.0f", hi);
  pk::IGrCharOut(1090, Y1 - 15, range);
  std::snprintf(range, sizeof range, "%.0f", lo);
  pk::IGrCharOut(1090, Y0, range);
  if (s.Numors_Read && s.Current_Numor >= 1) {
    const auto& num = s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
    pk::IGrCharOut(X0, 720, "Numor " + std::to_string(num.numor) + "   Frame " + std::to_string(s.Current_Frame) + " of " +
                                std::to_string(s.N_Frames) + "   " + trim(num.title));
  }
  s.Plot_Shown = true;
}

void Detector2D_Main() {
  Detector_Viewer_State& s = Viewer;
  pk::WindowOpenChild(s.Win2D_Handle, pk::Child_Window{"Graphics in 2D", -1, -1, 1000, 650});
  // The panel is a modeless dialog beside the graphics window (the layer splits no child window).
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
  pk::WDialogShow(-1, -1, 0, pk::Modeless);
  s.Plot_Shown = false;
  s.Display_Mode = s.Second_Plot = s.Intensity_Scale = s.Select_Line = 0;
  s.WinSection_Handle = s.WinGL_Handle = -1;
  Title_Page();
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  pk::WMessageEnable(platform::Event_Mouse_Down, 1);
  pk::WMessageEnable(platform::Event_Mouse_Move, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    switch (type) {
      case platform::Event_Push_Button:
        if (m.dialog != Panel) break;
        if (m.value == 1584) read_numors();
        else step(m.value);
        break;
      case platform::Event_Expose:
      case platform::Event_Resize:
        if (m.win != s.WinSection_Handle && m.win != s.WinGL_Handle) repaint();
        break;
      case platform::Event_Close_Request:
        if (m.win == s.Win2D_Handle && m.dialog == 0) {
          exit_viewer();
          return;
        }
        if (m.win == s.WinSection_Handle && s.WinSection_Handle > 0) pk::WindowCloseChild(m.win), s.WinSection_Handle = -1;
        if (m.win == s.WinGL_Handle && s.WinGL_Handle > 0) pk::WindowCloseChild(m.win), s.WinGL_Handle = -1;
        break;
      case platform::Event_Field_Changed:
        if (m.dialog == Panel) Panel_Field_Changed(m.value, m.value2);
        break;
      default: break;
    }
  }
}

}  // namespace graviel2006
