// Test stand-in of the file-opening service for the options the readers use: 5 (the data file,
// extensions tried when none is stored), 13 (the resolution file) and 4 (the .rpa file). Include
// in exactly one source file of a test program.
#pragma once

#include <filesystem>
#include <string>

#include "tavrel/control_data/control_data.h"
#include "tavrel/file_opening.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {
bool double_open(int unit, const std::string& name, file_units::Mode mode) {
  if (file_units::is_connected(unit)) file_units::close(unit);
  std::error_code ec;
  if (mode == file_units::Mode::Read && !std::filesystem::is_regular_file(name, ec)) return false;
  return file_units::open(unit, name, mode) == file_units::IO_OK;
}
}  // namespace

void Open_Run_File(int option, int n, int) {
  if (option == 5) {
    const std::string d = fixfmt::trimmed(File_Names(n));
    if (fixfmt::trimmed(Data_Ext(n)).empty()) Data_Ext(n) = ".dat";
    if (double_open(Unit::Data, d + fixfmt::trimmed(Data_Ext(n)), file_units::Mode::Read)) return;
    for (const char* ext : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
      Data_Ext(n) = ext;
      if (double_open(Unit::Data, d + ext, file_units::Mode::Read)) return;
    }
    Run_Error = true;
    Run_Error_Text = " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + d + " Unit: 4";
  } else if (option == 13) {
    const std::string name = fixfmt::trimmed(Resolution_File_Name(n));
    if (double_open(Unit::Resolution, name, file_units::Mode::Read)) return;
    Run_Error = true;
    Run_Error_Text = "Error opening Instrumental Resolution File: " + name;
  } else if (option == 4) {
    double_open(Unit::Rpa, fixfmt::trimmed(File_Names(0)) + ".rpa", file_units::Mode::Append);
  }
}

void Close_Run_File(int unit) { file_units::close(unit); }

}  // namespace tavrel
