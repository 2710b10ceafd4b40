// Session files written by the session program and read by the analysis
// program's reader: typed names that a spreadsheet could run as formulas are
// written with a leading "'" and come back as the person typed them.
#include <gtest/gtest.h>

#include "core/dados.h"
#include "suporte/pasta_temporaria.h"
#include "dados/csv_sessao.h"

using namespace veltramond::dados::csv_sessao;

namespace {

DadosSessaoCsv sessao(const std::string& titulo, const std::string& participante, const std::string& esquema,
                      const std::vector<std::pair<std::string, long long>>& figuras, std::vector<Linha>& p1)
{
    DadosSessaoCsv d;
    d.exp = Json{{"nome", titulo}, {"fases", Json::array({Json{{"esquema", esquema}, {"num_figuras", 2}}})}};
    d.nome_part = participante;
    d.inicio = QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0));
    d.cliques_fig = figuras;
    d.rc_da_fase = [](const Json&) { return veltramond::dados::reforco::RC{}; };
    for (long long t = 1; t <= 3; ++t) {
        Linha l{t, 1, t, 2 * t, 0, 0, 0, 0, 0, 0, 0, t, "\u2014", "Nao", 2, "\u2014", 0, 0, "", 0, "Fixa"};
        for (int k = 0; k < 9; ++k)
            l.push_back(k < 2 ? Json(figuras[static_cast<std::size_t>(k)].first) : Json("vazio"));
        p1.push_back(l);
    }
    d.linhas_p1 = &p1;
    return d;
}

}  // namespace

TEST(CsvLidoPeloAnalisador, NomesDigitadosVoltamComoForamDigitados)
{
    struct Caso {
        const char* titulo;
        const char* participante;
        const char* esquema;
        const char* figura;
    };
    const Caso casos[] = {
        {"Exp 1", "Lua Azul", "FR", "gato.png"},
        {"=HYPERLINK(\"http://x\",\"y\")", "=1+1", "=FR", "=gato.png"},
        {"+cmd|' /C calc'!A0", "@ana", "+FR", "@gato.jpg"},
        {"-5", "-5 pontos", "-2", "-5.png"},                    // signed numbers stay as typed
        {"\uFF1Dx", "\uFF20ana", "\uFF0BFR", "\uFF1Dfig.png"},  // full-width signs
        {"'ja tinha apostrofo", "'ana", "FR", "'x.png"},        // an apostrophe typed first is kept
        {"\tTab", "x", "FR", "y.png"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.participante);
        std::vector<Linha> p1;
        const auto d = sessao(c.titulo, c.participante, c.esquema, {{c.figura, 3}, {"b.png", 6}}, p1);
        const std::string csv = compor_csv(d, QDateTime(QDate(2026, 3, 5), QTime(9, 0, 5)));
        const auto r = analisador::core::parse_csv_bytes(csv, "/tmp/sessao.csv");
        ASSERT_TRUE(r.has_value()) << csv;
        // The reader strips blanks around metadata values, as it always did.
        const std::string titulo = c.titulo;
        EXPECT_EQ(r->titulo, titulo[0] == '\t' ? titulo.substr(1) : titulo);
        EXPECT_EQ(r->participante, c.participante);
        ASSERT_EQ(r->esquemas.count(1), 1u);
        EXPECT_EQ(r->esquemas.at(1), c.esquema);
        ASSERT_EQ(r->figuras.size(), 2u);
        std::string figura = c.figura;
        figura = figura.substr(0, figura.rfind('.'));
        EXPECT_EQ(r->figuras[0], figura);
        EXPECT_EQ(r->cliques.at(figura), (std::vector<std::int64_t>{1, 2, 3}));
        EXPECT_EQ(r->cliques.at("b"), (std::vector<std::int64_t>{2, 4, 6}));
    }
}

// The one text the round trip cannot tell apart: typed with an apostrophe
// already before a sign, it reads back without it, as the guarded form would.
TEST(CsvLidoPeloAnalisador, ApostrofoDigitadoAntesDeSinalSeConfundeComOProtegido)
{
    std::vector<Linha> p1;
    const auto d = sessao("t", "'=ana", "FR", {{"a.png", 3}, {"b.png", 6}}, p1);
    const auto r = analisador::core::parse_csv_bytes(compor_csv(d, QDateTime(QDate(2026, 3, 5), QTime(9, 0, 5))),
                                                     "/tmp/sessao.csv");
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->participante, "=ana");
}

// Two sessions whose names sanitise alike, saved in the same second: both
// files are kept, and the analysis program reads each one back.
TEST(CsvLidoPeloAnalisador, ArquivosDoMesmoSegundoSaoLidosOsDois)
{
    const auto pasta = vt_teste::nova_pasta("mesmo_segundo");
    const QDateTime agora(QDate(2026, 3, 5), QTime(9, 0, 5));
    std::vector<std::string> caminhos;
    for (const char* nome : {"Lua Azul", "Lua/Azul"}) {
        std::vector<Linha> p1;
        caminhos.push_back(salvar_csv(sessao("t", nome, "FR", {{"a.png", 3}, {"b.png", 6}}, p1), pasta, agora).caminho);
    }
    ASSERT_NE(caminhos[0], caminhos[1]);
    const char* esperados[] = {"Lua Azul", "Lua/Azul"};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto r = analisador::core::parse_csv(std::filesystem::u8path(caminhos[i]));
        ASSERT_TRUE(r.has_value()) << caminhos[i];
        EXPECT_EQ(r->participante, esperados[i]);
    }
}
