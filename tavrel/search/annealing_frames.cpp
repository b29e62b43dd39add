// Structure output of the annealing beside the general structure-viewer file: the frames of a
// magnetic phase in the movie file (every magnetic atom's images under the phase's operators,
// with their moments and phases) and the structure file of a symmetry-mode phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/listing/coordinate_conversions.h"
#include "tavrel/search/global_search.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Structure_Unit = 30;

using Mat3 = std::array<std::array<double, 3>, 3>;
using Vec3 = std::array<double, 3>;


// Each coordinate brought into [0, 0.99999) by whole steps; shift receives the steps added.
void reduce(Vec3& x, Vec3& shift) {
  for (int c = 0; c < 3; ++c) {
    shift[c] = 0.0;
    // A coordinate whose value modulo 1 is at least 0.99999 ends just below 0.
    const double n = std::floor(x[c]);
    // In both branches the new coordinate is the old one plus s. For x = -0.25 the floor is -1, y
    // is 0.75 and s is 1; for x = 1.999995, y goes from 0.999995 to -0.000005 and s from -1 to -2.
    double y = x[c] - n, s = -n;
    if (y >= 0.99999) y -= 1.0, s -= 1.0;
    x[c] = y;
    shift[c] = s;
  }
}

// Changes ASCII letters alone and keeps the length, so a position found in the upper-case copy
// also fits the original text. Write_SA_Mode_Structure cuts its texts on that basis.
std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace

