// The Settings screen offscreen: its sizes, the window-mode card against the
// settings file, the results-folder card against the results-folder module,
// the hover effect on a hand-driven clock and pointer, and leaving the screen.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>
#include <QLayout>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/pasta_csv.h"
#include "suporte/pasta_temporaria.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/configuracoes/aviso_sync.h"
#include "telas/configuracoes/form_senha.h"
#include "telas/configuracoes/trabalho.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "configuracoes_tela/tela_tecnico_teste.h"
#include "suporte/como_pessoa.h"
#include "telas/comum/utils.h"
#include "suporte/com_app_falso.h"

namespace fs = std::filesystem;
namespace te = veltramond::base::i18n;
namespace pc = veltramond::dados::pasta_csv;
namespace cs = veltramond::base::config_store;

namespace {

using V = veltramond::telas::configuracoes::TelaTecnicoTeste;

// Missing parent folders are made first, and a file already there is replaced whole. Binary mode
// keeps line ends as given. The stream is a temporary, closed at the end of its statement, so the
// text is on disk before a caller opens a screen that reads it.
void escrever(const fs::path& p, const std::string& texto)
{
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texto;
}

class TelaTec : public vt_teste::ComAppFalso<> {
protected:
    void SetUp() override
    {
        veltramond::base::i18n::carregar("pt");
        // A screen opened from the profile raises the once-only sync notice
        // half a second later: on a test's clock, or once the window is shown
        // by a mode switch, it opened in one test and stayed, modal, taking
        // the Escape of every later one. None of these tests is about it.
        aviso_sync_antes_ = cs::obter(aviso_sync_flag());
        cs::atualizar({{aviso_sync_flag(), true}});
        // The pair holds width, then height. The size is set before a screen is built because the
        // screen takes its measures from it.
        tam_antes_ = {app->sw_, app->sh_};
        app->sw_ = 1920;
        app->sh_ = 1080;
        // A dialog is never opened for real: the request is kept in dialogos_ and answered "ok" at
        // once. Tests count the entries to tell whether something was shown, and read the message
        // and icon from them.
        veltramond::telas::comum::utils::_responder_dialogos(
            [this](const veltramond::telas::comum::utils::PedidoDialogo& p) {
                dialogos_.push_back(p);
                return std::string("ok");
            });
        // Stands in for the system's folder chooser. It notes the title and the folder the chooser
        // would start in, then returns escolha_, where empty text means the person cancelled.
        veltramond::telas::configuracoes::TelaTecnico::escolher_pasta_fn = [this](QWidget*, const QString& titulo,
                                                                                  const QString& inicio) {
            titulos_.push_back(titulo.toStdString());
            inicios_.push_back(inicio.toStdString());
            return escolha_;
        };
        // The hover effect reads the pointer through this hook, so a test moves the pointer by
        // assigning ponteiro_, with no real mouse involved.
        veltramond::telas::configuracoes::TelaTecnico::ponteiro_fn = [this] { return ponteiro_; };
        pc::_reiniciar_para_testes();
    }
    void TearDown() override
    {
        // The screen goes before the hooks, so nothing in it can ask for a dialog, a folder or the
        // pointer once they are cleared. When a test has already deleted the screen the QPointer
        // is null, and deleting null does nothing.
        delete tela_.data();
        veltramond::telas::comum::utils::_responder_dialogos(nullptr);
        veltramond::telas::configuracoes::TelaTecnico::escolher_pasta_fn = nullptr;
        veltramond::telas::configuracoes::TelaTecnico::ponteiro_fn = nullptr;
        app->sw_ = tam_antes_.first;
        app->sh_ = tam_antes_.second;
        cs::atualizar({{aviso_sync_flag(), aviso_sync_antes_}});
    }

    // The key comes from the sync module itself, so the flag set in SetUp is the one the notice
    // looks at.
    static std::string aviso_sync_flag() { return veltramond::telas::configuracoes::aviso_sync::_flag("tecnico"); }

    // Builds a screen and makes tela_ follow it. An earlier screen is not deleted here: a test
    // that opens several deletes the old one first, or TearDown would reach just the last. The
    // check inside is an EXPECT because an ASSERT cannot be used in a function that returns a
    // value.
    veltramond::telas::configuracoes::TelaTecnico* abrir(
        const nlohmann::ordered_json& kwargs = nlohmann::ordered_json::object())
    {
        tela_ = new veltramond::telas::configuracoes::TelaTecnico(app, kwargs);
        tela_->show();
        EXPECT_TRUE(vt_teste::mostrar(app));
        return tela_.data();
    }

    // Takes the seven characters after the first "color:", in capitals: "color:#2e7d32" gives
    // "#2E7D32". This needs the text colour to be the first colour in the sheet, written as # and
    // six digits with no space after the colon.
    static std::string cor_texto(const QWidget* w)
    {
        const QString css = w->styleSheet();
        const int i = css.indexOf(QStringLiteral("color:"));
        return css.mid(i + 6, 7).toUpper().toStdString();
    }

