// Reading a 5,000-atom CIF with the CIF structure reader: from lines held in memory, and from a
// temporary file loaded into lines first.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"

namespace {

namespace si = KSX_Structure_Input;

constexpr int N_Atoms = 5000;

// Five decimals are fixed so that the standard deviation the caller appends counts in the fifth
// one: 0.123456 becomes "0.12346", and with "(3)" it reads as 0.12346 with a deviation of 0.00003.
std::string number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.5f", v);
  return buf;
}

// A monoclinic P 21/c structure of n atoms: cell, group, the atom-site loop with standard
// deviations, and an anisotropic loop for every second atom.
std::vector<std::string> make_cif(int n) {
  // The order of the seven atom-site tags that close this list fixes the order of the fields in
  // each atom row appended below.
  std::vector<std::string> l = {
      "data_bench",
      "_chemical_name_systematic 'benchmark structure'",
      "_cell_length_a 41.234(3)",
      "_cell_length_b 38.567(3)",
      "_cell_length_c 45.891(4)",
      "_cell_angle_alpha 90",
      "_cell_angle_beta 104.52(1)",
      "_cell_angle_gamma 90",
      "_cell_formula_units_Z 4",
      "_symmetry_space_group_name_H-M 'P 1 21/c 1'",
      "loop_",
      "_symmetry_equiv_pos_as_xyz",
      "'x, y, z'",
      "'-x, y+1/2, -z+1/2'",
      "'-x, -y, -z'",
      "'x, -y-1/2, z-1/2'",
      "loop_",
      "_atom_site_label",
      "_atom_site_type_symbol",
      "_atom_site_fract_x",
      "_atom_site_fract_y",
      "_atom_site_fract_z",
      "_atom_site_U_iso_or_equiv",
      "_atom_site_occupancy",
  };
  static const char* const elements[] = {"C", "N", "O", "S", "Fe"};
  // The constant seed gives both benchmarks the same text to parse.
  std::mt19937 rng(2024);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<std::string> labels;
  for (int i = 0; i < n; ++i) {
    const std::string el = elements[i % 5];
    // The running number keeps labels distinct although the elements repeat every five atoms: i =
    // 0 gives C1, i = 4 gives Fe5, i = 5 gives C6.
    labels.push_back(el + std::to_string(i + 1));
    l.push_back(labels.back() + " " + el + " " + number(u(rng)) + "(3) " + number(u(rng)) + "(3) " +
                number(u(rng)) + "(4) 0.0250(6) 1");
  }
  for (const char* h : {"loop_", "_atom_site_aniso_label", "_atom_site_aniso_U_11",
                        "_atom_site_aniso_U_22", "_atom_site_aniso_U_33", "_atom_site_aniso_U_12",
                        "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"})
    l.push_back(h);
  // Labels are reused from the atom-site rows so that each anisotropic row names an existing atom;
  // 5000 atoms give 2500 rows here.
  for (int i = 0; i < n; i += 2)
    l.push_back(labels[i] + " 0.021(1) 0.025(1) 0.030(2) 0.001(1) 0.004(1) -0.002(1)");
  return l;
}

void BM_ReadCifStructure_Lines_5000Atoms(benchmark::State& state) {
  const std::vector<std::string> lines = make_cif(N_Atoms);
  for (auto _ : state) {
    // The error flag and its text live at namespace scope and outlast an iteration, hence this
    // call ahead of each read.
    si::Init_Err_Input();
    si::Cell_Type cell;
    si::SpaceGroup_Type group;
    si::Xtal_Atom_List_Type atoms;
    si::Read_Cif_Structure(lines, static_cast<int>(lines.size()), cell, group, atoms);
    // The count is compared as well, so a read that ends with too few atoms and no error flag
    // still fails the benchmark.
    if (si::Input_Error || atoms.N_Atoms != N_Atoms) {
      state.SkipWithError(("reader failed: " + si::Input_Error_Text).c_str());
      break;
    }
    benchmark::DoNotOptimize(atoms.Atom.data());
  }
  // Counting atoms rather than reads makes the reported rate atoms per second.
  state.SetItemsProcessed(state.iterations() * N_Atoms);
}
BENCHMARK(BM_ReadCifStructure_Lines_5000Atoms)->Unit(benchmark::kMillisecond);

void BM_ReadCifStructure_File_5000Atoms(benchmark::State& state) {
  // An unset or an empty TMPDIR falls back to /tmp; the null test must come before the
  // dereference.
  const char* dir = std::getenv("TMPDIR");
  const std::string path = std::string(dir && *dir ? dir : "/tmp") + "/ksx_cif_read_bench_" +
                           std::to_string(getpid()) + ".cif";
  {
    // The inner block closes the stream, which flushes the whole text to disk before the first
    // timed read.
    std::ofstream f(path);
    for (const auto& line : make_cif(N_Atoms)) f << line << '\n';
  }
  for (auto _ : state) {
    si::Init_Err_Input();
    si::File_Lines_Type file;
    // Loading is inside the timed loop, so the result covers file access and splitting into lines
    // as well as parsing.
    si::Read_File_Lines(path, file);
    si::Cell_Type cell;
    si::SpaceGroup_Type group;
    si::Xtal_Atom_List_Type atoms;
    si::Read_Cif_Structure(file.Line, file.N_Lines, cell, group, atoms);
    if (si::Input_Error || atoms.N_Atoms != N_Atoms) {
      state.SkipWithError(("reader failed: " + si::Input_Error_Text).c_str());
      break;
    }
    benchmark::DoNotOptimize(atoms.Atom.data());
  }
  // The break on failure also leads here, so the temporary file is removed either way.
  std::remove(path.c_str());
  state.SetItemsProcessed(state.iterations() * N_Atoms);
}
BENCHMARK(BM_ReadCifStructure_File_5000Atoms)->Unit(benchmark::kMillisecond);

}  // namespace
