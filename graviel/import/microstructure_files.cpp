// Microstructure files (raw_readers.h): one point per reflection of a Williamson-Hall (d*,
// beta*) or average size-strain (beta*/d*^2, (beta*/d*)^2) plot.
#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/import/reading_box.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "patterns/ksx_layout_microstructure.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Mic_Unit = 63;

namespace pl = KSX_Pattern_Layouts;

void set_hkl(graviel::Graviel_Job& G, int i, int h, int k, int l) {
  if (i > G.Graviel_Params.H_ref.extent(1)) return;
  G.Graviel_Params.H_ref(i).hkl = readers::hkl_label({h, k, l});
  G.Graviel_Params.H_ref(i).h = h;
  G.Graviel_Params.H_ref(i).k = k;
  G.Graviel_Params.H_ref(i).l = l;
}

void renew_h_ref(graviel::Graviel_Job& G) {
  // One record a point, but never fewer than the store's reflection count MaxRefl: a result file
  // loaded later grows the records only past that count, and would write its reflections past
  // the end of fewer records.
  G.Graviel_Params.H_ref = ksx::Array<Reflection_Record, 1>(std::max(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxRefl));
}

// The points of a parsed file into the slot (in the ASS plot, as beta*/d*2 and (beta*/d*)2 when
// the file holds d* and beta*); false (the load failed) past the store's capacity. The caller
// sets the count once the load holds.
bool store_points(Graviel_Job& G, int slot, const pl::Mic_List& list, bool to_ass) {
  if (!below_capacity(G, static_cast<long long>(list.points.size()))) {
    G.Graviel_Params.nombre_de_points(slot) = G.Graviel_Params.MaxPoints;
    return false;
  }
  if (list.hkl && G.Graviel_Params.H_ref.extent(1) < G.Graviel_Params.MaxPoints) renew_h_ref(G);
  int i = 0;
  for (const pl::Mic_Point& p : list.points) {
    ++i;
    G.Graviel_Params.X(i, slot) = to_ass ? p.y / (p.x * p.x) : p.x;
    G.Graviel_Params.Y(i, slot) = to_ass ? std::pow(p.y / p.x, 2) : p.y;
    if (list.hkl) set_hkl(G, i, p.h, p.k, p.l);
  }
  return true;
}

}  // namespace

