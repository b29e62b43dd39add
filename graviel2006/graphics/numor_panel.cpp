// The numor list panel of the detector viewer: reading the numors of a range, stepping through
// numors and frames, the viewing axis, the projection, the UB matrix and the numor information.
#include <algorithm>
#include "graviel2006/text_helpers.h"
#include <cmath>
#include <limits>

#include "formats/ksx_diffractometer_geometry.h"
#include "graviel2006/graphics/detector_viewer.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/backend.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "graviel2006/job/graviel2006_job.h"
#include "text/number_words.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace ID = KSX_Instrm_Data;
namespace DG = KSX_Diffractometer_Geometry;

constexpr int Panel = 165;
constexpr int Reading_Numors = 166;

void states(std::initializer_list<int> fields, int state) {
  for (int f : fields) pk::WDialogFieldState(f, state);
}

// The current record, or none. A later reading that finds no numor leaves the numor and frame
// buttons enabled from the earlier one with the list empty; the routines that show a record then
// show nothing, as the record at position 0 would be read past the list (a crash).
const ID::SXTAL_Numor_Type* current(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  if (s.Current_Numor < 1 || s.Current_Numor > static_cast<int>(s.Numors.size())) return nullptr;
  return &s.Numors[static_cast<std::size_t>(s.Current_Numor - 1)];
}

void close_extra_windows(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  if (s.WinSection_Handle > 0) pk::WindowCloseChild(s.WinSection_Handle);
  s.WinSection_Handle = -1;
  if (s.WinGL_Handle > 0) pk::WglSelect(pk::Gl_Release), pk::WindowCloseChild(s.WinGL_Handle);
  s.WinGL_Handle = -1;
}

void numor_buttons(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WDialogSelect(Panel);
  const bool first = s.Numor_Shown == s.Numor_First, last = s.Numor_Shown == s.Numor_Last;
  states({2023, 2017}, first ? platform::Field_Disabled : platform::Field_Enabled);
  states({2019, 2021}, last ? platform::Field_Disabled : platform::Field_Enabled);
}

void after_numor_change(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  Find_Numor_Index(G, s.Numor_Shown, s.Current_Numor);
  pk::WDialogSelect(Panel);
  pk::WDialogPutInteger(1585, s.Numor_Shown);
  s.Current_Frame = Max_Intensity_Frame(G, false);
  Show_Frame_Info(G);
  Show_Numor_Info(G);
  numor_buttons(G);
  close_extra_windows(G);
  Refresh_Detector_View(G);
}

// Steps numor by direction until a loaded numor is found: at most 11 lookups backwards, up to
// the last numor of the range forwards.
void step_numor(Graviel2006_Job& G, int direction) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  int index = 0;
  for (int tries = 0; direction > 0 || tries < 11; ++tries) {
    s.Numor_Shown = std::clamp(s.Numor_Shown + direction, s.Numor_First, s.Numor_Last);
    Find_Numor_Index(G, s.Numor_Shown, index);
    if (index > 0) return after_numor_change(G);
    if (s.Numor_Shown == s.Numor_First || s.Numor_Shown == s.Numor_Last) break;
  }
  // None found: the first numor of the range; when that one is not loaded either, the first
  // loaded record: a numor that is not loaded has no record, and showing it would read the
  // record before the first (a read out of range).
  s.Numor_Shown = s.Numor_First;
  Find_Numor_Index(G, s.Numor_Shown, index);
  if (index <= 0 && !s.Numors.empty()) s.Numor_Shown = s.Numors.front().numor;
  if (direction < 0) Show_Error_Box("Searched Numor is not loaded in the list, change the range and re-start reading!");
  after_numor_change(G);
}

