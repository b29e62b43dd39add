// Profile-points file (.spr): observed and calculated values of the points of a pattern with
// the contribution of every reflection that overlaps each point, read back for the global
// search.
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/reader/control_file_reader.h"
#include "tavrel/reader/pcr_input.h"
#include "tavrel/reader/reader_data.h"
#include "text/file_names.h"
#include "text/number_words.h"
#include "text/text_lines.h"

namespace tavrel {

namespace {

// The field may be cut short by the end of the line, but a blank, unreadable or non-finite one is
// refused, and v then keeps its old value.
bool fixed_real(const std::string& line, std::size_t from, double& v) {
  if (from >= line.size()) return false;
  const std::string field = pcr::Trim(line.substr(from, 12));
  if (field.empty()) return false;
  const std::optional<double> x = number_words::whole_real(field);
  if (!x || !std::isfinite(*x)) return false;
  v = *x;
  return true;
}

}  // namespace

void Read_Spr_File(job::Refinement_Job& J, int n) {
  const int max_refl = J.Run_Dimensions.MaxREFLX;
  const std::string stored = pcr::Trim(J.Reader.Spr_File_Names(n));
  const bool has_ext = file_names::has_dot(stored);
  const std::string name = has_ext ? stored : stored + ".spr";
  std::ifstream in(name);
  if (!in) {
    // The system's reason goes on a line of its own, after the message.
    std::vector<std::string> lines = {" Error reading the profile intensity file: " + stored + ".spr"};
    if (const std::string why = Read_Failure_Reason_Text(name); !why.empty()) lines.push_back(" " + name + ":" + why);
    pcr::Content_Error(J, lines);
    return;
  }
  int line_no = 0;
  std::string line;
  // Counts the lines for the error message and drops a trailing carriage return, so files with
  // either kind of line end read alike.
  auto next = [&]() {
    if (!file_units::get_line(in, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    ++line_no;
    return true;
  };
  auto bad = [&]() {
    pcr::Content_Error(J, {" Error reading the profile intensity file: " + name + "  line: " +
                        std::to_string(line_no)});
  };
  std::vector<double> v;
  if (!next() || !next() || pcr::Read_Reals(line, 2, v) != 2 || v[0] < 0.0 || v[0] > 1.0e7 ||
      v[0] != std::trunc(v[0]) || std::fabs(v[1]) > 1.0e9) {
    bad();
    return;
  }
  // The range and whole-number tests above come first because converting a real too large for an
  // int is undefined.
  const int npoi = static_cast<int>(v[0]);
  const int neff = static_cast<int>(v[1]);
  if (!next() || !next()) {
    bad();
    return;
  }
  J.Reader.Spr_Neff = neff;
  if (J.Control.Num_Ref == 0) J.Control.Num_Ref = J.Reader.Spr_Neff;
  std::vector<Spr_Point> points;
  double sum_y = 0.0, sum_var = 0.0;
  int kept = npoi;
  for (int k = 1; k <= npoi; ++k) {
    if (!next() || pcr::Read_Reals(line, 9, v) != 9) {
      bad();
      return;
    }
    const double nref1 = v[2], nref2 = v[3];
    Spr_Point pt;
    pt.Yobs = v[4];
    pt.Var = v[5];
    pt.Ycal = v[6];
    pt.Backg = v[7];
    pt.X = v[8];
    sum_var += pt.Var;
    if (nref1 != std::trunc(nref1) || nref2 != std::trunc(nref2) || nref1 < 1.0 ||
        nref2 > max_refl || nref2 < nref1 - 1.0) {
      bad();
      return;
    }
    // Reflections 5 to 7 give three contributions; nref2 = nref1 - 1 is allowed and gives none.
    // The two positions are counted from the end of the reflection table: with max_refl = 100 they
    // become 94 and 96. The lower limit of 1 matters for an empty range behind the last
    // reflection.
    pt.N_Contrib = static_cast<int>(nref2 - nref1) + 1;
    pt.Last_From_End = std::max(1, max_refl - static_cast<int>(nref2) + 1);
    pt.First_From_End = std::max(1, max_refl - static_cast<int>(nref1) + 1);
    // The first point that reaches beyond Num_Ref ends the reading, and only the points before it
    // are kept.
    if (nref2 > J.Control.Num_Ref) {
      kept = k - 1;
      break;
    }
    sum_y += pt.Yobs;
    pt.Contrib.assign(static_cast<std::size_t>(pt.N_Contrib), 0.0);
    // Eight contributions fit on a line, so eleven take two lines, with 8 and 3 fields. A point
    // without contributions has no such line.
    for (int c = 0; c < pt.N_Contrib; c += 8) {
      if (!next()) {
        bad();
        return;
      }
      for (int j = 0; j < 8 && c + j < pt.N_Contrib; ++j)
        if (!fixed_real(line, 24 + 12 * static_cast<std::size_t>(j), pt.Contrib[static_cast<std::size_t>(c + j)])) {
          bad();
          return;
        }
    }
    points.push_back(std::move(pt));
  }
  // The points are handed over only at the end, so a bad line leaves the previous list in place.
  J.Reader.Spr_Points = std::move(points);
  J.Reader.N_Spr_Points = kept;
  J.Reader.Spr_Sum_Yobs = sum_y;
  J.Reader.Spr_Mean_Var = npoi > 0 ? sum_var / npoi : 0.0;
}

}  // namespace tavrel
