#include "sessao/motor.h"

#include "sessao/motor_interno.h"

namespace veltramond::sessao {

using namespace motor_interno;

// ---------------------------------------------------------------- per-second rows

void MotorSessao::_tick_contador()
{
    if (_encerrado) return;
    double espera = 1.0;  // seconds; the timer itself rounds as its clock allows (see Tempo::armar_em)
    if (_grade_vis) {
        // The row of a second holds the FT or VT point due by the instant
        // that second closes, its end included: a point due on the whole
        // second k is in the row of second k, whichever of its timer and
        // this tick the clock runs first (a display's end, at its own whole
        // second, keeps the same rule).
        _ponto_ft_vt_se_devido();
        if (_encerrado || _fase_encerrada) return;
        _gravar_segundos_grade();
        espera = static_cast<double>((contador1 + 1) * NS - _grade_em(_tempo.agora_ns())) / 1e9;
    } else if (_vazia_desde) {
        _gravar_segundos_vazia();
        espera = static_cast<double>((contador2 + 1) * NS - _vazia_em(_tempo.agora_ns())) / 1e9;
    } else {
        ++contador2;
        _reg_p2();
    }
    if (_checar_criterio_tempo()) return;
    _job_tick = _armar_tick(std::llround(espera * 1e9));
}

IdTimer MotorSessao::_armar_tick(std::int64_t espera_ns)
{
    std::weak_ptr<bool> w = _vivo;
    return _tempo.armar_em(static_cast<double>(espera_ns) / 1e9, [w, this]() {
        auto p = w.lock();
        if (!p || !*p) return;
        _job_tick = 0;
        // A tick writes the row of its own second and acts (time criterion,
        // phase end) at the instant that second was reached, however late it
        // ran. The next second's tick is armed for its own deadline, past or
        // not: after a hold, the overdue steps due between two seconds (a
        // display's end, an inactivity end) run between their rows.
        const std::int64_t real = _tempo.agora_ns();
        std::int64_t devido = real;
        if (_grade_vis && _grade_desde)
            devido = *_grade_desde + (contador1 + 1) * NS - _grade_acum;
        else if (_vazia_desde)
            devido = *_vazia_desde + (contador2 + 1) * NS;
        NoInstante no(*this, std::min(devido, real));
        _tick_contador();
    });
}

void MotorSessao::_gravar_segundos_grade()
{
    const long long cheios = (_relogio_grade_ns() + TOL_NS) / NS;
    if (contador1 >= cheios) return;
    // Each row holds the state at the instant its second was reached, not
    // that of the step that writes it.
    NoInstante no(*this);
    const std::int64_t agora = _agora_ns();
    while (contador1 < cheios) {
        ++contador1;
        if (_grade_desde) no.mudar(std::min<std::int64_t>(agora, *_grade_desde + contador1 * NS - _grade_acum));
        _reg_p1();
        _tick_minuto();
    }
}

void MotorSessao::_gravar_segundos_vazia()
{
    const long long cheios = (_relogio_vazia_ns() + TOL_NS) / NS;
    while (contador2 < cheios) {
        ++contador2;
        _reg_p2();
    }
}

void MotorSessao::_alinhar_tick()
{
    _cancelar_job(_job_tick);
    _job_tick = _armar_tick((contador1 + 1) * NS - _grade_em(_tempo.agora_ns()));
}

std::vector<std::string> MotorSessao::_nomes_csv9() const
{
    std::vector<std::string> r;
    for (std::size_t i = 0; i < _cliques_fig.size() && i < 9; ++i) r.push_back(_cliques_fig[i].first);
    return r;
}

void MotorSessao::_reg_p1()
{
    const bool absoluta = _op.freq_tipo == "absoluta";
    std::vector<long long> cliques_fase;
    for (const auto& n : _figuras) cliques_fase.push_back(cliques_de(n));
    Linha row;
    row.emplace_back(contador1);
    row.emplace_back(_fase_idx + 1);
    std::size_t k = 0;
    for (const auto& [nome, total] : _cliques_fig) {
        if (k++ >= 9) break;
        if (absoluta) {
            auto it = _seg_fig.find(nome);
            row.emplace_back(it == _seg_fig.end() ? 0LL : it->second);
        } else {
            row.emplace_back(total);
        }
    }
    for (; k < 9; ++k) row.emplace_back(0);
    const Json& fase = fase_atual();
    row.emplace_back(_pontos);
    row.emplace_back(_progresso_str_csv());
    row.emplace_back(_serv.rc_efetivo(fase) ? "Sim" : "Nao");
    row.emplace_back(static_cast<long long>(_figuras.size()));
    row.emplace_back(_alvo_nome && !_alvo_nome->empty() ? *_alvo_nome : std::string("\u2014"));
    row.emplace_back(_lag_apresentado);
    row.emplace_back(_lag_apresentado_acum);
    const auto u = _calcular_u(cliques_fase, static_cast<int>(_figuras.size()));
    row.emplace_back(u ? Json(*u) : Json(""));
    row.emplace_back(absoluta ? _seg_vazia_exib : _cliques_vazia_exibicao);
    row.emplace_back(texto_de(campo(fase, "modo_posicao")) == "Fixa" ? "Fixa" : "Sorteada");
    for (std::size_t i = 0; i < 9; ++i) {
        if (i < _posicoes.size() && _posicoes[i] && !_posicoes[i]->empty())
            row.emplace_back(*_posicoes[i]);
        else
            row.emplace_back("vazio");
    }
    _linhas_p1.push_back(std::move(row));
    _seg_fig.clear();
    _seg_vazia_exib = 0;
}

void MotorSessao::_reg_p2()
{
    const long long c = _op.freq_tipo == "absoluta" ? _seg_vazia : _cliques_vazia;
    _linhas_p2.push_back({_fase_idx + 1, ocorrencia_vazia, c});
    _seg_vazia = 0;
}

void MotorSessao::_dobrar_pendentes_p1()
{
    auto pend_fig = std::move(_seg_fig);
    const long long pend_vazia = _seg_vazia_exib;
    _seg_fig.clear();
    _seg_vazia_exib = 0;
    const int fase = _fase_idx + 1;
    const bool com_linha = !_linhas_p1.empty() && _linhas_p1.back()[1] == fase;
    if (pend_fig.empty() && pend_vazia == 0) {
        if (com_linha) _levar_pontos(_linhas_p1.back());
        return;
    }
    if (!com_linha) {
        _seg_fig = std::move(pend_fig);
        _seg_vazia_exib = pend_vazia;
        ++contador1;
        _reg_p1();
        return;
    }
    Linha& ultima = _linhas_p1.back();
    const auto nomes = _nomes_csv9();
    for (const auto& [nome, c] : pend_fig) {
        auto it = std::find(nomes.begin(), nomes.end(), nome);
        if (it == nomes.end()) continue;
        auto& cel = ultima[2 + static_cast<std::size_t>(it - nomes.begin())];
        cel = cel.get<long long>() + c;
    }
    ultima[19] = ultima[19].get<long long>() + pend_vazia;
    _levar_pontos(ultima);
}

// The row that a fold extends stands for the fraction of a second after it:
// a point earned there (the one that ends a phase, an automatic one) is
// counted in that row, so that each phase's last row holds the phase's
// points and the next phase's rows hold none of them.
void MotorSessao::_levar_pontos(Linha& linha) const
{
    linha[11] = _pontos;
    linha[12] = _progresso_str_csv();
}

void MotorSessao::_dobrar_pendentes_p2()
{
    const long long pend = _seg_vazia;
    _seg_vazia = 0;
    if (pend == 0) return;
    const long long fase = _fase_idx + 1;
    if (!_linhas_p2.empty() && _linhas_p2.back()[0] == fase && _linhas_p2.back()[1] == ocorrencia_vazia) {
        _linhas_p2.back()[2] = _linhas_p2.back()[2].get<long long>() + pend;
        return;
    }
    _linhas_p2.push_back({fase, ocorrencia_vazia, _op.freq_tipo == "absoluta" ? pend : _cliques_vazia});
}

void MotorSessao::_tick_minuto()
{
    if (!_op.reg_por_min) return;
    if (++_min_ticks >= 60) _fechar_bloco_minuto();
}

void MotorSessao::_fechar_bloco_minuto()
{
    if (!_op.reg_por_min) return;
    const int ticks = _min_ticks;
    auto pend = std::move(_min_fig);
    _min_fig.clear();
    _min_ticks = 0;
    const auto nomes = _nomes_csv9();
    const int fase = _fase_idx + 1;
    const bool absoluta = _op.freq_tipo == "absoluta";
    if (ticks == 0) {
        if (pend.empty()) return;
        if (!_linhas_pmin.empty() && _linhas_pmin.back()[1] == fase) {
            Linha& ult = _linhas_pmin.back();
            for (const auto& [nome, c] : pend) {
                auto it = std::find(nomes.begin(), nomes.end(), nome);
                if (it == nomes.end()) continue;
                auto& cel = ult[4 + static_cast<std::size_t>(it - nomes.begin())];
                cel = cel.get<long long>() + c;
            }
            return;
        }
        if (!absoluta && _linhas_p1.empty()) return;
    }
    Linha row;
    ++_min_idx;
    row.emplace_back(_min_idx);
    row.emplace_back(fase);
    row.emplace_back(ticks);
    row.emplace_back(contador1);
    if (absoluta) {
        std::size_t k = 0;
        for (; k < nomes.size(); ++k) {
            auto it = pend.find(nomes[k]);
            row.emplace_back(it == pend.end() ? 0LL : it->second);
        }
        for (; k < 9; ++k) row.emplace_back(0);
    } else {
        for (std::size_t k = 0; k < 9; ++k) row.push_back(_linhas_p1.empty() ? Json(0) : _linhas_p1.back()[2 + k]);
    }
    _linhas_pmin.push_back(std::move(row));
}

void MotorSessao::preparar_gravacao()
{
    // An ended phase's last row was completed at its end, before the grid
    // clock was set back to its whole second: a fold now would take the
    // progress from that clock, behind the phase's own last instant.
    if (!_fase_encerrada) _dobrar_pendentes_p1();
    _dobrar_pendentes_p2();
    _fechar_bloco_minuto();
}

// ---------------------------------------------------------------- volume and monitor

void MotorSessao::baixar_volume()
{
    if (_vol_idx < static_cast<int>(VOLUMES.size()) - 1) ++_vol_idx;
    _serv.definir_volume(volume());
}

void MotorSessao::subir_volume()
{
    if (_vol_idx > 0) --_vol_idx;
    _serv.definir_volume(volume());
}

void MotorSessao::_tick_monitor()
{
    if (_encerrado || !_op.pre_teste) return;
    _vista.atualizar_monitor();
    // The experimenter's panel only: no precision asked, and it gives way to the session's own deadlines.
    std::weak_ptr<bool> w = _vivo;
    _job_extra.push_back(_tempo.armar_cosmetico(500, [w, this]() {
        auto p = w.lock();
        if (p && *p) _tick_monitor();
    }));
}

}  // namespace veltramond::sessao
