// The profile screen's dialogs and overlay: analytics consent, About and the
// colour-vision profile choice.
#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include "analytics/coletor.h"
#include "arranque/arranque.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/perfil/tela_perfil.h"
#include "telas/splash/tela_splash.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"
#include "base/versao.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::perfil {

// Sizes come from the screen by integer division, with floors for small screens. At 1920x1080,
// texto is max(14, 18) = 18, botao_h is max(40, 45) = 45, and botao_w is max(180, 154) = 180,
// where the floor wins. The height h is a starting value: mostrar_consent_analytics replaces it
// with the height of the content.
MedidasConsent medidas_consent(int sw, int sh)
{
    MedidasConsent m{};
    m.texto = std::max(14, sh / 60);
    m.titulo = m.texto + 3;
    m.botao_font = std::max(13, sh / 65);
    m.botao_h = std::max(40, sh / 24);
    m.botao_w = std::max(180, sh / 7);
    m.raio = m.botao_h / 4;
    m.w = std::max(520, sw / 3);
    m.h = std::max(420, sh / 2);
    // The 60 is the sum of the two side margins of 30 set on the layout in
    // mostrar_consent_analytics. Change them together, or the text box no longer fits the dialog's
    // width.
    m.caixa_w = m.w - 60;
    m.caixa_h = std::max(200, sh / 5);
    m.titulo_top = std::max(24, sh / 40);
    m.titulo_bottom = std::max(8, sh / 80);
    m.linha_pad = std::max(20, sh / 40);
    return m;
}

// Same scheme as medidas_consent: vertical sizes and fonts follow sh, side margins follow sw. At
// 1920x1080, lado is max(50, 77) = 77, glifo is 38 and painel_margem is 320, which leaves the
// option panel the middle 1280 pixels.
MedidasDaltonismo medidas_daltonismo(int sw, int sh)
{
    MedidasDaltonismo m{};
    m.font_titulo = std::max(18, sh / 42);
    m.font_label = std::max(14, sh / 58);
    m.font_desc = std::max(12, sh / 70);
    m.lado = std::max(50, sh / 14);
    m.titulo_top = std::max(30, sh / 20);
    m.titulo_bottom = std::max(4, sh / 130);
    m.sub_bottom = std::max(16, sh / 45);
    m.painel_margem = std::max(40, sw / 6);
    m.painel_bottom = std::max(20, sh / 40);
    m.opcao_margem = std::max(24, sw / 60);
    m.opcao_pad = std::max(8, sh / 90);
    m.coluna_margem = std::max(10, sw / 90);
    m.glifo = std::max(18, m.lado / 2);
    m.fechar_w = std::max(140, sh / 9);
    m.fechar_h = std::max(40, sh / 24);
    m.fechar_raio = m.fechar_h / 4;
    m.fechar_pad = std::max(24, sh / 35);
    return m;
}

int altura_sobre(int altura_pedida, double escala)
{
    // Written as a negated comparison so that NaN is caught along with zero and negative factors;
    // isfinite then catches infinity. Such a factor counts as 1, which keeps the division below
    // defined.
    if (!(escala > 0.0) || !std::isfinite(escala)) escala = 1.0;
    // The caller multiplied by the same factor and rounded, so dividing and truncating can lose a
    // pixel; the 4 more than makes up for it. With a hint of 501 at 1.25, altura_pedida is 626,
    // 626 / 1.25 is 500.8, and the result is 504.
    const int h = static_cast<int>(altura_pedida / escala) + 4;
    // The limits themselves are accepted. Outside them the height falls back to 400 and is not
    // clamped to the nearer limit: a request of 250 at factor 1 gives 254 and so 400, and 1350 at
    // 1.5 gives 904 and also 400.
    return (h < 300 || h > 900) ? 400 : h;
}

