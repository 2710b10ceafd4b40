// Session-file reader: the fixture sessions in the main program's layout,
// the tolerant rules for malformed or unusual files, and files cut short at
// every point of their text, plain and sealed for a study.
#include "core/dados.h"
#include "cripto_zk.h"
#include "core/texto_csv.h"
#include "registros.h"
#include "selar.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <limits>

namespace fs = std::filesystem;
using namespace analisador::core;
using va_teste::Csv;
using va_teste::gravar;

namespace {

std::optional<DadosParticipante> ler_texto(const std::string& texto, const std::string& nome = "s.csv")
{
    return parse_csv(gravar(vt_teste::nova_pasta("csv") / nome, texto));
}

fs::path fixture(const char* nome) { return vt_teste::pasta_fixtures() / "analisador" / nome; }

TEST(LeitorCsv, LeSessaoCompletaDoProgramaPrincipal)
{
    const auto d = parse_csv(fixture("sessao_acumulada.csv"));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titulo, "Teste, com vírgula");
    EXPECT_EQ(d->participante, "Ana");
    EXPECT_EQ(d->data, "01/12/2026");
    EXPECT_FALSE(d->eh_absoluta);
    EXPECT_EQ(d->figuras, (std::vector<std::string>{"Gato", "Casa", "Sol"}));
    ASSERT_EQ(d->tempo_s.size(), 210u);
    ASSERT_FALSE(d->fases.empty());
    ASSERT_FALSE(d->lag_apresentado.empty());
    ASSERT_FALSE(d->u_imprevisibilidade.empty());
    ASSERT_FALSE(d->pontos.empty());
    EXPECT_EQ(d->tempo_s.front(), 1);
    EXPECT_EQ(d->tempo_s.back(), 210);
    EXPECT_EQ(d->fases.back(), 3);
    EXPECT_EQ(d->esquemas, (std::map<std::int64_t, std::string>{{1, "CRF"}, {2, "FR"}, {3, "EXT"}}));
    EXPECT_EQ(d->ref_condicionado, (std::map<std::int64_t, std::string>{{1, "Nao"}, {2, "Nao"}, {3, "Sim"}}));
    for (const auto& f : d->figuras) EXPECT_EQ(d->cliques.at(f).size(), 210u);
    EXPECT_TRUE(d->lag_apresentado.front());
    EXPECT_FALSE(d->u_imprevisibilidade.front());  // too few responses yet
    EXPECT_TRUE(d->u_imprevisibilidade.back());
    ASSERT_TRUE(d->pontos.back());
    EXPECT_GT(*d->pontos.back(), 0);
}

TEST(LeitorCsv, ArquivoDeContagensAbsolutasEhAcumuladoNaLeitura)
{
    const auto acum = parse_csv(fixture("sessao_acumulada.csv"));
    const auto abs = parse_csv(fixture("sessao_absoluta.csv"));
    ASSERT_TRUE(acum && abs);
    EXPECT_TRUE(abs->eh_absoluta);
    EXPECT_EQ(abs->cliques, acum->cliques);

    const auto d = ler_texto(Csv()
                                 .meta(" absoluta ")
                                 .cabecalho()
                                 .dado("1", "1", "0", "0", "0")
                                 .dado("2", "1", "1", "0", "0")
                                 .dado("3", "1", "0", "0", "0")
                                 .dado("4", "1", "2", "0", "0")
                                 .texto);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->cliques.at("A"), (std::vector<std::int64_t>{0, 1, 1, 3}));
    const auto maiuscula = ler_texto(Csv()
                                         .meta("Absoluta")
                                         .cabecalho()
                                         .dado("1", "1", "0", "0", "0")
                                         .dado("2", "1", "1", "0", "0")
                                         .dado("3", "1", "0", "0", "0")
                                         .texto);
    ASSERT_TRUE(maiuscula);
    EXPECT_EQ(maiuscula->cliques.at("A"), (std::vector<std::int64_t>{0, 1, 0}));
}

// A column that has counted nothing so far keeps no list until a count
// comes: one count alone, at each row near the ends of the reader's batches
// of 256 rows and in the last rows (a batch of 93), is kept where it came
// and the rows before it read 0, by the quick row loop and by the general
// path.
TEST(LeitorCsv, UmaContagemSoEmQualquerLinhaDeUmaColunaDeZeros)
{
    constexpr std::size_t LINHAS = 605;
    for (const auto ler : {ler_csv_bytes, _ler_csv_bytes_geral})
        for (std::size_t p = 0; p < LINHAS; ++p) {
            if (p % 256 >= 24 && p % 256 < 232 && p < 580) continue;
            Csv c;
            c.meta().cabecalho();
            for (std::size_t i = 0; i < LINHAS; ++i) c.dado(std::to_string(i + 1), "1", "1", "0", i == p ? "1" : "0");
            const auto r = ler(c.texto, "/x/s.csv");
            ASSERT_TRUE(r.dados) << p;
            std::vector<std::int64_t> esperado(LINHAS, 0);
            EXPECT_EQ(r.dados->cliques.at("B"), esperado) << p;
            esperado[p] = 1;
            EXPECT_EQ(r.dados->cliques.at("C"), esperado) << p;
        }
}

