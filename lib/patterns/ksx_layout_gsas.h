// The GSAS raw powder data layout: a few heading lines, then one or more banks, each a BANK line
//   BANK ibank nchan nrec bintyp bcoef1 bcoef2 bcoef3 bcoef4 [dattyp]
// followed by its fixed-column data records:
//   STD  constant wavelength: ten (i2,f6) counter number / count pairs a line;
//        time of flight: ten f8 counts a line;
//   ESD  five (f8,f8) intensity / standard deviation pairs a line;
//   ALT  four (f8,f7.4,f5.4) x*32 / intensity / standard deviation triplets a line;
//   FXYE, FXY  free-format x, y[, e] lines, one point a line.
// The binning is CONST (also written CONS) for all of them, or RALF for ALT. The coefficients are
// in centidegrees for constant wavelength and in microseconds for time of flight.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "patterns/ksx_pattern_layouts.h"

namespace KSX_Pattern_Layouts {

struct Gsas_Options {
  // Time-of-flight data: coefficients in microseconds and STD counts as ten f8 fields.
  bool time_of_flight = false;
  // The bank to read: 0 the next bank from where the source stands, n the first BANK n ahead.
  int bank = 0;
  // How many lines may come before the BANK line (7 for a file read from its start, 1 when the
  // source stands just before the next bank).
  int lines_before_bank = 7;
  // The binning and coefficients a BANK line that leaves them out keeps (those of the bank read
  // before in the same file).
  std::string bintyp;
  std::array<double, 4> coeffs{};
  // Whether the free-format data types FXYE and FXY are read (else they are unknown types).
  bool free_xy = true;
  // The records as a formatted read takes them (the library's pattern reader): a line that ends
  // before its last field gives 0 for the fields it lacks; ALT intensities and deviations have no implied decimals; a STD or
  // ESD step is not checked.
  bool formatted_read = false;
  // The most channels the caller holds: a bank that declares more is refused before its records
  // are read (a formatted read would fill them all with zeros).
  std::optional<std::size_t> points_limit;
  // The constant binning is the word CONST as written (the library's pattern reader); without,
  // any word that begins with CONS.
  bool const_word = false;
  // A BANK line without words has bank number 0 (the library's pattern reader): it is not the
  // bank wanted and the search goes on; otherwise it is refused as a line without a bank number.
  bool missing_bank_zero = false;
  // A STD or ESD bank's step is taken as written: it may step down (a negative BCOEF2: its points
  // descend) or be 0 (every point at BCOEF1). Without, the step must be above 0.
  bool any_step = false;
  // STD pairs: the counter number is read as a real field F2.0 (a point allowed) rather than as
  // an integer I2.
  bool real_counters = false;
  // The columns of a BANK line that count (the record of the layout is 80 columns; a reader that
  // holds the line in a longer buffer takes as many).
  std::size_t bank_line_width = 80;
  // A RALF bank keeps its last triplet as a point, with the width of the last bin, and its
  // deviations not above 1.0E-5 become 1.0 before they are divided by the widths (the plotting
  // program's reading); without, the last triplet only closes the last bin.
  bool ralf_keeps_last = false;
  // A STD, ESD, FXY or FXYE bank whose BANK line gives 0 channels is a bank of no point (the
  // plotting program's reading); without, it is refused at its BANK line.
  bool empty_bank = false;
  // The x, y[, e] of an FXY or FXYE point may run over line ends, as free-format numbers do (the
  // plotting program's reading); without, each point stands on one line. Each point begins on a
  // new line, and values after it on its last line are passed over.
  bool points_span_lines = false;
  // A STD, ESD or ALT data line that ends before the groups it must hold gives 0 for the fields
  // it lacks, a blank line too (the plotting program's reading); without, it is refused at its
  // line. The implied decimals and the step check stay as without formatted_read.
  bool short_lines_zero = false;
};

// One bank as read. The points are in result: x in degrees 2theta or microseconds, y, esd (ESD,
// ALT, FXYE: the standard deviations as written), counters (STD constant wavelength: the counter
// numbers as written, 0 where blank). For RALF the per-bin counts are already turned into rates
// 1000*y/(x[i+1]-x[i]) and the bank has one point less than its channels.
struct Gsas_Bank {
  Layout_Result result;
  int nchan = 0, nrec = 0;
  std::string bintyp;                 // as written or carried over (up to 8 characters)
  std::array<double, 4> coeffs{};     // as written or carried over
  std::string dattyp;                 // STD when the BANK line names none
  int items = 0;                      // items of the BANK line
  int bank_line = 0;                  // line of the file that holds the BANK line
  std::string bank_text;              // that line (its first bank_line_width columns)
};

// Whether the line opens a bank.
bool is_gsas_bank_line(std::string_view line);
// Whether the binning word is CONST (also written CONS).
bool is_gsas_const(std::string_view bintyp);

// Reads one bank from source, which is left after its last data record. False with
// bank.result.failure set (the line of the fault; Missing_Key "BANK" when no BANK line is found,
// Unknown_Type with key "DATTYP" for a data type the layout does not know and key "BINTYP" for a
// binning the data type does not allow (detail: the word), End_Of_File or
// Bad_Value for missing or unreadable data records, Bad_Step for a RALF bank whose x do not
// ascend, Too_Few_Points for a bank without channels).
bool read_gsas_bank(Line_Source& source, const Gsas_Options& options, Gsas_Bank& bank);

}  // namespace KSX_Pattern_Layouts

