// The study card, its activation and copies, the panel-password gate and
// study deletion.
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "mini/acoes.h"
#include "mini/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/mini/tela_mini.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::mini {

using base::i18n::t;
using base::i18n::tq;
using namespace comum::estilo::mini;
using veltramond::mini::Json;

namespace {

// The rule matches by object name, so it styles only a frame named "cartao" and leaves nested
// labels and frames alone. A frame without that name would get neither background nor border.
QString estilo_cartao(std::string_view borda)
{
    return QStringLiteral("QFrame#cartao{background:%1;border-radius:8px;border:1px solid %2;}")
        .arg(css(cor::fundo_cartao), css(borda));
}

// Border highlight while the pointer is inside the card's rectangle; a leave
// towards one of the card's own widgets keeps it.
class Destaque : public QObject {
public:
    // The card is also the QObject parent, so the filter is deleted along with the card it points
    // to.
    Destaque(QFrame* cartao) : QObject(cartao), cartao_(cartao) {}

protected:
    // One instance watches the card and its descendants, so the sender is ignored and the style is
    // set on the stored card.
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::Enter) {
            cartao_->setStyleSheet(estilo_cartao(cor::borda_sob_ponteiro));
        } else if (ev->type() == QEvent::Leave) {
            // The rectangle and the cursor are compared in global coordinates because the event
            // may come from a nested widget, whose local coordinates have a different origin.
            const QRect r(cartao_->mapToGlobal(QPoint(0, 0)), cartao_->size());
            if (!r.contains(QCursor::pos())) cartao_->setStyleSheet(estilo_cartao(cor::borda_suave));
        }
        // Returning false lets the event continue, so the buttons inside the card keep their own
        // hover behaviour.
        return false;
    }

private:
    QFrame* cartao_;
};

// Gives a click action to widgets that have no clicked signal of their own, such as the link
// labels. The widget given as parent owns the filter.
class Clique : public QObject {
public:
    Clique(QObject* pai, std::function<void()> acao) : QObject(pai), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        // The type is tested first, which makes the cast to QMouseEvent valid. Releases of other
        // buttons fall through to the widget.
        if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
            acao_();
            // The event counts as handled here, so the watched widget does not process this
            // release itself.
            return true;
        }
        return false;
    }

private:
    std::function<void()> acao_;
};

// Recursion over direct children reaches every depth: the card, then its rows, then the labels and
// buttons in them. Widgets added afterwards are not covered, so call it once the content is
// complete. WA_Hover also makes Qt repaint a widget as the pointer enters or leaves it.
void ligar_destaque(QWidget* w, Destaque* d)
{
    w->installEventFilter(d);
    w->setAttribute(Qt::WA_Hover, true);
    for (QWidget* filho : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) ligar_destaque(filho, d);
}

// The text is decoded as UTF-8, which is what QString::fromStdString expects of its input.
void copiar(const std::string& texto)
{
    QClipboard* cb = QGuiApplication::clipboard();
    cb->clear();
    cb->setText(QString::fromStdString(texto));
}

}  // namespace

// A study card's sizes, what it shows of the study, and the frame its steps fill.
struct TelaMini::CartaoPesquisa {
    // The struct lives only while _card_pesquisa runs. Signal handlers outlive it, so the steps
    // copy the values they need into their lambdas instead of capturing the struct by reference.
    Json p;
    int sh = 0, fs = 0, bh2 = 0, fb = 0;
    std::string pid, slug, nome, autores, url_completa, url_pesq;
    bool ativa = false, tem_senha = false;
    // Kept as JSON because the same value both selects the wording of the session count and fills
    // its number.
    Json sessoes;
    QString uuid_curto, host;
    QFrame* cartao = nullptr;
    QVBoxLayout* lc = nullptr;

