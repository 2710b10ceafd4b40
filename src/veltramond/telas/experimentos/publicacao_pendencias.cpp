// The Responsible Professor's pending authorizations inside the Experiments
// screen: the Pending button's count, the pending view and its two actions.
#include <algorithm>

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "telas/comum/em_fundo.h"
#include "telas/experimentos/publicacao_interno.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/experimentos/tela_experimentos.h"
#include "base/i18n.h"
#include "telas/comum/utils_resumos.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace pi = publicacao::interno;
using base::i18n::t;
using base::i18n::tq;
using pi::botao;
using pi::q;
using pi::rotulo;
using publicacao::servicos;
using publicacao::texto_de;

namespace {

bool problema_de(const std::optional<nlohmann::ordered_json>& st)
{
    // No status, another JSON type and an empty object all count as no problem; zk_tem_problema
    // sees only an object with content.
    return st && st->is_object() && !st->empty() && comum::utils::zk_tem_problema(*st);
}

}  // namespace

void PublicacaoTela::carregar_pendencias_contagem()
{
    const std::string g = grupo();
    // Without a group there is nothing to ask, and the button keeps its present text.
    if (g.empty()) return;
    // The copy is taken here, on the interface thread, so the worker does not read the shared
    // table while a test may be replacing it.
    const auto svc = servicos();
    QPointer<PublicacaoTela> eu(this);
    comum::em_trabalhador("publicacao", [svc, eu, g] {
        long long n = 0;
        bool problema = false;
        try {
            // The count is stored before the second call, so if only the status call throws, the
            // button still shows the right number without the warning mark.
            const json linhas = svc.listar_pendentes(g);
            n = linhas.is_array() ? static_cast<long long>(linhas.size()) : 0;
            problema = problema_de(svc.status_zk_instituicao(g));
        } catch (...) {
        }
        comum::entregar(eu, [eu, n, problema] {
            // The screen or its button may be gone by the time the answer is delivered; QPointer
            // turns null when the object is destroyed.
            if (!eu || !eu->tela_->botao_pendencias()) return;
            QPushButton* b = eu->tela_->botao_pendencias();
            b->setText(q(publicacao::_texto_btn_pendencias(n, problema)));
            // The button has a fixed size; the count and warning mark must show whole.
            b->setFixedWidth(std::max(b->width(), QFontMetrics(b->font()).horizontalAdvance(b->text()) + 24));
        });
    });
}

void PublicacaoTela::toggle_pendencias()
{
    // The role is tested here as well as at each action, so without it the view does not change.
    if (!tela_->eh_responsavel()) return;
    tela_->mostrar_pendencias(!tela_->modo_pendencias());
}

void PublicacaoTela::desenhar_pendencias()
{
    QWidget* conteudo = tela_->scroll->conteudo();
    auto* lay = qobject_cast<QVBoxLayout*>(conteudo->layout());
    // takeAt hands ownership of the item to the caller, hence the delete. A widget is not owned by
    // its item and goes separately through deleteLater, which waits for the event loop.
    while (QLayoutItem* it = lay->takeAt(0)) {
        if (QWidget* w = it->widget()) w->deleteLater();
        delete it;
    }
    auto* lbl = rotulo(conteudo, tq("experimentos.escopo_verificando"), tela_->fonte_item(), cor::texto_apagado);
    lbl->setAlignment(Qt::AlignCenter);
    lbl->setContentsMargins(0, 30, 0, 30);
    lay->addWidget(lbl);
    lay->addStretch(1);
    // Returns at once; the label just added stays on screen until the answer is delivered.
    _carregar_pendencias_inline(lbl);
}

