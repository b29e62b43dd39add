#include "graviel2006/io/raw_scan.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <vector>

#include "graviel2006/io/data_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "patterns/ksx_layout_multicounter.h"
#include "text/fixed_format.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

void Read_Raw_Multidetector(Graviel2006_Job& G, const std::string& filename, int& detectors, int& nprofiles, bool& error, std::string& message) {
  namespace pl = KSX_Pattern_Layouts;
  error = true;
  const std::string name = trim_right(filename);
  pl::Buffer_Source source;
  if (!load_pattern_file(name, source, message)) return;
  // Name and folder are kept whole, not cut to 250 characters: the check that no output is
  // written over a file of the session joins them, and a scan in a longer folder would not be
  // found there, so an export could be written over that input (damage).
  std::string folder, file = name;
  const auto sep = name.rfind(G.Config.PathSep);
  if (sep != std::string::npos && sep >= 1) folder = name.substr(0, sep), file = name.substr(sep + 1);
  const pl::Multicounter_Scan scan = pl::read_multicounter_scan(source);
  // Line 5 sets the count as it is read, also when a later line fails: 50 shifts give 50
  // detectors, else 20.
  if (scan.counter_count != 0) detectors = scan.counter_count;
  if (!scan.ok()) {
    // Lines 3 and 11 are read unchecked: their end shows as the end at the next line.
    static const char* const messages[12] = {"ERROR: Reading line #1",
                                             "ERROR: Reading line #2: wavelength",
                                             "ERROR: Reading line #4:",
                                             "ERROR: Reading line #4:",
                                             "ERROR: Reading line #5: detectors shift",
                                             "ERROR: Reading line #6: alpha1 divergency",
                                             "ERROR: Reading line #7: monitor value",
                                             "ERROR: Reading line #8: omega",
                                             "ERROR: Reading line #9: sample temperature",
                                             "ERROR: Reading line #10: sample owner",
                                             "ERROR: Reading line #12: descriptors",
                                             "ERROR: Reading line #12: descriptors"};
    message = messages[std::clamp(scan.failure.line, 1, 12) - 1];
    return;
  }
  const int count = scan.counter_count;
  const std::size_t npts = scan.angles.size();
  for (int j = 1; j <= count; ++j) {
    const auto u = static_cast<std::size_t>(j - 1);
    const pl::Layout_Result& c = scan.counters[u];
    // Counts are divided by the counter's efficiency when asked, one that is not positive counting as 1.
    const double eff = G.Store.Raw_Efficiency_Flag && !scan.efficiencies.empty() && scan.efficiencies[u] > 0.0 ? scan.efficiencies[u] : 1.0;
    Profile_Slot& s = Slot(G, nprofiles + j);
    Init_Pattern(s.pattern);
    Init_Profile_Record(s.display);
    Diffraction_Pattern& p = s.pattern;
    p.npts = static_cast<int>(npts);
    p.x = c.x, p.y = c.y;
    p.x_allocated = p.y_allocated = p.y_present = true;
    p.t_sample = c.t_sample.value_or(0.0);
    p.wavelength1 = p.wavelength2 = c.wavelength1.value_or(0.0);
    p.scat_var = "2theta";
    p.title = ("Detector No. " + fixfmt::I(j, 6) + " of " + file).substr(0, 180);
    s.display.file_name = file, s.display.directory = folder;
    s.display.kind = "RAW       ";
    p.xmin = p.ymin = std::numeric_limits<float>::max();
    p.xmax = p.ymax = -std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < npts; ++i) {
      p.y[i] /= eff;
      p.xmin = std::min(p.xmin, p.x[i]), p.xmax = std::max(p.xmax, p.x[i]);
      p.ymin = std::min(p.ymin, p.y[i]), p.ymax = std::max(p.ymax, p.y[i]);
    }
  }
  nprofiles += count;
  error = false;
}

void Open_Raw_Data_File(Graviel2006_Job& G, const std::string& name_in) {
  // Kept whole, not cut to 250 characters: a cut name would read another file than the one chosen.
  std::string name = name_in;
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
  if (which == 1) G.Store.Raw_Efficiency_Flag = true;
  // Room for the largest file (50 detectors) before anything is read.
  if (G.Store.nperfiles + 50 > MaxProfiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  const int before = G.Store.nperfiles;
  int detectors = 50;
  bool error = true;
  std::string message;
  Read_Raw_Multidetector(G, name, detectors, G.Store.nperfiles, error, message);
  if (error) {
    Show_Error_Box(message);
    G.Store.nperfiles = before;
    return;
  }
  for (int i = before + 1; i <= G.Store.nperfiles; ++i) {
    bool refused = true;
    Convert_Xspace(G, Slot(G, i).pattern, Slot(G, i).display, refused, message);
    if (refused) {
      Show_Error_Box(message);
      G.Store.nperfiles = before;
      return;
    }
  }
}

}  // namespace graviel2006
