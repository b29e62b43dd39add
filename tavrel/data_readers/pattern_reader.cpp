#include "tavrel/data_readers/pattern_reader.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/data_readers/data_file_support.h"
#include "tavrel/data_readers/gsas_reader.h"
#include "tavrel/data_readers/panalytical_readers.h"
#include "tavrel/data_readers/uxd_reader.h"
#include "tavrel/dimensions.h"
#include "tavrel/file_opening.h"
#include "tavrel/global_arrays.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

// Name and extension of pattern p's data file, as the keep-open rule compares them.
std::string joined_name(job::Refinement_Job& J, int p) {
  return fixfmt::trimmed(J.Status.File_Names(p)) + fixfmt::trimmed(J.Status.Data_Ext(p));
}

void close_data_file(job::Refinement_Job& J) {
  Close_Run_File(J, Unit::Data);
  data_file::reset_input(J);
  J.Files.Data_File_Open = 0;
  J.Files.kept_name.clear();
}

// Ins 13: the PANalytical reader chosen by the extension found, compared exactly with the
// spellings each format is known by. Another extension stops the run: left unread, the pattern
// would be refined on no observed points (or on those an earlier pattern left) without a word.
void read_panalytical(job::Refinement_Job& J, int p) {
  const std::string ext = fixfmt::trimmed(J.Status.Data_Ext(p));
  data_file::listing("      Data from PANalytical formats");
  data_file::listing("      Extension:  " + fixfmt::pad(J.Status.Data_Ext(p), 6));
  auto one_of = [&ext](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (ext == n) return true;
    return false;
  };
  if (one_of({".csv", ".CSV", ".Csv", ".CSv"})) return Read_CSV_Data(J, p);
  if (one_of({".udf", ".UDF", ".Udf", ".UDf"})) return Read_UDF_Data(J, p);
  if (one_of({".jcp", ".JCP", ".Jcp", ".JCp"})) return Read_JCP_Data(J, p);
  if (one_of({".XRDML", ".xrdml", ".Xrdml", ".XRdml", ".XRDml", ".XRDMl", ".xrdML"})) return Read_XRDML_Data(J, p);
  data_file::stop_in_file(J, "the extension \"" + ext + "\" is none of the PANalytical formats (.csv, .udf, .jcp, .xrdml)");
}

void dispatch(job::Refinement_Job& J, int p) {
  const int ins = J.Control.Ins(p);
  switch (ins) {
    case 0: return Read_Free_Format_Pattern(J, p);
    case 10: return Read_XY_Sigma_Data(J, p);
    case 12: return Read_GSAS_Data(J, p);
    case 13: return read_panalytical(J, p);
    case 9:
      Read_UXD_Data(J, p);
      for (int i = 1; i <= J.Control.NPTS(p); ++i) J.Arrays.TXV(i, p) = J.Control.Thmin(p) + (i - 1) * J.Control.Step(p);
      return;
    case 1: return Read_QA7_Data(J, p);
    case 2: return Read_400_Channel_Data(J, p);
    case 3: return Read_QB3_Data(J, p);
    case 4: return Read_Synchrotron_Sigma_Data(J, p);
    case -4: return Read_Synchrotron_Scans(J, p);
    case 5: return Read_K53_Data(J, p);
    case 6: return Read_Multidetector_Data(J, p);
    case 7: return Read_Triplet_Data(J, p);
    case 8: return Read_Count_Sigma_Blocks(J, p);
    case 11: case -11: return Read_Variable_Time_Data(J, p);
    case 14: case -14: return Read_TOF_Multibank_Data(J, p);
    default: data_file::stop(J, "no data format has the code Ins =" + fixfmt::I(ins, 4), " Invalid INSTR parameter ");
  }
}

// Common end of every format.
void finish_pattern(job::Refinement_Job& J, int p) {
  if (J.Control.Pattern_Count <= 1 || p >= J.Control.Pattern_Count || joined_name(J, p + 1) != joined_name(J, p)) {
    close_data_file(J);
  } else {
    J.Files.Data_File_Open = -1;
    J.Files.kept_name = joined_name(J, p + 1);
  }

  const int max_point = J.Run_Dimensions.MaxPOINT;
  const int ste = J.Control.Ste(p);
  if (ste > 1) {
    J.Control.NPTS(p) /= ste;
    J.Control.Step(p) *= ste;
    J.Control.Thmax(p) = J.Control.Thmin(p) + (J.Control.NPTS(p) - 1) * J.Control.Step(p);
    for (int i = 2; i <= J.Control.NPTS(p); ++i) {
      const int from = 1 + (i - 1) * ste;
      J.Arrays.Y(i, p) = J.Arrays.Y(from, p);
      J.Arrays.VAR(i, p) = J.Arrays.VAR(from, p);
      J.Arrays.IWW(i, p) = J.Arrays.IWW(from, p);
      J.Arrays.TXV(i, p) = J.Arrays.TXV(from, p);
    }
  }

  double ymax = max_point >= 1 ? J.Arrays.Y(1, p) : 0.0;
  for (int i = 1; i <= max_point; ++i) {
    ymax = std::max(ymax, J.Arrays.Y(i, p));
    J.Arrays.YC(i, p) = 0.0;
  }
  J.Control.Ymax(p) = ymax;

  // One abscissa beyond the last point, where the column has a row for it.
  const int n = J.Control.NPTS(p);
  if (n >= 2 && n < max_point) J.Arrays.TXV(n + 1, p) = 2.0 * J.Arrays.TXV(n, p) - J.Arrays.TXV(n - 1, p);
}

}  // namespace

void Write_DATT_Line(job::Refinement_Job& J, int p) {
  if (J.Control.Rpa <= 0) return;
  file_units::write_line(Unit::Rpa, "DATT " + fixfmt::I(J.Control.Numor(p), 8) + fixfmt::I(J.Files.Bank_Number, 4) +
                                        fixfmt::F(J.Control.Tsample(p), 12, 2));
}

void Read_Pattern_Data(job::Refinement_Job& J, int p) {
  J.Control.Constant_Step(p) = 1;
  J.Control.Variance_Ratio(p) = 1.0;

  // A file kept open for another name (the pattern after the previous one reads no data) is
  // closed, so that this pattern reads its own file from its start.
  if (J.Files.Data_File_Open != 0 && (J.Files.kept_name != joined_name(J, p) || !file_units::is_connected(Unit::Data)))
    close_data_file(J);
  if (J.Files.Data_File_Open == 0) {
    data_file::reset_input(J);
    Open_Run_File(J, 5, p, 0);
    if (J.Status.Run_Error) Write_Message_Stop(J, J.Status.Run_Error_Text, true);
    J.Files.GSAS_BINTYP.clear();
    J.Files.GSAS_COEFFS.fill(0.0);
  }

  data_file::listing(" ");
  data_file::listing(" => Reading Intensity data  =>>");
  data_file::listing(" ");

  for (int i = 1; i <= J.Run_Dimensions.MaxPOINT; ++i) J.Arrays.IWW(i, p) = 1;

  try {
    dispatch(J, p);
  } catch (const Program_Stop&) {
    close_data_file(J);
    throw;
  }
  finish_pattern(J, p);
}

}  // namespace tavrel
