/*
 * Registers the font files of a folder with Qt, sets the default family and, where fontconfig is
 * built in, reads its configuration ahead of time.
 */
#include "telas/janela/arranque_fontes.h"

#include <algorithm>
#include <string>

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

#if VT_COM_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace veltramond::telas::janela {

int _carregar_fontes(const std::filesystem::path& pasta)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(pasta, ec)) return 0;
    int n = 0;
    // A failed listing yields an empty range, so the result is 0 rather than an exception.
    for (const auto& ent : std::filesystem::directory_iterator(pasta, ec)) {
        std::string ext = ent.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (ext != ".ttf" && ext != ".otf") continue;
        // Qt returns -1 for a font it cannot load and 0 is a valid id, so the test is >= 0.
        if (QFontDatabase::addApplicationFont(QString::fromStdString(ent.path().string())) >= 0) ++n;
    }
    return n;
}

void _aplicar_fonte_padrao()
{
    QFont f = QApplication::font();
    f.setFamily(QString::fromUtf8(FAMILIA_PADRAO));
    QApplication::setFont(f);
}

void ler_configuracao_de_fontes()
{
#if VT_COM_FONTCONFIG
    // The library keeps the configuration it read for the whole process,
    // and the toolkit's own call then finds it there.
    FcInit();
#endif
}

}  // namespace veltramond::telas::janela
