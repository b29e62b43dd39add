// The job as a Fourier input file: the fixed layout the front-end writes, and the lenient
// reader of the commands fourier accepts.
#include <algorithm>
#include <cmath>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "reflections/ksx_scattering_tables.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace ombrel {

namespace pk = pull_kit;
namespace fu = file_units;
namespace su = KSX_String_Utilities;

namespace {

// Besides showing the message this raises Shell.error_flag, which outlives the box, so a caller
// can tell a failure from a normal return.
void error_box(Ombrel_Job& O, const std::string& text) {
  pk::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
  O.Shell.error_flag = true;
}

// A string of blanks only gives an empty string, which the callers below use as the test for
// "nothing left".
std::string left_adjust(const std::string& s) {
  const auto k = s.find_first_not_of(' ');
  return k == std::string::npos ? std::string() : s.substr(k);
}

// The first word of a line, and the rest after it (left-adjusted).
std::string first_word(const std::string& s) {
  const std::string t = left_adjust(s);
  return t.substr(0, t.find(' '));
}

// Empty when the line holds a single word. Only blanks separate words here, as in first_word, so
// the two split a line at the same place.
std::string after_word(const std::string& s) {
  const std::string t = left_adjust(s);
  const auto k = t.find(' ');
  return k == std::string::npos ? std::string() : left_adjust(t.substr(k));
}

// The first four letters of a word, blank-padded.
std::string key4(const std::string& w) { return fixfmt::pad(w.substr(0, std::min<std::size_t>(4, w.size())), 4); }

// The numbers at the head of s: the reading stops at the first word that is not a number, so a
// trailing remark does no harm.
int numbers(const std::string& s, std::vector<double>& v, std::vector<int>& iv) {
  int n = 0;
  su::GETNUM(s, v, iv, n);
  // A remark after the numbers is allowed, so whatever error text the conversion left is cleared;
  // callers judge a line by the returned count alone.
  su::init_err_string();
  return n;
}

std::string with_dot_extension(const std::string& name, const std::string& ext) {
  return file_names::has_dot(name) ? name : name + "." + ext;
}

}  // namespace

