// The calculator's job file: a KXF structure file with keyword lines of the calculator (or a
// CIF, of which only the structure is taken), its writer and the SrTiO3 template.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "formats/ksx_structure_input.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "varnel.h"

namespace varnel {

namespace SI = KSX_Structure_Input;
using fixfmt::F;
using fixfmt::I;

namespace {

// Both writers go through write_lines, which opens and closes this unit within one call, so the
// number is not held between calls.
constexpr int Job_Unit = 63;

// Strips blanks only, so a tab counts as text; a string of blanks alone comes back empty, which
// the callers use as the test for "nothing given".
std::string trim(std::string_view s) {
  const auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

std::string upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // which bytes beyond ASCII can have.
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::string lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Columns from..80 (1-based) of the line.
std::string cols(const std::string& line, std::size_t from) {
  // The test keeps substr from throwing on a short line. With from = 7 at most 74 characters are
  // returned, columns 7 to 80.
  if (line.size() < from) return {};
  return line.substr(from - 1, 80 - from + 1);
}

// Free-format reals: all n must be read, else false.
bool reals(const std::string& text, std::vector<double*> out) {
  std::istringstream in(text);
  for (double* p : out) {
    std::string tok;
    if (!(in >> tok)) return false;
    double v = 0.0;
    if (!fixfmt::parse_free_real(tok, v)) return false;
    *p = v;
  }
  return true;
}

// All or nothing: the numbers go into a local array first, and one missing or unreadable number
// puts every target on its fallback. "Pattern 10 0.05" has two numbers of three and so gives 1.0,
// 0.05, 140.0. Callers spell out N because it cannot be deduced from braced lists.
template <std::size_t N>
void reals_or(const std::string& text, std::array<double*, N> out, std::array<double, N> fallback) {
  std::array<double, N> v{};
  std::vector<double*> ptr;
  for (auto& x : v) ptr.push_back(&x);
  const bool ok = reals(text, ptr);
  for (std::size_t i = 0; i < N; ++i) *out[i] = ok ? v[i] : fallback[i];
}

// State 1 marks a failure even when no error_box is set; state -1 in Read_Varnel_Input means only
// that no file name was given.
void report_error(Varnel_Data& d, const std::string& msg) {
  if (d.error_box) d.error_box(msg);
  d.state = 1;
}

bool write_lines(Varnel_Data& d, const std::string& name, const std::vector<std::string>& lines) {
  int st = file_units::open(Job_Unit, name, file_units::Mode::Replace);
  if (st == file_units::IO_OK) {
    for (const auto& l : lines) file_units::write_line(Job_Unit, l);
    st = file_units::close(Job_Unit);
  }
  // One check serves a failed open, which skips the writing, and a failed close.
  if (st != file_units::IO_OK) {
    report_error(d, " => Error writing file: " + name + " (" + file_units::failure_reason(Job_Unit) + ")");
    return false;
  }
  return true;
}

}  // namespace

// Settles the file name and its kind, reads the structure, then overlays the keyword lines on the
// job values already in d. An early return leaves the job untouched.
void Read_Varnel_Input(Varnel_Data& d) {
  d.state = 0;
  if (trim(d.file_name).empty()) {
    d.state = -1;
    return;
  }
  std::string name = trim(d.file_name);
  std::string mode;
  const auto dot = name.rfind('.');
  // A name with a dot is judged by the three characters after the last one, in any case, and the
  // disk is not searched. Without a dot, an existing .cif is preferred to a .kxf of the same name.
  if (dot != std::string::npos) {
    const std::string ext = lower(name.substr(dot + 1, 3));
    if (ext == "cif") mode = "CIF";
    else if (ext == "kxf") mode = "KXF";
  } else if (std::filesystem::exists(name + ".cif")) {
    mode = "CIF";
    name += ".cif";
  } else if (std::filesystem::exists(name + ".kxf")) {
    mode = "KXF";
    name += ".kxf";
  }
  if (mode.empty()) return report_error(d, "Extention file unknown!");
  d.file_name = name;

  SI::Init_Err_Input();
  SI::File_Lines_Type lines;
  // The raw lines are requested only for a KXF file, since the keyword loop below does not run for
  // a CIF.
  SI::Read_Xtal_Structure_File(name, d.cell, d.spg, d.atoms, mode, std::nullopt, nullptr,
                               mode == "KXF" ? &lines : nullptr);
  if (SI::Input_Error) return report_error(d, SI::Input_Error_Text.substr(0, 150));
  d.spg_symbol = trim(d.spg.HM_Symbol);

  auto& j = d.job;
  if (mode == "KXF") {
    for (int n = 0; n < lines.N_Lines && n < static_cast<int>(lines.Line.size()); ++n) {
      const std::string stored = lines.Line[n];
      const std::string line = upper(trim(stored)) ;
      // Keywords count only above the first atom line; the writers therefore put theirs before the
      // atoms.
      if (line.rfind("ATOM", 0) == 0) break;
      // The key is the first seven columns, so the value of a shorter keyword must not start
      // before column 8: "Title Powder" gives "TITLE P" and is passed over, while "Title  Powder"
      // gives "TITLE".
      const std::string key = trim(line.substr(0, std::min<std::size_t>(7, line.size())));
      // Columns are counted on the left-adjusted line, the texts of Title, Jobtype and POWfile
      // too: taken from the stored line, an indented "  Jobtype   Neutrons" would give its
      // text from inside the keyword ("pe   Neutrons") and the job would silently be computed
      // for X-rays (an item misread so that the result changes).
      const std::string left = trim(stored);
      if (key == "TITLE") {
        j.title = trim(left.size() > 5 ? left.substr(5) : "").substr(0, 140);
      } else if (key == "SUPCEL") {
        std::istringstream in(cols(left, 7));
        std::string a, b, c, ans;
        in >> a >> b >> c >> ans;
        const auto n1 = number_words::whole_int(a), n2 = number_words::whole_int(b), n3 = number_words::whole_int(c);
        // The line takes effect only with three whole numbers and an answer word, as in "SupCel 2
        // 2 2 Y"; otherwise all supercell values stay as they were.
        if (n1 && n2 && n3 && !ans.empty()) {
          d.supercell = true;
          d.n1 = *n1;
          d.n2 = *n2;
          d.n3 = *n3;
          if (ans[0] == 'Y' || ans[0] == 'y') d.atoms_list = true;
        }
      } else if (key == "UVWX") {
        reals_or<4>(cols(left, 7), {&j.u, &j.v, &j.w, &j.x}, {0.02, -0.02, 0.12, 0.0015});
      } else if (key == "REFLIST") {
        d.refl_list = true;
      } else if (key == "RANDOMB") {
        reals_or<1>(cols(left, 8), {&d.random_distortion}, {0.5});
      } else if (key == "LAMBDA") {
        reals_or<1>(cols(left, 7), {&j.lambda}, {1.56});
      } else if (key == "BACKGD") {
        reals_or<1>(cols(left, 7), {&j.bkg}, {20.0});
      } else if (key == "JOBTYPE") {
        const std::string t = trim(left.size() > 7 ? left.substr(7) : "");
        // Only the first letter decides, and an empty or unknown text means X-rays.
        j.radiation = (!t.empty() && (t[0] == 'N' || t[0] == 'n')) ? 1 : 0;
      } else if (key == "PATTERN") {
        reals_or<3>(cols(left, 8), {&j.thmin, &j.step, &j.thmax}, {1.0, 0.05, 140.0});
      } else if (key == "SIZE_LG") {
        reals_or<2>(cols(left, 8), {&j.ls, &j.gs}, {4900.0, 4900.0});
      } else if (key == "POWFILE") {
        const std::string t = trim(left.size() > 7 ? left.substr(7) : "").substr(0, 80);
        d.powfile = t.empty() ? trim(d.code) + "_varnel.dat" : t;
      }
    }
  }
  // Called after the loop so that it sees the final job values whatever the order of the keyword
  // lines; it also runs for a CIF.
  Update_Max_Stl(j);
}

bool Write_Varnel_Kxf(Varnel_Data& d) {
  // A non-blank code takes precedence over the file name and replaces it in d, even if the writing
  // then fails.
  if (!trim(d.code).empty()) d.file_name = trim(d.code) + ".kxf";
  if (trim(d.file_name).empty()) return false;  // no name chosen: nothing written
  const auto& j = d.job;
  const auto& c = d.cell;
  std::vector<std::string> out;
  out.push_back("Title  " + trim(j.title));
  out.push_back("Cell " + F(c.cell_len[0], 10, 4) + F(c.cell_len[1], 10, 4) + F(c.cell_len[2], 10, 4) +
                F(c.cell_ang[0], 10, 2) + F(c.cell_ang[1], 10, 2) + F(c.cell_ang[2], 10, 2));
  out.push_back("Spgr " + trim(fixfmt::pad(d.spg.HM_Symbol, 20)));
  out.push_back(j.radiation != 0 ? "Jobtype   Neutrons" : "Jobtype   X-rays");
  out.push_back("Lambda " + F(j.lambda, 12, 5));
  out.push_back("UVWX " + F(j.u, 15, 5) + F(j.v, 15, 5) + F(j.w, 15, 5) + F(j.x, 15, 5));
  out.push_back("Pattern " + F(j.thmin, 12, 2) + F(j.step, 12, 2) + F(j.thmax, 12, 2));
  out.push_back("Backgd " + F(j.bkg, 12, 3));
  out.push_back("Size_LG " + F(j.ls, 10, 2) + F(j.gs, 10, 2));
  if (d.refl_list) out.push_back("Reflist ");
  if (d.supercell) {
    // The blanks before Y or N keep it a separate word for the reader, which splits this line at
    // blanks.
    out.push_back("SupCel " + I(d.n1, 4) + I(d.n2, 4) + I(d.n3, 4) + "    " + (d.atoms_list ? "Y" : "N"));
    out.push_back("RandomB " + F(d.random_distortion, 12, 3));
  }
  for (int i = 0; i < d.atoms.N_Atoms; ++i) {
    const auto& a = d.atoms.Atom[i];
    // Coordinates keep four decimals, so 1/3 is written as 0.3333 and reads back rounded.
    out.push_back("Atom " + fixfmt::pad(a.Label.substr(0, 8), 8) + fixfmt::A(trim(a.Chem_Symbol), 4) +
                  F(a.X[0], 14, 4) + F(a.X[1], 14, 4) + F(a.X[2], 14, 4) + F(a.Biso, 12, 4) + F(a.Occ, 12, 4));
  }
  return write_lines(d, d.file_name, out);
}

// The profile and range lines come from d.job, which must hold its start values beforehand. The
// structure and the neutron setting go only into the file; d gets them when Read_Varnel_Input
// reads it back.
bool Write_Varnel_Template(Varnel_Data& d, const std::string& chosen) {
  if (trim(chosen).empty()) return false;
  const std::string base = std::filesystem::path(trim(chosen)).filename().string();
  const auto dot = base.rfind('.');
  const auto& j = d.job;
  std::vector<std::string> out = {
      "Title  Powder diffraction pattern calculation for SrTiO3",
      "Cell     3.900   3.900  3.900   90.0  90.0  90.0",
      "Spgr  P m -3 m",
      "Jobtype   neutrons",
      "Lambda " + F(j.lambda, 12, 5),
      "UVWX " + F(j.u, 15, 5) + F(j.v, 15, 5) + F(j.w, 15, 5) + F(j.x, 15, 5),
      "Pattern " + F(j.thmin, 12, 2) + F(j.step, 12, 2) + F(j.thmax, 12, 2),
      "Backgd " + F(j.bkg, 12, 3),
      "Size_LG " + F(j.ls, 10, 2) + F(j.gs, 10, 2),
  };
  // Only the bare name is kept in d, while the file is written to the full chosen path.
  // "SrTiO3_Template.kxf" gives the code "SrTiO3_Template" and the pattern file
  // "SrTiO3_Template_varnel.dat".
  d.file_name = base;
  d.code = dot == std::string::npos ? std::string() : base.substr(0, dot);
  d.powfile = trim(d.code) + "_varnel.dat";
  // Must precede the atom lines, where the reader stops looking for keywords.
  out.push_back("POWfile " + d.powfile);
  out.push_back("Atom   Sr   Sr   0.5000  0.5000  0.5000  0.4400   1.000");
  out.push_back("Atom   Ti   Ti   0.0000  0.0000  0.0000  0.3400   1.000");
  // The occupancies 1, 1 and 3 stand in the ratio of the atoms in SrTiO3.
  out.push_back("Atom   O    O    0.5000  0.0000  0.0000  0.5300   3.000");
  return write_lines(d, trim(chosen), out);
}

}  // namespace varnel
