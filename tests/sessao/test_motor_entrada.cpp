// Presses that a hold of the interface thread handed over late, taken at the
// instants of their own input events; the automatic points of FT and VT on
// whole seconds, in their own second's row whatever order the timers run in.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "harness.h"

using namespace vt_sessao_teste;

namespace {

// A session's records as the file gets them.
Json registros(MotorSessao& m)
{
    m.preparar_gravacao();
    Json cliques = Json::object();
    for (const auto& [nome, c] : m.cliques_fig()) cliques[nome] = c;
    return Json{{"p1", m.linhas_p1()},
                {"p2", m.linhas_p2()},
                {"p3", m.linhas_p3()},
                {"pmin", m.linhas_pmin()},
                {"pontos", m.pontos()},
                {"cliques", cliques},
                {"vazia", m.cliques_vazia()},
                {"vazia_exib", m.cliques_vazia_exibicao()},
                {"lag", por_dentro(m).lag_apresentado_acum()},
                {"concluido", m.concluido()}};
}

// Where two records first differ, for the failure message.
std::string primeira_diferenca(const Json& a, const Json& b)
{
    for (auto it = a.begin(); it != a.end(); ++it) {
        const Json& x = it.value();
        const Json& y = b.contains(it.key()) ? b[it.key()] : Json();
        if (x == y) continue;
        if (x.is_array() && y.is_array()) {
            for (std::size_t i = 0; i < std::max(x.size(), y.size()); ++i)
                if (i >= x.size() || i >= y.size() || x[i] != y[i])
                    return it.key() + "[" + std::to_string(i) + "]: " + (i < x.size() ? x[i].dump() : "-") + " / " +
                           (i < y.size() ? y[i].dump() : "-");
        }
        return it.key() + ": " + x.dump() + " / " + y.dump();
    }
    return "none";
}

// The session engine over fake services, its program-wide draws from a seeded generator.
struct Corrida {
    Sessao s;
    std::mt19937_64 rng{20261229};
    std::int64_t t0 = 0;

