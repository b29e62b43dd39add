// Microstructure files (raw_readers.h): one point per reflection of a Williamson-Hall (d*,
// beta*) or average size-strain (beta*/d*^2, (beta*/d*)^2) plot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "graviel/links/stop_file.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "patterns/ksx_layout_microstructure.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr int Mic_Unit = 63;

namespace pl = KSX_Pattern_Layouts;

void set_hkl(int i, int h, int k, int l) {
  if (i > H_ref.extent(1)) return;
  char buf[40];
  std::snprintf(buf, sizeof buf, "(%3d%3d%3d)", h, k, l);
  H_ref(i).hkl = buf;
  H_ref(i).h = h;
  H_ref(i).k = k;
  H_ref(i).l = l;
}

void renew_h_ref() {
  // One record a point, never fewer than the reflections of the store.
  H_ref = ksx::Array<Reflection_Record, 1>(std::max(MaxPoints, MaxRefl));
}

// The points of a parsed file into the slot (in the ASS plot, as beta*/d*2 and (beta*/d*)2 when
// the file holds d* and beta*); false (the load failed) past the store's capacity. The caller
// sets the count once the load holds.
bool store_points(Graviel_Job& G, int slot, const pl::Mic_List& list, bool to_ass) {
  if (!room_for_points(G, static_cast<long long>(list.points.size()))) return false;
  if (list.hkl && H_ref.extent(1) < MaxPoints) renew_h_ref();
  int i = 0;
  for (const pl::Mic_Point& p : list.points) {
    ++i;
    X(i, slot) = to_ass ? p.y / (p.x * p.x) : p.x;
    Y(i, slot) = to_ass ? std::pow(p.y / p.x, 2) : p.y;
    if (list.hkl) set_hkl(i, p.h, p.k, p.l);
  }
  return true;
}

}  // namespace

void lecture_fichier_whp_ass(Graviel_Job& G) {
  const int slot = Npat;
  renew_h_ref();
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Mic_List list;
  pl::Layout_Failure failure;
  const bool read = pl::read_whp_ass(source, list, failure);
  if (!read && failure.code == pl::Failure_Code::Bad_Layout) {
    G.Data_Import.data_line = failure.line;
    readers::box(at_line(G, "!! Erroneous format !!"), "Graviel message: " + readers::file_name());
    Lecture_ok = false;
    return;
  }
  G.Raw_Readers.hkl_columns = list.hkl;
  // Points stored before the fault count against the store's capacity first.
  if (!store_points(G, slot, list, false)) return;
  if (!read) return readers::fail_at(G, failure.line, "");
  nombre_de_points(slot) = static_cast<int>(list.points.size());
  Lecture_ok = true;
}

void lecture_fichier_tvmic(Graviel_Job& G) {
  const int slot = Npat;
  renew_h_ref();
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Mic_List list;
  pl::Layout_Failure failure;
  const bool read = pl::read_tvmic(source, list, failure);
  if (!store_points(G, slot, list, G.Menu_State.ASS_plot)) return;
  if (!read) return readers::fail_at(G, failure.line, "!! Erroneous TVMIC format !!");
  G.Raw_Readers.hkl_columns = true;
  nombre_de_points(slot) = static_cast<int>(list.points.size());
  Lecture_ok = true;
}

void lecture_fichier_ipc(Graviel_Job& G) {
  const int slot = Npat;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Mic_List list;
  pl::Layout_Failure failure;
  const bool read = pl::read_ipc(source, list, failure);
  G.Raw_Readers.hkl_columns = list.hkl;
  if (G.Raw_Readers.hkl_columns) renew_h_ref();
  if (!store_points(G, slot, list, G.Menu_State.ASS_plot)) return;
  if (!read) return readers::fail_at(G, failure.line, "!! Erroneous IPC format !!");
  nombre_de_points(slot) = static_cast<int>(list.points.size());
  Lecture_ok = true;
}

