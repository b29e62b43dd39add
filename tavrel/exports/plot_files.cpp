/*
 * Turns the points and reflections of a pattern into files for plotting programs: three two-file
 * layouts, a Grace project, an Igor text and GVZ curves, plus difference patterns built from two
 * patterns. The writers read the 1-based arrays of J and, where the layout calls for it, shift the
 * difference and the reflection ticks below the profile. They open their files through
 * Open_Own_Result_File and close them again, except that the Igor writer uses Unit::Prf, which
 * must be open before the call and stays open after it. Write_Anomalous_Files also recomputes a
 * profile, which overwrites the profile context and peak shapes in J.Cycle, and it reseeds the
 * random generator.
 */
#include "tavrel/exports/plot_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/reflections/reflection_codes.h"
#include "tavrel/cycle/profile_functions.h"
#include "refine_support/ksx_random_deviates.h"
#include "tavrel/exports/calculated_pattern.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/cycle/agreement_factors.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_clock.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

constexpr double Pi = 3.14159265358979323846;

std::string code(job::Refinement_Job& J) { return fixfmt::trimmed(J.Status.File_Names(0)); }

// Phase field of a packed reflection code (negative for phases 9 to 16).
int phase_field(int code) { return code / (1 << 27); }

// A record of list-directed output: the values separated by blanks, each real in seven
// significant digits.
std::string free_record(std::initializer_list<double> values) {
  std::string s;
  char buf[40];
  for (double v : values) {
    // The G conversion changes to an exponent when seven digits no longer reach the decimal point:
    // 12345678 is written as 1.234568E+07. The longest such text fits well inside the 40
    // characters of the buffer.
    std::snprintf(buf, sizeof buf, "  %.7G", v);
    s += buf;
  }
  return s;
}

// Converting an infinity or NaN to an integer is undefined, so both become 0. A finite value still
// has to fit into a long long. The fraction is dropped toward zero: 2.9 gives 2 and -2.9 gives -2.
long long trunc_ll(double v) { return std::isfinite(v) ? static_cast<long long>(v) : 0; }

// Index i of the ascending x values with x(i) <= v < x(i+1); 1 at or below the first, n at or
// above the last.
int locate_point(job::Refinement_Job& J, int p, double v) {
  const int n = J.Control.NPTS(p);
  if (n < 1 || v <= J.Arrays.TXV(1, p)) return 1;
  if (v >= J.Arrays.TXV(n, p)) return n;
  int lo = 1, hi = n;
  // The two early returns establish x(lo) <= v < x(hi), and each halving keeps it, so lo is the
  // answer once the two are neighbours. For x = 10, 20, 30, 40 and v = 25: mid 2 moves lo to 2,
  // mid 3 moves hi to 3, and 2 is returned.
  while (hi - lo > 1) {
    const int mid = (lo + hi) / 2;
    (J.Arrays.TXV(mid, p) <= v ? lo : hi) = mid;
  }
  return lo;
}

// The two units of one pattern: pl1 takes the point records, pl2 the reflection ticks. Both are
// opened together by open_plot_files and must be handed to close_plot_files when the writer is
// done.
struct Plot_Units {
  int pl1 = 0, pl2 = 0;
};

Plot_Units open_plot_files(job::Refinement_Job& J, int p) {
  const std::string stem = code(J) + Pattern_Suffix(J, p);
  Plot_Units u;
  u.pl1 = Open_Own_Result_File(J, stem + ".pl1");
  u.pl2 = Open_Own_Result_File(J, stem + ".pl2");
  return u;
}

// The writers close their files themselves rather than leaving them to the end of the run: a
// result file is put in place when it is closed, and nothing later in the run closes these (the
// files would be missing after a run that ends as a success).
void close_plot_files(job::Refinement_Job& J, const Plot_Units& u) {
  Close_Result_File(J, u.pl1);
  Close_Result_File(J, u.pl2);
}

// The reflection lines of the second and third layouts; height(iph) gives the tick height.
// The positions, here and in the first layout, take each x unit's own terms: the 2-theta terms
// applied to a time-of-flight or energy position would misplace every tick (a wrong result).
template <typename Height>
void write_tick_lines(job::Refinement_Job& J, int p, int nrefl, int unit, Height height) {
  for (int r = 1; r <= nrefl; ++r) {
    // The packed code yields the phase and the indices. The phase goes to height, which is how the
    // layouts place the ticks of different phases in rows of their own.
    const Refl_Code_Fields c = Decode_Refl_Code(J.Arrays.IREFS(r, p));
    file_units::write_line(unit, fixfmt::write("(f14.4,i8,a,3i3,a,i3)", Prf_Reflection_Position(J, p, r),
                                               height(c.Phase), " (", c.H, c.K, c.L, ") ", J.Arrays.IHKL(r, p)));
  }
}

}  // namespace

int Open_Own_Result_File(job::Refinement_Job& J, const std::string& name, int unit, file_units::Access access) {
  // A unit of 0 asks for a free one, which get_logunit stores in the argument; any other value is
  // used as given, as for Unit::Prf. The name is recorded before the attempt, so it is already in
  // J.Files when an error is reported.
  if (unit == 0) KSX_String_Utilities::get_logunit(unit);
  J.Files.Run_File_Name = name;
  if (unit < 0 || Open_Output_Unit(J, unit, name, file_units::Mode::Replace, access) != file_units::IO_OK) {
    // When a name clash has been flagged, the reason already stored is kept; otherwise the reason
    // is taken from the unit, or left empty if no unit was obtained. The callers here use the
    // returned unit without testing it, so a failure must end in the stop below.
    if (!J.Files.Run_File_Clash) J.Files.Run_File_Reason = unit < 0 ? std::string() : file_units::failure_reason(unit);
    Open_File_Error(J, unit < 0 ? 0 : unit);
    Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  }
  return unit;
}

