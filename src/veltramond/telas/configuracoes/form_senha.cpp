/*
 * Builds the password form and carries one save from the typed text to the displayed result. abrir
 * creates a FormSenha and its window; _salvar copies the fields and hands them to processar_senha
 * through em_thread; _fim shows the outcome and either lets the user try again or schedules the
 * closing. The salvando flag ties these together, refusing a second save and any closing while one
 * runs. The window governs the lifetime: its destruction deletes the FormSenha, so delayed
 * callbacks check the window before touching the object.
 */
#include "telas/configuracoes/form_senha.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "telas/configuracoes/trabalho.h"
#include "base/i18n.h"
#include "dados/gerenciador_senhas.h"
#include "telas/comum/estilo.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;

namespace {
// Becomes null by itself when the window is destroyed, which makes it the test for whether the raw
// pointer below may still be used. The two are set together in abrir, and a later form replaces
// both.
QPointer<estilo::Dialogo> g_atual_janela;
FormSenha* g_atual = nullptr;
}  // namespace

// Tests the window and not g_atual, so a form whose window is gone is never returned.
FormSenha* FormSenha::atual() { return g_atual_janela ? g_atual : nullptr; }

// Returns a pointer the caller must not delete or keep past the window's life. The object has no
// Qt parent; the destroyed handler below frees it.
FormSenha* FormSenha::abrir(comum::AppTelas* app, const std::string& perfil_alvo, bool requer_senha_atual,
                            ServicosSenha servicos)
{
    auto* f = new FormSenha();
    f->app_ = app;
    f->perfil_ = perfil_alvo;
    f->requer_ = requer_senha_atual;
    f->servicos_ = std::move(servicos);

    const int sh = app->sh();
    const int sw = app->sw();
    const int font_label = std::max(14, sh / 60);
    const int font_botao = std::max(13, sh / 65);
    const int entry_w = std::max(280, sh / 4);
    const int btn_h = std::max(40, sh / 24);
    const int btn_w = std::max(130, sh / 8);
    const int dlg_w = std::max(420, sh / 3);
    // With sh = 1080 the height is 1080 / 2 + 40 = 580 and the width stays at its floor of 420, as
    // 1080 / 3 is 360. The height is only a start: _fim may enlarge it for a long message.
    const int dlg_h = std::max(380, sh / 2 + 40);

    auto* d = new estilo::Dialogo(app);
    f->janela = d;
    comum::utils::preparar_janela(d, QStringLiteral("form_senha"), tq("senha.titulo"), dlg_w, dlg_h, sw, sh);
    d->setWindowModality(Qt::ApplicationModal);
    // This is where the FormSenha is freed. The comparison matters when a newer form has been
    // opened meanwhile: the older one must not clear a pointer that now belongs to the newer.
    QObject::connect(d, &QObject::destroyed, [f] {
        if (g_atual == f) g_atual = nullptr;
        delete f;
    });
    // Sends the window's own close request through _fechar, so it obeys the same refusal during a
    // save as the Cancel button.
    d->ao_fechar = [f] { f->_fechar(); };

    auto* v = new QVBoxLayout(d);
    v->setContentsMargins(20, std::max(20, sh / 40), 20, std::max(16, sh / 50));
    v->setSpacing(0);
    const char* chave_perfil = perfil_alvo == "professor" ? "perfil.professor"
                               : perfil_alvo == "tecnico" ? "perfil.tecnico"
                                                          : "perfil.pesquisador";
    auto* titulo = estilo::rotulo(d, tq("senha.titulo") + QStringLiteral(" \u2014 ") + tq(chave_perfil), font_label + 2,
                                  cor::texto, true);
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(std::max(16, sh / 50));

    // Adds a caption and a password field under the previous ones, so the order of the calls below
    // is the order on screen.
    auto campo = [&](const QString& rotulo) {
        v->addWidget(estilo::rotulo(d, rotulo, font_label, cor::texto_suave), 0, Qt::AlignHCenter);
        v->addSpacing(4);
        auto* e = new QLineEdit(d);
        e->setEchoMode(QLineEdit::Password);
        e->setFixedSize(entry_w, btn_h);
        e->setFont(estilo::fonte(font_label));
        e->setStyleSheet(
            QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:0 8px;}"
                           "QLineEdit{lineedit-password-character:9679;}")
                .arg(estilo::css(cor::fundo_elevado), estilo::css(cor::texto_forte), estilo::css(cor::borda)));
        v->addWidget(e, 0, Qt::AlignHCenter);
        v->addSpacing(std::max(10, sh / 70));
        return e;
    };
    // When the current password is not asked for, entry_atual stays null; the code that connects,
    // focuses or reads it depends on that.
    if (requer_senha_atual) {
        f->entry_atual = campo(tq("senha.atual"));
        f->entry_atual->setObjectName(QStringLiteral("entry_atual"));
    }
    f->entry_nova = campo(tq("senha.placeholder_nova"));
    f->entry_nova->setObjectName(QStringLiteral("entry_nova"));
    f->entry_confirmar = campo(tq("senha.confirmar"));
    f->entry_confirmar->setObjectName(QStringLiteral("entry_confirmar"));

    f->lbl_msg = estilo::rotulo(d, QString(), font_label, cor::erro);
    f->lbl_msg->setWordWrap(true);
    f->lbl_msg->setFixedWidth(dlg_w - 40);
    f->lbl_msg->setAlignment(Qt::AlignHCenter);
    v->addWidget(f->lbl_msg, 0, Qt::AlignHCenter);
    v->addSpacing(std::max(8, sh / 80));
    v->addStretch(1);

    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    estilo::Botao bc;
    bc.largura = btn_w;
    bc.altura = btn_h;
    bc.fonte_px = font_botao;
    bc.raio = btn_h / 4;
    bc.cor = std::string(cor::botao);
    bc.hover = std::string(cor::botao_hover);
    f->btn_cancelar = estilo::botao(d, tq("comum.cancelar"), bc);
    f->btn_cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    linha->addWidget(f->btn_cancelar);
    linha->addSpacing(12);
    // Starts as a copy of the Cancel style, so both buttons keep the same size, font size and
    // corner radius; only weight and colours differ.
    estilo::Botao bs = bc;
    bs.negrito = true;
    bs.cor = std::string(cor::seguir);
    bs.hover = std::string(cor::seguir_escuro);
    f->btn_salvar = estilo::botao(d, tq("comum.salvar"), bs);
    f->btn_salvar->setObjectName(QStringLiteral("btn_salvar"));
    linha->addWidget(f->btn_salvar);
    linha->addStretch(1);
    v->addLayout(linha);

    QObject::connect(f->btn_cancelar, &QPushButton::clicked, d, [f] { f->_fechar(); });
    QObject::connect(f->btn_salvar, &QPushButton::clicked, d, [f] { f->_salvar(); });
    // Enter walks down the fields and saves from the last one, so a save can start without the
    // Save button.
    if (f->entry_atual)
        QObject::connect(f->entry_atual, &QLineEdit::returnPressed, d, [f] { f->entry_nova->setFocus(); });
    QObject::connect(f->entry_nova, &QLineEdit::returnPressed, d, [f] { f->entry_confirmar->setFocus(); });
    QObject::connect(f->entry_confirmar, &QLineEdit::returnPressed, d, [f] { f->_salvar(); });

    g_atual = f;
    g_atual_janela = d;
    d->show();
    // The first field shown: the current password if asked for, otherwise the new one.
    QLineEdit* primeiro = f->entry_atual ? f->entry_atual : f->entry_nova;
    QPointer<estilo::Dialogo> ref(d);
    // The user can close the form within these 50 ms. The field is a child of the window, so the
    // one check on the window covers it too.
    comum::utils::after(d, 50, [ref, primeiro] {
        if (!ref) return;
        ref->activateWindow();
        ref->raise();
        primeiro->setFocus();
    });
    return f;
}

