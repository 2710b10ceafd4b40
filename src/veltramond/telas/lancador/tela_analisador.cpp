#include "telas/lancador/tela_analisador.h"

#include <mutex>
#include <system_error>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>

#include "base/_base.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "dados/pasta_csv.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace veltramond::telas::lancador::tela_analisador {

namespace fs = std::filesystem;

namespace {

fs::path caminho_utf8(const std::string& texto) { return fs::path(std::u8string(texto.begin(), texto.end())); }

std::string texto_caminho(const fs::path& p)
{
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

std::optional<std::string> variavel(const char* nome)
{
    if (!qEnvironmentVariableIsSet(nome)) return std::nullopt;
    return qEnvironmentVariable(nome).toStdString();
}

Locais locais_do_processo()
{
    Locais l;
    const QString pasta_exe = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
    l.pasta_programa = caminho_utf8(pasta_exe.toStdString());
#ifdef VT_ANALISADOR_COMPILADO
    // Only a development build run from its checkout looks for the analyzer
    // that the same tree built; a release never does.
    if (base::EM_DESENVOLVIMENTO()) l.dev = caminho_utf8(VT_ANALISADOR_COMPILADO);
#endif
    l.instalado = _caminho_instalado(QDir::homePath().toStdString(), variavel("LOCALAPPDATA"));
    return l;
}

std::mutex g_mutex;
std::optional<Locais> g_teste;

// Copies started from here that have not ended yet (counted down by the
// worker that reaps each one, whether or not its window still exists).
std::atomic<int> g_em_execucao{0};

}  // namespace

fs::path _caminho_instalado(const std::string& home, const std::optional<std::string>& local_appdata)
{
#ifdef _WIN32
    (void)home;
    // Without LOCALAPPDATA the path is relative and is never started.
    return caminho_utf8(local_appdata.value_or("")) / "Programs" / "VeltramondAnalisador" / _NOME_BIN;
#else
    (void)local_appdata;
    return caminho_utf8(home) / ".local" / "share" / "VeltramondAnalisador" / _NOME_BIN;
#endif
}

const Locais& _locais()
{
    // Fixed once: a later change of LOCALAPPDATA or HOME is not followed.
    static const Locais reais = locais_do_processo();
    std::lock_guard<std::mutex> trava(g_mutex);
    if (g_teste) return *g_teste;
    return reais;
}

void _definir_locais_para_testes(std::optional<Locais> locais)
{
    std::lock_guard<std::mutex> trava(g_mutex);
    g_teste = std::move(locais);
}

std::vector<fs::path> _candidatos(const Locais& locais)
{
    std::vector<fs::path> lista;
    if (!locais.dev.empty()) lista.push_back(locais.dev);
    if (!locais.pasta_programa.empty()) {
        lista.push_back(locais.pasta_programa / "analisador" / _NOME_BIN);
        // Our own builds and installs put both programs in one folder.
        lista.push_back(locais.pasta_programa / _NOME_BIN);
    }
    if (!locais.instalado.empty()) lista.push_back(locais.instalado);
    return lista;
}

std::string _primeiro_executavel(const std::vector<fs::path>& candidatos)
{
    for (const fs::path& c : candidatos) {
        // A relative path would depend on the working folder of the moment.
        if (!c.is_absolute()) continue;
        std::error_code ec;
        if (!fs::is_regular_file(c, ec)) continue;
        if (!QFileInfo(QString::fromStdString(texto_caminho(c))).isExecutable()) continue;
        return texto_caminho(c);
    }
    return {};
}

std::string _ler_pasta_csv() { return dados::pasta_csv::resolver(); }

std::string _ler_perfil_daltonismo()
{
    const auto valor = base::config_store::obter("daltonismo", "padrao");
    // Sent as stored; a value that is not text cannot name a profile.
    return valor.is_string() ? valor.get<std::string>() : std::string("padrao");
}

std::string _analisador_disponivel() { return _primeiro_executavel(_candidatos(_locais())); }

std::vector<std::string> _ambiente_filho(const std::vector<std::string>& base, const std::string& pasta_csv,
                                         const std::string& perfil_cor, const std::string& idioma)
{
    std::vector<std::string> env;
    env.reserve(base.size() + 3);
    for (const std::string& e : base) {
        if (e.rfind("VELTRAMOND_CSV=", 0) == 0 || e.rfind("VELTRAMOND_DALTONISMO=", 0) == 0 ||
            e.rfind("VELTRAMOND_IDIOMA=", 0) == 0)
            continue;
        env.push_back(e);
    }
    env.push_back("VELTRAMOND_CSV=" + pasta_csv);
    env.push_back("VELTRAMOND_DALTONISMO=" + perfil_cor);
    env.push_back("VELTRAMOND_IDIOMA=" + idioma);
    return env;
}

void _lancar(const std::string& caminho, const std::string& pasta_csv, const std::string& perfil_cor,
             const std::string& idioma, comum::AppTelas* app)
{
    std::vector<std::string> base;
    for (const QString& e : QProcessEnvironment::systemEnvironment().toStringList()) base.push_back(e.toStdString());
    const Filho filho = iniciar_processo(caminho_utf8(caminho), _ambiente_filho(base, pasta_csv, perfil_cor, idioma));
    ++g_em_execucao;
    const auto esperar = [filho] {
        esperar_processo(filho);
        --g_em_execucao;
    };
    // Started: its window comes in front (the window steps back until the
    // last of them has ended). A start that failed leaves the window as it was.
    if (app) {
        try {
            app->ceder_frente(true);
        } catch (...) {
        }
    }
    if (!app) {
        // Nobody waits for the result, but the child must still be reaped.
        comum::em_trabalhador("analisador", esperar);
        return;
    }
    comum::em_fundo(app, "analisador", esperar, [app] {
        // Back in the window's mode, with the keyboard, once the last one
        // has ended; while another still runs the window stays behind it.
        app->ceder_frente(false);
    });
}

bool _analisador_em_execucao() { return g_em_execucao.load() > 0; }

void abrir_analisador(comum::AppTelas* app)
{
    // One copy at a time: a second click (a double click, or a click again
    // while the first copy's window is still on its way) would start a
    // second copy behind the first.
    if (_analisador_em_execucao()) return;
    // Both are read before the search, so both paths see the same values.
    const std::string pasta_csv = _ler_pasta_csv();
    const std::string perfil_cor = _ler_perfil_daltonismo();
    const std::string caminho = _analisador_disponivel();
    if (!caminho.empty()) {
        _lancar(caminho, pasta_csv, perfil_cor, base::i18n::idioma_atual(), app);
        return;
    }
    new _DialogoDownload(app, pasta_csv);
}

}  // namespace veltramond::telas::lancador::tela_analisador

#include "moc_tela_analisador.cpp"
