#pragma once
// Sound player of the conditioned-reinforcement sounds. A sound never delays
// the point and never brings the session down: sounds play on a thread of
// their own fed through a one-slot queue (a waiting sound is replaced by a
// newer one), a new sound cuts the one playing, and every failure is at most
// one "SOM" log line per kind of failure.
//
// Public operations are called on the interface thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QProcessEnvironment>

namespace veltramond::sessao::som {

// Session opening: volume back to 50, stale copy folders removed, each sound
// file read once, player thread started.
void iniciar(const std::vector<int>& ids = {});
// Plays sound `n` at `volume` percent (the current volume when none). Never throws.
void tocar(int n, std::optional<int> volume = std::nullopt);
void parar();
// Session end: stops the sound and deletes the attenuated copies.
void encerrar();
void definir_volume(int pct);
int volume();

// ---- Attenuated copies ----
// Path of sound `n` at `pct` percent: a 16-bit copy made on first use in a
// private temporary folder, or the sound's own file when it is not 16-bit.
// Throws std::runtime_error on failure.
std::filesystem::path copia_atenuada(int n, int pct);
// Length of sound `n` in seconds; 0.0 when it cannot be read (cached for the run).
double duracao(int n);

inline constexpr std::string_view _PREFIXO_TMP = "veltramond_som_";
std::filesystem::path _pasta_tmp();
// Every copy folder but the current one and those of other live runs.
void _limpar_temporarios();
// Program start-up: the copies (and copies cut short) in the copy folders of
// runs that are gone, then each folder that holds nothing else. A folder
// whose name carries no process id waits for the next session's opening.
// Never throws; returns how many copies were removed.
int remover_pastas_abandonadas();

// ---- Linux playback ----
inline constexpr const char* _PLAYERS_LINUX[] = {"pw-play", "paplay", "aplay"};
// The environment for the player: the application image's own libraries
// taken out of LD_LIBRARY_PATH.
QProcessEnvironment _env_linux();

// ---- Tests only ----
using FuncaoLog = std::function<void(std::string_view nivel, std::string_view msg)>;
void _definir_log_para_testes(FuncaoLog fn);
// Forgets the player search, the logged kinds, the copies and durations.
void _reiniciar_para_testes();
// Holds the player thread before it takes the next item.
void _pausar_para_testes(bool pausado);
// What waits in the queue: a path, "<parar>", or none.
std::optional<std::string> _item_na_fila_para_testes();
// Blocks until the queue is empty and the player thread is idle.
// False when that did not happen within `limite`.
bool _aguardar_ociosidade_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));
// How many player processes were killed to cut a sound or stop.
int _interrompidos_para_testes();

}  // namespace veltramond::sessao::som
