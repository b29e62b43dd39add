#include "tavrel/global_arrays.h"

#include <algorithm>
#include <functional>
#include <utility>
#include <new>
#include <stdexcept>
#include <vector>

#include "tavrel/model/control_data_types.h"
#include "tavrel/job/refinement_job.h"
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

int nn(int v) { return std::max(v, 0); }

// The sizes the shapes are made of: sizes that come out negative count as 0.
struct Sizes {
  int M, O, R, P, N;  // MaxPARAM, MaxOVERL, MaxREFLX, MaxPOINT, Pattern_Count
};
Sizes sizes_of(const Run_Dimensions_Type& d, int num_patterns) {
  return {nn(d.MaxPARAM), nn(d.MaxOVERL), nn(d.MaxREFLX), nn(d.MaxPOINT), nn(num_patterns)};
}

struct Entry {
  const char* name;
  const char* label;  // name used by the release report
  std::int64_t elem_bytes;
  std::function<Shape(const Sizes&)> shape;              // the shape the dimensions give
  std::function<void(job::Run_Arrays&, const Shape&)> create;  // allocates (zero-filled) with that shape
  std::function<void(job::Run_Arrays&)> release;
  std::function<void(job::Run_Arrays&)> clear;  // empty: not cleared by the reset
  std::size_t index = 0;                        // its place in the table and in the job's state
};

template <class T, int Rank, std::size_t... K>
ksx::Array<T, Rank> make_array(const Shape& s, std::index_sequence<K...>) {
  return ksx::Array<T, Rank>(s[K]...);
}

template <class T, int Rank>
Entry entry(const char* name, const char* label, ksx::Array<T, Rank> job::Run_Arrays::*a, std::int64_t elem_bytes,
            std::function<Shape(const Sizes&)> shape, bool cleared) {
  Entry e;
  e.name = name;
  e.label = label;
  e.elem_bytes = elem_bytes;
  e.shape = std::move(shape);
  e.create = [a](job::Run_Arrays& r, const Shape& s) {
    r.*a = make_array<T, Rank>(s, std::make_index_sequence<Rank>{});
  };
  e.release = [a](job::Run_Arrays& r) { r.*a = ksx::Array<T, Rank>(); };
  // Cleared to the elements' value-initialised form: a large array takes fresh zeroed storage
  // rather than writing its own.
  if (cleared) e.clear = [a](job::Run_Arrays& r) { (r.*a).set_zero(); };
  return e;
}

using A1 = ksx::Bounds;

// Dimension 1..hi.
ksx::Bounds to(int hi) { return {1, hi}; }