void Write_Plot_File_1(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max) {
  // Written as a negated comparison so that a NaN in either limit also leaves here. The return
  // comes before the files are opened, so a pattern without an intensity range produces neither of
  // them.
  if (!(y_max - bg_min > 0.0)) return;
  const int n = J.Control.NPTS(p);
  // The plotted copy of the observed and calculated values, blanked in the excluded regions.
  // The run's own arrays keep their values: the first point of a region found by position can
  // lie just below it, and the files written later would carry a zero observed value there
  // (a wrong result).
  std::vector<double> y(n + 1), yc(n + 1);
  // Element 0 of both copies stays unused, so that the index i means the same point here as in the
  // arrays of J.
  for (int i = 1; i <= n; ++i) y[i] = J.Arrays.Y(i, p), yc[i] = J.Arrays.YC(i, p);
  const int regions = std::min(J.Control.Nex(p), Max_Excluded);
  for (int j = 1; j <= regions; ++j) {
    int b, e;
    if (J.Control.Constant_Step(p) == 1 && J.Control.Step(p) != 0.0) {
      // The 1.5 combines the 1-based index with rounding to the nearest point: with Thmin 10, step
      // 0.05 and LowT 20 the quotient is 200, the sum 201.5, and point 201 lies at 20. Without a
      // constant step the points are searched for instead.
      b = static_cast<int>(trunc_ll((J.Control.LowT(j, p) - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5));
      e = static_cast<int>(trunc_ll((J.Control.HighT(j, p) - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5));
    } else {
      b = locate_point(J, p, J.Control.LowT(j, p));
      e = locate_point(J, p, J.Control.HighT(j, p));
    }
    // A region may reach beyond the pattern, so both ends are brought into 1..n. The upper bound
    // is at least 1 because std::clamp needs ordered bounds; for an empty pattern the test i <= n
    // in the next loop then prevents any access.
    b = std::clamp(b, 1, std::max(n, 1));
    e = std::clamp(e, 1, std::max(n, 1));
    for (int i = b; i <= e && i <= n; ++i) y[i] = yc[i] = 0.0;
  }
  const Plot_Units u = open_plot_files(J, p);
  for (int i = 1; i <= n; ++i) {
    const double x = J.Arrays.TXV(i, p);
    file_units::write_line(u.pl1, free_record({x, y[i], yc[i], y[i] - yc[i]}));
    const long long t = trunc_ll(10.0 * x);
    // Adds zero records one step outside the region limits, matched in tenths of the x unit. With
    // LowT 30 and Step 0.02 the record stands at 29.98, tenth 299, and is written after each point
    // whose x falls in that tenth. The upper record, at HighT + Step, goes with the points in the
    // tenth of HighT itself.
    for (int j = 1; j <= regions; ++j) {
      if (trunc_ll(10.0 * (J.Control.LowT(j, p) - J.Control.Step(p))) == t)
        file_units::write_line(u.pl1, free_record({J.Control.LowT(j, p) - J.Control.Step(p), 0.0, 0.0, 0.0}));
      else if (trunc_ll(10.0 * J.Control.HighT(j, p)) == t)
        file_units::write_line(u.pl1, free_record({J.Control.HighT(j, p) + J.Control.Step(p), 0.0, 0.0, 0.0}));
    }
  }
  for (int r = 1; r <= nrefl; ++r) {
    // Regions are tested in whole tenths with both limits left out: for a region from 30.0 to
    // 32.0, a reflection at 30.15 gives 301 and is dropped, while one at 30.05 gives 300 and is
    // kept. The test takes the stored position, whereas the record gets the one from
    // Prf_Reflection_Position.
    const long long t = trunc_ll(10.0 * J.Arrays.REFS(r, 2, p));
    bool skip = false;
    for (int j = 1; j <= regions; ++j)
      if (trunc_ll(10.0 * J.Control.LowT(j, p)) < t && t < trunc_ll(10.0 * J.Control.HighT(j, p))) skip = true;
    if (skip) continue;
    // The tick height falls by one per step of the phase field: field 1 gives 9, field 3 gives 7.
    // A negative field gives a height above 10.
    file_units::write_line(u.pl2, free_record({Prf_Reflection_Position(J, p, r),
                                               10.0 - phase_field(J.Arrays.IREFS(r, p)), 0.8}));
  }
  close_plot_files(J, u);
}

void Write_Plot_File_2(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max) {
  // Offsets are whole numbers, truncated once here and used for the whole file. With y_max = 1600
  // the difference is lowered by 400 and the tick rows are 100 apart, so phase 1 has height 0 and
  // phase 3 has -200.
  const long long b4 = trunc_ll(bg_min / 4.0), y4 = trunc_ll(y_max / 4.0), y16 = trunc_ll(y_max / 16.0);
  const Plot_Units u = open_plot_files(J, p);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    const double x = J.Arrays.TXV(i, p);
    // Inside an excluded region the difference is set to 0 before the shift, so the curve runs
    // flat along its own zero line at -y4 there. The observed and calculated columns keep their
    // values.
    const long long d = In_Excluded_Region(J, p, x) ? 0 : trunc_ll(J.Arrays.Y(i, p) - J.Arrays.YC(i, p));
    file_units::write_line(u.pl1, fixfmt::write("(f14.4,4(1x,i8))", x, trunc_ll(J.Arrays.Y(i, p)), trunc_ll(J.Arrays.YC(i, p)),
                                                d - y4, trunc_ll(J.Arrays.BK(i, p)) - b4));
  }
  write_tick_lines(J, p, nrefl, u.pl2, [&](int iph) { return (1 - iph) * y16; });
  close_plot_files(J, u);
}

void Write_Plot_File_3(job::Refinement_Job& J, int p, int nrefl, double bg_min, double y_max) {
  const Plot_Units u = open_plot_files(J, p);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    const double x = J.Arrays.TXV(i, p);
    // As in the second layout, an excluded point gets a zero difference and so lands on -y_max /
    // 4. Here the values and offsets stay real numbers and are rounded just by the output format.
    const double d = In_Excluded_Region(J, p, x) ? 0.0 : J.Arrays.Y(i, p) - J.Arrays.YC(i, p);
    file_units::write_line(u.pl1, fixfmt::write("(5f14.4)", x, J.Arrays.Y(i, p), J.Arrays.YC(i, p), d - y_max / 4.0,
                                                J.Arrays.BK(i, p) - bg_min / 4.0));
  }
  // The product is formed in single precision, then truncated toward zero.
  write_tick_lines(J, p, nrefl, u.pl2, [&](int iph) {
    // The spacing is multiplied before truncation, unlike in the second layout: with y_max = 1000
    // a sixteenth is 62.5, so phase 3 gets -125 here, where the second layout gives 2 * -62 =
    // -124.
    return trunc_ll(static_cast<float>(-(iph - 1)) * static_cast<float>(y_max / 16.0));
  });
  close_plot_files(J, u);
}


namespace {

// Ticks of a range: starting from spacing, doubled while the range still holds ten or more.
double tick_spacing(double range, double spacing) {
  // A time-of-flight range of 20000 starting from 500 holds 40 ticks, then 20 at 1000, 10 at 2000
  // and 5 at 4000, so 4000 is returned. The finite test stops an infinite range from reaching the
  // rounding, and the count of 200 bounds the loop. A range of zero or less leaves the spacing as
  // it came.
  for (int i = 0; i < 200 && std::isfinite(range) && std::llround(range / spacing) >= 10; ++i) spacing *= 2.0;
  return spacing;
}

void put_axis(int unit, const char* axis, bool x, const std::string& label, long long major) {
  // Lines whose text differs between the two axes give both texts.
  struct Line {
    const char* X;
    const char* Y;
  };
  const std::string head = std::string("@    ") + axis + "  ";
  const Line lines[] = {
      {"on", nullptr}, {"type zero false", nullptr}, {"offset 0.000000 , 0.000000", "offset 0.0 , 0.0"},
      {"bar on", nullptr}, {"bar color 1", nullptr}, {"bar linestyle 1", nullptr}, {"bar linewidth 1.0", nullptr},
      {"", nullptr}, {"label layout para", nullptr}, {"label place auto", nullptr},
      {"label char size 1.0", "label char size 1.000000"}, {"label font 0", nullptr}, {"label color 1", nullptr},
      {"label place normal", nullptr}, {"tick on", nullptr}, {"", nullptr}, {"tick minor ticks 1", nullptr},
      {"tick default 6", nullptr}, {"tick place rounded true", nullptr}, {"tick in", nullptr},
      {"tick major size 1.000000", "tick major size 1.00"}, {"tick major color 1", nullptr},
      {"tick major linewidth 1.0", nullptr}, {"tick major linestyle 1", nullptr}, {"tick major grid off", nullptr},
      {"tick minor color 1", nullptr}, {"tick minor linewidth 1.0", nullptr}, {"tick minor linestyle 1", nullptr},
      {"tick minor grid off", nullptr}, {"tick minor size 0.500", "tick minor size 0.500000"},
      {"ticklabel on", nullptr}, {"ticklabel format general", nullptr}, {"ticklabel prec 5", nullptr},
      {"ticklabel formula \"\"", nullptr}, {"ticklabel append \"\"", nullptr}, {"ticklabel prepend \"\"", nullptr},
      {"ticklabel angle 0", nullptr}, {"ticklabel skip 0", nullptr}, {"ticklabel stagger 0", nullptr},
      {"ticklabel place normal", nullptr}, {"ticklabel offset auto", nullptr},
      {"ticklabel offset 0.000000 , 0.010000", "ticklabel offset 0.000000 , 0.010"},
      {"ticklabel start type auto", nullptr}, {"ticklabel start 0.000000", nullptr},
      {"ticklabel stop type auto", nullptr}, {"ticklabel stop 0.000000", nullptr},
      {"ticklabel char size 1.000000", "ticklabel char size 1.000"}, {"ticklabel font 0", nullptr},
      {"ticklabel color 1", nullptr}, {"tick place both", nullptr}, {"tick spec type none", nullptr}};
  // Entries 7 and 15 of the table are empty placeholders that are filled here with the axis label
  // and the major tick spacing. They are found by index, so a line inserted or removed ahead of
  // them means changing these two numbers as well. A null Y text means that both axes share the X
  // text.
  for (std::size_t k = 0; k < std::size(lines); ++k) {
    std::string text = (!x && lines[k].Y) ? lines[k].Y : lines[k].X;
    if (k == 7) text = "label \"" + label + "\"";
    if (k == 15) text = "tick major" + fixfmt::I(major, 8);
    file_units::write_line(unit, head + text);
  }
}

}  // namespace

