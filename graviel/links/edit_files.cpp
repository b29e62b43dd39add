// Editing files and the indexing-program runs (edit_files.h).
#include "graviel/links/edit_files.h"

#include "graviel/base/output_files.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/pattern_readers.h"

#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"

#include "graviel/plot/help_texts.h"

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "platform/core/environment.h"
#include "platform/core/help.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

struct Edit_Kind {
  const char* kind;
  const char* filter;
  const char* title;
  std::string* last;  // the default of the dialog
};

std::string* last_of(Graviel_Job& G, const std::string& kind) {
  if (kind == "*.pcr") return &G.Links.file_name.PCR;
  if (kind == "*.pik") return &G.Links.file_name.PIK;
  if (kind == "*.dic") return &G.Links.file_name.DIC;
  if (kind == "*.inp") return &G.Links.file_name.TREOR;
  if (kind == "*.ito") return &G.Links.file_name.ITO;
  if (kind == "*.sat") return &G.Links.file_name.SAT;
  return &G.Plot_State.current_file_name;
}

// The start of a dialog: the working folder, with the last file of the kind as its default (a
// bare name is one of the working folder).
std::string start_of(graviel::Graviel_Job& G, const std::string& last) {
  const std::string l = trim(last);
  if (l.empty()) return G.Plot_State.data_directory;
  const bool bare = l.find(path_separator()) == std::string::npos && !(l.size() > 1 && l[1] == ':');
  return bare ? trim(G.Plot_State.data_directory) + l : l;
}

bool editor_is_shortcut(Graviel_Job& G) { return G.Links.my_editor.find(".lnk") != std::string::npos; }

// The file dialog of an indexing run; the chosen path stays in last, its folder becomes the
// working folder.
bool choose_input(graviel::Graviel_Job& G, const std::string& title, const std::string& filter, std::string& last) {
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(title, filter, start_of(G, last));
  if (!chosen) return false;
  std::string bare;
  get_name_directory(*chosen, bare, G.Plot_State.data_directory);
  last = *chosen;
  return true;
}

}  // namespace

void edit_file(Graviel_Job& G, const std::string& kind) {
  static const Edit_Kind kinds[] = {
      {"*.*", "All files|*.*", "Select a file to edit", nullptr},
      {"*.pcr", "PCR files|*.PCR;*.new", "Select Tavrel input file to edit", nullptr},
      {"*.pik", "Profile fitting input files|*.PIK; *NEW", "Select Profile Fitting input file to edit", nullptr},
      {"*.dic", "DICVOL input files|*.DIC;*.DIC04;*.in", "Select DICVOL input file to edit", nullptr},
      {"*.inp", "TREOR input files|*.INP", "Select TREOR input file to edit", nullptr},
      {"*.ito", "ITO input files|*.ito", "Select ITO input file to edit", nullptr},
      {"*.sat", "Nimrax input files|*.SAT; *.PIC", "Select Nimrax input file to edit", nullptr},
  };
  const Edit_Kind* row = nullptr;
  for (const Edit_Kind& k : kinds)
    if (kind == k.kind) row = &k;
  if (!row) return;
  // The help text of the kind first, when help texts are on.
  if (G.Text_Commands.help_files) {
    if (kind == "*.pcr") tavrel_ins_affichage(G);
    else if (kind == "*.pik") graviel_ins_text(G, "2. From a .PIK file", "3. Handling mode.", 19, 17);
    else if (kind == "*.dic") windic_ins_affichage(G);
    else if (kind == "*.inp") treor_ins_affichage(G);
    else if (kind == "*.sat") nimrax_ins_affichage(G);
  }
  const std::string def = *last_of(G, kind);
  // "*.*" lets a new name be typed: the save dialog offers to create the file, and asks nothing
  // when an existing one is chosen to be edited.
  const std::optional<std::string> chosen = kind == "*.*"
                                                ? push_kit::Save_File_Dialog(row->title, row->filter, start_of(G, def),
                                                                             platform::Save_Without_Replace_Question)
                                                : push_kit::Open_File_Dialog(row->title, row->filter, start_of(G, def));
  if (!chosen) return;
  std::string bare, folder;
  get_name_directory(*chosen, bare, folder);
  if (!editor_is_shortcut(G)) {
    G.Plot_State.data_directory = folder;
    G.Links.fichier_reduit = l_case(bare);
  }
  const auto dot = bare.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : l_case(bare.substr(dot));
  if (ext == ".pcr") {
    // The control file's cell, wavelength and space group, before the editor opens.
    G.Links.file_name.PCR = *chosen;
    for (const char* key : {"CELL", "WAVE", "SPACE_GROUP"}) read_pcr_file(G, *chosen, key);
  } else if (ext == ".dic") G.Links.file_name.DIC = *chosen;
  else if (ext == ".inp") G.Links.file_name.TREOR = *chosen;
  else if (ext == ".ito") G.Links.file_name.ITO = *chosen;
  else if (ext == ".pik") G.Links.file_name.PIK = *chosen;
  else if (ext == ".sat") G.Links.file_name.SAT = *chosen;
  edition_fichier(G, trim(*chosen));
}

