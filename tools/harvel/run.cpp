// The retrieval run: the command line or the commands of an instructions file, each fetching its
// numors, grouping and adding them and writing one pattern file per group.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "fixed_helpers.h"
#include "detector_frames.h"
#include "formats/ksx_diffractometer_geometry.h"
#include "hkl_map.h"
#include "harvel.h"
#include "patterns/ksx_diffraction_patterns.h"
#include "patterns/ksx_instrm_data.h"
#include "platform/core/environment.h"
#include "refine_support/ksx_console_messages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace harvel {

namespace detail {

int numbers(std::string_view text, std::vector<double>& v) {
  v.clear();
  std::size_t i = 0;
  for (;;) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i >= text.size()) break;
    std::size_t j = i;
    while (j < text.size() && text[j] != ' ' && text[j] != '\t') ++j;
    double x = 0.0;
    if (!fixfmt::parse_free_real(text.substr(i, j - i), x)) break;
    v.push_back(x);
    i = j;
  }
  return static_cast<int>(v.size());
}

int words(std::string_view text) {
  int n = 0;
  bool in = false;
  for (char c : text) {
    const bool b = c == ' ' || c == '\t';
    if (!b && !in) ++n;
    in = !b;
  }
  return n;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void screen(const Harvel_State& H, const std::string& line) {
  file_units::write_line(H.Screen_Unit, line);
  file_units::flush(H.Screen_Unit);
}

std::string blanks_for_tabs(std::string text) {
  bool quoted = false;
  for (char& c : text) {
    if (c == '"') quoted = !quoted;
    if (c == '\t' && !quoted) c = ' ';
  }
  return text;
}

}  // namespace detail

bool Output_Is_An_Input(const Harvel_State& H, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return false;
  for (const std::string& in : H.Command_Inputs)
    if (file_units::same_file(path, in)) {
      KSX_Console_Messages::Console_Error_Message(
          " The file " + path + " to be written is the same file as the input " + in + ": it is not written", H.Screen_Unit);
      return true;
    }
  return false;
}

