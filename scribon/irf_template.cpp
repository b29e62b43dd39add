// The form for instrumental resolution files: its writer, its reader and dialog 305 with its
// pages for constant wavelength (310), time of flight (309) and the half-width table (308).
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/core/backend.h"
#include "platform/pull_kit/pull_kit.h"
#include "scribon/editor.h"
#include "scribon/imports.h"
#include "scribon/scribon_state.h"
#include "text/file_units.h"
#include "text/text_lines.h"
#include "text/fixed_format.h"
#include "text/ksx_string_utilities.h"

namespace scribon {

namespace {

namespace su = KSX_String_Utilities;
using fixfmt::F;
using fixfmt::I;

// Tab is the tab field of dialog Dlg that holds the three pages. The field numbers further down
// belong to Dlg or to one page, and the pull_kit calls act on whichever dialog was selected last,
// so WDialogSelect has to come before them.
constexpr int Dlg = 305, Page_Cw = 310, Page_Tof = 309, Page_Table = 308, Tab = 1131;
constexpr int Edit_Name = 1460, Btn_Browse = 1105, Btn_Load = 1459, Btn_Save = 1458, Edit_Title = 1463,
              Spin_Ireso = 1488, Btn_Exit = 1486;
// Both function pages.
constexpr int Chk_Jobt = 1501, Opt_Jobt = 1465;
// Constant wavelength.
constexpr int Chk_Prof = 1467, Opt_Prof = 1470, Grid_Shape = 1461, Chk_Wave = 1466, Grid_Wave = 1469,
              Chk_Geom = 1496, Opt_Geom = 1499, Real_Geom = 1500, Chk_Cthm = 1494, Real_Cthm = 1497,
              Chk_Rkk = 1495, Real_Rkk = 1498, Chk_Thrg = 1502, Grid_Thrg = 1503, Chk_Asym = 1468,
              Grid_Asym = 1471, Chk_Uvw = 1484, Grid_Uvw = 1485;
// Time of flight.
constexpr int Chk_Tofrg = 1504, Grid_Tofrg = 1505, Chk_D2tof = 1472, Grid_D2tof = 1480, Chk_Twoth = 1475,
              Real_Twoth = 1481, Chk_Sigma = 1476, Grid_Sigma = 1482, Chk_Gamma = 1477, Grid_Gamma = 1483,
              Chk_D2tot = 1474, Grid_D2tot = 1462, Chk_Alfbe = 1478, Grid_Alfbe = 1464, Chk_Alfbt = 1479,
              Grid_Alfbt = 1473;
// Table.
constexpr int Spin_Points = 1493, Grid_Points = 1489;

// Profile menu item (1..13) and the code written after PROF.
constexpr int Profile_Codes[13] = {1, 0, 2, 3, 8, 6, 5, 12, 11, 7, 4, 9, 10};
// Indexed by Jobt - 1, so Jobt 3 is written as NEUT. The order is also that of the Opt_Jobt menu
// and of the numbers Irf_Form_From_Lines assigns. Items 1 to 4 go with constant wavelength, 5 and
// 6 with time of flight, which both compatibility checks rely on.
const char* const Jobt_Words[6] = {"XR", "XRC", "NEUT", "NEUC", "TOF", "TOFC"};

void error_box(const std::string& text) {
  pull_kit::WMessageBox(platform::Buttons_OK, platform::Icon_Exclamation, 1, text, "Error Message");
}

// Types -1, 1, 2 and 3. Type 0 is neither this nor time of flight, and type 4 is the table, which
// form_page tests for on its own.
bool cw(int ireso) { return ireso == -1 || (ireso >= 1 && ireso <= 3); }
bool tof(int ireso) { return ireso == 5 || ireso == 6; }

// Only blanks are removed at the front, not tabs; a text of blanks alone gives an empty string.
std::string left_trimmed(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : fixfmt::trimmed(s.substr(b));
}

// Joins the first n values with nothing between them: the columns come from the width w given to
// F. Three values with w = 12 take three fields of 12 characters.
template <std::size_t N>
std::string reals(const std::array<double, N>& v, int w, int d, std::size_t n = N) {
  std::string s;
  for (std::size_t k = 0; k < n; ++k) s += F(v[k], w, d);
  return s;
}

// The first n free-format values (blank or comma separated) of text; false when fewer read.
template <std::size_t N>
bool free_values(const std::string& text, std::array<double, N>& out, std::size_t n = N) {
  // The values are gathered here and copied to out only once all n are read, so a line that is
  // short or holds a word leaves out as it was. With n below N the remaining places of out become
  // 0.
  std::array<double, N> v{};
  std::size_t got = 0, pos = 0;
  while (got < n) {
    // A run of blanks, commas and tabs counts as one separator: "1,,2" holds two values, not an
    // empty one between them.
    pos = text.find_first_not_of(" ,\t", pos);
    if (pos == std::string::npos) return false;
    const std::size_t end = text.find_first_of(" ,\t", pos);
    const std::string token = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (!fixfmt::parse_free_real(token, v[got])) return false;
    ++got;
    // The text ended with this token. The count below decides: "0.5 1.5" with n = 3 stops here
    // with got = 2 and is refused, while text after the nth value is never looked at.
    if (end == std::string::npos) break;
    pos = end;
  }
  if (got < n) return false;
  out = v;
  return true;
}

// The single-number case of free_values; v keeps its value when the text does not start with a
// number.
bool one_value(const std::string& text, double& v) {
  std::array<double, 1> a{};
  if (!free_values(text, a)) return false;
  v = a[0];
  return true;
}

// When there is no blank, find gives npos and substr returns the whole text, so a line's last word
// needs no special case.
std::string first_word(const std::string& text) {
  const std::string t = left_trimmed(text);
  return t.substr(0, t.find(' '));
}

// Dialog access ------------------------------------------------------------------------------

double cell(int grid, int column, int row, bool* readable = nullptr) {
  double v = 0.0;
  // The error code is asked for once before the read, so that an error left by an earlier call is
  // not taken for one of this cell. The second call then tells whether this cell could be read.
  pull_kit::InfoError(1);
  pull_kit::WGridGetCellReal(grid, column, row, v);
  const bool ok = pull_kit::InfoError(1) == 0;
  if (readable) *readable = ok;
  return ok ? v : 0.0;
}

// Takes the first n cells of row 1; grid columns count from 1 and the array from 0. A cell that
// cannot be read becomes 0, as in cell().
template <std::size_t N>
void cells(int grid, std::array<double, N>& v, std::size_t n = N) {
  for (std::size_t k = 0; k < n; ++k) v[k] = cell(grid, static_cast<int>(k + 1), 1);
}

// A real field whose text is not a number (an emptied field among them) counts as 0, not as
// the value it held before.
double real_field(int field) {
  if (pull_kit::WDialogRealUnreadable(field)) return 0.0;
  double v = 0.0;
  pull_kit::WDialogGetReal(field, v);
  // An infinite or NaN value counts as 0 as well, so that it is not written to the file.
  return std::isfinite(v) ? v : 0.0;
}

// Works on the dialog selected last. This matters for Chk_Jobt, whose number is the same on both
// function pages.
bool checked(int field) {
  int on = 0;
  pull_kit::WDialogGetCheckBox(field, on);
  return on == 1;
}

// Menu items count from 1; 0 stands for no choice, and the callers test for it.
int option(int field) {
  int choice = 0;
  pull_kit::WDialogGetOption(field, choice);
  return choice;
}

// The cells of a block in the format of the block's line in the file, so that a value read
// comes back whole: the grid keeps the text shown.
constexpr const char* Cells_F12_4 = "(f12.4)";
// For the U, V, W rows; it has to keep the width and decimals that Irf_File_Lines uses for them,
// F(…, 12, 5).
constexpr const char* Cells_F12_5 = "(f12.5)";
// For the time of flight grids, whose lines are written with F(…, 14, 5).
constexpr const char* Cells_F14_5 = "(f14.5)";

// Fills all N columns of the row, also with the zeros of a block the file did not hold.
template <std::size_t N>
void put_cells(int grid, const std::array<double, N>& v, const char* format, int row = 1) {
  for (std::size_t k = 0; k < N; ++k)
    pull_kit::WGridPutCellReal(grid, static_cast<int>(k + 1), row, v[k], format);
}

void put_real(int field, double v) { pull_kit::WDialogPutReal(field, v); }

void state(int field, bool on) { pull_kit::WDialogFieldState(field, on ? 1 : 0); }

// The page of the form of a resolution type; 0 for a type that names no form (0 and any value
// outside -1 to 6), whose file holds its first line only.
int form_page(int ireso) {
  if (cw(ireso)) return Page_Cw;
  if (tof(ireso)) return Page_Tof;
  if (ireso == 4) return Page_Table;
  return 0;
}

// The form as the dialog holds it; false (with the message) when the job type does not belong
// to the page of the resolution type.
bool form_from_dialog(Irf_Form& f, std::string& message) {
  // Starting from an empty form leaves the blocks of the other pages, and the unchecked ones of
  // this page, off and at zero. The type is read next because it decides which page is read at
  // all.
  f = Irf_Form{};
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogGetString(Edit_Title, f.Title);
  pull_kit::WDialogGetInteger(Spin_Ireso, f.Ireso);
  // Reads the job type from the page selected at the time of the call, so it must follow the
  // page's WDialogSelect. It gives false only for a conflict; an unchecked box is none.
  auto jobt = [&](bool cw_page) {
    f.Jobt_On = checked(Chk_Jobt);
    if (!f.Jobt_On) return true;
    int j = option(Opt_Jobt);
    // No valid choice becomes 0, which passes the check below on either page. The block then stays
    // on with no job type, and the writer puts only its comment line.
    if (j <= 0 || j > 6) j = 0;
    // For example, item 5 (TOF) is refused on the constant wavelength page and item 3 (NEUT) on
    // the time of flight page.
    if ((cw_page && (j == 5 || j == 6)) || (!cw_page && j >= 1 && j <= 4)) {
      message = "JOBT and IRESO are incompatibles!";
      return false;
    }
    f.Jobt = j;
    return true;
  };
  const int page = form_page(f.Ireso);
  if (page == Page_Cw) {
    pull_kit::WDialogSelect(Page_Cw);
    if (!jobt(true)) return false;
    // The assignment inside the condition is meant: the flag is stored in the form and, in the
    // same step, decides whether the values are read. The blocks below follow the same pattern.
    if ((f.Prof_On = checked(Chk_Prof))) {
      const int item = option(Opt_Prof);
      f.Profile_Code = item >= 1 && item <= 13 ? Profile_Codes[item - 1] : 0;
      // Code 7 is menu item 10, the profile whose shape grid block_changed disables; its shape
      // values stay 0 whatever the grid holds.
      if (f.Profile_Code != 7) cells(Grid_Shape, f.Shape);
    }
    if ((f.Thrg_On = checked(Chk_Thrg))) cells(Grid_Thrg, f.Range);
    if ((f.Wave_On = checked(Chk_Wave))) cells(Grid_Wave, f.Wave);
    if ((f.Geom_On = checked(Chk_Geom))) {
      f.Geometry = option(Opt_Geom);
      // These are SYNC, PSD and TRMF, the geometries written with a number after their word.
      if (f.Geometry == 3 || f.Geometry == 4 || f.Geometry == 6) f.Geom_Value = real_field(Real_Geom);
    }
    if ((f.Cthm_On = checked(Chk_Cthm))) f.Cthm = real_field(Real_Cthm);
    if ((f.Rkk_On = checked(Chk_Rkk))) f.Rkk = real_field(Real_Rkk);
    if ((f.Asym_On = checked(Chk_Asym))) cells(Grid_Asym, f.Asym);
    if ((f.Uvw_On = checked(Chk_Uvw))) {
      // The first row is taken whenever the block is on, its unreadable cells as 0.
      for (int k = 0; k < 6; ++k) f.Uvw[0][static_cast<std::size_t>(k)] = cell(Grid_Uvw, k + 1, 1);
      f.Uvw_Rows = 1;
      // The second row counts only when its first cell can be read, and its reading ends at the
      // first cell that cannot. With cells 1 to 3 filled, Uvw_Rows is 2 and the last three values
      // are 0; with cell 1 empty it stays 1.
      for (int k = 0; k < 6; ++k) {
        bool ok = false;
        const double v = cell(Grid_Uvw, k + 1, 2, &ok);
        if (!ok) break;
        f.Uvw[1][static_cast<std::size_t>(k)] = v;
        if (k == 0) f.Uvw_Rows = 2;
      }
    }
  } else if (page == Page_Tof) {
    pull_kit::WDialogSelect(Page_Tof);
    if (!jobt(false)) return false;
    // Range is shared with the THRG block of the other page; only one page is read into a form, so
    // the two cannot collide.
    if ((f.Tofrg_On = checked(Chk_Tofrg))) cells(Grid_Tofrg, f.Range);
    if ((f.Twoth_On = checked(Chk_Twoth))) f.Twoth = real_field(Real_Twoth);
    if ((f.D2tof_On = checked(Chk_D2tof))) {
      f.D2tof[0] = cell(Grid_D2tof, 1, 1);
      // Only type 5 has a second value on its D2TOF line; for type 6 it stays 0.
      if (f.Ireso == 5) f.D2tof[1] = cell(Grid_D2tof, 2, 1);
    }
    if ((f.Sigma_On = checked(Chk_Sigma))) cells(Grid_Sigma, f.Sigma);
    if ((f.Gamma_On = checked(Chk_Gamma))) cells(Grid_Gamma, f.Gamma);
    if ((f.D2tot_On = checked(Chk_D2tot))) cells(Grid_D2tot, f.D2tot);
    if ((f.Alfbe_On = checked(Chk_Alfbe))) cells(Grid_Alfbe, f.Alfbe);
    if ((f.Alfbt_On = checked(Chk_Alfbt))) cells(Grid_Alfbt, f.Alfbt);
  } else if (page == Page_Table) {
    pull_kit::WDialogSelect(Page_Table);
    pull_kit::WDialogGetInteger(Spin_Points, f.N_Points);
    // Points has 60 places and the loop indexes it by this count, so the number typed must be
    // limited before the loop.
    f.N_Points = std::clamp(f.N_Points, 0, 60);
    for (int p = 1; p <= f.N_Points; ++p) {
      // Each grid row holds two points: odd ones in columns 2 to 4, even ones in columns 6 to 8.
      // Point 1 is row 1 from column 2, point 2 is row 1 from column 6 and point 5 is row 3 from
      // column 2. Columns 1 and 5 carry the point numbers.
      const int row = (p + 1) / 2, c0 = p % 2 == 1 ? 2 : 6;
      for (int k = 0; k < 3; ++k) f.Points[static_cast<std::size_t>(p - 1)][static_cast<std::size_t>(k)] = cell(Grid_Points, c0 + k, row);
    }
  }
  return true;
}

// The page of a resolution type enabled and shown, the others disabled; a type that names no
// form leaves the pages as they are.
void show_pages(int ireso) {
  const int page = form_page(ireso);
  if (page == 0) return;
  pull_kit::WDialogSelect(Dlg);
  // The page is enabled and brought to the front before the others are disabled, so that the page
  // on show is not one just disabled.
  pull_kit::WDialogTabState(Tab, page, 1);
  pull_kit::WDialogSetTab(Tab, page);
  for (int other : {Page_Cw, Page_Tof, Page_Table})
    if (other != page) pull_kit::WDialogTabState(Tab, other, 0);
}

// Makes the cells of the first n points editable, and blanks and disables those beyond them. With
// n below 1 the whole grid is disabled and its cells are not touched. Page_Table is left selected.
void points_grid(int n) {
  pull_kit::WDialogSelect(Page_Table);
  if (n < 1) {
    state(Grid_Points, false);
    return;
  }
  state(Grid_Points, true);
  // The rows in use, rounded up. For n = 5 it is 3: rows 1 and 2 are wholly on, and in row 3 only
  // columns 1 to 4, which belong to point 5.
  const int used = (n + 1) / 2;
  for (int r = 1; r <= 30; ++r)
    for (int c = 1; c <= 8; ++c) {
      const bool on = r < used || (r == used && (n % 2 == 0 || c <= 4));
      // The values are lost here: a count lowered and raised again brings back blank cells.
      if (!on) pull_kit::WGridClearCell(Grid_Points, c, r);
      pull_kit::WGridStateCell(Grid_Points, c, r, on ? 1 : 0);
    }
}

// Enables the fields of a page's block after a change of its check box or menu.
void block_changed(int page, int field) {
  // The states are worked out from what the fields hold now, not switched over, so a call for a
  // field that only lost or gained the focus changes nothing. The event loop relies on this when
  // it calls for both fields of a message.
  pull_kit::WDialogSelect(page);
  if (page == Page_Cw) {
    switch (field) {
      case Chk_Jobt: state(Opt_Jobt, checked(Chk_Jobt)); break;
      case Chk_Prof:
        state(Opt_Prof, checked(Chk_Prof));
        // Item 10 is profile code 7, which takes no shape values, so the grid stays disabled for
        // it even with the box checked.
        state(Grid_Shape, checked(Chk_Prof) && option(Opt_Prof) != 10);
        break;
      case Opt_Prof: state(Grid_Shape, option(Opt_Prof) != 10); break;
      case Chk_Wave: state(Grid_Wave, checked(Chk_Wave)); break;
      case Chk_Geom: case Opt_Geom: {
        // The value field depends on both the box and the menu, so either change works it out
        // again: it is open only for a checked block with SYNC, PSD or TRMF. The menu itself
        // follows the box alone.
        const int g = option(Opt_Geom);
        const bool on = checked(Chk_Geom);
        if (field == Chk_Geom) state(Opt_Geom, on);
        state(Real_Geom, on && (g == 3 || g == 4 || g == 6));
        break;
      }
      case Chk_Cthm: state(Real_Cthm, checked(Chk_Cthm)); break;
      case Chk_Rkk: state(Real_Rkk, checked(Chk_Rkk)); break;
      case Chk_Thrg: state(Grid_Thrg, checked(Chk_Thrg)); break;
      case Chk_Asym: state(Grid_Asym, checked(Chk_Asym)); break;
      case Chk_Uvw: state(Grid_Uvw, checked(Chk_Uvw)); break;
      default: break;
    }
  } else if (page == Page_Tof) {
    // Each check box with the one field it opens. Only a box's number is matched, so an event from
    // one of the value fields falls through without effect.
    static const std::pair<int, int> blocks[] = {{Chk_Jobt, Opt_Jobt},    {Chk_Tofrg, Grid_Tofrg}, {Chk_D2tof, Grid_D2tof},
                                                 {Chk_Twoth, Real_Twoth}, {Chk_Sigma, Grid_Sigma}, {Chk_Gamma, Grid_Gamma},
                                                 {Chk_D2tot, Grid_D2tot}, {Chk_Alfbe, Grid_Alfbe}, {Chk_Alfbt, Grid_Alfbt}};
    for (const auto& [box, values] : blocks)
      if (box == field) state(values, checked(box));
  } else if (page == Page_Table && field == Spin_Points) {
    int n = 0;
    pull_kit::WDialogGetInteger(Spin_Points, n);
    points_grid(n);
  }
}

// Fills the dialog from a form read back from a file.
void form_to_dialog(const Irf_Form& f) {
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogClearField(Edit_Title);
  pull_kit::WDialogClearField(Spin_Ireso);
  // The same 150 characters that Irf_Form_From_Lines takes from the first line.
  pull_kit::WDialogPutString(Edit_Title, f.Title.substr(0, 150));
  pull_kit::WDialogPutInteger(Spin_Ireso, f.Ireso);
  // Sets a box and the state of its fields together, so that a loaded form looks as it would after
  // the user had checked the box.
  auto block = [](int box, bool on, std::initializer_list<int> fields) {
    pull_kit::WDialogPutCheckBox(box, on ? 1 : 0);
    for (int x : fields) state(x, on);
  };
  // For a type that names no form, only the title and the type are shown and the pages keep what
  // they held.
  const int page = form_page(f.Ireso);
  if (page == Page_Cw) {
    pull_kit::WDialogSelect(Page_Cw);
    // The menus keep their items.
    for (int x : {Grid_Shape, Grid_Wave, Real_Geom, Real_Cthm, Real_Rkk, Grid_Thrg, Grid_Asym, Grid_Uvw})
      pull_kit::WDialogClearField(x);
    block(Chk_Jobt, f.Jobt_On, {Opt_Jobt});
    pull_kit::WDialogPutOption(Opt_Jobt, f.Jobt);
    block(Chk_Prof, f.Prof_On, {Opt_Prof, Grid_Shape});
    // Turns the code back into its menu item: code 7 is found at item 10. Profile_Codes holds each
    // code from 0 to 12 once, so one item matches; a code outside that range leaves the menu as it
    // was.
    if (f.Profile_Code >= 0 && f.Profile_Code <= 12)
      for (int item = 1; item <= 13; ++item)
        if (Profile_Codes[item - 1] == f.Profile_Code) pull_kit::WDialogPutOption(Opt_Prof, item);
    // This must come after block(), which has just set the grid's state from the block's flag
    // alone. The grid stays empty, as it was cleared above.
    if (f.Profile_Code == 7) state(Grid_Shape, false);
    else put_cells(Grid_Shape, f.Shape, Cells_F12_4);
    block(Chk_Wave, f.Wave_On, {Grid_Wave});
    // Put whether or not the block is present: an absent one shows zeros in a disabled grid.
    put_cells(Grid_Wave, f.Wave, Cells_F12_4);
    // Both fields of a present block are enabled, whatever the geometry.
    block(Chk_Geom, f.Geom_On, {Opt_Geom});
    pull_kit::WDialogPutOption(Opt_Geom, f.Geometry);
    state(Real_Geom, f.Geom_On);
    put_real(Real_Geom, f.Geom_Value);
    block(Chk_Cthm, f.Cthm_On, {Real_Cthm});
    put_real(Real_Cthm, f.Cthm);
    block(Chk_Rkk, f.Rkk_On, {Real_Rkk});
    put_real(Real_Rkk, f.Rkk);
    block(Chk_Thrg, f.Thrg_On, {Grid_Thrg});
    put_cells(Grid_Thrg, f.Range, Cells_F12_4);
    block(Chk_Asym, f.Asym_On, {Grid_Asym});
    put_cells(Grid_Asym, f.Asym, Cells_F12_4);
    block(Chk_Uvw, f.Uvw_On, {Grid_Uvw});
    // Only the rows found in the file are filled. Zeros put in a second row that the file lacks
    // would be readable cells, and form_from_dialog would take them as a second row and save it.
    for (int r = 0; r < f.Uvw_Rows && r < 2; ++r)
      for (int k = 0; k < 6; ++k)
        pull_kit::WGridPutCellReal(Grid_Uvw, k + 1, r + 1, f.Uvw[static_cast<std::size_t>(r)][static_cast<std::size_t>(k)], Cells_F12_5);
  } else if (page == Page_Tof) {
    pull_kit::WDialogSelect(Page_Tof);
    for (int x : {Real_Twoth, Grid_Tofrg, Grid_D2tof, Grid_Sigma, Grid_Gamma, Grid_D2tot, Grid_Alfbe, Grid_Alfbt})
      pull_kit::WDialogClearField(x);
    block(Chk_Jobt, f.Jobt_On, {Opt_Jobt});
    pull_kit::WDialogPutOption(Opt_Jobt, f.Jobt);
    block(Chk_Twoth, f.Twoth_On, {Real_Twoth});
    put_real(Real_Twoth, f.Twoth);
    block(Chk_Tofrg, f.Tofrg_On, {Grid_Tofrg});
    put_cells(Grid_Tofrg, f.Range, Cells_F12_4);
    block(Chk_D2tof, f.D2tof_On, {Grid_D2tof});
    put_cells(Grid_D2tof, f.D2tof, Cells_F14_5);
    block(Chk_Sigma, f.Sigma_On, {Grid_Sigma});
    put_cells(Grid_Sigma, f.Sigma, Cells_F14_5);
    block(Chk_Gamma, f.Gamma_On, {Grid_Gamma});
    put_cells(Grid_Gamma, f.Gamma, Cells_F14_5);
    block(Chk_D2tot, f.D2tot_On, {Grid_D2tot});
    put_cells(Grid_D2tot, f.D2tot, Cells_F14_5);
    block(Chk_Alfbe, f.Alfbe_On, {Grid_Alfbe});
    put_cells(Grid_Alfbe, f.Alfbe, Cells_F14_5);
    block(Chk_Alfbt, f.Alfbt_On, {Grid_Alfbt});
    put_cells(Grid_Alfbt, f.Alfbt, Cells_F14_5);
  } else if (page == Page_Table) {
    pull_kit::WDialogSelect(Page_Table);
    pull_kit::WDialogPutInteger(Spin_Points, f.N_Points);
    // One pass per grid row, hence the step of two.
    for (int p = 1; p <= f.N_Points; p += 2) {
      const int row = (p + 1) / 2;
      // The first point of the row starts at column 1, the second at column 5. The limit drops the
      // second one for an odd count: with 3 points, row 2 gets point 3 only.
      for (int q = p, c0 = 1; q <= std::min(p + 1, f.N_Points); ++q, c0 = 5) {
        pull_kit::WGridPutCellString(Grid_Points, c0, row, I(q, 2));
        // The half widths are shown with the six decimals of the file's lines: with four, a
        // table loaded and saved again would have its widths changed by the form alone (loaded
        // work changed, damage).
        for (int k = 0; k < 3; ++k)
          pull_kit::WGridPutCellReal(Grid_Points, c0 + 1 + k, row, f.Points[static_cast<std::size_t>(q - 1)][static_cast<std::size_t>(k)],
                                     k == 0 ? "(f10.4)" : "(f15.6)");
      }
    }
    // Called after the cells are filled: it blanks those beyond the count, which a longer table
    // loaded before may have left there.
    points_grid(f.N_Points);
  }
}

// Gives the name as typed, without ".irf", which irf_file adds. It also leaves Dlg selected.
std::string form_name() {
  pull_kit::WDialogSelect(Dlg);
  std::string name;
  pull_kit::WDialogGetString(Edit_Name, name);
  return fixfmt::trimmed(name);
}

// The file of a name typed in the form.
std::string irf_file(const std::string& name) { return name + ".irf"; }

void save_form() {
  const std::string name = form_name();
  if (name.empty()) {
    error_box("You need introduce the name of the IRF file");
    return;
  }
  Irf_Form f;
  std::string message;
  std::vector<std::string> lines;
  // The whole text is made before the file is opened, so a conflict of job type and resolution
  // type leaves an existing file untouched. Whichever of the two calls fails has set the message.
  if (!form_from_dialog(f, message) || !Irf_File_Lines(f, lines, message)) {
    error_box(message);
    return;
  }
  const std::string file = irf_file(name);
  constexpr int unit = 66;
  // A unit still connected is closed first, so that the open below starts from a free one.
  if (file_units::is_connected(unit)) file_units::close(unit);
  bool ok = file_units::open(unit, file, file_units::Mode::Replace) == file_units::IO_OK;
  if (ok) {
    for (const std::string& l : lines)
      if (file_units::write_line(unit, l) != file_units::IO_OK) {
        ok = false;
        break;
      }
    // The close stands first in the condition so that the unit is released also after a failed
    // write; the ok at the end keeps that earlier failure from being covered by a close that
    // succeeds.
    ok = file_units::close(unit, ok) == file_units::IO_OK && ok;
  }
  if (!ok) {
    const std::string reason = file_units::failure_reason(unit);
    error_box(" => Error writing file: " + file + (reason.empty() ? "" : " (" + reason + ")"));
  }
}

void load_form(Scribon_State& S) {
  const std::string name = form_name();
  if (name.empty()) {
    error_box("You need introduce the name of the IRF file");
    return;
  }
  const std::string file = irf_file(name);
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string l; file_units::get_line(in, l);) {
    // The file is read in binary mode, so the carriage return of a Windows line end is still there
    // and would become part of the line's last word.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  // A file that cannot be opened and an empty one both give no lines and the same message, and the
  // dialog keeps what it held.
  if (lines.empty()) {
    error_box("Error reading IRF File! ");
    return;
  }
  const int ireso = Get_Irf_Ireso(file);
  // Without a type on the first line the pages stay as they are; the form is still read, but only
  // its title and type are shown.
  if (ireso != 0) {
    pull_kit::WDialogSelect(Dlg);
    pull_kit::WDialogPutInteger(Spin_Ireso, ireso);
    show_pages(ireso);
  }
  form_to_dialog(Irf_Form_From_Lines(lines, ireso));
  // Records the type just put in the field, so that the field change it may raise is not acted on
  // as a choice of the user. For a file without a type, this also avoids the message about zero.
  S.Irf.Shown_Ireso = ireso;
}

// The working folder stays where it was: the chosen name keeps its folder, and moved to that
// folder, a control file held under a bare code would be saved over another job's file of that
// name there.
void browse(Scribon_State& S) {
  std::string name;
  pull_kit::WSelectFile("Name of Instrumental Resolution File|*.irf|", 0, name, "Template Files for Tavrel");
  // A cancelled selection leaves the name in the form unchanged.
  if (pull_kit::WInfoDialog(pull_kit::Exit_Confirmed) != 1) return;
  name = fixfmt::trimmed(name);
  // Cut only at a dot of the file's name: cut at a folder's dot, the name would make Save write
  // (and replace) a file in another folder than the one chosen (damage to a file not named).
  name = name_without_extension(S, name);
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogPutString(Edit_Name, name);
}

}  // namespace

// Builds the file's lines without touching the dialog or the disk. Most blocks are a comment line
// starting with "!" followed by a keyword line. The keywords, widths and columns used here are
// what Irf_Form_From_Lines expects, so a change in one needs the matching change in the other.
bool Irf_File_Lines(const Irf_Form& f, std::vector<std::string>& out, std::string& message) {
  out.clear();
  // The job type is checked again here because the form need not come from the dialog. Type 2 with
  // Jobt 5 is refused, as is type 5 with Jobt 3; the table type 4 has no job type and cannot
  // conflict.
  if (f.Jobt_On && ((cw(f.Ireso) && f.Jobt >= 5) || (tof(f.Ireso) && f.Jobt >= 1 && f.Jobt <= 4))) {
    message = "JOBT and IRESO are incompatibles!";
    return false;
  }
  const std::string title = fixfmt::trimmed(f.Title);
  // The reader keeps the whole first line as the title, "ireso" and its number included, so a
  // loaded title must not get them a second time. A new title "My set" with type 5 becomes "My set
  // ireso    5". The word is looked for in lower case only.
  out.push_back(title.find("ireso") != std::string::npos ? title : title + " ireso " + I(f.Ireso, 4));
  // A type that names no form (0 and any value outside -1 to 6) writes its first line only.
  if (form_page(f.Ireso) == 0) return true;
  if (f.Ireso != 4 && f.Jobt_On && f.Jobt >= 1 && f.Jobt <= 6) {
    out.push_back("!       JOBT");
    out.push_back(std::string("JOBT ") + Jobt_Words[f.Jobt - 1]);
  } else if (f.Ireso != 4 && f.Jobt_On) {
    out.push_back("!       JOBT");
  }
  if (cw(f.Ireso)) {
    if (f.Prof_On) {
      out.push_back("!      Profile      Shape_1     Shape_2     Shape_3");
      // Profile 7 has no shape values, but three zeros are still written: the reader accepts a
      // PROF line only with four numbers after the keyword.
      const std::array<double, 3> shape = f.Profile_Code == 7 ? std::array<double, 3>{} : f.Shape;
      out.push_back("PROF " + I(f.Profile_Code, 6) + "   " + reals(shape, 12, 4));
    }
    if (f.Wave_On) {
      out.push_back("!         Lambda_1    Lambda_2    Ratio");
      out.push_back("WAVE " + reals(f.Wave, 12, 4));
    }
    if (f.Geom_On) {
      out.push_back("!   Geometry Type");
      switch (f.Geometry) {
        case 1: out.push_back("GEOM BRAG"); break;
        case 2: out.push_back("GEOM DEBY"); break;
        // The value starts at column offset 10 after "GEOM SYNC " and "GEOM TRMF ", and at 9 after
        // "GEOM PSD "; the reader cuts the line at these same offsets.
        case 3: out.push_back("GEOM SYNC " + F(f.Geom_Value, 12, 4)); break;
        case 4: out.push_back("GEOM PSD " + F(f.Geom_Value, 12, 4)); break;
        case 5: out.push_back("GEOM TRMB"); break;
        case 6: out.push_back("GEOM TRMF " + F(f.Geom_Value, 12, 4)); break;
        default: break;
      }
    }
    if (f.Thrg_On) {
      out.push_back("!         Th_min       Step        Th_max");
      out.push_back("THRG " + reals(f.Range, 12, 4));
    }
    if (f.Cthm_On) {
      out.push_back("!       Cos(TwoThetaMonochromator)^2");
      out.push_back("CTHM " + F(f.Cthm, 12, 4));
    }
    if (f.Rkk_On) {
      out.push_back("!     Polarization factor");
      out.push_back("RKK " + F(f.Rkk, 12, 4));
    }
    if (f.Asym_On) {
      out.push_back("!         S_L         S_D");
      out.push_back("ASYM " + reals(f.Asym, 12, 4));
    }
    if (f.Uvw_On) {
      out.push_back(f.Ireso == -1 ? "!    U-inst      V-inst      W-inst      Eta-inst   X-inst"
                                  : "!    U-inst      V-inst      W-inst      X-inst     Y-inst     Z-inst");
      // These rows carry no keyword; the reader knows them by their six numbers. At least one row
      // is written when the block is on, even if the form counts none.
      for (int r = 0; r < std::clamp(f.Uvw_Rows, 1, 2); ++r) out.push_back(reals(f.Uvw[static_cast<std::size_t>(r)], 12, 5));
    }
  }
  if (tof(f.Ireso)) {
    if (f.Twoth_On) {
      out.push_back("!     TwoThetaBank");
      out.push_back("TWOTH " + F(f.Twoth, 14, 5));
    }
    if (f.Tofrg_On) {
      out.push_back("!         Tof_min       Step        Tof_max");
      out.push_back("TOFRG " + reals(f.Range, 12, 4));
    }
    if (f.D2tof_On) {
      if (f.Ireso == 5) {
        out.push_back("!      Dtt1_i         Dtt2_i");
        out.push_back("D2TOF " + reals(f.D2tof, 14, 5));
      } else {
        out.push_back("!      Dtt1_i");
        out.push_back("D2TOF " + F(f.D2tof[0], 14, 5));
      }
    }
    // The blocks that differ only in texts and length, in the order they are written. The pointers
    // lead into f and are used only within this call.
    const std::tuple<bool, const char*, const char*, const double*, int> blocks[] = {
        {f.Sigma_On, "!      Sig2_i        Sig1_i        Sig0_i", "SIGMA ", f.Sigma.data(), 3},
        {f.Gamma_On, "!      Gamma2_i      Gamma1_i      Gamma0_i", "GAMMA ", f.Gamma.data(), 3},
        {f.D2tot_On, "!      Dtt1t_i       Dtt2t_i       Xcross_i      Wcross_i", "D2TOT ", f.D2tot.data(), 4},
        {f.Alfbe_On, "!      Alpha0_i      Beta0_i       Alfa1_i       Beta1_i", "ALFBE ", f.Alfbe.data(), 4},
        {f.Alfbt_On, "!      Alpha0t_i     Beta0t_i      Alfa1t_i      Beta1t_i", "ALFBT ", f.Alfbt.data(), 4}};
    for (const auto& [on, comment, key, v, n] : blocks) {
      if (!on) continue;
      out.push_back(comment);
      std::string l = key;
      for (int k = 0; k < n; ++k) l += F(v[k], 14, 5);
      out.push_back(l);
    }
  }
  if (f.Ireso == 4) {
    const int n = std::clamp(f.N_Points, 0, 60);
    // Both comment lines stand before the number of points: the refinement program reads the
    // points right after that number, so that a comment line between them would make the file
    // saved without a word one that no run can read (a failure reported as success).
    out.push_back("!   Points");
    out.push_back("!     2-Theta     Gaussian-HW   Lorentzian-HW");
    out.push_back(I(n, 4));
    // The points have no keyword either and are recognised by their three numbers. The decimals,
    // four for the position and six for the half widths, match those the grid shows.
    for (int p = 0; p < n; ++p) {
      const auto& pt = f.Points[static_cast<std::size_t>(p)];
      out.push_back(F(pt[0], 15, 4) + F(pt[1], 15, 6) + F(pt[2], 15, 6));
    }
  }
  return true;
}

// The keyword lines may come in any order, and a line that cannot be used is passed over without a
// message. A block is switched on by finding its line, whatever ireso is; the type itself only
// matters for D2TOF.
Irf_Form Irf_Form_From_Lines(const std::vector<std::string>& lines, int ireso) {
  Irf_Form f;
  f.Ireso = ireso;
  if (lines.empty()) return f;
  f.Title = left_trimmed(lines[0].substr(0, 150));
  int points = 0;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string line = left_trimmed(lines[i].substr(0, 150));
    if (line.empty() || line[0] == '!' || line[0] == '#') continue;
    // The keyword is the first five characters in capitals, cut at the first blank: "wave 1.5"
    // gives "WAVE" and "RKK 0.5" gives "RKK". The rest of the line starts right after it. A row of
    // numbers gives a key that matches nothing and goes to the last branch.
    std::string key = su::u_case(line.substr(0, 5));
    key = key.substr(0, key.find(' '));
    const std::size_t from = key.size() == 3 ? 3 : key.size() == 4 ? 4 : 5;
    const std::string rest = line.size() > from ? line.substr(from) : std::string();
    if (key == "JOBT") {
      const std::string w = su::u_case(first_word(rest));
      // Padding to three characters lets XR be matched as a whole word: "XR" becomes "XR " and is
      // not mixed up with "XRC", while "XRAY" becomes "XRA" and matches neither.
      const std::string w3 = (w + "   ").substr(0, 3);
      if (w3 == "XR ") f.Jobt = 1;
      else if (w3 == "XRC") f.Jobt = 2;
      else if (w == "NEUT") f.Jobt = 3;
      else if (w == "NEUC") f.Jobt = 4;
      else if (w == "TOF") f.Jobt = 5;
      else if (w == "TOFC") f.Jobt = 6;
      // The block is on even for an unknown word; Jobt then keeps the value it had, 0 at the
      // start.
      f.Jobt_On = true;
    } else if (key == "PROF") {
      std::array<double, 4> v{};
      if (free_values(rest, v)) {
        f.Prof_On = true;
        // The code is read as a real like the shapes beside it, so it is rounded to the nearest
        // integer.
        f.Profile_Code = static_cast<int>(std::lround(v[0]));
        f.Shape = {v[1], v[2], v[3]};
      }
    } else if (key == "THRG" || key == "TOFRG") {
      // Both keywords fill the same Range; the conditional picks which of the two flags is set.
      if (free_values(rest, f.Range)) (key == "THRG" ? f.Thrg_On : f.Tofrg_On) = true;
    } else if (key == "WAVE") {
      // The read stands before the || so that it is made each time: a later good line replaces the
      // values, and a later unreadable one neither changes them nor switches the block off. The
      // one-line blocks below work the same way.
      f.Wave_On = free_values(rest, f.Wave) || f.Wave_On;
    } else if (key == "CTHM") {
      f.Cthm_On = one_value(rest, f.Cthm) || f.Cthm_On;
    } else if (key == "RKK") {
      f.Rkk_On = one_value(rest, f.Rkk) || f.Rkk_On;
    } else if (key == "ASYM") {
      f.Asym_On = free_values(rest, f.Asym) || f.Asym_On;
    } else if (key == "GEOM") {
      const std::string w = su::u_case(first_word(rest));
      if (w == "BRAG") f.Geometry = 1;
      else if (w == "DEBY") f.Geometry = 2;
      else if (w == "SYNC") f.Geometry = 3;
      else if (w.substr(0, 3) == "PSD") f.Geometry = 4;
      else if (w == "TRMB") f.Geometry = 5;
      else if (w == "TRMF") f.Geometry = 6;
      // The offset where the writer puts the value. The other geometries have none, and npos skips
      // the reading for them.
      const std::size_t col = w == "SYNC" || w == "TRMF" ? 10 : w.substr(0, 3) == "PSD" ? 9 : std::string::npos;
      // A line that ends before the offset leaves Geom_Value alone; text there that is not a
      // number sets it to 0.
      if (col != std::string::npos && line.size() > col && !one_value(line.substr(col), f.Geom_Value)) f.Geom_Value = 0.0;
      f.Geom_On = true;
    } else if (key == "D2TOF") {
      // Type 5 needs two numbers; any other type needs one, and the second value is then set to 0.
      f.D2tof_On = free_values(rest, f.D2tof, ireso == 5 ? 2 : 1) || f.D2tof_On;
    } else if (key == "TWOTH") {
      f.Twoth_On = one_value(rest, f.Twoth) || f.Twoth_On;
    } else if (key == "D2TOT") {
      f.D2tot_On = free_values(rest, f.D2tot) || f.D2tot_On;
    } else if (key == "SIGMA") {
      f.Sigma_On = free_values(rest, f.Sigma) || f.Sigma_On;
    } else if (key == "GAMMA") {
      f.Gamma_On = free_values(rest, f.Gamma) || f.Gamma_On;
    } else if (key == "ALFBE") {
      f.Alfbe_On = free_values(rest, f.Alfbe) || f.Alfbe_On;
    } else if (key == "ALFBT") {
      f.Alfbt_On = free_values(rest, f.Alfbt) || f.Alfbt_On;
    } else {
      // A line without a known keyword is told by how many numbers it holds: one is the count of
      // points, three a point, six a row of U, V, W. Other counts are passed over.
      std::vector<double> v;
      std::vector<int> iv;
      int n = 0;
      // The count of the numbers read decides, also where a word that is not a number ends
      // the reading after them.
      su::GETNUM(line, v, iv, n);
      if (n == 1) {
        f.N_Points = std::clamp(iv[0], 0, 60);
      } else if (n == 3 && points < 60) {
        // Points are stored in the order found, up to the 60 the form has room for; further ones
        // are dropped.
        f.Points[static_cast<std::size_t>(points++)] = {v[0], v[1], v[2]};
      } else if (n == 6 && f.Uvw_Rows < 2) {
        // The first two rows of six numbers are kept. Uvw_Rows serves as the index of the next
        // one, so it is raised only after the row is stored.
        for (int k = 0; k < 6; ++k) f.Uvw[static_cast<std::size_t>(f.Uvw_Rows)][static_cast<std::size_t>(k)] = v[static_cast<std::size_t>(k)];
        ++f.Uvw_Rows;
        f.Uvw_On = true;
      }
    }
  }
  return f;
}

