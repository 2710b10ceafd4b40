// After Escape's End: the "data saved" dialog, with where the file lies, the
// upload's state, the e-mail form (a student's session) and the copy button;
// its Exit goes back to where the session came from.
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/i18n.h"
#include "dados/upload_sessao.h"
#include "sessao/tempo.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/encerramento/dialogo_fim.h"
#include "telas/encerramento/encerrar.h"
#include "telas/encerramento/form_email.h"
#include "telas/encerramento/painel_nuvem.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {

using comum::estilo::hex;

// Its close button is the Exit button, inert while the upload countdown holds it.
class DialogoSalvo final : public DialogoFim {
public:
    using DialogoFim::DialogoFim;
    // The panel's countdown runs on this clock: the panel goes first.
    ~DialogoSalvo() override
    {
        const QObjectList filhos = children();
        for (QObject* o : filhos)
            if (auto* p = dynamic_cast<PainelNuvem*>(o)) delete p;
    }
    std::unique_ptr<sessao::Tempo> tempo;
    std::function<void()> sair;
    bool bloqueado = false;
    void reject() override
    {
        if (!bloqueado && sair) sair();
    }
};

// The dialog's new size, moved up only as far as it must to stay on the
// screen; the window's watch over its boxes then centres it on the window
// again (the second click of a double click then lands in the address
// field when the form opens, and between the rows when it closes).
void crescer_para_baixo(QWidget* dlg, int w, int h, int sh)
{
    dlg->setFixedSize(w, h);
    dlg->move(dlg->x(), std::max(0, std::min(dlg->y(), sh - h)));
}

// The sizes of the dialog, from the screen's height and width.
struct Medidas {
    int sw, sh;
    int font_titulo, font_label, font_info, font_botao;
    int btn_h, btn_w, pad_v;
    int w, h;  // grown as parts are added
    explicit Medidas(const comum::AppTelas& app)
        : sw(app.sw()), sh(app.sh()), font_titulo(std::max(20, sh / 38)), font_label(std::max(14, sh / 60)),
          font_info(std::max(12, sh / 70)), font_botao(std::max(14, sh / 55)), btn_h(std::max(44, sh / 20)),
          btn_w(std::max(160, sh / 6)), pad_v(std::max(20, sh / 35)), w(std::max(560, sw / 3)), h(std::max(280, sh / 4))
    {}
};

QLabel* rotulo_largo(QWidget* dlg, int w, const QString& texto, int tam, bool negrito, const char* cor)
{
    auto* l = comum::estilo::rotulo(dlg, texto, tam, cor, negrito);
    l->setWordWrap(true);
    l->setFixedWidth(w - 48);
    return l;
}

// The title, and the file's folder and name under it, each after its label
// in the program's language.
void por_textos(DialogoSalvo* dlg, QVBoxLayout* lay, const Medidas& m, const std::string& csv)
{
    const auto p = base::caminho_utf8(csv);
    const std::string pasta = base::texto_caminho(p.parent_path()), nome_arq = base::texto_caminho(p.filename());
    auto* titulo = rotulo_largo(dlg, m.w, base::i18n::tq("execucao.dados_salvos"), m.font_titulo, true, cor::ok_vivo);
    titulo->setAlignment(Qt::AlignHCenter);
    lay->addWidget(titulo);
    lay->addSpacing(std::max(12, m.sh / 60));
    lay->addWidget(rotulo_largo(
        dlg, m.w, base::i18n::tq("execucao.dados_salvos_pasta") + QStringLiteral("  ") + QString::fromStdString(pasta),
        m.font_info, false, cor::texto_mudo));
    lay->addSpacing(6);
    lay->addWidget(rotulo_largo(dlg, m.w,
                                base::i18n::tq("execucao.dados_salvos_arquivo") + QStringLiteral("  ") +
                                    QString::fromStdString(nome_arq),
                                m.font_label, false, cor::texto));
}

