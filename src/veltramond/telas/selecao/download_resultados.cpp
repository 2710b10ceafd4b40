/*
 * Runs the download of stored result files from one label of the selection screen.
 * baixar_resultados fixes the request in a Baixa, then either starts executar_local at once or
 * opens a dialog whose buttons lead to executar_local or, through an address form built in the
 * same window, to executar_email. Both hand a copy of the Baixa to a worker, and label changes
 * come back through comum::entregar, as widgets belong to the GUI thread. A choice closes the
 * dialog before its work starts; closing without one runs the caller's callback instead.
 */
#include "telas/selecao/download_resultados.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/config_store.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "base/json_entrada.h"
#include "dados/csv_sessao.h"
#include "dados/email_csv.h"
#include "dados/pasta_csv.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/form_email.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::selecao {

namespace {

using comum::estilo::css;
using comum::estilo::qs;
using comum::estilo::rotulo;
using JsonDl = nlohmann::ordered_json;

// The destination dialog: a close request of the window manager and Escape
// both run `ao_fechar`; closing it from code first clears that.
class DialogoDestino : public QDialog {
public:
    explicit DialogoDestino(QWidget* pai)
        : QDialog(pai, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    {}
    std::function<void()> ao_fechar;
    // Also from inside closeEvent, where a nested close() would be ignored.
    void destruir()
    {
        // Cleared first, so that no later close request runs the callback again. Deletion is
        // deferred because the callers are handlers of this dialog or of its buttons, still on the
        // stack.
        ao_fechar = nullptr;
        hide();
        deleteLater();
    }

protected:
    void closeEvent(QCloseEvent* ev) override
    {
        if (ao_fechar) {
            ev->ignore();
            // Run from a copy: the callback reaches destruir, which clears the member and would
            // otherwise destroy the function while it executes. The event is ignored because
            // destruir hides and deletes the window itself.
            const auto f = ao_fechar;
            f();
            return;
        }
        QDialog::closeEvent(ev);
    }
    void reject() override
    {
        if (ao_fechar) {
            // QDialog turns Escape into reject, not into a close event, so the same callback has
            // to be started here too.
            const auto f = ao_fechar;
            f();
        } else {
            QDialog::reject();
        }
    }
};

// One use of a download label: everything the dialog and the worker need,
// fixed when the label was clicked.
struct Baixa {
    // Guarded pointers, since the screen and the window may be destroyed while the worker runs;
    // the other members are copies that depend on no widget.
    QPointer<comum::AppTelas> app;
    QPointer<QLabel> lbl;
    JsonDl exp;
    std::string inst, sujeito, slug;
    ListarCsvs listar;
};

void estado_label(const QPointer<QLabel>& lbl, const char* chave, const std::string& cor)
{
    // A label destroyed with its screen is skipped. The plain arrow goes with a click that the
    // caller has disarmed and that no state set here arms again.
    if (!lbl) return;
    lbl->setText(base::i18n::tq(chave));
    lbl->setStyleSheet(estilo_lbl_dl(comum::estilo::hex(cor)));
    lbl->setCursor(Qt::ArrowCursor);
}

void executar_local(const Baixa& b)
{
    estado_label(b.lbl, "selecao.baixando_csv", cor::texto_mudo);
    comum::em_trabalhador("baixar_csv", [b] {
        try {
            const std::string pasta = dados::pasta_csv::resolver();
            const auto escritos =
                listar_e_baixar(b.listar, &dados::historico::download_csv, b.inst, b.sujeito, b.slug, pasta);
            // An empty result counts as a failure, so a participant without files sees the error
            // text rather than success.
            if (escritos.empty()) {
                comum::entregar(b.lbl,
                                [lbl = b.lbl] { estado_label(lbl, "selecao.baixar_erro", base::cores::cor("ERRO")); });
                return;
            }
            // To the window: where the files went is shown even when the
            // screen was left meanwhile (its label went with it).
            comum::entregar(b.app, [lbl = b.lbl, app = b.app, pasta] {
                estado_label(lbl, "selecao.baixar_ok", base::cores::cor("OK"));
                comum::utils::dialogo_info(app, base::i18n::tq("comum.dica_excel", {{"pasta", pasta}}));
            });
        } catch (...) {
            comum::entregar(b.lbl,
                            [lbl = b.lbl] { estado_label(lbl, "selecao.baixar_erro", base::cores::cor("ERRO")); });
            // Passed on to em_trabalhador once the label has been told, so the error is not
            // swallowed here.
            throw;
        }
    });
}

void executar_email(const Baixa& b, const std::string& dest)
{
    estado_label(b.lbl, "selecao.enviando_email", cor::texto_mudo);
    // Read before the worker starts, because the window is a widget; without a window the profile
    // falls back to "aluno".
    const std::string perfil = b.app ? b.app->perfil("aluno") : std::string("aluno");
    comum::em_trabalhador("email_csv", [b, dest, perfil] {
        using dados::email_csv::EnvioGuardados;
        EnvioGuardados fim = EnvioGuardados::nao_enviado;
        try {
            const std::string nome_exp = dados::csv_sessao::nome_do_experimento(b.exp, "experimento");
            fim = dados::email_csv::enviar_guardados(b.listar, b.inst, b.sujeito, b.slug, nome_exp, dest, perfil);
        } catch (...) {
            comum::entregar(b.lbl,
                            [lbl = b.lbl] { estado_label(lbl, "selecao.email_erro", base::cores::cor("ERRO")); });
            throw;
        }
        const bool ok = fim == EnvioGuardados::enviado;
        // Three outcomes: sent, nothing downloaded (shown as the download error, not the mail
        // one), and all else as a mail error. The keys are string literals, so the captured
        // pointer stays valid after the worker's function ends.
        const char* chave = ok                                    ? "selecao.email_enviado"
                            : fim == EnvioGuardados::nada_baixado ? "selecao.baixar_erro"
                                                                  : "selecao.email_erro";
        comum::entregar(b.lbl,
                        [lbl = b.lbl, chave, ok] { estado_label(lbl, chave, base::cores::cor(ok ? "OK" : "ERRO")); });
    });
}

QPushButton* botao_dlg(QWidget* pai, const QString& texto, const MedidasDownload& m, bool negrito, const char* cor,
                       const char* hover)
{
    auto* b = new QPushButton(texto, pai);
    QFont f = b->font();
    f.setPixelSize(m.font_b);
    f.setBold(negrito);
    b->setFont(f);
    b->setFixedSize(m.btn_w2, m.btn_h);
    // Within a QDialog, Enter presses the default button. With both flags off, Enter in the
    // address field only emits returnPressed, so one keystroke does not send twice.
    b->setAutoDefault(false);
    b->setDefault(false);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:6px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor), css(hover)));
    return b;
}

}  // namespace