    // Turns null by itself when the screen is deleted, which lets tests delete it early and
    // TearDown delete it again without harm.
    QPointer<veltramond::telas::configuracoes::TelaTecnico> tela_;
    std::pair<int, int> tam_antes_;
    nlohmann::ordered_json aviso_sync_antes_;
    std::vector<veltramond::telas::comum::utils::PedidoDialogo> dialogos_;
    std::vector<std::string> titulos_;
    std::vector<std::string> inicios_;
    std::string escolha_;
    // Starts far outside the window, so no card is lit until a test moves the pointer.
    QPoint ponteiro_{-5000, -5000};
};

// ---- sizes ------------------------------------------------------------------

TEST(MedidasTecnico, SeguemAlturaELarguraDaTela)
{
    struct Caso {
        int sw, sh;
        int titulo, label, botao, small, btn_h, btn_w, wrap, gap, header, lado, cell, pad;
    };
    // In these rows some measures go with the width and others with the height. wrap is a fifth of
    // the width (1366 gives 273, 1920 gives 384) and lado_scroll a fortieth (34 and 48). btn_w
    // stays at 180 for heights 768, 1080 and 1266, and reaches 200 at 1400.
    const Caso casos[] = {
        {1366, 768, 18, 14, 13, 12, 40, 180, 273, 8, 52, 34, 7, 0},
        {1920, 1080, 25, 18, 16, 15, 45, 180, 384, 12, 54, 48, 8, 1},
        // btn_w follows the height only: a very wide but low screen keeps 180.
        {3840, 1266, 30, 21, 19, 18, 52, 180, 768, 24, 63, 96, 10, 1},
        {1280, 1400, 33, 23, 21, 20, 58, 200, 256, 8, 70, 32, 11, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.sw) + "x" + std::to_string(c.sh));
        const auto m = veltramond::telas::configuracoes::medidas_tecnico(c.sw, c.sh);
        EXPECT_EQ(m.font_titulo, c.titulo);
        EXPECT_EQ(m.font_label, c.label);
        EXPECT_EQ(m.font_botao, c.botao);
        EXPECT_EQ(m.font_small, c.small);
        EXPECT_EQ(m.btn_h, c.btn_h);
        EXPECT_EQ(m.btn_w, c.btn_w);
        EXPECT_EQ(m.wrap, c.wrap);
        EXPECT_EQ(m.gap, c.gap);
        EXPECT_EQ(m.header_h, c.header);
        EXPECT_EQ(m.lado_scroll, c.lado);
        EXPECT_EQ(m.cell, c.cell);
        // The padding is half the gap in whole numbers, so a gap of 1 leaves 0 and a gap of 2 or 3
        // leaves 1.
        EXPECT_EQ(m.cell_gap / 2, c.pad);
    }
}

// ---- frame --------------------------------------------------------------------

TEST_F(TelaTec, ColunasComTitulosECardsDoSistemaNaOrdem)
{
    using Titulos = std::vector<std::string>;
    // Portuguese comes last on purpose of order: the screen left open by the loop is the one
    // checked further down, against texts looked up in the language loaded last.
    const std::pair<const char*, Titulos> idiomas[] = {{"en", {"SYSTEM", "ACCESS", "DATA"}},
                                                       {"es", {"SISTEMA", "ACCESO", "DATOS"}},
                                                       {"pt", {"SISTEMA", "ACESSO", "DADOS"}}};
    for (const auto& [idioma, esperado] : idiomas) {
        veltramond::base::i18n::carregar(idioma);
        delete tela_.data();
        auto* t = abrir();
        Titulos titulos;
        // Only direct children are searched, so the labels inside the cards stay out and the first
        // label found is the column's title. A column without a label of its own would break
        // front().
        for (QWidget* col : {t->col_sistema, t->col_acesso, t->col_dados})
            titulos.push_back(
                col->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly).front()->text().toStdString());
        EXPECT_EQ(titulos, esperado) << idioma;
    }
    auto* t = tela_.data();
    // Build order, column by column; the security card comes last, in "Dados".
    const std::vector<QFrame*> ordem = {t->frame_update,     t->frame_modo,   t->frame_csv,
                                        t->frame_analisador, t->frame_senhas, t->frame_inst,
                                        t->frame_sec,        t->frame_up,     t->frame_email};
    // One card more than the list: the last one has no entry in it and is checked by its column
    // alone. This is an ASSERT because the loop below indexes the cards by the list's length.
    ASSERT_EQ(V::cards_hover(t).size(), ordem.size() + 1);
    EXPECT_EQ(V::cards_hover(t).back()->parentWidget(), t->col_dados);
    for (std::size_t i = 0; i < ordem.size(); ++i) EXPECT_EQ(V::cards_hover(t)[i].data(), ordem[i]) << i;
    for (QFrame* f : {t->frame_update, t->frame_modo, t->frame_csv, t->frame_analisador})
        EXPECT_EQ(f->parentWidget(), t->col_sistema);
    for (QFrame* f : {t->frame_senhas, t->frame_inst}) EXPECT_EQ(f->parentWidget(), t->col_acesso);
    for (QFrame* f : {t->frame_sec, t->frame_up, t->frame_email}) EXPECT_EQ(f->parentWidget(), t->col_dados);
    EXPECT_EQ(t->frame_modo->findChild<QLabel*>(QStringLiteral("titulo_card"))->text(),
              veltramond::base::i18n::tq("configuracoes.modo_janela_titulo"));
    // The pointer is still at its far-off starting place, so the border must be the dim one.
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(t->frame_modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_apagada));
}

