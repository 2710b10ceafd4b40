// The guide chosen by the CSV's record type, and the remembered addresses.
#include <gtest/gtest.h>

#include <filesystem>

#include "dados/email_csv.h"
#include "resultados/auxiliar.h"
#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;
namespace ec = veltramond::dados::email_csv;

namespace {

// The type row follows linha filler rows, whose quoted commas would upset a plain split on commas.
// With linha 40 it is the 41st line and still counts; with 41 it is the 42nd and the answer is the
// default, "acumulada".
std::string csv_com_tipo_na_linha(int linha, const std::string& celula)
{
    std::string t;
    for (int i = 0; i < linha; ++i) t += "Campo_" + std::to_string(i) + ",\"valor, com virgula\"\n";
    return t + "Tipo_de_registro," + celula + "\n";
}

std::string gravar(const std::string& nome, const std::string& conteudo)
{
    const fs::path p = vt_teste::nova_pasta("csv") / nome;
    vt_res::escrever(p, conteudo);
    return p.string();
}

TEST(EmailTextos, TipoDeRegistroOlhaAs41PrimeirasLinhas)
{
    // A UTF-8 byte order mark, a CRLF ending and spaces around the value do not hide the type. A
    // leading FF FE, which is not valid UTF-8, gives the default instead of an error.
    struct Caso {
        std::string conteudo;
        const char* tipo;
    } casos[] = {
        {csv_com_tipo_na_linha(40, "absoluta"), "absoluta"},
        {csv_com_tipo_na_linha(41, "absoluta"), "acumulada"},
        {"Tipo_de_registro\nTipo_de_registro,absoluta\n", "absoluta"},  // a one-cell row is passed over
        {"Tipo_de_registro,  absoluta \n", "absoluta"},
        {" Tipo_de_registro ,Absoluta\n", "acumulada"},
        {"\xEF\xBB\xBFTipo_de_registro,absoluta\r\n", "absoluta"},
        {"Tipo_de_registro,acumulada\n", "acumulada"},
        {"Titulo,x\n", "acumulada"},
        {"\xFF\xFETipo_de_registro,absoluta\n", "acumulada"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ec::_tipo_registro(gravar("s.csv", c.conteudo)), c.tipo) << c.conteudo.substr(0, 40);
    // A path that cannot be opened gives the default too, so choosing a guide does not depend on
    // the CSV still being there.
    EXPECT_EQ(ec::_tipo_registro("/nao/existe.csv"), "acumulada");
}

TEST(EmailTextos, UmArquivoAbsolutoEscolheOGuiaAbsoluto)
{
    const std::string acum = gravar("a.csv", "Tipo_de_registro,acumulada\n");
    const std::string abs = gravar("b.csv", "Tipo_de_registro,absoluta\n");
    const std::string abs_ausente = (fs::path(abs).parent_path() / "sumiu.csv").string();
    const std::string guia_abs = ec::_INSTRUCOES_EXCEL_ABRIR + ec::_INSTRUCOES_EXCEL_ABSOLUTA;
    // One absolute file is enough, even after a cumulative one. The missing file and the empty
    // list below both end in _INSTRUCOES_EXCEL.
    EXPECT_EQ(ec::_instrucoes_excel({acum, abs}), guia_abs);
    EXPECT_EQ(ec::_instrucoes_excel({acum, abs_ausente}), ec::_INSTRUCOES_EXCEL);
    EXPECT_EQ(ec::_instrucoes_excel({}), ec::_INSTRUCOES_EXCEL);
    // Fixed pieces the guide must carry.
    EXPECT_EQ(ec::_INSTRUCOES_EXCEL.rfind("\n\n", 0), 0u);
    EXPECT_NE(ec::_INSTRUCOES_EXCEL.find("PASSO 1 \u2014 Abrir o arquivo CSV no Excel"), std::string::npos);
    EXPECT_NE(guia_abs.find("\"=AH12+C13\""), std::string::npos);
    // U+2500 takes three bytes in UTF-8, so the last three bytes are that whole character.
    EXPECT_EQ(ec::_INSTRUCOES_EXCEL_ACUMULADA.substr(ec::_INSTRUCOES_EXCEL_ACUMULADA.size() - 3), "\u2500");
    EXPECT_EQ(ec::_RODAPE_AUTO.rfind("\n\n---\n", 0), 0u);
    EXPECT_NE(ec::_RODAPE_AUTO.back(), '\n');
}

TEST(EmailTextos, EnderecosLembradosPorChaveExata)
{
    std::error_code e;
    // The lookup of "Ana" below must start with no file. The error_code overload keeps an already
    // absent file from throwing.
    fs::remove(ec::_emails_path(), e);
    EXPECT_EQ(ec::ler_email_salvo("Ana"), "");
    ec::salvar_email("Ana", "ana@x.org");
    ec::salvar_email("Ana", "ana@y.org");
    ec::salvar_email("professor_Inst\u00e9", "prof@y.org");
    EXPECT_EQ(ec::ler_email_salvo("Ana"), "ana@y.org");
    EXPECT_EQ(ec::ler_email_salvo("ana"), "");
    EXPECT_EQ(ec::ler_email_salvo("professor_Inst\u00e9"), "prof@y.org");
    const std::string arquivo = vt_res::ler(ec::_emails_path());
    EXPECT_EQ(arquivo.find('\n'), std::string::npos);
    EXPECT_NE(arquivo.find("Inst\u00e9"), std::string::npos);

    // A file that is not an object is set aside whole and a new one started:
    // what it held stays readable beside it, and addresses are remembered again.
    vt_res::escrever(ec::_emails_path(), "[\"lista\"]");
    ec::salvar_email("Bia", "bia@x.org");
    EXPECT_EQ(vt_res::ler(ec::_emails_path()), "{\"Bia\": \"bia@x.org\"}");
    EXPECT_EQ(ec::ler_email_salvo("Bia"), "bia@x.org");
    int postos = 0;
    for (const auto& f : fs::directory_iterator(ec::_emails_path().parent_path()))
        if (f.path().filename().string().rfind("emails_sujeitos.json.corrompido-", 0) == 0) {
            EXPECT_EQ(vt_res::ler(f.path()), "[\"lista\"]");
            fs::remove(f.path(), e);
            ++postos;
        }
    EXPECT_EQ(postos, 1);
    // Addresses left here would answer a later lookup that expects none.
    fs::remove(ec::_emails_path(), e);
}

}  // namespace
