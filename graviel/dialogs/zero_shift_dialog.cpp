// The 2theta zero-shift dialog (plot_dialogs.h). Kept apart from the other plot dialogs because
// the zero-shift terms live with the calculations.
#include "graviel/calc/calc_state.h"
#include "graviel/calc/conversions.h"
#include "graviel/dialogs/code_dialog.h"
#include "graviel/dialogs/plot_dialogs.h"
#include "graviel/job/graviel_job.h"
#include "graviel/plot/plot_driver.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/plot_state.h"

namespace graviel {

void dessin(Graviel_Job& G);

void dialog_box_zero_shifts(Graviel_Job& G) {
  Code_Dialog d(Zero_Shift_Dialog, "Enter 2theta zero shift values:");
  const int f1 = value_row(d, "Constant zero shift (z1):", G.Data_Import.GLB1);
  const int f8 = value_row(d, "Cos(Theta) dependent shift (z2):", G.Data_Import.GLB8);
  const int f9 = value_row(d, "Sin(Theta) dependent shift (z3):", G.Data_Import.GLB9);
  for (const int field : {f1, f8, f9}) d.use_field_font(field - 1, G.Text_Fonts.bold_font);  // each row's label
  d.ok_cancel();
  if (d.show() != Dialog_OK) return;
  d.fill_empty("0.0", 16);
  // Each field holds 16 characters: a field is empty, and is read, by what they hold. A term
  // typed as NaN or Infinity would make every 2theta value of every loaded pattern not a number
  // or infinite (the user's loaded data destroyed), so it ends the routine before it is stored.
  if (!read_finite(d, f1, G.Data_Import.GLB1) || !read_finite(d, f8, G.Data_Import.GLB8) || !read_finite(d, f9, G.Data_Import.GLB9)) return;
  if (G.Plot_State.data_2theta) {
    for (int i = 1; i <= G.Plot_State.Npat + G.Plot_State.sup && i <= G.Graviel_Params.X.extent(2); ++i)
      for (int j = 1; j <= G.Graviel_Params.nombre_de_points(i); ++j) {
        double s = 0.0;
        decalage_angulaire(G, G.Graviel_Params.X(j, i), s);
        G.Graviel_Params.X(j, i) -= s;
      }
  }
  log_values(G, "Constant 2theta zero shift:", G.Data_Import.GLB1);
  log_values(G, "Cos(Theta) zero shift:", G.Data_Import.GLB8);
  log_values(G, "Sin(Theta) zero shift:", G.Data_Import.GLB9);
  dessin(G);
}

}  // namespace graviel
