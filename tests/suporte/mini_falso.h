#pragma once
// A local stand-in for the Mini site, for tests only, with the backend side
// of the Mini (the procedures get_campus_info, get_mini_campus_overview and
// criar_mini_pesquisa, the table mini_pesquisas) registered on a BackendFalso.
// Listens on 127.0.0.1 (port chosen by the system) and speaks:
//   GET  /health                                   200 (or an injected failure)
//   POST /api/pesquisas/<id>/definir-senha         form senha, chave_painel (must be the study's key)
//   POST /api/pesquisas/<id>/inicializar           form senha (must be the study's password)
//   POST /api/pesquisas/<id>/verificar-senha       form senha -> {"ok": bool}
//   /p/<slug>/painel/...                           header X-Chave-Painel must be the study's key (else 401);
//                                                  experimentos (GET, DELETE <id>) and upload (multipart) too;
//                                                  an unknown slug answers 404
// Paths are matched segment by segment on the raw request target, each
// segment percent-decoded, so a test sees whether a client encoded them.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suporte/backend_falso.h"

namespace vt_teste {

struct PesquisaFalsa {
    std::string id, slug, campus_id, chave_painel;
    std::string senha;  // empty: not set
    bool inicializada = false;
    std::string pub_zk, priv_zk_enc;  // the key texts stored by "chave-zk"
    nlohmann::ordered_json pesquisadores = nlohmann::ordered_json::array();
    nlohmann::ordered_json sequencias = nlohmann::ordered_json::array();
    nlohmann::ordered_json experimentos = nlohmann::ordered_json::array();
    nlohmann::ordered_json participantes = nlohmann::ordered_json::array();
    std::vector<std::pair<std::string, std::string>> resultados;  // file name -> stored bytes
};

// A zip archive in memory holding `entradas` (name, bytes), its names marked
// as UTF-8; with `nomes_crus` the names go in as given, unmarked and unchecked.
std::string zip_na_memoria(const std::vector<std::pair<std::string, std::string>>& entradas, bool nomes_crus = false);

class MiniFalso : public ServidorHttpFalso {
public:
    // Registers the Mini procedures and the table mini_pesquisas on `backend`.
    // `porta` 0: a port chosen by the system; otherwise that port (throws when taken).
    explicit MiniFalso(BackendFalso& backend, int porta = 0);
    ~MiniFalso() override;

    // ---- state ----
    // A campus of the overview (in the order of adding); `extra` holds
    // further block fields (mini_pacotes_extra, mini_limite_sessoes).
    void campus(const std::string& campus_id, const std::string& nome,
                nlohmann::ordered_json extra = nlohmann::ordered_json::object());
    // The machine fingerprint get_campus_info answers for (its campus).
    void maquina(const std::string& fingerprint, const std::string& campus_id);
    // A study created directly (backend row + Mini state). Returns its id.
    std::string criar(const std::string& campus_id, const std::string& slug, const std::string& nome,
                      const std::string& senha = "", nlohmann::ordered_json extra = nlohmann::ordered_json::object());
    PesquisaFalsa pesquisa(const std::string& id) const;  // a copy
    bool existe(const std::string& id) const;
    std::vector<std::string> ids() const;
    // Puts back a study kept from an earlier run (the Mini side only; its
    // backend row is the backend's to keep). Ids given later never repeat it.
    void repor(const PesquisaFalsa& s);
    void alterar(const std::string& id, const std::function<void(PesquisaFalsa&)>& f);

    // ---- recorded requests (and the faults, pedidos(), limpar_pedidos()) ----
    std::size_t contar(const std::string& metodo, const std::string& prefixo) const;

private:
    RespostaFalsa atender(const PedidoGravado& p) override;
    RespostaFalsa painel(const PedidoGravado& p, PesquisaFalsa& s, const std::vector<std::string>& resto);
    nlohmann::ordered_json visao_geral(const std::string& campus_id);

    BackendFalso& backend_;

    mutable std::recursive_mutex mutex_;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> campi_;  // id -> block (without pesquisas)
    std::map<std::string, std::string> maquinas_;                        // fingerprint -> campus
    std::map<std::string, PesquisaFalsa> pesquisas_;
    int proximo_ = 1;
};

}  // namespace vt_teste
