// Fuzz target of the GSAS bank parser and of the multi-bank time-of-flight parser: the first byte
// picks the layout (bit 3), constant wavelength or time of flight and a wanted bank number; the
// rest is the file, whose banks are read in turn (GSAS: binning and coefficients carried over).
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_gsas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > (1u << 20)) return 0;
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.gsa");
  if (data[0] & 8) {
    pl::Tof_Multibank_Heading heading;
    if (!pl::read_tof_multibank_heading(source, heading)) return 0;
    std::string next = heading.first_bank_line;
    for (int k = 0; k < 64 && !next.empty(); ++k) {
      pl::Layout_Result bank;
      if (!pl::read_tof_multibank_bank(source, bank, next)) {
        if (!bank.failure || bank.failure.line < 1) std::abort();
        break;
      }
      if (bank.x.size() != bank.points() || bank.esd.size() != bank.points()) std::abort();
      std::string_view line;
      if (!next.empty() && (!source.next(line) || !pl::is_gsas_bank_line(line))) std::abort();
    }
    return 0;
  }
  pl::Gsas_Options options;
  options.time_of_flight = (data[0] & 1) != 0;
  options.bank = (data[0] >> 1) & 3;
  for (int k = 0; k < 64; ++k) {
    pl::Gsas_Bank bank;
    const int before = source.line_number();
    if (!pl::read_gsas_bank(source, options, bank)) {
      const auto& f = bank.result.failure;
      if (!f || f.line < 0 || f.line > source.line_number() + 1) std::abort();
      break;
    }
    const auto& r = bank.result;
    const std::size_t n = r.points();
    if (r.x.size() != n || (!r.esd.empty() && r.esd.size() != n) || (!r.counters.empty() && r.counters.size() != n))
      std::abort();
    if (n == 0 || source.line_number() <= before) std::abort();
    options.bank = 0;
    options.lines_before_bank = 1;
    options.bintyp = bank.bintyp;
    options.coeffs = bank.coeffs;
  }
  return 0;
}
