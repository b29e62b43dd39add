// Whole-program tests of profile matching with the atoms of the phase kept (Jbt = 2): the
// starting intensities of the generated reflections are those of the structure.
#include <regex>
#include <string>
#include <vector>

#include "program_test_support.h"

namespace {

using namespace program_tests;

// The text with field n (0-based) of the line after the first line starting with header
// replaced by value; the field keeps its end column.
std::string with_field_after(std::string text, const std::string& header, int n, const std::string& value) {
  const std::size_t at = text.find("\n" + header);
  EXPECT_NE(at, std::string::npos) << header;
  if (at == std::string::npos) return text;
  std::size_t pos = text.find('\n', at + 1) + 1;
  for (int k = 0;; ++k) {
    while (text[pos] == ' ') ++pos;
    const std::size_t end = text.find_first_of(" \n", pos);
    if (k == n) {
      const std::size_t width = end - pos;
      std::string v = value.size() < width ? std::string(width - value.size(), ' ') + value : value;
      return text.replace(pos, width, v);
    }
    pos = end;
  }
}

// Rwp of all points of every cycle, in order, from the console lines " => Rp: ... Rwp: ...".
std::vector<double> cycle_rwp(const std::string& console) {
  std::vector<double> rwp;
  const std::regex r(R"(=> Rp:\s*\S+\s+Rwp:\s*([0-9.E+-]+))");
  for (const std::string& l : lines_of(console)) {
    std::smatch m;
    if (std::regex_search(l, m, r)) rwp.push_back(std::stod(m[1]));
  }
  return rwp;
}

// The Rietveld refinement of an example writes its refined control file; the same file as a
// profile-matching job with its atoms kept starts from the intensities of the refined structure,
// so that its first cycle agrees about as well as the refinement ended (X-ray and neutron
// scattering factors alike). From unit scatterers it would start near 100 % or beyond.
TEST(ProfileMatchingProgram, StartingIntensitiesComeFromTheAtomsScatteringFactors) {
  struct Case {
    const char* example;
    const char* code;
    const char* data;
  };
  for (const Case& c : {Case{"pbso4_xray", "pbso4", "PBSO4.XRA"}, Case{"pbso4_neutron", "pbso4n", "PBSO4.CWN"}}) {
    SCOPED_TRACE(c.example);
    const fs::path dir = scratch(std::string("matching_atoms_") + c.code);
    const std::string pcr = std::string(c.code) + ".pcr";
    if (!prepare_example(dir, c.example, pcr, c.data)) {
      fs::remove_all(dir);
      GTEST_SKIP() << c.data << " is neither in " << KSX_SHARED_DATA << "/pbso4 nor in the examples";
    }
    // Pcr = 1: the refined values are written back to the control file.
    write_text(dir / pcr, with_field_after(read_file(dir / pcr), "!Ipr Ppl Ioc Mat Pcr", 4, "1"));
    const Run_Result refined = run_program(dir, {c.code, c.data});
    ASSERT_EQ(refined.status, 0) << refined.output;
    const std::vector<double> refined_rwp = cycle_rwp(refined.output);
    ASSERT_FALSE(refined_rwp.empty());

    // The written file: Jbt = 2 with the five atoms, parameters numbered automatically (the
    // scale and the atoms are not refined then).
    std::string text = read_file(dir / pcr);
    ASSERT_NE(text.find("\n!Nat Dis Ang Jbt"), std::string::npos);
    text = with_field_after(text, "!Nat Dis Ang Jbt", 3, "2");
    text = with_field_after(text, "!Nph Dum Ias Nre Cry Opt Aut", 6, "1");
    write_text(dir / pcr, text);
    const Run_Result matched = run_program(dir, {c.code, c.data});
    ASSERT_EQ(matched.status, 0) << matched.output;
    EXPECT_NE(matched.output.find("Generating reflections"), std::string::npos);
    const std::vector<double> rwp = cycle_rwp(matched.output);
    ASSERT_FALSE(rwp.empty());
    EXPECT_LT(rwp.front(), 1.2 * refined_rwp.back()) << matched.output;
    EXPECT_GT(rwp.front(), 0.8 * refined_rwp.back());
    fs::remove_all(dir);
  }
}

}  // namespace
