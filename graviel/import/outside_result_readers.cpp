// Result files of three outside refinement programs (pattern_readers.h): the Rietan plot file
// (.pat), the Vavude plot file (.gra) and the XND profile file (.PLG) with its reflection file
// (.hkl). Each fills slots 1 (observed), 2 (calculated), 3 (the difference, placed after the
// read) and 4 (reflection positions or, without reflections, the fourth column).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/calc/calc_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "patterns/ksx_layout_outside_results.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
namespace pl = KSX_Pattern_Layouts;

using readers::hkl_label;

// The common end of the three readers.
void finish_result_plot(Graviel_Job& G) {
  G.Plot_State.data_2theta = true;
  G.Plot_State.data_tof = false;
  G.Plot_State.data_energy = false;
  const int n = G.Graviel_Params.nombre_de_points(1);
  // With no point there is no last x (X(0, 1) lies before the store, a read out of range): the
  // plot limits are then left as they were.
  if (n >= 1) {
    G.Data_Import.x_plot_min = G.Graviel_Params.X(1, 1);
    G.Data_Import.x_plot_max = G.Graviel_Params.X(n, 1);
  }
  place_difference_and_ticks(G);
  G.Plot_State.Lecture_ok = true;
}

// Where a read stops: the parser's fault, or the first line at which the data read overruns a
// store of the plot (the store's message is then given there, as when reading line by line).
struct First_Stop {
  int line = std::numeric_limits<int>::max();
  int what = 0;  // 0: none; -1: the parser's fault; others: the reader's own
  explicit First_Stop(const pl::Layout_Failure& f) {
    if (f) line = f.line, what = -1;
  }
  // A store overrun by the item of index limit of a list, whose lines are given by line_of.
  template <class Line_Of>
  void limit(std::size_t size, long limit, Line_Of line_of, int kind) {
    if (limit < 0 || size <= static_cast<std::size_t>(limit)) return;
    at(line_of(static_cast<std::size_t>(limit)), kind);
  }
  void at(int l, int kind) {
    if (l < line) line = l, what = kind;
  }
};

std::size_t store_limit(int a, int b) { return static_cast<std::size_t>(std::max(0, std::min(a, b))); }

std::string rietan_message(const pl::Layout_Failure& f) {
  static const std::pair<const char*, const char*> base[] = {
      {"profile header", "Error reading \"WAVES/O twoth, yobs, ycal, delta, bg\" line !"},
      {"X, Y, background", "Error readind X, Y, background values"},
      {"X_ref", "Error reading \"X_ref Ydiff\" line !"},
      {"h k l", "Error reading \"h k l\" line !"},
      {"ALOW", "Error reading \"ALOW Ydiff\" line !"},
      {"AHIGH", "Error reading \"AHIGH Ydiff\" line !"},
      {"phase digit", "Error reading line !\n(no phase digit in column 16)"},
      {"region digit", "Error reading line !\n(no region digit in column 12)"},
      {"no profile", "Error reading line !\n(no \"WAVES/O twoth, yobs, ycal, delta, bg\" block in the file)"},
  };
  std::string text = "Error reading line !";
  for (const auto& [key, message] : base)
    if (f.key == key) text = message;
  if (f.code == pl::Failure_Code::End_Of_File && f.key != "no profile") text = readers::with_reason(text, "the file ends inside a block");
  return text;
}

}  // namespace

