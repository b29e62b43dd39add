// Automatic numbering of the refined parameters: numbers for the marked values, reuse of the
// numbers no value carries, and no hole left between 1 and Refined_Count.
#include <cmath>
#include <cstddef>
#include <vector>

#include "tavrel/codes/code_places.h"
#include "tavrel/codes/code_words.h"
#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/global_arrays.h"

namespace tavrel {

namespace {

// The number of a place as an index; -1 for a real number that is not a whole one.
int number_index(int n) { return n; }
int number_index(double n) { return n == std::floor(n) ? static_cast<int>(n) : -1; }

bool is_marked(double m, int number) { return number == 0 && std::fabs(m) > 0.001; }

void set_start_value(job::Refinement_Job& J, int n, double value) {
  if (n >= J.Arrays.VALX.lbound(1) && n <= J.Arrays.VALX.ubound(1)) J.Arrays.VALX(n) = value;
}

// The multiplier a marked value keeps: a code word 2.00 leaves 1.00, 1.50 leaves 0.50.
double marked_multiplier(double m) {
  return std::fabs(m) > 1.001 ? (std::fabs(m) - 1.0) * (m < 0.0 ? -1.0 : 1.0) : m;
}

}  // namespace

void Renumber_Codes(job::Refinement_Job& J, int highest) {
  const int u = highest > 0 ? highest : 0;
  // Atoms whose codes stay encoded (stored-intensity phases) hold code words, not multipliers:
  // they are neither counted nor numbered, since numbering would take a code word such as 11.00
  // for the multiplier of a marked value and write it back corrupted (a plainly wrong result).
  constexpr bool with_undecoded_atoms = false;

  std::vector<int> carried(static_cast<std::size_t>(u) + 1, 0);
  int marked = 0;
  code_places::for_each_place(J,
      [&](double, double m, auto& num) {
        const int n = number_index(num);
        if (n >= 1 && n <= u) ++carried[static_cast<std::size_t>(n)];
        if (is_marked(m, n)) ++marked;
      },
      with_undecoded_atoms);
  std::vector<int> Free_Number_List;
  int used = 0;
  for (int t = 1; t <= u; ++t) {
    if (carried[static_cast<std::size_t>(t)] == 0) {
      Free_Number_List.push_back(t);
    } else {
      ++used;
    }
  }

  // Numbers above MaxPARAM have no place in the parameter arrays: refuse before changing
  // anything, with the message of a bad code for the first value that would get one.
  const int beyond = marked - static_cast<int>(Free_Number_List.size());
  if (beyond > 0 && u + beyond > J.Run_Dimensions.MaxPARAM) {
    const int first_over = static_cast<int>(Free_Number_List.size()) +
                           (J.Run_Dimensions.MaxPARAM - u > 0 ? J.Run_Dimensions.MaxPARAM - u : 0) + 1;
    int seen = 0;
    bool reported = false;
    code_places::for_each_place(J,
        [&](double, double m, auto& num) {
          if (reported || !is_marked(m, number_index(num))) return;
          if (++seen == first_over) {
            code_places::report_bad_code(J,
                Code_Word_Of(J.Run_Dimensions.MaxPARAM + 1, marked_multiplier(m)));
            reported = true;
          }
        },
        with_undecoded_atoms);
    return;
  }

  std::size_t next_free = 0;
  int last = u;
  int newly = 0;
  code_places::for_each_place(J,
      [&](double value, double& m, auto& num) {
        if (!is_marked(m, number_index(num))) return;
        m = marked_multiplier(m);
        const int n = next_free < Free_Number_List.size() ? Free_Number_List[next_free++] : ++last;
        num = n;
        set_start_value(J, n, value);
        ++newly;
      },
      with_undecoded_atoms);

  if (next_free >= Free_Number_List.size()) {
    J.Control.Refined_Count = last;
    return;
  }
  J.Control.Refined_Count = used + newly;
  // Close the gaps from the top: the values of the highest numbers move to the free ones.
  for (int h = u, reps = u - J.Control.Refined_Count; reps > 0; --h, --reps) {
    if (next_free >= Free_Number_List.size()) break;
    const int f = Free_Number_List[next_free];
    bool any = false;
    code_places::for_each_place(J,
        [&](double value, double m, auto& num) {
          if (number_index(num) != h) return;
          num = f;
          if (m > 0.0) set_start_value(J, f, value);
          any = true;
        },
        with_undecoded_atoms);
    if (any) ++next_free;
  }
}

}  // namespace tavrel
