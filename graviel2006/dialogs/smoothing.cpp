/*
 * Filters, combines and corrects the loaded profiles through dialogs, either in place or in a new
 * slot at the end of the store. Run_Smoothing_Command maps a menu number to one operation, then
 * shows its failure message and refreshes the plot. Both filters share dialog 140:
 * smoothing_dialog reads the choices, smooth_chosen applies them while the dialog is still loaded,
 * and smooth closes it. Sum, average and difference compare the chosen profiles before append_copy
 * raises the profile count, so a refusal leaves the store as it was. Slots and grid rows count
 * from 1, vectors from 0, hence the u(i - 1) indexing.
 */
#include "graviel2006/dialogs/smoothing.h"
#include "graviel2006/graphics/dialog_messages.h"
#include "graviel2006/text_helpers.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/io/buffer_files.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_fft.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "text/number_words.h"
#include "text/text_lines.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;

// The argument must not be negative: -1 would turn into a huge index.
std::size_t u(int i) { return static_cast<std::size_t>(i); }

// Profiles of these two kinds cannot be ticked for a sum or average and are refused in a
// difference.
bool is_prf(const Profile_Display_Record& r) {
  const std::string k = profile_kind(r);
  return k == "PRF" || k == "MONO";
}

// The number of points that can be indexed in both x and y: npts cut to the shorter vector and
// never below 0. With npts 500 but 480 values in x, the loops stop at 480.
int points(const Diffraction_Pattern& p) {
  return std::max(0, std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size()))));
}

// A deep copy of slot from appended to the store; false (with the store's message) when full.
bool append_copy(Graviel2006_Job& G, int from) {
  // The limit is tested before the count is raised, so a full store stays unchanged. The box is
  // shown here, and callers therefore add no message of their own.
  if (G.Store.nperfiles + 1 > MaxProfiles) {
    Show_Error_Box("The maximum number of profiles has been attained!");
    return false;
  }
  const Profile_Slot copy = Slot(G, from);
  // The count goes up first because the new slot is the last one; callers find the copy at Slot(G,
  // G.Store.nperfiles).
  ++G.Store.nperfiles;
  Slot(G, G.Store.nperfiles) = copy;
  return true;
}

// Refreshes ymin and ymax after y was recomputed, since a copied slot still carries the limits of
// its source. With no points the old limits stay.
void y_limits(Diffraction_Pattern& p) {
  const int n = points(p);
  if (n < 1) return;
  const auto [lo, hi] = std::minmax_element(p.y.begin(), p.y.begin() + n);
  p.ymin = *lo, p.ymax = *hi;
}

// The kind set here decides what may be done with the result later: SMOO is accepted again by the
// Fourier filter, while AVER, SUMM and DIFF are not.
void name_derived(Profile_Slot& s, const std::string& kind, const std::string& title, const std::string& name) {
  s.display.kind = fixfmt::pad(kind, 10);
  s.pattern.title = cut(title, 180);
  s.display.file_name = name;
}

// One record of the efficiency file: a number in 5 columns, then shift and efficiency in 14
// columns with 5 decimals. Read_Efficiency_File takes the three values in this order.
std::string fmt_line(int i, double a, double b) { return fixfmt::I(i, 5) + fixfmt::F(a, 14, 5) + fixfmt::F(b, 14, 5) + "\n"; }

// Counterpart of the set-up in smoothing_dialog: field-changed messages are switched off again
// together with the dialog, on cancel, on a bad value and after the smoothing.
void close_smoothing_dialog() {
  pk::WMessageEnable(platform::Event_Field_Changed, 0);
  pk::WDialogUnload(140);
}

