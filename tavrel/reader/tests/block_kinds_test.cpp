// Control files with each kind of block the reader knows: what the reader takes from them,
// the messages of bad ones, and the round trip (read, write back with the control-file writer,
// read again: the same model), one row per block kind.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/exports/control_file_writer.h"
#include "tavrel/exports/tests/model_snapshot.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reader/tests/control_reading.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/tests/test_support.h"
#include "text/file_units.h"

namespace {

using namespace tavrel;

// The single-pattern X-ray file of PbSO4 up to its phase block, with `flags` as the run flags
// and `extra` (scattering-factor lines) before the refined-parameter count.
std::string head(const std::string& flags = "   0   7   1   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
                 const std::string& extra = "", const std::string& output =
                     "   0   0   1   0   1   0   4   0   0   3  12   0   0   0   0   0   0") {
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
  return "  1.0000       0.10000   0.00000   0.00000   0.00000   0.00000       0\n"
         "    11.00000     0.000     0.000     0.000     0.000     0.000\n"
         "   0.008000  -0.005000   0.005000   0.000000   0.050000   0.000000   0.000000    0\n"
         "    161.000    171.000    181.000      0.000    191.000      0.000      0.000\n" +
         cell + "\n"
         "   221.00000  231.00000  241.00000    0.00000    0.00000    0.00000\n"
         "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000  0.02000  0.01000\n"
         "     0.00     0.00     0.00     0.00     0.00     0.00   251.00     0.00\n";
}

const std::string range_line = "     10.000      160.000       1\n";

std::string phase_line(const std::string& fields) {
  return "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n" + fields + "\n";
}

struct Case {
  const char* name;
  std::string text;
  std::vector<std::pair<std::string, std::string>> files = {};  // further files the case names
  std::vector<std::string> changed = {};  // differences the written file makes on purpose
};

// Integrated-intensity profile block: scale factors, extinction, cell, x-Lambda/2.
std::string integrated_profile(int num_scale) {
  std::string s = "  1.5000  0.0  0.0  0.0  0.0  0.9 " + std::to_string(num_scale) +
                  "\n  11.00 0.0 0.0 0.0 0.0 21.0\n";
  if (num_scale > 6) s += "  0.1 0.2 0.3 0.4 0.5 0.6\n  0 0 0 0 0 31.0\n";
  return s + "  0.01 0.0 0.0 0.0 0.0 0.0 0.0 0\n  41.0 0 0 0 0 0 0\n"
             "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000\n"
             "   0.0 0.0 0.0 0.0 0.0 0.0\n"
             "  0.25 0.0 0.0 0.0 0.0\n  0.0 0.0 0.0 0.0 0.0\n";
}

const std::string pbso4_phase_head =
    "PbSO4\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n";
const std::string pbso4_atom =
    "P n m a\n"
    "Pb     PB      0.18820  0.25000  0.16700  0.78957  0.50000   0   0   0    0\n"
    "                 51.00     0.00    61.00    71.00     0.00\n";

// The two-pattern file of PbSO4 with the phase's per-pattern line and profile block given.
std::string two_patterns(const std::string& irf_line, const std::string& profile_block) {
  std::string t = tavrel::testing::read_file(std::filesystem::path(KSX_TEST_DATA) / "pbso4_two_patterns.pcr");
  const std::size_t a = t.find("   0   5   7      0      0\n");
  t.replace(a, std::string("   0   5   7      0      0\n").size(), irf_line + "\n");
  const std::size_t b = t.find("!-------> Profile Parameters for Pattern #  1");
  const std::size_t e = t.find("!  2Th1/TOF1");
  return t.substr(0, b) + profile_block + t.substr(e);
}

std::string replaced_once(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error("no text " + from);
  return text.replace(at, from.size(), to);
}

std::vector<Case> cases() {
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
                        "MAGDOM  -u,-v,-w  : 0.6 21.0\n"
                        "MAGDOM  u,v,w  : 0.4 0.0\n"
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
  // The last magnetic domain refined as well: the file is written with that domain fixed.
  c.push_back({"magnetic_domain_codes",
               replaced_once(c.back().text, "MAGDOM  u,v,w  : 0.4 0.0\n", "MAGDOM  u,v,w  : 0.4 31.0\n"),
               {},
               {"Domains.Code(1,2,1): 31.000000 / 0.000000"}});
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
                   " 1.4 2.4 3.4 4.4 5.4 6.4 7.4\n 0 0 0 0 0 0 0\n"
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
  // Magnetic symmetry given explicitly: numeric operators with a magnetic matrix each, text
  // operators with MSYM lines, basis functions, and time-reversal symbols.
  const std::string mag_atom =
      "Fe     MFE3  1  0  0.12500  0.25000  0.50000  0.50000  1.00000  3.500  0.000  1.000\n"
      "                 0.00     0.00     0.00     0.00     0.00    41.00     0.00     0.00\n"
      "  0.100  0.200  0.300  0.00100  0.00200  0.00300  0.25000\n"
      "  0.00   0.00   0.00     0.00     0.00     0.00     0.00\n";
  const std::string vector_lines = "  0.5 0.0 0.25\n 0.0 0.0 0.0\n";
  c.push_back({"magnetic_matrices",
               head() + "Fe numeric operators\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   1   0   1   0   0        0.00   1   7   0") +
                   "P -1\n!Nsym Cen Laue MagMat\n   2   1   1   1\n"
                   "   1 0 0 0.0  0 1 0 0.0  0 0 1 0.0\n   1 0 0  0 1 0  0 0 1   0.0\n"
                   "  -1 0 0 0.0  0 -1 0 0.0  0 0 -1 0.0\n   1 0 0  0 1 0  0 0 1   0.5\n" +
                   mag_atom + profile() + vector_lines + range_line});
  c.push_back({"magnetic_text_operators",
               head() + "Fe text operators\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   1   0  -1   0   0        0.00   1   7   0") +
                   "P -1\n!Nsym Cen Laue MagMat\n   2   1   1   1\n"
                   "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\n! the inversion\nMSYM -u,-v,-w,0.5\n" +
                   mag_atom + profile() + vector_lines + range_line});
  c.push_back({"basis_functions",
               head() + "Fe basis functions\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0   1   0  -2   0   0        0.00   1   7   0") +
                   "P -1\n! Nsym   Cen  Laue Ireps N_Bas\n   2   1   1  -1   2\n   0   1\n"
                   "SYMM x,y,z\nBASR  1 0 0  0 1 0\nBASI  0 0 0  0 0 1\n"
                   "SYMM -x,-y,-z\nBASR -1 0 0  0 -1 0\nBASI  0 0 0  0 0 -1\n" +
                   mag_atom + profile() + vector_lines + range_line});
  c.push_back({"time_reversal",
               head() + "Fe magnetic space group\n" +
                   phase_line("   1   0   0 0.0 0.0 1.0  10   0   0   0   0        0.00   0   7   0") +
                   "P -1                Mag\n! Time Reversal Operations on Crystal Space Group\n  1 -1\n"
                   "Fe    MFE3   1   0  0.10000  0.20000  0.30000  0.40000  1.00000  1   0\n"
                   "              0.00 0.00 0.00 0.00 0.00\n"
                   "  1.0 2.0 3.0 0.0 0.0 0.0 0.0\n 0.0 0.0 41.0 0.0 0.0 0.0 0.0\n" +
                   profile() + range_line});
  // A layered phase: z of its atoms in angstroms along c, divided by c in the set-up and
  // multiplied back by the writer.
  c.push_back({"layer",
               head() + "PbSO4 layers\nCOMMANDS\nLAYER_C 3\nEND COMMANDS\n" +
                   phase_line("   2   0   0 0.0 0.0 1.0   0   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n"
                   "Pb     PB      0.18820  0.25000  1.16200  0.78957  0.50000   0   0   0    0\n"
                   "                 51.00     0.00    61.00    71.00     0.00\n"
                   "O1     O      -0.09500  0.25000  4.17480  0.78957  0.50000   0   0   0    0\n"
                   "                  0.00     0.00     0.00     0.00     0.00\n" +
                   profile() + range_line});
  // Layered magnetic and rigid-body phases: the writer gives back the file's own coordinates,
  // those the set-up turned into fractions (x, y, z of combined phases, the centre of a body)
  // and those it kept (compact magnetic atoms, free atoms of a rigid-body phase and their betas).
  {
    auto find = [&](const char* name) -> const std::string& {
      for (const Case& k : c)
        if (std::string(k.name) == name) return k.text;
      throw std::runtime_error(std::string("no case ") + name);
    };
    const std::string layer_c = "COMMANDS\nLAYER_C 3\nEND COMMANDS\n";
    c.push_back({"layer_magnetic",
                 replaced_once(replaced_once(find("magnetic"), "COMMANDS\n", "COMMANDS\nLAYER_C 3\n"),
                               "0.25000  0.50000  0.50000  1.00000  3.500", "0.25000  3.47900  0.50000  1.00000  3.500")});
    c.push_back({"layer_combined_10",
                 replaced_once(replaced_once(find("combined_10"), "Fe combined\n", "Fe combined\n" + layer_c),
                               "0.10000  0.20000  0.30000  0.40000", "0.10000  0.20000  2.08740  0.40000")});
    std::string rigid = replaced_once(find("rigid_body"), "Molecule\n", "Molecule\n" + layer_c);
    rigid = replaced_once(rigid, "0.10000  0.20000  0.30000  0.50000", "0.10000  0.20000  2.10000  0.50000");
    rigid = replaced_once(rigid, "0.50000 0.50000 0.50000 0.00000 0.00000 0 0", "0.00100 0.00200 0.00300 0.00000 0.00000 0 0");
    rigid = replaced_once(rigid, "60.00000 0.25000 0.25000 0.25000", "60.00000 0.25000 0.25000 1.73950");
    c.push_back({"layer_rigid_body", rigid});
  }
  // Intensities of a phase read from a reflection file named by a FILE_HKL command.
  c.push_back({"reflection_file",
               head() + "PbSO4 from intensities\nCOMMANDS\nFILE_HKL  pbso4.hkl\nEND COMMANDS\n" +
                   phase_line("   0   0   0 0.0 0.0 1.0   3   0   0   0   0     1213.04   0   7   0") +
                   "P n m a\n" + profile() + range_line,
               {{"pbso4.hkl", ">Phase no.:   1 PbSO4 from inten      3 reflections\n"
                              "!  SPGR: P n m a;  CELL:      8.48000     5.39800     6.95800    90.00000    90.00000    90.00000\n"
                              "   1   0   1    2   100.0   1.0\n"}}});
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
  // Domain fractions in place of the scale factors; the last fraction follows from the others.
  {
    const std::string rest = integrated_profile(0);
    const std::size_t after = rest.find('\n', rest.find('\n') + 1) + 1;
    Case d{"domain_fractions",
           two_patterns("   4   5   7      0      0", "  1.5000  0.3 0.5 0.2\n  11.00 21.0 0.0\n" + rest.substr(after)),
           data_files};
    d.text = replaced_once(d.text, "   1   0   0   0   0   0   0      1213.04     0   0\n",
                           "   1   0   0   0   0   0   0      1213.04     0   1\n   0   0   0   0   0   0   3\n");
    c.push_back(d);
  }
  // A single-crystal Laue pattern (Uni = 10): the set block and the integrated profile block.
  {
    std::string hist;
    for (int k = 1; k <= 25; ++k)
      hist += "  " + std::to_string(0.5 + 0.1 * k) + "  " + std::to_string(100 + k) + "  " +
              (k <= 5 ? "1.0" : "0.0") + "\n";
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
  return c;
}

class BlockRoundTrip : public ::testing::TestWithParam<Case> {
 protected:
  tavrel::testing::Scratch_Folder dir{std::string("reader_block_round_trip_") + GetParam().name};
  void SetUp() override {
    auto& J = job::Current();
    tavrel::testing::start_control_reading();
    J.Status.File_Names(1) = "data";
    J.Status.Data_Ext(1) = ".dat";
  }
  void TearDown() override { tavrel::testing::end_control_reading(); }
  void read(const std::string& file, const std::string& text) {
    auto& J = job::Current();
    tavrel::testing::write_file("data.dat", "");  // the data file the written file names
    tavrel::testing::write_file(file, text);
    ASSERT_EQ(file_units::open(Pcr_Unit, file, file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File(J);
    file_units::close(Pcr_Unit);
    std::string all;
    for (const auto& m : J.Reader.Pcr_Messages) all += m + " | ";
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << file << ": " << all
                            << " at line " << J.Reader.Input.Next << ": "
                            << (J.Reader.Input.Next > 0 ? J.Reader.Input.Lines[J.Reader.Input.Next - 1] : "")
                            << "\n" << text;
  }
};

TEST_P(BlockRoundTrip, WrittenFileReadsBackToTheSameModel) {
  for (const auto& [name, content] : GetParam().files) tavrel::testing::write_file(name, content);
  read("job.pcr", GetParam().text);
  if (HasFatalFailure()) return;
  const tavrel::testing::Model_Snapshot first = tavrel::testing::take_snapshot();
  // The set-up's changes that the writer undoes.
  for (int ph = 1; ph <= job::Current().Control.Nph; ++ph) setup::Convert_Layer_Coordinates(job::Current(), ph);
  const tavrel::testing::Model_Snapshot set_up = tavrel::testing::take_snapshot();
  std::string text;
  for (const std::string& l : Control_File_Lines(job::Current(), 0, 0)) text += l + "\n";
  // Writing changes the model only where the writer puts back what it writes: the signs read, the
  // bank angle, Irf of profile matching, the fixed last domain and the updated MAGDOM lines (the
  // snapshot lists no background points under a negative Nba).
  std::vector<std::string> other;
  for (const std::string& d : tavrel::testing::compare_snapshots(set_up, tavrel::testing::take_snapshot(), 0.0)) {
    bool written_back = false;
    for (const char* name : {"Nba(", "Bkg_Pos(", "Ratio(", "muR(", "Irf(", "Domains.Code(", "Cmd_Lines(", "Pattern_Params.Value(9,"})
      written_back = written_back || d.rfind(name, 0) == 0;
    if (!written_back) other.push_back(d);
  }
  EXPECT_EQ(other, std::vector<std::string>{});
  Deallocate_Global_Arrays(job::Current());
  read("written.pcr", text);
  if (HasFatalFailure()) return;
  EXPECT_EQ(tavrel::testing::compare_snapshots(first, tavrel::testing::take_snapshot(), 1e-4), GetParam().changed)
      << text;
}

INSTANTIATE_TEST_SUITE_P(Blocks, BlockRoundTrip, ::testing::ValuesIn(cases()),
                         [](const auto& case_info) { return std::string(case_info.param.name); });

}  // namespace

namespace {

const Case& case_named(const std::string& name) {
  static const std::vector<Case> all = cases();
  for (const Case& c : all)
    if (name == c.name) return c;
  throw std::runtime_error("no case " + name);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

class BlockValues : public ::testing::Test {
 protected:
  tavrel::testing::Scratch_Folder dir{std::string("reader_block_values_") +
                                      ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  std::vector<std::string> messages;
  void SetUp() override {
    auto& J = job::Current();
    tavrel::testing::start_control_reading(messages);
    J.Status.File_Names(1) = "data";
    J.Status.Data_Ext(1) = ".dat";
  }
  void TearDown() override { tavrel::testing::end_control_reading(); }
  // Reads the text as the control file (with the further files of the case named).
  void read(const std::string& text, const std::string& files_of = "") {
    if (!files_of.empty())
      for (const auto& [name, content] : case_named(files_of).files) tavrel::testing::write_file(name, content);
    tavrel::testing::write_file("job.pcr", text);
    ASSERT_EQ(file_units::open(Pcr_Unit, "job.pcr", file_units::Mode::Read), file_units::IO_OK);
    Read_Control_File(job::Current());
    file_units::close(Pcr_Unit);
  }
  void read_case(const std::string& name) {
    auto& J = job::Current();
    read(case_named(name).text, name);
    std::string all;
    for (const auto& m : J.Reader.Pcr_Messages) all += m + "\n";
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << all;
  }
  double v(int atom, int slot) const { return job::Current().Control.Atom_Params.Value(atom, slot); }
};

// A triclinic cell whose angles leave almost no volume, but which the cell set-up takes, is read
// as given: the reader has no volume test of its own.
TEST_F(BlockValues, NearlyFlatCellIsReadAsGiven) {
  auto& J = job::Current();
  std::string text = replaced_once(case_named("form_factors").text, "P n m a\n", "P -1\n");
  text = replaced_once(text, "   8.480000   5.398000   6.958000  90.000000  90.000000  90.000000",
                       "   8.480000   5.398000   6.958000 119.999990 119.999990 119.999990");
  read(text, "form_factors");
  std::string all;
  for (const auto& m : J.Reader.Pcr_Messages) all += m + "\n";
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << all;
  for (int c = 4; c <= 6; ++c) EXPECT_NEAR(J.Reader.Direct_Cell(1, c, 1), 119.99999, 1e-9);
}

TEST_F(BlockValues, RigidBodyHeadsMembersAndUnits) {
  auto& J = job::Current();
  read_case("rigid_body");
  if (HasFatalFailure()) return;
  // RB has no digit: a group head with N_t 2 and DEG = KIND = 0; C1 a head with its own units;
  // C2 a member that inherits them.
  EXPECT_EQ(J.Control.Atom_N_t(1), 2);
  EXPECT_EQ(J.Control.Atom_Orient_Code(1), 0);
  EXPECT_EQ(J.Control.Atom_Orient_Code(2), 1);
  EXPECT_EQ(J.Control.Atom_Orient_Code(3), 1);
  EXPECT_EQ(J.Control.Atom_N_t(3), 0);
  EXPECT_DOUBLE_EQ(v(2, 15), 15.0);
  EXPECT_DOUBLE_EQ(v(2, 12), 0.25);
  EXPECT_DOUBLE_EQ(v(3, 10), 109.47);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(2, 7), 51.0);
  // Conversions: a head in radians to be converted, a member asking Cartesian to spherical.
  Deallocate_Global_Arrays(J);
  std::string t = replaced(case_named("rigid_body").text,
                           "  1.40000 90.00000 60.00000 0.25000 0.25000 0.25000 15.00000 0.00000 1 0\n",
                           "  1.40000 1.5708 0.0 0.25000 0.25000 0.25000 0.5 0.00000 -1 -10\n");
  t = replaced(t, "  1.40000 109.47000 120.00000\n", "  0.0 0.0 2.0\n");
  t = replaced(t, "1.00000 45.00000 30.00000  0\n", "1.00000 1.5708 0.0  0\n");
  read(t);
  ASSERT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_NEAR(v(2, 7), 90.0002, 1e-4);
  EXPECT_NEAR(v(2, 15), 28.6479, 1e-4);
  EXPECT_EQ(J.Control.Atom_Orient_Code(2), 1);
  EXPECT_EQ(J.Control.Atom_Coord_Type(2), 0);
  EXPECT_EQ(J.Control.Atom_Coord_Type(3), 0);
  // (0, 0, 2) Cartesian is r = 2 along the pole (angles in radians here, then to degrees).
  EXPECT_NEAR(v(3, 9), 2.0, 1e-12);
  EXPECT_NEAR(v(3, 10), 0.0, 1e-12);
}

// What the set-up turns into fractions of c = 6.958 in a layered phase (LAYER_C): z of
// nuclear and combined atoms and the centre Z0 of a rigid body; the compact magnetic layout and
// the free atom of a rigid-body phase (its z and its beta23 in slot 14) keep the values read.
TEST_F(BlockValues, LayerCoordinatesThatTheSetUpConverts) {
  struct Row {
    const char* name;
    int atom, slot;
    double read, set_up;
  };
  const double c = 6.958;
  for (const Row& r : std::vector<Row>{{"layer", 1, 3, 1.162, 1.162 / c},
                                       {"layer", 1, 2, 0.25, 0.25},
                                       {"layer_combined_10", 1, 3, 2.0874, 2.0874 / c},
                                       {"layer_magnetic", 1, 3, 3.479, 3.479},
                                       {"layer_rigid_body", 1, 3, 2.1, 2.1},
                                       {"layer_rigid_body", 1, 14, 0.003, 0.003},
                                       {"layer_rigid_body", 2, 14, 1.7395, 1.7395 / c},
                                       {"layer_rigid_body", 2, 3, 0.0, 0.0}}) {
    SCOPED_TRACE(std::string(r.name) + " atom " + std::to_string(r.atom) + " slot " + std::to_string(r.slot));
    read_case(r.name);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(v(r.atom, r.slot), r.read, 1e-12);
    setup::Convert_Layer_Coordinates(job::Current(), 1);
    EXPECT_NEAR(v(r.atom, r.slot), r.set_up, 1e-12);
    Deallocate_Global_Arrays(job::Current());
  }
}

TEST_F(BlockValues, SymmetryModeFlagsAndAmplitudes) {
  auto& J = job::Current();
  struct Row {
    const char* line;
    std::vector<int> flags;
  };
  const Row rows[] = {
      {"A_MODES    3    1 0 -1", {1, 0, -1}},
      {"A_MODES    3    3", {1, 1, 1}},
      {"A_MODES    3   -3", {0, 0, 0}},
      // With three amplitudes the -3 that an empty list gives is also -n: all fixed.
      {"A_MODES    3", {0, 0, 0}},
      {"A_MODES    3   -1 -1 -1", {-1, -1, -1}},
      {"A_MODES    3    3 1 -2 3", {1, 1, 1}},
  };
  for (const Row& r : rows) {
    read(replaced(case_named("symmetry_modes").text, "A_MODES    3    1 0 -1", r.line));
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << r.line;
    EXPECT_EQ(J.Control.Phase_Model_Data(1).Amp_Flags, r.flags) << r.line;
    Deallocate_Global_Arrays(J);
  }
  // "6 3 1 -4 6": every flag -1, then amplitude 1 and 6 free, 4 fixed.
  std::string six = replaced(case_named("symmetry_modes").text, "A_MODES    3    1 0 -1", "A_MODES  6  3 1 -4 6");
  six = replaced(six, "      A3_GM4+          0.030000       0.000000\n",
                 "      A3_GM4+          0.030000       0.000000\n A4 0 0\n A5 0 0\n A6 0 0\n");
  read(six);
  ASSERT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).Amp_Flags, (std::vector<int>{1, -1, -1, 0, -1, 1}));
  EXPECT_EQ(J.Control.Phase_Flags(1).Furth, 6);
  EXPECT_EQ(J.Control.Last_Further_Slot(1), 103);
  EXPECT_TRUE(J.Control.Phase_Flags(1).Max_Amp_Given);
  EXPECT_DOUBLE_EQ(J.Control.Max_Amplitude(1), 0.75);
  EXPECT_EQ(fixfmt::trimmed(J.Control.Further_Param_Name(98, 1)), "A1_GM1+");
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 98, 1), 51.0);
}