    void iniciar(const Json& fases, OpcoesSessao op)
    {
        s.m = std::make_unique<MotorSessao>(s.tempo, s.serv, s.vista, Json{{"nome", "t"}, {"fases", fases}}, op);
        por_dentro(*s.m).rng_programa() = &rng;
        s.vista.motor = s.m.get();
        t0 = s.tempo.agora_ns();
        s.m->iniciar_experimento();
    }
    double parede() { return static_cast<double>(s.tempo.agora_ns() - t0) / 1e9; }
    // Runs the session up to `w` seconds after its start.
    void ate(double w)
    {
        if (w > parede()) s.avancar(w - parede());
    }
    // The same to the nanosecond: `ns` after the start.
    void ate_ns(std::int64_t ns)
    {
        if (t0 + ns > s.tempo.agora_ns()) s.avancar(static_cast<double>(t0 + ns - s.tempo.agora_ns()) / 1e9);
    }
    // A press on cell `idx` and its release, as the screen hands them over.
    void premir(int idx, std::optional<std::int64_t> instante)
    {
        s.m->pressao({.celula = idx, .x_tela = 900.0, .instante = instante});
    }
    void soltar(int idx, std::optional<std::int64_t> instante) { s.m->soltura_na_celula(idx, instante); }
    void clicar(int idx)
    {
        premir(idx, std::nullopt);
        soltar(idx, std::nullopt);
    }
    // The figure the presses are aimed at: the target, or the first figure.
    int celula_a() const { return s.m->alvo() ? s.celula_alvo() : s.celula_de("a.jpg"); }
};

struct Situacao {
    const char* nome;
    Json fase;      // display, empty screen, time criterion and text between phases of the first phase
    double segura;  // the hold begins this long after the session's start
    // The screen's first change inside the hold, from its start (a display's
    // end, the phase's end); none: the screen stays as it was.
    std::optional<double> mudanca;
    double dura = 1.0;  // how long the hold lasts
};

const std::vector<std::pair<const char*, Json>> ESQUEMAS = {
    {"CRF", Json::object()},          {"LAG", {{"lag_n", "2"}}},
    {"FR", {{"fr_valor", "2"}}},      {"VR", {{"vr_lista", "1,2,3"}}},
    {"FI", {{"fi_segundos", "1"}}},   {"VI", {{"vi_lista", "1,2"}}},
    {"FT", {{"ft_segundos", "3"}}},   {"VT", {{"vt_lista", "2,4"}}},
    {"DRL", {{"drl_segundos", "1"}}}, {"DRH", {{"drh_janela", "2"}, {"drh_respostas", "2"}}},
    {"EXT", Json::object()},
};

// The display that ends during the hold is followed at once by the next
// (x = 0), or by an empty screen; the phase's end by time falls in the hold,
// followed by the next phase 200 ms later or by the text between phases. And
// holds inside one second of a display: with nothing due when the thread
// comes back (no step of the engine's own, DRL's and EXT's polling apart),
// or with only the second's row, which the first press runs, so that the
// halves after it find nothing due.
const std::vector<Situacao> SITUACOES = {
    {"fim da exibicao", {{"n_segundos", "5"}, {"x_segundos", "0"}}, 4.8, 0.2},
    {"tela vazia", {{"n_segundos", "5"}, {"x_segundos", "2"}}, 4.8, 0.2},
    {"fim da fase", {{"n_segundos", "7"}, {"x_segundos", "0"}}, 59.8, 0.2},
    {"texto entre fases",
     {{"n_segundos", "7"}, {"x_segundos", "0"}, {"tipo_entre_fases", "Só texto"}, {"texto_entre_fases", "Pausa"}},
     59.8,
     0.2},
    {"nada devido", {{"n_segundos", "5"}, {"x_segundos", "0"}}, 4.1, std::nullopt, 0.8},
    {"so a linha do segundo", {{"n_segundos", "5"}, {"x_segundos", "0"}}, 3.95, std::nullopt, 0.95},
};

// One session: a few clicks before the hold; then, on the cell that showed
// the aimed-at figure when the hold began, a click 0.1 s into the hold, one
// whose press and release straddle the instant the screen changes (0.15 s
// and 0.25 s), and one at 0.5 s; the rest of the session without clicks.
// With `segurar` the presses and releases reach the engine only when the
// hold is over, with the instants of their input events. Without, each at
// its own moment; but one made after the screen's change inside the hold is
// made just before that change: held, the frozen screen still showed the
// figure it was made on.
Json sessao(const char* esquema, const Json& params, const Situacao& sit, const std::string& modo, bool segurar,
            long long* cliques_a_no_instante = nullptr)
{
    Corrida c;
    Json f1 = c.s.fase({{"esquema", esquema}, {"params", params}, {"criterio_tempo_min", "1"}});
    for (auto it = sit.fase.begin(); it != sit.fase.end(); ++it) f1[it.key()] = it.value();
    Json f2 = c.s.fase({{"criterio_tempo_min", "1"}});
    OpcoesSessao op;
    op.freq_tipo = modo;
    op.reg_por_min = true;
    c.iniciar(Json::array({f1, f2}), op);
    for (double d : {-3.7, -2.2, -1.5, -0.6}) {
        c.ate(sit.segura + d);
        c.clicar(d == -1.5 ? c.s.celula_outra() : c.celula_a());
    }
    c.ate(sit.segura);
    const int idx = c.celula_a();
    const std::string nome_a = *c.s.m->posicoes().at(static_cast<std::size_t>(idx));
    const long long antes = c.s.m->cliques_de(nome_a);
    // (offset into the hold, press or release)
    const std::vector<std::pair<double, bool>> entradas = {{0.10, true},  {0.12, false}, {0.15, true},
                                                           {0.25, false}, {0.50, true},  {0.55, false}};
    std::vector<std::int64_t> instantes;
    for (const auto& [d, pressao] : entradas) {
        if (segurar)
            c.s.tempo.bloquear(sit.segura + d - c.parede());
        else if (sit.mudanca && d >= *sit.mudanca)
            c.ate_ns(std::llround((sit.segura + *sit.mudanca) * 1e9) - 1);
        else
            c.ate(sit.segura + d);
        instantes.push_back(c.s.tempo.agora_ns());
        if (!segurar) {
            if (pressao)
                c.premir(idx, instantes.back());
            else
                c.soltar(idx, instantes.back());
            if (instantes.size() == 2 && cliques_a_no_instante)
                *cliques_a_no_instante = c.s.m->cliques_de(nome_a) - antes;
        }
    }
    if (segurar) {
        c.s.tempo.bloquear(sit.segura + sit.dura - c.parede());
        for (std::size_t i = 0; i < entradas.size(); ++i) {
            if (entradas[i].second)
                c.premir(idx, instantes[i]);
            else
                c.soltar(idx, instantes[i]);
            if (i == 1 && cliques_a_no_instante) *cliques_a_no_instante = c.s.m->cliques_de(nome_a) - antes;
        }
    }
    bool continuou = false;
    while (!c.s.m->encerrado() && c.parede() < 200.0) {
        c.ate(c.parede() + 0.25);
        if (!continuou && !c.s.vista.entre_fases.empty() && c.parede() >= sit.segura + 2.0) {
            continuou = true;
            c.s.m->continuar_entre_fases("Pausa", "", c.s.vista.entre_fases.back());
        }
    }
    EXPECT_TRUE(c.s.m->encerrado());
    return registros(*c.s.m);
}

}  // namespace

