// A session whose file the results folder refuses (a disk that fills up
// mid-file, a read-only folder) is kept whole in the recovery folder, under
// its own name, and nothing of it stays in the results folder.
#include <algorithm>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/io_atomico.h"
#include "base/_base.h"
#include "base/log_arquivo.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/somente_leitura.h"
#include "dados/csv_recuperacao.h"
#include "dados/csv_sessao.h"

using namespace veltramond::dados::csv_sessao;
namespace recuperacao = veltramond::dados::csv_recuperacao;
namespace fs = std::filesystem;
namespace io = veltramond::base::io_atomico;

namespace csv_rec {

std::string conteudo(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

QDateTime hora_fim() { return QDateTime(QDate(2026, 3, 5), QTime(10, 7, 2)); }

DadosSessaoCsv sessao_csv(const char* participante = "Lua Azul")
{
    DadosSessaoCsv d;
    d.exp = Json{{"nome", "exp"}, {"nome_exibido", "Teste"}, {"fases", Json::array()}};
    d.nome_part = participante;
    d.hostname = "lab-04";
    d.versao = "1.0";
    return d;
}

std::vector<std::string> nomes_em(const fs::path& pasta)
{
    std::vector<std::string> r;
    std::error_code ec;
    for (fs::directory_iterator it(pasta, ec); !ec && it != fs::directory_iterator(); it.increment(ec))
        r.push_back(it->path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
}

struct Recuperacao : ::testing::Test {
    fs::path resultados;
    void SetUp() override
    {
        std::error_code ec;
        fs::remove_all(recuperacao::pasta(), ec);
        resultados = vt_teste::nova_pasta() / "resultados";
        fs::create_directories(resultados);
    }
    void TearDown() override { io::_simular_falha(std::nullopt); }
};

}  // namespace csv_rec

using namespace csv_rec;

// The disk fills up at the start, in the middle or at the last byte of the
// file, or refuses its flush or rename: the session's file is whole in the
// recovery folder and the results folder holds nothing of it.
TEST_F(Recuperacao, PastaQueRecusaNoMeioDoArquivoDeixaOArquivoInteiroNaRecuperacao)
{
    const std::string esperado = compor_csv(sessao_csv(), hora_fim());
    struct Caso {
        io::Etapa etapa;
        std::size_t apos;
        int erro;
        const char* motivo;
    };
    const Caso casos[] = {
        {io::Etapa::escrita, 0, ENOSPC, "execucao.motivo_disco_cheio"},
        {io::Etapa::escrita, 100, ENOSPC, "execucao.motivo_disco_cheio"},
        {io::Etapa::escrita, esperado.size() - 1, EDQUOT, "execucao.motivo_disco_cheio"},
        {io::Etapa::fsync, 0, EIO, "execucao.motivo_outro"},
        {io::Etapa::renomear, 0, EROFS, "execucao.motivo_somente_leitura"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.etapa)) + " after " + std::to_string(c.apos));
        SetUp();
        const fs::path pasta = resultados;
        io::_simular_falha(
            io::Falha{c.etapa, c.apos, c.erro, [pasta](const fs::path& alvo) { return alvo.parent_path() == pasta; }});
        const CsvSalvo r = salvar_csv_ou_recuperar(sessao_csv(), resultados, hora_fim());
        io::_simular_falha(std::nullopt);
        EXPECT_TRUE(r.em_recuperacao);
        EXPECT_EQ(fs::path(r.caminho), recuperacao::pasta() / "Lua_Azul_20260305_100702.csv");
        EXPECT_EQ(r.ts, "20260305_100702");
        EXPECT_EQ(r.motivo, c.motivo);
        EXPECT_EQ(fs::path(r.pasta_recusada), resultados);
        EXPECT_EQ(conteudo(r.caminho), esperado);
        EXPECT_TRUE(nomes_em(resultados).empty());  // no partial file, no temporary
        ASSERT_EQ(recuperacao::pendentes().size(), 1u);
        EXPECT_EQ(recuperacao::pendentes()[0], fs::path(r.caminho));
    }
}

TEST_F(Recuperacao, PastaSomenteLeituraDeVerdade)
{
    vt_teste::SomenteLeitura ro(resultados);
    if (!ro.ok()) GTEST_SKIP() << "this file system cannot make a folder read-only for this user";
    const CsvSalvo r = salvar_csv_ou_recuperar(sessao_csv(), resultados, hora_fim());
    EXPECT_TRUE(r.em_recuperacao);
    EXPECT_TRUE(r.motivo == "execucao.motivo_somente_leitura") << r.motivo;
    EXPECT_EQ(conteudo(r.caminho), compor_csv(sessao_csv(), hora_fim()));
    EXPECT_TRUE(nomes_em(resultados).empty());
}

