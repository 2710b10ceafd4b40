/*
 * Opens the settings as a per-user file in QSettings' native format, for the shared read and write
 * functions.
 */
#include "janela/registro.h"

#include <QSettings>

namespace analisador::janela {

std::unique_ptr<QSettings> abrir_chave_veltramond()
{
    // ~/.config/Veltramond.conf (or under XDG_CONFIG_HOME).
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltramond"));
}

}  // namespace analisador::janela
