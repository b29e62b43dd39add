/*
 * Stops the run as soon as a phase asks for refinement commands, whether through a keyword in its
 * name or one that opens a command line; a phase without them just gets a freshly reset state.
 */
#include "tavrel/codes/phase_commands.h"

#include <string_view>

#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

std::string_view left_adjusted(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string_view{} : s.substr(first);
}

[[noreturn]] void not_built() {
  Write_Message_Stop("Phase refinement commands: not built yet", true);
  throw Program_Stop{};  // not reached: the stop above throws
}

}  // namespace

void Read_Phase_Name_Dlim(int phase) {
  if (Phase_Name(phase).find("DLIM") != std::string::npos) not_built();
}

void Build_Phase_Command_State(int phase, Phase_Command_State& state) {
  state = Phase_Command_State{};
  const std::string& name = Phase_Name(phase);
  if (name.find("VARY") != std::string::npos || name.find("FIX") != std::string::npos)
    not_built();
  for (int i = 1; i <= Phase_Command_Count(phase) && i <= Max_Command_Lines; ++i) {
    // Leading blanks are dropped and short lines filled to four characters, so a bare "FIX" still
    // equals the key "FIX ".
    const std::string line = fixfmt::pad(left_adjusted(Phase_Command_Lines(i, phase)), 4);
    for (std::string_view key : {"DLIM", "VARY", "FIX_", "SAME", "FIX "})
      if (line.substr(0, 4) == key) not_built();
  }
}

}  // namespace tavrel