void PublicacaoTela::_carregar_pendencias_inline(QLabel* /*lbl_load: cleared with the answer*/)
{
    const std::string g = grupo();
    const auto svc = servicos();
    // Only the latest fetch draws: an older answer arriving later would
    // otherwise add its cards a second time.
    const unsigned long long seq = ++seq_pendencias_;
    QPointer<PublicacaoTela> eu(this);
    comum::em_trabalhador("publicacao", [svc, eu, g, seq] {
        json linhas = json::array();
        std::optional<json> zk;
        try {
            // With no group neither service is called, and the view ends with the empty message.
            // If the status call throws after the list was read, the rows are kept and drawn
            // without the institution's card.
            if (!g.empty()) {
                linhas = svc.listar_pendentes(g);
                zk = svc.status_zk_instituicao(g);
            }
        } catch (...) {
        }
        // size() and the loop below expect an array; on an object, size() would count its keys as
        // pending requests.
        if (!linhas.is_array()) linhas = json::array();
        comum::entregar(eu, [eu, linhas, zk, g, seq] {
            // If fetch 2 starts while fetch 1 is running, answer 1 finds seq_pendencias_ at 2 and
            // is dropped. An answer that arrives after the user has left this view is dropped too,
            // so it cannot draw over the other list.
            if (!eu || !eu->tela_->modo_pendencias() || seq != eu->seq_pendencias_) return;
            TelaExperimentos* tela = eu->tela_;
            if (tela->botao_pendencias())
                tela->botao_pendencias()->setText(
                    q(publicacao::_texto_btn_pendencias(static_cast<long long>(linhas.size()), problema_de(zk))));
            auto* lay = qobject_cast<QVBoxLayout*>(tela->scroll->conteudo()->layout());
            // Drop the loading label and the stretch below it.
            while (QLayoutItem* it = lay->takeAt(0)) {
                if (QWidget* w = it->widget()) w->deleteLater();
                delete it;
            }
            // Each card appends itself to the same layout, so the call order is the order on
            // screen: institution first, requests next, stretch last to keep them at the top.
            eu->_card_zk_institucional_inline(zk);
            if (linhas.empty()) {
                auto* vazio = rotulo(tela->scroll->conteudo(), tq("experimentos.pendencias_vazio"), tela->fonte_item(),
                                     cor::texto_apagado);
                vazio->setObjectName(QStringLiteral("pendencias_vazio"));
                vazio->setAlignment(Qt::AlignCenter);
                vazio->setContentsMargins(0, 30, 0, 30);
                lay->addWidget(vazio);
            } else {
                // g is the group the rows were read from. Passing it on makes the buttons act on
                // that group even if the session's group has changed since.
                for (const auto& p : linhas) eu->_card_pendencia_inline(p, g);
            }
            lay->addStretch(1);
        });
    });
}

void PublicacaoTela::_card_zk_institucional_inline(const std::optional<json>& status)
{
    // Without a status or any lines to show, nothing is added and the pending cards start at the
    // top.
    if (!status || !status->is_object() || status->empty()) return;
    const auto linhas = comum::utils::linhas_status_zk(*status);
    if (linhas.empty()) return;
    const bool problema = comum::utils::zk_tem_problema(*status);
    const int H = tela_->altura_tela();
    QWidget* conteudo = tela_->scroll->conteudo();
    auto* lay = qobject_cast<QVBoxLayout*>(conteudo->layout());
    auto* card = new QFrame(conteudo);
    card->setObjectName(QStringLiteral("card_zk"));
    // The #card_zk selector must match the object name set above; it keeps the border and
    // background from spreading to the labels inside the card.
    card->setStyleSheet(QStringLiteral("#card_zk{background:%1;border:1px solid %2;border-radius:8px;}")
                            .arg(pi::css(problema ? cor::pendencia_fundo : cor::fundo_elevado),
                                 pi::css(problema ? cor::ouro : cor::borda_suave)));
    auto* lc = new QVBoxLayout(card);
    lc->setContentsMargins(12, 10, 12, 10);
    lc->setSpacing(2);
    lc->addWidget(rotulo(
        card, (problema ? QStringLiteral("\u26A0 ") : QStringLiteral("\U0001F512 ")) + tq("zk.responsavel_titulo"),
        tela_->fonte_item(), problema ? cor::pendencia_titulo : cor::texto_claro, true));
    std::string texto;
    for (const auto& l : linhas) texto += (texto.empty() ? "" : "\n") + l;
    // Text size follows the screen height with a floor of 10: a height of 1080 gives 13, while 720
    // gives 9 and is raised to 10.
    auto* resumo = rotulo(card, q(texto), std::max(10, H / 80), problema ? cor::creme : cor::texto_secundario);
    resumo->setObjectName(QStringLiteral("zk_resumo"));
    resumo->setWordWrap(true);
    lc->addWidget(resumo);
    if (problema) {
        lc->addSpacing(2);
        auto* acao = rotulo(card, tq("zk.responsavel_acao"), std::max(10, H / 84), cor::pendencia_acao);
        acao->setObjectName(QStringLiteral("zk_acao"));
        acao->setWordWrap(true);
        lc->addWidget(acao);
    }
    // Created without a parent; addLayout below hands it to the list's layout. Its margins set the
    // space around the card.
    auto* envolve = new QHBoxLayout();
    envolve->setContentsMargins(8, 0, 8, 10);
    envolve->addWidget(card);
    lay->addLayout(envolve);
}