// Dialog 140; false when cancelled or refused (the dialog then closed). value, radio (1 first,
// 2 all), new profile and efficiency boxes; on OK the dialog stays open while the caller
// processes and closes it.
bool smoothing_dialog(Graviel2006_Job& G, bool fourier, int& value, int& radio, int& create, int& efficiency) {
  const int id = 140;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WDialogPutString(1329, fourier ? "No. points for Fourier window" : "Select order polynomial");
  // In single plot mode the choice between the first profile and all of them is switched off.
  const int radio_state = G.Store.Plot_Mode == "single" ? 0 : 1;
  pk::WDialogFieldState(1020, radio_state);
  pk::WDialogFieldState(1021, radio_state);
  // The polynomial order is not passed on to the filter, whose five weights are fixed, so its
  // field is switched off.
  if (!fourier) pk::WDialogFieldState(1282, 0);
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  pk::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    Next_Dialog_Message(G, id, type, m);
    if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && m.value == 2)) {
      close_smoothing_dialog();
      return false;
    }
    // Messages whose two values name different fields are passed over; just a change of one of the
    // two radio buttons itself counts.
    if (type == platform::Event_Field_Changed && m.value == m.value2 && (m.value == 1020 || m.value == 1021)) {
      // A new profile can be asked for only with the first-profile choice, because smooth_chosen
      // filters in place when all are chosen.
      pk::WDialogFieldState(1330, m.value == 1020 ? 1 : 0);
      continue;
    }
    if (type == platform::Event_Push_Button && m.value == 1) break;
  }
  pk::WDialogGetInteger(1282, value);
  // The accepted range is 1 to 250 points for the Fourier window and 1 to 20 for the order; a
  // value outside it ends the dialog, it does not ask again.
  if (value < 1 || value > (fourier ? 250 : 20)) {
    Show_Error_Box("Incorrect value of parameter ");
    close_smoothing_dialog();
    return false;
  }
  pk::WDialogGetRadioButton(1020, radio);
  pk::WDialogGetCheckBox(1330, create);
  // The efficiency box is read for the Fourier filter alone, so the other filter can never write
  // the file.
  efficiency = 0;
  if (fourier) pk::WDialogGetCheckBox(1647, efficiency);
  return true;
}

void smooth_chosen(Graviel2006_Job& G, bool fourier, int value, int radio, int create, int efficiency);

// Keeping the processing in smooth_chosen lets that function return early at many places while the
// dialog is still closed at one place here. When smoothing_dialog returns false it has closed the
// dialog itself.
void smooth(Graviel2006_Job& G, bool fourier) {
  int value = 5, radio = 1, create = 1, efficiency = 0;
  if (!smoothing_dialog(G, fourier, value, radio, create, efficiency)) return;
  smooth_chosen(G, fourier, value, radio, create, efficiency);
  close_smoothing_dialog();
}

// The smoothing of the profiles chosen in dialog 140, which is still open.
void smooth_chosen(Graviel2006_Job& G, bool fourier, int value, int radio, int create, int efficiency) {
  // The Fourier filter takes DATA and SMOO profiles only; Savitzky-Golay takes any kind except PRF
  // and MONO.
  auto eligible = [&](const Profile_Display_Record& r) {
    const std::string k = profile_kind(r);
    return fourier ? (k == "DATA" || k == "SMOO") : !(k == "PRF" || k == "MONO");
  };
  auto filter = [&](Diffraction_Pattern& p) {
    if (fourier)
      Fourier_Smooth_Array(p.y, points(p), value);
    else
      Savitzky_Golay_Array(p.y, points(p));
  };
  // All profiles: eligible ones are overwritten, and the others are named in a box and left alone.
  // The create and efficiency choices play no part here.
  if (radio == 2) {
    for (int i = 1; i <= G.Store.nperfiles; ++i) {
      if (eligible(Slot(G, i).display)) {
        filter(Slot(G, i).pattern);
        continue;
      }
      Show_Error_Box("Profile " + fixfmt::trimmed(Slot(G, i).display.file_name) + "\r" +
                     (fourier ? "is not of DATA type. It will be ignored" : "is of PRF type. It will be ignored"));
    }
    return;
  }
  if (!eligible(Slot(G, 1).display)) return Show_Error_Box("Operation not permitted over this profile type");
  // Without a new profile, slot 1 itself is overwritten and its name and kind stay.
  if (!create) return filter(Slot(G, 1).pattern);
  if (!append_copy(G, 1)) return;
  Profile_Slot& s = Slot(G, G.Store.nperfiles);
  // The filter runs on the copy, so slot 1 keeps the raw values needed for the efficiency ratio
  // below.
  filter(s.pattern);
  name_derived(s, "SMOO", "Smoothing Fourier of " + Slot(G, 1).display.file_name, "<smoothing>");
  if (!fourier || !efficiency) return;
  const Diffraction_Pattern& raw = Slot(G, 1).pattern;
  std::string text;
  for (int i = 1; i <= points(raw); ++i) {
    const double sm = s.pattern.y[u(i - 1)];
    // The efficiency is raw over smoothed intensity: 120 over 100 gives 1.2, and dividing the raw
    // value by 1.2 later returns 100. Where the smoothed value is not positive, 1.0 is written,
    // which changes nothing when it is applied.
    text += fmt_line(i, 0.0, sm > 0 ? raw.y[u(i - 1)] / sm : 1.0);
  }
  // Not in the command as designed: when a profile open is the file graviel-2006.eff, writing it
  // would overwrite that input of the session (damage to an input), so it is refused.
  if (!Export_Refused(G, "graviel-2006.eff") && !platform::write_text_file("graviel-2006.eff", text))
    Show_Error_Box(" => Error writing file: graviel-2006.eff");
}

