#include "sessao/motor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "base/numero_texto.h"

namespace veltramond::sessao {

namespace {
constexpr std::int64_t NS = 1'000'000'000;
// A reading a hair below a whole second (such as 4.9999999) counts as that second.
constexpr std::int64_t TOL_NS = 1'000;
// Longest display, empty screen or time criterion taken literally; longer ones wait as long.
constexpr long long MAX_SEGUNDOS = 1'000'000'000;

// Schedule state times are grid-clock seconds taken from whole-nanosecond
// readings: rounding brings back the exact reading, so comparisons are exact.
std::int64_t em_ns(double segundos) { return std::llround(segundos * 1e9); }

// First `n` code points of a UTF-8 text.
std::string cortar_utf8(const std::string& s, std::size_t n) {
    std::size_t i = 0, cont = 0;
    while (i < s.size() && cont < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t passo = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        i += passo;
        ++cont;
    }
    return s.substr(0, std::min(i, s.size()));
}

std::vector<std::string> caminhos_de(const Json& fase) {
    std::vector<std::string> r;
    const Json& e = campo(fase, "estimulos");
    if (!e.is_array()) return r;
    for (const auto& p : e)
        if (p.is_string()) r.push_back(p.get<std::string>());
    return r;
}
}  // namespace

std::mt19937_64& gerador_programa() {
    static std::mt19937_64 g{std::random_device{}()};
    return g;
}

MotorSessao::MotorSessao(Tempo& tempo, ServicosSessao& serv, Vista& vista, Json experimento, OpcoesSessao opcoes)
    : _exp(std::move(experimento)), op(std::move(opcoes)), tempo_(tempo), serv_(serv), vista_(vista),
      vivo_(std::make_shared<bool>(true)) {
    if (!_exp.is_object()) _exp = Json::object();
    const Json& f = campo(_exp, "fases");
    _fases = f.is_array() ? f : Json::array();
    _vol_idx = std::clamp(op.vol_idx, 0, static_cast<int>(VOLUMES.size()) - 1);
    _rng_som.seed(std::random_device{}());
    rng_programa = &gerador_programa();
    _inicio_mono = tempo_.agora();
    preparar_fase(0);
}

MotorSessao::~MotorSessao() {
    *vivo_ = false;
    cancelar_timers();
}

// A polling step goes by the instant it was due, not by the moment a hold
// of the event loop let it run: what it decides (a time criterion met) is
// decided at its own place among the overdue steps.
IdTimer MotorSessao::armar(int ms, void (MotorSessao::*f)()) {
    std::weak_ptr<bool> w = vivo_;
    const std::int64_t devido = tempo_.agora_ns() + static_cast<std::int64_t>(std::max(ms, 0)) * 1'000'000;
    return tempo_.armar(ms, [w, this, f, devido]() {
        auto p = w.lock();
        if (!p || !*p) return;
        const auto anterior = _instante;
        _instante = std::min(devido, tempo_.agora_ns());
        (this->*f)();
        if (*p) _instante = anterior;
    });
}

namespace {
template <class F>
IdTimer depois_de(Tempo& t, const std::shared_ptr<bool>& vivo, int ms, F f) {
    std::weak_ptr<bool> w = vivo;
    return t.armar(ms, [w, f]() {
        auto p = w.lock();
        if (!p || !*p) return;
        f();
    });
}
}  // namespace

#define DEPOIS(ms, corpo) depois_de(tempo_, vivo_, (ms), [this]() corpo)

// ---------------------------------------------------------------- run and phases

const Json& MotorSessao::_fase_atual() const {
    static const Json vazio = Json::object();
    if (_fase_idx >= 0 && static_cast<std::size_t>(_fase_idx) < _fases.size()) return _fases[static_cast<std::size_t>(_fase_idx)];
    return vazio;
}

void MotorSessao::_cancelar_job(IdTimer tid) {
    if (tid != 0) tempo_.cancelar(tid);
}

void MotorSessao::_cancelar_extras() {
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
}

void MotorSessao::cancelar_timers() {
    _cancelar_job(_job_ciclo);
    _job_ciclo = 0;
    _cancelar_job(_job_tick);
    _job_tick = 0;
    _cancelar_extras();
    // The session stops here: the file written afterwards (a question may
    // come first) shows the state of this moment, not of the saving.
    _parar_relogio_grade();
}

void MotorSessao::_encerrar_experimento() {
    if (_encerrado) return;
    _encerrado = true;
    vista_.encerrar_experimento();
}

void MotorSessao::_iniciar_experimento() {
    if (_encerrado) return;
    if (!_fases.empty())
        _iniciar_fase(0);
    else
        _encerrar_experimento();
}

bool MotorSessao::dentro_da_pasta(const std::string& caminho) {
    namespace fs = std::filesystem;
    const std::string pasta = serv_.pasta_figuras();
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

void MotorSessao::garantir_nome(const std::string& nome) {
    for (const auto& [n, c] : cliques_fig)
        if (n == nome) return;
    cliques_fig.emplace_back(nome, 0);
}

long long MotorSessao::cliques_de(const std::string& nome) const {
    for (const auto& [n, c] : cliques_fig)
        if (n == nome) return c;
    return 0;
}

bool MotorSessao::tem_imagem(const std::string& nome) const {
    return std::find(_figuras.begin(), _figuras.end(), nome) != _figuras.end();
}

void MotorSessao::preparar_fase(int n) {
    if (n < 0 || static_cast<std::size_t>(n) >= _fases.size()) return;
    std::vector<std::string> dentro;
    for (const auto& c : caminhos_de(_fases[static_cast<std::size_t>(n)]))
        if (dentro_da_pasta(c)) dentro.push_back(c);
    if (!dentro.empty()) serv_.preparar_figuras(dentro, op.fig_w, op.fig_h);
}

std::vector<std::string> MotorSessao::figuras_da_sessao() {
    std::vector<std::string> r;
    for (const auto& f : _fases)
        for (const auto& c : caminhos_de(f))
            if (std::find(r.begin(), r.end(), c) == r.end() && dentro_da_pasta(c)) r.push_back(c);
    return r;
}

void MotorSessao::_iniciar_fase(int n) {
    if (_encerrado) return;
    _fase_encerrando = false;
    _fase_encerrada = false;
    _fase_idx = n;
    _grade_vis = false;
    _parar_relogio_grade();
    _vazia_desde.reset();
    reforcos_fase = 0;
    _buf_lag.clear();
    _lag_apresentado = 0;
    _tempo_fase = agora_ns();
    _min_fig.clear();
    _min_ticks = 0;
    _min_idx = 0;

    if (op.pre_teste) vista_.painel_esquerdo(n);

    const Json& fase = _fase_atual();
    _figuras.clear();
    _caminhos.clear();
    for (const auto& caminho : caminhos_de(fase)) {
        const std::string nome = nome_figura(caminho);
        auto it = std::find_if(_caminhos.begin(), _caminhos.end(), [&](const auto& p) { return p.first == nome; });
        if (it != _caminhos.end())
            it->second = caminho;
        else
            _caminhos.emplace_back(nome, caminho);
        garantir_nome(nome);
        // Records may come from imports or syncs: only files inside the figure pool are opened.
        if (!dentro_da_pasta(caminho)) {
            serv_.log("AVISO", "[SESSAO] figura fora da pasta de figuras ignorada: " + nome);
            continue;
        }
        if (serv_.carregar_figura(nome, caminho, op.fig_w, op.fig_h) && !tem_imagem(nome)) _figuras.push_back(nome);
    }
    preparar_fase(n + 1);

    if (op.com_som && _volume() < 100) {
        for (int s : serv_.rc_da_fase(fase).sons) serv_.copia_atenuada(s, _volume());
    }

    if (_figuras.empty()) {
        const int proxima = n + 1;
        if (static_cast<std::size_t>(proxima) < _fases.size())
            depois_de(tempo_, vivo_, 100, [this, proxima]() { _iniciar_fase(proxima); });
        else
            DEPOIS(100, { _encerrar_experimento(); });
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
            _alvo_caminho = cand[d(*rng_programa)];
        }
        _alvo_nome = nome_figura(*_alvo_caminho);
        serv_.log("AVISO", "[SESSAO] fase " + std::to_string(n + 1) + ": figura-alvo " + antigo +
                               " sem imagem na grade; alvo usado: " + *_alvo_nome);
    }

    if (op.pre_teste && _alvo_caminho && dentro_da_pasta(*_alvo_caminho)) vista_.mini_alvo(*_alvo_caminho);

    _cancelar_extras();
    _init_esquema(fase);
    if (op.pre_teste) _tick_monitor();
    _cancelar_job(_job_tick);
    _job_tick = 0;
    _tick_contador();
    // A time criterion of 0 or less ends the phase inside that tick: no display then.
    if (!_fase_encerrada) _iniciar_ciclo();
}

void MotorSessao::_encerrar_fase() {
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
    const Json& fase = _fase_atual();
    const Json& tj = campo(fase, "tipo_entre_fases");
    const std::string tipo = (fase.is_object() && fase.contains("tipo_entre_fases")) ? texto_de(tj) : "Sem texto";
    const std::string texto = aparar(texto_de(campo(fase, "texto_entre_fases")));
    if (tipo != "Sem texto" && !texto.empty()) {
        vista_.mostrar_entre_fases(texto, tipo, proxima);
        return;
    }
    if (static_cast<std::size_t>(proxima) < _fases.size()) {
        depois_de(tempo_, vivo_, 200, [this, proxima]() { _iniciar_fase(proxima); });
    } else {
        _concluido = true;
        _encerrar_experimento();
    }
}

void MotorSessao::continuar_entre_fases(const std::string& texto, const std::string& resposta, int proxima) {
    linhas_p3.push_back({_fase_idx + 1, cortar_utf8(texto, 200), aparar(resposta)});
    if (static_cast<std::size_t>(proxima) < _fases.size()) {
        depois_de(tempo_, vivo_, 200, [this, proxima]() { _iniciar_fase(proxima); });
    } else {
        _concluido = true;
        DEPOIS(200, { _encerrar_experimento(); });
    }
}

// ---------------------------------------------------------------- grid clock and cycle

std::int64_t MotorSessao::grade_em(std::int64_t instante) const {
    return _grade_desde ? _grade_acum + (instante - *_grade_desde) : _grade_acum;
}

std::int64_t MotorSessao::vazia_em(std::int64_t instante) const { return _vazia_desde ? instante - *_vazia_desde : 0; }

std::int64_t MotorSessao::_relogio_grade_ns() const { return grade_em(agora_ns()); }

std::int64_t MotorSessao::_relogio_vazia_ns() const { return vazia_em(agora_ns()); }

double MotorSessao::_relogio_grade() const { return static_cast<double>(_relogio_grade_ns()) / 1e9; }

double MotorSessao::_relogio_vazia() const { return static_cast<double>(_relogio_vazia_ns()) / 1e9; }

void MotorSessao::_correr_relogio_grade() {
    if (!_grade_desde) _grade_desde = agora_ns();
}

void MotorSessao::_parar_relogio_grade() {
    if (_grade_desde) _grade_acum += agora_ns() - *_grade_desde;
    _grade_desde.reset();
}

void MotorSessao::_iniciar_ciclo() {
    if (_encerrado || _fase_encerrada) return;
    _cancelar_job(_job_ciclo);
    _job_ciclo = 0;
    const auto v = ler_inteiro(campo(_fase_atual(), "n_segundos"));
    const long long n_seg = (!v || *v == 0) ? 5 : std::clamp(*v, 1LL, MAX_SEGUNDOS);
    _exibir_grade();
    const std::int64_t alvo = ((_relogio_grade_ns() + TOL_NS) / NS + n_seg) * NS;
    _agendar_no_relogio(true, alvo, &MotorSessao::_iniciar_intervalo);
}

void MotorSessao::_agendar_no_relogio(bool grade, std::int64_t alvo, void (MotorSessao::*depois)()) {
    _cancelar_job(_job_ciclo);
    // Timers are armed against the real clock, whatever instant the current step goes by.
    const std::int64_t real = tempo_.agora_ns();
    const std::int64_t agora = grade ? grade_em(real) : vazia_em(real);
    std::weak_ptr<bool> w = vivo_;
    _job_ciclo = tempo_.armar_em(static_cast<double>(alvo - agora) / 1e9, [w, this, grade, alvo, depois]() {
        auto p = w.lock();
        if (!p || !*p) return;
        if (_encerrado) return;
        const std::int64_t real = tempo_.agora_ns();
        const std::int64_t r = grade ? grade_em(real) : vazia_em(real);
        if (r + TOL_NS < alvo) {
            _agendar_no_relogio(grade, alvo, depois);  // the timer came early: the clock decides
            return;
        }
        // The step happens at the instant its clock reached the deadline, however late the timer ran.
        const auto anterior = _instante;
        _instante = real - (r - alvo);
        (this->*depois)();
        if (*p) _instante = anterior;
    });
}

void MotorSessao::_iniciar_intervalo() {
    if (_encerrado) return;
    _ponto_ft_vt_no_fim_da_exibicao();
    if (_encerrado || _fase_encerrada) return;
    _inatividade_no_fim_da_exibicao();
    if (_encerrado || _fase_encerrada) return;
    const Json& fase = _fase_atual();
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

void MotorSessao::_retomar_ciclo() {
    if (_encerrado) return;
    if (_checar_criterio_tempo()) return;
    _iniciar_ciclo();
}

void MotorSessao::_exibir_grade() {
    _gravar_segundos_grade();
    _gravar_segundos_vazia();
    _vazia_desde.reset();
    _dobrar_pendentes_p2();
    _grade_vis = true;
    _posicoes = texto_de(campo(_fase_atual(), "modo_posicao")) == "Fixa" ? _posicoes_fixas() : _sortear_posicoes();
    vista_.exibir_celulas(_posicoes, std::set<std::string>(_figuras.begin(), _figuras.end()));
    _correr_relogio_grade();
    _alinhar_tick();
    _retomar_timer_esquema();
    vista_.estado_grade(true);
    vista_.ciclo_exibido();
}

void MotorSessao::_ocultar_grade() {
    _gravar_segundos_grade();
    _dobrar_pendentes_p1();
    _grade_vis = false;
    _parar_relogio_grade();
    ++ocorrencia_vazia;
    contador2 = 0;
    _vazia_desde = agora_ns();
    vista_.ocultar_celulas();
    vista_.estado_grade(false);
}

bool MotorSessao::_checar_criterio_tempo() {
    if (_fase_encerrando) return true;
    const std::string s = aparar(texto_de(campo(_fase_atual(), "criterio_tempo_min")));
    if (s.empty()) return false;
    const auto m = ler_inteiro(Json(s));
    if (!m) return false;
    if (*m > MAX_SEGUNDOS / 60) return false;  // beyond any session
    const std::int64_t desde = _tempo_fase ? agora_ns() - *_tempo_fase : 0;
    if (desde >= *m * 60 * NS) {
        _encerrar_fase();
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- target and layout

std::pair<std::optional<std::string>, std::optional<std::string>> MotorSessao::_resolver_alvo(int n) {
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
    const std::string c = cand[d(*rng_programa)];
    return Par{nome_figura(c), c};
}

std::vector<std::optional<std::string>> MotorSessao::_sortear_posicoes() {
    std::vector<std::optional<std::string>> pos;
    for (std::size_t i = 0; i < _figuras.size() && i < 9; ++i) pos.emplace_back(_figuras[i]);
    while (pos.size() < 9) pos.emplace_back(std::nullopt);
    std::shuffle(pos.begin(), pos.end(), *rng_programa);
    return pos;
}

std::vector<std::optional<std::string>> MotorSessao::_posicoes_fixas() {
    const Json& salvo = campo(_fase_atual(), "posicoes_estimulos");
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

// A press taken after a hold of the event loop comes after the steps that
// fell due before it: it is counted in the row and the display of the moment
// it is taken, and no row of an earlier second holds it.
bool MotorSessao::em_dia() {
    const auto vivo = vivo_;
    if (!_instante) tempo_.rodar_devidos();
    return *vivo;
}

void MotorSessao::_clicar(int idx) {
    if (!em_dia() || _encerrado || !_grade_vis) return;
    std::optional<std::string> nome;
    if (idx >= 0 && static_cast<std::size_t>(idx) < _posicoes.size()) nome = _posicoes[static_cast<std::size_t>(idx)];
    if (!nome || nome->empty()) {
        ++cliques_vazia_exibicao;
        ++_seg_vazia_exib;
        return;
    }
    garantir_nome(*nome);
    for (auto& [n, c] : cliques_fig)
        if (n == *nome) ++c;
    ++_seg_fig[*nome];
    ++_min_fig[*nome];
    if (texto_de(campo(_fase_atual(), "esquema")) == "EXT") _rc_na_ext(idx);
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

void MotorSessao::_clicar_fora(std::optional<double> x_tela, bool em_controle) {
    if (!em_dia() || _encerrado || _grade_vis) return;
    if (op.pre_teste && monitor_construido && x_tela) {
        if (*x_tela < op.painel_w || *x_tela > op.sw - op.painel_w) return;
    }
    if (em_controle) return;
    ++cliques_vazia;
    ++_seg_vazia;
}

// ---------------------------------------------------------------- schedules

void MotorSessao::_init_esquema(const Json& fase) {
    _st = criar_estado(fase, _relogio_grade(), *rng_programa);
    if (_st.esq == "FT" || _st.esq == "VT") {
        _agendar_ft_vt();
        if (op.pre_teste && monitor_construido) _tick_progresso_ft_vt();
    } else if (_st.esq == "DRL")
        _tick_drl();
    else if (_st.esq == "EXT")
        _tick_ext();
    _atualizar_progresso();
}

void MotorSessao::_processar_esquema(int idx, const std::string& nome, bool is_alvo) {
    const std::int64_t agora_ns = _relogio_grade_ns();
    const double agora = static_cast<double>(agora_ns) / 1e9;
    const std::string& q = _st.esq;
    if (q == "DRL") {
        if (!is_alvo) return;
        _cancelar_job(_job_drl);
        _job_drl = 0;
        const bool disponivel = agora_ns - em_ns(_st.inicio) >= std::llround(_st.min_ms * 1e6);
        _st.inicio = agora;
        _st.esperando = true;
        if (disponivel) {
            if (monitor_construido) vista_.status_drl("aguardando...", "gray");
            _atualizar_progresso();
            _tick_drl();
            _registrar_ponto(idx);
        } else {
            if (monitor_construido) {
                vista_.status_drl("zerado!", "red");
                std::weak_ptr<bool> w = vivo_;
                tempo_.armar_cosmetico(600, [w, this]() {
                    auto p = w.lock();
                    if (p && *p && !_encerrado) vista_.status_drl("aguardando...", "gray");
                });
            }
            _atualizar_progresso();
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
        _atualizar_progresso();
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
        if (agora_ns - em_ns(_st.ultimo_ref) >= _st.valor_atual() * NS) {
            _st.ultimo_ref = agora;
            ++_st.idx;
            reforcar = true;
        }
    } else if (q == "DRH") {
        _st.alvo_ts.push_back(agora);
        std::vector<double> manter;
        for (double t : _st.alvo_ts)
            if (agora_ns - em_ns(t) <= _st.janela * NS) manter.push_back(t);
        _st.alvo_ts = std::move(manter);
        if (static_cast<int>(_st.alvo_ts.size()) >= _st.n_req) {
            _st.alvo_ts.clear();
            reforcar = true;
        }
    }
    if (reforcar) _registrar_ponto(idx);
    _atualizar_progresso();
}

void MotorSessao::_tick_drl() {
    if (_encerrado || !_grade_vis || _st.esq != "DRL") return;
    if (_st.esperando && _relogio_grade_ns() - em_ns(_st.inicio) >= std::llround(_st.min_ms * 1e6)) {
        _st.esperando = false;
        if (monitor_construido) vista_.status_drl(vista_.texto("execucao.drl_disponivel", Json::object()), "lime");
    }
    _atualizar_progresso();
    _job_drl = armar(100, &MotorSessao::_tick_drl);
}

void MotorSessao::_agendar_ft_vt() {
    if (_encerrado) return;
    const int seg = _st.valor_atual();
    ++_st.idx;
    // A timing that fell a whole interval behind (the event loop was held up)
    // gives no points in a burst: the new interval starts when the loop came
    // back, by the clock itself, not by the instant the late step goes by.
    // That start is a step of its own, due at that moment: the steps and rows
    // overdue before it run first, with the interval that ran (complete) and
    // not one that has not begun yet.
    const std::int64_t real = tempo_.agora_ns();
    if (grade_em(real) - em_ns(_st.inicio) >= seg * NS) {
        _cancelar_job(_job_ft_vt);
        _job_ft_vt = 0;
        _cancelar_job(_job_retomada_ft_vt);
        std::weak_ptr<bool> w = vivo_;
        _job_retomada_ft_vt = tempo_.armar_em(0.0, [w, this, real]() {
            auto p = w.lock();
            if (!p || !*p) return;
            _job_retomada_ft_vt = 0;
            if (_encerrado || _fase_encerrada) return;
            _st.inicio = static_cast<double>(grade_em(std::min(real, tempo_.agora_ns()))) / 1e9;
            _armar_ft_vt();
        });
        return;
    }
    _armar_ft_vt();
}

// The automatic point waits for its own instant of grid time, not for a
// polling tick: a tick of 100 ms re-armed from each late run put the points
// several milliseconds behind and the lateness grew over each interval.
void MotorSessao::_armar_ft_vt() {
    _cancelar_job(_job_ft_vt);
    _job_ft_vt = 0;
    // Hidden, the grid clock stands still: the showing of the grid arms it
    // again. After a hold, the interval's new start arms it.
    if (_encerrado || _fase_encerrando || !_grade_vis || _job_retomada_ft_vt) return;
    const std::int64_t alvo = em_ns(_st.inicio) + _st.valor_anterior() * NS;
    std::weak_ptr<bool> w = vivo_;
    _job_ft_vt = tempo_.armar_em(static_cast<double>(alvo - grade_em(tempo_.agora_ns())) / 1e9, [w, this, alvo]() {
        auto p = w.lock();
        if (!p || !*p) return;
        _job_ft_vt = 0;
        if (_encerrado || !_grade_vis || !_grade_desde) return;
        const std::int64_t real = tempo_.agora_ns();
        const std::int64_t r = grade_em(real);
        if (r + TOL_NS < alvo) {
            _armar_ft_vt();  // the timer came early: the clock decides
            return;
        }
        // The point goes by the instant its grid time came, or by the showing
        // of the grid when that time came while it was hidden.
        const auto anterior = _instante;
        _instante = std::max(real - (r - alvo), *_grade_desde);
        _ponto_ft_vt();
        if (*p) _instante = anterior;
    });
}

void MotorSessao::_ponto_ft_vt() {
    _atualizar_progresso();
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
// laid out and painted.
void MotorSessao::_ponto_ft_vt_no_fim_da_exibicao() {
    if (!_job_ft_vt || _fase_encerrando || !_grade_vis || !(_st.esq == "FT" || _st.esq == "VT")) return;
    devido_no_fim_da_exibicao(_job_ft_vt, em_ns(_st.inicio) + _st.valor_anterior() * NS, &MotorSessao::_ponto_ft_vt);
}

// When the grid time `alvo` that the timer `job` waits for has come by the
// end of the display now ending, the timer is dropped and `depois` runs at
// the instant of `alvo` itself.
void MotorSessao::devido_no_fim_da_exibicao(IdTimer& job, std::int64_t alvo, void (MotorSessao::*depois)()) {
    const std::int64_t r = _relogio_grade_ns();
    if (r + TOL_NS < alvo) return;
    _cancelar_job(job);
    job = 0;
    const auto vivo = vivo_;
    const auto anterior = _instante;
    _instante = agora_ns() - std::max<std::int64_t>(r - alvo, 0);
    (this->*depois)();
    if (*vivo) _instante = anterior;
}

// The monitor's running count of the interval, a decoration: no precision asked.
void MotorSessao::_tick_progresso_ft_vt() {
    if (_encerrado || _fase_encerrada || !(_st.esq == "FT" || _st.esq == "VT")) return;
    _atualizar_progresso();
    std::weak_ptr<bool> w = vivo_;
    _job_extra.push_back(tempo_.armar_cosmetico(100, [w, this]() {
        auto p = w.lock();
        if (p && *p) _tick_progresso_ft_vt();
    }));
}

void MotorSessao::_ponto_automatico() {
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
void MotorSessao::_tick_ext() {
    if (_encerrado) return;
    _atualizar_progresso();
    if (_checar_criterio_tempo()) return;
    _job_extra.push_back(armar(500, &MotorSessao::_tick_ext));
}

std::int64_t MotorSessao::_prazo_inatividade_ns() const {
    return em_ns(_st.ultima) + std::llround(*_st.inativ_ms * 1e6);
}

// The inactivity end comes at its own instant of grid time, the last
// response's plus the limit, on the clock the rows are written by: a tick
// of 500 ms of wall time put it up to half a second of grid time late, and
// a row between saw more time without a response than the limit.
void MotorSessao::_armar_inatividade() {
    _cancelar_job(_job_inatividade);
    _job_inatividade = 0;
    // Hidden, the grid clock stands still: the showing of the grid arms it again.
    if (_encerrado || _fase_encerrada || _st.esq != "EXT" || !_st.inativ_ms || !_grade_vis) return;
    const std::int64_t alvo = _prazo_inatividade_ns();
    std::weak_ptr<bool> w = vivo_;
    _job_inatividade = tempo_.armar_em(static_cast<double>(alvo - grade_em(tempo_.agora_ns())) / 1e9, [w, this, alvo]() {
        auto p = w.lock();
        if (!p || !*p) return;
        _job_inatividade = 0;
        if (_encerrado || _fase_encerrada || !_grade_vis || !_grade_desde) return;
        const std::int64_t real = tempo_.agora_ns();
        const std::int64_t r = grade_em(real);
        if (r + TOL_NS < alvo) {
            _armar_inatividade();  // the timer came early: the clock decides
            return;
        }
        const auto anterior = _instante;
        _instante = real - (r - alvo);
        _encerrar_fase();
        if (*p) _instante = anterior;
    });
}

// A limit reached by the instant a display ends ends the phase then, at its
// own instant, while that display still shows.
void MotorSessao::_inatividade_no_fim_da_exibicao() {
    if (!_job_inatividade || !_grade_vis || _st.esq != "EXT" || !_st.inativ_ms) return;
    devido_no_fim_da_exibicao(_job_inatividade, _prazo_inatividade_ns(), &MotorSessao::_encerrar_fase);
}

void MotorSessao::_retomar_timer_esquema() {
    if (_st.esq == "DRL" && _st.esperando) {
        _cancelar_job(_job_drl);
        _job_drl = 0;
        _tick_drl();
    }
    if (_st.esq == "FT" || _st.esq == "VT") _armar_ft_vt();
    if (_st.esq == "EXT") _armar_inatividade();
}

void MotorSessao::_atualizar_progresso() {
    if (!op.pre_teste || !monitor_construido) return;
    TextosProgresso tr;
    if (_st.esq == "CRF")
        tr.crf = vista_.texto(reforcos_fase == 1 ? "execucao.progresso_crf_singular" : "execucao.progresso_crf_plural",
                              Json{{"n", reforcos_fase}});
    if (_st.esq == "DRH")
        tr.drh = vista_.texto("execucao.progresso_drh",
                              Json{{"n_ac", _st.alvo_ts.size()}, {"n_req", _st.n_req}, {"janela", _st.janela}});
    vista_.progresso(progresso_monitor(_st, _relogio_grade(), reforcos_fase, tr));
}

std::string MotorSessao::_progresso_str_csv() const {
    return sessao::_progresso_str_csv(_st, _relogio_grade(), reforcos_fase);
}

// ---------------------------------------------------------------- points

void MotorSessao::_registrar_ponto(std::optional<int> idx, bool automatico) {
    if (_fase_encerrando) return;
    const RC rc = serv_.rc_da_fase(_fase_atual());
    ++pontos;
    ++reforcos_fase;
    const bool alcancavel = idx.has_value() && _grade_vis;
    vista_.ponto(pontos, rc.brilho && alcancavel ? idx : std::nullopt, rc.mais1 && alcancavel ? idx : std::nullopt,
                 automatico);
    _rc_apresentar("ponto", rc);
    _checar_criterio_reforcos();
}

void MotorSessao::_checar_criterio_reforcos() {
    if (_fase_encerrando) return;
    const Json& crit = campo(_fase_atual(), "criterio_reforcos");
    if (aparar(texto_de(crit)).empty()) return;
    const auto n = ler_inteiro(crit);
    if (!n) return;
    if (reforcos_fase >= *n) {
        _fase_encerrando = true;
        DEPOIS(400, { _encerrar_fase(); });
    }
}

void MotorSessao::_rc_apresentar(const std::string& origem, const RC& rc) {
    if (rc.espiral) _rc_avancar();
    if (rc.sons.empty()) return;
    int n = rc.sons.front();
    if (rc.sons.size() > 1) {
        std::uniform_int_distribution<std::size_t> d(0, rc.sons.size() - 1);
        n = rc.sons[d(_rng_som)];
    }
    const int vol = _volume();
    // The row records what the session asked for: a sound the machine cannot
    // play (no player, no file) is the player's to log, and its row stays.
    serv_.tocar(n, vol);
    const std::string seg = base::numero_texto::fixo(tempo_.agora() - _inicio_mono, 2);
    _linhas_som.push_back({static_cast<long long>(_linhas_som.size() + 1), _fase_idx + 1, contador1, seg,
                           origem, n, vol});
}

void MotorSessao::_rc_na_ext(int idx) {
    const RC rc = serv_.rc_da_fase(_fase_atual());
    if (rc.brilho) vista_.piscar_figura(idx);
    _rc_apresentar("clique_EXT", rc);
}

void MotorSessao::_rc_avancar() {
    ++_rc_passos;
    vista_.rc_atualizar(_rc_passos);
}

// ---------------------------------------------------------------- per-second rows

void MotorSessao::_tick_contador() {
    if (_encerrado) return;
    double espera = 1.0;  // seconds; the timer itself rounds as its clock allows (see Tempo::armar_em)
    if (_grade_vis) {
        _gravar_segundos_grade();
        espera = static_cast<double>((contador1 + 1) * NS - grade_em(tempo_.agora_ns())) / 1e9;
    } else if (_vazia_desde) {
        _gravar_segundos_vazia();
        espera = static_cast<double>((contador2 + 1) * NS - vazia_em(tempo_.agora_ns())) / 1e9;
    } else {
        ++contador2;
        _reg_p2();
    }
    if (_checar_criterio_tempo()) return;
    _job_tick = armar_tick(std::llround(espera * 1e9));
}

IdTimer MotorSessao::armar_tick(std::int64_t espera_ns) {
    std::weak_ptr<bool> w = vivo_;
    return tempo_.armar_em(static_cast<double>(espera_ns) / 1e9, [w, this]() {
        auto p = w.lock();
        if (!p || !*p) return;
        // A tick writes the row of its own second and acts (time criterion,
        // phase end) at the instant that second was reached, however late it
        // ran. The next second's tick is armed for its own deadline, past or
        // not: after a hold, the overdue steps due between two seconds (a
        // display's end, an inactivity end) run between their rows.
        const std::int64_t real = tempo_.agora_ns();
        std::int64_t devido = real;
        if (_grade_vis && _grade_desde)
            devido = *_grade_desde + (contador1 + 1) * NS - _grade_acum;
        else if (_vazia_desde)
            devido = *_vazia_desde + (contador2 + 1) * NS;
        const auto anterior = _instante;
        _instante = std::min(devido, real);
        _tick_contador();
        if (*p) _instante = anterior;
    });
}

void MotorSessao::_gravar_segundos_grade() {
    const long long cheios = (_relogio_grade_ns() + TOL_NS) / NS;
    if (contador1 >= cheios) return;
    // Each row holds the state at the instant its second was reached, not
    // that of the step that writes it.
    const auto anterior = _instante;
    const std::int64_t agora = agora_ns();
    while (contador1 < cheios) {
        ++contador1;
        if (_grade_desde) _instante = std::min<std::int64_t>(agora, *_grade_desde + contador1 * NS - _grade_acum);
        _reg_p1();
        _tick_minuto();
    }
    _instante = anterior;
}

void MotorSessao::_gravar_segundos_vazia() {
    const long long cheios = (_relogio_vazia_ns() + TOL_NS) / NS;
    while (contador2 < cheios) {
        ++contador2;
        _reg_p2();
    }
}

int MotorSessao::_ms_ate_proximo_segundo() const {
    return _ms_ate(static_cast<double>((contador1 + 1) * NS - _relogio_grade_ns()) / 1e9);
}

void MotorSessao::_alinhar_tick() {
    _cancelar_job(_job_tick);
    _job_tick = armar_tick((contador1 + 1) * NS - grade_em(tempo_.agora_ns()));
}

std::vector<std::string> MotorSessao::nomes_csv9() const {
    std::vector<std::string> r;
    for (std::size_t i = 0; i < cliques_fig.size() && i < 9; ++i) r.push_back(cliques_fig[i].first);
    return r;
}

void MotorSessao::_reg_p1() {
    const bool absoluta = op.freq_tipo == "absoluta";
    std::vector<long long> cliques_fase;
    for (const auto& n : _figuras) cliques_fase.push_back(cliques_de(n));
    Linha row;
    row.emplace_back(contador1);
    row.emplace_back(_fase_idx + 1);
    std::size_t k = 0;
    for (const auto& [nome, total] : cliques_fig) {
        if (k++ >= 9) break;
        if (absoluta) {
            auto it = _seg_fig.find(nome);
            row.emplace_back(it == _seg_fig.end() ? 0LL : it->second);
        } else {
            row.emplace_back(total);
        }
    }
    for (; k < 9; ++k) row.emplace_back(0);
    const Json& fase = _fase_atual();
    row.emplace_back(pontos);
    row.emplace_back(_progresso_str_csv());
    row.emplace_back(serv_.rc_efetivo(fase) ? "Sim" : "Nao");
    row.emplace_back(static_cast<long long>(_figuras.size()));
    row.emplace_back(_alvo_nome && !_alvo_nome->empty() ? *_alvo_nome : std::string("\u2014"));
    row.emplace_back(_lag_apresentado);
    row.emplace_back(_lag_apresentado_acum);
    const auto u = _calcular_u(cliques_fase, static_cast<int>(_figuras.size()));
    row.emplace_back(u ? Json(*u) : Json(""));
    row.emplace_back(absoluta ? _seg_vazia_exib : cliques_vazia_exibicao);
    row.emplace_back(texto_de(campo(fase, "modo_posicao")) == "Fixa" ? "Fixa" : "Sorteada");
    for (std::size_t i = 0; i < 9; ++i) {
        if (i < _posicoes.size() && _posicoes[i] && !_posicoes[i]->empty())
            row.emplace_back(*_posicoes[i]);
        else
            row.emplace_back("vazio");
    }
    linhas_p1.push_back(std::move(row));
    _seg_fig.clear();
    _seg_vazia_exib = 0;
}

void MotorSessao::_reg_p2() {
    const long long c = op.freq_tipo == "absoluta" ? _seg_vazia : cliques_vazia;
    linhas_p2.push_back({_fase_idx + 1, ocorrencia_vazia, c});
    _seg_vazia = 0;
}

void MotorSessao::_dobrar_pendentes_p1() {
    auto pend_fig = std::move(_seg_fig);
    const long long pend_vazia = _seg_vazia_exib;
    _seg_fig.clear();
    _seg_vazia_exib = 0;
    const int fase = _fase_idx + 1;
    const bool com_linha = !linhas_p1.empty() && linhas_p1.back()[1] == fase;
    if (pend_fig.empty() && pend_vazia == 0) {
        if (com_linha) levar_pontos(linhas_p1.back());
        return;
    }
    if (!com_linha) {
        _seg_fig = std::move(pend_fig);
        _seg_vazia_exib = pend_vazia;
        ++contador1;
        _reg_p1();
        return;
    }
    Linha& ultima = linhas_p1.back();
    const auto nomes = nomes_csv9();
    for (const auto& [nome, c] : pend_fig) {
        auto it = std::find(nomes.begin(), nomes.end(), nome);
        if (it == nomes.end()) continue;
        auto& cel = ultima[2 + static_cast<std::size_t>(it - nomes.begin())];
        cel = cel.get<long long>() + c;
    }
    ultima[19] = ultima[19].get<long long>() + pend_vazia;
    levar_pontos(ultima);
}

// The row that a fold extends stands for the fraction of a second after it:
// a point earned there (the one that ends a phase, an automatic one) is
// counted in that row, so that each phase's last row holds the phase's
// points and the next phase's rows hold none of them.
void MotorSessao::levar_pontos(Linha& linha) const {
    linha[11] = pontos;
    linha[12] = _progresso_str_csv();
}

void MotorSessao::_dobrar_pendentes_p2() {
    const long long pend = _seg_vazia;
    _seg_vazia = 0;
    if (pend == 0) return;
    const long long fase = _fase_idx + 1;
    if (!linhas_p2.empty() && linhas_p2.back()[0] == fase && linhas_p2.back()[1] == ocorrencia_vazia) {
        linhas_p2.back()[2] = linhas_p2.back()[2].get<long long>() + pend;
        return;
    }
    linhas_p2.push_back({fase, ocorrencia_vazia, op.freq_tipo == "absoluta" ? pend : cliques_vazia});
}

void MotorSessao::_tick_minuto() {
    if (!op.reg_por_min) return;
    if (++_min_ticks >= 60) _fechar_bloco_minuto();
}

void MotorSessao::_fechar_bloco_minuto() {
    if (!op.reg_por_min) return;
    const int ticks = _min_ticks;
    auto pend = std::move(_min_fig);
    _min_fig.clear();
    _min_ticks = 0;
    const auto nomes = nomes_csv9();
    const int fase = _fase_idx + 1;
    const bool absoluta = op.freq_tipo == "absoluta";
    if (ticks == 0) {
        if (pend.empty()) return;
        if (!linhas_pmin.empty() && linhas_pmin.back()[1] == fase) {
            Linha& ult = linhas_pmin.back();
            for (const auto& [nome, c] : pend) {
                auto it = std::find(nomes.begin(), nomes.end(), nome);
                if (it == nomes.end()) continue;
                auto& cel = ult[4 + static_cast<std::size_t>(it - nomes.begin())];
                cel = cel.get<long long>() + c;
            }
            return;
        }
        if (!absoluta && linhas_p1.empty()) return;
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
        for (std::size_t k = 0; k < 9; ++k) row.push_back(linhas_p1.empty() ? Json(0) : linhas_p1.back()[2 + k]);
    }
    linhas_pmin.push_back(std::move(row));
}

void MotorSessao::preparar_gravacao() {
    // An ended phase's last row was completed at its end, before the grid
    // clock was set back to its whole second: a fold now would take the
    // progress from that clock, behind the phase's own last instant.
    if (!_fase_encerrada) _dobrar_pendentes_p1();
    _dobrar_pendentes_p2();
    _fechar_bloco_minuto();
}

// ---------------------------------------------------------------- volume and monitor

void MotorSessao::_baixar_volume() {
    if (_vol_idx < static_cast<int>(VOLUMES.size()) - 1) ++_vol_idx;
    serv_.definir_volume(_volume());
}

void MotorSessao::_subir_volume() {
    if (_vol_idx > 0) --_vol_idx;
    serv_.definir_volume(_volume());
}

void MotorSessao::_tick_monitor() {
    if (_encerrado || !op.pre_teste) return;
    vista_.atualizar_monitor();
    // The experimenter's panel only: no precision asked, and it gives way to the session's own deadlines.
    std::weak_ptr<bool> w = vivo_;
    _job_extra.push_back(tempo_.armar_cosmetico(500, [w, this]() {
        auto p = w.lock();
        if (p && *p) _tick_monitor();
    }));
}

}  // namespace veltramond::sessao
