#include "graviel2006/io/data_files.h"
#include "graviel2006/text_helpers.h"

#include <array>
#include <filesystem>
#include <vector>

#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/run_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace kdp = KSX_Diffraction_Patterns;

const std::array<std::string, 14> keywords = {"FreeFormat", "QB3",     "NLS",  "K53",         "QA7",
                                              "QA7OLD",     "DMC",     "SOCABIM", "XYSIGMA",  "GSAS",
                                              "GSASTOF",    "PANALYTICAL", "TIMEVARIABLE", "ISIS"};

const char* const Full_Message = "The maximum number of profiles has been attained!";

// The tests every new profile passes; an empty text when it is sound.
std::string check_profile(const Diffraction_Pattern& p, const std::string& name, bool bank) {
  if (!(p.xmin < p.xmax)) return "ERROR Opening file: " + name + "\n" + "xmin value >= xmax value";
  if (p.npts < 1) return std::string(bank ? "ERROR in file: " : "ERROR Opening file: ") + name + "\n" + "npts<1";
  // Fewer abscissae than points are refused by the last test, never read past (read out of range).
  if (static_cast<int>(p.x.size()) < p.npts || !(p.x[0] < p.x[static_cast<std::size_t>(p.npts - 1)]))
    return "ERROR Opening file: " + name + "\n" + "x(1)>=x(npts)";
  return {};
}

void trim_arrays(Diffraction_Pattern& p) {
  const auto n = static_cast<std::size_t>(p.npts);
  for (auto* v : {&p.x, &p.y, &p.sigma, &p.ycalc, &p.bgr})
    if (v->size() > n) v->resize(n);
  if (p.point_status.size() > n) p.point_status.resize(n);
  if (p.n_contrib.size() > n) p.n_contrib.resize(n);
}

// Fills a new profile's display record and admits it; false (slot given back) when refused.
bool admit(Graviel2006_Job& G, Profile_Slot& slot, const std::string& name, const std::string& folder, const std::string& keyword) {
  trim_arrays(slot.pattern);
  Init_Profile_Record(slot.display);
  slot.display.file_name = name;
  slot.display.directory = folder;
  slot.display.kind = "DATA      " + keyword;
  bool error = true;
  std::string message;
  Convert_Xspace(G, slot.pattern, slot.display, error, message);
  if (error) {
    Show_Error_Box(message);
    return false;
  }
  return true;
}

// Reads one file into new profiles; false when the store filled up, so that no further file is read.
bool read_one(Graviel2006_Job& G, const std::string& folder, const std::string& name, int format) {
  // The names without their trailing blanks; leading blanks stay.
  const std::string file = trim_right(name), dir = trim_right(folder);
  const std::string path = dir + G.Config.PathSep + file;
  const std::string& keyword = keywords[static_cast<std::size_t>(format - 1)];
  if (format == 14) {
    std::vector<Diffraction_Pattern> banks(7);
    int count = 7;
    kdp::Read_Pattern_Multi(path, banks, count, keyword);
    if (kdp::Pattern_Error) {
      Show_Error_Box("ERROR in file: " + file + "\n" + kdp::Pattern_Error_Message());
      return true;
    }
    bool any = false, full = false;
    for (int b = 0; b < count && b < 7; ++b) {
      if (G.Store.nperfiles + 1 > MaxProfiles) {
        Show_Error_Box(Full_Message);
        full = true;
        break;
      }
      ++G.Store.nperfiles;
      Profile_Slot& slot = Slot(G, G.Store.nperfiles);
      slot.pattern = banks[static_cast<std::size_t>(b)];
      slot.pattern.file_path = file;
      const std::string bad = check_profile(slot.pattern, file, true);
      if (!bad.empty()) {
        Show_Error_Box(bad);
        --G.Store.nperfiles;
        continue;
      }
      if (!admit(G, slot, file, dir, keyword)) {
        --G.Store.nperfiles;
        continue;
      }
      any = true;
    }
    if (any) Add_Recent_File(G, path), Update_Recent_Files(G);
    return !full;
  }
  ++G.Store.nperfiles;
  Profile_Slot& slot = Slot(G, G.Store.nperfiles);
  Init_Pattern(slot.pattern);
  kdp::Read_Diffraction_Pattern(path, slot.pattern, keyword);
  std::string bad;
  if (kdp::Pattern_Error)
    bad = "ERROR in file: " + file + "\n" + kdp::Pattern_Error_Message();
  else
    bad = check_profile(slot.pattern, file, false);
  if (!bad.empty()) {
    Show_Error_Box(bad);
    --G.Store.nperfiles;
    return true;
  }
  if (!admit(G, slot, file, dir, keyword)) {
    --G.Store.nperfiles;
    return true;
  }
  Add_Recent_File(G, path);
  Update_Recent_Files(G);
  return true;
}

}  // namespace

const std::string& Format_Keyword(int number) { return keywords.at(static_cast<std::size_t>(number - 1)); }

bool load_pattern_file(const std::string& name, KSX_Pattern_Layouts::Buffer_Source& source, std::string& message) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    message = "ERROR 00: File not found";
    return false;
  }
  std::string reason;
  if (!KSX_Pattern_Layouts::load_file(name, source, reason)) {
    message = "Error open file";
    return false;
  }
  return true;
}

