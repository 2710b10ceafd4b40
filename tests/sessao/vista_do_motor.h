#pragma once
// The engine's parts that its tests look at, and the steps they run
// directly, while they stay private to the engine: what no person sees (the
// schedule's state, the clocks, a phase's ending under way) and what no
// person does (a phase started or ended out of turn). What the screen and
// the file writer use goes through the engine's own interface.
// `por_dentro(m).st().esq`.

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "sessao/motor.h"

namespace veltramond::sessao {

struct VistaDoMotor {
    MotorSessao& m;

    // The schedule's state and the clocks.
    const EstadoEsquema& st() const { return m._st; }
    double relogio_grade() const { return m._relogio_grade(); }
    std::int64_t grade_acum() const { return m._grade_acum; }
    const std::optional<std::int64_t>& grade_desde() const { return m._grade_desde; }
    const std::optional<std::int64_t>& vazia_desde() const { return m._vazia_desde; }
    // The grid seconds written so far.
    long long contador1() const { return m.contador1; }
    // A phase's ending: asked for (its point met the criterion), then done.
    bool fase_encerrando() const { return m._fase_encerrando; }
    bool fase_encerrada() const { return m._fase_encerrada; }
    // The phase's figures: name -> path in table order, and the names with a picture.
    const std::vector<std::pair<std::string, std::string>>& caminhos() const { return m._caminhos; }
    const std::vector<std::string>& figuras() const { return m._figuras; }
    long long lag_apresentado_acum() const { return m._lag_apresentado_acum; }
    std::string progresso_str_csv() const { return m._progresso_str_csv(); }

    // The generator of targets and layouts, and the experiment's phases, replaced.
    std::mt19937_64*& rng_programa() { return m._rng_programa; }
    Json& fases() { return m._fases; }

    // Steps run out of turn.
    void iniciar_fase(int n) { m._iniciar_fase(n); }
    void encerrar_fase() { m._encerrar_fase(); }
    // The engine's own end, as the last phase's.
    void encerrar_experimento() { m._encerrar_experimento(); }
    // A click on cell `idx` taken whole, as the cell's response alone.
    void clicar(int idx, std::optional<std::int64_t> instante = std::nullopt) { m._clicar(idx, instante); }
};

inline VistaDoMotor por_dentro(MotorSessao& m) { return {m}; }

}  // namespace veltramond::sessao
