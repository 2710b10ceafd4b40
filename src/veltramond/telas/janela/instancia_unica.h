#pragma once
// One running copy per machine and user: the first copy holds a lock that the
// system releases when the process ends (crash included); a later start waits
// briefly for it, then brings the first copy forward or shows a notice.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

class QWidget;

namespace veltramond::telas::janela::instancia_unica {

inline constexpr const char* _NOME = "Veltramond_instancia_unica";
inline constexpr double ESPERA_COM_JANELA = 1.5;
inline constexpr double ESPERA_SEM_JANELA = 5.0;
inline constexpr double INTERVALO = 0.2;

using FuncaoLog = std::function<void(std::string_view nivel, std::string_view msg)>;

// True: go on. False: another copy runs; its window was raised or the notice
// was shown and closed; the caller must end. Never throws.
bool garantir(FuncaoLog log = nullptr);

// ---- pieces, exposed for the tests ---------------------------------------

// What the decision needs from the world; the defaults are the real ones.
struct Ambiente {
    std::filesystem::path pasta;                                 // the log folder
    std::function<std::string()> nome_maquina;                   // host name
    std::function<double()> agora;                               // monotonic seconds
    std::function<void(double)> dormir;                          // sleep seconds
    std::function<bool(const std::filesystem::path&)> reservar;  // take the lock
    std::function<bool(long long)> dono_vivo;
    std::function<bool(long long)> trazer_para_frente;
    std::function<void()> avisar;
    long long pid_proprio = 0;
};
Ambiente ambiente_real();

bool _garantir(const FuncaoLog& log, const Ambiente& amb);

std::string _sufixo_maquina(const std::string& nome_maquina);
std::filesystem::path _caminho(const Ambiente& amb, std::string_view extensao);
std::optional<long long> _ler_pid(const std::filesystem::path& arquivo);
void _gravar_pid(const std::filesystem::path& arquivo, long long pid);

// Title and message of the notice: the language files when both keys are
// translated, otherwise the built-in pair of the current language ("pt" when
// unknown).
std::pair<std::string, std::string> _texto_aviso();
std::pair<std::string, std::string> _aviso_embutido(const std::string& idioma);

// Platform layer (instancia_unica_linux.cpp / _win.cpp).
bool _reservar(const std::filesystem::path& arquivo_lock);
bool _dono_vivo(long long pid);
long long _janela_principal(long long pid);  // 0 when none (always 0 off Windows)
bool _trazer_para_frente(long long pid);
void _avisar();
// Once `aviso` is on screen, asks the window manager to give it the front
// and the keyboard (a few times, over about three seconds, until it has it).
void pedir_a_frente(QWidget& aviso);
std::string _nome_maquina_sistema();
long long _pid_proprio();

// Tests only: drop the reservation held by this process.
void _liberar_para_testes();

}  // namespace veltramond::telas::janela::instancia_unica
