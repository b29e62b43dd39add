// Copying and deleting a phase and a pattern over every array of the slot lists: each array is
// visited once, with a dimension that spans the phase or pattern slots, and every slot of it
// moves with its phase or pattern.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "tavrel/editing/model_slot_lists.h"
#include "tavrel/model/control_limits.h"

namespace {

using namespace tavrel;

template <class T>
struct Is_Std_Vector : std::false_type {};
template <class U, class A>
struct Is_Std_Vector<std::vector<U, A>> : std::true_type {};
template <class T>
struct Is_Std_Array : std::false_type {};
template <class U, std::size_t N>
struct Is_Std_Array<std::array<U, N>> : std::true_type {};

// Writes the number k into an element, or returns false when the element type holds no number
// the test can tell apart (records, flags).
template <class T>
bool put_tag(T& x, int k) {
  if constexpr (std::is_same_v<T, bool>) {
    return false;
  } else if constexpr (std::is_arithmetic_v<T>) {
    x = static_cast<T>(k);
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    x = std::to_string(k);
    return true;
  } else if constexpr (Is_Std_Vector<T>::value) {
    x.assign(static_cast<std::size_t>(k), typename T::value_type{});
    return true;
  } else if constexpr (Is_Std_Array<T>::value) {
    return put_tag(x[0], k);
  } else {
    return false;
  }
}

template <class T>
int get_tag(const T& x) {
  if constexpr (std::is_arithmetic_v<T>) {
    return static_cast<int>(x);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return std::stoi(x);
  } else if constexpr (Is_Std_Vector<T>::value) {
    return static_cast<int>(x.size());
  } else if constexpr (Is_Std_Array<T>::value) {
    return get_tag(x[0]);
  } else {
    return -1;  // not tagged
  }
}

// The slot along dimension dim of the element at storage offset i (column order).
template <class A>
int slot_of(const A& a, int dim, std::size_t i) {
  std::size_t inner = 1;
  for (int k = 1; k < dim; ++k) inner *= static_cast<std::size_t>(a.extent(k));
  return a.lbound(dim) + static_cast<int>((i / inner) % static_cast<std::size_t>(a.extent(dim)));
}

struct Visited {
  int dim = 0, times = 0, lbound = 0, ubound = 0;
  bool tagged = false;
};

// Tags every element of every array in a list with its slot number and records how each array
// was visited.
struct Tagger {
  std::map<const void*, Visited>& seen;
  template <class T, int R>
  void operator()(ksx::Array<T, R>& a, int dim) {
    Visited& v = note(a, dim);
    if (v.times > 1) return;
    for (std::size_t i = 0; i < a.size(); ++i) v.tagged = put_tag(a.data()[i], slot_of(a, dim, i));
  }
  template <class T, int R>
  void operator()(ksx::On_Demand_Array<T, R>& a, int dim) {
    note(a, dim);
  }
  template <class A>
  Visited& note(const A& a, int dim) {
    Visited& v = seen[&a];
    v.dim = dim, ++v.times, v.lbound = a.empty() ? 0 : a.lbound(dim), v.ubound = a.empty() ? 0 : a.ubound(dim);
    return v;
  }
};

// Counts the elements whose tag is not the slot number expected(slot) gives.
template <class Expected>
struct Checker {
  Expected expected;
  int checked = 0;
  std::vector<std::string> wrong;
  template <class T, int R>
  void operator()(ksx::Array<T, R>& a, int dim) {
    T probe{};
    if (a.empty() || !put_tag(probe, 1)) return;
    ++checked;
    for (std::size_t i = 0; i < a.size(); ++i) {
      const int s = slot_of(a, dim, i);
      if (get_tag(a.data()[i]) != expected(s)) {
        wrong.push_back("array of rank " + std::to_string(R) + " at slot " + std::to_string(s) + " holds slot " +
                        std::to_string(get_tag(a.data()[i])) + ", expected " + std::to_string(expected(s)));
        return;
      }
    }
  }
  template <class T, int R>
  void operator()(ksx::On_Demand_Array<T, R>&, int) {}
};

// Copies slot 2 to the free slot 4, then deletes slot 1 (slots 2 to 4 move down by one): the
// first four slots then hold the former slots 2, 3, 2, 2 (the last is left as it was), and every
// later slot its own.
int after_copy_and_delete(int s) {
  switch (s) {
    case 1: return 2;
    case 2: return 3;
    case 3:
    case 4: return 2;
    default: return s;
  }
}

template <class Visit, class Move>
void copy_and_delete_over_every_array(Visit visit, Move move, int slots, const char* what) {
  SCOPED_TRACE(what);
  const auto J = std::make_unique<job::Refinement_Job>();
  std::map<const void*, Visited> seen;
  visit(*J, Tagger{seen});
  int tagged = 0;
  for (const auto& [address, v] : seen) {
    EXPECT_EQ(v.times, 1) << "an array visited more than once moves more than once";
    // An empty array is sized by the run and moved within its columns; the others span the slots.
    if (v.lbound == 0 && v.ubound == 0) continue;
    EXPECT_LE(v.lbound, 1) << "dimension " << v.dim;
    EXPECT_EQ(v.ubound, slots) << "dimension " << v.dim;
    tagged += v.tagged;
  }
  EXPECT_GT(tagged, 0);

  move(*J, 2, 4, 1);
  move(*J, 2, 1, 3);
  Checker<int (*)(int)> check{after_copy_and_delete, 0, {}};
  visit(*J, [&check](auto& a, int dim) { check(a, dim); });
  EXPECT_EQ(check.checked, tagged);
  EXPECT_EQ(check.wrong, std::vector<std::string>{});
}

// The members of the job's blocks (tavrel/job and tavrel/model headers) whose size names the
// index dim (NPHT or NPATT), by name: initialised from a constructor call with dim among its
// arguments, or a std::array whose size names dim. Comments and the heads of structs are passed
// over.
std::map<std::string, std::string> members_sized_by(const std::string& dim) {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path() / "tavrel";
  const std::regex comment(R"(//[^\n]*)"), head(R"(\b(struct|class)\s+\w+[^{;]*\{)");
  const std::regex call(R"((\w+)\s*(?:=\s*|\{)\s*(?:ksx::|std::)?\w+(?:<[^;]*?>)?\s*\(([^;]*?)\))");
  const std::regex array(R"(std::array<[^;]*\b)" + dim + R"(\b[^;]*>\s+(\w+))");
  const std::regex word(R"(\b)" + dim + R"(\b)");
  std::map<std::string, std::string> found;
  for (const char* folder : {"job", "model"})
    for (const fs::directory_entry& e : fs::directory_iterator(root / folder)) {
      if (e.path().extension() != ".h") continue;
      std::ifstream in(e.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string src = std::regex_replace(std::regex_replace(text.str(), comment, ""), head, ";");
      std::stringstream statements(src);
      for (std::string st; std::getline(statements, st, ';');) {
        if (!std::regex_search(st, word)) continue;
        for (std::sregex_iterator m(st.begin(), st.end(), call), end; m != end; ++m)
          if (std::regex_search((*m)[2].str(), word)) found.emplace((*m)[1].str(), e.path().filename().string());
        if (std::smatch m; std::regex_search(st, m, array)) found.emplace(m[1].str(), e.path().filename().string());
      }
    }
  return found;
}

// The names the slot moves reach (J.Block.Name in the visits and the table moves).
std::set<std::string> moved_names() {
  namespace fs = std::filesystem;
  const fs::path root = fs::path(KSX_EXAMPLES_DIR).parent_path() / "tavrel" / "editing";
  std::set<std::string> names;
  const std::regex member(R"(\.(\w+))");
  for (const char* file : {"model_slot_lists.h", "model_slots.cpp", "model_slots_tables.cpp"}) {
    std::ifstream in(root / file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string src = text.str();
    for (std::sregex_iterator m(src.begin(), src.end(), member), end; m != end; ++m) names.insert((*m)[1].str());
  }
  return names;
}

template <std::size_t N>
void every_array_is_moved_or_left_out(const std::string& dim, const editing::Left_Out_Array (&left_out)[N]) {
  const std::map<std::string, std::string> sized = members_sized_by(dim);
  ASSERT_GT(sized.size(), 20u) << "the scan of the job's headers found almost nothing";
  const std::set<std::string> moved = moved_names();
  std::set<std::string> excepted;
  for (const editing::Left_Out_Array& a : left_out) {
    excepted.insert(std::string(a.name));
    EXPECT_TRUE(sized.count(std::string(a.name))) << a.name << " is left out but no longer sized by " << dim;
    EXPECT_FALSE(moved.count(std::string(a.name))) << a.name << " is both moved and left out";
  }
  for (const auto& [name, file] : sized)
    EXPECT_TRUE(moved.count(name) || excepted.count(name))
        << name << " (" << file << ") has a " << dim << " index and is neither moved by the slot lists nor left out with its reason";
}

TEST(ModelSlotLists, CopyingAndDeletingAPhaseMovesEveryArrayWithAPhaseIndex) {
  copy_and_delete_over_every_array([](job::Refinement_Job& J, auto&& f) { editing::visit_phase_items(J, f); },
                                   editing::Move_Phase_Slots, NPHT, "phases");
}

TEST(ModelSlotLists, CopyingAndDeletingAPatternMovesEveryArrayWithAPatternIndex) {
  copy_and_delete_over_every_array([](job::Refinement_Job& J, auto&& f) { editing::visit_pattern_items(J, f); },
                                   editing::Move_Pattern_Slots, NPATT, "patterns");
}

// The arrays with both indices are visited by both lists, each with its own dimension.
TEST(ModelSlotLists, ThePhaseAndPatternArraysHaveBothIndices) {
  const auto J = std::make_unique<job::Refinement_Job>();
  int arrays = 0;
  editing::visit_phase_pattern_items(*J, [&arrays](auto& a, int phase_dim, int pattern_dim) {
    ++arrays;
    EXPECT_NE(phase_dim, pattern_dim);
    EXPECT_EQ(a.ubound(phase_dim), NPHT);
    EXPECT_EQ(a.ubound(pattern_dim), NPATT);
  });
  EXPECT_GT(arrays, 0);
}

// An array sized by the number of phases or patterns that no list moves would keep a deleted
// phase's or pattern's values in the slot of its successor.
TEST(ModelSlotLists, EveryArrayWithAPhaseOrPatternIndexIsMovedOrLeftOutWithItsReason) {
  every_array_is_moved_or_left_out("NPHT", editing::Phase_Arrays_Left_Out);
  every_array_is_moved_or_left_out("NPATT", editing::Pattern_Arrays_Left_Out);
}

}  // namespace