// Builds the text only, without touching the file or the job. Each line begins with a blank, which
// Load_Fourier_Input strips, and the "!----" headings are skipped there as remarks. An optional
// command is left out when its value equals the default that Load_Fourier_Input sets before
// reading.
std::vector<std::string> Fourier_Input_Lines(Ombrel_Job& O) {
  const Fourier_Job& j = O.Job;
  std::vector<std::string> out;
  // Puts a blank line before every heading except the first.
  auto block = [&](const std::string& head) {
    if (!out.empty()) out.push_back(" ");
    out.push_back(head);
  };
  block(" !---- Title ----!");
  out.push_back(" Title  " + fixfmt::pad(j.title, 80).substr(0, 80));
  block(" !---- Cell Parameters ----!");
  std::string cell = " Cell ";
  for (int k = 0; k < 3; ++k) cell += fixfmt::F(j.cell[static_cast<std::size_t>(k)], 8, 4);
  for (int k = 3; k < 6; ++k) cell += fixfmt::F(j.cell[static_cast<std::size_t>(k)], 8, 2);
  out.push_back(cell);
  block(" !---- Space Group ----!");
  out.push_back(" Spgr " + fixfmt::pad(j.spg_symbol, 20).substr(0, 20));
  // A named atoms file wins over the atoms held in the job: with both present only the "File atom"
  // line is written.
  if (!fixfmt::trimmed(j.atoms_file).empty()) {
    block(" !---- Atoms file ----!");
    out.push_back(" File atom " + fixfmt::trimmed(j.atoms_file));
  } else if (j.atom_list.N_Atoms > 0) {
    block(" !---- Atoms list ----!");
    // Bounded by the vector's size as well as by N_Atoms, so a count larger than the storage
    // cannot index past its end.
    for (int k = 0; k < j.atom_list.N_Atoms && k < static_cast<int>(j.atom_list.Atom.size()); ++k) {
      const auto& a = j.atom_list.Atom[static_cast<std::size_t>(k)];
      std::string line = " Atom  " + fixfmt::pad(a.Label.substr(0, std::min<std::size_t>(4, a.Label.size())), 4);
      for (double x : a.X) line += fixfmt::F(x, 8, 4);
      // An occupancy of zero is left out; the reader gives an atom with only three numbers an
      // occupancy of 0, so the value survives the round trip.
      if (a.Occ > 0) line += fixfmt::F(a.Occ, 8, 3);
      out.push_back(line);
    }
  }
  block(" !---- Fourier Calculations ----!");
  // Only the six kinds have a line; a number of no kind (one a foreign map carried) writes none
  // rather than standing for one of them, and is never used to index the table.
  static const char* const kinds[] = {" Fourier fobs", " Fourier fcalc", " Fourier difference",
                                      " Fourier patterson fosq", " Fourier patterson fcsq", " Fourier aabb"};
  if (j.synthesis >= 1 && j.synthesis <= 6) out.push_back(kinds[j.synthesis - 1]);
  if (j.Nx > 0 && j.Ny > 0 && j.Nz > 0) out.push_back(" Grid " + fixfmt::I(j.Nx, 4) + fixfmt::I(j.Ny, 4) + fixfmt::I(j.Nz, 4));
  out.push_back(" F000 " + fixfmt::F(j.f000_value, 10, 4) + fixfmt::F(j.scale, 10, 4));
  // Both limits go on one line as soon as either differs from zero, since the reader demands
  // exactly two numbers: 0 and 0.5 are written as 0.0000 and 0.5000.
  if (std::fabs(j.s_min) > 0.0001 || std::fabs(j.s_max) > 0.0001)
    out.push_back(" Reflec Srange " + fixfmt::F(j.s_min, 10, 4) + fixfmt::F(j.s_max, 10, 4));
  if (std::fabs(j.sigma_limit) > 0.0001) out.push_back(" Reflec Sigma " + fixfmt::F(j.sigma_limit, 10, 4));
  block(" !---- Files Information ----!");
  out.push_back(" File fou " + fixfmt::trimmed(j.refl_file));
  out.push_back(" File bin ");
  // The column words in the order of their columns; unused columns leave no trace.
  static const char* const words[] = {"h", "k", "l", "fo", "fc", "si", "ph", "a", "b"};
  // refl_columns maps each word to its column, counted from 1, with 0 for an unused word. The
  // loops turn that round: h=1, k=2, l=3, fo=5, fc=4 gives "h k l fc fo".
  std::string form;
  for (int col = 1; col <= 9; ++col)
    for (std::size_t q = 0; q < 9; ++q)
      if (j.refl_columns[q] == col) form += std::string(words[q]) + " ";
  // With no column assigned a default layout is written; the reader looks at two letters only, so
  // "phase" is taken as "ph".
  if (form.empty()) form = "h k l fo fc phase";
  out.push_back(" Form " + fixfmt::trimmed(form));
  // list_option is a pair of bits: 1 lists the atoms, 2 the distances, 3 both. The reader sets
  // them one at a time from separate List lines.
  if (j.list_option != 0) {
    block(" !---- Additional List ----!");
    if (j.list_option == 1 || j.list_option == 3) out.push_back(" List atom");
    if (j.list_option == 2 || j.list_option == 3)
      out.push_back(" List dist " + fixfmt::F(j.dist_min, 7, 3) + fixfmt::F(j.dist_max, 7, 3) + fixfmt::F(j.angle_dmax, 7, 3));
  }
  if (j.n_peaks != 0) {
    block(" !---- Search Peaks ----!");
    out.push_back(" Scan " + fixfmt::I(j.n_peaks, 6));
  }
  block(" !---- End of Directives ----!");
  out.push_back(" End ");
  return out;
}

