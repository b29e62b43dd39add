// The routines and types of file_opening_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/file_opening_types.h"
#include "tavrel/job/refinement_job.h"

#include <string_view>

#include "text/file_units.h"

namespace tavrel {

// Writes text (lines separated by '\n') to the listing, the summary or the .rpa file, when that
// unit is open.
void Out_Line(std::string_view text);
void Sum_Line(std::string_view text);
void Rpa_Line(std::string_view text);
// Writes one line to the listing (nothing when the listing is not open).
void Write_Listing(std::string_view line);

}  // namespace tavrel

namespace tavrel {

// Opens the file of option on its unit; on failure Run_Error and Run_Error_Text are set.
void Open_Run_File(job::Refinement_Job& J, int option, int pattern, int phase);
// Opens a result file that its writer names itself (the searches' files) on unit, to replace
// an older file of that name when it is closed, kept with the units of the options so that a
// stop drops it. False when it cannot be opened (Run_File_Name holds the name).
bool Open_Replace_File(job::Refinement_Job& J, int unit, const std::string& name);
// " => Error opening file: <name> Unit:<I2>" into Run_Error_Text, followed by the reason
// Run_File_Reason in parentheses on a line of its own (left out when blank); Run_Error := true.
void Open_File_Error(job::Refinement_Job& J, int unit);

// The pattern suffix: "" when the suffix is off, "_" for n <= 0, else "_<n>".
std::string Pattern_Suffix(job::Refinement_Job& J, int pattern);

// Closes every unit opened here, keeping what was written (normal end of a job or program).
// Returns the reports of the files that failed (Close_Run_File), in unit order.
std::vector<std::string> Close_Run_Files(job::Refinement_Job& J);
// Closes every unit opened here after a failure: files that replace older ones are dropped
// (the older file stays), the others are closed as they are; returns the reports of those that
// failed.
std::vector<std::string> Discard_Run_Files(job::Refinement_Job& J);
// Closes one unit opened here, keeping it. False when a write to the file or its move into
// place failed; Run_Error and Run_Error_Text then hold " => Error writing file: <name>
// (<reason>)" or " => Error replacing file: <name> (<reason>)", the reason the system's.
bool Close_Run_File(job::Refinement_Job& J, int unit);
// " (<reason>)", the system's reason for the last failed open or close of the file unit; blank
// when it has none.
std::string Failure_Reason_Text(int unit);
// " (<reason>)", the system's reason why the file at path cannot be opened for reading (it is
// missing, a folder, or its open fails); blank when it can be.
std::string Read_Failure_Reason_Text(const std::string& path);
// What keeps the input file at path from being read, for a message that names it: " does not
// exist" when nothing of that name is there, " cannot be read (<reason>)" when it is there but
// is no regular file that opens for reading (a folder, a FIFO, a symbolic-link loop); blank when
// it can be read.
std::string Unreadable_Input_Text(const std::string& path);
// The one check of every file the job writes: blank when name may be written, else why not:
// "the same file as the input <name>" (an input of the job, a link or hard link onto it
// included) or "the same file as the output <name>" (another output of the job under another
// name). option: the output option served, whose input the design rewrites (Open_Run_File).
std::string Output_Clash_Text(job::Refinement_Job& J, const std::string& name, int option = 0);
// The check of an input that its reader opens itself, before it is read: blank when name may
// be read, else "the same file as the output <name>" (an output of the job opened before it, a
// link or hard link onto it included).
std::string Input_Clash_Text(job::Refinement_Job& J, const std::string& name);
// Records name as an output of the job, written by a writer below this service (the library's
// restraints file) after the check of Output_Clash_Text.
void Record_Job_Output(job::Refinement_Job& J, const std::string& name);
// Opens an input of the job that its reader names itself on unit for reading, and records it
// as an input (rewritten_by: the output option that rewrites it by design, as for Job_File).
// The file_units status; an input that is an output of the job opened before it is refused
// (IO_Open_Failed, Input_Failure_Text says why).
int Open_Input_Unit(job::Refinement_Job& J, int unit, const std::string& name, int rewritten_by = 0);
// " (<reason>)" of the last failed Open_Input_Unit of name: its refusal as an output of the job,
// or the system's reason (Read_Failure_Reason_Text); blank when it has none.
std::string Input_Failure_Text(job::Refinement_Job& J, const std::string& name);
// Records name as an input of the job, read by a reader below this service (the dimension file).
void Record_Job_Input(job::Refinement_Job& J, const std::string& name, int rewritten_by = 0);
// Opens the log of the program's run on Log_Unit (Mode::Write, which empties the file at
// once) and records it as an output of every job; blank then. A name that is the same file as
// one of inputs (the control and data files, a link onto one included) is refused without
// touching it: " (the same file as the input <name>)" is returned, and the open's own failure
// is returned as " (<reason>)".
std::string Open_Run_Log(job::Refinement_Job& J, const std::string& name, const std::vector<std::string>& inputs);
// Opens an output of the job on unit after that check, and records it as an output. The
// file_units status; a refused name gives IO_Open_Failed without touching the file, and
// Open_Failure_Text then says why.
int Open_Output_Unit(job::Refinement_Job& J, int unit, const std::string& name, file_units::Mode mode,
                     file_units::Access access = file_units::Access::Sequential, int option = 0);
// " (<reason>)" of the last failed open of unit through Open_Output_Unit: the refusal, or the
// system's reason (Failure_Reason_Text); blank when it has none.
std::string Open_Failure_Text(job::Refinement_Job& J, int unit);
// Writes text as the whole of the result file name (file_units::replace_file) after the check
// of Output_Clash_Text, and records it as an output. False when it is refused or not written:
// " => Error opening file: <name> (<reason>)" or " => Error writing file: <name> (<reason>)" is
// then written and the job ends with the failure status (Job_Abnormal_End).
bool Replace_Output_File(job::Refinement_Job& J, const std::string& name, std::string_view text);
// Open_Output_Unit for a result file of the job; a failure, a refusal included, is written as
// " => Error opening file: <name> (<reason>)" and ends the job with the failure status
// (Job_Abnormal_End). True when it is open.
bool Open_Result_Unit(job::Refinement_Job& J, int unit, const std::string& name, file_units::Mode mode);
// Opens a result file of the job on a free unit, to replace an older file of that name when it
// is closed. -1 when it cannot be opened: " => Error opening file: <name> (<reason>)" is then
// written and the job ends with the failure status (Job_Abnormal_End).
int Open_Result_File(job::Refinement_Job& J, const std::string& name);
// Closes the unit of a result file of the job (opened here or by the file's writer): a failure
// is written as its report and ends the job with the failure status (Job_Abnormal_End); the job
// goes on writing its other results, and Run_Error is left clear.
void Close_Result_File(job::Refinement_Job& J, int unit);

}  // namespace tavrel
