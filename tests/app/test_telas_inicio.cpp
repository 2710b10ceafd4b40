#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <memory>
#include <optional>

#include "analytics/coletor.h"
#include "base/_base.h"
#include "base/log_arquivo.h"
#include "dados/pasta_csv.h"
#include "app_de_teste.h"
#include "suporte/app_telas_falso.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "telas/janela/arranque_servicos.h"
#include "atualizacao/verificar.h"
#include "telas/janela/crash_qt.h"
#include "base/config_store.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/sobrepostos.h"
#include "telas/perfil/tela_perfil.h"
#include "vista_perfil.h"
#include "telas/splash/tela_splash.h"
#include "vista_splash.h"
#include "telas/comum/utils.h"
#include "telas/janela/veltramond_app.h"

using namespace vt_app_teste;
using veltramond::telas::janela::VeltramondApp;
namespace cfg = veltramond::base::config_store;
using VS = veltramond::telas::splash::TelaSplashTeste;
namespace te = veltramond::telas::perfil;

namespace {

// The window behind the splash: what the splash asks of it, counted.
struct JanelaDaSplash : vt_teste::AppTelasFalso {
    int fechamentos_splash = 0;
    void fechar_splash() override { ++fechamentos_splash; }
};

}  // namespace

TEST(Splash, PintaOProgressoESoAvancaDepoisDoArranque)
{
    veltramond::base::i18n::carregar("pt");
    JanelaDaSplash janela;
    veltramond::telas::splash::TelaSplash s(nullptr, &janela, false, 956, 537);
    ASSERT_TRUE(vt_teste::mostrar(&s));
    s.pintar_arranque(2, 3, QStringLiteral("Verificando"), 1.0 / 3);
    EXPECT_EQ(VS::lbl_tarefa(&s)->text(), QStringLiteral("Verificando"));
    EXPECT_EQ(VS::lbl_contagem(&s)->text(), QStringLiteral("2 de 3"));
    EXPECT_EQ(VS::barra_arranque(&s)->value(), 333);
    EXPECT_EQ(VS::barra_arranque(&s)->size(), QSize(318, 8));
    auto* entrar = vt_teste::achar<QPushButton>(&s, "btn_entrar");
    ASSERT_NE(entrar, nullptr);
    EXPECT_FALSE(entrar->isEnabled());
    EXPECT_EQ(entrar->size(), QSize(180, 42));
    ASSERT_TRUE(vt_teste::premir(entrar));
    EXPECT_EQ(janela.fechamentos_splash, 0) << "left before the start-up ended";
    s.arranque_concluido();
    EXPECT_TRUE(entrar->isEnabled());
    // A double click leaves once.
    ASSERT_TRUE(vt_teste::premir_duas_vezes(entrar));
    EXPECT_EQ(janela.fechamentos_splash, 1);
}

// The full-screen failure's two buttons: each leaves the splash once the
// start-up is over, one in a window, the other trying full screen again.
TEST(Splash, QuadroDeFalhaSegueOBotaoEscolhido)
{
    for (const auto& [nome, modo] :
         {std::pair{"btn_tentar_novamente", "tela_cheia"}, std::pair{"btn_continuar_janela", "maximizado"}}) {
        SCOPED_TRACE(nome);
        JanelaDaSplash janela;
        veltramond::telas::splash::TelaSplash s(nullptr, &janela, true, 1344, 756);
        ASSERT_TRUE(vt_teste::mostrar(&s));
        ASSERT_TRUE(esperar_ate([&] { return VS::frame_erro(&s) != nullptr && !VS::frame_erro(&s)->isHidden(); }));
        EXPECT_TRUE(VS::frame_acao(&s)->isHidden());
        s.arranque_concluido();  // enables the (hidden) button, but does not leave
        EXPECT_EQ(janela.fechamentos_splash, 0);
        ASSERT_TRUE(vt_teste::premir(&s, nome));
        EXPECT_FALSE(VS::mostrar_erro_init(&s));
        EXPECT_EQ(janela.fechamentos_splash, 1);
        EXPECT_EQ(janela.modo_atual(), modo);
    }
}

TEST(Splash, NomeDaTarefaComLarguraFixa)
{
    veltramond::telas::splash::TelaSplash s(nullptr, nullptr, false, 1344, 756);
    const int w = VS::lbl_tarefa(&s)->width();
    s.pintar_arranque(1, 3, veltramond::base::i18n::tq("splash.arranque.dados"), 0.0);
    s.pintar_arranque(3, 3, veltramond::base::i18n::tq("splash.arranque.pronto"), 1.0);
    EXPECT_EQ(VS::lbl_tarefa(&s)->width(), w);
    EXPECT_GE(w, VS::larg_nome(&s));
}

