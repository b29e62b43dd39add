#include "graviel2006/graphics/reflection_generator.h"
#include "graviel2006/text_helpers.h"

#include <climits>
#include <cmath>
#include <new>

#include "graviel2006/graphics/plot.h"
#include "graviel2006/startup/menu_states.h"
#include "graviel2006/startup/program_state.h"
#include "graviel2006/startup/boxes.h"
#include "math/ksx_math_general.h"
#include "platform/core/events.h"
#include "platform/core/resources.h"
#include "platform/pull_kit/pull_kit.h"
#include "reflections/ksx_reflections_utilities.h"
#include "symmetry/ksx_crystal_metrics.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "graviel2006/job/graviel2006_job.h"

namespace graviel2006 {
namespace {

namespace pk = pull_kit;
namespace RU = KSX_Reflections_Utilities;
namespace CS = KSX_Crystallographic_Symmetry;

constexpr double Pi = 3.14159265358979323846;
constexpr int Dark_Green = 256 * 128;


// Window 156 per cell parameter a, b, c, alpha, beta, gamma.
constexpr std::array<int, 6> Edit = {1423, 1425, 1427, 1429, 1432, 1433};
constexpr std::array<int, 6> Bar = {1426, 1428, 1430, 1431, 1434, 1436};
constexpr std::array<int, 6> Fine = {1507, 1508, 1510, 1509, 1511, 1512};
constexpr std::array<int, 6> Left = {1513, 1514, 1516, 1515, 1518, 1517};
constexpr std::array<int, 6> Right = {1524, 1523, 1522, 1521, 1520, 1519};

// The free parameters of a crystal system; nothing for an unknown text.
std::array<bool, 6> free_parameters(const std::string& system) {
  if (system == "Triclinic") return {true, true, true, true, true, true};
  if (system == "Monoclinic") return {true, true, true, false, true, false};
  if (system == "Orthorhombic") return {true, true, true, false, false, false};
  if (system == "Tetragonal" || system == "Trigonal" || system == "Hexagonal") return {true, false, true, false, false, false};
  if (system == "Cubic") return {true, false, false, false, false, false};
  return {};
}

bool known_system(const std::string& system) {
  const auto f = free_parameters(system);
  return f[0];
}

// The fixed values of a system written into the cell.
void impose_system(std::array<double, 6>& c, const std::string& system) {
  if (system == "Monoclinic") c[3] = c[5] = 90;
  else if (system == "Orthorhombic") c[3] = c[4] = c[5] = 90;
  else if (system == "Tetragonal") c[1] = c[0], c[3] = c[4] = c[5] = 90;
  else if (system == "Trigonal" || system == "Hexagonal") c[1] = c[0], c[3] = c[4] = 90, c[5] = 120;
  else if (system == "Cubic") c[1] = c[2] = c[0], c[3] = c[4] = c[5] = 90;
}

double d_of_tof(double t, double dtt1, double dtt2) {
  const double w = std::sqrt(dtt1 * dtt1 + 4.0 * dtt2 * t);
  const double d = (w - dtt1) / (2.0 * dtt2);
  return d > 0 ? d : -(w + dtt1) / (2.0 * dtt2);
}

std::string range_text(double divisor, bool angle, bool plus) {
  const char* pct = divisor == 200 ? "50%" : angle ? "5%" : "1%";
  return std::string(plus ? "+" : "-") + pct;
}

// The generator's set-up; false, with the reason shown unless the user cancelled, when refused.
bool setup_accepted(Graviel2006_Job& G) {
  bool error = true;
  std::string message;
  HKLGen_Setup(G, error, message);
  if (error && trim(message) != "Cancelled") Show_Error_Box(trim(message));
  return !error;
}

}  // namespace

void HKLGen_Generate(Graviel2006_Job& G, bool& error, std::string& message) {
  error = true;
  message.clear();
  pk::WDialogSelect(156);
  const Diffraction_Pattern& p = Slot(G, 1).pattern;
  const double lambda = p.wavelength1, dtt1 = p.wavelength1, dtt2 = p.wavelength2;
  const double xlo = G.View.Limits.PlotXmin, xhi = G.View.Limits.PlotXmax;
  const std::string xs = trim_right(G.Store.xspace);
  double smin = 0, smax = 0;
  if (xs == "2theta") {
    smin = KSX_Math_General::sind_dp(xlo / 2.0) / lambda, smax = KSX_Math_General::sind_dp(xhi / 2.0) / lambda;
  } else if (xs == "TOF") {
    if (std::fabs(dtt2) <= 1e-20) smin = dtt1 / (2.0 * xhi), smax = dtt1 / (2.0 * xlo);
    else smin = 1.0 / (2.0 * d_of_tof(xhi, dtt1, dtt2)), smax = 1.0 / (2.0 * d_of_tof(xlo, dtt1, dtt2));
  } else if (xs == "d-space") {
    smin = 1.0 / (2.0 * xhi), smax = 1.0 / (2.0 * xlo);
  } else if (xs == "q-space") {
    smin = xlo / (4.0 * Pi), smax = xhi / (4.0 * Pi);
  } else if (xs == "s-space") {
    smin = xlo / 2.0, smax = xhi / 2.0;
  } else {
    message = "xspace not permited";
    return;
  }
  if (smin <= 0 && smax <= 0) {
    message = "Bad window limits";
    return;
  }
  if (smin <= 0.0001) smin = 0.0002;
  // A NaN product (an undefined constant) is refused too: the limits would be garbage.
  if (!(smin * smax >= 0.0001)) {
    message = "Error liminf*limsup < 0.0001";
    return;
  }
  const auto free = free_parameters(G.Reflection_Generator.GenCrystalSystem);
  if (known_system(G.Reflection_Generator.GenCrystalSystem)) {
    for (std::size_t i = 0; i < 6; ++i)
      if (free[i]) pk::WDialogGetReal(Edit[i], G.Reflection_Generator.GenCell[i]);
    impose_system(G.Reflection_Generator.GenCell, G.Reflection_Generator.GenCrystalSystem);
  }
  for (double v : G.Reflection_Generator.GenCell)
    if (!(v > 0)) {
      message = "Wrong cell parameters";
      return;
    }
  CS::SpaceGroup_Type group;
  // The program's default or the symbol of a group built when it was typed: it cannot fail.
  CS::Set_SpaceGroup(trim(G.Reflection_Generator.GenSpaceGroup), group);
  G.Reflection_Generator.GenCrystalSystem = trim(cut(group.Crystal_System, 12));
  RU::Cell_Type cell;
  KSX_Crystal_Metrics::set_crystal_cell({G.Reflection_Generator.GenCell[0], G.Reflection_Generator.GenCell[1], G.Reflection_Generator.GenCell[2]}, {G.Reflection_Generator.GenCell[3], G.Reflection_Generator.GenCell[4], G.Reflection_Generator.GenCell[5]}, cell);
  // Positive angles may still close no cell (120 120 120 is flat, 130 130 130 none at all): the
  // library refuses it, and the estimate of the reflections and the marks from its volume and
  // metrics would be garbage (a plainly wrong result).
  if (KSX_Crystal_Metrics::Crys_Error) {
    message = "Wrong cell parameters";
    return;
  }
  const int n = RU::get_maxnumref(smax + 0.2, cell.cell_volume, std::nullopt, group.Multiplicity);
  // An estimate at INT_MAX, the most the library's reflection count holds, means more reflections
  // than the generation can count (a tiny lower x limit in d-space or time of flight, or a tiny
  // wavelength): its list alone would take some 50 GB, whose allocation fails and ends the
  // program, and the scan of the index box grows without end as the limit shrinks. The window is
  // refused like the others, before the marks are touched.
  if (n >= INT_MAX) {
    message = "Too many reflections in the window";
    return;
  }
  std::vector<RU::Refl_Short_Type> list;
  int m = 0;
  // Below INT_MAX the list of a low-symmetry group may still need tens of GB (2 records per
  // lattice point in P 1): an allocation that fails would end the program. Such a window is
  // refused too, and the marks stay (the assignment keeps them when it cannot allocate).
  try {
    list.resize(static_cast<std::size_t>(std::max(n, 0)));
    RU::hkl_uni_reflect(cell, group, true, smin, smax, "s", m, list);
    m = std::min<int>(m, static_cast<int>(list.size()));
    G.Reflection_Generator.GenRefl.assign(static_cast<std::size_t>(std::max(m, 0)), GenReflType{});
  } catch (const std::bad_alloc&) {
    message = "Too many reflections in the window";
    return;
  }
  G.Reflection_Generator.NGenRefl = std::max(m, 0);
  const int np = std::min<int>(p.npts, static_cast<int>(std::min(p.x.size(), p.y.size())));
  for (int i = 0; i < G.Reflection_Generator.NGenRefl; ++i) {
    GenReflType& g = G.Reflection_Generator.GenRefl[static_cast<std::size_t>(i)];
    const RU::Refl_Short_Type& r = list[static_cast<std::size_t>(i)];
    for (int h : r.hkl) g.label += " " + std::to_string(h);
    const double s = r.stl;
    if (xs == "2theta") g.x = std::asin(lambda * s) * 114.59155902616465;  // 2 arcsin in degrees
    else if (xs == "TOF") g.x = dtt1 / (2.0 * s) + dtt2 / (4.0 * s * s);
    else if (xs == "d-space") g.x = 1.0 / (2.0 * s);
    else if (xs == "q-space") g.x = 4.0 * Pi * s;
    else g.x = 2.0 * s;
    // Profile 1 without points gives the marks no height.
    if (np > 0) {
      const int k = KSX_Math_General::locate_r(p.x, np, g.x);
      g.y = p.y[static_cast<std::size_t>(std::clamp(k, 1, np) - 1)];
    }
  }
  error = false;
}

void Draw_Generated_Reflections(Graviel2006_Job& G, double xmin, double xmax, double ymin, double ymax, double x0, double x1, double y0,
                                double y1) {
  // A window of no width or height (one point, a flat profile) would divide every mark's position
  // by zero and draw it at NaN: no marks then.
  if (G.Reflection_Generator.NGenRefl <= 0 || !(xmax > xmin) || !(ymax > ymin)) return;
  pk::IGrColour(Dark_Green);
  for (const GenReflType& g : G.Reflection_Generator.GenRefl) {
    if (g.x < xmin || g.x > xmax) continue;
    const double px = x0 + (g.x - xmin) / (xmax - xmin) * (x1 - x0);
    const double py = std::clamp(y0 + (g.y - ymin) / (ymax - ymin) * (y1 - y0), y0, y1);
    pk::IGrMoveTo(px, y0);
    pk::IGrLineTo(px, py);
  }
}

void HKLGen_Setup(Graviel2006_Job& G, bool& error, std::string& message) {
  error = true;
  const std::string xs = trim_right(G.Store.xspace);
  pk::WDialogLoad(157);
  pk::WDialogSelect(157);
  pk::WDialogPutString(1424, trim_right(G.Reflection_Generator.GenSpaceGroup));
  const Diffraction_Pattern& p = Slot(G, 1).pattern;
  auto state = [](std::initializer_list<int> fields, int s) {
    for (int f : fields) pk::WDialogFieldState(f, s);
  };
  if (xs == "2theta") {
    state({1020, 1421}, platform::Field_Enabled);
    pk::WDialogPutRadioButton(1020);
    pk::WDialogPutReal(1421, p.wavelength1);
    state({1021, 1422, 1435}, platform::Field_Disabled);
  } else if (xs == "TOF") {
    state({1020, 1421}, platform::Field_Disabled);
    state({1021, 1422, 1435}, platform::Field_Enabled);
    pk::WDialogPutRadioButton(1021);
    pk::WDialogPutReal(1422, p.wavelength1);
    pk::WDialogPutReal(1435, p.wavelength2);
  } else if (xs == "d-space" || xs == "q-space" || xs == "s-space") {
    state({1020, 1021, 1421, 1422, 1435}, platform::Field_Disabled);
    const std::string v = trim_right(p.scat_var);
    if (v == "2theta") pk::WDialogPutReal(1421, p.wavelength1);
    if (v == "TOF") pk::WDialogPutReal(1422, p.wavelength1), pk::WDialogPutReal(1435, p.wavelength2);
  } else {
    message = "xspace not permitted for this operation";
    pk::WDialogUnload(157);
    return;
  }
  pk::WDialogShow(-1, -1, 0, pk::Modal);
  if (pk::WInfoDialog(pk::Exit_Button) != 1) {
    message = "Cancelled";
    pk::WDialogUnload(157);
    return;
  }
  std::string symbol;
  pk::WDialogGetString(1424, symbol);
  if (xs == "2theta") {
    double w = 0;
    pk::WDialogGetReal(1421, w);
    if (!(w > 0)) {
      message = "Bad wavelength";
      pk::WDialogUnload(157);
      return;
    }
    Slot(G, 1).pattern.wavelength1 = w;
  } else if (xs == "TOF") {
    double d1 = 0, d2 = 0;
    pk::WDialogGetReal(1422, d1);
    pk::WDialogGetReal(1435, d2);
    if (std::fabs(d2) <= 1e-20 && d1 <= 0) {
      message = "Error: if dtt2=0 then dtt1 must be > 0";
      pk::WDialogUnload(157);
      return;
    }
    Slot(G, 1).pattern.wavelength1 = d1, Slot(G, 1).pattern.wavelength2 = d2;
  }
  pk::WDialogUnload(157);
  if (trim(symbol).empty()) {
    message = "Empty SPGR field";
    return;
  }
  CS::SpaceGroup_Type group;
  CS::Set_SpaceGroup(trim(cut(symbol, 30)), group);
  G.Reflection_Generator.GenCrystalSystem = trim(cut(group.Crystal_System, 12));
  if (CS::Symm_Error || !known_system(G.Reflection_Generator.GenCrystalSystem)) {
    message = "Bad SPGR, unknow CrystalSys";
    return;
  }
  // A group typed by its Hall symbol may have no Hermann-Mauguin symbol in the library, which
  // writes "unknown": stored, every generation would set up no group from it and end with no
  // marks and no word, as if the cell had no reflections. The typed symbol builds the group again.
  const std::string library_symbol = trim(cut(group.HM_Symbol, 20));
  G.Reflection_Generator.GenSpaceGroup = library_symbol == "unknown" ? trim_right(cut(symbol, 30)) : library_symbol;
  error = false;
}

void HKLGen_Init_Ranges(Graviel2006_Job& G) {
  pk::WDialogSelect(156);
  for (std::size_t i = 0; i < 6; ++i) {
    pk::WDialogPutString(Left[i], "-50%");
    pk::WDialogPutString(Right[i], "+50%");
    pk::WDialogPutCheckBox(Fine[i], 0);
    G.Reflection_Generator.GenCellDivisor[i] = 200;
  }
}

void HKLGen_Idle_State(Graviel2006_Job& G) {
  pk::WDialogSelect(156);
  pk::WDialogFieldState(1437, platform::Field_Enabled);
  pk::WDialogFieldState(1441, platform::Field_Enabled);
  pk::WDialogFieldState(1438, platform::Field_Disabled);
  pk::WDialogPutString(1439, trim_right(G.Reflection_Generator.GenSpaceGroup));
  pk::WDialogPutString(1440, trim_right(G.Reflection_Generator.GenCrystalSystem));
  for (std::size_t i = 0; i < 6; ++i) {
    pk::WDialogFieldState(Bar[i], platform::Field_Disabled);
    pk::WDialogFieldState(Fine[i], platform::Field_Read_Only);
  }
  if (!known_system(G.Reflection_Generator.GenCrystalSystem)) return;
  impose_system(G.Reflection_Generator.GenCell, G.Reflection_Generator.GenCrystalSystem);
  const auto free = free_parameters(G.Reflection_Generator.GenCrystalSystem);
  for (std::size_t i = 0; i < 6; ++i)
    pk::WDialogFieldState(Edit[i], free[i] ? platform::Field_Enabled : platform::Field_Read_Only);
}

void HKLGen_Show_Cell(Graviel2006_Job& G) {
  pk::WDialogSelect(156);
  for (std::size_t i = 0; i < 6; ++i) pk::WDialogPutReal(Edit[i], G.Reflection_Generator.GenCell[i]);
}

void HKL_Gen_Dialog(Graviel2006_Job& G, int type, int value, int field, int current_field) {
  pk::WDialogSelect(156);
  if (type == platform::Event_Close_Request) type = platform::Event_Push_Button, value = 2;
  if (type == platform::Event_Push_Button) {
    switch (value) {
      case 1437: {
        bool error = true;
        HKLGen_Generate(G, error, G.Reflection_Generator.GenMessage);
        if (error) {
          Show_Error_Box(trim(G.Reflection_Generator.GenMessage));
          return;
        }
        pk::WMessageEnable(platform::Event_Field_Changed, 1);
        Plot_Redraw(G);
        pk::WDialogSelect(156);
        G.Reflection_Generator.GenCellBase = G.Reflection_Generator.GenCell;
        const auto free = free_parameters(G.Reflection_Generator.GenCrystalSystem);
        for (std::size_t i = 0; i < 6; ++i) {
          pk::WDialogPutTrackBar(Bar[i], 0);
          pk::WDialogFieldState(Bar[i], free[i] ? platform::Field_Enabled : platform::Field_Read_Only);
          pk::WDialogFieldState(Fine[i], free[i] ? platform::Field_Enabled : platform::Field_Read_Only);
          pk::WDialogFieldState(Edit[i], platform::Field_Read_Only);
        }
        pk::WDialogFieldState(1437, platform::Field_Disabled);
        pk::WDialogFieldState(1441, platform::Field_Disabled);
        pk::WDialogFieldState(1438, platform::Field_Enabled);
        HKLGen_Show_Cell(G);
        return;
      }
      case 1438:
        HKLGen_Idle_State(G);
        HKLGen_Show_Cell(G);
        pk::WMessageEnable(platform::Event_Field_Changed, 0);
        Plot_Redraw(G);
        return;
      case 1441: {
        if (!setup_accepted(G)) return;
        HKLGen_Idle_State(G);
        HKLGen_Show_Cell(G);
        return;
      }
      case 2: {
        pk::WDialogUnload(156);
        G.Reflection_Generator.HKLGenShown = false;
        int zero = 0;
        Set_MoveMode_Menus(G, zero);
        Set_Menus_Single(G);
        Plot_Redraw(G);
        return;
      }
      default: return;
    }
  }
  if (type != platform::Event_Field_Changed || field != current_field) return;
  const auto free = free_parameters(G.Reflection_Generator.GenCrystalSystem);
  for (std::size_t i = 0; i < 6; ++i) {
    if (field == Bar[i]) {
      int t = 0;
      pk::WDialogGetTrackBar(Bar[i], t);
      if (free[i]) {
        const double v = G.Reflection_Generator.GenCellBase[i] * (1.0 + t / G.Reflection_Generator.GenCellDivisor[i]);
        G.Reflection_Generator.GenCell[i] = v;
        pk::WDialogPutReal(Edit[i], v);
        // a carries b along (and c in the cubic system), values and bars.
        std::vector<std::size_t> with;
        if (i == 0 && (G.Reflection_Generator.GenCrystalSystem == "Tetragonal" || G.Reflection_Generator.GenCrystalSystem == "Trigonal" || G.Reflection_Generator.GenCrystalSystem == "Hexagonal"))
          with = {1};
        if (i == 0 && G.Reflection_Generator.GenCrystalSystem == "Cubic") with = {1, 2};
        for (std::size_t j : with) {
          G.Reflection_Generator.GenCell[j] = v;
          pk::WDialogPutReal(Edit[j], v);
          pk::WDialogPutTrackBar(Bar[j], t);
        }
      }
      bool error = true;
      std::string message;
      HKLGen_Generate(G, error, message);
      Plot_Redraw(G);
      return;
    }
    if (field == Fine[i]) {
      int on = 0;
      pk::WDialogGetCheckBox(Fine[i], on);
      G.Reflection_Generator.GenCellBase[i] = G.Reflection_Generator.GenCell[i];
      pk::WDialogPutTrackBar(Bar[i], 0);
      const bool angle = i >= 3;
      G.Reflection_Generator.GenCellDivisor[i] = on ? (angle ? 2000 : 10000) : 200;
      pk::WDialogPutString(Left[i], range_text(G.Reflection_Generator.GenCellDivisor[i], angle, false));
      pk::WDialogPutString(Right[i], range_text(G.Reflection_Generator.GenCellDivisor[i], angle, true));
      return;
    }
  }
}

void HKLGen_Command(Graviel2006_Job& G) {
  if (!setup_accepted(G)) return;
  if (G.Reflection_Generator.HKLGenShown) return;
  G.Reflection_Generator.NGenRefl = 0;
  G.Reflection_Generator.GenRefl.clear();
  int four = 4;
  Set_MoveMode_Menus(G, four);
  pk::WDialogLoad(156);
  HKLGen_Init_Ranges(G);
  HKLGen_Idle_State(G);
  HKLGen_Show_Cell(G);
  pk::WDialogSelect(156);
  pk::WDialogShow(-1, -1, 0, pk::Modeless);
  G.Reflection_Generator.HKLGenShown = true;
}

}  // namespace graviel2006
