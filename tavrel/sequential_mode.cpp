#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/main_program.h"
#include "tavrel/messages.h"
#include "tavrel/program_hooks.h"
#include "tavrel/run_driver.h"
#include "tavrel/run_state.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t Line_Length = 256;  // characters of the words after "cyc " or "seq "

void screen(job::Refinement_Job& J, const std::string& line) { Write_Prompt(J, line + "\n"); }
// A line of the log (the message unit of the whole mode), which reaches the file at once: a
// series ended by a signal leaves the log of its finished jobs, the only record of them once
// their listings are removed; a log that cannot be written is said on the screen.
void log_line(job::Refinement_Job& J, const std::string& line) { Write_To_Message_Unit(J, line); }

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// A line of the series' log that is written on the screen too: a failure the user must see at
// once, with its reason, as the screen's closing line sends the user to the log.
void log_and_screen(job::Refinement_Job& J, const std::string& line) {
  Write_Message(J, line);
  screen(J, Message_Line(J, line));
}

// Copies a result file under its kept name when it exists; no command interpreter is involved.
// The copy is a result too: a name that is a file of the run (a link onto its data) is refused
// with its reason, and the file it names is left as it was. The copy is written whole through a
// temporary file, so that a failed write (a full disk) leaves no copy cut short and an older copy
// stays. False when it is refused or fails: the log and the screen say why.
// series_inputs: the control file and every data file of the series, which a copy must not
// replace either (a link onto the data of a later job).
bool keep_copy(job::Refinement_Job& J, const std::string& from, const std::string& to,
               const std::vector<std::string>& series_inputs) {
  if (!exists(from)) return true;
  std::string clash = Output_Clash_Text(J, to);
  for (const std::string& input : series_inputs)
    if (clash.empty() && file_units::same_file(to, input)) clash = "the same file as the input " + input;
  if (!clash.empty()) {
    log_and_screen(J, " => Error copying file: " + from + " to " + to + " (" + clash + ")");
    return false;
  }
  std::ifstream in(from, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in.good() && !in.eof()) {
    log_and_screen(J, " => Error copying file: " + from + " to " + to + " (" + std::generic_category().message(errno) + ")");
    return false;
  }
  // Its failure is written by the writer into the log; the screen gets the same line.
  const auto saved = J.Status.Message_Output;
  J.Status.Message_Output = [&](job::Refinement_Job& job, const std::string& line) {
    if (saved) {
      saved(job, line);
    } else {
      Write_To_Message_Unit(job, line);
    }
    screen(job, line);
  };
  const bool kept = Replace_Output_File(J, to, text);
  J.Status.Message_Output = saved;
  return kept;
}

// The job's block of the series summary is appended to <code>.seq; a job that could not write
// it (a full disk) would leave an empty file that it created: it is removed, as no result.
// The job has said the failure with its reason.
void drop_empty_summary(const std::string& name, bool was_there) {
  std::error_code ec;
  if (was_there || !fs::is_regular_file(fs::symlink_status(name, ec)) || fs::file_size(name, ec) != 0 || ec) return;
  fs::remove(name, ec);
}

bool yes(char c) { return c == 'y' || c == 'Y'; }

std::string number_text(int n, int width) { return width == 0 ? std::to_string(n) : fixfmt::I(n, width, width); }

