#pragma once

// Opens session files that the Mini sealed for a study. Decrypt-only: the
// analyzer never makes keys nor seals anything, and it shares no code with the
// main program, so these readers must agree byte for byte with its writers.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace analisador::cripto_zk {

inline constexpr std::string_view _MAGIC = "VTRM";
inline constexpr std::string_view _INFO = "veltramond-mini-csv-v2";

extern const std::string MSG_SEM_CHAVE_PASTA;
extern const std::string MSG_SEM_K1;
extern const std::string MSG_CHAVE_INVALIDA;
extern const std::string MSG_CHAVE_CORROMPIDA;

// True when the bytes are a sealed envelope (type 0x02) by their head.
bool eh_selado(std::string_view blob);

// The study's private key from the chave-zk.json beside the file, unwrapped
// with this machine's K1; or a text for the user. Exactly one is present.
std::pair<std::optional<std::string>, std::optional<std::string>> obter_priv_da_pasta(
    const std::filesystem::path& pasta);

// Opened bytes of an envelope; bytes without the magic come back unchanged;
// nothing when the envelope does not open with this key.
std::optional<std::string> abrir(std::string_view blob, std::string_view priv);

// Folder where the main program keeps inst_key.bin on this machine.
std::filesystem::path _dir_local();
std::optional<std::string> carregar_k1();
std::optional<std::string> _desembrulhar_k1(std::string_view dados);
std::optional<std::string> _derivar(std::string_view shared, std::string_view epk, std::string_view pub);

}  // namespace analisador::cripto_zk