namespace {

namespace ID = KSX_Instrm_Data;
namespace DP = KSX_Diffraction_Patterns;
using detail::screen;
using Clock = std::chrono::steady_clock;

void error(const Harvel_State& H, const std::string& m) { KSX_Console_Messages::Console_Error_Message(m, H.Screen_Unit); }

std::string digits(long long v, int n) {
  if (v < 0) return std::string(n, '*');
  return fixfmt::I(v, n, n);
}

// The instructions file being run (blank in command-line mode).

std::string value_text(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}

// Why the powder numor num, read from path, cannot be added: a monitor that is not positive (the
// counts are normalised by it; QA7 and QC5 by the monitor of each frame), or a count below zero
// (its variance, the count itself, would give it an infinite weight). Blank when it can.
std::string unusable_numor(int num, const std::string& path, const std::string& instr, const ID::Powder_Numor_Type& n) {
  const std::string name = " The numor " + digits(num, 6) + " (file " + path + ")";
  if (!(n.monitor > 0.0)) return name + " has the monitor " + value_text(n.monitor) + ", which is not positive";
  if ((instr == "QA7" || instr == "QC5") && n.frame_values.extent(1) >= Frame_Monitor_Row) {
    const int frames = std::min(n.n_frames, n.frame_values.extent(2));
    for (int f = 1; f <= frames; ++f)
      if (const double m = n.frame_values(Frame_Monitor_Row, f); !(m > 0.0))
        return name + " has the monitor " + value_text(m) + " in frame " + std::to_string(f) + ", which is not positive";
  }
  for (int f = 1; f <= n.counts.extent(2); ++f)
    for (int c = 1; c <= n.counts.extent(1); ++c)
      if (const double y = n.counts(c, f); y < 0.0)
        return name + " holds the negative count " + value_text(y) + " (cell " + std::to_string(c) + ", frame " +
               std::to_string(f) + ")";
  return "";
}

// " (<reason>)", the system's reason for the last failed open or close of unit; blank without.
std::string reason(int unit) {
  const std::string r = file_units::failure_reason(unit);
  return r.empty() ? std::string() : " (" + r + ")";
}

std::string seconds_since(Clock::time_point t0) {
  return fixfmt::F(std::chrono::duration<double>(Clock::now() - t0).count(), 8, 2);
}

// Unpacks path + ".Z" into the current folder with the archiver; false with a message when the
// archiver cannot run or fails.
bool unpack(const Harvel_State& H, const std::string& path) {
  platform::Process_Request req;
  req.argv = H.Archiver_Command;
  req.argv.push_back(path + ".Z");
  req.hidden = true;
  const platform::Process_Result r = platform::run_process(req);
  if (!r.started) {
    error(H, "The archiver \"" + H.Archiver_Command[0] + "\" could not be started to unpack " + path +
          ".Z (" + r.error + "); install it (Debian package p7zip-full) or uncompress the numor");
    return false;
  }
  if (r.exit_status != 0) {
    error(H, "The archiver failed on " + path + ".Z (exit status " + std::to_string(r.exit_status) + ")");
    return false;
  }
  return true;
}

// The efficiencies of the active cells times 1000 as four-byte integers, detector by detector;
// false, with the message, when the file could not be written.
bool write_calibration_image(const Harvel_State& H, const ID::Calibration_Type& cal) {
  const int unit = 55;
  if (Output_Is_An_Input(H, "calib_qc5.bin")) return false;
  if (file_units::open(unit, "calib_qc5.bin", file_units::Mode::Replace, file_units::Access::Stream) != file_units::IO_OK) {
    error(H, " Error opening the file: calib_qc5.bin for writing!" + reason(unit));
    return false;
  }
  file_units::write_i32(unit, 128);
  file_units::write_i32(unit, 128);
  for (int d = 1; d <= 128; ++d)
    for (int c = 1; c <= 128; ++c) {
      const bool inside = d <= cal.effic.extent(2) && c <= cal.effic.extent(1);
      const bool on = inside && cal.active(c, d) != 0;
      file_units::write_i32(unit, on ? static_cast<std::int32_t>(std::lround(cal.effic(c, d) * 1000.0)) : 0);
    }
  if (file_units::close(unit) != file_units::IO_OK) {
    screen(H, " => Error writing file: calib_qc5.bin" + reason(unit));
    return false;
  }
  return true;
}

// The file to read numor num from: the data directory's copy, or one unpacked from its ".Z"
// copy into the current folder (unpacked set). Blank, with a message, when there is none.
std::string fetch(const Harvel_State& H, int num, bool& unpacked) {
  const Harvel_Options& o = H.Options;
  unpacked = false;
  const std::string name = digits(num, 6);
  const std::string path = o.data_dir + name;
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) return path;
  if (std::filesystem::exists(path + ".Z", ec)) {
    if (!unpack(H, path)) return "";
    unpacked = true;
    return name;
  }
  error(H, "The Numor " + fixfmt::trimmed(path) + " doesn't exist");
  return "";
}

bool selected(const Harvel_State& H, int num) {
  const Harvel_Options& o = H.Options;
  bool in_block = false;
  for (int k = 0; k < o.n_blocks; ++k) in_block = in_block || (o.blocks[k][0] <= num && num <= o.blocks[k][1]);
  return in_block && !(o.skip && o.skip_value > 1 && num % o.skip_value == 0);
}

struct Command_Result {
  bool stop = false;  // end the program (option error, -inf, a grouping failure)
  bool failed = false;
};