// The upload's state while it runs, with its retry (placed later, just above
// the action row); while the countdown holds it, Exit waits.
PainelNuvem* por_nuvem(DialogoSalvo* dlg, QVBoxLayout* lay, Medidas& m, QPushButton* btn_sair, QWidget** fr_retry)
{
    auto* fr_nuvem = new QWidget(dlg);
    PainelNuvem::Opcoes op;
    op.fr_retry = fr_nuvem;
    op.font = m.font_info;
    op.wrap = m.w - 48;
    op.retry_w = m.btn_w;
    op.retry_h = std::max(32, m.sh / 32);
    op.raio = m.btn_h / 4;
    QPointer<DialogoSalvo> dp(dlg);
    QPointer<QPushButton> bp(btn_sair);
    op.bloquear = [dp, bp](bool sim) {
        if (dp) dp->bloqueado = sim;
        if (!bp) return;
        bp->setEnabled(!sim);
        bp->setText(sim ? base::i18n::tq("execucao.nuvem_aguarde") : base::i18n::tq("execucao.sair_btn"));
    };
    dlg->tempo = std::make_unique<sessao::TempoQt>(dlg);
    auto* painel = new PainelNuvem(dlg, *dlg->tempo, std::move(op));
    lay->addSpacing(10);
    lay->addWidget(painel);
    m.h += std::max(56, m.sh / 14);
    *fr_retry = fr_nuvem;
    return painel;
}

// A button of the action row: its font, the common size and its colours.
void vestir_acao(QPushButton* b, const QFont& fb, const Medidas& m, const char* cor, const char* hover)
{
    b->setFont(fb);
    b->setFixedSize(m.btn_w, m.btn_h);
    b->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(hex(cor), hex(hover))
            .arg(m.btn_h / 4));
}

// A student's e-mail button: the form opens inside the dialog, under the
// action row, and the dialog grows to hold it.
struct PedidoEmail {
    std::string csv, nome_part, nome_exp, perfil;
};
void por_email(DialogoSalvo* dlg, QVBoxLayout* lay, QWidget* fr_acoes, QHBoxLayout* la, const QFont& fb,
               const Medidas& m, QPushButton* btn_sair, const PedidoEmail& pedido)
{
    auto* btn_email = new QPushButton(base::i18n::tq("execucao.enviar_email"), fr_acoes);
    btn_email->setObjectName(QStringLiteral("btn_email_outer"));
    vestir_acao(btn_email, fb, m, cor::acao, cor::acao_escura);
    la->addWidget(btn_email);
    QPointer<QPushButton> bsp(btn_sair);
    const int h = m.h, sh = m.sh, pad_v = m.pad_v;
    QObject::connect(btn_email, &QPushButton::clicked, dlg, [dlg, btn_email, bsp, lay, pedido, h, sh, pad_v]() {
        btn_email->setEnabled(false);
        const int h_extra = std::max(160, sh / 7);
        crescer_para_baixo(dlg, dlg->width(), h + h_extra, sh);
        QPointer<DialogoSalvo> dp(dlg);
        auto* form = new FormEmailCSV(
            dlg, {pedido.csv}, pedido.nome_exp, pedido.nome_part, pedido.perfil, sh, std::max(280, dlg->width() - 80),
            [dp, bsp](bool ocupado) {
                if (dp) dp->bloqueado = ocupado;
                if (bsp) bsp->setEnabled(!ocupado);
            },
            [dp, btn_email, h, sh]() {
                if (!dp) return;
                btn_email->setEnabled(true);
                crescer_para_baixo(dp, dp->width(), h, sh);
            });
        // right under the action row, above the closing stretch; its own
        // margin below leaves nothing behind when it is removed
        form->setContentsMargins(0, 0, 0, pad_v);
        lay->insertWidget(lay->count() - 1, form, 0, Qt::AlignHCenter);
        form->focus_campo();
    });
}

// Each action as wide as its longest text needs (the copy's done state
// included), never narrower than the common width; the dialog widens when
// the row would not fit.
void medir_acoes(DialogoSalvo* dlg, QWidget* fr_acoes, QHBoxLayout* la, QPushButton* copia, const QFont& fb, Medidas& m)
{
    const QFontMetrics fm(fb);
    const int folga = 16;  // a little room each side of the text
    int fila = 0;
    for (QPushButton* b : fr_acoes->findChildren<QPushButton*>()) {
        int precisa = fm.horizontalAdvance(b->text());
        if (b == copia) precisa = std::max(precisa, fm.horizontalAdvance(base::i18n::tq("execucao.salvar_em_ok")));
        b->setFixedWidth(std::max(m.btn_w, precisa + folga));
        fila += b->width() + (fila ? la->spacing() : 0);
    }
    if (fila > m.w - 48) {
        m.w = fila + 48;
        for (QLabel* l : dlg->findChildren<QLabel*>())
            if (l->wordWrap() && l->parentWidget() == dlg) l->setFixedWidth(m.w - 48);
    }
}

}  // namespace

