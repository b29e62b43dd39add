// KSX_Reflections_Utilities: reflection records and lists, reflection relations under a space
// group (equivalence, absence, multiplicity, equivalents), reciprocal asymmetric units, the
// generation of reflection lists between two limits of sin(theta)/lambda, the report of the
// reflection conditions of a group and the reflection-list report.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"

namespace KSX_Reflections_Utilities {

using Cell_Type = KSX_Crystal_Metrics::Cell_Type;
using SpaceGroup_Type = KSX_Crystallographic_Symmetry::SpaceGroup_Type;
using SymOp_Type = KSX_Crystallographic_Symmetry::SymOp_Type;

// ---- Records and module state ----

// One reflection with its observed and calculated structure factor.
struct Refl_Type {
  std::array<int, 3> hkl{};
  int mult = 0;
  double fobs = 0.0;
  double fcalc = 0.0;
  double sfobs = 0.0;
  double stl = 0.0;  // sin(theta)/lambda, 1/Angstrom
  double aux1 = 0.0;
  double phase = 0.0;  // degrees
  double f_real = 0.0;
  double f_imag = 0.0;
  double aux2 = 0.0;
  double aux3 = 0.0;
};

// A reflection list owned by the caller. Reflection i (1-based) is (*refl)[i-1]; refl is absent
// in a fresh list. A valid list has either no array or exactly nref records.
struct Refl_List_Type {
  int nref = 0;
  std::optional<std::vector<Refl_Type>> refl;
};

// The short record of the unique generators.
struct Refl_Short_Type {
  std::array<int, 3> hkl{};
  int mult = 0;
  double stl = 0.0;
};

// Module error state (text at most 150 characters), cleared only by init_err_refl.
inline bool Refl_Error = false;
inline std::string Refl_Error_Text;

void init_err_refl();

// Releases the list's array and resets it; with N >= 1 it then holds N zeroed records (nref = N
// is stored also for N < 1, without an array).
void init_reflist(Refl_List_Type& Reflex, std::optional<int> N = std::nullopt);

// ---- end Records and module state ----

// ---- Reflection relations under symmetry ----

std::array<int, 3> hr_i(const std::array<int, 3>& h, const std::array<std::array<int, 3>, 3>& R);
std::array<double, 3> hr_r(const std::array<double, 3>& h,
                           const std::array<std::array<int, 3>, 3>& R);
// sin(theta)/lambda = 0.5 sqrt(h GR h).
double hs_i(const std::array<int, 3>& h, const Cell_Type& Cell);
double hs_r(const std::array<double, 3>& h, const Cell_Type& Cell);
bool hkl_equali(const std::array<int, 3>& h, const std::array<int, 3>& k);
bool hkl_equalr(const std::array<double, 3>& h, const std::array<double, 3>& k);
// k = h R, or k = -h R with friedel true, for some operator of the extended set (the reduced
// set and, in a centric group, its inverted copies).
bool hkl_equivi(const std::array<int, 3>& h, const std::array<int, 3>& k, const SpaceGroup_Type& Grp,
                std::optional<bool> friedel = std::nullopt);
bool hkl_equivr(const std::array<double, 3>& h, const std::array<double, 3>& k,
                const SpaceGroup_Type& Grp, std::optional<bool> friedel = std::nullopt);
// Systematic absence under the full operator list (centring translations included).
bool hkl_absenti(const std::array<int, 3>& h, const SpaceGroup_Type& Grp);
bool hkl_absentr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp);
// Number of reflections equivalent to h (h included); with friedel true, or in a centrosymmetric
// group, h and -h belong to the same class.
int hkl_multi(const std::array<int, 3>& h, const SpaceGroup_Type& Grp, bool friedel);
int hkl_multr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp, bool friedel);
// The equivalents of h: n of them in list[0 .. n-1]; list is resized to 2 NumOps entries (at
// least one), entries beyond n zero.
void hkl_equiv_listi(const std::array<int, 3>& h, const SpaceGroup_Type& Grp, bool friedel, int& n,
                     std::vector<std::array<int, 3>>& list);
void hkl_equiv_listr(const std::array<double, 3>& h, const SpaceGroup_Type& Grp, bool friedel,
                     int& n, std::vector<std::array<double, 3>>& list);
// Unit Cartesian vector along the reciprocal vector h.
std::array<double, 3> unit_cart_hkli(const std::array<int, 3>& h, const Cell_Type& Cell);
std::array<double, 3> unit_cart_hklr(const std::array<double, 3>& h, const Cell_Type& Cell);
// k = h R and the phase (degrees) carried by the operator: mod(phase - 360 h t + 3600, 360).
void hkl_rpi(const std::array<int, 3>& h, double phase, const SymOp_Type& Op, std::array<int, 3>& k,
             double& phase_out);
void hkl_rpr(const std::array<double, 3>& h, double phase, const SymOp_Type& Op,
             std::array<double, 3>& k, double& phase_out);
// Capacity estimate for the reflections between s_min and s_max (sin(theta)/lambda) of a cell of
// volume V; with m, for the unique reflections of a group of general multiplicity m.
int get_maxnumref(double s_max, double V, std::optional<double> s_min = std::nullopt,
                  std::optional<int> m = std::nullopt);

// ---- end Reflection relations under symmetry ----

// ---- Reciprocal asymmetric units ----

