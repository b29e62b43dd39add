// The drevin program: file names, the report file, the input, the search and the CPU time.
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"
#include "tools/drevin/drevin.h"

namespace drevin {

namespace {

namespace fu = file_units;
constexpr int Con = fu::Stdout_Unit;

void put(int lun, const std::string& text) { fu::write_line(lun, text); }

std::string ask(const std::string& prompt, const std::string& fallback) {
  fu::write_text(Con, prompt);
  fu::flush(Con);
  std::string line;
  if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) line.clear();
  line = fixfmt::trimmed(line.substr(0, std::min<std::size_t>(line.size(), 256)));
  line.erase(0, line.find_first_not_of(' '));
  return line.empty() ? fallback : line;
}

// " (<reason>)", the reason of the last failed open or close of unit; blank without.
std::string reason_text(int unit) {
  const std::string r = fu::failure_reason(unit);
  return r.empty() ? "" : " (" + r + ")";
}

}  // namespace

int Main_Drevin(const std::vector<std::string>& args) {
  put(Con, "");
  put(Con, "");
  put(Con, "   *******************************************");
  put(Con, "   *            PROGRAM DREVIN               *");
  put(Con, "   *******************************************");
  put(Con, "           (T.H.K.  Ostrel-January 2009)     ");
  put(Con, "");

  std::string arg = args.empty() ? "" : fixfmt::trimmed(args[0].substr(0, 250));
  std::string input, output;
  if (arg.find_first_not_of(' ') == std::string::npos) {
    input = ask(" => Name of the  input file: ", "drevin.kxf");
    output = ask(" => Name of the output file: ", "drevin.kup");
  } else if (const std::size_t dot = file_names::first_dot(arg); dot != std::string::npos) {
    // The first dot of the file's own name: a dot of a folder (run.1/x.sat) would put the report
    // beside that folder as run.kup, over another job's.
    input = arg;
    output = arg.substr(0, dot) + ".kup";
  } else {
    input = arg + ".kxf";
    output = arg + ".kup";
  }

  const std::clock_t start = std::clock();
  int status = 0;
  Drevin_Input_Type D;
  // The report never replaces the keyword file it comes from (a name typed twice, a link).
  fu::Run_Files files;
  fu::note_input(files, input);
  if (fu::output_clash(files, output).input) {
    put(Con, " => The output file " + output + " is the input file " + fixfmt::trimmed(input) +
                 ": nothing is written");
    status = 1;
  } else if (fu::open_output(files, Report_Unit, output, fu::Mode::Replace) != fu::IO_OK) {
    put(Con, " => Error opening file: " + output + reason_text(Report_Unit));
    return 1;
  } else if (Read_Drevin_Input(D, input)) {
    // An input error ends with exit status 1 so the failed run is not reported as a success.
    put(Con, " => Some error has been found ");
    // Nothing is written into the report: an existing one stays as it was, a new one is empty.
    std::error_code ec;
    const bool existed = std::filesystem::exists(output, ec);
    fu::close(Report_Unit, !existed);
    status = 1;
  } else {
    Search_K_Vectors(D);
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    for (int u : {Con, Report_Unit}) {
      put(u, "");
      put(u, "                  Total CPU-Time ");
      put(u, "");
      put(u, fixfmt::write("(A,F14.2)", "             CPU-seconds: ", seconds));
      put(u, fixfmt::write("(A,F14.2)", "             CPU-minutes: ", seconds / 60.0));
      put(u, fixfmt::write("(A,F14.2)", "             CPU-hours  : ", seconds / 3600.0));
    }
    if (fu::close(Report_Unit) != fu::IO_OK) {
      put(Con, " => Error writing file: " + output + reason_text(Report_Unit));
      status = 1;
    }
  }
  put(Con, "");
  fu::write_text(Con, " => Press <enter> to finish ");
  put(Con, "");
  std::string line;
  fu::read_line(fu::Stdin_Unit, line);
  return status;
}

}  // namespace drevin
