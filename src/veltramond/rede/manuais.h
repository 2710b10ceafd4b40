#pragma once
// The manuals: where they are downloaded from, and the download of one into
// a file. Blocking: run it on a worker thread.

#include <filesystem>
#include <functional>
#include <string>

namespace veltramond::rede::manuais {

// Base address of the manuals ("…/downloads/", HTTPS); tests may replace it.
std::string base_manuais();
void _definir_base_manuais_para_testes(const std::string& base);

// Largest manual accepted.
inline constexpr long long MAX_MANUAL_BYTES = 512ll << 20;
// Longest stretch without data (and connection time) before a download fails.
inline constexpr int TIMEOUT_MANUAL_S = 30;

// Downloads `url` into `destino`: only over HTTPS (loopback excepted), the
// body written under a temporary name beside the destination and renamed
// only once complete and of the announced size, so a failed transfer leaves
// an earlier copy whole. `progresso` gets (blocks of 8192 bytes, 8192,
// announced size or -1) after the headers and after each block. Returns ""
// on success, else the failure's text. Two downloads to one destination never
// run at once: the later one fails at once.
std::string baixar_manual(const std::string& url, const std::filesystem::path& destino,
                          const std::function<void(long long, long long, long long)>& progresso);

}  // namespace veltramond::rede::manuais
