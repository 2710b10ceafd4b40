// The manuals dialog of the Experiments screen: choice of manual, download
// progress and result in one window.

#include <functional>
#include <memory>
#include <tuple>

#include <QDesktopServices>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "dados/pasta_csv.h"
#include "base/log_arquivo.h"
#include "rede/manuais.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/experimentos/tela_experimentos_interno.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

using base::i18n::t;
using base::i18n::tq;
using comum::estilo::hex;
using interno::q;
namespace fs = std::filesystem;

namespace {

// Shows one step of the dialog and fits the dialog to it.
using MostrarPasso = std::function<void(QWidget*)>;
// Starts the download of one manual (its label, its file).
using BaixarManual = std::function<void(const std::string& label, const std::string& arquivo)>;

// One step of the dialog: a page of its stack, with an empty column.
std::pair<QWidget*, QVBoxLayout*> novo_passo(QDialog* d, const char* nome)
{
    auto* w = new QWidget(d);
    w->setObjectName(QString::fromUtf8(nome));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return std::make_pair(w, l);
}

// The dialog's sizes.
struct MedidasManual {
    // Computed once per opening in _abrir_manual. cw is the width left between the dialog's side
    // margins: wrapped labels and the bar are fixed to it, and the small buttons take half of it.
    int F, fp, cw, B, K;
};

// The progress page's widgets, built once and reused by each download of the same dialog. The Qt
// parent owns them; these pointers only let the download and the way back reach them.
struct PaginaProgresso {
    QLabel* status;
    QProgressBar* barra;
    QLabel* pct;
    QPushButton* voltar_erro;
};

// The dialog's parts, shared by the steps that build and wire it: the three
// steps (choice, progress, done) with their columns, what shows a step, and
// where the manual goes.
struct PassosManual {
    // d serves while the dialog is being built and as the context of the connections; code that
    // runs later tests pd, which turns null when the dialog is destroyed.
    QDialog* d = nullptr;
    QPointer<QDialog> pd;
    QWidget* escolha = nullptr;
    QWidget* progresso = nullptr;
    QWidget* pronto = nullptr;
    QVBoxLayout* le = nullptr;
    QVBoxLayout* lp = nullptr;
    QVBoxLayout* lo = nullptr;
    PaginaProgresso pag{};
    QLabel* caminho = nullptr;  // the done step's line that says where the manual went
    MostrarPasso mostrar;
    // Shared because the download writes it and the open button reads it, each from its own
    // closure. The path is empty until a first download starts.
    std::shared_ptr<fs::path> destino_atual;
    std::string pasta;
    MedidasManual m{};
};

// Fills the top of the choice column. Widgets stack in the order they are added, so this must run
// before montar_botoes_escolha.
void montar_cabecalho_escolha(const PassosManual& p)
{
    QWidget* escolha = p.escolha;
    QVBoxLayout* le = p.le;
    const int F = p.m.F, fp = p.m.fp, cw = p.m.cw;
    auto* h1 = comum::estilo::rotulo(escolha, tq("experimentos.escolha_manual"), F + 1, cor::texto, true);
    h1->setAlignment(Qt::AlignCenter);
    le->addWidget(h1);
    le->addSpacing(4);
    auto* lpasta = comum::estilo::rotulo(escolha, tq("experimentos.sera_salvo_em", {{"pasta", p.pasta}}), fp,
                                         cor::texto_mudo, false);
    lpasta->setWordWrap(true);
    lpasta->setAlignment(Qt::AlignCenter);
    lpasta->setFixedWidth(cw);
    le->addWidget(lpasta);
    le->addSpacing(14);
}

// Builds the progress page in its starting state: empty status, bar at 0 and the back button
// hidden. Object names are set on the parts that change later.
PaginaProgresso montar_progresso(QWidget* progresso, QVBoxLayout* lp, const MedidasManual& m)
{
    const int F = m.F, fp = m.fp, cw = m.cw, K = m.K;
    auto* status = comum::estilo::rotulo(progresso, QString(), F, cor::texto_brando, false);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    status->setAlignment(Qt::AlignCenter);
    lp->addWidget(status);
    lp->addSpacing(14);
    auto* barra = new QProgressBar(progresso);
    barra->setObjectName(QStringLiteral("barra"));
    // A thousand steps let the bar move in tenths of a percent, while the label beside it shows
    // whole percents. The download scales its fraction by this same 1000.
    barra->setRange(0, 1000);
    barra->setValue(0);
    barra->setTextVisible(false);
    barra->setFixedSize(cw, 16);
    lp->addWidget(barra, 0, Qt::AlignHCenter);
    lp->addSpacing(6);
    auto* pct = comum::estilo::rotulo(progresso, QStringLiteral("0%"), fp, cor::texto_mudo, false);
    pct->setObjectName(QStringLiteral("pct"));
    pct->setAlignment(Qt::AlignCenter);
    pct->setWordWrap(true);
    lp->addWidget(pct);
    // Shown only after a failed download: the way back to the list.
    auto* voltar_erro =
        comum::estilo::botao_liso(progresso, tq("comum.voltar"), cw / 2, K, css(cor::botao), css(cor::botao_hover), F);
    voltar_erro->setObjectName(QStringLiteral("voltar_erro"));
    lp->addSpacing(14);
    lp->addWidget(voltar_erro, 0, Qt::AlignHCenter);
    voltar_erro->hide();
    return {status, barra, pct, voltar_erro};
}

// The done step's heading; returns the label that says where the manual went.
QLabel* montar_cabecalho_pronto(QWidget* pronto, QVBoxLayout* lo, const MedidasManual& m)
{
    const int F = m.F, fp = m.fp, cw = m.cw;
    auto* h3 = comum::estilo::rotulo(pronto, tq("experimentos.download_concluido"), F + 1, cor::ok_vivo, true);
    h3->setAlignment(Qt::AlignCenter);
    lo->addWidget(h3);
    lo->addSpacing(6);
    auto* caminho = comum::estilo::rotulo(pronto, QString(), fp, cor::texto_mudo, false);
    caminho->setObjectName(QStringLiteral("caminho"));
    caminho->setWordWrap(true);
    caminho->setAlignment(Qt::AlignCenter);
    caminho->setFixedWidth(cw);
    lo->addWidget(caminho);
    lo->addSpacing(16);
    return caminho;
}

// Returns the closure that switches pages and resizes the dialog to the new one. Since it measures
// the page when called, callers set texts and visibility first and call it last.
MostrarPasso mostrador_de_passos(QPointer<QDialog> pd, QStackedLayout* pilha, int W, int SW, int SH)
{
    return [pd, pilha, W, SW, SH](QWidget* w) {
        if (!pd) return;
        pilha->setCurrentWidget(w);
        w->adjustSize();
        // Wrapped texts need their height at the dialog's width, which the
        // plain size hint does not count: the last button would be cut.
        const int H = std::max(w->sizeHint().height(), w->heightForWidth(W - 60)) + 40;
        comum::utils::centrar_janela(pd, W, H, SW, SH);
    };
}

// Undoes what a failed download left on the progress page, then returns to the choice. A new
// download resets the text, the bar and the percentage but neither the colour nor this button, so
// both have to be restored here.
void ligar_volta_do_erro(const PassosManual& p)
{
    QPointer<QDialog> pd = p.pd;
    QWidget* escolha = p.escolha;
    QLabel* status = p.pag.status;
    QPushButton* voltar_erro = p.pag.voltar_erro;
    const MostrarPasso mostrar = p.mostrar;
    QObject::connect(voltar_erro, &QPushButton::clicked, p.d, [pd, escolha, status, voltar_erro, mostrar] {
        if (!pd) return;
        voltar_erro->hide();
        status->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(css(cor::texto_brando)));
        mostrar(escolha);
    });
}

