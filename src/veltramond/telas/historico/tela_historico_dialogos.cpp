// The download dialogs of the history screen (one subject, or every filtered
// subject) and the workers they start.
#include <algorithm>

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "base/cores.h"
#include "telas/encerramento/form_email.h"
#include "base/i18n.h"
#include "telas/historico/tela_historico.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::historico {

namespace h = historico;
using base::i18n::t;
using base::i18n::tq;

namespace {

using comum::estilo::hex;
QString qtexto(const std::string& s) { return QString::fromStdString(s); }

// Takes a size in pixels, not points: callers derive it from the screen height, so text scales
// with the other pixel measures of the dialog.
QFont fonte_px(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}

}  // namespace

// ---- dialog ----------------------------------------------------------------

_DialogoDownload::_DialogoDownload(TelaHistorico* tela_, Tipo tipo_, const std::string& titulo, int w, int h_,
                                   int h_email_)
    : QDialog(tela_->app), tela(tela_), tipo(tipo_), w_dlg(w), h_dlg(h_), h_email(h_email_), btn_w(w - 48)
{
    // Closing also destroys the dialog, so whatever may outlive it (the delayed raise, the
    // workers' callbacks, the screen's _dialogo_aberto) holds it through a QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    comum::utils::preparar_janela(this, QStringLiteral("dialogo_download_historico"), qtexto(titulo), w_dlg, h_dlg,
                                  tela->_sw, tela->_sh);
    setWindowModality(Qt::ApplicationModal);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(12, 0, 12, 0);
    lay->setSpacing(0);
    _msg = new QLabel(this);
    _msg->setObjectName(QStringLiteral("msg"));
    _msg->setTextFormat(Qt::PlainText);
    _msg->setWordWrap(true);
    // The 24 pixels are the two side margins of 12. With w = 384 the message is 360 wide and the
    // buttons, at w - 48, are 336.
    _msg->setFixedWidth(w_dlg - 24);
    _msg->setAlignment(Qt::AlignCenter);
    // A fraction of the screen height with a floor of 12: 1080 / 82 gives 13, while 768 / 82 gives
    // 9 and is raised to 12.
    _msg->setFont(fonte_px(std::max(12, tela->_sh / 82)));
    comum::estilo::cor_rotulo(_msg, cor::texto_secundario);
    lay->addSpacing(tipo == Tipo::individual ? 20 : 16);
    lay->addWidget(_msg);
    lay->addSpacing(tipo == Tipo::individual ? 8 : 4);
    _frame_btns = new QFrame(this);
    _frame_btns->setStyleSheet(QStringLiteral("background:transparent;"));
    _lay_btns = new QVBoxLayout(_frame_btns);
    _lay_btns->setContentsMargins(0, 4, 0, 16);
    _lay_btns->setSpacing(0);
    lay->addWidget(_frame_btns, 0, Qt::AlignHCenter);
    lay->addStretch(1);
    // One subject's dialog opens while its files are still being searched for, so the empty button
    // frame stays hidden until _mostrar fills it. A batch has nothing to search for and shows its
    // choices at once.
    if (tipo == Tipo::individual) _frame_btns->hide();
    QPointer<_DialogoDownload> eu(this);
    // Raising waits for the event loop to run; the dialog may be closed and destroyed within those
    // 50 ms, hence the check on `eu`.
    comum::utils::after(this, 50, [eu] {
        if (!eu) return;
        eu->raise();
        eu->activateWindow();
        eu->setFocus();
    });
}

// Refuses to close while `fechavel` is false, which holds from the start of an e-mail send in
// _confirmar until _fim reports its outcome.
void _DialogoDownload::closeEvent(QCloseEvent* ev)
{
    if (!fechavel) {
        ev->ignore();
        return;
    }
    QDialog::closeEvent(ev);
}

// Closes from code. `fechavel` has to be set before close(), or closeEvent would ignore the
// request. Deletion on close is deferred to the event loop, so a caller such as _local may still
// read the members right after this returns.
void _DialogoDownload::_fechar()
{
    fechavel = true;
    releaseKeyboard();
    close();
}

