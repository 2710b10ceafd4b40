// What the user is told of a failure: a translated sentence by the failure's
// kind, in every language, and the raw words of the system in the log only.
#include "base/texto_erro.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <set>
#include <vector>

#include "base/i18n.h"

namespace fs = std::filesystem;
namespace i18n = veltramond::base::i18n;
using veltramond::base::chave_do_erro;
using veltramond::base::ErroTraduzido;
using veltramond::base::LogDeModulo;
using veltramond::base::texto_do_erro;
using veltramond::base::texto_do_erro_atual;

namespace {

LogDeModulo& log_teste()
{
    static auto* l = new LogDeModulo("TESTE");
    return *l;
}

// Takes the test log's lines for the life of the object.
class LinhasDoLog {
public:
    LinhasDoLog()
    {
        log_teste().desviar([this](const std::string& l) { linhas.push_back(l); });
    }
    ~LinhasDoLog() { log_teste().desviar(nullptr); }
    std::vector<std::string> linhas;
};

class TextoDoErro : public ::testing::Test {
protected:
    void SetUp() override { i18n::carregar("pt"); }
    void TearDown() override { i18n::carregar("pt"); }
};

struct Caso {
    int codigo;
    const char* chave;
};

const std::vector<Caso>& casos()
{
    static const std::vector<Caso> c{
        {ENOSPC, "comum.erro_sem_espaco"},       {EDQUOT, "comum.erro_sem_espaco"},
        {EACCES, "comum.erro_sem_permissao"},    {EPERM, "comum.erro_sem_permissao"},
        {ENOENT, "comum.erro_nao_encontrado"},   {ENOTDIR, "comum.erro_nao_e_pasta"},
        {EROFS, "comum.erro_somente_leitura"},   {EMFILE, "comum.erro_arquivos_abertos"},
        {ENFILE, "comum.erro_arquivos_abertos"}, {EEXIST, "comum.erro_ja_existe"},
        {ENOMEM, "comum.erro_memoria"},          {EIO, "comum.erro_disco"},
        {ENAMETOOLONG, "comum.erro_nome_longo"}, {EBUSY, "comum.erro_em_uso"},
        {ETXTBSY, "comum.erro_em_uso"},          {EXDEV, "comum.erro_inesperado"},
        {ECONNRESET, "comum.erro_inesperado"},
    };
    return c;
}

}  // namespace

// Each kind, by either category of code and as a file-system failure, in
// each language: a sentence of its own, never empty, never the system's words.
TEST_F(TextoDoErro, CadaTipoDeFalhaTemSuaFraseEmCadaIdioma)
{
    LinhasDoLog log;
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        std::map<std::string, std::string> por_chave;
        for (const Caso& c : casos()) {
            SCOPED_TRACE(std::string(idioma) + " " + c.chave + " errno " + std::to_string(c.codigo));
            for (const auto& cat : {&std::generic_category(), &std::system_category()}) {
                const std::error_code ec(c.codigo, *cat);
                EXPECT_EQ(chave_do_erro(ec), c.chave);
                const std::string texto = texto_do_erro(ec, log_teste());
                EXPECT_EQ(texto, i18n::t(c.chave));
                EXPECT_FALSE(texto.empty());
                EXPECT_NE(texto, c.chave) << "the key has no text";
                EXPECT_EQ(texto.find(ec.message()), std::string::npos);

                const fs::filesystem_error fe("gravar", fs::path("/pasta/arquivo.csv"), ec);
                EXPECT_EQ(texto_do_erro(fe, log_teste()), texto);
                EXPECT_EQ(texto_do_erro(fe, log_teste()).find("/pasta"), std::string::npos);
            }
            por_chave[c.chave] = i18n::t(c.chave);
        }
        std::set<std::string> distintos;
        for (const auto& [chave, texto] : por_chave) distintos.insert(texto);
        EXPECT_EQ(distintos.size(), por_chave.size()) << idioma << ": two kinds share one sentence";
    }
}

// Failures that are not a system code: the program's own translated errors
// pass as they are; the rest become a kind or the unexpected-error sentence,
// and their raw words, with the context and the type, go to the log.
TEST_F(TextoDoErro, ExcecoesDaBibliotecaViramFraseEOTextoVaiAoLog)
{
    const std::string inesperado = i18n::t("comum.erro_inesperado");
    const std::string sem_espaco = i18n::t("comum.erro_sem_espaco");
    struct CasoExc {
        const char* nome;
        std::function<void()> lancar;
        std::string esperado;
        const char* bruto;  // what must reach the log and not the user; nullptr: nothing logged
    };
    const std::vector<CasoExc> tabela{
        {"libzip's words", [] { throw std::runtime_error("Zip archive inconsistent"); }, inesperado,
         "Zip archive inconsistent"},
        {"parser's words", [] { throw std::invalid_argument("[json.exception.parse_error.101] x"); }, inesperado,
         "json.exception.parse_error.101"},
        {"no memory", [] { throw std::bad_alloc(); }, i18n::t("comum.erro_memoria"), "bad_alloc"},
        {"disk full inside a failure of ours",
         [] {
             try {
                 throw std::system_error(std::error_code(ENOSPC, std::system_category()), "write");
             } catch (...) {
                 std::throw_with_nested(std::runtime_error("cópia falhou"));
             }
         },
         sem_espaco, "cópia falhou"},
        {"our own sentence", [] { throw ErroTraduzido("Frase já traduzida."); }, "Frase já traduzida.", nullptr},
        {"our own, but empty", [] { throw ErroTraduzido(""); }, inesperado, "ErroTraduzido"},
        {"not a std::exception", [] { throw 42; }, inesperado, "non-standard"},
    };
    for (const CasoExc& c : tabela) {
        SCOPED_TRACE(c.nome);
        LinhasDoLog log;
        std::string texto;
        try {
            c.lancar();
        } catch (...) {
            texto = texto_do_erro_atual(log_teste(), "salvando x");
        }
        EXPECT_EQ(texto, c.esperado);
        if (c.bruto == nullptr) {
            EXPECT_TRUE(log.linhas.empty());
            continue;
        }
        EXPECT_EQ(texto.find(c.bruto), std::string::npos);
        ASSERT_EQ(log.linhas.size(), 1u);
        EXPECT_EQ(log.linhas[0].rfind("salvando x: ", 0), 0u) << log.linhas[0];
        EXPECT_NE(log.linhas[0].find(c.bruto), std::string::npos) << log.linhas[0];
    }
}

TEST_F(TextoDoErro, CodigoDeOutraCategoriaOuVazioEInesperado)
{
    LinhasDoLog log;
    const std::string inesperado = i18n::t("comum.erro_inesperado");
    EXPECT_EQ(texto_do_erro(std::error_code(), log_teste()), inesperado);
    EXPECT_EQ(texto_do_erro(std::make_error_code(std::future_errc::no_state), log_teste()), inesperado);
    EXPECT_EQ(log.linhas.size(), 2u);
}
