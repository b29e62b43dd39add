// Running the console Fourier program on the job and showing its listing.
#include <filesystem>
#include <optional>

#include "fourier/ombrel/ombrel_job.h"
#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace {

// fourier's listing of the input file: its name up to and including its last "." and "fout".
std::string listing_name(const std::string& input) {
  const auto dot = file_names::last_dot(input);
  return (dot == std::string::npos ? input + "." : input.substr(0, dot + 1)) + "fout";
}

// The time the file was last written; nullopt when there is none.
std::optional<std::filesystem::file_time_type> written_at(const std::string& name) {
  std::error_code ec;
  const auto t = std::filesystem::last_write_time(name, ec);
  if (ec) return std::nullopt;
  return t;
}

}  // namespace

void Run_Fourier(Ombrel_Job& O) {
  O.Shell.fourier_ran = false;
  if (O.Shell.cancelled || O.Shell.error_flag) return;
  const std::string input = fixfmt::trimmed(O.Job.input_file);
  pull_kit::WCursorShape(platform::Cursor_Busy);
  O.Status_Parts[0] = "Fourier Program is running...";
  Show_Status(O);
  const auto listing_before = written_at(listing_name(input));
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
  } else if (run.exit_status != 0) {
    // A run that fails ends with a status of its own; counting it as a success would show the
    // map of an earlier run (and its listing saying "Fourier Program finished OK") as this
    // one's. The failure is said, no map is read or offered, and the listing is offered only
    // when this run wrote it (it tells why).
    const auto listing_after = written_at(listing_name(input));
    const bool own_listing = listing_after && listing_after != listing_before;
    pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1,
                          own_listing ? "Fourier Program finished in Error: see its listing (Output Fourier)"
                                      : "Fourier Program finished in Error: it wrote no listing",
                          "Error Message");
    O.Shell.error_flag = true;
    Set_Menu_Item(Cmd::Plot, false);
    Set_Menu_Item(Cmd::Output_Fourier, own_listing);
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
  const std::string fout = listing_name(input);
  const std::string out = fout.substr(0, fout.size() - 4) + "out";
  int option = 6;
  std::error_code ec;
  if (std::filesystem::exists(fout, ec)) {
    O.Job.output_file = fout;
  } else if (std::filesystem::exists(out, ec)) {
    O.Job.output_file = out;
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
