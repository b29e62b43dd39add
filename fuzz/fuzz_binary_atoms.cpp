// Fuzz target of the binary atom-list reader: the input bytes are written to a scratch file,
// read back as a binary atom block, and a list that reads is written and read once more.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "text/file_units.h"

namespace {

constexpr int Unit = 71;

std::string scratch_name(const char* what) {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/ksx_fuzz_bin_atoms_" + what + "_" +
         std::to_string(getpid()) + ".bin";
}

bool load(const std::string& path, KSX_Atoms::Xtal_Atom_List_Type& atoms) {
  if (file_units::open(Unit, path, file_units::Mode::Read, file_units::Access::Stream) !=
      file_units::IO_OK)
    std::abort();
  bool ok = false;
  KSX_Atoms::Load_Bin_Atom_List(atoms, Unit, ok);
  file_units::close(Unit);
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > ksx_fuzz::Max_Input) return 0;
  static const std::string in_path = scratch_name("in");
  static const std::string out_path = scratch_name("out");

  std::FILE* f = std::fopen(in_path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);

  ksx_fuzz::reset_errors();
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  const bool ok = load(in_path, atoms);
  std::remove(in_path.c_str());
  if (!ok || atoms.N_Atoms < 0) return 0;

  // A list that read whole writes the same number of atoms back.
  if (file_units::open(Unit, out_path, file_units::Mode::Write, file_units::Access::Stream) !=
      file_units::IO_OK)
    std::abort();
  KSX_Atoms::Save_Bin_Atom_List(atoms, Unit);
  file_units::close(Unit);
  KSX_Atoms::Xtal_Atom_List_Type again;
  const bool again_ok = load(out_path, again);
  std::remove(out_path.c_str());
  if (!again_ok || again.N_Atoms != atoms.N_Atoms) std::abort();
  return 0;
}
