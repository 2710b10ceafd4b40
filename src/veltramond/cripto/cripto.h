#pragma once
// The institution key K1 and what is built on it: the primitives, the key
// file, the K1 container (type 0x01), blind indexes, recovery codes and the
// K1 backup blob (its fetch and store on the backend are in
// instituicao/backend.h). The key's life cycle (state, creation, code
// change, enrolment, silent set-up) is in instituicao/chave_k1.h.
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

namespace veltramond::cripto {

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
// The `n` fields of a stored form "a:b:...:z" (the last one takes the rest,
// colons included), or nothing when it has fewer.
std::optional<std::vector<std::string_view>> campos_separados(std::string_view texto, std::size_t n);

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

// The machine's host name as the operating system reports it.
std::string nome_do_host();

}  // namespace veltramond::cripto
