/*
 * Runs the openssl command on first use to make the key and self-signed certificate, then hands
 * out the same two paths for the rest of the process.
 */
#include "servidor_tls.h"

#include "suporte/pasta_temporaria.h"

#include <cstdlib>
#include <stdexcept>

namespace va_teste {

const Certificado& certificado_teste()
{
    static const Certificado c = [] {
        const auto pasta = vt_teste::nova_pasta("tls");
        Certificado r{pasta / "cert.pem", pasta / "chave.pem"};
        const std::string cmd =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1"
            " -addext subjectAltName=IP:127.0.0.1 -keyout '" +
            r.chave.string() + "' -out '" + r.cert.string() + "' >/dev/null 2>&1";
        // Throwing leaves the static uninitialised, so a later call tries again.
        if (std::system(cmd.c_str()) != 0) throw std::runtime_error("openssl could not make the test certificate");
        return r;
    }();
    return c;
}

}  // namespace va_teste
