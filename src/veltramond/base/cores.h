#pragma once
// Status colours through four roles, one palette per colour-blindness profile.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <QColor>
#include <QString>

namespace veltramond::base::cores {

inline constexpr const char* PADRAO = "padrao";
inline constexpr std::array<const char*, 5> PERFIS{"padrao", "deuteranopia", "protanopia", "tritanopia",
                                                   "monocromatico"};
inline constexpr std::array<const char*, 4> PAPEIS{"OK", "ATENCAO", "ERRO", "INATIVO"};

// The stored profile ("daltonismo" in the settings), or "padrao" when absent
// or not one of PERFIS. Read at each call.
std::string perfil_atual();
// Stores the profile; a name outside PERFIS stores nothing.
void definir_perfil(const std::string& perfil);
// "#RRGGBB" of `papel` in `perfil` when that is one of PERFIS, else in the
// stored profile. Throws std::out_of_range for a role outside PAPEIS.
std::string cor(std::string_view papel, const std::optional<std::string>& perfil = std::nullopt);
// A copy of the four role colours of the profile chosen as in `cor`.
std::map<std::string, std::string> paleta(const std::optional<std::string>& perfil = std::nullopt);

// A colour name as the screens write it ("#1B365D", "gray17", "grey85",
// "white", "transparent", ...): grayN is round(N * 2.55) per channel. Unknown
// names give an invalid QColor.
QColor qcor(std::string_view nome);
// The same colour as the #rrggbb text a style sheet takes.
inline QString hex(std::string_view nome) { return qcor(nome).name(); }

}  // namespace veltramond::base::cores
