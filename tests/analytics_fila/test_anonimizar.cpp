// Scrubbing of texts that leave the machine: paths and personal names.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "analytics/anonimizar.h"
#include "analytics/coletor.h"
#include "analytics/fila.h"
#include "dados/csv_sessao.h"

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

// Words of a typed name that must not be left: runs of three or more
// letters (the shorter ones and digits stand anywhere in a text).
std::vector<std::string> palavras(const std::string& nome)
{
    std::vector<std::string> r;
    std::string atual;
    auto fechar = [&] {
        if (atual.size() >= 3) r.push_back(atual);
        atual.clear();
    };
    for (const char c : nome) {
        if (std::isalpha(static_cast<unsigned char>(c)) != 0 || static_cast<unsigned char>(c) >= 0x80)
            atual += c;
        else
            fechar();
    }
    fechar();
    return r;
}

// A session file is named after its participant: no form of its name in an
// error text leaves the machine, whatever surrounds it (a bare file name, a
// relative or absolute path, POSIX or Windows, quoted or bracketed, the
// writer's temporary, a taken name's "_1", an address), whatever the name
// holds (as lab lists write people: "Surname, Name", a class in brackets),
// in the texts that carry one: a file-system error, the writer's and the
// namer's own.
TEST(Anonimizar, NomeDoParticipanteNoArquivoDeSessaoNuncaSai)
{
    namespace fs = std::filesystem;
    namespace csv = veltramond::dados::csv_sessao;
    // As typed on the identification screen; the file keeps what its rule keeps.
    const std::vector<std::string> nomes = {
        "Quiteria Bastos",
        "Quit\u00e9ria Bastos",
        "D'\u00c1vila Souza",
        "Ana Maria de Souza",
        "Jo\u00e3o",
        "Bastos, Quit\u00e9ria",
        "Quit\u00e9ria Bastos (turma 2)",
        "(turma 2) Quit\u00e9ria",
        "Quit\u00e9ria [T2] Bastos",
        "Bastos;Quit\u00e9ria",
        "Quit\u00e9ria=Bastos",
        "{Quit\u00e9ria} Bastos",
        "Bastos,Quit\u00e9ria (T2); Lima",
        "Quit\u00e9ria.Bastos",
        "Quit\u00e9ria+Bastos",
        "Quit\u00e9ria&Bastos",
        "Bastos, Quit\u00e9ria 'Ti\u00e1'",
        "Quit\u00e9ria#Bastos%20Lima",
    };
    const std::vector<std::string> formas = {
        "{f}",
        "{n}_20261229_101010_1.csv",
        "{f}.tmp4242",
        "recuperacao/{f}",
        "Veltramond/recuperacao/{f}",
        "recuperacao\\{f}",
        "/home/lab/Veltramond/recuperacao/{f}",
        "C:\\Users\\lab\\Veltramond\\{f}",
        "\\\\servidor\\lab\\{f}",
        "'{f}'",
        "\"{f}\"",
        "`{f}`",
        "[{f}]",
        "({f})",
        "{{f}}",
        "arquivo={f}",
        "arquivo: {f}, linha 3",
        "\"pasta com espaco/{f}\"",
        "file:///media/lab/PEN/{f}",
        "smb://servidor/lab/{f}",
        "{f} e {f}",
    };
    auto substituir = [](std::string f, const std::string& de, const std::string& por) {
        for (auto p = f.find(de); p != std::string::npos; p = f.find(de, p + por.size())) f.replace(p, de.size(), por);
        return f;
    };
    for (const std::string& nome : nomes) {
        const std::string arquivo = csv::nome_arquivo_sessao(nome, "20261229_101010");
        const std::string parte = arquivo.substr(0, arquivo.size() - std::string("_20261229_101010.csv").size());
        for (const std::string& forma : formas) {
            const std::string caminho = substituir(substituir(forma, "{f}", arquivo), "{n}", parte);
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
                for (const std::string& p : palavras(nome))
                    EXPECT_EQ(limpo.find(p), std::string::npos) << texto << "\n -> " << limpo;
                EXPECT_TRUE(limpo.find("<nome>") != std::string::npos || limpo.find("<caminho>") != std::string::npos)
                    << limpo;
                EXPECT_EQ(an::limpar(limpo, an::Contexto{}), limpo) << "scrubbing twice changes nothing more";
            }
        }
    }
    // What is not the name stays: the time stamp, the words and marks around it.
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    for (const Caso c : {
             Caso{"nao gravado: Quiteria_Bastos_20261229_101010.csv", "nao gravado: <nome>_20261229_101010.csv"},
             Caso{"falhou 'Quiteria Bastos_20261229_101010.csv' agora", "falhou '<nome>_20261229_101010.csv' agora"},
             Caso{"nao gravado: Bastos,_Quiteria_20261229_101010.csv", "nao gravado: <nome>_20261229_101010.csv"},
             Caso{"falhou (Bastos,_Quiteria_20261229_101010.csv) agora", "falhou (<nome>_20261229_101010.csv) agora"},
             Caso{"falhou [Ana_(T2)_20261229_101010.csv]", "falhou [<nome>_20261229_101010.csv]"},
             Caso{"de A_20261229_101010.csv,B_20261229_101011.csv",
                  "de <nome>_20261229_101010<nome>_20261229_101011.csv"},
             Caso{"sessao de 20261229_101010 e lote_2026122_101010", "sessao de 20261229_101010 e lote_2026122_101010"},
         }) {
        EXPECT_EQ(an::limpar(c.entrada, an::Contexto{}), c.saida) << c.entrada;
    }
}

// An address names a place on a disk or a share as a path does: its folders
// and file never leave; a web address stays as it is.
TEST(Anonimizar, EnderecosDeArquivoPerdemAsPastas)
{
    struct Caso {
        const char* entrada;
        const char* saida;
    };
    for (const Caso c : {
             Caso{"sem acesso a file:///media/quiteria/PEN/x.csv", "sem acesso a file:///<caminho>"},
             Caso{"sem acesso a smb://servidor/lab/quiteria/x.csv agora", "sem acesso a smb://<caminho> agora"},
             Caso{"abrir \"sftp://lab/home/quiteria/a b.csv\": negado", "abrir \"sftp://<caminho>\": negado"},
             Caso{"[nfs://srv/exports/quiteria]", "[nfs://<caminho>]"},
             Caso{"FILE:/media/quiteria/x.csv", "FILE:/<caminho>"},
             Caso{"ver dav+https://nuvem/remote/quiteria/", "ver dav+https://<caminho>"},
             Caso{"baixar https://exemplo.org/releases/v2/a.AppImage",
                  "baixar https://exemplo.org/releases/v2/a.AppImage"},
             Caso{"HTTP://127.0.0.1:8080/rest/v1/x falhou", "HTTP://127.0.0.1:8080/rest/v1/x falhou"},
             Caso{"erro:/tmp/x", "erro:/<caminho>"},
             Caso{"linha 3: /tmp/x", "linha 3: <caminho>"},
             Caso{"razao: a/b", "razao: a/b"},
         }) {
        const std::string limpo = an::limpar(c.entrada, an::Contexto{});
        EXPECT_EQ(limpo, c.saida) << c.entrada;
        EXPECT_EQ(limpo.find("quiteria"), std::string::npos) << limpo;
    }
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
