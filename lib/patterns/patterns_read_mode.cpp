// Reading a pattern by mode keyword, and the multi-bank files (ISIS profiles).
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/patterns_detail.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace su = KSX_String_Utilities;
using detail::cut;
using detail::set_error;

using Reader = void (*)(int, Diffraction_Pattern&);

struct Mode_Row {
  std::vector<const char*> keys;
  Reader reader;
  const char* kind;
  const char* scat;  // nullptr: the reader's value or the last-abscissa rule
  const char* prefix;
  bool constant_step;
};

void read_gsas_cw(int unit, Diffraction_Pattern& p) { Read_Pattern_GSAS(unit, p); }

const std::vector<Mode_Row>& mode_table() {
  static const std::vector<Mode_Row> rows = {
      {{"QB3", "QK5"}, Read_Pattern_QB3, "neutrons_cw", "2theta", "  3  - ", true},
      {{"NLS"}, Read_Pattern_NLS, "xrays_cw", "2theta", "  4  - ", true},
      {{"K53"}, Read_Pattern_K53, "neutrons_cw", "2theta", "  5  - ", true},
      {{"QA7", "QC5", "7W4", "K57"}, Read_Pattern_QA7, "neutrons_cw", "2theta", "  6  - ", true},
      {{"QA7OLD", "QC5OLD", "OLDQA7", "OLDQC5"}, Read_Pattern_Old_QA7, "neutrons_cw", "2theta", "  1  - ", true},
      {{"DMC", "HRPT"}, Read_Pattern_HRPT, "neutrons_cw", "2theta", "  8  - ", true},
      {{"SOCABIM"}, Read_Pattern_Socabim, "xrays_cw", "2theta", "  9  - ", true},
      {{"XYSIGMA"}, Read_Pattern_XYSigma, "unknown", nullptr, " 10  - ", false},
      {{"GSAS"}, read_gsas_cw, "constant_wavelength", "2theta", " 12  - ", false},
      {{"GSASTOF"}, nullptr, "neutrons_tof", "TOF", " 12  - ", false},
      {{"PANALYTICAL"}, nullptr, "xrays_cw", "2theta", " 13  - ", false},
      {{"TIMEVARIABLE"}, Read_Pattern_TimeVar, "xrays_cw", "2theta", " 11  - ", false},
  };
  return rows;
}

std::string last_abscissa_rule(const Diffraction_Pattern& p) {
  if (p.npts >= 1 && p.npts <= static_cast<int>(p.x.size()) && p.x[p.npts - 1] > 180.0) return "TOF";
  return "2theta";
}

}  // namespace