    // A row of the card, `acima` pixels below the previous one.
    QHBoxLayout* linha(int acima) const
    {
        // Every row is one direct child widget of the card. Labels created with the card as parent
        // are moved under this widget when added to its layout, so _com_senha can drop whole rows
        // by removing direct children.
        auto* w = new QWidget(cartao);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        lc->addSpacing(acima);
        lc->addWidget(w);
        return l;
    }
    QPushButton* botao_copiar() const
    {
        // Sizes follow sh but have a floor: with sh = 1080 the font is 12 and the height 21, while
        // with sh = 768 the divisions give 9 and 15 and the floors 10 and 20 apply.
        return botao(cartao, tq("comum.copiar"), std::max(10, sh / 84), false, cor::botao_discreto,
                     cor::botao_hover_suave, 56, std::max(20, sh / 50), 4);
    }
};

// Builds one card at the end of the parent's layout: it gathers the study's values, creates the
// frame, lets three steps append rows, then installs the highlight. The parent must already have a
// QVBoxLayout, since the cast at the end is used without a test.
void TelaMini::_card_pesquisa(QWidget* parent, const Json& p, int sh, int fs)
{
    CartaoPesquisa c;
    c.p = p;
    c.sh = sh;
    c.fs = fs;
    // With sh = 1080 this gives a button height of 33 and a button font of 15; with sh = 768 the
    // floors of 30 and 12 apply.
    c.bh2 = std::max(30, sh / 32);
    c.fb = std::max(12, sh / 72);
    c.pid = veltramond::mini::campo_texto(p, "id");
    c.ativa = veltramond::mini::verdadeiro(p.value("ativa", Json()));
    c.slug = veltramond::mini::campo_texto(p, "slug");
    c.tem_senha = veltramond::mini::verdadeiro(p.value("tem_senha", Json()));
    // The dash stands in only when the key is absent; a name that is present goes through as it
    // is.
    c.nome = p.contains("nome_pesquisa") ? veltramond::mini::campo_texto(p, "nome_pesquisa") : "\u2014";
    c.autores = veltramond::mini::campo_texto(p, "autores");
    c.sessoes = p.value("sessoes", Json(0));
    c.url_completa = veltramond::mini::link_participante(c.slug);
    c.url_pesq = veltramond::mini::url_painel(c.pid);
    // The short id is for display only. The address that is opened and copied is built from the
    // full id.
    c.uuid_curto = qs(c.pid).left(8);
    c.host = qs(veltramond::mini::host_mini());

    auto* cartao = new QFrame(parent);
    // This name has to match the selector in estilo_cartao.
    cartao->setObjectName(QStringLiteral("cartao"));
    cartao->setStyleSheet(estilo_cartao(cor::borda_suave));
    cartao->setProperty("pid", qs(c.pid));
    auto* lc = new QVBoxLayout(cartao);
    lc->setContentsMargins(16, 14, 16, 14);
    lc->setSpacing(0);
    // Both pointers must be set before the steps run, because linha and botao_copiar build on
    // them.
    c.cartao = cartao;
    c.lc = lc;

    // Each step appends to the same vertical layout, so the call order is the order of the rows on
    // screen.
    _cartao_titulo(c);
    _cartao_links(c);
    _cartao_botoes(c);

    // Must follow the three steps, as only widgets that exist at this moment get the filter.
    ligar_destaque(cartao, new Destaque(cartao));

    // The wrapper puts the spacing outside the card's border: 4 pixels at each side and 6 below,
    // which separates it from the next card.
    auto* moldura = new QWidget(parent);
    auto* lm = new QVBoxLayout(moldura);
    lm->setContentsMargins(4, 0, 4, 6);
    lm->addWidget(cartao);
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(moldura);
}

