#pragma once
// The life cycle of the institution key K1: its state, creation and code
// change, the hand-over of K1 between machines (enrolment) and the silent
// set-up. The key file, the container and the primitives are in cripto/cripto.h.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "cripto/cripto.h"
#include "instituicao/backend.h"

namespace veltramond::instituicao::cripto {

// ---- K1 state, creation and code change ----

// "ok", "precisa_codigo", "precisa_criar" or "indisponivel".
std::string estado_k1(const std::string& grupo);
// Whether a new K1 may be drawn: only when this machine has none and the
// backend confirmed that the group has no backup (or no backend is
// configured). Silence is not absence: a second K1 that the other machines
// never get would split the institution's data.
bool _criacao_permitida(bool tem_k1_local, const instituicao::backend::ConsultaBlob& consulta);
// As estado_k1, but "sem_resposta" where estado_k1 would say "precisa_criar"
// without the backend's confirmation. Screens that offer creation use this.
std::string estado_k1_confirmado(const std::string& grupo);

class RotacaoK1 {
public:
    RotacaoK1(std::string grupo, std::string rc, std::string k1, std::string blob, std::string k1_hash, bool k1_nova,
              std::optional<bool> ja_havia_blob);
    RotacaoK1(const RotacaoK1&) = default;
    RotacaoK1& operator=(const RotacaoK1&) = default;
    ~RotacaoK1();

    std::string rc;
    bool k1_nova = false;
    std::optional<bool> ja_havia_blob;  // true, or nullopt: never false

    // The typed text is the same code as rc (separators, blanks, case ignored).
    bool conferir(std::string_view digitado) const;
    // Whether `k1` is this rotation's key (compared by hash, in constant time).
    bool chave_igual(std::string_view k1) const;
    // "<RotacaoK1 grupo='...' k1_nova=True>": never the code, K1, blob or hash.
    std::string texto() const;

private:
    friend std::string comitar_k1(const RotacaoK1& rot);
    std::string _grupo;
    std::string _k1;
    std::string _blob;
    std::string _k1_hash;
};

// nullopt also when this machine has no K1 and the backend, configured, either
// holds a backup (the key must be restored, not replaced) or could not be
// asked: a second K1 that the other machines never get would split the
// institution's data.
std::optional<RotacaoK1> preparar_k1(const std::string& grupo);
// "ok", "erro_local" or "erro_rede".
std::string comitar_k1(const RotacaoK1& rot);
std::optional<std::string> criar_k1(const std::string& grupo);
// A different key already on this machine is kept aside (see
// salvar_k1_guardando_anterior); its new path goes to *anterior when given.
bool aplicar_codigo(const std::string& grupo, std::string_view rc, std::filesystem::path* anterior = nullptr);
void _notificar_codigo_gerado(std::optional<bool> houve_anterior);

// ---- machine enrolment (hand-over of K1) ----

struct ParChaves {
    std::string privada;  // raw 32 bytes
    std::string publica;  // raw 32 bytes
};

std::filesystem::path _caminho_priv_matricula();
std::optional<ParChaves> _par_matricula();
std::optional<std::string> k1_hash_local();
// Decoded JSON answer; nullopt on any failure or JSON null.
std::optional<nlohmann::json> _rpc(const std::string& nome, const nlohmann::ordered_json& body, int timeout = 12);
std::optional<nlohmann::json> solicitar_matricula(const std::string& grupo, const std::string& fingerprint,
                                                  const std::string& machine_id, const std::string& hostname);
bool buscar_k1_selada(const std::string& grupo, const std::string& machine_id, bool ja_esperava = false);
void _reportar_k1_ok(const std::string& grupo);
std::optional<nlohmann::json> listar_solicitacoes(const std::string& grupo);
// With `so_pubs`, only the requests whose "pub" (as listed) is in it are served:
// the machines someone looked at and confirmed.
int atender_matriculas(const std::string& grupo, bool so_com_janela = true,
                       const std::vector<std::string>* so_pubs = nullptr);
void atender_em_background(const std::string& grupo, int intervalo = 30);
bool _atendendo();
std::optional<nlohmann::json> abrir_janela_matricula(const std::string& grupo, double horas,
                                                     const std::string& aberta_por);
bool fechar_janela_matricula(const std::string& grupo);

// ---- silent set-up ----

std::string setup_k1_silencioso(const std::string& grupo, const std::string& fingerprint = {});
void _aguardar_k1_em_background(const std::string& grupo, const std::string& machine_id, int tentativas = 30,
                                int intervalo = 20);
bool _aguardando_k1();

// The pause of the waiting loops (seconds). Tests replace it so no test sleeps.
void _definir_pausa_para_testes(std::function<void(int segundos)> pausa);
// Tests only: wait until the background loops started by this module ended.
// False when that did not happen within `limite`.
bool _aguardar_threads_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

}  // namespace veltramond::instituicao::cripto