// A symmetry-mode phase's name loses its "VARY xyz" and gets "FIX xyz", at column 32 after a
// short name and one blank after a long one; a name near its 164 characters keeps the words whole.
TEST_F(BlockValues, SymmetryModePhaseNameFixesTheCoordinates) {
  auto& J = job::Current();
  const std::string long_name(160, 'M');
  struct Row {
    std::string name, stored;
  };
  const Row rows[] = {
      {"Modes FIX xyz", "Modes FIX xyz"},
      {"Modes VARY xyz", "Modes" + std::string(26, ' ') + "FIX xyz"},
      {std::string(31, 'L') + " VARY xyz", std::string(31, 'L') + " FIX xyz"},
      {long_name, long_name + " FIX xyz"},
  };
  for (const Row& r : rows) {
    read(replaced(case_named("symmetry_modes").text, "Modes FIX xyz", r.name));
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << r.name;
    EXPECT_EQ(fixfmt::trimmed(J.Control.Phase_Name(1)), r.stored);
    Deallocate_Global_Arrays(J);
  }
}

int line_of(const std::string& text, const std::string& start);

// A second symmetry-mode phase may have as many polarisation vectors as the first, not more.
TEST_F(BlockValues, SymmetryModePhasesAfterTheFirst) {
  auto& J = job::Current();
  const std::string one = case_named("symmetry_modes").text;
  const std::string phase = one.substr(head().size(), one.size() - head().size() - range_line.size());
  const std::string two_phases =
      head("   0   7   2   0   1   0   0   0   0   0   0   0   0   0   0   0   0   0   1");
  const std::string vector2 = "   2  Pb      GM4+            0.000000  0.000000  0.100000    1.000000\n";
  struct Row {
    const char* name;
    std::string second;
    bool accepted;
  };
  const Row rows[] = {
      {"as many", phase, true},
      {"fewer", replaced(replaced(phase, vector2, ""), "V_MODES  2", "V_MODES  1"), true},
      {"more", replaced(replaced(phase, vector2, vector2 + vector2), "V_MODES  2", "V_MODES  3"), false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string t = two_phases + phase + r.second + range_line;
    read(t);
    if (r.accepted) {
      EXPECT_EQ(J.Reader.Pcr_Error, 0) << (J.Reader.Pcr_Messages.empty() ? "" : J.Reader.Pcr_Messages[0]);
      EXPECT_EQ(J.Control.Phase_Flags(2).Furth, 3);
    } else {
      EXPECT_EQ(J.Reader.Pcr_Error, 100);
      ASSERT_EQ(J.Reader.Pcr_Messages.size(), 3u);
      EXPECT_EQ(J.Reader.Pcr_Messages[0],
                " Allocation problem: The first phase must have the highest number of modes! ");
      EXPECT_EQ(J.Reader.Pcr_Messages[1],
                " Change the order of phases in order to have N_vector_modes(Phase-1) > N_vector_modes(Phase-n) ");
    }
    Deallocate_Global_Arrays(J);
  }
}

// A count above the 830 flags sets and marks only the flags there are; the reading then fails on
// the missing amplitudes instead of writing past the flags.
TEST_F(BlockValues, SymmetryModeCountBeyondTheFlags) {
  auto& J = job::Current();
  struct Row {
    const char* line;
    int first, rest;
  };
  const Row rows[] = {
      {"A_MODES  900  900", 1, 1},
      {"A_MODES  900 -900", 0, 0},
      {"A_MODES  900  3 1 -850 900", 1, -1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    read(replaced(case_named("symmetry_modes").text, "A_MODES    3    1 0 -1", r.line));
    EXPECT_NE(J.Reader.Pcr_Error, 0);
    const std::vector<int>& f = J.Control.Phase_Model_Data(1).Amp_Flags;
    ASSERT_EQ(f.size(), 830u);
    EXPECT_EQ(f.front(), r.first);
    EXPECT_EQ(std::count(f.begin() + 1, f.end(), r.rest), 829);
    Deallocate_Global_Arrays(J);
  }
  // A negative count reads no amplitude and leaves the further slots ending at 97, below the
  // special reflections' first slot.
  {
    std::string t = replaced(case_named("symmetry_modes").text, "A_MODES    3    1 0 -1", "A_MODES   -2");
    for (const char* l : {"      A1_GM1+          0.010000      51.000000\n", "      A2_GM4+          0.020000       0.000000\n",
                          "      A3_GM4+          0.030000       0.000000\n"})
      t = replaced(t, l, "");
    read(t);
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
    EXPECT_EQ(J.Control.Last_Further_Slot(1), 97);
    Deallocate_Global_Arrays(J);
  }
  // 704 amplitudes: the 704th line is read, then refused.
  std::string lines;
  for (int k = 4; k <= 704; ++k) lines += " A" + std::to_string(k) + " 0 0\n";
  std::string t = replaced(case_named("symmetry_modes").text, "A_MODES    3    1 0 -1", "A_MODES  704");
  t = replaced(t, "      A3_GM4+          0.030000       0.000000\n",
               "      A3_GM4+          0.030000       0.000000\n" + lines);
  read(t);
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_EQ(J.Reader.Pcr_Messages.size(), 2u);
  EXPECT_EQ(J.Reader.Pcr_Messages.front(), " Too many amplitudes ! Maximum number:    703");
  EXPECT_EQ(J.Reader.Pcr_Messages.back(),
            " => Control file: job.pcr  line: " + std::to_string(line_of(t, " A704 ")));
}

// A magnetic phase whose vector is not equivalent to its opposite probes the next line for the
// word "Chiral" (case as written, within the line's 512 characters): with it, one chiral fraction
// per pattern follows; without it the line is left to the next reader.
TEST_F(BlockValues, ChiralFractionsAfterThePropagationVectors) {
  auto& J = job::Current();
  struct Row {
    const char* name;
    std::string lines;
    bool chiral;
  };
  const Row rows[] = {
      {"no chirality line", "", false},
      {"chirality line", "! Chiral fraction + code\n  0.30 0.0\n", true},
      {"lower case", "! chiral fraction + code\n", false},
      {"word past column 512", "!" + std::string(520, ' ') + "Chiral\n", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    read(replaced(case_named("magnetic").text, " 0.0 0.0 0.0\n" + range_line, " 0.0 0.0 0.0\n" + r.lines + range_line));
    ASSERT_EQ(J.Reader.Pcr_Error, 0);
    EXPECT_EQ(J.Reader.Chiral_Flag(1), r.chiral ? 1 : 0);
    EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 39, 1), r.chiral ? 0.3 : 0.0);
    EXPECT_EQ(J.Control.Irf(1, 1), -1);
    Deallocate_Global_Arrays(J);
  }
}

TEST_F(BlockValues, MagneticAtomsDomainsAndCommands) {
  auto& J = job::Current();
  read_case("magnetic");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Atom_N_t(1), 1);
  EXPECT_EQ(J.Reader.Mag_Vector_Flag(1, 1), 1);  // Mag 1 with Vek 0 marks vector 1
  EXPECT_DOUBLE_EQ(v(1, 6), 3.5);
  EXPECT_DOUBLE_EQ(v(1, 12), 0.25);     // MagPh, last on the third line
  EXPECT_DOUBLE_EQ(v(1, 13), 0.001);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 6), 41.0);
  const Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  EXPECT_EQ(J.Control.Phase_Flags(1).MagDom_Set, 1);
  EXPECT_EQ(d.Count, 2);
  EXPECT_FALSE(d.Chiral);
  EXPECT_EQ(d.Rotation(1, 1, 1), -1);
  EXPECT_DOUBLE_EQ(d.Population(1, 1), 0.6);
  EXPECT_DOUBLE_EQ(d.Code(1, 1), 21.0);
  EXPECT_EQ(J.Reader.Mag_Merge(1), 1);
  EXPECT_EQ(J.Reader.N_species, 2);
  EXPECT_EQ(J.Reader.Cell_Content[0].Symbol, "Fe");
  EXPECT_EQ(J.Reader.Cell_Content[0].Z, 26);
  EXPECT_EQ(J.Reader.Cell_Content[1].Count, 6);
  EXPECT_EQ(J.Reader.Content_Given(1), 1);
  EXPECT_DOUBLE_EQ(J.Control.Dlim(1, 1), 1.2);  // DLIM on the name line
  // A chiral domain (phase 0.5 after the operator) takes two populations and two codes; a
  // layer command takes its order and lets coordinates exceed 1.2 without a warning.
  Deallocate_Global_Arrays(J);
  std::string t = replaced(case_named("magnetic").text, "MAGDOM  u,v,w  : 0.4 0.0\n",
                           "MAGDOM  x,y,z,0.5  : 0.4 0.3 0.0 0.0\nLAYER_C 3\n");
  t = replaced(t, "0.12500  0.25000  0.50000", "0.12500  0.25000  1.50000");
  messages.clear();
  read(t);
  ASSERT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_TRUE(J.Control.Magnetic_Domain_Sets(1).Chiral);
  EXPECT_DOUBLE_EQ(J.Control.Magnetic_Domain_Sets(1).Population(2, 2), 0.3);
  EXPECT_EQ(J.Reflections.Layer_Axis(1), 3);
  EXPECT_EQ(J.Reflections.Layer_Order(1), 3);
  for (const auto& m : messages) EXPECT_EQ(m.find("Fractional"), std::string::npos) << m;
}

