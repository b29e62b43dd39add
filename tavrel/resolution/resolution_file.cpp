/*
 * Reads a pattern's instrumental resolution file into its Resolution_Params and the control data.
 * Read_Resolution_File opens the file, or goes on in one kept open, and hands the lines to one of
 * three readers: tables for Res 4 and 8, time-of-flight keywords for Uni 1, otherwise keywords
 * ended by the U V W X Y Z line. The readers take their lines through next_line, whose state (a
 * line put back, the line count, the open name) lives in the job and lasts between calls.
 * Consecutive patterns naming the same file read their parts from it one after another, so they
 * must be called in ascending order.
 */
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/resolution/resolution_file_state.h"

#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/model/pcr_input_types.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr std::size_t Line_Length = 132;

Irf_Input_State& input_state(job::Refinement_Job& J) { return J.Files.Irf_Input; }

// Gives the line held by push_back first, then reads from the file. line_count rises either way,
// so messages name the right line; any status but IO_OK is taken as the end.
bool next_line(job::Refinement_Job& J, std::string& line) {
  Irf_Input_State& in = input_state(J);
  if (in.pending) {
    line = std::move(*in.pending);
    in.pending.reset();
    ++in.line_count;
    return true;
  }
  const int status = file_units::read_line(Unit::Resolution, line);
  if (status != file_units::IO_OK) return false;
  ++in.line_count;
  // A carriage return from CRLF line ends would otherwise stick to the last item.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > Line_Length) line.resize(Line_Length);
  return true;
}

// Holds one line: a second call before the next next_line would overwrite the first. The count
// goes down because the line will be counted again.
void push_back(job::Refinement_Job& J, const std::string& line) {
  Irf_Input_State& in = input_state(J);
  in.pending = line;
  --in.line_count;
}

void close_file(job::Refinement_Job& J) {
  Close_Run_File(J, Unit::Resolution);
  Irf_Input_State& in = input_state(J);
  in.pending.reset();
  J.Files.Irf_Kept_Open = false;
  in.open_name.clear();
}

[[noreturn]] void read_error(job::Refinement_Job& J, const std::string& what) {
  const Irf_Input_State& in = input_state(J);
  // Built before close_file, which clears open_name.
  const std::string text = " => Error reading the instrumental resolution file " + in.open_name + " at line " +
                           std::to_string(in.line_count) + ": " + what;
  close_file(J);
  Write_Message_Stop(J, text, true);
  throw Program_Stop{text};  // not reached
}

std::string adjusted(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : line.substr(first);
}

bool is_comment(const std::string& a) { return !a.empty() && (a[0] == '!' || a[0] == '#'); }
// A prefix test, so a longer key must be tried before a shorter one it begins with, and words may
// run on: "bragg" matches "brag".
bool starts(std::string_view s, std::string_view key) { return s.substr(0, key.size()) == key; }

// n reals of the line from column col on (rule: all of them, or the line is ignored).
bool reals(const std::string& a, std::size_t col, int n, std::vector<double>& v) {
  // col counts from 1, so 5 is the first character after a four-letter keyword. v is reset before
  // the read, and its old values are lost even when the line is refused.
  v.assign(static_cast<std::size_t>(n), 0.0);
  return read_free_reals(from_column(a, col), v);
}
bool one_int(std::string_view text, int& v) {
  std::vector<int> i(1);
  if (!read_free_ints(text, i)) return false;
  v = i[0];
  return true;
}
// The first word from column col on.
std::string first_word(const std::string& a, std::size_t col) {
  const auto items = free_format_items(from_column(a, col), 1);
  return items.empty() ? std::string() : std::string(items[0]);
}

// Reads count free-format reals over the following lines; false at the end of the file or at
// an item that is not a number.
bool values_over_lines(job::Refinement_Job& J, int count, std::vector<double>& v) {
  v.assign(static_cast<std::size_t>(count), 0.0);
  std::string line;
  // Line breaks between values do not matter: six values may stand as 4 + 2. Surplus items on the
  // last line are dropped, count 0 reads no line, and a comment line among the values makes the
  // read fail.
  for (int k = 0; k < count;) {
    if (!next_line(J, line)) return false;
    for (std::string_view item : free_format_items(line)) {
      if (k == count) break;
      if (!parse_free_real(item, v[static_cast<std::size_t>(k)])) return false;
      ++k;
    }
  }
  return true;
}

