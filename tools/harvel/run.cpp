// The retrieval run: the command line or the commands of an instructions file, each fetching its
// numors, grouping and adding them and writing one pattern file per group.
#include <algorithm>
#include <ctime>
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

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

void screen(const Harvel_State& H, const std::string& line) {
  file_units::write_line(H.Screen_Unit, line);
  file_units::flush(H.Screen_Unit);
}

}  // namespace detail

bool Output_Is_An_Input(Harvel_State& H, const std::string& path) {
  const file_units::Output_Clash clash = file_units::output_clash(H.Command_Files, path);
  if (clash.file.empty()) {
    file_units::note_output(H.Command_Files, path);
    return false;
  }
  KSX_Console_Messages::Console_Error_Message(" The file " + path + " to be written is the same file as the " +
                                                  (clash.input ? "input " : "output ") + clash.file +
                                                  (clash.input ? "" : " of this command") + ": it is not written",
                                              H.Screen_Unit);
  return true;
}

namespace {

namespace ID = KSX_Instrm_Data;
namespace DP = KSX_Diffraction_Patterns;
using detail::screen;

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
// counts are divided by it, QA7 and QC5 by the monitor of each frame, and would turn infinite or
// NaN in the written pattern), or a count below zero (its variance, the count itself, would give
// a NaN sigma). Blank when it can.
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
std::string reason(const Harvel_State& H, int unit) {
  const std::string r = file_units::output_failure_reason(H.Command_Files, unit);
  return r.empty() ? std::string() : " (" + r + ")";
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
bool write_calibration_image(Harvel_State& H, const ID::Calibration_Type& cal) {
  const int unit = 55;
  if (Output_Is_An_Input(H, "calib_qc5.bin")) return false;
  if (file_units::open_output(H.Command_Files, unit, "calib_qc5.bin", file_units::Mode::Replace, file_units::Access::Stream) !=
      file_units::IO_OK) {
    error(H, " Error opening the file: calib_qc5.bin for writing!" + reason(H, unit));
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
    screen(H, " => Error writing file: calib_qc5.bin" + reason(H, unit));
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

// Processor seconds of the run.
double cpu_seconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

std::string seconds_since(double t0) { return fixfmt::F(cpu_seconds() - t0, 8, 2); }

// The groups of the numors read (group[i] from 1, 0 none), given the sample temperature of each;
// false when -add T leaves a numor outside every window (the list is then on the screen).
bool make_groups(const Harvel_State& H, const std::vector<double>& sample_t, const std::vector<int>& numor,
                 std::vector<int>& group, int& ngroups) {
  const Harvel_Options& o = H.Options;
  const int nread = static_cast<int>(sample_t.size());
  group.assign(nread, 0);
  ngroups = 0;
  if (!o.add) {
    for (int i = 0; i < nread; ++i) group[i] = i + 1;
    ngroups = nread;
  } else if (o.dT > 0.0) {
    if (nread == 0) return true;
    const double tmin = *std::min_element(sample_t.begin(), sample_t.end());
    const double tmax = *std::max_element(sample_t.begin(), sample_t.end());
    if (tmin == tmax) {
      for (int i = 0; i < nread; ++i) group[i] = 1;
      ngroups = 1;
      return true;
    }
    const int windows = static_cast<int>(std::floor((tmax - tmin) / (2 * o.dT))) + 2;
    for (int w = 0; w < windows; ++w) {
      const double centre = tmin + 2 * w * o.dT;
      bool used = false;
      for (int i = 0; i < nread; ++i)
        if (group[i] == 0 && std::fabs(sample_t[i] - centre) < o.dT) {
          if (!used) ++ngroups;
          used = true;
          group[i] = ngroups;
        }
    }
    if (std::find(group.begin(), group.end(), 0) != group.end()) {
      error(H, "Some Numors weren't selected to be added in a particular range");
      for (int i = 0; i < nread; ++i) screen(H, "Numor: " + digits(numor[i], 6) + "  Interval: " + fixfmt::I(group[i], 5));
      return false;
    }
  } else if (o.add_block >= 1) {
    // A last incomplete block is not added.
    ngroups = nread / o.add_block;
    for (int i = 0; i < ngroups * o.add_block; ++i) group[i] = i / o.add_block + 1;
  } else {
    for (int i = 0; i < nread; ++i) group[i] = 1;
    ngroups = nread > 0 ? 1 : 0;
  }
  return true;
}

// The map of the single-crystal numors read: orientation, detector geometry and the map.
bool build_map(Harvel_State& H, const std::string& instr, std::vector<ID::SXTAL_Numor_Type>& sx, int ns) {
  const Harvel_Options& o = H.Options;
  screen(H, " => Now we have to construct I(qh,qk,ql)");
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
    return false;
  }
  if (instr == "QJ9")
    KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(760.0f, 2.5f, 1.56f, 640, 256, 3);
  else
    KSX_Diffractometer_Geometry::Set_Diff_Geometry_Params(488.0f, 2.0f, 2.0f, 32, 32, 2);
  int status = 0;
  return Write_HKL_Binary_Map(H, status, sx, ns);
}

// What one command has read: the numors in their records and, for the grouping, the sample
// temperature and number of each numor read.
struct Command_Run {
  std::string instr;
  int first = 0, last = 0;
  std::vector<ID::Powder_Numor_Type> list;
  std::vector<ID::SXTAL_Numor_Type> sx;
  std::vector<double> sample_t;
  std::vector<int> numor;
  int nread = 0;
};

const int Info_Unit = 53;

std::string info_file_name(const Harvel_Options& o) { return "info_data_" + fixfmt::trimmed(o.instrument) + ".inf"; }

// Opens the information file and writes its heading; false, with the message, when it cannot be
// opened.
bool open_info(const Harvel_State& H, const Command_Run& run) {
  const Harvel_Options& o = H.Options;
  const std::string info_name = info_file_name(o);
  if (file_units::open(Info_Unit, info_name, file_units::Mode::Replace) != file_units::IO_OK) {
    error(H, " Error opening the file: " + info_name + " for writing!" + reason(H, Info_Unit));
    return false;
  }
  std::string head = "  INFORMATION ABOUT NUMORS " + digits(run.first, 6) + " TO " + digits(run.last, 6);
  if (o.year_cycle) head += " OF CYCLE" + digits(o.cycle, 6) + " AND YEAR " + digits(o.year, 6);
  head += " FROM " + run.instr;
  file_units::write_line(Info_Unit, head);
  file_units::write_line(Info_Unit, "  " + std::string(o.year_cycle ? 67 : 62, '='));
  file_units::write_line(Info_Unit, " ");
  const std::string cols =
      o.single_crystal
          ? "   Numor          Title                                  Header                 Hmin    Kmin    Lmin      Hmax    Kmax    Lmax      Tset    Treg  Tsample   Wavelength"
          : "   Numor             Title                          Header                  Time(sec.)  Monitor    Tset    Treg  Tsample  Wavelength";
  file_units::write_line(Info_Unit, cols);
  screen(H, cols);
  return true;
}

// The information file's line of the numor just read into slot i.
void write_info_line(const Harvel_State& H, const Command_Run& run, int i) {
  std::string l;
  if (H.Options.single_crystal) {
    // Written also after a failed read, from what the record holds.
    const ID::SXTAL_Numor_Type& n = run.sx[i];
    auto three = [](const std::array<double, 3>& v) {
      return fixfmt::F(v[0], 8, 2) + fixfmt::F(v[1], 8, 2) + fixfmt::F(v[2], 8, 2) + "  ";
    };
    l = fixfmt::I(n.numor, 8) + "  " + fixfmt::pad(n.title, 32) + "  " + fixfmt::pad(n.header, 32) +
        three(n.hmin) + three(n.hmax) + three({n.conditions[0], n.conditions[1], n.conditions[2]}) +
        fixfmt::F(n.wave, 12, 5);
  } else {
    const ID::Powder_Numor_Type& n = run.list[i];
    l = fixfmt::I(n.numor, 8) + "  " + fixfmt::pad(n.title, 32) + "  " + fixfmt::pad(n.header, 32);
    if (!ID::Instrm_Data_Error)
      l += fixfmt::F(n.time, 8, 2) + fixfmt::F(n.monitor, 12, 1) + fixfmt::F(n.conditions[0], 8, 2) +
           fixfmt::F(n.conditions[1], 8, 2) + fixfmt::F(n.conditions[2], 8, 2) + fixfmt::F(n.wave, 12, 5);
  }
  file_units::write_line(Info_Unit, l);
  screen(H, l);
}

// The info file closed, its name announced; the command then ends the program.
Command_Result finish_info(Harvel_State& H, bool failed) {
  const std::string info_name = info_file_name(H.Options);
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
}

// Reads the selected numors of the command into run (with their lines of the information file);
// false when one was missing, unreadable or unusable.
bool read_numors(Harvel_State& H, Command_Run& run) {
  const Harvel_Options& o = H.Options;
  const bool here = o.data_dir == "./";
  bool ok = true;
  const int slots = (run.last - run.first) / o.step + 1;
  if (o.single_crystal)
    ID::Alloc_SXTAL_Numors(slots, 0, 0, 0, run.sx);
  else
    ID::Alloc_Powder_Numors(slots, 0, 0, 0, run.list);
  for (int num = run.first; num <= run.last; num += o.step) {
    if (!selected(H, num)) continue;
    const std::string name = digits(num, 6);
    bool unpacked = false;
    const std::string read_from = fetch(H, num, unpacked);
    if (read_from.empty()) {
      // A numor that is not there is skipped (said above); the run is then no full success.
      ok = false;
      continue;
    }
    std::error_code ec;
    const int i = run.nread;
    ID::Instrm_Data_Error = false;
    if (o.single_crystal) {
      ID::Read_SXTAL_Numor(read_from, run.instr, run.sx[i], o.info);
      // The QJ9 reader keeps its file connected for later frames; each numor is read once here,
      // so its unit is freed (a long list would otherwise use up the units the run writes on).
      if (const int u = file_units::unit_of(read_from); u >= 0) file_units::close(u);
    } else {
      ID::Read_Powder_Numor(read_from, run.instr, run.list[i], o.info);
    }
    if (o.info) write_info_line(H, run, i);
    if (ID::Instrm_Data_Error) {
      error(H, ID::Instrm_Data_Error_Message());
      ok = false;
      continue;
    }
    file_units::note_input(H.Command_Files, read_from);
    // The unpacked copy is removed unless the data directory is the current one.
    if (unpacked && !here) std::filesystem::remove(name, ec);
    if (!o.info && !o.single_crystal) {
      const std::string why = unusable_numor(num, unpacked ? o.data_dir + name + ".Z" : read_from, run.instr, run.list[i]);
      if (!why.empty()) {
        error(H, why + "; the numor is not added");
        ok = false;
        continue;
      }
    }
    run.sample_t.push_back(o.single_crystal ? run.sx[i].conditions[2] : run.list[i].conditions[2]);
    run.numor.push_back(o.single_crystal ? run.sx[i].numor : run.list[i].numor);
    ++run.nread;
  }
  return ok;
}

// The name of the pattern file of the group whose first numor is list[firstm].
std::string group_file_name(const Harvel_Options& o, const Command_Run& run, int g, int firstm) {
  std::string out = o.code + "_";
  if (o.label) {
    const long t = std::lround(run.list[firstm].conditions[0]);
    out += t < 0 || t > 9999 ? "****" : digits(t, 4);
  } else if (o.add)
    out += digits(g, 4);
  else
    out += run.list[firstm].numor > 999999 ? "******" : digits(run.list[firstm].numor, 6);
  if (o.detector >= 1) out += "_Det_" + (o.detector > 999 ? std::string("***") : digits(o.detector, 3));
  if (!o.format_given || o.format == 1)
    out += ".xys";
  else if (o.format == 0 || o.format == 2)
    out += ".dat";
  return out;
}

// Adds the numors of group g and writes its pattern file (named in the file list when buf);
// false when the group gave no file.
bool write_group(Harvel_State& H, Command_Run& run, const std::vector<bool>& active, int g, int firstm, bool buf) {
  const Harvel_Options& o = H.Options;
  const std::string& instr = run.instr;
  const std::string out = group_file_name(o, run, g, firstm);
  bool ok = true;
  ID::Calibration_Type cal;
  bool cal_ok = false;
  if (!o.calibration.empty()) {
    ID::Instrm_Data_Error = false;
    ID::Read_Calibration_File(o.calibration, instr, cal);
    if (ID::Instrm_Data_Error) {
      error(H, ID::Instrm_Data_Error_Text);
    } else {
      cal_ok = true;
      if (instr == "QB3" || instr == "QK5") screen(H, " => Calibration file: " + fixfmt::trimmed(o.calibration));
    }
  }
  DP::Diffraction_Pattern pat;
  ID::Instrm_Data_Error = false;
  std::optional<double> mon;
  if (o.monitor > 0.01) mon = o.monitor;
  std::optional<int> det;
  if (instr == "QD2" && o.detector >= 1) det = o.detector;
  if (instr == "QC5") {
    if (cal_ok && !write_calibration_image(H, cal)) ok = false;
    bool image_written = true;
    Calc_Detector_Frames(H, run.list, run.nread, active, std::array<bool, 128>{}, pat, mon, o.percentage,
                         cal_ok ? &cal : nullptr, &image_written);
    if (!image_written) ok = false;
  } else {
    ID::Add_Powder_Numors(run.list, run.nread, active, pat, mon, det, cal_ok ? &cal : nullptr);
  }
  if (ID::Instrm_Data_Error) {
    error(H, ID::Instrm_Data_Error_Text);
    return false;
  }
  if (pat.npts < 1) {
    // An adding that gives no point is a failure, not an empty file announced as written.
    error(H, " The numors added from " + digits(run.list[firstm].numor, 6) + " gave no points (instrument of the numor: " +
          fixfmt::trimmed(run.list[firstm].instrm) + ")");
    return false;
  }
  if (Output_Is_An_Input(H, out)) return false;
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
    if (!DP::Pattern_Error_Reason.empty()) screen(H, " (" + DP::Pattern_Error_Reason + ")");
    ok = false;
  }
  return ok;
}

// Groups the numors read and writes one pattern file per group (the single-crystal map instead);
// six groups or more are also listed in the file list.
Command_Result write_groups(Harvel_State& H, Command_Run& run, double t0) {
  Command_Result res;
  const Harvel_Options& o = H.Options;
  std::vector<int> group;
  int ngroups = 0;
  if (!make_groups(H, run.sample_t, run.numor, group, ngroups)) return {true, true};
  screen(H, " => CPU-time for copying-reading data: " + seconds_since(t0) + " seconds");
  const std::string buf_name = o.code + ".buf";
  if (ngroups >= 6) {
    if (Output_Is_An_Input(H, buf_name)) return {true, true};
    if (file_units::is_connected(Buf_Unit)) file_units::close(Buf_Unit);
    if (file_units::open_output(H.Command_Files, Buf_Unit, buf_name, file_units::Mode::Replace) != file_units::IO_OK) {
      error(H, " Error opening the file: " + buf_name + " for writing!" + reason(H, Buf_Unit));
      return {true, true};
    }
    H.Buf_Name = buf_name;
  }
  const bool buf = ngroups >= 6;
  for (int g = 1; g <= ngroups; ++g) {
    if (o.single_crystal) {
      // The map is built once from all numors read; no pattern file is written.
      if (!build_map(H, run.instr, run.sx, run.nread)) res.failed = true;
      break;
    }
    int firstm = -1;
    std::vector<bool> active(run.list.size(), false);
    for (int i = 0; i < run.nread; ++i)
      if (group[i] == g) {
        active[i] = true;
        if (firstm < 0) firstm = i;
      }
    const std::string& instr = run.instr;
    const bool known = instr == "QB3" || instr == "QK5" || instr == "QA7" || instr == "QD2" || instr == "QC5";
    if (!known) {
      KSX_Console_Messages::Console_Info_Message("Not yet implemented", H.Screen_Unit);
      break;
    }
    if (!write_group(H, run, active, g, firstm, buf)) res.failed = true;
  }
  return res;
}

// One command: its options read, then the information file, or the numors read and written
// group by group (or as the single-crystal map).
Command_Result command_files(Harvel_State& H, const std::string& command) {
  const double t0 = cpu_seconds();
  if (Read_Harvel_Options(H, command) != 0) {
    Write_Harvel_Usage(H);
    screen(H, " => The input cmdline was: " + fixfmt::trimmed(command));
    return {true, true};
  }
  const Harvel_Options& o = H.Options;
  H.Command_Files = file_units::Run_Files{};
  for (const std::string& in : {H.Instructions_File, o.calibration, o.ub_file}) file_units::note_input(H.Command_Files, in);
  Command_Run run;
  run.instr = detail::upper(fixfmt::trimmed(o.instrument));
  run.first = o.blocks[0][0];
  run.last = o.blocks[0][1];
  for (int k = 0; k < o.n_blocks; ++k) {
    run.first = std::min(run.first, o.blocks[k][0]);
    run.last = std::max(run.last, o.blocks[k][1]);
  }
  if (o.info && !open_info(H, run)) return {true, true};
  const bool all_read = read_numors(H, run);
  if (o.info) return finish_info(H, !all_read);
  Command_Result res = write_groups(H, run, t0);
  res.failed = res.failed || !all_read;
  return res;
}

// Closes the file list left open by a command; false, with the message, when it was not written.
bool close_buf(Harvel_State& H) {
  if (!file_units::is_connected(Buf_Unit)) return true;
  if (file_units::close(Buf_Unit) != file_units::IO_OK) {
    screen(H, " => Error writing file: " + H.Buf_Name + " (" + file_units::failure_reason(Buf_Unit) + ")");
    return false;
  }
  return true;
}

// One command whose files are put in place together at its end: a file of the command that
// cannot be written or placed (a folder of its name) leaves every file of an earlier run as it
// was, also the ones it wrote after the failure. A numor that is not read fails the command but
// keeps its files, made of the numors read.
Command_Result run_command(Harvel_State& H, const std::string& command) {
  file_units::hold_replacements();
  Command_Result r = command_files(H, command);
  // The file list is one of the command's results.
  if (!close_buf(H)) r.failed = true;
  std::string refused, reason;
  if (!file_units::commit_replacements(&refused, &reason)) {
    if (!refused.empty()) screen(H, " => Error writing file: " + refused + " (" + reason + ")");
    screen(H, " => No result of this command is kept: the files of an earlier run stay");
    r.failed = true;
  }
  return r;
}

// Finish_Harvel: the closing prompt and one line read, on every way out of the program.
int finish(Harvel_State& H, int status) {
  if (!close_buf(H)) status = 1;
  screen(H, "");
  file_units::write_text(H.Screen_Unit, " => Press <enter> to finish ");
  file_units::flush(H.Screen_Unit);
  std::string key;
  file_units::read_line(H.Keyboard_Unit, key);
  return status;
}

}  // namespace

// The exit status is 1 when a command failed (refused, a numor or file not read or written):
// returning 0 always would report a failed run as a success to the script or front-end that
// started it.
int Main_Harvel(Harvel_State& H, const std::vector<std::string>& args) {
  H.Options = Harvel_Options{};
  H.Instructions_File.clear();
  if (args.empty()) {
    Write_Harvel_Usage(H);
    return finish(H, 0);
  }
  const double t0 = cpu_seconds();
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
      error(H, " File with instructions to run the program not found!");
      return finish(H, 1);
    }
    if (std::filesystem::is_directory(file, ec) ||
        file_units::open(Instructions_Unit, file, file_units::Mode::Read) != file_units::IO_OK) {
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
          error(H, " Problems reading the instructions to run the program!");
          file_units::close(Instructions_Unit);
          return finish(H, 1);
        }
        line.clear();
      } else {
        ++count;
      }
      if (line.size() > 1024) line.resize(1024);
      if (fixfmt::trimmed(line).find_first_not_of(' ') == std::string::npos) {
        screen(H, " => Number of processed lines: " + fixfmt::I(count, 2));
        screen(H, " => No more lines in " + file + " to process");
        break;
      }
      const Command_Result r = run_command(H, line.substr(line.find_first_not_of(' ')));
      failed = failed || r.failed;
      if (r.stop) {
        file_units::close(Instructions_Unit);
        return finish(H, failed ? 1 : 0);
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
  return finish(H, failed ? 1 : 0);
}

int Main_Harvel(const std::vector<std::string>& args) {
  Harvel_State H;
  return Main_Harvel(H, args);
}

}  // namespace harvel
