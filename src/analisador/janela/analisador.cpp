// Frame of the window: start-up size and timers, layout, wordmark, message
// dialog, colour profile, footers, update banner and installer download.
#include "janela/analisador.h"

#include "janela/caixas.h"
#include "janela/captura.h"
#include "janela/dialogo_arquivos.h"
#include "janela/estilo.h"
#include "janela/fontes.h"
#include "janela/registro.h"
#include "janela/texto_qt.h"
#include "janela/toolbar_pt.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <thread>

namespace analisador::janela {

using namespace janela;

namespace {

// C++ division rounds toward zero, while this rounds down, so that a negative remainder of space
// still centres to the same side. With b = 2, a = 5 gives 2 and a = -5 gives -((5 + 1) / 2) = -3,
// where plain division gives -2. The divisor must be positive.
int div_piso(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The interface thread runs `f` later, unless the window has gone by then.
void no_thread_da_janela(const QPointer<App>& janela, std::function<void(App&)> f)
{
    // Worker threads reach the widgets through here. The call is queued on the thread of the
    // application object, and the pointer is tested there, when `f` is about to run, not when it
    // is posted. The window may thus go between the two, and `f` is then dropped.
    QMetaObject::invokeMethod(
        qApp,
        [janela, f = std::move(f)] {
            if (janela) f(*janela);
        },
        Qt::QueuedConnection);
}

}  // namespace

// Pairs of key and label. The key is what the program stores and passes on, the label is what the
// combo box shows. The position in this list is also the index in the combo box, and each label
// must stay unique because perfil_por_rotulo goes back from label to key. The list is built on the
// first call and the reference stays valid afterwards.
const std::vector<std::pair<std::string, std::string>>& _ROTULOS_PERFIL()
{
    static const std::vector<std::pair<std::string, std::string>> t{
        {"padrao", "Padrão (Sem filtro)"},
        {"deuteranopia", "Deuteranopia (Deficiência de verde)"},
        {"protanopia", "Protanopia (Deficiência de vermelho)"},
        {"tritanopia", "Tritanopia (Deficiência de azul)"},
        {"monocromatico", "Monocromático (Escala de cinza)"},
    };
    return t;
}

// Compares the whole label, accents included, so a label changed in one place only no longer finds
// its key. A label that is not in the list gives an empty string.
std::string perfil_por_rotulo(const std::string& rotulo)
{
    for (const auto& [chave, r] : _ROTULOS_PERFIL())
        if (r == rotulo) return chave;
    return {};
}

// The order matters: the fonts are loaded before _montar_ui asks for them by family name, and the
// two timers come last because their work touches widgets built there. Neither timer can fire
// before the event loop runs.
App::App(std::string pasta_csv_padrao, std::string perfil_padrao)
    : config_backend(config_backend_padrao()), VERSION(versao_programa()), _pasta_padrao(std::move(pasta_csv_padrao)),
      _perfil_cor(std::move(perfil_padrao))
{
    setWindowTitle(QStringLiteral("Analisador Veltramond™"));
    new Caixas(this);
    const QString dir = QCoreApplication::applicationDirPath();
    const QString icone = QDir(dir).filePath(QStringLiteral("icone-windows.ico"));
    if (QFileInfo::exists(icone)) setWindowIcon(QIcon(icone));
    carregar_fontes(dir);

    // Size and place for when the window leaves the maximized state: 90% of the screen, at most
    // 1400 x 860, centred. A 1920 x 1080 screen gives 1400 x 860 at (260, 110); one of 1366 x 768
    // gives 1229 x 691 at (68, 38), the fractions being cut off. Without a primary screen the
    // toolkit's default geometry stays.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const int sw = tela->size().width(), sh = tela->size().height();
        const int w = std::min(1400, static_cast<int>(sw * 0.9));
        const int h = std::min(860, static_cast<int>(sh * 0.9));
        setGeometry(div_piso(sw - w, 2), div_piso(sh - h, 2), w, h);
    }
    setMinimumSize(1050, 680);
    // Maximized from its first frame: the window system sizes it as it maps it.
    setWindowState(Qt::WindowMaximized);

