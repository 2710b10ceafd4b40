// The editor screen offscreen in the stand-in window: what a record
// becomes in the widgets and back in the store, the phase list's rules, the
// balloon, the pre-test round trip and the way out.
#include <chrono>
#include <filesystem>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "../app/apoio_app.h"
#include "base/_base.h"
#include "base/config_store.h"
#include "dados/gerenciador.h"
#include "telas/galerias/modulo.h"
#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_pecas.h"
#include "fases/registro.h"
#include "telas/editor/fase_frame.h"
#include "telas/editor/fase_frame_widgets.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "suporte/texto_cabe.h"
#include "tela_ed.h"
#include "suporte/espera.h"

namespace fs = std::filesystem;
namespace ed = veltramond::telas::editor;
namespace gl = veltramond::telas::galerias;
namespace ger = veltramond::dados::gerenciador;
namespace ut = veltramond::telas::comum::utils;
using veltramond::base::i18n::t;
using J = nlohmann::ordered_json;
using vt_editor_teste::TelaEd;

namespace {

// Opening without a record must give a screen ready for use: one phase, already selected, with its
// form built and its tab in front. The name stays empty, since the user has to give one before
// saving.
TEST_F(TelaEd, NovoExperimentoAbreUmaFasePadrao)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    ASSERT_EQ(ver(tela).dados_fases().size(), 1u);
    EXPECT_EQ(ver(tela).fase_selecionada(), 0);
    EXPECT_NE(tela->frame_fase_atual(), nullptr);
    EXPECT_EQ(ver(tela).tabs()->tabText(ver(tela).tabs()->currentIndex()),
              QString::fromStdString(t("editor.aba_fase")));
    EXPECT_TRUE(tela->entry_nome->text().isEmpty());
    EXPECT_FALSE(ver(tela).somente_leitura());
    EXPECT_NE(ver(tela).btn_salvar(), nullptr);
    // The default conditioned reinforcement of a new phase, as the tab shows it.
    const auto rc = ver(tela).rc_atual();
    ASSERT_TRUE(rc);
    // The sound numbers are compared in order, so this also fixes the ascending order in which the
    // choice is kept.
    EXPECT_EQ((*rc)["sons"], J({1, 4, 8}));
    EXPECT_EQ((*rc)["mais1"], true);
    EXPECT_EQ(ver(tela).registro_atual(), J({{"frequencia", "acumulada"}, {"por_minuto", false}}));
}

// The screen is built beneath its loading cover, part after part: until the
// cover goes, every point of the screen shows the cover, never a widget
// built after it.
TEST_F(TelaEd, CoberturaDeCargaFicaPorCimaDoQueSeConstroiDepois)
{
    J exp = ger::criar("aula", "Por baixo");
    exp["fases"] =
        J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png")}), fase("FT", {{"ft_segundos", "4"}}, {fig("b.png")})});
    app->sw_ = 1366;
    app->sh_ = 768;
    app->resize(1366, 768);
    // Navigates directly and looks at the screen at once, because the loading cover must still be
    // there when the loop below starts.
    app->navegar("editor", {{"experimento", exp}});
    auto* tela = qobject_cast<ed::TelaEditor*>(app->frame_atual());
    ASSERT_TRUE(tela);
    // QPointer turns null by itself when the cover is deleted. That is what ends the loop, and it
    // keeps the checks from touching a dead widget.
    QPointer<QFrame> capa = ver(tela).overlay_carga();
    ASSERT_TRUE(capa);
    std::size_t vistas = 0;
    const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (capa && std::chrono::steady_clock::now() < fim) {
        // One pass of the event loop at a time, so the screen is looked at between parts. A longer
        // wait could build several parts unseen.
        QCoreApplication::processEvents();
        // The pass just run may have deleted the cover, hence the second null check. A cover not
        // yet visible is not counted as a look.
        if (!capa || !capa->isVisible()) continue;
        ++vistas;
        for (int x = 5; x < tela->width(); x += 40)
            for (int y = 5; y < tela->height(); y += 40) {
                // childAt gives the topmost visible child at that point, so a widget stacked over
                // the cover shows up here. The 40 pixel grid can miss smaller widgets but keeps
                // each look cheap. A point with no child at all fails too.
                QWidget* w = tela->childAt(x, y);
                ASSERT_TRUE(w == capa || capa->isAncestorOf(w))
                    << "after " << ver(tela).etapas_ms().size() << " parts, at " << x << "," << y << ": "
                    << (w ? w->metaObject()->className() : "nothing");
            }
    }
    EXPECT_TRUE(capa.isNull()) << "the loading cover stayed";
    // Guards against a loop that checks too little: there must be more looks than parts built, or
    // some part could have gone by without one.
    EXPECT_GT(vistas, ver(tela).etapas_ms().size()) << "the cover was not looked at after every part";
    ASSERT_TRUE(ver(tela).tabs() && tela->entry_nome && ver(tela).btn_cancelar());
}

