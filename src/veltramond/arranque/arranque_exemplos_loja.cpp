// Binds the example import to the experiment store of this build.
#include "base/_base.h"
#include "arranque/arranque_exemplos.h"

#include "dados/gerenciador.h"

namespace veltramond::arranque {

std::filesystem::path pasta_figuras_padrao() { return dados::gerenciador::PASTA_FIGURAS(); }

// The lambdas capture nothing and only forward to the gerenciador functions, so the returned
// struct can be copied and kept after this call.
LojaExemplos loja_padrao()
{
    LojaExemplos l;
    namespace g = dados::gerenciador;
    l.listar = [](const std::string& amb) { return g::listar(amb); };
    l.ler_vltmd = [](const std::filesystem::path& p) { return g::ler_vltmd(p); };
    // The empty id of the LojaExemplos interface becomes nullopt here; other ids go through
    // unchanged.
    l.importar = [](const std::filesystem::path& p, const std::string& amb, const std::string& id) {
        return g::importar(p, amb, id.empty() ? std::nullopt : std::optional<std::string>(id));
    };
    l.set_travado = [](const std::string& amb, const std::string& id, bool v) { g::set_travado(amb, id, v); };
    return l;
}

}  // namespace veltramond::arranque
