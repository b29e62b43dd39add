// The sequential results plot (sequential_plot.h).
#include "graviel/links/sequential_plot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/menu_state.h"
#include "graviel/base/plot_state.h"
#include "graviel/base/program_hooks.h"
#include "graviel/import/data_import.h"
#include "graviel/import/raw_readers.h"
#include "graviel/import/reader_support.h"
#include "graviel/job/graviel_job.h"
#include "graviel/links/links_state.h"
#include "graviel/links/sequential_distances.h"
#include "graviel/links/sequential_hkl.h"
#include "graviel/links/sequential_run.h"
#include "graviel/plot/plot_driver.h"
#include "platform/pull_kit/pull_kit.h"
#include "platform/push_kit/push_kit.h"
#include "text/fixed_format.h"
#include "text/text_lines.h"

namespace graviel {
namespace {

// Turns a sequential refinement summary into curves and holds the pieces shared by the plots of
// one sequential item. select_tvseq_file stores the chosen path and hands over to a reader; for a
// summary that is lecture_seq_file, which counts the curves in a first pass, parses the blocks
// into local curves, and copies them to the pattern store only once the whole file has been
// accepted. New curves go to the slots after Npat, and Npat is raised only at the end, so every
// step before that addresses them as Npat + k. Lecture_ok carries the result of a read back to the
// caller. The helpers at the end work in order: start_sequential_curves, finish_sequential_curve,
// then show_sequential_curve, which draws or takes the pattern back.
void message(graviel::Graviel_Job& G, const std::string& text) {
  G.Plot_State.info_box = push_kit::Message_Box(text, "Graviel message:", platform::Buttons_OK, platform::Icon_Information);
}

// Splits at blanks and tabs; a run of them counts as one separator, so no empty word is returned
// and a blank line gives an empty vector.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> w;
  std::string cur;
  for (char c : s) {
    if (c == ' ' || c == '\t') {
      if (!cur.empty()) w.push_back(cur), cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) w.push_back(cur);
  return w;
}

// The search is limited to position 0, so this is a prefix test that does not scan the rest of the
// line.
bool starts(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

// Gives what follows a fixed-width keyword: column 7 of "NUMPAR 12" yields " 12". A line that ends
// before the column gives an empty string instead of the exception substr would throw.
std::string tail_from(const std::string& line, std::size_t column) {  // column from 1
  return line.size() >= column ? line.substr(column - 1) : std::string();
}

// One quantity over the data files: entry p - 1 of x, y and s belongs to the p-th NEW_REFINEMENT
// block. The three vectors are always resized together, so they keep one length.
struct Curve {
  std::string name;
  std::vector<double> x, y, s;
};

// One phase or parameter line: an integer, a label and two reals.
bool read_four(const std::string& line, std::string& label, double& a, double& b) {
  // The leading integer is only checked, not returned. The outputs are written after both reals
  // have been read, so a refused line leaves the caller's variables as they were. The label has to
  // be a single item, since the reals are taken from the third and fourth.
  const std::vector<std::string> w = free_items(line);
  if (w.size() < 4 || !read_int(w[0])) return false;
  const std::optional<double> va = read_real(w[2]), vb = read_real(w[3]);
  if (!va || !vb) return false;
  label = w[1];
  a = *va;
  b = *vb;
  return true;
}

std::string phase_digits(int i) { return std::to_string(i); }

}  // namespace

// The answer is left in SEQ_skip_background. It is set to true before the dialog is loaded, so a
// dialog that cannot be loaded means the background is skipped; once shown, only exit code 2 turns
// skipping off.
void skip_background_box(Graviel_Job& G) {
  Dialog_In_Code d(Skip_Background_Dialog, "Graviel \\ Plot of SEQ file parameters:", 200);
  d.add(1, platform::Field_Kind::Label, "Do you want to skip refined background parameters  ?", 5, 5, 190);
  set_dialog_font(d, G.Text_Fonts.dialog_box_font);
  d.finish(25, "NO", "YES");
  G.Plot_State.SEQ_skip_background = true;
  if (!pull_kit::WDialogLoad(Skip_Background_Dialog)) return;
  pull_kit::WDialogSelect(Skip_Background_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  G.Plot_State.SEQ_skip_background = pull_kit::WInfoDialog(pull_kit::Exit_Button) != 2;
  pull_kit::WDialogUnload(Skip_Background_Dialog);
}

// Expects the titles and trace flags of slots Npat + 1 to Npat + ncurves to be filled already, as
// they make the labels and the initial ticks. The outcome goes back through select_files, the
// trace flags, nb_pattern_to_plot, SEQ_file_order and the legends.
void dialog_box_select_files_seq(Graviel_Job& G, int ncurves) {
  using platform::Field_Kind;
  // The items cannot be allocated: the box, and the selection ends.
  if (G.Graviel_Params.Fail_Allocation_Of == "dialog_item") return message(G, " >> Allocation problem: dialog_item !");
  // Rounded up to 20 boxes a column: 20 curves give 1 column, 21 give 2 and a width of 250. Box 21
  // then stands at x = 105, y = 5, beside box 1.
  const int columns = (ncurves + 19) / 20;
  Dialog_In_Code d(Select_Seq_Dialog, "SEQ file: " + trim(G.Links.fichier_reduit), 100 * std::max(1, columns) + 50);
  for (int j = 1; j <= ncurves; ++j) {
    // Field j is curve j, which lets the reading loop below find each box by its curve number; the
    // four fields after them are numbered from ncurves + 1.
    const std::string name = trim(G.Graviel_Params.data_file(G.Plot_State.Npat + j).title).substr(0, 80);
    d.add(j, Field_Kind::Check, fixfmt::I(j, 3) + "- " + name, 5 + 100 * ((j - 1) / 20), 5 + 11 * ((j - 1) % 20), 100)
        .int_value = G.Graviel_Params.trace_pattern(G.Plot_State.Npat + j) != 0;
  }
  // The row under the longest column: with 20 curves or more it is 5 + 220 + 5 = 230, with 3
  // curves 43.
  const int y = 5 + 11 * std::min(ncurves, 20) + 5;
  d.add(ncurves + 1, Field_Kind::Radio, " File order", 5, y, 80, 1).int_value = G.Sequential_Plot.SEQ_file_order;
  d.add(ncurves + 2, Field_Kind::Radio, " External parameter", 90, y, 90, 1).int_value = !G.Sequential_Plot.SEQ_file_order;
  d.add(ncurves + 3, Field_Kind::Label, "X legend: ", 5, y + 14, 45);
  d.add(ncurves + 4, Field_Kind::Text, trim(G.Text_Fonts.legend_X.text), 55, y + 14, 120);
  d.finish(y + 32);
  // Cleared before the load, so that a dialog that fails to load or is left without OK stops the
  // caller from drawing.
  G.Sequential_Plot.select_files = false;
  if (!pull_kit::WDialogLoad(Select_Seq_Dialog)) return;
  pull_kit::WDialogSelect(Select_Seq_Dialog);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  // Unloads the dialog on every return below. The fields are read while this object is alive, as
  // the dialog has to stay loaded until the last of them has been fetched.
  struct Unload {
    ~Unload() { pull_kit::WDialogUnload(Select_Seq_Dialog); }
  } unload;
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) != 1) {
    // With no pattern counted any more, the next lecture_seq_file takes its branch for an empty
    // store and makes the arrays anew.
    G.Plot_State.Npat = 0;
    return;
  }
  G.Sequential_Plot.select_files = true;
  int ticked = 0;
  for (int j = 1; j <= ncurves; ++j) {
    int on = 0;
    pull_kit::WDialogGetCheckBox(item(j), on);
    G.Graviel_Params.trace_pattern(G.Plot_State.Npat + j) = on != 0;
    if (!on) continue;
    ++ticked;
    // The first ticked curve becomes the one on screen and lends its title to the Y legend; a
    // second one clears the legend, as no single title fits several curves.
    if (ticked == 1) {
      G.Plot_State.num_file_on_screen = G.Plot_State.Npat + j;
      G.Text_Fonts.legend_Y.text = trim(G.Graviel_Params.data_file(G.Plot_State.Npat + j).title);
    } else {
      G.Text_Fonts.legend_Y.text.clear();
    }
  }
  // Added to the count, not assigned, because patterns loaded earlier may still be shown beside
  // the new curves.
  G.Plot_State.nb_pattern_to_plot += ticked;
  int which = 0;
  pull_kit::WDialogGetRadioButton(item(ncurves + 1), which);
  G.Sequential_Plot.SEQ_file_order = which == 1;
  std::string text;
  pull_kit::WDialogGetString(item(ncurves + 4), text);
  const std::string typed = trim(text.substr(0, 256));  // the legend holds 256 characters
  G.Text_Fonts.legend_X.text = typed.empty() ? (G.Sequential_Plot.SEQ_file_order ? "File order" : "External parameter") : typed;
}

// The old arrays are released before the limits change and the new ones allocated after, so the
// allocation sees 1000 by 1000. Callers copy whatever must outlive the reset beforehand and put it
// back afterwards.
void reset_for_sequential_curves(Graviel_Job& G) {
  deallocate_arrays(G);
  G.Graviel_Params.MaxCourbes = 1000;
  G.Graviel_Params.MaxPoints = 1000;
  allocate_arrays(G);
  call_reread_settings(G);
}

// Call it after any reset, since it compares the arrays with the limits then in force. Arrays that
// are already large enough are left alone, which keeps the errors of patterns loaded earlier.
void ready_sequential_sigma(Graviel_Job& G) {
  if (!G.Data_Import.keep_sigmas) {
    G.Data_Import.keep_sigmas = true;
    allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);  // made anew: every flag clear
    return;
  }
  // Arrays kept at a smaller size than the store's are made to its size: the curves' errors
  // would be written beyond them (a write out of range).
  if (G.Graviel_Params.sigY.extent(1) < G.Graviel_Params.MaxPoints || G.Graviel_Params.sigY.extent(2) < G.Graviel_Params.MaxCourbes ||
      G.Graviel_Params.sigma.size() < static_cast<std::size_t>(G.Graviel_Params.MaxCourbes))
    allocate_sigma_arrays(G, G.Graviel_Params.MaxCourbes);
}