// Lifting a cover repaints what was under it. At the end of an opening or
// a phase switch the covers go in steps, so that no turn of the loop repaints
// most of the screen, and no step shows a form not yet complete.
TEST_F(TelaEd, CoberturasSaemAosPoucos)
{
    // Every widget's painted region in one turn, in the screen's coordinates, the covers left out.
    struct Pintura : QObject {
        ed::TelaEditor* tela = nullptr;
        QRegion regiao;
        // Sees every event of the application while installed and returns false in each case, so
        // painting goes on as usual. Only widgets inside the screen count; the screen itself is
        // not its own ancestor and is left out.
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() != QEvent::Paint || !tela || !o->isWidgetType()) return false;
            auto* w = static_cast<QWidget*>(o);
            if (!tela->isAncestorOf(w)) return false;
            // A cover's own painting, or that of its children, is not what lifting it costs. Both
            // pointers may be null, as either cover can be gone already.
            for (QWidget* c :
                 {static_cast<QWidget*>(ver(tela).overlay_carga()), static_cast<QWidget*>(ver(tela).cobertura_fase())})
                if (c && (c == w || c->isAncestorOf(w))) return false;
            // The event's region is in the widget's own coordinates and has to be moved to the
            // screen's before it is joined. The join counts an area painted twice in one turn only
            // once.
            regiao += static_cast<QPaintEvent*>(e)->region().translated(w->mapTo(tela, QPoint(0, 0)));
            return false;
        }
    } pintura;
    qApp->installEventFilter(&pintura);
    // The rectangles of a QRegion do not overlap, so their areas can simply be added. On
    // 1920x1080, a painted strip of 960x1080 gives 0.5.
    const auto fracao = [](const QRegion& r, const QSize& s) {
        double a = 0;
        for (const QRect& q : r) a += static_cast<double>(q.width()) * q.height();
        return a / (static_cast<double>(s.width()) * s.height());
    };
    J exp = ger::criar("aula", "Aos poucos");
    exp["fases"] =
        J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png")}), fase("VI", {{"vi_lista", "1, 2"}}, {fig("b.png")})});
    app->sw_ = 1920;
    app->sh_ = 1080;
    app->resize(1920, 1080);
    app->navegar("editor", {{"experimento", exp}});
    auto* tela = qobject_cast<ed::TelaEditor*>(app->frame_atual());
    ASSERT_TRUE(tela);
    // Until this is set the filter ignores everything, so what was painted while navigating is not
    // measured.
    pintura.tela = tela;
    // The opening is already under way on the first round. The second starts only after it has
    // settled, so each round measures its own largest repaint.
    for (const char* quando : {"opening", "switch"}) {
        if (std::string(quando) == "switch")
            ver(tela).mudar_para_fase(1);  // watched part by part: no turn of the loop in between
        double maior = 0;
        bool so_direita = false;
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for both signs of work to end, since the form can still be in the making once the
        // loading cover is gone, or the other way round. The ten seconds keep a stuck build from
        // hanging the run.
        while ((ver(tela).fase_em_montagem() || ver(tela).overlay_carga()) && std::chrono::steady_clock::now() < fim) {
            pintura.regiao = QRegion();
            QCoreApplication::processEvents();
            maior = std::max(maior, fracao(pintura.regiao, tela->size()));
            const bool carga = ver(tela).overlay_carga() && ver(tela).overlay_carga()->isVisible();
            const bool capa = ver(tela).cobertura_fase() && ver(tela).cobertura_fase()->isVisible();
            // The position of the tab cover is checked only while it is the one in sight: the
            // phase still in the making, the loading cover gone and the tab cover visible.
            if (!ver(tela).fase_em_montagem() || carga || !capa) continue;
            // The tabs are covered whole until the form is complete, then all but its right column.
            ASSERT_TRUE(tela->frame_fase_atual());
            const QRect abas(ver(tela).tabs()->mapTo(tela, QPoint(0, 0)), ver(tela).tabs()->size());
            const QRect r = ver(tela).cobertura_fase()->geometry();
            EXPECT_EQ(r.bottomRight(), abas.bottomRight()) << quando;
            // Same left edge as the tabs means the first stage, where everything is covered and
            // there is nothing more to check. A left edge further right means the left column is
            // already in view.
            if (r.left() == abas.left()) continue;
            so_direita = true;
            // Once any of the form can be seen it must be complete, and the cover must start
            // exactly where the right column does. Further right, it would show part of the column
            // that is still to be painted.
            EXPECT_TRUE(tela->frame_fase_atual()->montada()) << quando;
            EXPECT_EQ(r.left(), tela->frame_fase_atual()->coluna_direita()->mapTo(tela, QPoint(0, 0)).x()) << quando;
        }
        // The last part's repaint comes in the turns after it.
        for (int i = 0; i < 20; ++i) {
            pintura.regiao = QRegion();
            QCoreApplication::processEvents();
            maior = std::max(maior, fracao(pintura.regiao, tela->size()));
        }
        ASSERT_FALSE(ver(tela).fase_em_montagem()) << quando;
        EXPECT_TRUE(ver(tela).overlay_carga().isNull()) << quando;
        EXPECT_TRUE(ver(tela).cobertura_fase().isNull() || ver(tela).cobertura_fase()->isHidden()) << quando;
        EXPECT_TRUE(so_direita) << quando << ": the form's left column was never shown alone";
        // The lower bound proves that the filter saw painting at all; without it, a filter that
        // caught nothing would pass the upper one. A turn that repainted the whole screen would
        // give about 1.
        EXPECT_GT(maior, 0.1) << quando << ": nothing was painted";
        EXPECT_LT(maior, 0.55) << quando << ": one turn painted that share of the screen";
    }
    // The filter lives on this function's stack. If an assertion returns earlier, its destructor
    // takes it off the application, since Qt drops a destroyed filter.
    qApp->removeEventFilter(&pintura);
}

// Read-only goes beyond a disabled name field: the save buttons and the saved label are not
// created, so code that uses them must expect null. The pre-test button stays, because it stores
// nothing.
TEST_F(TelaEd, TravadoSoSemModoResponsavelESemBotoesDeGravar)
{
    J exp = ger::criar("aula", "Travado");
    exp["travado"] = true;
    exp["fases"] = J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png")})});
    auto* tela = abrir(exp);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(ver(tela).somente_leitura());
    EXPECT_FALSE(tela->entry_nome->isEnabled());
    EXPECT_EQ(ver(tela).btn_salvar(), nullptr);
    EXPECT_EQ(ver(tela).btn_salvar_ficar(), nullptr);
    EXPECT_TRUE(ver(tela).lbl_salvo().isNull());
    EXPECT_NE(ver(tela).btn_pre_teste(), nullptr);
    EXPECT_FALSE(ver(tela).gravar());  // second barrier, silent
    EXPECT_FALSE(ver(tela).box_erro_visivel());

    // The screen is opened again after the session changes, with the same record, so the only
    // difference between the two halves is the responsible mode.
    app->sessao()["eh_responsavel"] = true;
    tela = abrir(exp);
    ASSERT_TRUE(tela);
    EXPECT_FALSE(ver(tela).somente_leitura());
    EXPECT_TRUE(tela->entry_nome->isEnabled());
    EXPECT_NE(ver(tela).btn_salvar(), nullptr);
}

