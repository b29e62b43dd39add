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
    for (int j = 0; j < 3; ++j) r[i][j] = s * cs::rotation_table[static_cast<std::size_t>(n - 1)][i][j];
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

void Write_Atm_File(job::Refinement_Job& J, int G, int before) {
  const Phase_Flags_Type& fl = J.Control.Phase_Flags(G);
  const int jbt = fl.Jbt, ajbt = std::abs(jbt), jdi = fl.Jdi;
  const bool magnetic = ajbt == Jbt_Magnetic || ajbt == Jbt_Magnetic_User_Model || ajbt == Jbt_Crystal_Magnetic || (ajbt == Jbt_Modulated && jdi != 2);
  const bool header = ajbt == Jbt_Magnetic || ajbt == Jbt_Magnetic_User_Model || ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Modulated;
  const bool enlarged = ajbt == Jbt_Modulated;
  const bool cone = ajbt == Jbt_Magnetic_User_Model;
  const int irf = J.Control.Irf(G, 1);
  const auto& cell = J.Control.Phase_Cells(G);
  const Vec L = {Phase_Cell_Value(J, G, 1, 1), Phase_Cell_Value(J, G, 2, 1), Phase_Cell_Value(J, G, 3, 1)};
  const std::string symbol = J.Control.Space_Group_Symbol(G);
  const cs::Work_Lattice_Type decoded = cs::latsym(symbol);
  const int numlat = std::max(1, decoded.Work_Num_Lattice);
  const std::array<std::array<double, 3>, 12> lattice = decoded.Work_Lattice_Trans;
  cs::init_err_symm();

  std::vector<std::string> out;
  out.push_back("TITLE  Atom coordinates of phase no:" + I(G, 3));
  std::string c = "CELL ";
  for (int j = 1; j <= 6; ++j) c += F(Phase_Cell_Value(J, G, j, 1), 11, 6);
  out.push_back(c);
  out.push_back("SPGR " + pad(symbol, 20));

  const int stored_nvk = std::min(std::abs(fl.Nvk), Max_Prop_Vectors);
  const bool minus_k = trimmed(J.Control.Minus_K_Flag(G)) == "Y";
  const int nvk = minus_k ? stored_nvk / 2 : stored_nvk;
  auto k_of = [&](int v) { return Vec{J.Control.Prop_Vectors.Value(1, v, G), J.Control.Prop_Vectors.Value(2, v, G), J.Control.Prop_Vectors.Value(3, v, G)}; };
  if (header) {
    out.push_back("JBTV " + I(1, 3));
    if (cone && irf == 0) {
      out.push_back("VECK " + I(nvk + 1, 3));
      out.push_back("Vk_" + I(1, 1) + " " + f_list({0.0, 0.0, 0.0}, 9, 5));
      const Vec k1 = k_of(1);
      out.push_back("Vk_" + I(2, 1) + " " + f_list({k1[0], k1[1], k1[2]}, 9, 5));
    } else {
      out.push_back("VECK " + I(nvk, 3));
      for (int j = 1; j <= nvk; ++j) {
        const bool D = J.Reader.Dep_Vector_Flag(G, j) != 0, M = J.Reader.Mag_Vector_Flag(G, j) != 0;
        const char* tag = D && M ? "DEP MAG" : D ? "  DEP" : M ? "  MAG" : " MAG";
        const Vec k = k_of(j);
        out.push_back("Vk_" + I(j, 1) + " " + f_list({k[0], k[1], k[2]}, 9, 5) + "   " + pad(tag, 16));
      }
    }
  }

  // The new cell: x' = P^-1 (x - o), P = M for Jdi /= -2, its transpose for Jdi = -2.
  Mat3 P{}, Pinv{};
  Vec o{};
  for (int i = 0; i < 3; ++i) P[i][i] = 1.0;
  if (std::abs(jdi) == 2)
    for (int i = 0; i < 3; ++i) {
      o[i] = J.Reader.Cell_Origin(G, i + 1);
      for (int j = 0; j < 3; ++j) P[i][j] = jdi == -2 ? J.Reader.Cell_Transform(G, j + 1, i + 1) : J.Reader.Cell_Transform(G, i + 1, j + 1);
    }
  int singular = 0;
  KSX_Math_3D::matrix_inverse(P, Pinv, singular);
  if (singular != 0) {
    // A singular transformation gives no new cell: the atoms are written in the old one.
    Write_Message(J, " => Singular cell transformation of phase " + std::to_string(G) +
                  ": the atom file keeps the old cell");
    P = Mat3{};
    o = Vec{};
    for (int i = 0; i < 3; ++i) P[i][i] = 1.0;
    Pinv = P;
  }

  std::array<int, 3> m = {1, 1, 1};
  if (enlarged) {
    Calc_Cell_Multipliers(J, G, nvk, m);
    out.push_back("M_CEL" + I(m[0], 4) + I(m[1], 4) + I(m[2], 4));
    for (int i = 0; i < 3; ++i) out.push_back("CELL_T" + f_list({P[i][0], P[i][1], P[i][2]}, 6, 1) + F(o[i], 8, 3));
  }

  // Operators. A magnetic centrosymmetric phase gets the inverted copies, in this list only.
  std::vector<Operator> ops;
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
  if (magnetic && fl.Cen == 2) {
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
  if (ops.empty() || jbt == Jbt_Magnetic_User_Model) {
    Operator identity;
    for (int i = 0; i < 3; ++i) identity.R[i][i] = 1.0;
    if (!ops.empty()) identity = ops.front();
    ops.assign(1, identity);
  }
  const int mult = static_cast<int>(ops.size());
  const Phase_Model_Data_Type& md = J.Control.Phase_Model_Data(G);

  // The cone frame (Cartesian unit vectors) of the first atom.
  Vec u1{}, u2{}, u3{};
  if (cone && fl.Nat > 0) {
    const double phi = J.Control.Atom_Params.Value(before + 1, 9) * Deg, theta = J.Control.Atom_Params.Value(before + 1, 10) * Deg;
    u1 = {std::cos(phi) * std::cos(theta), std::sin(phi) * std::cos(theta), -std::sin(theta)};
    u2 = {-std::sin(phi), std::cos(phi), 0.0};
    u3 = {std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta)};
  }
  // Components along the cell axes of a Cartesian vector.
  auto along_axes = [&](const Vec& v) {
    Vec r = mul(cell.Orth_Cr_cel, v);
    for (int i = 0; i < 3; ++i) r[i] *= L[i];
    return r;
  };
  auto spherical = [&](double mod, double phi, double theta) {
    Vec r;
    Sph_To_Cryst_Vector(mod, phi, theta, cell.Orth_Cr_cel, L, r);
    return r;
  };

  for (int j = 1; j <= fl.Nat; ++j) {
    const int a = before + j;
    const int nt = J.Control.Atom_N_t(a);
    if ((ajbt == Jbt_Crystal_Magnetic || ajbt == Jbt_Modulated) && std::abs(jdi) == 1 && nt != 1 && nt != 3) continue;
    auto V = [&](int k) { return J.Control.Atom_Params.Value(a, k); };
    const Vec x = {V(1), V(2), V(3)};
    const int in = J.Control.Atom_In(a), fin = J.Control.Atom_Fin(a);
    std::vector<int> seq;
    if (in == 0 || fin == 0 || magnetic) {
      for (int n = 1; n <= mult; ++n) seq.push_back(n);
    } else if (fin >= in) {
      if (in != 1) seq.push_back(1);
      for (int n = in; n <= std::min(fin, mult); ++n) seq.push_back(n);
    }
    const int mag = J.Control.Atom_Imag(a), vek = J.Control.Atom_Ikv(a);
    const std::string label = pad(J.Control.Atom_Label(a), 6), typ = pad(J.Control.Atom_Typ(a), 4);
    auto numbered = [&](std::size_t count) {
      return pad(pad(trimmed(J.Control.Atom_Label(a)) + "_" + std::to_string(count), 10).substr(0, 8), 8);
    };
    // Moment sources of the atom.
    Vec R{}, Im{}, w1{}, w2{}, w3{};
    if (cone) {
      const double mom = V(6), psi = V(7) * Deg;
      for (int i = 0; i < 3; ++i) {
        w1[i] = mom * std::sin(psi) * u1[i];
        w2[i] = mom * std::sin(psi) * u2[i];
        w3[i] = mom * std::cos(psi) * u3[i];
      }
      w1 = along_axes(w1);
      w2 = along_axes(w2);
      w3 = irf == 0 ? along_axes(w3) : Vec{};
    } else if (jbt == -Jbt_Magnetic || jbt == -Jbt_Crystal_Magnetic || jbt == -Jbt_Modulated) {
      R = spherical(V(6), V(7), V(8));
      Im = spherical(V(9), V(10), V(11));
    } else {
      R = {V(6), V(7), V(8)};
      Im = {V(9), V(10), V(11)};
    }

    std::vector<Vec> stored;
    for (const int n : seq) {
      const Operator& op = ops[static_cast<std::size_t>(n - 1)];
      bool duplicate = false;
      for (int t1 = 0; t1 < m[0] && !duplicate; ++t1)
        for (int t2 = 0; t2 < m[1] && !duplicate; ++t2)
          for (int t3 = 0; t3 < m[2] && !duplicate; ++t3) {
            Vec y = x;
            if (!cone) {
              y = mul(op.R, x);
              for (int i = 0; i < 3; ++i) y[i] += op.t[i];
            }
            Vec r{}, s{};
            for (int i = 0; i < 3; ++i) reduce(y[i], r[i], s[i]);
            Vec p = y, d{};
            if (enlarged) {
              Calc_Atom_Displacement(J, d, G, a, op.source + 1, t1, t2, t3);
              p = {y[0] + t1 + d[0], y[1] + t2 + d[1], y[2] + t3 + d[2]};
            }
            Vec xn = mul(Pinv, {p[0] - o[0], p[1] - o[1], p[2] - o[2]});
            xn = reduced(xn);
            if (n > 1) {
              for (const Vec& q : stored) {
                if (same(xn, q)) duplicate = true;
                if (!magnetic && numlat > 1)
                  for (int cv = 1; cv < numlat && !duplicate; ++cv)
                    for (int sg = 0; sg < 8 && !duplicate; ++sg) {
                      Vec shifted{};
                      for (int i = 0; i < 3; ++i)
                        shifted[i] = xn[i] - ((sg >> i) & 1 ? -1.0 : 1.0) * lattice[static_cast<std::size_t>(cv)][i];
                      if (same(shifted, q)) duplicate = true;
                    }
                if (duplicate) break;
              }
              if (duplicate) break;
            }
            stored.push_back(xn);

            // Moments of the copy.
            Vec Rp{}, Ip{};
            double phase = 0.0;
            if (magnetic) {
              int kv = vek < 0 ? (minus_k ? stored_nvk / 2 + std::abs(vek) : std::abs(vek) + 1) : vek == 0 ? 1 : vek;
              if (kv < 1 || kv > Max_Prop_Vectors) kv = 1;
              const Vec k = k_of(kv);
              phase = (stored_nvk == 0 ? 0.0 : k[0] * s[0] + k[1] * s[1] + k[2] * s[2]) + V(12);
              if (cone) {
                phase += V(8) - (k[0] * r[0] + k[1] * r[1] + k[2] * r[2]);
                Rp = w1;
                Ip = w2;
              } else {
                Mat3 Q = table_rotation(1);
                if (mag != 0) {
                  const int set = std::clamp(mag, 1, 8) - 1;
                  const int v = md.Mag_Rot[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(set)];
                  Q = table_rotation(v == 0 ? 1 : v);
                  if (!op.copy) phase += md.Mag_Phase[static_cast<std::size_t>(op.source)][static_cast<std::size_t>(set)];
                }
                Rp = mul(Q, R);
                Ip = mul(Q, Im);
              }
            }

            // Records.
            const std::string atom_line =
                "ATOM " + label + " " + f_list({r[0], r[1], r[2], V(4), 1.0}, 9, 5) + "     " + typ;
            if (jdi == -1) {
              if (cone) {
                out.push_back(atom_line);
                if (irf == 0) {
                  out.push_back("MK_P " + I(1, 3) + " " + f_list({w3[0], w3[1], w3[2], 0.0, 0.0, 0.0}, 9, 3) + F(0.0, 9, 5));
                  out.push_back("MK_P " + I(2, 3) + " " + f_list({w1[0], w1[1], w1[2], w2[0], w2[1], w2[2]}, 9, 3) +
                                F(phase, 9, 5));
                } else {
                  out.push_back("MK_P " + I(std::max(1, std::abs(vek)), 3) + " " +
                                f_list({w1[0], w1[1], w1[2], w2[0], w2[1], w2[2]}, 9, 3) + F(phase, 9, 5));
                }
              } else {
                if (std::abs(vek) < 2) out.push_back(atom_line);
                out.push_back("MK_P " + I(std::max(1, std::abs(vek)), 3) + " " +
                              f_list({Rp[0], Rp[1], Rp[2], Ip[0], Ip[1], Ip[2]}, 9, 3) + F(phase, 9, 5));
              }
            } else if (!magnetic && !enlarged) {
              out.push_back(numbered(stored.size()) + " " + f_list({xn[0], xn[1], xn[2]}, 8, 5));
            } else if (!magnetic) {
              out.push_back(label + " " + typ + I(mag, 3) + " " + I(vek, 2) + " " +
                            f_list({xn[0], xn[1], xn[2], V(4), 1.0}, 8, 5) + I(0, 5) + I(0, 5) + "   " +
                            f_list({r[0], r[1], r[2]}, 10, 5) +
                            f_list({static_cast<double>(t1), static_cast<double>(t2), static_cast<double>(t3)}, 4, 1));
              std::vector<double> codes;
              for (int k = 1; k <= 5; ++k) codes.push_back(code_word(J, a, k));
              out.push_back(std::string(16, ' ') + f_list(codes, 8, 2) + std::string(13, ' ') + f_list({d[0], d[1], d[2]}, 10, 5));
            } else {
              out.push_back(label + " " + typ + I(mag, 3) + " " + I(vek, 2) + " " +
                            f_list({r[0], r[1], r[2], V(4), 1.0}, 8, 5) + f_list({Rp[0], Rp[1], Rp[2]}, 8, 3));
              std::vector<double> codes;
              for (int k = 1; k <= 8; ++k) codes.push_back(code_word(J, a, k));
              out.push_back(std::string(16, ' ') + f_list(codes, 8, 2));
              out.push_back(f_list({Ip[0], Ip[1], Ip[2], V(13), V(14), V(15)}, 8, 3) + F(phase, 8, 5));
              codes.clear();
              for (int k : {9, 10, 11, 13, 14, 15, 12}) codes.push_back(code_word(J, a, k));
              out.push_back(f_list(codes, 8, 2));
            }
          }
    }

    // Completions of the new cell: the inverted and the centred copies.
    if (std::abs(jdi) == 2 && !magnetic) {
      auto complete = [&](const Vec& v) {
        const Vec q = reduced_once(v);
        for (const Vec& s : stored)
          if (same(q, s)) return;
        stored.push_back(q);
        out.push_back(numbered(stored.size()) + " " + f_list({q[0], q[1], q[2]}, 8, 5));
      };
      if (fl.Cen == 2) {
        const std::size_t n0 = stored.size();
        for (std::size_t i = 0; i < n0; ++i) complete({-stored[i][0], -stored[i][1], -stored[i][2]});
      }
      if (numlat > 1) {
        const std::size_t n0 = stored.size();
        for (int cv = 1; cv < numlat; ++cv)
          for (std::size_t i = 0; i < n0; ++i) {
            const auto& lc = lattice[static_cast<std::size_t>(cv)];
            complete({stored[i][0] + lc[0], stored[i][1] + lc[1], stored[i][2] + lc[2]});
          }
      }
    }
  }

  J.Status.Run_Error = false;
  Open_Run_File(J, 18, 1, G);
  if (J.Status.Run_Error) {
    Write_Message(J, J.Status.Run_Error_Text);
    J.Status.Job_Abnormal_End = true;
    J.Status.Run_Error = false;
    return;
  }
  for (const std::string& l : out) file_units::write_line(Unit::Atm, l);
  Close_Result_File(J, Unit::Atm);
}

}  // namespace tavrel
