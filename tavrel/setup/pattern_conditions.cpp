// Run header, pattern conditions, run options and the pattern blocks of the set-up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/reader/reader_data.h"
#include "tavrel/structure_factors/scattering_tables.h"
#include "text/ksx_string_utilities.h"
#include "tavrel/run_state.h"
#include "tavrel/reflections/reflection_lists.h"
#include "tavrel/setup/setup_data.h"
#include "tavrel/setup/setup_stages.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace tavrel {

// Resets the set-up state of a job, then writes the run's conditions to the listing and summary
// while completing the control data from what it finds. Correction, profile and observed data are
// read on the way, so the text writers also change state: cycle count, refinement codes,
// wavelengths, scattering tables and point grid. The job object passed to the functions carries
// everything between them. Init_Setup_Data has to come first because it clears results that later
// stages store. Write_Pattern_Conditions has to precede Write_Background_And_Regions and
// Prepare_Background, which both read the Bgr_File_Flag it sets.
void Init_Setup_Data(job::Refinement_Job& J) {
  for (auto* a : {&J.Setup.Xray_Flag, &J.Setup.Bgr_File_Flag, &J.Setup.Anom_Index, &J.Setup.Cor_Count, &J.Setup.Cor_Kind, &J.Setup.Cor_Mode})
    a->fill(0);
  J.Setup.Cor_Position.fill(0.0);
  J.Setup.Cor_Value.fill(0.0);
  J.Setup.Job_Text.clear();
  J.Setup.Pattern_UVW.fill(0.0);
  J.Setup.Pattern_XY.fill(0.0);
  J.Setup.Pattern_Metric.fill({});
  J.Setup.Occ_Scale.fill(0.0);
  J.Setup.Phase_Cell_Volume.fill(0.0);
  for (auto* a : {&J.Setup.Zero_Multiplier_Shifts, &J.Setup.Refined_Atom_Params, &J.Setup.Phase_Calc_Mode}) a->fill(0);
  J.Setup.Phase_Cr_Orth.fill({});
  J.Setup.Phase_Orth_Cr.fill({});
  J.Setup.Phase_Orth_Cr_T.fill({});
  J.Setup.Vector_Used.fill(0);
  J.Setup.KmK_Flag.fill(0);
  J.Setup.Occ_Ratio.fill(0.0);
  J.Setup.Bonding_Radius.fill(0.0);
  J.Setup.Num_Prof_Read = false;
  J.Setup.Num_Prof_Points = J.Setup.Num_Prof_Columns = 0;
  J.Setup.Num_Prof_Column_Par.fill(0.0);
  J.Setup.Num_Prof_X.fill(0.0);
  J.Setup.Num_Prof_Value.fill(0.0);
  J.Setup.Num_Prof_Second.fill(0.0);
  J.Setup.Bgr_Profiles = {};
  J.Setup.Bgr_Profiles_Allocated = false;
  J.Setup.Hist_Lambda = {};
  J.Setup.Hist_Count.fill(0);
  // The unit may still be connected from earlier use; the test limits the close to that case.
  if (file_units::is_connected(Mdom_Unit)) file_units::close(Mdom_Unit);
}

