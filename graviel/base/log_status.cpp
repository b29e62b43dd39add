// Log window and file, status-bar layouts (log_status.h).
#include "graviel/base/log_status.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/text_windows.h"
#include "graviel/job/graviel_job.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"

namespace graviel {

// Opens text windows, appends log lines to a file and a window, and keeps the items of the status
// bar. write_log_file opens its window on demand through text_window and stores the handle in
// G.Log_Status for the next call. The layout functions only replace status_items; the bar shows
// them once set_status_bar runs, directly or through set_status_item. File contents, log lines and
// status text are converted from cp1252 to UTF-8 for display, while the log file gets them
// unconverted.
void place_window(platform::Window& w, const Screen_Place& place) {
  const auto [sw, sh] = platform::backend().screen_size ? platform::backend().screen_size()
                                                         : std::pair<int, int>{1280, 1024};
  auto pixels = [](double fraction, int screen) { return static_cast<int>(std::lround(fraction * screen)); };
  // Places are fractions of the screen: 0.25 of a width of 1280 is 320. A negative corner becomes
  // 0, and a size is at least 1 pixel.
  w.x = std::max(0, pixels(place.left, sw));
  w.y = std::max(0, pixels(place.top, sh));
  w.width = std::max(1, pixels(place.width, sw));
  w.height = std::max(1, pixels(place.height, sh));
}

// title and text are passed on as they are, so the caller converts them to UTF-8 first, as
// replace_file_window does.
int text_window(const std::string& title, const std::string& text, const Screen_Place& place, bool monospaced,
                int points) {
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.title = title;
  w.editor = true;
  if (monospaced) w.editor_font = 1;
  w.editor_font_points = points;
  place_window(w, place);
  w.text = text;
  const int h = platform::open_window(w);
  push_kit::Set_Window_Icon(h, "graviel_icon");
  if (!text.empty()) platform::changed(h, platform::Change::Text);
  attach_drag_proc(h);  // marked text goes to the clipboard
  return h;
}

std::string file_window_text(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return cp1252_to_utf8(text.str());
}

void replace_file_window(int& handle, const std::string& title, const std::string& name, const Screen_Place& place) {
  // A handle that is not 0 may belong to a window closed since, so the window itself is looked up
  // before closing.
  if (handle != 0 && platform::window(handle) != nullptr) platform::close_window(handle);
  handle = text_window(cp1252_to_utf8(title), file_window_text(name), place);
}

void write_log_file(Graviel_Job& G, const std::string& text) {
  // The log is appended to, never over a file that a command-file run reads or writes (a link
  // onto its pattern): appended there, its lines would change the user's data or a result of
  // the run. They then go to the log window alone.
  std::ofstream file;
  if (output_clash_text(G, G.Plot_State.log_file_name).empty()) file.open(G.Plot_State.log_file_name, std::ios::app | std::ios::binary);
  if (G.Log_Status.log_file_window == 0 || platform::window(G.Log_Status.log_file_window) == nullptr)
    G.Log_Status.log_file_window = text_window("Log file:", "", Screen_Place{}, true, 8);  // courier, 8 points
  std::vector<std::string> lines;
  // A text starting with ">" gets a spacer line before it, so "> run" adds two lines; a blank text
  // adds one line holding a single blank.
  const std::string t = trim(text);
  if (t.empty())
    lines = {" "};
  else if (t[0] == '>')
    lines = {" ", t};
  else
    lines = {t};
  platform::Window* w = platform::window(G.Log_Status.log_file_window);
  for (const std::string& l : lines) {
    if (file) file << l << '\n';
    if (w) w->text += cp1252_to_utf8(l) + "\n";
  }
  // Announced once after the loop, however many lines were added.
  if (w) platform::changed(G.Log_Status.log_file_window, platform::Change::Text);
  push_kit::Set_Foreground(G.Log_Status.log_file_window);
}

namespace {
void layout(Graviel_Job& G, std::vector<Status_Item> items) {
  G.Log_Status.status_items = std::move(items);
  G.Log_Status.nb_status_in_status_bar = static_cast<int>(G.Log_Status.status_items.size());
}
}  // namespace

void general_status_bar(Graviel_Job& G) { layout(G, {{7, ""}, {4, ""}, {1, ""}, {2, ""}, {12, " "}, {12, " "}}); }

void new_status(Graviel_Job& G) {
  layout(G, {{12, "Mouse: Left : select point / Right: Valid & exit"}, {12, " "}, {12, " "}});
}

void clear_status(Graviel_Job& G) { layout(G, {{12, " "}, {12, " "}, {12, " "}}); }

void set_status_bar(Graviel_Job& G) {
  std::string s;
  for (const Status_Item& it : G.Log_Status.status_items) {
    const std::string t = trim(it.text);
    // Blank items leave no separator behind: "a", " " and "b" show as "a   |   b".
    if (t.empty()) continue;
    if (!s.empty()) s += "   |   ";
    s += t;
  }
  push_kit::Set_Status_Text(cp1252_to_utf8(s));
}

void set_status_item(Graviel_Job& G, int n, const std::string& text) {
  if (n < 1) return;
  // n counts from 1, and a number past the end adds empty items: n = 5 on three items creates the
  // fourth and fifth.
  if (static_cast<int>(G.Log_Status.status_items.size()) < n) G.Log_Status.status_items.resize(static_cast<std::size_t>(n));
  G.Log_Status.status_items[static_cast<std::size_t>(n - 1)].text = text;
  set_status_bar(G);
}

}  // namespace graviel
