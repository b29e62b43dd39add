// The check of the files the program writes (output_files.h).
#include "graviel/base/output_files.h"

#include "graviel/job/graviel_job.h"
#include "platform/core/environment.h"

namespace graviel {

void begin_output_check(Graviel_Job& G) {
  // A fresh block drops any names kept from an earlier run; active has to be set after it, or the
  // new block would overwrite the flag.
  G.Output_Files = Output_Files_Block{};
  G.Output_Files.active = true;
}

void end_output_check(Graviel_Job& G) { G.Output_Files = Output_Files_Block{}; }

void note_input(Graviel_Job& G, const std::string& name) {
  if (G.Output_Files.active) file_units::note_input(G.Output_Files.files, name);
}

void note_output(Graviel_Job& G, const std::string& name) {
  if (G.Output_Files.active) file_units::note_output(G.Output_Files.files, name);
}

std::string output_clash_text(Graviel_Job& G, const std::string& name) {
  // Needs no test of active: outside a run the block has been reset, so no recorded name can
  // clash.
  return file_units::output_clash_text(G.Output_Files.files, name);
}

int open_output_unit(Graviel_Job& G, int unit, const std::string& name, file_units::Mode mode) {
  if (G.Output_Files.active) return file_units::open_output(G.Output_Files.files, unit, name, mode);
  // Outside a run the unit opens unchecked; the reset keeps an earlier refusal from being reported
  // by output_failure_reason, which reads the same block.
  G.Output_Files.files.refused_unit = -1;
  return file_units::open(unit, name, mode);
}

std::string output_failure_reason(Graviel_Job& G, int unit) {
  return file_units::output_failure_reason(G.Output_Files.files, unit);
}

namespace {

// Refuses path by the check (Write_Error_Text then says why), or runs write and records path
// when it succeeds.
template <typename Write>
bool checked_write(Graviel_Job& G, const std::string& path, Write write) {
  // The check comes before write runs, because afterwards the file would already be replaced.
  if (const std::string clash = output_clash_text(G, path); !clash.empty()) {
    platform::Write_Error_Text = clash;
    return false;
  }
  if (!write()) return false;
  // Reached only after a successful write, so a failed one leaves no record of path.
  note_output(G, path);
  return true;
}

}  // namespace

bool write_output_text(Graviel_Job& G, const std::string& path, const std::string& text) {
  return checked_write(G, path, [&] { return platform::write_text_file(path, text); });
}

bool copy_output_file(Graviel_Job& G, const std::string& from, const std::string& to) {
  // Only the target is checked and recorded; from is not noted as an input here.
  return checked_write(G, to, [&] { return platform::copy_file(from, to); });
}

}  // namespace graviel
