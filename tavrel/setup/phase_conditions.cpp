// Phase conditions, the table of initial atom parameters and the chemical content of a phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "math/ksx_math_general.h"
#include "reflections/ksx_scattering_tables.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/codes/code_places.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/job/refinement_job.h"
#include "tavrel/messages.h"
#include "tavrel/model/final_output_data_types.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/symmetry_listing.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::I;
using fixfmt::pad;
using fixfmt::trimmed;
namespace symm = KSX_Crystallographic_Symmetry;

// Lists what a phase was given before refinement starts: its conditions in each contributing
// pattern, its starting atom parameters and the contents of its unit cell. Write_Atom_Table also
// fills shared state as it prints, above all the site multiplicities and the occupation ratios in
// J.Setup.Occ_Ratio. Write_Chemical_Content, called from it once the atoms are listed, reads those
// ratios, divides them by a common scale and derives ATZ and the density. It also turns layer
// coordinates into cell fractions, so the order of these steps matters and the listing functions
// are not free of side effects.
void Write_Phase_Conditions(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const std::string dashes = " " + std::string(80, '-');
  out(dashes);
  out(" => Phase  No." + I(ph, 2));
  out("      " + trimmed(J.Control.Phase_Name(ph)).substr(0, 70));
  out(dashes);
  Write_Phase_Files_Note(J, ph);
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    if (J.Control.Contrib(ph, p) == 0) continue;
    both(" =>-------> Pattern#" + I(p, 3));
    if (J.Control.Jtyp(ph, p) != J.Control.Job(p)) {
      both(" => Different job for phase: " + I(ph, 2));
      Write_Data_Kind(J, ph, p);
    }
    Write_Phase_Notes(J, ph, p);
    Write_Magnetic_Domains(J, ph, p);
    // A pattern with a nonzero Int ends here: the matching notes, the profile choice and the
    // preferred orientation are listed for the others.
    if (J.Control.Int(p) != 0) continue;
    Write_Matching_Notes(J, ph, p);
    // The profile function is mentioned just when it departs from the pattern's own, and not for
    // |Irf| = 4 or single-crystal work.
    if (J.Control.Phase_Npr(ph, p) != J.Control.Npr(p) && std::abs(J.Control.Irf(ph, p)) != 4 && J.Control.Cry != Cry_Single_Crystal) {
      both(" => The " + I(J.Control.Phase_Npr(ph, p), 4) + "th profile function was selected for phase no. " +
           I(ph, 2));
      const int npr = J.Control.Phase_Npr(ph, p);
      if (npr == Npr_TCH_PV || npr == Npr_PV_Axial) asymmetry_tables();
    }
    out(" => Preferred orientation vector: " + F(J.Reader.Pref_Axis(ph, p, 1, 1), 8, 4) +
        F(J.Reader.Pref_Axis(ph, p, 1, 2), 8, 4) + F(J.Reader.Pref_Axis(ph, p, 1, 3), 8, 4));
  }
  out("");
  out(" =>-------> Data for PHASE:" + I(ph, 2));
  if (std::abs(f.Jbt) == Jbt_Magnetic || std::abs(f.Jbt) == Jbt_Magnetic_User_Model) {
    out(" => Number of atoms: " + I(f.Nat, 4));
    out(" => Number   of   distance    constraints: " + I(f.Dis, 4));
    out(" => Number of magnetic moment constraints: " + I(f.Mom, 4));
  } else {
    out(" => Number of atoms: " + I(f.Nat, 4));
    out(" => Number of distance  constraints: " + I(f.Dis, 4));
    out(" => Number of angle     constraints: " + I(f.Ang, 4));
  }
  Write_Symmetry_Listing(J, ph, Unit::Listing);
  symm::write_spacegroup(J.Control.Phase_Space_Groups(ph), Unit::Listing);
  if (J.Control.Sym == 1) Write_Sym_Phase_Block(J, ph);
}

namespace {

// The sign of jbt counts for Jbt_Crystal_Structure but is ignored for the other two kinds. Phases
// that fail this test go to the specialised table writers.
bool structure_table(int jbt) {
  return jbt == Jbt_Crystal_Structure || std::abs(jbt) == Jbt_Matching_Fixed_Scale || std::abs(jbt) == Jbt_Symmetry_Modes;
}

// The 17 blanks and the 7 characters of the caption make 24, the width that the label, type and
// gaps take in the atom row, so each code stands under its value.
std::string codes_line(job::Refinement_Job& J, int a) {
  std::string l = std::string(17, ' ') + "Codes: ";
  for (int k = 1; k <= 5; ++k) l += F(J.Control.Atom_Params.Code(a, k), 10, 5);
  return l;
}

}  // namespace

