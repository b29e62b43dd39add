// Expansion of an atom list by symmetry and the merging of density peaks with the atoms.
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "formats/ksx_atoms.h"
#include "math/ksx_math_general.h"
#include "text/fixed_format.h"

namespace KSX_Atoms {

namespace {

using Vec3 = std::array<double, 3>;

// Number of operators that build the images: the whole group for the conventional cell, else
// the reduced operators with their inverted copies in a centric group (centre at the origin or
// away from it). The group record keeps the inverted copies after the reduced operators also
// when the centre lies off the origin; doubling only for a centre at the origin would lose
// half the images of such a group.
int operators_used(const SpaceGroup_Type& SpG, bool conventional) {
  if (!conventional) return KSX_Crystallographic_Symmetry::num_primitive_ops(SpG);
  return std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size()));
}

std::string rtrim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(0, last == std::string_view::npos ? 0 : last + 1));
}

// label_k, cut to the 10 characters of a label.
std::string numbered_label(std::string_view label, int k) {
  std::string s = rtrim(label) + "_" + std::to_string(k);
  if (s.size() > 10) s.resize(10);
  return rtrim(s);
}

// Coordinates reduced into [0, 1) as (x + 10) - floor(x + 10).
Vec3 reduce_floor(const Vec3& x) {
  Vec3 y;
  for (int i = 0; i < 3; ++i) y[i] = (x[i] + 10.0) - std::floor(x[i] + 10.0);
  return y;
}

int count_of(const Xtal_Atom_List_Type& list) {
  return static_cast<int>(std::min(static_cast<std::size_t>(std::max(list.N_Atoms, 0)), list.Atom.size()));
}

}  // namespace

void Expand_Atom_List(const SpaceGroup_Type& SpG, const Xtal_Atom_List_Type& Atoms,
                      Xtal_Atom_List_Type& Expanded, bool Conventional) {
  using KSX_Crystallographic_Symmetry::applyso;
  using KSX_Math_General::equal_vector_r;
  using KSX_Math_General::modulo_lat;

  // The input may be the output list itself: work on a copy of what is read.
  const Xtal_Atom_List_Type input = (&Atoms == &Expanded) ? Atoms : Xtal_Atom_List_Type{};
  const Xtal_Atom_List_Type& in = (&Atoms == &Expanded) ? input : Atoms;

  Free_Atom_List(Expanded);
  Expanded.N_Atoms = 0;
  const int n = count_of(in);
  const int m = operators_used(SpG, Conventional);
  try {
    std::vector<Xtal_Atom_Type> made;
    made.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(std::max(m, 1)));
    std::vector<Vec3> images;
    std::vector<std::size_t> where;  // output record of each image
    for (int i = 0; i < n; ++i) {
      const Xtal_Atom_Type& a = in.Atom[i];
      if (!a.Active) continue;
      const Vec3 x = modulo_lat(a.X);
      made.push_back(a);
      made.back().X = x;
      images.assign(1, x);
      where.assign(1, made.size() - 1);
      for (int j = 2; j <= m; ++j) {
        const Vec3 y = modulo_lat(applyso(SpG.Ops[j - 1], x));
        bool known = false;
        for (std::size_t p = 0; p < images.size(); ++p) {
          if (equal_vector_r(images[p], y, 3)) {
            made[where[p]].Occ += a.Occ;
            known = true;
            break;
          }
        }
        if (known) continue;
        images.push_back(y);
        Xtal_Atom_Type b = a;
        b.Label = numbered_label(a.Label, static_cast<int>(images.size()));
        b.X = y;
        b.Active = true;
        b.Mult = 1;
        made.push_back(std::move(b));
        where.push_back(made.size() - 1);
      }
    }
    Expanded.N_Atoms = static_cast<int>(made.size());
    Expanded.Atom = std::move(made);
  } catch (const std::exception&) {
    Expanded.Atom = std::vector<Xtal_Atom_Type>{};
    Expanded.N_Atoms = 0;
  }
}

