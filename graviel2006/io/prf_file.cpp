#include "graviel2006/io/prf_file.h"
#include "graviel2006/generic/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/startup/startup.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"

namespace graviel2006 {
namespace {

int Last_Phase_Code = 0;

bool read_fixed(const std::string& line, const std::string& format, std::vector<fixfmt::Target> targets) {
  return fixfmt::read_finite_values(line, format, targets) == fixfmt::Read_OK;
}

// Free-format reading over the lines of the file: numbers separated by blanks or commas, further
// lines taken when a line holds too few; the rest of the last line is dropped.
bool read_free_ints(std::istream& in, std::vector<int*> targets) {
  std::size_t k = 0;
  std::string line;
  while (k < targets.size()) {
    if (!std::getline(in, line)) return false;
    for (char& c : line)
      if (c == ',' || c == '\t' || c == '\r') c = ' ';
    std::istringstream words(line);
    std::string w;
    while (k < targets.size() && words >> w) {
      char* end = nullptr;
      const long v = std::strtol(w.c_str(), &end, 10);
      if (end == w.c_str() || *end != '\0') return false;
      *targets[k++] = static_cast<int>(v);
    }
  }
  return true;
}

bool next_line(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

std::string reflection_label(const Profile_Display_Record& r, int h, int k, int l, int phase, int kv) {
  std::string s = " (" + fixfmt::I(h, 3) + fixfmt::I(k, 3) + fixfmt::I(l, 3) + ") ph:" + fixfmt::I(phase, 2);
  if (kv != 0 && kv <= r.nvk_max && phase >= 1 && phase <= r.nphases) {
    auto& rec = const_cast<Profile_Display_Record&>(r);
    s += ", nvk[" + fixfmt::F(rec.k(1, kv, phase), 7, 4) + fixfmt::F(rec.k(2, kv, phase), 7, 4) +
         fixfmt::F(rec.k(3, kv, phase), 7, 4) + "]";
  }
  return s.substr(0, 60);
}


// A block of count values, per_line to a line, each through field (a descriptor such as
// "f7.0,1x"); a block of no values still takes one line.
template <class T>
bool read_block(std::istream& in, int count, int per_line, const std::string& field, std::vector<T>& values) {
  values.assign(static_cast<std::size_t>(std::max(count, 0)), T{});
  int done = 0;
  do {
    std::string line;
    if (!next_line(in, line)) return false;
    const int k = std::min(per_line, count - done);
    if (k <= 0) return true;
    std::vector<fixfmt::Target> t;
    for (int j = 0; j < k; ++j) t.emplace_back(&values[static_cast<std::size_t>(done + j)]);
    if (fixfmt::read_finite_values(line, "(" + std::to_string(k) + "(" + field + "))", t) != fixfmt::Read_OK) return false;
    done += k;
  } while (done < count);
  return true;
}

// The older fixed-column layout ("3111" on line 2).
void read_older_layout(std::istream& in, Diffraction_Pattern& pattern, Profile_Display_Record& record, std::string& message,
                       bool& error) {
  std::string line;
  double thmax = 0, thmin = 0, ste = 0;
  int ivers = 0;
  if (!next_line(in, line) || !read_fixed(line, "(2f8.3,f8.5,i8)", {&thmax, &thmin, &ste, &ivers})) {
    message = "ERROR: thmax,thmin,ste,ivers";
    return;
  }
  pattern.xmin = thmin, pattern.xmax = thmax;
  int nphases = 0, npts = 0;
  double l1 = 0, l2 = 0, glb1 = 0, glb8 = 0, glb9 = 0;
  if (!next_line(in, line) || !read_fixed(line, "(i3,i7,5f10.5)", {&nphases, &npts, &l1, &l2, &glb1, &glb8, &glb9})) {
    message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
    return;
  }
  record.nphases = nphases;
  pattern.wavelength1 = l1, pattern.wavelength2 = l2;
  if (npts < 1) {
    message = "ERROR: npts <= 0";
    return;
  }
  if (npts > KSX_Diffraction_Patterns::Max_Pattern_Points || nphases < 0 || nphases > Max_Prf_Phases) {
    message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
    return;
  }
  const auto n = static_cast<std::size_t>(npts);
  pattern.npts = npts;
  pattern.x.assign(n, 0.0), pattern.y.assign(n, 0.0), pattern.ycalc.assign(n, 0.0), pattern.bgr.assign(n, 0.0);
  pattern.x_allocated = pattern.y_allocated = pattern.ycalc_allocated = pattern.bgr_allocated = true;
  pattern.y_present = pattern.ycalc_present = pattern.bgr_present = true;
  std::array<int, Max_Prf_Phases> ic{}, nvk{};
  {
    const int a = std::min(nphases, 8);
    std::vector<fixfmt::Target> t;
    for (int p = 0; p < a; ++p) t.emplace_back(&ic[static_cast<std::size_t>(p)]);
    for (int p = 0; p < a; ++p) t.emplace_back(&nvk[static_cast<std::size_t>(p)]);
    if (!next_line(in, line) || fixfmt::read_values(line, "(8i5,8i3)", t) != fixfmt::Read_OK) {
      message = nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
      return;
    }
    if (nphases > 8) {
      const int m = nphases - 8;
      int extra = 0;
      std::vector<fixfmt::Target> b;
      for (int p = 8; p < nphases; ++p) b.emplace_back(&ic[static_cast<std::size_t>(p)]);
      for (int p = 8; p < nphases; ++p) b.emplace_back(&nvk[static_cast<std::size_t>(p)]);
      b.emplace_back(&extra);
      const std::string format = "(" + std::to_string(m) + "i5," + std::to_string(m) + "i5,i5)";
      if (!next_line(in, line) || fixfmt::read_values(line, format, b) != fixfmt::Read_OK) {
        message = "ERROR: reading nphases > 8 (Part 2)";
        return;
      }
    }
  }
  int nrefl = 0, nvk_total = 0, vmax = 0;
  for (int p = 0; p < nphases; ++p) {
    nrefl += std::max(0, ic[static_cast<std::size_t>(p)]);
    nvk_total += std::max(0, nvk[static_cast<std::size_t>(p)]);
    vmax = std::max(vmax, nvk[static_cast<std::size_t>(p)]);
  }
  if (nrefl > KSX_Diffraction_Patterns::Max_Pattern_Points || vmax > 1000) {
    message = nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
    return;
  }
  record.nrefl = nrefl;
  record.nvk.assign(nvk.begin(), nvk.begin() + nphases);
  record.nvk_max = vmax;
  record.kvec.assign(static_cast<std::size_t>(3 * vmax * std::max(nphases, 1)), 0.0);
  std::vector<double> values;
  if (!read_block(in, npts, 8, "f7.0,1x", values)) {
    message = "ERROR: reading Yobs values";
    return;
  }
  pattern.y = values;
  if (!read_block(in, npts, 8, "f7.0,1x", values)) {
    message = "ERROR: reading Ycalc values";
    return;
  }
  pattern.ycalc = values;
  std::vector<int> codes;
  if (!read_block(in, nrefl, 8, "i10", codes)) {
    message = "ERROR: loading reflection codes";
    return;
  }
  std::vector<double> positions;
  if (!read_block(in, nrefl, 10, "f8.3", positions)) {
    message = "ERROR: loading angular positions of reflections";
    return;
  }
  int nexcl = 0;
  if (!next_line(in, line) || !read_fixed(line, "(i8)", {&nexcl})) {
    message = "ERROR: reading number of excluded regions";
    return;
  }
  if (nexcl < 0 || nexcl > Max_Excluded_Regions) {
    message = "ERROR: reading number of excluded regions";
    return;
  }
  record.nexcl = nexcl;
  for (int r = 0; r < nexcl; ++r) {
    double lo = 0, hi = 0;
    if (!next_line(in, line) || !read_fixed(line, "(2f8.2)", {&lo, &hi})) {
      message = "ERROR: reading excluded regions";
      return;
    }
    record.excl_low[static_cast<std::size_t>(r)] = lo - Prf_Shift(lo, glb1, glb8, glb9);
    record.excl_high[static_cast<std::size_t>(r)] = hi - Prf_Shift(hi, glb1, glb8, glb9);
  }
  std::vector<int> kv(static_cast<std::size_t>(nrefl), 0);
  if (nvk_total != 0) {
    for (int p = 1; p <= nphases; ++p)
      for (int j = 1; j <= nvk[static_cast<std::size_t>(p - 1)]; ++j)
        if (!next_line(in, line) ||
            !read_fixed(line, "(3f10.5)", {&record.k(1, j, p), &record.k(2, j, p), &record.k(3, j, p)})) {
          message = "ERROR: reading propagation vectors";
          return;
        }
    if (!read_block(in, nrefl, 24, "i3", kv)) {
      message = "ERROR: reading indices of propagation vectors";
      return;
    }
  }
  if (nrefl >= 1) {
    record.hkl_code = codes;
    record.kv_index = kv;
    record.ref_pos = positions;
    record.ref_phase.assign(static_cast<std::size_t>(nrefl), 1);
    record.ref_label.assign(static_cast<std::size_t>(nrefl), "");
  }
  for (int r = 0; r < nrefl; ++r) {
    const auto u = static_cast<std::size_t>(r);
    const int code = codes[u];
    const int a = std::abs(code);
    const int h = (a / 65536) % 256 - 128, k = (a / 256) % 256 - 128, l = a % 256 - 128;
    const int g = code / (1 << 27);
    int phase = g >= 0 ? g : 8 - g;
    // A phase outside the file's phases (a phase part of 0, a foreign code) counts as phase 1.
    if (phase < 1 || phase > std::max(nphases, 1)) phase = 1;
    record.ref_phase[u] = phase;
    if (kv[u] < 0 || kv[u] > (phase <= nphases ? nvk[static_cast<std::size_t>(phase - 1)] : 0)) record.kv_index[u] = 0;
    record.ref_label[u] = reflection_label(record, h, k, l, phase, record.kv_index[u]);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const double x0 = thmin + static_cast<double>(i) * ste;
    pattern.x[i] = x0 - Prf_Shift(x0, glb1, glb8, glb9);
  }
  double ymax = 0.0, ymin = pattern.y[0];
  for (std::size_t i = 0; i < n; ++i) {
    bool inside = false;
    for (int r = 0; r < nexcl && !inside; ++r)
      inside = record.excl_low[static_cast<std::size_t>(r)] <= pattern.x[i] && pattern.x[i] <= record.excl_high[static_cast<std::size_t>(r)];
    if (!inside) ymax = std::max({ymax, pattern.y[i], pattern.ycalc[i]});
    ymin = std::min(ymin, pattern.y[i]);
  }
  pattern.ymax = ymax, pattern.ymin = ymin;
  pattern.scat_var = pattern.x[0] > 180.0 ? "TOF" : "2theta";
  error = false;
}

// The single-crystal layout (" Sin" on line 2): one reflection a line, x = sin(theta)/lambda.
void read_single_crystal_layout(std::istream& in, Diffraction_Pattern& pattern, Profile_Display_Record& record,
                                std::string& message, bool& error, const std::string& file) {
  std::vector<std::string> lines;
  for (std::string line; next_line(in, line);) lines.push_back(line.substr(0, std::min<std::size_t>(line.size(), 200)));
  const auto n = lines.size();
  pattern.npts = static_cast<int>(n);
  pattern.x.assign(n, 0.0), pattern.y.assign(n, 0.0), pattern.ycalc.assign(n, 0.0), pattern.sigma.assign(n, 0.0);
  pattern.x_allocated = pattern.y_allocated = pattern.ycalc_allocated = pattern.sigma_allocated = true;
  record.nrefl = static_cast<int>(n);
  record.nphases = 1;
  record.hkl_code.assign(n, 0), record.kv_index.assign(n, 0), record.ref_phase.assign(n, 1);
  record.ref_pos.assign(n, 0.0), record.ref_label.assign(n, "");
  Last_Phase_Code = 1;
  for (std::size_t i = 0; i < n; ++i) {
    std::string t = lines[i];
    for (char& c : t)
      if (c == ',' || c == '\t') c = ' ';
    std::istringstream words(t);
    double x = 0, yo = 0, yc = 0, sg = 0, extra = 0;
    int h = 0, k = 0, l = 0;
    if (!(words >> x >> yo >> yc >> sg >> extra >> h >> k >> l)) {
      // A reflection line that does not hold five reals and three integers.
      message = "ERROR: reading reflection " + std::to_string(i + 1) + " of the single-crystal file " + file;
      message = message.substr(0, 200);
      return;
    }
    pattern.x[i] = x, pattern.y[i] = yo, pattern.ycalc[i] = yc, pattern.sigma[i] = sg;
    record.ref_pos[i] = x;
    record.ref_label[i] = reflection_label(record, h, k, l, 1, 0);
    h = std::clamp(h, -128, 127), k = std::clamp(k, -128, 127), l = std::clamp(l, -128, 127);
    record.hkl_code[i] = (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  }
  if (n >= 1) {
    pattern.xmin = *std::min_element(pattern.x.begin(), pattern.x.end());
    pattern.xmax = *std::max_element(pattern.x.begin(), pattern.x.end());
    pattern.ymax = std::max(*std::max_element(pattern.y.begin(), pattern.y.end()),
                            *std::max_element(pattern.ycalc.begin(), pattern.ycalc.end()));
    pattern.ymin = *std::min_element(pattern.y.begin(), pattern.y.end());
    pattern.scat_var = "mono";
    record.kind = "MONO";
  }
  error = false;
}

}  // namespace

double Prf_Shift(double x, double zero, double c1, double c2, std::optional<bool> tof) {
  if (tof) return 0.0;
  // The sine coefficient is the refinement's transparency term, which goes with sin(2theta):
  // taken with sin(theta) the corrected abscissae would leave the reflection positions.
  const double half = x / 2.0 * M_PI / 180.0;
  return zero + c1 * std::cos(half) + c2 * std::sin(2.0 * half);
}

int Count_Columns(const std::string& text) {
  const std::string t = trim_right(text);
  int n = 0;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i] != ' ' && t[i - 1] == ' ') ++n;
  return n;
}

void Read_PRF_File(const std::string& filename, Diffraction_Pattern& pattern, Profile_Display_Record& record,
                   bool& error, std::string& message) {
  Init_Pattern(pattern);
  Init_Profile_Record(record);
  error = true;
  const std::string name = trim_right(filename);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(name, ec)) {
    message = "ERROR 00: File not found";
    return;
  }
  std::ifstream in(name);
  if (!in) {
    message = "Error open file";
    return;
  }
  const auto sep = name.rfind(Path_Separator);
  if (sep != std::string::npos && sep >= 1) {
    record.folder = name.substr(0, sep);
    record.name = name.substr(sep + 1);
  } else {
    record.name = name;
  }
  record.kind = "PRF";
  std::string line;
  if (!next_line(in, line)) {
    message = "ERROR: Reading line 1";
    return;
  }
  if (line.compare(0, 4, "IGOR") == 0) {
    message = "ERROR: file type IGOR";
    return;
  }
  pattern.title = trim(line).substr(0, 180);
  if (!next_line(in, line)) {
    message = "ERROR: Reading line 2";
    return;
  }
  if (line.compare(0, 4, "3111") == 0) {
    read_older_layout(in, pattern, record, message, error);
    return;
  }
  if (line.compare(0, 4, " Sin") == 0) {
    read_single_crystal_layout(in, pattern, record, message, error, record.name);
    return;
  }
  int nphases = 0, npts = 0, flag = 0;
  double lambda1 = 0, lambda2 = 0, zero = 0, c1 = 0, c2 = 0;
  bool tof = false;
  const int items = Count_Columns(line);
  if (items == 7) {
    if (!read_fixed(line, "(i3,i7,5f12.5)", {&nphases, &npts, &lambda1, &lambda2, &zero, &c1, &c2})) {
      message = "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ...";
      return;
    }
    tof = c1 > 10.0;
  } else if (items == 8) {
    if (!read_fixed(line, "(i3,i7,5f12.5,i5)", {&nphases, &npts, &lambda1, &lambda2, &zero, &c1, &c2, &flag})) {
      message = "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
      return;
    }
    tof = flag == 1;
  } else {
    message = "Error in number of columns";
    return;
  }
  record.nphases = nphases;
  if (tof) {
    pattern.scat_var = "TOF";
    pattern.wavelength1 = c1;
    pattern.wavelength2 = c2;
  } else {
    pattern.scat_var = "2theta";
    pattern.wavelength1 = lambda1;
    pattern.wavelength2 = lambda2;
  }
  if (npts < 1) {
    message = "ERROR Format Special: npts <= 0";
    return;
  }
  if (npts > KSX_Diffraction_Patterns::Max_Pattern_Points) {
    message = "Error: too many points in the header line";
    return;
  }
  if (nphases < 0 || nphases > Max_Prf_Phases) {
    message = "Error: number of phases out of the range 0 to 16";
    return;
  }
  const auto n = static_cast<std::size_t>(npts);
  pattern.npts = npts;
  pattern.x.assign(n, 0.0);
  pattern.y.assign(n, 0.0);
  pattern.ycalc.assign(n, 0.0);
  pattern.bgr.assign(n, 0.0);
  pattern.x_allocated = pattern.y_allocated = pattern.ycalc_allocated = pattern.bgr_allocated = true;
  pattern.y_present = pattern.ycalc_present = pattern.bgr_present = true;

