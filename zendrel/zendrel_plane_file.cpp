// The electron-diffraction plane file.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "math/ksx_math_general.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "zendrel/zendrel_param.h"
#include "zendrel/zendrel_proc.h"
#include "text/text_lines.h"

namespace zendrel {

namespace {

// Items of a free-format line: separated by blanks or commas.
std::vector<std::string> items(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == '\t') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Succeeds when at least n items are there and the first n are numbers; further items are ignored.
// On failure v may hold a partial result, so a caller uses it only after true.
bool read_reals(const std::vector<std::string>& it, std::size_t n, std::vector<double>& v) {
  if (it.size() < n) return false;
  v.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(it[i], v[i])) return false;
  return true;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// Reads the file line by line in two modes: keyword lines outside the plane block, number lines
// inside it. The planes are scaled and sorted only after the last line, so camera_constant acts on
// the block whether it stands before or after it. A keyword that is absent leaves the earlier
// setting in place.
void READ_INPUT_ED(Zendrel_State& S, std::istream& in) {
  bool in_block = false;
  bool block_read = false;
  // Starts one step below zero because a line without a reference angle adds 10 first: three such
  // lines get 0, 10 and 20.
  double ref = -10.0;
  std::string line;
  while (file_units::get_line(in, line)) {
    // Files with CR LF line ends leave the CR on the line, where it would stick to the last item
    // and spoil its number.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > 132) line.resize(132);
    if (in_block) {
      const int n = S.Job.Num_ED_Planes + 1;
      std::string values = line;
      const auto bang = line.find('!');
      std::string label;
      if (bang != std::string::npos) {
        values = line.substr(0, bang);
        label = line.substr(bang + 1, 80);
      } else {
        label = " Input plane number: " + fixfmt::I(n, 3);
      }
      const auto it = items(values);
      std::vector<double> v;
      char letter = 'P';
      bool read = false;
      // The longest form is tried first, since a line of five items would also pass the shorter
      // tests. A line with its own reference angle resets the count: after an angle of 15, a line
      // of three numbers gets 25.
      if (read_reals(it, 4, v) && it.size() >= 5) {
        letter = it[4][0];
        ref = v[3];
        read = true;
      } else if (read_reals(it, 4, v)) {
        ref = v[3];
        read = true;
      } else if (read_reals(it, 3, v)) {
        ref += 10.0;
        read = true;
      }
      if (!read) {
        // A blank line or a comment line closes the block too, as neither yields three numbers.
        // Reading then goes on with keywords.
        in_block = false;  // this line ends the block and is dropped
        continue;
      }
      S.Job.Num_ED_Planes = n;
      ED_Plane_Type& pl = S.Job.ED_Planes[n - 1];
      S.Job.ED_Plane_Labels[n - 1] = label;
      const double len1 = v[0], len2 = v[1], ang = v[2];
      if (letter == 'C' || letter == 'c') {
        // The two lengths are taken at right angles and the centred net is rewritten on a
        // primitive basis, (2 len1, 0) and (len1, len2), hence the stored 'P'. Lengths 3 and 4
        // give moduli 6 and 5 and an angle of 53.13 degrees; the angle on the line is not used.
        pl.u1_modulus = 2.0 * len1;
        pl.u2_modulus = std::sqrt(len1 * len1 + len2 * len2);
        pl.angle = std::atan(len2 / len1) * 180.0 / M_PI;
        pl.centring = 'P';
      } else if (letter == 'L' || letter == 'l') {
        pl.u1_modulus = 2.0 * len1;
        pl.u2_modulus = len2;
        pl.angle = ang;
        pl.centring = 'P';
      } else {
        // P or p as read; any other letter is taken as a primitive net.
        pl.u1_modulus = len1;
        pl.u2_modulus = len2;
        pl.angle = ang;
        pl.centring = (letter == 'p') ? 'p' : 'P';
      }
      pl.ref_angle = ref;
      // The table is full, so the block closes before another line could index past its end.
      if (S.Job.Num_ED_Planes == Max_ED_Planes) in_block = false;
      continue;
    }

    std::string text = lower(line);
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) continue;
    text = text.substr(first);
    if (text[0] == '!' || text[0] == '#') continue;
    const auto sp = text.find(' ');
    const std::string key = text.substr(0, sp);
    const std::string rest = sp == std::string::npos ? "" : text.substr(sp);
    const auto it = items(rest);
    auto report = [&](const char* what) {
      std::cout << " => Error reading " << what << ", line-> " << fixfmt::trimmed(text) << '\n';
    };
    // Takes the first item after the keyword. If it is missing or not a number, the line is
    // reported and the fallback replaces whatever value was set before.
    auto real_value = [&](double& target, double fallback, const char* what) {
      double x = 0.0;
      if (!it.empty() && fixfmt::parse_free_real(it[0], x)) {
        target = x;
      } else {
        report(what);
        target = fallback;
      }
    };
    if (key == "max_unindexed") {
      const std::string tok = it.empty() ? "" : it[0];
      // The whole word, without a leading '+'.
      const std::optional<int> x = tok.starts_with('+') ? std::nullopt : number_words::whole_int(tok);
      if (x) {
        S.Job.Max_Unindexed = *x;
      } else {
        report("max_unindexed");
        S.Job.Max_Unindexed = 0;
      }
    } else if (key == "camera_constant") {
      real_value(S.Job.Camera_Constant, 1.0, "camera_constant");
    } else if (key == "angular_tolerance") {
      real_value(S.Job.Angular_Tol, 3.0, "angular_tolerance");
    } else if (key == "reciprocal_length_tolerance") {
      real_value(S.Job.Recip_Length_Tol, 0.002, "reciprocal_length_tolerance");
    } else if (key == "reciprocal_bases") {
      // A second block in the same file starts the table afresh, so the last block read is the one
      // that stays.
      S.Job.Num_ED_Planes = 0;
      ref = -10.0;
      in_block = true;
      block_read = true;
    } else if (key == "end_reciprocal_bases") {
      break;
    }
  }
  // A file without a block leaves the table of the previous load as it was (not scaled again).
  if (!block_read) return;

