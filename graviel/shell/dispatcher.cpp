// The command dispatcher and the cases built so far (dispatcher.h).
#include "graviel/shell/dispatcher.h"

#include <algorithm>
#include <functional>
#include <map>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/calc/calc_state.h"
#include "graviel/dialogs/format_dialogs.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/dialogs/selection_dialogs.h"
#include "graviel/fit/corvek.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reading_box.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/edit_files.h"
#include "graviel/links/index_inputs.h"
#include "graviel/links/nimrax_input.h"
#include "graviel/links/sequential_distances.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/sequential_run.h"
#include "graviel/links/stop_file.h"
#include "graviel/links/system_applications.h"
#include "graviel/links/tavrel_run.h"
#include "graviel/links/user_programs.h"
#include "graviel/links/viewers.h"
#include "graviel/plot/help_texts.h"
#include "graviel/plot/info_windows.h"
#include "graviel/plot/peak_editing.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/plot/reflection_browsing.h"
#include "graviel/plot/reflection_lists.h"
#include "graviel/plot/y_scales.h"
#include "graviel/plot/zoom_dialog.h"
#include "graviel/plotfiles/data_writers.h"
#include "graviel/plotfiles/file_commands.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/plotfiles/single_scans.h"
#include "graviel/settings/settings_writer.h"
#include "graviel/shell/calc_commands.h"
#include "graviel/shell/hklrama.h"
#include "graviel/shell/option_dialogs.h"
#include "graviel/shell/plot_defaults.h"
#include "graviel/shell/result_browsing.h"
#include "graviel/shell/settings_reader.h"
#include "graviel/shell/start_screen.h"
#include "graviel/shell/startup.h"
#include "graviel/shell/text_commands.h"
#include "graviel/shell/view_commands.h"
#include "graviel/tools/cell_tools.h"
#include "graviel/tools/crystallinity.h"
#include "graviel/tools/molecular_weight.h"
#include "graviel/tools/tools_commands.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// Both ends belong to the range. rw_control looks a command up in the case table only when its id
// lies in one of the Ranges, so a new command needs an id inside a range as well as a case: 2033
// still reaches the table, 2034 goes past it. The ranges ascend and do not overlap, so at most one
// matches an id.
struct Range {
  int first, last;
};
// The command ranges of the menus, tested in this order.
constexpr Range Ranges[] = {{101, 134}, {201, 220}, {302, 316}, {401, 417}, {501, 512}, {601, 627},
                            {701, 709}, {800, 820}, {901, 949}, {1001, 1008}, {1101, 1138}, {2001, 2033}};

// The commands, named for their menu items (or tool-bar buttons) in resources/graviel.res.
constexpr int Cmd_Open_Pattern_File                  = 101;
constexpr int Cmd_Open_Rieveld_Profile_File          = 103;
constexpr int Cmd_Open_TV_MIC_File                   = 105;
constexpr int Cmd_Open_WHP_File                      = 106;
constexpr int Cmd_Open_ASS_File                      = 107;
constexpr int Cmd_Open_IPC_File                      = 108;
constexpr int Cmd_Open_XYY_Multicolumns_File         = 109;
constexpr int Cmd_Open_Buffer_File                   = 110;
constexpr int Cmd_Select_Files                       = 113;
constexpr int Cmd_Select_Section                     = 114;
constexpr int Cmd_View_File                          = 115;
constexpr int Cmd_File_Infos                         = 116;
constexpr int Cmd_Save_UXD_File_As_Single_Scans      = 123;
constexpr int Cmd_Reset                              = 127;
constexpr int Cmd_Load_A_Setting_File                = 128;
constexpr int Cmd_Save_Settings                      = 129;
constexpr int Cmd_Print                              = 130;
constexpr int Cmd_Zoom                               = 202;
constexpr int Cmd_Plot_3D_Minus                      = 207;
constexpr int Cmd_Plot_3D_Plus                       = 208;
constexpr int Cmd_Selected_Hkl_Reflexion             = 220;
constexpr int Cmd_Save_Points_For_DICVOL06           = 410;
constexpr int Cmd_Save_Points_For_TREOR              = 411;
constexpr int Cmd_Save_Points_For_ITO                = 412;
constexpr int Cmd_Save_Points_For_McMaille           = 413;
constexpr int Cmd_Save_Points_For_Nimrax             = 414;
constexpr int Cmd_Add_Peaks_Background_Points        = 415;
constexpr int Cmd_Remove_Peaks_Background_Points     = 416;
constexpr int Cmd_Change_To_W_H_Plot                 = 508;
constexpr int Cmd_Save_Data_As_WHP_File              = 509;
constexpr int Cmd_Change_To_ASS_Plot                 = 510;
constexpr int Cmd_Save_Data_As_ASS_File              = 511;
constexpr int Cmd_Multi_Scans_Data_Normalisation     = 609;
constexpr int Cmd_Fit_With_CWL_PIK_NEW               = 614;
constexpr int Cmd_Fit_With_TOF_PIK_NEW               = 615;
constexpr int Cmd_Polymer_Crystallinity_Rate         = 627;
constexpr int Cmd_Hkl_List                           = 701;
constexpr int Cmd_Display_Reflexions_List            = 802;
constexpr int Cmd_DOS_Window                         = 901;
constexpr int Cmd_Explorer                           = 902;
constexpr int Cmd_File                               = 903;
constexpr int Cmd_PCR_File                           = 904;
constexpr int Cmd_PIK_File                           = 905;
constexpr int Cmd_DIC_File                           = 906;
constexpr int Cmd_INP_File                           = 907;
constexpr int Cmd_ITO_File                           = 908;
constexpr int Cmd_SAT_File                           = 909;
// First of four consecutive ids. cases() enters user file k under this id + k - 1, so the files 1
// to 4 take 910 to 913, and 914 already belongs to the editing of Graviel.set. The block cannot
// grow without moving that command.
constexpr int Cmd_User_File_1                        = 910;
constexpr int Cmd_Graviel_Set_File                   = 914;
constexpr int Cmd_Run_Tavrel                         = 917;
constexpr int Cmd_Tv_Seq                             = 918;
constexpr int Cmd_Tv_Plot_Seq                        = 919;
constexpr int Cmd_Tv_Plot_Seq_Hkl                    = 920;
constexpr int Cmd_Tv_Plot_Seq_Dis                    = 921;
constexpr int Cmd_Tv_Plot_Seq_Mic                    = 922;
constexpr int Cmd_Run_DICVOL                         = 923;
constexpr int Cmd_Run_TREOR                          = 924;
constexpr int Cmd_Run_ITO                            = 925;
constexpr int Cmd_Run_Nimrax                         = 926;
// First of twelve consecutive ids. cases() enters user program k under this id + k - 1, so program
// 1 is 930 and program 12 is 941, directly below Cmd_Select_EXE_File at 942.
constexpr int Cmd_User_Program_1                     = 930;
constexpr int Cmd_Select_EXE_File                    = 942;
constexpr int Cmd_Define_Applications                = 943;
constexpr int Cmd_Launch_PDF_Reader                  = 944;
constexpr int Cmd_Launch_PostScript_Viewer           = 945;
constexpr int Cmd_Launch_BMP_Viewer                  = 946;
constexpr int Cmd_Launch_HGL_Viewer                  = 947;
constexpr int Cmd_Launch_CIF_Viewer                  = 948;
constexpr int Cmd_Run_The_Windows_Calculator         = 949;
constexpr int Cmd_Create_Buffer_File                 = 1001;
constexpr int Cmd_Run_A_Script                       = 1002;
constexpr int Cmd_Run_Graviel_Command_File           = 1003;
constexpr int Cmd_PCR_Space_Group_Info               = 1004;
constexpr int Cmd_Space_Groups_Info                  = 1005;
constexpr int Cmd_Unit_Cell_Volume_Calculation       = 1007;
constexpr int Cmd_Molecular_Weight_Calculation       = 1008;
constexpr int Cmd_Graviel_Users_Guide_ASCII_Format   = 1101;
constexpr int Cmd_Graviel_Users_Guide_PDF_Format     = 1102;
constexpr int Cmd_Tavrel_Users_Guide_ASCII_Format    = 1103;
constexpr int Cmd_Tavrel_Manual_PDF_Format           = 1104;
constexpr int Cmd_Tavrel_Manual_HTML_Format          = 1105;
constexpr int Cmd_Tavrel_And_Tof_Data_Treatmant      = 1106;
constexpr int Cmd_Tavrel_And_Microstructural_Effects = 1107;
constexpr int Cmd_DicVol_Users_Guide                 = 1108;
constexpr int Cmd_Treor_Users_Guide                  = 1109;
constexpr int Cmd_ITO_Users_Guide                    = 1110;
constexpr int Cmd_Nimrax_Users_Guide                 = 1111;
constexpr int Cmd_Vistrel_Users_Guide                = 1112;
constexpr int Cmd_Modalix_Users_Guide_ASCII_Format   = 1113;
constexpr int Cmd_Modalix_Manual_HTML_Format         = 1114;
constexpr int Cmd_Sorvik_Users_Guide_ASCII_Format    = 1115;
constexpr int Cmd_Sorvik_Manual_HTML_Format          = 1116;
constexpr int Cmd_Graviel_News_ASCII_Format          = 1117;
constexpr int Cmd_Graviel_News_HTML_Format           = 1118;
constexpr int Cmd_Tavrel_News_ASCII_Format           = 1119;
constexpr int Cmd_Tavrel_News_HTML_Format            = 1120;
constexpr int Cmd_Tavrel_News_TVS_Web_Site           = 1121;
constexpr int Cmd_Settings                           = 1122;
constexpr int Cmd_Environment_Variables              = 1123;
constexpr int Cmd_Graviel_Help_File                  = 1125;
constexpr int Cmd_Graviel_Web_Site                   = 1126;
constexpr int Cmd_Download_Graviel                   = 1127;
constexpr int Cmd_Tavrel_Suite_Web_Site              = 1128;
constexpr int Cmd_Download_Tavrel_Suite              = 1129;
constexpr int Cmd_CCP14                              = 1131;
constexpr int Cmd_IUCr                               = 1132;
// The ids 1133 to 1137 open the entries 1 to 5 of web_site_address, in that order; the number in
// the name is the index used.
constexpr int Cmd_Web_Link_1                         = 1133;
constexpr int Cmd_Web_Link_2                         = 1134;
constexpr int Cmd_Web_Link_3                         = 1135;
constexpr int Cmd_Web_Link_4                         = 1136;
constexpr int Cmd_Web_Link_5                         = 1137;
constexpr int Cmd_About                              = 1138;
// The Moins and Plus commands share one function per pair and differ in the step they pass, -1 or
// 1; for the hkl pair that function is step_hkl.
constexpr int Cmd_Hkl_Moins                          = 2013;
constexpr int Cmd_Hkl_Plus                           = 2014;
constexpr int Cmd_PRF_Moins                          = 2015;
constexpr int Cmd_PRF_Plus                           = 2016;
constexpr int Cmd_DIST_Moins                         = 2018;
constexpr int Cmd_DIST_Plus                          = 2019;
constexpr int Cmd_Vistrel                            = 2020;
constexpr int Cmd_Hkl_Rewind                         = 2031;
constexpr int Cmd_Hkl_Stop                           = 2032;
constexpr int Cmd_Hkl_Forward                        = 2033;

