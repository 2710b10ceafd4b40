#pragma once
// The session engine: phases, grid cycles and the grid clock, responses,
// schedules, points, the conditioned reinforcer and the per-second and
// per-minute rows. It owns no widget: what is shown goes through `Vista`,
// what the rest of the program provides goes through `ServicosSessao`, and
// time goes through `Tempo`, so tests run whole sessions in simulated time.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "sessao/esquemas.h"
#include "sessao/tempo.h"

namespace veltramond::sessao {

// Effective conditioned-reinforcement record of a phase.
struct RC {
    bool espiral = false;
    std::vector<int> sons;
    bool brilho = false;
    bool mais1 = false;
};

// What the engine needs from the rest of the program.
class ServicosSessao {
public:
    virtual ~ServicosSessao() = default;
    virtual RC rc_da_fase(const Json& fase) = 0;
    virtual bool rc_efetivo(const Json& fase) = 0;
    // Hands the sound to the player, which logs what it cannot play and never fails into the caller.
    virtual void tocar(int n, int volume) = 0;
    virtual void copia_atenuada(int n, int pct) = 0;  // failures are the player's business
    virtual void definir_volume(int pct) = 0;
    // Loads the picture of a figure for display at the given size; false when unreadable.
    virtual bool carregar_figura(const std::string& nome, const std::string& caminho, int w, int h) = 0;
    // Pictures that a later phase will load at this size: may be decoded ahead, off the interface thread.
    virtual void preparar_figuras(const std::vector<std::string>& /*caminhos*/, int /*w*/, int /*h*/) {}
    // Folder outside of which no figure file is opened (records may come from imports or syncs).
    virtual std::string pasta_figuras() = 0;
    virtual void log(const std::string& nivel, const std::string& msg) = 0;
    // The sound player's session start and end.
    virtual void iniciar_som(const std::vector<int>& /*sons*/) {}
    virtual void encerrar_som() {}
};

// What the screen shows. Every call has an empty default so the engine runs without a screen.
class Vista {
public:
    virtual ~Vista() = default;
    virtual void exibir_celulas(const std::vector<std::optional<std::string>>& /*pos*/,
                                const std::set<std::string>& /*com_imagem*/)
    {}
    virtual void ocultar_celulas() {}
    // A point: the label, its blink and pulse, and the flash / "+1" when asked.
    virtual void ponto(long long /*pontos*/, std::optional<int> /*idx_flash*/, std::optional<int> /*idx_mais1*/,
                       bool /*automatico*/)
    {}
    virtual void piscar_figura(int /*idx*/) {}
    virtual void rc_atualizar(long long /*passos*/) {}
    virtual void progresso(const std::string& /*texto*/) {}
    virtual void status_drl(const std::string& /*texto*/, const std::string& /*cor*/) {}
    virtual void estado_grade(bool /*visivel*/) {}
    virtual void ciclo_exibido() {}  // the conditioned-reinforcer square is re-aligned after each showing
    virtual void atualizar_monitor() {}
    virtual void painel_esquerdo(int /*n*/) {}
    virtual void mini_alvo(const std::string& /*caminho*/) {}
    virtual void mostrar_entre_fases(const std::string& /*texto*/, const std::string& /*tipo*/, int /*proxima*/) {}
    virtual void encerrar_experimento() {}  // the session's ending (its own subsystem)
    virtual std::string texto(const std::string& chave, const Json& /*campos*/) { return chave; }
};

struct OpcoesSessao {
    bool pre_teste = false;
    std::string freq_tipo = "acumulada";
    bool reg_por_min = false;
    bool com_som = false;
    bool com_espiral = false;
    int vol_idx = 0;
    int fig_w = 100, fig_h = 100;
    int sw = 1920, painel_w = 0;
};

inline constexpr std::array<int, 5> VOLUMES = {100, 70, 50, 35, 25};

using Linha = std::vector<Json>;

// A press of the left button in the session's window, as the screen takes it.
struct Pressao {
    // The grid cell pressed; none: a press off the grid.
    std::optional<int> celula;
    // The press's horizontal screen coordinate.
    std::optional<double> x_tela;
    // On the volume control or the overlay's answer box or button.
    bool em_controle = false;
    // The monotonic reading (as `Tempo::agora_ns`) of the input event
    // itself, which may lie before steps that a hold kept back; none: the
    // moment of the call.
    std::optional<std::int64_t> instante;
};

// Who carries on an ending that `encerrar_agora` starts.
enum class Seguimento {
    pela_vista,     // the view's `encerrar_experimento`, as the engine's own end
    pelo_chamador,  // the caller itself (Escape's answer writes the file its own way)
};

class MotorSessao {
public:
    MotorSessao(Tempo& tempo, ServicosSessao& serv, Vista& vista, Json experimento, OpcoesSessao op);
    ~MotorSessao();
    MotorSessao(const MotorSessao&) = delete;
    MotorSessao& operator=(const MotorSessao&) = delete;

