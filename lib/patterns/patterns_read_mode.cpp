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

// One row ties the keywords of a format to its reader and to the labels the pattern gets. A null
// reader marks a format that Read_Diffraction_Pattern dispatches itself, before it would call
// through the pointer.
struct Mode_Row {
  std::vector<const char*> keys;
  Reader reader;
  const char* kind;
  const char* scat;  // nullptr: the reader's value or the last-abscissa rule
  const char* prefix;
  // True forces the pattern's flag on; false leaves the flag as the reader set it.
  bool constant_step;
};

// Read_Pattern_GSAS takes a third argument, so its address does not fit Reader; this wrapper
// leaves that argument out, which selects bank 1.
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

// Tells the abscissa from the last point: 2theta cannot exceed 180 degrees, so 180.5 gives TOF
// while 180.0 still gives 2theta. A pattern without points, or with npts beyond the size of x,
// also gives 2theta instead of an access out of range.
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
    // Keywords are compared in upper case on 12 characters at most, just enough for TIMEVARIABLE.
    text = fixfmt::trimmed(cut(su::u_case(*mode), 12));
    if (text.compare(0, 7, "GSASTOF") == 0) {
      // The bank travels in the text after TOF: GSASTOF3 becomes TOF3, from which
      // Read_Pattern_GSAS takes bank 3. Plain GSASTOF becomes TOF and a blank, which that reader
      // trims to three characters and reads as bank 1.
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
  // Every return after the file is open must pass through here, as the reading functions stop at
  // their first error and leave the unit to the caller.
  auto close_file = [&] {
    if (detail::close_read(unit) != file_units::IO_OK) set_error(" Problems closing the data file: " + name);
  };
  // The prefix takes 7 of the label's 20 characters, leaving 13 for the mode as the caller typed
  // it: hrpt gives "  8  - hrpt".
  auto label = [&](const Mode_Row& r) {
    pattern.pattern_kind = r.kind;
    pattern.scat_var = r.scat ? r.scat : pattern.scat_var;
    pattern.legend_y = "Intensity (arb. units)";
    pattern.source_label = cut(std::string(r.prefix) + mode_text, 20);
    if (r.constant_step) pattern.constant_step = true;
  };

  // An unknown keyword is no error: it ends here just as a call without a mode does.
  if (!row) {  // free format
    Read_Pattern_Free(unit, pattern);
    if (!Pattern_Error) {
      pattern.pattern_kind = "unknown";
      // Needs the points, so it can only follow the reader.
      pattern.scat_var = last_abscissa_rule(pattern);
      pattern.legend_y = "Intensity (arb. units)";
      pattern.source_label = "  0  - Free format";
      pattern.constant_step = true;
    }
    close_file();
    return;
  }
  if (text == "PANALYTICAL") {
    // Labelled before the reading, so what the reader then writes to these fields stands.
    label(*row);
    const std::size_t dot = file_names::last_dot(name);
    // Six characters, dot included, hold the longest extension, .XRDML; a name without a dot gives
    // an empty one and is refused below.
    const std::string ext = dot == std::string::npos ? std::string() : fixfmt::trimmed(cut(su::u_case(name.substr(dot)), 6));
    if (ext == ".CSV") Read_Pattern_CSV(unit, pattern);
    else if (ext == ".UDF") Read_Pattern_UDF(unit, pattern);
    else if (ext == ".JCP") Read_Pattern_JCP(unit, pattern);
    else if (ext == ".XRDML") Read_Pattern_XRDML(unit, pattern);
    // A name of none of these extensions is refused naming it: reading nothing without an error
    // would report a pattern without points as read.
    else set_error(" The extension \"" + ext + "\" is none of the PANalytical formats (.csv, .udf, .jcp, .xrdml)", name);
    close_file();
    return;
  }
  // GSASTOF has a null reader in the table, so it must be caught before the call through row.
  if (text == "GSASTOF") Read_Pattern_GSAS(unit, pattern, tof);
  else row->reader(unit, pattern);
  if (text == "XYSIGMA") {
    // A failed read keeps the labels the pattern had, unlike the other table formats, which are
    // labelled even then.
    if (Pattern_Error) {
      close_file();
      return;
    }
    const std::string legend = pattern.legend_y;  // the reader's legend stays
    label(*row);
    pattern.legend_y = legend;
    // This row has no scat of its own, so the rule steps in only where the reader left the name
    // blank.
    if (fixfmt::trim_right(pattern.scat_var).empty()) pattern.scat_var = last_abscissa_rule(pattern);
    close_file();
    return;
  }
  // Comes after the reader, so a row with constant_step overrides the flag the reader left.
  label(*row);
  close_file();
}

// For ISIS, npat enters as the most banks the caller accepts, limited further by the size of
// patterns, and leaves as the number found; a file with more banks is refused and npat stays
// unchanged.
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
    // All elements are labelled, also those beyond npat and those of a failed read.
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

}  // namespace KSX_Diffraction_Patterns