void lecture_fichier_rietan2000_pat(Graviel_Job& G) {
  G.Data_Import.n_phases = 0;
  G.Graviel_Params.nombre_de_points(4) = 0;
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  source.cut_lines(128);  // the reader's line buffer
  pl::Outside_Result r;
  pl::read_rietan_plot(source, r);

  enum { Points = 1, Positions, Labels, Region };
  First_Stop stop(r.failure);
  // The profile block tests its count before it converts a line: a line met with MaxPoints
  // points read fails with the store's report, also when it would not convert.
  if (r.failure.key == "X, Y, background" && r.x.size() >= static_cast<std::size_t>(std::max(G.Graviel_Params.MaxPoints, 0)))
    stop.what = Points;
  // The reflection positions go into slot 4 and the reflection records, the labels into the
  // records: more than these hold fail the read, since written on they would go past the arrays
  // (a write out of range).
  const std::size_t positions = store_limit(G.Graviel_Params.MaxPoints, G.Graviel_Params.MaxRefl);
  stop.limit(r.x.size(), G.Graviel_Params.MaxPoints, [&](std::size_t i) { return r.point_lines[i]; }, Points);
  // Each profile block is read into the store in turn: one of more points than it holds fails the
  // read, also when a later block follows.
  for (const std::vector<int>& lines : r.earlier_profiles)
    stop.limit(lines.size(), G.Graviel_Params.MaxPoints, [&](std::size_t i) { return lines[i]; }, Points);
  stop.limit(r.reflections.size(), static_cast<long>(positions), [&](std::size_t i) { return r.reflections[i].line; }, Positions);
  stop.limit(r.labels.size(), G.Graviel_Params.MaxRefl, [&](std::size_t i) { return r.labels[i].line; }, Labels);
  // A region numbered 0 has no slot: its limits would be written before the arrays (a write out
  // of range), so the read fails there.
  for (const pl::Excluded_Region& e : r.excluded)
    if (e.slot < 1 || e.slot > G.Graviel_Params.ALOW.extent(1)) stop.at(e.line, Region);
  // A block header without its "BEGIN" line: the box, and the read goes on.
  for (int line : r.missing_begin)
    if (line < stop.line) info_erroneous_format(G);
  switch (stop.what) {
    case -1:
      // A line outside the blocks that is none of theirs: the load fails with the result-file
      // dispatch's own message only.
      if (r.failure.code == pl::Failure_Code::Bad_Layout) {
        G.Plot_State.Lecture_ok = false;
        return;
      }
      return fail_at(G, r.failure.line, rietan_message(r.failure));
    case Points: return increase_maxpoints(G, G.Graviel_Params.MaxPoints);
    case Positions: return increase_maxpoints(G, static_cast<int>(positions) + 1);
    case Labels: return fail_at(G, stop.line, readers::with_reason("Error reading \"h k l\" line !", "more reflections than Max_Refl"));
    case Region: return fail_at(G, stop.line, readers::with_reason("Error reading line !", "the region number in column 12 is out of range"));
    default: break;
  }
  const int n = static_cast<int>(r.x.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = r.x[k];
    G.Graviel_Params.Y(i, 1) = r.yobs[k];
    G.Graviel_Params.Y(i, 2) = r.ycalc[k];
  }
  G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = G.Graviel_Params.nombre_de_points(3) = n;
  int j = 0;
  for (const pl::Result_Reflection& ref : r.reflections) {
    ++j;
    G.Graviel_Params.X(j, 4) = ref.position;
    G.Graviel_Params.H_ref(j).i_phase = ref.phase;
  }
  G.Graviel_Params.nombre_de_points(4) = j;
  j = 0;
  for (const pl::Result_Reflection& ref : r.labels) {
    Reflection_Record& h = G.Graviel_Params.H_ref(++j);
    h.hkl = hkl_label(ref.indices);
    h.h = ref.indices[0];
    h.k = ref.indices[1];
    h.l = ref.indices[2];
  }
  G.Data_Import.n_phases = r.phase_blocks;
  G.Plot_Driver.nombre_de_regions_exclues = static_cast<int>(r.excluded.size());
  for (const pl::Excluded_Region& e : r.excluded) {
    G.Graviel_Params.ALOW(e.slot) = e.low;
    G.Graviel_Params.AHIGH(e.slot) = e.high;
  }
  finish_result_plot(G);
}

void lecture_fichier_vavude_gra(Graviel_Job& G) {
  G.Data_Import.n_phases = 1;
  reopen_data_unit(G, file_name(G));
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  pl::Outside_Result r;
  pl::read_vavude_plot(source, r);
  First_Stop stop(r.failure);
  // The point whose count reaches MaxPoints fails the read.
  stop.limit(r.x.size(), G.Graviel_Params.MaxPoints - 1L, [&](std::size_t i) { return r.point_lines[i]; }, 1);
  if (stop.what == 1) return increase_maxpoints(G, G.Graviel_Params.MaxPoints);
  if (stop.what == -1) return fail_at(G, r.failure.line, "Error reading \"X Yobs Ycalc ...\" line !");
  const int n = static_cast<int>(r.x.size());
  for (int i = 1; i <= n; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = G.Graviel_Params.X(i, 4) = r.x[k];
    G.Graviel_Params.Y(i, 1) = r.yobs[k];
    G.Graviel_Params.Y(i, 2) = r.ycalc[k];
    G.Graviel_Params.Y(i, 4) = r.fourth[k];
  }
  for (int k = 1; k <= 4; ++k) G.Graviel_Params.nombre_de_points(k) = n;
  G.Data_Import.gra_loaded = true;  // slot 4 holds the fourth column, not ticks
  finish_result_plot(G);
}