// The lab sync may lock an experiment after its card was drawn, or while it
// is open: the store decides, when the editor opens and again at each save.
TEST_F(TelaEd, TravaDoArmazemValeSobreOCartaoEAoGravar)
{
    // Among other records, the locked one not first: its own lock is the one that counts.
    ger::criar("aula", "Antes");
    J exp = ger::criar("aula", "Sincronizado");
    ger::criar("aula", "Depois");
    exp["fases"] = J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png")})});
    ger::salvar("aula", exp);
    // Reads the store anew on each call and finds the record by id, not by position. A null result
    // would mean that the record is gone.
    const auto registro = [&] {
        for (const J& r : ger::listar("aula"))
            if (r["id"] == exp["id"]) return r;
        return J();
    };
    // A copy taken before the lock. It keeps saying unlocked while the store changes, which is how
    // a card drawn earlier goes stale.
    const J cartao = registro();  // what the card list holds: unlocked
    const std::string id = cartao["id"];

    ger::set_travado("aula", id, true);
    auto* tela = abrir(cartao);
    ASSERT_TRUE(tela);
    EXPECT_TRUE(ver(tela).somente_leitura()) << "opened from a stale card";
    EXPECT_EQ(ver(tela).btn_salvar(), nullptr);

    ger::set_travado("aula", id, false);
    tela = abrir(cartao);
    ASSERT_TRUE(tela);
    ASSERT_FALSE(ver(tela).somente_leitura());
    ger::set_travado("aula", id, true);  // a sync cycle under the open editor
    // Taken after the lock was set, so the comparison below covers the lock as well as the name
    // and the phases.
    const J guardado = registro();
    ASSERT_TRUE(vt_teste::digitar_sobre(tela->entry_nome, QStringLiteral("Mudado em B")));
    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    ASSERT_TRUE(premir(tela, "btn_salvar"));
    vt_app_teste::esvaziar_fila();
    // Two equal messages, one from each save button: both go through the check, and the first
    // refusal does not silence the second.
    EXPECT_EQ(dialogos_, (std::vector<std::string>(2, t("editor.erro_travado"))));
    EXPECT_EQ(app->tela_atual(), "editor") << "Save must not leave as if it had saved";
    EXPECT_TRUE(ver(tela).lbl_salvo()->text().isEmpty());
    EXPECT_EQ(registro(), guardado) << "nothing may be written";

    // The Responsible Professor saves a locked experiment, and it stays locked.
    dialogos_.clear();
    app->sessao()["eh_responsavel"] = true;
    tela = abrir(cartao);
    ASSERT_TRUE(tela);
    ASSERT_TRUE(vt_teste::digitar_sobre(tela->entry_nome, QStringLiteral("Mudado pelo responsavel")));
    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    EXPECT_TRUE(dialogos_.empty());
    EXPECT_EQ(registro()["nome"], "Mudado pelo responsavel");
    EXPECT_EQ(registro()["travado"], true);
    // The lock was set by id, so the records before and after this one must still be unlocked once
    // the save has rewritten it.
    for (const J& r : ger::listar("aula")) {
        if (r["id"] != exp["id"]) {
            EXPECT_FALSE(r.value("travado", false)) << r["nome"];
        }
    }
}

// The first save creates the record and the editor must remember its id. Without that, the second
// save would create another one and the list would hold two.
TEST_F(TelaEd, NovoSalvoDuasVezesEUmSoRegistro)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    EXPECT_TRUE(ver(tela).box_erro_visivel());  // no name yet
    EXPECT_EQ(ver(tela).box_erro()->toPlainText().toStdString(), t("editor.erro_nome"));
    EXPECT_TRUE(ger::listar("aula").empty());

    ASSERT_TRUE(vt_teste::digitar_sobre(tela->entry_nome, QStringLiteral("  Primeiro  ")));
    // Hands the figure straight to the grid, without going through the gallery. It is the one that
    // num_figuras counts in the stored phase at the end.
    ver(tela).form_fase()->mini_grade->ao_confirmar({fig("a.png")});
    ASSERT_TRUE(premir(tela, "btn_salvar_ficar"));
    EXPECT_FALSE(ver(tela).box_erro_visivel()) << ver(tela).box_erro()->toPlainText().toStdString();
    EXPECT_FALSE(ver(tela).lbl_salvo()->text().isEmpty());
    ASSERT_TRUE(vt_teste::digitar_sobre(tela->entry_nome, QStringLiteral("Renomeado")));
    ASSERT_TRUE(premir(tela, "btn_salvar"));
    // Leaving is not immediate, so the screen is awaited. The other button saves and stays, which
    // is why the second edit could be typed in the same screen.
    EXPECT_TRUE(
        vt_app_teste::esperar_ate([this] { return app->tela_atual() == "experimentos"; }, std::chrono::seconds(5)))
        << "Save leaves for the list";
    const auto lista = ger::listar("aula");
    ASSERT_EQ(lista.size(), 1u);
    EXPECT_EQ(lista[0]["nome"], "Renomeado");
    EXPECT_EQ(lista[0]["fases"][0]["num_figuras"], 1);
}

