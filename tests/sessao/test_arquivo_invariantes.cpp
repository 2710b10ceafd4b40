// The session file over every schedule, both recording modes, the per-minute
// blocks on and off and every way a phase or the session ends, in simulated
// time: a participant clicks in bursts and pauses, the engine's rows go
// through the results-file writer to disk and come back through the analysis
// program's reader. What must hold in every file:
// - each progress token has its schedule's form, with no sign, and its
//   elapsed time within what the schedule allows;
// - each phase's last row holds the points and the progress the phase ended
//   with (or the session stopped with);
// - points never go down; in cumulative recording, no count goes down;
// - a phase's clicks on figures and on empty cells, summed from its rows, are
//   what the engine counted and what the participant did;
// - the rows of the phase after one hold none of its points but its final ones;
// - an inactivity end comes when the grid time since the last response
//   reaches the limit, and the file shows it within one row.
// All of it with punctual timers, and again with the event loop held for
// seconds at a time: after a hold each row still holds its own second's state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "core/dados.h"
#include "core/texto_csv.h"
#include "dados/csv_sessao.h"
#include "harness.h"
#include "sessao/fim_sessao.h"
#include "suporte/pasta_temporaria.h"

using namespace vt_sessao_teste;
namespace core = analisador::core;
namespace csv = veltramond::dados::csv_sessao;
namespace fim_sessao = veltramond::sessao::fim_sessao;

