#include "graviel2006/io/prf_file.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <numeric>

#include "graviel2006/io/data_files.h"
#include "graviel2006/io/recent_files.h"
#include "graviel2006/io/xspace_conversion.h"
#include "graviel2006/startup/boxes.h"
#include "platform/pull_kit/pull_kit.h"
#include "patterns/ksx_layout_prf.h"
#include "text/fixed_format.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pl = KSX_Pattern_Layouts;

std::string reflection_label(const Profile_Display_Record& r, int h, int k, int l, int phase, int kv) {
  std::string s = " (" + fixfmt::I(h, 3) + fixfmt::I(k, 3) + fixfmt::I(l, 3) + ") ph:" + fixfmt::I(phase, 2);
  if (kv != 0 && kv <= r.nkvec_max && phase >= 1 && phase <= r.nphases) {
    auto& rec = const_cast<Profile_Display_Record&>(r);
    s += ", nvk[" + fixfmt::F(rec.k(1, kv, phase), 7, 4) + fixfmt::F(rec.k(2, kv, phase), 7, 4) +
         fixfmt::F(rec.k(3, kv, phase), 7, 4) + "]";
  }
  return s.substr(0, 60);
}

int packed_code(int phase, int h, int k, int l) {
  const int q = phase <= 8 ? phase : 8 - phase;
  h = std::clamp(h, -128, 127), k = std::clamp(k, -128, 127), l = std::clamp(l, -128, 127);
  return q * (1 << 27) + (1 << 24) + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
}

// A block of count values by its fixed fields (the library's block reader); false when it fails.
template <class T>
bool read_block(pl::Line_Source& in, long long count, int per_line, std::size_t width, int decimals, std::size_t stride,
                std::vector<T>& out) {
  return pl::read_fixed_block(in, count, per_line, width, decimals, stride, out) == pl::Block_Read::Whole;
}