// What the splash shows while the first screen is being built, and once it
// is: the last task's name with the bar at two thirds, then the ready text
// with a full bar and the enter button on.
TEST(SplashDaJanela, TerceiraTarefaAntesDaPrimeiraTelaEProntoDepois)
{
    veltramond::telas::janela::servicos::_modo_teste(true);
    cfg::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    struct Visto {
        QString tarefa, contagem;
        int barra;
        bool entrar;
    };
    const auto ver = [](veltramond::telas::splash::TelaSplash* s) {
        return Visto{VS::lbl_tarefa(s)->text(), VS::lbl_contagem(s)->text(), VS::barra_arranque(s)->value(),
                     VS::btn_entrar(s)->isEnabled()};
    };
    std::optional<Visto> durante;
    VeltramondApp* app = nullptr;
    VeltramondApp::_antes_de_construir_para_testes = [&](const std::string& nome) {
        if (nome == "perfil" && !durante && app && app->_splash_viva()) durante = ver(app->_splash_viva());
    };
    app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    const bool pronto = esperar_ate([&] { return app->_arranque.pronto.load(); });
    VeltramondApp::_antes_de_construir_para_testes = nullptr;
    ASSERT_TRUE(pronto);
    ASSERT_TRUE(durante.has_value()) << "the first screen was built without a splash";
    EXPECT_EQ(durante->tarefa, veltramond::base::i18n::tq("splash.arranque.tela"));
    EXPECT_EQ(durante->contagem, QStringLiteral("3 de 3"));
    EXPECT_EQ(durante->barra, 667);
    EXPECT_FALSE(durante->entrar);
    veltramond::telas::splash::TelaSplash* s = app->_splash_viva();
    ASSERT_NE(s, nullptr) << "the splash stays for its minimum time";
    const Visto depois = ver(s);
    EXPECT_EQ(depois.tarefa, veltramond::base::i18n::tq("splash.arranque.pronto"));
    EXPECT_EQ(depois.contagem, QStringLiteral("3 de 3"));
    EXPECT_EQ(depois.barra, 1000);
    EXPECT_TRUE(depois.entrar);
    EXPECT_TRUE(esperar_ate([&] { return app->_splash_viva() == nullptr; }));
    veltramond::telas::janela::servicos::_modo_teste(false);
}

// While the start-up's progress stands still, its 40 ms polls leave the
// splash alone; the poll after the next step draws that step.
TEST(SplashDaJanela, SondagensSemMudancaNaoRepintam)
{
    namespace ut = veltramond::telas::comum::utils;
    veltramond::telas::janela::servicos::_modo_teste(true);
    cfg::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    // The worker is held inside the second task until the test lets it go.
    auto na_tarefa = std::make_shared<vt_teste::Sinal>();
    auto liberar = std::make_shared<vt_teste::Sinal>();
    VeltramondApp::_na_segunda_tarefa_para_testes = [na_tarefa, liberar] {
        na_tarefa->soltar();
        liberar->esperar();
    };
    std::unique_ptr<VeltramondApp> dono;  // goes after the worker is let go
    struct Soltar {
        std::shared_ptr<vt_teste::Sinal> s;
        ~Soltar()
        {
            s->soltar();
            VeltramondApp::_na_segunda_tarefa_para_testes = nullptr;
            veltramond::telas::janela::servicos::_modo_teste(false);
        }
    } soltar{liberar};
    ut::RelogioManual relogio;
    auto* app = new VeltramondApp();
    dono.reset(app);
    ASSERT_TRUE(na_tarefa->esperar()) << "the start-up never reached its second task";
    veltramond::telas::splash::TelaSplash* s = app->_splash_viva();
    ASSERT_NE(s, nullptr);
    relogio.avancar(40);
    EXPECT_EQ(VS::lbl_contagem(s)->text(), QStringLiteral("2 de 3"));

    // Marks that only a repaint would wipe.
    const std::string marca = "marca";
    VS::lbl_tarefa(s)->setText(QString::fromStdString(marca));
    VS::lbl_contagem(s)->setText(QString::fromStdString(marca));
    VS::lbl_nota(s)->setText(QString::fromStdString(marca));
    VS::barra_arranque(s)->setValue(1);
    relogio.avancar(40 * 10);
    EXPECT_EQ(VS::lbl_tarefa(s)->text().toStdString(), marca);
    EXPECT_EQ(VS::lbl_contagem(s)->text().toStdString(), marca);
    EXPECT_EQ(VS::lbl_nota(s)->text().toStdString(), marca);
    EXPECT_EQ(VS::barra_arranque(s)->value(), 1);

    liberar->soltar();
    ASSERT_TRUE(esperar_ate([&] { return app->_fundo_terminou.load(); }));
    relogio.avancar(40);
    EXPECT_EQ(VS::lbl_tarefa(s)->text(), veltramond::base::i18n::tq("splash.arranque.tela"));
    EXPECT_EQ(VS::lbl_contagem(s)->text(), QStringLiteral("3 de 3"));
    EXPECT_EQ(VS::barra_arranque(s)->value(), 667);
}

