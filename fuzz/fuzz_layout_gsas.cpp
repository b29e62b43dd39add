// Fuzz target of the GSAS bank parser: the first byte picks constant wavelength or time of
// flight, a wanted bank number and the lines allowed before the BANK line; the rest is the file,
// whose banks are read in turn with binning and coefficients carried over.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_gsas.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > (1u << 20)) return 0;
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.gsa");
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
