// The keyword file of drevin: settings, cell and the list of observed satellites, converted to
// d* with a matching window each, and the input echo that opens the report.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/number_words.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "tools/drevin/drevin.h"

namespace drevin {

namespace {

namespace fu = file_units;
constexpr int Con = fu::Stdout_Unit;
constexpr int Input_Unit = 1;
constexpr int Max_Obs = 80;
constexpr std::size_t Line_Length = 132;
void put(int lun, const std::string& text) { fu::write_line(lun, text); }

// The first n numbers of a free-format text; false when fewer can be read.
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& v) {
  const auto x = number_words::first_finite_reals(text, n, true);
  v = x.value_or(std::vector<double>(n, 0.0));
  return x.has_value();
}

bool read_ints(const std::string& text, std::size_t n, std::vector<int>& v) {
  const auto x = number_words::first_ints(text, n);
  v = x.value_or(std::vector<int>(n, 0));
  return x.has_value();
}

// A number line is read with blanks and commas as separators, so that a decimal comma would make
// two numbers of one ("CELL 5,43 6 7 90 90 90" giving a = 5, b = 43) and the run would end
// normally on a misread input (a failure reported as success): such a line is refused, naming
// the file and the line. Only the words that hold the n numbers read are looked at.
bool decimal_comma(const std::string& name, int line_no, const std::string& text, std::size_t n) {
  if (!number_words::has_decimal_comma(text, n)) return false;
  put(Con, " => File " + name + ", line " + std::to_string(line_no) +
               ": a number is written with a decimal comma (the decimal sign is \".\")");
  return true;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// An error of the input: the message on the console; the reading ends.
bool fail(const std::string& message) {
  put(Con, message);
  return true;
}

// Converts the list values v (in the order of the file) into observations, with the
// wavelength, tolerance, dtt1 and mode in force. Returns the index in v of the first value that
// gives no finite position, window and positive d* (a TOF list read with dtt1 = 0, a wavelength
// of 0), or -1 when all do: the R-factors divide by d*, and a search on such values would rank
// numbers that are none.
int convert_list(Drevin_Input_Type& D, std::vector<double> v) {
  constexpr double deg_half = 0.008726646;  // pi/360
  constexpr double deg = 0.017453292;       // pi/180
  constexpr double two_pi = 6.2831855;
  const int n = static_cast<int>(v.size());
  const bool by_dstar = D.List_Type <= 3;  // 2theta, d*, Q grow with d*
  const bool reversed = (by_dstar && v.front() > v.back()) || (!by_dstar && v.back() > v.front());
  if (reversed) std::reverse(v.begin(), v.end());
  D.N = n;
  D.Obs.Position.assign(n, 0.0);
  D.Obs.Dstar.assign(n, 0.0);
  D.Obs.Error.assign(n, 0.0);
  const double lam = D.Lambda, t = D.Tol, dtt1 = D.Dtt1;
  for (int i = 0; i < n; ++i) {
    double& pos = D.Obs.Position[i];
    double& ds = D.Obs.Dstar[i];
    double& err = D.Obs.Error[i];
    const double x = v[i];
    switch (D.List_Type) {
      case 1:  // 2theta, whatever the mode
        ds = 2.0 * std::sin(x * deg_half) / lam;
        pos = x;
        err = t * deg * std::cos(x * deg_half) / lam;
        break;
      case 5:  // TOF, whatever the mode
        ds = dtt1 / x;
        pos = x;
        err = t * dtt1 / (x * x);
        break;
      default: {
        ds = D.List_Type == 2 ? x : D.List_Type == 3 ? x / two_pi : 1.0 / x;
        if (D.Cw_Mode) {
          pos = 2.0 * std::asin(lam * ds / 2.0) / deg;
          err = std::sqrt(4.0 - (lam * ds) * (lam * ds)) * t * deg_half / lam;
        } else {
          pos = dtt1 / ds;
          err = t * ds * ds / dtt1;
        }
      }
    }
  }
  for (int i = 0; i < n; ++i) {
    const bool usable = std::isfinite(D.Obs.Position[i]) && D.Obs.Dstar[i] > 0.0 &&
                        std::isfinite(D.Obs.Dstar[i]) && std::isfinite(D.Obs.Error[i]);
    if (!usable) return reversed ? n - 1 - i : i;
  }
  return -1;
}

// Why the six numbers of a CELL line give no cell for the search; blank when they do. The
// search takes the angles as they are (an angle of 0 is no right angle there) and divides by
// G = 1 - cos2 a - cos2 b - cos2 g + 2 cos a cos b cos g, which must be positive; the cell set-up
// of the library refuses what it cannot invert (an absurd length).
std::string cell_refusal(const std::vector<double>& v) {
  for (int i = 0; i < 3; ++i)
    if (!(v[i] > 0.0)) return "a cell length is not positive";
  for (int i = 3; i < 6; ++i)
    if (!(v[i] > 0.0 && v[i] < 180.0)) return "a cell angle is not between 0 and 180 degrees";
  constexpr double rad = 0.017453292;
  const double ca = std::cos(v[3] * rad), cb = std::cos(v[4] * rad), cg = std::cos(v[5] * rad);
  if (!(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg > 1.0e-10)) return "Bad cell parameters";
  KSX_Crystal_Metrics::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({v[0], v[1], v[2]}, {v[3], v[4], v[5]}, cell);
  if (KSX_Crystal_Metrics::Crys_Error) {
    const std::string text = fixfmt::trimmed(KSX_Crystal_Metrics::Crys_Error_Text);
    return text.substr(std::min(text.find_first_not_of(' '), text.size()));
  }
  return "";
}

void write_echo(const Drevin_Input_Type& D) {
  using fixfmt::write;
  const int u = Report_Unit;
  put(u, "");
  put(u, "");
  put(u, "   *********************************************");
  put(u, "   *            PROGRAM DREVIN                 *");
  put(u, "   *********************************************");
  put(u, "     (Hallvik  Ostrel-January 2009)  ");
  put(u, "");
  put(u, " => Title: " + fixfmt::pad(D.Title, 132));
  put(u, write("(A,I5)", " => NO. of observations:", D.N));
  if (D.Cw_Mode)
    put(u, write("(A,F8.4)", " => Angular tolerance (degrees 2theta):", D.Tol));
  else
    put(u, write("(A,F12.4)", " => TOF tolerance (micro-seconds):", D.Tol));
  put(u, " => Cell parameters");
  put(u, write("(A,F10.4,A,F10.4,A,F10.4)", "              a=", D.Cell[0], "    b=", D.Cell[1],
               "      c=", D.Cell[2]));
  put(u, write("(A,F10.4,A,F10.4,A,F10.4)", "          alpha=", D.Cell[3], " beta=", D.Cell[4],
               "  gamma=", D.Cell[5]));
  if (D.Cw_Mode)
    put(u, write("(A,F8.5)", "     Wavelength=", D.Lambda));
  else
    put(u, write("(A,F12.3)", "     TOF = dtt1 * d,  dtt1=", D.Dtt1));
  put(u, "");
  put(u, write("(A,I2)", " => Number of solutions to be retained: ", D.Nsol));
  put(u, " => Input superstructure reflections:");
  put(u, "");
  if (D.Cw_Mode) {
    put(u, "     2*Theta      Dstar      Error(Dstar)");
    for (int i = 0; i < D.N; ++i)
      put(u, write("(5X,F7.3,4X,F7.4,4X,F7.4,I5)", D.Obs.Position[i], D.Obs.Dstar[i],
                   D.Obs.Error[i], i + 1));
  } else {
    put(u, "             TOF       Dstar      Error(Dstar)");
    for (int i = 0; i < D.N; ++i)
      put(u, write("(5X,F12.3,4X,F7.4,4X,F7.4,I5)", D.Obs.Position[i], D.Obs.Dstar[i],
                   D.Obs.Error[i], i + 1));
  }
  put(u, "");
  put(u, " => The R_factor used below is defined as:");
  put(u, "    R_factor= Sum[abs{Sobs-Scal(closest)}/Sobs]    S=2sin(Theta)/Lambda=1/d");
  put(u, write("(A,I3,A)", "    (where the sum is extended to", D.N, " terms)"));
  const std::string rexp =
      write("(A,F10.4)", " => The expected maximum R-factor for a solution is: ", D.Rexp);
  put(u, rexp);
  put(Con, rexp);
  put(u, "");
  put(u, write("(A,I2,A,I2)", " => Lattice = ", D.Lattice_Code, " => Harmonic index = ",
               D.Harmonic));
  static const char* lattices[] = {" => Primitive lattice",
                                   " => Rhombohedral lattice on hexagonal indices",
                                   " => F-Centered lattice",
                                   " => I-Centered lattice",
                                   " => C-Centered lattice",
                                   " => A-Centered lattice",
                                   " => B-Centered lattice"};
  put(u, lattices[D.Lattice_Code - 1]);
  if (!D.K_Commensurate) {
    put(u, "");
    put(u, " => Propagation vector to be searched between:");
    const char* names[] = {"     (Kxmin, Kxmax) =  (", "     (Kymin, Kymax) =  (",
                           "     (Kzmin, Kzmax) =  ("};
    for (int c = 0; c < 3; ++c)
      put(u, write("(A,2F8.4,A)", names[c], D.K_Range[2 * c], D.K_Range[2 * c + 1], ")"));
    put(u, "");
  }
  for (int unit : {u, Con}) {
    put(unit, "");
    put(unit, " => Writing partial results ...");
    put(unit, "");
  }
}

}  // namespace

bool Read_Drevin_Input(Drevin_Input_Type& D, const std::string& Name) {
  const std::string name = fixfmt::trimmed(Name);
  // The keyword file is opened through the checked opener: a folder, a FIFO or a device is
  // refused with its reason before it is opened (a FIFO would wait for a writer for ever).
  const fu::Input_Failure failure = fu::input_failure(name);
  if (!failure.reason.empty() || fu::open(Input_Unit, name, fu::Mode::Read) != fu::IO_OK) {
    const std::string reason = failure.reason.empty() ? fu::failure_reason(Input_Unit) : failure.reason;
    if (failure.missing) return fail(" => Warning! ... File not found! ");
    put(Con, " => Warning! ... File not found! ");
    return fail(" => File " + name + (reason.empty() ? ": it cannot be opened" : ": " + reason));
  }
  std::vector<std::string> lines;
  int status = fu::IO_OK;
  for (std::string l; (status = fu::read_line(Input_Unit, l)) == fu::IO_OK;)
    lines.push_back(l.substr(0, std::min(l.size(), Line_Length)));
  fu::close(Input_Unit);
  // A read that fails before the end would leave the rest of the keywords unread.
  if (status != fu::IO_EOF) return fail(" => Error reading file: " + name + ", line " + std::to_string(lines.size() + 1));
  if (lines.empty()) return fail(" => The file " + name + " contains nothing");
  // Values that every read starts from.
  D.Nsol = 10;
  D.Tol = 0.3;
  D.Lambda = 1.0;
  D.Cw_Mode = true;
  D.Tof_Mode = false;
  D.Harmonic = 0;
  D.Lattice_Code = 1;
  D.List_Type = 1;
  D.Title = " ";
  bool cell_read = false, list_read = false;

  const int nlines = static_cast<int>(lines.size());
  for (int i = 0; i < nlines; ++i) {
    std::string line = upper(lines[i]);
    // A TAB is a blank, before the keyword and after it.
    line.erase(0, line.find_first_not_of(" \t"));
    const std::size_t p = line.find_first_of(" \t");
    const std::string key = line.substr(0, std::min<std::size_t>(p, 15));
    const std::string args = p == std::string::npos ? "" : line.substr(p + 1);
    std::vector<double> v;
    std::vector<int> iv;
    if (key == "TITLE") {
      D.Title = args.empty() ? " " : args;
    } else if (key == "SPGR") {
      const std::size_t q = args.find_first_not_of(' ');
      if (q != std::string::npos) {
        const std::string codes = "PRFICAB";
        if (const std::size_t c = codes.find(args[q]); c != std::string::npos)
          D.Lattice_Code = static_cast<int>(c) + 1;
      }
    } else if (key == "LONG-OUTPUT") {
      D.Output_Mode = Output_Mode_Type::LONG;
    } else if (key == "NO-OUTPUT") {
      D.Output_Mode = Output_Mode_Type::NO;
    } else if (key == "SHORT-OUTPUT") {
      D.Output_Mode = Output_Mode_Type::SHORT;
    } else if (key == "NSOL") {
      D.Nsol = read_ints(args, 1, iv) ? iv[0] : 10;
      // The list of best solutions has room for 6000 entries: a larger count would write beyond
      // it (a crash). A count of 0 or below lists none.
      if (D.Nsol > 6000) return fail(" => The number of solutions NSOL must be from 1 to 6000");
    } else if (key == "K_COMMENSURATE") {
      D.K_Commensurate = true;
    } else if (key == "CWTOL" || key == "TOFTOL") {
      const bool cw = key == "CWTOL";
      D.Cw_Mode = cw;
      D.Tof_Mode = !cw;
      double& first = cw ? D.Lambda : D.Dtt1;
      if (decimal_comma(name, i + 1, args, 2)) return true;
      if (read_reals(args, 2, v)) {
        first = v[0], D.Tol = v[1];
      } else if (read_reals(args, 1, v)) {
        first = v[0], D.Tol = cw ? 0.3 : 20.0;
      } else {
        return fail(cw ? " => Error reading the wavelength of CWTOL" : " => Error reading dtt1 of TOFTOL");
      }
    } else if (key == "CELL") {
      if (decimal_comma(name, i + 1, args, 6)) return true;
      if (!read_reals(args, 6, v)) return fail(" => Error reading the cell parameters");
      // A cell that is no cell is refused as one that cannot be read, with its file, line and
      // reason: the search would divide by its zero volume or rank numbers that are none, and
      // end with "No solution found" as if it had searched (failure reported as success).
      if (const std::string why = cell_refusal(v); !why.empty()) {
        put(Con, " => Error reading the cell parameters");
        return fail(" => File " + name + ", line " + std::to_string(i + 1) + ": the cell is refused (" + why + ")");
      }
      std::copy(v.begin(), v.end(), D.Cell.begin());
      cell_read = true;
    } else if (key == "HARMONIC") {
      if (!read_ints(args, 1, iv)) return fail(" => Error reading the HARMONIC value");
      D.Harmonic = iv[0];
    } else if (key == "K_RANGE") {
      if (decimal_comma(name, i + 1, args, 6)) return true;
      // The values read before one that cannot be read stay changed.
      const auto w = fixfmt::free_words(args);
      for (std::size_t c = 0; c < 6; ++c) {
        double x = 0.0;
        if (c >= w.size() || !fixfmt::parse_free_real(w[c], x) || !std::isfinite(x))
          return fail(" => Error reading the k-vectors range values");
        D.K_Range[c] = x;
      }
    } else if (key == "K_DIV") {
      if (!read_ints(args, 3, iv)) return fail(" => Error reading number of divisions of k-vector ranges");
      std::copy(iv.begin(), iv.end(), D.K_Div.begin());
    } else if (key == "2THETA_LIST" || key == "D*_LIST" || key == "Q_LIST" || key == "D_LIST" ||
               key == "TOF_LIST") {
      const char* keys[] = {"2THETA_LIST", "D*_LIST", "Q_LIST", "D_LIST", "TOF_LIST"};
      D.List_Type = static_cast<int>(std::find(keys, keys + 5, key) - keys) + 1;
      if (!read_ints(args, 1, iv)) return fail(" => Error reading the number of observation in " + key);
      const int n = iv[0];
      // The list holds 1 to 80 observations, one a line after the keyword, within the file.
      if (n < 1 || n > Max_Obs)
        return fail(" => The number of observations in " + key + " must be from 1 to 80");
      if (n > nlines - 1 - i)
        return fail(" => The list " + key + " ends before its " + std::to_string(n) + " observations");
      std::vector<double> values;
      for (int k = i + 1; k <= i + n; ++k) {
        if (decimal_comma(name, k + 1, lines[k], 1)) return true;
        if (!read_reals(lines[k], 1, v)) return fail(" => Error reading the observed position of " + key);
        values.push_back(v[0]);
      }
      if (convert_list(D, values) >= 0)
        return fail(" => The observed positions of " + key + " give no d* that a search can use" +
                    (D.List_Type == 5 && D.Dtt1 == 0.0 ? " (TOFTOL must come before the list)" : ""));
      list_read = true;
    }
  }
  if (!cell_read) return fail(" => No unit cell parameters have been provided!");
  if (!list_read) return fail(" => No list of satellite peak positions has been provided!");
  D.Rexp = 0.0;
  for (int i = 0; i < D.N; ++i) D.Rexp += D.Obs.Error[i] / D.Obs.Dstar[i];
  D.Rexp *= 100.0;
  D.R_Limit = 2.0 * D.Rexp;
  // A window so wide that the expected R-factor overflows would be listed as "Infinity" and
  // every candidate taken as a solution.
  if (!std::isfinite(D.R_Limit))
    return fail(" => The tolerance is too large: the expected R-factor is no finite number");
  write_echo(D);
  return false;
}

}  // namespace drevin