namespace setup {

using fixfmt::F;
using fixfmt::I;
using fixfmt::trimmed;

// The lines of the set-up are written as they are made, the blanks of their quoted texts and
// fields included.
void out(std::string_view line) { file_units::write_line(Unit::Listing, line); }
void sum(std::string_view line) { file_units::write_line(Unit::Summary, line); }
void both(std::string_view line) {
  out(line);
  sum(line);
}

// Drops a leading COMM keyword and the blanks after it: "COMM Sample A" gives "Sample A". A title
// shorter than four characters can't match and comes back trimmed.
std::string title_text(job::Refinement_Job& J) {
  const std::string t = trimmed(J.Control.Title);
  if (t.compare(0, 4, "COMM") == 0) return trimmed(t.substr(4));
  return t;
}

// True for the codes 2, -2, 3, -3 and -4. Code 4 is left out on purpose: Write_Pattern_Block reads
// observed data for it, while -4 gets a generated grid.
bool calculated_pattern(job::Refinement_Job& J, int p) {
  return std::abs(J.Control.Job(p)) == 2 || std::abs(J.Control.Job(p)) == 3 || J.Control.Job(p) == -4;
}

// Int equal to 0 means point-by-point profile data; other values mean integrated intensities, for
// which the profile texts and options are skipped.
bool profile_pattern(job::Refinement_Job& J, int p) { return J.Control.Int(p) == 0; }

void Write_Data_File_Lines(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    std::string name = trimmed(J.Status.File_Names(p)) + trimmed(J.Status.Data_Ext(p));
    // With neither a file name nor an extension, a single blank stands in for the name.
    if (name.empty()) name = " ";
    // Composed in a 132-character record: the contribution from column 40 on (over the end of a
    // longer name), and the record written whole, its closing blanks included.
    std::string line = fixfmt::pad(" => DAT file code: " + name, 132);
    // Index 39 is column 40. The heading takes 19 characters, so 20 remain for the name and a
    // longer one is overwritten from its 21st character. The replacement also drops the rest of
    // the record, which is why the next line pads it to 132 again.
    line.replace(39, std::string::npos, " -> Relative contribution:" + F(J.Control.W_PAT(p), 7, 4));
    both(fixfmt::pad(line, 132));
  }
}

namespace {

// Iwg picks the text, and for the codes 1 to 3 the wording also depends on whether the pattern is
// a profile or integrated intensities. Any other code is reported as conventional weights.
void weighting_scheme(job::Refinement_Job& J, int p) {
  const bool profile = profile_pattern(J, p);
  const std::string wght = fixfmt::pad("    WGHT", 36);
  // A pattern beyond the end of WGHT takes the coefficients of a default record, so that the array
  // isn't indexed outside its size.
  const auto c = static_cast<int>(J.Arrays.WGHT.size()) >= p ? J.Arrays.WGHT(p).Coeff : Wght_Record{}.Coeff;
  switch (J.Control.Iwg(p)) {
    case 1:
      out(profile ? " => Maximum Likelihood weighting scheme ( w=1/(calculated variance) )"
                  : " => Same weights for all reflections will be applied, using average variance");
      break;
    case 2:
      out(profile ? " => Unit weights will be applied"
                  : " => Modified weights: w(H)=1.0/(Variance(GobsH)+0.2*(GobsH+2GcalH)/3)");
      break;
    case 3:
      if (profile) {
        out(" => SHELX-like weights: w = 1 / [ variance(yobs) + (a*P)^2 + b*P + d ]");
        out("    with P = f*max(0,yobs)+(1-f)*ycal");
        out("");
        out("    User=gigen weighting coefficients:   a        b        d        f");
        // The six coefficients are stored in the order a, b, c, d, e, f. The profile formula has
        // no c or e term, so indices 2 and 4 are left out to match the four column heads.
        out(wght + F(c[0], 9, 4) + F(c[1], 9, 4) + F(c[3], 9, 4) + F(c[5], 9, 4));
      } else {
        out(" => SHELX-like weights: w = q / [ variance(Fo^2) + (a*P)^2 + b*P + d + "
            "e*sin(theta)/Lambda ]");
        out("    with P = f*max(0,Fo^2)+(1-f)*Fc^2");
        out("    q=exp[c*(sin(theta)/lambda)^2] if c is positive");
        out("    q=1-exp[c*(sin(theta)/lambda)^2] if c is negative");
        out("");
        out("    User=gigen weighting coefficients:   a        b        c        d        e"
            "        f");
        std::string l = wght;
        for (double v : c) l += F(v, 9, 4);
        out(l);
      }
      break;
    default:
      out(" => Conventional weights: w=1.0/Variance(yobs)");
  }
}

}  // namespace

