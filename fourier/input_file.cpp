// The Fourier input file: opening it with the listing, and reading its keyword commands.
#include <algorithm>
#include <filesystem>

#include "fourier/run_driver.h"
#include "fourier/run_state.h"
#include "fourier/units.h"
#include "reflections/ksx_scattering_tables.h"
#include "symmetry/cell_checks.h"
#include "refine_support/ksx_console_messages.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace fourier {

namespace {

namespace fu = file_units;
namespace CS = KSX_Crystallographic_Symmetry;
using KSX_Console_Messages::Console_Error_Message;
using KSX_Console_Messages::Console_Info_Message;

// The reason given for an input or listing name longer than the run's file names may be.
const std::string Name_Too_Long = "The name is longer than the 150 characters of a file name";

std::string left_adjust(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(p));
}

// The first four characters of a word as a blank-padded key ("end", "bin", "fou" thus match
// only as whole words).
std::string key4(const std::string& word) { return fixfmt::pad(word.substr(0, std::min<std::size_t>(4, word.size())), 4); }

std::string first_word(const std::string& s) {
  std::string rest = s, word;
  KSX_String_Utilities::cutst(rest, nullptr, &word);
  return word;
}

// Opens a data file named by a "file" command for reading from its start; false when it is no
// file that can be read (a FIFO is never opened: it would wait for a writer).
bool open_data_file(int& unit, int number, const std::string& name) {
  if (unit > 0) fu::close(unit);
  unit = 0;
  if (!fu::input_failure(name).reason.empty() || fu::open(number, name, fu::Mode::Read) != fu::IO_OK) return false;
  unit = number;
  return true;
}

// Whether two results would be one file: one existing file, or names that lead (through their
// links and folders) to one place, as the second of two new files would replace the first.
bool one_file(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;  // a result without a name is no file
  if (fu::same_file(a, b)) return true;
  const auto place = [](const std::string& name) {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::weakly_canonical(std::filesystem::absolute(fu::replace_target(name), ec), ec);
    return ec ? name : p.string();
  };
  return place(a) == place(b);
}

}  // namespace

void Open_Fourier_Input() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  // A folder, a FIFO (never opened: it would wait for a writer) or a link that leads nowhere is
  // named for what it is, with the system's reason on a line of its own. A name longer than the
  // 150 characters of a file name is looked up whole: cut, it would name another file, missing or
  // not the one given.
  const bool too_long = R.input_name.size() > R.input_file.size();
  const fu::Input_Failure failure = fu::input_failure(too_long ? R.input_name : R.input_file);
  if (failure.missing) {
    Console_Error_Message("Input Control File does not exist");
    R.Err = -1;
    return;
  }
  std::string reason = failure.reason;
  if (reason.empty() && too_long) reason = Name_Too_Long;
  if (reason.empty() && fu::open(Input_Unit, R.input_file, fu::Mode::Read) != fu::IO_OK)
    reason = fu::failure_reason(Input_Unit);
  if (!reason.empty() || !fu::is_connected(Input_Unit)) {
    Console_Error_Message("Opening the Input Control File: " + fixfmt::trimmed(R.input_file));
    if (!reason.empty()) Console_Info_Message(reason);
    R.Err = -1;
    return;
  }
  R.input_unit = Input_Unit;
  // A listing name beyond 150 characters, cut, would replace another file than the one named.
  const bool listing_too_long = R.listing_name.size() > R.listing_file.size();
  if (listing_too_long || fu::open(Listing_Unit, R.listing_file, fu::Mode::Replace) != fu::IO_OK) {
    Console_Error_Message("Opening the Output File");
    reason = listing_too_long ? Name_Too_Long : fu::failure_reason(Listing_Unit);
    if (!reason.empty()) Console_Info_Message(reason);
    R.Err = -1;
    return;
  }
  R.listing_unit = Listing_Unit;
  Write_Fourier_Banner(R.listing_unit);
}

