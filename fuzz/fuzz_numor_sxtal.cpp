// Fuzz target of the single-crystal numor readers and the calibration readers: the first byte
// picks the reader (QE8, QF4, QH1, QJ9 numors; QA7, QC5, QD2, QK5 calibration files) and whether
// only the header is read, the rest is the file. A bad file must end in the error state, never in
// a crash.
#include "fuzz_pattern_support.h"
#include "patterns/ksx_instrm_data.h"
#include "text/file_units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace id = KSX_Instrm_Data;
  if (size < 1 || size > 8 * ksx_fuzz_patterns::Max_Input) return 0;
  static const char* const names[] = {"QE8", "QF4", "QH1", "QJ9", "QA7", "QC5", "QD2", "QK5"};
  const int pick = data[0] % 8;
  const bool header = (data[0] / 8) % 2 == 1;
  static const std::string path = ksx_fuzz_patterns::scratch_name("numor_sxtal", "");
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  if (pick < 4) {
    id::SXTAL_Numor_Type num;
    const std::vector<int> frames = {3, 1, 2, 2};
    id::Read_SXTAL_Numor(path, names[pick], num, header, (data[0] / 16) % 2 ? &frames : nullptr);
    if (!id::Instrm_Data_Error && !num.counts.empty() && num.counts.extent(1) < num.n_pixels) std::abort();
    // The frame reader keeps its file connected; the next input replaces the file.
    file_units::close(file_units::unit_of(path));
  } else {
    id::Calibration_Type calib;
    id::Read_Calibration_File(path, names[pick], calib);
    if (!id::Instrm_Data_Error && calib.effic.extent(2) != calib.n_det) std::abort();
  }
  std::remove(path.c_str());
  return 0;
}