// The next event of dialog id that is a push button (a close request counts as button close_as);
// repaint requests of the main window redraw the plot when redraw is set, else they are ignored
// like every other message.
int next_button(Graviel2006_Job& G, int id, int close_as, bool redraw) {
  for (;;) {
    int type = 0;
    pk::Win_Message m;
    pk::WMessage(type, m);
    if (type == platform::Event_Expose && m.win == 0) {
      if (redraw) Plot_Redraw(G);
      continue;
    }
    // Messages that belong to another dialog are dropped while this one waits.
    if (m.dialog != id) continue;
    // The grid and field calls that follow name no dialog, so this one must be the selected one
    // before the button is returned.
    pk::WDialogSelect(id);
    if (type == platform::Event_Close_Request) return close_as;
    if (type == platform::Event_Push_Button) return m.value;
  }
}

// Positions must match exactly, without tolerance, and a NaN position never matches. Both profiles
// must have at least n points, which the callers check first.
bool same_x(const Diffraction_Pattern& a, const Diffraction_Pattern& b, int n) {
  for (int i = 0; i < n; ++i)
    if (!(a.x[u(i)] == b.x[u(i)])) return false;
  return true;
}

}  // namespace

void Savitzky_Golay_Array(std::vector<double>& y, int n) {
  // The window needs two neighbours on each side, so a shorter profile is left as it is.
  if (n < 5) return;
  // Results go to a separate vector so that each window still reads unfiltered values. The first
  // two and last two points are carried over unchanged.
  std::vector<double> t(y.begin(), y.begin() + n);
  for (int i = 3; i <= n - 2; ++i) {
    auto v = [&](int k) { return y[u(k - 1)]; };
    // The weights -3, 12, 17, 12, -3 add up to 35, so a flat profile keeps its level. A lone peak
    // 0, 0, 35, 0, 0 has 17 in its middle afterwards.
    t[u(i - 1)] = (12.0 * (v(i - 1) + v(i + 1)) + (-3.0 * v(i - 2) + 17.0 * v(i) - 3.0 * v(i + 2))) / 35.0;
  }
  std::copy(t.begin(), t.end(), y.begin());
}

// The transforms are the library's radix-2 ones, on the first values of the vector.
void FFT_Complex(std::vector<double>& data, int nn, int dir) {
  // A vector too short for the request is left untransformed without any notice; nn = 8 needs 16
  // reals.
  if (nn < 1 || data.size() < 2 * static_cast<std::size_t>(nn)) return;
  KSX_Math_FFT::fourier(data.data(), nn, dir);
}

void FFT_Real(std::vector<double>& data, int n, int dir) {
  if (n < 2 || data.size() < static_cast<std::size_t>(n)) return;
  KSX_Math_FFT::realft(data.data(), n, dir);
}