void Write_Atom_Table(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  if (std::abs(f.Jbt) == Jbt_Matching_Variable_Scale || (std::abs(f.Jbt) == Jbt_Matching_Fixed_Scale && f.Nat == 0)) return;
  // Atoms of all phases share one array numbered from 1. With 7 atoms before this phase and Nat =
  // 3, its atoms are 8 to 10; the cap at NATS keeps the loops inside the array.
  const int before = code_places::atoms_before(J, ph);
  const int last = std::min(before + f.Nat, NATS);
  if (f.Jbt == Jbt_Crystal_Structure || std::abs(f.Jbt) == Jbt_Rigid_Body || std::abs(f.Jbt) == Jbt_Crystal_Magnetic ||
      (std::abs(f.Jbt) == Jbt_Symmetry_Modes && (f.Jdi == 3 || f.Jdi == 4))) {
    for (int a = before + 1; a <= last; ++a) {
      const int t = J.Control.Atom_N_t(a);
      // Types 1, 4 and 5 are looked up by label, the others by scattering type. This must precede
      // the loop below, which resets type 1 to 0.
      const std::string key = (t == 1 || t == 4 || t == 5) ? J.Control.Atom_Label(a) : J.Control.Atom_Typ(a);
      KSX_Scattering_Tables::Lookup_Covalent_Radius(key, J.Setup.Bonding_Radius(a));
    }
  }
  // The tolerance is a setting held outside this function. Both ways out from here restore the
  // default, and a new return must do the same, or later comparisons would run with 0.001.
  KSX_Math_General::set_epsg(0.001);
  if (!structure_table(f.Jbt)) {
    const int j = std::abs(f.Jbt);
    if (j == Jbt_Rigid_Body)
      Write_Rigid_Body_Table(J, ph);
    else if (j == Jbt_Crystal_Magnetic || j == Jbt_Modulated)
      Write_Nuclear_Magnetic_Table(J, ph);
    else
      Write_Magnetic_Table(J, ph);
    Write_Multiple_Cell(J, ph);
    if (j == Jbt_Rigid_Body || j == Jbt_Crystal_Magnetic) Write_Chemical_Content(J, ph);
    KSX_Math_General::set_epsg_default();
    return;
  }
  out("");
  out(" => Initial parameters ==>");
  out(" Atom    Ntyp                  X         Y         Z         B         occ.         in  fin  Spc  Mult");
  out("                             B11       B22       B33       B12       B13       B23");
  const symm::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(ph);
  // The general multiplicity is a divisor below, so a space group without one counts as 1.
  const double M = spg.Multiplicity > 0 ? spg.Multiplicity : 1.0;
  for (int a = before + 1; a <= last; ++a) {
    const std::array<double, 3> x{J.Control.Atom_Params.Value(a, Slot_X), J.Control.Atom_Params.Value(a, Slot_Y),
                                  J.Control.Atom_Params.Value(a, Slot_Z)};
    J.Control.Atom_Mult(a) = symm::get_multip_pos(x, spg);
    // The ratio compares the given occupation with m/M, the value of a full site. With M = 8, m =
    // 4 and an occupation of 0.5 it is 0.5 / (4 / 8) = 1. A site without multiplicity gets 0
    // instead of a division by zero.
    J.Setup.Occ_Ratio(a) = J.Control.Atom_Mult(a) > 0 ? J.Control.Atom_Params.Value(a, Slot_Occ) / (J.Control.Atom_Mult(a) / M) : 0.0;
    if (J.Control.Atom_N_t(a) == 1) J.Control.Atom_N_t(a) = 0;
    if (J.Control.Sym == 1) Write_Sym_Site_Block(J, a, ph);
    std::string l = " " + pad(J.Control.Atom_Label(a), 6) + " " + pad(J.Control.Atom_Typ(a), 4) + std::string(12, ' ');
    for (int k = 1; k <= 5; ++k) l += F(J.Control.Atom_Params.Value(a, k), 10, 5);
    l += std::string(7, ' ') + I(J.Control.Atom_In(a), 5) + I(J.Control.Atom_Fin(a), 5) + I(J.Control.Atom_Spc(a), 5) +
         I(J.Control.Atom_Mult(a), 5);
    out(l);
    out(codes_line(J, a));
    Write_Atom_Extra_Lines(J, a);
  }
  if (std::abs(f.Jbt) == Jbt_Symmetry_Modes) Write_Symmetry_Modes(J, ph);
  Write_Multiple_Cell(J, ph);
  if (f.Jbt == Jbt_Crystal_Structure || std::abs(f.Jbt) == Jbt_Symmetry_Modes) Write_Chemical_Content(J, ph);
  KSX_Math_General::set_epsg_default();
}