// Loads the pattern's correction file in one of two layouts chosen by Cor: 1 is a plain list of
// position and value pairs, 2 has a header of three numbers followed by the entries. Only layout 1
// is copied to the reflections' correction table at the end.
void Read_Correction_File(job::Refinement_Job& J, int p) {
  Open_Run_File(J, 21, p, 1);
  if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
  std::string line;
  const std::string name = file_units::name_of(Unit::Cor);
  int line_no = 0;
  // Counts successful reads only, so line_no is the number of the record last read, title
  // included, and can be quoted in the error message.
  auto next = [&](std::string& l) {
    const bool ok = file_units::read_line(Unit::Cor, l) == file_units::IO_OK;
    if (ok) ++line_no;
    return ok;
  };
  // Free-format numbers of the records after the first, read as one stream.
  auto numbers = [&](std::size_t wanted, std::vector<double>& v) {
    // Records are taken whole until enough numbers are held, so a group may span several lines and
    // the vector may end up longer than asked. The surplus is not carried to the next call: a
    // request for 2 on a line of 4 numbers loses the last two. At the end of the file the vector
    // stays short, which callers must check.
    while (v.size() < wanted && next(line)) {
      std::size_t pos = 0;
      while (pos < line.size()) {
        const std::size_t b = line.find_first_not_of(" \t,", pos);
        if (b == std::string::npos) break;
        const std::size_t e = line.find_first_of(" \t,", b);
        const std::string w = line.substr(b, e == std::string::npos ? std::string::npos : e - b);
        // The whole word has to be a number; a word such as "1.5x" ends the run instead of being
        // read in part.
        const std::optional<double> x = number_words::whole_real(w);
        if (!x) {
          Close_Run_File(J, Unit::Cor);
          Write_Message(J, " => Error reading the intensity-correction file " + name + " at line " +
                        std::to_string(line_no));
          Write_Message_Stop(J, " Error reading the file *.cor", true);
        }
        v.push_back(*x);
        pos = e == std::string::npos ? line.size() : e;
      }
    }
  };
  next(line);  // the first record is a title
  // Starts from zero so that an empty file, or a Cor_Kind other than 1 or 2, leaves no corrections
  // in force.
  J.Setup.Cor_Count(p) = 0;
  if (J.Control.Cor(p) == 1) {
    for (int k = 1; k <= Max_Cor_Entries; ++k) {
      std::vector<double> v;
      numbers(2, v);
      // An incomplete last pair is dropped, and Cor_Count keeps the number of complete pairs
      // before it.
      if (v.size() < 2) break;
      J.Setup.Cor_Position(k, p) = v[0];
      J.Setup.Cor_Value(k, p) = v[1];
      J.Setup.Cor_Count(p) = k;
    }
  } else if (J.Control.Cor(p) == 2) {
    std::vector<double> head;
    numbers(3, head);
    if (head.size() < 3) {
      Close_Run_File(J, Unit::Cor);
      Write_Message(J, " => The intensity-correction file " + name + " has no header of three numbers");
      Write_Message_Stop(J, " Error reading the file *.cor", true);
    }
    // The header is read as reals and cut towards zero, so 2.0 and 2.7 both give 2.
    J.Setup.Cor_Kind(p) = static_cast<int>(head[0]);
    J.Setup.Cor_Mode(p) = static_cast<int>(head[1]);
    int n = static_cast<int>(head[2]);
    // The table holds 150 entries: a longer list is cut to them, with a note.
    if (n > Max_Cor_Entries) {
      Write_Message(J, " => Only the first 150 corrections of the file *.cor are used");
      n = Max_Cor_Entries;
    }
    // A negative count must not reach the casts to std::size_t below, where it would become a huge
    // request.
    if (n < 0) n = 0;
    std::vector<double> v;
    // Kind 1 lists values alone; Cor_Position is not set from the file.
    if (J.Setup.Cor_Kind(p) == 1) {
      numbers(static_cast<std::size_t>(n), v);
      for (std::size_t k = 0; k < v.size() && k < static_cast<std::size_t>(n); ++k)
        J.Setup.Cor_Value(static_cast<int>(k) + 1, p) = v[k];
      J.Setup.Cor_Count(p) = std::min<int>(n, static_cast<int>(v.size()));
    } else if (J.Setup.Cor_Kind(p) == 2) {
      numbers(2 * static_cast<std::size_t>(n), v);
      // Counts complete pairs only: 4 announced entries but 7 numbers in the file give 3 pairs.
      const int pairs = std::min<int>(n, static_cast<int>(v.size() / 2));
      for (int k = 1; k <= pairs; ++k) {
        // Here the value comes before the position, the reverse of layout 1: "1.05 20.0" is a
        // value of 1.05 at position 20.0.
        J.Setup.Cor_Value(k, p) = v[2 * (k - 1)];
        J.Setup.Cor_Position(k, p) = v[2 * (k - 1) + 1];
      }
      J.Setup.Cor_Count(p) = pairs;
    }
  }
  Close_Run_File(J, Unit::Cor);
  // The table of points is the correction that the reflections' intensity factors apply.
  if (J.Control.Cor(p) == 1) {
    Intensity_Corr_Type& t = J.Reflections.Intensity_Corr_Data(p);
    // Clearing the record first keeps points of an earlier, longer table from surviving beyond N.
    t = Intensity_Corr_Type{};
    // N is also held to the size of the record's own arrays, which needn't equal that of the
    // set-up table.
    t.N = std::min(J.Setup.Cor_Count(p), static_cast<int>(t.Xc.size()));
    for (int k = 1; k <= t.N; ++k) {
      t.Xc[static_cast<std::size_t>(k - 1)] = J.Setup.Cor_Position(k, p);
      t.Yc[static_cast<std::size_t>(k - 1)] = J.Setup.Cor_Value(k, p);
    }
  }
}