// The first call for a phase builds the operator list and keeps it in J.Search.frame_ops; later
// frames reuse it. Each magnetic atom then goes through the list: image, duplicate test, phase,
// turned vectors, output. The atom parameters are read, not changed.
void Write_SA_Magnetic_Frame(job::Refinement_Job& J, int phase, int offset, int unit) {
  const int ph = phase;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  const auto& grp = J.Control.Phase_Space_Groups(ph);
  const auto& model = J.Control.Phase_Model_Data(ph);
  Frame_Ops& F = J.Search.frame_ops[static_cast<std::size_t>(ph)];
  const int nsym = std::min(pf.Nsym, 96);
  if (!F.written) {
    F.S.clear(), F.t.clear(), F.source.clear();
    for (int j = 0; j < nsym; ++j) {
      Mat3 m{};
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) m[r][c] = grp.Ops[static_cast<std::size_t>(j)].Rotation[r][c];
      F.S.push_back(m);
      F.t.push_back(grp.Ops[static_cast<std::size_t>(j)].Translation);
      F.source.push_back(j);
    }
    // A centrosymmetric phase: the inverted copies, with the matrices of the operator inverted.
    if (pf.Cen == 2)
      for (int j = 0; j < nsym; ++j) {
        // Copies, because push_back may move the elements. The loop is bounded by nsym, not by the
        // size of the growing list.
        Mat3 m = F.S[static_cast<std::size_t>(j)];
        Vec3 t = F.t[static_cast<std::size_t>(j)];
        for (auto& row : m)
          for (double& e : row) e = -e;
        for (double& e : t) e = -e;
        F.S.push_back(m);
        F.t.push_back(t);
        // source leads an inverted copy back to its parent operator, by which the magnetic codes
        // and phases are looked up below. With nsym = 4, the entry at index 6 has source 2.
        F.source.push_back(j);
      }
    F.nm = static_cast<int>(F.S.size());
    if (pf.Jbt == Jbt_Magnetic_User_Model || F.nm == 0) {
      F.nm = 1;
      F.S = {Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}};
      F.t = {Vec3{}};
      F.source = {0};
    }
    file_units::write_line(unit, fixfmt::write("(A,2I3)", "MULT ", F.nm, pf.Nsym));
    for (int j = 0; j < pf.Nsym && j < 192; ++j)
      file_units::write_line(unit, "SYMM " + fixfmt::A(fixfmt::pad(grp.Op_Texts[static_cast<std::size_t>(j)], 40), 40));
    F.written = true;
  }
  file_units::write_line(unit, fixfmt::write("(A,I3)", "   ", F.nm));
  const int jbt = std::abs(pf.Jbt);
  const int nvk = std::abs(pf.Nvk);
  const bool minus_k = fixfmt::trimmed(J.Control.Minus_K_Flag(ph)) == "Y";
  const auto& cell = J.Control.Phase_Cells(ph);
  auto kvec = [&](int v) {
    return Vec3{J.Control.Prop_Vectors.Value(1, v, ph), J.Control.Prop_Vectors.Value(2, v, ph), J.Control.Prop_Vectors.Value(3, v, ph)};
  };
  auto dot = [](const Vec3& a, const Vec3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
  for (int a = offset + 1; a <= offset + pf.Nat; ++a) {
    if (J.Control.Atom_N_t(a) != 1) continue;
    auto P = [&](int s) { return J.Control.Atom_Params.Value(a, s); };
    Vec3 r0 = {P(1), P(2), P(3)}, t0{};
    int v = 1;
    double phi0 = P(12);
    Vec3 R{}, I{};
    if (jbt != Jbt_Magnetic_User_Model) {
      reduce(r0, t0);
      v = J.Control.Atom_Ikv(a);
      // 0 selects the first propagation vector, and a negative value one further on: with Nvk = 4
      // and Ikv = -1, v is 3 if the Minus_K flag is Y and 2 otherwise. A result outside 1 to
      // Max_Prop_Vectors falls back to 1, which keeps kvec within its range.
      if (v == 0) v = 1;
      else if (v < 0) v = minus_k ? std::abs(v) + nvk / 2 : std::abs(v) + 1;
      if (v < 1 || v > Max_Prop_Vectors) v = 1;
      // The lattice steps taken by reduce enter the phase as k.t0, in turns. For x = 1.2 and k =
      // (0.5, 0, 0), t0 is -1 along a and the phase gets -0.5.
      phi0 = P(12) + dot(kvec(v), t0);
      R = {P(6), P(7), P(8)};
      I = {P(9), P(10), P(11)};
      if (pf.Jbt == -Jbt_Magnetic || pf.Jbt == -Jbt_Crystal_Magnetic || pf.Jbt == -Jbt_Modulated) {
        Sph_To_Cryst_Vector(P(6), P(7), P(8), cell.Orth_Cr_cel, cell.cell_len, R);
        Sph_To_Cryst_Vector(P(9), P(10), P(11), cell.Orth_Cr_cel, cell.cell_len, I);
      }
    } else {
      // The cone axis of the phase's first atom.
      const double Phi = J.Control.Atom_Params.Value(offset + 1, 9), Theta = J.Control.Atom_Params.Value(offset + 1, 10);
      Sph_To_Cryst_Moment(P(6), Phi + 180.0, 90.0 - Theta, cell.cell_ang[2], R);
      Sph_To_Cryst_Moment(P(6), Phi - 90.0, 90.0, cell.cell_ang[2], I);
    }
    std::vector<Vec3> seen;
    for (int i = 0; i < F.nm; ++i) {
      Vec3 ri = r0;
      if (jbt != Jbt_Magnetic_User_Model) Apply_Sym_Op(F.S[static_cast<std::size_t>(i)], r0, ri, F.t[static_cast<std::size_t>(i)], 1);
      Vec3 si{};
      // Must come before the duplicate test: a coordinate of 0.999995 becomes -0.000005 and so
      // compares as equal to 0. The steps in si are needed for the phase.
      reduce(ri, si);
      bool dup = false;
      for (const Vec3& q : seen)
        if (std::abs(q[0] - ri[0]) + std::abs(q[1] - ri[1]) + std::abs(q[2] - ri[2]) <= 0.0003) dup = true;
      // Several operators can take an atom on a special position to the same place. The first
      // image stays, so the order of the list decides whose moment is written.
      if (dup) continue;
      seen.push_back(ri);
      double phi = pf.Nvk != 0 ? dot(kvec(v), si) + phi0 : phi0;
      Vec3 Ri = R, Ii = I;
      if (jbt == Jbt_Magnetic_User_Model) {
        // As ri = r0 + si, k.si - k.ri equals -k.r0, the phase at the unreduced position. For x =
        // 1.2 and k = 0.5 along a, si = -1 and ri = 0.2 give -0.5 - 0.1 = -0.6.
        phi = P(8) + phi - dot(kvec(v), ri);
      } else {
        const int K = J.Control.Atom_Imag(a);
        int b = 1;
        double eps = 1.0;
        const int j = F.source[static_cast<std::size_t>(i)];
        if (K != 0) {
          // A code is a signed, one-based table number: -3 means table 3 with eps = -1. Code 0,
          // also taken when K or j is out of range, sets eps to 0, and the image is written with
          // zero vectors. K = 0 skips this and keeps table 1 with eps = 1.
          const int code = K >= 1 && K <= 8 && j < 48 ? model.MagMat_Code[static_cast<std::size_t>(j)][static_cast<std::size_t>(K - 1)] : 0;
          b = code == 0 ? 1 : std::abs(code);
          eps = code == 0 ? 0.0 : (code > 0 ? 1.0 : -1.0);
          if (K >= 1 && K <= 8 && j < 48) phi += model.MagMat_Phase[static_cast<std::size_t>(j)][static_cast<std::size_t>(K - 1)];
        }
        Mat3 M{};
        const int bb = std::clamp(b, 1, 36);
        for (int r = 0; r < 3; ++r)
          for (int c = 0; c < 3; ++c)
            M[r][c] = eps * KSX_Crystallographic_Symmetry::Rotation_Tables[static_cast<std::size_t>(bb - 1)][r][c];
        Apply_Sym_Op(M, R, Ri, {}, 0);
        Apply_Sym_Op(M, I, Ii, {}, 0);
      }
      const std::string atom = fixfmt::write("(A,A,1X,3F12.5,5X,A)", "ATOM ", fixfmt::pad(J.Control.Atom_Label(a), 6), ri,
                                             fixfmt::trimmed(J.Control.Atom_Typ(a)));
      const std::string sk = fixfmt::write("(A,5X,6F12.5,F9.5)", "Sk_j ", Ri, Ii, phi);
      if (jbt == Jbt_Magnetic_User_Model || std::abs(J.Control.Atom_Ikv(a)) <= 1) file_units::write_line(unit, atom);
      file_units::write_line(unit, sk);
    }
  }
}

