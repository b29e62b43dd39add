// The control file of a data-reduction run: reader and writer of the front-end.
#include "tools/gsorvik/gsorvik.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <type_traits>
#include <vector>

#include "platform/core/environment.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace gsorvik {
namespace {

std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}
std::string ltrim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}
// Characters from column col (1-based) on.
std::string from(const std::string& s, std::size_t col) { return s.size() >= col ? s.substr(col - 1) : std::string(); }

// n numbers free-format (blanks or commas between them); false, and v kept, when one cannot be
// read (a real that is not finite cannot).
template <class T>
bool read_n(const std::string& text, T* v, int n) {
  const std::size_t count = static_cast<std::size_t>(n);
  if constexpr (std::is_integral_v<T>) {
    const auto x = number_words::first_ints(text, count);
    if (!x) return false;
    std::copy(x->begin(), x->end(), v);
  } else {
    const auto x = number_words::first_finite_reals(text, count);
    if (!x || !std::all_of(x->begin(), x->end(), [](double d) { return std::isfinite(static_cast<T>(d)); }))
      return false;
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<T>((*x)[i]);
  }
  return true;
}
std::string after_blank(const std::string& line) {
  const auto b = line.find(' ');
  return b == std::string::npos ? std::string() : rtrim(ltrim(line.substr(b)));
}
std::string num(double v, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%12.*f", d, v);
  return buf;
}
std::string nine(const Mat9& m) {
  std::string s;
  for (float v : m) s += num(v, 4);
  return s;
}

// A line as the reader takes it: without its carriage return, cut to 132 characters.
std::string clean(std::string raw) {
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  if (raw.size() > 132) raw.resize(132);
  return raw;
}

// The first five characters, upper case, of a left-adjusted line the reader looks at ("" for a
// comment or a blank line); "KVEC " and "TWIN " also stand for the bare keyword.
std::string keyword_of(const std::string& line) {
  if (line.empty() || line[0] == '!') return {};
  std::string key = KSX_String_Utilities::u_case(line.substr(0, std::min<std::size_t>(5, line.size())));
  if ((key == "KVEC" || key == "TWIN") && line.size() == 4) key += ' ';
  return key;
}

const char* const Items[] = {"TITLE", "INPFI", "OUTFI", "KVEC ", "TRANS", "SCALE", "SPGR ", "EPSIL",
                             "NFRDL", "CELL ", "WAVE ", "HKL_T", "POWDE", "DOMAI"};
const char* const Twin_Items[] = {"TWIN_nam", "TWIN_typ", "TWIN_trf", "TWIN_mat",
                                  "TWIN_ubm", "TWIN_mac", "TWIN_spg"};

// Each line of a control file with the item it holds: the keyword of an item the front-end
// writes, "TWIN" for every line from a TWIN line to its TWIN_end, "" for the others (comments,
// WARN, anything the front-end does not know), which are always written back as they were. raws
// gets the text of each line.
std::vector<front_end::Keyed_Line> keyed_lines(std::vector<front_end::Keyed_Line> out,
                                               std::vector<std::string>& raws) {
  raws.clear();
  bool in_twin = false;
  for (front_end::Keyed_Line& l : out) {
    raws.push_back(l.text);
    const std::string line = ltrim(clean(l.text));
    std::string key;
    if (in_twin) {
      key = "TWIN";
      if (line.compare(0, 8, "TWIN_end") == 0) in_twin = false;
    } else {
      const std::string kw = keyword_of(line);
      if (kw == "TWIN ") {
        key = "TWIN";
        in_twin = true;
      } else {
        for (const char* k : Items)
          if (kw == k) key = k;
      }
    }
    l.key = key;
  }
  return out;
}

