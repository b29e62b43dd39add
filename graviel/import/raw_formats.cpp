// The loader's dispatch of the UXD, DQL, PANalytical and Philips formats (raw_readers.h).
#include <optional>

#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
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
  return {G.Graviel_Params.X, G.Graviel_Params.Y, G.Graviel_Params.sigY, G.Graviel_Params.nombre_de_points, G.Graviel_Params.data_file, G.Graviel_Params.longueur_d_onde, G.Graviel_Params.Moniteur, G.Graviel_Params.step_size,
          G.Graviel_Params.Xmin, G.Graviel_Params.Xmax, G.Graviel_Params.Ymin, G.Graviel_Params.Ymax, G.Plot_State.Npat, G.Plot_State.nb_pattern_to_plot, G.Graviel_Params.sigma, G.Graviel_Params.raw_sigma, G.Data_Import.keep_sigmas};
}

void put_back(Graviel_Job& G, Store_Copy& c) {
  G.Graviel_Params.X = c.x;
  G.Graviel_Params.Y = c.y;
  G.Graviel_Params.sigY = c.sig;
  G.Graviel_Params.nombre_de_points = c.npts;
  G.Graviel_Params.data_file = c.files;
  G.Graviel_Params.longueur_d_onde = c.wave;
  G.Graviel_Params.Moniteur = c.monitor;
  G.Graviel_Params.step_size = c.step;
  G.Graviel_Params.Xmin = c.xmin;
  G.Graviel_Params.Xmax = c.xmax;
  G.Graviel_Params.Ymin = c.ymin;
  G.Graviel_Params.Ymax = c.ymax;
  G.Graviel_Params.sigma = c.sig_flag;
  G.Graviel_Params.raw_sigma = c.raw_flag;
  G.Data_Import.keep_sigmas = c.keep;
  // The counts as the loader left them; it gives the slot back after a failure.
  G.Plot_State.Npat = c.npat;
  G.Plot_State.nb_pattern_to_plot = c.to_plot;
}

}  // namespace

// The store made patterns x points: the settings read again, the colours, then the defaults of
// the plot state; the file, its format and the unattended run are kept.
void redimension_store(Graviel_Job& G, int patterns, int points) {
  const std::string name = G.Plot_State.current_file_name;
  const int format = G.Plot_State.Num_file_format;
  const int active = G.Plot_State.num_file_on_screen;
  const bool by_command_line = G.Plot_State.run_Graviel_by_command_line;
  const bool by_command_file = G.Plot_State.run_graviel_by_command_file;
  deallocate_arrays(G);
  G.Graviel_Params.MaxCourbes = patterns;
  G.Graviel_Params.MaxPoints = points;
  allocate_arrays(G);
  // The scratch arrays take the new point count too: left at their earlier size, every pattern
  // copied through them would lose the points past their end.
  allocate_tmp_arrays(G);
  call_reread_settings(G);
  G.Plot_State.current_file_name = name;
  G.Plot_State.Num_file_format = format;
  G.Plot_State.run_Graviel_by_command_line = by_command_line;
  G.Plot_State.run_graviel_by_command_file = by_command_file;
  G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
  G.Plot_State.num_file_on_screen = active;
}

namespace {

void incompatible_extension(Graviel_Job& G) {
  G.Plot_State.info_box = push_kit::Message_Box("Extension and data file format not compatible", "Graviel warning:",
                                                platform::Buttons_OK, platform::Icon_Exclamation);
}

}  // namespace

