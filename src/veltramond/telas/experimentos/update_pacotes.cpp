// The Experiments screen's update notice on its Settings button, and the
// content-packages banner, dialog and installation.
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "atualizacao/pacotes.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/experimentos/tela_experimentos_interno.h"
#include "base/i18n.h"
#include "telas/comum/janela_centrada.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"
#include "telas/comum/em_fundo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

using base::i18n::t;
using base::i18n::tq;
using comum::estilo::hex;
using interno::q;
using json = nlohmann::ordered_json;

namespace {

void estilo_cfg(QPushButton* b, const char* fundo, const char* hover, const char* texto, int raio)
{
    // The three colours fill %1 to %3 in a single call, and the radius then takes the remaining
    // %4.
    b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%3;border:none;border-radius:%4px;padding:0 8px;}"
                                    "QPushButton:hover{background:%2;}")
                         .arg(hex(fundo), hex(hover), hex(texto))
                         .arg(raio));
}

// Reads a field as text whether it is stored as a string or a number, so an id of 7 and one of "7"
// both give "7". A missing field, null, boolean, array or object gives an empty string, as does a
// record that is not an object.
std::string texto(const json& r, const char* chave)
{
    if (!r.is_object() || !r.contains(chave)) return {};
    const json& v = r[chave];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_integer()) return std::to_string(v.get<long long>());
    if (v.is_number()) return v.dump();
    return {};
}

}  // namespace

// ---- update notice and Settings --------------------------------------------

void TelaExperimentos::_on_resultado_update(bool tem_versao_nova)
{
    if (!tem_versao_nova) return;
    QPointer<TelaExperimentos> eu(this);
    comum::entregar(eu, [eu] { eu->_marcar_btn_update(); });
}

// Turns the Settings button into the update notice and starts the blinking, which repaints the
// button at once and then keeps itself going.
void TelaExperimentos::_marcar_btn_update()
{
    if (_btn_cfg == nullptr) return;
    _btn_cfg->setText(tq("experimentos.configuracoes_update"));
    _btn_cfg->setProperty("hover_cor", css(cor::sucesso_escuro));
    estilo_cfg(_btn_cfg, cor::sucesso, cor::sucesso_escuro, cor::texto_sobre_cor, _btn_h / 4);
    _iniciar_piscar();
}

// Paints one phase and books the next call 600 ms later, so a full bright and normal cycle lasts
// 1200 ms. It has no end of its own: the chain runs until `_parar_piscar` cancels the booked job
// or the screen is gone.
void TelaExperimentos::_iniciar_piscar()
{
    if (_btn_cfg == nullptr) return;
    _piscar_estado = !_piscar_estado;
    if (_piscar_estado)
        estilo_cfg(_btn_cfg, cor::ok_vivo, cor::sucesso_escuro, cor::config_piscando_escuro, _btn_h / 4);
    else
        estilo_cfg(_btn_cfg, cor::sucesso, cor::sucesso_escuro, cor::texto_sobre_cor, _btn_h / 4);
    // Records the colour just painted. `_parar_piscar` reads it back, both to freeze the button on
    // it and to tell that the button was marked at all.
    _btn_cfg->setProperty("fundo", css(_piscar_estado ? cor::ok_vivo : cor::sucesso));
    QPointer<TelaExperimentos> eu(this);
    _piscar_job = comum::utils::after(this, 600, [eu] {
        if (eu) eu->_iniciar_piscar();
    });
}

// Ends the blinking but keeps the notice: the button stays on the background of its last phase,
// with the normal text colour even when it stopped in the bright phase.
void TelaExperimentos::_parar_piscar()
{
    if (_piscar_job != 0) comum::utils::after_cancel(_piscar_job);
    _piscar_job = 0;
    if (_btn_cfg == nullptr) return;
    const QString fundo = _btn_cfg->property("fundo").toString();
    if (fundo.isEmpty()) return;  // never marked: the plain look stays
    estilo_cfg(_btn_cfg, fundo.toUtf8().constData(), cor::sucesso_escuro, cor::texto_sobre_cor, _btn_h / 4);
}

void TelaExperimentos::_configuracoes()
{
    // The pending blink is cancelled before navigation, so no further phase is painted after
    // Settings was asked for.
    _parar_piscar();
    app->navegar("tecnico", {{"origem", "experimentos"}});
}

// ---- content packages ------------------------------------------------------

TelaExperimentos::FnInstalar TelaExperimentos::instalar_pacote_fn =
    [](const json& pacote, const std::string& ambiente, std::function<void(const std::string&)> progresso,
       std::function<void(bool, const std::string&)> done) {
        // The default installer. Cards call it through this static member, so assigning another
        // function changes what the Install button runs on every instance of the screen.
        atualizacao::pacotes::instalar(pacote, ambiente, std::move(progresso), std::move(done));
    };

