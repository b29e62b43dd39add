/*
 * Runs the tabbed preferences dialog, from filling its tabs to the message loop that hands button
 * presses and field changes to their handlers. Colours, styles and similar edits go into a working
 * copy, Working_Prefs, made when the dialog is filled; apply reads the remaining fields, moves the
 * copy into the live settings and redraws. Two check boxes and the folder and program selectors
 * skip the copy and write to G.Config at once. Controls are known by number, and the helpers leave
 * the tab they worked on selected, so code that follows them has to select its own tab again.
 */
#include "graviel2006/dialogs/preferences_dialog.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cstdio>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/graphics/quick_view.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

// Red sits in the low byte: rgb(255, 0, 0) is 255 and rgb(0, 0, 255) is 16711680. Nothing is
// clamped, so a part outside 0..255 would spill into the next colour.
int rgb(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// The four colours of the contour tab, in the order of their buttons and swatches.
int& contour_colour(Display_Preferences& p, int k) {
  // A k above 2 gives the last colour, so callers keep to 0..3: the swatches are 1273 + k and the
  // buttons 1277 + k. The reference lets a picker write straight into the preferences passed.
  return k == 0 ? p.ContourBackColour : k == 1 ? p.ContourForeColour : k == 2 ? p.ContourMinZColour : p.ContourMaxZColour;
}


// Style rows of the "Profiles Data" tab: line colour button/swatch, style, pitch, marker colour
// button/swatch, marker, size, Match box.
struct Row_Fields {
  int line_button, line_swatch, style, pitch, marker_button, marker_swatch, marker, size, match;
};
// The row index is also the index in ProfileStyles. The control numbers follow no regular step, so
// they are looked up here and not computed; a changed row has to keep its nine numbers in the
// order of Row_Fields.
constexpr std::array<Row_Fields, 12> Rows = {{{1187, 1107, 1108, 1109, 1199, 1110, 1213, 1082, 1114},
                                              {1191, 1115, 1205, 1209, 1200, 1116, 1214, 1089, 1117},
                                              {1195, 1118, 1206, 1210, 1201, 1119, 1215, 1094, 1120},
                                              {1196, 1121, 1122, 1123, 1202, 1124, 1216, 1097, 1125},
                                              {1197, 1126, 1207, 1211, 1203, 1127, 1217, 1106, 1128},
                                              {1198, 1129, 1208, 1212, 1204, 1130, 1131, 1132, 1133},
                                              {1139, 1134, 1135, 1136, 1140, 1137, 1218, 1138, 1141},
                                              {1143, 1142, 1144, 1145, 1147, 1182, 1148, 1149, 1150},
                                              {1152, 1151, 1153, 1154, 1156, 1146, 1157, 1158, 1159},
                                              {1161, 1160, 1162, 1163, 1165, 1155, 1166, 1167, 1168},
                                              {1170, 1169, 1171, 1172, 1174, 1164, 1175, 1176, 1177},
                                              {1179, 1178, 1180, 1181, 1183, 1173, 1184, 1185, 1186}}};
// The place in the list is the coding: row menus count from 1 and LineStyle from -1, so "-None-"
// is option 1 and style -1, "Solid" option 2 and style 0. Another order would change what stored
// styles mean.
const std::vector<std::string> Styles5 = {"-None-", "Solid", "Dotted", "Dashed", "DotDash"};
const std::vector<std::string> Styles6 = {"-None-", "Solid", "Dotted", "Dashed", "DotDash", "DotDotDash"};
const std::vector<std::string> Markers6 = {"-none-", "circle", "custom1", "custom2", "custom3", "custom4"};
const std::vector<std::string> Markers8 = {"-none-", "circle", "custom1", "custom2", "custom3", "custom4", "custom5", "custom6"};
const std::vector<std::string> Pitches = {"1", "2", "3", "4", "5"};

// The colour buttons of the tabs other than the contour and Quick View tabs: button, swatch,
// its tab and the colour of the working copy it edits.
struct Colour_Button {
  int button, swatch, tab;
  int* colour;
};
// The pointers lead into Working_Prefs, so a colour picked through this table waits there for
// apply.
std::vector<Colour_Button> colour_buttons(Graviel2006_Job& G) {
  Display_Preferences& w = G.Preferences_Dialog.Working_Prefs;
  return {{1059, 1057, 111, &w.FrameBackColour},      {1060, 1058, 111, &w.FrameForeColour},
          {1078, 1077, 111, &w.TitleColour},          {1084, 1083, 111, &w.LabelXColour},
          {1090, 1292, 111, &w.LabelYColour},         {1096, 1095, 111, &w.ScaleXColour},
          {1102, 1101, 111, &w.ScaleYColour},         {1074, 1073, 112, &w.Graph3DBackColour},
          {1065, 1061, 114, &w.SurfaceBackColour},    {1066, 1062, 114, &w.SurfaceLatticeColour},
          {1067, 1063, 114, &w.SurfaceMinZColour},    {1068, 1064, 114, &w.SurfaceMaxZColour},
          {1255, 1251, 117, &w.YcalcColour},          {1254, 1250, 117, &w.YdifColour},
          {1256, 1252, 117, &w.ReflColour},           {1398, 1399, 117, &w.ExclColour}};
}

void repaint_rows(Graviel2006_Job& G) {
  pk::WDialogSelect(116);
  for (std::size_t r = 0; r < 12; ++r) {
    pk::WDialogColour(Rows[r].line_swatch, 0, G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LineColour);
    pk::WDialogColour(Rows[r].marker_swatch, 0, G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerColour);
  }
}

void repaint_colour_buttons(Graviel2006_Job& G) {
  for (const Colour_Button& b : colour_buttons(G)) {
    pk::WDialogSelect(b.tab);
    pk::WDialogColour(b.swatch, 0, *b.colour);
  }
}

// Text items of the "Graphic 2D" tab: position, font, style and size fields of the title, the
// two labels and the two scales (position 0: no control), and where each value lives.
struct Text_Item {
  int pos, font, style, size;
  int *position, *font_choice, *style_choice, *size_value;  // position is null without a control
};
// Unlike the colour table, these pointers lead into the live settings: apply reads the fields
// straight into them, past the working copy. The two scales have a null position, so pos has to be
// tested before position is used.
std::vector<Text_Item> text_items(Graviel2006_Job& G) {
  Display_Preferences& d = G.Preferences.DisplayPreferences;
  return {{1080, 1079, 1081, 1088, &d.TitlePos, &d.TitleFont, &d.TitleStyle, &d.TitleSize},
          {1085, 1086, 1087, 1296, &d.LabelXPos, &d.LabelXFont, &d.LabelXStyle, &d.LabelXSize},
          {1091, 1092, 1093, 1298, &d.LabelYPos, &d.LabelYFont, &d.LabelYStyle, &d.LabelYSize},
          {0, 1294, 1099, 1100, nullptr, &d.ScaleXFont, &d.ScaleXStyle, &d.ScaleXSize},
          {0, 1104, 1105, 1304, nullptr, &d.ScaleYFont, &d.ScaleYStyle, &d.ScaleYSize}};
}

// The environment texts: edit field, selector button, the setting and its width.
struct Env_Field {
  int field, button;
  std::string* value;
  std::size_t width;
  bool folder;
  const char* title;
};

// A button of 0 marks a text without a selector, here ConsolePrefix. The width matters for that
// kind alone, since apply keeps the other texts whole.
std::vector<Env_Field> env_fields(Graviel2006_Job& G) {
  const char* program = "Select web navigator program";
  return {{1232, 1237, &G.Config.SuiteDir, 512, true, "Select Tavrel Directory"},
          {1563, 1564, &G.Config.SuiteExeName, 30, false, "Select Tavrel Executable file"},
          {1233, 1238, &G.Config.EditorCommand, 200, false, "Select text editor program"},
          {1234, 1239, &G.Config.BrowserCommand, 200, false, program},
          {1387, 1388, &G.Config.PdfReaderCommand, 200, false, program},
          {1389, 1390, &G.Config.CifViewerCommand, 200, false, program},
          {1391, 1392, &G.Config.PsViewerCommand, 200, false, program},
          {1645, 1646, &G.Config.CompressionCommand, 200, false, "Select Compression program"},
          {1576, 0, &G.Config.ConsolePrefix, 30, false, ""}};
}

void fill_buttons_state(Graviel2006_Job& G) {
  pk::WDialogSelect(125);
  // Colours come in groups of four, and ((k - 1) / 4) * 4 is the number of colours before the
  // group of k. With a count of 8, k = 5..8 gives 8 > 4 and the buttons 1468..1471 are on; k = 9
  // gives 8 > 8 and 1472 is off. The first four are not touched, as the count is at least 4.
  for (int k = 5; k <= 20; ++k) pk::WDialogFieldState(1463 + k, G.Preferences_Dialog.Working_Prefs.FillColourCount > ((k - 1) / 4) * 4 ? 1 : 0);
}

void repaint_contour_swatches(Graviel2006_Job& G) {
  pk::WDialogSelect(125);
  for (int k = 0; k < 4; ++k) pk::WDialogColour(1273 + k, 0, contour_colour(G.Preferences_Dialog.Working_Prefs, k));
  for (int k = 1; k <= 20; ++k) {
    // Same group test as for the buttons. A swatch beyond the count is painted grey, but its
    // colour stays in FillColours and shows again when the count is raised.
    const bool shown = k <= 4 || G.Preferences_Dialog.Working_Prefs.FillColourCount > ((k - 1) / 4) * 4;
    pk::WDialogColour(1443 + k, 0, shown ? G.Preferences_Dialog.Working_Prefs.FillColours[static_cast<std::size_t>(k - 1)] : rgb(192, 192, 192));
  }
}

void repaint_quick_view_swatches(Graviel2006_Job& G) {
  pk::WDialogSelect(113);
  pk::WDialogColour(1069, 0, G.Preferences_Dialog.Working_Prefs.QuickViewBackColour);
  pk::WDialogColour(1070, 0, G.Preferences_Dialog.Working_Prefs.QuickViewForeColour);
}

bool pick_colour(int& colour) {
  // The picker works on a copy, so a cancel leaves the caller's colour as it was; the false
  // returned lets the caller skip its repaint.
  int c = colour;
  pk::WSelectColour(c);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return false;
  colour = c;
  return true;
}

// The settings that the dialog keeps in the working copy (colours its pickers chose, values read
// into it), taken over.
void take_working(Graviel2006_Job& G, std::initializer_list<int Display_Preferences::*> fields) {
  for (auto field : fields) G.Preferences.DisplayPreferences.*field = G.Preferences_Dialog.Working_Prefs.*field;
}

// Takes the dialog over into the live settings without closing it or writing a file. A tab has to
// be selected before its fields are read. Marker types, sizes and titles are read here because no
// handler collects them; colours, line styles and pitches are already in the working copy.
void apply(Graviel2006_Job& G) {
  pk::WDialogSelect(116);
  for (std::size_t r = 0; r < 12; ++r) {
    pk::WDialogGetOption(Rows[r].marker, G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerType);
    pk::WDialogGetInteger(Rows[r].size, G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerSize);
  }
  // This follows the loop because marker types and sizes reach Working_Prefs in it; taken earlier,
  // the live rows would keep the old ones.
  G.Preferences.DisplayPreferences.ProfileStyles = G.Preferences_Dialog.Working_Prefs.ProfileStyles;
  pk::WDialogSelect(111);
  for (const Text_Item& t : text_items(G)) {
    if (t.pos != 0) pk::WDialogGetOption(t.pos, *t.position);
    pk::WDialogGetOption(t.font, *t.font_choice);
    pk::WDialogGetOption(t.style, *t.style_choice);
    pk::WDialogGetInteger(t.size, *t.size_value);
  }
  pk::WDialogGetOption(1302, G.Preferences.DisplayPreferences.LegendPos);
  pk::WDialogGetOption(1303, G.Preferences.DisplayPreferences.LegendFont);
  pk::WDialogGetOption(1295, G.Preferences.DisplayPreferences.LegendStyle);
  pk::WDialogGetInteger(1297, G.Preferences.DisplayPreferences.LegendSize);
  take_working(G, {&Display_Preferences::TitleColour, &Display_Preferences::LabelXColour,
                &Display_Preferences::LabelYColour, &Display_Preferences::ScaleXColour,
                &Display_Preferences::ScaleYColour, &Display_Preferences::FrameBackColour,
                &Display_Preferences::FrameForeColour});
  pk::WDialogSelect(117);
  pk::WDialogGetOption(1244, G.Preferences_Dialog.Working_Prefs.YcalcMarker);
  pk::WDialogGetInteger(1194, G.Preferences_Dialog.Working_Prefs.YcalcMarkerSize);
  pk::WDialogGetOption(1247, G.Preferences_Dialog.Working_Prefs.YdifMarker);
  pk::WDialogGetInteger(1245, G.Preferences_Dialog.Working_Prefs.YdifMarkerSize);
  take_working(G, {&Display_Preferences::YcalcColour, &Display_Preferences::YcalcStyle,
                &Display_Preferences::YcalcPitch, &Display_Preferences::YcalcMarker,
                &Display_Preferences::YcalcMarkerSize, &Display_Preferences::YdifColour,
                &Display_Preferences::YdifStyle, &Display_Preferences::YdifPitch, &Display_Preferences::YdifMarker,
                &Display_Preferences::YdifMarkerSize, &Display_Preferences::ReflColour,
                &Display_Preferences::ReflPitch});
  G.Preferences.DisplayPreferences.LiveReflections = G.Preferences_Dialog.Working_Prefs.LiveReflections;
  int v = 0;
  // The boxes deliver an int, so v carries each one on its way to a flag. These four are read from
  // the dialog because the handlers do not store them in the working copy.
  pk::WDialogGetCheckBox(1394, v), G.Preferences.DisplayPreferences.ShowExclRegions = v != 0;
  G.Preferences.DisplayPreferences.ExclColour = G.Preferences_Dialog.Working_Prefs.ExclColour;
  pk::WDialogGetCheckBox(1396, v), G.Preferences.DisplayPreferences.ExclMatchFore = v != 0;
  pk::WDialogGetCheckBox(1395, v), G.Preferences.DisplayPreferences.ExclIgnoreSides = v != 0;
  pk::WDialogGetCheckBox(1397, v), G.Preferences.DisplayPreferences.HideNegative = v != 0;
  take_working(G, {&Display_Preferences::Graph3DBackColour, &Display_Preferences::SurfaceBackColour,
                &Display_Preferences::SurfaceLatticeColour, &Display_Preferences::SurfaceMinZColour,
                &Display_Preferences::SurfaceMaxZColour, &Display_Preferences::SurfaceType,
                &Display_Preferences::QuickViewBackColour, &Display_Preferences::QuickViewForeColour});
  pk::WDialogSelect(111);
  pk::WDialogGetString(1283, G.Preferences.DisplayPreferences.Title2DMulti);
  pk::WDialogGetString(1301, G.Preferences.DisplayPreferences.Title2DSingle);
  pk::WDialogSelect(112);
  pk::WDialogGetString(1284, G.Preferences.DisplayPreferences.Graph3DTitle);
  pk::WDialogSelect(114);
  pk::WDialogGetString(1287, G.Preferences.DisplayPreferences.SurfaceTitle);
  pk::WDialogSelect(125);
  pk::WDialogGetString(1286, G.Preferences.DisplayPreferences.ContourTitle);
  take_working(G, {&Display_Preferences::ContourBackColour, &Display_Preferences::ContourForeColour,
                &Display_Preferences::ContourMinZColour, &Display_Preferences::ContourMaxZColour,
                &Display_Preferences::ContourType});
  G.Preferences.DisplayPreferences.FillColours = G.Preferences_Dialog.Working_Prefs.FillColours;
  G.Preferences.DisplayPreferences.FillColourCount = G.Preferences_Dialog.Working_Prefs.FillColourCount;
  pk::WDialogGetInteger(1484, G.Preferences.DisplayPreferences.ContourLevels);
  pk::WDialogSelect(118);
  for (const Env_Field& e : env_fields(G)) {
    std::string text;
    pk::WDialogGetString(e.field, text);
    // A setting with a selector names a folder or a program, kept whole: cut to its width, the
    // suite folder or the program named would be another one, or none, and the launches would
    // start another program than the one set, or nothing, without a word.
    *e.value = e.button != 0 ? trim_right(text) : cut(trim_right(text), e.width);
  }
  if (G.Quick_View.QuickViewOpen)
    Plot_QuickView_Profile(G, G.Quick_View.QuickViewFullLimits[0], G.Quick_View.QuickViewFullLimits[1], G.Quick_View.QuickViewFullLimits[2], G.Quick_View.QuickViewFullLimits[3]);
  // In the graph_2dcontour mode the ranges are not recomputed and no redraw is asked for here;
  // otherwise both ranges are set before the plot is redrawn.
  if (G.Store.Plot_Mode != "graph_2dcontour") {
    // The extent of all profiles in both directions: a zoomed y window would clip the peaks.
    Calc_Global_XRange(G), Calc_Global_YRange(G);
    Plot_Redraw(G);
  }
}

}  // namespace

