// GSAS powder data reader: one bank of a GSAS standard powder data file per call, with the data
// types STD, ESD and ALT and the binnings CONST (also written CONS) and, for ALT, RALF.
// Consecutive patterns naming the same file take its banks in order.
#pragma once

#include <array>
#include <string>

namespace tavrel {
}  // namespace tavrel
