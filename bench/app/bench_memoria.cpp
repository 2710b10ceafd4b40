// Memory of the program as a user meets it: the real main window on a private
// Xvfb, the profile screen, then ten short sessions in one process (profile,
// name, experiment, instructions, a session of the imported "CRF and
// extinction" class example in simulated time, the end screen, back to the
// profile), with the resident and proportional sizes read from
// /proc/self/smaps_rollup at the profile screen before and after each one.
// The anchor is the plainest Qt Widgets process mapping a window, started on
// the same server.
//
// Where the first session's memory went is printed too, from /proc/self/smaps
// at the profile screen before and after it: libraries mapped for the first
// time (libvips' format modules apart), code of libraries already there that
// the session paged in, the main heap, the other anonymous memory (glibc's
// per-thread arenas, thread stacks), how much of the malloc heap is in use
// or free but kept, and how many threads the process has.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>

#include <malloc.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include "base/_base.h"
#include "telas/janela/arranque_fontes.h"
#include "telas/janela/arranque_servicos.h"
#include "base/config_store.h"
#include "sessao/tempo.h"
#include "sessao/figuras_ajudante.h"
#include "base/i18n.h"
#include "telas/encerramento/tela_encerramento.h"
#include "telas/execucao/tela_execucao.h"
#include "sessao/vista_tela_execucao.h"
#include "telas/identificacao/tela_identificacao.h"
#include "telas/execucao/tela_instrucoes.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/janela/veltramond_app.h"
#include "x_banco.h"

namespace fs = std::filesystem;
namespace te = veltramond::telas::execucao;
using veltramond::telas::janela::VeltramondApp;
using namespace std::chrono_literals;

