// The routines and types of messages_types.h, with the refinement job they work on
// (tavrel/job/refinement_job.h).
#pragma once

#include "tavrel/model/messages_types.h"
#include "tavrel/job/refinement_job.h"

namespace tavrel {

// The line that Write_Message writes for text (the rules of messages_types.h, in the form of Message_Style).
std::string Message_Line(job::Refinement_Job& J, std::string_view text);
// The line that Write_Message_Num writes (its rules below, in the form of Message_Style).
std::string Message_Num_Line(job::Refinement_Job& J, std::string_view text, int int_value, double real_value, int mode);

void Write_Message(job::Refinement_Job& J, std::string_view text);
// ": " and a library module's error text without its blanks, or nothing when the text is blank:
// the tail of a message that names a library failure.
std::string Reason_Suffix(std::string_view library_text);
// Writes the line (or hands the text to Stop_Message_Output) when stop is false; when stop is
// true throws Program_Stop{text, status} without writing (the main writes it).
void Write_Message_Stop(job::Refinement_Job& J, std::string_view text, bool stop, int status = Exit_Failure);
// Lead " =>" (three blanks when the text's first or second character is "="), the text without
// trailing blanks, then by mode: 1 int_value in I8; 2 real_value in F16.4; 3 I8, "and ", F16.4;
// any other mode nothing (the window form: G12.4 for F16.4).
void Write_Message_Num(job::Refinement_Job& J, std::string_view text, int int_value, double real_value, int mode);

// Writes a line to Message_Unit itself: the default of Message_Output.
void Write_To_Message_Unit(job::Refinement_Job& J, const std::string& line);

// What a main program does with a caught stop: writes its message through Write_Message (unless
// it is already Shown) and returns its exit status.
int Report_Program_Stop(job::Refinement_Job& J, const Program_Stop& stop);

}  // namespace tavrel