// A CONTENT line that stops at a pair it cannot read takes the symbols and counts before the
// pair and leaves the element numbers as the earlier line gave them. A MAGDOM line without ":"
// has no operator text (nothing in it makes the set chiral) and its populations are read from
// the whole line.
TEST_F(BlockValues, ContentStopsAndDomainLineWithoutColon) {
  auto& J = job::Current();
  read(replaced(case_named("magnetic").text, "CONTENT Fe 4 O 6\n", "CONTENT Fe 4 O 6\nCONTENT Mn 2 Xyz 3\n"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Reader.N_species, 2);
  EXPECT_EQ(J.Reader.Cell_Content[0].Symbol, "Mn");
  EXPECT_EQ(J.Reader.Cell_Content[0].Count, 2);
  EXPECT_EQ(J.Reader.Cell_Content[0].Z, 26);
  EXPECT_EQ(J.Reader.Cell_Content[1].Symbol, "O");
  EXPECT_EQ(J.Reader.Cell_Content[1].Z, 8);
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("magnetic").text, "MAG_MERGE\n", "0.7 11.0 MAGDOM -u,-v,-w,0.5\n"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  const Magnetic_Domain_Set& d = J.Control.Magnetic_Domain_Sets(1);
  EXPECT_EQ(d.Count, 3);
  EXPECT_FALSE(d.Chiral);
  EXPECT_DOUBLE_EQ(d.Population(1, 3), 0.7);
  EXPECT_DOUBLE_EQ(d.Code(1, 3), 11.0);
}

// Explicit operators that do not form a group are refused: the phase would have no group at
// all to compute its reflections in.
TEST_F(BlockValues, OperatorsThatFormNoGroupAreRefused) {
  auto& J = job::Current();
  read(replaced(case_named("magnetic_text_operators").text, "SYMM -x,-y,-z\n", "SYMM y,z,x\n"), "magnetic_text_operators");
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_FALSE(J.Reader.Pcr_Messages.empty());
  EXPECT_EQ(J.Reader.Pcr_Messages.front().rfind(" The symmetry operators of phase  1 give no space group: ", 0), 0u)
      << J.Reader.Pcr_Messages.front();
}

// An operator written after many blanks reaches the space group whole: the group of the phase
// is built from the operators the lines give.
TEST_F(BlockValues, OperatorAfterManyBlanksBuildsTheGroup) {
  auto& J = job::Current();
  read(replaced(case_named("magnetic_text_operators").text, "SYMM -x,-y,-z\n", "SYMM " + std::string(80, ' ') + "-x,-y,-z\n"),
       "magnetic_text_operators");
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Control.Phase_Space_Groups(1).Multiplicity, 2);
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 2);
}

