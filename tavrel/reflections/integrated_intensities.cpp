// Reader of integrated intensities and flipping ratios (.int), single-crystal list of a
// simulation, extinction of integrated intensities.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/reflections/integrated_data.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/reflections/reflection_sort.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"
#include "text/number_words.h"

namespace tavrel {

const std::array<const char*, 5> Extinction_Names = {"No correction", "Shelx-like Isotropic",
                                                     "Becker-Coppens Gaussian", "Becker-Coppens Lorentzian",
                                                     "Shelx-like Anisotropic"};

int Scale_Slot(int cod) {
  static constexpr int slots[25] = {1,  1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                    26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};
  cod = std::abs(cod);
  return cod <= 24 ? slots[cod] : 1;
}

int Harmonic_Code(job::Refinement_Job& J, int i, int p) { return i >= 1 && i <= J.Arrays.IWW.ubound(1) ? J.Arrays.IWW(i, p) : 0; }
void Set_Harmonic_Code(job::Refinement_Job& J, int i, int p, int code) {
  if (i >= 1 && i <= J.Arrays.IWW.ubound(1)) J.Arrays.IWW(i, p) = code;
}

std::string Extra_SX_Info_Text(job::Refinement_Job& J, int p, int i) {
  if (p < 0 || static_cast<std::size_t>(p) >= J.Reflections.Extra_SX_Text.size()) return "";
  const auto& t = J.Reflections.Extra_SX_Text[static_cast<std::size_t>(p)];
  return i >= 0 && static_cast<std::size_t>(i) < t.size() ? t[static_cast<std::size_t>(i)] : "";
}

void Integrated_Range(job::Refinement_Job& J, int p, int ph, int& first, int& last) {
  int S = 0;
  for (int j = 1; j <= ph; ++j) S += J.Reflections.Int_Stats(j, p).NREF_INT;
  first = std::max(0, J.Run_Dimensions.MaxREFLX - S) + 1;
  last = first - 1 + J.Reflections.Int_Stats(ph, p).NREF_INT;
}

void BC_Coefficients(int model, double x, double& A, double& B) {
  if (model == 1) {
    A = 0.58 + 0.48 * x + 0.24 * x * x;
    B = 0.02 - 0.025 * x;
  } else {
    A = 0.025 + 0.285 * x;
    B = x > 0.0 ? 0.15 - 0.2 * (0.75 - x) * (0.75 - x) : -0.45 * x;
  }
}

namespace {

constexpr double Rad = M_PI / 180.0;
using fixfmt::F;
using fixfmt::I;

void listing(const std::string& s) { file_units::write_line(Unit::Listing, s); }

double cell_volume(job::Refinement_Job& J, int ph) {
  const auto& c = J.Control.Phase_Cells(ph);
  const double ca = std::cos(c.cell_ang[0] * Rad), cb = std::cos(c.cell_ang[1] * Rad),
               cg = std::cos(c.cell_ang[2] * Rad);
  return c.cell_len[0] * c.cell_len[1] * c.cell_len[2] *
         std::sqrt(std::max(1.0 - ca * ca - cb * cb - cg * cg + 2.0 * ca * cb * cg, 0.0));
}

// The open .int file, its name and the number of the line last read.
struct Int_File {
  explicit Int_File(job::Refinement_Job& j) : J(j) {}
  job::Refinement_Job& J;
  std::string name;
  int line_no = 0;
  [[noreturn]] void stop(const std::string& what, int line) const {
    std::string w = what;
    while (!w.empty() && w.back() == ' ') w.pop_back();
    Write_Message_Stop(J, " => " + w + " (file " + name + ", line " + std::to_string(line) + ")", true);
    throw Program_Stop{};
  }
  bool next(std::string& line) {
    if (file_units::read_line(Unit::Hkl_Input, line) != file_units::IO_OK) return false;
    ++line_no;
    return true;
  }
  // The run stops with the text as it stands, after a line naming the file and the line at
  // fault (0: the file as a whole).
  [[noreturn]] void stop_with(const std::string& text, int line) const {
    Write_Message(J, " => Integrated intensity file " + name + (line > 0 ? ", line " + std::to_string(line) : std::string()) + ":");
    Write_Message_Stop(J, text, true);
    throw Program_Stop{};
  }
  // A header line through FindFMT with the template; nothing when it fails (FindFMT's messages,
  // naming the line, are written). Fields after the first `required` ones may be missing at the
  // end of the line and read as 0, as the built format reads the blank columns (the
  // data-reduction program writes only the wavelength, Itypdata and iPow, and flipping-ratio
  // headers without the nuclear flag). The line read is left in `line`.
  std::optional<std::vector<double>> try_header(const std::string& tmpl, std::string& line,
                                                std::size_t required = std::string::npos) {
    using namespace KSX_String_Utilities;
    std::string fmt;
    // FindFMT counts from the 2 it was started with before the header; the file's own count
    // (for the line naming the place of a stop) moves by as many lines as it read.
    const int counted = FindFMT_Line_Number;
    FindFMT(Unit::Hkl_Input, line, tmpl, fmt);
    line_no += FindFMT_Line_Number - counted;
    if (FindFMT_Error_Number != 0) {
      for (int k = 0; k < FindFMT_Messages.nlines; ++k)
        Write_Message(J, FindFMT_Messages.txt[static_cast<std::size_t>(k)]);
      return std::nullopt;
    }
    std::vector<double> v(tmpl.size(), 0.0);
    std::size_t at = 0;
    for (std::size_t k = 0; k < tmpl.size(); ++k) {
      at = at == std::string::npos ? at : line.find_first_not_of(" \t,", at);
      if (at == std::string::npos) {
        if (k >= required) break;
        return std::nullopt;
      }
      std::size_t e = line.find_first_of(" \t,", at);
      const std::string tok = line.substr(at, e == std::string::npos ? std::string::npos : e - at);
      at = e;
      if (!fixfmt::parse_free_real(tok, v[k])) return std::nullopt;
      // An integer field must hold a value that an integer can take.
      if (tmpl[k] == 'i' && !(std::fabs(v[k]) <= static_cast<double>(INT_MAX))) return std::nullopt;
    }
    return v;
  }
  // The same, stopping the run naming the line when it fails.
  std::vector<double> header(const std::string& tmpl, const char* what, std::size_t required = std::string::npos) {
    std::string line;
    auto v = try_header(tmpl, line, required);
    if (!v) stop(std::string("Error reading ") + what, line_no);
    return *v;
  }
};

// Number of real fields of a Fortran format: "f" or "F" items with their repeat counts.
int count_reals(const std::string& fmt) {
  int n = 0;
  for (std::size_t p = 1; p + 1 < fmt.size(); ++p) {
    if (fmt[p] != 'f' && fmt[p] != 'F') continue;
    const std::size_t c = fmt.rfind(',', p - 1);
    const std::size_t from = c == std::string::npos ? 1 : c + 1;
    if (from == p) {
      ++n;
      continue;
    }
    n += std::max(1, number_words::first_int(std::string_view(fmt).substr(from, p - from)).value_or(1));
  }
  return n;
}

double powder_cluster_factor(double muR, double sin2, double cost, double cos2m, double K, int jtyp,
                             double cos2t) {
  const double T = std::exp(-(1.7133 - 0.0368 * sin2) * muR + (0.0927 + 0.375 * sin2) * muR * muR);
  double v = T / (2.0 * sin2 * cost);
  if (jtyp == 0 || jtyp == 2) v *= K > 0.0 ? (1.0 - K) + K * cos2t * cos2t : 1.0 + cos2m * cos2t * cos2t;
  return v;
}

// What the reading steps of one phase's .int file share.
struct Int_Read {
  Int_Read(job::Refinement_Job& j, int pattern, int phase)
      : J(j), p(pattern), f(phase), maxr(j.Run_Dimensions.MaxREFLX), st(j.Reflections.Int_Stats(phase, pattern)),
        pf(j.Control.Phase_Flags(phase)), nvk(std::min(std::abs(pf.Nvk), Max_Prop_Vectors)),
        jtyp(j.Control.Jtyp(phase, pattern)), cell(j.Control.Phase_Cells(phase)),
        grp(j.Control.Phase_Space_Groups(phase)), in(j) {}
  job::Refinement_Job& J;
  const int p, f, maxr;
  Integrated_Stats_Type& st;
  const Phase_Flags_Type& pf;
  const int nvk, jtyp;
  const KSX_Crystal_Metrics::Cell_Type& cell;
  const KSX_Crystallographic_Symmetry::SpaceGroup_Type& grp;
  Int_File in;
  int nr = 0, nr0 = 0;
  int powder = 0;  // powder reflections of the earlier phases, from the bottom of the arrays
  std::string title, fmt;
  int ipow = 0, ub_flag = 0;
  bool flip = false;
  int nreal = 0, ncol = 0;
  double cos2m = 0.0, K = 0.0, muR_x = 0.0;
  // Constants of the reflection loop.
  double dlim = 0.0, V = 0.0, n_sig = 0.0;
  bool lambda2 = false, mag_symmetry = false;
  int nr_extra = 0;
  double sum_sig2 = 0.0;
};

// One reflection line as read, with its vector x (the propagation vector added) and s = 1/2d.
struct Int_Line {
  int at = 0;
  std::vector<int> ii;
  double Fo = 0.0, sg = 0.0;
  int dom = 0, jv = 0;
  std::vector<double> r;
  std::array<double, 3> x{};
  double s = 0.0;
};

// 1. Clears the phase's sums, counts the reflections of the earlier phases and opens the file.
void start_reading(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, f = R.f;
  R.st = Integrated_Stats_Type{};
  for (int j = 1; j < f; ++j) R.nr += J.Reflections.Int_Stats(j, p).NREF_INT;
  R.nr0 = R.nr;
  for (int j = 1; j < f; ++j) R.powder += J.Control.Phase_Refl_Count(j, p);
  if (J.Reflections.Extra_SX_Text.size() < static_cast<std::size_t>(p + 1)) J.Reflections.Extra_SX_Text.resize(static_cast<std::size_t>(p + 1));
  J.Reflections.Extra_SX_Text[static_cast<std::size_t>(p)].resize(static_cast<std::size_t>(R.maxr + 1));
}

// 2. Title, format line and header.
void read_header(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  Integrated_Stats_Type& st = R.st;
  Int_File& in = R.in;
  std::string line;
  if (!in.next(R.title)) in.stop_with("Error reading the format item in the integrated intensity file", in.line_no + 1);
  R.title = fixfmt::trimmed(R.title.substr(0, std::min<std::size_t>(120, R.title.size())));
  for (;;) {
    if (!in.next(line)) in.stop_with("Error reading the format item in the integrated intensity file", in.line_no + 1);
    std::string t = fixfmt::trimmed(line.substr(0, std::min<std::size_t>(60, line.size())));
    t.erase(0, t.find_first_not_of(' '));
    if (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
      R.fmt = t;
      break;
    }
  }
  KSX_String_Utilities::init_findfmt(2);
  const std::vector<double> h = in.header("fiiffiii", "the header line", 3);
  st.Lambda = h[0];
  st.Itypdata = static_cast<int>(h[1]);
  R.ipow = static_cast<int>(h[2]);
  J.Reader.Polarp = h[3];
  J.Reader.Polarm = h[4];
  R.ub_flag = static_cast<int>(h[5]);
  st.Ext_Code = static_cast<int>(h[6]);
  if (st.Ext_Code < 0 || st.Ext_Code > 4) st.Ext_Code = 0;
  J.Reflections.Flip_Nuclear_Flag = static_cast<int>(h[7]);
  R.flip = st.Itypdata == 2;
  if (R.flip) R.ipow = 0;
  // Polarisations of the beam (flipping ratios) below 1e-5 are 1; for peak clusters the field
  // is muR, read as it stands.
  if (R.flip && std::fabs(J.Reader.Polarp) < 1.0e-5) J.Reader.Polarp = 1.0;
  if (R.flip && std::fabs(J.Reader.Polarm) < 1.0e-5) J.Reader.Polarm = 1.0;
}

// 3. Listing of the header.
void list_header(Int_Read& R) {
  const Integrated_Stats_Type& st = R.st;
  listing(R.flip ? " => Header of the Flipping Ratios file:" : " => Header of the Integrated Intensity file:");
  listing(" -> Title: " + R.title);
  listing(" -> Format of data: " + R.fmt);
  R.nreal = count_reals(R.fmt);
  R.ncol = 0;
  KSX_String_Utilities::NumCol_from_NumFmt(R.fmt, R.ncol);
  if (R.jtyp == -1) {
    if (R.ipow == -2) {
      listing(" -> T.O.F. Powder data, Sin(Theta_BANK) : " + F(st.Lambda, 8, 4));
    } else {
      listing(" -> T.O.F. Single Xtal data ");
      const int m = R.pf.Ext_Model;
      listing(std::string(" -> Extinction correction of type: ") + Extinction_Names[static_cast<std::size_t>(m >= 0 && m <= 4 ? m : 0)]);
    }
  } else if (std::abs(R.jtyp) == 4) {
    listing(" -> Electron diffraction single crystal data, wavelength (Angstr.): " + F(st.Lambda, 10, 5));
  } else {
    listing(" -> Wavelength (Angstr.): " + F(st.Lambda, 8, 4));
    if (R.ipow == 2) listing(" -> Absorption ( muR   ): " + F(R.J.Reader.Polarp, 8, 4));
  }
}

// 4a. The X-ray powder line of peak clusters and the UB matrix, when the header announces them.
void read_powder_and_ub(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  const int f = R.f;
  R.muR_x = J.Reader.Polarp;
  if (std::abs(R.ipow) > 1) {
    R.st.Itypdata = 0;
    if (R.jtyp == 0) {
      const std::vector<double> x = R.in.header("fff", "the X-ray powder line");
      R.cos2m = x[0], R.K = x[1], R.muR_x = x[2];
      listing(" -> X-ray Powder data:");
      listing("                     cos2(2theta_monok)=" + F(R.cos2m, 8, 4));
      listing("                  Polarization constant=" + F(R.K, 8, 4));
      listing("             Absorption correction(muR)=" + F(R.muR_x, 8, 4));
    } else if (R.jtyp == -1) {
      // Time-of-flight clusters: the bank's angle is the header's, and the ninth global
      // parameter becomes 2 sin of half of it.
      J.Reader.Bank_Angle(R.p) = R.st.Lambda;
      double& g = J.Control.Pattern_Params.Value(Slot_Lambda, R.p);
      g = 2.0 * std::sin(0.5 * g * Rad);
    }
  }
  J.Reflections.Phase_UB_Flag(f) = R.ub_flag == 1 ? 1 : 0;
  if (R.ub_flag == 1) {
    for (int r = 0; r < 3; ++r) {
      const std::vector<double> u = R.in.header("fff", "the UB matrix");
      for (int c = 0; c < 3; ++c) J.Reflections.Phase_UB(f)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = u[static_cast<std::size_t>(c)];
    }
    auto row = [&](int r) {
      std::string s;
      for (int c = 0; c < 3; ++c) s += F(J.Reflections.Phase_UB(f)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)], 9, 5);
      return s;
    };
    listing(" -> Orientation Matrix (UB): " + row(0));
    listing(std::string(29, ' ') + row(1));
    listing(std::string(29, ' ') + row(2));
  }
}

