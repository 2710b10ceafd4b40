#pragma once
// Helpers shared by the files of the cripto module; not for other modules.

#include <filesystem>
#include <string>
#include <string_view>

namespace veltramond::cripto::interno {

// Atomic write of a secret: temporary "<path>.tmp<pid>" with mode 0600,
// fsync, rename over the target, fsync of the folder; missing folders are
// made with mode 0700. False on any failure; the target is then untouched.
bool escrever_segredo(const std::filesystem::path& destino, std::string_view dados);

// Before a key file is written: a file at `arquivo` that is not a key
// (`e_chave` says false for its bytes; cut short, grown by a line end,
// unreadable) may still hold the real key, so it is set aside first. False
// when it is still there: the caller must not write over it.
bool por_de_lado_se_nao_for_chave(const std::filesystem::path& arquivo, bool (*e_chave)(std::string_view bytes));

// White space as Unicode defines it: general category Zs, or bidirectional class WS, B or S.
bool eh_espaco(char32_t cp);

std::string nome_do_host();

// AES-256-GCM of `dados` into `saida` (room for dados.size() + 16 bytes).
void aes_gcm_cifrar_em(std::string_view chave, std::string_view nonce, std::string_view dados, char* saida);

void log(std::string_view nivel, std::string_view msg) noexcept;

}  // namespace veltramond::cripto::interno
