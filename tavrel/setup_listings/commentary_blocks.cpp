// Fixed explanatory blocks of rigid-body and conical magnetic phases.
#include <string>

#include "tavrel/setup_listings/listing_output.h"
#include "tavrel/setup_listings/setup_listings.h"

namespace tavrel {

using listings::lst;

// Writes fixed explanatory text to the listing, one block for rigid-body phases and one for
// conical magnetic phases, with the phase number as the only variable part of the wording.
void Write_Rigid_Body_Banner(int ph, bool credit) {
  lst("");
  lst("");
  lst(" ==>  Rigid Body constraints for phase " + fixfmt::I(ph, 2));
  lst("==>   General Rigid-Body-constraints/TLS Subroutine for Rietveld Refinements   <==");
  // This line is the only one that depends on credit; the rest of the banner is the same either
  // way.
  if (credit) lst("     Written and kept by the developers of the refinement program of this suite");
  lst("                 See Tavrel Manual for more informations");
  lst("                 =========================================");
  lst("");
}

void Write_Conical_Comments(int ph) {
  // The elements are spelled as std::string because the first one is built at run time, and a
  // braced list in a range-for needs one common element type: a bare literal among them would not
  // compile. The list lives until the loop ends, so holding each line by reference is valid. The
  // order of the elements is the order in the listing, and the texts of one blank act as spacer
  // lines.
  for (const std::string& l :
       {" ==> Comments on Magnetic Refinement of phase:" + fixfmt::I(ph, 3),
        std::string("    Magnetic structure factor calculated for a conical"),
        std::string("    structure following the reference:"), std::string(" "),
        std::string("  -> J.M.Rodurad & L.M.Verorer, PhysRev 126(2),556 (1962)"), std::string(" "),
        std::string("  -> P6 is the magnetic moment of the atom (in Bohr magnetons)"),
        std::string("  -> P7 is the half-angle cone of the atom (degrees)"),
        std::string("  -> P8 is the magnetic phase of the atom "),
        std::string("  -> P9    of the first atom correspond to Phi"),
        std::string("  -> P10   of the first atom correspond to Theta"),
        std::string("  (Phi,Theta) are the spherical angles(degrees) of the cone axis"), std::string(" "),
        std::string("   It is recommended to generate the reflections using L-1 as "),
        std::string("   Space group symbol and use for conical structures the value"),
        std::string("   IRF=0 (Generates satellites+ fundamentals). For a pure helix"),
        std::string("   IFR=-1 (only satellites are generated)"),
        std::string("   L=P,A,B,C,F,I,R is the lattice type -> Primitive or Centered)"), std::string("   "),
        std::string("")})
    lst(l);
}

}  // namespace tavrel