// Empties the button area before another set of widgets goes in. `_entry` and `_status` are reset
// first because they may point to widgets removed here; _confirmar and _fim test them for null.
void _DialogoDownload::_limpar_botoes()
{
    _entry = nullptr;
    _status = nullptr;
    while (QLayoutItem* it = _lay_btns->takeAt(0)) {
        if (QWidget* w = it->widget()) {
            // This can run inside the clicked signal of one of these very buttons, so the widget
            // is hidden now and deleted only once control is back in the event loop.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. Spacers come through here too, with no
        // widget, and only the item is freed.
        delete it;
    }
}

// Appends a button to the end of the button area. The translation key also serves as the object
// name, so the button can be found whatever the language. The layout's own spacing is 0, so gaps
// come only from `acima` and `abaixo`: two buttons made with 4, 4 stand 8 pixels apart.
QWidget* _DialogoDownload::_botao(const char* chave, const char* cor, const char* hover, std::function<void()> acao,
                                  int acima, int abaixo)
{
    auto* b = new QPushButton(tq(chave), _frame_btns);
    b->setObjectName(QString::fromUtf8(chave));
    b->setFixedWidth(btn_w);
    b->setMinimumHeight(32);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(hex(cor), hex(hover)));
    connect(b, &QPushButton::clicked, this, std::move(acao));
    _lay_btns->addSpacing(acima);
    _lay_btns->addWidget(b);
    _lay_btns->addSpacing(abaixo);
    return b;
}

// Receives the search result for one subject and keeps it in `itens`, which _local and _confirmar
// later pass to the workers. An empty result offers only the close button, so no download starts
// with an empty list.
void _DialogoDownload::_mostrar(const std::vector<nlohmann::json>& achados)
{
    itens = achados;
    if (itens.empty()) {
        _msg->setText(tq("historico.csv_nao_encontrado"));
        comum::estilo::cor_rotulo(_msg, cor::texto_mudo);
        _botao(
            "comum.fechar", cor::botao, cor::botao_hover_claro, [this] { _fechar(); }, 4, 4);
    } else {
        _msg->setText(qtexto(h::texto_encontrados(itens.size())));
        comum::estilo::cor_rotulo(_msg, cor::texto_brando);
        _mostrar_escolhas();
    }
    _frame_btns->show();
}

void _DialogoDownload::_mostrar_escolhas()
{
    _botao(
        "selecao.destino_local", cor::lote, cor::lote_escuro, [this] { _local(); }, 4, 4);
    // The "participante" profile gets the local download only. For the others both e-mail buttons
    // lead to the same form; the flag tells whether a local copy is saved too.
    if (tela->_perfil != "participante") {
        _botao(
            "execucao.enviar_email", cor::acao, cor::acao_escura, [this] { _mostrar_email_form(true); }, 4, 4);
        _botao(
            tipo == Tipo::individual ? "historico.salvar_enviar" : "historico.salvar_enviar_zip", cor::salvar_enviar,
            cor::salvar_enviar_escuro, [this] { _mostrar_email_form(false); }, 4, 4);
    }
}

void _DialogoDownload::_local()
{
    const std::string titulo = t(tipo == Tipo::individual ? "historico.salvar_dados_em" : "historico.salvar_lote_em");
    const std::string pasta =
        tela->_dialogo([this, titulo] { return TelaHistorico::escolher_pasta_fn(this, titulo); }, this);
    // An empty path means no folder was chosen: the dialog stays open with its choices intact.
    if (pasta.empty()) return;
    // The dialog closes before the work starts, since a local download reports through the main
    // window and needs nothing more from it. The executors take their arguments by value, so they
    // don't depend on the dialog living on.
    _fechar();
    if (tipo == Tipo::individual)
        tela->_executar_dl_local(inst, sujeito, itens, pasta);
    else
        tela->_executar_lote_local(inst, lote, pasta);
}