// The older block layout from the line after "3111", each block by the columns of its own edit
// list; message set on failure.
bool read_older_layout(pl::Line_Source& in, pl::Profile_Result& r, std::string& message) {
  std::string_view line;
  long long ivers = 0;
  message = "ERROR: thmax,thmin,ste,ivers";
  if (!in.next(line)) return false;
  double step = 0.0;
  if (pl::fixed_real(line, 1, 8, 3, r.thmax) != pl::Scan::OK || pl::fixed_real(line, 9, 8, 3, r.thmin) != pl::Scan::OK ||
      pl::fixed_real(line, 17, 8, 5, step) != pl::Scan::OK || !pl::fixed_int(line, 25, 8, ivers))
    return false;
  r.step = step;
  message = "ERROR: nphases,npts,lambda1,lambda2,glb1,glb8,glb9";
  if (!in.next(line)) return false;
  long long nphases = 0, npts = 0;
  if (!pl::fixed_int(line, 1, 3, nphases) || !pl::fixed_int(line, 4, 7, npts) || pl::fixed_real(line, 11, 10, 5, r.lambda1) != pl::Scan::OK ||
      pl::fixed_real(line, 21, 10, 5, r.lambda2) != pl::Scan::OK || pl::fixed_real(line, 31, 10, 5, r.zero) != pl::Scan::OK ||
      pl::fixed_real(line, 41, 10, 5, r.c1) != pl::Scan::OK || pl::fixed_real(line, 51, 10, 5, r.c2) != pl::Scan::OK)
    return false;
  if (npts < 1) {
    message = "ERROR: npts <= 0";
    return false;
  }
  // Beyond the records' 16 phases the file is refused: its counts would be read into more entries
  // than the count and tick tables hold (a write out of range). A phase count below 1 reads no
  // counts. The points are read block by block, nothing is sized by npts: a count larger than the
  // file holds ends at its end.
  if (nphases > 16) return false;
  r.nphases = static_cast<int>(nphases);
  r.npts_declared = static_cast<int>(npts);
  // Counts: the reflections then the vectors of phases 1..8, each in a field of 5, as the
  // refinement program writes them (16i5); phases 9.. on a second line of n fields of 5 for each
  // and one more of 5 (n = nphases - 8). Read as (8i5,8i3), the vector counts that fall past the
  // eighth field would be taken from the wrong columns of that line and the vector blocks after
  // them read out of step (a plainly wrong reading of the suite's own file).
  const int n8 = std::clamp(r.nphases, 0, 8);
  message = r.nphases <= 8 ? "ERROR: reading nphases <= 8" : "ERROR: reading nphases > 8 (Part 1)";
  if (!in.next(line)) return false;
  std::vector<int> counts;
  for (int m = 0; m < 2 * n8; ++m) {
    long long v = 0;
    if (!pl::fixed_int(line, 1 + 5 * static_cast<std::size_t>(m), 5, v)) return false;
    counts.push_back(static_cast<int>(v));
  }
  r.reflections_per_phase.assign(counts.begin(), counts.begin() + n8);
  r.vectors_per_phase.assign(counts.begin() + n8, counts.end());
  if (r.nphases > 8) {
    message = "ERROR: reading nphases > 8 (Part 2)";
    const int n = r.nphases - 8;
    std::vector<int> more;
    if (!read_block(in, 2 * n + 1, 2 * n + 1, 5, 0, 5, more)) return false;
    r.reflections_per_phase.insert(r.reflections_per_phase.end(), more.begin(), more.begin() + n);
    r.vectors_per_phase.insert(r.vectors_per_phase.end(), more.begin() + n, more.begin() + 2 * n);
  }
  // The reflections are the sum of the counts, none when it is below 1 (a negative count is taken
  // as it stands). A large vector count needs no limit, as the vectors are read before they are
  // sized.
  long long nrefl = 0;
  for (int ic : r.reflections_per_phase) nrefl += ic;
  if (nrefl > KSX_Diffraction_Patterns::Max_Pattern_Points) return false;
  message = "ERROR: reading Yobs values";
  if (!read_block(in, npts, 8, 7, 0, 8, r.yobs)) return false;
  message = "ERROR: reading Ycalc values";
  if (!read_block(in, npts, 8, 7, 0, 8, r.ycalc)) return false;
  std::vector<int> codes, indices(static_cast<std::size_t>(std::max(nrefl, 0LL)), 0);
  std::vector<double> positions;
  message = "ERROR: loading reflection codes";
  if (!read_block(in, nrefl, 8, 10, 0, 10, codes)) return false;
  message = "ERROR: loading angular positions of reflections";
  if (!read_block(in, nrefl, 10, 8, 3, 8, positions)) return false;
  message = "ERROR: reading number of excluded regions";
  std::vector<int> nexcl;
  if (!read_block(in, 1, 1, 8, 0, 8, nexcl)) return false;
  // A negative count, or more regions than the record's 100: refused, as the region arrays would
  // be filled, or later added to, outside their entries (a write out of range).
  if (nexcl[0] < 0 || nexcl[0] > Max_Excluded_Regions) return false;
  r.excluded_declared = nexcl[0];
  message = "ERROR: reading excluded regions";
  for (int e = 0; e < nexcl[0]; ++e) {
    std::vector<double> lim;
    if (!read_block(in, 2, 2, 8, 2, 8, lim)) return false;
    r.excluded.push_back({lim[0], lim[1]});
  }
  long long nvk = 0;
  for (int v : r.vectors_per_phase) nvk += v;
  if (nvk != 0) {
    message = "ERROR: reading propagation vectors";
    for (int count : r.vectors_per_phase)
      for (int j = 0; j < count; ++j) {
        std::vector<double> v;
        if (!read_block(in, 3, 3, 10, 5, 10, v)) return false;
        r.vectors.push_back({v[0], v[1], v[2]});
      }
    message = "ERROR: reading indices of propagation vectors";
    if (!read_block(in, nrefl, 24, 3, 0, 3, indices)) return false;
  }
  message.clear();
  r.reflections.resize(indices.size());
  for (std::size_t j = 0; j < r.reflections.size(); ++j) {
    pl::Prf_Reflection& f = r.reflections[j];
    f.code = codes[j], f.position = positions[j], f.vk = indices[j];
    const long long a = std::llabs(static_cast<long long>(f.code));
    f.h = static_cast<int>((a / 65536) % 256) - 128;
    f.k = static_cast<int>((a / 256) % 256) - 128;
    f.l = static_cast<int>(a % 256) - 128;
    const int g = f.code / (1 << 27);
    f.phase = g >= 0 ? g : 8 - g;
  }
  r.x.resize(r.yobs.size());
  for (std::size_t i = 0; i < r.x.size(); ++i) r.x[i] = r.thmin + static_cast<double>(i) * r.step;
  return true;
}