// A file that does not open and an empty file both give an empty vector; only ok tells them apart.
std::vector<std::string> sequential_file_lines(const std::string& path, bool& ok) {
  std::vector<std::string> v;
  std::ifstream in(path);
  ok = static_cast<bool>(in);
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 256) l.resize(256);
    v.push_back(l);
  }
  return v;
}

// Each refused file leaves Lecture_ok false, which select_tvseq_file uses to withdraw the file
// type. The flag is cleared first, so the early returns need not touch it.
void lecture_seq_file(Graviel_Job& G) {
  G.Plot_State.Lecture_ok = false;
  G.Plot_Driver.nombre_de_regions_exclues = 0;
  const std::string path = trim(G.Sequential_Run.TVSEQ_seq);
  std::ifstream in(path);
  if (!in) {
    G.Plot_State.ier = 1;
    gestion_des_erreurs(G, path);
    return;
  }
  std::vector<std::string> lines;
  for (std::string l; file_units::get_line(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l.size() > 256) l.resize(256);
    lines.push_back(l);
  }
  // Pre-scan of the first block.
  int M = 0, P = 0, nbck = 0, blocks = 0;
  // A count that does not read as an integer ends the read: taken as 0, the parameter curves
  // would be dropped without a word (a failure reported as success).
  bool unreadable = false;
  auto count_after = [&](const std::string& l) {
    const std::vector<std::string> w = free_items(tail_from(l, 7));
    const std::optional<int> v = w.empty() ? std::nullopt : read_int(w[0]);
    if (!v) unreadable = true;
    return v.value_or(0);
  };
  // Reads as far as the second NEW_REFINEMENT line, because the first block already shows which
  // curves exist; going further would count the same Bck_ parameters once per data file. A line of
  // fewer than two words also ends the scan.
  for (const std::string& l : lines) {
    const std::vector<std::string> w = words(l);
    if (w.size() < 2) break;
    if (starts(w[0], "NUMPAR")) M = count_after(l);
    if (starts(w[0], "NPHASE")) P = count_after(l);
    if (starts(w[1], "Bck_")) ++nbck;
    if (starts(w[0], "NEW_REFINEMENT") && ++blocks == 2) break;
  }
  if (unreadable) return message(G, "Invalid NUMPAR or NPHASE line in " + path);
  // One chi-square curve, four curves per phase and one per refined parameter: 10 parameters and 2
  // phases give 10 + 8 + 1 = 19.
  const int N = M + 4 * P + 1;
  if (N < 1) return message(G, "Unknown number of refined parameters !!");
  if (P == 0) return message(G, "Number of phase not defined !!");
  if (nbck > 0) skip_background_box(G);
  // With 19 curves of which 6 are background, 13 remain. The main pass has to drop the same lines,
  // otherwise the last parameters would get numbers above ncurves and be discarded by put.
  const int ncurves = G.Plot_State.SEQ_skip_background ? N - nbck : N;
  G.Plot_State.file_type.TVSEQ_SEQ = true;

  // Room for the new curves, before the main pass: after a reset the arrays take 1000 curves of
  // 1000 points.
  if (G.Plot_State.Npat == 0) {
    // Copies, not references: the reset puts parameters back to their defaults, and the path,
    // folder, legend, format and the answer just given about the background are still needed after
    // it.
    const std::string keep_seq = G.Sequential_Run.TVSEQ_seq, keep_pcr = G.Links.file_name.PCR, keep_dir = G.Plot_State.data_directory, keep_x = G.Text_Fonts.legend_X.text;
    const int keep_format = G.Plot_State.Num_file_format;
    const bool keep_cmd = G.Plot_State.run_Graviel_by_command_line, keep_skip = G.Plot_State.SEQ_skip_background;
    reset_for_sequential_curves(G);
    G.Sequential_Run.TVSEQ_seq = keep_seq;
    G.Plot_State.current_file_name = G.Plot_State.scroll_name.selected = keep_seq;
    G.Links.file_name.PCR = keep_pcr;
    G.Plot_State.data_directory = keep_dir;
    G.Text_Fonts.legend_X.text = keep_x;
    G.Plot_State.Num_file_format = keep_format;
    G.Plot_State.run_Graviel_by_command_line = keep_cmd;
    G.Plot_State.SEQ_skip_background = keep_skip;
    G.Plot_State.file_type.TVSEQ_SEQ = true;
  }
  // Placed after the reset, so that the error arrays match the limits the curves will be written
  // under.
  ready_sequential_sigma(G);
  // The main pass into curves held aside until the whole file has been read.
  std::vector<Curve> c(static_cast<std::size_t>(ncurves));
  // One data-file number per block, used as x when file order is chosen; it grows with npts, so
  // numbers[p - 1] exists for every point.
  std::vector<int> numbers;
  int npts = 0;
  double x = 0.0;
  auto bad = [&](const std::string& text) {
    message(G, text);
    G.Plot_State.Lecture_ok = false;
  };
  // Stores a value of curve k at the current block, with the x last read from a PARVAL line. Needs
  // npts of at least 1. The name comes from the first block that has the curve; blocks in which it
  // was absent are filled with zeros by the resize, so the point index stays the block number.
  auto put = [&](int k, const std::string& name, double y, double s) {
    if (k < 1 || k > ncurves) return;
    Curve& cv = c[static_cast<std::size_t>(k - 1)];
    if (cv.name.empty()) cv.name = name;
    cv.x.resize(static_cast<std::size_t>(npts), 0.0);
    cv.y.resize(static_cast<std::size_t>(npts), 0.0);
    cv.s.resize(static_cast<std::size_t>(npts), 0.0);
    cv.x[static_cast<std::size_t>(npts - 1)] = x;
    cv.y[static_cast<std::size_t>(npts - 1)] = y;
    cv.s[static_cast<std::size_t>(npts - 1)] = s;
  };
  for (std::size_t li = 0; li < lines.size(); ++li) {
    const std::string& l = lines[li];
    if (starts(l, "NEW_REFINEMENT")) {
      ++npts;
      // Stops early only past both 1000 points and the store's own limit; a store smaller than
      // 1000 is dealt with by the size check after the loop.
      if (npts > G.Graviel_Params.MaxPoints && npts > 1000) return bad("Too many refined data files in " + path);
      // A block without a PARVAL line keeps the data-file number of the block before it, as it
      // keeps its x: its entry of the table would stay unset, and in file order its points would
      // be placed at whatever the entry held (a garbage result).
      numbers.push_back(numbers.empty() ? 0 : numbers.back());
      (npts == 1 ? G.Sequential_Plot.SEQ_first_datafile : G.Sequential_Plot.SEQ_last_datafile) = trim(adjustl(tail_from(l, 15)));
    } else if (starts(l, "PARVAL")) {
      // Before the first NEW_REFINEMENT line there is no block: its data-file number would go to
      // entry 0 of the table, outside it (a write out of range); refused as a bad line.
      const std::vector<std::string> w = free_items(tail_from(l, 7));
      const std::optional<int> n = w.size() >= 2 ? read_int(w[0]) : std::nullopt;
      const std::optional<double> v = w.size() >= 2 ? read_real(w[1]) : std::nullopt;
      if (!n || !v || npts == 0) return bad("Invalid PARVAL line !");
      // Replaces the number inherited from the block before. PARVAL has to come ahead of
      // GLOBAL_CHI_2 within a block, since put takes x at the moment it is called.
      numbers.back() = *n;
      x = *v;
    } else if (starts(l, "GLOBAL_CHI_2")) {
      const std::vector<std::string> w = free_items(tail_from(l, 13));
      const std::optional<double> v = w.empty() ? std::nullopt : read_real(w[0]);
      // Before the first NEW_REFINEMENT line the block's values would go to point 0, outside the
      // curves (a write out of range); refused as a bad line.
      if (!v || npts == 0) return bad("Invalid GLOBAL_CHI_2 line !");
      put(1, "GLOBAL_CHI_2", *v, 0.0);
      // Exactly three lines per phase must follow the chi-square line; li is moved along here, so
      // the outer loop never sees them. A file that ends among them is refused.
      for (int i = 1; i <= P; ++i) {
        std::string label[3];
        double a[3], b[3];
        for (int r = 0; r < 3; ++r)
          if (++li >= lines.size() || !read_four(lines[li], label[r], a[r], b[r]))
            return bad("Invalid phase line " + std::to_string(li + 1) + " in " + path);
        // A phase keeps the file's own label when Data_Import counts a single phase or its number
        // is 100 or more; otherwise the phase number is built into the name, as in "RB_2 (%)", so
        // the phases can be told apart in the selection.
        const bool own = i >= 100 || G.Data_Import.n_phases == 1;
        const std::string d = phase_digits(i);
        // Phase 1 takes curves 2 to 5, phase 2 curves 6 to 9. The first line of a phase carries
        // two values and no error, hence the 0.0; the other two lines each carry a value and its
        // error.
        put(2 + 4 * (i - 1), own ? adjustl(label[0]) : "RB_" + d + " (%)", a[0], 0.0);
        put(3 + 4 * (i - 1), own ? std::string("RF (%):") : "RF_" + d + " (%)", b[0], 0.0);
        // Drops the label's closing colon before the phase number is added: "Vol:" of phase 2
        // becomes "Vol_2".
        auto no_colon = [](std::string s) {
          if (!s.empty() && s.back() == ':') s.pop_back();
          return s;
        };
        put(4 + 4 * (i - 1), no_colon(label[1]) + "_" + d, a[1], b[1]);
        put(5 + 4 * (i - 1), no_colon(label[2]) + "_" + d, a[2], b[2]);
      }
      // The last curve used by the phases; the increment in put(++k, ...) makes the first
      // parameter the next one, number 10 with 2 phases.
      int k = 4 * P + 1;
      // Unlike the phase lines, parameter lines may run out at the end of the file: the loop stops
      // without an error and the missing points are filled with zeros when the curves are copied.
      for (int j = 0; j < M && li + 1 < lines.size(); ++j) {
        const std::string& pl = lines[++li];
        const std::vector<std::string> pw = words(pl);
        // The skipped line still counts towards M but does not advance k, so the remaining
        // parameters close up without gaps.
        if (G.Plot_State.SEQ_skip_background && pw.size() >= 2 && starts(pw[1], "Bck_")) continue;
        std::string name;
        double val = 0.0, s = 0.0;
        if (!read_four(pl, name, val, s)) return bad("Invalid parameter line " + std::to_string(li + 1) + " in " + path);
        put(++k, adjustl(name).substr(0, 64), val, s);
      }
    }
  }
  G.Plot_State.Lecture_ok = true;

  // Has to precede the copy, which writes to the arrays without checking. For example, 10 loaded
  // patterns and 995 new curves need 1005 slots and are refused by a store of 1000.
  if (G.Plot_State.Npat + ncurves > G.Graviel_Params.MaxCourbes || npts > G.Graviel_Params.MaxPoints) {
    G.Plot_State.Lecture_ok = false;
    return message(G, "Too many curves or points in " + path + " for the pattern arrays");
  }

  // Taken over all curves. Without any point the difference is negative, which also selects file
  // order.
  double xmin = 1e30, xmax = -1e30;
  for (const Curve& cv : c)
    for (double v : cv.x) xmin = std::min(xmin, v), xmax = std::max(xmax, v);
  // Set when every file shares one value; never cleared here, so an earlier choice stays offered.
  if (xmax - xmin < 0.0001) G.Sequential_Plot.SEQ_file_order = true;
  for (int k = 1; k <= ncurves; ++k) {
    const int slot = G.Plot_State.Npat + k;
    Curve& cv = c[static_cast<std::size_t>(k - 1)];
    // Brings curves absent from the last blocks to the full length, so that the copy below can
    // read npts entries from each.
    cv.x.resize(static_cast<std::size_t>(npts), 0.0);
    cv.y.resize(static_cast<std::size_t>(npts), 0.0);
    cv.s.resize(static_cast<std::size_t>(npts), 0.0);
    G.Graviel_Params.data_file(slot).title = cv.name;
    G.Graviel_Params.nombre_de_points(slot) = npts;
    // Starts every new curve unticked; the selection dialog reads this flag for its boxes and sets
    // it from the user's choice.
    G.Graviel_Params.trace_pattern(slot) = 0;
    G.Graviel_Params.sigma(slot) = (k == 2 || k == 3) ? 0 : 1;
    G.Graviel_Params.pattern(slot).style = 0;
    for (int p = 1; p <= npts; ++p) {
      G.Graviel_Params.X(p, slot) = cv.x[static_cast<std::size_t>(p - 1)];
      G.Graviel_Params.Y(p, slot) = cv.y[static_cast<std::size_t>(p - 1)];
      G.Graviel_Params.sigY(p, slot) = cv.s[static_cast<std::size_t>(p - 1)];
    }
  }
  G.Plot_State.Lecture_ok = true;  // the read is complete (the settings and the reset above may clear it)
  G.Plot_State.X_space = 0;
  G.Appearance_Dialogs.modif_pattern_style = true;
  G.View_Commands.trace_sigma = true;
  update_menu_item(213, Item_Checked);
  dialog_box_select_files_seq(G, ncurves);
  // Done after the dialog because the choice between file order and external parameter is made
  // there; the parameter values already stored as x are overwritten by the data-file numbers.
  if (G.Sequential_Plot.SEQ_file_order)
    for (int k = 1; k <= ncurves; ++k)
      for (int p = 1; p <= npts; ++p) G.Graviel_Params.X(p, G.Plot_State.Npat + k) = numbers[static_cast<std::size_t>(p - 1)];
  if (!G.Sequential_Plot.select_files) return;
  modification_menus(G);
  // With nothing to plot, Npat is not raised, so the slots just filled stay uncounted.
  if (G.Plot_State.nb_pattern_to_plot <= 0) return;
  G.Text_Fonts.legend_main.text.clear();
  static const char* const standard[] = {"2 Theta (deg.)", "t.o.f. (microsec.)", "Energy (Kev)",
                                   "sinTheta / lambda (\xC5-1)", "F2obs", "reflection number"};
  const std::string lx = trim(G.Text_Fonts.legend_X.text);
  bool replace = lx.empty();
  // A legend that is a prefix of a standard one is taken as left over from another kind of plot:
  // "2 Theta" gives way to "PARVAL", while "Temperature" matches none and is kept.
  for (const char* s : standard)
    if (!lx.empty() && std::string(s).compare(0, lx.size(), lx) == 0) replace = true;
  if (replace) G.Text_Fonts.legend_X.text = "PARVAL";
  // The Y legend names the curve shown only when it is the one curve shown, also among the
  // curves of an earlier summary file.
  G.Text_Fonts.legend_Y.text = G.Plot_State.nb_pattern_to_plot == 1 ? trim(G.Graviel_Params.data_file(G.Plot_State.num_file_on_screen).title) : std::string();
  G.Legend_Dialogs.change_legende = true;
  // Only now do the new curves count as loaded; the copy, the dialog and the file-order loop all
  // relied on the old value. It comes before the drawing, which follows.
  G.Plot_State.Npat += ncurves;
  dessin(G);
  modification_menus(G);
}