// The arrays of a job, built once: each entry reaches its array in the job it is given.
std::vector<Entry>& table() {
  static std::vector<Entry> t;
  if (!t.empty()) return t;
  auto add = [](Entry e) {
    e.index = t.size();
    t.push_back(std::move(e));
  };
  using job::Run_Arrays;
  auto m1 = [](const Sizes& z) { return Shape{to(z.M)}; };
  auto m0 = [](const Sizes& z) { return Shape{A1{0, z.M}}; };
  auto o1 = [](const Sizes& z) { return Shape{to(z.O)}; };
  auto rn = [](const Sizes& z) { return Shape{to(z.R), to(z.N)}; };
  auto pn = [](const Sizes& z) { return Shape{to(z.P), to(z.N)}; };
  // Parameter block.
  add(entry<std::string, 1>("NAMPAR", "NAMPAR", &Run_Arrays::NAMPAR, 20, m1, true));
  add(entry<int, 1>("ILI", "ILI", &Run_Arrays::ILI, 4, m1, true));
  add(entry<int, 1>("NUMPAR", "NUMPAR", &Run_Arrays::NUMPAR, 4, m1, true));
  add(entry<int, 1>("JPOUT", "JPOUT", &Run_Arrays::JPOUT, 4, m1, true));
  add(entry<int, 1>("IANA", "IANA", &Run_Arrays::IANA, 4, m1, true));
  add(entry<double, 1>("SHF", "SHF", &Run_Arrays::SHF, 8, m1, true));
  add(entry<double, 1>("VLIM1", "VLM1", &Run_Arrays::VLIM1, 8, m1, true));
  add(entry<double, 1>("VLIM2", "VLM2", &Run_Arrays::VLIM2, 8, m1, true));
  add(entry<int, 1>("VL_Ch", "VL_ch", &Run_Arrays::VL_Ch, 4, m1, true));
  add(entry<double, 1>("DERIV", "DERIV", &Run_Arrays::DERIV, 8, m1, true));
  add(entry<double, 1>("VX", "VX", &Run_Arrays::VX, 8, m1, true));
  add(entry<double, 1>("DVX", "DVX", &Run_Arrays::DVX, 8, m1, true));
  add(entry<double, 1>("VALX", "VALX", &Run_Arrays::VALX, 8, m0, true));
  add(entry<double, 1>("SVALX", "SVALX", &Run_Arrays::SVALX, 8, m0, true));
  add(entry<double, 2>("RJAC", "RJAC", &Run_Arrays::RJAC, 8, [](const Sizes& z) { return Shape{to(z.M), to(z.M)}; }, true));
  // Overlap block and solutions (not cleared by the reset).
  add(entry<double, 1>("TANN", "TANN", &Run_Arrays::TANN, 8, o1, false));
  add(entry<double, 1>("TANN2", "TANN2", &Run_Arrays::TANN2, 8, o1, false));
  add(entry<double, 1>("HSS", "HSS", &Run_Arrays::HSS, 8, o1, false));
  add(entry<double, 2>("DERSTO", "DERSTO", &Run_Arrays::DERSTO, 8, [](const Sizes& z) { return Shape{to(z.O), to(z.M)}; }, false));
  add(entry<double, 2>("SOLUC", "SOLUC", &Run_Arrays::SOLUC, 8, [](const Sizes& z) { return Shape{to(z.M), to(10)}; }, false));
  // Reflection block.
  add(entry<int, 2>("SPEC_REF", "spec_ref", &Run_Arrays::SPEC_REF, 4, rn, false));
  add(entry<int, 2>("IREFS", "IREFS", &Run_Arrays::IREFS, 4, rn, true));
  add(entry<Extra_SX_Info, 2>("extraSXinfo", "extraSXinfo", &Run_Arrays::extraSXinfo, 15 * 8, rn, true));
  add(entry<Wght_Record, 1>("WGHT", "WGHT", &Run_Arrays::WGHT, 4 + 6 * 8, [](const Sizes& z) { return Shape{to(z.N)}; }, false));
  add(entry<int, 2>("MLT", "MLT", &Run_Arrays::MLT, 4, rn, true));
  add(entry<int, 2>("ICOD", "ICOD", &Run_Arrays::ICOD, 4, rn, true));
  add(entry<int, 2>("IHKL", "IHKL", &Run_Arrays::IHKL, 4, rn, true));
  add(entry<char, 2>("Code_ph", "code_ph", &Run_Arrays::Code_ph, 1, [](const Sizes& z) { return Shape{to(z.R), to(50)}; }, true));
  struct Real2 {
    const char* name;
    const char* label;
    ksx::Array<double, 2> Run_Arrays::*a;
  };
  const Real2 reals[] = {{"FF", "FF", &Run_Arrays::FF},       {"FHASEN", "PHASEN", &Run_Arrays::FHASEN},
                         {"HALFL", "HALFL", &Run_Arrays::HALFL}, {"HALFG", "HALFG", &Run_Arrays::HALFG},
                         {"GAM", "GAM", &Run_Arrays::GAM},    {"GGI", "GGI", &Run_Arrays::GGI},
                         {"CCI", "CCI", &Run_Arrays::CCI},    {"ALFI", "ALFI", &Run_Arrays::ALFI},
                         {"BETI", "BETI", &Run_Arrays::BETI}, {"SL_I", "SL_I", &Run_Arrays::SL_I},
                         {"DL_I", "DL_I", &Run_Arrays::DL_I}, {"ASFA", "ASFA", &Run_Arrays::ASFA},
                         {"BSFA", "BSFA", &Run_Arrays::BSFA}, {"FOBS", "FOBS", &Run_Arrays::FOBS},
                         {"SIGM", "SIGM", &Run_Arrays::SIGM}, {"CORR", "CORR", &Run_Arrays::CORR}};
  for (const Real2& r : reals) add(entry<double, 2>(r.name, r.label, r.a, 8, rn, true));
  add(entry<double, 3>("REFS", "REFS", &Run_Arrays::REFS, 8, [](const Sizes& z) { return Shape{to(z.R), to(6), to(z.N)}; }, true));
  add(entry<std::complex<double>, 2>("Mhv", "Mhv", &Run_Arrays::Mhv, 16, [](const Sizes& z) { return Shape{to(3), to(z.R)}; }, true));
  // Point block.
  add(entry<double, 2>("TXV", "TXV", &Run_Arrays::TXV, 8, pn, true));
  add(entry<double, 2>("Y", "Y", &Run_Arrays::Y, 8, pn, true));
  add(entry<double, 2>("VAR", "VAR", &Run_Arrays::VAR, 8, [](const Sizes& z) { return Shape{to(z.P), to(std::max(z.N, 2))}; }, true));
  add(entry<double, 2>("YC", "YC", &Run_Arrays::YC, 8, pn, true));
  add(entry<double, 2>("BK", "BK", &Run_Arrays::BK, 8, pn, true));
  add(entry<long long, 2>("KR", "KR", &Run_Arrays::KR, 8, pn, true));
  add(entry<int, 2>("IWW", "IWW", &Run_Arrays::IWW, 4, pn, true));
  return t;
}

