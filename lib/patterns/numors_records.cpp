// Numor records, numor lists, the module's error state and the block layer of numor files.
#include <algorithm>
#include <cstdio>

#include "math/ksx_math_general.h"
#include "patterns/ksx_instrm_data.h"
#include "patterns/numors_detail.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Instrm_Data {

namespace detail {

void set_error(std::string_view text, std::string_view file) {
  Instrm_Data_Error = true;
  Instrm_Data_Error_Text = std::string(text.substr(0, std::min<std::size_t>(150, text.size())));
  Instrm_Data_Error_File = std::string(file);
}

void set_error(const Numor_Reader_Type& reader, std::string_view text) { set_error(text, reader.current_file); }

void set_block_error(std::string_view text) {
  set_error(text, Block_Reader ? std::string_view(Block_Reader->current_file) : std::string_view());
}

std::string numor_text(int numor) { return fixfmt::I(numor, 6, 6); }

std::string instrument_key(std::string_view name) {
  std::size_t p = name.find_first_not_of(' ');
  std::string key = p == std::string_view::npos ? std::string() : KSX_String_Utilities::u_case(name.substr(p));
  if (key.size() > 4) key.resize(4);
  return fixfmt::trimmed(key);
}

std::string columns(std::string_view text, int from, int to) {
  if (from < 1) from = 1;
  if (to > static_cast<int>(text.size())) to = static_cast<int>(text.size());
  if (to < from) return {};
  return std::string(text.substr(from - 1, to - from + 1));
}

char separator() {
#ifdef _WIN32
  return '\\';
#else
  return '/';
#endif
}

bool load_numor_file(std::string_view path, std::vector<std::string>& lines) {
  lines.clear();
  int n = 0;
  KSX_String_Utilities::number_lines(path, n);
  if (n < 1) return false;
  KSX_String_Utilities::init_err_string();
  KSX_String_Utilities::reading_lines(path, n, lines);
  if (KSX_String_Utilities::String_Error) {
    lines.clear();
    return false;
  }
  lines.resize(n);
  for (auto& l : lines) {
    if (l.size() > 80) l.resize(80);
    if (!l.empty() && l.back() == '\r') l.pop_back();
  }
  Count_Numor_Blocks(lines, n);
  Locate_Numor_Blocks(lines, n);
  return true;
}

long long image_chars(const std::vector<std::string>& lines, int after) {
  long long n = 0;
  for (std::size_t i = static_cast<std::size_t>(std::max(after, 0)); i < lines.size(); ++i)
    n += static_cast<long long>(lines[i].size()) + 1;
  return n;
}

bool load_numor_file(std::string_view path, std::vector<std::string>& lines,
                     const std::string& problem) {
  if (load_numor_file(path, lines)) return true;
  set_block_error(problem + std::string(path));
  return false;
}

bool blocks_match(const std::array<int, N_Block_Kinds>& pattern) {
  return std::equal(pattern.begin(), pattern.end(), Block_Counts.begin());
}

bool open_numor(std::string_view filename, Numor_Reader_Type& reader, std::vector<std::string>& lines,
                const std::string& problem) {
  reader.current_file = fixfmt::trimmed(filename);
  Instrm_Data_Error = false;
  return load_numor_file(reader.current_file, lines, problem);
}

bool format_matches(const Numor_Reader_Type& reader,
                    std::initializer_list<std::array<int, N_Block_Kinds>> patterns, std::string_view instrument) {
  for (const auto& pattern : patterns)
    if (blocks_match(pattern)) return true;
  set_error(reader, "This numor does not correspond with " + std::string(instrument) + " Format");
  return false;
}

int block_first(int k, int j) {
  const auto& lines = Block_Lines;
  if (lines.empty() || j < 1 || j > lines.extent(2)) return 0;
  return lines(k + 1, j, 1);
}

int block_last(int k, int j) {
  const auto& lines = Block_Lines;
  if (lines.empty() || j < 1 || j > lines.extent(2)) return 0;
  return lines(k + 1, j, 2);
}

double real_value(int v) {
  if (v < 1 || v > static_cast<int>(Block_Reals.size())) return 0.0;
  return Block_Reals[v - 1];
}

}  // namespace detail

