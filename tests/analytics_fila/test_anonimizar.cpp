// Scrubbing of texts that leave the machine: paths and personal names.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analytics/anonimizar.h"
#include "analytics/coletor.h"
#include "analytics/fila.h"

#include "apoio.h"

namespace an = veltramond::analytics::anonimizar;

namespace {

const an::Contexto CTX{{"/home/ana.souza", "C:\\Users\\Ana Souza"}, {"ana.souza", "Ana Souza", "lab-pc07"}};

TEST(Anonimizar, CaminhosENomesSaemORestoFica)
{
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    for (const Caso c : {
             // Home folders, also with a blank, inside and outside quotes.
             Caso{"sem acesso: /home/ana.souza/Fotos/x.png", "sem acesso: <caminho>"},
             Caso{"falhou C:\\Users\\Ana Souza\\Desktop\\ab.csv agora", "falhou <caminho> agora"},
             Caso{"abrir \"/mnt/dados/Maria Silva.csv\": negado", "abrir \"<caminho>\": negado"},
             Caso{"filesystem error: cannot open [/tmp/x y/z]", "filesystem error: cannot open [<caminho>]"},
             // Any absolute path: POSIX, drive letter, share, "~/".
             Caso{"em /opt/Veltramond/lib/libvt.so", "em <caminho>"},
             Caso{"D:/pesquisa/p01.csv e \\\\servidor\\lab\\p.csv", "<caminho> e <caminho>"},
             Caso{"ver ~/notas.txt", "ver <caminho>"},
             Caso{"file:///home/ana.souza/a", "file://<caminho>"},
             // Names as words of their own, any letter case.
             Caso{"usuario Ana.Souza em LAB-PC07 sem permissao", "usuario <nome> em <nome> sem permissao"},
             Caso{"ana.souzas nao e ela", "ana.souzas nao e ela"},
             // Not paths: fractions, addresses, a lone slash.
             Caso{"linha 3/4 de https://exemplo.org/a", "linha 3/4 de https://exemplo.org/a"},
             Caso{"divida por / zero", "divida por / zero"},
             Caso{"/home/ana.souzabela/x", "<caminho>"},
         }) {
        EXPECT_EQ(an::limpar(c.entrada, CTX), c.saida) << c.entrada;
    }
}

TEST(Anonimizar, SemContextoAindaTiraCaminhos)
{
    EXPECT_EQ(an::limpar("erro em /home/joao/x.txt", an::Contexto{}), "erro em <caminho>");
    EXPECT_EQ(an::limpar("", an::Contexto{}), "");
}

// A session file is named after its participant: no form of its name in an
// error text leaves the machine, whatever surrounds it (a bare file name, a
// relative or absolute path, POSIX or Windows, quoted or bracketed, the
// writer's temporary, a taken name's "_1"), in the texts that carry one: a
// file-system error, the writer's and the namer's own.
TEST(Anonimizar, NomeDoParticipanteNoArquivoDeSessaoNuncaSai)
{
    namespace fs = std::filesystem;
    struct Nome {
        const char* arquivo;               // as the file's name carries it
        std::vector<const char*> partes;  // what must not be left
    };
    const Nome nomes[] = {
        {"Quiteria_Bastos", {"Quiteria", "Bastos"}},
        {"Quit\u00e9ria_Bastos", {"Quit\u00e9ria", "Bastos"}},
        {"D'\u00c1vila_Souza", {"\u00c1vila", "Souza", "D'"}},
        {"Ana_Maria_de_Souza", {"Ana_", "Maria", "Souza"}},
        {"Jo\u00e3o", {"Jo\u00e3o"}},
    };
    const std::vector<std::string> formas = {
        "{n}_20261229_101010.csv",
        "{n}_20261229_101010_1.csv",
        "{n}_20261229_101010.csv.tmp4242",
        "recuperacao/{n}_20261229_101010.csv",
        "Veltramond/recuperacao/{n}_20261229_101010.csv",
        "recuperacao\\{n}_20261229_101010.csv",
        "/home/lab/Veltramond/recuperacao/{n}_20261229_101010.csv",
        "C:\\Users\\lab\\Veltramond\\{n}_20261229_101010.csv",
        "\\\\servidor\\lab\\{n}_20261229_101010.csv",
        "'{n}_20261229_101010.csv'",
        "\"{n}_20261229_101010.csv\"",
        "`{n}_20261229_101010.csv`",
        "[{n}_20261229_101010.csv]",
        "({n}_20261229_101010.csv)",
        "arquivo={n}_20261229_101010.csv",
        "\"pasta com espaco/{n}_20261229_101010.csv\"",
    };
    auto substituir = [](std::string f, const std::string& n) {
        const auto p = f.find("{n}");
        return f.replace(p, 3, n);
    };
    for (const Nome& nome : nomes) {
        for (const std::string& forma : formas) {
            const std::string caminho = substituir(forma, nome.arquivo);
            const std::vector<std::string> textos = {
                "nao gravado: " + caminho,
                "nenhum nome livre para " + caminho,
                fs::filesystem_error("escrita", fs::path(caminho), std::make_error_code(std::errc::no_space_on_device))
                    .what(),
                fs::filesystem_error("copiar", fs::path("/tmp/x"), fs::path(caminho),
                                     std::make_error_code(std::errc::permission_denied))
                    .what(),
            };
            for (const std::string& texto : textos) {
                const std::string limpo = an::limpar(texto, an::Contexto{});
                for (const char* parte : nome.partes)
                    EXPECT_EQ(limpo.find(parte), std::string::npos) << texto << "\n -> " << limpo;
                EXPECT_TRUE(limpo.find("<nome>") != std::string::npos || limpo.find("<caminho>") != std::string::npos)
                    << limpo;
            }
        }
    }
    // What is not the name stays: the time stamp, the words around it.
    EXPECT_EQ(an::limpar("nao gravado: Quiteria_Bastos_20261229_101010.csv", an::Contexto{}),
              "nao gravado: <nome>_20261229_101010.csv");
    EXPECT_EQ(an::limpar("falhou 'Quiteria Bastos_20261229_101010.csv' agora", an::Contexto{}),
              "falhou '<nome>_20261229_101010.csv' agora");
    EXPECT_EQ(an::limpar("sessao de 20261229_101010 e lote_2026122_101010", an::Contexto{}),
              "sessao de 20261229_101010 e lote_2026122_101010");
    const std::string limpo = an::limpar("nao gravado: <nome>_20261229_101010.csv", an::Contexto{});
    EXPECT_EQ(an::limpar(limpo, an::Contexto{}), limpo) << "scrubbing twice changes nothing more";
}

// A usage event's texts are scrubbed as a crash's are, at any depth: the
// event leaves the machine.
class EventoDeUso : public vt_an::Limpo {};

TEST_F(EventoDeUso, TextosDoEventoSaemSemCaminhoNemNome)
{
    namespace col = veltramond::analytics::coletor;
    col::definir_ativo(true);
    col::registrar("update_auto", {{"fase", "erro"},
                                   {"erro", "nao gravado: Quiteria_Bastos_20261229_101010.csv"},
                                   {"detalhes", {{"arquivos", {"recuperacao/Quiteria_Bastos_20261229_101010.csv"}}}},
                                   {"n", 3}});
    const auto lidos = veltramond::analytics::fila::ler_todos();
    ASSERT_EQ(lidos.size(), 1u);
    const std::string texto = lidos[0]["dados"].dump();
    EXPECT_EQ(texto.find("Quiteria"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("Bastos"), std::string::npos) << texto;
    EXPECT_EQ(lidos[0]["dados"]["fase"], "erro");
    EXPECT_EQ(lidos[0]["dados"]["n"], 3);
    EXPECT_EQ(lidos[0]["dados"]["erro"], "nao gravado: <nome>_20261229_101010.csv");
}

}  // namespace