// Each kind works alike: a cancelled file choice returns before anything is changed, the path is
// stored where the reader looks for it, and the file type is withdrawn if Lecture_ok comes back
// false. An unknown kind does nothing.
void select_tvseq_file(Graviel_Job& G, const std::string& kind) {
  if (kind == "hkl") {
    const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
        "Select sequential hkl file", "Sequential Tavrel HKL files|*_tvseq.hkl", G.Plot_State.data_directory);
    if (!chosen) return;
    G.Sequential_Run.TVSEQ_hkl = *chosen;
    get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
    G.Plot_State.file_type.TVSEQ_hkl = true;
    lecture_tvseq_hkl_list(G, "?");
    if (!G.Plot_State.Lecture_ok) G.Plot_State.file_type.TVSEQ_hkl = false;
    return;
  }
  if (kind == "dis") {
    const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
        "Select sequential dis file", "Sequential Tavrel .dis files|*_seq.dis", G.Plot_State.data_directory);
    if (!chosen) return;
    G.Sequential_Run.TVSEQ_dist = *chosen;
    get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
    G.Plot_State.file_type.TVSEQ_dist = true;
    lecture_seq_dist(G, "?");
    if (!G.Plot_State.Lecture_ok) G.Plot_State.file_type.TVSEQ_dist = false;
    return;
  }
  if (kind == "mic") {
    const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
        "Select sequential mic file", "Sequential Tavrel .mic files|*_seq.mic", G.Plot_State.data_directory);
    if (!chosen) return;
    G.Raw_Readers.seq_mic_file_name = *chosen;
    G.Plot_State.file_type.TVSEQ_mic = true;
    get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
    lecture_seq_mic(G, "?");
    G.Plot_State.file_type.TVSEQ_mic = G.Plot_State.Lecture_ok;
    return;
  }
  if (kind != "seq") return;
  const std::optional<std::string> chosen = push_kit::Open_File_Dialog(
      "Select sequential seq file", "SEQ files (Sequential Tavrel output)|*.SEQ", G.Plot_State.data_directory);
  if (!chosen) return;
  G.Sequential_Run.TVSEQ_seq = *chosen;
  get_name_directory(*chosen, G.Links.fichier_reduit, G.Plot_State.data_directory);
  // Set ahead of the read, which carries the format over its own reset; lecture_seq_file sets the
  // TVSEQ_SEQ flag itself.
  G.Plot_State.Num_file_format = G.Plot_State.file_format.SEQ;
  lecture_seq_file(G);
  if (!G.Plot_State.Lecture_ok) G.Plot_State.file_type.TVSEQ_SEQ = false;
}

