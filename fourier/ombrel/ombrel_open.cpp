// Turning a file name into the job's names, its folder and its kind.
#include <algorithm>

#include "fourier/ombrel/ombrel_shell.h"
#include "fourier/ombrel/ombrel_state.h"
#include "platform/core/backend.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"

namespace ombrel {

namespace {

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Stop, 1, text, "Error Message");
  Shell.error_flag = true;
}

}  // namespace

void Name_Ombrel_File() {
  std::string code = fixfmt::trimmed(Job.code);
  const auto sep = code.rfind(Shell.path_sep);
  if (sep != std::string::npos) {
    Job.work_dir = code.substr(0, sep);
    code = code.substr(sep + 1);
  }
  const auto dot = code.find('.');
  if (dot != std::string::npos) {
    Job.input_file = code;
    Job.code = code.substr(0, dot);
  } else {
    Job.input_file = code + ".inp";
    Job.code = code;
  }
  const std::string folder = fixfmt::trimmed(Job.work_dir);
  const std::string full = folder.empty() ? Job.input_file : folder + Shell.path_sep + Job.input_file;
  if (!platform::file_exists(full)) {
    error_box("Input Control File Not Found");
    Job.input_file.clear();
    Job.code.clear();
    Job.work_dir = platform::current_folder();
    return;
  }
  // The job works in the folder of the file: the program changes into it, so that the names
  // without a folder (and fourier, which runs there) find the file.
  if (!folder.empty()) platform::change_folder(folder);
  Job.work_dir = platform::current_folder();
  const auto first_dot = Job.input_file.find('.');
  std::string ext = Job.input_file.substr(first_dot + 1, 3);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; });
  if (ext == "inp") {
    Shell.file_kind = 0;
  } else if (ext == "bin") {
    Shell.file_kind = 1;
    Job.bin_file = Job.input_file;
    Job.input_file.clear();
  } else if (ext == "asc" || ext == "map") {
    Shell.file_kind = ext == "asc" ? 2 : 3;
    Job.asc_file = Job.input_file;
    Job.input_file.clear();
  } else {
    error_box("Input file type is unknown");
    Job.input_file.clear();
  }
}

void Open_Ombrel_File() {
  Shell.error_flag = false;
  Name_Ombrel_File();
}

}  // namespace ombrel

#include "fourier/ombrel/ombrel_map.h"
#include "fourier/ombrel/ombrel_plot.h"
#include "text/file_units.h"

namespace ombrel {

void Load_Ombrel_Input() {
  const std::string folder = fixfmt::trimmed(Job.work_dir);
  std::string name = folder.empty() ? std::string() : folder + Shell.path_sep;
  pull_kit::WSelectFile("Fourier Input File|*.inp;*.bin;*.asc;*.map|", 10, name, "Load Input File");
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) {
    Job.work_dir.clear();
    Shell.cancelled = true;
    Draw_Start_Screen();
    return;
  }
  Init_Ombrel_State();
  Reset_Plot_Parameters_Start();
  const auto k = name.find_first_not_of(' ');
  Job.code = k == std::string::npos ? std::string() : name.substr(k);
  Shell.error_flag = false;
  Name_Ombrel_File();
  if (!Shell.error_flag && Shell.file_kind == 0) {
    if (file_units::is_connected(Input_Unit)) file_units::close(Input_Unit);
    if (file_units::open(Input_Unit, Job.input_file, file_units::Mode::Read) != file_units::IO_OK)
      error_box("Error opening the input file");
  } else if (!Shell.error_flag && Shell.file_kind == 1) {
    if (file_units::is_connected(Map_Unit)) file_units::close(Map_Unit);
    if (file_units::open(Map_Unit, Job.bin_file, file_units::Mode::Read, file_units::Access::Stream) != file_units::IO_OK)
      error_box("Error opening the binary file");
  } else if (!Shell.error_flag && Shell.file_kind >= 2 && !platform::file_exists(Job.asc_file)) {
    error_box(Shell.file_kind == 2 ? "Error opening the ASC file" : "Error opening the MAP file");
  }
  Draw_Start_Screen();
  if (Shell.error_flag || Shell.cancelled) return;
  // The file opened, before a map's header replaces the names by those recorded in it.
  const std::string loaded = Shell.file_kind == 0 ? Job.input_file : Shell.file_kind == 1 ? Job.bin_file : Job.asc_file;
  if (Shell.file_kind == 0) {
    Load_Fourier_Input();
    file_units::close(Input_Unit);
    Set_Menu_Item(Cmd::Fourier_Program, true);
    Set_Menu_Item(Cmd::Plot, false);
  } else if (Shell.file_kind == 1) {
    Read_Map_Binary_Header();
    if (Shell.error_flag) return;
    Allocate_Map_Arrays(Job.Nx, Job.Ny, Job.Nz);
    Read_Map_Binary_Density();
    if (Shell.error_flag) return;
    Read_Map_Binary_Peaks();
    if (Shell.error_flag) return;
    Set_Menu_Item(Cmd::Fourier_Program, false);
    Set_Menu_Item(Cmd::Plot, true);
  } else {
    // An ASCII section or a MAP grid: the map comes from the binary file named after it, which
    // a MAP grid is converted into first.
    const std::string asc = fixfmt::trimmed(Job.asc_file);
    const auto dot = file_names::first_dot(asc);
    Job.bin_file = dot == std::string::npos ? asc + ".bin" : asc.substr(0, dot + 1) + "bin";
    if (Shell.file_kind == 2) {
      Open_Map_Ascii();
      Shell.error_flag = false;
    } else {
      Convert_Map_Ascii();
      if (Shell.error_flag) return;
    }
    if (file_units::is_connected(Map_Unit)) file_units::close(Map_Unit);
    if (file_units::open(Map_Unit, Job.bin_file, file_units::Mode::Read, file_units::Access::Stream) != file_units::IO_OK)
      return error_box("Error opening the binary file");
    Read_Map_Binary_Header();
    if (Shell.error_flag) return;
    Allocate_Map_Arrays(Job.Nx, Job.Ny, Job.Nz);
    Read_Map_Binary_Density();
    if (Shell.error_flag) return;
    Set_Menu_Item(Cmd::Fourier_Program, false);
    Set_Menu_Item(Cmd::Plot, true);
  }
  Status_Parts[1] = "File: " + fixfmt::trimmed(loaded);
  Show_Status();
  Set_Menu_Item(Cmd::Edit, true);
  Set_Menu_Item(Cmd::Calculations, true);
}

}  // namespace ombrel