// Runs the form until it is closed, handling one message per pass of the loop. It opens on the
// constant wavelength page with the other two pages disabled.
void Irf_Template_Dialog(Scribon_State& S) {
  pull_kit::WDialogLoad(Dlg);
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogTabState(Tab, Page_Tof, 0);
  pull_kit::WDialogTabState(Tab, Page_Table, 0);
  pull_kit::WDialogSelect(Page_Cw);
  // No block is checked yet, so the value fields of this page start disabled; block_changed opens
  // them as the boxes are checked.
  for (int x : {Opt_Jobt, Opt_Prof, Grid_Shape, Grid_Wave, Opt_Geom, Real_Geom, Grid_Thrg, Real_Cthm, Real_Rkk,
                Grid_Asym, Grid_Uvw})
    state(x, false);
  pull_kit::WDialogSelect(Dlg);
  pull_kit::WDialogShow(-1, -1, 0, pull_kit::Semi_Modeless);
  // Field changes are reported only while this dialog is open; they are switched off again before
  // it is unloaded.
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 1);
  // 0 means that no type has been acted on yet, so the first other value in the type field counts
  // as a change.
  S.Irf.Shown_Ireso = 0;
  for (bool open = true; open;) {
    int type = 0;
    pull_kit::Win_Message m;
    pull_kit::WMessage(type, m);
    if (type == platform::Event_Push_Button) {
      switch (m.value) {
        case Btn_Browse: browse(S); break;
        case Btn_Save: save_form(); break;
        case Btn_Load: load_form(S); break;
        case Btn_Exit: case 2: open = false; break;
        default: break;
      }
    } else if (type == platform::Event_Field_Changed) {
      // The field left and the field entered: either may be the one whose value changed.
      // The type is acted on when it changed, not when the focus only passes its field.
      if (m.dialog == Dlg && (m.value == Spin_Ireso || m.value2 == Spin_Ireso)) {
        pull_kit::WDialogSelect(Dlg);
        int ireso = 0;
        pull_kit::WDialogGetInteger(Spin_Ireso, ireso);
        if (ireso != S.Irf.Shown_Ireso) {
          // Stored before the message is shown, so that the zero is reported once and not again
          // each time the focus passes the field. The pages stay as they were until another type
          // is set.
          S.Irf.Shown_Ireso = ireso;
          if (ireso == 0) error_box("Zero value is not permitted");
          else show_pages(ireso);
        }
      } else if (m.dialog == Page_Cw || m.dialog == Page_Tof || m.dialog == Page_Table) {
        block_changed(m.dialog, m.value);
        // The second field is handled only when it differs, as the first call has already covered
        // it otherwise.
        if (m.value2 != m.value) block_changed(m.dialog, m.value2);
      }
    }
    // The handlers can leave one of the pages selected, so the main dialog is selected again
    // before the next message. After the exit button this is not needed.
    if (open) pull_kit::WDialogSelect(Dlg);
  }
  pull_kit::WMessageEnable(pull_kit::Field_Changed, 0);
  pull_kit::WDialogUnload(Dlg);
}

}  // namespace scribon