void TelaMini::_cartao_titulo(const CartaoPesquisa& c)
{
    QFrame* cartao = c.cartao;
    const int sh = c.sh;
    const bool ativa = c.ativa;
    QHBoxLayout* l1 = c.linha(0);
    l1->addWidget(rotulo(cartao, qs(c.nome), c.fs, true, ativa ? cor::texto : cor::texto_mudo));
    // The stretch pushes the lock and the status to the right edge.
    l1->addStretch(1);
    // The lock appears under the same flag that makes _cartao_botoes ask for the password.
    if (c.tem_senha) {
        auto* cadeado = rotulo(cartao, QStringLiteral("\U0001F512"), std::max(11, sh / 75), false, cor::texto_apagado);
        cadeado->setObjectName(QStringLiteral("cadeado"));
        l1->addWidget(cadeado);
        l1->addSpacing(6);
    }
    // The state is shown by a filled or hollow circle as well as by colour and wording.
    auto* estado = rotulo(cartao,
                          ativa ? QStringLiteral("\u25CF ") + tq("mini.status_pesquisa_ativa")
                                : QStringLiteral("\u25CB ") + tq("mini.status_pesquisa_inativa"),
                          std::max(11, sh / 75), false, ativa ? cor::mini_ok : cor::texto_apagado);
    l1->addWidget(estado);

    // Without authors the row is not created at all, so its 4 pixel gap disappears too.
    if (!c.autores.empty()) {
        QHBoxLayout* l2 = c.linha(4);
        l2->addWidget(rotulo(cartao, qs(c.autores), std::max(11, sh / 78), false, cor::texto_mudo));
        l2->addStretch(1);
    }
}

void TelaMini::_cartao_links(const CartaoPesquisa& c)
{
    QFrame* cartao = c.cartao;
    const int sh = c.sh;
    // Local copies, so that the lambdas below can capture them by value and stay valid after the
    // struct is gone.
    const std::string url_completa = c.url_completa, url_pesq = c.url_pesq;
    const QString host = c.host, uuid_curto = c.uuid_curto;
    // The label shows host and path only; clicking and copying use url_completa.
    const QString texto_link = host + QStringLiteral("/p/") + qs(c.slug);
    QHBoxLayout* l3 = c.linha(2);
    auto* lbl_link = rotulo(cartao, texto_link, std::max(11, sh / 78), false, cor::mini_link);
    lbl_link->setCursor(Qt::PointingHandCursor);
    lbl_link->installEventFilter(new Clique(lbl_link, [url_completa] { abrir_url_fn(url_completa); }));
    l3->addWidget(lbl_link);
    l3->addSpacing(6);
    auto* copiar1 = c.botao_copiar();
    copiar1->setObjectName(QStringLiteral("copiar_link"));
    l3->addWidget(copiar1);
    l3->addStretch(1);
    l3->addWidget(rotulo(cartao, tq(veltramond::mini::chave_contagem("mini.n_sessoes", c.sessoes), {{"n", c.sessoes}}),
                         std::max(11, sh / 78), false, cor::texto_apagado));
    // The label shows "Copied!" for a while; the timer belongs to the main
    // window and restores only a label that still exists.
    auto copiar_e_avisar = [this](QLabel* lbl, std::string url, std::function<QString()> texto) {
        // The copy happens at once and the label then confirms it. The normal text is passed as a
        // function, so it is produced when the label is restored, 1800 ms later, and a translated
        // prefix is looked up again at that time.
        copiar(url);
        lbl->setText(tq("mini.copiado"));
        QPointer<QLabel> guarda(lbl);
        comum::utils::after(app, 1800, [guarda, texto] {
            if (guarda) guarda->setText(texto());
        });
    };
    // With the card as context object the connection ends when the card is destroyed, so the
    // captured label pointer is not used after that.
    connect(copiar1, &QPushButton::clicked, cartao,
            [=] { copiar_e_avisar(lbl_link, url_completa, [texto_link] { return texto_link; }); });

    // A study without an id has no panel address to show, so the whole row is left out.
    if (!c.pid.empty()) {
        QHBoxLayout* l4 = c.linha(0);
        // An id starting with "3f2a9c10-77" is shown as the host followed by
        // "/pesquisador/3f2a9c10" and an ellipsis.
        auto texto_painel = [host, uuid_curto] {
            return tq("mini.painel_prefixo") + host + QStringLiteral("/pesquisador/") + uuid_curto +
                   QStringLiteral("\u2026");
        };
        auto* lbl_painel = rotulo(cartao, texto_painel(), std::max(10, sh / 84), false, cor::texto_mudo);
        lbl_painel->setCursor(Qt::PointingHandCursor);
        lbl_painel->installEventFilter(new Clique(lbl_painel, [url_pesq] { abrir_url_fn(url_pesq); }));
        l4->addWidget(lbl_painel);
        l4->addSpacing(6);
        auto* copiar2 = c.botao_copiar();
        copiar2->setObjectName(QStringLiteral("copiar_painel"));
        l4->addWidget(copiar2);
        l4->addStretch(1);
        connect(copiar2, &QPushButton::clicked, cartao, [=] { copiar_e_avisar(lbl_painel, url_pesq, texto_painel); });
    }
}

