// What the profile routines of the points keep from one call to the next. A block of the
// refinement job: a fresh job starts with all of it empty, as a fresh process did.
#pragma once

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

#include "tavrel/model/profile_state_types.h"

namespace tavrel::job {

struct Profile_State {
  // ---- tavrel/cycle/profile_cw.cpp ----
  std::vector<Ring_Row> ring_rows;
  // Changes of each slot's row (Store_Ring_Row), for the constants kept per slot.
  std::vector<unsigned> slot_stamps;
  std::vector<profile_cw::Class_Table> class_tables;  // (phase - 1) + NPHT (pattern - 1)
  // Changes whenever a class table may have changed (the split rows follow it).
  unsigned class_version = 1;
  // Last Pearson VII exponent normalised per phase and pattern (the constants are kept).
  std::vector<double> pearson_m;
  std::vector<profile_cw::Slot_Angles> slot_angle_cache;  // by overlap slot
  profile_cw::Normal_Block normal_block;
  // (pattern - 1) (MaxREFLX + 1) + k, grown to the patterns of the run as they come.
  std::vector<profile_cw::Axial_Refl> axial_refls;
  unsigned long axial_points_taken = 0;  // points at which the profile of a window was taken
  // The points that axial_refls holds, and the windows taken in the order they were taken
  // (index into axial_refls, its taking, the pass): a window that the points have left is
  // released while the values kept pass their bound (Axial_Points_Bound).
  std::size_t axial_points_kept = 0, axial_points_bound = 0;
  std::size_t passing_points_kept = 0;  // the points of the windows without the quadrature
  unsigned long axial_taken = 0;
  struct Axial_Taking {
    std::size_t u;
    unsigned long taken;
    unsigned pass;
  };
  std::deque<Axial_Taking> axial_takings;
  // The windows without the quadrature (beyond AsyLim), in the order they were taken: kept
  // only while the points are in them, within the same bound.
  std::deque<Axial_Taking> passing_takings;
  std::vector<double> axial_scratch;  // a window's values and derivatives as they are taken
  // The values of a window taken without keeping it, a few points ahead of the point at a
  // time (by overlap slot, so at most MaxOVERL of them): the quadrature's geometry is then
  // built once for those points rather than at each of them.
  struct Axial_Chunk {
    std::size_t u = 0;        // the window's index into axial_refls
    unsigned long taken = 0;  // and its taking (0 for none)
    int first = 0;
    // Each point's abscissa beside its values, so that a point reads one place.
    struct Point {
      double x = 0.0;
      profile_cw::Axial_Values v;
    };
    std::vector<Point> points;
  };
  std::vector<Axial_Chunk> axial_chunks;
  std::vector<double> axial_chunk_x;  // a chunk's points and values as they are taken
  std::vector<profile_cw::Axial_Values> axial_chunk_v;
  std::vector<profile_cw::Refl_Consts> refl_consts;  // by overlap slot
  // The window of a TCH pseudo-Voigt with axial divergence (code 7) in the ring in double
  // precision: its values (those kept for the window, or taken without keeping them) and its
  // Lorentzian, strain, S_L and D_L class factors.
  std::vector<double> ring_axial_x;
  std::vector<profile_cw::Axial_Values> ring_axial_v;
  std::vector<double> ring_lor, ring_strain, ring_lorstr, ring_px, ring_sl, ring_dl;
  bool pass_open = false;
  unsigned pass_number = 1;
  profile_cw::Window_Pass window_pass;

  // ---- tavrel/cycle/profile_modes.cpp ----
  // The last kernel results of reflections of the first wavelength, as a ring.
  std::vector<profile_cw::Twin_Factor> twin_factors;
  std::vector<int> twin_keys;  // their reflections' packed codes (0 for none), searched
  std::size_t twin_next = 0;
  std::vector<double> twin_before;  // DERIV before the kernel

  // ---- tavrel/cycle/profile_tof.cpp ----
  // The profile values of each reflection at the points of the last pass, (point, Omega) in
  // increasing point order, by pattern and reflection.
  std::vector<std::vector<std::vector<std::pair<int, double>>>> pass_values;
  // The non-zero derivatives of a point (numbers, values).
  std::vector<int> nz_store;
  std::vector<double> dz_store;

  // ---- tavrel/cycle/refl_tof.cpp ----
  std::vector<Tof_Ed_Row> tof_ed_rows;  // by overlap slot
  std::vector<unsigned char> class_work;  // the classes of a row being stored
};

}  // namespace tavrel::job