namespace {

// Returns exactly two characters in upper case, the second blank unless it is a letter: "Fe3"
// gives "FE" and "O2" gives "O ". Type 4 reads the label, and type 1 drops the leading character
// first. Padding makes e[1] valid even for an empty name, which yields two blanks.
std::string element_of(job::Refinement_Job& J, int a) {
  const int t = J.Control.Atom_N_t(a);
  std::string src = t == 4 ? J.Control.Atom_Label(a) : J.Control.Atom_Typ(a);
  const std::size_t from = t == 1 ? 1 : 0;
  src = src.size() > from ? src.substr(from) : std::string();
  src = pad(src, 2).substr(0, 2);
  std::string e = KSX_String_Utilities::u_case(src);
  if (!(e[1] >= 'A' && e[1] <= 'Z')) e[1] = ' ';
  return e;
}

}  // namespace

// A layered phase holds the coordinate along its layer axis in angstroms. The phases whose
// atom table ends with the chemical content convert it: x, y or z of their atoms, and in a
// rigid-body phase the centre of each group, held by the first atom of the body. Free atoms
// of a rigid-body phase and the atoms of other phases keep their coordinates as read.
int Layer_Coordinate_Slot(job::Refinement_Job& J, int ph, int a) {
  const int axis = J.Reflections.Layer_Axis(ph);
  // Zero means that the atom has nothing to convert; callers must test for it before using the
  // result as a slot.
  if (axis < 1 || axis > 3) return 0;
  const int jbt = std::abs(J.Control.Phase_Flags(ph).Jbt);
  if (jbt == Jbt_Crystal_Structure || jbt == Jbt_Symmetry_Modes || jbt == Jbt_Crystal_Magnetic) return axis;
  // For a body's first atom, axis 1 to 3 selects slot 12 to 14.
  if (jbt == Jbt_Rigid_Body && Label_Number_Is_One(J.Control.Atom_Label(a))) return 11 + axis;
  return 0;
}

// The layer coordinate becomes a fraction of the cell length.
void Convert_Layer_Coordinates(job::Refinement_Job& J, int ph) {
  // The division is done in place, so a second call would divide again. A coordinate of 25 in a
  // cell of length 50 becomes 0.5.
  const int axis = J.Reflections.Layer_Axis(ph);
  if (axis < 1 || axis > 3) return;
  const double len = J.Control.Phase_Cells(ph).cell_len[static_cast<std::size_t>(axis - 1)];
  // Written as a negation so that a length that is not a number is turned away along with zero and
  // negative ones.
  if (!(len > 0.0)) return;
  const int before = code_places::atoms_before(J, ph);
  const int last = std::min(before + J.Control.Phase_Flags(ph).Nat, NATS);
  for (int a = before + 1; a <= last; ++a)
    if (const int slot = Layer_Coordinate_Slot(J, ph, a); slot != 0) J.Control.Atom_Params.Value(a, slot) /= len;
}

