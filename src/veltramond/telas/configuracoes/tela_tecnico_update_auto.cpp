// The automatic-update section at the foot of the update card: one switch
// (per machine, or under the institution pattern for one campus) or, for an
// institution with several campuses, the policy table of the institution
// default and one choice per campus.
#include <memory>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QVBoxLayout>

#include "base/_base.h"
#include "base/config_store.h"
#include "dados/update_auto.h"
#include "telas/configuracoes/nucleo.h"
#include "telas/configuracoes/seletor_opcoes.h"
#include "telas/configuracoes/tela_tecnico.h"
#include "telas/configuracoes/trabalho.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace estilo = veltramond::telas::comum::estilo;

namespace veltramond::telas::configuracoes {

using base::i18n::tq;
namespace cfg = configuracoes;
namespace ua = dados::update_auto;
using nlohmann::json;

namespace {

using estilo::cor_rotulo;

QLabel* rotulo_quebra(QWidget* pai, const QString& texto, int fs, const char* cor, int wrap)
{
    auto* l = estilo::rotulo(pai, texto, fs, cor);
    l->setWordWrap(true);
    l->setMaximumWidth(wrap);
    return l;
}

}  // namespace

// Builds the section inside frame_update in one of two shapes. When the policy is available and
// there is more than one campus, _montar_update_auto_campi draws the table; otherwise one switch
// is drawn, wired to the local setting or to the policy. The frame's layout must already exist and
// be a QVBoxLayout, because it is cast and used without a check.
void TelaTecnico::_montar_update_auto()
{
    auto* sep = estilo::quadro(frame_update, cor::fundo_item);
    sep->setFixedHeight(1);
    auto* v = qobject_cast<QVBoxLayout*>(frame_update->layout());
    v->addSpacing(2);
    _empacotar(frame_update, sep, 8, true);
    _empacotar(frame_update,
               estilo::rotulo(frame_update, tq("configuracoes.update_auto_titulo"), _m.font_small + 1, cor::texto_claro,
                              true),
               2);
    _empacotar(frame_update,
               rotulo_quebra(frame_update, tq("configuracoes.update_auto_descricao"), _m.font_small, cor::texto_mudo,
                             _wrap),
               6, true);
    try {
        if (base::EM_DESENVOLVIMENTO())
            _empacotar(frame_update,
                       rotulo_quebra(frame_update, tq("configuracoes.update_auto_indisponivel_dev"),
                                     std::max(10, _m.font_small - 1), cor::aviso_palido, _wrap),
                       6, true);
    } catch (...) {
        // No note when the flag cannot be read.
    }

    bool disponivel = false;
    // A policy that cannot be queried counts as unavailable, so the card falls back to the switch
    // that writes the local setting. n_campus() is then not called at all.
    try {
        disponivel = ua::disponivel();
    } catch (...) {
        disponivel = false;
    }
    if (disponivel && ua::n_campus() > 1) {
        _montar_update_auto_campi(frame_update, _eh_resp, _m.font_small, _wrap, _eh_tec);
    } else {
        const bool ativo = ua::ativo_local();
        _sw_ua = _switch(frame_update, tq(ativo ? "comum.ativado" : "comum.desativado"));
        _sw_ua->setObjectName(QStringLiteral("sw_update_automatico"));
        // Set before any handler is connected, so showing the initial state cannot be taken for a
        // user change and written back.
        _sw_ua->setChecked(ativo);
        if (!disponivel) {
            _empacotar(frame_update, _sw_ua, 12);
            connect(_sw_ua, &QCheckBox::toggled, this, [this](bool on) {
                // Without an institution policy the choice goes to this machine's own
                // configuration under update_automatico, and the caption is changed by hand to
                // match the new position.
                base::config_store::atualizar({{"update_automatico", on}});
                _sw_ua->setText(tq(on ? "comum.ativado" : "comum.desativado"));
            });
        } else {
            _empacotar(frame_update, _sw_ua, 4);
            const auto campus = ua::campus_local();
            // Stays empty when this machine has no known campus. A technician without a campus has
            // nothing to change, so pode is false for them below, while the person responsible may
            // change the default either way.
            const std::string meu = campus ? cfg::texto_campus(*campus) : std::string();
            const bool pode = _eh_resp || (_eh_tec && !meu.empty());
            // The switch shows the value in force here (the campus's own when
            // it has one) while the change lands on the institution default or
            // on this campus: the line says which.
            if (pode) {
                _lbl_ua_alvo = rotulo_quebra(frame_update,
                                             tq(_eh_resp ? "configuracoes.update_auto_altera_instituicao"
                                                         : "configuracoes.update_auto_altera_campus"),
                                             std::max(10, _m.font_small - 2), cor::texto_secundario, _wrap);
                _empacotar(frame_update, _lbl_ua_alvo, 2, true);
            }
            const bool resp = _eh_resp;
            // The role and the campus are copied into the lambda, since it may run long after this
            // method has returned. The person responsible writes the institution default; a
            // technician writes the value of this campus under the technician author mark.
            auto definir = [resp, meu](bool valor) {
                if (resp) return ua::definir(valor);
                return ua::definir_campus(json(meu), valor, ua::AUTOR_TECNICO);
            };
            _lbl_ua_nota = _card_institucional(
                frame_update, pode, [] { return ua::obter_online(); }, definir, [](int n) { return ua::log(n); },
                tq(_eh_resp ? "configuracoes.update_auto_resp_texto" : "configuracoes.update_auto_tec_texto_unico"),
                tq("configuracoes.update_auto_definido_responsavel"), _sw_ua, pode && !_eh_resp);
            if (pode && !_eh_resp) {
                // A technician's switch starts disabled because whether it may be used depends on
                // the institution default, which is fetched in the background.
                _sw_ua->setEnabled(false);
                QPointer<QLabel> nota(_lbl_ua_nota);
                cfg::em_thread<std::optional<bool>>(
                    _sw_ua, [] { return ua::padrao_instituicao(); },
                    [sw = _sw_ua, nota](std::optional<bool> padrao) {
                        // Only a default known to be off keeps the switch locked and changes the
                        // note. A default that is on, or an empty answer (which a failed query
                        // also gives), unlocks it.
                        if (padrao && !*padrao) {
                            if (nota) nota->setText(tq("configuracoes.update_auto_tec_bloqueado"));
                            return;
                        }
                        sw->setEnabled(true);
                    });
            }
        }
    }
    // The release notes open below everything else of the card.
    _empacotar(frame_update, frame_novidades, 8, true);
}

// ---- policy by campus ---------------------------------------------------------

namespace {

// State of one changeable row, shared by the selector's callback and by the save in progress. The
// selector is held through a QPointer because each refill of the table deletes the widgets while a
// callback may still hold this record.
struct LinhaCampus {
    QPointer<cfg::_SeletorOpcoes> seletor;
    // The label last known to be stored. It moves forward only after a successful save, so a
    // refused or failed choice can be rolled back to it.
    QString anterior;
    // True from the moment a save starts until its answer arrives; a choice made meanwhile is
    // turned back.
    bool ocupado = false;
    bool eh_instituicao = false;
    // Empty on the institution row, whose save goes through definir and needs no campus.
    std::string cid;
};

// What all rows of the table share: labels, rights, measures and the two widgets that answers
// write to. It lives in a shared_ptr held by the fetch and by the row callbacks, so it outlasts
// _montar_update_auto_campi.
struct TabelaCampi {
    // These translated labels also serve as the selector's values: a choice comes back as its text
    // and valor() compares it with them. They must therefore differ from one another in every
    // language.
    QString herda, sim, nao;
    std::string meu_campus;
    bool eh_resp = false;
    bool eh_tec = false;
    int font_small = 12, wrap = 0;
    int fs_btn = 12, alt_btn = 40, espaco = 6, larg = 56;
    QPointer<QWidget> area;                            // the rows, refilled by each fetch
    QPointer<QLabel> estado;                           // the line under the rows: saving, saved, the last change
    // The institution row is left out, so the gate it controls does not lock the row itself.
    std::vector<std::shared_ptr<LinhaCampus>> campus;  // rows the user may change