// Replaces the choices with the address form, in the same frame. The old widgets are cleared
// before `_entry` is assigned, because clearing resets that pointer.
void _DialogoDownload::_mostrar_email_form(bool apenas)
{
    apenas_email = apenas;
    _limpar_botoes();
    // The form needs more room than the choices, so the dialog switches from its opening height to
    // the `h_email` worked out by whoever opened it.
    setFixedSize(w_dlg, h_email);
    const int sh = tela->_sh;
    // The address is remembered per institution; when there is one, the field starts filled in and
    // a note above it says so.
    const std::string lembrado = h::_ler_email_prof(inst);
    if (!lembrado.empty()) {
        auto* nota = new QLabel(tq("execucao.email_lembrado"), _frame_btns);
        nota->setObjectName(QStringLiteral("nota_lembrado"));
        nota->setTextFormat(Qt::PlainText);
        nota->setFont(fonte_px(std::max(10, sh / 95)));
        comum::estilo::cor_rotulo(nota, cor::texto_apagado);
        _lay_btns->addWidget(nota);
    }
    _entry = new QLineEdit(qtexto(lembrado), _frame_btns);
    _entry->setObjectName(QStringLiteral("entry_email"));
    _entry->setFont(fonte_px(std::max(12, sh / 82)));
    _entry->setFixedSize(btn_w, std::max(32, sh / 32));
    _entry->setPlaceholderText(QStringLiteral("nome@exemplo.com"));
    _entry->setStyleSheet(
        QStringLiteral("QLineEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;padding:0 6px;}")
            .arg(css(cor::fundo_elevado), css(cor::texto_forte), css(cor::borda_campo)));
    _lay_btns->addSpacing(4);
    _lay_btns->addWidget(_entry);
    _lay_btns->addSpacing(4);
    _botao(
        "comum.confirmar", cor::acao, cor::acao_escura, [this] { _confirmar(); }, 2, 4);
    _botao(
        "comum.cancelar", cor::botao, cor::botao_hover_claro, [this] { _fechar(); }, 2, 2);
}

// Checks the address, asks for a folder if a local copy was requested, then swaps the form for a
// status line and starts the worker. Until that swap each early return leaves the form as it was,
// so the user can correct it or try again.
void _DialogoDownload::_confirmar()
{
    if (!_entry) return;
    const std::string dest = _entry->text().trimmed().toStdString();
    // The address reaches a mail header: one plain mailbox only.
    if (dest.find('@') == std::string::npos || !encerramento::endereco_valido(dest)) {
        comum::utils::dialogo_erro(tela->app, tq("execucao.email_invalido"));
        return;
    }
    // Stored before the folder is asked for, so a valid address is remembered even when the folder
    // choice is then cancelled.
    h::_salvar_email_prof(inst, dest);
    // Stays without a value for e-mail only; the worker receives a folder only when a local copy
    // was requested.
    std::optional<std::string> pasta_local;
    if (!apenas_email) {
        const std::string titulo = t("historico.salvar_localmente_tambem");
        const std::string p =
            tela->_dialogo([this, titulo] { return TelaHistorico::escolher_pasta_fn(this, titulo); }, this);
        if (p.empty()) return;
        pasta_local = p;
    }
    _limpar_botoes();
    _status = new QLabel(tq("historico.baixando_enviando"), _frame_btns);
    _status->setObjectName(QStringLiteral("status"));
    _status->setTextFormat(Qt::PlainText);
    _status->setWordWrap(true);
    _status->setFixedWidth(btn_w);
    _status->setAlignment(Qt::AlignCenter);
    _status->setFont(fonte_px(std::max(12, tela->_sh / 82)));
    comum::estilo::cor_rotulo(_status, cor::texto_secundario);
    _lay_btns->addSpacing(12);
    _lay_btns->addWidget(_status);
    _lay_btns->addSpacing(12);
    // Locked before the worker is started, so that the unlocking in _fim can only come after it.
    fechavel = false;
    QPointer<_DialogoDownload> eu(this);
    // Passing this callback makes relatar send the outcome to the dialog's status line instead of
    // a message box.
    auto fim = [eu](bool ok, std::string msg) {
        if (eu) eu->_fim(ok, msg);
    };
    if (tipo == Tipo::individual)
        tela->_executar_dl_email(inst, sujeito, nome_exp, itens, dest, pasta_local, fim);
    else
        tela->_executar_lote_email(inst, lote, dest, pasta_local, fim);
}

