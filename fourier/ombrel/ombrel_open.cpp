// Turning a file name into the job's names, its folder and its kind.
#include <algorithm>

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

// Besides showing the text it sets error_flag, which is how the callers of these routines learn of
// the failure.
void error_box(Ombrel_Job& O, const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
  O.Shell.error_flag = true;
}

}  // namespace

// The code may be a full path, a file name or a bare name. With "/" as separator, "data/run.bin"
// gives the folder data, the code run, bin_file "run.bin" and kind 1, while a bare "run" is taken
// as "run.inp". A missing file clears the names and falls back to the current folder.
void Name_Ombrel_File(Ombrel_Job& O) {
  std::string code = fixfmt::trimmed(O.Job.code);
  const auto sep = code.rfind(O.Shell.path_sep);
  if (sep != std::string::npos) {
    O.Job.work_dir = code.substr(0, sep);
    code = code.substr(sep + 1);
  }
  const auto dot = code.find('.');
  if (dot != std::string::npos) {
    O.Job.input_file = code;
    O.Job.code = code.substr(0, dot);
  } else {
    O.Job.input_file = code + ".inp";
    O.Job.code = code;
  }
  const std::string folder = fixfmt::trimmed(O.Job.work_dir);
  const std::string full = folder.empty() ? O.Job.input_file : folder + O.Shell.path_sep + O.Job.input_file;
  if (!platform::file_exists(full)) {
    error_box(O, "Input Control File Not Found");
    O.Job.input_file.clear();
    O.Job.code.clear();
    O.Job.work_dir = platform::current_folder();
    return;
  }
  // The job works in the folder of the file: the program changes into it, so that the names
  // without a folder (and fourier, which runs there) find the file.
  if (!folder.empty()) platform::change_folder(folder);
  // The folder is read back after the change because a relative one such as "data" would no longer
  // lead to the right place from inside itself.
  O.Job.work_dir = platform::current_folder();
  // A dot is certain to be found: either the name had one or ".inp" was appended above.
  const auto first_dot = O.Job.input_file.find('.');
  std::string ext = O.Job.input_file.substr(first_dot + 1, 3);
  // Only A to Z are lowered, whatever the locale, so "RUN.INP" is accepted too.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
  if (ext == "inp") {
    O.Shell.file_kind = 0;
  } else if (ext == "bin") {
    O.Shell.file_kind = 1;
    // The name moves to the field of its kind and input_file is emptied; later steps choose the
    // field by file_kind.
    O.Job.bin_file = O.Job.input_file;
    O.Job.input_file.clear();
  } else if (ext == "asc" || ext == "map") {
    O.Shell.file_kind = ext == "asc" ? 2 : 3;
    O.Job.asc_file = O.Job.input_file;
    O.Job.input_file.clear();
  } else {
    error_box(O, "Input file type is unknown");
    O.Job.input_file.clear();
  }
}

void Open_Ombrel_File(Ombrel_Job& O) {
  // Name_Ombrel_File sets the flag but does not clear it, so an old failure has to be removed
  // first.
  O.Shell.error_flag = false;
  Name_Ombrel_File(O);
}

}  // namespace ombrel

#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "text/file_units.h"

