#pragma once
// What the sound player asks of the system it runs on (one file per platform).

#include <filesystem>
#include <string>

namespace veltramond::sessao::som {

// One log line per kind of failure for the whole run (tag "SOM").
void _log_uma_vez(const std::string& chave, const std::string& msg);

// The kinds that say the sounds could not be played at all: said once per
// session (each session's opening forgets them), so that every session
// without sound leaves its line.
inline constexpr const char* CHAVES_SEM_SOM[] = {"sem_player", "player_falhou", "player_saiu", "windows"};
// A player given up for the next one is said once per run.

namespace plataforma {
void resolver_player();                                    // interface thread, once per run
void tocar_arquivo(const std::filesystem::path& arquivo);  // player thread: cuts the sound playing
void parar();                                              // player thread
// Player thread, between items: takes back a player that has ended (its
// failure said, the next player chosen). True while a player still runs.
bool vigiar();
void reiniciar_para_testes();
int interrompidos();
}  // namespace plataforma

}  // namespace veltramond::sessao::som
