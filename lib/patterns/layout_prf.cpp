// The parser of the profile result files (.prf) in all their layouts.
#include <algorithm>
#include <cmath>

#include "patterns/ksx_layout_prf.h"
#include "text/fixed_format.h"

namespace KSX_Pattern_Layouts {
namespace {

bool stop(Profile_Result& r, Failure_Code code, int line, std::string key, std::string detail = {}) {
  return fail(r.failure, code, line, std::move(key), std::move(detail));
}

// A fixed real field Fw.d that must hold a finite number (a blank field is 0; a field without a
// point has its last d digits as decimals).
bool real_at(std::string_view line, std::size_t column, std::size_t width, int decimals, double& value) {
  return fixed_real(line, column, width, decimals, value) == Scan::OK;
}

bool int_at(std::string_view line, std::size_t column, std::size_t width, int& value) {
  long long v = 0;
  if (!fixed_int(line, column, width, v) || v < -2147483647LL || v > 2147483647LL) return false;
  value = static_cast<int>(v);
  return true;
}

// Integer items in free format over as many lines as they need; the rest of the last line is
// dropped. An item that is no integer (a count written as a real among them) does not read.
bool free_counts(Line_Source& in, std::size_t count, std::vector<int>& out, Profile_Result& r, const char* key) {
  out.clear();
  std::string_view line;
  while (out.size() < count) {
    if (!in.next(line)) return stop(r, Failure_Code::End_Of_File, in.line_number(), key);
    std::string_view rest = line, item;
    while (out.size() < count && next_item(rest, item)) {
      int v = 0;
      if (!scan_int(item, v) || v < -1000000000 || v > 1000000000)
        return stop(r, Failure_Code::Bad_Value, in.line_number(), key, std::string(item));
      out.push_back(v);
    }
  }
  return true;
}

template <class T>
Block_Read block_of(Line_Source& in, long long count, int per_line, std::size_t width, int decimals, std::size_t stride,
                    std::vector<T>& out) {
  out.clear();
  std::string_view line;
  do {
    if (!in.next(line)) return Block_Read::Ended;
    for (int c = 0; c < per_line && static_cast<long long>(out.size()) < count; ++c) {
      const std::size_t col = 1 + static_cast<std::size_t>(c) * stride;
      T v{};
      bool ok;
      if constexpr (std::is_same_v<T, int>) {
        ok = int_at(line, col, width, v);
      } else {
        ok = real_at(line, col, width, decimals, v);
      }
      if (!ok) return Block_Read::Bad_Field;
      out.push_back(v);
    }
  } while (static_cast<long long>(out.size()) < count);
  return Block_Read::Whole;
}

// The same block, a failure stopping the reading under key.
template <class T>
bool fixed_block(Line_Source& in, int count, int per_line, std::size_t width, int decimals, std::size_t stride,
                 std::vector<T>& out, Profile_Result& r, const char* key) {
  switch (block_of(in, count, per_line, width, decimals, stride, out)) {
    case Block_Read::Whole: return true;
    case Block_Read::Ended: return stop(r, Failure_Code::End_Of_File, in.line_number(), key);
    case Block_Read::Bad_Field: break;
  }
  return stop(r, Failure_Code::Bad_Value, in.line_number(), key);
}

bool read_vectors(Line_Source& in, Profile_Result& r, bool as_text) {
  std::string_view line;
  for (int p = 0; p < r.nphases; ++p)
    for (int j = 0; j < r.vectors_per_phase[static_cast<std::size_t>(p)]; ++j) {
      if (!in.next(line)) return stop(r, Failure_Code::End_Of_File, in.line_number(), "vectors");
      std::array<double, 3> v{};
      for (std::size_t c = 0; c < 3; ++c)
        if (!real_at(line, 1 + 10 * c, 10, 0, v[c])) {
          if (!as_text) return stop(r, Failure_Code::Bad_Value, in.line_number(), "vectors");
          v = {0.0, 0.0, 0.0};
          break;
        }
      r.vectors.push_back(v);
      r.vector_lines.emplace_back(line);
    }
  return true;
}

int total(const std::vector<int>& v) {
  long long t = 0;
  for (int n : v) t += n;
  return static_cast<int>(std::min<long long>(t, 2000000000LL));
}

// Counts of reflections and vectors per phase, then (when with_excluded) the excluded-region count
// (with excluded_as_read also below 0: no region is then read). A negative reflection or vector
// count is a fault: summed with the others it would take the vector lines and the data lines out
// of step with the file, and they would be misread.
bool read_phase_counts(Line_Source& in, Profile_Result& r, bool with_excluded, bool excluded_as_read = false) {
  const int n8 = std::min(r.nphases, 8);
  std::vector<int> first, second;
  const std::size_t tail = with_excluded ? 1 : 0;
  if (!free_counts(in, 2 * static_cast<std::size_t>(n8) + (r.nphases > 8 ? 0 : tail), first, r, "counts")) return false;
  if (r.nphases > 8 &&
      !free_counts(in, 2 * static_cast<std::size_t>(r.nphases - 8) + tail, second, r, "counts"))
    return false;
  r.reflections_per_phase.assign(static_cast<std::size_t>(r.nphases), 0);
  r.vectors_per_phase.assign(static_cast<std::size_t>(r.nphases), 0);
  for (int p = 0; p < n8; ++p) {
    r.reflections_per_phase[static_cast<std::size_t>(p)] = first[static_cast<std::size_t>(p)];
    r.vectors_per_phase[static_cast<std::size_t>(p)] = first[static_cast<std::size_t>(n8 + p)];
  }
  const int m = r.nphases - 8;
  for (int p = 0; p < m; ++p) {
    r.reflections_per_phase[static_cast<std::size_t>(8 + p)] = second[static_cast<std::size_t>(p)];
    r.vectors_per_phase[static_cast<std::size_t>(8 + p)] = second[static_cast<std::size_t>(m + p)];
  }
  if (with_excluded) r.excluded_declared = r.nphases > 8 ? second.back() : first.back();
  for (int p = 0; p < r.nphases; ++p)
    if (r.reflections_per_phase[static_cast<std::size_t>(p)] < 0 || r.vectors_per_phase[static_cast<std::size_t>(p)] < 0)
      return stop(r, Failure_Code::Bad_Value, in.line_number(), "counts");
  if (r.excluded_declared < 0 && !excluded_as_read) return stop(r, Failure_Code::Bad_Value, in.line_number(), "counts");
  return true;
}

// Fixed-column counts of the block layout: I5 fields, phases 1..8 on one line (their reflections
// then their vectors), phases 9.. on a second. A negative count is a fault: summed with the
// others it would take the lists of codes, positions and vectors out of step with their lines,
// and they would be misread.
bool read_block_counts(Line_Source& in, Profile_Result& r) {
  r.reflections_per_phase.assign(static_cast<std::size_t>(r.nphases), 0);
  r.vectors_per_phase.assign(static_cast<std::size_t>(r.nphases), 0);
  std::string_view line;
  for (int from = 0; from < std::max(r.nphases, 1); from += 8) {
    if (!in.next(line)) return stop(r, Failure_Code::End_Of_File, in.line_number(), "counts");
    const int n = std::min(r.nphases - from, 8);
    for (int k = 0; k < n; ++k) {
      int& refl = r.reflections_per_phase[static_cast<std::size_t>(from + k)];
      int& vk = r.vectors_per_phase[static_cast<std::size_t>(from + k)];
      if (!int_at(line, 1 + 5 * static_cast<std::size_t>(k), 5, refl) ||
          !int_at(line, 1 + 5 * static_cast<std::size_t>(n + k), 5, vk) || refl < 0 || vk < 0)
        return stop(r, Failure_Code::Bad_Value, in.line_number(), "counts");
    }
  }
  return true;
}

void blocks(Line_Source& in, Profile_Result& r, const Prf_Options& options) {
  r.layout = Prf_Layout::Blocks;
  std::string_view line;
  if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "header");
  int ivers = 0, code = 0;
  if (!real_at(line, 1, 8, 3, r.thmax) || !real_at(line, 9, 8, 3, r.thmin) || !real_at(line, 17, 8, 6, r.step) ||
      !int_at(line, 25, 8, ivers) || !int_at(line, 33, 8, code))
    return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "header");
  r.x_code_given = !trimmed(line.size() > 32 ? line.substr(32, 8) : std::string_view{}).empty();
  r.x_kind = code == 1 ? X_Kind::Time_Of_Flight : code == 2 ? X_Kind::Energy : X_Kind::Two_Theta;
  if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "line 2");
  if (!int_at(line, 1, 3, r.nphases) || !int_at(line, 4, 7, r.npts_declared) || !real_at(line, 11, 10, 5, r.lambda1) ||
      !real_at(line, 21, 10, 5, r.lambda2) || !real_at(line, 31, 10, 5, r.zero) || !real_at(line, 41, 10, 5, r.c1) ||
      !real_at(line, 51, 10, 5, r.c2))
    return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "line 2");
  if (r.nphases < 0 || r.nphases > 16) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "phases");
  // A profile of no point is refused: the difference curve and the tick rows would be placed
  // from no value (lowest and highest left at their starting values: garbage heights).
  if (r.npts_declared < 1) return (void)stop(r, Failure_Code::Too_Few_Points, in.line_number(), "npts");
  // An end of file before the reflections are whole fails also with end_keeps_values: the points
  // and ticks not read would be counted though the file does not hold them.
  if (!read_block_counts(in, r)) return;
  const int nrefl = total(r.reflections_per_phase);
  if (!fixed_block(in, r.npts_declared, 8, 7, 0, 8, r.yobs, r, "observed")) return;
  if (!fixed_block(in, r.npts_declared, 8, 7, 0, 8, r.ycalc, r, "calculated")) return;
  // Codes: eight a line in fields of 10, or of 12 when a code fills ten columns: read as items,
  // and a line whose codes run together by its fields of 10.
  std::vector<int> codes;
  do {
    if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "codes");
    const std::size_t before = codes.size();
    std::string_view rest = line, item;
    bool items = !options.codes_by_fields;
    while (items && static_cast<int>(codes.size()) < nrefl && next_item(rest, item)) {
      int v = 0;
      items = scan_int(item, v);
      if (items) codes.push_back(v);
    }
    if (!items || options.codes_by_fields) {
      codes.resize(before);
      for (std::size_t c = 0; c < 8 && static_cast<int>(codes.size()) < nrefl; ++c) {
        int v = 0;
        if (!int_at(line, 1 + 10 * c, 10, v)) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "codes");
        codes.push_back(v);
      }
    }
  } while (static_cast<int>(codes.size()) < nrefl);
  std::vector<double> positions;
  if (!fixed_block(in, nrefl, 10, 8, 3, 8, positions, r, "positions")) return;
  // The points and reflections are whole: with end_keeps_values an end of file in the lists
  // after them ends the reading with what was read.
  auto ended = [&](const char* key) {
    if (!options.end_keeps_values || r.failure.code != Failure_Code::End_Of_File) return false;
    r.failure = {};
    r.ended_in = key;
    r.ended_at = in.line_number();
    return true;
  };
  std::vector<int> indices(static_cast<std::size_t>(nrefl), 0);
  r.vector_indices_read = nrefl;
  if (!in.next(line)) {
    stop(r, Failure_Code::End_Of_File, in.line_number(), "excluded count");
    if (!ended("excluded count")) return;
  } else {
    if (!int_at(line, 1, 8, r.excluded_declared) || (r.excluded_declared < 0 && !options.excluded_count_as_read))
      return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "excluded count");
    for (int e = 0; e < r.excluded_declared; ++e) {
      std::array<double, 2> lim{};
      if (!in.next(line)) {
        stop(r, Failure_Code::End_Of_File, in.line_number(), "excluded");
        if (!ended("excluded")) return;
        break;
      }
      if (!real_at(line, 1, 8, 2, lim[0]) || !real_at(line, 9, 8, 2, lim[1]))
        return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "excluded");
      r.excluded.push_back(lim);
    }
  }
  if (total(r.vectors_per_phase) != 0) {
    r.vector_indices_read = 0;
    if (r.ended_in.empty() && !read_vectors(in, r, options.vectors_as_text) && !ended("vectors")) return;
    if (r.ended_in.empty()) {
      const bool whole = fixed_block(in, nrefl, 24, 3, 0, 3, indices, r, "vector indices");
      if (!whole && !ended("vector indices")) return;
      r.vector_indices_read = static_cast<int>(indices.size());
      indices.resize(static_cast<std::size_t>(nrefl), 0);
    }
  }
  r.reflections.resize(static_cast<std::size_t>(nrefl));
  for (std::size_t j = 0; j < r.reflections.size(); ++j) {
    Prf_Reflection& f = r.reflections[j];
    f.code = codes[j];
    f.position = positions[j];
    f.vk = indices[j];
    const long a = std::labs(static_cast<long>(f.code));
    f.h = static_cast<int>((a / 65536) % 256) - 128;
    f.k = static_cast<int>((a / 256) % 256) - 128;
    f.l = static_cast<int>(a % 256) - 128;
    f.wave = static_cast<int>((a / (1L << 24)) % 8);
    const long q = f.code / (1L << 27);
    f.phase = q >= 0 ? static_cast<int>(q) : static_cast<int>(8 - q);
  }
  r.x.resize(r.yobs.size());
  for (std::size_t i = 0; i < r.x.size(); ++i) r.x[i] = r.thmin + static_cast<double>(i) * r.step;
}

