#include "tavrel/data_readers/gsas_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/free_format_input.h"
#include "tavrel/data_readers/pattern_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "patterns/ksx_layout_gsas.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

namespace pl = KSX_Pattern_Layouts;

using data_file::listing;
using data_file::stop;
using data_file::stop_at;

constexpr const char* Bank_Not_Found = " => Error in the input GSAS-file: BANK not found!";

// Stops the run on a fault of the parser, with this program's texts.
[[noreturn]] void stop_on(job::Refinement_Job& J, const pl::Gsas_Bank& bank, bool fresh) {
  const pl::Layout_Failure& f = bank.result.failure;
  switch (f.code) {
    case pl::Failure_Code::Missing_Key:
      if (!fresh) stop_at(J, f.line, "the next bank of the file does not start with a BANK line", Bank_Not_Found);
      if (bank.result.header.size() < 7) stop_at(J, f.line, "the file ends before its BANK line", Bank_Not_Found);
      stop_at(J, f.line, "no BANK line among the first seven lines", Bank_Not_Found);
    case pl::Failure_Code::Unknown_Type:
      // Another data type reads no record: going on would keep whatever the point rows held
      // before as the bank's points.
      if (f.key == "DATTYP") stop_at(J, f.line, "the data type " + f.detail + " is not one of STD, ESD and ALT");
      if (bank.dattyp == "STD") stop_at(J, f.line, "binning " + f.detail, " => Only BINTYP=CONST is allowed for standard data");
      if (bank.dattyp == "ESD") stop_at(J, f.line, "binning " + f.detail, " => Only BINTYP=CONST is allowed for ESD data");
      stop_at(J, f.line, "binning " + f.detail, " => Only BINTYP=RALF or CONST is allowed for ALT data");
    case pl::Failure_Code::Not_Finite:
      stop_at(J, f.line, "the data records of the bank: a value is not a finite number (an infinity or NaN)");
    default:
      // Data records that end early or hold a field that cannot be read stop the run: ending
      // quietly would keep whatever the point rows held before as the rest of the bank (a
      // failure reported as success).
      if (f.key == "data records") stop_at(J, f.line, "the data records of the bank: " + f.detail);
      stop_at(J, f.line, f.detail);
  }
}

// The line of the data records that holds point i (1-based), per_line points a line after the
// BANK line.
int record_line(const pl::Gsas_Bank& bank, int per_line, int i) { return bank.bank_line + 1 + (i - 1) / per_line; }

}  // namespace

