// Stepping through calculated-pattern files (result_browsing.h).
#include "graviel/shell/result_browsing.h"

#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/shell/dispatcher.h"
#include "platform/core/environment.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// Profile `target` of the powder CIF on screen, read from the file on screen: the next one on
// from the end of the last profile read, an earlier one after the file is rewound, profile after
// profile. The plot state is kept; the profile read replaces the patterns.
void read_cif_profile(Graviel_Job& G, int target, bool rewind) {
  G.Plot_State.current_file_name = trim(G.Graviel_Params.data_file(1).name);
  G.Data_Import.prf_index = target;
  if (rewind) {
    G.Raw_Readers.cif_pattern_index = 0;
    G.Raw_Readers.cif_next_line = 0;
  }
  // The line of the CIF, whatever another reader did with the data unit since.
  G.Data_Import.data_line = G.Raw_Readers.cif_next_line;
  G.Plot_State.Lecture_ok = true;
  while (G.Plot_State.Lecture_ok && G.Raw_Readers.cif_pattern_index < target) {
    const int before = G.Raw_Readers.cif_pattern_index;
    lecture_fichier_cif_profile(G);
    // A read that reaches no further profile (the file holds fewer) ends the stepping: reading
    // on until the count matched would never end.
    if (G.Raw_Readers.cif_pattern_index == before) G.Plot_State.Lecture_ok = false;
  }
  G.Data_Import.data_unit.close();
  if (G.Plot_State.Lecture_ok) dessin(G);
}

// "run_2.prf" with index 3 gives "run_3.prf".
std::string numbered_name(const std::string& first, int index) {
  // The "_" and the "." are looked for in the file's own name, and a name without "_" keeps its
  // whole text before the number. Taken in the whole path, a "_" of a folder would name a file of
  // another folder, and a name without any would be a bare "3.prf" of the program's working
  // folder: either way another job's file shown as this series' pattern without a word.
  std::size_t u = first.rfind('_');
  if (u != std::string::npos && u < file_names::name_start(first)) u = std::string::npos;
  const std::size_t dot = file_names::last_dot(first);
  const std::string head = u == std::string::npos ? first : first.substr(0, u + 1);
  const std::string tail = dot == std::string::npos ? "" : first.substr(dot);
  // One digit below 10, two otherwise (a 100th file is named with asterisks and said missing).
  return head + fixfmt::I(index, index < 10 ? 1 : 2) + tail;
}

}  // namespace

void load_previous_next_prf(Graviel_Job& G, int step) {
  const char* line = step < 0 ? "> Load previous PRF file" : "> Load next PRF file";
  // A powder CIF of several diffractograms steps by the count its reader keeps, not by
  // multi_pattern, which that reader does not set: by multi_pattern alone the file's later
  // diffractograms could never be shown, a file of several shown as one without a word.
  if (G.Plot_State.prof_fit_type.CIF && G.Data_Import.cif_loaded && G.Data_Import.refinement_prf_mode && G.Raw_Readers.n_refinement_prf > 1) {
    const int target = G.Data_Import.prf_index + step;
    if (target < 1 || target > G.Raw_Readers.n_refinement_prf) return;
    log_line(G, line);
    read_cif_profile(G, target, step < 0);
    return;
  }
  std::string name;
  if (G.Plot_State.multi_pattern) {
    const int target = G.Plot_State.index_prf + step;
    if (target < 1 || target > G.Links.multi_NPAT) return;
    log_line(G, line);
    name = numbered_name(trim(G.Graviel_Params.data_file(1).name), target);
    const int keep_npat = G.Links.multi_NPAT;
    reinitialisation(G);
    G.Plot_State.index_prf = target;
    G.Links.multi_NPAT = keep_npat;
    G.Plot_State.multi_pattern = true;
    G.Plot_State.Num_file_format = 101;
    // The file is the refinement program's profile, as the first of the run was. The reset has
    // cleared that kind, and without it the file would be drawn, labelled and given menus as
    // another kind of profile (a plainly wrong result).
    G.Plot_State.prof_fit_type.Tavrel = true;
  } else if (G.Data_Import.prf_browse && G.Data_Import.n_prf_in_folder > 1) {
    const int target = G.Data_Import.prf_index + step;
    if (target < 1 || target > G.Data_Import.n_prf_in_folder || target > static_cast<int>(G.Data_Import.prf_file_list.size())) return;
    log_line(G, line);
    // The folder's listing holds bare names: read as they are, they would name files of the
    // program's working folder, another file than the one listed, or none. The folder of the
    // file shown goes in front.
    std::string bare, folder;
    get_name_directory(trim(G.Graviel_Params.data_file(1).name), bare, folder);
    name = folder + G.Data_Import.prf_file_list[static_cast<std::size_t>(target - 1)];
    const std::vector<std::string> keep_list = G.Data_Import.prf_file_list;
    const int keep_n = G.Data_Import.n_prf_in_folder;
    // Both directions read the folder's files in the profile format in force (previous ones
    // too: a Jana series read back in the refinement program's layout gives a wrong plot or none).
    const int format = G.Plot_State.my_cmd_line_default_format_prf == 102 ? 102 : 101;
    reinitialisation(G);
    G.Data_Import.prf_index = target;
    G.Data_Import.n_prf_in_folder = keep_n;
    G.Data_Import.prf_file_list = keep_list;
    G.Data_Import.prf_browse = true;
    G.Plot_State.Num_file_format = format;
    (format == 102 ? G.Plot_State.prof_fit_type.JANA2000_2006 : G.Plot_State.prof_fit_type.Tavrel) = true;
  } else {
    return;
  }
  log_line(G, "format   :" + fixfmt::I(G.Plot_State.Num_file_format, 4));
  log_line(G, "file name:" + trim(name));
  G.Plot_State.current_file_name = name;
  if (!platform::file_exists(name)) {
    G.Plot_State.info_box = push_kit::Message_Box(" ! The " + trim(name) + "doesn't exist !", "Graviel message: ",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  G.Plot_State.file_type.RIETVELD = true;
  lecture_rietveld_file(G);
  if (G.Plot_State.Lecture_ok) {
    dessin(G);
    modification_menus(G);
  } else {
    G.Plot_State.file_type.RIETVELD = false;
  }
}

}  // namespace graviel
