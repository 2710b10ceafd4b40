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
#include <gtest/gtest.h>

#include "../app/app_de_teste.h"
#include "configuracoes_tela/fixture_cartoes.h"
#include "configuracoes_tela/tela_tecnico_teste.h"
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

}  // namespace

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
        {"the login's default-password notice", [] { return veltramond::telas::login::TelaLogin::avisar_senha_padrao(app); }},
        {"the cloud-data notice",
         [] {
             for (const char* p : {"tecnico", "professor", "pesquisador"}) cs::atualizar({{cf::aviso_sync::_flag(p), nullptr}});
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