void read_range(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WDialogSelect(Panel);
  // The busy cursor from the start of the reading, its refusals and messages included; the
  // normal one when the reading ends.
  pk::WCursorShape(platform::Cursor_Busy);
  s.Numor_List_Valid = false;
  pk::WDialogGetInteger(1582, s.Numor_First);
  pk::WDialogGetInteger(1583, s.Numor_Last);
  s.N_Numors = s.Numor_Last - s.Numor_First + 1;
  const int n = s.N_Numors;
  const char* refusal = n < 1 ? "No Numors for allocating are present!!!" : s.NPix_Frame < 1 ? "Pixels by Frame is zero!!!" : nullptr;
  if (refusal) {
    Show_Info_Box(refusal);
    pk::WCursorShape(platform::Cursor_Arrow);
    return;
  }
  // "Reading Numors...": its bar runs over the range and shows the records read so far.
  pk::WDialogLoad(Reading_Numors);
  pk::WDialogSelect(Reading_Numors);
  pk::WDialogRangeInteger(1595, 1, n);
  pk::WDialogShow(-1, -1, 0, pk::Modeless);
  std::vector<ID::SXTAL_Numor_Type> list;
  bool failed = false;
  // The directory list is kept for the next reading: released here, a second Read without a new
  // scan would find no file, read nothing and end as a reading without error (a failure
  // reported as success).
  for (std::size_t k = 0; k < s.Dir_Numors.size() && k < s.Dir_Files.size(); ++k) {
    const int v = s.Dir_Numors[k];
    if (v <= 0 || v < s.Numor_First || v > s.Numor_Last) continue;
    const std::string path = trim_right(ID::Instrm_Dir) + trim_right(s.Dir_Files[k]);
    ID::SXTAL_Numor_Type num;
    ID::Reset_Instrm_Data_Error();
    ID::Read_SXTAL_Numor(path, trim(s.Instrm_Name2D), num);
    pk::WDialogSelect(Reading_Numors);
    pk::WDialogPutInteger(1595, static_cast<int>(list.size()) + 1);
    // The record the reader failed on is not counted: it holds what the reader left of a file
    // it could not read, and stepping to it with the panel still enabled from an earlier reading
    // would show that as the numor (a plainly wrong result).
    if (ID::Instrm_Data_Error) {
      Show_Info_Box(ID::Instrm_Data_Error_Message());
      ID::Reset_Instrm_Data_Error();
      failed = true;
      break;
    }
    list.push_back(std::move(num));
  }
  pk::WDialogSelect(Reading_Numors);
  pk::WDialogUnload(Reading_Numors);
  if (!failed) s.Numors_Read = true;
  s.Numors = std::move(list);
  s.N_Numors = static_cast<int>(s.Numors.size());
  s.Numor_Shown = s.Numors.empty() ? 0 : s.Numors.front().numor;
  pk::WDialogSelect(Panel);
  pk::WDialogRangeInteger(1585, s.Numor_First, s.Numor_Last);
  pk::WCursorShape(platform::Cursor_Arrow);
  // A range that held no numor file is not marked as read (green label, fields enabled): there
  // is no numor to show (a failure reported as success).
  if (failed || s.Numors.empty()) return;
  s.Numor_List_Valid = true;
  pk::WDialogColour(1592, 0, 65280);
  Enable_Numor_Fields(true);
  Find_Numor_Index(G, s.Numor_Shown, s.Current_Numor);
  if (s.Current_Numor == 0) return;
  pk::WindowSelect(s.Win2D_Handle);
  pk::WMenuToolbar(30107, 1);
  s.Current_Frame = Max_Intensity_Frame(G, false);
  pk::WDialogSelect(Panel);
  pk::WDialogPutInteger(1585, s.Numor_Shown);
  pk::WDialogPutInteger(1586, s.Current_Frame);
  states({2023, 2017, 2022, 2016}, platform::Field_Disabled);
  states({1648, 1653, 1654}, platform::Field_Enabled);
  for (int item : {40189, 40183, 40186}) pk::WMenuSetState(item, 2, 1);
  for (int item : {40190, 40181, 40182, 40185, 40184, 40187}) pk::WMenuSetState(item, 2, 0);
  // The modes follow the marks just set: left as they were, the numors would be drawn as an
  // omega scan or in another scale than the tool bar says (a plainly wrong picture).
  s.Display_Mode = 0, s.Second_Plot = 0, s.Intensity_Scale = 0, s.Select_Line = 0;
  Show_Numor_Info(G);
  Refresh_Detector_View(G);
}

