#pragma once
// The work of a program update: the update log and usage events, the
// installer download, the installer start (Windows) and the application image
// swap (Linux), and the brake that stops the automatic update from trying a
// failing version forever. No widget code; any thread unless said otherwise.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::atualizacao::instalador {

// ---- Update log and events ----

// One line "[UPDATE] msg" in the program's log. Never throws.
void log(const std::string& msg) noexcept;

// Reports one phase of the automatic update as the usage event
// "update_auto" (data: `fase` first, then `campos` in order) and asks for a
// send, through the hand-off that the application registers; nothing before.
void _evento(const std::string& fase, const nlohmann::ordered_json& campos = nlohmann::ordered_json::object()) noexcept;

// The hand-off to the usage events (record "update_auto" + immediate send),
// registered by the application at start-up; an empty function removes it.
using RelatorEvento = std::function<void(const std::string& fase, const nlohmann::ordered_json& campos)>;
void definir_relator_evento(RelatorEvento relator);

// Tests: capture log lines instead of writing the program's log.
using EscritorLog = std::function<void(const std::string& msg)>;
void _definir_escritor_log_para_testes(EscritorLog escritor);

// ---- Installer download ----

// Addresses to try, in order, and the destination file name.
std::pair<std::vector<std::string>, std::string> urls_e_nome(const std::string& versao,
                                                             const std::string& url_download = {});

// `updates` in the data folder, emptied (unless a download is writing into
// it) and probed; the system's temporary folder when that cannot be used.
std::filesystem::path pasta_download();

// Tests: the downloads base (empty: the installation's setting).
void _definir_base_downloads_para_testes(const std::string& base);

// Text ready to show and the fraction (none without an announced size).
std::pair<std::string, std::optional<double>> texto_progresso(long long recebidos, long long anunciado);

using CbProgresso = std::function<void(const std::string& texto, std::optional<double> fracao)>;
using CbDone = std::function<void(const std::string& caminho)>;
using CbErro = std::function<void(const std::string& texto)>;
using Cancelado = std::function<bool()>;

// Starts the download on its own thread and returns at once. The returned
// flag stays true while the thread runs. All callbacks run on that thread.
// A download to a destination that another download is still writing is
// refused through `cb_erro`.
std::shared_ptr<const std::atomic<bool>> baixar(const std::string& versao, const std::string& url_download = {},
                                                CbProgresso cb_progresso = {}, CbDone cb_done = {}, CbErro cb_erro = {},
                                                Cancelado cancelado = {});
// Tests only: wait until every download thread started by `baixar` has
// ended (its last callback included). False when that did not happen
// within `limite`.
bool _aguardar_downloads_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));

// ---- Installer start and Linux image swap ----

// Starts the downloaded Windows installer silently (elevated when allowed and
// needed) after checking its code signature. nullopt when it was started,
// else the reason. Never throws; never waits for the installer.
std::optional<std::string> iniciar_windows(const std::string& caminho, bool permitir_elevacao = true);

// Whether an update can be put in place without administrator rights.
// Windows: never (the installer demands them wherever it installs). Linux:
// when the program runs as an application image (APPIMAGE) whose folder the
// user can write, which is what the image swap needs.
bool pode_instalar_sem_admin();

using CbTexto = std::function<void(const std::string& texto)>;
// Replaces the running application image by `new_appimage` through a small
// script started in the background; true when the script was started (the
// caller then closes the program at once). The script and its log live in a
// private folder (mode 0700) made for this swap under the temporary folder;
// the script waits for this process to end, keeps the old image beside the
// new one until the new one has started, and puts it back when it does not.
bool aplicar_linux(const std::string& new_appimage, CbTexto cb_erro = {}, CbTexto cb_info = {});

// The system's temporary folder under which the swap makes its own (tests
// may move it).
std::filesystem::path pasta_temp();
void _definir_pasta_temp_para_testes(const std::filesystem::path& pasta);

// Platform layer of the installer start, replaceable in tests.
struct ErroInicio {
    long codigo = 0;               // system error code; 0 when none
    std::string mensagem_sistema;  // the system's message for the code
    std::string texto;             // the error's full text
};
struct Plataforma {
    // nullopt when the file carries a valid signature of our own signer.
    std::function<std::optional<std::string>(const std::string& caminho)> verificar_assinatura;
    // Direct start of `caminho` with `argumento`; nullopt when it started.
    std::function<std::optional<ErroInicio>(const std::string& caminho, const std::string& argumento)> criar_processo;
    // Shell start with a verb; the shell's numeric result. Throws when the
    // shell cannot be reached.
    std::function<long(const std::string& verbo, const std::string& arquivo, const std::string& parametros)>
        shell_execute;
    // Starts "bash <script> <argumentos...>" as a child; its process id.
    // Throws on failure.
    std::function<long long(const std::string& script, const std::vector<std::string>& argumentos)> iniciar_bash;
};
Plataforma plataforma_do_sistema();
// Tests: replace the platform layer (an empty field keeps the system's).
void _definir_plataforma_para_testes(const Plataforma& p);

// ---- Automatic-update brake ----

inline constexpr int _MAX_TENTATIVAS = 2;

int cfg_tentativas();
bool freio_permite(const std::string& versao);
void freio_registrar_tentativa(const std::string& versao);
void freio_reconciliar();

}  // namespace veltramond::atualizacao::instalador