// The numbers n from first to last (in that order) for which the file stem + the number written
// with width (0: as it is, -1: any width) + ext exists, read from the folder of stem: each
// number with its digits as the name writes them.
std::vector<std::pair<int, std::string>> numbered_files(const std::string& stem, const std::string& ext, int first, int last,
                                                        int width) {
  const fs::path stem_path(stem);
  const std::string prefix = stem_path.filename().string();
  const fs::path folder = stem_path.has_parent_path() ? stem_path.parent_path() : fs::path(".");
  const int low = std::min(first, last), high = std::max(first, last);
  std::vector<std::pair<int, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() <= prefix.size() + ext.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
      continue;
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - ext.size());
    const std::size_t sign = !digits.empty() && digits[0] == '-' ? 1 : 0;
    if (digits.size() <= sign || digits.find_first_not_of("0123456789", sign) != std::string::npos) continue;
    const std::optional<int> n = number_words::whole_int(digits);
    if (!n || *n < low || *n > high || (width >= 0 && number_text(*n, width) != digits)) continue;
    if (std::error_code type; it->is_regular_file(type)) found.push_back({*n, digits});
  }
  std::sort(found.begin(), found.end());
  if (last < first) std::reverse(found.begin(), found.end());
  return found;
}

// The numbers of numbered_files, for one width.
std::vector<int> numbers_found(const std::string& stem, const std::string& ext, int first, int last, int width) {
  std::vector<int> numbers;
  for (const auto& f : numbered_files(stem, ext, first, last, width)) numbers.push_back(f.first);
  return numbers;
}

void split_data_word(job::Refinement_Job& J, const std::string& word, std::string& stem) {
  const auto dot = file_names::first_dot(word);
  if (dot == std::string::npos) {
    stem = word;
    J.Status.Data_Ext(1) = ".dat";
  } else {
    stem = word.substr(0, dot);
    J.Status.Data_Ext(1) = word.substr(dot, Data_Ext_Length);
  }
}

// An integer read in free format: the first item of the text; v is kept when it does not read.
bool read_int(const std::string& text, int& v) {
  const std::optional<int> n = number_words::first_int(text);
  if (n) v = *n;
  return n.has_value();
}

// The head of a file's line in the series listing, up to the column where its result starts.
std::string processing_head(const std::string& file) {
  return fixfmt::pad(std::string(5, ' ') + " ## Tavrel processing " + file, 59);
}

// Runs the job of one file of the series. True when the job ran but its refinement ended
// abnormally.
bool run_series_job(job::Refinement_Job& J) {
  const bool earlier = J.Status.Job_Abnormal_End;
  J.Status.Job_Abnormal_End = false;
  Run_Job(0);
  const bool failed = J.Status.Job_Abnormal_End;
  J.Status.Job_Abnormal_End = earlier || failed;
  return failed;
}

// What a series is asked to do: the data files' code, the range of numbers and the answers.
struct Series_Request {
  bool save_prf = false, save_hkl = false, save_mic = false, save_dis = false;
  bool final_prompt = true;
  std::string data_code;
  int first = 0, last = 0;
};

// Input from the command line: the code, the data-file word, the two numbers and the answers.
void read_command_line(job::Refinement_Job& J, const std::string& line, Series_Request& R) {
  // Written on the screen as it stands (this mode writes its own lines), then the program ends.
  const auto command_error = [&](const std::string& remaining) {
    const std::string text = "  ==> Error in command line! cmd_line=" + remaining;
    screen(J, text);
    throw Program_Stop{text, Exit_Failure, true};
  };
  // The line is a field of Line_Length characters: the code and the data-file word must each
  // have a blank after them within it (the blanks that pad a shorter line count).
  std::string after_code;
  std::size_t end = 0;
  Split_Words(line, 1, &after_code, &end);
  if (end >= Line_Length) command_error(line.substr(line.find_first_not_of(' ')));
  if (Split_Words(line, 2, nullptr, &end).size() == 2 && end >= Line_Length) command_error(after_code);
  std::string rest;
  std::vector<std::string> words = Split_Words(line, 4, &rest);
  if (words.size() < 4 || !read_int(words[2], R.first) || !read_int(words[3], R.last)) {
    std::string remaining;
    Split_Words(line, std::min<std::size_t>(words.size(), 2), &remaining);
    command_error(remaining);
  }
  J.Status.File_Names(0) = words[0];
  split_data_word(J, words[1], R.data_code);
  // Answers: one character each, together or separated by blanks, then "n" and a count.
  std::size_t i = 0;
  int k = 0;
  bool* switches[5] = {&R.save_prf, &R.save_hkl, &R.save_mic, &R.save_dis, &J.Status.Write_Calc_Files};
  while (k < 6) {
    while (i < rest.size() && rest[i] == ' ') ++i;
    if (i >= rest.size()) break;
    const char c = rest[i++];
    if (k < 5) {
      *switches[k] = yes(c);
    } else if (c == 'n' || c == 'N') {
      R.final_prompt = false;
    }
    ++k;
  }
  if (k == 6) {
    int start = 0;
    J.Status.Processed_Count = read_int(rest.substr(i), start) ? start : 0;
  }
}

