// Fuzz target of the plotting program's UXD, DQL, PANalytical, Philips, XYY, powder CIF,
// multi-detector, single-crystal scan and microstructure readers: the first byte picks the
// format and the file's extension, the rest is the file. A bad file must end in a refused load,
// never in a crash.
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_graviel_support.h"
#include "graviel/import/raw_readers.h"

namespace {

void set_up(graviel::Graviel_Job& G) {
  fuzz_graviel::set_up(G);
  G.Plot_State.run_graviel_by_command_file = true;  // no counts-per-second question
}

struct Kind {
  int format;
  const char* extension;
};
constexpr Kind Kinds[] = {{9, ".uxd"},  {9, ".dql"},   {56, ".uxd"},   {13, ".udf"}, {13, ".jcp"},
                          {13, ".csv"}, {13, ".xrdml"}, {58, ".xrdml"}, {13, ""},    {-2, ".xyy"},
                          {105, ".cif"}, {51, ".dat"},   {52, ".7w4"},   {53, ".mpd"}, {54, ".00"},
                          {55, ".dat"},  {57, ".001"},  {201, ".mic"},  {202, ".whp"}, {204, ".ipc"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace graviel;
  graviel::Graviel_Job& G = fuzz_graviel::job();
  if (size < 1 || size > 8192) return 0;
  static bool ready = (set_up(G), true);
  (void)ready;
  const Kind& kind = Kinds[data[0] % (sizeof Kinds / sizeof Kinds[0])];
  const std::string path = fuzz_graviel::write_input("fuzz_graviel_raw", kind.extension, data + 1, size - 1);
  init_param(G);
  G.Raw_Readers.cps_asked = true;
  G.Raw_Readers.cps_display = (data[0] & 0x80) != 0;
  G.Plot_State.current_file_name = path;
  G.Plot_State.Num_file_format = kind.format;
  if (kind.format == -2) {
    lecture_fichier_xyy(G);
  } else if (kind.format >= 201) {
    lecture_mic_file(G);
  } else if (kind.format == 105) {
    G.Data_Import.refinement_prf_mode = false;
    lecture_rietveld_file(G);
  } else {
    lecture_fichier(G);
  }
  fuzz_graviel::check_pattern_counts(G);
  std::remove(path.c_str());
  return 0;
}