// Sets in from the lines of a control file; the error message, "" when it read.
std::string read_items(Sorvik_Input& in, const std::vector<std::string>& raws) {
  for (std::size_t li = 0; li < raws.size(); ++li) {
    const std::string line = ltrim(clean(raws[li]));
    const std::string key = keyword_of(line);
    if (key.empty()) continue;
    if (key == "TITLE") {
      in.title = rtrim(ltrim(from(line, 6)).substr(0, 80));
    } else if (key == "INPFI") {
      in.reflection_file = after_blank(line).substr(0, 256);
    } else if (key == "OUTFI") {
      in.output_code = after_blank(line).substr(0, 256);
    } else if (key == "KVEC ") {
      if (!read_n(from(line, 6), in.kvec.data(), 3)) return "Error reading the propagation vector!";
      in.kvec_given = true;
    } else if (key == "TRANS") {
      in.trans_given = read_n(after_blank(line), in.trans.data(), 9);
    } else if (key == "SCALE") {
      in.scale_given = read_n(from(line, 7), &in.scale, 1);
    } else if (key == "SPGR ") {
      in.space_group = rtrim(ltrim(from(line, 6)).substr(0, 60));
    } else if (key == "EPSIL") {
      in.tol_given = read_n(from(line, 7), &in.tolerance, 1);
    } else if (key == "NFRDL") {
      in.friedel = false;
    } else if (key == "CELL ") {
      in.cell_given = read_n(from(line, 6), in.cell.data(), 6);
    } else if (key == "WAVE ") {
      in.wave_given = read_n(from(line, 6), &in.wavelength, 1);
    } else if (key == "HKL_T") {
      read_n(from(line, 6), &in.format_code, 1);
    } else if (key == "WARN ") {
      read_n(from(line, 7), &in.warn, 1);
    } else if (key == "POWDE") {
      in.powder = true;
    } else if (key == "DOMAI") {
      in.domain_average = true;
    } else if (key == "TWIN ") {
      in.n_domains = 0;
      in.twin_other_lines.clear();
      while (++li < raws.size()) {
        const std::string t = ltrim(clean(raws[li]));
        const std::string item = t.substr(0, std::min<std::size_t>(8, t.size()));
        if (item == "TWIN_end") break;
        if (t.empty() || t[0] == '!' || t[0] == '#' ||
            std::find(std::begin(Twin_Items), std::end(Twin_Items), item) == std::end(Twin_Items)) {
          in.twin_other_lines.push_back(raws[li]);
          continue;
        }
        std::string value = from(t, 9);
        const auto bang = value.find('!');
        if (bang != std::string::npos) value.resize(bang);
        value = rtrim(ltrim(value));
        const std::string bad = "Error reading the TWIN law file, item: " + item;
        if (item == "TWIN_nam") {
          in.twin_name = rtrim(ltrim(from(t, 9)).substr(0, 80));
        } else if (item == "TWIN_typ") {
          int ty = 0;
          if (!read_n(value, &ty, 1)) return bad;
          if (ty < 1 || ty > 3) return "Illegal TWIN_typ: It should be 1,2 or 3!";
          in.twin_type = ty;
        } else if (item == "TWIN_trf") {
          if (!read_n(value, in.ub_trf.data(), 9)) return bad;
          in.ub_trf_given = true;
        } else if (item == "TWIN_mat") {
          if (in.n_domains >= 24) continue;  // room for 24 domains
          if (!read_n(value, in.domains[in.n_domains].data(), 9)) return bad;
          ++in.n_domains;
        } else if (item == "TWIN_ubm") {
          if (!read_n(value, in.ub.data(), 9)) return bad;
          in.ub_given = true;
        } else if (item == "TWIN_mac") {
          in.diffractometer = value.substr(0, 20);
        } else if (item == "TWIN_spg") {
          in.domain_group = value.substr(0, 40);
          in.domain_group_given = true;
        }
      }
      in.twin = true;
    }
  }
  return {};
}

