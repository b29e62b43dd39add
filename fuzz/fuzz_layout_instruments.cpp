// Fuzz target of the instrument layout parsers: the first byte picks the layout, the rest is the
// file. Every input ends in a result or a failure, never in a crash, and a result that is not
// refused has one x, and counter numbers, deviations, times and monitors when any, per count.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "patterns/ksx_layout_instruments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace pl = KSX_Pattern_Layouts;
  if (size < 1 || size > 200000) return 0;
  using Parser = pl::Instrument_Result (*)(pl::Line_Source&);
  static const Parser parsers[] = {pl::read_old_qa7,           pl::read_qa7,        pl::read_qb3,
                                   pl::read_synchrotron_sigma, pl::read_synchrotron_scans,
                                   pl::read_k53,               pl::read_count_sigma_blocks,
                                   pl::read_variable_time,     pl::read_400_channel, pl::read_triplets};
  const Parser parse = parsers[data[0] % (sizeof(parsers) / sizeof(parsers[0]))];
  pl::Buffer_Source source(std::string(reinterpret_cast<const char*>(data + 1), size - 1), "fuzz.dat");
  const pl::Instrument_Result r = parse(source);
  if (!r.ok()) return 0;
  const std::size_t n = r.y.size();
  auto fits = [n](const std::vector<double>& v) { return v.empty() || v.size() == n; };
  if (r.x.size() != n || !fits(r.esd) || !fits(r.counters) || !fits(r.times) || !fits(r.monitors)) std::abort();
  return 0;
}
