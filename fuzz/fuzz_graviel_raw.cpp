// Fuzz target of the plotting program's UXD, DQL, PANalytical, Philips, XYY, powder CIF,
// multi-detector, single-crystal scan and microstructure readers: the first byte picks the
// format and the file's extension, the rest is the file. A bad file must end in a refused load,
// never in a crash.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/shell/graviel_params.h"
#include "graviel/shell/plot_state.h"
#include "graviel/shell/settings.h"

namespace {

void set_up() {
  using namespace graviel;
  MaxCourbes = 6;
  MaxPoints = 2000;
  MaxRefl = 500;
  allocate_arrays();
  allocate_tmp_arrays();
  init_param();
  graviel_file_setup.clear();
  read_graviel_set(false);
  definition_couleurs();
  run_graviel_by_command_file = true;  // no counts-per-second question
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
  if (size < 1 || size > 8192) return 0;
  static bool ready = (set_up(), true);
  (void)ready;
  const Kind& kind = Kinds[data[0] % (sizeof Kinds / sizeof Kinds[0])];
  const std::string path = "/tmp/fuzz_graviel_raw_" + std::to_string(::getpid()) + kind.extension;
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  init_param();
  cps_asked = true;
  cps_display = (data[0] & 0x80) != 0;
  current_file_name = path;
  Num_file_format = kind.format;
  if (kind.format == -2) {
    lecture_fichier_xyy();
  } else if (kind.format >= 201) {
    lecture_mic_file();
  } else if (kind.format == 105) {
    refinement_prf_mode = false;
    lecture_rietveld_file();
  } else {
    lecture_fichier();
  }
  if (Npat < 0 || Npat > MaxCourbes) __builtin_trap();
  for (int k = 1; k <= Npat; ++k)
    if (nombre_de_points(k) < 0 || nombre_de_points(k) > MaxPoints) __builtin_trap();
  std::remove(path.c_str());
  return 0;
}
