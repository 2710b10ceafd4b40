// The recovery-code dialog: the new code shown and copied (phase 1), typed
// back (phase 2), then committed with its outcome (phase 3). Until the
// commit nothing leaves this machine and the previous code stays valid.
#include <memory>

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/log_arquivo.h"
#include "instituicao/chave_k1.h"
#include "base/i18n.h"
#include "telas/seguranca/card_seguranca.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/comum/estilo.h"
#include "telas/comum/em_fundo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::seguranca {

using base::i18n::tq;
namespace cr = veltramond::instituicao::cripto;

namespace {

// State of one run of the dialog, shared by the button handlers of its screens. It outlives each
// single screen, so the error count and the clipboard mark survive going back and forth between
// the phases.
struct Fluxo {
    cr::RotacaoK1 rot;
    int sh = 0;
    int erros = 0;
    // The screen to go back to from the closing question, and its name.
    std::function<void()> voltar;
    std::string nome_voltar;
    // Set from the start of a commit until its answer is handled; it blocks a second commit and
    // keeps the retry button off.
    bool comitando = false;
    // Tells the closing step that the clipboard may hold the code.
    bool copiou = false;
    // Guarded pointers: they turn null when the dialog or the card is destroyed, so each use after
    // a wait has to test them.
    QPointer<JanelaChave> top;
    QPointer<CardSeguranca> card;