// With phases 1 to 4 and phase 2 open, removing and moving keep the open phase.
TEST_F(TelaEd, RemoverEMoverMantemAFaseAberta)
{
    J exp = ger::criar("aula", "Quatro");
    // Each phase has a different scheme, so the order after a removal or a move can be read from
    // the scheme names alone.
    exp["fases"] = J::array(
        {fase("FR", {{"fr_valor", "1"}}, {fig("a.png")}), fase("VR", {{"vr_media", "2"}}, {fig("a.png")}),
         fase("FI", {{"fi_segundos", "3"}}, {fig("a.png")}), fase("DRL", {{"drl_segundos", "4"}}, {fig("a.png")})});
    auto* tela = abrir(exp);
    ASSERT_TRUE(tela);
    const auto esquemas = [tela] {
        std::string s;
        for (const auto& f : ver(tela).dados_fases()) s += f.value("esquema", std::string("?")) + " ";
        return s;
    };
    // The row's own buttons are found by their text: the cross removes, the arrows move up and
    // down. Without one of them, premir_fase opens the row.
    const QString remover = QStringLiteral("\u2715"), subir = QStringLiteral("\u2191"),
                  descer = QStringLiteral("\u2193");
    ASSERT_TRUE(premir_fase(tela, 1));
    EXPECT_EQ(ver(tela).fase_selecionada(), 1);
    ASSERT_TRUE(premir_fase(tela, 0, remover));
    ASSERT_TRUE(ver(tela).balao());
    // The row the question is about is marked while the balloon is open, and the open phase stays
    // phase 2. Marked and selected are separate states.
    EXPECT_EQ(ver(tela).lista_fases()->marcada_atual(), std::optional<int>(0));
    ASSERT_TRUE(premir_quando_visivel(tela, "btn_balao_nao"));  // No: nothing removed, row unmarked
    EXPECT_FALSE(ver(tela).balao());
    EXPECT_EQ(esquemas(), "FR VR FI DRL ");
    EXPECT_EQ(ver(tela).lista_fases()->marcada_atual(), std::nullopt);

    ASSERT_TRUE(premir_fase(tela, 0, remover));
    ASSERT_TRUE(premir_quando_visivel(tela, "btn_balao_sim"));
    EXPECT_EQ(esquemas(), "VR FI DRL ");
    EXPECT_EQ(ver(tela).fase_selecionada(), 0);  // the same phase, one number lower
    EXPECT_EQ(tela->frame_fase_atual()->indice_fase(), 1);

    // The open phase VR goes from place 0 to 1 and the selection goes with it. An index left as it
    // was would show VR's form while later edits went to FI.
    ASSERT_TRUE(premir_fase(tela, 0, descer));
    EXPECT_EQ(esquemas(), "FI VR DRL ");
    EXPECT_EQ(ver(tela).fase_selecionada(), 1);
    ASSERT_TRUE(premir_fase(tela, 1, subir));
    EXPECT_EQ(esquemas(), "VR FI DRL ");
    EXPECT_EQ(ver(tela).fase_selecionada(), 0);
    EXPECT_FALSE(premir_fase(tela, 2, descer)) << "the last row has no way down";
    EXPECT_FALSE(premir_fase(tela, 0, subir)) << "the first row has no way up";
    // The list's keys walk the phases.
    ASSERT_TRUE(premir_fase(tela, 0));
    ASSERT_TRUE(vt_teste::teclar(vt_teste::achar(tela, "lista_fases"), Qt::Key_Down));
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(ver(tela).fase_selecionada(), 1);
    ASSERT_TRUE(vt_teste::teclar(vt_teste::achar(tela, "lista_fases"), Qt::Key_Up));
    vt_app_teste::esvaziar_fila();
    EXPECT_EQ(ver(tela).fase_selecionada(), 0);

    // Twenty presses are more than enough to go from three phases to ten, so a button that stopped
    // adding ends the loop instead of hanging it.
    for (int i = 0; i < 20 && ver(tela).dados_fases().size() < 10; ++i) ASSERT_TRUE(premir(tela, "btn_adicionar_fase"));
    EXPECT_EQ(ver(tela).dados_fases().size(), 10u);
    EXPECT_EQ(ver(tela).fase_selecionada(), 9);
    // The eleventh phase is refused with one message, and neither the list nor the selection's
    // phase count grows.
    ASSERT_TRUE(premir(tela, "btn_adicionar_fase"));
    EXPECT_EQ(ver(tela).dados_fases().size(), 10u);
    ASSERT_EQ(dialogos_.size(), 1u);
    EXPECT_EQ(dialogos_[0], t("editor.limite_fases"));
    // The record handed to the editor keeps its own phases.
    EXPECT_EQ(exp["fases"].size(), 4u);
}