void Write_Grace_File(job::Refinement_Job& J, int n, int nrefl, double i_max, int npts) {
  std::string date, time;
  Get_Date_Time(J, date, time);
  const int unit = Open_Own_Result_File(J, code(J) + Pattern_Suffix(J, n) + ".agr");
  auto put = [unit](const std::string& line) { file_units::write_line(unit, line); };
  const bool tof = J.Control.Uni(n) == 1;

  // Shifted difference and its lowest point (excluded points count with difference 0).
  std::vector<double> diff(npts + 1);
  double y_min = 3.4028235e38;
  for (int i = 1; i <= npts; ++i) {
    // The difference is lowered by a quarter of i_max: with i_max = 4000 its zero line is at
    // -1000. The same array is later written as set 2, so the axis minimum found here belongs to
    // the plotted curve.
    diff[i] = (In_Excluded_Region(J, n, J.Arrays.TXV(i, n)) ? 0.0 : J.Arrays.Y(i, n) - J.Arrays.YC(i, n)) - 0.25 * i_max;
    y_min = std::min(y_min, diff[i]);
  }
  // Without points the minimum would keep its huge starting value and be written as the lower axis
  // limit.
  if (npts < 1) y_min = 0.0;
  // Fewer decimals are written as the intensities grow, to stay within the 12-character field, and
  // the starting tick spacing grows along with them. For i_max = 5000 this gives three decimals
  // and a spacing of 1000; from 1.0e6 on, no decimals and 1.0e6.
  int decimals = 0;
  double g0 = 1.0e6;
  if (i_max < 1000.0) decimals = 4, g0 = 100.0;
  else if (i_max < 1.0e4) decimals = 3, g0 = 1000.0;
  else if (i_max < 1.0e5) decimals = 2, g0 = 1.0e4;
  else if (i_max < 1.0e6) decimals = 1, g0 = 1.0e5;
  const double x_first = npts >= 1 ? J.Arrays.TXV(1, n) : 0.0, x_last = npts >= 1 ? J.Arrays.TXV(npts, n) : 0.0;
  const double x_major = tof ? tick_spacing(x_last - x_first, 500.0) : 10.0;
  // The range runs from the lowest shifted difference up to i_max. With i_max = 5000 and y_min =
  // -1500 it is 6500, which rounds to 7 ticks of 1000, so the spacing is not doubled.
  const double y_major = tick_spacing(i_max - y_min, g0);

  for (const char* l : {"# Grace project file", "#", "@version 50110", "@page size 792, 612", "@page scroll 5%",
                        "@page inout 5%", "@link page off"})
    put(l);
  const char* fonts[] = {"Times-Roman", "Times-Italic", "Times-Bold", "Times-BoldItalic", "Helvetica",
                         "Helvetica-Oblique", "Helvetica-Bold", "Helvetica-BoldOblique", "Courier",
                         "Courier-Oblique", "Courier-Bold", "Courier-BoldOblique", "Symbol", "ZapfDingbats"};
  for (int k = 0; k < 14; ++k)
    put("@map font " + std::to_string(k) + " to \"" + fonts[k] + "\", \"" + fonts[k] + "\"");
  struct Colour {
    int R, G, B;
    const char* Name;
  };
  const Colour colours[] = {{255, 255, 255, "white"}, {0, 0, 0, "black"},       {255, 0, 0, "red"},
                            {0, 255, 0, "green"},     {0, 0, 255, "blue"},      {255, 255, 0, "yellow"},
                            {188, 143, 143, "brown"}, {220, 220, 220, "grey"},  {148, 0, 211, "violet"},
                            {0, 255, 255, "cyan"},    {255, 0, 255, "magenta"}, {255, 165, 0, "orange"},
                            {114, 33, 188, "indigo"}, {103, 7, 72, "maroon"},   {64, 224, 208, "turquoise"},
                            {0, 139, 0, "green4"}};
  for (int k = 0; k < 16; ++k)
    put("@map color " + std::to_string(k) + " to (" + std::to_string(colours[k].R) + ", " +
        std::to_string(colours[k].G) + ", " + std::to_string(colours[k].B) + "), \"" + colours[k].Name + "\"");
  for (const char* l : {"@reference date 0", "@date wrap off", "@date wrap year 1950", "@default linewidth 1.0",
                        "@default linestyle 1", "@default color 1", "@default pattern 1", "@default font 0",
                        "@default char size 1.00", "@default symbol size 1.00", "@default sformat \"%.8g\"",
                        "@background color 0", "@page background fill on", "@timestamp off",
                        "@timestamp 0.03, 0.03", "@timestamp color 1", "@timestamp rot 0", "@timestamp font 0",
                        "@timestamp char size 1.0"})
    put(l);
  put("@timestamp def  \"" + fixfmt::trimmed(J.Status.Date_Text) + "\" ");
  for (int r = 0; r <= 4; ++r) {
    const std::string g = "@r" + std::to_string(r);
    for (const char* l : {" off", " type above", " linestyle 1", " linewidth 1.0", " color 1", " line 0, 0, 0, 0"}) {
      put(g + l);
      // The link line of a region has to follow its "off" line directly, which is why it is
      // written from inside the loop over the fixed texts.
      if (std::string(l) == " off") put("@link r" + std::to_string(r) + " to g0");
    }
  }
  for (const char* l : {"@g0 on", "@g0 hidden false", "@g0 type XY", "@g0 stacked false", "@g0 bar hgap 0.000000",
                        "@g0 fixedpoint off", "@g0 fixedpoint type 0", "@g0 fixedpoint xy 0.000000, 0.000000",
                        "@g0 fixedpoint format general general", "@g0 fixedpoint prec 6, 6", "@with g0"})
    put(l);
  put("@    world xmin " + fixfmt::F(x_first, 14, 5));
  put("@    world xmax " + fixfmt::F(x_last, 14, 5));
  put("@    world ymin " + fixfmt::F(y_min, 14, 2));
  put("@    world ymax " + fixfmt::F(i_max, 14, 2));
  for (const char* l : {"@    stack world 0, 0, 0, 0", "@    znorm 1", "@    view xmin 0.1500", "@    view xmax 1.1500",
                        "@    view ymin 0.1500", "@    view ymax 0.8500"})
    put(l);
  put("@    title \" " + Quoted_Title(J) + " \" ");
  for (const char* l : {"@    title font 0", "@    title size 1.50000", "@    title color 1", "@    subtitle \"\"",
                        "@    subtitle font 0", "@    subtitle size 1.00", "@    subtitle color 1",
                        "@    xaxes scale Normal", "@    yaxes scale Normal", "@    xaxes invert off",
                        "@    yaxes invert off"})
    put(l);
  const char* x_label = J.Control.Uni(n) == 0 ? "2Theta (degrees)" : tof ? "T.O.F.(micro-seconds)" : "Energy(KeV)";
  put_axis(unit, "xaxis", true, x_label, std::llround(x_major));
  put_axis(unit, "yaxis", false, "Intensity (a. u.)", std::llround(y_major));
  for (const char* l :
       {"@    altxaxis  off", "@    altyaxis  off", "@    legend on", "@    legend loctype view", "@    legend 0.85, 0.8",
        "@    legend box color 1", "@    legend box pattern 1", "@    legend box linewidth 1.0",
        "@    legend box linestyle 1", "@    legend box fill color 0", "@    legend box fill pattern 1",
        "@    legend font 0", "@    legend char size 1.000000", "@    legend color 1", "@    legend length 4",
        "@    legend vgap 1", "@    legend hgap 1", "@    legend invert false", "@    frame type 0",
        "@    frame linestyle 1", "@    frame linewidth 1.0", "@    frame color 1", "@    frame pattern 1",
        "@    frame background color 0", "@    frame background pattern 0"})
    put(l);

  // Set settings: a value per set where the property has one.
  struct Set_Line {
    const char* Text;
    // One value per data set, in the order observed, calculated, difference, reflection ticks. An
    // empty brace list leaves four null pointers, and the text is then written alone. The data
    // sets further down must keep this order, or they would get the colours and legends of another
    // curve.
    const char* Value[4];
  };
  const Set_Line set_lines[] = {
      {"hidden false", {}}, {"type xy", {}}, {"symbol", {"1", "0", "0", "11"}},
      {"symbol size", {"0.250000", "1.0000", "1.0", "1.000000"}}, {"symbol color", {"1", "2", "4", "15"}},
      {"symbol pattern 1", {}}, {"symbol fill color", {"1", "2", "4", "15"}}, {"symbol fill pattern 0", {}},
      {"symbol linewidth 1.0", {}}, {"symbol linestyle 1", {}}, {"symbol char", {"65", "65", "65", "124"}},
      {"symbol char font 0", {}}, {"symbol skip 0", {}}, {"line type", {"0", "1", "1", "0"}},
      {"line linestyle 1", {}}, {"line linewidth 1.0", {}}, {"line color", {"1", "2", "4", "4"}},
      {"line pattern 1", {}}, {"baseline type 0", {}}, {"baseline off", {}}, {"dropline off", {}},
      {"fill type 0", {}}, {"fill rule 0", {}}, {"fill color 1", {}}, {"fill pattern 1", {}}, {"avalue off", {}},
      {"avalue type 2", {}}, {"avalue char size 1.00", {}}, {"avalue font 0", {}}, {"avalue color 1", {}},
      {"avalue rot 0", {}}, {"avalue format general", {}}, {"avalue prec 3", {}}, {"avalue prepend \"\"", {}},
      {"avalue append \"\"", {}}, {"avalue offset 0.00 , 0.00", {}}, {"errorbar on", {}},
      {"errorbar place both", {}}, {"errorbar color", {"1", "2", "4", "15"}}, {"errorbar pattern 1", {}},
      {"errorbar size", {"1.000", "1.000", "1.0000", "1.000"}}, {"errorbar linewidth 1.0", {}},
      {"errorbar linestyle 1", {}}, {"errorbar riser linewidth 1.0", {}}, {"errorbar riser linestyle 1", {}},
      {"errorbar riser clip off", {}}, {"errorbar riser clip length 0.10", {}},
      {"comment", {"\"Cols 1:2\"", "\"Cols 1:3\"", "\"Cols 1:4\"", "\"Cols 1:2\""}},
      {"legend ", {"\"Yobs\"", "\"Ycalc\"", "\"Yobs-Ycalc\"", "\"Bragg Pos.\""}}};
  for (int set = 0; set < 4; ++set)
    for (const Set_Line& l : set_lines) {
      std::string line = "@    s" + std::to_string(set) + " " + l.Text;
      if (l.Value[set]) line += std::string(" ") + l.Value[set];
      put(line);
    }

  // Data sets.
  const std::string xf = tof ? "f12.3" : "f12.5";
  // Built from the choices above: i_max = 5000 in a 2-theta pattern gives "(f12.5,f12.3)", and
  // time of flight shortens x to three decimals.
  const std::string row = "(" + xf + ",f12." + std::to_string(decimals) + ")";
  for (int set = 0; set < 3; ++set) {
    put("@target G0.S" + std::to_string(set));
    put("@type xy");
    for (int i = 1; i <= npts; ++i) {
      const double x = J.Arrays.TXV(i, n);
      // Excluded points are left out of all three curves altogether, although they took part in
      // the search for the axis minimum with a zero difference.
      if (In_Excluded_Region(J, n, x)) continue;
      put(fixfmt::write(row, x, set == 0 ? J.Arrays.Y(i, n) : set == 1 ? J.Arrays.YC(i, n) : diff[i]));
    }
  }
  put("@target G0.S3");
  put("@type xy");
  // A sixteenth of i_max separates the tick rows. With i_max = 4000, B is 250, so phase 1 has its
  // ticks at 0, phase 2 at -250 and phase 3 at -500.
  const long long B = trunc_ll(0.0625 * i_max);
  for (int j = 1; j <= nrefl; ++j) {
    // The positions of the calculated-pattern file: an energy position carries the zero shift
    // too, without which its tick would stand that shift away from its peak (a wrong result).
    const double P = Prf_Reflection_Position(J, n, j);
    // The exclusion test uses the position that is written, not the stored one, so a tick is
    // hidden when the place where it would be drawn lies inside a region.
    if (In_Excluded_Region(J, n, P)) continue;
    put(fixfmt::write("(" + xf + ",i10)", P, B * (1 - Decode_Refl_Code(J.Arrays.IREFS(j, n)).Phase)));
  }
  Close_Result_File(J, unit);
}