    // The toolkit's own dialogs, not the desktop's: they speak the program's language.
    escolher_arquivos = [this] {
        // The folder only has to exist here, since nothing is written to it. exec() holds this
        // call until the user answers, while events of the window go on being handled. Cancelling
        // gives an empty list.
        QFileDialog d(this, QStringLiteral("Selecionar arquivos CSV"), pasta_dos_dialogos(false),
                      QStringLiteral("CSV (*.csv);;CSV cifrado (Mini) (*.csv.vtrm);;Todos os arquivos (*)"));
        preparar_dialogo_de_arquivos(d);
        d.setFileMode(QFileDialog::ExistingFiles);
        return d.exec() == QDialog::Accepted ? d.selectedFiles() : QStringList();
    };
    escolher_nome_salvar = [this] {
        // Asks for a writable folder, unlike the opening dialog. A name typed without an extension
        // gets "png", and cancelling gives an empty string, which the caller has to tell from a
        // file name.
        QFileDialog d(this, QStringLiteral("Salvar gráfico"), pasta_dos_dialogos(true));
        preparar_dialogo_de_arquivos(d);
        d.setAcceptMode(QFileDialog::AcceptSave);
        d.setNameFilters({QStringLiteral("PNG (*.png)"), QStringLiteral("PDF (*.pdf)"), QStringLiteral("SVG (*.svg)")});
        d.setDefaultSuffix(QStringLiteral("png"));
        return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().front() : QString();
    };

    _montar_ui();

