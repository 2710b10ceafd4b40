// The password gate, the key-code entry and the enrolment list of the
// security card.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "dados/gerenciador_senhas.h"
#include "instituicao/chave_k1.h"
#include "instituicao/responsavel_cache.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/seguranca/card_seguranca.h"
#include "telas/seguranca/janela_chave.h"
#include "telas/comum/estilo.h"
#include "telas/comum/em_fundo.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::seguranca {

using base::i18n::tq;
namespace cr = veltramond::instituicao::cripto;

namespace {

// Writes a message in a label made by linha_mensagem, in the given colour. The height is measured
// last because it depends on the new text: without that step a label that started empty would keep
// its minimum height of 0, and a longer message would not get room for its extra lines.
void pintar(QLabel* lbl, const QString& texto, const std::string& cor)
{
    lbl->setText(texto);
    lbl->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(estilo::css(cor)));
    JanelaChave::ajustar_altura(lbl);
}

}  // namespace

// ---- the Responsible Professor's gate -----------------------------------------

void CardSeguranca::_cripto_prompt_responsavel(std::function<void()> ao_autorizar, const std::string& chave_label,
                                               bool aceita_tecnico)
{
    // An empty function means the ordinary case, generating the key. The other callers pass what
    // should run once the password is accepted. The test comes before the move, so the passed
    // function is still whole when it is checked.
    _cripto_ao_autorizar = ao_autorizar ? std::move(ao_autorizar)
                                        : std::function<void()>([this] { _cripto_gerar_prosseguir(); });
    // This holds a translation key, not finished text: it goes through tq() when the paragraph is
    // built below.
    _cripto_label_resp = chave_label;
    _cripto_aceita_tecnico = aceita_tecnico;
    _cripto_atualizar_status();
    // One gate at a time: a second one would share the three settings above.
    if (_dlg_gate) _dlg_gate->fechar();

    // The flag picks the wording as well as the rule. With it set, the title is the general
    // authorisation one and a technician's password also passes; without it, only the Responsible
    // Professor's does.
    const char* titulo = _cripto_aceita_tecnico ? "cripto.janela_autoriza_titulo" : "cripto.gerar_resp_titulo";
    auto* top = new JanelaChave(tela, app, tq(titulo), medidas_dialogo(_sw, _sh, 460, 280), _sw, _sh);
    _dlg_gate = top;
    top->cabecalho(tq(titulo));
    top->paragrafo(tq(_cripto_label_resp), cor::texto_suave, 10);
    QLineEdit* entry = top->campo(true);
    QLabel* lbl_msg = top->linha_mensagem(6);
    QPushButton* cancelar = top->botao_secundario(tq("comum.cancelar"));
    QPushButton* confirmar = top->botao_primario(tq("comum.confirmar"));
    confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    top->rodape({cancelar, confirmar}, 6, 16);
    top->fechar_por(cancelar);
    // The lambdas below can outlive the dialog, since a check may still be running when it is
    // closed. The QPointer turns null when the widget is destroyed, and the raw entry and lbl_msg
    // pointers are children of that widget, so they are used only after ptop has been tested.
    QPointer<JanelaChave> ptop(top);

    QPointer<CardSeguranca> eu(this);
    // Handles one confirmation: read the password, take a turn from tentativas_senha(), check the
    // password in em_daemon, then bring the result back through entregar, where the widgets are
    // touched again.
    auto _confirmar = [eu, ptop, entry, lbl_msg] {
        if (!eu || !ptop) return;
        const std::string senha = entry->text().toStdString();
        // An empty field returns before comecar(), so pressing Enter by accident does not use up a
        // try.
        if (senha.empty()) return;
        const auto vez = tentativas_senha().comecar();
        // A refused turn carries either a wait, shown in seconds, or no wait at all, in which case
        // the click is dropped silently. Both leave without calling terminar(), which belongs only
        // to turns that were taken.
        if (!vez.tomada) {
            if (vez.espera_ms > 0)
                pintar(lbl_msg,
                       tq("cripto.tentativas_espera", {{"s", std::to_string(segundos_de_espera(vez.espera_ms))}}),
                       cor::aviso);
            return;
        }
        pintar(lbl_msg, tq("cripto.aguarde"), cor::texto_secundario);
        // repaint() draws the label at once instead of queuing the drawing for the event loop.
        lbl_msg->repaint();
        // Copied here so that the work in em_daemon does not read the card, which may be gone by
        // then.
        const bool aceita_tecnico = eu->_cripto_aceita_tecnico;
        // The try ends whatever became of the dialog: to the window.
        QPointer<comum::AppTelas> janela(eu->app);
        em_daemon([eu, ptop, janela, entry, lbl_msg, senha, aceita_tecnico] {
            bool ok = false;
            try {
                // verificar_responsavel_fn, when set, replaces the usual check;
                // verificar_tecnico_fn does the same for the technician below.
                ok = verificar_responsavel_fn ? verificar_responsavel_fn(senha)
                                              : instituicao::responsavel_cache::verificar_senha_responsavel(senha);
            } catch (...) {
                // A check that throws counts as a wrong password. It also has to be caught here so
                // that the delivery below still runs and terminar() is reached.
                ok = false;
            }
            // The technician's password is tried only after the first check has failed, and only
            // if this gate allows it. A failure of both counts as one failed try, because
            // terminar() is called once for the pair.
            if (!ok && aceita_tecnico) {
                try {
                    ok = verificar_tecnico_fn ? verificar_tecnico_fn(senha)
                                              : dados::gerenciador::verificar_senha("tecnico", senha);
                } catch (...) {
                    ok = false;
                }
            }
            comum::entregar(janela, [eu, ptop, entry, lbl_msg, ok] {
                // This must stay ahead of the pointer test: returning first would leave the turn
                // open whenever the dialog was closed during the check.
                tentativas_senha().terminar(ok);
                // Closing the dialog while the check runs also drops the authorisation: even with
                // a correct password, the stored action does not run.
                if (!eu || !ptop) return;
                if (ok) {
                    // The gate is hidden before the action runs, so that a dialog opened by the
                    // action does not appear together with this application-modal one.
                    ptop->fechar();
                    if (eu->_cripto_ao_autorizar) eu->_cripto_ao_autorizar();
                    return;
                }
                pintar(lbl_msg, tq(eu->_cripto_aceita_tecnico ? "cripto.janela_senha_erro" : "cripto.gerar_resp_erro"),
                       cor::erro);
                entry->clear();
                entry->setFocus();
            });
        });
    };
    // With top as context, Qt drops both connections when the dialog is destroyed. Enter and the
    // button share one handler, so the rules on turns hold for both.
    connect(confirmar, &QPushButton::clicked, top, _confirmar);
    connect(entry, &QLineEdit::returnPressed, top, _confirmar);
    top->show();
    entry->setFocus();
}

