// Cell tools (cell_tools.h).
#include "graviel/job/graviel_job.h"
#include "graviel/base/log_status.h"
#include "graviel/tools/cell_tools.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/hkl_generation.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "reflections/ksx_reflections_utilities.h"

namespace graviel {
namespace {

// Dialog numbers for the cell and the space-group symbol, and the file unit through which the
// library writes sg.out. write_sg_out opens and closes that unit within one call.
constexpr int Cell_Dialog = 3107;
constexpr int Sg_Dialog = 3106;
constexpr int Sg_Unit = 77;
constexpr double Pi = 3.14159265358979323846;

}  // namespace

// Fills the dialog from the stored cell, then reads the six fields back into it. The caller must
// test valid, because a refused entry can still have changed part of unit_cell.
void get_unit_cell_parameters(Graviel_Job& G, int& valid) {
  valid = 0;
  if (!pull_kit::WDialogLoad(Cell_Dialog)) return;
  pull_kit::WDialogSelect(Cell_Dialog);
  // Fields 102, 104 ... 112 hold the three lengths, with 5 decimals, then the three angles, with
  // 3. The read below uses the same numbering.
  for (int k = 0; k < 6; ++k)
    pull_kit::WDialogPutString(102 + 2 * k, fixfmt::F(G.Plot_State.unit_cell.param[static_cast<std::size_t>(k)], 10, k < 3 ? 5 : 3));
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  std::string field[6];
  // The texts are copied out while the dialog is still loaded; they are checked after it is
  // unloaded.
  for (int k = 0; k < 6; ++k) pull_kit::WDialogGetString(102 + 2 * k, field[k]);
  pull_kit::WDialogUnload(Cell_Dialog);
  if (!ok) return;
  // Blank fields are looked for before anything is stored, so one empty field leaves the whole
  // cell unchanged.
  for (const std::string& f : field)
    if (trim(f).empty()) return;
  for (int k = 0; k < 6; ++k) {
    const std::optional<double> v = first_real(field[k]);  // a free-format read: the field's first item
    if (!v) return;  // the values read before stay
    // Stored before the size test, so a value that is too small stays too. With "5", "6", "abc"
    // the first two lengths become 5 and 6, the third keeps its old value and valid stays 0.
    G.Plot_State.unit_cell.param[static_cast<std::size_t>(k)] = *v;
    if (*v < 1.0e-6) return;
  }
  valid = 1;
  // The reflection generation gets the cell only once all six values have passed, so it never
  // receives a partly read one from here.
  G.Hkl_Generation.hkl_generation_parameters.hkl_cell = G.Plot_State.unit_cell.param;
}

// Uses the general triclinic formula with angles in degrees. With three right angles the root is 1
// and the volume is a * b * c; with three angles of 60 it is the square root of 0.5, about 0.707.
// Angles that cannot close a cell make the radicand negative and the volume NaN: 30, 30, 90 gives
// 1 - 0.75 - 0.75 = -0.5.
void volume_calculation(Graviel_Job& G) {
  const auto& p = G.Plot_State.unit_cell.param;
  const double ca = std::cos(p[3] * Pi / 180.0);
  const double cb = std::cos(p[4] * Pi / 180.0);
  const double cg = std::cos(p[5] * Pi / 180.0);
  G.Plot_State.unit_cell.volume = p[0] * p[1] * p[2] * std::sqrt(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg);
}

void uc_volume(Graviel_Job& G) {
  int valid = 0;
  get_unit_cell_parameters(G, valid);
  if (!valid) return;
  volume_calculation(G);
  const auto& p = G.Plot_State.unit_cell.param;
  // Catches the NaN left by impossible angles, which the dialog lets through because it tests each
  // value alone.
  if (!std::isfinite(G.Plot_State.unit_cell.volume)) {
    G.Plot_State.info_box = push_kit::Message_Box(" ! These angles do not form a unit cell !", "Graviel message: ",
                                     platform::Buttons_OK, platform::Icon_Exclamation);
    return;
  }
  const std::string b15(15, ' ');
  std::string t = std::string(25, ' ') + "--------- Unit cell volume calculation ---------------\n\n";
  const char* len[] = {"     a (A) = ", "     b (A) = ", "     c (A) = "};
  const char* ang[] = {"alpha (deg) = ", "beta  (deg) = ", "gamma (deg) = "};
  // Each line pairs a length with the angle three places further on in param: a with alpha, b with
  // beta, c with gamma.
  for (int k = 0; k < 3; ++k)
    t += b15 + len[k] + fixfmt::F(p[static_cast<std::size_t>(k)], 12, 5) + b15 + ang[k] +
         fixfmt::F(p[static_cast<std::size_t>(k + 3)], 12, 3) + "\n";
  t += "\n" + std::string(30, ' ') + "           >>>> VOLUME (A3) = " + fixfmt::F(G.Plot_State.unit_cell.volume, 15, 3);
  G.Plot_State.info_box = push_kit::Message_Box(t, "", platform::Buttons_OK, platform::Icon_Information);
}

namespace {

// The description of group g (full listing, then the reflection conditions) into sg.out; false
// after a write error, which is reported: the window would show an old or partial sg.out as the
// group's description (a failure passed off as the result).
bool write_sg_out(graviel::Graviel_Job& G, const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g) {
  const std::string name = "sg.out";
  if (open_output_unit(G, Sg_Unit, name, file_units::Mode::Replace) != file_units::IO_OK) {
    G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + name + " (" + output_failure_reason(G, Sg_Unit) + ")",
                                     "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
    return false;
  }
  KSX_Crystallographic_Symmetry::write_spacegroup(g, Sg_Unit, true);
  KSX_Reflections_Utilities::search_extinctions_iunit(g, Sg_Unit);
  // Closing is checked as well as opening, since buffered output may fail only when it is flushed
  // here.
  if (file_units::close(Sg_Unit) != file_units::IO_OK) {
    G.Plot_State.info_box = push_kit::Message_Box(" => Error writing file: " + name + " (" + output_failure_reason(G, Sg_Unit) + ")",
                                     "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
    return false;
  }
  return true;
}

// Does nothing once the user has closed the prompt window, so callers need not test for it. The
// change notice follows the new text so that the display can catch up.
void prompt_line(Graviel_Job& G, const std::string& line) {
  if (platform::Window* w = platform::window(G.Cell_Tools.sg_prompt_window)) {
    w->text += line + "\n";
    platform::changed(G.Cell_Tools.sg_prompt_window, platform::Change::Text);
  }
}

// The handle is cleared even when the user has already closed the window, so a stale number is not
// used again.
void close_if_open(int& handle) {
  if (handle != 0 && platform::window(handle) != nullptr) platform::close_window(handle);
  handle = 0;
}

}  // namespace

// The symbol is assigned only after OK; on cancel the caller's text stays as it was. OK with an
// empty field returns true and an empty symbol.
bool select_sg(std::string& symbol) {
  if (!pull_kit::WDialogLoad(Sg_Dialog)) return false;
  pull_kit::WDialogSelect(Sg_Dialog);
  pull_kit::WDialogPutString(102, "");
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  std::string text;
  pull_kit::WDialogGetString(102, text);
  pull_kit::WDialogUnload(Sg_Dialog);
  if (!ok) return false;
  symbol = trim(text);  // trailing blanks only
  if (symbol.size() > 20) symbol.resize(20);  // a space-group symbol field
  return true;
}

void get_spg_info(Graviel_Job& G, const std::string& which) {
  if (trim(which) == "PCR") {
    const auto& group = G.Cell_Tools.pcr_space_group;
    // Number 0 means that no group is set, and the command then ends without a message or a
    // window.
    if (group.Number == 0) return;
    if (!write_sg_out(G, group)) return;
    replace_file_window(G.Cell_Tools.sg_pcr_window, "PCR space group infos:", "sg.out", Screen_Place{0.15, 0.05, 0.7, 0.6});
    return;
  }
  // The interactive tool: each typed symbol described in turn until an empty line.
  close_if_open(G.Cell_Tools.sg_prompt_window);
  // A fresh prompt window for each run, placed above the description window, which starts at 0.25
  // of the height.
  G.Cell_Tools.sg_prompt_window = text_window("Space group infos (sg.out):", "", Screen_Place{0.15, 0.01, 0.7, 0.24});
  for (const char* l : {"     -----------------------------------------------", "            Space group program",
                        "       (Kestrix library / THK - DSN 2003)",
                        "     -----------------------------------------------"})
    prompt_line(G, l);
  for (;;) {
    prompt_line(G, "");
    prompt_line(G, "   > Please enter space group (H-M, Hall, number): [exit=CR]");
    // Waits for one line typed in the prompt window; no value means that the input ended without a
    // line, which differs from an empty line.
    const std::optional<std::string> typed = platform::read_text_line(G.Cell_Tools.sg_prompt_window, 128);
    if (!typed) {
      // No line: the windows the user has not closed stay.
      if (!platform::window(G.Cell_Tools.sg_prompt_window)) G.Cell_Tools.sg_prompt_window = 0;
      break;
    }
    if (trim(*typed).empty()) {
      close_if_open(G.Cell_Tools.sg_prompt_window);
      close_if_open(G.Cell_Tools.sg_info_window);
      break;
    }
    KSX_Crystallographic_Symmetry::SpaceGroup_Type g;
    // A symbol the library does not understand leaves the group unset; its description (number
    // 0, symbols "unknown") is written and shown like any other.
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(typed->substr(0, 20), g);
    // The error has already been reported by write_sg_out; leaving the loop keeps the windows open
    // and still reaches the removal below.
    if (!write_sg_out(G, g)) break;
    replace_file_window(G.Cell_Tools.sg_info_window, "Space group infos (sg.out):", "sg.out", Screen_Place{0.15, 0.25, 0.7, 0.6});
  }
  std::error_code ec;
  // The error code form does not throw, and a file that is not there, as when the first line typed
  // is empty, is no error. The PCR branch returns earlier and leaves its sg.out on disk.
  std::filesystem::remove("sg.out", ec);
}

}  // namespace graviel