// Loads a ready-made set of fill colours for the current count into the working copy and repaints;
// the live settings get it at apply. Colours beyond the count keep their values, and a count
// without a table changes none.
void Set_Palette_A(Graviel2006_Job& G) {
  using C = std::array<int, 3>;
  const std::vector<C> p4 = {{255, 255, 0}, {0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
  const std::vector<C> p8 = {{255, 255, 192}, {255, 255, 0}, {192, 255, 0}, {0, 255, 0}, {0, 128, 128}, {0, 0, 255}, {128, 0, 128}, {255, 0, 0}};
  const std::vector<C> p12 = {{255, 255, 255}, {255, 255, 162}, {255, 255, 0}, {212, 255, 0}, {150, 255, 0}, {0, 255, 0},
                              {0, 192, 64},    {0, 128, 128},   {0, 0, 255},   {64, 0, 192},  {128, 0, 128}, {255, 0, 0}};
  const std::vector<C> p16 = {{255, 255, 255}, {255, 255, 162}, {255, 255, 0}, {212, 255, 0}, {150, 255, 0}, {0, 255, 0},
                              {0, 192, 64},    {0, 128, 128},   {200, 193, 255}, {0, 169, 255}, {0, 0, 255}, {100, 0, 115},
                              {170, 0, 153},   {255, 0, 137},   {100, 0, 115},   {255, 0, 0}};
  // The table for 20 takes the first 13 colours of the one for 16 and gets 7 more. The length of a
  // table has to equal its count, since the loop below copies the whole table: a short one would
  // leave colours of the old set in use.
  std::vector<C> p20(p16.begin(), p16.begin() + 13);
  for (const C& c : std::vector<C>{{255, 0, 137}, {100, 0, 115}, {255, 0, 0}, {170, 0, 153}, {255, 0, 137}, {100, 0, 115}, {255, 0, 0}})
    p20.push_back(c);
  const int count = G.Preferences_Dialog.Working_Prefs.FillColourCount;
  const std::vector<C>* table = count == 4 ? &p4 : count == 8 ? &p8 : count == 12 ? &p12
                              : count == 16 ? &p16 : count == 20 ? &p20 : nullptr;
  if (table)
    for (std::size_t k = 0; k < table->size(); ++k)
      G.Preferences_Dialog.Working_Prefs.FillColours[k] = rgb((*table)[k][0], (*table)[k][1], (*table)[k][2]);
  repaint_contour_swatches(G);
}

// Shows the active PRF profile and puts the Ycalc, Ydif and excluded region fields from the
// working copy, which has to be filled before this call.
void PutFieldSubD_Pref_PRF(Graviel2006_Job& G) {
  pk::WDialogSelect(117);
  if (G.Store.ProfilePRFloaded) {
    const int pr = G.Store.ProfilePRFactive;
    if (pr == 0) Fault("Fault: /lgrav_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive=0");
    if (pr > G.Store.nperfiles) Fault("Fault: /lgrav_preferences/PutFieldSubD_Pref_PRF/020 ProfilePRFactive>nperfiles");
    pk::WDialogPutString(1241, trim_right(Slot(G, pr).display.file_name));
    char row[16];
    // The twelve style rows are reused in turn: profile 12 shows row 12, profile 13 shows (13 - 1)
    // % 12 + 1 = 1.
    std::snprintf(row, sizeof row, "%5d", (pr - 1) % 12 + 1);
    pk::WDialogPutString(1240, row);
    const std::string kind = profile_kind(Slot(G, pr).display);
    // A profile of kind MONO gets its line style and pitch selectors turned off; the marker and
    // size fields are left alone.
    for (int f : {1243, 1242, 1249, 1248}) pk::WDialogFieldState(f, kind == "MONO" ? 0 : 1);
  } else {
    pk::WDialogPutString(1241, "--- No file PRF loaded --");
    pk::WDialogPutString(1240, "---");
  }
  const Display_Preferences& w = G.Preferences_Dialog.Working_Prefs;
  // Style 0 is option 1 here, a shift of 1 and not of 2 as in the style rows, and
  // Pref_Field_Changed undoes it with v - 1. The clamp keeps a stored value outside the menu from
  // being put as an option.
  pk::WDialogPutOption(1243, std::clamp(w.YcalcStyle + 1, 1, 4));
  pk::WDialogPutOption(1242, std::clamp(w.YcalcPitch, 1, 5));
  pk::WDialogPutOption(1244, std::clamp(w.YcalcMarker, 1, 8));
  pk::WDialogPutInteger(1194, w.YcalcMarkerSize);
  pk::WDialogPutOption(1249, std::clamp(w.YdifStyle + 1, 1, 4));
  pk::WDialogPutOption(1248, std::clamp(w.YdifPitch, 1, 5));
  pk::WDialogPutOption(1247, std::clamp(w.YdifMarker, 1, 8));
  pk::WDialogPutInteger(1245, w.YdifMarkerSize);
  pk::WDialogPutOption(1253, std::clamp(G.Preferences_Dialog.Working_Prefs.ReflPitch, 1, 5));
  pk::WDialogPutCheckBox(1260, G.Preferences_Dialog.Working_Prefs.LiveReflections ? 1 : 0);
  pk::WDialogPutCheckBox(1394, G.Preferences_Dialog.Working_Prefs.ShowExclRegions ? 1 : 0);
  pk::WDialogPutCheckBox(1396, G.Preferences_Dialog.Working_Prefs.ExclMatchFore ? 1 : 0);
  pk::WDialogPutCheckBox(1395, G.Preferences_Dialog.Working_Prefs.ExclIgnoreSides ? 1 : 0);
  pk::WDialogPutCheckBox(1397, G.Preferences_Dialog.Working_Prefs.HideNegative ? 1 : 0);
  pk::WDialogFieldState(1398, G.Preferences_Dialog.Working_Prefs.ExclMatchFore ? 0 : 1);
}

// Also used after a preferences file is read. The working copy is made anew first, so edits not
// yet applied are dropped and everything below can read from it.
void Fill_Preferences_Dialog(Graviel2006_Job& G) {
  G.Preferences_Dialog.Working_Prefs = G.Preferences.DisplayPreferences;
  pk::WDialogSelect(118);
  for (const Env_Field& e : env_fields(G)) pk::WDialogPutString(e.field, *e.value);
  pk::WDialogPutCheckBox(1235, G.Config.AlwaysSaveContext ? 1 : 0);
  pk::WDialogPutCheckBox(1236, G.Config.UseInternalEditor ? 1 : 0);
  pk::WDialogFieldState(1233, G.Config.UseInternalEditor ? 0 : 1);
  pk::WDialogFieldState(1238, G.Config.UseInternalEditor ? 0 : 1);
  pk::WDialogSelect(116);
  for (std::size_t r = 0; r < 12; ++r) {
    auto& row = G.Preferences_Dialog.Working_Prefs.ProfileStyles[r];
    // Style -1 becomes option 1 and style 0 option 2, held within the five entries. With "-None-"
    // there is no line for a pitch to act on, so that menu is turned off.
    pk::WDialogPutMenu(Rows[r].style, Styles5, 5, std::clamp(row.LineStyle + 2, 1, 5));
    pk::WDialogPutMenu(Rows[r].pitch, Pitches, 5, std::clamp(row.LinePitch, 1, 5));
    pk::WDialogFieldState(Rows[r].pitch, row.LineStyle == -1 ? 0 : 1);
    pk::WDialogPutMenu(Rows[r].marker, Markers6, 6, std::clamp(row.MarkerType, 1, 6));
    pk::WDialogPutInteger(Rows[r].size, row.MarkerSize);
    const bool match = G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MatchColour;
    pk::WDialogPutCheckBox(Rows[r].match, match ? 1 : 0);
    pk::WDialogFieldState(Rows[r].marker_button, match ? 0 : 1);
    if (match) row.MarkerColour = row.LineColour;
  }
  // Option 1 of the three selectors for all rows is the neutral one: Pref_Field_Changed returns on
  // it without changing a row.
  pk::WDialogPutOption(1189, 1), pk::WDialogPutOption(1190, 1), pk::WDialogPutOption(1193, 1);
  PutFieldSubD_Pref_PRF(G);
  pk::WDialogSelect(111);
  for (const Text_Item& t : text_items(G)) {
    if (t.pos != 0) pk::WDialogPutOption(t.pos, std::max(1, *t.position));
    pk::WDialogPutOption(t.font, std::max(1, *t.font_choice));
    pk::WDialogPutOption(t.style, std::max(1, *t.style_choice));
    pk::WDialogPutInteger(t.size, *t.size_value);
  }
  pk::WDialogPutOption(1302, std::max(1, G.Preferences.DisplayPreferences.LegendPos));
  pk::WDialogPutOption(1303, std::max(1, G.Preferences.DisplayPreferences.LegendFont));
  pk::WDialogPutOption(1295, std::max(1, G.Preferences.DisplayPreferences.LegendStyle));
  pk::WDialogPutInteger(1297, G.Preferences.DisplayPreferences.LegendSize);
  pk::WDialogSelect(114);
  pk::WDialogPutOption(1222, std::clamp(G.Preferences.DisplayPreferences.SurfaceType, 1, 4));
  repaint_rows(G);
  repaint_colour_buttons(G);
  // The repaints above leave another tab selected, so 111 is chosen again before its titles are
  // put.
  pk::WDialogSelect(111);
  pk::WDialogPutString(1283, G.Preferences.DisplayPreferences.Title2DMulti);
  pk::WDialogPutString(1301, G.Preferences.DisplayPreferences.Title2DSingle);
  pk::WDialogFieldState(1098, 0);
  pk::WDialogFieldState(1103, 0);
  pk::WDialogSelect(112);
  pk::WDialogPutString(1284, G.Preferences.DisplayPreferences.Graph3DTitle);
  pk::WDialogSelect(114);
  pk::WDialogPutString(1287, G.Preferences.DisplayPreferences.SurfaceTitle);
  pk::WDialogSelect(125);
  pk::WDialogPutString(1286, cut(G.Preferences.DisplayPreferences.ContourTitle, 120));
  pk::WDialogPutOption(1281, std::clamp(G.Preferences.DisplayPreferences.ContourType, 1, 5));
  // The limit is written back to the live setting, not just to the field: 2 becomes 3 and 80
  // becomes 50 as soon as the dialog is filled.
  G.Preferences.DisplayPreferences.ContourLevels = std::clamp(G.Preferences.DisplayPreferences.ContourLevels, 3, 50);
  pk::WDialogPutInteger(1484, G.Preferences.DisplayPreferences.ContourLevels);
  // The count is held in 4..20 and then cut to a multiple of 4 by integer division: 10 / 4 * 4 is
  // 8, and the menu shows option 8 / 4 = 2. The buttons and swatches are set from this count, so
  // it comes before them.
  G.Preferences_Dialog.Working_Prefs.FillColourCount = std::clamp(G.Preferences.DisplayPreferences.FillColourCount, 4, 20) / 4 * 4;
  pk::WDialogPutOption(1442, G.Preferences_Dialog.Working_Prefs.FillColourCount / 4);
  fill_buttons_state(G);
  repaint_contour_swatches(G);
  repaint_quick_view_swatches(G);
}

// Takes one changed field into the working copy, or into G.Config for 1235 and 1236. The switch
// serves the single controls, the loop below it looks for the number in the style rows, and a
// number found in neither changes nothing.
void Pref_Field_Changed(Graviel2006_Job& G, int field, int current_field) {
  if (field != current_field) return;
  int v = 0;
  switch (field) {
    case 1235: pk::WDialogSelect(118), pk::WDialogGetCheckBox(1235, v), G.Config.AlwaysSaveContext = v != 0; return;
    case 1236:
      // Takes effect at once, without apply. The external editor's command and its selector are
      // not needed with the internal editor, so both are turned off together.
      pk::WDialogSelect(118), pk::WDialogGetCheckBox(1236, v), G.Config.UseInternalEditor = v != 0;
      pk::WDialogFieldState(1233, v ? 0 : 1), pk::WDialogFieldState(1238, v ? 0 : 1);
      return;
    case 1281: pk::WDialogSelect(125), pk::WDialogGetOption(1281, G.Preferences_Dialog.Working_Prefs.ContourType); return;
    case 1222: pk::WDialogSelect(114), pk::WDialogGetOption(1222, G.Preferences_Dialog.Working_Prefs.SurfaceType), repaint_colour_buttons(G); return;
    case 1243: pk::WDialogSelect(117), pk::WDialogGetOption(1243, v), G.Preferences_Dialog.Working_Prefs.YcalcStyle = v - 1; return;
    case 1242: pk::WDialogSelect(117), pk::WDialogGetOption(1242, G.Preferences_Dialog.Working_Prefs.YcalcPitch); return;
    case 1249: pk::WDialogSelect(117), pk::WDialogGetOption(1249, v), G.Preferences_Dialog.Working_Prefs.YdifStyle = v - 1; return;
    case 1248: pk::WDialogSelect(117), pk::WDialogGetOption(1248, G.Preferences_Dialog.Working_Prefs.YdifPitch); return;
    case 1253: pk::WDialogSelect(117), pk::WDialogGetOption(1253, G.Preferences_Dialog.Working_Prefs.ReflPitch); return;
    case 1260: pk::WDialogSelect(117), pk::WDialogGetCheckBox(1260, v), G.Preferences_Dialog.Working_Prefs.LiveReflections = v != 0; return;
    case 1396:
      pk::WDialogSelect(117), pk::WDialogGetCheckBox(1396, v);
      pk::WDialogFieldState(1398, v ? 0 : 1);
      // Ticking the box overwrites the excluded colour in the copy; clearing it brings no earlier
      // colour back, it just opens the colour button again.
      if (v) G.Preferences_Dialog.Working_Prefs.ExclColour = G.Preferences_Dialog.Working_Prefs.FrameForeColour, repaint_colour_buttons(G);
      return;
    // One choice for all twelve rows. The neutral entry in front puts it one ahead of a row's
    // menu: v = 2 gives style -1 at row option 1, v = 3 gives style 0 at option 2. The selector
    // then goes back to 1, so that the same choice can be made again.
    case 1189: {
      pk::WDialogSelect(116), pk::WDialogGetOption(1189, v);
      if (v == 1) return;
      for (std::size_t r = 0; r < 12; ++r) {
        G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LineStyle = v - 3;
        pk::WDialogPutMenu(Rows[r].style, Styles6, 6, v - 1);
        pk::WDialogFieldState(Rows[r].pitch, v == 2 ? 0 : 1);
      }
      pk::WDialogFieldState(1190, v == 2 ? 0 : 1);
      pk::WDialogPutOption(1189, 1);
      return;
    }
    case 1190:
      pk::WDialogSelect(116), pk::WDialogGetOption(1190, v);
      if (v == 1) return;
      for (std::size_t r = 0; r < 12; ++r) {
        G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LinePitch = v - 1;
        pk::WDialogPutMenu(Rows[r].pitch, Pitches, 5, v - 1);
      }
      pk::WDialogPutOption(1190, 1);
      return;
    case 1193:
      pk::WDialogSelect(116), pk::WDialogGetOption(1193, v);
      if (v == 1) return;
      for (std::size_t r = 0; r < 12; ++r) {
        G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerType = v - 1;
        pk::WDialogPutMenu(Rows[r].marker, Markers8, 8, v - 1);
      }
      pk::WDialogPutOption(1193, 1);
      return;
    case 1442:
      // Option v stands for 4 * v colours, the inverse of the division in Fill_Preferences_Dialog:
      // option 3 gives 12. The buttons and swatches depend on the new count and follow it.
      pk::WDialogSelect(125), pk::WDialogGetOption(1442, v), G.Preferences_Dialog.Working_Prefs.FillColourCount = 4 * v;
      fill_buttons_state(G), repaint_contour_swatches(G);
      return;
    default: break;
  }
  for (std::size_t r = 0; r < 12; ++r) {
    pk::WDialogSelect(116);
    if (field == Rows[r].style) {
      pk::WDialogGetOption(field, v);
      G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LineStyle = v - 2;
      pk::WDialogFieldState(Rows[r].pitch, v == 1 ? 0 : 1);
    } else if (field == Rows[r].pitch) {
      pk::WDialogGetOption(field, G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LinePitch);
    } else if (field == Rows[r].match) {
      pk::WDialogGetCheckBox(field, v);
      G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MatchColour = v != 0;
      pk::WDialogFieldState(Rows[r].marker_button, v ? 0 : 1);
      if (v) G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerColour = G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LineColour;
      repaint_rows(G);
    }
  }
}

// Serves one push button. The groups are tried in turn and the first that knows the number ends
// the call, so a new control must not reuse a number; an unknown one does nothing. Colours go to
// the working copy, while loading a file or choosing a folder or program acts on the live
// settings.
void Pref_Button_Pressed(Graviel2006_Job& G, int button) {
  if (button == 1) return apply(G);
  if (button == 1076 || button == 1321) {
    bool error = true;
    std::string message;
    Write_Preferences(G, error, message, button == 1076 ? "global" : "local");
    if (error) Show_Error_Box("Trouble saving preferences! Check file!");
    return;
  }
  if (button == 1393) {
    const std::string path = std::filesystem::current_path().string() + G.Config.PathSep + G.Config.Preferences_File_Name;
    std::error_code ec;
    // With an error code the test does not throw: a path that cannot be examined gives false and
    // is reported as not found.
    if (!std::filesystem::exists(path, ec)) {
      pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, "ERROR: Local preferences file not found", "Loading preferences file");
      return;
    }
    bool error = true;
    std::string message;
    Read_Preferences(G, path, error, message);
    if (error) {
      pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1,
                      "ERROR: Reading local preferences file.\r" + trim(message) + "The preferences default will be restore",
                      "Loading preferences file");
      Set_Default_Preferences(G);
    }
    // Needed after a good read and after the defaults alike: otherwise the working copy would keep
    // the values from before, and the next apply would bring them back.
    Fill_Preferences_Dialog(G);
    Plot_Redraw(G);
    return;
  }
  if (button == 1506) return Set_Palette_A(G);
  for (std::size_t r = 0; r < 12; ++r) {
    auto& row = G.Preferences_Dialog.Working_Prefs.ProfileStyles[r];
    if (button == Rows[r].line_button) {
      if (pick_colour(row.LineColour)) {
        if (G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MatchColour) row.MarkerColour = row.LineColour;
        repaint_rows(G);
      }
      return;
    }
    if (button == Rows[r].marker_button) {
      if (pick_colour(row.MarkerColour)) repaint_rows(G);
      return;
    }
  }
  if (button == 1188 || button == 1192) {
    // One picker serves all rows. It opens on the colour of the first row and works on c, so a
    // cancel changes no row.
    int c = button == 1188 ? G.Preferences_Dialog.Working_Prefs.ProfileStyles[0].LineColour : G.Preferences_Dialog.Working_Prefs.ProfileStyles[0].MarkerColour;
    const bool chosen = pick_colour(c);
    for (std::size_t r = 0; chosen && r < 12; ++r) {
      // A line colour goes to all rows and takes the marker along where it matches; a marker
      // colour passes over the matching rows, which have to stay with their line.
      if (button == 1188) {
        G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].LineColour = c;
        if (G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MatchColour) G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerColour = c;
      } else if (!G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MatchColour) {
        G.Preferences_Dialog.Working_Prefs.ProfileStyles[r].MarkerColour = c;
      }
    }
    if (chosen || button == 1188) repaint_rows(G);
    return;
  }
  for (const Colour_Button& b : colour_buttons(G)) {
    if (b.button != button) continue;
    if (!pick_colour(*b.colour)) return;
    // A frame foreground chosen passes to the excluded regions when they match it.
    if (button == 1060) {
      int match = 0;
      pk::WDialogSelect(117);
      // The box itself is asked, because a tick in it is not stored in
      // Working_Prefs.ExclMatchFore.
      pk::WDialogGetCheckBox(1396, match);
      if (match) G.Preferences_Dialog.Working_Prefs.ExclColour = G.Preferences_Dialog.Working_Prefs.FrameForeColour;
    }
    repaint_colour_buttons(G);
    return;
  }
  if (button >= 1464 && button <= 1483) {
    if (pick_colour(G.Preferences_Dialog.Working_Prefs.FillColours[static_cast<std::size_t>(button - 1464)])) repaint_contour_swatches(G);
    return;
  }
  if (button >= 1277 && button <= 1280) {
    if (pick_colour(contour_colour(G.Preferences_Dialog.Working_Prefs, button - 1277))) repaint_contour_swatches(G);
    return;
  }
  if (button == 1071 || button == 1072) {
    int& c = button == 1071 ? G.Preferences_Dialog.Working_Prefs.QuickViewBackColour : G.Preferences_Dialog.Working_Prefs.QuickViewForeColour;
    if (pick_colour(c)) repaint_quick_view_swatches(G);
    return;
  }
  // The chosen path goes into G.Config at once, so leaving the dialog without apply does not undo
  // it.
  for (const Env_Field& e : env_fields(G)) {
    if (e.button == 0 || e.button != button) continue;
    // The selector starts from a copy of at most 180 characters; a cancel leaves the setting
    // itself at its full length.
    std::string name = cut(*e.value, 180);
    if (e.folder) pk::WSelectDir(0, name, e.title);
    else pk::WSelectFile(e.button == 1564 ? "Input executable Tavrel File |*.exe|" : "Programs files|*.exe;*|", 0, name, e.title);
    if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
    // The chosen folder or program is kept whole (see "Apply"): a cut name would be another one.
    *e.value = name;
    pk::WDialogSelect(118);
    pk::WDialogPutString(e.field, *e.value);
    return;
  }
}

