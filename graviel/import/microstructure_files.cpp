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
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "lib/text/file_units.h"
#include "lib/text/fixed_format.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr double Store_Eps = 1.0E-6;
constexpr int Mic_Unit = 63;

void read_error(const std::string& message) {
  ier = 1;
  gestion_des_erreurs(readers::file_name(), at_line(message));
}

void set_hkl(int i, int h, int k, int l) {
  if (i > H_ref.extent(1)) return;
  char buf[32];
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

// The point i of the slot; false (the load failed) past the store's capacity.
bool store_point(int i, int slot, double x, double y) {
  if (i > MaxPoints) {
    nombre_de_points(slot) = MaxPoints;
    increase_maxpoints(MaxPoints + 1);
    return false;
  }
  X(i, slot) = x;
  Y(i, slot) = y;
  return true;
}

// Fixed field with implied decimals when it has no decimal point; blank reads as 0.
std::optional<double> fixed_field(const std::string& line, int column, int width, int decimals) {
  if (column - 1 >= static_cast<int>(line.size())) return 0.0;
  const std::string f = trim(adjustl(line.substr(static_cast<std::size_t>(column - 1), static_cast<std::size_t>(width))));
  if (f.empty()) return 0.0;
  const std::optional<double> v = read_real(f);
  if (!v || f.find('.') != std::string::npos || f.find_first_of("eEdD") != std::string::npos) return v;
  return *v / std::pow(10.0, decimals);
}

}  // namespace

void lecture_fichier_whp_ass() {
  const int slot = Npat;
  renew_h_ref();
  std::string line;
  const std::streampos start = data_unit.tellg();
  const int start_line = data_line;
  read_line(data_unit, line, 132);
  const int cols = static_cast<int>(free_items(line).size());
  if (cols != 2 && cols != 5) {
    readers::box(at_line("!! Erroneous format !!"), "Graviel message: " + readers::file_name());
    Lecture_ok = false;
    return;
  }
  hkl_columns = cols == 5;
  data_unit.clear();
  data_unit.seekg(start);
  data_line = start_line;
  int i = 0;
  while (read_line(data_unit, line, 132)) {
    const std::string l = adjustl(line);
    if (trim(l).empty() || l[0] == '!' || l[0] == '#') continue;
    std::vector<double> v;
    if (!read_numbers(l, cols, v)) {
      read_error("");
      return;
    }
    if (!store_point(++i, slot, v[0], v[1])) return;
    if (hkl_columns) set_hkl(i, static_cast<int>(std::lround(v[2])), static_cast<int>(std::lround(v[3])),
                             static_cast<int>(std::lround(v[4])));
  }
  nombre_de_points(slot) = i;
  Lecture_ok = true;
}

void lecture_fichier_tvmic() {
  const int slot = Npat;
  renew_h_ref();
  std::string line;
  int i = 0;
  while (read_line(data_unit, line, 256)) {
    const auto s = fixed_field(line, 1, 10, 4), beta = fixed_field(line, 71, 10, 4);
    const auto h = fixed_field(line, 111, 6, 0), k = fixed_field(line, 117, 6, 0), l = fixed_field(line, 123, 6, 0);
    if (!s || !beta || !h || !k || !l) {
      read_error("!! Erroneous TVMIC format !!");
      return;
    }
    if (*s < Store_Eps) break;
    const double x = ASS_plot ? *beta / (*s * *s) : *s;
    const double y = ASS_plot ? std::pow(*beta / *s, 2) : *beta;
    if (!store_point(++i, slot, x, y)) return;
    set_hkl(i, static_cast<int>(std::lround(*h)), static_cast<int>(std::lround(*k)), static_cast<int>(std::lround(*l)));
  }
  hkl_columns = true;
  nombre_de_points(slot) = i;
  Lecture_ok = true;
}

void lecture_fichier_ipc() {
  const int slot = Npat;
  std::string line;
  const std::streampos start = data_unit.tellg();
  const int start_line = data_line;
  if (!read_line(data_unit, line, 256) && ier > 0) {
    read_error("Problem !");
    return;
  }
  hkl_columns = free_items(line).size() == 22;
  if (hkl_columns) renew_h_ref();
  data_unit.clear();
  data_unit.seekg(start);
  data_line = start_line;
  const int want = hkl_columns ? 22 : 19;
  int i = 0;
  while (read_line(data_unit, line, 256)) {
    if (trim(line).empty()) break;
    const std::vector<std::string> items = free_items(line);
    if (static_cast<int>(items.size()) < want) break;
    std::vector<double> v;
    for (int k = 0; k < want; ++k) {
      const std::optional<double> r = read_real(items[static_cast<std::size_t>(k)]);
      if (!r) {
        read_error("!! Erroneous IPC format !!");
        return;
      }
      v.push_back(*r);
    }
    const double d = v[1], beta = v[14];
    if (d < Store_Eps) break;
    const double x = ASS_plot ? beta / (d * d) : d;
    const double y = ASS_plot ? std::pow(beta / d, 2) : beta;
    if (!store_point(++i, slot, x, y)) return;
    if (hkl_columns) set_hkl(i, static_cast<int>(std::lround(v[19])), static_cast<int>(std::lround(v[20])),
                             static_cast<int>(std::lround(v[21])));
  }
  nombre_de_points(slot) = i;
  Lecture_ok = true;
}