namespace {

constexpr char Markers[N_Block_Kinds] = {'R', 'A', 'S', 'F', 'I', 'J', 'V'};

// The kind (0..6) of a marker line, -1 for any other line.
int marker_kind(std::string_view line) {
  if (line.size() < 10) return -1;
  for (int k = 0; k < N_Block_Kinds; ++k)
    if (line.substr(0, 10).find_first_not_of(Markers[k]) == std::string_view::npos) return k;
  return -1;
}

// Line i (1-based) of the image; blank beyond its ends.
std::string_view line_at(const std::vector<std::string>& lines, int i) {
  if (i < 1 || i > static_cast<int>(lines.size())) return {};
  return lines[i - 1];
}

// Common start of the block readers: false (with the error set) when line first is no marker of
// the kind.
bool start_block(const std::vector<std::string>& lines, int first, int kind) {
  Instrm_Data_Error = false;
  Block_Text.clear();
  N_Block_Text = 0;
  if (kind == detail::F_Kind) {
    Block_Reals.clear();
    N_Block_Reals = 0;
  }
  if (kind == detail::I_Kind || kind == detail::J_Kind) {
    Block_Ints.clear();
    N_Block_Ints = 0;
  }
  if (marker_kind(line_at(lines, first)) != kind) {
    detail::set_block_error(" A bad Block Type has been found");
    return false;
  }
  return true;
}

// The count line (10I8; the J reader takes its first eight fields).
std::array<int, 10> count_line(const std::vector<std::string>& lines, int first) {
  std::array<int, 10> v{};
  fixfmt::read(line_at(lines, first + 1), "(10i8)", v);
  return v;
}

// Copies the t text lines after the count line into t blank lines; with check, a line beyond
// last stops the copy with the error. False when that happened.
bool copy_text(const std::vector<std::string>& lines, int first, int last, int t, bool check) {
  // No more blank lines than the file has lines: a damaged count line (99999999 text lines)
  // would otherwise make a table that exhausts the memory.
  t = std::min(t, static_cast<int>(lines.size()));
  N_Block_Text = t;
  if (t > 0) Block_Text.assign(static_cast<std::size_t>(t), std::string());
  for (int i = 1; i <= t; ++i) {
    const int l = first + 1 + i;
    if (check && l > last) {
      detail::set_block_error("  Impossible to read a line for this block!");
      return false;
    }
    // Text lines beyond the end of the file stay blank.
    if (l > static_cast<int>(lines.size())) break;
    Block_Text[static_cast<std::size_t>(i - 1)] = std::string(line_at(lines, l));
  }
  return true;
}

// Sets the error of a value that is no number; the first such error of a file is also kept by
// its reader.
void note_damaged(const std::string& text) {
  detail::set_block_error(text);
  if (detail::Block_Reader && detail::Block_Reader->damaged_value_text.empty())
    detail::Block_Reader->damaged_value_text = Instrm_Data_Error_Text;
}

// Values of an F, I or J block into values (N of them), p per line in the given line format.
template <class T>
bool read_values_block(const std::vector<std::string>& lines, int first, int last, int t, int n, int p, std::string_view fmt, std::vector<T>& values) {
  if (n < 1) return true;
  // The block's lines cannot hold more than p values each: a larger count is a damaged count
  // line. Allocated, it could exhaust the memory (a crash); read, its missing values would be 0,
  // summed and normalised into a pattern that looks measured (a failure reported as success).
  const long long room = static_cast<long long>(p) * std::max(0, last - first);
  if (n > room) {
    detail::set_block_error(" The number of values of a block exceeds what its lines hold");
    return false;
  }
  values.assign(n, T{});
  if (first + t + 2 > last) return true;
  const int nlines_full = (n + p - 1) / p;
  const int last_count = n - p * (nlines_full - 1);
  int pos = 0;
  for (int l = first + t + 2; l <= last && pos < n; ++l) {
    int want = l == last ? last_count : p;
    want = std::min(want, n - pos);
    std::vector<T> got(want, T{});
    std::vector<fixfmt::Target> targets;
    fixfmt::detail::add_target(targets, got);
    // A real value that is not finite (an infinity or NaN) is refused with its line.
    const int st = fixfmt::read_finite_values(line_at(lines, l), fmt, targets);
    if (st == fixfmt::Read_Not_Finite) {
      note_damaged(" A value of the block at line " + std::to_string(l) + " is not a finite number");
      return false;
    }
    // A field that is no number (a count "1x0") would leave this and every later value at zero.
    if (st == fixfmt::Read_Bad_Integer || st == fixfmt::Read_Bad_Real) {
      note_damaged(" A value of the block at line " + std::to_string(l) + " is not a number");
      return false;
    }
    std::copy(got.begin(), got.end(), values.begin() + pos);
    pos += p;
  }
  return true;
}

}  // namespace