namespace {

// The reading of one input file: the run it fills, the line it stands on (named by every error)
// and the numbers the last command read.
struct Input_Reader {
  Fourier_Run_Type& R;
  int line_number = 0;
  std::vector<double> v;
  std::vector<int> iv;

  // Each error names the input file and the line it stands on, on a line of its own.
  void fail(const std::string& msg) const {
    Step_Error(msg, "In file: " + fixfmt::trimmed(R.input_file) + ", line: " + std::to_string(line_number));
  }
  int read(std::string& line) {
    ++line_number;
    const int st = fu::read_line(R.input_unit, line);
    if (line.size() > 80) line.resize(80);
    Blank_Tabs(line);
    return st;
  }
};

// One command line taken apart: the line as read (left-adjusted) and in lower case, its key, the
// rest after the key in both cases, and the key of the rest's first word with what follows it.
struct Command_Line {
  std::string orig, line, key, rest, orig_rest, sub, sub_rest;
};

Command_Line split_command(const std::string& orig) {
  Command_Line c;
  c.orig = orig;
  c.line = KSX_String_Utilities::l_case(orig);
  c.key = key4(c.line);
  c.rest = c.line;
  KSX_String_Utilities::cutst(c.rest);
  c.orig_rest = orig;
  KSX_String_Utilities::cutst(c.orig_rest);
  c.sub = key4(first_word(c.rest));
  c.sub_rest = c.rest;
  KSX_String_Utilities::cutst(c.sub_rest);
  return c;
}

// The command handlers: each returns false when the reading stops at its error.

bool read_cell(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  if (Read_Numbers(c.rest, in.v, in.iv) != 6) {
    in.fail("Cell Parameters in Input File");
    return false;
  }
  const std::vector<double>& v = in.v;
  KSX_Crystal_Metrics::Crys_Error = false;
  KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, R.cell);
  if (KSX_Crystal_Metrics::Crys_Error) {
    in.fail(KSX_Crystal_Metrics::Crys_Error_Text);
    return false;
  }
  // The set-up takes a negative edge or an angle beyond 180 degrees: such a cell has a volume
  // or reciprocal edges of the wrong sign, so the density and every distance would be
  // figures of no cell, and its distance searches would not end.
  if (!cell_checks::possible_cell(R.cell.cell_len, R.cell.cell_ang)) {
    Step_Error("Cell Parameters in Input File", "The edges must be positive and the angles those of a cell of positive volume; in file: " +
                                                    fixfmt::trimmed(R.input_file) + ", line: " + std::to_string(in.line_number));
    return false;
  }
  R.cell_given = true;
  return true;
}

bool read_f000(Input_Reader& in, const Command_Line& c) {
  const int n = Read_Numbers(c.rest, in.v, in.iv);
  if (n >= 3) {
    in.fail("F000 Parameters in Input File");
    return false;
  }
  in.R.f000 = n >= 1 ? in.v[0] : 0.0;
  if (n == 2) in.R.scale = in.v[1];
  return true;
}

bool read_space_group(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  R.spgr_symbol = KSX_String_Utilities::u_case(c.rest.substr(0, std::min<std::size_t>(12, c.rest.size())));
  CS::init_err_symm();
  CS::Set_SpaceGroup(R.spgr_symbol, R.spg);
  if (CS::Symm_Error || R.spg.Multiplicity < 1) {
    // Some symbols (a rotation of order 5 or 7, "Pnma9") fail without a message of the
    // symmetry module: the line would end after " => Message Error: " and say nothing.
    const std::string text = CS::Symm_Error ? fixfmt::trimmed(CS::Symm_Error_Text) : std::string();
    in.fail(text.find_first_not_of(' ') != std::string::npos ? text : "Wrong space group symbol: " + R.spgr_symbol);
    return false;
  }
  R.spgr_given = true;
  return true;
}

