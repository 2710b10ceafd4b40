/*
 * Runs the session engine against a simulated clock, with services that note requests in plain
 * vectors and a view that tallies what the engine shows, so a test advances time by hand and reads
 * the outcome afterwards. The fixture writes the pool files, builds phase records over them and
 * hands both to the engine. Its iniciar must run before the helpers that look up or click cells,
 * since these dereference the engine pointer. The view also reads the engine back, through a raw
 * pointer, to stamp points and hidings with the grid clock.
 */
#pragma once
// A whole session in simulated time: fake services, a recording view and helpers to click.

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "suporte/pasta_temporaria.h"
#include "sessao/motor.h"
#include "sessao/vista_do_motor.h"

namespace vt_sessao_teste {

using namespace veltramond::sessao;

struct ServicosFalsos : ServicosSessao {
    std::string pasta;
    // Pairs are (n, vol), in the order of the calls.
    std::vector<std::pair<int, int>> tocados;
    std::vector<std::pair<int, int>> copias;
    std::vector<std::string> logs;
    std::vector<std::string> abertos;
    // The player behind tocar; empty: a player that plays nothing and says nothing.
    std::function<void(int, int)> player;

    // The test records carry their conditioned reinforcement under "_rc".
    RC rc_da_fase(const Json& fase) override
    {
        RC rc;
        const Json& r = campo(fase, "_rc");
        // A phase with no "_rc" object gets the default RC, so plain records need not mention it.
        if (!r.is_object()) return rc;
        rc.espiral = r.value("espiral", false);
        rc.brilho = r.value("brilho", false);
        // The extra point is dropped under extinction: {"mais1": true} gives mais1 true in a CRF
        // phase and false in an EXT one.
        rc.mais1 = r.value("mais1", false) && texto_de(campo(fase, "esquema")) != "EXT";
        if (r.contains("sons")) rc.sons = r["sons"].get<std::vector<int>>();
        return rc;
    }
    bool rc_efetivo(const Json& fase) override
    {
        // Built on rc_da_fase, so an EXT phase whose only entry is mais1 counts as having no
        // conditioned reinforcement.
        const RC rc = rc_da_fase(fase);
        return rc.espiral || rc.brilho || rc.mais1 || !rc.sons.empty();
    }
    void tocar(int n, int vol) override
    {
        // Recorded before the player runs, so a player that looks at tocados finds its own call
        // already there.
        tocados.emplace_back(n, vol);
        if (player) player(n, vol);
    }
    void copia_atenuada(int n, int pct) override { copias.emplace_back(n, pct); }
    void definir_volume(int) override {}
    bool carregar_figura(const std::string&, const std::string& caminho, int, int) override
    {
        // Noted even when the file is missing, so abertos lists attempts, not successes.
        abertos.push_back(caminho);
        return std::filesystem::exists(std::filesystem::u8path(caminho));
    }
    std::string pasta_figuras() override { return pasta; }
    void log(const std::string& nivel, const std::string& msg) override { logs.push_back(nivel + " " + msg); }
};

struct VistaGravadora : Vista {
    int exibicoes = 0, ocultacoes = 0;
    std::vector<long long> pontos;
    std::vector<std::optional<int>> flashes, mais1s;
    std::vector<std::string> status;
    std::vector<std::string> progressos;  // the monitor's progress lines (translation keys)
    std::vector<int> entre_fases;
    std::string ultimo_tipo;
    int encerramentos = 0;
    // The latest value received, not a sum.
    long long passos_rc = 0;
    MotorSessao* motor = nullptr;
    // Filled only while motor is set, unlike pontos; the indexes of the two match only if motor
    // was set before the first point.
    std::vector<double> tempos_pontos;  // grid clock at each point
    std::vector<bool> grade_no_ponto;
    std::vector<int> exibicao_no_ponto;  // how many displays had begun at each point
    void exibir_celulas(const std::vector<std::optional<std::string>>&, const std::set<std::string>&) override
    {
        ++exibicoes;
    }
    std::vector<double> relogio_ao_ocultar;  // grid clock at each hiding
    void ocultar_celulas() override
    {
        ++ocultacoes;
        if (motor) relogio_ao_ocultar.push_back(por_dentro(*motor).relogio_grade());
    }
    void ponto(long long p, std::optional<int> f, std::optional<int> m, bool) override
    {
        pontos.push_back(p);
        if (motor) {
            tempos_pontos.push_back(por_dentro(*motor).relogio_grade());
            grade_no_ponto.push_back(motor->grade_visivel());
        }
        // The count so far, so a point during the second display stores 2.
        exibicao_no_ponto.push_back(exibicoes);
        flashes.push_back(f);
        mais1s.push_back(m);
    }
    void rc_atualizar(long long n) override { passos_rc = n; }
    void status_drl(const std::string& t, const std::string&) override { status.push_back(t); }
    void progresso(const std::string& t) override { progressos.push_back(t); }
    void mostrar_entre_fases(const std::string&, const std::string& tipo, int prox) override
    {
        entre_fases.push_back(prox);
        ultimo_tipo = tipo;
    }
    void encerrar_experimento() override { ++encerramentos; }
};

// Creates empty picture files in the pool; the fake loader only checks that they exist.
inline std::vector<std::string> figuras(const std::filesystem::path& pasta, std::initializer_list<const char*> nomes)
{
    std::vector<std::string> r;
    for (const char* n : nomes) {
        const auto p = pasta / n;
        // The temporary stream closes at the end of this statement, so the file is on disk before
        // its path is handed out.
        std::ofstream(p) << "x";
        r.push_back(p.string());
    }
    return r;
}

// The engine is declared after the clock, services and view it is built on, so it is destroyed
// before them.
struct Sessao {
    TempoSimulado tempo;
    ServicosFalsos serv;
    VistaGravadora vista;
    std::filesystem::path pasta;
    std::unique_ptr<MotorSessao> m;
    std::vector<std::string> figs;