// The sign-normalised h when it lies in the asymmetric unit of the group's Laue class,
// otherwise (0, 0, 0).
std::array<int, 3> asu_hkl(const std::array<int, 3>& h, const SpaceGroup_Type& Grp);
// The equivalent of h that lies in the asymmetric unit.
std::array<int, 3> get_hequiv_asu(const std::array<int, 3>& h, const SpaceGroup_Type& Grp);
// Two lines stating the unit's rule on Lun (6 when absent); an unknown Laue class sets
// Refl_Error (" SpaceGroup Laue Wrong") and writes nothing.
void write_asu(const SpaceGroup_Type& Grp, std::optional<int> Lun = std::nullopt);

std::array<int, 3> asu_hkl_triclinic(const std::array<int, 3>& h);
std::array<int, 3> asu_hkl_monoclinic(const std::array<int, 3>& h,
                                      std::optional<std::string_view> axis = std::nullopt);
std::array<int, 3> asu_hkl_orthorhombic(const std::array<int, 3>& h);
std::array<int, 3> asu_hkl_tetragonal(const std::array<int, 3>& h, std::string_view laue);
std::array<int, 3> asu_hkl_trigonal(const std::array<int, 3>& h, std::string_view laue);
std::array<int, 3> asu_hkl_hexagonal(const std::array<int, 3>& h, std::string_view laue);
std::array<int, 3> asu_hkl_cubic(const std::array<int, 3>& h, std::string_view laue);

// ---- end Reciprocal asymmetric units ----

// ---- Reflection generation ----

// Unique reflections, one per class of equivalents, in scan order; the capacity is the length
// of Reflex. A full array stops the scan with count equal to the capacity.
void hkl_gen(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel, double limit1,
             double limit2, int& count, std::span<Refl_Short_Type> Reflex);
// The same ordered by sin(theta)/lambda unless unsorted is true; kind "r" or "R" makes the
// limits d-spacings.
void hkl_uni_reflect(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                     double limit1, double limit2, std::string_view kind, int& count,
                     std::span<Refl_Short_Type> Reflex, std::optional<bool> unsorted = std::nullopt);
void hkl_uni_reflection(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                        double limit1, double limit2, std::string_view kind, int& count,
                        std::span<Refl_Type> Reflex, std::optional<bool> unsorted = std::nullopt);
void hkl_uni_refllist(const Cell_Type& Cell, const SpaceGroup_Type& Grp, bool friedel,
                      double limit1, double limit2, std::string_view kind, int max_ref,
                      Refl_List_Type& Reflex, std::optional<bool> unsorted = std::nullopt);
// Every present reflection between s_min and s_max, equivalents included. order names the
// fastest, middle and slowest index (default 3, 2, 1); limits[i] = {lower, upper} of index i+1.
void hkl_gen_sxtal_reflection(const Cell_Type& Cell, const SpaceGroup_Type& Grp, double s_min,
                              double s_max, int& count, std::span<Refl_Short_Type> Reflex,
                              std::optional<std::array<int, 3>> order = std::nullopt,
                              std::optional<std::array<std::array<int, 2>, 3>> limits = std::nullopt);
void hkl_gen_sxtal_list(const Cell_Type& Cell, const SpaceGroup_Type& Grp, double s_min,
                        double s_max, int& count, Refl_List_Type& Reflex,
                        std::optional<std::array<int, 3>> order = std::nullopt,
                        std::optional<std::array<std::array<int, 2>, 3>> limits = std::nullopt);

// ---- end Reflection generation ----

// ---- Reflection conditions ----

// The 58 condition texts (row r in Refl_Cond_Text[r-1], 80 characters kept by their
// trimmed content), empty until
// init_ref_cond fills them; Refl_Cond_Ready records that a search entry point has called it.
// None of these routines touches the module error state, except search_extinctions_file for an
// array of lines too small.
inline std::array<std::string, 58> Refl_Cond_Text;
inline bool Refl_Cond_Ready = false;

// Fills (again) all 58 rows of Refl_Cond_Text.
void init_ref_cond();
// Each writes its section of the report on Lun; without Lun nothing happens.
void integral_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun = std::nullopt);
void glide_planes_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun = std::nullopt);
void screw_axis_conditions(const SpaceGroup_Type& Grp, std::optional<int> Lun = std::nullopt);
void search_extinctions_iunit(const SpaceGroup_Type& Grp, int Lun);
// The report as lines (trailing blanks removed, each cut to Line_Length when given) in
// Lines[0 .. NLines-1]; the other elements are blank. Lines keeps its size; a report longer than
// Lines stores what fits and sets Refl_Error.
void search_extinctions_file(const SpaceGroup_Type& Grp, int& NLines, std::vector<std::string>& Lines,
                             std::optional<std::size_t> Line_Length = std::nullopt);

// ---- end Reflection conditions ----

// ---- Reflection-list report ----

// The list as a text table on Lun (6 when absent); Mode "NUC"/"nuc" selects the neutron title.
// A count beyond the stored records sets Refl_Error and writes nothing.
void write_reflist_info(const Refl_List_Type& Reflex, std::optional<int> Lun = std::nullopt,
                        std::optional<std::string_view> Mode = std::nullopt);

// ---- end Reflection-list report ----

}  // namespace KSX_Reflections_Utilities
