/*
 * Writes the structure of a phase to a KXF file, reads it back through the structure library and
 * reports distances, angles and, on request, bond-valence sums calculated from what was read.
 * Write_Distance_Report runs the sequence and leaves early if the space group is unknown, the
 * input fails, the report cannot be opened or the bond-valence setup fails. The geometry and
 * bond-valence libraries report through shared error flags, which are reset on entry and tested
 * after the calls. The small text and species helpers below supply the fields of the KXF lines.
 */
#include "tavrel/results/structure_reports.h"
#include "tavrel/results/structure_reports_detail.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "formats/ksx_atoms.h"
#include "formats/ksx_structure_geometry.h"
#include "formats/ksx_structure_input.h"
#include "math/ksx_math_general.h"
#include "refine_support/ksx_bond_valence.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/results/structure_viewer.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

namespace su = KSX_String_Utilities;

// Sets symbol_known for the caller, which goes no further with the phase when it is false. The
// file is closed on both ways out, since the caller reads it back by name.
void write_kxf_file(job::Refinement_Job& J, int p, const std::string& name, bool& symbol_known) {
  const int unit = Open_Structure_File(J, name);
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  put("!");
  put(fixfmt::trimmed("Title  KXF-file generated from Tavrel for phase: " + J.Control.Phase_Name(p)));
  put("!");
  const auto& cell = J.Control.Phase_Cells(p);
  std::string line = "Cell  ";
  for (int j = 0; j < 3; ++j) line += " " + Value_Text(cell.cell_len[j], cell.cell_len_std[j]);
  for (int j = 0; j < 3; ++j) line += " " + Value_Text(cell.cell_ang[j], cell.cell_ang_std[j]);
  put(line);
  put("!");
  const std::string symbol = fixfmt::trimmed(J.Control.Phase_Space_Groups(p).HM_Symbol);
  // The word is searched for anywhere in the symbol, in lower case only.
  symbol_known = symbol.find("unknown") == std::string::npos;
  if (!symbol_known) {
    put(" Space group unknown! Calculation impossible!");
    put(" In a future release the user-given symmetry operators will be used");
    Close_Result_File(J, unit);
    return;
  }
  put("SpGR  " + symbol);
  put("!");
  // Atoms of the phase are a run in one common numbering that starts at 1: with offset 4 and 3
  // atoms, k goes from 5 to 7.
  const int offset = code_places::atoms_before(J, p), nat = J.Control.Phase_Flags(p).Nat;
  if (nat > 0) {
    put("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (int k = offset + 1; k <= offset + nat; ++k) {
      std::string l = "Atom " + fixfmt::pad(J.Control.Atom_Label(k), 6) + " " + fixfmt::pad(Bvs_Species(J, p, k), 4);
      const int slots[5] = {Slot_X, Slot_Y, Slot_Z, Slot_Biso, Slot_Occ};
      // Number of characters that stand before each value. The label and species part takes 16
      // when both fit their fields, and the columns are 14 wide, so a longer value text is cut
      // where the next one begins; only the occupancy has no limit.
      const std::size_t at[5] = {18, 32, 46, 60, 74};
      for (int s = 0; s < 5; ++s) Continue_At(l, at[s], Value_Text(J.Control.Atom_Params.Value(k, slots[s]), Atom_Sigma(J, k, slots[s])));
      put(fixfmt::trimmed(l));
    }
    put("!");
  }
  Write_Valsum_Instructions(J, p, unit);
  Close_Result_File(J, unit);
}

}  // namespace

// The blanks are trimmed because callers do the spacing: one blank in the cell line, fixed columns
// in the atom lines.
std::string Value_Text(double value, double sigma) {
  std::string t;
  su::setnum_std(value, sigma, t, 40);
  return fixfmt::trimmed(t);
}

// Leaves exactly n characters of the line before the text, padding a short line and cutting a long
// one: "Atom" with n = 6 and "x" gives "Atom  x".
void Continue_At(std::string& line, std::size_t n, const std::string& text) {
  line = fixfmt::pad(line, n).substr(0, n) + text;
}

// Gives 0.0 for a parameter without a positive number or with one past the end of the deviations.
double Atom_Sigma(job::Refinement_Job& J, int k, int slot) {
  const int n = J.Control.Atom_Params.Num(k, slot);
  return n > 0 && n <= J.Arrays.SVALX.extent(1) - 1 ? J.Arrays.SVALX(n) : 0.0;
}

std::string Bvs_Species(job::Refinement_Job& J, int p, int k) {
  if (fixfmt::trimmed(J.Reader.Bvs_Flag(p)) != "BVS") return J.Control.Atom_Typ(k);
  // One species number covers both lists, cations first: with 3 cations, number 5 is the second
  // anion. Numbers below 1 or more than 16 past the cations fall back to the atom type.
  const int s = J.Control.Atom_Spc(k), nc = J.Reader.N_Cations(p);
  if (s >= 1 && s <= nc) return J.Reader.Cations(s, p);
  if (s > nc && s - nc <= 16) return J.Reader.Anions(s - nc, p);
  return J.Control.Atom_Typ(k);
}

