// Exports of the refined first phase: SHELX instruction file, Fourier input, and the keyword
// files of the charge-flipping and density-analysis programs.
#include "tavrel/exports/fourier_exports.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
using fixfmt::F;
using fixfmt::I;
using fixfmt::trimmed;

constexpr double Eight_Pi2 = 78.95683;

void put(int unit, const std::string& line) { file_units::write_line(unit, line); }

// Opens the file of option on its unit (pattern argument n); a failure stops the run.
void open_export(job::Refinement_Job& J, int option, int n) {
  J.Status.Run_Error = false;
  Open_Run_File(J, option, n, 1);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
}

std::string cell_values(job::Refinement_Job& J, int w) {
  const KSX_Crystal_Metrics::Cell_Type& c = J.Control.Phase_Cells(1);
  std::string s;
  for (double v : c.cell_len) s += F(v, w, 4);
  for (double v : c.cell_ang) s += F(v, w, 4);
  return s;
}

// Species of the atoms of phase 1 in pattern p, in the order of first occurrence, with the
// contents of the cell: code * nlat * NS * Occ summed per species, code the centrosymmetry code
// (2 when the inversion is left out of the operators, else 1).
struct Species_Content {
  int Number = 0;        // species number (|s|)
  std::string Name;      // 4-character species name of the pattern, trailing blanks removed
  double Content = 0.0;
};

std::vector<Species_Content> cell_contents(job::Refinement_Job& J, int p, int nlat) {
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  const int code = f.Cen == 2 ? 2 : 1;
  std::vector<Species_Content> list;
  for (int a = 1; a <= f.Nat; ++a) {
    const int u = std::abs(J.Structure.Atom_Species(a, 1, p));
    auto it = std::find_if(list.begin(), list.end(), [&](const Species_Content& s) { return s.Number == u; });
    if (it == list.end()) {
      const std::string name = u >= 1 && u <= N_SPE ? trimmed(J.Structure.Species_Code(u, p).substr(0, 4)) : std::string();
      list.push_back({u, name, 0.0});
      it = list.end() - 1;
    }
    it->Content += code * nlat * f.Nsym * J.Control.Atom_Params.Value(a, Slot_Occ);
  }
  return list;
}

// The number of atoms of a species in the cell, as written: the nearest whole number, so that
// occupancies given to five decimals (1/3 as 0.33333) still count whole atoms; truncation would
// drop an atom from such a cell (a wrong result).
long content_count(double c) { return std::lround(c); }

// The lattice of the phase's symbol; a symbol latsym does not read counts as P (the working
// index would otherwise be that of the symbol decoded before).
sym::Work_Lattice_Type phase_lattice(job::Refinement_Job& J) {
  sym::latsym(trimmed(J.Control.Spg_Symbol(1)));
  sym::Work_Lattice_Type lattice = sym::work_lattice();
  if (sym::Symm_Error) lattice.Work_Lattice_Index = 1;
  return lattice;
}

int lattice_points(const sym::Work_Lattice_Type& lattice) {
  return std::max(1, lattice.Work_Num_Lattice);
}

std::string atom_label(job::Refinement_Job& J, int a) { return fixfmt::pad(J.Control.Atom_Label(a), 6); }

// ---- composition text and operator lines of the two keyword files ----

std::string element_name(const std::string& name) {
  if (name.size() > 1) {
    return KSX_String_Utilities::u_case(name.substr(0, 1)) +
           KSX_String_Utilities::l_case(name.substr(1, std::min<std::size_t>(3, name.size() - 1)));
  }
  return KSX_String_Utilities::u_case(name);
}

// "composition   Fe8  O12", or the comment line when phase 1 has no atoms.
std::string composition_line(job::Refinement_Job& J, int p) {
  std::string text;
  for (const Species_Content& s : cell_contents(J, p, lattice_points(phase_lattice(J)))) {
    std::string count = I(content_count(s.Content), 4);
    count.erase(0, count.find_first_not_of(' '));
    text += "  " + trimmed(element_name(s.Name)) + count;
  }
  if (text.empty()) return "#composition C62 H46 N14 (cell content !)";
  return "composition " + text;
}

void operator_lines(job::Refinement_Job& J, int unit) {
  const sym::SpaceGroup_Type& g = J.Control.Phase_Space_Groups(1);
  const int m = std::min<int>(g.Multiplicity, static_cast<int>(g.Op_Texts.size()));
  for (int k = 0; k < m; ++k) put(unit, Operator_Field(g.Op_Texts[static_cast<std::size_t>(k)]));
}