bool read_atom(Input_Reader& in, const Command_Line& c) {
  std::string label;
  std::string after = c.orig_rest;
  KSX_String_Utilities::cutst(after, nullptr, &label);
  if (label.size() > 4) label.resize(4);
  if (label.empty() || Read_Numbers(label, in.v, in.iv) > 0) {
    in.fail("Name of the atom not found");
    return false;
  }
  if (Read_Numbers(after, in.v, in.iv) < 3) {
    in.fail("Coordinates of the atom are wrong");
    return false;
  }
  if (!Add_Atom(label, in.v, "You have exceeded the maximum number of atoms, skipping...")) return true;
  in.R.atoms_given = true;
  return true;
}

bool read_fourier_kind(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  const std::string& sub = c.sub;
  if (sub == "fobs") {
    R.kind = 1;
    if (c.rest.find("msf") != std::string::npos) R.msf_mode = true;
    if (c.rest.find("sflist") != std::string::npos) R.sflist_mode = true;
    const std::size_t m = c.rest.find("mem");
    if (m != std::string::npos) {
      R.mem_mode = true;
      R.mem_file = left_adjust(c.rest.substr(m + 3));
      const fu::Input_Failure failure = fu::input_failure(R.mem_file);
      // A folder or a FIFO (never opened: it would wait for a writer) is no density file.
      if (failure.missing || !failure.reason.empty()) {
        in.fail("File with Maximum Entropy Density doesn't exist!");
        return false;
      }
    }
  } else if (sub == "fcal") {
    R.kind = 2;
  } else if (sub == "diff") {
    R.kind = 3;
  } else if (sub == "patt") {
    const std::string second = key4(first_word(c.sub_rest));
    if (second == "fosq") {
      R.kind = 4;
    } else if (second == "fcsq") {
      R.kind = 5;
    } else {
      in.fail("Patterson type wrong");
      return false;
    }
  } else if (sub == "aabb" || sub == "user") {
    R.kind = 6;
  } else {
    in.fail("Fourier Synthesis Type Wrong");
    return false;
  }
  R.four_given = true;
  return true;
}

// The matrix is read and checked, row by row on the next lines when the line holds fewer than
// nine numbers; it is not kept.
bool read_transformation(Input_Reader& in, const Command_Line& c) {
  if (c.sub != "matr") return true;
  const int n = Read_Numbers(c.sub_rest, in.v, in.iv);
  if (n != 0 && n != 3 && n != 9) {
    in.fail("In U transformation matrix");
    return false;
  }
  const int rows = n == 9 ? 0 : (n == 3 ? 2 : 3);
  for (int r = 0; r < rows && in.R.Err == 0; ++r) {
    std::string row;
    if (in.read(row) != fu::IO_OK) {
      in.fail("Reading the Matrix...");
    } else if (Read_Numbers(row, in.v, in.iv) != 3) {
      in.fail("Invalid format for transformation U matrix");
    }
  }
  return true;
}

bool read_reflection_limits(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  const std::string& sub = c.sub;
  const int n = Read_Numbers(c.sub_rest, in.v, in.iv);
  const std::vector<double>& v = in.v;
  if (sub == "sran") {
    if (n != 2) {
      in.fail("You must write the values for (Smax-Smin) range");
      return false;
    }
    R.s_min = std::min(v[0], v[1]);
    R.s_max = std::max(v[0], v[1]);
    R.smin_given = R.smax_given = true;
  } else {
    // The commands of one number: the value they set and the flag that says it was given.
    struct One_Value {
      const char* sub;
      const char* message;
      double Fourier_Run_Type::*value;
      bool Fourier_Run_Type::*given;
    };
    static const One_Value singles[] = {
        {"smax", "Write the value for Smax", &Fourier_Run_Type::s_max, &Fourier_Run_Type::smax_given},
        {"smin", "Write the value for Smin", &Fourier_Run_Type::s_min, &Fourier_Run_Type::smin_given},
        {"sigm", "Write the value for Sigma", &Fourier_Run_Type::sigma_factor, nullptr}};
    const auto it = std::find_if(std::begin(singles), std::end(singles), [&](const One_Value& o) { return sub == o.sub; });
    if (it == std::end(singles)) {
      in.fail("In reflections limits");
      return false;
    }
    if (n != 1) {
      in.fail(it->message);
      return false;
    }
    R.*(it->value) = v[0];
    if (it->given) R.*(it->given) = true;
  }
  R.refl_given = true;
  return true;
}

