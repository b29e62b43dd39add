#include "tavrel/global_arrays.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <new>
#include <stdexcept>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

// Index ranges of an array, one per dimension.
using Shape = std::vector<ksx::Bounds>;

std::int64_t count_of(const Shape& s) {
  std::int64_t n = 1;
  for (const ksx::Bounds& b : s) n *= std::max(b.hi - b.lo + 1, 0);
  return n;
}

bool same_shape(const Shape& a, const Shape& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t k = 0; k < a.size(); ++k) {
    const int ea = std::max(a[k].hi - a[k].lo + 1, 0), eb = std::max(b[k].hi - b[k].lo + 1, 0);
    if (ea != eb || (ea > 0 && a[k].lo != b[k].lo)) return false;
  }
  return true;
}

struct Entry {
  const char* name;
  const char* label;  // name used by the release report
  std::int64_t elem_bytes;
  std::function<Shape()> shape;                 // the shape the job's dimensions give
  std::function<void(const Shape&)> create;     // allocates (zero-filled) with that shape
  std::function<Shape()> current;               // the shape held now
  std::function<void()> release;
  std::function<void()> clear;  // empty: not cleared by the reset
  bool allocated = false;
  std::int64_t bytes = 0;
};

int nn(int v) { return std::max(v, 0); }

// Shapes of the job: sizes that come out negative count as 0.
int M() { return nn(job::Job().Run_Dimensions.MaxPARAM); }
int O() { return nn(job::Job().Run_Dimensions.MaxOVERL); }
int R() { return nn(job::Job().Run_Dimensions.MaxREFLX); }
int P() { return nn(job::Job().Run_Dimensions.MaxPOINT); }
int N() { return nn(job::Job().Control.Num_Patterns); }

template <class T, int Rank, std::size_t... K>
ksx::Array<T, Rank> make_array(const Shape& s, std::index_sequence<K...>) {
  return ksx::Array<T, Rank>(s[K]...);
}

template <class T, int Rank>
Entry entry(const char* name, const char* label, ksx::Array<T, Rank>& a, std::int64_t elem_bytes,
            std::function<Shape()> shape, bool cleared) {
  Entry e;
  e.name = name;
  e.label = label;
  e.elem_bytes = elem_bytes;
  e.shape = std::move(shape);
  e.create = [&a](const Shape& s) { a = make_array<T, Rank>(s, std::make_index_sequence<Rank>{}); };
  e.current = [&a] {
    Shape s;
    for (int d = 1; d <= Rank; ++d) s.push_back({a.lbound(d), a.ubound(d)});
    return s;
  };
  e.release = [&a] { a = ksx::Array<T, Rank>(); };
  // Cleared to the elements' value-initialised form: a large array takes fresh zeroed storage
  // rather than writing its own.
  if (cleared) e.clear = [&a] { a.set_zero(); };
  return e;
}

using A1 = ksx::Bounds;

// Dimension 1..hi.
ksx::Bounds to(int hi) { return {1, hi}; }