// With print_pcr in the title the debug listing holds every line of the phase block, also the
// comment lines that the phase's own readers pass over.
TEST_F(BlockValues, DebugListingHoldsThePhaseCommentLines) {
  auto& J = job::Current();
  std::string t = replaced(case_named("magnetic_text_operators").text, "Block round trip\n", "Block print_pcr\n");
  t = replaced(t, "Fe text operators\n", "! the phase\nFe text operators\n");
  t = replaced(t, "SYMM x,y,z\n", "! first operator\nSYMM x,y,z\n");
  read(t, "magnetic_text_operators");
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  std::ifstream in("debug_PCR.lst");
  std::stringstream listing;
  listing << in.rdbuf();
  const std::string l = listing.str();
  for (const char* line : {"\n! the phase\n", "\nFe text operators\n", "\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n",
                           "\n! first operator\n", "\nSYMM x,y,z\n", "\n! the inversion\n"})
    EXPECT_NE(l.find(line), std::string::npos) << line << l;
}

// The line that opens the phase's command block is in the debug listing with the lines of the
// block.
TEST_F(BlockValues, DebugListingHoldsTheCommandsLine) {
  read(replaced(case_named("magnetic").text, "Block round trip\n", "Block print_pcr\n"));
  ASSERT_EQ(job::Current().Reader.Pcr_Error, 0) << job::Current().Reader.Pcr_Messages.front();
  std::ifstream in("debug_PCR.lst");
  std::stringstream listing;
  listing << in.rdbuf();
  const std::string l = listing.str();
  for (const char* line : {"\nFe magnetic VARY xyz 0.5 DLIM 1 1.2\nCOMMANDS\nMAGDOM  -u,-v,-w  : 0.6 21.0\n", "\nEND COMMANDS\n"})
    EXPECT_NE(l.find(line), std::string::npos) << line << l;
}

