#include "tavrel/data_readers/gsas_reader.h"

#include <algorithm>
#include <functional>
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
#include "text/fixed_format.h"

namespace tavrel {

namespace {

using data_file::listing;
using data_file::stop;

constexpr const char* Bank_Not_Found = " => Error in the input GSAS-file: BANK not found!";

bool is_bank_line(std::string_view line) { return line.substr(0, 4) == "BANK"; }

// The binning "CONST", also written "CONS" as many files do.
bool is_const(std::string_view bintyp) { return bintyp.substr(0, 4) == "CONS"; }

// Items of columns 5 to 80 of the BANK line: start and end column of each blank-separated item.
std::vector<std::string_view> bank_items(std::string_view line) {
  std::vector<std::string_view> items;
  std::size_t i = 4;
  const std::size_t end = std::min<std::size_t>(line.size(), 80);
  while (i < end) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < end && line[i] != ' ') ++i;
    items.push_back(line.substr(start, i - start));
  }
  return items;
}

// Reads the data records: count records of per_line groups of the fixed-column format, the
// values of group k going to targets(k). The bank must hold all of them.
void read_records(int count, int per_line, std::string_view group_format,
                  const std::function<void(int, std::vector<fixfmt::Target>&)>& targets) {
  data_file::read_fixed_records(count, per_line, group_format, targets, "the data records of the bank");
}

}  // namespace

