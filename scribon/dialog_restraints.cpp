// The restraints dialog (139): range limits of refined parameters, linear restraints between
// them, and the distance, angle and moment restraints of a phase.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/events.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/dialog_support.h"
#include "scribon/code_cells.h"
#include "scribon/param_names.h"
#include "scribon/refine_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/global_arrays.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"
#include "text/number_words.h"

namespace scribon {

namespace {

constexpr int Dialog = 139, Tabs = 1508;
constexpr int Page_Limits = 294, Limits_Count = 1214, Limits_Grid = 1215;
constexpr int Page_Linear = 296, Linear_Count = 1371, Linear_Grid = 1427;
constexpr int Page_Dist = 297, Dist_Count = 1256, Dist_Grid = 1320;
constexpr int Page_Angle = 311, Angle_Count = 1257, Angle_Grid = 1319;
constexpr int Page_Moment = 312, Moment_Count = 1258, Moment_Grid = 1261;
constexpr int Phase_Field = 1507, Phase_Name_Label = 1254;

bool magnetic(int jbt) { return std::abs(jbt) == 1 || std::abs(jbt) == 5; }

std::string row_label(int i) {
  std::string l = "Relation #" + dialog_support::left_cut(fixfmt::I(i, 2), 2);
  l.resize(12, ' ');
  return l;
}

void yellow(int field, int high) {
  pull_kit::WDialogColour(field, -1, 65535);
  pull_kit::WDialogRangeInteger(field, 0, high);
}

// The restraints of one kind a page shows: the phase's count, as far as the reader holds them.
int shown_restraints(int count, std::size_t held) { return std::clamp(count, 0, static_cast<int>(held)); }

// The combined-list entry that names parameter n (1: the blank entry). An entry equal to the
// name wins; with one phase an entry that contains it is taken when none is equal. Taking the
// first that contains it would show a longer name listed before it ("Biso_Pb" for "B"), and OK
// would then store that other parameter. A parameter without a name (no code refers to it) names
// no entry: every entry contains the empty name, so the first refined name would be shown and OK
// would move the loaded limits onto that other parameter.
int entry_naming(const Scribon_State& S, int n) {
  auto& J = tavrel::job::Current();
  if (J.Arrays.NAMPAR.empty() || n < 1 || n > J.Arrays.NAMPAR.ubound(1)) return 1;
  const std::string want = fixfmt::trimmed(J.Arrays.NAMPAR(n));
  if (want.empty()) return 1;
  for (std::size_t j = 1; j < S.Restraints.Combined.size(); ++j)
    if (fixfmt::trimmed(S.Restraints.Combined[j]) == want) return static_cast<int>(j) + 1;
  if (J.Control.Nph == 1)
    for (std::size_t j = 1; j < S.Restraints.Combined.size(); ++j)
      if (S.Restraints.Combined[j].find(want) != std::string::npos) return static_cast<int>(j) + 1;
  return 1;
}

// The parameter number of the entry chosen (0 when it names none).
int number_of_entry(const Scribon_State& S, int e) {
  if (e < 2 || e > static_cast<int>(S.Restraints.Combined.size())) return 0;
  Decoded_Param d;
  int status = 0;
  Decode_Param_Name(fixfmt::trimmed(S.Restraints.Combined[static_cast<std::size_t>(e - 1)]), d, status);
  if (status != 0 || d.Kind < 1 || d.Kind > 4) return 0;
  const double* code = Code_At(d);
  if (code == nullptr) return 0;
  int n = 0;
  double m = 0.0;
  Split_Code(*code, n, m);
  return n;
}

void variable_rows(const Scribon_State& S, int grid, int n, const std::vector<int>& columns) {
  pull_kit::WGridRows(grid, n);
  for (int i = 1; i <= n; ++i) pull_kit::WGridLabelRow(grid, i, row_label(i));
  for (int c : columns) pull_kit::WGridPutOptionList(grid, c, S.Restraints.Combined, std::vector<int>(static_cast<std::size_t>(n), 1));
}

int operator_entry(int op) {
  const int a = std::abs(op);
  if (a >= 1 && a <= 24) return a + 2;
  if (a >= 25 && a <= 36) return a + 3;
  return 1;
}

// The operator of an entry and its box; false for the blank entry or a heading.
bool operator_of(int e, int box, int& op) {
  if (e < 3 || e == 27 || e > 39) return false;
  op = e <= 26 ? e - 2 : e - 3;
  if (box != 0) op = -op;
  return true;
}

std::string translation_text(const std::array<double, 3>& t, int w, int d) {
  return fixfmt::F(t[0], w, d) + fixfmt::F(t[1], w, d) + fixfmt::F(t[2], w, d);
}

// Three reals of a text; a blank text gives (0, 0, 0). False when a text does not give three.
bool read_translation(const std::string& text, std::array<double, 3>& t) {
  if (fixfmt::trimmed(text).empty()) {
    t = {0.0, 0.0, 0.0};
    return true;
  }
  std::istringstream in(text);
  std::array<double, 3> v{};
  for (double& x : v) {
    std::string w;
    const std::optional<double> r = in >> w ? number_words::whole_real(w) : std::nullopt;
    if (!r || !std::isfinite(*r)) return false;
    x = *r;
  }
  t = v;
  return true;
}

std::string cut(const std::string& s, std::size_t n) { return fixfmt::trimmed(s.substr(0, std::min(n, s.size()))); }

void fill_limits(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  pull_kit::WDialogSelect(Page_Limits);
  // Up to 100 limits, and no more than the relations the arrays hold: rows past them would be
  // read from and stored outside the arrays. The count gives back a loaded count above the range
  // as put, so an OK keeps the rows past the hundredth.
  yellow(Limits_Count, std::min(100, static_cast<int>(J.Arrays.ILI.size())));
  if (J.Control.Nre == 0) {
    pull_kit::WDialogFieldState(Limits_Grid, 0);
    return;
  }
  const int n = std::min<int>(J.Control.Nre, static_cast<int>(J.Arrays.ILI.size()));
  pull_kit::WDialogPutInteger(Limits_Count, n);
  pull_kit::WDialogFieldState(Limits_Grid, 1);
  variable_rows(S, Limits_Grid, n, {1});
  for (int i = 1; i <= n; ++i) {
    const int p = J.Arrays.ILI(i);
    pull_kit::WGridPutCellOption(Limits_Grid, 1, i, entry_naming(S, p));
    const bool known = p >= 1 && p <= static_cast<int>(J.Arrays.VLIM1.size());
    pull_kit::WGridPutCellReal(Limits_Grid, 2, i, known ? J.Arrays.VLIM1(p) : 0.0, "(f10.5)");
    pull_kit::WGridPutCellReal(Limits_Grid, 3, i, known ? J.Arrays.VLIM2(p) : 0.0, "(f10.5)");
    pull_kit::WGridPutCellReal(Limits_Grid, 4, i, i <= static_cast<int>(J.Arrays.DVX.size()) ? J.Arrays.DVX(i) : 0.0, "(f10.5)");
    pull_kit::WGridPutCellCheckBox(Limits_Grid, 5, i, i <= static_cast<int>(J.Arrays.JPOUT.size()) && J.Arrays.JPOUT(i) != 0 ? 1 : 0);
  }
}

void fill_linear(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  pull_kit::WDialogSelect(Page_Linear);
  yellow(Linear_Count, Max_Linear_Constraints);
  const int n = std::min<int>(J.Control.NLI, Max_Linear_Constraints);
  if (n <= 0) {
    pull_kit::WDialogFieldState(Linear_Grid, 0);
    return;
  }
  pull_kit::WDialogPutInteger(Linear_Count, n);
  pull_kit::WDialogFieldState(Linear_Grid, 1);
  std::vector<int> columns;
  for (int b = 1; b <= 10; ++b) columns.push_back(2 * b + 4);
  variable_rows(S, Linear_Grid, n, columns);
  for (int c = 1; c <= n; ++c) {
    const Linear_Constraint lc = c <= static_cast<int>(J.Reader.Linear_Constraints.size())
                                     ? J.Reader.Linear_Constraints[static_cast<std::size_t>(c - 1)]
                                     : Linear_Constraint{};
    pull_kit::WGridPutCellString(Linear_Grid, 1, c, cut(lc.Name, 8));
    pull_kit::WGridPutCellInteger(Linear_Grid, 2, c, lc.N);
    pull_kit::WGridPutCellReal(Linear_Grid, 3, c, lc.Value, "(f10.5)");
    pull_kit::WGridPutCellReal(Linear_Grid, 4, c, lc.Sigma, "(f10.5)");
    for (int b = 1; b <= 10; ++b) {
      if (b > lc.N) {
        pull_kit::WGridStateCell(Linear_Grid, 2 * b + 3, c, 2);
        pull_kit::WGridStateCell(Linear_Grid, 2 * b + 4, c, 2);
      } else {
        pull_kit::WGridPutCellReal(Linear_Grid, 2 * b + 3, c, lc.Coeff[static_cast<std::size_t>(b - 1)], "(f10.5)");
        pull_kit::WGridPutCellOption(Linear_Grid, 2 * b + 4, c, entry_naming(S, lc.Param[static_cast<std::size_t>(b - 1)]));
      }
    }
  }
}

void fill_atom_pages() {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  pull_kit::WDialogSelect(Dialog);
  if (J.Control.Nph == 0) {
    for (int page : {Page_Dist, Page_Angle, Page_Moment}) pull_kit::WDialogTabState(Tabs, page, 0);
    return;
  }
  for (int page : {Page_Dist, Page_Angle, Page_Moment}) {
    pull_kit::WDialogSelect(page);
    pull_kit::WDialogColour(Phase_Field, -1, 65535);
    pull_kit::WDialogRangeInteger(Phase_Field, 1, J.Control.Nph);
    pull_kit::WDialogPutInteger(Phase_Field, 1);
    pull_kit::WDialogColour(Phase_Name_Label, 16711680, -1);
    pull_kit::WDialogPutString(Phase_Name_Label, cut(J.Control.Phase_Name(1), 164));
  }
  const Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  pull_kit::WDialogSelect(Page_Dist);
  // Up to 100 restraints of each kind; the counts give back a loaded count above it as put, so
  // an OK keeps the restraints of a phase that holds more.
  const int nd = shown_restraints(f.Dis, J.Reader.Distance_Restraints(1).size());
  yellow(Dist_Count, 100);
  pull_kit::WDialogPutInteger(Dist_Count, nd);
  pull_kit::WDialogFieldState(Dist_Grid, nd == 0 ? 0 : 1);
  pull_kit::WGridRows(Dist_Grid, nd);
  for (int i = 1; i <= nd; ++i) {
    const Distance_Restraint& r = J.Reader.Distance_Restraints(1)[static_cast<std::size_t>(i - 1)];
    pull_kit::WGridPutCellString(Dist_Grid, 1, i, cut(r.Label1, 4));
    pull_kit::WGridPutCellString(Dist_Grid, 2, i, cut(r.Label2, 4));
    pull_kit::WGridPutCellOption(Dist_Grid, 3, i, operator_entry(r.Rot));
    pull_kit::WGridPutCellCheckBox(Dist_Grid, 4, i, r.Rot < 0 ? 1 : 0);
    pull_kit::WGridPutCellString(Dist_Grid, 5, i, translation_text(r.Trans, 9, 4));
    pull_kit::WGridPutCellReal(Dist_Grid, 6, i, r.Dist, "(f8.4)");
    pull_kit::WGridPutCellReal(Dist_Grid, 7, i, r.Sigma, "(f8.4)");
  }
  pull_kit::WDialogSelect(Dialog);
  if (!magnetic(f.Jbt)) {
    pull_kit::WDialogTabState(Tabs, Page_Moment, 0);
    pull_kit::WDialogSelect(Page_Angle);
    const int na = shown_restraints(f.Ang, J.Reader.Angle_Restraints(1).size());
    yellow(Angle_Count, 100);
    pull_kit::WDialogPutInteger(Angle_Count, na);
    pull_kit::WDialogFieldState(Angle_Grid, na == 0 ? 0 : 1);
    pull_kit::WGridRows(Angle_Grid, na);
    for (int i = 1; i <= na; ++i) {
      const Angle_Restraint& r = J.Reader.Angle_Restraints(1)[static_cast<std::size_t>(i - 1)];
      pull_kit::WGridPutCellString(Angle_Grid, 1, i, cut(r.Label1, 4));
      pull_kit::WGridPutCellString(Angle_Grid, 2, i, cut(r.Label2, 4));
      pull_kit::WGridPutCellString(Angle_Grid, 3, i, cut(r.Label3, 4));
      pull_kit::WGridPutCellOption(Angle_Grid, 4, i, operator_entry(r.Rot2));
      pull_kit::WGridPutCellCheckBox(Angle_Grid, 5, i, r.Rot2 < 0 ? 1 : 0);
      pull_kit::WGridPutCellOption(Angle_Grid, 6, i, operator_entry(r.Rot3));
      pull_kit::WGridPutCellCheckBox(Angle_Grid, 7, i, r.Rot3 < 0 ? 1 : 0);
      pull_kit::WGridPutCellString(Angle_Grid, 8, i, translation_text(r.Trans2, 11, 5).substr(0, 33));
      pull_kit::WGridPutCellString(Angle_Grid, 9, i, translation_text(r.Trans3, 11, 5).substr(0, 33));
      pull_kit::WGridPutCellReal(Angle_Grid, 10, i, r.Angle, "(f8.4)");
      pull_kit::WGridPutCellReal(Angle_Grid, 11, i, r.Sigma, "(f8.4)");
    }
  } else {
    pull_kit::WDialogTabState(Tabs, Page_Angle, 0);
    pull_kit::WDialogSelect(Page_Moment);
    const int nm = shown_restraints(f.Mom, J.Reader.Moment_Restraints(1).size());
    yellow(Moment_Count, 100);
    pull_kit::WDialogPutInteger(Moment_Count, nm);
    pull_kit::WDialogFieldState(Moment_Grid, nm == 0 ? 0 : 1);
    pull_kit::WGridRows(Moment_Grid, nm);
    for (int i = 1; i <= nm; ++i) {
      const Moment_Restraint& r = J.Reader.Moment_Restraints(1)[static_cast<std::size_t>(i - 1)];
      pull_kit::WGridPutCellString(Moment_Grid, 1, i, cut(r.Species, 2));
      pull_kit::WGridPutCellReal(Moment_Grid, 2, i, r.Moment, "(f8.5)");
      pull_kit::WGridPutCellReal(Moment_Grid, 3, i, r.Sigma, "(f8.5)");
    }
  }
}

// A row that fails on OK (a message or a cell without a value) is not stored, not even in part,
// and its page's count stops before it, unless the rows held before OK reach further: a count
// stored ahead of its rows, or a row stored in part (blank labels), is written into the saved
// control file as a line the refinement program cannot read, so the user's file is lost.
int count_before_failure(int count, int held, int done) { return std::min(count, std::max(held, done)); }

// A blank label or linear-restraint name fails its row as a cell without a value does: stored, it
// is written as a line the refinement program cannot read, so the saved file is lost.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

int count_of(int field) {
  int n = 0;
  pull_kit::WDialogGetInteger(field, n);
  return std::max(n, 0);
}

// Reads page by page; the message of the first page that fails (blank when all are stored).
std::string read_pages(Scribon_State& S) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  // Range limits: rows whose variable names no parameter store nothing.
  pull_kit::WDialogSelect(Page_Limits);
  {
    const int n = std::min(count_of(Limits_Count), static_cast<int>(J.Arrays.ILI.size()));
    pull_kit::InfoError(1);
    int stored = 0;
    for (int i = 1; i <= n; ++i) {
      int e = 0, bound = 0;
      pull_kit::WGridGetCellOption(Limits_Grid, 1, i, e);
      const int p = number_of_entry(S, e);
      const bool named = p >= 1 && p <= static_cast<int>(J.Arrays.VLIM1.size());
      // A cell that holds no number leaves the stored limit or step as it was.
      const int slot = stored + 1;
      double low = named ? J.Arrays.VLIM1(p) : 0.0, high = named ? J.Arrays.VLIM2(p) : 0.0;
      double step = slot <= static_cast<int>(J.Arrays.DVX.size()) ? J.Arrays.DVX(slot) : 0.0;
      pull_kit::WGridGetCellReal(Limits_Grid, 2, i, low);
      pull_kit::WGridGetCellReal(Limits_Grid, 3, i, high);
      pull_kit::WGridGetCellReal(Limits_Grid, 4, i, step);
      pull_kit::WGridGetCellCheckBox(Limits_Grid, 5, i, bound);
      if (!named) continue;
      ++stored;
      J.Arrays.ILI(stored) = p;
      J.Arrays.VLIM1(p) = low;
      J.Arrays.VLIM2(p) = high;
      if (stored <= static_cast<int>(J.Arrays.DVX.size())) J.Arrays.DVX(stored) = step;
      if (stored <= static_cast<int>(J.Arrays.JPOUT.size())) J.Arrays.JPOUT(stored) = bound != 0 ? 1 : 0;
    }
    J.Control.Nre = stored;
    if (pull_kit::InfoError(1) != 0) return "There are some fields undefined";
  }
  pull_kit::WDialogSelect(Page_Linear);
  {
    const int n = std::min(count_of(Linear_Count), Max_Linear_Constraints);
    const int held = shown_restraints(J.Control.NLI, J.Reader.Linear_Constraints.size());
    if (static_cast<int>(J.Reader.Linear_Constraints.size()) < n) J.Reader.Linear_Constraints.resize(static_cast<std::size_t>(n));
    for (int c = 1; c <= n; ++c) {
      pull_kit::InfoError(1);
      Linear_Constraint lc = J.Reader.Linear_Constraints[static_cast<std::size_t>(c - 1)];
      std::string name;
      pull_kit::WGridGetCellString(Linear_Grid, 1, c, name);
      lc.Name = cut(name, 8);
      pull_kit::WGridGetCellInteger(Linear_Grid, 2, c, lc.N);
      pull_kit::WGridGetCellReal(Linear_Grid, 3, c, lc.Value);
      pull_kit::WGridGetCellReal(Linear_Grid, 4, c, lc.Sigma);
      for (int b = 1; b <= lc.N; ++b) {
        // An eleventh term is read from a cell the grid does not have, so the kit reports the row;
        // it is read into a scratch, as storing it would write past the ten terms a restraint holds.
        if (b > 10) {
          double beyond = 0.0;
          pull_kit::WGridGetCellReal(Linear_Grid, 2 * b + 3, c, beyond);
          break;
        }
        pull_kit::WGridGetCellReal(Linear_Grid, 2 * b + 3, c, lc.Coeff[static_cast<std::size_t>(b - 1)]);
        int e = 0;
        pull_kit::WGridGetCellOption(Linear_Grid, 2 * b + 4, c, e);
        lc.Param[static_cast<std::size_t>(b - 1)] = number_of_entry(S, e);
      }
      if (pull_kit::InfoError(1) != 0 || blank(lc.Name)) {
        J.Control.NLI = count_before_failure(n, held, c - 1);
        return "There are some fields undefined";
      }
      J.Reader.Linear_Constraints[static_cast<std::size_t>(c - 1)] = lc;
    }
    J.Control.NLI = n;
  }
  // The atom pages are read also when they are disabled (no phase): their counts hold 0 then.
  Phase_Flags_Type& f = J.Control.Phase_Flags(1);
  pull_kit::WDialogSelect(Page_Dist);
  {
    const int n = std::min(count_of(Dist_Count), NCONST);
    auto& list = J.Reader.Distance_Restraints(1);
    const int held = shown_restraints(f.Dis, list.size());
    if (static_cast<int>(list.size()) < n) list.resize(static_cast<std::size_t>(n));
    const auto failed = [&](int i, const char* message) {
      f.Dis = count_before_failure(n, held, i - 1);
      return std::string(message);
    };
    for (int i = 1; i <= n; ++i) {
      pull_kit::InfoError(1);
      Distance_Restraint r = list[static_cast<std::size_t>(i - 1)];
      std::string a, b, t;
      pull_kit::WGridGetCellString(Dist_Grid, 1, i, a);
      pull_kit::WGridGetCellString(Dist_Grid, 2, i, b);
      r.Label1 = cut(a, 4);
      r.Label2 = cut(b, 4);
      int e = 0, box = 0;
      pull_kit::WGridGetCellOption(Dist_Grid, 3, i, e);
      pull_kit::WGridGetCellCheckBox(Dist_Grid, 4, i, box);
      if (!operator_of(e, box, r.Rot)) return failed(i, "Option no valid");
      pull_kit::WGridGetCellString(Dist_Grid, 5, i, t);
      if (!read_translation(t, r.Trans)) return failed(i, "Three reals are expected");
      pull_kit::WGridGetCellReal(Dist_Grid, 6, i, r.Dist);
      pull_kit::WGridGetCellReal(Dist_Grid, 7, i, r.Sigma);
      if (pull_kit::InfoError(1) != 0 || blank(r.Label1) || blank(r.Label2)) return failed(i, "-");
      list[static_cast<std::size_t>(i - 1)] = r;
    }
    f.Dis = n;
  }
  pull_kit::WDialogSelect(Page_Angle);
  {
    const int n = std::min(count_of(Angle_Count), NCONST);
    auto& list = J.Reader.Angle_Restraints(1);
    const int held = shown_restraints(f.Ang, list.size());
    if (static_cast<int>(list.size()) < n) list.resize(static_cast<std::size_t>(n));
    const auto failed = [&](int i, const char* message) {
      f.Ang = count_before_failure(n, held, i - 1);
      return std::string(message);
    };
    for (int i = 1; i <= n; ++i) {
      pull_kit::InfoError(1);
      Angle_Restraint r = list[static_cast<std::size_t>(i - 1)];
      std::string l1, l2, l3, t2, t3;
      pull_kit::WGridGetCellString(Angle_Grid, 1, i, l1);
      pull_kit::WGridGetCellString(Angle_Grid, 2, i, l2);
      pull_kit::WGridGetCellString(Angle_Grid, 3, i, l3);
      r.Label1 = cut(l1, 4);
      r.Label2 = cut(l2, 4);
      r.Label3 = cut(l3, 4);
      int e2 = 0, b2 = 0, e3 = 0, b3 = 0;
      pull_kit::WGridGetCellOption(Angle_Grid, 4, i, e2);
      pull_kit::WGridGetCellCheckBox(Angle_Grid, 5, i, b2);
      pull_kit::WGridGetCellOption(Angle_Grid, 6, i, e3);
      pull_kit::WGridGetCellCheckBox(Angle_Grid, 7, i, b3);
      if (!operator_of(e2, b2, r.Rot2) || !operator_of(e3, b3, r.Rot3)) return failed(i, "Option no valid");
      pull_kit::WGridGetCellString(Angle_Grid, 8, i, t2);
      pull_kit::WGridGetCellString(Angle_Grid, 9, i, t3);
      if (!read_translation(t2, r.Trans2) || !read_translation(t3, r.Trans3)) return failed(i, "Three reals are expected");
      pull_kit::WGridGetCellReal(Angle_Grid, 10, i, r.Angle);
      pull_kit::WGridGetCellReal(Angle_Grid, 11, i, r.Sigma);
      if (pull_kit::InfoError(1) != 0 || blank(r.Label1) || blank(r.Label2) || blank(r.Label3)) return failed(i, "-");
      list[static_cast<std::size_t>(i - 1)] = r;
    }
    f.Ang = n;
  }
  pull_kit::WDialogSelect(Page_Moment);
  {
    const int n = std::min(count_of(Moment_Count), NCONST);
    auto& list = J.Reader.Moment_Restraints(1);
    const int held = shown_restraints(f.Mom, list.size());
    if (static_cast<int>(list.size()) < n) list.resize(static_cast<std::size_t>(n));
    for (int i = 1; i <= n; ++i) {
      pull_kit::InfoError(1);
      Moment_Restraint r = list[static_cast<std::size_t>(i - 1)];
      std::string s;
      pull_kit::WGridGetCellString(Moment_Grid, 1, i, s);
      r.Species = cut(s, 2);
      pull_kit::WGridGetCellReal(Moment_Grid, 2, i, r.Moment);
      pull_kit::WGridGetCellReal(Moment_Grid, 3, i, r.Sigma);
      if (pull_kit::InfoError(1) != 0 || blank(r.Species)) {
        f.Mom = count_before_failure(n, held, i - 1);
        return "Fields undefined";
      }
      list[static_cast<std::size_t>(i - 1)] = r;
    }
    f.Mom = n;
  }
  return "";
}

// A page's count field and the grid of its rows.
struct Counted_Grid {
  int page, count, grid;
};
constexpr Counted_Grid Counted_Grids[] = {{Page_Limits, Limits_Count, Limits_Grid},
                                          {Page_Linear, Linear_Count, Linear_Grid},
                                          {Page_Dist, Dist_Count, Dist_Grid},
                                          {Page_Angle, Angle_Count, Angle_Grid},
                                          {Page_Moment, Moment_Count, Moment_Grid}};

// A count changed in its field (its arrows): 0 disables the grid; another count enables it and
// lays out that many rows afresh (the variable lists back at the blank entry). A typed count lays
// out nothing: OK reads as many rows as the count says, and a row past the grid fails as one
// whose cells hold nothing.
void follow_count(Scribon_State& S, const Counted_Grid& g) {
  pull_kit::WDialogSelect(g.page);
  const int n = count_of(g.count);
  pull_kit::WDialogFieldState(g.grid, n == 0 ? 0 : 1);
  if (n == 0) return;
  if (g.grid == Limits_Grid) {
    variable_rows(S, g.grid, n, {1});
  } else if (g.grid == Linear_Grid) {
    std::vector<int> columns;
    for (int b = 1; b <= 10; ++b) columns.push_back(2 * b + 4);
    variable_rows(S, g.grid, n, columns);
  } else {
    pull_kit::WGridRows(g.grid, n);
  }
}

void close_dialog(Scribon_State& S) {
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
  pull_kit::WDialogUnload(Dialog);
  Free_Refined_Name_Lists(S);
  S.Restraints.Combined.clear();
}

}  // namespace

