#include "tavrel/global_arrays.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "tavrel/control_data/control_data.h"
#include "tavrel/dimensions.h"
#include "tavrel/messages.h"
#include "text/fixed_format.h"

namespace tavrel {

namespace {

struct Entry {
  const char* name;
  const char* label;  // name used by the release report
  std::int64_t elem_bytes;
  std::function<std::int64_t()> count;
  std::function<void()> create;
  std::function<void()> release;
  std::function<void()> clear;  // empty: not cleared by the reset
  bool allocated = false;
  std::int64_t bytes = 0;
};

int nn(int v) { return std::max(v, 0); }

// Shapes of the job: sizes that come out negative count as 0.
int M() { return nn(Run_Dimensions.MaxPARAM); }
int O() { return nn(Run_Dimensions.MaxOVERL); }
int R() { return nn(Run_Dimensions.MaxREFLX); }
int P() { return nn(Run_Dimensions.MaxPOINT); }
int N() { return nn(Num_Patterns); }

template <class T, int Rank>
Entry entry(const char* name, const char* label, ksx::Array<T, Rank>& a, std::int64_t elem_bytes,
            std::function<ksx::Array<T, Rank>()> make, bool cleared, T zero = T{}) {
  Entry e;
  e.name = name;
  e.label = label;
  e.elem_bytes = elem_bytes;
  auto shape = std::make_shared<std::function<ksx::Array<T, Rank>()>>(make);
  e.create = [&a, shape] { a = (*shape)(); };
  e.release = [&a] { a = ksx::Array<T, Rank>(); };
  if (cleared) e.clear = [&a, zero] { a.fill(zero); };
  return e;
}

using A1 = ksx::Bounds;

std::vector<Entry>& table() {
  static std::vector<Entry> t;
  if (!t.empty()) return t;
  auto add = [](Entry e, std::function<std::int64_t()> count) {
    e.count = std::move(count);
    t.push_back(std::move(e));
  };
  auto m1 = [] { return static_cast<std::int64_t>(M()); };
  auto m0 = [] { return static_cast<std::int64_t>(M()) + 1; };
  auto rn = [] { return static_cast<std::int64_t>(R()) * N(); };
  auto pn = [] { return static_cast<std::int64_t>(P()) * N(); };
  // Parameter block.
  add(entry<std::string, 1>("NAMPAR", "NAMPAR", NAMPAR, 20, [] { return ksx::Array<std::string, 1>(M()); }, true), m1);
  add(entry<int, 1>("ILI", "ILI", ILI, 4, [] { return ksx::Array<int, 1>(M()); }, true), m1);
  add(entry<int, 1>("NUMPAR", "NUMPAR", NUMPAR, 4, [] { return ksx::Array<int, 1>(M()); }, true), m1);
  add(entry<int, 1>("JPOUT", "JPOUT", JPOUT, 4, [] { return ksx::Array<int, 1>(M()); }, true), m1);
  add(entry<int, 1>("IANA", "IANA", IANA, 4, [] { return ksx::Array<int, 1>(M()); }, true), m1);
  add(entry<double, 1>("SHF", "SHF", SHF, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<double, 1>("VLIM1", "VLM1", VLIM1, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<double, 1>("VLIM2", "VLM2", VLIM2, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<int, 1>("VL_Ch", "VL_ch", VL_Ch, 4, [] { return ksx::Array<int, 1>(M()); }, true), m1);
  add(entry<double, 1>("DERIV", "DERIV", DERIV, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<double, 1>("VX", "VX", VX, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<double, 1>("DVX", "DVX", DVX, 8, [] { return ksx::Array<double, 1>(M()); }, true), m1);
  add(entry<double, 1>("VALX", "VALX", VALX, 8, [] { return ksx::Array<double, 1>(A1{0, M()}); }, true), m0);
  add(entry<double, 1>("SVALX", "SVALX", SVALX, 8, [] { return ksx::Array<double, 1>(A1{0, M()}); }, true), m0);
  add(entry<double, 2>("RJAC", "RJAC", RJAC, 8, [] { return ksx::Array<double, 2>(M(), M()); }, true),
      [] { return static_cast<std::int64_t>(M()) * M(); });
  // Overlap block and solutions (not cleared by the reset).
  auto o1 = [] { return static_cast<std::int64_t>(O()); };
  add(entry<double, 1>("TANN", "TANN", TANN, 8, [] { return ksx::Array<double, 1>(O()); }, false), o1);
  add(entry<double, 1>("TANN2", "TANN2", TANN2, 8, [] { return ksx::Array<double, 1>(O()); }, false), o1);
  add(entry<double, 1>("HSS", "HSS", HSS, 8, [] { return ksx::Array<double, 1>(O()); }, false), o1);
  add(entry<double, 2>("DERSTO", "DERSTO", DERSTO, 8, [] { return ksx::Array<double, 2>(O(), M()); }, false),
      [] { return static_cast<std::int64_t>(O()) * M(); });
  add(entry<double, 2>("SOLUC", "SOLUC", SOLUC, 8, [] { return ksx::Array<double, 2>(M(), 10); }, false),
      [] { return static_cast<std::int64_t>(M()) * 10; });
  // Reflection block.
  add(entry<int, 2>("SPEC_REF", "spec_ref", SPEC_REF, 4, [] { return ksx::Array<int, 2>(R(), N()); }, false), rn);
  add(entry<int, 2>("IREFS", "IREFS", IREFS, 4, [] { return ksx::Array<int, 2>(R(), N()); }, true), rn);
  add(entry<Extra_SX_Info, 2>("extraSXinfo", "extraSXinfo", extraSXinfo, 15 * 8,
                              [] { return ksx::Array<Extra_SX_Info, 2>(R(), N()); }, true), rn);
  add(entry<Wght_Record, 1>("WGHT", "WGHT", WGHT, 4 + 6 * 8, [] { return ksx::Array<Wght_Record, 1>(N()); }, false),
      [] { return static_cast<std::int64_t>(N()); });
  add(entry<int, 2>("MLT", "MLT", MLT, 4, [] { return ksx::Array<int, 2>(R(), N()); }, true), rn);
  add(entry<int, 2>("ICOD", "ICOD", ICOD, 4, [] { return ksx::Array<int, 2>(R(), N()); }, true), rn);
  add(entry<int, 2>("IHKL", "IHKL", IHKL, 4, [] { return ksx::Array<int, 2>(R(), N()); }, true), rn);
  add(entry<char, 2>("Code_ph", "code_ph", Code_ph, 1, [] { return ksx::Array<char, 2>(R(), 50); }, true, '\0'),
      [] { return static_cast<std::int64_t>(R()) * 50; });
  struct Real2 {
    const char* name;
    const char* label;
    ksx::Array<double, 2>* a;
  };
  const Real2 reals[] = {{"FF", "FF", &FF},       {"FHASEN", "PHASEN", &FHASEN},
                         {"HALFL", "HALFL", &HALFL}, {"HALFG", "HALFG", &HALFG},
                         {"GAM", "GAM", &GAM},    {"GGI", "GGI", &GGI},
                         {"CCI", "CCI", &CCI},    {"ALFI", "ALFI", &ALFI},
                         {"BETI", "BETI", &BETI}, {"SL_I", "SL_I", &SL_I},
                         {"DL_I", "DL_I", &DL_I}, {"ASFA", "ASFA", &ASFA},
                         {"BSFA", "BSFA", &BSFA}, {"FOBS", "FOBS", &FOBS},
                         {"SIGM", "SIGM", &SIGM}, {"CORR", "CORR", &CORR}};
  for (const Real2& r : reals)
    add(entry<double, 2>(r.name, r.label, *r.a, 8, [] { return ksx::Array<double, 2>(R(), N()); }, true), rn);
  add(entry<double, 3>("REFS", "REFS", REFS, 8, [] { return ksx::Array<double, 3>(R(), 6, N()); }, true),
      [] { return static_cast<std::int64_t>(R()) * 6 * N(); });
  add(entry<std::complex<double>, 2>("Mhv", "Mhv", Mhv, 16,
                                     [] { return ksx::Array<std::complex<double>, 2>(3, R()); }, true),
      [] { return static_cast<std::int64_t>(3) * R(); });
  // Point block.
  add(entry<double, 2>("TXV", "TXV", TXV, 8, [] { return ksx::Array<double, 2>(P(), N()); }, true), pn);
  add(entry<double, 2>("Y", "Y", Y, 8, [] { return ksx::Array<double, 2>(P(), N()); }, true), pn);
  add(entry<double, 2>("VAR", "VAR", VAR, 8, [] { return ksx::Array<double, 2>(P(), std::max(N(), 2)); }, true),
      [] { return static_cast<std::int64_t>(P()) * std::max(N(), 2); });
  add(entry<double, 2>("YC", "YC", YC, 8, [] { return ksx::Array<double, 2>(P(), N()); }, true), pn);
  add(entry<double, 2>("BK", "BK", BK, 8, [] { return ksx::Array<double, 2>(P(), N()); }, true), pn);
  add(entry<int, 2>("KR", "KR", KR, 4, [] { return ksx::Array<int, 2>(P(), N()); }, true), pn);
  add(entry<int, 2>("IWW", "IWW", IWW, 4, [] { return ksx::Array<int, 2>(P(), N()); }, true), pn);
  return t;
}

Entry* find(const std::string& name) {
  for (Entry& e : table())
    if (name == e.name) return &e;
  return nullptr;
}

// Allocates one entry, or reports the failure and stops.
void allocate(Entry& e, const char* report_name) {
  const std::int64_t bytes = e.count() * e.elem_bytes;
  const bool over = Memory_Limit > 0 && Allocated_Memory + bytes > Memory_Limit;
  bool ok = !over;
  if (ok) {
    try {
      e.create();
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) Allocation_Error(report_name, Allocated_Memory);
  e.allocated = true;
  e.bytes = bytes;
  Allocated_Memory += bytes;
}

void release(Entry& e) {
  if (!e.allocated) return;
  e.release();
  e.allocated = false;
  Allocated_Memory -= e.bytes;
  e.bytes = 0;
}

}  // namespace

void Allocate_Global_Arrays() {
  for (Entry& e : table())
    if (!e.allocated) allocate(e, e.name);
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
  const int cols = std::max(N(), 2);
  y.count = [cols] { return static_cast<std::int64_t>(P()) * cols; };
  y.create = [cols] { Y = ksx::Array<double, 2>(P(), cols); };
  allocate(y, "Y_SimAnneal");
  // The next job's allocation takes the ordinary shape again.
  y.count = [] { return static_cast<std::int64_t>(P()) * N(); };
  y.create = [] { Y = ksx::Array<double, 2>(P(), N()); };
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
