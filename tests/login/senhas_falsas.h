/*
 * Puts two password checks and two password changes on a fake backend, all four working on one
 * shared map of hashes. A request's JSON supplies the campus or institution, which becomes a
 * prefixed key, and the profile. The registered lambdas hold the map through a shared_ptr, and the
 * test gets the same pointer back to seed or read hashes. The map has its own lock, because
 * requests and the test may touch it from different threads.
 */
#pragma once
// The backend's side of staff passwords, in memory, over the stand-in
// backend: one hash per (campus or institution, profile). The procedures
// answer only true or false, as the real ones do.

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "suporte/backend_falso.h"

namespace vt_teste {

struct SenhasFalsas {
    std::mutex mutex;
    // ("campus:<id>" or "inst:<name>", perfil) -> hash
    std::map<std::pair<std::string, std::string>, std::string> hashes;

    void definir(const std::string& escopo, const std::string& perfil, const std::string& hash)
    {
        std::lock_guard trava(mutex);
        hashes[{escopo, perfil}] = hash;
    }
    std::string hash(const std::string& escopo, const std::string& perfil)
    {
        std::lock_guard trava(mutex);
        const auto it = hashes.find({escopo, perfil});
        return it == hashes.end() ? std::string() : it->second;
    }
};

// A missing key and a value that is not a string both read as empty: a numeric p_campus_id of 7
// gives the key "campus:".
inline std::string texto_json(const nlohmann::ordered_json& c, const char* chave)
{
    return c.contains(chave) && c[chave].is_string() ? c[chave].get<std::string>() : std::string();
}

inline std::shared_ptr<SenhasFalsas> procedimentos_senhas(BackendFalso& b)
{
    auto s = std::make_shared<SenhasFalsas>();
    auto verificar = [s](const std::string& escopo, const nlohmann::ordered_json& c) {
        const std::string h = s->hash(escopo, texto_json(c, "p_perfil"));
        // The empty test matters: an unknown profile has an empty hash, which would otherwise
        // equal a missing p_hash_tentativa.
        return nlohmann::ordered_json(!h.empty() && h == texto_json(c, "p_hash_tentativa"));
    };
    auto alterar = [s](const std::string& escopo, const nlohmann::ordered_json& c) {
        const std::string perfil = texto_json(c, "p_perfil");
        // A mismatch returns before definir, so a refused change leaves the stored hash as it was.
        if (s->hash(escopo, perfil) != texto_json(c, "p_hash_atual")) return nlohmann::ordered_json(false);
        s->definir(escopo, perfil, texto_json(c, "p_hash_novo"));
        return nlohmann::ordered_json(true);
    };
    b.rpc("verificar_senha_campus", [verificar](const nlohmann::ordered_json& c) {
        return verificar("campus:" + texto_json(c, "p_campus_id"), c);
    });
    b.rpc("verificar_senha_inst", [verificar](const nlohmann::ordered_json& c) {
        return verificar("inst:" + texto_json(c, "p_instituicao"), c);
    });
    b.rpc("alterar_senha_campus",
          [alterar](const nlohmann::ordered_json& c) { return alterar("campus:" + texto_json(c, "p_campus_id"), c); });
    b.rpc("alterar_senha_inst",
          [alterar](const nlohmann::ordered_json& c) { return alterar("inst:" + texto_json(c, "p_instituicao"), c); });
    return s;
}

}  // namespace vt_teste
