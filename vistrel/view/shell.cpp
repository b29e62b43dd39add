// The viewer's main window and its event loop.
#include "vistrel/view/shell.h"

#include <cmath>
#include <initializer_list>

#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/pull_kit/pull_kit_gl.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "vistrel/view/dialogs.h"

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
bool display_command(int command) {
  double r = 0, g = 0, b = 0;
  switch (command) {
    case 40101:
      if (choose_colour(r, g, b) && Cell) Cell->colour = {r, g, b, 1.0};
      return true;
    case 40108:
      if (choose_colour(r, g, b)) Background = {r, g, b, Background[3]};
      return true;
    case 40102:
    case 40104:
      if (Cell) Cell->hidden = false, Cell->multiple = command == 40102;
      return true;
    case 40103:
      if (Cell) Cell->hidden = true;
      return true;
    case 40105:
    case 40107:
      if (Axes) Axes->hidden = command == 40107;
      return true;
    case 40106:
    case 40110:
      Set_All_Atoms_Hidden(command == 40106);
      Refresh_Atom_Tabs();
      return true;
    case 40111:
    case 40116:
      Set_Hydrogen_Hidden(command == 40111);
      Refresh_Atom_Tabs();
      return true;
    case 40113:
    case 40114:
      Set_Magnetic_Atoms_Hidden(command == 40114);
      return true;
    case 40109:
    case 40112:
      Set_Bond_Rules_Hidden(command == 40109);
      Refresh_Bond_Tabs();
      return true;
    default: return false;
  }
}

bool dragging = false;
double last_x = 0, last_y = 0;
int drag_button = 0;
int mouse_mode = 1;  // 1 rotate, 2 zoom, 3 pan: the radio group 1002-1004 of the view bar
Vec3 last_point{};

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The drawing area's size in pixels, read again at every expose and resize; the window's size
// until its view reports one.
int area_width = Width, area_height = Height;

void read_area_size() {
  pull_kit::WglSelect(pull_kit::Gl_Window, 0);
  const int w = pull_kit::WglInfo(1), h = pull_kit::WglInfo(2);
  if (w > 0 && h > 0) area_width = w, area_height = h;
}

// Every frame takes the area's size as the view reports it then, so that a frame drawn before
// the window was laid out is followed by one that fills it.
void redraw() {
  read_area_size();
  Render_Scene(View, area_width, area_height);
}

int editor_window = 0;  // the child window editing the structure file, 0 none
int listing_window = 0;  // the child window of the magnetic listing, 0 none

void show_error(const std::string& text) { pull_kit::WMessageBox(0, 4, 1, text, "Error"); }

void open_file(const std::string& name) {
  if (!Read_Vst_File(name, &View)) {
    show_error(" The file " + name + " cannot be opened");
    return;
  }
  Current_File = name;
  Refresh_Dialogs();
  if (!Read_Messages.empty()) {
    std::string text;
    for (const std::string& m : Read_Messages) text += m + "\n";
    show_error(text);
  }
}

void save_file(const std::string& name) {
  Save_Error = false;
  Write_Vst_File(name, View);
  if (Save_Error) show_error(Save_Message);
}

// The listing of the magnetic structure in "temp.dat", shown in a child window.
void list_moments() {
  constexpr int unit = 142;
  if (file_units::open(unit, "temp.dat", file_units::Mode::Replace) != file_units::IO_OK) {
    show_error(" Error opening the file temp.dat");
    return;
  }
  List_Magnetic_Structure(unit);
  if (file_units::close(unit) != file_units::IO_OK) {
    show_error(" => Error writing file: temp.dat (" + file_units::failure_reason(unit) + ")");
    return;
  }
  pull_kit::WindowOpenChild(listing_window, {"Vistrel Magnetic list", -1, -1, 700, 500});
  pull_kit::WEditFile("temp.dat", 256, 1);
}

// The view drawn into a bitmap of the drawing area's size and saved as an image file.
void export_bitmap() {
  std::string name = Current_File;
  pull_kit::WSelectFile("Bitmap file|*.bmp|", 43, name, "Save as Bitmap", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  int bmp = 0;
  pull_kit::WBitmapCreate(bmp, 600, 480);
  pull_kit::WglSelect(pull_kit::Gl_Bitmap, bmp);
  Render_Scene(View, 600, 480);
  const bool saved = pull_kit::IGrSaveImage(name);
  pull_kit::WBitmapDestroy(bmp);
  if (!saved) show_error(" => Error writing file: " + name);
}

// The structure file in the editor, in a child window of its own (one at a time).
void edit_file() {
  if (fixfmt::trimmed(Current_File).empty() || editor_window != 0) return;
  pull_kit::WindowOpenChild(editor_window, {"Edition of file: " + fixfmt::trimmed(Current_File), -1, -1, 700, 500});
  pull_kit::WEditFile(fixfmt::trimmed(Current_File), 384, 1);
}

// The manual of the suite's folder: the HTML page (the help file on Windows).
void show_manual() {
  const std::string dir = fixfmt::trimmed(platform::environment_variable("TAVREL"));
  if (dir.empty()) return;
  const platform::OS_Info os = platform::os_info();
  const std::string sep(1, os.separator);
  pull_kit::WHelpFile(os.type == 6 ? dir + sep + "Help" + sep + "vistrel.chm" : dir + sep + "Html" + sep + "vistrel.html");
}

void open_selected() {
  std::string name = Current_File;
  pull_kit::WSelectFile("Vistrel Input File (*.vzm or *.kxf))|*.vzm;*.kxf|", 138, name, "Open Vistrel files");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) open_file(name);
}