void read_xnd_hkl(Graviel_Job& G, const std::string& hkl_name) {
  G.Data_Import.data_unit.close();
  const std::string header_message = "Error reading header of XND hkl file !";
  if (!reopen_data_unit(G, hkl_name)) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, hkl_name, header_message);
    return;
  }
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  source.cut_lines(256);  // the reader's line buffer
  G.Data_Import.data_unit.close();
  pl::Outside_Result r;
  pl::read_xnd_reflections(source, r);
  auto fail = [&](int line, const std::string& message) {
    G.Plot_State.ier = 1;
    G.Data_Import.data_line = line;
    gestion_des_erreurs(G, hkl_name, at_line(G, message));
  };
  First_Stop stop(r.failure);
  stop.limit(r.reflections.size(), static_cast<long>(store_limit(G.Graviel_Params.MaxRefl, G.Graviel_Params.MaxPoints)),
             [&](std::size_t i) { return r.reflections[i].line; }, 1);
  if (stop.what == 1) return fail(stop.line, readers::with_reason("Error reading Bragg position !", "more reflections than Max_Refl"));
  if (stop.what == -1) {
    static const std::pair<const char*, const char*> messages[] = {{"phase", "Error reading phase index!"},
                                                                   {"h k l", "Error reading h, k, l indices!"},
                                                                   {"wave", "Error reading wavelength index!"},
                                                                   {"position", "Error reading Bragg position !"}};
    std::string text = header_message;
    for (const auto& [key, message] : messages)
      if (r.failure.key == key) text = message;
    return fail(r.failure.line, text);
  }
  int j = 0, max_phase = 0;
  for (const pl::Result_Reflection& ref : r.reflections) {
    Reflection_Record& h = G.Graviel_Params.H_ref(++j);
    h.i_phase = ref.phase + 1;
    h.i_wave = ref.wave;
    h.h = ref.indices[0];
    h.k = ref.indices[1];
    h.l = ref.indices[2];
    h.hkl = hkl_label(ref.indices);
    G.Graviel_Params.X(j, 4) = ref.position;
    max_phase = std::max(max_phase, ref.phase + 1);
  }
  G.Graviel_Params.nombre_de_points(4) = j;
  // A list without reflections still draws one tick row.
  G.Data_Import.n_phases = std::max(max_phase, 1);
  G.Plot_State.Lecture_ok = true;
}

void lecture_fichier_xnd(Graviel_Job& G) {
  G.Data_Import.n_phases = 1;
  G.Data_Import.xnd_reflections = false;
  const std::string name = file_name(G);
  std::string hkl_name;
  const std::size_t plg = u_case(name).rfind(".PLG");
  if (plg != std::string::npos) {
    hkl_name = name.substr(0, plg) + ".hkl";
    std::error_code ec;
    G.Data_Import.xnd_reflections = std::filesystem::exists(hkl_name, ec);
  }
  reopen_data_unit(G, name);
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  source.cut_lines(256);  // the reader's line buffer
  G.Data_Import.data_unit.close();
  pl::Outside_Result r;
  pl::read_xnd_profile(source, !G.Data_Import.xnd_reflections, r);
  if (r.has_title) G.Text_Fonts.legend_main.text = r.title;
  First_Stop stop(r.failure);
  // The point whose count reaches MaxPoints fails the read.
  stop.limit(r.x.size(), G.Graviel_Params.MaxPoints - 1L, [&](std::size_t i) { return r.point_lines[i]; }, 1);
  if (stop.what == 1) return increase_maxpoints(G, G.Graviel_Params.MaxPoints);
  if (stop.what == -1) return fail_at(G, r.failure.line, "Error reading \"X Yobs Ycalc ...\" line !");
  const int count = static_cast<int>(r.x.size());
  for (int i = 1; i <= count; ++i) {
    const std::size_t k = static_cast<std::size_t>(i - 1);
    G.Graviel_Params.X(i, 1) = G.Graviel_Params.X(i, 2) = G.Graviel_Params.X(i, 3) = r.x[k];
    G.Graviel_Params.Y(i, 1) = r.yobs[k];
    G.Graviel_Params.Y(i, 2) = r.ycalc[k];
    if (!G.Data_Import.xnd_reflections) {
      G.Graviel_Params.X(i, 4) = r.x[k];
      G.Graviel_Params.Y(i, 4) = r.fourth[k];
    }
  }
  G.Graviel_Params.nombre_de_points(1) = G.Graviel_Params.nombre_de_points(2) = G.Graviel_Params.nombre_de_points(3) = count;
  if (!G.Data_Import.xnd_reflections) {
    G.Graviel_Params.nombre_de_points(4) = count;
  } else {
    read_xnd_hkl(G, hkl_name);
    if (!G.Plot_State.Lecture_ok) return;
  }
  G.Data_Import.xnd_loaded = true;
  // Ticks with their reflections, or the fourth column in slot 4 (then no tick rows are laid out).
  G.Calc_State.rietveld_xnd = true;
  G.Calc_State.XND_hkl_exist = G.Data_Import.xnd_reflections;
  finish_result_plot(G);
}

}  // namespace graviel

