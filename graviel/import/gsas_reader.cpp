// GSAS raw powder files (pattern_readers.h): one pattern per bank, constant wavelength or time
// of flight, in the STD, ESD, ALT, FXYE and FXY layouts.
#include <cstdio>

#include "graviel/import/pattern_readers.h"
#include "graviel/import/reader_support.h"
#include "platform/pull_kit/pull_kit.h"

namespace graviel {
namespace {

using readers::fail_at;
using readers::file_name;
using readers::fixed_groups;
using readers::Free_Numbers;
using readers::next_line;

void gsas_box(const std::string& text, const std::string& log_text) {
  info_box = push_kit::Message_Box(text, "Graviel message: GSAS data", platform::Buttons_OK,
                                   platform::Icon_Exclamation);
  if (log_file) {
    write_log_file(log_text);
    write_log_file(" ");
  }
  Lecture_ok = false;
}

// The bank's sigmas and record once the next bank takes another slot (the store keeps one
// sigma column per pattern only when keep_sigmas is set).
void close_earlier_bank(int p) {
  TV_format(p) = 12;
  sigma(p) = 1;
  data_file(p).name = file_name();
  data_file(p).format = Num_file_format;
  if (keep_sigmas && sigY.extent(2) >= p && p > 1)
    for (int i = 1; i <= nombre_de_points(p); ++i) sigY(i, p) = sigY(i, 1);
}

}  // namespace


void read_gsas() {
  const std::string name = file_name();
  std::string bare, folder;
  get_name_directory(name, bare, folder);
  bool first_bank = true;
  std::string line;
  for (;;) {
    // The BANK line, among the next seven lines.
    bool found = false;
    for (int k = 0; k < 7; ++k) {
      if (!next_line(line, 128)) break;
      if (line.rfind("BANK", 0) == 0) {
        found = true;
        break;
      }
    }
    if (!found) {
      if (first_bank) {
        gsas_box("=> Error in the input GSAS-file: BANK not found!",
                 "=> Problem: Error in the input GSAS-file: BANK not found!");
      }
      return;
    }
    if (!first_bank) {
      if (Npat + 1 > MaxCourbes) {
        fail_at("!! Max_Patterns = " + std::to_string(MaxCourbes) + " in Graviel.set !!");
        return;
      }
      close_earlier_bank(Npat);
      ++Npat;
      ++nb_pattern_to_plot;
      data_file(Npat).title.clear();
    }
    const int p = Npat;
    const std::vector<std::string> words = free_items(line.size() > 4 ? line.substr(4) : std::string());
    if (words.size() < 6) {
      fail_at("Error reading the BANK line");
      return;
    }
    const std::optional<int> bank = read_int(words[0]);
    const std::optional<int> npts = read_int(words[1]);
    const std::optional<double> bcoef1 = read_real(words[4]);
    const std::optional<double> bcoef2 = read_real(words[5]);
    if (!bank || !npts || !bcoef1 || !bcoef2 || *npts < 1) {
      fail_at("Error reading the BANK line");
      return;
    }
    const std::string bintyp = u_case(words[3]);
    const std::string type = words.size() >= 9 ? words[8].substr(0, 5) : std::string("STD");
    int n = *npts;
    if (n > MaxPoints) {
      nombre_de_points(p) = MaxPoints;
      increase_maxpoints(MaxPoints);
      return;
    }
    if (first_bank) {
      if (!dialog_box_2theta_tof()) {
        Lecture_ok = false;
        return;
      }
      if (gsas_x_kind == 0) gsas_x_kind = data_tof ? -1 : 1;
    }
    const double d = gsas_x_kind == -1 ? 1.0 : 100.0;
    auto const_only = [&](const std::string& text, const std::string& log_text) {
      if (bintyp == "CONST") return true;
      gsas_box(text, log_text);
      return false;
    };
    auto label = [&]() {
      if (*bank >= 1 && *bank <= 99) data_file(p).title = "BANK_" + std::to_string(*bank);
    };
    if (type == "STD") {
      if (!const_only(" => Only BINTYP=CONST is allowed for standard data",
                      " => Problem: Only BINTYP=CONST is allowed for standard data"))
        return;
      x_start = *bcoef1 / d;
      x_step = *bcoef2 / d;
      x_end = x_start + (n - 1) * x_step;
      std::vector<std::vector<double>> v;
      if (!fixed_groups(n, 10, {2, 6}, {0, 0}, v)) return;
      for (int i = 1; i <= n; ++i) {
        double y = v[1][static_cast<std::size_t>(i - 1)], c = v[0][static_cast<std::size_t>(i - 1)];
        if (y < 1.0E-5) y = 1.0;
        if (c < 1.0E-5) c = 1.0;
        Y(i, p) = y;
        X(i, p) = x_start + (i - 1) * x_step;
        sigY(i, 1) = std::sqrt(std::fabs(y / c));
      }
    } else if (type == "ESD") {
      if (!const_only("=> Only BINTYP=CONST is allowed for ESD data",
                      "=> Problem: only BINTYP=CONST is allowed for ESD data"))
        return;
      x_start = *bcoef1 / d;
      x_step = *bcoef2 / d;
      x_end = x_start + (n - 1) * x_step;
      std::vector<std::vector<double>> v;
      if (!fixed_groups(n, 5, {8, 8}, {0, 0}, v)) return;
      for (int i = 1; i <= n; ++i) {
        Y(i, p) = v[0][static_cast<std::size_t>(i - 1)];
        const double s = v[1][static_cast<std::size_t>(i - 1)];
        sigY(i, 1) = s <= 1.0E-5 ? 1.0 : s;
        X(i, p) = x_start + (i - 1) * x_step;
      }
    } else if (type == "ALT") {
      if (bintyp != "RALF" && bintyp != "CONST") {
        gsas_box(" => Only BINTYP=RALF or CONST is allowed for ALT data",
                 " => Problem: only BINTYP=RALF or CONST is allowed for ALT data");
        return;
      }
      std::vector<std::vector<double>> v;
      if (!fixed_groups(n, 4, {8, 7, 5}, {0, 4, 4}, v)) return;
      for (int i = 1; i <= n; ++i) {
        X(i, p) = v[0][static_cast<std::size_t>(i - 1)] / 32.0;
        Y(i, p) = v[1][static_cast<std::size_t>(i - 1)];
        const double s = v[2][static_cast<std::size_t>(i - 1)];
        sigY(i, 1) = s <= 1.0E-5 ? 1.0 : s;
      }
      if (bintyp == "RALF") {
        // Counts per bin become counts per unit of x; one point alone keeps its counts.
        double w = 1.0;
        for (int i = 1; i <= n; ++i) {
          if (i < n) {
            const double dx = X(i + 1, p) - X(i, p);
            if (dx != 0.0) w = 1000.0 / dx;
          }
          if (n > 1) {
            Y(i, p) *= w;
            sigY(i, 1) *= w;
          }
        }
        x_start = *bcoef1 / 32.0;
        x_step = *bcoef2 / 32.0;
      } else {
        x_start = *bcoef1;
        x_step = *bcoef2;
      }
      x_end = X(n, p);
    } else if (type == "FXYE" || type == "FXY") {
      if (!const_only(" => Only BINTYP=CONST is allowed for standard data",
                      " => Problem: Only BINTYP=CONST is allowed for standard data"))
        return;
      x_start = *bcoef1 / d;
      x_step = *bcoef2 / d;
      x_end = x_start + (n - 1) * x_step;
      const int per_point = type == "FXYE" ? 3 : 2;
      Free_Numbers in;
      for (int i = 1; i <= n; ++i) {
        std::vector<double> v;
        if (!in.read(per_point, v, "Error reading data")) return;
        in.drop_line();
        X(i, p) = v[0];
        double y = v[1];
        double s = per_point == 3 ? v[2] : std::sqrt(std::fabs(y));
        if (y < 1.0E-5) y = 1.0;
        if (s < 1.0E-5) s = 1.0;
        Y(i, p) = y;
        sigY(i, 1) = s;
      }
      label();
    } else {
      const std::string text = " !! " + trim(type) + " keyword not recognized by Graviel !!";
      gsas_box(text, text);
      return;
    }
    Lecture_ok = true;
    raw_sigma(p) = 1;
    if (x_start > 180.0) {
      data_tof = true;
      data_2theta = false;
      data_energy = false;
    }
    nombre_de_points(p) = n;
    first_bank = false;
  }
}

}  // namespace graviel
