// The ruvenda program: file names, the molecules, frame points and cell of the input, the
// console listing and the report.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/number_words.h"
#include "text/run_files.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "tools/ruvenda/ruvenda.h"

namespace ruvenda {

namespace {

namespace fu = file_units;
namespace MC = KSX_Molecular_Crystals;
constexpr int Con = fu::Stdout_Unit;

void put(int u, const std::string& text) { fu::write_line(u, text); }

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string left_adjusted(const std::string& s) {
  const std::size_t p = s.find_first_not_of(' ');
  return p == std::string::npos ? "" : s.substr(p);
}

// The numbers of a keyword's text, blank- or comma-separated: false when the first n words are
// not n numbers; further text is not read.
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& v) {
  const auto x = number_words::first_finite_reals(text, n, true);
  v = x.value_or(std::vector<double>(n, 0.0));
  return x.has_value();
}

std::string ask(const std::string& prompt) {
  fu::write_text(Con, prompt);
  fu::flush(Con);
  std::string line;
  if (fu::read_line(fu::Stdin_Unit, line) != fu::IO_OK) line.clear();
  return fixfmt::trimmed(line.substr(0, std::min<std::size_t>(line.size(), 150)));
}

void get_file_names(Ruvenda_State& R, const std::vector<std::string>& args) {
  R.No_Input = false;
  R.Input_Name.clear();
  R.Report_Name.clear();
  if (args.empty()) {
    R.Input_Name = ask(" =>  Input Data File (.kxf ): ");
    R.Report_Name = ask(" => Output Data File (.tpcr): ");
  } else if (args.size() <= 2) {
    R.Input_Name = fixfmt::trimmed(args[0].substr(0, std::min<std::size_t>(args[0].size(), 150)));
    if (args.size() == 2) R.Report_Name = fixfmt::trimmed(args[1].substr(0, std::min<std::size_t>(args[1].size(), 150)));
  } else {
    R.No_Input = true;
    return;
  }
  if (R.Input_Name.find_first_not_of(' ') == std::string::npos) {
    R.No_Input = true;
    return;
  }
  // An input name with a dot anywhere, a folder's included, is used as given.
  if (R.Input_Name.find('.') == std::string::npos) R.Input_Name += ".kxf";
  // The first dot of the file's own name: a dot of a folder (run.1/x.kxf) would put the report
  // beside that folder as run.tpcr, over another job's.
  if (R.Report_Name.find_first_not_of(' ') == std::string::npos) R.Report_Name = R.Input_Name;
  const std::size_t dot = file_names::first_dot(R.Report_Name);
  R.Report_Name = dot != std::string::npos ? R.Report_Name.substr(0, dot + 1) + "tpcr"
                                           : R.Report_Name + ".tpcr";
}

// Why a cell that the set-up accepted is still none: a negative length (a left-handed frame and a
// negative volume) or an angle of 180 degrees or more (a negative reciprocal length), which give
// conversions and blocks of no meaning (a plainly wrong result); blank when it is a cell. The
// set-up takes angles below 1e-5 as 90.
std::string cell_refusal(const KSX_Crystal_Metrics::Cell_Type& cell) {
  for (int i = 0; i < 3; ++i)
    if (!(cell.cell_len[i] > 0.0)) return "a cell length is not positive";
  for (int i = 0; i < 3; ++i)
    if (!(cell.cell_ang[i] < 180.0)) return "a cell angle is not below 180 degrees";
  return "";
}

std::vector<std::string> blank_words(const std::string& s) {
  std::vector<std::string> w;
  for (std::size_t p = s.find_first_not_of(' '); p != std::string::npos; p = s.find_first_not_of(' ', p)) {
    const std::size_t e = std::min(s.find(' ', p), s.size());
    w.push_back(s.substr(p, e - p));
    p = e;
  }
  return w;
}

// The line numbers of the atoms of molecule m, whose block the reader found from line from on,
// taken as the reader takes the lines of a block: comment lines are passed over, a MOLEX block
// holds its position, codes and tensor lines before the atoms, and an atom line that ends in
// VARY is followed by its codes line.
std::vector<int> atom_lines(const std::vector<std::string>& lines, int from, const Molecule_Type& m) {
  const int nlines = static_cast<int>(lines.size());
  int n = std::max(from, 1);
  while (n <= nlines && KSX_String_Utilities::u_case(left_adjusted(lines[n - 1]).substr(0, 4)) != "MOLE") ++n;
  if (n > nlines) return {};
  const bool extended = KSX_String_Utilities::u_case(left_adjusted(lines[n - 1]).substr(0, 5)) == "MOLEX";
  auto next = [&] {
    while (++n <= nlines) {
      const std::string l = left_adjusted(lines[n - 1]);
      if (l.empty() || l[0] != '!') return true;
    }
    return false;
  };
  if (extended) {
    int skip = 2;
    for (std::size_t t = 0; t < 3; ++t)
      if (t < m.Thermal_Type.size() && m.Thermal_Type[t] == "TLS"[t]) skip += 2;
    for (int i = 0; i < skip; ++i) next();
  }
  std::vector<int> out;
  for (int i = 0; i < m.N_Atoms && next(); ++i) {
    out.push_back(n);
    const std::string& l = lines[n - 1];
    const auto w = blank_words(l.substr(0, l.find('!')));
    if (w.size() >= 4 && KSX_String_Utilities::u_case(w.back().substr(0, 4)) == "VARY") next();
  }
  return out;
}

// A number of an atom line that is no finite number (nan, inf, or one beyond the range of a
// real): the block reader stops at such a word and takes the coordinates after it as 0, so that
// the atom would be placed where the file does not put it and the run end as a success (failure
// reported as success). Blank when there is none.
std::string non_finite_word(const std::string& line) {
  const auto w = blank_words(line.substr(0, line.find('!')));
  for (std::size_t i = 2; i < w.size(); ++i) {
    double x = 0.0;
    const auto kind = number_words::read_real_word(w[i], false, x);
    if (kind == number_words::Real_Word::Named_Non_Finite || kind == number_words::Real_Word::Overflow) return w[i];
  }
  return "";
}

// Molecules, frame points and cell of the input lines (read from the file named file). Returns
// blank, or the line that says why the input cannot be used.
std::string read_molecules(Ruvenda_State& R, const std::vector<std::string>& lines, const std::string& file) {
  const int nlines = static_cast<int>(lines.size());
  R.N_Molecules = 0;
  R.Molecules.assign(Max_Molecules, Molecule_Type{});
  int next = 1;  // line where the reader goes on
  while (R.N_Molecules < Max_Molecules) {
    ++R.N_Molecules;
    int start = next;
    MC::Read_Molecule_Lines(lines, start, nlines, R.Molecules[R.N_Molecules - 1]);
    if (MC::Molecule_Error || next > nlines) {
      if (R.N_Molecules == 1)
        put(Con, "  Error in read_molecule: " + fixfmt::trimmed(MC::Molecule_Error_Text));
      --R.N_Molecules;
      break;
    }
    auto& atoms = R.Atom_Lines[R.N_Molecules - 1];
    atoms = atom_lines(lines, next, R.Molecules[R.N_Molecules - 1]);
    for (int n : atoms)
      if (const std::string w = non_finite_word(lines[n - 1]); !w.empty())
        return " => File " + file + ", line " + std::to_string(n) + ": " + w + " is no finite number";
    // Lines after the block up to the next one: an XYZ_Frame line whose nine numbers read gives
    // its frame.
    int k = start + 1;
    for (; k <= nlines; ++k) {
      const std::string l = lower(left_adjusted(lines[k - 1].substr(0, 132)));
      if (l.rfind("xyz_frame", 0) == 0) {
        std::vector<double> v;
        if (!read_reals(l.size() > 9 ? l.substr(9) : "", 9, v)) continue;
        const int m = R.N_Molecules - 1;
        R.P1[m] = {v[0], v[1], v[2]};
        R.P2[m] = {v[3], v[4], v[5]};
        R.P3[m] = {v[6], v[7], v[8]};
        R.Has_XYZ_Frame[m] = true;
        R.Frame_Line[m] = k;
        ++k;
        break;
      } else if (l.rfind("mole", 0) == 0) {
        break;
      }
    }
    next = k;
  }
  MC::Reset_Molecule_Error();
  for (int n = 1; n <= nlines; ++n) {
    const std::string& line = lines[n - 1];
    const std::string l = lower(left_adjusted(line.substr(0, std::min<std::size_t>(line.size(), 132))));
    if (l.rfind("cel", 0) != 0) continue;
    std::vector<double> v;
    if (!read_reals(l.size() > 4 ? l.substr(4) : "", 6, v)) continue;
    KSX_Crystal_Metrics::Crys_Error = false;
    KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, R.Cell,
                                          std::string("A"));
    // A refused cell ends the run with exit status 1, its file, line and reason on a line of
    // its own, and no report kept (failure reported as success): ending the scan silently, the
    // run would go on with an earlier cell, or without one, for a cell the user did give, and
    // end with "Program finished" as if it had done its work.
    std::string why = KSX_Crystal_Metrics::Crys_Error
                          ? left_adjusted(fixfmt::trimmed(KSX_Crystal_Metrics::Crys_Error_Text))
                          : cell_refusal(R.Cell);
    if (!why.empty())
      return " => File " + file + ", line " + std::to_string(n) + ": the cell is refused (" + why + ")";
    R.Cell_Given = true;
  }
  return "";
}

