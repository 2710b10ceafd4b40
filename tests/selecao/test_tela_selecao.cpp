/*
 * Checks the experiment selection screen at two levels: first the plain functions that format
 * dates, names, durations, measures and the history line, then the whole screen driven by presses
 * and keys in one shared window. TelaSel supplies that window and a clock moved by hand, so the
 * waiting time between presses costs no real time. The session, the configuration, the experiment
 * store and the static hooks of the screen outlive a single test. Each test therefore sets the
 * entries it depends on before building a screen, and deletes the screen itself when done.
 */
#include <cstdlib>
#include <ctime>
#include <fstream>

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QShortcut>
#include <QStyleHints>
#include <QScreen>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "suporte/ambiente_temporario.h"
#include "suporte/pasta_temporaria.h"
#include "base/i18n.h"
#include "telas/selecao/tela_selecao.h"
#include "telas/comum/utils.h"
#include "telas/comum/widgets_scroll.h"
#include "suporte/como_pessoa.h"
#include "com_janela_falsa.h"
#include "vista_selecao.h"

namespace te = veltramond::telas::selecao;
namespace sel = veltramond::telas::selecao;
using J = nlohmann::ordered_json;

TEST(SelecaoDatas, LocalEFallbacks)
{
    // In this POSIX notation a positive number lies west of Greenwich. 00:21 UTC on 30 August is
    // therefore 21:21 on the 29th, so the expected day changes as well as the hour, and a date
    // printed without conversion would fail.
    vt_teste::FusoTemporario fuso("BRT3");  // three hours behind UTC
    EXPECT_EQ(te::_formatar_data("2026-08-30T00:21:53+00:00"), "29/08/2026 \xc3\xa0s 21h21");
    EXPECT_EQ(te::_formatar_data("2026-08-30T00:21:53Z"), "29/08/2026 \xc3\xa0s 21h21");
    // Month 13 cannot be parsed, so the long form falls back to the first ten characters of the
    // input, and a shorter text comes back whole. The short form below gives a dash instead. A
    // time without an offset is read as UTC, since it also yields 29/08.
    EXPECT_EQ(te::_formatar_data("2026-13-45T00:00:00"), "2026-13-45");
    EXPECT_EQ(te::_formatar_data("abcde"), "abcde");
    EXPECT_EQ(te::_formatar_data(""), "");
    EXPECT_EQ(te::_formatar_data_curta("2026-08-30T00:21:53+00:00"), "29/08");
    EXPECT_EQ(te::_formatar_data_curta("2026-08-30T00:21:53"), "29/08");
    EXPECT_EQ(te::_formatar_data_curta("isto nao"), "\xe2\x80\x94");
    EXPECT_EQ(te::_formatar_data_curta(""), "\xe2\x80\x94");
}

TEST(SelecaoItens, SlugNomeEDuracao)
{
    // The space and the parenthesis before "versao" each become an underscore, hence the two in a
    // row; the hyphen stays and the accent is dropped. In the next line the long dash has no plain
    // letter to fall back on and disappears, leaving the underscores of the two spaces around it.
    EXPECT_EQ(te::_exp_slug(J{{"nome", "Esquema FR-5 (versão 2)"}}), "Esquema_FR-5__versao_2_");
    EXPECT_EQ(te::_exp_slug(J{{"nome_exibido", "Ação — teste"}}), "Acao__teste");
    EXPECT_EQ(te::_exp_slug(J::object()), "exp");
    EXPECT_EQ(te::_exp_slug(J{{"nome_exibido", std::string(47, 'a')}}), std::string(30, 'a'));

    struct Caso {
        J exp;
        std::string nome;
    };
    // An empty "nome_exibido" falls back to "nome", but an empty "nome" is returned as it is. The
    // given replacement is used only when neither key exists.
    const std::vector<Caso> nomes{{J{{"nome", "N"}, {"nome_exibido", ""}}, "N"},
                                  {J{{"nome", "N"}, {"nome_exibido", "E"}}, "E"},
                                  {J::object(), "SEM"},
                                  {J{{"nome", ""}}, ""}};
    for (const auto& c : nomes) EXPECT_EQ(sel::nome_mostrado(c.exp, "SEM"), c.nome) << c.exp.dump();

    struct Dur {
        J exp;
        std::string texto;
    };
    // An indefinite total is shown as a minimum, and only when it is positive. The value 1e21 is
    // held at the largest 64-bit integer, and -1e21 ends up below zero and so gives the dash. 25.9
    // is cut to 25, not rounded, and the text "25" is not taken as a number and counts as 0.
    const std::vector<Dur> durs{{J{{"tempo_total_indefinido", true}, {"tempo_total_min", 30}}, "\xe2\x89\xa5 30 min"},
                                {J{{"tempo_total_indefinido", true}, {"tempo_total_min", 0}}, "\xe2\x80\x94"},
                                {J{{"tempo_total_indefinido", false}, {"tempo_total_min", 25}}, "25 min"},
                                {J::object(), "\xe2\x80\x94"},
                                // A total past 64 bits stays at the end of the range; a fraction loses it.
                                {J{{"tempo_total_indefinido", false}, {"tempo_total_min", 1e21}},
                                 "9223372036854775807 min"},
                                {J{{"tempo_total_indefinido", true}, {"tempo_total_min", -1e21}}, "\xe2\x80\x94"},
                                {J{{"tempo_total_indefinido", false}, {"tempo_total_min", 25.9}}, "25 min"},
                                {J{{"tempo_total_indefinido", false}, {"tempo_total_min", "25"}}, "0 min"}};
    for (const auto& d : durs) EXPECT_EQ(sel::texto_duracao(d.exp), d.texto) << d.exp.dump();
}

