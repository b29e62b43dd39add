// Fuzz target of the powder numor readers: the first byte picks the instrument (QA7, QB3, QD2,
// QK5) and whether only the header is read, the rest is the numor file. A numor read without an
// error is then turned into a pattern. A bad file must end in the error state, never in a crash.
#include "fuzz_pattern_support.h"
#include "patterns/ksx_instrm_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace id = KSX_Instrm_Data;
  // A QK5 numor of 1600 counts is about 20 kB.
  if (size < 1 || size > 8 * ksx_fuzz_patterns::Max_Input) return 0;
  static const char* const instruments[] = {"QA7", "QB3", "QD2", "QK5"};
  const char* instrm = instruments[data[0] % 4];
  const bool header = (data[0] / 4) % 2 == 1;
  static const std::string path = ksx_fuzz_patterns::scratch_name("numor_powder", "");
  ksx_fuzz_patterns::write_scratch(path, data + 1, size - 1);
  std::vector<id::Powder_Numor_Type> list(1);
  id::Read_Powder_Numor(path, instrm, list[0], header);
  if (!id::Instrm_Data_Error) {
    const id::Powder_Numor_Type& n = list[0];
    if (!n.counts.empty() && static_cast<int>(n.counts.size()) !=
                                 n.counts.extent(1) * n.counts.extent(2)) std::abort();
    KSX_Diffraction_Patterns::Reset_Pattern_Error();
    KSX_Diffraction_Patterns::Diffraction_Pattern p;
    id::Add_Powder_Numors(list, 1, {true}, p);
    ksx_fuzz_patterns::check(p);
  }
  std::remove(path.c_str());
  return 0;
}