// The download of the manual chosen, on a worker: its progress, then the done
// step or the error.
BaixarManual baixador_de_manual(const PassosManual& p)
{
    QPointer<QDialog> pd = p.pd;
    QLabel* status = p.pag.status;
    QProgressBar* barra = p.pag.barra;
    QLabel* pct = p.pag.pct;
    QLabel* caminho = p.caminho;
    QWidget* pronto = p.pronto;
    QWidget* progresso = p.progresso;
    MostrarPasso mostrar = p.mostrar;
    std::shared_ptr<fs::path> destino_atual = p.destino_atual;
    std::string pasta = p.pasta;
    QPushButton* voltar_erro = p.pag.voltar_erro;
    // Copies every member it needs, because the PassosManual it came from is a local of
    // _abrir_manual and is gone by the time a button is clicked.
    return [pd, status, barra, pct, caminho, pronto, progresso, mostrar, destino_atual, pasta,
            voltar_erro](const std::string& label, const std::string& arquivo) {
        // The folder is UTF-8 text. Going through u8string makes the path read it as such; a plain
        // std::string would be read in the platform's narrow encoding, which on Windows can garble
        // accented folder names.
        const QByteArray b = QByteArray::fromStdString(pasta);
        const fs::path destino = fs::path(std::u8string(b.begin(), b.end())) / arquivo;
        *destino_atual = destino;
        status->setText(tq("experimentos.baixando_manual_do", {{"label", label}}));
        barra->setValue(0);
        pct->setText(QStringLiteral("0%"));
        mostrar(progresso);
        const std::string url = rede::manuais::base_manuais() + arquivo;
        // The worker can outlast the dialog, so it carries QPointers, which turn null when their
        // widgets are destroyed, instead of the raw pointers.
        QPointer<QLabel> lst = status, lpct = pct, lcam = caminho;
        QPointer<QProgressBar> pb = barra;
        QPointer<QWidget> ppronto = pronto;
        QPointer<QPushButton> pvoltar = voltar_erro;
        // The copy capture also copies the strings behind the label and arquivo references, which
        // may be gone once the click handler returns. Widgets belong to the GUI thread, so the
        // worker touches them only inside closures handed to entregar.
        comum::em_trabalhador("manual", [=] {
            auto hook = [=](long long blocos, long long tam, long long total) {
                // Without a known total there is no fraction to show: the bar and the label stay
                // at 0 until the download ends.
                if (total <= 0) return;
                // Blocks times block size can pass the total, as the last block is rarely full:
                // 123 blocks of 8192 are 1007616 bytes of a 1000000 byte file, capped to 1.0. At
                // 30 blocks the fraction is 0.24576, so the bar gets 245 and the label 24%.
                // Converting before multiplying keeps the product out of integer range limits.
                const double p =
                    std::min(1.0, static_cast<double>(blocos) * static_cast<double>(tam) / static_cast<double>(total));
                comum::entregar(pd, [=] {
                    // Checked here and not when the step is handed over, since the dialog may be
                    // destroyed in between.
                    if (!pd || !pb || !lpct) return;
                    pb->setValue(static_cast<int>(p * 1000));
                    lpct->setText(QString::number(static_cast<int>(p * 100)) + QStringLiteral("%"));
                });
            };
            const std::string erro = rede::manuais::baixar_manual(url, destino, hook);
            comum::entregar(pd, [=] {
                if (!pd || !lst) return;
                // An empty string means success; otherwise it holds the cause of the failure.
                if (erro.empty()) {
                    const std::u8string u = destino.u8string();
                    lcam->setText(tq("experimentos.manual_disponivel_em",
                                     {{"label", label}, {"destino", std::string(u.begin(), u.end())}}));
                    // Shown after the path is set, because a long path wraps and the dialog's
                    // height is measured from the final text.
                    mostrar(ppronto);
                } else {
                    lst->setText(tq("experimentos.erro_download"));
                    // The bar may have followed an error page's body: it shows no progress.
                    if (pb) pb->setValue(0);
                    lst->setStyleSheet(folha("color:@erro_palido;background:transparent;"));
                    // The cause is for the log; the line above already says what failed.
                    base::_log_arquivo("AVISO", "[manual] download falhou: " + erro);
                    lpct->clear();
                    if (pvoltar) {
                        // The button is shown before the page is measured, since a layout leaves
                        // hidden widgets out of its size. The progress page is already the current
                        // one; showing it again refits the dialog to the error text and the extra
                        // button.
                        pvoltar->show();
                        mostrar(pvoltar->parentWidget());
                    }
                }
            });
        });
    };
}

