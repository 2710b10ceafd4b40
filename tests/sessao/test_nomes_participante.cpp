// Participant-name rule, comparison form, near-duplicates and the machine's
// recent names, with the clock passed in.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "base/_base.h"
#include "dados/nomes_participante.h"

using namespace veltramond::dados::nomes_participante;

namespace {

// Binary mode keeps the bytes exactly as stored, so the whole-file comparison below is exact. A
// file that can't be opened gives an empty string, not an error.
std::string ler_conteudo(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}
void gravar(const std::filesystem::path& p, const std::string& s)
{
    // An output stream creates no directories, so the parent must exist first. The temporary
    // stream closes at the end of its statement, so the text is on disk before the next read.
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

const QDateTime AGORA(QDate(2026, 3, 5), QTime(10, 0, 0));

// The tests share the same two files on disk, so both are removed before each test. Removing a
// file that doesn't exist is no error.
class NomesLocais : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::remove(_nomes_locais_path());
        std::filesystem::remove(_ultimo_nome_path());
    }
};

}  // namespace

TEST(NomeParticipante, Regra)
{
    // An empty key means the name is accepted. Length is judged before characters: 61 percent
    // signs are too long, 60 are bad characters. An accent passes as one code point but not as a
    // separate combining mark.
    const struct {
        std::string nome;
        const char* chave;
    } casos[] = {
        {"", "identificacao.erro_vazio"},
        {std::string(60, 'a'), ""},
        {std::string(61, 'a'), "identificacao.erro_longo"},
        {std::string(61, '%'), "identificacao.erro_longo"},
        {std::string(60, '%'), "identificacao.erro_chars"},
        {std::string(30, 'a') +
             [] {
                 std::string s;
                 for (int i = 0; i < 30; ++i) s += "\u00e7";
                 return s;
             }(),
         ""},  // 60 code points, 90 bytes
        {"Jo\u00e3o da Silva-Souza Jr.", ""},
        {"O'Brien", ""},
        {"Ana_2", ""},
        {"Ana+Bia", "identificacao.erro_chars"},
        {"Ana\tBia", "identificacao.erro_chars"},
        {"Ana\u00a0Bia", "identificacao.erro_chars"},
        {"O\u2019Brien", "identificacao.erro_chars"},
        {"Jos\u00e9", ""},
        {"Jose\u0301", "identificacao.erro_chars"},
        {"\u0661\u0662 \u00b2 \u00bd \u2163", ""},
        {"\U0001F600", "identificacao.erro_chars"},
        {"-", ""},
        {"...", ""},
        {"   ", ""},
        {"\u6771\u4eac", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(validar_nome(c.nome), c.chave) << c.nome;
}

TEST(NomeParticipante, FormaDeComparacao)
{
    EXPECT_EQ(_normalizar("Jo\u00e3o"), "joao");
    EXPECT_EQ(_normalizar("JO\u00c3O"), "joao");
    EXPECT_EQ(_normalizar("joa\u0303o"), "joao");
    EXPECT_EQ(_normalizar("\ufb01"), "fi");
    EXPECT_EQ(_normalizar("\u00c7"), "c");
    // Lowercasing is not full case folding: the sharp s stays, so this name and STRASSE on the
    // next line compare as different.
    EXPECT_EQ(_normalizar("Stra\u00dfe"), "stra\u00dfe");
    EXPECT_EQ(_normalizar("STRASSE"), "strasse");
    EXPECT_EQ(_normalizar("\u01c5emal"), "dzemal");
    // The black-letter H has no lowercase of its own and becomes a plain H only when decomposed.
    // The capital left here pins the order: lowercase first, then decompose.
    EXPECT_EQ(_normalizar("\u210cans"), "Hans");
}

TEST(NomeParticipante, QuaseRepetido)
{
    // The ratio is twice the matched characters over both lengths, taken on the comparison form.
    // Anna against Nana pairs "an", then "a": 2*3/8 = 0.75. Nana against Anna pairs its first "na"
    // with the last one, leaving nothing to pair on either side: 2*2/8 = 0.5.
    const struct {
        const char* digitado;
        std::vector<std::string> guardados;
        const char* proposto;
    } casos[] = {
        {"Anna", {"Ana"}, "Ana"},   // 6/7
        {"Ane", {"Ana"}, ""},       // 2/3
        {"Carlos", {"Carla"}, ""},  // 8/11
        {"Gabriela", {"Gabriel"}, "Gabriel"},
        {"Nana", {"Anna"}, "Anna"},  // 0.75, the threshold itself
        {"Anna", {"Nana"}, ""},      // 0.5: the ratio is not symmetric
        {"Joao", {"Jo\u00e3o"}, "Jo\u00e3o"},
        {"Mario", {"Maria"}, "Maria"},
        {"Maria", {"Maria"}, ""},  // an exact repeat is no near-duplicate
        {"Maria", {"Maria", "Mario"}, "Mario"},
        {"Mari", {"Maria", "Mario"}, "Maria"},  // equal ratios: the more recent
        {"Ana", {}, ""},
    };
    for (const auto& c : casos) EXPECT_EQ(_mais_parecido(c.digitado, c.guardados), c.proposto) << c.digitado;
}

TEST(NomeParticipante, RazaoComTextosLongos)
{
    // b of 200+ code points: its very frequent characters start no block, yet the
    // block found is lengthened over them
    std::u32string a(250, U'x'), b(250, U'x');
    // The single "a" is the one character rare enough to start a block. Lengthened over the 249
    // x's it matches all 250, so 2*250/500 = 1; without that it would be 2*1/500 = 0.004.
    a[0] = U'a';
    b[0] = U'a';
    EXPECT_DOUBLE_EQ(_razao_similar(a, b), 1.0);
    EXPECT_DOUBLE_EQ(_razao_similar(U"", U""), 1.0);
}

TEST_F(NomesLocais, RegistroListaEArquivoNumaLinha)
{
    _registrar_nome_local("jo\u00e3o", "aula", AGORA.addSecs(-100));
    _registrar_nome_local("Maria", "pesquisa", AGORA.addSecs(-50));
    // Same comparison form as the first name, so it replaces that record and its spelling instead
    // of adding a second one.
    _registrar_nome_local("Jo\u00e3o", "aula", AGORA.addMSecs(-250));
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), std::vector<std::string>{"Jo\u00e3o"});
    // Accented letters are written as they are, not escaped, and the fraction of a second appears
    // only when it isn't zero.
    EXPECT_EQ(ler_conteudo(_nomes_locais_path()),
              "{\"aula\": [{\"nome\": \"Jo\u00e3o\", \"usado_em\": \"2026-03-05T09:59:59.750000\"}], "
              "\"pesquisa\": [{\"nome\": \"Maria\", \"usado_em\": \"2026-03-05T09:59:10\"}]}");
}

