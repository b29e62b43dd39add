// Reading and writing the bond-valence job file, CIF import and the start of valsum.
#include "tools/gvalsum/gvalsum.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "formats/ksx_structure_input.h"
#include "platform/core/environment.h"
#include "text/file_names.h"
#include "text/file_units.h"
#include "text/run_files.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"
#include "tools/front_end/front_end.h"

namespace gvalsum {
namespace {

namespace si = KSX_Structure_Input;

// Only blanks are dropped; a tab at the end stays, and text of blanks alone becomes empty.
std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

// The text from column col (1-based), left-adjusted, trailing blanks dropped, cut to width.
std::string from_column(const std::string& line, std::size_t col, std::size_t width) {
  // A line that ends before col gives empty text, which also keeps the substr below within range.
  if (line.size() < col) return {};
  std::string s = line.substr(col - 1);
  const auto b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  s = s.substr(b);
  // The cut comes after the leading blanks are gone, so width counts from the first character that
  // is not blank.
  if (s.size() > width) s.resize(width);
  return rtrim(s);
}

// The result is exactly width characters long: longer text is cut, shorter text is filled with
// blanks.
std::string padded(const std::string& s, std::size_t width) {
  std::string r = s.substr(0, std::min(s.size(), width));
  r.resize(width, ' ');
  return r;
}

// w is a minimum width, as printf takes it: 3.2 with 6 and 3 gives " 3.200", while a longer number
// widens the text.
std::string fixed(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}

// Reads n numbers free-format (blanks or commas between them); false, and v kept, when one is
// missing or is no finite number.
bool read_numbers(const std::string& text, double* v, int n) {
  const auto x = number_words::first_finite_reals(text, static_cast<std::size_t>(n));
  if (!x) return false;
  // Copied only once all n numbers are found, so a caller's values are never half replaced.
  std::copy(x->begin(), x->end(), v);
  return true;
}

// The item a line of a job file holds, by its keyword as the reader takes it, in columns 1 to 4
// ("" for others).
std::string item_of(const std::string& line) {
  // Padding to four lets a bare "TOL" match "TOL ", and the cut makes "Title" match as "TITL". The
  // key goes back without its blank, as "TOL" or "MAP", and has to equal the key kxf_lines gives
  // the same item.
  const std::string kw = padded(KSX_String_Utilities::u_case(line), 4);
  for (const char* k : {"TITL", "CELL", "SPGR", "ATOM", "BVPA", "DMAX", "TOL ", "DIST", "REST", "MAP "})
    if (kw == k) return rtrim(kw);
  return {};
}

// The lines written for the job, each with its item; comments of the layout have none.
std::vector<front_end::Keyed_Line> kxf_lines(const Gvalsum_Job& job) {
  std::vector<front_end::Keyed_Line> v;
  auto put = [&v](const char* key, const std::string& s) { v.push_back({key, s}); };
  put("TITL", "Title " + rtrim(job.title));
  put("", "!   Unit cell parameters:  a, b, c, Alpha, Beta, Gamma");
  put("CELL", "Cell  " + rtrim(job.cell));
  put("", "!     Space Group");
  put("SPGR", "Spgr  " + rtrim(job.space_group));
  // The count comes from the form or the reader, apart from the list, so the smaller of the two
  // bounds the loop.
  const int na = std::min<int>(job.atom_count, static_cast<int>(job.atom_strings.size()));
  if (job.atom_count >= 1) {
    put("", "!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
    for (int i = 0; i < na; ++i) put("ATOM", "Atom " + rtrim(job.atom_strings[i]));
  }
  put("", "!   Valsum instructions ");
  if (job.distances) put("DIST", "DISTANCE ");
  if (job.restraints) put("REST", "RESTRAINTS ");
  if (job.map) put("MAP", "MAP " + rtrim(job.map_text));
  const int np = std::min<int>(job.parameter_count, static_cast<int>(job.parameter_strings.size()));
  // Parameters are written only with parameters_given set; a count alone adds no BVPARM line.
  if (job.parameters_given && job.parameter_count >= 1)
    for (int i = 0; i < np; ++i) put("BVPA", "BVPARM " + rtrim(job.parameter_strings[i]));
  put("DMAX", "DMAX " + padded(job.dmax_text, 130));
  put("TOL", "TOL  " + padded(job.tolerance_text, 130));
  return v;
}

}  // namespace

void Reset_Gvalsum_Job(Gvalsum_Job& job) {
  // The assignment below resets every field, so the flag is held aside. It also empties file_lines
  // and written_as_read, so a new job is not merged into the lines of a file read earlier.
  const int map = job.map;
  job = Gvalsum_Job{};
  job.map = map;
}

void Set_Names_From_File(Gvalsum_Job& job, const std::string& name, char separator) {
  // The last dot counts here: "/data/x.old.kxf" gives the path "/data/x.old" and the code "x.old",
  // where Get_Gvalsum_Argument would give "x".
  const auto dot = file_names::last_dot(name);
  job.file_path = dot == std::string::npos ? name : name.substr(0, dot);
  const auto sep = job.file_path.rfind(separator);
  job.code = sep == std::string::npos ? job.file_path : job.file_path.substr(sep + 1);
}

void Get_Gvalsum_Argument(Gvalsum_Job& job, const std::string& argument, char separator) {
  job.argument = argument.substr(0, std::min<std::size_t>(argument.size(), 250));
  // Cleared before the dot is looked for, so an argument without one leaves both empty and
  // Read_Valsum_Kxf returns at once.
  job.file_path.clear();
  job.code.clear();
  // The first dot of the file's own name: a dot of a folder (/data/run.1/x.kxf) would take the
  // job "run" beside that folder, another job than the one named.
  const auto dot = file_names::first_dot(job.argument);
  if (dot == std::string::npos) return;
  job.file_path = job.argument.substr(0, dot);
  const auto sep = job.file_path.rfind(separator);
  job.code = sep == std::string::npos ? job.file_path : job.file_path.substr(sep + 1);
}

std::string Read_Valsum_Kxf(Gvalsum_Job& job) {
  if (rtrim(job.file_path).empty()) return {};
  // The file tested is the file read: the code's file of the current folder would be another
  // job than the one named when the argument names a file in another folder.
  const std::string name = rtrim(job.file_path) + ".kxf";
  // The job is still untouched at this point. The window compares this message word for word to
  // leave its form as it is, so the wording must change in both places.
  if (!platform::file_exists(name))
    return "Operation Cancelled: File does not exist";
  {
    // The block closes the stream before the structure reader opens the same file. Binary mode
    // passes the line ends on untranslated.
    std::ifstream in(name, std::ios::binary);
    job.file_lines = front_end::read_job_lines(in);
    for (front_end::Keyed_Line& l : job.file_lines) l.key = item_of(l.text);
  }

  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  si::File_Lines_Type lines;
  // Input_Error and its text are state shared with the CIF import, so this call comes before each
  // read and the test after it.
  si::Init_Err_Input();
  si::Read_Xtal_Structure_File(name, cell, spg, atoms, std::string("KXF"),
                               std::nullopt, nullptr, &lines);
  if (si::Input_Error || atoms.N_Atoms <= 0) {
    // A negative count would turn into a huge size in assign, hence the floor of zero. The
    // baseline is taken on this path too, so a later save has something to compare with.
    job.atom_count = std::max(atoms.N_Atoms, 0);
    job.atom_strings.assign(job.atom_count, std::string());
    job.written_as_read = kxf_lines(job);
    const std::string msg = rtrim(si::Input_Error_Text);
    return msg.empty() ? "The number of atoms is zero!, Check the CIF file " : msg;
  }

  const int n_lines = std::min<int>(lines.N_Lines, static_cast<int>(lines.Line.size()));
  std::vector<std::string> keys(n_lines);
  int n_par = 0;
  for (int i = 0; i < n_lines; ++i) {
    keys[i] = KSX_String_Utilities::u_case(lines.Line[i]);
    if (keys[i].size() > 132) keys[i].resize(132);
    // This first pass counts the parameter lines to size their list. The second pass tests the
    // same four characters, so ip stays below n_par.
    if (keys[i].compare(0, 4, "BVPA") == 0) ++n_par;
  }
  job.atom_count = atoms.N_Atoms;
  job.atom_strings.assign(job.atom_count, std::string());
  job.parameter_count = n_par;
  job.parameter_strings.assign(n_par, std::string());

  int ia = 0, ip = 0;
  for (int i = 0; i < n_lines; ++i) {
    const std::string& line = lines.Line[i];
    const std::string& key = keys[i];
    // Title, space group, atoms and map text are taken from line and keep their case; cell,
    // parameters and numbers come from the upper-case key, cut to 132 characters.
    const std::string kw = padded(key, 4);
    if (kw == "TITL") {
      job.title = from_column(line, 6, 80);
    } else if (kw == "CELL") {
      job.cell = from_column(key, 5, 130);
    } else if (kw == "SPGR") {
      job.space_group = from_column(line, 6, 80);
    } else if (kw == "ATOM") {
      // Atom lines beyond the reader's count are passed over; with fewer lines the last entries
      // stay empty.
      if (ia < job.atom_count) job.atom_strings[ia++] = from_column(line, 5, 130);
    } else if (kw == "BVPA") {
      // The text starts after the first blank, whatever the keyword's length: in "BVPARM FE" the
      // blank has index 6, so reading starts at column 8, the "F". Without a blank the entry is
      // empty but still takes its place.
      const auto blank = key.find(' ');
      job.parameter_strings[ip++] =
          blank == std::string::npos ? std::string() : from_column(key, blank + 2, 80);
    } else if (kw == "DMAX") {
      double d[2];
      // Both numbers must be there, or both defaults apply. "DMAX 3.5 0.1" becomes " 3.500 0.100".
      if (!read_numbers(key.size() >= 5 ? key.substr(4) : std::string(), d, 2)) {
        d[0] = 3.2;
        d[1] = 0.0;
      }
      job.dmax_text = fixed(d[0], 6, 3) + fixed(d[1], 6, 3);
    } else if (kw == "TOL ") {
      double t;
      // A bare "TOL" leaves an empty text here, so t becomes 20 and the field "  20.000".
      if (!read_numbers(key.substr(3), &t, 1)) t = 20.0;
      job.tolerance_text = fixed(t, 8, 3);
    } else if (kw == "DIST") {
      job.distances = 1;
    } else if (kw == "REST") {
      job.restraints = 1;
    } else if (kw == "MAP ") {
      job.map = 1;
      job.map_text = from_column(line, 5, 130);
    }
  }
  // Must come before the baseline below: kxf_lines leaves the parameters out while the flag is 0,
  // and they would then look newly added on the next save.
  if (job.parameter_count != 0) job.parameters_given = 1;
  job.written_as_read = kxf_lines(job);
  return {};
}

std::string Valsum_Kxf_Text(const Gvalsum_Job& job) {
  // The last two lists come from the same function, so a value merely reformatted by reading, such
  // as DMAX, is alike in both and is no edit by itself.
  return front_end::merge_job_lines(job.file_lines, job.written_as_read, kxf_lines(job));
}

std::string Write_Valsum_Kxf(const Gvalsum_Job& job) {
  // Built from the code, not the file path, so the file lands in the current folder; the window
  // makes a chosen file's folder current first.
  const std::string name = rtrim(job.code) + ".kxf";
  if (!platform::write_text_file(name, Valsum_Kxf_Text(job)))
    return " => Error writing file: " + name;
  return {};
}

std::string Import_CIF_To_Kxf(Gvalsum_Job& job, const std::string& cif_name) {
  Set_Names_From_File(job, cif_name);
  si::Cell_Type cell;
  si::SpaceGroup_Type spg;
  si::Xtal_Atom_List_Type atoms;
  si::Init_Err_Input();
  // For "x.cif" the code is "x": "x.cif" is read from the current folder and "x_kxf.kxf" written
  // beside it.
  const std::string code = rtrim(job.code);
  si::Read_Xtal_Structure_File(code + ".cif", cell, spg, atoms, std::string("CIF"));
  if (si::Input_Error || atoms.N_Atoms <= 0) {
    const std::string msg = rtrim(si::Input_Error_Text);
    return msg.empty() ? "The number of atoms is zero!, Check the CIF file " : msg;
  }
  job.atom_count = atoms.N_Atoms;
  const std::string out = code + "_kxf.kxf";
  int lun = 0;
  KSX_String_Utilities::get_logunit(lun);
  // The structure never replaces the CIF file it comes from (a link onto it).
  file_units::Run_Files files;
  file_units::note_input(files, code + ".cif");
  if (file_units::open_output(files, lun, out, file_units::Mode::Replace) != file_units::IO_OK)
    return " => Error writing file: " + out + " (" + file_units::output_failure_reason(files, lun) + ")";
  file_units::write_line(lun, "Title   KXF-file imported from CIF-file:" + code + ".cif");
  si::Write_KXF(lun, cell, spg, atoms);
  file_units::write_line(lun, "DISTANCE");
  file_units::write_line(lun, "DMAX   3.200  0.000");
  // Buffered output may fail only when it is flushed, so closing is tested as well as opening.
  if (file_units::close(lun) != file_units::IO_OK)
    return " => Error writing file: " + out + " (" + file_units::failure_reason(lun) + ")";
  // The names move to the new file only once it is complete, so the read that follows in the
  // window opens "x_kxf.kxf".
  job.code = code + "_kxf";
  job.file_path = job.code;
  return {};
}

std::string Run_Valsum(const Gvalsum_Job& job, const std::string& program) {
  // Only names are handed over, so edits reach valsum through the file alone: the job has to be
  // written before this call.
  return front_end::run_on_code(program, job.code, job.file_path);
}

}  // namespace gvalsum