// Low-pass filter: transform the zero-padded profile, damp each frequency by a parabola that falls
// to zero, and transform back. A larger p cuts off at a lower frequency and smooths more.
void Fourier_Smooth_Array(std::vector<double>& y, int n, double p) {
  // Fewer than two points are left as they are: the last step copies point 2 into point 1 and
  // point n-1 into point n, which reads past a profile of one point or none.
  if (n < 2) return;
  int b = 2;
  // b is the power of two that reaches 2n + 2p, and half of it, M, is the transform length, so at
  // least p zeros follow the data and keep its two ends from mixing. For n = 1000 and p = 5: t =
  // 2010, b = 2048, M = 1024.
  const int t = static_cast<int>(2.0 * n + 2.0 * p);
  while (b < t) b *= 2;
  std::vector<double> w(u(b), 0.0);
  std::copy(y.begin(), y.begin() + n, w.begin());
  const int M = b / 2;
  FFT_Real(w, M, 1);
  // Zero frequency is not damped, only scaled. The 1/M here and in the other factors, the gain of
  // M/2 from the inverse transform and the final factor 2 together make 1.
  w[0] /= M;
  const double c = (p / b) * (p / b);
  double f = 1.0;
  for (int j = 1; j <= M - 1; ++j) {
    // Once the factor has reached zero it stays there, since the parabola only falls, and the
    // remaining terms are cleared without computing it.
    if (std::fabs(f) <= 1e-8) {
      w[u(2 * j)] = w[u(2 * j + 1)] = 0.0;
    } else {
      // The factor is zero from j = b / p on: with b = 2048 and p = 5 that is about 409.6, so the
      // terms from j = 410 are removed.
      f = std::max(0.0, (1.0 - static_cast<double>(j) * j * c) / M);
      w[u(2 * j)] *= f, w[u(2 * j + 1)] *= f;
    }
  }
  // The packed transform stores the highest frequency in element 1, beside the zero-frequency
  // term, so the loop over pairs does not reach it.
  w[1] *= std::max(0.0, (1.0 - 0.25 * p * p) / M);
  FFT_Real(w, M, -1);
  for (int i = 2; i <= n - 1; ++i) y[u(i - 1)] = 2.0 * w[u(i - 1)];
  // The end points take the filtered value of their neighbours. With n = 2 the loop above does
  // nothing, and 3, 7 becomes 7, 7.
  y[0] = y[1];
  y[u(n - 1)] = y[u(n - 2)];
}

void Smooth_Profiles_SG(Graviel2006_Job& G) { smooth(G, false); }
void Smooth_Fourier(Graviel2006_Job& G) { smooth(G, true); }

