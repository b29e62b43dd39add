// Lattices: the lattice symbol decoded into the working lattice, the lattice type of a list of
// centring vectors, the completion of centring vectors and the test for a new operator.

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <string_view>

#include "math/ksx_math_general.h"
#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/symmetry_detail.h"

namespace KSX_Crystallographic_Symmetry {

using namespace detail;
namespace {

using Vec3 = std::array<double, 3>;

// Sum over the components of the distance of each from its nearest integer: below 0.0006 the
// vector is a whole lattice translation.
double distance_from_lattice(const Vec3& v) {
  double s = 0.0;
  for (double c : v) s += std::fabs(c - std::round(c));
  return s;
}

bool same_modulo_lattice(const Vec3& a, const Vec3& b) {
  return distance_from_lattice({a[0] - b[0], a[1] - b[1], a[2] - b[2]}) < 0.0006;
}

// Number of multiples of v (v, 2v, ...) before a whole lattice translation is reached, that is
// its order in the cell minus one; -1 when no order up to 24 is found.
int non_lattice_multiples(const Vec3& v) {
  for (int n = 1; n <= 24; ++n) {
    bool whole = true;
    for (double c : v) {
      if (std::fabs(n * c - std::round(n * c)) > 0.0002) whole = false;
    }
    if (whole) return n - 1;
  }
  return -1;
}

Vec3 reduced(const Vec3& v) { return KSX_Math_General::modulo_lat(v); }

}  // namespace

Work_Lattice_Type work_lattice() {
  return {Work_Lattice_Letter, Work_Lattice_Index, Work_Num_Lattice, Work_Lattice_Trans};
}

void latsym(std::string_view Symbol, std::optional<int> Num_Vectors,
            std::optional<std::span<const std::array<double, 3>>> Centring_Vectors) {
  init_err_symm();
  char letter = ' ';
  for (char c : Symbol) {
    if (c != '-' && c != ' ') {
      letter = c;
      break;
    }
  }
  // The null translation alone; the columns beyond those this call sets keep their values.
  Work_Num_Lattice = 1;
  Work_Lattice_Trans[0] = {0.0, 0.0, 0.0};
  auto set = [](int index, int count, std::initializer_list<std::array<double, 3>> t) {
    Work_Lattice_Index = index;
    Work_Num_Lattice = count;
    int k = 1;
    for (const auto& v : t) Work_Lattice_Trans[static_cast<std::size_t>(k++)] = v;
  };
  constexpr double h = 0.5;
  const double t1 = static_cast<double>(1.0f / 3.0f);  // the single-precision thirds
  const double t2 = static_cast<double>(2.0f / 3.0f);
  const char upper = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 'a' + 'A') : letter;
  switch (upper) {
    case 'P': set(1, 1, {}); break;
    case 'A': set(2, 2, {{0.0, h, h}}); break;
    case 'B': set(3, 2, {{h, 0.0, h}}); break;
    case 'C': set(4, 2, {{h, h, 0.0}}); break;
    case 'I': set(5, 2, {{h, h, h}}); break;
    case 'R': set(6, 3, {{t2, t1, t1}, {t1, t2, t2}}); break;
    case 'F': set(7, 4, {{h, h, 0.0}, {h, 0.0, h}, {0.0, h, h}}); break;
    case 'Z': {
      if (!Num_Vectors.has_value() || !Centring_Vectors.has_value()) {
        Work_Lattice_Letter = std::string(1, letter);
        set_error("Unconventional Lattice Symbol Z needs centring vectors");
        return;
      }
      Work_Lattice_Index = 8;
      // Never more vectors than were passed, and never fewer than the null translation.
      const long long given = static_cast<long long>(Centring_Vectors->size());
      const long long count = std::clamp<long long>(std::min<long long>(*Num_Vectors, given), 0, 11);
      Work_Num_Lattice = static_cast<int>(count) + 1;
      for (int k = 1; k < Work_Num_Lattice; ++k) Work_Lattice_Trans[k] = (*Centring_Vectors)[k - 1];
      break;
    }
    default:
      // A symbol of blanks and "-" alone carries no letter: reported as a wrong symbol with
      // nothing after the text.
      Work_Lattice_Letter = letter == ' ' ? std::string() : std::string(1, letter);
      set_error(std::string("Wrong Lattice Symbol ") + (letter == ' ' ? "" : std::string(1, letter)));
      return;
  }
  Work_Lattice_Letter = std::string(1, upper);
}