// 4b. The kind of data, and the format completed with the reals that the kind reads.
void list_data_kind(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  const int ipow = R.ipow;
  std::string kind;
  if (R.st.Itypdata == 0) kind = ipow == 1 ? " F2 and Sig(F2) have been input (from powder or twinned crystal)" : " F2 and Sig(F2) have been input";
  if (R.st.Itypdata == 1) kind = " F and Sig(F) have been converted to F2, Sig(F2)";
  if (R.flip) kind = " Flipping Ratios  R= I+/I- have been input";
  if (ipow == 2) kind = " Powder integrated intensities of peak-clusters (C.W.)";
  if (ipow == -2) kind = " Powder F^2 of peak-clusters (T.O.F.)";
  listing(" -> Type of data: " + kind);
  auto complete = [&](int want, const char* warning) {
    if (R.nreal >= want) return;
    R.fmt = R.fmt.substr(0, R.fmt.size() - 1) + "," + std::to_string(want - R.nreal) + "f8.0)";
    Write_Message(J, warning);
    Write_Message(J, " WARNING: The format has been changed accordingly to: " + R.fmt);
    R.nreal = want;
  };
  if (R.flip) {
    listing("   Polarization degree of beam +: " + F(J.Reader.Polarp, 8, 4));
    listing("   Polarization degree of beam -: " + F(J.Reader.Polarm, 8, 4));
    if (J.Reflections.Flip_Nuclear_Flag == 1) {
      listing("   Nuclear structure factors read from input flipping-ratios file ");
      complete(8, " WARNING: For flipping ratio data the program expect to read 6 final real numbers");
    } else {
      complete(7, " WARNING: For flipping ratio data the program expect to read 5 final real numbers");
    }
  } else {
    complete(5, " WARNING: For integrated intensity data the program expect to read 3 final real numbers");
  }
}