void FimDeSessao::salvar_e_mostrar(const execucao::SessaoEncerrada& s)
{
    tomar(s);
    salvar_e_avisar();
    const std::string csv = app_.csv_caminho();
    if (csv.empty()) {
        // No file (the session was discarded): no "saved" box.
        voltar_apos_pre_teste();
        return;
    }
    mostrar_dados_salvos(csv);
}

void FimDeSessao::mostrar_dados_salvos(const std::string& csv)
{
    Medidas m(app_);
    QWidget* root = app_.janela();

    auto* dlg = new DialogoSalvo(root);
    comum::utils::preparar_janela(dlg, QStringLiteral("dlg_salvo"), QString(), m.w, m.h, m.sw, m.sh);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(24, std::max(20, m.sh / 35), 24, 0);
    lay->setSpacing(0);
    por_textos(dlg, lay, m, csv);

    auto* btn_sair = new QPushButton(base::i18n::tq("execucao.sair_btn"), dlg);
    btn_sair->setObjectName(QStringLiteral("btn_sair"));
    PainelNuvem* painel = nullptr;
    QWidget* fr_nuvem = nullptr;
    if (dados::upload_sessao::ativo()) painel = por_nuvem(dlg, lay, m, btn_sair, &fr_nuvem);
    lay->addSpacing(8);
    lay->addWidget(rotulo_largo(dlg, m.w, base::i18n::tq("comum.dica_excel_linha"), std::max(10, m.font_info - 2),
                                false, cor::texto_dica));
    m.h += std::max(28, m.sh / 28);
    if (fr_nuvem) lay->addWidget(fr_nuvem);

    lay->addSpacing(m.pad_v);
    auto* fr_acoes = new QWidget(dlg);
    auto* la = new QHBoxLayout(fr_acoes);
    la->setContentsMargins(0, 0, 0, 0);
    la->setSpacing(8);
    QFont fb = btn_sair->font();
    fb.setPixelSize(m.font_botao);
    vestir_acao(btn_sair, fb, m, cor::botao, cor::botao_hover);
    la->addWidget(btn_sair);
    const std::string perfil = app_.perfil();
    if (perfil == "aluno" && !s_.entrada.pre_teste && sessao::fim_sessao::email_aluno_ativo())
        por_email(dlg, lay, fr_acoes, la, fb, m, btn_sair,
                  {csv, s_.entrada.nome_part.value_or(std::string()),
                   dados::csv_sessao::nome_do_experimento(s_.entrada.exp, ""), perfil});
    auto* copia = botao_copia(fr_acoes, app_, csv, dlg, false, m.btn_w, m.btn_h, m.font_botao, costuras_);
    la->addWidget(copia);
    la->addStretch(1);
    lay->addWidget(fr_acoes);
    medir_acoes(dlg, fr_acoes, la, copia, fb, m);
    lay->addSpacing(m.pad_v);
    lay->addStretch(1);
    comum::utils::centrar_janela(dlg, m.w, m.h, m.sw, m.sh);

    QPointer<QWidget> root_p(root);
    QPointer<QWidget> tp = s_.tela;
    dados::upload_sessao::Assinante assinado = painel ? painel->assinante : nullptr;
    dlg->sair = [this, dlg, root_p, tp, assinado]() {
        try {
            if (assinado) dados::upload_sessao::desassinar(assinado);
        } catch (...) {
        }
        dlg->hide();
        dlg->deleteLater();
        if (root_p) retomar_teclado(root_p);
        if (tp) voltar_apos_pre_teste();
    };
    QObject::connect(btn_sair, &QPushButton::clicked, dlg, [dlg]() {
        if (!dlg->bloqueado) dlg->sair();
    });
    dlg->show();
    if (painel) {
        dados::upload_sessao::assinar(app_.janela(), painel->assinante);
        painel->pintar_estado();
    }
    QPointer<QDialog> dq(dlg);
    QTimer::singleShot(50, dlg, [dq]() {
        if (!dq) return;
        dq->activateWindow();
        dq->setFocus(Qt::OtherFocusReason);
    });
}

}  // namespace veltramond::telas::encerramento
