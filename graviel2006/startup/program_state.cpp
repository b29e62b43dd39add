#include "graviel2006/startup/program_state.h"

#include <algorithm>
#include <utility>

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {

Profile_Slot& Slot(Graviel2006_Job& G, int i) {
  if (static_cast<int>(G.Store.Profiles.size()) < i) G.Store.Profiles.resize(static_cast<std::size_t>(i));
  return G.Store.Profiles[static_cast<std::size_t>(i - 1)];
}

// Every field back to its default, not only the texts, counts, limits, constants and the five
// point arrays: the readers write into a reset slot only what their file gives, so a temperature,
// monitor, step or presence flag kept from the profile the slot held before would pass to the new
// one (a plainly wrong result: sorting, the contour's temperature axis and the normalisation
// would take the old profile's values).
void Init_Pattern(Diffraction_Pattern& pattern) { pattern = Diffraction_Pattern{}; }

void Init_Profile_Record(Profile_Display_Record& record) { record = Profile_Display_Record{}; }

void Copy_Pattern(const Diffraction_Pattern& source, Diffraction_Pattern& target) { target = source; }
void Copy_Profile_Record(const Profile_Display_Record& source, Profile_Display_Record& target) { target = source; }
void Swap_Patterns(Diffraction_Pattern& a, Diffraction_Pattern& b) { std::swap(a, b); }
void Swap_Profile_Records(Profile_Display_Record& a, Profile_Display_Record& b) { std::swap(a, b); }

void Sort_Profile_Slots(Graviel2006_Job& G, int mode, std::vector<double>& key) {
  if (mode != 1 && mode != 2) return;
  // A key shorter than the store would be read past its end: only the slots it covers move.
  const int n = std::min(G.Store.nperfiles, static_cast<int>(key.size()));
  for (int pass = 1; pass <= n; ++pass)
    for (int j = 1; j < n; ++j) {
      const double a = key[static_cast<std::size_t>(j - 1)], b = key[static_cast<std::size_t>(j)];
      if (!(mode == 1 ? a > b : b > a)) continue;
      Swap_Patterns(Slot(G, j).pattern, Slot(G, j + 1).pattern);
      Swap_Profile_Records(Slot(G, j).display, Slot(G, j + 1).display);
      std::swap(key[static_cast<std::size_t>(j - 1)], key[static_cast<std::size_t>(j)]);
    }
}

// An array that holds fewer than npts values gets zeros after its own: copying its first npts
// values as such would read past its end (a crash or garbage points).
void Resize_Pattern_Arrays(Diffraction_Pattern& pattern) {
  const std::size_t n = static_cast<std::size_t>(std::max(0, pattern.npts));
  for (auto* v : {&pattern.x, &pattern.y, &pattern.ycalc})
    if (!v->empty()) v->resize(n, 0.0);
}

void Set_Status(Graviel2006_Job& G, int part, const std::string& text) {
  if (part < 1 || part > 5) return;
  G.Config.Status_Parts[static_cast<std::size_t>(part - 1)] = text;
  // Always the main window's bar, whichever window is the current output window.
  platform::set_status_text(0, part, text);
}

void Close_All_Profiles(Graviel2006_Job& G) {
  for (int i = 1; i <= G.Store.nperfiles && i <= static_cast<int>(G.Store.Profiles.size()); ++i) {
    Init_Pattern(Slot(G, i).pattern);
    Init_Profile_Record(Slot(G, i).display);
  }
  G.Store.nperfiles = 0;
  G.Store.ProfilePRFloaded = false;
  G.Store.ProfilePRFactive = 0;
  G.Store.ProfileShown.assign(MaxProfiles, true);
  G.Store.PRF_Curve_Switches = {true, true, true};
  G.Store.Raw_Efficiency_Flag = false;
  G.Store.ViewTargetCentre = false;
  pull_kit::WMenuSetState(40111, 2, 0);
  Set_Status(G, 3, " ");
  Set_Status(G, 4, " ");
  G.Store.Shift_Offsets = {0.0, 0.0};
  G.Store.Numor_Data_Flag = false;
  G.Quick_View.QuickViewOpen = false;
  G.Preferences.DisplayPreferences.QuickViewShowExcl = true;
  G.Reflection_Generator.NGenRefl = 0;
  G.Reflection_Generator.GenRefl.clear();
  if (G.Reflection_Generator.HKLGenShown) {
    pull_kit::WDialogSelect(156);
    pull_kit::WDialogUnload(156);
    G.Reflection_Generator.HKLGenShown = false;
  }
  if (G.Mouse_Modes.ClipBoardShown) {
    pull_kit::WDialogSelect(128);
    pull_kit::WDialogUnload(128);
    G.Mouse_Modes.ClipBoardShown = false;
  }
}

}  // namespace graviel2006
