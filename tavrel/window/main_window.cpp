/*
 * Runs the windowed program from start-up to exit. Main_Window calls Start_Window once, then hands
 * each message to Handle_Event until that returns false. The shared state lies in two places: the
 * Window_State() record holds folders, panes, plot limits and the drag, while the job J holds the
 * file names, the mode and the hooks. Every run, whether from the command line or the menu, goes
 * through guarded, so a failure ends in Window_Run_Stop. Files_Loaded gates the editor and the
 * plot pane events; it is set by a command-line start or by a load that was not cancelled.
 */
#include "tavrel/window/main_window.h"

#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>

#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "tavrel/file_opening.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/run_state.h"
#include "tavrel/window/progress_plot.h"
#include "tavrel/window/run_files.h"
#include "tavrel/window/stop_request.h"
#include "tavrel/window/window_messages.h"
#include "tavrel/window/window_run.h"
#include "tavrel/window/window_state.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace tavrel::window {

namespace {

namespace fs = std::filesystem;

// The error_code form makes a path that cannot be examined count as absent instead of throwing. A
// folder of that name gives false too.
bool exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// An empty folder stays empty, so that a file name joined to it remains relative. Dir_Separator
// must be set before the first call.
std::string with_separator(std::string folder) {
  folder = fixfmt::trimmed(folder);
  const char separator = Window_State().Dir_Separator;
  if (!folder.empty() && folder.back() != separator) folder += separator;
  return folder;
}

// Only A to Z are folded, and words shorter than three letters come back whole: "SEQ" and
// "Sequential" both give "seq".
std::string lower3(const std::string& s) {
  std::string t = s.substr(0, 3);
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return t;
}

// The text between the first and the last double quote, when the word has one.
std::string unquote(const std::string& word) {
  // For "a b" in quotes, a is 0 and b is 4, which leaves a b. With a single quote b equals a, and
  // the text after it is returned.
  const auto a = word.find('"');
  if (a == std::string::npos) return word;
  const auto b = word.find_last_of('"');
  return b > a ? word.substr(a + 1, b - a - 1) : word.substr(a + 1);
}

// The two menu marks and Seq_Mode change together here, because Item_Load chooses its kind of run
// by Seq_Mode alone.
void set_mode(job::Refinement_Job& J, int sequential) {
  pull_kit::WMenuSetState(Item_Sequential, 2, sequential);
  pull_kit::WMenuSetState(Item_Normal, 2, sequential ? 0 : 1);
  J.Status.Seq_Mode = sequential;
}

// The last-folder file holds the start folder and the control-file code; it is replaced
// through a temporary file so that a failed write keeps the old one.
void rewrite_last_folder(job::Refinement_Job& J) {
  const Window_Program_State& W = Window_State();
  if (!W.Main_State.Last_Folder_Open) return;
  platform::write_text_file(W.Main_State.Last_Folder_Path, fixfmt::trimmed(W.Start_Folder) + '\n' +
                                                            fixfmt::trimmed(J.Status.File_Names(0)) + '\n');
}

// A run started from a handler: a fatal stop shows its box and ends the program.
template <class F>
void guarded(job::Refinement_Job& J, F&& run) {
  // Both kinds of failure end in Window_Run_Stop; a standard exception is first wrapped in a
  // Program_Stop that carries the failure status.
  try {
    run();
  } catch (const Program_Stop& stop) {
    Window_Run_Stop(J, stop);
  } catch (const std::exception& e) {
    Window_Run_Stop(J, Program_Stop{std::string(" => Unexpected failure: ") + e.what(), Exit_Failure});
  }
}

// The first ten lines of the control file tell whether it names its data files (NPATT) or
// needs none (|Job| 2 or 3): true when the data file of pattern 1 is settled by them.
bool scan_control_file(job::Refinement_Job& J, const std::string& code) {
  // False stands both for a control file that cannot be opened, after its message box, and for one
  // that leaves the data file open. The caller looks for a data file in either case.
  std::ifstream in(code + ".pcr");
  if (!in) {
    Error_Message_Box("! Error opening the " + code + ".pcr" + " file !");
    return false;
  }
  std::string line;
  for (int k = 0; k < 10; ++k) {
    if (!file_units::get_line(in, line)) continue;
    if (line.find("NPATT") != std::string::npos) return true;
    // The values stand on the line after the "!Job" heading, and its first integer decides. With "
    // 3 7 1" the job is 3, so pattern 1 takes the control file's own code as its name.
    if (line.find("!Job") != std::string::npos) {
      // The line of values is read on its own, not as one of the ten lines of the scan.
      std::string next;
      if (!file_units::get_line(in, next)) continue;
      const std::optional<int> job = number_words::first_int(next);
      if (job && (std::abs(*job) == 2 || std::abs(*job) == 3)) {
        J.Status.File_Names(1) = code;
        return true;
      }
    }
  }
  return false;
}

// args must hold at least one word. The words cyc and seq start a sequential run; otherwise the
// first word names the control file and the second, if given, the data file.
void command_line_start(job::Refinement_Job& J, const std::vector<std::string>& args) {
  Window_Program_State& W = Window_State();
  const std::string word1 = args[0];
  const std::string head = lower3(word1);
  if (head == "cyc" || head == "seq") {
    std::string cmd;
    // The remaining words are joined by single blanks: seq, a, b gives the command "a b".
    for (std::size_t k = 1; k < args.size(); ++k) {
      if (!cmd.empty()) cmd += ' ';
      cmd += fixfmt::trimmed(args[k]);
    }
    W.Sequential_Command = cmd;
    set_mode(J, 1);
    guarded(J, [&J] { Run_Window(J, Window_State().Sequential_Command); });
    return;
  }
  const std::string word = unquote(word1);
  // A relative name is taken from the start folder; an absolute one as it is.
  const std::string origin = fixfmt::trimmed(W.Start_Folder);
  // Plain joining works because the start folder already ends with the separator or is empty.
  const std::string path = (!word.empty() && word[0] == W.Dir_Separator) ? word : origin + word;
  std::string name, folder;
  Split_Path(path, name, folder);
  J.Status.File_Names(0) = window_control_code(name);
  W.Start_Folder = folder;
  // The scan below and the data file tests use names without this folder, so the change of folder
  // has to come first.
  if (!folder.empty()) pull_kit::IOsDirChange(folder);
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  if (!scan_control_file(J, code)) {
    std::string stem, ext;
    bool found = false;
    if (args.size() >= 2) {
      const std::string w2 = unquote(args[1]);
      const auto first = w2.find_first_not_of(' ');
      const std::string d = first == std::string::npos ? std::string() : fixfmt::trimmed(w2.substr(first));
      // A dot in a folder of the word is no extension: the stem keeps its folder.
      const auto ddot = file_names::last_dot(d);
      // "scan.xye" splits into "scan" and ".xye"; the extension keeps the dot and at most five
      // characters after it. Without a dot ".dat" is assumed.
      if (ddot != std::string::npos) {
        stem = d.substr(0, ddot);
        ext = d.substr(ddot, 6);
      } else {
        stem = d;
        ext = ".dat";
      }
      // A file with the extension .int also counts as found. The names are stored even when
      // neither exists, since the stem is then handed to Choose_Data_File.
      found = !stem.empty() && (exists(stem + ext) || exists(stem + ".int"));
      J.Status.File_Names(1) = stem;
      J.Status.Data_Ext(1) = ext;
    }
    // The expected file is tried first and the user is asked only if that fails. When both fail,
    // the name and extension are cleared so that no half-settled choice reaches the run.
    if (stem.empty() || !found) {
      if (!Find_Expected_Data_File(J, code) && !Choose_Data_File(J, J.Status.File_Names(1))) {
        J.Status.File_Names(1).clear();
        J.Status.Data_Ext(1).clear();
      }
    }
  }
  set_mode(J, 0);
  guarded(J, [&J] { Run_Command(J); });
}

// keep: a start without arguments, whose start folder is line 1 of the file; otherwise the
// start folder (the working folder) stays and the file is emptied.
void open_last_folder_file(bool keep) {
  Window_Program_State& W = Window_State();
  const std::string& path = W.Main_State.Last_Folder_Path;
  if (keep) W.Start_Folder.clear();
  if (keep && exists(path)) {
    std::ifstream in(path);
    std::string line;
    // Records whether rewrite_last_folder may write at exit or before a run; an existing file that
    // cannot be read leaves it false.
    W.Main_State.Last_Folder_Open = static_cast<bool>(in);
    if (in && file_units::get_line(in, line)) {
      const auto first = line.find_first_not_of(' ');
      line = first == std::string::npos ? std::string() : line.substr(first);
      W.Start_Folder = with_separator(line);
    }
    return;
  }
  // Also reached with keep when the file does not exist yet: it is created empty, the start folder
  // stays empty, and Start_Window then leaves the working folder as it is.
  std::ofstream out(path, std::ios::trunc);
  W.Main_State.Last_Folder_Open = static_cast<bool>(out);
}

}  // namespace