int table_count(job::Refinement_Job& J, int n) {
  // The tables are arrays of fixed size, so a larger count would write past their end; 0 is
  // allowed and leaves an empty table.
  if (n < 0 || n > Resolution_Params_Type::Max_Table_Points)
    read_error(J, "a table holds 0 to " + std::to_string(Resolution_Params_Type::Max_Table_Points) + " points");
  return n;
}

void set_wave(job::Refinement_Job& J, int p, const std::vector<double>& v) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  J.Control.Lambda1(p) = v[0];
  J.Control.Lambda2(p) = v[1];
  J.Control.Ratio(p) = v[2];
  J.Control.Weight1(p) = 1.0;
  r.Wave_Given = true;
}

// The number right after the word (lower-case form searched first) on the line, if any.
bool number_after(const std::string& a, std::string_view lower, std::string_view upper, double& v) {
  // The search covers the whole line, so "GEOM psd 35" gives 35; v keeps its value when no number
  // follows the word.
  std::size_t at = a.find(lower);
  std::size_t len = lower.size();
  if (at == std::string::npos) {
    at = a.find(upper);
    len = upper.size();
  }
  if (at == std::string::npos) return false;
  std::vector<double> x(1);
  if (!read_free_reals(std::string_view(a).substr(at + len), x)) return false;
  v = x[0];
  return true;
}

