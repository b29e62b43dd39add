// PANalytical XRDML exports, one scan or every scan of the file (raw_readers.h).
#include <cstdio>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "patterns/ksx_layout_xrdml.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

void data_panalytical_xrdml(Graviel_Job& G, const std::string& mode) {
  namespace pl = KSX_Pattern_Layouts;
  const bool multi = mode.substr(0, 5) == "multi";
  if (multi) G.Plot_State.Npat = 0;
  G.Plot_State.Lecture_ok = false;
  // The rest of the file from where the comment lines end; lines count on from them.
  pl::Buffer_Source source = readers::rest_of_data_unit(G);
  std::vector<pl::Xrdml_Scan> scans;
  if (multi) scans = pl::read_xrdml_scans(source);
  else scans.push_back(pl::read_xrdml(source));
  G.Data_Import.data_line = source.line_number();

  for (const pl::Xrdml_Scan& scan : scans) {
    const pl::Layout_Result& r = scan.result;
    if (!r.ok()) {
      G.Data_Import.data_line = r.failure.line;  // the line the messages name
      const std::string& key = r.failure.key;
      switch (r.failure.code) {
        case pl::Failure_Code::Bad_Layout:
        case pl::Failure_Code::Too_Few_Points:
          readers::box(G, at_line(G, "! Erroneous format !"), "Graviel message: " + readers::file_name(G));
          break;
        case pl::Failure_Code::Missing_Key:
          readers::fail_at(G, key == "intensities" ? " \"<intensities unit=\"counts\">\" string has not been found "
                           : key == "positions"  ? " \"<startPosition>\" string has not been found "
                                                 : " \"<" + key + ">\" string has not been found ");
          break;
        case pl::Failure_Code::Not_Finite:
          readers::fail_at(G, "Error reading the \"" + r.failure.detail.substr(1, r.failure.detail.find('>') - 1) + "\" value");
          break;
        default:
          readers::fail_at(G, "Error reading the \"" + key + "\" value");
      }
      G.Plot_State.Lecture_ok = false;
      return;
    }
    if (multi) {
      ++G.Plot_State.Npat;
      if (G.Plot_State.Npat == G.Graviel_Params.MaxCourbes) {
        --G.Plot_State.Npat;
        readers::max_patterns_warning(G, "in Graviel.set !!");
        break;
      }
    }
    const int slot = G.Plot_State.Npat;
    const int count = static_cast<int>(r.points());
    if (!room_for_points(G, count)) return;
    G.Data_Import.x_start = r.xmin;
    G.Data_Import.x_end = r.xmax;
    G.Data_Import.x_step = r.step;
    G.Graviel_Params.nombre_de_points(slot) = count;
    G.Graviel_Params.step_size(slot) = G.Data_Import.x_step;
    G.Graviel_Params.Xmin(slot) = G.Data_Import.x_start;
    G.Graviel_Params.Xmax(slot) = G.Data_Import.x_end;
    for (int i = 1; i <= count; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      G.Graviel_Params.X(i, slot) = r.x[k];
      G.Graviel_Params.Y(i, slot) = r.y[k];
      G.Graviel_Params.sigY(i, 1) = readers::counts_sigma(scan.counted(k)) * scan.factor(k);
    }
    G.Graviel_Params.Ymin(slot) = G.Graviel_Params.Y(1, slot);
    G.Graviel_Params.Ymax(slot) = G.Graviel_Params.Y(count, slot);
    // Every scan takes the first wavelength of the file.
    G.Graviel_Params.longueur_d_onde(slot) = scans.front().result.wavelength1.value_or(r.wavelength1.value_or(0.0));
    if (r.count_time) G.Graviel_Params.Moniteur(slot) = *r.count_time;
    G.Plot_State.Lecture_ok = true;
  }
  if (multi) G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
}

}  // namespace graviel
