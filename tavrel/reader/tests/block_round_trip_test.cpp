// Control files with each kind of block the reader knows, read, written back by the
// control-file writer and read again: both reads give the same model. One row per block kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;

// The single-pattern X-ray file of PbSO4 up to its phase block, with `flags` as the run flags
// and `extra` (scattering-factor lines) before the refined-parameter count.
std::string head(const std::string& flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
                 const std::string& extra = "", const std::string& output =
                     "   0   0   1   0   1   0   4   0   0   3  12   0   0   0   0   0   0") {
  // The order of the lines is fixed, and the flags decide which optional ones are present. The
  // default flags have Nex 1, which calls for the excluded region 0 to 10, and Nba 0, which calls
  // for the two background lines at the end. A caller that passes extra must also pass flags with
  // Nsc set, the sixth number, as the scattering_factors case does. The lines starting with an
  // exclamation mark are comments to the reader.
  return "Block round trip\n"
         "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n" +
         flags + "\n!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n" + output +
         "\n 1.540560 1.544330  0.50000   60.000 10.0000  0.8000  0.0000   40.00    0.0000  0.0000\n"
         " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.025000   160.0000   0.000   0.000\n"
         "        0.00       10.00\n" +
         extra +
         "   25    !Number of refined parameters\n"
         " -0.0200   0.00  0.00000    0.00  0.00000    0.00 0.000000    0.00   0\n"
         "  150.000   -20.000   10.000   0.000   0.000   0.000\n"
         "    21.00     31.00    41.00    0.00    0.00    0.00\n";
}

// A powder profile block for Npr 7 and a cell.
std::string profile(const std::string& cell = "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000") {
  // Each line of values is followed by its line of codes: scale, widths, cell, then asymmetry. The
  // closing 0 of the scale line is the strain model and that of the widths line the size model, so
  // no optional size or strain lines may follow this block. Propagation vectors, where a phase has
  // them, come right after it.
  return "  1.0000       0.10000   0.00000   0.00000   0.00000   0.00000       0\n"
         "    11.00000     0.000     0.000     0.000     0.000     0.000\n"
         "   0.008000  -0.005000   0.005000   0.000000   0.050000   0.000000   0.000000    0\n"
         "    161.000    171.000    181.000      0.000    191.000      0.000      0.000\n" +
         cell + "\n"
         "   221.00000  231.00000  241.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.01000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00   251.00     0.00\n";
}

// This line closes the files built on head(). The Laue and global search cases end without it.
const std::string range_line = "     10.000      160.000       1\n";

// The fields must hold 15 numbers in the order of the heading. Nat has to equal the number of atom
// blocks that follow, and Nvk the number of propagation vectors after the profile block.
std::string phase_line(const std::string& fields) {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" + fields + "\n";
}

// The name is used for the scratch folder and for the test name, so it must be unique and consist
// of letters, digits and underscores only. A case that needs no further files can leave the last
// member out.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> files = {};  // further files the case names
};

// Integrated-intensity profile block: scale factors, extinction, cell, x-Lambda/2.
std::string integrated_profile(int num_scale) {
  // The seventh number is the count of scale factors. One line holds six of them, so a count of 8
  // needs the second pair of values and codes, while the counts 3 and 1 used by other cases do
  // not. Adding the pair for a small count would move the extinction and cell lines that follow.
  std::string s = "  1.5000  0.0  0.0  0.0  0.0  0.9 " + std::to_string(num_scale) +
                  "\n  11.00 0.0 0.0 0.0 0.0 21.0\n";
  if (num_scale > 6) s += "  0.1 0.2 0.3 0.4 0.5 0.6\n  0 0 0 0 0 31.0\n";
  return s + "  0.01 0.0 0.0 0.0 0.0 0.0 0.0 1\n  41.0 0 0 0 0 0 0\n"
             "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
             "   0.0 0.0 0.0 0.0 0.0 0.0\n"
             "  0.25 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0\n";
}

// The text stops after the heading, so the caller adds the phase line itself, with Nat 1 to match
// the single atom of pbso4_atom.
const std::string pbso4_phase_head =
    "PbSO4\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
const std::string pbso4_atom =
    "P n m a\n"
    "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
    "                 51.00     0.00    61.00    71.00     0.00\n";

