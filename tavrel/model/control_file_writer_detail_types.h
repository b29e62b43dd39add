// Shared pieces of the control-file writer: the line builder and the blocks of the file.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/model/reader_data_types.h"
#include "tavrel/model/reflection_lists_types.h"
#include "text/fixed_format.h"

namespace tavrel::control_writer {

// Parameter numbers of the written file. The file is built twice: the first pass only notes,
// per parameter number, whether some code field keeps its multiplier and whether some field
// would read it back as zero (a multiplier halved below the field's last decimal). Such a field
// is written fixed; a number left without any field is dropped and the numbers above it move
// down, so that the file read back has no hole among its parameters.
struct Written_Numbering {
  bool Probing = false;
  std::vector<char> Kept, Lost;  // per number (index 0 unused)
  std::vector<char> Present;     // per number: carried by a value of the control data (editor)
  std::vector<int> New_Number;   // per number: its number in the file, 0 dropped; empty: same
  int Dropped = 0;               // numbers dropped
  void Clear() { *this = Written_Numbering{}; }
  // Number n as written (0: dropped).
  int Number(int n) const {
    if (n < 1 || New_Number.empty()) return n;
    return static_cast<std::size_t>(n) < New_Number.size() ? New_Number[static_cast<std::size_t>(n)] : n - Dropped;
  }
  // Called after the first pass: fixes the numbering of the second. The editor also closes the
  // gaps that no value of the control data carries (editor_writing).
  void Settle(bool editor_writing);
};

// The code word w as written in an Fw.d field by the rules above, noted in wn while it probes.
double Written_Code(Written_Numbering& wn, double w, int width, int d);

// One output line built field by field with the classic edit descriptors. A numeric field
// that would touch the text before it (a full-width field such as "-100" after "   7") gets one
// blank in front, so that the free-format reader always sees separate fields.
class Line {
 public:
  Line() = default;
  explicit Line(std::string_view text) : text_(text) {}
  Line& a(std::string_view s) {
    text_ += s;
    return *this;
  }
  Line& a(std::string_view s, int w) {  // Aw: padded on the right or cut
    text_ += fixfmt::pad(s, static_cast<std::size_t>(w));
    return *this;
  }
  Line& x(int n) {
    text_.append(static_cast<std::size_t>(n), ' ');
    return *this;
  }
  // A value too wide for its field is written in a wider field rather than as asterisks,
  // which no reader could take back.
  Line& i(long long v, int w) { return num(widen([&](int ww) { return fixfmt::I(v, ww); }, w)); }
  Line& f(double v, int w, int d) { return num(widen([&](int ww) { return fixfmt::F(v, ww, d); }, w)); }
  Line& g(double v, int w, int d) { return num(widen([&](int ww) { return fixfmt::G(v, ww, d); }, w)); }
  // A code word (Fw.d) under the numbering of the file.
  Line& code(Written_Numbering& wn, double w, int wd, int d) { return f(Written_Code(wn, w, wd, d), wd, d); }
  // Value and code word side by side.
  Line& vc(Written_Numbering& wn, double v, int wv, int dv, double c, int wc, int dc) {
    return f(v, wv, dv).code(wn, c, wc, dc);
  }
  const std::string& str() const { return text_; }

 private:
  template <class Field>
  static std::string widen(Field field, int w) {
    std::string t = field(w);
    for (int ww = w + 1; t.find('*') != std::string::npos && ww <= w + 30; ++ww) t = field(ww);
    return t;
  }
  Line& num(std::string field) {
    if (!field.empty() && field.front() != ' ' && !text_.empty() && text_.back() != ' ')
      text_ += ' ';
    text_ += field;
    return *this;
  }
  std::string text_;
};

// The lines of the file, in order.
struct Out {
  explicit Out(Written_Numbering& wn) : numbering(wn) {}
  Written_Numbering& numbering;  // of the file being written
  std::vector<std::string> lines;
  void put(std::string_view s) { lines.emplace_back(s); }
  void put(const Line& l) { lines.push_back(l.str()); }
  // Values on one line (Fw.d, or Gw.d when g), their codes on the next (Fwc.dc).
  void values_codes(const std::vector<double>& v, const std::vector<double>& c, int wv, int dv, int wc,
                    int dc, bool g = false);
};

// State shared by the blocks of one writing.
struct Context {
  bool classic = false;                 // the single-pattern layout
  int Iscale = 0, Idif = 0;
  std::array<double, 3> layer{1, 1, 1};  // layer factors of the current phase
  int shape_records = 0;                 // shape and multipole records written so far
  int multipole_records = 0;
};

inline std::string trim(const std::string& s) { return fixfmt::trimmed(s); }
inline std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}
// Magnetic phases whose third flag value is the moment-restraint count.
inline bool magnetic_kind(int jbt) {
  return jbt == Jbt_Magnetic || jbt == -Jbt_Magnetic || jbt == Jbt_Magnetic_User_Model || jbt == -Jbt_Magnetic_User_Model;
}

}  // namespace tavrel::control_writer
