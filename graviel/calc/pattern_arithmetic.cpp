/*
 * Builds the sum, difference and average of the selected patterns in the slot after the loaded
 * ones, and scales a single pattern in place. Sum and average share one summing helper that fills
 * only the Y values of the slot; the caller then decides whether the result stands and adds X,
 * point count and name. Each of the three commands leaves its verdict in sup, 0 meaning no curve,
 * and Npat is not raised here. The lowest-numbered selected pattern serves as reference, so
 * selection order follows slot numbers.
 */
#include "graviel/calc/pattern_arithmetic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "graviel/base/dialog_builder.h"
#include "graviel/base/graviel_params.h"
#include "graviel/base/macros.h"
#include "graviel/base/plot_state.h"
#include "graviel/calc/calc_state.h"
#include "graviel/calc/curve_math.h"
#include "text/file_units.h"
#include "text/fixed_format.h"
#include "graviel/job/graviel_job.h"

namespace graviel {

namespace {

const std::string not_identical = "! X values are not identical !";
const std::string ten_blanks(10, ' ');

// The selected patterns among 1..Npat, in increasing order.
std::vector<int> selected_patterns(graviel::Graviel_Job& G) {
  std::vector<int> s;
  for (int k = 1; k <= G.Plot_State.Npat; ++k)
    if (G.Graviel_Params.trace_pattern(k)) s.push_back(k);
  return s;
}

// The result slot after the loaded patterns must exist: with a full store, slot Npat+1 lies past
// the pattern arrays and the curve would be written out of range (undefined behaviour). No curve.
bool slot_free(graviel::Graviel_Job& G) { return G.Plot_State.Npat + 1 <= G.Graviel_Params.MaxCourbes; }

void not_identical_warning(graviel::Graviel_Job& G, const std::string& title) {
  calc_message(G, not_identical, title);
  calc_log(G, " => WARNING: X values are not identical !");
  calc_log(G, "");
}

// Sum over the selected patterns with the reference's point count; the count taken.
int sum_into_slot(graviel::Graviel_Job& G, int r, std::vector<std::string>* names) {
  const int N = G.Plot_State.Npat + 1, n = G.Graviel_Params.nombre_de_points(r);
  // The loop below only adds, so values left by an earlier calculated curve must be cleared first.
  for (int i = 1; i <= n; ++i) G.Graviel_Params.Y(i, N) = 0.0;
  int count = 0;
  for (int k = 1; k <= G.Plot_State.Npat; ++k) {
    // The reference passes its own test, so a selected r gives a count of at least 1. With 500,
    // 500 and 480 points and the first as reference, the third is passed over and the count is 2.
    if (!G.Graviel_Params.trace_pattern(k) || G.Graviel_Params.nombre_de_points(k) != n) continue;
    ++count;
    if (names) names->push_back(pattern_name(G, k));
    // Points are compared index by index with a fixed tolerance: 10.000 and 10.004 add up, 10.000
    // and 10.006 do not.
    for (int i = 1; i <= n; ++i)
      if (std::fabs(G.Graviel_Params.X(i, k) - G.Graviel_Params.X(i, r)) < 0.005) G.Graviel_Params.Y(i, N) += G.Graviel_Params.Y(i, k);
  }
  return count;
}

}  // namespace

std::string pattern_name(Graviel_Job& G, int p) { return std::string(fixfmt::trim_right(G.Graviel_Params.data_file(p).title)); }

void name_calculated_curve(Graviel_Job& G, int N, const std::string& short_name) {
  G.Graviel_Params.data_file(N).title = short_name;
  // The full name as well: left as the slot held it, the file-name list of the plot would give
  // the curve the name of a file it does not come from (a plainly wrong result).
  G.Graviel_Params.data_file(N).name = short_name;
}

std::string calc_field_text(double v) {
  std::string t;
  transf_variable_text_formate(v, t);
  return t;
}

// A free-format read of one real: the field's first item; what follows it is not read.
bool read_real_field(const std::string& text, double& v) {
  // On failure v keeps the value the caller gave it.
  const std::optional<double> r = first_real(text);
  if (r) v = *r;
  return r.has_value();
}

void addition(Graviel_Job& G) {
  const auto sel = selected_patterns(G);
  if (sel.empty() || !slot_free(G)) {
    G.Plot_State.sup = 0;
    return;
  }
  G.Pattern_Arithmetic.sum_reference = sel.front();
  const int r = G.Pattern_Arithmetic.sum_reference, N = G.Plot_State.Npat + 1;
  const int count = sum_into_slot(G, r, nullptr);
  G.Plot_State.sup = 1;
  // A count of 1 means that only the reference itself was taken, which is also the case when a
  // single pattern is selected.
  if (count == 1) {
    not_identical_warning(G, "Graviel message: Summed curve");
    G.Plot_State.sup = 0;
    return;
  }
  G.Graviel_Params.nombre_de_points(N) = G.Graviel_Params.nombre_de_points(r);
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(r); ++i) G.Graviel_Params.X(i, N) = G.Graviel_Params.X(i, r);
  name_calculated_curve(G, N, "summed_curve");
}

