#pragma once
// Starting the analysis program VeltramondAnalisador from the main program,
// and the download of its installer when it is not on this machine.
//
// The analysis program is a separate executable; it gets the results folder
// and the colour-blindness profile through its environment and keeps running
// on its own (closing Veltramond does not end it). The installer is only
// saved, never run.

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace veltramond::telas::comum {
class AppTelas;
}

namespace veltramond::telas::lancador::tela_analisador {

// File name of the analysis program's executable on this platform.
#ifdef _WIN32
inline constexpr const char* _NOME_BIN = "VeltramondAnalisador.exe";
#else
inline constexpr const char* _NOME_BIN = "VeltramondAnalisador";
#endif

inline constexpr const char* NOME_INSTALADOR = "Instalador_Veltramond_Analisador.exe";
// Below this size a reply cannot be the installer (an error page, a stub).
inline constexpr long long TAMANHO_MINIMO_INSTALADOR = 64 * 1024;

// ---- launcher --------------------------------------------------------------

// The analyzer button of the selection screen and the Experiments screen's
// menu entry: starts the analysis program, or opens the installer download
// when it is missing. Returns at once. A failed start throws (the caller's
// handler of interface errors records it) and leaves the window as it was.
// While a copy started from here is still running it starts no other.
void abrir_analisador(comum::AppTelas* app);
// Whether a copy started by _lancar has not ended yet.
bool _analisador_em_execucao();

std::string _ler_pasta_csv();
// The stored "daltonismo" setting as stored; "padrao" when absent.
std::string _ler_perfil_daltonismo();
// Path of the analysis program to start, "" when none is present. Looked up
// again at each call.
std::string _analisador_disponivel();
// Starts `caminho` without waiting, with VELTRAMOND_CSV, VELTRAMOND_DALTONISMO
// and VELTRAMOND_IDIOMA set in its environment. With `app`, the main window
// steps back until the child ends (AppTelas::ceder_frente). Throws std::system_error
// when the system refuses to start it.
void _lancar(const std::string& caminho, const std::string& pasta_csv, const std::string& perfil_cor,
             const std::string& idioma, comum::AppTelas* app = nullptr);

// Where the analysis program may be, fixed once per process.
struct Locais {
    std::filesystem::path dev;             // the copy built by this source tree (development builds only)
    std::filesystem::path pasta_programa;  // the main program's own folder
    std::filesystem::path instalado;       // the per-user installation
};
const Locais& _locais();
// Candidates in the order they are tried.
std::vector<std::filesystem::path> _candidatos(const Locais& locais);
// The first candidate that is an absolute path to a regular executable file.
std::string _primeiro_executavel(const std::vector<std::filesystem::path>& candidatos);
// The per-user installation computed from a home folder and LOCALAPPDATA
// (Windows; nullopt when unset).
std::filesystem::path _caminho_instalado(const std::string& home, const std::optional<std::string>& local_appdata);

// The child's environment: `base` ("NAME=value" entries) with the three
// variables replaced. The language replaces an inherited one too: the
// analyzer opened from here speaks the language this program shows now,
// which the person may have changed since the environment was set.
std::vector<std::string> _ambiente_filho(const std::vector<std::string>& base, const std::string& pasta_csv,
                                         const std::string& perfil_cor, const std::string& idioma);

// Tests only: replace the places looked at (nullopt goes back to the real ones).
void _definir_locais_para_testes(std::optional<Locais> locais);

// ---- starting a child (one file per platform) ------------------------------

// A started child that a worker thread can wait for.
struct Filho {
    long long id = 0;  // process id
#ifdef _WIN32
    void* handle = nullptr;
#endif
};
// Starts `caminho` with `ambiente` ("NAME=value"), same working folder and
// standard handles. Throws std::system_error on refusal.
Filho iniciar_processo(const std::filesystem::path& caminho, const std::vector<std::string>& ambiente);
// Blocks until the child has ended and releases it.
void esperar_processo(const Filho& filho);

// ---- installer download ----------------------------------------------------

// The backend's settings-row address, from the backend settings ("" when the
// backend is not configured).
std::string _url_config();
// The installer's two addresses from the settings row at `url_cfg`;
// ("", "") on any failure.
std::pair<std::string, std::string> buscar_urls(const std::string& url_cfg, const std::string& chave);
// Progress percentage of a download; nullopt when the size is unknown.
std::optional<int> percentual(long long recebidos, long long total);
// Downloads `url` (HTTPS only) into `destino` through a temporary file in the
// same folder (the program's own temporary name, "<destino>.tmp<pid>") that
// replaces `destino` only once complete and plausible. nullopt on success,
// else the error's text.
std::optional<std::string> baixar_instalador(const std::string& url, const std::filesystem::path& destino,
                                             const std::function<void(long long, long long)>& progresso);

// Where the installer is saved: the results folder, else ~/Downloads.
std::filesystem::path _pasta_do_download(const std::string& pasta_csv);
// Start-up: removes the installer's temporaries that a crashed download left
// in ~/Downloads (the results folder is cleaned with the program's folders).
// Never throws; returns how many were removed.
int limpar_temporarios_do_instalador();

class _DialogoDownload : public QWidget {
    Q_OBJECT
public:
    // What the worker thread shares with the dialog; it outlives the dialog.
    struct Compartilhado {
        std::atomic<bool> cancelado{false};
        std::string pasta_csv;
        QPointer<_DialogoDownload> dialogo;
    };

    // Builds and shows the dialog over `app`; the dialog deletes itself when closed.
    _DialogoDownload(comum::AppTelas* app, const std::string& pasta_csv);

protected:
    void closeEvent(QCloseEvent* ev) override;

private:
    friend struct DialogoDownloadTeste;

    void _fechar();
    void _montar_ui();
    void _iniciar_download();
    // Progress line and, with `pct`, the bar; callable from any thread.
    void _upd(const std::string& texto, std::optional<int> pct = std::nullopt);
    static void _upd(const std::shared_ptr<Compartilhado>& estado, const std::string& texto,
                     std::optional<int> pct = std::nullopt);
    // The download button back to "ready" after a failed attempt.
    static void _reativar_botao(const std::shared_ptr<Compartilhado>& estado);
    // Body of the download thread; touches no widget.
    static void _worker(std::shared_ptr<Compartilhado> estado);
    void _concluir(const std::string& destino);
    static std::pair<std::string, std::string> _buscar_urls();

    comum::AppTelas* _app;
    std::string _pasta_csv;
    std::shared_ptr<Compartilhado> _estado;
    QPushButton* _btn = nullptr;
    QProgressBar* _barra = nullptr;
    QLabel* _lbl_prog = nullptr;

    // Download threads still running (tests wait for 0).
    static std::atomic<int> _workers_ativos;
    // Tests: called after each shown update with the line and the bar value.
    static std::function<void(const QString& linha, int barra)> _ao_atualizar_para_testes;
};

}  // namespace veltramond::telas::lancador::tela_analisador