// A phase is built a part per turn under a cover. Whatever reads it before
// its last part (a switch, a save, the overview) finishes it first: the
// phase keeps its own values, never the defaults of parts not built yet nor
// the tabs of the phase shown before it.
TEST_F(TelaEd, FaseAindaEmMontagemGuardaOsSeusValores)
{
    J exp = ger::criar("aula", "Montagem");
    // Every value is meant to differ from what would be there if a part were missed: 95 seconds, a
    // fixed target that is not the first figure, a text between phases and a single sound, where a
    // new phase has three.
    J f2 = fase("VI", {{"vi_media", "5"}, {"vi_lista", "3,5,7"}, {"vi_amplitude", "2"}}, {fig("b.png"), fig("c.png")});
    f2["n_segundos"] = 95;
    f2["x_segundos"] = 0;
    f2["criterio_tempo_min"] = "7";
    f2["figura_alvo"] = "Fixa";
    f2["figura_fixa"] = "c.png";
    f2["tipo_entre_fases"] = "Só texto";
    f2["texto_entre_fases"] = "Até a próxima";
    f2["reforco_condicionado"] = {{"espiral", false}, {"som", true}, {"sons", {3}}, {"brilho", true}, {"mais1", false}};
    exp["fases"] = J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png")}), f2});
    ger::salvar("aula", exp);
    ASSERT_FALSE(ger::listar("aula").empty());
    const J salvo = ger::listar("aula")[0];

    // Runs the event loop one pass at a time until `feitas` parts of the
    // opening have run (one part a pass). A wait that lets the loop run on
    // for a while could build the whole phase before it is read mid-way.
    const auto rodar_partes = [](ed::TelaEditor* tela, std::size_t feitas) {
        const auto fim = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (ver(tela).etapas_ms().size() < feitas && std::chrono::steady_clock::now() < fim)
            QCoreApplication::processEvents();
    };
    // What phase 2 becomes when its form was complete: in the list, and in the store.
    J em_memoria, gravado;
    {
        auto* tela = abrir(salvo);
        ASSERT_TRUE(tela);
        ASSERT_TRUE(premir_fase(tela, 1));
        ASSERT_TRUE(
            vt_app_teste::esperar_ate([tela] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(5)));
        ASSERT_TRUE(ver(tela).gravar());
        ASSERT_FALSE(ger::listar("aula").empty());
        gravado = ger::listar("aula")[0]["fases"][1];
        em_memoria = ver(tela).dados_fases()[1];
    }
    // The phase's own values, not the form's defaults nor phase 1's tabs.
    EXPECT_EQ(em_memoria["esquema"], "VI");
    EXPECT_EQ(em_memoria["n_segundos"], 95);
    EXPECT_EQ(em_memoria["num_figuras"], 2);
    EXPECT_EQ(em_memoria["figura_alvo"], "Fixa");
    EXPECT_EQ(em_memoria["tipo_entre_fases"], "Só texto");
    EXPECT_EQ(em_memoria["texto_entre_fases"], "Até a próxima");
    EXPECT_EQ(em_memoria["reforco_condicionado"], f2["reforco_condicionado"]);

    // Compares only the keys of the expected phase; an extra key does not fail. A missing key
    // reads as null, so it fails against any value that is not null.
    const auto igual = [](const J& fase, const J& esperado, const std::string& quando) {
        for (auto it = esperado.begin(); it != esperado.end(); ++it)
            EXPECT_EQ(fase.value(it.key(), J()), it.value()) << quando << ": key " << it.key();
    };
    // Reading phase 2 after 0, 1, 3, ... of its parts, in each of the ways that read it.
    for (const char* modo : {"trocar", "gravar", "visao_geral"}) {
        // The counts spread over the build, so that the interruption falls before different parts
        // of the form. Each round opens the screen again, so one interruption cannot help the
        // next.
        for (std::size_t feitas : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{6}, std::size_t{8}}) {
            auto* tela = abrir(salvo);
            ASSERT_TRUE(tela);
            // Calls the switch directly instead of pressing the row, so no pass of the loop runs
            // before the parts are counted.
            ver(tela).mudar_para_fase(1);
            ASSERT_TRUE(ver(tela).fase_em_montagem());
            EXPECT_TRUE(ver(tela).cobertura_fase() && ver(tela).cobertura_fase()->isVisible());
            rodar_partes(tela, feitas);
            // If the build were already over, the reading would prove nothing, so the round stops
            // here instead of passing for the wrong reason.
            ASSERT_TRUE(ver(tela).fase_em_montagem()) << "built before it could be read mid-way";
            const std::string quando = std::string(modo) + " after " + std::to_string(ver(tela).etapas_ms().size()) +
                                       " parts";
            if (std::string(modo) == "trocar") {
                // Going back to phase 1 has to store phase 2 first. Its values are read from the
                // list right away, with no pass of the loop in between, so the switch itself must
                // have finished the form.
                ver(tela).mudar_para_fase(0);
                igual(ver(tela).dados_fases()[1], em_memoria, quando);
            } else if (std::string(modo) == "gravar") {
                ASSERT_TRUE(ver(tela).gravar()) << ver(tela).box_erro()->toPlainText().toStdString();
                ASSERT_FALSE(ger::listar("aula").empty());
                igual(ger::listar("aula")[0]["fases"][1], gravado, quando);
            } else {
                // Opening the overview lists every phase, so the open one has to be finished and
                // stored before its line can be written.
                ver(tela).tabs()->setCurrentWidget(ver(tela).aba("editor.aba_visao_geral"));
                igual(ver(tela).dados_fases()[1], em_memoria, quando);
            }
            // Whatever was interrupted, nothing is left half-built or covered.
            EXPECT_TRUE(
                vt_app_teste::esperar_ate([tela] { return !ver(tela).fase_em_montagem(); }, std::chrono::seconds(5)));
            EXPECT_TRUE(ver(tela).cobertura_fase().isNull() || ver(tela).cobertura_fase()->isHidden());
            ASSERT_TRUE(tela->frame_fase_atual());
            // The end state is the same whichever way interrupted the build: a current form
            // exists, is complete and has no cover over it.
            EXPECT_TRUE(tela->frame_fase_atual()->montada());
        }
    }
}

TEST_F(TelaEd, BalaoSoFechaPorCliqueDepoisDeArmadoEUmDeCadaVez)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    int fechou1 = 0, fechou2 = 0, sim2 = 0;
    // The callback given last runs when the balloon closes, whichever way it closes. Counting the
    // calls shows that it runs once, not once per way.
    ver(tela).confirmar_em_balao(
        "Um?\n\ndetalhe", [] {}, std::nullopt, [&] { ++fechou1; });
    const QPoint fora = tela->mapToGlobal(QPoint(5, 5));
    // The press that opened the balloon could otherwise be taken for a press outside it and close
    // it at once.
    ver(tela).clique_fora_do_balao(fora);
    EXPECT_TRUE(ver(tela).balao()) << "a press within 50 ms must not close it";
    // Opening a second balloon closes the first and runs its callback, so its owner can undo
    // whatever it marked.
    ver(tela).confirmar_em_balao(
        "Dois?", [&] { ++sim2; }, std::nullopt, [&] { ++fechou2; }, "#7C2D2F");
    EXPECT_EQ(fechou1, 1);
    // Waits until presses count, so that the next one is ignored for its place, on the balloon,
    // and not for coming too early.
    ASSERT_TRUE(vt_app_teste::esperar_ate([tela] { return ver(tela).balao_armado(); }, std::chrono::seconds(2)));
    ver(tela).clique_fora_do_balao(ver(tela).balao()->mapToGlobal(QPoint(3, 3)));
    EXPECT_TRUE(ver(tela).balao()) << "a press on the balloon keeps it";
    // Escape with a balloon open only closes it.
    app->pressionar_escape();
    EXPECT_FALSE(ver(tela).balao());
    EXPECT_EQ(fechou2, 1);
    // Escape counts as closing, not as Yes, and it is used up by the balloon: the question about
    // leaving must not open as well.
    EXPECT_EQ(sim2, 0);
    EXPECT_TRUE(ver(tela).dlg_sair().isNull());
    EXPECT_EQ(fechou1, 1);
}

