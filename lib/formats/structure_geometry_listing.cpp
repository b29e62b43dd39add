// The listing of all distances up to a limit around every atom, with the operator and the
// translation that generate each neighbour.
#include <algorithm>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "formats/ksx_structure_geometry.h"
#include "formats/structure_geometry_search.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Geometry {

namespace {

void put(int unit, std::string_view text) { file_units::write_line(unit, text); }

// A label as the listing shows it: its first five characters, blank-padded.
std::string label5(const std::string& label) { return fixfmt::pad(label, 5); }

}  // namespace

void Write_Symmetry_Distances(int Lun, double Dmax, const Cell_Type& Cell,
                              const SpaceGroup_Type& SpG, const Xtal_Atom_List_Type& A) {
  using KSX_Crystallographic_Symmetry::applyso;
  // The reduced operators and, in a centric group, their inverted copies; the centring vectors
  // are searched apart. The group record keeps the inverted copies also when the centre lies
  // off the origin: taking them only for a centre at the origin would miss half the neighbours
  // of such a group.
  const int nop = KSX_Crystallographic_Symmetry::num_primitive_ops(SpG);
  if (SpG.Centred == 0 || SpG.Centred == 2)
    search_detail::list_inversion_operators(Lun, SpG, SpG.Num_Ops + 1, nop, false);
  const int nlat = std::clamp(SpG.Num_Lattice, 0, 12);
  const std::span<const Vec3> centring(SpG.Lattice_Trans.data(), static_cast<std::size_t>(nlat));
  const std::string dash = "    " + std::string(67, '-');

  const int n = search_detail::atoms_held(A);
  std::vector<Vec3> accepted;
  // The listing stops where memory for the accepted positions runs out; nothing is reported.
  try {
    for (int i = 1; i <= n; ++i) {
      const auto& ai = A.Atom[i - 1];
      const Vec3 xi = ai.X;
      put(Lun, fixfmt::write("(/,/,a)", dash));
      put(Lun, fixfmt::write("(a,f8.4,a,a,3f8.4)", "    Distances less than", Dmax,
                             "  to atom: ", label5(ai.Label), xi));
      put(Lun, fixfmt::write("(a,/,/)", dash));
      put(Lun, fixfmt::write("(/,/,a,/,/)",
                             " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext"
                             "   y_ext   z_ext"));
      for (int j = 1; j <= n; ++j) {
        const auto& aj = A.Atom[j - 1];
        accepted.assign(1, xi);
        for (int k = 1; k <= nop; ++k) {
          const Vec3 xs = applyso(SpG.Ops[k - 1], aj.X);
          search_detail::search_images(
              xi, xs, centring, Dmax, Cell, accepted, [&](const Vec3& xp, const Vec3& t, double d) {
                std::string text;
                KSX_String_Utilities::frac_trans_1dig(t, text);
                put(Lun,
                    fixfmt::write("(\" \",3I4,\"  (\",a,\")-(\",a,\"):\",f9.4,\"   \",a,\"  \","
                                  "3F8.4)",
                                  i, j, k, label5(ai.Label), label5(aj.Label), d, text, xp));
                return true;
              });
        }
      }
    }
  } catch (const std::exception&) {
  }
}

}  // namespace KSX_Structure_Geometry