// Tests the log switch itself, so the commands below can call it without a condition. Places that
// write several lines in a row test log_file once and call write_log_file directly.
void log_line(Graviel_Job& G, const std::string& t) {
  if (G.Plot_State.log_file) write_log_file(G, t);
}

// Closes the child window of a handle when it is open and forgets the handle; 0 is no window
// here (the layer's window 0 is the main window, which stays).
void close_child_window(int& handle) {
  // A handle can outlive its window, so the window's existence is asked before it is destroyed.
  // The handle becomes 0 in either case, which makes a second call on the same handle do nothing;
  // a command and a later reset may both close the same list.
  if (handle != 0 && push_kit::window_exists(handle)) push_kit::destroy_window(handle);
  handle = 0;
}

// The patterns to draw: the counters of the one section of a multi-counter file, else the
// loaded patterns; the log lists what is drawn.
void select_files_command(Graviel_Job& G) {
  log_line(G, "> Select files to plot:");
  // The choice among counters applies only when one section of a multi-counter file is to be
  // plotted. Both dialogs leave their result in nb_pattern_to_plot; at 0 nothing is redrawn, and
  // this branch leaves the menus alone too.
  if (G.Menu_State.nb_section_to_plot == 1 && G.Plot_State.file_type.MPD) {
    dialog_box_select_detecteurs(G);
    if (G.Plot_State.nb_pattern_to_plot != 0) {
      dessin(G);
      modification_menus(G);
    }
    return;
  }
  new_dialog_box_select_files(G);
  // With select_files false the choice is not applied: the picture and the menus stay as they are,
  // and the list of patterns is not logged.
  if (!G.Sequential_Plot.select_files) return;
  modification_menus(G);
  if (G.Plot_State.nb_pattern_to_plot != 0) {
    // The main legend is emptied before dessin runs, so that the title of the former selection
    // does not stand over the new one. The menus are then set a second time, because drawing may
    // change the state they depend on.
    G.Text_Fonts.legend_main.text.clear();
    dessin(G);
    modification_menus(G);
    // A single pattern on the screen gives its file name to the fit and to the reference pattern.
    // num_file_on_screen is used as an index right after, so it is first held against 1 and the
    // extent of data_file.
    if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.num_file_on_screen >= 1 && G.Plot_State.num_file_on_screen <= G.Graviel_Params.data_file.extent(1))
      G.Calc_Commands.fit_file_name = G.Data_Import.reference_name = G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).name;
  }
  // One bank of a multi-bank file drawn alone: it is the pattern a profile fit works on.
  if (G.Plot_State.nb_pattern_to_plot == 1 && G.Plot_State.file_type.INSTRM14 && G.Plot_State.num_file_on_screen >= 1 &&
      G.Plot_State.num_file_on_screen <= G.Plot_State.Npat) {
    // The pattern number serves as the bank number: with bank 3 drawn alone, selected_BANK becomes
    // 3 and keep_reference_pattern is called for 3.
    G.Data_Import.selected_BANK = G.Plot_State.num_file_on_screen;
    keep_reference_pattern(G, G.Data_Import.selected_BANK);
  }
  // Runs over the loaded patterns and the sup further ones, and stops at the end of either array
  // it reads. With Npat = 4 and sup = 1 it logs five lines, if both arrays hold that many, each
  // ending in Y or N from trace_pattern.
  for (int p = 1; p <= G.Plot_State.Npat + G.Plot_State.sup && p <= G.Graviel_Params.trace_pattern.extent(1) && p <= G.Graviel_Params.data_file.extent(1); ++p)
    log_line(G, trim(G.Graviel_Params.data_file(p).name) + (G.Graviel_Params.trace_pattern(p) ? ": Y" : ": N"));
}