    // Run and phases.
    void iniciar_experimento();
    // The pictures of every phase that the phases may open (inside the
    // figure pool), in phase order, each once.
    std::vector<std::string> figuras_da_sessao();
    // Continue of the between-phases overlay.
    void continuar_entre_fases(const std::string& texto, const std::string& resposta, int proxima);
    // Escape and window close stop the engine's timers and its grid clock before ending.
    void cancelar_timers();
    // The session ended from outside (Escape's answer, the window's close, a
    // termination signal): the timers stop, and the first ending to come
    // marks the session ended and goes on as `seguimento` says. False when
    // the session had already ended: nothing more is done.
    bool encerrar_agora(Seguimento seguimento = Seguimento::pela_vista);
    bool encerrado() const { return _encerrado; }
    // The last phase ran to its end.
    bool concluido() const { return _concluido; }
    const Json& fases() const { return _fases; }
    int fase_idx() const { return _fase_idx; }
    const Json& fase_atual() const;
    // The monotonic reading at which the current phase began.
    std::optional<std::int64_t> inicio_da_fase_ns() const { return _tempo_fase; }

    // Input. The two halves of a click that the screen hands over, each at its
    // input event's instant: on a cell, the press counts only where the cell
    // shows no figure at that instant (a click off the figures during a
    // display), the release only where it shows one (the response); while the
    // grid is hidden a press counts as a click on the empty screen, unless it is
    // on a control or on a pre-test's side panels. A half handed over late (the
    // interface thread was held) is taken in the state the screen showed at its
    // instant (see `_no_instante_da_entrada`).
    void pressao(const Pressao& p);
    void soltura_na_celula(int idx, std::optional<std::int64_t> instante);

    // What the screen and the live monitor show.
    bool grade_visivel() const { return _grade_vis; }
    const std::vector<std::optional<std::string>>& posicoes() const { return _posicoes; }
    const std::optional<std::string>& alvo() const { return _alvo_nome; }
    bool tem_imagem(const std::string& nome) const;
    long long cliques_de(const std::string& nome) const;
    // Clicks per figure of the session, in order of first appearance.
    const std::vector<std::pair<std::string, long long>>& cliques_fig() const { return _cliques_fig; }
    long long cliques_vazia() const { return _cliques_vazia; }
    long long cliques_vazia_exibicao() const { return _cliques_vazia_exibicao; }
    long long pontos() const { return _pontos; }
    int reforcos_fase() const { return _reforcos_fase; }
    int lag_apresentado() const { return _lag_apresentado; }
    long long rc_passos() const { return _rc_passos; }
    // The screen built the monitor panels (pre-test): their texts are kept up to date.
    void definir_monitor(bool construido) { _monitor_construido = construido; }
    // The monitor's progress line, afresh.
    void atualizar_progresso();

    // Volume: the step (0 is the loudest) and its percentage.
    int passo_volume() const { return _vol_idx; }
    int volume() const { return VOLUMES[static_cast<std::size_t>(_vol_idx)]; }
    void baixar_volume();
    void subir_volume();

    // The results file: what the file writer runs before writing (both
    // folds, then the open block), then the rows it takes.
    void preparar_gravacao();
    const OpcoesSessao& opcoes() const { return _op; }
    const std::vector<Linha>& linhas_p1() const { return _linhas_p1; }
    const std::vector<Linha>& linhas_p2() const { return _linhas_p2; }
    const std::vector<Linha>& linhas_p3() const { return _linhas_p3; }
    const std::vector<Linha>& linhas_pmin() const { return _linhas_pmin; }
    const std::vector<Linha>& linhas_som() const { return _linhas_som; }

private:
    // The engine's tests look at what no person sees through it (tests/sessao/vista_do_motor.h).
    friend struct VistaDoMotor;
    class NoInstante;