// The input files come first, so a bad one can stop the run before this pattern's heading is
// written. Non-powder jobs leave after the general texts, and integrated-intensity patterns leave
// after the weighting scheme.
void Write_Pattern_Conditions(job::Refinement_Job& J, int p) {
  if (J.Control.Npr(p) == Npr_Numerical) Read_Numerical_Profile(J, p);
  if (J.Control.Cor(p) != 0) Read_Correction_File(J, p);
  // Set when Nba is 1 with a positive sign, or 2 or 3 with a negative one. With the flag set, the
  // background slots are not treated as heights at given positions.
  J.Setup.Bgr_File_Flag(p) =
      (J.Control.Nba(p) == 1 && J.Control.Nba_Sign(p) > 0) || ((J.Control.Nba(p) == 2 || J.Control.Nba(p) == 3) && J.Control.Nba_Sign(p) < 0);
  both("");
  both(" ==> CONDITIONS OF THIS RUN FOR PATTERN No.:" + I(p, 3));
  both("");
  if (J.Control.Job(p) == 0) {
    J.Setup.Xray_Flag(p) = 1;
    J.Setup.Job_Text = (J.Control.Cry != Cry_Powder_Refinement || J.Control.Int(p) != 0)
                   ? " => Refinement/Calculation of X-ray integrated intensity data (Laue or "
                     "Monochromatic)"
                   : " => Global Refinement of X-ray powder diffraction data";
    both(fixfmt::pad(J.Setup.Job_Text, Job_Text_Length));  // the whole field
    if (J.Control.Uni(p) == 2) both(" => Energy Dispersive X-ray data");
  }
  Write_Job_Kind(J, p);
  if (J.Control.Cor(p) != 0) both(" => Intensities corrections in file *.cor");
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  Write_Calculation_Texts(J, p);
  out(" => Title:" + title_text(J));
  out("");
  out(" => Number of phases: " + I(J.Control.Nph, 4));
  out(" => Number of excluded regions: " + I(J.Control.Nex(p), 4));
  out(" => Number of scattering factors supplied: " + I(std::abs(J.Control.Nsc(p)), 4));
  Write_Orientation_Model(J, p);
  weighting_scheme(J, p);
  if (J.Control.Int(p) != 0) return;
  out(" => Asymmetry correction as in J.Appl.Cryst. 26,128(1993)");
  Write_Background_Kind(J, p);
  both(" => The " + I(J.Control.Npr(p), 4) + "th default profile function was selected");
  Write_Profile_Description(J, p);
}

