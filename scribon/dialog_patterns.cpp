// The patterns of the job: the patterns dialog with its navigation, adding and deleting, and the
// dialogs of one pattern (data file and peak shape, geometry and resolution file, user
// scattering sets, background type, excluded regions).
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "scribon/dialog_info.h"
#include "scribon/dialog_support.h"
#include "scribon/editor.h"
#include "scribon/editor_state.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/editing/model_editing.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/run_state.h"

namespace scribon {

namespace {

using namespace dialog_support;
using namespace pull_kit;
namespace fs = std::filesystem;

constexpr int Patterns_Dialog = 107;
constexpr int Max_Patterns = 50;

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string code(const Scribon_State& S) { return fixfmt::trimmed(S.Editor_State.File_Code); }

// The extension of the first data file of the job's code that exists: .dat, .csv, .xrdml.
std::string probed_extension(const Scribon_State& S) {
  for (const char* ext : {".dat", ".csv", ".xrdml"})
    if (exists(code(S) + ext)) return ext;
  return "";
}

// ---- Data file, kind of data and peak shape ----

const int Format_Buttons[] = {1100, 1101, 1102, 1142, 1143, 1144, 1145, 1146,
                              1147, 1148, 1149, 1150, 1151, 1152, 1170, 1171};
const int Format_Ins[] = {1, 6, 2, 3, 7, 8, 0, 5, 12, 9, 4, -4, 11, 10, 13, 14};
const int Job_Buttons[] = {1153, 1154, 1155, 1156, 1157, 1158};
const int Job_Values[] = {0, 1, -1, 2, 3, -3};
// Peak shapes of the list, entry by entry.
const int Shape_Npr[] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10, 13};
struct Anode {
  double k1, k2;
};
const Anode Anodes[] = {{2.28988, 2.29428}, {1.93631, 1.94043}, {1.54059, 1.54431}, {0.70932, 0.71360},
                        {0.55942, 0.56380}, {1.78919, 1.79321}, {1.65805, 1.66199}};

template <std::size_t N>
int index_of(const int (&values)[N], int v) {
  for (std::size_t k = 0; k < N; ++k)
    if (values[k] == v) return static_cast<int>(k);
  return -1;
}

void wavelength_fields(bool on) {
  WDialogSelect(303);
  for (int f : {1159, 1160, 1161, 1207}) state(f, on);
}

void scattering_variable(int uni, int cry) {
  WDialogSelect(109);
  const double high = uni == 0 ? 360.0 : 1.0e16;
  for (int f : {1165, 1166, 1167, 1168, 1169}) WDialogRangeReal(f, 0.0, high);
  if (uni == 0) {
    WDialogPutString(1098, "Theta_min:");
    WDialogPutString(1130, "Theta_max:");
  } else if (uni == 1) {
    WDialogPutString(1098, "TOF_min:");
    WDialogPutString(1130, "TOF_max:");
  } else {
    WDialogPutString(1098, "E_min:");
    WDialogPutString(1130, "E_max:");
  }
  state(1169, uni == 0);
  wavelength_fields(uni == 0 && cry == 0);
}

// The name buffer of a Browse button (255 characters), blank until the selector confirms a
// choice; a name chosen without a dot takes ext.
std::string selected_name(const std::string& filter, const std::string& ext) {
  std::string name;
  WSelectFile(filter, 0, name, "Tavrel Input Files");
  if (WInfoDialog(Exit_Confirmed) != 1) return std::string();
  name = name.substr(0, 255);
  if (name.find('.') == std::string::npos) name = (fixfmt::trimmed(name) + ext).substr(0, 255);
  return name;
}

// ---- Patterns dialog ----

struct Patterns_View {
  int cur = 0;
  void label() {
    WDialogPutString(1035, "Pattern: " + fixfmt::I(cur, 1) + "/" + fixfmt::I(tavrel::job::Current().Control.Pattern_Count, 1));
  }
  void show_weight() {
    if (cur > 0) WDialogPutReal(1132, tavrel::job::Current().Control.W_PAT(cur));
  }
  // A disabled weight field (the single-pattern layout has no weights) holds no weight: reading
  // it would give the pattern the empty field's weight 0, which drops it from the refinement.
  void store_weight() {
    auto& J = tavrel::job::Current();
    if (cur > 0 && WInfoField(1132, Field_State) == 1) J.Control.W_PAT(cur) = get_real(1132, J.Control.W_PAT(cur));
  }
  static void nav(bool first_prev, bool del, bool next_last) {
    state(1136, first_prev), state(1137, first_prev), state(1139, del), state(1140, next_last), state(1141, next_last);
  }
  static void pattern_buttons(bool on) {
    for (int f : {1022, 1133, 1134, 1039, 1129, 1132}) state(f, on);
  }
  void after_move() {
    label();
    show_weight();
  }
};

}  // namespace