// Input by questions, one prompt each.
void ask_series_questions(job::Refinement_Job& J, Series_Request& R) {
  std::string answer;
  Write_Prompt(J, "  ==> Code of the starting *.pcr file (xx for xx.pcr): ");
  Read_Console_Line(J, answer, std::string::npos);
  J.Status.File_Names(0) = fixfmt::trimmed(answer);
  screen(J, "  ==> Give the code of data files (yy for yynnn.dat,uxd,acq)  ");
  Write_Prompt(J, "                               (<cr> =" + fixfmt::pad(fixfmt::trimmed(J.Status.File_Names(0)), std::max<std::size_t>(17, fixfmt::trimmed(J.Status.File_Names(0)).size())) + "): ");
  Read_Console_Line(J, answer, std::string::npos);
  answer = fixfmt::trimmed(answer);
  split_data_word(J, answer.empty() ? fixfmt::trimmed(J.Status.File_Names(0)) : answer, R.data_code);
  Write_Prompt(J, "  ==> Number of the starting *.dat file: ");
  Read_Console_Line(J, answer, 256);
  read_int(answer, R.first);
  Write_Prompt(J, "  ==> Number of the     last *.dat file: ");
  Read_Console_Line(J, answer, 256);
  read_int(answer, R.last);
  const char* questions[4] = {"  ==> Do you want to save PRF files (<cr>=n)?: ",
                              "  ==> Do you want to save HKL files of each phase (<cr>=n)?: ",
                              "  ==> Do you want to save MIC/STR/SIZ files of each phase (<cr>=n)?: ",
                              "  ==> Do you want to save DIS files of each phase (<cr>=n)?: "};
  bool* switches[4] = {&R.save_prf, &R.save_hkl, &R.save_mic, &R.save_dis};
  for (int q = 0; q < 4; ++q) {
    Write_Prompt(J, questions[q]);
    Read_Console_Line(J, answer, 1);
    *switches[q] = !answer.empty() && yes(answer[0]);
  }
}

// The log's banner and the series it analyses, then a blank and an empty line on the screen.
void write_log_head(job::Refinement_Job& J, const Series_Request& R, const std::string& code) {
  std::string os_line = "                (Console-version - Sequential mode)";
  if (J.Status.OS_Tag == "WIN") os_line = "           (WindowsConsole-version - Sequential mode)";
  if (J.Status.OS_Tag == "LIN") os_line = "            (LinuxConsole-version - Sequential mode)";
  if (J.Status.OS_Tag == "MAC") os_line = "           (MacOS Console-version - Sequential mode)";
  log_line(J, "");
  log_line(J, "");
  for (const char* l : {"   **********************************************************",
                        "   **                 PROGRAM TAVREL (1.0)                 **",
                        "   **********************************************************",
                        "                  M U L T I -- P A T T E R N                ",
                        "       Rietveld, Profile Matching & Integrated Intensity",
                        "            Refinement of X-ray and/or Neutron Data"})
    log_line(J, std::string(5, ' ') + l);
  log_line(J, std::string(5, ' ') + os_line);
  log_line(J, "");
  log_line(J, "                       L O G   F I L E");
  log_line(J, "");
  log_line(J, "");
  log_line(J, " => Analysis of data files of code: " + R.data_code);
  log_line(J, "    between  numbers " + fixfmt::I(R.first, 4) + " and " + fixfmt::I(R.last, 4));
  log_line(J, " => The code of the starting *.pcr file is:" + code);
  screen(J, " ");
  screen(J, "");
}

