// The calls up to the program through the job's hooks (program_hooks.h).
#include "graviel/base/program_hooks.h"

#include "graviel/job/graviel_job.h"

namespace graviel {

void call_reinitialisation(Graviel_Job& G) {
  // The slot is tested at every call, so a hook set or cleared between two calls counts from the
  // next one.
  if (G.Program_Hooks.reinitialisation) G.Program_Hooks.reinitialisation(G);
}

void call_shutdown_check(Graviel_Job& G) {
  if (G.Program_Hooks.shutdown_check) G.Program_Hooks.shutdown_check(G);
}

void call_reread_settings(Graviel_Job& G) {
  if (G.Program_Hooks.reread_settings) G.Program_Hooks.reread_settings(G);
}

// A caller cannot tell an unset hook from one that itself returns 0.
int call_rw_main(Graviel_Job& G) { return G.Program_Hooks.rw_main ? G.Program_Hooks.rw_main(G) : 0; }

void call_dessin(Graviel_Job& G) {
  if (G.Program_Hooks.dessin) G.Program_Hooks.dessin(G);
}

void call_display_file_infos(Graviel_Job& G) {
  if (G.Program_Hooks.display_file_infos) G.Program_Hooks.display_file_infos(G);
}

void call_cwl_corvek_proc(Graviel_Job& G, int event, double fx, double fy) {
  // The event and its position are passed on unchanged; with the slot unset the event is dropped
  // and the caller is not told.
  if (G.Program_Hooks.cwl_corvek_proc) G.Program_Hooks.cwl_corvek_proc(G, event, fx, fy);
}

void call_tof_corvek_proc(Graviel_Job& G, int event, double fx, double fy) {
  // Has its own slot, apart from cwl_corvek_proc: either may be set without the other.
  if (G.Program_Hooks.tof_corvek_proc) G.Program_Hooks.tof_corvek_proc(G, event, fx, fy);
}

void call_crystallinity_rate(Graviel_Job& G) {
  if (G.Program_Hooks.crystallinity_rate) G.Program_Hooks.crystallinity_rate(G);
}

void call_dialog_box_x_space(Graviel_Job& G) {
  if (G.Program_Hooks.dialog_box_x_space) G.Program_Hooks.dialog_box_x_space(G);
}

void call_dialog_box_select_files(Graviel_Job& G) {
  if (G.Program_Hooks.dialog_box_select_files) G.Program_Hooks.dialog_box_select_files(G);
}

void call_waiting_proc(Graviel_Job& G) {
  // Unlike the other hooks here, this one is not given G, so it must reach any state it needs by
  // itself.
  if (G.Program_Hooks.waiting_proc) G.Program_Hooks.waiting_proc();
}

}  // namespace graviel