TEST(SelecaoLista, OrdemEDisponibilidade)
{
    // "beta" is in lower case on purpose: comparing bytes would put it after "Gama", and the
    // expected order needs a comparison that ignores case. The last entry is switched off and must
    // not appear in any of the results.
    const J lista = J::array({J{{"nome", "b"}, {"nome_exibido", "beta"}}, J{{"nome", "g"}, {"nome_exibido", "Gama"}},
                              J{{"nome", "a"}, {"nome_exibido", "Alfa"}}, J{{"nome", "x"}, {"disponivel", false}}});
    auto nomes = [](const std::vector<J>& v) {
        std::string r;
        for (const auto& e : v) r += e["nome"].get<std::string>();
        return r;
    };
    const J h1 = J::array({J{{"experimento_nome", "g"}, {"iniciado_em", "2026-08-02T10:00:00+00:00"}},
                           J{{"experimento_nome", "g"}, {"iniciado_em", "2026-08-01T10:00:00+00:00"}}});
    // Experiments not yet run come first in alphabetical order, and those already run follow, the
    // least recent first. With h1 only "g" has runs, so it goes last. With h2 "a" ran on the 14th
    // and "b" on the 20th, which gives "gab". A history that is the text "desativado" counts as no
    // runs.
    EXPECT_EQ(nomes(sel::ordenar(lista, sel::agrupar_historico(h1))), "abg");
    const J h2 = J::array({J{{"experimento_nome", "b"}, {"iniciado_em", "2026-08-20T10:00:00+00:00"}},
                           J{{"experimento_nome", "a"}, {"iniciado_em", "2026-08-14T10:00:00+00:00"}}});
    EXPECT_EQ(nomes(sel::ordenar(lista, sel::agrupar_historico(h2))), "gab");
    EXPECT_EQ(nomes(sel::ordenar(lista, sel::agrupar_historico(J("desativado")))), "abg");
}

TEST(SelecaoTela, MedidasSeguemATela)
{
    // The expected paddings are whole parts of the screen, cut down to integers: 1366 / 6 = 227
    // for the list, 1366 / 40 = 34 and 768 / 60 = 12 for the button. At 1920 by 1080 the same
    // divisions give 320, 48 and 18.
    const auto a = sel::medidas(1366, 768);
    EXPECT_EQ((std::vector<int>{a.font_titulo, a.font_sub, a.font_label, a.font_ajuda, a.font_botao, a.btn_height,
                                a.btn_width, a.scroll_w, a.btn_height / 4, a.pad_lista, a.pad_botao_x, a.pad_botao_y}),
              (std::vector<int>{20, 12, 14, 11, 14, 44, 180, 17, 11, 227, 34, 12}));
    const auto b = sel::medidas(1920, 1080);
    EXPECT_EQ((std::vector<int>{b.font_titulo, b.font_sub, b.font_label, b.font_ajuda, b.font_botao, b.btn_height,
                                b.btn_width, b.scroll_w, b.btn_height / 4, b.pad_lista, b.pad_botao_x, b.pad_botao_y}),
              (std::vector<int>{28, 15, 18, 13, 19, 54, 180, 24, 13, 320, 48, 18}));
    // On a screen turned upright the button width agrees with a sixth of the height, 1920 / 6 =
    // 320. At 1080 that sixth is exactly 180, and at 768 it would be 128 while 180 is still
    // expected.
    EXPECT_EQ(sel::medidas(1080, 1920).btn_width, 320);
}