  std::array<int, Max_Prf_Phases> ic{}, nvk{};
  int nexcl = 0;
  {
    std::vector<int*> first, second;
    const int upto = std::min(nphases, 8);
    for (int p = 0; p < upto; ++p) first.push_back(&ic[static_cast<std::size_t>(p)]);
    for (int p = 0; p < upto; ++p) first.push_back(&nvk[static_cast<std::size_t>(p)]);
    std::vector<int*>& last = nphases > 8 ? second : first;
    for (int p = 8; p < nphases; ++p) second.push_back(&ic[static_cast<std::size_t>(p)]);
    for (int p = 8; p < nphases; ++p) second.push_back(&nvk[static_cast<std::size_t>(p)]);
    last.push_back(&nexcl);
    if (!read_free_ints(in, first) || (nphases > 8 && !read_free_ints(in, second))) {
      message = "Error reading: ic, nvk";
      return;
    }
  }
  int nrefl = 0, nvk_total = 0, vmax = 0;
  for (int p = 0; p < nphases; ++p) {
    if (ic[static_cast<std::size_t>(p)] < 0 || nvk[static_cast<std::size_t>(p)] < 0) {
      message = "Error reading: ic, nvk";
      return;
    }
    nrefl += ic[static_cast<std::size_t>(p)];
    nvk_total += nvk[static_cast<std::size_t>(p)];
  }
  for (int v : nvk) vmax = std::max(vmax, v);
  if (nexcl < 0 || nexcl > Max_Excluded_Regions) {
    message = "Error: number of excluded regions out of the range 0 to 100";
    return;
  }
  if (nrefl > KSX_Diffraction_Patterns::Max_Pattern_Points || vmax > 1000) {
    message = "Error reading: ic, nvk";
    return;
  }
  record.nrefl = nrefl;
  record.nvk.assign(nvk.begin(), nvk.begin() + nphases);
  record.nvk_max = vmax;
  record.kvec.assign(static_cast<std::size_t>(3 * vmax * std::max(nphases, 1)), 0.0);
  const auto nr = static_cast<std::size_t>(nrefl);
  std::vector<int> tick(nr, 0), hh(nr, 0), kk(nr, 0), ll(nr, 0);
  if (nrefl >= 1) {
    record.hkl_code.assign(nr, 0);
    record.kv_index.assign(nr, 0);
    record.ref_phase.assign(nr, 1);
    record.ref_pos.assign(nr, 0.0);
    record.ref_label.assign(nr, "");
  }
  auto corrected = [&](double x) { return tof ? x - zero : x - Prf_Shift(x, zero, c1, c2); };
  if (nvk_total != 0) {
    for (int p = 1; p <= nphases; ++p)
      for (int j = 1; j <= nvk[static_cast<std::size_t>(p - 1)]; ++j)
        if (!next_line(in, line) ||
            !read_fixed(line, "(3f10.5)", {&record.k(1, j, p), &record.k(2, j, p), &record.k(3, j, p)})) {
          message = "Error reading propagation vectors";
          return;
        }
  }
  record.nexcl = nexcl;
  for (int r = 0; r < nexcl; ++r) {
    double lo = 0, hi = 0;
    if (!next_line(in, line) || !read_fixed(line, "(2f14.5)", {&lo, &hi})) {
      message = "Error reading excluded regions";
      return;
    }
    record.excl_low[static_cast<std::size_t>(r)] = corrected(lo);
    record.excl_high[static_cast<std::size_t>(r)] = corrected(hi);
  }
  std::string heading;
  if (!next_line(in, heading)) {
    message = "Error reading headings of columns";
    return;
  }
  const std::size_t hl = trim_right(heading).size();
  if (hl != 46 && hl != 52) {
    message = ("Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + trim_right(heading)).substr(0, 200);
    return;
  }
  const std::string point_format = "(f12.4,1x,f8.0,1x,f8.0,1x,f8.0,1x,f8.0)";
  auto point = [&](const std::string& l, std::size_t i) {
    double x = 0, yo = 0, yc = 0, d = 0, b = 0;
    if (!read_fixed(l, point_format, {&x, &yo, &yc, &d, &b})) return false;
    pattern.x[i] = corrected(x);
    pattern.y[i] = yo;
    pattern.ycalc[i] = yc;
    pattern.bgr[i] = b;
    return true;
  };
  if (hl == 46) {
    for (std::size_t i = 0; i < n; ++i)
      if (!next_line(in, line) || !point(line, i)) {
        message = "Error reading profile for Prf=+3";
        return;
      }
    for (std::size_t i = 0; i < nr; ++i) {
      double pos = 0;
      int kv = 0;
      if (!next_line(in, line) ||
          !read_fixed(line, "(f12.4,37x,i8,2x,3i3,2x,i3)", {&pos, &tick[i], &hh[i], &kk[i], &ll[i], &kv})) {
        message = "Error reading reflections for Prf=+3";
        return;
      }
      record.ref_pos[i] = corrected(pos);
      record.kv_index[i] = kv;
    }
  } else {
    const std::size_t m = std::min(n, nr);
    for (std::size_t i = 0; i < n; ++i) {
      bool ok = next_line(in, line) && point(line, i);
      if (ok && i < m) {
        double pos = 0;
        int kv = 0;
        ok = read_fixed(line, "(48x,1x,f12.4,1x,i8,2x,3i3,2x,i3)", {&pos, &tick[i], &hh[i], &kk[i], &ll[i], &kv});
        record.ref_pos[i] = corrected(pos);
        record.kv_index[i] = kv;
      }
      if (!ok) {
        message = "Error reading profile for Prf=-3";
        return;
      }
    }
    // Reflections beyond the points are not in the file: they are not counted.
    if (nr > m) {
      record.nrefl = nrefl = static_cast<int>(m);
      for (auto* v : {&record.hkl_code, &record.kv_index, &record.ref_phase}) v->resize(m);
      record.ref_pos.resize(m);
      record.ref_label.resize(m);
    }
  }
  double ym = 0.0;
  for (std::size_t i = 0; i < n; ++i) ym = std::max({ym, pattern.y[i], pattern.ycalc[i]});
  const long long T = static_cast<long long>(ym * 0.0625);
  for (int i = 0; i < nrefl; ++i) {
    const auto u = static_cast<std::size_t>(i);
    int phase = 0;
    for (int p = 1; p <= nphases && phase == 0; ++p)
      if (-static_cast<long long>(p - 1) * T == tick[u]) phase = p;
    if (phase == 0) phase = 1;  // a tick level that no phase has: the reflection counts to phase 1
    record.ref_phase[u] = phase;
    Last_Phase_Code = phase <= 8 ? phase : 8 - phase;
    const int kv = record.kv_index[u];
    if (kv < 0 || kv > (phase <= nphases ? record.nvk[static_cast<std::size_t>(phase - 1)] : 0)) record.kv_index[u] = 0;
    record.ref_label[u] = reflection_label(record, hh[u], kk[u], ll[u], phase, record.kv_index[u]);
    const int h = std::clamp(hh[u], -128, 127), k = std::clamp(kk[u], -128, 127), l = std::clamp(ll[u], -128, 127);
    record.hkl_code[u] = Last_Phase_Code * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
  }
  pattern.xmin = pattern.x[0];
  pattern.xmax = pattern.x[n - 1];
  double ymax = 0.0, ymin = pattern.y[0];
  for (std::size_t i = 0; i < n; ++i) {
    bool inside = false;
    for (int r = 0; r < nexcl && !inside; ++r)
      inside = record.excl_low[static_cast<std::size_t>(r)] <= pattern.x[i] &&
               pattern.x[i] <= record.excl_high[static_cast<std::size_t>(r)];
    if (!inside) ymax = std::max({ymax, pattern.y[i], pattern.ycalc[i]});
    ymin = std::min({ymin, pattern.y[i], pattern.ycalc[i]});
  }
  pattern.ymax = ymax;
  pattern.ymin = ymin;
  error = false;
}

void Open_Prf_File(const std::string& filename) {
  std::string name = trim(filename).substr(0, 250);
  while (!name.empty() && name.back() == '\0') name.pop_back();
  if (name.find('\0') != std::string::npos) {
    Show_Error_Box("Trying to select more than one file!");
    return;
  }
  if (nperfiles + 1 > Max_Profiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  ++nperfiles;
  bool error = true;
  std::string message;
  Profile_Slot& slot = Slot(nperfiles);
  Read_PRF_File(name, slot.pattern, slot.display, error, message);
  if (error) {
    Show_Error_Box(message);
    --nperfiles;
    return;
  }
  Set_Xspace_Labels(slot.pattern.scat_var);
  if (PRF_Loaded) {
    if (ProfilePRFactive == 0) Fault("Fault /lgrav_io_files/Open_Prf_File/37");
    const std::string text = "The main window contain a PRF profile:\r\r" +
                             trim(Slot(ProfilePRFactive).display.name) + "\r\rDo you want overwrite this profile?";
    if (Ask_Yes_No(text, "Warning")) Slot(ProfilePRFactive) = Slot(nperfiles);
    --nperfiles;
  }
  Add_Recent_File(name);
  Update_Recent_Files();
  PRF_Loaded = true;
}

}  // namespace graviel2006