// The reflection fields of a line: position F12.4, tick height F8.0, then after "(" three I3 and
// after ")" the vector index I3 and, with_wave (+3 layout), the wavelength component I3.
bool column_reflection(std::string_view line, std::size_t pos_col, std::size_t marker_col, bool with_wave,
                       Prf_Reflection& f) {
  return real_at(line, pos_col, 12, 4, f.position) && real_at(line, marker_col, 8, 0, f.marker) &&
         int_at(line, marker_col + 10, 3, f.h) && int_at(line, marker_col + 13, 3, f.k) &&
         int_at(line, marker_col + 16, 3, f.l) && int_at(line, marker_col + 21, 3, f.vk) &&
         (!with_wave || int_at(line, marker_col + 24, 3, f.wave));
}

void columns(std::string_view second, Line_Source& in, Profile_Result& r, const Prf_Options& options) {
  std::size_t items = 0;
  {
    std::string_view rest = second, item;
    while (next_item(rest, item)) ++items;
  }
  r.columns = static_cast<int>(items);
  if (items != 7 && items != 8) return (void)stop(r, Failure_Code::Bad_Layout, in.line_number(), "line 2");
  int flag = 0;
  if (!int_at(second, 1, 3, r.nphases) || !int_at(second, 4, 7, r.npts_declared) ||
      !real_at(second, 11, 12, 5, r.lambda1) || !real_at(second, 23, 12, 5, r.lambda2) ||
      !real_at(second, 35, 12, 5, r.zero) || !real_at(second, 47, 12, 5, r.c1) || !real_at(second, 59, 12, 5, r.c2) ||
      (items == 8 && !int_at(second, 71, 5, flag)))
    return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "line 2");
  if (items == 8) {
    r.x_code_given = true;
    r.x_kind = flag == 1 ? X_Kind::Time_Of_Flight : flag == 2 ? X_Kind::Energy : flag == 0 ? X_Kind::Two_Theta : X_Kind::Other;
  } else {
    r.x_kind = r.c1 > 10.0 ? X_Kind::Time_Of_Flight : X_Kind::Two_Theta;
  }
  // A profile of no point is refused (as in the block layout).
  if (r.npts_declared < 1) return (void)stop(r, Failure_Code::Too_Few_Points, in.line_number(), "npts");
  if (r.nphases < 0 || r.nphases > 16) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "phases");
  // An end of file before the data lines fails also with end_keeps_values: the reading would go
  // on to count points and reflections that the file does not hold.
  if (!read_phase_counts(in, r, true, options.excluded_count_as_read)) return;
  if (!read_vectors(in, r, options.vectors_as_text)) return;
  std::string_view line;
  for (int e = 0; e < r.excluded_declared; ++e) {
    if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "excluded");
    std::array<double, 2> lim{};
    if (!real_at(line, 1, 14, 5, lim[0]) || !real_at(line, 15, 14, 5, lim[1]))
      return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "excluded");
    r.excluded.push_back(lim);
  }
  if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "heading");
  const std::size_t length = fixfmt::trim_right(line).size();
  if (length != 46 && length != 52)
    return (void)stop(r, Failure_Code::Bad_Layout, in.line_number(), "heading", std::string(line.substr(0, length)));
  r.layout = length == 46 ? Prf_Layout::Columns_Plus3 : Prf_Layout::Columns_Minus3;
  const int nrefl = total(r.reflections_per_phase);
  const int npts = r.npts_declared;
  const int combined = r.layout == Prf_Layout::Columns_Minus3 ? std::min(npts, nrefl) : 0;
  for (int i = 0; i < npts; ++i) {
    if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "points");
    if (!column_point(line, r)) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "points");
    if (i < combined) {
      Prf_Reflection f;
      if (!column_reflection(line, 50, 63, false, f)) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "points");
      r.reflections.push_back(f);
    }
  }
  // The -3 layout holds no reflections beyond its points.
  if (r.layout == Prf_Layout::Columns_Plus3)
    for (int j = 0; j < nrefl; ++j) {
      if (!in.next(line)) return (void)stop(r, Failure_Code::End_Of_File, in.line_number(), "reflections");
      Prf_Reflection f;
      if (!column_reflection(line, 1, 50, true, f)) return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "reflections");
      r.reflections.push_back(f);
    }
}

