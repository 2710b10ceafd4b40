#pragma once
// What the stand-in HTTP services share, for tests only: a server on
// 127.0.0.1 (port chosen by the system, or a given one) in a thread of its
// own, and on top of it a service that records every request, answers the
// failures a test asks for (an HTTP error, garbage, no answer at all, or a
// late answer) and hands the rest to the service.

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace vt_teste {

struct PedidoGravado {
    std::string metodo;
    std::string caminho;                                 // without the query
    std::string consulta;                                // raw query string (after "?"), percent-encoded as sent
    std::multimap<std::string, std::string> parametros;  // decoded query parameters
    std::map<std::string, std::string> cabecalhos;       // names in lower case
    std::string corpo;

    // Header value ("" when absent); the name in any case.
    std::string cabecalho(std::string_view nome) const;
    bool tem_cabecalho(std::string_view nome) const;
    // The body as JSON (discarded value when it is not JSON).
    nlohmann::ordered_json json() const;
};

struct RespostaFalsa {
    int status = 200;
    std::string corpo;
    std::string tipo = "application/json";
    std::map<std::string, std::string> cabecalhos;  // further headers of the answer (a redirect's Location)

    static RespostaFalsa json(const nlohmann::ordered_json& valor, int status = 200);
    static RespostaFalsa texto(std::string corpo, int status = 200, std::string tipo = "text/plain");
};

enum class Falha {
    nenhuma,
    erro_http,    // the status given to falhar(), empty JSON object as body
    lixo,         // 200 with a body that is not JSON
    sem_resposta  // holds the request until the server stops (the client times out)
};

// An httplib server, its routes already set, listening on 127.0.0.1 from
// construction to destruction. The server must outlive it.
class EscutaLocal {
public:
    // `porta` 0: a port chosen by the system; otherwise that port. Throws,
    // naming `quem`, when the port cannot be taken.
    EscutaLocal(httplib::Server& srv, int porta, const std::string& quem);
    ~EscutaLocal() { parar(); }
    EscutaLocal(const EscutaLocal&) = delete;
    EscutaLocal& operator=(const EscutaLocal&) = delete;

    // Ends the server and its thread (again: nothing).
    void parar();
    int porta() const { return porta_; }
    // "http://127.0.0.1:<port>", no trailing "/".
    std::string url() const { return "http://127.0.0.1:" + std::to_string(porta_); }

private:
    httplib::Server& srv_;
    std::thread thread_;
    int porta_ = 0;
};

// The base of a stand-in service. The service's constructor calls escutar()
// last and its destructor calls parar() first, so no request meets its state
// half built or gone.
class ServidorHttpFalso {
public:
    ServidorHttpFalso(const ServidorHttpFalso&) = delete;
    ServidorHttpFalso& operator=(const ServidorHttpFalso&) = delete;

    std::string url() const { return escuta_ ? escuta_->url() : std::string(); }
    int porta() const { return escuta_ ? escuta_->porta() : 0; }

    // ---- faults ----
    // Every request whose path begins with `prefixo` ("" = all) fails this way,
    // `vezes` times (-1: until restaurar()).
    void falhar(const std::string& prefixo, Falha falha, int status = 500, int vezes = -1);
    // Every answer, failures included, is held this long before it goes out
    // (0: at once). restaurar() lifts it too.
    void atrasar(std::chrono::milliseconds atraso);
    void restaurar();

    // ---- recorded requests ----
    std::vector<PedidoGravado> pedidos() const;
    void limpar_pedidos();

protected:
    // `nome` names the service in errors; `lixo` is its answer for Falha::lixo.
    // With `caminho_cru` a request's path is recorded as sent (percent-encoded),
    // otherwise decoded.
    ServidorHttpFalso(std::string nome, RespostaFalsa lixo, bool caminho_cru);
    virtual ~ServidorHttpFalso();

    void escutar(int porta);
    void parar();

    // The service's answer to a request that no fault took.
    virtual RespostaFalsa atender(const PedidoGravado& p) = 0;

private:
    struct Regra {
        std::string prefixo;
        Falha falha;
        int status;
        int vezes;
    };
    // The fault that takes `p`, if any (it is recorded either way).
    bool falha_para(const PedidoGravado& p, RespostaFalsa& resposta, bool& segurar);

    std::string nome_;
    RespostaFalsa lixo_;
    bool caminho_cru_;
    std::unique_ptr<httplib::Server> srv_;
    std::unique_ptr<EscutaLocal> escuta_;

    mutable std::mutex trava_http_;
    std::condition_variable soltar_;
    bool parando_ = false;
    std::vector<Regra> regras_;
    std::chrono::milliseconds atraso_{0};
    std::vector<PedidoGravado> pedidos_;
};

}  // namespace vt_teste