// A folder that takes the file: the recovery folder is not touched. Two
// sessions in recovery in one second keep their own names there too.
TEST_F(Recuperacao, SoVaiParaARecuperacaoQuandoAPastaRecusa)
{
    const CsvSalvo r = salvar_csv_ou_recuperar(sessao_csv(), resultados, hora_fim());
    EXPECT_FALSE(r.em_recuperacao);
    EXPECT_EQ(fs::path(r.caminho), resultados / "Lua_Azul_20260305_100702.csv");
    EXPECT_FALSE(fs::exists(recuperacao::pasta()));
    EXPECT_TRUE(recuperacao::pendentes().empty());

    std::ofstream(resultados.parent_path() / "bloqueio") << "x";  // not a folder: ENOTDIR
    const fs::path impossivel = resultados.parent_path() / "bloqueio" / "sub";
    const CsvSalvo a = salvar_csv_ou_recuperar(sessao_csv("Lua Azul"), impossivel, hora_fim());
    const CsvSalvo b = salvar_csv_ou_recuperar(sessao_csv("Lua/Azul"), impossivel, hora_fim());
    EXPECT_EQ(a.motivo, "execucao.motivo_pasta_ausente");
    EXPECT_EQ(fs::path(a.caminho).filename(), "Lua_Azul_20260305_100702.csv");
    EXPECT_EQ(fs::path(b.caminho).filename(), "Lua_Azul_20260305_100702_1.csv");
    EXPECT_NE(conteudo(b.caminho).find("Participante,Lua/Azul\r\n"), std::string::npos);
    EXPECT_EQ(recuperacao::pendentes().size(), 2u);
    // Only session files count as waiting.
    std::ofstream(recuperacao::pasta() / "nota.txt") << "x";
    fs::create_directories(recuperacao::pasta() / "pasta.csv");
    EXPECT_EQ(recuperacao::pendentes().size(), 2u);
    // Moved away: nothing waits any more.
    fs::remove(a.caminho);
    fs::rename(b.caminho, resultados / fs::path(b.caminho).filename());
    EXPECT_TRUE(recuperacao::pendentes().empty());
}

// Neither folder takes it: nothing of it anywhere, the bytes held in the
// result under the name they were to have, with both reasons; a copy saved
// from them elsewhere is the same file, and a place that refuses that copy
// keeps nothing of it either.
TEST_F(Recuperacao, SemNenhumaPastaOsBytesFicamRetidosAteUmaCopia)
{
    const std::string esperado = compor_csv(sessao_csv(), hora_fim());
    fs::create_directories(recuperacao::pasta());
    const fs::path rec = recuperacao::pasta();
    const fs::path pasta = resultados;
    io::_simular_falhas(
        {io::Falha{io::Etapa::escrita, 10, ENOSPC, [pasta](const fs::path& a) { return a.parent_path() == pasta; }},
         io::Falha{io::Etapa::renomear, 0, EROFS, [rec](const fs::path& a) { return a.parent_path() == rec; }}});
    const CsvSalvo r = salvar_csv_ou_recuperar(sessao_csv(), resultados, hora_fim());
    io::_simular_falha(std::nullopt);
    EXPECT_TRUE(r.retido);
    EXPECT_FALSE(r.em_recuperacao);
    EXPECT_TRUE(r.caminho.empty());
    EXPECT_EQ(r.bytes, esperado);
    EXPECT_EQ(r.nome, "Lua_Azul_20260305_100702.csv");
    EXPECT_EQ(r.motivo, "execucao.motivo_disco_cheio");
    EXPECT_EQ(r.motivo_recuperacao, "execucao.motivo_somente_leitura");
    EXPECT_EQ(fs::path(r.pasta_recusada), resultados);
    EXPECT_EQ(fs::path(r.pasta_recuperacao), rec);
    EXPECT_TRUE(nomes_em(resultados).empty());
    EXPECT_TRUE(nomes_em(rec).empty());

    const fs::path pen = vt_teste::nova_pasta() / "pen";
    fs::create_directories(pen);
    vt_teste::SomenteLeitura ro(pen);
    if (ro.ok()) {
        const auto [nada, erro] = salvar_retido(r, pen);
        EXPECT_TRUE(nada.empty());
        EXPECT_EQ(recuperacao::motivo(erro), "execucao.motivo_somente_leitura");
        EXPECT_TRUE(nomes_em(pen).empty());
    }
    const fs::path outro = vt_teste::nova_pasta() / "outro";
    fs::create_directories(outro);
    const auto [caminho, erro] = salvar_retido(r, outro);
    EXPECT_FALSE(erro);
    EXPECT_EQ(fs::path(caminho), outro / "Lua_Azul_20260305_100702.csv");
    EXPECT_EQ(conteudo(caminho), esperado);
    // Saved twice (a second stick), each copy keeps its own name.
    const auto [segundo, erro2] = salvar_retido(r, outro);
    EXPECT_EQ(fs::path(segundo).filename(), "Lua_Azul_20260305_100702_1.csv");
}

// The log names a session's file by its time stamp, never by the
// participant's name the file's name begins with, on every path.
TEST_F(Recuperacao, OLogNaoGuardaONomeDoParticipante)
{
    const fs::path log = veltramond::base::PASTA_LOG() / "veltramond.log";
    const fs::path rec = recuperacao::pasta();
    const fs::path pasta = resultados;
    const auto so = [](fs::path p) { return [p](const fs::path& a) { return a.parent_path() == p; }; };
    const std::vector<std::vector<io::Falha>> casos = {
        {},
        {io::Falha{io::Etapa::escrita, 50, ENOSPC, so(pasta)}},
        {io::Falha{io::Etapa::escrita, 50, ENOSPC, so(pasta)}, io::Falha{io::Etapa::escrita, 0, ENOSPC, so(rec)}},
    };
    for (const auto& falhas : casos) {
        std::error_code ec;
        veltramond::base::log_esvaziar();
        fs::remove(log, ec);
        io::_simular_falhas(falhas);
        const CsvSalvo r = salvar_csv_ou_recuperar(sessao_csv("Ana Pereira"), resultados, hora_fim());
        io::_simular_falha(std::nullopt);
        if (r.retido) salvar_retido(r, resultados);
        veltramond::base::log_esvaziar();
        const std::string texto = conteudo(log);
        if (!falhas.empty()) {
            EXPECT_NE(texto.find("20260305_100702"), std::string::npos) << texto;
        }
        EXPECT_EQ(texto.find("Ana"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Pereira"), std::string::npos) << texto;
    }
}