void TelaMini::_cartao_botoes(const CartaoPesquisa& c)
{
    QFrame* cartao = c.cartao;
    const int sh = c.sh, fb = c.fb, bh2 = c.bh2;
    const bool ativa = c.ativa, tem_senha = c.tem_senha;
    const Json& p = c.p;
    QHBoxLayout* l5 = c.linha(8);
    // The click handlers reach the card through this guard, which turns null once the card is
    // destroyed.
    QPointer<QFrame> guarda_cartao(cartao);
    // Wraps an action according to the password flag. Without a password the action is returned
    // unchanged and runs on the click; with one, the click opens the prompt and the action becomes
    // its callback. The flag is the one read when the card was built, so a change takes effect
    // when the card is built again.
    auto cmd_com_senha = [this, tem_senha, p, guarda_cartao](std::function<void()> acao) -> std::function<void()> {
        if (!tem_senha) return acao;
        return [this, p, guarda_cartao, acao] {
            if (guarda_cartao) _com_senha(guarda_cartao, p, acao);
        };
    };
    auto* editar = botao(cartao, tq("mini.editar_pesquisa_btn"), fb, false, cor::botao, cor::botao_hover_suave,
                         std::max(110, sh / 10), bh2, bh2 / 4);
    editar->setObjectName(QStringLiteral("editar"));
    // The caption names what the click will do, so an active study offers "deactivate" and an
    // inactive one "activate".
    auto* ativar = botao(cartao, ativa ? tq("comum.desativar") : tq("comum.ativar"), fb, false,
                         ativa ? cor::botao : cor::mini_ativar, cor::botao_hover_suave, std::max(80, sh / 13), bh2,
                         bh2 / 4);
    ativar->setObjectName(QStringLiteral("ativar"));
    auto* excluir = botao(cartao, QStringLiteral("\U0001F5D1 ") + tq("comum.excluir"), fb, false, cor::mini_remover,
                          cor::mini_remover_escuro, std::max(88, sh / 12), bh2, bh2 / 4);
    excluir->setObjectName(QStringLiteral("excluir"));
    // An action behind a password runs only after the check has answered, by which time the screen
    // may have been destroyed. The guard makes it do nothing then. The study's JSON is captured by
    // value for the same reason.
    QPointer<TelaMini> eu(this);
    const auto acao_editar = cmd_com_senha([eu, p] {
        if (eu) eu->_abrir_edicao(p);
    });
    const auto acao_ativar = cmd_com_senha([eu, p] {
        if (eu) eu->_toggle_ativa(p);
    });
    const auto acao_excluir = cmd_com_senha([eu, p] {
        if (eu) eu->_excluir_pesquisa(p);
    });
    connect(editar, &QPushButton::clicked, cartao, [acao_editar] { acao_editar(); });
    connect(ativar, &QPushButton::clicked, cartao, [acao_ativar] { acao_ativar(); });
    connect(excluir, &QPushButton::clicked, cartao, [acao_excluir] { acao_excluir(); });
    l5->addWidget(editar);
    l5->addSpacing(8);
    l5->addWidget(ativar);
    l5->addSpacing(8);
    // Keeps the delete button at the right edge, apart from the other two.
    l5->addStretch(1);
    l5->addWidget(excluir);
}

