// Screenshot of the data-reduction front-end's dialog on a real (virtual) display with the
// example control file shown; the PNG goes into the folder given. The cell field must show its
// text whole.
#include "tools/front_end/front_end.h"
#include "tools/front_end/front_end_smoke.h"
#include "tools/gsorvik/gsorvik_window.h"

int main(int argc, char** argv) {
  const int shot = front_end::save_dialog_screenshot(argc, argv, "gsorvik", 102, "gsorvik_dialog.png", [] {
    front_end::open_main_window("GUI Sorvik Program", 102);
    gsorvik::Gsorvik_State S;
    auto& in = S.Input;
    gsorvik::Clear_Sorvik_Data(in);
    in.code = "twin";
    in.title = "PbSO4 twinned by a mirror";
    in.cell_given = true;
    in.cell = {8.48f, 5.398f, 6.958f, 90, 90, 90};
    in.space_group = "P n m a";
    in.wave_given = true;
    in.wavelength = 0.8f;
    in.reflection_file = "pbso4_measured.hkl";
    in.format_code = 1;
    in.kvec_given = true;
    in.kvec = {0, 0.5f, 0};
    in.twin = true;
    in.twin_name = "mirror";
    in.diffractometer = "D19";
    in.twin_type = 2;
    in.n_domains = 2;
    in.domains[0] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    in.domains[1] = {1, 0, 0, 0, -1, 0, 0, 0, 1};
    gsorvik::Put_Sorvik_Dialog(S);
  });
  if (shot != 0) return shot;
  // The cell field shows its six numbers whole, without scrolling.
  for (int field : platform::qt_cut_fields(102, platform::Cut_Edits))
    if (field == 1006) {
      std::fprintf(stderr, "dialog 102: the cell field 1006 is narrower than its text\n");
      return 1;
    }
  return 0;
}