void Read_Diffraction_Pattern(std::string_view filename, Diffraction_Pattern& pattern,
                              std::optional<std::string_view> mode) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  int unit = -1;
  if (!detail::open_existing(name, unit, " Error opening the file: ")) return;
  detail::split_file_name(name, pattern.file_name, pattern.file_path);

  std::string text = "DEFAULT";
  std::string tof;
  if (mode) {
    text = fixfmt::trimmed(cut(su::u_case(*mode), 12));
    if (text.compare(0, 7, "GSASTOF") == 0) {
      tof = text.size() > 7 ? std::string("TOF") + text[7] : std::string("TOF ");
      text = "GSASTOF";
    }
  }
  const auto& rows = mode_table();
  const Mode_Row* row = nullptr;
  for (const auto& r : rows) {
    for (const char* k : r.keys)
      if (text == k) row = &r;
    if (row) break;
  }
  const std::string mode_text = mode ? std::string(*mode) : std::string();
  auto close_file = [&] {
    if (detail::close_read(unit) != file_units::IO_OK) set_error(" Problems closing the data file: " + name);
  };
  auto label = [&](const Mode_Row& r) {
    pattern.pattern_kind = r.kind;
    pattern.scat_var = r.scat ? r.scat : pattern.scat_var;
    pattern.legend_y = "Intensity (arb. units)";
    pattern.source_label = cut(std::string(r.prefix) + mode_text, 20);
    if (r.constant_step) pattern.constant_step = true;
  };

  if (!row) {  // free format
    Read_Pattern_Free(unit, pattern);
    if (!Pattern_Error) {
      pattern.pattern_kind = "unknown";
      pattern.scat_var = last_abscissa_rule(pattern);
      pattern.legend_y = "Intensity (arb. units)";
      pattern.source_label = "  0  - Free format";
      pattern.constant_step = true;
    }
    close_file();
    return;
  }
  if (text == "PANALYTICAL") {
    label(*row);
    const std::size_t dot = file_names::last_dot(name);
    const std::string ext = dot == std::string::npos ? std::string() : fixfmt::trimmed(cut(su::u_case(name.substr(dot)), 6));
    if (ext == ".CSV") Read_Pattern_CSV(unit, pattern);
    else if (ext == ".UDF") Read_Pattern_UDF(unit, pattern);
    else if (ext == ".JCP") Read_Pattern_JCP(unit, pattern);
    else if (ext == ".XRDML") Read_Pattern_XRDML(unit, pattern);
    else set_error(" The extension \"" + ext + "\" is none of the PANalytical formats (.csv, .udf, .jcp, .xrdml)", name);
    close_file();
    return;
  }
  if (text == "GSASTOF") Read_Pattern_GSAS(unit, pattern, tof);
  else row->reader(unit, pattern);
  if (text == "XYSIGMA") {
    if (Pattern_Error) {
      close_file();
      return;
    }
    const std::string legend = pattern.legend_y;  // the reader's legend stays
    label(*row);
    pattern.legend_y = legend;
    if (fixfmt::trim_right(pattern.scat_var).empty()) pattern.scat_var = last_abscissa_rule(pattern);
    close_file();
    return;
  }
  label(*row);
  close_file();
}

void Read_Pattern_Multi(std::string_view filename, std::vector<Diffraction_Pattern>& patterns, int& npat,
                        std::optional<std::string_view> mode) {
  Reset_Pattern_Error();
  const std::string name = fixfmt::trimmed(filename);
  int unit = -1;
  if (!detail::open_existing(name, unit, " Error opening the file ")) return;
  for (auto& p : patterns) detail::split_file_name(name, p.file_name, p.file_path);
  auto close_file = [&] {
    if (detail::close_read(unit) != file_units::IO_OK) set_error(" Problems closing data file");
  };
  if (!mode) {
    close_file();
    return;
  }
  const std::string key = fixfmt::trimmed(su::u_case(*mode));
  if (key == "ISIS") {
    Read_Pattern_ISIS(unit, patterns, npat);
    for (auto& p : patterns) {
      p.pattern_kind = "neutrons_tof";
      p.scat_var = "TOF";
      p.legend_y = "Intensity (arb. units)";
      p.source_label = cut(" 14  - " + std::string(*mode), 20);
    }
  } else if (key != "XYSIGMA" && key != "GSAS") {
    set_error("Invalid Mode");
  }
  close_file();
}

