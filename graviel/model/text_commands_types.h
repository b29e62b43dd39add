// The block of text_commands and the types it is made of, without the routines
// (declared in graviel/shell/text_commands.h).
#pragma once

namespace graviel {

struct Graviel_Job;

struct Text_Commands_Block {
  bool help_files = false;  // help texts are shown beside the commands
};

}  // namespace graviel
