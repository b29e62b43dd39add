// The block of settings_suite and the types it is made of, without the routines
// (declared in graviel/settings/settings_suite.h).
#pragma once

#include <istream>
#include <string>

namespace graviel {

struct Graviel_Job;

struct Settings_Suite_Block {
  // ---- Counts of the user programs (0 to 12) and of the web links (0 to 5) ----
  int n_user_programs = 0, n_web_sites = 0;
  // ---- Last files ----
  std::string last_pattern_file, last_raw_file, last_profile_file, last_gvz_file;
  int data_format = 1;
};

}  // namespace graviel