// ---- Constant-wavelength and energy keyword layout ----
void read_cw_part(job::Refinement_Job& J, int p) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  std::string line;
  std::vector<double> v;
  // Keyword lines may come in any order but must stand before the parameter line, which ends this
  // pattern's part.
  for (;;) {
    if (!next_line(J, line)) read_error(J, "the file ends before the line of resolution parameters U V W X Y Z");
    const std::string a = adjusted(line);
    if (is_comment(a)) continue;
    if (starts(a, "JOBT")) {
      const std::string w = first_word(a, 5);
      if (w.empty()) continue;
      // Order and case matter. Lower-case words set the job outright, while "NEUT" keeps a job
      // that is already 3 and "XR" one that is already 2. "xrc" also begins with "xr": it sets 0
      // first and then 2, so its test has to stay last.
      if (starts(w, "neuc") || starts(w, "NEUC")) J.Control.Job(p) = 3;
      if (starts(w, "neut")) J.Control.Job(p) = 1;
      if (starts(w, "NEUT") && J.Control.Job(p) != 3) J.Control.Job(p) = 1;
      if (starts(w, "xr")) J.Control.Job(p) = 0;
      if (starts(w, "XR") && J.Control.Job(p) != 2) J.Control.Job(p) = 0;
      if (starts(w, "xrc") || starts(w, "XRC")) J.Control.Job(p) = 2;
    } else if (starts(a, "WAVE")) {
      if (reals(a, 5, 3, v)) set_wave(J, p, v);
    } else if (starts(a, "THRG") || starts(a, "ENRG")) {
      if (reals(a, 5, 3, v)) {
        J.Control.Thmin(p) = v[0], J.Control.Step(p) = v[1], J.Control.Thmax(p) = v[2];
        r.Range_Given = true;
      }
    } else if (starts(a, "S2ENRG")) {
      if (reals(a, 7, 3, v)) r.Dtt1_i = v[0], r.Dtt2_i = v[1], r.Zero_i = v[2];
    } else if (starts(a, "TWOTH")) {
      if (reals(a, 6, 1, v)) r.TwoThetaBank = v[0];
    } else if (starts(a, "CTHM")) {
      if (reals(a, 5, 1, v)) J.Control.Cthm(p) = v[0], r.Cthm_Given = true;
    } else if (starts(a, "RKK")) {
      if (reals(a, 4, 1, v)) J.Control.Rpolarz(p) = v[0], r.Rkk_Given = true;
    } else if (starts(a, "GEOM")) {
      const std::string w = first_word(a, 5);
      if (w.empty()) continue;
      r.Geom_Given = true;
      double x = 0.0;
      if (starts(w, "brag") || starts(w, "BRAG")) {
        J.Control.Ilo(p) = 0;
      } else if (starts(w, "psd") || starts(w, "PSD")) {
        J.Control.Ilo(p) = 1;
        if (number_after(a, "psd", "PSD", x)) J.Control.PSD(p) = x;
      } else if (starts(w, "trmb") || starts(w, "TRMB")) {
        J.Control.Ilo(p) = 2;
      } else if (starts(w, "sync") || starts(w, "SYNC")) {
        J.Control.Ilo(p) = 3;
        // Stored in the same place as the number of an RKK line, so the later of the two lines
        // stands.
        if (number_after(a, "sync", "SYNC", x)) J.Control.Rpolarz(p) = x, r.Rkk_Given = true;
      } else if (starts(w, "trmf") || starts(w, "TRMF")) {
        J.Control.Ilo(p) = 4;
        if (number_after(a, "trmf", "TRMF", x)) J.Control.PSD(p) = x;
      } else if (starts(w, "deby") || starts(w, "DEBY")) {
        J.Control.Ilo(p) = -2;
      }
    } else if (starts(a, "PROF")) {
      const auto items = free_format_items(from_column(a, 5), 4);
      int npr = 0;
      double s[3] = {0, 0, 0};
      // The four items are parsed before any is stored, so a line that does not read changes
      // nothing.
      if (items.size() < 4 || !parse_free_int(items[0], npr) || !parse_free_real(items[1], s[0]) ||
          !parse_free_real(items[2], s[1]) || !parse_free_real(items[3], s[2]))
        continue;
      J.Control.Npr(p) = npr;
      if (npr != Npr_TCH_PV)
        for (int ph = 1; ph <= J.Control.Nph && ph <= NPHT; ++ph) {
          J.Control.Phase_Pattern_Params.Value(ph, Slot_Shape1, p) = s[0];
          J.Control.Phase_Pattern_Params.Value(ph, Slot_PX, p) = s[1];
          J.Control.Phase_Pattern_Params.Value(ph, Slot_PY, p) = s[2];
        }
    } else if (starts(a, "ASYM")) {
      if (reals(a, 5, 2, v)) {
        // The two values take the first table point, where Calc_Instr_Profile reads them when
        // Asym_Given is set.
        r.Table_SL[0] = v[0];
        r.Table_DL[0] = v[1];
        r.Table_N = 1;
        r.Asym_Given = true;
      }
    } else {
      // The line of resolution parameters of the first wavelength.
      if (!reals(a, 1, 6, v)) read_error(J, "the line of resolution parameters does not hold six numbers");
      r.U_inst[0] = v[0], r.V_inst[0] = v[1], r.W_inst[0] = v[2];
      r.X_inst[0] = v[3], r.Y_inst[0] = v[4], r.Z_inst[0] = v[5];
      // The next line gives the second wavelength's when it holds six numbers; otherwise it
      // belongs to what follows (the next pattern's part of a shared file), which would lose
      // that line if it were read away here (an item of the input dropped without a word).
      std::string next;
      const bool got = next_line(J, next);
      if (got && reals(adjusted(next), 1, 6, v)) {
        r.U_inst[1] = v[0], r.V_inst[1] = v[1], r.W_inst[1] = v[2];
        r.X_inst[1] = v[3], r.Y_inst[1] = v[4], r.Z_inst[1] = v[5];
      } else {
        // For example, a WAVE line of the next pattern is put back and read again by that
        // pattern's call; a blank line is dropped. The second wavelength then takes the first
        // one's values, so both entries of U_inst to Z_inst are filled.
        if (got && !adjusted(next).empty()) push_back(J, next);
        r.U_inst[1] = r.U_inst[0], r.V_inst[1] = r.V_inst[0], r.W_inst[1] = r.W_inst[0];
        r.X_inst[1] = r.X_inst[0], r.Y_inst[1] = r.Y_inst[0], r.Z_inst[1] = r.Z_inst[0];
      }
      return;
    }
  }
}

// ---- Time-of-flight keyword layout ----
// A line to the control-file reader's debug listing, when it is open.
void debug_copy(const std::string& text) {
  if (file_units::is_connected(pcr::Debug_Unit)) file_units::write_line(pcr::Debug_Unit, text);
}

