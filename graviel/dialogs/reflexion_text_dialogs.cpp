// Reflection-text dialogs (reflexion_text_dialogs.h). Each keeps its items between calls, so it
// shows the boxes as the last OK left them.
#include "graviel/dialogs/reflexion_text_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/settings.h"
#include "graviel/dialogs/code_dialog.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

void dessin(Graviel_Job& G);

namespace {

// Shows kept and keeps the shown items only when confirmed; true on OK.
bool show_kept(Code_Dialog& kept, Code_Dialog& shown) {
  shown = kept;
  if (shown.show() != Dialog_OK) return false;
  kept = shown;
  return true;
}

}  // namespace

void reflexion_text_dialog_box1(Graviel_Job& G) {
  std::optional<Code_Dialog>& d = G.Reflexion_Text_Dialogs.dialog1;
  int& box = G.Reflexion_Text_Dialogs.box;
  if (!d) {
    d.emplace(Reflexion_Text_Dialog_1, "- Reflexion text -");
    box = d->check(G.Menu_State.reflexion_file ? "Write reflexions comments" : "Write reflexions position", G.Reflection_Lists.write_position);
    d->ok_cancel();
  }
  Code_Dialog shown = *d;
  if (!show_kept(*d, shown)) return;
  (G.Menu_State.reflexion_file ? G.Plot_State.indices_hkl.write : G.Reflection_Lists.write_position) = shown.checked(box);
  dessin(G);
}

void reflexion_text_dialog_box_2t_d(Graviel_Job& G) {
  std::optional<Code_Dialog>& d = G.Reflexion_Text_Dialogs.dialog_2t_d;
  int& pos = G.Reflexion_Text_Dialogs.pos;
  int& dd = G.Reflexion_Text_Dialogs.dd;
  if (!d) {
    d.emplace(Reflexion_Text_Dialog_2t_d, "- Reflexion text -");
    pos = d->check("Write reflexions position", G.Reflection_Lists.write_position);
    dd = d->check("Write reflexions d_hkl", G.Reflection_Lists.write_position || G.Settings.peak_search_write_d);
    d->ok_cancel();
  }
  Code_Dialog shown = *d;
  if (!show_kept(*d, shown)) return;
  G.Reflection_Lists.write_position = shown.checked(pos);
  G.Settings.peak_search_write_d = shown.checked(dd);
  dessin(G);
}

void reflexion_text_dialog_box3(Graviel_Job& G, int nb_item) {
  std::optional<Code_Dialog>& d = G.Reflexion_Text_Dialogs.dialog3;
  int& tmp_nb_item = G.Reflexion_Text_Dialogs.tmp_nb_item;
  std::vector<int>& boxes = G.Reflexion_Text_Dialogs.boxes;  // three per phase
  // The phases are those of the count the caller passes (4 per phase and 3 more).
  const int phases = std::max(0, std::min((nb_item - 3) / 4, G.Graviel_Params.write_indices_reflexion.extent(1)));
  if (!d || nb_item != tmp_nb_item) {
    tmp_nb_item = nb_item;
    try {
      if (G.Graviel_Params.Fail_Allocation_Of == "dialog_item") throw std::bad_alloc();
      d.emplace(Reflexion_Text_Dialog_3, "- Reflexion text -");
      const int heading = d->label(" Phase      Write indices     Write position     Write d(A)", true);
      d->use_field_font(heading, G.Text_Fonts.bold_font);
      d->place(heading, 10, 10, 250);
      boxes.clear();
      // One row per phase, 10 units below the one before: its label, then its three boxes each
      // under its heading.
      constexpr int box_x[3] = {70, 145, 220};
      for (int p = 1; p <= phases; ++p) {
        char label[16];
        std::snprintf(label, sizeof label, "%2d: ", p);
        const int y = 10 + 10 * p;
        d->place(d->label(trim(label)), 10, y, 30);
        const bool on[3] = {G.Graviel_Params.write_indices_reflexion(p) != 0, G.Graviel_Params.write_position_reflexion(p) != 0,
                            G.Graviel_Params.write_d_reflexion(p) != 0};
        for (int k = 0; k < 3; ++k) {
          boxes.push_back(d->check("", on[k]));
          d->place(boxes.back(), box_x[k], y, 10);
        }
      }
      d->ok_cancel();
    } catch (const std::bad_alloc&) {
      // The count is already taken, so with the same count the next use would show items that
      // were never made (a read past the store): with none kept it builds them again.
      d.reset();
      boxes.clear();
      G.Plot_State.info_box = push_kit::Message_Box(" >> Allocation problem: dialog_item !", "Graviel message:",
                                                    platform::Buttons_OK, platform::Icon_Exclamation);
      return;
    }
  }
  Code_Dialog shown = *d;
  if (!show_kept(*d, shown)) return;
  bool any_indices = false, any_position = false;
  for (int p = 1; p <= phases && 3 * p <= static_cast<int>(boxes.size()); ++p) {
    const std::size_t b = static_cast<std::size_t>(3 * (p - 1));
    G.Graviel_Params.write_indices_reflexion(p) = shown.checked(boxes[b]);
    G.Graviel_Params.write_position_reflexion(p) = shown.checked(boxes[b + 1]);
    G.Graviel_Params.write_d_reflexion(p) = shown.checked(boxes[b + 2]);
    any_indices = any_indices || G.Graviel_Params.write_indices_reflexion(p);
    any_position = any_position || G.Graviel_Params.write_position_reflexion(p) || G.Graviel_Params.write_d_reflexion(p);
  }
  G.Plot_State.indices_hkl.write = any_indices;
  G.Reflection_Lists.write_position = any_position;
  dessin(G);
}

}  // namespace graviel