namespace {

enum class Fim { criterio, tempo, inatividade, escape, fechar };
// Where the session is when Escape → End or the window's close comes.
enum class Momento { nenhum, exibicao, tela_vazia, encerrando, entre_fases };

const char* nome(Fim f)
{
    switch (f) {
    case Fim::criterio: return "reinforcement criterion";
    case Fim::tempo: return "time criterion";
    case Fim::inatividade: return "inactivity";
    case Fim::escape: return "Escape then End";
    case Fim::fechar: return "window close";
    }
    return "?";
}

const char* nome(Momento m)
{
    switch (m) {
    case Momento::nenhum: return "";
    case Momento::exibicao: return " during a display";
    case Momento::tela_vazia: return " during an empty screen";
    case Momento::encerrando: return " while the phase is ending";
    case Momento::entre_fases: return " between phases";
    }
    return "?";
}

const std::vector<std::string> ESQUEMAS = {"CRF", "LAG", "FR", "VR", "FI", "VI", "FT", "VT", "DRL", "DRH", "EXT"};

// Small values, so that the counters and intervals turn over many times in a phase.
Json params_de(const std::string& esq, Fim fim)
{
    if (esq == "LAG") return {{"lag_n", "2"}};
    if (esq == "FR") return {{"fr_valor", "2"}};
    if (esq == "VR") return {{"vr_media", "3"}, {"vr_lista", "1,3,5"}};
    if (esq == "FI") return {{"fi_segundos", "1"}};
    if (esq == "VI") return {{"vi_media", "2"}, {"vi_lista", "1,3"}};
    if (esq == "FT") return {{"ft_segundos", "3"}};
    if (esq == "VT") return {{"vt_media", "3"}, {"vt_lista", "2,4"}};
    if (esq == "DRL") return {{"drl_segundos", "1"}};
    if (esq == "DRH") return {{"drh_janela", "3"}, {"drh_respostas", "2"}};
    // Extinction without a limit where nothing asks for one: its token has the other form.
    if (esq == "EXT") return fim == Fim::tempo ? Json::object() : Json{{"ext_inatividade", "1"}};
    return Json::object();
}

constexpr double INATIVIDADE_S = 60.0;

// What the engine held at a phase's end, or when the session stopped.
struct Foto {
    long long pontos = 0;
    std::string progresso;
    double grade = 0.0;
    std::map<std::string, long long> cliques;
    long long vazia_exib = 0, vazia = 0;
};

Foto foto(MotorSessao& m)
{
    Foto f;
    f.pontos = m.pontos();
    f.progresso = por_dentro(m).progresso_str_csv();
    f.grade = por_dentro(m).relogio_grade();
    for (const auto& [n, c] : m.cliques_fig()) f.cliques[n] = c;
    f.vazia_exib = m.cliques_vazia_exibicao();
    f.vazia = m.cliques_vazia();
    return f;
}

struct VistaDoTeste : VistaGravadora {
    std::map<long long, Foto> fins;            // phase (1-based) -> its end
    std::map<long long, double> inicio_grade;  // phase -> grid clock at its first display
    void exibir_celulas(const std::vector<std::optional<std::string>>& p, const std::set<std::string>& c) override
    {
        VistaGravadora::exibir_celulas(p, c);
        if (motor) inicio_grade.emplace(motor->fase_idx() + 1, por_dentro(*motor).relogio_grade());
    }
    // The phase end hides the grid once its last row is complete.
    void ocultar_celulas() override
    {
        VistaGravadora::ocultar_celulas();
        if (motor && por_dentro(*motor).fase_encerrada()) fins.emplace(motor->fase_idx() + 1, foto(*motor));
    }
};

// What the participant did in a phase, counted on the test's side.
struct Feito {
    std::map<std::string, long long> figuras;
    long long vazias = 0;
    std::optional<double> ultima_resposta;  // grid clock at the last click on a figure
};

struct Caso {
    std::string esquema;
    Fim fim;
    Momento momento;
    bool por_minuto;
    bool so_uma_fase = false;  // the phase that ends is the session's last
};

struct Linha1 {
    long long t = 0, fase = 0, pontos = 0, vazia_exib = 0;
    std::vector<long long> cliques;  // the 9 click columns as written
    std::string progresso;
};

struct Arquivo {
    core::DadosParticipante lido;
    std::vector<std::string> cabecalho;
    std::vector<Linha1> p1;
    std::vector<std::vector<std::string>> p2, pmin;
};

long long inteiro(std::string_view s)
{
    const auto v = core::inteiro_decimal(core::aparar(s));
    if (!v) throw std::runtime_error("not a whole number: " + std::string(s));
    return *v;
}

// The rows of the sections the reader does not keep whole, split as the reader splits.
Arquivo ler(const std::filesystem::path& caminho)
{
    const auto leitura = core::ler_csv(caminho);
    if (!leitura.dados || leitura.incompleto) throw std::runtime_error("the reader refused the file");
    Arquivo a;
    a.lido = *leitura.dados;
    std::string texto = vt_teste::ler_arquivo(caminho);
    if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
    core::LinhasCsv linhas(texto);
    enum { fora, s1, s2, smin } onde = fora;
    while (linhas.proxima()) {
        const auto& c = linhas.celulas();
        std::vector<std::string> cel(c.begin(), c.end());
        if (cel.empty() || (cel.size() == 1 && cel[0].empty())) {
            onde = fora;
            continue;
        }
        if (cel[0] == "Tempo_em_segundos") {
            a.cabecalho = cel;
            onde = s1;
            continue;
        }
        if (cel.size() > 1 && cel[0] == "Fase" && cel[1] == "Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida") {
            onde = s2;
            continue;
        }
        if (cel[0] == "Minuto_na_fase") {
            onde = smin;
            continue;
        }
        if (onde == s1) {
            Linha1 l;
            l.t = inteiro(cel.at(0));
            l.fase = inteiro(cel.at(1));
            for (std::size_t k = 2; k < 11; ++k) l.cliques.push_back(inteiro(cel.at(k)));
            l.pontos = inteiro(cel.at(11));
            l.progresso = cel.at(12);
            l.vazia_exib = inteiro(cel.at(19));
            a.p1.push_back(std::move(l));
        } else if (onde == s2) {
            a.p2.push_back(cel);
        } else if (onde == smin) {
            a.pmin.push_back(cel);
        }
    }
    return a;
}

// The token's form for the schedule, and its elapsed time within the
// schedule's bounds: an empty text when it holds, else what is wrong. The
// forms take no sign, so a negative time (or "-0") fails them.
std::string conferir_token(const std::string& esq, const Json& params, const std::string& tok, long long pontos_fase)
{
    static const std::map<std::string, std::regex> FORMAS = {
        {"CRF", std::regex(R"(CRF:(\d+))")},
        {"FR", std::regex(R"(FR2:([01])/2)")},
        {"VR", std::regex(R"(VR:(\d+)/([135]))")},
        {"FI", std::regex(R"(FI1:(\d+\.\d)/1s)")},
        {"VI", std::regex(R"(VI([13]):(\d+\.\d)/([13])s)")},
        {"FT", std::regex(R"(FT3:(\d+\.\d)/3s)")},
        {"VT", std::regex(R"(VT([24]):(\d+\.\d)/([24])s)")},
        {"DRL", std::regex(R"(IRT1:(\d+\.\d)/1s\((disp|aguard)\))")},
        {"DRH", std::regex(R"(DRH:([01])/2\|3s)")},
        {"EXT60", std::regex(R"(Ext:(\d+)/60s)")},
        {"EXT", std::regex(R"(Ext:(\d+)s)")},
    };
    const auto falha = [&](const std::string& porque) { return "token " + tok + ": " + porque; };
    if (esq == "LAG") return tok == "\u2014" ? "" : falha("not the dash");
    const bool com_limite = esq == "EXT" && params.is_object() && params.contains("ext_inatividade");
    const auto it = FORMAS.find(com_limite ? "EXT60" : esq);
    if (it == FORMAS.end()) return falha("unknown schedule");
    std::smatch m;
    if (!std::regex_match(tok, m, it->second)) return falha("not the schedule's form");
    if (esq == "CRF" && std::stoll(m[1]) != pontos_fase)
        return falha("not the phase's points " + std::to_string(pontos_fase));
    if (esq == "VR" && std::stoll(m[1]) >= std::stoll(m[2])) return falha("count at or past the requirement");
    if ((esq == "VI" || esq == "VT") && m[1] != m[3]) return falha("two values of the list");
    // FI and VI count on past their interval while no response comes: no upper bound.
    if (esq == "FT" && std::stod(m[1]) > 3.0) return falha("past the interval");
    if (esq == "VT" && std::stod(m[2]) > std::stod(m[1])) return falha("past the interval");
    if (esq == "DRL") {
        const double e = std::stod(m[1]);
        if (m[2] == "disp" && e < 1.0 - 0.05) return falha("available before the minimum");
        if (m[2] == "aguard" && e > 1.0 + 0.05) return falha("waiting past the minimum");
    }
    if (com_limite && std::stoll(m[1]) > 60) return falha("past the inactivity limit");
    return {};
}

class Sessoes : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {
protected:
    const std::string& esquema() const { return std::get<0>(GetParam()); }
    bool absoluta() const { return std::get<1>(GetParam()) == "absoluta"; }

