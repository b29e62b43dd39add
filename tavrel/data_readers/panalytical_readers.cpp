// The PANalytical text formats JCP, UDF and CSV: the shared parsers read the kept-open data
// file; here are the run's arrays, its listing and its stops.
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "patterns/ksx_layout_panalytical.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;
using data_file::listing;
using pl::Failure_Code;

// The first item of text as a number, when it is one.
std::optional<double> first_number(std::string_view text) {
  std::string_view item;
  double v = 0.0;
  if (!pl::next_item(text, item) || pl::scan_real(item, v) != pl::Scan::OK) return std::nullopt;
  return v;
}

void list_value(const char* label, const std::optional<double>& v) {
  if (v) listing(std::string(label) + fixfmt::F(*v, 10, 5));
}

// The end of the file where the header goes on: the format's message, then the stop.
[[noreturn]] void header_end(job::Refinement_Job& J, const char* message) {
  Write_Message(J, message);
  data_file::stop(J, "the file ends within its header", " Program interrupted");
}

// Stops at the line of the parser's fault: the end of the header as the format's message, a value
// that is not finite by its item, any other with what(failure).
template <class What>
[[noreturn]] void stop_for(job::Refinement_Job& J, const pl::Panalytical_Scan& r, std::string_view header_key, const char* eof_message,
                           What what) {
  const pl::Layout_Failure& f = r.failure;
  if (f.code == Failure_Code::End_Of_File && f.key == header_key) header_end(J, eof_message);
  data_file::stop_at(J, f.line, what(f));
}

std::string not_finite(const pl::Layout_Failure& f, std::string_view what = {}) {
  const std::string head = what.empty() ? std::string() : std::string(what) + ": ";
  return f.key.empty() ? head + "a value is not a finite number (an infinity or NaN)"
                       : head + "\"" + f.key + "\" is not a finite number";
}

// The points into the run's arrays, with the variances of counts: the count, or 1 for a count
// at or below 1e-5.
void keep_points(job::Refinement_Job& J, const pl::Panalytical_Scan& r, int p) {
  const long long n = static_cast<long long>(r.points());
  data_file::check_point_limit(J, n);
  J.Control.NPTS(p) = static_cast<int>(n);
  for (int i = 1; i <= J.Control.NPTS(p); ++i) {
    J.Arrays.TXV(i, p) = r.x[static_cast<std::size_t>(i - 1)];
    J.Arrays.Y(i, p) = r.y[static_cast<std::size_t>(i - 1)];
    J.Arrays.VAR(i, p) = J.Arrays.Y(i, p) > 1.0e-5 ? J.Arrays.Y(i, p) : 1.0;
  }
}

}  // namespace

// ---- JCP ----

