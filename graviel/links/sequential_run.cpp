// The sequential refinement run (sequential_run.h).
#include "graviel/links/sequential_run.h"

#include <algorithm>
#include <fstream>
#include <vector>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/output_files.h"
#include "graviel/base/plot_state.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/program_runner.h"
#include "graviel/links/sequential_distances.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_plot.h"
#include "graviel/links/tavrel_run.h"
#include "platform/core/environment.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/file_names.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

namespace fx = fixfmt;
const std::string Seq_Title = "Graviel message: Sequential Tavrel:";

void message(graviel::Graviel_Job& G, const std::string& text, const std::string& title = "Graviel message:") {
  G.Plot_State.info_box = push_kit::Message_Box(text, title, platform::Buttons_OK, platform::Icon_Information);
}

std::string in_folder(graviel::Graviel_Job& G, const std::string& name) {
  if (name.empty() || name[0] == path_separator() || (name.size() > 1 && name[1] == ':')) return name;
  return trim(G.Plot_State.data_directory) + name;
}

bool exists(graviel::Graviel_Job& G, const std::string& name) { return platform::file_exists(in_folder(G, name)); }

std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> v;
  std::ifstream in(path);
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 256) l.resize(256);
    v.push_back(trim(l));
  }
  return v;
}

// The stem of data file n: plain numbering (width 0) or with leading zeros in width.
std::string stem_of(Graviel_Job& G, int n, int width) {
  std::string fmt;
  int digits = 0;
  forma(n, fmt, digits);
  return trim(G.Sequential_Run.SEQ_dat_code) + (width == 0 ? fx::I(n, digits) : fx::I(n, width, width));
}

std::string name_of(Graviel_Job& G, int n, int width) { return stem_of(G, n, width) + trim(G.Sequential_Run.SEQ_dat_extension); }

}  // namespace

void forma(int n, std::string& fmt, int& digits) {
  digits = 9;
  long long limit = 10;
  for (int d = 1; d <= 8; ++d, limit *= 10)
    if (n >= limit / 10 && n < limit) {
      digits = d;
      break;
    }
  fmt = "(a,i" + std::to_string(digits) + ",a)";
}

