// A library table of constant rows, with the one state its users see: built or released.
//
// The rows are made once, on first use, by the function the table is given (a function-local
// constant built from the module's constant data), and never change afterwards. Building the
// table again or releasing it changes only whether it is present, so a row read through the
// table stays in place and keeps its values for the whole run, whatever the order of the calls.
// The table itself holds a pointer and a flag: it is constant-initialised and costs a program
// nothing at start-up.
#pragma once

#include <vector>

namespace ksx {

template <class Row>
class Const_Table {
 public:
  using Rows = std::vector<Row>;

  constexpr explicit Const_Table(const Rows& (*rows)()) noexcept : rows_(rows) {}
  Const_Table(const Const_Table&) = delete;
  Const_Table& operator=(const Const_Table&) = delete;

  // Marks the table present (its builder) or absent (its release).
  void emplace() noexcept { present_ = true; }
  void reset() noexcept { present_ = false; }

  bool has_value() const noexcept { return present_; }
  explicit operator bool() const noexcept { return present_; }

  // The rows, row i of the design in (*table)[i-1]. They are the same constant rows whether the
  // table is present or not; callers build it first as its module asks.
  const Rows& operator*() const { return rows_(); }
  const Rows* operator->() const { return &rows_(); }

 private:
  const Rows& (*rows_)();
  bool present_ = false;
};

}  // namespace ksx
