// Set block of an integrated-intensity pattern (Uni = 10): set switches, intensity files, the
// pattern's VARY and FIX lines, incident spectrum, absorption and detector efficiency.
#include <algorithm>
#include <cmath>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace tavrel {

using pcr::Fields;

namespace {

// Works through the set block in one forward pass, so every read has to come in the order in which
// the lines stand in the file. The switches on the first line decide which later lines are
// expected. Numbers go to two parallel tables, reached through val and code with the same slot and
// pattern. The VARY and FIX lines are read midway but act on the codes only at the end, when the
// codes given in the file are already in place. A failed read or check ends the pass at once and
// leaves what was stored before it.
constexpr int Max_Histogram_Points = 260;

double& val(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Value(slot, p); }
double& code(job::Refinement_Job& J, int slot, int p) { return J.Control.Pattern_Params.Code(slot, p); }

// Next line read directly, 80 characters, leading blanks removed; lines beginning with "!"
// or "#" are passed over, any other line is the name (copied to the debug listing). False at
// the end of the file.
bool name_line(job::Refinement_Job& J, std::string& out) {
  std::string line;
  while (pcr::Read_Line(J, line)) {
    // The cut to 80 characters comes before the leading blanks are removed, so those blanks count
    // towards the 80.
    const std::string t = pcr::Left(line.substr(0, std::min<std::size_t>(80, line.size())));
    // An empty line is not passed over: it ends the search and gives an empty name.
    if (!t.empty() && (t[0] == '!' || t[0] == '#')) continue;
    out = pcr::Trim(t);
    pcr::Debug_Echo(J, out);
    return true;
  }
  return false;
}

// Fills the values of slots first to first + n - 1, six to a line, and leaves their codes alone.
// With first = 41 and n = 60 it reads ten lines into slots 41 to 100.
bool read_lines_of_six(job::Refinement_Job& J, int p, int first, int n) {
  Fields f;
  for (int s = first; s < first + n; s += 6) {
    if (!pcr::Find_Fmt(J, "ffffff", f)) return false;
    for (int k = 0; k < 6 && s + k < first + n; ++k) val(J, s + k, p) = f.f(k);
  }
  return true;
}

// The number right after a keyword of the VARY or FIX line (as in flux_5).
bool keyword_count(const std::string& line, const char* word, int& n) {
  return pcr::Keyword_Number(line, word, n);
}

}  // namespace