// The two-pattern file of PbSO4 with the phase's per-pattern line and profile block given.
std::string two_patterns(const std::string& irf_line, const std::string& profile_block) {
  // Only the parts under test are exchanged; the rest of the two-pattern file stays as it is on
  // disk.
  std::string t = tavrel::testing::read_file(std::filesystem::path(KSX_TEST_DATA) / "pbso4_two_patterns.pcr");
  // The line is searched with its exact spacing. If the fixture changes and it is no longer found,
  // replace throws std::out_of_range instead of building a wrong file.
  const std::size_t a = t.find("   0   5   7      0      0\n");
  t.replace(a, std::string("   0   5   7      0      0\n").size(), irf_line + "\n");
  // These positions are looked up after the replacement above, which may change the length of the
  // text. Everything from the profile heading up to the range heading is dropped, the profile
  // heading included, so profile_block has to supply all the lines in between.
  const std::size_t b = t.find("!-------> Profile Parameters for Pattern #  1");
  const std::size_t e = t.find("!  2Th1/TOF1");
  return t.substr(0, b) + profile_block + t.substr(e);
}

// Every case has to be consistent in itself, because numbers on one line announce the lines that
// come later. In combined_15, Nat 2 goes with two atoms and Nvk 2 with two vectors, each with its
// codes, between the profile block and the range line. In symmetry_modes, V_MODES 2 is followed by
// two displacement lines and A_MODES 3 by three amplitudes. When a block is edited, its count must
// be changed along with it.
std::vector<Case> cases() {
  // The second last number of an atom line selects the lines below its codes. For nuclear atoms 4
  // brings form-factor lines, 2 brings betas and 0 nothing. With Jbt 10 or 15, 1 brings moments, 2
  // betas and 3 both, moments first. The multipolar atom has values such as 3.2, the third number
  // of the third row, so that a value stored in the wrong place differs from its neighbours.
  std::vector<Case> c;
  // Nuclear atoms with anisotropic betas, form-factor lines and a shape record.
  c.push_back({"form_factors",
               head() + "PbSO4\n" + phase_line("   2   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n"
                   "Pb     SASH    0.18820  0.25000  0.16700  0.78957  0.50000   0   0   4    0\n"
                   "                 51.00     0.00    61.00    71.00     0.00\n"
                   "  1.5 2.5 3.5 0.0 0.0 0.0 0.25\n 0.0 31.0 0.0 0.0 0.0 0.0 0.0\n"
                   "  0.5 0.0 0.0 0.0 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "YLMP 2 0.1 0.0 0.0 0.0 0.1 0.0 0.0 0.0 0.1\n 2 0 1 4 2 -1\n"
                   "O1     O      -0.09500  0.25000  0.60000  0.78957  0.50000   0   0   2    0\n"
                   "                111.00     0.00   121.00     0.00     0.00\n"
                   " 0.0010 0.0020 0.0030 0.0 0.0004 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0\n" +
                   profile() + range_line});
  // Magnetic phase (compact layout) with one propagation vector and phase commands.
  c.push_back({"magnetic",
               head() + "Fe magnetic VARY xyz 0.5 DLIM 1 1.2\n"
                        "COMMANDS\n"
                        "MAGDOM  -x,-y,-z  : 0.6 21.0\n"
                        "MAGDOM  x,y,z  : 0.4 0.0\n"
                        "MAG_MERGE\n"
                        "CONTENT Fe 4 O 6\n"
                        "END COMMANDS\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   1   0   0   0   0        0.00   1   7   0") +
                   "P -1\n"
                   "Fe     MFE3  1  0  0.12500  0.25000  0.50000  0.50000  1.00000  3.500  0.000  1.000\n"
                   "                 0.00     0.00     0.00     0.00     0.00    41.00     0.00     0.00\n"
                   "  0.100  0.200  0.300  0.00100  0.00200  0.00300  0.25000\n"
                   "  0.00   0.00   0.00     0.00     0.00     0.00     0.00\n" +
                   profile() + "  0.5 0.0 0.25\n 0.0 0.0 0.0\n" + range_line});
  // Combined nuclear and magnetic atoms (Jbt = 10): moments, betas, a multipolar atom.
  c.push_back({"combined_10",
               head() + "Fe combined\n" +
                   phase_line("   3   0   0 0.0 0.0 1.0  10   0   0   0   0        0.00   0   7   0") +
                   "P -1\n"
                   "Fe    MFE3   1   0  0.10000  0.20000  0.30000  0.40000  1.00000  3   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  1.0 2.0 3.0 0.0 0.0 0.0 0.0\n 0.0 0.0 41.0 0.0 0.0 0.0 0.0\n"
                   "  0.001 0.002 0.003 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
                   "O1    MULT   0   0  0.50000  0.50000  0.50000  0.40000  1.00000  4   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   " 1.0 2.0 3.0 4.0 5.0 6.0 7.0\n 0 0 0 0 0 0 0\n"
                   " 1.1 2.1 3.1 4.1 5.1 6.1 7.1\n 0 0 0 0 0 0 0\n"
                   " 1.2 2.2 3.2 4.2 5.2 6.2 7.2\n 0 0 0 0 0 0 0\n"
                   " 1.3 2.3 3.3 4.3 5.3 6.3 7.3\n 0 0 0 0 0 0 0\n"
                   " 1.4 2.4 3.4 4.4\n 0 0 0 0\n"
                   " 4 4 2 2 2 2\n 1 2 O2 Fe O1 O2\n"
                   "O2    QUAD   0   0  0.25000  0.50000  0.50000  0.40000  1.00000 -5   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   " 1.0 2.0 3.0 4.0 5.0 6.0 7.0\n 0 0 0 0 0 0 0\n"
                   " 1.0 2.0 3.0 4.0\n 0 0 0 0\n"
                   " 3 1\n 30.0 0.0 0.0 0.0\n" +
                   profile() + range_line});
  // Magnetic atoms with further propagation vectors (Jbt = 15).
  c.push_back({"combined_15",
               head() + "Fe multi-k\n" +
                   phase_line("   2   0   0 0.0 0.0 1.0  15   0   0   0   0        0.00   2   7   0") +
                   "P -1\n"
                   "Fe    MFE3   1   1  0.10000  0.20000  0.30000  0.40000  1.00000  1   1\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  1.0 2.0 3.0 0.0 0.0 0.0 0.0\n 0.0 0.0 41.0 0.0 0.0 0.0 0.0\n"
                   "  0.1 0.2 0.3 0.4 0.5 0.6 0.7 1 2\n 0 0 0 0 0 0 0\n"
                   "O1    O      0   0  0.50000  0.50000  0.50000  0.40000  1.00000  2   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  0.001 0.002 0.003 0.0 0.0 0.0\n 0.0 0.0 0.0 0.0 0.0 0.0\n" +
                   profile() + "  0.5 0.0 0.0\n 0.0 0.0 0.0\n  0.0 0.5 0.0\n 0.0 0.0 0.0\n" + range_line});
  // Rigid bodies: a body without digits, a body head C1 in degrees, a member atom.
  c.push_back({"rigid_body",
               head() + "Molecule\n" +
                   phase_line("   3   0   0 0.0 0.0 1.0   4   0   0   0   0        0.00   0   7   0") +
                   "P -1\n"
                   "RB    C       0.10000  0.20000  0.30000  0.50000  1.00000  0.00000  0.00000  0.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "  1.00000 0.00000 0.00000 0.50000 0.50000 0.50000 0.00000 0.00000 0 0\n"
                   "  0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "C1    C       0.00000  0.00000  0.00000  0.50000  1.00000  1.00000 45.00000 30.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00 0.00 51.00 0.00\n"
                   "  1.40000 90.00000 60.00000 0.25000 0.25000 0.25000 15.00000 0.00000 1 0\n"
                   "  0.00 0.00 0.00 0.00 0.00 0.00 0.00\n"
                   "C2    C       0.00000  0.00000  0.00000  0.50000  1.00000  1.00000  2.00000  3.00000  0\n"
                   "                 0.00 0.00 0.00 0.00 0.00\n"
                   "  1.40000 109.47000 120.00000\n  0.00 0.00 0.00\n" +
                   profile() + range_line});
  // Symmetry modes after the parent atoms.
  c.push_back({"symmetry_modes",
               head() + "Modes FIX xyz\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   6   0   0   0   0        0.00   0   7   0") +
                   "P n m a\n"
                   "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
                   "                  0.00     0.00     0.00     0.00     0.00\n"
                   "V_MODES  2\n"
                   "   1  Pb      GM1+            0.100000  0.000000  0.000000    1.000000\n"
                   "   2  Pb      GM4+            0.000000  0.000000  0.100000    1.000000\n"
                   "A_MODES    3    1 0 -1\n"
                   "Max_Amplitude    0.7500\n"
                   "      A1_GM1+          0.010000      51.000000\n"
                   "      A2_GM4+          0.020000       0.000000\n"
                   "      A3_GM4+          0.030000       0.000000\n" +
                   profile() + range_line});
  // Additional scattering factors given as coefficients after (x, f) pairs.
  c.push_back({"scattering_factors",
               head("   0   7   1   0   1   1   0   0   0   0   0   0   0   0   0   0   0   0   1",
                    "PB   0.0 0.0 1\n  0.10 2.00 0.0\n  0.20 1.50 0.0\n"
                    " 1.0 2.0 3.0 4.0 5.0 6.0 7.0 8.0 9.0\n") +
                   "PbSO4\n" + phase_line("   1   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n"
                   "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
                   "                 51.00     0.00    61.00    71.00     0.00\n" +
                   profile() + range_line});
  // Special reflections of a phase in the multi-pattern layout.
  const std::vector<std::pair<std::string, std::string>> data_files{{"neutrons.dat", ""}, {"xrays.int", ""}};
  // The fourth number of the per-pattern line, 2, announces the two reflection lines at the end of
  // the block. Each gives the indices and then pairs of value and code: 1 1 1 has 0.001 with code
  // 251, then 0.002 and 0.01 with code 0. The second line has a negative value and its only code
  // in the last pair, so signs and the position of codes are tested as well.
  c.push_back({"special_reflections",
               two_patterns("   0   5   7      2      0",
                            "  2.5000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
                            "    11.00000     0.000     0.000     0.000     0.000     0.000\n"
                            "   0.150000  -0.300000   0.250000   0.000000   0.000000   0.000000   0.000000    0\n"
                            "    161.000    171.000    181.000      0.000      0.000      0.000      0.000\n"
                            "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
                            "   221.00000  231.00000  241.00000    0.00000    0.00000    0.00000\n"
                            "  0.00000  0.00000  0.05000  0.00000  0.00000  0.00000\n"
                            "     0.00     0.00     0.00     0.00     0.00     0.00\n"
                            "   1   1   1    0   0.00100   251.000   0.00200     0.000   0.01000     0.000\n"
                            "   2   0   0    0  -0.00100     0.000   0.00000     0.000   0.02000   261.000\n"),
               data_files});
  // Integrated intensities of a phase in a powder pattern (Irf = 4): scale factors and extinction.
  c.push_back({"integrated_profile",
               two_patterns("   4   5   7      0      0", integrated_profile(8)), data_files});
  // A single-crystal Laue pattern (Uni = 10): the set block and the integrated profile block.
  {
    // The histogram has 25 points, the number given second on the line that opens the Laue block;
    // the two must be changed together. Point 1 reads 0.6, 101 and 1.0, and point 25 reads 3.0,
    // 125 and 0.0. Only the first five points carry 1.0, the same number as in VARY flux_5.
    std::string hist;
    for (int k = 1; k <= 25; ++k)
      hist += "  " + std::to_string(0.5 + 0.1 * k) + "  " + std::to_string(100 + k) + "  " +
              (k <= 5 ? "1.0" : "0.0") + "\n";
    // The sixteenth flag, Uni, is 10 here, so this file has no zero-shift, background or range
    // lines and is written out in full instead of using head(). A comment stands between the two
    // set names and must not be taken for one of them.
    c.push_back({"laue_pattern",
                 "Laue data of PbSO4\n"
                 "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
                 "   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1  10   0   0   1\n"
                 "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
                 "   0   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
                 "!   Information about Laue patterns\n"
                 "   2   25   2   1   0.0  0.8  0.0\n"
                 "     set1.int\n! another set\n     set2.int\n"
                 "VARY flux_5 multiphase\n" +
                     hist +
                     "  0.1 0.2 0.3 0.4 0.5 0.6\n  0 21.0 0 0 0 0\n"
                     "  0.01 0.02 0.03 0.04 0.05 0.06\n  0.07 0.08 0.09 0.10 0.11 0.12\n"
                     " 20  0.10  1.00  1.00  1.00  1.00\n"
                     "   5    !Number of refined parameters\n" +
                     pbso4_phase_head + "   1   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0\n" +
                     pbso4_atom + integrated_profile(3),
                 {{"set1.int", ""}, {"set2.int", ""}}});
  }
  // A global search (Cry = 3) that reads its reflections back from a profile-points file.
  c.push_back({"profile_points",
               "Annealing of PbSO4\n"
               "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
               "   0   7   1   0   0   0   0   0   0   0   0   0   0   1   3   0   0   0   1\n"
               "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana\n"
               "  -2   0   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0\n"
               "!  File name of the *.spr file\npoints\n"
               " 20  0.10  1.00  1.00  1.00  1.00     10.0000   0.025000   160.0000   0.000   0.000\n"
               "   1    !Number of refined parameters\n" +
                   pbso4_phase_head + "   1   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0\n" +
                   pbso4_atom + integrated_profile(1) +
                   "!  Limits\n   51   0.1 0.3 0.01 1  X_Pb_ph1\n"
                   "   5.0  0.90  2.0   30   10   1   0\n"
                   "   10   1   0   0   0\n   0   0   0   0   0\n",
               {{"points.spr",
                 "! Npoi  Neff x-unit\n    2    3 2theta\n! headings\n! more headings\n"
                 "    1    1    1    3   100.0   10.0   90.0    5.0   10.000\n"
                 "                           1.0000      2.0000      3.0000\n"
                 "    2    1    2    3   200.0   20.0  190.0    6.0   10.025\n"
                 "                           4.0000      5.0000\n"}}});
  // In points.spr above, the third and fourth numbers of a point are the first and last reflection
  // that contribute to it, and the line below has one value for each. Point 1 covers 1 to 3 and
  // has three values; point 2 covers 2 to 3 and has two. The control file names it without its
  // extension. Its flag Nre is 1, so exactly one limits line follows the profile block.
  return c;
}