void Read_GSAS_Data(job::Refinement_Job& J, int p) {
  // 1. The bank: the heading of a freshly opened file holds its BANK line among its first seven
  // lines; a file kept open goes on with the BANK line of its next bank.
  const bool fresh = J.Files.Data_File_Open != -1;
  KSX_Pattern_Layouts::Line_Source& source = data_file::source(J);
  pl::Gsas_Options options;
  options.time_of_flight = J.Control.Job(p) < 0;  // coefficients in microseconds, counts as ten f8 fields
  options.lines_before_bank = fresh ? 7 : 1;
  options.bintyp = J.Files.GSAS_BINTYP;
  options.coeffs = J.Files.GSAS_COEFFS;
  options.free_xy = false;
  pl::Gsas_Bank bank;
  const bool ok = pl::read_gsas_bank(source, options, bank);
  if (fresh) {
    listing(" ");
    listing(" => Heading of GSAS file:");
    for (const auto& h : bank.result.header) listing("    " + h);
    if (bank.bank_line > 0) listing("    " + bank.bank_text);
  }
  if (bank.bank_line > 0) {
    listing(" => Number of items read in BANK line: " + fixfmt::I(bank.items, 2));
  }
  if (!ok && bank.result.failure.line == bank.bank_line && bank.result.failure.code == pl::Failure_Code::Bad_Value)
    stop_on(J, bank, fresh);
  if (bank.bank_line == 0) stop_on(J, bank, fresh);

  // 2. Listing of the BANK line; its binning and coefficients hold for the next bank.
  J.Files.GSAS_BINTYP = bank.bintyp;
  J.Files.GSAS_COEFFS = bank.coeffs;
  const int ibank = bank.result.bank, nchan = bank.nchan;
  J.Files.Bank_Number = ibank;
  listing(" -> IBANK,NCHAN,NREC: " + fixfmt::I(ibank, 5) + fixfmt::I(nchan, 5) + fixfmt::I(bank.nrec, 5));
  listing(" -> BINTYP          : " + J.Files.GSAS_BINTYP);
  std::string coeffs;
  for (double c : J.Files.GSAS_COEFFS) coeffs += fixfmt::F(c, 14, 3);
  listing(" -> COEFFS          : " + coeffs);
  listing(" -> DATTYP          : " + bank.dattyp);

  // 3. Point limit, then the faults of the data records.
  data_file::check_point_limit(J, nchan);
  const bool ralf = bank.dattyp == "ALT" && J.Files.GSAS_BINTYP == "RALF";
  if (ralf && ok) {
    listing(" => Input Data for format RALF are internally modified");
    listing(" => The format of the triplets TOF,Y,Sigma is read as");
    listing("                FMT = 4(F8.0,F7.4,F5.4)");
    listing("    The input TOF is divided by 32 and then ");
    listing("    Intensities and Standard deviations are trasformed as:");
    listing("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
    listing("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
  }
  if (!ok) stop_on(J, bank, fresh);

  const pl::Layout_Result& r = bank.result;
  const int n = static_cast<int>(r.points());
  J.Control.NPTS(p) = n;
  J.Control.Thmin(p) = r.xmin;
  J.Control.Step(p) = r.step;
  J.Control.Thmax(p) = r.xmax;
  double sum = 0.0;

  if (bank.dattyp == "STD") {
    // 4. Counts, with the number of counters of each point unless time of flight.
    J.Control.Constant_Step(p) = 1;
    if (r.counters.empty())
      for (int i = 1; i <= J.Run_Dimensions.MaxPOINT; ++i) J.Arrays.IWW(i, p) = 1;
    for (int i = 1; i <= n; ++i) {
      const auto k = static_cast<std::size_t>(i - 1);
      J.Arrays.Y(i, p) = r.y[k] <= 1.0e-5 ? 1.0 : r.y[k];
      // A negative counter number, too, counts as one counter: it would give the point a
      // negative variance (a plainly wrong result).
      if (!r.counters.empty()) J.Arrays.IWW(i, p) = r.counters[k] <= 0.0 ? 1 : static_cast<int>(r.counters[k]);
      J.Arrays.VAR(i, p) = J.Arrays.Y(i, p) / J.Arrays.IWW(i, p);
      J.Arrays.TXV(i, p) = r.x[k];
      data_file::check_point_values(J, record_line(bank, 10, i), i, J.Arrays.Y(i, p), J.Arrays.VAR(i, p));
    }
    J.Control.Variance_Ratio(p) = 1.0;
    return;  // no range cut for counts
  }

  // 5. Intensities with their standard deviations (ESD pairs, ALT triplets).
  J.Control.Constant_Step(p) = ralf ? 0 : 1;
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::size_t>(i - 1);
    J.Arrays.TXV(i, p) = r.x[k];
    J.Arrays.Y(i, p) = r.y[k];
    J.Arrays.VAR(i, p) = r.esd[k] * r.esd[k];
    data_file::check_point_values(J, record_line(bank, bank.dattyp == "ESD" ? 5 : 4, i), i, J.Arrays.Y(i, p),
                                  J.Arrays.VAR(i, p));
    sum += J.Arrays.VAR(i, p) / std::max(J.Arrays.Y(i, p), 0.001);
  }
  J.Control.Variance_Ratio(p) = sum / nchan;

  // 6. Range of the resolution file's TOFRG line.
  if (J.Control.TOF_Range1(p) > 1.0 && J.Control.TOF_Range2(p) > 1.0) {
    int kept = 0;
    for (int i = 1; i <= J.Control.NPTS(p); ++i) {
      const double x = J.Arrays.TXV(i, p);
      if (x < J.Control.TOF_Range1(p)) continue;
      if (x > J.Control.TOF_Range2(p)) break;
      ++kept;
      J.Arrays.TXV(kept, p) = x;
      J.Arrays.Y(kept, p) = J.Arrays.Y(i, p);
      J.Arrays.VAR(kept, p) = J.Arrays.VAR(i, p);
    }
    if (kept == 0) stop(J, "no point of the bank lies in the TOFRG range of the resolution file");
    J.Control.NPTS(p) = kept;
    J.Control.Thmin(p) = J.Arrays.TXV(1, p);
    J.Control.Thmax(p) = J.Arrays.TXV(kept, p);
  }
}

}  // namespace tavrel