// No log line is written on the way to the first window (each rewrites and
// syncs the file): the language line comes once the splash is up.
TEST(SplashDaJanela, LinhaDoIdiomaDepoisDaPrimeiraJanela)
{
    veltramond::telas::janela::servicos::_modo_teste(true);
    cfg::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    // A log of this start alone: the one before is put back at the end.
    const auto log = veltramond::base::PASTA_LOG() / "veltramond.log";
    const auto guardado = veltramond::base::PASTA_LOG() / "veltramond.log.guardado";
    std::error_code ec;
    veltramond::base::log_esvaziar();
    std::filesystem::rename(log, guardado, ec);
    const bool havia = !ec;
    struct NaPrimeiraJanela : QObject {
        std::filesystem::path log;
        std::optional<std::string> visto;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show && !visto && qobject_cast<VeltramondApp*>(o)) {
                veltramond::base::log_esvaziar();
                visto = vt_teste::ler_arquivo(log);
            }
            return false;
        }
    } filtro;
    filtro.log = log;
    qApp->installEventFilter(&filtro);
    struct Limpar {
        QObject* f;
        std::filesystem::path log, guardado;
        bool havia;
        ~Limpar()
        {
            qApp->removeEventFilter(f);
            veltramond::telas::janela::servicos::_modo_teste(false);
            std::error_code e;
            veltramond::base::log_esvaziar();
            if (havia) std::filesystem::rename(guardado, log, e);
        }
    } limpar{&filtro, log, guardado, havia};
    auto* app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    ASSERT_TRUE(esperar_ate([&] { return app->_fundo_terminou.load(); }));
    ASSERT_TRUE(filtro.visto.has_value()) << "the window was never shown";
    EXPECT_EQ(filtro.visto->find("[IDIOMA] idioma atual:"), std::string::npos);
    veltramond::base::log_esvaziar();
    EXPECT_NE(vt_teste::ler_arquivo(log).find("[IDIOMA] idioma atual:"), std::string::npos);
}

// A close that arrives while the window waits for its splash to be on
// screen ends the program: the event loop is then never started, where the
// toolkit would have ignored the exit and run on with a hidden window.
TEST(SplashDaJanela, FecharEnquantoASplashApareceEncerraOPrograma)
{
    veltramond::telas::janela::servicos::_modo_teste(true);
    cfg::atualizar({{"aviso_resolucao_visto", true}, {"analytics_consent_shown", true}});
    const QWidgetList antes = QApplication::topLevelWidgets();
    bool fechou = false;
    QTimer::singleShot(0, qApp, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* a = qobject_cast<VeltramondApp*>(w); a && !antes.contains(w)) {
                fechou = true;
                a->close();
            }
    });
    auto* app = new VeltramondApp();
    const std::unique_ptr<VeltramondApp> dono(app);
    ASSERT_TRUE(fechou) << "the close did not come during the splash's wait";
    EXPECT_FALSE(app->isVisible());
    // Bounded: were the loop started, this ends it and the test fails.
    QTimer limite;
    limite.setSingleShot(true);
    bool pelo_limite = false;
    QObject::connect(&limite, &QTimer::timeout, [&] {
        pelo_limite = true;
        QCoreApplication::exit(1);
    });
    limite.start(5000);
    app->rodar();
    limite.stop();
    EXPECT_FALSE(pelo_limite) << "the event loop ran on after the window was closed";
    // Nothing the start-up scheduled runs on the closed window afterwards.
    EXPECT_TRUE(esperar_ate([&] { return app->_fundo_terminou.load(); }));
    QCoreApplication::processEvents();
    EXPECT_FALSE(app->isVisible());
    veltramond::telas::janela::servicos::_modo_teste(false);
}

using VP = veltramond::telas::perfil::TelaPerfilTeste;

namespace {

class Perfil : public vt_app_teste::ComJanela<> {
protected:
    static void SetUpTestSuite()
    {
        app = vt_app_teste::abrir_app_de_teste({{"pasta_csv", "/tmp"}});
        ASSERT_TRUE(app);
    }
    // The profile screen, in the shown window.
    te::TelaPerfil* perfil()
    {
        app->navegar("perfil");
        EXPECT_TRUE(vt_teste::mostrar(app));
        return qobject_cast<te::TelaPerfil*>(app->frame_atual());
    }
    // The window open over the main one named `nome`, once it is there.
    static QWidget* janela_aberta(const char* nome)
    {
        QWidget* achada = nullptr;
        esperar_ate(
            [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->objectName() == QString::fromUtf8(nome) && w->isVisible()) achada = w;
                return achada != nullptr;
            },
            std::chrono::seconds(10));
        return achada;
    }
};

}  // namespace

// The panels' borders follow the pointer: glow inside, rest outside, and an
// unchanged state touches nothing.
TEST_F(Perfil, BordaDosPaineisSegueOPonteiro)
{
    te::TelaPerfil* p = perfil();
    app->show();
    const std::vector<QFrame*> paineis = VP::paineis(p);
    ASSERT_EQ(paineis.size(), 2u);
    QFrame* aula = paineis[0];
    QFrame* pesquisa = paineis[1];
    ASSERT_TRUE(aula && pesquisa);
    const auto borda = [](QFrame* f, const char* cor) {
        return f->styleSheet().contains(QStringLiteral("solid ") + veltramond::telas::comum::estilo::css(cor));
    };
    QCursor::setPos(aula->mapToGlobal(aula->rect().center()));
    VP::conferir_ponteiro(p);
    EXPECT_TRUE(borda(aula, "#3B6CB7"));
    EXPECT_TRUE(borda(pesquisa, "#6B451D"));
    aula->setStyleSheet(QStringLiteral("QFrame{}"));
    VP::conferir_ponteiro(p);
    EXPECT_EQ(aula->styleSheet().toStdString(), "QFrame{}") << "repainted without a change";
    QCursor::setPos(pesquisa->mapToGlobal(QPoint(2, 2)));
    VP::conferir_ponteiro(p);
    EXPECT_TRUE(borda(aula, "#233E65"));
    EXPECT_TRUE(borda(pesquisa, "#B5894A"));
    QCursor::setPos(QPoint(0, 0));
    VP::conferir_ponteiro(p);
    EXPECT_TRUE(borda(pesquisa, "#6B451D"));
}

