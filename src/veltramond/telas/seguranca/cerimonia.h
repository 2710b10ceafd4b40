#pragma once
// The decisions behind the institution-key card, without widgets: how each
// key state is painted, who must be asked before an institutional key
// action, the pause after wrong passwords or codes, the machines waiting for
// the key, and the key writes of the card, one at a time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cripto/cripto.h"
#include "instituicao/chave_k1.h"

namespace veltramond::telas::seguranca {

// The group under which K1 is kept: the membership record's "instituicao",
// else its "fingerprint", else "" (a record that is not an object is empty).
std::string grupo_do_vinculo(const nlohmann::ordered_json& vinculo);

// How the card paints a key state (from estado_k1_confirmado).
struct PinturaK1 {
    std::string texto;        // status text key
    std::string papel;        // colour role
    std::string botao_gerar;  // text key of the generate button
    bool gerar_ativo = true;
    bool janela_ativa = false;
    bool vigiar = true;  // arm the key watcher after painting
};
PinturaK1 pintura_k1(const std::string& estado);

// The Responsible Professor lookup: registered, confirmed absent (no
// institution account, a cached confirmation of at most 30 days, or the
// backend's), or no answer. Only `ausente` skips the password gate.
enum class Responsavel { presente, ausente, sem_resposta };
Responsavel consultar_responsavel();

// The local closing time of an enrolment window, "dd/mm às HH:MM"; the
// first 16 characters (T as a blank) when the text is not a time.
std::string _hora_local_janela(const std::optional<std::string>& iso);

// Pause after repeated failures of a secret (password or recovery code):
// the first LIVRES failures cost nothing, then each one doubles the wait,
// from BASE_MS up to TETO_MS. A success clears the count. Shared by every
// dialog of the program, so closing and reopening a dialog does not reset it.
class Tentativas {
public:
    static constexpr int LIVRES = 3;
    static constexpr long long BASE_MS = 5000;
    static constexpr long long TETO_MS = 300000;

    // A dialog's try of the secret. It is refused while another try of the
    // same secret runs, from whichever dialog (the pause would mean nothing
    // if tries ran side by side), and while the pause lasts. A taken try
    // is ended by terminar() with its outcome, whatever became of the dialog.
    struct Vez {
        bool tomada = false;
        long long espera_ms = 0;  // refused for the pause: what is left of it
    };
    Vez comecar();
    void terminar(bool certa);

    // Milliseconds still to wait before the next try is taken; 0 when free.
    long long espera_ms() const;
    void falhou();
    void acertou();
    int falhas() const;

    // Tests: the clock in milliseconds (nullptr: the steady clock).
    static void _definir_relogio_para_testes(std::function<long long()> agora);

private:
    long long espera_travada() const;
    void contar_travada(bool certa);

    mutable std::mutex mutex_;
    int falhas_ = 0;
    long long ultima_ = 0;
    bool em_curso_ = false;
};
Tentativas& tentativas_senha();
Tentativas& tentativas_codigo();
// A pause in whole seconds for its message, rounded up: 1 ms left reads 1 s.
long long segundos_de_espera(long long ms);

// A machine waiting for the key, as the backend lists it. `impressao` is
// derived here from the public key the envelope would be sealed to, so it
// can be compared with the one the waiting machine shows on its own card.
struct Pendente {
    std::string machine_id;
    std::string hostname;
    std::string fingerprint;
    std::string pub;
    std::string impressao;
};
// nullopt when the list cannot be had (no K1, empty group, no answer).
std::optional<std::vector<Pendente>> listar_pendentes(const std::string& grupo);
// "ABCD-EF01-2345-6789" from the first 8 bytes of SHA-256 of the raw public
// key; "" when the text is not a 32-byte key in base64.
std::string impressao_chave(std::string_view pub_b64);
// The same for this machine's enrolment key ("" when it cannot be had).
std::string impressao_desta_maquina();

// The card's writes of K1, one at a time within the program, so a retried
// commit and a code entry never interleave their disk and backend steps.
std::string comitar(const instituicao::cripto::RotacaoK1& rot);
bool aplicar_codigo(const std::string& grupo, std::string_view rc, std::filesystem::path* anterior);

}  // namespace veltramond::telas::seguranca
