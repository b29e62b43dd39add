#include "tavrel/setup_listings/symmetry_listing.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace symm = KSX_Crystallographic_Symmetry;
using fixfmt::F;
using fixfmt::I;

using Rotation = std::array<std::array<int, 3>, 3>;

// Rotation code of an operator: +-k (k 1..24) a cubic rotation, +-(24 + k) a hexagonal one,
// searched in the table of the group's axes.
int rotation_code(const Rotation& r, bool hexagonal) {
  int code = 0;
  symm::searchop(r, hexagonal ? 25 : 1, hexagonal ? 36 : 24, code);
  symm::init_err_symm();
  return code;
}

Rotation rotation_of_code(int code) {
  const int k = std::abs(code);
  Rotation r = symm::Rotation_Tables[static_cast<std::size_t>(k - 1)];
  if (code < 0)
    for (auto& row : r)
      for (int& v : row) v = -v;
  return r;
}

// Row of the code in the cubic (1..48) or hexagonal (1..24) table.
int table_row(int code) {
  const int k = std::abs(code);
  if (k <= 24) return code > 0 ? k : k + 24;
  return code > 0 ? k - 24 : k - 24 + 12;
}

std::string rotation_text(int row) {
  std::string seitz;
  symm::get_seitz(row, {0.0, 0.0, 0.0}, seitz);
  const std::size_t b = seitz.find('{'), e = seitz.find('|');
  if (b == std::string::npos || e == std::string::npos || e <= b) return std::string();
  return "(" + seitz.substr(b + 1, e - b - 1) + ")";
}

// A line of the listing as it is made, the blanks that end its texts and fields included.
void line(int unit, const std::string& text) { file_units::write_line(unit, text); }

// Image of a moment ("( Mz, Mx, My)") or of a displacement ("( Dz, Dx, Dy)") under the matrix
// of a magnetic or displacement code.
std::string matrix_image(int code, bool displacement) {
  if (code == 0 || std::abs(code) > 36) return std::string();
  std::string text;
  symm::decodmatmag(rotation_of_code(code), text);
  symm::init_err_symm();
  if (displacement) std::replace(text.begin(), text.end(), 'M', 'D');
  return text;
}

// "  Basis Vectors (Real) : " or "(Imag)" line of one representation: six vectors on the first
// line, up to six more on a second one indented 26 columns.
void basis_lines(int unit, const std::string& head, const std::vector<std::array<double, 3>>& vectors, int nbas) {
  std::string text = " " + head;
  for (int b = 0; b < nbas; ++b) {
    if (b == 6) {
      line(unit, text);
      text = std::string(26, ' ');
    }
    const std::array<double, 3> v =
        static_cast<std::size_t>(b) < vectors.size() ? vectors[static_cast<std::size_t>(b)] : std::array<double, 3>{};
    text += "(" + F(v[0], 8, 4) + F(v[1], 8, 4) + F(v[2], 8, 4) + ") ";
  }
  line(unit, text);
}

}  // namespace

