// Binds the example import to the experiment store of this build.
#include "_base.h"
#include "arranque_exemplos.h"

#ifdef VT_COM_VT_EXPERIMENTOS
#include "dados/gerenciador.h"
#endif

namespace veltramond::arranque {

std::filesystem::path pasta_figuras_padrao()
{
#ifdef VT_COM_VT_EXPERIMENTOS
    return dados::gerenciador::PASTA_FIGURAS();
#else
    return base::PASTA_DADOS() / "figuras";
#endif
}

LojaExemplos loja_padrao()
{
    LojaExemplos l;
#ifdef VT_COM_VT_EXPERIMENTOS
    namespace g = dados::gerenciador;
    l.listar = [](const std::string& amb) { return g::listar(amb); };
    l.ler_vltmd = [](const std::filesystem::path& p) { return g::ler_vltmd(p); };
    l.importar = [](const std::filesystem::path& p, const std::string& amb, const std::string& id) {
        return g::importar(p, amb, id.empty() ? std::nullopt : std::optional<std::string>(id));
    };
    l.set_travado = [](const std::string& amb, const std::string& id, bool v) { g::set_travado(amb, id, v); };
#else
    // Without the experiment store the examples cannot be installed; the
    // pictures still are, and the archives are tried again next time.
    l.listar = [](const std::string&) { return nlohmann::ordered_json::array(); };
    l.ler_vltmd = [](const std::filesystem::path&) -> nlohmann::ordered_json {
        throw std::runtime_error("sem armazenamento de experimentos");
    };
    l.importar = [](const std::filesystem::path&, const std::string&, const std::string&) -> nlohmann::ordered_json {
        throw std::runtime_error("sem armazenamento de experimentos");
    };
    l.set_travado = [](const std::string&, const std::string&, bool) {};
#endif
    return l;
}

}  // namespace veltramond::arranque
