// Helpers shared by the writers of whole files (SHELX instructions, CIF templates): the unit
// the file is written on, and writing its lines through a temporary file renamed into place.
#pragma once

#include <string>
#include <vector>

#include "formats/ksx_structure_input.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace KSX_Structure_Input::output_detail {

inline constexpr int Report_Unit = 61;

inline void set_error(const std::string& text) {
  Input_Error = true;
  Input_Error_Text = text.substr(0, 150);
}

// The unit for a file the library writes: the one already holding the file (closed first, so
// that what it held is complete before it is replaced), else unit 61, else a free unit when 61
// holds another file of the program. The file is written through a temporary file. -1 when it
// cannot be opened (the error state is then set).
inline int open_report_file(const std::string& name) {
  int lun = file_units::unit_of(name);
  if (lun >= 0) {
    file_units::close(lun);
  } else {
    lun = Report_Unit;
    if (file_units::is_connected(lun)) KSX_String_Utilities::get_logunit(lun);
  }
  if (lun < 0 || file_units::open(lun, name, file_units::Mode::Replace) != file_units::IO_OK) {
    set_error(" => Error opening the file: " + name);
    return -1;
  }
  return lun;
}

// Opens the file (trailing blanks of the name ignored), writes every line and closes it; the
// old file is replaced only when all went well. Returns the unit used, -1 on a failure. A
// failed open or write would stop the program in the run time's own error handling; here it
// sets the error state instead, so that it neither stops the caller nor passes as a file
// written.
inline int write_report_file(const std::string& file_name, const std::vector<std::string>& lines) {
  const std::string name(fixfmt::trim_right(file_name));
  const int lun = open_report_file(name);
  if (lun < 0) return -1;
  bool ok = true;
  for (const std::string& line : lines)
    if (file_units::write_line(lun, line) != file_units::IO_OK) ok = false;
  const int status = file_units::close(lun, ok);
  if (!ok || status != file_units::IO_OK) {
    set_error(" => Error writing the file: " + name);
    return -1;
  }
  return lun;
}

}  // namespace KSX_Structure_Input::output_detail
