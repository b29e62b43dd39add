#include "graviel2006/dialogs/launches.h"
#include "graviel2006/text_helpers.h"

#include <filesystem>
#include <sstream>

#include "graviel2006/dialogs/refinement.h"
#include "graviel2006/io/preferences.h"
#include "graviel2006/io/data_files.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "text/file_units.h"
#include "text/file_names.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace fs = std::filesystem;

// A configured command split into its words (a program and its options; no shell).

// The program followed by the file without its trailing blanks, as one argument (blanks in it
// need no quotes); a blank file adds nothing.
std::vector<std::string> with_file(std::vector<std::string> argv, const std::string& file) {
  const std::string name = trim_right(file);
  if (!name.empty()) argv.push_back(name);
  return argv;
}

std::vector<std::string> suite(Graviel2006_Job& G, int entry) { return {Suite_Program_Path(G, G.Config.Helper_Programs[static_cast<std::size_t>(entry - 1)])}; }

// A document's path or a page's address follows the viewer and its blanks on the command line,
// where blanks before it and after it only separate: they are no part of the name handed over.
std::string document(Graviel2006_Job& G, const std::string& name) {
  return trim(G.Config.SuiteDir) + G.Config.PathSep + "docs" + G.Config.PathSep + name;
}

// An address as its 100-character field holds it; the blanks around it only separate it on the
// command line.
std::string address(const std::string& stored) { return trim(cut(stored, 100)); }

void start(const std::vector<std::string>& argv, bool wait = false) {
  if (!argv.empty()) pk::IOsCommand(argv, false, wait);
}

// Copies the chosen ITO file to the fixed input name in the current directory; the fixed input
// itself chosen needs no copy. A failed copy starts nothing: the program would otherwise run on
// the input an earlier job left there, with nothing said.
bool copy_to_ito_input(Graviel2006_Job& G, const std::string& file) {
  if (Export_Refused(G, "ito_inp.dat")) return false;
  std::error_code ec;
  if (fs::equivalent(trim_right(file), "ito_inp.dat", ec)) return true;
  ec.clear();
  fs::copy_file(trim_right(file), "ito_inp.dat", fs::copy_options::overwrite_existing, ec);
  if (ec) Show_Error_Box(" => Error writing file: ito_inp.dat (" + ec.message() + ")");
  return !ec;
}

struct Selector {
  int command;
  const char *title, *filter;
};
constexpr Selector Selectors[] = {
    {40188, "Run DICVOL06 program", "Select DICVOL06 file (*.dic)|*.dic;*.dic04;*.dic06|"},
    {40193, "Run TREOR90 program", "Select TREOR90 file (*.inp)|*.inp|"},
    {40192, "Run ITO15 program", "Select ITO15 file (*.ito)|*.ito|"},
    {40178, "Run DREVIN program", "Select drevin file (*.sat)|*.sat;*.kxf|"},
    {40197, "Run Harvel program", "Select Harvel file (*.inp)|*.inp|"},
};

void open_internal_editor(Graviel2006_Job& G, const std::string& file) {
  pk::WindowOpenChild(G.Launches.TextEditorWindow, pk::Child_Window{"Graviel text editor", -1, -1, 600, 400});
  pk::WindowSelect(G.Launches.TextEditorWindow);
  pk::WEditFile(trim_right(file), 0, 0);
}

// The program's icon among the bitmaps of the resources.
constexpr int Program_Icon = 2001;

void about_box(Graviel2006_Job& G, int owner) {
  pk::WDialogLoadOwner(103, owner);
  pk::WDialogSelect(103);
  // The title as its 30-character field (leading blanks kept).
  pk::WDialogPutString(1230, trim_right(fixfmt::pad(G.Config.ProgramTitle, 30)));
  // The version and the date as two 30-character fields joined.
  pk::WDialogPutString(1231, trim_right(fixfmt::pad(G.Config.ProgramVersion, 30) + fixfmt::pad(G.Config.ProgramDate, 30)));
  pk::WDialogPutImage(1288, Program_Icon);
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  pk::WDialogUnload(103);
}

}  // namespace

// The dot of the control file's own name: a dot in a folder's name would hand the program the
// input of another job than the current one (a control file without extension has none).
std::string Companion_File(Graviel2006_Job& G, const std::string& ending) {
  const std::string pcr = trim_right(G.Config.CurrentPcrFile);
  const auto dot = file_names::last_dot(pcr);
  if (pcr.empty() || dot == std::string::npos) return {};
  const std::string f = pcr.substr(0, dot) + ending;
  std::error_code ec;
  return fs::exists(f, ec) ? f : std::string();
}