void Reset_Instrm_Data_Error() {
  Instrm_Data_Error = false;
  Instrm_Data_Error_Text.clear();
  Instrm_Data_Error_File.clear();
}

std::string Instrm_Data_Error_Message() {
  std::string msg = fixfmt::trimmed(Instrm_Data_Error_Text);
  if (!Instrm_Data_Error_File.empty()) msg += " (file " + Instrm_Data_Error_File + ")";
  return msg;
}

template <class Num>
static void init_common(Num& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                        std::optional<int> n_frames) {
  num = Num{};
  num.n_frames = n_frames.value_or(0);
  num.n_pixels = n_pixels.value_or(0);
  num.n_angles = n_angles.value_or(0);
  if (n_frames && *n_frames > 0) {
    if (n_angles && *n_angles > 0) num.frame_values = ksx::Array<double, 2>(*n_angles, *n_frames);
    if (n_pixels && *n_pixels > 0) num.counts = ksx::Array<double, 2>(*n_pixels, *n_frames);
  }
}

void Init_Powder_Numor(Powder_Numor_Type& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                       std::optional<int> n_frames) {
  init_common(num, n_angles, n_pixels, n_frames);
}

void Init_SXTAL_Numor(SXTAL_Numor_Type& num, std::optional<int> n_angles, std::optional<int> n_pixels,
                      std::optional<int> n_frames) {
  init_common(num, n_angles, n_pixels, n_frames);
}

void Alloc_Powder_Numors(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                         std::optional<int> n_frames, std::vector<Powder_Numor_Type>& numors) {
  numors.assign(std::max(n, 0), Powder_Numor_Type{});
  for (auto& num : numors) Init_Powder_Numor(num, n_angles, n_pixels, n_frames);
}

void Alloc_SXTAL_Numors(int n, std::optional<int> n_pixels, std::optional<int> n_angles,
                        std::optional<int> n_frames, std::vector<SXTAL_Numor_Type>& numors) {
  numors.assign(std::max(n, 0), SXTAL_Numor_Type{});
  for (auto& num : numors) Init_SXTAL_Numor(num, n_angles, n_pixels, n_frames);
}

void Count_Numor_Blocks(const std::vector<std::string>& lines, int n) {
  Block_Counts.fill(0);
  n = std::min(n, static_cast<int>(lines.size()));
  for (int i = 1; i <= n; ++i) {
    const int k = marker_kind(lines[i - 1]);
    if (k >= 0) ++Block_Counts[k];
  }
}

void Locate_Numor_Blocks(const std::vector<std::string>& lines, int n) {
  Block_Lines = ksx::Array<int, 3>();
  n = std::min(n, static_cast<int>(lines.size()));
  const int m = *std::max_element(Block_Counts.begin(), Block_Counts.end());
  if (m == 0) return;
  Block_Lines = ksx::Array<int, 3>(N_Block_Kinds, m, 2);
  for (int k = 0; k < N_Block_Kinds; ++k) {
    const int count = Block_Counts[k];
    if (count <= 0 || n <= 0) continue;
    int j = 1;
    for (int i = 1; i <= n && j <= count; ++i) {
      const int kind = marker_kind(lines[i - 1]);
      if (Block_Lines(k + 1, j, 1) == 0) {
        if (kind == k) Block_Lines(k + 1, j, 1) = i;
      } else if (kind >= 0) {
        Block_Lines(k + 1, j, 2) = i - 1;
        ++j;
        if (j <= count && kind == k) Block_Lines(k + 1, j, 1) = i;
      }
    }
    for (int jj = 1; jj <= count; ++jj)
      if (Block_Lines(k + 1, jj, 1) != 0 && Block_Lines(k + 1, jj, 2) == 0) {
        Block_Lines(k + 1, jj, 2) = n;
        break;
      }
  }
}