bool read_grid(Input_Reader& in, const Command_Line& c) {
  if (Read_Numbers(c.rest, in.v, in.iv) != 3) {
    in.fail("In Grid values");
    return false;
  }
  in.R.grid = {in.iv[0], in.iv[1], in.iv[2]};
  in.R.grid_given = true;
  return true;
}

bool read_format(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  std::vector<std::string> words(15);
  int n = 0;
  KSX_String_Utilities::getword(c.rest, words, n);
  KSX_String_Utilities::init_err_string();
  if (n == 0) {
    in.fail("You are using an incorrect format for reading data...");
    return false;
  }
  R.refl_columns.fill(0);
  for (int i = 0; i < n && R.Err == 0; ++i) {
    const std::string w2 = fixfmt::pad(words[i].substr(0, std::min<std::size_t>(2, words[i].size())), 2);
    static const std::array<std::string, 9> names = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
    const auto it = std::find(names.begin(), names.end(), w2);
    if (it == names.end()) {
      in.fail("In the format instructions");
    } else {
      R.refl_columns[static_cast<std::size_t>(it - names.begin())] = i + 1;
    }
  }
  R.form_given = true;
  return true;
}

bool read_file_command(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  const std::string& sub = c.sub;
  std::string name = first_word([&] {
    std::string r = c.orig_rest;
    KSX_String_Utilities::cutst(r);
    return r;
  }());
  if (name.size() > 150) name.resize(150);
  if (sub == "bin ") {
    R.bin_given = true;
    if (!name.empty()) R.bin_file = file_names::has_dot(name) ? name : name + ".bin";
  } else if (sub == "fou ") {
    if (!name.empty()) R.hkl_file = name;
    if (!open_data_file(R.hkl_unit, Hkl_Unit, R.hkl_file)) {
      in.fail("Opening the HKL - F's Data File: " + R.hkl_file);
      return false;
    }
    R.file_mode |= 1;
  } else if (sub == "atom") {
    if (!name.empty() && R.atoms_given) {
      in.fail("Atom command incompatible with atoms file");
      return false;
    }
    R.atom_file = name;
    if (!open_data_file(R.atom_unit, Atom_Unit, R.atom_file)) {
      in.fail("Opening the ATM Data File: " + R.atom_file);
      return false;
    }
    R.file_mode |= 2;
  } else {
    in.fail("In File command...");
    return false;
  }
  return true;
}

bool read_scan(Input_Reader& in, const Command_Line& c) {
  if (Read_Numbers(c.rest, in.v, in.iv) != 1) {
    in.fail("You need indicate the number of peaks to found...");
    return false;
  }
  in.R.npeaks = in.iv[0];
  in.R.scan_given = true;
  return true;
}

bool read_list(Input_Reader& in, const Command_Line& c) {
  Fourier_Run_Type& R = in.R;
  if (c.sub == "atom") {
    R.list_option |= 1;
  } else if (c.sub == "dist") {
    const int n = Read_Numbers(c.sub_rest, in.v, in.iv);
    const std::vector<double>& v = in.v;
    if (n == 1) {
      in.fail("In List Dist values");
      return false;
    }
    if (n >= 2) {
      R.dist_min = std::min(v[0], v[1]);
      R.dist_max = std::max(v[0], v[1]);
    }
    if (n == 3) R.angle_dmax = v[2];
    R.list_option |= 2;
  } else {
    in.fail("In List command...");
    return false;
  }
  return true;
}

