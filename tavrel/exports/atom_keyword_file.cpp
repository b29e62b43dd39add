#include "tavrel/exports/atom_keyword_file.h"
#include "tavrel/listing/coordinate_conversions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/ksx_math_3d.h"
#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/modulated_kernel.h"
#include "tavrel/exports/final_output_data.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace cs = KSX_Crystallographic_Symmetry;
using Vec = std::array<double, 3>;
using Mat3 = std::array<std::array<double, 3>, 3>;
using fixfmt::F;
using fixfmt::I;
using fixfmt::pad;
using fixfmt::trimmed;

constexpr double Two_Pi = 6.283185307179586;
constexpr double Deg = 0.017453292519943295;
constexpr double Same = 0.0002;  // positions closer than this in every coordinate are one

Vec mul(const Mat3& m, const Vec& v) {
  Vec r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i] += m[i][j] * v[j];
  return r;
}

Mat3 table_rotation(int signed_number) {
  int n = std::abs(signed_number);
  if (n < 1 || n > 36) n = 1;
  const double s = signed_number < 0 ? -1.0 : 1.0;
  Mat3 r{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = s * cs::Rotation_Tables[static_cast<std::size_t>(n - 1)][i][j];
  return r;
}

// Reduces a coordinate into [0, 0.99999): r and the whole number s added to it. A value just
// below a whole number, which has no representative there, is taken as that whole number.
void reduce(double y, double& r, double& s) {
  const double f = std::floor(y);
  r = y - f;
  s = -f;
  if (r >= 0.99999) {
    r = 0.0;
    s -= 1.0;
  }
}

Vec reduced(const Vec& y) {
  Vec r{};
  for (int i = 0; i < 3; ++i) {
    double s = 0.0;
    reduce(y[i], r[i], s);
  }
  return r;
}

// A position reduced once per coordinate, as the completions do.
Vec reduced_once(Vec v) {
  for (double& c : v) {
    if (c >= 0.99999) c -= 1.0;
    if (c < 0.0) c += 1.0;
  }
  return v;
}

bool same(const Vec& a, const Vec& b) {
  return std::fabs(a[0] - b[0]) <= Same && std::fabs(a[1] - b[1]) <= Same && std::fabs(a[2] - b[2]) <= Same;
}

// The code word of slot k of atom n, whether the codes are held decoded or encoded now.
double code_word(job::Refinement_Job& J, int n, int k) {
  const double c = J.Control.Atom_Params.Code(n, k);
  if (!J.Codes.Codes_Decoded) return c;
  const int num = J.Control.Atom_Params.Num(n, k);
  if (num == 0) return 0.0;
  return (c < 0.0 ? -1.0 : 1.0) * (10.0 * num + std::fabs(c));
}

std::string f_list(const std::vector<double>& v, int w, int d) {
  std::string s;
  for (double x : v) s += F(x, w, d);
  return s;
}

struct Operator {
  Mat3 R{};
  Vec t{};
  int source = 0;  // index (0-based) of the operator whose magnetic matrices it takes
  bool copy = false;  // an inverted copy: it takes no phase shift
};

}  // namespace

