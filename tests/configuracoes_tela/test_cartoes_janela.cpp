// The program's own dialogs over the real main window: the Settings
// screen's, the login's and the window's own, each opened by its opener.
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QPointer>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "configuracoes_tela/fixture_cartoes.h"
#include "configuracoes_tela/tela_tecnico_teste.h"
#include "suporte/abridor_falso.h"
#include "suporte/como_pessoa.h"
#include "dados/csv_recuperacao.h"
#include "telas/comum/estilo.h"
#include "telas/comum/sobrepostos.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/configuracoes/form_senha.h"
#include "telas/janela/veltramond_app.h"
#include "telas/login/tela_login.h"

namespace {

namespace cf = veltramond::telas::configuracoes;
namespace cs = veltramond::base::config_store;
using V = veltramond::telas::configuracoes::TelaTecnicoTeste;
using vt_app_teste::esperar_ate;

class CartoesNaJanela : public vt_teste::cartoes::FixtureCartoes<vt_app_teste::ComJanela<>> {};

// The visible top-level window named `nome`, or null.
QWidget* janela_chamada(const char* nome)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(nome)) return w;
    return nullptr;
}

// The visible recovery notice of the window that lists the waiting files
// (the one after a staff login: it has the folder's button), or null.
QWidget* aviso_com_nomes(QWidget* app)
{
    for (auto* d : app->findChildren<QWidget*>(QStringLiteral("dlg_recuperacao"), Qt::FindDirectChildrenOnly)) {
        auto* abrir = d->findChild<QPushButton*>(QStringLiteral("btn_abrir_pasta"));
        if (d->isVisible() && abrir && abrir->isVisibleTo(d)) return d;
    }
    return nullptr;
}

}  // namespace

// The cloud-data notice closes with its "Entendi", and only with it.
TEST_F(CartoesNaJanela, AvisoDaNuvemFechaComEntendi)
{
    for (const char* p : {"tecnico", "professor", "pesquisador"}) cs::atualizar({{cf::aviso_sync::_flag(p), nullptr}});
    QPointer<QWidget> d(cf::aviso_sync::mostrar(app, "professor"));
    ASSERT_TRUE(d);
    ASSERT_TRUE(vt_teste::ao_alcance(vt_teste::achar(d.data(), "btn_entendi")));
    ASSERT_TRUE(vt_teste::premir(d.data(), "btn_entendi"));
    EXPECT_TRUE(esperar_ate([&] { return d.isNull() || !d->isVisible(); })) << "the notice stayed";
    EXPECT_TRUE(cf::aviso_sync::ja_mostrado("professor"));
    delete d.data();
    cs::atualizar({{"sync_aviso_shown_tecnico", true}});
}