// A click made during a hold counts for what its cell showed at the click's
// own instant, and the steps the hold kept back come after it: the session's
// file is the one of the same clicks made with no hold at all, those made on
// the frozen screen after its change counting just before that change. Every
// schedule, both recording modes, a hold across a display's end, into an
// empty screen, across the phase's end and into the text between phases, and
// holds that end with nothing due or with only a second's row due.
TEST(RespostaNoInstanteDaEntrada, SessaoSeguradaDaOArquivoDaSessaoSemEspera)
{
    for (const auto& [esquema, params] : ESQUEMAS)
        for (const char* modo : {"acumulada", "absoluta"})
            for (const auto& sit : SITUACOES) {
                SCOPED_TRACE(std::string(esquema) + ", " + modo + ", " + sit.nome);
                long long sem_espera_a = 0, segurada_a = 0;
                const Json ref = sessao(esquema, params, sit, modo, false, &sem_espera_a);
                const Json seg = sessao(esquema, params, sit, modo, true, &segurada_a);
                // The first press of the hold, on the figure still shown, is that figure's.
                EXPECT_EQ(sem_espera_a, 1);
                EXPECT_EQ(segurada_a, 1);
                EXPECT_TRUE(ref == seg) << "first difference (no hold / hold): " << primeira_diferenca(ref, seg);
            }
}

