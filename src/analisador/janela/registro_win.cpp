/*
 * Opens the settings key under the current user's registry hive, for the shared read and write
 * functions.
 */
#include "janela/registro.h"

#include <QSettings>

namespace analisador::janela {

std::unique_ptr<QSettings> abrir_chave_veltramond()
{
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software\\Veltramond"),
                                       QSettings::NativeFormat);
}

}  // namespace analisador::janela