void read_tof_table(job::Refinement_Job& J, int p, const std::string& a, std::size_t col, int columns, bool with_shift) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  debug_copy(fixfmt::trimmed(a));
  int n = 0;
  if (!one_int(from_column(a, col), n)) return;
  r.Table_N = table_count(J, n);
  const std::string eof_text = with_shift
      ? " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha, beta & Shift"
      : " => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta";
  std::string line;
  std::vector<double> v;
  // One point per line here, unlike read_tof_list; a comment or a short line among the points
  // stops the run.
  for (int i = 0; i < n; ++i) {
    if (!next_line(J, line)) {
      file_units::write_line(Unit::Listing, eof_text);
      close_file(J);
      Write_Message_Stop(J, eof_text, true);
    }
    debug_copy(fixfmt::I(i + 1, 8) + "  " + fixfmt::trimmed(line));
    if (!reals(line, 1, columns, v)) read_error(J, "a point of the table does not hold " + std::to_string(columns) + " numbers");
    r.Table_X[i] = v[0], r.Table_HG[i] = v[1], r.Table_HL[i] = v[2];
    r.Table_Alpha[i] = v[3], r.Table_Beta[i] = v[4];
    r.Table_Shift[i] = with_shift ? v[5] : 0.0;
  }
  r.Sig_Gam_Table = r.Alf_Bet_Table = true;
  if (with_shift) r.Shift_Table = true;
}

// LISTALFBET, LIST_SHIFT, LISTSIGGAM: per point the d-spacing and one or two values in free
// format over the following lines; the flag only when all were read.
template <class Store>
void read_tof_list(job::Refinement_Job& J, int p, const std::string& a, int per_point, bool& flag, Store store) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  int n = 0;
  if (!one_int(from_column(a, 11), n)) return;
  // The lists share Table_N and Table_X, and the last one read sets both for all of them, so the
  // lists of one pattern must give the same d-spacings.
  r.Table_N = table_count(J, n);
  std::vector<double> v;
  if (!values_over_lines(J, n * per_point, v)) return;
  for (int i = 0; i < n; ++i) {
    // per_point counts the d-spacing too: with 3, point i = 1 has its d in v[3] and its values in
    // v[4] and v[5], and store gets a pointer to v[4].
    r.Table_X[i] = v[static_cast<std::size_t>(i * per_point)];
    store(i, &v[static_cast<std::size_t>(i * per_point) + 1]);
  }
  flag = true;
}

