// The Bruker/Socabim UXD layout: a header of keyword lines ("_START=10.0", "_STEPSIZE=0.02", ...)
// closed by a data keyword (_COUNTS, _CPS, _2THETACOUNTS, _2THETACPS), then the intensities,
// separated by blanks, tabs, semicolons or commas. A file may hold several scans (ranges), each
// with its own header; keyword values of the file's first lines (the wavelengths, the sample) and
// of earlier scans hold for the scans after them until a scan gives its own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

enum class Uxd_Block { Counts, Cps, Theta_Counts, Theta_Cps };

// What ended a scan's data: the end of the file, a comment line (";", the heading of the next
// scan), another line that holds no intensities (left to be read again) or, in the plotting
// program's reading, the line on which the intensities reached its point limit.
enum class Uxd_End { End_Of_File, Comment_Line, Other_Line, Point_Limit };

// One scan. pattern.y holds the intensities as written (rates for the per-second blocks, with
// pattern.per_second set); pattern.x is empty: the points lie on the grid of the declared start
// and step (the 2-theta column of the 2THETA blocks is not used). pattern.count_time is the step
// time, pattern.t_sample the temperature, pattern.title the text after "_SAMPLE=" as written,
// pattern.header the lines of the scan's header read up to its data keyword (that line included).
struct Uxd_Scan {
  Layout_Result pattern;
  Uxd_Block block = Uxd_Block::Counts;
  bool has_start = false;               // _2THETA or _START given (pattern.xmin)
  bool has_step = false;                // _STEPSIZE given (pattern.step)
  std::optional<long long> step_count;  // _STEPCOUNT of this scan
  std::string drive;                    // the _DRIVE value without its quotes
  std::string date_measured;            // the text after "_DATEMEASURED=" as written
  bool has_title = false;               // _SAMPLE given
  bool has_date = false;                // _DATEMEASURED given
  int block_line = 0;                   // line of the data keyword
  int last_data_line = 0;               // line of the last intensity
  Uxd_End end = Uxd_End::End_Of_File;
};

// Called as soon as a _STEPCOUNT line is read, with the scan so far (its header lines up to that
// line and its step_count): a program applies its point limit there. When it returns, the parser
// reads on.
using Step_Count_Read = std::function<void(const Uxd_Scan&)>;

// The scans of a file one after another, from where the source stands.
class Uxd_Scans {
 public:
  explicit Uxd_Scans(Line_Source& source) : source_(source) {}
  // With capacity_count _STEPCOUNT is only the room for the points: the data may hold fewer
  // (the library's pattern reader refuses that itself), and _STEPSIZE is taken as written. Without theta_start
  // (the refinement program's reader) a "_2THETA" line gives no start; "_START" and "2THETA "
  // still do.
  // With program_table (the refinement program's reader) only the keywords of its table are read
  // (the start, _STEPSIZE, _STEPTIME, _STEPCOUNT): any other line of the header is passed over;
  // a data keyword holding "=" is followed by exactly one line that is skipped, blank or not; and
  // a data block without intensities gives a scan of no point.
  Uxd_Scans(Line_Source& source, bool capacity_count, bool theta_start = true, bool program_table = false)
      : source_(source), capacity_count_(capacity_count), theta_start_(theta_start), program_table_(program_table) {}
  // The next scan; false when the file holds no further scan (scan.pattern.ok()) or on a fault
  // (scan.pattern.failure set). The source is left at the line after the scan's data.
  bool next(Uxd_Scan& scan);
  void on_step_count(Step_Count_Read hook) { step_count_read_ = std::move(hook); }
  // The plotting program's reading: only "_START" gives the start, and the scan is taken as
  // written (a step of zero or below, an empty data block, fewer points than _STEPCOUNT); after
  // a bad data line the next call reads on from the line after it; the title line is the one
  // that begins "_SAMPLE=", and a "_CPS" line with a value is followed by data. A scan's data
  // end at the line on which they reach point_limit intensities; the next call reads on from the
  // line after it.
  void plotting_reading(std::size_t point_limit = static_cast<std::size_t>(-1)) {
    plotting_ = true;
    point_limit_ = point_limit;
  }

 private:
  Line_Source& source_;
  Uxd_Scan carried_;  // header values that hold for the next scan
  bool started_ = false;
  bool at_end_ = false;
  bool capacity_count_ = false;
  bool theta_start_ = true;
  bool program_table_ = false;
  bool plotting_ = false;
  std::size_t point_limit_ = static_cast<std::size_t>(-1);
  bool reread_comment_ = false;  // the last scan ended at a comment line, which is read again
  Step_Count_Read step_count_read_;
};

// The first scan of a file (a fault, the end of the file in its header included, is in the
// result's failure).
Uxd_Scan read_uxd(Line_Source& source);
Uxd_Scan read_uxd(Line_Source& source, bool capacity_count, bool theta_start = true);
Uxd_Scan read_uxd(Line_Source& source, bool capacity_count, bool theta_start, const Step_Count_Read& step_count_read,
                  bool program_table = false);

}  // namespace KSX_Pattern_Layouts
