// The boxes of the main window as the window system meets them: each a
// dialog of the window that opened it (transient for it, modal to it only,
// centred on it, never kept on top), the keyboard back on the window or the
// box below when one closes, the keyboard handed back to the box when its
// blocked window becomes active, and the desktop's shortcut keys never
// typing into a field or a list; no key answers a question.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include "base/cores.h"
#include "suporte/espera.h"
#include "telas/comum/estilo.h"
#include "telas/comum/estilo_cores.h"
#include "telas/comum/foco_de_volta.h"
#include "telas/comum/pergunta.h"
#include "telas/encerramento/dialogo_fim.h"
#include "telas/janela/caixas_da_janela.h"

using veltramond::telas::janela::CaixasDaJanela;
using vt_teste::esperar_ate;

namespace {

const bool g_offscreen_caixas = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

// A main window with the program's watch over its boxes, shown.
class Caixas : public ::testing::Test {
protected:
    void SetUp() override
    {
        principal_ = std::make_unique<QWidget>();
        principal_->setObjectName(QStringLiteral("principal"));
        principal_->setGeometry(100, 80, 1200, 700);
        new CaixasDaJanela(principal_.get());
        veltramond::telas::comum::foco_de_volta::instalar(principal_.get());
        auto* v = new QVBoxLayout(principal_.get());
        campo_ = new QLineEdit(principal_.get());
        campo_->setObjectName(QStringLiteral("campo"));
        v->addWidget(campo_);
        principal_->show();
        principal_->activateWindow();
        ASSERT_TRUE(esperar_ate("the main window is active", [&] { return principal_->isActiveWindow(); }));
    }

    // A box as the screens build one: `dono` its parent (none: no owner),
    // modal to the whole program or to its window, kept on top or not.
    QDialog* caixa(QWidget* dono, Qt::WindowModality modalidade, bool no_topo, QSize tamanho = QSize(380, 160))
    {
        auto* d = new QDialog(dono, no_topo ? Qt::Dialog | Qt::WindowStaysOnTopHint : Qt::Dialog);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setFixedSize(tamanho);
        d->move(0, 0);  // a box placed on the screen, not on its window
        d->setWindowModality(modalidade);
        auto* v = new QVBoxLayout(d);
        auto* b = new QPushButton(QStringLiteral("ok"), d);
        b->setObjectName(QStringLiteral("btn_ok"));
        QObject::connect(b, &QPushButton::clicked, d, &QDialog::close);
        auto* e = new QLineEdit(d);
        e->setObjectName(QStringLiteral("campo_caixa"));
        v->addWidget(e);
        v->addWidget(b);
        caixas_.push_back(d);
        return d;
    }

    void TearDown() override
    {
        for (const auto& c : caixas_) delete c.data();
        principal_.reset();
    }

    std::unique_ptr<QWidget> principal_;
    QLineEdit* campo_ = nullptr;
    std::vector<QPointer<QDialog>> caixas_;
};

struct CasoCaixa {
    const char* nome;
    int dono;  // 0: no owner, 1: the main window, 2: another box open on it
    Qt::WindowModality modalidade;
    bool no_topo;
};

class CaixaDaJanela : public Caixas, public ::testing::WithParamInterface<CasoCaixa> {};

}  // namespace