void get_tvseq_arguments(Graviel_Job& G, char& prf, char& hkl, char& mic, char& dis, int& plot_results, int& plot_hkl,
                         int& plot_dist, int& plot_mic) {
  using platform::Field_Kind;
  G.Plot_State.click_on_ok = false;
  Dialog_In_Code d(Sequential_Dialog, "Sequential mode of Tavrel: ", 300);
  d.add(1, Field_Kind::Label, "Enter PCR file: ", 5, 5, 150);
  d.add(2, Field_Kind::Text, trim(G.Links.file_name.PCR), 160, 5, 135);
  d.add(3, Field_Kind::Label, "Enter data file code [.extension]: ", 5, 19, 150);
  d.add(4, Field_Kind::Text, "", 160, 19, 135);
  d.add(5, Field_Kind::Label, "Enter first numor  : ", 5, 33, 150);
  platform::Field& first = d.add(6, Field_Kind::Integer, "", 160, 33, 60);
  first.int_value = G.Plot_State.SEQ_first_numor == 0 ? 1 : G.Plot_State.SEQ_first_numor;
  first.spin = true;
  d.add(7, Field_Kind::Label, "Enter last numor   : ", 5, 47, 150);
  platform::Field& last = d.add(8, Field_Kind::Integer, "", 160, 47, 60);
  last.int_value = G.Plot_State.SEQ_last_numor == 0 ? 2 : G.Plot_State.SEQ_last_numor;
  last.spin = true;
  static const char* const saves[] = {"Save PRF files", "Save HKL files", "Save MIC/SIZ/STR files", "Save DIS files"};
  for (int i = 0; i < 4; ++i) d.add(9 + i, Field_Kind::Check, saves[i], 5, 62 + 12 * i, 140);
  static const char* const plots[] = {"Plot sequential Tavrel results", "Plot interatomic distances", "Plot HKL features",
                                "Plot microstructural feastures"};
  for (int i = 0; i < 4; ++i) d.add(13 + i, Field_Kind::Radio, plots[i], 150, 62 + 12 * i, 145, 1).int_value = i == 0;
  d.add(17, Field_Kind::Check, "Run Tavrel", 5, 112, 140).int_value = 1;
  d.add(18, Field_Kind::Check, "Create script for sequential mode", 150, 112, 145);
  d.add(19, Field_Kind::Label, "Variable external parameter (Temperature. ...): ", 5, 127, 200);
  d.add(20, Field_Kind::Text, trim(G.Text_Fonts.legend_X.text), 205, 127, 90);
  d.finish(145);
  if (!pull_kit::WDialogLoad(Sequential_Dialog)) return;
  pull_kit::WDialogSelect(Sequential_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Sequential_Dialog); }
  } unload;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) return;
  std::string text;
  pull_kit::WDialogGetString(item(2), text);
  G.Links.file_name.PCR = trim(text.substr(0, 256));  // the control file's name holds 256 characters
  if (G.Links.file_name.PCR.empty()) return message(G, " ! Please fill the PCR input file !");
  pull_kit::WDialogGetString(item(4), text);
  text = trim(adjustl(text));
  const auto dot = text.find('.');
  // The code is kept whole, not cut to the 256 characters of its store: it names the data files
  // the program refines and the lists written here, and a cut code would run the series on other
  // files and write its lists under another name.
  if (dot != std::string::npos) {
    G.Sequential_Run.SEQ_dat_code = trim(text.substr(0, dot));
    G.Sequential_Run.SEQ_dat_extension = adjustl(text.substr(dot)).substr(0, 10);
  } else {
    G.Sequential_Run.SEQ_dat_code = text;
    G.Sequential_Run.SEQ_dat_extension = ".dat";
  }
  if (trim(G.Sequential_Run.SEQ_dat_code).empty()) return message(G, " ! Please fill the data file code !");
  pull_kit::WDialogGetInteger(item(6), G.Plot_State.SEQ_first_numor);
  pull_kit::WDialogGetInteger(item(8), G.Plot_State.SEQ_last_numor);
  int on = 0;
  char* answers[] = {&prf, &hkl, &mic, &dis};
  for (int i = 0; i < 4; ++i) {
    pull_kit::WDialogGetCheckBox(item(9 + i), on);
    *answers[i] = on ? 'y' : 'n';
  }
  int which = 0;
  pull_kit::WDialogGetRadioButton(item(13), which);
  plot_results = which == 1;
  plot_dist = which == 2;
  plot_hkl = which == 3;
  plot_mic = which == 4;
  pull_kit::WDialogGetCheckBox(item(17), on);
  G.Plot_State.SEQ_run_TV = on != 0;
  pull_kit::WDialogGetCheckBox(item(18), on);
  G.Plot_State.SEQ_create_script = on != 0;
  pull_kit::WDialogGetString(item(20), text);
  G.Text_Fonts.legend_X.text = trim(text.substr(0, 256));  // the legend holds 256 characters
  G.Plot_State.click_on_ok = true;
}