// The parameters are references and may belong to the very state being reset, so their values are
// copied first and written back after it. Npat is set last, for the one curve about to be read.
void start_sequential_curves(Graviel_Job& G, std::string& item_file, int& selected, bool& shown) {
  const std::string keep_list = item_file, keep_dir = G.Plot_State.data_directory;
  const std::string keep_legend = G.Text_Fonts.legend_X.text;
  const File_Names keep_files = G.Links.file_name;
  const int keep_sel = selected;
  const bool keep_shown = shown;
  reset_for_sequential_curves(G);
  item_file = G.Plot_State.current_file_name = keep_list;
  G.Plot_State.data_directory = keep_dir;
  G.Text_Fonts.legend_X.text = keep_legend;
  G.Links.file_name = keep_files;
  selected = keep_sel;
  shown = keep_shown;
  G.Plot_State.Npat = 1;
}

// The phase is the single character after the first one: both "_2.hkl" and "#2" give "phase #2".
// The trim removes the blank after the colon.
std::string sequential_list_title(const std::string& what, const std::string& origin) {
  return origin.empty() || origin[0] == '?' ? "Select " + what + " to plot:"
                                            : trim("Select " + what + " to plot for phase #" + origin.substr(1, 1) + ": ");
}

// Items are numbered from 1, so a selection of 0 means none yet and falls back to the first.
void add_sequential_list(Dialog_In_Code& d, const std::vector<std::string>& items, int selected) {
  platform::Field& list = d.add(1, platform::Field_Kind::List, "", 5, 5, 100);
  list.height = 80;
  list.font_name = "Courier New";
  list.font_size = 10;
  list.items = items;
  list.int_value = selected == 0 ? 1 : selected;
}

