// The window's charts: drawing and colour profile, the toolbar and its
// views, export, the chart's status line, and the update banner with the
// installer's download.
#include "janela/analisador.h"
#include "janela/captura.h"
#include "janela/dialogo_arquivos.h"
#include "janela/estilo.h"
#include "janela/idiomas.h"
#include "janela/inicio.h"
#include "janela/lista_linhas.h"
#include "janela/registro.h"
#include "janela/toolbar_pt.h"

#include "fixture_janela.h"
#include "apoio_janela.h"
#include "servidor_tls.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/texto_cabe.h"
#include "suporte/como_pessoa.h"
#include "suporte/espera.h"

#include <gtest/gtest.h>

#include <chrono>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QWindow>
#include <QDir>
#include <QFileSystemModel>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSlider>
#include <QSvgRenderer>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QXmlStreamReader>

#include <qcustomplot.h>

#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <mutex>

using analisador::janela::App;
using namespace analisador::janela;
using va_teste::dialogos;
using va_teste::fechar_dialogos;

using va_teste::Janela;
using va_teste::texto_de;

namespace {

// ---- drawing, colour profile, toolbar, export ------------------------------

struct ChamadaFalsa {
    // A copy of the options the call received, so a test can read the mode and profile of each
    // drawing after later ones have run.
    OpcoesGrafico opcoes;
    // Holds 1 for a single participant and the vector's size for an average, so two sessions
    // plotted together give 2.
    size_t registros = 0;
};

// A stand-in builder: clears the figure and draws one line on a dark figure.
Construtor construtor_falso(std::vector<ChamadaFalsa>* chamadas, bool falhar = false)
{
    // The builder keeps the caller's pointer, and the window keeps the builder to draw again when
    // the profile changes. The vector must therefore still exist at any redraw, not only during
    // the first call.
    return [chamadas, falhar](const DadosGrafico& d, QCustomPlot* fig, const OpcoesGrafico& op) {
        // Throwing before anything is recorded or cleared means a failed drawing adds no entry to
        // the list, so the counts in the tests are of completed drawings only.
        if (falhar) throw std::runtime_error("série sem pontos");
        // The data is a variant: its second alternative is a vector of participants, the first a
        // single one. Asking which it holds comes before std::get<1>, which would throw on a
        // single participant.
        chamadas->push_back({op, std::holds_alternative<std::vector<analisador::core::DadosParticipante>>(d)
                                     ? std::get<1>(d).size()
                                     : 1});
        fig->clearPlottables();
        fig->setBackground(QColor(0x1a, 0x1a, 0x1a));
        fig->axisRect()->setBackground(QColor(0x2a, 0x2a, 0x2a));
        auto* g = fig->addGraph();
        g->setData({0, 1, 2, 3, 4}, {0, 2, 3, 7, 9});
        // Only protanopia gives the blue line; another key, or no profile, gives the orange one.
        g->setPen(QPen(QColor(op.perfil && *op.perfil == "protanopia" ? "#0072B2" : "#E69F00"), 2));
        // Fixed ranges give the view tests a known home view: x runs from 0 to 4, which they
        // compare with after panning, zooming and going home.
        fig->xAxis->setRange(0, 4);
        fig->yAxis->setRange(0, 10);
    };
}

// Follows one list of calls through the whole test: its size tells whether a profile choice caused
// a redraw, and its last entry tells with which options. The handler takes the menu's label and
// turns it into the short key that is stored.
TEST_F(Janela, PlotarGuardaUltimoEPerfilRedesenhaSoQuemTemPerfil)
{
    const auto ok = va_teste::sessao(pasta, "ok.csv", "Ana");
    auto a = nova_janela();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(ok);
    ASSERT_TRUE(dados);

    // Before any chart, a choice only stores the key (field and registry).
    a->_ao_trocar_perfil("Tritanopia (Deficiência de azul)");
    EXPECT_EQ(a->_perfil_cor, "tritanopia");
    EXPECT_EQ(ler_valor_registro("Daltonismo"), "tritanopia");

    // The third argument is the options in the order mode, profile. Having a profile here is what
    // makes this chart one to redraw on the next choice.
    a->_plotar(construtor_falso(&chamadas), *dados, {std::string("absoluta"), std::string("tritanopia")});
    ASSERT_EQ(chamadas.size(), 1u);
    ASSERT_TRUE(a->_ultimo_grafico.has_value());

    // The redraw runs the stored builder with the stored options, replacing only the profile:
    // tritanopia becomes protanopia while the mode stays absoluta.
    a->_ao_trocar_perfil("Protanopia (Deficiência de vermelho)");
    ASSERT_EQ(chamadas.size(), 2u);
    EXPECT_EQ(chamadas[1].opcoes.perfil, "protanopia");
    EXPECT_EQ(chamadas[1].opcoes.modo, "absoluta");  // the first drawing's frequency choice
    EXPECT_EQ(ler_valor_registro("Daltonismo"), "protanopia");
    EXPECT_EQ(a->_menu_perfil->currentText(),
              QStringLiteral("Padrão (Sem filtro)"));  // the menu itself was not touched here

    // A failing builder keeps the previous chart as the last one.
    a->_plotar(construtor_falso(&chamadas, true), *dados, {std::nullopt, std::string("padrao")});
    // The exception's text reaches the user after the fixed first line. The notice must be closed
    // here, or it would still be counted by a later look at the open dialogs.
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_EQ(dialogos(*a)[0].texto,
              texto_de(QStringLiteral("erro"), QStringLiteral("Erro ao gerar gráfico:\nsérie sem pontos")));
    fechar_dialogos(*a);
    // This choice tells which chart was kept. Had the failing builder replaced the last one, the
    // redraw would throw again and the list would stay at 2; a third entry shows the earlier
    // builder ran.
    a->_ao_trocar_perfil("Monocromático (Escala de cinza)");
    ASSERT_EQ(chamadas.size(), 3u);
    EXPECT_EQ(chamadas[2].opcoes.perfil, "monocromatico");

    // A chart without a profile is not drawn again.
    a->_plotar(construtor_falso(&chamadas), std::vector{*dados, *dados}, {});
    // The plot just above made the fourth entry, with empty options. The choice now only stores
    // the key, so the count stays at 4 while the field still changes to padrao.
    a->_ao_trocar_perfil("Padrão (Sem filtro)");
    EXPECT_EQ(chamadas.size(), 4u);
    EXPECT_EQ(chamadas[3].registros, 2u);
    EXPECT_EQ(a->_perfil_cor, "padrao");
}

TEST_F(Janela, MenuDePerfilMostraPadraoParaChaveDesconhecida)
{
    // The second argument is the starting profile key. An unknown key leaves the menu on its first
    // entry but is not rewritten in the field, so menu and field can disagree until the user
    // chooses.
    auto a = nova_janela({}, "violeta");
    EXPECT_EQ(a->_menu_perfil->currentText(), QStringLiteral("Padrão (Sem filtro)"));
    EXPECT_EQ(a->_perfil_cor, "violeta");
    auto b = nova_janela({}, "deuteranopia");
    EXPECT_EQ(b->_menu_perfil->currentText(), QStringLiteral("Deuteranopia (Deficiência de verde)"));
    QStringList rotulos;
    for (int i = 0; i < b->_menu_perfil->count(); ++i) rotulos << b->_menu_perfil->itemText(i);
    // Compares the whole list at once, so a label added, dropped or moved fails here. Other tests
    // pass these same labels to the profile handler, which finds the key from them.
    EXPECT_EQ(rotulos,
              (QStringList{QStringLiteral("Padrão (Sem filtro)"), QStringLiteral("Deuteranopia (Deficiência de verde)"),
                           QStringLiteral("Protanopia (Deficiência de vermelho)"),
                           QStringLiteral("Tritanopia (Deficiência de azul)"),
                           QStringLiteral("Monocromático (Escala de cinza)")}));
}

TEST_F(Janela, EntradasIniciaisAmbienteDepoisRegistroDepoisPadrao)
{
    ::unsetenv("VELTRAMOND_CSV");
    ::unsetenv("VELTRAMOND_DALTONISMO");
    // Both variables are removed first, because values from the environment running the tests
    // would hide the defaults being checked.
    auto e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "");
    EXPECT_EQ(e.perfil, "padrao");