// Reverses the state recorded in the given JSON, so the result depends on the data the card was
// built from. An active study gives nova = false and skips the limit check; an inactive one gives
// nova = true and must pass it.
void TelaMini::_toggle_ativa(const Json& p)
{
    const bool nova = !veltramond::mini::verdadeiro(p.value("ativa", Json()));
    // The limit is judged on the data already held, before any request is sent. Deactivating is
    // never held back by it.
    if (nova && !veltramond::mini::pode_ativar(_dados, _campus_id)) {
        comum::utils::dialogo_info(app, tq("mini.limite_2_ativas"));
        return;
    }
    const std::string pid = veltramond::mini::campo_texto(p, "id");
    const std::string slug = veltramond::mini::campo_texto(p, "slug");
    // A study with no entry in _chaves is still handled, with an empty key passed on.
    const auto it = _chaves.find(pid);
    const std::string chave = it == _chaves.end() ? std::string() : it->second;
    // The job holds copies of its inputs, so it does not depend on p or on this call still being
    // active.
    _em_fundo([pid, slug, chave,
               nova] { return _tentar([&] { veltramond::mini::alternar_ativa(pid, slug, chave, nova); }); },
              [this](std::optional<std::string> erro) {
                  // An empty optional means success. The list is then loaded again instead of the
                  // card being changed in place; on failure the card stays as it was.
                  if (erro)
                      comum::utils::dialogo_erro(app, qs(*erro));
                  else
                      _carregar();
              });
}