// A mode other than 0 gives the average. error is true from the start and cleared on the last
// line, so each early return counts as a failure.
void Sum_Average_Profiles(Graviel2006_Job& G, int mode, bool& error, std::string& message) {
  error = true;
  message.clear();
  const int id = 141, grid = 1331;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WDialogPutString(1338, mode != 0 ? "Average of profiles" : "Sum of profiles");
  pk::WGridRows(grid, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const auto& r = Slot(G, i).display;
    pk::WGridPutCellString(grid, 1, i, fixfmt::trimmed(r.file_name));
    pk::WGridPutCellString(grid, 2, i, r.kind);
    pk::WGridPutCellInteger(grid, 3, i, Slot(G, i).pattern.npts);
    pk::WGridPutCellCheckBox(grid, 4, i, 0);
    if (is_prf(r)) pk::WGridStateCell(grid, 4, i, 0);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  for (;;) {
    const int b = next_button(G, id, 2, false);
    if (b == 2) {
      message = "Cancelled";
      pk::WDialogUnload(id);
      return;
    }
    // Button 1332 ticks the rows that are not locked, and 1333 clears them all.
    if (b == 1332 || b == 1333)
      for (int i = 1; i <= G.Store.nperfiles; ++i)
        if (b == 1333 || !is_prf(Slot(G, i).display)) pk::WGridPutCellCheckBox(grid, 4, i, b == 1332 ? 1 : 0);
    if (b == 1) break;
  }
  std::vector<int> ticked;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    int on = 0;
    pk::WGridGetCellCheckBox(grid, 4, i, on);
    // The kind is tested again here, so a PRF row cannot enter the sum even if its box reads as
    // ticked.
    if (on && !is_prf(Slot(G, i).display)) ticked.push_back(i);
  }
  pk::WDialogUnload(id);
  if (ticked.empty()) return void(message = "ERROR: No profile selected to make sum/average");
  if (ticked.size() == 1) return void(message = "ERROR: Only one profile selected to make sum/average");
  const Diffraction_Pattern& first = Slot(G, ticked[0]).pattern;
  const int n = points(first);
  for (int k : ticked)
    if (points(Slot(G, k).pattern) != n) return void(message = "ERROR: The X step size of selected profiles are not equal");
  for (int k : ticked)
    if (!same_x(Slot(G, k).pattern, first, n))
      return void(message = "ERROR: The points of selected profiles are at different positions ");
  // append_copy has already shown its box; the message "Cancelled" keeps Run_Smoothing_Command
  // from showing a second one.
  if (!append_copy(G, ticked[0])) return void(message = "Cancelled");
  Profile_Slot& s = Slot(G, G.Store.nperfiles);
  // The copy already holds the first ticked profile, so adding starts at the second. Values 10, 20
  // and 30 give 60, or 20 as an average.
  for (std::size_t t = 1; t < ticked.size(); ++t)
    for (int i = 0; i < n; ++i) s.pattern.y[u(i)] += Slot(G, ticked[t]).pattern.y[u(i)];
  if (mode != 0)
    for (int i = 0; i < n; ++i) s.pattern.y[u(i)] /= static_cast<double>(ticked.size());
  y_limits(s.pattern);
  if (mode != 0)
    name_derived(s, "AVER", "Average of profiles ", "<Average>");
  else
    name_derived(s, "SUMM", "Summation of profiles ", "<summation>");
  error = false;
}

// Builds a new profile with the first choice minus the second. The choices come back as list
// positions, which are the slot numbers, so equal file names cannot be confused.
void Difference_Profiles(Graviel2006_Job& G, bool& error, std::string& message) {
  error = true;
  message.clear();
  std::vector<std::string> items;
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    const std::string item = fixfmt::I(i, 5) + ". " + fixfmt::trimmed(Slot(G, i).display.file_name);
    items.push_back(cut(item, 20));
  }
  const int id = 139;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WDialogPutMenu(1226, items, static_cast<int>(items.size()), 1);
  pk::WDialogPutMenu(1227, items, static_cast<int>(items.size()), 1);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    pk::WDialogUnload(id);
    return void(message = "Cancelled");
  }
  int a = 0, b = 0;
  std::string text;
  pk::WDialogGetMenu(1226, a, text);
  pk::WDialogGetMenu(1227, b, text);
  pk::WDialogUnload(id);
  // A list left without a choice names no profile: nothing to subtract (slot 0 would be read
  // outside the store).
  if (a < 1 || a > G.Store.nperfiles || b < 1 || b > G.Store.nperfiles) return void(message = "Cancelled");
  if (is_prf(Slot(G, a).display) || is_prf(Slot(G, b).display))
    return void(message = "Difference operation in PRF file is not permitted");
  const int n = points(Slot(G, a).pattern);
  if (points(Slot(G, b).pattern) != n) return void(message = "Size of selected profiles must be the same");
  if (!same_x(Slot(G, a).pattern, Slot(G, b).pattern, n)) return void(message = "X arrays of each profiles are diferents");
  const std::string title = "Difference of profiles: " + fixfmt::trimmed(Slot(G, a).display.file_name) + " - " +
                            fixfmt::trimmed(Slot(G, b).display.file_name);
  // The copy of the first profile supplies x and the other data of the new slot; its y values are
  // replaced below.
  if (!append_copy(G, a)) return void(message = "Cancelled");
  Profile_Slot& s = Slot(G, G.Store.nperfiles);
  for (int i = 0; i < n; ++i) s.pattern.y[u(i)] = Slot(G, a).pattern.y[u(i)] - Slot(G, b).pattern.y[u(i)];
  y_limits(s.pattern);
  name_derived(s, "DIFF", title, "<difference>");
  error = false;
}

