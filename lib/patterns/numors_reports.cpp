// Reports of numors written to a file unit (standard output when none is given), and the walk
// through the reactor cycle codes of the data tree.
#include <chrono>
#include <ctime>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace KSX_Instrm_Data {

namespace {

const std::string Dashes = " " + std::string(75, '-');

void put(int unit, std::string_view line) { file_units::write_line(unit, line); }

}  // namespace

void Write_Powder_Numor_Info(const Powder_Numor_Type& num, std::optional<int> lun) {
  const int u = lun.value_or(file_units::Stdout_Unit);
  using fixfmt::F;
  using fixfmt::trimmed;
  put(u, Dashes);
  put(u, " ---  Header Information about the NUMOR: " + fixfmt::I(num.numor, 6) + " of instrument " + trimmed(num.instrm));
  put(u, Dashes);
  put(u, " ");
  put(u, "         HEADER: " + trimmed(num.header));
  put(u, "          TITLE: " + trimmed(num.title));
  put(u, "      INTRUMENT: " + trimmed(num.instrm));
  put(u, "      SCAN_TYPE: " + trimmed(num.scan_type));
  put(u, "     SCAN_START: " + F(num.scans[0], 14, 3));
  put(u, "     SCAN_STEP : " + F(num.scans[1], 14, 3));
  put(u, "      MONITOR: " + F(num.monitor, 14, 3));
  put(u, "    TIME(seg): " + F(num.time, 14, 3));
  put(u, "    Temp-SETPNT: " + F(num.conditions[0], 14, 3) + " Kelvin");
  put(u, "    Temp-REGUL.: " + F(num.conditions[1], 14, 3) + " Kelvin");
  put(u, "    Temp-SAMPLE: " + F(num.conditions[2], 14, 3) + " Kelvin");
  put(u, " Magnetic Field: " + F(num.conditions[4], 14, 3));
  put(u, " ");
}

namespace {
int cycle_yy = 0;
int cycle_k = 0;
}  // namespace

std::string Get_Cycle_Code(std::optional<bool> restart) {
  if (restart && *restart) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    cycle_yy = (tm.tm_year + 1900) % 100;
    cycle_k = 7;
  } else if (!restart) {
    if (cycle_k == 1) {
      cycle_k = 7;
      cycle_yy = cycle_yy == 0 ? 99 : cycle_yy - 1;
    } else {
      --cycle_k;
    }
  }
  if (cycle_yy == 72) return {};
  const std::string t = fixfmt::I(cycle_yy, 4, 4) + fixfmt::I(cycle_k, 1, 1);
  return t.substr(t.size() - 3);
}

}  // namespace KSX_Instrm_Data