    std::vector<Caso> casos() const
    {
        std::vector<Caso> r;
        const bool ext = esquema() == "EXT";
        for (bool por_minuto : {false, true}) {
            for (bool so_uma : {false, true}) {
                if (!ext) r.push_back({esquema(), Fim::criterio, Momento::nenhum, por_minuto, so_uma});
                r.push_back({esquema(), Fim::tempo, Momento::nenhum, por_minuto, so_uma});
                if (ext) r.push_back({esquema(), Fim::inatividade, Momento::nenhum, por_minuto, so_uma});
            }
            for (Fim f : {Fim::escape, Fim::fechar})
                for (Momento m : {Momento::exibicao, Momento::tela_vazia, Momento::encerrando, Momento::entre_fases})
                    if (!(ext && m == Momento::encerrando)) r.push_back({esquema(), f, m, por_minuto});
        }
        return r;
    }

    void correr(const Caso& c, std::uint32_t semente, bool exibicao_longa, bool com_bloqueios);
};

// With `com_bloqueios`, the event loop is held now and then for 1 to 3 s (a
// slow disk, a loaded machine): at random moments of a display, in the last
// moments before a whole second or a display's end, and across an
// inactivity limit. After some holds the overdue timers run first, after
// others a click comes in before them.
void Sessoes::correr(const Caso& c, std::uint32_t semente, bool exibicao_longa, bool com_bloqueios)
{
    TempoSimulado tempo;
    ServicosFalsos serv;
    VistaDoTeste vista;
    const auto pasta = vt_teste::nova_pasta("figuras");
    serv.pasta = pasta.string();
    const auto figs = figuras(pasta, {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"});
    Json estimulos = Json::array();
    for (const auto& f : figs) estimulos.push_back(f);

    Json primeira = {{"esquema", c.esquema},
                     {"params", params_de(c.esquema, c.fim)},
                     {"estimulos", estimulos},
                     {"n_segundos", "5"},
                     {"x_segundos", "2"}};
    if (c.fim == Fim::criterio || c.momento == Momento::encerrando) primeira["criterio_reforcos"] = "3";
    if (c.fim == Fim::tempo || c.momento == Momento::entre_fases) primeira["criterio_tempo_min"] = "1";
    if (c.momento == Momento::entre_fases) {
        primeira["tipo_entre_fases"] = "S\u00f3 texto";
        primeira["texto_entre_fases"] = "Pausa";
    }
    // Extinction after it, ended by inactivity: the phase after one that ended
    // on a reinforcer. Its limit falls among short displays, or inside one
    // display longer than the limit.
    const Json segunda = {{"esquema", "EXT"},
                          {"params", {{"ext_inatividade", "1"}}},
                          {"estimulos", estimulos},
                          {"n_segundos", exibicao_longa ? "90" : "4"},
                          {"x_segundos", exibicao_longa ? "0" : "1"}};
    const Json fases = c.so_uma_fase ? Json::array({primeira}) : Json::array({primeira, segunda});

    // Targets, layouts and list orders come from the program's generator: seeded, a failure can be run again.
    gerador_programa().seed(semente);
    OpcoesSessao op;
    op.freq_tipo = absoluta() ? "absoluta" : "acumulada";
    op.reg_por_min = c.por_minuto;
    MotorSessao m(tempo, serv, vista, Json{{"nome", "inv"}, {"fases", fases}}, op);
    vista.motor = &m;
    m.iniciar_experimento();

    std::mt19937 rng(semente);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::map<long long, Feito> feitos;
    long long vazias_fora = 0;
    bool ativo = true;
    double parede = 0.0, troca = 0.0;
    std::optional<Foto> parada;  // the session stopped by Escape or the window's close
    const double LIMITE_S = 600.0;

    const auto fase = [&] { return static_cast<long long>(m.fase_idx()) + 1; };
    // In the first phase the participant goes on until the phase's end;
    // where an inactivity end is awaited, the responses stop after a while.
    const auto responde = [&] {
        if (!ativo) return false;
        const bool espera_inatividade = fase() == 2 || c.fim == Fim::inatividade;
        if (!espera_inatividade) return true;
        const auto it = vista.inicio_grade.find(fase());
        return it == vista.inicio_grade.end() || por_dentro(m).relogio_grade() - it->second < 12.0;
    };
    const auto clicar = [&] {
        const double x = u(rng);
        std::vector<int> com_figura, vazias;
        for (std::size_t i = 0; i < m.posicoes().size(); ++i)
            (m.posicoes()[i] ? com_figura : vazias).push_back(static_cast<int>(i));
        int idx = -1;
        if (x < 0.15 && !vazias.empty()) {
            idx = vazias[rng() % vazias.size()];
        } else if (x < 0.7 && m.alvo()) {
            for (int i : com_figura)
                if (*m.posicoes()[static_cast<std::size_t>(i)] == *m.alvo()) idx = i;
        }
        if (idx < 0) idx = com_figura[rng() % com_figura.size()];
        // Counted by what the cell held when the press was taken: after a
        // hold, overdue steps may change the layout or hide the grid first.
        por_dentro(m).clicar(idx);
        if (m.encerrado() || !m.grade_visivel()) return;
        auto& f = feitos[fase()];
        if (m.posicoes()[static_cast<std::size_t>(idx)]) {
            ++f.figuras[*m.posicoes()[static_cast<std::size_t>(idx)]];
            f.ultima_resposta = por_dentro(m).relogio_grade();
        } else {
            ++f.vazias;
        }
    };
    // A hold of the loop; then either the overdue timers run or a click comes first.
    const auto bloquear = [&] {
        const double s = 1.0 + 2.0 * u(rng);
        tempo.bloquear(s);
        parede += s;
        if (m.grade_visivel() && responde() && u(rng) < 0.4)
            clicar();
        else
            tempo.avancar(0.0);
    };
    std::optional<double> bloqueado_na_inatividade;  // the last response a hold across its limit was made for
    const auto parar = [&](Fim como) {
        // Escape's answer writes the file itself; the window's close ends through the view.
        m.encerrar_agora(como == Fim::escape ? Seguimento::pelo_chamador : Seguimento::pela_vista);
        parada = foto(m);
        // The save may wait for an answer (a pre-test asks first): the file is still this moment's.
        tempo.avancar(3.0);
    };

    while (!m.encerrado() && parede < LIMITE_S) {
        const double dt = 0.03 + 0.09 * u(rng);
        tempo.avancar(dt);
        parede += dt;
        if (m.encerrado()) break;
        if (parede >= troca) {
            ativo = !ativo;
            troca = parede + (ativo ? 1.0 + 3.0 * u(rng) : 0.5 + 2.5 * u(rng));
        }
        if (!vista.entre_fases.empty() && por_dentro(m).fase_encerrada() && m.fase_idx() == 0) {
            if (c.momento == Momento::entre_fases) {
                tempo.avancar(1.0);  // the text is read for a moment
                parar(c.fim);
                break;
            }
        }
        if (c.fim == Fim::escape || c.fim == Fim::fechar) {
            const double frac = por_dentro(m).relogio_grade() - std::floor(por_dentro(m).relogio_grade());
            const bool agora =
                (c.momento == Momento::exibicao && parede > 20.0 && m.grade_visivel() && frac > 0.2 && frac < 0.8) ||
                (c.momento == Momento::tela_vazia && parede > 20.0 && !m.grade_visivel() &&
                 por_dentro(m).vazia_desde() && !por_dentro(m).fase_encerrada()) ||
                (c.momento == Momento::encerrando && por_dentro(m).fase_encerrando() &&
                 !por_dentro(m).fase_encerrada());
            if (agora) {
                // The question is open for a moment; the session runs meanwhile (none while the phase ends).
                if (c.momento != Momento::encerrando) tempo.avancar(0.5);
                parar(c.fim);
                break;
            }
        }
        if (com_bloqueios && !m.encerrado() && !por_dentro(m).fase_encerrada()) {
            const double g = por_dentro(m).relogio_grade();
            const double frac = g - std::floor(g);
            const auto& f = feitos[fase()];
            const auto ini = vista.inicio_grade.find(fase());
            const std::optional<double> desde = f.ultima_resposta                 ? f.ultima_resposta
                                                : ini != vista.inicio_grade.end() ? std::optional<double>(ini->second)
                                                                                  : std::nullopt;
            const bool perto_do_limite = por_dentro(m).st().esq == "EXT" && por_dentro(m).st().inativ_ms && desde &&
                                         m.grade_visivel() && g - *desde > INATIVIDADE_S - 1.5 &&
                                         g - *desde < INATIVIDADE_S && bloqueado_na_inatividade != desde;
            if (perto_do_limite) {
                bloqueado_na_inatividade = desde;
                bloquear();
            } else if ((m.grade_visivel() && frac > 0.85 && u(rng) < 0.08) || u(rng) < 0.02) {
                bloquear();
            }
            if (m.encerrado()) break;
        }
        if (m.grade_visivel()) {
            if (responde() && u(rng) < 0.35) clicar();
        } else if (u(rng) < 0.05) {
            ++vazias_fora;
            m.pressao({});
        }
    }
    ASSERT_TRUE(m.encerrado()) << "the session did not end in " << LIMITE_S << " s";
    if (c.fim != Fim::escape && c.fim != Fim::fechar) {
        ASSERT_TRUE(m.concluido());
        ASSERT_EQ(vista.fins.size(), fases.size());
    }
    if (c.fim == Fim::criterio) {
        ASSERT_EQ(vista.fins.at(1).pontos, 3);
    }

    m.preparar_gravacao();
    fim_sessao::EntradaSessao e;
    e.exp = Json{{"nome", "inv"}, {"fases", fases}};
    e.nome_part = "P";
    e.inicio = QDateTime(QDate(2026, 3, 5), QTime(9, 0, 0));
    const auto salvo = csv::salvar_csv(fim_sessao::dados_do_motor(m, e), vt_teste::nova_pasta("resultados"),
                                       QDateTime(QDate(2026, 3, 5), QTime(9, 10, 0)));
    Arquivo a;
    ASSERT_NO_THROW(a = ler(std::filesystem::u8path(salvo.caminho)));
    const auto& r = a.lido;
    ASSERT_EQ(r.eh_absoluta, absoluta());
    ASSERT_FALSE(a.p1.empty());
    ASSERT_EQ(r.tempo_s.size(), a.p1.size());

    // The end of each phase that ran: its own, or the session's stop.
    std::map<long long, Foto> finais = vista.fins;
    if (parada) finais.emplace(fase(), *parada);

    std::vector<std::string> nomes;  // figure of each click column, as the file's header names it
    for (std::size_t k = 2; k < 11; ++k) nomes.push_back(a.cabecalho.at(k).substr(std::string("Cliques_").size()));

    long long fase_ant = 0;
    long long pontos_fase_ant = 0;   // the engine's, at the end of the phase before
    long long pontos_linha_ant = 0;  // the file's, in that phase's last row
    for (std::size_t i = 0; i < a.p1.size(); ++i) {
        const Linha1& l = a.p1[i];
        SCOPED_TRACE("row of second " + std::to_string(l.t) + ", phase " + std::to_string(l.fase));
        ASSERT_TRUE(finais.count(l.fase)) << "a row of a phase that never ran";
        const Json& fj = fases[static_cast<std::size_t>(l.fase - 1)];
        if (i > 0) {
            const Linha1& p = a.p1[i - 1];
            EXPECT_EQ(l.t, p.t + 1) << "rows are whole seconds in a row";
            EXPECT_GE(l.fase, p.fase);
            EXPECT_GE(l.pontos, p.pontos) << "points went down";
            if (!absoluta()) {
                for (std::size_t k = 0; k < 9; ++k)
                    EXPECT_GE(l.cliques[k], p.cliques[k]) << "count of " << nomes[k] << " went down";
                EXPECT_GE(l.vazia_exib, p.vazia_exib) << "count of empty cells went down";
            }
        }
        if (l.fase != fase_ant) {
            if (fase_ant != 0) {
                pontos_fase_ant = finais.at(fase_ant).pontos;
                pontos_linha_ant = a.p1[i - 1].pontos;
            }
            fase_ant = l.fase;
        }
        // The phase after another holds none of that phase's points beyond its final ones.
        if (l.fase > 1 && texto_de(fj["esquema"]) == "EXT") {
            EXPECT_EQ(l.pontos, pontos_linha_ant)
                << "a point of the phase before, missing from its last row, or one too many";
        }
        const std::string erro =
            conferir_token(texto_de(fj["esquema"]), campo(fj, "params"), l.progresso, l.pontos - pontos_fase_ant);
        EXPECT_EQ(erro, "");
        if (texto_de(fj["esquema"]) == "EXT" && absoluta()) {
            long long nesta = 0;
            for (long long v : l.cliques) nesta += v;
            std::smatch mm;
            static const std::regex ext(R"(Ext:(\d+))");
            // A phase's last row stands for the fraction of a second after it too.
            const bool ultima_da_fase = i + 1 == a.p1.size() || a.p1[i + 1].fase != l.fase;
            if (nesta > 0 && std::regex_search(l.progresso, mm, ext)) {
                EXPECT_LE(std::stoll(mm[1]), ultima_da_fase ? 2 : 1)
                    << "a row that counts a response shows time since an older one";
            }
        }
        // The reader's values are the file's.
        EXPECT_EQ(r.tempo_s[i], l.t);
        EXPECT_EQ(r.fases[i], l.fase);
        ASSERT_TRUE(r.pontos[i].has_value());
        EXPECT_EQ(*r.pontos[i], l.pontos);
    }

    // Each phase: its last row, its sums, its end.
    long long ultima_linha_ant = -1;
    Foto antes;  // the engine's totals at the end of the phase before
    for (auto& [f, fimf] : finais) {
        SCOPED_TRACE("phase " + std::to_string(f));
        std::vector<std::size_t> suas;
        for (std::size_t i = 0; i < a.p1.size(); ++i)
            if (a.p1[i].fase == f) suas.push_back(i);
        ASSERT_FALSE(suas.empty());
        const Linha1& ultima = a.p1[suas.back()];
        EXPECT_EQ(ultima.pontos, fimf.pontos) << "the last row lacks the phase's final points";
        EXPECT_EQ(ultima.progresso, fimf.progresso) << "the last row is not the state the phase ended with";

        // Clicks of the phase: summed from its rows (the reader gives running totals in both modes).
        for (std::size_t k = 0; k < 9 && k < m.cliques_fig().size(); ++k) {
            const auto& serie = r.cliques.at(nomes[k].substr(0, nomes[k].rfind('.')));
            const long long ate = serie[suas.back()];
            const long long antes_fase = ultima_linha_ant >= 0 ? serie[static_cast<std::size_t>(ultima_linha_ant)] : 0;
            const long long motor = fimf.cliques[nomes[k]] - antes.cliques[nomes[k]];
            EXPECT_EQ(ate - antes_fase, motor) << "clicks on " << nomes[k] << " in the file against the engine";
            EXPECT_EQ(motor, feitos[f].figuras[nomes[k]])
                << "clicks on " << nomes[k] << " the engine against the participant";
        }
        long long vazia_arquivo = 0;
        if (absoluta()) {
            for (std::size_t i : suas) vazia_arquivo += a.p1[i].vazia_exib;
        } else {
            vazia_arquivo = ultima.vazia_exib -
                            (ultima_linha_ant >= 0 ? a.p1[static_cast<std::size_t>(ultima_linha_ant)].vazia_exib : 0);
        }
        EXPECT_EQ(vazia_arquivo, fimf.vazia_exib - antes.vazia_exib)
            << "clicks on empty cells in the file against the engine";
        EXPECT_EQ(fimf.vazia_exib - antes.vazia_exib, feitos[f].vazias)
            << "clicks on empty cells, engine against participant";

        // An inactivity end: at the limit of grid time since the last response (or the phase's start).
        const bool por_inatividade = vista.fins.count(f) && (f == 2 || c.fim == Fim::inatividade);
        if (por_inatividade) {
            const double desde = feitos[f].ultima_resposta.value_or(vista.inicio_grade.at(f));
            EXPECT_NEAR(fimf.grade - desde, INATIVIDADE_S, 1e-3) << "grid time from the last response to the end";
            EXPECT_EQ(ultima.progresso, "Ext:60/60s");
            // In the file: the row of the last response, and the phase's last row.
            long long t_resp = a.p1[suas.front()].t - 1;
            for (std::size_t i : suas) {
                const bool conta = absoluta() ? [&] {
                    long long s = 0;
                    for (long long v : a.p1[i].cliques) s += v;
                    return s > 0;
                }()
                                               : (i > 0 && a.p1[i].cliques != a.p1[i - 1].cliques && a.p1[i - 1].fase == f);
                if (conta) t_resp = a.p1[i].t;
            }
            EXPECT_LE(std::llabs(ultima.t - t_resp - static_cast<long long>(INATIVIDADE_S)), 1)
                << "rows from the last response to the end";
        }

        // The per-minute blocks hold the phase's clicks on figures.
        if (c.por_minuto) {
            std::vector<const std::vector<std::string>*> blocos;
            for (const auto& b : a.pmin)
                if (inteiro(b.at(1)) == f) blocos.push_back(&b);
            for (std::size_t k = 0; k < 9 && k < m.cliques_fig().size(); ++k) {
                long long soma = 0;
                if (absoluta()) {
                    for (const auto* b : blocos) soma += inteiro(b->at(4 + k));
                    EXPECT_EQ(soma, fimf.cliques[nomes[k]] - antes.cliques[nomes[k]])
                        << "per-minute clicks on " << nomes[k];
                } else if (!blocos.empty()) {
                    EXPECT_EQ(inteiro(blocos.back()->at(4 + k)), ultima.cliques[k])
                        << "last block against last row, " << nomes[k];
                }
            }
        }
        ultima_linha_ant = static_cast<long long>(suas.back());
        antes = fimf;
    }

    // Clicks on the empty screen, over the session.
    long long tela_vazia = 0;
    for (const auto& l : a.p2) tela_vazia = absoluta() ? tela_vazia + inteiro(l.at(2)) : inteiro(l.at(2));
    EXPECT_EQ(tela_vazia, m.cliques_vazia());
    EXPECT_EQ(m.cliques_vazia(), vazias_fora);
}

TEST_P(Sessoes, ArquivoGuardaOEstadoDeCadaLinha)
{
    std::uint32_t semente = 1, semente_bloqueios = 1'000'000;  // the runs with holds draw from seeds of their own
    for (const auto& c : casos()) {
        SCOPED_TRACE(c.esquema + ", " + std::get<1>(GetParam()) + ", ended by " + nome(c.fim) + nome(c.momento) +
                     (c.por_minuto ? ", per minute" : "") + (c.so_uma_fase ? ", one phase" : ""));
        for (int rodada = 0; rodada < 4; ++rodada) {
            const bool com_bloqueios = rodada >= 2;
            const std::uint32_t s = com_bloqueios ? semente_bloqueios++ : semente++;
            SCOPED_TRACE("seed " + std::to_string(s) + (com_bloqueios ? ", event loop held" : ""));
            correr(c, s, rodada % 2 == 1, com_bloqueios);
            if (HasFatalFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EsquemasEModos, Sessoes,
                         ::testing::Combine(::testing::ValuesIn(ESQUEMAS), ::testing::Values("acumulada", "absoluta")),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

}  // namespace
