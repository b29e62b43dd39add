// Bond-valence sums: the valence of one bond, and the sums, coordination numbers, distortions
// and global instability indices of a configuration with their listing and summary file.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "refine_support/ksx_bond_valence.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Bond_Valence {
namespace {

using fixfmt::F;
using fixfmt::I;

// A4 of a blank-padded text field: its first four characters.
std::string a4(std::string_view s) { return fixfmt::pad(s, 4); }

// A standard deviation scaled to an integer field, rounded to the nearest integer; values too
// large for any field stay large enough to print as asterisks.
long long iround(double v) {
  if (!std::isfinite(v)) return 999999999LL;
  v = std::clamp(v, -1.0e9, 1.0e9);
  return std::llround(v);
}

void put(int lun, std::string_view text) { file_units::write_line(lun, text); }

// " (<reason>)", the system's reason for the last failed open or close of lun; blank without.
std::string reason(int lun) {
  const std::string r = file_units::failure_reason(lun);
  return r.empty() ? std::string() : " (" + r + ")";
}

const std::string Dashes48(48, '-');
const std::string Dashes67(67, '-');

// The four index lines of the listing and of the summary file.
std::vector<std::string> index_lines(double old_gii, double gii_a, double gii_b, double gii_c) {
  return {
      fixfmt::pad(" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =", 80) +
          F(old_gii, 7, 2) + " /100",
      fixfmt::pad(" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =", 80) +
          F(gii_a, 7, 2) + " /100",
      fixfmt::pad(" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =", 80) +
          F(gii_b, 7, 2) + " %",
      fixfmt::pad(" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=", 80) +
          F(gii_c, 7, 2) + " /100",
  };
}

// The listing and the summary file of one run: the summary is written only while open.
struct Bvs_Outputs {
  int Lun = 0;
  int lus = -1;
  bool sum_open = false;
  std::string name;
};

// The sums over the atoms from which the global instability indices are computed.
struct Instability_Sums {
  double r1sq = 0.0, a = 0.0, b = 0.0, c = 0.0;
};

// The bonds of one atom that count: their number and the sums of their distances and valences.
struct Atom_Bonds {
  int nb = 0, ek_last = 0;
  double neff = 0.0, sum_d = 0.0, sum_d2 = 0.0, sum_sd2 = 0.0, bvs = 0.0, sum_sbvs2 = 0.0,
         sum_v2 = 0.0;
};

// 1-2. Heading and where the parameters come from.
void write_heading(int Lun, bool lines_given) {
  put(Lun, "");
  put(Lun, "  " + Dashes48);
  put(Lun, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
  put(Lun, "  " + Dashes48);
  put(Lun, "");
  put(Lun, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  put(Lun, lines_given ? "   (read from external conditions)" : "   (data read from internal table)");
  put(Lun, "");
}

// 3. Parameters of each cation-anion pair.
void list_pair_parameters(const Bvs_Atom_List_Type& A, int Lun) {
  for (int i = 1; i <= A.N_Cations; ++i) {
    for (int j = A.N_Cations + 1; j <= A.N_Spec; ++j) {
      if (!detail::species_in_tables(i) || !detail::species_in_tables(j) || j > static_cast<int>(A.Species.size()) ||
          j > static_cast<int>(A.Radius.size()))
        continue;
      int ref = j <= Table_ref.extent(1) && i <= Table_ref.extent(2) ? Table_ref(i, j) : 0;
      if (ref < 0 || ref >= static_cast<int>(Bvs_References.size())) ref = 0;
      put(Lun, "   Type" + I(i, 3) + ": " + a4(A.Species[i - 1]) + " with type" + I(j, 3) + ": " +
                   a4(A.Species[j - 1]) + " d0=" + F(Table_d0(i, j), 6, 3) + "    B0=" +
                   F(Table_b(i, j), 6, 3) + "   => Reference: " +
                   fixfmt::trimmed(Bvs_References[ref]));
      put(Lun, "   Cation (Eff. radius): " + a4(A.Species[i - 1]) + "(" + F(A.Radius[i - 1], 6, 3) +
                   ")   " + "   Anion  (Eff. radius): " + a4(A.Species[j - 1]) + "(" +
                   F(A.Radius[j - 1], 6, 3) + ")");
      put(Lun, "");
    }
  }
}

// 4. Summary file, replacing any earlier one. A summary that cannot be written is an error:
// the caller would otherwise take the earlier file, or none, for this run's summary.
void open_summary(Bvs_Outputs& out, const std::optional<std::string>& Filecode, bool saved_error) {
  out.name = Filecode ? fixfmt::trimmed(*Filecode) + "_sum.bvs" : std::string("summary.bvs");
  KSX_String_Utilities::get_logunit(out.lus);
  out.sum_open = out.lus > 0 && file_units::open(out.lus, out.name, file_units::Mode::Replace) == 0;
  if (!out.sum_open && !saved_error) {
    Bvs_Error = true;
    Bvs_Error_Text = (" The summary file cannot be written: " + out.name +
                      (out.lus > 0 ? reason(out.lus) : std::string())).substr(0, 150);
  }
  if (!out.sum_open) return;
  put(out.lus, "  Subroutine Calc_BVS (KSX library, bond-valence module of the crystallography"
               " developers, version: March-2005)");
  if (Filecode)
    put(out.lus, "  Title: Summary of Bond-Valence calculations for file: " + fixfmt::trimmed(*Filecode) +
                     ".kxf");
  else
    put(out.lus, "  Title: Summary of Bond-Valence calculations ");
  put(out.lus, "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
}

// 5a. The heading of atom i in the listing.
void write_atom_heading(const Xtal_Atom_Type& ai, int Lun) {
  put(Lun, "");
  put(Lun, "");
  put(Lun, "    " + Dashes67);
  put(Lun, " => Bond-valence and coordination of atom: " + a4(ai.Label) + " occupancy: " +
               F(ai.Aux_Var[0], 6, 3) + "(" + I(iround(ai.Aux_Var[1] * 1000.0), 3) + ")");
  put(Lun, "    " + Dashes67);
  put(Lun, "");
}

// 5b. The bonds of atom i to neighbours of the opposite sign within the sum of the radii and the
// tolerance t, each listed with its valence.
Atom_Bonds sum_atom_bonds(const Bvs_Atom_List_Type& A, const Coord_Table_Type& Table, int n, int i,
                          double t, int Lun) {
  const auto valid = [&](int e) { return detail::species_in_tables(e) && e <= static_cast<int>(A.Radius.size()); };
  const Xtal_Atom_Type& ai = A.Atom[i - 1];
  const int ei = ai.Aux_Index[0];
  const int sgn_i = ai.Charge < 0.0 ? -1 : 1;
  Atom_Bonds b;
  const int count = std::min(Table.Coord_Count[i - 1], Table.Coord_Atom.extent(2));
  if (!valid(ei) || i > Table.Coord_Atom.extent(1)) return b;
  for (int s = 1; s <= count; ++s) {
    const int k = Table.Coord_Atom(i, s);
    if (k < 1 || k > n) continue;
    const Xtal_Atom_Type& ak = A.Atom[k - 1];
    const int ek = ak.Aux_Index[0];
    if (!valid(ek)) continue;
    const int sgn_k = ak.Charge < 0.0 ? -1 : 1;
    if (sgn_k == sgn_i) continue;
    const double d = Table.Coord_Dist(i, s);
    const double limit = (A.Radius[ei - 1] + A.Radius[ek - 1]) * (1.0 + t);
    if (d > limit) continue;
    const double sd = Table.Coord_Sigma(i, s);
    double sv = 0.0, ssv = 0.0;
    Calc_Bond_Valence(Table_d0(ei, ek), Table_b(ei, ek), d, sd, sv, ssv);
    const double ok = ak.Aux_Var[0];
    const double v = ok * sv;
    put(Lun, " (" + a4(ai.Label) + ")-(" + a4(ak.Label) + ") :" + F(d, 8, 4) + "(" +
                 I(iround(sd * 1.0e4), 4) + ")  " + F(v, 6, 3) + "(" +
                 I(iround(ok * ssv * 1000.0), 3) + ")");
    ++b.nb;
    b.ek_last = ek;
    b.neff += ok;
    b.sum_d += d;
    b.sum_d2 += d * d;
    b.sum_sd2 += sd * sd;
    b.bvs += v;
    b.sum_sbvs2 += (ok * ssv) * (ok * ssv);
    b.sum_v2 += v * v;
  }
  return b;
}

// 5c. The coordination, distortion and valence sum of atom i from its bonds, in the listing and
// the summary, and its terms of the instability sums.
void list_atom_sums(const Xtal_Atom_Type& ai, const Atom_Bonds& b, Bvs_Outputs& out,
                    Instability_Sums& sums) {
  const int Lun = out.Lun;
  const int ei = ai.Aux_Index[0];
  const double oi = ai.Aux_Var[0];
  const double qi = ai.Charge;
  const int nb = b.nb;
  const double d_av = b.sum_d / nb;
  const double s_dav = std::sqrt(b.sum_sd2) / nb;
  const double dist = (b.sum_d2 / nb / (d_av * d_av) - 1.0) * 1.0e4;
  const double s_bvs = std::sqrt(b.sum_sbvs2);
  // With no occupied neighbour the single bond valence and the predicted distance do not
  // exist; they are printed as asterisks rather than computed from a division by zero.
  const bool has_neff = b.neff > 0.0;
  const double sbv = has_neff ? std::fabs(qi) / b.neff : 0.0;
  const double pred = has_neff ? Table_d0(ei, b.ek_last) - Table_b(ei, b.ek_last) * std::log(sbv) : 0.0;
  const double r1 = b.bvs - std::fabs(qi);
  const double pdev = 100.0 * std::fabs(r1 / qi);
  const double r2 = std::sqrt(std::fabs(b.sum_v2 / nb - (b.bvs / nb) * (b.bvs / nb)));
  const double w = ai.Mult * oi;

  put(Lun, "");
  put(Lun, " Coordination number: " + I(nb, 5) + "      Eff.Coor. number: " + F(b.neff, 5, 2) +
               "  for atom: " + a4(ai.Label));
  put(Lun, " Average distance  :" + F(d_av, 8, 4) + "(" + I(iround(s_dav * 1.0e4), 4) +
               ")  Distortion:  " + F(dist, 8, 3) + " xE-04");
  put(Lun, " Predicted distance:" + (has_neff ? F(pred, 8, 4) : std::string(8, '*')) +
               "        Single bond-valence S=" + (has_neff ? F(sbv, 6, 3) : std::string(6, '*')));
  put(Lun, std::string(38, ' ') + "Valence: " + F(qi, 8, 3));
  put(Lun, std::string(41, ' ') + "Sums: " + F(b.bvs, 8, 3) + "(" + I(iround(s_bvs * 1000.0), 3) +
               ")");
  put(Lun, " Deviation from the Valence Sum Rule (r1,%dev):" + F(r1, 8, 3) + F(pdev, 8, 3));
  put(Lun, " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
  put(Lun, " Deviation from the Equal Valence Rule    (r2):" + F(r2, 8, 3));
  put(Lun, " {r2=<sij-<sij>>rms}");

  if (out.sum_open)
    put(out.lus, "    " + a4(ai.Label) + "    " + F(b.neff, 6, 2) + F(d_av, 8, 4) + "(" +
                     I(iround(s_dav * 1.0e4), 4) + ")" + F(dist, 14, 3) + F(qi, 12, 3) +
                     F(b.bvs, 12, 3) + "(" + I(iround(s_bvs * 1000.0), 3) + ")");

  sums.r1sq += r1 * r1;
  sums.a += std::fabs(r1) * w;
  sums.b += pdev * w;
  sums.c += r1 * r1 * w;
}

// 5. Each atom: its bonds, or the warning of an atom without any.
void list_atom(const Bvs_Atom_List_Type& A, const Coord_Table_Type& Table, int n, int i, double t,
               Bvs_Outputs& out, Instability_Sums& sums) {
  const Xtal_Atom_Type& ai = A.Atom[i - 1];
  write_atom_heading(ai, out.Lun);
  const Atom_Bonds b = sum_atom_bonds(A, Table, n, i, t, out.Lun);
  if (b.nb == 0) {
    put(out.Lun, "  => Warning!! atom: " + fixfmt::trimmed(fixfmt::pad(ai.Label, 10)) + " is non-coordinated");
    put(out.Lun, "     Increase the tolerance factor for ionic radii");
    return;
  }
  list_atom_sums(ai, b, out, sums);
}

// 6. Notes.
void write_notes(int Lun) {
  put(Lun, "");
  put(Lun, " => Lines concerning predicted average distances and single");
  put(Lun, "    bond-valence values, as well as the deviations from the");
  put(Lun, "    Equal Valence Rule,  apply only to those central atoms");
  put(Lun, "    having N coordination-atoms of the same chemical species. ");
  put(Lun, "    (The term 'single bond-valence' refers to the valence value");
  put(Lun, "    of a single bond for a regular polyhedron, so S=Valence/N)");
  put(Lun, "");
  put(Lun, "");
  put(Lun, " => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).");
  put(Lun, "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ");
  put(Lun, "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ");
  put(Lun, "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0");
  put(Lun, "");
}

// 7. Global instability indices (0 when there is nothing to divide by), in the listing and the
// summary, which is then closed.
void write_instability_indices(int n, double u, const Instability_Sums& sums, Bvs_Outputs& out) {
  const double old_gii = n > 0 ? 100.0 * std::sqrt(sums.r1sq / n) : 0.0;
  const double gii_a = u != 0.0 ? 100.0 * sums.a / u : 0.0;
  const double gii_b = u != 0.0 ? sums.b / u : 0.0;
  // The root is of the magnitude: a negative cell count or occupancy would make it NaN.
  const double gii_c = u != 0.0 ? 100.0 * std::sqrt(std::fabs(sums.c / u)) : 0.0;
  for (const std::string& l : index_lines(old_gii, gii_a, gii_b, gii_c)) {
    put(out.Lun, l);
    if (out.sum_open) put(out.lus, l);
  }
  file_units::flush(out.Lun);
  if (out.sum_open && file_units::close(out.lus) != 0 && !Bvs_Error) {
    Bvs_Error = true;
    Bvs_Error_Text = (" The summary file cannot be written: " + out.name + reason(out.lus)).substr(0, 150);
  }
}

void run_calc_bvs(Bvs_Atom_List_Type& A, const Coord_Table_Type& Table, int Lun, const int* N,
                  const std::vector<std::string>* Lines,
                  const std::optional<std::string>& Filecode) {
  Reset_Bvs_Error();
  // Atom records, coordination table and species tables shorter than the configuration (or
  // tables not set for it) would be read out of range: the call reports it instead.
  if (!detail::check_atom_array(A)) return;
  const int n = std::max(A.Num_Atoms, 0);
  if (!detail::check_coordination_table(Table, n)) return;
  if (n > 0 && !detail::check_species_tables(A)) return;

  const bool lines_given = N != nullptr && Lines != nullptr;
  write_heading(Lun, lines_given);
  if (lines_given) Set_Bvs_Pair_Params(A, *N, *Lines);
  const bool saved_error = Bvs_Error;
  const std::string saved_text = Bvs_Error_Text;

  list_pair_parameters(A, Lun);
  Bvs_Outputs out;
  out.Lun = Lun;
  open_summary(out, Filecode, saved_error);

  double t = A.Tol / 100.0;
  if (t <= 0.001) t = 0.2;
  Instability_Sums sums;
  for (int i = 1; i <= n; ++i) list_atom(A, Table, n, i, t, out, sums);

  write_notes(Lun);
  write_instability_indices(n, A.N_Atoms_UCell, sums, out);
  // An error of the parameter lines is the one reported.
  if (saved_error) {
    Bvs_Error = true;
    Bvs_Error_Text = saved_text;
  }
}

}  // namespace

void Calc_Bond_Valence(double d0, double B0, double d, double sd, double& s, double& ss) {
  s = std::exp((d0 - d) / B0);
  ss = s * sd / B0;
}

void Calc_BVS(Bvs_Atom_List_Type& A, int Lun,
              const std::optional<std::string>& Filecode) {
  run_calc_bvs(A, KSX_Structure_Geometry::Coord_Table, Lun, nullptr, nullptr, Filecode);
}

void Calc_BVS(Bvs_Atom_List_Type& A, int Lun, int N,
              const std::vector<std::string>& Lines, const std::optional<std::string>& Filecode) {
  run_calc_bvs(A, KSX_Structure_Geometry::Coord_Table, Lun, &N, &Lines, Filecode);
}

}  // namespace KSX_Bond_Valence
