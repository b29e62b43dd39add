// Control-file phase reader on small control files: layouts, phase selection, the cell, group
// and atom lines, and every way a phase block can be broken.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "symmetry/ksx_crystal_metrics.h"

namespace si = KSX_Structure_Input;

namespace {

using Lines = std::vector<std::string>;

struct Structure {
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
};

// Header of a classic single-pattern control file announcing nph phases.
Lines header(int nph) {
  return {
      "COMM PbSO4 test file",
      "! Current global Chi2 (Bragg contrib.) =      2.345",
      "!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut",
      "   0   5   " + std::to_string(nph) + "   0   0   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
      "!",
      "!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana",
      "   2   0   1   0   1   0   4   0   0   3  10   1   1   0   0   0   1",
  };
}

// One phase block: three atoms (the second anisotropic), group line, then the cell.
Lines pbso4_phase(int number) {
  return {
      "!-------------------------------------------------------------------------------",
      "!  Data for PHASE number:   " + std::to_string(number) + "  ==> Current R_Bragg for Pattern#  1:     4.71",
      "!-------------------------------------------------------------------------------",
      "PbSO4 phase " + std::to_string(number),
      "!",
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More",
      "   3   0   0 0.0 0.0 1.0   0   0   0   0   0        0.000   0   5   0",
      "!",
      "P n m a                  <--Space group symbol",
      "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes",
      "Pb     PB      0.18754  0.25000  0.16708  1.37370  0.50000   0   0   0    0",
      "                  0.00     0.00     0.00     0.00     0.00",
      "S      S       0.06532  0.25000  0.68401  0.39042  0.50000   0   0   2    0",
      "                  0.00     0.00     0.00     0.00     0.00",
      "  0.00100  0.00200  0.00300  0.00000  0.00040  0.00000",
      "     0.00     0.00     0.00     0.00     0.00     0.00",
      "!  a comment between atoms",
      "O1     O       0.90822  0.25000  0.59542  1.99500  0.50000   0   0   0    0  # apical",
      "                  0.00     0.00     0.00     0.00     0.00",
      "!-------> Profile Parameters for Pattern #  1",
      "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model",
      "  0.14000E-01   0.00000   0.00000   0.00000   0.00000   0.00000       0",
      "!     a          b         c        alpha      beta       gamma      #Cell Info",
      "   8.478604   5.396782   6.958303  90.000000  90.000000  90.000000    #box  -0.15   0.15",
      "     0.00000    0.00000    0.00000    0.00000    0.00000    0.00000",
  };
}

// Header and phase blocks; phase k (k > 1) has its cell edge a raised by k - 1.
Lines control_file(int nph, int blocks) {
  Lines l = header(nph);
  for (int k = 1; k <= blocks; ++k) {
    Lines p = pbso4_phase(k);
    if (k > 1) {
      p[23] = "   " + std::to_string(7 + k) + ".5   5.396782   6.958303  90.000000  90.000000  90.000000";
      p[8] = "P 21/c                  <--Space group symbol";
    }
    l.insert(l.end(), p.begin(), p.end());
  }
  return l;
}

// Index (0-based) of the first line holding text.
std::size_t index_of(const Lines& l, const std::string& text) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i].find(text) != std::string::npos) return i;
  ADD_FAILURE() << "fixture has no line with " << text;
  return 0;
}

Lines replaced(Lines l, const std::string& text, const std::string& by) {
  l[index_of(l, text)] = by;
  return l;
}

Lines removed(Lines l, const std::string& text) {
  l.erase(l.begin() + static_cast<long>(index_of(l, text)));
  return l;
}

Structure read_pcr(const Lines& lines, std::optional<int> phase = std::nullopt,
                   std::optional<int> n = std::nullopt) {
  Structure s;
  si::Init_Err_Input();
  si::Read_Pcr_Structure(lines, n.value_or(static_cast<int>(lines.size())), s.cell, s.spg,
                         s.atoms, std::nullopt, phase);
  return s;
}

std::string error_text() {
  std::string t = si::Input_Error_Text;
  while (!t.empty() && t.back() == ' ') t.pop_back();
  return t;
}

}  // namespace

