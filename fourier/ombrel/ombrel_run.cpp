// Running the console Fourier program on the job and showing its listing.
#include <filesystem>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace ombrel {

void Run_Fourier(Ombrel_Job& O) {
  O.Shell.fourier_ran = false;
  if (O.Shell.cancelled || O.Shell.error_flag) return;
  const std::string input = fixfmt::trimmed(O.Job.input_file);
  pull_kit::WCursorShape(platform::Cursor_Busy);
  O.Status_Parts[0] = "Fourier Program is running...";
  Show_Status(O);
  const bool shown = pull_kit::WDialogLoad(Wait_Dialog);
  if (shown) pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modeless);
  // The input file is one argument, blanks and all; fourier runs in the current folder, the one
  // beside this program before the one on the search path.
  const platform::Process_Result run = pull_kit::IOsCommand({platform::suite_program("fourier"), input}, true, true);
  if (shown) pull_kit::WDialogUnload(Wait_Dialog);
  O.Status_Parts[0] = " ";
  Show_Status(O);
  pull_kit::WCursorShape(platform::Cursor_Arrow);
  if (!run.started) {
    pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, "Error executing Fourier Calculations",
                          "Error Message");
    O.Shell.error_flag = true;
  } else {
    O.Shell.fourier_ran = true;
    Set_Menu_Item(Cmd::Plot, true);
    // The listing of the run can now be shown.
    Set_Menu_Item(Cmd::Output_Fourier, true);
    O.Shell.modified = false;
    O.Shell.cancelled = false;
  }
  O.Status_Parts[1] = "File: " + input;
  Show_Status(O);
}

void View_Fourier_Output(Ombrel_Job& O) {
  const std::string input = fixfmt::trimmed(O.Job.input_file);
  const auto dot = file_names::last_dot(input);
  const std::string stem = dot == std::string::npos ? input + "." : input.substr(0, dot + 1);
  int option = 6;
  std::error_code ec;
  if (std::filesystem::exists(stem + "fout", ec)) {
    O.Job.output_file = stem + "fout";
  } else if (std::filesystem::exists(stem + "out", ec)) {
    O.Job.output_file = stem + "out";
  } else {
    O.Job.output_file.clear();
    std::string name;
    pull_kit::WSelectFile("Fourier Output |*.out;*.fout|", 10, name, "Load Output Fourier File");
    if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
    O.Job.output_file = name;
    option = 4;
  }
  if (O.Shell.listing_window < 0) {
    pull_kit::Child_Window spec;
    spec.title = "View of calculations";
    pull_kit::WindowOpenChild(O.Shell.listing_window, spec);
  }
  pull_kit::WindowSelect(O.Shell.listing_window);
  pull_kit::WEditFile(O.Job.output_file, 2, 0, option);
  pull_kit::WindowSelect(0);
}

}  // namespace ombrel
