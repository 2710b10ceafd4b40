/*
 * Exercises the file side of the galleries without any window: choosing free names, moving files,
 * listing folders and reading instruction texts from txt, rtf and docx. Each test builds its input
 * in a temporary folder of its own, calls the function and then compares the result or the bytes
 * left on disk. The small helpers here write and read raw bytes and pack a docx with libzip. A
 * refused text is recognised by its error code, and a refused move by what is still in both
 * places.
 */
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <zip.h>

#include "suporte/pasta_temporaria.h"
#include "suporte/zip_danificado.h"
#include "telas/galerias/nucleo.h"

namespace gl = veltramond::telas::galerias;
namespace fs = std::filesystem;

namespace {

void escrever(const fs::path& p, const std::string& conteudo)
{
    // Binary mode keeps line endings and byte order marks exactly as given, which the reading
    // tests depend on.
    std::ofstream f(p, std::ios::binary);
    f << conteudo;
}

std::string ler(const fs::path& p)
{
    // A missing file reads as an empty string, so comparing with the expected content fails as it
    // should.
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A minimal Word document holding `corpo` inside w:body.
fs::path docx(const fs::path& pasta, const std::string& nome, const std::string& corpo)
{
    const fs::path p = pasta / nome;
    int erro = 0;
    zip_t* z = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
    // libzip does not copy the buffer and reads it only in zip_close, so the bytes must live until
    // then. Reusing the string on the next call is fine because the previous archive is already
    // closed.
    static std::string xml;
    xml =
        "<?xml version=\"1.0\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body>" +
        corpo + "</w:body></w:document>";
    zip_source_t* s = zip_source_buffer(z, xml.data(), xml.size(), 0);
    zip_file_add(z, "word/document.xml", s, ZIP_FL_OVERWRITE);
    zip_close(z);
    return p;
}

}  // namespace

TEST(GaleriasNomes, BaseExtensaoENomesLivres)
{
    // The last dot splits the name and stays with the extension, but dots at the start do not
    // count: ".hidden" has no extension, while "..x.txt" splits before "txt". A final dot is an
    // extension by itself.
    const std::vector<std::tuple<std::string, std::string, std::string>> casos{
        {"gato.jpg", "gato", ".jpg"}, {"a.b.png", "a.b", ".png"}, {"gato", "gato", ""},
        {".hidden", ".hidden", ""},   {"..x.txt", "..x", ".txt"}, {"fim.", "fim", "."}};
    for (const auto& [nome, base, ext] : casos) {
        EXPECT_EQ(gl::base_ext(nome), std::make_pair(base, ext)) << nome;
    }
    const fs::path d = vt_teste::nova_pasta("nomes");
    escrever(d / "gato.jpg", "1");
    escrever(d / "gato_1.jpg", "2");
    // gato.jpg and gato_1.jpg are both taken, so the first free number is 2.
    EXPECT_EQ(gl::nome_numerado(d, "gato.jpg"), "gato_2.jpg");
    // A free name is kept as it is; the time is added only on a clash.
    EXPECT_EQ(gl::nome_carimbado(d, "livre.jpg", 1700000000), "livre.jpg");
    EXPECT_EQ(gl::nome_carimbado(d, "gato.jpg", 1700000000), "gato_1700000000.jpg");
    escrever(d / "gato_1700000000.jpg", "3");
    // When the stamped name is taken as well, a counter follows the stamp and starts at 2.
    EXPECT_EQ(gl::nome_carimbado(d, "gato.jpg", 1700000000), "gato_1700000000_2.jpg");
    fs::create_directory(d / "pasta.jpg");  // a folder takes the name too
    EXPECT_EQ(gl::nome_carimbado(d, "pasta.jpg", 5), "pasta_5.jpg");

    // A refused name comes back as a result that tests false. Blank names, the two dot folders and
    // names with a slash, backslash or colon are all refused.
    for (const char* ruim : {"", "   ", ".", "..", "a/b", "a\\b", "c:d"}) EXPECT_FALSE(gl::nome_simples(ruim)) << ruim;
    EXPECT_EQ(gl::nome_simples("  fotos novas \t"), "fotos novas");
}

TEST(GaleriasMover, NuncaSubstituiUmArquivoExistente)
{
    const fs::path d = vt_teste::nova_pasta("mover");
    fs::create_directory(d / "lixeira");
    escrever(d / "gato.jpg", "novo");
    escrever(d / "lixeira" / "gato.jpg", "antigo");
    bool ocupado = false;
    std::string erro;
    // The refused move must leave both files untouched, and `ocupado` tells a taken name apart
    // from other failures.
    EXPECT_FALSE(gl::mover_sem_substituir(d / "gato.jpg", d / "lixeira" / "gato.jpg", &erro, &ocupado));
    EXPECT_TRUE(ocupado);
    EXPECT_EQ(ler(d / "lixeira" / "gato.jpg"), "antigo");
    EXPECT_EQ(ler(d / "gato.jpg"), "novo");

    // Two pictures of one name trashed within the same second both survive.
    const auto primeiro = gl::mover_para_pasta(d / "gato.jpg", d / "lixeira", gl::RegraNome::carimbada);
    ASSERT_TRUE(primeiro);
    escrever(d / "gato.jpg", "terceiro");
    const auto segundo = gl::mover_para_pasta(d / "gato.jpg", d / "lixeira", gl::RegraNome::carimbada);
    ASSERT_TRUE(segundo);
    // Holds whether or not the clock ticks between the two moves: the stamps differ, or the second
    // name gets a counter.
    EXPECT_NE(*primeiro, *segundo);
    EXPECT_EQ(ler(d / "lixeira" / "gato.jpg"), "antigo");
    EXPECT_EQ(ler(*primeiro), "novo");
    EXPECT_EQ(ler(*segundo), "terceiro");
    EXPECT_FALSE(fs::exists(d / "gato.jpg"));

    // Moves number the name instead.
    fs::create_directory(d / "sub");
    escrever(d / "sub" / "x.png", "a");
    escrever(d / "x.png", "b");
    const auto movido = gl::mover_para_pasta(d / "x.png", d / "sub", gl::RegraNome::numerada);
    ASSERT_TRUE(movido);
    EXPECT_EQ(movido->filename(), "x_1.png");
    EXPECT_EQ(ler(d / "sub" / "x.png"), "a");
}

TEST(GaleriasPastas, PreparaEListaSubpastasEArquivos)
{
    const fs::path d = vt_teste::nova_pasta("pastas");
    // An empty string means success; otherwise the result is an error text.
    EXPECT_EQ(gl::_preparar_pastas(d / "figuras", "_lixeira"), "");
    EXPECT_TRUE(fs::is_directory(d / "figuras" / "_lixeira"));
    escrever(d / "bloqueio", "x");  // a file where the folder should be
    // No folder can be created below a regular file, so this fails whatever the user's permissions
    // are.
    EXPECT_FALSE(gl::_preparar_pastas(d / "bloqueio" / "figuras", "_lixeira").empty());

    const fs::path f = d / "figuras";
    // "_Lixeira" differs from the trash name only in case and must still be listed. These names,
    // like b.jpg and B.jpg below, need a file system that tells case apart.
    for (const char* s : {"b", "A", "_Lixeira", "album.png"}) fs::create_directory(f / s);
    for (const char* a : {"b.jpg", "a.JPG", "B.jpg", "foto.PNG", "notas.txt"}) escrever(f / a, "x");
    // Folders sort without regard to case: "_" comes before "a", though in byte order "A" would
    // come first. Pictures sort by bytes, so B.jpg precedes a.JPG. The folder album.png is listed
    // here and not among the pictures.
    EXPECT_EQ(gl::listar_subpastas(f, "_lixeira"), (std::vector<std::string>{"_Lixeira", "A", "album.png", "b"}));
    EXPECT_EQ(gl::arquivos_imagem(f), (std::vector<std::string>{"B.jpg", "a.JPG", "b.jpg", "foto.PNG"}));
    EXPECT_EQ(gl::arquivos_texto(f), (std::vector<std::string>{"notas.txt"}));
    EXPECT_TRUE(gl::listar_subpastas(d / "nao_existe", "_lixeira").empty());
}

TEST(GaleriasTexto, LeituraRecusaOQueNaoEhTextoEDescartaBom)
{
    const fs::path d = vt_teste::nova_pasta("ler");
    escrever(d / "bom.txt", "\xEF\xBB\xBFOl\xC3\xA1\r\nmundo\rfim");
    // In UTF-8 the byte E1 opens a three-byte character, but a space follows it, so the text is
    // refused instead of being guessed at as Latin-1.
    escrever(d / "latin1.txt", "Ol\xE1 mundo");
    escrever(d / "sobrelongo.txt", "a\xC0\xAF");  // overlong '/' is not UTF-8
    escrever(d / "doc.rtf", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Primeira linha\\par Caf\\'e9 \\u8364? fim}");
    const auto bom = gl::ler_arquivo(d / "bom.txt");
    EXPECT_TRUE(bom.ok);
    // The three bytes of the mark are gone, and both CR LF and a lone CR have become LF.
    EXPECT_EQ(bom.texto, "Ol\xC3\xA1\nmundo\nfim");
    for (const char* ruim : {"latin1.txt", "sobrelongo.txt"}) {
        const auto r = gl::ler_arquivo(d / ruim);
        EXPECT_FALSE(r.ok) << ruim;
        EXPECT_EQ(r.erro, "nao_utf8") << ruim;
    }
    EXPECT_EQ(gl::ler_arquivo(d / "nada.txt").erro, "ausente");
    const auto rtf = gl::ler_arquivo(d / "doc.rtf");
    ASSERT_TRUE(rtf.ok);
    EXPECT_EQ(rtf.texto, "Primeira linha\nCaf\xC3\xA9 \xE2\x82\xAC fim");
}

TEST(GaleriasTexto, DocxParagrafosDoCorpoSemTabelasNemEntidadesExternas)
{
    const fs::path d = vt_teste::nova_pasta("docx");
    const auto p =
        docx(d, "aula.DOCX",
             "<w:p><w:r><w:t>A</w:t><w:tab/><w:t>b</w:t></w:r></w:p><w:p/>"
             "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>tabela</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
             "<w:p><w:hyperlink><w:r><w:t>link</w:t></w:r></w:hyperlink><w:ins><w:r><w:t>X</w:t></w:r></w:ins></w:p>");
    const auto r = gl::ler_arquivo(p);
    ASSERT_TRUE(r.ok);
    // The empty paragraph gives the blank line, and the table adds nothing, not even a break. Link
    // text is kept, while the inserted run with "X" is left out.
    EXPECT_EQ(r.texto, "A\tb\n\nlink");

    // An external entity is neither fetched nor expanded.
    escrever(d / "segredo.txt", "SEGREDO");
    const auto xxe = d / "xxe.docx";
    {
        int erro = 0;
        zip_t* z = zip_open(xxe.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &erro);
        static std::string xml;
        xml = "<?xml version=\"1.0\"?><!DOCTYPE d [<!ENTITY e SYSTEM \"file://" + (d / "segredo.txt").string() +
              "\">]><w:document xmlns:w=\"x\"><w:body><w:p><w:r><w:t>&e;</w:t></w:r></w:p></w:body></w:document>";
        zip_file_add(z, "word/document.xml", zip_source_buffer(z, xml.data(), xml.size(), 0), 0);
        zip_close(z);
    }
    const auto rx = gl::ler_arquivo(xxe);
    // Only the absence of the secret is checked, so refusing the document and reading it with the
    // entity left out both pass.
    EXPECT_EQ(rx.texto.find("SEGREDO"), std::string::npos);

    escrever(d / "falso.docx", "nao sou zip");
    EXPECT_EQ(gl::ler_arquivo(d / "falso.docx").erro, "docx_invalido");

    // A document whose text fails its CRC check is none.
    const auto danificado = docx(d, "danificado.docx", "<w:p><w:r><w:t>A</w:t></w:r></w:p>");
    // Reading it once while intact shows that the later refusal comes from the damage and not from
    // the way the file was built.
    ASSERT_TRUE(gl::ler_arquivo(danificado).ok);
    vt_teste::danificar_crc(danificado, "word/document.xml");
    EXPECT_EQ(gl::ler_arquivo(danificado).erro, "docx_invalido");
}

TEST(GaleriasTexto, LimiteDeLinhasPreviaEAparar)
{
    std::string trinta;
    for (int i = 1; i <= 30; ++i) trinta += "L" + std::to_string(i) + "\n";
    const std::string cortado = gl::cortar_linhas(trinta);
    // 25 lines are kept, joined by 24 breaks, with none after the last. A shorter text, as below,
    // keeps its final break.
    EXPECT_EQ(std::count(cortado.begin(), cortado.end(), '\n'), 24);
    EXPECT_EQ(cortado.substr(cortado.size() - 3), "L25");
    EXPECT_EQ(gl::cortar_linhas("a\nb\n"), "a\nb\n");

    const std::string oitenta(80, 'x');
    std::string acentos;
    for (int i = 0; i < 81; ++i) acentos += "\xC3\xA9";
    // Exactly 80 characters fit without an ellipsis, and the blank lines before them are skipped.
    EXPECT_EQ(gl::linha_previa("\n  \r\n\t" + oitenta + "  \nsegunda"), oitenta);
    // The limit counts characters, not bytes: 81 é take 162 bytes, and the 80 that stay take 160,
    // followed by the three-byte ellipsis.
    EXPECT_EQ(gl::linha_previa(acentos), acentos.substr(0, 160) + "\xE2\x80\xA6");
    EXPECT_EQ(gl::linha_previa("  \n\xE2\x80\xA8 segunda"), "segunda");
    EXPECT_EQ(gl::linha_previa(" \n \t "), "");
    // The no-break space and the ideographic space are trimmed from the ends like plain blanks,
    // while spaces and breaks inside the text stay.
    EXPECT_EQ(gl::aparar("\xC2\xA0 \n texto  com\n\nmeio \xE3\x80\x80"), "texto  com\n\nmeio");
}
