// Multi-dimensional arrays with chosen lower bounds, stored by columns.
//
// Formulas of the library and of the programs address arrays as a(i, j) with the index ranges
// their designs give (most from 1, some from 0). This type keeps those bounds, stores the
// elements column by column (the first index runs fastest) and checks every index when
// KSX_BOUNDS_CHECK is defined (debug and sanitizer builds).
//
// A new array of numbers takes its storage already zeroed from the system and does not write
// it again: a large array is mapped, and its pages cost nothing until they are written. Arrays
// sized for the largest job therefore cost a small job only the part it uses.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <sys/mman.h>
#endif

namespace ksx {

// Element types whose value-initialised form is all zero bits. A program may declare one of its
// own records so (a record of numbers only, all 0 when value-initialised).
template <class T>
struct Zero_Bits : std::bool_constant<std::is_arithmetic_v<T>> {};
template <class T>
struct Zero_Bits<std::complex<T>> : Zero_Bits<T> {};

// Storage of the arrays. Elements of Zero_Bits types come zeroed from the allocation and their
// default construction writes nothing; the array only default-constructs elements into storage
// just allocated (its constructors), never into storage it has used.
template <class T>
struct Array_Allocator {
  using value_type = T;
  // Blocks from this size on are mapped (zero pages the system provides when first written).
  static constexpr std::size_t Mapped_Bytes = std::size_t{1} << 17;

  Array_Allocator() = default;
  template <class U>
  Array_Allocator(const Array_Allocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if constexpr (Zero_Bits<T>::value) {
      const std::size_t bytes = n * sizeof(T);
#if defined(__unix__) || defined(__APPLE__)
      if (bytes >= Mapped_Bytes) {
        void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
      }
#endif
      void* p = std::calloc(n == 0 ? 1 : n, sizeof(T));
      if (!p) throw std::bad_alloc();
      return static_cast<T*>(p);
    } else {
      return std::allocator<T>().allocate(n);
    }
  }

  void deallocate(T* p, std::size_t n) noexcept {
    if constexpr (Zero_Bits<T>::value) {
#if defined(__unix__) || defined(__APPLE__)
      if (n * sizeof(T) >= Mapped_Bytes) {
        ::munmap(p, n * sizeof(T));
        return;
      }
#endif
      std::free(p);
    } else {
      std::allocator<T>().deallocate(p, n);
    }
  }

  // Default construction: nothing to write for a Zero_Bits type (the storage is zero).
  template <class U>
  void construct(U* p) {
    if constexpr (!Zero_Bits<U>::value) ::new (static_cast<void*>(p)) U();
  }
  template <class U, class... A>
  void construct(U* p, A&&... a) {
    ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
  }

  friend bool operator==(const Array_Allocator&, const Array_Allocator&) { return true; }
};

// Index range lo..hi of one dimension (empty when hi < lo).
struct Bounds {
  int lo = 1;
  int hi = 0;
};

template <class T, int Rank>
class Array {
  static_assert(Rank >= 1 && Rank <= 7, "Array rank must be 1 to 7");

 public:
  Array() { lo_.fill(1), ext_.fill(0); }

  // Upper bounds, each dimension from 1: Array<double, 2> a(m, n) is a(1:m, 1:n).
  template <class... I>
    requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...))
  explicit Array(I... upper) {
    int k = 0;
    ((lo_[k] = 1, ext_[k] = extent_of(1, static_cast<int>(upper)), ++k), ...);
    data_.resize(count());
  }

  // Explicit bounds per dimension: Array<double, 2> v({0, n}, {1, 3}) is v(0:n, 1:3).
  template <class... B>
    requires(sizeof...(B) == Rank && (std::is_same_v<B, Bounds> && ...))
  explicit Array(B... b) {
    int k = 0;
    ((lo_[k] = b.lo, ext_[k] = extent_of(b.lo, b.hi), ++k), ...);
    data_.resize(count());
  }

  template <class... I>
  T& operator()(I... i) {
    static_assert(sizeof...(I) == Rank, "wrong number of indices");
    return data_[offset({static_cast<int>(i)...})];
  }
  template <class... I>
  const T& operator()(I... i) const {
    static_assert(sizeof...(I) == Rank, "wrong number of indices");
    return data_[offset({static_cast<int>(i)...})];
  }

  // Bounds and extent of dimension dim (1-based, as the designs count dimensions).
  int lbound(int dim) const { return lo_[dim - 1]; }
  int ubound(int dim) const { return lo_[dim - 1] + ext_[dim - 1] - 1; }
  int extent(int dim) const { return ext_[dim - 1]; }

  std::size_t size() const { return data_.size(); }
  bool empty() const { return data_.empty(); }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

  void fill(const T& v) { data_.assign(data_.size(), v); }

  // Sets every element to its value-initialised form. A large array of a Zero_Bits type takes
  // fresh zeroed storage instead of writing its own, so that its pages stay untouched until used.
  void set_zero() {
    if constexpr (Zero_Bits<T>::value) {
      if (data_.size() * sizeof(T) >= Array_Allocator<T>::Mapped_Bytes) {
        std::vector<T, Array_Allocator<T>> fresh;
        fresh.resize(data_.size());
        data_.swap(fresh);
        return;
      }
    }
    fill(T{});
  }

  bool operator==(const Array&) const = default;

 private:
  static int extent_of(int lo, int hi) { return hi >= lo ? hi - lo + 1 : 0; }

  std::size_t count() const {
    std::size_t n = 1;
    for (int e : ext_) n *= static_cast<std::size_t>(e);
    return n;
  }

  std::size_t offset(std::array<int, Rank> idx) const {
    std::size_t off = 0;
    std::size_t stride = 1;
    // Unrolled: every element access of the programs comes through here.
#pragma GCC unroll 7
    for (int k = 0; k < Rank; ++k) {
      const int rel = idx[k] - lo_[k];
#ifdef KSX_BOUNDS_CHECK
      if (rel < 0 || rel >= ext_[k]) {
        std::fprintf(stderr, "ksx::Array: index %d of dimension %d outside %d..%d\n", idx[k],
                     k + 1, lo_[k], lo_[k] + ext_[k] - 1);
        std::abort();
      }
#endif
      off += static_cast<std::size_t>(rel) * stride;
      stride *= static_cast<std::size_t>(ext_[k]);
    }
    return off;
  }

  std::array<int, Rank> lo_;
  std::array<int, Rank> ext_;
  std::vector<T, Array_Allocator<T>> data_;
};