    gravar_valor_registro("PastaCSV", "/reg/pasta");
    gravar_valor_registro("Daltonismo", "tritanopia");
    e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "/reg/pasta");
    EXPECT_EQ(e.perfil, "tritanopia");

    ::setenv("VELTRAMOND_CSV", "/env/pasta", 1);
    ::setenv("VELTRAMOND_DALTONISMO", "protanopia", 1);
    // The registry still holds /reg/pasta and tritanopia from the step before, so getting the
    // other values shows that the environment wins and not merely that it is read.
    e = ler_entradas_iniciais();
    EXPECT_EQ(e.pasta_csv, "/env/pasta");
    EXPECT_EQ(e.perfil, "protanopia");

    ::setenv("VELTRAMOND_DALTONISMO", "", 1);
    gravar_valor_registro("Daltonismo", "");
    EXPECT_EQ(ler_entradas_iniciais().perfil, "padrao");
    ::unsetenv("VELTRAMOND_CSV");
    ::unsetenv("VELTRAMOND_DALTONISMO");
}

// The file choosers (Outro..., Salvar grafico...) speak the program's
// language like the rest of the window: the toolkit's own labels, buttons,
// the kind of a folder and the dates of its files, in pt and es; English
// takes the toolkit's own texts and an English date.
TEST_F(Janela, EscolhaDeArquivosNoIdiomaDoPrograma)
{
    // The subfolder is made before a dialog opens, so its row is there to be listed and its type
    // and date can be checked.
    const auto pasta_vista = vt_teste::nova_pasta("vista");
    std::filesystem::create_directories(pasta_vista / "sub");
    struct Caso {
        const char* idioma;
        QLocale::Language lingua;
        // True when the toolkit's texts must differ from the English ones. The checks compare this
        // flag with an inequality, so one line covers both the translated languages and English.
        bool traduzido;
    };
    for (const Caso& c : {Caso{"pt", QLocale::Portuguese, true}, Caso{"es", QLocale::Spanish, true},
                          Caso{"en", QLocale::English, false}}) {
        SCOPED_TRACE(c.idioma);
        definir_idioma(c.idioma);
        // The caller owns the translator returned here and must remove and delete it. Null is
        // accepted for English, which needs none.
        QTranslator* tradutor = instalar_textos_do_qt(c.idioma);
        // Undoes the language at the end of each turn, also when an ASSERT or the skip leaves the
        // test early. It is declared before the dialog, so the dialog is destroyed first, while
        // its translator is still installed.
        struct Tirar {
            QTranslator* t;
            ~Tirar()
            {
                if (t) {
                    QCoreApplication::removeTranslator(t);
                    delete t;
                }
                QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
                definir_idioma({});
            }
        } tirar{tradutor};
        // The skip returns from the whole test, not just this turn: the languages after this one
        // are not checked either.
        if (c.traduzido && tradutor == nullptr) GTEST_SKIP() << "the toolkit's translations are not installed here";
        EXPECT_EQ(QLocale().language(), c.lingua);
        QFileDialog d(nullptr, QStringLiteral("Salvar"), QString::fromStdString(pasta_vista.string()),
                      QStringLiteral("PNG (*.png)"));
        preparar_dialogo_de_arquivos(d);
        // The mode is set after the preparation, so the checks below also cover labels and buttons
        // as they stand once the dialog has been turned into a save dialog.
        d.setAcceptMode(QFileDialog::AcceptSave);
        for (const auto& [rotulo, ingles] :
             {std::pair{"lookInLabel", "Look in:"}, std::pair{"fileNameLabel", "File &name:"},
              std::pair{"fileTypeLabel", "Files of type:"}}) {
            // These object names belong to the toolkit's own widget dialog. A chooser drawn by the
            // platform would have no such children, and the assertion after this would stop the
            // test.
            auto* l = d.findChild<QLabel*>(QString::fromLatin1(rotulo));
            ASSERT_NE(l, nullptr) << rotulo;
            EXPECT_FALSE(l->text().isEmpty()) << rotulo;
            // Reads as "differs from English exactly when translated": for pt a label still saying
            // "Look in:" fails, and for en a label saying anything else fails.
            EXPECT_EQ(l->text() != QString::fromLatin1(ingles), c.traduzido)
                << rotulo << ": " << l->text().toStdString();
        }
        auto* botoes = d.findChild<QDialogButtonBox*>();
        ASSERT_NE(botoes, nullptr);
        for (QAbstractButton* b : botoes->buttons()) {
            if (!c.traduzido) continue;
            for (const char* ingles : {"&Save", "Save", "Cancel", "&Cancel"})
                EXPECT_NE(b->text(), QString::fromLatin1(ingles)) << "a button left in English";
        }
        // The folder's row as the dialog shows it: its kind and its date.
        auto* modelo = d.findChild<QFileSystemModel*>();
        ASSERT_NE(modelo, nullptr);
        // When the dialog has a proxy model, what the user reads comes from the proxy and not from
        // the file system model. Reading the source directly would miss texts changed on the way.
        QAbstractItemModel* mostrado = d.proxyModel() ? static_cast<QAbstractItemModel*>(d.proxyModel()) : modelo;
        // An index is only valid in the model that made it, so a source index has to be mapped
        // before the proxy is asked for data.
        const auto na_vista = [&](const QModelIndex& i) {
            return d.proxyModel() ? d.proxyModel()->mapFromSource(i) : i;
        };
        QModelIndex sub;
        // The file system model fills in its rows from another thread, and a row can exist before
        // its details do. The wait therefore asks for a valid index and also for a type text that
        // is no longer empty. Columns 2 and 3 are the type and the date modified.
        ASSERT_TRUE(vt_teste::esperar_ate(
            [&] {
                sub = modelo->index(QString::fromStdString((pasta_vista / "sub").string()));
                return sub.isValid() && !mostrado->data(na_vista(sub).siblingAtColumn(2)).toString().isEmpty();
            },
            std::chrono::seconds(10)));
        const QString tipo = mostrado->data(na_vista(sub).siblingAtColumn(2)).toString();
        EXPECT_EQ(tipo != QStringLiteral("Folder"), c.traduzido) << tipo.toStdString();
        const QString data = mostrado->data(na_vista(sub).siblingAtColumn(3)).toString();
        // The expected date is built from the source model's raw time in the default locale, which
        // was set for this language above, so the comparison depends neither on the clock nor on a
        // written-out format.
        EXPECT_EQ(data, QLocale().toString(modelo->lastModified(sub), QLocale::ShortFormat)) << data.toStdString();
    }
}