// " (<reason>)", the reason of the last failed open or close of unit; blank without.
std::string reason_text(int unit) {
  const std::string r = fu::failure_reason(unit);
  return r.empty() ? "" : " (" + r + ")";
}

}  // namespace

int Main_Ruvenda(const std::vector<std::string>& args) {
  Ruvenda_State R;
  get_file_names(R, args);
  if (!R.No_Input) {
    // The input is opened through the checked opener: a folder, a FIFO or a device is refused
    // with its reason before it is opened (a FIFO would wait for a writer for ever).
    const fu::Input_Failure failure = fu::input_failure(R.Input_Name);
    if (!failure.reason.empty() || fu::open(Input_Unit, R.Input_Name, fu::Mode::Read) != fu::IO_OK) {
      const std::string reason = failure.reason.empty() ? fu::failure_reason(Input_Unit) : failure.reason;
      put(Con, " => Error opening file: " + R.Input_Name + (reason.empty() ? "" : " (" + reason + ")"));
      return 1;
    }
    std::vector<std::string> lines;
    int status = fu::IO_OK;
    for (std::string l; (status = fu::read_line(Input_Unit, l)) == fu::IO_OK;) {
      // A TAB separates words as a blank does, for this program and for the block reader.
      std::replace(l.begin(), l.end(), '\t', ' ');
      lines.push_back(l);
    }
    fu::close(Input_Unit);
    // A read that fails before the end would leave the rest of the molecules unread.
    if (status != fu::IO_EOF) {
      put(Con, " => Error reading file: " + R.Input_Name + ", line " + std::to_string(lines.size() + 1));
      return 1;
    }
    // A NUL byte is no text: a word that holds one is misread without a word (a number cut
    // short, a keyword missed) and the run would end as a success (failure reported as
    // success), so the file is refused before anything is written.
    for (std::size_t n = 0; n < lines.size(); ++n)
      if (lines[n].find('\0') != std::string::npos) {
        put(Con, " => File " + R.Input_Name + ", line " + std::to_string(n + 1) + ": the line holds a NUL byte");
        return 1;
      }
    // The report put in place of its own input (a name typed twice, a link) would replace the
    // input file: the run stops with nothing written, so that the input is not lost.
    fu::Run_Files files;
    fu::note_input(files, R.Input_Name);
    if (fu::output_clash(files, R.Report_Name).input) {
      put(Con, " => Error: the output file " + R.Report_Name + " is the input file " + R.Input_Name +
                   "; nothing is written");
      return 1;
    }
    if (fu::open_output(files, Report_Unit, R.Report_Name, fu::Mode::Replace) != fu::IO_OK) {
      put(Con, " => Error opening file: " + R.Report_Name + reason_text(Report_Unit));
      return 1;
    }
    if (const std::string bad = read_molecules(R, lines, R.Input_Name); !bad.empty()) {
      put(Con, bad);
      // Nothing of the run is kept: an earlier report stays as it was.
      fu::close(Report_Unit, false);
      return 1;
    }
  }
  // Every stop on an error returns exit status 1, so that a run that computed nothing is not
  // reported as a success.
  if (R.N_Molecules == 0) {
    put(Con, " => No molecule is loaded!... program interrupted!");
    // The report opened stays empty.
    if (fu::is_connected(Report_Unit)) fu::close(Report_Unit);
    return 1;
  }
  if (!R.Cell_Given) put(Con, " => No cell given! ... program interrupted!");

  const std::string dash = "  ----------------------------------------------------------------------";
  const std::string banner[] = {dash, "  PROGRAM RUVENDA: Conversion of molecules to rigid bodies for Tavrel",
                                dash, "                  (THK -- Pendrix version: December 2004)",
                                std::string(18, ' ')};
  for (const std::string& l : banner) put(Report_Unit, l);
  put(Report_Unit, "  Information about the unit cell and reference frames: ");
  for (const std::string& l : banner) put(Con, l);
  put(Con, fixfmt::write("(a,i2)", " => Number of molecules read: ", R.N_Molecules));
  for (int i = 1; i <= R.N_Molecules; ++i) {
    const Molecule_Type& m = R.Molecules[i - 1];
    put(Con, fixfmt::write("(a,i2,a)", "        Name of molecule #", i,
                           ": " + fixfmt::trimmed(m.Molecule_Name)));
    put(Con, "        Type of coordinates : " + m.Coordinates_Type);
  }
  if (const std::string bad = Convert_Molecule_Coordinates(R); !bad.empty()) {
    put(Con, bad);
    // The report would hold numbers that are none: it is not kept, an earlier one stays.
    fu::close(Report_Unit, false);
    return 1;
  }
  put(Con, " => Program finished ... see output file: " + R.Report_Name);
  if (fu::close(Report_Unit) != fu::IO_OK) {
    put(Con, " => Error writing file: " + R.Report_Name + reason_text(Report_Unit));
    return 1;
  }
  return 0;
}

}  // namespace ruvenda