TEST_P(CaixaDaJanela, MostradaComoDialogoDaJanelaCentradoNelaSemFicarNoTopo)
{
    const CasoCaixa c = GetParam();
    QWidget* dono = principal_.get();
    if (c.dono == 2) {
        QDialog* baixo = caixa(principal_.get(), Qt::WindowModal, false, QSize(700, 400));
        baixo->show();
        ASSERT_TRUE(esperar_ate([&] { return baixo->isActiveWindow(); }));
        dono = baixo;
    }
    QDialog* d = caixa(c.dono == 0 ? nullptr : dono, c.modalidade, c.no_topo);
    d->show();
    ASSERT_TRUE(esperar_ate("the box is up", [&] { return d->isVisible() && d->windowHandle() != nullptr; }));
    QWindow* wh = d->windowHandle();
    // With no owner, the box open below (the second case) or the main window.
    QWidget* esperado = c.dono == 0 ? principal_.get() : dono;
    EXPECT_EQ(wh->transientParent(), esperado->windowHandle()) << "not a dialog of its window";
    EXPECT_EQ(d->windowModality(), Qt::WindowModal);
    EXPECT_EQ(wh->modality(), Qt::WindowModal) << "the window system was told another modality";
    EXPECT_FALSE(wh->flags().testFlag(Qt::WindowStaysOnTopHint)) << "kept above other programs' windows";
    // It can be closed, but not minimized away from its blocked window,
    // nor maximized at a fixed size.
    // (Without its own choice of buttons, the window manager gives a
    // dialog every button.)
    EXPECT_TRUE(wh->flags().testFlag(Qt::CustomizeWindowHint)) << "the window manager chooses the box's buttons";
    EXPECT_TRUE(wh->flags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(wh->flags().testFlag(Qt::WindowMinimizeButtonHint)) << "the box can be minimized";
    EXPECT_FALSE(wh->flags().testFlag(Qt::WindowMaximizeButtonHint)) << "a box of a fixed size can be maximized";
    // Here the window manager draws the title bar.
    EXPECT_FALSE(wh->flags().testFlag(Qt::FramelessWindowHint));
    const QPoint centro = esperado->frameGeometry().center();
    EXPECT_LE((d->frameGeometry().center() - centro).manhattanLength(), 2)
        << "box at " << d->x() << "," << d->y() << ", its window's centre at " << centro.x() << "," << centro.y();
    // Modal to its window: typed keys go to the box, not to the window below.
    ASSERT_TRUE(esperar_ate("the box has the keyboard", [&] { return d->isActiveWindow(); }));
    auto* e = d->findChild<QLineEdit*>(QStringLiteral("campo_caixa"));
    ASSERT_NE(e, nullptr);
    e->setFocus();
    // Typed where the keyboard is; with no control holding it the keys
    // would go nowhere (and the test tool would end the whole program).
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "no control has the keyboard";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc"));
    EXPECT_EQ(e->text(), QStringLiteral("abc"));
    EXPECT_TRUE(campo_->text().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Casos, CaixaDaJanela,
                         ::testing::Values(CasoCaixa{"SemDonoModalAoProgramaNoTopo", 0, Qt::ApplicationModal, true},
                                           CasoCaixa{"DaJanelaModalAoPrograma", 1, Qt::ApplicationModal, false},
                                           CasoCaixa{"DaJanelaNoTopo", 1, Qt::WindowModal, true},
                                           CasoCaixa{"SemDonoSobreOutraCaixa", 0, Qt::ApplicationModal, false},
                                           CasoCaixa{"DaCaixaAbaixoModalAoPrograma", 2, Qt::ApplicationModal, true}),
                         [](const auto& info) { return std::string(info.param.nome); });

// Where the toolkit draws the title bar itself (Wayland), with a minimize
// button whatever the flags say, a box answered by its own buttons has no
// title bar, the toolkit's own boxes (a message box, the file chooser)
// included, and is drawn with an edge of the border colour all round (no
// title bar and, there, no shadow outlines it); one with no button of its own
// keeps its title bar. Where the window manager draws the frame (X11) every
// box keeps it and nothing is drawn over its rim.
TEST_F(Caixas, SemBarraDoToolkitQuandoACaixaTemBotoesPropriosEComBordaPropria)
{
    struct Volta {
        ~Volta() { CaixasDaJanela::_barra_desenhada_pelo_toolkit_para_testes.reset(); }
    } volta;
    const QColor cor_da_borda = veltramond::base::cores::qcor(veltramond::telas::comum::estilo::cor::borda);
    for (const bool toolkit_desenha : {true, false}) {
        SCOPED_TRACE(toolkit_desenha ? "title bar drawn by the toolkit" : "frame drawn by the window manager");
        CaixasDaJanela::_barra_desenhada_pelo_toolkit_para_testes = toolkit_desenha;
        QDialog* com_botoes = caixa(principal_.get(), Qt::WindowModal, false);
        auto* sem_botoes = new QDialog(principal_.get());
        sem_botoes->setAttribute(Qt::WA_DeleteOnClose);
        sem_botoes->resize(300, 200);
        caixas_.push_back(sem_botoes);
        auto* do_toolkit = new QMessageBox(QMessageBox::Information, QStringLiteral("t"), QStringLiteral("m"),
                                           QMessageBox::Ok, principal_.get());
        do_toolkit->setAttribute(Qt::WA_DeleteOnClose);
        auto* seletor = new QFileDialog(principal_.get());
        seletor->setOption(QFileDialog::DontUseNativeDialog);
        seletor->setAttribute(Qt::WA_DeleteOnClose);
        for (const auto& [d, sem_barra_no_wayland] : std::vector<std::pair<QDialog*, bool>>{
                 {com_botoes, true}, {sem_botoes, false}, {do_toolkit, true}, {seletor, true}}) {
            const bool sem_barra = toolkit_desenha && sem_barra_no_wayland;
            const std::string nome = d->metaObject()->className();
            d->show();
            ASSERT_TRUE(esperar_ate("the box is up", [&] { return d->isVisible() && d->windowHandle() != nullptr; }));
            EXPECT_EQ(d->windowHandle()->flags().testFlag(Qt::FramelessWindowHint), sem_barra)
                << nome << (sem_barra ? ": the toolkit's title bar stayed" : ": lost its title bar");
            // The edge as the box is drawn, also after it grows (a form
            // opened inside it).
            for (const int mais : {0, 120}) {
                if (mais > 0) {
                    const int alvo = d->height() + mais;
                    d->setFixedSize(d->width(), alvo);
                    ASSERT_TRUE(esperar_ate("the box grown", [&] {
                        const auto* b = d->findChild<QWidget*>(QLatin1String(CaixasDaJanela::nome_da_borda));
                        return d->height() == alvo && (b == nullptr || b->geometry() == d->rect());
                    }));
                }
                const QImage imagem = d->grab().toImage();
                const int w = imagem.width(), h = imagem.height();
                const QPoint bordas[] = {{0, h / 2},     {w - 1, h / 2}, {w / 2, 0},
                                         {w / 2, h - 1}, {0, 0},         {w - 1, h - 1}};
                for (const QPoint& p : bordas)
                    EXPECT_EQ(imagem.pixelColor(p) == cor_da_borda, sem_barra)
                        << nome << " +" << mais << " at " << p.x() << "," << p.y() << ": "
                        << imagem.pixelColor(p).name().toStdString();
            }
            d->close();
        }
    }
}

// Closing a box gives the keyboard to the box below it, then to the window,
// whose field takes typed keys again; a click on the window while a box is
// open (the window manager makes the blocked window the active one) hands
// the keyboard straight back to the box.
TEST_F(Caixas, TecladoVoltaAoFecharEACaixaORetomaDaJanelaBloqueada)
{
    campo_->setFocus();
    QDialog* baixo = caixa(principal_.get(), Qt::ApplicationModal, true, QSize(700, 400));
    baixo->show();
    ASSERT_TRUE(esperar_ate([&] { return baixo->isActiveWindow(); }));
    QDialog* cima = caixa(baixo, Qt::ApplicationModal, true);
    cima->show();
    ASSERT_TRUE(esperar_ate([&] { return cima->isActiveWindow(); }));

    for (QWidget* bloqueada : {static_cast<QWidget*>(principal_.get()), static_cast<QWidget*>(baixo)}) {
        bloqueada->activateWindow();
        EXPECT_TRUE(esperar_ate("the keyboard back on the box above", [&] { return cima->isActiveWindow(); }))
            << bloqueada->objectName().toStdString() << " kept the keyboard while blocked";
    }

    QPointer<QDialog> c(cima);
    QTest::mouseClick(cima->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
    ASSERT_TRUE(esperar_ate([&] { return c.isNull(); }));
    EXPECT_TRUE(esperar_ate("the keyboard on the box below", [&] { return baixo->isActiveWindow(); }));
    QPointer<QDialog> b(baixo);
    QTest::mouseClick(baixo->findChild<QPushButton*>(QStringLiteral("btn_ok")), Qt::LeftButton);
    ASSERT_TRUE(esperar_ate([&] { return b.isNull(); }));
    EXPECT_TRUE(esperar_ate("the keyboard on the window", [&] { return principal_->isActiveWindow(); }));
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "no control has the keyboard";
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("xy"));
    EXPECT_EQ(campo_->text(), QStringLiteral("xy"));
}

// What the desktop's shortcuts send, where the desktop does not take them
// itself (or while it is being told): nothing reaches a field or a list as
// typing. What types still types, AltGr (Control with Alt) included.
TEST_F(Caixas, AtalhosDaAreaDeTrabalhoNaoDigitamNumCampoNemNumaLista)
{
    auto* lista = new QListWidget(principal_.get());
    lista->addItems({QStringLiteral("FI"), QStringLiteral("DRL"), QStringLiteral("RI")});
    principal_->layout()->addWidget(lista);
    lista->show();
    struct Tecla {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
        const char* texto;  // what typing it gives, when it types
    };
    const std::vector<Tecla> atalhos{
        {Qt::Key_D, Qt::MetaModifier, nullptr},
        {Qt::Key_Space, Qt::AltModifier, nullptr},
        {Qt::Key_E, Qt::MetaModifier, nullptr},
        {Qt::Key_R, Qt::MetaModifier, nullptr},
        {Qt::Key_D, Qt::AltModifier, nullptr},
        {Qt::Key_Backspace, Qt::MetaModifier, nullptr},
        {Qt::Key_D, Qt::MetaModifier | Qt::ShiftModifier, nullptr},
        {Qt::Key_D, Qt::NoModifier, "d"},
        {Qt::Key_D, Qt::ControlModifier | Qt::AltModifier, "d"},
    };
    for (const Tecla& t : atalhos) {
        const std::string qual = QKeySequence(t.tecla | t.mods).toString().toStdString();
        campo_->setText(QStringLiteral("nome"));
        campo_->setFocus();
        ASSERT_TRUE(esperar_ate([&] { return campo_->hasFocus(); }));
        QTest::keyClick(campo_, t.tecla, t.mods);
        EXPECT_EQ(campo_->text().toStdString(), std::string("nome") + (t.texto ? t.texto : "")) << qual;

        lista->setCurrentRow(0);
        lista->setFocus();
        ASSERT_TRUE(esperar_ate([&] { return lista->hasFocus(); }));
        QTest::keyClick(lista, t.tecla, t.mods);
        // (a plain letter is the list's search by first letter: DRL)
        if (t.texto == nullptr || t.mods == Qt::NoModifier) {
            EXPECT_EQ(lista->currentItem()->text().toStdString(), t.texto == nullptr ? "FI" : "DRL") << qual;
        }
    }
}

namespace {

// A box of each kind the screens build, with its buttons by name and a
// count of the presses of each.
struct Botoes {
    std::vector<QPushButton*> lista;
    std::map<QString, int> premidos;
};

Botoes contar(QDialog* d)
{
    Botoes b;
    for (QPushButton* p : d->findChildren<QPushButton*>()) {
        b.lista.push_back(p);
        b.premidos[p->objectName()] = 0;
    }
    return b;
}

QPushButton* botao(QDialog* d, const char* nome, const QString& texto)
{
    auto* b = new QPushButton(texto, d);
    b->setObjectName(QString::fromLatin1(nome));
    d->layout()->addWidget(b);
    return b;
}

// A question as the quit question and the results-folder question are
// built (the program's own dialog), or as the editor's is (the toolkit's
// plain dialog): two buttons, neither answered by a key.
QDialog* pergunta_de(QDialog* d)
{
    new QVBoxLayout(d);
    botao(d, "btn_sim", QStringLiteral("Sim"));
    botao(d, "btn_nao", QStringLiteral("Não"));
    d->setWindowModality(Qt::WindowModal);
    return d;
}

// The session's Escape question, as the session builds it.
QDialog* pergunta_do_fim(QWidget* dono)
{
    namespace pg = veltramond::telas::comum::pergunta;
    auto* d = new veltramond::telas::encerramento::DialogoFim(dono);
    pg::Pergunta p{.nome = QStringLiteral("dlg_esc"),
                   .largura = 480,
                   .altura = 220,
                   .sw = 1920,
                   .sh = 1080,
                   .margens = QMargins(0, 24, 0, 0),
                   .titulo = {.chave = "execucao.confirmar_encerrar", .fonte = 20, .negrito = true},
                   .linha = {.chave = "execucao.progresso_salvo", .fonte = 14, .cor = "gray55"},
                   .entre = 8,
                   .folga = 20,
                   .folga_baixo = 20,
                   .fonte_botao = 14,
                   .altura_botao = 44,
                   .nao = {"execucao.continuar_exp", 210, "#2E7D32", "#1B5E20"},
                   .sim = {"execucao.encerrar_btn", 160, "#B71C1C", "#7F0000"}};
    pg::mostrar(d, p, [](bool) {});
    return d;
}

// A notice: one button that only puts it away.
QDialog* aviso_de(QWidget* dono)
{
    auto* d = new veltramond::telas::comum::estilo::Dialogo(dono);
    d->setAttribute(Qt::WA_DeleteOnClose, false);
    new QVBoxLayout(d);
    QObject::connect(botao(d, "btn_ok", QStringLiteral("OK")), &QPushButton::clicked, d, &QDialog::close);
    d->setWindowModality(Qt::WindowModal);
    return d;
}

}  // namespace

// No key answers a question: Space, Return, keypad Enter, Escape, Select or
// Alt+Space, whichever of its buttons has the keyboard (as Tab gives it) or
// with the box itself holding it; only a click does. The same for a
// notice's one button.
TEST_F(Caixas, NenhumaTeclaPremeOBotaoDeUmaCaixa)
{
    struct Tipo {
        const char* nome;
        std::function<QDialog*(QWidget*)> abrir;
        bool escape_poe_de_lado = false;  // the toolkit's plain dialog: Escape is its close box
    };
    const std::vector<Tipo> tipos{
        {"a question of the program's own dialog",
         [](QWidget* p) {
             auto* d = new veltramond::telas::comum::estilo::Dialogo(p);
             d->setAttribute(Qt::WA_DeleteOnClose, false);
             return pergunta_de(d);
         }},
        {"a question of the toolkit's plain dialog", [](QWidget* p) { return pergunta_de(new QDialog(p)); }, true},
        {"the session's Escape question", [](QWidget* p) { return pergunta_do_fim(p); }},
        {"a notice with one button", [](QWidget* p) { return aviso_de(p); }},
    };
    struct Tecla {
        Qt::Key tecla;
        Qt::KeyboardModifiers mods;
    };
    const std::vector<Tecla> teclas{
        {Qt::Key_Space, Qt::NoModifier},  {Qt::Key_Select, Qt::NoModifier}, {Qt::Key_Space, Qt::AltModifier},
        {Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const Tipo& tipo : tipos) {
        for (const Tecla& t : teclas) {
            // A fresh box for each key: a key that closed one must not hide the next key's fault.
            QDialog* d = tipo.abrir(principal_.get());
            caixas_.push_back(d);
            Botoes b = contar(d);
            ASSERT_FALSE(b.lista.empty());
            for (QPushButton* p : b.lista)
                QObject::connect(p, &QPushButton::clicked, d, [&b, p] { ++b.premidos[p->objectName()]; });
            if (!d->isVisible()) d->show();
            ASSERT_TRUE(esperar_ate("the box has the keyboard", [&] { return d->isActiveWindow(); })) << tipo.nome;
            std::vector<QWidget*> alvos(b.lista.begin(), b.lista.end());
            alvos.push_back(d);
            for (QWidget* alvo : alvos) {
                const std::string qual = std::string(tipo.nome) + ", " +
                                         QKeySequence(t.tecla | t.mods).toString().toStdString() +
                                         " with the keyboard on " + alvo->objectName().toStdString();
                alvo->setFocus(alvo == d ? Qt::OtherFocusReason : Qt::TabFocusReason);
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, t.tecla, t.mods);
                int premidos = 0;
                for (const auto& [nome, n] : b.premidos) premidos += n;
                EXPECT_EQ(premidos, 0) << qual;
                if (tipo.escape_poe_de_lado && t.tecla == Qt::Key_Escape) {
                    EXPECT_FALSE(d->isVisible()) << qual;
                    break;
                }
                EXPECT_TRUE(d->isVisible()) << qual << " closed the box";
            }
            // A click still answers.
            if (d->isVisible()) {
                QTest::mouseClick(b.lista.front(), Qt::LeftButton);
                EXPECT_EQ(b.premidos[b.lista.front()->objectName()], 1) << tipo.nome << ": a click did not press";
            }
            d->hide();
            delete d;
            QApplication::processEvents();
        }
    }
}

// A box of a fixed size that grows or shrinks while shown (a form opened
// inside it) is centred on its window again; a box the person can resize is
// left where it is when its size changes (a move would fight the edge they drag).
TEST_F(Caixas, CaixaQueCresceFicaCentradaNaJanela)
{
    const QPoint centro = principal_->frameGeometry().center();
    QDialog* d = caixa(principal_.get(), Qt::WindowModal, false, QSize(500, 240));
    d->show();
    ASSERT_TRUE(esperar_ate([&] { return d->isActiveWindow(); }));
    const auto centrada = [&] { return (d->frameGeometry().center() - centro).manhattanLength() <= 2; };
    ASSERT_TRUE(centrada());
    for (const int altura : {400, 240, 560}) {
        d->setFixedSize(500, altura);
        EXPECT_TRUE(esperar_ate("centred again", centrada))
            << "at " << altura << " px: the box's centre at " << d->frameGeometry().center().y() << ", its window's at "
            << centro.y();
    }

    auto* livre = new QDialog(principal_.get());
    caixas_.push_back(livre);
    livre->resize(400, 200);
    livre->show();
    ASSERT_TRUE(esperar_ate([&] { return livre->isVisible() && livre->windowHandle() != nullptr; }));
    const QPoint onde = livre->pos();
    livre->resize(600, 400);
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(livre->pos(), onde) << "a box the person can resize moved when its size changed";
}
