// A scene written by the viewer reads back to the same scene; refusals and failed opens.
#include <cmath>

#include "tests/program_test_support.h"
#include "text/file_units.h"
#include "vistrel/scene.h"
#include "vistrel/state.h"
#include <memory>
#include <sstream>

namespace {

using namespace program_tests;
using vistrel::Vec3;

// Holds the parts of a scene in containers of its own, not references into S.Scene, because the
// round trip reads the written file into the same state. The snapshot taken before that read has
// to outlast it.
struct Snapshot {
  std::optional<vistrel::Viewer_Cell> cell;
  std::optional<std::array<double, 6>> box;
  std::string group;
  int multiplicity = 0;
  std::vector<vistrel::Atom_Node> atoms;
  std::vector<vistrel::Bond_Rule> rules;
  std::vector<vistrel::Polyhedron_Rule> polyhedra;
  std::optional<vistrel::Magnetic_Symmetry> mag;
  std::vector<vistrel::Magnetic_Atom> matoms;
};

// The braces fill Snapshot by position, so the values must stay in the order of its members; a
// member added there needs its value at the same place here. Space_Group is dereferenced without a
// test, so call this only after a read that has set one.
Snapshot snapshot(vistrel::Vistrel_State& S) {
  return {S.Scene.Cell,  S.Scene.Box,           S.Scene.Space_Group->HM_Symbol, S.Scene.Space_Group->Multiplicity,
          S.Scene.Atoms, S.Scene.Bond_Rules, S.Scene.Polyhedron_Rules, S.Scene.Mag_Symmetry,
          S.Scene.Magnetic_Atoms};
}

// Counts the bonds over all groups of a rule, leaving out entries whose start and end are both the
// zero vector. A bond from the origin to another point still counts: with bonds 0 to 0, 0 to p and
// p to q the result is 2.
std::size_t bond_count(const vistrel::Bond_Rule& r) {
  std::size_t n = 0;
  for (const auto& g : r.groups)
    for (const auto& b : g.bonds) n += (b.start == Vec3{} && b.end == Vec3{}) ? 0 : 1;
  return n;
}

// Numbers are compared within a tolerance because the written file holds rounded decimals, while
// names, flags and counts must be equal. A failed ASSERT here leaves only this helper; the calling
// test goes on with its next statement.
void expect_same_scene(const Snapshot& a, const Snapshot& b) {
  ASSERT_EQ(a.cell.has_value(), b.cell.has_value());
  if (a.cell) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(a.cell->lengths[i], b.cell->lengths[i], 5e-5);
    EXPECT_EQ(a.cell->multiple, b.cell->multiple);
  }
  // Unlike the cell, which may be absent from both scenes, the box must be present in both; the
  // loop below dereferences it.
  ASSERT_TRUE(a.box && b.box);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR((*a.box)[i], (*b.box)[i], 1e-3);
  EXPECT_EQ(a.group, b.group);
  EXPECT_EQ(a.multiplicity, b.multiplicity);
  // Equal sizes are asserted before the loop, since it indexes b with the length of a. The rules,
  // polyhedra and magnetic atoms below follow the same order.
  ASSERT_EQ(a.atoms.size(), b.atoms.size());
  for (std::size_t i = 0; i < a.atoms.size(); ++i) {
    SCOPED_TRACE(a.atoms[i].label);
    EXPECT_EQ(a.atoms[i].label, b.atoms[i].label);
    EXPECT_EQ(a.atoms[i].element, b.atoms[i].element);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.atoms[i].xyz[k], b.atoms[i].xyz[k], 5e-6);
    EXPECT_NEAR(a.atoms[i].radius, b.atoms[i].radius, 5e-4);
    EXPECT_EQ(a.atoms[i].colour_from_element, b.atoms[i].colour_from_element);
    EXPECT_EQ(a.atoms[i].hidden, b.atoms[i].hidden);
    EXPECT_EQ(a.atoms[i].positions.size(), b.atoms[i].positions.size());
  }
  ASSERT_EQ(a.rules.size(), b.rules.size());
  for (std::size_t i = 0; i < a.rules.size(); ++i) {
    EXPECT_EQ(a.rules[i].name1, b.rules[i].name1);
    EXPECT_EQ(a.rules[i].by_element, b.rules[i].by_element);
    EXPECT_NEAR(a.rules[i].dmax, b.rules[i].dmax, 5e-4);
    // The distances of a rule come back rounded, so the number of bonds found with them is
    // compared too: rounding must neither lose a bond nor add one.
    EXPECT_EQ(bond_count(a.rules[i]), bond_count(b.rules[i]));
  }
  ASSERT_EQ(a.polyhedra.size(), b.polyhedra.size());
  // Each rule is compared through its first centre and that centre's first hull, so every
  // polyhedron rule in the input needs at least one of both.
  for (std::size_t i = 0; i < a.polyhedra.size(); ++i) {
    ASSERT_EQ(a.polyhedra[i].centres.size(), b.polyhedra[i].centres.size());
    EXPECT_EQ(a.polyhedra[i].centres[0].face_colour, b.polyhedra[i].centres[0].face_colour);
    // The edges are not written: a rule read back has none.
    EXPECT_FALSE(b.polyhedra[i].centres[0].edges);
    EXPECT_EQ(a.polyhedra[i].centres[0].hulls[0].faces.size(), b.polyhedra[i].centres[0].hulls[0].faces.size());
  }
  ASSERT_EQ(a.mag.has_value(), b.mag.has_value());
  if (a.mag) {
    EXPECT_EQ(a.mag->lattice, b.mag->lattice);
    EXPECT_EQ(a.mag->k_vectors, b.mag->k_vectors);
    ASSERT_EQ(a.mag->symm.size(), b.mag->symm.size());
    // Only the first 14 characters of the first MSYM text have to agree; what follows them may be
    // written differently.
    EXPECT_EQ(a.mag->msym[0][0].substr(0, 14), b.mag->msym[0][0].substr(0, 14));
  }
  ASSERT_EQ(a.matoms.size(), b.matoms.size());
  for (std::size_t i = 0; i < a.matoms.size(); ++i) {
    ASSERT_EQ(a.matoms[i].skp.size(), b.matoms[i].skp.size());
    for (std::size_t k = 0; k < a.matoms[i].skp.size(); ++k)
      for (int p = 0; p < 2; ++p)
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.matoms[i].skp[k].parts[p][c], b.matoms[i].skp[k].parts[p][c], 5e-4);
    EXPECT_EQ(a.matoms[i].group, b.matoms[i].group);
  }
}