  const int n = S.Job.Num_ED_Planes;
  for (int i = 0; i < n; ++i) {
    S.Job.ED_Planes[i].u1_modulus *= S.Job.Camera_Constant;
    S.Job.ED_Planes[i].u2_modulus *= S.Job.Camera_Constant;
  }
  if (n > 0) {
    std::vector<double> key(n);
    for (int i = 0; i < n; ++i) key[i] = S.Job.ED_Planes[i].u1_modulus;
    std::vector<int> order;
    KSX_Math_General::sort_r(key, n, order);
    std::vector<ED_Plane_Type> planes(n);
    std::vector<std::string> labels(n);
    for (int i = 0; i < n; ++i) {
      // The order from sort_r counts from 1. Labels are moved with the same index, or they would
      // end up on other planes.
      planes[i] = S.Job.ED_Planes[order[i] - 1];
      labels[i] = S.Job.ED_Plane_Labels[order[i] - 1];
    }
    // Counts the planes at the head of the sorted table whose u1 differs from its neighbour by
    // less than 1e-5. Only this run is then ordered by rising u2; planes equal in both keep their
    // order.
    int run = 1;
    while (run < n && std::fabs(planes[run].u1_modulus - planes[run - 1].u1_modulus) < 1e-5) ++run;
    std::vector<int> idx(run);
    for (int i = 0; i < run; ++i) idx[i] = i;
    std::stable_sort(idx.begin(), idx.end(),
                     [&](int a, int b) { return planes[a].u2_modulus < planes[b].u2_modulus; });
    std::vector<ED_Plane_Type> head(run);
    std::vector<std::string> head_labels(run);
    for (int i = 0; i < run; ++i) {
      head[i] = planes[idx[i]];
      head_labels[i] = labels[idx[i]];
    }
    for (int i = 0; i < run; ++i) {
      planes[i] = head[i];
      labels[i] = head_labels[i];
    }
    for (int i = 0; i < n; ++i) {
      S.Job.ED_Planes[i] = planes[i];
      S.Job.ED_Plane_Labels[i] = labels[i];
    }
  }
  // A fresh load puts its planes back in use, whatever was switched off in the table before.
  for (int i = 0; i < n; ++i) S.Job.ED_Planes[i].use = true;
}

}  // namespace zendrel
