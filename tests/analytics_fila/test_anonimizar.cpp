// Scrubbing of texts that leave the machine: paths and personal names.
#include <gtest/gtest.h>

#include "analytics/anonimizar.h"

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

}  // namespace
