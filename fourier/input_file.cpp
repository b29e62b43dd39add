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

void Read_Fourier_Input() {
  Fourier_Run_Type& R = Fourier_Run;
  R.Err = 0;
  std::vector<double> v;
  std::vector<int> iv;
  // Each error names the input file and the line it stands on, on a line of its own.
  int line_number = 0;
  const auto fail = [&](const std::string& msg) {
    Step_Error(msg, "In file: " + fixfmt::trimmed(R.input_file) + ", line: " + std::to_string(line_number));
  };
  const auto read = [&](std::string& line) {
    ++line_number;
    const int st = fu::read_line(R.input_unit, line);
    if (line.size() > 80) line.resize(80);
    Blank_Tabs(line);
    return st;
  };
  std::string raw;
  bool done = false;
  while (!done && R.Err == 0) {
    const int st = read(raw);
    if (st == fu::IO_EOF) break;
    if (st != fu::IO_OK) {
      fail("Reading instructions on Input File");
      break;
    }
    const std::string orig = left_adjust(raw);
    if (orig.empty() || orig[0] == '!') continue;
    const std::string line = KSX_String_Utilities::l_case(orig);
    const std::string key = key4(line);
    std::string rest = line;
    KSX_String_Utilities::cutst(rest);
    std::string orig_rest = orig;
    KSX_String_Utilities::cutst(orig_rest);
    const std::string sub = key4(first_word(rest));
    std::string sub_rest = rest;
    KSX_String_Utilities::cutst(sub_rest);

    if (key == "titl") {
      R.title = rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest.substr(0, std::min<std::size_t>(80, rest.size()));
    } else if (key == "cell") {
      if (Read_Numbers(rest, v, iv) != 6) {
        fail("Cell Parameters in Input File");
        break;
      }
      KSX_Crystal_Metrics::Crys_Error = false;
      KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, R.cell);
      if (KSX_Crystal_Metrics::Crys_Error) {
        fail(KSX_Crystal_Metrics::Crys_Error_Text);
        break;
      }
      // The set-up takes a negative edge or an angle beyond 180 degrees: such a cell has a volume
      // or reciprocal edges of the wrong sign, so the density and every distance would be
      // figures of no cell, and its distance searches would not end.
      if (!cell_checks::possible_cell(R.cell.cell_len, R.cell.cell_ang)) {
        Step_Error("Cell Parameters in Input File", "The edges must be positive and the angles those of a cell of positive volume; in file: " +
                                                        fixfmt::trimmed(R.input_file) + ", line: " + std::to_string(line_number));
        break;
      }
      R.cell_given = true;
    } else if (key == "f000") {
      const int n = Read_Numbers(rest, v, iv);
      if (n >= 3) {
        fail("F000 Parameters in Input File");
        break;
      }
      R.f000 = n >= 1 ? v[0] : 0.0;
      if (n == 2) R.scale = v[1];
    } else if (key == "spgr") {
      R.spgr_symbol = KSX_String_Utilities::u_case(rest.substr(0, std::min<std::size_t>(12, rest.size())));
      CS::init_err_symm();
      CS::Set_SpaceGroup(R.spgr_symbol, R.spg);
      if (CS::Symm_Error || R.spg.Multiplicity < 1) {
        // Some symbols (a rotation of order 5 or 7, "Pnma9") fail without a message of the
        // symmetry module: the line would end after " => Message Error: " and say nothing.
        const std::string text = CS::Symm_Error ? fixfmt::trimmed(CS::Symm_Error_Text) : std::string();
        fail(text.find_first_not_of(' ') != std::string::npos ? text : "Wrong space group symbol: " + R.spgr_symbol);
        break;
      }
      R.spgr_given = true;
    } else if (key == "atom") {
      std::string label;
      std::string after = orig_rest;
      KSX_String_Utilities::cutst(after, nullptr, &label);
      if (label.size() > 4) label.resize(4);
      if (label.empty() || Read_Numbers(label, v, iv) > 0) {
        fail("Name of the atom not found");
        break;
      }
      if (Read_Numbers(after, v, iv) < 3) {
        fail("Coordinates of the atom are wrong");
        break;
      }
      if (!Add_Atom(label, v, "You have exceeded the maximum number of atoms, skipping...")) continue;
      R.atoms_given = true;
    } else if (key == "four") {
      if (sub == "fobs") {
        R.kind = 1;
        if (rest.find("msf") != std::string::npos) R.msf_mode = true;
        if (rest.find("sflist") != std::string::npos) R.sflist_mode = true;
        const std::size_t m = rest.find("mem");
        if (m != std::string::npos) {
          R.mem_mode = true;
          R.mem_file = left_adjust(rest.substr(m + 3));
          const fu::Input_Failure failure = fu::input_failure(R.mem_file);
          // A folder or a FIFO (never opened: it would wait for a writer) is no density file.
          if (failure.missing || !failure.reason.empty()) {
            fail("File with Maximum Entropy Density doesn't exist!");
            break;
          }
        }
      } else if (sub == "fcal") {
        R.kind = 2;
      } else if (sub == "diff") {
        R.kind = 3;
      } else if (sub == "patt") {
        const std::string second = key4(first_word(sub_rest));
        if (second == "fosq") {
          R.kind = 4;
        } else if (second == "fcsq") {
          R.kind = 5;
        } else {
          fail("Patterson type wrong");
          break;
        }
      } else if (sub == "aabb" || sub == "user") {
        R.kind = 6;
      } else {
        fail("Fourier Synthesis Type Wrong");
        break;
      }
      R.four_given = true;
    } else if (key == "tran") {
      if (sub != "matr") continue;
      const int n = Read_Numbers(sub_rest, v, iv);
      if (n != 0 && n != 3 && n != 9) {
        fail("In U transformation matrix");
        break;
      }
      const int rows = n == 9 ? 0 : (n == 3 ? 2 : 3);
      for (int r = 0; r < rows && R.Err == 0; ++r) {
        std::string row;
        if (read(row) != fu::IO_OK) {
          fail("Reading the Matrix...");
        } else if (Read_Numbers(row, v, iv) != 3) {
          fail("Invalid format for transformation U matrix");
        }
      }
    } else if (key == "refl") {
      const int n = Read_Numbers(sub_rest, v, iv);
      if (sub == "sran") {
        if (n != 2) {
          fail("You must write the values for (Smax-Smin) range");
          break;
        }
        R.s_min = std::min(v[0], v[1]);
        R.s_max = std::max(v[0], v[1]);
        R.smin_given = R.smax_given = true;
      } else if (sub == "smax") {
        if (n != 1) {
          fail("Write the value for Smax");
          break;
        }
        R.s_max = v[0];
        R.smax_given = true;
      } else if (sub == "smin") {
        if (n != 1) {
          fail("Write the value for Smin");
          break;
        }
        R.s_min = v[0];
        R.smin_given = true;
      } else if (sub == "sigm") {
        if (n != 1) {
          fail("Write the value for Sigma");
          break;
        }
        R.sigma_factor = v[0];
      } else {
        fail("In reflections limits");
        break;
      }
      R.refl_given = true;
    } else if (key == "grid") {
      if (Read_Numbers(rest, v, iv) != 3) {
        fail("In Grid values");
        break;
      }
      R.grid = {iv[0], iv[1], iv[2]};
      R.grid_given = true;
    } else if (key == "form") {
      std::vector<std::string> words(15);
      int n = 0;
      KSX_String_Utilities::getword(rest, words, n);
      KSX_String_Utilities::init_err_string();
      if (n == 0) {
        fail("You are using an incorrect format for reading data...");
        break;
      }
      R.refl_columns.fill(0);
      for (int i = 0; i < n && R.Err == 0; ++i) {
        const std::string w2 = fixfmt::pad(words[i].substr(0, std::min<std::size_t>(2, words[i].size())), 2);
        static const std::array<std::string, 9> names = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
        const auto it = std::find(names.begin(), names.end(), w2);
        if (it == names.end()) {
          fail("In the format instructions");
        } else {
          R.refl_columns[static_cast<std::size_t>(it - names.begin())] = i + 1;
        }
      }
      R.form_given = true;
    } else if (key == "file") {
      std::string name = first_word([&] {
        std::string r = orig_rest;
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
          fail("Opening the HKL - F's Data File: " + R.hkl_file);
          break;
        }
        R.file_mode |= 1;
      } else if (sub == "atom") {
        if (!name.empty() && R.atoms_given) {
          fail("Atom command incompatible with atoms file");
          break;
        }
        R.atom_file = name;
        if (!open_data_file(R.atom_unit, Atom_Unit, R.atom_file)) {
          fail("Opening the ATM Data File: " + R.atom_file);
          break;
        }
        R.file_mode |= 2;
      } else {
        fail("In File command...");
        break;
      }
    } else if (key == "scan") {
      if (Read_Numbers(rest, v, iv) != 1) {
        fail("You need indicate the number of peaks to found...");
        break;
      }
      R.npeaks = iv[0];
      R.scan_given = true;
    } else if (key == "list") {
      if (sub == "atom") {
        R.list_option |= 1;
      } else if (sub == "dist") {
        const int n = Read_Numbers(sub_rest, v, iv);
        if (n == 1) {
          fail("In List Dist values");
          break;
        }
        if (n >= 2) {
          R.dist_min = std::min(v[0], v[1]);
          R.dist_max = std::max(v[0], v[1]);
        }
        if (n == 3) R.angle_dmax = v[2];
        R.list_option |= 2;
      } else {
        fail("In List command...");
        break;
      }
    } else if (key == "end ") {
      done = true;
    } else {
      fail("Unknown command name: " + key);
      break;
    }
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