// Lines of explicit operators are read in 512 characters: what stands beyond is not part of the
// operator or of its matrix. A negative number of basis functions reads none; more than 12 are
// refused.
TEST_F(BlockValues, OperatorLinesAndBasisCounts) {
  auto& J = job::Current();
  const std::string tail = std::string(512 - 13, ' ') + "junk";
  read(replaced(case_named("magnetic_text_operators").text, "SYMM -x,-y,-z\n", "SYMM -x,-y,-z" + tail + "\n"),
       "magnetic_text_operators");
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 2);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).MagMat_Phase[1][0], 0.5);
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("magnetic_text_operators").text, "MSYM -u,-v,-w,0.5\n",
                "MSYM -u,-v,-w,0.5" + std::string(512 - 17, ' ') + ",0.9\n"),
       "magnetic_text_operators");
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).MagMat_Phase[1][0], 0.5);
  // A negative number of magnetic matrices reads none and is kept as written; being non-zero,
  // it leaves the centring out of the factor.
  Deallocate_Global_Arrays(J);
  read(replaced(replaced(case_named("magnetic_text_operators").text, "   2   1   1   1\n", "   2   2   1  -1\n"),
                "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\n! the inversion\nMSYM -u,-v,-w,0.5\n", "SYMM x,y,z\nSYMM -x,-y,-z\n"),
       "magnetic_text_operators");
  EXPECT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Control.Phase_Flags(1).MagMat, -1);
  EXPECT_DOUBLE_EQ(J.Reader.Cen_Lat_Factor(1), 1.0);
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("basis_functions").text, "   2   1   1  -1   2\n", "   2   1   1  -1  -1\n"), "basis_functions");
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Control.Phase_Flags(1).N_Bas, -1);
  EXPECT_EQ(J.Reader.Basis_Functions(1).size(), 2u);
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("basis_functions").text, "   2   1   1  -1   2\n", "   2   1   1  -1  13\n"), "basis_functions");
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
}

