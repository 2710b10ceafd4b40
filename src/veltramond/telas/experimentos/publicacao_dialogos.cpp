// Publishing from the Experiments screen: the command's preconditions, the
// scope dialog, the run with its progress card, and the two popups of a
// published experiment.
#include <memory>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/json_entrada.h"
#include "dados/gerenciador.h"
#include "telas/comum/sobrepostos.h"
#include "telas/comum/em_fundo.h"
#include "telas/experimentos/publicacao_interno.h"
#include "telas/experimentos/publicacao_nucleo.h"
#include "telas/experimentos/publicacao_tela.h"
#include "telas/experimentos/tela_experimentos.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::experimentos {

namespace ex = experimentos;
namespace ger = dados::gerenciador;
namespace pi = publicacao::interno;
using base::i18n::t;
using base::i18n::tq;
using pi::botao;
using pi::q;
using pi::rotulo;
using pi::viva;
using publicacao::servicos;
using publicacao::texto_de;

namespace {

// Reads a count that may arrive as a number or as text, and gives 0 for everything else: a missing
// key, null, a boolean, or text that does not start with a number. A number 2.7 gives 2 and the
// text "3" gives 3.
long long numero_de(const nlohmann::ordered_json& obj, const char* chave)
{
    // The test must come first: on a const object, operator[] with a missing key is undefined
    // behaviour, not a null.
    if (!obj.is_object() || !obj.contains(chave)) return 0;
    const auto& v = obj[chave];
    namespace je = base::json_entrada;
    // A count: a fraction loses it, past 64 bits it stays at the end of the range.
    if (v.is_number())
        return je::inteiro(v, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(0);
    if (v.is_string()) {
        try {
            // stoll stops at the first character that is not a digit, so "4 campi" still gives 4.
            // Text without a leading number, or past 64 bits, throws and ends as 0, unlike a JSON
            // number, which saturates.
            return std::stoll(v.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

}  // namespace

// ---- publish command ---------------------------------------------------------------

bool PublicacaoTela::_tem_k1_para_publicar()
{
    // The popup below is shown only when the service answers that there is no key. A throw is not
    // an answer, so it lets the command go on.
    try {
        if (servicos().k1_disponivel()) return true;
    } catch (...) {
        return true;  // the publisher refuses an unsealed package itself
    }
    comum::utils::dialogo_info(tela_->app, tq("experimentos.publicar_sem_k1_recusado"));
    return false;
}

// Runs the preconditions in order (profile, lock, key, group) and publishes only when all of them
// hold. Each refusal but the profile one tells the user why. The end is either the scope dialog or
// a direct run, and both receive the record read again here, not the one the card was drawn with.
void PublicacaoTela::publicar(const json& exp)
{
    const std::string perfil = this->perfil();
    // Other profiles leave without a message.
    if (perfil != "professor" && perfil != "pesquisador") return;
    // The lock as the store holds it now: the lab sync may have locked the
    // experiment since its card was drawn.
    const json atual = registro_atual(exp);
    // The type is tested before get<bool>(), which throws on anything but a boolean. A missing or
    // non-boolean field counts as not locked.
    const bool travado = atual.contains("travado") && atual["travado"].is_boolean() && atual["travado"].get<bool>();
    // A lock stops everyone but the person responsible, who goes on to the next checks.
    if (travado && !tela_->eh_responsavel()) {
        comum::utils::dialogo_info(tela_->app, tq("experimentos.travado_publicar"));
        return;
    }
    if (!_tem_k1_para_publicar()) return;
    const json v = vinculo();
    const std::string g = publicacao::grupo_de(v);
    // Everything after this point needs the group as the place to publish to, so an empty one ends
    // the command here, before any overlay is put up.
    if (g.empty()) {
        TelaExperimentos::log_diagnostico("_publicar: vinculo sem instituicao nem fingerprint; nada publicado");
        comum::utils::dialogo_info(tela_->app, tq("experimentos.publicar_sem_grupo"));
        return;
    }
    const std::string campus_id = texto_de(v, "campus_id");
    // The question only makes sense when there is a choice: a known campus and more than one of
    // them. With n_campus 3 the dialog opens; with 1, or with the field missing (read as 0), the
    // run starts at once.
    if (!campus_id.empty() && numero_de(v, "n_campus") > 1) {
        _dialogo_escopo(atual, g, campus_id, texto_de(v, "campus_nome"));
        return;
    }
    // Nobody was asked, so the scope stays unset, which is different from the explicit "campus"
    // and "all" that the dialog passes.
    _publicar_exec(atual, g, std::nullopt, campus_id);
}

// ---- scope dialog ------------------------------------------------------------------------

// The scope dialog: what its steps share (the record to publish, the sizes,
// the backdrop and the extra panel under the three buttons).
struct PublicacaoTela::Escopo {
    // A copy, because the dialog's callbacks outlive the reference that publicar received.
    json exp;
    std::string grupo, campus_id, campus_nome;
    int fs = 0, fp = 0, bh = 0, card_w = 0;
    // Weak pointers: answers come back from a worker after the dialog or the screen may have gone,
    // and these turn null when their object is destroyed. They also keep the shared state from
    // owning the widgets whose callbacks hold it.
    QPointer<QFrame> fundo;
    QPointer<PublicacaoTela> eu;
    // Plain pointers into the card, valid only while the backdrop is up. Code that runs late has
    // to test viva(fundo) before using them.
    QFrame* f_extra = nullptr;
    QVBoxLayout* lx = nullptr;
    QWidget* fim_extra = nullptr;
    // Which panel is shown: a check's answer applies only to the panel that asked.
    int painel = 0;
    // One password check at a time for the whole dialog, not for each panel: the flag stays set
    // while a check runs even if the panel is rebuilt.
    bool verificando = false;
};

// Builds the three buttons and a hidden panel below them, which the institution button fills
// later. The state is held by a shared_ptr copied into the callbacks, so it lives as long as any
// button or pending answer still needs it.
void PublicacaoTela::_dialogo_escopo(const json& exp, const std::string& grupo, const std::string& campus_id,
                                     const std::string& campus_nome)
{
    const int sh = tela_->altura_tela();
    // Sizes follow the screen but have a floor. At 1920x1080 the font is 1080/62 = 17 and the
    // button height 1080/26 = 41; at 1366x768 the divisions give 12 and 29, so the floors 13 and
    // 36 apply.
    const int fs = std::max(13, sh / 62);
    const int bh = std::max(36, sh / 26);
    const int card_w = std::max(460, tela_->app->sw() / 4);
    auto d = std::make_shared<Escopo>(Escopo{.exp = exp,
                                             .grupo = grupo,
                                             .campus_id = campus_id,
                                             .campus_nome = campus_nome,
                                             .fs = fs,
                                             .fp = std::max(11, sh / 75),
                                             .bh = bh,
                                             .card_w = card_w});
    QVBoxLayout* lay = nova_sobreposicao(card_w, false);
    QWidget* card = lay->parentWidget();
    // Read after nova_sobreposicao, so that it refers to this dialog's backdrop and not to an
    // earlier one.
    d->fundo = sobreposicao_;
    d->eu = this;
    QPointer<PublicacaoTela> eu(this);

    auto* titulo = rotulo(card, tq("experimentos.escopo_pergunta"), fs, cor::texto_forte, true, card_w - 48);
    lay->addSpacing(20);
    lay->addWidget(titulo, 0, Qt::AlignHCenter);
    lay->addSpacing(12);

    QString txt_campus = QStringLiteral("\U0001F4CD ") + tq("experimentos.escopo_campus");
    // The name is optional in the link data; without it the button would show an empty pair of
    // parentheses.
    if (!campus_nome.empty()) txt_campus += QStringLiteral("  (") + q(campus_nome) + QStringLiteral(")");
    auto* btn_campus = botao(card, txt_campus, fs, bh, cor::marca, cor::marca_escura, false, card_w - 48);
    btn_campus->setObjectName(QStringLiteral("escopo_campus"));
    // setStyleSheet replaces the whole sheet, so the alignment is appended to what botao had set;
    // setting it alone would lose the colours.
    btn_campus->setStyleSheet(btn_campus->styleSheet() + QStringLiteral("QPushButton{text-align:left;}"));
    auto* btn_inst = botao(card, QStringLiteral("\U0001F3E2 ") + tq("experimentos.escopo_inst"), fs, bh, cor::vinho,
                           cor::vinho_escuro_pub, false, card_w - 48);
    btn_inst->setObjectName(QStringLiteral("escopo_inst"));
    btn_inst->setStyleSheet(btn_inst->styleSheet() + QStringLiteral("QPushButton{text-align:left;}"));
    auto* btn_cancelar =
        botao(card, tq("comum.cancelar"), fs, bh - 6, cor::botao, cor::botao_hover_suave, false, card_w - 48);
    btn_cancelar->setObjectName(QStringLiteral("escopo_cancelar"));
    lay->addWidget(btn_campus, 0, Qt::AlignHCenter);
    lay->addSpacing(8);
    lay->addWidget(btn_inst, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    lay->addWidget(btn_cancelar, 0, Qt::AlignHCenter);
    lay->addSpacing(20);

    auto* f_extra = new QFrame(card);
    f_extra->setObjectName(QStringLiteral("f_extra"));
    f_extra->setFixedWidth(card_w - 48);
    // The rule selects by object name, so the name set above and the one here must stay the same.
    // The selector also keeps the background from spreading to the labels and buttons inside the
    // panel.
    f_extra->setStyleSheet(
        QStringLiteral("#f_extra{background:%1;border-radius:8px;}").arg(pi::css(cor::fundo_cartao)));
    auto* lx = new QVBoxLayout(f_extra);
    lx->setContentsMargins(12, 10, 12, 10);
    lx->setSpacing(4);
    // Panel and bottom spacer stay hidden until _escopo_limpar shows them; the card starts with
    // the buttons alone.
    f_extra->hide();
    lay->addWidget(f_extra, 0, Qt::AlignHCenter);
    auto* fim_extra = new QWidget(card);
    fim_extra->setFixedHeight(8);
    fim_extra->hide();
    lay->addWidget(fim_extra);
    d->f_extra = f_extra;
    d->lx = lx;
    d->fim_extra = fim_extra;

    QObject::connect(btn_cancelar, &QPushButton::clicked, this, [eu] {
        if (eu) eu->fechar_sobreposicao();
    });
    // Publishing to one's own campus needs no authorization: no lookup, no password, nothing left
    // pending.
    QObject::connect(btn_campus, &QPushButton::clicked, this,
                     [d] { _escopo_executar(*d, std::string("campus"), false, ""); });
    // The button is passed twice on purpose: the plain pointer is used during the click itself,
    // while the button surely exists, and the guarded one when the lookup's answer arrives.
    QPointer<QPushButton> p_inst(btn_inst);
    QObject::connect(btn_inst, &QPushButton::clicked, this,
                     [d, btn_inst, p_inst] { _escopo_instituicao(d, btn_inst, p_inst); });
}

// The common exit of the dialog: every choice that leads to a publication ends here, with the
// scope it settled on.
void PublicacaoTela::_escopo_executar(const Escopo& d, const std::optional<std::string>& scope, bool pendente,
                                      const std::string& nome)
{
    // Once the backdrop is closed, a late answer or a second click publishes nothing.
    if (!d.eu || !viva(d.fundo)) return;
    // The dialog closes first because _publicar_exec puts up an overlay of its own.
    d.eu->fechar_sobreposicao();
    d.eu->_publicar_exec(d.exp, d.grupo, scope, d.campus_id, pendente, nome);
}

// Empties the extra panel for its next content and makes it visible. Each panel builder calls it
// before adding anything.
void PublicacaoTela::_escopo_limpar(Escopo& d)
{
    // The new number tells a password check begun in the previous panel that its fields are gone.
    ++d.painel;
    // takeAt hands the item over to the caller, so it is deleted here. That does not delete the
    // widget it holds, which needs its own deleteLater; a spacing item has no widget and is simply
    // freed.
    while (QLayoutItem* it = d.lx->takeAt(0)) {
        if (QWidget* w = it->widget()) w->deleteLater();
        delete it;
    }
    d.f_extra->show();
    d.fim_extra->show();
}

// Decides how the whole institution may be chosen. The person responsible gets it at once. Anyone
// else waits for a lookup: if a responsible person exists, the way is a request to them; if there
// is none, a password; if that could not be found out, only an error text.
void PublicacaoTela::_escopo_instituicao(std::shared_ptr<Escopo> d, QPushButton* btn_inst, QPointer<QPushButton> p_inst)
{
    QPointer<PublicacaoTela> eu = d->eu;
    if (!eu) return;
    if (eu->tela_->eh_responsavel()) {
        _escopo_executar(*d, std::string("all"), false, "");
        return;
    }
    // Stays disabled while the lookup runs, so repeated clicks do not start several; the answer
    // enables it again.
    btn_inst->setEnabled(false);
    // Taken on the interface thread, so the worker holds its own callable and does not reach for
    // the services.
    auto consultar = servicos().consultar_responsavel;
    comum::em_trabalhador("publicacao", [=] {
        publicacao::ConsultaResponsavel r;
        try {
            r = consultar();
        } catch (...) {
        }
        // Widgets are touched only from the interface thread, so the answer goes back through
        // entregar before anything is shown.
        comum::entregar(eu, [=] {
            // The dialog may have been cancelled during the lookup; its panel pointers must not be
            // used then.
            if (!eu || !viva(d->fundo)) return;
            if (p_inst) p_inst->setEnabled(true);
            // Only a confirmed absence lets a password open the whole
            // institution; a lookup that failed says so and offers nothing.
            if (r.estado == publicacao::Responsavel::existe)
                _escopo_pendente(d, r.nome);
            else if (r.estado == publicacao::Responsavel::ausente)
                _escopo_senha(d);
            else
                _escopo_erro_consulta(d);
        });
    });
}

// Shown when someone is responsible for the institution. The button publishes to the campus right
// away and, after that succeeds, asks for the wider scope.
void PublicacaoTela::_escopo_pendente(std::shared_ptr<Escopo> d, const std::string& nome)
{
    _escopo_limpar(*d);
    QString txt = tq("experimentos.escopo_pendente_aviso");
    // The lookup can confirm that the person exists without giving a name; the line is then left
    // out.
    if (!nome.empty())
        txt += QStringLiteral("\n\n") + tq("experimentos.escopo_responsavel") + QStringLiteral(": ") + q(nome);
    auto* l = rotulo(d->f_extra, txt, d->fp, cor::texto_brando, false, d->card_w - 96);
    l->setObjectName(QStringLiteral("escopo_aviso"));
    d->lx->addWidget(l);
    auto* b = botao(d->f_extra, tq("experimentos.escopo_solicitar"), d->fs, d->bh - 6, cor::vinho,
                    cor::vinho_escuro_pub, true);
    b->setObjectName(QStringLiteral("escopo_solicitar"));
    d->lx->addSpacing(6);
    d->lx->addWidget(b);
    // The button is also the context object, so the connection ends with it when the panel is
    // cleared. The flag true marks the run as pending, and the campus name goes along for the
    // request and the notification.
    QObject::connect(b, &QPushButton::clicked, b,
                     [d] { _escopo_executar(*d, std::string("campus"), true, d->campus_nome); });
}

void PublicacaoTela::_escopo_erro_consulta(std::shared_ptr<Escopo> d)
{
    _escopo_limpar(*d);
    auto* l = rotulo(d->f_extra, tq("experimentos.escopo_responsavel_indisponivel"), d->fp, cor::erro_palido, false,
                     d->card_w - 96);
    l->setObjectName(QStringLiteral("escopo_aviso"));
    d->lx->addWidget(l);
}

// Builds the password field, a message line and the confirm button. The check itself is done by
// _escopo_confirmar_senha, through guarded pointers because the panel can be rebuilt while it
// runs.
void PublicacaoTela::_escopo_senha(std::shared_ptr<Escopo> d)
{
    _escopo_limpar(*d);
    QFrame* f_extra = d->f_extra;
    QVBoxLayout* lx = d->lx;
    const int fp = d->fp, fs = d->fs;
    // Must be read after _escopo_limpar, which has just raised the number. The first panel of a
    // dialog gets 1; the institution button pressed again makes a panel 2, and a check that
    // carries 1 no longer matches it.
    const int meu_painel = d->painel;
    lx->addWidget(rotulo(f_extra, tq("experimentos.escopo_senha"), fp, cor::texto_secundario, false, d->card_w - 96));
    auto* e_senha = new QLineEdit(f_extra);
    e_senha->setObjectName(QStringLiteral("e_senha"));
    e_senha->setEchoMode(QLineEdit::Password);
    QFont fe = e_senha->font();
    fe.setPixelSize(fs);
    e_senha->setFont(fe);
    e_senha->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:4px;"
                       "lineedit-password-character:9679;}")
            .arg(pi::css(cor::fundo_elevado), pi::css(cor::texto_forte), pi::css(cor::borda)));
    lx->addWidget(e_senha);
    // Starts empty and later carries both the progress text and the error.
    auto* lbl_err = rotulo(f_extra, QString(), fp, cor::erro_palido);
    lbl_err->setObjectName(QStringLiteral("lbl_err"));
    lx->addWidget(lbl_err);
    auto* b = botao(f_extra, tq("comum.confirmar"), fs, d->bh - 6, cor::vinho, cor::vinho_escuro_pub, true);
    b->setObjectName(QStringLiteral("escopo_confirmar"));
    lx->addWidget(b);
    QPointer<QLineEdit> pe(e_senha);
    QPointer<QLabel> pl(lbl_err);
    // Enter and the button share one callback, so both obey the same guard against a second check.
    auto confirmar = [d, pe, pl, meu_painel] { _escopo_confirmar_senha(d, pe, pl, meu_painel); };
    QObject::connect(e_senha, &QLineEdit::returnPressed, e_senha, confirmar);
    QObject::connect(b, &QPushButton::clicked, b, confirmar);
    e_senha->setFocus();
}

void PublicacaoTela::_escopo_confirmar_senha(std::shared_ptr<Escopo> d, QPointer<QLineEdit> pe, QPointer<QLabel> pl,
                                             int meu_painel)
{
    QPointer<PublicacaoTela> eu = d->eu;
    QPointer<QFrame> fundo = d->fundo;
    if (!pe || !pl) return;
    const std::string senha = pe->text().toStdString();
    // An empty field is not sent, and while a check runs another Enter or click is dropped.
    if (senha.empty() || d->verificando) return;
    d->verificando = true;
    // Text and colour are set together because the same label may still be red from an earlier
    // refusal.
    pl->setText(tq("experimentos.escopo_verificando"));
    pl->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(pi::css(cor::texto_suave)));
    const std::string perfil = [&] {
        const std::string p = eu->perfil();
        // The check needs some profile; an empty one is checked as "professor".
        return p.empty() ? std::string("professor") : p;
    }();
    auto verificar = servicos().verificar_senha;
    comum::em_trabalhador("publicacao", [=] {
        // Starts false, so a check that throws never opens the whole institution.
        bool ok = false;
        try {
            ok = verificar(perfil, senha);
        } catch (...) {
        }
        comum::entregar(eu, [=] {
            // Cleared before any return, otherwise one answer that came too late would block every
            // later check of this dialog.
            d->verificando = false;
            if (!eu || !viva(fundo)) return;
            if (ok) {
                _escopo_executar(*d, std::string("all"), false, "");
                return;
            }
            // A refusal is written only into the panel that asked. If another has replaced it
            // meanwhile, its fields are left alone.
            if (d->painel != meu_painel || !pe || !pl) return;
            pl->setText(tq("experimentos.escopo_senha_erro"));
            pl->setStyleSheet(folha("color:@erro_palido;background:transparent;"));
            pe->clear();
            pe->setFocus();
        });
    });
}

// ---- publication run -------------------------------------------------------------------------

namespace {
// Seconds a publication runs before the card offers to stop waiting for it.
constexpr int ESPERA_ANTES_DE_PARAR_S = 5;
}  // namespace

// Puts up the progress card, publishes in a worker and reports the end on the interface thread. An
// unset scope means that no question was asked. With pendente, a successful publication is
// followed by the authorization request, which uses campus_nome.
void PublicacaoTela::_publicar_exec(const json& exp, const std::string& grupo, const std::optional<std::string>& scope,
                                    const std::string& campus_id, bool pendente, const std::string& campus_nome)
{
    const int sh = tela_->altura_tela();
    const int card_w = std::max(380, tela_->app->sw() / 4);
    QVBoxLayout* lay = nova_sobreposicao(card_w, false);
    QWidget* card = lay->parentWidget();
    QPointer<QFrame> fundo = sobreposicao_;
    auto* lbl = rotulo(card, tq("experimentos.publicando"), std::max(13, sh / 62), cor::texto, false, card_w - 48);
    lbl->setObjectName(QStringLiteral("lbl_publicando"));
    lbl->setAlignment(Qt::AlignCenter);
    lay->addSpacing(24);
    lay->addWidget(lbl, 0, Qt::AlignHCenter);
    lay->addSpacing(24);
    QPointer<QLabel> plbl(lbl);
    // A backend that does not answer keeps the run waiting: after a few
    // seconds the card says what it waits for, and the wait can be left.
    // The run goes on and its result still updates the card's badge.
    auto* parar = botao(card, tq("experimentos.parar_espera"), std::max(12, sh / 68), std::max(30, sh / 30), cor::botao,
                        cor::botao_hover, false, std::max(160, card_w / 2), 7);
    parar->setObjectName(QStringLiteral("btn_parar_espera"));
    lay->addWidget(parar, 0, Qt::AlignHCenter);
    lay->addSpacing(12);
    // The button takes its place in the layout from the start but stays hidden; the timer below
    // decides when it appears.
    parar->hide();
    {
        QPointer<PublicacaoTela> eu_parar(this);
        QObject::connect(parar, &QPushButton::clicked, this, [eu_parar] {
            if (eu_parar) eu_parar->fechar_sobreposicao();
        });
        QPointer<QPushButton> pparar(parar);
        // Escape leaves the wait only once the card offers it; before that
        // it holds (the screen stays, the run goes on).
        comum::sobrepostos::abrir(fundo, [eu_parar, pparar] {
            if (eu_parar && pparar && pparar->isVisible()) eu_parar->fechar_sobreposicao();
        });
        // Shared because the callback may be copied; with a plain int each copy would count on its
        // own.
        auto segundos = std::make_shared<int>(0);
        comum::utils::agendar_repetido(card, 1000, [plbl, pparar, segundos] {
            if (!plbl || !pparar) return;
            // Counts first and compares after: ticks 1 to 4 return here, and the fifth, about 5
            // seconds in, is the first to change the text and show the button. Later ticks keep
            // the shown seconds rising.
            if (++*segundos < ESPERA_ANTES_DE_PARAR_S) return;
            plbl->setText(tq("experimentos.publicando_espera", {{"s", *segundos}}));
            pparar->show();
        });
    }

    // Everything the worker needs is copied here, on the interface thread; the worker itself reads
    // nothing from the screen.
    const auto svc = servicos();
    const std::string amb = tela_->ambiente;
    const bool responsavel = tela_->eh_responsavel();
    const std::string id = texto_de(exp, "id");
    const std::string nome = publicacao::nome_para_aviso(exp);
    QPointer<PublicacaoTela> eu(this);

    // Handles the end of the run on the interface thread. gov_ok tells whether the authorization
    // step after the publication went well. The layout is a plain pointer, so it is used only
    // after the backdrop has been found alive.
    auto concluido = [eu, fundo, plbl, pendente, id, lay](bool sucesso, const std::string& msg, bool gov_ok) {
        if (!eu) return;
        if (!viva(fundo)) {
            // The wait was left: the card's badge still learns how it ended.
            eu->_atualizar_status_um(id);
            return;
        }
        if (sucesso) {
            eu->fechar_sobreposicao();
            bool dialogo = false;
            // For a pending run both outcomes get a dialog, since the user has to know whether the
            // request was made. Other runs are silent on success and speak only when the
            // authorization step failed.
            if (pendente) {
                dialogo = true;
                if (gov_ok)
                    comum::utils::dialogo_info(eu->tela_->app, tq("experimentos.escopo_pendente_ok"));
                else
                    comum::utils::dialogo_erro(eu->tela_->app, tq("experimentos.escopo_pendente_erro"));
            } else if (!gov_ok) {
                dialogo = true;
                comum::utils::dialogo_erro(eu->tela_->app, tq("experimentos.acao_erro_rede"));
            }
            (void)dialogo;
            // Tested again because the screen may go away while a dialog is open.
            if (eu) eu->_atualizar_status_um(id);
            return;
        }
        if (!plbl) return;
        if (auto* parar = lay->parentWidget()->findChild<QPushButton*>(QStringLiteral("btn_parar_espera")))
            parar->hide();
        plbl->setText(tq("comum.erro_prefixo", {{"msg", msg}}));
        plbl->setStyleSheet(folha("color:@erro_palido;background:transparent;"));
        // The error usually needs more lines than the progress text, so the height is computed
        // again after the text is set.
        pi::ajustar_altura(plbl);
        auto* b = botao(lay->parentWidget(), tq("comum.fechar"), std::max(12, eu->tela_->altura_tela() / 68), 30,
                        cor::botao, cor::botao_hover, false, 90, 7);
        b->setObjectName(QStringLiteral("btn_fechar_pub"));
        lay->addWidget(b, 0, Qt::AlignHCenter);
        lay->addSpacing(12);
        QObject::connect(b, &QPushButton::clicked, eu.data(), [eu] {
            if (eu) eu->fechar_sobreposicao();
        });
    };

    comum::em_trabalhador("publicacao", [=] {
        // gov_ok starts true because many runs have no authorization step, such as a plain campus
        // publication, and that must not count as a failure.
        bool sucesso = false, gov_ok = true;
        std::string msg;
        try {
            std::tie(sucesso, msg) = svc.publicar(exp, amb, grupo, scope, campus_id);
        } catch (const std::exception& e) {
            // An error the publisher did not turn into a message still ends
            // the run, so the progress card never stays up for good.
            TelaExperimentos::log_diagnostico(std::string("_publicar_exec: publicar lancou ") + e.what());
            sucesso = false;
            msg = t("experimentos.pub_erro_inesperado");
        } catch (...) {
            sucesso = false;
            msg = t("experimentos.pub_erro_inesperado");
        }
        // Authorization comes only after the experiment is published. A failure here clears gov_ok
        // but leaves sucesso set: the publication stands, and the user is told about the second
        // step alone.
        if (sucesso) {
            try {
                if (pendente) {
                    gov_ok = svc.solicitar_autorizacao(id, grupo, campus_nome);
                    // Nobody is notified of a request that was not accepted.
                    if (gov_ok) svc.notificar(nome, campus_nome, amb);
                } else if (scope && *scope == "all" && responsavel) {
                    gov_ok = svc.aprovar_escopo_all(id, grupo);
                }
            } catch (...) {
                gov_ok = false;
            }
        }
        comum::entregar(eu, [concluido, sucesso, msg, gov_ok] { concluido(sucesso, msg, gov_ok); });
    });
}

// ---- details popup -----------------------------------------------------------------------------

void PublicacaoTela::_popup_publicacao(const json& exp)
{
    // No popup without a known status: a missing entry, a value that is not an object and an empty
    // object all return silently.
    const auto it = _status_pub.find(texto_de(exp, "id"));
    if (it == _status_pub.end() || !it->second.is_object() || it->second.empty()) return;
    // A copy, so that the popup does not depend on the map entry staying in place.
    const json st = it->second;
    const int sh = tela_->altura_tela();
    const int card_w = std::max(420, tela_->app->sw() / 3);
    const int btn_w = card_w - 48;
    QVBoxLayout* lay = nova_sobreposicao(card_w, true);
    QWidget* card = lay->parentWidget();
    QPointer<PublicacaoTela> eu(this);

    auto* titulo = rotulo(card, q(texto_de(exp, "nome")), std::max(13, sh / 62), cor::texto_forte, true, btn_w);
    titulo->setAlignment(Qt::AlignCenter);
    lay->addSpacing(22);
    lay->addWidget(titulo, 0, Qt::AlignHCenter);
    lay->addSpacing(10);
    std::string texto;
    // The break goes before every line but the first: "a" and "b" become "a\nb", with none left at
    // the end.
    for (const auto& l : publicacao::linhas_detalhes(st)) texto += (texto.empty() ? "" : "\n") + l;
    auto* linhas = rotulo(card, q(texto), std::max(11, sh / 76), cor::texto_descricao, false, btn_w);
    linhas->setObjectName(QStringLiteral("pub_detalhes"));
    lay->addWidget(linhas, 0, Qt::AlignHCenter);
    lay->addSpacing(16);
    // The translated text may carry a line break; on this wide button it is turned into a space.
    auto* rep = botao(card, tq("experimentos.republicar_lab").replace(QLatin1Char('\n'), QLatin1Char(' ')),
                      std::max(12, sh / 68), std::max(34, sh / 26), cor::publicar_lab, cor::publicar_lab_escuro, false,
                      btn_w, 8);
    rep->setObjectName(QStringLiteral("btn_republicar"));
    lay->addWidget(rep, 0, Qt::AlignHCenter);
    lay->addSpacing(8);
    auto* fechar = botao(card, tq("comum.fechar"), std::max(11, sh / 72), std::max(30, sh / 30), cor::botao,
                         cor::botao_hover, false, btn_w, 8);
    fechar->setObjectName(QStringLiteral("btn_fechar_popup"));
    lay->addWidget(fechar, 0, Qt::AlignHCenter);
    lay->addSpacing(22);
    QObject::connect(fechar, &QPushButton::clicked, this, [eu] {
        if (eu) eu->fechar_sobreposicao();
    });
    QObject::connect(rep, &QPushButton::clicked, this, [eu, exp] {
        if (!eu) return;
        // Closes first, since publicar may show a popup, the scope dialog or the progress card. It
        // also runs all preconditions again, so a lock set since then still counts.
        eu->fechar_sobreposicao();
        eu->publicar(exp);
    });
}

// ---- visibility popup ------------------------------------------------------------------------

void PublicacaoTela::_popup_estado_publicado(const json& exp)
{
    const std::string id = texto_de(exp, "id");
    const auto it = _status_pub.find(id);
    // As in the details popup, an experiment without a known status has nothing to show.
    if (it == _status_pub.end() || !it->second.is_object() || it->second.empty()) return;
    const std::string g = grupo();
    if (g.empty()) return;
    if (!pode_alterar(exp)) return;
    const json v = vinculo();
    // Visibility is judged for the current campus, so the same experiment can be visible here and
    // hidden on another one.
    const bool eh_visivel = ex::_visivel_neste_campus(&it->second, v);
    const std::string aluno_nm = tela_->ambiente == "aula" ? "Alunos" : "Participantes";
    const std::pair<std::string, std::string> campus = ex::_campus_atual(v);
    const std::string campus_id = campus.first, campus_nome = campus.second;
    const int sh = tela_->altura_tela();
    const int card_w = std::max(420, tela_->app->sw() / 3);
    const int btn_w = card_w - 48;
    QVBoxLayout* lay = nova_sobreposicao(card_w, true);
    QWidget* card = lay->parentWidget();
    QPointer<PublicacaoTela> eu(this);

    auto* titulo = rotulo(card, q(texto_de(exp, "nome")), std::max(13, sh / 62), cor::texto_forte, true, btn_w);
    titulo->setAlignment(Qt::AlignCenter);
    lay->addSpacing(22);
    lay->addWidget(titulo, 0, Qt::AlignHCenter);
    lay->addSpacing(6);
    QString alcance = tq("experimentos.visib_alcance_inst");
    if (!campus_id.empty() && !campus_nome.empty())
        alcance = tq("experimentos.visib_alcance_campus", {{"campus", campus_nome}});
    auto* l_alc = rotulo(card, alcance, std::max(11, sh / 78), cor::texto_mudo, false, btn_w);
    l_alc->setObjectName(QStringLiteral("visib_alcance"));
    l_alc->setAlignment(Qt::AlignCenter);
    lay->addWidget(l_alc, 0, Qt::AlignHCenter);
    lay->addSpacing(16);
    // The button offers the opposite of the present state: a visible experiment can be hidden, a
    // hidden one shown. Its colours follow the same test.
    const QString txt_principal =
        tq(eh_visivel ? "experimentos.ocultar_dos" : "experimentos.tornar_visivel", {{"aluno_nm", aluno_nm}});
    auto* principal = botao(card, txt_principal, std::max(12, sh / 68), std::max(34, sh / 26),
                            eh_visivel ? cor::salvar_enviar : cor::sucesso,
                            eh_visivel ? cor::salvar_enviar_escuro : cor::sucesso_escuro, false, btn_w, 8);
    principal->setObjectName(QStringLiteral("btn_visibilidade"));
    lay->addWidget(principal, 0, Qt::AlignHCenter);
    lay->addSpacing(8);
    auto* cancelar = botao(card, tq("comum.cancelar"), std::max(11, sh / 72), std::max(30, sh / 30), cor::botao,
                           cor::botao_hover, false, btn_w, 8);
    cancelar->setObjectName(QStringLiteral("btn_cancelar_popup"));
    lay->addWidget(cancelar, 0, Qt::AlignHCenter);
    lay->addSpacing(22);
    QObject::connect(cancelar, &QPushButton::clicked, this, [eu] {
        if (eu) eu->fechar_sobreposicao();
    });

    // The target state, fixed when the popup is built: the click applies what the button says,
    // even if the status has changed since.
    const bool visivel = !eh_visivel;
    QObject::connect(principal, &QPushButton::clicked, this, [eu, id, g, campus_id, visivel, exp] {
        if (!eu) return;
        eu->fechar_sobreposicao();
        // The right to change is tested again, because it may have been lost while the popup was
        // open.
        if (!eu->pode_alterar(exp)) return;
        auto svc = servicos();
        QPointer<PublicacaoTela> fraco = eu;
        const std::string c = campus_id;
        comum::em_trabalhador("publicacao", [svc, fraco, id, g, c, visivel] {
            try {
                // With a campus the change applies to that campus alone; without one it changes
                // the status in the index.
                if (!c.empty())
                    svc.definir_visibilidade_campus(id, g, c, visivel);
                else
                    svc.atualizar_status_index(id, g, visivel ? "ativo_visivel" : "ativo_oculto");
            } catch (...) {
            }
            // Runs after a failure as well, so the badges are read again whatever became of the
            // request.
            comum::entregar(fraco, [fraco] { fraco->iniciar_sync_e_badges(); });
        });
        // The local state changes at once, without waiting for the worker; the sync that follows
        // reads the state again.
        ger::set_disponivel(eu->tela_->ambiente, id, visivel);
        // Looked up anew: the map may have changed since the popup was built, and the entry may be
        // gone.
        const auto it2 = eu->_status_pub.find(id);
        if (it2 != eu->_status_pub.end()) {
            // Mirrors the worker's choice: the list of campuses where the experiment is hidden
            // when there is a campus, the general status otherwise. The two branches must stay in
            // step with the calls above.
            if (!c.empty()) {
                json lista = json::array();
                for (const auto& x :
                     publicacao::mudar_oculto_campi(publicacao::ler_oculto_campi(it2->second), c, visivel))
                    lista.push_back(x);
                it2->second["oculto_campi"] = lista;
            } else {
                it2->second["srv_status"] = visivel ? "ativo_visivel" : "ativo_oculto";
            }
        }
        eu->atualizar_botao_disp(id, visivel, true);
    });
}

}  // namespace veltramond::telas::experimentos