void lecture_mic_file(Graviel_Job& G) {
  const std::string name = readers::file_name();
  if (!reopen_data_unit(G, name)) {
    readers::box("! ERROR OPENING THE " + name + " FILE !", "Graviel message: ");
    Lecture_ok = false;
    return;
  }
  const Reading_Box reading;
  if (!fichier_tampon) {
    ++Npat;
    ++nb_pattern_to_plot;
    if (nb_pattern_to_plot == 1) num_file_on_screen = 1;
    sup_file = Npat != MaxCourbes;
  }
  auto give_back = [&]() {
    if (Npat > 0) --Npat;
    if (nb_pattern_to_plot > 0) --nb_pattern_to_plot;
  };
  const int slot = Npat;
  if (slot < 1 || slot > MaxCourbes) {
    readers::box("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!", "Graviel Warning!");
    give_back();
    Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  const int fmt = Num_file_format;
  data_file(slot).format = fmt;
  data_file(slot).name = name;
  Lecture_ok = true;
  lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
  if (Lecture_ok) {
    if (fmt == MIC_format.TVMIC) lecture_fichier_tvmic(G);
    else if (fmt == MIC_format.IPC) lecture_fichier_ipc(G);
    else lecture_fichier_whp_ass(G);
  }
  if (sigma.extent(1) >= slot) sigma(slot) = 0;
  G.Data_Import.raw_data_loaded = false;
  X_space = 0;
  G.Data_Import.data_unit.close();
  if (!Lecture_ok) {
    give_back();
    return;
  }
  file_type.MIC = true;
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  data_file(slot).title = bare;
  if (!G.Data_Import.user_legends) {
    if (fmt == MIC_format.WHP || (fmt != MIC_format.ASS && G.Menu_State.WHP_plot)) {
      G.Text_Fonts.legend_X.text = WHP_X_legende;
      G.Text_Fonts.legend_Y.text = WHP_Y_legende;
    } else if (fmt == MIC_format.ASS || G.Menu_State.ASS_plot) {
      G.Text_Fonts.legend_X.text = ASS_X_legende;
      G.Text_Fonts.legend_Y.text = ASS_Y_legende;
    }
  }
}

void change_from_whp_to_ass(Graviel_Job& G) {
  for (int p = 1; p <= Npat; ++p)
    for (int i = 1; i <= nombre_de_points(p); ++i) {
      const double x = X(i, p), y = Y(i, p);
      if (std::fabs(x) < pl::Mic_Store_Eps) continue;  // no plot point at d* = 0
      X(i, p) = y / (x * x);
      Y(i, p) = (y / x) * (y / x);
    }
  G.Text_Fonts.legend_X.text = ASS_X_legende;
  G.Text_Fonts.legend_Y.text = ASS_Y_legende;
}

void change_from_ass_to_whp(Graviel_Job& G) {
  for (int p = 1; p <= Npat; ++p)
    for (int i = 1; i <= nombre_de_points(p); ++i) {
      const double x = X(i, p), y = Y(i, p);
      if (std::fabs(x) < pl::Mic_Store_Eps) continue;
      X(i, p) = std::sqrt(std::fabs(y)) / x;
      Y(i, p) = y / x;
    }
  G.Text_Fonts.legend_X.text = WHP_X_legende;
  G.Text_Fonts.legend_Y.text = WHP_Y_legende;
}

void save_as_mic_file(Graviel_Job& G) {
  if (!G.Menu_State.WHP_plot && !G.Menu_State.ASS_plot) {
    readers::box("! Select the Williamson Hall or the Average Size-Strain plot first !", "Graviel message: ");
    return;
  }
  const std::optional<std::string> chosen =
      G.Menu_State.WHP_plot ? push_kit::Save_File_Dialog("Save data as a file for a Williamson Hall plot", "*.WHP", G.Data_Import.current_folder)
               : push_kit::Save_File_Dialog("Save data as a file for a Average Size-Strain plot", "*.ASS", G.Data_Import.current_folder);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, G.Data_Import.current_folder);
  const int a = num_file_on_screen;
  if (a < 1 || a > Npat) return;
  if (file_units::open(Mic_Unit, *chosen, file_units::Mode::Replace) != file_units::IO_OK) {
    readers::box(" => Error writing file: " + *chosen + " (" + file_units::failure_reason(Mic_Unit) + ")", "Graviel message: ");
    return;
  }
  file_units::write_line(Mic_Unit, "! data file: " + trim(data_file(a).title));
  file_units::write_line(Mic_Unit, G.Menu_State.WHP_plot ? "! beta_star (A-1) = f[d_star(A-1)]"
                                            : "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]");
  file_units::write_line(Mic_Unit, "!" + std::string(64, '-'));
  for (int i = nombre_de_points(a); i >= 1; --i) {
    std::string l = "  " + fixfmt::F(X(i, a), 12, 5) + "  " + fixfmt::F(Y(i, a), 12, 5);
    if (G.Raw_Readers.hkl_columns && i <= H_ref.extent(1) && H_ref(i).hkl.size() >= 2)
      l += "     " + H_ref(i).hkl.substr(1, H_ref(i).hkl.size() - 2);
    file_units::write_line(Mic_Unit, l);
  }
  if (file_units::close(Mic_Unit) != file_units::IO_OK)
    readers::box(" => Error writing file: " + *chosen + " (" + file_units::failure_reason(Mic_Unit) + ")", "Graviel message: ");
}

}  // namespace graviel