// 4c. The propagation vectors of the file, against the phase's; the d limit.
void read_prop_vectors(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  Int_File& in = R.in;
  if (R.nvk > 0) {
    std::string line;
    const auto count = in.try_header("i", line);
    if (!count || static_cast<int>((*count)[0]) != R.nvk) in.stop_with(" Wrong number of k-vectors!! ", in.line_no);
    for (int j = 1; j <= R.nvk; ++j) {
      std::array<double, 3> k{};
      if (const auto v = in.try_header("ifff", line)) {
        k = {(*v)[1], (*v)[2], (*v)[3]};
      } else {
        // Not in the built format: the line is read list-directed as the three components.
        const auto reals = number_words::first_finite_reals(line, 3);
        if (!reals) in.stop_with(" Error reading the k-vectors!! ", in.line_no);
        k = {(*reals)[0], (*reals)[1], (*reals)[2]};
      }
      for (int c = 0; c < 3; ++c)
        if (std::fabs(k[static_cast<std::size_t>(c)] - J.Control.Prop_Vectors.Value(c + 1, j, R.f)) >= 0.0001) {
          Write_Message_Num(J, " Difference between read and supplied K-vectors: ", j, 0.0, 1);
          break;
        }
    }
  }
  R.dlim = J.Control.Dlim(R.p, R.f);
  if (R.dlim > 0.001) listing(" => Only reflections with d > dmin: " + F(R.dlim, 7, 4) + " Angstroms are considered");
}

// 5. The constants of the reflection loop.
void prepare_loop(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, f = R.f;
  R.V = cell_volume(J, f);
  R.n_sig = J.Reader.RMub(f, p);
  R.lambda2 = std::fabs(J.Control.Phase_Pattern_Params.Code(f, 35, p)) > 0.001 || J.Control.Phase_Pattern_Params.Value(f, 35, p) > 0.0001;
  R.mag_symmetry = J.Reflections.Mag_Symbol(f) != 0 || R.pf.MagMat != 0;
  R.nr_extra = J.Reflections.Flip_Nuclear_Flag == 1 && R.flip ? 6 : R.flip ? 5 : R.jtyp == -1 ? 4 : 3;
  R.sum_sig2 = 0.0;
}

enum class Line_Read { End, Skip, Use };

// 5. Reads and checks one reflection line: End at the terminating zeros, Skip for a reflection
// beyond the d limit.
Line_Read parse_reflection(Int_Read& R, const std::string& line, Int_Line& L) {
  Int_File& in = R.in;
  const int nvk = R.nvk;
  L.at = in.line_no;
  L.ii.assign(nvk > 0 ? 4 : 3, 0);
  // The reals after F and sigma that any data kind uses (the format may name more).
  L.r.assign(static_cast<std::size_t>(std::max(R.nr_extra, 6)), 0.0);
  std::vector<fixfmt::Target> t;
  for (int& x : L.ii) t.emplace_back(&x);
  t.emplace_back(&L.Fo);
  t.emplace_back(&L.sg);
  t.emplace_back(&L.dom);
  for (double& x : L.r) t.emplace_back(&x);
  const int ios = fixfmt::read_finite_values(line, R.fmt, t);
  // An unreadable line stops the run, naming its place, rather than ending the list there:
  // ending it would drop the rest of the file's reflections without a word.
  if (ios > 0) in.stop("Error reading a reflection (unreadable number)", L.at);
  const std::vector<int>& ii = L.ii;
  L.jv = nvk > 0 ? ii[3] : 0;
  if (ii[0] == 0 && ii[1] == 0 && ii[2] == 0 && L.jv == 0) return Line_Read::End;
  if (L.jv < 0 || L.jv > nvk) in.stop("Error reading a reflection (propagation vector number out of range)", L.at);
  // Indices that the packed reflection word cannot hold would be stored as other indices.
  if (std::abs(ii[0]) > 127 || std::abs(ii[1]) > 127 || std::abs(ii[2]) > 127)
    in.stop("Error reading a reflection (indices outside -127..127)", L.at);
  L.x = {double(ii[0]), double(ii[1]), double(ii[2])};
  if (L.jv != 0)
    for (int c = 0; c < 3; ++c) L.x[static_cast<std::size_t>(c)] += R.J.Control.Prop_Vectors.Value(c + 1, L.jv, R.f);
  L.s = KSX_Reflections_Utilities::hs_r(L.x, R.cell);
  if (L.s > 0.0 && R.dlim > 0.0 && 0.5 / L.s < R.dlim) return Line_Read::Skip;
  return Line_Read::Use;
}

