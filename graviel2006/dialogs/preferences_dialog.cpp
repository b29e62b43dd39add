#include "graviel2006/dialogs/preferences_dialog.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(s.size(), n)); }

// The environment texts: edit field, selector button, the setting and its width.
struct Env_Field {
  int field, button;
  std::string* value;
  std::size_t width;
  bool folder;
  const char* title;
};

std::vector<Env_Field> env_fields() {
  const char* program = "Select web navigator program";
  return {{1232, 1237, &Suite_Directory, 512, true, "Select Tavrel Directory"},
          {1563, 1564, &Refinement_Program_Name, 30, false, "Select Tavrel Executable file"},
          {1233, 1238, &Text_Editor, 200, false, "Select text editor program"},
          {1234, 1239, &Prefs.web_navigator, 200, false, program},
          {1387, 1388, &Prefs.pdf_reader, 200, false, program},
          {1389, 1390, &Prefs.cif_viewer, 200, false, program},
          {1391, 1392, &Prefs.ps_viewer, 200, false, program},
          {1645, 1646, &Prefs.compression_tool, 200, false, "Select Compression program"},
          {1576, 0, &Console_Prefix, 30, false, ""}};
}

void fill_buttons_state() {
  pk::WDialogSelect(125);
  for (int k = 5; k <= 20; ++k) pk::WDialogFieldState(1463 + k, Working_Fill_Count > ((k - 1) / 4) * 4 ? 1 : 0);
}

void repaint_contour_swatches() {
  pk::WDialogSelect(125);
  for (int k = 0; k < 4; ++k) pk::WDialogColour(1273 + k, 0, Working_Prefs.contour_colours[static_cast<std::size_t>(k)]);
  for (int k = 1; k <= 20; ++k) {
    const bool shown = k <= 4 || Working_Fill_Count > ((k - 1) / 4) * 4;
    pk::WDialogColour(1443 + k, 0, shown ? Working_Prefs.level_colours[static_cast<std::size_t>(k - 1)] : rgb(192, 192, 192));
  }
}

void repaint_quick_view_swatches() {
  pk::WDialogSelect(113);
  pk::WDialogColour(1069, 0, Working_Prefs.quick_view_colours[0]);
  pk::WDialogColour(1070, 0, Working_Prefs.quick_view_colours[1]);
}

bool pick_colour(int& colour) {
  int c = colour;
  pk::WSelectColour(c);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return false;
  colour = c;
  return true;
}

void apply() {
  Prefs.quick_view_colours = Working_Prefs.quick_view_colours;
  pk::WDialogSelect(111);
  pk::WDialogGetString(1283, Prefs.multi_title);
  pk::WDialogGetString(1301, Prefs.single_title);
  pk::WDialogSelect(112);
  pk::WDialogGetString(1284, Prefs.graph3d_title);
  pk::WDialogSelect(114);
  pk::WDialogGetString(1287, Prefs.surface_title);
  pk::WDialogSelect(125);
  pk::WDialogGetString(1286, Prefs.contour_title);
  Prefs.contour_colours = Working_Prefs.contour_colours;
  Prefs.contour_type = Working_Prefs.contour_type;
  Prefs.level_colours = Working_Prefs.level_colours;
  Graph_Prefs.contour_levels = Working_Fill_Count;
  pk::WDialogGetInteger(1484, Prefs.contour_granularity);
  pk::WDialogSelect(118);
  for (const Env_Field& e : env_fields()) {
    std::string v;
    pk::WDialogGetString(e.field, v);
    *e.value = cut(trim(v), e.width);
  }
  if (QuickViewOpen)
    Plot_QuickView_Profile(QuickViewFullLimits[0], QuickViewFullLimits[1], QuickViewFullLimits[2], QuickViewFullLimits[3]);
  if (Plot_Mode != "graph_2dcontour" && nperfiles > 0) {
    Calc_Global_XRange();
    Plot_Redraw();
  }
}

}  // namespace

