// What the windowed front-ends of the console tools share: their main window with its menu, tool
// bar and job dialog, the text editor window on a file, the help page, the event loop, and the
// small text and field helpers of their dialogs.
#pragma once

#include <cstddef>
#include <functional>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/environment.h"

namespace front_end {

// s without its trailing blanks.
std::string rtrim(const std::string& s);
// True when s holds nothing but blanks.
bool blank(const std::string& s);
// The first n characters of s (all of it when shorter).
std::string cut(const std::string& s, std::size_t n);

// A grid's row label: stem followed by number as a list-directed write puts it into a text of
// width characters (one blank and the number right-justified in eleven columns, then blanks to
// width), its trailing blanks dropped: stem "Atom #" and 1 give "Atom #           1".
std::string row_label(const std::string& stem, int number, std::size_t width);

// A line of a job file with the key of the job's item it holds: "" for a line the front-end does
// not edit (comments, instructions it does not know, blocks of the program it leaves alone).
struct Keyed_Line {
  std::string key;
  std::string text;
  // The line end written after text: a file line keeps its own ("\r\n", or "\r" for a lone CR
  // of old Mac files); a line the front-end writes ends in "\n".
  std::string end = "\n";
};

// The lines of a job file, keyed "", read as the programs read them (file_units::get_line: a
// line ends at LF, CR LF or a lone CR; a byte-order mark at the start is skipped). Each keeps
// its own end ("\n", "\r\n" or "\r"), so that it goes back as it came; the last line of a file
// without a line end gets "\n".
std::vector<Keyed_Line> read_job_lines(std::istream& in);

// The text a front-end writes back over a job file it read: every line of the file as it was,
// except the lines of the items that were edited. written_as_read are the lines the front-end
// writes for the job as it was read, written_now those for the job now (key "" marks lines of
// its own template, such as comments, used only when there is no file). An edited item's new
// lines take the place of its first line in the file and its other lines go; an edited item the
// file did not hold is added at the end. With no file lines, written_now is the text.
// Rewriting the whole file from the front-end's own fields would drop the lines it does not edit
// (instructions of the console program, comments) from the user's job file: damage to an input.
std::string merge_job_lines(const std::vector<Keyed_Line>& file_lines,
                            const std::vector<Keyed_Line>& written_as_read,
                            const std::vector<Keyed_Line>& written_now);

// Reads text field `field` of the current dialog, cut to width; true when the kit reports an
// error for the read.
bool get_text(int field, std::string& into, std::size_t width);

// The main window titled title with menu 30001 and tool bar 30101, and dialog `dialog` loaded and
// shown modeless as its client area, under the menu and the tool bar. The window stands at x, y
// of the screen where both are given, in the middle of the screen otherwise.
void open_main_window(const std::string& title, int dialog, int x = -1, int y = -1);

// What the main window shows while the text editor is open: the menu commands (of menu 30001,
// with their tool-bar buttons) greyed meanwhile, since the editor takes their events, and the
// status line that says why.
struct Editor_Lock {
  std::vector<int> commands;
  std::string status;
};

// True when message (of a step that reports why it failed) is blank; else it is shown in the
// error box and false.
bool no_error(const std::string& message);

// The name chosen in the file selector titled title (filter and flags as the kit takes them; a
// save selector when save), or nothing when it was cancelled or left blank.
std::optional<std::string> choose_file(const std::string& filter, int flags, const std::string& title,
                                       bool save = false);
// The folder of a chosen name (up to its last sep) becomes the current folder.
void follow_folder(const std::string& name, char sep);
// The folder selector "Select Working Directory" opened on start: a folder chosen becomes the
// current one and is held in held (cut to 150 characters); field `field` of dialog `dialog`
// shows what is held.
void browse_working_folder(std::string& held, const std::string& start, int dialog, int field);

// file in the kit's text editor, in a child window titled title (800 x 600). The editor is modal
// for the program: events are dropped until its close request, and the fields of dialog `dialog`
// are disabled meanwhile (so that nothing typed into the form then is lost). Dialog `dialog` is
// selected again after, its fields in their states from before. With lock, its commands are
// greyed and its status shown while the editor is open; they and the status line come back as
// they were.
void show_text_file(const std::string& file, const std::string& title, int dialog,
                    const std::optional<Editor_Lock>& lock = std::nullopt);

// The help of the suite's folder suite_folder (nothing when it is blank): Help/chm on Windows,
// Html/html elsewhere, with sep between the parts.
void open_help_file(const std::string& suite_folder, char sep, bool windows, const std::string& chm,
                    const std::string& html);

// Starts program on the run code of a job, hidden, and waits for it: code, or file_path when
// code is blank, at most 80 characters. Blank when it ran to a normal end; otherwise the message
// that says it could not be started or stopped with an error (run_failure).
std::string run_on_code(const std::string& program, const std::string& code, const std::string& file_path);

// Blank for a run that ended normally; otherwise "Program <name> could not be started" or
// "<Name> stopped with an error; no new output file was written:" with the last two lines it
// wrote, each on a line of its own.
std::string run_failure(const std::string& program, const platform::Process_Result& r);

// What the items of a front-end's job menu do, program by program.
struct Job_Menu {
  std::function<void()> new_job;        // an empty job in the form
  std::function<void()> open_job;       // a job file chosen and read into the form
  std::function<bool()> read_form;      // the form into the job; false when a field fails its check
  std::function<bool()> save;           // the job into its file; false, told, when it is not written
  std::function<void()> save_as;        // the job into a file chosen
  std::function<void()> run;            // the program on the saved job, its listing shown
  std::function<void()> after_run;      // at the end of a run command, saved or not (may be empty)
  std::function<void()> view_listing;   // the program's listing
  std::function<void()> view_other;     // the program's second output file
  std::function<void()> view_job_file;  // the job file itself
  std::function<void()> help;           // the program's help
};

// Menu command id of a job menu: 40005 new, 40006 open, 40008 save and 40009 save as (the form
// read and checked first), 40002 the form read, checked, saved and run, 40007 and 40012 the
// listing, 40010 the second output file, 40102 the job file, 40003 the help. False for 40004 and
// 40011 (the program ends); other ids do nothing.
bool job_menu_command(const Job_Menu& menu, int id);

// What the fields of dialog `dialog` hold (texts, values and grid cells), but for the fields
// left_out, as one text to compare with the form as last read from or written to its file.
std::string form_contents(int dialog, const std::vector<int>& left_out = {});

// The question before edits not saved are dropped, about the job file named: the answer
// (platform::Answer_Yes, Answer_No, or another for Cancel).
int ask_unsaved_changes(const std::string& name);

// Whether the window may close with the form edited (or not) since its file was read or
// written: without edits it may; else the question above is asked about name, and No drops the
// edits, Yes closes once save() reports them written, Cancel keeps the window.
bool may_close_edited(bool edited, const std::string& name, const std::function<bool()>& save);

// may_close_edited for the form of dialog `dialog` run by a job menu: edited when its
// form_contents (but for the fields left_out) are not saved_form, the form as last read from or
// written to its file, which Save keeps up to date; Yes is the menu's Save, which has saved once
// the form is saved_form again.
bool may_close_job_form(const Job_Menu& menu, int dialog, const std::string& saved_form, const std::string& name,
                        const std::vector<int>& left_out = {});

// The tag of the system for the help's paths: "WIND" on Windows, "LINU" on Linux, "MACO" on
// any other system.
std::string system_tag();

// The loop of a job form's window: menu and tool-bar commands go to command (false: an exit
// command), push buttons to browse, field changes to count_changed with the field entered; the
// close is decided as run_event_loop's.
void run_job_form(const std::function<bool(int id)>& command, const std::function<void()>& browse,
                  const std::function<void(int field)>& count_changed, const std::function<bool()>& may_close = {});

// The program's event loop, with field-change events enabled while it runs: each event goes to
// handle(type, value, value2) until a close request or until handle returns false (an exit
// command). Then may_close, when given, decides: false keeps the window open and the loop going.
void run_event_loop(const std::function<bool(int type, int value, int value2)>& handle,
                    const std::function<bool()>& may_close = {});

}  // namespace front_end