// 5. Stores the reflection at the next place from the top of the arrays and gives that place.
int store_reflection(Int_Read& R, const std::string& line, Int_Line& L) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, maxr = R.maxr;
  ++R.nr;
  // The reflections must leave the pattern's points their place in the point arrays, where
  // the magnetic parts of integrated reflections are kept.
  if (R.nr + R.powder > maxr || R.powder + J.Run_Dimensions.MaxPOINT + R.nr - maxr < J.Control.NPTS(p)) {
    listing(" -> Too many reflections!!! More than :" + I(maxr, 8));
    Write_Message_Num(J, " Too many reflections, more than :", maxr, 0.0, 1);
    R.in.stop_with(" Too many reflections ", L.at);
  }
  const int i = std::max(maxr - R.nr, 0) + 1;
  if (R.ipow == 2) L.dom = 1;
  if (L.dom < 0 || L.dom > 24) L.dom = 0;
  // A standard deviation of (nearly) zero gets a fixed one, so that every weight stays finite.
  if (L.sg < 1.0e-8) L.sg = R.nvk == 0 ? 2.0 : 0.001;
  J.Arrays.IREFS(i, p) = Pack_Reflection(R.f, 1, L.ii[0], L.ii[1], L.ii[2]);
  J.Arrays.IHKL(i, p) = L.jv;
  J.Arrays.FOBS(i, p) = L.Fo;
  J.Arrays.SIGM(i, p) = L.sg;
  J.Arrays.REFS(i, 4, p) = L.s;
  for (int c : {1, 2, 3, 5, 6}) J.Arrays.REFS(i, c, p) = 0.0;
  J.Arrays.GAM(i, p) = 1.0;
  J.Arrays.MLT(i, p) = 1;
  Set_Harmonic_Code(J, i, p, 0);
  std::string extra = R.ncol > 0 && static_cast<int>(line.size()) > R.ncol ? line.substr(static_cast<std::size_t>(R.ncol)) : "";
  J.Reflections.Extra_SX_Text[static_cast<std::size_t>(p)][static_cast<std::size_t>(i)] = fixfmt::trimmed(extra.substr(0, std::min<std::size_t>(60, extra.size())));
  return i;
}

// 5. The domain code of reflection i: 0 (excluded) or negative for a reflection that the space
// group forbids; the code of its second-wavelength harmonic.
void set_domain_code(Int_Read& R, int i, const Int_Line& L) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, dom = L.dom;
  const std::vector<int>& ii = L.ii;
  const Phase_Flags_Type& pf = R.pf;
  J.Arrays.ICOD(i, p) = dom;
  if (R.nvk != 0) return;
  const std::array<int, 3> hi = {ii[0], ii[1], ii[2]};
  if ((pf.Jbt == Jbt_Crystal_Structure || pf.Jbt == Jbt_Rigid_Body || pf.Jbt == Jbt_Crystal_Magnetic) &&
      KSX_Reflections_Utilities::hkl_absenti(hi, R.grp)) {
    if (R.mag_symmetry) {
      J.Arrays.ICOD(i, p) = -dom;
    } else {
      listing(" -> Reflection: (" + I(ii[0], 4) + I(ii[1], 4) + I(ii[2], 4) + ")  of domain " + I(dom, 2) +
              " is forbidden (excluded)");
      J.Arrays.ICOD(i, p) = 0;
    }
  }
  if (R.lambda2) {
    const bool absent2 = KSX_Reflections_Utilities::hkl_absenti({2 * ii[0], 2 * ii[1], 2 * ii[2]}, R.grp);
    Set_Harmonic_Code(J, i, p, absent2 && (pf.Jbt == Jbt_Crystal_Structure || pf.Jbt == Jbt_Crystal_Magnetic) ? 0 : dom);
  }
}

// 6. Observed sums.
void add_observed(Int_Read& R, int i, const Int_Line& L) {
  job::Refinement_Job& J = R.J;
  Integrated_Stats_Type& st = R.st;
  const int p = R.p;
  const double Fo = L.Fo, sg = L.sg, n_sig = R.n_sig;
  if (J.Arrays.ICOD(i, p) == 0) return;
  if (R.flip) {
    const double a = std::fabs(Fo - 1.0);
    if (n_sig * sg <= a) {
      ++st.Nobs;
      st.SumF2 += a;
      st.SumF2w += (a / sg) * (a / sg);
      st.SumFlip += Fo;
      st.SumFlipW += (Fo / sg) * (Fo / sg);
      R.sum_sig2 += sg * sg;
    }
  } else if (n_sig * sg <= Fo) {
    ++st.Nobs;
    st.SumF += Fo;
    st.SumF2 += Fo;
    st.SumF2w += (Fo / sg) * (Fo / sg);
    R.sum_sig2 += sg * sg;
    const std::size_t q = L.jv == 0 ? 0 : 1;
    st.SumF_Part[q] += Fo;
    st.SumF2_Part[q] += Fo;
    st.SumF2w_Part[q] += (Fo / sg) * (Fo / sg);
  }
  if (J.Control.Int(p) != 0) {
    J.Control.Thmin(p) = std::min(J.Control.Thmin(p), L.s);
    J.Control.Thmax(p) = std::max(J.Control.Thmax(p), L.s);
  }
}

// 7. Geometric values of a flipping ratio: gamma (read, or from the UB matrix) and the
// nuclear structure factor when the file carries it.
void flip_geometry(Int_Read& R, int i, const Int_Line& L) {
  job::Refinement_Job& J = R.J;
  const int p = R.p;
  const std::vector<double>& r = L.r;
  const int o = R.ub_flag == 1 ? 0 : 1;  // r1 is gamma without a UB matrix
  if (R.ub_flag != 1) J.Arrays.GAM(i, p) = r[0];
  if (J.Reflections.Flip_Nuclear_Flag == 1) {
    J.Arrays.REFS(i, 5, p) = r[static_cast<std::size_t>(o)];
    J.Arrays.REFS(i, 6, p) = r[static_cast<std::size_t>(o + 1)];
    for (int c = 0; c < 3; ++c) J.Arrays.REFS(i, c + 1, p) = r[static_cast<std::size_t>(o + 2 + c)];
  } else {
    for (int c = 0; c < 3; ++c) J.Arrays.REFS(i, c + 1, p) = r[static_cast<std::size_t>(o + c)];
  }
  if (R.ub_flag == 1) {
    std::array<double, 3> q{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) q[static_cast<std::size_t>(a)] += J.Reflections.Phase_UB(R.f)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * L.x[static_cast<std::size_t>(b)];
    const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
    J.Arrays.GAM(i, p) = q2 > 0.0 ? 1.0 - q[2] * q[2] / q2 : 1.0;
  }
}