void Read_JCP_Data(job::Refinement_Job& J, int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: PANalytical-JCP");
  J.Control.Constant_Step(p) = 0;
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  // Header lines after the data block are read as those before it, up to "## END="; a
  // wavelength, ratio or edge angle that is no number leaves its field as it was. A step or a
  // count of points that cannot be read stops the run: the x of the points or their number
  // would be those the pattern held before (a failure reported as success); so does a blank
  // intensity within the count, which would read as a count of 0.
  const pl::Panalytical_Scan r = pl::parse_jcp(
      in, {.keywords_after_data = true, .points_limit = J.Run_Dimensions.MaxPOINT, .quiet_values = true});
  // The header is listed in the order of its lines, each value as the pattern holds it after
  // the line (the wavelengths and the ratio as read).
  for (const std::string& line : r.header) {
    const auto key = [&line](std::string_view k) { return line.compare(0, k.size(), k) == 0; };
    const auto number = [&line](std::size_t at) { return first_number(std::string_view(line).substr(std::min(at, line.size()))); };
    if (key("## TITLE=")) {
      listing(" -> Title: " + fixfmt::trimmed(line.substr(9, 123)));
    } else if (key("##$WAVELENGTH ALPHA1=")) {
      list_value(" -> K-Alpha1 wavelength: ", number(21));
    } else if (key("##$WAVELENGTH ALPHA2=")) {
      list_value(" -> K-Alpha2 wavelength: ", number(21));
    } else if (key("##$INTENSITY RATIO ALPHA2/ALPHA1=")) {
      list_value(" -> Ratio K-Alpha2/K-Alpha1: ", number(33));
    } else if (key("## FIRSTX=")) {
      if (const auto v = number(10)) J.Control.Thmin(p) = *v;
      listing(" -> Initial angle: " + fixfmt::F(J.Control.Thmin(p), 10, 5));
    } else if (key("## LASTX= ")) {
      if (const auto v = number(10)) J.Control.Thmax(p) = *v;
      listing(" -> Final   angle: " + fixfmt::F(J.Control.Thmax(p), 10, 5));
    } else if (key("## DELTAX=")) {
      if (const auto v = number(10)) listing(" -> Scan step size: " + fixfmt::F(J.Control.Step(p) = *v, 10, 6));
    } else if (key("## NPOINTS=")) {
      std::string_view rest = std::string_view(line).substr(11), item;
      int count = 0;
      if (pl::next_item(rest, item) && pl::scan_int(item, count) && count >= 1)
        listing(" -> No. of points: " + fixfmt::I(J.Control.NPTS(p) = count, 5));
    }
  }
  if (!r.ok()) {
    if (r.failure.code == Failure_Code::Count_Mismatch && r.failure.key == "## NPOINTS=")
      data_file::check_point_limit(J, *r.declared_points);
    stop_for(J, r, "## END=", " Error reading a profile JCP-DATA file: end of file!", [&r](const pl::Layout_Failure& f) {
      const bool data_line = f.key == "## XYDATA=" || (f.code == Failure_Code::Not_Finite && f.detail == "## XYDATA=");
      if (!data_line) return f.code == Failure_Code::Not_Finite ? not_finite(f) : f.detail;
      // A data line: named by its first point.
      const long long first = static_cast<long long>(r.points()) / 5 * 5 + 1;
      const std::string what = "the data line of point " + std::to_string(first) + " of " +
                               std::to_string(r.declared_points.value_or(0));
      if (f.code == Failure_Code::Not_Finite) return not_finite(f, what);
      if (f.code == Failure_Code::End_Of_File) return what + ": the file ends here";
      return what + ": a field cannot be read as a number";
    });
  }
  keep_points(J, r, p);
}

// ---- UDF ----

void Read_UDF_Data(job::Refinement_Job& J, int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: PANalytical-UDF");
  J.Control.Constant_Step(p) = 1;
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  // The range, step and count start as the pattern holds them; a header without their lines
  // keeps them. The counts are read in F8.0 fields, eight a line.
  const pl::Panalytical_Scan r = pl::parse_udf(
      in, {.wavelengths_from_column_23 = false,
           .earlier = pl::Udf_Options::Earlier{J.Control.Thmin(p), J.Control.Thmax(p), J.Control.Step(p), J.Control.NPTS(p)},
           .count_fields = true,
           .points_limit = J.Run_Dimensions.MaxPOINT,
           .quiet_wavelengths = true});
  // The header's values are listed in the order of its lines.
  for (const std::string& line : r.header) {
    const auto key = [&line](std::string_view k) { return line.compare(0, k.size(), k) == 0; };
    // The sample identification is the text of columns 13 to 132, its closing ",/" included.
    if (key("SampleIdent,")) listing(" -> Sample Identification: " + fixfmt::trimmed(line.substr(12, 120)));
    else if (key("LabdaAlpha1,")) list_value(" -> K-Alpha1 wavelength: ", r.wavelength1);
    else if (key("LabdaAlpha2,")) list_value(" -> K-Alpha2 wavelength: ", r.wavelength2);
    else if (key("RatioAlpha21,")) list_value(" -> Ratio K-Alpha2/K-Alpha1: ", r.ratio21);
    else if (key("DataAngleRange,")) listing(" -> Data angle range: " + fixfmt::F(r.xmin, 10, 5) + fixfmt::F(r.xmax, 10, 5));
    else if (key("ScanStepSize,")) {
      listing(" -> Scan step size: " + fixfmt::F(r.step, 10, 6));
      listing(" -> No. of points: " + fixfmt::I(r.declared_points.value_or(static_cast<long long>(r.points())), 5));
    }
  }
  // A count line that cannot be read stops the run: passed over, its counts would be those the
  // point rows held before. So does a line whose counts do not stand in their fields (a blank
  // field, a count running past its 8 columns, more counts than the line's fields): the fields
  // would read zeros, cut numbers or drop counts without a word (a failure reported as success).
  if (!r.ok()) {
    if (r.failure.code == Failure_Code::Count_Mismatch && r.failure.key == "ScanStepSize")
      data_file::check_point_limit(J, *r.declared_points);
    stop_for(J, r, "RawScan", " Error reading a profile UDF-DATA file: end of file!", [](const pl::Layout_Failure& f) {
      if (f.code == Failure_Code::Not_Finite) return not_finite(f, "the counts");
      if (f.key == "RawScan")
        return "the counts: " + (f.code == Failure_Code::Bad_Value ? std::string("a field cannot be read as a number") : f.detail);
      // A range or step that cannot be read stops the run: the count and the x of the points
      // would come from the values the pattern held before (a failure reported as success).
      if (f.code == Failure_Code::Bad_Value) return "the " + f.key + " line: " + f.detail;
      return f.detail;
    });
  }
  J.Control.Thmin(p) = r.xmin;
  J.Control.Thmax(p) = r.xmax;
  J.Control.Step(p) = r.step;
  keep_points(J, r, p);
}