TEST(PcrPhaseReader, ReadsCellGroupAndAtomsOfAClassicFile) {
  const Structure s = read_pcr(control_file(1, 1));
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 8.478604);
  EXPECT_DOUBLE_EQ(s.cell.cell_len[2], 6.958303);
  EXPECT_DOUBLE_EQ(s.cell.cell_ang[1], 90.0);
  EXPECT_EQ(s.spg.Number, 62);
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  ASSERT_EQ(s.atoms.Atom.size(), 3u);

  const auto& pb = s.atoms.Atom[0];
  EXPECT_EQ(pb.Label, "Pb");
  EXPECT_EQ(pb.Chem_Symbol, "PB");
  EXPECT_DOUBLE_EQ(pb.X[0], 0.18754);
  EXPECT_DOUBLE_EQ(pb.X[2], 0.16708);
  EXPECT_DOUBLE_EQ(pb.Biso, 1.37370);
  EXPECT_DOUBLE_EQ(pb.Occ, 0.5);  // as written, not converted
  EXPECT_EQ(pb.Mult, 4);          // on the mirror of P n m a
  EXPECT_EQ(pb.Thermal_Type, "isotr");
  EXPECT_EQ(pb.U_Kind, "beta");

  const auto& sulphur = s.atoms.Atom[1];
  EXPECT_EQ(sulphur.Thermal_Type, "aniso");
  EXPECT_DOUBLE_EQ(sulphur.U[0], 0.001);
  EXPECT_DOUBLE_EQ(sulphur.U[2], 0.003);
  EXPECT_DOUBLE_EQ(sulphur.U[4], 0.0004);

  // Neither the beta line nor its codes line is taken for the third atom; "#" text is dropped.
  const auto& o = s.atoms.Atom[2];
  EXPECT_EQ(o.Label, "O1");
  EXPECT_EQ(o.Chem_Symbol, "O");
  EXPECT_DOUBLE_EQ(o.X[0], 0.90822);
  EXPECT_EQ(o.Thermal_Type, "isotr");
}

TEST(PcrPhaseReader, SelectsThePhaseAskedFor) {
  const Lines l = control_file(2, 2);
  Structure s = read_pcr(l, 2);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 9.5);
  EXPECT_EQ(s.spg.Number, 14);
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  EXPECT_EQ(s.atoms.Atom[2].Label, "O1");

  s = read_pcr(l, 1);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 8.478604);
  EXPECT_EQ(s.spg.Number, 62);
}

TEST(PcrPhaseReader, PhaseCountFromEitherLayout) {
  // Classic: a first data line with three numbers is passed over.
  Lines classic = control_file(1, 1);
  classic.insert(classic.begin() + 1, "  1 2 3");
  read_pcr(classic);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;

  // Multi-pattern: the number of phases follows the "!Nph" comment.
  Lines multi = {"COMM two patterns", "NPATT   2   1   1", "!Nph Dum Ias Nre Cry Opt Aut",
                 "   1   0   0   0   0   0   1"};
  const Lines phase = pbso4_phase(1);
  multi.insert(multi.end(), phase.begin(), phase.end());
  Structure s = read_pcr(multi);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_EQ(s.atoms.N_Atoms, 3);

  // A single number after "!Nph": nothing else announces a phase.
  multi[3] = "   1";
  read_pcr(multi);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(error_text(), " No Phase information was found in this PCR file. Please, check it!");
}

TEST(PcrPhaseReader, LinesOfTheBlockAsWritten) {
  Lines l = control_file(1, 1);
  // A group line indented in the file; a long label and a one-letter species with a charge.
  l = replaced(l, "<--Space", "    P n m a            <--Space group symbol");
  l = replaced(l, "Pb     PB", "Pb_apical_long  Pb+2  0.18754  0.25000  0.16708  1.37370  0.50000   0   0   0    0");
  l = replaced(l, "O1     O", "O1     O-2     0.90822  0.25000  0.59542  1.99500  0.50000   0   0   0    0");
  // An empty line after the marker starts the phase.
  l.insert(l.begin() + static_cast<long>(index_of(l, "Data for PHASE")) + 2, "");
  const Structure s = read_pcr(l);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_EQ(s.spg.Number, 62);
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  EXPECT_EQ(s.atoms.Atom[0].Label, "Pb_apical_");
  EXPECT_EQ(s.atoms.Atom[0].Chem_Symbol, "Pb");
  EXPECT_EQ(s.atoms.Atom[2].Chem_Symbol, "O-");
}

