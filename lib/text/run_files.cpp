// The check of the files a run writes (run_files.h).
#include "text/run_files.h"

#include <filesystem>
#include <system_error>

#include "text/fixed_format.h"

namespace file_units {
namespace {

// Works on the spelling alone, relative to the current folder: "out.txt" and "./out.txt" give the
// same path, while a symbolic link keeps its own name. If no absolute path can be formed, the name
// comes back unchanged.
std::string normal_path(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

}  // namespace

void note_input(Run_Files& F, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  if (!n.empty()) F.inputs.push_back(n);
}

void note_output(Run_Files& F, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  if (n.empty()) return;
  for (const std::string& o : F.outputs)
    if (normal_path(o) == normal_path(n)) return;
  F.outputs.push_back(n);
}

Output_Clash output_clash(const Run_Files& F, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  // Inputs come first and match under any spelling, their own name included, so a file that is
  // both read and written is reported as an input.
  for (const std::string& input : F.inputs)
    if (same_file(n, input)) return {input, true};
  // An output may be written again under its own path. With "out.txt" recorded, "./out.txt"
  // passes, but a link onto it clashes.
  for (const std::string& output : F.outputs)
    if (normal_path(output) != normal_path(n) && same_file(n, output)) return {output, false};
  return {};
}

std::string output_clash_text(const Run_Files& F, const std::string& name) {
  const Output_Clash c = output_clash(F, name);
  if (c.file.empty()) return "";
  return "it is the file " + c.file + (c.input ? " read in this run" : " written in this run");
}

std::string check_outputs(Run_Files& F, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (const std::string clash = output_clash_text(F, name); !clash.empty()) return fixfmt::trimmed(name) + ": " + clash;
    // Recorded before the next name is checked, so later names are compared with it too. Names
    // ahead of a clash stay recorded.
    note_output(F, name);
  }
  return "";
}

int open_output(Run_Files& F, int unit, const std::string& name, Mode mode, Access access) {
  // Each call overwrites the previous refusal, so an accepted open clears it, whatever its unit.
  F.refusal = output_clash_text(F, name);
  F.refused_unit = F.refusal.empty() ? -1 : unit;
  if (!F.refusal.empty()) return IO_Open_Failed;
  const int status = open(unit, name, mode, access);
  if (status == IO_OK) note_output(F, name);
  return status;
}

std::string output_failure_reason(const Run_Files& F, int unit) {
  // A refused open never reached open(), so the unit's own failure reason would not describe it.
  if (F.refused_unit == unit && !F.refusal.empty()) return F.refusal;
  return failure_reason(unit);
}

std::string refusal_text(const Run_Files& F, int unit) {
  return F.refused_unit == unit && !F.refusal.empty() ? " (" + F.refusal + ")" : "";
}

std::string open_file_clash_text(const std::vector<std::string>& open_files, const std::string& name) {
  Run_Files F;
  // Noted as inputs because an output's own path would be let through.
  for (const std::string& f : open_files) note_input(F, f);
  const Output_Clash c = output_clash(F, name);
  return c.file.empty() ? "" : "it is the file " + c.file + " open in the window";
}

int replace_output_file(Run_Files& F, const std::string& path, std::string_view text, std::string* reason) {
  // The refusal goes only to reason; F.refusal and F.refused_unit keep what the last open_output
  // left.
  if (const std::string clash = output_clash_text(F, path); !clash.empty()) {
    if (reason) *reason = clash;
    return IO_Open_Failed;
  }
  const int status = replace_file(path, text, reason);
  if (status == IO_OK) note_output(F, path);
  return status;
}

}  // namespace file_units