// On true the dialog is still loaded, so that the caller can read the choice; unloading it is then
// the caller's task.
bool show_sequential_list(int id) {
  if (!pull_kit::WDialogLoad(id)) return false;
  pull_kit::WDialogSelect(id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Modal);
  if (pull_kit::WInfoDialog(pull_kit::Exit_Button) == 1) return true;
  pull_kit::WDialogUnload(id);
  return false;
}

// The decrement undoes the Npat = 1 of start_sequential_curves, so it is meant for a pattern that
// was started but not confirmed.
void show_sequential_curve(Graviel_Job& G, bool buttons_on, const std::string& kind) {
  if (G.Plot_State.click_on_ok) {
    dessin(G);
    modification_menus(G);
    if (!buttons_on) modif_toolbar(G, kind);
  } else {
    --G.Plot_State.Npat;
  }
}

// Only a count of exactly 0 brings up a box; a missing or unreadable line gives nullopt silently.
// The number is taken after the first colon of the line.
std::optional<int> sequential_file_count(Graviel_Job& G, const std::vector<std::string>& lines) {
  if (lines.size() < 2 || lines[1].find("Number of data files:") == std::string::npos) return std::nullopt;
  const std::vector<std::string> w = free_items(lines[1].substr(lines[1].find(':') + 1));
  const std::optional<int> read = w.empty() ? std::nullopt : read_int(w[0]);
  if (!read) return std::nullopt;  // a read failure: the plot ends at once, without a message
  const int n = *read;
  if (n != 0) return n;
  G.Plot_State.info_box = push_kit::Message_Box("Number of data files = 0 !", "Graviel", platform::Buttons_OK, platform::Icon_Information);
  return std::nullopt;
}

