// The block of format_dialogs and the types it is made of, without the routines
// (declared in graviel/dialogs/format_dialogs.h).
#pragma once

#include <string>

#include "graviel/model/graviel_params_types.h"

namespace graviel {

struct Graviel_Job;

inline constexpr int Raw_Format_Dialog = 3771, Microstructure_Plot_Dialog = 3772;

// The kind-of-data questions the readers ask (pattern_readers.h, raw_readers.h).
inline constexpr int Instrm11_Dialog = 3523, Cps_Dialog = 3524, Gsas_Kind_Dialog = 3525;

// The last choices of the format questions, shown chosen at the next call.
struct Format_Dialogs_Block {
  int gsas_kind_last = 1;    // 1 constant wavelength, 2 time of flight
  int raw_format_last = 0;   // 0: my_RAW_data_default_format at the first call
  int pattern_format_last = 0;  // 0: my_PAT_default_format at the first call
  int profile_format_last = 0;  // 0: my_PROF_default_format at the first call
  int tvmic_last = 1;        // 1 Williamson-Hall, 2 average size-strain
};

}  // namespace graviel