void Read_Pcr_File_Names(job::Refinement_Job& J, int p) {
  Fields f;
  const std::string pat = fixfmt::I(p, 3);
  if (!pcr::Find_Fmt(J, "iiiifff", f)) return;
  J.Control.Laue_Sets(p) = f.i(0);
  J.Control.Inc_Spect(p) = f.i(1);
  J.Control.Abs_Model(p) = f.i(2);
  J.Control.Det_Eff(p) = f.i(3);
  J.Control.Thmin(p) = f.f(4);
  J.Control.Thmax(p) = f.f(5);
  // Zero, negative and tiny steps are replaced by 0.01.
  J.Control.Delta_SinTL(p) = f.f(6) <= 1.0e-6 ? 0.01 : f.f(6);
  if (J.Control.Laue_Sets(p) < 1) {
    pcr::Content_Error(J, {" The number of data sets (Laue_Sets) must be at least 1 -> Pattern#" + pat});
    return;
  }
  // From 3 upwards this switch is also the number of histogram points, so the limit bounds the
  // slots written below: 260 points end at slot 300.
  if (J.Control.Inc_Spect(p) < 0 || J.Control.Inc_Spect(p) > Max_Histogram_Points) {
    pcr::Content_Error(J, {" Wrong Inc_Spect (0 to 260 allowed) -> Pattern#" + pat});
    return;
  }
  // Emptied first, so that reading the pattern again does not append to the earlier names. A name
  // is added only after both checks below have passed.
  J.Control.Intensity_File_Names(p).clear();
  for (int k = 1; k <= J.Control.Laue_Sets(p); ++k) {
    std::string name;
    if (!name_line(J, name)) {
      pcr::Content_Error(J, {" Error reading the names of Laue reflections files of pattern " + pat});
      return;
    }
    if (pcr::Nul_In_File_Name(J, name)) return;
    if (const std::string why = Unreadable_Input_Text(name); !why.empty()) {
      pcr::Content_Error(J, {" The LAUE reflection file: " + name + why + "! -> Pattern#" + pat});
      return;
    }
    J.Control.Intensity_File_Names(p).push_back(name);
  }
  Read_Pattern_Vary_Fix(J, p);
  // Read_Pattern_Vary_Fix returns nothing, so its failure shows only in the error flag.
  if (J.Reader.Pcr_Error != 0) return;
  // Only spectrum kinds 1 and 3 or more set the range below; for 0 and 2 it stays at zero here.
  J.Control.Lambda_min(p) = J.Control.Lambda_max(p) = 0.0;
  const int spect = J.Control.Inc_Spect(p);
  if (spect == 1) {
    if (!pcr::Find_Fmt(J, "fff", f)) return;
    J.Control.Lambda_min(p) = f.f(0);
    J.Control.Lambda_max(p) = f.f(1);
    J.Control.Lambda_norm(p) = f.f(2);
    if (!read_lines_of_six(J, p, 41, 60)) return;
  } else if (spect == 2) {
    std::string line;
    for (;;) {
      if (!pcr::Read_Line(J, line)) {
        pcr::Content_Error(J, {" Error reading the name of Flux vs. wavelength histogram file of pattern " + pat});
        return;
      }
      pcr::Debug_Echo(J, line);
      const std::string t = pcr::Left(line.substr(0, std::min<std::size_t>(80, line.size())));
      const std::size_t at = t.find("W_HISTOGRAM");
      // Every line without the keyword is used up and skipped, blank ones included, until the
      // keyword turns up or the file ends.
      if (t.empty() || t[0] == '!' || t[0] == '#' || at == std::string::npos) continue;
      // The keyword has 11 characters, and the rest of the line is the file name.
      J.Control.Histogram_File_Name(p) = pcr::Trim(t.substr(at + 11));
      break;
    }
    if (pcr::Nul_In_File_Name(J, J.Control.Histogram_File_Name(p))) return;
    if (const std::string why = Unreadable_Input_Text(J.Control.Histogram_File_Name(p)); !why.empty()) {
      pcr::Content_Error(J, {" The F(L) histogram file: " + J.Control.Histogram_File_Name(p) + why + "! -> Pattern#" + pat});
      return;
    }
  } else if (spect >= 3) {
    // One line per point: position, value and code. Point k uses slot 40 + k, so three points fill
    // 41 to 43.
    for (int k = 1; k <= spect; ++k) {
      if (!pcr::Find_Fmt(J, "fff", f)) return;
      J.Control.Bkg_Pos(k, p) = f.f(0);
      val(J, 40 + k, p) = f.f(1);
      code(J, 40 + k, p) = pcr::Code_Word(J, f.f(2));
    }
    // The points are not sorted, so the range is right only if they are listed in ascending order.
    J.Control.Lambda_min(p) = J.Control.Bkg_Pos(1, p);
    J.Control.Lambda_max(p) = J.Control.Bkg_Pos(spect, p);
  }
  // Reads one line of n values and then one line of n codes for the same slots.
  auto pair_lines = [&](int first, int n) {
    const std::string t(static_cast<std::size_t>(n), 'f');
    if (!pcr::Find_Fmt(J, t, f)) return false;
    for (int k = 0; k < n; ++k) val(J, first + k, p) = f.f(k);
    if (!pcr::Find_Fmt(J, t, f)) return false;
    for (int k = 0; k < n; ++k) code(J, first + k, p) = pcr::Code_Word(J, f.f(k));
    return true;
  };
  // Model 1 has values and codes in slots 13 to 16, then 24 further values in 17 to 40. Model 2
  // has only the pair of lines, for slots 13 to 18.
  if (J.Control.Abs_Model(p) == 1) {
    if (!pair_lines(13, 4) || !read_lines_of_six(J, p, 17, 24)) return;
  } else if (J.Control.Abs_Model(p) == 2) {
    if (!pair_lines(13, 6)) return;
  }
  if (J.Control.Det_Eff(p) == 1 && !read_lines_of_six(J, p, 1, 12)) return;
  if (J.Reader.Has_Vary(p)) {
    const std::string& v = J.Reader.Vary_Line(p);
    int n = 0;
    // Only codes that are practically zero become 1, so a code given in the file is kept. "eff_5"
    // frees slots 1 to 5.
    if (keyword_count(v, "eff_", n))
      for (int s = 1; s <= std::min(n, 11); ++s)
        if (std::abs(code(J, s, p)) < 0.001) code(J, s, p) = 1.0;
    if (keyword_count(v, "flux_", n))
      for (int s = 41; s <= 40 + std::min(n, Max_Histogram_Points); ++s)
        if (std::abs(code(J, s, p)) < 0.001) code(J, s, p) = 1.0;
    if (keyword_count(v, "abs_", n)) {
      // The count applies to two groups of 12 slots: "abs_3" sets 17 to 19 and 29 to 31, whatever
      // codes they had.
      n = std::min(n, 12);
      for (int s = 17; s <= 16 + n; ++s) code(J, s, p) = 1.0;
      for (int s = 29; s <= 28 + n; ++s) code(J, s, p) = 1.0;
    }
  }
  // Runs after VARY, so a slot named by both ends up fixed.
  if (J.Reader.Has_Fix(p)) {
    const std::string& x = J.Reader.Fix_Line(p);
    int n = 0;
    // A count of 0 or below fixes from below the first coefficient on; the slots start at 1
    // (a negative slot would be written outside the pattern's codes).
    if (keyword_count(x, "flux_", n) && n <= Max_Histogram_Points)
      for (int s = std::max(40 + n, 1); s <= NGL; ++s) code(J, s, p) = 0.0;
    // "abs_3" clears slots 19 to 28 and 31 to 40, so the third coefficient of each group is itself
    // fixed.
    if (keyword_count(x, "abs_", n) && n <= 12) {
      for (int s = std::max(16 + n, 1); s <= 28; ++s) code(J, s, p) = 0.0;
      for (int s = std::max(28 + n, 1); s <= 40; ++s) code(J, s, p) = 0.0;
    }
  }
  if (J.Reader.Has_Vary(p) && pcr::Has_Keyword(J.Reader.Vary_Line(p), "multiphase")) J.Reader.Laue_Multiphase(p) = 1;
}

}  // namespace tavrel
