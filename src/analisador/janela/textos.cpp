/*
 * Looks up a text by key in a table built into the program, picks its language column and fills in
 * the counts. The Portuguese column serves any language code other than "en" and "es".
 */
#include "janela/textos.h"

#include <array>

namespace analisador::janela {

namespace {

struct Texto {
    std::string_view chave;
    std::string_view pt;
    std::string_view en;
    std::string_view es;
};

constexpr std::array TEXTOS{
    // The data-source status line while a load reads its files.
    Texto{"carga.progresso", "Lendo arquivos… {n} de {total}", "Reading files… {n} of {total}",
          "Leyendo archivos… {n} de {total}"},
};

void trocar(std::string& s, std::string_view campo, std::size_t valor)
{
    // The search resumes where the number was put; digits never contain a placeholder, so the loop
    // ends.
    for (auto p = s.find(campo); p != std::string::npos; p = s.find(campo, p))
        s.replace(p, campo.size(), std::to_string(valor));
}

}  // namespace

std::string idioma_do_texto(std::string_view codigo)
{
    return codigo == "en" || codigo == "es" ? std::string(codigo) : std::string("pt");
}

std::string texto(std::string_view chave, std::string_view idioma, std::size_t n, std::size_t total)
{
    for (const auto& t : TEXTOS) {
        if (t.chave != chave)
            continue;
        const std::string_view modelo = idioma == "en" ? t.en : idioma == "es" ? t.es : t.pt;
        // The table is constant, so the filling works on a copy: "carga.progresso" in "en" with 3
        // and 10 gives "Reading files… 3 of 10".
        std::string s(modelo);
        trocar(s, "{n}", n);
        trocar(s, "{total}", total);
        return s;
    }
    return std::string(chave);
}

}  // namespace analisador::janela
