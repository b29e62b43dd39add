// The keyword file of drevin: settings, cell and the list of observed satellites, converted to
// d* with a matching window each, and the input echo that opens the report.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "symmetry/cell_checks.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "tools/drevin/drevin.h"

namespace drevin {

namespace {

namespace fu = file_units;
constexpr int Con = fu::Stdout_Unit;
constexpr int Max_Obs = 80;
constexpr std::size_t Line_Length = 132;
// Limits of what a search can mean: a cell of at most 1000 angstroms, k components within
// +-3 (a larger k is equivalent to one within for every centring) and a grid of at most
// 1e8 points (12 times the default 201^3).
constexpr double Max_Cell_Length = 1000.0;
constexpr double Max_K = 3.0;
constexpr long long Max_Grid_Points = 100000000;

// A cell of the programs' rule (positive lengths, angles of a cell with a volume) whose lengths
// stay within what a search can mean: a flat cell would make the search run without end.
bool cell_usable(const std::vector<double>& c) {
  for (int i = 0; i < 3; ++i)
    if (!(c[i] <= Max_Cell_Length)) return false;
  return cell_checks::possible_cell({c[0], c[1], c[2]}, {c[3], c[4], c[5]});
}

void put(int lun, const std::string& text) { fu::write_line(lun, text); }

// The first n numbers of a free-format text; false when fewer can be read.
bool read_reals(const std::string& text, std::size_t n, std::vector<double>& v) {
  const auto w = fixfmt::free_words(text);
  v.assign(n, 0.0);
  if (w.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (!fixfmt::parse_free_real(w[i], v[i]) || !std::isfinite(v[i])) return false;
  return true;
}

bool read_ints(const std::string& text, std::size_t n, std::vector<int>& v) {
  const auto w = fixfmt::free_words(text);
  v.assign(n, 0);
  if (w.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& s = w[i];
    const std::size_t p = (s[0] == '+' || s[0] == '-') ? 1 : 0;
    if (p == s.size() || s.find_first_not_of("0123456789", p) != std::string::npos ||
        s.size() > 10)
      return false;
    const long long x = std::stoll(s);
    if (x > 2147483647LL || x < -2147483647LL) return false;
    v[i] = static_cast<int>(x);
  }
  return true;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

// The error report of a line: the message, then the file and line it is about.
bool fail(const std::string& message, const std::string& file, int line) {
  put(Con, message);
  put(Con, " => File: " + file + (line > 0 ? ", line " + std::to_string(line) : ""));
  return true;
}

// Converts the list values v (in the order of the file) into observations, with the
// wavelength, tolerance, dtt1 and mode in force. Returns the index in v of the first value that
// gives no observation a search can use (no positive finite d* and window, a 2theta of 180 or
// more), or -1 when all do.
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
                        std::isfinite(D.Obs.Dstar[i]) && D.Obs.Error[i] > 0.0 &&
                        std::isfinite(D.Obs.Error[i]) && (D.List_Type != 1 || v[i] < 180.0);
    if (!usable) return reversed ? n - 1 - i : i;
  }
  return -1;
}

// The number of values a keyword takes, in words for its message.
std::string numbers_text(std::size_t n) {
  return n == 0 ? "no number" : n == 1 ? "1 number" : std::to_string(n) + " numbers";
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
  std::ifstream in(name);
  if (!in || std::filesystem::is_directory(name)) {
    put(Con, " => Warning! ... File not found! ");
    put(Con, " => File: " + name);
    return true;
  }
  std::vector<std::string> lines;
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l.substr(0, std::min(l.size(), Line_Length)));
  }
  if (lines.empty()) {
    put(Con, " => The file " + name + " contains nothing");
    return true;
  }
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
  int k_div_line = 0;
  // Lines that hold the values of a list: not keywords, and not reported as unknown ones.
  std::vector<bool> list_value(lines.size(), false);
  // The numbers that each keyword takes at most (TITLE and SPGR take a text).
  static const std::pair<const char*, std::size_t> takes[] = {
      {"LONG-OUTPUT", 0}, {"NO-OUTPUT", 0}, {"SHORT-OUTPUT", 0}, {"K_COMMENSURATE", 0},
      {"NSOL", 1}, {"CWTOL", 2}, {"TOFTOL", 2}, {"CELL", 6}, {"HARMONIC", 1}, {"K_RANGE", 6},
      {"K_DIV", 3}, {"2THETA_LIST", 1}, {"D*_LIST", 1}, {"Q_LIST", 1}, {"D_LIST", 1},
      {"TOF_LIST", 1}};

