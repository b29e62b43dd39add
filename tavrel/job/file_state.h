// The state of the run's files and data readers. A block of the refinement job.
#pragma once

#include <map>

#include "tavrel/model/gsas_reader_types.h"
#include "tavrel/model/pattern_reader_types.h"
#include "tavrel/model/control_file_writer_types.h"
#include "tavrel/model/control_file_writer_detail_types.h"
#include "tavrel/model/file_opening_types.h"
#include "tavrel/model/resolution_file_state_types.h"

namespace tavrel::job {

struct File_State {
  // ---- tavrel/data_readers/gsas_reader.h ----
  // Binning type and coefficients of the last BANK line read: a BANK line that leaves them out
  // keeps those of the previous bank of the same file.
  std::string GSAS_BINTYP;
  std::array<double, 4> GSAS_COEFFS{};

  // ---- tavrel/data_readers/pattern_reader.h ----
  // Reader state between calls: 0 no data file open; -1 the data file of the previous pattern
  // stays open for the next pattern, positioned after its data.
  int Data_File_Open = 0;
  // Bank or set number of the current data, written in the DATT line of the .rpa file.
  int Bank_Number = 0;
  // State of the multi-bank time-of-flight reader, set from the heading of its file and kept for
  // the later banks of that file: instrument name, intensity multiplier, RALF binning, and the
  // file's first BANK line.
  std::string Tof_Instrument;
  double Tof_fac_y = 1000.0;
  bool Tof_Ralf = false;
  std::string Tof_First_Bank_Line;
  // The file kept open for the next pattern, by its joined name.
  std::string kept_name;

  // ---- tavrel/data_readers/data_file_support.h ----
  // The data file's lines, read one by one and counted in the free-format reader's line count.
  std::optional<KSX_Pattern_Layouts::Line_Source> input;

  // ---- tavrel/exports/control_file_writer.h ----
  // Set by the control-file editor while it writes: a control file read in the single-pattern
  // layout is written in that layout again, whatever its title, and parameter numbers that no
  // field carries any more are closed up.
  bool Editor_Writing = false;

  // ---- tavrel/exports/control_file_writer_detail.h ----
  control_writer::Written_Numbering Numbering;

  // ---- tavrel/file_opening.h ----
  std::string Run_File_Name;     // the name tried last (512 characters)
  std::string Run_File_Reason;   // the system's reason why it could not be opened, or blank
  int Run_File_Unit = 0;         // the unit of the option being served
  bool Pattern_Suffix_On = false;  // set by option 1000; cleared at the start of a job
  bool Hkl_Generic_Input = false;  // option 6 found the reflections under another name
  // Units opened by the service and whether each replaces an older file.
  std::map<int, bool> open_units;
  // The inputs and outputs of the job opened so far (from the opening of its control file on),
  // and whether the name tried last was refused as the same file as one of them.
  std::vector<Job_File> Job_Inputs, Job_Outputs;
  bool Run_File_Clash = false;
  // The logs of the program's run (the console or sequential log): outputs of every job, kept
  // when a job starts its list afresh.
  std::vector<Job_File> Run_Logs;

  // ---- tavrel/resolution/resolution_file_state.h ----
  // True while the file of the last pattern read stays open for the next pattern.
  bool Irf_Kept_Open = false;
  Irf_Input_State Irf_Input;
};

}  // namespace tavrel::job
