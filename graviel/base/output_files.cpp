// The check of the files the program writes (output_files.h).
#include "graviel/base/output_files.h"

#include <filesystem>
#include <system_error>

#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/core/environment.h"

namespace graviel {
namespace {

std::string normal_path(const std::string& name) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(name, ec);
  return ec ? name : p.lexically_normal().string();
}

}  // namespace

void begin_output_check(Graviel_Job& G) {
  G.Output_Files = Output_Files_Block{};
  G.Output_Files.active = true;
}

void end_output_check(Graviel_Job& G) { G.Output_Files = Output_Files_Block{}; }

void note_input(Graviel_Job& G, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  if (G.Output_Files.active && !n.empty()) G.Output_Files.inputs.push_back(n);
}

void note_output(Graviel_Job& G, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  if (!G.Output_Files.active || n.empty()) return;
  for (const std::string& o : G.Output_Files.outputs)
    if (normal_path(o) == normal_path(n)) return;
  G.Output_Files.outputs.push_back(n);
}

std::string output_clash_text(Graviel_Job& G, const std::string& name) {
  const std::string n = fixfmt::trimmed(name);
  for (const std::string& input : G.Output_Files.inputs)
    if (file_units::same_file(n, input)) return "it is the file " + input + " read in this run";
  for (const std::string& output : G.Output_Files.outputs)
    if (normal_path(output) != normal_path(n) && file_units::same_file(n, output))
      return "it is the file " + output + " written in this run";
  return "";
}

int open_output_unit(Graviel_Job& G, int unit, const std::string& name, file_units::Mode mode) {
  G.Output_Files.refusal = output_clash_text(G, name);
  G.Output_Files.refused_unit = G.Output_Files.refusal.empty() ? -1 : unit;
  if (!G.Output_Files.refusal.empty()) return file_units::IO_Open_Failed;
  const int status = file_units::open(unit, name, mode);
  if (status == file_units::IO_OK) note_output(G, name);
  return status;
}

std::string output_failure_reason(Graviel_Job& G, int unit) {
  if (G.Output_Files.refused_unit == unit && !G.Output_Files.refusal.empty()) return G.Output_Files.refusal;
  return file_units::failure_reason(unit);
}

namespace {

// Refuses path by the check (Write_Error_Text then says why), or runs write and records path
// when it succeeds.
template <typename Write>
bool checked_write(Graviel_Job& G, const std::string& path, Write write) {
  if (const std::string clash = output_clash_text(G, path); !clash.empty()) {
    platform::Write_Error_Text = clash;
    return false;
  }
  if (!write()) return false;
  note_output(G, path);
  return true;
}

}  // namespace

bool write_output_text(Graviel_Job& G, const std::string& path, const std::string& text) {
  return checked_write(G, path, [&] { return platform::write_text_file(path, text); });
}

bool copy_output_file(Graviel_Job& G, const std::string& from, const std::string& to) {
  return checked_write(G, to, [&] { return platform::copy_file(from, to); });
}

}  // namespace graviel
