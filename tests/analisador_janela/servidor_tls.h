#pragma once
// Local stand-ins for the download sites and the backend's settings row:
// an HTTPS server on 127.0.0.1 with a certificate made for the test run (its
// own trust anchor), and a plain HTTP one for the refusal paths.

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <httplib.h>

#include "suporte/espera.h"

namespace va_teste {

// Self-signed certificate for 127.0.0.1, made once per process with the
// openssl command; the file serves as the client's CA file.
struct Certificado {
    std::filesystem::path cert;
    std::filesystem::path chave;
};
const Certificado& certificado_teste();

template <class S>
class Rodando {
public:
    template <class... A>
    explicit Rodando(A&&... a) : servidor(std::forward<A>(a)...)
    {
        porta = servidor.bind_to_any_port("127.0.0.1");
        fio = std::thread([this] { servidor.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs: wait for it (a
        // server that could not start never runs).
        if (porta > 0)
            vt_teste::esperar_ate([this] { return servidor.is_running(); }, vt_teste::ESPERA_MAXIMA,
                                  std::chrono::milliseconds(1));
    }
    ~Rodando()
    {
        servidor.stop();
        fio.join();
    }
    S servidor;
    int porta = 0;
    std::thread fio;
};

class ServidorTls : public Rodando<httplib::SSLServer> {
public:
    ServidorTls() : Rodando(certificado_teste().cert.c_str(), certificado_teste().chave.c_str()) {}
    std::string url(const std::string& caminho) const { return "https://127.0.0.1:" + std::to_string(porta) + caminho; }
};

class ServidorHttp : public Rodando<httplib::Server> {
public:
    std::string url(const std::string& caminho) const { return "http://127.0.0.1:" + std::to_string(porta) + caminho; }
};

}  // namespace va_teste
