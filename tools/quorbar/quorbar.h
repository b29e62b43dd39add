// The launcher: a small main window with a menu, a tool bar and a status bar that keeps a
// working folder and one selected file and starts the suite's programs on it, each with an
// argument vector (never through a shell) and without waiting for it.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace quorbar {

struct Quorbar_Tool {
  std::string label;  // at most 20 characters
  std::string path;   // at most 80 characters
};

struct Quorbar_Settings {
  std::string editor;
  // The suite's windowed refinement build: the name "wtavrel" of the older launchers names no
  // program of the suite, so that the Tavrel command would fail on every new installation.
  std::string refinement = "tavrelw";
  std::string plotting = "graviel";
  std::string browser;
  std::string pdf_viewer;
  std::string ps_viewer;
  std::string behaviour = "Expose";
  std::string prefix = "cmd /t:0e /c";
  int tool_count = 0;
  std::array<Quorbar_Tool, 4> tools;
  std::string last_directory;
};

// The program's data for its whole run: made by Main_Quorbar and passed to the routines.
struct Quorbar_State {
  std::string os_tag = "LINU";
  char separator = '/';
  std::string suite_dir;      // $TAVREL with a separator appended (blank when unset)
  std::string help_dir;
  std::string docs_dir;
  std::string settings_path;
  std::string dim_path;
  Quorbar_Settings settings;
  std::string working_folder;  // always ends with the separator
  std::string selected_file;   // name and extension, no folder
  std::string code;
  std::string type;
  std::string data_file;
  int quit = 0;
  int editor_window = -1;
};

// Main window and resources.
inline constexpr int Main_Menu = 30001;
inline constexpr int Main_Toolbar = 30101;
inline constexpr int Dimension_Dialog = 101;
inline constexpr int About_Dialog = 102;
inline constexpr int Script_Dialog = 103;
inline constexpr int Settings_Dialog = 108;

// Settings file.
std::string Settings_File_Path(Quorbar_State& S, bool create_folder);
void Read_Quorbar_Settings(Quorbar_State& S);
// Writes the settings file; a mode beginning "dialog_box" then tells where. False when the file
// could not be written (also told in a box).
bool Write_Quorbar_Settings(Quorbar_State& S, const std::string& mode);
void Edit_Quorbar_Settings(Quorbar_State& S);
// Sets the external-program menu items from the tool list.
void Update_Tool_Menu(Quorbar_State& S);

// Working folder, selection and file types.
void Get_Quorbar_Arguments(Quorbar_State& S, const std::vector<std::string>& args);
std::string Folder_Status_Text(const std::string& folder);
void Split_Selected_File(Quorbar_State& S, bool upper_type);
void Select_File_Of_Type(Quorbar_State& S, const std::string& filter);
void Select_Suite_File(Quorbar_State& S);
void Select_Working_Folder(Quorbar_State& S);
void Update_File_Type_Menu();
void Clear_Selected_File(Quorbar_State& S);
void Show_Status(Quorbar_State& S);
// The file-type commands: id, filter and the pattern that enables it (blank: always enabled).
struct File_Type {
  int id;
  const char* filter;
  const char* pattern;
};
const std::vector<File_Type>& File_Types();

// Starting programs. Words of a configured text: blanks separate, double quotes group.
std::vector<std::string> Split_Words(const std::string& text);
// Builds the argument vector of a start: the prefix words when asked, the program (its double
// quotes removed) and the arguments, each one word whatever blanks it holds; empty for a blank
// program. The text form splits a configured argument text into words.
std::vector<std::string> Suite_Command(Quorbar_State& S, const std::string& program,
                                       const std::vector<std::string>& arguments, bool with_prefix);
std::vector<std::string> Suite_Command(Quorbar_State& S, const std::string& program,
                                       const std::string& argument, bool with_prefix);
void Run_Suite_Program(Quorbar_State& S, const std::string& program,
                       const std::vector<std::string>& arguments = {}, bool with_prefix = false);
// Whether the refinement-program setting names the windowed build: a name beginning with "w"
// or "W".
bool Windowed_Refinement(const std::string& program);
void Edit_Text_File(Quorbar_State& S, const std::string& file);
void Open_Web_Page(Quorbar_State& S, const std::string& address);
void Run_Script_Dialog(Quorbar_State& S);
void Run_Refinement_Program(Quorbar_State& S);
// The first of the code's candidate files that exists in the current folder; blank when none.
std::string First_Existing(const std::vector<std::string>& names);
// Whether the control file code.pcr needs a separate data file (NPATT or a job code above 1
// in its first lines say it does not).
bool Control_File_Needs_Data(const std::string& pcr_path);
// The manual of a command: the path and whether it opens in the editor; blank when none.
struct Manual { std::string path; bool editor = false; };
Manual Manual_Of(Quorbar_State& S, int id);

// Dimension file.
struct Dimension_Values {
  int max_point = 50000, max_reflx = 20000, max_param = 300, max_overl = 2000;
  double shorten = 0.7;
};
// Reads the file (up to 34 lines) into lines and values; the template when it is missing or
// has fewer than four lines.
void Read_Dimension_Lines(const std::string& path, std::vector<std::string>& lines,
                          Dimension_Values& values);
// The lines with the values put in, trailing blanks removed.
std::vector<std::string> Dimension_Text(std::vector<std::string> lines, const Dimension_Values& v);
void Write_Tavrel_Dim(Quorbar_State& S);

// Program spine.
void Open_Quorbar_Window(Quorbar_State& S);
void Quorbar_Event_Loop(Quorbar_State& S);
void Quorbar_Dispatch(Quorbar_State& S, int id);
// Reads the settings, takes the arguments, shows the window and handles its messages on a state
// of its own; the settings are written at the end.
int Main_Quorbar(const std::vector<std::string>& args);

}  // namespace quorbar