void Set_Palette_A() {
  using C = std::array<int, 3>;
  const std::vector<C> p4 = {{255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  const std::vector<C> p8 = {{255, 255, 192}, {255, 255, 0}, {192, 255, 0}, {0, 255, 0}, {0, 128, 128}, {0, 0, 255}, {128, 0, 128}, {255, 0, 0}};
  const std::vector<C> p12 = {{255, 255, 255}, {255, 255, 162}, {255, 255, 0}, {212, 255, 0}, {150, 255, 0}, {0, 255, 0},
                              {0, 192, 64},    {0, 128, 128},   {0, 0, 255},   {64, 0, 192},  {128, 0, 128}, {255, 0, 0}};
  const std::vector<C> p16 = {{255, 255, 255}, {255, 255, 162}, {255, 255, 0}, {212, 255, 0}, {150, 255, 0}, {0, 255, 0},
                              {0, 192, 64},    {0, 128, 128},   {200, 193, 255}, {0, 169, 255}, {0, 0, 255}, {100, 0, 115},
                              {170, 0, 153},   {255, 0, 137},   {100, 0, 115},   {255, 0, 0}};
  std::vector<C> p20(p16.begin(), p16.begin() + 13);
  for (const C& c : std::vector<C>{{255, 0, 137}, {100, 0, 115}, {255, 0, 0}, {170, 0, 153}, {255, 0, 137}, {100, 0, 115}, {255, 0, 0}})
    p20.push_back(c);
  const std::vector<C>* table = Working_Fill_Count == 4 ? &p4 : Working_Fill_Count == 8 ? &p8 : Working_Fill_Count == 12 ? &p12
                              : Working_Fill_Count == 16 ? &p16 : Working_Fill_Count == 20 ? &p20 : nullptr;
  if (table)
    for (std::size_t k = 0; k < table->size(); ++k)
      Working_Prefs.level_colours[k] = rgb((*table)[k][0], (*table)[k][1], (*table)[k][2]);
  repaint_contour_swatches();
}

void Fill_Preferences_Dialog() {
  Working_Prefs = Prefs;
  pk::WDialogSelect(118);
  for (const Env_Field& e : env_fields()) pk::WDialogPutString(e.field, *e.value);
  pk::WDialogPutCheckBox(1235, Prefs.always_save_context ? 1 : 0);
  pk::WDialogPutCheckBox(1236, Prefs.internal_editor ? 1 : 0);
  pk::WDialogFieldState(1233, Prefs.internal_editor ? 0 : 1);
  pk::WDialogFieldState(1238, Prefs.internal_editor ? 0 : 1);
  pk::WDialogSelect(111);
  pk::WDialogPutString(1283, Prefs.multi_title);
  pk::WDialogPutString(1301, Prefs.single_title);
  pk::WDialogFieldState(1098, 0);
  pk::WDialogFieldState(1103, 0);
  pk::WDialogSelect(112);
  pk::WDialogPutString(1284, Prefs.graph3d_title);
  pk::WDialogSelect(114);
  pk::WDialogPutString(1287, Prefs.surface_title);
  pk::WDialogSelect(125);
  pk::WDialogPutString(1286, cut(Prefs.contour_title, 120));
  pk::WDialogPutOption(1281, std::clamp(Prefs.contour_type, 1, 5));
  Prefs.contour_granularity = std::clamp(Prefs.contour_granularity, 3, 50);
  pk::WDialogPutInteger(1484, Prefs.contour_granularity);
  Working_Fill_Count = std::clamp(Graph_Prefs.contour_levels, 4, 20) / 4 * 4;
  pk::WDialogPutOption(1442, Working_Fill_Count / 4);
  fill_buttons_state();
  repaint_contour_swatches();
  repaint_quick_view_swatches();
}

void Pref_Field_Changed(int field, int current_field) {
  if (field != current_field) return;
  int v = 0;
  switch (field) {
    case 1235: pk::WDialogSelect(118), pk::WDialogGetCheckBox(1235, v), Prefs.always_save_context = v != 0; return;
    case 1236:
      pk::WDialogSelect(118), pk::WDialogGetCheckBox(1236, v), Prefs.internal_editor = v != 0;
      pk::WDialogFieldState(1233, v ? 0 : 1), pk::WDialogFieldState(1238, v ? 0 : 1);
      return;
    case 1281: pk::WDialogSelect(125), pk::WDialogGetOption(1281, Working_Prefs.contour_type); return;
    case 1442:
      pk::WDialogSelect(125), pk::WDialogGetOption(1442, v), Working_Fill_Count = 4 * v;
      fill_buttons_state(), repaint_contour_swatches();
      return;
    default: return;
  }
}

void Pref_Button_Pressed(int button) {
  if (button == 1) return apply();
  if (button == 1076 || button == 1321) {
    bool error = true;
    std::string message;
    Write_Preferences(error, message, button == 1076 ? "global" : "local");
    if (error) Show_Error_Box("Trouble saving preferences! Check file!");
    return;
  }
  if (button == 1393) {
    const std::string path = std::filesystem::current_path().string() + Path_Separator + Preferences_File_Name;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
      pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, "ERROR: Local preferences file not found", "Loading preferences file");
      return;
    }
    bool error = true;
    std::string message;
    Read_Preferences(path, error, message);
    if (error) {
      pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1,
                      "ERROR: Reading local preferences file.\r" + trim(message) + "The preferences default will be restore",
                      "Loading preferences file");
      Set_Preference_Defaults();
    }
    Fill_Preferences_Dialog();
    if (nperfiles > 0) Plot_Redraw();
    return;
  }
  if (button == 1506) return Set_Palette_A();
  if (button >= 1464 && button <= 1483) {
    if (pick_colour(Working_Prefs.level_colours[static_cast<std::size_t>(button - 1464)])) repaint_contour_swatches();
    return;
  }
  if (button >= 1277 && button <= 1280) {
    if (pick_colour(Working_Prefs.contour_colours[static_cast<std::size_t>(button - 1277)])) repaint_contour_swatches();
    return;
  }
  if (button == 1071 || button == 1072) {
    if (pick_colour(Working_Prefs.quick_view_colours[button == 1071 ? 0 : 1])) repaint_quick_view_swatches();
    return;
  }
  for (const Env_Field& e : env_fields()) {
    if (e.button == 0 || e.button != button) continue;
    std::string name = cut(*e.value, 180);
    if (e.folder) pk::WSelectDir(0, name, e.title);
    else pk::WSelectFile(e.button == 1564 ? "Input executable Tavrel File |*.exe|" : "Programs files|*.exe;*|", 0, name, e.title);
    if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
    *e.value = cut(cut(name, 180), e.width);
    pk::WDialogSelect(118);
    pk::WDialogPutString(e.field, *e.value);
    return;
  }
}