// Each phase keeps the last reinforcement text its rows give, whatever the
// rows before it held: texts that share their first bytes, one a prefix of
// the other, of eight bytes and more, and empty cells after a text; the same
// by the quick row loop and the general path.
TEST(LeitorCsv, CadaFaseGuardaOUltimoTextoDeReforco)
{
    const struct {
        std::vector<std::pair<std::string, std::string>> linhas;  // phase, text
        std::map<std::int64_t, std::string> esperado;
    } casos[] = {
        {{{"1", "Sim"}, {"1", "Sim"}, {"1", "Nao"}}, {{1, "Nao"}}},
        {{{"1", "Si"}, {"1", "Sim"}}, {{1, "Sim"}}},
        {{{"1", "Sim"}, {"1", "Si"}}, {{1, "Si"}}},
        {{{"1", "12345678"}, {"1", "12345678"}, {"1", "12345679"}}, {{1, "12345679"}}},
        {{{"1", "Reforco_longo_1"}, {"1", "Reforco_longo_1"}, {"1", "Reforco_longo_2"}}, {{1, "Reforco_longo_2"}}},
        {{{"1", "Reforco_longo_1"}, {"1", "Reforco_longo_12"}}, {{1, "Reforco_longo_12"}}},
        {{{"1", "Sim"}, {"1", ""}, {"1", ""}}, {{1, "Sim"}}},
        {{{"1", "Sim"}, {"2", "Sim"}, {"1", "Nao"}, {"2", "Sim"}}, {{1, "Nao"}, {2, "Sim"}}},
        {{{"1", "Nao"}, {"2", "Nao"}, {"3", "Nao"}}, {{1, "Nao"}, {2, "Nao"}, {3, "Nao"}}},
    };
    for (const auto ler : {ler_csv_bytes, _ler_csv_bytes_geral})
        for (const auto& c : casos) {
            Csv csv;
            csv.meta().cabecalho();
            int t = 0;
            for (const auto& [fase, texto] : c.linhas) csv.dado(std::to_string(++t), fase, "1", "0", "0", texto);
            const auto r = ler(csv.texto, "/x/s.csv");
            ASSERT_TRUE(r.dados);
            EXPECT_EQ(r.dados->ref_condicionado, c.esperado) << c.linhas.back().second;
        }
}

TEST(LeitorCsv, MetadadosTabelaDeFasesEReforcoCondicionado)
{
    const auto d = ler_texto(Csv()
                                 .linha("Titulo,")
                                 .fases({",1,CRF", ",2.0,FR", ",3,", ",+4, VR ", ",1,FI", ",--5,FR", ",+-6,FT"})
                                 .cabecalho()
                                 .dado("1", "1", "1", "0", "0", "Nao")
                                 .dado("2", "1", "1", "1", "0", "Sim")
                                 .dado("3", "2", "1", "1", "1", " ")
                                 .texto,
                             "nome.csv");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->titulo, "");  // present but empty: no fallback to the file name
    EXPECT_EQ(d->participante, "?");
    EXPECT_EQ(d->data, "");
    EXPECT_EQ(d->esquemas, (std::map<std::int64_t, std::string>{{1, "FI"}, {4, "VR"}}));
    EXPECT_EQ(d->ref_condicionado, (std::map<std::int64_t, std::string>{{1, "Sim"}}));

    const auto sem_titulo = ler_texto(Csv().cabecalho().dado("1", "1", "1", "0", "0").texto, "Bia_20261201.csv");
    ASSERT_TRUE(sem_titulo);
    EXPECT_EQ(sem_titulo->titulo, "Bia_20261201.csv");
    EXPECT_TRUE(sem_titulo->esquemas.empty());
}