// One reflection a line: sin(theta)/lambda, observed, calculated, sigma and difference/sigma in
// fields of 12, h, k, l in fields of 4, then the vector index and a free text. The values are
// read as items; a line whose fields run together is read by its columns.
bool crystal_items(std::string_view line, double (&v)[5], Prf_Reflection& f) {
  std::string_view rest = line, item;
  for (double& x : v)
    if (!next_item(rest, item) || scan_real(item, x) != Scan::OK) return false;
  for (int* n : {&f.h, &f.k, &f.l})
    if (!next_item(rest, item) || !scan_int(item, *n)) return false;
  if (next_item(rest, item) && !scan_int(item, f.vk)) f.vk = 0;
  return true;
}

bool crystal_columns(std::string_view line, double (&v)[5], Prf_Reflection& f) {
  if (line.size() < 72) return false;
  for (std::size_t c = 0; c < 5; ++c)
    if (fixed_real(line, 1 + 12 * c, 12, c == 0 ? 5 : 2, v[c]) != Scan::OK) return false;
  if (!int_at(line, 61, 4, f.h) || !int_at(line, 65, 4, f.k) || !int_at(line, 69, 4, f.l)) return false;
  if (!int_at(line, 73, 5, f.vk)) f.vk = 0;
  return true;
}

