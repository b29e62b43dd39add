// Peak files of graviel-2006 and the input files of the indexing programs (DICVOL06, ITO15,
// TREOR90) and of the suite's propagation-vector search (drevin), written from the peak list
// with the values their parameter dialogs collect.
#pragma once

#include <ctime>

#include <array>
#include <string>
#include <vector>
#include "graviel2006/model/indexing_inputs_types.h"

namespace graviel2006 {

struct Graviel2006_Job;

// The "Save peaks" commands: mode "FreeFormat", "drevinFormat", "ItoFormat" or "TreorFormat"
// asks for the parameters and the file and writes it. status 0 and the file name in message
// (and written_file) on success; -1 and the reason otherwise ("Cancelled" is not shown).
void Write_Indexing_Input(Graviel2006_Job& G, const std::string& mode, int& status, std::string& message,
                          std::string* written_file = nullptr);

// The local date and time as "d/m/yyyy at h:m:s", two-digit fields padded with a blank.
std::string Indexing_Date_Text();
std::string Indexing_Date_Text(const std::tm& t);

Drevin_Title_Parts Split_Drevin_Title(const std::string& title);

// The writers: each replaces path (through a temporary file) and returns a blank text, or the
// message of the failure.
std::string Write_Peak_File(Graviel2006_Job& G, const std::string& path);
std::string Write_Drevin_File(Graviel2006_Job& G, const std::string& path, const Drevin_Dialog_Values& v);
std::string Write_Dicvol_File(Graviel2006_Job& G, const std::string& path, const Dicvol_Dialog_Values& v);
std::string Write_Ito_File(Graviel2006_Job& G, const std::string& path, const Ito_Dialog_Values& v);
std::string Write_Treor_File(Graviel2006_Job& G, const std::string& path, const Treor_Dialog_Values& v);

}  // namespace graviel2006
