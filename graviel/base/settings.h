// The settings of graviel.set as the job holds them (model/settings_types.h). The shell reads the
// file (shell/settings_reader.h); a lower folder has it read again through the job's hooks
// (call_reread_settings, program_hooks.h).
#pragma once

#include "graviel/model/settings_types.h"
