// Pattern blocks beside the plain profile pattern: the coefficient listing by background kind
// and abscissa, the background files and additional background profiles, and the block of a
// pattern of integrated intensities (Uni = 10).
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/run_state.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "tavrel/setup_listings/free_format.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel::setup {

using fixfmt::F;
using fixfmt::G;
using fixfmt::I;
using fixfmt::trimmed;

namespace {

double val(job::Refinement_Job& J, int k, int p) { return J.Control.Pattern_Params.Value(k, p); }
double cod(job::Refinement_Job& J, int k, int p) { return J.Control.Pattern_Params.Code(k, p); }

// Values of n slots from first (Gw.d or Fw.d), or their codes (F12.2).
std::string row(job::Refinement_Job& J, int p, int first, int n, int w, int d, bool g) {
  std::string l;
  for (int k = first; k < first + n; ++k) l += g ? G(val(J, k, p), w, d) : F(val(J, k, p), w, d);
  return l;
}
std::string code_row(job::Refinement_Job& J, int p, int first, int n, int w = 12, int d = 2) {
  std::string l;
  for (int k = first; k < first + n; ++k) l += F(cod(J, k, p), w, d);
  return l;
}

// A false result marks a reading error, but v is still used by some callers, which store the
// numbers it holds at that point.
bool numbers_of(const std::string& line, std::vector<double>& v) { return Free_Format_Numbers(line, v); }

}  // namespace