TEST_F(TelaEd, TextoEntreFasesVoltaAoRegistroDaFase)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    ASSERT_TRUE(escolher(tela, "opt_tipo_entre", t("editor.tipo_entre_fases_so_texto")));
    ASSERT_TRUE(ver(tela).galeria_entre());
    EXPECT_FALSE(ver(tela).galeria_entre()->isHidden());
    ver(tela).salvar_fase_atual();
    EXPECT_EQ(ver(tela).dados_fases()[0]["tipo_entre_fases"], "Só texto");
    // Choosing the kind with text and typing nothing fills in the default text in the current
    // language, so the phase is not stored with an empty one.
    EXPECT_EQ(ver(tela).dados_fases()[0]["texto_entre_fases"], t("editor.fase_concluida_padrao"));
    ASSERT_TRUE(escolher(tela, "opt_tipo_entre", t("editor.tipo_entre_fases_sem_texto")));
    EXPECT_TRUE(ver(tela).galeria_entre()->isHidden());
    ver(tela).salvar_fase_atual();
    // Going back to no text also empties the stored text; otherwise the default from the step
    // before would stay in the record, unseen on the screen.
    EXPECT_EQ(ver(tela).dados_fases()[0]["texto_entre_fases"], "");
}

TEST_F(TelaEd, MudarEsquemaParaExtGuardaOMais1)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    // The scheme change is handed straight to the screen. Under EXT the spiral and the sound go
    // off, while the +1 keeps the value it had before.
    tela->rc_ao_mudar_esquema("EXT");
    const auto rc = ver(tela).rc_atual();
    ASSERT_TRUE(rc);
    EXPECT_EQ((*rc)["espiral"], false);
    EXPECT_EQ((*rc)["som"], false);
    EXPECT_EQ((*rc)["mais1"], true);
    EXPECT_EQ(ver(tela).rc_esquema(), std::optional<std::string>("EXT"));
    tela->rc_ao_mudar_esquema("CRF");
    // The way back matters too: the sound returns with its three numbers, so the time under EXT
    // must not have left the choice empty.
    EXPECT_EQ((*ver(tela).rc_atual())["som"], true);
    EXPECT_EQ((*ver(tela).rc_atual())["sons"], J({1, 4, 8}));
}

// The sound buttons take their look from the choice: chosen ones navy, the
// rest grey, and a button turned off loses the navy at once.
TEST_F(TelaEd, SonsEscolhidosPintadosNosBotoes)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    ASSERT_EQ(ver(tela).rc_sons(), std::vector<int>({1, 4, 8}));
    // Grabs the button as it is painted, not its style text, so a style that is set but not
    // applied would fail. The point at a quarter of each side keeps clear of the number in the
    // middle.
    auto fundo = [&](int n) {
        QPushButton* b = ver(tela).rc_btns_sons().at(n);
        const QImage img = b->grab().toImage();
        return img.pixelColor(b->width() / 4, b->height() / 4).name().toStdString();
    };
    // In lower case because QColor::name gives it so; the comparison is of plain text.
    const std::string navy = "#1b365d";
    for (int n = 1; n <= 15; ++n) {
        const bool escolhido = n == 1 || n == 4 || n == 8;
        EXPECT_EQ(fundo(n) == navy, escolhido) << n;
    }
    QPushButton* quatro = ver(tela).rc_btns_sons().at(4);
    // The button has to be in view to take a real press, so its tab is brought forward first. The
    // two checks after it make sure that the button at key 4 is the one labelled 4.
    ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, quatro));
    ASSERT_EQ(quatro->objectName(), QStringLiteral("rc_som"));
    ASSERT_EQ(quatro->text(), QStringLiteral("4"));
    ASSERT_TRUE(vt_teste::premir(quatro));
    ASSERT_EQ(ver(tela).rc_sons(), std::vector<int>({1, 8}));
    // The same button is painted again right after the press. Sound 8 is looked at too, since
    // repainting all of them wrongly would also take the navy from 4.
    EXPECT_NE(fundo(4), navy);
    EXPECT_EQ(fundo(8), navy);
}

// Each conditioned-reinforcer mark turns its part on and off with a click;
// the sound's turns the sound buttons' area with it.
TEST_F(TelaEd, MarcasDoReforcoCondicionadoAlternamComOClique)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    // The four marks share one object name, so the property chave tells them apart. A missing mark
    // gives null, which the loop checks before using it.
    const auto marca = [tela](const char* chave) -> QCheckBox* {
        for (auto* cb : tela->findChildren<QCheckBox*>(QStringLiteral("rc_marca")))
            if (cb->property("chave").toString() == QLatin1String(chave)) return cb;
        return nullptr;
    };
    for (const char* chave : {"espiral", "som", "brilho", "mais1"}) {
        SCOPED_TRACE(chave);
        QCheckBox* cb = marca(chave);
        ASSERT_NE(cb, nullptr);
        ASSERT_NO_FATAL_FAILURE(mostrar_aba_de(tela, cb));
        const bool antes = (*ver(tela).rc_atual())[chave].get<bool>();
        EXPECT_EQ(cb->isChecked(), antes);
        // The press goes to a point half the height from the left and from the top. The middle of
        // a wide check box could fall on its text or on empty space instead.
        const QPoint na_caixa(cb->height() / 2, cb->height() / 2);  // on the box itself, at the mark's left
        ASSERT_TRUE(vt_teste::premir(cb, na_caixa));
        EXPECT_EQ((*ver(tela).rc_atual())[chave].get<bool>(), !antes);
        if (std::string(chave) == "som") {
            // Sound button 1 stands for the whole area: it shows when the sound goes on and hides
            // when it goes off.
            EXPECT_EQ(ver(tela).rc_btns_sons().at(1)->isVisible(), !antes);
        }
        // The second click brings the first value back, so each mark leaves the others' starting
        // state untouched.
        ASSERT_TRUE(vt_teste::premir(cb, na_caixa));
        EXPECT_EQ((*ver(tela).rc_atual())[chave].get<bool>(), antes);
    }
}

