// The analysis window asks its own style module for every colour by role: a
// colour written in any other file of the window's code would bypass the
// names, and the next change of a role would miss it.
#include <gtest/gtest.h>

#include "suporte/cores_escritas.h"
#include "suporte/pasta_temporaria.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::vector<std::string> LIVRES{"estilo.h", "estilo.cpp"};

TEST(CoresNaJanela, SoOModuloDeEstiloEscreveCores)
{
    // `achados`: what is refused, "<line>: <what>" each, in the file's order.
    struct Caso {
        const char* arquivo;
        const char* texto;
        std::vector<std::string> achados;
    };
    const Caso casos[] = {
        // Each kind of colour the window's code has written.
        {"a.cpp",
         "novo_quadro(this, QStringLiteral(\"#2a2a2a\"));\nf(QStringLiteral(\"gray17\"));\n",
         {"1: #2a2a2a", "2: \"gray17\""}},
        {"b.cpp",
         "s(QStringLiteral(\"QLabel { color: #B5894A; }\"));\n"
         "s(\"QWidget { background-color: white; border: 1px solid gray40; }\");\n",
         {"1: #B5894A", "2: background-color:white", "2: border:gray40"}},
        {"c.cpp",
         "const QColor cor(0xDC, 0xE4, 0xEE);\nimg.fill(Qt::white); auto r = qRgb(1, 2, 3);\n"
         "p.setPen(QColor(38, 38, 38)); QColor c{0, 0, 0};\n",
         {"1: QColor(0xDC", "2: Qt::white", "2: qRgb(1", "3: QColor(38", "3: QColor(0"}},
        // Not colours: comments, transparency, a role, a colour of variables, words in messages.
        {"d.cpp",
         "// \"#1B365D\" gray30 QColor(1, 2, 3)\n/* Qt::black \"white\" */ pm.fill(Qt::transparent);\n"
         "novo_quadro(p, COR_FUNDO_PAINEL); QColor c(r, g, b); f(\"gray list\", \"black box\", \"QColor(1)\");\n",
         {}},
        // The style module is where colours are written; a file named like it elsewhere is not it.
        {"estilo.h", "inline const QString COR = QStringLiteral(\"#1B365D\"); QColor(0, 0, 0);\n", {}},
        {"estilo.cpp", "f(\"gray41\", Qt::white);\n", {}},
        {"graficos/estilo.h.orig", "f(\"#1B365D\");\n", {}},  // neither .h nor .cpp
        {"caixas/estilo.h", "f(\"#1B365D\");\n", {"1: #1B365D"}},
    };
    const fs::path raiz = vt_teste::nova_pasta("cores_janela");
    std::vector<std::string> esperadas;
    for (const Caso& c : casos) {
        fs::create_directories((raiz / c.arquivo).parent_path());
        std::ofstream(raiz / c.arquivo) << c.texto;
        for (const std::string& a : c.achados) esperadas.push_back(std::string(c.arquivo) + ":" + a);
    }
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(vt_teste::cores_escritas(raiz, LIVRES), esperadas);
}

TEST(CoresNaJanela, NenhumArquivoDaJanelaEscreveUmaCor)
{
    // Each one found: give it a role in janela/estilo.h and use that.
    ASSERT_TRUE(fs::is_regular_file(fs::path(VA_JANELA_FONTES) / "estilo.h"));
    EXPECT_EQ(vt_teste::cores_escritas(VA_JANELA_FONTES, LIVRES), std::vector<std::string>{});
}

}  // namespace
