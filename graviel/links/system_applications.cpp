// The system applications dialog (system_applications.h).
#include "graviel/links/system_applications.h"

#include <array>
#include <string>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// One application's line in the dialog. The setting pointer leads into the job itself, so writing
// through it changes the job at once, and a row must not outlive its job.
struct Row {
  const char* label;
  const char* title;
  std::string* setting;
};

// The rows of job G's dialog: built on each call, so that every setting is that job's own.
std::array<Row, 7> rows(Graviel_Job& G) {
  return {{{"Editor:", "Select editor", &G.Links.my_editor},
          {"Browser:", "Select Internet browse", &G.Links.system_browser},
          {"PostScript viewer:", "Select PostScript viewer", &G.Links.system_PS_viewer},
          {"PDF reader:", "Select PDF reader", &G.Links.system_PDF_reader},
          {"BMP viewer:", "Select BMP viewer", &G.Links.system_BMP_viewer},
          {"HGL reader:", "Select HGL viewer", &G.Links.system_HGL_viewer},
          {"CIF reader:", "Select CIF viewer", &G.Links.system_CIF_viewer}}};
}

}  // namespace

// Takes the field number of a Browse button, which is three times its row: 6 gives row 2, whose
// text is field 5. A number that is no such multiple, or a cancelled choice, returns the browsed
// flag as it stood.
bool browse_exe(Graviel_Job& G, int item_number) {
  const int row = item_number / 3;
  if (row < 1 || row > 7 || item_number % 3 != 0) return G.System_Applications.browsed;
  // The dialog opens on the row's setting, not on what its field holds now.
  std::string def = trim(*rows(G)[row - 1].setting);
  // A setting may be stored in quotes; one enclosing pair is taken off so that the file dialog
  // starts from the bare path.
  if (def.size() >= 2 && def.front() == '"' && def.back() == '"') def = def.substr(1, def.size() - 2);
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog(rows(G)[row - 1].title, "executable file|*.exe", def);
  if (!chosen) return G.System_Applications.browsed;
  // Only the text field changes here; the job's setting keeps its old value until OK is pressed.
  pull_kit::WDialogPutString(item(item_number - 1), *chosen);
  G.System_Applications.browsed = true;
  return G.System_Applications.browsed;
}

void define_system_applications(Graviel_Job& G) {
  using platform::Field_Kind;
  // Cleared first, so that a failed load, Cancel or closing the dialog all leave it false.
  G.Plot_State.click_on_ok = false;
  Dialog_In_Code d(Applications_Dialog, "Define system applications:", 320);
  for (int r = 1; r <= 7; ++r) {
    const int y = 5 + 15 * (r - 1);
    // Each row takes three consecutive field numbers, label, text and button: row 2 has 4, 5 and
    // 6. browse_exe and the reading after OK rely on this layout.
    d.add(3 * r - 2, Field_Kind::Label, rows(G)[r - 1].label, 5, y, 70);
    d.add(3 * r - 1, Field_Kind::Text, trim(*rows(G)[r - 1].setting), 80, y, 180);
    d.add(3 * r, Field_Kind::Button, "Browse", 265, y, 45);
  }
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  d.finish(115);
  if (!pull_kit::WDialogLoad(Applications_Dialog)) return;
  pull_kit::WDialogSelect(Applications_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  // The dialog stays until OK or Cancel; its "Browse" buttons come as messages meanwhile.
  bool ok = false;
  for (;;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
    if (type != platform::Event_Push_Button || m.dialog != Applications_Dialog) continue;
    if (m.value == 1) {
      ok = true;
      break;
    }
    if (m.value == 2) break;
    pull_kit::WDialogSelect(Applications_Dialog);
    // Button messages carry the field number plus 100, so 106 becomes field 6, the Browse button
    // of row 2.
    browse_exe(G, m.value - 100);
  }
  if (ok) {
    pull_kit::WDialogSelect(Applications_Dialog);
    // All seven texts are stored, whether browsed, typed or untouched; an emptied field clears its
    // setting.
    for (int r = 1; r <= 7; ++r) {
      std::string text;
      pull_kit::WDialogGetString(item(3 * r - 1), text);
      *rows(G)[r - 1].setting = trim(text.substr(0, 256));  // a setting holds 256 characters
    }
    G.Plot_State.click_on_ok = true;
  }
  pull_kit::WDialogUnload(Applications_Dialog);
}

}  // namespace graviel
