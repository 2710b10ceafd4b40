/*
 * Forwards the engine's requests to the reinforcement settings, the sound player and the log, and
 * hands figures to the two optional callbacks when they are set.
 */
#include "sessao/servicos_padrao.h"

#include <filesystem>
#include <system_error>

#include <QString>

#include "dados/gerenciador.h"
#include "dados/reforco.h"
#include "base/log_arquivo.h"
#include "sessao/figura.h"
#include "sessao/som.h"

namespace veltramond::sessao {

namespace reforco = veltramond::dados::reforco;

RC ServicosPadrao::rc_da_fase(const Json& fase)
{
    const auto r = reforco::rc_da_fase(fase);
    return RC{r.espiral, r.sons, r.brilho, r.mais1};
}

bool ServicosPadrao::rc_efetivo(const Json& fase) { return reforco::rc_efetivo(fase); }

// The player logs an unknown number or a missing file itself.
void ServicosPadrao::tocar(int n, int volume) { som::tocar(n, volume); }

// Builds the copy ahead, so a later `tocar` with the same pair finds it ready: sound 3 at 40
// becomes rc_03_040.wav. A failed attempt is not remembered, so `tocar` tries again.
void ServicosPadrao::copia_atenuada(int n, int pct)
{
    try {
        (void)som::copia_atenuada(n, pct);
    } catch (...) {
        // the player reports it when the sound is played
    }
}

// Sets only the player's default; `tocar` above passes its own volume, which takes precedence.
// `iniciar_som` puts the default back to 50.
void ServicosPadrao::definir_volume(int pct) { som::definir_volume(pct); }

bool ServicosPadrao::carregar_figura(const std::string& nome, const std::string& caminho, int w, int h)
{
    if (carregador) return carregador(nome, caminho, w, h);
    return carregar_redimensionada(caminho, w, h).has_value();
}

void ServicosPadrao::preparar_figuras(const std::vector<std::string>& caminhos, int w, int h)
{
    if (preparador) preparador(caminhos, w, h);
}

std::string ServicosPadrao::pasta_figuras()
{
    try {
        // The path's UTF-8 bytes are copied one by one, whichever character type `u8string`
        // returns.
        const auto u8 = dados::gerenciador::PASTA_FIGURAS().u8string();
        return std::string(u8.begin(), u8.end());
    } catch (...) {
        return {};
    }
}

void ServicosPadrao::log(const std::string& nivel, const std::string& msg) { base::_log_arquivo(nivel, msg); }

void ServicosPadrao::iniciar_som(const std::vector<int>& sons) { som::iniciar(sons); }

void ServicosPadrao::encerrar_som() { som::encerrar(); }

}  // namespace veltramond::sessao
