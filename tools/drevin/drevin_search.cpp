// The search of drevin: satellites |H - k| of the parent reflections H for the special
// k-vectors and a grid of k, scored by the R-factor of the observed d*, and the report of the
// best candidates with the satellite indexing of the best one.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "text/file_units.h"
#include "text/fixed_format.h"
#include "tools/drevin/drevin.h"

namespace drevin {

namespace {

namespace fu = file_units;
using fixfmt::write;
using Vec3 = std::array<double, 3>;
constexpr int Con = fu::Stdout_Unit;
constexpr int Rep = Report_Unit;
// Room for the parent list. With a harmonic, the satellite array grows to twice this, 100000
// lengths.
constexpr int Max_Parents = 50000;
// Limit on the matches kept for one observation. Further matches are dropped in list order, not by
// closeness.
constexpr int Max_Hits = 24;

void put(int lun, const std::string& text) { fu::write_line(lun, text); }

constexpr double t3 = 0.33333, t6 = 0.66667;
// Trial vectors in fractions of the reciprocal cell, starting with k = 0, where the satellites are
// the parents themselves. Components 1 and 1.5 give something different from 0 and 0.5 only when
// centring has removed some parents. The search loop runs to 90 explicitly, so a change in the
// table's size must be made there and in the console message too.
const std::array<Vec3, 90> Special_K_Vectors = {{
    {0, 0, 0},         {.5, 0, 0},        {0, .5, 0},        {0, 0, .5},        {.5, .5, 0},
    {.5, 0, .5},       {0, .5, .5},       {.5, .5, .5},      {.25, 0, 0},       {0, .25, 0},
    {0, 0, .25},       {.25, .25, 0},     {.25, 0, .25},     {0, .25, .25},     {.25, .25, .25},
    {.5, .25, .25},    {.25, .5, .25},    {.25, .25, .5},    {.5, .5, .25},     {.25, .5, .5},
    {.5, .25, .5},     {.5, 0, .25},      {0, .5, .25},      {.5, .25, 0},      {0, .25, .5},
    {.25, 0, .5},      {.25, .5, 0},      {1.5, 0, 0},       {0, 1.5, 0},       {0, 0, 1.5},
    {1, 0, 0},         {0, 1, 0},         {0, 0, 1},         {t3, 0, 0},        {0, t3, 0},
    {0, 0, t3},        {t3, t3, 0},       {t3, 0, t3},       {0, t3, t3},       {t3, t3, t3},
    {t3, t6, 0},       {t6, t3, 0},       {t6, t6, 0},       {t6, 0, t6},       {0, t6, t6},
    {t6, t3, t6},      {t6, t6, t3},      {t3, t6, t6},      {.125, 0, 0},      {0, .125, 0},
    {0, 0, .125},      {.125, .125, 0},   {.125, 0, .125},   {0, .125, .125},   {.125, .125, .125},
    {.125, .25, 0},    {.125, 0, .25},    {0, .125, .25},    {.25, .125, 0},    {.25, 0, .125},
    {0, .25, .125},    {.25, .25, .125},  {.25, .125, .25},  {.125, .25, .25},  {.125, .25, .125},
    {.125, .125, .25}, {0, .5, .125},     {.5, 0, .125},     {.5, .125, 0},     {0, .125, .5},
    {.125, 0, .5},     {.125, .5, 0},     {.125, .5, .5},    {.5, .125, .5},    {.5, .5, .125},
    {.5, .125, .125},  {.125, .5, .125},  {.125, .125, .5},  {t3, .5, 0},       {t3, 0, .5},
    {0, t3, .5},       {.5, t3, 0},       {.5, 0, t3},       {0, .5, t3},       {.5, t3, .5},
    {.5, .5, t3},      {t3, .5, .5},      {t3, .5, t3},      {t3, t3, .5},      {.5, t3, t3},
}};

// One line of the ranked candidate list. The starting R of 30 marks an entry nobody has taken yet:
// it ranks behind real candidates below 30, and the printed list stops at it.
struct Solution {
  Vec3 k{};
  double R = 30.0;
  bool filled = false;
};

// Working data of one search. For each trial k the calls run in a fixed order: satellites fills S,
// index_all fills match from S, r_factor reads both, and insert may save both. S and match are
// overwritten by the next k, so whatever must outlive a trial is copied into the saved members.
struct Search_State {
  // Reciprocal metric.
  double g11 = 0, g22 = 0, g33 = 0, g12 = 0, g13 = 0, g23 = 0;
  // The integer hkl that pass the lattice rule. H and -H are both generated, so the lengths |H -
  // k| also cover |H + k|.
  std::vector<std::array<int, 3>> parents;
  std::vector<double> S;                        // satellite lengths
  std::vector<std::vector<int>> match;          // per observation, indices into S (1-based)
  // Copies of S and match for the entry at the head of best. The 1-based indices in saved_match
  // are meaningful only together with this saved_S.
  std::vector<double> saved_S;
  std::vector<std::vector<int>> saved_match;
  std::vector<Solution> best;
  // Equals the R of the first entry of best, starting at the same 30. A candidate with a larger R
  // cannot take the first place, however generous the R limit is.
  double Rbest = 30.0;
  // indexing counts the k that explain every observation; accepted counts those of them whose R is
  // also within R_Limit.
  long long indexing = 0, accepted = 0;
  // 1-based place in Special_K_Vectors, with 0 for none. It is kept apart from best because a grid
  // point may later take over the first entry.
  int best_special = 0;
  double best_special_R = 0.0;