// 7. Geometric values of a single-crystal intensity: the extinction geometry by radiation.
void crystal_geometry(Int_Read& R, int i, const Int_Line& L) {
  job::Refinement_Job& J = R.J;
  const Integrated_Stats_Type& st = R.st;
  const int p = R.p;
  const std::vector<double>& r = L.r;
  const double V = R.V;
  if (R.jtyp == -1) {
    J.Arrays.REFS(i, 5, p) = r[0];
    J.Arrays.REFS(i, 6, p) = r[2];
    const double sh = std::sin(r[1] / 2.0 * Rad);
    J.Arrays.REFS(i, 1, p) = sh != 0.0 ? r[3] * 1000.0 * std::pow(r[0], 4) / (V * V * sh * sh) : 0.0;
    if (R.pf.Ext_Model == 2 || R.pf.Ext_Model == 3) {
      double A = 0.0, B = 0.0;
      BC_Coefficients(R.pf.Ext_Model - 1, std::cos(r[1] * Rad), A, B);
      J.Arrays.REFS(i, 2, p) = A;
      J.Arrays.REFS(i, 3, p) = B;
    }
    return;
  }
  for (int c = 0; c < 3; ++c) J.Arrays.REFS(i, c + 1, p) = r[static_cast<std::size_t>(c)];
  if (st.Ext_Code != 0) {
    const double sn = std::clamp(L.s * st.Lambda, -1.0, 1.0);
    const double th = std::asin(sn);
    const double s2t = std::sin(2.0 * th);
    J.Arrays.REFS(i, 1, p) = s2t != 0.0 ? 2.0 * 1000.0 * std::pow(st.Lambda, 3) / (s2t * V * V) : 0.0;
    if (st.Ext_Code == 1 || st.Ext_Code == 2) {
      double A = 0.0, B = 0.0;
      // The coefficients are fitted on cos(2 theta) with its sign (the Lorentzian B has its own
      // branch for x <= 0): |cos 2theta| would give a reflection beyond 90 degrees the extinction
      // coefficients of its mirror angle, a plainly wrong correction.
      BC_Coefficients(st.Ext_Code, std::cos(2.0 * th), A, B);
      J.Arrays.REFS(i, 2, p) = A;
      J.Arrays.REFS(i, 3, p) = B;
    }
  }
}

// 7. Geometric values by data kind.
void store_geometry(Int_Read& R, int i, const Int_Line& L) {
  job::Refinement_Job& J = R.J;
  const int p = R.p, ipow = R.ipow;
  const std::vector<double>& r = L.r;
  if (std::abs(ipow) <= 1) {
    if (R.flip)
      flip_geometry(R, i, L);
    else
      crystal_geometry(R, i, L);
  } else if (ipow == 2) {
    const std::array<int, 3> hi = {L.ii[0], L.ii[1], L.ii[2]};
    J.Arrays.MLT(i, p) = KSX_Reflections_Utilities::hkl_multi(hi, R.grp, true);
    const double sin2 = R.st.Lambda * R.st.Lambda * L.s * L.s;
    if (sin2 > 1.0) {
      const std::string msg = " ->  Error in the list of reflections (sin^2(Theta) > 1, Check unit cell!)  Reflection:" +
                              F(L.x[0], 6, 2) + F(L.x[1], 6, 2) + F(L.x[2], 6, 2);
      listing(msg);
      Write_Message(J, msg);
      R.in.stop_with(" Error in the list of reflections ", L.at);
    }
    const double cost = std::sqrt(1.0 - sin2), cos2t = 1.0 - 2.0 * sin2;
    // The extinction routine takes a cluster's correction from column 1: without the factor there
    // every cluster would be calculated as 0, so column 1 holds it as well as column 2.
    J.Arrays.REFS(i, 1, p) = J.Arrays.REFS(i, 2, p) =
        J.Arrays.MLT(i, p) * powder_cluster_factor(R.muR_x, sin2, cost, R.cos2m, R.K, R.jtyp, cos2t);
  } else if (ipow == -2) {
    J.Arrays.REFS(i, 1, p) = 1.0;
  }
  if (J.Control.Irf(R.f, p) == -4) {
    J.Arrays.ASFA(i, p) = r[0];
    J.Arrays.BSFA(i, p) = r.size() > 1 ? r[1] : 0.0;
  }
}

// 5-7. The reflection lines up to a blank line, the terminating zeros or the end of the file.
void read_reflections(Int_Read& R) {
  std::string line;
  while (R.in.next(line)) {
    if (!line.empty() && (line[0] == '!' || line[0] == '#')) continue;
    if (fixfmt::trimmed(line).empty()) break;
    Int_Line L;
    const Line_Read kind = parse_reflection(R, line, L);
    if (kind == Line_Read::End) break;
    if (kind == Line_Read::Skip) continue;
    const int i = store_reflection(R, line, L);
    set_domain_code(R, i, L);
    add_observed(R, i, L);
    store_geometry(R, i, L);
  }
}

// 8. Counts: a file that gave no reflection stops the run.
void check_counts(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  R.st.NREF_INT = R.nr;
  // The count of the pattern: a phase whose file gives no reflection after an earlier phase's
  // reflections is kept, with none.
  if (R.nr < 1) {
    Write_Message(J, " No reflection read: Probably the format given in the INT file is wrong");
    Write_Message(J, " The used format is: " + R.fmt);
    Write_Message(J, " Remember that, even if not given, the program expect to read four real numbers after  F^2  & Sigma(F^2)");
    Write_Message(J, " In the case of flipping ratio data, the program expect to read five/six real numbers after  F^2  & Sigma(F^2)");
    R.in.stop_with(" Zero reflections!! ", 0);
  }
  R.st.NREF_INT = R.nr - R.nr0;
  J.Reflections.Int_Data_Type(R.f, R.p) = R.ipow;
}

// 9. Final sums of structure amplitudes read: F becomes F^2 and the sums are taken again.
void amplitude_sums(Int_Read& R, int first, int last) {
  job::Refinement_Job& J = R.J;
  Integrated_Stats_Type& st = R.st;
  const int p = R.p;
  st.SumF2 = st.SumF2w = 0.0;
  st.SumF2_Part = st.SumF2w_Part = {0.0, 0.0};
  R.sum_sig2 = 0.0;
  for (int i = first; i <= last; ++i) {
    const double Fv = J.Arrays.FOBS(i, p);
    if (Fv < 0.0) continue;
    J.Arrays.FOBS(i, p) = Fv * Fv;
    J.Arrays.SIGM(i, p) = 2.0 * Fv * J.Arrays.SIGM(i, p);
    // F = 0 (or nearly) gives sigma(F^2) = 0: it takes the fixed sigma of a zero one read, or
    // its weight and the weighted sum below would be infinite.
    if (J.Arrays.SIGM(i, p) < 1.0e-8) J.Arrays.SIGM(i, p) = R.nvk == 0 ? 2.0 : 0.001;
  }
  for (int i = first; i <= last; ++i) {
    const double F2 = J.Arrays.FOBS(i, p), sg = J.Arrays.SIGM(i, p);
    if (!(R.n_sig * sg <= F2) || J.Arrays.ICOD(i, p) == 0) continue;
    double v = sg * sg;
    if (J.Control.Iwg(p) == 1) v = 1.0;
    if (J.Reader.RMuc(R.f, p) > 0.9 && st.Chi2 > 0.1) v *= st.Chi2;
    const std::size_t q = J.Arrays.IHKL(i, p) == 0 ? 0 : 1;
    R.sum_sig2 += sg * sg;
    st.SumF2 += F2;
    st.SumF2w += F2 * F2 / v;
    st.SumF2_Part[q] += F2;
    st.SumF2w_Part[q] += F2 * F2 / v;
  }
}

