// Loading one data file into the next pattern slot (data_import.h).
#include <algorithm>
#include <cmath>

#include "graviel/links/stop_file.h"
#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/plotfiles/plot_files.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "patterns/ksx_layout_buffer_list.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {

bool silent_mode() { return run_Graviel_by_command_line || run_graviel_by_command_file; }

bool reopen_data_unit(Graviel_Job& G, const std::string& name) {
  G.Data_Import.data_unit.close();
  G.Data_Import.data_unit.clear();
  G.Data_Import.data_unit.open(name, std::ios::binary);
  G.Data_Import.data_line = 0;
  return G.Data_Import.data_unit.is_open();
}

std::string at_line(Graviel_Job& G, const std::string& message) { return message + " (line " + std::to_string(G.Data_Import.data_line) + ")"; }

bool read_line(Graviel_Job& G, std::ifstream& unit, std::string& line, std::size_t max_length) {
  if (&unit == &G.Data_Import.data_unit) ++G.Data_Import.data_line;
  if (!file_units::get_line(unit, line)) {
    line.clear();
    ier = unit.bad() ? 1 : -1;
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_length) line.resize(max_length);
  ier = 0;
  return true;
}

namespace {

bool is_comment(const std::string& raw) {
  const std::string l = adjustl(raw);
  if (trim(l).empty()) return true;
  if (l[0] == '!' || l[0] == '#') return true;
  return l.size() >= 3 && u_case(l.substr(0, 3)) == "REM";
}

void give_back_slot() {
  if (Npat > 0) --Npat;
  if (nb_pattern_to_plot > 0) --nb_pattern_to_plot;
}

}  // namespace

void lecture_lignes_commentaires(Graviel_Job& G, std::ifstream& unit, const std::string& file_name) {
  int count = 0;
  std::string line;
  for (;;) {
    const bool got = read_line(G, unit, line, 132);
    gestion_des_erreurs(G, file_name, std::string("Error reading comment line"));
    if (!Lecture_ok) return;
    if (!got) {
      readers::box(trim(file_name) + " file contains no data !!", "Graviel message:");
      Lecture_ok = false;
      return;
    }
    if (!is_comment(line)) break;
    ++count;
  }
  if (&unit == &G.Data_Import.data_unit) {
    reopen_data_unit(G, trim(file_name));
  } else {
    unit.close();
    unit.clear();
    unit.open(trim(file_name), std::ios::binary);
  }
  for (int k = 0; k < count; ++k) {
    read_line(G, unit, line, 132);
    gestion_des_erreurs(G, file_name, std::string("Error reading comment line"));
    if (!Lecture_ok) return;
  }
}

bool room_for_points(Graviel_Job& G, long long n) {
  if (enlarge_point_arrays(n)) return true;
  increase_maxpoints(G, n);
  return false;
}

void increase_maxpoints(Graviel_Job& G, long long n) {
  // The title names the file, as every message of a bad file does.
  readers::box("! NPTS = " + std::to_string(n) + ". Please increase MaxPoints in \"graviel.set !",
      "Graviel message: " + trim(current_file_name));
  if (log_file) {
    write_log_file(G, " => ! Increase MaxPoints in \"Graviel.set\" to plot all data points !");
    write_log_file(G, " ");
  }
  Lecture_ok = false;
}

void lecture_fichier_tampon() {
  const std::string name = trim(adjustl(current_file_name));
  KSX_Pattern_Layouts::Buffer_Source source;
  std::string reason;
  if (!KSX_Pattern_Layouts::load_file(name, source, reason)) {
    readers::box("! ERROR OPENING THE " + name + " FILE !", "Graviel message:");
    Lecture_ok = false;
    return;
  }
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  const auto list = KSX_Pattern_Layouts::read_buffer_list(source, static_cast<std::size_t>(std::max(MaxCourbes, 0)));
  if (list.title) legend_buf_text = list.title->substr(0, 248);
  int n = 0;
  for (const std::string& listed : list.names) {
    // Names are relative to the folder of the buffer file unless they give their own folder.
    std::string file = KSX_Pattern_Layouts::names_own_folder(listed) ? listed : folder + listed;
    if (file.size() > 256) file.resize(256);
    data_file(++n).name = file;
  }
  nb_pattern_to_plot = n;
  sup_file = n != MaxCourbes;
  if (n == 1) num_file_on_screen = 1;
  fichier_tampon = true;
  Lecture_ok = true;
}

