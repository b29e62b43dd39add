// Dialogs of the texts around the plot (legend_dialogs.h).
#include "graviel/dialogs/legend_dialogs.h"

#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/dialogs/code_dialog.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "graviel/base/dialog_builder.h"
#include "graviel/job/graviel_job.h"

namespace graviel {
namespace {

void warning(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel WARNING !", platform::Buttons_OK, platform::Icon_Exclamation);
}

}  // namespace

void dialog_box_legende(Graviel_Job& G) {
  Code_Dialog d(Legend_Text_Dialog, "Enter plot legend:");
  d.use_font(G.Text_Fonts.dialog_box_font);
  Legend_Record* records[3] = {&G.Text_Fonts.legend_X, &G.Text_Fonts.legend_Y, &G.Text_Fonts.legend_main};
  const char* labels[3] = {"X legend:", "Y legend:", "Main title:"};
  int fields[3];
  for (int k = 0; k < 3; ++k) {
    d.label(labels[k]);
    fields[k] = d.edit(fixfmt::trimmed(records[k]->text), 256);
  }
  d.ok_cancel();
  G.Legend_Dialogs.change_legende = d.show() == Dialog_OK;
  if (!G.Legend_Dialogs.change_legende) return;
  // The fields hold 256 characters, the length of a legend text.
  for (int k = 0; k < 3; ++k) records[k]->text = fixfmt::trimmed(d.text(fields[k]).substr(0, 256));
  if (!G.Plot_State.log_file) return;
  const char* logs[3] = {". legend on X: ", ". legend on Y: ", ". main legend: "};
  for (int k = 0; k < 3; ++k) write_log_file(G, std::string(10, ' ') + logs[k] + trim(records[k]->text));
}

void select_legends_positions(Graviel_Job& G) {
  Code_Dialog d(Legend_Positions_Dialog, "Enter positions and rotation values:");
  d.use_font(G.Text_Fonts.dialog_box_font);
  // A grid: the column headings over the three columns of fields, a row per record with its
  // label at the left.
  constexpr int Top = 10, Row = 16, Label_X = 10, Label_Width = 70, Column_X = 85, Column = 90;
  const char* heads[3] = {"X position [0.-1.]:", "Y position [0.-1.]:", "Rotation [0.-360.]:"};
  for (int c = 0; c < 3; ++c) d.place(d.label(heads[c]), Column_X + Column * c, Top, Column - 5);
  Legend_Record* records[4] = {&G.Text_Fonts.legend_X, &G.Text_Fonts.legend_Y, &G.Text_Fonts.legend_main, &G.Text_Fonts.legend_filename};
  const char* rows[4] = {"X legend:", "Y legend:", "Main legend:", "Files names:"};
  int fields[4][3];
  for (int r = 0; r < 4; ++r) {
    const int y = Top + Row * (r + 1);
    const int label = d.label(rows[r], true);
    d.use_field_font(label, G.Text_Fonts.bold_font);
    d.place(label, Label_X, y, Label_Width);
    const double values[3] = {records[r]->position_X, records[r]->position_Y, records[r]->rotation};
    for (int c = 0; c < 3; ++c) {
      fields[r][c] = d.edit(number_text(values[c]));
      d.place(fields[r][c], Column_X + Column * c, y, Column - 5);
    }
  }
  d.ok_cancel();
  G.Plot_State.click_on_ok = false;
  if (d.show() != Dialog_OK) return;
  const char* const x_range = "!! X position in the 0. - 1. range !!";
  const char* const y_range = "!! Y position in the 0. - 1. range !!";
  // The message of each row's rotation, as the program words them.
  const char* rotation_text[4] = {"!! Rotation value 0. - 360. range !!", "!! Rotation value in the 0. - 360. range !!",
                                  "!! Rotation in the 0. - 360. range !!", "!! Rotation in the 0. - 360. range !!"};
  // Each field holds 16 characters.
  for (int r = 0; r < 4; ++r) {
    Legend_Record& rec = *records[r];
    double v = 0.0;
    if (!d.read(fields[r][0], v, 16)) return;
    // Only a value within its range is accepted: one that is not a number (the reads take NaN)
    // lies in none and is refused with the row's message.
    if (!(r == 2 ? v <= 1.0 : (v >= 0.0 && v <= 1.0))) return warning(G, r == 2 ? "!! X < 1. !!" : x_range);
    rec.position_X = v;
    if (!d.read(fields[r][1], v, 16)) return;
    if (!(v >= 0.0 && v <= 1.0)) return warning(G, y_range);
    rec.position_Y = v;
    if (!d.read(fields[r][2], v, 16)) return;
    if (!(v >= 0.0 && v <= 360.0)) return warning(G, rotation_text[r]);
    rec.rotation = v;
    if (r == 2 && rec.position_X < 0.0 && rec.rotation > G.Plot_State.eps)
      return warning(G, "!! Centered format and non zero rotation value are incompatible !!");
  }
  // The fonts again, the same faces at the new angles.
  G.Text_Fonts.legend_main.font.angle = G.Text_Fonts.legend_main.rotation;
  G.Text_Fonts.legend_X.font.angle = G.Text_Fonts.legend_X.rotation;
  G.Text_Fonts.symbol_font.angle = G.Text_Fonts.legend_X.rotation;
  G.Text_Fonts.legend_Y.font.angle = G.Text_Fonts.legend_Y.rotation;
  G.Text_Fonts.legend_filename.font.angle = G.Text_Fonts.legend_filename.rotation;
  G.Plot_State.click_on_ok = true;
  if (!G.Plot_State.log_file) return;
  const char* logs[4] = {" X legend:       ", " Y legend:       ", " Main legend:    ", " files names:    "};
  for (int r = 0; r < 4; ++r)
    write_log_file(G, std::string(logs[r]) + fixfmt::F(records[r]->position_X, 6, 3) + fixfmt::F(records[r]->position_Y, 6, 3) +
                          fixfmt::F(records[r]->rotation, 5, 1));
}

}  // namespace graviel