// The first line containing "shorten" decides, even if it has no usable number; later ones are not
// read. "shorten = 0.8" gives 0.8, while a missing "=", no number or a non-finite one gives 0.7.
double Read_Shorten_Factor(const std::string& dim_path) {
  std::ifstream in(dim_path);
  std::string line;
  while (in && file_units::get_line(in, line)) {
    if (line.find("shorten") == std::string::npos) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) return 0.7;
    const std::optional<double> f = number_words::first_real(std::string_view(line).substr(eq + 1));
    return f && std::isfinite(*f) ? *f : 0.7;
  }
  return 0.7;
}

void Start_Editor(job::Refinement_Job& J) {
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  // Started with an argument vector: a code with a blank reaches the editor as one file name,
  // where a command line split at blanks would name two files that are not the control file.
  // A failure to start the editor is not reported.
  pull_kit::IOsCommand({Editor_Program(), code + ".pcr"}, false, false);
}

// The suite's editor is taken from beside this program first, then from the search path.
std::string Editor_Program() { return platform::suite_program("scribon"); }

// The order matters: the separator is needed by with_separator, the suite folder by the two file
// paths, and the hooks and panes must be in place before a command-line run starts.
void Start_Window(job::Refinement_Job& J, const std::vector<std::string>& args) {
  Window_Program_State& W = Window_State();
  Main_Window_State& S = W.Main_State;
  J.Status.Message_Unit = Screen_Unit;
  W.Sequential_Command.clear();
  for (int k = 1; k <= NPATT; ++k) J.Status.Data_Ext(k).clear();
  // S refers to the record inside W, so this also drops Files_Loaded, Dragging and
  // Last_Folder_Open of an earlier start.
  S = {};

  const platform::OS_Info sys = platform::os_info();
  if (sys.type == 6) {
    W.Window_OS_Tag = "WIND";
    J.Status.OS_Tag = "WIN";
  } else if (sys.variant == 14) {
    W.Window_OS_Tag = "UNIX";
    J.Status.OS_Tag = "LIN";
  } else {
    W.Window_OS_Tag = "UNIX";
    J.Status.OS_Tag = "MAC";
  }
  W.Dir_Separator = sys.separator;

  W.Suite_Folder = with_separator(pull_kit::IOsVariable(W.Window_OS_Tag == "WIND" ? "TAVREL" : "HOME"));
  // An overlong folder is treated like an empty one, which makes the two file names below
  // relative.
  if (W.Suite_Folder.size() > 512) W.Suite_Folder.clear();
  S.Last_Folder_Path = W.Suite_Folder + (W.Window_OS_Tag == "WIND" ? "tavrel.dir" : ".tavrel_dir");
  S.Dimension_Path = W.Suite_Folder + "tavrel.dim";
  S.Shorten = exists(S.Dimension_Path) ? Read_Shorten_Factor(S.Dimension_Path) : 0.7;

  if (args.empty()) {
    open_last_folder_file(true);
  } else {
    W.Start_Folder = with_separator(pull_kit::IOsDirName());
    open_last_folder_file(false);
  }
  if (!fixfmt::trimmed(W.Start_Folder).empty()) pull_kit::IOsDirChange(fixfmt::trimmed(W.Start_Folder));

  Install_Window_Messages(J);
  // Both hooks capture nothing and work on the job they are handed, because a run has its own job,
  // separate from J.
  J.Status.Show_Progress_Hook = [](job::Refinement_Job& run_job, int& n) { Show_Progress(run_job, n); };
  J.Status.Check_Stop_Request_Hook = [](job::Refinement_Job& run_job, int& cycle) { window::Check_Stop_Request(run_job, cycle); };

  // A screen value of 1920 with the factor 0.7 gives 1344.
  S.Width = static_cast<int>(std::lround(pull_kit::WInfoScreen(1) * S.Shorten));
  S.Height = static_cast<int>(std::lround(pull_kit::WInfoScreen(2) * S.Shorten));
  pull_kit::WindowOpen("Tavrel Program", S.Width, S.Height, Menu_Main);
  pull_kit::WMenu(Menu_Main);
  pull_kit::WindowSplit(W.Text_Pane, W.Plot_Pane);
  pull_kit::WindowSelect(W.Text_Pane);
  pull_kit::WEditFile("", 8388644, 4);

  J.Status.File_Names(1).clear();
  J.Status.Data_Ext(1).clear();
  if (!args.empty()) {
    command_line_start(J, args);
    S.Files_Loaded = true;
  }
}