TEST(SelecaoTela, AnalisadorLiberadoSoComAChaveVerdadeira)
{
    const auto pasta = vt_teste::nova_pasta();
    struct Caso {
        const char* conteudo;
        bool liberado;
    };
    // The analysis program stays closed unless the key is readable and true. An absent key, broken
    // JSON and a missing file all mean closed, the opposite of how the e-mail permission treats
    // the same cases.
    const std::vector<Caso> casos{{R"({"analisador_liberado_alunos": true})", true},
                                  {R"({"analisador_liberado_alunos": false})", false},
                                  {R"({})", false},
                                  {R"({"analisador_liberado_alunos": tr)", false}};
    for (const auto& c : casos) {
        const auto p = pasta / "config.json";
        std::ofstream(p) << c.conteudo;
        EXPECT_EQ(sel::analisador_liberado_em(p.string()), c.liberado) << c.conteudo;
    }
    EXPECT_FALSE(sel::analisador_liberado_em((pasta / "nao_existe.json").string()));
}

TEST(SelecaoTela, LinhaDoHistorico)
{
    veltramond::base::i18n::carregar("pt");
    vt_teste::FusoTemporario fuso("BRT3");  // three hours behind UTC
    // The history has four states to tell apart: the text "desativado", no data at all, an empty
    // list and a list with runs. No data can arrive as a null pointer or as a JSON null, and both
    // must read as offline, not as "no runs yet".
    const J des("desativado"), vazio = J::array(), cheio = J::array({J{{"iniciado_em", "2026-08-30T00:21:53+00:00"}}});
    EXPECT_STREQ(sel::linha_historico(&des).cor, "#666666");
    EXPECT_EQ(sel::linha_historico(&des).texto, veltramond::base::i18n::t("selecao.historico_desativado"));
    EXPECT_EQ(sel::linha_historico(nullptr).texto, veltramond::base::i18n::t("selecao.historico_offline"));
    const J nulo;
    EXPECT_EQ(sel::linha_historico(&nulo).texto, veltramond::base::i18n::t("selecao.historico_offline"));
    EXPECT_STREQ(sel::linha_historico(&vazio).cor, "#b5894a");
    const auto l = sel::linha_historico(&cheio);
    EXPECT_STREQ(l.cor, "#8c8c8c");
    EXPECT_NE(l.texto.find("29/08/2026 \xc3\xa0s 21h21"), std::string::npos) << l.texto;
}

namespace {

class TelaSel : public vt_selecao_teste::ComJanelaFalsa {
protected:
    // This hides the base function of the same name, and GoogleTest calls only this one, so the
    // base has to be called here or the shared window would not exist. The results folder is
    // configured before the window is created.
    static void SetUpTestSuite()
    {
        veltramond::base::config_store::atualizar({{"pasta_csv", "/tmp"}});
        ComJanelaFalsa::SetUpTestSuite();
    }
    static int intervalo() { return QGuiApplication::styleHints()->mouseDoubleClickInterval(); }
    // The screen shown in the window, with the keyboard, long enough on
    // screen that a press is a new intent.
    te::TelaSelecao* mostrar_tela()
    {
        auto* tela = new te::TelaSelecao(app, J::object());
        tela->resize(app->size());
        tela->show();
        EXPECT_TRUE(vt_teste::mostrar(app));
        // Buttons ignore presses that come within a double-click interval of the screen appearing.
        // Moving the manual clock past it lets the very next press count without the test having
        // to sleep.
        relogio.avancar(intervalo());
        return tela;
    }
    // A press on the card of experiment `id`, scrolled into view first.
    static void escolher(te::TelaSelecao* tela, const char* id)
    {
        QFrame* card = nullptr;
        for (const auto& [exp, f] : tela->itens())
            if (exp["id"] == id) card = f;
        ASSERT_NE(card, nullptr) << id;
        if (auto* area = tela->findChild<veltramond::telas::comum::utils::CTkScrollRapido*>())
            area->ensureWidgetVisible(card);
        // Scrolling moves the card, and the events that go with it have to be processed before the
        // press. The press goes to the name label inside the card, as a person's would, so it also
        // checks that the label lets it through to the card.
        QApplication::processEvents();
        ASSERT_TRUE(vt_teste::premir(card->findChild<QLabel*>(QStringLiteral("lbl_nome"))));
        ASSERT_TRUE(tela->escolhido().has_value());
        EXPECT_EQ((*tela->escolhido())["id"], id);
        EXPECT_TRUE(vt_teste::achar(tela, "btn_iniciar")->isEnabled());
    }
    veltramond::telas::comum::utils::RelogioManual relogio;
};

using Vista = te::TelaSelecaoTeste;

}  // namespace