Command_Result run_command(Harvel_State& H, const std::string& command) {
  Command_Result res;
  const auto t0 = Clock::now();
  if (Read_Harvel_Options(H, command) != 0) {
    Write_Harvel_Usage(H);
    screen(H, " => The input cmdline was: " + fixfmt::trimmed(command));
    return {true, true};
  }
  const Harvel_Options& o = H.Options;
  H.Command_Inputs.clear();
  for (const std::string& in : {H.Instructions_File, o.calibration, o.ub_file})
    if (!in.empty()) H.Command_Inputs.push_back(in);
  const std::string instr = detail::upper(fixfmt::trimmed(o.instrument));
  const bool here = o.data_dir == "./";
  int first = o.blocks[0][0], last = o.blocks[0][1];
  for (int k = 0; k < o.n_blocks; ++k) {
    first = std::min(first, o.blocks[k][0]);
    last = std::max(last, o.blocks[k][1]);
  }
  const int Info_Unit = 53;
  const std::string info_name = "info_data_" + fixfmt::trimmed(o.instrument) + ".inf";
  if (o.info) {
    if (file_units::open(Info_Unit, info_name, file_units::Mode::Replace) != file_units::IO_OK) {
      error(H, " Error opening the file: " + info_name + " for writing!" + reason(Info_Unit));
      return {true, true};
    }
    std::string head = "  INFORMATION ABOUT NUMORS " + digits(first, 6) + " TO " + digits(last, 6);
    if (o.year_cycle) head += " OF CYCLE" + digits(o.cycle, 6) + " AND YEAR " + digits(o.year, 6);
    head += " FROM " + instr;
    file_units::write_line(Info_Unit, head);
    file_units::write_line(Info_Unit, "  " + std::string(o.year_cycle ? 67 : 62, '='));
    file_units::write_line(Info_Unit, " ");
    const std::string cols =
        o.single_crystal
            ? "   Numor          Title                                  Header                 Hmin    Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength"
            : "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset    Treg  Tsample  Wavelength";
    file_units::write_line(Info_Unit, cols);
    screen(H, cols);
  }
  // The info file closed, its name announced; the command then ends the program.
  auto finish_info = [&](bool failed) -> Command_Result {
    if (Output_Is_An_Input(H, info_name)) {
      file_units::close(Info_Unit, false);
      return {true, true};
    }
    if (file_units::close(Info_Unit) != file_units::IO_OK) {
      screen(H, " => Error writing file: " + info_name + " (" + file_units::failure_reason(Info_Unit) + ")");
      return {true, true};
    }
    screen(H, " => The information about read Numors are in file: " + info_name);
    return {true, failed};
  };
  std::vector<ID::Powder_Numor_Type> list;
  ID::Alloc_Powder_Numors((last - first) / o.step + 1, 0, 0, 0, list);
  int nread = 0;
  if (o.single_crystal) {
    std::vector<ID::SXTAL_Numor_Type> sx;
    ID::Alloc_SXTAL_Numors((last - first) / o.step + 1, 0, 0, 0, sx);
    int ns = 0;
    std::vector<int> unread;
    for (int num = first; num <= last; num += o.step) {
      if (!selected(H, num)) continue;
      bool unpacked = false;
      const std::string from = fetch(H, num, unpacked);
      if (from.empty()) {
        res.failed = true;
        unread.push_back(num);
        continue;
      }
      ID::Instrm_Data_Error = false;
      ID::Read_SXTAL_Numor(from, instr, sx[ns], o.info);
      // The QJ9 reader keeps its file connected for later frames; each numor is read once here,
      // so its unit is freed (a long list would otherwise use up the units the run writes on).
      if (const int u = file_units::unit_of(from); u >= 0) file_units::close(u);
      if (o.info) {
        // Written also after a failed read, from what the record holds.
        const ID::SXTAL_Numor_Type& n = sx[ns];
        auto three = [](const std::array<double, 3>& v) {
          return fixfmt::F(v[0], 8, 2) + fixfmt::F(v[1], 8, 2) + fixfmt::F(v[2], 8, 2) + "  ";
        };
        const std::string l = fixfmt::I(n.numor, 8) + "  " + fixfmt::pad(n.title, 32) + "  " + fixfmt::pad(n.header, 32) +
                              three(n.hmin) + three(n.hmax) + three({n.conditions[0], n.conditions[1], n.conditions[2]}) +
                              fixfmt::F(n.wave, 12, 5);
        file_units::write_line(Info_Unit, l);
        screen(H, l);
      }
      if (ID::Instrm_Data_Error) {
        error(H, ID::Instrm_Data_Error_Message());
        res.failed = true;
        unread.push_back(num);
        continue;
      }
      ++ns;
      H.Command_Inputs.push_back(from);
      std::error_code ec;
      if (unpacked && !here) std::filesystem::remove(from, ec);
    }
    if (o.info) return finish_info(res.failed);
    screen(H, " => CPU-time for copying-reading data: " + seconds_since(t0) + " seconds");
    // The map is named by its first and last numor: one without a numor between them is not built.
    if (!unread.empty()) {
      error(H, " No map built: the numor " + digits(unread[0], 6) + " of the selection could not be read" +
            (unread.size() > 1 ? " (and " + std::to_string(unread.size() - 1) + " more)" : std::string()) +
            "; no file is written");
      return {false, true};
    }
    if (ns < 1) return {false, true};
    KSX_Console_Messages::Console_Info_Message("Now we have to construct I(qh,qk,ql)", H.Screen_Unit);
    ID::Matrix3 ub = sx[0].ub;
    double wave = sx[0].wave;
    if (o.ub_read) {
      ub = o.ub;
      if (o.wave_read) wave = o.wavelength;
    }
    ID::Instrm_Data_Error = false;
    ID::Set_Current_Orientation(wave, ub);
    if (ID::Instrm_Data_Error) {
      error(H, ID::Instrm_Data_Error_Text);
      return {false, true};
    }
    if (instr == "QJ9")
      KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(760.0f, 2.5f, 1.56f, 640, 256, 3);
    else
      KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
    int status = 0;
    if (!Write_HKL_Binary_Map(H, status, sx, ns)) res.failed = true;
    return res;
  }
  // The numors of the selection that could not be fetched or read, and those read but refused.
  std::vector<int> unread, refused;
  for (int num = first; num <= last; num += o.step) {
    if (!selected(H, num)) continue;
    const std::string name = digits(num, 6);
    bool unpacked = false;
    const std::string read_from = fetch(H, num, unpacked);
    if (read_from.empty()) {
      res.failed = true;
      unread.push_back(num);
      continue;
    }
    std::error_code ec;
    ID::Instrm_Data_Error = false;
    ID::Read_Powder_Numor(read_from, instr, list[nread], o.info);
    if (o.info) {
      const ID::Powder_Numor_Type& n = list[nread];
      std::string l = fixfmt::I(n.numor, 8) + "  " + fixfmt::pad(n.title, 32) + "  " + fixfmt::pad(n.header, 32);
      if (!ID::Instrm_Data_Error)
        l += fixfmt::F(n.time, 8, 2) + fixfmt::F(n.monitor, 12, 1) + fixfmt::F(n.conditions[0], 8, 2) +
             fixfmt::F(n.conditions[1], 8, 2) + fixfmt::F(n.conditions[2], 8, 2) + fixfmt::F(n.wave, 12, 5);
      file_units::write_line(Info_Unit, l);
      screen(H, l);
    }
    if (ID::Instrm_Data_Error) {
      error(H, ID::Instrm_Data_Error_Message());
      res.failed = true;
      unread.push_back(num);
      continue;
    }
    H.Command_Inputs.push_back(read_from);
    // The unpacked copy is removed unless the data directory is the current one.
    if (unpacked && !here) std::filesystem::remove(name, ec);
    if (!o.info) {
      const std::string why = unusable_numor(num, unpacked ? o.data_dir + name + ".Z" : read_from, instr, list[nread]);
      if (!why.empty()) {
        error(H, why + "; the numor is not added");
        res.failed = true;
        refused.push_back(num);
        continue;
      }
    }
    ++nread;
  }
  if (o.info) return finish_info(res.failed);
  // A sum without one of its numors would be written under the full range (and with -add N
  // every later block would shift), so nothing is added then and earlier files stay as they were.
  if (o.add && (!unread.empty() || !refused.empty())) {
    const std::vector<int>& bad = unread.empty() ? refused : unread;
    error(H, " No numors added: the numor " + digits(bad[0], 6) + " of the selection " +
          (unread.empty() ? "was refused" : "could not be read") +
          (bad.size() > 1 ? " (and " + std::to_string(bad.size() - 1) + " more)" : std::string()) +
          "; no file is written");
    return {false, true};
  }
  // Groups, numbered from 1 (0 none).
  std::vector<int> group(nread, 0);
  int ngroups = 0;
  if (!o.add) {
    for (int i = 0; i < nread; ++i) group[i] = i + 1;
    ngroups = nread;
  } else if (o.dT > 0.0) {
    double tmin = 1e300, tmax = -1e300;
    for (int i = 0; i < nread; ++i) {
      tmin = std::min(tmin, list[i].conditions[2]);
      tmax = std::max(tmax, list[i].conditions[2]);
    }
    if (nread > 0 && tmin == tmax) {
      for (int i = 0; i < nread; ++i) group[i] = 1;
      ngroups = 1;
    } else if (nread > 0) {
      const int windows = static_cast<int>(std::floor((tmax - tmin) / (2 * o.dT))) + 2;
      bool missing = false;
      for (int w = 0; w < windows; ++w) {
        const double centre = tmin + 2 * w * o.dT;
        bool used = false;
        for (int i = 0; i < nread; ++i)
          if (group[i] == 0 && std::fabs(list[i].conditions[2] - centre) < o.dT) {
            if (!used) ++ngroups;
            used = true;
            group[i] = ngroups;
          }
      }
      for (int i = 0; i < nread; ++i) missing = missing || group[i] == 0;
      if (missing) {
        error(H, "Some Numors weren't selected to be added in a particular range");
        for (int i = 0; i < nread; ++i)
          screen(H, "Numor: " + digits(list[i].numor, 6) + "  Interval: " + fixfmt::I(group[i], 5));
        return {true, true};
      }
    }
  } else if (o.add_block >= 1) {
    ngroups = nread / o.add_block;
    for (int i = 0; i < ngroups * o.add_block; ++i) group[i] = i / o.add_block + 1;
    // The numors of an incomplete last block are not added: said, and the run fails.
    if (const int left = nread - ngroups * o.add_block; left > 0) {
      error(H, "-add N " + std::to_string(o.add_block) + ": the last " + std::to_string(left) + " numor(s), from " +
            digits(list[ngroups * o.add_block].numor, 6) + ", make no full block and are not added");
      res.failed = true;
    }
  } else {
    for (int i = 0; i < nread; ++i) group[i] = 1;
    ngroups = nread > 0 ? 1 : 0;
  }
  screen(H, " => CPU-time for copying-reading data: " + seconds_since(t0) + " seconds");
  const bool buf = ngroups >= 6;
  if (buf && Output_Is_An_Input(H, o.code + ".buf")) return {true, true};
  if (buf && file_units::open(Buf_Unit, o.code + ".buf", file_units::Mode::Replace) != file_units::IO_OK) {
    error(H, " Error opening the file: " + o.code + ".buf for writing!" + reason(Buf_Unit));
    return {true, true};
  }
  for (int g = 1; g <= ngroups; ++g) {
    int firstm = -1;
    std::vector<bool> active(list.size(), false);
    for (int i = 0; i < nread; ++i)
      if (group[i] == g) {
        active[i] = true;
        if (firstm < 0) firstm = i;
      }
    std::string out = o.code + "_";
    if (o.label) {
      const long t = std::lround(list[firstm].conditions[0]);
      out += t < 0 || t > 9999 ? "****" : digits(t, 4);
    } else if (o.add)
      out += digits(g, 4);
    else
      out += list[firstm].numor > 999999 ? "******" : digits(list[firstm].numor, 6);
    if (o.detector >= 1) out += "_Det_" + digits(o.detector, 3);
    if (!o.format_given || o.format == 1)
      out += ".xys";
    else if (o.format == 0 || o.format == 2)
      out += ".dat";
    ID::Calibration_Type cal;
    bool cal_ok = false;
    if (!o.calibration.empty()) {
      ID::Instrm_Data_Error = false;
      ID::Read_Calibration_File(o.calibration, instr, cal);
      if (ID::Instrm_Data_Error) {
        error(H, ID::Instrm_Data_Error_Text);
      } else {
        cal_ok = true;
        if (instr == "QB3" || instr == "QK5") KSX_Console_Messages::Console_Info_Message("Calibration file: " + fixfmt::trimmed(o.calibration), H.Screen_Unit);
      }
    }
    DP::Diffraction_Pattern pat;
    ID::Instrm_Data_Error = false;
    std::optional<double> mon;
    if (o.monitor > 0.01) mon = o.monitor;
    std::optional<int> det;
    if (instr == "QD2" && o.detector >= 1) det = o.detector;
    if (instr == "QC5") {
      if (cal_ok && !write_calibration_image(H, cal)) res.failed = true;
      bool image_written = true;
      Calc_Detector_Frames(H, list, nread, active, std::array<bool, 128>{}, pat, mon, o.percentage,
                           cal_ok ? &cal : nullptr, &image_written);
      if (!image_written) res.failed = true;
    } else {
      ID::Add_Powder_Numors(list, nread, active, pat, mon, det, cal_ok ? &cal : nullptr);
    }
    if (ID::Instrm_Data_Error) {
      error(H, ID::Instrm_Data_Error_Text);
      res.failed = true;
      continue;
    }
    if (pat.npts < 1) {
      // An adding that gives no point is a failure, not an empty file.
      error(H, " The numors added from " + digits(list[firstm].numor, 6) + " gave no points (instrument of the numor: " +
            fixfmt::trimmed(list[firstm].instrm) + ")");
      res.failed = true;
      continue;
    }
    if (Output_Is_An_Input(H, out)) {
      res.failed = true;
      continue;
    }
    screen(H, " => Writing file: " + out);
    if (buf) file_units::write_line(Buf_Unit, out);
    DP::Pattern_Error = false;
    if (o.format == 0 && o.format_given)
      DP::Write_Pattern_Integer_Counts(out, pat);
    else if (!o.format_given || o.format == 1)
      DP::Write_Pattern_XYSigma(out, pat);
    else if (o.format == 2)
      DP::Write_Pattern_Counts(out, pat);
    if (DP::Pattern_Error) {
      error(H, DP::Pattern_Error_Text);
      res.failed = true;
    }
  }
  if (buf && file_units::close(Buf_Unit) != file_units::IO_OK) {
    screen(H, " => Error writing file: " + o.code + ".buf (" + file_units::failure_reason(Buf_Unit) + ")");
    res.failed = true;
  }
  return res;
}