void FormSenha::_salvar()
{
    // Disabling the buttons is not enough: Enter in the confirmation field also calls this method.
    // The flag stops that second path.
    if (salvando) return;
    salvando = true;
    btn_salvar->setEnabled(false);
    btn_cancelar->setEnabled(false);
    lbl_msg->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor::texto_suave)));
    lbl_msg->setText(tq("comum.salvando"));
    // The fields and members are copied here, on the interface thread, because the worker must not
    // touch widgets. The lambda below uses only these locals, so its [=] does not capture this.
    const std::string perfil = perfil_;
    const bool requer = requer_;
    const std::string atual = entry_atual ? entry_atual->text().toStdString() : std::string();
    const std::string nova = entry_nova->text().toStdString();
    const std::string confirmar = entry_confirmar->text().toStdString();
    const ServicosSenha s = servicos_;
    using Fim = std::pair<ResultadoSenha, std::string>;
    em_thread<Fim>(
        janela,
        [=] {
            std::string vigente;
            // vigente stays empty unless processar_senha has something to add about which password
            // is in force; it travels back paired with the result.
            const ResultadoSenha r = processar_senha(perfil, requer, atual, nova, confirmar, s, &vigente);
            return Fim{r, vigente};
        },
        [this](const Fim& f) { _fim(f.first, f.second); });
}