std::string linha_instituicao(const nlohmann::ordered_json& vinculo)
{
    const std::string inst = arranque::texto_de(vinculo, "instituicao");
    // Without an institution name the campus is not looked at, and the empty result tells
    // _abrir_sobre to leave the line out.
    if (inst.empty()) return {};
    std::string campus = arranque::texto_de(vinculo, "campus_nome");
    // This campus name is treated as no campus, so the line ends after the institution and gets no
    // suffix. The comparison is exact, accent and lower case included.
    if (campus == "único") campus.clear();
    std::string linha = base::i18n::t("perfil.instituicao_label", {{"inst", inst}});
    if (!campus.empty()) linha += base::i18n::t("perfil.campus_sufixo", {{"campus", campus}});
    return linha;
}

QWidget* TelaPerfil::mostrar_consent_analytics()
{
    using base::i18n::tq;
    // The mark is set before the dialog is built, so it does not depend on the user ever
    // answering.
    analytics::coletor::marcar_consent_mostrado();
    const MedidasConsent m = medidas_consent(app->sw(), app->sh());

    auto* dlg = new estilo::Dialogo(app);
    _dlg_consent = dlg;
    comum::utils::preparar_janela(dlg, QStringLiteral("dlg_consent"), tq("analytics.titulo_consent"), m.w, m.h,
                                  app->sw(), app->sh());

    // The lambdas hold a guarded pointer because they can run after the dialog is gone; ref is
    // then null and closing does nothing.
    QPointer<estilo::Dialogo> ref(dlg);
    auto fechar = [ref] {
        if (ref) ref->close();
    };
    auto aceitar = [fechar] {
        analytics::coletor::definir_ativo(true);
        fechar();
    };
    auto recusar = [fechar] {
        analytics::coletor::definir_ativo(false);
        fechar();
    };
    // The close hook gets the refusal, so leaving the dialog without a choice stores the same
    // answer as btn_recusar: analytics off. escape_fecha is not set here, unlike in the About
    // dialog.
    dlg->ao_fechar = recusar;

    auto* v = new QVBoxLayout(dlg);
    v->setContentsMargins(30, m.titulo_top, 30, 0);
    v->setSpacing(0);
    v->addWidget(estilo::rotulo(dlg, tq("analytics.titulo_consent"), m.titulo, cor::texto, true), 0, Qt::AlignHCenter);
    v->addSpacing(m.titulo_bottom);
    auto* caixa = new QTextEdit(dlg);
    caixa->setFixedSize(m.caixa_w, m.caixa_h);
    caixa->setFont(estilo::fonte(m.texto));
    caixa->setWordWrapMode(QTextOption::WordWrap);
    caixa->setPlainText(tq("analytics.texto_consent"));
    caixa->setReadOnly(true);
    caixa->setStyleSheet(QStringLiteral("QTextEdit{background:%1;color:%2;border:none;border-radius:6px;}")
                             .arg(estilo::css(cor::fundo_painel), estilo::css(cor::texto_claro)));
    v->addWidget(caixa, 0, Qt::AlignHCenter);
    v->addSpacing(m.linha_pad);
    auto* h = new QHBoxLayout();
    h->addStretch(1);
    estilo::Botao b;
    b.largura = m.botao_w;
    b.altura = m.botao_h;
    b.fonte_px = m.botao_font;
    b.raio = m.raio;
    // One size description serves both buttons. The first text goes to the button returned as
    // recuar and the second to seguir; swapping them would put the accepting text on the button
    // that refuses.
    const auto botoes = estilo::botoes_de_pergunta(dlg, tq("analytics.desativar_agora"), tq("analytics.aceitar"), b);
    QPushButton* nao = botoes.recuar;
    nao->setObjectName(QStringLiteral("btn_recusar"));
    QPushButton* sim = botoes.seguir;
    sim->setObjectName(QStringLiteral("btn_aceitar"));
    QObject::connect(nao, &QPushButton::clicked, dlg, recusar);
    QObject::connect(sim, &QPushButton::clicked, dlg, aceitar);
    h->addWidget(nao);
    h->addSpacing(16);
    h->addWidget(sim);
    h->addStretch(1);
    v->addLayout(h);
    v->addSpacing(m.linha_pad);
    v->addStretch(1);

    // The box as tall as its text at its width (never taller than the box
    // the sizes allow for half the screen), and the dialog as tall as what it
    // holds: a fixed height left a blank band under the buttons.
    caixa->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QTextDocument* doc = caixa->document();
    // The document has to know its wrapping width before its height means anything. The frame is
    // taken off both sides here and added back to the height in the next step.
    doc->setTextWidth(m.caixa_w - 2 * caixa->frameWidth());
    const int alto_texto = static_cast<int>(std::ceil(doc->size().height())) + 2 * caixa->frameWidth();
    // At 1920x1080 the limit is max(216, 540) = 540: a text 300 pixels tall gets a box of 300,
    // while one of 700 gets 540 and a scroll bar.
    caixa->setFixedSize(m.caixa_w, std::min(alto_texto, std::max(m.caixa_h, app->sh() / 2)));
    // Recomputes the layout with the new box size at once. Otherwise the size hint read next could
    // still be the one from before the box changed.
    v->activate();
    // Second sizing of the dialog, replacing the provisional m.h. The width stays m.w, and the
    // height is capped at the screen height.
    comum::utils::centrar_janela(dlg, m.w, std::min(v->sizeHint().height(), app->sh()), app->sw(), app->sh());

    // Modal from the start (it only takes effect when set before showing):
    // clicks on the main window are refused while it is open.
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
    // Activation and focus wait 50 ms, until the window has had time to appear. The dialog may be
    // closed within that time, hence the test of ref.
    comum::utils::after(dlg, 50, [ref] {
        if (!ref) return;
        ref->activateWindow();
        ref->setFocus(Qt::ActiveWindowFocusReason);
    });
    return dlg;
}