// Schedules whose state goes by the time between responses or since the
// interval began: clicks on the target at 2.3 s, 4.4 s and 6.6 s, the
// interface thread held so that the 4.4 s click reaches the engine only at
// 4.9 s, with nothing due then, or with only the row of second 4 due (the
// press runs it; its release finds nothing due). Phases of 2 minutes, where
// EXT ends a minute after the last click. The rows and points are
// those of the session without the hold; the clicks' timing is what the
// schedule decides on (the points the session without the hold earns).
TEST(RespostaNoInstanteDaEntrada, CliqueSeguradoGuardaOProprioInstanteComOuSemPassoDevido)
{
    struct Caso {
        const char* nome;
        const char* esquema;
        Json params;
        long long pontos;  // without the hold
    };
    const std::vector<Caso> casos = {
        {"FI 2", "FI", {{"fi_segundos", "2"}}, 3},
        {"VI 2", "VI", {{"vi_lista", "2"}}, 3},
        {"DRL 2", "DRL", {{"drl_segundos", "2"}}, 3},
        {"DRH 2 in 2 s", "DRH", {{"drh_janela", "2"}, {"drh_respostas", "2"}}, 0},
        {"FT 2", "FT", {{"ft_segundos", "2"}}, 60},
        {"VT 2,3", "VT", {{"vt_lista", "2,3"}}, 48},
        {"EXT, 1 min without a response", "EXT", {{"ext_inatividade", "1"}}, 0},
    };
    struct Segura {
        const char* nome;
        double de, ate;
    };
    const std::vector<Segura> seguras = {{"nothing due at its end", 4.1, 4.9}, {"the row of second 4 due", 3.95, 4.9}};
    const auto correr = [](const Caso& caso, const char* modo, const Segura* segura) {
        Corrida c;
        OpcoesSessao op;
        op.freq_tipo = modo;
        op.reg_por_min = true;
        c.iniciar(Json::array({c.s.fase({{"esquema", caso.esquema},
                                         {"params", caso.params},
                                         {"n_segundos", "15"},
                                         {"x_segundos", "0"},
                                         {"criterio_tempo_min", "2"}})}),
                  op);
        for (const double w : {2.3, 4.4, 6.6}) {
            std::vector<std::int64_t> instantes;
            if (segura && w > segura->de && w < segura->ate) {
                c.ate(segura->de);
                for (const double d : {0.0, 0.05}) {
                    c.s.tempo.bloquear(w + d - c.parede());
                    instantes.push_back(c.s.tempo.agora_ns());
                }
                c.s.tempo.bloquear(segura->ate - c.parede());
            } else {
                for (const double d : {0.0, 0.05}) {
                    c.ate(w + d);
                    instantes.push_back(c.s.tempo.agora_ns());
                }
            }
            c.premir(c.celula_a(), instantes[0]);
            c.soltar(c.celula_a(), instantes[1]);
        }
        while (!c.s.m->encerrado() && c.parede() < 200.0) c.ate(c.parede() + 0.5);
        EXPECT_TRUE(c.s.m->encerrado());
        return registros(*c.s.m);
    };
    for (const auto& caso : casos)
        for (const char* modo : {"acumulada", "absoluta"}) {
            SCOPED_TRACE(std::string(caso.nome) + ", " + modo);
            const Json ref = correr(caso, modo, nullptr);
            EXPECT_EQ(ref["pontos"], caso.pontos);
            for (const auto& segura : seguras) {
                SCOPED_TRACE(segura.nome);
                const Json seg = correr(caso, modo, &segura);
                EXPECT_TRUE(ref == seg) << "first difference (no hold / hold): " << primeira_diferenca(ref, seg);
            }
        }
}