namespace ombrel {

// The work runs in stages: choose a file, reset the state, derive names and kind, check that the
// file opens, then load by kind. Each stage relies on the one before, and a failure returns before
// the status text and the Edit and Calculations items are updated.
void Load_Ombrel_Input(Ombrel_Job& O) {
  const std::string folder = fixfmt::trimmed(O.Job.work_dir);
  // The variable carries the starting folder into the selection and the chosen file out of it.
  std::string name = folder.empty() ? std::string() : folder + O.Shell.path_sep;
  pull_kit::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", 10, name, "Load Input File");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) {
    O.Job.work_dir.clear();
    O.Shell.cancelled = true;
    Draw_Start_Screen();
    return;
  }
  // The old state is dropped only after a confirmed choice, so cancelling does not reset the job
  // already loaded.
  Init_Ombrel_State(O);
  Reset_Plot_Parameters_Start(O);
  const auto k = name.find_first_not_of(' ');
  O.Job.code = k == std::string::npos ? std::string() : name.substr(k);
  O.Shell.error_flag = false;
  Name_Ombrel_File(O);
  if (!O.Shell.error_flag && O.Shell.file_kind == 0) {
    if (file_units::is_connected(Input_Unit)) file_units::close(Input_Unit);
    // The name without a folder is enough, because Name_Ombrel_File has changed into the file's
    // folder.
    if (file_units::open(Input_Unit, O.Job.input_file, file_units::Mode::Read) != file_units::IO_OK)
      error_box(O, "Error opening the input file");
  } else if (!O.Shell.error_flag && O.Shell.file_kind == 1) {
    if (file_units::is_connected(Map_Unit)) file_units::close(Map_Unit);
    if (file_units::open(Map_Unit, O.Job.bin_file, file_units::Mode::Read, file_units::Access::Stream) != file_units::IO_OK)
      error_box(O, "Error opening the binary file");
  } else if (!O.Shell.error_flag && O.Shell.file_kind >= 2 && !platform::file_exists(O.Job.asc_file)) {
    error_box(O, O.Shell.file_kind == 2 ? "Error opening the ASC file" : "Error opening the MAP file");
  }
  Draw_Start_Screen();
  if (O.Shell.error_flag || O.Shell.cancelled) return;
  // The file opened, before a map's header replaces the names by those recorded in it.
  const std::string loaded = O.Shell.file_kind == 0 ? O.Job.input_file : O.Shell.file_kind == 1 ? O.Job.bin_file : O.Job.asc_file;
  if (O.Shell.file_kind == 0) {
    Load_Fourier_Input(O);
    file_units::close(Input_Unit);
    Set_Menu_Item(Cmd::Fourier_Program, true);
    // An input file brings no map with it, so there is nothing to plot yet.
    Set_Menu_Item(Cmd::Plot, false);
  } else if (O.Shell.file_kind == 1) {
    // The channel opened above is still at its start, which this read depends on.
    Read_Map_Binary_Contents(O);
    if (O.Shell.error_flag) return;
    Set_Menu_Item(Cmd::Fourier_Program, false);
    Set_Menu_Item(Cmd::Plot, true);
  } else {
    // An ASCII section or a MAP grid: the map comes from the binary file named after it, which
    // a MAP grid is converted into first.
    const std::string asc = fixfmt::trimmed(O.Job.asc_file);
    const auto dot = file_names::first_dot(asc);
    // "run.asc" and "run.map" both lead to "run.bin".
    O.Job.bin_file = dot == std::string::npos ? asc + ".bin" : asc.substr(0, dot + 1) + "bin";
    if (O.Shell.file_kind == 2) {
      Open_Map_Ascii(O);
      // A failure of the ASCII section is not final, since the map comes from the binary file. A
      // flag left set would stop the loading right after the header. A failed MAP conversion does
      // end it.
      O.Shell.error_flag = false;
    } else {
      Convert_Map_Ascii(O);
      if (O.Shell.error_flag) return;
    }
    if (file_units::is_connected(Map_Unit)) file_units::close(Map_Unit);
    if (file_units::open(Map_Unit, O.Job.bin_file, file_units::Mode::Read, file_units::Access::Stream) != file_units::IO_OK)
      return error_box(O, "Error opening the binary file");
    // These are the steps of Read_Map_Binary_Contents without the peaks, so the atoms stay those
    // of the header.
    Read_Map_Binary_Header(O);
    if (O.Shell.error_flag) return;
    Allocate_Map_Arrays(O, O.Job.Nx, O.Job.Ny, O.Job.Nz);
    // The allocation neither closes the channel nor shows a message, unlike the two reads around
    // it, which close the channel themselves when they fail.
    if (O.Shell.error_flag) {
      file_units::close(Map_Unit);
      return;
    }
    Read_Map_Binary_Density(O);
    if (O.Shell.error_flag) return;
    Set_Menu_Item(Cmd::Fourier_Program, false);
    Set_Menu_Item(Cmd::Plot, true);
  }
  O.Status_Parts[1] = "File: " + fixfmt::trimmed(loaded);
  Show_Status(O);
  Set_Menu_Item(Cmd::Edit, true);
  Set_Menu_Item(Cmd::Calculations, true);
}

}  // namespace ombrel