// An array of large records whose elements are made when first written. It has the bounds,
// the indexing and the bounds checks of Array; each element is held on its own, so that an
// array sized for the largest job costs a small job only the elements it uses, and an element
// stays where it is while others are made. Reading an element through a const array that was
// never written gives the value-initialised record.
template <class T, int Rank>
class On_Demand_Array {
 public:
  On_Demand_Array() = default;

  template <class... I>
    requires(sizeof...(I) == Rank && (std::is_integral_v<I> && ...))
  explicit On_Demand_Array(I... upper) : cells_(upper...) {}

  On_Demand_Array(const On_Demand_Array& o) : cells_(shaped_like(o.cells_)) { copy_cells(o); }
  On_Demand_Array& operator=(const On_Demand_Array& o) {
    if (this != &o) {
      cells_ = shaped_like(o.cells_);
      copy_cells(o);
    }
    return *this;
  }
  On_Demand_Array(On_Demand_Array&&) noexcept = default;
  On_Demand_Array& operator=(On_Demand_Array&&) noexcept = default;

  template <class... I>
  T& operator()(I... i) {
    std::unique_ptr<T>& c = cells_(i...);
    if (!c) c = std::make_unique<T>();
    return *c;
  }
  template <class... I>
  const T& operator()(I... i) const {
    const std::unique_ptr<T>& c = cells_(i...);
    return c ? *c : blank();
  }

  int lbound(int dim) const { return cells_.lbound(dim); }
  int ubound(int dim) const { return cells_.ubound(dim); }
  int extent(int dim) const { return cells_.extent(dim); }
  std::size_t size() const { return cells_.size(); }
  bool empty() const { return cells_.empty(); }

  // Sets every element to its value-initialised form (the elements are let go).
  void set_zero() {
    for (std::unique_ptr<T>& c : cells_) c.reset();
  }

  // Element at storage offset to becomes a copy of the one at offset from (column order).
  void copy_element(std::size_t from, std::size_t to) {
    std::unique_ptr<T>* c = cells_.data();
    if (from == to) return;
    if (!c[from])
      c[to].reset();
    else if (c[to])
      *c[to] = *c[from];
    else
      c[to] = std::make_unique<T>(*c[from]);
  }

 private:
  static const T& blank() {
    static const T b{};
    return b;
  }
  static Array<std::unique_ptr<T>, Rank> shaped_like(const Array<std::unique_ptr<T>, Rank>& a) {
    return shaped(a, std::make_integer_sequence<int, Rank>());
  }
  template <int... D>
  static Array<std::unique_ptr<T>, Rank> shaped(const Array<std::unique_ptr<T>, Rank>& a,
                                                std::integer_sequence<int, D...>) {
    return Array<std::unique_ptr<T>, Rank>(Bounds{a.lbound(D + 1), a.ubound(D + 1)}...);
  }
  void copy_cells(const On_Demand_Array& o) {
    const std::unique_ptr<T>* from = o.cells_.data();
    std::unique_ptr<T>* to = cells_.data();
    for (std::size_t k = 0; k < o.cells_.size(); ++k)
      if (from[k]) to[k] = std::make_unique<T>(*from[k]);
  }

  Array<std::unique_ptr<T>, Rank> cells_;
};

// A matrix addressed a(row, column), usually from 1.
template <class T>
using Matrix = Array<T, 2>;

}  // namespace ksx