void read_tof_part(job::Refinement_Job& J, int p) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  std::string line;
  std::vector<double> v;
  // The end of the file and an END line both finish this part; after END, a shared file goes on
  // with the next pattern. Lines with an unknown keyword are skipped.
  while (next_line(J, line)) {
    const std::string a = adjusted(line);
    if (a.empty() || is_comment(a)) continue;
    if (starts(a, "END")) break;
    if (starts(a, "JOBT")) {
      const std::string w = first_word(a, 5);
      // Lower case sets -1 outright, upper case leaves a job of -3 alone, and "tofc", which begins
      // with "tof", is tested last so that it ends at -3.
      if (starts(w, "tof")) J.Control.Job(p) = -1;
      if (starts(w, "TOF") && J.Control.Job(p) != -3) J.Control.Job(p) = -1;
      if (starts(w, "tofc") || starts(w, "TOFC")) J.Control.Job(p) = -3;
    } else if (starts(a, "NPROF") || starts(a, "PROF")) {
      int n = 0;
      if (one_int(from_column(a, 6), n)) J.Control.Npr(p) = n;
    } else if (starts(a, "ZD2TOF")) {
      // Zero comes first here, but last on D2TOF and S2ENRG lines. With Res 6 the line holds no
      // Dtt2, which is set to 0.
      if (J.Control.Res(p) == 5 && reals(a, 7, 3, v)) r.Zero_i = v[0], r.Dtt1_i = v[1], r.Dtt2_i = v[2];
      if (J.Control.Res(p) == 6 && reals(a, 7, 2, v)) r.Zero_i = v[0], r.Dtt1_i = v[1], r.Dtt2_i = 0.0;
    } else if (starts(a, "D2TOF")) {
      if (J.Control.Res(p) == 5) {
        // "7000 2.5 -3.0" counts three items and sets Zero to -3.0. "7000 2.5 usec" also counts
        // three but does not read as three numbers, so the two-value form takes it and Zero keeps
        // its value.
        const std::string rest = fixfmt::pad(from_column(a, 6), 127);
        // Three items are Dtt1, Dtt2 and Zero; two numbers followed by a word are Dtt1, Dtt2.
        if (Count_Separated_Items(rest) == 3 && reals(a, 6, 3, v)) {
          r.Dtt1_i = v[0], r.Dtt2_i = v[1], r.Zero_i = v[2];
        } else if (reals(a, 6, 2, v)) {
          r.Dtt1_i = v[0], r.Dtt2_i = v[1];
        }
      } else if (J.Control.Res(p) == 6 && reals(a, 6, 1, v)) {
        J.Control.Npr(p) = Npr_TOF_Exp_PV_Thermal;
        r.Dtt1_i = v[0];
      }
    } else if (starts(a, "TOFRG")) {
      if (reals(a, 6, 3, v)) {
        J.Control.Thmin(p) = v[0], J.Control.Step(p) = v[1], J.Control.Thmax(p) = v[2];
        J.Control.TOF_Range1(p) = v[0];
        J.Control.TOF_Range2(p) = v[2];
        r.Range_Given = true;
      }
    } else if (starts(a, "D2TOT")) {
      if (reals(a, 6, 4, v)) r.Dtt1t_i = v[0], r.Dtt2t_i = v[1], r.xcross_i = v[2], r.wcross_i = v[3];
    } else if (starts(a, "ZD2TOT")) {
      if (reals(a, 7, 5, v))
        r.Zerot_i = v[0], r.Dtt1t_i = v[1], r.Dtt2t_i = v[2], r.xcross_i = v[3], r.wcross_i = v[4];
    } else if (starts(a, "TWOTH")) {
      if (reals(a, 6, 1, v)) r.TwoThetaBank = v[0];
    } else if (starts(a, "SIGMA")) {
      if (reals(a, 6, 3, v)) r.Sig2_i = v[0], r.Sig1_i = v[1], r.Sig0_i = v[2];
    } else if (starts(a, "GAMMA")) {
      if (reals(a, 6, 3, v)) r.Gamma2_i = v[0], r.Gamma1_i = v[1], r.Gamma0_i = v[2];
    } else if (starts(a, "ALFBE")) {
      if (reals(a, 6, 4, v)) r.Alpha0_i = v[0], r.Beta0_i = v[1], r.Alpha1_i = v[2], r.Beta1_i = v[3];
    } else if (starts(a, "ALFBT")) {
      if (reals(a, 6, 4, v)) r.Alpha0t_i = v[0], r.Beta0t_i = v[1], r.Alpha1t_i = v[2], r.Beta1t_i = v[3];
    } else if (starts(a, "LIST_SIG_GAM_ALF_BET_SHIFT")) {
      // This key begins with the shorter one tested next, which would catch the line if it came
      // first. The counts start at columns 27 and 21, right after keys of 26 and 20 characters.
      read_tof_table(J, p, a, 27, 6, true);
    } else if (starts(a, "LIST_SIG_GAM_ALF_BET")) {
      read_tof_table(J, p, a, 21, 5, false);
    } else if (starts(a, "LISTALFBET")) {
      read_tof_list(J, p, a, 3, r.Alf_Bet_Table, [&](int i, const double* x) {
        r.Table_Alpha[static_cast<std::size_t>(i)] = x[0];
        r.Table_Beta[static_cast<std::size_t>(i)] = x[1];
      });
    } else if (starts(a, "LIST_SHIFT")) {
      read_tof_list(J, p, a, 2, r.Shift_Table,
                    [&](int i, const double* x) { r.Table_Shift[static_cast<std::size_t>(i)] = x[0]; });
    } else if (starts(a, "LISTSIGGAM")) {
      read_tof_list(J, p, a, 3, r.Sig_Gam_Table, [&](int i, const double* x) {
        r.Table_HG[static_cast<std::size_t>(i)] = x[0];
        r.Table_HL[static_cast<std::size_t>(i)] = x[1];
      });
    }
  }
}

// ---- Table layouts (Res 4 and 8) ----
void read_table_part(job::Refinement_Job& J, int p) {
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  const int columns = J.Control.Res(p) == 8 ? 5 : 3;
  std::string line;
  std::vector<double> v;
  for (;;) {
    if (!next_line(J, line)) read_error(J, "the file ends before the number of table points");
    const std::string a = adjusted(line);
    if (is_comment(a)) continue;
    if (starts(a, "WAVE")) {
      if (reals(a, 5, 3, v)) set_wave(J, p, v);
      continue;
    }
    if (J.Control.Res(p) == 4 && starts(a, "S2ENRG")) {
      if (reals(a, 7, 3, v)) r.Dtt1_i = v[0], r.Dtt2_i = v[1], r.Zero_i = v[2];
      continue;
    }
    int n = 0;
    // The first line that is neither a comment nor a keyword known here must give the number of
    // points.
    if (!one_int(a, n)) read_error(J, "the line of the number of table points holds no integer");
    r.Table_N = table_count(J, n);
    if (!values_over_lines(J, n * columns, v)) read_error(J, "the table points hold fewer numbers than " +
                                                      std::to_string(n) + " points need, or one that is no number");
    for (int i = 0; i < n; ++i) {
      const double* x = &v[static_cast<std::size_t>(i * columns)];
      // Points must be listed by ascending position, because locate in instrument_profile.cpp
      // looks for an interval with a <= P < b.
      r.Table_X[i] = x[0], r.Table_HG[i] = x[1], r.Table_HL[i] = x[2];
      if (columns == 5) r.Table_SL[i] = x[3], r.Table_DL[i] = x[4];
    }
    return;
  }
}

}  // namespace

