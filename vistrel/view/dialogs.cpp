// The viewer's dialogs: set from the scene, and every control that acts edits the scene.
#include "vistrel/view/dialogs.h"
#include "vistrel/state.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/dialogs.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "text/window/ksx_message_window.h"
#include "vistrel/scene.h"
#include "vistrel/view/shell.h"

namespace vistrel {

namespace {

using namespace pull_kit;

// Fills the controls of the viewer's dialogs from the scene and the graphics settings, and turns
// field changes and button clicks into edits of both. Loading ends in a full refresh; after that
// the two event handlers read the controls, change the scene and refill the lists and tabs that
// depend on it. The toolkit keeps one current dialog, and nearly every read or write of a control
// refers to it, so a dialog has to be selected before its fields are used, and again after a
// helper has selected another. Lists are numbered from 1, and their tabs are filled from the entry
// chosen, so a list is filled before its tabs.
constexpr int Field_On = platform::Field_Enabled, Field_Off = platform::Field_Disabled;
// Serves both as the last entry of list 1113 and as the text compared with the chosen entry to
// tell adding from replacing, so the two uses must stay identical.
const char* const New_K_Vector = "-New k vector-";
// The place of a letter, counted from 1, is the option number for control 1110: P is 1 and F is 7.
// Reordering the letters would select the wrong option.
const char* const Lattice_Letters = "PABCIRF";

bool loaded(int id) { return platform::loaded_dialog(id) != nullptr; }

// Percent of a fraction for a track bar, truncated.
int percent(double v) { return static_cast<int>(v * 100.0); }

std::string trimmed(const std::string& s) { return fixfmt::trimmed(s); }

double get_real(int field) {
  double v = 0.0;
  WDialogGetReal(field, v);
  return v;
}

int get_int(int field) {
  int v = 0;
  WDialogGetTrackBar(field, v);
  return v;
}

std::string get_string(int field) {
  std::string s;
  WDialogGetString(field, s);
  return s;
}

// Returns the number of the chosen entry and, if asked for, its text. The number starts at 0,
// which callers take as nothing chosen. The dialog holding the list must already be selected.
int list_choice(int field, std::string* text = nullptr) {
  int choice = 0;
  std::string t;
  WDialogGetMenu(field, choice, t);
  if (text) *text = t;
  return choice;
}

void states(const std::vector<int>& fields, int state) {
  for (int f : fields) WDialogFieldState(f, state);
}

// Enabled only while an atom has a colour of its own. The four track bars 1124, 1125, 1126 and
// 1105 hold the colour components in that order.
const std::vector<int> Atom_Colour_Controls{1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105};
const std::vector<int> Bond_Colour_Controls{1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166};

// The symmetry part of dialog 102 from the space group.
void put_symmetry(Vistrel_State& S) {
  // Without a space group only the grid is emptied; the text fields keep what they show.
  WDialogSelect(102);
  if (!S.Scene.Space_Group) {
    WGridRows(1012, 0);
    return;
  }
  const auto& g = *S.Scene.Space_Group;
  // A multiplicity of 0 marks a group that is not valid: the grid then shows the identity alone.
  if (g.Multiplicity == 0) {
    WDialogPutString(1008, "--Non valid--");
    for (int f : {1061, 1057, 1059}) WDialogPutString(f, "-NA-");
    WGridRows(1012, 1);
    WGridPutCellString(1012, 1, 1, "X,Y,Z");
    return;
  }
  // The smaller of the two counts keeps the index into the texts in range: a multiplicity of 8
  // with 4 texts gives 4 rows. Rows count from 1, texts from 0.
  const int n = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
  WGridRows(1012, n);
  for (int i = 1; i <= n; ++i) {
    char label[12];
    std::snprintf(label, sizeof label, "%3d", i);
    WGridLabelRow(1012, i, label);
    WGridPutCellString(1012, 1, i, trimmed(g.Op_Texts[i - 1].substr(0, 40)));
  }
  WDialogFieldState(1012, Field_Off);
  WDialogPutRadioButton(1009);
  const std::string hm = g.HM_Symbol.substr(0, 20), hall = g.Hall_Symbol.substr(0, 16);
  // The fields show the texts without the blanks of their fixed lengths, so that what a user
  // types at their end is kept.
  WDialogPutString(1008, trimmed(hm).empty() ? trimmed(hall) : trimmed(hm));
  WDialogPutString(1061, trimmed(hm));
  WDialogPutString(1057, trimmed(hall));
  WDialogPutString(1059, trimmed(g.Crystal_System.substr(0, 12)));
}

// The symbol field or the generators grid enabled, by the radio button chosen.
void symbol_or_generators(bool with_label) {
  // Only button 1 enables the symbol; any other value, the starting 0 included, enables the
  // generators. Without with_label, controls 1007 and 1012 keep their state.
  WDialogSelect(102);
  int which = 0;
  WDialogGetRadioButton(1009, which);
  const int symbol = which == 1 ? Field_On : Field_Off, grid = which == 1 ? Field_Off : Field_On;
  if (with_label) WDialogFieldState(1007, symbol);
  WDialogFieldState(1008, symbol);
  WDialogFieldState(1011, grid);
  if (with_label) WDialogFieldState(1012, grid);
}

// Chooses the last entry but one: with 4 names, entry 3. A single name gives 0. Since the choice
// moves, callers refresh the atom tabs afterwards.
void put_atom_list(Vistrel_State& S) {
  WDialogSelect(107);
  const std::vector<std::string> names = Atom_Name_List(S);
  const int n = static_cast<int>(names.size());
  WDialogPutMenu(1069, names, n, n - 1);
}

void put_bond_list(Vistrel_State& S) {
  WDialogSelect(112);
  const std::vector<std::string> names = Bond_Rule_Names(S);
  const int n = static_cast<int>(names.size());
  WDialogPutMenu(1139, names, n, n - 1);
}

// Leaves dialog 107 selected, so a caller that goes on with another dialog must select that one
// again.
int selected_atom() {
  WDialogSelect(107);
  return list_choice(1069);
}

// If dialog 101 is not loaded, continuous keeps the value it came with.
void view_bar(Vistrel_State& S, bool& continuous) {
  if (!loaded(101)) return;
  WDialogSelect(101);
  int box = 0;
  WDialogGetCheckBox(1208, box);
  continuous = box != 0;
  WDialogPutString(1006, continuous ? "READ CONTINUOUS" : S.Shell.Current_File);
}

// Atoms "Insert": a new atom from the tabs, or the selected one changed.
void insert_atom(Vistrel_State& S) {
  // The input is spread over three dialogs: the list in 107, label, element and position in 109,
  // radius and appearance in 114. Each is selected just before its fields are read.
  std::string text;
  WDialogSelect(107);
  const int n = list_choice(1069, &text);
  WDialogSelect(109);
  const std::string label = get_string(1080), symbol = get_string(1081);
  const Vec3 xyz{get_real(1082), get_real(1083), get_real(1084)};
  WDialogSelect(114);
  const double radius = get_real(1103);
  int shown = 0, colour = 0;
  WDialogGetCheckBox(1101, shown);
  WDialogGetRadioButton(1107, colour);
  // The chosen text decides between adding and changing. The box means shown while the scene
  // stores hidden, hence the test for 0. For an existing atom the box is not read into the edit
  // here; On_Field_Changed applies it as soon as it is clicked.
  if (trimmed(text) == "-New atom-") {
    Add_Atom(S, label, symbol, xyz, 0.5, radius, shown == 0, std::nullopt);
  } else {
    Atom_Edit e;
    e.label = label;
    e.element = symbol;
    e.xyz = xyz;
    e.radius = radius;
    e.reset_colour = colour == 1;
    Set_Atom(S, n, e);
  }
  put_atom_list(S);
  Refresh_Atom_Tabs(S);
}

void insert_bond(Vistrel_State& S) {
  std::string text;
  WDialogSelect(112);
  list_choice(1139, &text);
  // Only the entry for a new bond leads to an insertion; with an existing rule chosen, nothing is
  // changed.
  if (trimmed(text) != "-New bond-") return;
  WDialogSelect(116);
  const double radius = get_real(1156);
  int shown = 0;
  WDialogGetCheckBox(1154, shown);
  WDialogSelect(115);
  const std::string name1 = get_string(1168), name2 = get_string(1169);
  const double dmin = get_real(1149), dmax = get_real(1150);
  int kind = 0;
  WDialogGetRadioButton(1144, kind);
  // Button 1 of the group is 1144, the one Refresh_Bond_Tabs sets for rules given by element.
  if (kind == 1)
    Add_Conn_Rule(S, name1, name2, dmin, dmax, radius, shown == 0, std::nullopt);
  else
    Add_Bond_Rule(S, name1, name2, dmin, dmax, radius, shown == 0, std::nullopt);
  put_bond_list(S);
  Refresh_Bond_Tabs(S);
}

bool k_vectors_held(Vistrel_State& S) { return S.Scene.Mag_Symmetry && !S.Scene.Mag_Symmetry->k_vectors.empty(); }

void insert_k_vector(Vistrel_State& S) {
  std::string text;
  WDialogSelect(110);
  const int n = list_choice(1113, &text);
  const Vec3 k{get_real(1117), get_real(1118), get_real(1119)};
  if (trimmed(text) == New_K_Vector)
    Add_K_Vector(S, k);
  else
    Replace_K_Vector(S, n, k);
  Refresh_K_Vectors(S);
}

void delete_k_vector(Vistrel_State& S) {
  std::string text;
  WDialogSelect(110);
  const int n = list_choice(1113, &text);
  // Neither an empty choice nor the entry for a new vector names a stored vector, so both are left
  // out; the list is refilled in any case.
  if (n > 0 && trimmed(text) != New_K_Vector) Remove_K_Vector(S, n);
  Refresh_K_Vectors(S);
}

// For the entry for a new vector the three fields are left alone, so values already typed there
// can still be inserted.
void show_selected_k_vector(Vistrel_State& S) {
  std::string text;
  WDialogSelect(110);
  const int n = list_choice(1113, &text);
  if (!k_vectors_held(S) || n <= 0 || trimmed(text) == New_K_Vector) return;
  // The number comes from the list and the vectors from the scene; this keeps the index in range
  // if the list holds more entries than the scene has vectors.
  if (n > static_cast<int>(S.Scene.Mag_Symmetry->k_vectors.size())) return;
  const Vec3& k = S.Scene.Mag_Symmetry->k_vectors[n - 1];
  WDialogPutReal(1117, k[0]);
  WDialogPutReal(1118, k[1]);
  WDialogPutReal(1119, k[2]);
}

}  // namespace

// The six limits are passed together, even when one field has changed. Their order must match the
// one in which Refresh_Dialogs writes the box.
void box_from_fields(Vistrel_State& S) {
  WDialogSelect(103);
  Set_Box_Limits(S, get_real(1015), get_real(1017), get_real(1019), get_real(1021), get_real(1023), get_real(1025));
}

// The result is always 1, 2 or 3: a dialog that is not loaded or a value outside that range counts
// as 1.
int View_Mode() {
  if (!loaded(101)) return 1;
  WDialogSelect(101);
  int which = 1;
  WDialogGetRadioButton(1002, which);
  return which >= 1 && which <= 3 ? which : 1;
}

// Dialogs already loaded are skipped, so a further call only refreshes them. Loading has to come
// first, because the refresh selects these dialogs without testing for them.
void Load_Dialogs(Vistrel_State& S) {
  for (int id : {102, 103, 105, 108, 106, 107, 112, 110, 111, 117, 118, 119, 120})
    if (!loaded(id)) WDialogLoad(id);
  Refresh_Dialogs(S);
}

// Cell, box and magnetic symmetry are optional; where one is absent, its fields keep their former
// contents. Dialog 101 is the only one tested for being loaded.
void Refresh_Dialogs(Vistrel_State& S) {
  if (loaded(101)) {
    WDialogSelect(101);
    WDialogPutString(1006, S.Shell.Current_File);
  }
  put_symmetry(S);
  if (S.Scene.Cell) {
    WDialogSelect(105);
    const int fields[6] = {1029, 1031, 1033, 1035, 1037, 1039};
    for (int i = 0; i < 3; ++i) {
      WDialogPutReal(fields[i], S.Scene.Cell->lengths[i]);
      WDialogPutReal(fields[i + 3], S.Scene.Cell->angles[i]);
    }
  }
  if (S.Scene.Box) {
    WDialogSelect(103);
    const int fields[6] = {1015, 1017, 1019, 1021, 1023, 1025};
    for (int i = 0; i < 6; ++i) WDialogPutReal(fields[i], (*S.Scene.Box)[i]);
  }
  put_atom_list(S);
  Refresh_Atom_Tabs(S);
  put_bond_list(S);
  Refresh_Bond_Tabs(S);
  if (S.Scene.Mag_Symmetry) {
    WDialogSelect(110);
    // An empty lattice text is caught before its first character is read, and a letter not in the
    // list leaves the option as it is.
    const std::size_t p = S.Scene.Mag_Symmetry->lattice.empty() ? std::string::npos
                                                         : std::string(Lattice_Letters).find(S.Scene.Mag_Symmetry->lattice[0]);
    if (p != std::string::npos) WDialogPutOption(1110, static_cast<int>(p) + 1);
  }
  Refresh_K_Vectors(S);
  WDialogSelect(117);
  WDialogPutTrackBar(1171, S.Graphics.sphere_slices);
  WDialogPutTrackBar(1175, S.Graphics.shininess);
  // The bars hold whole percents, so 0.456 is shown as 45; moving a bar later stores its percent
  // divided by 100.
  for (int i = 0; i < 3; ++i) WDialogPutTrackBar(1181 + i, percent(S.Graphics.specular[i]));
  WDialogSelect(118);
  for (int i = 0; i < 3; ++i) {
    WDialogPutReal(1189 + i, S.Graphics.light_position[i]);
    WDialogPutTrackBar(1196 + i, percent(S.Graphics.light_diffuse[i]));
  }
  WDialogSelect(120);
  WDialogPutTrackBar(1203, percent(S.Graphics.head_radius));
  // The bar shows the length of the head, which is what the shaft leaves of the arrow: a shaft of
  // 0.75 gives 25.
  WDialogPutTrackBar(1202, percent(1.0 - S.Graphics.shaft_length));
  WDialogPutTrackBar(1207, percent(S.Graphics.shaft_radius));
}

// Everything shown belongs to the atom chosen in list 1069, so the list must be up to date first.
// The colour bars are filled even when the colour comes from the element, but are then disabled.
void Refresh_Atom_Tabs(Vistrel_State& S) {
  const Atom_Info a = Get_Atom(S, selected_atom());
  WDialogSelect(109);
  WDialogPutString(1080, trimmed(a.label));
  WDialogPutString(1081, trimmed(a.element));
  WDialogPutReal(1082, a.xyz[0]);
  WDialogPutReal(1083, a.xyz[1]);
  WDialogPutReal(1084, a.xyz[2]);
  WDialogPutInteger(1085, a.positions);
  WDialogSelect(114);
  WDialogPutCheckBox(1101, a.hidden ? 0 : 1);
  WDialogPutReal(1103, a.radius);
  const int bars[4] = {1124, 1125, 1126, 1105};
  for (int i = 0; i < 4; ++i) WDialogPutTrackBar(bars[i], percent(a.colour[i]));
  WDialogPutRadioButton(a.colour_from_element ? 1107 : 1108);
  states(Atom_Colour_Controls, a.colour_from_element ? Field_Off : Field_On);
}

void Refresh_Bond_Tabs(Vistrel_State& S) {
  WDialogSelect(112);
  // The choice is read while 112 is still selected; the two tabs are selected only afterwards.
  const Bond_Rule_Info r = Get_Bond_Rule(S, list_choice(1139));
  WDialogSelect(115);
  WDialogPutRadioButton(r.by_element ? 1144 : 1145);
  WDialogPutString(1168, trimmed(r.name1));
  WDialogPutString(1169, trimmed(r.name2));
  WDialogPutReal(1149, r.dmin);
  WDialogPutReal(1150, r.dmax);
  WDialogSelect(116);
  WDialogPutCheckBox(1154, r.hidden ? 0 : 1);
  WDialogPutReal(1156, r.radius);
  for (int i = 0; i < 4; ++i) WDialogPutTrackBar(1163 + i, percent(r.colour[i]));
  WDialogPutRadioButton(r.own_colour ? 1158 : 1157);
  states(Bond_Colour_Controls, r.own_colour ? Field_On : Field_Off);
}

void Refresh_K_Vectors(Vistrel_State& S) {
  WDialogSelect(110);
  std::vector<std::string> items;
  if (k_vectors_held(S))
    for (std::size_t i = 0; i < S.Scene.Mag_Symmetry->k_vectors.size(); ++i) {
      const Vec3& k = S.Scene.Mag_Symmetry->k_vectors[i];
      items.push_back((std::to_string(i + 1) + "- " + fixfmt::F(k[0], 8, 4) + fixfmt::F(k[1], 8, 4) +
                       fixfmt::F(k[2], 8, 4)).substr(0, 80));
    }
  // Always added, so the list is never empty and the choice below is at least 1.
  items.push_back(New_K_Vector);
  const int previous = list_choice(1113);
  const int n = static_cast<int>(items.size());
  // The number chosen before is kept if it still exists, otherwise the last entry is taken. With
  // two vectors and the new entry, 3, chosen, a vector appended to the scene becomes entry 3 and
  // is thus the one selected.
  WDialogPutMenu(1113, items, n, previous >= 1 && previous <= n ? previous : n);
  show_selected_k_vector(S);
}

void On_Field_Changed(Vistrel_State& S, int dialog, int field, bool& continuous, std::optional<int> entered) {
  // An entry of a list chosen is a message of the list alone; the focus leaving a list for
  // another field (Insert or Apply clicked) chooses nothing and keeps what the tabs hold.
  const bool chosen = !entered || *entered == field;
  switch (dialog) {
    case 101: view_bar(S, continuous); break;
    case 102: symbol_or_generators(true); break;
    case 103: box_from_fields(S); break;
    case 107:
      if (field == 1069 && chosen) Refresh_Atom_Tabs(S);
      break;
    case 110:
      if (field == 1113 && chosen) show_selected_k_vector(S);
      break;
    case 112:
      if (field == 1139 && chosen) Refresh_Bond_Tabs(S);
      break;
    // Each control sets just its own member of a fresh edit, and Set_Atom below passes that single
    // change on. The dialog is selected again because selected_atom has moved to 107.
    case 114: {
      const int n = selected_atom();
      WDialogSelect(114);
      Atom_Edit e;
      if (field == 1101) {
        int box = 0;
        WDialogGetCheckBox(1101, box);
        e.hidden = box == 0;
      } else if (field == 1103) {
        e.radius = get_real(1103);
      } else if (field == 1124 || field == 1125 || field == 1126 || field == 1105) {
        // A colour is set as a whole, so all four bars are read whichever one has moved; 45
        // becomes 0.45.
        e.colour = RGBA{get_int(1124) / 100.0, get_int(1125) / 100.0, get_int(1126) / 100.0, get_int(1105) / 100.0};
      } else if (field == 1107) {
        e.reset_colour = true;
        Set_Atom(S, n, e);
        states(Atom_Colour_Controls, Field_Off);
        // Brings the colour of the element into the bars after the reset.
        Refresh_Atom_Tabs(S);
        break;
      } else if (field == 1108) {
        // Only frees the bars; the scene keeps its colour until one of them is moved.
        states(Atom_Colour_Controls, Field_On);
        break;
      } else {
        break;
      }
      Set_Atom(S, n, e);
      break;
    }
    case 117:
      WDialogSelect(117);
      if (field == 1171) Set_Graphic_Quality(S, get_int(1171));
      if (field == 1175) S.Graphics.shininess = get_int(1175);
      // The field number gives the component: 1182 is specular[1]. The three control numbers must
      // therefore stay consecutive.
      if (field >= 1181 && field <= 1183) S.Graphics.specular[field - 1181] = get_int(field) / 100.0;
      break;
    case 118:
      WDialogSelect(118);
      if (field >= 1189 && field <= 1191) S.Graphics.light_position[field - 1189] = get_real(field);
      if (field >= 1196 && field <= 1198) S.Graphics.light_diffuse[field - 1196] = get_int(field) / 100.0;
      break;
    case 120:
      WDialogSelect(120);
      if (field == 1202) Set_Arrow_Head_Length(S, get_int(1202));
      if (field == 1203) Set_Arrow_Head_Radius(S, get_int(1203));
      if (field == 1207) Set_Arrow_Shaft_Radius(S, get_int(1207));
      break;
    default: break;
  }
  if (loaded(101)) WDialogSelect(101);
}

// Button 1 applies the dialog it belongs to and button 2 hides it; the other numbers stand for one
// control each, whatever the dialog.
void On_Push_Button(Vistrel_State& S, int dialog, int button, bool& continuous) {
  switch (button) {
    case 1:
      switch (dialog) {
        case 101: view_bar(S, continuous); break;
        case 102: {
          symbol_or_generators(false);
          // An empty text leaves the group as it is, but the atom tabs are refreshed all the same.
          const std::string text = get_string(1008).substr(0, 80);
          if (!trimmed(text).empty()) {
            // A symbol that gives no group leaves P 1: the user is told why.
            if (!Set_Viewer_Space_Group(S, text))
              KSX_Message_Window::Show_Error_Box("Unknown space group symbol: " + trimmed(text) + " (P 1 is used)");
            // The positions follow the new group at once, not at the next frame: otherwise the
            // multiplicity that Refresh_Atom_Tabs shows below would be the old group's, a wrong
            // figure for the group now shown (plainly wrong result).
            Apply_Group_Change(S);
            // Rewrites the fields from the group now held, so after an unknown symbol they no
            // longer show the typed text.
            put_symmetry(S);
          }
          Refresh_Atom_Tabs(S);
          break;
        }
        case 103: box_from_fields(S); break;
        case 105: {
          WDialogSelect(105);
          const Vec3 lengths{get_real(1029), get_real(1031), get_real(1033)}, angles{get_real(1035), get_real(1037), get_real(1039)};
          // A cell refused is said by its field, so that the kept cell is not taken for the typed one.
          if (!Set_Cell(S, lengths, angles)) {
            static const char* const names[6] = {"a", "b", "c", "\u03b1", "\u03b2", "\u03b3"};
            auto typed = [](double v) {
              std::string t = trimmed(fixfmt::F(v, 14, 4));
              return t.erase(0, t.find_first_not_of(' '));
            };
            std::string why;
            // Stops at the first value that is not above 0, lengths before angles, in the order of
            // the names. Writing the test as a negation also catches a value that is not a number.
            // If none is found, the angles are to blame, as with 30, 30 and 90, where one exceeds
            // the sum of the other two.
            for (int i = 0; i < 6 && why.empty(); ++i) {
              const double v = i < 3 ? lengths[i] : angles[i - 3];
              if (!(v > 0.0)) why = std::string("The cell parameter ") + names[i] + " must be greater than 0 (it is " + typed(v) + ")";
            }
            // Positive angles that close no cell are refused as well (Set_Cell): said too.
            if (why.empty())
              why = "The cell angles " + typed(angles[0]) + ", " + typed(angles[1]) + ", " + typed(angles[2]) + " close no cell";
            KSX_Message_Window::Show_Error_Box(why + ": the cell is kept");
          }
          break;
        }
        case 118:
          WDialogSelect(118);
          // Takes all three coordinates at once, while On_Field_Changed stores only the one that
          // changed.
          for (int i = 0; i < 3; ++i) S.Graphics.light_position[i] = get_real(1189 + i);
          break;
        default: break;
      }
      break;
    case 2:
      WDialogSelect(dialog);
      WDialogHide();
      break;
    case 1070: insert_atom(S); break;
    case 1071: {
      const int n = selected_atom();
      // With nothing chosen, 0, no atom is deleted, yet the list and tabs are still refilled.
      if (n != 0) Delete_Atom(S, n);
      put_atom_list(S);
      Refresh_Atom_Tabs(S);
      break;
    }
    case 1142: insert_bond(S); break;
    case 1140: {
      WDialogSelect(112);
      const int n = list_choice(1139);
      if (n != 0) Delete_Bond_Rule(S, n);
      put_bond_list(S);
      Refresh_Bond_Tabs(S);
      break;
    }
    case 1120: insert_k_vector(S); break;
    case 1112: delete_k_vector(S); break;
    default: break;
  }
  if (loaded(101)) WDialogSelect(101);
}

}  // namespace vistrel