// 9. Final sums.
void final_sums(Int_Read& R) {
  job::Refinement_Job& J = R.J;
  Integrated_Stats_Type& st = R.st;
  const int p = R.p;
  int first = 0, last = 0;
  Integrated_Range(J, p, R.f, first, last);
  if (st.Itypdata == 1) {
    amplitude_sums(R, first, last);
  } else if (R.flip) {
    st.SumF = st.SumF2;
  } else {
    st.SumF = 0.0;
    st.SumF_Part = {0.0, 0.0};
    for (int i = first; i <= last; ++i) {
      const double F2 = J.Arrays.FOBS(i, p);
      if (!(R.n_sig * J.Arrays.SIGM(i, p) <= F2) || J.Arrays.ICOD(i, p) == 0) continue;
      const double a = std::sqrt(std::max(F2, 0.0));
      st.SumF += a;
      st.SumF_Part[J.Arrays.IHKL(i, p) == 0 ? 0 : 1] += a;
    }
  }
  // With no observed reflection the mean variance stays 0 rather than dividing by zero.
  st.MeanVariance = st.Nobs > 0 ? R.sum_sig2 / st.Nobs : 0.0;
  if (J.Control.Iwg(p) == 1 && st.MeanVariance > 0.0) {
    st.SumF2w /= st.MeanVariance;
    for (double& w : st.SumF2w_Part) w /= st.MeanVariance;
  }
}

// 10. Summary.
void list_summary(Int_Read& R) {
  const Integrated_Stats_Type& st = R.st;
  const int iwg = R.J.Control.Iwg(R.p);
  listing(" -> Reflections included only when F2>" + F(R.n_sig, 4, 1) + "* sF2");
  listing(" -> Nobserv (I>n*sigma): " + I(st.Nobs, 6) + " -> Total Number of reflections: " + I(st.NREF_INT, 10));
  listing(" -> SumF:" + F(st.SumF, 12, 1) + " SumF2:" + F(st.SumF2, 12, 1) + " SumF2w:" + F(st.SumF2w, 12, 1));
  listing("");
  listing(" => Weighting Scheme:");
  if (iwg == 1) {
    listing(" => Normalized Unit(equal) weight for all reflections: w=1.0/MeanVariance");
    listing("    Mean Variance for unit Weighting:" + F(st.MeanVariance, 12, 1));
  } else if (iwg == 2) {
    listing(" => Modified weight: w(H)=1.0/(Variance(GobsH)+0.01*GcalH)");
  } else {
    listing(" => Conventional weight: w(H)=1.0/Variance(GobsH)");
  }
  listing("");
}

}  // namespace

void Read_Integrated_Intensities(job::Refinement_Job& J, int pattern, int phase) {
  Int_Read R(J, pattern, phase);
  start_reading(R);
  struct Close_Input {
    job::Refinement_Job& J;
    ~Close_Input() { Close_Run_File(J, Unit::Hkl_Input); }
  } close_input{J};
  J.Status.Run_Error = false;
  Open_Run_File(J, 6, pattern, phase);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  R.in.name = file_units::name_of(Unit::Hkl_Input);
  read_header(R);
  list_header(R);
  read_powder_and_ub(R);
  list_data_kind(R);
  read_prop_vectors(R);
  prepare_loop(R);
  read_reflections(R);
  check_counts(R);
  final_sums(R);
  list_summary(R);
}