// Asks for the file name, and for the reflections file if the job has none, then writes the lines
// of Fourier_Input_Lines. A cancelled dialog sets Shell.cancelled and clears Shell.modified; a
// failure goes through error_box instead, so the two outcomes stay distinct.
void Write_Fourier_Input(Ombrel_Job& O) {
  O.Shell.cancelled = false;
  std::string name;
  if (O.Shell.file_kind == 0) {
    name = fixfmt::trimmed(O.Job.input_file);
  } else if (O.Shell.file_kind == 1) {
    const std::string b = fixfmt::trimmed(O.Job.bin_file);
    const auto dot = file_names::first_dot(b);
    // The dot itself is kept by dot + 1, so "map.bin" suggests "map.inp".
    name = dot == std::string::npos ? "inp" : b.substr(0, dot + 1) + "inp";
  }
  // The same unit is opened again below for writing, so a connection left from earlier use has to
  // be closed first.
  if (fu::is_connected(Input_Unit)) fu::close(Input_Unit);
  pk::WSelectFile("Fourier Input File|*.inp|", 0, name, "Save Input Data", true);
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) {
    O.Shell.cancelled = true;
    O.Shell.modified = false;
    return;
  }
  O.Job.input_file = with_dot_extension(fixfmt::trimmed(name), "inp");
  // The "File fou" line is written in every case, so a job without a reflections file must get a
  // name before going on.
  if (fixfmt::trimmed(O.Job.refl_file).empty()) {
    std::string refl;
    pk::WSelectFile("Fourier Reflections File|*.fou|", 0, refl, "Load Reflections File");
    if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) {
      O.Shell.cancelled = true;
      O.Shell.modified = false;
      return;
    }
    O.Job.refl_file = with_dot_extension(fixfmt::trimmed(refl), "fou");
  }
  // The input file names the job's data files: written over one of them (a name typed with its
  // extension, a link onto it) it would lose that file.
  const Fourier_Job& J = O.Job;
  // This test has to come before the open in Replace mode, and after both names have received
  // their extensions, so that it compares the final names.
  if (const std::string clash = fu::open_file_clash_text({J.refl_file, J.atoms_file, J.bin_file}, J.input_file); !clash.empty())
    return error_box(O, " => Error writing file: " + fixfmt::trimmed(J.input_file) + " (" + clash + ")");
  // Written through a temporary file: a failed write keeps the earlier input file.
  if (fu::open(Input_Unit, O.Job.input_file, fu::Mode::Replace) != fu::IO_OK) return error_box(O, "Cannot open the input file");
  bool ok = true;
  // After the first failed write, ok stays false and the remaining lines are not attempted.
  for (const std::string& line : Fourier_Input_Lines(O)) ok = ok && fu::write_line(Input_Unit, line) == fu::IO_OK;
  // The close comes first in the condition so that it runs even when a write failed; it is given
  // ok so that it knows whether the text is complete. The reason is asked for afterwards and so
  // covers a failing close too.
  if (fu::close(Input_Unit, ok) != fu::IO_OK || !ok) {
    const std::string reason = fu::failure_reason(Input_Unit);
    std::string text = " => Error writing file: ";
    text += O.Job.input_file;
    if (!reason.empty()) text += " (" + reason + ")";
    return error_box(O, text);
  }
}