// One instance runs per case. The reader and writer work on shared run state and not on objects
// passed in, so SetUp and TearDown have to put that state in order around each case.
class BlockRoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  // The parameter is already available when members are initialised, so the folder can carry the
  // name of the case, and cases run side by side do not overwrite each other's job.pcr.
  tavrel::testing::Scratch_Folder dir{std::string("reader_block_round_trip_") + GetParam().name};
  // Clearing the names and extensions first removes what an earlier case in the same process may
  // have left. Name 1 and extension 1 together give data.dat, the file that read() creates.
  void SetUp() override {
    Message_Output = [](const std::string&) {};
    File_Names.fill("");
    File_Names(0) = "job";
    Data_Ext.fill("");
    File_Names(1) = "data";
    Data_Ext(1) = ".dat";
    Seq_Mode = 0;
  }
  // Closing the unit here covers a reader that throws before read() reaches its own close. The
  // message handler is taken away again so that it does not stay in place for later tests.
  void TearDown() override {
    Message_Output = nullptr;
    file_units::close(Pcr_Unit);
    Deallocate_Global_Arrays();
  }
  // Used for both passes, with different file names, so that the original text and the written
  // text both remain in the folder. A failed ASSERT returns from this helper only, which is why
  // the test asks HasFatalFailure after each call.
  void read(const std::string& file, const std::string& text) {
    tavrel::testing::write_file("data.dat", "");  // the data file the written file names
    tavrel::testing::write_file(file, text);
    ASSERT_EQ(file_units::open(Pcr_Unit, file, file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File();
    file_units::close(Pcr_Unit);
    std::string all;
    for (const auto& m : Pcr_Messages) all += m + " | ";
    // Next is the position after the last line taken, so the line shown is the one the reader
    // stopped at. The test for zero avoids an index of -1 when no line was taken.
    ASSERT_EQ(Pcr_Error, 0) << file << ": " << all
                            << " at line " << pcr::Input.Next << ": "
                            << (pcr::Input.Next > 0 ? pcr::Input.Lines[pcr::Input.Next - 1] : "")
                            << "\n" << text;
  }
};

TEST_P(BlockRoundTrip, WrittenFileReadsBackToTheSameModel) {
  // The further files must be in place before the control file that names them is read.
  for (const auto& [name, content] : GetParam().files) tavrel::testing::write_file(name, content);
  read("job.pcr", GetParam().text);
  if (HasFatalFailure()) return;
  // The snapshot and the written lines both come from the loaded model, so both have to be made
  // before the arrays are freed.
  const tavrel::testing::Model_Snapshot first = tavrel::testing::take_snapshot();
  std::string text;
  for (const std::string& l : Control_File_Lines(0, 0)) text += l + "\n";
  // Without this step the second read could find values left by the first, and a block the writer
  // leaves out would go unnoticed.
  Deallocate_Global_Arrays();
  read("written.pcr", text);
  if (HasFatalFailure()) return;
  // The comparison returns a list of differences, and an empty list means both reads agree. The
  // model has passed through text, so 1e-4 leaves room for digits lost in writing. On failure the
  // whole written file is printed, as the faulty block is easiest to find there.
  EXPECT_EQ(tavrel::testing::compare_snapshots(first, tavrel::testing::take_snapshot(), 1e-4),
            std::vector<std::string>{})
      << text;
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockRoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
