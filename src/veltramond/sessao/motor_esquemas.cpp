#include "sessao/motor.h"

#include "base/numero_texto.h"
#include "sessao/motor_interno.h"

namespace veltramond::sessao {

using namespace motor_interno;

// ---------------------------------------------------------------- schedules

void MotorSessao::_init_esquema(const Json& fase)
{
    _st = criar_estado(fase, _relogio_grade(), *_rng_programa);
    if (_st.esq == "FT" || _st.esq == "VT") {
        _agendar_ft_vt();
        if (_op.pre_teste && _monitor_construido) _tick_progresso_ft_vt();
    } else if (_st.esq == "DRL")
        _tick_drl();
    else if (_st.esq == "EXT")
        _tick_ext();
    atualizar_progresso();
}

void MotorSessao::_processar_esquema(int idx, const std::string& nome, bool is_alvo)
{
    const std::int64_t _agora_ns = _relogio_grade_ns();
    const double agora = static_cast<double>(_agora_ns) / 1e9;
    const std::string& q = _st.esq;
    if (q == "DRL") {
        if (!is_alvo) return;
        _cancelar_job(_job_drl);
        _job_drl = 0;
        const bool disponivel = _agora_ns - em_ns(_st.inicio) >= std::llround(_st.min_ms * 1e6);
        _st.inicio = agora;
        _st.esperando = true;
        if (disponivel) {
            if (_monitor_construido) _vista.status_drl("aguardando...", "gray");
            atualizar_progresso();
            _tick_drl();
            _registrar_ponto(idx);
        } else {
            if (_monitor_construido) {
                _vista.status_drl("zerado!", "red");
                std::weak_ptr<bool> w = _vivo;
                _tempo.armar_cosmetico(600, [w, this]() {
                    auto p = w.lock();
                    if (p && *p && !_encerrado) _vista.status_drl("aguardando...", "gray");
                });
            }
            atualizar_progresso();
            _tick_drl();
        }
        return;
    }
    if (q == "EXT") {
        _st.ultima = agora;
        _armar_inatividade();
        return;
    }
    if (q == "LAG") {
        std::size_t lag_local = 0;
        for (auto it = _st.buffer.rbegin(); it != _st.buffer.rend() && *it != nome; ++it) ++lag_local;
        const bool reforcar = lag_local >= std::min(_st.buffer.size(), static_cast<std::size_t>(_st.n));
        _st.buffer.push_back(nome);
        if (_st.buffer.size() > static_cast<std::size_t>(_st.n)) _st.buffer.erase(_st.buffer.begin());
        if (reforcar) _registrar_ponto(idx);
        atualizar_progresso();
        return;
    }
    if (!is_alvo) return;
    bool reforcar = false;
    if (q == "CRF") {
        reforcar = true;
    } else if (q == "FR") {
        if (++_st.cont >= _st.n) {
            _st.cont = 0;
            reforcar = true;
        }
    } else if (q == "VR") {
        if (++_st.cont >= _st.valor_atual()) {
            _st.cont = 0;
            ++_st.idx;
            reforcar = true;
        }
    } else if (q == "FI" || q == "VI") {
        if (_agora_ns - em_ns(_st.ultimo_ref) >= _st.valor_atual() * NS) {
            _st.ultimo_ref = agora;
            ++_st.idx;
            reforcar = true;
        }
    } else if (q == "DRH") {
        _st.alvo_ts.push_back(agora);
        std::vector<double> manter;
        for (double t : _st.alvo_ts)
            if (_agora_ns - em_ns(t) <= _st.janela * NS) manter.push_back(t);
        _st.alvo_ts = std::move(manter);
        if (static_cast<int>(_st.alvo_ts.size()) >= _st.n_req) {
            _st.alvo_ts.clear();
            reforcar = true;
        }
    }
    if (reforcar) _registrar_ponto(idx);
    atualizar_progresso();
}

void MotorSessao::_tick_drl()
{
    if (_encerrado || !_grade_vis || _st.esq != "DRL") return;
    if (_st.esperando && _relogio_grade_ns() - em_ns(_st.inicio) >= std::llround(_st.min_ms * 1e6)) {
        _st.esperando = false;
        if (_monitor_construido) _vista.status_drl(_vista.texto("execucao.drl_disponivel", Json::object()), "lime");
    }
    atualizar_progresso();
    _job_drl = _armar(100, &MotorSessao::_tick_drl);
}

void MotorSessao::_agendar_ft_vt()
{
    if (_encerrado) return;
    const int seg = _st.valor_atual();
    ++_st.idx;
    // A timing that fell a whole interval behind (the event loop was held up)
    // gives no points in a burst: the new interval starts when the loop came
    // back, by the clock itself, not by the instant the late step goes by.
    // That start is a step of its own, due at that moment: the steps and rows
    // overdue before it run first, with the interval that ran (complete) and
    // not one that has not begun yet.
    const std::int64_t real = _tempo.agora_ns();
    if (_grade_em(real) - em_ns(_st.inicio) >= seg * NS) {
        _cancelar_job(_job_ft_vt);
        _job_ft_vt = 0;
        _cancelar_job(_job_retomada_ft_vt);
        std::weak_ptr<bool> w = _vivo;
        _job_retomada_ft_vt = _tempo.armar_em(0.0, [w, this, real]() {
            auto p = w.lock();
            if (!p || !*p) return;
            _job_retomada_ft_vt = 0;
            if (_encerrado || _fase_encerrada) return;
            _st.inicio = static_cast<double>(_grade_em(std::min(real, _tempo.agora_ns()))) / 1e9;
            _armar_ft_vt();
        });
        return;
    }
    _armar_ft_vt();
}

// The automatic point waits for its own instant of grid time, not for a
// polling tick: a tick of 100 ms re-armed from each late run put the points
// several milliseconds behind and the lateness grew over each interval.
void MotorSessao::_armar_ft_vt()
{
    _cancelar_job(_job_ft_vt);
    _job_ft_vt = 0;
    // Hidden, the grid clock stands still: the showing of the grid arms it
    // again. After a hold, the interval's new start arms it.
    if (_encerrado || _fase_encerrando || !_grade_vis || _job_retomada_ft_vt) return;
    const std::int64_t alvo = em_ns(_st.inicio) + _st.valor_anterior() * NS;
    std::weak_ptr<bool> w = _vivo;
    _job_ft_vt = _tempo.armar_em(static_cast<double>(alvo - _grade_em(_tempo.agora_ns())) / 1e9, [w, this, alvo]() {
        auto p = w.lock();
        if (!p || !*p) return;
        _job_ft_vt = 0;
        if (_encerrado || !_grade_vis || !_grade_desde) return;
        const std::int64_t real = _tempo.agora_ns();
        const std::int64_t r = _grade_em(real);
        if (r + TOL_NS < alvo) {
            _armar_ft_vt();  // the timer came early: the clock decides
            return;
        }
        // The point goes by the instant its grid time came, or by the showing
        // of the grid when that time came while it was hidden.
        NoInstante no(*this, std::max(real - (r - alvo), *_grade_desde));
        _ponto_ft_vt();
    });
}

void MotorSessao::_ponto_ft_vt()
{
    atualizar_progresso();
    _ponto_automatico();
    if (_fase_encerrando) return;
    if (_checar_criterio_tempo()) return;
    // The next interval counts from the instant this one was due.
    _st.inicio += _st.valor_anterior();
    _agendar_ft_vt();
}

// A point due by the instant a display ends (its timer and the display's
// share that instant) is given while that display still shows, at its own
// instant: not after the empty screen, nor after the next display has been
// laid out and painted. The same at each second's row (see _tick_contador).
void MotorSessao::_ponto_ft_vt_se_devido()
{
    if (!_job_ft_vt || _fase_encerrando || !_grade_vis || !(_st.esq == "FT" || _st.esq == "VT")) return;
    _devido_no_fim_da_exibicao(_job_ft_vt, em_ns(_st.inicio) + _st.valor_anterior() * NS, &MotorSessao::_ponto_ft_vt);
}

// When the grid time `alvo` that the timer `job` waits for has come by the
// end of the display now ending, the timer is dropped and `depois` runs at
// the instant of `alvo` itself.
void MotorSessao::_devido_no_fim_da_exibicao(IdTimer& job, std::int64_t alvo, void (MotorSessao::*depois)())
{
    const std::int64_t r = _relogio_grade_ns();
    if (r + TOL_NS < alvo) return;
    _cancelar_job(job);
    job = 0;
    NoInstante no(*this, _agora_ns() - std::max<std::int64_t>(r - alvo, 0));
    (this->*depois)();
}

// The monitor's running count of the interval, a decoration: no precision asked.
void MotorSessao::_tick_progresso_ft_vt()
{
    if (_encerrado || _fase_encerrada || !(_st.esq == "FT" || _st.esq == "VT")) return;
    atualizar_progresso();
    std::weak_ptr<bool> w = _vivo;
    _job_extra.push_back(_tempo.armar_cosmetico(100, [w, this]() {
        auto p = w.lock();
        if (p && *p) _tick_progresso_ft_vt();
    }));
}

void MotorSessao::_ponto_automatico()
{
    std::optional<int> idx;
    if (_alvo_nome) {
        for (std::size_t i = 0; i < _posicoes.size(); ++i)
            if (_posicoes[i] && *_posicoes[i] == *_alvo_nome) {
                idx = static_cast<int>(i);
                break;
            }
    }
    _registrar_ponto(idx, true);
}

// The refresh of the monitor and the time criterion. The inactivity end has
// a timer of its own (below).
void MotorSessao::_tick_ext()
{
    _ext_ns.reset();
    if (_encerrado) return;
    atualizar_progresso();
    if (_checar_criterio_tempo()) return;
    const NoInstante um_so(*this, _agora_ns());  // the instant `_depois` arms from, read once
    _job_extra.push_back(_armar(500, &MotorSessao::_tick_ext));
    _ext_ns = _agora_ns() + 500 * 1'000'000LL;
}

std::int64_t MotorSessao::_prazo_inatividade_ns() const
{
    return em_ns(_st.ultima) + std::llround(*_st.inativ_ms * 1e6);
}

// The inactivity end comes at its own instant of grid time, the last
// response's plus the limit, on the clock the rows are written by: a tick
// of 500 ms of wall time put it up to half a second of grid time late, and
// a row between saw more time without a response than the limit.
void MotorSessao::_armar_inatividade()
{
    _cancelar_job(_job_inatividade);
    _job_inatividade = 0;
    // Hidden, the grid clock stands still: the showing of the grid arms it again.
    if (_encerrado || _fase_encerrada || _st.esq != "EXT" || !_st.inativ_ms || !_grade_vis) return;
    const std::int64_t alvo = _prazo_inatividade_ns();
    std::weak_ptr<bool> w = _vivo;
    _job_inatividade =
        _tempo.armar_em(static_cast<double>(alvo - _grade_em(_tempo.agora_ns())) / 1e9, [w, this, alvo]() {
            auto p = w.lock();
            if (!p || !*p) return;
            _job_inatividade = 0;
            if (_encerrado || _fase_encerrada || !_grade_vis || !_grade_desde) return;
            const std::int64_t real = _tempo.agora_ns();
            const std::int64_t r = _grade_em(real);
            if (r + TOL_NS < alvo) {
                _armar_inatividade();  // the timer came early: the clock decides
                return;
            }
            NoInstante no(*this, real - (r - alvo));
            _encerrar_fase();
        });
}

// A limit reached by the instant a display ends ends the phase then, at its
// own instant, while that display still shows.
void MotorSessao::_inatividade_no_fim_da_exibicao()
{
    if (!_job_inatividade || !_grade_vis || _st.esq != "EXT" || !_st.inativ_ms) return;
    _devido_no_fim_da_exibicao(_job_inatividade, _prazo_inatividade_ns(), &MotorSessao::_encerrar_fase);
}

void MotorSessao::_retomar_timer_esquema()
{
    if (_st.esq == "DRL" && _st.esperando) {
        _cancelar_job(_job_drl);
        _job_drl = 0;
        _tick_drl();
    }
    if (_st.esq == "FT" || _st.esq == "VT") _armar_ft_vt();
    if (_st.esq == "EXT") _armar_inatividade();
}

void MotorSessao::atualizar_progresso()
{
    if (!_op.pre_teste || !_monitor_construido) return;
    TextosProgresso tr;
    if (_st.esq == "CRF")
        tr.crf = _vista.texto(_reforcos_fase == 1 ? "execucao.progresso_crf_singular" : "execucao.progresso_crf_plural",
                              Json{{"n", _reforcos_fase}});
    if (_st.esq == "DRH")
        tr.drh = _vista.texto("execucao.progresso_drh",
                              Json{{"n_ac", _st.alvo_ts.size()}, {"n_req", _st.n_req}, {"janela", _st.janela}});
    _vista.progresso(progresso_monitor(_st, _relogio_grade(), _reforcos_fase, tr));
}

std::string MotorSessao::_progresso_str_csv() const
{
    return sessao::_progresso_str_csv(_st, _relogio_grade(), _reforcos_fase);
}

// ---------------------------------------------------------------- points

void MotorSessao::_registrar_ponto(std::optional<int> idx, bool automatico)
{
    if (_fase_encerrando) return;
    const RC rc = _serv.rc_da_fase(fase_atual());
    ++_pontos;
    ++_reforcos_fase;
    const bool alcancavel = idx.has_value() && _grade_vis;
    _vista.ponto(_pontos, rc.brilho && alcancavel ? idx : std::nullopt, rc.mais1 && alcancavel ? idx : std::nullopt,
                 automatico);
    _rc_apresentar("ponto", rc);
    _checar_criterio_reforcos();
}

void MotorSessao::_checar_criterio_reforcos()
{
    if (_fase_encerrando) return;
    const Json& crit = campo(fase_atual(), "criterio_reforcos");
    if (aparar(texto_de(crit)).empty()) return;
    const auto n = ler_inteiro(crit);
    if (!n) return;
    if (_reforcos_fase >= *n) {
        _fase_encerrando = true;
        _depois(
            400, [this]() { _encerrar_fase(); }, true);
    }
}

void MotorSessao::_rc_apresentar(const std::string& origem, const RC& rc)
{
    if (rc.espiral) _rc_avancar();
    if (rc.sons.empty()) return;
    int n = rc.sons.front();
    if (rc.sons.size() > 1) {
        std::uniform_int_distribution<std::size_t> d(0, rc.sons.size() - 1);
        n = rc.sons[d(_rng_som)];
    }
    const int vol = volume();
    // The row records what the session asked for: a sound the machine cannot
    // play (no player, no file) is the player's to log, and its row stays.
    _serv.tocar(n, vol);
    const std::string seg = base::numero_texto::fixo(_tempo.agora() - _inicio_mono, 2);
    _linhas_som.push_back(
        {static_cast<long long>(_linhas_som.size() + 1), _fase_idx + 1, contador1, seg, origem, n, vol});
}

void MotorSessao::_rc_na_ext(int idx)
{
    const RC rc = _serv.rc_da_fase(fase_atual());
    if (rc.brilho) _vista.piscar_figura(idx);
    _rc_apresentar("clique_EXT", rc);
}

void MotorSessao::_rc_avancar()
{
    ++_rc_passos;
    _vista.rc_atualizar(_rc_passos);
}

}  // namespace veltramond::sessao