// One button per manual, then Cancel.
void montar_botoes_escolha(const PassosManual& p, const BaixarManual& iniciar)
{
    QDialog* d = p.d;
    QWidget* escolha = p.escolha;
    QVBoxLayout* le = p.le;
    const int F = p.m.F, cw = p.m.cw, B = p.m.B, K = p.m.K;
    // Each pair is the translated label and the file name. The name is used three times: at the
    // end of the download address, as the saved file's name and as the button's object name.
    const std::vector<std::pair<std::string, std::string>> manuais{
        {t("perfil.aluno"), "Manual_Aluno_Veltramond.pdf"},
        {t("perfil.professor"), "Manual_Professor_Veltramond.pdf"},
        {t("perfil.pesquisador"), "Manual_Pesquisador_Veltramond.pdf"},
        {t("experimentos.manual_tecnico"), "Manual_Tecnico_Veltramond.pdf"},
        {t("experimentos.manual_completo"), "Manual_Completo_Veltramond.pdf"},
    };
    for (const auto& [label, arquivo] : manuais) {
        auto* b =
            comum::estilo::botao_liso(escolha,
                                      QStringLiteral("\U0001F4C4  ") + tq("experimentos.manual_do", {{"label", label}}),
                                      cw, B, css(cor::marca), css(cor::marca_escura), F);
        b->setObjectName(q(arquivo));
        le->addSpacing(3);
        le->addWidget(b, 0, Qt::AlignHCenter);
        le->addSpacing(3);
        // Each handler keeps its own copies of the label, the file name and iniciar, because the
        // list is destroyed when this function returns.
        QObject::connect(b, &QPushButton::clicked, d, [iniciar, label, arquivo] { iniciar(label, arquivo); });
    }
    le->addSpacing(10);
    auto* cancelar =
        comum::estilo::botao_liso(escolha, tq("comum.cancelar"), cw / 2, K, css(cor::botao), css(cor::botao_hover), F);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    le->addWidget(cancelar, 0, Qt::AlignHCenter);
    QObject::connect(cancelar, &QPushButton::clicked, d, &QDialog::close);
}

