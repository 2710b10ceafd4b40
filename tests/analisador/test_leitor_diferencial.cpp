// The reader's quick row loop against its general path: for the fixture
// sessions, files laid out like the session program's in both recording
// modes, and those files mutated (cut anywhere, quotes, line ends, blanks,
// signs, exponents, huge numbers, bytes that are no UTF-8, long cells, rows
// at every place in a 64-byte block, cells read spread past a row's first
// 64 bytes), both give the same record, the same refusal and reason, the
// same note of a file cut short. The quick loop is checked in each of its
// builds the processor can run (the plain one and AVX2).
#include "core/dados.h"
#include "core/linhas_rapidas.h"
#include "core/texto_csv.h"
#include "registros.h"
#include "suporte/pasta_temporaria.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace fs = std::filesystem;
using namespace analisador::core;

namespace {

// What each path gives: the reading, or that it threw (only a sealed file that does not open does).
struct Resultado {
    LeituraCsv leitura;
    bool lancou = false;
    std::size_t rapidas = 0;  // rows the quick loop read
};

template <typename F>
Resultado ler_por(F&& ler, const std::string& texto)
{
    Resultado r;
    try {
        r.leitura = ler(texto, "/nao/existe/s.csv");
    } catch (const ArquivoCifradoError&) {
        r.lancou = true;
    }
    return r;
}

// The builds of the quick loop this processor runs.
const std::vector<CaminhoVarredura>& caminhos()
{
    static const std::vector<CaminhoVarredura> lista = [] {
        std::vector<CaminhoVarredura> r{CaminhoVarredura::basico};
        if (_escolher_varredura(CaminhoVarredura::avx2) == CaminhoVarredura::avx2) r.push_back(CaminhoVarredura::avx2);
        _escolher_varredura(CaminhoVarredura::automatico);
        return r;
    }();
    return lista;
}

// The quick loop's build set for one reading, the automatic choice back after it.
Resultado ler_rapido_por(CaminhoVarredura caminho, const std::string& texto)
{
    struct Volta {
        ~Volta() { _escolher_varredura(CaminhoVarredura::automatico); }
    } volta;
    _escolher_varredura(caminho);
    Resultado r = ler_por(ler_csv_bytes, texto);
    r.rapidas = _linhas_rapidas_da_ultima_leitura();
    return r;
}

void conferir_com(const Resultado& rapido, const Resultado& geral);

void conferir(const std::string& texto, const std::string& caso)
{
    SCOPED_TRACE(caso);
    const Resultado geral = ler_por(_ler_csv_bytes_geral, texto);
    for (const CaminhoVarredura c : caminhos()) {
        SCOPED_TRACE(c == CaminhoVarredura::avx2 ? "AVX2" : "basico");
        conferir_com(ler_rapido_por(c, texto), geral);
    }
}

// conferir, for a file whose every data row is of the usual form: each
// build of the quick loop must also read them all itself.
void conferir_todas_rapidas(const std::string& texto, const std::string& caso)
{
    conferir(texto, caso);
    SCOPED_TRACE(caso);
    for (const CaminhoVarredura c : caminhos()) {
        SCOPED_TRACE(c == CaminhoVarredura::avx2 ? "AVX2" : "basico");
        const Resultado r = ler_rapido_por(c, texto);
        ASSERT_TRUE(r.leitura.dados.has_value());
        EXPECT_EQ(r.rapidas, r.leitura.dados->tempo_s.size());
    }
}

// Every per-second list of a record holds one entry per row: both paths
// fill the same lists, so comparing them alone would not see a list left
// longer or shorter.
void conferir_tamanhos(const DadosParticipante& d)
{
    const std::size_t n = d.tempo_s.size();
    EXPECT_EQ(d.fases.size(), n);
    EXPECT_EQ(d.lag_apresentado.size(), n);
    EXPECT_EQ(d.u_imprevisibilidade.size(), n);
    EXPECT_EQ(d.pontos.size(), n);
    for (const auto& [nome, serie] : d.cliques) EXPECT_EQ(serie.size(), n) << nome;
}

void conferir_com(const Resultado& rapido, const Resultado& geral)
{
    ASSERT_EQ(rapido.lancou, geral.lancou);
    EXPECT_EQ(rapido.leitura.motivo, geral.leitura.motivo);
    EXPECT_EQ(rapido.leitura.incompleto, geral.leitura.incompleto);
    ASSERT_EQ(rapido.leitura.dados.has_value(), geral.leitura.dados.has_value());
    if (!rapido.leitura.dados) return;
    const DadosParticipante& a = *rapido.leitura.dados;
    const DadosParticipante& b = *geral.leitura.dados;
    conferir_tamanhos(a);
    conferir_tamanhos(b);
    EXPECT_EQ(a.titulo, b.titulo);
    EXPECT_EQ(a.participante, b.participante);
    EXPECT_EQ(a.data, b.data);
    EXPECT_EQ(a.eh_absoluta, b.eh_absoluta);
    EXPECT_EQ(a.figuras, b.figuras);
    EXPECT_EQ(a.tempo_s, b.tempo_s);
    EXPECT_EQ(a.fases, b.fases);
    EXPECT_EQ(a.cliques, b.cliques);
    EXPECT_EQ(a.lag_apresentado, b.lag_apresentado);
    EXPECT_TRUE(va_teste::mesmos_u(a.u_imprevisibilidade, b.u_imprevisibilidade));
    EXPECT_EQ(a.esquemas, b.esquemas);
    EXPECT_EQ(a.ref_condicionado, b.ref_condicionado);
    EXPECT_EQ(a.pontos, b.pontos);
}

// A session laid out as the session program writes it: metadata, the phase
// table, the per-second table with `figuras` figures among nine click
// columns (running totals, or counts per second when `absoluta`), the
// empty-screen and end-of-phase sections and the per-minute table.
std::string sessao(unsigned semente, int figuras, bool absoluta, int segundos)
{
    std::mt19937 rnd(semente);
    std::string t =
        "\xEF\xBB\xBFTitulo,\"Sessao, com virgula\"\r\nParticipante,Ana\r\nData,01/12/2026\r\n"
        "Tipo_de_registro," +
        std::string(absoluta ? "absoluta" : "acumulada") +
        "\r\nRegistro_por_minuto,Sim\r\n"
        ",Fase,Esquema,Parametro_esquema\r\nConfiguracao,1,CRF,—\r\n,2,VR,media=3\r\n,3,EXT,—\r\n\r\n"
        "Respostas durante exibicao das figuras\r\nTempo_em_segundos,Fase";
    for (int k = 0; k < 9; ++k)
        t += k < figuras ? ",Cliques_Fig" + std::to_string(k + 1) + ".jpg" : ",Cliques_fig" + std::to_string(k + 1);
    t += ",Pontos,Progresso,Reforco_condicionado,Quantidade_Figuras,Figura_alvo,LAG_apresentado,"
         "LAG_apresentado_acumulado,U_imprevisibilidade,Cliques_vazia_exibicao,Modo_posicao_grade,Grade_pos1\r\n";
    long total[9] = {};
    long pontos = 0;
    for (int s = 1; s <= segundos; ++s) {
        const int fase = 1 + (s - 1) * 3 / segundos;
        long neste[9] = {};
        for (unsigned n = rnd() % 4; n > 0; --n) {
            const auto f = rnd() % static_cast<unsigned>(figuras);
            ++neste[f];
            ++total[f];
            pontos += rnd() % 2;
        }
        std::string l = std::to_string(s) + "," + std::to_string(fase);
        for (int k = 0; k < 9; ++k) l += "," + std::to_string(k < figuras ? (absoluta ? neste[k] : total[k]) : 0);
        l += "," + std::to_string(pontos) + ",1/3," + (fase == 3 ? "Sim" : "Nao") + "," + std::to_string(figuras) +
             ",—," + std::to_string(rnd() % 4) + ",7," + (s > 10 ? "0." + std::to_string(1000 + rnd() % 9000) : "") +
             ",0,Aleatoria,Fig1.jpg\r\n";
        t += l;
    }
    t += "\r\n\r\n\r\nRespostas durante tela vazia\r\nFase,Total,Cliques\r\n\r\n\r\n"
         "Textos e respostas ao fim da fase\r\nFase,Texto_exibido,Resposta\r\n1,\"Diga \"\"sim\"\"\",sim\r\n\r\n"
         "Respostas por minuto durante exibicao das figuras (frequencia acumulada)\r\nMinuto_na_fase,Fase,Cliques\r\n"
         "1,1,3\r\n";
    return t;
}

// The start of each cell of the per-second table's rows.
std::vector<std::size_t> celulas_de_dados(const std::string& t)
{
    std::vector<std::size_t> r;
    std::size_t p = t.find("\nTempo_em_segundos");
    p = t.find('\n', p + 1) + 1;
    const std::size_t fim = t.find("\r\n\r\n", p);
    r.push_back(p);
    for (; p < fim; ++p)
        if (t[p] == ',' || t[p] == '\n') r.push_back(p + 1);
    return r;
}

// The text with the named columns of the per-second table left out, from
// its header and every row of it: another layout for the quick loop.
std::string sem_colunas(const std::string& t, const std::vector<std::string>& nomes)
{
    const std::size_t ini = t.find("\nTempo_em_segundos") + 1;
    const std::size_t fim = t.find("\r\n\r\n", ini);
    std::vector<bool> fora;
    std::string r = t.substr(0, ini);
    for (std::size_t p = ini; p < fim + 2;) {
        const std::size_t f = t.find("\r\n", p);
        std::vector<std::string> celulas;
        for (std::size_t c = p;;) {
            const std::size_t v = std::min(t.find(',', c), f);
            celulas.push_back(t.substr(c, v - c));
            if (v == f) break;
            c = v + 1;
        }
        if (fora.empty())
            for (const auto& c : celulas) fora.push_back(std::find(nomes.begin(), nomes.end(), c) != nomes.end());
        std::string linha;
        for (std::size_t k = 0; k < celulas.size(); ++k)
            if (k >= fora.size() || !fora[k]) linha += (linha.empty() ? "" : ",") + celulas[k];
        r += linha + "\r\n";
        p = f + 2;
    }
    return r + t.substr(fim + 2);
}

TEST(LeitorDiferencial, FixturesESessoesInteiras)
{
    for (const char* nome : {"analisador/sessao_acumulada.csv", "analisador/sessao_absoluta.csv",
                             "analisador/selado/Ana_20261201_100330.csv", "encerramento/sessao_completa.csv",
                             "estrada/sessao_estrada.csv"})
        conferir(va_teste::ler(vt_teste::pasta_fixtures() / nome), nome);
    for (const int figuras : {1, 3, 9})
        for (const bool absoluta : {false, true}) {
            const std::string t = sessao(static_cast<unsigned>(figuras), figuras, absoluta, 1200);
            conferir_todas_rapidas(t, "sessao " + std::to_string(figuras) + (absoluta ? " absoluta" : " acumulada"));
            // LF alone at every line end, as a file saved again by another program may have it.
            std::string lf;
            for (const char c : t)
                if (c != '\r') lf += c;
            conferir_todas_rapidas(lf, "so LF");
        }
    // Other layouts: no padding click columns (Pontos right after the
    // figures'), no U nor figure count, no progress nor reinforcement text.
    const std::string t = sessao(4, 3, false, 300);
    const std::vector<std::string> padding = {"Cliques_fig4", "Cliques_fig5", "Cliques_fig6",
                                              "Cliques_fig7", "Cliques_fig8", "Cliques_fig9"};
    conferir_todas_rapidas(sem_colunas(t, padding), "sem colunas de preenchimento");
    conferir_todas_rapidas(sem_colunas(t, {"U_imprevisibilidade", "Quantidade_Figuras"}), "sem U nem quantidade");
    conferir_todas_rapidas(sem_colunas(t, {"Progresso", "Reforco_condicionado"}), "sem progresso nem reforco");
}

// The record of long sessions (many batches of rows) against the values
// read straight from the text by this test's own split: a fault both paths
// share, such as rows of one batch landing on another's, shows here.
TEST(LeitorDiferencial, RegistroIgualAoTexto)
{
    for (const int figuras : {1, 9})
        for (const bool absoluta : {false, true}) {
            SCOPED_TRACE(std::to_string(figuras) + (absoluta ? " absoluta" : " acumulada"));
            const std::string t = sessao(11, figuras, absoluta, 1500);
            std::vector<std::int64_t> tempo, fase;
            std::vector<std::optional<std::int64_t>> lag, pontos;
            std::vector<std::optional<double>> u;
            std::vector<std::vector<std::int64_t>> cliques(static_cast<std::size_t>(figuras));
            const std::size_t ini = t.find('\n', t.find("\nTempo_em_segundos") + 1) + 1;
            const std::size_t fim = t.find("\r\n\r\n", ini);
            for (std::size_t p = ini; p < fim + 2;) {
                const std::size_t f = t.find("\r\n", p);
                std::vector<std::string> c;
                for (std::size_t a = p;;) {
                    const std::size_t v = std::min(t.find(',', a), f);
                    c.push_back(t.substr(a, v - a));
                    if (v == f) break;
                    a = v + 1;
                }
                tempo.push_back(std::stoll(c[0]));
                fase.push_back(std::stoll(c[1]));
                for (int k = 0; k < figuras; ++k) {
                    auto& s = cliques[static_cast<std::size_t>(k)];
                    const std::int64_t x = std::stoll(c[2 + static_cast<std::size_t>(k)]);
                    s.push_back(absoluta && !s.empty() ? s.back() + x : x);
                }
                pontos.emplace_back(std::stoll(c[11]));
                lag.emplace_back(std::stoll(c[16]));
                u.push_back(c[18].empty() ? std::nullopt : std::optional<double>(std::strtod(c[18].c_str(), nullptr)));
                p = f + 2;
            }
            ASSERT_EQ(tempo.size(), 1500u);
            for (const CaminhoVarredura caminho : caminhos()) {
                SCOPED_TRACE(caminho == CaminhoVarredura::avx2 ? "AVX2" : "basico");
                for (const Resultado& r : {ler_rapido_por(caminho, t), ler_por(_ler_csv_bytes_geral, t)}) {
                    ASSERT_TRUE(r.leitura.dados.has_value());
                    const DadosParticipante& d = *r.leitura.dados;
                    EXPECT_EQ(d.tempo_s, tempo);
                    EXPECT_EQ(d.fases, fase);
                    EXPECT_EQ(d.pontos, pontos);
                    EXPECT_EQ(d.lag_apresentado, lag);
                    EXPECT_TRUE(va_teste::mesmos_u(d.u_imprevisibilidade, u));
                    ASSERT_EQ(d.figuras.size(), static_cast<std::size_t>(figuras));
                    for (int k = 0; k < figuras; ++k)
                        EXPECT_EQ(d.cliques.at("Fig" + std::to_string(k + 1)), cliques[static_cast<std::size_t>(k)])
                            << k;
                }
            }
        }
}

// Cut at every byte of a few rows around the table's first and last rows
// and at spread points elsewhere: rows cut short, a CR without its LF, a
// file with no line end after its last row.
TEST(LeitorDiferencial, CortadoEmQualquerPonto)
{
    for (const bool absoluta : {false, true}) {
        const std::string t = sessao(7, 3, absoluta, 60);
        const auto celulas = celulas_de_dados(t);
        const std::size_t ini = celulas.front();
        const std::size_t fim = t.find("\r\n\r\n", ini);
        for (std::size_t c = 0; c < t.size(); ++c) {
            const bool perto = (c >= ini && c < ini + 400) || (c + 400 >= fim && c < fim + 8);
            if (perto || c % 37 == 0) conferir(t.substr(0, c), "cortado em " + std::to_string(c));
        }
    }
}

// One cell of a data row replaced, for every column and a table of texts
// that sit on or just past the quick forms' edges.
TEST(LeitorDiferencial, CelulasAlteradas)
{
    const std::string longa(LinhasCsv::LIMITE_CELULA + 1, '7');
    const std::vector<std::string> textos = {
        "",
        " ",
        " 5",
        "5 ",
        "\t5",
        "-3",
        "+4",
        "-",
        "--1",
        "0",
        "00000012",
        "123456789",
        "12345678901234567",
        "123456789012345678",
        "1234567890123456789",
        "99999999999999999999999",
        "-99999999999999999999999",
        "1e3",
        "1E-2",
        "1e400",
        "-1e400",
        "1e-400",
        "inf",
        "nan",
        "0x10",
        "1.5",
        "-2.25",
        ".5",
        "5.",
        "0.12345678901234567",
        "1,2",
        "\"9\"",
        "\"1\"\"2\"",
        "a\"b",
        "\"",
        "\r",
        "\r\n",
        "\n",
        "\xC3\xA9",
        "\xFF",
        "\xC3",
        "Sim",
        " Sim",
        "Sim ",
        "\xEF\xBC\x8B"
        "1",
        "12a",
        "a12",
        "1 2",
        longa,
        // U's own form, one digit, a point and four, and bytes just past the digits at each of its places.
        "0.0000",
        "9.9999",
        ":.1234",
        "/.1234",
        "0:1234",
        "0.:234",
        "0.1/34",
        "0.12:4",
        "0.123:",
        "0.123/",
        "0.1\xC3\xA9",
    };
    for (const bool absoluta : {false, true}) {
        const std::string t = sessao(11, 3, absoluta, 40);
        const auto celulas = celulas_de_dados(t);
        // Every cell of the third row and of the last (a phase's last row
        // gives the reinforcement text that the record keeps).
        const std::size_t por_linha = 2 + 9 + 11;  // time, phase, nine clicks, Pontos .. Grade_pos1
        std::vector<std::size_t> alvos;
        for (std::size_t k = 0; k < por_linha; ++k) {
            alvos.push_back(2 * por_linha + k);
            alvos.push_back(39 * por_linha + k);
        }
        for (const std::size_t alvo : alvos) {
            const std::size_t de = celulas[alvo];
            std::size_t ate = de;
            while (t[ate] != ',' && t[ate] != '\r') ++ate;
            for (const auto& texto : textos) {
                std::string m = t;
                m.replace(de, ate - de, texto);
                conferir(m, "celula " + std::to_string(alvo) + " = [" + texto.substr(0, 24) + "]");
            }
        }
    }
}

// Random edits over the table: bytes that end or open cells and rows, and
// runs of digits, signs and blanks, several at once.
TEST(LeitorDiferencial, EdicoesAleatorias)
{
    static constexpr const char* PEDACOS[] = {",", "\r", "\n", "\r\n", "\"",           " ", "-", "+",
                                              "e", ".",  "9",  "\xFF", "\xE2\x80\x94", ""};
    std::mt19937 rnd(2026);
    for (int caso = 0; caso < 600; ++caso) {
        std::string t = sessao(static_cast<unsigned>(caso), 1 + caso % 9, caso % 2 == 1, 30);
        const auto celulas = celulas_de_dados(t);
        const std::size_t ini = celulas.front();
        const std::size_t fim = t.find("\r\n\r\n", ini);
        for (unsigned e = 1 + rnd() % 3; e > 0; --e) {
            const std::size_t p = ini + rnd() % (fim - ini);
            const std::size_t apagar = rnd() % 3;
            t.replace(p, std::min(apagar, t.size() - p), PEDACOS[rnd() % std::size(PEDACOS)]);
        }
        conferir(t, "caso " + std::to_string(caso));
    }
}

// The choice of build: AVX2 only where the processor has it, the plain one
// always, and each reading uses the one set when it starts.
TEST(LeitorDiferencial, EscolhaDoCaminho)
{
    EXPECT_EQ(_escolher_varredura(CaminhoVarredura::basico), CaminhoVarredura::basico);
    EXPECT_EQ(_varredura_em_uso(), CaminhoVarredura::basico);
    const CaminhoVarredura avx2 = _escolher_varredura(CaminhoVarredura::avx2);
    EXPECT_EQ(avx2 == CaminhoVarredura::avx2, __builtin_cpu_supports("avx2") != 0);
    EXPECT_EQ(_varredura_em_uso(), avx2);
    EXPECT_NE(_escolher_varredura(CaminhoVarredura::automatico), CaminhoVarredura::automatico);
}

// Each row's marks are taken from its own first byte, 64 bytes at a time,
// and the text's last bytes from a copy: a metadata line of every length
// from 0 to 63 more puts the table's rows at every place in a block, and the
// text ends at every place too (whole, and cut in its last rows).
TEST(LeitorDiferencial, LinhasEmTodoLugarDoBloco)
{
    for (const bool absoluta : {false, true}) {
        const std::string base = sessao(5, 3, absoluta, 12);
        const std::size_t depois_do_titulo = base.find("\r\n") + 2;
        for (std::size_t extra = 0; extra < 64; ++extra) {
            std::string t = base;
            t.insert(depois_do_titulo, "Nota," + std::string(extra, 'n') + "\r\n");
            conferir_todas_rapidas(t, "nota de " + std::to_string(extra));
            const std::size_t fim = t.find("\r\n\r\n", t.find("\nTempo_em_segundos"));
            for (std::size_t c = fim - 70; c <= fim + 2; c += 7)
                conferir(t.substr(0, c + extra % 7), "nota de " + std::to_string(extra) + ", cortado");
            // Ended just past a row's line end (CR LF, or LF alone): its last bytes are the text's.
            for (std::size_t c = fim + 2, k = 0; k < 3; c = t.rfind("\r\n", c - 3) + 2, ++k) {
                const std::string cortado = t.substr(0, c);
                conferir_todas_rapidas(cortado, "nota de " + std::to_string(extra) + ", fim de linha");
                std::string lf;
                for (const char ch : cortado)
                    if (ch != '\r') lf += ch;
                conferir_todas_rapidas(lf, "nota de " + std::to_string(extra) + ", fim de linha so LF");
            }
        }
    }
}

// The cells read usually all end within a row's first 64 bytes, taken in a
// fixed loop; a row whose cells run past them is read block by block. An
// unread cell before the last read one (Figura_alvo) of every length from 0
// to 90 bytes moves the last ends across the first block's end and the next;
// on a row of its own, and on every row, in both recording modes.
TEST(LeitorDiferencial, CelulasLidasAlemDoPrimeiroBloco)
{
    for (const bool absoluta : {false, true}) {
        const std::string base = sessao(9, 9, absoluta, 15);
        const auto celulas = celulas_de_dados(base);
        const std::size_t por_linha = 2 + 9 + 11;
        const std::size_t alvo = 4 * por_linha + 15;  // Figura_alvo of the fifth row
        for (std::size_t tam = 0; tam <= 90; ++tam) {
            const std::string texto(tam, 'x');
            std::string uma = base;
            uma.replace(celulas[alvo], 3, texto);  // the cell holds the 3-byte dash
            conferir_todas_rapidas(uma, "uma linha, figura alvo de " + std::to_string(tam));
            std::string todas;
            for (std::size_t i = 0; i < base.size(); ++i) {
                if (i + 3 <= base.size() && base.compare(i, 3, "\xE2\x80\x94") == 0 && base[i - 1] == ',' &&
                    base[i + 3] == ',') {
                    todas += texto;
                    i += 2;
                } else {
                    todas += base[i];
                }
            }
            conferir_todas_rapidas(todas, "todas as linhas, figura alvo de " + std::to_string(tam));
        }
    }
}

}  // namespace