    QString rotulo(cfg::Opcao o) const { return o == cfg::Opcao::herda ? herda : o == cfg::Opcao::sim ? sim : nao; }
    // Turns a selector label back into the stored value: the inherit label gives nullopt, the yes
    // label gives true and any other text gives false.
    std::optional<bool> valor(const QString& r) const
    {
        if (r == herda) return std::nullopt;
        return r == sim;
    }
};

// The selector buttons fit the longest of the three labels, three to the width.
void medir_botoes(TabelaCampi& tab, int font_small, int wrap, int sh)
{
    tab.fs_btn = font_small;
    tab.alt_btn = std::max(40, sh / 24);
    tab.espaco = std::max(6, tab.fs_btn / 2);
    // The measure must use the same font as the buttons, so linha_de_campus builds its selectors
    // from this same fs_btn.
    const QFontMetrics fm(estilo::fonte(tab.fs_btn));
    int preciso = 0;
    for (const auto& r : {tab.herda, tab.sim, tab.nao}) preciso = std::max(preciso, fm.horizontalAdvance(r));
    preciso += 22;
    // The text width wins unless three buttons and two gaps would overflow the line. With a gap of
    // 6 and a widest label of 90, preciso is 112: a wrap of 400 allows (400 - 12) / 3 = 129, so
    // larg is 112; a wrap of 200 allows 62, so larg is 62.
    tab.larg = std::min(std::max(56, preciso), std::max(48, (wrap - 2 * tab.espaco) / 3));
}

// The last change of the policy, under the rows.
void carregar_log_campi(QPointer<QLabel> estado)
{
    cfg::em_thread<std::optional<cfg::LinhaAuditoria>>(
        estado.data(), [] { return cfg::linha_auditoria(ua::log(1)); },
        [estado](std::optional<cfg::LinhaAuditoria> l) {
            // With no entry to show, the line keeps its present text. After a save this means the
            // confirmation stays until the log entry arrives to replace it.
            if (!l || !estado) return;
            const std::string quem = l->quem.empty() ? base::i18n::t("sync_sessao.log_desconhecido") : l->quem;
            estado->setText(tq("sync_sessao.log_linha", {{"quem", quem}, {"quando", l->quando}}));
            cor_rotulo(estado, cor::texto_apagado);
        });
}

// A closed gate disables the campus rows but keeps what each stores: the
// value comes back into force when the gate opens again.
void aplicar_portao(const TabelaCampi& tab, bool aberto)
{
    for (auto& l : tab.campus)
        if (l->seletor && !l->ocupado) l->seletor->configurar_estado(aberto);
}

// The answer to a choice saved on one row.
void escolha_salva(const std::shared_ptr<TabelaCampi>& tab, const std::shared_ptr<LinhaCampus>& linha,
                   const QString& escolha, std::optional<bool> novo, bool ok)
{
    QPointer<QLabel> estado = tab->estado;
    linha->ocupado = false;
    // The table may have been refilled or closed while the save ran; with no selector left there
    // is nothing to update.
    if (!linha->seletor) return;
    linha->seletor->configurar_estado(true);
    if (ok) {
        // The new label becomes the point that later failures return to.
        linha->anterior = escolha;
        QString msg = tq("configuracoes.update_auto_salvo");
        if (linha->eh_instituicao) {
            // The institution row offers just no and yes, so novo holds a value here. Turning it
            // off locks the campus rows at once and replaces the plain confirmation with one that
            // says so; turning it on opens them again, without a new fetch.
            aplicar_portao(*tab, novo.value_or(false));
            if (!novo.value_or(false)) msg = tq("configuracoes.update_auto_travou_campi");
        }
        if (estado) {
            estado->setText(msg);
            cor_rotulo(estado, cor::ok);
        }
        carregar_log_campi(estado);
    } else {
        // The selector already shows the rejected choice, so it is put back to the last stored
        // label.
        linha->seletor->set(linha->anterior);
        if (estado) {
            estado->setText(tq("sync_sessao.erro_salvar"));
            cor_rotulo(estado, cor::erro);
        }
    }
}

// A choice on one row: saved in the background, one at a time per row.
void escolher_no_campus(const std::shared_ptr<TabelaCampi>& tab, const std::shared_ptr<LinhaCampus>& linha,
                        const QString& escolha)
{
    QPointer<QLabel> estado = tab->estado;
    if (linha->ocupado) {
        // The selector has already moved to the new label, so it returns to the stored one while
        // the first save is pending.
        linha->seletor->set(linha->anterior);
        return;
    }
    linha->ocupado = true;
    // No second choice on this row until the answer comes.
    linha->seletor->configurar_estado(false);
    if (estado) {
        estado->setText(tq("comum.salvando"));
        cor_rotulo(estado, cor::texto_apagado);
    }
    const auto novo = tab->valor(escolha);
    // The person responsible is recorded with an empty author, a technician with the technician
    // mark.
    const std::string autor = tab->eh_resp ? std::string() : ua::AUTOR_TECNICO;
    // Plain copies are taken here so that the worker thread reads neither the row nor the table,
    // which belong to the interface thread.
    const bool inst = linha->eh_instituicao;
    const std::string cid = linha->cid;
    // The selector is the target, so the answer is dropped if the row has been deleted. A save
    // that throws arrives as false, like one that was refused, and leads to the rollback.
    cfg::em_thread<bool>(
        linha->seletor.data(),
        [inst, novo, cid, autor] {
            if (inst) return ua::definir(novo.value_or(false));
            // A nullopt is passed on as it is: it stands for the inherit choice of this campus.
            return ua::definir_campus(json(cid), novo, autor);
        },
        [tab, linha, escolha, novo](bool ok) { escolha_salva(tab, linha, escolha, novo, ok); });
}

// One row of the table: the campus (or the institution default) and its selector.
void linha_de_campus(const std::shared_ptr<TabelaCampi>& tab, const json& item)
{
    QWidget* area = tab->area;
    auto* va = qobject_cast<QVBoxLayout*>(area->layout());
    const int font_small = tab->font_small;
    auto it_cid = item.find("campus_id");
    const std::string cid = it_cid == item.end() ? std::string() : cfg::texto_campus(*it_cid);
    // An entry without a campus, or whose campus gives an empty text, is the institution default.
    // This decides its title, its options and the function its save will call.
    const bool eh_inst = cid.empty();
    const bool eh_meu = !cid.empty() && cid == tab->meu_campus;
    std::string nome;
    if (auto it = item.find("campus_nome"); it != item.end() && it->is_string()) nome = it->get<std::string>();
    QString titulo = eh_inst ? tq("configuracoes.update_auto_padrao_instituicao")
                             : QString::fromStdString(nome).trimmed();
    if (eh_meu) titulo += QStringLiteral("  \u00B7  ") + tq("configuracoes.update_auto_este_campus");
    auto* lbl = estilo::rotulo(area, titulo, std::max(10, font_small - 1), eh_meu ? cor::realce_meu : cor::texto_brando,
                               eh_inst || eh_meu);
    lbl->setContentsMargins(0, 6, 0, 2);
    va->addWidget(lbl);
    // The institution default has nothing above it to follow, so the inherit option is offered to
    // campuses only.
    std::vector<QString> opcoes = eh_inst ? std::vector<QString>{tab->nao, tab->sim}
                                          : std::vector<QString>{tab->herda, tab->nao, tab->sim};
    auto* sel = new cfg::_SeletorOpcoes(area, opcoes, tab->larg, tab->alt_btn, estilo::fonte(tab->fs_btn), tab->espaco);
    sel->setObjectName(eh_inst ? QStringLiteral("seletor_instituicao")
                               : QStringLiteral("seletor_campus_") + QString::fromStdString(cid));
    va->addWidget(sel);
    // A missing key is read as null, so both cases go through the same conversion to an option.
    const json valor = item.value("valor", json(nullptr));
    sel->set(eh_inst ? tab->rotulo(cfg::opcao_instituicao(valor)) : tab->rotulo(cfg::opcao_de(valor)));
    // A row the user may not change still shows its value, but it gets no callback and is not
    // added to tab->campus. An opening gate therefore cannot enable it.
    if (!cfg::pode_alterar_campus(tab->eh_resp, tab->eh_tec, cid, tab->meu_campus)) {
        sel->configurar_estado(false);
        return;
    }
    auto linha = std::make_shared<LinhaCampus>();
    linha->seletor = sel;
    linha->anterior = sel->get();
    linha->eh_instituicao = eh_inst;
    linha->cid = cid;
    if (!eh_inst) tab->campus.push_back(linha);
    // Connected after the initial set(), so filling the row cannot start a save. The callback owns
    // the table and the row record, while the record refers to the selector weakly, so deleting
    // the widget releases everything.
    sel->configurar_comando([tab, linha](const QString& escolha) { escolher_no_campus(tab, linha, escolha); });
}

}  // namespace

// Draws the fixed parts first (note, legend, an area with a loading text, status line) and then
// starts the fetch that fills the area. The labels must be set before medir_botoes measures them,
// and the area and status line must be in tab before the fetch runs.
void TelaTecnico::_montar_update_auto_campi(QFrame* frame, bool eh_resp, int font_small, int wrap, bool eh_tec)
{
    auto tab = std::make_shared<TabelaCampi>();
    const auto campus = ua::campus_local();
    tab->meu_campus = campus ? cfg::texto_campus(*campus) : std::string();
    tab->eh_resp = eh_resp;
    tab->eh_tec = eh_tec;
    tab->font_small = font_small;
    tab->wrap = wrap;
    const int fs_nota = std::max(10, font_small - 2);
    // Three readers, three notes: the person responsible, a technician whose campus is known, and
    // everyone else, who is told who decides.
    const char* nota = eh_resp                                ? "configuracoes.update_auto_resp_texto"
                       : (eh_tec && !tab->meu_campus.empty()) ? "configuracoes.update_auto_tec_texto"
                                                              : "configuracoes.update_auto_definido_responsavel";
    _empacotar(frame, rotulo_quebra(frame, tq(nota), fs_nota, cor::ouro, wrap), 4, true);
    tab->herda = tq("configuracoes.update_auto_herda");
    tab->sim = tq("comum.sim");
    tab->nao = tq("comum.nao");
    _empacotar(frame,
               rotulo_quebra(frame,
                             tq("configuracoes.update_auto_herda_legenda", {{"segue", tab->herda.toStdString()},
                                                                            {"sim", tab->sim.toStdString()},
                                                                            {"nao", tab->nao.toStdString()}}),
                             fs_nota, cor::texto_mudo, wrap),
               4, true);

    _area_campi = new QWidget(frame);
    _area_campi->setAttribute(Qt::WA_TranslucentBackground);
    auto* va = new QVBoxLayout(_area_campi);
    va->setContentsMargins(0, 0, 0, 0);
    va->setSpacing(0);
    va->addWidget(
        estilo::rotulo(_area_campi, tq("comum.carregando"), std::max(10, font_small - 1), cor::texto_apagado));
    _empacotar(frame, _area_campi, 4, true);

    const int fs_estado = std::max(10, font_small - 2);
    _lbl_estado_campi = rotulo_quebra(frame, QString(), fs_estado, cor::texto_apagado, wrap);
    // The height is fixed so that the card does not jump as messages come and go. With font_small
    // at 12, fs_estado is 10 and the line takes 2 * (10 + 6) = 32 pixels.
    _lbl_estado_campi->setFixedHeight(2 * (fs_estado + 6));
    _lbl_estado_campi->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _empacotar(frame, _lbl_estado_campi, 8, true);

    medir_botoes(*tab, font_small, wrap, _sh);
    tab->area = _area_campi;
    tab->estado = _lbl_estado_campi;

    // The screen holds the fetch; the fetch and its retry timer only refer to it.
    _buscar_campi = std::make_shared<std::function<void()>>();
    // A strong pointer inside the function would make it own itself and it would never be freed.
    std::weak_ptr<std::function<void()>> buscar = _buscar_campi;
    QPointer<TelaTecnico> eu(this);
    *_buscar_campi = [this, eu, tab, buscar] {
        cfg::em_thread<std::vector<json>>(
            tab->area.data(),
            [] {
                auto l = ua::listar();
                return std::vector<json>(l.begin(), l.end());
            },
            [this, eu, tab, buscar](std::vector<json> linhas) {
                QPointer<QWidget> area = tab->area;
                // The screen or the area may be gone by the time the list arrives. This must come
                // before the uses of this below.
                if (!eu || !area) return;
                auto* va = qobject_cast<QVBoxLayout*>(area->layout());
                // takeAt hands over the layout item, which has to be deleted here, while its
                // widget belongs to the area and is deleted from the event loop. This clears the
                // loading text, an earlier network message or old rows.
                while (auto* item = va->takeAt(0)) {
                    if (auto* w = item->widget()) w->deleteLater();
                    delete item;
                }
                // An empty list also stands for a fetch that threw, so both show the network
                // message and are tried again after 15 seconds. Once the screen has released the
                // function, lock() fails and the timer does nothing.
                if (linhas.empty()) {
                    va->addWidget(rotulo_quebra(area, tq("configuracoes.update_auto_sem_rede"),
                                                std::max(10, tab->font_small - 1), cor::erro_palido, tab->wrap));
                    _job_campi = comum::utils::after(this, 15000, [buscar] {
                        if (auto b = buscar.lock()) (*b)();
                    });
                    return;
                }
                _job_campi = 0;
                // The old records point to rows just removed, so they go before the new ones are
                // added.
                tab->campus.clear();
                for (const auto& item : linhas)
                    if (item.is_object()) linha_de_campus(tab, item);
                // Has to follow the loop, since it acts on the rows that linha_de_campus has put
                // in tab->campus.
                aplicar_portao(*tab, cfg::portao_aberto(linhas));
                carregar_log_campi(tab->estado);
            });
    };
    (*_buscar_campi)();
}

}  // namespace veltramond::telas::configuracoes
