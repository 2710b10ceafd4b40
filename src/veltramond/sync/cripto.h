#pragma once
// The institution key K1 and everything built on it: the key file, the K1
// container (type 0x01), blind indexes, recovery codes, the K1 backup blob on
// the backend, the K1 state and code change, the hand-over of K1 between
// machines (enrolment) and the silent set-up.
//
// Bytes travel in std::string (any byte value, size() is the length).
// Nothing here shows a message; ordinary failures come back as values.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "sync/http.h"

namespace veltramond::sync::cripto {

// ---- primitives (OpenSSL), shared with the other modules of the program ----

// `n` bytes from the operating system's secure random source; throws
// std::runtime_error when the source fails.
std::string aleatorio(std::size_t n);
std::string sha256(std::string_view dados);
std::string hex(std::string_view dados);  // lower case
std::string sha256_hex(std::string_view dados);
std::string hmac_sha256(std::string_view chave, std::string_view dados);
std::string base64(std::string_view dados);  // standard alphabet, "=" padding
// Lenient: characters outside the alphabet are skipped; nullopt when what is
// left is not valid base64.
std::optional<std::string> de_base64(std::string_view texto);
// AES-256-GCM without associated data: ciphertext followed by the 16-byte tag.
// Throws std::runtime_error on a library error (bad key or nonce length).
std::string aes_gcm_cifrar(std::string_view chave, std::string_view nonce, std::string_view dados);
// nullopt when the tag does not verify or the sizes are wrong.
std::optional<std::string> aes_gcm_decifrar(std::string_view chave, std::string_view nonce,
                                            std::string_view cifrado_com_tag);
// Equal lengths and equal bytes, in time that does not depend on where they differ.
bool iguais_tempo_constante(std::string_view a, std::string_view b);

// ---- backend settings and headers ----

// {"apikey": key, "Authorization": "Bearer " + key}, a new map on every call.
http::Cabecalhos _headers();

// ---- institution key store ----

inline constexpr std::string_view _MAGIC{"VTRM", 4};
inline constexpr char _VERSION = '\x01';

// True when the cryptographic library is usable (always, where OpenSSL is
// linked; tests can switch it off to exercise the unavailable paths).
bool _CRIPTO_OK();
void _definir_cripto_ok_para_testes(bool ok);

std::filesystem::path _dir_local();
std::filesystem::path _caminho_k1();
std::optional<std::string> carregar_k1();
// Atomic write (temporary file, fsync, rename), user-only permissions, read
// back. Writers within the process are serialised.
bool salvar_k1(std::string_view k1);
// As salvar_k1; when the key file already holds a different valid key, that
// key is first written aside as "inst_key.bin.anterior-<UTC stamp>" (same
// protections) and its path put in *anterior. Under the writers' lock, so no
// other writer slips in between. False (nothing replaced) when the old key
// cannot be kept.
bool salvar_k1_guardando_anterior(std::string_view k1, std::filesystem::path* anterior);
// Tests: while set, every key file write whose target `falhar` picks fails
// as a full disk would, before anything is written.
void _falhar_escrita_de_chave_para_testes(std::function<bool(const std::filesystem::path&)> falhar);
bool k1_disponivel();

// ---- K1 container ----

// The container of `dados`, or `dados` unchanged without K1 (callers check
// k1_disponivel or eh_cifrado before sending).
std::string criptografar(std::string_view dados);
// Plain bytes; `dados` unchanged when it does not begin with the magic;
// nullopt when empty or not openable here.
std::optional<std::string> descriptografar(std::string_view dados);
bool eh_cifrado(std::string_view dados);

// With an explicit key (the benchmark, and callers that already hold K1).
std::string criptografar_com(std::string_view k1, std::string_view dados);
std::optional<std::string> descriptografar_com(std::string_view k1, std::string_view dados);
// With a given nonce: known-answer tests only (a nonce is never reused in use).
std::string _criptografar_com_nonce(std::string_view k1, std::string_view nonce, std::string_view dados);

// ---- blind index and recovery code ----

std::string _normalizar_indice(std::string_view texto);
std::optional<std::string> indice_cego(std::string_view texto);
std::string gerar_codigo_recuperacao();

// ---- K1 backup blob ----

inline constexpr std::uint64_t _SCRYPT_N = 32768;
inline constexpr std::uint64_t _SCRYPT_R = 8;
inline constexpr std::uint64_t _SCRYPT_P = 1;

std::string _normalizar_codigo(std::string_view rc);
// Throws std::runtime_error for parameters scrypt refuses or that exceed the
// memory bound this program accepts from a blob.
std::string _derivar_kek(std::string_view rc_norm, std::string_view salt, std::uint64_t n, std::uint64_t r,
                         std::uint64_t p);
std::string _montar_blob_v4(std::string_view k1, std::string_view rc_norm);
// With given salt, nonce and parameters: known-answer tests only.
std::string _montar_blob_v4_com(std::string_view k1, std::string_view rc_norm, std::string_view salt,
                                std::string_view nonce, std::uint64_t n, std::uint64_t r, std::uint64_t p);
std::optional<std::string> _abrir_blob_v4(std::string_view blob, std::string_view rc_norm);
std::optional<std::string> _buscar_blob_supabase(const std::string& grupo);
// The same request, telling "the backend answered that there is no blob"
// apart from "the backend could not be asked".
struct ConsultaBlob {
    bool respondeu = false;
    std::optional<std::string> blob;
};
ConsultaBlob _consultar_blob_supabase(const std::string& grupo);
bool _upsert_blob_supabase(const std::string& grupo, const std::string& blob, const std::string& k1_hash);

// ---- K1 state, creation and code change ----

// "ok", "precisa_codigo", "precisa_criar" or "indisponivel".
std::string estado_k1(const std::string& grupo);
// Whether a new K1 may be drawn: only when this machine has none and the
// backend confirmed that the group has no backup (or no backend is
// configured). Silence is not absence: a second K1 that the other machines
// never get would split the institution's data.
bool _criacao_permitida(bool tem_k1_local, const ConsultaBlob& consulta);
// As estado_k1, but "sem_resposta" where estado_k1 would say "precisa_criar"
// without the backend's confirmation. Screens that offer creation use this.
std::string estado_k1_confirmado(const std::string& grupo);

class RotacaoK1 {
public:
    RotacaoK1(std::string grupo, std::string rc, std::string k1, std::string blob, std::string k1_hash,
              bool k1_nova, std::optional<bool> ja_havia_blob);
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

// The machine's host name as the operating system reports it.
std::string nome_do_host();

}  // namespace veltramond::sync::cripto