namespace {

// A label that acts as a link: the pointer entering or leaving repaints it, and releasing the
// mouse on it opens the address it keeps. It goes without rich text, so the text appears exactly
// as given and the hover colour is a plain style sheet change.
class LinkSobre : public QLabel {
public:
    LinkSobre(QWidget* pai, const QString& texto, const QString& url) : QLabel(pai), url_(url)
    {
        setTextFormat(Qt::PlainText);
        setText(texto);
        setFont(estilo::fonte(15));
        setCursor(Qt::PointingHandCursor);
        // Sets the resting colour at construction, since the leave event that would set it comes
        // only after the pointer has been over the label.
        pintar(false);
    }

protected:
    void enterEvent(QEnterEvent*) override { pintar(true); }
    void leaveEvent(QEvent*) override { pintar(false); }
    void mouseReleaseEvent(QMouseEvent*) override { comum::utils::abrir_para_o_usuario(QUrl(url_)); }

private:
    void pintar(bool sobre)
    {
        setStyleSheet(QStringLiteral("color:%1;background:transparent;")
                          .arg(sobre ? css(cor::link_sob_ponteiro) : css(cor::link)));
    }
    QString url_;
};

}  // namespace

// Builds the dialog from top to bottom, then measures the finished body and fixes the window to
// that height. Anything added to the body must therefore come before the measuring, or it is not
// counted.
void TelaPerfil::_abrir_sobre()
{
    using base::i18n::tq;
    auto* dlg = new estilo::Dialogo(app);
    _dlg_sobre = dlg;
    dlg->setObjectName(QStringLiteral("dlg_sobre"));
    dlg->setWindowTitle(tq("perfil.sobre_titulo"));
    QPointer<estilo::Dialogo> ref(dlg);
    auto fechar = [ref] {
        if (ref) ref->close();
    };
    dlg->ao_fechar = fechar;
    // There is nothing to decide here, so Escape closes the dialog and the close hook does no more
    // than close.
    dlg->escape_fecha = true;

    auto* fora = new QVBoxLayout(dlg);
    fora->setContentsMargins(0, 0, 0, 0);
    // The content sits in a frame of its own inside a layout without margins, so the body's size
    // hint is also the height the whole dialog needs.
    QFrame* corpo = estilo::quadro(dlg, cor::fundo_painel);
    fora->addWidget(corpo);
    auto* v = new QVBoxLayout(corpo);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    QFrame* banda = estilo::quadro(corpo, cor::creme);
    auto* vb = new QVBoxLayout(banda);
    vb->setContentsMargins(0, 14, 0, 0);
    vb->setSpacing(0);
    auto* linha = new QHBoxLayout();
    linha->addStretch(1);
    linha->addWidget(estilo::grade_marca(banda, 11, 2, 1, cor::marca));
    linha->addSpacing(12);
    linha->addWidget(estilo::palavra_marca(banda, 22, cor::marca, cor::creme), 0, Qt::AlignVCenter);
    linha->addStretch(1);
    vb->addLayout(linha);
    vb->addSpacing(14);
    QFrame* regua = estilo::quadro(banda, cor::ouro);
    regua->setFixedHeight(3);
    vb->addWidget(regua);
    v->addWidget(banda);

    v->addSpacing(18);
    v->addWidget(estilo::rotulo(corpo, tq("perfil.versao_label", {{"versao", base::versao::VERSION}}), 14,
                                cor::texto_mudo),
                 0, Qt::AlignHCenter);
    v->addSpacing(12);
    QLabel* desc = estilo::rotulo(corpo, tq("perfil.software_descricao"), 15, cor::texto_claro);
    desc->setAlignment(Qt::AlignHCenter);
    desc->setWordWrap(true);
    desc->setContentsMargins(16, 0, 16, 0);
    v->addWidget(desc);
    v->addSpacing(6);
    // A machine with no link to an institution yields an empty object, from which
    // linha_instituicao returns an empty string.
    const std::string inst = linha_instituicao(app->vinculo().value_or(nlohmann::ordered_json::object()));
    if (!inst.empty()) {
        QLabel* li = estilo::rotulo(corpo, QString::fromStdString(inst), 13, base::cores::cor("OK"));
        li->setAlignment(Qt::AlignHCenter);
        li->setWordWrap(true);
        li->setObjectName(QStringLiteral("lbl_instituicao"));
        v->addWidget(li);
        v->addSpacing(14);
    } else {
        // Stands in for the missing institution line with the same 14 pixels that follow it when
        // present, so the links do not move up against the description.
        auto* espaco = new QWidget(corpo);
        espaco->setFixedHeight(14);
        v->addWidget(espaco);
    }
    for (const splash::Link& l : {splash::link_site(), splash::link_social()}) {
        // The two links come through one loop, so the site is recognised by its URL: it gets the
        // globe, the other one the camera.
        const bool site = l.url == splash::link_site().url;
        const QString sinal = QString::fromUtf8(site ? "\U0001F310" : "\U0001F4F7");
        v->addSpacing(4);
        v->addWidget(new LinkSobre(corpo, sinal + QStringLiteral("  ") + QString::fromStdString(l.texto),
                                   QString::fromStdString(l.url)),
                     0, Qt::AlignHCenter);
        v->addSpacing(4);
    }
    v->addSpacing(18);
    estilo::Botao b;
    b.largura = 130;
    b.altura = 36;
    b.fonte_px = 13;
    b.cor = std::string(cor::fundo_destaque);
    b.hover = std::string(cor::botao_discreto_hover);
    QPushButton* fechar_btn = estilo::botao(corpo, tq("comum.fechar"), b);
    fechar_btn->setObjectName(QStringLiteral("btn_fechar"));
    QObject::connect(fechar_btn, &QPushButton::clicked, dlg, fechar);
    v->addWidget(fechar_btn, 0, Qt::AlignHCenter);
    v->addSpacing(24);

    // Size from the content, within 300..900 (else 400), centred over the main window.
    corpo->adjustSize();
    // The main window has no handle until its native window exists; the factor is then 1.
    // altura_sobre divides by this same factor, so both must come from one reading.
    const double escala = app->windowHandle() ? app->windowHandle()->devicePixelRatio() : 1.0;
    const int pedido = static_cast<int>(std::lround(corpo->sizeHint().height() * escala));
    const int h = altura_sobre(pedido, escala);
    const QRect g = app->geometry();
    // Centres on the main window without starting left of or above the origin. A window at x = 100
    // and 1280 wide gives 100 + 840 / 2 = 520; at x = -500 and 600 wide the sum is -420, so 0 is
    // used.
    const int x = std::max(0, g.x() + (g.width() - 440) / 2);
    const int y = std::max(0, g.y() + (g.height() - h) / 2);
    dlg->setFixedSize(440, h);
    dlg->move(x, y);
    // Modality set on a window already showing is ignored.
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->show();
}