void Write_Igor_File(job::Refinement_Job& J, int n, int nrefl, int nph, int npts) {
  std::string date, time;
  Get_Date_Time(J, date, time);
  const std::string day = Date_Slashed(date), clock = Time_Colons(time).substr(0, 10);
  const int unit = Unit::Prf;
  auto put = [&](const std::string& line) { file_units::write_line(unit, line); };
  // Both the kind of run and the x axis are read from Job here: an absolute value of 0 or 1 means
  // that observed data are compared, and a negative value selects the time-of-flight names and
  // labels.
  const bool refinement = std::abs(J.Control.Job(n)) <= 1;
  const bool tof = J.Control.Job(n) < 0;
  const std::string x_name = tof ? "TOF" : "TwoTheta";

  // Heights and offsets that stack the difference and the tick rows below the pattern.
  double i_top = 0.0, d_top = -99999.0;
  // Just the points between Thmin and Thmax count for the stacking heights, since the bottom axis
  // is set to that range in a refinement. The waves further down still hold all the points.
  // Without refinement d_top keeps its starting value, and the offset derived from it is not
  // written.
  for (int i = 1; i <= npts; ++i) {
    if (J.Arrays.TXV(i, n) < J.Control.Thmin(n) || J.Arrays.TXV(i, n) > J.Control.Thmax(n)) continue;
    i_top = std::max(i_top, J.Arrays.YC(i, n));
    if (refinement) {
      i_top = std::max(i_top, J.Arrays.Y(i, n));
      d_top = std::max(d_top, J.Arrays.Y(i, n) - J.Arrays.YC(i, n));
    }
  }
  // h is the tick length and e the gap between rows. With i_top = 3000, d_top = 200 and two
  // phases, h is 100 and e is 25. The difference is then moved by -(200 + 2 * 125) = -450, which
  // puts its highest point at -250, below the tick rows.
  const long long h = trunc_ll(i_top / 30.0), e = h / 4;
  const long long diff_offset =
      trunc_ll(static_cast<float>(-(d_top + static_cast<double>(nph) * static_cast<double>(h + e))));
  // The lower end of the last tick row: for h = 100, e = 25 and two phases this is -(200 + 25) =
  // -225. The excluded regions are drawn down to this height.
  const long long excl_height = -(nph * h + (nph - 1) * e);

  put("IGOR");
  if (refinement) {
    put("WAVES     " + x_name + ",       Iobs,   Icalc,  Diff");
    put("BEGIN");
    for (int i = 1; i <= npts; ++i)
      put(fixfmt::write("(f12.3,3f12.2)", J.Arrays.TXV(i, n), J.Arrays.Y(i, n), J.Arrays.YC(i, n), J.Arrays.Y(i, n) - J.Arrays.YC(i, n)));
  } else {
    put("WAVES     " + x_name + ",       Icalc");
    put("BEGIN");
    for (int i = 1; i <= npts; ++i) put(fixfmt::write("(f12.3,f12.2)", J.Arrays.TXV(i, n), J.Arrays.YC(i, n)));
  }
  put("END");
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, n);
  for (int k = 1; k <= nph; ++k) {
    const std::string kk = std::to_string(k);
    put("WAVES     Phase" + kk + ", tik" + kk);
    put("BEGIN");
    bool any = false;
    for (int j = 1; j <= nrefl; ++j) {
      if (Decode_Refl_Code(J.Arrays.IREFS(j, n)).Phase != k) continue;
      // The ticks of all phases get the same value -h, which makes them reach from 0 down to -h.
      // The rows are separated later by the offset commands, not by the data.
      put(fixfmt::write("(f12.3,1x,i10)", J.Arrays.REFS(j, 2, n) + zero, -h));
      any = true;
    }
    // A phase without reflections still gets its pair of waves with an empty line between BEGIN
    // and END, because the append and modify commands below refer to the waves of every phase by
    // name.
    if (!any) put("");
    put("END");
  }
  const int regions = std::min(J.Control.Nex(n), Max_Excluded);
  for (int r = 1; r <= regions; ++r) {
    const std::string rr = std::to_string(r);
    put("WAVES Excrg" + rr + ", excl" + rr);
    put("BEGIN");
    // The two records give a region its left and right end at the same height, cut to the range of
    // the pattern. Drawn with mode 7, which fills toward zero, they become a band behind the tick
    // rows.
    put(fixfmt::write("(f12.2,1x,i10)", std::max(J.Control.Thmin(n), J.Control.LowT(r, n)), excl_height));
    put(fixfmt::write("(f12.2,1x,i10)", std::min(J.Control.Thmax(n), J.Control.HighT(r, n)), excl_height));
    put("END");
  }
  // Lines that start with X are commands that Igor carries out when it loads the file. They must
  // follow the wave blocks, since they refer to the waves by name.
  put("X Silent 1");
  put("X DefaultFont Times");
  if (refinement) {
    put("X Display Iobs, Icalc, Diff vs " + x_name);
    put("X Modify mode(Iobs)=2, rgb(Iobs)=(0,0,0), rgb(Diff)=(3800,44400,4000)");
    put("X SetAxis bottom " + fixfmt::F(J.Control.Thmin(n), 8, 2) + ", " + fixfmt::F(J.Control.Thmax(n), 8, 2));
    put("X Modify lsize(Iobs)=2");
    put("X Modify offset(Diff)={0," + fixfmt::I(diff_offset, 7) + "}");
  } else {
    put("X Display Icalc vs " + x_name);
  }
  put("X Modify wbRGB=(48483,64909,65535), gbRGB=(64612,65535,49415)");
  put("X Modify mirror(left)=2, mirror(bottom)=2");
  put("X Modify gfSize=12");
  for (int r = 1; r <= regions; ++r) {
    const std::string rr = std::to_string(r);
    put("X Append excl" + rr + " vs Excrg" + rr);
    put("X Modify mode(excl" + rr + ")=7, hbFill(excl" + rr + ")=4");
    put("X Modify rgb(excl" + rr + ")=(6421,62320,64794)");
  }
  for (int k = 1; k <= nph; ++k) {
    const std::string kk = std::to_string(k);
    put("X Append tik" + kk + " vs Phase" + kk);
    put("X Modify mode(tik" + kk + ")=1");
  }
  // Phase 1 needs no shift. With h = 100 and e = 25, phase 2 is moved by -125 and phase 3 by -250,
  // so the row of phase 2 reaches from -125 to -225.
  for (int k = 2; k <= nph; ++k)
    put("X Modify offset(tik" + std::to_string(k) + ")={0," + fixfmt::I((k - 1) * -(h + e), 6) + "}");
  std::string names;
  // The names are joined by the two characters \r, which Igor reads as a line break inside the
  // text box. Each name is cut to 30 characters and the joined text to 240; eight full names with
  // their seven separators would need 254.
  for (int k = 1; k <= nph; ++k) {
    if (k > 1) names += "\\r";
    names += fixfmt::trimmed(J.Control.Phase_Name(k)).substr(0, 30);
  }
  names = names.substr(0, 240);
  const std::string c = code(J);
  // The text box has three forms: a refinement shows the date of the fit and Chi2, a calculation
  // with Dum equal to 0 just its date, and any other calculation is also labelled as carrying
  // Poisson noise.
  if (refinement) {
    put("X TextBox /F=2/S=3/A=RT \"Files: " + c + "\\rDate of fit: \\Z09 " + day + "/ " + clock + "\\Z12\\r" + names +
        "\\rChi2 = " + fixfmt::F(J.Reflections.Agreement_Stats(n).All.Chi2, 7, 2) + "\"");
  } else if (J.Control.Dum == 0) {
    put("X TextBox /F=2/S=3/A=RT \"File:" + c + "   \\rPattern calculation: \\Z09 " + day + "/ " + clock + "\\Z12\\r" +
        names + "\"");
  } else {
    put("X TextBox /F=2/S=3/A=RT \"File:" + c + "\\rPattern calculation: \\Z09 " + day + "/ " + clock +
        "\\Z12\\rRandomized with Poisson noise\\r" + names + "\"");
  }
  put("X Label left \"\\Z14Intensity\"");
  put(std::string("X Label bottom \"") + (tof ? "\\Z14 TOF(in micro-seconds)" : "\\Z142-Theta (in degrees)") + "\"");
  put("X TileWindows/O=1/C");
  put("X ShowInfo");
  put("X | Title of data set: " + Quoted_Title(J));
  put("X | Date of run: " + day + " / " + clock);
  put("X Beep");
  put("X Beep");
}