bool ask_data_format(int& which) {
  pull_kit::WDialogLoad(104);
  pull_kit::WDialogSelect(104);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  const bool ok = pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1;
  if (ok) pull_kit::WDialogGetRadioButton(1001, which);
  pull_kit::WDialogUnload(104);
  return ok;
}

void Add_Recent_File(Graviel2006_Job& G, const std::string& name) {
  // Compared and stored whole, not cut to the entry's 200 characters: a longer path, cut, would
  // reopen from the list the file its first 200 characters name, another than the one loaded,
  // without a word (a failure reported as success).
  const std::string path = trim_right(name), &n = path;
  int found = 0;
  for (int k = 1; k <= 5; ++k)
    if (trim_right(G.Config.Recent_Files[static_cast<std::size_t>(k - 1)]) == path) found = k;
  if (found == 1) return;
  if (found > 1) {
    G.Config.Recent_Files[static_cast<std::size_t>(found - 1)] = G.Config.Recent_Files[0];
    G.Config.Recent_Files[0] = n;
  } else {
    for (int k = 4; k >= 1; --k) G.Config.Recent_Files[static_cast<std::size_t>(k)] = G.Config.Recent_Files[static_cast<std::size_t>(k - 1)];
    G.Config.Recent_Files[0] = n;
  }
}

void Open_Data_Files(Graviel2006_Job& G, const std::string& names) {
  const bool was_empty = G.Store.nperfiles == 0;
  std::string list = names;
  if (trim(list).empty()) {
    pull_kit::WSelectFile(
        "Input Data File |*.dat;*.xy;*.xys;*.xye;*.uxd;*.sub;*.udf;*.csv;*.xrdml;*.bac;*.gsa;*.gss|",
        platform::Select_Multiple_Files, list,
        "Select data files to open");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  }
  // The list, the folder and each name are kept whole, not cut to the list's 600 characters nor
  // to the 200 of the folder, of the names after it and of each name: a cut path would read
  // another file than the one chosen where one exists, and the names past the cut of a multiple
  // selection would be dropped without a word (a failure reported as success).
  while (!list.empty() && list.back() == '\0') list.pop_back();
  const auto nul = list.find('\0');
  // Multiple selection (folder NUL name NUL name ...).
  if (nul != std::string::npos) list = list.substr(0, nul) + G.Config.PathSep + list.substr(nul + 1);
  std::string folder, rest;
  const auto sep = list.rfind(G.Config.PathSep);
  if (sep == std::string::npos) {
    std::error_code ec;
    folder = std::filesystem::current_path(ec).string();
    rest = list;
  } else {
    folder = list.substr(0, sep);
    rest = list.substr(sep + 1);
  }
  std::vector<std::string> files;
  for (std::size_t start = 0;;) {
    const auto e = rest.find('\0', start);
    files.push_back(rest.substr(start, e == std::string::npos ? std::string::npos : e - start));
    if (e == std::string::npos) break;
    start = e + 1;
  }
  // Only the names count: a folder whose name holds ".xy" does not choose the format.
  int format = 9;
  if (rest.find(".xy") == std::string::npos && rest.find(".XY") == std::string::npos) {
    int which = 1;
    if (!ask_data_format(which)) return;
    // A number outside the table would take a keyword past its end (read out of range).
    format = which >= 1 && which <= 14 ? which : 1;
  }
  G.Store.Data_Format_Number = format;
  // From the end of the list: a multiple selection loads in reverse order.
  for (auto it = files.rbegin(); it != files.rend(); ++it) {
    if (G.Store.nperfiles + 1 > MaxProfiles) {
      Show_Error_Box(Full_Message);
      break;
    }
    if (!read_one(G, folder, *it, format)) break;
  }
  if (G.Store.nperfiles >= 1)
    kdp::Release_Pattern_Arrays(Slot(G, G.Store.nperfiles).pattern, G.Store.nperfiles > 5 ? "DATA" : "RIETV");
  G.Store.Multi_File_Set_Loaded = was_empty && G.Store.nperfiles > 1;
}

std::string Export_Refusal(Graviel2006_Job& G, const std::string& name) {
  std::vector<std::string> open_files;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const Profile_Display_Record& r = Slot(G, i).display;
    const std::string file = trim_right(r.file_name), dir = trim_right(r.directory);
    if (file.empty()) continue;
    open_files.push_back(dir.empty() ? file : dir + G.Config.PathSep + file);
  }
  // The name as the export writes it, less its trailing blanks only: a loaded file whose name
  // begins with a blank would otherwise not be found and be written over (damage to an input).
  const std::string clash = file_units::open_file_clash_text(open_files, trim_right(name));
  return clash.empty() ? clash : " => Error writing file: " + trim_right(name) + " (" + clash + ")";
}

bool Export_Refused(Graviel2006_Job& G, const std::string& name) {
  const std::string refusal = Export_Refusal(G, name);
  if (!refusal.empty()) Show_Error_Box(refusal);
  return !refusal.empty();
}

}  // namespace graviel2006
