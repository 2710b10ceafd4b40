// Veltramond's entry: crash recorder, start line, single-instance guard,
// fonts, the main window and its event loop.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>

#include "base/_base.h"
#include "base/despejo_memoria.h"
#include "telas/janela/arranque_fontes.h"
#include "analytics/crash.h"
#include "telas/janela/crash_qt.h"
#include "telas/janela/instancia_unica.h"
#include "base/log_arquivo.h"
#include "base/i18n.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/comum/fila_avisos.h"
#include "telas/comum/foco_de_volta.h"
#include "telas/galerias/importar_imagens.h"
#include "telas/lancador/tela_analisador.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/janela/sinais_termino.h"
#include "telas/janela/sonda_entrada.h"
#include "telas/janela/veltramond_app.h"
#include "base/versao.h"
#include "dados/gerenciador_senhas.h"

using namespace veltramond::base;
using namespace veltramond::telas::janela;

namespace {

// `--hash-senha`: reads one password from standard input (not echoed on a
// terminal) and prints the salted form that senha_padrao_staff takes, so
// that the password itself need not sit in the settings file.
int imprimir_forma_salgada()
{
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    termios antes{};
    if (terminal && ::tcgetattr(STDIN_FILENO, &antes) == 0) {
        termios sem_eco = antes;
        sem_eco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSANOW, &sem_eco);
        std::cerr << i18n::t("app.hash_senha_pedido") << std::flush;
    }
    std::string senha;
    const bool lida = static_cast<bool>(std::getline(std::cin, senha));
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSANOW, &antes);
        std::cerr << '\n';
    }
    if (!senha.empty() && senha.back() == '\r') senha.pop_back();
    if (!lida || senha.empty()) {
        std::cerr << i18n::t("app.hash_senha_vazia") << '\n';
        return 2;
    }
    std::cout << veltramond::dados::gerenciador::forma_salgada(senha) << '\n';
    return 0;
}