void lecture_mic_file() {
  const std::string name = readers::file_name();
  if (!reopen_data_unit(name)) {
    readers::box("! ERROR OPENING THE " + name + " FILE !", "Graviel message: ");
    Lecture_ok = false;
    return;
  }
  const Reading_Box reading;
  if (!fichier_tampon) {
    ++Npat;
    ++nb_pattern_to_plot;
    if (nb_pattern_to_plot == 1) num_file_on_screen = 1;
    extra_slot_free = Npat != MaxCourbes;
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
    data_unit.close();
    return;
  }
  const int fmt = Num_file_format;
  data_file(slot).format = fmt;
  data_file(slot).name = name;
  Lecture_ok = true;
  lecture_lignes_commentaires(data_unit, name);
  if (Lecture_ok) {
    if (fmt == MIC_format.TVMIC) lecture_fichier_tvmic();
    else if (fmt == MIC_format.IPC) lecture_fichier_ipc();
    else lecture_fichier_whp_ass();
  }
  if (sigma.extent(1) >= slot) sigma(slot) = 0;
  raw_data_loaded = false;
  X_space = 0;
  data_unit.close();
  if (!Lecture_ok) {
    give_back();
    return;
  }
  file_type.MIC = true;
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  data_file(slot).title = bare;
  if (!user_legends) {
    if (fmt == MIC_format.WHP || (fmt != MIC_format.ASS && WHP_plot)) {
      x_label = WHP_X_legende;
      y_label = WHP_Y_legende;
    } else if (fmt == MIC_format.ASS || ASS_plot) {
      x_label = ASS_X_legende;
      y_label = ASS_Y_legende;
    }
  }
}

void change_from_whp_to_ass() {
  for (int p = 1; p <= Npat; ++p)
    for (int i = 1; i <= nombre_de_points(p); ++i) {
      const double x = X(i, p), y = Y(i, p);
      if (std::fabs(x) < Store_Eps) continue;  // no plot point at d* = 0
      X(i, p) = y / (x * x);
      Y(i, p) = (y / x) * (y / x);
    }
  x_label = ASS_X_legende;
  y_label = ASS_Y_legende;
}

void change_from_ass_to_whp() {
  for (int p = 1; p <= Npat; ++p)
    for (int i = 1; i <= nombre_de_points(p); ++i) {
      const double x = X(i, p), y = Y(i, p);
      if (std::fabs(x) < Store_Eps) continue;
      X(i, p) = std::sqrt(std::fabs(y)) / x;
      Y(i, p) = y / x;
    }
  x_label = WHP_X_legende;
  y_label = WHP_Y_legende;
}

void save_as_mic_file() {
  if (!WHP_plot && !ASS_plot) {
    readers::box("! Select the Williamson Hall or the Average Size-Strain plot first !", "Graviel message: ");
    return;
  }
  const std::optional<std::string> chosen =
      WHP_plot ? push_kit::Save_File_Dialog("Save data as a file for a Williamson Hall plot", "*.WHP", current_folder)
               : push_kit::Save_File_Dialog("Save data as a file for a Average Size-Strain plot", "*.ASS", current_folder);
  if (!chosen) return;
  std::string bare;
  get_name_directory(*chosen, bare, current_folder);
  const int a = num_file_on_screen;
  if (a < 1 || a > Npat) return;
  if (file_units::open(Mic_Unit, *chosen, file_units::Mode::Replace) != file_units::IO_OK) {
    readers::box(" => Error writing file: " + *chosen + " (" + file_units::failure_reason() + ")", "Graviel message: ");
    return;
  }
  file_units::write_line(Mic_Unit, "! data file: " + trim(data_file(a).title));
  file_units::write_line(Mic_Unit, WHP_plot ? "! beta_star (A-1) = f[d_star(A-1)]"
                                            : "! (beta_star / d_star)**2) = f[beta_star / (d_star**2)]");
  file_units::write_line(Mic_Unit, "!" + std::string(64, '-'));
  for (int i = nombre_de_points(a); i >= 1; --i) {
    std::string l = "  " + fixfmt::F(X(i, a), 12, 5) + "  " + fixfmt::F(Y(i, a), 12, 5);
    if (hkl_columns && i <= H_ref.extent(1) && H_ref(i).hkl.size() >= 2)
      l += "     " + H_ref(i).hkl.substr(1, H_ref(i).hkl.size() - 2);
    file_units::write_line(Mic_Unit, l);
  }
  if (file_units::close(Mic_Unit) != file_units::IO_OK)
    readers::box(" => Error writing file: " + *chosen + " (" + file_units::failure_reason() + ")", "Graviel message: ");
}

}  // namespace graviel
