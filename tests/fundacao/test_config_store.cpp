// The settings file: lenient reads, merging writes, nothing lost.
#include "base/config_store.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>
#include <vector>

#include <unistd.h>

#include "base/_base.h"
#include "auxiliar.h"
#include "suporte/locale_virgula.h"

namespace fs = std::filesystem;
using namespace veltramond::base::config_store;
using nlohmann::ordered_json;

// Runs the settings store against a real folder on disk and checks what callers read back, which
// bytes reach the file and what is left beside it. The fixture removes the dados folder before and
// after a test, so a first read meets no file. Tests either plant a file directly or write through
// atualizar, then compare ler, obter and the raw bytes. The store is a set of free functions over
// that one file, so the folder path is the only state the fixture holds.
class ConfigStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        veltramond::base::_reiniciar_para_testes();
        pasta = veltramond::base::PASTA_DADOS() / "dados";
        fs::remove_all(pasta);
    }
    void TearDown() override { fs::remove_all(pasta); }
    fs::path arquivo() const { return pasta / "config.json"; }
    fs::path pasta;
};

TEST_F(ConfigStore, ObterAusenteNuloEPadrao)
{
    EXPECT_EQ(ler(), ordered_json::object());
    EXPECT_TRUE(obter("x").is_null());
    EXPECT_EQ(obter("x", "pt"), "pt");
    atualizar({{"x", nullptr}});
    EXPECT_TRUE(obter("x", "pt").is_null());  // stored null is not absent
}

TEST_F(ConfigStore, ArquivosIlegiveisLemComoVazios)
{
    // An array root is valid JSON but is treated like cut-off text, a leading byte order mark, a
    // byte that is not UTF-8 and an empty file. In each case obter gives its default, even where
    // an idioma can be seen in the text.
    for (const std::string& conteudo :
         {std::string("[1, 2]"), std::string("{\"idioma\": \"en\", \"modo_j"),
          std::string("\xef\xbb\xbf{\"idioma\": \"en\"}"), std::string("{\"idioma\": \"\xff\"}"), std::string("")}) {
        vt_fund::escrever(arquivo(), conteudo);
        EXPECT_EQ(ler(), ordered_json::object()) << conteudo;
        EXPECT_EQ(obter("idioma", "pt"), "pt");
    }
}

TEST_F(ConfigStore, MesclaMantemOrdemEAcentos)
{
    atualizar({{"idioma", "pt"}, {"modo_janela", "tela_cheia"}});
    const ordered_json r = atualizar({{"idioma", "es"}, {"pasta_csv", "/Usuários/ção"}});
    // Overwriting idioma keeps its first place, modo_janela survives although the second call does
    // not name it, and the new key goes last.
    EXPECT_EQ(r.dump(), R"({"idioma":"es","modo_janela":"tela_cheia","pasta_csv":"/Usuários/ção"})");
    // Compared byte for byte: two-space indent, accents as raw UTF-8 rather than escapes, and no
    // newline at the end.
    EXPECT_EQ(vt_fund::ler(arquivo()),
              "{\n  \"idioma\": \"es\",\n  \"modo_janela\": \"tela_cheia\",\n  \"pasta_csv\": \"/Usuários/ção\"\n}");
    EXPECT_FALSE(fs::exists(pasta / "config.json.tmp"));
}

TEST_F(ConfigStore, FalhaDeEscritaDevolveMescladoMasNaoMudaODisco)
{
    ASSERT_TRUE(atualizar_ok({{"modo_janela", "tela_cheia"}}));
    fs::create_directories(pasta / "config.json.tmp" / "x");  // the temporary cannot be created
    const ordered_json r = atualizar({{"modo_janela", "maximizado"}});
    // The returned object does not show that the save failed: it says maximizado while the disk
    // still says tela_cheia. The caller who needs to know must use atualizar_ok.
    EXPECT_EQ(r["modo_janela"], "maximizado");
    EXPECT_EQ(obter("modo_janela"), "tela_cheia");
    EXPECT_FALSE(atualizar_ok({{"modo_janela", "maximizado"}}));
}

// A NUL byte once ended the parse: the settings after it were dropped by the
// next write instead of being kept with the damaged file.
TEST_F(ConfigStore, ArquivoDanificadoFicaGuardadoAntesDaEscrita)
{
    // Cut-off text, a NUL between two objects, two objects in a row, and arrays nested 5000 deep.
    // The NUL is appended as a char because a string built from a literal would end at it.
    for (const std::string& danificado : {std::string("{\"idioma\": \"en\", \"analytics\": tr"),
                                          std::string("{\"idioma\": \"en\"}") + '\0' + "\n{\"pasta_csv\": \"/dados\"}",
                                          std::string("{\"idioma\": \"en\"} {\"pasta_csv\": \"/dados\"}"),
                                          "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + "}"}) {
        // Called again by hand to empty the folder for each sample; otherwise the copies kept for
        // earlier samples would be counted too.
        SetUp();
        vt_fund::escrever(arquivo(), danificado);
        EXPECT_EQ(ler(), ordered_json::object());
        ASSERT_TRUE(atualizar_ok({{"daltonismo", "protanopia"}}));
        // No key is rescued from the damaged text: the new file holds just the update, and the old
        // bytes live on in the copy.
        EXPECT_EQ(ler(), ordered_json({{"daltonismo", "protanopia"}}));
        int guardados = 0;
        for (const auto& e : fs::directory_iterator(pasta)) {
            if (e.path().filename().string().rfind("config.json.corrompido-", 0) == 0) {
                ++guardados;
                EXPECT_EQ(vt_fund::ler(e.path()), danificado);
            }
        }
        EXPECT_EQ(guardados, 1) << danificado.substr(0, 40);
    }
}

TEST_F(ConfigStore, CopiaDanificadaTemNomeComPontoSobLocaleDeVirgula)
{
    vt_teste::LocaleVirgula virgula;
    VT_EXIGIR_LOCALE_VIRGULA();
    vt_fund::escrever(arquivo(), "{");
    ASSERT_TRUE(atualizar_ok({{"a", 1.5}}));
    EXPECT_EQ(vt_fund::ler(arquivo()).find("1,5"), std::string::npos);
    // The whole name must match: digits, a point, exactly six digits, a hyphen and this process's
    // id. A number formatted under the comma locale would put a comma before the six digits and
    // fail.
    const std::regex nome(R"(config\.json\.corrompido-\d+\.\d{6}-)" + std::to_string(::getpid()));
    int guardados = 0;
    for (const auto& e : fs::directory_iterator(pasta))
        if (e.path().filename().string().rfind("config.json.corrompido-", 0) == 0) {
            ++guardados;
            EXPECT_TRUE(std::regex_match(e.path().filename().string(), nome)) << e.path();
        }
    EXPECT_EQ(guardados, 1);
}

TEST_F(ConfigStore, EscritoresConcorrentesNaoPerdemChaves)
{
    atualizar({{"antes", 1}});
    std::vector<std::thread> ts;
    for (int i = 0; i < 8; ++i)
        ts.emplace_back([i] {
            // Each thread writes its own key with 0 to 9 in order, so 9 must be the last value. If
            // another thread's write could slip between one update's read and its write, a key
            // would vanish or go back to an older number.
            for (int j = 0; j < 10; ++j) atualizar({{"t" + std::to_string(i), j}});
        });
    for (auto& t : ts) t.join();
    const ordered_json tudo = ler();
    EXPECT_EQ(tudo["antes"], 1);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(tudo["t" + std::to_string(i)], 9);
}