void Read_R_Block(const std::vector<std::string>& lines, int first, int last, int& numor, int& extra) {
  if (!start_block(lines, first, detail::R_Kind)) return;
  const auto v = count_line(lines, first);
  if (!copy_text(lines, first, last, v[1], true)) return;
  numor = v[0];
  extra = v[2];
}

void Read_A_Block(const std::vector<std::string>& lines, int first, int last, int& n_chars, std::string& text, std::size_t text_len) {
  text.clear();
  n_chars = 0;
  if (!start_block(lines, first, detail::A_Kind)) return;
  const auto v = count_line(lines, first);
  const int t = std::max(v[1], 0);
  copy_text(lines, first, last, t, true);
  n_chars = v[0];
  if (n_chars <= 0) return;
  const int nl = (n_chars + 79) / 80;
  for (int j = 1; j <= nl && text.size() < text_len; ++j) {
    std::string line = fixfmt::pad(line_at(lines, first + t + 1 + j), 80);
    text = fixfmt::trimmed(text) + line + '\n';
  }
  if (text.size() > text_len) text.resize(text_len);
}

void Read_S_Block(const std::vector<std::string>& lines, int first, int last, int& s1, int& s2, int& s3, int& s4, int& s6) {
  if (!start_block(lines, first, detail::S_Kind)) return;
  const auto v = count_line(lines, first);
  if (!copy_text(lines, first, last, v[4], true)) return;
  s1 = v[0];
  s2 = v[1];
  s3 = v[2];
  s4 = v[3];
  s6 = v[5];
}

void Read_F_Block(const std::vector<std::string>& lines, int first, int last) {
  if (!start_block(lines, first, detail::F_Kind)) return;
  const auto v = count_line(lines, first);
  const int t = std::max(v[1], 0);
  copy_text(lines, first, last, t, false);
  if (!read_values_block(lines, first, last, t, v[0], 5, "(5e16.8)", Block_Reals)) return;
  N_Block_Reals = v[0];
}

namespace {
void read_int_block(const std::vector<std::string>& lines, int first, int last, int kind) {
  if (!start_block(lines, first, kind)) return;
  auto v = count_line(lines, first);
  if (kind == detail::J_Kind) v[8] = v[9] = 0;
  const int t = std::max(v[1], 0);
  copy_text(lines, first, last, t, false);
  auto& ints = Block_Ints;
  const bool ok = kind == detail::I_Kind ? read_values_block(lines, first, last, t, v[0], 10, "(10i8)", ints)
                                         : read_values_block(lines, first, last, t, v[0], 8, "(8i10)", ints);
  if (ok) N_Block_Ints = v[0];
}
}  // namespace

void Read_I_Block(const std::vector<std::string>& lines, int first, int last) {
  read_int_block(lines, first, last, detail::I_Kind);
}

void Read_J_Block(const std::vector<std::string>& lines, int first, int last) {
  read_int_block(lines, first, last, detail::J_Kind);
}

void Read_V_Block(const std::vector<std::string>& lines, int first, int last) {
  if (!start_block(lines, first, detail::V_Kind)) return;
  // Every line after the marker up to the block's last line is a text line.
  for (int l = first + 1; l <= last && l <= static_cast<int>(lines.size()); ++l)
    Block_Text.emplace_back(line_at(lines, l));
  N_Block_Text = static_cast<int>(Block_Text.size());
}

}  // namespace KSX_Instrm_Data