// A display that changed during a hold: the frozen screen still showed the
// one before, and a click made on it after the change counts for what it
// showed: the figure under it (not the next layout's figure in that cell,
// never drawn), the empty cell, the empty screen (not the figure the next
// display put there). Each session runs twice from the same draws: once
// without the click, to know what came after the change, and once with it.
TEST(RespostaNoInstanteDaEntrada, CliqueNaTelaCongeladaContaParaOQueElaMostrava)
{
    enum class Visto { figura, celula_vazia, tela_vazia };
    struct Caso {
        const char* nome;
        Json fase;
        double segura, clique;
        Visto visto;
        std::optional<double> ponto_antes;  // a click on the target before the hold
        double dura = 1.0;                  // how long the hold lasts
    };
    const std::vector<Caso> casos = {
        {"next layout, on a figure", {{"n_segundos", "5"}, {"x_segundos", "0"}}, 4.8, 5.3, Visto::figura, {}},
        {"next layout, on an empty cell",
         {{"n_segundos", "5"}, {"x_segundos", "0"}},
         4.8,
         5.3,
         Visto::celula_vazia,
         {}},
        {"empty screen after the display", {{"n_segundos", "5"}, {"x_segundos", "2"}}, 4.8, 5.3, Visto::figura, {}},
        {"display after the empty screen", {{"n_segundos", "5"}, {"x_segundos", "2"}}, 6.8, 7.3, Visto::tela_vazia, {}},
        {"the phase's end by its points and the next phase",
         {{"n_segundos", "10"}, {"x_segundos", "0"}, {"criterio_reforcos", "1"}},
         3.3,
         3.8,
         Visto::figura,
         3.0},
        // Held from before the row of second 59, whose step arms the one that ends the phase.
        {"the phase's end by time", {{"n_segundos", "7"}, {"x_segundos", "0"}}, 58.5, 60.2, Visto::figura, {}, 2.0},
    };
    struct Contagem {
        std::map<std::string, long long> figuras;
        long long celula_vazia = 0, tela_vazia = 0;
    };
    const auto contar = [](MotorSessao& m) {
        Contagem r;
        for (const auto& [nome, c] : m.cliques_fig()) r.figuras[nome] = c;
        r.celula_vazia = m.cliques_vazia_exibicao();
        r.tela_vazia = m.cliques_vazia();
        return r;
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const auto preparar = [&](Corrida& c) {
            Json f1 = c.s.fase({{"criterio_tempo_min", "1"}});
            for (auto it = caso.fase.begin(); it != caso.fase.end(); ++it) f1[it.key()] = it.value();
            c.iniciar(Json::array({f1, c.s.fase({{"criterio_tempo_min", "1"}})}), {});
            if (caso.ponto_antes) {
                c.ate(*caso.ponto_antes);
                c.clicar(c.s.celula_alvo());
            }
            c.ate(caso.segura);
        };
        // What came after the change.
        Corrida gemea;
        preparar(gemea);
        gemea.ate(caso.segura + caso.dura);
        const auto depois = gemea.s.m->posicoes();
        const bool grade_depois = gemea.s.m->grade_visivel();
        const Contagem sem = contar(*gemea.s.m);

        Corrida c;
        preparar(c);
        const auto antes = c.s.m->posicoes();
        const bool grade_antes = c.s.m->grade_visivel();
        ASSERT_EQ(grade_antes, caso.visto != Visto::tela_vazia);
        const auto conteudo = [](const std::vector<std::optional<std::string>>& p, std::size_t i) {
            return i < p.size() ? p[i] : std::nullopt;
        };
        // A cell whose click the change would credit to something else.
        int idx = -1;
        for (std::size_t i = 0; i < 9 && idx < 0; ++i) {
            const auto a = conteudo(antes, i), d = grade_depois ? conteudo(depois, i) : std::nullopt;
            const bool serve = caso.visto == Visto::figura         ? a && a != d
                               : caso.visto == Visto::celula_vazia ? !a && d
                                                                   : d.has_value();
            if (serve) idx = static_cast<int>(i);
        }
        ASSERT_GE(idx, 0) << "no cell in this layout shows the case";
        std::vector<std::int64_t> instantes;
        for (const double d : {0.0, 0.05}) {
            c.s.tempo.bloquear(caso.clique + d - c.parede());
            instantes.push_back(c.s.tempo.agora_ns());
        }
        c.s.tempo.bloquear(caso.segura + caso.dura - c.parede());
        c.premir(idx, instantes[0]);
        c.soltar(idx, instantes[1]);
        c.s.avancar(0.0);
        const Contagem com = contar(*c.s.m);
        const auto figura = conteudo(antes, static_cast<std::size_t>(idx));
        for (const auto& [nome, n] : com.figuras) {
            const long long a = sem.figuras.count(nome) ? sem.figuras.at(nome) : 0;
            EXPECT_EQ(n - a, caso.visto == Visto::figura && nome == *figura ? 1 : 0) << nome;
        }
        EXPECT_EQ(com.celula_vazia - sem.celula_vazia, caso.visto == Visto::celula_vazia ? 1 : 0);
        EXPECT_EQ(com.tela_vazia - sem.tela_vazia, caso.visto == Visto::tela_vazia ? 1 : 0);
        // The steps the hold kept back ran after the click, as in the session without it.
        EXPECT_EQ(c.s.m->posicoes(), depois);
        EXPECT_EQ(c.s.m->fase_idx(), gemea.s.m->fase_idx());
    }
}