    explicit Sessao(std::initializer_list<const char*> nomes = {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    {
        pasta = vt_teste::nova_pasta("figuras");
        serv.pasta = pasta.string();
        figs = figuras(pasta, nomes);
    }
    Json estimulos() const
    {
        Json a = Json::array();
        for (const auto& f : figs) a.push_back(f);
        return a;
    }
    // A phase over every figure of the pool; `extra` is merged in.
    Json fase(const Json& extra) const
    {
        Json f = {{"esquema", "CRF"}, {"estimulos", estimulos()}, {"n_segundos", "5"}, {"x_segundos", "0"}};
        // Whole keys are replaced, not merged deeper: {"n_segundos", "2"} overrides the "5", while
        // a "params" object is taken as given.
        for (auto it = extra.begin(); it != extra.end(); ++it) f[it.key()] = it.value();
        return f;
    }
    void iniciar(const Json& fases, OpcoesSessao op = {})
    {
        m = std::make_unique<MotorSessao>(tempo, serv, vista, Json{{"nome", "t"}, {"fases", fases}}, op);
        // Set before the session starts, so that points and hidings from the very first display
        // are stamped too.
        vista.motor = m.get();
        m->iniciar_experimento();
    }
    int celula_de(const std::string& nome) const
    {
        for (std::size_t i = 0; i < m->posicoes().size(); ++i)
            if (m->posicoes()[i] && *m->posicoes()[i] == nome) return static_cast<int>(i);
        return -1;
    }
    int celula_alvo() const { return m->alvo() ? celula_de(*m->alvo()) : -1; }
    int celula_outra() const
    {
        // The first occupied cell that does not hold the target; with no target, the first
        // occupied cell. Gives -1 when there is none.
        for (std::size_t i = 0; i < m->posicoes().size(); ++i)
            if (m->posicoes()[i] && (!m->alvo() || *m->posicoes()[i] != *m->alvo())) return static_cast<int>(i);
        return -1;
    }
    // The target's cell is looked up at each click, as its place can change between displays; with
    // no target the index passed is -1.
    void clicar_alvo() { por_dentro(*m).clicar(celula_alvo()); }
    void avancar(double s) { tempo.avancar(s); }
};

}  // namespace vt_sessao_teste