// The window's file dialogs open where the user can use them: the last
// folder chosen in them this run, else the results folder, else the home
// folder, and a save only in a folder this user may write to; never the
// program's own folder, where an installed program starts.
TEST_F(Janela, DialogosDeArquivoAbremNumaPastaQueServe)
{
    const auto resultados = vt_teste::nova_pasta("resultados");
    const auto so_leitura = vt_teste::nova_pasta("so_leitura");
    const auto escolhida = vt_teste::nova_pasta("escolhida");
    // Read and execute let the owner list and enter the folder but not create files in it, which
    // separates a folder good for opening from one good for saving.
    std::filesystem::permissions(so_leitura, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    struct Volta {
        std::filesystem::path p;
        // Gives the permissions back however the test ends, so that the folder can be emptied and
        // removed afterwards.
        ~Volta() { std::filesystem::permissions(p, std::filesystem::perms::owner_all); }
    } volta{so_leitura};
    const QString home = QDir::homePath();
    const auto qp = [](const std::filesystem::path& p) { return QString::fromStdString(p.string()); };
    struct Caso {
        const char* nome;
        std::string pasta_padrao;
        QString abrir;
        QString gravar;
    };
    // Each row gives a results folder and the folders expected for opening and for saving. They
    // differ only for the read-only one: opening stays there, while saving falls back to the home
    // folder. A missing folder falls back for both.
    const Caso casos[] = {
        {"sem pasta de resultados", "", home, home},
        {"pasta de resultados", resultados.string(), qp(resultados), qp(resultados)},
        {"pasta de resultados ausente", (resultados / "nao_existe").string(), home, home},
        {"pasta de resultados so de leitura", so_leitura.string(), qp(so_leitura), home},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The superuser writes to any folder: a folder is read-only only for others.
        if (::geteuid() == 0 && c.pasta_padrao == so_leitura.string()) continue;
        auto a = nova_janela(c.pasta_padrao);
        EXPECT_EQ(a->pasta_dos_dialogos(false), c.abrir);
        EXPECT_EQ(a->pasta_dos_dialogos(true), c.gravar);
    }
    // What was last chosen in them comes first.
    auto a = nova_janela(resultados.string());
    const auto sessao = va_teste::sessao(escolhida, "a.csv", "Ana");
    // The hook answers in place of the file chooser, so no dialog has to be driven by hand. The
    // path is captured by reference and must live until the selection has been made.
    a->escolher_arquivos = [&] { return QStringList{qp(sessao)}; };
    a->_selecionar_arquivos();
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    // The window was created with resultados as its folder, so getting escolhida shows that the
    // folder of the chosen file goes before it.
    EXPECT_EQ(a->pasta_dos_dialogos(false), qp(escolhida));
    const auto outra = vt_teste::nova_pasta("salvos");
    a->escolher_nome_salvar = [&] { return qp(outra / "g.png"); };
    // No chart was plotted in this test. What matters is that the folder of the chosen name is
    // remembered, so whatever message the save gives is just closed.
    a->_salvar();
    fechar_dialogos(*a);
    EXPECT_EQ(a->pasta_dos_dialogos(true), qp(outra));
}

// The program's messages are dialogs of its window: the window manager keeps
// them over it, with no taskbar entry of their own.
TEST_F(Janela, MensagemEhDialogoDaJanela)
{
    auto a = nova_janela();
    a->show();
    // The native window has to exist before the parent check below, which compares window handles;
    // until a widget has its native window, its handle is null.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(a.get()));
    a->_usar_pasta_padrao();  // "Pasta padrão não configurada"
    auto* d = a->findChild<QDialog*>(QStringLiteral("dialogo"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowType(), Qt::Dialog);
    EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(d->windowHandle(), nullptr);
    // The transient parent is what a window manager uses to keep the dialog over its window. Being
    // a child widget in the toolkit's tree would not by itself prove this link.
    EXPECT_EQ(d->windowHandle()->transientParent(), a->windowHandle());
    fechar_dialogos(*a);
}

// Keeps account of both the number of stored views and the position among them. Moving back and
// forward changes only the position; recording a view may also shorten the list.
TEST_F(Janela, HistoricoDeVistasInicioVoltarAvancar)
{
    auto a = nova_janela();
    a->show();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    auto* tb = a->_toolbar;
    auto* x = a->_fig->xAxis;

    // Pan with the mouse: the first press records the home view, the release the new one.
    tb->pan();
    EXPECT_TRUE(tb->botao(QStringLiteral("pan"))->isChecked());
    const QPoint centro = a->_fig->axisRect()->rect().center();
    QTest::mousePress(a->_fig, Qt::LeftButton, {}, centro);
    // Dragging 120 pixels to the left pulls the drawing left, so the axis shows larger values and
    // its lower end rises above 0.
    QTest::mouseMove(a->_fig, centro + QPoint(-120, 0));
    QTest::mouseRelease(a->_fig, Qt::LeftButton, {}, centro + QPoint(-120, 0));
    QCoreApplication::processEvents();
    // One drag gives two entries: the untouched view at the press and the moved one at the
    // release. Without the first, home would have nowhere to return to.
    ASSERT_EQ(tb->tamanho_historico(), 2);
    const QCPRange depois_pan = x->range();
    EXPECT_GT(depois_pan.lower, 0.0);

    // A second view, then back, back, forward, home.
    x->setRange(1, 2);
    tb->push_current();
    tb->back();
    EXPECT_DOUBLE_EQ(x->range().lower, depois_pan.lower);
    tb->back();
    EXPECT_DOUBLE_EQ(x->range().lower, 0.0);
    tb->back();  // nothing before the first view
    EXPECT_DOUBLE_EQ(x->range().lower, 0.0);
    tb->forward();
    // Two steps forward from the first view reach the third, whose lower end is 1. This also shows
    // that the extra back above did not move the position below the first entry.
    tb->forward();
    EXPECT_DOUBLE_EQ(x->range().lower, 1.0);
    // Home moves to the first entry and keeps the others, so there are still views ahead for the
    // next step to drop.
    tb->home();
    EXPECT_DOUBLE_EQ(x->range().upper, 4.0);
    // A new view after going back drops the views ahead.
    x->setRange(0, 0.5);
    tb->push_current();
    // Three views were stored and the position was on the first. Recording from there drops the
    // two ahead and adds one: 1 + 1 = 2.
    EXPECT_EQ(tb->tamanho_historico(), 2);

    // Pan and zoom are exclusive toggles.
    tb->zoom();
    EXPECT_FALSE(tb->botao(QStringLiteral("pan"))->isChecked());
    EXPECT_EQ(a->_fig->selectionRectMode(), QCP::srmZoom);
    // Calling the active mode again turns it off, so the rectangle selection goes back to none.
    tb->zoom();
    EXPECT_EQ(a->_fig->selectionRectMode(), QCP::srmNone);

    // A new chart starts a new history.
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    // The list is empty and not 1: the home view of the new chart is recorded only with the first
    // gesture, as at the start of this test.
    EXPECT_EQ(tb->tamanho_historico(), 0);
}

TEST_F(Janela, ItensDaToolbarNaOrdemComDicas)
{
    auto a = nova_janela();
    a->show();
    const std::vector<std::pair<QString, QString>> esperado{
        {QStringLiteral("home"), QStringLiteral("Restaurar vista original")},
        {QStringLiteral("back"), QStringLiteral("Vista anterior")},
        {QStringLiteral("forward"), QStringLiteral("Próxima vista")},
        {QStringLiteral("pan"), QStringLiteral("Mover gráfico (botão esquerdo)")},
        {QStringLiteral("zoom"), QStringLiteral("Ampliar área selecionada")},
        {QStringLiteral("configure_subplots"), QStringLiteral("Ajustar margens e espaçamento")},
        {QStringLiteral("save_figure"), QStringLiteral("Salvar imagem do gráfico")}};
    // Starting below zero lets a first button placed at x = 0 pass. From then on each button must
    // lie strictly to the right of the one before, which checks the order on screen and not the
    // order of creation.
    int x_anterior = -1;
    for (const auto& [op, dica] : esperado) {
        auto* b = a->_toolbar->botao(op);
        ASSERT_NE(b, nullptr) << op.toStdString();
        EXPECT_EQ(b->toolTip(), dica);
        EXPECT_GT(b->x(), x_anterior);
        x_anterior = b->x();
    }
    EXPECT_EQ(a->_toolbar->botao(QStringLiteral("home"))->text(), QStringLiteral("Início"));
}

TEST_F(Janela, DialogoDeMargensAoVivoRecusaBordasCruzadasERestaura)
{
    auto a = nova_janela();
    Margens figura{0.1, 0.25, 0.97, 0.97, 0.2, 0.2};
    // A value with four decimals shows the rounding on opening: 0.1234 is held as 0.123, even
    // though the slider itself moves in steps of 0.005.
    figura.left = 0.1234;
    int aplicacoes = 0;
    a->_toolbar->ler_margens = [&] { return figura; };
    a->_toolbar->aplicar_margens = [&](const Margens& m) {
        figura = m;
        ++aplicacoes;
    };
    a->_toolbar->configure_subplots();
    QWidget* d = a->_toolbar->dialogo_margens();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("Configuração do gráfico"));
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("left")], 0.123);
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("bottom")], 0.25);
    // The dialog must hold the capture when it is visible, and no one may hold it when it is not.
    // Stating both cases keeps the check valid whether or not the platform shows the dialog.
    EXPECT_EQ(Captura::instancia().detentor(), nullptr == d ? nullptr : (d->isVisible() ? d : nullptr));

    auto* esquerda = d->findChild<QSlider*>(QStringLiteral("left"));
    // The slider counts in two-hundredths: 40 / 200 = 0.2. The change reaches the figure at once,
    // with no button to confirm it.
    esquerda->setValue(40);  // 0.2
    EXPECT_DOUBLE_EQ(figura.left, 0.2);
    EXPECT_DOUBLE_EQ(figura.bottom, 0.25);
    // 199 / 200 = 0.995 lies past the right edge at 0.97. The figure keeps 0.2, while the dialog's
    // own value stays where the user put the slider, so the two may differ until a valid position
    // is chosen.
    esquerda->setValue(199);  // 0.995 would cross the right edge: refused
    EXPECT_DOUBLE_EQ(figura.left, 0.2);
    EXPECT_DOUBLE_EQ(a->_toolbar->sliders[QStringLiteral("left")], 0.995);

    // Restoring sets fixed defaults, not the margins found on opening: bottom goes to 0.18 and top
    // to 0.95, though the figure started with 0.25 and 0.97.
    d->findChild<QPushButton*>(QStringLiteral("restaurar"))->click();
    EXPECT_DOUBLE_EQ(figura.left, 0.1);
    EXPECT_DOUBLE_EQ(figura.bottom, 0.18);
    EXPECT_DOUBLE_EQ(figura.right, 0.97);
    EXPECT_DOUBLE_EQ(figura.top, 0.95);
    EXPECT_DOUBLE_EQ(figura.wspace, 0.2);
    EXPECT_DOUBLE_EQ(figura.hspace, 0.2);
    EXPECT_EQ(esquerda->value(), 20);
    // One application for the move to 0.2 and one for the restore. The refused move adds none, and
    // the restore applies its values together instead of once for each slider it moves.
    EXPECT_EQ(aplicacoes, 2);
    // The hooks refer to locals that are destroyed before the window. Deleting the dialog here
    // leaves none of its sliders able to call them later.
    delete d;
}