void Edit_Patterns_Info(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  WDialogLoad(Patterns_Dialog);
  WDialogRangeReal(1132, 0.0, 1.0);
  Patterns_View v;
  const int count = J.Control.Pattern_Count;
  v.cur = count > 0 ? 1 : 0;
  v.label();
  if (count == 1) {
    if (J.Reader.Single_Layout) state(1132, false);
    else v.show_weight();
    state(1136, false), state(1137, false), state(1140, false), state(1141, false);
  } else if (count == 0) {
    Patterns_View::nav(false, false, false);
    Patterns_View::pattern_buttons(false);
  } else {
    v.show_weight();
    state(1136, false), state(1137, false);
  }
  if (J.Control.Cry != 0) state(1133, false);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  for (;;) {
    const Dialog_Event e = next_event(Patterns_Dialog);
    if (e.type != platform::Event_Push_Button) continue;
    const int n = J.Control.Pattern_Count;
    switch (e.m.value) {
      case 1136:
        v.store_weight();
        v.cur = 1;
        Patterns_View::nav(false, true, true);
        v.after_move();
        break;
      case 1137:
        v.store_weight();
        v.cur = std::max(v.cur - 1, 1);
        if (v.cur == 1) Patterns_View::nav(false, true, true);
        else Patterns_View::nav(true, true, true);
        v.after_move();
        break;
      case 1140:
        v.store_weight();
        v.cur = std::min(v.cur + 1, n);
        Patterns_View::nav(true, true, v.cur < n);
        v.after_move();
        break;
      case 1141:
        v.store_weight();
        v.cur = n;
        Patterns_View::nav(true, true, false);
        v.after_move();
        break;
      case 1138: {
        v.store_weight();
        // Add shows the weight of the pattern that becomes current; the label keeps its text
        // until the next move or deletion.
        if (n >= Max_Patterns) {
          v.cur = Max_Patterns;
          v.show_weight();
        } else {
          // The new pattern keeps what its slot holds: only its weight is set here. The pattern
          // arrays (WGHT, the reflection and point blocks) are sized by the count and have no
          // slot for it until they grow; the writer and the run would index past their end
          // (crash), so an Add whose arrays cannot grow adds nothing.
          if (tavrel::Increase_Patterns(J)) {
            ++J.Control.Pattern_Count;
            v.cur = J.Control.Pattern_Count;
            state(1132, true);
            J.Control.W_PAT(v.cur) = 1.0;
          }
          v.show_weight();
        }
        const bool one = J.Control.Pattern_Count == 1;
        Patterns_View::nav(!one, true, false);
        if (one) Patterns_View::pattern_buttons(true);
        break;
      }
      case 1139: {
        if (v.cur == 0) break;
        v.store_weight();
        // A pattern before the last is deleted (the later patterns move down and the pattern
        // arrays shrink); for the last one only the count falls. The refinement program's full
        // deletion moves the parameter records and scattering-factor tables too: without them
        // the next pattern would take the deleted one's parameters, codes and tables, a change
        // of the loaded work the user did not make (damage). A deletion that failed leaves
        // the count as it was: lowering it would drop the last pattern instead of this one.
        if (v.cur < n && !tavrel::Delete_Pattern(J, v.cur)) break;
        J.Control.Pattern_Count = std::max(n - 1, 0);
        const int left = J.Control.Pattern_Count;
        if (v.cur > left) v.cur = left;
        v.after_move();
        if (v.cur == 0) Patterns_View::nav(false, false, false);
        else if (v.cur == 1 && left == 1) Patterns_View::nav(false, true, false);
        else if (v.cur == 1) {
        } else if (v.cur == left) Patterns_View::nav(true, true, false);
        else Patterns_View::nav(true, true, true);
        if (left == 0) Patterns_View::pattern_buttons(false);
        break;
      }
      case 1022: case 1133: case 1134: case 1039: case 1129: {
        if (v.cur == 0) break;
        int i = v.cur;
        if (e.m.value == 1022) Edit_Pattern_Data(S, i);
        if (e.m.value == 1133) Edit_Background_Type(S, i);
        if (e.m.value == 1134) Edit_Excluded_Regions(S, i);
        if (e.m.value == 1039) Edit_Pattern_Geometry(S, i);
        if (e.m.value == 1129) Edit_Scattering_Sets(S, i);
        WDialogSelect(Patterns_Dialog);
        break;
      }
      case 9: help(S, "dialog_patterns.htm"); break;
      case 1:
        v.store_weight();
        if (J.Control.Pattern_Count != 1) J.Reader.Single_Layout = false;
        WDialogUnload(Patterns_Dialog);
        return;
      case 2:
        WDialogUnload(Patterns_Dialog);
        return;
      default: break;
    }
  }
}