// No fixed text on the screen: built in Portuguese, English and Spanish, no
// widget shows the same words in all three, save the brand, the program's
// name and the results folder's path.
TEST_F(TelaTec, NenhumTextoIgualNosTresIdiomas)
{
    // Gathers the label and button texts of a freshly built screen in the order of its widget
    // tree. Empty texts are kept too, because the three lists are compared by position and
    // dropping one would shift the rest.
    auto textos = [this](const char* idioma) {
        veltramond::base::i18n::carregar(idioma);
        delete tela_.data();
        auto* t = abrir();
        std::vector<QString> r;
        for (QWidget* w : t->findChildren<QWidget*>()) {
            if (auto* l = qobject_cast<QLabel*>(w))
                r.push_back(l->text());
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                r.push_back(b->text());
        }
        return r;
    };
    const std::vector<QString> pt = textos("pt"), en = textos("en"), es = textos("es");
    // Equal lengths are required first: index i must mean the same widget in the three languages,
    // and the loop reads en and es with pt's index.
    ASSERT_EQ(en.size(), pt.size());
    ASSERT_EQ(es.size(), pt.size());
    const QStringList nomes = {QStringLiteral("Veltra"), QStringLiteral("mond\u2122"),
                               QStringLiteral("Analisador\nVeltramond")};
    // Matches three ASCII letters in a row. Texts with no such run, like a lone symbol, a number
    // or "Ok", hold nothing to translate and are passed over.
    const QRegularExpression palavra(QStringLiteral("[^\\W\\d_]{3,}"));
    int conferidos = 0;
    for (std::size_t i = 0; i < pt.size(); ++i) {
        if (!pt[i].contains(palavra) || nomes.contains(pt[i]) || QDir::isAbsolutePath(pt[i])) continue;
        ++conferidos;
        // Fails only when all three agree. A word that Portuguese shares with Spanish alone, or
        // with English alone, is allowed.
        EXPECT_FALSE(en[i] == pt[i] && es[i] == pt[i]) << "the same in every language: " << pt[i].toStdString();
    }
    // Guards the filter above: if it passed over nearly everything, the loop would succeed without
    // having compared anything.
    EXPECT_GT(conferidos, 20);
    veltramond::base::i18n::carregar("pt");
}

TEST_F(TelaTec, LarguraDeBotaoCabeOTextoMaisLargo)
{
    auto* t = abrir();
    // Must be the font the screen measures its buttons with, or the widths worked out below would
    // not match.
    const QFont f = veltramond::telas::comum::estilo::fonte(V::m(t).font_botao);
    const QFontMetrics fm(f);
    const QString curto = QStringLiteral("Ok");
    const QString longo = QString(60, QLatin1Char('W'));
    EXPECT_EQ(V::fit_btn_w(t, V::m(t).btn_w, {}), V::m(t).btn_w);
    EXPECT_EQ(V::fit_btn_w(t, V::m(t).btn_w, {curto}), V::m(t).btn_w);
    // The widest text decides, plus 30 pixels of room, and only when that exceeds the base width.
    // With no text, or just the short one, the base stands, as the two checks above show.
    EXPECT_EQ(V::fit_btn_w(t, V::m(t).btn_w, {curto, longo}), fm.horizontalAdvance(longo) + 30);
    const QFont grande = veltramond::telas::comum::estilo::fonte(40, true);
    // A base of 10 is too small to win, so the result shows that the text is measured in the font
    // handed in and not in the button font.
    EXPECT_EQ(V::fit_btn_w(t, 10, {curto}, &grande), QFontMetrics(grande).horizontalAdvance(curto) + 30);
}

// ---- leaving the screen -------------------------------------------------------

TEST_F(TelaTec, VoltarEEscapeLevamAOrigemECancelamTimersPendentes)
{
    // The origin handed to the screen names where leaving leads, and without one it is the profile
    // screen. Both ways out, button and Escape, are tried with both origins.
    struct Caso {
        nlohmann::ordered_json kwargs;
        std::string destino;
        bool por_escape;
    };
    const Caso casos[] = {
        {nlohmann::ordered_json::object(), "perfil", false},
        {{{"origem", "experimentos"}}, "experimentos", false},
        {nlohmann::ordered_json::object(), "perfil", true},
        {{{"origem", "experimentos"}}, "experimentos", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.kwargs.dump() + (c.por_escape ? " escape" : " botao"));
        // Starts somewhere that is no case's destination, so the check on the current screen
        // cannot pass unless leaving really navigated.
        app->navegar("historico");
        auto* t = abrir(c.kwargs);
        bool disparou = false;
        // Two timers are put in the screen's own job slots, set for a minute so that neither can
        // run out during the test. Leaving has to cancel them, not run them, which disparou would
        // reveal.
        V::job_campi(t) = veltramond::telas::comum::utils::after(t, 60000, [&] { disparou = true; });
        V::job_cripto(t) = veltramond::telas::comum::utils::after(t, 60000, [&] { disparou = true; });
        // The screen may have other timers waiting, so the count is taken now and exactly two
        // fewer are expected after leaving. A slot without a timer holds 0.
        const int antes = veltramond::telas::comum::utils::afters_pendentes(t);
        if (c.por_escape) {
            ASSERT_TRUE(vt_teste::teclar(t, Qt::Key_Escape));
        } else {
            ASSERT_TRUE(vt_teste::premir(t->btn_voltar));
        }
        EXPECT_EQ(app->tela_atual(), c.destino);
        EXPECT_EQ(V::job_campi(t), 0u);
        EXPECT_EQ(V::job_cripto(t), 0u);
        EXPECT_EQ(veltramond::telas::comum::utils::afters_pendentes(t), antes - 2);
        EXPECT_FALSE(disparou);
        delete t;
    }
    app->navegar("perfil");
}

