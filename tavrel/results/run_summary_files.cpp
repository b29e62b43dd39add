/*
 * Writes two plain-text reports about a run: a block of results for a sequential file, and a list
 * of array dimensions. The results block opens and closes its own unit, and takes its numbers from
 * the agreement factors, weight fractions and parameter arrays in J, so these must be final before
 * it is called. The dimensions report writes to a unit chosen by the caller and leaves its opening
 * and closing to the caller. Only the results block changes the job's control data, when it starts
 * a new file.
 */
#include "tavrel/results/run_summary_files.h"

#include <cmath>
#include <string>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/exports/final_output_data.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

constexpr int Seq_Unit = 35;
// A fixed figure, not measured at run time; the dimensions report adds it to the allocated memory
// to give its total.
constexpr long long Static_Bytes = 19038868;

// NPAR as far as the parameter arrays hold it: beyond them the list would read out of range.
int parameter_count(job::Refinement_Job& J) {
  // Takes the smallest of the refined count and the array limits. With 20 refined parameters and a
  // VALX of size 16 the result is 15. Sizes are made signed before 1 is subtracted, so an empty
  // VALX gives -1, which the last line raises to 0, and the parameter loop then writes nothing.
  long long n = J.Control.Refined_Count;
  n = std::min<long long>(n, static_cast<long long>(J.Arrays.NAMPAR.size()));
  n = std::min<long long>(n, static_cast<long long>(J.Arrays.VALX.size()) - 1);
  n = std::min<long long>(n, static_cast<long long>(J.Arrays.SVALX.size()) - 1);
  return static_cast<int>(std::max(0LL, n));
}

}  // namespace

void Write_Sequential_Summary(job::Refinement_Job& J) {
  const std::string name = fixfmt::trimmed(J.Status.File_Names(0)) + ".seq";
  // Rpa = -3 asks for a new file in place of the old one; with other values the block is added at
  // the end.
  const bool fresh = J.Control.Rpa == -3;
  if (Open_Output_Unit(J, Seq_Unit, name, fresh ? file_units::Mode::Replace : file_units::Mode::Append) !=
      file_units::IO_OK)
    Write_Message_Stop(J, " => Error opening file: " + name + Open_Failure_Text(J, Seq_Unit), true);
  // Changed only once the file is open, so that a later call in the same run appends its block
  // instead of erasing this one.
  if (fresh) J.Control.Rpa = -2;
  const auto put = [](const std::string& t) { Put_Lines(Seq_Unit, t); };
  const int npar = parameter_count(J);
  const int patterns = std::min(J.Control.Pattern_Count, NPATT);
  put("NEW_REFINEMENT       " + fixfmt::trimmed(J.Status.File_Names(1)));
  put(fixfmt::write("(a,i5)", "NUMPAR ", npar));
  put(fixfmt::write("(a,i5)", "N_PATT ", patterns));
  put(fixfmt::write("(a,i5)", "NPHASE ", J.Control.Nph));
  // One flat list for the PARVAL record: label, processed count, then Tsample and Numor of each
  // pattern in turn. Two patterns give 2 + 4 = 6 values. The order and the integer casts must
  // agree with the format below, which takes a real and an integer for each pattern.
  std::vector<fixfmt::Value> values{fixfmt::Value{std::string_view("PARVAL ")},
                                    fixfmt::Value{static_cast<long long>(J.Status.Processed_Count)}};
  for (int m = 1; m <= patterns; ++m) {
    values.emplace_back(J.Control.Tsample(m));
    values.emplace_back(static_cast<long long>(J.Control.Numor(m)));
  }
  put(fixfmt::write_values("(a,i5,2x,25(f10.4,i9))", values));
  put(fixfmt::write("(a,g17.6)", "GLOBAL_CHI_2 ", J.Control.Global_Chi2));
  // The R factors and the cell volume are those of pattern 1, however many patterns the job has;
  // the weight fraction is held per phase, without a pattern index.
  for (int m = 1; m <= J.Control.Nph; ++m) {
    put(fixfmt::write("(i6,a,2g18.8)", m, "         R_Bragg(%):", J.Results.R_Bragg(m, 1), J.Results.R_F(m, 1)));
    // |variance|: a negative variance left by a singular matrix would write a NaN.
    put(fixfmt::write("(i6,a,2g18.8)", m, "   Unit_Cell_Volume:", J.Control.Phase_Volume_Stats(m, 1, 1),
                      std::sqrt(std::fabs(J.Control.Phase_Volume_Stats(m, 2, 1)))));
    put(fixfmt::write("(i6,a,2g18.8)", m, "    Weight_Fraction:", J.Results.Weight_Fraction(m), J.Results.Weight_Fraction_Sd(m)));
  }
  for (int b = 1; b <= npar; ++b) {
    // A value smaller than half its deviation is reported as 0 with its magnitude as sigma.
    const bool unsure = J.Arrays.SVALX(b) > 2.0 * std::fabs(J.Arrays.VALX(b));
    // With a value of -0.003 and a deviation of 0.010, 0.010 exceeds 0.006, so 0 and 0.003 are
    // written. With a value of 0.006 the limit is 0.012, and both numbers go out unchanged.
    put(fixfmt::write("(i6,a,2g18.8)", b, fixfmt::pad(J.Arrays.NAMPAR(b), 20), unsure ? 0.0 : J.Arrays.VALX(b),
                      unsure ? std::fabs(J.Arrays.VALX(b)) : J.Arrays.SVALX(b)));
  }
  // Closing after each block leaves the unit free for the next call, which opens it again by name.
  Close_Result_File(J, Seq_Unit);
}