// Only Item_Exit and a close request return false, and both save the last folder first. Unknown
// events and menu items are ignored.
bool Handle_Event(job::Refinement_Job& J, const platform::Event& e) {
  Window_Program_State& W = Window_State();
  Main_Window_State& S = W.Main_State;
  switch (e.type) {
    case platform::Event_Menu:
      switch (e.value) {
        case Item_Load:
          if (J.Status.Seq_Mode == 0) {
            // A true result means no run: the case is left and Files_Loaded keeps its earlier
            // value.
            if (Select_Run_Files(J)) break;
            S.Files_Loaded = true;
            guarded(J, [&J] { Run_Command(J); });
          } else {
            // Cleared so that a command left from the command-line start is not run again.
            W.Sequential_Command.clear();
            bool chosen = false;
            guarded(J, [&J, &chosen, &W] { chosen = Run_Window(J, W.Sequential_Command); });
            // A cancelled dialog loads nothing.
            if (chosen) S.Files_Loaded = true;
          }
          break;
        case Item_Edit:
          if (S.Files_Loaded) Start_Editor(J);
          break;
        case Item_Sequential: set_mode(J, 1); break;
        case Item_Normal: set_mode(J, 0); break;
        case Item_Run:
          // Saved before the run, because a fatal stop ends the program without passing through
          // Item_Exit.
          rewrite_last_folder(J);
          guarded(J, [&J] { Run_Command(J); });
          break;
        case Item_Exit: rewrite_last_folder(J); return false;
        default: break;
      }
      break;
    case platform::Event_Close_Request: rewrite_last_folder(J); return false;
    case platform::Event_Mouse_Down:
      if (!S.Files_Loaded || W.Plot_Pane <= 0) break;
      pull_kit::WindowSelect(W.Plot_Pane);
      if (e.value == 1) {
        // Move and release messages are wanted only during a drag; the release case switches them
        // off again.
        pull_kit::WMessageEnable(platform::Event_Mouse_Move, 1);
        pull_kit::WMessageEnable(platform::Event_Mouse_Up, 1);
        pull_kit::IGrColour(platform::rgb(255, 0, 0));
        S.X0 = S.X1 = e.x;
        S.Y0 = S.Y1 = e.y;
        pull_kit::IGrPlotMode(3);
        pull_kit::IGrFillPattern(0);
        pull_kit::IGrRectangle(S.X0, S.Y0, S.X1, S.Y1);
        S.Dragging = true;
      } else if (e.value == 3) {
        Reset_Plot_Limits(J);
        Set_Plot_Area();
        Draw_Progress_Plot(J, 1);
      }
      break;
    case platform::Event_Mouse_Move:
      if (!S.Files_Loaded || !S.Dragging) break;
      pull_kit::WindowSelect(W.Plot_Pane);
      pull_kit::IGrFillPattern(0);
      // The old rectangle is drawn a second time to take it off the pane before the new one is
      // drawn. X1 and Y1 must therefore always hold the corner drawn last.
      pull_kit::IGrRectangle(S.X0, S.Y0, S.X1, S.Y1);
      pull_kit::IGrRectangle(S.X0, S.Y0, e.x, e.y);
      S.X1 = e.x;
      S.Y1 = e.y;
      break;
    case platform::Event_Mouse_Up: {
      if (!S.Files_Loaded || W.Plot_Pane <= 0 || e.value != 1 || !S.Dragging) break;
      pull_kit::WMessageEnable(platform::Event_Mouse_Move, 0);
      pull_kit::WMessageEnable(platform::Event_Mouse_Up, 0);
      pull_kit::WindowSelect(W.Plot_Pane);
      pull_kit::IGrFillPattern(0);
      pull_kit::IGrRectangle(S.X0, S.Y0, S.X1, S.Y1);
      // Put back only after the last rectangle has been removed, which relies on the plot mode set
      // when the button went down.
      pull_kit::IGrPlotMode(0);
      S.Dragging = false;
      // A click without movement is no zoom. Leaving here, after the drag has been closed, keeps
      // the limits from collapsing to a zero range.
      if (std::abs(e.x - S.X0) <= 0.001 && std::abs(e.y - S.Y0) <= 0.001) break;
      double xa = 0, ya = 0, xb = 0, yb = 0;
      Pane_To_Data(S.X0, S.Y0, xa, ya);
      Pane_To_Data(e.x, e.y, xb, yb);
      Plot_Limits_Type& L = W.Plot_Limits;
      // A drag may go in any direction, so the corners are sorted: from 40 back to 20 gives XMIN
      // 20 and XMAX 40. For y from 100 to 600, DELTA is 0.08 * 500 = 40.
      L.XMIN = std::min(xa, xb);
      L.XMAX = std::max(xa, xb);
      L.YMIN = std::min(ya, yb);
      L.YMAX = std::max(ya, yb);
      L.DELTA = 0.08 * (L.YMAX - L.YMIN);
      Set_Plot_Area();
      Draw_Progress_Plot(J, 1);
      break;
    }
    case platform::Event_Expose:
      // Uncovering the pane only copies the kept bitmap back; a resize has to set the plot area
      // anew and redraw.
      if (!S.Files_Loaded || W.Plot_Pane <= 0 || !W.Plot_Bitmap) break;
      pull_kit::WindowSelect(W.Plot_Pane);
      pull_kit::IPgPlot(*W.Plot_Bitmap);
      break;
    case platform::Event_Resize:
      if (!S.Files_Loaded || W.Plot_Pane <= 0) break;
      Set_Plot_Area();
      Draw_Progress_Plot(J, 1);
      break;
    default: break;
  }
  return true;
}

int Main_Window(const std::vector<std::string>& args) {
  // The caller must have made a job current beforehand, and it has to outlive the loop.
  auto& J = job::Current();
  Start_Window(J, args);
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    platform::Event e{type, m.value, m.win, m.x, m.y};
    if (!Handle_Event(J, e)) break;
  }
  return Exit_Normal;
}

void Reset_Window_Program(job::Refinement_Job& J) {
  Window_Program_State& W = Window_State();
  W.Main_State = {};
  W.Window_OS_Tag.clear();
  W.Suite_Folder.clear();
  W.Start_Folder.clear();
  W.Sequential_Command.clear();
  // Pane numbers of 0 make the press, release, expose and resize cases of Handle_Event do nothing
  // until panes exist again.
  W.Text_Pane = W.Plot_Pane = 0;
  Reset_Progress_Plot();
  J.Status.Seq_Mode = 0;
  J.Status.Processed_Count = 0;
  J.Status.Write_Calc_Files = false;
  J.Status.File_Names(0).clear();
  for (int k = 1; k <= NPATT; ++k) {
    J.Status.File_Names(k).clear();
    J.Status.Data_Ext(k).clear();
  }
}

}  // namespace tavrel::window
