// Other programs started with an argument vector (never through a shell), below the windowing
// layer: the library's own readers start them here, and the windowing layer's backends (the
// scripted one records a start instead) take over through Process_Starter.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace process_runner {

struct Process_Request {
  std::vector<std::string> argv;  // argv[0] is the program, looked up on PATH when it has no '/'
  bool hidden = false;            // standard input, output and error to /dev/null
  bool wait = true;               // wait for the end
  std::optional<double> timeout_seconds;  // with wait: kill the process when it runs longer
  std::string folder;             // working folder (blank: the current one)
  std::string output_file;        // standard output written into this file, replaced (blank: inherited)
  // With wait: standard output and standard error kept, in the order written, in the result's
  // output; output_file is then left alone.
  bool capture_output = false;
};

struct Process_Result {
  bool started = false;
  int exit_status = -1;   // when it waited and the process ended by itself
  bool timed_out = false; // killed on time-out
  std::string error;      // why it did not start
  std::string output;     // what it wrote, when the request captured it
};

// The start of the layer above, when it has one (the windowing layer sets it as the program
// starts); null: the real start. A plain pointer, set before any dynamic initialisation.
inline Process_Result (*Process_Starter)(const Process_Request&) = nullptr;

// Starts the process through Process_Starter, or itself when none is set.
Process_Result run(const Process_Request& request);
// The real start.
Process_Result spawn(const Process_Request& request);

}  // namespace process_runner
