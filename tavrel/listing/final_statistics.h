// Final statistics of a pattern in the listing.
#pragma once

#include <array>

namespace tavrel {

// One pattern's column (16 phases) of the final output's tables, in the order Chi2_Intens,
// R_Bragg, R_F, Sum_Iobs; the columns are copies, the tables stay as they are.
using Phase_Column = std::array<double, 16>;
void Write_Final_Statistics(int pattern, int nph, int npar, Phase_Column chi2, Phase_Column r_bragg,
                            Phase_Column r_f, Phase_Column sum_iobs);

}  // namespace tavrel
