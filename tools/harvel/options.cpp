// The options of one retrieval command and the usage text.
#include <algorithm>
#include <cmath>
#include <filesystem>

#include "fixed_helpers.h"
#include "harvel.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_instrm_data.h"
#include "refine_support/ksx_console_messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace harvel {

namespace {

// The largest monitor value that the pattern files record (F12.2).
constexpr double Max_Monitor = 999999999.99;

// An integer option value: numbers beyond the integer range are held at its ends (they name no
// numor or setting, and the command then fails where the value is used).
int to_int(double x) {
  // Only NaN differs from itself. It has no integer value, so it becomes 0, which the numor checks
  // refuse.
  if (!(x == x)) return 0;
  // Clamped before the cast, because converting a double outside the int range is undefined: 1e12
  // gives 2147483647.
  return static_cast<int>(std::clamp(x, -2147483647.0, 2147483647.0));
}

}  // namespace

namespace {

// The numbers of text as GETNUM reads them: those before the first word that is no number.
int numbers(std::string_view text, std::vector<double>& v) {
  std::vector<int> integers;
  int count = 0;
  KSX_String_Utilities::GETNUM(text, v, integers, count);
  // Cut to the count, so that v.size() and the returned number agree and no entry beyond the
  // numbers read can be used.
  v.resize(static_cast<std::size_t>(count));
  return count;
}

// The first want numbers of a free-format record (blanks or commas between them).
int record_numbers(std::string_view text, int want, std::vector<double>& v) {
  v.clear();
  for (const std::string& w : fixfmt::free_words(text)) {
    double x = 0.0;
    // Stops at want numbers or at the first word that is no real number, so a result below want
    // tells the caller that the record is incomplete.
    if (static_cast<int>(v.size()) == want || !fixfmt::parse_free_real(w, x)) break;
    v.push_back(x);
  }
  return static_cast<int>(v.size());
}

// Returns 1 in all cases, so a caller can report and leave in one statement; an empty message
// refuses without a line on the screen.
int refuse(const Harvel_State& H, const std::string& message) {
  if (!message.empty()) KSX_Console_Messages::Console_Error_Message(message, H.Screen_Unit);
  return 1;
}

std::string lower(std::string s) {
  // Changes the letters A to Z only, whatever the locale.
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string left(std::string_view s) {
  const std::size_t p = s.find_first_not_of(' ');
  // The npos test is needed for blank text, as substr would throw on a start beyond the end.
  return p == std::string_view::npos ? std::string() : fixfmt::trimmed(s.substr(p));
}

// A double quote in the first and in the last non-blank position replaced by blanks.
std::string unquote(std::string s) {
  // Blanks go first so that the quotes really stand at the ends: "/data/my dir" in quotes loses
  // both. A closing quote without an opening one is kept.
  s = left(s);
  if (!s.empty() && s.front() == '"') {
    s.front() = ' ';
    if (s.size() > 1 && s.back() == '"') s.back() = ' ';
  }
  return left(s);
}

}  // namespace

void Write_Harvel_Usage(const Harvel_State& H) {
  static const std::vector<std::string> text = {
      "  HARVEL PROGRAM",
      "  ================",
      "  Retrieves information on the Ostrel DataBase or creates corrected files from powder",
      "  diffraction instruments (QA7, QB3, QC5, ...). Without arguments it shows this text; the",
      "  minimum it needs is the instrument name and the numors.",
      "",
      "  List of possible arguments (when '-fil myfile' is given the arguments are written in myfile)",
      "",
      "  -ins instrument_name      : instrument name (QB3, QA7, ...)",
      "  -num num1 [num2 [step]]   : numors from num1 to num2 every step numors; with a negative step",
      "                              the multiples of its absolute value are skipped",
      "  -num n1 n2 ... [n9 n10]   : up to 5 blocks of numor ranges (2 blocks at least)",
      "  -dir pathdir              : the directory in which the data are searched",
      "",
      "  (Optionals):",
      "  -add                      : adds all numors",
      "  -add [N n ]               : adds blocks of n numors between num1 and num2",
      "  -add [T dT]               : adds numors with temperatures within +/-dT",
      "  -cal filename             : calibration file of the instrument, with its path",
      "  -cod Codefiles            : text put in front of the output file names; without it the",
      "                              instrument name is used",
      "  -det n                    : makes a file with the scan measured by detector n",
      "  -fil file_instructions    : file holding the commands to run",
      "  -fmt 0|1|2                : 0: the INSTR=0 format; 1: the XYSigma format (the default);",
      "                              2: the INSTR=5 format (suited to QB3 and QK5)",
      "  -inf                      : reads only the headers and writes the file 'info_data_inst.inf'",
      "                              listing the numors",
      "  -lab T                    : appends the temperature to the output file names",
      "  -nor value                : normalisation value for the monitor",
      "  -dex n_1  n_2 ...n_nexcl  : numbers of detectors to exclude",
      "  -per value                : percentage of vertical cells added in the integration (QC5); 100",
      "                              when not given, so that all 128 cells count; 31.25 means the 40",
      "                              central cells",
      "  -yc year cycle            : year (4 digits) and cycle (1 to 4), for the institute's database",
      "  -mat file_name            : UB matrix (single crystals) read from that file instead of the",
      "                              numor's; 'ubfrom.raf' when no name is given",
      "",
      "  Examples of use of this program:",
      "  harvel -fil instructions.txt",
      "  harvel -ins QB3 -num 12341 12387 -add -dir /data/qb3/ -cod ymn2 -fmt 0",
      "  harvel -ins QC5 -num 85544 85553 -add -dir /data/qc5/ -cod test -fmt 1"};
  for (const auto& l : text) detail::screen(H, l);
}

// The command is cut into option words, each word is matched to its key, and the required options
// are checked last. A refusal inside the loop returns at once with the options set so far left in
// H.Options, so they are not to be used after a 1.
int Read_Harvel_Options(Harvel_State& H, const std::string& text) {
  Harvel_Options& o = H.Options;
  // A copy, since o refers to the very options that the next line resets.
  const Harvel_Options kept = o;
  o = Harvel_Options{};
  // These values outlast the command: a -per given once holds for the following commands until
  // another -per replaces it.
  o.add_block = kept.add_block;
  o.percentage = kept.percentage;
  o.ub = kept.ub;
  o.wavelength = kept.wavelength;
  o.ub_read = kept.ub_read;
  o.wave_read = kept.wave_read;
  o.n_excluded = kept.n_excluded;
  o.excluded = kept.excluded;

  const std::string& command = text;
  // Option words: from each '-' outside double quotes to the next one.
  std::vector<std::size_t> pos;
  // A hyphen inside quotes belongs to the text, as in a quoted directory name run-2; without
  // quotes the name would be cut there and its rest taken for another option.
  bool quoted = false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (command[i] == '"') quoted = !quoted;
    // After 50 starts no further word is opened, and the remaining text stays with the last one.
    if (command[i] == '-' && !quoted && pos.size() < 50) pos.push_back(i);
  }
  if (pos.empty()) return refuse(H, "Not valid arguments on the command line");
  std::vector<std::string> words;
  // Each word reaches up to the next start, so it carries its arguments with it; text before the
  // first hyphen is dropped.
  for (std::size_t k = 0; k < pos.size(); ++k)
    words.push_back(command.substr(pos[k], (k + 1 < pos.size() ? pos[k + 1] : command.size()) - pos[k]));
  std::vector<double> v;
  for (std::size_t w = 0; w < words.size(); ++w) {
    const std::string& word = words[w];
    // In "-num 100 200 -5" the -5 forms a word of its own. The -num branch has already read it by
    // looking ahead, so it is passed over here.
    if (numbers(word, v) >= 1) continue;  // a number such as the skip value of -num
    const std::string t = left(word);
    const std::size_t blank = t.find(' ');
    // A word without a blank has blank = npos, and the limit of 10 then bounds the key. Keys have
    // to match in full, in upper or lower case.
    std::string key = lower(t.substr(0, std::min<std::size_t>(blank, 10)));
    const std::string arg = blank == std::string::npos ? std::string() : left(t.substr(blank));
    // count and v describe the numbers of the argument for the branches below; the count of
    // numbers is what most of them test.
    const int count = numbers(arg, v);
    if (key == "-ins") {
      if (arg.empty()) return refuse(H, "The instrument name is empty!");
      o.instrument = arg.substr(0, 4);
      const std::string up = detail::upper(fixfmt::trimmed(o.instrument));
      // The name decides between the two kinds of data: these three are single-crystal
      // instruments.
      o.single_crystal = up == "QE8" || up == "QF4" || up == "QJ9";
    } else if (key == "-num") {
      if (count < 1) return refuse(H, "");
      // The ends are put in rising order, so 12387 12341 gives the same block as 12341 12387.
      auto block = [&](int k, double a, double b) {
        o.blocks[k] = {to_int(std::min(a, b)), to_int(std::max(a, b))};
      };
      if (count == 1) {
        o.n_blocks = 1;
        block(0, v[0], v[0]);
      } else if (count == 2) {
        o.n_blocks = 1;
        block(0, v[0], v[1]);
        if (w + 1 < words.size()) {
          std::vector<double> s;
          const std::string next = left(words[w + 1]);
          // Looks at the first word after the option only. "-num 100 200 -5" sets skip with the
          // value 5 and leaves step at 1; a following -add holds no number and changes nothing.
          if (numbers(next.substr(0, next.find(' ')), s) == 1) {
            o.skip = true;
            o.skip_value = to_int(std::fabs(s[0]));
          }
        }
      } else if (count == 3) {
        // Three numbers are a range and its step, not one and a half blocks.
        o.n_blocks = 1;
        block(0, v[0], v[1]);
        o.step = to_int(v[2]);
      } else if (count <= 10) {
        // Four to ten numbers are read as pairs: 12341 12350 12360 12370 makes two blocks. More
        // than ten match no branch and leave n_blocks as it was.
        if (count % 2 != 0) return refuse(H, "The number of blocks for Numors are wrong!");
        o.n_blocks = count / 2;
        for (int k = 0; k < o.n_blocks; ++k) block(k, v[2 * k], v[2 * k + 1]);
      }
      for (int k = 0; k < o.n_blocks; ++k)
        if (o.blocks[k][0] < 1 || o.blocks[k][1] < 1) return refuse(H, "Numors numbers are not valid!");
      // Also keeps the division below away from 0; a step of 0.5 is cut to 0 and refused here.
      if (o.step < 1) return refuse(H, "Numors numbers are not valid!");
      // The run holds a record for every numor the selection can visit: a range beyond the
      // six-digit numor names would ask for more records than memory holds and end the program.
      int lo = o.blocks[0][0], hi = o.blocks[0][1];
      // The span runs from the lowest to the highest numor over the blocks, gaps included. From 1
      // to 2000000 a step of 1 is refused, while a step of 2 gives exactly 1000000 and passes.
      for (int k = 0; k < o.n_blocks; ++k) lo = std::min(lo, o.blocks[k][0]), hi = std::max(hi, o.blocks[k][1]);
      if ((static_cast<long long>(hi) - lo) / o.step + 1 > Max_Numors)
        return refuse(H, "-num: the numors from " + std::to_string(lo) + " to " + std::to_string(hi) + " are more than " +
                      std::to_string(Max_Numors) + ", the most one command reads");
    } else if (key == "-dir") {
      std::string d = unquote(arg);
      // The closing slash lets file names be appended directly.
      if (!d.empty() && d.back() != '/') d += '/';
      if (!KSX_Diffraction_Patterns::Directory_Exists(d))
        return refuse(H, "  The Directory " + fixfmt::trimmed(d) + "  doesn't exist!");
      // The directory is kept twice, in the instrument-data module and in the options, where the
      // check at the end looks for it.
      KSX_Instrm_Data::Set_Instrm_Directory(d);
      o.data_dir = d;
    } else if (key == "-mat") {
      const std::string name = arg.empty() ? "ubfrom.raf" : arg.substr(0, 80);
      // Read on a unit of its own, so that an instructions file being run stays open.
      const int unit = 54;
      std::error_code ec;
      // The error_code form reports trouble as false instead of throwing, and a directory of that
      // name does not count. A file that cannot be opened brings a message but does not refuse the
      // command.
      if (!std::filesystem::is_regular_file(name, ec) ||
          file_units::open(unit, name, file_units::Mode::Read) != file_units::IO_OK) {
        KSX_Console_Messages::Console_Error_Message("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ", H.Screen_Unit);
      } else {
        // Three records of one row each, then one record with the wavelength.
        o.ub_file = name;
        o.ub_read = true;
        std::vector<double> r;
        std::string line;
        for (auto& row : o.ub) {
          if (file_units::read_line(unit, line) != file_units::IO_OK || record_numbers(line, 3, r) < 3) {
            // Rows read before the failure stay in o.ub, so ub_read has to be tested before the
            // matrix is used.
            o.ub_read = false;
            break;
          }
          row = {r[0], r[1], r[2]};
        }
        if (!o.ub_read)
          KSX_Console_Messages::Console_Error_Message("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ", H.Screen_Unit);
        else if (file_units::read_line(unit, line) == file_units::IO_OK && record_numbers(line, 1, r) == 1) {
          o.wavelength = r[0];
          o.wave_read = true;
        }
        file_units::close(unit);
      }
    } else if (key == "-ver") {
      o.verbose = true;
    } else if (key == "-add") {
      o.add = true;
      if (!arg.empty()) {
        // The first word decides by its first character; the rest is read as numbers.
        std::string rest = arg, first;
        // For "-add T 5" first becomes T and rest keeps the 5, which has to be the one number
        // left. A plain -add skips this and just sets add.
        KSX_String_Utilities::cutst(rest, nullptr, &first);
        const char c = first[0];
        const int n = numbers(rest, v);
        if (c == 't' || c == 'T') {
          if (n != 1) return refuse(H, "The correct format for 'add' is: -add T dT ");
          // Held at 0.01 or more, so the temperature window never closes to nothing.
          o.dT = std::max(v[0], 0.01);
        } else if (c == 'n' || c == 'N') {
          if (n != 1) return refuse(H, "The correct format for 'add' is: -add N n ");
          // A block holds at least one numor; 0 is raised to 1.
          o.add_block = std::max(to_int(v[0]), 1);
        } else {
          return refuse(H, "The correct format for 'add' is: -add T dT  or -add N n");
        }
      }
    } else if (key == "-cal") {
      std::error_code ec;
      // Tests only that the path exists; the contents are not read here.
      if (arg.empty() || !std::filesystem::exists(arg, ec))
        return refuse(H, "  The calibration file is not found in " + fixfmt::trimmed(arg));
      o.calibration = arg;
    } else if (key == "-fmt") {
      if (count != 1) return refuse(H, "Code not valid for Output Format!");
      o.format_given = true;
      o.format = to_int(v[0]);
      // Another code names no layout: the run would announce a file it never writes and end as
      // if it had written it (a failure reported as success).
      if (v[0] != 0 && v[0] != 1 && v[0] != 2) return refuse(H, "Code not valid for Output Format!");
    } else if (key == "-yc") {
      if (count != 2) return refuse(H, "");
      o.year = to_int(v[0]);
      o.cycle = to_int(v[1]);
      // Values out of range are not refused; year_cycle is then false.
      o.year_cycle = o.year >= 1973 && o.cycle >= 1 && o.cycle <= 6;
    } else if (key == "-dex") {
      if (count < 2) return refuse(H, "");
      o.n_excluded = count;
      o.excluded = false;
      // One number from 1 to 128 is enough to set excluded, while n_excluded counts all that were
      // given: "-dex 0 130" leaves 2 and false.
      for (int k = 0; k < count; ++k) o.excluded = o.excluded || (v[k] >= 1 && v[k] <= 128);
    } else if (key == "-cod") {
      // The cut to 40 characters comes before the quotes are removed, so they count towards the
      // length.
      const std::string c = unquote(arg.substr(0, std::min<std::size_t>(arg.size(), 40)));
      if (c.empty()) return refuse(H, "The Codefile is empty!");
      o.code = c;
    } else if (key == "-nor") {
      if (count != 1) return refuse(H, "A value for Monitor normalization shoulb be given!");
      // The pattern files record the normalising monitor in a field of twelve places with two
      // decimals; a larger one cannot be meant (and overflows the normalised counts).
      if (v[0] > Max_Monitor)
        return refuse(H, "-nor: the monitor value " + arg + " is larger than " + fixfmt::trimmed(fixfmt::F(Max_Monitor, 12, 2)) +
                      ", the largest monitor the pattern files record");
      o.monitor = v[0];
    } else if (key == "-per") {
      if (count != 1)
        return refuse(H, "The instruction -per needs a value for percentage of contributing vertical cells for QC5!");
      // The range is not tested here; Calc_Detector_Frames limits the band it derives from its
      // percentage to between 1 and 64 cells on either side of the middle.
      o.percentage = v[0];
    } else if (key == "-lab") {
      // Only the first character counts, in either case.
      if (arg.empty() || (arg[0] != 't' && arg[0] != 'T'))
        return refuse(H, "At the moment the only option is -label T");
      o.label = true;
    } else if (key == "-det") {
      if (count != 1) return refuse(H, "Need the number of detector!");
      o.detector = to_int(v[0]);
    } else if (key == "-inf") {
      o.info = true;
    } else {
      // An unknown key ends the command, so a mistyped option is not silently passed over.
      return refuse(H, " Command line: " + fixfmt::trimmed(word));
    }
  }
  // These checks do not return at once, so that one run names all the missing items. Instrument,
  // numors and directory are not kept between commands and have to be given in each.
  int err = 0;
  if (fixfmt::trimmed(o.instrument).empty()) err = refuse(H, "Instrument name was not provided!");
  if (o.n_blocks == 0) err = refuse(H, "No numors were written!");
  if (o.data_dir.empty()) err = refuse(H, "Directory Data for Numors for Windows System have to be written!");
  // Filled in after the loop, because -ins may come later than other options.
  if (o.code.empty()) o.code = fixfmt::trimmed(o.instrument);
  return err;
}

}  // namespace harvel
