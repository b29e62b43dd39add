// The anisotropic microstructure of a phase in a pattern: the formulation, the strain page
// (strain parameters, Lorentzian mixing, axial vector, additional parameters, quartic form by
// Laue class) and the size page (platelet vector, rules on reflections, spherical harmonics,
// generalized size parameters).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/core/backend.h"
#include "scribon/code_cells.h"
#include "scribon/parameter_dialog_support.h"
#include "scribon/parameter_dialogs.h"
#include "scribon/scribon_state.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/reader/reader_data.h"
#include "text/fixed_format.h"

namespace scribon {

using namespace dialogs;

namespace {

// The tab pages are dialogs of their own, and field calls act on the dialog selected last. The
// page that owns a grid or list therefore has to be selected before the field is read, filled or
// enabled.
constexpr int Id = 198, Formulation = 1413, Main_Tab = 1208;
constexpr int Strain_Page = 210, Strain_Grid = 1385, Mixing_Grid = 1414, Strain_Model = 1310, Strain_Tab = 1410;
constexpr int Axial_Page = 169, Axial_Grid = 1247, Additional_Page = 244, Additional_Grid = 1398;
constexpr int Quartic_Page = 269, Quartic_Laue = 1392, Quartic_Grid = 1402;
constexpr int Size_Page = 134, Size_Model = 1255, Size_Tab = 1290;
constexpr int Platelet_Page = 205, Platelet_Grid = 1294, Rules_Page = 265, Rules_Grid = 1387;
constexpr int Harmonic_Page = 280, Harmonic_Laue = 1393, Harmonic_Grid = 1391, General_Page = 286, General_Grid = 1394;

// QV and QC return references into the control data, so a read that takes them as targets stores
// directly. The arguments run phase, slot, pattern, which differs from the phase, pattern order
// used elsewhere here.
double& QV(int ph, int s, int p) { return tavrel::job::Current().Control.Phase_Pattern_Params.Value(ph, s, p); }
double& QC(int ph, int s, int p) { return tavrel::job::Current().Control.Phase_Pattern_Params.Code(ph, s, p); }

// Str of each entry of the formulation list.
const int Str_Of_Entry[] = {0, 1, 2, -1, 3};

// model is the value kept in Strain_Model and entry the 1-based line of the Laue list. The
// position of a label fixes its slot: label j belongs to slot 18 + j.
struct Quartic_Row {
  int model, entry;
  std::vector<const char*> labels;
};
// Rows must stay in the order of the list entries, because callers index the table with entry - 1.
// Models do not follow that order: entry 3 is model -2 and entry 4 is model 3.
const std::vector<Quartic_Row>& quartic_rows() {
  // The same coefficient can sit in different slots from one class to another. S_220 is fourth
  // here, so slot 21, but second in the cubic list, so slot 19. Reordering a list changes which
  // stored value each label shows.
  static const std::vector<const char*> all = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121",
                                               "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"};
  static const std::vector<const char*> mono_b = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_121", "S_301", "S_103"};
  static const std::vector<const char*> mono_c = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"};
  static const std::vector<const char*> ortho = {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"};
  static const std::vector<const char*> tetra = {"S_400", "S_004", "S_220", "S_202"};
  static const std::vector<const char*> rhombo = {"S_400", "S_004", "S_112", "S_211"};
  static const std::vector<const char*> hexa = {"S_400", "S_004", "S_112"};
  static const std::vector<const char*> cubic = {"S_400", "S_220"};
  static const std::vector<Quartic_Row> t = {
      {1, 1, all}, {2, 2, mono_b}, {-2, 3, mono_c}, {3, 4, ortho}, {4, 5, tetra}, {5, 6, tetra},
      {6, 7, rhombo}, {7, 8, rhombo}, {8, 9, hexa}, {9, 10, hexa}, {10, 11, hexa}, {11, 12, hexa},
      {12, 13, hexa}, {13, 14, cubic}, {14, 15, cubic}};
  return t;
}
// Search by model, since models are not row numbers. Null for a model without a quartic form, such
// as 0, 7 or 9.
const Quartic_Row* quartic_row(int model) {
  for (const Quartic_Row& r : quartic_rows())
    if (r.model == model) return &r;
  return nullptr;
}

// Several list entries can lead to one model: chosen_by holds them all, and shown is the one
// displayed for the model. Entries 4 and 5 both give model 17, which is displayed as entry 4.
struct Harmonic_Row {
  int model, shown;
  std::vector<int> chosen_by;
  std::vector<const char*> labels;
};
// Rows run by model, 15 to 22, not by list entry (entry 1 is the last row), so this table is
// searched and not indexed. Together the chosen_by lists cover entries 1 to 11, each once.
const std::vector<Harmonic_Row>& harmonic_rows() {
  static const std::vector<Harmonic_Row> t = {
      {15, 2, {2}, {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}},
      {16, 3, {3}, {"Y00", "Y20", "Y40", "Y43-", "Y60", "Y63", "Y66+"}},
      {17, 4, {4, 5}, {"K00", "K41", "K61", "K62", "K81"}},
      {18, 6, {6}, {"Y00", "Y20", "Y22+", "Y40", "Y42+", "Y44+"}},
      {19, 7, {7, 8}, {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
      {20, 9, {9}, {"Y00", "Y20", "Y40", "Y43+", "Y43-"}},
      {21, 10, {10, 11}, {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
      {22, 1, {1}, {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}}};
  return t;
}
const Harmonic_Row* harmonic_row(int model) {
  for (const Harmonic_Row& r : harmonic_rows())
    if (r.model == model) return &r;
  return nullptr;
}
// Goes from the user's choice to the row, where harmonic_row goes from the stored model. Null when
// no row lists the entry, for example 0 when nothing is chosen.
const Harmonic_Row* harmonic_of_entry(int entry) {
  for (const Harmonic_Row& r : harmonic_rows())
    if (std::find(r.chosen_by.begin(), r.chosen_by.end(), entry) != r.chosen_by.end()) return &r;
  return nullptr;
}

// Lays n consecutive slots along row 1 as pairs, the value in an odd column and its code in the
// next. With first_slot 18 and n 3, slots 18, 19 and 20 start at columns 1, 3 and 5.
void put_slots(int grid, int first_slot, int n, int ph, int p, const std::string& format) {
  for (int j = 0; j < n; ++j) put_pair(grid, 2 * j + 1, 1, QV(ph, first_slot + j, p), QC(ph, first_slot + j, p), format);
}
// Mirror of put_slots. First slot and count must match those used to fill the grid, or values land
// in the slots of other parameters.
void get_slots(int grid, int first_slot, int n, int ph, int p) {
  for (int j = 0; j < n; ++j) get_pair(grid, 2 * j + 1, 1, QV(ph, first_slot + j, p), QC(ph, first_slot + j, p));
}

// Page 0 disables all the listed pages and leaves the choice of the visible one to the caller.
// Otherwise the page is enabled before it is brought to the front.
void only_tab(int tab, const std::vector<int>& pages, int page) {
  for (int q : pages) pull_kit::WDialogTabState(tab, q, q == page ? 1 : 0);
  if (page) pull_kit::WDialogSetTab(tab, page);
}

// Shows page of tab and disables it (a page is shown only while it is enabled).
void show_disabled(int tab, int page) {
  pull_kit::WDialogTabState(tab, page, 1);
  pull_kit::WDialogSetTab(tab, page);
  pull_kit::WDialogTabState(tab, page, 0);
}

}  // namespace

// Needs the quartic page selected. A model without a row leaves list and grid as they are. Only
// columns and labels are set here; filling the cells is left to the caller.
void Set_Strain_Laue_Layout(int strain_model) {
  const Quartic_Row* r = quartic_row(strain_model);
  if (!r) return;
  const int n = static_cast<int>(r->labels.size());
  pull_kit::WDialogPutOption(Quartic_Laue, r->entry);
  // The grid never has fewer than four pairs. For a cubic class n is 2: columns 1 and 3 get S_400
  // and S_220, columns 5 and 7 a blank label, and columns 5 to 8 are then put in state 2. From
  // four coefficients on, nothing is left over.
  const int columns = std::max(2 * n, 8);
  pull_kit::WGridColumns(Quartic_Grid, columns, resource_columns(columns, columns));
  for (int j = 0; j < std::max(n, 4); ++j) pull_kit::WGridLabelColumn(Quartic_Grid, 2 * j + 1, j < n ? r->labels[static_cast<std::size_t>(j)] : " ");
  for (int c = 2 * n + 1; c <= 8; ++c) pull_kit::WGridState(Quartic_Grid, c, 2);
}

// Needs the harmonic page selected. No spare columns are handled as in the quartic grid, since the
// shortest row has five labels and so ten columns.
void Set_Size_Harmonics_Layout(int size_model) {
  const Harmonic_Row* r = harmonic_row(size_model);
  if (!r) return;
  const int n = static_cast<int>(r->labels.size());
  // This moves the list to the entry that stands for the model: after a choice of entry 5, model
  // 17 sets it to 4.
  pull_kit::WDialogPutOption(Harmonic_Laue, r->shown);
  pull_kit::WGridColumns(Harmonic_Grid, 2 * n, resource_columns(2 * n, 2 * n));
  for (int j = 0; j < n; ++j) pull_kit::WGridLabelColumn(Harmonic_Grid, 2 * j + 1, r->labels[static_cast<std::size_t>(j)]);
}

// Slots 18 to 32 are shared: the strain grid uses 18 to 20, the quartic form starts at 18 and the
// additional parameters at 21. Str and Strain_Model decide which reading applies, so the
// conditions here must agree with those of ok_strain and ok_strain_model.
void Fill_Strain_Tab(int phase, int pattern) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  const int str = f.Str, sm = f.Strain_Model;
  pull_kit::WDialogSelect(Strain_Page);
  if (str == 0 || str == 3 || (str == 1 && sm == 0)) {
    put_slots(Strain_Grid, 18, 3, phase, pattern, "(f10.5)");
  } else {
    // In the remaining cases slots 18 to 20 are not strain values; with Str 1 and a quartic model
    // they hold its first coefficients. The grid shows fixed zeros in their place.
    for (int j = 0; j < 3; ++j) Put_Code_Cell(Strain_Grid, 2 * j + 1, 1, 0.0, "fixed", "(f10.5)");
  }
  // The enabled state of this grid carries over to OK: ok_strain reads slot 33 only while the grid
  // is enabled, so a mixing value that does not apply here stays as stored.
  if ((sm != 0 || str == 1 || str == 3) && J.Control.Phase_Npr(phase, pattern) >= 7) put_slots(Mixing_Grid, 33, 1, phase, pattern, "(f14.5)");
  else pull_kit::WDialogFieldState(Mixing_Grid, 0);
  // Everything starts disabled with list entry 1, and the branches below open at most one page. A
  // combination that matches none of them keeps this state.
  for (int q : {Axial_Page, Additional_Page, Quartic_Page}) pull_kit::WDialogTabState(Strain_Tab, q, 0);
  pull_kit::WDialogPutOption(Strain_Model, 1);
  const int a = std::abs(str);
  // The additional page serves two uses and is retitled for the twelve general parameters. The
  // strain page is selected again afterwards because the tab and list calls that follow address
  // its fields.
  auto general_title = [] {
    pull_kit::WDialogSelect(Additional_Page);
    pull_kit::WDialogTitle("General Parameters");
    pull_kit::WDialogSelect(Strain_Page);
  };
  if (a == 0 && sm == 7) {
    pull_kit::WDialogPutOption(Strain_Model, 2);
    pull_kit::WDialogTabState(Strain_Tab, Axial_Page, 1);
  } else if (a == 0 && sm >= 9) {
    pull_kit::WDialogPutOption(Strain_Model, 3);
    pull_kit::WDialogTabState(Strain_Tab, Additional_Page, 1);
  } else if (a == 1 && sm == 0) {
    pull_kit::WDialogPutOption(Strain_Model, 3);
    general_title();
    pull_kit::WDialogTabState(Strain_Tab, Additional_Page, 1);
  } else if (a == 1) {
    pull_kit::WDialogPutOption(Strain_Model, 4);
    pull_kit::WDialogTabState(Strain_Tab, Quartic_Page, 1);
  } else if (a == 3) {
    pull_kit::WDialogPutOption(Strain_Model, 3);
    general_title();
  }
  // The first chain set the list and the tab states; this one brings the page forward and fills
  // it. The strain page is still selected here, which the calls on Strain_Tab need.
  if ((a == 1 && sm == 0) || a == 3) {
    // With Str 3 the page is brought up disabled, yet its twelve parameters are still filled in
    // below.
    if (a == 3) show_disabled(Strain_Tab, Additional_Page);
    else pull_kit::WDialogSetTab(Strain_Tab, Additional_Page);
    pull_kit::WDialogSelect(Additional_Page);
    // The resource lays out eighteen columns; the pairs after them take its first value
    // column and its first box column.
    pull_kit::WGridColumns(Additional_Grid, 24, resource_columns(24, 18));
    for (int k = 1; k <= 12; ++k)
      pull_kit::WGridLabelColumn(Additional_Grid, 2 * k - 1, fixfmt::pad("Str" + std::to_string(k), 6));
    // Twelve pairs take slots 21 to 32, ending just before the mixing coefficient in slot 33.
    put_slots(Additional_Grid, 21, 12, phase, pattern, "(f14.5)");
  } else if (a == 1) {
    pull_kit::WDialogSetTab(Strain_Tab, Quartic_Page);
    pull_kit::WDialogSelect(Quartic_Page);
    // The layout comes first, so that the grid has its columns before the values are put. The
    // longest form, fifteen coefficients, fills slots 18 to 32.
    Set_Strain_Laue_Layout(sm);
    if (const Quartic_Row* r = quartic_row(sm)) put_slots(Quartic_Grid, 18, static_cast<int>(r->labels.size()), phase, pattern, "(f14.5)");
  } else if (a == 0 && sm == 7) {
    pull_kit::WDialogSetTab(Strain_Tab, Axial_Page);
    pull_kit::WDialogSelect(Axial_Page);
    // The axis is kept per phase, without a pattern index, so a change to it holds for all
    // patterns of the phase.
    for (int k = 1; k <= 3; ++k) pull_kit::WGridPutCellReal(Axial_Grid, k, 1, J.Reader.Strain_Axis(k, phase), "(f8.4)");
  } else if (a == 0 && sm >= 9) {
    pull_kit::WDialogSetTab(Strain_Tab, Additional_Page);
    pull_kit::WDialogSelect(Additional_Page);
    pull_kit::WGridColumns(Additional_Grid, 10, resource_columns(10, 10));
    // Without the general formulation only five parameters are used, slots 21 to 25.
    put_slots(Additional_Grid, 21, 5, phase, pattern, "(f14.5)");
  } else if (a == 0) {
    // With no anisotropic model the axial page serves as a greyed placeholder, its grid disabled
    // too. strain_model_chosen does the same for entry 1.
    show_disabled(Strain_Tab, Axial_Page);
    pull_kit::WDialogSelect(Axial_Page);
    pull_kit::WDialogFieldState(Axial_Grid, 0);
  }
  pull_kit::WDialogSelect(Strain_Page);
}

// The general page can be open beside the page of the size model, since it depends on Str alone.
// Rules, harmonics and general parameters all take their values from slot 51 on.
void Fill_Size_Tab(int phase, int pattern) {
  auto& J = tavrel::job::Current();
  using namespace tavrel;
  const Phase_Flags_Type& f = J.Control.Phase_Flags(phase);
  const int str = f.Str, z = f.Size_Model;
  const bool general = str == -1 || str == 2 || str == 3;
  pull_kit::WDialogSelect(Size_Page);
  for (int q : {Platelet_Page, Rules_Page, Harmonic_Page, General_Page}) pull_kit::WDialogTabState(Size_Tab, q, 0);
  pull_kit::WDialogPutOption(Size_Model, 1);
  if (general) pull_kit::WDialogTabState(Size_Tab, General_Page, 1);
  // A negative Size_Model counts the rules: -3 means three rules. The range starts at -2 because
  // -1 is taken as the platelet model by the next test.
  if (z >= -9 && z <= -2) {
    pull_kit::WDialogTabState(Size_Tab, Rules_Page, 1);
    pull_kit::WDialogPutOption(Size_Model, 3);
  } else if (std::abs(z) == 1) {
    pull_kit::WDialogTabState(Size_Tab, Platelet_Page, 1);
    pull_kit::WDialogPutOption(Size_Model, 2);
  } else if (z >= 15 && z <= 22) {
    pull_kit::WDialogTabState(Size_Tab, Harmonic_Page, 1);
    pull_kit::WDialogPutOption(Size_Model, 4);
  }
  if (general) {
    pull_kit::WDialogSetTab(Size_Tab, General_Page);
    pull_kit::WDialogSelect(General_Page);
    put_slots(General_Grid, 51, 6, phase, pattern, "(f14.5)");
    pull_kit::WDialogSelect(Size_Page);
  }
  // The size model's page is brought forward after the general one, so it is the page in front
  // when the dialog opens.
  if (z >= -9 && z <= -2) {
    pull_kit::WDialogSetTab(Size_Tab, Rules_Page);
    pull_kit::WDialogSelect(Rules_Page);
    // One row per rule: columns 1 to 5 show elements 4 to 8 of the condition, and column 6 starts
    // the pair of slot 50 + r. For Size_Model -3, rows 1 to 3 show slots 51 to 53.
    for (int r = 1; r <= -z; ++r) {
      for (int k = 1; k <= 5; ++k) pull_kit::WGridPutCellInteger(Rules_Grid, k, r, J.Reader.Size_Conditions(3 + k, r, phase));
      put_pair(Rules_Grid, 6, r, QV(phase, 50 + r, pattern), QC(phase, 50 + r, pattern), "(f14.5)");
    }
  } else if (std::abs(z) == 1) {
    pull_kit::WDialogSetTab(Size_Tab, Platelet_Page);
    pull_kit::WDialogSelect(Platelet_Page);
    for (int k = 1; k <= 3; ++k) pull_kit::WGridPutCellReal(Platelet_Grid, k, 1, J.Reader.Size_Axis(k, phase), "(f14.5)");
  } else if (z >= 15 && z <= 22) {
    pull_kit::WDialogSetTab(Size_Tab, Harmonic_Page);
    pull_kit::WDialogSelect(Harmonic_Page);
    Set_Size_Harmonics_Layout(z);
    // harmonic_row cannot return null here, as the table has a row for each model from 15 to 22
    // that the branch admits.
    put_slots(Harmonic_Grid, 51, static_cast<int>(harmonic_row(z)->labels.size()), phase, pattern, "(f14.5)");
  } else {
    show_disabled(Size_Tab, Platelet_Page);
    pull_kit::WDialogSelect(Platelet_Page);
    pull_kit::WDialogFieldState(Platelet_Grid, 0);
  }
  pull_kit::WDialogSelect(Size_Page);
}

namespace {

// The dialog's phase and pattern, handed to the steps of its events and of OK.
struct Micro_Dialog {
  // f refers to the flags in the control data, so an assignment through it takes effect at once.
  // The flags belong to the phase as a whole, while the slots are kept for each pattern.
  Scribon_State& S;
  int phase, pattern;
  tavrel::Phase_Flags_Type& f;
};

const std::string Click_Format = "(f12.5)";

// Strain model list of the strain tab: the one sub-tab of the model enabled and shown.
void strain_model_chosen() {
  const int e = get_option(Strain_Model);
  const std::vector<int> pages = {Axial_Page, Additional_Page, Quartic_Page};
  if (e == 1) {
    // Disables all three pages first; show_disabled then brings the axial page back as a greyed
    // placeholder.
    only_tab(Strain_Tab, pages, 0);
    show_disabled(Strain_Tab, Axial_Page);
    pull_kit::WDialogSelect(Axial_Page);
    pull_kit::WDialogFieldState(Axial_Grid, 0);
  } else if (e == 2) {
    only_tab(Strain_Tab, pages, Axial_Page);
    pull_kit::WDialogSelect(Axial_Page);
    // The grid has to be enabled again explicitly, because entry 1 and Fill_Strain_Tab can have
    // disabled it separately from its tab.
    pull_kit::WDialogFieldState(Axial_Grid, 1);
  } else if (e == 3) {
    only_tab(Strain_Tab, pages, Additional_Page);
    pull_kit::WDialogSelect(Additional_Page);
    pull_kit::WDialogFieldState(Additional_Grid, 1);
  } else if (e == 4) {
    only_tab(Strain_Tab, pages, Quartic_Page);
    pull_kit::WDialogSelect(Quartic_Page);
    pull_kit::WDialogFieldState(Quartic_Laue, 1);
    pull_kit::WDialogFieldState(Quartic_Grid, 1);
    // A list without a choice counts as entry 1, which keeps the index entry - 1 from going below
    // zero.
    const int entry = std::max(get_option(Quartic_Laue), 1);
    Set_Strain_Laue_Layout(quartic_rows()[static_cast<std::size_t>(entry - 1)].model);
  }
}

// Size model list of the size tab: the one sub-tab of the model enabled and shown.
void size_model_chosen() {
  const int e = get_option(Size_Model);
  // The general page is left out on purpose of this list's reach: its state follows the
  // formulation, and a change of size model must not close it.
  const std::vector<int> pages = {Platelet_Page, Rules_Page, Harmonic_Page};
  const int page = e == 2 ? Platelet_Page : e == 3 ? Rules_Page : e == 4 ? Harmonic_Page : 0;
  only_tab(Size_Tab, pages, page);
  if (e == 1) {
    show_disabled(Size_Tab, Platelet_Page);
    pull_kit::WDialogSelect(Platelet_Page);
    pull_kit::WDialogFieldState(Platelet_Grid, 0);
  } else if (e == 2) {
    pull_kit::WDialogSelect(Platelet_Page);
    pull_kit::WDialogFieldState(Platelet_Grid, 1);
  } else if (e == 3) {
    pull_kit::WDialogSelect(Rules_Page);
    pull_kit::WDialogFieldState(Rules_Grid, 1);
  } else if (e == 4) {
    pull_kit::WDialogSelect(Harmonic_Page);
    pull_kit::WDialogFieldState(Harmonic_Laue, 1);
    pull_kit::WDialogFieldState(Harmonic_Grid, 1);
    if (const Harmonic_Row* r = harmonic_of_entry(std::max(get_option(Harmonic_Laue), 1))) Set_Size_Harmonics_Layout(r->model);
  }
}

// A change inside one field; the dialog of the event decides.
void field_changed(Scribon_State& S, const Message& x) {
  // A message without a dialog number is taken as coming from the main dialog. The selection that
  // follows makes the list reads below act on the dialog of the event.
  const int d = x.m.dialog ? x.m.dialog : Id;
  pull_kit::WDialogSelect(d);
  const int fld = x.m.value;
  if (d == Id && fld == Formulation) {
    const int entry = get_option(Formulation);
    pull_kit::WDialogSelect(Size_Page);
    // Entries 3, 4 and 5 stand for Str 2, -1 and 3, the formulations with generalized size
    // parameters. The test has to stay in step with Str_Of_Entry and ok_general_size.
    pull_kit::WDialogTabState(Size_Tab, General_Page, entry >= 3 ? 1 : 0);
  } else if (d == Strain_Page && fld == Strain_Model) {
    // The list is tested before the branch for the rest of the page; in the other order its
    // changes would be handled as clicks in a code cell. The Laue lists below are placed first for
    // the same reason.
    strain_model_chosen();
  } else if (d == Strain_Page) {
    Update_Code_Cell(S, 2, Click_Format, x.m);
  } else if (d == Quartic_Page && fld == Quartic_Laue) {
    const int entry = std::max(get_option(Quartic_Laue), 1);
    Set_Strain_Laue_Layout(quartic_rows()[static_cast<std::size_t>(entry - 1)].model);
  } else if (d == Harmonic_Page && fld == Harmonic_Laue) {
    if (const Harmonic_Row* r = harmonic_of_entry(get_option(Harmonic_Laue))) Set_Size_Harmonics_Layout(r->model);
  } else if (d == Rules_Page) {
    // The rules grid has its code in column 7, after five integers and the value, whereas the
    // other grids start with a pair and have their first code in column 2.
    Update_Code_Cell(S, 7, Click_Format, x.m);
  } else if (d == Quartic_Page || d == Additional_Page || d == Harmonic_Page || d == General_Page) {
    Update_Code_Cell(S, 2, Click_Format, x.m);
  } else if (d == Size_Page && fld == Size_Model) {
    size_model_chosen();
  }
}

// Refine All (1342) and Fix All (1343): the code cells of the current tab and sub-tab.
void refine_or_fix_all(int b) {
  const std::string status = b == 1342 ? "refin" : "fixed", F10 = "(f10.5)";
  int page = 0;
  pull_kit::WDialogGetTab(Main_Tab, page);
  if (page == Strain_Page) {
    pull_kit::WDialogSelect(Strain_Page);
    restatus(Strain_Grid, {1, 3, 5}, 1, status, F10);
    // A disabled mixing grid is passed over, since its coefficient does not apply.
    if (enabled(Mixing_Grid)) restatus(Mixing_Grid, {1}, 1, status, F10);
    int sub = 0;
    pull_kit::WDialogGetTab(Strain_Tab, sub);
    // The axial page holds a plain vector without codes, so there is nothing to change on it. The
    // same goes for the platelet page in the size branch.
    if (sub == Additional_Page || sub == Quartic_Page) {
      pull_kit::WDialogSelect(sub);
      restatus_odd(sub == Additional_Page ? Additional_Grid : Quartic_Grid, 1, status, F10);
    }
  } else if (page == Size_Page) {
    pull_kit::WDialogSelect(Size_Page);
    int sub = 0;
    pull_kit::WDialogGetTab(Size_Tab, sub);
    pull_kit::WDialogSelect(sub);
    if (sub == Harmonic_Page) restatus_odd(Harmonic_Grid, 1, status, F10);
    if (sub == General_Page) restatus_odd(General_Grid, 1, status, F10);
    if (sub == Rules_Page)
      for (int r = 1; r <= 9; ++r) restatus(Rules_Grid, {6}, r, status, F10);
  }
  // The event loop goes on with the main dialog, so the selection must not stay on a page.
  pull_kit::WDialogSelect(Id);
}

// A step of OK whose reading failed shows its message; true then.
bool step_failed(Scribon_State& S, const char* text) { return read_failed_with_box(S, Id, text); }

// OK, by the strain model list; false when its reading failed.
bool ok_strain_model(Micro_Dialog& D) {
  auto& J = tavrel::job::Current();
  tavrel::Phase_Flags_Type& f = D.f;
  // Read while the strain page is still selected, as ok_strain leaves it. f.Str must already hold
  // the new formulation, because entry 3 depends on it.
  const int se = get_option(Strain_Model);
  clear_error(D.S);
  if (se <= 1) {
    f.Strain_Model = 0;
    return true;
  }
  if (se == 2) {
    f.Strain_Model = 7;
    pull_kit::WDialogSelect(Axial_Page);
    for (int k = 1; k <= 3; ++k) pull_kit::WGridGetCellReal(Axial_Grid, k, 1, J.Reader.Strain_Axis(k, D.phase));
    return !step_failed(D.S, "Axial vector is undefined");
  }
  if (se == 3) {
    pull_kit::WDialogSelect(Additional_Page);
    // Entry 3 stands for two models, told apart by Str: model 9 with five parameters when Str is
    // 0, otherwise model 0 with twelve. Fill_Strain_Tab uses the same counts.
    if (f.Str != 0) {
      f.Strain_Model = 0;
      get_slots(Additional_Grid, 21, 12, D.phase, D.pattern);
    } else {
      f.Strain_Model = 9;
      get_slots(Additional_Grid, 21, 5, D.phase, D.pattern);
    }
    return !step_failed(D.S, "Additional Strain Parameters are undefined");
  }
  pull_kit::WDialogSelect(Quartic_Page);
  // The clamp keeps the index inside the fifteen rows, whatever the list returns.
  const Quartic_Row& r = quartic_rows()[static_cast<std::size_t>(std::clamp(get_option(Quartic_Laue), 1, 15) - 1)];
  f.Strain_Model = r.model;
  get_slots(Quartic_Grid, 18, static_cast<int>(r.labels.size()), D.phase, D.pattern);
  return !step_failed(D.S, "Broadening model was not completly fill");
}

// OK, the strain tab: the formulation, the held strain values, the mixing coefficient and the
// strain model; false when a reading failed.
bool ok_strain(Micro_Dialog& D) {
  tavrel::Phase_Flags_Type& f = D.f;
  // The clamp bounds the index of the five-entry table: entry 4 gives index 3 and so Str -1.
  f.Str = Str_Of_Entry[std::clamp(get_option(Formulation), 1, 5) - 1];
  pull_kit::WDialogSelect(Strain_Page);
  clear_error(D.S);
  // The strain cells go to local copies first. Whether slots 18 to 20 take them is known only once
  // ok_strain_model has set the model, and a quartic model stores its own coefficients there.
  std::array<double, 3> held{}, held_codes{};
  for (int j = 0; j < 3; ++j) {
    held[static_cast<std::size_t>(j)] = QV(D.phase, 18 + j, D.pattern);
    held_codes[static_cast<std::size_t>(j)] = QC(D.phase, 18 + j, D.pattern);
    pull_kit::WGridGetCellReal(Strain_Grid, 2 * j + 1, 1, held[static_cast<std::size_t>(j)]);
    Get_Code_Cell(Strain_Grid, 2 * j + 2, 1, held_codes[static_cast<std::size_t>(j)]);
  }
  if (step_failed(D.S, "Undefine Values parameters")) return false;
  if (enabled(Mixing_Grid)) {
    clear_error(D.S);
    get_slots(Mixing_Grid, 33, 1, D.phase, D.pattern);
    if (step_failed(D.S, "Lorentzian Strain mixing is undefined")) return false;
  }
  if (!ok_strain_model(D)) return false;
  // Same condition as in Fill_Strain_Tab, now on the new flags. With Str 1 and model 14, slots 18
  // and 19 have just received S_400 and S_220, and storing the held values would overwrite them.
  if (f.Str == 0 || f.Str == 3 || (f.Str == 1 && f.Strain_Model == 0))
    for (int j = 0; j < 3; ++j) {
      QV(D.phase, 18 + j, D.pattern) = held[static_cast<std::size_t>(j)];
      QC(D.phase, 18 + j, D.pattern) = held_codes[static_cast<std::size_t>(j)];
    }
  return true;
}

// OK, by the size model list; false when its reading failed.
bool ok_size_model(Micro_Dialog& D) {
  auto& J = tavrel::job::Current();
  tavrel::Phase_Flags_Type& f = D.f;
  pull_kit::WDialogSelect(Size_Page);
  const int ze = get_option(Size_Model);
  clear_error(D.S);
  if (ze <= 1) {
    f.Size_Model = 0;
    return true;
  }
  if (ze == 2) {
    f.Size_Model = 1;
    pull_kit::WDialogSelect(Platelet_Page);
    for (int k = 1; k <= 3; ++k) pull_kit::WGridGetCellReal(Platelet_Grid, k, 1, J.Reader.Size_Axis(k, D.phase));
    return !step_failed(D.S, "Platelets vector is undefined");
  }
  if (ze == 3) {
    pull_kit::WDialogSelect(Rules_Page);
    // Rules are read until the first row that fails, so they must fill the grid from the top
    // without gaps. With three rows filled, row 4 fails and Size_Model becomes -3; with all nine
    // it ends at -9.
    for (int r = 1; r <= 9; ++r) {
      clear_error(D.S);
      f.Size_Model = -r;
      for (int k = 1; k <= 5; ++k) pull_kit::WGridGetCellInteger(Rules_Grid, k, r, J.Reader.Size_Conditions(3 + k, r, D.phase));
      get_pair(Rules_Grid, 6, r, QV(D.phase, 50 + r, D.pattern), QC(D.phase, 50 + r, D.pattern));
      if (read_failed(D.S)) {
        f.Size_Model = -(r - 1);
        break;
      }
    }
    // The failed row that ends the list is expected, so its error is cleared and not carried into
    // the next step.
    clear_error(D.S);
    // One rule would give -1, which elsewhere means platelets, and none would give 0, no model at
    // all. At least two rules are therefore required.
    if (std::abs(f.Size_Model) < 2) {
      pull_kit::WDialogSelect(Id);
      error_box("Incorrect number of rules");
      return false;
    }
    return true;
  }
  pull_kit::WDialogSelect(Harmonic_Page);
  const Harmonic_Row* r = harmonic_of_entry(std::max(get_option(Harmonic_Laue), 1));
  if (r) {
    f.Size_Model = r->model;
    get_slots(Harmonic_Grid, 51, static_cast<int>(r->labels.size()), D.phase, D.pattern);
  }
  return !step_failed(D.S, "Broadening Spherical Model are undefined");
}

// OK, the generalized size parameters of formulations -1, 2 and 3; false when reading failed.
bool ok_general_size(Micro_Dialog& D) {
  // Depends on ok_strain having stored the new Str, so it has to run after it. For other
  // formulations there is nothing to read and the step counts as done.
  if (D.f.Str != -1 && D.f.Str != 2 && D.f.Str != 3) return true;
  pull_kit::WDialogSelect(General_Page);
  clear_error(D.S);
  get_slots(General_Grid, 51, 6, D.phase, D.pattern);
  return !step_failed(D.S, "Generalized Size Parameters undefined");
}

}  // namespace

// Runs until Cancel or an OK whose steps all succeed; a failed step ends that OK and leaves the
// dialog open for correction.
void Edit_Microstructure(Scribon_State& S, int phase, int pattern) {
  Micro_Dialog D{S, phase, pattern, tavrel::job::Current().Control.Phase_Flags(phase)};
  pull_kit::WDialogLoad(Id);
  pull_kit::WDialogTitle("Size / Strain Information: " + phase_title(phase) + " Pattern " + fixfmt::I(pattern, 2));
  for (int e = 1; e <= 5; ++e)
    if (Str_Of_Entry[e - 1] == D.f.Str) pull_kit::WDialogPutOption(Formulation, e);
  Fill_Strain_Tab(phase, pattern);
  Fill_Size_Tab(phase, pattern);
  pull_kit::WDialogSelect(Id);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  Field_Messages on;
  for (;;) {
    const Message x = next_message();
    // Two different values mean a move from one field to another; only equal ones report a change
    // within a field.
    if (x.type == platform::Event_Field_Changed && x.m.value == x.m.value2) field_changed(S, x);
    // The handlers leave a page selected, so the main dialog is selected again before its buttons
    // are handled.
    pull_kit::WDialogSelect(Id);
    if (x.type != platform::Event_Push_Button) continue;
    const int b = x.m.value;
    if (b == 9) help(S, "dialog_refphapatmicrostruct.htm");
    if (b == 2) break;
    if (b == 1342 || b == 1343) {
      refine_or_fix_all(b);
      continue;
    }
    // OK, step by step: each step stores what it read; a failed step shows its message.
    if (b == 1 && ok_strain(D) && ok_size_model(D) && ok_general_size(D)) break;
  }
  pull_kit::WDialogUnload(Id);
  // Hands the selection back to the refinement dialog, so that later field calls act on it.
  pull_kit::WDialogSelect(Refinement_Dialog);
}

}  // namespace scribon
