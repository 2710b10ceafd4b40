#pragma once
// A local stand-in of the service host's sync API for tests: listens on
// 127.0.0.1 (port chosen by the system) and records every request. Like the
// real service it gives a token on "/sessao" only to a registered
// fingerprint/machine pair (403 otherwise), with that machine's group and
// campus, and answers 401 to any other route (but "/saude") that does not
// carry a token it issued. Every route can be scripted: a queue of replies,
// then the route's default reply, then 200 {}.

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suporte/servidor_http_falso.h"

namespace vt_teste {

// One part of a multipart form as the stand-in's own parser read it.
struct ParteApi {
    std::string nome, arquivo, tipo, conteudo;
};

struct PedidoApi {
    std::string metodo;
    std::string rota;                               // below the API base, with its leading "/", as sent (not decoded)
    std::string consulta;                           // raw query string as sent
    std::map<std::string, std::string> cabecalhos;  // names in lower case
    std::string corpo;                              // empty for a multipart form: see partes
    std::map<std::string, ParteApi> partes;         // by field name

    std::string cabecalho(const std::string& nome) const;
    bool tem(const std::string& nome) const;
};

struct RespostaApi {
    int status = 200;
    std::string corpo = "{}";
    std::string tipo = "application/json";

    static RespostaApi json(const nlohmann::ordered_json& v, int status = 200);
    static RespostaApi detalhe(int status, const std::string& texto);
};

// A token whose payload is `payload`, in three base64url segments.
std::string token_com(const nlohmann::ordered_json& payload);

class ApiFalsa {
public:
    // `porta` 0: a port chosen by the system; otherwise that port (throws when taken).
    explicit ApiFalsa(int porta = 0);
    ~ApiFalsa();
    ApiFalsa(const ApiFalsa&) = delete;
    ApiFalsa& operator=(const ApiFalsa&) = delete;

    // "http://127.0.0.1:<port>/api/sync/v1"
    std::string base() const;

    // Machines the service knows. At start: fingerprint "fp-1" and machine
    // "mid-1" in group "G1", campus "C1". Registering a pair again moves it.
    void registrar_maquina(const std::string& grupo, const std::string& fingerprint, const std::string& machine_id,
                           const std::string& campus_id = {});
    void esquecer_maquinas();
    // A fixed reply to "/sessao" in place of the registry (for tests of how
    // the client reads odd replies); a token in it is accepted afterwards.
    void sessao(RespostaApi r);
    void enfileirar(const std::string& rota, RespostaApi r);
    void padrao(const std::string& rota, RespostaApi r);

    std::vector<PedidoApi> pedidos() const;
    std::vector<PedidoApi> pedidos_em(const std::string& rota) const;
    std::size_t contar(const std::string& rota) const;
    void limpar();

private:
    struct Maquina {
        std::string grupo, fingerprint, machine_id, campus_id;
    };
    RespostaApi atender(const PedidoApi& p);
    RespostaApi sessao_pelo_registro(const PedidoApi& p);

    std::unique_ptr<httplib::Server> srv_;
    std::unique_ptr<EscutaLocal> escuta_;
    mutable std::mutex mutex_;
    std::vector<PedidoApi> pedidos_;
    std::map<std::string, std::deque<RespostaApi>> filas_;
    std::map<std::string, RespostaApi> padroes_;
    std::vector<Maquina> maquinas_;
    std::set<std::string> tokens_;  // issued so far
    int emitidos_ = 0;
};

}  // namespace vt_teste
