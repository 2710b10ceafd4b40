// The log writer keeps the last 500 lines, whoever wrote them.
#include "base/log_arquivo.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/_base.h"
#include "auxiliar.h"

namespace fs = std::filesystem;
using veltramond::base::_log_arquivo;

class LogArquivo : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::base::_reiniciar_para_testes();
        arquivo = veltramond::base::PASTA_LOG() / "veltramond.log";
        fs::remove(arquivo);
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
    const std::string s = vt_fund::ler(arquivo);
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
    const std::string s = vt_fund::ler(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(s), 500u);
    EXPECT_EQ(s.rfind("linha 101\n", 0), 0u);

    // A 30-line entry may pass the bound; the next write restores it.
    vt_fund::escrever(arquivo, linhas(499));
    _log_arquivo("CRASH", linhas(29) + "fim");
    EXPECT_EQ(vt_fund::contar_linhas(vt_fund::ler(arquivo)), 529u);
    _log_arquivo("INFO", "depois");
    EXPECT_EQ(vt_fund::contar_linhas(vt_fund::ler(arquivo)), 500u);
}

TEST_F(LogArquivo, NormalizaFinsDeLinhaEDescartaLinhaInvalida)
{
    vt_fund::escrever(arquivo, "a\r\nb\rc");
    _log_arquivo("INFO", "d");
    const std::string s = vt_fund::ler(arquivo);
    EXPECT_EQ(s.substr(0, 6), "a\nb\nc\n");
    EXPECT_EQ(s.find('\r'), std::string::npos);

    vt_fund::escrever(arquivo, "velho\xff\n");
    _log_arquivo("INFO", "novo \xfe");  // broken bytes in the message stay readable
    const std::string t = vt_fund::ler(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(t), 1u);
    EXPECT_TRUE(veltramond::base::utf8_valido(t));
    _log_arquivo("INFO", "seguinte");
    EXPECT_EQ(vt_fund::contar_linhas(vt_fund::ler(arquivo)), 2u);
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
        const std::string s = vt_fund::ler(arquivo);
        EXPECT_EQ(s.substr(0, esperado.size()), esperado);
        EXPECT_EQ(vt_fund::contar_linhas(s), c.ficam.size() + 1);
        EXPECT_TRUE(veltramond::base::utf8_valido(s));
    }
    // Trimmed to the last lines: the bad one among them costs only itself.
    vt_fund::escrever(arquivo, linhas(300) + "ruim \xff\n" + linhas(300));
    _log_arquivo("INFO", "novo");
    const std::string s = vt_fund::ler(arquivo);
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
    EXPECT_EQ(vt_fund::contar_linhas(vt_fund::ler(arquivo)), 120u);
}

TEST_F(LogArquivo, PastaImpossivelNaoLanca)
{
    vt_fund::escrever(arquivo, "");
    fs::remove(arquivo);
    fs::create_directories(arquivo / "x");  // the log file's name is taken by a folder
    EXPECT_NO_THROW(_log_arquivo("INFO", "perdida"));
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

    const std::string s = vt_fund::ler(arquivo);
    EXPECT_EQ(vt_fund::contar_linhas(s), 2u) << s;
    EXPECT_NE(s.find(" [MOD] um\n"), std::string::npos) << s;
    EXPECT_NE(s.find(" [MOD] quatro\n"), std::string::npos) << s;
    EXPECT_EQ(tomadas, std::vector<std::string>{"dois"});
}