void PublicacaoTela::_card_pendencia_inline(const json& p, const std::string& g)
{
    const int H = tela_->altura_tela();
    const std::string uuid = texto_de(p, "uuid");
    std::string nome = texto_de(p, "nome");
    // texto_de returns "" for a missing field and for an empty one, so the key itself is tested
    // before the uuid takes the name's place.
    if (!p.is_object() || !p.contains("nome")) nome = uuid;
    const std::string amb = texto_de(p, "ambiente");
    const std::string por = texto_de(p, "solicitado_por");
    const std::string data =
        ex::_data_local_curta(p.is_object() && p.contains("solicitado_em") ? p["solicitado_em"] : json(""));
    // Any value other than "aula" is shown as the research environment. Requester and date follow
    // only when present, so no separator is left dangling.
    std::string sub = t(amb == "aula" ? "experimentos.ambiente_aula" : "experimentos.ambiente_pesquisa");
    if (!por.empty()) sub += " \u00B7 " + por;
    if (!data.empty()) sub += " \u00B7 " + data;

    QWidget* conteudo = tela_->scroll->conteudo();
    auto* lay = qobject_cast<QVBoxLayout*>(conteudo->layout());
    auto* card = new QFrame(conteudo);
    card->setObjectName(QStringLiteral("card_pendencia"));
    card->setProperty("uuid", q(uuid));
    card->setStyleSheet(QStringLiteral("#card_pendencia{background:%1;border:1px solid %2;border-radius:8px;}")
                            .arg(pi::css(cor::fundo_elevado), pi::css(cor::borda_suave)));
    auto* lc = new QHBoxLayout(card);
    lc->setContentsMargins(12, 10, 12, 10);
    auto* esq = new QVBoxLayout();
    esq->setSpacing(2);
    esq->addWidget(rotulo(card, q(nome), tela_->fonte_item(), cor::texto_forte, true));
    esq->addWidget(rotulo(card, q(sub), std::max(10, H / 80), cor::texto_mudo));
    // The stretch of 1 gives the spare width to the texts and keeps both buttons at the right
    // edge.
    lc->addLayout(esq, 1);
    // A height of 1080 gives 38; 720 gives 25 and is raised to 32.
    const int bh = std::max(32, H / 28);
    auto* autorizar = botao(card, tq("experimentos.autorizar_btn"), tela_->fonte_botao(), bh, cor::autorizar,
                            cor::autorizar_escuro, true, std::max(104, H / 10));
    autorizar->setObjectName(QStringLiteral("btn_autorizar"));
    auto* recusar = botao(card, tq("experimentos.recusar_btn"), tela_->fonte_botao(), bh, cor::botao_claro,
                          cor::botao_claro_hover, false, std::max(96, H / 11));
    recusar->setObjectName(QStringLiteral("btn_recusar"));
    lc->addSpacing(4);
    lc->addWidget(autorizar);
    lc->addSpacing(8);
    lc->addWidget(recusar);
    auto* envolve = new QHBoxLayout();
    envolve->setContentsMargins(8, 5, 8, 5);
    envolve->addWidget(card);
    lay->addLayout(envolve);

    QPointer<PublicacaoTela> eu(this);
    // A redraw can destroy these buttons while the request is running, so the later steps hold
    // guarded pointers and test them.
    QPointer<QPushButton> pa(autorizar), pr(recusar);
    // Shared by both buttons, which differ only in the service passed as op. The role is tested
    // again at the click, and both buttons are disabled before the worker starts so that one
    // request cannot be approved and refused at the same time.
    auto acao = [eu, pa, pr, uuid, g](std::function<bool(const std::string&, const std::string&)> op) {
        if (!eu || !eu->tela_->eh_responsavel()) return;
        if (pa) pa->setEnabled(false);
        if (pr) pr->setEnabled(false);
        comum::AppTelas* app = eu->tela_->app;
        comum::em_trabalhador("publicacao", [op, app, eu, pa, pr, uuid, g] {
            bool ok = false;
            try {
                // An exception leaves ok false, so it is reported like a service that answered
                // false.
                ok = op(uuid, g);
            } catch (...) {
            }
            comum::entregar(eu, [eu, pa, pr, ok] {
                if (!eu || !eu->tela_->modo_pendencias()) return;
                if (ok) {
                    // On success the list is drawn again and the buttons stay disabled; only a
                    // failure enables them for another try.
                    eu->tela_->renderizar_lista();
                    return;
                }
                if (pa) pa->setEnabled(true);
                if (pr) pr->setEnabled(true);
                comum::utils::dialogo_erro(eu->tela_->app, tq("experimentos.acao_erro_rede"));
            });
        });
    };
    // The service is looked up at the click, not when the card is built, and copied into op, so a
    // later swap does not affect a running action.
    QObject::connect(autorizar, &QPushButton::clicked, this, [acao] { acao(servicos().aprovar_escopo_all); });
    QObject::connect(recusar, &QPushButton::clicked, this, [acao] { acao(servicos().recusar_autorizacao); });
}

}  // namespace veltramond::telas::experimentos
