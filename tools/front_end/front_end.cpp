// The front-ends' shared window code over the windowing layer.
#include "tools/front_end/front_end.h"

#include <algorithm>
#include <map>
#include <set>

#include "platform/core/backend.h"
#include "platform/core/dialogs.h"
#include "platform/core/environment.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"
#include "text/window/ksx_message_window.h"

namespace front_end {

namespace PK = pull_kit;

// Strips spaces only: a tab or a carriage return at the end stays. A string of nothing but spaces
// gives an empty one.
std::string rtrim(const std::string& s) {
  const auto e = s.find_last_not_of(' ');
  return e == std::string::npos ? std::string() : s.substr(0, e + 1);
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

std::string cut(const std::string& s, std::size_t n) { return s.substr(0, std::min(n, s.size())); }

std::string row_label(const std::string& stem, int number, std::size_t width) {
  return stem + fixfmt::trimmed(fixfmt::pad(fixfmt::write("(1x,i11)", number), width));
}

// Keeps each line's own ending beside its text, so that merge_job_lines can put an unedited line
// back byte for byte. The keys are left empty here; a line whose key stays empty is never replaced
// by the merge.
std::vector<Keyed_Line> read_job_lines(std::istream& in) {
  std::vector<Keyed_Line> lines;
  std::string text;
  file_units::Line_End end = file_units::Line_End::None;
  while (file_units::get_line(in, text, &end)) {
    using E = file_units::Line_End;
    // A last line without a line end falls through to "\n", so it gains one when it is written
    // back.
    lines.push_back({"", text, end == E::CR_LF ? "\r\n" : end == E::CR ? "\r" : "\n"});
  }
  return lines;
}

// Merges by comparing what the program writes for the job as it was read with what it writes now.
// Where a key's texts are equal in both, the file's lines stand, with their own spelling and line
// ends. With "A 1.0 ! note" in the file and "A 1" written both times, the file's line stays; if "A
// 2" is written now, it replaces the whole line.
std::string merge_job_lines(const std::vector<Keyed_Line>& file_lines,
                            const std::vector<Keyed_Line>& written_as_read,
                            const std::vector<Keyed_Line>& written_now) {
  std::string out;
  auto put = [&out](const std::string& s) { out += s + "\n"; };
  // With no file lines to keep, everything written now goes out, including lines without a key,
  // which the merge below skips.
  if (file_lines.empty()) {
    for (const Keyed_Line& l : written_now) put(l.text);
    return out;
  }
  std::map<std::string, std::vector<std::string>> before, now;
  std::vector<std::string> order;
  for (const Keyed_Line& l : written_as_read)
    if (!l.key.empty()) before[l.key].push_back(l.text);
  for (const Keyed_Line& l : written_now) {
    if (l.key.empty()) continue;
    if (!now.count(l.key) && std::find(order.begin(), order.end(), l.key) == order.end()) order.push_back(l.key);
    now[l.key].push_back(l.text);
  }
  for (const auto& [key, lines] : before) {
    (void)lines;
    if (std::find(order.begin(), order.end(), key) == order.end()) order.push_back(key);
  }
  // A key missing on one side counts as an empty list, so an added or a removed key is edited. A
  // key missing on both sides is unedited, which keeps file lines the program does not write.
  // Repeated lines compare as a list: their number and order matter too.
  auto edited = [&](const std::string& key) {
    const auto b = before.find(key);
    const auto n = now.find(key);
    const std::vector<std::string> none;
    return (b == before.end() ? none : b->second) != (n == now.end() ? none : n->second);
  };
  std::set<std::string> in_file, placed;
  for (const Keyed_Line& l : file_lines) {
    if (l.key.empty() || !edited(l.key)) {
      out += l.text + l.end;
      in_file.insert(l.key);
      continue;
    }
    in_file.insert(l.key);
    // All new lines of an edited key go where its first line stood, and its later lines are
    // dropped. Three old lines in separate places and two new ones give two lines at the first
    // place; no new ones remove the key.
    if (!placed.insert(l.key).second) continue;
    if (const auto n = now.find(l.key); n != now.end())
      for (const std::string& t : n->second) put(t);
  }
  // What remains are edited keys that the file does not have. They go to the end, in the order in
  // which they were first written.
  for (const std::string& key : order) {
    if (in_file.count(key) || !edited(key)) continue;
    if (const auto n = now.find(key); n != now.end())
      for (const std::string& t : n->second) put(t);
  }
  return out;
}

// Returns true on an error. The result of the first InfoError call is thrown away so that an error
// left by an earlier call is not taken for one of this read. The argument is overwritten even when
// the read fails.
bool get_text(int field, std::string& into, std::size_t width) {
  PK::InfoError(1);
  std::string v;
  PK::WDialogGetString(field, v);
  into = cut(v, width);
  return PK::InfoError(1) != 0;
}

void open_main_window(const std::string& title, int dialog, int x, int y) {
  PK::WindowOpenAt(title, x, y, 0, 0, 30001);
  PK::WMenuToolbar(30101);
  PK::WDialogLoad(dialog);
  // The form is a part of the main window, under its menu and tool bar, not a window over them.
  PK::WDialogShowInMainWindow();
}

// Fits functions such as run_on_code that return an empty string for success: the box appears only
// when there is a message.
bool no_error(const std::string& message) {
  if (message.empty()) return true;
  KSX_Message_Window::Show_Error_Box(message);
  return false;
}

std::optional<std::string> choose_file(const std::string& filter, int flags, const std::string& title,
                                       bool save) {
  std::string name;
  PK::WSelectFile(filter, flags, name, title, save);
  if (PK::WInfoDialog(PK::Exit_Confirmed) != 1 || blank(name)) return std::nullopt;
  return name;
}

// The separator stays in the folder name, so "/job.sat" leads to "/" and not to an empty name. A
// name without a separator leaves the working folder as it is.
void follow_folder(const std::string& name, char sep) {
  const auto at = name.rfind(sep);
  if (at != std::string::npos) PK::IOsDirChange(name.substr(0, at + 1));
}

void browse_working_folder(std::string& held, const std::string& start, int dialog, int field) {
  std::string folder = start;
  PK::WSelectDir(72, folder, "Select Working Directory");
  if (PK::WInfoDialog(PK::Exit_Confirmed) == 1 && !blank(folder)) {
    PK::IOsDirChange(folder);
    held = cut(folder, 150);
  }
  // The form is selected again before its field is written. This also runs after a cancelled
  // choice, when the field shows the folder still held.
  PK::WDialogSelect(dialog);
  PK::WDialogPutString(field, rtrim(held));
}

namespace {

void set_main_status(const std::string& text) {
  platform::Window* w = platform::window(0);
  if (!w) return;
  w->status = text;
  platform::changed(0, platform::Change::Status);
}

}  // namespace

// Returns only when the editor is closed, as it runs its own message loop. Menu items, status text
// and field states are recorded before they are changed and put back afterwards.
void show_text_file(const std::string& file, const std::string& title, int dialog,
                    const std::optional<Editor_Lock>& lock) {
  std::vector<std::pair<int, bool>> greyed;
  std::string status;
  if (lock) {
    for (int id : lock->commands)
      if (const platform::Menu_Item* item = platform::Resources.menus.at(30001).item(id)) {
        // The old state is noted before the item is greyed, so that an item already grey stays
        // grey after the editor closes.
        greyed.emplace_back(id, item->greyed);
        PK::WMenuSetState(id, 1, 0);
      }
    if (const platform::Window* w = platform::window(0)) status = w->status;
    set_main_status(lock->status);
  }
  // The form takes no typing while the editor is open (its commands are not handled then, and
  // what the caller does after may read the form anew): its fields are disabled, visibly, and
  // get their states back when the editor closes.
  PK::WDialogSelect(dialog);
  // Fields in any other state are not recorded, so closing the editor does not enable a field that
  // was disabled before. The list is completed before the first state changes, and tells read-only
  // fields from enabled ones.
  std::vector<std::pair<int, int>> states;
  if (const platform::Dialog_Store* form = PK::Current_Dialog())
    for (const platform::Field& f : form->fields)
      if (f.state == platform::Field_Enabled || f.state == platform::Field_Read_Only) states.emplace_back(f.id, f.state);
  for (const auto& [id, state] : states) PK::WDialogFieldState(id, platform::Field_Disabled);
  int handle = 0;
  PK::Child_Window spec;
  spec.title = title;
  spec.width = 800;
  spec.height = 600;
  PK::WindowOpenChild(handle, spec);
  PK::WEditFile(file, 0, 0);
  // Messages other than a close request are taken and dropped, so a command chosen meanwhile does
  // not run later.
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    if (type == platform::Event_Close_Request) break;
  }
  PK::WindowCloseChild(handle);
  PK::WDialogSelect(dialog);
  for (const auto& [id, state] : states) PK::WDialogFieldState(id, state);
  if (!lock) return;
  for (const auto& [id, grey] : greyed) PK::WMenuSetState(id, 1, grey ? 0 : 1);
  set_main_status(status);
}

// A blank suite folder opens nothing and gives no message. Otherwise the chm file is taken from
// "Help" on Windows and the html file from "Html" elsewhere.
void open_help_file(const std::string& suite_folder, char sep, bool windows, const std::string& chm,
                    const std::string& html) {
  if (blank(suite_folder)) return;
  const std::string s(1, sep);
  const std::string root = rtrim(suite_folder);
  PK::WHelpFile(windows ? root + s + "Help" + s + chm : root + s + "Html" + s + html);
}

// Waits for the program to end and returns an empty string on success. The output is captured
// because run_failure quotes its end. A blank code is replaced by the file path, and either is cut
// to 80 characters.
std::string run_on_code(const std::string& program, const std::string& code, const std::string& file_path) {
  std::string run_code = blank(code) ? rtrim(file_path) : rtrim(code);
  if (run_code.size() > 80) run_code.resize(80);
  platform::Process_Request req;
  req.argv = {program, run_code};
  req.hidden = true;
  req.wait = true;
  req.capture_output = true;
  return run_failure(program, platform::run_process(req));
}

std::string run_failure(const std::string& program, const platform::Process_Result& r) {
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is taken.
  std::string name = program.substr(program.find_last_of('/') + 1);
  if (!r.started) return "Program " + name + " could not be started";
  if (r.exit_status == 0) return {};
  if (!name.empty() && name[0] >= 'a' && name[0] <= 'z') name[0] = static_cast<char>(name[0] - 'a' + 'A');
  std::string msg = name + " stopped with an error; no new output file was written:";
  for (const std::string& l : platform::last_lines(r.output, 2)) msg += "\n" + l;
  return msg;
}

// Returns false for the two exit commands alone, which run_event_loop treats like a close request;
// an unknown id is ignored and returns true.
bool job_menu_command(const Job_Menu& menu, int id) {
  switch (id) {
    case 40005:
      menu.new_job();
      break;
    case 40006:
      menu.open_job();
      break;
    case 40008:
    case 40009:
      if (menu.read_form()) {
        if (id == 40009) {
          menu.save_as();
        } else {
          menu.save();
        }
      }
      break;
    case 40002:
      // The job runs only after the form was read and saved, so a refused value or a failed save
      // stops it. The after_run hook may be empty; when set, it is called even if nothing ran.
      if (menu.read_form() && menu.save()) menu.run();
      if (menu.after_run) menu.after_run();
      break;
    case 40007:
    case 40012:
      menu.view_listing();
      break;
    case 40010:
      menu.view_other();
      break;
    case 40102:
      menu.view_job_file();
      break;
    case 40003:
      menu.help();
      break;
    case 40004:
    case 40011:
      return false;
    default:
      break;
  }
  return true;
}

// A snapshot to compare with another one of the same form. The separator keeps "ab", "c" apart
// from "a", "bc". Field states are not part of it, so greying a field is no edit. The dialog stays
// selected afterwards.
std::string form_contents(int dialog, const std::vector<int>& left_out) {
  PK::WDialogSelect(dialog);
  std::string all;
  if (const platform::Dialog_Store* form = PK::Current_Dialog())
    for (const platform::Field& f : form->fields) {
      if (std::find(left_out.begin(), left_out.end(), f.id) != left_out.end()) continue;
      all += f.text + '\x1f' + std::to_string(f.int_value) + '\x1f' + std::to_string(f.real_value) + '\x1f';
      for (const auto& row : f.cells)
        for (const std::string& c : row) all += c + '\x1f';
    }
  return all;
}

int ask_unsaved_changes(const std::string& name) {
  PK::WMessageBox(platform::Buttons_Yes_No_Cancel, platform::Icon_Question, 1,
                  "The control data of " + name + " were changed.\r\nSave them before they are lost?",
                  "Unsaved Changes");
  return PK::WInfoDialog(PK::Exit_Button);
}

// The variant matters only when the type is not 6; whatever matches neither test gets "MACO".
std::string system_tag() {
  const platform::OS_Info os = platform::os_info();
  return os.type == 6 ? "WIND" : (os.variant == 14 ? "LINU" : "MACO");
}

void run_job_form(const std::function<bool(int id)>& command, const std::function<void()>& browse,
                  const std::function<void(int field)>& count_changed, const std::function<bool()>& may_close) {
  run_event_loop(
      [&](int type, int value, int value2) {
        if (type == platform::Event_Menu) return command(value);
        if (type == platform::Event_Push_Button) browse();
        else if (type == platform::Event_Field_Changed) count_changed(value2);
        return true;
      },
      may_close);
}

// "No" closes and drops the edits, "Yes" closes only if the save succeeds, and any other answer
// keeps the window open.
bool may_close_edited(bool edited, const std::string& name, const std::function<bool()>& save) {
  if (!edited) return true;
  const int answer = ask_unsaved_changes(name);
  if (answer == platform::Answer_No) return true;
  return answer == platform::Answer_Yes && save();
}

bool may_close_job_form(const Job_Menu& menu, int dialog, const std::string& saved_form, const std::string& name,
                        const std::vector<int>& left_out) {
  // The save command does not report success, so the form is compared again. This relies on
  // saved_form referring to the caller's own string, which a successful save must refresh; with an
  // earlier copy the form would still count as changed and the window would stay open.
  return may_close_edited(form_contents(dialog, left_out) != saved_form, name, [&] {
    job_menu_command(menu, 40008);
    return form_contents(dialog, left_out) == saved_form;
  });
}

void run_event_loop(const std::function<bool(int type, int value, int value2)>& handle,
                    const std::function<bool()>& may_close) {
  PK::WMessageEnable(platform::Event_Field_Changed, 1);
  for (;;) {
    int type = 0;
    PK::Win_Message m;
    PK::WMessage(type, m);
    // A close request is not passed to the handler. A handler returning false asks to close in the
    // same way, so an exit command also goes through may_close.
    const bool closing = type == platform::Event_Close_Request || !handle(type, m.value, m.value2);
    // An empty may_close lets the window close at once; a refusal continues the loop.
    if (closing && (!may_close || may_close())) break;
  }
  PK::WMessageEnable(platform::Event_Field_Changed, 0);
}

}  // namespace front_end