// Two passes over the atoms: the Atom lines with displaced coordinates and comments, then the
// directives from the same texts. The displacements go into local copies, so the model keeps its
// own positions. A phase without atoms writes nothing.
void Write_SA_Mode_Structure(job::Refinement_Job& J, int phase) {
  const int ph = phase;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  if (pf.Nat < 1) return;
  const int offset = Search_Atom_Offset(J, ph);
  const int u = Structure_Unit;
  file_units::write_line(u, "!Title: Current Structure output by Simulated Annealing");
  file_units::write_line(u, fixfmt::pad("SPACEG " + fixfmt::trimmed(J.Control.Phase_Space_Groups(ph).HM_Symbol), 80));
  std::vector<double> len, ang;
  for (int c = 1; c <= 3; ++c) len.push_back(J.Control.Cell_Constants(ph, c, 1)), ang.push_back(J.Control.Cell_Constants(ph, c + 3, 1));
  file_units::write_line(u, fixfmt::pad(fixfmt::write("(A,3F12.5,3F12.3)", "CELL ", len, ang), 80));
  file_units::write_line(u, "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  static const std::array<std::pair<const char*, std::array<double, 3>>, 19> colours = {{
      {"BLACK", {0, 0, 0}},       {"WHITE", {1, 1, 1}},         {"YELLOW", {1, 1, 0}},       {"RED", {1, 0, 0}},
      {"GREEN", {0, 1, 0}},       {"BLUE", {0, 0, 1}},          {"GREY", {0.5, 0.5, 0.5}},   {"VIOLET", {0.9, 0.5, 0.9}},
      {"CYAN", {0, 1, 1}},        {"BROWN", {0.54, 0.27, 0.07}}, {"DARKGREEN", {0, 0.39, 0}}, {"SEAGREEN", {0.18, 0.54, 0.34}},
      {"ORANGE", {1, 0.64, 0}},   {"SALMON", {0.97, 0.5, 0.44}}, {"PINK", {1, 0.75, 0.79}},  {"DEEPPINK", {1, 0.08, 0.57}},
      {"MAGENTA", {1, 0, 1}},     {"PURPLE", {0.63, 0.12, 0.94}}, {"GOLD", {1, 0.84, 0}}}};
  const auto& model = J.Control.Phase_Model_Data(ph);
  for (int a = offset + 1; a <= offset + pf.Nat; ++a) {
    // Vectors with this atom's label add up; slot 97 + Nm holds the amplitude. Coeff 0.5,
    // component 0.1 and amplitude 0.2 shift a coordinate by 0.01.
    Vec3 c = {J.Control.Atom_Params.Value(a, 1), J.Control.Atom_Params.Value(a, 2), J.Control.Atom_Params.Value(a, 3)};
    for (const auto& pv : model.Pol_Vectors)
      if (fixfmt::trimmed(pv.Atm) == fixfmt::trimmed(J.Control.Atom_Label(a)))
        for (int j = 0; j < 3; ++j) c[j] += pv.Coeff * pv.V[static_cast<std::size_t>(j)] * J.Control.Phase_Pattern_Params.Value(ph, 97 + pv.Nm, 1);
    std::string text = fixfmt::pad("Atom " + fixfmt::pad(J.Control.Atom_Label(a), 6) + " " + fixfmt::pad(J.Control.Atom_Typ(a), 4), 16);
    const std::array<std::size_t, 3> keep = {16, 28, 40};
    for (int j = 0; j < 3; ++j) {
      // Fixed widths make the coordinates start right after columns 16, 28 and 40. A blank stands
      // in for a missing minus sign, so " 0.25000" lines up with "-0.25000".
      text = fixfmt::pad(text, keep[static_cast<std::size_t>(j)]).substr(0, keep[static_cast<std::size_t>(j)]);
      std::string num = fixfmt::trimmed(fixfmt::F(c[j], 14, 5));
      num.erase(0, num.find_first_not_of(' '));
      if (num[0] != '-') num = " " + num;
      text += num;
    }
    const std::string comment_text = fixfmt::pad(J.Control.Atom_Text(a), 80);
    const std::string U = upper(comment_text);
    const std::size_t hash = comment_text.find('#');
    const std::size_t from = hash == std::string::npos ? 0 : hash + 1;
    // The comment ends at the first BOND; CONN is tried only without a BOND, and POLY only without
    // either. In "# COLOR RED BOND Fe O", from is 1 and to is 12, which leaves " COLOR RED ".
    std::size_t to = U.find("BOND");
    if (to == std::string::npos) to = U.find("CONN");
    if (to == std::string::npos) to = U.find("POLY");
    if (to == std::string::npos) to = 80;
    // A keyword before the "#" leaves no comment.
    std::string comment = to > from ? comment_text.substr(from, to - from) : std::string();
    if (upper(comment).find("COLOR") != std::string::npos) {
      // The names are searched padded to nine characters, so the added blanks let a name match at
      // the very end of the comment.
      const std::string Uc = upper(comment) + std::string(9, ' ');
      // Backwards, because "GREEN" also matches inside "DARKGREEN" and "PINK" inside "DEEPPINK". A
      // colour whose name ends in another one's must stand later in the table.
      for (int k = 18; k >= 0; --k) {
        const std::string name = fixfmt::pad(colours[static_cast<std::size_t>(k)].first, 9);
        const std::size_t at = Uc.find(name);
        if (at == std::string::npos) continue;
        const auto& rgb = colours[static_cast<std::size_t>(k)].second;
        comment = comment.substr(0, at) + fixfmt::write("(4F5.2)", rgb[0], rgb[1], rgb[2], 1.0);
        break;
      }
    }
    file_units::write_line(u, fixfmt::trimmed(text) + "  " + fixfmt::trimmed(comment));
  }
  // A separate loop, so that the directives follow the last Atom line. The keyword is found in the
  // upper-case copy, but the text is written in its original case.
  for (int a = offset + 1; a <= offset + pf.Nat; ++a) {
    const std::string t = fixfmt::pad(J.Control.Atom_Text(a), 80);
    if (fixfmt::trimmed(t).empty()) continue;
    const std::string U = upper(t);
    for (const char* key : {"BOND", "CONN", "POLY"}) {
      const std::size_t at = U.find(key);
      if (at != std::string::npos) file_units::write_line(u, fixfmt::trimmed(t.substr(at)));
    }
  }
}

}  // namespace tavrel
