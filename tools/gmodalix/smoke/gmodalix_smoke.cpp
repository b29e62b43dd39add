// Screenshot of the representation-analysis front-end's job dialog on a real (virtual) display
// with a job of one atom shown; the PNG goes into the folder given.
#include "tools/front_end/front_end_smoke.h"
#include "tools/gmodalix/gmodalix_window.h"

int main(int argc, char** argv) {
  return front_end::save_dialog_screenshot(argc, argv, "gmodalix", 101, "gmodalix_dialog.png", [] {
    gmodalix::Gmodalix_State S;
    gmodalix::Open_Gmodalix_Window(S);
    S.Job.code = "mnp21m";
    S.Job.title = "Mn in P 21/m";
    S.Job.space_group = "P 21/m";
    S.Job.kvec = {0, 0.5, 0};
    S.Job.zone_label = "Z";
    S.Job.polar = 0;
    S.Job.atom_count = 2;
    S.Job.atoms[0] = {"Mn1", 0.1, 0.2, 0.3};
    S.Job.atoms[1] = {"Mn2", 0.4, 0.25, 0.6};
    gmodalix::Fill_Gmodalix_Dialog(S);
  });
}