namespace graviel {

void read_outside_result_file(Graviel_Job& G, int fmt, int& after) {
  after = 3;
  switch (fmt) {
    case 100:
      lecture_fichier_cvx(G);
      G.Data_Import.fit_profile_loaded = G.Data_Import.cvx_loaded = true;
      after = 4;
      break;
    case 102:
      if (!silent_mode(G) && !G.Data_Import.refinement_prf_mode) dir_prf_files(G);
      lecture_fichier_jana2000_2006_prf(G);
      G.Data_Import.jana_loaded = true;
      break;
    case 103:
      lecture_fichier_rietan2000_pat(G);
      G.Data_Import.pat_loaded = true;
      break;
    case 104:
      G.Calc_State.rietveld_gra = true;
      lecture_fichier_vavude_gra(G);
      G.Data_Import.gra_loaded = true;
      break;
    case 106:
      lecture_fichier_xnd(G);
      G.Data_Import.xnd_loaded = true;
      break;
    default: return;
  }
}

void refuse_single_point_profile(Graviel_Job& G) {
  // The last curve of the result (slot Npat) is tested: a single point there is no result plot.
  // A slot outside the store is not read (a read out of range).
  const int last = G.Plot_State.Npat;
  if (last < 1 || last > G.Graviel_Params.nombre_de_points.extent(1) || G.Graviel_Params.nombre_de_points(last) != 1) return;
  G.Plot_State.info_box = push_kit::Message_Box("! Erroneous format: NPTS = 1 ! ", "Graviel message: " + file_name(G),
                                                platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, " => ! Erroneous format: NPTS = 1 !");
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

void result_labels(Graviel_Job& G, int n) {
  // Labels (and format numbers) of the slots of a result file. The file names stay as the load
  // left them: only the slot it took holds the file's name, except for a GRA or reflection-less
  // XND file, whose four curves all take the name of slot 1. The rule is chosen by the loaded
  // flags, which stay set from an earlier load until the store is reset, not by this load's format.
  const int fmt = G.Plot_State.Num_file_format;
  const Data_Import_Block& D = G.Data_Import;
  auto put = [&](std::initializer_list<const char*> labels, bool with_format) {
    int k = 0;
    for (const char* l : labels) {
      ++k;
      G.Graviel_Params.data_file(k).title = l;
      if (with_format) G.Graviel_Params.data_file(k).format = fmt;
    }
  };
  auto bare_label = [&] {
    std::string bare, folder;
    get_name_directory(G.Graviel_Params.data_file(n).name, bare, folder);
    G.Graviel_Params.data_file(n).title = bare;
  };
  if (D.prf_loaded || D.pat_loaded || D.jana_loaded || D.cif_loaded || (D.xnd_loaded && D.xnd_reflections)) {
    if (G.Data_Import.single_crystal_prf) {
      if (G.Data_Import.plot_intensity_stl) {
        put({"F2obs", "F2calc", "F2obs-F2calc"}, true);
        G.Plot_State.X_space = 4;
      } else if (G.Data_Import.plot_flipping_ratio) {
        put({"R+/-_obs", "R+/-_calc", "R+/-_obs - R+/-_calc"}, true);
        G.Plot_State.X_space = -2;
      } else {
        // Also when no plot type is set (a run from a command file that set none): the reader
        // then stored F2calc against F2obs in one slot, which the flipping-ratio labels and
        // X space would name as ratios against reflection numbers (a plainly wrong result).
        put({"F2calc"}, true);
        G.Plot_State.X_space = -1;
      }
    } else if (n == 3) {
      put({"Yobs", "Ycalc", "Yobs-Ycalc"}, true);
    } else if (n == 4) {
      put({"Yobs", "Ycalc", "Yobs-Ycalc", "Bragg_position"}, true);
    } else {
      bare_label();
    }
  } else if (D.gra_loaded || (D.xnd_loaded && !D.xnd_reflections)) {
    if (n == 4) {
      put({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points"}, true);
      const std::string first = G.Graviel_Params.data_file(1).name;
      for (int k = 2; k <= 4; ++k) G.Graviel_Params.data_file(k).name = first;
    } else {
      bare_label();
    }
  } else if (D.cvx_loaded) {
    if (n == 5)
      put({"Yobs", "Ycalc", "Yobs-Ycalc", "Background_points", "Bragg_position"}, false);
    else
      bare_label();
  }
}

}  // namespace graviel
