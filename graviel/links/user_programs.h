// The user programs of the settings (menu entries 930-941) with the preparation and follow-up
// steps of the known families, and the start of a chosen program or command file.
#pragma once

#include <string>

namespace graviel {

struct Graviel_Job;

// Runs user program n (1-12).
void run_progr(Graviel_Job& G, int n);
// Lecture_ok: all seven McMaille reflection files are in the working folder.
void test_mcmaille_files(Graviel_Job& G);
void mcmaille_hkl_exist(Graviel_Job& G, const std::string& path, bool& exists);
// Commands 942, 1002, 1003: kind "exe", "bat" or "cmd".
void select_exe_file_to_run(Graviel_Job& G, const std::string& kind);

}  // namespace graviel