void single_crystal(Line_Source& in, Profile_Result& r) {
  r.layout = Prf_Layout::Single_Crystal;
  r.nphases = 1;
  std::string_view line;
  while (in.next(line)) {
    // A blank line is no reflection: read by its columns it would add a point at 0 with the
    // indices 0 0 0, which the file does not hold (a plainly wrong result).
    if (trimmed(line).empty()) continue;
    double v[5] = {};
    Prf_Reflection f;
    if (!crystal_items(line, v, f) && !crystal_columns(line, v, f))
      return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "reflection");
    f.position = v[0];
    f.text = line.size() > 72 ? std::string(line.substr(72, 64)) : std::string();
    f.phase = 1;
    r.x.push_back(v[0]), r.yobs.push_back(v[1]), r.ycalc.push_back(v[2]), r.sigma.push_back(v[3]);
    r.reflections.push_back(std::move(f));
  }
}

// The number written from column col on (the phase of "WAVES     Phase3, tik3", the region of
// "WAVES Excrg2, excl2"); 0 when none.
int number_at(std::string_view line, std::size_t col) {
  int n = 0;
  for (std::size_t c = col - 1; c < line.size() && line[c] >= '0' && line[c] <= '9' && n < 100000; ++c)
    n = 10 * n + (line[c] - '0');
  return n;
}