    // Run and phases.
    void _iniciar_fase(int n);
    void _encerrar_fase();
    void _cancelar_job(IdTimer tid);
    void _cancelar_extras();
    // The engine's own end (the last phase's, a session without phases or figures).
    void _encerrar_experimento();

    // Grid cycle and clock.
    double _relogio_grade() const;
    double _relogio_vazia() const;
    std::int64_t _relogio_grade_ns() const;
    std::int64_t _relogio_vazia_ns() const;
    void _correr_relogio_grade();
    void _parar_relogio_grade();
    void _iniciar_ciclo();
    void _exibir_grade();
    void _ocultar_grade();
    bool _checar_criterio_tempo();

    // Target and layout.
    std::pair<std::optional<std::string>, std::optional<std::string>> _resolver_alvo(int n);
    std::vector<std::optional<std::string>> _sortear_posicoes();
    std::vector<std::optional<std::string>> _posicoes_fixas();

    // Responses: a whole click on cell `idx` (the response itself), a press on
    // cell `idx`, a press anywhere (see `pressao`).
    void _clicar(int idx, std::optional<std::int64_t> instante = std::nullopt);
    void _pressao_na_celula(int idx, std::optional<std::int64_t> instante);
    void _clicar_fora(std::optional<double> x_tela, bool em_controle,
                      std::optional<std::int64_t> instante = std::nullopt);

    // Schedules.
    void _init_esquema(const Json& fase);
    void _processar_esquema(int idx, const std::string& nome, bool is_alvo);
    void _tick_drl();
    void _agendar_ft_vt();
    void _ponto_automatico();
    void _tick_ext();
    void _retomar_timer_esquema();
    std::string _progresso_str_csv() const;

    // Points and the conditioned reinforcer.
    void _registrar_ponto(std::optional<int> idx, bool automatico = false);
    void _checar_criterio_reforcos();
    void _rc_apresentar(const std::string& origem, const RC& rc);
    void _rc_na_ext(int idx);
    void _rc_avancar();

    // Per-second and per-minute rows.
    void _tick_contador();
    void _gravar_segundos_grade();
    void _gravar_segundos_vazia();
    void _alinhar_tick();
    void _reg_p1();
    void _reg_p2();
    void _dobrar_pendentes_p1();
    void _dobrar_pendentes_p2();
    void _tick_minuto();
    void _fechar_bloco_minuto();

    // Live monitor refresh chain (pre-test only).
    void _tick_monitor();

    void _agendar_no_relogio(bool grade, std::int64_t alvo_ns, void (MotorSessao::*depois)());
    // The monotonic reading the engine goes by: the due instant while a timed
    // step runs (so that a late timer changes nothing recorded), else the clock.
    std::int64_t _agora_ns() const { return _instante ? *_instante : _tempo.agora_ns(); }
    std::int64_t _grade_em(std::int64_t instante) const;
    std::int64_t _vazia_em(std::int64_t instante) const;
    IdTimer _armar_tick(std::int64_t espera_ns);
    void _iniciar_intervalo();
    void _retomar_ciclo();
    void _armar_ft_vt();
    void _ponto_ft_vt();
    void _ponto_ft_vt_se_devido();
    void _tick_progresso_ft_vt();
    void _armar_inatividade();
    void _inatividade_no_fim_da_exibicao();
    std::int64_t _prazo_inatividade_ns() const;
    void _devido_no_fim_da_exibicao(IdTimer& job, std::int64_t alvo, void (MotorSessao::*depois)());
    void _no_instante_da_entrada(std::optional<std::int64_t> instante, const std::function<void()>& resposta);
    void _resposta_na_celula(int idx);
    bool _figura_na_celula(int idx) const;
    void _pressao_na_tela_vazia();
    void _garantir_nome(const std::string& nome);
    void _preparar_fase(int n);
    std::vector<std::string> _nomes_csv9() const;
    void _levar_pontos(Linha& linha) const;
    bool _dentro_da_pasta(const std::string& caminho);
    // `muda_a_tela`: the step changes what the screen shows (a phase's end or
    // start, the session's end): an input made after its instant and handed
    // over before it ran is taken before it (see `_no_instante_da_entrada`).
    IdTimer _depois(int ms, std::function<void()> f, bool muda_a_tela = false);
    // The instant of the earliest pending step that changes what the screen
    // shows (a display's end or start, a phase's end or start, the session's
    // end); none: no such step pending.
    std::optional<std::int64_t> _proxima_mudanca_da_tela_ns() const;
    IdTimer _armar(int ms, void (MotorSessao::*f)());

