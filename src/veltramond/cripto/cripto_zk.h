#pragma once
// The sealed envelope (type 0x02): bytes sealed for one X25519 public key.
// The Mini's server makes the same envelopes, so the layout, the type byte
// and the HKDF label never change:
//   "VTRM" | 0x02 | epk (32) | nonce (12) | AES-256-GCM ciphertext + tag (16)
// The AES key is HKDF-SHA256(shared, salt = none, info = _INFO | epk | pub).

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace veltramond::cripto::cripto_zk {

inline constexpr std::string_view MAGIC{"VTRM", 4};
inline constexpr char VERSAO_ZK = '\x02';
inline constexpr std::string_view _INFO{"veltramond-mini-csv-v2"};

// 32-byte AES key of one envelope.
std::string _derivar(std::string_view shared, std::string_view epk, std::string_view pub);
// (private, public), both raw 32 bytes.
std::pair<std::string, std::string> gerar_par();
// The public key of a raw private key; nullopt when it is not a valid 32-byte key.
std::optional<std::string> publica_de(std::string_view priv);
// Throws std::invalid_argument("chave publica X25519 deve ter 32 bytes") for a
// key of another length, std::runtime_error on a library failure.
std::string selar(std::string_view dados, std::string_view pub);
// With a given ephemeral private key and nonce: known-answer tests only.
std::string _selar_com(std::string_view dados, std::string_view pub, std::string_view eph_priv, std::string_view nonce);
// Plain bytes; `blob` unchanged without the magic; nullopt when empty, not of
// type 0x02, or not openable with `priv`.
std::optional<std::string> abrir(std::string_view blob, std::string_view priv);
bool eh_selado(std::string_view blob);

}  // namespace veltramond::cripto::cripto_zk