  double length(double x, double y, double z) const {
    const double q = g11 * x * x + g22 * y * y + g33 * z * z + 2 * g12 * x * y +
                     2 * g13 * x * z + 2 * g23 * y * z;
    // Rounding can leave a tiny negative value for a vector of nearly zero length, which would
    // turn the root into NaN.
    return std::sqrt(std::max(q, 0.0));
  }

  // Fills S in the order that final_results decodes: first H - k for the parents, then, with a
  // nonzero harmonic n, H - n k for the same parents. With 100 parents, S[29] and S[129] both
  // belong to parent 30.
  void satellites(const Vec3& k, int harmonic) {
    const int nref = static_cast<int>(parents.size());
    S.resize(harmonic != 0 ? 2 * nref : nref);
    for (int j = 0; j < nref; ++j) {
      const auto& h = parents[j];
      S[j] = length(h[0] - k[0], h[1] - k[1], h[2] - k[2]);
      if (harmonic != 0)
        S[nref + j] = length(h[0] - harmonic * k[0], h[1] - harmonic * k[1], h[2] - harmonic * k[2]);
    }
  }

  // Records the satellites within the window of every observation; false at the first
  // observation without one.
  bool index_all(const Drevin_Input_Type& D) {
    // Empties the lists of the previous k. After a false return the later observations have empty
    // lists, so match may be used only when the result is true.
    match.assign(D.N, {});
    const int m = static_cast<int>(S.size());
    for (int i = 0; i < D.N; ++i) {
      auto& c = match[i];
      for (int j = 0; j < m; ++j)
        if (std::fabs(S[j] - D.Obs.Dstar[i]) <= D.Obs.Error[i]) {
          // The first hits in the order of S are kept, so satellites of k itself come before those
          // of the harmonic.
          if (static_cast<int>(c.size()) == Max_Hits) break;
          c.push_back(j + 1);
        }
      // One unexplained observation rules out this k, and stopping here saves the remaining
      // comparisons, which matters on a large grid.
      if (c.empty()) return false;
    }
    return true;
  }

  // Adds up, over the observations, the relative deviation of the closest matched satellite, in
  // percent. It is a sum and not a mean: two observations off by 1% and 2% give 3. Call it only
  // after index_all has returned true, since an empty list would leave the 1.0e30 start value in
  // the sum.
  double r_factor(const Drevin_Input_Type& D) const {
    double r = 0.0;
    for (int i = 0; i < D.N; ++i) {
      double best_term = 1.0e30;
      for (int j : match[i])
        best_term = std::min(best_term, std::fabs(D.Obs.Dstar[i] - S[j - 1]) / D.Obs.Dstar[i]);
      r += best_term;
    }
    return 100.0 * r;
  }