void edit_user_file(Graviel_Job& G, int n) {
  if (n < 1 || n > N_User_Files || G.Graviel_Params.user_file_extension.size() < static_cast<std::size_t>(N_User_Files)) return;
  if (trim(G.Graviel_Params.user_file_extension(n)).empty()) return;
  auto& last = G.Edit_Files.last;
  const std::optional<std::string> chosen =
      push_kit::Save_File_Dialog("Select a file to edit", trim(G.Graviel_Params.user_file_name(n)) + "|" + trim(G.Graviel_Params.user_file_extension(n)),
                                 start_of(G, last), platform::Save_Without_Replace_Question);
  if (!chosen) return;
  last = *chosen;
  std::string bare;
  if (!editor_is_shortcut(G)) get_name_directory(*chosen, bare, G.Plot_State.data_directory);
  edition_fichier(G, *chosen);
}

void edit_graviel_set(Graviel_Job& G) {
  if (trim(G.Plot_State.graviel_file_setup).empty() || !platform::file_exists(trim(G.Plot_State.graviel_file_setup))) return;
  edition_fichier(G, trim(G.Plot_State.graviel_file_setup));
  G.Plot_State.info_box = push_kit::Message_Box(" Restart Graviel to take into account changes in the " + trim(G.Plot_State.graviel_file_setup) +
                                       " file",
                                   "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
  call_shutdown_check(G);
}

void calcul_dicvol(Graviel_Job& G) {
  if (!choose_input(G, "Select DICVOL input file:", "DICVOL input files|*.DIC;*.DIC04;*.in", G.Links.file_name.DIC)) return;
  execute(G, G.Links.num_dicvol, trim(G.Links.dicvol), trim(G.Links.file_name.DIC));
}

void calcul_treor(Graviel_Job& G) {
  if (!choose_input(G, "Select TREOR input file:", "TREOR input files|*.INP", G.Links.file_name.TREOR)) return;
  execute(G, G.Links.num_treor, trim(G.Links.treor), trim(G.Links.file_name.TREOR));
}

void calcul_ito(Graviel_Job& G) {
  if (!choose_input(G, "Select ITO input file:", "ITO input files|*.ITO", G.Links.file_name.ITO)) return;
  // ITO reads its input under a fixed name in the folder it runs in. A copy that fails is said
  // and ITO is not started: it would run on the ito_inp.dat of an earlier job, or on none,
  // without a word (a failure passed off as the named run).
  if (!copy_output_file(G, trim(G.Links.file_name.ITO), trim(G.Plot_State.data_directory) + "ito_inp.dat")) {
    G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + trim(G.Plot_State.data_directory) + "ito_inp.dat",
                                     "Graviel message:", platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  execute(G, G.Links.num_ito, trim(G.Links.ito));
}

void calcul_nimrax(Graviel_Job& G) { execute(G, G.Links.num_nimrax, trim(G.Links.nimrax)); }

void graviel_hlp(Graviel_Job& G) {
  const std::string file =
      G.Plot_State.graviel_getenv ? trim(G.Plot_State.graviel_path_name) + path_separator() + "graviel.hlp" : std::string("graviel.hlp");
  if (!platform::file_exists(file)) return;
  platform::show_help(platform::Help_Request{file, ""});
}

}  // namespace graviel
