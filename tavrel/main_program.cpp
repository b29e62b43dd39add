#include "tavrel/main_program.h"

#include <exception>
#include <memory>
#include <optional>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/run_driver.h"
#include "tavrel/run_state.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

std::string trim_left(const std::string& s) {
  const auto p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : s.substr(p);
}

bool sequential_word(const std::string& text) {
  const std::string head = KSX_String_Utilities::l_case(text.substr(0, 3));
  return head == "cyc" || head == "seq";
}

void write_banner(job::Refinement_Job& J) {
  for (const std::string& line : Banner_Lines(J)) Write_Message(J, line);
  Write_Message(J, "");
}

// The code of the run from the first word: the word without its extension when that is ".pcr"
// or ".new" (letters of either case), else the whole word. A cut at any other dot of the file's
// own name would run another job: "pbso4.v2" would read pbso4.pcr and replace that job's
// .out, .sum and .prf, and "cj2_1.0" would look for cj2_1.pcr, so such a dot stays in the code
// (pbso4.v2.pcr, cj2_1.0.pcr are read).
std::string control_code(const std::string& word) {
  std::string ext;
  const std::string stem = Strip_Extension(word, &ext);
  const std::string known = KSX_String_Utilities::l_case(ext);
  return known == ".pcr" || known == ".new" ? stem : word;
}

// What one call of Main_Console finds out on its way to its end.
struct Console_Call {
  // Set when the program reaches its final " END ": its jobs ran to their end, also when one of
  // them ended abnormally, and the files they still have open are kept.
  bool Series_Ended = false;
};

void start_state(job::Refinement_Job& J) {
  J.Status.Message_Unit = Screen_Unit;
  // The tag of the system the program runs on: the Windows tag elsewhere would make the dimension
  // file in the TAVREL folder be sought under a backslash, which such a system never finds.
  J.Status.OS_Tag = Host_OS_Tag();
  J.Status.Prompt_At_End = false;
  J.Status.Seq_Mode = 0;
  J.Status.Processed_Count = 0;
  J.Status.Answer = 's';
  J.Status.Job_Abnormal_End = false;
  J.Status.File_Names.fill(std::string());
  J.Status.Data_Ext.fill(std::string());
}

// A job that ended abnormally ends the program with the failure status.
int run_status(job::Refinement_Job& J) { return J.Status.Job_Abnormal_End ? Exit_Failure : Exit_Normal; }

// The final stop with the status of the series (or of the single job).
[[noreturn]] void end_series(job::Refinement_Job& J, Console_Call& call, int status) {
  call.Series_Ended = true;
  Write_Message_Stop(J, " END ", true, status);
  throw Program_Stop{" END ", Exit_Failure};  // not reached
}

// Everything of Main_Console up to its final stop.
void main_body(job::Refinement_Job& J, const std::vector<std::string>& args, Console_Call& call) {
  start_state(J);
  J.Status.Command_Line = Join_Command_Line(args);
  bool given = !fixfmt::trimmed(J.Status.Command_Line).empty();
  bool ask = !given;
  if (given) {
    if (sequential_word(J.Status.Command_Line)) {
      J.Status.Seq_Mode = 1;
      end_series(J, call, Run_Sequential(J.Status.Command_Line.size() > 4 ? J.Status.Command_Line.substr(4) : std::string()));
    }
    std::string rest;
    const std::vector<std::string> words = Split_Words(J.Status.Command_Line, 2, &rest);
    J.Status.File_Names(0) = control_code(words.at(0));
    const std::string data = words.size() > 1 ? words[1] : std::string();
    if (data.empty()) {
      J.Status.File_Names(1) = J.Status.File_Names(0);
      J.Status.Data_Ext(1).clear();
    } else {
      std::string ext;
      J.Status.File_Names(1) = Strip_Extension(data, &ext);
      J.Status.Data_Ext(1) = ext.substr(0, Data_Ext_Length);
    }
    rest = fixfmt::trimmed(rest);
    if (!rest.empty()) {
      const std::vector<std::string> first = Split_Words(rest, 1);
      if (!first.empty() && first[0] == "lprompt") {
        J.Status.Prompt_At_End = true;
      } else {
        std::string name = rest;
        if (name.find('\n') != std::string::npos) name.pop_back();
        name = fixfmt::trimmed(name) + ".log";
        write_banner(J);
        Write_Message(J, "                       PCR file: " + fixfmt::trimmed(J.Status.File_Names(0)) + ".pcr");
        const std::string ext = fixfmt::trimmed(J.Status.Data_Ext(1));
        Write_Message(J, "                       DAT file: " + fixfmt::trimmed(J.Status.File_Names(1)) +
                      (ext.empty() ? ".dat" : ext));
        // The log is opened before the job's files are, and writing it empties the file at once: a
        // name that is the control or data file of the job (a link onto it included) is refused,
        // and the messages stay on the screen.
        const std::string data_file = fixfmt::trimmed(J.Status.File_Names(1)) + (ext.empty() ? ".dat" : ext);
        const std::string control = fixfmt::trimmed(J.Status.File_Names(0)) + ".pcr";
        // A log that cannot be opened is said too: the messages would go nowhere.
        if (const std::string refusal = Open_Run_Log(J, name, {control, data_file}); !refusal.empty()) {
          Write_Message(J, " => Error opening file: " + name + refusal);
        } else {
          Write_Message(J, "    Tavrel log-output in file: " + name);
          J.Status.Message_Unit = Log_Unit;
          write_banner(J);
        }
      }
    }
    if (J.Status.Message_Unit == Screen_Unit) write_banner(J);
  }
  for (;;) {
    if (ask) {
      write_banner(J);
      Write_Prompt(J, "  ==> Give the code of the files (xx for xx.pcr): ");
      std::string code;
      // Not cut at 512 characters, as the command line is not cut (Join_Command_Line).
      Read_Console_Line(J, code, std::string::npos);
      J.Status.File_Names(0) = fixfmt::trimmed(code);
      if (J.Status.File_Names(0).empty()) Write_Message_Stop(J, "  No input file has been provided! ", true);
      J.Status.File_Names(1).clear();
      J.Status.Data_Ext(1).clear();
    }
    if (sequential_word(J.Status.File_Names(0))) {
      J.Status.Seq_Mode = 1;
      J.Status.Prompt_At_End = false;
      end_series(J, call, Run_Sequential(J.Status.Command_Line));
    }
    J.Status.Seq_Mode = 0;
    J.Status.Processed_Count = 0;
    while (J.Status.Answer == 's' || J.Status.Answer == 'S') {
      Run_Job(0);
      Write_Message(J, "");
      Write_Message(J, " => Data Files : ");
      for (int n = 1; n <= J.Control.Pattern_Count; ++n)
        Write_Message(J, "            - " + fixfmt::trimmed(J.Status.File_Names(n)) + fixfmt::trimmed(J.Status.Data_Ext(n)));
      Write_Message(J, " => PCR  File  : " + fixfmt::trimmed(J.Status.File_Names(0)));
      if (given) {
        J.Status.Answer = 'q';
      } else {
        Write_Message(J, " => Do you want to continue (<cr>=N)? ");
        Write_Prompt(J, "         (s:same, a:another problem): ");
        std::string a;
        Read_Console_Line(J, a, 1);
        J.Status.Answer = a.empty() ? 'n' : a[0];
      }
    }
    if (J.Status.Answer != 'a' && J.Status.Answer != 'A') break;
    J.Status.Answer = 's';
    J.Status.Command_Line.clear();
    given = false;
    ask = true;
  }
  if (J.Status.Prompt_At_End) {
    Write_Prompt(J, "  ==> Please press <Enter> to finish ...  ");
    std::string dummy;
    Read_Console_Line(J, dummy, 1);
  }
  end_series(J, call, run_status(J));
}

}  // namespace