void igor(Line_Source& in, Profile_Result& r) {
  r.layout = Prf_Layout::Igor_Waves;
  std::string_view line;
  // After a WAVES line: its BEGIN line (a missing one is noted and that line is dropped). The
  // name of a failure there is the WAVES line's.
  auto begin = [&](const char* waves) {
    r.igor_blocks.emplace_back();
    if (!in.next(line)) return stop(r, Failure_Code::End_Of_File, in.line_number(), waves);
    if (line.substr(0, 5) != "BEGIN") {
      if (r.missing_begin_line == 0) r.missing_begin_line = in.line_number();
      r.igor_blocks.back().missing_begin = true;
    }
    return true;
  };
  // The value lines of a block up to END (or the end of the file), one point or tick a line. A
  // blank line is skipped and a line short of its values fails: read as a line of values, either
  // would give a point the file does not hold, its missing values those of the line before.
  auto values = [&](std::size_t n, const char* key, auto&& take) {
    while (in.next(line)) {
      if (line.substr(0, 3) == "END") return true;
      if (trimmed(line).empty()) continue;
      double v[4] = {};
      if (scan_reals(line, std::span<double>(v, n)).count != n)
        return stop(r, Failure_Code::Bad_Value, in.line_number(), key);
      take(v);
    }
    return true;
  };
  while (in.next(line)) {
    const bool obs_2t = line.starts_with("WAVES     TwoTheta,       Iobs,   Icalc,  Diff");
    const bool obs_tof = line.starts_with("WAVES     TOF,       Iobs,   Icalc,  Diff");
    const bool calc_2t = line.starts_with("WAVES     TwoTheta,       Icalc");
    const bool calc_tof = line.starts_with("WAVES     TOF,       Icalc");
    if (obs_2t || obs_tof || calc_2t || calc_tof) {
      const bool both = obs_2t || obs_tof;
      r.observed = both;
      r.x_kind = obs_tof || calc_tof ? X_Kind::Time_Of_Flight : X_Kind::Two_Theta;
      r.x.clear(), r.yobs.clear(), r.ycalc.clear();
      if (!begin(both ? "WAVES     TwoTheta,       Iobs,   Icalc,  Diff" : "WAVES     TwoTheta,       Icalc")) return;
      // x, observed, calculated and their difference (not kept); x and calculated.
      if (!values(both ? 4 : 2, both ? "X Yobs Ycalc Ydiff" : "X Y", [&](const double* v) {
            r.x.push_back(v[0]);
            r.yobs.push_back(v[1]);
            r.ycalc.push_back(both ? v[2] : v[1]);
            ++r.igor_blocks.back().points;
          }))
        return;
    } else if (line.starts_with("WAVES     Phase")) {
      const int phase = number_at(line, 16);
      ++r.nphases;
      if (!begin("WAVES     Phase")) return;
      if (!values(2, "X_ref    Ydiff", [&](const double* v) {
            Prf_Reflection f;
            f.position = v[0];
            f.phase = phase;
            f.marker = v[1];
            r.reflections.push_back(f);
          }))
        return;
    } else if (line.starts_with("WAVES Excrg")) {
      const int region = number_at(line, 12);
      if (!begin("WAVES Excrg")) return;
      // Each limit with a value that is not kept, a line each; a line short of them fails (the
      // region would take a limit the file does not give).
      double lo[2] = {}, hi[2] = {};
      if (!in.next(line) || scan_reals(line, lo).count != 2)
        return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "ALOW Ydiff");
      if (!in.next(line) || scan_reals(line, hi).count != 2)
        return (void)stop(r, Failure_Code::Bad_Value, in.line_number(), "AHIGH Ydiff");
      if (region >= 1) {
        if (static_cast<std::size_t>(region) > r.excluded.size()) r.excluded.resize(static_cast<std::size_t>(region), {0.0, 0.0});
        r.excluded[static_cast<std::size_t>(region - 1)] = {std::min(lo[0], hi[0]), std::max(lo[0], hi[0])};
        ++r.excluded_declared;
      }
    } else if (!line.empty() && line[0] == 'X') {
      r.igor_closed = true;
      break;
    }
  }
  if (r.x.empty() && !r.failure) stop(r, Failure_Code::Too_Few_Points, in.line_number(), "IGOR");
}

}  // namespace