TEST_F(Janela, ExportaPngPdfSvgA150DpiComFundoDaFigura)
{
    auto a = nova_janela();
    a->show();
    // A fixed size makes the export's limits predictable: 800 by 450 pixels become at most 1200 by
    // 675, a factor of 1.5.
    a->_fig->setFixedSize(800, 450);
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    const auto saida = vt_teste::nova_pasta("export");

    QString nome;
    // The name is captured by reference, so each turn of the loop only changes the variable and
    // the same hook then returns the new path. The extension alone selects the format.
    a->escolher_nome_salvar = [&] { return nome; };
    for (const char* ext : {"png", "pdf", "svg"}) {
        nome = QString::fromStdString((saida / (std::string("g.") + ext)).string());
        a->_salvar();
        const auto ds = dialogos(*a);
        ASSERT_EQ(ds.size(), 1u) << ext;
        EXPECT_EQ(ds[0].texto, texto_de(QStringLiteral("info"), QStringLiteral("Gráfico salvo em:\n") + nome));
        fechar_dialogos(*a);
    }

    QImage png(QString::fromStdString((saida / "g.png").string()));
    ASSERT_FALSE(png.isNull());
    // An upper limit and not an exact size, because the image is cropped around the drawing and
    // the crop depends on the fonts in use.
    EXPECT_LE(png.width(), 1200);
    EXPECT_LE(png.height(), 675);
    EXPECT_GT(png.width(), 1000);  // cropped to the drawing, not to nothing
    // The corner has the colour the builder gave the figure, so the export carries the figure's
    // background and not a white or transparent one.
    EXPECT_EQ(png.pixelColor(0, 0), QColor(0x1a, 0x1a, 0x1a));
    // The file stores whole dots per metre: 150 dpi is about 5905.5, so converting back with
    // 0.0254 cannot give exactly 150. The tolerance covers that rounding.
    EXPECT_NEAR(png.dotsPerMeterX() * 0.0254, 150.0, 0.5);

    QFile pdf(QString::fromStdString((saida / "g.pdf").string()));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5) == "%PDF-");

    QFile svg(QString::fromStdString((saida / "g.svg").string()));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    // Reading to the end matters, since an error near the close of the document shows only when
    // the reader gets there. The renderer check afterwards asks more: that the file can also be
    // loaded as a drawing.
    QXmlStreamReader xml(&svg);
    bool raiz_svg = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QStringLiteral("svg")) raiz_svg = true;
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_TRUE(raiz_svg);
    EXPECT_TRUE(QSvgRenderer(QString::fromStdString((saida / "g.svg").string())).isValid());

    // Cancelled: nothing written, nothing said. Unknown format: the error.
    nome.clear();
    a->_salvar();
    EXPECT_TRUE(dialogos(*a).empty());
    nome = QString::fromStdString((saida / "g.bmp").string());
    a->_salvar();
    ASSERT_EQ(dialogos(*a).size(), 1u);
    EXPECT_TRUE(dialogos(*a)[0].texto.startsWith(QStringLiteral("✕  Erro ao salvar:\n")));
    // An unknown format must fail without leaving an empty or partial file behind under the chosen
    // name.
    EXPECT_FALSE(std::filesystem::exists(saida / "g.bmp"));
}