void view_from_radio(Graviel2006_Job& G) {
  int which = 0;
  pk::WDialogSelect(Panel);
  pk::WDialogGetRadioButton(1649, which);
  if (which < 1 || which > 3) return;
  // The chosen axis is the only one set: a K view chosen after an L view, with the L flag left
  // on, would still step through the L sections (a plainly wrong view).
  G.Detector.Viewer.View_H = which == 1, G.Detector.Viewer.View_K = which == 2, G.Detector.Viewer.View_L = which == 3;
}

int axis_points(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  return s.N_Div[s.View_L ? 2 : s.View_K ? 1 : 0];
}

void read_ub(Graviel2006_Job& G) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WDialogLoadOwner(181, s.Win2D_Handle);  // loaded into the viewer window
  pk::WDialogSelect(181);
  const ID::SXTAL_Numor_Type* n = current(G);
  std::array<std::array<double, 3>, 3> ub{};
  bool show = s.UB_Given;
  if (s.UB_Given) ub = s.UB_Viewer;
  // A later reading that found no numor leaves the button enabled and no current record: its
  // matrix would be read past the end of the list, so the field then stays empty.
  else if (s.Numors_Read && n) ub = n->ub, show = true;
  const std::string eol = G.Config.OpSysCode == "WIND" ? "\r\n" : "\n";
  if (show) {
    // Each row as (3F10.6): an element that does not fit its field is shown as asterisks.
    std::string text;
    for (int i = 0; i < 3; ++i)
      text += (i ? eol : std::string()) + fixfmt::F(ub[i][0], 10, 6) + fixfmt::F(ub[i][1], 10, 6) + fixfmt::F(ub[i][2], 10, 6);
    pk::WDialogPutString(1655, text);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type != platform::Event_Push_Button || m.dialog != 181 || (m.value != 1 && m.value != 2)) continue;
    pk::WDialogSelect(181);
    if (m.value == 1) {
      std::string text;
      pk::WDialogGetString(1655, text);
      text = cut(text, 256);
      const auto first = text.find(eol), last = text.rfind(eol);
      std::array<std::string, 3> lines;
      if (first == std::string::npos) lines[2] = text;
      else lines = {text.substr(0, first), first < last ? text.substr(first + eol.size(), last - first - eol.size()) : std::string(),
                    text.substr(last + eol.size())};
      bool third = false;
      // A row holding an infinity or a NaN counts as unreadable: taken, every h, k, l read out
      // through the matrix would be no number (a garbage result).
      for (int i = 0; i < 3; ++i) {
        if (const auto v = number_words::first_finite_reals(lines[static_cast<std::size_t>(i)], 3)) {
          s.UB_Viewer[static_cast<std::size_t>(i)] = {(*v)[0], (*v)[1], (*v)[2]};
          if (i == 2) third = true;
        }
      }
      if (third) s.UB_Given = true;
      else Show_Info_Box(" Error reading the UB-Matrix");
    }
    break;
  }
  pk::WDialogUnload(181);
  pk::WDialogSelect(Panel);
}

}  // namespace

void Enable_Numor_Fields(bool on) {
  pk::WDialogSelect(Panel);
  states({2023, 2017, 2019, 2021, 1585, 2022, 2016, 2018, 2020, 2024, 1586, 1587, 1588, 1641, 1589, 1596, 1591, 1590},
         on ? platform::Field_Enabled : platform::Field_Disabled);
}

void Find_Numor_Index(Graviel2006_Job& G, int numor, int& index) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  index = 0;
  if (s.N_Numors <= 0) return;
  for (std::size_t k = 0; k < s.Numors.size(); ++k)
    if (s.Numors[k].numor == numor) {
      index = static_cast<int>(k) + 1;
      s.N_Frames = s.Numors[k].n_frames;
      s.Current_Frame = 1;
      pk::WDialogSelect(Panel);
      pk::WDialogRangeInteger(1586, 1, s.N_Frames);
      return;
    }
}