void FormSenha::_fim(ResultadoSenha r, const std::string& vigente)
{
    // Must be cleared before the form can close: _fechar returns early while it is set, and the
    // timer at the end of this method relies on it.
    salvando = false;
    btn_cancelar->setEnabled(true);
    const bool ok = resultado_ok(r);
    // The local variable does not get in the way of the colour namespace of the same name: a name
    // before :: is looked up only among namespaces, types and templates. An unconfirmed change
    // gets the warning colour although it is not counted as ok.
    const char* cor = ok ? cor::ok_forte : r == ResultadoSenha::nao_confirmada ? cor::aviso_claro : cor::erro;
    lbl_msg->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
    QString msg = tq(chave_resultado(r));
    // vigente is a translation key, not text; it is translated with the values of campos_senhas
    // and appended after a space.
    if (!vigente.empty()) msg += QLatin1Char(' ') + tq(vigente, dados::gerenciador::campos_senhas());
    lbl_msg->setText(msg);
    // A message longer than the form has room for (the advice of a change not
    // written names two files) makes the form taller, never cut: its box
    // filter centres it again.
    lbl_msg->setMinimumHeight(lbl_msg->heightForWidth(lbl_msg->width()));
    if (QLayout* l = janela->layout()) {
        // The layout must be recalculated first, or minimumSize would still describe the form
        // without the label's new height. The window only grows here; a shorter message later does
        // not shrink it.
        l->activate();
        if (l->minimumSize().height() > janela->height()) janela->setFixedHeight(l->minimumSize().height());
    }
    // Clears only what has to be retyped: the current password if it was wrong, the confirmation
    // if it differed, both new fields if the password is taken. Other results, such as a password
    // that is too short or one not written, leave the text in place.
    switch (r) {
    case ResultadoSenha::erro_atual:
        // entry_atual is not null here: processar_senha gives this result only when the current
        // password was required, which is also when abrir created the field.
        entry_atual->clear();
        entry_atual->setFocus();
        break;
    case ResultadoSenha::erro_confirmar: entry_confirmar->clear(); break;
    case ResultadoSenha::erro_em_uso:
        entry_nova->clear();
        entry_confirmar->clear();
        break;
    default: break;
    }
    // Save was disabled by _salvar and comes back only on failure. After a success it stays
    // disabled while the message is read.
    if (!ok) {
        btn_salvar->setEnabled(true);
        return;
    }
    // The user may cancel during the 1800 ms, which destroys the window and this object with it.
    // ref is therefore tested before anything reached through this.
    QPointer<estilo::Dialogo> ref(janela);
    comum::utils::after(janela, 1800, [ref, this] {
        if (ref) _fechar();
    });
}

void FormSenha::_fechar()
{
    if (salvando) return;
    // Not close(): the window's close request is routed back here.
    janela->hide();
    // Deferred, because this runs inside signals of the window's own buttons. When the window is
    // finally destroyed, the handler set in abrir deletes this object.
    janela->deleteLater();
}

}  // namespace veltramond::telas::configuracoes
