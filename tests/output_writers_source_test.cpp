// The programs' sources: every file a run writes goes through the check of its run's files
// (file_units::open_output, replace_output_file, or a check of the names before the run writes
// them), so that no result replaces a file the run reads or another result of the run. A call
// that opens or writes a file outside that check is one of a program's listed exceptions, each
// with its reason: a new writer that opens its file itself fails here. (The refinement program
// and graviel have tests of their own.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Calls = std::set<std::pair<std::string, std::string>>;

std::string text_of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The calls that open a file for writing or write one whole, in the sources under folders (not
// their tests, smoke tests or the folders of skip): (file, the call up to its first ")", or a
// stream's ";"). An open for reading is none.
Calls writer_calls(const std::vector<std::string>& folders, const std::vector<std::string>& skip = {}) {
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path();
  Calls found;
  for (const std::string& folder : folders)
    for (const auto& e : fs::recursive_directory_iterator(root / folder)) {
      const std::string rel = fs::relative(e.path(), root).generic_string();
      if (!e.is_regular_file() || rel.find("/tests/") != std::string::npos || rel.find("/smoke/") != std::string::npos) continue;
      bool skipped = false;
      for (const std::string& s : skip) skipped = skipped || rel.rfind(s, 0) == 0;
      if (skipped || (e.path().extension() != ".cpp" && e.path().extension() != ".h")) continue;
      const std::string text = text_of(e.path());
      for (const std::string call : {"file_units::open(", "fu::open(", "file_units::replace_file(", "fu::replace_file(",
                                     "std::ofstream ", "std::ofstream(", "std::fstream ", "fopen(", "write_text_file(",
                                     "copy_file(", "platform::hardcopy(", "IGrHardCopy(", "IGrSaveImage(", "fs::rename(", "std::rename("})
        for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
          if (at > 0 && (std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_')) continue;
          const std::size_t end = text.find_first_of(call.back() == ' ' ? ";" : ")", at);
          const std::string found_call = text.substr(at, end - at + 1);
          if (found_call.find("Mode::Read") != std::string::npos) continue;
          found.insert({rel, found_call});
        }
    }
  return found;
}

void expect_writers(const Calls& found, const Calls& exceptions) {
  for (const auto& f : found) EXPECT_TRUE(exceptions.count(f)) << f.first << ": " << f.second;
  for (const auto& x : exceptions) EXPECT_TRUE(found.count(x)) << "listed but not found: " << x.first << ": " << x.second;
}

}  // namespace

TEST(Output_Writers, Sorvik) { expect_writers(writer_calls({"tools/sorvik"}), {}); }

TEST(Output_Writers, Fourier) {
  expect_writers(writer_calls({"fourier"}, {"fourier/ombrel"}),
                 {// The listing, opened before the run has named its other files: Check_Output_Files
                  // checks it with the results and a refused listing is dropped (listing_kept).
                  {"fourier/input_file.cpp", "fu::open(Listing_Unit, R.listing_file, fu::Mode::Replace)"}});
}

// The summary, the map and the restraints are written by the library's bond-valence routines:
// their names are checked with the listing's before the listing is opened.
TEST(Output_Writers, Valsum) { expect_writers(writer_calls({"tools/valsum"}), {}); }

TEST(Output_Writers, Drevin) { expect_writers(writer_calls({"tools/drevin"}), {}); }

TEST(Output_Writers, Ruvenda) { expect_writers(writer_calls({"tools/ruvenda"}), {}); }

TEST(Output_Writers, Modalix) { expect_writers(writer_calls({"modalix"}), {}); }

// The patterns are written by the library's pattern writers by name, each after the check of
// that name (Output_Is_An_Input).
TEST(Output_Writers, Harvel) {
  expect_writers(writer_calls({"tools/harvel"}),
                 {// The information file, opened before the numors it lists are read: its name is
                  // checked against all of them when it is closed (finish_info), and a refused
                  // file is dropped.
                  {"tools/harvel/run.cpp", "file_units::open(Info_Unit, info_name, file_units::Mode::Replace)"}});
}

// A window's exports are checked against the files it has open (open_file_clash_text) before
// they are written; saving the open file itself is the editor's job.
TEST(Output_Writers, Vistrel) {
  expect_writers(writer_calls({"vistrel"}),
                 {// The picture and the moments' listing, after export_refusal.
                  {"vistrel/view/shell.cpp", "IGrSaveImage(name)"},
                  {"vistrel/view/shell.cpp", "file_units::open(unit, \"temp.dat\", file_units::Mode::Replace)"},
                  // Save and Save as: the structure file the user names.
                  {"vistrel/vzm_writer.cpp", "file_units::open(vzm_unit, path, file_units::Mode::Replace)"}});
}

TEST(Output_Writers, Zendrel) {
  expect_writers(writer_calls({"zendrel"}),
                 {// The exports and the print to a file, after the check in hardcopy; "S" ends it.
                  {"zendrel/zendrel_gene.cpp", "IGrHardCopy(file)"},
                  {"zendrel/zendrel_gene.cpp", "IGrHardCopy(\"S\")"},
                  // The program's settings (the last folder), no file of a job.
                  {"zendrel/zendrel_init.cpp", "file_units::open(unit, path, file_units::Mode::Replace)"}});
}

TEST(Output_Writers, Ombrel) {
  expect_writers(writer_calls({"fourier/ombrel"}),
                 {// The pictures and the section's listing, named by choose after its check; "S" ends
                  // a hardcopy.
                  {"fourier/ombrel/ombrel_exports.cpp", "IGrHardCopy(name)"},
                  {"fourier/ombrel/ombrel_exports.cpp", "IGrHardCopy(\"S\")"},
                  {"fourier/ombrel/ombrel_exports.cpp", "fu::open(Ascii_Unit, name, fu::Mode::Replace)"},
                  // The binary map made from a MAP file, after its check against that file.
                  {"fourier/ombrel/ombrel_exports.cpp", "fu::open(Map_Unit, bin, fu::Mode::Replace, fu::Access::Stream)"},
                  // The ASCII channel on the job's input file: opened to be made when missing, nothing
                  // written, so an existing file stays as it is.
                  {"fourier/ombrel/ombrel_exports.cpp", "fu::open(Ascii_Unit, name, fu::Mode::Append)"},
                  // The job's input file that the input dialog edits (its Save), after its check
                  // against the data files it names.
                  {"fourier/ombrel/ombrel_input_file.cpp", "fu::open(Input_Unit, O.Job.input_file, fu::Mode::Replace)"},
                  // The program's settings and its last folder, no files of a job.
                  {"fourier/ombrel/ombrel_settings.cpp", "file_units::open(Settings_Unit, name, file_units::Mode::Replace)"},
                  {"fourier/ombrel/ombrel_settings.cpp", "write_text_file(last, fixfmt::trimmed(platform::current_folder()"}});
}

// Each export is checked against the data files of the profiles open (Export_Refused,
// Export_Refusal) before it is written.
TEST(Output_Writers, Graviel2006) {
  expect_writers(
      writer_calls({"graviel2006"}),
      {// The exports, each after the check.
       {"graviel2006/dialogs/indexing_inputs.cpp", "file_units::open(u, path, file_units::Mode::Replace)"},
       {"graviel2006/dialogs/launches.cpp", "copy_file(trim_right(file)"},
       {"graviel2006/dialogs/peak_search.cpp", "file_units::open(unit, name, file_units::Mode::Replace)"},
       {"graviel2006/dialogs/peak_search.cpp", "write_text_file(\"peak.aps\", text)"},
       {"graviel2006/dialogs/smoothing.cpp", "write_text_file(\"graviel-2006.eff\", text)"},
       {"graviel2006/fitting/peak_fit.cpp", "file_units::open(lun, out_path, file_units::Mode::Replace)"},
       {"graviel2006/fitting/peak_fit.cpp", "file_units::open(irf, irf_path, file_units::Mode::Append)"},
       {"graviel2006/io/background_points.cpp", "write_text_file(name, text)"},
       {"graviel2006/io/buffer_files.cpp", "write_text_file(name, text)"},
       {"graviel2006/io/numor_files.cpp", "write_text_file(path, line + \"\\n\")"},
       {"graviel2006/io/pattern_export.cpp", "write_text_file(name, text)"},
       // The pictures: the file after the check of the name chosen, " " the printer, "S" the end.
       {"graviel2006/generic/generic_graphics.cpp", "IGrHardCopy(name)"},
       {"graviel2006/generic/generic_graphics.cpp", "IGrHardCopy(\" \")"},
       {"graviel2006/generic/generic_graphics.cpp", "IGrHardCopy(\"S\")"},
       {"graviel2006/graphics/model3d.cpp", "IGrHardCopy(\"S\")"},
       {"graviel2006/graphics/plot_export.cpp", "IGrHardCopy(name)"},
       {"graviel2006/graphics/plot_export.cpp", "IGrHardCopy(\" \")"},
       {"graviel2006/graphics/plot_export.cpp", "IGrHardCopy(\"S\")"},
       // The numors' headers gathered in a scratch file of the program's working folder.
       {"graviel2006/io/numor_files.cpp", "file_units::open(unit, scratch, file_units::Mode::Write)"},
       // The program's settings, recent files and last folder, no files of a job.
       {"graviel2006/io/preferences.cpp", "write_text_file(path, text)"},
       {"graviel2006/io/recent_files.cpp", "write_text_file(list_path(G)"},
       {"graviel2006/main_window/main_window.cpp",
        "write_text_file(G.Config.Settings_Directory + G.Config.PathSep + \"graviel.dir\", last_folder)"}});
}

// The report, through replace_output_file after the reflection file is noted.
TEST(Output_Writers, Selvane) { expect_writers(writer_calls({"tools/selvane"}), {}); }

// The pattern and the report through open_output, checked against the job file.
TEST(Output_Writers, Varnel) {
  expect_writers(writer_calls({"tools/varnel"}),
                 {// The job file the window edits: its Save and Save as.
                  {"tools/varnel/job_file.cpp", "file_units::open(Job_Unit, name, file_units::Mode::Replace)"}});
}

TEST(Output_Writers, Quorbar) {
  expect_writers(writer_calls({"tools/quorbar"}),
                 {// The program's settings and its dimensions, no files of a job.
                  {"tools/quorbar/quorbar.cpp", "file_units::open(unit, path, file_units::Mode::Replace)"}});
}

TEST(Output_Writers, Symcalc) { expect_writers(writer_calls({"tools/symcalc"}), {}); }

// The front-ends write the job file they edit (its Save); the imported structure goes through
// open_output, checked against its CIF file.
TEST(Output_Writers, Front_Ends) {
  expect_writers(writer_calls({"tools/gsorvik", "tools/gvalsum", "tools/gmodalix", "tools/front_end"}),
                 {{"tools/gmodalix/gmodalix_job.cpp", "write_text_file(name, Modalix_Smb_Text(job)"},
                  {"tools/gsorvik/gsorvik_control.cpp", "write_text_file(in.file_name, text)"},
                  {"tools/gvalsum/gvalsum_job.cpp", "write_text_file(name, Valsum_Kxf_Text(job)"}});
}