// The group's own Hermann-Mauguin symbol, also where the control file gives the group otherwise.
std::string symbol_comment(job::Refinement_Job& J) { return "# Space group  " + trimmed(J.Control.Phase_Space_Groups(1).HM_Symbol); }

}  // namespace

std::string Operator_Field(const std::string& text) {
  std::string s = fixfmt::pad(trimmed(text), 48);
  for (;;) {
    const std::size_t end = s.find_last_not_of(' ');
    const std::size_t c = s.find(',');
    if (c == std::string::npos || end == std::string::npos || c > end) break;
    s = (s.substr(0, c) + "  " + s.substr(c + 1)).substr(0, 48);
  }
  return s;
}

void Write_Fourier_Exports(job::Refinement_Job& J, int p) {
  const int fou = std::abs(J.Control.Fou(p));
  if (fou == 2) {
    Write_Shelx_Ins(J, p);
  } else if (fou == 7) {
    Write_Superflip_Input(J, p);
    Write_Edma_Input(J, p);
  } else if (fou > 2) {
    Write_Fourier_Template(J, p);
  }
}

void Write_Shelx_Ins(job::Refinement_Job& J, int p) {
  open_export(J, 17, 0);
  const int u = Unit::Ins;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  const sym::SpaceGroup_Type& g = J.Control.Phase_Space_Groups(1);
  const KSX_Crystal_Metrics::Cell_Type& cell = J.Control.Phase_Cells(1);

  put(u, "TITL " + Quoted_Title(J));
  const double lambda = (std::abs(J.Control.Irf(1, p)) == 4 || J.Control.Cry == Cry_Single_Crystal) ? J.Reflections.Int_Stats(1, p).Lambda : J.Control.Lambda1(p);
  put(u, "CELL " + F(lambda, 8, 4) + cell_values(J, 10));
  put(u, "ZERR " + I(1, 4) + F(0.001, 10, 4) + F(0.001, 10, 4) + F(0.001, 10, 4) + F(0.0, 10, 4) +
             F(0.0, 10, 4) + F(0.0, 10, 4));

  // SHELX lattice numbers of P A B C I R F (other: 1); negative without an inversion at the origin.
  // A group whose centre lies off the origin (centre code 0) is written negative too: a positive
  // number would put the inversion at the origin, which makes another group.
  const sym::Work_Lattice_Type lattice = phase_lattice(J);
  const int nlat = lattice_points(lattice);
  static constexpr std::array<int, 8> shelx_lattice = {1, 5, 6, 7, 2, 3, 4, 1};
  const int index = std::clamp(lattice.Work_Lattice_Index, 1, 8);
  const int latt = shelx_lattice[static_cast<std::size_t>(index - 1)];
  put(u, "LATT " + I(f.Cen == 2 ? latt : -latt, 3));
  const int ns = std::min<int>(f.Nsym, static_cast<int>(g.Op_Texts.size()));
  for (int k = 1; k < ns; ++k) put(u, "SYMM " + fixfmt::pad(g.Op_Texts[static_cast<std::size_t>(k)], 40));

  // Species: SFAC names in the order of first occurrence, one count each on UNIT. A card holds
  // 80 characters: names beyond go on a further SFAC card.
  const std::vector<Species_Content> species = cell_contents(J, p, nlat);
  std::string sfac = "SFAC", unit_line = "UNIT ";
  for (const Species_Content& s : species) {
    if (sfac.size() + 2 + s.Name.size() > 80) {
      put(u, sfac);
      sfac = "SFAC";
    }
    sfac += "  " + s.Name;
    unit_line += I(content_count(s.Content), 4);
  }
  put(u, sfac);
  put(u, unit_line);

  for (const char* card : {"OMIT  ", "L.S.  3 ", "WGHT  0.000 ", "FMAP  2  -3  28  60  0 ",
                           "GRID -2  -2  -2   2   2   2", "FVAR  1.0"})
    put(u, card);

  // Occupancies scaled so that the first atom has the occupancy of a full site, plus 10 (not
  // refined). A first atom of zero occupancy leaves the occupancies as they are.
  auto mult = [&](int a) {
    return J.Control.Atom_Mult(a) > 0 ? J.Control.Atom_Mult(a)
                            : sym::get_multip_pos({J.Control.Atom_Params.Value(a, Slot_X), J.Control.Atom_Params.Value(a, Slot_Y),
                                                   J.Control.Atom_Params.Value(a, Slot_Z)},
                                                  g);
  };
  double factor = 1.0;
  if (f.Nat > 0) {
    const double d = g.Multiplicity * J.Control.Atom_Params.Value(1, Slot_Occ) / mult(1);
    if (d != 0.0 && std::isfinite(d)) factor = 1.0 / d;
  }
  const bool rigid = std::abs(f.Jbt) == Jbt_Rigid_Body;
  for (int a = 1; a <= f.Nat; ++a) {
    // The species by its number on the SFAC card: the sign that the table may carry would name
    // no SFAC entry.
    const int s = std::abs(J.Structure.Atom_Species(a, 1, p));
    const double w = J.Control.Atom_Params.Value(a, Slot_Occ) * factor + 10.0;
    std::string line = atom_label(J, a) + " " + I(s, 2) + " ";
    const double x = J.Control.Atom_Params.Value(a, Slot_X), y = J.Control.Atom_Params.Value(a, Slot_Y),
                 z = J.Control.Atom_Params.Value(a, Slot_Z);
    if (J.Control.Atom_N_t(a) == 2 && !rigid) {
      std::array<double, 6> beta{};
      for (int k = 0; k < 6; ++k) beta[static_cast<std::size_t>(k)] = J.Control.Atom_Params.Value(a, Slot_Beta + k);
      const std::array<double, 6> U = KSX_Crystal_Metrics::convert_betas_u(beta, cell);
      // Eleven columns a value keeps the card within SHELX's 80 columns, "=" included.
      for (double v : {x, y, z, w, U[0], U[1]}) line += F(v, 11, 5);
      put(u, line + " = ");
      put(u, std::string(10, ' ') + F(U[2], 12, 5) + F(U[5], 12, 5) + F(U[4], 12, 5) + F(U[3], 12, 5));
    } else {
      for (double v : {x, y, z, w, J.Control.Atom_Params.Value(a, Slot_Biso) / Eight_Pi2}) line += F(v, 12, 5);
      put(u, line);
    }
  }
  // SHELX programs stop reading at HKLF: it comes after the atoms.
  put(u, "HKLF 3");
  put(u, "END  ");
  Close_Result_File(J, u);
}