// Works in two passes over the patterns, with the job-wide options between them, so that the
// general output options stand together before the data format and instrument lines.
void Write_Output_Options(job::Refinement_Job& J) {
  const int npatt = J.Control.Pattern_Count;
  if (J.Control.Cry == Cry_Powder_Refinement)
    for (int p = 1; p <= npatt; ++p) {
      if (!profile_pattern(J, p)) continue;
      if (J.Control.Ipr(p) != 0) out(" => Output Obs and Calc intensities on last cycle");
      Write_Plot_Option(J, p);
      if (J.Control.Prf(p) != 0) out(" => Generate file *.PRF for plot");
      if (J.Control.Ioc(p) != 0) out(" => Output Integrated Intensities");
      if (J.Control.Ls1(p) != 0) out(" => Print reflection list");
    }
  // A correlation matrix needs at least two refined parameters.
  if (J.Control.Mat != Mat_No_Output && J.Control.Refined_Count > 1) out(" => Output Correlation Matrix");
  if (J.Control.Pcr != 0) out(" => Generate new input file *.PCR");
  if (J.Control.Cry != Cry_Powder_Refinement) return;
  for (int p = 1; p <= npatt; ++p) {
    if (!profile_pattern(J, p)) continue;
    if (J.Control.Ins(p) == 0) {
      both("");
      both(" => Data supplied in free format for pattern:" + I(p, 3));
    } else if (!Write_Data_Format(J, p)) {
      sum(" => Invalid instr parameter for pattern:" + I(p, 3));
    }
    // With a single phase there is nothing to merge, so the option itself is switched off, not
    // just its message.
    if (J.Control.Nph == 1)
      J.Control.Ls3(p) = 0;
    else if (J.Control.Ls3(p) != 0)
      out(" => Print merged reflection list");
    Write_Pattern_Options(J, p);
    if (J.Control.Uni(p) <= 0)
      Write_Instrument_Lines(J, p);
    else
      both(" => Absorption correction type:" + I(J.Control.Iabscor(p), 2));
    both(" => Base of peaks: 2.0*HW*" + F(J.Control.Wdt(p), 8, 2));
  }
}

// One calculated pattern, or a job kind from Cry_Global_Search upwards, is enough to cut the
// entire job to one cycle, whatever NCY was given. This has to precede the line that reports the
// number of cycles.
void Write_Cycle_Settings(job::Refinement_Job& J) {
  for (int p = 1; p <= J.Control.Pattern_Count; ++p)
    if (std::abs(J.Control.Job(p)) == 2 || std::abs(J.Control.Job(p)) == 3 || J.Control.Job(p) == -4 || J.Control.Cry >= Cry_Global_Search) J.Control.NCY = 1;
  out("");
  out(" => Number of cycles: " + I(J.Control.NCY, 4));
  out(" => Relaxation factors ==>    for coordinates: " + F(J.Control.R_at, 5, 2));
  out(" => for anisotropic temperature factors: " + F(J.Control.R_an, 5, 2));
  if (J.Control.Cry == Cry_Powder_Refinement) {
    out(" => for halfwidth/strain/size parameters: " + F(J.Control.R_pr, 5, 2));
    out(" => for lattice constants and propagation vectors: " + F(J.Control.R_gl, 5, 2));
  }
  if (std::abs(J.Control.Cry) < Cry_Global_Search) out(" => EPS-value for convergence: " + F(J.Control.Eps, 6, 1));
}

namespace {

// Background kinds given as positions with heights (linear interpolation or splines).
bool point_background(job::Refinement_Job& J, int p) {
  // A background from a file has no point heights in the slots, whatever its Nba.
  if (J.Setup.Bgr_File_Flag(p) != 0) return false;
  // With a positive sign two points suffice. With a negative sign the values 1 to 5 select other
  // background kinds, so points begin at 6.
  return (J.Control.Nba_Sign(p) > 0 && J.Control.Nba(p) >= 2) || (J.Control.Nba_Sign(p) < 0 && J.Control.Nba(p) >= 6);
}

// A code counts as refined when its size exceeds 0.001; the absolute value is needed because codes
// can be negative.
bool heights_refined(job::Refinement_Job& J, int p) {
  const int n = std::min(J.Control.Nba(p), Max_Background_Points);
  for (int k = 1; k <= n; ++k)
    if (std::fabs(J.Control.Pattern_Params.Code(Slot_Background + k, p)) > 0.001) return true;
  return false;
}

// Closes each block of twenty rows and the list itself: 45 rows get a blank line after 20, 40 and
// 45, and 40 rows get just one at the end.
void blank_every_twenty(int k, int n) {
  if (k % 20 == 0 || k == n) out("");
}

}  // namespace

