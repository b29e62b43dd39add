#include "tavrel/file_opening.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/messages.h"
#include "tavrel/run_state.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace tavrel {

namespace {

namespace fs = std::filesystem;
using file_units::Mode;

// Units opened by this service and whether each replaces an older file.
std::map<int, bool>& open_units(job::Refinement_Job& J) { return J.Files.open_units; }

std::string trim(const std::string& s) { return fixfmt::trimmed(s); }
std::string code(job::Refinement_Job& J) { return trim(J.Status.File_Names(0)); }
std::string data_name(job::Refinement_Job& J, int n) { return (n >= 1 && n <= NPATT) ? trim(J.Status.File_Names(n)) : code(J); }
std::string phase_text(int k) { return std::to_string(k < 0 ? -k : k); }

Job_File job_file(const std::string& name, int rewritten_by = 0) {
  std::error_code ec;
  const fs::path path = fs::absolute(name, ec);
  return {name, ec ? name : path.string(), rewritten_by};
}

// The file of the list that is the same file as name, skipping those that the output option
// rewrites by design; nullptr when none is.
const Job_File* same_as(const std::vector<Job_File>& files, const std::string& name, int option) {
  const std::string path = job_file(name).Path;
  for (const Job_File& f : files)
    if (!(f.Rewritten_By != 0 && f.Rewritten_By == option) && file_units::same_file(path, f.Path)) return &f;
  return nullptr;
}

// The output of the job that is the same file as name under another path (a link, a hard
// link); nullptr when none is. The same path opened again is the output rewritten, not a clash.
const Job_File* other_output(const std::vector<Job_File>& files, const std::string& name) {
  std::error_code ec;
  const std::string path = fs::absolute(name, ec).lexically_normal().string();
  for (const Job_File& f : files)
    if (fs::path(f.Path).lexically_normal().string() != path && file_units::same_file(path, f.Path)) return &f;
  return nullptr;
}

// A refusal of the name tried as the same file as another file of the job: false, with the
// reason that names the other file.
bool clash(job::Refinement_Job& J, const char* other_kind, const Job_File& other) {
  J.Files.Run_File_Clash = true;
  J.Files.Run_File_Reason = std::string("the same file as the ") + other_kind + " " + other.Name;
  return false;
}

// Opens name on unit in mode; records the unit. False on failure, with Run_File_Reason set. An
// input that is an output of the job, or an output that is one of its inputs other than those
// option rewrites by design, is refused (Run_File_Clash); such an output is not even created.
// rewritten_by: the output option that may rewrite the input opened here.
bool try_open(job::Refinement_Job& J, int unit, const std::string& name, Mode mode, int option = 0, int rewritten_by = 0) {
  J.Files.Run_File_Name = name;
  J.Files.Run_File_Reason.clear();
  J.Files.Run_File_Clash = false;
  J.Files.Run_File_Unit = unit;
  // A file still open on the unit is closed as a result of the job: its failure is reported and
  // ends the job with the failure status, and does not stop the file opened now.
  if (file_units::is_connected(unit)) Close_Result_File(J, unit);
  if (mode == Mode::Read) {
    J.Files.Run_File_Reason = file_units::input_failure(name).reason;
    if (!J.Files.Run_File_Reason.empty()) return false;
    if (const Job_File* out = same_as(J.Files.Job_Outputs, name, 0)) return clash(J, "output", *out);
  } else if (const Job_File* in = same_as(J.Files.Job_Inputs, name, option)) {
    return clash(J, "input", *in);
  } else if (const Job_File* out = other_output(J.Files.Job_Outputs, name)) {
    return clash(J, "output", *out);
  }
  if (file_units::open(unit, name, mode) != file_units::IO_OK) {
    J.Files.Run_File_Reason = file_units::failure_reason(unit);
    return false;
  }
  open_units(J)[unit] = (mode == Mode::Replace);
  (mode == Mode::Read ? J.Files.Job_Inputs : J.Files.Job_Outputs).push_back(job_file(name, rewritten_by));
  return true;
}

// Why the name tried last could not be opened, on a line of its own after a report whose text
// stays as it is: the refusal as another file of the job (the file itself is there), or the
// system's reason (a read-only file or folder, a missing folder); blank when there is none. A
// name too long for the file system (a long code with its extension and the temporary's
// suffix) is said in plain words.
std::string reason_line(job::Refinement_Job& J) {
  std::string reason = J.Files.Run_File_Reason;
  if (reason == std::system_category().message(ENAMETOOLONG)) reason = "the name is too long";
  return reason.empty() ? std::string() : "\n    (" + reason + ")";
}

// Tries the names in order, up to a name refused as another file of the job; reports the last
// failure through Open_File_Error. option: the output option served.
void open_first(job::Refinement_Job& J, int unit, const std::vector<std::string>& names, Mode mode, int option = 0) {
  for (const std::string& n : names) {
    if (try_open(J, unit, n, mode, option)) return;
    if (J.Files.Run_File_Clash) break;
  }
  Open_File_Error(J, unit);
}

void set_error(job::Refinement_Job& J, const std::string& text) {
  J.Status.Run_Error = true;
  J.Status.Run_Error_Text = text.substr(0, 512);
}

}  // namespace

