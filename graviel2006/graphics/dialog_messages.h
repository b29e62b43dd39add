// Waiting on a semi-modeless dialog while the plot window stays painted.
#pragma once

#include "platform/pull_kit/pull_kit.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The next message of dialog id, with that dialog selected; repaint requests of the main window
// are served and messages of other windows passed over meanwhile.
void Next_Dialog_Message(Graviel2006_Job& G, int id, int& type, pull_kit::Win_Message& m);

}  // namespace graviel2006
