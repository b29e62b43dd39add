// The GSAS raw-data banks: the library's record of one bank read by the shared parser.
#include <cmath>

#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_layout_gsas.h"
#include "patterns/patterns_detail.h"

namespace KSX_Diffraction_Patterns {

namespace {

namespace pl = KSX_Pattern_Layouts;

// The library's text for a fault of the parser.
std::string failure_text(const pl::Gsas_Bank& bank, int wanted) {
  const pl::Layout_Failure& f = bank.result.failure;
  switch (f.code) {
    case pl::Failure_Code::Missing_Key:
      if (f.key == "BANK") return " => Error in the input GSAS-file: BANK not found!";
      return " Error in Intensity file, BANK number: " + fixfmt::I(wanted, 2) + " not found!";
    case pl::Failure_Code::Too_Few_Points:
      if (f.key == "nchan" && f.line == bank.bank_line) return " Error in Intensity file, check your instr parameter!";
      // A RALF bank of one channel has no bin: it would leave no point to end the pattern at.
      return " Error in Intensity file, GSAS bank: " + f.detail;
    case pl::Failure_Code::Unknown_Type:
      // A data type the reader does not know is refused at its line: reading nothing would give
      // a pattern of zeros at x = 0 that loads as data (a failure reported as success).
      if (f.key == "DATTYP") return " Error in Intensity file, the data type " + f.detail + " is not one of STD, ESD and ALT";
      if (bank.dattyp == "STD") return " => Only BINTYP=CONST is allowed for standard data";
      if (bank.dattyp == "ESD") return " => Only BINTYP=CONST is allowed for ESD data";
      return " =>  Only BINTYP=RALF or CONST is allowed for ALT data";
    case pl::Failure_Code::Bad_Value:
      if (f.line == bank.bank_line || bank.bank_line == 0) {
        if (f.key == "ibank") return " Error in Intensity file, BANK line without a bank number";
        if (f.key == "nchan" && bank.items < 2) return " Error in Intensity file, check your instr parameter!";
        return " Error in Intensity file, BANK line numbers cannot be read";
      }
      return " Error in Intensity file, GSAS bank: " + f.detail;
    default:
      return " Error in Intensity file, GSAS bank: " + f.detail;
  }
}

}  // namespace

void Read_Pattern_GSAS(int unit, Diffraction_Pattern& pattern, std::optional<std::string_view> tof) {
  Reset_Pattern_Error();
  pattern.t_sample = pattern.t_setting = pattern.extra_value = pattern.monitor = 0.0;
  pl::Gsas_Options options;
  options.bank = 1;
  options.free_xy = false;  // the library reads the fixed-column data types only
  options.formatted_read = true;
  options.points_limit = static_cast<std::size_t>(Max_Pattern_Points);
  options.const_word = true;
  options.missing_bank_zero = true;
  if (tof) {
    // GSASTOF reads bank 1, GSASTOFn bank n.
    options.time_of_flight = true;
    const std::string t = fixfmt::trimmed(*tof);
    if (t.size() != 3) {
      const auto items = detail::free_items(t.size() > 3 ? std::string_view(t).substr(3) : std::string_view());
      if (items.empty() || !detail::parse_int(items[0], options.bank)) options.bank = 1;
    }
  }
  pl::Unit_Source source(unit, 80);
  pl::Gsas_Bank bank;
  const bool ok = pl::read_gsas_bank(source, options, bank);
  pattern.title = !bank.result.header.empty() ? bank.result.header.front() : bank.bank_text;
  if (!ok) {
    const pl::Layout_Failure& f = bank.result.failure;
    // A binning the data type does not take fails after the arrays of the bank's points are
    // allocated: they stay zero, and so do the intensity limits.
    if (f.code == pl::Failure_Code::Unknown_Type && f.key == "BINTYP") {
      pattern.npts = bank.nchan;
      Allocate_Diffraction_Pattern(pattern);
      if (!Pattern_Error) detail::set_y_extremes(pattern);
    }
    if (f.code == pl::Failure_Code::Not_Finite)
      detail::refuse_non_finite({}, source.file(), f.line);
    else
      detail::set_error(failure_text(bank, options.bank), source.file(), f.line);
    return;
  }
  const pl::Layout_Result& r = bank.result;
  const int n = static_cast<int>(r.points());
  pattern.npts = n;
  Allocate_Diffraction_Pattern(pattern);
  if (Pattern_Error) {
    Pattern_Error_File = source.file();
    Pattern_Error_Line = bank.bank_line;
    return;
  }
  pattern.constant_step = r.constant_step;
  pattern.xmin = r.xmin;
  pattern.step = r.step;
  pattern.xmax = r.xmax;
  for (int i = 0; i < n; ++i) {
    const auto k = static_cast<std::size_t>(i);
    pattern.x[i] = r.x[k];
    pattern.y[i] = r.y[k];
    if (!r.esd.empty()) {
      pattern.sigma[i] = r.esd[k] * r.esd[k];
    } else {
      // Counts: the variance is the count over the number of counters (blank or 0 is one).
      const double counters = r.counters.empty() || r.counters[k] == 0.0 ? 1.0 : r.counters[k];
      pattern.sigma[i] = std::abs(r.y[k]) / counters;
    }
  }
  detail::set_y_extremes(pattern);
}

}  // namespace KSX_Diffraction_Patterns
