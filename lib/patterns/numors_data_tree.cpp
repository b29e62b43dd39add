// The data tree of the institute: its root, the scratch folder for unpacked numors, instrument
// folders, and the location of one numor (unpacking a compressed copy with the archiver).
#include <chrono>
#include <ctime>
#include <filesystem>

#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/environment_variables.h"
#include "text/fixed_format.h"
#include "text/process_runner.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace {

constexpr std::string_view Default_Uncompress = "7z e -y -so";

// The folders of the tree are joined with the system's separator, where the design writes "\":
// here "\" is a character of a name, and a path joined with it would name no file in the tree.
// A folder already ending in either separator gets none added.
bool ends_in_separator(const std::string& s) { return !s.empty() && (s.back() == '/' || s.back() == '\\'); }

// The directory without trailing blanks, cut to 512 characters, ending in a separator unless blank.
std::string as_directory(std::string_view dir) {
  std::string d = fixfmt::trimmed(dir.substr(0, std::min<std::size_t>(512, dir.size())));
  if (!d.empty() && !ends_in_separator(d)) d += detail::separator();
  return d;
}

// Folder of a reactor cycle: the year in four digits and the cycle in one, last three characters.
std::string cycle_folder(int year, int cycle) {
  const std::string t = fixfmt::I(year, 4, 4) + fixfmt::I(cycle, 1, 1);
  return t.substr(t.size() - 3);
}

bool file_exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

// The words of the archiver command: its argument vector before the file.
std::vector<std::string> command_words(std::string_view command) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && (command[i] == ' ' || command[i] == '\t')) ++i;
    std::size_t j = i;
    while (j < command.size() && command[j] != ' ' && command[j] != '\t') ++j;
    if (j > i) words.emplace_back(command.substr(i, j - i));
    i = j;
  }
  return words;
}

// Unpacks the compressed numor z into the scratch file: the archiver writes the data to its
// standard output, which goes into the file. It is started with an argument vector, not through
// the command interpreter: the paths in a command text would be read by the interpreter, so a
// file or folder name could change the command (unsafe handling of outside input). Its exit status is not examined: a failed unpacking
// leaves a missing or empty scratch file, which the reader reports.
void unpack(const std::string& z, const std::string& scratch) {
  process_runner::Process_Request request;
  request.argv = command_words(Uncompress_Command);
  request.argv.push_back(z);
  request.output_file = scratch;
  process_runner::run(request);
}

}  // namespace

void Init_Data_Directories() {
  Init_Data_Directory();
  Init_Temp_Directory();
}

void Reset_Data_Directories() {
  Data_Dir = std::string(Default_Data_Dir);
  Data_Dir_Exists = false;
  Temp_Dir = std::string(Default_Data_Dir);
  Temp_Dir_Exists = false;
  Instrm_Dir.clear();
  Instrm_Dir_Exists = false;
  Instrm_Geom_Dir.clear();
  Instrm_Geom_Dir_Exists = false;
  Uncompress_Command.clear();
}

void Init_Data_Directory() {
  std::string dir = environment_variables::value("OSTRELDATA");
  if (fixfmt::trimmed(dir).empty()) dir = std::string(Ostrel_Data_Share);
  Data_Dir = as_directory(dir);
  Data_Dir_Exists = KSX_Diffraction_Patterns::Directory_Exists(Data_Dir);
}

void Init_Temp_Directory() {
  std::string dir = environment_variables::value("TEMP");
  if (fixfmt::trimmed(dir).empty()) dir = environment_variables::value("TMP");
  if (fixfmt::trimmed(dir).empty()) dir = environment_variables::value("USERPROFILE");
  Temp_Dir = as_directory(dir);
  Temp_Dir_Exists = KSX_Diffraction_Patterns::Directory_Exists(Temp_Dir);
}

void Set_Data_Directory(std::string_view directory) {
  Reset_Instrm_Data_Error();
  if (fixfmt::trimmed(directory).empty()) {
    Data_Dir.clear();
    Data_Dir_Exists = true;
    return;
  }
  Data_Dir = as_directory(directory);
  if (!KSX_Diffraction_Patterns::Directory_Exists(Data_Dir)) {
    detail::set_error("The Ostrel directory: '" + Data_Dir + "' doesn't exist");
    Data_Dir_Exists = false;
    return;
  }
  Data_Dir_Exists = true;
}

