// Resources and helpers shared by the dialog tests of both backends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/scripted/scripted_backend.h"

// An output-options dialog in the editor's shape: a tab control whose pages are child dialogs
// (one of them with tabs of its own), a grid of value and refinement-box pairs on a page; an
// excluded-regions dialog with a tree; a dialog of the further field kinds.
inline const char* Dialog_Fixture = R"(
dialog 326 "Output Options" size 300 220
  check 1019 "Rpa" at 5 5 size 60 12
  check 1020 "Rpa negative" at 70 5 size 60 12
  tab 1550 at 5 20 size 290 170 page 108 page 327
  button 1 "OK" at 5 200 size 40 14 default
  button 2 "Cancel" at 50 200 size 40 14
  button 1342 "Refine All" at 95 200 size 40 14 disabled
end
dialog 108 "General"
  text 1514 "abc" at 5 5 size 60 12
  grid 1513 at 5 20 size 200 80 rows 2 columns 2 column 1 real "Value" column 2 check "Ref"
end
dialog 327 "Patterns"
  integer 1517 "3" at 5 5 size 30 12
  tab 1552 at 5 20 size 200 100 page 315 page 316
end
dialog 315 "Pattern 1"
  real 1521 "0.5" at 5 5 size 40 12
end
dialog 316 "Pattern 2"
  real 1522 "1.5" at 5 5 size 40 12
end
dialog 110 "Admin. Excluded Regions" size 200 160
  tree 1319 at 5 5 size 190 120
  button 1322 "Delete" at 5 130 size 40 14
  button 1 "Return" at 50 130 size 40 14
end
dialog 120 "Broken"
  tab 1600 page 108 page 999
end
dialog 101 "Settings" size 200 100
  radio 1001 "Cubic" group 1 checked
  radio 1002 "Hexagonal" group 1
  radio 1003 "Other" group 2 checked
  option 1004 items "x" "y" "z"
  list 1005 items "one" "two"
  trackbar 1006 range 0 100
  integer 1007 "50" spin
  picture 1008
end
)";

// The scripted backend on script s and a fresh first kit whose resources are text (read as the
// file named file).
inline void start_with_resources(platform::Script s, const char* text, const char* file) {
  platform::use_scripted_backend(std::move(s));
  pull_kit::Reset_Kit();
  platform::Resources = platform::Resource_Set{};
  ASSERT_TRUE(platform::parse_resources(text, file, platform::Resources)) << platform::Resource_Error_Text;
}

// The details of the scripted backend's records of one kind, in order.
inline std::vector<std::string> details(const std::string& kind) {
  std::vector<std::string> out;
  for (const platform::Record& r : platform::Scripted.of(kind)) out.push_back(r.detail);
  return out;
}