void Preferences_Dialog(std::optional<int> /*owner*/) {
  pk::WDialogLoad(115);
  Fill_Preferences_Dialog();
  pk::WDialogSelect(115);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  const std::string mode = trim(Plot_Mode);
  int page = 0;
  if (mode == "none") page = 118;
  else if (mode == "single" || mode == "multi") page = PRF_Loaded ? 117 : 111;
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour") page = 125;
  else if (mode == "graph3d") page = 112;
  else if (mode == "graph3dsurf") page = 114;
  if (mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph3d" || mode == "graph3dsurf")
    pk::WDialogTabState(1075, 116, 0), pk::WDialogTabState(1075, 117, 0);
  if (QuickViewOpen) page = 113;
  if (page != 0) pk::WDialogSetTab(1075, page);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Expose && m.win == 0) {
      repaint_contour_swatches(), repaint_quick_view_swatches();
      Plot_Repaint();
      continue;
    }
    const bool ours = m.dialog == 115 || m.dialog == 118 || m.dialog == 111 || m.dialog == 112 || m.dialog == 114 ||
                      m.dialog == 116 || m.dialog == 117 || m.dialog == 113 || m.dialog == 125;
    if (!ours) continue;
    if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && m.value == 2)) break;
    if (type == platform::Event_Push_Button) Pref_Button_Pressed(m.value);
    else if (type == platform::Event_Field_Changed) Pref_Field_Changed(m.value, m.value2);
  }
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  pk::WDialogSelect(115);
  pk::WDialogUnload(115);
}

}  // namespace graviel2006