// A later version's notice sits in the bottom row beside the technician's
// button, whole and on top of nothing: when it was known at start and when
// the check answers after the screen was laid out.
TEST_F(Perfil, AvisoDeVersaoNovaNaoCobreOsBotoes)
{
    namespace ver = veltramond::atualizacao::verificar;
    // The window as this test found it, for the tests after it: a box opened
    // later is placed on the window's real size.
    struct Volta {
        Qt::WindowStates estado = app->windowState();
        QRect lugar = app->geometry();
        ~Volta()
        {
            app->setWindowState(estado);
            app->setGeometry(lugar);
            QApplication::processEvents();
        }
    } volta;
    app->resize(1366, 768);
    app->show();
    const auto conferir = [](te::TelaPerfil* p, const char* versao) {
        ASSERT_TRUE(p && veltramond::telas::perfil::aviso_update(p) &&
                    veltramond::telas::perfil::botao(p, "btn_tecnico"));
        QApplication::processEvents();
        EXPECT_TRUE(veltramond::telas::perfil::aviso_update(p)->text().contains(QString::fromUtf8(versao)));
        const QRect aviso(veltramond::telas::perfil::aviso_update(p)->mapTo(p, QPoint(0, 0)),
                          veltramond::telas::perfil::aviso_update(p)->size());
        const QRect tec(veltramond::telas::perfil::botao(p, "btn_tecnico")->mapTo(p, QPoint(0, 0)),
                        veltramond::telas::perfil::botao(p, "btn_tecnico")->size());
        EXPECT_GE(veltramond::telas::perfil::aviso_update(p)->width(),
                  veltramond::telas::perfil::aviso_update(p)->sizeHint().width())
            << versao;
        EXPECT_FALSE(aviso.intersects(tec)) << versao;
        EXPECT_TRUE(p->rect().contains(aviso)) << versao;
    };
    // A check still under way (the one the first screen or the splash asked
    // for, its thread late on a busy machine) would replace the version set
    // here with its own answer, nothing new, before the screen reads it.
    ASSERT_TRUE(ver::_aguardar_consultas_para_testes(vt_teste::ESPERA_MAXIMA));
    ver::_definir_info_para_testes(
        std::make_shared<const nlohmann::ordered_json>(nlohmann::ordered_json{{"versao_atual", "99.1.0"}}));
    conferir(perfil(), "99.1.0");
    ver::_definir_info_para_testes(nullptr);
    te::TelaPerfil* p = perfil();
    QApplication::processEvents();
    VP::mostrar_aviso_update(p, "99.2.0");
    conferir(p, "99.2.0");
}

TEST_F(Perfil, SobreMostraInstituicaoECampus)
{
    veltramond::base::i18n::carregar("pt");
    EXPECT_EQ(te::linha_instituicao({{"instituicao", "UFX"}, {"campus_nome", "Norte"}}),
              "Instituição: UFX — campus Norte");
    EXPECT_EQ(te::linha_instituicao({{"instituicao", "UFX"}, {"campus_nome", "único"}}), "Instituição: UFX");
    EXPECT_EQ(te::linha_instituicao({{"campus_nome", "Norte"}}), "");

    app->sessao()["vinculo"] = {{"instituicao", "UFX"}, {"campus_nome", "Norte"}};
    te::TelaPerfil* p = perfil();
    ASSERT_TRUE(vt_teste::premir(p, "btn_sobre"));
    ASSERT_NE(VP::dlg_sobre(p), nullptr);
    // The program's modal window: the screen below takes no click meanwhile.
    EXPECT_EQ(QApplication::activeModalWidget(), VP::dlg_sobre(p));
    EXPECT_EQ(VP::dlg_sobre(p)->width(), 440);
    EXPECT_GE(VP::dlg_sobre(p)->height(), 300);
    EXPECT_LE(VP::dlg_sobre(p)->height(), 900);
    auto* inst = VP::dlg_sobre(p)->findChild<QLabel*>(QStringLiteral("lbl_instituicao"));
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->textFormat(), Qt::PlainText);
    QPointer<QWidget> dlg(VP::dlg_sobre(p));
    ASSERT_TRUE(vt_teste::premir(VP::dlg_sobre(p), "btn_fechar"));
    EXPECT_TRUE(esperar_ate([&] { return dlg.isNull(); }));
    app->sessao()["vinculo"] = nlohmann::ordered_json::object();
}