std::vector<std::string> Launch_Arguments(Graviel2006_Job& G, int command, const std::string& file) {
  switch (command) {
    case 40117: return with_file(suite(G, 2), G.Config.CurrentPcrFile);
    case 40129: return with_file(suite(G, 4), Companion_File(G, ".kxf"));
    case 40142: return suite(G, 5);
    case 40134: return with_file(suite(G, 6), Companion_File(G, ".inp"));
    case 40108: return with_file(suite(G, 3), Companion_File(G, "1.vzm"));
    case 40128: return words(G.Launches.ConsoleCommand);
    case 40132: return words(G.Launches.ExplorerCommand);
    case 40107: return words(G.Config.EditorCommand);
    case 40104: return with_file(words(G.Config.EditorCommand), G.Config.CurrentPcrFile);
    case 40188: return with_file(suite(G, 7), file);
    case 40193: return with_file(suite(G, 9), file);
    case 40192: return with_file(suite(G, 11), "ito_inp.dat");
    case 40178: {
      std::vector<std::string> argv = words(G.Config.ConsolePrefix);
      for (const auto& w : with_file(suite(G, 8), file)) argv.push_back(w);
      return argv;
    }
    case 40197: {
      // A console only for a file whose name holds a blank, as the program was always started.
      const std::string name = trim_right(file);
      std::vector<std::string> argv = name.find(' ') != std::string::npos ? words(G.Config.ConsolePrefix)
                                                                          : std::vector<std::string>{};
      argv.push_back(suite(G, 10)[0]);
      argv.push_back("-fil");
      argv.push_back(name);
      return argv;
    }
    case 40082: return with_file(words(G.Config.EditorCommand), document(G, "tavrel.ins"));
    case 40085: return with_file(words(G.Config.PdfReaderCommand), document(G, "Tavrel_Manual.pdf"));
    case 40084: return with_file(words(G.Config.BrowserCommand), document(G, "tv_frame.htm"));
    case 40086: return with_file(words(G.Config.PdfReaderCommand), document(G, "Manual_Vistrel.pdf"));
    case 40076: return with_file(words(G.Config.EditorCommand), document(G, "graviel-2006_news.txt"));
    case 40121: return with_file(words(G.Config.EditorCommand), document(G, "tavrelc.inf"));
    case 40156: return with_file(words(G.Config.BrowserCommand), document(G, "Tavrel_News.htm"));
    case 40130: return with_file(words(G.Config.BrowserCommand), address(G.Launches.HomePageUrl));
    case 40080:
    case 40079: return with_file(words(G.Config.BrowserCommand), address(G.Launches.DownloadUrl));
    default: return {};
  }
}

bool Launch_Command(Graviel2006_Job& G, int command) {
  switch (command) {
    case 40117: case 40129: case 40142: case 40134: case 40108: case 40128: case 40132:
    case 40082: case 40085: case 40084: case 40086: case 40076: case 40121: case 40156: case 40130: case 40080: case 40079:
      start(Launch_Arguments(G, command));
      return true;
    case 40107:
      if (G.Config.UseInternalEditor) open_internal_editor(G, "");
      else start(Launch_Arguments(G, command));
      return true;
    case 40104:
      if (G.Config.UseInternalEditor) open_internal_editor(G, G.Config.CurrentPcrFile);
      else start(Launch_Arguments(G, command));
      return true;
    case 40018: about_box(G, 0); return true;
    default: break;
  }
  for (const Selector& s : Selectors) {
    if (s.command != command) continue;
    // The chosen file is handed over whole, not cut to the 250 characters of its working text: a
    // longer path cut would start the program on another file than the one chosen, or on none,
    // with nothing said (a failure reported as success).
    std::string file;
    pk::WSelectFile(s.filter, 0, file, s.title);
    if (pk::WInfoDialog(pk::Exit_Confirmed) != 1) return true;
    if (command == 40192 && !copy_to_ito_input(G, file)) return true;
    start(Launch_Arguments(G, command, file));
    return true;
  }
  return false;
}

void About_Dialog(Graviel2006_Job& G, int owner) { about_box(G, owner); }

void Ihand_TextEditor(Graviel2006_Job& G, int type, int value) {
  pk::WindowSelect(G.Launches.TextEditorWindow);
  if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && value == 2))
    pk::WindowCloseChild(G.Launches.TextEditorWindow);
}

void Ihand_ClipBoard(Graviel2006_Job& G, int type, int value) {
  if (type == platform::Event_Close_Request || (type == platform::Event_Push_Button && value == 1267)) {
    pk::WDialogSelect(128);
    pk::WDialogUnload(128);
    G.Mouse_Modes.ClipBoardShown = false;
  } else if (type == platform::Event_Push_Button && value == 1266) {
    pk::WDialogSelect(128);
    pk::WDialogPutString(1264, " ");
  }
}

void Offer_Indexing_Run(Graviel2006_Job& G, const std::string& format, const std::string& file) {
  struct Offer {
    const char *format, *title, *question;
    int entry;
    bool wait;
  };
  static const Offer offers[] = {
      {"DicvolFormat", "Running DICVOL06", "Do you want to run DICVOL06?", 7, true},
      {"TreorFormat", "Running TREOR90", "Do you want to run TREOR90?", 9, true},
      {"ItoFormat", "Running ITO15", "Do you want to run ITO15?", 11, true},
      {"drevinFormat", "Running Drevin", "Do you want to run drevin?", 8, false},
  };
  for (const Offer& o : offers) {
    if (format != o.format) continue;
    if (!Ask_Yes_No(o.question, o.title)) return;
    std::string input = trim_right(file);
    if (format == "ItoFormat") {
      if (!copy_to_ito_input(G, input)) return;
      input = "ito_inp.dat";
    }
    // The bare program name, found through the search path (blanks around it only separate it
    // on the command line, so they are no part of the name). The command is an argument vector,
    // not cut to the 250 characters of the working text that held it: a cut would start the
    // program on another file than the one written, or on none (a failure reported as success).
    std::vector<std::string> argv = format == "drevinFormat" ? words(G.Config.ConsolePrefix) : std::vector<std::string>{};
    argv.push_back(trim(G.Config.Helper_Programs[static_cast<std::size_t>(o.entry - 1)]));
    argv.push_back(input);
    start(argv, o.wait);
    return;
  }
}

}  // namespace graviel2006