TEST_F(BlockValues, FormFactorShapeAndFrameRecords) {
  auto& J = job::Current();
  read_case("form_factors");
  if (HasFatalFailure()) return;
  ASSERT_EQ(J.Control.Shape_Count, 1);
  const Shape_Record& s = J.Control.Shape_Records(1);
  EXPECT_EQ(s.Kind, "ylmp");
  EXPECT_EQ(s.Terms, 2);
  EXPECT_EQ(s.Index[1], (std::array<int, 3>{4, 2, -1}));
  EXPECT_EQ(s.Index[2], (std::array<int, 3>{0, 0, 0}));
  // The matrix sums to 0.3: the diagonal becomes 1, the rest stays.
  EXPECT_EQ(s.Matrix, (std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
  EXPECT_EQ(J.Control.Atom_Spc(1), 1);
  EXPECT_DOUBLE_EQ(v(1, 25), 0.25);
  EXPECT_DOUBLE_EQ(J.Control.Atom_Params.Code(1, 20), 31.0);
  EXPECT_DOUBLE_EQ(v(1, 26), 0.5);
  EXPECT_DOUBLE_EQ(v(2, 15), 0.003);  // the betas of the atom after it
  Deallocate_Global_Arrays(J);
  read_case("combined_10");
  if (HasFatalFailure()) return;
  ASSERT_EQ(J.Control.Local_Frame_Count, 2);
  EXPECT_TRUE(J.Control.Multipole_Frame_Lines(1).By_Atoms);
  EXPECT_EQ(J.Control.Multipole_Frame_Lines(1).Line, " 1 2 O2 Fe O1 O2");  // leading blank kept
  EXPECT_EQ(J.Control.Multipole_Frame_Lines(1).Exponents, (std::array<int, 6>{4, 4, 2, 2, 2, 2}));
  EXPECT_DOUBLE_EQ(J.Control.Multipole_Frame_Lines(2).Angle, 30.0);
  EXPECT_EQ(J.Control.Multipole_Frame_Lines(2).Axis, (std::array<double, 3>{0, 0, 1}));
  EXPECT_EQ(J.Control.Atom_Spc(2), 1);
  EXPECT_EQ(J.Control.Atom_Spc(3), 2);
  EXPECT_DOUBLE_EQ(v(2, 47), 1.4);  // fifth round of a MULT atom
  EXPECT_DOUBLE_EQ(v(2, 53), 7.4);
  EXPECT_DOUBLE_EQ(v(1, 8), 3.0);   // moments of Fe (N_t 3), then its betas
  EXPECT_DOUBLE_EQ(v(1, 15), 0.003);
}

TEST_F(BlockValues, MultiKComponentsAndDisplacementVectors) {
  auto& J = job::Current();
  read_case("combined_15");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Reader.Dep_Vector_Flag(1, 0), 1);
  EXPECT_EQ(J.Reader.Dep_Vector_Flag(1, 2), 1);
  EXPECT_EQ(J.Reader.Mag_Vector_Flag(1, 1), 1);
  EXPECT_EQ(J.Control.Atom_Nki(1), 1);
  EXPECT_DOUBLE_EQ(v(1, 19), 0.1);
  EXPECT_DOUBLE_EQ(v(1, 25), 0.7);
  EXPECT_DOUBLE_EQ(v(2, 13), 0.001);
}

TEST_F(BlockValues, IntegratedPatternsAndProfiles) {
  auto& J = job::Current();
  read_case("laue_pattern");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Intensity_File_Names(1), (std::vector<std::string>{"set1.int", "set2.int"}));
  EXPECT_DOUBLE_EQ(J.Control.Delta_SinTL(1), 0.01);  // a step of 0 becomes 0.01
  EXPECT_NEAR(J.Control.Lambda_min(1), 0.6, 1e-9);
  EXPECT_NEAR(J.Control.Lambda_max(1), 3.0, 1e-9);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(41, 1), 101.0);
  for (int s = 41; s <= 45; ++s) EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(s, 1), 1.0) << s;
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(46, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(14, 1), 21.0);  // pseudo-spherical absorption
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Value(12, 1), 0.12);  // detector efficiency
  EXPECT_EQ(J.Reader.Laue_Multiphase(1), 1);
  EXPECT_EQ(J.Control.Num_ScaleFact(1, 1), 3);
  // eff_12 frees efficiencies 1 to 11 only; abs_2 frees two of each Chebyshev set; a FIX
  // flux_3 fixes the spectrum from its third point on.
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("laue_pattern").text, "VARY flux_5 multiphase\n",
                "VARY flux_5 eff_12 abs_2 multiphase\nFIX flux_3\n"),
       "laue_pattern");
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << (J.Reader.Pcr_Messages.empty() ? "" : J.Reader.Pcr_Messages[0]);
  for (int s = 1; s <= 11; ++s) EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(s, 1), 1.0) << s;
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(12, 1), 0.0);
  for (int s : {17, 18, 29, 30}) EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(s, 1), 1.0) << s;
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(19, 1), 0.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(42, 1), 1.0);
  EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(43, 1), 0.0);
  // FIX counts of 0 and below fix from below the first coefficient: flux_0 the whole spectrum,
  // abs_-2 the absorption codes from 14 on; one past every slot fixes all of them.
  for (const char* fix : {"FIX flux_0 abs_-2\n", "FIX flux_-100\n"}) {
    SCOPED_TRACE(fix);
    Deallocate_Global_Arrays(J);
    read(replaced(case_named("laue_pattern").text, "VARY flux_5 multiphase\n", std::string("VARY flux_5 multiphase\n") + fix),
         "laue_pattern");
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << (J.Reader.Pcr_Messages.empty() ? "" : J.Reader.Pcr_Messages[0]);
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(41, 1), 0.0);
    EXPECT_DOUBLE_EQ(J.Control.Pattern_Params.Code(14, 1), 0.0);
  }
  Deallocate_Global_Arrays(J);
  read_case("integrated_profile");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Num_ScaleFact(1, 1), 8);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 12, 1), 0.9);   // Sc6
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 25, 1), 0.6);   // Sc12
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 25, 1), 31.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 13, 1), 0.01);  // Ext1
  EXPECT_EQ(J.Control.Phase_Flags(1).Ext_Model, 1);  // model 0 with a refined Ext1
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 6, 1), 0.0);     // cell not refined
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 35, 1), 0.25);  // x-Lambda/2
}

