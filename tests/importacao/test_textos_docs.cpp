// Word and RTF documents as plain text, without the galleries (which read
// them through their text rule, tests/galerias/test_nucleo.cpp).
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <zip.h>

#include "importacao/textos_docs.h"
#include "suporte/pasta_temporaria.h"

namespace im = veltramond::importacao;
namespace fs = std::filesystem;

namespace {

// A DOCX whose word/document.xml is exactly `xml`.
fs::path docx(const fs::path& p, const std::string& xml)
{
    int erro = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    EXPECT_NE(z, nullptr);
    zip_source_t* s = zip_source_buffer(z, xml.data(), xml.size(), 0);
    EXPECT_GE(zip_file_add(z, "word/document.xml", s, ZIP_FL_OVERWRITE), 0);
    EXPECT_EQ(zip_close(z), 0);  // the buffer is read here, while `xml` lives
    return p;
}

std::string corpo(const std::string& dentro)
{
    return "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body>" + dentro + "</w:body></w:document>";
}

}  // namespace

// Breaks inside a run are line feeds; a document.xml past the bound (a
// small zip that unpacks to more than the program reads) is no text, and
// one just inside it is read whole.
TEST(TextosDocs, DocxQuebrasELimiteDoXml)
{
    const fs::path d = vt_teste::nova_pasta("docx");
    const auto quebras = im::ler_docx(
        docx(d / "quebras.docx", corpo("<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:cr/><w:t>c</w:t></w:r></w:p>")));
    ASSERT_TRUE(quebras);
    EXPECT_EQ(*quebras, "a\nb\nc");

    const std::string inicio = "<?xml version=\"1.0\"?><w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>";
    const std::string fim = "</w:t></w:r></w:p></w:body></w:document>";
    const std::size_t limite = im::LIMITE_DOCX_XML_BYTES;
    const std::string cabe = inicio + std::string(limite - inicio.size() - fim.size(), 'a') + fim;
    ASSERT_EQ(cabe.size(), limite);
    const auto lido = im::ler_docx(docx(d / "cabe.docx", cabe));
    ASSERT_TRUE(lido);
    EXPECT_EQ(lido->size(), limite - inicio.size() - fim.size());
    const std::string passa = inicio + std::string(limite - inicio.size() - fim.size() + 1, 'a') + fim;
    EXPECT_FALSE(im::ler_docx(docx(d / "passa.docx", passa)));
}

TEST(TextosDocs, RtfComoTexto)
{
    const std::pair<const char*, std::optional<std::string>> casos[] = {
        {"{\\rtf1 Ola\\par mundo}", "Ola\nmundo"},
        {"{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0;}{\\*\\generator X;}texto}", "texto"},
        // The blank after a control word ends it and is no text.
        {"{\\rtf1 Caf\\'e9\\tab \\u8364? \\uc0\\u8364 fim}",
         "Caf\xC3\xA9\t\xE2\x82\xAC \xE2\x82\xAC"
         "fim"},
        {"{\\rtf1 \\{chaves\\} e \\\\barra}", "{chaves} e \\barra"},
        {"{\\rtf1 \\uc2\\u-3913 xxA}",
         "\xEF\x82\xB7"
         "A"},  // a negative code point counts from 65536
        {"{\\rtf1 linhas\\par\\par}", "linhas"},
        {"texto simples", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [rtf, esperado] : casos) EXPECT_EQ(im::rtf_para_texto(rtf), esperado) << rtf;
    // Groups nested deeper than any document: refused rather than followed.
    EXPECT_FALSE(im::rtf_para_texto("{\\rtf1 " + std::string(600, '{') + "x" + std::string(600, '}') + "}"));
    EXPECT_TRUE(im::rtf_para_texto("{\\rtf1 " + std::string(500, '{') + "x" + std::string(500, '}') + "}"));
}
