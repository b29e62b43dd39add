// Starting outside programs through the process runner (program_runner.h).
#include "graviel/links/program_runner.h"

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "platform/core/environment.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

char kind_letter(Graviel_Job& G, int number) {
  if (number < 1 || number > N_Programs || G.Graviel_Params.version.size() < static_cast<std::size_t>(N_Programs)) return ' ';
  const std::string v = adjustl(G.Graviel_Params.version(number));
  return v.empty() ? ' ' : v[0];
}

std::string quoted_word(const std::string& s) { return "\"" + trim(s) + "\""; }

namespace {

// The argument vector as a failure shows it: its words joined by blanks.
std::string shown_line(const std::vector<std::string>& argv) {
  std::string shown;
  for (const std::string& a : argv) shown += (shown.empty() ? "" : " ") + a;
  return shown;
}

}  // namespace

std::vector<std::string> split_command_line(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, in_quotes = false;
  for (const char c : line) {
    if (c == '"') {
      in_quotes = !in_quotes;
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !in_quotes) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

namespace {

// For a program that is neither beside this one nor on the PATH, the line that names it and says
// where its path is set: the command line alone leaves the user to guess what is missing. Blank
// when the program is there (it failed to start for another reason).
std::string not_found_line(Graviel_Job& G, const std::string& program) {
  if (program.empty() || platform::suite_program_found(program)) return {};
  // The settings' keys of the programs that graviel starts by a path of its [RUN PROGRAMS].
  const std::pair<const char*, const std::string*> settings[] = {
      {"TAVREL", &G.Links.Tavrel}, {"TV_CONSOLE", &G.Links.tv_console}, {"EDITOR", &G.Links.my_editor},
      {"DICVOL", &G.Links.dicvol}, {"NIMRAX", &G.Links.nimrax},         {"TREOR", &G.Links.treor},
      {"ITO", &G.Links.ito},       {"SCRIBON", &G.Links.scribon}};
  const char* key = nullptr;
  for (const auto& [k, path] : settings)
    if (trim(*path) == program) key = k;
  const std::string folder = platform::running_program_folder();
  std::string line = "Program " + program + " was not found";
  if (key)
    line += ": set its path on the " + std::string(key) + " line of the [RUN PROGRAMS] section of " +
            trim(G.Plot_State.graviel_file_setup) + ", or put it in the suite's folder " + folder;
  else if (program.find('/') == std::string::npos)
    line += ": put it in the suite's folder " + folder + " or in a folder of the PATH";
  return line;
}

// Starts argv in the folder given; a failure is reported with the text shown, and a program that
// is not there is named with where its path is set.
bool run_arguments_in(Graviel_Job& G, const std::vector<std::string>& argv, bool wait, const std::string& shown,
                      const std::string& folder) {
  platform::Process_Request r;
  r.argv = argv;
  if (!r.argv.empty()) r.argv[0] = suite_program(r.argv[0]);
  r.wait = wait;
  r.folder = trim(folder);
  platform::Process_Result res;
  if (!r.argv.empty()) res = platform::run_process(r);
  if (res.started) return true;
  const std::string missing = not_found_line(G, argv.empty() ? std::string() : argv[0]);
  G.Plot_State.info_box = push_kit::Message_Box("Unable to spawn process: " + trim(shown) + (missing.empty() ? "" : "\n" + missing),
                                                "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => Unable to spawn process: " + trim(shown));
    if (!missing.empty()) write_log_file(G, " => " + missing);
    write_log_file(G, " ");
  }
  return false;
}

// Starts argv in data_directory.
bool run_arguments(Graviel_Job& G, const std::vector<std::string>& argv, bool wait, const std::string& shown) {
  return run_arguments_in(G, argv, wait, shown, G.Plot_State.data_directory);
}

}  // namespace

std::string suite_program(const std::string& name) { return platform::suite_program(name); }

bool start_command_line(Graviel_Job& G, const std::string& line, bool wait) {
  return run_arguments(G, split_command_line(line), wait, line);
}

bool start_arguments(Graviel_Job& G, const std::vector<std::string>& argv, bool wait) {
  return run_arguments(G, argv, wait, shown_line(argv));
}

bool start_arguments(Graviel_Job& G, const std::vector<std::string>& argv, bool wait, const std::string& shown) {
  return run_arguments(G, argv, wait, shown);
}

bool start_arguments_in(Graviel_Job& G, const std::vector<std::string>& argv, const std::string& folder) {
  return run_arguments_in(G, argv, false, shown_line(argv), folder);
}

void execute_dos_progr(Graviel_Job& G, const std::string& line, std::string& batch) {
  std::string text;
  if (G.Plot_State.graviel_getenv) {
    const std::string dir = trim(G.Plot_State.data_directory);
    text += dir.substr(0, std::min<std::size_t>(2, dir.size())) + "\n";  // the drive, such as C:
    text += "cd " + (dir.empty() ? dir : dir.substr(0, dir.size() - 1)) + "\n";
  }
  text += trim(line) + "\n";
  write_batch_file(G, text, batch);
}

void write_batch_file(Graviel_Job& G, const std::string& text, std::string& batch) {
  const char sep = path_separator();
  batch = G.Plot_State.graviel_getenv ? trim(G.Plot_State.graviel_path_name) + sep + "gvl_temp.bat" : std::string("gvl_temp.bat");
  if (!write_output_text(G, batch, text)) {
    G.Plot_State.info_box = push_kit::Message_Box("Define an environment variable for Graviel in the Graviel.set file",
                                     "Graviel message: ! Problem to create gvl_temp.bat file !", platform::Buttons_OK,
                                     platform::Icon_Exclamation);
    if (G.Plot_State.log_file) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, batch);
    }
  }
}