bool data_file_extension(Graviel_Job& G, int format, const std::string& name) {
  if (format != G.Plot_State.file_format.BAXS && format != G.Plot_State.file_format.PAN &&
      format != G.Plot_State.file_format.RIGAKU)
    return true;
  // The text after the last "." of the name as given, its folder included.
  const std::size_t dot = name.rfind('.');
  const std::string ext = dot == std::string::npos ? std::string() : l_case(trim(name.substr(dot + 1)));
  G.Plot_State.PAN_file = PAN_File_Switches{};
  G.Plot_State.RIGAKU_file = RIGAKU_File_Switches{};
  G.Plot_State.BAXS_file = BAXS_File_Switches{};
  if (ext == "udf") G.Plot_State.PAN_file.UDF = true;
  else if (ext == "csv") G.Plot_State.PAN_file.CSV = true;
  else if (ext == "jcp") G.Plot_State.PAN_file.JCP = true;
  else if (ext == "xrdml") G.Plot_State.PAN_file.XRDML = true;
  else if (ext == "txt") G.Plot_State.RIGAKU_file.TXT = true;
  else if (ext == "asc") G.Plot_State.RIGAKU_file.ASC = true;
  else if (ext == "uxd") G.Plot_State.BAXS_file.UXD = true;
  else if (ext == "dql") G.Plot_State.BAXS_file.DQL = true;
  else if (dot != std::string::npos) {
    incompatible_extension(G);
    return false;
  }
  return true;
}