// Whether the job holds the entry's array, and the bytes it takes.
using Held = job::Run_Arrays::Held_Array;
Held held(const job::Run_Arrays& r, const Entry& e) {
  return e.index < r.Held_Arrays.size() ? r.Held_Arrays[e.index] : Held{};
}
void set_held(job::Run_Arrays& r, const Entry& e, Held h) {
  if (r.Held_Arrays.size() < table().size()) r.Held_Arrays.resize(table().size());
  r.Held_Arrays[e.index] = h;
}

Entry* find(const std::string& name) {
  for (Entry& e : table())
    if (name == e.name) return &e;
  return nullptr;
}

// Allocates one entry of the arrays with the given shape, or reports the failure and stops.
void allocate(job::Refinement_Job& J, job::Run_Arrays& r, Entry& e, const char* report_name, const Shape& shape) {
  const std::int64_t bytes = count_of(shape) * e.elem_bytes;
  const bool over = r.Memory_Limit > 0 && r.Allocated_Memory + bytes > r.Memory_Limit;
  bool ok = !over;
  if (ok) {
    try {
      e.create(r, shape);
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) Allocation_Error(J, report_name, r.Allocated_Memory);
  set_held(r, e, {true, bytes});
  r.Allocated_Memory += bytes;
}

void release(job::Run_Arrays& r, Entry& e) {
  const Held h = held(r, e);
  if (!h.allocated) return;
  e.release(r);
  set_held(r, e, {});
  r.Allocated_Memory -= h.bytes;
}

}  // namespace

namespace job {

Run_Arrays::Run_Arrays(Refinement_Job& J, const Run_Dimensions_Type& dims, int num_patterns, std::int64_t memory_limit)
    : Memory_Limit(memory_limit) {
  const Sizes z = sizes_of(dims, num_patterns);
  for (Entry& e : table()) allocate(J, *this, e, e.name, e.shape(z));
}

}  // namespace job

// The arrays held before go first; every array is then allocated afresh with the shape of the
// present dimensions, so that none is smaller than the indices the job will use.
void Allocate_Global_Arrays(job::Refinement_Job& J) {
  const std::int64_t limit = J.Arrays.Memory_Limit;
  Deallocate_Global_Arrays(J);
  J.Arrays = job::Run_Arrays(J, J.Run_Dimensions, J.Control.Pattern_Count, limit);
}

void Deallocate_Global_Arrays(job::Refinement_Job& J) {
  job::Run_Arrays& r = J.Arrays;
  Entry* wght = find("WGHT");
  for (Entry& e : table())
    if (&e != wght) release(r, e);
  release(r, *wght);
}

void Allocate_SimAnneal_Profile(job::Refinement_Job& J) {
  Entry& y = *find("Y");
  release(J.Arrays, y);
  // Two columns at least, one per pattern when there are more: the pattern readers fill one
  // column per pattern, and a third pattern would be written beyond two columns.
  const Sizes z = sizes_of(J.Run_Dimensions, J.Control.Pattern_Count);
  allocate(J, J.Arrays, y, "Y_SimAnneal", Shape{to(z.P), to(std::max(z.N, 2))});
}

void Allocation_Error(job::Refinement_Job& J, const std::string& name, std::int64_t memory) {
  Write_Message(J, " => Error allocating " + name);
  Write_Message(J, "    Already allocated memory: " + fixfmt::I(memory, 10) + " bytes");
  Deallocate_Global_Arrays(J);
  Write_Message_Stop(J, "    Deallocation of memory and stop proceeds", true);
  throw Program_Stop{};  // not reached
}

bool Global_Array_Allocated(job::Refinement_Job& J, const std::string& name) {
  const Entry* e = find(name);
  return e && held(J.Arrays, *e).allocated;
}

void Clear_Global_Arrays(job::Refinement_Job& J) {
  job::Run_Arrays& r = J.Arrays;
  for (Entry& e : table())
    if (e.clear && held(r, e).allocated) e.clear(r);
}

}  // namespace tavrel
