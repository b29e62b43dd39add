// Free-format numbers of a text record, as the set-up's side files give them.
#pragma once

#include <cmath>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "text/number_words.h"

namespace tavrel {

// Appends the blank-, comma- or tab-separated numbers of line to v; false at the first word that
// is not a finite number (the numbers before it are kept).
inline bool Free_Format_Numbers(const std::string& line, std::vector<double>& v) {
  std::string t = line;
  for (char& c : t)
    if (c == ',' || c == '\t') c = ' ';
  std::istringstream in(t);
  for (std::string w; in >> w;) {
    const std::optional<double> x = number_words::whole_real(w);
    if (!x || !std::isfinite(*x)) return false;
    v.push_back(*x);
  }
  return true;
}

// Slots of the 24 scale factors of integrated data (Sc2..Sc24 are the domain fractions when the
// phase has domains).
inline constexpr int Integrated_Scale_Slot[24] = {1,  2,  3,  4,  5,  12, 20, 21, 22, 23, 24, 25,
                                                  26, 27, 28, 29, 30, 31, 32, 33, 34, 36, 37, 38};

}  // namespace tavrel