TEST_F(TelaEd, PreTesteVaiEVoltaComAsEdicoes)
{
    // Time moves only when the test says so, which makes the guard against a stray double click
    // exact instead of dependent on how fast the machine is.
    ut::RelogioManual relogio;  // Pre-test's one-press guard
    auto* tela = abrir_no_relogio(relogio);
    ASSERT_TRUE(tela);
    tela->entry_nome->setText(QStringLiteral("Ensaio"));
    // The blank lines around the text must be gone in the record handed over, which holds only
    // "rascunho".
    tela->entry_descricao->setPlainText(QStringLiteral("\n\nrascunho\n"));
    ver(ver(tela).galeria_instrucoes()).texto_atual() = "Leia com calma.";  // the instructions screen then waits
    ver(tela).form_fase()->mini_grade->ao_confirmar({fig("b.png")});
    auto* pre = vt_teste::achar<QPushButton>(tela, "btn_pre_teste");
    ASSERT_TRUE(vt_teste::premir_duas_vezes(pre));  // the rest of the double click that opened the editor
    EXPECT_EQ(app->tela_atual(), "editor") << "a press that came with the screen started the pre-test";
    // Moves the clock on by the system's double-click interval, after which a press counts as
    // meant and one is enough.
    relogio.avancar(QApplication::doubleClickInterval());
    ASSERT_TRUE(vt_teste::premir(pre));
    EXPECT_EQ(app->tela_atual(), "instrucoes");
    EXPECT_EQ(app->sessao()["pre_teste"], true);
    EXPECT_EQ(app->sessao()["pre_teste_origem"], "editor");
    // A copy, so the record outlives the editor that made it; the screen changes with the
    // navigation and is opened again from this copy.
    const J rec = app->sessao()["experimento"];
    EXPECT_TRUE(rec["id"].is_null());
    EXPECT_EQ(rec["descricao"], "rascunho");
    EXPECT_EQ(rec["instrucoes"], "Leia com calma.");
    EXPECT_TRUE(ger::listar("aula").empty()) << "a pre-test stores nothing";

    tela = abrir_no_relogio(relogio, rec);
    ASSERT_TRUE(tela);
    EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Ensaio"));
    EXPECT_EQ(tela->entry_descricao->toPlainText(), QStringLiteral("rascunho"));
    ASSERT_EQ(ver(tela).dados_fases().size(), 1u);
    EXPECT_EQ(ver(tela).dados_fases()[0]["num_figuras"], 1);
    // The round trip must not count as a save: the record still has a null id, so this save
    // creates the one and only entry.
    ASSERT_TRUE(ver(tela).gravar());
    EXPECT_EQ(ger::listar("aula").size(), 1u);  // a null id creates
}

TEST_F(TelaEd, SairPerguntaENaoGrava)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    ASSERT_TRUE(vt_teste::digitar_sobre(tela->entry_nome, QStringLiteral("Descartado")));
    ASSERT_TRUE(premir(tela, "btn_cancelar"));
    ASSERT_TRUE(ver(tela).dlg_sair());
    // Closing the window by its frame takes neither button, and has to be treated as No: same
    // screen, and the typed name still there.
    ver(tela).dlg_sair()->close();  // the close box answers No
    vt_app_teste::esperar_ate([tela] { return ver(tela).dlg_sair().isNull(); }, std::chrono::seconds(2));
    EXPECT_EQ(app->tela_atual(), "editor");
    EXPECT_EQ(tela->entry_nome->text(), QStringLiteral("Descartado"));

    app->pressionar_escape();  // Escape asks as Cancel does
    ASSERT_TRUE(ver(tela).dlg_sair());
    ASSERT_TRUE(premir_quando_visivel(ver(tela).dlg_sair().data(), "btn_nao"));  // No
    ASSERT_TRUE(vt_app_teste::esperar_ate([tela] { return ver(tela).dlg_sair().isNull(); }, std::chrono::seconds(2)));
    EXPECT_EQ(app->tela_atual(), "editor");
    ASSERT_TRUE(premir(tela, "btn_cancelar"));
    ASSERT_TRUE(ver(tela).dlg_sair());
    ASSERT_TRUE(premir_quando_visivel(ver(tela).dlg_sair().data(), "btn_sim"));  // Yes
    // From Yes on the screen is on its way out but still there. This state keeps an Escape pressed
    // in that gap from asking again.
    EXPECT_TRUE(ver(tela).saindo());
    app->pressionar_escape();  // ignored while leaving
    EXPECT_TRUE(ver(tela).dlg_sair().isNull());
    ASSERT_TRUE(
        vt_app_teste::esperar_ate([this] { return app->tela_atual() == "experimentos"; }, std::chrono::seconds(3)));
    EXPECT_TRUE(ger::listar("aula").empty());
}

TEST_F(TelaEd, VisaoGeralGuardaAFaseAbertaAntes)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    // The figures are put into the form but not stored by the test itself, so the count of 2 can
    // only come from the tab change storing the open phase.
    ver(tela).form_fase()->mini_grade->ao_confirmar({fig("a.png"), fig("b.png")});
    ASSERT_TRUE(premir_aba(tela, "editor.aba_visao_geral"));
    EXPECT_EQ(ver(tela).tabs()->currentWidget(), ver(tela).aba("editor.aba_visao_geral"));
    EXPECT_EQ(ver(tela).dados_fases()[0]["num_figuras"], 2);
    bool achou = false;
    for (auto* l : ver(tela).aba("editor.aba_visao_geral")->findChildren<QLabel*>())
        achou = achou || l->text().startsWith(QStringLiteral("F01  CRF"));
    EXPECT_TRUE(achou);
}