// Escape closes About, pressed in it or on the window under it, as its
// close button does; the profile screen's own Escape (the quit question)
// does not run with it.
TEST_F(Perfil, SobreFechaComEscapeSemPerguntarSeSai)
{
    for (const bool na_janela : {false, true}) {
        SCOPED_TRACE(na_janela ? "on the window" : "in About");
        te::TelaPerfil* p = perfil();
        ASSERT_TRUE(vt_teste::premir(p, "btn_sobre"));
        QPointer<QWidget> dlg(VP::dlg_sobre(p));
        ASSERT_TRUE(dlg);
        ASSERT_TRUE(esperar_ate([&] { return dlg->isVisible(); }));
        int perguntas = 0;
        if (na_janela)
            veltramond::telas::comum::sobrepostos::escape(app, [&perguntas] { ++perguntas; });
        else
            QTest::keyClick(dlg, Qt::Key_Escape);
        EXPECT_TRUE(esperar_ate([&] { return dlg.isNull() || !dlg->isVisible(); })) << "About stayed";
        EXPECT_EQ(perguntas, 0);
        EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        delete dlg.data();
    }
}

TEST_F(Perfil, ConsentimentoMarcaAntesEGravaAResposta)
{
    cfg::atualizar({{"analytics_consent_shown", false}, {"analytics", false}});
    te::TelaPerfil* p = perfil();
    p->mostrar_consent_analytics();
    EXPECT_TRUE(veltramond::analytics::coletor::consent_mostrado());
    ASSERT_NE(VP::dlg_consent(p), nullptr);
    EXPECT_EQ(VP::dlg_consent(p)->width(), std::max(520, app->sw() / 3));
    ASSERT_TRUE(vt_teste::premir(VP::dlg_consent(p), "btn_aceitar"));
    EXPECT_TRUE(veltramond::analytics::coletor::ativo());
    EXPECT_FALSE(app->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    // "No" is a decline, and so is closing the window.
    p->mostrar_consent_analytics();
    ASSERT_TRUE(vt_teste::premir(VP::dlg_consent(p), "btn_recusar"));
    EXPECT_FALSE(veltramond::analytics::coletor::ativo());
    cfg::atualizar({{"analytics", true}});
    p->mostrar_consent_analytics();
    auto* dlg = qobject_cast<veltramond::telas::comum::estilo::Dialogo*>(VP::dlg_consent(p));
    ASSERT_NE(dlg, nullptr);
    dlg->ao_fechar();
    EXPECT_FALSE(veltramond::analytics::coletor::ativo());
    cfg::atualizar({{"analytics_consent_shown", true}});
}

// The usage-data question is as tall as what it holds, at both screen sizes
// and in each language: the whole text shows without scrolling, nothing is
// cut, and under the buttons there is only the usual margin.
TEST_F(Perfil, ConsentimentoNaMedidaDoConteudo)
{
    vt_teste::FontesDoPrograma fontes;
    const auto tamanho_antes = std::make_pair(app->sw(), app->sh());
    for (const auto& [sw, sh] : {std::pair{1920, 1080}, std::pair{1366, 768}})
        for (const char* idioma : {"pt", "en", "es"}) {
            SCOPED_TRACE(std::string(idioma) + " " + std::to_string(sw) + "x" + std::to_string(sh));
            veltramond::base::i18n::carregar(idioma);
            app->_sw = sw;
            app->_sh = sh;
            te::TelaPerfil* p = perfil();
            p->mostrar_consent_analytics();
            QPointer<QWidget> dlg(VP::dlg_consent(p));
            ASSERT_TRUE(dlg);
            ASSERT_TRUE(esperar_ate([&] { return dlg->isVisible(); }));
            QApplication::processEvents();
            const auto m = te::medidas_consent(sw, sh);
            auto* caixa = dlg->findChild<QTextEdit*>();
            auto* aceitar = dlg->findChild<QPushButton*>(QStringLiteral("btn_aceitar"));
            ASSERT_TRUE(caixa && aceitar);
            EXPECT_EQ(caixa->verticalScrollBar()->maximum(), 0) << "the text scrolls in its box";
            EXPECT_EQ(vt_teste::texto_cortado(dlg), "");
            const int abaixo = dlg->height() - aceitar->mapTo(dlg, QPoint(0, aceitar->height())).y();
            EXPECT_LE(abaixo, m.linha_pad + 2) << "a blank band of " << abaixo << " px under the buttons";
            EXPECT_GE(abaixo, m.linha_pad - 2);
            EXPECT_LE(dlg->height(), sh);
            EXPECT_LE(std::abs(dlg->frameGeometry().center().y() - app->frameGeometry().center().y()), 1)
                << "not centred on its window";
            ASSERT_TRUE(vt_teste::premir(aceitar));
            ASSERT_TRUE(esperar_ate([&] { return dlg.isNull() || !dlg->isVisible(); }));
        }
    veltramond::base::i18n::carregar("pt");
    app->_sw = tamanho_antes.first;
    app->_sh = tamanho_antes.second;
    cfg::atualizar({{"analytics_consent_shown", true}});
}

TEST_F(Perfil, SobreposicaoDeCoresGravaNaHoraEReconstroiAoFechar)
{
    cfg::atualizar({{"daltonismo", "padrao"}});
    te::TelaPerfil* p = perfil();
    ASSERT_TRUE(vt_teste::premir(p, "btn_daltonismo"));
    ASSERT_NE(VP::overlay(p), nullptr);
    EXPECT_EQ(VP::overlay(p)->geometry(), p->rect());
    auto* padrao = VP::overlay(p)->findChild<QRadioButton*>(QStringLiteral("opcao_padrao"));
    ASSERT_NE(padrao, nullptr);
    EXPECT_TRUE(padrao->isChecked());
    ASSERT_TRUE(vt_teste::premir(VP::overlay(p), "opcao_protanopia"));
    EXPECT_EQ(cfg::obter("daltonismo", ""), "protanopia");
    const char* esperado[][2] = {
        {"OK", "#64b5f6"}, {"ATENCAO", "#92feb4"}, {"ERRO", "#ffa726"}, {"INATIVO", "#8a8a8a"}};
    for (const auto& [papel, cor] : esperado) {
        auto* q = VP::overlay(p)->findChild<QFrame*>(QStringLiteral("amostra_%1").arg(QString::fromUtf8(papel)));
        ASSERT_NE(q, nullptr);
        EXPECT_TRUE(q->styleSheet().contains(QString::fromUtf8(cor), Qt::CaseInsensitive)) << papel;
    }
    QPointer<QWidget> velha(p);
    ASSERT_TRUE(vt_teste::premir(VP::overlay(p), "btn_fechar_overlay"));
    EXPECT_TRUE(esperar_ate([&] { return velha.isNull(); }));
    auto* nova = qobject_cast<te::TelaPerfil*>(app->frame_atual());
    ASSERT_NE(nova, nullptr);
    EXPECT_EQ(VP::overlay(nova), nullptr);
    cfg::atualizar({{"daltonismo", "padrao"}});
}

// Every control of the screen by its name and a person's input: each
// profile's button leads to its screen, Quit and Escape ask whether to
// leave, About and the colour choice open over the screen.
TEST_F(Perfil, CadaControlePeloNomeEPelaEntradaDeUmaPessoa)
{
    struct Caso {
        const char* nome;              // "" for the window's Escape
        const char* tela;              // where the window goes, or null: it stays on the profiles
        const char* janela;            // the window that opens over it, or null
        const char* fechar = nullptr;  // the control in it that closes it
    };
    const Caso casos[] = {
        {"btn_aluno", "identificacao", nullptr},
        {"btn_professor", "login", nullptr},
        {"btn_participante", "identificacao", nullptr},
        {"btn_pesquisador", "login", nullptr},
        {"btn_tecnico", "login", nullptr},
        {"btn_sair", nullptr, "dlg_confirmar_fechar", "btn_nao"},
        {"", nullptr, "dlg_confirmar_fechar", "btn_nao"},
        {"btn_sobre", nullptr, "dlg_sobre", "btn_fechar"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(*c.nome ? c.nome : "Escape");
        // A start-up question that waited for its turn (the results folder,
        // when an earlier test of this window left it unset) is answered first.
        for (QWidget* w : app->findChildren<QWidget*>(QStringLiteral("dlg_pasta_csv")))
            if (w->isVisible()) {
                ASSERT_TRUE(vt_teste::premir(w, "btn_confirmar"));
            }
        te::TelaPerfil* p = perfil();
        ASSERT_NE(p, nullptr);
        if (*c.nome) {
            ASSERT_TRUE(vt_teste::premir(p, c.nome));
        } else {
            ASSERT_TRUE(vt_teste::teclar(p, Qt::Key_Escape));
        }
        EXPECT_EQ(app->tela_atual(), c.tela ? c.tela : "perfil");
        if (c.janela) {
            QWidget* aberta = janela_aberta(c.janela);
            QWidget* cima = veltramond::telas::comum::sobrepostos::janela_por_cima(app);
            ASSERT_NE(aberta, nullptr) << c.janela << "; open over the window: "
                                       << (cima ? cima->objectName().toStdString() : "nothing");
            QPointer<QWidget> vivo(aberta);
            ASSERT_TRUE(vt_teste::premir(aberta, c.fechar));
            EXPECT_TRUE(esperar_ate([&] { return vivo.isNull() || !vivo->isVisible(); })) << c.janela;
            EXPECT_EQ(app->tela_atual(), "perfil") << "the screen was left with " << c.janela;
        }
    }
    // The colour choice opens on the screen itself.
    te::TelaPerfil* p = perfil();
    ASSERT_TRUE(vt_teste::premir(p, "btn_daltonismo"));
    ASSERT_NE(VP::overlay(p), nullptr);
    EXPECT_TRUE(VP::overlay(p)->isVisible());
    QPointer<te::TelaPerfil> velha(p);
    ASSERT_TRUE(vt_teste::teclar(p, Qt::Key_Escape));
    EXPECT_TRUE(esperar_ate([&] { return velha.isNull(); })) << "Escape left the colour choice in place";
    app->navegar("perfil");
}

// The results-folder question of a first start, answered with its own
// button as a person answers it: the folder proposed is kept.
TEST_F(Perfil, PerguntaDaPastaRespondidaPeloSeuBotao)
{
    const auto aberta = [](const char* nome) -> QWidget* {
        QWidget* achada = nullptr;
        esperar_ate(
            [&] {
                for (QWidget* w : app->findChildren<QWidget*>(QString::fromLatin1(nome)))
                    if (w->isVisible()) achada = w;
                return achada != nullptr;
            },
            std::chrono::seconds(10));
        return achada;
    };
    const auto fechou = [](QWidget* w) {
        QPointer<QWidget> ref(w);
        return esperar_ate([&] { return ref.isNull() || !ref->isVisible(); }, std::chrono::seconds(10));
    };
    ASSERT_NE(perfil(), nullptr);

    cfg::atualizar({{"pasta_csv", ""}});
    app->_verificar_pasta_csv();
    QWidget* pasta = aberta("dlg_pasta_csv");
    ASSERT_NE(pasta, nullptr);
    QPointer<QWidget> ref(pasta);
    ASSERT_TRUE(vt_teste::premir(pasta, "btn_confirmar"));
    EXPECT_TRUE(fechou(pasta));
    delete ref.data();  // closed is hidden: the next test looks for a new one
    EXPECT_NE(cfg::obter("pasta_csv", ""), "") << "the folder proposed was not kept";
    EXPECT_FALSE(veltramond::telas::janela::servicos::pasta_csv_precisa_perguntar());
    cfg::atualizar({{"pasta_csv", "/tmp"}});

    cfg::atualizar({{"aviso_resolucao_visto", true}});
}

TEST_F(Perfil, PerguntaDaPastaEsperaOOutroDialogoFechar)
{
    cfg::atualizar({{"pasta_csv", ""}});
    // An earlier test's answered question may still be there, hidden: only one on screen counts.
    const auto pergunta = []() -> QDialog* {
        for (QDialog* d : app->findChildren<QDialog*>(QStringLiteral("dlg_pasta_csv")))
            if (d->isVisible()) return d;
        return nullptr;
    };
    auto* outro = new QDialog(app);
    outro->show();
    app->_verificar_pasta_csv();
    EXPECT_EQ(pergunta(), nullptr);
    delete outro;
    EXPECT_TRUE(esperar_ate([&] { return pergunta() != nullptr; }, std::chrono::seconds(10)));
    delete pergunta();
    cfg::atualizar({{"pasta_csv", "/tmp"}});
}

// The results-folder question's Change: the program's own chooser opens, the
// folder typed into it and chosen becomes the one the question proposes (it
// shows it), and Confirm keeps it as the results folder.
TEST_F(Perfil, PerguntaDaPastaMudadaPeloSeletorDoPrograma)
{
    namespace pc = veltramond::dados::pasta_csv;
    ASSERT_NE(perfil(), nullptr);
    const std::string pasta_antes = pc::resolver();
    const std::string escolhida = vt_teste::nova_pasta("pasta_csv_mudada").lexically_normal().string();
    const auto perguntas = [] {
        return app->findChildren<QDialog*>(QStringLiteral("dlg_pasta_csv"), Qt::FindDirectChildrenOnly);
    };
    // Questions of earlier tests go first (an answered one stays, hidden,
    // until it is deleted; one that waited for its turn may still be up):
    // the question pressed is the one this test asks.
    for (QDialog* d : perguntas()) delete d;
    cfg::atualizar({{"pasta_csv", ""}});
    app->_verificar_pasta_csv();
    QPointer<QDialog> pergunta;
    ASSERT_TRUE(esperar_ate(
        "the question on screen",
        [&] {
            for (QDialog* d : perguntas())
                if (d->isVisible() && d->windowHandle() && d->windowHandle()->isExposed()) pergunta = d;
            return !pergunta.isNull();
        },
        std::chrono::seconds(10)));

    // The chooser, answered as a person answers it: the folder typed into its
    // name field and its Choose pressed. It is closed after a bound whatever
    // happens, so that the press that opened it comes back.
    bool aberto = false;
    QString digitado;
    QTimer vigia;
    vigia.setInterval(5);
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        QFileDialog* seletor = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* f = qobject_cast<QFileDialog*>(w); f && f->isVisible()) seletor = f;
        if (std::chrono::steady_clock::now() > limite) {
            vigia.stop();
            if (seletor) seletor->reject();
            return;
        }
        if (seletor == nullptr || aberto || !seletor->windowHandle() || !seletor->windowHandle()->isExposed()) return;
        aberto = true;
        vigia.stop();
        auto* nome = seletor->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* caixa = seletor->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* escolher = caixa ? caixa->button(QDialogButtonBox::Open) : nullptr;
        if (!nome || !escolher || !vt_teste::digitar_sobre(nome, QString::fromStdString(escolhida))) {
            seletor->reject();
            return;
        }
        digitado = nome->text();
        // The chooser takes the name once its own model has looked it up.
        esperar_ate(
            "the chooser holds the folder",
            [&] { return QDir(seletor->selectedFiles().value(0)) == QDir(QString::fromStdString(escolhida)); },
            std::chrono::seconds(10));
        if (!vt_teste::premir(escolher)) seletor->reject();
        QTimer::singleShot(10000, seletor, [seletor] { seletor->reject(); });
    });
    vigia.start();
    ASSERT_TRUE(vt_teste::premir(pergunta, "btn_mudar"));
    vigia.stop();
    ASSERT_TRUE(aberto) << "no chooser opened";
    ASSERT_TRUE(pergunta) << "the question went with the chooser";
    EXPECT_EQ(digitado.toStdString(), escolhida);
    auto* mostrada = vt_teste::achar<QLabel>(pergunta, "lbl_pasta");
    ASSERT_NE(mostrada, nullptr);
    EXPECT_EQ(mostrada->text().toStdString(), escolhida) << "the question does not show the folder chosen";
    EXPECT_TRUE(pergunta->isVisible()) << "the question left with the chooser";
    ASSERT_TRUE(vt_teste::premir(pergunta, "btn_confirmar"));
    EXPECT_TRUE(esperar_ate([&] { return pergunta.isNull() || !pergunta->isVisible(); }, std::chrono::seconds(10)));
    EXPECT_EQ(pc::resolver(), escolhida) << "the folder chosen is not the results folder";
    EXPECT_FALSE(veltramond::telas::janela::servicos::pasta_csv_precisa_perguntar());
    for (QDialog* d : perguntas()) delete d;
    pc::definir(pasta_antes);
    cfg::atualizar({{"pasta_csv", "/tmp"}});
}