// Every control of the screen by its name and a person's input: Back and
// Escape lead to identification; Start with nothing chosen stays here and
// writes nothing into the session; a press on a card chooses it and Start
// then runs it; the analysis program's button opens it.
TEST_F(TelaSel, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    namespace g = veltramond::dados::gerenciador;
    g::salvar("aula", J{{"id", "sel-controles"}, {"nome", "Controles"}, {"tempo_total_min", 5}});
    veltramond::base::config_store::atualizar({{"analisador_liberado_alunos", true}});
    int analisadores = 0;
    // The replacement captures a local counter by reference while the hook itself is static, so it
    // has to be cleared before this test returns; a later press on the button would otherwise use
    // a counter that no longer exists.
    te::TelaSelecao::abrir_analisador_fn = [&](veltramond::telas::comum::AppTelas*) { ++analisadores; };
    te::TelaSelecao::listar_csvs_fn = [](const std::string&, const std::string&, const std::string&) {
        return std::vector<nlohmann::json>{};
    };
    enum class Acao { voltar, escape, iniciar_sem_escolha, escolher_e_iniciar, iniciar_com_return, analisador };
    const struct {
        Acao acao;
        const char* destino;  // null: stays on the selection
    } casos[] = {{Acao::voltar, "identificacao"},          {Acao::escape, "identificacao"},
                 {Acao::iniciar_sem_escolha, nullptr},     {Acao::escolher_e_iniciar, "instrucoes"},
                 {Acao::iniciar_com_return, "instrucoes"}, {Acao::analisador, nullptr}};
    for (const auto& c : casos) {
        SCOPED_TRACE(static_cast<int>(c.acao));
        // The cases share one session, so what an earlier case wrote is removed first. Without
        // this the experiment left by a successful Start would still be there when a later case
        // checks that its session was left alone.
        app->sessao()["perfil"] = "aluno";
        app->sessao()["experimento"] = nullptr;
        app->sessao().erase("pre_teste");
        app->sessao().erase("pre_teste_origem");
        app->navegacoes.clear();
        analisadores = 0;
        auto* tela = mostrar_tela();
        switch (c.acao) {
        case Acao::voltar: ASSERT_TRUE(vt_teste::premir(tela, "btn_voltar")); break;
        case Acao::escape: ASSERT_TRUE(vt_teste::teclar(tela, Qt::Key_Escape)); break;
        case Acao::iniciar_sem_escolha:
            EXPECT_FALSE(vt_teste::achar(tela, "btn_iniciar")->isEnabled());
            ASSERT_TRUE(vt_teste::premir(tela, "btn_iniciar"));
            break;
        case Acao::escolher_e_iniciar:
            escolher(tela, "sel-controles");
            ASSERT_TRUE(vt_teste::premir(tela, "btn_iniciar"));
            break;
        case Acao::iniciar_com_return:
            // The keyboard's own press of the focused Start: Space.
            escolher(tela, "sel-controles");
            vt_teste::achar(tela, "btn_iniciar")->setFocus();
            ASSERT_TRUE(vt_teste::teclar(tela, Qt::Key_Space));
            break;
        case Acao::analisador:
            ASSERT_TRUE(vt_teste::premir(tela, "btn_analisador"));
            EXPECT_EQ(analisadores, 1);
            break;
        }
        // Lets navigation that was queued by the press run before it is counted. Exactly one entry
        // is expected, so a button that navigated twice fails as well as one that did nothing.
        QApplication::processEvents();
        if (c.destino) {
            ASSERT_EQ(app->navegacoes.size(), 1u);
            EXPECT_EQ(app->navegacoes.back().first, c.destino);
        } else {
            EXPECT_TRUE(app->navegacoes.empty());
        }
        if (c.destino && std::string(c.destino) == "instrucoes") {
            EXPECT_EQ(app->sessao()["experimento"]["id"], "sel-controles");
        } else {
            EXPECT_TRUE(app->sessao()["experimento"].is_null());
            EXPECT_FALSE(app->sessao().contains("pre_teste"));
            EXPECT_FALSE(app->sessao().contains("pre_teste_origem"));
        }
        delete tela;
    }
    te::TelaSelecao::abrir_analisador_fn = nullptr;
    veltramond::base::config_store::atualizar({{"analisador_liberado_alunos", false}});
    g::excluir("aula", "sel-controles");
}