// Reads from Input_Unit, which the caller must have opened and which is still open on return. The
// fields are reset first, so a command missing from the file leaves its default; the title is not
// among them and keeps its old text. After an error the commands already read stay in the job, and
// Shell.error_flag tells the caller.
void Load_Fourier_Input(Ombrel_Job& O) {
  Fourier_Job& j = O.Job;
  O.Shell.error_flag = false;
  j.cell.fill(0);
  j.f000_value = 0, j.scale = 1.0;
  j.spg_symbol.clear();
  j.synthesis = 1;
  j.s_min = j.s_max = j.sigma_limit = 0;
  j.Nx = j.Ny = j.Nz = 0;
  j.refl_columns.fill(0);
  j.bin_file.clear(), j.refl_file.clear(), j.atoms_file.clear();
  j.n_peaks = 0;
  j.search_peaks = j.write_binary = j.atoms_given = j.cell_given = false;
  j.list_option = 0;
  j.dist_min = j.dist_max = j.angle_dmax = 0;
  std::vector<KSX_Atoms::Xtal_Atom_Type> atoms;
  std::vector<double> v;
  std::vector<int> iv;
  std::string raw;
  for (;;) {
    const int st = fu::read_line(Input_Unit, raw);
    if (st == fu::IO_EOF) break;
    if (st != fu::IO_OK) {
      error_box(O, "Reading instructions on Input File");
      break;
    }
    // The cut comes before the left adjustment, so leading blanks count towards the 120
    // characters.
    if (raw.size() > 120) raw.resize(120);
    const std::string orig = left_adjust(raw);
    if (orig.empty() || orig[0] == '!') continue;
    const std::string line = su::l_case(orig);
    // Only four letters decide, in any case: "TITLE" and "titl" are the same command. Shorter
    // words are padded, hence the comparisons with "end " and "bin ". A word that matches no
    // branch is passed over without an error.
    const std::string key = key4(first_word(line));
    const std::string rest = after_word(line);
    const std::string sub = key4(first_word(rest));
    const std::string sub_rest = after_word(rest);
    bool bad = false;
    if (key == "titl") {
      j.title = rest.empty() ? " !****  Fourier Maps Calculations Program ****!" : rest.substr(0, std::min<std::size_t>(80, rest.size()));
    } else if (key == "cell") {
      if (numbers(rest, v, iv) == 6) std::copy(v.begin(), v.begin() + 6, j.cell.begin());
      j.cell_given = true;
    } else if (key == "f000") {
      const int n = numbers(rest, v, iv);
      // One number sets F000 alone, two set the scale as well, and none gives F000 = 0; with three
      // or more the line changes nothing.
      if (n <= 2) {
        j.f000_value = n >= 1 ? v[0] : 0.0;
        if (n == 2) j.scale = v[1];
      }
    } else if (key == "spgr") {
      j.spg_symbol = fixfmt::trimmed(su::u_case(rest.substr(0, std::min<std::size_t>(12, rest.size()))));
    } else if (key == "atom") {
      std::string label = first_word(rest);
      if (label.size() > 4) label.resize(4);
      // A label that reads as a number means the label was forgotten: "Atom 0.1 0.2 0.3" has "0.1"
      // in its place, gets n = -1 and is refused like an atom with fewer than three coordinates.
      const int n = label.empty() || numbers(label, v, iv) > 0 ? -1 : numbers(after_word(rest), v, iv);
      if (n < 3) {
        bad = true;
      } else {
        // Atoms after the first 800 are still checked for form but not kept.
        if (atoms.size() < 800) {
          KSX_Atoms::Xtal_Atom_Type a;
          a.Label = label;
          KSX_Scattering_Tables::Lookup_Chem_Symbol(label, a.Chem_Symbol);
          a.X = {v[0], v[1], v[2]};
          a.Active = true;
          a.Occ = n >= 4 ? v[3] : 0.0;
          atoms.push_back(a);
        }
        j.atoms_given = true;
      }
    } else if (key == "four") {
      // The numbers are those the writer uses to index its kinds table, counted from 1. "user"
      // shares number 6 with "aabb" and is therefore written back as "aabb". An unknown kind
      // leaves the earlier choice.
      if (sub == "fobs") j.synthesis = 1;
      else if (sub == "fcal") j.synthesis = 2;
      else if (sub == "diff") j.synthesis = 3;
      else if (sub == "aabb" || sub == "user") j.synthesis = 6;
      else if (sub == "patt") {
        const std::string second = key4(first_word(sub_rest));
        if (second == "fosq") j.synthesis = 4;
        else if (second == "fcsq") j.synthesis = 5;
      }
    } else if (key == "tran") {
      if (sub == "matr") {
        const int n = numbers(sub_rest, v, iv);
        if (n != 0 && n != 3 && n != 9) bad = true;
        // The matrix may stand on the command line or below it: nine numbers need no more rows,
        // three need two more, none needs three. The rows are consumed and checked, but their
        // values are not stored.
        const int rows = n == 9 ? 0 : (n == 3 ? 2 : 3);
        for (int r = 0; r < rows && !bad; ++r) {
          std::string row;
          if (fu::read_line(Input_Unit, row) != fu::IO_OK) {
            bad = true;
          } else {
            if (row.size() > 120) row.resize(120);
            if (numbers(row, v, iv) != 3) bad = true;
          }
        }
      }
    } else if (key == "refl") {
      const int n = numbers(sub_rest, v, iv);
      if (sub == "sran") {
        if (n != 2) bad = true;
        else j.s_min = std::min(v[0], v[1]), j.s_max = std::max(v[0], v[1]);
      } else if (sub == "smax") {
        if (n != 1) bad = true;
        else j.s_max = v[0];
      } else if (sub == "smin") {
        if (n != 1) bad = true;
        else j.s_min = v[0];
      } else if (sub == "sigm") {
        if (n != 1) bad = true;
        else j.sigma_limit = v[0];
      }
    } else if (key == "grid") {
      if (numbers(rest, v, iv) != 3) bad = true;
      else j.Nx = iv[0], j.Ny = iv[1], j.Nz = iv[2];
    } else if (key == "form") {
      std::vector<std::string> words;
      for (std::string r = rest; !left_adjust(r).empty() && words.size() < 15; r = after_word(r)) words.push_back(first_word(r));
      if (words.empty()) {
        bad = true;
      } else {
        // A word's position is its column, so an unknown word matches nothing but still counts and
        // keeps the later columns right. "h k l fo si" gives {1, 2, 3, 4, 0, 5, 0, 0, 0}. The
        // order of names must stay that of words in Fourier_Input_Lines.
        j.refl_columns.fill(0);
        static const std::array<std::string, 9> names = {"h ", "k ", "l ", "fo", "fc", "si", "ph", "a ", "b "};
        for (std::size_t i = 0; i < words.size(); ++i) {
          const std::string w2 = fixfmt::pad(words[i].substr(0, std::min<std::size_t>(2, words[i].size())), 2);
          const auto it = std::find(names.begin(), names.end(), w2);
          if (it != names.end()) j.refl_columns[static_cast<std::size_t>(it - names.begin())] = static_cast<int>(i) + 1;
        }
      }
    } else if (key == "file") {
      std::string name = first_word(sub_rest);
      if (name.size() > 150) name.resize(150);
      if (sub == "bin ") {
        // The command alone asks for the binary file; the name is optional, and the writer leaves
        // it out.
        j.write_binary = true;
        if (!name.empty()) j.bin_file = with_dot_extension(name, "bin");
      } else if (sub == "fou ") {
        j.refl_file = name;
      } else if (sub == "atom") {
        j.atoms_file = name;
      }
    } else if (key == "scan") {
      if (numbers(rest, v, iv) != 1) bad = true;
      else j.n_peaks = iv[0], j.search_peaks = true;
    } else if (key == "list") {
      if (sub == "atom") {
        j.list_option |= 1;
      } else if (sub == "dist") {
        const int n = numbers(sub_rest, v, iv);
        // No numbers at all is accepted and leaves the limits as they were, but a single one is
        // refused. "List dist 3.2 0.5" gives 0.5 to 3.2 with angle_dmax 3.2, unless a third number
        // replaces the latter.
        if (n == 1) {
          bad = true;
        } else {
          if (n >= 2) {
            j.dist_min = std::min(v[0], v[1]);
            j.dist_max = std::max(v[0], v[1]);
            j.angle_dmax = j.dist_max;
          }
          if (n >= 3) j.angle_dmax = v[2];
          j.list_option |= 2;
        }
      }
    } else if (key == "end ") {
      break;
    }
    if (bad) {
      // No message appears for a malformed command, unlike a read error; the flag is the only sign
      // of it.
      O.Shell.error_flag = true;
      break;
    }
  }
  // The list is sized only now, when the number of atoms is known, and must be before the copy.
  // This also runs after an error or with no atoms, so those of an earlier job do not remain.
  KSX_Atoms::Init_Atom_List(static_cast<int>(atoms.size()), j.atom_list);
  for (std::size_t k = 0; k < atoms.size(); ++k) j.atom_list.Atom[k] = atoms[k];
  j.atom_list.N_Atoms = static_cast<int>(atoms.size());
}

}  // namespace ombrel