void definition_legendes(Graviel_Job& G) {
  if (G.Data_Import.user_legends) return;
  if (G.Data_Import.x_start > 180.0) {
    data_tof = true;
    data_2theta = false;
    data_energy = false;
  }
  if (data_tof)
    G.Text_Fonts.legend_X.text = legend_tof;
  else if (data_energy)
    G.Text_Fonts.legend_X.text = legend_energy;
  else if (G.Data_Import.single_crystal_prf && G.Data_Import.plot_intensity_stl)
    G.Text_Fonts.legend_X.text = legend_stl;
  else if (G.Data_Import.single_crystal_prf)
    G.Text_Fonts.legend_X.text = legend_F2obs;
  else
    G.Text_Fonts.legend_X.text = legend_2theta;
  if (G.Resolution.fwhm_plot || G.Resolution.irf_plot)
    G.Text_Fonts.legend_Y.text = legend_fwhm;
  else if (G.Data_Import.single_crystal_prf && !G.Data_Import.plot_intensity_stl)
    G.Text_Fonts.legend_Y.text = legend_F2calc;
  else
    G.Text_Fonts.legend_Y.text = legend_intensity;
}

void lecture_fichier(Graviel_Job& G) {
  current_file_name = adjustl(current_file_name);
  const std::string name = trim(current_file_name);
  if (!reopen_data_unit(G, name)) {
    readers::box("! ERROR OPENING THE " + name + " FILE !", "Graviel message:");
    Lecture_ok = false;
    return;
  }
  // Take the slot.
  if (!fichier_tampon) {
    ++Npat;
    ++nb_pattern_to_plot;
    if (nb_pattern_to_plot == 1) num_file_on_screen = 1;
    sup_file = Npat + 2 != MaxCourbes;
  }
  const int slot = Npat;
  if (slot < 1 || slot > MaxCourbes) {
    readers::box("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!", "Graviel Warning!");
    if (!fichier_tampon) give_back_slot();
    Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  G.Data_Import.multi_column = false;
  if (slot == G.Plot_Files.special_pat) {  // a plot file's pattern with one text per point is overwritten
    G.Plot_Files.fichier_gvz_comm = false;
    G.Plot_Files.special_pat = 0;
  }
  data_file(slot).format = Num_file_format;
  data_file(slot).name = name;
  data_file(slot).title.clear();
  Lecture_ok = true;
  const Reading_Box reading;

  lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
  if (!Lecture_ok) {
    give_back_slot();
    G.Data_Import.data_unit.close();
    return;
  }
  if (raw_sigma.extent(1) >= slot) raw_sigma(slot) = 0;

  const int fmt = Num_file_format;
  bool reader_ran = false;
  const int first_slot = slot;
  int tv_code = -1;  // INSTRM code recorded for the pattern; -1 left as it is
  std::string multi_label;
  if (fmt == file_format.XY || fmt == file_format.DIFFAX) {
    lecture_fichier_format1(G);
    reader_ran = true;
  } else if (const int code = instrm_code_of_format(fmt); code != -1) {
    if (fmt == file_format.ISIS && !G.Data_Import.keep_sigmas) {
      // The banks keep their own sigma columns from now on.
      // The flags of the patterns loaded before and pattern 1's sigmas (column 1 holds them
      // again after each load) are kept.
      const int old_columns = sigY.extent(1) >= 1 ? sigY.extent(2) : 0;
      std::vector<Logical> kept_sigma(static_cast<std::size_t>(MaxCourbes) + 1, 0), kept_raw = kept_sigma;
      for (int k = 1; k < slot && k <= sigma.extent(1); ++k) {
        kept_sigma[static_cast<std::size_t>(k)] = sigma(k);
        kept_raw[static_cast<std::size_t>(k)] = raw_sigma(k);
      }
      G.Data_Import.keep_sigmas = true;
      allocate_sigma_arrays(MaxCourbes);
      for (int k = 1; k < slot; ++k) {
        sigma(k) = kept_sigma[static_cast<std::size_t>(k)];
        raw_sigma(k) = kept_raw[static_cast<std::size_t>(k)];
      }
      if (slot > 1 && old_columns >= 1)
        for (int i = 1; i <= nombre_de_points(1) && i <= tmp_sigY.extent(1); ++i) sigY(i, 1) = tmp_sigY(i);
    }
    read_pattern_format(G, fmt);
    reader_ran = true;
    tv_code = code;
  } else if (read_raw_format(G, fmt, name, reader_ran, multi_label)) {
  } else {
    // Readers of the other formats are not part of this program yet: a clear refusal rather
    // than an empty pattern.
    readers::box("! Format " + std::to_string(fmt) + " is not read by this version of Graviel !",
        "Graviel message: " + name);
    Lecture_ok = false;
  }
  G.Data_Import.data_unit.close();
  if (!Lecture_ok) {
    // A multi-bank file that fails gives back every slot it took.
    while (Npat > first_slot) give_back_slot();
    give_back_slot();
    return;
  }
  const int last = Npat;
  if (reader_ran) {
    // Counters and analysers of multi-detector files carry no sigmas.
    const bool no_sigma = G.Data_Import.multi_column || (fmt >= 51 && fmt <= 53);
    for (int k = (G.Data_Import.multi_column || !multi_label.empty() ? 1 : last); k <= last; ++k) {
      if (sigma.extent(1) >= k) sigma(k) = no_sigma ? 0 : 1;
    }
    if (tv_code >= 0 && fmt != file_format.ISIS) TV_format(last) = tv_code;
    if (fmt == file_format.ISIS) G.Pattern_Readers.tof_loaded = true;
    G.Data_Import.raw_data_loaded = fmt != file_format.DIFFAX && !(fmt >= 51 && fmt <= 53);
  }
  // Labels.
  if (G.Data_Import.multi_column) {
    for (int k = 1; k <= last; ++k) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "column %2d", k + 1);
      data_file(k).title = buf;
    }
  } else if (fmt == file_format.ISIS) {
    for (int k = first_slot; k <= last; ++k) data_file(k).title = "BANK_" + std::to_string(k - first_slot + 1);
  } else if (!multi_label.empty()) {
    for (int k = 1; k <= last; ++k) data_file(k).title = multi_label + std::to_string(k);
  } else if (fmt != file_format.SC_9W6) {  // single-crystal scans keep the reader's labels
    std::string bare, folder;
    get_name_directory(name, bare, folder);
    if (fmt == file_format.GSAS && !trim(data_file(last).title).empty()) {
      if (last < 100) data_file(last).title = "BANK_" + std::to_string(last);
    } else {
      data_file(last).title = bare;
    }
  }
  definition_legendes(G);
  if (longueur_d_onde(last) < 1.0E-6) longueur_d_onde(last) = G.Settings.default_wavelength;
  if (Npat == 1 && fmt != file_format.SC_9W6) {
    const int n = nombre_de_points(1);
    for (int i = 1; i <= n && i <= tmp_X.extent(1); ++i) {
      tmp_X(i) = X(i, 1);
      tmp_Y(i) = Y(i, 1);
      tmp_sigY(i) = sigY.extent(1) >= i ? sigY(i, 1) : 0.0;
    }
    G.Data_Import.reference_npts = n;
    G.Data_Import.reference_2theta = data_2theta;
    G.Data_Import.reference_tof = data_tof;
    G.Data_Import.reference_title = G.Text_Fonts.legend_main.text;
    if (num_file_on_screen != 0) {
      G.Data_Import.reference_format = data_file(num_file_on_screen).format;
      G.Data_Import.reference_name = data_file(num_file_on_screen).name;
    }
  } else if (fmt != file_format.ISIS && fmt != file_format.SC_9W6 && G.Data_Import.keep_sigmas && sigma.extent(1) >= Npat && sigma(Npat) && sigY.extent(2) >= Npat) {
    for (int i = 1; i <= nombre_de_points(Npat) && i <= sigY.extent(1); ++i) sigY(i, Npat) = sigY(i, 1);
    for (int i = 1; i <= sigY.extent(1) && i <= tmp_sigY.extent(1); ++i) sigY(i, 1) = tmp_sigY(i);
  }
}

// Puts pattern 1 back from the copies taken when it was loaded (a profile fit borrows the store).
void harvel_file_features(Graviel_Job& G) {
  Npat = 1;
  if (!file_type.SC_9W6) num_file_on_screen = 1;
  nb_pattern_to_plot = num_file_on_screen;
  const int n = std::min(G.Data_Import.reference_npts, std::min(X.extent(1), tmp_X.extent(1)));
  nombre_de_points(1) = n;
  for (int i = 1; i <= n; ++i) {
    X(i, 1) = tmp_X(i);
    Y(i, 1) = tmp_Y(i);
    if (sigY.extent(1) >= i && sigY.extent(2) >= 1) sigY(i, 1) = tmp_sigY(i);
  }
  Lecture_ok = true;
  data_file(1).name = G.Data_Import.reference_name;
  std::string bare, folder;
  get_name_directory(G.Data_Import.reference_name, bare, folder);
  data_file(1).title = bare;
  data_2theta = G.Data_Import.reference_2theta;
  data_tof = G.Data_Import.reference_tof;
  X_space = 1;
  G.Data_Import.raw_data_loaded = true;
  definition_legendes(G);
  G.Text_Fonts.legend_main.text = G.Data_Import.reference_title;
}

}  // namespace graviel
