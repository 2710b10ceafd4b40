// The log writer keeps the last 500 lines, whoever wrote them; its callers
// only queue their lines.
#include "base/log_arquivo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <csignal>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/_base.h"
#include "auxiliar.h"
#include "suporte/espera.h"

namespace fs = std::filesystem;
using veltramond::base::_log_arquivo;
using veltramond::base::log_esvaziar;

namespace {
// The file once every line queued so far is in it.
std::string ler_log(const fs::path& arquivo)
{
    EXPECT_TRUE(log_esvaziar());
    return vt_fund::ler(arquivo);
}

ino_t inode(const fs::path& p)
{
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

class LogArquivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        log_esvaziar();
        veltramond::base::_reiniciar_para_testes();
        arquivo = veltramond::base::PASTA_LOG() / "veltramond.log";
        fs::remove(arquivo);
    }
    void TearDown() override
    {
        log_esvaziar();
        veltramond::base::_sincronizar_log_com(nullptr);
    }
    static std::string linhas(int n, const char* fim = "\n")
    {
        std::string s;
        for (int i = 0; i < n; ++i) s += "linha " + std::to_string(i) + fim;
        return s;
    }
    fs::path arquivo;
};

TEST_F(LogArquivo, PrimeiraEntradaTemOFormato)
{
    fs::remove_all(arquivo.parent_path());
    _log_arquivo("INFO", "app iniciado — versão 2.1.4");
    const std::string s = ler_log(arquivo);
    ASSERT_EQ(vt_fund::contar_linhas(s), 1u);
    ASSERT_EQ(s.size(), 19 + std::string(" [INFO] app iniciado — versão 2.1.4\n").size());
    EXPECT_EQ(s.substr(19), " [INFO] app iniciado — versão 2.1.4\n");
    EXPECT_EQ(s[4], '-');
    EXPECT_EQ(s[13], ':');
}

TEST_F(LogArquivo, CortaParaAsUltimas499MaisANova)
{
    vt_fund::escrever(arquivo, linhas(600));
    _log_arquivo("AVISO", "x");
    const std::string s = ler_log(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(s), 500u);
    EXPECT_EQ(s.rfind("linha 101\n", 0), 0u);

    // A 30-line entry is kept whole past the bound; appends go on up to the
    // maximum, and the one past it cuts the file back to its last 500 lines.
    vt_fund::escrever(arquivo, linhas(499));
    _log_arquivo("CRASH", linhas(29) + "fim");
    EXPECT_EQ(vt_fund::contar_linhas(ler_log(arquivo)), 529u);
    for (int i = 0; i < 71; ++i) _log_arquivo("INFO", "depois " + std::to_string(i));
    EXPECT_EQ(vt_fund::contar_linhas(ler_log(arquivo)), 600u);
    _log_arquivo("INFO", "ultima");
    const std::string t = ler_log(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(t), 500u);
    EXPECT_EQ(t.substr(t.size() - 14), "[INFO] ultima\n");
}

// Line after line, the file holds the newest 500 lines at least and never
// more than the maximum, and it is replaced whole only when it reaches the
// maximum (about once every hundred lines), not at each line.
TEST_F(LogArquivo, LimiteMantidoSemReescreverACadaLinha)
{
    using veltramond::base::LOG_LINHAS_MANTIDAS;
    using veltramond::base::LOG_LINHAS_MAXIMAS;
    veltramond::base::_sincronizar_log_com([](int) { return 0; });  // this test is about lines, not the disk
    constexpr size_t N = 1500;
    size_t trocas = 0;
    size_t apensadas_seguidas = 0;
    ino_t antes = 0;
    for (size_t i = 1; i <= N; ++i) {
        const std::string linha = "linha " + std::to_string(i);
        _log_arquivo("INFO", linha);
        const std::string s = ler_log(arquivo);
        const size_t n = vt_fund::contar_linhas(s);
        ASSERT_LE(n, LOG_LINHAS_MAXIMAS) << "after line " << i;
        ASSERT_GE(n, std::min(i, LOG_LINHAS_MANTIDAS)) << "after line " << i;
        ASSERT_EQ(s.substr(s.size() - linha.size() - 1), linha + "\n");
        const ino_t agora = inode(arquivo);
        if (agora != antes) {
            if (i > 1) {
                EXPECT_GE(apensadas_seguidas, LOG_LINHAS_MAXIMAS - LOG_LINHAS_MANTIDAS - 1) << "after line " << i;
            }
            ++trocas;
            apensadas_seguidas = 0;
        } else {
            ++apensadas_seguidas;
        }
        antes = agora;
    }
    EXPECT_LE(trocas, 1 + N / (LOG_LINHAS_MAXIMAS - LOG_LINHAS_MANTIDAS) + 1);
    // What is kept is the newest lines, one after another.
    const std::string s = ler_log(arquivo);
    const size_t n = vt_fund::contar_linhas(s);
    EXPECT_NE(s.find(" [INFO] linha " + std::to_string(N - n + 1) + "\n"), std::string::npos);
}