// The dialog stays open between uses: grid values can be filled, applied and saved again and
// again. Nothing touches the profiles until button 1532, and applying twice adds the shift and
// multiplies the factor twice.
void Multiply_Shift_Profiles(Graviel2006_Job& G, bool& error, std::string& message) {
  const int id = 159, grid = 1527;
  pk::WDialogLoad(id);
  pk::WDialogSelect(id);
  pk::WGridRows(grid, G.Store.nperfiles);
  for (int i = 1; i <= G.Store.nperfiles; ++i) {
    pk::WGridPutCellString(grid, 1, i, fixfmt::trimmed(Slot(G, i).display.file_name));
    pk::WGridPutCellCheckBox(grid, 2, i, 0);
    pk::WGridPutCellReal(grid, 3, i, 0.0);
    pk::WGridPutCellReal(grid, 4, i, 1.0);
  }
  pk::WDialogShow(-1, -1, 0, pk::Semi_Modeless);
  error = false;
  message.clear();
  for (;;) {
    const int b = next_button(G, id, 1533, true);
    if (b == 1332 || b == 1333) {
      for (int i = 1; i <= G.Store.nperfiles; ++i) pk::WGridPutCellCheckBox(grid, 2, i, b == 1332 ? 1 : 0);
    } else if (b == 1528 || b == 1529) {
      // Fills the shift column (1528) or the factor column (1529) with one value for every row,
      // ticked or not.
      double v = 0.0;
      pk::WDialogGetReal(b == 1528 ? 1530 : 1531, v);
      for (int i = 1; i <= G.Store.nperfiles; ++i) pk::WGridPutCellReal(grid, b == 1528 ? 3 : 4, i, v);
    } else if (b == 1665) {
      // Sets factors that bring each maximum to the same value: for a target of 1000 and a maximum
      // of 250 the factor is 4.
      double v = 1.0;
      pk::WDialogGetReal(1666, v);
      // A profile whose maximum is 0 keeps its factor: V / 0 would make its intensities infinite.
      for (int i = 1; i <= G.Store.nperfiles; ++i)
        if (Slot(G, i).pattern.ymax != 0.0) pk::WGridPutCellReal(grid, 4, i, v / Slot(G, i).pattern.ymax);
    } else if (b == 1532) {
      std::vector<int> ticked;
      for (int i = 1; i <= G.Store.nperfiles; ++i) {
        int on = 0;
        pk::WGridGetCellCheckBox(grid, 2, i, on);
        if (on) ticked.push_back(i);
      }
      if (ticked.empty()) {
        error = true, message = "ERROR: No profile selected to multiply";
        break;
      }
      for (int d : ticked) {
        double s = 0.0, g = 1.0;
        pk::WGridGetCellReal(grid, 3, d, s);
        pk::WGridGetCellReal(grid, 4, d, g);
        Diffraction_Pattern& p = Slot(G, d).pattern;
        for (int i = 0; i < points(p); ++i) p.x[u(i)] += s, p.y[u(i)] *= g;
        p.ymin *= g, p.ymax *= g;
        // The totals live in the job and not in the dialog, so they outlast it. From a total of 1,
        // factors 2 and 4 lead to 8, which button 1534 writes as its reciprocal 0.125.
        G.Smoothing.CumulativeShift[u(d - 1)] += s;
        G.Smoothing.CumulativeMultiplier[u(d - 1)] *= g;
      }
      Plot_Redraw(G);
    } else if (b == 1534) {
      std::string text;
      for (int d = 1; d <= G.Store.nperfiles; ++d)
        text += fmt_line(d, G.Smoothing.CumulativeShift[u(d - 1)], 1.0 / G.Smoothing.CumulativeMultiplier[u(d - 1)]);
      // Not in the command as designed: when a profile open is the file graviel-2006.eff, writing
      // it would overwrite that input of the session (damage to an input), so it is refused. A
      // write that fails is said: the dialog stays open as after a save, and the shifts would
      // seem saved when no file holds them (a failure reported as success).
      if (!Export_Refused(G, "graviel-2006.eff") && !platform::write_text_file("graviel-2006.eff", text))
        Show_Error_Box(" => Error writing file: graviel-2006.eff");
    } else if (b == 1533) {
      error = true, message = "Cancelled";
      break;
    }
  }
  pk::WDialogUnload(id);
}