TEST_F(BlockValues, MagneticSymmetryBlocks) {
  auto& J = job::Current();
  read_case("magnetic_matrices");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 2);
  EXPECT_EQ(J.Control.Phase_Flags(1).MagMat, 1);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).MagMat_Code[0][0], 1);   // the identity
  EXPECT_EQ(J.Control.Phase_Model_Data(1).MagMat_Code[1][0], 1);   // the moment keeps its sign under -1
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).MagMat_Phase[1][0], 0.5);
  Deallocate_Global_Arrays(J);
  read_case("magnetic_text_operators");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Phase_Model_Data(1).MagMat_Code[1][0], -1);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Model_Data(1).MagMat_Phase[1][0], 0.5);
  EXPECT_EQ(J.Reader.Sym_Lines(1).size(), 5u);  // the comment among the matrix lines is kept
  Deallocate_Global_Arrays(J);
  read_case("basis_functions");
  if (HasFatalFailure()) return;
  ASSERT_EQ(J.Reader.Basis_Functions(1).size(), 2u);
  EXPECT_EQ(J.Reader.Basis_Functions(1)[1].Real[0][1], (std::array<double, 3>{0, -1, 0}));
  EXPECT_EQ(J.Reader.Basis_Functions(1)[1].Imag[0][1], (std::array<double, 3>{0, 0, -1}));
  EXPECT_EQ(J.Control.Phase_Flags(1).Basis_Imag[1], 1);
  Deallocate_Global_Arrays(J);
  read_case("time_reversal");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Phase_Flags(1).MagMat, 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).Time_Reversal[1], -1);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).MagMat_Code[0][0], 1);
  EXPECT_EQ(J.Control.Time_Reversal_Used(1), 1);
  // A phase given by its operators does not use time reversal.
  Deallocate_Global_Arrays(J);
  read_case("magnetic_matrices");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Time_Reversal_Used(1), 0);
  // A zero among the symbols is refused; a BASR line with too few values too.
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("time_reversal").text, "  1 -1\n", "  1 0\n"));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Reader.Pcr_Messages.front(),
            " Error Reading time reversal symbols! ...please provide +1 or -1 for the first  2 symmetry operators");
  EXPECT_EQ(J.Control.Time_Reversal_Used(1), 0);
  // More symbols than a line of 25 holds: the next line gives the rest, and the last operator
  // gets its own symbol.
  Deallocate_Global_Arrays(J);
  std::string first_line, second_line;
  for (int k = 1; k <= 25; ++k) first_line += " 1";
  for (int k = 26; k <= 48; ++k) second_line += k == 48 ? " -1" : " 1";
  read(replaced(replaced(case_named("time_reversal").text, "P -1                Mag", "F d -3 m:1          Mag"),
                "  1 -1\n", first_line + "\n" + second_line + "\n"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0) << J.Reader.Pcr_Messages.front();
  EXPECT_EQ(J.Control.Phase_Flags(1).Nsym, 48);
  EXPECT_EQ(J.Control.Phase_Flags(1).Cen, 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).Time_Reversal[24], 1);
  EXPECT_EQ(J.Control.Phase_Flags(1).Time_Reversal[47], -1);
  EXPECT_EQ(J.Control.Phase_Model_Data(1).MagMat_Code[47][0], -std::abs(J.Reader.Sym_Op_Code(48, 1)));
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("basis_functions").text, "BASR -1 0 0  0 -1 0", "BASR -1 0 0  0 -1"));
  EXPECT_EQ(J.Reader.Pcr_Messages.front(), " Error Reading BASR! ...less Basis Functions than asked. Phase:  1");
  // An operator text that gives no rotation is refused, not summed over.
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("magnetic_text_operators").text, "SYMM -x,-y,-z\n", "SYMM -x,-q,-z\n"));
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  EXPECT_EQ(J.Reader.Pcr_Messages.front().rfind(" Wrong symmetry operator: -x,-q,-z", 0), 0u) << J.Reader.Pcr_Messages.front();
}

TEST_F(BlockValues, ReflectionFileCommands) {
  auto& J = job::Current();
  read_case("reflection_file");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Hkl_File(1, 1), "pbso4.hkl");  // without a number: pattern 1
  Deallocate_Global_Arrays(J);
  tavrel::testing::write_file("last.hkl", "");
  read(replaced(case_named("reflection_file").text, "FILE_HKL  pbso4.hkl", "FILE_HKL 1 other.hkl\nFILE_HKL 1 last.hkl"));
  ASSERT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_EQ(J.Control.Hkl_File(1, 1), "last.hkl");
}

// The reflection file of a phase whose intensities it gives names the space group and the cell
// of its header; they replace those of the control file when they differ.
TEST_F(BlockValues, ReflectionFileHeaderGivesSpaceGroupAndCell) {
  auto& J = job::Current();
  const std::string cell = "     8.48000     5.39800     6.95800    90.00000    90.00000    90.00000";
  struct Row {
    std::string symbol_line;  // the control file's space-group line
    std::string header;       // second line of the reflection file
    std::string symbol;       // symbol of the phase after reading
    double a, gamma;          // cell after reading
  };
  const std::vector<Row> rows{
      {"P n m a", "!  SPGR: P n m a;  CELL:      8.48000     5.39800     6.95800    90.00000    90.00000    90.00000",
       "P n m a", 8.48, 90.0},
      // Another group, also one whose symbol holds the control file's.
      {"P 21", "!  SPGR: P 21 21 21;  CELL: " + cell, "P 21 21 21", 8.48, 90.0},
      {"P 2", "!  SPGR: P 21;  CELL: " + cell, "P 21", 8.48, 90.0},
      // A Hall symbol is written into the file without its word.
      {"HALL -P 2ac 2n", "!  SPGR: -P 2ac 2n;  CELL: " + cell, "-P 2ac 2n", 8.48, 90.0},
      // The cell differs by more than 4 in all: the file's wins; by 4 or less it does not.
      {"P n m a", "!  SPGR: P n m a;  CELL:  10.0 5.398 6.958 90.0 90.0 93.0", "P n m a", 10.0, 93.0},
      {"P n m a", "!  SPGR: P n m a;  CELL:  9.0 5.398 6.958 90.0 90.0 93.0", "P n m a", 8.48, 90.0},
      // Without the marks nothing is taken.
      {"P n m a", "! P 21 21 21  10.0 5.398 6.958 90.0 90.0 93.0", "P n m a", 8.48, 90.0},
      {"P n m a", "!  SPGR: P 21 21 21;  CELL:  10.0 5.398", "P 21 21 21", 8.48, 90.0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.header);
    Deallocate_Global_Arrays(J);
    tavrel::testing::write_file("pbso4.hkl", ">Phase no.:   1 PbSO4\n" + r.header + "\n   1   0   1    2   100.0   1.0\n");
    read(replaced(case_named("reflection_file").text, "P n m a\n", r.symbol_line + "\n"));
    ASSERT_EQ(J.Reader.Pcr_Error, 0) << (J.Reader.Pcr_Messages.empty() ? "" : J.Reader.Pcr_Messages[0]);
    EXPECT_EQ(J.Control.Spg_Symbol(1), r.symbol);
    EXPECT_DOUBLE_EQ(J.Control.Cell_Constants(1, 1, 1), r.a);
    EXPECT_DOUBLE_EQ(J.Control.Cell_Constants(1, 6, 1), r.gamma);
    EXPECT_DOUBLE_EQ(J.Control.Phase_Cells(1).cell_len[0], r.a);  // the cell set up from them
  }
}

