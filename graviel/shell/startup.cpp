// Start-up of the plotting program (startup.h).
#include "graviel/shell/batch_mode.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/command_file.h"
#include "graviel/shell/startup.h"

#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/stop_file.h"
#include "graviel/shell/hklrama.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/fit/corvek.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/calc_dialogs.h"
#include "graviel/shell/command_line.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/plot_defaults.h"
#include "graviel/shell/settings_reader.h"
#include "graviel/shell/start_screen.h"
#include "graviel/tools/crystallinity.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"

namespace graviel {

namespace {

// After the store was made again (a reader enlarging it, the first sequential curve): the
// settings and their curve features, then the defaults, which put back the start values of what
// the settings set. A command file's run stays unattended.
void reread_settings(Graviel_Job& G) {
  read_graviel_set(G, false);
  definition_couleurs(G);
  init_param_unattended(G);
}

}  // namespace

void install_program_hooks(Graviel_Job& G) {
  Program_Hooks_Block& h = G.Program_Hooks;
  h.reinitialisation = reinitialisation;
  h.shutdown_check = shutdown_check;
  h.reread_settings = reread_settings;
  h.rw_main = rw_main;
  h.dessin = dessin;
  h.display_file_infos = display_file_infos;
  h.cwl_corvek_proc = cwl_corvek_proc;
  h.tof_corvek_proc = tof_corvek_proc;
  h.crystallinity_rate = crystallinity_rate;
  h.dialog_box_x_space = dialog_box_x_space;
  h.dialog_box_select_files = dialog_box_select_files;
  h.waiting_proc = waiting_proc;
}

void read_dimensions(Graviel_Job& G) {
  const std::string sep(1, path_separator());
  // The folders the variables name, and the names made from them, are kept whole, not cut to
  // 256 characters: cut, a long folder would have the settings read from another folder than the
  // one named, and graviel.dir written at each reset over the file of that other folder.
  read_tavrel_environment(G);
  G.Plot_State.graviel_path_name = platform::environment_variable("GRAVIEL");
  if (!trim(G.Plot_State.graviel_path_name).empty()) {
    G.Plot_State.graviel_getenv = true;
    G.Plot_State.graviel_path_name = drop_final_separator(G.Plot_State.graviel_path_name);
  } else if (G.Plot_State.tavrel_getenv) {
    G.Plot_State.graviel_path_name = G.Plot_State.tavrel_path_name;
    G.Plot_State.graviel_getenv = true;
  } else {
    G.Plot_State.graviel_path_name.clear();
    G.Plot_State.graviel_getenv = false;
    G.Plot_State.info_box = push_kit::Message_Box(
        " The GRAVIEL/TAVREL environment variable has not been set or activated (Close Graviel and re-open it "
        "/ Close your Windows and re-open it)",
        "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
  }
  G.Plot_State.graviel_file_setup = "graviel.set";
  // The working folder starts as the current one (the system's default drive on Windows).
  G.Plot_State.data_directory = platform::os_info().type == 6 ? std::string("c:\\") : platform::current_folder() + sep;
  if (G.Plot_State.graviel_getenv) {
    G.Plot_State.graviel_dir = G.Plot_State.graviel_path_name + sep + "graviel.dir";
    if (platform::file_exists(G.Plot_State.graviel_dir)) {
      std::ifstream in(G.Plot_State.graviel_dir, std::ios::binary);
      if (!in) {
        push_kit::Message_Box(" Graviel.dir file can not be open: please check the file properties !!",
                              "Graviel message:", platform::Buttons_OK, platform::Icon_Stop);
        throw Program_Stop{};
      }
      std::string line;
      if (file_units::get_line(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The folder is taken whole, not cut at 132 characters: this program writes it whole at
        // each reset, and cut on the way back it would name another folder, whose settings (or
        // none) the start-up would then read without a word.
        G.Plot_State.data_directory = trim(adjustl(line));
        if (G.Plot_State.data_directory.empty() || (G.Plot_State.data_directory.back() != '\\' && G.Plot_State.data_directory.back() != '/'))
          G.Plot_State.data_directory += sep;
      }
      G.Plot_State.graviel_file_setup = G.Plot_State.data_directory + "graviel.set";
      G.Plot_State.wdicvol04_file_setup = G.Plot_State.data_directory + "wdicvol04.ini";
      G.Plot_State.wtreor90_file_setup = G.Plot_State.data_directory + "wtreor90.ini";
    }
  }
  if (!platform::file_exists(G.Plot_State.graviel_file_setup) && G.Plot_State.graviel_getenv)
    G.Plot_State.graviel_file_setup = G.Plot_State.graviel_path_name + sep + "graviel.set";
  if (!platform::file_exists(G.Plot_State.wdicvol04_file_setup))
    G.Plot_State.wdicvol04_file_setup = G.Plot_State.graviel_getenv ? G.Plot_State.graviel_path_name + sep + "wdicvol04.ini" : std::string();
  if (!platform::file_exists(G.Plot_State.wtreor90_file_setup))
    G.Plot_State.wtreor90_file_setup = G.Plot_State.graviel_getenv ? G.Plot_State.graviel_path_name + sep + "wtreor90.ini" : std::string();
  get_dimensions_arrays(G);
}

void get_dimensions_arrays(Graviel_Job& G) {
  if (!platform::file_exists(G.Plot_State.graviel_file_setup)) {
    G.Graviel_Params.MaxCourbes = 15;
    G.Graviel_Params.MaxPoints = 15000;
    G.Graviel_Params.MaxRefl = 6000;
    return;
  }
  std::ifstream in(G.Plot_State.graviel_file_setup, std::ios::binary);
  if (!in) {
    G.Graviel_Params.MaxCourbes = 15;
    G.Graviel_Params.MaxPoints = 50000;
    G.Graviel_Params.MaxRefl = 6000;
    return;
  }
  std::string key = "DIMENSIONS OF ARRAYS";
  int found = 0;
  std::string line;
  recherche(in, key, found, line);
  if (found == 0) {
    // Without the section the limits keep their values; limits not yet set (the first start-up)
    // take the fallbacks of an unreadable file, since limits of 0 would size empty arrays that
    // every later step reads out of range.
    if (G.Graviel_Params.MaxCourbes <= 0) G.Graviel_Params.MaxCourbes = 15;
    if (G.Graviel_Params.MaxPoints <= 0) G.Graviel_Params.MaxPoints = 50000;
    if (G.Graviel_Params.MaxRefl <= 0) G.Graviel_Params.MaxRefl = 6000;
    return;
  }
  auto value = [&](int fallback) {
    std::string l;
    if (!file_units::get_line(in, l)) return fallback;
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::size_t eq = l.find('=');
    if (eq == std::string::npos) return fallback;
    // From after the first "=" to the line's first "!" (inclusive): a "!" before the "=" leaves
    // no value.
    const std::size_t bang = l.find('!');
    if (bang != std::string::npos && bang < eq) return fallback;
    const std::string t = bang == std::string::npos ? l.substr(eq + 1) : l.substr(eq + 1, bang - eq);
    const std::vector<std::string> items = free_items(t);
    if (items.empty()) return fallback;
    const std::optional<int> v = read_int(items[0]);
    return v ? *v : fallback;
  };
  G.Graviel_Params.MaxCourbes = value(15);
  G.Graviel_Params.MaxPoints = value(50000);
  G.Graviel_Params.MaxRefl = value(6000);
}

namespace {

std::string centred(const std::string& t, int width) {
  const int n = static_cast<int>(t.size());
  const int left = (width - n) / 2;
  std::string s(static_cast<std::size_t>(std::max(0, left)), ' ');
  s += t;
  s.resize(static_cast<std::size_t>(width), ' ');
  return s;
}

void write_log_header(Graviel_Job& G) {
  write_log_file(G, " ");
  write_log_file(G, " ");
  const std::string stars = " " + std::string(42, '*');
  write_log_file(G, stars);
  for (const char* t : {"Graviel", "a graphic tool for powder diffraction", "The suite's developers",
                        "(Crystallography suite)"})
    write_log_file(G, " *" + centred(t, 40) + "*");
  write_log_file(G, stars);
  write_log_file(G, " ");
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[80];
  std::snprintf(buf, sizeof buf, " Date: %02d/%02d/%04d     Time: %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1,
                tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec);
  write_log_file(G, buf);
  write_log_file(G, " ");
}

std::string setting_text(const ksx::Array<std::string, 1>& a, int k) { return k <= a.extent(1) ? trim(a(k)) : ""; }

}  // namespace

void settings_menu_texts(Graviel_Job& G) {
  auto menu = platform::Resources.menus.find(Main_Menu);
  if (menu != platform::Resources.menus.end()) {
    // A menu record's caption and help text hold 128 characters each: a longer setting is cut
    // there.
    auto set = [&](int id, const std::string& text, const std::string& status) {
      if (platform::Menu_Item* m = menu->second.item(id)) m->text = text.substr(0, 128), m->status = status.substr(0, 128);
    };
    for (int k = 1; k <= 4; ++k)
      set(909 + k, setting_text(G.Graviel_Params.user_file_extension, k), "Edit " + setting_text(G.Graviel_Params.user_file_name, k));
    for (int k = 1; k <= 12; ++k)
      set(929 + k, setting_text(G.Graviel_Params.user_progr_name, k), setting_text(G.Graviel_Params.user_progr_help, k));
    for (int k = 1; k <= 5; ++k)
      set(1132 + k, setting_text(G.Graviel_Params.web_site_name, k), "Link to the " + setting_text(G.Graviel_Params.web_site_comment, k));
    if (platform::Menu_Item* m = menu->second.item(917)) m->status = ("Run " + trim(G.Links.Tavrel) + " Rietveld program").substr(0, 128);
    if (platform::Menu_Item* m = menu->second.item(1124)) m->checked = G.Settings.help_file;
  }
  auto bar = platform::Resources.toolbars.find(Powder_Toolbar);
  if (bar == platform::Resources.toolbars.end()) return;
  // The profile-file tips follow the default profile format when the bar is defined.
  std::string open_prf, previous_prf, next_prf;
  if (G.Settings.my_PROF_default_format == 101 || G.Settings.my_PROF_default_format == 102) {
    const std::string kind = G.Settings.my_PROF_default_format == 101 ? "Tavrel" : "Jana2000/Jana2006";
    open_prf = "Open a " + kind + " .PRF file";
    previous_prf = "Display previous " + kind + " .PRF file present in folder";
    next_prf = "Display next " + kind + " .PRF file present in folder";
  }
  const std::pair<int, std::string> tips[] = {
      {917, "Run " + trim(G.Links.Tavrel) + " Rietveld program"}, {2017, open_prf}, {2015, previous_prf}, {2016, next_prf}};
  // A button's tip holds up to 128 characters: a long program path is cut there.
  for (const auto& [command, tip] : tips)
    if (platform::Toolbar_Button* b = bar->second.button(command)) b->tip = tip.substr(0, 128);
}

int rw_main(Graviel_Job& G) {
  general_status_bar(G);
  if (!platform::window(0)) settings_menu_texts(G);
  push_kit::Set_Cursor(push_kit::Cursor::Arrow);  // the standard arrow is the current cursor
  const auto [sw, sh] = platform::backend().screen_size ? platform::backend().screen_size()
                                                         : std::pair<int, int>{1280, 1024};
  if (!platform::window(0)) {
    // Placed and sized by the fractions of the screen that the settings give.
    platform::Window main;
    main.kind = platform::Window_Kind::Main;
    main.title = "Graviel [Crystallography suite]";
    main.x = static_cast<int>(sw * G.Startup.window_left);
    main.y = static_cast<int>(sh * G.Startup.window_top);
    main.width = static_cast<int>(sw * G.Startup.window_width);
    main.height = static_cast<int>(sh * G.Startup.window_height);
    main.menu = Main_Menu;
    main.background = G.Plot_State.back_screen_color;  // the brush of the settings' screen colour
    platform::open_window(main);
    set_powder_toolbar(G);
  }
  push_kit::Set_Window_Icon(0, "graviel_icon");
  // The kit's handlers reach the run's job through the current one, this job from here on.
  Current_Graviel = &G;
  push_kit::Set_Dispatcher([](int id) {
    // A command (not a timer, numbered from 8192 below the kit's own) runs under the busy
    // cursor; afterwards the window's cursor comes back, unless the command set one itself.
    const bool command = id < 8192 || is_kit_command(id);
    const int shown = platform::Cursor_Shape;
    if (command) platform::set_cursor_shape(platform::Cursor_Busy);
    const bool handled = rw_control(*Current_Graviel, id);
    if (command && platform::Cursor_Shape == platform::Cursor_Busy) platform::set_cursor_shape(shown);
    if (!handled && id == Exit_Command) shutdown_check(*Current_Graviel);
  });
  push_kit::Set_Mouse_Handler([](const platform::Event& e) { main_window_mouse(*Current_Graviel, e); });
  push_kit::Set_Dialog_Handler([](const platform::Event& e) {
    if (e.type != platform::Event_Push_Button) return;
    stop_box_button(e.dialog, e.value);
    if (e.dialog == Hklrama_Box && e.value == Hklrama_Stop_Button) proc_stop_hklrama(*Current_Graviel);
  });
  install_calc_services(G);
  set_status_bar(G);
  // The window shows what its paint procedure draws: the start screen. The menus and the tool
  // bar keep the states they were defined with.
  start_screen(G);
  if (G.Plot_State.log_file) write_log_header(G);
  if (!G.Plot_State.run_Graviel_by_command_line) graviel_message_loop();
  return 0;
}

void graviel_message_loop() { push_kit::Run_Message_Loop(Exit_Command); }

void start_up(Graviel_Job& G) {
  read_dimensions(G);
  allocate_arrays(G);
  allocate_tmp_arrays(G);
  init_param(G);
  read_graviel_set(G, true);
  // The help switch starts as the settings give it, as the check mark of its menu item does.
  G.Text_Commands.help_files = G.Settings.help_file;
  definition_couleurs(G);
  install_calc_services(G);  // a command file runs before the main window exists
}

namespace {

// One argument as an item of the command-line text, which is read in free format: an argument
// holding a blank, a tab, a comma or a quote is quoted, so that a file name such as
// "my run/PbSO4 a.prf" stays one item. A name holding both kinds of quote cannot be quoted and
// goes as it is.
std::string command_line_item(const std::string& arg) {
  if (arg.find_first_of(" \t,'\"") == std::string::npos) return arg;
  if (arg.find('"') == std::string::npos) return '"' + arg + '"';
  if (arg.find('\'') == std::string::npos) return '\'' + arg + '\'';
  return arg;
}

}  // namespace

bool names_command_file(const std::vector<std::string>& args) {
  if (args.size() != 1) return false;
  const std::string a = l_case(trim(args[0]));
  return a.size() >= 4 && a.compare(a.size() - 4, 4, ".cmd") == 0;
}

int graviel_main(Graviel_Job& G, const std::vector<std::string>& args) {
  // A command file runs unattended from the first step of the start-up on.
  std::optional<Batch_Mode> unattended;
  if (names_command_file(args)) {
    unattended.emplace(G);
    G.Batch_Mode.batch_error = false;
    G.Batch_Mode.batch_file = args[0];
    G.Batch_Mode.batch_line = 0;
  }
  try {
    start_up(G);
    G.Startup.command_line_text.clear();
    for (std::size_t i = 0; i < args.size(); ++i) G.Startup.command_line_text += (i ? " " : "") + command_line_item(args[i]);
    ligne_commande(G);
    if (!G.Plot_State.run_Graviel_by_command_line) rw_main(G);
  } catch (const Program_Stop&) {
    // A command file that ran to its end stops the program as a success.
    return G.Plot_State.run_graviel_by_command_file && G.Command_File.command_file_ok ? 0 : 1;
  }
  return 0;
}

int graviel_main(const std::vector<std::string>& args) {
  auto job = std::make_unique<Graviel_Job>();
  Current_Graviel = job.get();
  const int status = graviel_main(*job, args);
  Current_Graviel = nullptr;
  return status;
}

}  // namespace graviel
