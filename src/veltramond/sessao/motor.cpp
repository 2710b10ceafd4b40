#include "sessao/motor.h"

#include <filesystem>
#include <system_error>

#include "sessao/motor_interno.h"

namespace veltramond::sessao {

using namespace motor_interno;

std::mt19937_64& gerador_programa()
{
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

MotorSessao::MotorSessao(Tempo& tempo, ServicosSessao& serv, Vista& vista, Json experimento, OpcoesSessao opcoes)
    : _exp(std::move(experimento)), _op(std::move(opcoes)), _tempo(tempo), _serv(serv), _vista(vista),
      _vivo(std::make_shared<bool>(true))
{
    if (!_exp.is_object()) _exp = Json::object();
    const Json& f = campo(_exp, "fases");
    _fases = f.is_array() ? f : Json::array();
    _vol_idx = std::clamp(_op.vol_idx, 0, static_cast<int>(VOLUMES.size()) - 1);
    _rng_som.seed(std::random_device{}());
    _rng_programa = &gerador_programa();
    _inicio_mono = _tempo.agora();
    _preparar_fase(0);
}

MotorSessao::~MotorSessao()
{
    *_vivo = false;
    cancelar_timers();
}

// A step `ms` after the instant the current one goes by (a late timer's
// own, a press's), run at its own instant however late its timer runs: after
// a hold of the event loop, the phase's end 400 ms after the point that met
// its criterion, the next phase 200 ms after an end, and each polling step
// come when they would have come without the hold, among the overdue steps.
IdTimer MotorSessao::_depois(int ms, std::function<void()> f, bool muda_a_tela)
{
    std::weak_ptr<bool> w = _vivo;
    const std::int64_t devido = _agora_ns() + static_cast<std::int64_t>(std::max(ms, 0)) * 1'000'000;
    const double falta = static_cast<double>(devido - _tempo.agora_ns()) / 1e9;
    std::optional<std::uint64_t> n;
    if (muda_a_tela) {
        n = ++_n_transicoes;
        _transicoes.emplace(*n, devido);
    }
    return _tempo.armar_em(falta, [w, this, f = std::move(f), devido, n]() {
        auto p = w.lock();
        if (!p || !*p) return;
        if (n) _transicoes.erase(*n);
        NoInstante no(*this, std::min(devido, _tempo.agora_ns()));
        f();
    });
}

IdTimer MotorSessao::_armar(int ms, void (MotorSessao::*f)())
{
    return _depois(ms, [this, f]() { (this->*f)(); });
}

// ---------------------------------------------------------------- run and phases

const Json& MotorSessao::fase_atual() const
{
    static const Json vazio = Json::object();
    if (_fase_idx >= 0 && static_cast<std::size_t>(_fase_idx) < _fases.size())
        return _fases[static_cast<std::size_t>(_fase_idx)];
    return vazio;
}

void MotorSessao::_cancelar_job(IdTimer tid)
{
    if (tid != 0) _tempo.cancelar(tid);
}

void MotorSessao::_cancelar_extras()
{
    _cancelar_job(_job_drl);
    _job_drl = 0;
    _cancelar_job(_job_ft_vt);
    _job_ft_vt = 0;
    _cancelar_job(_job_retomada_ft_vt);
    _job_retomada_ft_vt = 0;
    _cancelar_job(_job_inatividade);
    _job_inatividade = 0;
    for (auto id : _job_extra) _cancelar_job(id);
    _job_extra.clear();
    _ext_ns.reset();
}

void MotorSessao::cancelar_timers()
{
    _cancelar_job(_job_ciclo);
    _job_ciclo = 0;
    _cancelar_job(_job_tick);
    _job_tick = 0;
    _cancelar_extras();
    // The session stops here: the file written afterwards (a question may
    // come first) shows the state of this moment, not of the saving.
    _parar_relogio_grade();
}

void MotorSessao::_encerrar_experimento()
{
    if (_encerrado) return;
    _encerrado = true;
    _vista.encerrar_experimento();
}

bool MotorSessao::encerrar_agora(Seguimento seguimento)
{
    cancelar_timers();
    if (_encerrado) return false;
    if (seguimento == Seguimento::pela_vista)
        _encerrar_experimento();
    else
        _encerrado = true;
    return true;
}

void MotorSessao::iniciar_experimento()
{
    if (_encerrado) return;
    _piso_entrada_ns = std::max(_piso_entrada_ns, _tempo.agora_ns());
    if (!_fases.empty())
        _iniciar_fase(0);
    else
        _encerrar_experimento();
}

bool MotorSessao::_dentro_da_pasta(const std::string& caminho)
{
    namespace fs = std::filesystem;
    const std::string pasta = _serv.pasta_figuras();
    if (pasta.empty() || caminho.empty()) return false;
    std::error_code ec;
    const fs::path raiz = fs::weakly_canonical(fs::u8path(pasta), ec);
    if (ec) return false;
    const fs::path alvo = fs::weakly_canonical(fs::u8path(caminho), ec);
    if (ec) return false;
    auto r = raiz.begin(), a = alvo.begin();
    for (; r != raiz.end(); ++r, ++a) {
        if (r->empty()) continue;  // trailing separator
        if (a == alvo.end() || *r != *a) return false;
    }
    return a != alvo.end();
}

void MotorSessao::_garantir_nome(const std::string& nome)
{
    for (const auto& [n, c] : _cliques_fig)
        if (n == nome) return;
    _cliques_fig.emplace_back(nome, 0);
}

long long MotorSessao::cliques_de(const std::string& nome) const
{
    for (const auto& [n, c] : _cliques_fig)
        if (n == nome) return c;
    return 0;
}

bool MotorSessao::tem_imagem(const std::string& nome) const
{
    return std::find(_figuras.begin(), _figuras.end(), nome) != _figuras.end();
}

void MotorSessao::_preparar_fase(int n)
{
    if (n < 0 || static_cast<std::size_t>(n) >= _fases.size()) return;
    std::vector<std::string> dentro;
    for (const auto& c : caminhos_de(_fases[static_cast<std::size_t>(n)]))
        if (_dentro_da_pasta(c)) dentro.push_back(c);
    if (!dentro.empty()) _serv.preparar_figuras(dentro, _op.fig_w, _op.fig_h);
}

std::vector<std::string> MotorSessao::figuras_da_sessao()
{
    std::vector<std::string> r;
    for (const auto& f : _fases)
        for (const auto& c : caminhos_de(f))
            if (std::find(r.begin(), r.end(), c) == r.end() && _dentro_da_pasta(c)) r.push_back(c);
    return r;
}

void MotorSessao::_iniciar_fase(int n)
{
    if (_encerrado) return;
    _fase_encerrando = false;
    _fase_encerrada = false;
    _fase_idx = n;
    _grade_vis = false;
    _parar_relogio_grade();
    _vazia_desde.reset();
    _reforcos_fase = 0;
    _buf_lag.clear();
    _lag_apresentado = 0;
    _tempo_fase = _agora_ns();
    _min_fig.clear();
    _min_ticks = 0;
    _min_idx = 0;

    if (_op.pre_teste) _vista.painel_esquerdo(n);

    const Json& fase = fase_atual();
    _figuras.clear();
    _caminhos.clear();
    for (const auto& caminho : caminhos_de(fase)) {
        const std::string nome = nome_figura(caminho);
        auto it = std::find_if(_caminhos.begin(), _caminhos.end(), [&](const auto& p) { return p.first == nome; });
        if (it != _caminhos.end())
            it->second = caminho;
        else
            _caminhos.emplace_back(nome, caminho);
        _garantir_nome(nome);
        // Records may come from imports or syncs: only files inside the figure pool are opened.
        if (!_dentro_da_pasta(caminho)) {
            _serv.log("AVISO", "[SESSAO] figura fora da pasta de figuras ignorada: " + nome);
            continue;
        }
        if (_serv.carregar_figura(nome, caminho, _op.fig_w, _op.fig_h) && !tem_imagem(nome)) _figuras.push_back(nome);
    }
    _preparar_fase(n + 1);

    if (_op.com_som && volume() < 100) {
        for (int s : _serv.rc_da_fase(fase).sons) _serv.copia_atenuada(s, volume());
    }

    if (_figuras.empty()) {
        const int proxima = n + 1;
        if (static_cast<std::size_t>(proxima) < _fases.size())
            _depois(
                100, [this, proxima]() { _iniciar_fase(proxima); }, true);
        else
            _depois(
                100, [this]() { _encerrar_experimento(); }, true);
        return;
    }

    std::tie(_alvo_nome, _alvo_caminho) = _resolver_alvo(n);
    // A target without a cell would make a phase in which no point can be
    // earned: draw the target again among the figures that are shown, and say so in the log.
    if (_alvo_nome && !tem_imagem(*_alvo_nome)) {
        std::vector<std::string> cand;
        for (const auto& c : caminhos_de(fase))
            if (tem_imagem(nome_figura(c)) && (!_alvo_anterior || c != *_alvo_anterior)) cand.push_back(c);
        if (cand.empty())
            for (const auto& c : caminhos_de(fase))
                if (tem_imagem(nome_figura(c))) cand.push_back(c);
        const std::string antigo = *_alvo_nome;
        if (texto_de(campo(fase, "figura_alvo")) == "Fixa" && !cand.empty()) {
            _alvo_caminho = cand.front();
        } else if (!cand.empty()) {
            std::uniform_int_distribution<std::size_t> d(0, cand.size() - 1);
            _alvo_caminho = cand[d(*_rng_programa)];
        }
        _alvo_nome = nome_figura(*_alvo_caminho);
        _serv.log("AVISO", "[SESSAO] fase " + std::to_string(n + 1) + ": figura-alvo " + antigo +
                               " sem imagem na grade; alvo usado: " + *_alvo_nome);
    }

    if (_op.pre_teste && _alvo_caminho && _dentro_da_pasta(*_alvo_caminho)) _vista.mini_alvo(*_alvo_caminho);

    _cancelar_extras();
    _init_esquema(fase);
    if (_op.pre_teste) _tick_monitor();
    _cancelar_job(_job_tick);
    _job_tick = 0;
    _tick_contador();
    // A time criterion of 0 or less ends the phase inside that tick: no display then.
    if (!_fase_encerrada) _iniciar_ciclo();
}

void MotorSessao::_encerrar_fase()
{
    if (_encerrado || _fase_encerrada) return;
    _fase_encerrada = true;
    _cancelar_job(_job_ciclo);
    _job_ciclo = 0;
    _cancelar_job(_job_tick);
    _job_tick = 0;
    _cancelar_extras();
    _gravar_segundos_vazia();
    _dobrar_pendentes_p2();
    _ocultar_grade();
    _grade_acum = contador1 * NS;
    _fechar_bloco_minuto();
    _alvo_anterior = _alvo_caminho;
    if (_alvo_caminho) _ultima_alvo = _alvo_caminho;

    const int proxima = _fase_idx + 1;
    const Json& fase = fase_atual();
    const Json& tj = campo(fase, "tipo_entre_fases");
    const std::string tipo = (fase.is_object() && fase.contains("tipo_entre_fases")) ? texto_de(tj) : "Sem texto";
    const std::string texto = aparar(texto_de(campo(fase, "texto_entre_fases")));
    if (tipo != "Sem texto" && !texto.empty()) {
        _vista.mostrar_entre_fases(texto, tipo, proxima);
        return;
    }
    if (static_cast<std::size_t>(proxima) < _fases.size()) {
        _depois(
            200, [this, proxima]() { _iniciar_fase(proxima); }, true);
    } else {
        _concluido = true;
        _encerrar_experimento();
    }
}

void MotorSessao::continuar_entre_fases(const std::string& texto, const std::string& resposta, int proxima)
{
    _linhas_p3.push_back({_fase_idx + 1, cortar_utf8(texto, 200), aparar(resposta)});
    if (!_instante) _piso_entrada_ns = std::max(_piso_entrada_ns, _tempo.agora_ns());
    if (static_cast<std::size_t>(proxima) < _fases.size()) {
        _depois(
            200, [this, proxima]() { _iniciar_fase(proxima); }, true);
    } else {
        _concluido = true;
        _depois(
            200, [this]() { _encerrar_experimento(); }, true);
    }
}

// ---------------------------------------------------------------- grid clock and cycle

std::int64_t MotorSessao::_grade_em(std::int64_t instante) const
{
    return _grade_desde ? _grade_acum + (instante - *_grade_desde) : _grade_acum;
}

std::int64_t MotorSessao::_vazia_em(std::int64_t instante) const { return _vazia_desde ? instante - *_vazia_desde : 0; }

std::int64_t MotorSessao::_relogio_grade_ns() const { return _grade_em(_agora_ns()); }

std::int64_t MotorSessao::_relogio_vazia_ns() const { return _vazia_em(_agora_ns()); }

double MotorSessao::_relogio_grade() const { return static_cast<double>(_relogio_grade_ns()) / 1e9; }

double MotorSessao::_relogio_vazia() const { return static_cast<double>(_relogio_vazia_ns()) / 1e9; }

void MotorSessao::_correr_relogio_grade()
{
    if (!_grade_desde) _grade_desde = _agora_ns();
}

void MotorSessao::_parar_relogio_grade()
{
    if (_grade_desde) _grade_acum += _agora_ns() - *_grade_desde;
    _grade_desde.reset();
}

void MotorSessao::_iniciar_ciclo()
{
    if (_encerrado || _fase_encerrada) return;
    _cancelar_job(_job_ciclo);
    _job_ciclo = 0;
    const auto v = ler_inteiro(campo(fase_atual(), "n_segundos"));
    const long long n_seg = (!v || *v == 0) ? 5 : std::clamp(*v, 1LL, MAX_SEGUNDOS);
    _exibir_grade();
    const std::int64_t alvo = ((_relogio_grade_ns() + TOL_NS) / NS + n_seg) * NS;
    _agendar_no_relogio(true, alvo, &MotorSessao::_iniciar_intervalo);
}

void MotorSessao::_agendar_no_relogio(bool grade, std::int64_t alvo, void (MotorSessao::*depois)())
{
    _cancelar_job(_job_ciclo);
    _ciclo_alvo = alvo;
    _ciclo_na_grade = grade;
    // Timers are armed against the real clock, whatever instant the current step goes by.
    const std::int64_t real = _tempo.agora_ns();
    const std::int64_t agora = grade ? _grade_em(real) : _vazia_em(real);
    std::weak_ptr<bool> w = _vivo;
    _job_ciclo = _tempo.armar_em(static_cast<double>(alvo - agora) / 1e9, [w, this, grade, alvo, depois]() {
        auto p = w.lock();
        if (!p || !*p) return;
        _job_ciclo = 0;
        if (_encerrado) return;
        const std::int64_t real = _tempo.agora_ns();
        const std::int64_t r = grade ? _grade_em(real) : _vazia_em(real);
        if (r + TOL_NS < alvo) {
            _agendar_no_relogio(grade, alvo, depois);  // the timer came early: the clock decides
            return;
        }
        // The step happens at the instant its clock reached the deadline, however late the timer ran.
        NoInstante no(*this, real - (r - alvo));
        (this->*depois)();
    });
}

void MotorSessao::_iniciar_intervalo()
{
    if (_encerrado) return;
    _ponto_ft_vt_se_devido();
    if (_encerrado || _fase_encerrada) return;
    _inatividade_no_fim_da_exibicao();
    if (_encerrado || _fase_encerrada) return;
    const Json& fase = fase_atual();
    long long x_seg = 2;
    if (fase.contains("x_segundos")) {
        const Json& v = fase["x_segundos"];
        if (v.is_null() || (v.is_string() && aparar(v.get<std::string>()).empty()))
            x_seg = 0;
        else if (auto n = ler_inteiro(v))
            x_seg = *n;
    }
    if (x_seg > 0) {
        _ocultar_grade();
        _agendar_no_relogio(false, std::min(x_seg, MAX_SEGUNDOS) * NS, &MotorSessao::_retomar_ciclo);
    } else {
        if (_checar_criterio_tempo()) return;
        _iniciar_ciclo();
    }
}

void MotorSessao::_retomar_ciclo()
{
    if (_encerrado) return;
    if (_checar_criterio_tempo()) return;
    _iniciar_ciclo();
}

void MotorSessao::_exibir_grade()
{
    _gravar_segundos_grade();
    _gravar_segundos_vazia();
    _vazia_desde.reset();
    _dobrar_pendentes_p2();
    _grade_vis = true;
    _posicoes = texto_de(campo(fase_atual(), "modo_posicao")) == "Fixa" ? _posicoes_fixas() : _sortear_posicoes();
    _vista.exibir_celulas(_posicoes, std::set<std::string>(_figuras.begin(), _figuras.end()));
    _correr_relogio_grade();
    _alinhar_tick();
    _retomar_timer_esquema();
    _vista.estado_grade(true);
    _vista.ciclo_exibido();
}

void MotorSessao::_ocultar_grade()
{
    _gravar_segundos_grade();
    _dobrar_pendentes_p1();
    _grade_vis = false;
    _parar_relogio_grade();
    ++ocorrencia_vazia;
    contador2 = 0;
    _vazia_desde = _agora_ns();
    _vista.ocultar_celulas();
    _vista.estado_grade(false);
}

bool MotorSessao::_checar_criterio_tempo()
{
    if (_fase_encerrando) return true;
    const std::string s = aparar(texto_de(campo(fase_atual(), "criterio_tempo_min")));
    if (s.empty()) return false;
    const auto m = ler_inteiro(Json(s));
    if (!m) return false;
    if (*m > MAX_SEGUNDOS / 60) return false;  // beyond any session
    const std::int64_t desde = _tempo_fase ? _agora_ns() - *_tempo_fase : 0;
    if (desde >= *m * 60 * NS) {
        _encerrar_fase();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- target and layout

std::pair<std::optional<std::string>, std::optional<std::string>> MotorSessao::_resolver_alvo(int n)
{
    using Par = std::pair<std::optional<std::string>, std::optional<std::string>>;
    if (n < 0 || static_cast<std::size_t>(n) >= _fases.size()) return Par{};
    const Json& fase = _fases[static_cast<std::size_t>(n)];
    const Json& e = campo(fase, "esquema");
    const std::string esq = e.is_null() ? "CRF" : texto_de(e);
    if (esq == "EXT" || esq == "LAG") return Par{};
    const Json& a = campo(fase, "figura_alvo");
    const std::string alvo = a.is_null() ? "Sorteada" : texto_de(a);
    const auto estim = caminhos_de(fase);
    if (alvo == "Fixa") {
        // The store hands the fixed target back as a path under the figure
        // pool, the editor writes the bare file name: compare file names.
        const std::string nome = nome_figura(texto_de(campo(fase, "figura_fixa")));
        for (const auto& c : estim)
            if (nome_figura(c) == nome) return Par{nome_figura(c), c};
        if (estim.empty()) return Par{};
        return Par{nome_figura(estim.front()), estim.front()};
    }
    if (alvo == "Manter da fase anterior" && _ultima_alvo) return Par{nome_figura(*_ultima_alvo), *_ultima_alvo};
    std::vector<std::string> cand;
    for (const auto& c : estim)
        if (!_alvo_anterior || c != *_alvo_anterior) cand.push_back(c);
    if (cand.empty()) cand = estim;
    if (cand.empty()) return Par{};
    std::uniform_int_distribution<std::size_t> d(0, cand.size() - 1);
    const std::string c = cand[d(*_rng_programa)];
    return Par{nome_figura(c), c};
}

std::vector<std::optional<std::string>> MotorSessao::_sortear_posicoes()
{
    std::vector<std::optional<std::string>> pos;
    for (std::size_t i = 0; i < _figuras.size() && i < 9; ++i) pos.emplace_back(_figuras[i]);
    while (pos.size() < 9) pos.emplace_back(std::nullopt);
    std::shuffle(pos.begin(), pos.end(), *_rng_programa);
    return pos;
}

std::vector<std::optional<std::string>> MotorSessao::_posicoes_fixas()
{
    const Json& salvo = campo(fase_atual(), "posicoes_estimulos");
    if (!salvo.is_array() || salvo.size() != 9) return _sortear_posicoes();
    std::vector<std::optional<std::string>> pos;
    for (const auto& e : salvo) {
        const std::string s = texto_de(e);
        if (s.empty()) {
            pos.emplace_back(std::nullopt);
            continue;
        }
        const std::string nome = nome_figura(s);
        pos.emplace_back(tem_imagem(nome) ? std::optional<std::string>(nome) : std::nullopt);
    }
    return pos;
}

// ---------------------------------------------------------------- responses

// Every press and release goes by the instant of its own input event, as it
// would have without a hold of the interface thread: the steps due before
// that instant run first, the input is taken in the state they leave (the
// display, the cell's figure, the grid clock, the schedule's timing), and
// the steps due after it run in their own turn afterwards. Whether some
// step was overdue when it was handed over changes nothing. Nothing goes
// back before a step that already ran, nor before an input already taken:
// an input handed over after such a step counts in the state it left, at its
// instant at the earliest.
//
// A display that changed during a hold: the screen kept showing what it
// showed when the thread was held, until the thread drew again; an input
// handed over before the step that changes the screen (a display's end or
// start, a phase's end or start, the session's end) has run was made on the
// screen as it still stood. Such an input, made after that step's instant, is
// taken at that very instant, before the step, in the state the participant
// saw: the figure under it then, the display it belonged to, that display's
// rows; the step runs after it. A figure not yet drawn never receives an
// input. Inputs made before the change keep their own instants.
void MotorSessao::_no_instante_da_entrada(std::optional<std::int64_t> instante, const std::function<void()>& resposta)
{
    if (_instante) {  // inside a step: its own instant
        resposta();
        return;
    }
    const std::int64_t agora = _tempo.agora_ns();
    const std::int64_t piso = std::min(agora, std::max(_tempo.ultimo_devido_ns(), _piso_entrada_ns));
    std::int64_t t = instante ? std::clamp(*instante, piso, agora) : agora;
    const auto vivo = _vivo;
    // The steps due before the input, one deadline at a time, up to the first
    // change of the screen still to come by its instant: a step may arm
    // another (the next second's row, which may be the one that ends the
    // phase by time) or bring a change forward (a point that meets the
    // criterion).
    for (;;) {
        const auto mudanca = _proxima_mudanca_da_tela_ns();
        const bool antes_da_mudanca = mudanca && *mudanca <= t;
        const std::int64_t ate = antes_da_mudanca ? *mudanca - 1 : t;
        const auto devido = _tempo.proximo_devido_ns();
        if (!devido || *devido > ate) {
            if (antes_da_mudanca) t = std::max(*mudanca, piso);
            break;
        }
        _tempo.rodar_devidos_ate(*devido);
        if (!*vivo) return;
    }
    if (!*vivo) return;
    _piso_entrada_ns = std::max(_piso_entrada_ns, t);
    NoInstante no(*this, t);
    resposta();
}

std::optional<std::int64_t> MotorSessao::_proxima_mudanca_da_tela_ns() const
{
    std::optional<std::int64_t> r;
    const auto menor = [&r](std::optional<std::int64_t> c) {
        if (c && (!r || *c < *r)) r = c;
    };
    const auto na_grade = [this](std::int64_t alvo) -> std::optional<std::int64_t> {
        if (!_grade_desde) return std::nullopt;
        return *_grade_desde - _grade_acum + alvo;
    };
    std::optional<std::int64_t> ciclo;
    if (_job_ciclo) {
        if (_ciclo_na_grade)
            ciclo = na_grade(_ciclo_alvo);
        else if (_vazia_desde)
            ciclo = *_vazia_desde + _ciclo_alvo;
    }
    menor(ciclo);
    if (_job_inatividade && _st.inativ_ms) menor(na_grade(_prazo_inatividade_ns()));
    for (const auto& [n, devido] : _transicoes) menor(devido);
    // The time criterion ends the phase at the first of its checks at or
    // after its instant: the cycle's steps, the second's row, the FT or VT
    // point, the EXT tick.
    if (_fase_encerrando || _fase_encerrada || !_tempo_fase) return r;
    const std::string s = aparar(texto_de(campo(fase_atual(), "criterio_tempo_min")));
    const auto m = s.empty() ? std::nullopt : ler_inteiro(Json(s));
    if (!m || *m > MAX_SEGUNDOS / 60) return r;
    const std::int64_t prazo = *_tempo_fase + *m * 60 * NS;
    std::optional<std::int64_t> tick;
    if (_job_tick) {
        if (_grade_vis && _grade_desde)
            tick = *_grade_desde + (contador1 + 1) * NS - _grade_acum;
        else if (_vazia_desde)
            tick = *_vazia_desde + (contador2 + 1) * NS;
    }
    std::optional<std::int64_t> ft_vt;
    if (_job_ft_vt && _grade_desde)
        ft_vt = std::max(*na_grade(em_ns(_st.inicio) + _st.valor_anterior() * NS), *_grade_desde);
    for (const auto& c : {ciclo, tick, ft_vt, _ext_ns})
        if (c && *c >= prazo) menor(c);
    return r;
}

void MotorSessao::_clicar(int idx, std::optional<std::int64_t> instante)
{
    _no_instante_da_entrada(instante, [this, idx]() { _resposta_na_celula(idx); });
}

bool MotorSessao::_figura_na_celula(int idx) const
{
    return idx >= 0 && static_cast<std::size_t>(idx) < _posicoes.size() && _posicoes[static_cast<std::size_t>(idx)] &&
           !_posicoes[static_cast<std::size_t>(idx)]->empty();
}

void MotorSessao::_pressao_na_celula(int idx, std::optional<std::int64_t> instante)
{
    _no_instante_da_entrada(instante, [this, idx]() {
        if (!_figura_na_celula(idx)) _resposta_na_celula(idx);
    });
}

void MotorSessao::soltura_na_celula(int idx, std::optional<std::int64_t> instante)
{
    _no_instante_da_entrada(instante, [this, idx]() {
        if (_figura_na_celula(idx)) _resposta_na_celula(idx);
    });
}

void MotorSessao::_resposta_na_celula(int idx)
{
    if (_encerrado || !_grade_vis) return;
    std::optional<std::string> nome;
    if (idx >= 0 && static_cast<std::size_t>(idx) < _posicoes.size()) nome = _posicoes[static_cast<std::size_t>(idx)];
    if (!nome || nome->empty()) {
        ++_cliques_vazia_exibicao;
        ++_seg_vazia_exib;
        return;
    }
    _garantir_nome(*nome);
    for (auto& [n, c] : _cliques_fig)
        if (n == *nome) ++c;
    ++_seg_fig[*nome];
    ++_min_fig[*nome];
    if (texto_de(campo(fase_atual(), "esquema")) == "EXT") _rc_na_ext(idx);
    int lag = 0;
    bool achou = false;
    for (auto it = _buf_lag.rbegin(); it != _buf_lag.rend(); ++it) {
        if (*it == *nome) {
            achou = true;
            break;
        }
        ++lag;
    }
    (void)achou;
    _lag_apresentado = lag;
    _lag_apresentado_acum += lag;
    _buf_lag.push_back(*nome);
    if (_buf_lag.size() > 8) _buf_lag.erase(_buf_lag.begin());
    _processar_esquema(idx, *nome, _alvo_nome && *nome == *_alvo_nome);
}

void MotorSessao::pressao(const Pressao& p)
{
    if (p.celula) _pressao_na_celula(*p.celula, p.instante);
    _clicar_fora(p.x_tela, p.em_controle, p.instante);
}

void MotorSessao::_clicar_fora(std::optional<double> x_tela, bool em_controle, std::optional<std::int64_t> instante)
{
    if (_op.pre_teste && _monitor_construido && x_tela) {
        if (*x_tela < _op.painel_w || *x_tela > _op.sw - _op.painel_w) return;
    }
    if (em_controle) return;
    _no_instante_da_entrada(instante, [this]() { _pressao_na_tela_vazia(); });
}

void MotorSessao::_pressao_na_tela_vazia()
{
    if (_encerrado || _grade_vis) return;
    ++_cliques_vazia;
    ++_seg_vazia;
}

}  // namespace veltramond::sessao