void soustraction(Graviel_Job& G, const std::string& mode) {
  const auto sel = selected_patterns(G);
  // Two patterns are needed; those selected after the second play no part.
  if (sel.size() < 2 || !slot_free(G)) {
    G.Plot_State.sup = 0;
    return;
  }
  G.Pattern_Arithmetic.difference_a = sel[0];
  G.Pattern_Arithmetic.difference_b = sel[1];
  int a = G.Pattern_Arithmetic.difference_a, b = G.Pattern_Arithmetic.difference_b;
  if (std::string(fixfmt::trim_right(mode)) != "CMD") {
    // The text is held to 64 characters, and the separator shrinks to the room left: after a name
    // of 62 characters only two of its three fit. The first cut also keeps 64 - t.size() from
    // wrapping below zero.
    auto choice_text = [&G](int first, int second) {
      std::string t = pattern_name(G, first).substr(0, 64);
      t += std::string(" - ").substr(0, std::min<std::size_t>(3, 64 - t.size()));
      t += pattern_name(G, second);
      return t.substr(0, 64);
    };
    const std::string t1 = choice_text(a, b), t2 = choice_text(b, a);
    std::optional<int> choice;
    if (G.Calc_State.calc_services.radio_dialog) choice = G.Calc_State.calc_services.radio_dialog("- Difference curve -", {t1, t2});
    // Cleared before the answer is looked at, so a cancelled or absent dialog ends with no curve
    // announced.
    G.Plot_State.sup = 0;
    if (!choice) return;
    // Only the local a and b are exchanged; difference_a and difference_b keep the selection
    // order.
    if (*choice == 2) {
      std::swap(a, b);
      G.Calc_State.sup_comment = "! " + std::string(fixfmt::trim_right(t2));
    } else {
      G.Calc_State.sup_comment = "! " + std::string(fixfmt::trim_right(t1));
    }
    G.Plot_State.sup = 1;
  }
  const int N = G.Plot_State.Npat + 1;
  const int n_min = std::min(G.Graviel_Params.nombre_de_points(a), G.Graviel_Params.nombre_de_points(b));
  // The search runs over the points of b only: beyond its count the slot holds no point of it,
  // and a stale value matched there would enter the curve (a plainly wrong result).
  const int n_b = G.Graviel_Params.nombre_de_points(b);
  // k counts the points stored so far, and also tells where the search in b starts.
  int k = 0;
  for (int i = 1; i <= n_min; ++i) {
    // The tolerance is a quarter of the local step of a, so a step of 0.02 accepts a gap below
    // 0.005. The first point has no predecessor and takes the step to its successor; the absolute
    // value allows for descending X.
    const double local_step = i == 1 ? G.Graviel_Params.X(2, a) - G.Graviel_Params.X(1, a) : G.Graviel_Params.X(i, a) - G.Graviel_Params.X(i - 1, a);
    const double t = std::fabs(0.25 * local_step);
    if (std::fabs(G.Graviel_Params.X(i, a) - G.Graviel_Params.X(i, b)) < t) {
      ++k;
      G.Graviel_Params.X(k, N) = G.Graviel_Params.X(i, a);
      G.Graviel_Params.Y(k, N) = G.Graviel_Params.Y(i, a) - G.Graviel_Params.Y(i, b);
      continue;
    }
    // With X in order, k matches have used up at least the first k points of b, so the search can
    // start after them. For a = 10.00, 10.02, 10.04 and b = 10.02, 10.04, 10.06, the second and
    // third points of a find b's first and second, giving two points.
    for (int j = k + 1; j <= n_b; ++j)
      if (std::fabs(G.Graviel_Params.X(i, a) - G.Graviel_Params.X(j, b)) < t) {
        ++k;
        G.Graviel_Params.X(k, N) = G.Graviel_Params.X(j, b);
        G.Graviel_Params.Y(k, N) = G.Graviel_Params.Y(i, a) - G.Graviel_Params.Y(j, b);
        break;
      }
  }
  if (k == 0) {
    not_identical_warning(G, "Graviel message: Difference curve");
    G.Plot_State.sup = 0;
  } else {
    G.Plot_State.sup = 1;
    G.Graviel_Params.nombre_de_points(N) = k;
    name_calculated_curve(G, N, "difference_curve");
  }
  calc_log(G, ten_blanks + std::string(fixfmt::trim_right(G.Calc_State.sup_comment)));
}