std::vector<Entry>& table() {
  auto& J = job::Job();
  static std::vector<Entry> t;
  if (!t.empty()) return t;
  auto add = [](Entry e) { t.push_back(std::move(e)); };
  auto m1 = [] { return Shape{to(M())}; };
  auto m0 = [] { return Shape{A1{0, M()}}; };
  auto o1 = [] { return Shape{to(O())}; };
  auto rn = [] { return Shape{to(R()), to(N())}; };
  auto pn = [] { return Shape{to(P()), to(N())}; };
  // Parameter block.
  add(entry<std::string, 1>("NAMPAR", "NAMPAR", J.Arrays.NAMPAR, 20, m1, true));
  add(entry<int, 1>("ILI", "ILI", J.Arrays.ILI, 4, m1, true));
  add(entry<int, 1>("NUMPAR", "NUMPAR", J.Arrays.NUMPAR, 4, m1, true));
  add(entry<int, 1>("JPOUT", "JPOUT", J.Arrays.JPOUT, 4, m1, true));
  add(entry<int, 1>("IANA", "IANA", J.Arrays.IANA, 4, m1, true));
  add(entry<double, 1>("SHF", "SHF", J.Arrays.SHF, 8, m1, true));
  add(entry<double, 1>("VLIM1", "VLM1", J.Arrays.VLIM1, 8, m1, true));
  add(entry<double, 1>("VLIM2", "VLM2", J.Arrays.VLIM2, 8, m1, true));
  add(entry<int, 1>("VL_Ch", "VL_ch", J.Arrays.VL_Ch, 4, m1, true));
  add(entry<double, 1>("DERIV", "DERIV", J.Arrays.DERIV, 8, m1, true));
  add(entry<double, 1>("VX", "VX", J.Arrays.VX, 8, m1, true));
  add(entry<double, 1>("DVX", "DVX", J.Arrays.DVX, 8, m1, true));
  add(entry<double, 1>("VALX", "VALX", J.Arrays.VALX, 8, m0, true));
  add(entry<double, 1>("SVALX", "SVALX", J.Arrays.SVALX, 8, m0, true));
  add(entry<double, 2>("RJAC", "RJAC", J.Arrays.RJAC, 8, [] { return Shape{to(M()), to(M())}; }, true));
  // Overlap block and solutions (not cleared by the reset).
  add(entry<double, 1>("TANN", "TANN", J.Arrays.TANN, 8, o1, false));
  add(entry<double, 1>("TANN2", "TANN2", J.Arrays.TANN2, 8, o1, false));
  add(entry<double, 1>("HSS", "HSS", J.Arrays.HSS, 8, o1, false));
  add(entry<double, 2>("DERSTO", "DERSTO", J.Arrays.DERSTO, 8, [] { return Shape{to(O()), to(M())}; }, false));
  add(entry<double, 2>("SOLUC", "SOLUC", J.Arrays.SOLUC, 8, [] { return Shape{to(M()), to(10)}; }, false));
  // Reflection block.
  add(entry<int, 2>("SPEC_REF", "spec_ref", J.Arrays.SPEC_REF, 4, rn, false));
  add(entry<int, 2>("IREFS", "IREFS", J.Arrays.IREFS, 4, rn, true));
  add(entry<Extra_SX_Info, 2>("extraSXinfo", "extraSXinfo", J.Arrays.extraSXinfo, 15 * 8, rn, true));
  add(entry<Wght_Record, 1>("WGHT", "WGHT", J.Arrays.WGHT, 4 + 6 * 8, [] { return Shape{to(N())}; }, false));
  add(entry<int, 2>("MLT", "MLT", J.Arrays.MLT, 4, rn, true));
  add(entry<int, 2>("ICOD", "ICOD", J.Arrays.ICOD, 4, rn, true));
  add(entry<int, 2>("IHKL", "IHKL", J.Arrays.IHKL, 4, rn, true));
  add(entry<char, 2>("Code_ph", "code_ph", J.Arrays.Code_ph, 1, [] { return Shape{to(R()), to(50)}; }, true));
  struct Real2 {
    const char* name;
    const char* label;
    ksx::Array<double, 2>* a;
  };
  const Real2 reals[] = {{"FF", "FF", &J.Arrays.FF},       {"FHASEN", "PHASEN", &J.Arrays.FHASEN},
                         {"HALFL", "HALFL", &J.Arrays.HALFL}, {"HALFG", "HALFG", &J.Arrays.HALFG},
                         {"GAM", "GAM", &J.Arrays.GAM},    {"GGI", "GGI", &J.Arrays.GGI},
                         {"CCI", "CCI", &J.Arrays.CCI},    {"ALFI", "ALFI", &J.Arrays.ALFI},
                         {"BETI", "BETI", &J.Arrays.BETI}, {"SL_I", "SL_I", &J.Arrays.SL_I},
                         {"DL_I", "DL_I", &J.Arrays.DL_I}, {"ASFA", "ASFA", &J.Arrays.ASFA},
                         {"BSFA", "BSFA", &J.Arrays.BSFA}, {"FOBS", "FOBS", &J.Arrays.FOBS},
                         {"SIGM", "SIGM", &J.Arrays.SIGM}, {"CORR", "CORR", &J.Arrays.CORR}};
  for (const Real2& r : reals) add(entry<double, 2>(r.name, r.label, *r.a, 8, rn, true));
  add(entry<double, 3>("REFS", "REFS", J.Arrays.REFS, 8, [] { return Shape{to(R()), to(6), to(N())}; }, true));
  add(entry<std::complex<double>, 2>("Mhv", "Mhv", J.Arrays.Mhv, 16, [] { return Shape{to(3), to(R())}; }, true));
  // Point block.
  add(entry<double, 2>("TXV", "TXV", J.Arrays.TXV, 8, pn, true));
  add(entry<double, 2>("Y", "Y", J.Arrays.Y, 8, pn, true));
  add(entry<double, 2>("VAR", "VAR", J.Arrays.VAR, 8, [] { return Shape{to(P()), to(std::max(N(), 2))}; }, true));
  add(entry<double, 2>("YC", "YC", J.Arrays.YC, 8, pn, true));
  add(entry<double, 2>("BK", "BK", J.Arrays.BK, 8, pn, true));
  add(entry<int, 2>("KR", "KR", J.Arrays.KR, 4, pn, true));
  add(entry<int, 2>("IWW", "IWW", J.Arrays.IWW, 4, pn, true));
  return t;
}