// Every control a person uses on the screen, by its name and the input a
// person gives it, with what the person then sees or what is stored.
TEST_F(TelaTec, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    namespace cf = veltramond::telas::configuracoes;
    // Made before any screen, so the screen's timers and the double-click rest run on this clock
    // and move only with avancar.
    veltramond::telas::comum::utils::RelogioManual relogio;
    cs::atualizar({{"modo_janela", "tela_cheia"}, {"analisador_liberado_alunos", false}});
    // efeito is asked twice for each case: it must be false before the input and true after it.
    // Without the first check an effect left over from an earlier case would pass as new.
    struct Caso {
        const char* nome;  // "" for the window's Escape
        std::function<bool()> efeito;
        const char* o_que;
    };
    // Declared before the list because the effects hold it by reference. It is null while the list
    // is built and points to the current case's screen by the time they are called.
    cf::TelaTecnico* t = nullptr;
    const std::vector<Caso> casos = {
        {"btn_voltar", [&] { return app->tela_atual() == "perfil"; }, "back to the profiles"},
        {"", [&] { return app->tela_atual() == "perfil"; }, "Escape goes back"},
        {"btn_modo", [&] { return app->modo_ == "maximizado" && cs::ler().value("modo_janela", "") == "maximizado"; },
         "the window mode turns and is stored"},
        {"btn_csv_alterar", [&] { return titulos_.size() == 1; }, "the folder is asked for"},
        {"btn_ajuda_csv", [&] { return dialogos_.size() == 1; }, "the folder's help opens"},
        {"sw_analisador",
         [&] {
             return interruptor(t, "sw_analisador")->isChecked() &&
                    cs::ler().value("analisador_liberado_alunos", false) == true;
         },
         "the analysis program is let out to students, and that is stored"},
        {"btn_senha_tecnico", [&] { return cf::FormSenha::atual() != nullptr; }, "the password form opens"},
        {"btn_verificar_upd", [&] { return !botao(t, "btn_verificar_upd")->isEnabled(); },
         "the update check starts, its button off meanwhile"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.o_que);
        // Puts the state back before each case: another screen current, no dialog or folder
        // request noted, full screen stored, release off. Otherwise the case before could make the
        // next effect true too early. The empty escolha_ makes the folder chooser count as
        // cancelled, so the folder in use does not change.
        app->navegar("historico");
        titulos_.clear();
        dialogos_.clear();
        escolha_.clear();
        cs::atualizar({{"modo_janela", "tela_cheia"}, {"analisador_liberado_alunos", false}});
        app->modo_ = "tela_cheia";
        delete tela_.data();
        t = abrir();
        relogio.avancar(QApplication::doubleClickInterval());  // a new intent, not a double click's rest
        ASSERT_FALSE(c.efeito()) << "before the input";
        if (*c.nome) {
            QWidget* w = vt_teste::achar(t, c.nome);
            ASSERT_NE(w, nullptr) << c.nome;
            // A control below the visible part of the scroll area cannot be clicked, so it is
            // brought into view first.
            if (auto* area = t->findChild<QScrollArea*>()) area->ensureWidgetVisible(w);
            ASSERT_TRUE(vt_teste::premir(w));
        } else {
            ASSERT_TRUE(vt_teste::teclar(t, Qt::Key_Escape));
        }
        EXPECT_TRUE(c.efeito());
        // The password form is closed through its own cancel button so it does not stay open over
        // the next case. The QPointer covers both endings, the window being deleted or merely
        // hidden.
        if (std::string_view(c.nome) == "btn_senha_tecnico") {
            QPointer<QDialog> form(cf::FormSenha::atual()->janela);
            ASSERT_TRUE(vt_teste::premir(cf::FormSenha::atual()->btn_cancelar));
            EXPECT_TRUE(
                vt_teste::esperar_ate([&] { return form.isNull() || !form->isVisible(); }, std::chrono::seconds(5)));
        }
    }
    // The update check of the last case runs on a thread of its own. It is waited for here so it
    // does not run on into later tests.
    EXPECT_TRUE(cf::_aguardar_threads_para_testes(std::chrono::seconds(30)));
    cs::atualizar({{"analisador_liberado_alunos", false}});
    app->navegar("perfil");
}

// ---- window-mode card -------------------------------------------------------