// The first part shows the sizes chosen for this run, read from J.Run_Dimensions; the second shows
// fixed limits from the table further down.
void Write_Dimensions_Report(job::Refinement_Job& J, int unit) {
  const auto put = [unit](const std::string& t) { Put_Lines(unit, t); };
  const std::string dash66(66, '-'), dash58(58, '-');
  put(fixfmt::write("(/,a)", " " + dash66));
  put(fixfmt::write("(a,i2)", " => Number of bytes for floating point variables:", 4));
  put(" => Dimensions of dynamic allocated arrays in this run of Tavrel:");
  put(fixfmt::write("(a,/)", " " + dash66));
  // The sum is formed as a long long, so a large allocation does not overflow an int.
  put(fixfmt::write("(a,i9,a,/)", " => Total approximate array memory (dynamic + static): ",
                    Static_Bytes + static_cast<long long>(J.Arrays.Allocated_Memory), " bytes"));
  const Run_Dimensions_Type& d = J.Run_Dimensions;
  put(fixfmt::write("(a,i8,a)", "    MaxPOINT= ", d.MaxPOINT, " Max.num. of points(+int. Inten.)/diffraction pattern       "));
  put(fixfmt::write("(a,i8,a)", "    MaxREFLT= ", d.MaxREFLX, " Max.num. of reflections/diffraction pattern               "));
  put(fixfmt::write("(a,i8,a)", "    MaxPARAM= ", d.MaxPARAM, " Max.num. of refinable parameters                          "));
  put(fixfmt::write("(a,i8,a)", "    MaxOVERL= ", d.MaxOVERL, " Max.num. of overlapping reflections                       "));
  put(fixfmt::write("(/,a)", " " + dash58));
  put(fixfmt::write("(a,i2)", " => Number of bytes for floating point arrays:", 4));
  put(" => Dimensions of fixed arrays in this release of Tavrel:");
  put(fixfmt::write("(a,/)", " " + dash58));
  struct Limit {
    const char* name;
    int value;
    const char* text;
  };
  // The values are literals of this table and are not read from the constants the code uses, such
  // as NPATT, so a change to a limit has to be made here as well.
  static const Limit limits[] = {
      {"NPATT", 50, " Max.num. of powder diffraction patterns                    "},
      {"NATS", 830, " Max.num. of atoms (all kind) in asymmetric unit            "},
      {"MPAR", 800, " Max.num. of non atomic parameters/phase                    "},
      {"IEXCL", 30, " Max.num. of excluded regions                               "},
      {"IBACP", 277, " Max.num. of background points for interpolation            "},
      {"NPHT", 16, " Max.num. of phases                                         "},
      {"NMAGM", 8, " Max.num. of rotation-matrices sets for magnetic structure  "},
      {"NBASIS", 12, " Max.num. of basis functions associated to a single atom    "},
      {"NIREPS", 9, " Max.num. of irreducible representations to be combined     "},
      {"N_EQ", 48, " Max.num. of user-supplied symmetry operators/propagation vectors"},
      {"NGL", 300, " Max.num. of global parameters/diffraction pattern          "},
      {"N_LINC", 30, " Max.num. of global linear restraints                        "},
      {"NAT_P", 64, " Max.num. of atomic parameters per atom                     "},
      {"NCONST", 500, " Max.num. of slack constraints per phase                    "},
      {"N_SPE", 16, " Max.num. of different chemical species                     "},
      {"N_FORM", 60, " Max.num. of scattering factor values in a table            "},
      {"NPR", 150, " Max.num. of points defining a numerical profile            "},
      {"INPR", 25, " Max.num. of different numerical peak shapes                "},
      {"NPRC", 150, " Max.num. of terms in the table for correcting intensities  "},
      {"NSOL", 10, " Max.num. of solutions to be stored in Montecarlo searchs   "},
  };
  // Padding the names to 8 characters lines up the equals signs with those of the first part,
  // whose names, such as MaxPOINT, already have 8.
  for (const Limit& l : limits)
    put(fixfmt::write("(a,i8,a)", "    " + fixfmt::pad(l.name, 8) + "= ", l.value, l.text));
}

}  // namespace tavrel