// Shows the outcome and unlocks the dialog. Despite its name, `erro` carries the text for both
// outcomes: on success a non-empty value replaces the standard "sent" text, and an empty one falls
// back to a default message in either case.
void _DialogoDownload::_fim(bool ok, const std::string& erro)
{
    if (_status) {
        if (ok) {
            _status->setText(qtexto(erro.empty() ? t("historico.enviado_sucesso") : erro));
            comum::estilo::cor_rotulo(_status, base::cores::cor("OK"));
        } else {
            _status->setText(QStringLiteral("\u2717 ") +
                             qtexto(erro.empty() ? t("historico.falha_enviar_conexao") : erro));
            comum::estilo::cor_rotulo(_status, base::cores::cor("ERRO"));
        }
    }
    _botao(
        "comum.fechar", cor::botao, cor::botao_hover_claro, [this] { _fechar(); }, 8, 2);
    fechavel = true;
}

// ---- opening -------------------------------------------------------------

void TelaHistorico::_baixar_individual(const h::Linha& row)
{
    const std::string inst = _instituicao();
    if (inst.empty()) {
        comum::utils::dialogo_info(app, tq("historico.inst_nao_configurada"));
        return;
    }
    // Reads a text field of the row, falling back to `padrao` when the row is no object or the key
    // is missing, not a string or empty. A numeric "sujeito" of 12, for instance, shows as the
    // dash.
    auto txt = [&row](const char* k, const char* padrao) {
        const auto it = row.is_object() ? row.find(k) : row.end();
        return row.is_object() && it != row.end() && it->is_string() && !it->get<std::string>().empty()
                   ? it->get<std::string>()
                   : std::string(padrao);
    };
    // On a 1920 x 1080 screen this gives w = 384 and hd = 200 (1080 / 6 is 180, below the floor).
    // The e-mail height is then the larger of 270 and 216, so the form gains at least 70 pixels
    // over the opening height.
    const int w = std::max(340, _sw / 5), hd = std::max(200, _sh / 6);
    auto* d = new _DialogoDownload(this, _DialogoDownload::Tipo::individual,
                                   t("historico.baixar_sujeito_titulo", {{"sujeito", txt("sujeito", "\u2014")}}), w, hd,
                                   std::max(hd + 70, _sh / 5));
    d->inst = inst;
    d->row = row;
    d->sujeito = txt("sujeito", "\u2014");
    d->nome_exp = txt("experimento_nome", "experimento");
    d->_msg->setText(tq("historico.procurando_arquivo"));
    _dialogo_aberto = d;
    d->show();
    QPointer<_DialogoDownload> alvo(d);
    // The search runs in a worker with copies of the row and the institution and without `this`,
    // so it doesn't depend on the screen. The dialog is touched only in the delivered function,
    // which checks that it still exists.
    executar_fn([alvo, row, inst] {
        auto itens = h::_encontrar_csvs_sessao(row, inst);
        comum::entregar(alvo, [alvo, itens = std::move(itens)] {
            if (alvo) alvo->_mostrar(itens);
        });
    });
}

void TelaHistorico::_baixar_lote()
{
    if (_dados_filtrados.empty()) {
        comum::utils::dialogo_info(app, tq("historico.nenhuma_sessao_baixar"));
        return;
    }
    const std::string inst = _instituicao();
    if (inst.empty()) {
        comum::utils::dialogo_info(app, tq("historico.inst_nao_configurada"));
        return;
    }
    // Built once, on opening, from the rows that pass the filters at that moment; the summary text
    // and the later download both use this same value.
    const auto lote = h::resumo_lote(_dados_filtrados);
    const int w = std::max(360, _sw / 5), hd = std::max(220, _sh / 5);
    auto* d = new _DialogoDownload(this, _DialogoDownload::Tipo::lote, t("historico.baixar_lote_titulo"), w, hd,
                                   std::max(hd + 70, _sh / 4));
    d->inst = inst;
    d->lote = lote;
    // Each noun takes its own number: three sessions of one subject give the plural for sessions
    // and the singular for subjects.
    const std::size_t ns = lote.sessoes, nj = lote.sujeitos.size();
    d->_msg->setText(
        tq("historico.filtro_resumo",
           {{"sessoes",
             t(ns == 1 ? "historico.sessao_filtrada_singular" : "historico.sessao_filtrada_plural", {{"n", ns}})},
            {"sujeitos", t(nj == 1 ? "historico.sujeito_n_singular" : "historico.sujeito_n_plural", {{"n", nj}})}}));
    d->_mostrar_escolhas();
    _dialogo_aberto = d;
    d->show();
}