// Writes to a unit that the caller has opened and will close. Jdi = 4 drops the two keywords
// DISTANCE and RESTRAINTS, while the distance limits and the tolerance are written in each case.
void Write_Valsum_Instructions(job::Refinement_Job& J, int p, int unit) {
  auto put = [&](const std::string& s) { file_units::write_line(unit, s); };
  put("!   Valsum instructions ");
  if (J.Control.Phase_Flags(p).Jdi != 4) {
    put("DISTANCE ");
    put("RESTRAINTS ");
  }
  put("DMAX " + fixfmt::F(J.Control.Max_dst(p), 8, 4) + fixfmt::F(J.Control.Max_Angle_Dist(p), 8, 4));
  put("TOL  " + fixfmt::F(J.Reader.Bvs_Tolerance(p), 8, 4));
}

void Write_Distance_Report(job::Refinement_Job& J, int p) {
  namespace geo = KSX_Structure_Geometry;
  namespace bvs = KSX_Bond_Valence;
  namespace inp = KSX_Structure_Input;
  // The tolerance belongs to the library and outlives this call, hence the restoring object below.
  // The error flags are cleared here because they are tested later, and one left from an earlier
  // phase would be reported for this one.
  KSX_Math_General::set_epsg(0.001);
  geo::Reset_Geometry_Error();
  bvs::Reset_Bvs_Error();
  const std::string B = fixfmt::trimmed(J.Status.File_Names(0)) + "_" + std::to_string(p);
  const std::string restraints = "KSX_Restraints_" + std::to_string(p) + ".tpcr";
  const int jdi = J.Control.Phase_Flags(p).Jdi;
  const bool bvs_on = fixfmt::trimmed(J.Reader.Bvs_Flag(p)) == "BVS";
  auto out = [](const std::string& s) { file_units::write_line(Unit::Listing, s); };
  // The destructor puts the default tolerance back on each way out, including the early returns.
  struct Restore {
    ~Restore() { KSX_Math_General::set_epsg_default(); }
  } restore;

  // The absolute value makes both signs of Jbt count alike. For the symmetry-mode type no KXF file
  // is written here, so the reading step relies on one already present under that name.
  if (std::abs(J.Control.Phase_Flags(p).Jbt) != Jbt_Symmetry_Modes) {
    bool known = true;
    write_kxf_file(J, p, B + ".kxf", known);
    if (!known) return;
  }

  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystallographic_Symmetry::SpaceGroup_Type spg;
  KSX_Atoms::Xtal_Atom_List_Type atoms;
  // Receives the text of the file as read, which is echoed in the report.
  inp::File_Lines_Type lines;
  inp::Init_Err_Input();
  // The structure file of this run, which is put in place with the run's other results.
  inp::Read_Xtal_Structure_File(file_units::held_replacement(B + ".kxf"), cell, spg, atoms, std::string("KXF"), std::nullopt, nullptr, &lines);
  // At this point the report is not open yet, so there is nothing to close before leaving.
  if (inp::Input_Error) {
    Write_Message(J, fixfmt::trimmed(inp::Input_Error_Text));
    out("");
    out(" => " + fixfmt::trimmed(inp::Input_Error_Text));
    out(" => PROGRAM VALSUM finished in error!");
    out("");
    return;
  }

  const std::string dis_name = B + ".dis";
  int dis = 0;
  su::get_logunit(dis);
  // The test for a negative unit comes first, so no opening is tried without a valid unit number.
  if (dis < 0 || Open_Output_Unit(J, dis, dis_name, file_units::Mode::Replace) != file_units::IO_OK) {
    out(" => Error opening the file: " + dis_name + "," + " probably there are two instances of the program running simultaneuously");
    // A name refused as another file of the job: the reason on a line of its own.
    if (dis >= 0 && J.Files.Run_File_Clash) out(" => " + dis_name + Open_Failure_Text(J, dis));
    out(" => No calculation of distances/angles/BVS have been performed ");
    // The run goes on with the next phase, but a report that was asked for and not written
    // ends the job with the failure status, with the reason on the screen as well (a failure
    // reported as success otherwise).
    Write_Message(J, " => Error opening the file: " + dis_name + (dis >= 0 ? Open_Failure_Text(J, dis) : std::string()));
    J.Status.Job_Abnormal_End = true;
    return;
  }
  // Holds a unit only when Rpa is -1; left empty, it tells the geometry call that there is no CIF
  // output and finish that there is nothing to close.
  std::optional<int> cif;
  if (J.Control.Rpa == -1) cif = Open_Structure_File(J, B + "_dis.cif");
  auto put = [&](const std::string& s) { file_units::write_line(dis, s); };

  put("");
  put("");
  for (const char* t : {"                      ==============================",
                        "                      ====== PROGRAM VALSUM ======",
                        "                      ==============================",
                        "    ***********************************************************************",
                        "    * Distances, angles and Bond-Valence Sums from  *.kxf or *.cif files  *",
                        "    ***********************************************************************"})
    put(t);
  put("");
  put("            (THK - Ostrel, version: February 2010, bound to Tavrel )");
  put("");
  put("");
  put(" => Content of the Tavrel generated KXF file: ");
  put("");
  for (int i = 0; i < lines.N_Lines && i < static_cast<int>(lines.Line.size()); ++i)
    put("         " + fixfmt::trimmed(lines.Line[static_cast<std::size_t>(i)]));
  put("");
  // The count is raised by one for the run in progress, so a count of 0 prints as 1.
  put(" => PARVAL (Numfile/Temperature): " + fixfmt::I(J.Status.Processed_Count + 1, 9) + fixfmt::F(J.Control.Tsample(1), 10, 3));
  put("");
  KSX_Crystal_Metrics::write_crystal_cell(cell, dis);
  KSX_Crystallographic_Symmetry::write_spacegroup(spg, dis, true);
  KSX_Atoms::Write_Atoms_Table(atoms, std::nullopt, dis);

  // Each return from here on has to go through this, or the report and the CIF file stay open.
  auto finish = [&] {
    Close_Result_File(J, dis);
    if (cif) Close_Result_File(J, *cif);
  };
  bvs::Bvs_Atom_List_Type A;
  if (bvs_on) {
    bvs::Alloc_Bvs_Atom_List(atoms.N_Atoms, A);
    // The bond-valence list works on copies of the atoms, and the loop stops at the shorter of the
    // two limits. The copies must be in place before the species are assigned.
    for (int i = 0; i < atoms.N_Atoms && i < static_cast<int>(A.Atom.size()); ++i)
      A.Atom[static_cast<std::size_t>(i)] = atoms.Atom[static_cast<std::size_t>(i)];
    bvs::Set_Bvs_Species(A, spg.Multiplicity, J.Reader.Bvs_Tolerance(p));
    // The table is set up only after the species were accepted. A failure in either step ends the
    // report before the distances, once the list is freed and the files are closed.
    if (!bvs::Bvs_Error) bvs::Set_Bvs_Table(A);
    if (bvs::Bvs_Error) {
      put(fixfmt::trimmed(bvs::Bvs_Error_Text));
      put("");
      put(" => PROGRAM VALSUM finished in error!");
      bvs::Free_Bvs_Atom_List(A);
      finish();
      return;
    }
  }

  // The files that the library opens itself by name are checked against the files of the job
  // first: a name that is an input (the control file through a link) or another output is
  // refused (damage to an input), the report is written without that file and the job ends with
  // the failure status.
  auto may_write = [&](const std::string& name) {
    const std::string clash = Output_Clash_Text(J, name);
    if (clash.empty()) return true;
    const std::string said = " => Error opening file: " + name + " (" + clash + ")";
    put(said);
    Write_Message(J, said);
    J.Status.Job_Abnormal_End = true;
    return false;
  };
  // The name is checked only for Jdi = 3, so other settings cannot cause a refusal message or the
  // failure status. If it is refused, the second branch still writes the distances to the report.
  const bool restraints_wanted = jdi == 3 && may_write(restraints);
  if (restraints_wanted) {
    int restraints_unit = 0;
    su::get_logunit(restraints_unit);
    geo::Write_Distances_Restraints(J.Control.Max_dst(p), J.Control.Max_Angle_Dist(p), cell, spg, atoms, dis, restraints_unit, cif, restraints);
    Record_Job_Output(J, restraints);
  } else if (jdi == 3) {
    geo::Write_Distances_Restraints(J.Control.Max_dst(p), J.Control.Max_Angle_Dist(p), cell, spg, atoms, dis, std::nullopt, cif);
  } else {
    // For other values of Jdi the calculation still runs, so its errors are reported below, but it
    // is given no units to write to.
    geo::Write_Distances_Restraints(J.Control.Max_dst(p), J.Control.Max_Angle_Dist(p), cell, spg, atoms);
  }
  // An error here does not end the report; the bond-valence sums are still tried.
  if (geo::Geometry_Error) {
    put(fixfmt::pad(geo::Geometry_Error_Text, 150));
    Write_Message(J, fixfmt::pad(geo::Geometry_Error_Text, 150));
    // A restraints file that could not be opened or written (the error names it) is a result
    // asked for and not written: the job ends with the failure status.
    if (restraints_wanted && geo::Geometry_Error_Text.find(restraints) != std::string::npos) J.Status.Job_Abnormal_End = true;
  }
  if (bvs_on) {
    // The summary file that the library names from B.
    const std::string summary = B + "_sum.bvs";
    // A refused summary skips the whole calculation, so the bond-valence results are missing from
    // the report as well.
    if (may_write(summary)) {
      bvs::Calc_BVS(A, dis, B);
      Record_Job_Output(J, summary);
      if (bvs::Bvs_Error) put(fixfmt::pad(bvs::Bvs_Error_Text, 150));
      // A summary that could not be written (the error names it) is a result not written.
      if (bvs::Bvs_Error && bvs::Bvs_Error_Text.find(summary) != std::string::npos) J.Status.Job_Abnormal_End = true;
    }
    // Reached whether or not the sums were calculated, so the list is freed in both cases.
    bvs::Free_Bvs_Atom_List(A);
  }
  finish();
}

}  // namespace tavrel