// A microstructure file of kind 1 to 4 (Tavrel's .MIC, WHP, ASS, Graviel's .IPC; formats 201 to
// 204) in place of what is shown, unless a plot of the same kind is shown already (for .MIC and
// .IPC files: any WHP or ASS plot). The .MIC and .IPC files ask which plot to draw.
void open_mic_kind(Graviel_Job& G, int kind) {
  // kind must be 1 to 4, as it indexes two local tables without a check. The order of the steps
  // matters: reset if needed, choose the file, set the format, settle which plot is wanted, read,
  // draw. The reset comes before the chooser, so a cancelled choice does not bring back a plot of
  // another kind.
  struct Kind {
    const char* log;
    const char* title;
    const char* filter;
  };
  // Entry kind - 1 describes the kind, in the same order as formats below and the entries of
  // MIC_file; the three must stay in step. The filter given here is used only when MIC_file has
  // fewer than kind entries.
  static const Kind kinds[] = {
      {"> Open a .MIC file (created by Tavrel)", "Select a .MIC file (created by Tavrel)", "TV_MIC file|*.mic"},
      {"> Open a WHP file:", "Select a WHP file:", "WHP file|*.whp"},
      {"> Open a ASS file:", "Select a ASS file:", "ASS file|*.ass"},
      {"> Open a .IPC file (created by Graviel)", "Select a .IPC file (created by Graviel)", "IPC file|*.ipc"}};
  const Kind& k = kinds[kind - 1];
  // asks marks the kinds 1 and 4, whose files can be drawn either way, so that the user has to say
  // which plot is wanted. For the kinds 2 and 3 the file kind itself settles it.
  const bool whp = kind == 2, ass = kind == 3, asks = kind == 1 || kind == 4;
  log_line(G, k.log);
  // Example: with an ASS plot shown, opening an .IPC file gives true and no reset takes place,
  // while opening a WHP file gives false and everything is cleared first.
  const bool same = asks ? (G.Menu_State.WHP_plot || G.Menu_State.ASS_plot) : whp ? G.Menu_State.WHP_plot : G.Menu_State.ASS_plot;
  if (!same) reinitialisation(G);
  const std::string filter = G.Graviel_Params.MIC_file.extent(1) >= kind
                                 ? trim(G.Graviel_Params.MIC_file(kind).type) + "|" + trim(G.Graviel_Params.MIC_file(kind).extension)
                                 : k.filter;
  if (!ass) {  // the linear fit of the points shown goes, with its window
    G.Calc_State.plot_linear_fit = false;
    auto& windows = G.Calc_Commands.text_windows;
    // The window is closed only when it still exists, but the entry is erased in both cases, so
    // that the map keeps no handle of a window that has gone.
    if (const auto it = windows.find("linear_fit"); it != windows.end()) {
      if (platform::window(it->second)) platform::close_window(it->second);
      windows.erase(it);
    }
  }
  // A reference to the member of scroll_name, not a copy: whatever the chooser writes to it is
  // kept for this kind, and the four kinds do not share one name.
  std::string& seed = kind == 1 ? G.Plot_State.scroll_name.mic : whp ? G.Plot_State.scroll_name.WHP : ass ? G.Plot_State.scroll_name.ASS : G.Plot_State.scroll_name.IPC;
  if (!choose_data_file(G, k.title, filter, seed)) return;
  const int formats[] = {G.Plot_State.MIC_format.TVMIC, G.Plot_State.MIC_format.WHP, G.Plot_State.MIC_format.ASS, G.Plot_State.MIC_format.IPC};
  // lecture_mic_file gets no format argument, so the format travels in Num_file_format and has to
  // be set before the reading.
  G.Plot_State.Num_file_format = formats[kind - 1];
  if (asks) {
    tvmic_dialog_box(G);  // sets WHP_plot or ASS_plot
    if (!G.Plot_State.click_on_ok) return;
  }
  lecture_mic_file(G);
  if (!G.Plot_State.Lecture_ok) return;
  if (!asks) {
    // Only the kinds 2 and 3 come here, so exactly one of the two flags ends up true: WHP_plot for
    // kind 2, ASS_plot for kind 3. This happens after a successful reading and before dessin,
    // which has nothing but G to tell it which plot to draw.
    G.Menu_State.WHP_plot = whp;
    G.Menu_State.ASS_plot = !whp;
  }
  G.Plot_State.file_type.MIC = true;
  dessin(G);
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  // Called last, so that the menus are set from the flags as the steps above have left them.
  modification_menus(G);
}

// Resets in every case, and before the chooser, so cancelling leaves the start screen and not the
// former plot. After a failed reading it returns before file_type.XYY is set, and nothing is
// drawn.
void open_xyy_file(Graviel_Job& G) {
  log_line(G, "> Open a XYY file:");
  reinitialisation(G);
  const std::optional<std::string> chosen =
      choose_data_file(G, "Select a XYY multicolumns  file:", "XYY file|*.xyy", G.Plot_State.scroll_name.XYY);
  if (!chosen) return;
  log_line(G, "Multicolumns XYY file name: " + *chosen);
  G.Plot_State.Num_file_format = G.Plot_State.file_format.XYY;
  lecture_fichier_xyy(G);
  if (!G.Plot_State.Lecture_ok) return;
  G.Plot_State.file_type.XYY = true;
  dessin(G);
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
}

// Between the Williamson-Hall and the average size-strain plots of the loaded points.
void switch_mic_plot(Graviel_Job& G, bool to_whp) {
  // The points are converted first, the flags follow and the drawing comes after both; drawn
  // earlier, the new points would be shown under the flags of the old plot. The two flags are set
  // as opposites, so one plot kind replaces the other.
  to_whp ? change_from_ass_to_whp(G) : change_from_whp_to_ass(G);
  G.Plot_State.file_type.MIC = true;
  G.Menu_State.WHP_plot = to_whp;
  G.Menu_State.ASS_plot = !to_whp;
  G.Plot_State.sup = 0;
  dessin(G);
  log_line(G, to_whp ? " > Change from a ASS to a WHP plot" : " > Change from a WHP to a ASS plot");
  modification_menus(G);
}

// The hkl buttons: the scans of a 9W6 file, the sequential hkl or microstructure curves when
// those are shown, else the reflections of the profile.
void step_hkl(Graviel_Job& G, int step) {
  // The tests go from the special plots to the ordinary profile. The first two branches pass step
  // on as it is, while the last one looks only at its sign: negative shows the previous
  // reflection, anything else the next one.
  if (G.Plot_State.file_type.SC_9W6) {
    int last_hkl = 0;
    plot_another_hkl(G, step, last_hkl);
  } else if (G.Plot_State.file_type.TVSEQ_hkl || G.Plot_State.file_type.TVSEQ_mic) {
    plot_following_hkl(G, step);
  } else {
    step < 0 ? affichage_reflexion_precedente(G) : affichage_reflexion_suivante(G);
  }
}

