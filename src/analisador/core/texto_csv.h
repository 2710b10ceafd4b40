#pragma once

// Low-level pieces of the session-file reader: the CSV split, cell numbers
// and the UTF-8 check. Kept apart so they can be tested and fuzzed alone.

#include <cstdint>
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace analisador::core {

// Text that the CSV split refuses (unterminated quote, lone CR, a cell longer
// than the limit) or a number that has no whole value (infinite).
class ErroCsv : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rows of a CSV text, one at a time: comma between cells, double quotes round
// a cell that holds commas, quotes or line breaks, a doubled quote inside,
// LF or CR LF at line ends. An empty line is a row with no cells.
class LinhasCsv {
public:
    static constexpr std::size_t LIMITE_CELULA = 131072;

    explicit LinhasCsv(std::string_view texto);

    // Next row into celulas(); false at the end of the text. Throws ErroCsv.
    bool proxima();
    const std::vector<std::string_view>& celulas() const { return celulas_; }

private:
    std::string_view texto_;
    std::size_t pos_ = 0;
    // The separators of 64 bytes from bloco_ on, one bit per byte: an
    // unquoted cell ends at the next set bit without a test per byte.
    std::size_t bloco_ = 0;
    std::uint64_t mascara_ = 0;
    std::vector<std::string_view> celulas_;
    std::deque<std::string> citadas_;  // decoded quoted cells; a deque keeps them in place
};

std::string_view aparar(std::string_view s);

// The cell's number (blanks around ignored, sign, fraction, exponent, inf and
// nan), or nothing when the text is no number.
std::optional<double> numero_da_celula(std::string_view s);

// The number truncated toward zero; nothing for no number or NaN. A finite
// value beyond 64-bit integers gives the nearest end of their range.
// Throws ErroCsv for an infinite value.
std::optional<std::int64_t> inteiro_da_celula(std::string_view s);

// A whole number in decimal digits after at most one sign, nothing else;
// beyond 64 bits, the nearest end of the range.
std::optional<std::int64_t> inteiro_decimal(std::string_view s);

bool utf8_valido(std::string_view s);

}  // namespace analisador::core