QString estilo_lbl_dl(const QString& cor_texto)
{
    return QStringLiteral("color:%1;background:%2;border-radius:6px;padding:4px 10px;").arg(cor_texto, css(cor::botao));
}

MedidasDownload medidas_download(int sw, int sh)
{
    // On 1920 x 1080 the width is 384, the height 160 (the floor, as 1080 / 7 is 154), the button
    // height 45 and the fonts 16 and 13. Buttons take the width less 40, here 344, which leaves 20
    // on each side when centred.
    const int w_dlg = std::max(300, sw / 5);
    return {std::max(13, sh / 65), std::max(11, sh / 80),
            std::max(36, sh / 24), w_dlg,
            std::max(160, sh / 7), w_dlg - 40};
}

bool email_permitido(const std::string& perfil, const std::string& caminho_config)
{
    // Profiles other than "participante" and "aluno" get e-mail without the file being read. For
    // "aluno" it is read at each call, so a changed switch counts from the next click.
    if (perfil == "participante") return false;
    if (perfil != "aluno") return true;
    try {
        std::ifstream f(caminho_config, std::ios::binary);
        if (!f) return true;
        const auto j = base::json_entrada::ler<nlohmann::json>(
            std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()));
        if (!j.is_object()) return true;
        auto it = j.find("email_aluno_ativo");
        if (it == j.end()) return true;
        // The truth value of whatever was stored there.
        if (it->is_boolean()) return it->get<bool>();
        // Null, zero, an empty text and an empty list or object switch e-mail off; the text
        // "false" is not empty and so leaves it on.
        if (it->is_null()) return false;
        if (it->is_number()) return it->get<double>() != 0.0;
        if (it->is_string()) return !it->get<std::string>().empty();
        return !it->empty();
    } catch (...) {
        return true;
    }
}