// On a screen below the program's minimum (the tests' offscreen screen is
// 800 x 600), the window tells so a moment after it starts, in the program's
// language: the notice names the screen's size and the minimum, and its
// Continue closes it; with "do not show again" ticked, that is kept for the
// next start, otherwise it is not.
TEST(AvisoDeResolucao, TelaPequenaAvisadaEContinuarFecha)
{
    using veltramond::base::i18n::tq;
    const QScreen* tela = QGuiApplication::primaryScreen();
    ASSERT_NE(tela, nullptr);
    const double escala = tela->devicePixelRatio();
    const int larg = static_cast<int>(std::lround(tela->geometry().width() * escala));
    const int alt = static_cast<int>(std::lround(tela->geometry().height() * escala));
    ASSERT_TRUE(larg < VeltramondApp::_RES_MIN_W || alt < VeltramondApp::_RES_MIN_H)
        << "the tests' screen is " << larg << " x " << alt << ", not a small one";
    struct Caso {
        const char* idioma;
        bool marcar;  // "do not show again" ticked
    };
    for (const Caso& c : {Caso{"pt", false}, Caso{"en", true}, Caso{"es", false}}) {
        SCOPED_TRACE(std::string(c.idioma) + (c.marcar ? ", do not show again" : ", Continue alone"));
        struct Fechar {
            ~Fechar()
            {
                fechar_app_de_teste();
                cfg::atualizar({{"idioma", "pt"}, {"aviso_resolucao_visto", true}});
                veltramond::base::i18n::carregar("pt");
            }
        } fechar;
        std::unique_ptr<VeltramondApp> app(
            abrir_app_de_teste({{"aviso_resolucao_visto", false},
                                {"idioma", c.idioma},
                                {"pasta_csv", vt_teste::nova_pasta("resolucao").string()}}));
        ASSERT_TRUE(app);
        QPointer<QDialog> aviso = vt_teste::janela_exposta<QDialog>("dlg_resolucao");
        ASSERT_TRUE(aviso) << "no notice of the small screen";
        EXPECT_EQ(aviso->parentWidget(), app.get());
        ASSERT_EQ(veltramond::base::i18n::idioma_atual(), c.idioma);
        const QString detalhe = tq("resolucao.detalhe", {{"largura", larg},
                                                         {"altura", alt},
                                                         {"min_largura", VeltramondApp::_RES_MIN_W},
                                                         {"min_altura", VeltramondApp::_RES_MIN_H}});
        const auto rotulos = aviso->findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(rotulos.begin(), rotulos.end(), [&](QLabel* l) { return l->text() == detalhe; }))
            << "the notice does not give this screen's size";
        auto* continuar = vt_teste::achar<QPushButton>(aviso, "btn_continuar");
        ASSERT_NE(continuar, nullptr);
        EXPECT_EQ(continuar->text().toStdString(), tq("comum.continuar").toStdString());
        if (c.marcar) {
            ASSERT_TRUE(vt_teste::premir(aviso, "chk_nao_mostrar"));
        }
        ASSERT_TRUE(vt_teste::premir(continuar));
        EXPECT_TRUE(esperar_ate(
            "the notice closed", [&] { return aviso.isNull() || !aviso->isVisible(); }, std::chrono::seconds(10)));
        EXPECT_EQ(cfg::obter("aviso_resolucao_visto", false), nlohmann::json(c.marcar));
        app.reset();
    }
}

TEST(CallbackComErro, ERegistradoEOProximoSegue)
{
    const int antes = contar(ler_log(), "[CRASH] out_of_range: indice 9");
    int cliques = 0;
    EXPECT_FALSE(veltramond::telas::janela::crash::proteger_callback([&] {
        ++cliques;
        throw std::out_of_range("indice 9");
    }));
    EXPECT_TRUE(veltramond::telas::janela::crash::proteger_callback([&] { ++cliques; }));
    EXPECT_EQ(cliques, 2);
    EXPECT_EQ(contar(ler_log(), "[CRASH] out_of_range: indice 9"), antes + 1);
}
