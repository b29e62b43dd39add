// Help, news and information texts (help_texts.h).
#include "graviel/plot/help_texts.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "graviel/base/graviel_params.h"
#include "graviel/base/log_status.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/job/graviel_job.h"
#include "text/fixed_format.h"
#include "platform/core/backend.h"
#include "platform/push_kit/push_kit.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

// Adds both separators itself, so the folder should come without one at its end. With '/' as
// separator, "/opt/g " and "graviel.ins" give "/opt/g/docs/graviel.ins"; only the folder is
// trimmed, not the document name.
std::string docs_path(const std::string& folder, const std::string& document) {
  const std::string sep(1, path_separator());
  return trim(folder) + sep + "docs" + sep + document;
}

// The result of the box stays in Plot_State.info_box, which text_about_graviel also writes, so
// each box overwrites the result of the one before.
void message(graviel::Graviel_Job& G, const std::string& text, const std::string& title) {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Exclamation);
}

// Places of the viewers as fractions of the screen.
const Screen_Place guide_place{0.4, 0.05, 0.57, 0.6};       // guide and news texts
const Screen_Place section_place{0.4, 0.05, 0.57, 0.4};     // sections and the refinement guide
const Screen_Place program_guide_place{0.4, 0.0, 0.57, 0.4};  // guides of the indexing programs
const Screen_Place settings_place{0.5, 0.05, 0.47, 0.5};

// Title and text are both converted here, so callers pass them as cp1252 bytes; text that is
// already UTF-8 would be converted twice.
int open_text(const std::string& title, const std::string& text, const Screen_Place& place) {
  return text_window(cp1252_to_utf8(title), cp1252_to_utf8(text), place);
}

// A handle of 0 means no window. The lookup covers a window that has gone while its handle was
// kept, and the reset to 0 keeps a caller that returns early from holding a stale handle.
void close_if_open(int& handle) {
  if (handle != 0 && platform::window(handle) != nullptr) platform::close_window(handle);
  handle = 0;
}

// How a guide is shown once its window is open.
struct Guide_Show {
  int first_line = 0;  // scrolled to this line (from 1); 0: from its start, unscrolled
  bool flash = false;  // the window flashed to catch the eye
};

// Shows the file in a window (replacing the previous one) as show says, or says that it is
// missing; with an empty missing_title a missing file is passed over silently.
void view(Graviel_Job& G, int& handle, const std::string& path, const std::string& title, const std::string& missing_title,
          const Screen_Place& place, Guide_Show show = {}) {
  // Closed before the file is looked for, so a missing file leaves no window and a handle of 0
  // rather than the previous text.
  close_if_open(handle);
  if (!std::filesystem::exists(path)) {
    if (!missing_title.empty()) message(G, trim(path) + " does not exist ", missing_title);
    return;
  }
  // Binary mode hands the bytes over as stored, line ends included, to the conversion in
  // open_text.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  handle = open_text(title + path, text.str(), place);
  if (show.first_line > 0) platform::scroll_text_window(handle, show.first_line, 1);
  if (show.flash) platform::flash_window(handle);
}

// A document of the docs folder of the GRAVIEL folder; nothing when that folder is not known.
void graviel_document(Graviel_Job& G, int& handle, const std::string& document, const std::string& title,
                      const std::string& missing_title, const Screen_Place& place, Guide_Show show = {}) {
  // Returns before view is reached: a window already open stays open, and no message comes even
  // when missing_title is given.
  if (trim(G.Plot_State.graviel_path_name).empty()) return;
  view(G, handle, docs_path(G.Plot_State.graviel_path_name, document), title, missing_title, place, show);
}

}  // namespace