void lecture_fichier_whp_ass(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  renew_h_ref(G);
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  // The first line's columns, counted as the program counts a line's columns (which warns of an
  // item "-NaN"); the data are read from the line after the comments on, by that count.
  int columns = 0, first_line = source.line_number() + 1;
  std::string_view first;
  if (source.next(first)) {
    first_line = source.line_number();
    nombre_de_colonnes(G, std::string(first.substr(0, 132)), columns);
    source.back();
  }
  pl::Mic_List list;
  pl::Layout_Failure failure;
  bool read = false;
  if (columns != 2 && columns != 5) {
    failure.code = pl::Failure_Code::Bad_Layout;
    failure.line = first_line;
  } else {
    read = pl::read_whp_ass_points(source, static_cast<std::size_t>(columns), list, failure);
  }
  if (!read && failure.code == pl::Failure_Code::Bad_Layout) {
    G.Data_Import.data_line = failure.line;
    // The box's own title; the line and the file go below its text.
    readers::box(G, at_line(G, "!! Erroneous format !!") + "\n" + readers::file_name(G), "Graviel message: ");
    G.Plot_State.Lecture_ok = false;
    return;
  }
  G.Raw_Readers.hkl_columns = list.hkl;
  // Points stored before the fault count against the store's capacity first.
  if (!store_points(G, slot, list, false)) return;
  if (!read) return readers::fail_at(G, failure.line, "");
  G.Graviel_Params.nombre_de_points(slot) = static_cast<int>(list.points.size());
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_tvmic(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  renew_h_ref(G);
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Mic_List list;
  pl::Layout_Failure failure;
  const bool read = pl::read_tvmic(source, list, failure);
  if (!store_points(G, slot, list, G.Menu_State.ASS_plot)) return;
  if (!read) return readers::fail_at(G, failure.line, "!! Erroneous TVMIC format !!");
  G.Raw_Readers.hkl_columns = true;
  G.Graviel_Params.nombre_de_points(slot) = static_cast<int>(list.points.size());
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_ipc(Graviel_Job& G) {
  const int slot = G.Plot_State.Npat;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Mic_List list;
  pl::Layout_Failure failure;
  const bool read = pl::read_ipc(source, list, failure);
  G.Raw_Readers.hkl_columns = list.hkl;
  if (G.Raw_Readers.hkl_columns) renew_h_ref(G);
  if (!store_points(G, slot, list, G.Menu_State.ASS_plot)) return;
  if (!read) return readers::fail_at(G, failure.line, "!! Erroneous IPC format !!");
  G.Graviel_Params.nombre_de_points(slot) = static_cast<int>(list.points.size());
  G.Plot_State.Lecture_ok = true;
}

void lecture_mic_file(Graviel_Job& G) {
  const std::string name = readers::file_name(G);
  if (!reopen_data_unit(G, name)) {
    readers::box(G, "! ERROR OPENING THE " + name + " FILE !", "Graviel message: ");
    G.Plot_State.Lecture_ok = false;
    return;
  }
  if (!G.Plot_State.fichier_tampon) {
    ++G.Plot_State.Npat;
    ++G.Plot_State.nb_pattern_to_plot;
    if (G.Plot_State.nb_pattern_to_plot == 1) G.Plot_State.num_file_on_screen = 1;
    G.Plot_State.sup_file = G.Plot_State.Npat != G.Graviel_Params.MaxCourbes;
  }
  auto give_back = [&]() {
    if (G.Plot_State.Npat > 0) --G.Plot_State.Npat;
    if (G.Plot_State.nb_pattern_to_plot > 0) --G.Plot_State.nb_pattern_to_plot;
  };
  const int slot = G.Plot_State.Npat;
  // A slot beyond the store is refused: the reader would write past the pattern arrays.
  if (slot < 1 || slot > G.Graviel_Params.MaxCourbes) {
    readers::box(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!", "Graviel Warning!");
    give_back();
    G.Plot_State.Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  const int fmt = G.Plot_State.Num_file_format;
  G.Graviel_Params.data_file(slot).format = fmt;
  G.Graviel_Params.data_file(slot).name = name;
  G.Plot_State.sup = 0;  // no derived curve follows the microstructure patterns
  // Shown unless the program runs from its command line or a command file; a failed load leaves
  // the box as it stands.
  const Reading_Box reading(G, false, !silent_mode(G));
  G.Plot_State.Lecture_ok = true;
  lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
  // The reader runs also when the comment lines end the file: a .mic or IPC file of comments
  // alone then loads as a pattern of no point, a WHP or ASS file fails its first-line test.
  if (fmt == G.Plot_State.MIC_format.TVMIC) lecture_fichier_tvmic(G);
  else if (fmt == G.Plot_State.MIC_format.IPC) lecture_fichier_ipc(G);
  else lecture_fichier_whp_ass(G);
  if (G.Graviel_Params.sigma.extent(1) >= slot) G.Graviel_Params.sigma(slot) = 0;
  G.Data_Import.raw_data_loaded = false;
  G.Plot_State.X_space = 0;
  G.Data_Import.data_unit.close();
  if (!G.Plot_State.Lecture_ok) {
    give_back();
    return;
  }
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  G.Graviel_Params.data_file(slot).title = bare;
  if (!G.Data_Import.user_legends) {
    if (fmt == G.Plot_State.MIC_format.WHP || (fmt != G.Plot_State.MIC_format.ASS && G.Menu_State.WHP_plot)) {
      G.Text_Fonts.legend_X.text = G.Plot_State.WHP_X_legende;
      G.Text_Fonts.legend_Y.text = G.Plot_State.WHP_Y_legende;
    } else if (fmt == G.Plot_State.MIC_format.ASS || G.Menu_State.ASS_plot) {
      G.Text_Fonts.legend_X.text = G.Plot_State.ASS_X_legende;
      G.Text_Fonts.legend_Y.text = G.Plot_State.ASS_Y_legende;
    }
  }
}

void change_from_whp_to_ass(Graviel_Job& G) {
  for (int p = 1; p <= G.Plot_State.Npat; ++p)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
      const double x = G.Graviel_Params.X(i, p), y = G.Graviel_Params.Y(i, p);
      if (std::fabs(x) < pl::Mic_Store_Eps) continue;  // no plot point at d* = 0
      G.Graviel_Params.X(i, p) = y / (x * x);
      G.Graviel_Params.Y(i, p) = (y / x) * (y / x);
    }
  G.Text_Fonts.legend_X.text = G.Plot_State.ASS_X_legende;
  G.Text_Fonts.legend_Y.text = G.Plot_State.ASS_Y_legende;
}

void change_from_ass_to_whp(Graviel_Job& G) {
  for (int p = 1; p <= G.Plot_State.Npat; ++p)
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
      const double x = G.Graviel_Params.X(i, p), y = G.Graviel_Params.Y(i, p);
      if (std::fabs(x) < pl::Mic_Store_Eps) continue;
      // The root of |y|: a negative (beta*/d*)2 of a hand-made ASS file would give NaN points.
      G.Graviel_Params.X(i, p) = std::sqrt(std::fabs(y)) / x;
      G.Graviel_Params.Y(i, p) = y / x;
    }
  G.Text_Fonts.legend_X.text = G.Plot_State.WHP_X_legende;
  G.Text_Fonts.legend_Y.text = G.Plot_State.WHP_Y_legende;
}

void save_as_mic_file(Graviel_Job& G) {
  if (!G.Menu_State.WHP_plot && !G.Menu_State.ASS_plot) {
    readers::box(G, "! Select the Williamson Hall or the Average Size-Strain plot first !", "Graviel message: ");
    return;
  }
  const std::optional<std::string> chosen =
      G.Menu_State.WHP_plot ? push_kit::Save_File_Dialog("Save data as a file for a Williamson Hall plot", "*.WHP", G.Data_Import.current_folder)
               : push_kit::Save_File_Dialog("Save data as a file for a Average Size-Strain plot", "*.ASS", G.Data_Import.current_folder);
  if (!chosen) return;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Data_Import.current_folder);
  const int a = G.Plot_State.num_file_on_screen;
  // With no pattern on screen the number is 0, which is no slot of the store: writing it would
  // read outside the arrays. A number past the patterns read is still a slot and is written.
  if (a < 1 || a > G.Graviel_Params.nombre_de_points.extent(1)) return;
  // A file that cannot be opened or written is told in a box: without it the command would log
  // the data as saved while no file, or a cut one, was written (a failure reported as success).
  if (open_output_unit(G, Mic_Unit, *chosen, file_units::Mode::Replace) != file_units::IO_OK) {
    readers::box(G, " => Error writing file: " + *chosen + " (" + output_failure_reason(G, Mic_Unit) + ")", "Graviel message: ");
    return;
  }
  file_units::write_line(Mic_Unit, "! data file: " + trim(G.Graviel_Params.data_file(a).title));
  file_units::write_line(Mic_Unit, G.Menu_State.WHP_plot ? "! beta_star (A-1) = f[d_star(A-1)]"
                                            : "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]");
  file_units::write_line(Mic_Unit, "!" + std::string(64, '-'));
  for (int i = G.Graviel_Params.nombre_de_points(a); i >= 1; --i) {
    std::string l = "  " + fixfmt::F(G.Graviel_Params.X(i, a), 12, 5) + "  " + fixfmt::F(G.Graviel_Params.Y(i, a), 12, 5);
    if (G.Raw_Readers.hkl_columns && i <= G.Graviel_Params.H_ref.extent(1) && G.Graviel_Params.H_ref(i).hkl.size() >= 2)
      l += "     " + G.Graviel_Params.H_ref(i).hkl.substr(1, G.Graviel_Params.H_ref(i).hkl.size() - 2);
    file_units::write_line(Mic_Unit, l);
  }
  if (file_units::close(Mic_Unit) != file_units::IO_OK)
    readers::box(G, " => Error writing file: " + *chosen + " (" + output_failure_reason(G, Mic_Unit) + ")", "Graviel message: ");
}

}  // namespace graviel