TEST_F(Janela, BannerDeAtualizacaoEUmDownloadPorVez)
{
    auto a = nova_janela();
    // The window is never shown in this test, so isVisible would be false in any case. isVisibleTo
    // asks whether the banner would appear if the window were shown.
    EXPECT_FALSE(a->_banner_update->isVisibleTo(a.get()));
    a->_mostrar_banner_update("2.10");
    EXPECT_TRUE(a->_banner_update->isVisibleTo(a.get()));
    EXPECT_EQ(a->_lbl_banner_update->text(),
              QStringLiteral("⬆  Nova versão v2.10 disponível — clique aqui para baixar"));

    // No backend configured: the worker ends with the link error, and a
    // click while it runs starts nothing.
    a->config_backend = ConfigBackend{};
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador standalone"));
    // The banner's label starts the same download as the button: the running flag, the disabled
    // button and its new text all follow from this click.
    QTest::mouseClick(a->_lbl_banner_update, Qt::LeftButton);
    EXPECT_TRUE(a->_baixando);
    EXPECT_FALSE(a->_btn_download->isEnabled());
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("Obtendo URL…"));
    a->_iniciar_download_instalador();  // ignored while one runs
    // The worker's end is seen through the flag, and the wait lets the event loop run so that the
    // result can reach the window. Only then are the button and the status text settled.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_baixando; }, std::chrono::seconds(20)));
    EXPECT_TRUE(a->_btn_download->isEnabled());
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador Veltramond"));
    EXPECT_EQ(a->_lbl_download_prog->text(), QStringLiteral("Erro: não foi possível obter o link de download."));
}

}  // namespace