TEST_F(TelaTec, CartaoDoModoMostraOModoGravado)
{
    struct Caso {
        std::optional<std::string> arquivo;  // config.json text; nullopt = no file
        bool tela_cheia;
    };
    const std::string resto = R"("outra": 1)";
    // A missing file, a missing key, broken JSON and JSON that is not an object all count as full
    // screen. A key that is present with any other value counts as maximised, and that includes
    // "janela" and null: null is a stored value, not an absence.
    const Caso casos[] = {
        {std::nullopt, true},
        {"{" + resto + "}", true},
        {R"({"modo_janela": "tela_cheia"})", true},
        {R"({"modo_janela": "maximizado"})", false},
        {R"({"modo_janela": "janela"})", false},
        {R"({"modo_janela": null})", false},
        {"{ quebrado", true},
        {"[1, 2]", true},
    };
    const fs::path cfg = cs::caminho_config();
    // The settings file is shared with the other tests, so its text is kept here and written back
    // after the loop.
    const std::string original = vt_app_teste::ler_arquivo(cfg);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.value_or("<sem arquivo>"));
        std::error_code ec;
        fs::remove(cfg, ec);
        // The file has to be in place before the screen is built, since the card is checked right
        // after opening, with no input between.
        if (c.arquivo) escrever(cfg, *c.arquivo);
        auto* t = abrir();
        const QString nome = veltramond::base::i18n::tq(c.tela_cheia ? "configuracoes.modo_tela_cheia"
                                                                     : "configuracoes.modo_maximizado");
        EXPECT_EQ(t->lbl_modo_atual->text(), QStringLiteral("\u25CF ") +
                                                 veltramond::base::i18n::tq("configuracoes.modo_atual_label") +
                                                 QStringLiteral(" ") + nome);
        // Both sides are put in capitals, as cor_texto returns them, so the case of the hex digits
        // does not matter.
        EXPECT_EQ(cor_texto(t->lbl_modo_atual),
                  QString::fromStdString(veltramond::base::cores::cor(c.tela_cheia ? "OK" : "INATIVO"))
                      .toUpper()
                      .toStdString());
        EXPECT_EQ(t->btn_modo->text(),
                  veltramond::base::i18n::tq(c.tela_cheia ? "configuracoes.mudar_para_janela"
                                                          : "configuracoes.mudar_para_fullscreen"));
        EXPECT_TRUE(t->btn_modo->styleSheet().contains(QString::fromUtf8(c.tela_cheia ? "#2e7d32" : "#2b5ea7"),
                                                       Qt::CaseInsensitive));
        EXPECT_EQ(t->btn_modo->width(), V::m(t).btn_w + 60);
        delete t;
    }
    escrever(cfg, original);
}

TEST_F(TelaTec, DoisCliquesTrocamOModoEVoltam)
{
    veltramond::telas::comum::utils::RelogioManual relogio;
    // The second key belongs to nobody here. It shows at the end that storing the mode changes its
    // own key and leaves the rest of the file alone.
    cs::atualizar({{"modo_janela", "tela_cheia"}, {"outra", "fica"}});
    auto* t = abrir();
    // Each press a new intent: past the double-click interval.
    relogio.avancar(QApplication::doubleClickInterval());
    ASSERT_TRUE(vt_teste::premir(t->btn_modo));
    // A press has to do both halves: store the mode in the file and turn the window. The card's
    // label and button then follow on the same screen, without rebuilding it.
    EXPECT_EQ(cs::ler().value("modo_janela", ""), "maximizado");
    EXPECT_EQ(app->modo_, "maximizado");
    EXPECT_EQ(t->btn_modo->text(), veltramond::base::i18n::tq("configuracoes.mudar_para_fullscreen"));
    EXPECT_EQ(cor_texto(t->lbl_modo_atual),
              QString::fromStdString(veltramond::base::cores::cor("INATIVO")).toUpper().toStdString());
    relogio.avancar(QApplication::doubleClickInterval());
    ASSERT_TRUE(vt_teste::premir(t->btn_modo));
    EXPECT_EQ(cs::ler().value("modo_janela", ""), "tela_cheia");
    EXPECT_EQ(cs::ler().value("outra", ""), "fica");
    EXPECT_EQ(app->modo_, "tela_cheia");
    EXPECT_EQ(t->btn_modo->text(), veltramond::base::i18n::tq("configuracoes.mudar_para_janela"));
    EXPECT_EQ(cor_texto(t->lbl_modo_atual),
              QString::fromStdString(veltramond::base::cores::cor("OK")).toUpper().toStdString());
}

// A double click on the mode button turns the mode once: its second press
// lands on the button just turned, within the double-click interval.
TEST_F(TelaTec, CliqueDuploNoModoTrocaUmaVez)
{
    veltramond::telas::comum::utils::RelogioManual relogio;
    cs::atualizar({{"modo_janela", "tela_cheia"}});
    auto* t = abrir();
    // With an interval of 400 ms the presses fall at 400, 500 and 900. The second is 100 ms after
    // the first and is ignored. The third is 400 ms after the second and 500 after the first, so
    // it counts whichever of the two the rest is measured from.
    const int intervalo = QApplication::doubleClickInterval();
    relogio.avancar(intervalo);
    ASSERT_TRUE(vt_teste::premir(t->btn_modo));
    ASSERT_EQ(cs::ler().value("modo_janela", ""), "maximizado");
    relogio.avancar(intervalo / 4);
    ASSERT_TRUE(vt_teste::premir(t->btn_modo));  // the double click's second press
    EXPECT_EQ(cs::ler().value("modo_janela", ""), "maximizado") << "the double click turned the mode back";
    EXPECT_EQ(app->modo_, "maximizado");
    relogio.avancar(intervalo);
    ASSERT_TRUE(vt_teste::premir(t->btn_modo));
    EXPECT_EQ(cs::ler().value("modo_janela", ""), "tela_cheia") << "a click of its own later did not turn it";
}

// ---- results-folder card ------------------------------------------------------