// Each broken phase block: the message, and what the reader had already read.
struct Broken_Case {
  const char* what;
  std::function<Lines()> lines;
  std::optional<int> phase;
  const char* message;
  bool cell_read;
  int atoms;  // N_Atoms afterwards
};

// Blocks with a part missing or broken: the message of the step that failed (blank when none
// does), what was read before it, and the atom list's records.

TEST(PcrPhaseReader, BrokenBlocksGiveTheirMessage) {
  const Lines good = control_file(1, 1);
  const std::string cell_line = "   8.478604   5.396782   6.958303  90.000000  90.000000";
  std::string forty;
  for (int k = 0; k < 40; ++k) forty += " 1.5";
  const std::vector<Broken_Case> cases = {
      {"no phases announced", [&] { return replaced(good, "   0   5   1", "   0   5   0   0   0"); },
       {}, " No Phase information was found in this PCR file. Please, check it!", false, 0},
      {"two announced, one block", [&] { return replaced(good, "   0   5   1", "   0   5   2   0   0"); },
       {}, " Locating Phases failed in this PCR. Please, check it!", false, 0},
      {"a negative phase count", [&] { return replaced(good, "   0   5   1", "   0   5  -1   0   0"); },
       {}, " Locating Phases failed in this PCR. Please, check it!", false, 0},
      {"cell line with five numbers", [&] { return replaced(good, "   8.478604", cell_line); }, {},
       " => Problems reading Cell Parameters on PCR file", false, 0},
      {"cell line with seven numbers", [&] { return replaced(good, "   8.478604", cell_line + " 90 90"); },
       {}, " => Problems reading Cell Parameters on PCR file", false, 0},
      {"cell line with forty numbers", [&] { return replaced(good, "   8.478604", forty); }, {},
       " => Problems reading Cell Parameters on PCR file", false, 0},
      {"nothing before the group marker", [&] { return replaced(good, "<--Space", "   <--Space group symbol"); },
       {}, " => Problems reading Space group on PCR file", true, 0},
      // The symmetry module reports a symbol it cannot build; the atoms are read.
      {"a group symbol that does not build", [&] { return replaced(good, "<--Space", "Q 9 9   <--Space group"); },
       {}, "", true, 3},
      // The records announced are kept, those not reached at their initial values.
      {"truncated atom line", [&] { return replaced(good, "S      S", "S      S       0.06532  0.25000"); },
       {}, " => Problems reading Atoms on PCR file", true, 3},
      {"a coordinate beyond the range of reals",
       [&] { return replaced(good, "S      S", "S      S       1e999  0.25000  0.68401  0.39042  0.50000   0   0   2    0"); },
       {}, " => Problems reading Atoms on PCR file", true, 3},
      {"a cell constant beyond the range of reals",
       [&] { return replaced(good, "   8.478604", "   1e999   5.396782   6.958303  90.000000  90.000000  90.000000"); },
       {}, " => Problems reading Cell Parameters on PCR file", false, 0},
      // The beta line is taken without a count check; a line beyond the file gives zeros.
      {"truncated beta line", [&] { return replaced(good, "  0.00100", "  0.00100  0.00200  0.0"); },
       {}, "", true, 3},
      {"file ends after an anisotropic atom",
       [&] { return Lines(good.begin(), good.begin() + static_cast<long>(index_of(good, "S      S")) + 2); },
       {}, "", false, 3},
      // A missing part is no error: the cell or group stays as it came.
      {"no cell heading", [&] { return removed(good, "alpha"); }, {}, "", false, 3},
      {"no value line after the cell heading",
       [&] { return Lines(good.begin(), good.begin() + static_cast<long>(index_of(good, "alpha")) + 1); },
       {}, "", false, 3},
      {"no group line", [&] { return removed(good, "<--Space"); }, {}, "", true, 3},
      // The walk goes on after the three atoms and meets the profile lines.
      {"an atom count far beyond the lines", [&] { return replaced(good, "   3   0   0 0.0", "99999   0   0"); },
       {}, " => Problems reading Atoms on PCR file", true, 99999},
      {"file ends before the atoms announced",
       [&] {
         const Lines l = replaced(good, "   3   0   0 0.0", "   4   0   0 0.0 0.0 1.0   0   0");
         return Lines(l.begin(), l.begin() + static_cast<long>(index_of(l, "O1     O")) + 2);
       },
       {}, "", false, 4},
      // A phase beyond those located reads line N alone.
      {"phase beyond the file's phases", [&] { return good; }, 2, "", false, 0},
      {"phase 0", [&] { return good; }, 0, " => Phase number 0 outside 1 to 20 in this PCR file", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Structure s;
    s.atoms.N_Atoms = 7;  // the list is always reset first
    s.atoms.Atom.resize(7);
    si::Init_Err_Input();
    const Lines l = c.lines();
    si::Read_Pcr_Structure(l, static_cast<int>(l.size()), s.cell, s.spg, s.atoms, std::nullopt,
                           c.phase);
    EXPECT_EQ(si::Input_Error, std::string(c.message).size() > 0);
    EXPECT_EQ(error_text(), c.message);
    EXPECT_EQ(s.cell.cell_len[0] > 0.0, c.cell_read);
    EXPECT_EQ(s.atoms.N_Atoms, c.atoms);
    EXPECT_EQ(static_cast<int>(s.atoms.Atom.size()), c.atoms);
  }
}

TEST(PcrPhaseReader, KeepsWhatWasReadBeforeAnError) {
  // The first atom stands; the cell read before the group line stays.
  const Lines l = replaced(control_file(1, 1), "S      S", "S      S       0.06532");
  const Structure s = read_pcr(l);
  ASSERT_TRUE(si::Input_Error);
  EXPECT_EQ(s.spg.Number, 62);
  ASSERT_EQ(s.atoms.N_Atoms, 3);
  EXPECT_EQ(s.atoms.Atom[0].Label, "Pb");
  EXPECT_DOUBLE_EQ(s.atoms.Atom[0].X[1], 0.25);
  EXPECT_EQ(s.atoms.Atom[2].Label, "");  // not reached: its initial values
  EXPECT_DOUBLE_EQ(s.atoms.Atom[2].Occ, 0.0);

  // A missing group line: the caller's group is left as it was, the atoms are all read.
  Structure t;
  KSX_Crystallographic_Symmetry::Set_SpaceGroup("P 1", t.spg);
  si::Init_Err_Input();
  const Lines m = removed(control_file(1, 1), "<--Space");
  si::Read_Pcr_Structure(m, static_cast<int>(m.size()), t.cell, t.spg, t.atoms);
  ASSERT_FALSE(si::Input_Error);
  EXPECT_EQ(t.spg.Number, 1);
  EXPECT_DOUBLE_EQ(t.cell.cell_len[1], 5.396782);
  ASSERT_EQ(t.atoms.N_Atoms, 3);
  EXPECT_EQ(t.atoms.Atom[1].Thermal_Type, "aniso");
}

TEST(PcrPhaseReader, CountOfLinesBoundsTheReading) {
  const Lines l = control_file(1, 1);
  // A count beyond the lines held reads them all; a count of zero finds no phase.
  read_pcr(l, std::nullopt, 500);
  EXPECT_FALSE(si::Input_Error) << si::Input_Error_Text;
  read_pcr(l, std::nullopt, 0);
  EXPECT_TRUE(si::Input_Error);
  read_pcr({}, std::nullopt, 3);
  EXPECT_TRUE(si::Input_Error);
}

TEST(PcrPhaseReader, PhasesBeyondTheTwentiethAreNotLocated) {
  const Lines l = control_file(21, 21);
  Structure s = read_pcr(l, 20);
  ASSERT_FALSE(si::Input_Error) << si::Input_Error_Text;
  EXPECT_DOUBLE_EQ(s.cell.cell_len[0], 27.5);
  s = read_pcr(l, 21);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(error_text(), " => Phase number 21 outside 1 to 20 in this PCR file");
}

TEST(PcrPhaseReader, LeavesAnEarlierErrorAsItFindsIt) {
  // The reader sets the error state but never clears it: the caller does.
  const Lines l = control_file(1, 1);
  Structure s;
  si::Input_Error = true;
  si::Input_Error_Text = "earlier";
  si::Read_Pcr_Structure(l, static_cast<int>(l.size()), s.cell, s.spg, s.atoms);
  EXPECT_TRUE(si::Input_Error);
  EXPECT_EQ(si::Input_Error_Text, "earlier");
  EXPECT_EQ(s.atoms.N_Atoms, 3);
  si::Init_Err_Input();
}
