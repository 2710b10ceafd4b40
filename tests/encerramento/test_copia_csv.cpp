// The copy of a session's file to a folder the person picks (a pen drive):
// replaces an older copy, keeps the file's times and mode, leaves no temporary.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

#include "base/i18n.h"
#include "suporte/pasta_temporaria.h"
#include "telas/encerramento/copia_csv.h"

using namespace veltramond::telas::encerramento;

TEST(CopiaCsv, CopiaSubstituiEMantemDatas)
{
    namespace fs = std::filesystem;
    const auto base = vt_teste::nova_pasta();
    fs::create_directories(base / "res");
    fs::create_directories(base / "pen");
    const auto origem = base / "res" / "a.csv";
    std::ofstream(origem, std::ios::binary) << "novo";
    const auto quando = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(origem, quando);
    // a read-only original keeps its times too (they are set before the mode)
    const fs::perms rw = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                         fs::perms::others_read;
    const fs::perms ro = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    for (const fs::perms modo : {rw, ro}) {
        SCOPED_TRACE(static_cast<int>(modo));
        fs::permissions(origem, modo);
        if (fs::exists(base / "pen" / "a.csv")) fs::permissions(base / "pen" / "a.csv", rw);
        std::ofstream(base / "pen" / "a.csv", std::ios::binary) << "velho e maior";
        auto r = copiar_csv(origem, base / "pen");
        ASSERT_TRUE(r.first) << r.second;
        std::ifstream f(base / "pen" / "a.csv", std::ios::binary);
        std::string lido((std::istreambuf_iterator<char>(f)), {});
        EXPECT_EQ(lido, "novo");
        EXPECT_EQ(std::chrono::duration_cast<std::chrono::seconds>(fs::last_write_time(base / "pen" / "a.csv") - quando)
                      .count(),
                  0);
        EXPECT_EQ(fs::status(base / "pen" / "a.csv").permissions() & fs::perms::all, modo);
    }
    fs::permissions(origem, rw);

    EXPECT_EQ(std::distance(fs::directory_iterator(base / "pen"), fs::directory_iterator()), 1);  // no temporary left
    EXPECT_EQ(nome_drive("E:\\"), "E:");
}

// A copy that cannot be made says why in the person's language, never in the
// system's words, and leaves nothing behind in the target.
TEST(CopiaCsv, FalhaDizPorQueNoIdiomaEscolhido)
{
    namespace fs = std::filesystem;
    namespace i18n = veltramond::base::i18n;
    const auto base = vt_teste::nova_pasta();
    fs::create_directories(base / "res");
    fs::create_directories(base / "pen");
    const auto origem = base / "res" / "a.csv";
    std::ofstream(origem, std::ios::binary) << "dados";
    std::ofstream(base / "arquivo", std::ios::binary) << "x";
    struct Caso {
        const char* nome;
        fs::path origem, pasta;
        const char* chave;
        std::errc sistema;  // the code whose own words must not be shown
    };
    const Caso casos[] = {
        {"the same file", origem, base / "res", "execucao.salvar_em_mesmo_arquivo", std::errc::file_exists},
        {"no source", base / "res" / "nada.csv", base / "pen", "comum.erro_nao_encontrado",
         std::errc::no_such_file_or_directory},
        {"no such folder", origem, base / "nao_existe", "comum.erro_nao_encontrado",
         std::errc::no_such_file_or_directory},
        {"a file where the folder should be", origem, base / "arquivo", "comum.erro_nao_e_pasta",
         std::errc::not_a_directory},
    };
    for (const char* idioma : {"pt", "en", "es"}) {
        i18n::carregar(idioma);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(idioma) + ": " + c.nome);
            const auto [ok, texto] = copiar_csv(c.origem, c.pasta);
            EXPECT_FALSE(ok);
            EXPECT_EQ(texto, i18n::t(c.chave));
            EXPECT_NE(texto, c.chave);
            EXPECT_EQ(texto.find(std::make_error_code(c.sistema).message()), std::string::npos);
        }
    }
    i18n::carregar("pt");
    EXPECT_TRUE(fs::is_empty(base / "pen"));
}