void Gen_SXtal_Reflections(job::Refinement_Job& J, int maxreflx, int phase, const std::array<std::array<double, 3>, 3>* ub) {
  namespace R = KSX_Reflections_Utilities;
  const int f = phase, p = 1;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(f);
  const int nvk = std::min(std::abs(pf.Nvk), Max_Prop_Vectors);
  const bool minus_k = J.Reflections.Minus_K_Explicit(f) != 0;
  Integrated_Stats_Type& st = J.Reflections.Int_Stats(f, p);
  const double lambda = st.Lambda;
  const auto& cell = J.Control.Phase_Cells(f);
  // 1. Limits.
  double s_min = std::max(std::sin(J.Control.Thmin(p) * M_PI / 360.0) / lambda, 0.001);
  double s_max = std::sin(J.Control.Thmax(p) * M_PI / 360.0) / lambda;
  const double d_max = 0.5 / s_min;
  double d_min = 0.5 / s_max;
  if (J.Control.Dlim(p, f) > 0.001) {
    listing(" => Generation of reflections limited by user to d > dmin: " + F(J.Control.Dlim(p, f), 14, 6) + " Angstroms");
    s_max = std::min(s_max, 0.5 / J.Control.Dlim(p, f));
    d_min = 0.5 / s_max;
  }
  // 2. Generation group.
  KSX_Crystallographic_Symmetry::SpaceGroup_Type grp;
  if (pf.Isy == 0) {
    grp = J.Control.Phase_Space_Groups(f);
  } else {
    KSX_Crystallographic_Symmetry::Set_SpaceGroup(J.Control.Spg_Symbol(f), grp);
    // As for a powder pattern: an unknown symbol would generate the reflections of an empty group.
    if (KSX_Crystallographic_Symmetry::Symm_Error)
      Write_Message_Stop(J, " => Unknown space group symbol \"" + fixfmt::trimmed(J.Control.Spg_Symbol(f)) + "\" of phase " +
                                std::to_string(f) + " (it gives the Laue class of the reflections generated)" +
                                Reason_Suffix(KSX_Crystallographic_Symmetry::Symm_Error_Text),
                         true);
  }
  listing("");
  listing(" => Laue symmetry " + fixfmt::A(fixfmt::pad(grp.Laue, 5), 5) + " will be used to generate HKL for pattern# " + I(1, 3));
  // 3. Generation.
  std::vector<KSX_Reflections_Utilities::Refl_Short_Type> gen(static_cast<std::size_t>(maxreflx));
  int count = 0;
  R::hkl_gen(cell, grp, true, s_min, s_max, count, gen);
  listing(" => Reflections generated between S(1/d)min:" + F(1.0 / d_max, 8, 4) + " A-1 and S(1/d)max:" + F(1.0 / d_min, 8, 4) + " A-1");
  listing(" =>                                    dmax:" + F(d_max, 8, 4) + " A   and      dmin:" + F(d_min, 8, 4) + " A");
  listing(" => The number of primary reflections generated is: " + I(count, 6));
  listing(" => The maximum sinTheta/Lambda (gen.ref.) is: " + F(s_max, 10, 4));
  listing(" => The wavelength used for getting limits is: " + F(lambda, 10, 4));
  // 4-6. Walk.
  int n = 0;
  std::vector<std::array<double, 3>> stored;
  const int cap = maxreflx / 2 - 2;
  auto kvec = [&](int j) {
    return std::array<double, 3>{J.Control.Prop_Vectors.Value(1, j, f), J.Control.Prop_Vectors.Value(2, j, f), J.Control.Prop_Vectors.Value(3, j, f)};
  };
  auto store = [&](const std::array<int, 3>& hi, const std::array<double, 3>& x, int j, int mult, bool origin) {
    if (nvk > 0 && !origin)
      for (const auto& v : stored)
        if (R::hkl_equivr(x, v, grp, false)) return;
    const double s = R::hs_r(x, cell);
    if (!origin && (s > s_max || s < s_min)) return;
    if (!origin && n > cap) return;
    // An origin satellite skips the capacity test; it may still not go beyond the arrays.
    if (origin && n >= maxreflx) return;
    if (J.Control.Irf(f, p) == -1 && j == 0) return;
    // Indices outside the packed range are left out as in the powder list.
    if (std::abs(hi[0]) > 127 || std::abs(hi[1]) > 127 || std::abs(hi[2]) > 127) return;
    ++n;
    if (nvk > 0) {
      if (static_cast<int>(stored.size()) >= maxreflx) {
        Write_Message_Num(J, " Too many reflections", maxreflx, 0.0, 1);
        Write_Message_Stop(J, " Too many reflections ", true);
      }
      stored.push_back(x);
    }
    J.Arrays.IREFS(n, p) = Pack_Reflection(f, 1, hi[0], hi[1], hi[2]);
    J.Arrays.MLT(n, p) = mult;
    J.Arrays.IHKL(n, p) = j;
    J.Arrays.REFS(n, 4, p) = s;
    J.Arrays.REFS(n, 2, p) = 2.0 * (s * lambda >= 1.0 ? 90.0 : std::asin(s * lambda) / Rad);
    // The extinction geometry of the reader (header codes 1, 2 for the Becker-Coppens models),
    // so that a simulated list carries the extinction it is asked for.
    const int ext = pf.Ext_Model == 2 ? 1 : pf.Ext_Model == 3 ? 2 : 0;
    J.Arrays.REFS(n, 1, p) = J.Arrays.REFS(n, 3, p) = 0.0;
    if (ext != 0 && s * lambda < 1.0) {
      const double th = std::asin(s * lambda), s2t = std::sin(2.0 * th), V = cell_volume(J, f);
      J.Arrays.REFS(n, 1, p) = s2t != 0.0 ? 2.0 * 1000.0 * lambda * lambda * lambda / (s2t * V * V) : 0.0;
      double A = 0.0, B = 0.0;
      BC_Coefficients(ext, std::cos(2.0 * th), A, B);
      J.Arrays.REFS(n, 6, p) = A;  // column 2 holds 2theta until the copy to the top
      J.Arrays.REFS(n, 3, p) = B;
    }
    // Powder clusters: the reader's cluster factor (muR from Polarp, no monochromator term).
    if (J.Reflections.Int_Data_Type(f, p) == 2 && s * lambda < 1.0) {
      const double sin2 = s * lambda * s * lambda;
      J.Arrays.REFS(n, 1, p) = mult * powder_cluster_factor(J.Reader.Polarp, sin2, std::sqrt(1.0 - sin2), 0.0, 0.0, J.Control.Jtyp(f, p), 1.0 - 2.0 * sin2);
    } else if (J.Reflections.Int_Data_Type(f, p) == -2) {
      J.Arrays.REFS(n, 1, p) = 1.0;
    }
    J.Arrays.GAM(n, p) = 1.0;
    if (ub) {
      std::array<double, 3> q{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) q[static_cast<std::size_t>(a)] += (*ub)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)] * x[static_cast<std::size_t>(b)];
      const double q2 = q[0] * q[0] + q[1] * q[1] + q[2] * q[2];
      J.Arrays.GAM(n, p) = q2 > 0.0 ? 1.0 - q[2] * q[2] / q2 : 1.0;
    }
  };
  for (int e = 0; e < count; ++e) {
    const auto& g = gen[static_cast<std::size_t>(e)];
    const std::array<int, 3> H = g.hkl;
    const std::array<double, 3> Hr = {double(H[0]), double(H[1]), double(H[2])};
    if (nvk == 0) {
      store(H, Hr, 0, g.mult, false);
      continue;
    }
    if (e == 0)
      for (int j = 1; j <= nvk; ++j) {
        const auto k = kvec(j);
        if (std::fabs(k[0]) + std::fabs(k[1]) + std::fabs(k[2]) >= 1.0e-5) store({0, 0, 0}, k, j, minus_k ? 1 : 2, true);
      }
    for (int j = 0; j <= nvk; ++j) {
      std::array<double, 3> x = Hr;
      if (j > 0) {
        const auto k = kvec(j);
        for (int c = 0; c < 3; ++c) x[static_cast<std::size_t>(c)] += k[static_cast<std::size_t>(c)];
      }
      store(H, x, j, g.mult, false);
    }
    // -h + k for every entry, not only for those with a zero index: with an incommensurate
    // vector in a low-symmetry group the h - k satellites of a general reflection (1 1 0.7 of
    // 1 1 1 and k = 0 0 0.3 in P -1) come from no other trial, and the simulated list would
    // lack them. The repeat test drops every trial equivalent to a stored vector.
    for (int j = 1; j <= nvk; ++j) {
      const auto k = kvec(j);
      std::array<double, 3> x = {-Hr[0] + k[0], -Hr[1] + k[1], -Hr[2] + k[2]};
      store({-H[0], -H[1], -H[2]}, x, j, g.mult, false);
    }
  }
  // 7. End.
  J.Control.Phase_Refl_Count(f, p) = n;
  Sort_Reflections(J, p, maxreflx, f);
  int top_before = 0;
  for (int j = 1; j < f; ++j) top_before += J.Reflections.Int_Stats(j, p).NREF_INT;
  for (int i = 1; i <= n; ++i) {
    const int t = std::max(maxreflx - top_before - i + 1, 1);
    J.Arrays.IREFS(t, p) = J.Arrays.IREFS(i, p);
    for (int c = 1; c <= 4; ++c) J.Arrays.REFS(t, c, p) = J.Arrays.REFS(i, c, p);
    // With a Becker-Coppens model column 2 holds its A, where the extinction takes it (2theta is
    // not needed any more); otherwise it keeps 2theta.
    if (pf.Ext_Model == 2 || pf.Ext_Model == 3) J.Arrays.REFS(t, 2, p) = J.Arrays.REFS(i, 6, p);
    J.Arrays.REFS(t, 5, p) = J.Arrays.REFS(t, 6, p) = 0.0;
    J.Arrays.IHKL(t, p) = J.Arrays.IHKL(i, p);
    J.Arrays.GAM(t, p) = J.Arrays.GAM(i, p);
    J.Arrays.ICOD(t, p) = 1;
    J.Arrays.SIGM(t, p) = 0.1;
    J.Arrays.FOBS(t, p) = 0.0;
    Set_Harmonic_Code(J, t, p, 0);
  }
  listing(" => The final number of reflections is: " + I(n, 6));
  st.Ext_Code = pf.Ext_Model == 2 ? 1 : pf.Ext_Model == 3 ? 2 : 0;
  st.NREF_INT = n;
  st.Nobs = n;
  st.SumF = st.SumF2 = st.SumF2w = 1.0;
}