void Write_Background_And_Regions(job::Refinement_Job& J, int p) {
  // Nba may exceed the tables, so the loops below run to the smaller of the two.
  const int n = std::min(J.Control.Nba(p), Max_Background_Points);
  if (J.Control.Nba(p) >= 6 && J.Setup.Bgr_File_Flag(p) == 0) {
    out(" => Background ==> ");
    out("    Position   Intensity");
    for (int k = 1; k <= n; ++k) {
      out(F(J.Control.Bkg_Pos(k, p), 12, 2) + F(J.Control.Pattern_Params.Value(Slot_Background + k, p), 12, 2) +
          F(J.Control.Pattern_Params.Code(Slot_Background + k, p), 12, 2));
      blank_every_twenty(k, n);
    }
    out(" ");
  }
  const int nex = std::min(J.Control.Nex(p), Max_Excluded);
  if (nex <= 0) return;
  // Only heights of a point background are fixed inside excluded regions: for the analytic
  // kinds the same slots hold coefficients, which have no positions (0), and a region from 0 on
  // would fix them all.
  if (point_background(J, p) && heights_refined(J, p)) {
    for (int r = 1; r <= nex; ++r)
      for (int k = 1; k <= n; ++k) {
        const double x = J.Control.Bkg_Pos(k, p);
        // Both limits belong to the region, so a background point lying exactly on an edge is
        // fixed too.
        if (J.Control.LowT(r, p) <= x && x <= J.Control.HighT(r, p)) {
          // A zero code takes the height out of the refinement, while its value stays and still
          // shapes the background.
          J.Control.Pattern_Params.Code(Slot_Background + k, p) = 0.0;
          out(" => Background height fixed to" + F(J.Control.Pattern_Params.Value(Slot_Background + k, p), 12, 2) +
              " at point (in excluded region): " + F(x, 12, 2));
        }
      }
  }
  out("");
  out(" => Excluded regions for Pattern#" + I(p, 3));
  out("    From     to");
  for (int r = 1; r <= nex; ++r) {
    out(F(J.Control.LowT(r, p), 12, 4) + F(J.Control.HighT(r, p), 12, 4));
    blank_every_twenty(r, nex);
  }
}

