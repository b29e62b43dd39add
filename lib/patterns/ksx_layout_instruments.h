// The parsers of the numbered instrument layouts: the counter-pair files of the multicounter
// two-axis diffractometers (old QA7, QA7/QC5/7W4/K57 with an end line, QB3), the synchrotron
// files with standard deviations and the raw synchrotron scans, the K5.3 files with monitors,
// the count and sigma blocks of DMC/HRPT, counts with a variable counting time, the 400-channel
// detector and the x, y, sigma triplets.
//
// Each parser returns the values as the file writes them: counts, counter numbers, standard
// deviations, counting times and monitors. Floors, variances and normalisations are the
// programs' own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

// One scan of a raw synchrotron file: its header values and the points it adds.
struct Synchrotron_Scan {
  double start = 0.0, step = 0.0, end = 0.0;
  double divisor = 0.0;         // K: divides the counts
  double monitor_offset = 0.0;  // D: subtracted from the monitor
  double rate_offset = 0.0;     // E: subtracted from the dead-time-corrected rate
  int points = 0;               // points this scan adds to the pattern
};

// What an instrument layout holds beyond the common result.
struct Instrument_Result : Layout_Result {
  std::vector<double> times;     // counting time of each point (variable counting time)
  int first_data_line = 0;       // line of the first data line (variable counting time: point i
                                 // is on line first_data_line + i / 5)
  std::vector<double> monitors;  // monitor of each point (raw synchrotron scans)
  double monitor2 = 0.0;         // the second monitor (QA7 normaliser, K5.3 Mon2)
  std::vector<double> scan_values;  // the twelve values of the QB3 scan line
  std::string count_text;        // the text after the point count of QB3
  int data_sets = 0;             // QB3 line 1
  int identifier = 0;            // the first integer of the run line (QB3, 400-channel)
  bool run_line = false;         // the run line held two integers (numor is the second)
  bool closing_line = false;     // QB3: a line that is not blank follows the data
  bool closing_bank = false;     // QB3: a line after the data holds an integer in columns 1-10
                                 // (the bank; a blank line reads as 0)
  std::string date;              // 400-channel date line, raw scans date word
  std::string heading[2];        // 400-channel: the two text lines after the run line
  double theta1 = 0.0;           // 400-channel: theta of channel 1
  std::vector<Synchrotron_Scan> scans;
  long long declared_points = 0;  // the points the header announces or its range gives
  int failed_record = 0;         // on a failure: the data line, block or scan (from 1) it met
};

// Called by a parser once the head of the file is read and its point count is known, before any
// point is read, with the result so far (header lines and values, declared_points): a program
// writes its heading and applies its point limit there. When it returns, the parser reads on.
using Head_Read = std::function<void(const Instrument_Result&)>;

// Where the library's pattern readers read a layout by rules of their own (the programs keep the
// defaults).
struct Read_Rules {
  bool any_step = false;      // Thmin Step Thmax: a step of either sign; the count of the range
                              // decides (a step of 0 gives none)
  bool blank_fields = false;  // fields past the end of a fixed-column data line read as blank (0)
  // QB3: the scan line is read only in the columns F13.0, 10X, F8.3, 45X, 4F9.3 (monitor, start,
  // step, setting temperature, a value passed over, sample temperature), into scan values 1, 3,
  // 9, 10, 11 and 12.
  bool fixed_scan_line = false;
  // QA7: a step that gives a capacity of one data line (nint(18 / step) = 1) is read; otherwise
  // such a step is refused with those below 0.
  bool one_line_capacity = false;
  // QA7: the end line is read as a line of ten pairs before its first count is tested (the
  // library's pattern reader): an end line whose pairs cannot be read fails as a data line.
  bool end_line_as_pairs = false;
  // QA7 and QB3 pairs: the counter number is read as a real field F2.0 (a point allowed) rather
  // than as an integer I2.
  bool real_counters = false;
  // INSTRM 4 range and QB3 scan values read in free format, running over as many lines as they
  // need (the rest of the last line passed over): three numbers, and nine of which the third is
  // the start and the ninth the step.
  bool free_headers = false;
};