// ---- entering a key code ---------------------------------------------------------

void CardSeguranca::_cripto_inserir_codigo()
{
    // Unlike the gate, an open dialog is brought forward rather than replaced, so a code already
    // half typed is kept.
    if (_dlg_codigo) {
        _dlg_codigo->activateWindow();
        return;
    }
    // The code variant of the measures widens the dialog until the widest possible code fits in
    // the entry.
    auto* top =
        new JanelaChave(tela, app, tq("cripto.inserir_titulo"), medidas_dialogo_codigo(_sw, _sh, 460, 280), _sw, _sh);
    _dlg_codigo = top;
    top->cabecalho(tq("cripto.inserir_titulo"));
    top->paragrafo(tq("cripto.inserir_label"), cor::texto_suave, 10);
    QLineEdit* entry = top->campo(false);
    QLabel* lbl_msg = top->linha_mensagem(6);
    QPushButton* cancelar = top->botao_secundario(tq("comum.cancelar"));
    cancelar->setObjectName(QStringLiteral("btn_cancelar"));
    QPushButton* salvar = top->botao_primario(tq("comum.salvar"));
    salvar->setObjectName(QStringLiteral("btn_salvar"));
    top->rodape({cancelar, salvar}, 6, 16);
    // Besides wiring the button, fechar_por returns the closing function, which is used again for
    // the timed close after a success.
    auto _fechar = top->fechar_por(cancelar);
    QPointer<JanelaChave> ptop(top);

    QPointer<CardSeguranca> eu(this);
    auto _salvar = [eu, ptop, entry, lbl_msg, salvar, cancelar, _fechar] {
        if (!eu || !ptop) return;
        // Spaces and line ends around a pasted code are removed, and a field holding only blanks
        // counts as empty and takes no turn.
        const std::string texto = entry->text().trimmed().toStdString();
        if (texto.empty()) return;
        // Codes have their own counter, separate from the password gate's. The same pairing
        // applies: a taken turn is ended by one terminar().
        const auto vez = tentativas_codigo().comecar();
        if (!vez.tomada) {
            if (vez.espera_ms > 0)
                pintar(lbl_msg,
                       tq("cripto.tentativas_espera", {{"s", std::to_string(segundos_de_espera(vez.espera_ms))}}),
                       cor::aviso);
            return;
        }
        // The group is fixed at the moment of saving, so the code is applied to it even if the
        // card's group changes during the work.
        const std::string grupo = eu->_grupo_cripto;
        pintar(lbl_msg, tq("cripto.aguarde"), cor::texto_secundario);
        lbl_msg->repaint();
        // The try ends whatever became of the dialog: to the window.
        QPointer<comum::AppTelas> janela(eu->app);
        em_daemon([eu, ptop, janela, lbl_msg, salvar, cancelar, _fechar, grupo, texto] {
            std::filesystem::path anterior;
            // On success anterior tells two cases apart: empty when no differing key was set
            // aside, otherwise the path where the old one was kept.
            const bool ok = aplicar_codigo(grupo, texto, &anterior);
            comum::entregar(janela, [eu, ptop, lbl_msg, salvar, cancelar, _fechar, ok, anterior] {
                tentativas_codigo().terminar(ok);
                // Only the dialog is required here. The card is tested separately below, so the
                // outcome is still shown if the card has gone.
                if (!ptop) return;
                // After a failure the entry keeps its text, so a mistyped code can be corrected
                // instead of typed again.
                if (!ok) {
                    pintar(lbl_msg, tq("cripto.inserir_erro"), base::cores::cor("ERRO"));
                    return;
                }
                if (eu) {
                    eu->_cripto_atualizar_status();
                    // This machine now holds the key: the institution's summary
                    // must stop listing it as missing.
                    eu->_zk_atualizar_status_institucional();
                }
                if (anterior.empty()) {
                    pintar(lbl_msg, tq("cripto.inserir_ok"), base::cores::cor("OK"));
                    // The success message stays for 1500 ms and then the dialog closes itself.
                    // Closing it by hand earlier does no harm, since _fechar checks its own
                    // pointer.
                    comum::utils::after(ptop, 1500, _fechar);
                    return;
                }
                // The key that was here differs from the institution's: it
                // was kept aside, and this must be read, so the dialog stays.
                const auto u8 = anterior.u8string();
                // The path was taken as UTF-8 bytes and is copied byte by byte into a std::string,
                // because u8string() has a different character type in C++20.
                pintar(lbl_msg, tq("cripto.inserir_ok_chave_antiga", {{"caminho", std::string(u8.begin(), u8.end())}}),
                       base::cores::cor("ATENCAO"));
                // Nothing is left to save, so only one button remains. It is still wired to
                // _fechar; just its text changes from cancel to close.
                salvar->hide();
                cancelar->setText(tq("comum.fechar"));
            });
        });
    };
    connect(salvar, &QPushButton::clicked, top, _salvar);
    connect(entry, &QLineEdit::returnPressed, top, _salvar);
    top->show();
}