// Lays a frame over the whole profile screen with the palette options and four colour samples. A
// choice takes effect at once, with no confirm or cancel step; closing by button or Escape
// navigates to "perfil" and does not remove the frame here.
void TelaPerfil::_abrir_seletor_daltonismo()
{
    using base::i18n::tq;
    const MedidasDaltonismo m = medidas_daltonismo(app->sw(), app->sh());
    _overlay = estilo::quadro(this, cor::fundo_janela);
    _overlay->setObjectName(QStringLiteral("overlay_daltonismo"));
    estilo::borda_quadro(_overlay, cor::fundo_janela, 0, 0, "transparent");
    _overlay->setGeometry(rect());
    auto* v = new QVBoxLayout(_overlay);
    v->setContentsMargins(0, m.titulo_top, 0, 0);
    v->setSpacing(0);
    v->addWidget(estilo::rotulo(_overlay, tq("perfil.daltonismo_titulo"), m.font_titulo, cor::texto_forte, true), 0,
                 Qt::AlignHCenter);
    v->addSpacing(m.titulo_bottom);
    v->addWidget(estilo::rotulo(_overlay, tq("perfil.daltonismo_subtitulo"), m.font_desc, cor::texto_suave), 0,
                 Qt::AlignHCenter);
    v->addSpacing(m.sub_bottom);

    QFrame* painel = estilo::quadro(_overlay, cor::fundo_painel, 12);
    auto* vp = new QVBoxLayout(painel);
    vp->setContentsMargins(m.opcao_margem, 0, m.opcao_margem, 0);
    vp->setSpacing(0);
    // The first member is the code handed to base::cores, the second the translation key of its
    // label. A code must be one that paleta and definir_perfil know.
    static const std::pair<const char*, const char*> opcoes[] = {
        {"padrao", "perfil.daltonismo_padrao"},
        {"deuteranopia", "perfil.daltonismo_deuteranopia"},
        {"protanopia", "perfil.daltonismo_protanopia"},
        {"tritanopia", "perfil.daltonismo_tritanopia"},
        {"monocromatico", "perfil.daltonismo_monocromatico"},
    };
    const std::string inicial = base::cores::perfil_atual();
    auto* grupo = new QButtonGroup(painel);
    // The selection and the list of samples are shared pointers because the radio buttons'
    // handlers use them long after this method has returned. That also lets repintar be created
    // now, while the list is still empty, and see the samples added further down.
    auto selecao = std::make_shared<std::string>(inicial);
    auto quadros = std::make_shared<std::vector<std::pair<QFrame*, std::string>>>();
    auto repintar = [selecao, quadros] {
        // Asks for the palette of the selected code and looks up each sample's role in it. Each
        // role listed in papeis must exist in each palette, since at() throws on a missing key.
        const auto pal = base::cores::paleta(*selecao);
        for (auto& [q, papel] : *quadros) estilo::borda_quadro(q, pal.at(papel), 8, 0, "transparent");
    };
    for (const auto& [codigo, chave] : opcoes) {
        vp->addSpacing(m.opcao_pad);
        auto* r = new QRadioButton(tq(chave), painel);
        r->setObjectName(QStringLiteral("opcao_%1").arg(QString::fromUtf8(codigo)));
        r->setFont(estilo::fonte(m.font_label));
        r->setStyleSheet(
            QStringLiteral("QRadioButton{color:%1;background:transparent;spacing:10px;}"
                           "QRadioButton::indicator{width:14px;height:14px;border-radius:9px;"
                           "border:2px solid %2;background:transparent;}"
                           "QRadioButton::indicator:checked{background:%3;border-color:%3;}")
                .arg(estilo::css(cor::texto_forte), estilo::css(cor::borda_clara), estilo::css(cor::aula_brilho)));
        // The initial mark is set before the toggled signal is connected, so opening the overlay
        // does not itself call definir_perfil.
        r->setChecked(inicial == codigo);
        grupo->addButton(r);
        // The handler captures this copy because a structured binding such as codigo cannot be
        // captured by a lambda before C++20.
        const std::string c = codigo;
        QObject::connect(r, &QRadioButton::toggled, painel, [selecao, repintar, c](bool marcado) {
            // In an exclusive group a change makes two buttons emit toggled: going from "padrao"
            // to "protanopia" signals the first as unmarked and the second as marked. Acting on
            // the marked one avoids applying the old profile again.
            if (!marcado) return;
            *selecao = c;
            base::cores::definir_perfil(c);
            repintar();
        });
        vp->addWidget(r, 0, Qt::AlignLeft);
        vp->addSpacing(m.opcao_pad);
    }
    auto* hp = new QHBoxLayout();
    hp->setContentsMargins(m.painel_margem, 0, m.painel_margem, 0);
    hp->addWidget(painel);
    v->addLayout(hp);
    v->addSpacing(m.painel_bottom);

    auto* amostra = new QHBoxLayout();
    amostra->addStretch(1);
    static const std::pair<const char*, const char*> papeis[] = {
        {"OK", "perfil.daltonismo_amostra_ok"},
        {"ATENCAO", "perfil.daltonismo_amostra_atencao"},
        {"ERRO", "perfil.daltonismo_amostra_erro"},
        {"INATIVO", "perfil.daltonismo_amostra_inativo"},
    };
    // Matched to papeis by index, so both arrays and the loop's limit of 4 must change together.
    // The last role has no sign.
    static const char* glifos[] = {"\u2713", "\u26A0", "\u2717", ""};
    for (int i = 0; i < 4; ++i) {
        auto* col = new QVBoxLayout();
        col->setSpacing(0);
        QFrame* q = estilo::quadro(_overlay, cor::botao, 8);
        q->setObjectName(QStringLiteral("amostra_%1").arg(QString::fromUtf8(papeis[i].first)));
        // A neutral colour to start with; the role's colour comes from repintar after the loop.
        estilo::borda_quadro(q, cor::botao, 8, 0, "transparent");
        q->setFixedSize(m.lado, m.lado);
        auto* lq = new QVBoxLayout(q);
        lq->setContentsMargins(0, 0, 0, 0);
        lq->addWidget(estilo::rotulo(q, QString::fromUtf8(glifos[i]), m.glifo, cor::texto_sobre_claro, true), 0,
                      Qt::AlignCenter);
        quadros->emplace_back(q, papeis[i].first);
        col->addWidget(q, 0, Qt::AlignHCenter);
        col->addSpacing(4);
        col->addWidget(estilo::rotulo(_overlay, tq(papeis[i].second), m.font_desc, cor::texto_suave), 0,
                       Qt::AlignHCenter);
        // The margin stands on both sides of each column, so neighbours are two margins apart: at
        // a width of 1920 that is 21 + 21 = 42 pixels.
        amostra->addSpacing(m.coluna_margem);
        amostra->addLayout(col);
        amostra->addSpacing(m.coluna_margem);
    }
    amostra->addStretch(1);
    v->addLayout(amostra);
    // The first painting has to come after the loop: until then the list lacks samples, and those
    // would keep the neutral colour until the user picked another option.
    repintar();

    v->addSpacing(m.fechar_pad);
    estilo::Botao b;
    b.largura = m.fechar_w;
    b.altura = m.fechar_h;
    b.fonte_px = 13;
    b.cor = std::string(cor::fundo_destaque);
    b.hover = std::string(cor::botao_discreto_hover);
    b.raio = m.fechar_raio;
    QPushButton* fechar = estilo::botao(_overlay, tq("comum.fechar"), b);
    fechar->setObjectName(QStringLiteral("btn_fechar_overlay"));
    // The handlers below capture the application pointer and not this, so they do not depend on
    // this screen object when they run.
    comum::AppTelas* a = app;
    QObject::connect(fechar, &QPushButton::clicked, _overlay, [a] { a->navegar("perfil"); });
    v->addWidget(fechar, 0, Qt::AlignHCenter);
    v->addSpacing(m.fechar_pad);
    v->addStretch(1);
    // A child created under a parent that is already visible stays hidden until shown, and raising
    // it puts it above the screen's other widgets.
    _overlay->show();
    _overlay->raise();
    app->bind_escape([a] { a->navegar("perfil"); });
}

}  // namespace veltramond::telas::perfil
