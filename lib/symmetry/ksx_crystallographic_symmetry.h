// KSX_Crystallographic_Symmetry: symmetry operators and space groups: operator texts and their
// algebra, lattices and centring, Laue classes, point groups and crystal systems, the
// construction of a space group from a number, a Hermann-Mauguin or Hall symbol, generators or a
// full operator list, orbits and Wyckoff positions, setting changes, reports and binary records.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "math/ksx_array.h"

namespace KSX_Crystallographic_Symmetry {

// ---- Records, error state and operators ----
// Operators act on fractional coordinates: the image of x is Rotation x + Translation.
// Rotation[i][j] is element (i+1, j+1); files store the nine elements column by column.
struct SymOp_Type {
  std::array<std::array<int, 3>, 3> Rotation{};
  std::array<double, 3> Translation{};
};

// One special orbit of a group. Texts hold their trimmed content within the widths 6 (Site)
// and 40 (Representative, Positions).
struct Wyckoff_Orbit_Type {
  int Multiplicity = 0;    // positions in the whole cell: Num_Positions x Num_Lattice
  std::string Site;        // site label, left blank by Set_SpaceGroup
  int Num_Positions = 0;   // positions in use, at most 48
  std::string Representative;
  std::array<std::string, 48> Positions{};  // positions no centring translation relates
};

struct Wyckoff_Type {
  int Num_Orbits = 0;  // at most 26
  std::array<Wyckoff_Orbit_Type, 26> Orbits{};
};

// A space group. Texts hold their trimmed content within the widths 20 (HM_Symbol),
// 16 (Hall_Symbol), 12 (Crystal_System), 5 (Laue, Point_Group, Info), 80 (Setting, Centre),
// 1 (Lattice_Letter), 2 (Lattice_Symbol), 51 (Bravais) and 40 (Op_Texts).
// Operator order: Ops[0 .. Num_Ops-1] the reduced set (identity first); for Centred 0 or 2 the
// inversion copies of those; then one block per centring translation Lattice_Trans[1 .. 3].
struct SpaceGroup_Type {
  int Number = 0;
  std::string HM_Symbol = "unknown";
  std::string Hall_Symbol = "unknown";
  std::string Crystal_System = "unknown";
  std::string Laue = "?";
  std::string Point_Group = "?";
  std::string Info = "?";
  std::string Setting = "?";
  bool Hexagonal = false;
  std::string Lattice_Letter = "?";
  std::string Lattice_Symbol = "?";
  int Num_Lattice = 0;
  std::array<std::array<double, 3>, 12> Lattice_Trans{};  // [k] = centring translation k+1
  std::string Bravais = "?";
  std::string Centre = "?";
  int Centred = -1;  // 0 centric (-1 off the origin), 1 acentric, 2 centric (-1 at origin)
  std::array<double, 3> Centre_Coord{};
  int Num_Ops = 0;
  int Multiplicity = 0;
  int Num_Gen = 0;
  std::array<SymOp_Type, 192> Ops{};
  std::array<std::string, 192> Op_Texts = [] {
    std::array<std::string, 192> t;
    t.fill("?");
    return t;
  }();
  Wyckoff_Type Wyckoff{};
  std::array<std::array<double, 2>, 3> Asym_Unit{};  // [i][0] lower, [i][1] upper limit of x,y,z
};

// Operators of the group without its centring copies, Ops[0 .. n-1]: the reduced set and, for
// a centric group, its inverted copies, whether the centre lies at the origin (Centred 2) or
// away from it (Centred 0). A full list kept as given (Multiplicity equal to Num_Ops) is not
// doubled; n never exceeds the operators in use or the record.
inline int num_primitive_ops(const SpaceGroup_Type& SpG) {
  int n = SpG.Num_Ops > 0 ? SpG.Num_Ops : 0;
  if (SpG.Centred == 0 || SpG.Centred == 2) n *= 2;
  if (SpG.Multiplicity > 0 && n > SpG.Multiplicity) n = SpG.Multiplicity;
  const int held = static_cast<int>(SpG.Ops.size());
  return n < held ? n : held;
}

// Module error state, one copy per program.
inline bool Symm_Error = false;
inline std::string Symm_Error_Text;  // at most 150 characters

// Clears the module error state.
void init_err_symm();

// Hexagonal-axes flag of the group that Set_SpaceGroup built last (false at program start):
// write_sym, get_seitz, get_seitz_symbol, get_symel and get_symkov choose their table of
// rotations by it, so they describe operators of the group built last.
inline bool Work_Hexagonal = false;
// The same flag under its other name.
inline bool& hexa_axes_flag = Work_Hexagonal;

// The working lattice of the module, set by latsym and overwritten by every call: the letter of
// the last decoded symbol (upper case when recognised), its index (1 P 2 A 3 B 4 C 5 I 6 R 7 F
// 8 Z), the number of centring translations (null one included, 1 to 12) and the translations
// (Work_Lattice_Trans[k-1] = translation k, the first always null). Only the first
// Work_Num_Lattice translations are meaningful: latsym does not clear the others, which keep what
// an earlier call put there. A failed call leaves the index as it was.
inline std::string Work_Lattice_Letter;
inline int Work_Lattice_Index = 0;
inline int Work_Num_Lattice = 1;
inline std::array<std::array<double, 3>, 12> Work_Lattice_Trans{};

// A copy of the working lattice. The interpreters return the one they leave after latsym;
// Set_SpaceGroup copies it into the group record.
struct Work_Lattice_Type {
  std::string Work_Lattice_Letter;
  int Work_Lattice_Index = 0;
  int Work_Num_Lattice = 1;
  std::array<std::array<double, 3>, 12> Work_Lattice_Trans{};
};
// The working lattice as it stands now.
Work_Lattice_Type work_lattice();

// The centring translations in use (the null one first) of a group or a decoded lattice, as
// lattice_trans reads them for a Z lattice.
inline std::span<const std::array<double, 3>> lattice_translations(const SpaceGroup_Type& SpG) {
  const int n = SpG.Num_Lattice < 0 ? 0 : (SpG.Num_Lattice > 12 ? 12 : SpG.Num_Lattice);
  return {SpG.Lattice_Trans.data(), static_cast<std::size_t>(n)};
}
inline std::span<const std::array<double, 3>> lattice_translations(const Work_Lattice_Type& L) {
  const int n = L.Work_Num_Lattice < 0 ? 0 : (L.Work_Num_Lattice > 12 ? 12 : L.Work_Num_Lattice);
  return {L.Work_Lattice_Trans.data(), static_cast<std::size_t>(n)};
}

// R x + t, no reduction into the cell.
std::array<double, 3> applyso(const SymOp_Type& Op, const std::array<double, 3>& x);
// Same rotation and translations within 0.0002 (not reduced).
bool equal_symop(const SymOp_Type& Op1, const SymOp_Type& Op2);
// Same rotation and t1 - t2 a lattice translation of the one-letter lattice type Lat.
// Lattice_Trans: the centring translations of a Z lattice (the null one first), see lattice_trans.
bool equiv_symop(const SymOp_Type& Op1, const SymOp_Type& Op2, std::string_view Lat,
                 std::span<const std::array<double, 3>> Lattice_Trans = {});
// Op1 after Op2: rotation R1 R2, translation R1 t2 + t1, not reduced.
SymOp_Type product_symop(const SymOp_Type& Op1, const SymOp_Type& Op2);
// The same product with its translation reduced into [0, 1) unless Modlat is given and false.
SymOp_Type sym_prod(const SymOp_Type& Op1, const SymOp_Type& Op2,
                    std::optional<bool> Modlat = std::nullopt);

// Parses an operator text such as "x,y+1/2,-z" or "-2x+y,-x-y,z" from the 1-based position
// Istart. Rot is always written; Tr only when given. With Check (the default) a rotation of
// determinant 0 is an error. Clears the error state first; errors leave what was parsed.
void read_xsym(std::string_view Text, int Istart, std::array<std::array<int, 3>, 3>& Rot,
               std::array<double, 3>* Tr = nullptr, bool Check = true);
void read_xsym(std::string_view Text, int Istart, std::array<std::array<int, 3>, 3>& Rot,
               std::array<double, 3>& Tr, bool Check = true);

// Operator text of a real rotation (e.g. "-x,y+1/2,-z", "x/2", "3x/2"), cut to Text_Length.
void get_symsymbr(const std::array<std::array<double, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::string& Text, std::size_t Text_Length = 40);

// Whether v is a lattice translation of lattice type Lat (A B C I R F in either case, Z upper
// case only; P and anything else: integral vectors only). For Z the centring translations are
// Lattice_Trans[1 ..] (entry 0 the null one), normally lattice_translations() of the group in
// question; none given: those of the working lattice latsym last decoded.
bool lattice_trans(const std::array<double, 3>& v, std::string_view Lat,
                   std::span<const std::array<double, 3>> Lattice_Trans = {});

// Reduces the first n vectors into [0, 1); m (when given) becomes 2 - k.
void mod_trans(int n, int k, std::span<std::array<double, 3>> Vectors, int* m = nullptr);

// Conventional lattice letter (P A B C I R F) of the first n centring vectors.
void max_conv_lattice_type(int n, std::span<const std::array<double, 3>> Vectors,
                           std::string& Letter);

// Decodes a symmetry code "_N" or "_N.pqr" into N and the lattice translation Tr.
void read_symtrans_code(std::string_view Code, int& N, std::array<double, 3>& Tr);

// "( 1/2, 0, 1/4)" for an origin shift.
void get_transl_symbol(const std::array<double, 3>& Tr, std::string& Text);
// "(0,0,1/2; a,b,c)" for a change of setting Mat with origin shift Tr.
void get_trasfm_symbol(const std::array<std::array<int, 3>, 3>& Mat, const std::array<double, 3>& Tr,
                       std::string& Text);

// Binary record of a group on a unit opened for stream access. The reader sets Ok false on a
// failed read or on a count that does not fit the record, keeping what it read so far.
void read_bin_spacegroup(SpaceGroup_Type& SpG, int Unit, bool& Ok);

// True when both multiplicities are non-zero and equal and every operator text of SpG1 is
// among those of SpG2.
bool spgr_equal(const SpaceGroup_Type& SpG1, const SpaceGroup_Type& SpG2);
// ---- end Records, error state and operators ----

// ---- Lattices, Laue classes, point groups and crystal systems ----
// The 36 proper rotations that searchop looks up: [0..23] those of m-3m on cubic axes,
// [24..35] those of 6/mmm on hexagonal axes (table entry k is Rotation_Tables[k-1]).
extern const std::array<std::array<std::array<int, 3>, 3>, 36> Rotation_Tables;

// Index (1-16) of a Laue-class symbol ("m3" and "m3m" give 13 and 14), 0 when absent.
int get_laue_num(std::string_view Symbol);
// The N-th Laue-class symbol; N outside 1-16 is an error and leaves Symbol unchanged.
void get_laue_str(int N, std::string& Symbol);
// Index (1-39) of a point-group symbol, 0 when absent.
int get_pointgroup_num(std::string_view Symbol);
// The N-th point-group symbol; N outside 1-39 is an error and leaves Symbol unchanged.
void get_pointgroup_str(int N, std::string& Symbol);

// Order of an integer rotation from trace and determinant, negative for improper ones
// (-1 inversion, -2 mirror); 0 when it is not crystallographic.
int axes_rotation(const std::array<std::array<int, 3>, 3>& R);
// Isym = +k when R is table entry k, -k when R is minus entry k (k in I1..I2); 0 and an error
// when neither.
void searchop(const std::array<std::array<int, 3>, 3>& R, int I1, int I2, int& Isym);
// Laue class and point group of a group from Ops[0 .. Num_Ops-1], Centred and Hexagonal. A
// reduced set or a full list (centring copies, inversion) gives the same answer; symbols that
// depend on the setting (-4m2 / -42m, 321 / 312, ...) follow the operators' own cell axes.
void get_laue_pg(const SpaceGroup_Type& SpG, std::string& Laue, std::string& PG);

// Decodes a lattice symbol (only its first letter other than "-" and blank counts) into the
// working lattice. Z needs both the number of vectors and the vectors; vectors beyond the
// eleventh are ignored. Clears the error state first. On an error the working lattice holds the
// null translation alone and the letter as found; its index keeps its previous value.
void latsym(
    std::string_view Symbol, std::optional<int> Num_Vectors = std::nullopt,
    std::optional<std::span<const std::array<double, 3>>> Centring_Vectors = std::nullopt);

// Lattice letter (P A B C I R F Z) of the first L centring vectors of Latc, each classified by
// its twelfths as written (not reduced into the cell); four or more vectors give Z, none P.
// I or R beside another centring gives Z.
void get_lattice_type(int L, std::span<const std::array<double, 3>> Latc, std::string& Letter);
// Completes the first L centring vectors of Latc with their multiples and combinations reduced
// into [0, 1), new ones appended in order; the capacity is Latc.size().
void get_centring_vectors(int& L, std::span<std::array<double, 3>> Latc);
// True when Op differs from each of List[0 .. n-1] (translations not reduced).
bool is_new_op(const SymOp_Type& Op, int n, std::span<const SymOp_Type> List);

// Crystal system (1 triclinic .. 7 cubic) and family letter (a m o t h c) of n rotations or
// operator texts (a reduced set, or a full list holding the inversion). Clears the error state
// first; on an error both outputs are left unchanged.
void get_crystal_system_r_op(int n, std::span<const std::array<std::array<int, 3>, 3>> R,
                             int& Index, std::string& Letter);
void get_crystal_system_r_st(int n, std::span<const std::string> Texts, int& Index,
                             std::string& Letter);
void get_crystal_system(int n, std::span<const std::array<std::array<int, 3>, 3>> R, int& Index,
                        std::string& Letter);
void get_crystal_system(int n, std::span<const std::string> Texts, int& Index,
                        std::string& Letter);
// ---- end Lattices, Laue classes, point groups and crystal systems ----

// ---- Operator texts, binary record, operator lines and symmetry codes ----
// Operator text of an integer rotation and a translation ("x,y,z", "-y,x-y,z+1/3"), cut to
// Text_Length before the blanks of the fraction fields are removed.
void get_symsymbi(const std::array<std::array<int, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::string& Text, std::size_t Text_Length = 40);
// The inverse operator; a singular rotation sets the error state and gives zeros.
void inverse_symm(const std::array<std::array<int, 3>, 3>& Rot, const std::array<double, 3>& Tr,
                  std::array<std::array<int, 3>, 3>& Rot_Inv, std::array<double, 3>& Tr_Inv);

// Product of two operator texts (Op2 acts first), its translation reduced into [0, 1) unless
// Modlat is given and false.
void sym_prod_st(std::string_view Op1, std::string_view Op2, std::string& Result,
                 std::optional<bool> Modlat = std::nullopt);

// Writes the binary record of a group (the form read_bin_spacegroup reads).
void write_bin_spacegroup(const SpaceGroup_Type& SpG, int Unit);

// Writes the listing line of operator N (and, with Magnetic, the moment line with Phase) to
// Unit; a rotation not in the table of the axes (hexagonal when hexa_axes_flag, left by the last
// group set up, cubic otherwise) sets the error state.
void write_sym(int Unit, int N, const std::array<std::array<int, 3>, 3>& Rot,
               const std::array<double, 3>& Tr, double Phase, bool Magnetic);
// Symmetry code "_N" or "_N.pqr" of operator N with lattice translation Tr; blank for operator
// 1 without translation and for N < 1. Cut to Code_Length.
void write_symtrans_code(int N, const std::array<double, 3>& Tr, std::string& Code,
                         std::size_t Code_Length = 80);
// ---- end Operator texts, binary record, operator lines and symmetry codes ----

// ---- Space-group construction and orbits ----
// Hermann-Mauguin interpreter and its character tests. A symbol grid cell G(d, p) is
// Grid[d-1][p-1]: d the symmetry direction (term) 1-3, p the position in the term 1-4.
using hm_symbol_grid = std::array<std::array<char, 4>, 3>;

// Whether the text (trailing blanks aside) is one of "1".."6" (is_axis), one of "A" "B" "C"
// "D" "M" "N" (is_plane), one of x X y Y z Z (is_xyz); is_digit: whether it occurs within
// "0123456789" (so a blank, or an empty text, is not a digit).
bool is_axis(std::string_view ch);
bool is_plane(std::string_view ch);
bool is_digit(std::string_view ch);
bool is_xyz(std::string_view ch);
// True when some rotation 2..n has a first or second column whose absolute values add up to
// more than 1 (rotations referred to hexagonal axes); false for n < 2.
bool is_hexa(int n, std::span<const std::array<std::array<int, 3>, 3>> R);
// Grammar check of a split Hermann-Mauguin symbol; clears the error state first and sets it at
// the first violation.
void check_symbol_hm(const hm_symbol_grid& G);
// Reduced operators of a Hermann-Mauguin symbol ("P 21/c", "F d -3 m"): crystal system 1-7,
// centrosymmetry code (1 acentric, 2 inversion at the origin), lattice index (1 P 2 A 3 B 4 C
// 5 I 6 R 7 F), their number N (at most 24, written into Rot/Tr[0 .. N-1], translations in
// [0, 1)) and the lattice symbol ("mP", "cF"); returns the lattice decoded by latsym (the
// default lattice when the symbol fails before its lattice is known).
Work_Lattice_Type get_so_from_hms(int& Crystal_System, int& Centred, int& Lattice, int& N,
                     std::span<std::array<std::array<int, 3>, 3>> Rot,
                     std::span<std::array<double, 3>> Tr, std::string& Lattice_Symbol,
                     std::string_view Symbol);

// Reduced operators of a Hall symbol ("-P 2ybc", "P 31 2c (0 0 1)"): crystal system 1-7,
// centrosymmetry code (0 inversion off the origin at Centre_Coord, 1 acentric, 2 at the origin),
// lattice index IBRAVL (1 P .. 7 F), Num_Ops operators (at most 24) in Rotations/Translations,
// the lattice symbol and the number of rotation terms read; returns the lattice of the symbol
// (the default lattice on a failure).
Work_Lattice_Type get_so_from_hall(int& System_Num, int& Centred, int& IBRAVL, int& Num_Ops,
                      std::span<std::array<std::array<int, 3>, 3>> Rotations,
                      std::span<std::array<double, 3>> Translations, std::string& Lattice_Symbol,
                      std::array<double, 3>& Centre_Coord, int& Num_Gen, std::string_view Hall);

// Completes the group of the N generators in Rot/Tr (at least 24 slots). On return N is the
// number of reduced operators (identity first), Lattice the lattice index (1 P .. 8 Z),
// Centric the centrosymmetry code with Centre, Num_Gen the generators left once lattice
// translations and inversions are taken out, Letter_Text the lattice letter.
// Letter_Text_Length is the length of the caller's letter field (0: no room for the letter).
// A lattice translation that the generators imply without stating it joins the lattice.
// Clears the error state first. Returns the lattice handed to latsym (the default lattice when
// the routine stops before that).
Work_Lattice_Type get_so_from_gener(int& System, int& Centric, int& Lattice, int& N,
                       std::span<std::array<std::array<int, 3>, 3>> Rot,
                       std::span<std::array<double, 3>> Tr, std::string& Lattice_Symbol,
                       std::array<double, 3>& Centre, int& Num_Gen, std::string& Letter_Text,
                       std::size_t Letter_Text_Length = 1);
// Classifies a complete list of N operators (left unchanged): lattice, centrosymmetry, crystal
// system; Letter receives the lattice letter. Returns the lattice decoded by latsym.
Work_Lattice_Type get_so_from_fix(int& System, int& Centric, int& Lattice, int N,
                     std::span<const std::array<std::array<int, 3>, 3>> Rot,
                     std::span<const std::array<double, 3>> Tr, std::string& Lattice_Symbol,
                     std::array<double, 3>& Centre, std::string& Letter);

// One entry of the integer operator table of the Hall and generator interpreters: the
// rotation and the translation in twelfths of the cell edges (0 to 11).
struct twelfths_op {
  std::array<std::array<int, 3>, 3> rot{};
  std::array<int, 3> tr{};
};
// Completes table (entry 0 the identity, entries 1 .. ngen the generators) by powers and
// products modulo the centring of lattice letter Lat (P A B C I R F; Z with its non-null
// centring vectors z_vectors in twelfths). False with the error state set when the table
// would grow beyond 24 entries. Shared by get_so_from_hall and get_so_from_gener.
// With implied given, an operator whose rotation is in the table already but whose translation
// differs from that entry's by more than a centring vector ends the completion: false, the
// error state untouched, and the pure translation between the two in *implied.
bool complete_twelfths_table(std::vector<twelfths_op>& table, int ngen, char Lat,
                             std::span<const std::array<int, 3>> z_vectors,
                             std::optional<std::array<int, 3>>* implied = nullptr);
// Keeps one operator of each pair g, inversion * g of a completed table that contains an
// inversion, in table order (the inversion itself dropped), and returns the inversion's
// translation in twelfths; the table is left as it is and nullopt returned when it holds none.
std::optional<std::array<int, 3>> split_inversion_cosets(std::vector<twelfths_op>& table);

// Builds SpG from a number, a Hermann-Mauguin symbol (an optional ":" suffix such as ":1" or
// ":R"), a Hall symbol, or from operator texts Gen[0 .. Ngen-1] (at most 48): generators
// (Mode "GEN", or no Mode when the symbol is not recognised) or the full list (Mode "FIX").
// Mode ("HMS", "ITC", "HAL", "GEN", "FIX", case-blind) forces the interpretation; Use_Hall
// builds a tabulated Hermann-Mauguin symbol from its Hall symbol. The result is in SpG, the
// outcome in Symm_Error / Symm_Error_Text.
void Set_SpaceGroup(std::string_view Symbol, SpaceGroup_Type& SpG,
                    const std::vector<std::string>* Gen = nullptr,
                    std::optional<int> Ngen = std::nullopt,
                    std::optional<std::string_view> Mode = std::nullopt, bool Use_Hall = false);

// Orbits of a position X under a built group. Orb[k] is point k+1 (point 1 is X, the others
// reduced into [0, 1)); vectors that are too small are enlarged to SpG.Multiplicity entries.
// Multiplicity of X in the conventional cell, and its site-occupancy factor.
int get_multip_pos(const std::array<double, 3>& X, const SpaceGroup_Type& SpG);
double get_occ_site(const std::array<double, 3>& X, const SpaceGroup_Type& SpG);
// The orbit of X; Ptr[k] the operator number (1-based) that gave point k+1. Prim: centring-
// related points count as one; Shift: coordinates of 0.5 or more are lowered by 1.
void get_orbit(const std::array<double, 3>& X, const SpaceGroup_Type& SpG, int& Mult,
               std::vector<std::array<double, 3>>& Orb, std::vector<int>* Ptr = nullptr,
               bool Prim = false, bool Shift = false);
// Operators (1-based numbers Ptr[0 .. Order-1]) that leave X in place, with the lattice
// translations Atr such that R X + t + Atr = X; ordered by translation, then by operator.
void get_stabilizer(const std::array<double, 3>& X, const SpaceGroup_Type& SpG, int& Order,
                    std::vector<int>& Ptr, std::vector<std::array<double, 3>>& Atr);
// Splits the orbit of X into sub-orbits under the subgroup of operator numbers Ptr (ended by a
// 0 or by the end of the list): Ind[k] is the sub-orbit (1, 2, ...) of point k+1. Conv:
// centring-related points stay distinct.
void get_suborbits(const std::array<double, 3>& X, const SpaceGroup_Type& SpG,
                   const std::vector<int>& Ptr, int& Mult,
                   std::vector<std::array<double, 3>>& Orb, std::vector<int>& Ind,
                   bool Conv = false);
// ---- end Space-group construction and orbits ----

// ---- Further symmetry services ----
// Hall symbol of a group derived from its operators Ops[0 .. Num_Ops-1] (a reduced set, or a
// full list whose repeated rotations are passed over), Centred, Centre_Coord and
// Lattice_Letter. Hall_Symbol is always written (one blank in front when the symbol does not
// begin with "-" and the field has room); when the symbol is that of a tabulated setting (the
// centring translates of the operators and tabulated origin shifts are tried), Number,
// HM_Symbol, Laue, Point_Group, Info and Asym_Unit are taken from the setting. The table of
// settings must be loaded (Set_SpaceGroup loads it). Hall receives the symbol. Clears the
// error state first; " Error in generators" when no symbol can be written.
void get_hallsymb_from_gener(SpaceGroup_Type& SpG, std::string* Hall = nullptr);

// Magnetic operator text such as "msym u,-v,w,-1" or "-w,u,v, 1": Rot the action on the moment
// components u, v, w; Phase the time-reversal sign after the last comma (0 when unreadable).
// With Check a singular Rot is an error. Clears the error state first.
void read_msymm(std::string_view Text, std::array<std::array<int, 3>, 3>& Rot, int& Phase,
                bool Check = false);

// Multiplication table of a group: Table(i, j) = k when Ops(i) Ops(j) equals Ops(k) up to a
// centring translation, over the operators of the primitive part (Num_Ops, twice that when
// centric); with Full over all Multiplicity operators up to integer translations. A table
// smaller than that is replaced by one of the needed size. Entries left 0 and the error state
// set when a product is not found.
void set_spg_mult_table(const SpaceGroup_Type& SpG, ksx::Matrix<int>& Table, bool Full = false);

// Seitz symbol {R|t} of point operation N (cubic numbering 1-48, or hexagonal 1-24 when
// Work_Hexagonal), e.g. "{-x,-y, z|  0   0  1/2}"; translation components that are no
// tabulated fraction are left out. An N outside the table gives a blank text.
void get_seitz(int N, const std::array<double, 3>& T, std::string& Text);
// (symbol|t) of point operation N, e.g. "(4z-1|0,0,1/4)", with "'" appended when Inv is -1.
void get_seitz_symbol(int N, int Inv, const std::array<double, 3>& T, std::string& Text);
// "a'=a+b, b'=-a+b, c'=c  -> Origin: (0,0,1/2)" for the setting matrix Mat (rows the new basis
// vectors; columns when Code begins with "it" or "IT") and origin shift Origin, cut to
// Text_Length.
void get_setting_info(const std::array<std::array<double, 3>, 3>& Mat,
                      const std::array<double, 3>& Origin, std::string& Text,
                      std::optional<std::string_view> Code = std::nullopt,
                      std::size_t Text_Length = 80);
// "(x,y,z;u,v,w)": the action of a magnetic operator on positions and on the moment.
void get_shubnikov_operator_symbol(const std::array<std::array<int, 3>, 3>& Rot,
                                   const std::array<std::array<int, 3>, 3>& Mag_Rot,
                                   const std::array<double, 3>& T, std::string& Text);

// Texts of a rotation found in Rotation_Tables (the error state is set and Text blank when it
// is not there): decodmatmag the image of a vector, "(-Mx,-My, Mz)"; get_symel the element
// symbol, "  2 ( 0, 0, z)"; get_symkov the symbol and its label, "  2 ( 0, 0, z) ->  h4".
// get_symel and get_symkov search the hexagonal entries when Work_Hexagonal, the cubic ones
// otherwise.
void decodmatmag(const std::array<std::array<int, 3>, 3>& R, std::string& Text);
void get_symel(const std::array<std::array<int, 3>, 3>& R, std::string& Text);
void get_symkov(const std::array<std::array<int, 3>, 3>& R, std::string& Text);

// Translationengleiche subgroups of SpG generated by at most two of its operators, with and
// without the inversion, each built by Set_SpaceGroup and named by get_hallsymb_from_gener.
// SubG.size() bounds the number stored; Nsg receives the number stored.
void get_t_subgroups(const SpaceGroup_Type& SpG, std::vector<SpaceGroup_Type>& SubG, int& Nsg);

// Rewrites the operators of SpG from the convention From to the convention To ("IT", "ML",
// "KO", "BC", "ZA", either case) through the setting-equivalence table; Setting records the
// change. Text1 receives the last table text used, Text2 an operator text of the working
// transformation. Errors: " Blank Option", " Space Group Not Defined...",
// "Inversion Matrix Failed", " Non-unimodular setting transformation: " + the table text.
void setting_change(std::string_view From, std::string_view To, SpaceGroup_Type& SpG,
                    std::string& Text1, std::string& Text2);

// The group SpG described in the cell of basis Mat (rows the new basis vectors, columns when
// Matkind is "IT" or "it") with its origin at Origin: rebuilt from its transformed conventional
// operators and the centring of the new cell (Latt, or detected), labelled "From(...)" with a
// derived Hall symbol. A singular Mat gives "Inversion Matrix Failed on: similar_SG".
void similar_transf_sg(const std::array<std::array<double, 3>, 3>& Mat,
                       const std::array<double, 3>& Origin, const SpaceGroup_Type& SpG,
                       SpaceGroup_Type& SpGn, std::optional<std::string_view> Matkind = std::nullopt,
                       std::optional<std::string_view> Latt = std::nullopt);

// Symmetry-element symbol of an operator in the notation of the International Tables, with the
// location of its element: "1", "t (1/2,1/2,0)", "-1 0,0,0", "2 (0,0,1/2) 0,0,z", "4+ 0,0,z",
// "-4+ 0,0,z; 0,0,0", "m x,0,z", "n (1/2,0,1/2) x,0,z"; blank for a non-crystallographic
// rotation. Cut to Symbol_Length.
void symmetry_symbol_str(const std::array<std::array<int, 3>, 3>& Rot,
                         const std::array<double, 3>& Tr, std::string& Symbol,
                         std::size_t Symbol_Length = 100);
void symmetry_symbol_op(const SymOp_Type& Op, std::string& Symbol, std::size_t Symbol_Length = 100);
// The symbol of an operator text (read_xsym sets the error state on a bad text).
void symmetry_symbol_xyz(std::string_view Text, std::string& Symbol,
                         std::size_t Symbol_Length = 100);
// Location text of the set p + c t (component j: p[j] + c[j] times the parameter named by f[j],
// 1 x, 2 y, 3 z, 0 none), e.g. "x,0,z", "0,0,1/4"; at most 30 characters.
void get_string_resolv(const std::array<double, 3>& p, const std::array<double, 3>& c,
                       const std::array<int, 3>& f, std::string& Text);

// Symmetry ties of the anisotropic displacement coefficients (b11, b22, b33, b12, b13, b23)
// under one operator: coefficient i = Multip[i] times coefficient Codes[i] (1-based); Codes[i]
// = i+1 with 1 free, with 0 fixed at zero. An unsettled coefficient keeps code -1 and sets the
// error state.
void sym_b_relations_op(const SymOp_Type& Op, std::array<int, 6>& Codes,
                        std::array<double, 6>& Multip);
void sym_b_relations_st(std::string_view Op_Text, std::array<int, 6>& Codes,
                        std::array<double, 6>& Multip);

// Text report of a group on Unit: symbols, setting, classification, counts, asymmetric unit,
// centre; then the reduced operators in two columns, or, when Full is given (its value is not
// looked at), the centring vectors, every operator with its element symbol and the special
// Wyckoff positions.
void write_spacegroup(const SpaceGroup_Type& SpG, int Unit = 6,
                      std::optional<bool> Full = std::nullopt);

// Table of the special Wyckoff positions on Unit, orbits with most positions first when Sorted;
// site letters run from the n-th letter down to "a" in printing order.
void write_wyckoff(const Wyckoff_Type& Wyckoff, std::string_view Symbol, int Unit = 6,
                   bool Sorted = false);
// Texts of the distinct positions of the orbit of the position text Pos (such as "x,1/4,z")
// under the representative operators of SpG, centring translates excluded; Texts grows to hold
// them. The error state is left clear after the position is read.
void wyckoff_orbit(const SpaceGroup_Type& SpG, std::string_view Pos, int& N,
                   std::vector<std::string>& Texts);
// ---- end Further symmetry services ----

}  // namespace KSX_Crystallographic_Symmetry