bool email_aceito(const std::string& e)
{
    const auto arroba = e.rfind('@');
    if (arroba == std::string::npos || e.find('.', arroba + 1) == std::string::npos) return false;
    // The address ends up in the message's To header.
    return encerramento::endereco_valido(e);
}

QDialog* baixar_resultados(comum::AppTelas* app, QLabel* lbl, const ItemDownload& item, const ListarCsvs& listar,
                           std::function<void()> ao_fechar_sem_acao)
{
    const auto [sw, sh] = comum::utils::dims_uteis(app);
    const MedidasDownload m = medidas_download(sw, sh);
    const Baixa b{app, lbl, item.exp, item.inst, item.sujeito, item.slug, listar};

    const std::string perfil = app->perfil("aluno");
    if (!email_permitido(perfil, base::config_store::caminho_config().string())) {
        // No dialog here, and ao_fechar_sem_acao is not called: the label already belongs to the
        // download.
        executar_local(b);
        return nullptr;
    }

    auto* dlg = new DialogoDestino(app);
    dlg->setObjectName(QStringLiteral("dlg_destino"));
    dlg->setWindowTitle(QString());
    // Input goes to the dialog alone until it is destroyed.
    dlg->setWindowModality(Qt::ApplicationModal);
    const int x = (sw - m.w_dlg) / 2, y = (sh - m.h_dlg) / 2;
    dlg->setFixedSize(m.w_dlg, m.h_dlg);
    dlg->move(x, y);
    auto* fora = new QVBoxLayout(dlg);
    fora->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(dlg);
    frame->setObjectName(QStringLiteral("frame_destino"));
    frame->setStyleSheet(
        QStringLiteral("QFrame#frame_destino{background:%1;border-radius:0px;}").arg(css(cor::fundo_cartao)));
    fora->addWidget(frame);
    auto* v = new QVBoxLayout(frame);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    QPointer<DialogoDestino> pd(dlg);
    auto fechar_dialogo = [pd] {
        if (pd) pd->destruir();
    };
    // The buttons call fechar_dialogo directly and so skip ao_fechar_sem_acao; only a close
    // without a choice gets here.
    dlg->ao_fechar = [fechar_dialogo, ao_fechar_sem_acao] {
        fechar_dialogo();
        if (ao_fechar_sem_acao) ao_fechar_sem_acao();
    };

    auto* titulo = rotulo(frame, base::i18n::tq("selecao.destino_titulo"), m.font_b, cor::texto, true);
    titulo->setObjectName(QStringLiteral("lbl_destino_titulo"));
    v->addSpacing(14);
    v->addWidget(titulo, 0, Qt::AlignHCenter);
    v->addSpacing(10);
    auto* btn_local =
        botao_dlg(frame, base::i18n::tq("selecao.destino_local"), m, false, cor::sucesso_escuro, cor::sucesso_funda);
    btn_local->setObjectName(QStringLiteral("btn_destino_local"));
    v->addWidget(btn_local, 0, Qt::AlignHCenter);
    v->addSpacing(8);
    auto* btn_email =
        botao_dlg(frame, base::i18n::tq("selecao.destino_email"), m, false, cor::acao_escura, cor::acao_funda);
    btn_email->setObjectName(QStringLiteral("btn_destino_email"));
    v->addWidget(btn_email, 0, Qt::AlignHCenter);
    v->addSpacing(14);
    v->addStretch(1);

    QObject::connect(btn_local, &QPushButton::clicked, dlg, [fechar_dialogo, b] {
        // The captured request lives in this connection and outlasts the call, since the dialog is
        // deleted only later by the event loop.
        fechar_dialogo();
        executar_local(b);
    });
    QObject::connect(btn_email, &QPushButton::clicked, dlg, [pd, frame, v, m, x, y, b, fechar_dialogo] {
        if (!pd) return;
        // The same window becomes the address form.
        while (QLayoutItem* it = v->takeAt(0)) {
            // takeAt gives up the layout item but not its widget. The widgets are deleted later,
            // as one of them is the button whose click is being handled; hiding them clears the
            // frame at once. Spacers have no widget, and only the item goes.
            if (QWidget* w = it->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete it;
        }
        const std::string lembrado = dados::email_csv::ler_email_salvo(b.sujeito);
        v->addSpacing(14);
        auto* lbl_destino =
            rotulo(frame, base::i18n::tq("selecao.email_destino"), m.font_b, cor::texto_secundario, false);
        v->addWidget(lbl_destino, 0, Qt::AlignHCenter);
        v->addSpacing(6);
        auto* entry = new QLineEdit(frame);
        entry->setObjectName(QStringLiteral("entry_email"));
        entry->setFixedSize(m.btn_w2, m.btn_h);
        QFont fe = entry->font();
        fe.setPixelSize(m.font_b);
        entry->setFont(fe);
        entry->setPlaceholderText(QStringLiteral("nome@exemplo.com"));
        entry->setText(qs(lembrado));
        entry->setStyleSheet(
            folha("QLineEdit{background:@campo;color:@campo_texto;border:2px solid @campo_borda;"
                  "border-radius:6px;padding:0 6px;}"));
        v->addWidget(entry, 0, Qt::AlignHCenter);
        QLabel* dica = nullptr;
        if (!lembrado.empty()) {
            dica = rotulo(frame, base::i18n::tq("selecao.email_lembrado_maquina"), m.font_s, cor::texto_apagado, false);
            dica->setObjectName(QStringLiteral("lbl_email_lembrado"));
            dica->setWordWrap(true);
            dica->setAlignment(Qt::AlignHCenter);
            dica->setFixedWidth(m.btn_w2);
            v->addSpacing(5);
            v->addWidget(dica, 0, Qt::AlignHCenter);
        }
        auto* lbl_err = rotulo(frame, QString(), m.font_s, cor::texto_apagado, false);
        lbl_err->setObjectName(QStringLiteral("lbl_err"));
        lbl_err->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(qs(base::cores::cor("ERRO"))));
        // One line is kept free while there is no message, so the error text can appear without
        // pushing the button down.
        lbl_err->setMinimumHeight(lbl_err->fontMetrics().height());
        v->addSpacing(2);
        v->addWidget(lbl_err, 0, Qt::AlignHCenter);
        auto* btn_enviar = botao_dlg(frame, base::i18n::tq("selecao.btn_enviar"), m, true, cor::acao, cor::acao_escura);
        btn_enviar->setObjectName(QStringLiteral("btn_enviar"));
        v->addSpacing(8);
        v->addWidget(btn_enviar, 0, Qt::AlignHCenter);
        v->addSpacing(14);
        v->addStretch(1);

        QPointer<QLineEdit> pe(entry);
        QPointer<QLabel> perr(lbl_err);
        // Shared by Enter and the button. A refused address leaves the dialog open with the
        // message; an accepted one is copied out before the dialog closes, and only then does the
        // worker start.
        auto enviar = [pe, perr, b, fechar_dialogo] {
            if (!pe) return;
            const std::string dest = pe->text().trimmed().toStdString();
            if (!email_aceito(dest)) {
                if (perr) perr->setText(base::i18n::tq("selecao.email_invalido"));
                return;
            }
            fechar_dialogo();
            executar_email(b, dest);
        };
        QObject::connect(entry, &QLineEdit::returnPressed, entry, enviar);
        QObject::connect(btn_enviar, &QPushButton::clicked, btn_enviar, enviar);
        // Children added to a window already on screen are shown by hand.
        for (QWidget* w : std::initializer_list<QWidget*>{lbl_destino, entry, dica, lbl_err, btn_enviar})
            if (w) w->show();
        // Grows downwards: the top edge stays where the choice step had it.
        pd->setFixedSize(m.w_dlg, m.h_dlg + 60);
        pd->move(x, y);
        entry->setFocus(Qt::OtherFocusReason);
    });

    dlg->show();
    return dlg;
}

}  // namespace veltramond::telas::selecao