TEST(VzmWriter, WrittenScenesReadBackToTheSameScene) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_writer");
  ASSERT_TRUE(prepare_example(dir, "pbso4_xray", "pbso4.pcr", "PBSO4.XRA"));
  // This run has to succeed because pbso41.vzm, the base of rules.vzm below, is taken from its
  // folder.
  ASSERT_EQ(run_program(dir, {"pbso4", "PBSO4.XRA"}).status, 0);
  const fs::path example = fs::path(KSX_EXAMPLES_DIR) / "mno_magnetic";
  for (const char* f : {"mnosim.pcr", "mnofit.pcr"}) fs::copy_file(example / f, dir / f);
  // The simulation runs first: the next program run is given its mnosim.sim as data.
  ASSERT_EQ(run_program(dir, {"mnosim"}).status, 0);
  ASSERT_EQ(run_program(dir, {"mnofit", "mnosim.sim"}).status, 0);
  // The added lines bring in what the comparison looks at: a hidden atom, a CONN and a BOND rule,
  // one polyhedron with edge options and one without. ROTAX turns the view away from {1, 0, 0, 0},
  // so an orientation lost in writing would show.
  write_text(dir / "rules.vzm", read_file(dir / "pbso41.vzm") +
                                    "ATOM Xq O 0.3 0.3 0.3 COLOR 0 0 1 1 NODISPLAY\n"
                                    "CONN S O 1.3 1.7 RADIUS 0.4\nBOND Pb O3 2.0 2.8 COLOR 1 0 1 1\n"
                                    "POLY S EDGE EDGECOL 0 0 1 RADIUS 2 COLOR 1 1 0 0.5\n"
                                    "POLY Pb COLOR 0 1 0 0.5\nROTAX 30 0 0 1\n");
  for (const char* file : {"rules.vzm", "mnofit2.vzm"}) {
    SCOPED_TRACE(file);
    vistrel::Quaternion view{};
    ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / file).string(), &view));
    const Snapshot first = snapshot(S);
    // Cleared before the call, so that an error seen afterwards belongs to this write.
    S.Files.Save_Error = false;
    vistrel::Write_Vst_File(S, (dir / "written.vzm").string(), view);
    ASSERT_FALSE(S.Files.Save_Error) << S.Files.Save_Message;
    // A POLY line holds the face colour and the hidden flag only.
    std::istringstream written(read_file(dir / "written.vzm"));
    for (std::string l; std::getline(written, l);)
      if (l.rfind("POLY ", 0) == 0) {
        // The sum is 55 characters. The rule read with EDGE, EDGECOL and RADIUS must give a line
        // as long as the plain one, which leaves no room for those options.
        EXPECT_EQ(l.size(), 5u + 10u + 6u + 24u + 10u) << l;
        EXPECT_EQ(l.find("EDGE"), std::string::npos) << l;
        EXPECT_EQ(l.find("RADIUS"), std::string::npos) << l;
      }
    vistrel::Quaternion back{};
    ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "written.vzm").string(), &back));
    // The reader must accept every line the writer produces without a message.
    EXPECT_TRUE(S.Files.Read_Messages.empty());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], view[i], 1e-4);
    expect_same_scene(first, snapshot(S));
  }
}