void Read_GSAS_Data(int p) {
  // 1. The BANK line.
  std::string bank;
  if (Data_File_Open == -1) {
    if (!data_file::next_line(bank) || !is_bank_line(bank))
      stop("the next bank of the file does not start with a BANK line", Bank_Not_Found);
  } else {
    listing(" ");
    listing(" => Heading of GSAS file:");
    bool found = false;
    for (int k = 1; k <= 7 && !found; ++k) {
      if (!data_file::next_line(bank)) stop("the file ends before its BANK line", Bank_Not_Found);
      if (bank.size() > 80) bank.resize(80);
      listing("    " + bank);
      found = is_bank_line(bank);
    }
    if (!found) stop("no BANK line among the first seven lines", Bank_Not_Found);
  }
  if (bank.size() > 80) bank.resize(80);

  // 2. Units of the coefficients: centidegrees for constant wavelength, microseconds for TOF.
  const double divisor = Job(p) >= 0 ? 100.0 : 1.0;

  // 3. The items of the BANK line.
  const std::vector<std::string_view> items = bank_items(bank);
  listing(" => Number of items read in BANK line: " + fixfmt::I(static_cast<long long>(items.size()), 2));
  int ibank = 0, nchan = 0, nrec = 0;
  auto integer_item = [&](std::size_t k, int& v) {
    if (k < items.size() && !parse_free_int(items[k], v))
      stop("item " + std::to_string(k + 1) + " of the BANK line is not an integer");
  };
  if (items.size() < 2) stop("the BANK line gives no number of channels");
  integer_item(0, ibank);
  integer_item(1, nchan);
  integer_item(2, nrec);
  if (items.size() >= 4) GSAS_BINTYP = std::string(items[3].substr(0, 8));
  for (std::size_t k = 4; k < 8 && k < items.size(); ++k)
    if (!data_file::real(items[k], GSAS_COEFFS[k - 4]))
      stop("item " + std::to_string(k + 1) + " of the BANK line is not a number");
  const std::string dattyp = items.size() >= 9 ? std::string(items[8].substr(0, 8)) : "STD";
  Bank_Number = ibank;

  // 4. Listing.
  listing(" -> IBANK,NCHAN,NREC: " + fixfmt::I(ibank, 5) + fixfmt::I(nchan, 5) + fixfmt::I(nrec, 5));
  listing(" -> BINTYP          : " + GSAS_BINTYP);
  std::string coeffs;
  for (double c : GSAS_COEFFS) coeffs += fixfmt::F(c, 14, 3);
  listing(" -> COEFFS          : " + coeffs);
  listing(" -> DATTYP          : " + dattyp);

  // 5. Point limit.
  data_file::check_point_limit(nchan);
  if (nchan < 1) stop("the BANK line gives no channel");
  NPTS(p) = nchan;
  const int n = nchan;
  std::vector<double> sigma(static_cast<std::size_t>(n) + 1);
  auto set_range = [&](const char* what) {
    Thmin(p) = GSAS_COEFFS[0] / divisor;
    Step(p) = GSAS_COEFFS[1] / divisor;
    Thmax(p) = Thmin(p) + (n - 1) * Step(p);
    if (Step(p) <= 0.0) stop(std::string("the step of the ") + what + " bank is zero or negative");
  };
  double sum = 0.0;

  if (dattyp == "STD") {
    // 6. Counts, with the number of counters of each point unless time of flight.
    Constant_Step(p) = 1;
    if (!is_const(GSAS_BINTYP)) stop("binning " + GSAS_BINTYP, " => Only BINTYP=CONST is allowed for standard data");
    set_range("STD");
    if (Job(p) < 0) {
      read_records(n, 10, "f8.0", [&](int i, std::vector<fixfmt::Target>& t) { t.emplace_back(&Y(i, p)); });
      for (int i = 1; i <= Run_Dimensions.MaxPOINT; ++i) IWW(i, p) = 1;
    } else {
      read_records(n, 10, "i2,f6.0", [&](int i, std::vector<fixfmt::Target>& t) {
        t.emplace_back(&IWW(i, p));
        t.emplace_back(&Y(i, p));
      });
    }
    for (int i = 1; i <= n; ++i) {
      if (Y(i, p) <= 1.0e-5) Y(i, p) = 1.0;
      if (IWW(i, p) <= 0) IWW(i, p) = 1;
      VAR(i, p) = Y(i, p) / IWW(i, p);
      TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
    }
    Variance_Ratio(p) = 1.0;
    return;  // no range cut for counts
  }

  if (dattyp == "ESD") {
    // 7. Intensities with their standard deviations.
    if (!is_const(GSAS_BINTYP)) stop("binning " + GSAS_BINTYP, " => Only BINTYP=CONST is allowed for ESD data");
    Constant_Step(p) = 1;
    set_range("ESD");
    read_records(n, 5, "f8.0,f8.0", [&](int i, std::vector<fixfmt::Target>& t) {
      t.emplace_back(&Y(i, p));
      t.emplace_back(&sigma[static_cast<std::size_t>(i)]);
    });
    for (int i = 1; i <= n; ++i) {
      VAR(i, p) = sigma[static_cast<std::size_t>(i)] * sigma[static_cast<std::size_t>(i)];
      sum += VAR(i, p) / std::max(Y(i, p), 0.001);
      TXV(i, p) = Thmin(p) + (i - 1) * Step(p);
    }
    Variance_Ratio(p) = sum / n;
  } else if (dattyp == "ALT") {
    // 8. Triplets x, intensity, standard deviation; x is stored times 32.
    const bool ralf = GSAS_BINTYP == "RALF";
    if (!ralf && !is_const(GSAS_BINTYP))
      stop("binning " + GSAS_BINTYP, " => Only BINTYP=RALF or CONST is allowed for ALT data");
    if (ralf) {
      Constant_Step(p) = 0;
      listing(" => Input Data for format RALF are internally modified");
      listing(" => The format of the triplets TOF,Y,Sigma is read as");
      listing("                FMT = 4(F8.0,F7.4,F5.4)");
      listing("    The input TOF is divided by 32 and then ");
      listing("    Intensities and Standard deviations are trasformed as:");
      listing("          Ycorr(i)=1000*Yread(i)/(TOF(i+1)-TOF(i))");
      listing("          Scorr(i)=1000*Sread(i)/(TOF(i+1)-TOF(i))");
    } else {
      Constant_Step(p) = 1;
    }
    read_records(n, 4, "f8.0,f7.4,f5.4", [&](int i, std::vector<fixfmt::Target>& t) {
      t.emplace_back(&TXV(i, p));
      t.emplace_back(&Y(i, p));
      t.emplace_back(&sigma[static_cast<std::size_t>(i)]);
    });
    if (ralf) {
      if (n < 2) stop("a RALF bank needs two triplets at least");
      for (int i = 1; i <= n; ++i) TXV(i, p) /= 32.0;
      for (int i = 1; i < n; ++i) {
        const double delta = TXV(i + 1, p) - TXV(i, p);
        if (!(delta > 0.0)) stop("the x values of the RALF bank do not ascend");
        Y(i, p) = 1000.0 * Y(i, p) / delta;
        const double s = 1000.0 * sigma[static_cast<std::size_t>(i)] / delta;
        VAR(i, p) = s * s;
        sum += VAR(i, p) / std::max(Y(i, p), 0.001);
      }
      Variance_Ratio(p) = sum / n;
      NPTS(p) = n - 1;
      Thmin(p) = GSAS_COEFFS[0] / 32.0;
      Step(p) = GSAS_COEFFS[1] / 32.0;
      Thmax(p) = TXV(n - 1, p);
    } else {
      // x, Thmin and Step all in the pattern's unit (degrees or microseconds).
      for (int i = 1; i <= n; ++i) {
        TXV(i, p) /= 32.0 * divisor;
        VAR(i, p) = sigma[static_cast<std::size_t>(i)] * sigma[static_cast<std::size_t>(i)];
        sum += VAR(i, p) / std::max(Y(i, p), 0.001);
      }
      Variance_Ratio(p) = sum / n;
      Thmin(p) = GSAS_COEFFS[0] / divisor;
      Step(p) = GSAS_COEFFS[1] / divisor;
      Thmax(p) = TXV(n, p);
    }
  } else {
    stop("the data type " + dattyp + " is not one of STD, ESD and ALT");
  }

  // 9. Range of the resolution file's TOFRG line.
  if (Tof_Limit_Min(p) > 1.0 && Tof_Limit_Max(p) > 1.0) {
    int kept = 0;
    for (int i = 1; i <= NPTS(p); ++i) {
      const double x = TXV(i, p);
      if (x < Tof_Limit_Min(p)) continue;
      if (x > Tof_Limit_Max(p)) break;
      ++kept;
      TXV(kept, p) = x;
      Y(kept, p) = Y(i, p);
      VAR(kept, p) = VAR(i, p);
    }
    if (kept == 0) stop("no point of the bank lies in the TOFRG range of the resolution file");
    NPTS(p) = kept;
    Thmin(p) = TXV(1, p);
    Thmax(p) = TXV(kept, p);
  }
}

}  // namespace tavrel
