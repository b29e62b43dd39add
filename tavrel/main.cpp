// The console refinement program.
#include <string>
#include <vector>

#include "tavrel/main_program.h"

int main(int argc, char** argv) {
  return tavrel::Main_Console(std::vector<std::string>(argv + 1, argv + argc));
}