namespace {

// The chart's status line names a file cut short (its chart is drawn from the
// rows it has) and a refused file with its reason, in pt, en and es; a whole
// file, or a session trimmed by hand after a line end, leaves it empty.
TEST_F(Janela, LinhaDeEstadoDoGraficoDizArquivoCortadoERecusado)
{
    const auto inteiro = va_teste::sessao(pasta, "inteiro.csv", "Ana");
    std::string texto;
    {
        // Binary mode keeps the CR LF pairs as they are in the file, which the search for the
        // cutting point below relies on.
        std::ifstream f(inteiro, std::ios::binary);
        texto.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    const auto gravar = [&](const std::string& nome, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are on disk
        // before the path is returned and read.
        std::ofstream(pasta / nome, std::ios::binary) << bytes;
        return (pasta / nome).string();
    };
    // The searched text has 8 characters and 7 are kept, so the file now ends in "120,2" with
    // neither the comma nor the other cells. The row for second 120 is incomplete, and the 119
    // before it are whole.
    const auto cortado = gravar("cortado.csv", texto.substr(0, texto.find("\r\n120,2,") + 7));
    // One row, at second 500, with its line end and followed by empty sections. Being short is not
    // being cut: the last line is finished, so no message is due.
    const auto aparado = gravar("aparado.csv",
                                "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Bia\r\n"
                                "Respostas durante exibicao das figuras\r\n"
                                "Tempo_em_segundos,Fase,Cliques_A.jpg,Cliques_B.jpg,Pontos,Quantidade_Figuras\r\n"
                                "500,1,3,1,2,2\r\n\r\nRespostas durante tela vazia\r\n\r\n"
                                "Textos e respostas ao fim da fase\r\n");
    // The last row has all its cells but no line end. A final "2" could be the start of a longer
    // number, so the row cannot be trusted: only the one at second 1 is used.
    const auto aparado_sem_fim = gravar("aparado_sem_fim.csv",
                                        "\xEF\xBB\xBFTitulo,Exp\r\nParticipante,Bia\r\n"
                                        "Respostas durante exibicao das figuras\r\n"
                                        "Tempo_em_segundos,Fase,Cliques_A.jpg,Cliques_B.jpg,Pontos,"
                                        "Quantidade_Figuras\r\n1,1,0,0,0,2\r\n500,1,3,1,2,2");
    // Well formed, but its times go from 1 to 99999999, beyond the 1,000,000 seconds allowed. It
    // is refused for its span and not for its number of rows, which is two.
    const auto longo = gravar("longo.csv",
                              "\xEF\xBB\xBFTitulo,Exp\r\nRespostas durante exibicao das figuras\r\n"
                              "Tempo_em_segundos,Fase,Cliques_A.jpg,Pontos\r\n1,1,1,0\r\n99999999,1,2,0\r\n");
    auto a = nova_janela();
    a->show();
    auto* estado = a->findChild<RotuloElidido*>(QStringLiteral("estado_grafico"));
    ASSERT_TRUE(estado);
    // Selects the file, draws its individual chart and returns the line's complete text. The text
    // actually shown may be shortened to fit, so comparing against it would depend on the window's
    // width.
    const auto desenhar = [&](const std::string& caminho) {
        a->_selecionar(caminho);
        a->disparar_grafico("_grafico_individual");
        return estado->completo();
    };
    const struct {
        const char* idioma;
        const char* cortado;
        const char* recusado;
    } linguas[] = {
        {"pt", "cortado.csv foi cortado: sua última linha não termina",
         "longo.csv não pôde ser lido: os tempos percorrem mais de 1.000.000 segundos"},
        {"en", "cortado.csv was cut short: its last line has no end",
         "longo.csv could not be read: its times run over more than 1,000,000 seconds"},
        {"es", "cortado.csv fue cortado: su última línea no termina",
         "No se pudo leer longo.csv: sus tiempos recorren más de 1.000.000 segundos"},
    };
    // The language goes back to the environment's rule whatever the test's outcome.
    struct VoltaIdioma {
        ~VoltaIdioma() { definir_idioma({}); }
    } volta;
    for (const auto& l : linguas) {
        SCOPED_TRACE(l.idioma);
        definir_idioma(l.idioma);
        EXPECT_TRUE(desenhar(cortado).startsWith(QString::fromUtf8(l.cortado))) << estado->completo().toStdString();
        // Drawn all the same, from the 119 whole rows (the one cut short is left out).
        ASSERT_TRUE(a->_ultimo_grafico);
        EXPECT_EQ(std::get<0>(a->_ultimo_grafico->args).tempo_s.size(), 119u);
        // The tooltip carries the complete text, so what the line shortens can still be read.
        EXPECT_TRUE(estado->toolTip() == estado->completo());
        // Drawn right after the cut file, this also shows that a message does not outlive the
        // chart it belongs to.
        EXPECT_TRUE(desenhar(inteiro.string()).isEmpty());
        EXPECT_TRUE(desenhar(aparado).isEmpty());
        EXPECT_EQ(std::get<0>(a->_ultimo_grafico->args).tempo_s, (std::vector<std::int64_t>{500}));
        // Its last row without a line end: cut short, though every cell read is there.
        EXPECT_TRUE(desenhar(aparado_sem_fim)
                        .startsWith(QString::fromUtf8(l.cortado).replace(QStringLiteral("cortado.csv"),
                                                                         QStringLiteral("aparado_sem_fim.csv"))))
            << estado->completo().toStdString();
        EXPECT_EQ(std::get<0>(a->_ultimo_grafico->args).tempo_s, (std::vector<std::int64_t>{1}));
        EXPECT_TRUE(desenhar(longo).startsWith(QString::fromUtf8(l.recusado))) << estado->completo().toStdString();
        // Five files were drawn in this turn and only the refused one opened a notice. A file cut
        // short is reported in the status line alone.
        ASSERT_EQ(dialogos(*a).size(), 1u);
        EXPECT_TRUE(dialogos(*a)[0].texto.endsWith(texto_motivo(analisador::core::MotivoRecusa::tempo_longo)));
        fechar_dialogos(*a);
    }
    definir_idioma("pt");

    // The average names both, and the line shows what its width holds.
    a->_para_media = {{"cortado.csv", cortado}, {"longo.csv", longo}, {"inteiro.csv", inteiro.string()}};
    a->disparar_grafico("_grafico_media");
    // The average is computed in the background, so the line and the notices are read only after
    // this wait; the individual charts above needed none.
    ASSERT_TRUE(va_teste::esperar_media(*a));
    fechar_dialogos(*a);
    EXPECT_TRUE(estado->completo().startsWith(QStringLiteral("cortado.csv foi cortado")));
    EXPECT_TRUE(estado->completo().contains(QStringLiteral("  ·  longo.csv não pôde ser lido: ")));

    // Files left out for more than one reason: the line and the notice give
    // every reason, each with its first file and how many more.
    const auto ruim1 = gravar("ruim1.csv", "nada de sessão\r\n");
    const auto ruim2 = gravar("ruim2.csv", "nada de sessão\r\n");
    // The two files with the same reason are kept apart on purpose. Grouping must gather them by
    // reason and not by neighbourhood: ruim1.csv "e mais 1" stands for two files, and longo.csv
    // brings the total to three.
    a->_para_media = {
        {"ruim1.csv", ruim1}, {"longo.csv", longo}, {"inteiro.csv", inteiro.string()}, {"ruim2.csv", ruim2}};
    a->disparar_grafico("_grafico_media");
    ASSERT_TRUE(va_teste::esperar_media(*a));
    const QString sem_tabela = texto_motivo(analisador::core::MotivoRecusa::sem_tabela);
    const QString tempo_longo = texto_motivo(analisador::core::MotivoRecusa::tempo_longo);
    EXPECT_EQ(estado->completo(), QStringLiteral("3 arquivos ficaram fora do gráfico: ruim1.csv e mais 1: ") +
                                      sem_tabela + QStringLiteral("; longo.csv: ") + tempo_longo)
        << estado->completo().toStdString();
    ASSERT_EQ(dialogos(*a).size(), 1u);
    // The notice gives the same groups in the same order as the status line, but one on each line
    // instead of joined by semicolons.
    EXPECT_TRUE(dialogos(*a)[0].texto.endsWith(QStringLiteral("ficaram fora do gráfico:\nruim1.csv e mais 1: ") +
                                               sem_tabela + QStringLiteral("\nlongo.csv: ") + tempo_longo))
        << dialogos(*a)[0].texto.toStdString();
    fechar_dialogos(*a);
    a->_para_media = {{"cortado.csv", cortado}, {"longo.csv", longo}, {"inteiro.csv", inteiro.string()}};
    a->disparar_grafico("_grafico_media");
    ASSERT_TRUE(va_teste::esperar_media(*a));
    fechar_dialogos(*a);
    // Here the displayed text is measured, not the complete one. Every line must fit the width,
    // and the number of lines times the line spacing must fit the height, so nothing is cut off at
    // the edges.
    const QStringList linhas = estado->text().split(QLatin1Char('\n'));
    for (const QString& l : linhas)
        EXPECT_LE(estado->fontMetrics().horizontalAdvance(l), estado->contentsRect().width()) << l.toStdString();
    EXPECT_LE(static_cast<int>(linhas.size()) * estado->fontMetrics().lineSpacing(), estado->contentsRect().height());
}

TEST_F(Janela, CadaBotaoDesenhaIndividualEMediaSemErro)
{
    va_teste::sessao(pasta, "a.csv", "Ana");
    va_teste::sessao(pasta, "b.csv", "Bia", true);
    va_teste::sessao(pasta, "c.csv", "Caio");
    auto a = nova_janela();
    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    a->_carregar_pasta(pasta.string());
    ASSERT_TRUE(va_teste::esperar_carga(*a));
    // Adding to the average acts on the current selection, so each file has to be selected first.
    for (const auto& e : a->_disponiveis) {
        a->_selecionar(e.caminho);
        a->_adicionar_a_media();
    }
    ASSERT_FALSE(a->_disponiveis.empty());
    a->_selecionar(a->_disponiveis[0].caminho);
    // Goes through the window's own button tables, so a button added to either one is tested
    // without a change here. Each is pressed under both frequency modes.
    for (const auto* tabela : {&App::BOTOES_INDIVIDUAL(), &App::BOTOES_MEDIA()}) {
        for (const auto& b : *tabela) {
            for (const char* modo : {"acumulada", "absoluta"}) {
                ASSERT_TRUE(vt_teste::premir(a.get(), (std::string("radio_") + modo).c_str()));
                // The handler's name in the table is also the name by which the button is found
                // and pressed.
                ASSERT_TRUE(vt_teste::premir(a.get(), b.manipulador));
                // Waits after individual buttons as well, which lets one loop serve both tables.
                ASSERT_TRUE(va_teste::esperar_media(*a)) << b.manipulador;
                for (const auto& d : dialogos(*a))
                    EXPECT_NE(d.tipo, QStringLiteral("erro")) << b.manipulador << ": " << d.texto.toStdString();
                fechar_dialogos(*a);
                ASSERT_TRUE(a->_ultimo_grafico.has_value()) << b.manipulador;
                EXPECT_EQ(a->_ultimo_grafico->kwargs.perfil.has_value(), b.com_perfil) << b.manipulador;
                // The stored mode must equal the chosen one exactly when the button takes a mode.
                // For the others it must equal neither, since both modes are tried in turn.
                EXPECT_EQ(a->_ultimo_grafico->kwargs.modo == std::optional<std::string>(modo), b.com_modo)
                    << b.manipulador;
                EXPECT_GE(a->_fig->axisRectCount(), 1) << b.manipulador;
            }
        }
    }
    // The margins dialog reads what the last chart's builder chose.
    const Margens m = a->_toolbar->ler_margens();
    EXPECT_LT(m.left, m.right);
    EXPECT_LT(m.bottom, m.top);
}

}  // namespace

namespace {

TEST_F(Janela, ZoomPorRetanguloEntraNoHistorico)
{
    auto a = nova_janela();
    a->show();
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    a->_toolbar->zoom();
    const QRect r = a->_fig->axisRect()->rect();
    // The rectangle goes from a quarter to half of the plot area, on both axes. On an x range of 4
    // that selects about 1 unit, well under the limit of 2 checked below, which leaves room for
    // pixel rounding.
    const QPoint de = r.topLeft() + QPoint(r.width() / 4, r.height() / 4);
    const QPoint ate = r.topLeft() + QPoint(r.width() / 2, r.height() / 2);
    QTest::mousePress(a->_fig, Qt::LeftButton, {}, de);
    QTest::mouseMove(a->_fig, ate);
    QTest::mouseRelease(a->_fig, Qt::LeftButton, {}, ate);
    QCoreApplication::processEvents();
    // As with panning, the first gesture on a new chart stores two views: the home view and the
    // zoomed one.
    EXPECT_EQ(a->_toolbar->tamanho_historico(), 2);
    EXPECT_LT(a->_fig->xAxis->range().size(), 4.0 * 0.5);
    a->_toolbar->home();
    EXPECT_DOUBLE_EQ(a->_fig->xAxis->range().size(), 4.0);
}

// A body of exactly 300 * 1024 = 307200 bytes beginning with "MZ", the mark of a Windows
// executable. Its size is later compared with that of the saved file.
const std::string INSTALADOR_GUI = [] {
    std::string s = "MZ";
    s.resize(300 * 1024, 'c');
    return s;
}();

// Adds the configuration route to a running test server and returns settings pointing at it. The
// server must outlive every request made with them.
ConfigBackend backend_local(va_teste::ServidorTls& s, const std::string& rota_instalador)
{
    const std::string url = s.url(rota_instalador);
    // The address is captured by value because the handler runs on the server's threads after this
    // function has returned. The reply is a list with one row, whose version 99.0 is above the one
    // the test gives the window.
    s.servidor.Get("/rest/v1/config_sistema", [url](const httplib::Request&, httplib::Response& r) {
        r.set_content(R"([{"analisador_url_download":")" + url +
                          R"(","analisador_url_fallback":null,"analisador_versao":"99.0"}])",
                      "application/json");
    });
    ConfigBackend c;
    c.url_config =
        s.url("/rest/v1/config_sistema?select=analisador_url_download,analisador_url_fallback,analisador_versao");
    c.chave = "chave";
    // Naming the test's own certificate as the authority lets the client verify this server, which
    // no system store would recognise.
    c.ca_arquivo = va_teste::certificado_teste().cert.string();
    return c;
}

