// PANalytical XRDML exports, one scan or every scan of the file (raw_readers.h).
#include <cstdio>

#include "graviel/import/data_import.h"
#include "graviel/import/reader_support.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/log_status.h"
#include "graviel/shell/macros.h"
#include "graviel/shell/plot_state.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

constexpr std::size_t Intensities_Length = 256000;

void max_patterns_warning() {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%3d", MaxCourbes);
  const std::string text = std::string("!! Max_Patterns = ") + buf + "in Graviel.set !!";
  info_box = push_kit::Message_Box(text, "Graviel warning:", platform::Buttons_OK, platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(" => WARNING: " + text);
    write_log_file("");
  }
  open_request = false;
}

// The number between the text open (or the first ">" when open is empty) and close.
bool between(const std::string& line, const std::string& open, const std::string& close, double& value) {
  std::size_t a = open.empty() ? line.find('>') : line.find(open);
  if (a == std::string::npos) return false;
  a += open.empty() ? 1 : open.size();
  const std::size_t b = line.find(close, a);
  if (b == std::string::npos) return false;
  std::vector<double> v;
  if (!read_numbers(line.substr(a, b - a), 1, v)) return false;
  value = v[0];
  return true;
}

}  // namespace

void data_panalytical_xrdml(const std::string& mode) {
  const bool multi = mode.substr(0, 5) == "multi";
  if (multi) Npat = 0;
  Lecture_ok = false;
  std::string line;
  // Reads lines until one holds the tag; false (with the message) at a read error or the end.
  auto search = [&](const std::string& tag, const std::string& message, const char* stop) {
    for (;;) {
      if (!read_line(data_unit, line, Intensities_Length)) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(message));
        return 0;
      }
      line = adjustl(line);
      if (stop && line.rfind(stop, 0) == 0) return -1;
      if (line.find(tag) != std::string::npos) return 1;
    }
  };
  auto bad_number = [&](const std::string& what) {
    readers::fail_at("Error reading the \"" + what + "\" value");
    Lecture_ok = false;
  };
  if (search("<kAlpha1 unit=", " \"<kAlpha1\" string has not been found ", nullptr) != 1) return;
  double first_wavelength = 0.0;
  if (!between(line, "", "</kAlpha1>", first_wavelength)) return bad_number("kAlpha1");
  for (;;) {
    if (multi) {
      std::string peek;
      const std::streampos pos = data_unit.tellg();
      const int at = data_line;
      if (!read_line(data_unit, peek, Intensities_Length)) break;
      data_unit.clear();
      data_unit.seekg(pos);
      data_line = at;
      ++Npat;
      if (Npat == MaxCourbes) {
        --Npat;
        max_patterns_warning();
        break;
      }
    }
    const int slot = Npat;
    const int found = search("<startPosition>", " \"<startPosition>\" string has not been found ", "</xrdMeasurements>");
    if (found == -1) {
      if (multi) --Npat;
      if (!multi || Npat == 0) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(" \"<startPosition>\" string has not been found "));
        Lecture_ok = false;
      }
      break;
    }
    if (found == 0) return;
    if (!between(line, "<startPosition>", "</startPosition>", x_start)) return bad_number("startPosition");
    if (search("<endPosition>", " \"<endPosition>\" string has not been found ", nullptr) != 1) return;
    if (!between(line, "<endPosition>", "</endPosition>", x_end)) return bad_number("endPosition");
    if (search("<commonCountingTime", " \"<commonCountingTime\" string has not been found ", nullptr) != 1) return;
    double counting = 0.0;
    if (!between(line, "", "</commonCountingTime>", counting)) return bad_number("commonCountingTime");
    Moniteur(slot) = counting;
    const std::string open = "<intensities unit=\"counts\">";
    if (search(open, " \"<intensities unit=\"counts\">\" string has not been found ", nullptr) != 1) return;
    // The values, on the line of the tag or continued on lines ended by "!".
    std::string values;
    std::string piece = line.substr(line.find(open) + open.size());
    for (;;) {
      const std::size_t close = piece.find("</intensities>");
      if (close != std::string::npos) {
        values += " " + piece.substr(0, close);
        break;
      }
      const std::size_t bang = piece.find('!');
      if (bang == std::string::npos) {
        Lecture_ok = false;
        readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
        return;
      }
      values += " " + piece.substr(0, bang);
      if (!read_line(data_unit, piece, Intensities_Length)) {
        ier = 1;
        gestion_des_erreurs(readers::file_name(), at_line(" \"</intensities>\" string has not been found "));
        return;
      }
    }
    if (values.size() > Intensities_Length) values.resize(Intensities_Length);
    const std::vector<std::string> items = free_items(values);
    const int count = static_cast<int>(items.size());
    if (count > MaxPoints) {
      nombre_de_points(slot) = MaxPoints;
      increase_maxpoints(count);
      return;
    }
    if (count < 1) {
      Lecture_ok = false;
      readers::box(at_line("! Erroneous format !"), "Graviel message: " + readers::file_name());
      return;
    }
    for (int i = 1; i <= count; ++i) {
      const std::optional<double> v = read_real(items[static_cast<std::size_t>(i - 1)]);
      if (!v) return bad_number("intensities");
      Y(i, slot) = *v;
    }
    nombre_de_points(slot) = count;
    x_step = count > 1 ? (x_end - x_start) / (count - 1) : 0.0;
    step_size(slot) = x_step;
    Xmin(slot) = x_start;
    Xmax(slot) = x_end;
    Ymin(slot) = Y(1, slot);
    Ymax(slot) = Y(count, slot);
    longueur_d_onde(slot) = first_wavelength;
    Lecture_ok = true;
    double r = 0.0;
    for (int i = 1; i <= count; ++i, r += 1.0) {
      X(i, slot) = x_start + r * x_step;
      sigY(i, 1) = readers::counts_sigma(Y(i, slot));
    }
    if (!multi) break;
  }
  if (multi) nb_pattern_to_plot = Npat;
}

}  // namespace graviel
