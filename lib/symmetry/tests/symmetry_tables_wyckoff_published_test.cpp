// Every row of the Wyckoff-position table against the published Wyckoff positions of its setting
// (tests/data/wyckoff_positions.txt, whose header names its source): the same number of special
// positions, and for each letter the published multiplicity and a representative that lies in
// the published position, that is, some operator of the group (centring and lattice translations
// included) carries the row's point, line or plane onto the published one.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <fstream>
#include <numeric>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "symmetry/ksx_crystallographic_symmetry.h"
#include "symmetry/ksx_symmetry_tables.h"

namespace {

namespace sym = KSX_Crystallographic_Symmetry;
namespace tables = KSX_Symmetry_Tables;

// Exact rational number, kept in lowest terms with a positive denominator.
struct Q {
  long long n = 0, d = 1;
  Q(long long num = 0, long long den = 1) : n(num), d(den) {
    if (d < 0) n = -n, d = -d;
    const long long g = std::gcd(n < 0 ? -n : n, d);
    if (g > 1) n /= g, d /= g;
  }
  bool integral() const { return d == 1; }
  friend Q operator+(Q a, Q b) { return {a.n * b.d + b.n * a.d, a.d * b.d}; }
  friend Q operator-(Q a, Q b) { return {a.n * b.d - b.n * a.d, a.d * b.d}; }
  friend Q operator*(Q a, Q b) { return {a.n * b.n, a.d * b.d}; }
  friend Q operator/(Q a, Q b) { return {a.n * b.d, a.d * b.n}; }
  friend bool operator==(Q a, Q b) { return a.n == b.n && a.d == b.d; }
};
using Vec = std::array<Q, 3>;
using Mat = std::array<Vec, 3>;  // m[i][j]: coefficient of parameter j (x, y, z) in coordinate i

// The points w p + t for all real parameters p: a point, line or plane.
struct Triplet {
  Mat w{};
  Vec t{};
};

// Reads "x,2x,-y+1/4" and the like: per coordinate a sum of terms, each an optional sign, an
// optional integer or fraction and an optional parameter letter.
std::optional<Triplet> parse_triplet(const std::string& s) {
  Triplet r;
  int i = 0;
  std::size_t p = 0;
  while (i < 3) {
    bool any = false;
    while (p < s.size() && s[p] != ',') {
      long long sign = 1;
      if (s[p] == '+' || s[p] == '-') sign = s[p++] == '-' ? -1 : 1;
      std::optional<Q> number;
      if (p < s.size() && std::isdigit(static_cast<unsigned char>(s[p]))) {
        std::size_t used = 0;
        const long long n = std::stoll(s.substr(p), &used);
        p += used;
        long long d = 1;
        if (p < s.size() && s[p] == '/') {
          if (++p == s.size() || !std::isdigit(static_cast<unsigned char>(s[p])))
            return std::nullopt;
          d = std::stoll(s.substr(p), &used);
          p += used;
          if (d == 0) return std::nullopt;
        }
        number = Q(n, d);
      }
      if (p < s.size() && (s[p] == 'x' || s[p] == 'y' || s[p] == 'z')) {
        Q& coefficient = r.w[i][s[p++] - 'x'];
        coefficient = coefficient + Q(sign) * number.value_or(Q(1));
      } else if (number) {
        r.t[i] = r.t[i] + Q(sign) * *number;
      } else {
        return std::nullopt;
      }
      any = true;
    }
    if (!any) return std::nullopt;
    ++i;
    if (i < 3) {
      if (p >= s.size()) return std::nullopt;
      ++p;
    }
  }
  if (p != s.size()) return std::nullopt;
  return r;
}

// Row-reduced basis of the directions of a triplet (the columns of w) and its pivot coordinates:
// two triplets run along the same directions exactly when their bases are equal.
struct Span {
  std::vector<Vec> basis;
  std::vector<int> pivots;
  bool operator==(const Span&) const = default;
};

Span span_of(const Mat& w) {
  std::vector<Vec> rows;
  for (int j = 0; j < 3; ++j) rows.push_back({w[0][j], w[1][j], w[2][j]});
  Span s;
  std::size_t r = 0;
  for (int c = 0; c < 3 && r < rows.size(); ++c) {
    std::size_t p = r;
    while (p < rows.size() && rows[p][c] == Q(0)) ++p;
    if (p == rows.size()) continue;
    std::swap(rows[r], rows[p]);
    const Q lead = rows[r][c];
    for (Q& x : rows[r]) x = x / lead;
    for (std::size_t k = 0; k < rows.size(); ++k) {
      if (k == r || rows[k][c] == Q(0)) continue;
      const Q f = rows[k][c];
      for (int j = 0; j < 3; ++j) rows[k][j] = rows[k][j] - f * rows[r][j];
    }
    s.pivots.push_back(c);
    ++r;
  }
  s.basis.assign(rows.begin(), rows.begin() + static_cast<long>(r));
  return s;
}

struct Op {
  Mat r{};
  Vec t{};
};

// All operators of a built group, translations as exact fractions.
std::vector<Op> operators(const sym::SpaceGroup_Type& g) {
  std::vector<Op> ops;
  for (int k = 0; k < g.Multiplicity; ++k) {
    Op op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.r[i][j] = Q(g.Ops[k].Rotation[i][j]);
      const double t24 = g.Ops[k].Translation[i] * 24.0;
      EXPECT_NEAR(t24, std::round(t24), 1e-6) << g.HM_Symbol << " operator " << k + 1;
      op.t[i] = Q(std::llround(t24), 24);
    }
    ops.push_back(op);
  }
  return ops;
}

