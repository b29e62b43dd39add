// The loader's dispatch of the UXD, DQL, PANalytical and Philips formats (raw_readers.h).
#include <optional>

#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_job.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/dispatcher.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

// The store of the patterns a multiscan file replaces, kept to put back when its load fails.
struct Store_Copy {
  ksx::Array<double, 2> x, y, sig;
  ksx::Array<int, 1> npts;
  ksx::Array<File_Record, 1> files;
  ksx::Array<double, 1> wave, monitor, step, xmin, xmax, ymin, ymax;
  int npat = 0, to_plot = 0;
  ksx::Array<Logical, 1> sig_flag, raw_flag;
  bool keep = false;
};

Store_Copy keep_store(Graviel_Job& G) {
  return {X, Y, sigY, nombre_de_points, data_file, longueur_d_onde, Moniteur, step_size,
          Xmin, Xmax, Ymin, Ymax, Npat, nb_pattern_to_plot, sigma, raw_sigma, G.Data_Import.keep_sigmas};
}

void put_back(Graviel_Job& G, Store_Copy& c) {
  X = c.x;
  Y = c.y;
  sigY = c.sig;
  nombre_de_points = c.npts;
  data_file = c.files;
  longueur_d_onde = c.wave;
  Moniteur = c.monitor;
  step_size = c.step;
  Xmin = c.xmin;
  Xmax = c.xmax;
  Ymin = c.ymin;
  Ymax = c.ymax;
  sigma = c.sig_flag;
  raw_sigma = c.raw_flag;
  G.Data_Import.keep_sigmas = c.keep;
  // The counts as the loader left them; it gives the slot back after a failure.
  Npat = c.npat;
  nb_pattern_to_plot = c.to_plot;
}

}  // namespace

// The store made patterns x points, the settings read again; the file and format are kept.
void redimension_store(Graviel_Job& G, int patterns, int points) {
  const std::string name = current_file_name;
  const int format = Num_file_format;
  const int active = num_file_on_screen;
  deallocate_arrays();
  MaxCourbes = patterns;
  MaxPoints = points;
  allocate_arrays();
  allocate_tmp_arrays();
  read_graviel_set(G, false);
  definition_couleurs();
  init_param(G);
  current_file_name = name;
  Num_file_format = format;
  Npat = nb_pattern_to_plot = 1;
  num_file_on_screen = active;
}

