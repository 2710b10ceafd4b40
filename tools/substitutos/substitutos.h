#pragma once
// The stand-in services of the tests, set up as one institution for a person
// (or a test) to point the program at: the backend with every table and
// procedure the program calls, the Mini, the sync API and the mail relay, all
// on 127.0.0.1. See main.cpp for the program around it.

#include <filesystem>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <string>

#include "suporte/backend_falso.h"
#include "suporte/mini_falso.h"
#include "suporte/relay_falso.h"
#include "sync_api/api_falsa.h"

namespace substitutos {

struct Opcoes {
    std::filesystem::path pasta;  // where the configuration and the saved state go
    int porta_backend = 0, porta_mini = 0, porta_api = 0, porta_relay = 0;  // 0: chosen by the system
    std::string instituicao = "Universidade Exemplo";
    std::string campus_nome = "Campus Central";
    std::string senha_staff;  // empty: no staff password on the backend
    std::string senha_responsavel = "responsavel123";
};

// What comando() answers for "sair".
inline constexpr const char* SAIR = "\x01sair";

// The key the stand-in expects in "apikey"; any text works, it only has to be set.
inline constexpr const char* CHAVE_PUBLICA = "chave-local-substitutos";
inline constexpr const char* PLANO_ID = "plano-local";
inline constexpr const char* CAMPUS_ID = "1";

class Substitutos {
public:
    explicit Substitutos(Opcoes o);
    ~Substitutos();

    // The public half of the key the offered update images are signed with
    // (base64 of the 32 raw bytes), as chave_publica_atualizacao wants it.
    std::string chave_publica_atualizacao() const;
    // Offers `versao` in the version row and serves its Linux image (a small
    // script) and the image's Ed25519 signature below the backend's address,
    // where site_releases points.
    void oferecer_versao(const std::string& versao);

    // Lines of veltramond.ini that point the program at these stand-ins.
    std::string linhas_ini() const;
    // The membership record (vinculo.json) of a machine of the institution.
    std::string vinculo_json() const;
    // Writes veltramond.ini and vinculo.json into the folder.
    void escrever_configuracao() const;
    // Addresses, the two files above and where they went, as printed at start.
    std::string resumo() const;

    // One command line; the text to print (SAIR for "sair").
    std::string comando(const std::string& linha);

    // The backend's rows and stored objects and the Mini's studies, to and
    // from the folder.
    void salvar() const;
    void carregar();

    // What the Mini's server does when a participant finishes a study:
    // a result file sealed for the study's public key. The study by slug or
    // id; the text to print.
    std::string selar_resultado(const std::string& estudo, const std::string& participante);

    // Told what the services would have sent by e-mail (the password
    // recovery code); by default nothing is told.
    std::function<void(const std::string&)> avisar;

    vt_teste::BackendFalso& backend() { return *backend_; }
    vt_teste::MiniFalso& mini() { return *mini_; }
    vt_teste::ApiFalsa& api() { return *api_; }
    vt_teste::RelayFalso& relay() { return *relay_; }
    const Opcoes& opcoes() const { return o_; }

private:
    void preparar();
    void preparar_historico();
    void preparar_recuperacao();
    std::string falhar(const std::string& alvo, const std::string& tipo, int status);

    Opcoes o_;
    std::unique_ptr<vt_teste::BackendFalso> backend_;
    std::unique_ptr<vt_teste::MiniFalso> mini_;
    std::unique_ptr<vt_teste::ApiFalsa> api_;
    std::unique_ptr<vt_teste::RelayFalso> relay_;
    std::shared_ptr<vt_teste::InstituicaoFalsa> k1_;
    std::shared_ptr<vt_teste::PlanoFalso> plano_;
    std::string chave_privada_;  // 32 raw bytes of the Ed25519 signing key, kept in the folder
    std::mutex mutex_codigo_;
    std::string codigo_;  // the last recovery code sent, and for which target
    std::string alvo_codigo_;
};

// SHA-256 of a text, lower-case hex (the form of the program's password hashes).
std::string sha256_hex(const std::string& texto);
std::string base64(const std::string& bytes);
// The bytes of a base64 text; nullopt when it is not base64.
std::optional<std::string> de_base64(const std::string& texto);
// X25519 sealing as the Mini's server does it (magic "VTRM", type 0x02,
// ephemeral public key, nonce, AES-256-GCM under HKDF-SHA256).
std::string selar_para(const std::string& dados, const std::string& pub);

}  // namespace substitutos