namespace {

// Linear interpolation of the curve y at the ascending abscissae x onto the grid x0 + (j-1) dx,
// j = 1..n, searching forward from the interval of the previous grid point. A grid point
// beyond the last abscissa (by rounding) takes the last value.
std::vector<double> resample_on_grid(const std::vector<double>& x, const std::vector<double>& y, double x0,
                                     double dx, int n) {
  std::vector<double> out(static_cast<std::size_t>(std::max(n, 0)), 0.0);
  const std::size_t m = x.size();
  // The interval index is kept from one grid point to the next, so the grid must ascend. It must
  // also not start below x[0]: no interval would match, and the search would run to the end and
  // stay there. Write_GVZ_File meets this by starting at the larger of the two first abscissae.
  std::size_t i = 0;
  for (int j = 1; j <= n; ++j) {
    const double xj = static_cast<double>(j - 1) * dx + x0;
    while (i + 1 < m && !(x[i] <= xj && xj <= x[i + 1])) ++i;
    // The last value is the default for a grid point that no interval contains. Inside an interval
    // the value is interpolated: between (1, 10) and (2, 20), the abscissa 1.25 gives 12.5. Two
    // equal abscissae take the left value, which avoids a division by zero.
    double v = m ? y[m - 1] : 0.0;
    if (i + 1 < m && x[i] <= xj && xj <= x[i + 1])
      v = x[i + 1] != x[i] ? y[i] + (xj - x[i]) * (y[i + 1] - y[i]) / (x[i + 1] - x[i]) : y[i];
    else if (m && xj < x[0])
      v = y[0];
    out[static_cast<std::size_t>(j - 1)] = v;
  }
  return out;
}


// The settings lines of a GVZ file up to the curve count; one main-legend line per legend.
void write_gvz_head(job::Refinement_Job& J, int unit, const std::vector<std::string>& legends, const std::string& x_legend,
                    const std::array<double, 4>& x, const std::array<double, 4>& y, int curves) {
  std::string date, time;
  Get_Date_Time(J, date, time);
  auto put = [unit](const std::string& l) { file_units::write_line(unit, l); };
  // The entries are printed as day, month and year from indices 2, 1 and 0, and as hours, minutes
  // and seconds from 4, 5 and 6; index 3 is passed over.
  const auto& d = J.Status.Date_Values;
  put("");
  put("# .GVZ (Graviel Graphics file) created by Tavrel:");
  put("# " + fixfmt::I(d[2], 2, 2) + "-" + fixfmt::I(d[1], 2, 2) + "-" + fixfmt::I(d[0], 4, 4) + "  at " +
      fixfmt::I(d[4], 2, 2) + ":" + fixfmt::I(d[5], 2, 2) + ":" + fixfmt::I(d[6], 2, 2));
  put("#");
  put("# X SPACE:           1  0");
  for (const std::string& l : legends) put("# MAIN LEGEND TEXT:  " + l);
  put(x_legend);
  put("# Y LEGEND TEXT   : Dif-Intensity (a.u.)");
  put(fixfmt::write("(a,4f14.6,2i4)", "# XMIN XMAX: ", x[0], x[1], x[2], x[3], 1, 1));
  put(fixfmt::write("(a,4f14.6,2i4)", "# YMIN YMAX: ", y[0], y[1], y[2], y[3], 1, 1));
  for (const char* l : {"# X AND Y GRADUATIONS:   6  8  5  5",
                        "# WRITE TEXT (X grad., Y grad. , Yneg. grad. , file_name):   1  1  1  1",
                        "# GRID (X and Y):            0  0", "# FRAME FEATURES:           0.70    3    3    1    4    3",
                        "# DRAW ERROR BARRS       :  N", "# MAIN TITLE COLOR       :  RGB(  0,  0,  0)",
                        "# X LEGEND COLOR         :  RGB(  0,  0,  0)", "# Y LEGEND COLOR         :  RGB(  0,  0,  0)",
                        "# X GRADUATIONS COLOR    :  RGB(  0,  0,  0)", "# Y GRADUATIONS COLOR    :  RGB(  0,  0,  0)",
                        "# BACKGROUND SCREEN COLOR:  RGB(240,202,166)", "# BACKGROUND TEXT COLOR  :  RGB(255,  0,  0)",
                        "# BACKGROUND PLOT COLOR  :  RGB(255,255,255)", "# PLOT FRAME COLOR       :  RGB(  0,  0,  0)"})
    put(l);
  // This count has to agree with the number of write_gvz_block calls that the caller makes
  // afterwards: 3 in Write_GVZ_File and 4 in Write_Anomalous_Files.
  put("# NUMBER OF PATTERNS:            " + std::to_string(curves) + "          ");
}

// One curve block of a GVZ file: its attributes and the points (x(j), y[j]).
template <typename X>
void write_gvz_block(int unit, int number, const std::string& file, const std::string& title, const char* size,
                     const char* colour, int style, X x, const std::vector<double>& y) {
  auto put = [unit](const std::string& l) { file_units::write_line(unit, l); };
  put("#" + std::string(128, '-'));
  put("# >>>>>>>> PATTERN #: " + fixfmt::I(number, 6));
  put("#        FILE NAME  : " + file);
  put("#            TITLE  : " + title);
  put("#  NUMBER OF POINTS : " + fixfmt::I(static_cast<long long>(y.size()), 10));
  put("#            MARKER : 4");
  put(std::string("#              SIZE : ") + size);
  put(std::string("#          RGBCOLOR : ") + colour);
  put("#             STYLE : " + std::to_string(style));
  put("#         PEN WIDTH : 1");
  put("#        DATA: X Y  ");
  // The length of y alone decides how many points are written. x is a callable that takes the
  // 0-based index, so a caller can supply a computed grid or look up the 1-based pattern arrays
  // without a copy.
  for (std::size_t j = 0; j < y.size(); ++j) put(fixfmt::write("(f10.6,f14.6)", x(static_cast<int>(j)), y[j]));
}

// The three vectors have equal length and are 0-based, so point k of the pattern is element k - 1.
// calc_sum adds up calc and serves to bring two patterns onto one scale.
struct Corrected_Pattern {
  std::vector<double> s, obs, calc;
  double calc_sum = 0.0;
};

// Net observed and calculated values over the Lorentz-polarisation factor, at s = 2 sin(theta)/lambda.
Corrected_Pattern corrected(job::Refinement_Job& J, int p, int npts) {
  Corrected_Pattern c;
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p), R = J.Control.Rpolarz(p);
  for (int k = 1; k <= npts; ++k) {
    // x is taken as 2-theta in degrees: half of it, in radians, is theta. For 2-theta = 60 and no
    // zero shift, sn is 0.5 and s2 is 0.25, so 1 - 2 * s2 is cos(2 theta) = 0.5. With R = 0 the
    // factor L becomes 0.5 / (0.866 * 0.25), about 2.31.
    const double th = (J.Arrays.TXV(k, p) - zero) * 0.5 * Pi / 180.0;
    const double sn = std::sin(th), s2 = sn * sn;
    const double L = 0.5 * (1.0 - R + R * std::pow(1.0 - 2.0 * s2, 2)) / (std::cos(th) * s2);
    // Different wavelengths are made comparable by this abscissa. A wavelength of 0 gives 0 for
    // all points instead of a division by zero.
    c.s.push_back(J.Control.Lambda1(p) != 0.0 ? 2.0 * sn / J.Control.Lambda1(p) : 0.0);
    c.obs.push_back((J.Arrays.Y(k, p) - Point_Background(J, k, p)) / L);
    c.calc.push_back(J.Arrays.YC(k, p) / L);
    c.calc_sum += c.calc.back();
  }
  return c;
}

}  // namespace