int Count_Separated_Items(std::string_view text, char separator) {
  // An item is counted where a separator is followed by something else, so a run of separators
  // counts once: "7000  2.5" gives 2. Leading and trailing blanks do not count, and blank text
  // gives 0.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const std::size_t declared = text.size();
  std::string_view s = fixfmt::trim_right(text.substr(first));
  const std::size_t len = std::min(s.size(), declared == 0 ? 0 : declared - 1);
  int count = 1;
  for (std::size_t i = 0; i < len; ++i) {
    const char next = i + 1 < s.size() ? s[i + 1] : ' ';
    if (s[i] == separator && next != separator) ++count;
  }
  return count;
}

void Read_Resolution_File(job::Refinement_Job& J, int pattern) {
  if (pattern > NPATT) {
    // Reported through Run_Error instead of a stop, so the caller must test it after the call.
    J.Status.Run_Error = true;
    J.Status.Run_Error_Text = "The external instrumental function can be given only for " + fixfmt::I(NPATT, 3) +
                     " patterns!";
    return;
  }
  const int p = pattern;
  const std::string name = fixfmt::trimmed(J.Control.Res_File_Names(p));
  Irf_Input_State& in = J.Files.Irf_Input;
  // A file kept open is reused when the name matches and the unit is still connected; otherwise it
  // is closed and this pattern's file is opened from its first line.
  if (J.Files.Irf_Kept_Open && (name != in.open_name || !file_units::is_connected(Unit::Resolution))) close_file(J);
  Resolution_Params_Type& r = J.Control.Resolution_Params(p);
  if (!J.Files.Irf_Kept_Open) {
    in.pending.reset();
    in.line_count = 0;
    Open_Run_File(J, 13, p, 0);
    if (J.Status.Run_Error) return;
    in.open_name = name;
    std::string title;
    if (!next_line(J, title)) read_error(J, "the file has no title line");
    r.Irf_Title = fixfmt::trimmed(title);
  } else {
    // A shared file has one title, at its top, so the pattern before hands its copy on.
    r.Irf_Title = p > 1 ? J.Control.Resolution_Params(p - 1).Irf_Title : std::string();
  }

  // Cleared so that flags of an earlier reading do not remain; the numbers themselves are not
  // reset here.
  r.Wave_Given = r.Rkk_Given = r.Range_Given = r.Cthm_Given = r.Geom_Given = r.Asym_Given = false;
  r.Sig_Gam_Table = r.Alf_Bet_Table = r.Shift_Table = false;

  // Res is tested before Uni, so 4 and 8 mean the table layout in any unit.
  if (J.Control.Res(p) == 4 || J.Control.Res(p) == 8) {
    read_table_part(J, p);
  } else if (J.Control.Uni(p) == 1) {
    read_tof_part(J, p);
  } else {
    read_cw_part(J, p);
  }

  // The file stays open when the next pattern names it too: with a.irf, a.irf, b.irf it is kept
  // after pattern 1 and closed after pattern 2. p is checked first so that p + 1 stays within the
  // patterns.
  if (J.Control.Pattern_Count <= 1 || p >= J.Control.Pattern_Count || fixfmt::trimmed(J.Control.Res_File_Names(p + 1)) != name) {
    close_file(J);
  } else {
    J.Files.Irf_Kept_Open = true;
  }

  // A JOBT line may have changed Job, so this waits until the reading is done; for these jobs it
  // overrides a CTHM line.
  if (J.Control.Job(p) == 1 || J.Control.Job(p) == -1 || J.Control.Job(p) == 3 || J.Control.Job(p) == -3) J.Control.Cthm(p) = 0.0;
}

}  // namespace tavrel