// The row of a second holds the automatic points due by the instant that
// second closes, its end included: a point due on the whole second k is in
// the row of second k. FT and VT with whole-second intervals and displays
// followed at once by the next (x = 0), so that every point falls on a whole
// second of grid time, some on a display's end; each session run twice, its
// timers of one deadline run in the order they were armed and in the
// reverse order.
TEST(PontoAutomaticoNoSegundoInteiro, PontoDevidoNoSegundoKNaLinhaKEmQualquerOrdemDosTimers)
{
    struct Caso {
        const char* nome;
        const char* esquema;
        Json params;
        const char* n_segundos;
    };
    const std::vector<Caso> casos = {
        {"FT 1", "FT", {{"ft_segundos", "1"}}, "5"},
        {"FT 2", "FT", {{"ft_segundos", "2"}}, "5"},
        {"FT 3, displays of 4 s", "FT", {{"ft_segundos", "3"}}, "4"},
        {"FT 5, on every display's end", "FT", {{"ft_segundos", "5"}}, "5"},
        {"VT 1,2,3", "VT", {{"vt_lista", "1,2,3"}}, "5"},
        {"VT 2,5, displays of 3 s", "VT", {{"vt_lista", "2,5"}}, "3"},
    };
    for (const auto& caso : casos)
        for (const char* modo : {"acumulada", "absoluta"}) {
            std::optional<Json> anterior;
            for (const bool inverso : {false, true}) {
                SCOPED_TRACE(std::string(caso.nome) + ", " + modo +
                             (inverso ? ", last armed first" : ", first armed first"));
                Corrida c;
                c.s.tempo.ultimo_armado_primeiro(inverso);
                OpcoesSessao op;
                op.freq_tipo = modo;
                c.iniciar(Json::array({c.s.fase({{"esquema", caso.esquema},
                                                 {"params", caso.params},
                                                 {"n_segundos", caso.n_segundos},
                                                 {"x_segundos", "0"},
                                                 {"criterio_tempo_min", "1"}})}),
                          op);
                while (!c.s.m->encerrado() && c.parede() < 90.0) c.ate(c.parede() + 0.5);
                ASSERT_TRUE(c.s.m->encerrado());
                const auto& pontos = c.s.vista.tempos_pontos;
                ASSERT_GE(pontos.size(), 12u);
                for (double t : pontos) ASSERT_NEAR(t, std::round(t), 1e-6) << "a point off a whole second";
                for (const auto& linha : c.s.m->linhas_p1()) {
                    const double k = static_cast<double>(linha[0].get<long long>());
                    const auto devidos =
                        std::count_if(pontos.begin(), pontos.end(), [k](double t) { return t <= k + 1e-6; });
                    ASSERT_EQ(linha[11], static_cast<long long>(devidos)) << "row of second " << k;
                }
                const Json r = registros(*c.s.m);
                if (anterior) {
                    EXPECT_TRUE(*anterior == r) << "first difference: " << primeira_diferenca(*anterior, r);
                }
                anterior = r;
            }
        }
}

// A press handed over only after some of the steps its hold kept back have
// run (the display's end) cannot go back before them: it counts in the state
// they left, at their instant at the earliest, and the steps still overdue
// (the next second's row) come after it.
TEST(RespostaNoInstanteDaEntrada, PressaoEntregueDepoisDeUmPassoNaoVoltaAntesDele)
{
    Corrida c;
    c.iniciar(Json::array({c.s.fase({{"n_segundos", "5"}, {"x_segundos", "0"}})}), {});
    c.ate(4.8);
    c.s.tempo.bloquear(0.1);
    const std::int64_t instante = c.s.tempo.agora_ns();
    c.s.tempo.bloquear(1.6);                              // held to grid time 6.5
    c.s.tempo.rodar_devidos_ate(instante + 101'000'000);  // the display's end (5.0) runs, the row of second 6 not
    ASSERT_EQ(c.s.vista.exibicoes, 2);
    // On the target as the new display shows it.
    c.premir(c.celula_a(), instante);
    c.soltar(c.celula_a(), instante);
    ASSERT_EQ(c.s.vista.tempos_pontos.size(), 1u);
    EXPECT_NEAR(c.s.vista.tempos_pontos[0], 5.0, 1e-9);
    c.s.avancar(0.0);
    const Linha& l6 = c.s.m->linhas_p1().at(5);
    EXPECT_EQ(l6[11], 1);  // the point is in the row of second 6, in the new display
    EXPECT_EQ(c.s.m->linhas_p1().at(4)[11], 0);
}