TEST(LeitorCsv, FimDaTabelaELinhasDescartadas)
{
    const auto d = ler_texto(Csv()
                                 .meta()
                                 .cabecalho()
                                 .dado("1", "1", "1", "0", "0", "Nao", "2", "0.5")
                                 .dado("2", "1", "abc", "0", "0", "Sim")  // dropped whole
                                 .dado("3", "1", "2", "0", "0", "Nao", "x", "y")
                                 .linha("4,1,3")  // short row
                                 .dado("4.9", "2", "", "1", "0")
                                 .linha("")
                                 .dado("9", "2", "9", "9", "9")
                                 .linha("Respostas durante exibicao das figuras")
                                 .texto);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tempo_s, (std::vector<std::int64_t>{1, 3, 4, 4}));
    EXPECT_EQ(d->fases, (std::vector<std::int64_t>{1, 1, 1, 2}));
    EXPECT_EQ(d->cliques.at("A"), (std::vector<std::int64_t>{1, 2, 3, 0}));
    EXPECT_EQ(d->cliques.at("C"), (std::vector<std::int64_t>{0, 0, 0, 0}));
    EXPECT_EQ(d->lag_apresentado, (std::vector<std::optional<std::int64_t>>{2, std::nullopt, std::nullopt, 1}));
    EXPECT_EQ(d->u_imprevisibilidade,
              (std::vector<std::optional<double>>{0.5, std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(d->ref_condicionado.at(1), "Nao");

    const auto secao = ler_texto(Csv()
                                     .meta()
                                     .cabecalho()
                                     .dado("1", "1", "1", "0", "0")
                                     .linha("Respostas durante tela vazia")
                                     .dado("2", "1", "1", "0", "0")
                                     .texto);
    ASSERT_TRUE(secao);
    EXPECT_EQ(secao->tempo_s.size(), 1u);
}

TEST(LeitorCsv, NumeroDeFigurasVemDaQuantidadeDeFiguras)
{
    const struct {
        std::vector<std::string> qtds;
        std::size_t n_figs;  // 0: no record
    } casos[] = {
        {{"3", "3", "5"}, 5},  // padding beyond the largest count is dropped
        {{"2", "2", "2"}, 2},
        {{"0", "0", "0"}, 0},
        {{"", "", ""}, 9},  // no count: every click column is a figure
    };
    for (const auto& c : casos) {
        Csv csv;
        csv.meta().cabecalho();
        for (std::size_t i = 0; i < c.qtds.size(); ++i)
            csv.dado(std::to_string(i + 1), "1", "1", "1", "1", "Nao", "0", "", "0", c.qtds[i]);
        const auto d = ler_texto(csv.texto);
        EXPECT_EQ(d ? d->figuras.size() : 0u, c.n_figs);
        if (d && c.n_figs == 5) {
            EXPECT_EQ(d->figuras, (std::vector<std::string>{"A", "B", "C", "fig4", "fig5"}));
        }
    }
}

TEST(LeitorCsv, ArquivosSemTabelaUtilizavelDaoNada)
{
    const std::string cab = "Respostas durante exibicao das figuras\r\n";
    using M = MotivoRecusa;
    const struct {
        const char* caso;
        std::string texto;
        MotivoRecusa motivo;  // what the window tells the user
    } casos[] = {
        {"so metadados e fases", Csv().meta().fases({",1,CRF"}).texto, M::sem_tabela},
        {"titulo na ultima linha", Csv().meta().texto + "Respostas durante exibicao das figuras", M::sem_tabela},
        {"cabecalho vazio", Csv().meta().texto + cab + "\r\n1,1,1\r\n", M::sem_tabela},
        {"sem Pontos", Csv().meta().texto + cab + "Tempo_em_segundos,Fase,Cliques_A\r\n1,1,1\r\n", M::sem_colunas},
        {"sem dados", Csv().meta().cabecalho().texto, M::sem_linhas},
        {"so linhas ruins", Csv().meta().cabecalho().dado("1", "x", "1", "0", "0").texto, M::sem_linhas},
        {"sem colunas de cliques", Csv().meta().texto + cab + "Tempo_em_segundos,Fase,Pontos\r\n1,1,0\r\n",
         M::sem_figuras},
        {"CR sozinho", Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").texto + "a\rb\r\n", M::texto_invalido},
        {"tempo infinito", Csv().meta().cabecalho().dado("inf", "1", "1", "0", "0").texto, M::texto_invalido},
        {"nao UTF-8", Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").texto + "\xC3\x28\r\n", M::nao_utf8},
        {"celula longa demais",
         Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").texto + std::string(LinhasCsv::LIMITE_CELULA + 1, 'a') +
             "\r\n",
         M::texto_invalido},
    };
    for (const auto& c : casos) {
        EXPECT_FALSE(ler_texto(c.texto)) << c.caso;
        const auto l = ler_csv(gravar(vt_teste::nova_pasta("csv") / "s.csv", c.texto));
        EXPECT_FALSE(l.dados) << c.caso;
        EXPECT_EQ(l.motivo, c.motivo) << c.caso;
    }

    // A quote still open where the text ends is where the file was cut: the
    // rows before it are read and the file is said to be cut short.
    const auto aspas =
        ler_csv_bytes(Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").texto + "\"abc", "/x/s.csv");
    ASSERT_TRUE(aspas.dados);
    EXPECT_EQ(aspas.dados->tempo_s, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(aspas.incompleto);
    // So is one whose last byte is a line feed inside a quoted cell of a
    // data row: that row is cut inside the columns read and left out.
    const auto quebra =
        ler_csv_bytes(Csv().meta().cabecalho().dado("1", "1", "1", "0", "0").texto + "2,1,\"3\n", "/x/s.csv");
    ASSERT_TRUE(quebra.dados);
    EXPECT_EQ(quebra.dados->tempo_s, (std::vector<std::int64_t>{1}));
    EXPECT_TRUE(quebra.incompleto);

    EXPECT_FALSE(parse_csv(vt_teste::nova_pasta("x") / "nao_existe.csv"));
    EXPECT_FALSE(parse_csv(vt_teste::nova_pasta("pasta")));
    EXPECT_EQ(ler_csv(vt_teste::nova_pasta("x") / "nao_existe.csv").motivo, M::ilegivel);
    EXPECT_EQ(ler_csv(vt_teste::nova_pasta("pasta")).motivo, M::ilegivel);
    const auto boa = ler_csv(fixture("sessao_acumulada.csv"));
    EXPECT_TRUE(boa.dados);
    EXPECT_EQ(boa.motivo, M::nenhum);
}

// A session file is cut short when its last line has no line feed: the
// session program ends every line with CR LF. Cut points over the fixture:
// every byte of a data row (inside each column, after the last column read,
// between its CR and LF), the blank rows after the table, the texts section,
// the line between it and the per-minute table, the per-minute table. A cut
// row keeps its place only when the cut lies past the columns read (its
// cells would otherwise read as shortened numbers or counts of 0); a file
// that stops right after a line feed is not said to be cut, unless that line
// feed is inside a quoted text. The same text sealed for a study is read the
// same way.
class ArquivoCortado : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove_all(analisador::cripto_zk::_dir_local());
        gravar(analisador::cripto_zk::_dir_local() / "inst_key.bin", va_teste::ler(selados() / "inst_key.bin"));
    }
    void TearDown() override { std::filesystem::remove_all(analisador::cripto_zk::_dir_local()); }
    static fs::path selados() { return vt_teste::pasta_fixtures() / "analisador" / "selado"; }

    // `texto` sealed for the fixtures' study, in a folder with its key, read.
    LeituraCsv ler_selado(const std::string& texto)
    {
        const fs::path pasta = vt_teste::nova_pasta("selado");
        fs::copy_file(selados() / "chave-zk.json", pasta / "chave-zk.json");
        return ler_csv(gravar(pasta / "s.csv", va_teste::selar(texto, va_teste::ler(selados() / "priv_estudo.bin"))));
    }
};

TEST_F(ArquivoCortado, UltimaLinhaSemFimDeLinhaEhCorteEmQualquerParte)
{
    const std::string inteiro = va_teste::ler(fixture("sessao_acumulada.csv"));
    const auto apos = [&](const std::string& marca, std::ptrdiff_t depois = 0) {
        const auto p = inteiro.find(marca);
        EXPECT_NE(p, std::string::npos) << marca;
        return p + static_cast<std::size_t>(depois);
    };
    struct Caso {
        std::string nome;
        std::size_t corte;
        std::size_t linhas;
        bool incompleto;
    };
    std::vector<Caso> casos = {
        {"inteiro", inteiro.size(), 210, false},
        {"no fim de uma linha da tabela", apos("\r\n120,2,", 2), 119, false},
        {"entre o CR e o LF da ultima linha da tabela", apos("\r\n\r\n\r\n", 1), 210, true},
        {"entre o CR e o LF de uma linha em branco", apos("\r\n\r\n\r\n", 3), 210, true},
        {"nas linhas em branco depois da tabela", apos("\r\n\r\n\r\n", 4), 210, false},
        {"no titulo da secao da tela vazia", apos("Respostas durante tela", 9), 210, true},
        {"no meio de uma linha da secao da tela vazia", apos("Fase,Total_acumulado", 12), 210, true},
        {"no titulo da secao dos textos", apos("Textos e respostas", 6), 210, true},
        {"no meio de um texto entre aspas", apos("continue"), 210, true},
        {"logo depois das aspas de abertura de um texto", apos("\"Muito bem", 1), 210, true},
        {"depois da quebra de linha dentro de um texto", apos("Muito bem,\n", 11), 210, true},
        {"no fim da linha de um texto", apos("\"\"\",ok\r\n", 8), 210, false},
        {"entre o CR e o LF da linha de um texto", apos("\"\"\",ok\r\n", 7), 210, true},
        {"na linha em branco antes da tabela por minuto", apos("\r\n\r\nRespostas por minuto", 1), 210, true},
        {"depois dos textos, no titulo da tabela por minuto", apos("Respostas por minuto", 10), 210, true},
        {"antes da tabela por minuto", apos("Respostas por minuto"), 210, false},
        {"no cabecalho da tabela por minuto", apos("Minuto_na_fase", 6), 210, true},
        {"numa linha da tabela por minuto", apos("\r\n1,1,60,60,", 9), 210, true},
        {"no fim de uma linha da tabela por minuto", apos("\r\n1,1,60,60,", 2), 210, false},
    };
    // Every byte of the row at 120 s, and its CR: cells past the last one
    // read (U_imprevisibilidade) may be lost, the ones read may not.
    const std::size_t linha = apos("\r\n120,2,", 2);
    const std::size_t fim_linha = inteiro.find("\r\n", linha);
    std::size_t ultima_lida = 0;
    {
        const std::size_t cab = apos("\nTempo_em_segundos", 1);
        std::vector<std::string> nomes;
        std::string nome;
        for (std::size_t i = cab; inteiro[i] != '\r'; ++i)
            if (inteiro[i] == ',') {
                nomes.push_back(nome);
                nome.clear();
            } else {
                nome += inteiro[i];
            }
        nomes.push_back(nome);
        for (const char* lida : {"Tempo_em_segundos", "Fase", "Pontos", "Reforco_condicionado", "Quantidade_Figuras",
                                 "LAG_apresentado", "U_imprevisibilidade"})
            ultima_lida =
                std::max<std::size_t>(ultima_lida, std::find(nomes.begin(), nomes.end(), lida) - nomes.begin());
        ASSERT_LT(ultima_lida, nomes.size());
    }
    for (std::size_t c = linha + 1; c <= fim_linha + 1; ++c) {
        const auto celulas =
            static_cast<std::size_t>(std::count(inteiro.begin() + static_cast<std::ptrdiff_t>(linha),
                                                inteiro.begin() + static_cast<std::ptrdiff_t>(c), ',')) +
            1;
        casos.push_back(
            {"na linha de 120 s, byte " + std::to_string(c - linha) + " (celula " + std::to_string(celulas) + ")", c,
             celulas > ultima_lida + 1 || c > fim_linha ? 120u : 119u, true});
    }

    const auto todo = ler_csv_bytes(inteiro, "/x/s.csv");
    ASSERT_TRUE(todo.dados);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const std::string texto = inteiro.substr(0, c.corte);
        const LeituraCsv lidas[] = {ler_csv_bytes(texto, "/x/s.csv"), ler_selado(texto)};
        for (const auto& l : lidas) {
            SCOPED_TRACE(&l == &lidas[0] ? "aberto" : "selado");
            EXPECT_EQ(l.incompleto, c.incompleto);
            ASSERT_TRUE(l.dados) << static_cast<int>(l.motivo);
            EXPECT_EQ(l.dados->tempo_s.size(), c.linhas);
            // The rows kept are the whole file's first ones, the same figures and counts.
            EXPECT_EQ(l.dados->figuras, todo.dados->figuras);
            for (const auto& f : todo.dados->figuras) {
                const auto& serie = todo.dados->cliques.at(f);
                EXPECT_EQ(l.dados->cliques.at(f),
                          std::vector<std::int64_t>(serie.begin(),
                                                    serie.begin() + static_cast<std::ptrdiff_t>(c.linhas)))
                    << f;
            }
            EXPECT_EQ(l.dados->u_imprevisibilidade,
                      std::vector<std::optional<double>>(todo.dados->u_imprevisibilidade.begin(),
                                                         todo.dados->u_imprevisibilidade.begin() +
                                                             static_cast<std::ptrdiff_t>(c.linhas)));
        }
    }
}

// The same rule over every cut point of a small session with every section:
// after each of its bytes, so inside each quoted cell (metadata, header,
// data rows, texts), just after each opening quote, inside each two- and
// three-byte character, between each CR and its LF, and after each line
// end. What each cut must give is worked out here from the fixture's own
// lines, not by the reader: the data rows whose CR is in the text, and a
// row cut past the last column read (U_imprevisibilidade, the tenth); the
// file is cut short when it stops inside a line or inside a quoted text;
// with no row, the reason is where the cut fell (before the header, inside
// it before Pontos, or after). Read by the quick rows, by the general
// split, and sealed for a study.
TEST_F(ArquivoCortado, CadaCorteDeUmaSessaoCurta)
{
    const std::string inteiro = va_teste::ler(fixture("sessao_curta.csv"));
    const std::size_t n = inteiro.size();
    const std::size_t cab = inteiro.find("\nTempo_em_segundos") + 1;
    ASSERT_GT(cab, 0u);
    const std::size_t fim_pontos = inteiro.find(",Pontos,", cab) + 7;
    struct Linha {
        std::size_t inicio, cr;
    };
    std::vector<Linha> linhas;
    for (std::size_t i = inteiro.find('\n', cab) + 1; inteiro.compare(i, 2, "\r\n") != 0; i = inteiro.find('\n', i) + 1)
        linhas.push_back({i, inteiro.find('\r', i)});
    ASSERT_EQ(linhas.size(), 4u);
    constexpr std::size_t VIRGULAS_ATE_A_ULTIMA_LIDA = 10;
    // Every quote in the fixture opens, closes or doubles one in a quoted cell.
    std::vector<bool> em_aspas(n + 1, false);
    for (std::size_t i = 0; i < n; ++i) em_aspas[i + 1] = em_aspas[i] != (inteiro[i] == '"');

    const auto todo = ler_csv_bytes(inteiro, "/x/s.csv");
    ASSERT_TRUE(todo.dados);
    ASSERT_EQ(todo.dados->tempo_s, (std::vector<std::int64_t>{1, 2, 3, 4}));
    ASSERT_EQ(todo.dados->figuras, (std::vector<std::string>{"Gato, preto", "Casa"}));
    EXPECT_FALSE(todo.incompleto);

    std::size_t cortes_em_aspas = 0;
    for (std::size_t c = 0; c <= n; ++c) {
        SCOPED_TRACE("corte depois do byte " + std::to_string(c));
        std::size_t esperadas = 0;
        for (const auto& l : linhas)
            if (l.cr < c || (l.inicio < c && static_cast<std::size_t>(
                                                 std::count(inteiro.begin() + static_cast<std::ptrdiff_t>(l.inicio),
                                                            inteiro.begin() + static_cast<std::ptrdiff_t>(c), ',')) >=
                                                 VIRGULAS_ATE_A_ULTIMA_LIDA))
                ++esperadas;
        const bool cortado = c > 0 && c < n && (inteiro[c - 1] != '\n' || em_aspas[c]);
        cortes_em_aspas += c < n && em_aspas[c];
        const MotivoRecusa motivo = esperadas > 0    ? MotivoRecusa::nenhum
                                    : c <= cab       ? MotivoRecusa::sem_tabela
                                    : c < fim_pontos ? MotivoRecusa::sem_colunas
                                                     : MotivoRecusa::sem_linhas;
        const std::string texto = inteiro.substr(0, c);
        const LeituraCsv lidas[] = {ler_csv_bytes(texto, "/x/s.csv"), _ler_csv_bytes_geral(texto, "/x/s.csv"),
                                    ler_selado(texto)};
        for (const auto& l : lidas) {
            SCOPED_TRACE(&l == &lidas[0] ? "rapido" : &l == &lidas[1] ? "geral" : "selado");
            EXPECT_EQ(l.motivo, motivo);
            EXPECT_EQ(l.incompleto, esperadas > 0 && cortado);
            if (esperadas == 0) {
                EXPECT_FALSE(l.dados);
                continue;
            }
            ASSERT_TRUE(l.dados);
            const auto primeiras = [&](const auto& v) {
                return std::vector(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(esperadas));
            };
            EXPECT_EQ(l.dados->tempo_s, primeiras(todo.dados->tempo_s));
            EXPECT_EQ(l.dados->figuras, todo.dados->figuras);
            for (const auto& f : todo.dados->figuras)
                EXPECT_EQ(l.dados->cliques.at(f), primeiras(todo.dados->cliques.at(f))) << f;
            EXPECT_EQ(l.dados->u_imprevisibilidade, primeiras(todo.dados->u_imprevisibilidade));
            EXPECT_EQ(l.dados->titulo, "Curta, é");
        }
    }
    // The fixture holds what the table is for: cuts inside quoted cells,
    // one of them right after a line break inside a text.
    EXPECT_GT(cortes_em_aspas, 40u);
    EXPECT_TRUE(em_aspas[inteiro.find("isso!\n") + 6]);
}

// Sessions trimmed by hand keep late times in few bytes: a file of a few
// hundred bytes whose only row is at second 500, and times that jump from 5
// to 5,000, are read. A time line longer than the reader takes is refused
// with its own reason, however large the file.
TEST(LeitorCsv, TemposQueSaltamSaoLidosAteOLimiteDaLinhaDoTempo)
{
    const std::string curto =
        "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Bia\r\nRespostas durante exibicao das figuras\r\n"
        "Tempo_em_segundos,Fase,Cliques_A.jpg,Cliques_B.jpg,Pontos,Quantidade_Figuras\r\n"
        "500,1,3,1,2,2\r\n\r\nRespostas durante tela vazia\r\n\r\nTextos e respostas ao fim da fase\r\n";
    ASSERT_LT(curto.size(), 500u);
    const auto um = ler_csv_bytes(curto, "/x/s.csv");
    ASSERT_TRUE(um.dados) << static_cast<int>(um.motivo);
    EXPECT_FALSE(um.incompleto);
    EXPECT_EQ(um.dados->tempo_s, (std::vector<std::int64_t>{500}));
    EXPECT_EQ(um.dados->cliques.at("A"), (std::vector<std::int64_t>{3}));
    // Trimmed right after its row's line end: the whole row stays, and the
    // file is not said to be cut.
    const auto sem_fim = ler_csv_bytes(curto.substr(0, curto.find("500,1,3,1,2,2") + 15), "/x/s.csv");
    ASSERT_TRUE(sem_fim.dados) << static_cast<int>(sem_fim.motivo);
    EXPECT_FALSE(sem_fim.incompleto);
    EXPECT_EQ(sem_fim.dados->tempo_s, (std::vector<std::int64_t>{500}));

    Csv salto;
    salto.meta().cabecalho();
    for (int t = 1; t <= 5; ++t) salto.dado(std::to_string(t), "1", std::to_string(t), "0", "0");
    salto.dado("5000", "2", "9", "1", "0").dado("5001", "2", "10", "1", "0");
    const auto s = ler_csv_bytes(salto.texto, "/x/s.csv");
    ASSERT_TRUE(s.dados) << static_cast<int>(s.motivo);
    EXPECT_EQ(s.dados->tempo_s.back(), 5001);
    EXPECT_FALSE(s.incompleto);

    const auto limite = std::to_string(TEMPO_MAXIMO_S);
    const auto alem = std::to_string(TEMPO_MAXIMO_S + 1);
    const auto no_limite = ler_csv_bytes(Csv().meta().cabecalho().dado(limite, "1", "1", "0", "0").texto, "/x/s.csv");
    EXPECT_TRUE(no_limite.dados);
    const auto longo = ler_csv_bytes(Csv().meta().cabecalho().dado(alem, "1", "1", "0", "0").texto, "/x/s.csv");
    EXPECT_FALSE(longo.dados);
    EXPECT_EQ(longo.motivo, MotivoRecusa::tempo_longo);
}

// A finite value past 64 bits keeps its row, at the nearest end of the range;
// only an infinite one makes the file unreadable.
TEST(LeitorCsv, ValorFinitoAlemDe64BitsFicaNoExtremoDaFaixa)
{
    constexpr auto maximo = std::numeric_limits<std::int64_t>::max();
    constexpr auto minimo = std::numeric_limits<std::int64_t>::min();
    const auto d = ler_texto(Csv()
                                 .meta("absoluta")
                                 .fases({",99999999999999999999,FR", ",-99999999999999999999,FT"})
                                 .cabecalho()
                                 .dado("1", "1", "1e300", "0", "0")
                                 .dado("2", "1", "1", "0", "-5e20")
                                 .dado("3", "-1e30", "0", "0", "-1")
                                 .texto);
    ASSERT_TRUE(d);
    // (A time line is bounded as well: test_extremos.cpp.)
    EXPECT_EQ(d->tempo_s, (std::vector<std::int64_t>{1, 2, 3}));
    EXPECT_EQ(d->fases, (std::vector<std::int64_t>{1, 1, minimo}));
    // Absolute counts summed without overflow.
    EXPECT_EQ(d->cliques.at("A"), (std::vector<std::int64_t>{maximo, maximo, maximo}));
    EXPECT_EQ(d->cliques.at("C"), (std::vector<std::int64_t>{0, minimo, minimo}));
    EXPECT_EQ(d->esquemas, (std::map<std::int64_t, std::string>{{minimo, "FT"}, {maximo, "FR"}}));
}

// Counts per second become running totals over the whole file, carried from
// one batch of rows to the next (hundreds of rows, read both ways): a column
// that first counts late starts from zeros, and a total that passes 64 bits
// stays at the end of the range until a count brings it back.
TEST(LeitorCsv, TotaisDeContagensPorSegundoAtravessamOArquivoInteiro)
{
    constexpr auto maximo = std::numeric_limits<std::int64_t>::max();
    constexpr int LINHAS = 700;
    Csv csv;
    csv.meta("absoluta").cabecalho();
    for (int i = 0; i < LINHAS; ++i) {
        const std::string b = i < 300 ? "0" : "2";
        const std::string c = i == 150 || i == 151 ? "9000000000000000000" : i == 400 ? "-5" : "0";
        csv.dado(std::to_string(i + 1), "1", "1", b, c);
    }
    std::vector<std::int64_t> a(LINHAS), b(LINHAS), c(LINHAS);
    for (int i = 0; i < LINHAS; ++i) {
        a[static_cast<std::size_t>(i)] = i + 1;
        b[static_cast<std::size_t>(i)] = i < 300 ? 0 : 2 * (i - 299);
        c[static_cast<std::size_t>(i)] = i < 150 ? 0 : i == 150 ? 9000000000000000000 : i < 400 ? maximo : maximo - 5;
    }
    const struct {
        const char* como;
        LeituraCsv (*ler)(std::string_view, const fs::path&);
    } caminhos[] = {{"quick rows", ler_csv_bytes}, {"general split", _ler_csv_bytes_geral}};
    for (const auto& k : caminhos) {
        SCOPED_TRACE(k.como);
        const auto r = k.ler(csv.texto, "/x/s.csv");
        ASSERT_TRUE(r.dados);
        EXPECT_EQ(r.dados->cliques.at("A"), a);
        EXPECT_EQ(r.dados->cliques.at("B"), b);
        EXPECT_EQ(r.dados->cliques.at("C"), c);
    }
}

// Click counts of every length and near-miss form, in a row in the middle
// of the file and in a last row that ends the text right after the cell
// (split alone: the reader takes a row the text ends in for one cut short).
TEST(LeitorCsv, ContagensDeCadaComprimentoNoMeioENoFimDoTexto)
{
    constexpr auto maximo = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* celula;
        std::optional<std::int64_t> valor;  // nothing: the row is dropped
    } casos[] = {
        {"0", 0},
        {"7", 7},
        {"42", 42},
        {"1234567", 1234567},
        {"12345678", 12345678},
        {"99999999", 99999999},
        {"123456789", 123456789},
        {"00000001", 1},
        {"000000001", 1},
        {"999999999999999999", 999999999999999999},
        {"9223372036854775807", maximo},
        {"99999999999999999999", maximo},
        {"12345678.9", 12345678},
        {"1e3", 1000},
        {"-3", -3},
        {"+3", 3},
        {" 12", 12},
        {"12 ", 12},
        {"", 0},
        {"1234567a", std::nullopt},
        {"a1234567", std::nullopt},
        {"1234/678", std::nullopt},
        {"1234:678", std::nullopt},
        {"12 34", std::nullopt},
        {"7/", std::nullopt},
        {":", std::nullopt},
        {"\xEF\xBC\x91", std::nullopt},
        {"12345678/", std::nullopt},
        {"/2345678", std::nullopt},
        {"1.5", 1},
        {"12.5", 12},
        {"-12", -12},
        {"123/", std::nullopt},
        {"12:4", std::nullopt},
        {"1 34", std::nullopt},
        {"0009", 9},
        {"9999", 9999},
        {"99a", std::nullopt},
        {"123:", std::nullopt},
        {"1?", std::nullopt},
    };
    for (const auto& c : casos) {
        const std::string base = Csv().meta().cabecalho().dado("1", "1", "5", "0", "0").texto;
        const auto meio =
            ler_texto(base + "2,1," + c.celula + ",0,0,0,0,0,0,0,0,0,x,Nao,3,\xE2\x80\x94,1,0,\r\n3,1,6\r\n");
        ASSERT_TRUE(meio) << c.celula;
        const auto& a = meio->cliques.at("A");
        if (c.valor) {
            ASSERT_GE(a.size(), 2u) << c.celula;
            EXPECT_EQ(a[1], *c.valor) << c.celula;
        } else {
            EXPECT_EQ(meio->tempo_s, (std::vector<std::int64_t>{1, 3})) << c.celula;
        }
        const std::string fim = base + "2,1," + c.celula;
        LinhasCsv linhas(fim);
        std::vector<std::string_view> ultima;
        while (linhas.proxima()) ultima = linhas.celulas();
        ASSERT_EQ(ultima.size(), 3u) << c.celula;
        EXPECT_EQ(ultima[2], c.celula);
        // The row's own readers, as the reader runs them: quick digits, then the general form.
        std::optional<std::int64_t> lido;
        if (std::int64_t v = 0; ultima[2].empty())
            lido = 0;
        else if (inteiro_so_digitos(ultima[2], v))
            lido = v;
        else
            lido = inteiro_da_celula(ultima[2]);
        EXPECT_EQ(lido, c.valor) << c.celula;
        const auto cortado = ler_texto(fim);
        ASSERT_TRUE(cortado) << c.celula;
        EXPECT_EQ(cortado->tempo_s, (std::vector<std::int64_t>{1})) << c.celula;
    }
}

// Counts of 18 to 20 digits read the same whether the row's quick digit
// reader takes the cell or the general number reader does (a sign sends the
// cell there): the same record, past 64 bits at the end of the range.
TEST(LeitorCsv, ContagensLongasDaoOMesmoRegistroNosDoisCaminhos)
{
    constexpr auto maximo = std::numeric_limits<std::int64_t>::max();
    const struct {
        const char* digitos;
        std::int64_t valor;
    } casos[] = {
        {"999999999999999999", 999999999999999999},
        {"9223372036854775807", maximo},
        {"9223372036854775808", maximo},
        {"9999999999999999999", maximo},
        {"18446744073709551617", maximo},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitos);
        // The long value in the phase, a click, the LAG and the points cells.
        const auto texto = [&](const std::string& v) {
            return Csv()
                .meta()
                .cabecalho()
                .dado("1", "1", "1", "0", "0")
                .dado("2", v, v, "0", "0", "Nao", v, "", v)
                .texto;
        };
        const auto rapido = ler_texto(texto(c.digitos));
        const auto geral = ler_texto(texto(std::string("+") + c.digitos));
        ASSERT_TRUE(rapido);
        ASSERT_TRUE(geral);
        EXPECT_EQ(rapido->fases, (std::vector<std::int64_t>{1, c.valor}));
        EXPECT_EQ(rapido->cliques.at("A"), (std::vector<std::int64_t>{1, c.valor}));
        EXPECT_EQ(rapido->lag_apresentado[1], c.valor);
        EXPECT_EQ(rapido->pontos[1], c.valor);
        EXPECT_EQ(rapido->tempo_s, geral->tempo_s);
        EXPECT_EQ(rapido->fases, geral->fases);
        EXPECT_EQ(rapido->cliques, geral->cliques);
        EXPECT_EQ(rapido->lag_apresentado, geral->lag_apresentado);
        EXPECT_EQ(rapido->pontos, geral->pontos);
        EXPECT_EQ(rapido->figuras, geral->figuras);
    }
}

