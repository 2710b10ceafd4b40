// Veltramond's entry: crash recorder, start line, single-instance guard,
// fonts, the main window and its event loop.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QPointer>

#include "base/_base.h"
#include "telas/janela/arranque_fontes.h"
#include "analytics/crash.h"
#include "telas/janela/crash_qt.h"
#include "telas/janela/instancia_unica.h"
#include "base/log_arquivo.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/comum/fila_avisos.h"
#include "telas/comum/foco_de_volta.h"
#include "telas/galerias/importar_imagens.h"
#include "telas/lancador/tela_analisador.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/janela/sonda_entrada.h"
#include "telas/janela/veltramond_app.h"
#include "base/versao.h"

using namespace veltramond;

int main(int argc, char** argv)
{
    crash::instalar();
    _log_arquivo("INFO", std::string("app iniciado — versão ") + versao::VERSION);

    crash::AplicacaoVeltramond qapp(argc, argv);
    // The toolkit set every category from the user's locale; numbers in files
    // and requests keep a full stop whatever the language.
    std::setlocale(LC_NUMERIC, "C");

    bool seguir = true;
    try {
        seguir = instancia_unica::garantir(
            [](std::string_view nivel, std::string_view msg) { _log_arquivo(nivel, msg); });
    } catch (const std::exception& e) {
        _log_arquivo("AVISO", "[INSTANCIA] indisponivel (" + crash::nome_tipo(e) + ") — abrindo assim mesmo");
        seguir = true;
    }
    if (!seguir) return 0;

    try {
        arranque::_carregar_fontes(base::PASTA_APP() / "dados" / "fontes");
        arranque::_aplicar_fonte_padrao();
        telas::TelaSelecao::abrir_analisador_fn = telas::tela_analisador::abrir_analisador;
        telas::TelaExperimentos::abrir_analisador_fn = telas::tela_analisador::abrir_analisador;
        telas::TelaExperimentos::importar_imagens_fn = [](telas::TelaExperimentos* tela) {
            telas::galerias::_importar_imagens(tela, tela->_sh);
        };
        telas::TelaExperimentos::aviso_sync_fn = [](telas::comum::AppTelas* janela, const std::string& perfil) {
            QPointer<telas::comum::AppTelas> pj(janela);
            telas::fila_avisos::enfileirar(janela, [pj, perfil]() -> QWidget* {
                return pj ? telas::configuracoes::aviso_sync::mostrar(pj.data(), perfil) : nullptr;
            });
        };
        // The window lives for the whole process and is deliberately never
        // destroyed: the process ends with _Exit, without tearing it down.
        // Workers still running then may use what it owns, and those that
        // hold the window itself rely on this (its start-up worker, and the
        // screens' workers that report on the window after their screen
        // has gone: downloads that show where the files went, for one).
        // A worker that reports to a screen goes through comum::em_fundo,
        // which checks that screen instead.
        auto* app = new VeltramondApp();
        telas::foco_de_volta::instalar(app);
        telas::sonda_entrada::instalar_se_pedida(app);
        QApplication::exec();
    } catch (...) {
        crash::registrar_excecao_atual();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    std::fflush(nullptr);
    std::_Exit(0);
}