    // --- The engine's state: the run, the current phase, the clocks, the
    // counts and the rows of the results file ---
    Json _exp;
    Json _fases;
    OpcoesSessao _op;
    int _fase_idx = 0;
    bool _encerrado = false, _concluido = false, _fase_encerrando = false, _fase_encerrada = false;
    bool _grade_vis = false;
    std::vector<std::optional<std::string>> _posicoes;
    std::vector<std::string> _figuras;                           // names with a loaded picture, in table order
    std::vector<std::pair<std::string, std::string>> _caminhos;  // name -> path, table order
    std::optional<std::string> _alvo_nome, _alvo_caminho, _alvo_anterior, _ultima_alvo;
    EstadoEsquema _st;
    // The clocks in whole nanoseconds, so that a boundary on a whole second is
    // decided exactly (monotonic readings, and grid time accumulated from them).
    std::optional<std::int64_t> _tempo_fase;
    std::int64_t _grade_acum = 0;
    std::optional<std::int64_t> _grade_desde, _vazia_desde;
    // The instant the current step goes by (see `_agora_ns`); none: the clock's.
    std::optional<std::int64_t> _instante;
    // No input goes back before the latest instant an input or a step outside
    // the timers went by (the session's start, Continue between phases).
    std::int64_t _piso_entrada_ns = 0;
    // What the pending steps that may change the screen wait for: the cycle's
    // deadline on the grid clock (or the empty screen's), the EXT tick's
    // instant, the transitions armed through `_depois` (by arming order).
    std::int64_t _ciclo_alvo = 0;
    bool _ciclo_na_grade = true;
    std::optional<std::int64_t> _ext_ns;
    std::map<std::uint64_t, std::int64_t> _transicoes;
    std::uint64_t _n_transicoes = 0;
    double _inicio_mono = 0.0;
    // The grid seconds written so far, the seconds of the current empty
    // screen, the empty screens shown: the names the results file's rules
    // know them by.
    long long contador1 = 0, contador2 = 0, ocorrencia_vazia = 0;
    std::vector<std::pair<std::string, long long>> _cliques_fig;  // order of first appearance
    long long _cliques_vazia = 0, _cliques_vazia_exibicao = 0;
    std::vector<std::string> _buf_lag;
    int _lag_apresentado = 0;
    long long _lag_apresentado_acum = 0;
    int _reforcos_fase = 0;
    long long _pontos = 0;
    long long _rc_passos = 0;
    std::vector<Linha> _linhas_p1, _linhas_p2, _linhas_p3, _linhas_pmin, _linhas_som;
    std::map<std::string, long long> _seg_fig, _min_fig;
    long long _seg_vazia_exib = 0, _seg_vazia = 0;
    int _min_ticks = 0, _min_idx = 0;
    int _vol_idx = 0;
    bool _monitor_construido = false;
    IdTimer _job_tick = 0, _job_ciclo = 0, _job_drl = 0, _job_ft_vt = 0, _job_inatividade = 0;
    IdTimer _job_retomada_ft_vt = 0;  // the new start of an FT or VT interval after a hold
    std::vector<IdTimer> _job_extra;
    std::mt19937_64 _rng_som;
    std::mt19937_64* _rng_programa;  // the program-wide generator (targets, layouts, lists)

    Tempo& _tempo;
    ServicosSessao& _serv;
    Vista& _vista;
    std::shared_ptr<bool> _vivo;
};

// The program-wide generator, seeded once from the system.
std::mt19937_64& gerador_programa();

}  // namespace veltramond::sessao
