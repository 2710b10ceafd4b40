// The usage-event queue: cap, line handling, identity of stored events and
// removal after a confirmed post.
#include <algorithm>
#include <regex>
#include <vector>

#include <QCoreApplication>

#include "apoio.h"

namespace fila = veltramond::analytics::fila;
using nlohmann::ordered_json;
using vt_an::fila_bytes;

namespace {

std::vector<std::string> linhas_do_arquivo()
{
    std::vector<std::string> r;
    std::string atual;
    for (char c : fila_bytes()) {
        if (c == '\n') {
            r.push_back(atual);
            atual.clear();
        } else {
            atual += c;
        }
    }
    EXPECT_TRUE(atual.empty()) << "the file must end with a line end";
    return r;
}

std::string linhas_n(int de, int ate)
{
    std::string s;
    for (int i = de; i < ate; ++i) s += "{\"n\": " + std::to_string(i) + "}\n";
    return s;
}

class Fila : public vt_an::Limpo {};

TEST_F(Fila, PrimeiraGravacaoCriaUmaLinhaComIdentificadorNovo)
{
    EXPECT_TRUE(fila::ler_todos().empty());
    const ordered_json ev = {{"evento", "x"}, {"_fila_id", "velho"}, {"dados", {{"nome", "Jos\u00e9"}}}};
    fila::registrar(ev);
    EXPECT_EQ(ev["_fila_id"], "velho") << "the caller's record is never changed";

    const auto linhas = linhas_do_arquivo();
    ASSERT_EQ(linhas.size(), 1u);
    // Compact with ", " and ": ", members in the record's order, UTF-8 kept.
    const std::regex forma(R"re(\{"evento": "x", "_fila_id": "([0-9a-f]{32})", "dados": \{"nome": "José"\}\})re");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(linhas[0], m, forma)) << linhas[0];
    EXPECT_NE(m[1].str(), "velho");
    const auto lidos = fila::ler_todos();
    ASSERT_EQ(lidos.size(), 1u);
    EXPECT_EQ(lidos[0]["_fila_id"], m[1].str());
}

TEST_F(Fila, RegistrosIguaisGuardamDuasLinhasQueSoDiferemNoIdentificador)
{
    const ordered_json ev = {{"evento", "crash"}, {"timestamp_utc", "2026-01-01T00:00:00"}};
    fila::registrar(ev);
    fila::registrar(ev);
    const auto lidos = fila::ler_todos();
    ASSERT_EQ(lidos.size(), 2u);
    EXPECT_NE(lidos[0]["_fila_id"], lidos[1]["_fila_id"]);
    auto a = lidos[0], b = lidos[1];
    a.erase("_fila_id");
    b.erase("_fila_id");
    EXPECT_EQ(a, b);
}

TEST_F(Fila, LimiteDeLinhasDescartaAsMaisAntigas)
{
    struct Caso {
        int antes;
        std::size_t depois;
        int primeira;  // n of the first line kept
    };
    for (const Caso c : {Caso{0, 1, -1}, Caso{499, 500, 0}, Caso{500, 500, 1}, Caso{750, 500, 251}}) {
        SCOPED_TRACE(c.antes);
        vt_an::escrever(fila::ARQUIVO_FILA(), linhas_n(0, c.antes));
        fila::registrar({{"evento", "novo"}});
        const auto linhas = linhas_do_arquivo();
        ASSERT_EQ(linhas.size(), c.depois);
        if (c.primeira >= 0) {
            EXPECT_EQ(linhas.front(), "{\"n\": " + std::to_string(c.primeira) + "}");
        }
        EXPECT_NE(linhas.back().find("\"novo\""), std::string::npos);
    }
}

TEST_F(Fila, LinhasEmBrancoContamNoLimiteMasNaoNaLeitura)
{
    // 499 lines: two events around 497 blank ones, ends in LF, CR LF and a lone CR.
    std::string bytes = "{\"n\": 0}\r";
    for (int i = 0; i < 497; ++i) bytes += (i % 2) ? "\r\n" : "  \n";
    bytes += "{\"n\": 1}";  // last line without its end
    vt_an::escrever(fila::ARQUIVO_FILA(), bytes);
    ASSERT_EQ(fila::ler_todos().size(), 2u);

    fila::registrar({{"evento", "novo"}});
    const auto linhas = linhas_do_arquivo();
    ASSERT_EQ(linhas.size(), 500u);
    EXPECT_EQ(linhas.front(), "{\"n\": 0}");
    EXPECT_EQ(linhas[498], "{\"n\": 1}") << "a line without its end is not glued to the new one";
    auto lidos = fila::ler_todos();
    ASSERT_EQ(lidos.size(), 3u);

    // A removal rewrites only the survivors: the blank lines are gone.
    fila::remover_enviados({lidos[2]});
    EXPECT_EQ(fila_bytes(), "{\"n\": 0}\n{\"n\": 1}\n");
}