void Write_Symmetry_Listing(job::Refinement_Job& J, int phase, int unit) {
  Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  const symm::SpaceGroup_Type& spg = J.Control.Phase_Space_Groups(phase);
  int nsym = 0;
  bool hexagonal = false;  // numbering of the point operations: hexagonal or cubic table
  if (f.Isy != 0) {
    line(unit, "");
    line(unit, " => Symmetry operators read from file");
    line(unit, "");
    line(unit, "  => NUMSPG:" + I(f.Laue, 3) + " NMAGR:" + I(f.MagMat, 3));
    line(unit, "");
    line(unit, " -> The multiplicity of the general position is:" + I(f.Nsym, 4));
    line(unit, " -> The structure is treated as" +
                   fixfmt::A(f.Cen == 1 ? " non-centrosymmetric" : " centrosymmetric", 20));
    hexagonal = f.Laue >= 8 && f.Laue <= 12;
    nsym = f.Nsym;
  } else {
    f.Laue = symm::get_laue_num(spg.Laue);
    // A centre away from the origin (code 0) is treated through the full operator list, as the
    // control-file reader does: Cen is never 0.
    f.Cen = std::max(1, spg.Centred);
    const std::string symbol = fixfmt::trimmed(J.Control.Spg_Symbol(phase));
    line(unit, "");
    // The symbol as its 20-character field holds it: from the column after the text on.
    line(unit, " => Symmetry information on space group: " + fixfmt::pad(symbol, 20).substr(0, 20));
    if (spg.Number == 0) {
      std::string msg = " Space Group Symbol " + symbol + " is illegal: reflections cannot be generated!";
      Write_Message_Stop(J, msg.substr(0, 132), true);
    }
    symm::latsym(symbol);
    symm::init_err_symm();
    line(unit, " -> The multiplicity of the general position is:" + I(spg.Multiplicity, 4));
    line(unit, " -> The space group is " + fixfmt::trimmed(spg.Centre).substr(0, 25));
    line(unit, " -> Lattice type" + fixfmt::A(spg.Bravais, 51));
    line(unit, " -> Reduced set of symmetry operators:");
    line(unit, "");
    hexagonal = spg.Hexagonal;
    nsym = spg.Num_Ops;
  }
  if (f.Isy != 0) line(unit, "");
  line(unit, "  No.  IT   Symmetry symbol    Rotation part     Associated Translation");
  const int jbt = std::abs(f.Jbt);
  const bool magnetic = jbt == 1 || jbt == 5 || jbt == 10 || jbt == 15;
  const bool basis = magnetic && f.Isy == -2;
  const bool complex_basis = basis && f.MagMat < 0;
  const bool displacement = jbt == 15;
  const int w = hexagonal ? 19 : 13;
  const Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(phase);
  const std::vector<Operator_Basis>& bases = J.Reader.Basis_Functions(phase);
  // Operators given in the control file are listed as stored by its reader; generated ones
  // from the reduced set of the group.
  nsym = std::clamp(nsym, 0, f.Isy != 0 ? Max_Phase_Ops : static_cast<int>(spg.Ops.size()));
  for (int n = 1; n <= nsym; ++n) {
    int code = 0;
    std::array<double, 3> tr{};
    if (f.Isy != 0) {
      code = J.Reader.Sym_Op_Code(n, phase);
      for (int c = 0; c < 3; ++c) tr[static_cast<std::size_t>(c)] = J.Reader.Sym_Op_Trans(c + 1, n, phase);
    } else {
      const symm::SymOp_Type& op = spg.Ops[static_cast<std::size_t>(n - 1)];
      code = rotation_code(op.Rotation, hexagonal);
      tr = op.Translation;
    }
    std::string symbol, rot;
    int row = 0;
    if (code != 0 && std::abs(code) <= 36) {
      row = table_row(code);
      // The element and Seitz texts read the module's hexagonal-axes flag, that of the group
      // built last: they are asked here in the numbering of the operators listed.
      const bool kept = symm::Work_Hexagonal;
      symm::Work_Hexagonal = hexagonal;
      symm::get_symel(rotation_of_code(code), symbol);
      rot = rotation_text(row);
      symm::Work_Hexagonal = kept;
      symm::init_err_symm();
    }
    line(unit, I(n, 4) + ": (" + I(row, 2) + ") " + fixfmt::A(fixfmt::pad(symbol, 14), 14) + " --> " +
                   fixfmt::A(rot, 14) + " + {" + F(tr[0], 8, 4) + F(tr[1], 8, 4) + F(tr[2], 8, 4) + "}");
    const auto o = static_cast<std::size_t>(n - 1);
    if (basis) {
      const int nbas = std::clamp(f.N_Bas, 0, 12);
      for (int r = 0; r < std::abs(f.MagMat); ++r) {
        const auto ru = static_cast<std::size_t>(r);
        static const std::vector<std::array<double, 3>> none;
        const bool have = o < bases.size();
        basis_lines(unit, "  Basis Vectors (Real) : ",
                    have && ru < bases[o].Real.size() ? bases[o].Real[ru] : none, nbas);
        if (complex_basis)
          basis_lines(unit, "  Basis Vectors (Imag) : ",
                      have && ru < bases[o].Imag.size() ? bases[o].Imag[ru] : none, nbas);
      }
      continue;
    }
    if (o >= md.MagMat_Code.size()) continue;
    if (displacement)
      for (int m = 0; m < std::min(f.DepMat, 8); ++m)
        line(unit, "      (" + I(m + 1, 2) + "): " + fixfmt::A(matrix_image(md.Dep_Rot[o][static_cast<std::size_t>(m)], true), w) +
                       " DPhas: " + F(md.Dep_Phase[o][static_cast<std::size_t>(m)], 12, 4));
    if (magnetic)
      for (int m = 0; m < std::min(f.MagMat, 8); ++m)
        line(unit, "      (" + I(m + 1, 2) + "): " + fixfmt::A(matrix_image(md.MagMat_Code[o][static_cast<std::size_t>(m)], false), w) +
                       " MPhas: " + F(md.MagMat_Phase[o][static_cast<std::size_t>(m)], 12, 4));
  }
  if (basis) {
    line(unit, "");
    line(unit, " => Real(0)-Imaginary(1) indicators of basis functions coefficients");
    const std::string sep = hexagonal ? "  " : ",";
    std::string text = "    ";
    const int nbas = std::clamp(f.N_Bas, 0, 12);
    for (int i = 1; i <= nbas; ++i) {
      if (i == 10) {
        line(unit, text);
        text.clear();
      }
      text += "  C" + std::to_string(i) + ":" + std::to_string(f.Basis_Imag[static_cast<std::size_t>(i - 1)]) + sep;
    }
    line(unit, text);
  }
  const int inversion = nsym < static_cast<int>(f.Time_Reversal.size()) ? f.Time_Reversal[static_cast<std::size_t>(nsym)] : 0;
  if (inversion == -1 || inversion == 1) {
    line(unit, "");
    line(unit, inversion == -1 ? " => The magnetic structure is non-centrosymmetric"
                               : " => The magnetic structure is centrosymmetric");
    line(unit, "");
  }
}

}  // namespace tavrel