// The factors are species 1..n of the pattern's scattering tables, entered when the control file
// was read; the changes made here (lower-case codes, checked coefficients, no f', f'' for
// electrons, no coefficients for neutrons) are made there, and in the reader's entries that the
// updated control file is written from.
void Write_Scattering_Factors(job::Refinement_Job& J, int p) {
  // The sign of Nsc tells the form of the tables (negative for interpolation tables), so the
  // number of species is its absolute value.
  const int n = std::min(std::abs(J.Control.Nsc(p)), Max_Scatt_Entries);
  const bool neutron = std::abs(J.Control.Job(p)) == 1 || std::abs(J.Control.Job(p)) == 3;
  auto& S = J.Structure;
  int kinds = 0;
  for (int k = 1; k <= n; ++k) {
    Scatt_Factor_Entry& e = J.Reader.Scatt_Entries(k, p);
    // The name is held twice, in the reader's entry and in the species table; both are changed
    // together so that they stay equal.
    if (!neutron && e.Kind == 0) {
      KSX_String_Utilities::lcase(e.Name);
      KSX_String_Utilities::lcase(S.Species_Code(k, p));
    }
    if (e.Kind == 2) Check_Scattering_Coeffs(J, k, p);
    // The sum serves only as a test for an entry of non-zero kind. Such an entry sends even a
    // neutron pattern to the branch that lists form factors and keeps its coefficients.
    kinds += e.Kind;
  }
  auto name = [&](int k) { return fixfmt::pad(S.Species_Code(k, p), 4); };
  // Reads the tables when called, so the electron branch below must clear the dispersion terms
  // before the listing for zeros to be printed.
  auto dispersion = [&](int k) { return name(k) + " Dfp=" + F(S.Dfp(k, p), 10, 6) + " Dfpp=" + F(S.Dfpp(k, p), 10, 6); };
  if (J.Control.Job(p) == 0 || J.Control.Job(p) == 2 || std::abs(J.Control.Job(p)) == 4 || kinds > 0) {
    out(" => Scattering factors ==>");
    if (J.Control.Nsc(p) < 0) {
      out("");
      out("     *(Tables for Linear Interpolation)*");
      out("");
      for (int k = 1; k <= n; ++k) {
        out(" => For " + dispersion(k));
        out(" =>  R*=1000/d       F(R*)   ");
        out("");
        for (int i = 1; i <= S.Form_Points(k, p); ++i)
          out("    " + F(S.Form_S(i, k, p), 10, 5) + "    " + F(S.Form_Values(i, k, p), 10, 5));
        out(" ");
      }
      return;
    }
    if (std::abs(J.Control.Job(p)) == 4) {
      out(" => Electron diffraction, scattering factors calculated using the Mott formula fe=(Z-fx(s))/s^2");
      out("    The coefficients below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
      for (int k = 1; k <= n; ++k) {
        // Cleared in both places: the calculation uses the species table, and the updated control
        // file takes the reader's entry.
        J.Reader.Scatt_Entries(k, p).A = J.Reader.Scatt_Entries(k, p).B = 0.0;
        S.Dfp(k, p) = S.Dfpp(k, p) = 0.0;
      }
    }
    for (int k = 1; k <= n; ++k) {
      out(" -> For " + dispersion(k));
      std::string l = "    Coefficients: ";
      for (int c = 1; c <= 9; ++c) l += F(S.Form_Values(c, k, p), 10, 6);
      out(l);
    }
  } else {
    out(" => Scattering lengths (real & imaginary parts) ==>");
    for (int k = 1; k <= n; ++k) out("    For " + name(k) + " " + F(S.Dfp(k, p), 10, 6) + F(S.Dfpp(k, p), 10, 6));
    for (int k = 1; k <= n; ++k)
      for (int c = 1; c <= 9; ++c) {
        // The reader's array counts from 0 and the species table from 1, hence the shift. This
        // clearing is reached only when no entry has a positive kind total.
        J.Reader.Scatt_Entries(k, p).F[static_cast<std::size_t>(c - 1)] = 0.0;
        S.Form_Values(c, k, p) = 0.0;
      }
  }
}

// Ends with the pattern's abscissae and number of points settled, either read from its data or
// generated from limits and step. Integrated data (Uni equal to 10) go to their own routine and
// return early, with none of the grid work below.
void Write_Pattern_Block(job::Refinement_Job& J, int p) {
  out("");
  out(" =>--------------------------->");
  out(" =>------->  PATTERN number:" + I(p, 3));
  out(" =>--------------------------->");
  if (J.Control.Uni(p) == 10) {
    Write_Integrated_Pattern(J, p);
    return;
  }
  out(" => Global parameters and codes ==>");
  out(" => Zero-point: " + F(J.Control.Pattern_Params.Value(Slot_Zero, p), 10, 4) +
      F(J.Control.Pattern_Params.Code(Slot_Zero, p), 10, 4));
  const double lam = J.Control.Pattern_Params.Value(Slot_Lambda, p);
  const double lam_code = J.Control.Pattern_Params.Code(Slot_Lambda, p);
  // A refined wavelength moves both lines and keeps their ratio: both set to it would put the
  // second line of a doublet on the first, a wrong pattern. A negative code (a negative
  // multiplier) refines too, and would else leave the lines at their start values.
  if (std::fabs(lam_code) > 0.5 && lam > 0.01 && J.Control.Uni(p) == 0) {
    // Lambda2 has to be computed before Lambda1 is overwritten, since it needs the old ratio. With
    // lines at 1.5 and 1.8 and a new wavelength of 1.0, the second becomes 1.2.
    if (J.Control.Lambda1(p) > 0.0) J.Control.Lambda2(p) = lam * J.Control.Lambda2(p) / J.Control.Lambda1(p);
    else J.Control.Lambda2(p) = lam;
    J.Control.Lambda1(p) = lam;
    sum(" => Wavelength is refined");
    out(" => Refined Wavelength: " + F(lam, 9, 6) + F(lam_code, 8, 2));
  }
  Write_Pattern_Coefficients(J, p);
  const int max_point = J.Run_Dimensions.MaxPOINT;
  // Codes -1, 0, 1 and 4 have measured data to read; the others get an evenly spaced grid.
  if (std::abs(J.Control.Job(p)) <= 1 || J.Control.Job(p) == 4) {
    Read_Observed_Pattern(J, p);
  } else {
    // The grid is sized and checked before anything is written into the point arrays.
    J.Control.Constant_Step(p) = 1;
    // Written as a negated comparison so that a step that is not a number is refused along with
    // zero and negative ones.
    if (!(J.Control.Step(p) > 0.0)) Write_Message_Stop(J, " The step of a calculated pattern must be positive", true);
    // Of the 1.5, one counts the starting point and the half absorbs rounding in the quotient.
    // From 10 to 20 in steps of 0.1 the quotient is about 100, which gives 101 points even if it
    // comes out as 99.9999.
    const double n = std::floor((J.Control.Thmax(p) - J.Control.Thmin(p)) / J.Control.Step(p) + 1.5);
    // Converting a double beyond the range of int is undefined, so a huge count is capped first;
    // the cap is still a large number for the size test below.
    J.Control.NPTS(p) = n > 2.0e9 ? 2000000000 : static_cast<int>(n);
    // A grid that doesn't fit is left unwritten and the run is stopped just below. Each abscissa
    // is computed from Thmin, not from its neighbour, so rounding errors don't add up.
    if (J.Control.NPTS(p) <= max_point)
      for (int j = 1; j <= J.Control.NPTS(p); ++j) J.Arrays.TXV(j, p) = J.Control.Thmin(p) + (j - 1) * J.Control.Step(p);
  }
  // Applies to read and generated patterns alike, so it stands after both branches.
  if (J.Control.NPTS(p) > max_point) {
    out(" => Program can handle only" + I(max_point, 5) + " points");
    out("     " + I(J.Control.NPTS(p), 5) + " points were input");
    Write_Message(J, " Too many data points NPTS>MaxPOINT!");
    Write_Message_Stop(J, " Too many data points ", true);
  }
  // Needs the final NPTS. The check looks for the first power of two not below 2*(NPTS + window)
  // and stops the run if that exceeds MaxPOINT: 3000 points with a window of 50 need 6100, hence
  // 8192.
  if (J.Control.Nba(p) == 2 && J.Control.Nba_Sign(p) < 0) Check_Fourier_Grid(J, p);
}

// Gives each pattern the index, 1 to 4, of the first tabulated wavelength below Lambda1 + 0.1.
// Patterns whose job code uses no such index keep 0.
void Set_Anomalous_Index(job::Refinement_Job& J) {
  // Must stay in descending order, because the search stops at the first entry that passes.
  constexpr double T[4] = {2.28962, 1.93597, 1.54051, 0.70926};
  for (int p = 1; p <= J.Control.Pattern_Count; ++p) {
    J.Setup.Anom_Index(p) = 0;
    if (!(J.Control.Job(p) == 0 || J.Control.Job(p) == 2 || std::abs(J.Control.Job(p)) == 4)) continue;
    const double lambda = J.Control.Lambda1(p);
    // The value 5 remains when no entry passes. A Lambda1 of 0.5 gives a limit of 0.6, below the
    // whole table, so it keeps 5; 1.5406 gives 1.6406, passes first at 1.54051 and gets 3.
    J.Setup.Anom_Index(p) = 5;
    for (int k = 0; k < 4; ++k)
      if (T[k] < lambda + 0.1) {
        J.Setup.Anom_Index(p) = k + 1;
        break;
      }
  }
}

}  // namespace setup
}  // namespace tavrel