// Turns the card into a password prompt and runs the callback only after verificar_senha reports
// ok. The old rows are destroyed on the way, so every way back to the normal card goes through
// rebuilding the list.
void TelaMini::_com_senha(QFrame* card, const Json& p, std::function<void()> callback)
{
    const int sh = _sh;
    const int fs = std::max(13, sh / 62);
    const int bh = std::max(32, sh / 28);
    // The card frame stays; its content becomes the prompt.
    for (QWidget* w : card->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        // Hidden now, deleted later: the button whose click led here is among these widgets and is
        // still delivering its signal, so deleting it directly would destroy the sender in use.
        w->deleteLater();
    }
    // The existing layout is emptied and reused, since a widget can hold only one. Deleting the
    // items frees spacers and wrappers, not the widgets, which the loop above has dealt with.
    auto* lay = qobject_cast<QVBoxLayout*>(card->layout());
    while (QLayoutItem* item = lay->takeAt(0)) delete item;
    lay->setContentsMargins(14, 14, 14, 14);
    lay->addWidget(rotulo(card, tq("mini.senha_pesquisa_titulo"), fs, true, cor::texto));
    lay->addSpacing(6);
    auto* e_senha = entrada(card, fs, true);
    e_senha->setObjectName(QStringLiteral("e_senha"));
    lay->addWidget(e_senha);
    lay->addSpacing(4);
    auto* lbl_err = rotulo(card, QString(), std::max(11, sh / 75), false, cor::mini_erro, true);
    lbl_err->setObjectName(QStringLiteral("lbl_err"));
    lay->addWidget(lbl_err);
    lay->addSpacing(6);
    auto* rod = new QWidget(card);
    auto* lr = new QHBoxLayout(rod);
    lr->setContentsMargins(0, 0, 0, 0);
    lr->addStretch(1);
    auto* confirmar = botao(rod, tq("comum.confirmar"), fs, true, cor::marca, cor::marca_escura, 90, bh, bh / 4);
    confirmar->setObjectName(QStringLiteral("confirmar"));
    auto* cancelar = botao(rod, tq("comum.cancelar"), fs, false, cor::botao, cor::botao_hover_suave, 90, bh, bh / 4);
    cancelar->setObjectName(QStringLiteral("cancelar"));
    lr->addWidget(confirmar);
    lr->addSpacing(6);
    lr->addWidget(cancelar);
    lay->addWidget(rod);
    // The former rows no longer exist, so cancelling reloads the list to get the card back.
    connect(cancelar, &QPushButton::clicked, this, [this] { _carregar(); });

    const std::string pesquisa_id = veltramond::mini::campo_texto(p, "id");
    // The prompt can be removed while a check is running, so its widgets are reached through
    // guards.
    QPointer<QLineEdit> g_senha(e_senha);
    QPointer<QLabel> g_err(lbl_err);
    QPointer<QPushButton> g_conf(confirmar);
    // One check at a time: a second confirm while one runs would run the
    // guarded action twice.
    auto confirmar_fn = [this, g_senha, g_err, g_conf, pesquisa_id, callback] {
        // Enter in the field arrives here even when the button is disabled, so the button's state
        // is tested explicitly and serves as the "check running" flag for both triggers.
        if (!g_senha || !g_conf || !g_conf->isEnabled()) return;
        const std::string digitada = g_senha->text().toStdString();
        // An empty field is ignored without a message or a request.
        if (digitada.empty()) return;
        _ocupado(
            Espera{.botoes = {g_conf}, .aviso = g_err, .texto = tq("mini.verificando")},
            [pesquisa_id, digitada] { return veltramond::mini::verificar_senha(pesquisa_id, digitada); },
            [g_senha, g_err, callback](veltramond::mini::Verificacao v) {
                // Success does not depend on the prompt's widgets; the callback brings its own
                // guard for the screen.
                if (v.estado == veltramond::mini::Verificacao::Estado::ok) {
                    callback();
                    return;
                }
                if (!g_err) return;
                // A refused password is cleared and the field focused for another try. Any other
                // outcome shows the reported message and keeps what was typed, so the same
                // password can be sent again.
                if (v.estado == veltramond::mini::Verificacao::Estado::recusada) {
                    g_err->setText(tq("login.erro"));
                    if (g_senha) {
                        g_senha->clear();
                        g_senha->setFocus();
                    }
                } else {
                    g_err->setText(tq("comum.erro_prefixo", {{"msg", v.mensagem}}));
                }
            });
    };
    connect(confirmar, &QPushButton::clicked, this, confirmar_fn);
    connect(e_senha, &QLineEdit::returnPressed, this, confirmar_fn);
    e_senha->setFocus();
}

// Asks first, then deletes in the background. Answering no leaves without any request.
void TelaMini::_excluir_pesquisa(const Json& p)
{
    // A study lacking the name key is called by a generic translated phrase, so the question still
    // reads as a sentence.
    const std::string nome = p.contains("nome_pesquisa") ? veltramond::mini::campo_texto(p, "nome_pesquisa")
                                                         : t("mini.esta_pesquisa");
    if (!comum::utils::dialogo_sim_nao(app, tq("mini.excluir_pesquisa_confirm", {{"nome", nome}}), cor::vinho)) return;
    const std::string pid = veltramond::mini::campo_texto(p, "id");
    const std::string slug = veltramond::mini::campo_texto(p, "slug");
    const auto it = _chaves.find(pid);
    const std::string chave = it == _chaves.end() ? std::string() : it->second;
    // excluir_pesquisa returns the optional error text itself, so this job needs no _tentar around
    // it, unlike the one in _toggle_ativa.
    _em_fundo([pid, slug, chave] { return veltramond::mini::excluir_pesquisa(pid, slug, chave); },
              [this](std::optional<std::string> erro) {
                  // As in _toggle_ativa, an empty optional is success, and the reload is what
                  // makes the card disappear.
                  if (erro)
                      comum::utils::dialogo_erro(app, qs(*erro));
                  else
                      _carregar();
              });
}

}  // namespace veltramond::telas::mini