void get_dos_arguments(Graviel_Job& G, int number, std::string& line, std::array<std::string, 3>& args) {
  args = {};
  // At most the three argument texts there are: a larger count would ask for a fourth and store
  // it beyond them (a write out of range).
  const int count = (number >= 1 && number <= N_Programs && G.Graviel_Params.nb_dos_arg.size() >= static_cast<std::size_t>(N_Programs))
                        ? std::min(3, std::max(0, G.Graviel_Params.nb_dos_arg(number)))
                        : 0;
  G.Plot_State.click_on_ok = true;
  if (count == 0) return;
  for (int i = 1; i <= count; ++i) {
    const std::string title = "Select argument " + std::to_string(i) + " for " + trim(line) + ": ";
    const std::optional<std::string> chosen = push_kit::Open_File_Dialog(title, "All files|*.*", G.Plot_State.data_directory);
    if (!chosen) {
      G.Plot_State.click_on_ok = false;
      return;
    }
    std::string bare;
    get_name_directory(*chosen, bare, G.Plot_State.data_directory);
    args[i - 1] = bare;
    const int user = number - N_Standard_Entries;  // the entry of user program user_program_entry(user)
    if (user >= 1 && user <= N_User_Programs && G.Graviel_Params.user_progr_name.size() >= static_cast<std::size_t>(N_User_Programs)) {
      const std::string name = adjustl(G.Graviel_Params.user_progr_name(user));
      if (name.rfind("INEL", 0) == 0 || name.rfind("MCMAILLE", 0) == 0) {
        const auto dot = args[i - 1].find('.');
        if (dot != std::string::npos) args[i - 1].resize(dot);
      }
    }
  }
  // Each name is quoted: the line is split into words by this program, and a bare name holding
  // a blank would hand the program two words naming files that were never chosen.
  line = trim(line);
  for (int i = 0; i < count; ++i) line += (i == 0 ? "  " : " ") + quoted_word(args[i]);
}

// The command file gvl_temp.bat is written as for a console program, but what is started is the
// command line itself, split into an argument vector and run in the working folder that the file
// would "cd" into: run by the shell, the command file built from the chosen program and file
// names would run the shell's characters in them as commands (unsafe handling of input).
bool start_console_line(Graviel_Job& G, const std::string& line, bool wait) {
  std::string batch;
  execute_dos_progr(G, line, batch);
  return start_command_line(G, line, wait);
}

void start_by_kind(Graviel_Job& G, int number, std::string line) {
  if (kind_letter(G, number) == 'D') {
    std::array<std::string, 3> args;
    get_dos_arguments(G, number, line, args);
    start_console_line(G, line, false);
  } else {
    start_command_line(G, line, false);
  }
}

std::string default_text_editor() { return platform::desktop_text_editor(); }

// The editor is started with an argument vector, no shell: the line is split into its words
// here. The file is quoted too, as one word of that line, so that a path holding a blank
// reaches the editor whole instead of as words that name other files (unsafe use of a path).
void edition_fichier(Graviel_Job& G, const std::string& file) { start_by_kind(G, G.Links.num_edit, quoted_word(G.Links.my_editor) + " " + quoted_word(file)); }

void execute(Graviel_Job& G, int number, const std::string& program, const std::string& file) {
  std::string line = quoted_word(program);
  if (!trim(file).empty()) line += " " + quoted_word(file);
  start_by_kind(G, number, line);
}

}  // namespace graviel
