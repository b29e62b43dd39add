// Parsers of the outside programs' result files (ksx_layout_outside_results.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "patterns/ksx_layout_columns.h"
#include "patterns/ksx_layout_outside_results.h"

namespace KSX_Pattern_Layouts {
namespace {

bool starts(std::string_view line, std::string_view head) { return line.substr(0, head.size()) == head; }

// The end of the file while key was awaited; the line named is the one after the last.
bool ends(Outside_Result& r, Line_Source& in, const char* key) {
  return fail(r.failure, Failure_Code::End_Of_File, in.line_number() + 1, key);
}

// The first n items of line as finite reals; false with the failure (at the line, with key). A
// value that is an infinity or NaN is refused: every value read is kept, and the curve would hold
// it as a position or intensity (a plainly wrong result).
bool first_reals(Outside_Result& r, Line_Source& in, std::string_view line, std::span<double> v, const char* key) {
  const Items_Read got = scan_reals(line, v);
  if (got.count == v.size()) return true;
  return fail(r.failure, got.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
              in.line_number(), key);
}

// A line's values read in free format into v, of which only the first kept are used: the line
// may end after those (the values not used are then left unread), and a value not used may be
// an infinity or NaN, which converts all the same; a used one is refused, since the store
// would hold it (a plainly wrong result). A line short of a used value is refused:
// read on, the entry would take for that value what was read before it (a plainly wrong result).
// need: the values the line must hold (the last used one among them); used: bit k set when value
// k (from 0) is used.
bool used_reals(Outside_Result& r, Line_Source& in, std::string_view line, std::span<double> v, std::size_t need,
                unsigned used, const char* key) {
  const Items_Read got = scan_reals(line, v, used);
  if (got.status != Scan::OK)
    return fail(r.failure, got.status == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
                in.line_number(), key);
  return got.count >= need || fail(r.failure, Failure_Code::Bad_Value, in.line_number(), key);
}

// A fixed field holding an integer-sized number (a real field truncated, as the files are read).
bool int_field(std::string_view line, std::size_t column, std::size_t width, int& v) {
  double d = 0.0;
  if (fixed_real(line, column, width, 0, d) != Scan::OK || std::fabs(d) >= 1.0e9) return false;
  v = static_cast<int>(d);
  return true;
}

// A fixed field holding an integer (blank: 0); a value written with a point does not read.
bool integer_field(std::string_view line, std::size_t column, std::size_t width, int& v) {
  long long d = 0;
  if (!fixed_int(line, column, width, d)) return false;
  v = static_cast<int>(d);
  return true;
}

// The single digit at column col (from 1); -1 when there is none.
int digit_at(std::string_view line, std::size_t col) {
  if (line.size() < col) return -1;
  const char c = line[col - 1];
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

void add_point(Outside_Result& r, int line, double x, double yobs, double ycalc) {
  r.x.push_back(x);
  r.yobs.push_back(yobs);
  r.ycalc.push_back(ycalc);
  r.point_lines.push_back(line);
}

// ---- Rietan

// The next line of a block; at the end of the file the failure with key: the block has no
// "END" line left to close it, and read on it would never end (an endless loop).
bool block_line(Outside_Result& r, Line_Source& in, std::string_view& line, const char* key) {
  return in.next(line) || ends(r, in, key);
}

// The line after a block header, which should read "BEGIN" (a missing one is noted).
bool begin_line(Outside_Result& r, Line_Source& in, const char* key) {
  std::string_view line;
  if (!block_line(r, in, line, key)) return false;
  if (!starts(line, "BEGIN")) r.missing_begin.push_back(in.line_number());
  return true;
}

bool rietan_profile(Outside_Result& r, Line_Source& in) {
  if (!begin_line(r, in, "profile header")) return false;
  // A later block starts the points again; the lines of the earlier ones stay for the caller's
  // count against its store.
  if (!r.point_lines.empty()) r.earlier_profiles.push_back(std::move(r.point_lines));
  r.x.clear(), r.yobs.clear(), r.ycalc.clear(), r.point_lines.clear();
  std::string_view line;
  for (;;) {
    if (!block_line(r, in, line, "line")) return false;
    if (starts(line, "END")) return true;
    if (starts(line, "NaN NaN NaN NaN NaN")) continue;
    double v[5];  // twoth, yobs, ycal, and delta and bg, which are not kept
    if (!used_reals(r, in, line, v, 3, 0b111u, "X, Y, background")) return false;
    add_point(r, in.line_number(), v[0], v[1], v[2]);
  }
}

bool rietan_phase(Outside_Result& r, Line_Source& in, int phase) {
  if (!begin_line(r, in, "line")) return false;
  std::string_view line;
  for (;;) {
    if (!block_line(r, in, line, "X_ref")) return false;
    if (starts(line, "END")) return true;
    double v[3];  // the position and two values not kept
    if (!used_reals(r, in, line, v, 1, 0b1u, "X_ref")) return false;
    Result_Reflection ref;
    ref.phase = phase;
    ref.position = v[0];
    ref.line = in.line_number();
    r.reflections.push_back(std::move(ref));
  }
}

bool rietan_indices(Outside_Result& r, Line_Source& in) {
  if (!begin_line(r, in, "line")) return false;
  std::string_view line;
  for (;;) {
    if (!block_line(r, in, line, "h k l")) return false;
    if (starts(line, "END")) return true;
    Result_Reflection ref;
    ref.indices.assign(3, 0);
    // Integer fields: a value written with a point does not read.
    if (!integer_field(line, 1, 3, ref.indices[0]) || !integer_field(line, 4, 4, ref.indices[1]) ||
        !integer_field(line, 8, 4, ref.indices[2]))
      return fail(r.failure, Failure_Code::Bad_Value, in.line_number(), "h k l");
    ref.line = in.line_number();
    r.labels.push_back(std::move(ref));
  }
}

bool rietan_region(Outside_Result& r, Line_Source& in, int slot) {
  Excluded_Region region;
  region.slot = slot;
  region.line = in.line_number();
  if (!begin_line(r, in, "line")) return false;
  std::string_view line;
  double lo[2], hi[2];  // each limit with a value that is not kept (a line may end after its limit)
  if (!block_line(r, in, line, "ALOW") || !used_reals(r, in, line, lo, 1, 0b1u, "ALOW")) return false;
  if (!block_line(r, in, line, "AHIGH") || !used_reals(r, in, line, hi, 1, 0b1u, "AHIGH")) return false;
  region.low = std::min(lo[0], hi[0]);
  region.high = std::max(lo[0], hi[0]);
  r.excluded.push_back(region);
  // Lines up to the block's own "END" are passed over: one line taken as its "END", a further
  // line of the block would leave its "END" outside the blocks, where it ends the file as a
  // success and drops the blocks after it without a word.
  do {
    if (!block_line(r, in, line, "line")) return false;
  } while (!starts(line, "END"));
  return true;
}

// ---- Jana

// The header integers of the call: a header line replaces as many as it holds, the others keep
// the values of the header line before it (0 at the start).
using Jana_Header_Fields = std::array<int, 19>;

bool jana_header(Outside_Result& r, Line_Source& in, Jana_Header_Fields& f) {
  std::string_view line;
  if (!in.next(line)) return ends(r, in, "first line");
  if (starts(left_adjusted(line), "Block")) {
    if (!in.next(line)) return ends(r, in, "first line");
    ++r.block_lines;
    r.noted.push_back({true, std::string()});
  }
  const int at = in.line_number();
  r.noted.push_back({false, std::string(line)});
  const std::size_t count = count_blank_fields(line);
  if (count < 2 || count > 19) return fail(r.failure, Failure_Code::Bad_Layout, at, "first line");
  std::string_view rest = line, item;
  for (std::size_t k = 0; k < count && next_item(rest, item); ++k)
    if (!scan_int(item, f[k])) return fail(r.failure, Failure_Code::Bad_Value, at, "first line");
  if (f[0] == 2) r.v2006 = true;
  if (f[1] == 1) r.two_components = true;
  r.x_in_d = false;
  if (!r.v2006) return true;
  if (f[2] >= 0 && f[2] <= 3) r.x_code = f[2];
  r.x_in_d = f[2] == 2;
  const int phases = f[3];
  // A negative count as well as 0: with no phase there is no number of indices, and every
  // reflection line would be cut into fields at the wrong columns (positions of garbage).
  if (phases <= 0) return fail(r.failure, Failure_Code::Bad_Value, at, "first line");
  if (phases > 15) return fail(r.failure, Failure_Code::Bad_Value, at, "phases");
  int n = 0;
  for (int k = 0; k < phases; ++k) {
    const int m = f[4 + static_cast<std::size_t>(k)];
    if (m == 0) return fail(r.failure, Failure_Code::Bad_Value, at, "first line");
    n = std::max(n, m);
  }
  // Every phase with a negative number of indices leaves no number of indices at all: every
  // reflection line would be cut into fields at the wrong columns (positions of garbage).
  if (n <= 0) return fail(r.failure, Failure_Code::Bad_Value, at, "first line");
  // Any number of indices whose fields fit the 128 characters of a line: the fields of more lie
  // past the line, every reflection would read as 0 0 0 at 0 (a plainly wrong result), and a
  // count of millions would take the memory for each line's indices (a crash).
  if (n > 32) return fail(r.failure, Failure_Code::Bad_Value, at, "first line");
  r.n_indices = n;
  return true;
}

// The 2000 layout: the number of indices from the first "." of the first reflection line, the
// groups of two-component lines from the item count of the second. The caller reads both again
// (from a mark) for the read that follows.
bool jana_probe(Outside_Result& r, Line_Source& in, bool& three_value_groups) {
  std::string_view line;
  if (!in.next(line)) return ends(r, in, "probe");
  const std::size_t dot = line.find('.');
  const int p = dot == std::string_view::npos ? 0 : static_cast<int>(dot) + 1;
  if (p < 17 || (p - 17) % 4 != 0) return fail(r.failure, Failure_Code::Bad_Layout, in.line_number(), "first line");
  const int n = 3 + (p - 17) / 4;
  if (n > 6) return fail(r.failure, Failure_Code::Bad_Layout, in.line_number(), "dimension");
  if (!in.next(line)) return ends(r, in, "probe");
  r.noted.push_back({false, std::string(line)});
  const int fields = static_cast<int>(count_blank_fields(line));
  if (fields == n + 6 || fields == n + 10)
    three_value_groups = true;
  else if (fields == n + 5 || fields == n + 8)
    three_value_groups = false;
  else
    return fail(r.failure, Failure_Code::Bad_Layout, in.line_number(), "layout");
  r.n_indices = n;
  return true;
}

bool jana_reflections(Outside_Result& r, Line_Source& in, bool three_value_groups) {
  const std::size_t n = static_cast<std::size_t>(r.n_indices);
  const int groups = r.two_components ? 2 : 1;
  std::string_view line;
  for (;;) {
    if (!in.next(line)) return ends(r, in, "reflection");
    if (starts(line, " 999")) return true;
    Result_Reflection ref;
    ref.indices.assign(n, 0);
    bool ok = true;
    // The indices and the phase are integer fields: a value written with a point there (a line of
    // another number of indices) does not convert.
    for (std::size_t k = 0; k < n; ++k) ok = integer_field(line, 1 + 4 * k, 4, ref.indices[k]) && ok;
    // The fields the plot does not use are read all the same: one that holds no number makes
    // the line unconvertible.
    // An infinity or NaN there reads all the same, as it is not used.
    auto unused_field = [&line](std::size_t column, std::size_t width) {
      double unused = 0.0;
      return fixed_real(line, column, width, 0, unused) != Scan::Not_Number;
    };
    ok = unused_field(1 + 4 * n, 5) && ok;
    std::size_t col = 1 + 4 * n + 5;
    ok = integer_field(line, col, 4, ref.phase) && ok;
    col += 4;
    double pos[2] = {0.0, 0.0};
    for (int g = 0; g < groups; ++g) {
      double a = 0.0, b = 0.0;
      ok = fixed_real(line, col, 10, 0, a) == Scan::OK && ok;
      ok = fixed_real(line, col + 10, 10, 0, b) == Scan::OK && ok;
      if (groups == 2) {
        if (three_value_groups) {
          ok = unused_field(col + 20, 10) && ok;
          ok = unused_field(col + 30, 15) && ok;
        } else {
          ok = unused_field(col + 20, 15) && ok;
        }
      }
      pos[g] = a - b;
      col += three_value_groups ? 45 : 35;
    }
    if (!ok) return fail(r.failure, Failure_Code::Bad_Value, in.line_number(), "h k l");
    ref.line = in.line_number();
    for (int g = 0; g < groups; ++g) {
      ref.wave = g + 1;
      ref.position = pos[g];
      r.reflections.push_back(ref);
    }
  }
}

bool jana_points(Outside_Result& r, Line_Source& in) {
  std::string_view line;
  if (!in.next(line)) return ends(r, in, "profile");
  r.noted.push_back({false, std::string(line)});
  // The first point's items, also those separated by commas or tabs: counted by blanks alone,
  // such a line would count as one field, the flag column would go unread and the excluded
  // regions come from the standard deviations instead (an item silently dropped).
  const bool flags = count_items(line) == 6;
  in.back();
  for (;;) {
    if (!in.next(line)) return ends(r, in, "profile");
    if (starts(left_adjusted(line), "999.")) break;
    double v[5];
    // A line short of its five values is refused: read on, the point would take for its missing
    // values (its x among them) what the store held from before (a plainly wrong result). The
    // first value is not kept and may be an infinity or NaN.
    if (!used_reals(r, in, line, v, 5, 0b11110u, "X Yobs Ycalc")) return false;
    int code = v[3] < 1.0E-6 ? 0 : 1;
    if (flags) {
      // The sixth item is the use flag, an integer (1 used, 0 excluded).
      std::string_view rest = line, item;
      bool sixth = true;
      for (int k = 0; k < 6; ++k) sixth = next_item(rest, item);
      if (!sixth || !scan_int(item, code)) return fail(r.failure, Failure_Code::Bad_Value, in.line_number(), "X Yobs Ycalc");
    }
    add_point(r, in.line_number(), v[4], v[1], v[2]);
    r.esd.push_back(v[3]);
    r.codes.push_back(code);
  }
  // Runs of left-out points are the excluded regions; none when no point is used at all.
  const std::size_t np = r.codes.size();
  for (std::size_t i = 0; i < np; ++i) {
    if (r.codes[i] == 0 && (i == 0 || r.codes[i - 1] != 0)) {
      Excluded_Region e;
      e.low = e.high = r.x[i];
      e.line = r.point_lines[i];
      e.first_point = i;
      r.excluded.push_back(e);
    }
    if (r.codes[i] == 0) r.excluded.back().high = r.x[i];
  }
  if (std::count(r.codes.begin(), r.codes.end(), 1) == 0) r.excluded.clear();
  return true;
}

}  // namespace

bool read_rietan_plot(Line_Source& in, Outside_Result& r) {
  r = Outside_Result{};
  bool profile = false;
  std::string_view line;
  while (in.next(line)) {
    if (starts(line, "WAVES/O twoth, yobs, ycal, delta, bg")) {
      if (!rietan_profile(r, in)) return false;
      profile = true;
    } else if (starts(line, "WAVES/O xrefl, yrefl") || starts(line, "WAVES/O xppp")) {
      if (!begin_line(r, in, "line")) return false;
      do {
        if (!block_line(r, in, line, "X_ref")) return false;
      } while (!starts(line, "END"));
    } else if (starts(line, "WAVES/O xphase_")) {
      const int phase = digit_at(line, 16);
      if (phase < 0) return fail(r.failure, Failure_Code::Bad_Value, in.line_number(), "phase digit");
      ++r.phase_blocks;
      if (!rietan_phase(r, in, phase)) return false;
    } else if (starts(line, "WAVES/B/O h_")) {
      if (!rietan_indices(r, in)) return false;
    } else if (starts(line, "WAVES Excrg")) {
      const int slot = digit_at(line, 12);
      if (slot < 0) return fail(r.failure, Failure_Code::Bad_Value, in.line_number(), "region digit");
      if (!rietan_region(r, in, slot)) return false;
    } else if (starts(line, "IGOR")) {
      continue;
    } else if (starts(line, "X") || starts(line, "END")) {
      // A file without its profile block is refused: it would load no curve and end as a
      // success (a failure reported as success).
      if (!profile) return fail(r.failure, Failure_Code::Missing_Key, in.line_number(), "no profile");
      return true;
    } else {
      return fail(r.failure, Failure_Code::Bad_Layout, in.line_number(), "line");
    }
  }
  // A file that ends without its closing line keeps the blocks read.
  if (!profile) return fail(r.failure, Failure_Code::Missing_Key, in.line_number() + 1, "no profile");
  return true;
}

bool read_vavude_plot(Line_Source& in, Outside_Result& r) {
  r = Outside_Result{};
  double v[4];
  int got = 0;
  std::string_view line, item;
  while (in.next(line)) {
    while (next_item(line, item)) {
      const Scan s = scan_real(item, v[got]);
      // Every value of a point is kept: an infinity or NaN is refused, as the curves would hold
      // it (a plainly wrong result).
      if (s != Scan::OK)
        return fail(r.failure, s == Scan::Not_Finite ? Failure_Code::Not_Finite : Failure_Code::Bad_Value,
                    in.line_number(), "X Yobs Ycalc");
      if (++got == 4) {
        add_point(r, in.line_number(), v[0], v[1], v[2]);
        r.fourth.push_back(v[3]);
        got = 0;
        break;  // each point is read from a new line: the rest of this one is passed over
      }
    }
  }
  // The end of the file ends the points: values read of a point it cuts off make no point.
  return true;
}

bool read_xnd_profile(Line_Source& in, bool with_fourth, Outside_Result& r) {
  r = Outside_Result{};
  std::string_view line;
  // Every line read counts; a comment sets the count back to 0, except one that is the first line
  // counted (the file's first line, or the line after such a comment), which gives the title.
  int count = 0;
  while (in.next(line)) {
    ++count;
    line = left_adjusted(line);
    // A blank line holds no point: counted as one, the point would keep the values the store
    // held from before (a plainly wrong result).
    if (trimmed(line).empty()) continue;
    if (line[0] == '#') {
      if (count == 1) {
        r.title = std::string(trimmed(left_adjusted(line.substr(1))));
        r.has_title = true;
      } else {
        count = 0;
        r.x.clear(), r.yobs.clear(), r.ycalc.clear(), r.fourth.clear(), r.point_lines.clear();
      }
      continue;
    }
    double v[4];
    // Every value is kept: a line short of one is refused, since read on the point would take
    // for it what was read before (a plainly wrong result).
    if (!first_reals(r, in, line, std::span<double>(v, with_fourth ? 4 : 3), "X Yobs Ycalc")) return false;
    add_point(r, in.line_number(), v[0], v[1], v[2]);
    if (with_fourth) r.fourth.push_back(v[3]);
  }
  return true;
}

bool read_xnd_reflections(Line_Source& in, Outside_Result& r) {
  r = Outside_Result{};
  std::string_view line;
  // A file that ends within its two header lines holds no reflection.
  for (int k = 0; k < 2; ++k)
    if (!in.next(line)) return true;
  while (in.next(line)) {
    // A blank line is no reflection: read by its columns it would add a tick at 0 of phase 1 with
    // the indices 0 0 0, which the file does not hold (a plainly wrong result).
    if (trimmed(line).empty()) continue;
    Result_Reflection ref;
    ref.indices.assign(3, 0);
    ref.line = in.line_number();
    auto bad = [&](const char* key) { return fail(r.failure, Failure_Code::Bad_Value, ref.line, key); };
    if (!int_field(line, 7, 1, ref.phase)) return bad("phase");
    for (std::size_t c = 0; c < 3; ++c)
      if (!int_field(line, 9 + 3 * c, 3, ref.indices[c])) return bad("h k l");
    if (!int_field(line, 20, 1, ref.wave)) return bad("wave");
    if (fixed_real(line, 22, 8, 0, ref.position) != Scan::OK) return bad("position");
    r.reflections.push_back(std::move(ref));
  }
  return true;
}

bool read_jana_profile(Line_Source& source, Outside_Result& r) {
  r = Outside_Result{};
  Jana_Header_Fields fields{};
  if (!jana_header(r, source, fields) || !jana_header(r, source, fields)) return false;
  bool three_value_groups = true;
  if (!r.v2006) {
    const Line_Source::Mark probe = source.mark();
    if (!jana_probe(r, source, three_value_groups)) return false;
    source.rewind(probe);
  }
  return jana_reflections(r, source, three_value_groups) && jana_points(r, source);
}

}  // namespace KSX_Pattern_Layouts