TEST_F(Fila, LinhaIlegivelEPuladaSemEsconderAsOutras)
{
    // One bad line among good ones: the queue skips it and keeps working.
    // JSON that is not an event object is as bad as text that is not JSON:
    // it once blocked every removal until the cap pushed it out.
    for (const std::string& ruim : {std::string("isto nao e json"), std::string("{\"n\": \"\xff\xfe\"}"),
                                    std::string("\xc3"), std::string("{\"evento\": \"cortad"), std::string("42"),
                                    std::string("[\"x\"]"), std::string("\"texto\""), std::string("null")}) {
        SCOPED_TRACE(ruim);
        vt_an::escrever(fila::ARQUIVO_FILA(), "{\"n\": 0}\n" + ruim + "\n{\"n\": 1}\n");
        auto lidos = fila::ler_todos();
        ASSERT_EQ(lidos.size(), 2u);
        EXPECT_EQ(lidos[1]["n"], 1);

        // Recordings go on; the bad line is carried along untouched.
        fila::registrar({{"evento", "a"}});
        const auto linhas = linhas_do_arquivo();
        ASSERT_EQ(linhas.size(), 4u);
        EXPECT_EQ(linhas[1], ruim);
        lidos = fila::ler_todos();
        ASSERT_EQ(lidos.size(), 3u);
        EXPECT_EQ(lidos[2]["evento"], "a");

        // A confirmed send removes its events and leaves a clean file.
        EXPECT_TRUE(fila::remover_enviados({lidos[0], lidos[2]}));
        EXPECT_EQ(fila_bytes(), "{\"n\": 1}\n");
        fila::registrar({{"evento", "b"}});
        EXPECT_EQ(fila::ler_todos().size(), 2u);
    }
}

TEST_F(Fila, RemocaoPorIdentidadePoupaOQueChegouDepoisDaLeitura)
{
    for (const char* e : {"a", "b", "c"}) fila::registrar({{"evento", e}});
    const auto lidos = fila::ler_todos();
    fila::registrar({{"evento", "d"}});  // recorded while the post was under way
    EXPECT_TRUE(fila::remover_enviados(lidos));
    auto resto = fila::ler_todos();
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0]["evento"], "d");

    EXPECT_TRUE(fila::remover_enviados({}));
    EXPECT_EQ(fila::ler_todos().size(), 1u);

    // Every event confirmed: the file goes.
    EXPECT_TRUE(fila::remover_enviados(resto));
    EXPECT_FALSE(vt_an::fila_existe());

    // So does a file of blank lines only.
    vt_an::escrever(fila::ARQUIVO_FILA(), "\n  \n\r\n");
    EXPECT_TRUE(fila::remover_enviados({{{"evento", "x"}}}));
    EXPECT_FALSE(vt_an::fila_existe());
}

TEST_F(Fila, RegistrosAntigosSemIdentificadorSaoRemovidosPorIgualdadeUmAUm)
{
    // Two equal records from before the identifier existed, one with it.
    vt_an::escrever(fila::ARQUIVO_FILA(),
                    "{\"evento\": \"x\", \"n\": 1}\n{\"evento\": \"x\", \"n\": 1}\n"
                    "{\"evento\": \"y\", \"_fila_id\": \"abc\"}\n{\"evento\": \"z\"}\n");
    // Member order does not matter for equality.
    EXPECT_TRUE(fila::remover_enviados({{{"n", 1}, {"evento", "x"}}}));
    EXPECT_EQ(fila::ler_todos().size(), 3u);
    const auto linhas = linhas_do_arquivo();
    ASSERT_FALSE(linhas.empty());
    EXPECT_EQ(linhas.front(), "{\"evento\": \"x\", \"n\": 1}");

    // Mixed: one by identity, one by equality, one that is not there.
    EXPECT_TRUE(
        fila::remover_enviados({{{"evento", "y"}, {"_fila_id", "abc"}}, {{"evento", "z"}}, {{"evento", "ausente"}}}));
    const auto resto = fila::ler_todos();
    ASSERT_EQ(resto.size(), 1u);
    EXPECT_EQ(resto[0]["evento"], "x");
}

TEST_F(Fila, EscritaQueFalhaDeixaOArquivoComoEstava)
{
    fila::registrar({{"evento", "a"}});
    fila::registrar({{"evento", "b"}});
    const std::string antes = fila_bytes();
    // A folder where the temporary file must go makes every write fail.
    auto tmp = fila::ARQUIVO_FILA();
    tmp += ".tmp" + std::to_string(QCoreApplication::applicationPid());
    std::filesystem::create_directories(tmp);
    fila::registrar({{"evento", "perdido"}});
    EXPECT_EQ(fila_bytes(), antes);
    // Removing one of two needs a rewrite, which fails: the event stays.
    const auto todos = fila::ler_todos();
    ASSERT_EQ(todos.size(), 2u);
    EXPECT_TRUE(fila::remover_enviados({todos.front()}));
    EXPECT_EQ(fila_bytes(), antes) << "the confirmed event stays for a later send";
    std::filesystem::remove_all(tmp);

    fila::limpar();
    EXPECT_FALSE(vt_an::fila_existe());
}

}  // namespace