// The table from command id to action, shared by rw_control and command_has_case. To add a
// command, give it an id inside one of the Ranges and an entry here or in one of the four tables
// merged at the end.
const std::map<int, std::function<void(Graviel_Job&)>>& cases() {
  // A function-local static: the table is built once, at the first call, and lives until the
  // program ends. The reference handed out therefore stays valid, also while a case found in it is
  // running.
  static const std::map<int, std::function<void(Graviel_Job&)>> table = [] {
    std::map<int, std::function<void(Graviel_Job&)>> t = {
        {Cmd_Open_Pattern_File, [](Graviel_Job& G) { open_pattern_file(G); }},
        {Cmd_Open_Rieveld_Profile_File, [](Graviel_Job& G) { open_rietveld_file(G); }},
        {Cmd_Open_TV_MIC_File, [](Graviel_Job& G) { open_mic_kind(G, 1); }},
        {Cmd_Open_WHP_File, [](Graviel_Job& G) { open_mic_kind(G, 2); }},
        {Cmd_Open_ASS_File, [](Graviel_Job& G) { open_mic_kind(G, 3); }},
        {Cmd_Open_IPC_File, [](Graviel_Job& G) { open_mic_kind(G, 4); }},
        {Cmd_Open_XYY_Multicolumns_File, [](Graviel_Job& G) { open_xyy_file(G); }},
        {Cmd_Open_Buffer_File, [](Graviel_Job& G) { open_buffer_file(G); }},
        {Cmd_Plot_3D_Minus, [](Graviel_Job& G) { plot_3d_options(G, "-"); dessin(G); }},
        {Cmd_Plot_3D_Plus, [](Graviel_Job& G) { plot_3d_options(G, "+"); dessin(G); }},
        {Cmd_PRF_Moins, [](Graviel_Job& G) { load_previous_next_prf(G, -1); }},
        {Cmd_PRF_Plus, [](Graviel_Job& G) { load_previous_next_prf(G, 1); }},
        {Cmd_Selected_Hkl_Reflexion, [](Graviel_Job& G) { log_line(G, "> Select (hkl) reflexion:"); select_hkl_reflexion(G); }},
        {Cmd_Change_To_W_H_Plot, [](Graviel_Job& G) { switch_mic_plot(G, true); }},
        {Cmd_Save_Data_As_WHP_File, [](Graviel_Job& G) { save_as_mic_file(G); log_line(G, " > Save data as a WHP file"); }},
        {Cmd_Change_To_ASS_Plot, [](Graviel_Job& G) { switch_mic_plot(G, false); }},
        {Cmd_Save_Data_As_ASS_File, [](Graviel_Job& G) { save_as_mic_file(G); log_line(G, " > Save data as a ASS file"); }},
        {Cmd_View_File, [](Graviel_Job& G) { view_file(G); }},
        {Cmd_Load_A_Setting_File, [](Graviel_Job& G) { load_setting_file(G); }},
        {Cmd_Save_UXD_File_As_Single_Scans, [](Graviel_Job& G) { save_as_single_scans(G); }},
        {Cmd_Save_Settings, [](Graviel_Job& G) { log_line(G, "> Save current settings in the Graviel.set file"); save_graviel_setup(G); }},
        {Cmd_Print, [](Graviel_Job& G) { print_plot(G); }},
        {Cmd_Reset,
         [](Graviel_Job& G) {
           log_line(G, "> Reset all the arrays and initialize parameters");
           // Both kinds of points are saved before the reset, which clears them. The temporary
           // arrays come last, once the reset has released the main arrays and allocated them
           // again.
           save_background_points(G);
           save_selected_points(G);
           reinitialisation(G);
           allocate_tmp_arrays(G);
         }},
        {Cmd_Multi_Scans_Data_Normalisation,
         [](Graviel_Job& G) {
           log_line(G, "> Constant time normalization of data");
           constant_time_normalization(G, "");
         }},
        {Cmd_Select_Files, [](Graviel_Job& G) { select_files_command(G); }},
        {Cmd_Select_Section,
         [](Graviel_Job& G) {
           log_line(G, "> Select sections:");
           dialog_box_select_sections(G);
           // With no section chosen the picture stays as it is, but the menus are still updated
           // and the choice is still logged, for up to seven sections or as many as trace_section
           // holds.
           if (G.Menu_State.nb_section_to_plot != 0) dessin(G);
           modification_menus(G);
           for (int k = 1; k <= 7 && k <= G.Graviel_Params.trace_section.extent(1); ++k)
             log_line(G, "section no " + std::to_string(k) + (G.Graviel_Params.trace_section(k) ? ": Y" : ": N"));
         }},
        {Cmd_Run_Tavrel,
         [](Graviel_Job& G) {
           log_line(G, "> Run Rietveld Tavrel program");
           // The reset clears the patterns; the control file, the folder chosen and the history
           // switch stay.
           const std::string pcr = G.Links.file_name.PCR, folder = G.Plot_State.data_directory;
           const bool history = G.Settings.pcr_history;
           // The copies above have to be taken before this call and written back after it, since
           // it initializes the parameters and reads the settings file again. run_tavrel comes
           // last and so finds the control file, folder and history switch the user had.
           reinitialisation(G);
           G.Links.file_name.PCR = pcr;
           G.Plot_State.data_directory = folder;
           G.Settings.pcr_history = history;
           run_tavrel(G);
         }},
        {Cmd_Save_Points_For_DICVOL06, [](Graviel_Job& G) { log_line(G, "> Save selected points for DICVOL06"); save_points_for_dicvol(G); }},
        {Cmd_Save_Points_For_TREOR, [](Graviel_Job& G) { log_line(G, "> Save selected points for TREOR"); save_points_for_treor(G); }},
        {Cmd_Save_Points_For_ITO, [](Graviel_Job& G) { log_line(G, "> Save selected points for ITO"); save_points_for_ito(G); }},
        {Cmd_Save_Points_For_McMaille, [](Graviel_Job& G) { log_line(G, "> Save selected points for McMaille (black box mode"); save_points_for_mcmaille(G); }},
        {Cmd_Save_Points_For_Nimrax,
         [](Graviel_Job& G) {
           log_line(G, "> Save selected points as Nimrax points");
           save_points_for_nimrax(G);
         }},
        {Cmd_File, [](Graviel_Job& G) { log_line(G, " Select and edit a file"); edit_file(G, "*.*"); }},
        {Cmd_PCR_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a PCR file"); edit_file(G, "*.pcr"); }},
        {Cmd_PIK_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a PIK file"); edit_file(G, "*.pik"); }},
        {Cmd_Fit_With_CWL_PIK_NEW, [](Graviel_Job& G) { fit_from_pik_command(G, false); }},
        {Cmd_Fit_With_TOF_PIK_NEW, [](Graviel_Job& G) { fit_from_pik_command(G, true); }},
        {Cmd_DIC_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a DIC file"); edit_file(G, "*.dic"); }},
        {Cmd_INP_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a TREOR file"); edit_file(G, "*.inp"); }},
        {Cmd_ITO_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a ITO file"); edit_file(G, "*.ito"); }},
        {Cmd_SAT_File, [](Graviel_Job& G) { log_line(G, "> Select and edit a SAT file"); edit_file(G, "*.sat"); }},
        {Cmd_Graviel_Set_File, [](Graviel_Job& G) { log_line(G, "> Edit the Graviel.set file"); edit_graviel_set(G); }},
        {Cmd_Run_DICVOL, [](Graviel_Job& G) { log_line(G, "> Run DICVOL program"); calcul_dicvol(G); }},
        {Cmd_Run_TREOR, [](Graviel_Job& G) { log_line(G, "> Run TREOR program"); calcul_treor(G); }},
        {Cmd_Run_ITO, [](Graviel_Job& G) { log_line(G, "> Run ITO program"); calcul_ito(G); }},
        {Cmd_Run_Nimrax, [](Graviel_Job& G) { log_line(G, "> Run Nimrax program"); calcul_nimrax(G); }},
        {Cmd_Graviel_Help_File, [](Graviel_Job& G) { log_line(G, "> Load the Graviel.HLP file"); graviel_hlp(G); }},
        {Cmd_Launch_PDF_Reader, [](Graviel_Job& G) { log_line(G, "> Run PDF viewer."); G.Plot_State.scroll_name.pdf.clear(); run_viewer(G, "PDF"); }},
        {Cmd_Launch_PostScript_Viewer, [](Graviel_Job& G) { log_line(G, "> Run PostScript viewer."); G.Plot_State.scroll_name.ps.clear(); run_viewer(G, "POSTSCRIPT"); }},
        {Cmd_Launch_BMP_Viewer, [](Graviel_Job& G) { log_line(G, "> Run Bitmap viewer."); G.Plot_State.scroll_name.bmp.clear(); run_viewer(G, "BITMAP"); }},
        {Cmd_Launch_HGL_Viewer, [](Graviel_Job& G) { log_line(G, "> Run HGL viewer."); G.Plot_State.scroll_name.hgl.clear(); run_viewer(G, "HGL"); }},
        {Cmd_Launch_CIF_Viewer, [](Graviel_Job& G) { log_line(G, "> Run CIF viewer."); G.Plot_State.scroll_name.cif.clear(); run_viewer(G, "CIF"); }},
        {Cmd_Graviel_Users_Guide_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Edit Graviel user's guide (Graviel.ins file)"); edit_user_guide(G, "graviel.ins"); }},
        {Cmd_Tavrel_Users_Guide_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Edit TAVREL user's guide (TAVREL.ins file)"); edit_user_guide(G, "tavrel.ins"); }},
        {Cmd_DicVol_Users_Guide, [](Graviel_Job& G) { log_line(G, "> Edit DICVOL user's guide (WDICVOL04.ins file)"); edit_user_guide(G, "wdicvol04.ins"); }},
        {Cmd_Treor_Users_Guide, [](Graviel_Job& G) { log_line(G, "> Edit TREOR user's guide (TREOR.ins file)"); edit_user_guide(G, "treor.ins"); }},
        {Cmd_ITO_Users_Guide, [](Graviel_Job& G) { log_line(G, "> Edit ITO user's guide (ITO.ins file)"); edit_user_guide(G, "ito.ins"); }},
        {Cmd_Nimrax_Users_Guide, [](Graviel_Job& G) { log_line(G, "> Edit Nimrax user's guide (Nimrax.inf file)"); edit_user_guide(G, "Nimrax.inf"); }},
        {Cmd_Modalix_Users_Guide_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Edit Modalix user's guide (Modalix.inf file)"); edit_user_guide(G, "Modalix.inf"); }},
        {Cmd_Sorvik_Users_Guide_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Edit Sorvik user's guide (Sorvik.inf file)"); edit_user_guide(G, "Sorvik.inf"); }},
        {Cmd_Graviel_News_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Display Graviel news (Graviel.new file)"); edit_user_guide(G, "graviel.new"); }},
        {Cmd_Tavrel_News_ASCII_Format, [](Graviel_Job& G) { log_line(G, "> Display Tavrel news (tavrelc.inf)"); edit_user_guide(G, "tavrelc.inf"); }},
        {Cmd_Environment_Variables, [](Graviel_Job& G) { log_line(G, "> Display Graviel and TAVREL environment variables)"); get_environment_variables(G); }},
        {Cmd_Settings, [](Graviel_Job& G) { log_line(G, "> Display Graviel settings (Graviel.set file)"); graviel_set(G); }},
        {Cmd_Graviel_Users_Guide_PDF_Format, [](Graviel_Job& G) { log_line(G, "> Display the Graviel.PDF user's guide"); run_pdf_reader(G, "graviel.pdf"); }},
        {Cmd_Tavrel_Manual_PDF_Format, [](Graviel_Job& G) { log_line(G, "> Display TAVREL_manual.PDF file"); run_pdf_reader(G, "tavrel_manual.pdf"); }},
        {Cmd_Tavrel_And_Tof_Data_Treatmant, [](Graviel_Job& G) { log_line(G, "> Display TOF_tavrel.pdf file"); run_pdf_reader(G, "TOF_tavrel.pdf"); }},
        {Cmd_Tavrel_And_Microstructural_Effects, [](Graviel_Job& G) { log_line(G, "> Display microstructural_effects.pdf file"); run_pdf_reader(G, "microstructural_effects.pdf"); }},
        {Cmd_Vistrel_Users_Guide, [](Graviel_Job& G) { log_line(G, "> Edit Vistrel user's guide (Manual_Vistrel.pdf file)"); run_pdf_reader(G, "Manual_Vistrel.pdf"); }},
        {Cmd_Tavrel_Manual_HTML_Format, [](Graviel_Job& G) { log_line(G, "> Display TV_frame.HTML"); launch_browser(G, "tv_frame.htm"); }},
        {Cmd_Modalix_Manual_HTML_Format, [](Graviel_Job& G) { log_line(G, "> Display Modalix.HTML"); launch_browser(G, "modalix.htm"); }},
        {Cmd_Sorvik_Manual_HTML_Format, [](Graviel_Job& G) { log_line(G, "> Display Sorvik.HTML"); launch_browser(G, "sorvik.htm"); }},
        {Cmd_Graviel_News_HTML_Format, [](Graviel_Job& G) { log_line(G, "> Display Graviel news (HTML documents)"); launch_browser(G, "graviel_news.htm"); }},
        {Cmd_Tavrel_News_HTML_Format, [](Graviel_Job& G) { log_line(G, "> Display Tavrel news (HTML documents)"); launch_browser(G, "Tavrel_news.htm"); }},
        {Cmd_Tavrel_News_TVS_Web_Site, [](Graviel_Job& G) { log_line(G, "> Display Tavrel news (TVS web site)"); launch_browser(G, "tvs_news_web"); }},
        {Cmd_Graviel_Web_Site, [](Graviel_Job& G) { launch_browser(G, "graviel.htm"); }},
        {Cmd_Download_Graviel, [](Graviel_Job& G) { launch_browser(G, "download_graviel"); }},
        {Cmd_Tavrel_Suite_Web_Site, [](Graviel_Job& G) { launch_browser(G, "tvs"); }},
        {Cmd_Download_Tavrel_Suite, [](Graviel_Job& G) { launch_browser(G, "download_tvs"); }},
        {Cmd_CCP14, [](Graviel_Job& G) { launch_browser(G, "ccp14"); }},
        {Cmd_IUCr, [](Graviel_Job& G) { launch_browser(G, "iucr_powder"); }},
        {Cmd_Web_Link_1, [](Graviel_Job& G) { launch_browser(G, G.Graviel_Params.web_site_address(1)); }},
        {Cmd_Web_Link_2, [](Graviel_Job& G) { launch_browser(G, G.Graviel_Params.web_site_address(2)); }},
        {Cmd_Web_Link_3, [](Graviel_Job& G) { launch_browser(G, G.Graviel_Params.web_site_address(3)); }},
        {Cmd_Web_Link_4, [](Graviel_Job& G) { launch_browser(G, G.Graviel_Params.web_site_address(4)); }},
        {Cmd_Web_Link_5, [](Graviel_Job& G) { launch_browser(G, G.Graviel_Params.web_site_address(5)); }},
        {Cmd_Select_EXE_File, [](Graviel_Job& G) { log_line(G, "> Run selected EXE program."); select_exe_file_to_run(G, "exe"); }},
        {Cmd_DOS_Window, [](Graviel_Job& G) { log_line(G, " Open a DOS window: "); open_dos_window(G); }},
        {Cmd_Explorer, [](Graviel_Job& G) { log_line(G, " Run Windows Explorer in the current directory"); open_file_manager(G); }},
        {Cmd_Run_The_Windows_Calculator, [](Graviel_Job& G) { log_line(G, "> Run the Windows calculator."); run_calculator(G); }},
        {Cmd_Create_Buffer_File, [](Graviel_Job& G) { log_line(G, "> Create a buffer a list of particular extension files in the current folder"); create_buffer_file(G); }},
        {Cmd_Run_A_Script, [](Graviel_Job& G) { log_line(G, "> Run a script (.bat) file"); select_exe_file_to_run(G, "bat"); }},
        {Cmd_Run_Graviel_Command_File, [](Graviel_Job& G) { log_line(G, "> Run Graviel command file"); select_exe_file_to_run(G, "cmd"); }},
        {Cmd_Tv_Seq,
         [](Graviel_Job& G) {
           log_line(G, "> Run Tavrel (console version) in sequential mode");
           reinitialisation(G);
           run_tv_seq(G);
         }},
        {Cmd_Tv_Plot_Seq,
         [](Graviel_Job& G) {
           log_line(G, "> Display refined parameters after Tavrel sequential mode");
           // When refined parameters of a sequential run are shown already, no reset is made and
           // the file is chosen with the present plot still loaded. Coming from another kind of
           // plot, the reset clears that one first.
           if (!G.Plot_State.file_type.TVSEQ_SEQ) reinitialisation(G);
           select_tvseq_file(G, "seq");
         }},
        {Cmd_Define_Applications,
         [](Graviel_Job& G) {
           log_line(G, "> Define applications for Graviel.");
           define_system_applications(G);
           // The settings file is written only when click_on_ok is set after the dialog, so that a
           // cancelled dialog does not rewrite it.
           if (G.Plot_State.click_on_ok) save_graviel_setup(G);
         }},
        {Cmd_Tv_Plot_Seq_Hkl, [](Graviel_Job& G) { log_line(G, "> Display hkl features from sequential refinement with Tavrel"); select_tvseq_file(G, "hkl"); }},
        {Cmd_Tv_Plot_Seq_Dis, [](Graviel_Job& G) { log_line(G, "> Display interatomic distances from sequential refinement with Tavrel"); select_tvseq_file(G, "dis"); }},
        {Cmd_Tv_Plot_Seq_Mic, [](Graviel_Job& G) { log_line(G, "> Display microstructural parameters from sequential refinement with Tavrel"); select_tvseq_file(G, "mic"); }},
        {Cmd_Hkl_Moins, [](Graviel_Job& G) { step_hkl(G, -1); }},
        {Cmd_Hkl_Plus, [](Graviel_Job& G) { step_hkl(G, 1); }},
        {Cmd_DIST_Moins,
         [](Graviel_Job& G) {
           log_line(G, "> Display evolution of previous interatomic distance coming    from sequential Tavrel refinements");
           // Without distance curves on the screen the button leaves only its line in the log;
           // there is no curve to step from.
           if (G.Plot_State.file_type.TVSEQ_dist) plot_next_dist(G, -1);
         }},
        {Cmd_DIST_Plus,
         [](Graviel_Job& G) {
           log_line(G, "> Display evolution of next interatomic distance coming     from sequential Tavrel refinements");
           if (G.Plot_State.file_type.TVSEQ_dist) plot_next_dist(G, 1);
         }},
        {Cmd_Hkl_Rewind, [](Graviel_Job& G) { hklrama(G, "rewind"); }},
        {Cmd_Hkl_Stop, [](Graviel_Job& G) { hklrama(G, "stop"); }},
        {Cmd_Hkl_Forward, [](Graviel_Job& G) { hklrama(G, "forward"); }},
        {Cmd_Vistrel,
         [](Graviel_Job& G) {
           log_line(G, "> Launch Vistrel for structure visualisation");
           launch_vistrel(G, "manu");
         }},
        {Cmd_Add_Peaks_Background_Points,
         [](Graviel_Job& G) {
           log_line(G, "> Add reflexions to the automatic peaks list:");
           start_add_peaks(G);
         }},
        {Cmd_Remove_Peaks_Background_Points,
         [](Graviel_Job& G) {
           log_line(G, "> Remove reflexions from the automatic peaks list:");
           start_remove_peaks(G);
         }},
        {Cmd_File_Infos, [](Graviel_Job& G) { log_line(G, "> Display infos about the data files:"); display_file_infos(G); }},
        {Cmd_About, [](Graviel_Job& G) { text_about_graviel(G); }},
        {Cmd_PCR_Space_Group_Info, [](Graviel_Job& G) { log_line(G, "> Get informations on space group present in edited PCR file"); get_spg_info(G, "PCR"); }},
        {Cmd_Space_Groups_Info, [](Graviel_Job& G) { log_line(G, "> Get space group informations"); get_spg_info(G, ""); }},
        {Cmd_Unit_Cell_Volume_Calculation, [](Graviel_Job& G) { log_line(G, "> Unit cell volume calculation"); uc_volume(G); }},
        {Cmd_Molecular_Weight_Calculation, [](Graviel_Job& G) { log_line(G, "> Molecular weight calculation"); molecular_weight(G); }},
        {Cmd_Polymer_Crystallinity_Rate, [](Graviel_Job& G) { crystallinity_procedure(G); }},
        {Cmd_Zoom,
         [](Graviel_Job& G) {
           log_line(G, "> Zoom on plot:");
           // The zoom needs at least one loaded pattern. Without one the user gets the warning and
           // the dialog does not open.
           if (G.Plot_State.Npat < 1) {
             warning_no_file(G);
             return;
           }
           new_dialog_box_zoom(G);
         }},
        {Cmd_Hkl_List,
         [](Graviel_Job& G) {
           log_line(G, "> Display the Bragg reflexions");
           close_child_window(G.Reflection_Lists.liste_hkl_window);  // the list of before goes, also when none follows
           liste_hkl(G);
         }},
        {Cmd_Display_Reflexions_List,
         [](Graviel_Job& G) {
           log_line(G, "> Display the reflexions list");
           // The old window goes first and its handle becomes 0, so display_liste_reflexions does
           // not start with the handle of an earlier list.
           close_child_window(G.Reflection_Lists.reflexions_list_window);
           display_liste_reflexions(G);
         }},
    };
    // The user's files 1 to 4: the log names the entry's extension and file name.
    for (int k = 1; k <= 4; ++k)
      t.emplace(Cmd_User_File_1 + k - 1, [k](Graviel_Job& G) {
        // An entry beyond the end of the list gives an empty text instead of an index out of
        // range; the log line then simply lacks that part. k is captured by value by the outer
        // lambda because the case runs long after the loop has ended.
        auto entry = [&](const ksx::Array<std::string, 1>& list) { return k <= list.extent(1) ? trim(list(k)) : std::string(); };
        log_line(G, "> Select and edit a " + entry(G.Graviel_Params.user_file_extension) + " " + entry(G.Graviel_Params.user_file_name));
        edit_user_file(G, k);
      });
    // The user's programs 1 to 12: the log names the entry by its ordinal and the program.
    for (int k = 1; k <= 12; ++k)
      t.emplace(Cmd_User_Program_1 + k - 1, [k](Graviel_Job& G) {
        // One text for each turn of the loop, so the two must grow together. Example: k = 3 is
        // command 932, logs "3rd" with the name of program 3, and calls run_progr with 3.
        static const char* const ordinal[] = {"1st", "2nd", "3rd", "4th", "5th", "6th", "7th", "8th", "9th", "10th", "11th", "12th"};
        const std::string name = k <= G.Graviel_Params.user_progr_name.extent(1) ? trim(G.Graviel_Params.user_progr_name(k)) : "";
        log_line(G, std::string("> Run ") + ordinal[k - 1] + " program defined by the user:" + name);
        run_progr(G, k);
      });
    // emplace leaves an id that is already in the table alone. Where two tables hold the same id,
    // the earlier one wins: the list above first, then the user's files and programs, then the
    // calculation, view, text and file cases. A case added to a later table under a used id would
    // have no effect.
    for (const auto& [id, run] : calculation_cases()) t.emplace(id, run);
    for (const auto& [id, run] : view_cases()) t.emplace(id, run);
    for (const auto& [id, run] : text_cases()) t.emplace(id, run);
    for (const auto& [id, run] : file_cases()) t.emplace(id, run);
    return t;
  }();
  return table;
}

}  // namespace

// Tests the single bit 16384. The highest menu id, 2033, lies below that value, so no id of the
// Ranges can be taken for a kit command; 16384 + 5 = 16389 is one.
bool is_kit_command(int id) { return (id & 16384) != 0; }

// Asks the table alone and runs nothing. It does not look at the Ranges, so a true answer means
// that a case exists, while rw_control also wants the id inside a range before it runs it.
bool command_has_case(int id) { return cases().count(id) != 0; }

// Runs the case of a command. The result is true when the command is dealt with, by its case or by
// the message that it is not implemented, and false only for a kit command without a case here,
// which is left to the caller.
bool rw_control(Graviel_Job& G, int id) {
  // Noted before the lookup, so last_command also holds ids that turn out to have no case, and a
  // case that is running can already read its own id there.
  G.Dispatcher.last_command = id;
  for (const Range& r : Ranges) {
    if (id < r.first || id > r.last) continue;
    const auto& table = cases();
    const auto it = table.find(id);
    if (it != table.end()) {
      // The case returns nothing, so true says that it ran, not that it succeeded. A cancelled
      // dialog or a failed reading counts as dealt with too.
      it->second(G);
      return true;
    }
    // The ranges do not overlap, so once the id was inside one of them without a case, the
    // remaining ones need no test. The code below treats it like an id outside all the ranges.
    break;
  }
  // Must come before the message: kit commands have no entry in the Ranges, and without this test
  // each of them would be announced to the user as not implemented.
  if (is_kit_command(id)) return false;
  G.Plot_State.info_box = push_kit::Message_Box("Command not yet implemented", "Graviel message: ", platform::Buttons_OK,
                                   platform::Icon_Information);
  if (G.Plot_State.log_file) {
    write_log_file(G, "=> WARNING: Command not yet implemented !");
    write_log_file(G, " ");
  }
  return true;
}

// Ends the program, or lets the user stay. click_on_ok starts as true and turns false on any
// answer but Yes, before anything is saved or closed. After that point the function goes through
// to Quit_Loop without a further question of its own.
void shutdown_check(Graviel_Job& G) {
  G.Plot_State.click_on_ok = true;
  // A command file's window has nobody to answer: closing it ends the plot. Asked, the question
  // is answered No by the unattended run, so the window could never be closed and the run would
  // never end (a hang).
  if (!G.Plot_State.skip_exit_message && !G.Plot_State.run_graviel_by_command_file) {
    // Asked only when neither switch is set. Anything other than Answer_Yes counts as staying, so
    // an answer that is neither Yes nor No does not end the program.
    G.Plot_State.info_box = push_kit::Message_Box("Do you really want to quit Graviel?", "Graviel message: ",
                                     platform::Buttons_Yes_No, platform::Icon_Question);
    if (G.Plot_State.info_box != platform::Answer_Yes) {
      G.Plot_State.click_on_ok = false;
      return;
    }
  }
  // Pending points are offered before they are lost; the plot is kept as last.gvz.
  if (G.Calc_State.BG_num != 0) save_background_points(G);
  // The counters are tested here, unlike in the Reset command, so the saving step is entered only
  // when there are points. Both savings stand before quit_housekeeping, while the points are still
  // held.
  if (G.Calc_State.selected_points_number != 0) save_selected_points(G);
  quit_housekeeping(G);
  // Without a loaded pattern there is nothing to keep, and save_as_gvz is not called, so an empty
  // session does not replace the plot kept from an earlier one.
  if (G.Plot_State.Npat != 0) save_as_gvz(G, "last");
  // The last step, after the savings, as it ends the message loop the program runs in.
  push_kit::Quit_Loop();
}

// Brings the program back to its state after the start: plot windows closed, arrays released and
// allocated again, parameters initialized, settings read, start screen drawn. Whatever a caller
// wants to keep must be copied before and written back after, as the Tavrel command does. The
// order counts: windows go while their handles are known, and the settings are read after the
// parameters got their first values.
void reinitialisation(Graviel_Job& G) {
  // The child windows of the plot, in the reset's order; the help texts of the indexing
  // programs, the log window and the settings window stay open.
  for (int* h : {&G.Help_Texts.Graviel_ins_window, &G.Help_Texts.tavrel_ins_window, &G.Help_Texts.graviel_news_window,
                 &G.Help_Texts.tavrel_news_window})
    close_child_window(*h);
  // These two windows are held by name in a map. Closing sets the handle in the entry to 0 and
  // erasing then removes the entry, so a later search by name finds no window instead of a dead
  // handle.
  for (const char* name : {"centroid", "integration"})
    if (auto it = G.Calc_Commands.text_windows.find(name); it != G.Calc_Commands.text_windows.end()) {
      close_child_window(it->second);
      G.Calc_Commands.text_windows.erase(it);
    }
  for (int* h : {&G.Hkl_Generation.hkl_generation_parameters.hkl_window, &G.Identification.hkl_info_window, &G.Reflection_Lists.liste_hkl_window,
                 &G.Reflection_Lists.reflexions_list_window, &G.Point_Picking.selected_points_window,
                 &G.Info_Windows.peaks_window, &G.Info_Windows.background_window, &G.Identification.cvx_info_window,
                 &G.Info_Windows.file_infos_window, &G.Cell_Tools.sg_info_window, &G.Cell_Tools.sg_pcr_window,
                 &G.Cell_Tools.sg_prompt_window,
                 &G.Molecular_Weight.mw_window, &G.Resolution_File.IRF_IRESO_window, &G.Raw_Readers.normalisation_window})
    close_child_window(*h);
  close_result_windows(G);  // the other result windows (peaks and background found, linear fit)
  close_molecular_weight_window(G);
  close_reading_data_box();
  waiting_proc();  // the two scratch windows: the stop boxes' and the waiting box's
  push_kit::release_mouse_events(0);
  close_reading_data_box();
  close_tmp_window();  // the first scratch window again
  // No resolution curve is shown any more: left set, the data loaded after the reset would get
  // the Y legend of a resolution curve and Open would refuse them as mixed with one, so that the
  // reset its message asks for could never end it (a wrong plot).
  G.Resolution.caglioti_IRF = G.Resolution.NPROF7_IRF = false;
  write_graviel_dir(G, false);  // skipped silently when it cannot be written
  effacer_ecran(G);
  {
    // The values and codes of the last profile fit are set to 0 but the containers keep their
    // size, so a fit after the reset does not start from parameters refined on data that are gone.
    auto& vs = G.Corvek.peak_fit.Fit_State;
    std::fill(vs.pv.begin(), vs.pv.end(), 0.0);
    std::fill(vs.code.begin(), vs.code.end(), 0);
  }
  deallocate_arrays(G);
  // The dimensions are fetched between the release and the new allocation, so arrays of the old
  // size are gone before the sizes change and the new ones are made with the sizes now in force.
  get_dimensions_arrays(G);
  allocate_arrays(G);
  // A command file's RESET starts over and the run stays unattended.
  init_param_unattended(G);
  // Read after the initialization, so that what the settings file says replaces the initial
  // values; the other way round they would be lost. load_setting_file relies on this call to bring
  // in the file it has just named.
  read_graviel_set(G, false);
  definition_couleurs(G);
  general_status_bar(G);
  // What described the data just released goes with it: left set, the data loaded next would be
  // drawn under the released file's title and legends, with its excluded regions (their points
  // left out) and its profile marks (a wrong plot).
  G.Text_Fonts.legend_main.text.clear();
  G.Text_Fonts.legend_X.text.clear();
  G.Text_Fonts.legend_Y.text.clear();
  // Set to 0 so that the count matches the released data; the regions themselves need no clearing
  // as long as the count says there are none.
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  G.Data_Import.n_phases = 0;
  G.Data_Import.x_start = G.Data_Import.x_end = G.Data_Import.x_step = 0.0;
  G.Data_Import.prf_loaded = G.Data_Import.result_file_loaded = G.Data_Import.raw_data_loaded = false;
  G.Pattern_Readers.hkl_file_loaded = false;
  // The menus and the start screen come after all the flags above have been reset, so that they
  // show the empty state and not that of the released data.
  redefinition_menus();
  start_screen(G);  // the main window drawn again by the start screen's procedure
  // The tool bar needs the main window, number 0. When that window does not exist, this step is
  // left out.
  if (platform::window(0)) set_powder_toolbar(G);
}

// Adds a pattern to those loaded, or starts afresh when the present data cannot be combined with
// powder patterns. The path is: format, check against the loaded data, file, reading, drawing.
// Returns early when the store is full, a choice is cancelled or the reading fails; patterns
// already loaded survive these.
void open_pattern_file(Graviel_Job& G) {
  log_line(G, "> Open a data file:");
  // Microstructure plots and single-crystal profiles do not share a plot with patterns, so they
  // are cleared. The next line does the same for UXD files and single-crystal data, and looks at
  // the state after this reset. Both come before store_is_full, which therefore judges the store
  // as the reset leaves it.
  if (G.Plot_State.file_type.MIC || G.Data_Import.single_crystal_prf) reinitialisation(G);
  if (G.Plot_State.file_type.UXD || G.Plot_State.data_single_crystal) reinitialisation(G);
  if (store_is_full(G)) return;
  // False only when the loaded patterns are exactly two short of MaxCourbes. With MaxCourbes = 10,
  // Npat = 8 gives false and Npat = 7 gives true.
  G.Plot_State.sup_file = G.Plot_State.Npat + 2 != G.Graviel_Params.MaxCourbes;
  std::string file_filter;
  for (;;) {  // until a format that suits the loaded data is chosen, or the chooser is cancelled
    // 0 stands for no format chosen. It is set again at each turn, as otherwise a cancelled dialog
    // would leave the format of the last use or of the refused choice, and the loop would take it
    // as a new one.
    G.Plot_State.Num_file_format = 0;
    dialog_box_format(G, file_filter);
    if (G.Plot_State.Num_file_format == 0) return;
    // With nothing loaded there is nothing to be mixed with, so the format is accepted without the
    // checks below.
    if (G.Plot_State.Npat == 0) break;
    // While time-of-flight data are loaded, only the formats 1, 14 and GSAS get past this test.
    // Format 5, for example, brings the message and the dialog again, while 14 goes on to the test
    // for resolution curves.
    if (G.Plot_State.data_tof && G.Plot_State.Num_file_format != 1 && G.Plot_State.Num_file_format != 14 && G.Plot_State.Num_file_format != G.Plot_State.file_format.GSAS) {
      G.Plot_State.info_box = push_kit::Message_Box("! Constant wavelength data cannot be mixed with time of flight data !",
                                       "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
      if (G.Plot_State.log_file) {
        write_log_file(G, " => ! Constant wavelength data can not be mixed with time of flight data !");
        write_log_file(G, " ");
      }
    } else if (G.Resolution.NPROF7_IRF || G.Resolution.caglioti_IRF) {  // resolution curves are shown
      // The format chosen plays no part here: as long as a resolution curve is shown, each choice
      // is refused and the dialog returns. The loop does not clear the two flags, so the way out
      // is to cancel the dialog and use Reset.
      G.Plot_State.info_box = push_kit::Message_Box("! Diffraction data can not be mixed with a IRF file: please Reset !",
                                       "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
      if (G.Plot_State.log_file) {
        write_log_file(G, " => ! Diffraction data can not be mixed with a IRF file: please Reset !");
        write_log_file(G, " ");
      }
    } else {
      break;
    }
  }
  // Num_file_format is not 0 here, as the loop returns on 0, so it can serve as an index. The
  // entry is held by reference; it supplies the extension for the chooser and the type for the
  // log.
  const File_Type_Entry& ft = G.Graviel_Params.graviel_data_file(G.Plot_State.Num_file_format);
  // The format's extension is only a first proposal. Once a pattern name is remembered, that name
  // stays and is not replaced when another format is chosen.
  if (trim(G.Plot_State.scroll_name.pattern).empty()) G.Plot_State.scroll_name.pattern = ft.extension;
  if (!choose_data_file(G, "Select a data file:", file_filter, G.Plot_State.scroll_name.pattern)) return;
  log_line(G, "          format:    " + trim(ft.type));
  log_line(G, "          file name: " + trim(G.Plot_State.current_file_name));
  // lecture_fichier is passed as the function to run, not called here, so that read_in_2theta can
  // do its own work around the reading.
  read_in_2theta(G, lecture_fichier);
  if (!G.Plot_State.Lecture_ok) {
    // The patterns loaded before stay: left false, the flag would make every later redraw of
    // them return without drawing (dessin keeps the picture after a failed reading).
    G.Plot_State.Lecture_ok = G.Plot_State.Npat > 0;
    return;
  }
  if (G.Plot_State.file_type.INSTRM14) G.Plot_State.scroll_name.INSTRM14 = G.Plot_State.scroll_name.selected;
  dessin(G);
  // An open window with the file information is filled anew so that it includes the file just
  // read. The handle is compared with 0 first because platform::window(0) is the main window and
  // would pass the second test.
  if (G.Info_Windows.file_infos_window != 0 && platform::window(G.Info_Windows.file_infos_window)) display_file_infos(G);
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
}

// A Rietveld file replaces everything shown, so the reset comes first and is not undone when one
// of the two dialogs is cancelled. The menus are therefore updated on every way out, also where
// nothing was read.
void open_rietveld_file(Graviel_Job& G) {
  log_line(G, "> Open a Rietveld file:");
  reinitialisation(G);
  std::string file_filter;
  // Sets click_on_ok and the switches of prof_fit_type through G and the filter through its
  // argument. The switches are thus on before a file is chosen, which is why the later exits have
  // to clear them.
  select_rietveld_format(G, file_filter);
  if (!G.Plot_State.click_on_ok) {
    modification_menus(G);
    return;
  }
  const std::optional<std::string> chosen = choose_data_file(G, "Select a Rietveld file:", file_filter, G.Plot_State.scroll_name.rietveld);
  // With nothing read, the kind chosen goes: left on, it would make the patterns opened next a
  // profile plot's, and the X focus would write a difference over the third pattern's counts.
  if (!chosen) {
    G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
    modification_menus(G);
    return;
  }
  lecture_rietveld_file(G);
  if (G.Plot_State.Lecture_ok) {
    dessin(G);
  } else {
    // A failed reading is treated like a cancelled choice: all the profile switches go back to
    // their defaults. The CIF test at the end then fails as well, so no stepping buttons are
    // offered for a file that was not read.
    G.Plot_State.prof_fit_type = Prof_Fit_Switches{};
  }
  G.Plot_State.sup = 0;
  G.Plot_State.peak_search = G.Plot_State.background_search = false;
  modification_menus(G);
  // A powder CIF with several diffractograms: the previous/next buttons step through them. The
  // CIF reader counts its diffractograms in n_refinement_prf and sets no multi_pattern (that
  // marks a refinement run's numbered profile files): by multi_pattern alone the file's later
  // diffractograms could never be reached, and a file of several would be shown as one without
  // a word.
  if (G.Plot_State.prof_fit_type.CIF && (G.Plot_State.multi_pattern || G.Raw_Readers.n_refinement_prf > 1)) {
    G.Plot_State.PRF_buttons = false;
    modif_toolbar(G, "prf");
  }
}

}  // namespace graviel

namespace graviel {

// Loads all the files named in a list file, with one format for the whole list. It is all or
// nothing: if one file cannot be read, none is shown and Npat goes back to 0.
void open_buffer_file(Graviel_Job& G) {
  log_line(G, "> Open a buffer file:");
  reinitialisation(G);
  if (!choose_data_file(G, "Select a buffer file:", "Buffer file|*.buf", G.Plot_State.scroll_name.buf)) return;
  log_line(G, "buffer file name: " + trim(G.Plot_State.current_file_name));
  lecture_fichier_tampon(G);
  if (G.Plot_State.Lecture_ok) {
    std::string file_filter;
    // Cleared so that a cancelled dialog can be told from a choice. On 0 the names of the list are
    // known, but no file is read and nothing is drawn.
    G.Plot_State.Num_file_format = 0;
    dialog_box_format(G, file_filter);
    if (G.Plot_State.Num_file_format != 0) {
      log_line(G, "format:    " + trim(G.Graviel_Params.graviel_data_file(G.Plot_State.Num_file_format).type));
      // The loop counts with Npat itself because lecture_fichier takes only G: Npat tells it the
      // number of the pattern being read, and current_file_name the file. A local counter would
      // leave Npat unchanged from file to file.
      for (G.Plot_State.Npat = 1; G.Plot_State.Npat <= G.Plot_State.nb_pattern_to_plot; ++G.Plot_State.Npat) {
        G.Plot_State.current_file_name = trim(G.Graviel_Params.data_file(G.Plot_State.Npat).name);
        log_line(G, "file name: " + G.Plot_State.current_file_name);
        lecture_fichier(G);
        // Stops at the first file that fails, with Lecture_ok false. The test after the loop uses
        // that flag to tell a broken-off list from a complete one.
        if (!G.Plot_State.Lecture_ok) break;
      }
      if (G.Plot_State.Lecture_ok) {
        // After a complete loop Npat is one too high and has to be put back before drawing: with
        // three files it ends at 4 and becomes 3 again.
        G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot;
        // The title comes from the list file. It is set after the readings, so that a title set by
        // one of the data files does not replace it, and before dessin, which draws it.
        G.Text_Fonts.legend_main.text = G.Plot_State.legend_buf_text;
        dessin(G);
        modification_menus(G);
      } else {
        // Npat still holds the number of the file that failed. Set to 0, it makes the files read
        // before that one count as not loaded.
        G.Plot_State.Npat = 0;
      }
    }
  }
  // Reached after a success, a failed reading and a cancelled format alike, so the switch does not
  // stay on for the next ordinary file. Only a cancelled list chooser returns earlier, before the
  // list is read.
  G.Plot_State.fichier_tampon = false;
}

}  // namespace graviel

#include <fstream>
#include <sstream>

#include "platform/core/backend.h"

namespace graviel {

// Shows a file as text in a window of its own. It works without a loaded pattern and leaves the
// plot alone; only the remembered file name changes, and only when a file was chosen.
void view_file(Graviel_Job& G) {
  log_line(G, "> Open a file to view:");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a file:", "", dialog_start(G, G.Plot_State.scroll_name.selected));
  if (!chosen) return;
  G.Plot_State.scroll_name.selected = *chosen;
  log_line(G, "file name: " + *chosen);
  text_window(*chosen, file_window_text(*chosen), Screen_Place{}, true, 8);  // courier new, 8 points
}

void load_setting_file(Graviel_Job& G) {
  log_line(G, "> Select and load a Graviel settings file");
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select a Graviel setting file:", "Graviel settings file|*.set", G.Plot_State.graviel_file_setup);
  if (!chosen) return;
  // The name is kept whole, not cut to the 256 characters of the settings file's name: cut, it
  // would name another file, and the reader would apply the defaults without a word.
  G.Plot_State.graviel_file_setup = *chosen;
  // Nothing is read here directly: the reset reads the settings file named in graviel_file_setup,
  // so the name must be stored before this call. Loading settings therefore also clears the loaded
  // patterns.
  reinitialisation(G);
}

// Prints by drawing the main window's picture again while a print job is open. The flag impression
// is true only during that drawing, so that the drawing code can tell the page from the screen.
void print_plot(Graviel_Job& G) {
  log_line(G, "> Print current plot");
  if (G.Plot_State.Npat == 0) {
    warning_no_file(G);
    return;
  }
  // When the print job does not start, for example because the dialog was cancelled, the block is
  // skipped and the picture on the screen stays untouched.
  if (push_kit::Start_Print("Graviel")) {
    // The picture as it stands, into the page: no extrema or tool bars are recomputed.
    G.Plot_Driver.impression = true;
    if (platform::Window* w = platform::window(0)) {
      // The old picture is emptied first, as plot_patterns adds to the drawing it is given;
      // without this the curves would be laid over the former ones. The change is then announced
      // for window 0, so that the new drawing is taken up.
      w->plot.reset();
      w->drawing.clear();
      plot_patterns(G, w->drawing);
      platform::changed(0, platform::Change::Drawing);
    }
    // Switched off before the job is closed and outside the test for the window, so it cannot stay
    // on and affect later drawing on the screen. End_Print likewise follows each successful
    // Start_Print, also when there was no main window to draw.
    G.Plot_Driver.impression = false;
    push_kit::End_Print();
  }
}

}  // namespace graviel