namespace KSX_Pattern_Layouts {

// The multi-bank time-of-flight profile layout: a title line, free heading lines (one may give
// the intensity factor "fac_y <value>", another "Instrument: <name>", "Run number : <name><n>",
// "TEMP2 <value>"), then one block per detector bank, opened by a line starting "BANK" (which
// may name the RALF binning) and holding lines "tof y sigma". Lines starting '!' or '#' and
// blank lines are passed over; a line "0 0 0" ends a bank, the lines after it up to the next BANK
// line belong to no bank.

struct Tof_Multibank_Heading {
  std::string title;
  std::vector<std::string> comments;  // the heading lines after the title
  std::optional<double> fac_y;
  std::string instrument;
  std::optional<int> run_number;
  std::optional<double> temp2;
  std::string first_bank_line;
  int first_bank_at = 0;  // its line
  bool ralf = false;      // the first BANK line names RALF
  Layout_Failure failure;
};

// Reads the heading of a file read from its start, up to and with its first BANK line.
bool read_tof_multibank_heading(Line_Source& source, Tof_Multibank_Heading& heading);
// With fac_y_only (the library's reader) the heading gives the title, fac_y and RALF only: the
// instrument, run number and TEMP2 lines are comments like any other.
bool read_tof_multibank_heading(Line_Source& source, Tof_Multibank_Heading& heading, bool fac_y_only);

// Reads the points of one bank, the source standing after its BANK line; the source is left just
// before the next BANK line (or at the end). x, y and esd are as written (no factor, no RALF
// rates), lines the line of each point. bank_line: the BANK line that opens the next bank (""
// at the end of the file). A line that does not start with three numbers is Bad_Value at its line.
// The defaults pass over blank lines and end the points at a line 0 0 0 (each below 1e-5).
struct Tof_Bank_Options {
  double end_below = 1.0e-5;     // a line of |x|, y and esd all below it ends the points
  bool blank_ends_bank = false;  // a blank line ends the points (RALF data of the library)
  bool blank_is_bad = false;     // a blank line is Bad_Value (other data of the library)
};
bool read_tof_multibank_bank(Line_Source& source, Layout_Result& bank, std::string& next_bank_line);
bool read_tof_multibank_bank(Line_Source& source, Layout_Result& bank, std::string& next_bank_line,
                             const Tof_Bank_Options& options);

}  // namespace KSX_Pattern_Layouts