void Read_Pattern_ISIS(int unit, std::vector<Diffraction_Pattern>& patterns, int& npat) {
  Reset_Pattern_Error();
  double factor = 1000.0;
  const int capacity = std::min<int>(npat, static_cast<int>(patterns.size()));
  std::vector<int> counts(static_cast<std::size_t>(std::max(capacity, 0)), 0);
  detail::Line_Input in(unit, 120);
  std::string line;
  int banks = 0;
  while (in.next(line)) {
    const std::string l = detail::left_adjust(line);
    if (l.compare(0, 4, "BANK") == 0) {
      ++banks;
    } else if (banks >= 1 && banks <= capacity) {
      ++counts[static_cast<std::size_t>(banks - 1)];
    }
  }
  in.rewind();
  for (auto& p : patterns) {
    p.constant_step = false;
    p.t_sample = p.t_setting = p.extra_value = p.monitor = 0.0;
  }
  if (npat < 1 || banks > capacity) {
    set_error(" Error in Intensity file, wrong number of patterns !", in.file());
    return;
  }
  npat = banks;
  if (banks == 0) return;
  // A bank without points is reported, and the reading goes on with the others: the report of
  // the last such bank stands after the later allocations.
  std::string bank_error;
  for (int k = 0; k < npat; ++k) {
    Allocate_Diffraction_Pattern(patterns[static_cast<std::size_t>(k)], std::max(counts[static_cast<std::size_t>(k)], 0));
    if (Pattern_Error) bank_error = Pattern_Error_Text;
  }
  if (!bank_error.empty()) {
    Pattern_Error = true;
    Pattern_Error_Text = bank_error;
    Pattern_Error_File = in.file();
  }
  // Header: title, intensity factor, RALF marker of the first bank line.
  bool ralf = false;
  bool first = true;
  while (in.next(line)) {
    if (first) patterns[0].title = cut(line, 180);
    first = false;
    if (line.compare(0, 4, "BANK") == 0) {
      ralf = line.find("RALF") != std::string::npos;
      break;
    }
    const std::size_t f = line.find("fac_y");
    if (f != std::string::npos) {
      double v = 0.0;
      const auto items = detail::free_items(std::string_view(line).substr(f + 5));
      if (!items.empty() && detail::parse_real(items[0], v)) factor = v;
    }
  }
  in.set_width(132);
  for (int k = 0; k < npat; ++k) {
    auto& p = patterns[static_cast<std::size_t>(k)];
    p.title = patterns[0].title;
    const int cap = static_cast<int>(p.x.size());  // 0 for a bank without lines: nothing is stored
    double spacing = 0.0, sumvar = 0.0;
    int n = 0;
    for (int l = 0; l <= counts[static_cast<std::size_t>(k)]; ++l) {
      if (!in.next(line)) break;
      if (line.compare(0, 4, "BANK") == 0) break;
      if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
      double v[3];
      const bool blank_end = ralf && fixfmt::trim_right(line).empty();
      if (!blank_end && !detail::read_reals(line, v)) {
        in.fail(" Error reading an ISIS profile DATA file");
        return;
      }
      if (blank_end || (std::abs(v[0]) < 0.1 && v[1] < 0.1 && v[2] < 0.1)) {
        // The lines after a terminating line belong to no bank: the next bank starts after its
        // own BANK line.
        while (in.next(line) && line.compare(0, 4, "BANK") != 0) {
        }
        break;
      }
      if (n >= cap) break;
      p.x[n] = v[0];
      p.y[n] = v[1] * factor;
      const double var = (factor * v[2]) * (factor * v[2]);
      sumvar += var;
      p.sigma[n] = var >= 0.1 ? var : factor;
      if (n > 0) spacing += p.x[n] - p.x[n - 1];
      ++n;
    }
    if (n == 0) {
      p.npts = 0;
      p.step = 0.0;
      detail::set_y_extremes(p);
      continue;
    }
    const int s = n - 1;
    if (ralf) {
      for (int m = 0; m < s; ++m) {
        const double d = p.x[m + 1] - p.x[m];
        if (d != 0.0) {
          p.y[m] /= d;
          p.sigma[m] /= d * d;
        }
      }
      p.npts = s;
      p.step = s > 1 ? spacing / (s - 1) : spacing;
    } else {
      p.npts = s + 1;
      p.step = s > 0 ? spacing / s : 0.0;
    }
    if (p.npts >= 1) {
      p.xmin = p.x[0];
      p.xmax = p.x[p.npts - 1];
    }
    if (sumvar < 0.1)
      for (int i = 0; i < p.npts; ++i) p.sigma[i] = std::abs(p.y[i]);
    detail::set_y_extremes(p);
  }
}

}  // namespace KSX_Diffraction_Patterns