// The closing keypress keeps a console window open for a user at a terminal; input that is no
// terminal (a script, a pipe that may stay open) never waits for a key.
int finish(const Harvel_State& H, int status) {
  if (H.Keyboard_Unit == file_units::Stdin_Unit && !::isatty(STDIN_FILENO)) return status;
  screen(H, "");
  file_units::write_text(H.Screen_Unit, " => Press <enter> to finish ");
  file_units::flush(H.Screen_Unit);
  std::string key;
  file_units::read_line(H.Keyboard_Unit, key);
  return status;
}

}  // namespace

int Main_Harvel(Harvel_State& H, const std::vector<std::string>& args) {
  H.Options = Harvel_Options{};
  H.Instructions_File.clear();
  if (args.empty()) {
    Write_Harvel_Usage(H);
    return finish(H, 0);
  }
  const auto t0 = Clock::now();
  std::string cmd;
  for (const auto& a : args) cmd += (cmd.empty() ? "" : " ") + a;
  cmd = cmd.substr(0, cmd.find('>'));
  bool failed = false;
  if (cmd.find("-fil") != std::string::npos) {
    const std::string file = args.size() >= 2 ? fixfmt::trimmed(args[1]) : std::string();
    std::error_code ec;
    if (file.empty()) {
      error(H, " Need the name of the file for Instructions!!");
      return finish(H, 1);
    }
    if (!std::filesystem::exists(file, ec)) {
      error(H, " File with instructions to run the program not found! (" + file + ")");
      return finish(H, 1);
    }
    if (std::filesystem::is_directory(file, ec)) {
      error(H, " Problems when try to open the file with instructions to run the program! (" + file + " is a directory)");
      return finish(H, 1);
    }
    if (file_units::open(Instructions_Unit, file, file_units::Mode::Read) != file_units::IO_OK) {
      error(H, " Problems when try to open the file with instructions to run the program!");
      return finish(H, 1);
    }
    H.Instructions_File = file;
    screen(H, "");
    screen(H, " => PROGRAM  Harvel running ... ");
    screen(H, "");
    int count = 0;
    bool first_command = true;
    for (;;) {
      std::string line;
      if (file_units::read_line(Instructions_Unit, line) != file_units::IO_OK) {
        if (first_command) {
          error(H, " Problems reading the instructions to run the program! (" + file + " is empty or unreadable)");
          file_units::close(Instructions_Unit);
          return finish(H, 1);
        }
        line.clear();
      } else {
        ++count;
      }
      line = detail::blanks_for_tabs(line);
      if (fixfmt::trimmed(line).find_first_not_of(' ') == std::string::npos) {
        screen(H, " => Number of processed lines: " + fixfmt::I(count, 2));
        screen(H, " => No more lines in " + file + " to process");
        break;
      }
      const Command_Result r = run_command(H, line.substr(line.find_first_not_of(' ')));
      if (r.failed) screen(H, " => The command failed in line " + std::to_string(count) + " of " + file);
      failed = failed || r.failed;
      if (r.stop) {
        file_units::close(Instructions_Unit);
        return finish(H, r.failed ? 1 : 0);
      }
      first_command = false;
    }
    file_units::close(Instructions_Unit);
  } else {
    screen(H, "");
    screen(H, " => PROGRAM  Harvel running ... ");
    screen(H, "");
    const std::size_t p = cmd.find_first_not_of(' ');
    const Command_Result r = run_command(H, p == std::string::npos ? std::string() : cmd.substr(p));
    if (r.stop) return finish(H, r.failed ? 1 : 0);
    failed = r.failed;
  }
  screen(H, " => Total CPU-time: " + seconds_since(t0) + " seconds");
  // Any failed command makes the exit status 1, so a script sees a failed run as failed
  // even when later commands went well.
  return finish(H, failed ? 1 : 0);
}

int Main_Harvel(const std::vector<std::string>& args) {
  Harvel_State H;
  return Main_Harvel(H, args);
}

}  // namespace harvel