// Lines reach the file in the order they were handed over, whichever thread
// handed them and however the writer groups them: each line here is handed
// over under one lock with the next number, so the file must read 1, 2, 3...
// up to the last, across trims.
TEST_F(LogArquivo, OrdemEntreThreadsMantida)
{
    veltramond::base::_sincronizar_log_com([](int) { return 0; });
    std::mutex entrega;
    int proxima = 0;
    std::vector<std::thread> ts;
    for (int t = 0; t < 8; ++t)
        ts.emplace_back([&] {
            for (int j = 0; j < 100; ++j) {
                std::lock_guard trava(entrega);
                _log_arquivo("T", "n=" + std::to_string(++proxima));
            }
        });
    for (auto& t : ts) t.join();
    const std::string s = ler_log(arquivo);
    std::vector<int> lidos;
    for (size_t p = s.find("n="); p != std::string::npos; p = s.find("n=", p + 1))
        lidos.push_back(std::stoi(s.substr(p + 2)));
    ASSERT_GE(lidos.size(), veltramond::base::LOG_LINHAS_MANTIDAS);
    EXPECT_EQ(lidos.back(), 800);
    for (size_t i = 1; i < lidos.size(); ++i) ASSERT_EQ(lidos[i], lidos[i - 1] + 1) << "at line " << i;
}

// A disk that does not answer holds the log's own thread, never a caller:
// with the sync held until the test lets it go, a caller's lines are still
// handed over at once, and every one is in the file, in order, once the disk
// answers.
TEST_F(LogArquivo, ChamadorNaoEsperaPeloDiscoLento)
{
    _log_arquivo("INFO", "primeira");
    ASSERT_TRUE(log_esvaziar());  // the file is known: the next lines are appends
    vt_teste::Sinal no_disco, disco_livre;
    std::atomic<bool> preso{false};
    std::thread::id quem_sincroniza;
    veltramond::base::_sincronizar_log_com([&](int) {
        if (!preso.exchange(true)) {
            quem_sincroniza = std::this_thread::get_id();
            no_disco.soltar();
            disco_livre.esperar();
        }
        return 0;
    });
    std::promise<void> entregues;
    std::thread chamador([&] {
        _log_arquivo("INFO", "segura o disco");
        EXPECT_TRUE(no_disco.esperar()) << "the line never reached the disk";
        for (int i = 0; i < 50; ++i) _log_arquivo("INFO", "durante " + std::to_string(i));
        entregues.set_value();
    });
    const bool a_tempo = entregues.get_future().wait_for(vt_teste::ESPERA_MAXIMA) == std::future_status::ready;
    const std::thread::id id_chamador = chamador.get_id();
    disco_livre.soltar();
    chamador.join();
    EXPECT_TRUE(a_tempo) << "a caller waited for the disk";
    EXPECT_NE(quem_sincroniza, id_chamador) << "the caller itself was at the disk";

    const std::string s = ler_log(arquivo);
    size_t p = s.find("segura o disco");
    ASSERT_NE(p, std::string::npos);
    for (int i = 0; i < 50; ++i) {
        const size_t q = s.find("durante " + std::to_string(i) + "\n", p);
        ASSERT_NE(q, std::string::npos) << i;
        p = q;
    }
}

// A child made by fork() (a test's, a helper's) logs as any process does,
// whatever the parent's log thread was doing at the fork: here it is held at
// the disk, with the file's writing taken, and the child has no such thread.
TEST_F(LogArquivo, FilhoDoForkEscreveSeuLogComOPaiPresoNoDisco)
{
    _log_arquivo("INFO", "primeira");
    ASSERT_TRUE(log_esvaziar());
    vt_teste::Sinal no_disco, disco_livre;
    std::atomic<bool> preso{false};
    veltramond::base::_sincronizar_log_com([&](int) {
        if (!preso.exchange(true)) {
            no_disco.soltar();
            disco_livre.esperar();
        }
        return 0;
    });
    _log_arquivo("INFO", "do pai, antes do fork");
    ASSERT_TRUE(no_disco.esperar());
    const pid_t filho = ::fork();
    ASSERT_GE(filho, 0);
    if (filho == 0) {
        _log_arquivo("INFO", "do filho");
        const bool escrito = log_esvaziar(std::chrono::seconds(5));
        ::_exit(escrito && vt_fund::ler(arquivo).find("do filho\n") != std::string::npos ? 0 : 1);
    }
    int estado = -1;
    // The child is bounded by its own flush's limit; the wait here by the test's.
    const bool acabou = vt_teste::esperar_ate([&] { return ::waitpid(filho, &estado, WNOHANG) == filho; });
    if (!acabou) {
        ::kill(filho, SIGKILL);
        ::waitpid(filho, &estado, 0);
    }
    disco_livre.soltar();
    ASSERT_TRUE(acabou) << "the child never ended";
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << "the child's line did not reach the file";
    const std::string s = ler_log(arquivo);
    auto vezes = [&s](const std::string& t) {
        std::size_t n = 0;
        for (auto p = s.find(t); p != std::string::npos; p = s.find(t, p + t.size())) ++n;
        return n;
    };
    EXPECT_EQ(vezes("do pai, antes do fork"), 1u) << "the parent's queued line written twice";
    EXPECT_EQ(vezes("do filho"), 1u);
}

