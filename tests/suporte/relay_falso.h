#pragma once
// A local stand-in for the service host's mail relay, for tests only.
// Listens on 127.0.0.1 (port chosen by the system) at /api/email/enviar,
// takes {"para", "fingerprint", "mensagem_b64"}, checks that the decoded
// message is well-formed MIME and keeps what it received.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "suporte/servidor_http_falso.h"

namespace vt_teste {

struct AnexoRecebido {
    std::string nome;      // decoded file name
    std::string tipo;      // media type
    std::string conteudo;  // decoded bytes
};

struct MensagemRecebida {
    std::string para;                           // the request's "para"
    std::string fingerprint;                    // the request's "fingerprint"
    std::string content_type;                   // the request's Content-Type header
    std::string bruto;                          // the MIME bytes
    std::vector<std::string> nomes_cabecalhos;  // top-level header names, in order
    std::string assunto;                        // decoded Subject
    std::string de;                             // From, as written
    std::string destinatario;                   // To, as written
    std::string texto;                          // decoded text/plain part
    std::vector<AnexoRecebido> anexos;
    std::vector<std::string> problemas;  // empty when the message is well-formed
    bool valida() const { return problemas.empty(); }
};

class RelayFalso {
public:
    // `porta` 0: a port chosen by the system; otherwise that port (throws when taken).
    explicit RelayFalso(int porta = 0);
    ~RelayFalso();
    RelayFalso(const RelayFalso&) = delete;
    RelayFalso& operator=(const RelayFalso&) = delete;

    // Full endpoint URL ("http://127.0.0.1:<port>/api/email/enviar").
    std::string endpoint() const;

    // How the relay answers from now on (default: 200 {"ok": true}).
    void responder(int status, std::string corpo);

    std::vector<MensagemRecebida> recebidas() const;

    // Parses and checks one MIME message (also usable on its own).
    static MensagemRecebida analisar(const std::string& mime);

private:
    std::unique_ptr<httplib::Server> srv_;
    std::unique_ptr<EscutaLocal> escuta_;
    mutable std::mutex mutex_;
    int status_ = 200;
    std::string corpo_ = R"({"ok": true})";
    std::vector<MensagemRecebida> recebidas_;
};

}  // namespace vt_teste