// The halves of a click are decided by the engine's own state at their
// instants, not by the cells on screen (behind it after a hold): a press
// counts only on a cell without a figure, as a click off the figures; a
// release only on a cell with one, as the response.
TEST(RespostaNoInstanteDaEntrada, MetadesDoCliqueDecididasPeloEstadoDoMotor)
{
    Corrida c;
    c.iniciar(Json::array({c.s.fase({{"n_segundos", "5"}, {"x_segundos", "0"}})}), {});
    c.ate(1.0);
    const int cheia = c.celula_a();
    int vazia = -1;
    for (std::size_t i = 0; i < c.s.m->posicoes().size(); ++i)
        if (!c.s.m->posicoes()[i]) vazia = static_cast<int>(i);
    ASSERT_GE(vazia, 0);
    const std::string nome = *c.s.m->posicoes()[static_cast<std::size_t>(cheia)];
    c.s.m->soltura_na_celula(vazia, std::nullopt);
    c.s.m->pressao({.celula = cheia});
    EXPECT_EQ(c.s.m->cliques_vazia_exibicao(), 0);
    EXPECT_EQ(c.s.m->cliques_de(nome), 0);
    c.s.m->pressao({.celula = vazia});
    c.s.m->soltura_na_celula(cheia, std::nullopt);
    EXPECT_EQ(c.s.m->cliques_vazia_exibicao(), 1);
    EXPECT_EQ(c.s.m->cliques_de(nome), 1);
}

// The instants of input events on the session's clock.
TEST(InstanteDaEntrada, EventoQueEsperouVoltaAoSeuInstante)
{
    constexpr std::int64_t S = 1'000'000'000, MS = 1'000'000;
    struct Evento {
        std::uint64_t carimbo_ms;
        std::int64_t chegada_ns, esperado_ns;
    };
    struct Caso {
        const char* nome;
        std::vector<Evento> eventos;
    };
    const std::vector<Caso> casos = {
        // The third waited 1.1 s: it goes back by its wait, less the 0.1 ms a
        // second that the least gap may grow by.
        {"held",
         {{1000, 50 * S, 50 * S},
          {1100, 50 * S + 100 * MS, 50 * S + 100 * MS},
          {1200, 51 * S + 300 * MS, 50 * S + 200 * MS + 120'000}}},
        // A test's counter that runs ahead of the clock: each event at its arrival.
        {"stamps ahead", {{10, 5 * S, 5 * S}, {511, 5 * S, 5 * S}, {1012, 5 * S + MS, 5 * S + MS}}},
        // A 32-bit stamp that wraps around keeps counting.
        {"wrap",
         {{4'294'967'000, 10 * S, 10 * S},
          {200, 10 * S + 496 * MS, 10 * S + 496 * MS},
          {300, 11 * S + 596 * MS, 10 * S + 596 * MS + 110'000}}},
        // Events out of order: a stamp 10 ms older than the last one is that
        // much older (the least gap grows by 0.1 ms a second meanwhile), not a
        // wrap of the 32-bit clock, and the stamps after it go on from the latest.
        {"a little older",
         {{1000, 50 * S, 50 * S},
          {1100, 50 * S + 100 * MS, 50 * S + 100 * MS},
          {1090, 50 * S + 101 * MS, 50 * S + 90 * MS + 100},
          {1200, 50 * S + 200 * MS, 50 * S + 200 * MS}}},
        // The same across a wrap: one stamped just before it, arriving after one stamped just after.
        {"a little older across a wrap",
         {{4'294'967'290, 10 * S, 10 * S},
          {5, 10 * S + 11 * MS, 10 * S + 11 * MS},
          {4'294'967'293, 10 * S + 12 * MS, 10 * S + 3 * MS + 100},
          {20, 10 * S + 30 * MS, 10 * S + 26 * MS + 1'900}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        InstanteDaEntrada relogio;
        for (const auto& e : caso.eventos) EXPECT_EQ(relogio.instante_ns(e.carimbo_ms, e.chegada_ns), e.esperado_ns);
    }
}