// Call it with Npat already counting the curve, as both the curve on screen and the number of
// patterns to plot are taken from it.
void finish_sequential_curve(Graviel_Job& G, int c, double largest_sigma) {
  G.Graviel_Params.sigma(c) = largest_sigma >= 0.0001;
  G.View_Commands.trace_sigma = largest_sigma >= 0.0001;
  G.Plot_State.X_space = 0;
  G.Plot_State.num_file_on_screen = G.Plot_State.nb_pattern_to_plot = G.Plot_State.Npat;
  // The curve read is drawn: left hidden by an earlier plot's selection (a summary curve
  // unticked in its slot), a step would show an empty plot while the read is reported done (a
  // failure reported as success).
  G.Graviel_Params.trace_pattern(c) = 1;
  G.Plot_State.Lecture_ok = true;
}

// With 5 items, a step of 1 from 5 reaches 6, is put back to 5 and returns false. With an empty
// list, a step from 0 reaches 1, passes the count of 0 and returns to 0, again false.
bool step_sequential_item(int& selected, int step, int count) {
  selected += step;
  // Below the first item the selection goes back to 1, also from 0 (where a step forward leaves
  // an empty list): stepped on to -1, the read would take item -1 of the list, outside it (a read
  // out of range).
  if (selected <= 0) {
    selected = 1;
    return false;
  }
  if (selected > count) {
    selected = count;
    return false;
  }
  return true;
}

}  // namespace graviel