Entry* find(const std::string& name) {
  for (Entry& e : table())
    if (name == e.name) return &e;
  return nullptr;
}

// Allocates one entry with the given shape, or reports the failure and stops.
void allocate(Entry& e, const char* report_name, const Shape& shape) {
  auto& J = job::Job();
  const std::int64_t bytes = count_of(shape) * e.elem_bytes;
  const bool over = J.Arrays.Memory_Limit > 0 && J.Arrays.Allocated_Memory + bytes > J.Arrays.Memory_Limit;
  bool ok = !over;
  if (ok) {
    try {
      e.create(shape);
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) Allocation_Error(report_name, J.Arrays.Allocated_Memory);
  e.allocated = true;
  e.bytes = bytes;
  J.Arrays.Allocated_Memory += bytes;
}

void release(Entry& e) {
  if (!e.allocated) return;
  e.release();
  e.allocated = false;
  job::Job().Arrays.Allocated_Memory -= e.bytes;
  e.bytes = 0;
}

}  // namespace

// An array already allocated with the shape of the present dimensions is kept as it is; one of
// another shape (the dimensions or the number of patterns changed since) is allocated afresh,
// so that no array is smaller than the indices the job will use.
void Allocate_Global_Arrays() {
  for (Entry& e : table()) {
    const Shape wanted = e.shape();
    if (e.allocated && same_shape(e.current(), wanted)) continue;
    release(e);
    allocate(e, e.name, wanted);
  }
}

void Deallocate_Global_Arrays() {
  Entry* wght = find("WGHT");
  for (Entry& e : table())
    if (&e != wght) release(e);
  release(*wght);
}

void Allocate_SimAnneal_Profile() {
  Entry& y = *find("Y");
  release(y);
  // Two columns at least, one per pattern when there are more: the pattern readers fill one
  // column per pattern.
  allocate(y, "Y_SimAnneal", Shape{to(P()), to(std::max(N(), 2))});
}

void Allocation_Error(const std::string& name, std::int64_t memory) {
  Write_Message(" => Error allocating " + name);
  Write_Message("    Already allocated memory: " + fixfmt::I(memory, 10) + " bytes");
  Deallocate_Global_Arrays();
  Write_Message_Stop("    Deallocation of memory and stop proceeds", true);
  throw Program_Stop{};  // not reached
}

bool Global_Array_Allocated(const std::string& name) {
  const Entry* e = find(name);
  return e && e->allocated;
}

void Clear_Global_Arrays() {
  for (Entry& e : table())
    if (e.allocated && e.clear) e.clear();
}

}  // namespace tavrel