// ---- CSV ----

void Read_CSV_Data(job::Refinement_Job& J, int p) {
  listing(" ");
  listing(" => Reading a profile DATA file in format: Philips_Xcelerator (csv)");
  J.Control.Constant_Step(p) = 0;
  KSX_Pattern_Layouts::Line_Source& in = data_file::source(J);
  // The header runs to "[Scan points]"; a wavelength, ratio or step that is no number leaves its
  // field as it was. A step of 0 stops the run: the point index of a position divides by the
  // step (a division by zero). A count of points that cannot be read stops the run: the points would be
  // counted against the count the pattern held before (a failure reported as success).
  // Without "No. of points" the points end quietly at the first unreadable line or the end of
  // the file. Within a declared count such a line, or the end of the file, stops the run at its
  // line: the points after it would be dropped without a word (a failure reported as success).
  const pl::Panalytical_Scan r = pl::parse_csv(in, {.end_quietly = true, .header_required = true, .quiet_values = true});
  // The header is listed in the order of its lines, each value as the pattern holds it after
  // the line (the wavelengths and the ratio as read).
  for (const std::string& line : r.header) {
    const auto key = [&line](std::string_view k) { return line.compare(0, k.size(), k) == 0; };
    // The value: the text after the comma that follows the key.
    const auto value = [&line](std::string_view k) {
      const std::size_t comma = line.find(',', k.size());
      return comma == std::string::npos ? std::string_view{} : std::string_view(line).substr(comma + 1);
    };
    const auto number = [&value](std::string_view k) { return first_number(value(k)); };
    if (key("Title 1")) {
      listing(" -> Title of data file: " + fixfmt::trimmed(line.substr(7, 125)));
    } else if (key("K-Alpha1 wavelength")) {
      list_value(" -> K-Alpha1 wavelength: ", number("K-Alpha1 wavelength"));
    } else if (key("K-Alpha2 wavelength")) {
      list_value(" -> K-Alpha2 wavelength: ", number("K-Alpha2 wavelength"));
    } else if (key("Ratio K-Alpha2/K-Alpha1")) {
      list_value(" -> Ratio K-Alpha2/K-Alpha1: ", number("Ratio K-Alpha2/K-Alpha1"));
    } else if (key("Data angle range")) {
      std::array<double, 2> v{};
      if (pl::scan_reals(value("Data angle range"), v).count < 2) continue;  // refused below
      J.Control.Thmin(p) = v[0];
      J.Control.Thmax(p) = v[1];
      listing(" -> Data angle range: " + fixfmt::F(J.Control.Thmin(p), 10, 5) + fixfmt::F(J.Control.Thmax(p), 10, 5));
    } else if (key("Scan step size")) {
      if (const auto v = number("Scan step size"); v && *v != 0.0) J.Control.Step(p) = *v;
      listing(" -> Scan step size: " + fixfmt::F(J.Control.Step(p), 10, 6));
    } else if (key("No. of points")) {
      std::string_view rest = value("No. of points"), item;
      int count = 0;
      if (pl::next_item(rest, item) && pl::scan_int(item, count) && count >= 0)
        listing(" -> No. of points: " + fixfmt::I(count, 5));
    }
  }
  // The point limit holds for the declared count as soon as it is read.
  if (r.declared_points) data_file::check_point_limit(J, *r.declared_points);
  if (!r.ok()) {
    stop_for(J, r, "[Scan points]", " Error reading a profile CSV-DATA file: end of file!", [](const pl::Layout_Failure& f) {
      if (f.code == Failure_Code::Not_Finite) return not_finite(f);
      if (f.code == Failure_Code::Bad_Value && f.key != "scan point") return "the " + f.key + " line: " + f.detail;
      return f.detail;
    });
  }
  keep_points(J, r, p);
}

}  // namespace tavrel