void Write_GVZ_File(job::Refinement_Job& J, int r, int n, int npts_r, int npts_n) {
  // Both patterns must have points, because the first and last elements are read below. With an
  // empty one no file is created.
  if (npts_r < 1 || npts_n < 1) return;
  Corrected_Pattern a = corrected(J, r, npts_r), b = corrected(J, n, npts_n);
  // The resonant pattern on the scale of the reference (unscaled when it has no intensity).
  const double f = a.calc_sum != 0.0 ? b.calc_sum / a.calc_sum : 1.0;
  for (int k = 0; k < npts_r; ++k) a.obs[k] *= f, a.calc[k] *= f;
  const int N = std::max(npts_r, npts_n);
  // The common grid covers the overlap of the two patterns and has as many points as the longer
  // one. Starting at the larger minimum and ending at the smaller maximum avoids extrapolation at
  // either end.
  const double x_min = std::max(a.s.front(), b.s.front()), x_max = std::min(a.s.back(), b.s.back());
  const double dx = N > 1 ? (x_max - x_min) / (N - 1) : 0.0;
  const std::vector<double> o_r = resample_on_grid(a.s, a.obs, x_min, dx, N), c_r = resample_on_grid(a.s, a.calc, x_min, dx, N),
                            o_n = resample_on_grid(b.s, b.obs, x_min, dx, N), c_n = resample_on_grid(b.s, b.calc, x_min, dx, N);
  std::vector<double> d_obs(N), d_cal(N), e(N);
  double lowest = 3.4028235e38;
  for (int j = 0; j < N; ++j) {
    d_obs[j] = o_r[j] - o_n[j];
    d_cal[j] = c_r[j] - c_n[j];
    lowest = std::min(lowest, d_obs[j]);
  }
  // The difference curve is drawn lower by 1.2 times the lowest observed difference: a minimum of
  // -50 moves it by -60. The shift enters e alone; d_obs and d_cal are written as they are.
  const double offset = 1.2 * lowest;
  double y_min = 3.4028235e38, y_max = -3.4028235e38;
  for (int j = 0; j < N; ++j) {
    e[j] = d_obs[j] - d_cal[j] + offset;
    y_min = std::min(y_min, e[j]);
    y_max = std::max(y_max, d_obs[j]);
  }

  const int unit = Open_Own_Result_File(J, code(J) + "_" + std::to_string(r) + std::to_string(n) + ".gvz");
  write_gvz_head(J, unit, {fixfmt::trimmed(J.Control.Title)}, "# X LEGEND TEXT   : SinTheta/Lambda (1/Angtr.)",
                 {x_min, x_max, x_min, x_max}, {y_min, y_max, y_min, y_max}, 3);
  const std::string files = fixfmt::trimmed(J.Status.File_Names(r)) + " minus " + fixfmt::trimmed(J.Status.File_Names(n));
  // The same expression as in resample_on_grid, so the written abscissae are exactly those at
  // which the curves were interpolated.
  auto grid = [&](int j) { return static_cast<double>(j) * dx + x_min; };
  write_gvz_block(unit, 1, " Observed: " + files, " Delta{Yobs(res)-Yobs(nres)} ", "1.0", "RGB(  0,  0,255)", 0, grid,
                  d_obs);
  write_gvz_block(unit, 2, " Calculated: " + files, " Delta{Ycal(res)-Ycal(nres)}", "0.0", "RGB(  0,  0,  0) ", 1,
                  grid, d_cal);
  write_gvz_block(unit, 3, " Difference: " + files, " Difference {Delta(obs)-Delta(cal)}", "0.0",
                  "RGB(255,  0,  0) ", 1, grid, e);
  file_units::write_line(unit, "# END OF FILE ");
  Close_Result_File(J, unit);
}


