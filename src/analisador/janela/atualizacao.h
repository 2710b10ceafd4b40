#pragma once

// The backend's settings row (published version, installer addresses), the
// version comparison and the installer download. No widgets: the window hands
// callbacks in and posts what they report to its own thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace analisador::janela {

inline constexpr const char* NOME_INSTALADOR = "Instalador_Veltramond_Analisador.exe";

// A smaller body is an error page or a stub, never an installer.
inline constexpr std::int64_t TAMANHO_MINIMO_INSTALADOR = 64 * 1024;

struct ConfigBackend {
    std::string url_config;  // settings-row request address
    std::string chave;       // publishable key
    std::string ca_arquivo;  // extra trust anchors (tests); empty = system store
    long tempo_limite_s = 8;
};

// Build settings of this program (backend address, key, version).
ConfigBackend config_backend_padrao();
std::string versao_programa();

// (download address, fallback address, published version); empty texts for
// missing or null keys and for any failure.
struct TriploConfig {
    std::string url_download;
    std::string url_fallback;
    std::string versao;
};

TriploConfig buscar_urls_supabase(const ConfigBackend& cfg);

// True when v_remota is a strictly higher dotted-integer version.
bool versao_maior(const std::string& v_remota, const std::string& v_local);

// Percentage of a progress report; nothing when the total is unknown.
std::optional<int> percentual(std::int64_t bloco, std::int64_t tam_bloco, std::int64_t tam_total);

using Progresso = std::function<void(std::int64_t bloco, std::int64_t tam_bloco, std::int64_t tam_total)>;

// Downloads one HTTPS address (redirects only to HTTPS) into destino through
// a temporary file beside it, renamed only once the body is complete and
// looks like an installer. Returns the error text, or nothing on success.
std::optional<std::string> baixar_instalador(const std::string& url, const std::filesystem::path& destino,
                                             const std::string& ca_arquivo, const Progresso& progresso);

// What the download worker reports, in the order it happens.
struct AvisosDownload {
    std::function<void(const std::string& txt)> upd;
    std::function<void(const std::string& txt, bool habilitado)> btn;
    Progresso progresso;
    std::function<void(const std::string& destino)> concluido;
};

// The whole worker: settings row, candidates in order, destination folder
// (pasta_padrao, else ~/Downloads), fall-back message, final texts.
void executar_download(const ConfigBackend& cfg, const std::string& pasta_padrao, const AvisosDownload& avisos);

// The progress label's text for one report, or nothing.
std::optional<std::string> texto_progresso(std::int64_t bloco, std::int64_t tam_bloco, std::int64_t tam_total);

}  // namespace analisador::janela