bool read_raw_format(Graviel_Job& G, int format, const std::string& name, bool& reader_ran, std::string& multi_label) {
  reader_ran = false;
  multi_label.clear();
  const int slot = G.Plot_State.Npat;
  if (format == G.Plot_State.file_format.BAXS || format == G.Plot_State.file_format.PAN) {
    if (!data_file_extension(G, format, name)) {
      G.Plot_State.Lecture_ok = false;
      return true;
    }
    if (format == G.Plot_State.file_format.BAXS) {
      if (G.Plot_State.BAXS_file.UXD) {
        G.Plot_State.file_type.UXD = true;
        data_socabim(G, "single");
        G.Graviel_Params.TV_format(slot) = 9;
        reader_ran = true;
      } else if (G.Plot_State.BAXS_file.DQL) {
        data_baxs_dql(G);
        reader_ran = true;
      } else {
        // No extension, or that of another maker's format: no reader would run, and a load
        // that read nothing must not count as done with the slot's former points.
        incompatible_extension(G);
        G.Plot_State.Lecture_ok = false;
      }
    } else {
      reader_ran = true;
      // Cleared for every load of the format: left set by an earlier file of several scans, it
      // would label this file's patterns, and every pattern shown, as scans of that file.
      G.Raw_Readers.philips_multiscan = false;
      if (G.Plot_State.PAN_file.UDF) data_panalytical_udf(G);
      else if (G.Plot_State.PAN_file.JCP) data_panalytical_jcp(G);
      else if (G.Plot_State.PAN_file.CSV) data_panalytical_csv(G);
      else if (G.Plot_State.PAN_file.XRDML) data_panalytical_xrdml(G, "single");
      else if (!G.Plot_State.RIGAKU_file.TXT && !G.Plot_State.RIGAKU_file.ASC && !G.Plot_State.BAXS_file.UXD &&
               !G.Plot_State.BAXS_file.DQL)
        data_old_philips(G);  // a name without extension
      else {
        // The extension of another maker's format: refused as no reader would run.
        reader_ran = false;
        incompatible_extension(G);
        G.Plot_State.Lecture_ok = false;
      }
      if (reader_ran && G.Plot_State.Lecture_ok) {
        for (int k = slot; k <= G.Plot_State.Npat; ++k) {
          G.Graviel_Params.TV_format(k) = 13;
          G.Graviel_Params.data_file(k).format = format;
          G.Graviel_Params.data_file(k).name = name;
        }
        if (G.Raw_Readers.philips_multiscan) multi_label = "scan_#";
      }
    }
    if (!G.Plot_State.Lecture_ok) {
      G.Plot_State.file_type.UXD = false;
      G.Plot_State.PAN_file.XRDML = false;
    }
    return true;
  }
  if (format == G.Plot_State.file_format.UXD_multi || format == G.Plot_State.file_format.XRDML_multi) {
    // The scans are read into slots 1 on: after a failure the store is put back as it was, as the
    // scans read so far would stay drawn in the slots of the patterns loaded before, under those
    // files' names (a plainly wrong result).
    Store_Copy kept = keep_store(G);
    const bool uxd = format == G.Plot_State.file_format.UXD_multi;
    if (uxd) {
      G.Plot_State.file_type.UXD = true;
      data_socabim(G, "multi");
    } else {
      G.Plot_State.PAN_file.XRDML = true;
      data_panalytical_xrdml(G, "multi");
    }
    reader_ran = true;
    if (!G.Plot_State.Lecture_ok || G.Plot_State.Npat < 1) {
      G.Plot_State.Lecture_ok = false;
      G.Plot_State.file_type.UXD = false;
      G.Plot_State.PAN_file.XRDML = false;
      put_back(G, kept);
      return true;
    }
    for (int k = 1; k <= G.Plot_State.Npat; ++k) {
      G.Graviel_Params.TV_format(k) = uxd ? 9 : 13;
      G.Graviel_Params.data_file(k).format = format;
      G.Graviel_Params.data_file(k).name = name;
    }
    multi_label = "scan_#";
    return true;
  }
  if (format == G.Plot_State.file_format.SC_9W6) {
    reader_ran = true;
    Store_Copy before = keep_store(G);
    const int old_patterns = G.Graviel_Params.MaxCourbes, old_points = G.Graviel_Params.MaxPoints;
    G.Plot_State.file_type.SC_9W6 = true;
    G.Raw_Readers.reuse_slot = false;
    read_9w6(G);
    if (!G.Plot_State.Lecture_ok) {
      G.Plot_State.file_type.SC_9W6 = G.Raw_Readers.reuse_slot = false;
      if (G.Graviel_Params.MaxCourbes != old_patterns || G.Graviel_Params.MaxPoints != old_points) redimension_store(G, old_patterns, old_points);
      allocate_sigma_arrays(G, before.sig.extent(2));
      put_back(G, before);
      return true;
    }
    G.Plot_State.data_single_crystal = true;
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
    // The store is prepared, then kept and put back, counts included, when the read fails: the
    // counters' 70 slots (or the 7W4 count) given back from the one slot the load took would
    // leave a pattern count below 0, which indexes the pattern arrays below their first slot (a
    // read out of range).
    if (format == 51) {
      call_reinitialisation(G);
      allocate_tmp_arrays(G);
      G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = 1;
      G.Plot_State.file_type.analyser_mode = true;
    }
    // A store too small for the counters is made again for them, the patterns loaded before
    // dropped; it stays so when the read then fails.
    if (format != 51 && G.Graviel_Params.MaxCourbes < (format == 52 ? 50 : 70))
      redimension_store(G, format == 52 ? 80 : 75, format == 52 ? 5000 : 2500);
    Store_Copy kept = keep_store(G);
    int count = 70;
    if (format == 51) {
      data_esrf_multi_analysers(G);
      multi_label = "analyser_";
    } else if (format == 52) {
      G.Plot_State.file_type.RAW = true;
      count = 50;
      read_7w4(G, count);
      multi_label = "counter_";
    } else {
      G.Plot_State.file_type.MPD = true;
      read_mpd(G);
      multi_label = "counter_";
    }
    if (!G.Plot_State.Lecture_ok) {
      // Only the mode of the format that failed: that of an earlier load stays with its patterns.
      if (format == 53) G.Plot_State.file_type.MPD = false;
      if (format == 52) G.Plot_State.file_type.RAW = false;
      put_back(G, kept);
      multi_label.clear();
      return true;
    }
    if (format != 51) G.Plot_State.Npat = G.Plot_State.nb_pattern_to_plot = count;
    for (int k = 1; k <= G.Plot_State.Npat; ++k) {
      G.Graviel_Params.data_file(k).format = format;
      G.Graviel_Params.data_file(k).name = name;
    }
    return true;
  }
  return false;
}

}  // namespace graviel