// Back and Start take one press per intent: a press right after the screen
// came up is the rest of the double click that brought it.
TEST_F(TelaSel, VoltarEIniciarUmaVezPorIntencao)
{
    namespace g = veltramond::dados::gerenciador;
    g::salvar("aula", J{{"id", "sel-guarda"}, {"nome", "Guarda"}, {"tempo_total_min", 5}});
    te::TelaSelecao::listar_csvs_fn = [](const std::string&, const std::string&, const std::string&) {
        return std::vector<nlohmann::json>{};
    };
    for (const char* nome : {"btn_voltar", "btn_iniciar"}) {
        SCOPED_TRACE(nome);
        app->sessao()["perfil"] = "aluno";
        app->sessao()["experimento"] = nullptr;
        app->navegacoes.clear();
        // Built by hand because mostrar_tela() moves the clock past the guard interval, and this
        // test is about the presses that fall inside it. Choosing a card is not held back by that
        // interval, so Start can be enabled first.
        auto* tela = new te::TelaSelecao(app, J::object());
        tela->resize(app->size());
        tela->show();
        ASSERT_TRUE(vt_teste::mostrar(app));
        escolher(tela, "sel-guarda");
        EXPECT_TRUE(vt_teste::um_toque_por_intencao(
            vt_teste::achar(tela, nome), [&](int ms) { relogio.avancar(ms); },
            [&] { return !app->navegacoes.empty(); }));
        EXPECT_EQ(app->navegacoes.size(), 1u);
        delete tela;
    }
    g::excluir("aula", "sel-guarda");
}

// With no experiment a participant may run (every one switched off), the
// list area holds the empty-state notice alone; switching one back on
// brings the list and takes the notice away.
TEST_F(TelaSel, SemExperimentoDisponivelSoOAvisoDeVazio)
{
    veltramond::base::i18n::carregar("pt");
    namespace g = veltramond::dados::gerenciador;
    g::salvar("aula", J{{"id", "desligado"}, {"nome", "Desligado"}, {"disponivel", false}});
    std::vector<std::string> religar;
    for (const auto& e : g::listar("aula")) {
        // Only a boolean false means switched off; an experiment without the key, or with another
        // type in it, counts as available. The ids switched off here are remembered, so that
        // experiments which were already off are not turned on at the end.
        const bool fora = e.contains("disponivel") && e["disponivel"].is_boolean() && !e["disponivel"].get<bool>();
        if (fora) continue;
        religar.push_back(e["id"].get<std::string>());
        g::set_disponivel("aula", religar.back(), false);
    }
    // Restores the store from a destructor, so it also happens when an ASSERT leaves the test
    // early. It holds a reference to the id list and must be declared after it: locals are
    // destroyed in reverse order, and the list has to be alive while the destructor walks it.
    struct Religar {
        std::vector<std::string>& ids;
        ~Religar()
        {
            for (const auto& id : ids) veltramond::dados::gerenciador::set_disponivel("aula", id, true);
            veltramond::dados::gerenciador::excluir("aula", "desligado");
        }
    } religar_no_fim{religar};
    app->sessao()["perfil"] = "aluno";
    app->sessao()["nome_ficticio"] = "Ana";
    app->sessao()["historico_sujeito"] = J::array();
    te::TelaSelecao::listar_csvs_fn = [](const std::string&, const std::string&, const std::string&) {
        return std::vector<nlohmann::json>{};
    };
    auto* tela = new te::TelaSelecao(app, J::object());
    EXPECT_TRUE(tela->itens().empty());
    EXPECT_TRUE(tela->findChildren<veltramond::telas::comum::utils::CTkScrollRapido*>().isEmpty())
        << "a list was built";
    EXPECT_NE(tela->lbl_vazio, nullptr);
    if (tela->lbl_vazio) {
        EXPECT_EQ(tela->lbl_vazio->text().toStdString(), veltramond::base::i18n::t("selecao.vazio"));
    }
    delete tela;

    g::set_disponivel("aula", "desligado", true);
    tela = new te::TelaSelecao(app, J::object());
    EXPECT_EQ(tela->lbl_vazio, nullptr);
    ASSERT_EQ(tela->itens().size(), 1u);
    EXPECT_EQ(tela->itens()[0].first["id"], "desligado");
    EXPECT_EQ(tela->findChildren<veltramond::telas::comum::utils::CTkScrollRapido*>().size(), 1);
    delete tela;
}