void moyenne(Graviel_Job& G) {
  const auto sel = selected_patterns(G);
  if (sel.empty() || !slot_free(G)) {
    G.Plot_State.sup = 0;
    return;
  }
  G.Pattern_Arithmetic.average_reference = sel.front();
  const int r = G.Pattern_Arithmetic.average_reference, N = G.Plot_State.Npat + 1, n = G.Graviel_Params.nombre_de_points(r);
  std::vector<std::string> names;
  const int count = sum_into_slot(G, r, &names);
  if (count == 1) {
    not_identical_warning(G, "Graviel message: Averaged curve");
    G.Plot_State.sup = 0;
    return;
  }
  G.Plot_State.sup = 1;
  std::string listed;
  for (const auto& nm : names) listed += nm + " \\ ";
  // The prefix has 17 characters, so the cut at 111 keeps the whole comment within 128.
  G.Calc_State.sup_comment = "! Average curve: " + listed.substr(0, 111);
  G.Graviel_Params.nombre_de_points(N) = n;
  // Y holds the sum at this stage; the count is at least 2 here.
  for (int i = 1; i <= n; ++i) {
    G.Graviel_Params.X(i, N) = G.Graviel_Params.X(i, r);
    G.Graviel_Params.Y(i, N) = G.Graviel_Params.Y(i, N) * (1.0 / count);
  }
  name_calculated_curve(G, N, "averaged_curve");
  calc_log(G, ten_blanks + std::string(fixfmt::trim_right(G.Calc_State.sup_comment)));
}

void enter_coef(Graviel_Job& G, int p) {
  double fx = 1.0, fy = 1.0;
  const std::string title = fixfmt::I(p, 3) + "- " + pattern_name(G, p);
  std::optional<std::vector<std::string>> texts;
  if (G.Calc_State.calc_services.fields_dialog)
    texts = G.Calc_State.calc_services.fields_dialog(
        title, {{"X multiplying coefficient:", calc_field_text(fx)},
                {"Y multiplying coefficient:", calc_field_text(fy)}});
  // Set after the dialog has returned, so this function alone decides the final value.
  G.Plot_State.click_on_ok = false;
  if (!texts || texts->size() < 2) return;
  G.Plot_State.click_on_ok = true;
  std::string tx = (*texts)[0], ty = (*texts)[1];
  if (fixfmt::trim_right(tx).empty()) tx = "1.";
  if (fixfmt::trim_right(ty).empty()) ty = "1.";
  // Each field is one free-format read of a real: its first item.
  G.Plot_State.ier = 0;
  // Both fields are read before any point is touched: an unreadable one sets ier and leaves the
  // pattern unchanged.
  std::vector<double> vx, vy;
  if (!read_numbers(tx, 1, vx) || !read_numbers(ty, 1, vy)) {
    G.Plot_State.ier = 1;
    return;
  }
  fx = vx[0];
  fy = vy[0];
  // A factor below eps, negative ones included, is replaced by 1.
  if (fx < G.Plot_State.eps) fx = 1.0;
  if (fy < G.Plot_State.eps) fy = 1.0;
  // The emptiness tests come first so that the sigma arrays are not indexed when they hold
  // nothing. Sigmas belong to Y and follow fy only.
  const bool scale_sigma = G.Data_Import.keep_sigmas && !G.Graviel_Params.sigma.empty() && G.Graviel_Params.sigma(p) && !G.Graviel_Params.sigY.empty();
  // The pattern itself is overwritten, so repeated calls accumulate: 2 and then 3 multiply by 6.
  for (int i = 1; i <= G.Graviel_Params.nombre_de_points(p); ++i) {
    G.Graviel_Params.X(i, p) *= fx;
    G.Graviel_Params.Y(i, p) *= fy;
    if (scale_sigma) G.Graviel_Params.sigY(i, p) *= fy;
  }
  calc_log(G, ten_blanks + fixfmt::I(p, 3) + fixfmt::F(fx, 8, 4) + fixfmt::F(fy, 8, 4));
}

}  // namespace graviel
