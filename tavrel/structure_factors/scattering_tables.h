// Scattering tables of a run: per pattern, the species the atoms of all phases scatter as.
#pragma once

namespace tavrel {

// pattern p, phase n, nat atoms of the phase, nsc = |Nsc(p)|, wave_index the column (1..5) of
// the anomalous-dispersion table, jtyp = |Jtyp(n, p)|.
void Set_Scattering_Tables(int pattern, int phase, int nat, int nsc, int wave_index, int jtyp);
// Completes additional factor k of pattern p (type 2) from the X-ray table; stops when absent.
void Check_Scattering_Coeffs(int k, int pattern);

}  // namespace tavrel
