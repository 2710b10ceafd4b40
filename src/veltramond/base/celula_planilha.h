#pragma once
// The one rule for text cells of the CSV files this program writes (the
// session file and the history export): a spreadsheet must not run what a
// person typed as a formula.

#include <string>

namespace veltramond::base::celula_planilha {

// A text that starts with "=", "+", "-", "@", a tab or a carriage return gets
// a leading "'"; so does one that starts with the full-width "＝", "＋", "－"
// or "＠" (full-width forms count as their ASCII twins everywhere in the
// rule). The one exception stays as typed: a "+" or "-" followed by a plain
// number (digits with at most one "." or ","), alone or followed by a blank
// and plain words ("-5", "+2,5", "-5 pontos"): letters, digits, blanks, "."
// and "," only, so nothing in it can call a function.
std::string protegida(std::string texto);

}  // namespace veltramond::base::celula_planilha
