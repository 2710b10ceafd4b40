// Renders the start screens and dialogs to PNG files for a visual check
// against their layout. Disabled in normal runs; run by hand under a
// virtual display of the size to check, for instance:
//   VT_CAPTURAS=/tmp/c QT_QPA_PLATFORM=xcb xvfb-run -s "-screen 0 1366x768x24"
//     tests/teste_app_telas --gtest_also_run_disabled_tests --gtest_filter='*Capturas*'
// VT_CAPTURAS_IDIOMA (pt, en or es) picks the language; the files then carry
// it and the screen size in front of their names.
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QPushButton>
#include <gtest/gtest.h>

#include "apoio_app.h"
#include "suporte/pasta_temporaria.h"
#include "telas/janela/arranque_fontes.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "telas/perfil/tela_perfil.h"
#include "vista_perfil.h"
#include "telas/splash/tela_splash.h"
#include "telas/janela/veltramond_app.h"

using namespace vt_app_teste;
namespace te = veltramond::telas::perfil;

using VP = veltramond::telas::perfil::TelaPerfilTeste;

namespace {

void salvar(QWidget* w, const QString& nome)
{
    const QString pasta = qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp"));
    QString prefixo;
    if (qEnvironmentVariableIsSet("VT_CAPTURAS_IDIOMA")) {
        const QSize s = QGuiApplication::primaryScreen()->size();
        prefixo = qEnvironmentVariable("VT_CAPTURAS_IDIOMA") + QStringLiteral("-%1x%2-").arg(s.width()).arg(s.height());
    }
    esvaziar_fila();  // pending layout and paint
    w->grab().save(pasta + QStringLiteral("/") + prefixo + nome + QStringLiteral(".png"));
}

QWidget* dialogo(veltramond::telas::janela::VeltramondApp* app, const char* nome)
{
    QWidget* d = nullptr;
    esperar_ate(
        [&] {
            d = app->findChild<QWidget*>(QString::fromUtf8(nome));
            return d != nullptr && d->isVisible();
        },
        std::chrono::seconds(5));
    return d;
}

}  // namespace

TEST(Capturas, DISABLED_TelasDeInicio)
{
    veltramond::telas::janela::servicos::_modo_teste(true);
    veltramond::base::config_store::atualizar({{"analytics_consent_shown", true}, {"pasta_csv", "/tmp"}});
    if (qEnvironmentVariableIsSet("VT_CAPTURAS_IDIOMA")) {
        veltramond::base::config_store::atualizar(
            {{"idioma", qEnvironmentVariable("VT_CAPTURAS_IDIOMA").toStdString()}});
        veltramond::telas::janela::_carregar_fontes(vt_teste::pasta_fontes());
        veltramond::telas::janela::_aplicar_fonte_padrao();
    }
    auto* app = new veltramond::telas::janela::VeltramondApp();
    salvar(app->_splash_viva()->window(), QStringLiteral("splash"));
    ASSERT_TRUE(esperar_ate([&] { return app->_splash_viva() == nullptr; }));
    // A small screen still gets its notice; set it aside first.
    if (QWidget* r = dialogo(app, "dlg_resolucao")) {
        salvar(r, QStringLiteral("resolucao"));
        r->findChild<QPushButton*>(QStringLiteral("btn_continuar"))->click();
    }
    app->sessao()["vinculo"] = {{"instituicao", "Universidade Federal do Exemplo"}, {"campus_nome", "Norte"}};
    app->navegar("perfil");
    salvar(app, QStringLiteral("perfil"));

    auto* p = qobject_cast<te::TelaPerfil*>(app->frame_atual());
    VP::abrir_sobre(p);
    salvar(VP::dlg_sobre(p), QStringLiteral("sobre"));
    VP::dlg_sobre(p)->close();

    p->mostrar_consent_analytics();
    salvar(VP::dlg_consent(p), QStringLiteral("consentimento"));
    VP::dlg_consent(p)->close();

    VP::abrir_seletor_daltonismo(p);
    salvar(app, QStringLiteral("daltonismo"));
    app->navegar("perfil");

    app->confirmar_fechar();
    if (QWidget* f = dialogo(app, "dlg_confirmar_fechar")) salvar(f, QStringLiteral("fechar"));

    veltramond::base::config_store::atualizar({{"pasta_csv", ""}});
    app->_verificar_pasta_csv();
    if (QWidget* d = dialogo(app, "dlg_pasta_csv")) salvar(d, QStringLiteral("pasta_csv"));
    app->navegar("login");
    salvar(app, QStringLiteral("placeholder"));
}
