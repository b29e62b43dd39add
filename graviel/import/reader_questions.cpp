// The questions the readers ask about the data of a file (pattern_readers.h, raw_readers.h):
// normalised or raw INSTRM = 11 data, counts or counts per second, GSAS constant wavelength or
// time of flight.
#include <algorithm>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/log_status.h"
#include "graviel/import/data_import.h"
#include "graviel/import/pattern_readers.h"
#include "graviel/import/raw_readers.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/resources.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {
namespace {

using platform::Field_Kind;

// Two radio buttons in a column, the first chosen, OK and Cancel: 1 or 2, 0 when not closed
// with OK. Built again at every call.
int two_choice_question(int id, const std::string& title, const std::string& first, const std::string& second) {
  Dialog_In_Code d(id, title, 150);
  d.add(1, Field_Kind::Radio, first, 10, 5, 130, 1).int_value = 1;
  d.add(2, Field_Kind::Radio, second, 10, 16, 130, 1).int_value = 0;
  d.finish(35);
  return radio_choice(id, 1, 2);
}

void refuse_gsas_kind(Graviel_Job& G, const std::string& text, const std::string& log_text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message: ", platform::Buttons_OK, platform::Icon_Exclamation);
  if (G.Plot_State.log_file) {
    write_log_file(G, log_text);
    write_log_file(G, " ");
  }
  G.Plot_State.Lecture_ok = false;
}

}  // namespace

bool instrm11_data_type(Graviel_Job& G, int& choice) {
  G.Plot_State.click_on_ok = true;
  if (silent_mode(G)) {  // command-line runs take normalised data without asking
    choice = 1;
    return true;
  }
  const int k = two_choice_question(Instrm11_Dialog, "INSTRM = 11 data file:", "normalised data", "raw un-normalised data");
  G.Plot_State.click_on_ok = k != 0;
  if (k != 0) choice = k == 1 ? 1 : 0;
  return G.Plot_State.click_on_ok;
}

bool dialog_box_cps(Graviel_Job& G, bool& per_second) {
  const int k = two_choice_question(Cps_Dialog, ".UXD data:", "Countings", "Counts per second");
  G.Plot_State.click_on_ok = k != 0;
  if (k != 0) per_second = k == 2;
  return G.Plot_State.click_on_ok;
}

bool dialog_box_2theta_tof(Graviel_Job& G) {
  int& last = G.Format_Dialogs.gsas_kind_last;  // the last choice is shown again
  bool tof = G.Pattern_Readers.gsas_x_kind == -1;
  if (!silent_mode(G)) {
    Dialog_In_Code d(Gsas_Kind_Dialog, "      Type of GSAS data       ", 150);
    d.add(1, Field_Kind::Radio, "Constant Wavelength data", 10, 5, 130, 1).int_value = last == 1;
    d.add(2, Field_Kind::Radio, "Time of flight data", 10, 16, 130, 1).int_value = last == 2;
    d.finish(35);
    auto& fields = platform::Resources.dialogs[Gsas_Kind_Dialog].fields;  // an OK button only
    fields.erase(std::remove_if(fields.begin(), fields.end(), [](const platform::Field& f) { return f.id == 2; }),
                 fields.end());
    int shown = 0;
    const int k = radio_choice(Gsas_Kind_Dialog, 1, 2, &shown);
    if (shown != 0) last = shown;  // kept from one showing to the next, however it is left
    if (k == 0) return G.Plot_State.Lecture_ok;  // left without OK: nothing changes
    tof = k == 2;
  }
  if (!tof && G.Plot_State.Npat != 1 && G.Plot_State.data_tof) {
    refuse_gsas_kind(G, "! Constant wavelength data can not be midex with time of flight data !",
                     " => ! Constant wavelength data cannot be mixed with time of flight data !");
    return false;
  }
  if (tof && G.Plot_State.Npat != 1 && !G.Plot_State.data_tof) {
    refuse_gsas_kind(G, "! Time of flight data cannot be mixed with constant wavelength data ! ",
                     " => ! Time of flight data cannot be mixed with constant wavelength data !");
    return false;
  }
  // One kind flag of the data at a time: the 2theta flag left on beside time of flight would
  // have the X-space conversions take these times for angles (a wrong result).
  G.Plot_State.data_tof = tof;
  G.Plot_State.data_2theta = !tof;
  G.Plot_State.data_energy = false;
  return true;
}

}  // namespace graviel