TEST_F(TelaTec, PastaAceitaRecusadaOuCancelada)
{
    auto* t = abrir();
    // The folder in use at the start. It is what a cancelled or refused choice must leave in
    // place, and it is set again at the end because an accepted choice would otherwise carry over.
    const std::string antes = pc::resolver();
    EXPECT_EQ(t->lbl_csv->text().toStdString(), antes);
    ASSERT_NE(t->btn_csv_alterar, nullptr);
    EXPECT_EQ(t->lbl_csv_travada, nullptr);
    EXPECT_GE(t->btn_csv_alterar->width(), V::m(t).btn_w);

    // Cancelled: nothing changes and nothing is shown.
    escolha_.clear();
    ASSERT_TRUE(vt_teste::premir(t->btn_csv_alterar));
    EXPECT_TRUE(dialogos_.empty());
    EXPECT_EQ(t->lbl_csv->text().toStdString(), antes);
    ASSERT_FALSE(titulos_.empty());
    ASSERT_FALSE(inicios_.empty());
    EXPECT_EQ(titulos_.back(), veltramond::base::i18n::t("configuracoes.pasta_csv_titulo"));
    EXPECT_EQ(inicios_.back(), antes);

    // A folder that refuses writes (its parent is a file): the error names it.
    const fs::path arquivo = vt_teste::nova_pasta("bloqueio") / "arquivo";
    escrever(arquivo, "x");
    // A path below a regular file cannot be created whatever rights the process has, so the
    // refusal also happens when the tests run as root, where a read-only folder would not refuse.
    escolha_ = (arquivo / "sub").string();
    ASSERT_TRUE(vt_teste::premir(t->btn_csv_alterar));
    ASSERT_EQ(dialogos_.size(), 1u);
    EXPECT_NE(dialogos_[0].msg.toStdString().find(escolha_), std::string::npos);
    EXPECT_EQ(dialogos_[0].icone, QStringLiteral("\u2715"));
    EXPECT_EQ(t->lbl_csv->text().toStdString(), antes);
    EXPECT_EQ(pc::resolver(), antes);

    // Accepted: the label shows the folder in use at once.
    const fs::path nova = vt_teste::nova_pasta("resultados_novos");
    escolha_ = nova.string();
    ASSERT_TRUE(vt_teste::premir(t->btn_csv_alterar));
    // Still the one dialog from the refusal before: accepting a folder raises none.
    EXPECT_EQ(dialogos_.size(), 1u);
    EXPECT_EQ(t->lbl_csv->text().toStdString(), pc::resolver());
    EXPECT_EQ(fs::path(pc::resolver()), nova);
    pc::definir(antes);
}

TEST_F(TelaTec, AjudaDaPastaAbreInformacao)
{
    auto* t = abrir();
    auto* ajuda = vt_teste::achar<QLabel>(t, "btn_ajuda_csv");
    // The help mark is a label, not a button. The simulated click below goes straight to the
    // widget, so being within a person's reach is checked separately, and only the left button may
    // open the help.
    ASSERT_TRUE(vt_teste::ao_alcance(ajuda));
    QTest::mouseClick(ajuda, Qt::RightButton, Qt::NoModifier, ajuda->rect().center());
    EXPECT_TRUE(dialogos_.empty());
    ASSERT_TRUE(vt_teste::premir(ajuda));
    ASSERT_EQ(dialogos_.size(), 1u);
    EXPECT_EQ(dialogos_[0].msg, veltramond::base::i18n::tq("configuracoes.pasta_csv_ajuda"));
    EXPECT_EQ(dialogos_[0].icone, QStringLiteral("\u2139"));
}

TEST_F(TelaTec, PastaFixadaPeloIniNaoOfereceBotao)
{
    ::setenv("APPIMAGE", "/tmp/Veltramond.AppImage", 1);
    // The base folder is worked out again now that APPIMAGE is set, so the path below must be
    // asked for after this call.
    veltramond::base::_reiniciar_para_testes();
    const fs::path ini = veltramond::base::PASTA_BASE() / "veltramond.ini";
    // The settings file locks the card only when the folder it names can be written. If that
    // folder refuses, the button stays, so the person can still choose another.
    for (const bool gravavel : {true, false}) {
        SCOPED_TRACE(gravavel ? "ini gravavel" : "ini recusa escrita");
        // Starts the results-folder module afresh, so this round answers from the file written
        // below and not from the round before.
        pc::_reiniciar_para_testes();
        fs::path alvo = vt_teste::nova_pasta("ti");
        if (!gravavel) {
            escrever(alvo / "arquivo", "x");
            alvo = alvo / "arquivo" / "sub";
        }
        escrever(ini, "pasta_csv=" + alvo.string() + "\n");
        auto* t = abrir();
        EXPECT_EQ(t->lbl_csv->text().toStdString(), pc::resolver());
        if (gravavel) {
            EXPECT_EQ(t->btn_csv_alterar, nullptr);
            ASSERT_NE(t->lbl_csv_travada, nullptr);
            EXPECT_EQ(t->lbl_csv_travada->text(), veltramond::base::i18n::tq("configuracoes.pasta_csv_definida_ti"));
        } else {
            EXPECT_NE(t->btn_csv_alterar, nullptr);
            EXPECT_EQ(t->lbl_csv_travada, nullptr);
        }
        delete t;
    }
    // The order matters: the file and the variable go first, then both modules start over, so that
    // what they work out next no longer depends on either.
    std::error_code ec;
    fs::remove(ini, ec);
    ::unsetenv("APPIMAGE");
    veltramond::base::_reiniciar_para_testes();
    pc::_reiniciar_para_testes();
}

// ---- analysis-program release card -----------------------------------------