void Calc_Atom_Displacement(job::Refinement_Job& J, std::array<double, 3>& d, int phase, int atom, int op, int t1, int t2, int t3) {
  d = {0.0, 0.0, 0.0};
  const int nki = std::min(J.Control.Atom_Nki(atom), Max_Further_K);
  if (nki <= 0) return;
  const Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(phase);
  const int o = std::clamp(op, 1, 48) - 1;
  const Vec L = {Phase_Cell_Value(J, phase, 1, 1), Phase_Cell_Value(J, phase, 2, 1), Phase_Cell_Value(J, phase, 3, 1)};
  for (int t = 1; t <= nki; ++t) {
    const int slot = 7 * t + 12;
    const int dep = std::clamp(J.Control.Atom_Dep(t, atom), 1, 8) - 1;
    // An entry 0 (no matrix given for the operator) is taken as the identity.
    const int s = md.Dep_Rot[static_cast<std::size_t>(o)][static_cast<std::size_t>(dep)];
    const Mat3 R = table_rotation(s == 0 ? 1 : s);
    Vec A{}, B{};
    for (int c = 0; c < 3; ++c) {
      A[c] = L[c] != 0.0 ? J.Control.Atom_Params.Value(atom, slot + c) / L[c] : 0.0;
      B[c] = L[c] != 0.0 ? J.Control.Atom_Params.Value(atom, slot + 3 + c) / L[c] : 0.0;
    }
    const Vec U = mul(R, A), W = mul(R, B);
    const int kv = std::clamp(std::abs(J.Control.Atom_Dvek(t, atom)), 1, Max_Prop_Vectors);
    const double arg = J.Control.Prop_Vectors.Value(1, kv, phase) * t1 + J.Control.Prop_Vectors.Value(2, kv, phase) * t2 +
                       J.Control.Prop_Vectors.Value(3, kv, phase) * t3 +
                       md.Dep_Phase[static_cast<std::size_t>(o)][static_cast<std::size_t>(dep)] +
                       J.Control.Atom_Params.Value(atom, slot + 6);
    const double c = std::cos(Two_Pi * arg), sn = std::sin(Two_Pi * arg);
    for (int i = 0; i < 3; ++i) d[i] += U[i] * c + W[i] * sn;
  }
}

