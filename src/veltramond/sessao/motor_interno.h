#pragma once
// What the engine's files share: the clock's units, the longest literal
// durations, small text helpers and the scope of a step's instant.
// Only the engine's own files include it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sessao/motor.h"

namespace veltramond::sessao::motor_interno {

inline constexpr std::int64_t NS = 1'000'000'000;
// A reading a hair below a whole second (such as 4.9999999) counts as that second.
inline constexpr std::int64_t TOL_NS = 1'000;
// Longest display, empty screen or time criterion taken literally; longer ones wait as long.
inline constexpr long long MAX_SEGUNDOS = 1'000'000'000;

// Schedule state times are grid-clock seconds taken from whole-nanosecond
// readings: rounding brings back the exact reading, so comparisons are exact.
inline std::int64_t em_ns(double segundos) { return std::llround(segundos * 1e9); }

// First `n` code points of a UTF-8 text.
inline std::string cortar_utf8(const std::string& s, std::size_t n)
{
    std::size_t i = 0, cont = 0;
    while (i < s.size() && cont < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t passo = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i += passo;
        ++cont;
    }
    return s.substr(0, std::min(i, s.size()));
}

inline std::vector<std::string> caminhos_de(const Json& fase)
{
    std::vector<std::string> r;
    const Json& e = campo(fase, "estimulos");
    if (!e.is_array()) return r;
    for (const auto& p : e)
        if (p.is_string()) r.push_back(p.get<std::string>());
    return r;
}

}  // namespace veltramond::sessao::motor_interno

namespace veltramond::sessao {

// The steps run in its scope go by one instant (see `_agora_ns`): a late
// timer's due instant, a press's own. At its end the engine goes back to the
// instant it went by before, unless a step of the scope destroyed it.
class MotorSessao::NoInstante {
public:
    // Keeps the instant the engine goes by now, to give it back at the end.
    explicit NoInstante(MotorSessao& m) : _m(m), _anterior(m._instante), _vivo(m._vivo) {}
    NoInstante(MotorSessao& m, std::int64_t instante) : NoInstante(m) { mudar(instante); }
    ~NoInstante()
    {
        if (*_vivo) _m._instante = _anterior;
    }
    NoInstante(const NoInstante&) = delete;
    NoInstante& operator=(const NoInstante&) = delete;
    // The instant the scope's next steps go by.
    void mudar(std::int64_t instante) { _m._instante = instante; }

private:
    MotorSessao& _m;
    const std::optional<std::int64_t> _anterior;
    const std::shared_ptr<bool> _vivo;
};

}  // namespace veltramond::sessao
