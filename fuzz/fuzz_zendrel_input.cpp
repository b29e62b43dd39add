// Fuzz target of the reciprocal-space viewer's job file: the input is the KXF job, read as the
// Open command reads it (data files it names are looked for in the scratch folder); the error
// boxes are answered at once. A job whose structure factors are heavy rather than faulty is left
// out (see heavy_job).
#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_structure_file.h"
#include "fuzz_tool_support.h"
#include "platform/core/backend.h"
#include "text/file_units.h"
#include "text/ksx_string_utilities.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"

namespace {

namespace SU = KSX_String_Utilities;

// The resolution the job asks for: the first number after D_MIN or DMIN, found as the program's
// keyword reader finds it (the smaller of the two when both are there), 1 A when neither is.
double resolution(const std::vector<std::string>& lines) {
  double dmin = 1.0;
  bool given = false;
  for (const char* key : {"D_MIN", "DMIN"}) {
    int at = 1;
    std::string text;
    SU::read_key_str(lines, at, static_cast<int>(lines.size()), key, text);
    std::istringstream words(text);
    std::string w;
    if (!(words >> w)) continue;
    std::vector<double> v;
    std::vector<int> iv;
    int n = 0;
    SU::GETNUM(w, v, iv, n);
    const bool number = !SU::String_Error && n == 1;
    SU::String_Error = false;
    if (number && v[0] > 0.0) dmin = given ? std::min(dmin, v[0]) : v[0];
    given = given || number;
  }
  return dmin;
}

// The program lists every node of the reciprocal lattice with sin(theta)/lambda up to 1/d_min
// (|h| up to 2/d_min) and sums each over the operators and atoms: a cell, a resolution and a
// structure that make that work large give a valid job that takes minutes in the instrumented
// build, and say nothing of a fault. The bounds let the seed jobs run.
bool heavy_job(const char* name) {
  const ksx_fuzz_tools::Structure_File f = ksx_fuzz_tools::read_structure_file(name);
  const auto& cell = f.cell;
  std::vector<std::string> lines = f.lines.Line;
  if (f.lines.N_Lines >= 0 && static_cast<std::size_t>(f.lines.N_Lines) < lines.size())
    lines.resize(static_cast<std::size_t>(f.lines.N_Lines));
  const double s = 1.0 / resolution(lines);
  const double nodes = 4.0 / 3.0 * M_PI * 8.0 * s * s * s * std::fabs(cell.cell_volume);
  const double terms = nodes * std::max(f.group.Multiplicity, 1) * std::max(f.atoms.N_Atoms, 1);
  // The search runs over the box of the cell edges around the sphere: an oblique cell of long
  // edges and small volume searches far more nodes than it lists.
  double box = 1.0;
  for (double edge : cell.cell_len) box *= 2.0 * (2.0 * std::fabs(edge) * s + 1.0) + 1.0;
  return !(nodes <= 2.0e5) || !(terms <= 5.0e6) || !(box <= 1.0e6);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  ksx_fuzz_tools::enter_scratch("ksx_fuzz_zendrel_input");
  platform::Backend b;
  b.name = "fuzz";
  b.message_box = [](const platform::Box_Request&) { return platform::Answer_Yes; };
  platform::set_backend(std::move(b));
  // A reflection file and an angles file for the jobs that name them.
  ksx_fuzz_tools::write_input("refl.hkl", reinterpret_cast<const std::uint8_t*>("1 0 0 10 1\n0 1 1 5 1 0.5\n"), 26);
  ksx_fuzz_tools::write_input("angles.dat", reinterpret_cast<const std::uint8_t*>("20 10 30 40\n"), 12);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz_tools::Max_Input) return 0;
  ksx_fuzz_tools::write_input("job.kxf", data, size);
  if (heavy_job("job.kxf")) return 0;
  const auto state = std::make_unique<zendrel::Zendrel_State>();
  zendrel::Zendrel_State& S = *state;
  zendrel::INIT_GLOBAL_PARAMETERS(S);
  S.Run.Input_File = "job.kxf";
  zendrel::READ_INPUT_FILE(S);
  if (!S.Run.Error_Flag && S.Job.Angles_Mode) zendrel::REFLEC_ANG_3D(S);
  file_units::close_all();
  return 0;
}
