// Loading one data file into the next pattern slot (data_import.h).
#include <algorithm>
#include <cmath>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/import/reading_box.h"
#include "patterns/ksx_layout_buffer_list.h"
#include "text/text_lines.h"

namespace graviel {

bool silent_mode(Graviel_Job& G) { return G.Plot_State.run_Graviel_by_command_line || G.Plot_State.run_graviel_by_command_file; }

bool reopen_data_unit(Graviel_Job& G, const std::string& name) {
  G.Data_Import.data_unit.close();
  G.Data_Import.data_unit.clear();
  G.Data_Import.data_unit.open(name, std::ios::binary);
  G.Data_Import.data_line = 0;
  return G.Data_Import.data_unit.is_open();
}

// The message, then the line of the file on a line of its own (the message itself is kept whole).
std::string at_line(Graviel_Job& G, const std::string& message) { return message + "\n(line " + std::to_string(G.Data_Import.data_line) + ")"; }

bool read_line(Graviel_Job& G, std::ifstream& unit, std::string& line, std::size_t max_length) {
  if (&unit == &G.Data_Import.data_unit) ++G.Data_Import.data_line;
  if (!file_units::get_line(unit, line)) {
    line.clear();
    G.Plot_State.ier = unit.bad() ? 1 : -1;
    return false;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > max_length) line.resize(max_length);
  G.Plot_State.ier = 0;
  return true;
}

namespace {

bool is_comment(const std::string& raw) {
  const std::string l = adjustl(raw);
  if (trim(l).empty()) return true;
  if (l[0] == '!' || l[0] == '#') return true;
  return l.size() >= 3 && u_case(l.substr(0, 3)) == "REM";
}

void give_back_slot(graviel::Graviel_Job& G) {
  if (G.Plot_State.Npat > 0) --G.Plot_State.Npat;
  if (G.Plot_State.nb_pattern_to_plot > 0) --G.Plot_State.nb_pattern_to_plot;
}

}  // namespace

void lecture_lignes_commentaires(Graviel_Job& G, std::ifstream& unit, const std::string& file_name) {
  int count = 0;
  std::string line;
  for (;;) {
    const bool got = read_line(G, unit, line, 132);
    gestion_des_erreurs(G, file_name, std::string("Error reading comment line"));
    if (!G.Plot_State.Lecture_ok) return;
    if (!got) {
      readers::box(G, trim(file_name) + " file contains no data !!", "Graviel message:");
      G.Plot_State.Lecture_ok = false;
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
    if (!G.Plot_State.Lecture_ok) return;
  }
}

bool room_for_points(Graviel_Job& G, long long n) {
  if (n <= G.Graviel_Params.MaxPoints) return true;
  const int slot = G.Plot_State.Npat;
  if (slot >= 1 && slot <= G.Graviel_Params.nombre_de_points.extent(1))
    G.Graviel_Params.nombre_de_points(slot) = G.Graviel_Params.MaxPoints;
  increase_maxpoints(G, G.Graviel_Params.MaxPoints);
  return false;
}

bool below_capacity(Graviel_Job& G, long long n) {
  if (n < G.Graviel_Params.MaxPoints) return true;
  increase_maxpoints(G, static_cast<long long>(G.Graviel_Params.MaxPoints) + 1);
  return false;
}

void increase_maxpoints(Graviel_Job& G, long long n) {
  readers::box(G, "! NPTS = " + std::to_string(n) + ". Please increase MaxPoints in \"graviel.set !", "Graviel message:");
  if (G.Plot_State.log_file) {
    write_log_file(G, " => ! Increase MaxPoints in \"Graviel.set\" to plot all data points !");
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

void lecture_fichier_tampon(Graviel_Job& G) {
  // The name as it stands: a leading blank is part of it.
  const std::string name = trim(G.Plot_State.current_file_name);
  KSX_Pattern_Layouts::Buffer_Source source;
  std::string reason;
  if (!KSX_Pattern_Layouts::load_file(name, source, reason)) {
    readers::box(G, "! ERROR OPENING THE " + name + " FILE !", "Graviel message:");
    G.Plot_State.Lecture_ok = false;
    return;
  }
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  source.cut_lines(256);  // each line is read as up to 256 characters
  const auto list = KSX_Pattern_Layouts::read_buffer_list(source, static_cast<std::size_t>(std::max(G.Graviel_Params.MaxCourbes, 0)));
  if (list.title) G.Plot_State.legend_buf_text = *list.title;
  int n = 0;
  for (const std::string& listed : list.names) {
    // Names are relative to the folder of the buffer file, which is put in front of each. The
    // name made is kept whole, not cut to 256 characters: cut, a name in a long folder would be
    // another file ("p.xy" for "p.xye"), loaded and shown as the pattern the buffer lists.
    G.Graviel_Params.data_file(++n).name = folder + listed;
  }
  G.Plot_State.nb_pattern_to_plot = n;
  G.Plot_State.sup_file = n != G.Graviel_Params.MaxCourbes;
  if (n == 1) G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.fichier_tampon = true;
  G.Plot_State.Lecture_ok = true;
}

void definition_legendes(Graviel_Job& G) {
  if (G.Data_Import.user_legends) return;
  if (G.Data_Import.x_start > 180.0) {
    G.Plot_State.data_tof = true;
    G.Plot_State.data_2theta = false;
    G.Plot_State.data_energy = false;
  }
  if (G.Plot_State.data_tof)
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_tof;
  else if (G.Plot_State.data_energy)
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_energy;
  else if (G.Data_Import.single_crystal_prf && G.Data_Import.plot_intensity_stl)
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_stl;
  else if (G.Data_Import.single_crystal_prf)
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_F2obs;
  else
    G.Text_Fonts.legend_X.text = G.Plot_State.legend_2theta;
  if (G.Resolution.caglioti_IRF || G.Resolution.NPROF7_IRF)
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_fwhm;
  else if (G.Data_Import.single_crystal_prf && !G.Data_Import.plot_intensity_stl)
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_F2calc;
  else
    G.Text_Fonts.legend_Y.text = G.Plot_State.legend_intensity;
}

void lecture_fichier(Graviel_Job& G) {
  G.Plot_State.current_file_name = adjustl(G.Plot_State.current_file_name);
  const std::string name = trim(G.Plot_State.current_file_name);
  if (!reopen_data_unit(G, name)) {
    readers::box(G, "! ERROR OPENING THE " + name + " FILE !", "Graviel message:");
    G.Plot_State.Lecture_ok = false;
    return;
  }
  // Take the slot. A store of several scans in place (reuse_slot) is stepped through without a
  // load; the flag that such a file left set does not hold the count back here: a later file
  // would then be read into slot 0, outside the pattern arrays (a read out of range).
  if (!G.Plot_State.fichier_tampon) {
    ++G.Plot_State.Npat;
    ++G.Plot_State.nb_pattern_to_plot;
    if (G.Plot_State.nb_pattern_to_plot == 1 && !G.Plot_State.file_type.SC_9W6) G.Plot_State.num_file_on_screen = 1;
    G.Plot_State.sup_file = G.Plot_State.Npat + 2 != G.Graviel_Params.MaxCourbes;
  }
  const int slot = G.Plot_State.Npat;
  // A slot beyond the store (a caller that did not refuse a full store) is refused here: the
  // reader would write past the pattern arrays.
  if (slot < 1 || slot > G.Graviel_Params.MaxCourbes) {
    readers::box(G, "!! Max_Patterns = " + std::to_string(G.Graviel_Params.MaxCourbes) + " in Graviel.set !!", "Graviel Warning!");
    if (!G.Plot_State.fichier_tampon) give_back_slot(G);
    G.Plot_State.Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  G.Data_Import.multi_column = false;
  // A plot file's pattern with one text per point is overwritten: its texts are dropped, as the
  // new pattern's points would be labelled with texts of data they do not hold (a plainly wrong
  // result).
  if (slot == G.Plot_Files.special_pat) {
    G.Plot_Files.fichier_gvz_comm = false;
    G.Plot_Files.special_pat = 0;
  }
  G.Graviel_Params.data_file(slot).format = G.Plot_State.Num_file_format;
  G.Graviel_Params.data_file(slot).name = name;
  // The label is cleared for the reader: a GSAS file is labelled by whether its reader gave a
  // label, and one left by the pattern the slot held before would be taken for it, so that the
  // new pattern would be shown as a bank it is not, or from slot 100 on under the other file's
  // name (a plainly wrong result).
  G.Graviel_Params.data_file(slot).title.clear();
  G.Plot_State.Lecture_ok = true;
  const int fmt = G.Plot_State.Num_file_format;
  if (!data_file_extension(G, fmt, name)) {
    give_back_slot(G);
    G.Plot_State.Lecture_ok = false;
    G.Data_Import.data_unit.close();
    return;
  }
  // A PANalytical .jcp file is read from its start: its "##" lines are its header. The flag is the
  // one this load's extension check set: a file of another format, loaded after a .jcp file, is
  // handed to its reader on its first data line, as every reader but the .jcp one is.
  const bool jcp = (fmt == G.Plot_State.file_format.BAXS || fmt == G.Plot_State.file_format.PAN ||
                     fmt == G.Plot_State.file_format.RIGAKU) && G.Plot_State.PAN_file.JCP;
  if (!jcp) lecture_lignes_commentaires(G, G.Data_Import.data_unit, name);
  if (!G.Plot_State.Lecture_ok) {
    give_back_slot(G);
    G.Data_Import.data_unit.close();
    return;
  }
  // The reading box of an interactive load ("read", then "process" after a good load); a run
  // driven by the command line or a command file shows none.
  const bool silent = silent_mode(G);
  const Reading_Box reading(G, true, !silent);
  if (G.Graviel_Params.raw_sigma.extent(1) >= slot) G.Graviel_Params.raw_sigma(slot) = 0;

  bool reader_ran = false;
  const int first_slot = slot;
  int tv_code = -1;  // INSTRM code recorded for the pattern; -1 left as it is
  std::string multi_label;
  if (fmt == G.Plot_State.file_format.XY || fmt == G.Plot_State.file_format.DIFFAX) {
    lecture_fichier_format1(G);
    reader_ran = true;
  } else if (const int code = instrm_code_of_format(fmt); code != -1) {
    if (fmt == G.Plot_State.file_format.ISIS && !G.Data_Import.keep_sigmas) {
      // The banks keep their own sigma columns from now on: the sigma arrays are made again, all
      // flags clear. Column 1 holds pattern 1's sigmas again at once (the step that puts them
      // back after a load is not run for these banks, see below).
      const int old_columns = G.Graviel_Params.sigY.extent(1) >= 1 ? G.Graviel_Params.sigY.extent(2) : 0;
      G.Data_Import.keep_sigmas = true;
      allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
      if (slot > 1 && old_columns >= 1)
        for (int i = 1; i <= G.Graviel_Params.nombre_de_points(1) && i <= G.Graviel_Params.tmp_sigY.extent(1); ++i) G.Graviel_Params.sigY(i, 1) = G.Graviel_Params.tmp_sigY(i);
    }
    read_pattern_format(G, fmt);
    reader_ran = true;
    tv_code = code;
  } else if (read_raw_format(G, fmt, name, reader_ran, multi_label)) {
  } else {
    // A format number without a reader (a command file may give one): refused, since a load
    // that read nothing would be reported as a success with an empty pattern.
    readers::box(G, "! Format " + std::to_string(fmt) + " is not read by this version of Graviel !",
        "Graviel message: " + name);
    G.Plot_State.Lecture_ok = false;
  }
  G.Data_Import.data_unit.close();
  if (!G.Plot_State.Lecture_ok) {
    // Whatever the format, a failed load clears the UXD and XRDML modes and removes the reading
    // box.
    G.Plot_State.file_type.UXD = false;
    G.Plot_State.PAN_file.XRDML = false;
    if (silent) close_reading_data_box();
    // A multi-bank file that fails gives back every slot it took.
    while (G.Plot_State.Npat > first_slot) give_back_slot(G);
    give_back_slot(G);
    return;
  }
  const int last = G.Plot_State.Npat;
  if (reader_ran) {
    // Counters and analysers of multi-detector files carry no sigmas.
    const bool no_sigma = G.Data_Import.multi_column || (fmt >= 51 && fmt <= 53);
    // The sigma flag is the last slot's. The earlier scans of a multiscan file (and the earlier
    // columns of a multicolumn one) keep no sigmas of their own, the readers' column holding the
    // last one's: flagged, their error bars would be drawn from another pattern's sigmas (a
    // plainly wrong result), so their flags are cleared.
    for (int k = (G.Data_Import.multi_column || !multi_label.empty() ? 1 : last); k <= last; ++k) {
      if (G.Graviel_Params.sigma.extent(1) >= k) G.Graviel_Params.sigma(k) = !no_sigma && k == last ? 1 : 0;
    }
    if (tv_code >= 0 && fmt != G.Plot_State.file_format.ISIS) G.Graviel_Params.TV_format(last) = tv_code;
    if (fmt == G.Plot_State.file_format.ISIS) G.Pattern_Readers.tof_loaded = G.Plot_State.file_type.INSTRM14 = true;
    G.Data_Import.raw_data_loaded = fmt != G.Plot_State.file_format.DIFFAX && !(fmt >= 51 && fmt <= 53);
  }
  // Labels.
  if (G.Data_Import.multi_column) {
    for (int k = 1; k <= last; ++k) {
      char buf[32];
      std::snprintf(buf, sizeof buf, "column %2d", k + 1);
      G.Graviel_Params.data_file(k).title = buf;
    }
    // The columns to draw are asked at once, whoever asked for the load; not in a run driven by
    // the command line or a command file, which would wait on the dialog without end (a hang).
    if (last <= 80 && !silent_mode(G)) call_dialog_box_select_files(G);
  } else if (fmt == G.Plot_State.file_format.ISIS) {
    // Each bank is labelled by its slot; the patterns of other files loaded before keep their
    // own labels: relabelled as banks of this file, their legends would name data they do not
    // hold (a plainly wrong result).
    for (int k = first_slot; k <= last; ++k) G.Graviel_Params.data_file(k).title = "BANK_" + std::to_string(k);
  } else if (!multi_label.empty()) {
    for (int k = 1; k <= last; ++k) G.Graviel_Params.data_file(k).title = multi_label + std::to_string(k);
  } else if (fmt != G.Plot_State.file_format.SC_9W6) {  // single-crystal scans keep the reader's labels
    std::string bare, folder;
    get_name_directory(name, bare, folder);
    if (fmt == G.Plot_State.file_format.GSAS && !trim(G.Graviel_Params.data_file(last).title).empty()) {
      if (last < 100) G.Graviel_Params.data_file(last).title = "BANK_" + std::to_string(last);
    } else {
      G.Graviel_Params.data_file(last).title = bare;
    }
  }
  definition_legendes(G);
  if (G.Graviel_Params.longueur_d_onde(last) < 1.0E-6) G.Graviel_Params.longueur_d_onde(last) = G.Settings.alpha1;
  // Pattern 1's copies and the sigma columns go by the format of this load, not by the
  // single-crystal switch that scans loaded before left set: skipped for a later file, the copies
  // would keep an older pattern 1, which the end of a profile fit puts back in place of this one,
  // and column 1 would hold this pattern's sigmas as pattern 1's (a plainly wrong result).
  if (G.Plot_State.Npat == 1 && fmt != G.Plot_State.file_format.SC_9W6) {
    const int n = G.Graviel_Params.nombre_de_points(1);
    for (int i = 1; i <= n && i <= G.Graviel_Params.tmp_X.extent(1); ++i) {
      G.Graviel_Params.tmp_X(i) = G.Graviel_Params.X(i, 1);
      G.Graviel_Params.tmp_Y(i) = G.Graviel_Params.Y(i, 1);
      G.Graviel_Params.tmp_sigY(i) = G.Graviel_Params.sigY.extent(1) >= i ? G.Graviel_Params.sigY(i, 1) : 0.0;
    }
    G.Data_Import.reference_npts = n;
    G.Data_Import.reference_2theta = G.Plot_State.data_2theta;
    G.Data_Import.reference_tof = G.Plot_State.data_tof;
    G.Data_Import.reference_title = G.Text_Fonts.legend_main.text;
    if (G.Plot_State.num_file_on_screen != 0) {
      G.Data_Import.reference_format = G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).format;
      G.Data_Import.reference_name = G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).name;
    }
    G.Data_Import.reference_set_name = trim(G.Links.fichier_reduit);
  } else if (
      // Not after the banks of format 14, which wrote their sigmas into their own columns:
      // column 1 copied over the last bank's would give it the sigmas of another pattern (a
      // plainly wrong result).
      fmt != G.Plot_State.file_format.ISIS && fmt != G.Plot_State.file_format.SC_9W6 && G.Data_Import.keep_sigmas && G.Graviel_Params.sigma.extent(1) >= G.Plot_State.Npat && G.Graviel_Params.sigma(G.Plot_State.Npat) && G.Graviel_Params.sigY.extent(2) >= G.Plot_State.Npat) {
    for (int i = 1; i <= G.Graviel_Params.nombre_de_points(G.Plot_State.Npat) && i <= G.Graviel_Params.sigY.extent(1); ++i) G.Graviel_Params.sigY(i, G.Plot_State.Npat) = G.Graviel_Params.sigY(i, 1);
    for (int i = 1; i <= G.Graviel_Params.sigY.extent(1) && i <= G.Graviel_Params.tmp_sigY.extent(1); ++i) G.Graviel_Params.sigY(i, 1) = G.Graviel_Params.tmp_sigY(i);
  }
}

void keep_reference_pattern(Graviel_Job& G, int p) {
  const int n = G.Graviel_Params.nombre_de_points(p);
  const int column = G.Graviel_Params.sigY.extent(2) >= p ? p : 1;
  for (int i = 1; i <= n && i <= G.Graviel_Params.tmp_X.extent(1); ++i) {
    G.Graviel_Params.tmp_X(i) = G.Graviel_Params.X(i, p);
    G.Graviel_Params.tmp_Y(i) = G.Graviel_Params.Y(i, p);
    G.Graviel_Params.tmp_sigY(i) = G.Graviel_Params.sigY.extent(1) >= i ? G.Graviel_Params.sigY(i, column) : 0.0;
  }
  G.Data_Import.reference_npts = n;
  G.Data_Import.reference_2theta = G.Plot_State.data_2theta;
  G.Data_Import.reference_tof = G.Plot_State.data_tof;
  G.Data_Import.reference_title = G.Text_Fonts.legend_main.text;
  G.Data_Import.reference_format = G.Graviel_Params.data_file(p).format;
  G.Data_Import.reference_name = G.Graviel_Params.data_file(p).name;
  G.Data_Import.reference_set_name = trim(G.Links.fichier_reduit);
}

// Puts pattern 1 back from the copies taken when it was loaded (a profile fit borrows the store).
void harvel_file_features(Graviel_Job& G) {
  G.Plot_State.Npat = 1;
  if (!G.Plot_State.file_type.SC_9W6) G.Plot_State.num_file_on_screen = 1;
  G.Plot_State.nb_pattern_to_plot = G.Plot_State.num_file_on_screen;
  const int n = std::min(G.Data_Import.reference_npts, std::min(G.Graviel_Params.X.extent(1), G.Graviel_Params.tmp_X.extent(1)));
  G.Graviel_Params.nombre_de_points(1) = n;
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.tmp_X(i);
    G.Graviel_Params.Y(i, 1) = G.Graviel_Params.tmp_Y(i);
    if (G.Graviel_Params.sigY.extent(1) >= i && G.Graviel_Params.sigY.extent(2) >= 1) G.Graviel_Params.sigY(i, 1) = G.Graviel_Params.tmp_sigY(i);
  }
  G.Plot_State.Lecture_ok = true;
  G.Graviel_Params.data_file(1).name = G.Data_Import.reference_name;
  std::string bare, folder;
  get_name_directory(G.Data_Import.reference_name, bare, folder);
  G.Graviel_Params.data_file(1).title = bare;
  G.Plot_State.data_2theta = G.Data_Import.reference_2theta;
  G.Plot_State.data_tof = G.Data_Import.reference_tof;
  G.Plot_State.X_space = 1;
  G.Data_Import.raw_data_loaded = true;
  definition_legendes(G);
  G.Text_Fonts.legend_main.text = G.Data_Import.reference_title;
}

}  // namespace graviel