TEST_F(TelaTec, LiberacaoDoAnalisadorGravaCadaPosicao)
{
    const fs::path cfg = cs::caminho_config();
    const std::string original = vt_app_teste::ler_arquivo(cfg);
    struct Caso {
        std::optional<std::string> arquivo;
        bool ligado;
    };
    // Only a JSON true turns the release on. A text such as "sim", a missing file and a broken one
    // all leave it off, so doubt never opens the program to students.
    const Caso casos[] = {
        {std::nullopt, false},
        {R"({"analisador_liberado_alunos": true})", true},
        {R"({"analisador_liberado_alunos": "sim"})", false},
        {"{ quebrado", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo.value_or("<sem arquivo>"));
        std::error_code ec;
        fs::remove(cfg, ec);
        if (c.arquivo) escrever(cfg, *c.arquivo);
        auto* t = abrir();
        EXPECT_EQ(interruptor(t, "sw_analisador")->isChecked(), c.ligado);
        delete t;
    }
    // Starts without the release key, so the first press has to add it while the other key stays
    // as it is.
    escrever(cfg, R"({"outra": "fica"})");
    auto* t = abrir();
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_analisador")));
    EXPECT_EQ(cs::ler().value("analisador_liberado_alunos", false), true);
    EXPECT_EQ(cs::ler().value("outra", ""), "fica");
    ASSERT_TRUE(vt_teste::premir(interruptor(t, "sw_analisador")));
    // Off is written as false, not by removing the key.
    ASSERT_TRUE(cs::ler().contains("analisador_liberado_alunos"));
    EXPECT_EQ(cs::ler()["analisador_liberado_alunos"], false);
    EXPECT_EQ(interruptor(t, "sw_analisador")->text(), veltramond::base::i18n::tq("configuracoes.analisador_liberar"));
    escrever(cfg, original);
}

// ---- hover --------------------------------------------------------------------

TEST_F(TelaTec, HoverAcendeOCardSobOPonteiro)
{
    // Made before the screen so that the hover ticks run on this clock: the first 200 ms after
    // building, the later ones 80 ms apart.
    veltramond::telas::comum::utils::RelogioManual relogio;
    // Laid out at the size set below before its first look at the pointer.
    tela_ = new veltramond::telas::configuracoes::TelaTecnico(app, nlohmann::ordered_json::object());
    auto* t = tela_.data();
    t->setGeometry(0, 0, 1600, 900);
    t->show();
    QApplication::processEvents();
    QFrame* modo = t->frame_modo;
    QFrame* csv = t->frame_csv;
    const QPoint c = modo->mapToGlobal(QPoint(0, 0));
    ponteiro_ = c + QPoint(20, 20);

    relogio.avancar(199);  // the first tick runs 200 ms after building
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_apagada));
    relogio.avancar(1);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_acesa));
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(csv),
              std::string(veltramond::telas::comum::estilo::cor::borda_apagada));

    // The right and bottom edge lines count as inside; the size is the first one measured.
    const int w = modo->width();
    const int h = modo->height();
    modo->setMinimumHeight(h + 300);
    QApplication::processEvents();
    // A card w wide covers offsets 0 to w - 1, so this point lies one past the last pixel both
    // ways and still counts as inside. One line lower, at h + 1, it counts as outside although the
    // taller card is now really there.
    ponteiro_ = c + QPoint(w, h);
    relogio.avancar(80);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_acesa));
    ponteiro_ = c + QPoint(w, h + 1);
    relogio.avancar(80);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_apagada));
    modo->setMinimumHeight(0);

    // A still pointer: a card moved under it by scrolling is only found
    // after the wheel hook marks the pointer as moved.
    ponteiro_ = csv->mapToGlobal(QPoint(10, 10));
    relogio.avancar(80);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(csv),
              std::string(veltramond::telas::comum::estilo::cor::borda_acesa));
    // Forgets the card's stored place, so it will be measured where it stands now when it is next
    // tested.
    V::hover_geo(t).erase(modo);
    const QPoint sob_modo = modo->mapToGlobal(QPoint(10, 10));
    ponteiro_ = sob_modo;
    // Writes the new place as the last one seen, so the next tick takes the pointer as unmoved.
    // That imitates a card sliding under a still pointer.
    V::hover_last_ptr(t) = {sob_modo.x(), sob_modo.y()};
    relogio.avancar(80);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_apagada));  // not re-tested: pointer "still"
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(csv),
              std::string(
                  veltramond::telas::comum::estilo::cor::borda_apagada));  // the lit card is re-tested every tick
    // One wheel notch down, sent to the scroll area's viewport where the screen listens. Its hook
    // empties the last seen place, so the next tick cannot take the pointer as still and tests the
    // cards again.
    QWheelEvent roda(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(t->scroll->viewport(), &roda);
    EXPECT_FALSE(V::hover_last_ptr(t)[0].has_value());
    relogio.avancar(80);
    EXPECT_EQ(veltramond::telas::configuracoes::TelaTecnico::cor_borda(modo),
              std::string(veltramond::telas::comum::estilo::cor::borda_acesa));
}

TEST_F(TelaTec, CardAindaSemLarguraEhMedidoDepois)
{
    veltramond::telas::comum::utils::RelogioManual relogio;
    auto* t = abrir();
    ponteiro_ = QPoint(1, 1);
    relogio.avancar(200);  // hidden: every card is 1 px wide or less... or not laid out
    // A card at most 1 pixel wide has not been laid out. Storing that size would fix it for good,
    // so such a card must have no entry yet; wider ones may already have theirs.
    for (const auto& c : V::cards_hover(t)) {
        if (c->width() <= 1) {
            EXPECT_EQ(V::hover_geo(t).count(c.data()), 0u);
        }
    }
    t->setGeometry(0, 0, 1600, 900);
    t->show();
    QApplication::processEvents();
    // Moved by one pixel from the earlier (1, 1), because an unmoved pointer would not have the
    // cards looked at again.
    ponteiro_ = QPoint(2, 2);
    relogio.avancar(80);
    EXPECT_EQ(V::hover_geo(t).count(t->frame_modo), 1u);
}