TEST_F(LogArquivo, NormalizaFinsDeLinhaEDescartaLinhaInvalida)
{
    vt_fund::escrever(arquivo, "a\r\nb\rc");
    _log_arquivo("INFO", "d");
    const std::string s = ler_log(arquivo);
    EXPECT_EQ(s.substr(0, 6), "a\nb\nc\n");
    EXPECT_EQ(s.find('\r'), std::string::npos);

    vt_fund::escrever(arquivo, "velho\xff\n");
    _log_arquivo("INFO", "novo \xfe");  // broken bytes in the message stay readable
    const std::string t = ler_log(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(t), 1u);
    EXPECT_TRUE(veltramond::base::utf8_valido(t));
    _log_arquivo("INFO", "seguinte");
    EXPECT_EQ(vt_fund::contar_linhas(ler_log(arquivo)), 2u);
}

// A bad byte anywhere costs its own line at most: every other line of the
// history is kept, when the log is trimmed as when it only grows.
TEST_F(LogArquivo, ByteIlegivelCustaNoMaximoSuaLinha)
{
    struct Caso {
        const char* nome;
        std::string antes;
        std::vector<std::string> ficam;
    };
    const Caso casos[] = {
        {"first line", "a\xff\nb\nc\n", {"b\n", "c\n"}},
        {"middle line", "a\nb \xc3\x28 b\nc\n", {"a\n", "c\n"}},
        {"cut in a character at the end", "a\nb\nc \xc3", {"a\n", "b\n"}},
        {"lone continuation byte, CR ends", "a\r\x80\rc\r\n", {"a\n", "c\n"}},
        {"overlong form", "a\n\xc0\xaf\nc\n", {"a\n", "c\n"}},
        {"several", "\xfe\na\n\xff\xff\nb\n\xed\xa0\x80\nc\n", {"a\n", "b\n", "c\n"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        vt_fund::escrever(arquivo, c.antes);
        _log_arquivo("INFO", "novo");
        std::string esperado;
        for (const auto& l : c.ficam) esperado += l;
        const std::string s = ler_log(arquivo);
        EXPECT_EQ(s.substr(0, esperado.size()), esperado);
        EXPECT_EQ(vt_fund::contar_linhas(s), c.ficam.size() + 1);
        EXPECT_TRUE(veltramond::base::utf8_valido(s));
    }
    // Trimmed to the last lines: the bad one among them costs only itself.
    vt_fund::escrever(arquivo, linhas(300) + "ruim \xff\n" + linhas(300));
    _log_arquivo("INFO", "novo");
    const std::string s = ler_log(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(s), 500u);
    EXPECT_EQ(s.find("ruim"), std::string::npos);
    EXPECT_NE(s.find("linha 299\nlinha 0\n"), std::string::npos);  // both sides of the bad line
}

TEST_F(LogArquivo, ThreadsNaoPerdemEntradas)
{
    std::vector<std::thread> ts;
    for (int i = 0; i < 6; ++i)
        ts.emplace_back([i] {
            for (int j = 0; j < 20; ++j) _log_arquivo("T", std::to_string(i) + "-" + std::to_string(j));
        });
    for (auto& t : ts) t.join();
    EXPECT_EQ(vt_fund::contar_linhas(ler_log(arquivo)), 120u);
}

TEST_F(LogArquivo, PastaImpossivelNaoLanca)
{
    vt_fund::escrever(arquivo, "");
    fs::remove(arquivo);
    fs::create_directories(arquivo / "x");  // the log file's name is taken by a folder
    EXPECT_NO_THROW(_log_arquivo("INFO", "perdida"));
    EXPECT_FALSE(log_esvaziar());  // the entry is lost, and said so to the flush alone
    fs::remove_all(arquivo);
}

// A module's lines reach the file under its tag until a test takes them; a
// taker that throws costs the writer nothing; given back, they reach the file again.
TEST_F(LogArquivo, LogDeModuloVaiAoArquivoOuAQuemOTomou)
{
    veltramond::base::LogDeModulo log("MOD");
    log.escrever("um");
    std::vector<std::string> tomadas;
    log.desviar([&](const std::string& l) { tomadas.push_back(l); });
    log.escrever("dois");
    log.desviar([](const std::string&) { throw std::runtime_error("falhou"); });
    log.escrever("tres");
    log.desviar(nullptr);
    log.escrever("quatro");

    const std::string s = ler_log(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(s), 2u) << s;
    EXPECT_NE(s.find(" [MOD] um\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" [MOD] quatro\n"), std::string::npos) << s;
    EXPECT_EQ(tomadas, std::vector<std::string>{"dois"});
}