void Write_Fourier_Template(job::Refinement_Job& J, int p) {
  open_export(J, 17, 1);
  const int u = Unit::Ins;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  const sym::SpaceGroup_Type& g = J.Control.Phase_Space_Groups(1);
  const int nat = f.Nat;

  // Chemical occupancies in single precision, normalised so that the first site is full (the
  // first two atoms share it when they stand at the same place).
  std::vector<float> occ(static_cast<std::size_t>(std::max(nat, 0)));
  if (nat > 0) {
    for (int j = 1; j <= nat; ++j) {
      const int m = sym::get_multip_pos(
          {J.Control.Atom_Params.Value(j, Slot_X), J.Control.Atom_Params.Value(j, Slot_Y), J.Control.Atom_Params.Value(j, Slot_Z)}, g);
      const float ratio = g.Multiplicity > 0 ? static_cast<float>(m) / static_cast<float>(g.Multiplicity) : 0.0f;
      occ[static_cast<std::size_t>(j - 1)] = ratio != 0.0f ? static_cast<float>(J.Control.Atom_Params.Value(j, Slot_Occ)) / ratio : 0.0f;
    }
    float norm = occ[0];
    if (nat >= 2 && std::abs(J.Control.Atom_Params.Value(1, Slot_X) - J.Control.Atom_Params.Value(2, Slot_X)) +
                            std::abs(J.Control.Atom_Params.Value(1, Slot_Y) - J.Control.Atom_Params.Value(2, Slot_Y)) +
                            std::abs(J.Control.Atom_Params.Value(1, Slot_Z) - J.Control.Atom_Params.Value(2, Slot_Z)) <
                        0.001)
      norm += occ[1];
    // An empty first site leaves the occupancies as they are: dividing by 0 would write NaN or
    // infinity into every atom line of the template.
    if (norm != 0.0f)
      for (float& o : occ) o /= norm;
  }

  put(u, "  ! Template file to be used with the program FOURIER");
  put(u, "  ! Title of the job");
  put(u, "Titl  " + Quoted_Title(J));
  put(u, "");
  put(u, "  ! Cell parameters");
  put(u, "Cell  " + cell_values(J, 10));
  put(u, "");
  if (nat > 0) put(u, "  ! Atoms in the asymmetric unit ");
  for (int j = 1; j <= nat; ++j)
    put(u, "Atom  " + atom_label(J, j) + F(J.Control.Atom_Params.Value(j, Slot_X), 10, 5) + F(J.Control.Atom_Params.Value(j, Slot_Y), 10, 5) +
               F(J.Control.Atom_Params.Value(j, Slot_Z), 10, 5) + F(occ[static_cast<std::size_t>(j - 1)], 10, 5));
  put(u, "");
  put(u, "  ! Space group symbol");
  put(u, "Spgr " + fixfmt::pad(J.Control.Spg_Symbol(1), 20));
  put(u, "");
  // The reflection file of |Fou| = 6 holds the coefficients A and B of the map (and a weight):
  // read as "Fourier Fobs" in the default columns they would be taken for Fo, Fc and phase, a map
  // of neither, so the template names them as they are.
  const int fou = std::abs(J.Control.Fou(p));
  const int jbt = std::abs(f.Jbt);
  put(u, "  ! Type of Fourier synthesis ");
  put(u, jbt == Jbt_Matching_Fixed_Scale || jbt == Jbt_Matching_Variable_Scale ? "Fourier Patt FOSQ" : fou == 6 ? "Fourier aabb" : "Fourier Fobs ");
  put(u, "");
  put(u, "  ! Name of the Fourier-reflection file");
  put(u, "File  fou " + trimmed(J.Status.File_Names(0)) + Pattern_Suffix(J, p) + ".fou");
  put(u, "");
  put(u, "  ! Format of the Fourier-reflection file");
  if (fou == 3) {
    put(u, "Form    h k l   A  B  fo ");
    put(u, "");
  } else if (fou == 4) {
    put(u, "Form    h k l fo fc phase");
    put(u, "");
  } else if (fou == 6) {
    put(u, "Form    h k l   A  B");
    put(u, "");
  }
  put(u, "  ! List distances");
  put(u, "List   dist  0.6  2.6");
  put(u, "");
  put(u, "  ! Standard output binary file");
  put(u, "File   bin");
  put(u, "");
  put(u, "  ! Peak search ");
  put(u, "Scan " + I(std::max(nat, 5), 3));
  put(u, "");
  put(u, "  ! End of file");
  put(u, "End ");
  Close_Result_File(J, u);
}