  const int nlines = static_cast<int>(lines.size());
  for (int i = 0; i < nlines; ++i) {
    std::string line = upper(lines[i]);
    // A TAB is a blank, before the keyword and after it.
    line.erase(0, line.find_first_not_of(" \t"));
    const std::size_t p = line.find_first_of(" \t");
    const std::string key = line.substr(0, std::min<std::size_t>(p, 15));
    const std::string args = p == std::string::npos ? "" : line.substr(p + 1);
    const int lineno = i + 1;
    std::vector<double> v;
    std::vector<int> iv;
    for (const auto& [k, n] : takes)
      if (key == k && fixfmt::more_free_numbers(args, n))
        return fail(" => " + key + " takes " + numbers_text(n) + ": the line holds more (a decimal comma?)",
                    name, lineno);
    if (key == "TITLE") {
      D.Title = args.empty() ? " " : args;
    } else if (key == "SPGR") {
      const std::size_t q = args.find_first_not_of(' ');
      if (q != std::string::npos) {
        const std::string codes = "PRFICAB";
        const std::size_t c = codes.find(args[q]);
        // Another letter names no centring: taking the earlier one would search the wrong lattice.
        if (c == std::string::npos)
          return fail(" => Unknown lattice letter " + args.substr(q, 1) + " in SPGR (P, R, F, I, C, A or B expected)",
                      name, lineno);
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
      // The list of best solutions holds 1 to 6000 entries.
      if (D.Nsol < 1 || D.Nsol > 6000)
        return fail(" => The number of solutions NSOL must be from 1 to 6000", name, lineno);
    } else if (key == "K_COMMENSURATE") {
      D.K_Commensurate = true;
    } else if (key == "CWTOL" || key == "TOFTOL") {
      const bool cw = key == "CWTOL";
      D.Cw_Mode = cw;
      D.Tof_Mode = !cw;
      double& first = cw ? D.Lambda : D.Dtt1;
      if (read_reals(args, 2, v)) {
        first = v[0], D.Tol = v[1];
      } else if (read_reals(args, 1, v)) {
        first = v[0], D.Tol = cw ? 0.3 : 20.0;
      } else {
        return fail(cw ? " => Error reading the wavelength of CWTOL"
                       : " => Error reading dtt1 of TOFTOL",
                    name, lineno);
      }
      // A wavelength, dtt1 or window of 0 or below gives no d* or windows that match nothing.
      if (!(first > 0.0))
        return fail(cw ? " => The wavelength of CWTOL must be positive" : " => dtt1 of TOFTOL must be positive",
                    name, lineno);
      if (!(D.Tol > 0.0)) return fail(" => The tolerance of " + key + " must be positive", name, lineno);
    } else if (key == "CELL") {
      if (!read_reals(args, 6, v)) return fail(" => Error reading the cell parameters", name, lineno);
      if (!cell_usable(v))
        return fail(" => The cell lengths must be above 0 and at most " + std::to_string(int(Max_Cell_Length)) +
                        " angstroms, and the angles those of a cell",
                    name, lineno);
      std::copy(v.begin(), v.end(), D.Cell.begin());
      cell_read = true;
    } else if (key == "HARMONIC") {
      if (!read_ints(args, 1, iv)) return fail(" => Error reading the HARMONIC value", name, lineno);
      D.Harmonic = iv[0];
    } else if (key == "K_RANGE") {
      if (!read_reals(args, 6, v))
        return fail(" => Error reading the k-vectors range values", name, lineno);
      // A k beyond is the same search as one within (shifted by a parent vector).
      for (double x : v)
        if (std::fabs(x) > Max_K)
          return fail(" => The k-vectors range values must be from -3 to 3", name, lineno);
      // An inverted range holds no k: the grid would be empty.
      for (int c = 0; c < 3; ++c)
        if (v[2 * c] > v[2 * c + 1])
          return fail(" => Each minimum of K_RANGE must be at most its maximum", name, lineno);
      std::copy(v.begin(), v.end(), D.K_Range.begin());
    } else if (key == "K_DIV") {
      if (!read_ints(args, 3, iv) || *std::min_element(iv.begin(), iv.end()) < 0)
        return fail(" => Error reading number of divisions of k-vector ranges", name, lineno);
      const long double points = (iv[0] + 1.0L) * (iv[1] + 1.0L) * (iv[2] + 1.0L);
      if (points > Max_Grid_Points)
        return fail(" => The divisions K_DIV give more than " + std::to_string(Max_Grid_Points) +
                        " points of the k grid",
                    name, lineno);
      std::copy(iv.begin(), iv.end(), D.K_Div.begin());
      k_div_line = lineno;
    } else if (key == "2THETA_LIST" || key == "D*_LIST" || key == "Q_LIST" || key == "D_LIST" ||
               key == "TOF_LIST") {
      const char* keys[] = {"2THETA_LIST", "D*_LIST", "Q_LIST", "D_LIST", "TOF_LIST"};
      D.List_Type = static_cast<int>(std::find(keys, keys + 5, key) - keys) + 1;
      if (!read_ints(args, 1, iv))
        return fail(" => Error reading the number of observation in " + key, name, lineno);
      const int n = iv[0];
      // The list holds 1 to 80 observations, one a line after the keyword.
      if (n < 1 || n > Max_Obs)
        return fail(" => The number of observations in " + key + " must be from 1 to 80", name,
                    lineno);
      // The values follow on the next lines; comment lines ("!") and blank lines among them
      // are passed over.
      std::vector<double> values;
      std::vector<int> value_lines;
      for (int k = i + 1; k < nlines && static_cast<int>(values.size()) < n; ++k) {
        const std::size_t q = lines[k].find_first_not_of(" \t");
        if (q == std::string::npos || lines[k][q] == '!') continue;
        if (!read_reals(lines[k], 1, v) || v[0] <= 0.0)
          return fail(" => Error reading the observed position of " + key +
                          ": a positive number is expected",
                      name, k + 1);
        values.push_back(v[0]);
        value_lines.push_back(k + 1);
        list_value[k] = true;
      }
      if (static_cast<int>(values.size()) < n)
        return fail(" => The list " + key + " ends before its " + std::to_string(n) +
                        " observations",
                    name, nlines);
      if (const int bad = convert_list(D, values); bad >= 0)
        return fail(" => The observed position of " + key + " gives no d* and window that a search can use" +
                        (D.List_Type == 5 && !(D.Dtt1 > 0.0) ? " (TOFTOL must come before the list)" : ""),
                    name, value_lines[bad]);
      list_read = true;
    } else if (!list_value[i] && !line.empty() && line[0] != '!') {
      // Not a keyword: the line is passed over, but a misspelt keyword would change the search
      // without a word, so the user is told.
      put(Con, " => Line ignored: " + key + " is no keyword");
      put(Con, " => File: " + name + ", line " + std::to_string(lineno));
    }
  }
  // A range of k searched with no division is not searched at all.
  if (!D.K_Commensurate)
    for (int c = 0; c < 3; ++c)
      if (D.K_Div[c] == 0 && D.K_Range[2 * c + 1] - D.K_Range[2 * c] >= 1.0e-6)
        return fail(" => K_DIV gives no division to a k-vector range that is more than one value", name,
                    k_div_line);
  if (!cell_read) {
    put(Con, " => No unit cell parameters have been provided!");
    put(Con, " => File: " + name);
    return true;
  }
  if (!list_read) {
    put(Con, " => No list of satellite peak positions has been provided!");
    put(Con, " => File: " + name);
    return true;
  }
  D.Rexp = 0.0;
  for (int i = 0; i < D.N; ++i) D.Rexp += D.Obs.Error[i] / D.Obs.Dstar[i];
  D.Rexp *= 100.0;
  D.R_Limit = 2.0 * D.Rexp;
  write_echo(D);
  return false;
}

}  // namespace drevin