void Read_Efficiency_File(Graviel2006_Job& G, bool& error, std::string& message) {
  error = false;
  message.clear();
  int N = 0;
  // The tables are sized for the longest profile; shorter ones use just the first entries.
  for (int i = 1; i <= G.Store.nperfiles; ++i) N = std::max(N, points(Slot(G, i).pattern));
  if (G.Store.nperfiles > 0 && N == 0) {
    error = true, message = "ERROR zero points in profiles!";
    return;
  }
  // Points the file does not mention keep shift 0 and efficiency 1, so they stay unchanged.
  std::vector<double> shift(u(N), 0.0), eff(u(N), 1.0);
  std::string name;
  pk::WSelectFile("Input Efficiency File |*.eff;*.xy|", 0, name, "Select Eff files to open");
  // Leaving the file selection is no error: the function returns with error false and nothing
  // changed.
  if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return;
  std::ifstream in(name);
  if (!in) {
    error = true, message = "ERROR opening the file " + trim_right(name);
    return;
  }
  std::string line;
  for (int r = 0; r < N && file_units::get_line(in, line); ++r) {
    // The index is read as an integer ("3.0" is none): a record without one ends the reading.
    // A shift or efficiency of NaN or infinity ends it too, as a record that cannot be read:
    // taken, it would turn that point of every profile into NaN or infinity (a garbage result).
    const auto v = number_words::first_finite_reals(line, 3);
    const auto k = number_words::first_int(line);
    // Records read before the bad one are still applied. If an index occurs twice, the later
    // record wins.
    if (!v || !k) break;
    const double s = (*v)[1], e = (*v)[2];
    // Indices outside the profiles' points are skipped (they would be written outside the
    // arrays).
    const long idx = *k;
    if (idx < 1 || idx > N) continue;
    shift[u(static_cast<int>(idx) - 1)] = s;
    eff[u(static_cast<int>(idx) - 1)] = e;
  }
  // Zero, negative and tiny efficiencies become 1, which avoids dividing by zero or inflating a
  // point.
  for (double& e : eff)
    if (e < 1e-4) e = 1.0;
  for (int p = 1; p <= G.Store.nperfiles; ++p) {
    Diffraction_Pattern& d = Slot(G, p).pattern;
    for (int i = 0; i < points(d); ++i) d.x[u(i)] += shift[u(i)], d.y[u(i)] /= eff[u(i)];
  }
}

// The result tells whether the command belongs here, not whether it succeeded; a cancelled or
// failed operation also returns true.
bool Run_Smoothing_Command(Graviel2006_Job& G, int command) {
  bool error = false;
  std::string message;
  auto shown_ok = [&] {
    // A cancelled operation stays silent; other failures are shown.
    if (error && trim(message) != "Cancelled") Show_Error_Box(message);
    return !error;
  };
  switch (command) {
    case 40090:
    case 40020:
      command == 40090 ? Smooth_Profiles_SG(G) : Smooth_Fourier(G);
      // Smoothing may have added a second profile, so the menus for several profiles are set from
      // the count.
      if (G.Store.nperfiles >= 2) Set_Menus_Multi(G);
      Plot_Redraw(G);
      return true;
    case 40100:
    case 40123:
      Sum_Average_Profiles(G, command == 40123 ? 1 : 0, error, message);
      if (shown_ok() && command == 40100) Plot_ReMake(G);
      if (command == 40123) Plot_Redraw(G);
      return true;
    case 40101:
      Difference_Profiles(G, error, message);
      if (shown_ok()) Plot_ReMake(G);
      return true;
    case 40162:
      Multiply_Shift_Profiles(G, error, message);
      if (shown_ok()) Plot_Redraw(G);
      return true;
    case 40163:
      Read_Efficiency_File(G, error, message);
      if (shown_ok()) Plot_Redraw(G);
      return true;
    default:
      return false;
  }
}

}  // namespace graviel2006