// Lists the background coefficients and then the abscissa coefficients of pattern p, each value
// row followed by its codes. The background kind is split into Nba and its sign: kind 1 with a
// minus prints polynomial blocks, without it the coefficients that transform a background file. A
// kind that matches no branch prints no coefficients.
void Write_Pattern_Coefficients(job::Refinement_Job& J, int p) {
  const int more = J.Reader.Pattern_More(p);
  const bool minus = J.Control.Nba_Sign(p) < 0;
  const int nba = J.Control.Nba(p);
  if ((more == 1 || more == 3) && (J.Control.Ilo(p) == 0 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -1)) {
    sum(" => Microabsorption is refined");
    out(" => Microabsorption parameters P0,Cp,Tau: " + F(val(J, 10, p), 8, 4) + F(cod(J, 10, p), 8, 2) +
        F(val(J, 11, p), 8, 4) + F(cod(J, 11, p), 8, 2) + F(val(J, 12, p), 8, 4) + F(cod(J, 12, p), 8, 2));
  }
  if (nba == 2 && minus) both(" => Window for Fourier filtering :" + F(J.Reader.Fourier_Window(p), 8, 2));
  // Kind 0 and kind 3 with a minus share the origin and slots 14 to 19; the second adds slots 20
  // to 25 below.
  if (nba == 0 || (nba == 3 && minus)) {
    out(" => Background parameters and codes ==>");
    out(" => Origin of polynomial at 2theta/TOF/E(KeV): " + F(J.Control.Bkpos(p), 8, 3) + "  ");
    out(row(J, p, 14, 6, 12, 5, true));
    out(code_row(J, p, 14, 6));
    if (nba == 3) {
      out(row(J, p, 20, 6, 15, 6, true));
      out(code_row(J, p, 20, 6));
    }
  } else if (nba == 5 && minus) {
    out(" => Background parameters and codes for Chebychev polynomials ==>");
    // Each start covers six slots, so the four rows run without a gap from 14 to 37; the Fourier
    // series below stops at 31.
    for (int first : {14, 20, 26, 32}) {
      out(row(J, p, first, 6, 12, 5, false));
      out(code_row(J, p, first, 6));
    }
  } else if (nba == 4 && minus) {
    out(" => Background parameters and codes for cosine Fourier series ==>");
    for (int first : {14, 20, 26}) {
      out(row(J, p, first, 6, 12, 5, true));
      out(code_row(J, p, first, 6));
    }
  } else if (nba == 1 && minus) {
    const std::pair<const char*, int> blocks[3] = {{" => Background Polynomial parameters and codes ==>", 14},
                                                   {" => Background Bc(i) parameters and codes ==>", 26},
                                                   {" => Background D(i) parameters and codes ==>", 32}};
    for (const auto& [title, first] : blocks) {
      out(title);
      out("");
      out(row(J, p, first, 6, 12, 5, true));
      out(code_row(J, p, first, 6));
    }
  } else if (nba == 1) {
    out("");
    out(" => Background read from file and transformed according to:");
    out("    Back(2q) = a * BackRead[ (1+c)*2q+d ] + b");
    out("");
    out(" => Background coefficients a,b,c,d and codes ==>");
    out("");
    // Slots 14 to 17 hold a, b, c and d. With a = 1 and the others 0 the curve from the file is
    // used unchanged; with c = 0.01 and d = 0.05 the value at 50 is taken from the file at 50.55.
    out(std::string(10, ' ') + row(J, p, 14, 4, 12, 6, false));
    out(std::string(10, ' ') + code_row(J, p, 14, 4));
  }
  // Uni decides what slots 2 and 3 mean: conversion coefficients for values 1 and 2, peak shifts
  // otherwise. For the conversions the printed value is the total kept by the reader, while the
  // code comes from the slot.
  if (J.Control.Uni(p) == 2) {
    out(" =>    s=1/d to Energy(Kev) coefficient dtt1 and code: " + F(J.Reader.Dtt1_Total(p), 10, 3) + F(cod(J, 2, p), 10, 3));
    out(" =>    s=1/d to Energy(Kev) coefficient dtt2 and code: " + F(J.Reader.Dtt2_Total(p), 10, 3) + F(cod(J, 3, p), 10, 3));
    out(" => X-rays Energy Dispersive 2theta detector angle: " + F(J.Reader.Bank_Angle(p), 10, 3));
  } else if (J.Control.Uni(p) == 1) {
    out(" => D-spacing to T.O.F. coefficient dtt1 and code: " + F(J.Reader.Dtt1_Total(p), 10, 3) + F(cod(J, 2, p), 10, 3));
    out(" => D-spacing to T.O.F. coefficient dtt2 and code: " + F(J.Reader.Dtt2_Total(p), 10, 3) + F(cod(J, 3, p), 10, 3));
    out(" => T.O.F. 2theta average detector angle      : " + F(J.Reader.Bank_Angle(p), 10, 3));
    // Slots 4 to 8 are listed only for this profile function, which uses a second, thermal set of
    // conversion coefficients and a cross-over between the two.
    if (J.Control.Npr(p) == Npr_TOF_Exp_PV_Thermal) {
      out(" => T.O.F. Zero for Thermal spectrum and code : " + F(val(J, 4, p), 10, 3) + F(cod(J, 4, p), 10, 3));
      out(" => D-spacing to T.O.F. coefficient 1 and code: " + F(J.Reader.Dtt1t_Total(p), 10, 3) + F(cod(J, 5, p), 10, 3));
      out(" => D-spacing to T.O.F. coefficient 2 and code: " + F(J.Reader.Dtt2t_Total(p), 10, 3) + F(cod(J, 6, p), 10, 3));
      out(" => Cross-over position in s=1/d      and code: " + F(val(J, 7, p), 10, 3) + F(cod(J, 7, p), 10, 3));
      out(" => Width of the cross-over region    and code: " + F(val(J, 8, p), 10, 3) + F(cod(J, 8, p), 10, 3));
    }
  } else {
    const double s2 = val(J, 2, p), s3 = val(J, 3, p);
    // The same two slots are printed in both branches; only their names follow the geometry chosen
    // by Job and Ilo.
    if (J.Control.Job(p) == 1 || J.Control.Job(p) == 3 || J.Control.Ilo(p) == 3 || J.Control.Ilo(p) == -2) {
      out(" => Perpendicular Displacement parameter and code: " + F(s2, 8, 2) + F(cod(J, 2, p), 8, 2));
      out(" => Parallel      Displacement parameter and code: " + F(s3, 8, 2) + F(cod(J, 3, p), 8, 2));
    } else {
      out(" => Displacement peak-shift parameter and code: " + F(s2, 8, 2) + F(cod(J, 2, p), 8, 2));
      out(" => Transparency peak-shift parameter and code: " + F(s3, 8, 2) + F(cod(J, 3, p), 8, 2));
    }
  }
}

