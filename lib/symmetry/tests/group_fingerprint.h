// A fingerprint of every field of a space-group record (and of the module's error state after
// the call that built it): 64-bit FNV-1a over the texts, the integers and the exact bits of the
// reals, so that two constructions agree on the fingerprint only when they agree in every field.
#pragma once

#include <bit>
#include <cstdint>
#include <string>

#include "symmetry/ksx_crystallographic_symmetry.h"

namespace group_fingerprint {

struct hasher {
  std::uint64_t h = 1469598103934665603ULL;
  void byte(unsigned char c) {
    h ^= c;
    h *= 1099511628211ULL;
  }
  void u64(std::uint64_t v) {
    for (int k = 0; k < 8; ++k) byte(static_cast<unsigned char>(v >> (8 * k)));
  }
  void integer(long long v) { u64(static_cast<std::uint64_t>(v)); }
  void real(double v) { u64(std::bit_cast<std::uint64_t>(v)); }
  void text(const std::string& s) {
    integer(static_cast<long long>(s.size()));
    for (const char c : s) byte(static_cast<unsigned char>(c));
  }
};

inline std::uint64_t of(const KSX_Crystallographic_Symmetry::SpaceGroup_Type& g) {
  hasher f;
  f.integer(g.Number);
  f.text(g.HM_Symbol);
  f.text(g.Hall_Symbol);
  f.text(g.Crystal_System);
  f.text(g.Laue);
  f.text(g.Point_Group);
  f.text(g.Info);
  f.text(g.Setting);
  f.integer(g.Hexagonal);
  f.text(g.Lattice_Letter);
  f.text(g.Lattice_Symbol);
  f.integer(g.Num_Lattice);
  for (const auto& t : g.Lattice_Trans)
    for (const double v : t) f.real(v);
  f.text(g.Bravais);
  f.text(g.Centre);
  f.integer(g.Centred);
  for (const double v : g.Centre_Coord) f.real(v);
  f.integer(g.Num_Ops);
  f.integer(g.Multiplicity);
  f.integer(g.Num_Gen);
  for (const auto& op : g.Ops) {
    for (const auto& row : op.Rotation)
      for (const int v : row) f.integer(v);
    for (const double v : op.Translation) f.real(v);
  }
  for (const auto& t : g.Op_Texts) f.text(t);
  f.integer(g.Wyckoff.Num_Orbits);
  for (const auto& orbit : g.Wyckoff.Orbits) {
    f.integer(orbit.Multiplicity);
    f.text(orbit.Site);
    f.integer(orbit.Num_Positions);
    f.text(orbit.Representative);
    for (const auto& p : orbit.Positions) f.text(p);
  }
  for (const auto& row : g.Asym_Unit)
    for (const double v : row) f.real(v);
  f.integer(KSX_Crystallographic_Symmetry::Symm_Error);
  f.text(KSX_Crystallographic_Symmetry::Symm_Error_Text);
  return f.h;
}

}  // namespace group_fingerprint
