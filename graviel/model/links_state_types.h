// The block of links_state and the types it is made of, without the routines
// (declared in graviel/links/links_state.h).
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Last file of each kind (the default of the next dialog of that kind).
struct File_Names {
  std::string PCR, NEW, DIC, SAT, TREOR, ITO, MCMY, PIK, VZM, XYY;
};

struct Links_Block {
  // Paths of the program table (defaults for a settings file without them) and their numbers.
  std::string Tavrel = "tavrelw";
  // The text editor (editor_program to the help and information texts); the settings give
  // $VISUAL or $EDITOR when set.
  std::string my_editor = "xdg-open";
  std::string scribon = "scribon";
  std::string dicvol = "wdicvol06", treor = "wtreor90", ito = "wito15", nimrax = "nimrax";
  std::string tv_console = "tavrel", gvalsum = "gvalsum", ombrel = "ombrel";
  int num_tavrel = 1, num_tv_console = 2, num_edit = 3, num_dicvol = 4, num_nimrax = 5, num_treor = 6,
             num_ito = 7, num_scribon = 8, num_gvalsum = 9, num_ombrel = 10;
  // The outside viewers and the browser (blank: none defined); a path may be written in quotes.
  std::string system_browser, system_PS_viewer, system_PDF_reader, system_BMP_viewer, system_HGL_viewer,
      system_CIF_viewer;
  // Choices of the after-run steps of the refinement run; the settings reader knows them as
  // after_run_plot_prf, after_run_edit_pcr, after_run_edit_new, after_run_edit_scribon and
  // after_run_draw_vzm.
  bool plot_prf = true, edit_pcr = false, edit_new = false, edit_scribon = false, draw_vzm = false;
  File_Names file_name;
  int multi_NPAT = 0;           // number of patterns of the last multi-pattern control file
  std::string fichier_reduit;  // bare name of the last chosen file
};

}  // namespace graviel