void Edit_Pattern_Data(Scribon_State& S, int& i) {
  auto& J = tavrel::job::Current();
  const int cry = J.Control.Cry;
  WDialogLoad(300);
  WDialogTitle("Profile Data Information: " + pattern_word(i));
  // Data file and format.
  WDialogSelect(304);
  const std::string probe = probed_extension(S);
  // The code names the data file only while the file is written in the layout without pattern
  // lines, which takes the flag and one pattern: with the flag alone, a pattern of a job of
  // several patterns would show the code's file, and OK would store it over the file the pattern
  // names, so that the run would read another pattern's data.
  if (J.Reader.Single_Layout && J.Control.Pattern_Count == 1)
    WDialogPutString(1099, code(S) + probe);
  else
    WDialogPutString(1099, fixfmt::trimmed(J.Status.File_Names(i)) + fixfmt::trimmed(J.Status.Data_Ext(i)));
  if (const int k = index_of(Format_Ins, J.Control.Ins(i)); k >= 0) WDialogPutRadioButton(Format_Buttons[k]);
  // Kind of data and wavelengths.
  WDialogSelect(303);
  WDialogRangeReal(1159, 0.0, 50.0);
  WDialogRangeReal(1160, 0.0, 50.0);
  WDialogRangeReal(1161, 0.0, 10.0);
  if (const int k = index_of(Job_Values, J.Control.Job(i)); k >= 0) WDialogPutRadioButton(Job_Buttons[k]);
  const bool waves = cry == 0 && J.Control.Uni(i) == 0;
  if (!waves) {
    wavelength_fields(false);
  } else {
    WDialogPutReal(1159, J.Control.Lambda1(i));
    WDialogPutReal(1160, J.Control.Lambda2(i));
    WDialogPutReal(1161, std::abs(J.Control.Ratio(i)));
    int entry = 1;
    for (int a = 0; a < 7; ++a)
      if (std::abs(Anodes[a].k1 - J.Control.Lambda1(i)) <= 0.0001) entry = a + 2;
    WDialogPutOption(1207, entry);
  }
  // Scattering variable, range and peak shape.
  WDialogSelect(109);
  const int uni = J.Control.Uni(i);
  if (uni == 0) {
    for (int f : {1165, 1166, 1167, 1168, 1169}) WDialogRangeReal(f, 0.0, 360.0);
    WDialogPutRadioButton(1162);
    WDialogPutReal(1169, J.Control.PSD(i));
  } else if (uni == 1 || uni == 2) {
    for (int f : {1165, 1166, 1167, 1168, 1169}) WDialogRangeReal(f, 0.0, 1.0e16);
    WDialogPutRadioButton(uni == 1 ? 1163 : 1164);
    WDialogPutString(1098, uni == 1 ? "TOF_min:" : "E_min:");
    WDialogPutString(1130, uni == 1 ? "TOF_max:" : "E_max:");
    state(1169, false);
  }
  WDialogPutReal(1165, J.Control.Thmin(i));
  WDialogPutReal(1166, J.Control.Thmax(i));
  WDialogPutReal(1167, J.Control.Step(i));
  if (cry == 0) WDialogPutReal(1168, J.Control.Wdt(i));
  else state(1168, false);
  state(1286, false), state(1288, false);
  if (const int k = index_of(Shape_Npr, J.Control.Npr(i)); k >= 0) WDialogPutOption(1107, k + 1);
  if (J.Control.Npr(i) == 8) {
    state(1286, true), state(1288, true);
    WDialogPutRadioButton(exists(code(S) + ".shp") ? 1286 : 1288);
  }
  WDialogSelect(300);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  Clicked_Buttons clicked;
  for (;;) {
    const Dialog_Event e = next_event(300, {304, 303, 109});
    clicked.note(e);
    if (e.into(1162)) {
      scattering_variable(0, cry);
    } else if (e.into(1163) || e.into(1164)) {
      scattering_variable(e.m.value2 == 1163 ? 1 : 2, cry);
    } else if (e.inside(1207)) {
      WDialogSelect(303);
      const int entry = get_option(1207);
      if (entry == 1) {
        WDialogPutReal(1159, J.Control.Lambda1(i));
        WDialogPutReal(1160, J.Control.Lambda2(i));
        WDialogPutReal(1161, std::abs(J.Control.Ratio(i)));
      } else if (entry >= 2 && entry <= 8) {
        WDialogPutReal(1159, Anodes[entry - 2].k1);
        WDialogPutReal(1160, Anodes[entry - 2].k2);
        WDialogPutReal(1161, 0.5);
      }
    } else if (e.inside(1107)) {
      WDialogSelect(109);
      const bool numerical = get_option(1107) == 5;
      state(1286, numerical), state(1288, numerical);
    } else if (e.push(1105)) {
      WDialogSelect(304);
      std::string name = get_string(1099);
      WSelectFile("Name of Profile Data|*.dat;*.csv;*.xrdml|", 0, name, "Tavrel Input Files");
      if (WInfoDialog(Exit_Confirmed) == 1 && name.find('.') == std::string::npos) name += probe;
      WDialogPutString(1099, name);
    } else if (e.push(9)) {
      help(S, "dialog_patdatafile.htm");
    } else if (e.push(1)) {
      WDialogSelect(304);
      const std::string text = get_string(1099).substr(0, 255);
      // Cut only at a dot of the file's own name: a name without extension in a folder with a
      // dot (v1.2/data) cut at the folder's dot would store v1 and .2/dat, and the run would
      // read another file than the one given.
      const std::string name = name_without_extension(S, text);
      if (name.size() < text.size()) {
        J.Status.File_Names(i) = fixfmt::trimmed(name);
        J.Status.Data_Ext(i) = fixfmt::trimmed(text.substr(name.size())).substr(0, 6);
      } else {
        const std::string t = fixfmt::trimmed(text);
        J.Status.File_Names(i) = t.empty() ? " " : t;
      }
      J.Control.Ins(i) = group_value(1100, Format_Ins, J.Control.Ins(i), clicked.any(Format_Buttons));
      WDialogSelect(303);
      J.Control.Job(i) = group_value(1153, Job_Values, J.Control.Job(i), clicked.any(Job_Buttons));
      if (cry == 0 && J.Control.Uni(i) == 0) {
        J.Control.Lambda1(i) = get_real(1159, J.Control.Lambda1(i));
        J.Control.Lambda2(i) = get_real(1160, J.Control.Lambda2(i));
        J.Control.Ratio(i) = get_real(1161, std::abs(J.Control.Ratio(i)));
      }
      WDialogSelect(109);
      // Integrated intensities (10) have no button and stay unless a button is clicked.
      constexpr int Uni_Values[] = {0, 1, 2};
      J.Control.Uni(i) = group_value(1162, Uni_Values, J.Control.Uni(i), clicked.any({1162, 1163, 1164}));
      if (J.Control.Uni(i) == 0) J.Control.PSD(i) = get_real(1169, J.Control.PSD(i));
      J.Control.Thmin(i) = get_real(1165, J.Control.Thmin(i));
      J.Control.Thmax(i) = get_real(1166, J.Control.Thmax(i));
      J.Control.Step(i) = get_real(1167, J.Control.Step(i));
      if (cry == 0) J.Control.Wdt(i) = get_real(1168, J.Control.Wdt(i));
      if (const int k = get_option(1107); k >= 1 && k <= 14) J.Control.Npr(i) = Shape_Npr[k - 1];
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(300);
}

namespace {

const int Ilo_Values[] = {0, 1, -1, 2, 3};
const int Res_Buttons[] = {1108, 1295, 20001, 1296, 20002, 1297, 1298, 1299};
const int Res_Values[] = {0, 1, 2, 3, 4, -1, 5, 6};
const int Nor_Buttons[] = {1110, 1187, 1188, 1189};
const char* const Mosaic_Label = "Fraction of mosaic-crystal(transmission):";
const char* const Polarisation_Label = "Polarisation factor (Synchroton):";

}  // namespace

void Edit_Pattern_Geometry(Scribon_State& S, int& i) {
  auto& J = tavrel::job::Current();
  const int cry = J.Control.Cry, uni = J.Control.Uni(i);
  // Field 1095 holds Rpolarz only where the opening puts it there (Ilo 2 or 3); otherwise it is
  // disabled and empty, and read on OK it would put the empty field's 0 over the Rpolarz loaded,
  // which a transmission or synchrotron geometry chosen in the list then uses (work loaded
  // changed without a word).
  const bool rpolarz_shown = cry == 0 && (J.Control.Ilo(i) == 2 || J.Control.Ilo(i) == 3);
  WDialogLoad(302);
  WDialogTitle("Pattern Diffraction Geometry Information: " + pattern_word(i));
  if (J.Control.Ins(i) == 10) WDialogPutOption(1114, 5);
  if (const int k = index_of(Ilo_Values, J.Control.Ilo(i)); k >= 0) WDialogPutOption(1114, k + 1);
  WDialogSelect(121);
  if (const int k = index_of(Res_Values, J.Control.Res(i)); k >= 0) WDialogPutRadioButton(Res_Buttons[k]);
  if (J.Control.Res(i) == 0) {
    state(1185, false), state(1105, false);
  } else {
    WDialogPutString(1185, fixfmt::trimmed(J.Control.Res_File_Names(i)));
  }
  if (uni != 0) {
    if (J.Control.Npr(i) == 9) state(1299, false);
    if (J.Control.Npr(i) == 10) state(1298, false);
  } else {
    state(1298, false), state(1299, false);
  }
  WDialogSelect(301);
  WDialogRangeReal(1183, 0.0, 360.0);
  WDialogRangeReal(1037, 0.0, 360.0);
  if (J.Control.Cor(i) >= 0 && J.Control.Cor(i) <= 2) WDialogPutRadioButton(1291 + J.Control.Cor(i));
  if (J.Control.Nor(i) >= 0 && J.Control.Nor(i) <= 3) WDialogPutRadioButton(Nor_Buttons[J.Control.Nor(i)]);
  if (uni == 0) WDialogPutReal(1183, J.Control.Sent0(i));
  else state(1183, false);
  if (cry == 0) {
    if (J.Control.Ilo(i) == 2) {
      WDialogPutReal(1095, J.Control.Rpolarz(i));
    } else if (J.Control.Ilo(i) == 3) {
      WDialogPutString(1184, Polarisation_Label);
      WDialogPutReal(1095, J.Control.Rpolarz(i));
    } else {
      state(1095, false);
    }
    WDialogPutReal(1096, J.Control.Cthm(i));
    WDialogPutReal(1036, J.Control.muR(i));
    WDialogPutReal(1037, J.Control.AsyLim(i));
  } else {
    for (int f : {1095, 1096, 1036, 1037}) state(f, false);
  }
  if (uni != 0) {
    if (J.Control.Iabscor(i) >= 0 && J.Control.Iabscor(i) <= 3) WDialogPutOption(1109, J.Control.Iabscor(i) + 1);
  } else {
    state(1109, false);
  }
  WDialogSelect(302);
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  Clicked_Buttons clicked;
  for (;;) {
    const Dialog_Event e = next_event(302, {121, 301});
    clicked.note(e);
    if (e.into(1108)) {
      WDialogSelect(121);
      state(1185, false), state(1105, false);
    } else if (e.changed() && index_of(Res_Buttons, e.m.value2) > 0) {
      WDialogSelect(121);
      state(1185, true), state(1105, true);
    } else if (e.inside(1114) && cry == 0) {
      WDialogSelect(302);
      const int entry = get_option(1114);
      if (entry >= 1 && entry <= 5) {
        J.Control.Ilo(i) = Ilo_Values[entry - 1];
        WDialogSelect(301);
        WDialogPutString(1184, entry == 5 ? Polarisation_Label : Mosaic_Label);
      }
    } else if (e.push(1105)) {
      WDialogSelect(121);
      WDialogPutString(1185, selected_name("Instrumental Resolution File|*.irf|", ".irf"));
    } else if (e.push(9)) {
      help(S, "dialog_patgeometry.htm");
    } else if (e.push(1)) {
      WDialogSelect(302);
      if (const int k = get_option(1114); k >= 1 && k <= 5) J.Control.Ilo(i) = Ilo_Values[k - 1];
      WDialogSelect(121);
      J.Control.Res(i) = group_value(1108, Res_Values, J.Control.Res(i), clicked.any(Res_Buttons));
      if (get_radio(1108) > 1) J.Control.Res_File_Names(i) = fixfmt::trimmed(get_string(1185).substr(0, 512));
      if (J.Control.Res(i) != 0 && fixfmt::trimmed(J.Control.Res_File_Names(i)).empty()) {
        error_box("Filename for IRF is neccessary");
        WDialogSelect(302);
        continue;
      }
      if (J.Control.Res(i) != 0 && S.Editor_State.New_File) {
        // A file the refinement program's reader refuses stops that reader: the stop is shown and
        // the dialog stays open. Let through, it would end the editor with the work held (a crash
        // that loses the data not saved); passed over, the pattern would name a resolution that
        // was never read.
        if (const std::string failure = read_resolution_file(i); !failure.empty()) {
          error_box(failure);
          WDialogSelect(302);
          continue;
        }
        for (int ph = 1; ph <= tavrel::NPHT; ++ph)
          for (int s : {0, 1, 2, 11, 12, 13, 30, 31, 32, 33, 34, 40, 41, 42, 43, 44, 45, 46, 57, 58, 59, 60}) {
            const int slot = s == 0 ? tavrel::Slot_U : s == 1 ? tavrel::Slot_V : s == 2 ? tavrel::Slot_W : tavrel::Slot_U + s;
            if (slot <= tavrel::MPAR) J.Control.Phase_Pattern_Params.Value(ph, slot, i) = 0.0;
          }
      }
      WDialogSelect(301);
      constexpr int Cor_Values[] = {0, 1, 2}, Nor_Values[] = {0, 1, 2, 3};
      J.Control.Cor(i) = group_value(1291, Cor_Values, J.Control.Cor(i), clicked.any({1291, 1292, 1293}));
      J.Control.Nor(i) = group_value(1110, Nor_Values, J.Control.Nor(i), clicked.any(Nor_Buttons));
      if (uni == 0) J.Control.Sent0(i) = get_real(1183, J.Control.Sent0(i));
      if (cry == 0) {
        if (rpolarz_shown) J.Control.Rpolarz(i) = get_real(1095, J.Control.Rpolarz(i));
        J.Control.Cthm(i) = get_real(1096, J.Control.Cthm(i));
        J.Control.muR(i) = get_real(1036, J.Control.muR(i));
        J.Control.AsyLim(i) = get_real(1037, J.Control.AsyLim(i));
      }
      if (uni != 0)
        if (const int k = get_option(1109); k >= 1 && k <= 4) J.Control.Iabscor(i) = k - 1;
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(302);
}

namespace {

// Radio buttons of the background dialog in their group's order.
const int Background_Buttons[] = {1171, 1176, 1177, 1181, 1174, 1172, 1173, 1175};

int background_place(int nba) {
  switch (nba) {
    case 0: return 1;
    case -3: return 2;
    case -1: return 3;
    case -4: return 4;
    case -2: return 5;
    case 1: return 6;
    default: return nba >= 2 ? 7 : nba <= -5 ? 8 : 0;
  }
}

}  // namespace

void Edit_Background_Type(Scribon_State& S, int& i) {
  auto& J = tavrel::job::Current();
  WDialogLoad(118);
  WDialogRangeReal(1112, 0.0, 100000.0);
  WDialogSpinnerStep(1112, 0.5, 5.0);
  state(1112, false), state(1178, false), state(1105, false);
  WDialogPutReal(1180, J.Control.Bkpos(i));
  const int nba = Signed_Nba(i);
  if (const int place = background_place(nba); place > 0) WDialogPutRadioButton(Background_Buttons[place - 1]);
  if (nba == 1) state(1178, true), state(1105, true);
  if (nba == -2) {
    state(1112, true);
    WDialogPutReal(1112, J.Reader.Fourier_Window(i));
  }
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  for (;;) {
    const Dialog_Event e = next_event(118);
    if (e.changed() && index_of(Background_Buttons, e.m.value2) >= 0) {
      const int b = e.m.value2;
      state(1112, b == 1174);
      state(1178, b == 1172), state(1105, b == 1172);
    } else if (e.push(1105)) {
      WDialogPutString(1178, selected_name("Name of Background Data File|*.bac|", ".bac"));
    } else if (e.push(9)) {
      help(S, "dialog_patbackground.htm");
    } else if (e.push(1)) {
      J.Control.Bkpos(i) = get_real(1180, J.Control.Bkpos(i));
      const int old = Signed_Nba(i);
      switch (get_radio(1171)) {
        case 1: Set_Signed_Nba(i, 0); break;
        case 2: Set_Signed_Nba(i, -3); break;
        case 3: Set_Signed_Nba(i, -1); break;
        case 4: Set_Signed_Nba(i, -4); break;
        case 5:
          Set_Signed_Nba(i, -2);
          J.Reader.Fourier_Window(i) = get_real(1112, J.Reader.Fourier_Window(i));
          break;
        case 6: Set_Signed_Nba(i, 1); break;
        case 7: Set_Signed_Nba(i, old >= 2 ? old : 10); break;
        case 8: Set_Signed_Nba(i, old <= -5 ? old : -10); break;
        default: break;
      }
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(118);
}

namespace {

void region_rows(int n) {
  WGridRows(1182, n);
  for (int r = 1; r <= n; ++r) WGridLabelRow(1182, r, "Region " + fixfmt::I(r, r < 10 ? 1 : r < 100 ? 2 : 3));
}

}  // namespace

void Edit_Excluded_Regions(Scribon_State& S, int& i) {
  auto& J = tavrel::job::Current();
  // The count field gives back a loaded count above its range of 25 as put, so an OK keeps the
  // regions past the 25th that the control data hold. A count beyond their 30 is held to them:
  // the grid would be read and the regions stored past the arrays.
  const int Max_Regions = tavrel::Max_Excluded;
  WDialogLoad(119);
  WDialogColour(1181, -1, 65535);
  WDialogRangeInteger(1181, 0, 25);
  WDialogTitle("Exclude Regions: " + pattern_word(i));
  const int nex = std::min(J.Control.Nex(i), Max_Regions);
  WDialogPutInteger(1181, nex);
  if (nex == 0) {
    state(1182, false);
  } else {
    region_rows(nex);
    for (int r = 1; r <= nex; ++r) {
      WGridPutCellReal(1182, 1, r, J.Control.LowT(r, i), "(f12.2)");
      WGridPutCellReal(1182, 2, r, J.Control.HighT(r, i), "(f12.2)");
    }
  }
  WDialogShow(-1, -1, 0, Semi_Modeless);
  WMessageEnable(Field_Changed, 1);
  for (;;) {
    const Dialog_Event e = next_event(119);
    if (e.into(1181)) {
      const int n = std::clamp(get_int(1181), 0, Max_Regions);
      state(1182, n != 0);
      if (n != 0) region_rows(n);
    } else if (e.push(9)) {
      help(S, "dialog_patexcludereg.htm");
    } else if (e.push(1)) {
      J.Control.Nex(i) = std::clamp(get_int(1181), 0, Max_Regions);
      const int n = J.Control.Nex(i);
      bool failed = false;
      for (int column = 1; column <= 2 && n > 0 && !failed; ++column) {
        InfoError(1);
        for (int r = 1; r <= n; ++r) {
          double& target = column == 1 ? J.Control.LowT(r, i) : J.Control.HighT(r, i);
          WGridGetCellReal(1182, column, r, target);
        }
        if (InfoError(1) != 0) failed = true;
      }
      if (failed) {
        error_box("Cells are undefined. Please check it!");
        continue;
      }
      break;
    } else if (e.push(2)) {
      break;
    }
  }
  WMessageEnable(Field_Changed, 0);
  WDialogUnload(119);
}

}  // namespace scribon
