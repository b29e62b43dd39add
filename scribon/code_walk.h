// The refinement codes of one kind ("gl" pattern, "xl" atom, "pa" phase-in-pattern, "nv"
// propagation-vector codes) visited in the order the constraints and restraints dialogs list
// them, each with a builder of its parameter's name.
#pragma once

#include <functional>
#include <string>

namespace scribon {

// The code slots of a pattern that carry names: slots 1 to 223. The pattern records themselves
// hold the refinement program's 300 values, since the file's additional background profiles put
// their scale factors and codes into values 291 to 300 (a record of 223 would be written out of
// range).
inline constexpr int Pattern_Code_Slots = 223;

using Code_Visit = std::function<void(double, const std::function<std::string()>&)>;

// 0 to 3 for the kinds "gl", "xl", "pa", "nv" (first two characters, any case); -1 for another.
int Code_Kind_Index(const std::string& kind);
// Calls visit(code, name builder) for every code of kind (an index of Code_Kind_Index).
void Walk_Code_Kind(int kind, const Code_Visit& visit);

}  // namespace scribon
