// Fixed limits of the control data of the refinement program: the sizes of its per-pattern,
// per-phase and per-atom blocks.
#pragma once

namespace tavrel {

inline constexpr int NPATT = 50;  // patterns of one run
inline constexpr int NPHT = 16;   // phases
inline constexpr int NATS = 830;  // atoms over all phases
inline constexpr int NAT_P = 64;  // parameter slots per atom
inline constexpr int MPAR = 800;  // non-atomic parameter slots per phase and pattern
inline constexpr int NGL = 300;   // global parameter slots per pattern

}  // namespace tavrel
