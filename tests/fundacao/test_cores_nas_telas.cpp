// Screens ask the style module for colours by role: a "#rrggbb" written in a
// screen's code would bypass the names, and, where it means a state, the
// colour-blind palette. Only the style module writes colour values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "suporte/pasta_temporaria.h"

namespace fs = std::filesystem;

namespace {

bool hexa(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool de_nome(char c) { return hexa(c) || (c >= 'g' && c <= 'z') || (c >= 'G' && c <= 'Z') || c == '_'; }

// The "#rrggbb" of `texto` outside its comments, each as "<line>: <literal>".
std::vector<std::string> cores_fora_de_comentarios(const std::string& texto)
{
    std::vector<std::string> achadas;
    enum class Em { codigo, texto, caractere, linha, bloco } em = Em::codigo;
    int linha = 1;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        const char d = i + 1 < texto.size() ? texto[i + 1] : '\0';
        if (c == '\n') ++linha;
        switch (em) {
        case Em::codigo:
            if (c == '/' && d == '/') em = Em::linha, ++i;
            else if (c == '/' && d == '*') em = Em::bloco, ++i;
            else if (c == '"') em = Em::texto;
            else if (c == '\'') em = Em::caractere;
            break;
        case Em::texto:
        case Em::caractere:
            if (c == '\\') ++i;
            else if ((em == Em::texto && c == '"') || (em == Em::caractere && c == '\'') || c == '\n') em = Em::codigo;
            break;
        case Em::linha:
            if (c == '\n') em = Em::codigo;
            break;
        case Em::bloco:
            if (c == '*' && d == '/') em = Em::codigo, ++i;
            break;
        }
        if ((em == Em::codigo || em == Em::texto) && c == '#') {
            std::size_t n = 0;
            while (i + 1 + n < texto.size() && hexa(texto[i + 1 + n])) ++n;
            const bool fim = i + 1 + n >= texto.size() || !de_nome(texto[i + 1 + n]);
            if (n == 6 && fim) achadas.push_back(std::to_string(linha) + ": " + texto.substr(i, 7));
        }
    }
    return achadas;
}

// "<file>:<line>: <literal>" of every colour written in the .h and .cpp
// files under `raiz`, but in the files and folders of `livres` (relative).
std::vector<std::string> cores_escritas(const fs::path& raiz, const std::vector<std::string>& livres)
{
    std::vector<std::string> achadas;
    for (const auto& e : fs::recursive_directory_iterator(raiz)) {
        const std::string ext = e.path().extension().string();
        if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
        const std::string rel = e.path().lexically_relative(raiz).generic_string();
        const bool livre = std::any_of(livres.begin(), livres.end(), [&](const std::string& l) {
            return rel == l || rel.rfind(l + "/", 0) == 0;
        });
        if (livre) continue;
        for (const std::string& a : cores_fora_de_comentarios(vt_teste::ler_arquivo(e.path())))
            achadas.push_back(rel + ":" + a);
    }
    std::sort(achadas.begin(), achadas.end());
    return achadas;
}

// The style module is where colours are named.
const std::vector<std::string> LIVRES{"comum/estilo.h", "comum/estilo_cores.h"};

TEST(CoresNasTelas, SoOModuloDeEstiloEscreveCores)
{
    struct Caso {
        const char* arquivo;
        const char* texto;
        bool recusado;
    };
    const Caso casos[] = {
        {"login/a.cpp", "f(\"#1B365D\");\n", true},
        {"login/b.cpp", "int b;\nauto s = QStringLiteral(\"QLabel{color:#abcdef;}\");\n", true},
        // A comment marker inside a text is text.
        {"mini/c.cpp", "auto u = \"http://x\"; auto c = \"#1b365d\";\n", true},
        {"mini/d.h", "const char* d = 'x' == 'y' ? \"#0A0A0A\" : \"gray10\";\n", true},
        {"editor/e.cpp", "// the navy, \"#1B365D\"\nint e;\n", false},
        {"editor/f.cpp", "/* \"#1B365D\"\n \"#2a4d7a\" */ int f;\n", false},
        // Not colours: a longer word, a preprocessor line, a colour name.
        {"editor/g.cpp", "#define G \"#1B365D12\"\n#include \"g.h\"\nauto g = \"gray17\";\n", false},
        {"comum/estilo.h", "inline constexpr const char* marca = \"#1B365D\";\n", false},
        {"comum/estilo_cores.h", "inline constexpr const char* marca = \"#1B365D\";\n", false},
        // Every other place is refused: another screen, the style module's neighbours, a folder named like it.
        {"experimentos/h.cpp", "f(\"#1B365D\");\n", true},
        {"comum/utils.cpp", "f(\"#1B365D\");\n", true},
        {"comum/estilo.h.orig/i.h", "f(\"#1B365D\");\n", true},
    };
    const fs::path raiz = vt_teste::nova_pasta("cores");
    std::vector<std::string> esperadas;
    for (const Caso& c : casos) {
        fs::create_directories((raiz / c.arquivo).parent_path());
        std::ofstream(raiz / c.arquivo) << c.texto;
        if (c.recusado) {
            const std::string texto = c.texto;
            const std::size_t p = texto.find('#');
            const int linha = static_cast<int>(std::count(texto.begin(), texto.begin() + static_cast<long>(p), '\n')) + 1;
            esperadas.push_back(std::string(c.arquivo) + ":" + std::to_string(linha) + ": " + texto.substr(p, 7));
        }
    }
    std::sort(esperadas.begin(), esperadas.end());
    EXPECT_EQ(cores_escritas(raiz, LIVRES), esperadas);
}

TEST(CoresNasTelas, NenhumaTelaEscreveUmaCor)
{
    // Each one found: give it a role in telas/comum/estilo_cores.h (cor::) and ask for that.
    EXPECT_EQ(cores_escritas(VT_TELAS_FONTES, LIVRES), std::vector<std::string>{});
}

}  // namespace