TEST_F(NomesLocais, ValidadeELimite)
{
    gravar(_nomes_locais_path(),
           R"({"aula": [{"nome": "Recente", "usado_em": "2026-01-06T10:00:00"},)"
           R"( {"nome": "Velho", "usado_em": "2026-01-04T09:59:59"}, {"nome": "Sem data", "usado_em": "ontem"},)"
           R"( 7, {"nome": "  "}], "outra": 1})");
    // Velho is 60 days and one second old and is dropped; Recente, at 58 days, stays. An
    // unreadable date doesn't expire a name, while the number and the blank name are skipped.
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), (std::vector<std::string>{"Recente", "Sem data"}));
    _registrar_nome_local("Velho", "aula", AGORA);
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), (std::vector<std::string>{"Velho", "Recente", "Sem data"}));
    // Rewriting the file keeps entries that aren't lists of names.
    EXPECT_NE(ler_conteudo(_nomes_locais_path()).find("\"outra\": 1"), std::string::npos);

    // All 61 names carry the same instant, so their order comes from registration alone. The last
    // one pushes out n0, and the limit of 60 leaves the other list untouched.
    for (int i = 0; i < 60; ++i) _registrar_nome_local("n" + std::to_string(i), "pesquisa", AGORA);
    _registrar_nome_local("n60", "pesquisa", AGORA);
    const auto p = _carregar_registros("pesquisa", AGORA);
    ASSERT_EQ(p.size(), 60u);
    EXPECT_EQ(p.front().nome, "n60");
    EXPECT_EQ(p.back().nome, "n1");
    EXPECT_EQ(_carregar_registros("aula", AGORA).size(), 3u);
}

TEST_F(NomesLocais, ArquivoAntigoEListaDeTextos)
{
    gravar(_ultimo_nome_path(), R"({"aula": "Antigo", "pesquisa": "P"})");
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), std::vector<std::string>{"Antigo"});
    // The first registration carries the name from the old file into the new list, behind the new
    // one.
    _registrar_nome_local("Novo", "aula", AGORA);
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), (std::vector<std::string>{"Novo", "Antigo"}));

    gravar(_nomes_locais_path(), R"({"aula": [], "pesquisa": ["a", "b"]})");
    EXPECT_TRUE(_listar_nomes_locais("aula", AGORA).empty());  // an empty list does not fall back
    EXPECT_EQ(_listar_nomes_locais("pesquisa", AGORA), (std::vector<std::string>{"a", "b"}));

    gravar(_nomes_locais_path(), "{\"aula\": [{\"nome\": \"x\"");  // a damaged file reads as missing
    // The old file still holds its name after the registration above, so it can be read again
    // here.
    EXPECT_EQ(_listar_nomes_locais("aula", AGORA), std::vector<std::string>{"Antigo"});
}