// The single-crystal list from the line after line 2: every line one reflection, read in free
// format as five reals (the fifth not kept) and h, k, l; a line that does not read so (a blank
// one too, as it counts as a reflection) is refused.
bool read_single_crystal(pl::Line_Source& in, pl::Profile_Result& r, int& failed_at) {
  std::string_view line;
  while (in.next(line)) {
    std::string_view rest = line, item;
    double v[5] = {};
    pl::Prf_Reflection f;
    bool ok = true;
    for (double& x : v) ok = ok && pl::next_item(rest, item) && pl::scan_real(item, x) == pl::Scan::OK;
    for (int* n : {&f.h, &f.k, &f.l}) ok = ok && pl::next_item(rest, item) && pl::scan_int(item, *n);
    if (!ok) {
      failed_at = static_cast<int>(r.x.size()) + 1;
      return false;
    }
    f.position = v[0];
    r.x.push_back(v[0]), r.yobs.push_back(v[1]), r.ycalc.push_back(v[2]), r.sigma.push_back(v[3]);
    r.reflections.push_back(f);
  }
  r.nphases = 1;
  return true;
}

// Whole numbers in free format (items separated by blanks or commas) over as many lines as they
// need, the rest of the last line not read.
bool read_free_integers(pl::Line_Source& in, std::size_t count, std::vector<int>& out) {
  out.clear();
  std::string_view line;
  while (out.size() < count) {
    if (!in.next(line)) return false;
    std::string_view rest = line, item;
    int v = 0;
    while (out.size() < count && pl::next_item(rest, item)) {
      if (!pl::scan_int(item, v)) return false;
      out.push_back(v);
    }
  }
  return true;
}

bool real_field(std::string_view line, std::size_t column, std::size_t width, int decimals, double& value) {
  return pl::fixed_real(line, column, width, decimals, value) == pl::Scan::OK;
}