// Numbering: 0 for natural numbers, or the zero-filled width that exists for the smaller
// number; -1 when none exists.
int numbering_width(const Series_Request& R, const std::string& ext) {
  const int m = std::min(R.first, R.last);
  int d = 0;
  Get_Int_Format(m, &d);
  if (exists(R.data_code + std::to_string(m) + ext)) return 0;
  for (int w = 8; w > d && w >= 1; --w)
    if (exists(R.data_code + fixfmt::I(m, w, w) + ext)) return w;
  return -1;
}

// The results of one file of the series kept under its name, as the answers ask. False when
// one of them could not be kept.
bool keep_series_results(job::Refinement_Job& J, const Series_Request& R, const std::string& code,
                         const std::string& name, const std::vector<std::string>& inputs) {
  bool kept = true;
  for (const auto& [from, to] : Series_Kept_Files(J.Control.Nph, code, name, R.save_prf, R.save_hkl, R.save_mic, R.save_dis))
    kept = keep_copy(J, from, to, inputs) && kept;
  return kept;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Series_Kept_Files(int phases, const std::string& code, const std::string& name,
                                                                   bool prf, bool hkl, bool mic, bool dis) {
  std::vector<std::pair<std::string, std::string>> files;
  if (prf) files.emplace_back(code + ".prf", name + ".prf");
  for (int i = 1; i <= phases; ++i) {
    const std::string ph = std::to_string(i);
    if (hkl) files.emplace_back(code + ph + ".hkl", name + "_" + ph + ".hkl");
    if (mic) {
      files.emplace_back(code + ph + ".mic", name + "_" + ph + ".mic");
      files.emplace_back(code + "_strain_" + ph + ".str", name + "_strain_" + ph + ".str");
      files.emplace_back(code + "_size_" + ph + ".siz", name + "_size_" + ph + ".siz");
    }
    if (dis) files.emplace_back(code + "_" + ph + ".dis", name + "_" + ph + ".dis");
  }
  return files;
}

std::vector<std::string> Series_Data_Files(const std::string& stem, const std::string& ext, int first, int last) {
  std::vector<std::string> files;
  for (const auto& [n, digits] : numbered_files(stem, ext, first, last, -1)) files.push_back(stem + digits + ext);
  return files;
}

std::string Get_Int_Format(int n, int* digits) {
  int d = 9;
  if (n >= 1 && n <= 99999999) d = static_cast<int>(std::to_string(n).size());
  if (digits) *digits = d;
  return "(a,i" + std::to_string(d) + ")";
}

int Run_Sequential(const std::string& line) {
  auto& J = job::Current();
  J.Status.File_Names(0).clear();
  J.Status.Message_Unit = Log_Unit;
  J.Status.Data_Ext(1).clear();
  J.Status.Processed_Count = 0;
  J.Status.Write_Calc_Files = false;
  Series_Request R;
  if (!fixfmt::trimmed(line).empty())
    read_command_line(J, line, R);
  else
    ask_series_questions(J, R);
  const std::string code = fixfmt::trimmed(J.Status.File_Names(0));
  const std::string ext = fixfmt::trimmed(J.Status.Data_Ext(1));

  // The log of the whole series, started afresh rather than written over from its beginning:
  // the tail of an older, longer log would stay after this series' lines and read as its
  // messages (a result not of this run). Opening it empties the file at once: a name
  // that is the control file or a data file of the range (a link onto one included, whatever
  // the width of its number) is refused before anything is written, and no job runs, as their
  // details would have nowhere to go.
  std::vector<std::string> inputs = {code + ".pcr"};
  for (const std::string& f : Series_Data_Files(R.data_code, ext, R.first, R.last)) inputs.push_back(f);
  if (const std::string refusal = Open_Run_Log(J, code + ".log", inputs); !refusal.empty()) {
    screen(J, " => Error opening file: " + code + ".log" + refusal);
    if (R.final_prompt) {
      Write_Prompt(J, " => Press <Enter> to close this session ....\n");
      std::string dummy;
      Read_Console_Line(J, dummy, 1);
    }
    return Exit_Failure;
  }
  write_log_head(J, R, code);

  // Numbering: natural numbers, or the zero-filled width that exists for the smaller one.
  const int width = numbering_width(R, ext);
  if (width < 0) {
    screen(J, " => Abnormal end... Illegal format of names of data files! ");
    Write_Prompt(J, " => Press <Enter> to close this session ....\n");
    std::string dummy;
    Read_Console_Line(J, dummy, 1);
    return Exit_Failure;
  }
  const std::string dashes = "    ----------------------------------------------------------------------------";
  screen(J, "");
  screen(J, dashes);
  screen(J, "              TAVREL (1.0) running in sequential mode");
  screen(J, dashes);
  screen(J, "");

  // The numbers of the range whose files exist, read from the folder of the data files at once
  // rather than tried one by one: a range of two thousand million numbers would take hours.
  const std::vector<int> numbers = numbers_found(R.data_code, ext, R.first, R.last, width);
  int failed_count = 0;
  for (int n : numbers) {
    J.Status.File_Names(1) = R.data_code + number_text(n, width);
    const std::string name = fixfmt::trimmed(J.Status.File_Names(1));
    if (!exists(name + ext)) continue;
    J.Status.Data_Ext(1) = ext;
    std::error_code seen;
    const bool summary_was_there = fs::exists(fs::symlink_status(code + ".seq", seen));
    const bool failed = run_series_job(J);
    drop_empty_summary(code + ".seq", summary_was_there);
    ++J.Status.Processed_Count;
    if (failed) ++failed_count;
    screen(J, processing_head(name + ext) + ": Chi2 = " + fixfmt::E(J.Control.Global_Chi2, 12, 3));
    // A job that ended abnormally (a result not written) is said on a line of its own, as the
    // closing lines say it: its line alone would read as a file processed normally.
    if (failed) screen(J, std::string(5, ' ') + " ## " + name + ext + ": the job ended abnormally, details in " + code + ".log");
    std::error_code ec;
    fs::remove(code + ".out", ec);
    fs::remove(code + ".sum", ec);
    const bool kept = keep_series_results(J, R, code, name, inputs);
    // A file whose results were not all kept counts as failed: the series ends abnormally.
    if (!kept && !failed) ++failed_count;
    log_line(J, std::string(80, '-'));
  }
  screen(J, "");
  screen(J, "");
  screen(J, "    ");
  if (J.Status.Processed_Count == 0) screen(J, " => No file processed! Check the input code for data files! ");
  screen(J, " => Number of processed files: " + fixfmt::I(J.Status.Processed_Count, 5));
  // A series with failed jobs is not reported as a normal end: that would report a failure as
  // success (the failed files are marked on their lines above as well). Nor is one whose log
  // could not be written (said on the screen when it failed): the details it names are lost.
  const bool log_lost = file_units::flush(Log_Unit) != file_units::IO_OK;
  if (failed_count > 0 || log_lost) {
    if (failed_count > 0) screen(J, " => Number of failed files:    " + fixfmt::I(failed_count, 5));
    screen(J, " => Abnormal end...Details in " + code + ".log file");
  } else {
    screen(J, " => Normal end...Details in " + code + ".log file");
  }
  if (R.final_prompt) {
    Write_Prompt(J, " => Press <Enter> to close this session ....\n");
    std::string dummy;
    Read_Console_Line(J, dummy, 1);
  }
  return failed_count > 0 || log_lost ? Exit_Failure : Exit_Normal;
}

}  // namespace tavrel