void Edit_Restraints(Scribon_State& S) {
  for (const char* kind : {"glb", "xl", "par", "nvk"}) Build_Refined_Name_List(S, kind);
  // The names of the parameter numbers the relations refer to.
  Build_Param_Names();
  S.Restraints.Combined.assign(1, std::string(20, ' '));
  for (const char* kind : {"glb", "xl", "par", "nvk"}) {
    const Refined_Name_List& l = *Refined_List_Of(S, kind);
    for (int j = 0; j < l.Count && j < static_cast<int>(l.Names.size()); ++j) S.Restraints.Combined.push_back(l.Names[static_cast<std::size_t>(j)]);
  }
  pull_kit::WDialogLoad(Dialog);
  fill_limits(S);
  fill_linear(S);
  fill_atom_pages();
  pull_kit::WDialogSelect(Dialog);
  dialog_support::show_semi_modeless();
  for (;;) {
    auto [type, m] = dialog_support::next_message();
    if (type == platform::Event_Push_Button) {
      if (m.value == 9) dialog_support::help(S, "dialog_restraints.htm");
      if (m.value == 2) return close_dialog(S);
      if (m.value == 1) {
        const std::string failure = read_pages(S);
        if (failure.empty()) return close_dialog(S);
        // A cell of the distance or angle page that holds no value fails without a message.
        if (failure != "-") dialog_support::info_box(failure);
      }
    } else if (type == platform::Event_Field_Changed && m.value == m.value2) {
      for (const Counted_Grid& g : Counted_Grids)
        if (m.value == g.count) follow_count(S, g);
    }
    pull_kit::WDialogSelect(Dialog);
  }
}

}  // namespace scribon