// Fills column p of BK from the pattern's background file. A constant-step pattern takes a plain
// run of intensities, any other pattern one position and intensity per record. NPTS(p) must be set
// before the call, since it decides how much is read.
void Read_Background_File(job::Refinement_Job& J, int p) {
  Open_Run_File(J, 12, p, 1);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  std::string line;
  // The first record is read as a heading and its content is not used; a file without even that
  // record is reported as ended.
  if (file_units::read_line(Unit::Background, line) != file_units::IO_OK) {
    Close_Run_File(J, Unit::Background);
    Write_Message_Stop(J, " End of file *.BAC ", true);
  }
  // The number of points is held to the rows of BK, so a longer pattern cannot write past the
  // table.
  const int npts = std::min(J.Control.NPTS(p), J.Arrays.BK.ubound(1));
  if (J.Control.Constant_Step(p) == 1) {
    int k = 0;
    bool bad = false;
    // Values may be spread over the lines in any way. For 10 points and 8 values a line, the first
    // line fills points 1 to 8, the second 9 and 10, and its other six values are dropped.
    while (k < npts && !bad && file_units::read_line(Unit::Background, line) == file_units::IO_OK) {
      std::vector<double> v;
      bad = !numbers_of(line, v);  // a reading error ends the read; the values so far stay
      for (double x : v)
        if (k < npts) J.Arrays.BK(++k, p) = x;
    }
    // Only a file that ends too soon is reported here. After an unreadable line the read simply
    // ends, and the points not reached keep what BK held before.
    if (k < npts && !bad) {
      Close_Run_File(J, Unit::Background);
      Write_Message_Stop(J, " End of file *.BAC ", true);
    }
  } else {
    // Record k feeds point k; comment records are skipped; the storage ends at the points.
    int k = 0;
    while (k < npts && file_units::read_line(Unit::Background, line) == file_units::IO_OK) {
      if (!line.empty() && line[0] == '!') continue;
      std::vector<double> v;
      // A record without two readable numbers, a blank one included, ends the read with no
      // message; the remaining points are not written.
      if (!numbers_of(line, v) || v.size() < 2) break;
      // The second number is the intensity. The position in v[0] is not compared with the
      // pattern's own abscissa, so the records must be in the order of the points.
      J.Arrays.BK(++k, p) = v[1];
    }
  }
  Close_Run_File(J, Unit::Background);
}

