#pragma once
// Numbers as text for files, requests and screens, always with a full stop
// before the decimals. The C library's printf family follows LC_NUMERIC, which
// the toolkit sets from the user's locale (a comma in Portuguese); these never
// look at any locale.

#include <charconv>
#include <string>

namespace veltramond::base::numero_texto {

// As printf's "%.<casas>f": correctly rounded, "-0.0" kept, "inf" / "nan".
std::string fixo(double v, int casas);

// Shortest text that reads back as the same double, with at least one
// decimal ("0.5", "2.0"); exponent form ("1e-05", "1e+16") outside
// [1e-4, 1e16); "inf", "-inf", "nan".
std::string real(double v);

// As printf's "%.<precisao><e|f|g>" for `formato` scientific, fixed or
// general (a precision of 0 in general form counts as 1, as in printf).
std::string com_precisao(double v, std::chars_format formato, int precisao);

}  // namespace veltramond::base::numero_texto