std::string Pattern_Suffix(job::Refinement_Job& J, int pattern) {
  if (!J.Files.Pattern_Suffix_On) return "";
  if (pattern <= 0) return "_";
  return "_" + std::to_string(pattern);
}

// The report, then the reason on a line of its own: a name refused as another file of the job
// says which one, as the file itself is there and the refusal would otherwise read as a
// missing file.
void Open_File_Error(job::Refinement_Job& J, int unit) {
  set_error(J, " => Error opening file: " + trim(J.Files.Run_File_Name) + " Unit:" + fixfmt::I(unit, 2) + reason_line(J));
}

void Open_Run_File(job::Refinement_Job& J, int option, int n, int k) {
  const std::string c = code(J);
  const std::string sfx = Pattern_Suffix(J, n);
  const std::string ph = phase_text(k);
  switch (option) {
    case -12:
      // Point files of Ppl 2 to 4, written through a temporary file.
      if (!try_open(J, Unit::Background, c + sfx + ".bac", Mode::Replace, option) &&
          (J.Files.Run_File_Clash || !try_open(J, Unit::Background, data_name(J, n) + ".bac", Mode::Replace, option)))
        set_error(J, " => Error opening a BAC-file: " + (J.Files.Run_File_Clash ? J.Files.Run_File_Name : data_name(J, n) + ".bac") +
                  reason_line(J));
      return;
    case -1:
    case 1:
      // A job starts with its control file, which its update (option 16) may rewrite.
      J.Files.Job_Inputs.clear();
      J.Files.Job_Outputs = J.Files.Run_Logs;
      if (!try_open(J, Unit::Control, c + (option == 1 ? ".pcr" : ".new"), Mode::Read, 0, 16)) Open_File_Error(J, Unit::Control);
      return;
    case 2:
      if (!try_open(J, Unit::Listing, c + ".out", Mode::Replace, option)) return Open_File_Error(J, Unit::Listing);
      if (!try_open(J, Unit::Summary, c + ".sum", Mode::Replace, option)) return Open_File_Error(J, Unit::Summary);
      return;
    case 3:
      return open_first(J, Unit::Sym, {c + ".sym"}, Mode::Replace, option);
    case 4:
      return open_first(J, Unit::Rpa, {c + ".rpa"}, Mode::Append, option);
    case 5: {
      const std::string d = data_name(J, n);
      if (trim(J.Status.Data_Ext(n)).empty()) J.Status.Data_Ext(n) = ".dat";
      if (try_open(J, Unit::Data, d + trim(J.Status.Data_Ext(n)), Mode::Read)) return;
      if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Data);
      for (const char* ext : {".uxd", ".acq", ".csv", ".udf", ".jcp", ".xrdml"}) {
        J.Status.Data_Ext(n) = ext;
        if (try_open(J, Unit::Data, d + ext, Mode::Read)) return;
        if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Data);
      }
      set_error(J, " ==> Error opening file CODEFIL.DAT(UXD,ACQ,CSV,UDF,JCP,XRDML) with CODEFIL=" + d +
                " Unit:" + fixfmt::I(Unit::Data, 2) + reason_line(J));
      return;
    }
    case 6: {
      J.Files.Hkl_Generic_Input = false;
      const std::string d = data_name(J, n);
      const bool integrated = n >= 1 && n <= NPATT && J.Control.Int(n) != 0;
      const std::string first = integrated ? d + trim(J.Status.Data_Ext(n)) : c + ph + sfx + ".hkl";
      // The phase's own list is rewritten by its final list (option 10): the design's update.
      if (try_open(J, Unit::Hkl_Input, first, Mode::Read, 0, integrated ? 0 : 10)) return;
      if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Hkl_Input);
      for (const std::string& name : {d + sfx + ".int", "hkl" + ph + sfx + ".hkl", c + ph + sfx + ".int"}) {
        J.Files.Hkl_Generic_Input = true;
        if (try_open(J, Unit::Hkl_Input, name, Mode::Read)) return;
        if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Hkl_Input);
      }
      set_error(J, " => Error opening a (hkl)-file: " + c + ph + ".hkl" + "," + "hkl" + ph + ".hkl" + "," + d + sfx +
                ".int" + " Unit:" + fixfmt::I(Unit::Hkl_Input, 2) + reason_line(J));
      return;
    }
    case 7:
      return open_first(J, Unit::Fou, {c + sfx + ".fou"}, Mode::Replace, option);
    case 8:
      return open_first(J, Unit::Hkl, {c + sfx + ".hkl"}, Mode::Replace, option);
    case 9:
      return open_first(J, Unit::Sav, {c + ".sav"}, Mode::Append, option);
    case 10:
      return open_first(J, Unit::Hkl_Phase, {(J.Files.Hkl_Generic_Input ? "hkl_out" : c) + ph + sfx + ".hkl"},
                        Mode::Replace, option);
    case 11:
      return open_first(J, Unit::Prf, {k <= -2 ? c + sfx + ph + ".prf" : c + sfx + ".prf"}, Mode::Replace, option);
    case 12: {
      const std::string own = c + sfx + ".bac";
      const std::string other = data_name(J, n) + ".bac";
      // A Fourier-filtered background (Nba = 2 with the sign -1, which sets Ppl to 2) is
      // updated by the point file of its pattern (option -12): the filter's own result, which
      // the next run starts from. Any other background file read is an input of the job that
      // the point file must not replace (damage to an input): the written one is refused.
      const bool filtered = n >= 1 && n <= NPATT && J.Control.Nba(n) == 2 && J.Control.Nba_Sign(n) < 0;
      const int rewritten_by = filtered ? -12 : 0;
      if (try_open(J, Unit::Background, own, Mode::Read, 0, rewritten_by)) return;
      if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Background);
      if (try_open(J, Unit::Background, other, Mode::Read, 0, rewritten_by)) return;
      if (J.Files.Run_File_Clash) return Open_File_Error(J, Unit::Background);
      set_error(J, " => Error opening a BAC-file: " + c + sfx + ".bac   - or - " + other + reason_line(J));
      return;
    }
    case 13: {
      const std::string name = (n >= 1 && n <= NPATT) ? J.Control.Res_File_Names(n) : std::string();
      if (!try_open(J, Unit::Resolution, name, Mode::Read))
        set_error(J, "Error opening Instrumental Resolution File: " + trim(name) + reason_line(J));
      return;
    }
    case 14:
      // With the pattern suffix: each pattern of a multi-pattern run writes its simulated
      // pattern, and one name for all would keep only the last of them.
      return open_first(J, Unit::Sim, {c + sfx + ".sim"}, Mode::Replace, option);
    case 15:
      return open_first(J, Unit::Sch, {c + ph + ".sch"}, Mode::Replace, option);
    case 16:
      return open_first(J, Unit::New_Pcr, {c + ".new"}, Mode::Replace, option);
    case 17:
      return open_first(J, Unit::Ins, {n == 0 ? c + ".ins" : c + ".inp"}, Mode::Replace, option);
    case 18:
      return open_first(J, Unit::Atm, {c + ph + ".atm"}, Mode::Replace, option);
    case 19:
      return open_first(J, Unit::Sub, {c + ph + sfx + ".sub"}, Mode::Replace, option);
    case 20:
      return open_first(J, Unit::Shape, {c + ".shp", "global.shp"}, Mode::Read);
    case 21:
      return open_first(J, Unit::Cor, {c + sfx + ".cor", "cor" + sfx + ".cor"}, Mode::Read);
    case 22:
      return open_first(J, Unit::Cltr, {n > 1 ? c + ph + sfx + "_cltr.int" : c + ph + "_cltr.int"}, Mode::Replace, option);
    case 24:
      return open_first(J, Unit::Mic, {c + ph + sfx + ".mic"}, Mode::Replace, option);
    case 25:
      return open_first(J, Unit::Spf, {c + ".spf"}, Mode::Replace, option);
    case 26:
      return open_first(J, Unit::Edma, {"edma.input"}, Mode::Replace, option);
    case 1000:
      J.Files.Pattern_Suffix_On = true;
      return;
    default:
      set_error(J, " => Illegal option nopf:" + std::to_string(option));
      return;
  }
}