// Reads up to ten extra background curves for pattern p into Bgr_Profiles and lists their
// coefficients. The table is allocated once, on the first call, for all patterns together, so the
// point and profile counts of every pattern must be known by then.
void Read_Additional_Backgrounds(job::Refinement_Job& J, int p) {
  const int nadd = std::clamp(J.Reader.Num_Bkg_Profiles(p), 0, 10);
  if (!J.Setup.Bgr_Profiles_Allocated) {
    // The table takes the largest counts found: patterns of 3000 points with 2 profiles and 5000
    // points with 1 profile give 5000 by 2 for each pattern.
    int points = 0, profiles = 0;
    for (int q = 1; q <= NPATT; ++q) {
      points = std::max(points, J.Control.NPTS(q));
      profiles = std::max(profiles, std::clamp(J.Reader.Num_Bkg_Profiles(q), 0, 10));
    }
    points = std::min(points, J.Run_Dimensions.MaxPOINT);
    J.Setup.Bgr_Profiles = ksx::Array<double, 3>(points, profiles, std::max(J.Control.Pattern_Count, 1));
    J.Setup.Bgr_Profiles_Allocated = true;
    J.Arrays.Allocated_Memory += static_cast<std::int64_t>(J.Setup.Bgr_Profiles.size()) * 4;
  }
  // A name given for the profile gets ".bac" added; otherwise it is built from the pattern's file
  // name, so "run" and profile 2 give "run_2.bac". The listing at the end calls this too and so
  // shows the names that were opened.
  auto file_name = [&](int j) {
    const std::string given = trimmed(J.Reader.Bkg_Profile_Codes(j, p));
    if (!given.empty()) return given + ".bac";
    return trimmed(J.Status.File_Names(p)) + "_" + std::to_string(j) + ".bac";
  };
  const int npts = std::min(J.Control.NPTS(p), J.Setup.Bgr_Profiles.ubound(1));
  for (int j = 1; j <= nadd && j <= J.Setup.Bgr_Profiles.ubound(2); ++j) {
    const std::string name = file_name(j);
    constexpr int unit = Unit::Dimensions;  // the unit of additional background files
    // The unit number is shared with other uses and may still be connected, so it is released
    // before each open.
    if (file_units::is_connected(unit)) file_units::close(unit);
    std::error_code ec;
    // The form with an error code does not throw, so a missing file, a directory or a failed query
    // all reach the same message as a failed open.
    if (!std::filesystem::is_regular_file(name, ec) ||
        Open_Input_Unit(J, unit, name) != file_units::IO_OK) {
      const std::string reason = Input_Failure_Text(J, name);
      Write_Message(J, " Error opening the file: " + name + reason);
      Write_Message_Stop(J, " Error opening additional background file: " + name + reason, true);
    }
    std::string line;
    // With Ins 10 the file has six heading lines and then one position and intensity per line,
    // matched to the points by order alone.
    if (J.Control.Ins(p) == 10) {
      for (int s = 0; s < 6; ++s) file_units::read_line(unit, line);
      for (int i = 1; i <= npts; ++i) {
        std::vector<double> v;
        // A bad or missing line costs only its own point, which is set to zero with a message. If
        // 5 points are wanted and the file holds 3, points 4 and 5 become 0.0.
        if (file_units::read_line(unit, line) != file_units::IO_OK || !numbers_of(line, v) || v.size() < 2) {
          Write_Message(J, " Read background has been nullified at point: " + I(i, 6));
          J.Setup.Bgr_Profiles(i, j, p) = 0.0;
          continue;
        }
        J.Setup.Bgr_Profiles(i, j, p) = v[1];
      }
    } else {
      // In the other layout one heading line is followed by a run of intensities with any number
      // per line.
      file_units::read_line(unit, line);
      int k = 0;
      bool ok = true;
      while (k < npts && ok && file_units::read_line(unit, line) == file_units::IO_OK) {
        std::vector<double> v;
        ok = numbers_of(line, v);
        for (double x : v)
          if (k < npts) J.Setup.Bgr_Profiles(++k, j, p) = x;
      }
      // Here the curve must be complete: too few values stop the run, whether the file ended or a
      // line could not be read. This is stricter than Read_Background_File, which accepts a curve
      // cut off by a reading error.
      if (k < npts) {
        file_units::close(unit);
        Write_Message(J, " Error reading background profile in the file: " + name);
        Write_Message_Stop(J, " Error reading background profile in the file: " + name, true);
      }
    }
    file_units::close(unit);
  }
  out("");
  out(" => Additional background profiles read : " + I(nadd, 2));
  out("    Coefficients of the linear combination and codes : ");
  std::string v, c;
  // The coefficient of profile j sits in slot 290 + j, so ten profiles use slots 291 to 300; the
  // clamp on nadd keeps the index within that range.
  for (int j = 1; j <= nadd; ++j) {
    v += F(val(J, 290 + j, p), 12, 4);
    c += F(cod(J, 290 + j, p), 12, 4);
  }
  out(v);
  out(c);
  out("");
  for (int j = 1; j <= nadd; ++j) out("    Background profile #" + I(j, 1) + " read from file: " + file_name(j));
  out(" ");
}

