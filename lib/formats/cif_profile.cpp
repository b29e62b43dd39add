// Powder profiles of CIF files read as CIF tokens (ksx_cif_profile.h).
#include "formats/ksx_cif_profile.h"

#include "formats/cif_tokenizer.h"

namespace KSX_Cif_Profile {
namespace {

namespace cd = KSX_Structure_Input::cif_detail;
namespace pl = KSX_Pattern_Layouts;

using Tokens = std::vector<cd::Cif_Token>;

// A data name as the reader knows it: the same letters, case included.
bool same_name(std::string_view a, std::string_view b) { return a == b; }

// A loop of the token list: names [first_tag, first_value), values [first_value, end).
struct Loop {
  std::size_t first_tag = 0, first_value = 0, end = 0;
  std::size_t n_tags() const { return first_value - first_tag; }
  // 1-based column of the last of the names in the loop's header (the header's names fix the
  // columns one after the other, so a later name of the same kind replaces an earlier one); 0
  // when none is there. The names are compared whole: compared by their leading characters, a
  // name that extends a known one (its uncertainty, "_pd_meas_intensity_total_su") would be
  // taken as that column, and the uncertainties drawn as the intensities (a plainly wrong result).
  int column(const Tokens& k, std::initializer_list<std::string_view> names) const {
    int c = 0;
    for (std::size_t i = first_tag; i < first_value; ++i)
      for (std::string_view name : names)
        if (same_name(k[i].text, name)) c = static_cast<int>(i - first_tag) + 1;
    return c;
  }
  int column(const Tokens& k, std::string_view name) const { return column(k, {name}); }
};

Loop loop_at(const Tokens& k, std::size_t i) {
  Loop l;
  l.first_tag = i + 1;
  std::size_t j = l.first_tag;
  while (j < k.size() && k[j].kind == cd::Cif_Kind::Tag) ++j;
  l.first_value = j;
  while (j < k.size() && k[j].kind == cd::Cif_Kind::Value) ++j;
  l.end = j;
  return l;
}

std::string_view trim_blanks(std::string_view t) {
  while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
  while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
  return t;
}

// The kind of abscissa a data name announces, if any.
std::optional<pl::X_Kind> abscissa_of(std::string_view name) {
  if (same_name(name, "_pd_proc_2theta_corrected")) return pl::X_Kind::Two_Theta;
  if (same_name(name, "_pd_meas_time_of_flight") || same_name(name, "_pd_proc_d_spacing"))
    return pl::X_Kind::Time_Of_Flight;
  return std::nullopt;
}

bool stop(Cif_Profile_Read& out, Cif_Part part, pl::Failure_Code code, int line, std::string key) {
  out.failed = part;
  out.last_line = line;
  return pl::fail(out.failure, code, line, std::move(key));
}

// The value of _pd_block_id: the rest of the name's line, or the next line whole when the rest
// is empty, left-adjusted (further words, quotes and a comment included); none when the name
// ends the lines.
std::optional<std::string> block_id(const std::vector<std::string>& lines, const cd::Cif_Token& tag) {
  const std::size_t n = static_cast<std::size_t>(tag.line);
  if (n < 1 || n > lines.size()) return std::nullopt;
  const std::string& l = lines[n - 1];
  const char* at = tag.text.data();
  if (at < l.data() || at > l.data() + l.size()) return std::nullopt;
  const std::string_view rest = trim_blanks(std::string_view(l).substr(static_cast<std::size_t>(at - l.data()) + tag.text.size()));
  if (!rest.empty()) return std::string(rest);
  if (n >= lines.size()) return std::nullopt;
  return std::string(trim_blanks(lines[n]));
}

// A number written plain: an uncertainty in parentheses does not read.
std::optional<double> plain_number(std::string_view t) {
  double v = 0.0;
  if (pl::scan_real(trim_blanks(t), v) != pl::Scan::OK) return std::nullopt;
  return v;
}

std::optional<int> cif_int(std::string_view t) {
  int v = 0;
  if (!pl::scan_int(trim_blanks(t), v)) return std::nullopt;
  return v;
}

// The profile loop l: its columns and its rows.
bool read_profile_loop(const Tokens& k, const Loop& l, int last, Cif_Profile_Read& out) {
  const std::size_t n = l.n_tags();
  const std::size_t rows = (l.end - l.first_value) / n;
  const bool short_row = (l.end - l.first_value) % n != 0;
  Cif_Profile_Loop& p = out.profiles.emplace_back();
  p.line = k[l.first_tag].line;
  p.title_before = out.title;
  p.wavelength_before = out.wavelength;
  p.x_kind_before = out.x_kind;
  int c_x = l.column(k, {"_pd_proc_2theta_corrected", "_pd_meas_time_of_flight"});
  p.points.x_kind = c_x != 0 && c_x == l.column(k, "_pd_meas_time_of_flight") ? pl::X_Kind::Time_Of_Flight
                                                                              : pl::X_Kind::Two_Theta;
  const int c_d = l.column(k, "_pd_proc_d_spacing");
  if (c_x == 0) {
    c_x = c_d;
    p.points.x_kind = pl::X_Kind::Other;
    if (c_x == 0) {
      c_x = l.column(k, "_pd_proc_energy_incident");
      p.points.x_kind = pl::X_Kind::Energy;
    }
  }
  const int c_calc = l.column(k, "_pd_calc_intensity_total");
  const int c_obs = l.column(k, {"_pd_proc_intensity_total", "_pd_meas_intensity_total"});
  p.has_d = c_d != 0;
  if (short_row) return stop(out, Cif_Part::Profile, pl::Failure_Code::Bad_Layout, last, "loop_");
  if (!c_x || !c_obs || !c_calc)
    return stop(out, Cif_Part::Profile, pl::Failure_Code::Missing_Key, k[l.first_tag].line,
                !c_x ? "_pd_proc_2theta_corrected" : !c_obs ? "_pd_proc_intensity_total" : "_pd_calc_intensity_total");
  auto field = [&](std::size_t r, int c) -> const cd::Cif_Token& {
    return k[l.first_value + r * n + static_cast<std::size_t>(c - 1)];
  };
  for (std::size_t r = 0; r < rows; ++r) {
    bool dot = false;  // a row with an inapplicable value is not a point
    for (std::size_t c = 0; c < n; ++c) {
      const cd::Cif_Token& t = k[l.first_value + r * n + c];
      dot = dot || (!t.quoted && t.text == ".");
    }
    if (dot) continue;
    // Only the observed intensity is read without its uncertainty in parentheses; in any other
    // column a "(" makes the row unreadable. A value is read whole: held in 16 characters, a
    // longer one would lose its last digits or its exponent ("1.23456789012345E+03" read as 1.23,
    // a plainly wrong result).
    const auto x = plain_number(field(r, c_x).text), yo = cif_number(field(r, c_obs).text),
               yc = plain_number(field(r, c_calc).text);
    const auto d = c_d ? plain_number(field(r, c_d).text) : std::optional<double>(0.0);
    if (!x || !yo || !yc || !d)
      return stop(out, Cif_Part::Profile, pl::Failure_Code::Bad_Value, field(r, 1).line, "row");
    p.points.x.push_back(*x);
    p.points.y.push_back(*yo);
    p.calc.push_back(*yc);
    if (c_d) p.d.push_back(*d);
    p.lines.push_back(field(r, 1).line);
  }
  return true;
}

// The reflection loop l.
bool read_reflection_loop(const Tokens& k, const Loop& l, int last, Cif_Profile_Read& out) {
  const std::size_t n = l.n_tags();
  const std::size_t rows = (l.end - l.first_value) / n;
  const bool short_row = (l.end - l.first_value) % n != 0;
  out.reflection_loop = true;
  const int r_h = l.column(k, "_refln_index_h"), r_k = l.column(k, "_refln_index_k"),
            r_l = l.column(k, "_refln_index_l"), r_d = l.column(k, "_refln_d_spacing"),
            r_phase = l.column(k, "_pd_refln_phase_id"), r_f2m = l.column(k, "_refln_F_squared_meas"),
            r_f2c = l.column(k, "_refln_F_squared_calc"), r_phc = l.column(k, "_refln_phase_calc");
  if (short_row) return stop(out, Cif_Part::Reflections, pl::Failure_Code::Bad_Layout, last, "loop_");
  if (!r_h || !r_k || !r_l || !r_d)
    return stop(out, Cif_Part::Reflections, pl::Failure_Code::Missing_Key, k[l.first_tag].line, "_refln_index_h");
  for (std::size_t r = 0; r < rows; ++r) {
    auto text = [&](int c) { return k[l.first_value + r * n + static_cast<std::size_t>(c - 1)].text; };
    auto number = [&](int c) { return c ? plain_number(text(c)) : std::optional<double>(0.0); };
    Cif_Reflection h;  // each value read whole, as in the profile loop
    h.line = k[l.first_value + r * n].line;
    bool ok = true;
    h.real_indices = text(r_h).find('.') != std::string_view::npos;
    if (h.real_indices) {
      const auto a = plain_number(text(r_h)), b = plain_number(text(r_k)), c = plain_number(text(r_l));
      ok = a && b && c;
      if (ok) h.h = *a, h.k = *b, h.l = *c;
    } else {
      const auto a = cif_int(text(r_h)), b = cif_int(text(r_k)), c = cif_int(text(r_l));
      ok = a && b && c;
      if (ok) h.h = *a, h.k = *b, h.l = *c;
    }
    const auto d = number(r_d), f2m = number(r_f2m), f2c = number(r_f2c), phc = number(r_phc);
    const auto phase = r_phase ? cif_int(text(r_phase)) : std::optional<int>(1);
    if (!ok || !d || !f2m || !f2c || !phc || !phase)
      return stop(out, Cif_Part::Reflections, pl::Failure_Code::Bad_Value, h.line, "row");
    h.d = *d;
    h.f2_meas = *f2m;
    h.f2_calc = *f2c;
    h.phase_calc = *phc;
    h.phase = *phase;
    out.reflections.push_back(h);
  }
  return true;
}

}  // namespace

std::optional<double> cif_number(std::string_view t) {
  const std::size_t p = t.find('(');
  if (p != std::string_view::npos && t.find(')', p) != std::string_view::npos) t = t.substr(0, p);
  return plain_number(t);
}

// The items are read as CIF tokens, not line by line from their first word, and so are the loops:
// names and loop rows that share or span lines, blank lines and comments within a loop, and text
// fields that hold item names. Stored files are valid CIF written so, and read line by line they
// would be misread without a word (a loop ended by a blank line only after its last row would
// lose its points, a name in a text field would be taken as an item). Names are compared with
// their case.
bool read_cif_profile(const std::vector<std::string>& lines, int first, Cif_Profile_Read& out) {
  out = Cif_Profile_Read{};
  const int n_lines = static_cast<int>(lines.size());
  cd::Cif_Tokens tok;
  cd::tokenize(lines, first, n_lines, tok);
  const Tokens& k = tok.tokens;
  int last = first - 1;  // the line read last
  std::size_t i = 0;
  while (i < k.size()) {
    if (k[i].kind == cd::Cif_Kind::Tag) {
      const std::string_view name = k[i].text;
      const bool has_value = i + 1 < k.size() && k[i + 1].kind == cd::Cif_Kind::Value;
      last = k[has_value ? i + 1 : i].line;
      if (same_name(name, "_pd_block_id")) {
        const std::optional<std::string> id = block_id(lines, k[i]);
        if (!id) return stop(out, Cif_Part::Block_Id, pl::Failure_Code::Missing_Key, last, "_pd_block_id");
        out.title = *id;
      } else if (same_name(name, "_diffrn_radiation_wavelength")) {
        const std::optional<double> w =
            has_value && !cd::is_null(k[i + 1]) ? plain_number(k[i + 1].text) : std::nullopt;
        if (!w)
          return stop(out, Cif_Part::Wavelength, pl::Failure_Code::Bad_Value, last, "_diffrn_radiation_wavelength");
        out.wavelength = *w;
      } else if (same_name(name, "_pd_calc_intensity_total") || same_name(name, "_refln_d_spacing")) {
        return stop(out, Cif_Part::Loose_Column, pl::Failure_Code::Bad_Layout, last, std::string(name));
      } else if (const auto kind = abscissa_of(name)) {
        out.x_kind = kind;
      }
      i += has_value ? 2 : 1;
      continue;
    }
    if (k[i].kind != cd::Cif_Kind::Loop) {
      ++i;
      continue;
    }
    const Loop l = loop_at(k, i);
    last = k[l.end > l.first_tag ? l.end - 1 : i].line;
    i = l.end;
    if (l.n_tags() == 0) continue;
    // The abscissa a loop announces: its names before the one that makes it a profile or a
    // reflection loop (the names after that one are read as the loop's columns only).
    for (std::size_t j = l.first_tag; j < l.first_value; ++j) {
      if (same_name(k[j].text, "_pd_calc_intensity_total") || same_name(k[j].text, "_refln_d_spacing")) break;
      if (const auto kind = abscissa_of(k[j].text)) out.x_kind = kind;
    }
    if (l.column(k, "_pd_calc_intensity_total") != 0) {
      if (!read_profile_loop(k, l, last, out)) return false;
    } else if (l.column(k, "_refln_d_spacing") != 0) {
      if (!read_reflection_loop(k, l, last, out)) return false;
      out.last_line = last;
      return true;
    }
  }
  out.last_line = n_lines;
  return true;
}

// Read as tokens too, so that a name in a comment or a text field lists nothing and the list ends
// with its values, whatever line follows them.
Cif_Diffractogram_List read_diffractogram_list(const std::vector<std::string>& lines) {
  Cif_Diffractogram_List list;
  cd::Cif_Tokens tok;
  cd::tokenize(lines, 1, static_cast<int>(lines.size()), tok);
  const Tokens& k = tok.tokens;
  for (std::size_t i = 0; i < k.size(); ++i) {
    if (k[i].kind == cd::Cif_Kind::Loop) {
      const Loop l = loop_at(k, i);
      const int c = l.column(k, "_pd_block_diffractogram_id");
      if (c == 0) continue;
      const std::size_t n = l.n_tags();
      for (std::size_t r = 0; r < (l.end - l.first_value) / n; ++r) {
        ++list.count;
        list.last_line = k[l.first_value + r * n + static_cast<std::size_t>(c - 1)].line;
      }
      break;
    }
    if (k[i].kind == cd::Cif_Kind::Tag && cd::equal_nocase(k[i].text, "_pd_block_diffractogram_id")) {
      for (std::size_t v = i + 1; v < k.size() && k[v].kind == cd::Cif_Kind::Value; ++v) {
        ++list.count;
        list.last_line = k[v].line;
      }
      break;
    }
  }
  return list;
}

}  // namespace KSX_Cif_Profile