// A point line of the column layouts: x F12.4, then observed, calculated, difference (not kept)
// and background, each F8 after a one-character separator.
bool column_point(std::string_view line, Profile_Result& r) {
  double x = 0, yo = 0, yc = 0, d = 0, b = 0;
  if (!real_at(line, 1, 12, 4, x) || !real_at(line, 14, 8, 0, yo) || !real_at(line, 23, 8, 0, yc) ||
      !real_at(line, 32, 8, 0, d) || !real_at(line, 41, 8, 0, b))
    return false;
  r.x.push_back(x), r.yobs.push_back(yo), r.ycalc.push_back(yc), r.background.push_back(b);
  return true;
}

Block_Read read_fixed_block(Line_Source& in, long long count, int per_line, std::size_t width, int decimals,
                            std::size_t stride, std::vector<int>& out) {
  return block_of(in, count, per_line, width, decimals, stride, out);
}

Block_Read read_fixed_block(Line_Source& in, long long count, int per_line, std::size_t width, int decimals,
                            std::size_t stride, std::vector<double>& out) {
  return block_of(in, count, per_line, width, decimals, stride, out);
}

Profile_Result read_profile_result(Line_Source& in) { return read_profile_result(in, Prf_Options{}); }

Profile_Result read_profile_result(Line_Source& in, std::string_view single_crystal_start) {
  return read_profile_result(in, Prf_Options{.single_crystal_start = single_crystal_start});
}

Profile_Result read_profile_result(Line_Source& in, const Prf_Options& options) {
  Profile_Result r;
  std::string_view line;
  if (!in.next(line)) {
    stop(r, Failure_Code::End_Of_File, in.line_number(), "title");
    if (!options.end_keeps_values) return r;
    r.failure = {};
    line = {};
  }
  if (line.starts_with("IGOR")) {
    igor(in, r);
    return r;
  }
  r.title = std::string(line);
  if (!in.next(line)) {
    stop(r, Failure_Code::End_Of_File, in.line_number(), "line 2");
    if (!options.end_keeps_values) return r;
    r.failure = {};
    line = {};
  }
  if (line.starts_with("3111"))
    blocks(in, r, options);
  else if (line.starts_with(options.single_crystal_start))
    single_crystal(in, r);
  else
    columns(line, in, r, options);
  return r;
}

}  // namespace KSX_Pattern_Layouts
