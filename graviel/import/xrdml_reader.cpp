// PANalytical XRDML exports, one scan or every scan of the file (raw_readers.h). The file is read
// line by line for its tags, as the exports write them: the first wavelength, then for each scan
// its start and end positions, its common counting time and its "intensities" element, whose
// values stand on one line or run over lines that each end with "!". Prefixed element names and
// the "counts" element of later schemas are not looked for: such a file is refused by the tag
// search. The intensities of the element read already include the beam attenuation, so their
// sigmas are the roots of the values as they stand.
#include <optional>
#include <string>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"

namespace graviel {

namespace {

constexpr std::size_t Buffer_Length = 256000;

// The data unit read a line at a time, with one line that can be stepped back over.
struct Xrdml_Lines {
  Graviel_Job& G;
  std::optional<std::string> back;

  bool next(std::string& line) {
    if (back) {
      line = std::move(*back);
      back.reset();
      ++G.Data_Import.data_line;
      return true;
    }
    return readers::next_line(G, line, Buffer_Length);
  }
  void step_back(std::string line) {
    back = std::move(line);
    --G.Data_Import.data_line;
  }
};

// The text between the end of open (the first occurrence in line) and the first close after it.
std::string between(const std::string& line, const std::string& open, const std::string& close) {
  std::size_t from = line.find(open);
  from = from == std::string::npos ? 0 : from + open.size();
  const std::size_t to = line.find(close, from);
  return line.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

// The one free-format number of a tag's text; a text that does not read as one fails the load
// (a value taken as 0 would give a plausible pattern from nothing).
bool tag_number(Graviel_Job& G, const std::string& text, const char* key, double& value) {
  const std::vector<std::string> items = free_items(text);
  const std::optional<double> v = items.empty() ? std::nullopt : read_real(items.front());
  if (!v || !std::isfinite(*v)) {
    readers::fail_at(G, std::string("Error reading the \"") + key + "\" value");
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  value = *v;
  return true;
}

void erroneous(Graviel_Job& G) {
  G.Plot_State.Lecture_ok = false;
  readers::box(G, at_line(G, "! Erroneous format !"), "Graviel message: " + readers::file_name(G));
}

// Lines until one contains tag; false (with the search's message) at the end of the file or a
// read error. With stop, a line that begins with stop ends the search first (ended is set).
bool find_tag(Xrdml_Lines& in, const std::string& tag, const std::string& message, std::string& line,
              bool left_adjusted = false, const char* stop = nullptr, bool* ended = nullptr) {
  while (in.next(line)) {
    if (left_adjusted) line = adjustl(line);
    if (stop && line.rfind(stop, 0) == 0) {
      *ended = true;
      return false;
    }
    if (line.find(tag) != std::string::npos) return true;
  }
  readers::fail_at(in.G, message);
  in.G.Plot_State.Lecture_ok = false;
  return false;
}

// The values of one "intensities" element, from the line of its opening tag on.
bool collect_intensities(Xrdml_Lines& in, std::string line, const std::string& open, std::string& values) {
  const std::string close = "</intensities>";
  auto append = [&](const std::string& piece) {
    // The values are kept whole, not cut to 256,000 characters: cut, the counts past the cut of a
    // scan split over many lines would be dropped without a word and the step spread over the
    // points left (a failure reported as success).
    values = trim(values) + " " + piece;
  };
  std::size_t from = line.find(open) + open.size();
  for (;;) {
    const std::size_t end = line.find(close, from);
    if (end != std::string::npos) {
      append(line.substr(from, end - from));
      return true;
    }
    const std::size_t bang = line.find('!', from);
    if (bang == std::string::npos) {
      // A split line without its "!": the file is refused.
      erroneous(in.G);
      return false;
    }
    append(line.substr(from, bang - from));
    if (!in.next(line)) {
      erroneous(in.G);
      return false;
    }
    from = 0;
  }
}

// One scan from its start position on, into the slot; false when the load fails.
bool read_scan(Xrdml_Lines& in, const std::string& start_line, double wavelength) {
  Graviel_Job& G = in.G;
  std::string line;
  if (!tag_number(G, between(start_line, "<startPosition>", "</startPosition>"), "startPosition", G.Data_Import.x_start))
    return false;
  if (!find_tag(in, "<endPosition>", " \"<endPosition>\" string has not been found ", line)) return false;
  if (!tag_number(G, between(line, "<endPosition>", "</endPosition>"), "endPosition", G.Data_Import.x_end)) return false;
  if (!find_tag(in, "<commonCountingTime", " \"<commonCountingTime\" string has not been found ", line)) return false;
  double counting_time = 0.0;
  if (!tag_number(G, between(line, ">", "</commonCountingTime>"), "commonCountingTime", counting_time)) return false;
  const std::string open = "<intensities unit=\"counts\">";
  if (!find_tag(in, open, " \"<intensities unit=\"counts\">\" string has not been found ", line)) return false;
  std::string values;
  if (!collect_intensities(in, line, open, values)) return false;

  int count = 0;
  nombre_de_colonnes(G, values, count);
  const std::vector<std::string> items = free_items(values);
  // Fewer than two values leave no step (one value: a division by zero; none: the last value
  // taken as Ymax would be read before the store's first point), and a value that is not a
  // number would be drawn as a count: both fail the load. So does a text whose values are not
  // all separated by blanks: counted by its blanks, values after a comma would be dropped
  // without a word and the step spread over those left (a failure reported as success).
  if (count < 2 || static_cast<int>(items.size()) != count) {
    erroneous(G);
    return false;
  }
  std::vector<double> y(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < y.size(); ++k) {
    const std::optional<double> v = read_real(items[k]);
    if (!v || !std::isfinite(*v)) {
      erroneous(G);
      return false;
    }
    y[k] = *v;
  }
  if (!room_for_points(G, count)) {
    G.Plot_State.Lecture_ok = false;
    return false;
  }
  const int slot = G.Plot_State.Npat;
  auto& P = G.Graviel_Params;
  P.Moniteur(slot) = counting_time;
  P.nombre_de_points(slot) = count;
  G.Data_Import.x_step = (G.Data_Import.x_end - G.Data_Import.x_start) / (count - 1);
  P.step_size(slot) = G.Data_Import.x_step;
  P.Xmin(slot) = G.Data_Import.x_start;
  P.Xmax(slot) = G.Data_Import.x_end;
  double i_real = 0.0;
  for (int i = 1; i <= count; ++i, i_real += 1.0) {
    P.Y(i, slot) = y[static_cast<std::size_t>(i - 1)];
    P.X(i, slot) = G.Data_Import.x_start + i_real * G.Data_Import.x_step;
    P.sigY(i, 1) = readers::counts_sigma(P.Y(i, slot));
  }
  P.Ymin(slot) = P.Y(1, slot);
  P.Ymax(slot) = P.Y(count, slot);
  // Every scan takes the first wavelength of the file.
  P.longueur_d_onde(slot) = wavelength;
  G.Plot_State.Lecture_ok = true;
  return true;
}

}  // namespace

void data_panalytical_xrdml(Graviel_Job& G, const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  if (multi) G.Plot_State.Npat = 0;
  G.Plot_State.Lecture_ok = false;
  Xrdml_Lines in{G, std::nullopt};
  std::string line;
  if (!find_tag(in, "<kAlpha1 unit=", " \"<kAlpha1\" string has not been found ", line, true)) return;
  double wavelength = 0.0;
  if (!tag_number(G, between(line, ">", "</kAlpha1>"), "kAlpha1", wavelength)) return;

  for (;;) {
    if (multi) {
      if (!in.next(line)) {
        // A file that ends before its first scan would end the load with the loader's read_ok
        // standing and no pattern read (a failure reported as success): it is told as the
        // missing start position, as the single load tells it.
        if (G.Plot_State.Npat == 0) readers::fail_at(G, " \"<startPosition>\" string has not been found ");
        break;
      }
      in.step_back(line);
      ++G.Plot_State.Npat;
      if (G.Plot_State.Npat == G.Graviel_Params.MaxCourbes) {
        // The counter has reached the store's size: the scans read stay. The counter is taken
        // back to the last slot filled, or an empty pattern would be labelled and drawn as a scan
        // of the file (a plainly wrong result).
        --G.Plot_State.Npat;
        readers::max_patterns_warning(G, "in Graviel.set !!");
        break;
      }
    }
    bool ended = false;
    if (!find_tag(in, "<startPosition>", " \"<startPosition>\" string has not been found ", line, true,
                  "</xrdMeasurements>", &ended)) {
      if (!ended) return;
      if (multi) --G.Plot_State.Npat;
      // A file that ends before any scan has been read would end the load without a word and
      // without a pattern, as a success (the loader's read_ok stands: a failure reported as
      // success): it is told as the missing start position. The single load keeps the
      // loader's slot, which the loader gives back itself (one more step back would drop a
      // pattern loaded before).
      if (!G.Plot_State.Lecture_ok) readers::fail_at(G, " \"<startPosition>\" string has not been found ");
      break;
    }
    if (!read_scan(in, line, wavelength)) return;
    if (!multi) break;
  }
  if (multi) G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
}

}  // namespace graviel
