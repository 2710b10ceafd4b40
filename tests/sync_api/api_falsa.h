#pragma once
// A local stand-in of the service host's sync API for tests: listens on
// 127.0.0.1 (port chosen by the system), records every request, answers
// "/sessao" with a token, and answers every other route from a queue of
// scripted replies (then the route's default reply, then 200 {}).

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace vt_teste {

// One part of a multipart form as the stand-in's own parser read it.
struct ParteApi {
    std::string nome, arquivo, tipo, conteudo;
};

struct PedidoApi {
    std::string metodo;
    std::string rota;      // below the API base, with its leading "/", as sent (not decoded)
    std::string consulta;  // raw query string as sent
    std::map<std::string, std::string> cabecalhos;  // names in lower case
    std::string corpo;     // empty for a multipart form: see partes
    std::map<std::string, ParteApi> partes;  // by field name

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
    ApiFalsa();
    ~ApiFalsa();
    ApiFalsa(const ApiFalsa&) = delete;
    ApiFalsa& operator=(const ApiFalsa&) = delete;

    // "http://127.0.0.1:<port>/api/sync/v1"
    std::string base() const;

    // Replies to "/sessao" (default: {"token": token_com({"exp": 4e9}), "grupo": "G1", "campus_id": "C1"}).
    void sessao(RespostaApi r);
    void enfileirar(const std::string& rota, RespostaApi r);
    void padrao(const std::string& rota, RespostaApi r);

    std::vector<PedidoApi> pedidos() const;
    std::vector<PedidoApi> pedidos_em(const std::string& rota) const;
    std::size_t contar(const std::string& rota) const;
    void limpar();

private:
    RespostaApi atender(const PedidoApi& p);

    std::unique_ptr<httplib::Server> srv_;
    std::thread thread_;
    int porta_ = 0;
    mutable std::mutex mutex_;
    std::vector<PedidoApi> pedidos_;
    std::map<std::string, std::deque<RespostaApi>> filas_;
    std::map<std::string, RespostaApi> padroes_;
};

}  // namespace vt_teste