// After a staff login the recovery notice names the waiting files and offers
// their folder: "Abrir a pasta" opens that folder in the desktop's program
// and leaves the notice up; "Continuar" then closes it.
TEST_F(CartoesNaJanela, AvisoDeRecuperacaoAbreAPastaDepoisDoLogin)
{
    namespace rec = veltramond::dados::csv_recuperacao;
    std::filesystem::create_directories(rec::pasta());
    std::ofstream(rec::pasta() / "Ana_20261217_093041.csv") << "Titulo,x\r\n";
    vt_teste::AbridorFalso abridor;
    app->_recuperacao_nomes_vistos = false;
    app->navegar("login");
    app->navegar("tecnico");
    QPointer<QWidget> d;
    ASSERT_TRUE(esperar_ate([&] {
        d = aviso_com_nomes(app);
        // The start-up's own questions and notices (the results folder, the
        // recovery notice without the names) may come first and hold the
        // queue: not the one under test.
        if (!d)
            for (const char* nome : {"dlg_pasta_csv", "dlg_resolucao", "dlg_recuperacao"})
                for (auto* outro : app->findChildren<QWidget*>(QLatin1String(nome), Qt::FindDirectChildrenOnly))
                    if (outro->isVisible()) outro->close();
        return !d.isNull();
    })) << "no notice with the files' names; on screen: "
        << [] {
               std::string r = app->tela_atual();
               for (QWidget* w : QApplication::topLevelWidgets())
                   if (w->isVisible()) r += " " + w->objectName().toStdString();
               for (QWidget* w : app->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                   if (w->isVisible() && w->isWindow()) r += " [" + w->objectName().toStdString() + "]";
               return r;
           }();
    ASSERT_TRUE(vt_teste::premir(d.data(), "btn_abrir_pasta"));
    ASSERT_TRUE(esperar_ate([&] { return !abridor.abertos.isEmpty(); })) << "no folder asked to open";
    ASSERT_EQ(abridor.abertos.size(), 1);
    std::error_code erro;
    EXPECT_TRUE(std::filesystem::equivalent(abridor.abertos[0].toLocalFile().toStdString(), rec::pasta(), erro))
        << abridor.abertos[0].toString().toStdString();
    // The window stepped back for the folder's program; brought back for the tests after this one.
    app->setWindowState(app->windowState() & ~Qt::WindowMinimized);
    ASSERT_TRUE(d && d->isVisible()) << "the notice went with the folder";
    ASSERT_TRUE(vt_teste::premir(d.data(), "btn_continuar"));
    EXPECT_TRUE(esperar_ate([&] { return d.isNull() || !d->isVisible(); }));
    EXPECT_EQ(abridor.abertos.size(), 1);
    delete d.data();
    for (auto* outro : app->findChildren<QWidget*>(QStringLiteral("dlg_recuperacao"), Qt::FindDirectChildrenOnly))
        delete outro;
    std::filesystem::remove_all(rec::pasta());
    app->navegar("perfil");
}

// The program's own dialogs take only clicks: Escape, Return and Enter,
// pressed on the dialog, on what has its keyboard, or on the main window
// under it, leave each one open and alive, and the screen under it stays.
// Each is opened by its own opener, over the real window.
TEST_F(CartoesNaJanela, DialogosDoProgramaFicamComEscapeEEnter)
{
    namespace rec = veltramond::dados::csv_recuperacao;
    struct Caso {
        const char* nome;
        std::function<QWidget*()> abrir;
    };
    QPointer<cf::TelaTecnico> tecnico;
    const std::vector<Caso> casos{
        {"the password form", [] { return cf::FormSenha::abrir(app, "professor", true)->janela; }},
        {"the login's default-password notice",
         [] { return veltramond::telas::login::TelaLogin::avisar_senha_padrao(app); }},
        {"the cloud-data notice",
         [] {
             for (const char* p : {"tecnico", "professor", "pesquisador"})
                 cs::atualizar({{cf::aviso_sync::_flag(p), nullptr}});
             return cf::aviso_sync::mostrar(app, "professor");
         }},
        {"the update question",
         [&] {
             tecnico = abrir();
             V::versao_update(tecnico) = "2.2.0";
             V::url_download(tecnico) = "https://x/s.exe";
             V::confirmar_update(tecnico);
             return janela_chamada("confirmar_update");
         }},
        {"the recovery notice",
         [] {
             std::filesystem::create_directories(rec::pasta());
             std::ofstream(rec::pasta() / "Ana_20261217_093041.csv") << "Titulo,x\r\n";
             app->_verificar_recuperacao();
             return janela_chamada("dlg_recuperacao");
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QPointer<QWidget> d(c.abrir());
        ASSERT_TRUE(d) << "not opened";
        ASSERT_TRUE(esperar_ate([&] { return d->isVisible(); }));
        QPointer<QWidget> foco(d->focusWidget());
        for (const auto tecla : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
            QTest::keyClick(d, tecla);
            if (foco && tecla == Qt::Key_Escape) QTest::keyClick(foco, tecla);
            QApplication::processEvents();
            ASSERT_TRUE(d && d->isVisible()) << "closed by key " << tecla;
        }
        int saidas = 0;
        EXPECT_EQ(veltramond::telas::comum::sobrepostos::escape(app, [&saidas] { ++saidas; }),
                  veltramond::telas::comum::sobrepostos::Quem::dialogo);
        QApplication::processEvents();
        EXPECT_EQ(saidas, 0) << "Escape on the window went past the dialog to the screen";
        EXPECT_TRUE(d && d->isVisible()) << "Escape on the window closed the dialog";
        delete d.data();
    }
    delete tecnico.data();
    std::filesystem::remove_all(rec::pasta());
}