TEST(VzmWriter, RefusesAFileHeldOpenAndReportsAFailedOpen) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_writer_refusal");
  write_text(dir / "held.vzm", "CELL 5 5 5 90 90 90\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "held.vzm").string()));
  // Unit 90 stays open on the file during the write below; this is the condition the writer has to
  // refuse.
  ASSERT_EQ(file_units::open(90, (dir / "held.vzm").string(), file_units::Mode::Read), file_units::IO_OK);
  S.Files.Save_Error = false;
  vistrel::Write_Vst_File(S, (dir / "held.vzm").string(), {1, 0, 0, 0});
  file_units::close(90);
  EXPECT_TRUE(S.Files.Save_Error);
  EXPECT_EQ(S.Files.Save_Message, " The file is being edited! Please close the file before saving!");
  // The text is compared as well as the flag: a refusal that came after the file was opened for
  // writing could already have emptied it.
  EXPECT_EQ(read_file(dir / "held.vzm"), "CELL 5 5 5 90 90 90\n");

  // The refusal above left the flag true; without this reset the next check would pass whatever
  // the second write did.
  S.Files.Save_Error = false;
  const std::string missing = (dir / "no_such_folder" / "x.vzm").string();
  vistrel::Write_Vst_File(S, missing, {1, 0, 0, 0});
  EXPECT_TRUE(S.Files.Save_Error);
  // The message is cut at 80 characters. The words before the name take 24, so at most 56
  // characters of the path remain and a long temporary folder loses its end.
  EXPECT_EQ(S.Files.Save_Message, (" Error opening the file " + missing).substr(0, 80));
}

