// Screenshot of the bond-valence front-end's job dialog on a real (virtual) display with the
// example job loaded; the PNG goes into the folder given. The cell field must show the
// example's cell whole.
#include "tools/front_end/front_end_smoke.h"
#include "tools/gvalsum/gvalsum_window.h"

int main(int argc, char** argv) {
  const int shot = front_end::save_dialog_screenshot(argc, argv, "gvalsum", 101, "gvalsum_dialog.png", [] {
    gvalsum::Gvalsum_State S;
    gvalsum::Open_Gvalsum_Window(S);
    S.Job.code = "fluorite";
    S.Job.title = "Fluorite CaF2";
    S.Job.space_group = "F m -3 m";
    S.Job.cell = "5.4625 5.4625 5.4625 90 90 90";
    S.Job.distances = 1;
    S.Job.atom_count = 2;
    S.Job.atom_strings = {"Ca1   Ca2+    0.00   0.00   0.00   0.50  0.0208333",
                                 "F1    F1-     0.25   0.25   0.25   0.70  0.0416667"};
    gvalsum::Fill_Gvalsum_Dialog(S);
  });
  if (shot != 0) return shot;
  // The example's cell shows whole, without scrolling.
  for (int field : platform::qt_cut_fields(101, platform::Cut_Edits))
    if (field == 1012) {
      std::fprintf(stderr, "dialog 101: the cell field 1012 is narrower than its text\n");
      return 1;
    }
  return 0;
}