namespace {

// Whether phase ph takes part in at least one pattern in use.
bool phase_included(job::Refinement_Job& J, int ph) {
  for (int u = 1; u <= std::min(J.Control.Pattern_Count, NPATT); ++u)
    if (J.Control.Pattern_Flag(u) == 1 && J.Control.Contrib(ph, u) == 1) return true;
  return false;
}

// Adds up the reflections of the phases that take part in some pattern in use, not necessarily in
// p. The sum is limited to the first extent of IREFS, so loops up to the result stay inside the
// array.
int included_reflections(job::Refinement_Job& J, int p) {
  int n = 0;
  for (int ph = 1; ph <= NPHT; ++ph)
    if (phase_included(J, ph)) n += J.Control.Phase_Refl_Count(ph, p);
  return std::min(n, static_cast<int>(J.Arrays.IREFS.extent(1)));
}

// The calculated profile of pattern p with the squared structure factors of the partner
// reflections of pattern q (reflections without a partner give nothing).
std::vector<double> non_resonant_profile(job::Refinement_Job& J, int p, int q, int npts, const std::vector<int>& partner) {
  std::vector<double> cn(static_cast<std::size_t>(npts) + 1, 0.0);
  // M is the base in which KR packs the range of reflections that reach a point: KR = last * M +
  // first. With M = 10000, 70003 means reflections 3 to 7. A zero KR means no reflections, and M
  // must be positive because it is used as a divisor.
  const int M = J.Run_Dimensions.MaxREFLX;
  const double zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
  const bool cos2 = J.Control.Job(p) == 1 || J.Control.Job(p) == 3 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -2;
  for (int ph = 1; ph <= J.Control.Nph; ++ph) {
    if (!phase_included(J, ph)) continue;
    auto par = [&](int slot) { return J.Control.Phase_Pattern_Params.Value(ph, slot, p); };
    // A profile code set for the phase takes precedence; 0 falls back to the code of the pattern.
    const int code = J.Control.Phase_Npr(ph, p) != 0 ? J.Control.Phase_Npr(ph, p) : J.Control.Npr(p);
    for (int i = 1; i <= npts; ++i) {
      const long long kr = J.Arrays.KR(i, p);
      if (M <= 0 || kr == 0 || kr == M) continue;
      const int first = kr % M, last = (kr / M) % M;
      if (first == 0 || last == 0 || first == M || last == M) continue;
      const double x = J.Arrays.TXV(i, p);
      for (int r = first; r <= last && r < static_cast<int>(partner.size()); ++r) {
        // Reflections of other phases are passed over here and taken in the pass of their own
        // phase, so a reflection is added once per point. This lets the range from KR mix phases.
        // A partner of 0 means that pattern q has no matching reflection.
        if (partner[r] == 0 || Decode_Refl_Code(J.Arrays.IREFS(r, p)).Phase != ph) continue;
        const double t = J.Arrays.REFS(r, 2, p), d = J.Arrays.REFS(r, 4, p);
        const double th = t / 2.0 / 57.29578;
        double v;
        // v collects the shifts of the peak apart from the zero shift, which is added to P below.
        // For Npr_TOF_Exp_PV_Thermal it is -zero, so the two cancel and the peak stands at t. For
        // 2-theta it sums the phase zero and the cosine and sine terms of pattern and phase.
        if (J.Control.Uni(p) == 1)
          v = J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal ? -zero : J.Control.Pattern_Params.Value(3, p) * d * d + J.Control.Zero_i(p);
        else if (J.Control.Uni(p) == 2)
          v = d != 0.0 ? J.Control.Pattern_Params.Value(3, p) / (d * d) : 0.0;
        else
          v = par(Slot_PhZero) + (J.Control.Pattern_Params.Value(Slot_SyCos, p) + par(Slot_PhSyCos)) *
                                     (cos2 ? std::cos(2.0 * th) : std::cos(th)) +
              (J.Control.Pattern_Params.Value(Slot_SySin, p) + par(Slot_PhSySin)) * std::sin(2.0 * th);
        const double P = zero + t + v, delta = x - P;
        // A split profile has its own width on the right side, so the sign of delta decides which
        // one applies. A width that is zero, negative or NaN drops the reflection at this point
        // before it is used as a divisor.
        const double H = code == Npr_Split_PV && delta > 0.0 ? J.Arrays.HALFL(r, p) : J.Arrays.REFS(r, 1, p);
        if (!(H > 0.0)) continue;
        const double q2 = delta * delta / (H * H);
        // The profile is cut off at Wdt widths from the peak: with Wdt = 10 and H = 0.1, points
        // more than 1.0 away get nothing. Comparing squares covers both sides without a root.
        if (q2 > J.Control.Wdt(p) * J.Control.Wdt(p)) continue;
        const double eta = Reflection_Shape_Value(J, ph, p, code, r, t);
        // Calc_Profile_Function is passed just the pattern, the code, q2 and P, so the remaining
        // shape values have to be placed in J first. Moving the call ahead of these assignments
        // would leave it with the values of the previous reflection.
        J.Cycle.Peak_Eta(ph, p) = eta;
        if (code == Npr_Split_PV) J.Cycle.Peak_Eta_Right(ph, p) = par(Slot_EtaRght0) + par(Slot_XRght) * t;
        if (code == Npr_Pearson_VII) Pearson_VII_Norm(J, p);
        // pc refers to the context inside J.Cycle, which is overwritten for each reflection and
        // point and not restored at the end. Code that runs after this function must not count on
        // earlier contents.
        Profile_Context_Type& pc = J.Cycle.Profile_Context;
        pc.Cur_Phase = ph;
        pc.Delta = delta;
        pc.Fwhm = J.Arrays.REFS(r, 1, p);
        pc.Fwhm_Right = J.Arrays.HALFL(r, p);
        pc.Asym_On = J.Control.Uni(p) == 0 && t <= J.Control.AsyLim(p) && (code == Npr_TCH_PV || code == Npr_PV_Axial);
        pc.Asym_SL = J.Arrays.SL_I(r, p) + par(Slot_Shp1);
        pc.Asym_DL = J.Arrays.DL_I(r, p) + par(Slot_Shp2);
        pc.Two_Theta = x;
        pc.Two_Theta_Peak = P;
        pc.Tof_Par1 = J.Arrays.REFS(r, 5, p);
        pc.Tof_Par2 = J.Arrays.REFS(r, 6, p);
        pc.Tof_Par3 = J.Arrays.REFS(r, 1, p);
        pc.Tof_Par4 = eta;
        pc.Tof_Par6 = d;
        pc.Tof_Lorentz_On = J.Arrays.HALFL(r, p) > 0.001;
        const double omega = Calc_Profile_Function(J, p, code, q2, P);
        double A = 1.0;
        // The asymmetry factor of every profile code, the axial-divergence ones included, as in
        // the calculated pattern.
        if (t <= J.Control.AsyLim(p) && J.Control.Uni(p) == 0) {
          double fa = 0.0, fb = 0.0;
          Calc_Asym_Terms(delta / H, fa, fb);
          // At 2-theta = 90 the tangent has no finite value; 1.0e37 stands in for it, so the terms
          // divided by it practically vanish.
          const double tan2 = std::abs(t - 90.0) < 1.0e-5 ? 1.0e37 : std::tan(2.0 * th);
          A = 1.0 - (par(Slot_Asy1) * fa + par(Slot_Asy2) * fb) / std::tan(th) -
              (par(Slot_Asy3) * fa + par(Slot_Asy4) * fb) / tan2;
          // Strong asymmetry terms can drive the factor to zero or below; it is then held at a
          // small positive value, so that no negative intensity is added. The negated test catches
          // a NaN as well.
          if (!(A > 0.0)) A = 1.0e-4;
        }
        // Scale, position, width and correction all come from pattern p, and just the value of FF
        // is taken from the partner in q. The sum therefore shows how p would look with the
        // structure factors of the other pattern.
        cn[static_cast<std::size_t>(i)] +=
            par(Slot_Scale) * J.Arrays.REFS(r, 3, p) * J.Arrays.CORR(r, p) * J.Arrays.FF(partner[r], q) * omega * A;
      }
    }
  }
  return cn;
}

}  // namespace