  // Entry 1 when first (and the match data saved with it), else the first later entry whose R
  // exceeds R.
  void insert(const Vec3& k, double R, bool first) {
    const int nsol = static_cast<int>(best.size());
    if (first) {
      Rbest = R;
      // Runs from the end so that no entry is overwritten before it has been moved; the last one
      // drops out. A list of 2, 5, 30 that receives 1 becomes 1, 2, 5.
      for (int p = nsol - 1; p >= 1; --p) best[p] = best[p - 1];
      best[0] = {k, R, true};
      saved_match = match;
      saved_S = S;
      return;
    }
    // The head of the list is left alone because the caller has already compared R with Rbest. A
    // list of 2, 5, 30 that receives 3 becomes 2, 3, 5. An equal R goes behind the existing one,
    // and a candidate worse than all entries is dropped.
    for (int p = 1; p < nsol; ++p)
      if (best[p].R > R) {
        for (int q = nsol - 1; q > p; --q) best[q] = best[q - 1];
        best[p] = {k, R, true};
        return;
      }
  }
};

std::string kvec(const Vec3& k, const char* fmt) { return write(fmt, k); }

// Writes the ranked list to console and report, then the satellite table of the first entry to the
// report alone. It relies on best being in ascending R, which insert maintains.
void final_results(const Drevin_Input_Type& D, Search_State& st) {
  if (st.accepted == 0) {
    const std::string l =
        write("(A,F12.4)", " => No solution found within the given tolerance: Error <", D.Tol);
    put(Con, l);
    put(Rep, l);
    return;
  }
  for (int u : {Con, Rep}) {
    put(u, "");
    put(u, write("(A,I2,A,I2,A)", " => List of the best ", D.Nsol, " solutions for ", D.N,
                 " satellites"));
  }
  for (int u : {Con, Rep}) {
    put(u, "");
    put(u, "       Kx          Ky          Kz         R-factor ");
  }
  // Entry 1 is kept for the listing of satellites below even when NSOL asks none to be listed.
  for (int i = 0; i < std::min(D.Nsol, static_cast<int>(st.best.size())); ++i) {
    const Solution& s = st.best[static_cast<std::size_t>(i)];
    // Unused entries still hold 30, so the list ends at the first of them. A real candidate above
    // 29 is left out as well.
    if (s.R > 29.0) break;
    const std::string l = write("(3F12.6,F14.6)", s.k, s.R);
    put(Con, l);
    put(Rep, l);
  }
  if (st.best_special > 0) {
    for (int u : {Con, Rep}) {
      put(u, "");
      put(u, " => A probable solution is the special kvector ks =(" +
                 kvec(Special_K_Vectors[st.best_special - 1], "(3F8.4)") + ")");
      put(u, write("(A,F12.4)", " => The corresponding R-factor is: ", st.best_special_R));
      put(u, "");
    }
  }
  const Vec3 k1 = st.best[0].k;
  put(Rep, "");
  put(Rep, " => List of satellites (hkl)+(Kx,Ky,Kz) for the best solution:");
  put(Rep, "");
  put(Rep, write("(4X,A,F7.4,4X,A,F7.4,4X,A,F7.4)", "       Kx=", k1[0], "Ky=", k1[1], "Kz=", k1[2]));
  put(Rep, "");
  if (D.Cw_Mode) {
    put(Rep, "     H  K  L   n     D*(cal)     D*(obs)    2Th(cal)    2Th(obs)  2Th(obs-cal) ");
    put(Rep, "     " + std::string(73, '-') + " ");
  } else {
    put(Rep, "     H  K  L   n      D*(cal)     D*(obs)     TOF(cal)      TOF(obs)  TOF(obs-cal) ");
    put(Rep, "     " + std::string(77, '-') + " ");
  }
  const int nref = static_cast<int>(st.parents.size());
  // The match data exist only if some candidate took the first entry. When the accepted ones all
  // had an R above the starting 30, nothing was saved and the table stays empty.
  if (static_cast<int>(st.saved_match.size()) == D.N) {
    for (int i = 0; i < D.N; ++i) {
      // The satellite recorded last for the observation.
      const int j = st.saved_match[i].back();
      // Indices above nref lie in the harmonic half of S. With 100 parents, j = 130 means harmonic
      // order and parent 30, stored at index 29.
      const int order = j <= nref ? 1 : D.Harmonic;
      const auto& h = st.parents[(j <= nref ? j : j - nref) - 1];
      const double s = st.saved_S[j - 1];
      const double obs = D.Obs.Position[i];
      if (D.Cw_Mode) {
        // The factor is 2 * 180 / pi, so the result is 2 theta in degrees from sin(theta) = lambda
        // * d* / 2. With lambda = 2 and s = 0.5 the arcsine is 30 degrees and cal is 60.
        const double cal = std::asin(D.Lambda * s / 2.0) * 114.59156;
        put(Rep, write("(3X,3I3,I4,5(4X,F8.4))", h, order, s, D.Obs.Dstar[i], cal, obs, obs - cal));
      } else {
        // Since s is 1/d, dividing by it is the same as Dtt1 * d: Dtt1 = 5000 and s = 0.5 give
        // 10000.
        const double cal = D.Dtt1 / s;
        put(Rep, write("(3X,3I3,I4,4X,F8.4,4X,F8.4,3(2X,F12.3))", h, order, s, D.Obs.Dstar[i], cal,
                       obs, obs - cal));
      }
    }
  }
  put(Rep, "");
  put(Rep, write("(A,F8.4,A)", " =>  Best R-factor:", st.Rbest, " %  for propagation vector: "));
  put(Rep, "                                   k  = (" + kvec(k1, "(3F8.4)") + ") ");
  if (D.Harmonic != 0) {
    const Vec3 kn = {D.Harmonic * k1[0], D.Harmonic * k1[1], D.Harmonic * k1[2]};
    put(Rep, write("(A,I2,A)", "     and its harmonic of order ", D.Harmonic, ", kn = (") +
                 kvec(kn, "(3F8.4)") + ") ");
  }
}

}  // namespace

// Tests the special vectors first and then, unless K_Commensurate is set, each point of the k
// grid, and reports the result. The report unit must already be open. There must be at least one
// observation, and Dstar must be in ascending order, because its last value is used as the
// largest.
void Search_K_Vectors(const Drevin_Input_Type& D) {
  Search_State st;
  // Reciprocal metric of the cell.
  constexpr double rad = 0.017453292;
  const double a = D.Cell[0], b = D.Cell[1], c = D.Cell[2];
  const double ca = std::cos(D.Cell[3] * rad), cb = std::cos(D.Cell[4] * rad),
               cg = std::cos(D.Cell[5] * rad);
  const double sa = std::sin(D.Cell[3] * rad), sb = std::sin(D.Cell[4] * rad),
               sg = std::sin(D.Cell[5] * rad);
  // Square of the cell volume divided by (abc) squared. It is 1 for three right angles, where g11
  // becomes 1 / (a * a) and the mixed terms vanish.
  const double G = 1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg;
  // Angles that cannot form a cell make G negative; the clamp keeps the root real.
  const double V = a * b * c * std::sqrt(std::max(G, 0.0));
  st.g11 = (1 - ca * ca) / (a * a * G);
  st.g22 = (1 - cb * cb) / (b * b * G);
  st.g33 = (1 - cg * cg) / (c * c * G);
  st.g12 = (ca * cb - cg) / (a * b * G);
  st.g13 = (ca * cg - cb) / (a * c * G);
  st.g23 = (cb * cg - ca) / (b * c * G);

  // Index bounds from the largest observed d*.
  const double smax = D.Obs.Dstar[D.N - 1];
  // Sines of the reciprocal angles, obtained from their cosines. The absolute value keeps the root
  // real when rounding pushes a squared cosine slightly above 1.
  const double sgs = std::sqrt(std::fabs(1 - std::pow((ca * cb - cg) / (sa * sb), 2)));
  const double sbs = std::sqrt(std::fabs(1 - std::pow((ca * cg - cb) / (sa * sg), 2)));
  const double sas = std::sqrt(std::fabs(1 - std::pow((cb * cg - ca) / (sb * sg), 2)));
  const double u = b * c * sg / V, v = a * c * sb / V, w = a * b * sa / V;
  // Bounds beyond the parent room (a degenerate cell) are cut to what the room can hold.
  auto bound = [](double x, double y) {
    const double m = std::max(x, y);
    // Infinity and NaN cannot be converted to int, so they become 0 and only the widening remains.
    return std::isfinite(m) ? static_cast<int>(std::min(m, 1000.0)) : 0;
  };
  // A satellite H - n k within smax may belong to a parent H beyond smax: the bounds are
  // widened by the largest component of n k that is tried (special vectors and the box).
  const double n_k = std::max(1, std::abs(D.Harmonic));
  // For lattice code 1 the special loop skips vectors with a component above 0.51, so 0.5 is the
  // largest one tried; the other codes use the table up to 1.5.
  const double special_max = D.Lattice_Code == 1 ? 0.5 : 1.5;
  auto widen = [&](int axis) {
    const double m = std::max({special_max, std::fabs(D.K_Range[2 * axis]), std::fabs(D.K_Range[2 * axis + 1]) * n_k});
    return static_cast<int>(std::ceil(std::min(m, 1000.0)));
  };
  // In a right-angled cell u is 1 / a, so a = 10 and smax = 0.35 give 3.5, cut to 3. A widening of
  // 2 then makes hmax 5.
  const int hmax = bound(sgs * smax / u, sbs * smax / u) + widen(0);
  const int kmax = bound(sgs * smax / v, sas * smax / v) + widen(1);
  const int lmax = bound(sbs * smax / w, sas * smax / w) + widen(2);
  put(Rep, "");
  put(Rep, write("(A,3I3)", " => Calculated H,K,L(MAX) =", hmax, kmax, lmax));

  // Centring rule for the parents; codes without a case, 1 among them, keep all hkl. The remainder
  // of a negative sum may be negative in C++, which does no harm as it is only compared with 0.
  // Under code 2, (1,0,1) passes and (1,0,0) does not.
  auto allowed = [&](int h, int k, int l) {
    switch (D.Lattice_Code) {
      case 2: return (-h + k + l) % 3 == 0;
      case 3: return (h + k) % 2 == 0 && (k + l) % 2 == 0;
      case 4: return (h + k + l) % 2 == 0;
      case 5: return (h + k) % 2 == 0;
      case 6: return (k + l) % 2 == 0;
      case 7: return (h + l) % 2 == 0;
      default: return true;
    }
  };
  // The size is tested in all three loops so that a full list ends them all. As h rises from
  // -hmax, a list that is cut short lacks the parents with the largest h.
  for (int h = -hmax; h <= hmax && static_cast<int>(st.parents.size()) < Max_Parents; ++h)
    for (int k = -kmax; k <= kmax && static_cast<int>(st.parents.size()) < Max_Parents; ++k)
      for (int l = -lmax; l <= lmax && static_cast<int>(st.parents.size()) < Max_Parents; ++l)
        if (allowed(h, k, l)) st.parents.push_back({h, k, l});
  const int nref = static_cast<int>(st.parents.size());
  put(Rep, write("(A,I8)", " => Total number of generated parent reflections: ", nref));

  // At least one entry is needed even for NSOL = 0, because insert writes to the first entry
  // without a check and final_results reads it.
  st.best.assign(std::max(D.Nsol, 1), Solution{});
  const auto& kr = D.K_Range;
  // The number of steps along the axis, not of points: 50 steps give 51 values. Zero means a
  // single value, used for an empty or reversed range and for no divisions.
  const int nx = (kr[1] - kr[0] < 1.0e-6 || D.K_Div[0] == 0) ? 0 : D.K_Div[0];
  const int ny = (kr[3] - kr[2] < 1.0e-6 || D.K_Div[1] == 0) ? 0 : D.K_Div[1];
  const int nz = (kr[5] - kr[4] < 1.0e-6 || D.K_Div[2] == 0) ? 0 : D.K_Div[2];
  // Widened before multiplying, since the product of three int counts can exceed the range of int.
  const long long npoints = (static_cast<long long>(nx) + 1) * (static_cast<long long>(ny) + 1) *
                            (static_cast<long long>(nz) + 1);
  put(Con, " => Testing 90 internal k-vectors");

  for (int s = 1; s <= 90; ++s) {
    const Vec3& k = Special_K_Vectors[s - 1];
    // With all integer hkl present, 1 and 1.5 only repeat 0 and 0.5. The cut also removes the
    // vectors containing 0.66667.
    if (D.Lattice_Code == 1 && (k[0] > 0.51 || k[1] > 0.51 || k[2] > 0.51)) continue;
    // The harmonic is left out here, so for a special vector S holds one length per parent.
    st.satellites(k, 0);
    if (!st.index_all(D)) continue;
    const double R = st.r_factor(D);
    ++st.indexing;
    put(Con, write("(A,I8,A,3F7.4,A,F8.4)", "     Solution:", st.indexing, " k =(", k, ")  R-F: ", R));
    if (R <= D.R_Limit) {
      put(Rep, write("(A,I8,A,3F7.4,A,F8.4)", "     Solution: ", st.indexing, "   k =(", k,
                     ")    R-Factor: ", R));
      ++st.accepted;
      if (R <= st.Rbest) st.best_special = s, st.best_special_R = R;
      st.insert(k, R, R < st.Rbest);
    }
  }

  // Without the grid there is nothing left to try, so the search returns before final_results; the
  // caller still adds the CPU times and closes the report.
  if (st.indexing == 0 && D.K_Commensurate) {
    for (int un : {Con, Rep}) {
      put(un, " => No solutions found! for commensurate special k-vectors");
      put(un, "    Remove the keyword K_COMMENSURATE in the input file and give k_range & k_ndiv!");
    }
    return;
  }
  // Tests indexing and not accepted, so the message also appears when the vectors found were all
  // above the R limit.
  if (st.indexing > 0) {
    put(Con, " => Special k-vector solutions found! ");
    put(Rep, " => Special k-vector solutions found! ");
    if (!D.K_Commensurate) {
      put(Rep, "    Try these solutions before others with better R-factors!");
      put(Con, "    Try these solutions before others with better R-factors!");
    }
  }
  if (!D.K_Commensurate) {
    put(Con, " => End special k-vectors test ... continuing with general k-vectors");
    const std::string count = write("(A,I12)", " =>  Total number of points in the grid :", npoints);
    put(Con, count);
    put(Rep, "");
    put(Rep, count);
    put(Rep, "");
    const char* names[] = {"I from", "J from", "K from"};
    const char* ranges[] = {"  for (Kxmin, Kxmax) = (", "  for (Kymin, Kymax) = (",
                            "  for (Kzmin, Kzmax) = ("};
    const int n3[] = {nx, ny, nz};
    for (int axis = 0; axis < 3; ++axis)
      put(Rep, write("(5X,A,I5,A,I9,A,2F8.4,A)", names[axis], 0, " to", n3[axis], ranges[axis], kr[2 * axis],
                     kr[2 * axis + 1], ")"));
    put(Rep, "");

    long long visited = 0;
    int progress = 0;
    // Both ends of each range are visited. For a range of 0 to 0.5 in 50 divisions, i = 10 gives
    // 0.1 and i = 50 gives 0.5.
    for (long long i = 0; i <= nx; ++i)
      for (long long j = 0; j <= ny; ++j)
        for (long long m = 0; m <= nz; ++m) {
          // A direction of one value (empty range or no divisions) stays at its minimum.
          const Vec3 k = {nx ? (static_cast<double>(i) * (kr[1] - kr[0])) / D.K_Div[0] + kr[0] : kr[0],
                          ny ? (static_cast<double>(j) * (kr[3] - kr[2])) / D.K_Div[1] + kr[2] : kr[2],
                          nz ? (static_cast<double>(m) * (kr[5] - kr[4])) / D.K_Div[2] + kr[4] : kr[4]};
          // Counted before the rejection below, so the percentage shows the part of the grid
          // passed and not the share of solutions.
          ++visited;
          st.satellites(k, D.Harmonic);
          if (!st.index_all(D)) continue;
          const double R = st.r_factor(D);
          ++st.indexing;
          ++progress;
          const bool within = R <= D.R_Limit;
          const auto progress_line = [&] {
            put(Con, write("(F7.2,A,I8,A,3F7.4,A,F8.4,A,F8.4)",
                           static_cast<double>(visited) * 100.0 / static_cast<double>(npoints),
                           "%  S:", st.indexing, " k =(", k, ")  R-F: ", R, "   R-best:", st.Rbest));
          };
          const auto report_line = [&] {
            put(Rep, write("(A,I8,A,3F7.4,A,F8.4)", "  Solution: ", st.indexing, "   k =(", k,
                           ")    R-Factor: ", R));
          };
          bool accept = false;
          // The mode only decides what is printed; in all three modes a point is accepted exactly
          // when its R is within the limit.
          switch (D.Output_Mode) {
            case Output_Mode_Type::LONG:
              progress_line();
              if (within) report_line(), accept = true;
              break;
            case Output_Mode_Type::SHORT:
              // progress counts indexing points, so SHORT shows one console line per hundred of
              // them.
              if (progress == 100) {
                progress_line();
                progress = 0;
                accept = within;
              } else if (within) {
                if (progress == 99) report_line();
                accept = true;
              }
              break;
            case Output_Mode_Type::NO:
              accept = within;
              break;
          }
          if (accept) {
            ++st.accepted;
            // A grid point that equals the best R takes the first entry and moves the older one
            // down, whereas the special vectors pass a strict comparison and leave it in place.
            st.insert(k, R, R <= st.Rbest);
          }
        }
  }
  final_results(D, st);
}

}  // namespace drevin
