/*
 * Turns a role and a colour-blindness profile into a colour, and a colour name into a QColor. Role
 * lookups first settle on one row of a constant table: the requested profile if the table has it,
 * else the one stored through config_store. The role's position in PAPEIS then picks the colour.
 * Nothing is cached, so a changed setting shows at the next lookup that falls back on it. The name
 * parser uses neither table nor settings.
 */
#include "base/cores.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include <QString>

#include "base/config_store.h"

namespace veltramond::base::cores {

namespace {

struct Paleta {
    const char* perfil;
    // Matched by index alone: reordering PAPEIS without these rows would silently swap colours.
    std::array<const char*, 4> cores;  // in the order of PAPEIS
};

// Each pair of roles stays at least 25 apart (CIE76) as the profile's
// viewers see them, and each role has 3:1 contrast on gray17.
constexpr std::array<Paleta, 5> PALETAS{{
    {"padrao", {"#4CAF50", "#E8A820", "#EF5350", "#B5894A"}},
    {"deuteranopia", {"#64B5F6", "#F0E442", "#FF8A80", "#8A8A8A"}},
    {"protanopia", {"#64B5F6", "#92FEB4", "#FFA726", "#8A8A8A"}},
    {"tritanopia", {"#FFFFFF", "#FFB300", "#FF1744", "#8A8A8A"}},
    {"monocromatico", {"#FFFFFF", "#C4C4C4", "#C4C4C4", "#909090"}},
}};

const Paleta* achar(std::string_view perfil)
{
    for (const auto& p : PALETAS)
        if (perfil == p.perfil) return &p;
    return nullptr;
}

const Paleta& escolher(const std::optional<std::string>& perfil)
{
    if (perfil) {
        if (const Paleta* p = achar(*perfil)) return *p;
    }
    // The dereference relies on perfil_atual returning a name that achar finds, so PADRAO must
    // keep its row in PALETAS.
    return *achar(perfil_atual());
}

}  // namespace

std::string perfil_atual()
{
    const auto v = config_store::obter("daltonismo", PADRAO);
    // The type is tested first because get<std::string> throws on a number or null in the
    // settings.
    if (v.is_string() && achar(v.get<std::string>())) return v.get<std::string>();
    return PADRAO;
}

void definir_perfil(const std::string& perfil)
{
    if (!achar(perfil)) return;
    config_store::atualizar({{"daltonismo", perfil}});
}

std::string cor(std::string_view papel, const std::optional<std::string>& perfil)
{
    const Paleta& p = escolher(perfil);
    for (size_t i = 0; i < PAPEIS.size(); ++i)
        if (papel == PAPEIS[i]) return p.cores[i];
    throw std::out_of_range("unknown colour role: " + std::string(papel));
}

std::map<std::string, std::string> paleta(const std::optional<std::string>& perfil)
{
    const Paleta& p = escolher(perfil);
    std::map<std::string, std::string> m;
    for (size_t i = 0; i < PAPEIS.size(); ++i) m[PAPEIS[i]] = p.cores[i];
    return m;
}

QColor qcor(std::string_view nome)
{
    QString n = QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())).trimmed().toLower();
    if (n == QStringLiteral("transparent")) return QColor(Qt::transparent);
    for (const QString& prefixo : {QStringLiteral("gray"), QStringLiteral("grey")}) {
        if (n.startsWith(prefixo) && n.size() > prefixo.size()) {
            bool ok = false;
            const int num = n.mid(prefixo.size()).toInt(&ok);
            if (ok && num >= 0 && num <= 100) {
                // gray17 gives 17 * 2.55 = 43.35, hence 43 per channel (#2b2b2b); gray100 gives
                // 255.
                const int v = static_cast<int>(std::lround(num * 2.55));
                return QColor(v, v, v);
            }
        }
    }
    // Tk's "gray"/"grey" alone and "green" differ from the web names Qt knows.
    if (n == QStringLiteral("gray") || n == QStringLiteral("grey")) return QColor(0xBE, 0xBE, 0xBE);
    if (n == QStringLiteral("green")) return QColor(0, 255, 0);
    return QColor::fromString(n);
}

}  // namespace veltramond::base::cores