void Write_Superflip_Input(job::Refinement_Job& J, int p) {
  open_export(J, 25, 0);
  const int u = Unit::Spf;
  for (const std::string& l :
       {std::string("# Superflip input file from Tavrel"), std::string(), "title " + Quoted_Title(J),
        std::string("perform CF"), std::string("terminal yes"), std::string("# keywords describing the file output"),
        std::string(), std::string("outputfile superflip.xplor"), std::string("outputformat xplor"), std::string(),
        std::string("# keywords describing crystallographic data"), std::string(), std::string("dimension 3"),
        std::string("realdimension 3"), std::string("voxel  AUTO"), "cell " + cell_values(J, 10), std::string(),
        symbol_comment(J), std::string(), std::string("symmetry")})
    put(u, l);
  operator_lines(J, u);
  for (const std::string& l :
       {std::string("endsymmetry"), std::string(), std::string("# keywords influencing the algorithm"), std::string(),
        std::string("derivesymmetry yes"), std::string("searchsymmetry average"), std::string("delta AUTO"),
        std::string("weakratio   0.00"), std::string("biso        2.500"), std::string("randomseed  AUTO"),
        std::string("maxcycles 10000"), std::string("normalize no"), composition_line(J, p), std::string("polish yes"),
        std::string("coverage yes"), std::string("convergencemode normal       0.80"), std::string("expandedlog no"),
        std::string("bestdensities 1"), std::string("repeatmode  1"), std::string(),
        std::string("# Reflection list, as intensities (F**2)"), std::string(), std::string("dataformat shelx"),
        // The reflection file that this run writes for the pattern.
        "fbegin  " + trimmed(J.Status.File_Names(0)) + Pattern_Suffix(J, p) + ".fou", std::string("endf")})
    put(u, l);
  Close_Result_File(J, u);
}

void Write_Edma_Input(job::Refinement_Job& J, int p) {
  open_export(J, 26, 0);
  const int u = Unit::Edma;
  for (const std::string& l :
       {std::string("# EDMA input file from Tavrel"), std::string(), "title " + Quoted_Title(J),
        std::string("# keywords describing the file output"), std::string(), std::string("inputfile superflip.xplor"),
        std::string("outputbase superflip"), std::string("export edma.ins"), std::string("centerofcharge yes"),
        composition_line(J, p), std::string("numberofatoms composition"), std::string("plimit 1.5 sigma"), std::string(),
        std::string("# keywords describing crystallographic data"), "cell " + cell_values(J, 10), std::string(),
        symbol_comment(J), std::string(), std::string("symmetry")})
    put(u, l);
  operator_lines(J, u);
  put(u, "endsymmetry");
  Close_Result_File(J, u);
}

}  // namespace tavrel
