// Stand-ins for the cycle and agreement-factor routines that the listing calls, giving what
// those routines give for the models the tests set up: the cell of an orthogonal metric with
// the deviations of its lengths, agreement factors already in Agreement_Stats, no phase R
// factors and no background filter. Remove once the cycle folders provide these routines.
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/cycle/background.h"
#include "tavrel/cycle/cell_sigmas.h"
#include "tavrel/cycle/phase_rfactors.h"
#include "tavrel/global_arrays.h"
#include "tavrel/listing/listing_blocks.h"
#include "tavrel/reflections/agreement_factors.h"

namespace tavrel {

int Agreement_Writes = 0;

void Get_Cell_Sigmas(int n, Cell_Matrix6& S, std::array<double, 6>& cell, int phase) {
  S = {};
  for (int i = 0; i < 3; ++i) {
    const int slot = Slot_Cell + i;
    const double A = Phase_Pattern_Params.Value(phase, slot, n);
    const int k = Phase_Pattern_Params.Num(phase, slot, n);
    const double m = Code_Multiplier(Phase_Pattern_Params.Code(phase, slot, n), k);
    cell[static_cast<std::size_t>(i)] = 1.0 / std::sqrt(A);
    const double sA = k > 0 ? std::abs(m) * std::sqrt(std::abs(RJAC(k, k))) : 0.0;
    S[static_cast<std::size_t>(i)][static_cast<std::size_t>(i)] = 0.5 * std::pow(A, -1.5) * sA;
  }
  cell[3] = cell[4] = cell[5] = 90.0;
}
void Calc_Cell_Sigmas_Cov(Cell_Matrix6&, std::array<double, 6>&, double) {}
void Calc_Phase_Rfactors(int, int) {}
void Filter_Background(int, int) {}
void Refresh_Background(int) {}
double Get_Background(int, int) { return 0.0; }
void Add_Background_Derivs(int, int, double) {}
void Finish_Agreement_Factors(int) {}
void Write_Agreement_Factors(int, bool, bool, int, const ksx::Array<std::string, 1>&) {
  ++Agreement_Writes;
}

}  // namespace tavrel