TEST_F(Janela, VerificacaoMostraBannerEDownloadSalvaNaPastaPadrao)
{
    va_teste::ServidorTls s;
    s.servidor.Get("/instalador.exe", [](const httplib::Request&, httplib::Response& r) {
        r.set_content(INSTALADOR_GUI, "application/octet-stream");
    });
    auto a = nova_janela(pasta.string());
    a->config_backend = backend_local(s, "/instalador.exe");
    // Set before the check runs, since the banner depends on comparing it with the 99.0 offered by
    // the server.
    a->VERSION = "2.1.4";

    a->_checar_update_bg();
    ASSERT_TRUE(
        vt_teste::esperar_ate([&] { return a->_banner_update->isVisibleTo(a.get()); }, std::chrono::seconds(20)));
    EXPECT_EQ(a->_lbl_banner_update->text(),
              QStringLiteral("⬆  Nova versão v99.0 disponível — clique aqui para baixar"));

    ASSERT_TRUE(vt_teste::mostrar(a.get()));
    ASSERT_TRUE(vt_teste::premir(a.get(), "btn_download"));
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !a->_baixando; }, std::chrono::seconds(20)));
    // The file takes the program's fixed name in the window's default folder, whatever the last
    // part of the download address is.
    const auto destino = pasta / NOME_INSTALADOR;
    EXPECT_TRUE(std::filesystem::exists(destino));
    EXPECT_EQ(std::filesystem::file_size(destino), INSTALADOR_GUI.size());
    EXPECT_EQ(a->_lbl_download_prog->text(),
              QStringLiteral("✓  Salvo em: ") + QString::fromStdString(destino.string()));
    EXPECT_EQ(a->_btn_download->text(), QStringLiteral("⬇  Baixar Analisador Veltramond"));
    // The notice has its own wait because it may open a little after the running flag is cleared.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return !dialogos(*a).empty(); }, std::chrono::seconds(5)));
    EXPECT_EQ(dialogos(*a)[0].texto,
              texto_de(QStringLiteral("info"), QStringLiteral("Instalador salvo em:\n") +
                                                   QString::fromStdString(destino.string()) +
                                                   QStringLiteral("\n\nExecute o arquivo para instalar.")));
}

