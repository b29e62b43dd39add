// Nuclear (X-ray, neutron, electron) structure-factor kernel of a phase.
#pragma once

namespace tavrel {

// Squared structure factor times the phase multiplicity squared of reflection i of pattern p
// (indices h, k, l as reals, s2 = (sin theta / lambda)^2) into result; adds its derivatives
// with respect to the phase's refined parameters to DERIV.
void Calc_SF_Nuclear(int p, int i, int phase, int nsym, int nat, int offset, int cen, double h,
                     double k, double l, double s2, double& result);

}  // namespace tavrel