    explicit Fluxo(cr::RotacaoK1 r) : rot(std::move(r)) {}
};

// A log that cannot be written must not interrupt the dialog, so errors end here. The messages
// carry step names and error counts, not the code or what was typed.
void _log(const std::string& msg)
{
    try {
        base::_log_arquivo("AVISO", "K1 confirmacao: " + msg);
    } catch (...) {
    }
}

// Declared ahead because the steps call each other in a ring: phase 1 opens phase 2, which can go
// back to phase 1 or on to the commit.
void _fase_1(const std::shared_ptr<Fluxo>& f);
void _fase_2(const std::shared_ptr<Fluxo>& f);
void _comitar(const std::shared_ptr<Fluxo>& f);
void _tela_erro_rede(const std::shared_ptr<Fluxo>& f);

// Closes without asking. The outcome screens and the confirmed closing question end here, so the
// clipboard is dealt with on each of these paths.
void _fechar_de_verdade(const std::shared_ptr<Fluxo>& f)
{
    if (!f->top) return;
    // The code does not stay on the clipboard after the dialog, unless
    // something else was copied since.
    if (f->copiou) {
        QClipboard* cb = QGuiApplication::clipboard();
        if (cb && cb->text() == QString::fromStdString(f->rot.rc)) cb->clear();
    }
    f->top->fechar();
}

// Replaces the current step by the closing question. It does not go through _passo_com_volta, so
// f->voltar still names the step it covered, and pressing the close box again just builds the
// question anew.
void _pedir_fechar(const std::shared_ptr<Fluxo>& f)
{
    if (!f->top) return;
    JanelaChave* top = f->top;
    top->limpar();
    top->texto(tq("cripto.fechar_confirma"), top->m.font_label - 1, cor::aviso, false, top->quebra(),
               std::max(40, f->sh / 15), 16);
    QPushButton* cancelar = top->botao_secundario(tq("comum.cancelar"));
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    QPushButton* fechar = top->botao_primario(tq("comum.fechar"));
    fechar->setObjectName(QStringLiteral("btn_fechar"));
    top->rodape({cancelar, fechar}, 0, 16);
    // The connection keeps its own copy: running it rebuilds the step, which assigns f->voltar
    // again.
    const auto voltar = f->voltar;
    QObject::connect(cancelar, &QPushButton::clicked, top, voltar);
    QObject::connect(fechar, &QPushButton::clicked, top, [f] {
        _log("fechado sem comitar (estava em " + f->nome_voltar + ")");
        _fechar_de_verdade(f);
    });
}

// Empties the window for a step that the closing question comes back to:
// from here the close box and Escape ask before closing.
JanelaChave* _passo_com_volta(const std::shared_ptr<Fluxo>& f, void (*passo)(const std::shared_ptr<Fluxo>&),
                              const char* nome)
{
    // Going back runs the step function from the start. What was typed or ticked on the old screen
    // is lost, while whatever lives in Fluxo is kept.
    f->voltar = [f, passo] { passo(f); };
    f->nome_voltar = nome;
    f->top->ao_pedido_fechar = [f] { _pedir_fechar(f); };
    f->top->limpar();
    return f->top;
}

void _fase_1(const std::shared_ptr<Fluxo>& f)
{
    if (!f->top) return;
    JanelaChave* top = _passo_com_volta(f, _fase_1, "_fase_1");
    const auto& d = top->m;
    top->cabecalho(tq("cripto.codigo_titulo"));
    top->paragrafo(tq("cripto.codigo_aviso"), cor::texto_suave, 6);
    if (f->rot.ja_havia_blob == true) top->paragrafo(tq("cripto.codigo_substitui_aviso"), cor::aviso, 10, true);
    const QString rc = QString::fromStdString(f->rot.rc);
    QLabel* codigo = top->texto(rc, fonte_do_codigo(d, rc), cor::destaque, true, 0, 0, 12);
    codigo->setObjectName(QStringLiteral("lbl_codigo"));
    // The code cannot be selected with the mouse, so copying goes through the button below, which
    // records it in f->copiou for the clean-up on closing.
    codigo->setTextInteractionFlags(Qt::NoTextInteraction);
    QLabel* lbl_copiado = top->texto(QString(), d.font_label - 2, cor::ok_forte, false, 0, 0, 0);
    top->espaco(8);
    auto* caixa = JanelaChave::caixa(top->content, tq("cripto.confirmo_guardei"), d.font_label - 1);
    caixa->setObjectName(QStringLiteral("cb_guardei"));
    top->lay->addWidget(caixa, 0, Qt::AlignHCenter);
    top->espaco(4);
    const QFontMetrics fm(estilo::fonte(d.font_botao, true));
    const QString t_copiar = tq("cripto.copiar");
    const QString t_guardei = tq("cripto.guardei");
    // Each button is as wide as its own translated text plus 40 pixels, so longer languages are
    // not cut.
    QPushButton* copiar = top->botao(t_copiar, d.font_botao, false, cor::neutro, cor::neutro_escuro,
                                     fm.horizontalAdvance(t_copiar) + 40, d.btn_h);
    copiar->setObjectName(QStringLiteral("btn_copiar"));
    QPushButton* guardei = top->botao_primario(t_guardei, fm.horizontalAdvance(t_guardei) + 40);
    guardei->setObjectName(QStringLiteral("btn_guardei"));
    // Phase 2 opens from this button, which stays off until the box is ticked and goes off again
    // when it is unticked.
    guardei->setEnabled(false);
    QPushButton* cancelar =
        top->botao_secundario(tq("comum.cancelar"), fm.horizontalAdvance(tq("comum.cancelar")) + 40);
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    top->rodape({cancelar, copiar, guardei}, 8, 16);
    QObject::connect(caixa, &QCheckBox::toggled, guardei, [guardei](bool v) { guardei->setEnabled(v); });
    QObject::connect(copiar, &QPushButton::clicked, top, [f, lbl_copiado] {
        try {
            QClipboard* cb = QGuiApplication::clipboard();
            if (!cb) return;
            cb->clear();
            cb->setText(QString::fromStdString(f->rot.rc));
            // Set after setText() has returned, so an exception before it leaves no mark of a
            // copy.
            f->copiou = true;
            lbl_copiado->setText(tq("cripto.copiado"));
        } catch (...) {
        }
    });
    QObject::connect(guardei, &QPushButton::clicked, top, [f] { _fase_2(f); });
    QObject::connect(cancelar, &QPushButton::clicked, top, [f] { _pedir_fechar(f); });
}

// Compares the typed text with the rotation's code. A match goes straight to the commit; a miss
// stays on this screen and adds to the count kept in f.
void _validar(const std::shared_ptr<Fluxo>& f, QLineEdit* entry, QLabel* lbl_msg, QPushButton* ver_de_novo)
{
    if (!f->top) return;
    if (f->rot.conferir(entry->text().toStdString())) {
        // From here the close box does nothing until an outcome is shown.
        f->top->ao_pedido_fechar = [] {};
        _comitar(f);
        // Leaves at once, because _comitar() has cleared the screen that the field and the labels
        // belong to.
        return;
    }
    ++f->erros;
    _log("conferencia falhou (tentativa " + std::to_string(f->erros) + ")");
    // The first two misses show the plain message; from the third on, the other message appears
    // together with the way back to the code. As the count is not reset, a miss after such a
    // return shows both again at once.
    const bool alfabeto = f->erros >= 3;
    lbl_msg->setText(tq(alfabeto ? "cripto.conferir_erro_alfabeto" : "cripto.conferir_erro"));
    JanelaChave::ajustar_altura(lbl_msg);
    if (alfabeto) ver_de_novo->show();
    entry->clear();
    entry->setFocus();
}

// Each entry builds an empty field and a hidden "show again" button, even when earlier misses had
// already revealed it.
void _fase_2(const std::shared_ptr<Fluxo>& f)
{
    if (!f->top) return;
    JanelaChave* top = _passo_com_volta(f, _fase_2, "_fase_2");
    const auto& d = top->m;
    top->cabecalho(tq("cripto.conferir_titulo"));
    top->paragrafo(tq("cripto.conferir_label"), cor::texto_suave, 10);
    QLineEdit* entry = top->campo(false);
    QLabel* lbl_msg = top->linha_mensagem(4);
    QPushButton* cancelar = top->botao_secundario(tq("comum.cancelar"));
    QPushButton* confirmar = top->botao_primario(tq("comum.confirmar"));
    confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    top->rodape({cancelar, confirmar}, 6, 16, false);
    estilo::Botao b;
    b.altura = d.btn_h - 8;
    b.fonte_px = d.font_botao - 1;
    b.cor = "transparent";
    b.hover = std::string(cor::botao_hover);
    b.cor_texto = std::string(cor::destaque);
    auto* ver_de_novo = estilo::botao(top->content, tq("cripto.ver_codigo_de_novo"), b);
    ver_de_novo->setObjectName(QStringLiteral("btn_ver_de_novo"));
    ver_de_novo->hide();
    // Below the button row, taking no room until it is shown.
    top->espaco(2);
    top->lay->addWidget(ver_de_novo, 0, Qt::AlignHCenter);
    top->espaco(8);
    top->lay->addStretch(1);
    QObject::connect(cancelar, &QPushButton::clicked, top, [f] { _pedir_fechar(f); });
    // One handler serves the button and the Enter key, so both count misses alike.
    auto validar = [f, entry, lbl_msg, ver_de_novo] { _validar(f, entry, lbl_msg, ver_de_novo); };
    QObject::connect(confirmar, &QPushButton::clicked, top, validar);
    QObject::connect(entry, &QLineEdit::returnPressed, top, validar);
    QObject::connect(ver_de_novo, &QPushButton::clicked, top, [f] {
        _log("usuario clicou 'ver codigo de novo' apos " + std::to_string(f->erros) + " erro(s)");
        _fase_1(f);
    });
    entry->setFocus();
}

// This screen has no buttons, and it leaves the close box as it was: without effect after phase 2,
// asking first after a retry from the network error screen.
void _tela_aguardando(const std::shared_ptr<Fluxo>& f)
{
    JanelaChave* top = f->top;
    top->limpar();
    top->texto(tq("cripto.aguarde"), top->m.font_label + 1, cor::texto_secundario, false, top->quebra(),
               std::max(50, f->sh / 15), 20);
    top->lay->addStretch(1);
}

// One outcome screen: its text, colour and buttons (label key, primary, action).
struct BotaoSaida {
    // Text key, translated when the button is built.
    const char* chave;
    bool primario;
    // Copied into the connection, so callers may pass a temporary list.
    std::function<void()> acao;
    const char* nome;
};

// Clears the window and builds one outcome from its list of buttons. It leaves the close box
// alone, so each caller sets that first.
void _tela_saida(const std::shared_ptr<Fluxo>& f, const char* chave, const std::string& cor,
                 const std::vector<BotaoSaida>& botoes)
{
    JanelaChave* top = f->top;
    top->limpar();
    QLabel* lbl = top->texto(tq(chave), top->m.font_label + 1, cor, true, top->quebra(), std::max(50, f->sh / 15), 20);
    lbl->setObjectName(QStringLiteral("lbl_resultado"));
    // Keeps the text key beside the translated text, so the outcome can be told apart whatever the
    // language.
    lbl->setProperty("chave", QString::fromLatin1(chave));
    QHBoxLayout* linha = top->linha_botoes(10, 16);
    for (const auto& b : botoes) {
        QPushButton* btn = b.primario ? top->botao_primario(tq(b.chave)) : top->botao_secundario(tq(b.chave));
        btn->setObjectName(QString::fromLatin1(b.nome));
        linha->addWidget(btn);
        QObject::connect(btn, &QPushButton::clicked, top, b.acao);
    }
    linha->addStretch(1);
    top->lay->addStretch(1);
}

// Nothing is left to lose after a finished commit, so the close box closes without asking. It has
// to be set again here, because _validar() had switched it off.
void _tela_ok(const std::shared_ptr<Fluxo>& f)
{
    f->top->ao_pedido_fechar = [f] { _fechar_de_verdade(f); };
    _tela_saida(f, "cripto.ativado_ok", cor::ok_forte, {{"comum.ok", true, [f] { _fechar_de_verdade(f); }, "btn_ok"}});
}

// Reached for any result other than "ok" and "erro_rede", among them the refusal of comitar() when
// this machine already holds a different key. It offers no retry.
void _tela_erro_local(const std::shared_ptr<Fluxo>& f)
{
    f->top->ao_pedido_fechar = [f] { _fechar_de_verdade(f); };
    _tela_saida(f, "cripto.ativado_erro_local", cor::erro,
                {{"comum.fechar", true, [f] { _fechar_de_verdade(f); }, "btn_fechar"}});
}

// The one outcome that can be retried, so closing asks first and Cancel in that question comes
// back here. A retry sends the same rotation; comitar() accepts it even if its key was already
// written on this machine by the earlier try.
void _tela_erro_rede(const std::shared_ptr<Fluxo>& f)
{
    if (!f->top) return;
    _passo_com_volta(f, _tela_erro_rede, "_tela_erro_rede");
    _tela_saida(f, "cripto.ativado_erro_rede", cor::aviso,
                {{"comum.cancelar", false, [f] { _pedir_fechar(f); }, "btn_cancelar"},
                 {"cripto.tentar_de_novo", true, [f] { _comitar(f); }, "btn_tentar"}});
    // Rebuilt while a retried commit still runs: its answer comes first.
    if (f->comitando)
        if (auto* b = f->top->findChild<QPushButton*>(QStringLiteral("btn_tentar"))) b->setEnabled(false);
}

void _comitar(const std::shared_ptr<Fluxo>& f)
{
    // Two commits of one rotation never run at once.
    if (!f->top || f->comitando) return;
    f->comitando = true;
    _tela_aguardando(f);
    // The worker gets its own copy of the rotation and leaves f untouched; f is read and changed
    // in the function handed to entregar().
    const cr::RotacaoK1 rot = f->rot;
    const QPointer<JanelaChave> top = f->top;
    em_daemon([f, rot, top] {
        const std::string resultado = comitar(rot);
        comum::entregar(top, [f, resultado] {
            // Cleared before the outcome screen is built, since _tela_erro_rede() would otherwise
            // show its retry button switched off.
            f->comitando = false;
            // The machine's key line is read again after every outcome, as a failed commit may
            // still have changed the local key; the coverage line changes with a full success.
            if (f->card) f->card->_cripto_atualizar_status();
            if (f->card && resultado == "ok") f->card->_zk_atualizar_status_institucional();
            if (resultado == "ok")
                _tela_ok(f);
            else if (resultado == "erro_rede")
                _tela_erro_rede(f);
            else
                _tela_erro_local(f);
        });
    });
}

}  // namespace

void CardSeguranca::_abrir_fluxo_confirmacao_k1(const cr::RotacaoK1& rot)
{
    // One confirmation at a time: while a dialog is open the new rotation is not shown and the
    // open one goes on with its own.
    if (_dlg_confirmacao) return;
    auto f = std::make_shared<Fluxo>(rot);
    f->sh = _sh;
    f->card = this;
    auto* top =
        new JanelaChave(tela, app, tq("cripto.codigo_titulo"), medidas_dialogo_codigo(_sw, _sh, 480, 340), _sw, _sh);
    // Must be set before _fase_1(), which returns without building anything when f->top is null.
    f->top = top;
    _dlg_confirmacao = top;
    _fase_1(f);
    top->show();
}

}  // namespace veltramond::telas::seguranca
