#pragma once
// The engine's services backed by the rest of the program: conditioned
// reinforcement settings, the sound player, the figure pool and the log.

#include <functional>

#include "sessao/motor.h"

namespace veltramond::sessao {

class ServicosPadrao : public ServicosSessao {
public:
    RC rc_da_fase(const Json& fase) override;
    bool rc_efetivo(const Json& fase) override;
    void tocar(int n, int volume) override;
    void copia_atenuada(int n, int pct) override;
    void definir_volume(int pct) override;
    bool carregar_figura(const std::string& nome, const std::string& caminho, int w, int h) override;
    void preparar_figuras(const std::vector<std::string>& caminhos, int w, int h) override;
    std::string pasta_figuras() override;
    void log(const std::string& nivel, const std::string& msg) override;
    void iniciar_som(const std::vector<int>& sons) override;
    void encerrar_som() override;

    // The screen keeps the pictures; without it figures are only checked for readability.
    std::function<bool(const std::string& nome, const std::string& caminho, int w, int h)> carregador;
    std::function<void(const std::vector<std::string>& caminhos, int w, int h)> preparador;
};

}  // namespace veltramond::sessao