// One command; false when the reading stops at its error. done is set by "end".
bool read_command(Input_Reader& in, const Command_Line& c, bool& done) {
  const std::string& key = c.key;
  if (key == "titl") {
    in.R.title = c.rest.empty() ? " !****  Fourier Maps Calculations Program ****!"
                                : c.rest.substr(0, std::min<std::size_t>(80, c.rest.size()));
    return true;
  }
  if (key == "cell") return read_cell(in, c);
  if (key == "f000") return read_f000(in, c);
  if (key == "spgr") return read_space_group(in, c);
  if (key == "atom") return read_atom(in, c);
  if (key == "four") return read_fourier_kind(in, c);
  if (key == "tran") return read_transformation(in, c);
  if (key == "refl") return read_reflection_limits(in, c);
  if (key == "grid") return read_grid(in, c);
  if (key == "form") return read_format(in, c);
  if (key == "file") return read_file_command(in, c);
  if (key == "scan") return read_scan(in, c);
  if (key == "list") return read_list(in, c);
  if (key == "end ") {
    done = true;
    return true;
  }
  in.fail("Unknown command name: " + key);
  return false;
}

}  // namespace

void Read_Fourier_Input() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  Input_Reader in{R, 0, {}, {}};
  std::string raw;
  bool done = false;
  while (!done && R.Err == 0) {
    const int st = in.read(raw);
    if (st == fu::IO_EOF) break;
    if (st != fu::IO_OK) {
      in.fail("Reading instructions on Input File");
      break;
    }
    const std::string orig = left_adjust(raw);
    if (orig.empty() || orig[0] == '!') continue;
    if (!read_command(in, split_command(orig), done)) break;
  }
  if (R.spgr_given)
    for (int i = 0; i < R.atoms.N_Atoms; ++i) {
      KSX_Atoms::Xtal_Atom_Type& a = R.atoms.Atom[static_cast<std::size_t>(i)];
      a.Mult = CS::get_multip_pos(a.X, R.spg);
    }
  if (R.Err == 0) Check_Output_Files();
}

void Check_Output_Files() {
  Fourier_Run_Type& R = Fourier_Run;
  struct Named {
    std::string what, name;
  };
  std::vector<Named> inputs = {{"the input file", R.input_file}};
  if (R.file_mode & 1) inputs.push_back({"the reflection file", R.hkl_file});
  if (R.file_mode & 2) inputs.push_back({"the atom file", R.atom_file});
  if (R.mem_mode) inputs.push_back({"the maximum-entropy density file", R.mem_file});
  std::vector<Named> outputs = {
      {"The listing", R.listing_file}, {"The VTK grid file", R.code + ".vts"}, {"The PDB file", R.code + ".pdb"}};
  if (R.scan_given) outputs.push_back({"The peaks file", R.peaks_file});
  if (R.bin_given) outputs.push_back({"The binary map file", R.bin_file});
  R.files = fu::Run_Files{};
  for (const Named& in : inputs) fu::note_input(R.files, in.name);
  for (const Named& out : outputs)
    if (const fu::Output_Clash clash = fu::output_clash(R.files, out.name); clash.input) {
      for (const Named& in : inputs)
        if (fixfmt::trimmed(in.name) == clash.file) {
          Step_Error(out.what + " " + out.name + " is the same file as " + in.what + " " + in.name +
                     ": a result may not replace the data of its run");
          return;
        }
    }
  // Two results of one file would leave only the one moved into place last (the listing over
  // the map of "file bin CODE.fout"): the names are compared as files too, also before they exist.
  for (std::size_t i = 0; i < outputs.size(); ++i)
    for (std::size_t j = 0; j < i; ++j)
      if (one_file(outputs[j].name, outputs[i].name)) {
        std::string second = outputs[i].what;
        second[0] = 't';
        Step_Error(outputs[j].what + " " + outputs[j].name + " and " + second + " " + outputs[i].name +
                   " are one file: give each result a name of its own");
        return;
      }
  for (const Named& out : outputs) fu::note_output(R.files, out.name);
}

}  // namespace fourier
