// The reading-data box (reading_box.h).
#include "graviel/import/reading_box.h"

#include "graviel/base/dialog_builder.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/data_import.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/dialogs.h"

namespace graviel {

void close_reading_data_box() { close_if_loaded(reading_data_box); }

void close_tmp_window() {
  close_if_loaded(Stop_Box);
  close_if_loaded(Stop_Question_Box);
  close_reading_data_box();
}

void create_reading_data_box(Graviel_Job& G, const std::string& mode) {
  // Both stages use one dialog id, so the "read" box is closed before the "process" one is built
  // under it.
  close_tmp_window();
  // Only the prefix counts: "reading" picks the first text just as "read" does, and an empty mode
  // falls through to the last.
  const std::string text = mode.substr(0, 4) == "read"      ? "Graviel is reading the data"
                           : mode.substr(0, 7) == "process" ? "Processing data for plot. Please wait ..."
                                                            : "Reading and process the data";
  Dialog_In_Code d(reading_data_box, trim(G.Plot_State.current_file_name) + ":", 200);
  d.add(1, platform::Field_Kind::Label, text, 5, 5, 190);
  d.show_modeless(25);
}

Reading_Box::Reading_Box(Graviel_Job& job, bool close, bool show) : G(job), close_on_failure(close), shown(show) {
  if (shown) create_reading_data_box(G, "read");
}

// The outcome is Lecture_ok as it stands when the scope ends, so the load must have set it by
// then.
Reading_Box::~Reading_Box() {
  // Without this return a silent load that succeeds would open the "process" box and close an open
  // stop box.
  if (!shown) return;
  if (G.Plot_State.Lecture_ok)
    create_reading_data_box(G, "process");
  else if (close_on_failure)
    close_reading_data_box();
}

}  // namespace graviel