// Loads the dialog, opens it on the tab that suits the plot, and runs its own message loop until
// Exit or a close request. Edits not applied stay behind in the working copy, which the next fill
// overwrites.
void Preferences_Dialog(Graviel2006_Job& G, std::optional<int> owner) {
  if (owner) pk::WDialogLoadOwner(115, *owner);
  else pk::WDialogLoad(115);
  Fill_Preferences_Dialog(G);
  pk::WDialogSelect(115);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  const std::string mode = trim(G.Store.Plot_Mode);
  // 0 means no choice: for a plot mode not listed below, no tab is set unless Quick View is open.
  int page = 0;
  if (mode == "none") page = 118;
  else if (mode == "single" || mode == "multi") page = G.Store.ProfilePRFloaded ? 117 : 111;
  else if (mode == "graph2dcontour" || mode == "graph_2dcontour") page = 125;
  else if (mode == "graph3d") page = 112;
  else if (mode == "graph3dsurf") page = 114;
  // The style rows and the PRF tab are turned off for contour and 3D plots. The pages picked for
  // these modes are 125, 112 and 114, so the dialog does not open on a tab closed here.
  if (mode == "graph2dcontour" || mode == "graph_2dcontour" || mode == "graph3d" || mode == "graph3dsurf")
    pk::WDialogTabState(1075, 116, 0), pk::WDialogTabState(1075, 117, 0);
  if (G.Quick_View.QuickViewOpen) page = 113;
  if (page != 0) pk::WDialogSetTab(1075, page);
  // Turned on after the dialog is filled and off again before it is unloaded, so
  // Pref_Field_Changed is served while the loop runs.
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    pk::WDialogSelect(115);
    // The swatches are painted by these calls, so an expose has to repeat them along with the
    // plot. This comes before the test of the window, so an expose of another window is served
    // too.
    if (type == platform::Event_Expose) {
      repaint_rows(G), repaint_colour_buttons(G), repaint_contour_swatches(G), repaint_quick_view_swatches(G);
      Plot_Repaint(G);
      continue;
    }
    if (type == platform::Event_Close_Request) break;
    // Buttons and fields of another window are not this dialog's. The HKL Gen window, modeless,
    // may be open beside it: its "Close" (2), taken by its number as this dialog's "Exit", would
    // close this dialog instead and throw away the edits typed here and not yet applied.
    const bool ours = m.dialog == 115 || m.dialog == 118 || m.dialog == 111 || m.dialog == 112 || m.dialog == 114 ||
                      m.dialog == 116 || m.dialog == 117 || m.dialog == 113 || m.dialog == 125;
    if (!ours) continue;
    if (type == platform::Event_Push_Button && m.value == 2) break;
    if (type == platform::Event_Push_Button) Pref_Button_Pressed(G, m.value);
    else if (type == platform::Event_Field_Changed) Pref_Field_Changed(G, m.value, m.value2);
  }
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  pk::WDialogSelect(115);
  pk::WDialogUnload(115);
}

}  // namespace graviel2006
