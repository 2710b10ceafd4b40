/*
 * Reduces text to ASCII keys through Qt's Unicode tables, and counts code points from the raw
 * bytes without decoding them.
 */
#include "base/normalizar.h"

#include <QList>
#include <QString>

namespace veltramond::base::utils {

std::string _normalizar_chave(std::string_view chave)
{
    const QString nfd = QString::fromUtf8(chave.data(), static_cast<qsizetype>(chave.size()))
                            .toLower()
                            .normalized(QString::NormalizationForm_D);
    std::string saida;
    bool em_separador = false;
    for (const char32_t cp : nfd.toUcs4()) {
        if (QChar::category(cp) == QChar::Mark_NonSpacing) continue;
        if ((cp >= U'a' && cp <= U'z') || (cp >= U'0' && cp <= U'9')) {
            // The separator waits for the next kept character, so none is written at either end.
            if (em_separador && !saida.empty()) saida.push_back('_');
            em_separador = false;
            saida.push_back(static_cast<char>(cp));
        } else {
            em_separador = true;
        }
    }
    return saida;
}

std::size_t caracteres_utf8(std::string_view s)
{
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx; every other byte starts a character.
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace veltramond::base::utils