// The release notes, opened, show every line of a long text from the box's
// left edge, in each language and at both screen sizes: the box grows with
// its text.
TEST_F(TelaTec, NovidadesMostramOTextoInteiro)
{
    // One JSON object with a text for each language, and the screen picks the one for the language
    // loaded. The texts are long so that they have to wrap.
    const std::string notas =
        R"({"pt": "Correções na exportação dos resultados, no envio ao Mini e no histórico de sessões; novas figuras de exemplo e textos mais claros nos avisos de senha.", "en": "Fixes to exporting results, sending to the Mini and the session history; new sample pictures and clearer texts in the password notices.", "es": "Correcciones en la exportación de resultados, el envío al Mini y el historial de sesiones; nuevas figuras de ejemplo y textos más claros en los avisos de contraseña."})";
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            veltramond::base::i18n::carregar(idioma);
            app->sw_ = w;
            app->sh_ = h;
            delete tela_.data();
            auto* t = abrir();
            t->setGeometry(0, 0, w, h);
            t->show();
            V::mostrar_novidades_se_disponiveis(t, notas);
            ASSERT_TRUE(vt_teste::premir(t, "btn_novidades"));
            QApplication::processEvents();
            // The box has only just been opened. Events are handled and the layout is forced
            // through, then events again, so the height read below is the final one and not that
            // from before the text appeared.
            if (t->layout()) t->layout()->activate();
            QApplication::processEvents();
            ASSERT_TRUE(t->lbl_novidades->isVisible()) << idioma;
            // The height the wrapped text needs at the width the label really has. Any less height
            // would cut off the last lines.
            const int precisa = t->lbl_novidades->heightForWidth(t->lbl_novidades->width());
            EXPECT_GE(t->lbl_novidades->height(), precisa)
                << idioma << " " << w << "x" << h << ": the notes box cuts its text";
            // Keeps the sample honest: with a line spacing of 20 pixels the text must need more
            // than 30, which one line does not. A one-line sample would pass the check above
            // without showing anything.
            EXPECT_GT(precisa, t->lbl_novidades->fontMetrics().lineSpacing() * 3 / 2)
                << idioma << " " << w << "x" << h << ": the sample notes should take more than one line";
            // Read from the box's left edge, not floated to its middle.
            EXPECT_LE(t->lbl_novidades->x(), 12)
                << idioma << " " << w << "x" << h << ": the notes stand off the left edge";
        }
    veltramond::base::i18n::carregar("pt");
}

}  // namespace

namespace {

// The header's brand mark stays a grid of nine separate squares at both
// screen sizes: at 1366x768 the sizes leave no padding (cell 7, gap 1) and
// the squares ran together into one block.
TEST_F(TelaTec, MarcaDoCabecalhoEhUmaGradeDeQuadradosSeparados)
{
    for (const auto& [w, h] : {std::pair{1366, 768}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(w);
        app->sw_ = w;
        app->sh_ = h;
        auto* t = abrir();
        t->setGeometry(0, 0, w, h);
        t->show();
        QApplication::processEvents();
        const int lado = veltramond::telas::configuracoes::medidas_tecnico(w, h).cell;
        std::vector<QRect> quadrados;
        // The squares have no names, so they are found by shape: frames of exactly the cell's size
        // whose parent lays out its children in a grid. Their places are mapped to the screen, so
        // that all are compared in the same coordinates.
        for (const QFrame* f : t->findChildren<QFrame*>())
            if (f->size() == QSize(lado, lado) && f->parentWidget() &&
                qobject_cast<QGridLayout*>(f->parentWidget()->layout()))
                quadrados.push_back(QRect(f->mapTo(t, QPoint(0, 0)), f->size()));
        ASSERT_EQ(quadrados.size(), 9u);
        // Each pair is compared once, 36 for nine squares, with one of the two grown by a pixel on
        // each side. With cell 7 and gap 1, a square covers 0 to 6 and grows to 7, while the next
        // starts at 8, so one free pixel is enough. Without it the two would overlap.
        for (std::size_t i = 0; i < quadrados.size(); ++i)
            for (std::size_t j = i + 1; j < quadrados.size(); ++j)
                EXPECT_FALSE(quadrados[i].adjusted(-1, -1, 1, 1).intersects(quadrados[j]))
                    << "squares " << i << " and " << j << " touch";
        delete t;
    }
}

// Captures for looking at the screen (run with --gtest_also_run_disabled_tests;
// the PNGs land in VT_CAPTURAS, a folder).
TEST_F(TelaTec, DISABLED_Capturas)
{
    const char* pasta = std::getenv("VT_CAPTURAS");
    if (!pasta) GTEST_SKIP();
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
        app->sw_ = w;
        app->sh_ = h;
        // A new clock for each size, made before the screen, so that the 200 ms below bring
        // exactly the first hover tick and the picture shows the results-folder card lit.
        veltramond::telas::comum::utils::RelogioManual relogio;
        auto* t = abrir();
        t->setGeometry(0, 0, w, h);
        t->show();
        QApplication::processEvents();
        ponteiro_ = t->frame_csv->mapToGlobal(QPoint(30, 30));
        relogio.avancar(200);
        // The width tells the files apart, as in tecnico_1920.png and tecnico_1366.png. Saving
        // does not create the folder, so it has to exist beforehand.
        t->grab().save(QString::fromStdString(std::string(pasta) + "/tecnico_" + std::to_string(w) + ".png"));
        delete t;
    }
}

}  // namespace
