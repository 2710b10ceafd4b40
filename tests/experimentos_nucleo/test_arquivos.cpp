// Archive names of the Experiments screen and the export of a whole
// environment into one folder.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "suporte/pasta_temporaria.h"
#include "telas/experimentos/arquivos_exp.h"

namespace fs = std::filesystem;
namespace ex = veltramond::telas::experimentos;
using J = nlohmann::ordered_json;

namespace {

// Builds the path from UTF-8 bytes. A path made from a plain std::string is read in the platform's
// narrow encoding, which on Windows may not be UTF-8, so accented names could change.
fs::path u8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

// Binary mode keeps line endings as stored. A file that cannot be opened reads as an empty string,
// so comparing with non-empty text also shows that the file exists.
std::string ler(const fs::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(NomesArquivo, SugestaoTodosENomeSeguro)
{
    struct Caso {
        J exp;
        std::string sugerido;
        std::string todos;
    };
    // The two names treat spaces differently: the suggested one turns each into an underscore, the
    // other keeps them. A name of three spaces therefore gives "___" in the first, but is trimmed
    // to nothing in the second and falls back to "experimento".
    const std::vector<Caso> casos{
        {{{"nome", "Treino FR 5"}, {"nome_exibido", "Turma B"}},
         "Treino_FR_5_\u2014_Turma_B.vltmd",
         "Treino FR 5 \u2014 Turma B.vltmd"},
        {{{"nome", "Treino FR 5"}}, "Treino_FR_5.vltmd", "Treino FR 5.vltmd"},
        // A display name equal to the name, or blank, adds nothing.
        {{{"nome", "A"}, {"nome_exibido", "A"}}, "A.vltmd", "A.vltmd"},
        {{{"nome", "A"}, {"nome_exibido", "   "}}, "A.vltmd", "A.vltmd"},
        // Separators never reach a file name, in either export.
        {{{"nome", "A/B"}, {"nome_exibido", "C?"}}, "A_B_\u2014_C_.vltmd", "A_B \u2014 C_.vltmd"},
        {{{"nome", "../../etc/x"}}, ".._.._etc_x.vltmd", ".._.._etc_x.vltmd"},
        {{{"nome", "   "}}, "___.vltmd", "experimento.vltmd"},
        {{{"nome_exibido", "Turma"}}, "_\u2014_Turma.vltmd", "sem_nome \u2014 Turma.vltmd"},
        {J::object(), "experimento.vltmd", "sem_nome.vltmd"},
        {{{"nome", "Açaí: é"}}, "Açaí__é.vltmd", "Açaí_ é.vltmd"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(ex::nome_sugerido_exportar(c.exp), c.sugerido) << c.exp.dump();
        EXPECT_EQ(ex::nome_arquivo_todos(c.exp), c.todos) << c.exp.dump();
    }
    // Outer spaces are trimmed before replacement, so they leave no underscores at the ends; each
    // of the seven forbidden characters inside becomes one underscore.
    EXPECT_EQ(ex::_nome_seguro("  a\\b:c*d\"e<f>g|h  "), "a_b_c_d_e_f_g_h");
    EXPECT_EQ(ex::_nome_seguro(" \t "), "experimento");
}

// Same-named records and a file already in the folder: every record gets its
// own archive and nothing that was there is replaced.
TEST(ExportarTodos, NuncaSobrescreveEContaOQueGravou)
{
    const fs::path pasta = vt_teste::nova_pasta("exp_todos");
    {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the export starts.
        std::ofstream(pasta / u8("Treino.vltmd")) << "ja estava aqui";
    }
    const std::vector<J> itens{
        {{"nome", "Treino"}, {"id", "1"}},
        {{"nome", "Treino"}, {"id", "2"}},
        {{"nome", "Outro"}, {"id", "3"}},
        {{"nome", "Falha"}, {"id", "4"}},
    };
    std::vector<fs::path> escritos;
    // The callback does the writing, while exportar_todos picks the path. An exception from it
    // must count as one failure and not escape.
    const auto r = ex::exportar_todos(itens, pasta, [&](const J& e, const fs::path& p) {
        if (e["id"] == "4") throw std::runtime_error("disco cheio");
        ASSERT_FALSE(fs::exists(p)) << p;
        // The id is the content, so the reads below tell which record went to which archive.
        std::ofstream(p) << e["id"].get<std::string>();
        escritos.push_back(p);
    });
    EXPECT_EQ(r.gravados, 3);
    EXPECT_EQ(r.falhas, 1);
    EXPECT_EQ(ler(pasta / u8("Treino.vltmd")), "ja estava aqui");
    // Numbering starts at 2: "Treino.vltmd" is taken, so record 1 gets "(2)" and record 2, finding
    // that taken too, gets "(3)".
    EXPECT_EQ(ler(pasta / u8("Treino (2).vltmd")), "1");
    EXPECT_EQ(ler(pasta / u8("Treino (3).vltmd")), "2");
    EXPECT_EQ(ler(pasta / u8("Outro.vltmd")), "3");
    EXPECT_EQ(escritos.size(), 3u);
}

TEST(Travas, SoOResponsavelAlteraUmExperimentoTravado)
{
    EXPECT_TRUE(ex::pode_alterar({{"travado", false}}, false));
    EXPECT_TRUE(ex::pode_alterar(J::object(), false));
    EXPECT_FALSE(ex::pode_alterar({{"travado", true}}, false));
    // A lock stored as the number 1 holds like true, while an absent one, as in the empty object
    // above, leaves the experiment open.
    EXPECT_FALSE(ex::pode_alterar({{"travado", 1}}, false));
    EXPECT_TRUE(ex::pode_alterar({{"travado", true}}, true));
}
