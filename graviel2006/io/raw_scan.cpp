#include "graviel2006/io/raw_scan.h"
#include "graviel2006/generic/text_helpers.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "graviel2006/io/data_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/startup.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace graviel2006 {
namespace {

// The numbers of a text in free format (blanks or commas between them); stops at the first item
// that is no number.
std::vector<double> free_numbers(const std::string& text) {
  std::string t = text;
  for (char& c : t)
    if (c == ',' || c == '\t' || c == '\r') c = ' ';
  std::istringstream in(t);
  std::vector<double> out;
  std::string w;
  while (in >> w) {
    double v = 0;
    if (!fixfmt::parse_free_real(w, v)) break;
    out.push_back(v);
  }
  return out;
}

// One data record: the angle, the counts, the temperature; it may run over several lines.
bool read_record(std::istream& in, int detectors, double& angle, std::vector<double>& counts, double& temperature) {
  std::vector<double> items;
  const std::size_t want = static_cast<std::size_t>(detectors + 2);
  std::string line;
  while (items.size() < want) {
    if (!std::getline(in, line)) return false;
    std::string t = line;
    for (char& c : t)
      if (c == ',' || c == '\t' || c == '\r') c = ' ';
    std::istringstream words(t);
    std::string w;
    while (items.size() < want && words >> w) {
      double v = 0;
      if (!fixfmt::parse_free_real(w, v)) return false;
      items.push_back(v);
    }
  }
  angle = items[0];
  counts.assign(items.begin() + 1, items.begin() + 1 + detectors);
  temperature = items.back();
  return true;
}

}  // namespace

void Read_Raw_Multidetector(const std::string& filename, int& detectors, int& nprofiles, bool& error, std::string& message) {
  error = true;
  const std::string name = trim(filename);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    message = "ERROR 00: File not found";
    return;
  }
  std::ifstream in(name);
  if (!in) {
    message = "Error open file";
    return;
  }
  std::string folder, file = name;
  const auto sep = name.rfind(Path_Separator);
  if (sep != std::string::npos && sep >= 1) folder = name.substr(0, sep), file = name.substr(sep + 1);
  static const char* const messages[12] = {"ERROR: Reading line #1",
                                           "ERROR: Reading line #2: wavelength",
                                           "",
                                           "ERROR: Reading line #4:",
                                           "ERROR: Reading line #5: detectors shift",
                                           "ERROR: Reading line #6: alpha1 divergency",
                                           "ERROR: Reading line #7: monitor value",
                                           "ERROR: Reading line #8: omega",
                                           "ERROR: Reading line #9: sample temperature",
                                           "ERROR: Reading line #10: sample owner",
                                           "",
                                           "ERROR: Reading line #12: descriptors"};
  std::array<double, 50> eff{}, shift{};
  double wavelength = 0.0;
  int count = 50;
  for (int l = 1; l <= 12; ++l) {
    std::string line;
    if (!std::getline(in, line)) {
      if (messages[l - 1][0] != '\0') {
        message = messages[l - 1];
        return;
      }
      continue;
    }
    line = line.substr(0, std::min<std::size_t>(line.size(), 400));
    if (l == 2 && line.find("lambda :") != std::string::npos) {
      const std::vector<double> v = free_numbers(line.substr(line.find(':') + 1));
      if (!v.empty()) wavelength = v[0];
    } else if (l == 4) {
      const std::vector<double> v = free_numbers(line);
      for (std::size_t j = 0; j < 50; ++j) eff[j] = v.size() >= 50 && v[j] > 0.0 ? v[j] : 1.0;
      if (!Raw_Efficiency_Flag) eff.fill(1.0);
    } else if (l == 5) {
      const std::vector<double> v = free_numbers(line);
      count = v.size() >= 50 ? 50 : 20;
      for (std::size_t j = 0; j < static_cast<std::size_t>(count); ++j) shift[j] = j < v.size() ? v[j] : 0.0;
    }
  }
  count = std::min(count, detectors > 0 ? detectors : 50);
  // The records, read once: every complete one counts; the first incomplete one ends them.
  std::vector<double> angles;
  std::vector<std::vector<double>> counts;
  double temperature = 0.0;
  for (;;) {
    double a = 0, t = 0;
    std::vector<double> c;
    if (!read_record(in, count, a, c, t)) break;
    angles.push_back(a), counts.push_back(std::move(c)), temperature = t;
  }
  const int npts = static_cast<int>(angles.size());
  for (int j = 1; j <= count; ++j) {
    Profile_Slot& s = Slot(nprofiles + j);
    Init_Pattern(s.pattern);
    Init_Profile_Record(s.display);
    Diffraction_Pattern& p = s.pattern;
    p.npts = npts;
    p.x.resize(static_cast<std::size_t>(npts)), p.y.resize(static_cast<std::size_t>(npts));
    p.x_allocated = p.y_allocated = p.y_present = true;
    p.t_sample = temperature;
    p.wavelength1 = p.wavelength2 = wavelength;
    p.scat_var = "2theta";
    p.title = ("Detector No. " + fixfmt::I(j, 6) + " of " + file).substr(0, 180);
    s.display.name = file, s.display.folder = folder;
    s.display.kind = "RAW       ";
    const auto u = static_cast<std::size_t>(j - 1);
    p.xmin = p.ymin = std::numeric_limits<float>::max();
    p.xmax = p.ymax = -std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < static_cast<std::size_t>(npts); ++i) {
      p.x[i] = angles[i] - shift[u];
      p.y[i] = counts[i][u] / eff[u];
      p.xmin = std::min(p.xmin, p.x[i]), p.xmax = std::max(p.xmax, p.x[i]);
      p.ymin = std::min(p.ymin, p.y[i]), p.ymax = std::max(p.ymax, p.y[i]);
    }
  }
  detectors = count;
  nprofiles += count;
  error = false;
}

void Open_Raw_Data_File(const std::string& name_in) {
  std::string name = name_in.substr(0, std::min<std::size_t>(name_in.size(), 250));
  if (!name.empty() && name.back() == '\0') name.pop_back();
  if (name.find('\0') != std::string::npos) {
    Show_Error_Box("Trying to select more than one file!");
    return;
  }
  pull_kit::WDialogLoad(158);
  pull_kit::WDialogSelect(158);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  int which = 2;
  pull_kit::WDialogGetRadioButton(1001, which);
  pull_kit::WDialogUnload(158);
  if (which == 1) Raw_Efficiency_Flag = true;
  // Room for the largest file (50 detectors) before anything is read.
  if (nperfiles + 50 > Max_Profiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  const int before = nperfiles;
  int detectors = 50;
  bool error = true;
  std::string message;
  Read_Raw_Multidetector(name, detectors, nperfiles, error, message);
  if (error) {
    Show_Error_Box(message);
    nperfiles = before;
    return;
  }
  for (int i = before + 1; i <= nperfiles; ++i) {
    bool refused = true;
    Convert_Xspace(Slot(i).pattern, Slot(i).display, refused, message);
    if (refused) {
      Show_Error_Box(message);
      nperfiles = before;
      return;
    }
  }
}

}  // namespace graviel2006
