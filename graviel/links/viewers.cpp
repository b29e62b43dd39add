// Outside viewers and the browser (viewers.h).
#include "graviel/links/viewers.h"

#include <filesystem>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/environment.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"

namespace graviel {
namespace {

void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

bool quoted(const std::string& setting) {
  const std::string s = trim(setting);
  return s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && (s.back() == '"' || s.back() == '\'');
}

std::string program_file(const std::string& setting) {
  const std::string s = trim(setting);
  return quoted(s) ? s.substr(1, s.size() - 2) : s;
}

bool missing(graviel::Graviel_Job& G, const std::string& setting) {
  if (platform::file_exists(program_file(setting))) return false;
  message(G, trim(setting) + " doesn't exist !");
  return true;
}

// The program and the file are two arguments: split from the command line, a file name holding
// a blank would reach the viewer as several words naming other files (unsafe use of a path).
// A start failure still shows the command line.
// The program is started by the full path of the file that was found: by a name without a
// folder the process layer would look it up beside this program and on the PATH, and could start
// another program than the one checked (a job other than the one named).
void start_viewer(Graviel_Job& G, const std::string& setting, const std::string& file) {
  std::error_code ec;
  const std::filesystem::path found = std::filesystem::absolute(program_file(setting), ec);
  start_arguments(G, {ec ? program_file(setting) : found.lexically_normal().string(), trim(file)}, false,
                  viewer_command_line(setting, file));
}

// Asks a file of a kind when its remembered file is blank; false on Cancel.
bool ask_file(graviel::Graviel_Job& G, std::string& remembered, const std::string& title, const std::string& filter) {
  if (!trim(remembered).empty()) {
    G.Plot_State.current_file_name = remembered;
    return true;
  }
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(title, filter, G.Plot_State.data_directory);
  if (!chosen) return false;
  remembered = G.Plot_State.current_file_name = *chosen;
  return true;
}

std::string docs(graviel::Graviel_Job& G, const std::string& name) {
  return trim(G.Plot_State.tavrel_path_name) + path_separator() + "docs" + path_separator() + name;
}

}  // namespace

std::string viewer_command_line(const std::string& setting, const std::string& file) {
  const std::string s = trim(setting);
  const std::string line = (quoted(s) ? s : "\"" + s + "\"") + " " + trim(file);
  return trim(line);
}

void launch_appli(Graviel_Job& G, const std::string& ext) {
  const std::string e = u_case(trim(ext));
  std::string question;
  if (e == "BMP") question = "Launch the BMP viewer ?";
  else if (e.rfind("PS", 0) == 0 || e == "EPS") question = "Launch the PostScript viewer ?";
  else if (e == "HGL") question = "Launch the HGL viewer ?";
  else return;
  Dialog_In_Code d(Launch_Question_Dialog, "Graviel", 110);
  d.add(1, platform::Field_Kind::Label, question, 5, 5, 100);
  d.add(2, platform::Field_Kind::Label, "", 5, 17, 100);
  d.finish(32, "NO");
  if (!pull_kit::WDialogLoad(Launch_Question_Dialog)) return;
  pull_kit::WDialogSelect(Launch_Question_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  pull_kit::WDialogUnload(Launch_Question_Dialog);
  if (!ok) return;
  if (e == "BMP") run_bmp_viewer(G);
  else if (e == "HGL") run_hgl_viewer(G);
  else run_ps_viewer(G);
}

void run_ps_viewer(Graviel_Job& G) {
  const bool blank = trim(G.Links.system_PS_viewer).empty();
  if (blank) message(G, " No PostScript viewer defined in the Graviel.Set file!");
  else if (missing(G, G.Links.system_PS_viewer)) return;
  if (!ask_file(G, G.Plot_State.scroll_name.ps, "Select a PostScript file:", "PostScript file|*.PS;*.EPS")) return;
  if (!blank) start_viewer(G, G.Links.system_PS_viewer, G.Plot_State.current_file_name);
}

void run_bmp_viewer(Graviel_Job& G) {
  if (!ask_file(G, G.Plot_State.scroll_name.bmp, "Select a BMP file:", "Bitmap file|*.BMP")) return;
  if (trim(G.Links.system_BMP_viewer).empty()) return message(G, " No BMP viewer defined in the Graviel.Set file!");
  if (missing(G, G.Links.system_BMP_viewer)) return;
  start_viewer(G, G.Links.system_BMP_viewer, G.Plot_State.current_file_name);
}

void run_hgl_viewer(Graviel_Job& G) {
  if (!ask_file(G, G.Plot_State.scroll_name.hgl, "Select a HGL file:", "HGL file|*.HGL")) return;
  if (trim(G.Links.system_HGL_viewer).empty()) return message(G, " No HGL viewer defined in the Graviel.Set file!");
  if (missing(G, G.Links.system_HGL_viewer)) return;
  start_viewer(G, G.Links.system_HGL_viewer, G.Plot_State.current_file_name);
}

void run_pdf_reader(Graviel_Job& G, const std::string& name) {
  G.Plot_State.current_file_name = G.Plot_State.tavrel_getenv ? docs(G, name) : name;
  if (!platform::file_exists(G.Plot_State.current_file_name) && G.Plot_State.tavrel_getenv)
    G.Plot_State.current_file_name = trim(G.Plot_State.tavrel_path_name) + path_separator() + "tutorials" + path_separator() + name;
  if (!platform::file_exists(G.Plot_State.current_file_name)) return message(G, trim(G.Plot_State.current_file_name) + " doesn't exist !");
  if (trim(G.Links.system_PDF_reader).empty()) return message(G, " No PDF reader defined in the Graviel.Set file!");
  if (missing(G, G.Links.system_PDF_reader)) return;
  start_viewer(G, G.Links.system_PDF_reader, G.Plot_State.current_file_name);
}

void edit_user_guide(Graviel_Job& G, const std::string& name) {
  // The refinement program's guide lies in its own folder, every other document in this program's.
  const std::string folder = trim(trim(name) == "tavrel.ins" ? G.Plot_State.tavrel_path_name : G.Plot_State.graviel_path_name);
  const std::string file = folder.empty() ? trim(name) : folder + path_separator() + "docs" + path_separator() + trim(name);
  if (!platform::file_exists(file)) return message(G, file + " does not exist");
  // The path goes to the editor as one argument, quoted like the editor: left bare, a folder
  // whose name holds a blank would split it and another file would be opened.
  const std::string line = quoted_word(G.Links.my_editor) + " " + quoted_word(file);
  // A windowed editor is started directly; any other kind goes through the console batch file,
  // with no file arguments asked.
  if (kind_letter(G, G.Links.num_edit) == 'W') start_command_line(G, line, false);
  else start_console_line(G, line, false);
}

void get_environment_variables(Graviel_Job& G) {
  // The folders are taken again from the environment: a variable that is blank leaves its folder
  // blank and its flag cleared. They are kept whole, as at start-up: cut to 256 characters, a long
  // folder would have the last plot and the settings written to another folder than the one named.
  read_tavrel_environment(G);
  const std::string graviel = platform::environment_variable("GRAVIEL");
  const std::string tavrel = platform::environment_variable("TAVREL");
  const bool graviel_defined = !trim(graviel).empty(), tavrel_defined = !trim(tavrel).empty();
  G.Plot_State.graviel_getenv = graviel_defined;
  G.Plot_State.graviel_path_name = graviel_defined ? drop_final_separator(graviel) : std::string();
  const std::string line_1 = graviel_defined ? " GRAVIEL:   " + drop_final_separator(graviel) : std::string(" GRAVIEL:  not defined");
  const std::string line_2 = tavrel_defined ? " TAVREL:   " + drop_final_separator(tavrel) : std::string(" TAVREL:  not defined");
  G.Plot_State.info_box = push_kit::Message_Box("\n" + trim(line_1) + "\n" + trim(line_2), "Graviel message: Environment variables:",
                                                platform::Buttons_OK, platform::Icon_Information);
}

void run_viewer(Graviel_Job& G, const std::string& kind) {
  struct Row {
    const char* kind;
    std::size_t compared;
    std::string* setting;
    const char* filter;
    std::string* remembered;
  };
  const Row rows[] = {{"PDF", 3, &G.Links.system_PDF_reader, "PDF file|*.pdf", &G.Plot_State.scroll_name.pdf},
                      {"POSTSCRIPT", 10, &G.Links.system_PS_viewer, "PostScript file|*.PS;*.EPS", &G.Plot_State.scroll_name.ps},
                      {"BITMAP", 6, &G.Links.system_BMP_viewer, "Bitmap file|*.BMP", &G.Plot_State.scroll_name.bmp},
                      {"HGL", 3, &G.Links.system_HGL_viewer, "HGL file|*.HGL", &G.Plot_State.scroll_name.hgl},
                      {"CIF", 3, &G.Links.system_CIF_viewer, "CIF file|*.CIF", &G.Plot_State.scroll_name.cif}};
  const Row* row = nullptr;
  for (const Row& r : rows)
    if (kind.substr(0, r.compared) == std::string(r.kind).substr(0, r.compared)) {
      row = &r;
      break;
    }
  if (!row) return;
  if (std::string(row->kind) == "CIF") {
    const std::string pcr = trim(G.Links.file_name.PCR);
    // The dot is the first of the file's own name: the first of the whole path would cut a
    // dotted folder and open a CIF file of another name than the control file's (wrong result).
    const auto dot = file_names::first_dot(pcr);
    if (dot != std::string::npos) *row->remembered = G.Plot_State.current_file_name = pcr.substr(0, dot + 1) + "CIF";
  }
  if (trim(*row->setting).empty()) return message(G, " Please define a " + kind + " viewer in the Graviel.set file!");
  if (missing(G, *row->setting)) return;
  if (!ask_file(G, *row->remembered, "Select a " + kind + " file:", row->filter)) return;
  start_viewer(G, *row->setting, G.Plot_State.current_file_name);
}

void launch_browser(Graviel_Job& G, const std::string& key) {
  if (!trim(G.Links.system_browser).empty() && missing(G, G.Links.system_browser)) return;
  const std::string k = trim(adjustl(key));
  // The suite's pages are those of its documentation folder.
  static const char* const local[] = {"Tavrel_news.htm", "graviel_news.htm", "tv_frame.htm", "modalix.htm", "sorvik.htm"};
  static const std::pair<const char*, const char*> web[] = {
      {"graviel.htm", "graviel.htm"},          {"tvs", "index.htm"},
      {"download_graviel", "download.htm"},    {"download_tvs", "download.htm"},
      {"tvs_news_web", "Tavrel_news.htm"}};
  std::string page = k;
  for (const char* l : local)
    if (k == l) page = docs(G, l);
  for (const auto& [name, file] : web)
    if (k == name) page = docs(G, file);
  if (k == "ccp14") page = "http://www.ccp14.ac.uk/";
  if (k == "iucr_powder") page = "https://www.iucr.org/resources/commissions/powder-diffraction";
  if (trim(G.Links.system_browser).empty()) return message(G, " No browser defined in the Graviel.Set file!");
  start_viewer(G, G.Links.system_browser, page);
}

}  // namespace graviel