bool Open_Replace_File(job::Refinement_Job& J, int unit, const std::string& name) { return try_open(J, unit, name, Mode::Replace); }

bool Close_Run_File(job::Refinement_Job& J, int unit) {
  const std::string name = file_units::name_of(unit);
  const int status = file_units::close(unit, true);
  open_units(J).erase(unit);
  if (status == file_units::IO_OK) return true;
  set_error(J, (status == file_units::IO_Rename_Failed ? " => Error replacing file: " : " => Error writing file: ") +
            name + Failure_Reason_Text(unit));
  return false;
}

std::string Failure_Reason_Text(int unit) {
  const std::string reason = file_units::failure_reason(unit);
  return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string Input_Failure_Text(job::Refinement_Job& J, const std::string& name) {
  if (J.Files.Run_File_Clash && J.Files.Run_File_Name == name) return " (" + J.Files.Run_File_Reason + ")";
  return Read_Failure_Reason_Text(name);
}

std::string Read_Failure_Reason_Text(const std::string& path) {
  const std::string reason = file_units::input_failure(path).reason;
  return reason.empty() ? std::string() : " (" + reason + ")";
}

std::string Unreadable_Input_Text(const std::string& path) {
  const file_units::Input_Failure failure = file_units::input_failure(path);
  if (failure.missing) return " does not exist";
  return failure.reason.empty() ? std::string() : " cannot be read (" + failure.reason + ")";
}

std::string Output_Clash_Text(job::Refinement_Job& J, const std::string& name, int option) {
  if (const Job_File* in = same_as(J.Files.Job_Inputs, name, option)) return "the same file as the input " + in->Name;
  if (const Job_File* out = other_output(J.Files.Job_Outputs, name)) return "the same file as the output " + out->Name;
  return "";
}

std::string Input_Clash_Text(job::Refinement_Job& J, const std::string& name) {
  if (const Job_File* out = same_as(J.Files.Job_Outputs, name, 0)) return "the same file as the output " + out->Name;
  return "";
}

// Once: a file written again (a viewer file each cycle) would otherwise lengthen the list that
// every later open is checked against.
void Record_Job_Output(job::Refinement_Job& J, const std::string& name) {
  Job_File f = job_file(name);
  for (const Job_File& o : J.Files.Job_Outputs)
    if (o.Path == f.Path) return;
  J.Files.Job_Outputs.push_back(std::move(f));
}

int Open_Output_Unit(job::Refinement_Job& J, int unit, const std::string& name, Mode mode, file_units::Access access,
                     int option) {
  J.Files.Run_File_Name = name;
  J.Files.Run_File_Reason = Output_Clash_Text(J, name, option);
  J.Files.Run_File_Clash = !J.Files.Run_File_Reason.empty();
  J.Files.Run_File_Unit = unit;
  if (J.Files.Run_File_Clash) return file_units::IO_Open_Failed;
  const int status = file_units::open(unit, name, mode, access);
  if (status == file_units::IO_OK) Record_Job_Output(J, name);
  return status;
}

int Open_Input_Unit(job::Refinement_Job& J, int unit, const std::string& name, int rewritten_by) {
  // An input that is an output opened before it (through a link too) is refused: that output,
  // put in place or written on, would replace the data read (damage to an input).
  J.Files.Run_File_Name = name;
  J.Files.Run_File_Unit = unit;
  J.Files.Run_File_Reason = Input_Clash_Text(J, name);
  J.Files.Run_File_Clash = !J.Files.Run_File_Reason.empty();
  if (J.Files.Run_File_Clash) return file_units::IO_Open_Failed;
  const int status = file_units::open(unit, name, Mode::Read);
  if (status == file_units::IO_OK) Record_Job_Input(J, name, rewritten_by);
  return status;
}

void Record_Job_Input(job::Refinement_Job& J, const std::string& name, int rewritten_by) {
  if (!trim(name).empty()) J.Files.Job_Inputs.push_back(job_file(name, rewritten_by));
}

std::string Open_Run_Log(job::Refinement_Job& J, const std::string& name, const std::vector<std::string>& inputs) {
  for (const std::string& input : inputs)
    if (file_units::same_file(name, input)) return " (the same file as the input " + input + ")";
  file_units::close(Log_Unit);
  if (file_units::open(Log_Unit, name, Mode::Write) != file_units::IO_OK) return Failure_Reason_Text(Log_Unit);
  Job_File log = job_file(name);
  for (const Job_File& f : J.Files.Run_Logs)
    if (f.Path == log.Path) return "";
  J.Files.Run_Logs.push_back(log);
  J.Files.Job_Outputs.push_back(std::move(log));
  return "";
}

std::string Open_Failure_Text(job::Refinement_Job& J, int unit) {
  if (J.Files.Run_File_Clash && J.Files.Run_File_Unit == unit) return " (" + J.Files.Run_File_Reason + ")";
  return Failure_Reason_Text(unit);
}

bool Replace_Output_File(job::Refinement_Job& J, const std::string& name, std::string_view text) {
  const std::string clash = Output_Clash_Text(J, name);
  std::string reason;
  if (clash.empty() && file_units::replace_file(name, text, &reason) == file_units::IO_OK) {
    Record_Job_Output(J, name);
    return true;
  }
  Write_Message(J, (clash.empty() ? " => Error writing file: " : " => Error opening file: ") + name +
                   " (" + (clash.empty() ? reason : clash) + ")");
  J.Status.Job_Abnormal_End = true;
  return false;
}

bool Open_Result_Unit(job::Refinement_Job& J, int unit, const std::string& name, Mode mode) {
  if (Open_Output_Unit(J, unit, name, mode) == file_units::IO_OK) return true;
  Write_Message(J, " => Error opening file: " + name + Open_Failure_Text(J, unit));
  J.Status.Job_Abnormal_End = true;
  return false;
}

int Open_Result_File(job::Refinement_Job& J, const std::string& name) {
  int unit = 0;
  KSX_String_Utilities::get_logunit(unit);
  if (unit >= 0) return Open_Result_Unit(J, unit, name, Mode::Replace) ? unit : -1;
  Write_Message(J, " => Error opening file: " + name + Open_Failure_Text(J, unit));
  J.Status.Job_Abnormal_End = true;
  return -1;
}

void Close_Result_File(job::Refinement_Job& J, int unit) {
  if (Close_Run_File(J, unit)) return;
  Write_Message(J, J.Status.Run_Error_Text);
  J.Status.Job_Abnormal_End = true;
  J.Status.Run_Error = false;  // reported: the files opened after it are tested afresh
}

std::vector<std::string> Close_Run_Files(job::Refinement_Job& J) {
  std::vector<std::string> failures;
  while (!open_units(J).empty())
    if (!Close_Run_File(J, open_units(J).begin()->first)) failures.push_back(J.Status.Run_Error_Text);
  return failures;
}

std::vector<std::string> Discard_Run_Files(job::Refinement_Job& J) {
  std::vector<std::string> failures;
  auto& units = open_units(J);
  while (!units.empty()) {
    const auto [unit, replace] = *units.begin();
    if (replace) {
      file_units::close(unit, false);  // drops the temporary file; the older file stays
      units.erase(unit);
    } else if (!Close_Run_File(J, unit)) {
      failures.push_back(J.Status.Run_Error_Text);
    }
  }
  return failures;
}

namespace {

void write_unit(int unit, std::string_view text) {
  if (!file_units::is_connected(unit)) return;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    file_units::write_line(unit, text.substr(start, end == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
}

}  // namespace

void Out_Line(std::string_view text) { write_unit(Unit::Listing, text); }
void Sum_Line(std::string_view text) { write_unit(Unit::Summary, text); }
void Rpa_Line(std::string_view text) { write_unit(Unit::Rpa, text); }

void Write_Listing(std::string_view line) { file_units::write_line(Listing_Unit, line); }

}  // namespace tavrel