void get_lattice_type(int L, std::span<const std::array<double, 3>> Latc, std::string& Letter) {
  if (L >= 4) {
    Letter = "Z";
    return;
  }
  if (L <= 0) {
    Letter = "P";
    return;
  }
  // Each vector by its twelfths, not reduced into the cell: (3/2, 1/2, 0) and (1/2, -1/2, 0)
  // match no row.
  static constexpr int rows[6][3] = {{0, 6, 6}, {6, 0, 6}, {6, 6, 0},
                                     {6, 6, 6}, {8, 4, 4}, {4, 8, 8}};
  bool flag[5] = {false, false, false, false, false};  // A B C I R
  const int count = static_cast<int>(std::min<long long>(L, static_cast<long long>(Latc.size())));
  for (int k = 0; k < count; ++k) {
    int t[3];
    for (int i = 0; i < 3; ++i) t[i] = static_cast<int>(std::lround(Latc[k][i] * 12.0));
    int match = -1;
    for (int r = 0; r < 6 && match < 0; ++r) {
      if (t[0] == rows[r][0] && t[1] == rows[r][1] && t[2] == rows[r][2]) match = r;
    }
    if (match < 0) {
      Letter = "Z";
      return;
    }
    flag[match < 4 ? match : 4] = true;
  }
  const int faces = int(flag[0]) + int(flag[1]) + int(flag[2]);
  const int kinds = faces + int(flag[3]) + int(flag[4]);
  // Two face centrings make F. I or R beside any other centring is named Z, not by the last
  // letter applied (C and R would give R, A and I would give I, F and R would give F): together
  // those vectors generate a larger centring than the letter's, so that letter is plainly wrong.
  if (faces >= 2 && kinds == faces) {
    Letter = "F";
  } else if (kinds == 1) {
    static constexpr const char* names[5] = {"A", "B", "C", "I", "R"};
    for (int f = 0; f < 5; ++f) {
      if (flag[f]) Letter = names[f];
    }
  } else {
    Letter = "Z";
  }
}

// The list is completed into the whole centring that its vectors generate. Taking the number of
// multiples from the largest reciprocal of the components, comparing new vectors only as written
// and combining no more than three vectors would leave it incomplete or with repeats: (1/2, 1/3, 0)
// would get only (0, 2/3, 0), without (1/2, 0, 0), (0, 1/3, 0) and (1/2, 2/3, 0), and a fourth
// vector would never be combined; a lattice built from such a list lacks centring translations,
// a plainly wrong result. So the multiples go up to the vector's order, a vector is new only when
// it differs modulo whole translations, and the list is closed under addition at the end.
void get_centring_vectors(int& L, std::span<std::array<double, 3>> Latc) {
  const int capacity = static_cast<int>(Latc.size());
  if (L <= 0 || capacity == 0) return;
  if (L > capacity) L = capacity;

  auto is_known = [&](const Vec3& v) {
    if (distance_from_lattice(v) < 0.0006) return true;
    for (int q = 0; q < L; ++q) {
      if (same_modulo_lattice(v, Latc[q])) return true;
    }
    return false;
  };
  // Appends v when it is new; false once the list is full.
  auto append = [&](const Vec3& v) {
    if (is_known(v)) return true;
    if (L >= capacity) return false;
    Latc[L++] = v;
    return L < capacity;
  };

  if (L == 1) {
    const int k = non_lattice_multiples(Latc[0]);
    for (int m = 2; m <= std::min(k, capacity); ++m) {
      const Vec3& v = Latc[0];
      Latc[m - 1] = reduced({m * v[0], m * v[1], m * v[2]});
    }
    L = std::max(L, std::min(k, capacity));
  } else if (L == 2) {
    const int k1 = non_lattice_multiples(Latc[0]);
    const int k2 = non_lattice_multiples(Latc[1]);
    if (k1 < 0 || k2 < 0) return;
    const Vec3 a = Latc[0];
    const Vec3 b = Latc[1];
    for (int i = 0; i <= k1; ++i) {
      for (int j = 0; j <= k2; ++j) {
        if (!append(reduced({i * a[0] + j * b[0], i * a[1] + j * b[1], i * a[2] + j * b[2]}))) {
          return;
        }
      }
    }
  } else {
    const int k1 = non_lattice_multiples(Latc[0]);
    const int k2 = non_lattice_multiples(Latc[1]);
    const int k3 = non_lattice_multiples(Latc[2]);
    if (k1 < 0 || k2 < 0) return;
    const Vec3 a = Latc[0];
    const Vec3 b = Latc[1];
    const Vec3 c = Latc[2];
    for (int i = 0; i <= k1; ++i) {
      for (int j = 0; j <= k2; ++j) {
        for (int l = 0; l <= k3; ++l) {
          Vec3 v{};
          for (int x = 0; x < 3; ++x) v[x] = i * a[x] + j * b[x] + l * c[x];
          if (!append(reduced(v))) return;
        }
      }
    }
  }

  // Vectors beyond the third may still leave sums outside the list: close it under addition
  // so that it holds the whole centring they generate (only for vectors of finite order, whose
  // sums are finite in number).
  for (int q = 0; q < L; ++q) {
    if (non_lattice_multiples(Latc[q]) < 0) return;
  }
  for (bool grown = true; grown;) {
    grown = false;
    const int n = L;
    for (int p = 0; p < n; ++p) {
      for (int q = p; q < n; ++q) {
        Vec3 v{};
        for (int x = 0; x < 3; ++x) v[x] = Latc[p][x] + Latc[q][x];
        v = reduced(v);
        if (is_known(v)) continue;
        if (L >= capacity) return;
        Latc[L++] = v;
        grown = true;
      }
    }
  }
}

bool is_new_op(const SymOp_Type& Op, int n, std::span<const SymOp_Type> List) {
  const int count = std::min<long long>(n, static_cast<long long>(List.size()));
  for (int k = 0; k < count; ++k) {
    if (List[k].Rotation != Op.Rotation) continue;
    bool same = true;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(List[k].Translation[i] - Op.Translation[i]) > 0.0002) same = false;
    }
    if (same) return false;
  }
  return true;
}

}  // namespace KSX_Crystallographic_Symmetry
