// The plot state's small routines (plot_state.h): the kind of a profile file, the settings'
// curve features made the working ones, the folder separator.
#include "graviel/base/plot_state.h"

#include "graviel/job/graviel_job.h"
#include "platform/core/environment.h"

namespace graviel {

char path_separator() { return platform::os_info().separator; }

void definition_couleurs(Graviel_Job& G) {
  for (int k = 1; k <= G.Graviel_Params.pattern.extent(1) && k <= G.Graviel_Params.set_pattern.extent(1); ++k)
    G.Graviel_Params.pattern(k) = G.Graviel_Params.set_pattern(k);
  for (int k = 1; k <= 4 && k <= G.Graviel_Params.PRF_pattern.extent(1) && k <= G.Graviel_Params.set_PRF_pattern.extent(1); ++k)
    G.Graviel_Params.PRF_pattern(k) = G.Graviel_Params.set_PRF_pattern(k);
  // All five records of a peak-fitting plot. The fifth curve (the fitted peaks) is drawn from
  // the fifth working record, which only the appearance dialogs set besides: copying four would
  // leave it as created, with no marker and no line, so that the peaks read from the file would
  // not be drawn at all (an item of the input left out of the plot without a word).
  for (int k = 1; k <= 5 && k <= G.Graviel_Params.CVX_pattern.extent(1) && k <= G.Graviel_Params.set_CVX_pattern.extent(1); ++k)
    G.Graviel_Params.CVX_pattern(k) = G.Graviel_Params.set_CVX_pattern(k);
  for (int k = 1; k <= G.Graviel_Params.MIC_pattern.extent(1) && k <= G.Graviel_Params.set_MIC_pattern.extent(1); ++k)
    G.Graviel_Params.MIC_pattern(k) = G.Graviel_Params.set_MIC_pattern(k);
}

void switch_on_profile_kind(Prof_Fit_Switches& kind, int number) {
  switch (number) {
    case 100: kind.Corvek = true; break;
    case 101: kind.Tavrel = true; break;
    case 102: kind.JANA2000_2006 = true; break;
    case 103: kind.Rietan2000 = true; break;
    case 104: kind.Vavude = true; break;
    case 105: kind.CIF = true; break;
    default: kind.XND = true; break;
  }
}

}  // namespace graviel