// Saving writes no comment line of the file read (the BKG line comes first) and the cell in six
// columns of F10.4, so a finer cell comes back rounded to four decimals.
TEST(VzmWriter, WritesNoCommentAndTheCellInFourDecimals) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_writer_title");
  struct Case {
    std::string head, cell, cell_line;
  };
  // In the first case 8.479626 becomes 8.4796, right-aligned in ten columns after "CELL "; the
  // second has no title and an angle of 120.5, which fills the column as 120.5000.
  const std::vector<Case> cases{
      {"!   FILE for Vistrel: generated automatically by Tavrel\n!Title: PbSO4 at 295 K   \n",
       "CELL 8.479626 5.397812 6.958321 90 90 90\n",
       "CELL     8.4796    5.3978    6.9583   90.0000   90.0000   90.0000"},
      {"", "CELL 5.4310 5.4310 5.4310 90 90 120.5\n",
       "CELL     5.4310    5.4310    5.4310   90.0000   90.0000  120.5000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    write_text(dir / "in.vzm", c.head + c.cell + "ATOM Pb1 Pb 0.1 0.25 0.3\n");
    ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "in.vzm").string()));
    S.Files.Save_Error = false;
    vistrel::Write_Vst_File(S, (dir / "out.vzm").string(), {1, 0, 0, 0});
    ASSERT_FALSE(S.Files.Save_Error) << S.Files.Save_Message;
    const std::string out = read_file(dir / "out.vzm");
    const std::string first = out.substr(0, out.find('\n'));
    EXPECT_EQ(first.substr(0, 3), "BKG");
    // The COLOR that must follow directly pins the end of the sixth column, so extra digits or a
    // seventh number would not match.
    EXPECT_NE(out.find(c.cell_line + " COLOR"), std::string::npos) << out;
    // A copy, since the next read replaces the cell in S.Scene.
    const vistrel::Viewer_Cell read = *S.Scene.Cell;
    ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "out.vzm").string()));
    for (int i = 0; i < 3; ++i) {
      // Half a unit of the fourth decimal is the most that rounding can move a value: 8.479626
      // comes back as 8.4796, which is 0.000026 away.
      EXPECT_NEAR(S.Scene.Cell->lengths[i], read.lengths[i], 5e-5);
      EXPECT_NEAR(S.Scene.Cell->angles[i], read.angles[i], 5e-5);
    }
  }
  fs::remove_all(dir);
}

// A hidden magnetic atom is written with NODISPLAY (and read back shown, as NODISPLAY does not
// hide a magnetic atom); a BOND naming a label no atom carries makes no rule and is not written.
TEST(VzmWriter, HiddenMagneticAtomAndARuleWithoutAtoms) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_writer_hidden");
  // The second BOND joins Fe1 to its own translations: the cell edge of 5 lies between 4.0 and
  // 5.5, while the face diagonal of about 7.07 does not. It therefore makes a rule where the one
  // naming Xx9 makes none.
  write_text(dir / "in.vzm",
             "CELL 5 5 5 90 90 90\nSPACEG P 1\nATOM Fe1 Fe 0.5 0.5 0.5\nBOND Fe1 Xx9 1.0 3.0\n"
             "BOND Fe1 Fe1 4.0 5.5\n{\nLATTICE P\nK 0 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
             "MATOM M1 Fe 0.5 0.5 0.5\nSKP 1 1 2 0 0 0 2 0 0\n}\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "in.vzm").string()));
  ASSERT_EQ(S.Scene.Bond_Rules.size(), 1u);
  EXPECT_EQ(S.Scene.Bond_Rules[0].name2, "Fe1");
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  // Hidden by this call after the read, because a NODISPLAY in the input would not have hidden the
  // atom.
  vistrel::Set_Magnetic_Atoms_Hidden(S, true);
  S.Files.Save_Error = false;
  vistrel::Write_Vst_File(S, (dir / "out.vzm").string(), {1, 0, 0, 0});
  ASSERT_FALSE(S.Files.Save_Error) << S.Files.Save_Message;
  const std::string out = read_file(dir / "out.vzm");
  const std::size_t m = out.find("MATOM ");
  ASSERT_NE(m, std::string::npos) << out;
  // Cuts out the MATOM line without its newline, so that the last ten characters, a blank and the
  // nine letters of NODISPLAY, can be compared below.
  const std::string matom = out.substr(m, out.find('\n', m) - m);
  EXPECT_EQ(matom.substr(matom.size() - 10), " NODISPLAY") << matom;
  EXPECT_EQ(out.find("Xx9"), std::string::npos) << out;
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "out.vzm").string()));
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  EXPECT_FALSE(S.Scene.Magnetic_Atoms[0].hidden);
  fs::remove_all(dir);
}