// Thmin Step Thmax in free format, then pairs (counter number I2, count F6.0), ten a line.
Instrument_Result read_old_qa7(Line_Source& source);
Instrument_Result read_old_qa7(Line_Source& source, const Read_Rules& rules);
// Title, step (16X,F8.3), first angle (F8.3), two monitors (2F8.0), then lines of ten pairs
// (I2,F6.0) up to a line whose first count is -1000 or the lines that cover 180 degrees; the
// line before the end line is not part of the pattern.
Instrument_Result read_qa7(Line_Source& source);
Instrument_Result read_qa7(Line_Source& source, const Read_Rules& rules);
// The same; head_read sees the result after the monitors, before the data lines.
Instrument_Result read_qa7(Line_Source& source, const Head_Read& head_read, const Read_Rules& rules = {});
// Set count, heading, run line, the line of twelve scan values (F13.0,F9.0,1X,10(F8.3,1X), or
// at least nine numbers written apart), the point count, pairs (I2,F8.0) ten a line, and a
// closing line.
Instrument_Result read_qb3(Line_Source& source);
Instrument_Result read_qb3(Line_Source& source, const Read_Rules& rules);
// The same; head_read sees the result after the point count, before the pairs.
Instrument_Result read_qb3(Line_Source& source, const Head_Read& head_read, const Read_Rules& rules = {});
// "!" comment lines, Thmin Step Thmax, then blocks of a line of ten counts (10F8.0) and a line
// of their ten standard deviations (10F8.1; sigma_decimals gives the implied decimals of a
// deviation written without a point, 0 in the library's pattern reader).
Instrument_Result read_synchrotron_sigma(Line_Source& source);
Instrument_Result read_synchrotron_sigma(Line_Source& source, int sigma_decimals, const Read_Rules& rules = {});
// Date and title, scan count and monitor, then per scan a header of six values and one line
// per point (count and monitor, in the columns of the date).
Instrument_Result read_synchrotron_scans(Line_Source& source);
// Three heading lines, "!" comment lines, the line of point count, temperatures, sigma switch
// and monitors, Thmin Step Thmax, the counts and, with the switch, their standard deviations
// (all free format).
Instrument_Result read_k53(Line_Source& source);
Instrument_Result read_k53(Line_Source& source, const Head_Read& head_read, const Read_Rules& rules = {});
// Two heading lines, Thmin Step Thmax, the counts (10F8.0, or ten numbers a line written apart)
// and optionally their standard deviations in the same layout. With counts_may_end (the
// library's pattern reader) a line that ends before its tenth field gives 0 for the fields it
// lacks, and the block is there only when the line right after the counts reads as ten numbers
// (a blank line reads as ten zeros).
Instrument_Result read_count_sigma_blocks(Line_Source& source);
Instrument_Result read_count_sigma_blocks(Line_Source& source, bool counts_may_end);
Instrument_Result read_count_sigma_blocks(Line_Source& source, bool counts_may_end, const Head_Read& head_read,
                                          const Read_Rules& rules = {});
// Four heading lines, Thmin Step Thmax, then pairs (counting time F6.0, count F10.0), five a line.
Instrument_Result read_variable_time(Line_Source& source);
Instrument_Result read_variable_time(Line_Source& source, const Head_Read& head_read, const Read_Rules& rules = {});
// Date, title, run line, two text lines and forty lines of (F7.3,10F6.0): theta of channel 1
// and ten counts a line. The head is the five lines before the data (declared_points 400).
Instrument_Result read_400_channel(Line_Source& source);
Instrument_Result read_400_channel(Line_Source& source, const Head_Read& head_read);
// Point count (I5), temperature and title, then triplets (F7.2,1X,F8.1,1X,F5.1), five a line.
Instrument_Result read_triplets(Line_Source& source);

}  // namespace KSX_Pattern_Layouts