int Max_Intensity_Frame(Graviel2006_Job& G, bool reciprocal) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  double best = -std::numeric_limits<double>::infinity();
  if (reciprocal) {
    std::array<int, 3> at{1, 1, 1};
    // A grid that does not hold nH x nK x nL values (none built yet) has no maximum: index 1,
    // as of a search over no values (read by its sizes it would be read out of range).
    if (s.HKL_Volume.size() != static_cast<std::size_t>(std::max(0, s.N_Div[0])) * std::max(0, s.N_Div[1]) * std::max(0, s.N_Div[2]))
      return 1;
    for (int l = 1; l <= s.N_Div[2]; ++l)
      for (int k = 1; k <= s.N_Div[1]; ++k)
        for (int h = 1; h <= s.N_Div[0]; ++h) {
          const double v = s.HKL_Volume[static_cast<std::size_t>((h - 1) + s.N_Div[0] * ((k - 1) + s.N_Div[1] * (l - 1)))];
          if (v > best) best = v, at = {h, k, l};
        }
    return s.View_L ? at[2] : s.View_K ? at[1] : at[0];
  }
  const ID::SXTAL_Numor_Type* n = current(G);
  int frame = 1;
  if (!n) return frame;  // no current record: frame 1, as of a search over no counts
  for (int f = 1; f <= n->counts.extent(2); ++f)
    for (int p = 1; p <= n->counts.extent(1); ++p)
      if (n->counts(p, f) > best) best = n->counts(p, f), frame = f;
  return frame;
}

std::string Frame_Angles_Text(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  const ID::SXTAL_Numor_Type* n = current(G);
  if (!n) return {};  // no current record: no angles
  // The record keeps phi, chi, omega, gamma; they are shown the other way round.
  std::array<double, 4> a = {n->angles[3], n->angles[2], n->angles[1], n->angles[0]};
  // The scan type compared as blank-padded text: trailing blanks do not count, leading ones do.
  const std::string scan = trim_right(n->scan_type);
  // A row or frame that the frame table does not hold gives 0 (it would be read out of range).
  auto value = [&](int row) {
    return row <= n->frame_values.extent(1) && s.Current_Frame >= 1 && s.Current_Frame <= n->frame_values.extent(2)
               ? n->frame_values(row, s.Current_Frame) : 0.0;
  };
  if (scan == "omega") a[1] = value(4);
  else if (scan == "phi") a[3] = value(4);
  else if (scan == "q-scan") a = {value(4), value(5), value(6), value(7)};
  // (4F12.4): an angle that does not fit its field is shown as asterisks.
  return fixfmt::F(a[0], 12, 4) + fixfmt::F(a[1], 12, 4) + fixfmt::F(a[2], 12, 4) + fixfmt::F(a[3], 12, 4);
}

void Show_Frame_Info(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  if (s.Display_Mode == 1 || s.Projection_All) return;
  pk::WDialogSelect(Panel);
  const bool first = s.Current_Frame <= 1, last = s.Current_Frame >= s.N_Frames;
  // Frame 1 comes first: of a single frame, next and last stay enabled (they keep frame 1).
  states({2022, 2016}, first ? platform::Field_Disabled : platform::Field_Enabled);
  states({2018, 2020}, last && !first ? platform::Field_Disabled : platform::Field_Enabled);
  pk::WDialogPutInteger(1586, s.Current_Frame);
  if (!s.Recip_Space) pk::WDialogPutString(1589, Frame_Angles_Text(G));
}

