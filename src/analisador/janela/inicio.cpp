#include "janela/inicio.h"

#include "janela/registro.h"

#include <cstdlib>

namespace analisador::janela {

namespace {

std::string variavel(const char* nome)
{
    const char* v = std::getenv(nome);
    return v ? std::string(v) : std::string();
}

}  // namespace

EntradasIniciais ler_entradas_iniciais()
{
    EntradasIniciais e;
    e.pasta_csv = variavel("VELTRAMOND_CSV");
    if (e.pasta_csv.empty())
        e.pasta_csv = ler_valor_registro("PastaCSV");
    e.perfil = variavel("VELTRAMOND_DALTONISMO");
    if (e.perfil.empty())
        e.perfil = ler_valor_registro("Daltonismo");
    if (e.perfil.empty())
        e.perfil = "padrao";
    return e;
}

}  // namespace analisador::janela