namespace {

const char* const NOME_EXEMPLO = "exemplo_aula_crf_ext";
const char* const FIGURA_ALVO = "circulo_azul.png";

// Events are processed until `ok` holds, for `limite` at most.
bool esperar_ate(const std::function<bool()>& ok, std::chrono::milliseconds limite = 30s)
{
    const auto fim = std::chrono::steady_clock::now() + limite;
    while (!ok()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// What a user sitting at a screen leaves to the event loop: pending timers,
// deferred deletions, repaints.
void assentar(std::chrono::milliseconds quanto)
{
    const auto fim = std::chrono::steady_clock::now() + quanto;
    while (std::chrono::steady_clock::now() < fim) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(2ms);
    }
}

template <typename T>
T* tela(VeltramondApp* app)
{
    return qobject_cast<T*>(app->_frame_atual.data());
}

veltramond::sessao::TempoSimulado* g_relogio = nullptr;

// Profile -> name -> experiment -> instructions -> session -> end screen ->
// profile. False (with the step in `erro`) when a screen did not come.
bool uma_sessao(VeltramondApp* app, int n, std::string& erro)
{
    auto* perfil = tela<veltramond::telas::perfil::TelaPerfil>(app);
    if (perfil == nullptr) return erro = "perfil", false;
    perfil->findChild<QPushButton*>(QStringLiteral("btn_aluno"))->click();
    if (!esperar_ate([&] { return tela<veltramond::telas::identificacao::TelaIdentificacao>(app) != nullptr; }))
        return erro = "identificacao", false;
    auto* ident = tela<veltramond::telas::identificacao::TelaIdentificacao>(app);
    ident->entry_nome->setText(QStringLiteral("Aluno %1").arg(n));
    ident->findChild<QPushButton*>(QStringLiteral("btn_continuar"))->click();
    // A name close to an earlier one is asked about: the new one is kept.
    if (!esperar_ate([&] {
            if (auto* i = tela<veltramond::telas::identificacao::TelaIdentificacao>(app);
                i && i->dialogo && i->btn_usar_novo)
                i->btn_usar_novo->click();
            return tela<veltramond::telas::selecao::TelaSelecao>(app) != nullptr;
        }))
        return erro = "selecao", false;
    auto* sel = tela<veltramond::telas::selecao::TelaSelecao>(app);
    QFrame* card = nullptr;
    for (auto& [e, f] : sel->itens())
        if (e.value("nome", "") == NOME_EXEMPLO) card = f;
    if (card == nullptr) return erro = "exemplo ausente", false;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent solta(QEvent::MouseButtonRelease, QPointF(20, 20), card->mapToGlobal(QPointF(20, 20)), Qt::LeftButton,
                      Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(card, &press);
    QCoreApplication::sendEvent(card, &solta);
    if (!sel->escolhido()) return erro = "cartao", false;
    sel->btn_iniciar->click();
    if (!esperar_ate([&] { return tela<te::TelaInstrucoes>(app) != nullptr; })) return erro = "instrucoes", false;
    tela<te::TelaInstrucoes>(app)->btn_continuar->click();
    if (!esperar_ate([&] { return tela<te::TelaExecucao>(app) != nullptr; })) return erro = "execucao", false;

    // CRF to its 30 points, the text between phases, three minutes of
    // extinction: the target is clicked every half second of session time.
    for (int passo = 0; passo < 4000 && tela<veltramond::telas::encerramento::TelaEncerramento>(app) == nullptr;
         ++passo) {
        auto* s = tela<te::TelaExecucao>(app);
        if (s == nullptr) break;
        if (vista(s).btn_continuar() && vista(s).btn_continuar()->isVisible() &&
            vista(s).btn_continuar()->isEnabled()) {
            vista(s).btn_continuar()->click();
        } else {
            auto& m = s->motor();
            for (std::size_t i = 0; i < m.posicoes().size() && i < vista(s).btns().size(); ++i)
                if (m.posicoes()[i] && *m.posicoes()[i] == FIGURA_ALVO && vista(s).btns()[i]->isVisible())
                    vista(s).btns()[i]->click();
        }
        g_relogio->avancar(0.5);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    if (!esperar_ate([&] { return tela<veltramond::telas::encerramento::TelaEncerramento>(app) != nullptr; }))
        return erro = "encerramento", false;
    assentar(300ms);
    tela<veltramond::telas::encerramento::TelaEncerramento>(app)->btn_encerrar->click();
    if (!esperar_ate([&] { return tela<veltramond::telas::selecao::TelaSelecao>(app) != nullptr; }))
        return erro = "volta", false;
    app->navegar("perfil");
    assentar(500ms);
    return true;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// Resident KiB of each mapping name in /proc/self/smaps ("" for anonymous
// memory), and of it the pages written to (a library's relocated data; the
// rest of a library's pages are the file's, shared with the page cache), and
// the malloc heap's bytes in use and free but kept (all arenas).
struct Mapas {
    std::map<std::string, long> rss_kib, sujas_kib;
    long malloc_uso_kib = 0, malloc_livre_kib = 0;
    int threads = 0;  // each with its stack and, once it allocated, its glibc arena
};

Mapas mapas()
{
    Mapas m;
    std::ifstream in("/proc/self/smaps");
    std::string linha, nome;
    while (std::getline(in, linha)) {
        if (linha.rfind("Rss:", 0) == 0) {
            m.rss_kib[nome] += std::atol(linha.c_str() + 4);
        } else if (linha.rfind("Private_Dirty:", 0) == 0) {
            m.sujas_kib[nome] += std::atol(linha.c_str() + 14);
        } else if (!linha.empty() && std::isxdigit(static_cast<unsigned char>(linha[0])) &&
                   linha.find('-') < linha.find(' ')) {
            // "start-end perms offset dev inode   name"
            std::istringstream campos(linha);
            std::string intervalo, perm, desloc, disp, inode;
            campos >> intervalo >> perm >> desloc >> disp >> inode;
            nome.clear();
            std::getline(campos >> std::ws, nome);
        }
    }
    const auto mi = ::mallinfo2();
    m.malloc_uso_kib = static_cast<long>(mi.uordblks / 1024);
    m.malloc_livre_kib = static_cast<long>(mi.fordblks / 1024);
    std::error_code ec;
    for (auto it = fs::directory_iterator("/proc/self/task", ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        ++m.threads;
    return m;
}

void imprimir_destino(const Mapas& antes, const Mapas& depois)
{
    long novas = 0, novas_sujas = 0, modulos = 0, ja_mapeadas = 0, heap = 0, anonima = 0, outras = 0;
    std::string nomes_novas;
    for (const auto& [nome, kib] : depois.rss_kib) {
        const auto it = antes.rss_kib.find(nome);
        const long delta = kib - (it == antes.rss_kib.end() ? 0 : it->second);
        if (nome.empty())
            anonima += delta;
        else if (nome == "[heap]")
            heap += delta;
        else if (nome[0] != '/')
            outras += delta;
        else if (it != antes.rss_kib.end())
            ja_mapeadas += delta;
        else if (nome.find("/vips-modules-") != std::string::npos)
            modulos += delta;
        else {
            novas += delta;
            nomes_novas += (nomes_novas.empty() ? "" : ", ") + fs::path(nome).filename().string();
            const auto s = depois.sujas_kib.find(nome);
            novas_sujas += s == depois.sujas_kib.end() ? 0 : s->second;
        }
    }
    for (const auto& [nome, kib] : antes.rss_kib)
        if (!depois.rss_kib.count(nome)) (nome.empty() ? anonima : outras) -= kib;
    std::fprintf(stderr,
                 "Primeira sessao, MiB: bibliotecas novas %.2f (escritas %.2f; modulos de formato da libvips %.2f), "
                 "codigo ja mapeado %.2f, heap principal %.2f, outra memoria anonima (arenas, pilhas) %.2f, "
                 "outras %.2f; malloc em uso %+.2f, livre mas retido %+.2f; threads %d -> %d\n",
                 mib(novas), mib(novas_sujas), mib(modulos), mib(ja_mapeadas), mib(heap), mib(anonima), mib(outras),
                 mib(depois.malloc_uso_kib - antes.malloc_uso_kib),
                 mib(depois.malloc_livre_kib - antes.malloc_livre_kib), antes.threads, depois.threads);
    std::fprintf(stderr, "Bibliotecas novas: %s\n", nomes_novas.empty() ? "nenhuma" : nomes_novas.c_str());
}

// A home of its own, set before anything reads the folders; resources come
// from the build's bin/.
fs::path preparar_casa()
{
    const fs::path casa = fs::temp_directory_path() / ("vt_bench_memoria_" + std::to_string(::getpid()));
    fs::remove_all(casa);
    fs::create_directories(casa / "home");
    fs::create_directories(casa / "run");
    fs::permissions(casa / "run", fs::perms::owner_all, fs::perm_options::replace);
    ::setenv("HOME", (casa / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (casa / "home" / ".config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (casa / "home" / ".local" / "share").c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (casa / "run").c_str(), 1);
    ::setenv("APPDIR", VT_BIN_DIR, 1);
    ::unsetenv("APPIMAGE");
    // The program finds its picture helper beside itself; this process is not in bin/.
    veltramond::sessao::ajudante_figuras::definir_programa(fs::path(VT_BIN_DIR) / "veltramond-figuras");
    return casa;
}

void BM_MemoriaPerfilESessoes(benchmark::State& state)
{
    const fs::path casa = preparar_casa();
    vt_banco::Xvfb x;
    if (!x.iniciar()) {
        state.SkipWithError("Xvfb indisponivel");
        return;
    }
    // The anchor: a bare Qt Widgets process on the same server.
    const fs::path saida_ancora = fs::temp_directory_path() / ("vt_ancora_" + std::to_string(::getpid()));
    vt_banco::Memoria ancora;
    {
        vt_banco::Processo p;
        const std::vector<std::string> env = {"DISPLAY=" + x.display(), "QT_QPA_PLATFORM=xcb",
                                              std::string("HOME=") + std::getenv("HOME"),
                                              std::string("XDG_RUNTIME_DIR=") + std::getenv("XDG_RUNTIME_DIR"),
                                              "LANG=C.UTF-8"};
        if (p.iniciar(std::string(VT_BENCH_DIR) + "/ancora_qt", {"--memoria"}, env, saida_ancora.string()) &&
            p.esperar_fim(20s)) {
            if (FILE* f = std::fopen(saida_ancora.c_str(), "r")) {
                if (std::fscanf(f, "%ld %ld", &ancora.rss_kib, &ancora.pss_kib) != 2) ancora = {};
                std::fclose(f);
            }
        }
        fs::remove(saida_ancora);
    }

    ::setenv("DISPLAY", x.display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    int argc = 1;
    char nome[] = "bench_app_memoria";
    char* argv[] = {nome, nullptr};
    // Never torn down, as in the program: daemon threads may still use what it owns.
    new QApplication(argc, argv);
    veltramond::telas::janela::_carregar_fontes(veltramond::base::PASTA_APP() / VT_PASTA_FONTES);
    veltramond::telas::janela::_aplicar_fonte_padrao();
    // No hosted service is reached; the questions of a first run are answered.
    veltramond::telas::janela::servicos::_modo_teste(true);
    const fs::path resultados = fs::path(std::getenv("HOME")) / "resultados";
    fs::create_directories(resultados);
    veltramond::base::config_store::atualizar(
        {{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}, {"pasta_csv", resultados.string()}});
    te::TelaExecucao::_tempo_da_navegacao = [] {
        auto t = std::make_unique<veltramond::sessao::TempoSimulado>();
        g_relogio = t.get();
        return t;
    };

    auto* app = new VeltramondApp();
    if (!esperar_ate([&] { return app->_arranque.pronto.load() && app->_splash_viva() == nullptr; })) {
        state.SkipWithError("a tela de perfil nao chegou");
        return;
    }
    assentar(2s);  // the start-up's own deferred work (cipher warm-up, notices)
    const vt_banco::Memoria perfil = vt_banco::memoria();
    const Mapas mapas_perfil = mapas();

    std::vector<vt_banco::Memoria> depois;
    std::string erro;
    for (auto _ : state) {
        if (!uma_sessao(app, static_cast<int>(depois.size()) + 1, erro)) {
            state.SkipWithError(("a sessao parou em: " + erro + " (tela " + app->_tela_atual + ")").c_str());
            break;
        }
        depois.push_back(vt_banco::memoria());
        if (depois.size() == 1) imprimir_destino(mapas_perfil, mapas());
    }
    if (depois.empty()) return;
    const auto& primeira = depois.front();
    const auto& ultima = depois.back();
    const double seguintes = depois.size() > 1 ? static_cast<double>(depois.size() - 1) : 1.0;
    state.counters["perfil_MiB"] = mib(perfil.rss_kib);
    state.counters["perfil_pss_MiB"] = mib(perfil.pss_kib);
    state.counters["ancora_MiB"] = mib(ancora.rss_kib);
    state.counters["ancora_pss_MiB"] = mib(ancora.pss_kib);
    state.counters["sessao1_MiB"] = mib(primeira.rss_kib - perfil.rss_kib);
    state.counters["por_sessao_MiB"] = mib(ultima.rss_kib - primeira.rss_kib) / seguintes;
    state.counters["por_sessao_pss_MiB"] = mib(ultima.pss_kib - primeira.pss_kib) / seguintes;
    state.counters["carga"] = vt_banco::carga();
    std::string linha = "RSS MiB no perfil: " + std::to_string(mib(perfil.rss_kib)).substr(0, 5);
    for (const auto& m : depois) linha += " " + std::to_string(mib(m.rss_kib)).substr(0, 5);
    std::fprintf(stderr, "%s\n", linha.c_str());
    std::error_code ec;
    fs::remove_all(casa, ec);
}

}  // namespace

BENCHMARK(BM_MemoriaPerfilESessoes)->Iterations(10)->Unit(benchmark::kMillisecond);