void Set_Peak_List(const Cell_Type& Cell, const Xtal_Atom_List_Type& Atoms, int n,
                   const ksx::Matrix<double>& Peaks, const SpaceGroup_Type& SpG,
                   Xtal_Atom_List_Type& Result) {
  using KSX_Crystallographic_Symmetry::applyso;

  const Xtal_Atom_List_Type input = (&Atoms == &Result) ? Atoms : Xtal_Atom_List_Type{};
  const Xtal_Atom_List_Type& in = (&Atoms == &Result) ? input : Atoms;

  Free_Atom_List(Result);
  Result.N_Atoms = 0;

  // Only the peaks the array holds are read.
  const int np = Peaks.extent(1) >= 4 ? std::clamp(n, 0, Peaks.extent(2)) : 0;
  const int r0 = Peaks.lbound(1);
  const int c0 = Peaks.lbound(2);
  const auto peak_pos = [&](int p) {
    return Vec3{Peaks(r0, c0 + p - 1), Peaks(r0 + 1, c0 + p - 1), Peaks(r0 + 2, c0 + p - 1)};
  };
  const auto peak_record = [&](int p, int number) {
    Xtal_Atom_Type pk;
    pk.Label = "Pk_" + std::to_string(number);
    pk.Chem_Symbol = "**";
    pk.X = peak_pos(p);
    pk.Occ = Peaks(r0 + 3, c0 + p - 1);
    pk.Active = true;
    pk.Mult = KSX_Crystallographic_Symmetry::get_multip_pos(pk.X, SpG);
    return pk;
  };

  const int na = count_of(in);
  const int nops = std::clamp(SpG.Multiplicity, 0, static_cast<int>(SpG.Ops.size()));
  try {
    std::vector<int> match(static_cast<std::size_t>(na), 0);
    std::vector<bool> used(static_cast<std::size_t>(np) + 1, false);
    if (na > 0 && np > 0) {
      const auto& A = Cell.Cr_Orth_cel;
      for (int i = 0; i < na; ++i) {
        const Vec3 xi = reduce_floor(in.Atom[i].X);
        for (int p = 1; p <= np; ++p) {
          const Vec3 xp = peak_pos(p);
          for (int j = 1; j <= nops; ++j) {
            const Vec3 y = reduce_floor(applyso(SpG.Ops[j - 1], xp));
            const Vec3 dx{y[0] - xi[0], y[1] - xi[1], y[2] - xi[2]};
            double d2 = 0.0;
            for (int r = 0; r < 3; ++r) {
              const double c = A[r][0] * dx[0] + A[r][1] * dx[1] + A[r][2] * dx[2];
              d2 += c * c;
            }
            if (std::sqrt(d2) <= 0.25) {
              match[i] = p;
              break;
            }
          }
        }
        if (match[i] != 0) used[match[i]] = true;
      }
    }

    std::vector<Xtal_Atom_Type> out;
    if (na > 0) {
      int unmatched = 0;
      for (int p = 1; p <= np; ++p)
        if (!used[p]) ++unmatched;
      out.reserve(static_cast<std::size_t>(na + unmatched));
      for (int i = 0; i < na; ++i) {
        if (match[i] == 0) continue;
        out.push_back(in.Atom[i]);
        out.back().Chem_Symbol = fixfmt::I(match[i], 2);
      }
      for (int i = 0; i < na; ++i)
        if (match[i] == 0) out.push_back(in.Atom[i]);
      for (int p = 1; p <= np; ++p)
        if (!used[p]) out.push_back(peak_record(p, static_cast<int>(out.size()) + 1));
    } else {
      out.reserve(static_cast<std::size_t>(np));
      for (int p = 1; p <= np; ++p) out.push_back(peak_record(p, p));
    }
    Result.N_Atoms = static_cast<int>(out.size());
    Result.Atom = std::move(out);
  } catch (const std::exception&) {
    Result.Atom = std::vector<Xtal_Atom_Type>{};
    Result.N_Atoms = 0;
  }
}

}  // namespace KSX_Atoms