void run_tv_seq(Graviel_Job& G) {
  // The state of the command after the program's reset.
  G.Sequential_Run.SEQ_dat_code.clear();
  G.Sequential_Run.SEQ_dat_extension = ".dat";
  G.Text_Fonts.legend_X.text.clear();
  G.Links.file_name.PCR.clear();
  G.Sequential_Run.TVSEQ_hkl.clear();
  G.Sequential_Run.TVSEQ_dist.clear();
  G.Raw_Readers.seq_mic_file_name.clear();
  if (G.Plot_State.SEQ_first_numor == -1) G.Plot_State.SEQ_first_numor = 1;
  if (G.Plot_State.SEQ_last_numor == -1) G.Plot_State.SEQ_last_numor = 2;
  if (G.Plot_State.tavrel_getenv) {
    last_tavrel_folder(G, nullptr);
  } else {
    message(G, "No TAVREL environment variable has been defined: ");
  }
  const std::optional<std::string> chosen =
      push_kit::Open_File_Dialog("Select Tavrel input file", "PCR files|*.PCR", G.Plot_State.data_directory);
  if (!chosen) return;
  G.Links.file_name.PCR = *chosen;
  if (G.Links.Tavrel.find(".lnk") == std::string::npos) get_name_directory(*chosen, G.Links.file_name.PCR, G.Plot_State.data_directory);
  // Names keep their case and the extension is compared in any case: on a file system that
  // tells cases apart, a lowered name names another file, whose job the series would run and
  // whose results it would write over.
  if (l_case(G.Links.file_name.PCR.size() >= 3 ? G.Links.file_name.PCR.substr(G.Links.file_name.PCR.size() - 3) : "") != "pcr")
    return message(G, "Incorrect Tavrel input file !");
  const std::string pcr = G.Links.file_name.PCR;
  // The root is the name less its extension (its last dot), not the part before its first dot:
  // for lab6.v2.pcr the program given "lab6" would refine lab6.pcr, another job, and write over
  // that file and its results, while the backup of lab6.v2.pcr would go to lab6_save.pcr.
  const std::string root = pcr.substr(0, file_names::last_dot(pcr));
  copy_output_file(G, in_folder(G, pcr), in_folder(G, root + "_save.pcr"));
  // The old summary is the one the program writes for this root and the plot below reads: the
  // name up to its first ".pcr" differs from the root where ".pcr" comes earlier in the name
  // (a.pcr.pcr), and that file is the summary of another job (a.pcr), which would be deleted
  // while this job's old summary stayed to be appended to.
  const std::string& summary_base = root;
  G.Sequential_Run.TVSEQ_seq = summary_base + ".SEQ";
  if (exists(G, G.Sequential_Run.TVSEQ_seq)) platform::delete_file(in_folder(G, G.Sequential_Run.TVSEQ_seq));
  // The refinement program writes the summary as <code>.seq, the same file as <code>.SEQ only
  // where names ignore case: left in place here, the old blocks would be plotted with the new
  // ones appended to them (a plainly wrong result).
  if (exists(G, summary_base + ".seq")) platform::delete_file(in_folder(G, summary_base + ".seq"));

  char prf = 'n', hkl = 'n', mic = 'n', dis = 'n';
  int plot_results = 0, plot_hkl = 0, plot_dist = 0, plot_mic = 0;
  get_tvseq_arguments(G, prf, hkl, mic, dis, plot_results, plot_hkl, plot_dist, plot_mic);
  if (!G.Plot_State.click_on_ok) return;
  // The last-run file, the copies and the lists name the control file chosen and backed up
  // above (pcr, root), also where another name was typed into the dialog's field: the backup
  // of the chosen file copied back over the typed one would destroy it, and the last-run file
  // and the lists would name a job that was not run.

  // Numbering of the series.
  const int m = std::min(G.Plot_State.SEQ_first_numor, G.Plot_State.SEQ_last_numor);
  std::string fmt;
  int digits = 0;
  forma(m, fmt, digits);
  int width = 0;
  if (!exists(G, name_of(G, m, 0))) {
    // With no leading-zero width left to try, the message names the code and eight zeros.
    std::string tried = trim(G.Sequential_Run.SEQ_dat_code) + "000000000";
    for (int w = 8; w > digits; --w) {
      tried = stem_of(G, m, w);
      if (exists(G, name_of(G, m, w))) {
        width = w;
        break;
      }
    }
    if (width == 0) {
      message(G, "! Illegal format for names of data files! -> " + tried.substr(0, tried.size() - 1) +
                  trim(G.Sequential_Run.SEQ_dat_extension),
              Seq_Title);
      message(G, " Initial Datafile -> " + name_of(G, m, 0), Seq_Title);
      return;
    }
  }
  std::vector<int> series;
  const int step = G.Plot_State.SEQ_first_numor > G.Plot_State.SEQ_last_numor ? -1 : 1;
  for (int n = G.Plot_State.SEQ_first_numor;; n += step) {
    series.push_back(n);
    if (n == G.Plot_State.SEQ_last_numor) break;
  }
  G.Sequential_Run.SEQ_nb_datafile = 0;
  for (int n : series)
    if (exists(G, name_of(G, n, width))) ++G.Sequential_Run.SEQ_nb_datafile;
  if (G.Sequential_Run.SEQ_nb_datafile < static_cast<int>(series.size())) message(G, "Some sequential data files are lacking ... continuing!", Seq_Title);

  // The job named is the one run (its root): the name up to an earlier ".pcr" (a.pcr.pcr) names
  // another job (a), whose results the steps after a run would then take as this one's.
  if (G.Plot_State.tavrel_getenv && platform::file_exists(trim(G.Plot_State.tavrel_dir)))
    if (!write_output_text(G, trim(G.Plot_State.tavrel_dir),
                                   trim(G.Plot_State.data_directory) + "\n" + root + "\n")) {
      G.Plot_State.ier = 1;
      gestion_des_erreurs(G, G.Plot_State.tavrel_dir);
      return;
    }

  // The names are quoted in the command and the script, so that a name with blanks stays one word:
  // unquoted, its words would reach the program as other arguments, a job other than the one named.
  auto q = [](const std::string& s) { return "\"" + trim(s) + "\""; };
  const std::string tail = " " + q(trim(G.Sequential_Run.SEQ_dat_code) + trim(G.Sequential_Run.SEQ_dat_extension)) + " " + fx::I(G.Plot_State.SEQ_first_numor, 8) +
                           " " + fx::I(G.Plot_State.SEQ_last_numor, 8) + " " + prf + " " + hkl + " " + mic + " " + dis;
  const std::string quoted = q(G.Links.Tavrel);
  const std::string line = quoted + " cyc " + q(root) + tail;
  if (G.Plot_State.SEQ_create_script) {
    G.Sequential_Run.SEQ_script_file = "SEQ_" + root + ".bat";
    // A script that could not be written is said so, not announced as created (a failure shown
    // as success).
    if (write_output_text(G, in_folder(G, G.Sequential_Run.SEQ_script_file), quoted + " seq " + q(root) + tail + "\n"))
      message(G, G.Sequential_Run.SEQ_script_file + " script file has been created.", Seq_Title);
    else
      message(G, " => Error writing file: " + in_folder(G, G.Sequential_Run.SEQ_script_file));
  }
  if (!G.Plot_State.SEQ_run_TV) return;
  start_command_line(G, line, true);
  copy_output_file(G, in_folder(G, pcr), in_folder(G, root + "_final.pcr"));
  copy_output_file(G, in_folder(G, root + "_save.pcr"), in_folder(G, pcr));

  // The list files of the per-file results; the suffix of the last phase found, blank when none.
  auto gather = [&](const std::string& ext, const std::string& label, bool per_phase_name, std::string& list_name,
                    std::string& current) {
    std::string last_suffix;
    for (int k = 1; k <= 9; ++k) {
      const std::string suffix = "_" + std::to_string(k) + ext;
      if (!exists(G, stem_of(G, m, width) + suffix)) continue;
      last_suffix = suffix;
      list_name = per_phase_name ? trim(G.Sequential_Run.SEQ_dat_code) + "_" + std::to_string(k) + "_seq" + ext
                                 : trim(G.Sequential_Run.SEQ_dat_code) + (ext == ".hkl" ? "_tvseq.hkl" : "_seq.mic");
      std::string text = "# Sequential Tavrel: \n# Number of data files: " + fx::I(G.Sequential_Run.SEQ_nb_datafile, 5) + "\n";
      for (std::size_t i = 0; i < series.size(); ++i) {
        const int n = series[i];
        G.Sequential_Run.SEQ_dat_file = name_of(G, n, width);
        current = stem_of(G, n, width) + suffix;
        if (!exists(G, current)) continue;
        text += "#\n#  PCR file: " + pcr + "\n#  DAT file: " + G.Sequential_Run.SEQ_dat_file + "\n" + label + current + "\n";
        if (n >= 1 && n <= G.Graviel_Params.MaxCourbes && G.Graviel_Params.temperature.size() >= static_cast<std::size_t>(G.Graviel_Params.MaxCourbes) &&
            G.Graviel_Params.temperature(n) > 0.01)
          text += "#  TEMPERATURE: " + fx::F(G.Graviel_Params.temperature(n), 7, 2) + "\n";
        for (const std::string& l : read_lines(in_folder(G, current))) text += l + "\n";
      }
      // A list that could not be written is said: the list of an earlier series would stay under
      // its name and be plotted as this one's results (a failure shown as success).
      if (!write_output_text(G, in_folder(G, list_name), text)) message(G, " => Error writing file: " + in_folder(G, list_name));
    }
    return last_suffix;
  };
  // The reflection and microstructure lists are one file for all phases, which holds the last
  // phase found: their plots are given that phase's suffix, so that the phase their dialog
  // names is the one whose values are drawn (the first phase's would name another phase).
  // Each list is plotted, when its plot was chosen, before the next list is gathered.
  if (hkl == 'y') {
    const std::string hkl_list_suffix = gather(".hkl", "#  HKL file: ", false, G.Sequential_Run.TVSEQ_hkl, G.Sequential_Run.SEQ_hkl_file);
    if (plot_hkl && !hkl_list_suffix.empty()) {
      G.Sequential_Run.TVSEQ_hkl = in_folder(G, G.Sequential_Run.TVSEQ_hkl);
      lecture_tvseq_hkl_list(G, hkl_list_suffix);
    }
  }
  if (dis == 'y') {
    gather(".dis", "#  DIS file: ", true, G.Sequential_Run.TVSEQ_dist, G.Sequential_Run.SEQ_dis_file);
    std::string first_dis_suffix;
    for (int k = 1; k <= 9 && first_dis_suffix.empty(); ++k)
      if (exists(G, stem_of(G, m, width) + "_" + std::to_string(k) + ".dis")) first_dis_suffix = "_" + std::to_string(k) + ".dis";
    if (plot_dist && !first_dis_suffix.empty()) {
      // The list read is that of the phase of the suffix passed, the first found: the list file
      // named last (the last phase) would plot one phase's distances under another's title.
      G.Sequential_Run.TVSEQ_dist = in_folder(G, trim(G.Sequential_Run.SEQ_dat_code) + "_" + first_dis_suffix.substr(1, 1) + "_seq.dis");
      lecture_seq_dist(G, first_dis_suffix);
    }
  }
  if (mic == 'y') {
    const std::string mic_list_suffix = gather(".mic", "#  MIC file: ", false, G.Raw_Readers.seq_mic_file_name, G.Sequential_Run.SEQ_mic_file);
    if (plot_mic && !mic_list_suffix.empty()) {
      G.Raw_Readers.seq_mic_file_name = in_folder(G, G.Raw_Readers.seq_mic_file_name);
      G.Plot_State.file_type.TVSEQ_mic = true;  // the curves are marked as the file choice marks them
      lecture_seq_mic(G, mic_list_suffix);
    }
  }
  if (plot_results) {
    G.Sequential_Run.TVSEQ_seq = in_folder(G, root + ".SEQ");
    // The summary the program wrote, <code>.seq, is read where names tell cases apart: looked for
    // only as .SEQ, the series' results would not be shown, without a word.
    if (!platform::file_exists(G.Sequential_Run.TVSEQ_seq) && exists(G, root + ".seq"))
      G.Sequential_Run.TVSEQ_seq = in_folder(G, root + ".seq");
    if (platform::file_exists(G.Sequential_Run.TVSEQ_seq)) lecture_seq_file(G);
  }
}

}  // namespace graviel