void Calc_Extinction(job::Refinement_Job& J, int pattern, int k, int phase, const std::array<double, 3>& hv, double s2, double lambda) {
  const int p = pattern, ph = phase;
  const Phase_Flags_Type& pf = J.Control.Phase_Flags(ph);
  auto& V = J.Control.Phase_Pattern_Params;
  // 1. Prefactor.
  double f = 1.0;
  if (J.Reflections.Minus_K_Explicit(ph) != 0 && J.Reflections.Eff_Moment(ph) != 0 && J.Arrays.IHKL(k, p) != 0) f = std::abs(pf.Nvk);
  if (J.Control.Jtyp(ph, p) == -1 && J.Arrays.REFS(k, 6, p) > 0.0) f *= J.Arrays.REFS(k, 6, p);
  J.Arrays.CORR(k, p) = f;
  // 2-4.
  if (std::fabs(hv[0]) + std::fabs(hv[1]) + std::fabs(hv[2]) <= 1.0e-5) return;
  if (std::abs(J.Reflections.Int_Data_Type(ph, p)) > 1) {
    J.Arrays.CORR(k, p) = J.Arrays.REFS(k, 1, p);
    return;
  }
  const int model = pf.Ext_Model;
  if (model < 1 || model > 4) return;
  const double st = std::sqrt(s2) * lambda;
  if (std::fabs(st) > 1.0) {
    J.Status.Pending_Warning_Text = " ----> WARNING!: Extinction correction fixed to 1.0 for reflection: " + fixfmt::F(hv[0], 8, 2) +
                           fixfmt::F(hv[1], 8, 2) + fixfmt::F(hv[2], 8, 2) + "  Check cell parameters !!!";
    J.Reflections.Pending_Warning_Flag = true;
    return;
  }
  const double th = std::asin(st), s2t = std::sin(2.0 * th);
  const double FFk = J.Arrays.FF(k, p);
  const bool refine = J.Control.Nref_Par > 0 && J.Arrays.DERIV.size() > 0;
  auto num = [&](int slot) { return V.Num(ph, slot, p); };
  // The whole multiplier, as the shift rule applies it (its sign alone would be no derivative
  // by the parameter where its places differ in size: a plainly wrong result).
  auto mult = [&](int slot) { return V.Code(ph, slot, p); };
  double y = 1.0, slope = 0.0;  // slope = FF (dy/dFF) / y
  std::array<double, 7> dy{};   // dy/dExt_j
  if (model == 1) {
    const double m = 0.001 * lambda * lambda * lambda * FFk / s2t;
    if (V.Value(ph, 13, p) < 0.0) V.Value(ph, 13, p) = 1.0e-5;
    const double e = V.Value(ph, 13, p);
    y = 1.0 / std::sqrt(1.0 + e * m);
    dy[0] = -0.5 * m * y * y * y;
    slope = -0.5 * e * m * y * y;
  } else if (model == 4) {
    const double R = (J.Control.Jtyp(ph, p) == 0 || J.Control.Jtyp(ph, p) == 2) ? 1.0e-6 : 0.001;
    const double o = R * lambda * lambda * lambda * FFk / s2t * 0.25 / s2;
    const double h = hv[0], kk = hv[1], l = hv[2];
    const std::array<double, 6> t = {h * h, kk * kk, l * l, h * kk, h * l, kk * l};
    double Q = 0.0;
    for (int j = 0; j < 6; ++j) Q += V.Value(ph, 13 + j, p) * t[static_cast<std::size_t>(j)];
    y = 1.0 / std::sqrt(1.0 + o * Q);
    for (int j = 0; j < 6; ++j) dy[static_cast<std::size_t>(j)] = -0.5 * o * t[static_cast<std::size_t>(j)] * y * y * y;
    slope = -0.5 * o * Q * y * y;
  } else {
    const double R1 = J.Arrays.REFS(k, 1, p), A = J.Arrays.REFS(k, 2, p), B = J.Arrays.REFS(k, 3, p);
    const double x1 = V.Value(ph, 13, p), x2 = V.Value(ph, 14, p);
    const double v = J.Control.Jtyp(ph, p) == -1 ? (lambda / st) * (lambda / st) : lambda / s2t;
    const double g = 1.5 * x1 / v;
    const double phi = x2 == 0.0 ? 0.0 : model == 2 ? 1.0 / std::sqrt(1.0 + g * g / (2.0 * x2 * x2)) : 1.0 / (1.0 + g / (1.5 * x2));
    const double X = (R1 * FFk / 1.5) * g * phi;
    const double L = 1.0 + B * X;
    const double M = 1.0 / (1.0 + 2.0 * X + A * X * X / L);
    y = std::sqrt(M);
    const double dydX = -(1.0 + A * X * (1.0 - 0.5 * B * X / L) / L) * y * M;
    // A zero mosaic parameter gives no extinction (phi = 0) and no finite slope: no derivative.
    const double N = x2 == 0.0 ? 0.0 : model == 2 ? g * phi / (2.0 * x2 * x2) : 1.0 / (1.5 * x2);
    dy[0] = x1 != 0.0 && x2 != 0.0 ? dydX * X * (1.0 - g * phi * N) / x1 : 0.0;
    dy[1] = x2 != 0.0 ? dydX * X * g * phi * N / x2 : 0.0;
    slope = dydX * X / y;
  }
  J.Arrays.CORR(k, p) = f * y;
  if (!refine) return;
  // The callers multiply DERIV by the scale s and by CORR = f y. The calculated value is
  // s f y FF, so the entry of an extinction parameter E is FF (dy/dE) / y, for every model:
  // divided by f as well it would lose the prefactor (EFF_MOMENT satellites, time-of-flight
  // factor), a plainly wrong derivative. For the Becker-Coppens models dy/dX is the true
  // derivative of y = (1 + 2X + A X^2 / (1 + B X))^(-1/2).
  // The structural derivatives from the kernel see the extinction through FF as well: y depends
  // on FF, and without the factor 1 + d ln y / d ln FF the normal equations would not hold the
  // derivatives of the calculated value, and the refinement would settle off its minimum.
  const int np = J.Arrays.DERIV.ubound(1);
  for (int j = J.Arrays.DERIV.lbound(1); j <= np; ++j) J.Arrays.DERIV(j) *= 1.0 + slope;
  const int nslots = model == 4 ? 6 : model == 1 ? 1 : 2;
  for (int j = 0; j < nslots; ++j) {
    const int n = num(13 + j);
    if (n > 0 && n <= np) J.Arrays.DERIV(n) = mult(13 + j) * FFk * dy[static_cast<std::size_t>(j)] / y;
  }
}

}  // namespace tavrel