void Show_Numor_Info(Graviel2006_Job& G) {
  const Detector_Viewer_State& s = G.Detector.Viewer;
  const ID::SXTAL_Numor_Type* n = current(G);
  if (!n) return;  // no current record: the fields keep what they show
  pk::WDialogSelect(Panel);
  pk::WDialogPutString(1587, cut(n->header, 32));
  pk::WDialogPutString(1588, cut(n->title, 32));
  // The indices in their fixed columns (asterisks for a value that does not fit).
  auto reals = [](const std::array<double, 3>& h) { return fixfmt::F(h[0], 5, 1) + fixfmt::F(h[1], 5, 1) + fixfmt::F(h[2], 5, 1); };
  if (trim_right(n->scan_type) != "q-scan")
    pk::WDialogPutString(1641, " ===> hkl: (" + fixfmt::I(std::lround(n->hmin[0]), 4) + fixfmt::I(std::lround(n->hmin[1]), 4) +
                                   fixfmt::I(std::lround(n->hmin[2]), 4) + ")");
  else
    pk::WDialogPutString(1641, " => Q-scan: (" + reals(n->hmin) + ") --> (" + reals(n->hmax) + ")");
  if (!s.Recip_Space) {
    pk::WDialogPutString(1589, Frame_Angles_Text(G));
    pk::WDialogPutInteger(1596, n->n_frames);
    pk::WDialogPutReal(1591, n->wave);
    pk::WDialogPutString(1590, trim_right(n->scan_type));
  } else {
    pk::WDialogPutInteger(1596, s.N_Frames);
  }
  if (!s.Detector_Known) return;
  ID::Set_Current_Orientation(n->wave, s.UB_Given ? s.UB_Viewer : n->ub);
  if (s.Load_Instrm_Settings) return DG::Set_Diff_Geometry_Params();
  // The name compared as blank-padded text: trailing blanks do not count, leading ones do.
  const std::string name = trim_right(s.Instrm_Name2D);
  if (name == "qe8new" || name == "QE8NEW" || name == "QE8new") DG::Set_Diff_Geometry_Params(488.0f, 1.0f, 1.0f, 128, 128, 2);
  else if (name == "qj9" || name == "QJ9") DG::Set_Diff_Geometry_Params(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else DG::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
}

void Numor_List_Dialog(Graviel2006_Job& G, int button) {
  Detector_Viewer_State& s = G.Detector.Viewer;
  pk::WDialogSelect(Panel);
  switch (button) {
    case 1584: read_range(G); return;
    case 2023: s.Numor_Shown = s.Numor_First; step_numor(G, 0); return;
    case 2021: s.Numor_Shown = s.Numor_Last; step_numor(G, 0); return;
    case 2017: step_numor(G, -1); return;
    case 2019: step_numor(G, +1); return;
    case 2022: case 2016: case 2018: case 2020: case 2024:
      // A record of no frames keeps frame 1: frame 0 has no counts to draw (a read out of range).
      if (button == 2022) s.Current_Frame = 1;
      else if (button == 2016) s.Current_Frame = std::max(1, s.Current_Frame - 1);
      else if (button == 2018) s.Current_Frame = std::min(std::max(1, s.N_Frames), s.Current_Frame + 1);
      else if (button == 2020) s.Current_Frame = std::max(1, s.N_Frames);
      else s.Current_Frame = Max_Intensity_Frame(G, s.Recip_Space);
      Show_Frame_Info(G);
      close_extra_windows(G);
      Refresh_Detector_View(G);
      return;
    case 1652:
      view_from_radio(G);
      s.N_Frames = axis_points(G), s.Current_Frame = 1;
      pk::WDialogSelect(Panel);
      pk::WDialogPutInteger(1586, 1);
      pk::WDialogPutInteger(1596, s.N_Frames);
      states({2022, 2018, 2020, 2024}, s.Projection_All ? platform::Field_Disabled : platform::Field_Enabled);
      states({2016}, platform::Field_Disabled);
      Refresh_Detector_View(G);
      return;
    case 1653: {
      s.Projection_All = !s.Projection_All;
      if (s.Recip_Space) view_from_radio(G);
      const ID::SXTAL_Numor_Type* n = current(G);
      if (!s.Projection_All) {
        s.Current_Frame = 1;
        // With no current record (a later reading found no numor, the button stays enabled) its
        // frame count would be read past the end of the list; one frame is shown instead.
        s.N_Frames = s.Recip_Space ? axis_points(G) : n ? n->n_frames : 1;
        states({2022, 2018, 2020, 2024}, platform::Field_Enabled);
        states({2016}, platform::Field_Disabled);
      } else {
        s.N_Frames = 1, s.Current_Frame = 1;
        states({2022, 2016, 2018, 2020}, platform::Field_Disabled);
      }
      pk::WDialogSelect(Panel);
      pk::WDialogPutInteger(1586, s.Current_Frame);
      pk::WDialogPutInteger(1596, s.N_Frames);
      Refresh_Detector_View(G);
      return;
    }
    case 1654: read_ub(G); return;
    case 1597:
      // The mode opens the preferences on their contour page and stays: while the viewer runs,
      // every menu command goes to its toolbar, and leaving it sets the mode "none".
      G.Store.Plot_Mode = "graph_2dcontour";
      if (G.Hooks.Preferences_Dialog) G.Hooks.Preferences_Dialog(G);
      if (s.Plot_Shown) Refresh_Detector_View(G);
      return;
    case 1578: {
      std::string dir;
      pk::WDialogGetString(1579, dir);
      // A cancelled selector leaves the name as it was, which is taken and scanned again.
      pk::WSelectDir(0, dir, "Select Data Directory");
      ID::Set_Instrm_Directory(trim_right(dir));
      // The field shows the folder as chosen (the library keeps it with a closing separator).
      pk::WDialogSelect(Panel);
      pk::WDialogPutString(1579, trim_right(dir));
      Scan_Data_Directory(G, false);
      return;
    }
    case 1658: {
      // The chosen name is read whole, not cut to a text of 512 characters: a longer name cut
      // would read the file named by its first 512 characters, where one exists, in place of
      // the one chosen, without a word (a failure reported as success).
      std::string file;
      pk::WSelectFile("all files|*.*|", 0, file, "Open instrument file");
      if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
      ID::Reset_Instrm_Data_Error();
      ID::Read_Current_Instrm(file);
      if (ID::Instrm_Data_Error) {
        Show_Error_Box(cut(ID::Instrm_Data_Error_Text, 150));
        ID::Reset_Instrm_Data_Error();
        return;
      }
      pk::WDialogSelect(Panel);
      pk::WDialogPutString(1657, file);
      return;
    }
    case 1628: {
      int numor = 0, year_item = 0, cycle_item = 0;
      std::string year_text;
      pk::WDialogGetInteger(1620, numor);
      pk::WDialogGetMenu(1626, year_item, year_text);
      std::string cycle_text;
      pk::WDialogGetMenu(1627, cycle_item, cycle_text);
      int year = -1, cycle = cycle_item == 8 ? -1 : cycle_item;
      if (year_item != 1) {
        const std::string two = year_text.size() >= 4 ? year_text.substr(2, 2) : "";
        year = two.size() == 2 && std::isdigit(static_cast<unsigned char>(two[0])) && std::isdigit(static_cast<unsigned char>(two[1]))
                   ? *number_words::whole_int(two) : 0;
      }
      const bool none = year == -1 && cycle == -1, both = year > 0 && cycle > 0;
      if (!none && !both) return Show_Info_Box("Please, Select a Year and the Reactor cycle on the respective list!!");
      ID::Init_Data_Directories();
      std::string path;
      pk::WCursorShape(platform::Cursor_Busy);
      if (none) ID::Locate_Numor_File(numor, trim(s.Instrm_Name2D), path);
      else ID::Locate_Numor_File(numor, trim(s.Instrm_Name2D), path, year, cycle);
      pk::WCursorShape(platform::Cursor_Arrow);
      pk::WDialogSelect(Panel);
      if (trim(path).empty()) {
        Show_Error_Box("Given Numor not found! Please check it!");
        pk::WDialogPutInteger(1620, 1);
        pk::WDialogPutOption(1626, 1);
        pk::WDialogPutOption(1627, 8);
        return;
      }
      // The folder part ends at the last separator of either kind: cut at a backslash alone, a
      // path of this system would give no folder, and the numor found would be listed from the
      // folder shown before, without a word (a failure reported as success).
      const auto sep = path.find_last_of("\\/");
      ID::Set_Instrm_Directory(sep == std::string::npos ? std::string() : path.substr(0, sep + 1));
      pk::WDialogSelect(Panel);
      pk::WDialogPutString(1579, ID::Instrm_Dir);
      pk::WCursorShape(platform::Cursor_Busy);
      Scan_Data_Directory(G, true);
      pk::WCursorShape(platform::Cursor_Arrow);
      pk::WDialogSelect(Panel);
      pk::WDialogPutInteger(1582, numor);
      pk::WDialogPutInteger(1583, numor);
      return;
    }
    default: return;
  }
}

}  // namespace graviel2006