void TelaExperimentos::_on_resultado_pacotes(const std::vector<json>& pacotes)
{
    if (pacotes.empty()) return;
    QPointer<TelaExperimentos> eu(this);
    // The list is captured by value because the caller's vector is only borrowed for the length of
    // this call.
    comum::entregar(eu, [eu, pacotes] { eu->_mostrar_banner_pacotes(pacotes); });
}

// Stores the list that the dialog builds its cards from and that finished installations shorten,
// then announces its size. One package takes the singular text, any other count the general one.
void TelaExperimentos::_mostrar_banner_pacotes(const std::vector<json>& pacotes)
{
    _pacotes_disponiveis = pacotes;
    const size_t n = pacotes.size();
    _lbl_pacotes->setText(
        tq(n == 1 ? "pacotes.disponiveis_singular" : "pacotes.disponiveis", {{"n", std::to_string(n)}}));
    _banner_pacotes->show();
}

void TelaExperimentos::_abrir_dialog_pacotes()
{
    if (_pacotes_disponiveis.empty()) return;
    // A dialog that is already up is brought to the front instead of building a second one.
    if (_dlg_pacotes) {
        _dlg_pacotes->raise();
        return;
    }
    const int SW = app->sw() > 0 ? app->sw() : 1366, SH = _sh;
    // The height leaves 120 pixels of the screen free: a screen height of 700 gives 580, while 768
    // would allow 648 and is capped at 600.
    const int w = 560, h = std::min(600, SH - 120);
    QDialog* dlg =
        comum::utils::novo_dialogo(this, QStringLiteral("dlg_pacotes"), tq("pacotes.titulo_dialog"), w, h, SW, SH);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* titulo = comum::estilo::rotulo(dlg, tq("pacotes.titulo_dialog"), 15, cor::texto, true);
    titulo->setContentsMargins(24, 20, 24, 4);
    lay->addWidget(titulo);
    auto* sub = comum::estilo::rotulo(dlg, tq("pacotes.subtitulo_dialog"), 12, cor::texto_mudo, false);
    sub->setWordWrap(true);
    sub->setContentsMargins(24, 0, 24, 12);
    lay->addWidget(sub);
    auto* area = new QScrollArea(dlg);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    // Created without a parent because `setWidget` below hands its ownership to the scroll area.
    auto* corpo = new QWidget();
    corpo->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* lc = new QVBoxLayout(corpo);
    lc->setContentsMargins(4, 0, 4, 0);
    lc->setSpacing(10);
    for (const auto& pac : _pacotes_disponiveis) lc->addWidget(_card_pacote(corpo, pac, dlg));
    // The stretch takes the spare height, so a few cards stay together at the top.
    lc->addStretch(1);
    area->setWidget(corpo);
    auto* wrap = new QHBoxLayout();
    wrap->setContentsMargins(16, 0, 16, 8);
    wrap->addWidget(area);
    // Stretch factor 1 gives the scroll area the height left over by the title, subtitle and close
    // button.
    lay->addLayout(wrap, 1);
    auto* fechar = comum::estilo::botao_liso(dlg, tq("comum.fechar"), 100, 34, css(cor::botao), css(cor::botao_hover),
                                             13, false, css(cor::texto_sobre_cor), 8);
    fechar->setObjectName(QStringLiteral("fechar"));
    lay->addSpacing(4);
    lay->addWidget(fechar, 0, Qt::AlignHCenter);
    lay->addSpacing(16);
    connect(fechar, &QPushButton::clicked, dlg, &QDialog::close);
    _dlg_pacotes = dlg;
    comum::utils::modal_em(dlg, 50);
    dlg->show();
}