// Uses the same window handle as graviel_ins, so a section replaces the whole guide and the other
// way round. It does its own reading instead of calling view because only part of the file is
// shown.
void graviel_ins_text(Graviel_Job& G, const std::string& start_key, const std::string& end_key, int start_length, int end_length) {
  // With no known folder the name is taken relative to the working directory, whereas
  // graviel_document gives up in that case.
  const std::string path =
      trim(G.Plot_State.graviel_path_name).empty() ? std::string("graviel.ins") : docs_path(G.Plot_State.graviel_path_name, "graviel.ins");
  close_if_open(G.Help_Texts.Graviel_ins_window);
  if (!std::filesystem::exists(path)) return;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;
  // Compares the first n characters, both sides padded with blanks to n, so a short line can still
  // match: for n = 6, the line "ABC" equals the key "ABC   " but "ABCD" does not. With n of 0 or
  // less both sides are empty and every line matches.
  auto begins = [](const std::string& line, const std::string& key, int n) {
    const std::size_t len = static_cast<std::size_t>(std::max(0, n));
    return fixfmt::pad(line.substr(0, std::min(len, line.size())), len) ==
           fixfmt::pad(key.substr(0, std::min(len, key.size())), len);
  };
  std::string text, line, last;
  bool found = false;
  while (file_units::get_line(in, line)) {
    // The file is read in binary, so a CR LF line end leaves its CR here; kept, it would count as
    // a character in the comparison with the key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    last = line.substr(0, 120);
    if (begins(last, start_key, start_length)) {
      found = true;
      break;
    }
  }
  text += trim(last) + "\n";  // the start line, or the last line read when there is none
  if (found) {
    // The search for the end key starts on the line after the start line, so both keys may be the
    // same: the section then runs to the next such line. Without an end line it runs to the end of
    // the file.
    while (file_units::get_line(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      line = line.substr(0, 120);
      if (begins(line, end_key, end_length)) break;
      text += trim(line) + "\n";
    }
  }
  G.Help_Texts.Graviel_ins_window = open_text("Graviel.ins: " + path, text, section_place);
  platform::scroll_text_window(G.Help_Texts.Graviel_ins_window, 1, 1);  // from its first line
  platform::flash_window(G.Help_Texts.Graviel_ins_window);
}

// The empty missing title makes an absent guide pass without a message, unlike the other documents
// below.
void graviel_ins(Graviel_Job& G) { graviel_document(G, G.Help_Texts.Graviel_ins_window, "graviel.ins", "Graviel.ins: ", "", guide_place); }
void graviel_news(Graviel_Job& G) { graviel_document(G, G.Help_Texts.graviel_news_window, "graviel.new", "Graviel.new: ", "Graviel message:", guide_place); }

// Calls view directly because graviel_document looks only below the GRAVIEL folder.
void tavrel_news(Graviel_Job& G) {
  if (trim(G.Plot_State.tavrel_path_name).empty()) return;
  view(G, G.Help_Texts.tavrel_news_window, docs_path(G.Plot_State.tavrel_path_name, "tavrelc.inf"), "Tavrel.new: ", "Graviel message:", guide_place);
}

void tavrel_ins_affichage(Graviel_Job& G) {
  // getenv gives null when the variable is not set, so it is tested before a string is made from
  // it. The variable is read anew on each call.
  const char* v = std::getenv("TAVREL");
  std::string folder = v ? trim(v) : "";
  // docs_path adds its own separator, so one at the end is dropped: "/opt/t/" becomes "/opt/t". A
  // folder that is only a separator becomes empty and leads to the plain file name below.
  if (!folder.empty() && folder.back() == path_separator()) folder.pop_back();
  const std::string path = folder.empty() ? std::string("tavrel.ins") : docs_path(folder, "tavrel.ins");
  // The 492 is a line of the guide's text, so lines added or removed above it in that document
  // shift what is shown first. The same holds for the line numbers in the guides below.
  view(G, G.Help_Texts.tavrel_ins_window, path, "Tavrel user's guide: ", "Graviel message:", section_place, {492, true});
}

void windic_ins_affichage(Graviel_Job& G) {
  graviel_document(G, G.Help_Texts.windic_ins_window, "wdicvol04.ins", "WinDICVOL04 user's guide: ", "Graviel message:", program_guide_place, {67, true});
}
void treor_ins_affichage(Graviel_Job& G) {
  graviel_document(G, G.Help_Texts.treor_ins_window, "treor.ins", "WinTREOR90 user's guide: ", "Graviel message", program_guide_place, {300, true});
}
void nimrax_ins_affichage(Graviel_Job& G) {
  // A first line of 0 skips the scrolling, so this guide opens at its start and is only flashed.
  graviel_document(G, G.Help_Texts.nimrax_ins_window, "nimrax.ins", "Nimrax user's guide: ", "Graviel message", program_guide_place, {0, true});
}

void graviel_set(Graviel_Job& G) {
  // Needed for the branch without a settings file, which opens its window without view; when view
  // does run, it finds the handle already 0.
  close_if_open(G.Help_Texts.graviel_set_window);
  const std::string path = trim(G.Plot_State.graviel_file_setup);
  if (!path.empty() && std::filesystem::exists(path)) {
    view(G, G.Help_Texts.graviel_set_window, path, "Graviel.set: ", "Graviel message:", settings_place);
    return;
  }
  message(G, "Graviel setting file (graviel.set) does not exist. Default parameters values will be used",
          "Graviel message:");
  // The limits in force, drawn in black one line below the other.
  const std::vector<std::string> lines = {
      "!",
      "! dimensions of arrays",
      " Max_Patterns = " + fixfmt::I(G.Graviel_Params.MaxCourbes, 6) + "! max. number of patterns",
      " Max_Points   = " + fixfmt::I(G.Graviel_Params.MaxPoints, 6) + "! max. number of data points",
      " Max_Refl     = " + fixfmt::I(G.Graviel_Params.MaxRefl, 6) + "! max. number of Bragg reflexions",
      std::string("! Sigma arrays: ") + (G.Data_Import.keep_sigmas ? "Y" : "N"),
      "!"};
  platform::Window w;
  w.kind = platform::Window_Kind::Child;
  w.title = "Graviel settings:";
  place_window(w, settings_place);
  // The window is opened empty and its drawing filled afterwards through the pointer looked up
  // from the handle; a null pointer means there is nothing to draw on.
  G.Help_Texts.graviel_set_window = platform::open_window(w);
  platform::Window* shown = platform::window(G.Help_Texts.graviel_set_window);
  if (!shown) return;
  platform::Drawing& d = shown->drawing;
  d.colour = 0;
  // The height is a fraction counted upwards, so the lines descend from 0.95 in steps of 0.05; the
  // seventh, k = 6, stands at 0.65.
  for (std::size_t k = 0; k < lines.size(); ++k)
    d.text(0.02, 0.95 - 0.05 * static_cast<double>(k), fixfmt::pad(lines[k], 80));
  // The lines were put straight into the window's drawing, so the change is reported once, after
  // the last of them.
  platform::changed(G.Help_Texts.graviel_set_window, platform::Change::Drawing);
}

void text_about_graviel(Graviel_Job& G) {
  const std::string t10(10, ' '), t5(5, ' ');
  // The name and release date, the authors with their two institutes, then the contact lines.
  const std::string text = std::string(30, ' ') + "GRAVIEL (plotting program of the suite), release of January 2027\n\n" +
                           t10 + "The developers of the suite\n\n" +
                           t10 + "Laboratory of Crystallography\n" + t10 + "12 Lattice Street\n" + t10 +
                           "10115 Cell Town\n\n" +
                           t10 + "Institute of Diffraction Physics\n" + t10 + "4 Bragg Avenue\n" + t10 +
                           "20095 Beam City\n\n" +
                           t5 + "E-mail: graviel@example.org\n" + t5 + "Web: https://www.example.org/graviel";
  // Only the box is limited to 1024 characters; the log below receives the whole text, should it
  // grow beyond that.
  G.Plot_State.info_box = push_kit::Message_Box(text.substr(0, 1024), "About Graviel:", platform::Buttons_OK,
                                   platform::Icon_Information);
  if (G.Plot_State.log_file) {
    write_log_file(G, " ");
    write_log_file(G, text);
    write_log_file(G, " ");
  }
}

}  // namespace graviel