bool int_field(std::string_view line, std::size_t column, std::size_t width, int& value) {
  long long v = 0;
  if (!pl::fixed_int(line, column, width, v) || v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  return true;
}

// The reflection columns: the position from column pos, the tick integer from column tick, then
// after two separators h, k, l and after two more the propagation-vector number.
bool reflection_fields(std::string_view line, std::size_t pos, std::size_t tick, pl::Prf_Reflection& f) {
  int marker = 0;
  if (!real_field(line, pos, 12, 4, f.position) || !int_field(line, tick, 8, marker) || !int_field(line, tick + 10, 3, f.h) ||
      !int_field(line, tick + 13, 3, f.k) || !int_field(line, tick + 16, 3, f.l) || !int_field(line, tick + 21, 3, f.vk))
    return false;
  f.marker = marker;
  return true;
}

// The current layouts (Prf=+3 and Prf=-3) from their header line on; message set on failure.
bool read_current_layouts(pl::Line_Source& in, std::string_view second, pl::Profile_Result& r, std::string& message) {
  // The header is read from the 200-character line buffer; its items are counted as blanks
  // separate them.
  second = second.substr(0, std::min<std::size_t>(second.size(), 200));
  r.columns = Count_Columns(std::string(second));
  if (r.columns != 7 && r.columns != 8) {
    message = "Error in number of columns";
    return false;
  }
  message = r.columns == 7 ? "Error reading (col=7): nphases,npts,lambda1,lambda2, glb1, ..."
                           : "Error reading (col=8): nphases,npts,lambda1,lambda2, glb1, ...";
  int flag = 0;
  if (!int_field(second, 1, 3, r.nphases) || !int_field(second, 4, 7, r.npts_declared) || !real_field(second, 11, 12, 5, r.lambda1) ||
      !real_field(second, 23, 12, 5, r.lambda2) || !real_field(second, 35, 12, 5, r.zero) || !real_field(second, 47, 12, 5, r.c1) ||
      !real_field(second, 59, 12, 5, r.c2) || (r.columns == 8 && !int_field(second, 71, 5, flag)))
    return false;
  const bool tof = r.columns == 7 ? r.c1 > 10.0 : flag == 1;
  r.x_kind = tof ? pl::X_Kind::Time_Of_Flight : pl::X_Kind::Two_Theta;
  if (r.npts_declared < 1) {
    message = "ERROR Format Special: npts <= 0";
    return false;
  }
  // Beyond the limits of the records (16 phases, 100 regions), or with a negative count of
  // reflections or vectors, the file is refused. A phase count below 1 reads no counts, only the
  // number of excluded regions. The points and reflections are read line by line, nothing is
  // sized by the header: a count larger than the file holds ends at its end.
  if (r.nphases > 16) {
    message = "Error: number of phases out of the range 0 to 16";
    return false;
  }
  message = "Error reading: ic, nvk";
  const int n8 = std::clamp(r.nphases, 0, 8), rest = std::max(r.nphases - 8, 0);
  std::vector<int> first, more;
  if (!read_free_integers(in, 2 * static_cast<std::size_t>(n8) + (rest > 0 ? 0 : 1), first)) return false;
  if (rest > 0 && !read_free_integers(in, 2 * static_cast<std::size_t>(rest) + 1, more)) return false;
  r.reflections_per_phase.assign(first.begin(), first.begin() + n8);
  r.vectors_per_phase.assign(first.begin() + n8, first.begin() + 2 * n8);
  if (rest > 0) {
    r.reflections_per_phase.insert(r.reflections_per_phase.end(), more.begin(), more.begin() + rest);
    r.vectors_per_phase.insert(r.vectors_per_phase.end(), more.begin() + rest, more.begin() + 2 * rest);
  }
  r.excluded_declared = rest > 0 ? more.back() : first.back();
  long long nrefl = 0, nvk = 0;
  for (int p = 0; p < r.nphases; ++p) {
    const int ic = r.reflections_per_phase[static_cast<std::size_t>(p)], nv = r.vectors_per_phase[static_cast<std::size_t>(p)];
    // A negative count would drop lines of the file without a word (a failure reported as
    // success); a large one needs no limit, as the vectors are read before they are sized.
    if (ic < 0 || nv < 0) return false;
    nrefl += ic, nvk += nv;
  }
  if (r.excluded_declared < 0) return false;
  if (r.excluded_declared > Max_Excluded_Regions) {
    message = "Error: number of excluded regions out of the range 0 to 100";
    return false;
  }
  std::string_view line;
  message = "Error reading propagation vectors";
  for (long long j = 0; j < nvk; ++j) {
    std::array<double, 3> v{};
    if (!in.next(line) || !real_field(line, 1, 10, 5, v[0]) || !real_field(line, 11, 10, 5, v[1]) || !real_field(line, 21, 10, 5, v[2]))
      return false;
    r.vectors.push_back(v);
  }
  message = "Error reading excluded regions";
  for (int e = 0; e < r.excluded_declared; ++e) {
    std::array<double, 2> lim{};
    if (!in.next(line) || !real_field(line, 1, 14, 5, lim[0]) || !real_field(line, 15, 14, 5, lim[1])) return false;
    r.excluded.push_back(lim);
  }
  if (!in.next(line)) {
    message = "Error reading headings of columns";
    return false;
  }
  const std::string heading = trim_right(cut(line, 200));
  if (heading.size() != 46 && heading.size() != 52) {
    message = ("Error! Prf is not => Prf=+3 or Prf=-3!\rLine read: " + heading).substr(0, 200);
    return false;
  }
  r.layout = heading.size() == 46 ? pl::Prf_Layout::Columns_Plus3 : pl::Prf_Layout::Columns_Minus3;
  const bool combined = r.layout == pl::Prf_Layout::Columns_Minus3;
  message = combined ? "Error reading profile for Prf=-3" : "Error reading profile for Prf=+3";
  // Prf=-3 holds the reflections on the first points; those beyond the points are not read.
  const long long m = combined ? std::min<long long>(r.npts_declared, nrefl) : 0;
  for (long long i = 0; i < r.npts_declared; ++i) {
    if (!in.next(line) || !pl::column_point(line, r)) return false;
    if (i < m) {
      pl::Prf_Reflection f;
      if (!reflection_fields(line, 50, 63, f)) return false;
      r.reflections.push_back(f);
    }
  }
  message = "Error reading reflections for Prf=+3";
  for (long long j = 0; !combined && j < nrefl; ++j) {
    pl::Prf_Reflection f;
    if (!in.next(line) || !reflection_fields(line, 1, 50, f)) return false;
    r.reflections.push_back(f);
  }
  message.clear();
  return true;
}

void fill_vectors(const pl::Profile_Result& r, Profile_Display_Record& record) {
  int vmax = 0;
  for (int v : r.vectors_per_phase) vmax = std::max(vmax, v);
  record.nkvec = r.vectors_per_phase;
  record.nkvec_max = vmax;
  record.kvec.assign(std::size_t{3} * static_cast<std::size_t>(vmax) * static_cast<std::size_t>(std::max(r.nphases, 1)), 0.0);
  std::size_t n = 0;
  for (int p = 1; p <= r.nphases; ++p)
    for (int j = 1; j <= r.vectors_per_phase[static_cast<std::size_t>(p - 1)] && n < r.vectors.size(); ++j, ++n)
      for (int c = 1; c <= 3; ++c) record.k(c, j, p) = r.vectors[n][static_cast<std::size_t>(c - 1)];
}

// The vector index vk for a label: vk when it names one of its phase's own vectors, of a phase
// among the file's own, else 0. A negative index, or a phase outside them, would read the vector
// table out of range, and one beyond its phase's vectors would show the table's zero padding as
// the reflection's vector (0 0 0), a vector the file does not give (a wrong label).
int own_vector(const pl::Profile_Result& r, int phase, int vk) {
  const int own = phase >= 1 && phase <= r.nphases ? r.vectors_per_phase[static_cast<std::size_t>(phase - 1)] : 0;
  return vk < 0 || vk > own ? 0 : vk;
}

void size_reflections(Profile_Display_Record& record, std::size_t n) {
  record.nrefl = static_cast<int>(n);
  record.refl_code.assign(n, 0), record.refl_kvec.assign(n, 0), record.refl_phase.assign(n, 1);
  record.refl_pos.assign(n, 0.0), record.refl_label.assign(n, "");
}

// The largest intensity outside the excluded regions, and the smallest (of the observed values,
// and of the calculated ones too when with_calc).
void intensity_range(Diffraction_Pattern& pattern, const Profile_Display_Record& record, bool with_calc) {
  double ymax = 0.0, ymin = pattern.y.empty() ? 0.0 : pattern.y[0];
  for (std::size_t i = 0; i < pattern.y.size(); ++i) {
    bool inside = false;
    for (int e = 0; e < record.nexcl && !inside; ++e)
      inside = record.excl_min[static_cast<std::size_t>(e)] <= pattern.x[i] && pattern.x[i] <= record.excl_max[static_cast<std::size_t>(e)];
    if (!inside) ymax = std::max({ymax, pattern.y[i], pattern.ycalc[i]});
    ymin = std::min(ymin, pattern.y[i]);
    if (with_calc) ymin = std::min(ymin, pattern.ycalc[i]);
  }
  pattern.ymax = ymax, pattern.ymin = ymin;
}

// Flags are set for exactly the arrays that hold the points. The standard deviations are not
// read from the file: flagging them as allocated would send a reader of the flag past the end
// of an empty array (a read out of range).
void take_points(const pl::Profile_Result& r, Diffraction_Pattern& pattern, bool background) {
  pattern.npts = static_cast<int>(r.x.size());
  pattern.x = r.x, pattern.y = r.yobs, pattern.ycalc = r.ycalc;
  pattern.bgr = background ? r.background : std::vector<double>(r.x.size(), 0.0);
  pattern.x_allocated = pattern.y_allocated = pattern.ycalc_allocated = pattern.bgr_allocated = true;
  pattern.y_present = pattern.ycalc_present = true;
  pattern.bgr_present = background;
}

// The older block layout: points on the header's step, phases from the packed codes.
// A time-of-flight file (a first abscissa above 180) is corrected by its zero only, not by the
// 2theta form of the shift (a plainly wrong result): its constants are time-of-flight ones, and
// the cosine and sine terms taken of microseconds would move every abscissa by a meaningless
// amount.
// For the same reason the kind is told by the first abscissa less its zero: the 2theta form, taken
// of those constants, can bring a time-of-flight file's first point below 180 (a first time of
// 1500 with dtt1 = 5000 goes to about -2830), and the file would be shown as 2theta with every
// abscissa moved by thousands. A 2theta file starts below 180 degrees either way.
void blocks(const pl::Profile_Result& r, Diffraction_Pattern& pattern, Profile_Display_Record& record) {
  const bool tof = r.thmin - r.zero > 180.0;
  auto corrected = [&](double x) { return tof ? x - r.zero : x - Prf_Shift(x, r.zero, r.c1, r.c2); };
  pattern.xmin = r.thmin, pattern.xmax = r.thmax;
  pattern.wavelength1 = r.lambda1, pattern.wavelength2 = r.lambda2;
  take_points(r, pattern, false);
  pattern.bgr_present = true;
  for (double& x : pattern.x) x = corrected(x);
  record.nexcl = static_cast<int>(r.excluded.size());
  for (std::size_t e = 0; e < r.excluded.size(); ++e)
    record.excl_min[e] = corrected(r.excluded[e][0]), record.excl_max[e] = corrected(r.excluded[e][1]);
  fill_vectors(r, record);
  size_reflections(record, r.reflections.size());
  // The count is the sum of the phases' counts as the file gives them, also when it is below 1
  // (no reflection lists are made then).
  record.nrefl = std::accumulate(r.reflections_per_phase.begin(), r.reflections_per_phase.end(), 0);
  for (std::size_t j = 0; j < r.reflections.size(); ++j) {
    const pl::Prf_Reflection& f = r.reflections[j];
    record.refl_code[j] = f.code;
    record.refl_pos[j] = f.position;
    // The phase as its code gives it, also one outside the file's phases (a phase part of 0, a
    // foreign code); the vector index as the file gives it, the label showing only a vector of
    // its phase's own.
    record.refl_phase[j] = f.phase;
    record.refl_kvec[j] = f.vk;
    record.refl_label[j] = reflection_label(record, f.h, f.k, f.l, f.phase, own_vector(r, f.phase, f.vk));
  }
  intensity_range(pattern, record, false);
  pattern.scat_var = tof ? "TOF" : "2theta";
}

// The column layouts: points with their background, reflections with their tick levels.
void columns(const pl::Profile_Result& r, Diffraction_Pattern& pattern, Profile_Display_Record& record) {
  // Only the flag 1 of the header makes a time-of-flight profile; 0 and 2 are 2theta profiles.
  const bool tof = r.x_kind == pl::X_Kind::Time_Of_Flight;
  pattern.scat_var = tof ? "TOF" : "2theta";
  pattern.wavelength1 = tof ? r.c1 : r.lambda1;
  pattern.wavelength2 = tof ? r.c2 : r.lambda2;
  auto corrected = [&](double x) { return tof ? x - r.zero : x - Prf_Shift(x, r.zero, r.c1, r.c2); };
  take_points(r, pattern, true);
  for (double& x : pattern.x) x = corrected(x);
  fill_vectors(r, record);
  record.nexcl = static_cast<int>(r.excluded.size());
  for (std::size_t e = 0; e < r.excluded.size(); ++e)
    record.excl_min[e] = corrected(r.excluded[e][0]), record.excl_max[e] = corrected(r.excluded[e][1]);
  size_reflections(record, r.reflections.size());
  double ym = pattern.y.empty() ? 0.0 : std::max(pattern.y[0], pattern.ycalc[0]);
  for (std::size_t i = 0; i < pattern.y.size(); ++i) ym = std::max({ym, pattern.y[i], pattern.ycalc[i]});
  // The tick step is truncated toward zero but kept as a real: an intensity such as 1e30 gives a
  // step that no integer holds, and converted into one it is undefined behaviour. A step an
  // integer holds is exact as a real, and one beyond them equals no tick integer.
  const double T = std::trunc(ym * 0.0625);
  for (std::size_t j = 0; j < r.reflections.size(); ++j) {
    const pl::Prf_Reflection& f = r.reflections[j];
    record.refl_pos[j] = corrected(f.position);
    int phase = 0;
    for (int p = 1; p <= r.nphases && phase == 0; ++p)
      if (-static_cast<double>(p - 1) * T == static_cast<double>(f.marker)) phase = p;
    if (phase == 0) phase = 1;  // a tick level that no phase has: the reflection counts to phase 1
    record.refl_phase[j] = phase;
    const int kv = own_vector(r, phase, f.vk);
    record.refl_kvec[j] = kv;
    record.refl_label[j] = reflection_label(record, f.h, f.k, f.l, phase, kv);
    record.refl_code[j] = packed_code(phase, f.h, f.k, f.l);
  }
  pattern.xmin = pattern.x.front();
  pattern.xmax = pattern.x.back();
  intensity_range(pattern, record, true);
}

// The single-crystal list: one point per reflection, x = sin(theta)/lambda.
void single_crystal(const pl::Profile_Result& r, Diffraction_Pattern& pattern, Profile_Display_Record& record) {
  const std::size_t n = r.x.size();
  pattern.npts = static_cast<int>(n);
  pattern.x = r.x, pattern.y = r.yobs, pattern.ycalc = r.ycalc, pattern.sigma = r.sigma;
  // Flags for exactly the four arrays made: the background and the point status are not made,
  // and flagged as allocated either would send a reader of the flag past the end of an empty
  // array (a read out of range).
  pattern.x_allocated = pattern.y_allocated = pattern.ycalc_allocated = pattern.sigma_allocated = true;
  record.nphases = 1;
  size_reflections(record, n);
  for (std::size_t i = 0; i < n; ++i) {
    const pl::Prf_Reflection& f = r.reflections[i];
    record.refl_pos[i] = f.position;
    record.refl_label[i] = reflection_label(record, f.h, f.k, f.l, 1, 0);
    record.refl_code[i] = packed_code(1, f.h, f.k, f.l);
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
}

}  // namespace

double Prf_Shift(double x, double zero, double c1, double c2, std::optional<bool> tof) {
  if (tof) return 0.0;
  // The sine coefficient is the refinement's transparency term, which goes with sin(2theta), as
  // the refinement program shifts its positions: taken with sin(theta) the corrected abscissae
  // would leave the reflection positions (a plainly wrong result).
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

void Read_PRF_File(Graviel2006_Job& G, const std::string& filename, Diffraction_Pattern& pattern, Profile_Display_Record& record,
                   bool& error, std::string& message) {
  Init_Pattern(pattern);
  Init_Profile_Record(record);
  error = true;
  const std::string name = trim_right(filename);
  pl::Buffer_Source source;
  if (!load_pattern_file(name, source, message)) return;
  // Name and folder are kept whole, not cut to 250 characters: the check that no output is
  // written over a file of the session joins them, and a profile in a longer folder would not
  // be found there, so an export could be written over that input (damage).
  const auto sep = name.rfind(G.Config.PathSep);
  if (sep != std::string::npos && sep >= 1) {
    record.directory = name.substr(0, sep);
    record.file_name = name.substr(sep + 1);
  } else {
    record.file_name = name;
  }
  record.kind = "PRF";
  std::string_view line;
  if (!source.next(line)) {
    message = "ERROR: Reading line 1";
    return;
  }
  // A first line that begins with "IGOR" is a file for another program, not a profile.
  if (line.substr(0, 4) == "IGOR") {
    message = "ERROR: file type IGOR";
    return;
  }
  // Without its trailing blanks; a leading blank (the refinement program's title after COMM) stays.
  pattern.title = trim_right(cut(line, 200)).substr(0, 180);
  if (!source.next(line)) {
    message = "ERROR: Reading line 2";
    return;
  }
  pl::Profile_Result r;
  const std::string_view start = line.substr(0, 4);
  int failed_at = 0;
  if (start == "3111") {
    r.layout = pl::Prf_Layout::Blocks;
    if (!read_older_layout(source, r, message)) return;
  } else if (start == " Sin") {
    r.layout = pl::Prf_Layout::Single_Crystal;
    if (!read_single_crystal(source, r, failed_at)) {
      message = ("ERROR: reading reflection " + std::to_string(failed_at) + " of the single-crystal file " + record.file_name)
                    .substr(0, 200);
      return;
    }
  } else {
    const std::string second(line);
    if (!read_current_layouts(source, second, r, message)) return;
  }
  record.nphases = r.nphases;
  switch (r.layout) {
    case pl::Prf_Layout::Blocks: blocks(r, pattern, record); break;
    case pl::Prf_Layout::Single_Crystal: single_crystal(r, pattern, record); break;
    default: columns(r, pattern, record); break;
  }
  error = false;
}

void Open_Prf_File(Graviel2006_Job& G, const std::string& filename) {
  // The name is kept whole, not cut to 250 characters: a longer name cut would read the file its
  // first 250 characters name, where one exists, in place of the one chosen, and show it as
  // loaded without a word (a failure reported as success).
  std::string name = trim_right(filename);
  // A name handed over with two closing NULs: the part before them.
  if (const auto nul = name.find('\0'); nul != std::string::npos && nul + 2 == name.size()) name.resize(nul);
  if (name.find('\0') != std::string::npos) {
    Show_Error_Box("Trying to select more than one file!");
    return;
  }
  if (G.Store.nperfiles + 1 > MaxProfiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  ++G.Store.nperfiles;
  bool error = true;
  std::string message;
  Profile_Slot& slot = Slot(G, G.Store.nperfiles);
  Read_PRF_File(G, name, slot.pattern, slot.display, error, message);
  if (error) {
    Show_Error_Box(message);
    --G.Store.nperfiles;
    return;
  }
  // The x-space follows the new file only when no other profile stays beside it. With others
  // in the store the file joins their x-space as every reader's profile does (converted, or
  // refused): taking its own, the plot would label the others with units they are not in, and a
  // later change of x-space would convert them from those (a plainly wrong plot).
  bool others = false;
  for (int i = 1; i < G.Store.nperfiles; ++i)
    if (!(G.Store.ProfilePRFloaded && i == G.Store.ProfilePRFactive)) others = true;
  if (others) {
    bool refused = true;
    std::string why;
    Convert_Xspace(G, Slot(G, G.Store.nperfiles).pattern, Slot(G, G.Store.nperfiles).display, refused, why);
    if (refused) {
      Show_Error_Box(trim(why));
      --G.Store.nperfiles;
      return;
    }
  }
  if (G.Store.ProfilePRFloaded) {
    if (G.Store.ProfilePRFactive == 0) Fault("Fault /lgrav_io_files/Open_Prf_File/37");
    const std::string text = "The main window contain a PRF profile:\r\r" +
                             trim_right(Slot(G, G.Store.ProfilePRFactive).display.file_name) + "\r\rDo you want overwrite this profile?";
    // The new file's x-space is taken only on Yes: on No the earlier profile stays, and labelled
    // with the new file's space it would be shown in units it is not in (a plainly wrong plot).
    if (Ask_Yes_No(text, "Warning")) {
      if (!others) Set_Xspace_Labels(G, Slot(G, G.Store.nperfiles).pattern.scat_var);
      Slot(G, G.Store.ProfilePRFactive) = Slot(G, G.Store.nperfiles);
    }
    --G.Store.nperfiles;
  } else if (!others) {
    Set_Xspace_Labels(G, Slot(G, G.Store.nperfiles).pattern.scat_var);
  }
  Add_Recent_File(G, name);
  Update_Recent_Files(G);
  G.Store.ProfilePRFloaded = true;
}

}  // namespace graviel2006