TEST_F(TelaSel, ItensChipsSelecaoECaptura)
{
    veltramond::base::i18n::carregar("pt");
    namespace g = veltramond::dados::gerenciador;
    g::salvar("aula", J{{"id", "e1"}, {"nome", "Alfa"}, {"tempo_total_min", 20}, {"tempo_total_indefinido", false}});
    g::salvar("aula", J{{"id", "e2"}, {"nome", "Beta"}, {"tempo_total_min", 30}});
    // The runs are built newest first: i = 0 gives 25 August and i = 4 gives 21 August, and the
    // even ones are marked as concluded. Five runs are more than the three chips a card shows at
    // first, which brings up the label that expands them.
    J hist = J::array();
    for (int i = 0; i < 5; ++i)
        hist.push_back(J{{"experimento_nome", "Beta"},
                         {"iniciado_em", "2026-08-2" + std::to_string(5 - i) + "T12:00:00+00:00"},
                         {"concluido", i % 2 == 0}});
    app->sessao()["perfil"] = "aluno";
    app->sessao()["nome_ficticio"] = "Ana";
    app->sessao()["historico_sujeito"] = hist;
    te::TelaSelecao::listar_csvs_fn = [](const std::string&, const std::string&, const std::string&) {
        return std::vector<nlohmann::json>{};
    };
    auto* tela = new te::TelaSelecao(app, J::object());
    tela->resize(1920, 1080);
    tela->show();
    EXPECT_EQ(app->sessao()["ambiente"], "aula");
    ASSERT_GE(tela->itens().size(), 2u);                    // the store may hold earlier tests' experiments too
    EXPECT_EQ(tela->itens().back().first["nome"], "Beta");  // the only one already run comes last
    QFrame* beta = tela->itens().back().second;
    EXPECT_EQ(beta->findChildren<QLabel*>(QStringLiteral("chip")).size(), 3);
    EXPECT_FALSE(tela->btn_iniciar->isEnabled());
    auto* mais = beta->findChild<QLabel*>(QStringLiteral("_lbl_mais"));
    ASSERT_NE(mais, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    // The label must consume this press. If it let the event through, the card underneath would be
    // chosen, which is what happens when the same event is sent to the name label a few lines
    // below.
    QCoreApplication::sendEvent(mais, &press);
    EXPECT_EQ(beta->findChildren<QLabel*>(QStringLiteral("chip")).size(), 5);
    EXPECT_FALSE(tela->escolhido().has_value());  // the toggle does not select
    QCoreApplication::sendEvent(beta->findChild<QLabel*>(QStringLiteral("lbl_nome")), &press);
    ASSERT_TRUE(tela->escolhido().has_value());
    EXPECT_EQ((*tela->escolhido())["nome"], "Beta");
    EXPECT_TRUE(tela->btn_iniciar->isEnabled());
    EXPECT_EQ(beta->property("fundo").toString(), QStringLiteral("#1a3a5c"));
    vt_app_teste::esvaziar_fila();
    tela->grab().save(qEnvironmentVariable("VT_CAPTURAS", QStringLiteral("/tmp")) + QStringLiteral("/selecao.png"));
    // Hover: the pointer exactly on the bottom-right edge counts as inside; the selected card gets its own colour.
    QFrame* primeiro = tela->itens().front().second;
    // A card 100 pixels wide has its last pixel at 99, so this point, at the full width and
    // height, lies one past it. An ordinary rectangle test would call it outside; the hover check
    // has to count it as inside.
    QPoint alvo = primeiro->mapToGlobal(QPoint(primeiro->width(), primeiro->height()));
    // The screen reads the pointer through this hook, and alvo is captured by reference, so
    // assigning to it later moves the pointer without replacing the hook. The second check must
    // also give the first card its resting border back, not only mark the new one.
    tela->posicao_ponteiro = [&alvo] { return alvo; };
    Vista::conferir_ponteiro(tela);
    EXPECT_EQ(primeiro->property("borda").toString(), QStringLiteral("#666666"));
    alvo = beta->mapToGlobal(QPoint(5, 5));
    Vista::conferir_ponteiro(tela);
    EXPECT_EQ(primeiro->property("borda").toString(), QStringLiteral("#383838"));
    EXPECT_EQ(beta->property("borda").toString(), QStringLiteral("#3d7dd4"));
    delete tela;
}
