/*
 * Registers the font files found in one folder with the application's font database, counting
 * those Qt accepts and passing over the ones it refuses.
 */
#include "janela/fontes.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

namespace analisador::janela {

int carregar_fontes(const QString& pasta_programa)
{
    const QDir pasta(QDir(pasta_programa).filePath(QStringLiteral(VT_PASTA_FONTES)));
    int n = 0;
    for (const QFileInfo& f : pasta.entryInfoList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files))
        if (QFontDatabase::addApplicationFont(f.absoluteFilePath()) >= 0) ++n;
    return n;
}

}  // namespace analisador::janela