// Whether the command line asks for the salted form, in any way of writing
// the option ("--hash-senha", "--hash-senha=...").
bool pede_forma_salgada(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i] != nullptr ? argv[i] : "";
        if (a == "--hash-senha" || a.rfind("--hash-senha=", 0) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything is read or typed: a crash from here on leaves no core.
    veltramond::base::despejo_memoria::aplicar();
    if (pede_forma_salgada(argc, argv)) {
        i18n::carregar();
        // A password given on the command line stays in the shell's history
        // and is seen by every user of the machine: it is refused, and no
        // window opens.
        if (argc != 2 || std::strcmp(argv[1], "--hash-senha") != 0) {
            std::cerr << i18n::t("app.hash_senha_argumento") << '\n';
            return 2;
        }
        return imprimir_forma_salgada();
    }
    veltramond::analytics::crash::instalar();
    // Before anything writes: a logout that comes now ends the program in order.
    veltramond::telas::janela::sinais_termino::instalar();

    // While the toolkit connects to the display the main thread mostly
    // waits: the first log line, the font configuration and the language's
    // texts, which need no toolkit, are read meanwhile on a thread of their
    // own, done before anything else logs, resolves a font or translates.
    auto adiantado = [] {
        _log_arquivo("INFO", std::string("app iniciado — versão ") + veltramond::base::versao::VERSION);
        veltramond::telas::janela::ler_configuracao_de_fontes();
        veltramond::base::i18n::adiantar();
    };
    std::thread em_paralelo;
    try {
        em_paralelo = std::thread(adiantado);
    } catch (const std::system_error&) {
        adiantado();
    }
    // Named as the build names it, whatever started it: a link on the search
    // path is lower case, and the toolkit takes the window's class, and the
    // title of a dialog that has none, from the name it was started by.
    std::string proprio = argv[0] != nullptr ? argv[0] : "";
    {
        std::error_code ec;
        const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec && !exe.empty()) proprio = exe.string();
    }
    if (argc > 0) argv[0] = proprio.data();
    QCoreApplication::setApplicationName(QStringLiteral("Veltramond"));
    QGuiApplication::setDesktopFileName(QStringLiteral("veltramond"));
    veltramond::telas::janela::crash::AplicacaoVeltramond qapp(argc, argv);
    if (em_paralelo.joinable()) em_paralelo.join();
    // The toolkit set every category from the user's locale; numbers in files
    // and requests keep a full stop whatever the language.
    std::setlocale(LC_NUMERIC, "C");

    bool seguir = true;
    // A copy the guard turns away waits on its notice; a logout, a hang-up
    // or Ctrl+C then ends it there, as it holds nothing to save. Only the
    // notice runs a loop here: for the first copy a signal stays in the
    // pipe until its window reads it.
    bool sinal_na_guarda = false;
    {
        QObject durante_a_guarda;
        veltramond::telas::janela::sinais_termino::ao_receber(&durante_a_guarda, [&sinal_na_guarda](int sinal) {
            sinal_na_guarda = true;
            _log_arquivo("INFO", std::string("[INSTANCIA] ") + veltramond::telas::janela::sinais_termino::nome(sinal) +
                                     " durante o aviso — encerrando");
            QCoreApplication::exit(0);
        });
        try {
            seguir = veltramond::telas::janela::instancia_unica::garantir(
                [](std::string_view nivel, std::string_view msg) { _log_arquivo(nivel, msg); });
        } catch (const std::exception& e) {
            _log_arquivo("AVISO", "[INSTANCIA] indisponivel (" + veltramond::analytics::crash::nome_tipo(e) +
                                      ") — abrindo assim mesmo");
            seguir = true;
        }
    }
    if (!seguir || sinal_na_guarda) {
        log_esvaziar();
        return 0;
    }
    if (veltramond::dados::gerenciador::senha_padrao_staff_em_claro())
        _log_arquivo("AVISO",
                     "[SENHAS] senha_padrao_staff esta em claro no veltramond.ini (legivel por todo usuario "
                     "desta maquina): guarde a forma salgada que 'Veltramond --hash-senha' imprime");

    try {
        veltramond::telas::janela::_carregar_fontes(veltramond::base::PASTA_APP() / VT_PASTA_FONTES);
        veltramond::telas::janela::_aplicar_fonte_padrao();
        veltramond::telas::selecao::TelaSelecao::abrir_analisador_fn =
            veltramond::telas::lancador::tela_analisador::abrir_analisador;
        veltramond::telas::experimentos::TelaExperimentos::abrir_analisador_fn =
            veltramond::telas::lancador::tela_analisador::abrir_analisador;
        veltramond::telas::experimentos::TelaExperimentos::importar_imagens_fn =
            [](veltramond::telas::experimentos::TelaExperimentos* tela) {
                veltramond::telas::galerias::_importar_imagens(tela, tela->altura_tela());
            };
        veltramond::telas::experimentos::TelaExperimentos::aviso_sync_fn =
            [](veltramond::telas::comum::AppTelas* janela, const std::string& perfil) {
                QPointer<veltramond::telas::comum::AppTelas> pj(janela);
                veltramond::telas::comum::fila_avisos::enfileirar(janela, [pj, perfil]() -> QWidget* {
                    return pj ? veltramond::telas::configuracoes::aviso_sync::mostrar(pj.data(), perfil) : nullptr;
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
        veltramond::telas::janela::sinais_termino::ao_receber(app,
                                                              [app](int sinal) { app->encerrar_por_sinal(sinal); });
        veltramond::telas::janela::sonda_entrada::instalar_se_pedida(app);
        app->rodar();
    } catch (...) {
        veltramond::analytics::crash::registrar_excecao_atual();
        log_esvaziar();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // _Exit runs no exit handler: the log's last lines are written here.
    log_esvaziar();
    std::fflush(nullptr);
    std::_Exit(0);
}