// A MATOM whose fields cannot be read creates no magnetic atom, also when an earlier MATOM
// without SKP lines was still waiting for its coefficients.
TEST(VzmReader, FailedMagneticAtomIgnoresTheSkpLinesThatFollow) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_reader_failed_matom");
  // M1 is complete but has no SKP line, and M2 lacks its third coordinate. The SKP after M2 must
  // not be given to the waiting M1, so only M3, which has its own SKP, is left.
  write_text(dir / "in.vzm",
             "CELL 5 5 5 90 90 90\n{\nK 0 0 0.25\nSYMM x,y,z\nMSYM u,v,w,0.0\n"
             "MATOM M1 Fe 0.5 0.5 0.5\nMATOM M2 Fe 0.5 0.5\nSKP 1 1 2 0 0 0 0 0 0\n"
             "MATOM M3 Fe 0.25 0.5 0.5\nSKP 1 1 0 2 0 0 0 0 0\n}\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "in.vzm").string()));
  ASSERT_EQ(S.Scene.Magnetic_Atoms.size(), 1u);
  EXPECT_EQ(S.Scene.Magnetic_Atoms[0].label, "M3");
  fs::remove_all(dir);
}

// The magnetic listing gives every position of an atom, also one that no translation brings
// into the box (its coordinates and no translation line after them).
TEST(MagneticListing, PositionWithoutTranslationInTheBoxIsListed) {
  const auto state = std::make_unique<vistrel::Vistrel_State>();
  vistrel::Vistrel_State& S = *state;
  const fs::path dir = scratch("vistrel_listing_positions");
  // The box runs from 0 to 0.5. The first operator leaves the atom at 0.1, inside it; the second
  // gives -0.1, listed as 0.9, and neither of these nor any other whole translation falls in the
  // box.
  write_text(dir / "in.vzm",
             "CELL 5 5 5 90 90 90\nSPACEG P 1\nBOX 0 0.5 0 0.5 0 0.5\n{\nLATTICE P\nK 0 0 0\n"
             "SYMM x,y,z\nMSYM u,v,w,0.0\nSYMM -x,-y,-z\nMSYM u,v,w,0.0\n"
             "MATOM M1 Fe 0.1 0.1 0.1\nSKP 1 1 2 0 0 0 0 0 0\n}\n");
  ASSERT_TRUE(vistrel::Read_Vst_File(S, (dir / "in.vzm").string()));
  ASSERT_EQ(file_units::open(91, (dir / "temp.dat").string(), file_units::Mode::Replace), file_units::IO_OK);
  vistrel::List_Magnetic_Structure(S, 91);
  // Closed before the file is read back, so that the whole listing has reached it.
  ASSERT_EQ(file_units::close(91), file_units::IO_OK);
  const std::string out = read_file(dir / "temp.dat");
  const std::string first = "    0.100    0.100    0.100\n", second = "    0.900    0.900    0.900\n";
  const std::size_t p1 = out.find(first), p2 = out.find(second);
  ASSERT_NE(p1, std::string::npos) << out;
  ASSERT_NE(p2, std::string::npos) << out;
  // One translation of the first position lies in the box, none of the second.
  EXPECT_NE(out.substr(p1, p2 - p1).find(std::string(30, ' ') + "(   0,   0,   0)"), std::string::npos) << out;
  // Nothing may follow the coordinates of the second position, which also makes it the last entry
  // of the listing.
  EXPECT_EQ(out.substr(p2 + second.size()), "") << out;
  fs::remove_all(dir);
}

}  // namespace