TEST_F(TelaEd, SobreposicaoDeFigurasSoDevolveOAcervoEAoConfirmar)
{
    auto* tela = abrir();
    ASSERT_TRUE(tela);
    // A real image just outside the program's folder. It has to exist, so that the gallery leaves
    // it out for its place and not for being unreadable.
    const fs::path fora = fs::path(veltramond::base::PASTA_APP()) / ".." / "fora.png";
    QImage img(20, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    ASSERT_TRUE(img.save(QString::fromStdString(fora.string())));

    int chamadas = 0;
    std::vector<std::string> recebido;
    const auto pegar = [&](const std::vector<std::string>& l) {
        ++chamadas;
        recebido = l;
    };
    // The counter tells apart a cancel that hands back nothing from one that hands back an empty
    // list: the second would clear the phase's figures.
    tela->abrir_galeria_overlay({fig("a.png")}, pegar);
    ASSERT_TRUE(ver(tela).overlay_galeria());
    // Cancel: nothing is handed back; nor by Escape.
    ASSERT_TRUE(premir_quando_visivel(tela, "btn_galeria_cancelar"));
    EXPECT_FALSE(ver(tela).overlay_galeria());
    EXPECT_EQ(chamadas, 0);
    tela->abrir_galeria_overlay({fig("a.png")}, pegar);
    ASSERT_TRUE(ver(tela).overlay_galeria());
    app->pressionar_escape();
    vt_app_teste::esvaziar_fila();
    EXPECT_FALSE(ver(tela).overlay_galeria());
    EXPECT_EQ(chamadas, 0);

    tela->abrir_galeria_overlay({fora.string(), fig("b.png")}, pegar);
    ASSERT_TRUE(premir_quando_visivel(tela, "btn_galeria_confirmar"));
    EXPECT_EQ(chamadas, 1);
    // Only the figure from the collection comes back, although both were passed as chosen when the
    // gallery opened.
    EXPECT_EQ(recebido, std::vector<std::string>{fig("b.png")});
}

// Every tab at both reference screens, for looking at (build/capturas).
TEST_F(TelaEd, CapturasDasAbas)
{
    J exp = ger::criar("pesquisa", "Olhar");
    exp["fases"] = J::array({fase("FR", {{"fr_valor", "3"}}, {fig("a.png"), fig("b.png")}),
                             fase("FT", {{"ft_segundos", "4"}}, {fig("c.png")})});
    app->sessao()["ambiente"] = "pesquisa";
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}}) {
        for (const char* idioma : {"pt", "en", "es"}) {
            // Loaded before the screen is opened, so that its texts are built in this language.
            // The size, language and tab number in the file name keep the captures from
            // overwriting each other.
            veltramond::base::i18n::carregar(idioma);
            auto* tela = abrir(exp, w, h);
            ASSERT_TRUE(tela);
            for (int i = 0; i < ver(tela).tabs()->count(); ++i) {
                ver(tela).tabs()->setCurrentIndex(i);
                vt_app_teste::esvaziar_fila();
                capturar(tela, "editor_" + std::to_string(w) + "_" + idioma + "_aba" + std::to_string(i + 1) + ".png");
            }
            ASSERT_TRUE(premir_fase(tela, 1, QStringLiteral("\u2715")));
            capturar(tela, "editor_" + std::to_string(w) + "_" + idioma + "_balao.png");
            // Closes the balloon with No, so both phases are still there and the balloon is not in
            // the gallery's capture.
            ASSERT_TRUE(premir_quando_visivel(tela, "btn_balao_nao"));
            tela->abrir_galeria_overlay({fig("a.png")}, [](const std::vector<std::string>&) {});
            // The thumbnails are made on worker threads and handed back.
            EXPECT_TRUE(gl::_THUMB_EXECUTOR().waitForDone(30000));
            vt_app_teste::esvaziar_fila();
            capturar(tela, "editor_" + std::to_string(w) + "_" + idioma + "_galeria.png");
        }
    }
    // The language is shared by the whole program and would otherwise stay Spanish for the tests
    // that run after this one.
    veltramond::base::i18n::carregar("pt");
}

}  // namespace

// The form's menus whose width the form sets show their choice whole in
// each language and at both screen sizes: the kinds of text between phases,
// and the fixed target picture under the longest name the examples ship.
TEST_F(TelaEd, MenusMostramAEscolhaInteira)
{
    // Whether a text fits depends on its font, so the program's own fonts are held for the whole
    // test; other fonts would measure other widths.
    vt_teste::FontesDoPrograma fontes;
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::darkRed);
        img.save(QString::fromStdString(fig("quadrado_vermelho.png")));
    }
    // The phase is built from its fields by the same function that makes records, so the fixed
    // picture is stored by name while the places hold full paths.
    veltramond::fases::CamposFase c;
    c.posicoes[0] = fig("quadrado_vermelho.png");
    c.posicoes[1] = fig("a.png");
    c.figura_alvo = "Fixa";
    c.figura_fixa = "quadrado_vermelho.png";
    c.pasta_figuras = ger::PASTA_FIGURAS().string();
    J exp = ger::criar("aula", "menus_inteiros");
    exp["fases"] = J::array({veltramond::fases::montar_registro(c)});
    ger::salvar("aula", exp);
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            veltramond::base::i18n::carregar(idioma);
            auto* tela = abrir(exp, w, h);
            ASSERT_TRUE(tela && ver(tela).form_fase());
            const std::string onde = std::string(idioma) + " " + std::to_string(w) + "x" + std::to_string(h);
            ver(tela).tabs()->setCurrentIndex(3);
            // The width means something only once the tab is laid out, so the menu must be visible
            // before it is measured.
            ASSERT_TRUE(vt_app_teste::esperar_ate(
                [&] { return ver(ver(tela).form_fase()).opt_figura_fixa()->isVisible(); }, std::chrono::seconds(5)))
                << onde;
            // Checks the choice first: a menu that had fallen back to a shorter name would pass
            // the check for cut text without proving anything.
            EXPECT_EQ(ver(ver(tela).form_fase()).opt_figura_fixa()->get(), "quadrado_vermelho.png") << onde;
            EXPECT_EQ(vt_teste::texto_cortado(ver(ver(tela).form_fase()).opt_figura_fixa()), "") << onde;

            ver(tela).tabs()->setCurrentIndex(5);
            // This menu is found by the variable it is bound to, since its shown text changes with
            // the language.
            ut::DropdownI18n* tipos = nullptr;
            for (auto* m : tela->findChildren<ut::DropdownI18n*>())
                if (m->var_chave() == ver(tela).var_tipo_entre()) tipos = m;
            ASSERT_NE(tipos, nullptr) << onde;
            ASSERT_TRUE(vt_app_teste::esperar_ate([&] { return tipos->isVisible(); }, std::chrono::seconds(5))) << onde;
            for (const char* tipo : {"Sem texto", "Só texto", "Texto + caixa de resposta"}) {
                // The stored Portuguese value is set in every language; the menu shows its
                // translation, and that is the text that has to fit.
                ver(tela).var_tipo_entre()->set(tipo);
                EXPECT_EQ(vt_teste::texto_cortado(tipos), "") << onde << " " << tipo;
            }
            ver(tela).var_tipo_entre()->set("Sem texto");
            // Goes to another screen before the next round, so that the editor is opened again in
            // the new language and size.
            app->navegar("perfil");
        }
    veltramond::base::i18n::carregar("pt");
}
