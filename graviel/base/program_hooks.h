// The calls up to the program through the job's hooks (model/program_hooks_types.h); each does
// nothing when its hook is unset.
#pragma once

#include "graviel/model/program_hooks_types.h"

namespace graviel {

void call_reinitialisation(Graviel_Job& G);
void call_shutdown_check(Graviel_Job& G);
void call_reread_settings(Graviel_Job& G);
// The main window's handle-to-be: 0, also when the hook is unset.
int call_rw_main(Graviel_Job& G);
void call_dessin(Graviel_Job& G);
void call_display_file_infos(Graviel_Job& G);
void call_cwl_corvek_proc(Graviel_Job& G, int event, double fx, double fy);
void call_tof_corvek_proc(Graviel_Job& G, int event, double fx, double fy);
void call_crystallinity_rate(Graviel_Job& G);
void call_dialog_box_x_space(Graviel_Job& G);
void call_dialog_box_select_files(Graviel_Job& G);
void call_waiting_proc(Graviel_Job& G);

}  // namespace graviel