namespace {

// The quick loop checks the UTF-8 of the rows it reads as it reads them,
// the reader the rest of the file apart: a sequence of every length, well
// formed or not, at every place of a row from its start to past its second
// 64-byte block, in a cell the loop does not read before the last one it
// reads (Figura_alvo, so that the cells read run past the first block too)
// and in the row's last cell. The well-formed ones must leave every row to
// the quick loop; the others must give the same refusal either way.
TEST(LeitorDiferencial, Utf8EmTodoLugarDaLinha)
{
    struct Sequencia {
        const char* bytes;
        bool boa;
    };
    static constexpr Sequencia SEQUENCIAS[] = {
        {"\xC3\xA9", true},
        {"\xE2\x80\x94", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xE0\xA4\x85", true},
        {"\xED\x9F\xBF", true},
        {"\xF4\x8F\xBF\xBF", true},
        {"\x80", false},
        {"\xC3", false},
        {"\xE2\x80", false},
        {"\xC0\xAF", false},
        {"\xC1\xBF", false},
        {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false},
        {"\xF5\x80\x80\x80", false},
        {"\xFF", false},
        {"\xC3\xA9\x80", false},
        {"\xE2\x80\x94\x94", false},
        // Three bytes not ASCII in a row, whole and not.
        {"\xE1\x80\x80", true},
        {"\xEF\xBF\xBD", true},
        {"\xE2\xC3\xA9", false},
        {"\xE2\x80\xC0", false},
        {"\xEE\xFF\x80", false},
        {"\xF0\x9F\x98", false},
    };
    const std::string base = sessao(13, 3, false, 12);
    const auto celulas = celulas_de_dados(base);
    const std::size_t por_linha = 2 + 9 + 11;
    const std::size_t alvo = 4 * por_linha + 15;    // Figura_alvo of the fifth row (the 3-byte dash)
    const std::size_t ultima = 6 * por_linha + 21;  // Grade_pos1 of the seventh row ("Fig1.jpg")
    for (const Sequencia& s : SEQUENCIAS)
        for (std::size_t antes = 0; antes <= 130; ++antes) {
            const std::string texto = std::string(antes, 'x') + s.bytes;
            for (const auto& [celula, tamanho] : {std::pair{alvo, std::size_t{3}}, std::pair{ultima, std::size_t{8}}}) {
                std::string t = base;
                t.replace(celulas[celula], tamanho, texto);
                const std::string caso = std::string(celula == alvo ? "figura alvo" : "ultima celula") + " com " +
                                         std::to_string(antes) + " bytes antes de " + std::to_string(&s - SEQUENCIAS);
                if (s.boa)
                    conferir_todas_rapidas(t, caso);
                else
                    conferir(t, caso);
            }
        }
}

}  // namespace