TEST(LeitorCsv, SoOPrimeiroTituloDeDadosContaETabelaDepoisDaPrimeiraLinhaEmBranco)
{
    const auto d = ler_texto(Csv()
                                 .meta()
                                 .cabecalho()
                                 .dado("1", "1", "1", "0", "0")
                                 .linha("")
                                 .linha("")
                                 .linha("Respostas por minuto durante exibicao das figuras (frequencia acumulada)")
                                 .linha("Minuto_na_fase,Fase,Duracao_bloco_s,Tempo_em_segundos_fim")
                                 .linha("1,1,60,60")
                                 .texto);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->tempo_s, (std::vector<std::int64_t>{1}));
}

TEST(LeitorCsv, NomeDaFiguraSemPrefixoNemExtensaoDeImagem)
{
    const std::pair<const char*, const char*> casos[] = {
        {"Cliques_Gato.PNG", "Gato"},
        {"Cliques_fig7", "fig7"},
        {"Cliques_foto.tif", "foto.tif"},
        {"Cliques_a.JPEG", "a"},
        {"Cliques_b.webp", "b"},
        {"Cliques_c.tiff", "c"},
        {"Cliques_Cliques_x", "Cliques_x"},
        {"sem_prefixo.gif", "sem_prefixo"},
        {"Cliques_.jpg", ""},
    };
    for (const auto& [cabecalho, nome] : casos) EXPECT_EQ(_limpar_nome_figura(cabecalho), nome) << cabecalho;
}

}  // namespace