TEST_F(BlockValues, ReflectionFileThatCannotBeOpenedStops) {
  const auto stop_text = [](const std::function<void()>& f) -> std::string {
    try {
      f();
    } catch (const Program_Stop& s) {
      return s.Text;
    }
    return "no stop";
  };
  EXPECT_EQ(stop_text([&] { read(replaced(case_named("reflection_file").text, "pbso4.hkl", "absent.hkl")); }),
            " => Error opening the file absent.hkl when checking space group");
  file_units::close(Pcr_Unit);  // the stop leaves it to the program's end
  // The cell is checked against the file of each pattern as its block is read: a file gone
  // since the space group was checked stops there.
  Deallocate_Global_Arrays(job::Current());
  read_case("reflection_file");
  if (HasFatalFailure()) return;
  std::filesystem::remove("pbso4.hkl");
  EXPECT_EQ(stop_text([] { Apply_Hkl_File_Cell(job::Current(), 1, 1); }),
            " => Error opening the file pbso4.hkl when checking cell parameters");
}

TEST_F(BlockValues, SpecialReflectionsAndProfilePoints) {
  auto& J = job::Current();
  read_case("special_reflections");
  if (HasFatalFailure()) return;
  ASSERT_EQ(J.Reflections.Special_Hkl(1, 1).size(), 2u);
  EXPECT_EQ(J.Reflections.Special_Hkl(1, 1)[1], (std::array<int, 4>{2, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 98, 1), 0.001);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 98, 1), 251.0);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Value(1, 103, 1), 0.02);
  EXPECT_DOUBLE_EQ(J.Control.Phase_Pattern_Params.Code(1, 103, 1), 261.0);
  Deallocate_Global_Arrays(J);
  read_case("profile_points");
  if (HasFatalFailure()) return;
  EXPECT_EQ(J.Control.Num_Ref, 3);  // 0 on the control file: the file's Neff
  ASSERT_EQ(J.Reader.N_Spr_Points, 2);
  EXPECT_EQ(J.Reader.Spr_Points[0].Contrib, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(J.Reader.Spr_Points[1].Contrib, (std::vector<double>{4, 5}));
  EXPECT_EQ(J.Reader.Spr_Points[1].First_From_End, J.Run_Dimensions.MaxREFLX - 1);
  EXPECT_DOUBLE_EQ(J.Reader.Spr_Sum_Yobs, 300.0);
  EXPECT_DOUBLE_EQ(J.Reader.Spr_Mean_Var, 15.0);
  // Num_Ref 2: the first point reaches reflection 3, the reading stops before it.
  Deallocate_Global_Arrays(J);
  read(replaced(case_named("profile_points").text, "   10   1   0   0   0\n", "   10   1   2   0   0\n"), "profile_points");
  ASSERT_EQ(J.Reader.Pcr_Error, 0);
  EXPECT_EQ(J.Reader.N_Spr_Points, 0);
}

// Bad control files: the reader's message, and the last line names the file and the line.
struct Bad_Case {
  const char* name;
  const char* base;
  std::string from, to;
  std::string message;
  std::string at;  // the start of the line named by the last message
};

int line_of(const std::string& text, const std::string& start) {
  std::istringstream in(text);
  int n = 0;
  for (std::string l; std::getline(in, l);) {
    ++n;
    if (l.rfind(start, 0) == 0) return n;
  }
  ADD_FAILURE() << "no line " << start;
  return 0;
}

// In the list of intensity files only comment lines are passed over: a blank line is a name,
// that of no file.
TEST_F(BlockValues, BlankLineInTheIntensityFileListIsAName) {
  auto& J = job::Current();
  read(replaced(case_named("laue_pattern").text, "! another set\n", "\n"), "laue_pattern");
  EXPECT_EQ(J.Reader.Pcr_Error, 100);
  ASSERT_FALSE(J.Reader.Pcr_Messages.empty());
  EXPECT_EQ(J.Reader.Pcr_Messages.front(), " The LAUE reflection file:  does not exist! -> Pattern#  1");
}

TEST_F(BlockValues, BadFilesStopWithTheirMessages) {
  auto& J = job::Current();
  const Bad_Case rows[] = {
      {"shape_kind", "form_factors", "YLMP 2", "klm 2", " Error in the type of SASH! allowed types: ylmp or klj ! ", "klm 2"},
      {"no_modes", "symmetry_modes", "V_MODES  2", "V_MODES  0", " Number of vector modes equal to ZERO ! ", "V_MODES"},
      {"missing_vector", "symmetry_modes", "   2  Pb      GM4+ ", "!  2  Pb      GM4+ ", "", "A_MODES"},
      {"domain_without_colon", "magnetic", "MAGDOM  u,v,w  : 0.4 0.0", "MAGDOM  u,v,w",
       " Error reading population of magnetic domains. Phase:   1", "MAGDOM  u,v,w"},
      {"layer_order", "magnetic", "MAG_MERGE", "LAYER_C x",
       " Error reading the order of the supercell in layered structure. Phase:   1", "LAYER_C"},
      {"missing_laue_file", "laue_pattern", "set2.int", "set3.int",
       " The LAUE reflection file: set3.int does not exist! -> Pattern#  1", "     set3.int"},
      {"missing_spr_file", "profile_points", "\npoints\n", "\nnone\n",
       " Error reading the profile intensity file: none.spr", "   0   0   0   0   0"},
      {"long_magnetic_label", "magnetic", "Fe     MFE3  1  0", "Fe1234 MFE3  1  0", "", "Fe1234"},
      {"vector_out_of_range", "combined_15", "1 2\n 0 0 0 0 0 0 0\n", "1 49\n 0 0 0 0 0 0 0\n",
       " Propagation-vector number out of range (0 to 48) for atom Fe:  49", "  0.1 0.2"},
  };
  for (const Bad_Case& r : rows) {
    const std::string text = replaced(case_named(r.base).text, r.from, r.to);
    read(text, r.base);
    EXPECT_NE(J.Reader.Pcr_Error, 0) << r.name;
    ASSERT_FALSE(J.Reader.Pcr_Messages.empty()) << r.name;
    if (!r.message.empty()) {
      EXPECT_EQ(J.Reader.Pcr_Messages.front(), r.message) << r.name;
    }
    EXPECT_EQ(J.Reader.Pcr_Messages.back(), " => Control file: job.pcr  line: " + std::to_string(line_of(text, r.at))) << r.name;
    Deallocate_Global_Arrays(J);
  }
}

// A command block, opened and closed in any letter case, holds at most 20 lines; comment lines
// in it are stored like the others.
TEST_F(BlockValues, CommandBlockHoldsTwentyLines) {
  auto& J = job::Current();
  for (int notes : {16, 17}) {
    SCOPED_TRACE(notes);
    std::string extra;
    for (int k = 1; k <= notes; ++k) extra += "!note" + std::to_string(k) + "\n";
    std::string t = replaced(case_named("magnetic").text, "MAG_MERGE\n", "MAG_MERGE\n" + extra);
    t = replaced(replaced(t, "COMMANDS\n", "   commands\n"), "END COMMANDS\n", "end\n");
    read(t);
    if (notes == 16) {
      ASSERT_EQ(J.Reader.Pcr_Error, 0);
      EXPECT_EQ(J.Control.Ncmd(1), 20);
      EXPECT_EQ(J.Control.Cmd_Lines(19, 1), "!note16");
      EXPECT_EQ(J.Control.Cmd_Lines(20, 1), "CONTENT Fe 4 O 6");
      EXPECT_EQ(J.Reader.Mag_Merge(1), 1);
    } else {
      EXPECT_EQ(J.Reader.Pcr_Error, 100);
      ASSERT_FALSE(J.Reader.Pcr_Messages.empty());
      EXPECT_EQ(J.Reader.Pcr_Messages.front(), " Too many command lines for Phase:   1 # limited to:  20");
      EXPECT_EQ(J.Reader.Pcr_Messages.back(),
                " => Control file: job.pcr  line: " + std::to_string(line_of(t, "CONTENT")));
    }
    Deallocate_Global_Arrays(J);
  }
}

}  // namespace