bool read_raw_format(Graviel_Job& G, int format, const std::string& name, bool& reader_ran, std::string& multi_label) {
  reader_ran = false;
  multi_label.clear();
  const int slot = Npat;
  if (format == file_format.BAXS || format == file_format.PAN) {
    std::string bare, folder;
    get_name_directory(name, bare, folder);
    const std::size_t dot = bare.rfind('.');
    const std::string ext = dot == std::string::npos ? std::string() : l_case(trim(bare.substr(dot + 1)));
    PAN_file = PAN_File_Switches{};
    RIGAKU_file = RIGAKU_File_Switches{};
    BAXS_file = BAXS_File_Switches{};
    if (ext == "udf") PAN_file.UDF = true;
    else if (ext == "csv") PAN_file.CSV = true;
    else if (ext == "jcp") PAN_file.JCP = true;
    else if (ext == "xrdml") PAN_file.XRDML = true;
    else if (ext == "txt") RIGAKU_file.TXT = true;
    else if (ext == "asc") RIGAKU_file.ASC = true;
    else if (ext == "uxd") BAXS_file.UXD = true;
    else if (ext == "dql") BAXS_file.DQL = true;
    else if (dot != std::string::npos) {
      info_box = push_kit::Message_Box("Extension and data file format not compatible", "Graviel warning:",
                                       platform::Buttons_OK, platform::Icon_Exclamation);
      Lecture_ok = false;
      return true;
    }
    if (format == file_format.BAXS) {
      if (BAXS_file.UXD) {
        file_type.UXD = true;
        data_socabim(G, "single");
        TV_format(slot) = 9;
        reader_ran = true;
      } else if (BAXS_file.DQL) {
        data_baxs_dql(G);
        reader_ran = true;
      }
    } else {
      reader_ran = true;
      G.Raw_Readers.philips_multiscan = false;
      if (PAN_file.UDF) data_panalytical_udf(G);
      else if (PAN_file.JCP) data_panalytical_jcp(G);
      else if (PAN_file.CSV) data_panalytical_csv(G);
      else if (PAN_file.XRDML) data_panalytical_xrdml(G, "single");
      else if (dot == std::string::npos) data_old_philips(G);
      else reader_ran = false;
      if (reader_ran && Lecture_ok) {
        for (int k = slot; k <= Npat; ++k) {
          TV_format(k) = 13;
          data_file(k).format = format;
          data_file(k).name = name;
        }
        if (G.Raw_Readers.philips_multiscan) multi_label = "scan_#";
      }
    }
    if (!Lecture_ok) {
      file_type.UXD = false;
      PAN_file.XRDML = false;
    }
    return true;
  }
  if (format == file_format.UXD_multi || format == file_format.XRDML_multi) {
    Store_Copy kept = keep_store(G);
    const bool uxd = format == file_format.UXD_multi;
    if (uxd) {
      file_type.UXD = true;
      data_socabim(G, "multi");
    } else {
      PAN_file.XRDML = true;
      data_panalytical_xrdml(G, "multi");
    }
    reader_ran = true;
    if (!Lecture_ok || Npat < 1) {
      Lecture_ok = false;
      file_type.UXD = false;
      PAN_file.XRDML = false;
      put_back(G, kept);
      return true;
    }
    for (int k = 1; k <= Npat; ++k) {
      TV_format(k) = uxd ? 9 : 13;
      data_file(k).format = format;
      data_file(k).name = name;
    }
    multi_label = "scan_#";
    return true;
  }
  if (format == file_format.SC_9W6) {
    reader_ran = true;
    Store_Copy before = keep_store(G);
    const int old_patterns = MaxCourbes, old_points = MaxPoints;
    file_type.SC_9W6 = true;
    G.Raw_Readers.reuse_slot = false;
    read_9w6(G);
    if (!Lecture_ok) {
      file_type.SC_9W6 = G.Raw_Readers.reuse_slot = false;
      if (MaxCourbes != old_patterns || MaxPoints != old_points) redimension_store(G, old_patterns, old_points);
      allocate_sigma_arrays(before.sig.extent(2));
      put_back(G, before);
      return true;
    }
    data_single_crystal = true;
    G.Data_Import.user_legends = true;
    return true;
  }
  if (format >= 51 && format <= 55) {
    reader_ran = true;
    if (format == 54) {
      data_k53_k86(G);
      return true;
    }
    if (format == 55) {
      read_9w2(G);
      return true;
    }
    // The store is prepared, then kept so that a failed read puts it back.
    if (format == 51) {
      reinitialisation(G);
      allocate_tmp_arrays();
      Npat = nb_pattern_to_plot = 1;
    }
    // A store too small for the counters is enlarged; a failed read brings the old one back.
    std::optional<Store_Copy> before;
    const int old_patterns = MaxCourbes, old_points = MaxPoints;
    if (format != 51 && MaxCourbes < (format == 52 ? 50 : 70)) {
      before = keep_store(G);
      redimension_store(G, format == 52 ? 80 : 75, format == 52 ? 5000 : 2500);
    }
    Store_Copy kept = keep_store(G);
    int count = 70;
    if (format == 51) {
      data_esrf_multi_analysers(G);
      multi_label = "analyser_";
    } else if (format == 52) {
      file_type.RAW = true;
      count = 50;
      read_7w4(G, count);
      multi_label = "counter_";
    } else {
      file_type.MPD = true;
      read_mpd(G);
      multi_label = "counter_";
    }
    if (!Lecture_ok) {
      file_type.MPD = file_type.RAW = false;
      if (before) {
        redimension_store(G, old_patterns, old_points);
        allocate_sigma_arrays(before->sig.extent(2));
        put_back(G, *before);
      } else {
        put_back(G, kept);
      }
      multi_label.clear();
      return true;
    }
    if (format != 51) Npat = nb_pattern_to_plot = count;
    for (int k = 1; k <= Npat; ++k) {
      data_file(k).format = format;
      data_file(k).name = name;
    }
    return true;
  }
  return false;
}

}  // namespace graviel