void Set_Instrm_Directory(std::optional<std::string_view> work_dir, std::optional<std::string_view> instrm,
                          std::optional<int> year, std::optional<int> cycle) {
  Reset_Instrm_Data_Error();
  if (work_dir) {
    Instrm_Dir = as_directory(*work_dir);
    if (Instrm_Dir.empty()) {
      detail::set_error("Provided working directory string is empty");
      return;
    }
  } else {
    if (!instrm) {
      detail::set_error("A working directory or an instrument name must be at least provided.");
      return;
    }
    const std::string name = fixfmt::trimmed(*instrm);
    if (name.empty()) {
      detail::set_error("An instrument name must be at least provided");
      return;
    }
    const std::string folder = year && cycle ? cycle_folder(*year, *cycle) : std::string("data");
    Instrm_Dir = fixfmt::trimmed(Data_Dir) + folder + detail::separator() + name + detail::separator();
  }
  Instrm_Dir_Exists = KSX_Diffraction_Patterns::Directory_Exists(Instrm_Dir);
  if (!Instrm_Dir_Exists) {
    detail::set_error("The INSTRM directory: '" + Instrm_Dir + "' doesn't exist");
    Instrm_Dir.clear();
  }
}

void Set_Instrm_Geom_Directory(std::optional<std::string_view> directory) {
  if (!directory) {
    Instrm_Geom_Dir.clear();
    Instrm_Geom_Dir_Exists = true;
    return;
  }
  Instrm_Geom_Dir = as_directory(*directory);
  Reset_Instrm_Data_Error();
  Instrm_Geom_Dir_Exists = KSX_Diffraction_Patterns::Directory_Exists(Instrm_Geom_Dir);
  if (!Instrm_Geom_Dir_Exists) {
    detail::set_error("The INSTRM Geometry directory doesn't exist, current directory assumed");
    Instrm_Geom_Dir.clear();
  }
}

void Set_Uncompress_Command(std::string_view command) {
  Uncompress_Command = std::string(command.substr(0, std::min<std::size_t>(512, command.size())));
}

void Locate_Numor_File(int numor, std::string_view instrm, std::string& path, std::optional<int> year,
                       std::optional<int> cycle, std::string* source_path) {
  path.clear();
  if (source_path) source_path->clear();
  if (!Data_Dir_Exists) {
    Init_Data_Directory();
    Init_Temp_Directory();
  }
  if (!Data_Dir_Exists || !Temp_Dir_Exists) return;
  if (fixfmt::trimmed(Uncompress_Command).empty()) Uncompress_Command = std::string(Default_Uncompress);

  const std::string n = detail::numor_text(numor);
  const std::size_t lead = instrm.find_first_not_of(' ');
  std::string folder = lead == std::string_view::npos ? std::string() : KSX_String_Utilities::l_case(instrm.substr(lead));
  if (folder.size() > 8) folder.resize(8);
  folder = fixfmt::trimmed(folder);
  std::string sub;
  for (std::string_view s : {"qb3", "qk5", "qe8", "qg6", "qj9", "qh1"})
    if (folder == s) sub = folder + "_" + n.substr(1, 1) + detail::separator();
  const std::string root = fixfmt::trimmed(Data_Dir);
  const char sep = detail::separator();
  auto candidate = [&](const std::string& top) { return root + top + sep + folder + sep + sub + n; };
  auto found = [&](const std::string& c) {
    if (source_path) *source_path = c;
    if (file_exists(c)) {
      path = c;
      return true;
    }
    return false;
  };
  auto unpacked = [&](const std::string& c) {
    const std::string z = c + ".Z";
    if (!file_exists(z)) return false;
    const std::string scratch = fixfmt::trimmed(Temp_Dir) + n;
    unpack(z, scratch);
    if (source_path) *source_path = z;
    path = scratch;
    return true;
  };

  if (year && cycle) {
    const std::string c = candidate(cycle_folder(*year, *cycle));
    if (found(c) || unpacked(c)) return;
  }
  if (found(candidate("data"))) return;
  if (found(candidate("data-1"))) return;

  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&now, &tm);
  int yy = (tm.tm_year + 1900) % 100;
  int k = 7;
  while (yy != 72) {
    const std::string c = candidate(cycle_folder(yy, k));
    if (found(c) || unpacked(c)) return;
    if (k == 1) {
      k = 7;
      yy = yy == 0 ? 99 : yy - 1;
    } else {
      --k;
    }
  }
  path.clear();
  if (source_path) source_path->clear();
}

}  // namespace KSX_Instrm_Data