// ---- workers -------------------------------------------------------------

namespace {

// The outcome of a download goes to the window: it is shown even when the
// screen was left meanwhile (a dialog's own callback checks its dialog).
void relatar(const QPointer<comum::AppTelas>& app, bool ok, const std::string& msg,
             const std::function<void(bool, std::string)>& cb)
{
    // Called from a worker; the delivered function owns copies of everything because the worker
    // may have ended by the time it runs. A callback, when given, takes the place of both message
    // boxes.
    comum::entregar(app, [app, ok, msg, cb] {
        if (cb)
            cb(ok, msg);
        else if (ok)
            comum::utils::dialogo_ok(app, qtexto(msg));
        else
            comum::utils::dialogo_erro(app, qtexto(msg));
    });
}

// Reports a local download by the number of files saved. Zero is shown as information, not as an
// error.
void relatar_salvos(const QPointer<comum::AppTelas>& app, std::size_t n, const std::string& pasta)
{
    comum::entregar(app, [app, n, pasta] {
        if (n > 0)
            comum::utils::dialogo_ok(app, qtexto(h::texto_salvos(n, pasta)));
        else
            comum::utils::dialogo_info(app, tq("historico.nenhum_arquivo_baixado"));
    });
}

}  // namespace

void TelaHistorico::_executar_dl_local(std::string inst, std::string sujeito, std::vector<nlohmann::json> itens,
                                       std::string pasta)
{
    // The worker holds the main window through a QPointer and never the screen, which may be gone
    // before the files are saved.
    QPointer<comum::AppTelas> a(app);
    executar_fn([a, inst, sujeito, itens, pasta] {
        relatar_salvos(a, h::executar_dl_local(inst, sujeito, itens, pasta).size(), pasta);
    });
}

void TelaHistorico::_executar_dl_email(std::string inst, std::string sujeito, std::string nome_exp,
                                       std::vector<nlohmann::json> itens, std::string dest,
                                       std::optional<std::string> pasta_local,
                                       std::function<void(bool, std::string)> callback)
{
    QPointer<comum::AppTelas> a(app);
    // Copied into a local because naming `_perfil` inside the lambda would make [=] capture `this`
    // and tie the worker to the screen's lifetime.
    const std::string perfil = _perfil;
    executar_fn([=] {
        const auto r = h::executar_dl_email(inst, sujeito, nome_exp, itens, dest, pasta_local, perfil);
        relatar(a, r.ok, r.msg, callback);
    });
}

void TelaHistorico::_executar_lote_local(std::string inst, h::ResumoLote lote, std::string pasta)
{
    QPointer<comum::AppTelas> a(app);
    // The count reported is the size of the list the download returns, not the number of sessions
    // in the batch.
    executar_fn([a, inst, lote, pasta] { relatar_salvos(a, h::executar_lote_local(inst, lote, pasta).size(), pasta); });
}

void TelaHistorico::_executar_lote_email(std::string inst, h::ResumoLote lote, std::string dest,
                                         std::optional<std::string> pasta_local,
                                         std::function<void(bool, std::string)> callback)
{
    QPointer<comum::AppTelas> a(app);
    // A local copy for the same reason as in _executar_dl_email: the worker must not reach back
    // into the screen.
    const std::string perfil = _perfil;
    executar_fn([=] {
        const auto r = h::executar_lote_email(inst, lote, dest, pasta_local, perfil);
        relatar(a, r.ok, r.msg, callback);
    });
}

}  // namespace veltramond::telas::historico