// Holds the server's answer back until the window is destroyed, so the worker is certain to finish
// without it. The order is: request seen, window gone, answer released, file saved.
TEST_F(Janela, FecharAJanelaDuranteODownloadNaoQuebraNada)
{
    va_teste::ServidorTls s;
    std::mutex m;
    std::condition_variable cv;
    // Both flags are shared between the server's thread and the test, and are read and written
    // only with the mutex held.
    bool liberado = false, pedido = false;
    s.servidor.Get("/lento.exe", [&](const httplib::Request&, httplib::Response& r) {
        std::unique_lock l(m);
        pedido = true;
        cv.notify_all();
        // Waiting releases the mutex, which lets the test see that the request has arrived. The
        // time limit keeps a failed test from blocking the server's thread for ever.
        cv.wait_for(l, std::chrono::seconds(30), [&] { return liberado; });
        r.set_content(INSTALADOR_GUI, "application/octet-stream");
    });
    auto a = nova_janela(pasta.string());
    a->config_backend = backend_local(s, "/lento.exe");
    a->_iniciar_download_instalador();
    bool chegou;
    {
        std::unique_lock l(m);
        // The predicate is checked before sleeping, so a request that arrived before this line is
        // not missed.
        chegou = cv.wait_for(l, std::chrono::seconds(30), [&] { return pedido; });
    }
    a.reset();  // the window goes while the worker waits for data
    {
        std::lock_guard l(m);
        // The flag is changed under the mutex and the notification follows, so the handler cannot
        // check the old value and then sleep through the wake-up.
        liberado = true;
    }
    cv.notify_all();
    // Checked only after the handler has been released. Failing earlier would end the test with
    // the server's thread still waiting.
    ASSERT_TRUE(chegou) << "the download never asked for the file";
    // The worker finishes and posts to a window that is gone.
    ASSERT_TRUE(vt_teste::esperar_ate([&] { return std::filesystem::exists(pasta / NOME_INSTALADOR); },
                                      std::chrono::seconds(20)));
    // Runs the events still pending, so that anything the worker posted for the destroyed window
    // is handled inside this test. Getting past it without a crash is the result being tested.
    QTest::qWait(0);
    SUCCEED();
}

}  // namespace

namespace {

TEST_F(Janela, SalvarDaToolbarGravaAFiguraInteiraSemMensagem)
{
    auto a = nova_janela();
    a->show();
    a->_fig->setFixedSize(800, 450);
    std::vector<ChamadaFalsa> chamadas;
    const auto dados = analisador::core::parse_csv(va_teste::sessao(pasta, "ok.csv", "Ana"));
    a->_plotar(construtor_falso(&chamadas), *dados, {});
    const auto arquivo = vt_teste::nova_pasta("tb") / "t.png";
    // The toolbar has its own hook for the name, separate from the one used by the window's save
    // action, and its button takes a different path from that action.
    a->_toolbar->pedir_nome_salvar = [&] { return QString::fromStdString(arquivo.string()); };
    a->_toolbar->botao(QStringLiteral("save_figure"))->click();
    const QImage img(QString::fromStdString(arquivo.string()));
    // The window's own export of the same figure may reach 1200 pixels in width; this one keeps
    // the on-screen size of 800 by 450.
    EXPECT_EQ(img.size(), QSize(800, 450));  // the figure's own size, not cropped
    EXPECT_TRUE(dialogos(*a).empty());
}

}  // namespace
