// The digits of the real fields of the fixed-column writer.
#pragma once

#include <string>

namespace fixfmt::detail {

// v as printf's "%.*e" (exponent_form) or "%.*f" prints it with precision prec (the exact binary
// value correctly rounded, ties to even): the digits of the F, E, ES and G fields.
std::string decimal_text(bool exponent_form, int prec, double v);

}  // namespace fixfmt::detail