void save_as() {
  std::string name = Current_File;
  pull_kit::WSelectFile("Vistrel Input File|*.vzm;*.kxf|", 43, name, "Save Vistrel files", true);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) == 1) {
    save_file(name);
    if (!Save_Error) Current_File = name;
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
  Current_File = Structure_File_Name(args);
  editor_window = listing_window = 0;
  View = {1.0, 0.0, 0.0, 0.0};
  Background = {0.9, 0.9, 0.9, 1.0};
  pull_kit::WindowOpen("Vistrel Ver-2.0", Width, Height, Menu_Main);
  pull_kit::WMenu(Menu_Main);
  pull_kit::WMenuToolbar(30102, 1);
  pull_kit::WMenuToolbar(30101, 2);
  Load_Dialogs();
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
  pull_kit::WDialogPutString(1006, Current_File);
  mouse_mode = 1;
  Pan_X = Pan_Y = 0;
  Zoom_Factor = 1.0;
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  pull_kit::WMessageEnable(platform::Event_Mouse_Move, 1);
  pull_kit::WMessageEnable(platform::Event_Mouse_Up, 1);
  bool continuous = false;
  if (!Current_File.empty()) open_file(Current_File);
  area_width = Width, area_height = Height;
  redraw();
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
          case 40117: open_selected(); break;
          case 40118:
            if (!fixfmt::trimmed(Current_File).empty()) {
              Quaternion kept = View;
              open_file(Current_File);
              View = kept;
            }
            break;
          case Item_Save:
          case 40119:
            if (!fixfmt::trimmed(Current_File).empty())
              save_file(Current_File);
            else
              save_as();
            break;
          case Item_Save_As:
          case 40120: save_as(); break;
          case 40121: edit_file(); break;
          case 40024: show_manual(); break;
          case Item_Close:
            if (fixfmt::trimmed(Current_File).empty()) break;
            pull_kit::WMessageBox(3, 2, 1, "Do you want to save the changes ?", "Save");
            if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) save_file(Current_File);
            Reset_Box_Limits();
            Reset_Space_Group();
            Free_Atoms();
            Free_Bond_Rules();
            Free_Polyhedra();
            Free_Magnetic_Atoms();
            Free_Magnetic_Symmetry();
            editor_window = 0;
            Refresh_Dialogs();
            break;
          case 40009:
            pull_kit::WDialogSelect(108);
            pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
            break;
          case Item_Export: export_bitmap(); break;
          case Item_List_Moments: list_moments(); break;
          case Item_Exit: return 0;
          default:
            if (!display_command(m.value)) show_dialog(m.value);
            break;
        }
        redraw();
        break;
      case platform::Event_Close_Request:
        // A child window closes alone; the main window ends the program.
        if (m.win != 0 && (m.win == editor_window || m.win == listing_window)) {
          pull_kit::WindowCloseChild(m.win);
          if (m.win == editor_window) editor_window = 0;
          if (m.win == listing_window) listing_window = 0;
          redraw();
          break;
        }
        return 0;
      case platform::Event_None:
        // Continuous reading: the file read again, the view and box kept.
        pull_kit::WDialogSelect(101);
        if (continuous) {
          const Quaternion kept = View;
          const std::optional<std::array<double, 6>> box = Box;
          if (Read_Vst_File(Current_File)) View = kept;
          if (box) Box = box;
          Refresh_Dialogs();
          pull_kit::WDialogSelect(101);
          pull_kit::WDialogPutString(1006, "READ CONTINUOUS");
        } else {
          pull_kit::WDialogPutString(1006, Current_File);
        }
        redraw();
        break;
      case platform::Event_Push_Button:
        if (m.value == 1005) Pan_X = Pan_Y = 0;
        if (m.value == 9) show_manual();
        On_Push_Button(m.dialog != 0 ? m.dialog : m.win, m.value, continuous);
        mouse_mode = View_Mode();
        redraw();
        break;
      case platform::Event_Field_Changed:
        On_Field_Changed(m.dialog != 0 ? m.dialog : m.win, m.value, continuous, m.value2);
        mouse_mode = View_Mode();
        redraw();
        break;
      case platform::Event_Mouse_Down:
        Set_Low_Quality();
        dragging = true;
        drag_button = m.value;
        last_x = m.x;
        last_y = m.y;
        last_point = Trackball_Point(static_cast<int>(m.x), static_cast<int>(m.y), area_width, area_height);
        break;
      case platform::Event_Mouse_Move:
        if (dragging) {
          if (mouse_mode == 2) {
            // Dragging down makes the scene smaller, up (or sideways) larger.
            Zoom_Factor *= m.y > last_y ? 1.05 : 0.95;
            last_y = m.y;
          } else if (mouse_mode == 3) {
            Pan_View(static_cast<int>(last_x), static_cast<int>(last_y), static_cast<int>(m.x), static_cast<int>(m.y));
            last_x = m.x;
            last_y = m.y;
          } else {
            const Vec3 p = Trackball_Point(static_cast<int>(m.x), static_cast<int>(m.y), area_width, area_height);
            View = Quat_Multiply(Trackball_Rotation(last_point, p), View);
            last_point = p;
          }
          redraw();
        }
        break;
      case platform::Event_Mouse_Up:
        dragging = false;
        Set_High_Quality();
        redraw();
        break;
      case platform::Event_Expose:
      case platform::Event_Resize: redraw(); break;
      default: break;
    }
  }
}

}  // namespace vistrel