// The operators as a set, translations reduced into [0, 1).
std::set<std::string> operator_set(const sym::SpaceGroup_Type& g) {
  std::set<std::string> out;
  for (const Op& op : operators(g)) {
    std::ostringstream s;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) s << op.r[i][j].n << ' ';
      const long long t = ((op.t[i].n * 24 / op.t[i].d) % 24 + 24) % 24;
      s << t << ';';
    }
    out.insert(s.str());
  }
  return out;
}

// True when some operator, followed by a lattice translation, carries the points of a onto those
// of b.
bool same_position(const std::vector<Op>& ops, const Triplet& a, const Triplet& b) {
  const Span target = span_of(b.w);
  for (const Op& op : ops) {
    Mat rw{};
    Vec v{};
    for (int i = 0; i < 3; ++i) {
      v[i] = op.t[i] - b.t[i];
      for (int k = 0; k < 3; ++k) {
        v[i] = v[i] + op.r[i][k] * a.t[k];
        for (int j = 0; j < 3; ++j) rw[i][j] = rw[i][j] + op.r[i][k] * a.w[k][j];
      }
    }
    if (!(span_of(rw) == target)) continue;
    // The image lies on b up to a lattice translation when v less its part along b's directions
    // (taken at the pivot coordinates) is integral.
    for (std::size_t k = 0; k < target.basis.size(); ++k) {
      const Q c = v[target.pivots[k]];
      for (int i = 0; i < 3; ++i) v[i] = v[i] - c * target.basis[k][i];
    }
    bool integral = true;
    for (const Q& x : v) integral = integral && x.integral();
    for (const Vec& row : target.basis)  // a fractional direction would need another test
      for (const Q& x : row) EXPECT_TRUE(x.integral());
    if (integral) return true;
  }
  return false;
}

struct Position {
  char letter;
  int multiplicity;
  std::string triplet;
};

struct Setting {
  int number = 0;
  std::string key;   // the setting's symbol in the settings table
  std::string hall;  // the published Hall symbol of the same operators
  std::vector<Position> positions;
};

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(' ');
  return b == std::string::npos ? "" : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::vector<Setting> read_published(const std::string& path) {
  std::vector<Setting> out;
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("setting ")) {
      const auto bar1 = line.find('|'), bar2 = line.rfind('|');
      std::istringstream head(line.substr(8, bar1 - 8));
      Setting s;
      head >> s.number;
      std::getline(head, s.key);
      s.key = trim(s.key);
      s.hall = trim(line.substr(bar2 + 1));
      if (bar1 == std::string::npos || bar1 == bar2 || s.number < 1 || s.key.empty()) {
        ADD_FAILURE() << path << " line " << no << ": " << line;
        continue;
      }
      out.push_back(s);
      continue;
    }
    std::istringstream fields(line);
    Position p{};
    if (out.empty() || !(fields >> p.letter >> p.multiplicity >> p.triplet)) {
      ADD_FAILURE() << path << " line " << no << ": " << line;
      continue;
    }
    out.back().positions.push_back(p);
  }
  return out;
}