// Adds the two ways out of the done page: one only closes the dialog, the other also opens the
// manual and ends the program. It runs after montar_cabecalho_pronto so that the buttons land
// below the heading and the path.
void montar_botoes_pronto(const PassosManual& p, comum::AppTelas* janela)
{
    QDialog* d = p.d;
    QPointer<QDialog> pd = p.pd;
    QWidget* pronto = p.pronto;
    QVBoxLayout* lo = p.lo;
    std::shared_ptr<fs::path> destino_atual = p.destino_atual;
    const int F = p.m.F, cw = p.m.cw, B = p.m.B;
    auto* voltar = comum::estilo::botao_liso(pronto, tq("experimentos.voltar_veltramond"), cw, B, css(cor::botao),
                                             css(cor::botao_hover), F);
    voltar->setObjectName(QStringLiteral("voltar"));
    auto* abrir = comum::estilo::botao_liso(pronto, tq("experimentos.fechar_abrir_manual"), cw, B, css(cor::marca),
                                            css(cor::marca_escura), F, true);
    abrir->setObjectName(QStringLiteral("fechar_abrir"));
    lo->addSpacing(3);
    lo->addWidget(voltar, 0, Qt::AlignHCenter);
    lo->addSpacing(6);
    lo->addWidget(abrir, 0, Qt::AlignHCenter);
    QObject::connect(voltar, &QPushButton::clicked, d, &QDialog::close);
    QObject::connect(abrir, &QPushButton::clicked, d, [pd, janela, destino_atual] {
        // Read at the click, not when the button is built: at that time the shared path is still
        // empty. The local copy then serves all the steps after the close.
        const fs::path destino = *destino_atual;
        if (pd) pd->close();
        std::error_code ec;
        // The file may have been moved or deleted since the download. With the error_code overload
        // a failed lookup gives false instead of throwing, and ends in the same message. The
        // message goes to janela because the dialog is already closed.
        if (destino.empty() || !fs::is_regular_file(destino, ec)) {
            comum::utils::dialogo_erro(janela, tq("experimentos.manual_nao_aberto"));
            return;
        }
        const std::u8string u = destino.u8string();
        const QString local = QString::fromUtf8(reinterpret_cast<const char*>(u.data()), static_cast<int>(u.size()));
        // The program ends only once the system took the file to show it.
        if (!QDesktopServices::openUrl(QUrl::fromLocalFile(local))) {
            comum::utils::dialogo_erro(janela, tq("experimentos.manual_nao_aberto"));
            return;
        }
        // Reached only when the system accepted the file; both failures return earlier and leave
        // the program running. The window is destroyed from a deferred call, not inside this click
        // handler.
        janela->after(400, [janela] { janela->destroy(); });
    });
}

}  // namespace

