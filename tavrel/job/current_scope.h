// Makes an object current through a program-wide pointer for the life of a scope, and puts back
// the one that was current before: the refinement job, and the windowed program's state.
#pragma once

namespace tavrel::job {

template <class T, T** Current>
struct Current_Scope {
  explicit Current_Scope(T& object) : Previous(*Current) { *Current = &object; }
  ~Current_Scope() { *Current = Previous; }
  Current_Scope(const Current_Scope&) = delete;
  Current_Scope& operator=(const Current_Scope&) = delete;
  T* Previous;
};

}  // namespace tavrel::job
