// The viewer's main window and its event loop.
#include "vistrel/view/shell.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"
#include "text/window/ksx_message_window.h"
#include "vistrel/view/dialogs.h"
#include "vistrel/state.h"

namespace vistrel {

namespace {

constexpr int Menu_Main = 30001;
constexpr int Item_Open = 40003, Item_Save = 40004, Item_Save_As = 40005, Item_Close = 40006, Item_Exit = 40007;
constexpr int Item_Export = 40028, Item_List_Moments = 40017;
constexpr int Width = 900, Height = 700;

// Menu commands that show a dialog modeless, and the dialog.
constexpr std::pair<int, int> Dialog_Commands[] = {{40012, 110}, {40013, 102}, {40014, 120}, {40015, 107},
                                                   {40016, 112}, {40019, 111}, {40021, 105}, {40023, 106},
                                                   {40025, 103}, {40026, 118}, {40029, 117}};

void show_dialog(int command) {
  for (const auto& [item, dialog] : Dialog_Commands) {
    if (item != command) continue;
    // The real spinners of the atom, bond and box dialogs step by tenths.
    auto steps = [](int page, std::initializer_list<int> fields, double large) {
      pull_kit::WDialogSelect(page);
      for (int f : fields) pull_kit::WDialogSpinnerStep(f, 0.1, large);
    };
    if (command == 40015) steps(114, {1103}, 0.5);
    if (command == 40016) steps(116, {1156}, 0.3);
    if (command == 40025) steps(103, {1015, 1017, 1019, 1021, 1023, 1025}, 0.5);
    pull_kit::WDialogSelect(dialog);
    pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  }
}

// A colour from the selector as red, green, blue / 256; false when cancelled.
bool choose_colour(double& r, double& g, double& b) {
  int rgb = 0;
  pull_kit::WSelectColour(rgb);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return false;
  r = (rgb & 0xff) / 256.0;
  g = ((rgb >> 8) & 0xff) / 256.0;
  b = ((rgb >> 16) & 0xff) / 256.0;
  return true;
}

// The display commands of the tool bar: background and cell colours, the cell, atoms and bonds
// shown or hidden.
bool display_command(Vistrel_State& S, int command) {
  double r = 0, g = 0, b = 0;
  switch (command) {
    case 40101:
      if (choose_colour(r, g, b) && S.Scene.Cell) S.Scene.Cell->colour = {r, g, b, 1.0};
      return true;
    case 40108:
      if (choose_colour(r, g, b)) S.Scene.Background = {r, g, b, S.Scene.Background[3]};
      return true;
    case 40102:
    case 40104:
      if (S.Scene.Cell) S.Scene.Cell->hidden = false, S.Scene.Cell->multiple = command == 40102;
      return true;
    case 40103:
      if (S.Scene.Cell) S.Scene.Cell->hidden = true;
      return true;
    case 40105:
    case 40107:
      if (S.Scene.Axes) S.Scene.Axes->hidden = command == 40107;
      return true;
    case 40106:
    case 40110:
      Set_All_Atoms_Hidden(S, command == 40106);
      Refresh_Atom_Tabs(S);
      return true;
    case 40111:
    case 40116:
      Set_Hydrogen_Hidden(S, command == 40111);
      Refresh_Atom_Tabs(S);
      return true;
    case 40113:
    case 40114:
      Set_Magnetic_Atoms_Hidden(S, command == 40114);
      return true;
    case 40109:
    case 40112:
      Set_Bond_Rules_Hidden(S, command == 40109);
      Refresh_Bond_Tabs(S);
      return true;
    default: return false;
  }
}


std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}


void read_area_size(Vistrel_State& S) {
  pull_kit::WglSelect(pull_kit::Gl_Window, 0);
  const int w = pull_kit::WglInfo(1), h = pull_kit::WglInfo(2);
  if (w > 0 && h > 0) S.Shell.area_width = w, S.Shell.area_height = h;
}

// Every frame takes the area's size as the view reports it then, so that a frame drawn before
// the window was laid out is followed by one that fills it.
void redraw(Vistrel_State& S) {
  read_area_size(S);
  Render_Scene(S, S.Shell.View, S.Shell.area_width, S.Shell.area_height);
}


void show_error(const std::string& text) { KSX_Message_Window::Show_Error_Box(text); }

void open_file(Vistrel_State& S, const std::string& name) {
  // A file that cannot be read does not become the current name: Save would write the scene
  // left in memory over the user's file that failed to read (damage to an input).
  if (!Read_Vst_File(S, name, &S.Shell.View)) {
    show_error(" The file " + name + " cannot be opened");
    return;
  }
  S.Shell.Current_File = name;
  Refresh_Dialogs(S);
  if (!S.Files.Read_Messages.empty()) {
    std::string text;
    for (const std::string& m : S.Files.Read_Messages) text += m + "\n";
    show_error(text);
  }
}

void save_file(Vistrel_State& S, const std::string& name) {
  S.Files.Save_Error = false;
  Write_Vst_File(S, name, S.Shell.View);
  if (S.Files.Save_Error) show_error(S.Files.Save_Message);
}

// Why an export may not be written to name: blank, or the structure file open that it would
// replace (a link onto it, another name of it).
std::string export_refusal(const Vistrel_State& S, const std::string& name) {
  const std::string clash = file_units::open_file_clash_text({S.Shell.Current_File}, name);
  return clash.empty() ? clash : " => Error writing file: " + fixfmt::trimmed(name) + " (" + clash + ")";
}

// The listing of the magnetic structure in "temp.dat", shown in a child window.
void list_moments(Vistrel_State& S) {
  constexpr int unit = 142;
  if (const std::string refusal = export_refusal(S, "temp.dat"); !refusal.empty()) return show_error(refusal);
  if (file_units::open(unit, "temp.dat", file_units::Mode::Replace) != file_units::IO_OK) {
    show_error(" Error opening the file temp.dat");
    return;
  }
  List_Magnetic_Structure(S, unit);
  if (file_units::close(unit) != file_units::IO_OK) {
    show_error(" => Error writing file: temp.dat (" + file_units::failure_reason(unit) + ")");
    return;
  }
  pull_kit::WindowOpenChild(S.Shell.listing_window, {"Vistrel Magnetic list", -1, -1, 700, 500});
  S.Shell.children.push_back(S.Shell.listing_window);
  pull_kit::WEditFile("temp.dat", 256, 1);
}

// The name the bitmap selector starts from: the structure file's with the picture's extension.
// Starting from the structure file's own name would have Save (and Yes to the overwrite question)
// replace the structure file with the picture.
std::string bitmap_name(const std::string& structure_file) {
  const std::string name = fixfmt::trimmed(structure_file);
  if (name.empty()) return name;
  const auto dot = file_names::last_dot(name);
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".bmp";
}

// The view drawn into a bitmap of the drawing area's size and saved as an image file.
void export_bitmap(Vistrel_State& S) {
  std::string name = bitmap_name(S.Shell.Current_File);
  pull_kit::WSelectFile("Bitmap file|*.bmp|", 43, name, "Save as Bitmap", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  if (const std::string refusal = export_refusal(S, name); !refusal.empty()) return show_error(refusal);
  int bmp = 0;
  pull_kit::WBitmapCreate(bmp, 600, 480);
  pull_kit::WglSelect(pull_kit::Gl_Bitmap, bmp);
  Render_Scene(S, S.Shell.View, 600, 480);
  const bool saved = pull_kit::IGrSaveImage(name);
  pull_kit::WBitmapDestroy(bmp);
  if (!saved) show_error(" => Error writing file: " + name);
}

// The structure file in the editor, in a child window of its own (one at a time).
void edit_file(Vistrel_State& S) {
  if (fixfmt::trimmed(S.Shell.Current_File).empty() || S.Shell.editor_window != 0) return;
  pull_kit::WindowOpenChild(S.Shell.editor_window, {"Edition of file: " + fixfmt::trimmed(S.Shell.Current_File), -1, -1, 700, 500});
  S.Shell.children.push_back(S.Shell.editor_window);
  pull_kit::WEditFile(fixfmt::trimmed(S.Shell.Current_File), 384, 1);
}

// The manual of the suite's folder: the HTML page (the help file on Windows).
void show_manual() {
  const std::string dir = fixfmt::trimmed(platform::environment_variable("TAVREL"));
  if (dir.empty()) return;
  const platform::OS_Info os = platform::os_info();
  const std::string sep(1, os.separator);
  pull_kit::WHelpFile(os.type == 6 ? dir + sep + "Help" + sep + "vistrel.chm" : dir + sep + "Html" + sep + "vistrel.html");
}

void open_selected(Vistrel_State& S) {
  std::string name = S.Shell.Current_File;
  pull_kit::WSelectFile("Vistrel Input File (*.vzm or *.kxf))|*.vzm;*.kxf|", 138, name, "Open Vistrel files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) open_file(S, name);
}

void save_as(Vistrel_State& S) {
  std::string name = S.Shell.Current_File;
  pull_kit::WSelectFile("Vistrel Input File|*.vzm;*.kxf|", 43, name, "Save Vistrel files", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) {
    // The chosen name is the one Save and Reload use from now on, written or not; the view bar
    // shows it.
    S.Shell.Current_File = name;
    pull_kit::WDialogSelect(101);
    pull_kit::WDialogPutString(1006, S.Shell.Current_File);
    save_file(S, name);
  }
}

}  // namespace

std::string Structure_File_Name(const std::vector<std::string>& args) {
  if (args.empty()) return {};
  std::string name = args[0];
  const std::string u = upper(name);
  if (!u.empty() && u.front() == '"') name[0] = ' ';
  const std::size_t last = u.find_last_not_of(' ');
  if (last != std::string::npos && u[last] == '"') name[last] = ' ';
  const std::size_t first = name.find_first_not_of(' ');
  name = first == std::string::npos ? std::string() : fixfmt::trimmed(name.substr(first));
  if (u.find(".VZM") == std::string::npos && u.find(".KXF") == std::string::npos) name += ".vzm";
  return name;
}

int Main_Viewer(const std::vector<std::string>& args) {
  // The scene's lists and the display lists are large: the state lives on the heap.
  const auto S = std::make_unique<Vistrel_State>();
  return Main_Viewer(*S, args);
}

int Main_Viewer(Vistrel_State& S, const std::vector<std::string>& args) {
  S.Shell.Current_File = Structure_File_Name(args);
  S.Shell.editor_window = S.Shell.listing_window = 0;
  S.Shell.children.clear();
  S.Shell.View = {1.0, 0.0, 0.0, 0.0};
  S.Scene.Background = {0.9, 0.9, 0.9, 1.0};
  pull_kit::WindowOpen("Vistrel Ver-2.0", Width, Height, Menu_Main);
  pull_kit::WMenu(Menu_Main);
  pull_kit::WMenuToolbar(30102, 1);
  pull_kit::WMenuToolbar(30101, 2);
  Load_Dialogs(S);
  // The splash picture for two seconds, centred a little below the middle of the screen.
  pull_kit::WDialogSelect(119);
  pull_kit::WDialogShow((pull_kit::WInfoScreen(1) - 483) / 2, (pull_kit::WInfoScreen(2) - 427) / 2 + 42, 0,
                        pull_kit::Modeless);
  pull_kit::IOsWait(200);
  pull_kit::WDialogHide();
  // The view bar filling the main window: mouse mode, re-centring, the file name, and the
  // drawing in its field 1001.
  pull_kit::WDialogLoad(101);
  pull_kit::WDialogSelect(101);
  pull_kit::WDialogShowInMainWindow();
  pull_kit::WglSelect(pull_kit::Gl_Dialog_Field, 1001);
  pull_kit::WDialogPutString(1006, S.Shell.Current_File);
  S.Shell.mouse_mode = 1;
  S.View.Pan_X = S.View.Pan_Y = 0;
  S.View.Zoom_Factor = 1.0;
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  pull_kit::WMessageEnable(platform::Event_Mouse_Move, 1);
  pull_kit::WMessageEnable(platform::Event_Mouse_Up, 1);
  bool continuous = false;
  if (!S.Shell.Current_File.empty()) open_file(S, S.Shell.Current_File);
  S.Shell.area_width = Width, S.Shell.area_height = Height;
  redraw(S);
  for (;;) {
    // While the view bar's box for continuous reading is ticked, the loop does not wait: a turn
    // without a message reads the file again.
    int type = 0;
    pull_kit::Win_Message m;
    if (continuous) pull_kit::WMessagePeek(type, m);
    else pull_kit::WMessage(type, m);
    switch (type) {
      case platform::Event_Menu:
        switch (m.value) {
          case Item_Open:
          case 40117: open_selected(S); break;
          case 40118:
            if (!fixfmt::trimmed(S.Shell.Current_File).empty()) {
              Quaternion kept = S.Shell.View;
              open_file(S, S.Shell.Current_File);
              S.Shell.View = kept;
            }
            break;
          case Item_Save:
          case 40119:
            if (!fixfmt::trimmed(S.Shell.Current_File).empty())
              save_file(S, S.Shell.Current_File);
            else
              save_as(S);
            break;
          case Item_Save_As:
          case 40120: save_as(S); break;
          case 40121: edit_file(S); break;
          case 40024: show_manual(); break;
          case Item_Close:
            if (fixfmt::trimmed(S.Shell.Current_File).empty()) break;
            pull_kit::WMessageBox(3, 2, 1, "Do you want to save the changes ?", "Save");
            if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) save_file(S, S.Shell.Current_File);
            Reset_Box_Limits(S);
            Reset_Space_Group(S);
            Free_Atoms(S);
            Free_Bond_Rules(S);
            Free_Magnetic_Atoms(S);
            // The polyhedra, the magnetic symmetry, the cell and the dialogs stay as they are
            // until the next read.
            S.Shell.editor_window = 0;
            break;
          case 40009:
            pull_kit::WDialogSelect(108);
            pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
            break;
          case Item_Export: export_bitmap(S); break;
          case Item_List_Moments: list_moments(S); break;
          case Item_Exit: return 0;
          default:
            if (!display_command(S, m.value)) show_dialog(m.value);
            break;
        }
        redraw(S);
        break;
      case platform::Event_Close_Request:
        // A child window closes alone, also an editor whose flag Close cleared and the magnetic
        // listing; the main window ends the program. Were only the first child (the editor)
        // closed alone, closing any other window would end the program without a word and drop
        // the scene being edited (lost data).
        if (const auto child = std::find(S.Shell.children.begin(), S.Shell.children.end(), m.win);
            m.win != 0 && child != S.Shell.children.end()) {
          S.Shell.children.erase(child);
          pull_kit::WindowCloseChild(m.win);
          if (m.win == S.Shell.editor_window) S.Shell.editor_window = 0;
          if (m.win == S.Shell.listing_window) S.Shell.listing_window = 0;
          redraw(S);
          break;
        }
        return 0;
      case platform::Event_None:
        // Continuous reading: the file read again without its view, the box from the box-limits
        // dialog.
        pull_kit::WDialogSelect(101);
        if (continuous) {
          Read_Vst_File(S, S.Shell.Current_File);
          box_from_fields(S);
          pull_kit::WDialogSelect(101);
          pull_kit::WDialogPutString(1006, "READ CONTINUOUS");
        } else {
          pull_kit::WDialogPutString(1006, S.Shell.Current_File);
        }
        redraw(S);
        break;
      case platform::Event_Push_Button:
        if (m.value == 1005) S.View.Pan_X = S.View.Pan_Y = 0;
        if (m.value == 9) show_manual();
        On_Push_Button(S, m.dialog != 0 ? m.dialog : m.win, m.value, continuous);
        S.Shell.mouse_mode = View_Mode();
        redraw(S);
        break;
      case platform::Event_Field_Changed:
        On_Field_Changed(S, m.dialog != 0 ? m.dialog : m.win, m.value, continuous, m.value2);
        S.Shell.mouse_mode = View_Mode();
        redraw(S);
        break;
      case platform::Event_Mouse_Down:
        Set_Low_Quality(S);
        S.Shell.dragging = true;
        S.Shell.drag_button = m.value;
        S.Shell.last_x = m.x;
        S.Shell.last_y = m.y;
        S.Shell.last_point = Trackball_Point(static_cast<int>(m.x), static_cast<int>(m.y), S.Shell.area_width, S.Shell.area_height);
        redraw(S);
        break;
      case platform::Event_Mouse_Move:
        if (S.Shell.dragging) {
          if (S.Shell.mouse_mode == 2) {
            // Dragging down makes the scene smaller, up (or sideways) larger.
            S.View.Zoom_Factor *= m.y > S.Shell.last_y ? 1.05 : 0.95;
            S.Shell.last_y = m.y;
          } else if (S.Shell.mouse_mode == 3) {
            Pan_View(S, static_cast<int>(S.Shell.last_x), static_cast<int>(S.Shell.last_y), static_cast<int>(m.x), static_cast<int>(m.y));
            S.Shell.last_x = m.x;
            S.Shell.last_y = m.y;
          } else {
            const Vec3 p = Trackball_Point(static_cast<int>(m.x), static_cast<int>(m.y), S.Shell.area_width, S.Shell.area_height);
            S.Shell.View = Quat_Multiply(Trackball_Rotation(S.Shell.last_point, p), S.Shell.View);
            S.Shell.last_point = p;
          }
        }
        redraw(S);
        break;
      case platform::Event_Mouse_Up:
        S.Shell.dragging = false;
        Set_High_Quality(S);
        redraw(S);
        break;
      case platform::Event_Expose:
      case platform::Event_Resize: redraw(S); break;
      default: redraw(S); break;  // every message is followed by a frame, handled or not
    }
  }
}

}  // namespace vistrel