std::string Join_Command_Line(const std::vector<std::string>& args) {
  std::string line;
  for (const std::string& raw : args) {
    std::string arg = fixfmt::trimmed(raw);
    if (arg.find(' ') != std::string::npos) arg = "\"" + arg + "\"";
    line = trim_left(fixfmt::trimmed(line) + " " + arg);
  }
  return line;
}

std::vector<std::string> Split_Words(const std::string& text, std::size_t max_words, std::string* rest, std::size_t* end_of_words) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (words.size() < max_words) {
    while (i < text.size() && text[i] == ' ') ++i;
    if (i >= text.size()) break;
    std::size_t end;
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(i + 1, end - i - 1));
      i = end < text.size() ? end + 1 : end;
    } else {
      end = text.find(' ', i);
      if (end == std::string::npos) end = text.size();
      words.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  if (rest) *rest = i < text.size() ? trim_left(text.substr(i)) : std::string();
  if (end_of_words) *end_of_words = i;
  return words;
}

std::string Strip_Extension(const std::string& word, std::string* ext) {
  const auto dot = file_names::last_dot(word);
  if (dot == std::string::npos) {
    if (ext) ext->clear();
    return word;
  }
  if (ext) *ext = word.substr(dot);
  return word.substr(0, dot);
}

int Main_Console(const std::vector<std::string>& args) {
  // The program's own job when its caller made none current: the session (names, switches,
  // where messages go) lives in it between the jobs. Until its first run it holds nothing but
  // the session, so that run uses it itself; every later run has a fresh job of its own.
  std::unique_ptr<job::Refinement_Job> own;
  std::optional<job::Job_Scope> session;
  if (!job::Current_Job) {
    own = std::make_unique<job::Refinement_Job>();
    own->Status.Run_In_Place = true;
    session.emplace(*own);
  }
  auto& J = job::Current();
  Console_Call call;
  std::optional<Program_Stop> stop;
  try {
    main_body(J, args, call);
  } catch (const Program_Stop& s) {
    stop = s;
  } catch (const std::exception& e) {
    Write_Message(J, std::string(" => Unexpected failure: ") + e.what());
  }
  int status = stop ? stop->Exit_Status : Exit_Failure;
  // Files still open are kept when the program reached its end and dropped after a stop on an
  // error; a file that cannot be written is reported before the closing message and ends the
  // program with the failure status.
  const std::vector<std::string> failures = call.Series_Ended ? Close_Run_Files(J) : Discard_Run_Files(J);
  for (const std::string& f : failures) Write_Message(J, f);
  if (!failures.empty()) status = Exit_Failure;
  if (stop) Report_Program_Stop(J, *stop);
  // A log that could not be written (said on the screen when it failed) is a failure of the run.
  if (J.Status.Message_Unit == Log_Unit && file_units::close(Log_Unit) != file_units::IO_OK) status = Exit_Failure;
  J.Status.Message_Unit = Screen_Unit;
  return status;
}

}  // namespace tavrel