// ---- the enrolment list ----------------------------------------------------------

void CardSeguranca::_cripto_janela_confirmar(const std::string& ate, std::optional<std::vector<Pendente>> pendentes)
{
    // This calls fechar() directly and so skips the handler set at the end of this method:
    // replacing the list does not close the enrolment window, which the new list still needs.
    if (_dlg_janela) _dlg_janela->fechar();
    // The last argument overrides the height from the measures, to give the list room: a screen
    // 1080 px high gives max(460, 540) = 540.
    auto* top = new JanelaChave(tela, app, tq("cripto.janela_titulo"), medidas_dialogo(_sw, _sh, 620, 460), _sw, _sh,
                                std::max(460, _sh / 2));
    _dlg_janela = top;
    const auto& d = top->m;
    const int quebra = top->quebra();
    top->cabecalho(tq("cripto.janela_titulo"));
    top->paragrafo(tq("cripto.janela_explicacao"), cor::texto_suave, 6);
    top->paragrafo(tq("cripto.janela_aberta", {{"ate", ate}}), cor::texto_secundario, 8);

    auto* area = new QScrollArea(top->content);
    area->setWidgetResizable(true);
    area->setFixedWidth(quebra);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:%1;border:1px solid %2;}")
                            .arg(estilo::css(cor::fundo_recuado), estilo::css(cor::borda_discreta)));
    top->lay->addWidget(area, 1, Qt::AlignHCenter);
    top->espaco(6);
    QLabel* lbl_msg = top->linha_mensagem(6, cor::texto_secundario);
    QPushButton* fechar = top->botao_secundario(tq("comum.fechar"));
    fechar->setObjectName(QStringLiteral("btn_fechar"));
    const QString t_atualizar = tq("cripto.janela_atualizar");
    const QString t_enviar = tq("cripto.janela_enviar");
    // Widths are measured in bold, the weight of the send button, plus 30 px of padding. A long
    // translation therefore widens its button instead of being cut.
    const QFontMetrics fm(estilo::fonte(d.font_botao, true));
    QPushButton* atualizar = top->botao(t_atualizar, d.font_botao, false, cor::neutro, cor::neutro_escuro,
                                        std::max(d.btn_w, fm.horizontalAdvance(t_atualizar) + 30), d.btn_h);
    atualizar->setObjectName(QStringLiteral("btn_atualizar"));
    QPushButton* enviar = top->botao_primario(t_enviar, std::max(d.btn_w, fm.horizontalAdvance(t_enviar) + 30));
    enviar->setObjectName(QStringLiteral("btn_enviar"));
    // No stretch goes under the buttons: the scroll area, added with stretch 1, already takes the
    // free height.
    top->rodape({fechar, atualizar, enviar}, 4, 14, false);

    // The list: one box per waiting machine, none ticked. Ticking is the
    // confirmation that this host, with this key print, may have the key.
    auto caixas = std::make_shared<std::vector<std::pair<QPointer<QCheckBox>, std::string>>>();
    const int fonte = d.font_label - 1;
    // Rebuilds the whole list. No value means that the list could not be obtained, an empty vector
    // that no machine is waiting; each has its own text, and both disable sending.
    auto preencher = [area, caixas, fonte, quebra, enviar](const std::optional<std::vector<Pendente>>& lista) {
        caixas->clear();
        auto* interno = new QWidget;
        interno->setObjectName(QStringLiteral("lista_pendentes"));
        interno->setStyleSheet(QStringLiteral("background:%1;").arg(estilo::css(cor::fundo_recuado)));
        auto* v = new QVBoxLayout(interno);
        v->setContentsMargins(10, 8, 10, 8);
        v->setSpacing(8);
        if (!lista || lista->empty()) {
            auto* l = estilo::rotulo(interno, tq(lista ? "cripto.janela_nenhuma" : "cripto.janela_lista_erro"), fonte,
                                     cor::texto_suave);
            l->setWordWrap(true);
            l->setFixedWidth(quebra - 40);
            v->addWidget(l);
        } else {
            for (const auto& p : *lista) {
                const QString host = p.hostname.empty() ? QStringLiteral("?") : QString::fromStdString(p.hostname);
                auto* cb = JanelaChave::caixa(interno,
                                              tq("cripto.janela_maquina",
                                                 {{"host", host.toStdString()},
                                                  {"fp", p.fingerprint.empty() ? std::string("?") : p.fingerprint},
                                                  {"impressao", p.impressao}}),
                                              fonte);
                v->addWidget(cb);
                // Each box is stored with the public key of its machine, so sending never has to
                // work back from the label, where a missing host or print shows as "?".
                caixas->emplace_back(cb, p.pub);
            }
        }
        v->addStretch(1);
        // QScrollArea deletes its previous widget here, and the old boxes with it. Ticks therefore
        // do not survive a refresh.
        area->setWidget(interno);
        enviar->setEnabled(lista && !lista->empty());
    };
    preencher(pendentes);

    const std::string grupo = _grupo_cripto;
    QPointer<JanelaChave> ptop(top);
    QPointer<CardSeguranca> eu(this);
    // One flag shared by refresh and send, so that only one of them runs at a time. Otherwise a
    // refresh could replace the boxes while a send is under way.
    auto ocupado = std::make_shared<bool>(false);
    auto recarregar = [ptop, grupo, preencher, ocupado] {
        if (!ptop || *ocupado) return;
        *ocupado = true;
        em_daemon([ptop, grupo, preencher, ocupado] {
            auto lista = listar_pendentes(grupo);
            comum::entregar(ptop, [preencher, ocupado, lista] {
                *ocupado = false;
                preencher(lista);
            });
        });
    };
    connect(atualizar, &QPushButton::clicked, top, recarregar);
    connect(enviar, &QPushButton::clicked, top, [ptop, grupo, caixas, lbl_msg, ocupado, recarregar] {
        if (!ptop || *ocupado) return;
        std::vector<std::string> pubs;
        // The keys are copied out of the boxes before the work starts, because em_daemon must not
        // read widgets.
        for (const auto& [cb, pub] : *caixas)
            if (cb && cb->isChecked()) pubs.push_back(pub);
        if (pubs.empty()) {
            pintar(lbl_msg, tq("cripto.janela_marque"), cor::aviso);
            return;
        }
        *ocupado = true;
        pintar(lbl_msg, tq("cripto.aguarde"), cor::texto_secundario);
        em_daemon([ptop, grupo, pubs, lbl_msg, ocupado, recarregar] {
            // Passing the ticked keys limits the answer to them; n is how many were attended.
            const int n = cr::atender_matriculas(grupo, true, &pubs);
            comum::entregar(ptop, [lbl_msg, ocupado, recarregar, n] {
                *ocupado = false;
                // Only exactly 1 takes the singular. Zero uses the plural text in the warning
                // colour, since nothing was sent.
                pintar(lbl_msg,
                       tq(n == 1 ? "cripto.janela_atendidas_singular" : "cripto.janela_atendidas_plural",
                          {{"n", std::to_string(n)}}),
                       n > 0 ? base::cores::cor("OK") : std::string(cor::aviso));
                // The flag has to be cleared before this call, or recarregar would return at once.
                // The reload then shows which machines still wait.
                recarregar();
            });
        });
    });
    // The window closes with the list: no key goes to a machine nobody
    // looked at, whichever machine of the institution would answer it.
    auto _fechar = [ptop, eu, grupo] {
        if (!ptop) return;
        // The dialog goes away first and the enrolment window is closed in em_daemon, so the user
        // does not wait for it. The card's status is refreshed only afterwards, when it can show
        // the closed state.
        ptop->fechar();
        em_daemon([eu, grupo] {
            cr::fechar_janela_matricula(grupo);
            comum::entregar(eu, [eu] { eu->_cripto_atualizar_status(); });
        });
    };
    // Escape and the title bar's close button go through this handler too, so they also end the
    // enrolment, as the button does.
    top->ao_pedido_fechar = _fechar;
    connect(fechar, &QPushButton::clicked, top, _fechar);
    top->show();
}

}  // namespace veltramond::telas::seguranca