void Write_Anomalous_Files(job::Refinement_Job& J, int p, int q, int npts) {
  if (npts < 1) return;
  const int n_p = included_reflections(J, p), n_q = included_reflections(J, q);
  // Net observed and resonant calculated values; the largest net observed value becomes 100.
  std::vector<double> no(static_cast<std::size_t>(npts) + 1), cr(no.size()), bg(no.size());
  double top = 0.0;
  for (int i = 1; i <= npts; ++i) {
    bg[i] = Point_Background(J, i, p);
    no[i] = J.Arrays.Y(i, p) - bg[i];
    top = std::max(top, no[i]);
  }
  // A largest net value of 250 gives f = 0.4, so that it becomes 100. If no net value is positive,
  // the factor stays 1 and the values keep their size.
  const double f = top > 0.0 ? 100.0 / top : 1.0;
  for (int i = 1; i <= npts; ++i) no[i] *= f, cr[i] = J.Arrays.YC(i, p) * f;

  // Partner of each reflection of p: the reflection of q with the same code, searched onward
  // from a little before the last one found.
  std::vector<int> partner(static_cast<std::size_t>(n_p) + 1, 0);
  // Both lists are expected in nearly the same order, so the search does not go back to the
  // beginning: after a match at j = 40 the next one starts at 35. A partner further back than that
  // is not found and stays 0. A failed search leaves start where it was.
  int start = 1;
  for (int k = 1; k <= n_p && start <= n_q; ++k)
    for (int j = start; j <= n_q; ++j)
      if (J.Arrays.IREFS(j, q) == J.Arrays.IREFS(k, p)) {
        partner[k] = j;
        start = j >= 6 ? j - 5 : 1;
        break;
      }

  std::vector<double> cn = non_resonant_profile(J, p, q, npts, partner), sn(cn.size());
  // A fixed seed of eight zeros: every run draws the same noise. It is set on the generator
  // itself, as the seeding service would take the first zero for a seed from the clock.
  KSX_Random_Deviates::set_uniform_seed(std::vector<int>(8, 0));
  for (int i = 1; i <= npts; ++i) {
    // The noise is drawn on the unscaled sum with the background included, because the spread of a
    // Poisson deviate depends on the size of the counts. Background and scale are applied
    // afterwards: cn = 80 and bg = 20 give a mean of 100, and a draw of 107 with f = 0.4 gives
    // 34.8. A mean that is not positive or not finite counts as a draw of 0.
    const double mu = cn[i] + bg[i];
    const double m = mu > 0.0 && std::isfinite(mu) ? KSX_Random_Deviates::Poisson_Deviate(mu) : 0.0;
    sn[i] = (m - bg[i]) * f;
    // cn is scaled last, since the mean above needs it in the original counts.
    cn[i] *= f;
  }
  std::vector<double> d_o, d_c;
  // The observed difference is taken against the profile with noise, the calculated one against
  // the profile without it. Both vectors are 0-based, so point i is stored at i - 1.
  for (int i = 1; i <= npts; ++i) d_o.push_back(no[i] - sn[i]), d_c.push_back(cr[i] - cn[i]);

  const std::string stem = code(J) + "_" + std::to_string(p) + std::to_string(q);
  // Block layout with the differences in place of the profiles.
  Prf_Block_Content c;
  c.Title = "Anomalous-Difference patterns for : " + Quoted_Title(J);
  c.Zero = J.Control.Pattern_Params.Value(Slot_Zero, p);
  c.Zero_Terms = {J.Control.Pattern_Params.Value(Slot_Zero, p), J.Control.Pattern_Params.Value(Slot_SyCos, p),
                  J.Control.Pattern_Params.Value(Slot_SySin, p)};
  c.Observed = d_o;
  c.Calculated = d_c;
  c.Value_Format = "(8(f7.3,1x))";
  c.Nrefl = n_p;
  int nvk = 0;
  for (int ph = 1; ph <= J.Control.Nph; ++ph)
    if (phase_included(J, ph)) nvk += J.Control.Phase_Flags(ph).Nvk;
  c.Vectors = nvk > 0;
  // Write_Prf_Blocks is given no unit, so Unit::Prf is named here explicitly. It must be open
  // before that call and is closed right after, ahead of the second file.
  Open_Own_Result_File(J, stem + ".prf", Unit::Prf);
  Write_Prf_Blocks(J, p, c);
  Close_Result_File(J, Unit::Prf);

  // Plot file: observed, resonant and non-resonant calculated profiles, and the calculated
  // difference below them.
  double lowest = 3.4028235e38, y_lo = 3.4028235e38, y_hi = -3.4028235e38;
  for (double v : d_o) lowest = std::min(lowest, v), y_hi = std::max(y_hi, v);
  // As in Write_GVZ_File the shift is 1.2 times the lowest observed difference. Here it moves the
  // calculated difference, as curve 4, below the profiles.
  const double o = 1.2 * lowest;
  for (std::size_t j = 0; j < d_o.size(); ++j) y_lo = std::min(y_lo, d_o[j] - d_c[j] + o);
  const int unit = Open_Own_Result_File(J, stem + ".gvz");
  write_gvz_head(J, unit,
                 {fixfmt::trimmed(J.Control.Title), "Anomalous dispersion patterns for : " + Quoted_Title(J)},
                 "# X LEGEND TEXT   : 2Theta (degrees)", {J.Control.Thmin(p), J.Control.Thmax(p), J.Control.Thmin(p), J.Control.Thmax(p)},
                 {y_lo, y_hi, y_lo, y_hi}, 4);
  const std::string files = fixfmt::trimmed(J.Status.File_Names(p)) + " minus " + fixfmt::trimmed(J.Status.File_Names(q));
  // The block writer counts from 0 and the pattern arrays from 1, hence j + 1.
  auto x = [&J, p](int j) { return J.Arrays.TXV(j + 1, p); };
  // The copies drop the unused element 0, so that their first value belongs to point 1 and their
  // length is npts.
  std::vector<double> obs(no.begin() + 1, no.end()), res(cr.begin() + 1, cr.end()), nres(cn.begin() + 1, cn.end()),
      shifted;
  for (double v : d_c) shifted.push_back(v + o);
  write_gvz_block(unit, 1, " Observed: " + files, " Yobs(res) ", "1.5", "RGB(  0,  0,255)", 0, x, obs);
  write_gvz_block(unit, 2, " Observed: " + files, " Ycal(res) ", "0.0", "RGB(  0,  0,255)", 1, x, res);
  write_gvz_block(unit, 3, " Observed: " + files, " Ycal(non-res) ", "0.0", "RGB(  255,  0,0)", 1, x, nres);
  write_gvz_block(unit, 4, " Calculated: " + files, "  Ycal(res)-Ycal(non-res)", "0.0", "RGB(  0,  0,  0) ", 1, x,
                  shifted);
  file_units::write_line(unit, "# END OF FILE ");
  Close_Result_File(J, unit);
}

}  // namespace tavrel
