#pragma once
// The window tests' fixture: the registry stand-in under the test's own
// folder, a folder for session files and a window at a fixed place.

#include "janela/analisador.h"

#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <filesystem>
#include <memory>
#include <string>

namespace va_teste {

using analisador::janela::App;

class Janela : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The registry stand-in lives under the test's own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(vt_teste::nova_pasta("registro").string()));
        pasta = vt_teste::nova_pasta("sessoes");
    }
    std::unique_ptr<App> nova_janela(const std::string& pasta_padrao = {}, const std::string& perfil = "padrao")
    {
        auto a = std::make_unique<App>(pasta_padrao, perfil);
        a->setGeometry(260, 110, 1400, 860);
        return a;
    }
    std::filesystem::path pasta;
};

// A dialog's text as the window shows it: the type's icon, two blanks, the message.
inline QString texto_de(const QString& tipo, const QString& msg)
{
    const QString icone = tipo == QStringLiteral("aviso")  ? QStringLiteral("⚠")
                          : tipo == QStringLiteral("erro") ? QStringLiteral("✕")
                          : tipo == QStringLiteral("info") ? QStringLiteral("✓")
                                                           : QStringLiteral("ℹ");
    return icone + QStringLiteral("  ") + msg;
}

}  // namespace va_teste