// Builds the three pages, wires them through closures and opens the dialog on the choice page. The
// order matters: the closures copy members of p, so each member must be set before the function
// that captures it is called.
void TelaExperimentos::_abrir_manual()
{
    const std::string pasta = dados::pasta_csv::resolver();
    const int SW = app->sw() > 0 ? app->sw() : 1366, SH = _sh;
    // The lower limits hold on small screens: a width of 1366 gives 341, raised to 460, so cw is
    // 400; a width of 2560 gives 640 and 580. Likewise a height of 768 gives 11 for F, raised to
    // 13, and 1440 gives 22.
    const int W = std::max(460, SW / 4), cw = W - 60;
    const int F = std::max(13, SH / 65), fp = std::max(11, SH / 75), B = std::max(38, SH / 24),
              K = std::max(32, SH / 28);

    // Its height follows the step shown (mostrar below).
    QDialog* d = comum::utils::novo_dialogo(app, QStringLiteral("dlg_manual"), tq("experimentos.baixar_manual_titulo"),
                                            W, 0, SW, SH);
    auto* pilha = new QStackedLayout(d);
    pilha->setContentsMargins(30, 20, 30, 20);
    PassosManual p;
    p.d = d;
    p.m = {.F = F, .fp = fp, .cw = cw, .B = B, .K = K};
    p.pasta = pasta;
    std::tie(p.escolha, p.le) = novo_passo(d, "escolha");
    std::tie(p.progresso, p.lp) = novo_passo(d, "progresso");
    std::tie(p.pronto, p.lo) = novo_passo(d, "ok");

    montar_cabecalho_escolha(p);
    p.pag = montar_progresso(p.progresso, p.lp, p.m);
    p.caminho = montar_cabecalho_pronto(p.pronto, p.lo, p.m);

    // pd, destino_atual and mostrar must be in place before the next four calls, which copy them
    // into handlers; a member set later would stay null or empty there.
    p.pd = d;
    p.destino_atual = std::make_shared<fs::path>();
    p.mostrar = mostrador_de_passos(p.pd, pilha, W, SW, SH);
    ligar_volta_do_erro(p);
    const BaixarManual iniciar = baixador_de_manual(p);
    montar_botoes_escolha(p, iniciar);
    montar_botoes_pronto(p, app);

    // The pages must be in the stack before the first mostrar, because setCurrentWidget accepts
    // only a widget the stack already holds.
    pilha->addWidget(p.escolha);
    pilha->addWidget(p.progresso);
    pilha->addWidget(p.pronto);
    _dlg_manual = d;
    p.mostrar(p.escolha);
    // Modal only takes effect when set before the dialog is shown.
    d->setWindowModality(Qt::ApplicationModal);
    d->show();
    comum::utils::trazer_em(d, 50);
}

}  // namespace veltramond::telas::experimentos