// Builds one package's card and wires its Install button. The click marks the package as busy, the
// progress callback rewrites the status label, and the completion callback releases the mark and,
// on success, drops the package from the screen's list.
QFrame* TelaExperimentos::_card_pacote(QWidget* parent, const json& pac, QDialog* dialog)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card_pacote"));
    // The rule is bound to the object name so that the background and rounded corners apply to the
    // card and not to the labels inside it.
    card->setStyleSheet(QStringLiteral("#card_pacote{background:%1;border-radius:8px;}").arg(css(cor::fundo_cartao)));
    auto* lay = new QVBoxLayout(card);
    lay->setContentsMargins(14, 12, 14, 12);
    lay->setSpacing(4);
    auto* topo = new QHBoxLayout();
    topo->setSpacing(4);
    topo->addWidget(comum::estilo::rotulo(card, q(texto(pac, "nome")), 13, cor::texto_forte, true));
    std::string tipo = texto(pac, "tipo");
    // A missing or null type counts as "misto". A type outside the three known ones is shown as it
    // was received, in the default tag colour.
    if (!pac.is_object() || !pac.contains("tipo") || pac["tipo"].is_null()) tipo = "misto";
    QString tag;
    const char* cor_tag = cor::info_palido;
    if (tipo == "figuras")
        tag = tq("pacotes.tipo_figuras"), cor_tag = cor::testar;
    else if (tipo == "experimentos")
        tag = tq("pacotes.tipo_experimentos"), cor_tag = cor::pacote_experimentos;
    else if (tipo == "misto")
        tag = tq("pacotes.tipo_misto"), cor_tag = cor::ok_vivo;
    else
        tag = q(tipo);
    auto* lbl_tag = comum::estilo::rotulo(card, QStringLiteral(" [") + tag + QStringLiteral("]"), 11, cor_tag, false);
    lbl_tag->setObjectName(QStringLiteral("tag"));
    topo->addWidget(lbl_tag);
    topo->addStretch(1);
    topo->addWidget(
        comum::estilo::rotulo(card, QStringLiteral("v") + q(texto(pac, "versao")), 11, cor::texto_apagado, false));
    lay->addLayout(topo);
    const std::string descricao = texto(pac, "descricao");
    if (!descricao.empty()) {
        auto* d = comum::estilo::rotulo(card, q(descricao), 12, cor::texto_suave, false);
        d->setWordWrap(true);
        d->setMaximumWidth(480);
        lay->addWidget(d);
        lay->addSpacing(4);
    }
    auto* instalar = comum::estilo::botao_liso(card, tq("pacotes.instalar"), 100, 30, css(cor::pacote),
                                               css(cor::pacote_escuro), 12, false, css(cor::info_palido), 7);
    instalar->setObjectName(QStringLiteral("instalar"));
    lay->addWidget(instalar, 0, Qt::AlignRight);
    auto* status = comum::estilo::rotulo(card, QString(), 11, cor::info_palido, false);
    status->setObjectName(QStringLiteral("status"));
    status->setWordWrap(true);
    status->hide();
    lay->addWidget(status);

    // An installation can outlast the card, the dialog and the screen, so the callbacks hold
    // guarded pointers and test them before use.
    QPointer<TelaExperimentos> eu(this);
    QPointer<QLabel> lbl = status;
    QPointer<QDialog> dlg = dialog;
    QPointer<QPushButton> btn = instalar;
    const std::string id = texto(pac, "id");
    // The package is copied into the handler, because `pac` refers to an element of a list that
    // later changes while the card may still be open.
    connect(instalar, &QPushButton::clicked, card, [eu, lbl, dlg, btn, pac, id] {
        if (!eu || !lbl) return;
        // One installation of a package at a time.
        if (eu->_instalando.count(id)) return;
        // The set belongs to the screen, not the card: closing and reopening the dialog during an
        // installation gives a fresh, enabled button, yet a click on it is still refused. The id
        // goes in before the installer is called, so the completion callback finds it to remove.
        eu->_instalando.insert(id);
        if (btn) btn->setEnabled(false);
        lbl->setText(tq("pacotes.baixando"));
        lbl->show();
        auto progresso = [lbl](const std::string& msg) { comum::entregar(lbl, [lbl, msg] { lbl->setText(q(msg)); }); };
        // The card's button and label live in the screen's dialog: nothing
        // of it is left to update once the screen is gone.
        auto done = [eu, lbl, dlg, btn, id](bool ok, const std::string& msg) {
            comum::entregar(eu, [eu, lbl, dlg, btn, id, ok, msg] {
                // The id is released before the label is tested, so an installation that ends
                // after its dialog was destroyed does not leave the package blocked.
                eu->_instalando.erase(id);
                if (btn) btn->setEnabled(true);
                if (!lbl) return;
                lbl->setText(q(msg));
                lbl->setStyleSheet(
                    QStringLiteral("color:%1;background:transparent;").arg(css(ok ? cor::ok_vivo : cor::erro_palido)));
                // After a failure the package stays listed and the button is enabled again, so the
                // user can retry from the same card.
                if (!ok) return;
                auto& lista = eu->_pacotes_disponiveis;
                // Matching goes by id rather than by position, since the list may have changed
                // while the installation ran. With ids "a" and "b", finishing "a" leaves only "b".
                lista.erase(std::remove_if(lista.begin(), lista.end(),
                                           [&id](const json& p) { return texto(p, "id") == id; }),
                            lista.end());
                if (lista.empty()) {
                    // With nothing left to install, the final message stays up for 1.5 seconds
                    // before the banner is hidden and the dialog closed. Both pointers are tested
                    // again because either object may go away in that time.
                    comum::utils::after(eu, 1500, [eu, dlg] {
                        if (eu && eu->_banner_pacotes) eu->_banner_pacotes->hide();
                        if (dlg) dlg->close();
                    });
                }
                // The experiment list is redrawn after each success handled here, whatever the
                // package's type and whether or not others remain.
                eu->renderizar_lista();
            });
        };
        instalar_pacote_fn(pac, eu->ambiente, progresso, done);
    });
    return card;
}

}  // namespace veltramond::telas::experimentos
