#pragma once
// The publisher's signature on a downloaded application image. The image
// comes with a detached Ed25519 signature in a file beside it, named like the
// image plus ".sig" and fetched from the image's address plus ".sig"; the
// file holds exactly the 64 raw signature bytes. The public key is the
// setting `chave_publica_atualizacao` of veltramond.ini: base64 of the 32 raw
// key bytes. Without a key nothing is ever accepted.

#include <filesystem>
#include <optional>
#include <string>

namespace veltramond::atualizacao::instalador {

inline constexpr const char* SUFIXO_ASSINATURA = ".sig";
inline constexpr const char* CHAVE_INI_ASSINATURA = "chave_publica_atualizacao";

// nullopt when a usable public key is configured; else the reason (for the
// log). Without one no image is ever accepted, so none is downloaded either.
std::optional<std::string> problema_chave_publica();

// nullopt when `imagem` carries a valid signature of the configured key;
// else the reason (for the log). Never throws.
std::optional<std::string> verificar_assinatura_imagem(const std::filesystem::path& imagem);

// Tests: the key in base64 instead of the installation's setting (empty: the
// setting).
void _definir_chave_publica_para_testes(const std::string& base64);

}  // namespace veltramond::atualizacao::instalador
