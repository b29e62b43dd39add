// Services shared by the editor's dialogs.
#include "scribon/dialog_support.h"

#include <filesystem>

#include "platform/core/dialogs.h"
#include "scribon/code_cells.h"
#include "scribon/editor_state.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/resolution/resolution_file.h"
#include "tavrel/run_state.h"
#include "text/fixed_format.h"

namespace scribon::dialog_support {

// The earlier state is read in the initializer, before the body switches the messages on; in the
// other order the destructor would put back the state set here.
Field_Messages::Field_Messages() : was_on(platform::message_enabled(pull_kit::Field_Changed)) {
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
}
Field_Messages::~Field_Messages() { pull_kit::WMessageEnable(pull_kit::Field_Changed, was_on ? 1 : 0); }

Dialog_Event next_message() {
  Dialog_Event x;
  pull_kit::WMessage(x.type, x.m);
  return x;
}

// Unlike Field_Messages, this leaves field-changed messages on after the dialog closes.
void show_semi_modeless() {
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
}

void info_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Information, 1, text, "Information Message");
}

void help(const Scribon_State& S, const std::string& page) {
  // A missing file is named with its whole path.
  std::error_code ec;
  // Folder and page are joined without a separator, so Help_Dir must end in one. With ec the call
  // reports failure instead of throwing, and the joined text is then used as it is.
  const std::filesystem::path file = std::filesystem::absolute(fixfmt::trimmed(S.Editor_State.Help_Dir) + page, ec);
  pull_kit::WHelpFile(ec ? fixfmt::trimmed(S.Editor_State.Help_Dir) + page : file.lexically_normal().string());
}

std::string read_resolution_file(int p) {
  auto& J = tavrel::job::Current();
  // Cleared first so that an error left by earlier work is not taken for a failure of this read.
  J.Status.Run_Error = false;
  std::string failure;
  try {
    tavrel::Read_Resolution_File(J, p);
    if (J.Status.Run_Error) failure = fixfmt::trimmed(J.Status.Run_Error_Text);
  } catch (const tavrel::Program_Stop& stop) {
    failure = fixfmt::trimmed(stop.Text);
    // An empty result means success, so a stop without text still needs a message.
    if (failure.empty()) failure = " => Error reading the IRF file: " + fixfmt::trimmed(J.Control.Res_File_Names(p));
  }
  J.Status.Run_Error = false;
  J.Status.Run_Error_Text.clear();
  return failure.substr(0, 512);
}

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

void put_pair(int grid, int column, int row, double value, double code, const std::string& format) {
  Put_Code_Cell(grid, column, row, value, Code_Status(code), format);
}

void get_pair(int grid, int column, int row, double& value, double& code) {
  pull_kit::WGridGetCellReal(grid, column, row, value);
  Get_Code_Cell(grid, column + 1, row, code);
}

void restatus(int grid, const std::vector<int>& columns, int row, const std::string& status,
              const std::string& format) {
  for (int c : columns) {
    // Drops an earlier error so that the check after the read speaks for this cell alone; an error
    // still pending from before is lost.
    pull_kit::InfoError(1);
    double v = 0.0;
    pull_kit::WGridGetCellReal(grid, c, row, v);
    if (pull_kit::InfoError(1) != 0) continue;
    Put_Code_Cell(grid, c, row, v, status, format);
  }
}

void restatus_odd(int grid, int rows, const std::string& status, const std::string& format) {
  const int columns = pull_kit::WInfoGrid(grid, pull_kit::Grid_Columns);
  std::vector<int> odd;
  // The last column is left out because a value column needs its check box at c + 1: 6 columns
  // give 1, 3, 5 and 5 columns give 1, 3.
  for (int c = 1; c < columns; c += 2) odd.push_back(c);
  for (int r = 1; r <= rows; ++r) restatus(grid, odd, r, status, format);
}

void clear_error(Scribon_State& S) {
  pull_kit::InfoError(1);
  S.Reads.Read_Error = false;
}

bool read_failed(Scribon_State& S) {
  // Asking the kit also clears its error, so the failure is kept in Read_Error and later calls
  // return true until clear_error.
  if (pull_kit::InfoError(1) != 0) S.Reads.Read_Error = true;
  return S.Reads.Read_Error;
}

bool read_failed_with_box(Scribon_State& S, int dialog, const std::string& text) {
  if (!read_failed(S)) return false;
  pull_kit::WDialogSelect(dialog);
  error_box(text);
  return true;
}

}  // namespace scribon::dialog_support