// Lists the settings of a pattern of integrated intensities, and also sets some of them: for a
// tabulated incident spectrum, from a file or from the control data, it derives Lambda_min,
// Lambda_max and Lambda_norm, and it loads the histogram file. Code that needs these values must
// run after it.
void Write_Integrated_Pattern(job::Refinement_Job& J, int p) {
  out("");
  out(" => Number of Integrated intensity files to be read: " + I(J.Control.Laue_Sets(p), 4));
  const auto& names = J.Control.Intensity_File_Names(p);
  for (int k = 1; k <= J.Control.Laue_Sets(p); ++k)
    out("      -> File #" + I(k, 4) + ":" +
        (k <= static_cast<int>(names.size()) ? trimmed(names[static_cast<std::size_t>(k - 1)]) : std::string()));
  out("");
  out(" => Calculated intensities to be generated in the sinTheta/Lambda range: " + F(J.Control.Thmin(p), 9, 5) +
      F(J.Control.Thmax(p), 9, 5) + " reciprocal angstroms");
  out(" => The width for indexing is Delta(sinTheta/Lambda): " + F(J.Control.Delta_SinTL(p), 9, 5) + " reciprocal angstroms");
  auto value_row = [&](int first) { return row(J, p, first, 6, 12, 5, false); };
  // Values 0, 1 and 2 select a constant, a polynomial and a file spectrum; any other value is
  // taken as the number of histogram points given in the control data.
  const int spect = J.Control.Inc_Spect(p);
  if (spect == 0) {
    out("");
    out(" => Incident spectrum assumed to be constant and equal to 1.0 for all wavelegths");
  } else if (spect == 1) {
    out("");
    out(" => Modelling of incident spectrum with exponential of Chebychev polynomials");
    out("           Lambda_min          Lambda_max         Lambda_norm  (in angstroms)");
    out(F(J.Control.Lambda_min(p), 20, 5) + F(J.Control.Lambda_max(p), 20, 5) + F(J.Control.Lambda_norm(p), 20, 5));
    out(" -> Chebychev coefficients and refinement codes:  ");
    // Ten rows of six cover slots 41 to 100. The histogram points of the last branch start at slot
    // 41 too, so the meaning of these slots depends on Inc_Spect.
    for (int first = 41; first <= 95; first += 6) {
      out(value_row(first));
      out(code_row(J, p, first, 6));
    }
  } else if (spect == 2) {
    const std::string name = trimmed(J.Control.Histogram_File_Name(p));
    // The whole file is held in memory first, because its number of lines is needed to size
    // Hist_Lambda before any row is stored.
    std::vector<std::string> lines;
    {
      constexpr int unit = Unit::Background;
      if (file_units::is_connected(unit)) file_units::close(unit);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(name, ec) ||
          Open_Input_Unit(J, unit, name) != file_units::IO_OK) {
        const std::string reason = Input_Failure_Text(J, name);
        Write_Message(J, " => The histogram file of the incident spectrum cannot be opened: " + name + reason);
        Write_Message_Stop(J, " Error opening the histogram file: " + name + reason, true);
      }
      for (std::string l; file_units::read_line(unit, l) == file_units::IO_OK;) lines.push_back(l);
      file_units::close(unit);
    }
    // The table is allocated by the first pattern that gets here, with one row per line of its
    // file, comment lines included; for later patterns room limits the rows to that size.
    if (J.Setup.Hist_Lambda.empty())
      J.Setup.Hist_Lambda = ksx::Array<double, 2>(std::max<int>(static_cast<int>(lines.size()), 1), std::max(J.Control.Pattern_Count, 1));
    int k = 0;
    const int room = std::min(J.Setup.Hist_Lambda.ubound(1), J.Arrays.BK.ubound(1));
    for (const std::string& l : lines) {
      // Comment and title lines are passed over before k is raised, so they take up no row.
      if (l.rfind("!", 0) == 0 || l.rfind("XY", 0) == 0 || l.rfind("TIT", 0) == 0) continue;
      if (k >= room) break;  // the table is not written beyond its rows
      ++k;
      std::vector<double> v;
      if (numbers_of(l, v) && v.size() >= 2) {
        J.Setup.Hist_Lambda(k, p) = v[0];
        // For such a pattern column p of BK holds the flux of the incident spectrum at the
        // wavelength in the same row of Hist_Lambda.
        J.Arrays.BK(k, p) = v[1];
      }
    }
    J.Setup.Hist_Count(p) = k;
    // The limits come from the first and last rows and nothing sorts them, so the file must list
    // its wavelengths in rising order. Rows from 0.8 to 2.6 give a norm of 1.7. With no rows the
    // earlier limits stay.
    if (k >= 1) {
      J.Control.Lambda_min(p) = J.Setup.Hist_Lambda(1, p);
      J.Control.Lambda_max(p) = J.Setup.Hist_Lambda(k, p);
      J.Control.Lambda_norm(p) = (J.Control.Lambda_min(p) + J.Control.Lambda_max(p)) / 2.0;
    }
    out("");
    out(" => Modelling of incident spectrum with FIXED Histogram");
    out("    The histogram is stored in file: " + name);
    out("    It contains " + I(k, 5) + " points between Lambda_min =" + F(J.Control.Lambda_min(p), 10, 5) +
        " and lambda_max =" + F(J.Control.Lambda_max(p), 10, 5) + " angstroms");
  } else {
    // The wavelengths are held in the background positions and the fluxes in slots 41 to 300:
    // a longer histogram would be read beyond both.
    const int n = std::clamp(spect, 0, std::min(Max_Background_Points, NGL - 40));
    out("");
    out("=> Histogram coefficients for interpolating the incident spectrum ");
    out("    Wavelength       Flux             Code ");
    for (int k = 1; k <= n; ++k)
      out(F(J.Control.Bkg_Pos(k, p), 15, 5) + F(val(J, 40 + k, p), 15, 5) + F(cod(J, 40 + k, p), 15, 2));
    // A negative Inc_Spect is clamped to 0 points: only the headings are printed and the
    // wavelength limits stay as they were.
    if (n >= 1) {
      J.Control.Lambda_min(p) = J.Control.Bkg_Pos(1, p);
      J.Control.Lambda_max(p) = J.Control.Bkg_Pos(n, p);
      J.Control.Lambda_norm(p) = (J.Control.Lambda_min(p) + J.Control.Lambda_max(p)) / 2.0;
    }
  }
  // Both absorption models start at slot 13 but read it differently. Model 1 uses 13 to 16 for A
  // to D, 17 to 28 for the horizontal and 29 to 40 for the vertical variable; model 2 uses only 13
  // to 18. Other values print nothing.
  switch (J.Control.Abs_Model(p)) {
    case 0:
      out("");
      out(" => No absorption correction (Transmission factor A=1)");
      break;
    case 1:
      out("!");
      out(" => Coefficients for modelling the absorption correction");
      out(" -> A, B, C, D coefficients (exponential) and codes");
      out(row(J, p, 13, 4, 12, 5, false));
      out(code_row(J, p, 13, 4));
      out(" -> Absorption Chebychev coefficients for horizontal variable ");
      for (int first : {17, 23}) {
        out(value_row(first));
        out(code_row(J, p, first, 6));
      }
      out(" -> Absorption Chebychev coefficients for vertical variable ");
      for (int first : {29, 35}) {
        out(value_row(first));
        out(code_row(J, p, first, 6));
      }
      out(" ");
      break;
    case 2:
      out("");
      out(" =>  Absorption Coefficients for pseudo-spherical correction ");
      out(value_row(13));
      out(code_row(J, p, 13, 6));
      break;
    default:
      break;
  }
  // The efficiency coefficients take slots 1 to 12, the same low slots that hold peak shifts or
  // conversion coefficients in a profile pattern. A value other than 0 or 1 prints nothing.
  if (J.Control.Det_Eff(p) == 0) {
    out("");
    out(" => No Efficiency correction (just use 1/cos(Nu))");
  } else if (J.Control.Det_Eff(p) == 1) {
    out("");
    out(" => Detector Efficiency correction coefficients and codes");
    // For Job 0 or 2 slot 1 is not an efficiency term but the polarisation, and the extra line
    // tells the reader of the listing so.
    if (J.Control.Job(p) == 0 || J.Control.Job(p) == 2) out(" -> The First coefficient is the synchrotron polarisation: rho ");
    for (int first : {1, 7}) {
      out(value_row(first));
      out(code_row(J, p, first, 6));
    }
  }
}

}  // namespace tavrel::setup