TEST(WyckoffTablePublished, EveryRowHoldsThePublishedPositions) {
  const std::vector<Setting> published = read_published(KSX_TEST_DATA "/wyckoff_positions.txt");
  ASSERT_EQ(published.size(), 273u);
  tables::set_wyckoff_info();
  const std::vector<tables::Wyckoff_Table_Type> rows = *tables::Wyckoff_Info;

  std::set<std::string> keys;
  std::size_t row = 0;
  for (const Setting& s : published) {
    SCOPED_TRACE(s.key);
    // Settings in table order, one for each row.
    ASSERT_LT(row, rows.size());
    const tables::Wyckoff_Table_Type& w = rows[row++];
    EXPECT_EQ(w.HM_Symbol, s.key);
    EXPECT_TRUE(keys.insert(s.key).second);

    // The row's setting is the published one: the group built from its symbol has the operators
    // of the published Hall symbol.
    sym::SpaceGroup_Type g, h;
    sym::Set_SpaceGroup(s.key, g);
    ASSERT_FALSE(sym::Symm_Error) << sym::Symm_Error_Text;
    sym::Set_SpaceGroup(s.hall, h, nullptr, std::nullopt, "HAL");
    ASSERT_FALSE(sym::Symm_Error) << s.hall << ": " << sym::Symm_Error_Text;
    EXPECT_EQ(operator_set(g), operator_set(h)) << s.hall;
    ASSERT_FALSE(s.positions.empty());
    EXPECT_EQ(g.Multiplicity, s.positions.back().multiplicity) << "general position";

    // The special positions only, letter by letter.
    const int special = static_cast<int>(s.positions.size()) - 1;
    ASSERT_EQ(w.Num_Orbits, special);
    ASSERT_EQ(g.Wyckoff.Num_Orbits, special);
    const std::vector<Op> ops = operators(g);
    for (int k = 0; k < special; ++k) {
      const Position& p = s.positions[k];
      const std::string& text = w.Orbit_Texts[k];
      ASSERT_EQ(p.letter, static_cast<char>('a' + k)) << "letters out of order in the data";
      const auto mine = parse_triplet(text);
      const auto theirs = parse_triplet(p.triplet);
      ASSERT_TRUE(mine && theirs) << text << " / " << p.triplet;
      EXPECT_EQ(g.Wyckoff.Orbits[k].Multiplicity, p.multiplicity) << p.letter << " " << text;
      EXPECT_TRUE(same_position(ops, *mine, *theirs))
          << "site " << p.letter << ": the row has " << text << ", published " << p.triplet;
    }
  }
  EXPECT_EQ(row, rows.size());
}

// The comparison tells positions apart that share multiplicity and site symmetry, and accepts any
// point of a position.
TEST(WyckoffTablePublished, ComparisonSeparatesPositionsOfEqualMultiplicity) {
  struct Case {
    const char* group;
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"F M -3 M", "0,y,y", "1/2,y,y", false},       // h and i
      {"F M -3 M", "0,y,y", "1/2,y,y+1/2", true},    // h moved by the centring 1/2,1/2,0
      {"F M -3 M", "x,1/4,1/4", "1/4,y,3/4", true},  // g, another point
      {"P N -3 M", "1/2,y,-y", "1/2,y,y+1/2", false},
      {"P N -3 M", "1/2,y,-y", "1/2,y+1/2,-y+1/2", true},  // parameter shifted
      {"P 21/N", "0,0,1/2", "1/2,0,0", false},            // b and d
      {"P 21/N", "0,0,1/2", "1/2,1/2,0", true},
      {"I 41 2 2", "x,x,0", "x,-x,0", false},              // d and e
      {"I 41 2 2", "-x,x,0", "x,-x,0", true},
      {"R -3 C:R", "x,-x+1/2,1/4", "1/4,y,-y+1/2", true},
      {"P 6/M M M", "x,2x,0", "x,-x,0", true},
      {"P 6/M M M", "x,2x,0", "x,0,0", false},
      {"P 2/M", "x,0,z", "x,0,0", false},  // a plane and a line
  };
  for (const Case& c : cases) {
    sym::SpaceGroup_Type g;
    sym::Set_SpaceGroup(c.group, g);
    ASSERT_FALSE(sym::Symm_Error) << c.group;
    const auto a = parse_triplet(c.a), b = parse_triplet(c.b);
    ASSERT_TRUE(a && b) << c.a << " " << c.b;
    EXPECT_EQ(same_position(operators(g), *a, *b), c.same) << c.group << ": " << c.a << " " << c.b;
  }
  EXPECT_FALSE(parse_triplet("x,y"));
  EXPECT_FALSE(parse_triplet("x,,z"));
  EXPECT_FALSE(parse_triplet("x,y,z,"));
  EXPECT_FALSE(parse_triplet("x,q,z"));
  EXPECT_FALSE(parse_triplet("1/,y,z"));
  EXPECT_FALSE(parse_triplet("1/0,y,z"));
}

}  // namespace