    // The short delay lets the event loop start before the folder is loaded. An empty or missing
    // folder is skipped, but the path is kept: pasta_dos_dialogos tests it again on each call, and
    // the installer download receives it too. With `this` as the context, the timer is dropped if
    // the window goes first.
    if (!_pasta_padrao.empty() && QFileInfo(q(_pasta_padrao)).isDir())
        QTimer::singleShot(100, this, [this] { _carregar_pasta(_pasta_padrao); });
    QTimer::singleShot(3000, this, [this] { _checar_update_bg(); });
}

// Picks the starting folder of a dialog: the last one used for saving, then the default one, then
// the user's home, which is taken untested. Folders are tested on every call, as one may vanish or
// change its permissions while the program runs. If the last folder is read-only, a saving dialog
// moves on to the default folder while an opening dialog still starts in the read-only one.
QString App::pasta_dos_dialogos(bool para_gravar) const
{
    const auto serve = [para_gravar](const QString& pasta) {
        if (pasta.isEmpty()) return false;
        const QFileInfo i(pasta);
        return i.isDir() && (!para_gravar || i.isWritable());
    };
    for (const QString& pasta : {_ultima_pasta_dos_dialogos, q(_pasta_padrao)})
        if (serve(pasta)) return pasta;
    return QDir::homePath();
}

// The update check and the installer download run on detached threads and are not waited for here.
// What they post afterwards is dropped by the pointer test in no_thread_da_janela.
App::~App()
{
    // The workers report to this window: they stop before the window goes.
    _parar_carga();
    _parar_media();
}

// Builds the whole widget tree once. Each _montar_ method appends to the end of the layout it is
// given, so the order of the calls is the order on screen, from top to bottom. Widgets made
// without a parent get one when their layout joins one that already sits on a widget.
void App::_montar_ui()
{
    setStyleSheet(folha_estilo_janela());
    auto* central = novo_quadro(this, COR_FUNDO_JANELA);
    setCentralWidget(central);
    _col_central = new QVBoxLayout(central);
    _col_central->setContentsMargins(0, 0, 0, 0);
    _col_central->setSpacing(0);

    auto* corpo = new QHBoxLayout;
    corpo->setContentsMargins(0, 0, 0, 0);
    corpo->setSpacing(0);
    // The stretch of 1 gives the two panels all the height left over; the footer strips added to
    // the same column later keep their own height.
    _col_central->addLayout(corpo, 1);

    // Left panel: fixed sections, the scrolling lists, the footer block.
    auto* esquerdo = novo_quadro(central, COR_FUNDO_PAINEL);
    esquerdo->setObjectName(QStringLiteral("painel_esquerdo"));
    esquerdo->setFixedWidth(330);
    corpo->addWidget(esquerdo);
    auto* col_esq = new QVBoxLayout(esquerdo);
    col_esq->setContentsMargins(0, 0, 0, 0);
    col_esq->setSpacing(0);
    _montar_marca(col_esq);
    _montar_fonte_dados(col_esq);
    _montar_filtros(col_esq);
    _montar_modo_freq(col_esq);
    _montar_perfil_cor(col_esq);

    auto* rolagem = new QScrollArea(esquerdo);
    rolagem->setObjectName(QStringLiteral("rolagem_esquerda"));
    rolagem->verticalScrollBar()->setStyleSheet(
        QStringLiteral("QScrollBar::handle:vertical { background: %1; }").arg(hex(COR_ROLAGEM_PAINEL)));
    // The content follows the width of the viewport, which is why the horizontal bar can stay off.
    // Its height is free to exceed the viewport, and then the vertical bar appears.
    rolagem->setWidgetResizable(true);
    rolagem->setFrameShape(QFrame::NoFrame);
    rolagem->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* conteudo = new QWidget;
    conteudo->setObjectName(QStringLiteral("conteudo_rolavel"));
    conteudo->setStyleSheet(QStringLiteral("QWidget#conteudo_rolavel { background: transparent; }"));
    auto* col_rol = new QVBoxLayout(conteudo);
    col_rol->setContentsMargins(0, 0, 0, 0);
    col_rol->setSpacing(0);
    _montar_lista_disponiveis(col_rol);
    _montar_acoes_individual(col_rol);
    _montar_lista_media(col_rol);
    _montar_acoes_media(col_rol);
    // Takes up the spare height, so that the lists and their buttons stay packed at the top when
    // they do not fill the panel.
    col_rol->addStretch(1);
    // Called once the content has its layout, as QScrollArea requires. The viewport's own
    // background is then turned off to let the colour of the panel show through.
    rolagem->setWidget(conteudo);
    rolagem->viewport()->setAutoFillBackground(false);
    col_esq->addWidget(rolagem, 1);
    _montar_rodape_esq(col_esq);

    // Right panel: the chart and its toolbar strip.
    auto* direito = novo_quadro(central, COR_FUNDO_GRAFICO);
    corpo->addWidget(direito, 1);
    auto* col_dir = new QVBoxLayout(direito);
    col_dir->setContentsMargins(0, 0, 0, 0);
    col_dir->setSpacing(0);
    _canvas = new QCustomPlot(direito);
    _canvas->setObjectName(QStringLiteral("canvas"));
    _canvas->resize(800, 450);  // 8 x 4.5 inches at 100 dpi until first shown
    // Both members point to the same plot. A change made through one is seen through the other,
    // and the panel owns it, so neither is to be deleted by hand.
    _fig = _canvas;
    auto* caixa_canvas = new QHBoxLayout;
    caixa_canvas->setContentsMargins(4, 4, 4, 0);
    caixa_canvas->addWidget(_canvas);
    col_dir->addLayout(caixa_canvas, 1);

    auto* faixa = novo_quadro(direito, COR_FAIXA_GRAFICO);
    faixa->setFixedHeight(32);
    auto* caixa_faixa = new QHBoxLayout;
    caixa_faixa->setContentsMargins(4, 0, 4, 4);
    caixa_faixa->addWidget(faixa);
    col_dir->addLayout(caixa_faixa);
    auto* col_faixa = new QHBoxLayout(faixa);
    col_faixa->setContentsMargins(0, 0, 0, 0);
    _toolbar = new ToolbarPT(_canvas, faixa);
    _toolbar->setObjectName(QStringLiteral("toolbar"));
    col_faixa->addWidget(_toolbar, 1);
    _lbl_estado_grafico = new RotuloElidido(faixa);
    _lbl_estado_grafico->setObjectName(QStringLiteral("estado_grafico"));
    _lbl_estado_grafico->setFont(fonte(11));
    _lbl_estado_grafico->setStyleSheet(
        QStringLiteral("QLabel { color: %1; background: transparent; padding: 0 6px; }").arg(COR_TEXTO_ESTADO));
    _lbl_estado_grafico->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    col_faixa->addWidget(_lbl_estado_grafico, 1);
    // The toolbar reaches the window's state through these four functions, which capture `this`. A
    // folder reported through pasta_para_salvar_usada becomes the first choice of
    // pasta_dos_dialogos, and so affects the dialog for opening CSV files as well as those for
    // saving.
    _toolbar->ler_margens = [this] { return margens_da_figura(_fig); };
    _toolbar->pasta_para_salvar = [this] { return pasta_dos_dialogos(true); };
    _toolbar->pasta_para_salvar_usada = [this](const QString& pasta) { _ultima_pasta_dos_dialogos = pasta; };
    _toolbar->aplicar_margens = [this](const Margens& m) { ajustar_margens_da_figura(_fig, m); };
    _toolbar->update();

    // The bottom strip is built last here but sits under both panels.
    _montar_rodape(_col_central);
}

// The wordmark is two labels in different fonts, set side by side with no spacing so that they
// read as one word. The stretches on both sides keep the pair centred.
void App::_montar_marca(QVBoxLayout* pai)
{
    auto* caixa = new QHBoxLayout;
    caixa->setContentsMargins(12, 16, 12, 2);
    caixa->setSpacing(0);
    caixa->addStretch(1);
    const QString serif = QStringLiteral("Source Serif 4");
    auto* veltra = novo_rotulo(QStringLiteral("Veltra"), 20, COR_TEXTO_MARCA, nullptr);
    veltra->setFont(fonte(20, false, serif));
    auto* mond = novo_rotulo(QStringLiteral("mond™"), 20, COR_TEXTO_MARCA, nullptr);
    mond->setFont(fonte(20, true, serif));
    caixa->addWidget(veltra);
    caixa->addWidget(mond);
    caixa->addStretch(1);
    pai->addLayout(caixa);

    auto* regua = novo_quadro(nullptr, COR_REGUA_MARCA);
    regua->setFixedHeight(1);
    auto* caixa_regua = new QHBoxLayout;
    caixa_regua->setContentsMargins(12, 1, 12, 0);
    caixa_regua->addWidget(regua);
    pai->addLayout(caixa_regua);

    auto* sub = novo_rotulo(QStringLiteral("Analisador Veltramond"), 12, COR_SUBTITULO_MARCA, nullptr);
    sub->setFont(fonte(12, false, serif));
    sub->setAlignment(Qt::AlignHCenter);
    auto* caixa_sub = new QHBoxLayout;
    caixa_sub->setContentsMargins(12, 3, 12, 8);
    caixa_sub->addWidget(sub);
    pai->addLayout(caixa_sub);
}

// Shows a message without blocking: the method returns as soon as the dialog is on its way to the
// screen, so callers must not count on the user having read it. `tipo` chooses the icon, and a
// value other than "aviso", "erro" or "info" keeps the ℹ.
void App::_dialogo(const QString& tipo, const QString& mensagem)
{
    QString icone = QStringLiteral("ℹ");
    if (tipo == QStringLiteral("aviso"))
        icone = QStringLiteral("⚠");
    else if (tipo == QStringLiteral("erro"))
        icone = QStringLiteral("✕");
    else if (tipo == QStringLiteral("info"))
        icone = QStringLiteral("✓");

    // A dialog of the window (the window manager keeps it over the window
    // and gives it no taskbar entry of its own), on top of other windows.
    auto* d = new QDialog(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint |
                                    Qt::WindowCloseButtonHint);
    d->setObjectName(QStringLiteral("dialogo"));
    // The dialog deletes itself when closed, whether by OK or by the title bar, so no pointer to
    // it may be kept without a guard.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(QString());
    d->setProperty("tipo", tipo);
    d->setStyleSheet(QStringLiteral("QDialog#dialogo { background-color: %1; }").arg(hex(COR_FUNDO_JANELA)));
    auto* col = new QVBoxLayout(d);
    col->setContentsMargins(24, 24, 24, 20);
    col->setSpacing(8);
    auto* rotulo = novo_rotulo(icone + QStringLiteral("  ") + mensagem, 13, COR_TEXTO, d);
    rotulo->setObjectName(QStringLiteral("mensagem"));
    rotulo->setWordWrap(true);
    rotulo->setAlignment(Qt::AlignCenter);
    // 352 is the dialog's width of 400 less the two side margins of 24. The height is worked out
    // below from the same 352, so width, margins and both uses must change together.
    rotulo->setFixedWidth(352);
    col->addWidget(rotulo, 1);
    auto* ok = novo_botao(QStringLiteral("OK"), 13, 34, COR_BOTAO_MARINHO, COR_BOTAO_MARINHO_HOVER, d, true);
    ok->setObjectName(QStringLiteral("btn_ok"));
    ok->setFixedWidth(90);
    col->addWidget(ok, 0, Qt::AlignHCenter);
    // 400 x 180, taller only when the wrapped message would be cut off (the
    // reasons for sealed files run to several lines).
    const int altura = std::max(180, 24 + rotulo->heightForWidth(352) + 8 + 34 + 20);
    // The fixed parts add up to 86 (margins 24 and 20, spacing 8, button 34), so text up to 94
    // pixels high fits in the 180 and text of 200 makes the dialog 286 high. It is centred on the
    // window, and may be taller than it: a window of 680 and a dialog of 701 put the top 11 pixels
    // above the window's.
    const QRect g = geometry();
    d->setFixedSize(400, altura);
    d->move(g.x() + div_piso(g.width() - 400, 2), g.y() + div_piso(g.height() - altura, 2));
    connect(ok, &QPushButton::clicked, d, &QDialog::close);
    d->show();

    // The grab comes a moment later, once the dialog is on screen.
    QPointer<QDialog> alvo(d);
    // The timer belongs to the dialog and dies with it, so one closed and deleted within the 50 ms
    // is never activated or captured.
    QTimer::singleShot(50, d, [alvo] {
        if (!alvo) return;
        alvo->activateWindow();
        alvo->raise();
        alvo->setFocus(Qt::ActiveWindowFocusReason);
        Captura::instancia().capturar(alvo);
    });
}

void App::_montar_perfil_cor(QVBoxLayout* pai)
{
    auto* rot = novo_rotulo(QStringLiteral("Cores do gráfico:"), 12, COR_TITULO_SECAO, nullptr, true);
    auto* c1 = new QHBoxLayout;
    c1->setContentsMargins(14, 0, 14, 2);
    c1->addWidget(rot);
    pai->addLayout(c1);

    _menu_perfil = new QComboBox;
    _menu_perfil->setObjectName(QStringLiteral("menu_perfil"));
    _menu_perfil->setFont(fonte(11));
    _menu_perfil->view()->setFont(fonte(11));
    _menu_perfil->setFixedWidth(300);
    _menu_perfil->setFixedHeight(28);
    int atual = 0;
    // Finds the stored key's position, which is also its index in the combo box: "tritanopia"
    // selects index 3.
    for (size_t i = 0; i < _ROTULOS_PERFIL().size(); ++i) {
        _menu_perfil->addItem(q(_ROTULOS_PERFIL()[i].second));
        if (_ROTULOS_PERFIL()[i].first == _perfil_cor) atual = static_cast<int>(i);
    }
    _menu_perfil->setCurrentIndex(atual);  // an unknown key shows the first label
    // `activated` is emitted for a choice by the user and not for setCurrentIndex, so selecting
    // the initial entry above neither writes to the registry nor redraws. It is also emitted when
    // the user picks the entry already shown.
    connect(_menu_perfil, &QComboBox::activated, this,
            [this](int i) { _ao_trocar_perfil(_menu_perfil->itemText(i).toStdString()); });
    auto* c2 = new QHBoxLayout;
    c2->setContentsMargins(12, 0, 12, 8);
    c2->addWidget(_menu_perfil);
    c2->addStretch(1);
    pai->addLayout(c2);
}

// Turns the chosen label back into its key, stores it, and repeats the last chart with the new
// colours. Nothing is redrawn if no chart has been plotted yet or if its options carry no profile.
void App::_ao_trocar_perfil(const std::string& rotulo)
{
    _perfil_cor = perfil_por_rotulo(rotulo);
    _gravar_perfil_registry(_perfil_cor);
    if (_ultimo_grafico && _ultimo_grafico->kwargs.perfil) {
        OpcoesGrafico novas = _ultimo_grafico->kwargs;
        novas.perfil = _perfil_cor;
        // _plotar receives references into this copy, so its arguments stay intact even if it
        // replaces _ultimo_grafico while it works.
        const UltimoGrafico copia = *_ultimo_grafico;
        _plotar(copia.func, copia.args, novas);
    }
}

// What is written is the key, such as "tritanopia", and not the label shown. Renaming a key
// therefore changes what values stored earlier match.
void App::_gravar_perfil_registry(const std::string& perfil) { gravar_valor_registro("Daltonismo", perfil); }

// This block is added after the scrolling area and outside it, so its buttons stay in view however
// long the lists are. The button and the progress label kept as members are updated during a
// download by calls queued from the worker thread.
void App::_montar_rodape_esq(QVBoxLayout* pai)
{
    auto* caixa = new QVBoxLayout;
    caixa->setContentsMargins(12, 6, 12, 10);
    caixa->setSpacing(0);
    auto* salvar =
        novo_botao(QStringLiteral("Salvar gráfico…"), 12, 30, COR_BOTAO_SALVAR, COR_BOTAO_SALVAR_HOVER, nullptr);
    salvar->setObjectName(QStringLiteral("btn_salvar"));
    connect(salvar, &QPushButton::clicked, this, &App::_salvar);
    caixa->addWidget(salvar);
    caixa->addSpacing(4);
    _btn_download = novo_botao(QStringLiteral("⬇  Baixar Analisador standalone"), 12, 30, COR_BOTAO_MARINHO,
                               COR_BOTAO_MARINHO_HOVER, nullptr);
    _btn_download->setObjectName(QStringLiteral("btn_download"));
    connect(_btn_download, &QPushButton::clicked, this, &App::_iniciar_download_instalador);
    caixa->addWidget(_btn_download);
    caixa->addSpacing(2);
    _lbl_download_prog = novo_rotulo(QString(), 11, COR_TEXTO_ESTADO, nullptr);
    caixa->addWidget(_lbl_download_prog);
    pai->addLayout(caixa);

    auto* linha = novo_quadro(nullptr, COR_LINHA_DIVISORIA);
    linha->setFixedHeight(1);
    pai->addWidget(linha);
}

void App::_montar_rodape(QVBoxLayout* pai)
{
    _banner_update = novo_quadro(nullptr, COR_FAIXA_ATUALIZACAO);
    _banner_update->setObjectName(QStringLiteral("banner_update"));
    _banner_update->setFixedHeight(34);
    auto* cb = new QHBoxLayout(_banner_update);
    cb->setContentsMargins(0, 0, 0, 0);
    _lbl_banner_update = novo_rotulo(QString(), 12, COR_TEXTO_MARCA, _banner_update, true);
    _lbl_banner_update->setCursor(Qt::PointingHandCursor);
    cb->addWidget(_lbl_banner_update, 0, Qt::AlignCenter);
    // A hidden widget takes no room in the layout, so the 34 pixels of the banner open up above
    // the dividing line only when _mostrar_banner_update shows it.
    _banner_update->hide();
    pai->addWidget(_banner_update);

    auto* linha = novo_quadro(nullptr, COR_LINHA_DIVISORIA);
    linha->setFixedHeight(1);
    pai->addWidget(linha);

    auto* faixa = novo_quadro(nullptr, COR_FUNDO_PAINEL);
    auto* cf = new QHBoxLayout(faixa);
    cf->setContentsMargins(16, 6, 16, 6);
    cf->addWidget(novo_rotulo(QStringLiteral("⚠  Apenas dados locais desta máquina."), 11, COR_TEXTO_NOTA, nullptr));
    cf->addStretch(1);
    pai->addWidget(faixa);
}

// Asks for the published version on a thread of its own, so a slow network does not freeze the
// window. An empty answer, or a version not greater than the local one, ends the check without any
// message.
void App::_checar_update_bg()
{
    // The values are copied while still on the interface thread. The worker uses the copies and
    // never reads members of the window, which may be gone by the time the answer arrives.
    const ConfigBackend cfg = config_backend;
    const std::string local = VERSION;
    const QPointer<App> janela(this);
    std::thread([cfg, local, janela] {
        const TriploConfig t = buscar_urls_supabase(cfg);
        if (!t.versao.empty() && versao_maior(t.versao, local)) {
            const std::string v = t.versao;
            no_thread_da_janela(janela, [v](App& app) { app._mostrar_banner_update(v); });
        }
    }).detach();
}

void App::_mostrar_banner_update(const std::string& versao_nova)
{
    _lbl_banner_update->setText(QStringLiteral("⬆  Nova versão v") + q(versao_nova) +
                                QStringLiteral(" disponível — clique aqui para baixar"));
    // The label covers only the middle of the banner, so both need the filter for the whole strip
    // to react to a click. Installing the same filter again does not double it: Qt keeps one entry
    // per filter object.
    _banner_update->installEventFilter(this);
    _lbl_banner_update->installEventFilter(this);
    _banner_update->setCursor(Qt::PointingHandCursor);
    _banner_update->show();
}

// The event type is tested before the cast, which is valid only for mouse events. Returning true
// ends the handling of the press; otherwise one on the label could go on to the banner, its
// parent, and be handled a second time. Everything else goes to the base class.
bool App::eventFilter(QObject* alvo, QEvent* evento)
{
    if ((alvo == _banner_update || alvo == _lbl_banner_update) && evento->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(evento)->button() == Qt::LeftButton) {
        _iniciar_download_instalador();
        return true;
    }
    return QMainWindow::eventFilter(alvo, evento);
}

// Starts the download from either the button or the banner and returns at once. Disabling the
// button does not cover the banner, which stays clickable, so the flag is what turns a second
// request away. The flag is read and written here on the interface thread alone and needs no lock.
void App::_iniciar_download_instalador()
{
    // One download at a time: a second click (button or banner) while one
    // runs would write the same file.
    if (_baixando) return;
    _baixando = true;
    _btn_download->setEnabled(false);
    _btn_download->setText(QStringLiteral("Obtendo URL…"));

    const ConfigBackend cfg = config_backend;
    const std::string pasta = _pasta_padrao;
    const QPointer<App> janela(this);
    std::thread([cfg, pasta, janela] {
        AvisosDownload avisos;
        // These callbacks run on the worker thread, so none of them touches a widget directly:
        // each copies its text into a call queued for the interface thread.
        avisos.upd = [janela](const std::string& txt) {
            no_thread_da_janela(janela, [txt](App& app) { app._lbl_download_prog->setText(q(txt)); });
        };
        // The button was disabled above and this method does not enable it again by itself; it
        // becomes usable when the download code calls this with `habilitado` true.
        avisos.btn = [janela](const std::string& txt, bool habilitado) {
            no_thread_da_janela(janela, [txt, habilitado](App& app) {
                app._btn_download->setText(q(txt));
                app._btn_download->setEnabled(habilitado);
            });
        };
        // Holds its own copy of `upd`. When texto_progresso has no text for a step, the label
        // keeps what it shows.
        avisos.progresso = [upd = avisos.upd](std::int64_t bloco, std::int64_t tam, std::int64_t total) {
            if (const auto t = texto_progresso(bloco, tam, total)) upd(*t);
        };
        avisos.concluido = [janela](const std::string& destino) {
            no_thread_da_janela(janela, [destino](App& app) {
                app._dialogo(QStringLiteral("info"), QStringLiteral("Instalador salvo em:\n") + q(destino) +
                                                         QStringLiteral("\n\nExecute o arquivo para instalar."));
            });
        };
        executar_download(cfg, pasta, avisos);
        // Posted after the download call has returned, whatever its outcome. Calls queued from one
        // thread to the same object run in the order posted, so the flag is cleared after the
        // label, button and dialog updates that this thread queued before it.
        no_thread_da_janela(janela, [](App& app) { app._baixando = false; });
    }).detach();
}

}  // namespace analisador::janela

#include "moc_analisador.cpp"