// The lines the front-end writes for in, in its own order, each with its item.
std::vector<front_end::Keyed_Line> red_lines(const Sorvik_Input& in) {
  std::vector<front_end::Keyed_Line> v;
  auto put = [&v](const char* key, const std::string& s) { v.push_back({key, s}); };
  put("TITLE", "TITLE " + rtrim(in.title));
  put("INPFI", "INPFIL " + rtrim(in.reflection_file));
  put("OUTFI", "OUTFIL " + rtrim(in.code));
  if (in.cell_given) {
    std::string c = "CELL ";
    for (int i = 0; i < 6; ++i) c += num(in.cell[i], i < 3 ? 6 : 4);
    put("CELL ", rtrim(c));
  }
  if (!rtrim(in.space_group).empty()) put("SPGR ", "SPGR " + rtrim(in.space_group));
  if (in.wave_given) put("WAVE ", "WAVE " + num(in.wavelength, 5));
  char fc[16];
  std::snprintf(fc, sizeof fc, "%4d", in.format_code);
  put("HKL_T", std::string("HKL_T ") + fc);
  if (in.trans_given) put("TRANS", "TRANSF " + nine(in.trans));
  if (!in.friedel) put("NFRDL", "NFRDL ");
  if (in.scale_given) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%#12.4G", in.scale);
    put("SCALE", std::string("SCALE ") + buf);
  }
  if (in.powder) put("POWDE", "POWDER ");
  if (in.tol_given) put("EPSIL", "EPSIL " + num(in.tolerance, 4));
  if (in.kvec_given) put("KVEC ", "KVEC " + num(in.kvec[0], 4) + num(in.kvec[1], 4) + num(in.kvec[2], 4));
  if (in.domain_average) put("DOMAI", "DOMAIN ");
  if (in.twin) {
    put("TWIN", "TWIN ");
    put("TWIN", "TWIN_nam " + rtrim(in.twin_name));
    std::snprintf(fc, sizeof fc, "%4d", in.twin_type);
    put("TWIN", std::string("TWIN_typ ") + fc);
    if (in.ub_trf_given) put("TWIN", "TWIN_trf " + nine(in.ub_trf));
    for (int n = 0; n < std::min(in.n_domains, 24); ++n) put("TWIN", "TWIN_mat " + nine(in.domains[n]));
    if (in.ub_given) put("TWIN", "TWIN_ubm " + nine(in.ub));
    put("TWIN", "TWIN_mac " + rtrim(in.diffractometer));
    if (in.domain_group_given) put("TWIN", "TWIN_spg " + rtrim(in.domain_group));
    for (const std::string& l : in.twin_other_lines) put("TWIN", l);
    put("TWIN", "TWIN_end ");
  }
  return v;
}

}  // namespace

void Clear_Sorvik_Data(Sorvik_Input& in) {
  const std::string file = in.file_name;
  in = Sorvik_Input{};
  in.file_name = file;
}

std::string Read_Sorvik_Red(Sorvik_Input& in) {
  if (!platform::file_exists(in.file_name)) return "Cannot Found the Input Sorvik File!";
  std::ifstream f(in.file_name, std::ios::binary);
  if (!f) return "Open procedure was impossible for the Input Sorvik File!";
  std::vector<std::string> raws;
  in.file_lines = keyed_lines(front_end::read_job_lines(f), raws);
  in.twin_other_lines.clear();
  const std::string msg = read_items(in, raws);
  in.written_as_read = red_lines(in);
  return msg;
}

std::string Sorvik_Red_Text(const Sorvik_Input& in) {
  return front_end::merge_job_lines(in.file_lines, in.written_as_read, red_lines(in));
}

std::string Write_Sorvik_Red(Sorvik_Input& in) {
  const std::string text = Sorvik_Red_Text(in);
  if (!platform::write_text_file(in.file_name, text))
    return "Save procedure was impossible for the Input Sorvik File!";
  // The file now holds what was written: the next save starts from it, and sorvik names its
  // output files after its last OUTFIL line.
  std::vector<std::string> raws;
  std::istringstream lines(text);
  in.file_lines = keyed_lines(front_end::read_job_lines(lines), raws);
  in.written_as_read = red_lines(in);
  for (const front_end::Keyed_Line& l : in.file_lines)
    if (l.key == "OUTFI") in.output_code = after_blank(ltrim(clean(l.text)));
  return {};
}

std::string Run_Sorvik(const Sorvik_Input& in, const std::string& program) {
  // sorvik takes the code of its control file (the name without its extension).
  const auto dot = in.file_name.rfind('.');
  platform::Process_Request req;
  req.argv = {program, dot == std::string::npos ? in.file_name : in.file_name.substr(0, dot)};
  req.hidden = true;
  const platform::Process_Result r = platform::run_process(req);
  return r.started ? std::string() : r.error;
}

}  // namespace gsorvik