namespace {

// What the steps of one atom file share: the phase's kind, its cell and operators, the new
// cell, and the lines written so far.
struct Atm_File {
  job::Refinement_Job& J;
  int G = 0, before = 0;
  int jbt = 0, ajbt = 0, jdi = 0, irf = 0;
  bool magnetic = false, header = false, enlarged = false, cone = false;
  Vec L{};  // a, b, c
  int numlat = 1;
  std::array<std::array<double, 3>, 12> lattice{};
  int stored_nvk = 0, nvk = 0;
  bool minus_k = false;
  Mat3 P{}, Pinv{};
  Vec o{};
  std::array<int, 3> m = {1, 1, 1};
  std::vector<Operator> ops{};
  Vec u1{}, u2{}, u3{};  // the cone frame of the first atom
  std::vector<std::string> out{};
};

Vec k_of(const Atm_File& w, int v) {
  const job::Refinement_Job& J = w.J;
  return Vec{J.Control.Prop_Vectors.Value(1, v, w.G), J.Control.Prop_Vectors.Value(2, v, w.G), J.Control.Prop_Vectors.Value(3, v, w.G)};
}

// The phase's kind, its cell and the centring vectors of its lattice.
void preparation(Atm_File& w) {
  job::Refinement_Job& J = w.J;
  const int G = w.G;
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(G);
  w.jbt = fl.Jbt, w.ajbt = std::abs(w.jbt), w.jdi = fl.Jdi;
  const int ajbt = w.ajbt;
  w.magnetic = ajbt == Jbt_Magnetic || ajbt == Jbt_Magnetic_User_Model || ajbt == Jbt_Crystal_Magnetic || (ajbt == Jbt_Modulated && w.jdi != 2);
  w.header = ajbt == Jbt_Magnetic || ajbt == Jbt_Magnetic_User_Model || ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Modulated;
  w.enlarged = ajbt == Jbt_Modulated;
  w.cone = ajbt == Jbt_Magnetic_User_Model;
  w.irf = J.Control.Irf(G, 1);
  w.L = {Phase_Cell_Value(J, G, 1, 1), Phase_Cell_Value(J, G, 2, 1), Phase_Cell_Value(J, G, 3, 1)};
  cs::latsym(J.Control.Spg_Symbol(G));
  const cs::Work_Lattice_Type decoded = cs::work_lattice();
  w.numlat = std::max(1, decoded.Work_Num_Lattice);
  w.lattice = decoded.Work_Lattice_Trans;
  cs::init_err_symm();
  w.stored_nvk = std::min(std::abs(fl.Nvk), Max_Prop_Vectors);
  w.minus_k = trimmed(J.Control.Minus_K_Flag(G)) == "Y";
  w.nvk = w.minus_k ? w.stored_nvk / 2 : w.stored_nvk;
}

// Title, cell, group and, for the magnetic header, the propagation vectors.
void header_lines(Atm_File& w) {
  job::Refinement_Job& J = w.J;
  const int G = w.G;
  w.out.push_back("TITLE  Atom coordinates of phase no:" + I(G, 3));
  std::string c = "CELL ";
  for (int j = 1; j <= 6; ++j) c += F(Phase_Cell_Value(J, G, j, 1), 11, 6);
  w.out.push_back(c);
  w.out.push_back("SPGR " + pad(J.Control.Spg_Symbol(G), 20));
  if (!w.header) return;
  w.out.push_back("JBTV " + I(1, 3));
  if (w.cone && w.irf == 0) {
    w.out.push_back("VECK " + I(w.nvk + 1, 3));
    w.out.push_back("Vk_" + I(1, 1) + " " + f_list({0.0, 0.0, 0.0}, 9, 5));
    const Vec k1 = k_of(w, 1);
    w.out.push_back("Vk_" + I(2, 1) + " " + f_list({k1[0], k1[1], k1[2]}, 9, 5));
    return;
  }
  w.out.push_back("VECK " + I(w.nvk, 3));
  for (int j = 1; j <= w.nvk; ++j) {
    const bool D = J.Reader.Dep_Vector_Flag(G, j) != 0, M = J.Reader.Mag_Vector_Flag(G, j) != 0;
    const char* tag = D && M ? "DEP MAG" : D ? "  DEP" : M ? "  MAG" : " MAG";
    const Vec k = k_of(w, j);
    w.out.push_back("Vk_" + I(j, 1) + " " + f_list({k[0], k[1], k[2]}, 9, 5) + "   " + pad(tag, 16));
  }
}

// The new cell: x' = P^-1 (x - o), P = M for Jdi /= -2, its transpose for Jdi = -2; and the
// lines of an enlarged cell.
void cell_transformation(Atm_File& w) {
  job::Refinement_Job& J = w.J;
  const int G = w.G;
  for (int i = 0; i < 3; ++i) w.P[i][i] = 1.0;
  if (std::abs(w.jdi) == 2)
    for (int i = 0; i < 3; ++i) {
      w.o[i] = J.Reader.Cell_Origin(G, i + 1);
      for (int j = 0; j < 3; ++j) w.P[i][j] = w.jdi == -2 ? J.Reader.Cell_Transform(G, j + 1, i + 1) : J.Reader.Cell_Transform(G, i + 1, j + 1);
    }
  int singular = 0;
  KSX_Math_3D::matrix_inverse(w.P, w.Pinv, singular);
  if (singular != 0) {
    // A singular transformation gives no new cell: the atoms are written in the old one.
    Write_Message(J, " => Singular cell transformation of phase " + std::to_string(G) +
                  ": the atom file keeps the old cell");
    w.P = Mat3{};
    w.o = Vec{};
    for (int i = 0; i < 3; ++i) w.P[i][i] = 1.0;
    w.Pinv = w.P;
  }
  if (!w.enlarged) return;
  Calc_Cell_Multipliers(J, G, w.nvk, w.m);
  w.out.push_back("M_CEL" + I(w.m[0], 4) + I(w.m[1], 4) + I(w.m[2], 4));
  for (int i = 0; i < 3; ++i) w.out.push_back("CELL_T" + f_list({w.P[i][0], w.P[i][1], w.P[i][2]}, 6, 1) + F(w.o[i], 8, 3));
}

// Operators. A magnetic centrosymmetric phase gets the inverted copies in this list only: the
// group's own tables hold too few entries for a doubled cubic group (384 operators; a write out
// of range), and the writers that follow would list every operator twice (a wrong result).
void operator_list(Atm_File& w) {
  job::Refinement_Job& J = w.J;
  const int G = w.G;
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(G);
  std::vector<Operator>& ops = w.ops;
  if (fl.Isy == 0) {
    const auto& g = J.Control.Phase_Space_Groups(G);
    const int mult = std::clamp(g.Multiplicity, 0, static_cast<int>(g.Ops.size()));
    for (int n = 0; n < mult; ++n) {
      Operator op;
      for (int i = 0; i < 3; ++i) {
        op.t[i] = g.Ops[static_cast<std::size_t>(n)].Translation[i];
        for (int j = 0; j < 3; ++j) op.R[i][j] = g.Ops[static_cast<std::size_t>(n)].Rotation[i][j];
      }
      op.source = std::min(n, 47);
      ops.push_back(op);
    }
  } else {
    const int n_ops = std::clamp(fl.Nsym, 0, Max_Phase_Ops);
    for (int n = 0; n < n_ops; ++n) {
      Operator op;
      op.R = table_rotation(J.Reader.Sym_Op_Code(n + 1, G));
      for (int i = 0; i < 3; ++i) op.t[i] = J.Reader.Sym_Op_Trans(i + 1, n + 1, G);
      op.source = n;
      ops.push_back(op);
    }
  }
  if (w.magnetic && fl.Cen == 2) {
    const std::size_t mult = ops.size();
    for (std::size_t n = 0; n < mult; ++n) {
      Operator op = ops[n];
      for (int i = 0; i < 3; ++i) {
        op.t[i] = -op.t[i];
        for (int j = 0; j < 3; ++j) op.R[i][j] = -op.R[i][j];
      }
      op.copy = true;
      ops.push_back(op);
    }
  }
  if (ops.empty() || w.jbt == Jbt_Magnetic_User_Model) {
    Operator identity;
    for (int i = 0; i < 3; ++i) identity.R[i][i] = 1.0;
    if (!ops.empty()) identity = ops.front();
    ops.assign(1, identity);
  }
}

// The cone frame (Cartesian unit vectors) of the first atom.
void cone_frame(Atm_File& w) {
  const job::Refinement_Job& J = w.J;
  if (!w.cone || J.Control.Phase_Flags(w.G).Nat <= 0) return;
  const double phi = J.Control.Atom_Params.Value(w.before + 1, 9) * Deg, theta = J.Control.Atom_Params.Value(w.before + 1, 10) * Deg;
  w.u1 = {std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta), -std::sin(theta)};
  w.u2 = {-std::sin(phi), std::cos(phi), 0.0};
  w.u3 = {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
}

// One atom of the phase: its position, operators, moment sources and the positions stored.
struct Atom_Source {
  int a = 0, mag = 0, vek = 0;
  Vec x{};
  std::vector<int> seq;
  std::string label, typ;
  Vec R{}, Im{}, w1{}, w2{}, w3{};
  std::vector<Vec> stored;
};

double value(const Atm_File& w, const Atom_Source& at, int k) { return w.J.Control.Atom_Params.Value(at.a, k); }

std::string numbered(const Atm_File& w, const Atom_Source& at, std::size_t count) {
  return pad(pad(trimmed(w.J.Control.Atom_Label(at.a)) + "_" + std::to_string(count), 10).substr(0, 8), 8);
}

// The operator sequence of the atom and the sources of its moments.
Atom_Source atom_source(const Atm_File& w, int a) {
  const job::Refinement_Job& J = w.J;
  Atom_Source at;
  at.a = a;
  at.x = {value(w, at, 1), value(w, at, 2), value(w, at, 3)};
  const int mult = static_cast<int>(w.ops.size());
  const int in = J.Control.Atom_In(a), fin = J.Control.Atom_Fin(a);
  if (in == 0 || fin == 0 || w.magnetic) {
    for (int n = 1; n <= mult; ++n) at.seq.push_back(n);
  } else if (fin >= in) {
    if (in != 1) at.seq.push_back(1);
    for (int n = in; n <= std::min(fin, mult); ++n) at.seq.push_back(n);
  }
  at.mag = J.Control.Atom_Imag(a), at.vek = J.Control.Atom_Ikv(a);
  at.label = pad(J.Control.Atom_Label(a), 6), at.typ = pad(J.Control.Atom_Typ(a), 4);
  const auto& cell = J.Control.Phase_Cells(w.G);
  if (w.cone) {
    // Components along the cell axes of a Cartesian vector, as the spherical moments are given:
    // scaling the frame by a, b, c before the conversion would tilt and stretch the moment in
    // an oblique cell (1 uB along -z becomes 1.06 uB 20 degrees off in a monoclinic one; a
    // wrong result).
    auto along_axes = [&](const Vec& v) {
      Vec r = mul(cell.Orth_Cr_cel, v);
      for (int i = 0; i < 3; ++i) r[i] *= w.L[i];
      return r;
    };
    const double mom = value(w, at, 6), psi = value(w, at, 7) * Deg;
    for (int i = 0; i < 3; ++i) {
      at.w1[i] = mom * std::sin(psi) * w.u1[i];
      at.w2[i] = mom * std::sin(psi) * w.u2[i];
      at.w3[i] = mom * std::cos(psi) * w.u3[i];
    }
    at.w1 = along_axes(at.w1);
    at.w2 = along_axes(at.w2);
    at.w3 = w.irf == 0 ? along_axes(at.w3) : Vec{};
  } else if (w.jbt == -Jbt_Magnetic || w.jbt == -Jbt_Crystal_Magnetic || w.jbt == -Jbt_Modulated) {
    Sph_To_Cryst_Vector(value(w, at, 6), value(w, at, 7), value(w, at, 8), cell.Orth_Cr_cel, w.L, at.R);
    Sph_To_Cryst_Vector(value(w, at, 9), value(w, at, 10), value(w, at, 11), cell.Orth_Cr_cel, w.L, at.Im);
  } else {
    at.R = {value(w, at, 6), value(w, at, 7), value(w, at, 8)};
    at.Im = {value(w, at, 9), value(w, at, 10), value(w, at, 11)};
  }
  return at;
}

// Whether the new-cell position xn is one already stored, itself or (a phase that is not
// magnetic, on a centred lattice) shifted by a centring vector.
bool stored_already(const Atm_File& w, const Atom_Source& at, const Vec& xn) {
  for (const Vec& q : at.stored) {
    if (same(xn, q)) return true;
    if (w.magnetic || w.numlat <= 1) continue;
    for (int cv = 1; cv < w.numlat; ++cv)
      for (int sg = 0; sg < 8; ++sg) {
        Vec shifted{};
        for (int i = 0; i < 3; ++i) shifted[i] = xn[i] - ((sg >> i) & 1 ? -1.0 : 1.0) * w.lattice[static_cast<std::size_t>(cv)][i];
        if (same(shifted, q)) return true;
      }
  }
  return false;
}

// One copy of the atom: its reduced old-cell position r (and the whole numbers s added), its
// displacement d and lattice step, its moments and phase.
struct Copy {
  Vec r{}, s{}, xn{}, d{};
  int t1 = 0, t2 = 0, t3 = 0;
  Vec Rp{}, Ip{};
  double phase = 0.0;
};

// The moments of the copy made by operator op.
void copy_moments(const Atm_File& w, const Atom_Source& at, const Operator& op, Copy& c) {
  int kv = at.vek < 0 ? (w.minus_k ? w.stored_nvk / 2 + std::abs(at.vek) : std::abs(at.vek) + 1) : at.vek == 0 ? 1 : at.vek;
  if (kv < 1 || kv > Max_Prop_Vectors) kv = 1;
  const Vec k = k_of(w, kv);
  c.phase = (w.stored_nvk == 0 ? 0.0 : k[0] * c.s[0] + k[1] * c.s[1] + k[2] * c.s[2]) + value(w, at, 12);
  if (w.cone) {
    c.phase += value(w, at, 8) - (k[0] * c.r[0] + k[1] * c.r[1] + k[2] * c.r[2]);
    c.Rp = at.w1;
    c.Ip = at.w2;
    return;
  }
  Mat3 Q = table_rotation(1);
  if (at.mag != 0) {
    const Phase_Model_Data_Type& md = w.J.Control.Phase_Model_Data(w.G);
    const int set = std::clamp(at.mag, 1, 8) - 1;
    const int v = md.MagMat_Code[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(set)];
    Q = table_rotation(v == 0 ? 1 : v);
    if (!op.copy) c.phase += md.MagMat_Phase[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(set)];
  }
  c.Rp = mul(Q, at.R);
  c.Ip = mul(Q, at.Im);
}

// The record lines of a copy.
void copy_records(Atm_File& w, const Atom_Source& at, const Copy& c) {
  auto V = [&](int k) { return value(w, at, k); };
  const std::string atom_line = "ATOM " + at.label + " " + f_list({c.r[0], c.r[1], c.r[2], V(4), 1.0}, 9, 5) + "     " + at.typ;
  if (w.jdi == -1) {
    if (w.cone) {
      w.out.push_back(atom_line);
      if (w.irf == 0) {
        w.out.push_back("MK_P " + I(1, 3) + " " + f_list({at.w3[0], at.w3[1], at.w3[2], 0.0, 0.0, 0.0}, 9, 3) + F(0.0, 9, 5));
        w.out.push_back("MK_P " + I(2, 3) + " " + f_list({at.w1[0], at.w1[1], at.w1[2], at.w2[0], at.w2[1], at.w2[2]}, 9, 3) +
                        F(c.phase, 9, 5));
      } else {
        w.out.push_back("MK_P " + I(std::max(1, std::abs(at.vek)), 3) + " " +
                        f_list({at.w1[0], at.w1[1], at.w1[2], at.w2[0], at.w2[1], at.w2[2]}, 9, 3) + F(c.phase, 9, 5));
      }
    } else {
      if (std::abs(at.vek) < 2) w.out.push_back(atom_line);
      w.out.push_back("MK_P " + I(std::max(1, std::abs(at.vek)), 3) + " " +
                      f_list({c.Rp[0], c.Rp[1], c.Rp[2], c.Ip[0], c.Ip[1], c.Ip[2]}, 9, 3) + F(c.phase, 9, 5));
    }
  } else if (!w.magnetic && !w.enlarged) {
    w.out.push_back(numbered(w, at, at.stored.size()) + " " + f_list({c.xn[0], c.xn[1], c.xn[2]}, 8, 5));
  } else if (!w.magnetic) {
    w.out.push_back(at.label + " " + at.typ + I(at.mag, 3) + " " + I(at.vek, 2) + " " +
                    f_list({c.xn[0], c.xn[1], c.xn[2], V(4), 1.0}, 8, 5) + I(0, 5) + I(0, 5) + "   " +
                    f_list({c.r[0], c.r[1], c.r[2]}, 10, 5) +
                    f_list({static_cast<double>(c.t1), static_cast<double>(c.t2), static_cast<double>(c.t3)}, 4, 1));
    std::vector<double> codes;
    for (int k = 1; k <= 5; ++k) codes.push_back(code_word(w.J, at.a, k));
    w.out.push_back(std::string(16, ' ') + f_list(codes, 8, 2) + std::string(13, ' ') + f_list({c.d[0], c.d[1], c.d[2]}, 10, 5));
  } else {
    w.out.push_back(at.label + " " + at.typ + I(at.mag, 3) + " " + I(at.vek, 2) + " " +
                    f_list({c.r[0], c.r[1], c.r[2], V(4), 1.0}, 8, 5) + f_list({c.Rp[0], c.Rp[1], c.Rp[2]}, 8, 3));
    std::vector<double> codes;
    for (int k = 1; k <= 8; ++k) codes.push_back(code_word(w.J, at.a, k));
    w.out.push_back(std::string(16, ' ') + f_list(codes, 8, 2));
    w.out.push_back(f_list({c.Ip[0], c.Ip[1], c.Ip[2], V(13), V(14), V(15)}, 8, 3) + F(c.phase, 8, 5));
    codes.clear();
    for (int k : {9, 10, 11, 13, 14, 15, 12}) codes.push_back(code_word(w.J, at.a, k));
    w.out.push_back(f_list(codes, 8, 2));
  }
}

// The copies that operator n (1-based) makes over the lattice steps, until one is already
// stored.
void operator_copies(Atm_File& w, Atom_Source& at, int n) {
  const Operator& op = w.ops[static_cast<std::size_t>(n - 1)];
  Copy c;
  for (c.t1 = 0; c.t1 < w.m[0]; ++c.t1)
    for (c.t2 = 0; c.t2 < w.m[1]; ++c.t2)
      for (c.t3 = 0; c.t3 < w.m[2]; ++c.t3) {
        Vec y = at.x;
        if (!w.cone) {
          y = mul(op.R, at.x);
          for (int i = 0; i < 3; ++i) y[i] += op.t[i];
        }
        for (int i = 0; i < 3; ++i) reduce(y[i], c.r[i], c.s[i]);
        Vec p = y;
        c.d = Vec{};
        if (w.enlarged) {
          Calc_Atom_Displacement(w.J, c.d, w.G, at.a, op.source + 1, c.t1, c.t2, c.t3);
          p = {y[0] + c.t1 + c.d[0], y[1] + c.t2 + c.d[1], y[2] + c.t3 + c.d[2]};
        }
        c.xn = reduced(mul(w.Pinv, {p[0] - w.o[0], p[1] - w.o[1], p[2] - w.o[2]}));
        if (n > 1 && stored_already(w, at, c.xn)) return;
        at.stored.push_back(c.xn);
        c.Rp = Vec{}, c.Ip = Vec{}, c.phase = 0.0;
        if (w.magnetic) copy_moments(w, at, op, c);
        copy_records(w, at, c);
      }
}

// Completions of the new cell: the inverted and the centred copies.
void completions(Atm_File& w, Atom_Source& at) {
  auto complete = [&](const Vec& v) {
    const Vec q = reduced_once(v);
    for (const Vec& s : at.stored)
      if (same(q, s)) return;
    at.stored.push_back(q);
    w.out.push_back(numbered(w, at, at.stored.size()) + " " + f_list({q[0], q[1], q[2]}, 8, 5));
  };
  if (w.J.Control.Phase_Flags(w.G).Cen == 2) {
    const std::size_t n0 = at.stored.size();
    for (std::size_t i = 0; i < n0; ++i) complete({-at.stored[i][0], -at.stored[i][1], -at.stored[i][2]});
  }
  if (w.numlat > 1) {
    const std::size_t n0 = at.stored.size();
    for (int cv = 1; cv < w.numlat; ++cv)
      for (std::size_t i = 0; i < n0; ++i) {
        const auto& lc = w.lattice[static_cast<std::size_t>(cv)];
        complete({at.stored[i][0] + lc[0], at.stored[i][1] + lc[1], at.stored[i][2] + lc[2]});
      }
  }
}

void atom_loop(Atm_File& w) {
  const job::Refinement_Job& J = w.J;
  for (int j = 1; j <= J.Control.Phase_Flags(w.G).Nat; ++j) {
    const int a = w.before + j;
    const int nt = J.Control.Atom_N_t(a);
    if ((w.ajbt == Jbt_Crystal_Magnetic || w.ajbt == Jbt_Modulated) && std::abs(w.jdi) == 1 && nt != 1 && nt != 3) continue;
    Atom_Source at = atom_source(w, a);
    for (const int n : at.seq) operator_copies(w, at, n);
    if (std::abs(w.jdi) == 2 && !w.magnetic) completions(w, at);
  }
}

}  // namespace

void Write_Atm_File(job::Refinement_Job& J, int G, int before) {
  Atm_File w{J};
  w.G = G, w.before = before;
  preparation(w);
  J.Status.Run_Error = false;
  Open_Run_File(J, 18, 1, G);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  header_lines(w);
  cell_transformation(w);
  operator_list(w);
  cone_frame(w);
  atom_loop(w);
  for (const std::string& l : w.out) file_units::write_line(Unit::Atm, l);
  Close_Result_File(J, Unit::Atm);
}

}  // namespace tavrel