// Needs Atom_Mult and Occ_Ratio already set for the phase. It overwrites the ratios and the layer
// coordinates, so it must run once for each preparation of the atoms.
void Write_Chemical_Content(job::Refinement_Job& J, int ph) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(ph);
  const int before = code_places::atoms_before(J, ph);
  const int n = std::max(0, std::min(before + f.Nat, NATS) - before);
  auto x = [&J](int a, int k) { return J.Control.Atom_Params.Value(a, k); };
  double scale = n >= 1 ? J.Setup.Occ_Ratio(before + 1) : 0.0;
  // When the coordinate differences of the first two atoms add up to less than 0.001, they share a
  // site and their ratios are summed. Ratios 1.2 and 0.8 give a scale of 2, and the atoms end up
  // with 0.6 and 0.4.
  if (n >= 2) {
    const int a1 = before + 1, a2 = before + 2;
    if (std::fabs(x(a1, 1) - x(a2, 1)) + std::fabs(x(a1, 2) - x(a2, 2)) + std::fabs(x(a1, 3) - x(a2, 3)) < 0.001)
      scale = J.Setup.Occ_Ratio(a1) + J.Setup.Occ_Ratio(a2);
  }
  out("");
  out(" => IT IS ASSUMED THAT THE FIRST GIVEN SITE IS FULLY OCCUPIED ");
  out("    OR THE FIRST AND SECOND ATOMS ARE IN THE SAME SITE WITH TOTAL FULL OCCUPATION");
  out("  (If this is not the case, change the order of atoms to obtain correct values for the "
      "content of the unit cell)");
  if (n >= 1) {
    double avg = 0.0;
    for (int a = before + 1; a <= before + n; ++a) avg += J.Setup.Occ_Ratio(a);
    avg /= n;
    if (avg < 0.9999999)
      out("    The phase contains sites partially occupied");
    else if (avg >= 1.0)
      out("    The given occupation factors have been obtained mutiplying m/M by " + F(scale, 8, 4));
  }
  Convert_Layer_Coordinates(J, ph);
  // An empty first site gives no scale: the occupations are then taken as they are.
  if (n >= 1 && !(scale > 0.0)) {
    Write_Message(J, " => WARNING: the first site of phase " + std::to_string(ph) +
                  " has no occupation; the occupations are used as given");
    scale = 1.0;
  }
  // Stored after the fallback, so it is positive for a phase with atoms and 0 for one without.
  J.Setup.Occ_Scale(ph) = scale;
  double mass = 0.0;
  for (int a = before + 1; a <= before + n; ++a) {
    const std::string e = element_of(J, a);
    double fct = 1.0;
    if (J.Control.Atom_N_t(a) == 4 && trimmed(J.Control.Atom_Typ(a)) != "MULT") fct = x(a, 20);
    J.Setup.Occ_Ratio(a) /= scale;
    // Reset for each atom, so that no weight carries over from the previous one.
    double w = 0.0;
    KSX_Scattering_Tables::Lookup_Chem_Weight(e, w);
    mass += J.Control.Atom_Mult(a) * J.Setup.Occ_Ratio(a) * fct * w;
    out("      -> Atom: " + pad(J.Control.Atom_Typ(a), 4) + ",  Chemical element: " + e + "  Atomic Mass: " +
        F(fct * w, 10, 4));
  }
  // The mass was summed with normalised ratios. Diffracted intensities go with the square of the
  // occupations, hence the squared scale: a mass of 100 with a scale of 0.5 gives 25.
  const double atz_calc = mass * scale * scale;
  // A value below 2 counts as not given and is replaced by the calculated one, which stays in the
  // control data.
  if (J.Control.ATZ(ph) >= 2.0) {
    out(" => The given value of ATZ is" + F(J.Control.ATZ(ph), 14, 2) + " the program has calculated: " +
        F(atz_calc, 14, 2));
    out("    The value of ATZ given in the input PCR file will be used for quantitative analysis");
  } else {
    J.Control.ATZ(ph) = atz_calc;
    out(" => The suggested value of ATZ is" + F(J.Control.ATZ(ph), 14, 2));
    out("    This value will be used for quantitative analysis and ouput to the PCR/NEW file");
  }
  out(" => The chemical content of the unit cell is: ");
  std::string line = "     ";
  for (int a = before + 1, k = 1; a <= before + n; ++a, ++k) {
    line += F(J.Control.Atom_Mult(a) * J.Setup.Occ_Ratio(a), 8, 4) + " " + pad(J.Control.Atom_Typ(a), 4) +
            (a < before + n ? " + " : "   ");
    // Lines break after ten atoms, and the last atom flushes the remainder: 23 atoms give lines of
    // 10, 10 and 3.
    if (k % 10 == 0 || a == before + n) {
      out(line);
      line = "     ";
    }
  }
  out(" => The normalized site occupation numbers in % are: ");
  line = "";
  for (int a = before + 1, k = 1; a <= before + n; ++a, ++k) {
    line += "     " + F(100.0 * J.Setup.Occ_Ratio(a), 8, 4) + " " + pad(J.Control.Atom_Label(a), 6) +
            (a < before + n ? " : " : "   ");
    if (k % 10 == 0 || a == before + n) {
      out(line);
      line.clear();
    }
  }
  const double volume = J.Control.Phase_Cells(ph).cell_volume;
  // The factor turns atomic mass units per cubic angstrom into g/cm3: a mass of 240 in a volume of
  // 160 gives 2.491. It uses the normalised mass, not ATZ, and a cell without volume gives 0.
  const double rho = volume > 0.0 ? mass * 1.66058 / volume : 0.0;
  out(" => The density (volumic mass) of the compound is: " + F(rho, 8, 3) + " g/cm3");
  file_units::write_line(Unit::Summary, " => The density (volumic mass) of phase" + fixfmt::I(ph, 2) + " is: " +
                                            F(rho, 8, 3) + " g/cm3");
}

}  // namespace tavrel::setup
