// The study editor's panel tabs: researchers, task sequences, participants,
// results and the panel password.
#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "base/json_entrada.h"
#include "mini/acoes.h"
#include "mini/nucleo.h"
#include "mini/painel.h"
#include "base/cores.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/mini/tela_mini.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::mini {

using base::i18n::t;
using base::i18n::tq;
using namespace comum::estilo::mini;
using veltramond::mini::Json;

namespace {

// Gives a tab page its scrolling body. The returned layout belongs to the scroll's content widget,
// so callers get the widget to parent their controls to from its parentWidget(). The page must not
// have a layout yet, since one is installed on it here, and the content must already carry a
// QVBoxLayout, or the cast yields null.
QVBoxLayout* corpo(QWidget* parent)
{
    auto* lp = new QVBoxLayout(parent);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new comum::utils::CTkScrollRapido(parent);
    lp->addWidget(scroll);
    auto* l = qobject_cast<QVBoxLayout*>(scroll->conteudo()->layout());
    l->setContentsMargins(14, 6, 14, 6);
    return l;
}

// Takes every item out of the layout of `w` and keeps the layout itself, so the caller can fill it
// again at once. An item without a widget, such as a spacer, is simply deleted. The widgets of a
// nested layout would stay on the screen, which is why a row of several controls goes into a
// container widget before it is added. `w` must have a layout.
void esvaziar(QWidget* w)
{
    QLayout* l = w->layout();
    while (QLayoutItem* item = l->takeAt(0)) {
        if (QWidget* x = item->widget()) {
            // hide() takes effect now, while deleteLater() waits for the event loop. The wait is
            // needed because the widget may be the sender of the signal being handled: the retry
            // button of the file list empties the very area it stands in.
            x->hide();
            x->deleteLater();
        }
        delete item;
    }
}

}  // namespace

// The answer may come after the tab is gone. `espera` guards just the waiting label, so `exibir`
// has to check its own target before touching it, as the callers' lambdas do with the QPointer
// they capture.
void TelaMini::_ler_lista_painel(const std::string& slug, const std::string& chave, const std::string& recurso,
                                 QPointer<QLabel> espera, std::function<void(const Json&)> exibir)
{
    // Carries the outcome from the worker to the interface thread. An empty `erro` means the call
    // finished and `dados` holds the list; with an error set, `dados` is left as a null Json and
    // is not read.
    struct R {
        Json dados;
        std::optional<std::string> erro;
    };
    _em_fundo(
        [slug, chave, recurso] {
            // Runs on the worker thread, so it captures copies of the strings, whose references
            // end with the caller, and touches no widget. _tentar turns an exception into text
            // here, because it has to be caught on the thread that threw it.
            R r;
            r.erro = _tentar([&] { r.dados = veltramond::mini::ler_lista_painel(slug, chave, recurso); });
            return r;
        },
        [espera, exibir = std::move(exibir)](R r) {
            if (r.erro) {
                // If the label was deleted meanwhile, there is no place left for the message and
                // the failure is dropped.
                if (espera) {
                    espera->setText(tq("comum.erro_prefixo", {{"msg", *r.erro}}));
                    cor_rotulo(espera, cor::mini_erro);
                }
                return;
            }
            exibir(r.dados);
        });
}

// ---- researchers ----

void TelaMini::_build_ed_pesquisadores(QWidget* parent, const std::string& slug, const std::string& chave, int sh,
                                       int fs, int bh)
{
    QVBoxLayout* l = corpo(parent);
    QPointer<QWidget> area(l->parentWidget());
    area->setObjectName(QStringLiteral("pesquisadores"));
    // Created empty and filled further down: `exibir` has to hold the reload for its buttons, and
    // the reload needs `exibir` to show its answer. The shared pointer lets the first be written
    // before the second exists.
    auto recarregar = std::make_shared<std::function<void()>>();
    auto exibir = [this, area, slug, chave, sh, fs, bh, recarregar](const Json& data) {
        // The request may outlive the tab; `area` turns null once its widget is destroyed.
        if (!area) return;
        // Empties even though the reload did so before, because the loading label is there now. It
        // also means that a second answer replaces the list instead of adding to it.
        esvaziar(area);
        auto* lay = qobject_cast<QVBoxLayout*>(area->layout());
        // Integer division with a floor of 11: sh = 1080 gives 1080 / 78 = 13, and any sh under
        // 858 gives 11.
        const int fp = std::max(11, sh / 78);
        const veltramond::mini::VistaPesquisadores v = veltramond::mini::vista_pesquisadores(data);
        // This lambda and the two after it capture by reference, which holds only because they are
        // called before `exibir` returns. Handlers that run later, on a click, must capture by
        // copy.
        auto titulo = [&](const char* chave_txt, int acima) {
            lay->addSpacing(acima);
            lay->addWidget(rotulo(area, tq(chave_txt), fs, true, cor::texto_brando));
        };
        // The parameter `cor` does not get in the way of the colour namespace of the same name: a
        // name followed by :: is looked up among namespaces and types only. So
        // cor::fundo_cartao_interno is still the palette, and the bare `cor` is the colour asked
        // for by the caller.
        auto cartao = [&](const Json& r, const char* cor) {
            auto* c = quadro(area, cor::fundo_cartao_interno, 6);
            auto* lc = new QHBoxLayout(c);
            lc->setContentsMargins(12, 8, 12, 8);
            lc->addWidget(rotulo(c,
                                 qs(veltramond::mini::campo_texto(r, "nome") + "  \u00B7  " +
                                    veltramond::mini::campo_texto(r, "email")),
                                 fs, false, cor));
            lc->addStretch(1);
            auto* rem = botao(c, tq("comum.remover"), fp, false, cor::mini_remover, cor::mini_remover_escuro, 80,
                              std::max(26, sh / 40), bh / 4);
            rem->setObjectName(QStringLiteral("remover_pesquisador"));
            // Copied out as text because `r` belongs to the list being shown, which is gone by the
            // time the button is pressed.
            const std::string id = veltramond::mini::campo_texto(r, "id");
            QPointer<QPushButton> g_rem(rem);
            connect(rem, &QPushButton::clicked, this, [this, g_rem, id, slug, chave, recarregar] {
                // Asked before _ocupado, so a refusal leaves the button as it was and sends
                // nothing.
                if (!comum::utils::dialogo_sim_nao(app, tq("mini.remover_pesquisador_confirm"), cor::vinho)) return;
                _ocupado(
                    Espera{.botoes = {g_rem}},
                    [id, slug, chave] {
                        return _tentar([&] { veltramond::mini::remover_pesquisador(slug, chave, id); });
                    },
                    [this, recarregar](std::optional<std::string> erro) {
                        // A failure keeps the card, whose button _ocupado has already given back.
                        // A success reloads the whole tab, which also brings back the adviser form
                        // when the adviser was the one removed.
                        if (erro)
                            comum::utils::dialogo_erro(app, qs(*erro));
                        else
                            (*recarregar)();
                    });
            });
            lc->addWidget(rem);
            return c;
        };
        // Builds one add form; `orientador` picks its title and object names and is passed on with
        // the request. The adviser form and the researcher form can be on the tab together, each
        // with its own message label.
        auto form = [&](bool orientador) {
            lay->addSpacing(8);
            lay->addWidget(rotulo(area, tq(orientador ? "mini.adicionar_orientador" : "mini.adicionar_pesquisador"),
                                  std::max(11, sh / 76), true, cor::texto_suave));
            lay->addSpacing(2);
            // A container widget and not a bare layout, so that esvaziar() finds the row as one
            // item and removes its fields with it.
            auto* linha = new QWidget(area);
            auto* ll = new QHBoxLayout(linha);
            ll->setContentsMargins(0, 0, 0, 0);
            ll->setSpacing(6);
            QLineEdit* e_nm = entrada(linha, fs);
            e_nm->setPlaceholderText(QStringLiteral("Nome"));
            QLineEdit* e_em = entrada(linha, fs);
            e_em->setPlaceholderText(QStringLiteral("E-mail"));
            auto* add = botao(linha, tq("comum.adicionar"), fs, false, cor::marca, cor::marca_escura, 100,
                              std::max(32, sh / 30), bh / 4);
            // The button's name is the stem of the others: with `orientador` true the fields
            // become add_orientador_nome and add_orientador_email, and the message label
            // add_orientador_msg. This keeps the two forms apart when widgets are looked up by
            // name.
            add->setObjectName(orientador ? QStringLiteral("add_orientador") : QStringLiteral("add_pesquisador"));
            e_nm->setObjectName(add->objectName() + QStringLiteral("_nome"));
            e_em->setObjectName(add->objectName() + QStringLiteral("_email"));
            ll->addWidget(e_nm, 1);
            ll->addWidget(e_em, 1);
            ll->addWidget(add);
            lay->addWidget(linha);
            auto* lbl_e = rotulo(area, QString(), fp, false, cor::mini_erro, true);
            lbl_e->setObjectName(add->objectName() + QStringLiteral("_msg"));
            lay->addWidget(lbl_e);
            QPointer<QLabel> g_e(lbl_e);
            QPointer<QPushButton> g_add(add);
            // Captures by copy, since the locals of `form` and `exibir` are gone when the click
            // comes. The raw field pointers are read during the click itself; what the answer
            // needs later goes through the QPointers.
            connect(add, &QPushButton::clicked, this, [=, this] {
                const std::string nome = veltramond::mini::aparar(e_nm->text().toStdString());
                const std::string email = veltramond::mini::aparar(e_em->text().toStdString());
                if (nome.empty() || email.empty()) {
                    // Both fields are required, and the check comes before _ocupado, so the button
                    // is not held and no request leaves.
                    lbl_e->setText(tq("mini.erro_nome_email"));
                    return;
                }
                // One request per press: the button waits for the answer.
                _ocupado(
                    Espera{.botoes = {g_add}},
                    [slug, chave, nome, email, orientador] {
                        return _tentar(
                            [&] { veltramond::mini::adicionar_pesquisador(slug, chave, nome, email, orientador); });
                    },
                    [g_e, recarregar, area](std::optional<std::string> erro) {
                        // An error is written under the form that sent it, and the typed name and
                        // e-mail stay for another try. A success reloads the tab, and the rebuilt
                        // forms come back empty.
                        if (erro) {
                            if (g_e) g_e->setText(qs(*erro));
                        } else if (area) {
                            (*recarregar)();
                        }
                    });
            });
        };
        titulo("mini.orientador_titulo", 10);
        lay->addWidget(rotulo(area, tq("mini.orientador_desc"), fp, false, cor::texto_apagado, true));
        // The form for an adviser is offered just when the list has none, so a tab that shows an
        // adviser has to have that one removed before another can be entered here.
        if (v.orientador) {
            lay->addSpacing(6);
            lay->addWidget(cartao(*v.orientador, cor::texto));
        } else {
            lay->addSpacing(4);
            lay->addWidget(rotulo(area, tq("mini.nenhum_orientador"), fp, false, cor::mini_erro));
            form(true);
        }
        titulo("mini.pesquisadores_adicionais_titulo", 16);
        for (const Json& r : v.adicionais) {
            lay->addWidget(cartao(r, cor::texto_claro));
            lay->addSpacing(4);
        }
        form(false);
        lay->addStretch(1);
    };
    *recarregar = [this, area, slug, chave, fs, exibir] {
        // Also reached from answers that arrive late, so the tab may already be closed. Without
        // this check the next lines would use a null widget.
        if (!area) return;
        esvaziar(area);
        auto* carregando = rotulo(area, tq("comum.carregando"), fs, false, cor::texto_mudo);
        carregando->setContentsMargins(0, 20, 0, 20);
        area->layout()->addWidget(carregando);
        _ler_lista_painel(slug, chave, "pesquisadores", carregando, exibir);
    };
    (*recarregar)();
}

// ---- task sequences ----

void TelaMini::_seq_row(QWidget* parent, const Json& s, const std::string& slug, const std::string& chave, int sh,
                        int fs, int bh, const std::map<std::string, std::string>& exp_nomes,
                        std::function<void()> _reload)
{
    // A missing key is read as a null Json, and verdadeiro() decides what counts as true. The
    // result drives the title colour, the state label and the wording of the toggle, so the three
    // agree.
    const bool ativa = veltramond::mini::verdadeiro(s.value("ativa", Json()));
    const int ft = std::max(11, sh / 78);
    const std::string sid = veltramond::mini::campo_texto(s, "id");
    const std::string nome = veltramond::mini::campo_texto(s, "nome");
    auto* c = quadro(parent, cor::fundo_cartao, 8);
    auto* lc = new QVBoxLayout(c);
    lc->setContentsMargins(14, 10, 14, 10);
    auto* l1 = new QHBoxLayout;
    l1->addWidget(rotulo(c, qs(nome), fs, true, ativa ? cor::texto : cor::texto_mudo));
    l1->addStretch(1);
    l1->addWidget(rotulo(c,
                         ativa ? QStringLiteral("\u25CF ") + tq("mini.status_pesquisa_ativa")
                               : QStringLiteral("\u25CB ") + tq("mini.status_pesquisa_inativa"),
                         std::max(11, sh / 75), false, ativa ? cor::mini_ok : cor::texto_apagado));
    lc->addLayout(l1);
    // value() covers a missing key only and returns a present one whatever its type. The
    // is_array() test keeps a value of another type from being walked as a list of files.
    const Json exps = s.value("experimentos", Json::array());
    if (exps.is_array())
        for (const Json& e : exps) {
            const std::string id = veltramond::mini::como_texto(e);
            // A file whose id is not in the map is listed by its id: with an entry 7 = "Memory"
            // the line reads "Memory", without it "7".
            const auto it = exp_nomes.find(id);
            lc->addWidget(
                rotulo(c, qs("  \u2022 " + (it == exp_nomes.end() ? id : it->second)), ft, false, cor::texto_suave));
        }
    auto* l2 = new QHBoxLayout;
    auto* tog = botao(c, ativa ? tq("comum.desativar") : tq("comum.ativar"), ft, false,
                      ativa ? cor::botao : cor::mini_ativar, cor::botao_hover_suave, 80, bh, bh / 4);
    tog->setObjectName(QStringLiteral("seq_ativar"));
    auto* del = botao(c, QStringLiteral("\U0001F5D1 ") + tq("comum.excluir"), ft, false, cor::mini_remover,
                      cor::mini_remover_escuro, 86, bh, bh / 4);
    del->setObjectName(QStringLiteral("seq_excluir"));
    l2->addWidget(tog);
    l2->addSpacing(6);
    l2->addWidget(del);
    l2->addStretch(1);
    lc->addLayout(l2);
    // The row is added at the end of the parent's layout, so the order of the calls is the order
    // on the screen. The parent must have a QVBoxLayout.
    qobject_cast<QVBoxLayout*>(parent->layout())->addWidget(c);
    qobject_cast<QVBoxLayout*>(parent->layout())->addSpacing(6);

    // Either action holds both buttons of the row.
    const Espera linha{.botoes = {tog, del}};
    // Shared by both actions. On success the row is not edited in place: the reload rebuilds the
    // list, which destroys this row and its buttons. On failure the row stays and can be used
    // again.
    auto fim = [this, _reload](std::optional<std::string> erro) {
        if (erro)
            comum::utils::dialogo_erro(app, qs(*erro));
        else
            _reload();
    };
    // _ocupado takes its Espera by value, so _prender keeps the button texts in the copy of that
    // call, and `linha` stays unfilled for the next press. The request names the sequence but not
    // the wanted state; the new state is learnt from the reload.
    connect(tog, &QPushButton::clicked, this, [=, this] {
        _ocupado(
            linha,
            [slug, chave, sid] { return _tentar([&] { veltramond::mini::alternar_sequencia(slug, chave, sid); }); },
            fim);
    });
    connect(del, &QPushButton::clicked, this, [=, this] {
        // The question names the sequence. The two buttons are held only after a yes.
        if (!comum::utils::dialogo_sim_nao(app, tq("mini.excluir_experimento_confirm", {{"nome", nome}}), cor::vinho))
            return;
        _ocupado(
            linha,
            [slug, chave, sid] { return _tentar([&] { veltramond::mini::excluir_sequencia(slug, chave, sid); }); },
            fim);
    });
}

// The task-sequence tab: its sizes and the parts its steps fill.
struct TelaMini::EdExperimentos {
    // Own copies of the strings: this struct is shared by click handlers and by requests still
    // running, which go on after the references given to the builder have ended.
    std::string slug, chave;
    int sh = 0, fs = 0, bh = 0;
    QPointer<QWidget> seqs;     // the list of sequences
    QPointer<QFrame> form;      // the new-sequence form
    QPointer<QPushButton> btn;  // the button that opens and closes the form
};

// The new-sequence form's parts: the name, the list of files and their boxes.
struct TelaMini::FormSequencia {
    // A plain pointer, to be read only while the form it was built in is still there, as in a
    // press of its own Create button.
    QLineEdit* nome = nullptr;
    QPointer<QWidget> area;
    // Pairs the id to be sent with the box that stands for it. The boxes are guarded because the
    // file area can be emptied while this struct is still held.
    std::vector<std::pair<std::string, QPointer<QCheckBox>>> vars;
};

void TelaMini::_build_ed_experimentos(QWidget* parent, const std::string& slug, const std::string& chave, int sh,
                                      int fs, int bh)
{
    // Shared and not local, because the tab's state has to last after this builder returns: the
    // button's handler and the answers of requests hold it.
    auto ed =
        std::make_shared<EdExperimentos>(EdExperimentos{.slug = slug, .chave = chave, .sh = sh, .fs = fs, .bh = bh});
    QVBoxLayout* l = corpo(parent);
    QWidget* scroll = l->parentWidget();
    l->addWidget(rotulo(scroll, tq("mini.dica_vltmd", {{"host", veltramond::mini::host_mini()}}), std::max(11, sh / 78),
                        false, cor::texto_mudo, true));
    l->addSpacing(6);
    l->addWidget(rotulo(scroll, tq("mini.experimentos_cadastrados_titulo"), fs, true, cor::texto_secundario));
    auto* desc =
        rotulo(scroll, tq("mini.experimentos_sorteio_desc"), std::max(10, sh / 84), false, cor::texto_dica, true);
    desc->setMaximumWidth(760);
    l->addWidget(desc);
    auto* frame_seqs = new QWidget(scroll);
    frame_seqs->setObjectName(QStringLiteral("frame_seqs"));
    auto* lseqs = new QVBoxLayout(frame_seqs);
    lseqs->setContentsMargins(0, 6, 0, 6);
    lseqs->setSpacing(0);
    l->addWidget(frame_seqs);
    QFrame* form_novo = quadro(scroll, cor::fundo_cartao, 8);
    form_novo->setObjectName(QStringLiteral("form_novo"));
    auto* lform = new QVBoxLayout(form_novo);
    lform->setContentsMargins(14, 10, 14, 10);
    // Starts hidden and without contents; _ed_exp_abrir_form fills it at each opening.
    form_novo->hide();
    l->addWidget(form_novo);
    _btn_nova_seq_ed =
        botao(scroll, tq("mini.novo_experimento_btn"), fs, true, cor::marca, cor::marca_escura, 0, bh, bh / 4);
    _btn_nova_seq_ed->setObjectName(QStringLiteral("nova_seq"));
    l->addSpacing(6);
    l->addWidget(_btn_nova_seq_ed, 0, Qt::AlignLeft);
    l->addStretch(1);

    // Set before the first reload and before any click can be handled, since both find their
    // widgets through `ed`. `btn` is kept apart from the member, which a later build of the tab
    // points at another button.
    ed->seqs = frame_seqs;
    ed->form = form_novo;
    ed->btn = _btn_nova_seq_ed;
    connect(_btn_nova_seq_ed, &QPushButton::clicked, this, [this, ed] {
        // isHidden() tells whether the form itself was hidden, whatever its parents do.
        // isVisible() would also be false while the tab or the window is not showing, and an open
        // form would then count as closed.
        if (ed->form && !ed->form->isHidden())
            _ed_exp_fechar_form(*ed);
        else
            _ed_exp_abrir_form(ed);
    });
    _ed_exp_recarregar(ed);
}

// Shows the loading label, reads the sequences and rebuilds the rows. It runs at the first
// display, after a creation, and after a row is toggled or deleted, so the list shown comes from
// an answer and not from local edits.
void TelaMini::_ed_exp_recarregar(std::shared_ptr<EdExperimentos> ed)
{
    QPointer<QWidget> g_seqs = ed->seqs;
    if (!g_seqs) return;
    esvaziar(g_seqs);
    auto* carregando = rotulo(g_seqs, tq("comum.carregando"), ed->fs, false, cor::texto_mudo);
    carregando->setContentsMargins(0, 12, 0, 12);
    g_seqs->layout()->addWidget(carregando);
    // Guarded apart from the list: when another reload has replaced this label, the failure of the
    // older request has no label to write to and does not cover the newer one.
    QPointer<QLabel> g_car(carregando);
    struct R {
        veltramond::mini::Sequencias s;
        std::optional<std::string> erro;
    };
    _em_fundo(
        [slug = ed->slug, chave = ed->chave] {
            R r;
            r.erro = _tentar([&] { r.s = veltramond::mini::ler_sequencias(slug, chave); });
            return r;
        },
        [this, g_seqs, g_car, ed](R r) {
            if (r.erro) {
                if (g_car) {
                    g_car->setText(tq("comum.erro_prefixo", {{"msg", *r.erro}}));
                    cor_rotulo(g_car, cor::mini_erro);
                }
                return;
            }
            if (!g_seqs) return;
            esvaziar(g_seqs);
            // An answer that is not an array is treated like an empty one and gets the same
            // message.
            if (!r.s.seqs.is_array() || r.s.seqs.empty()) {
                auto* vazio = rotulo(g_seqs, tq("mini.nenhum_experimento"), ed->fs, false, cor::texto_mudo);
                vazio->setContentsMargins(0, 8, 0, 8);
                g_seqs->layout()->addWidget(vazio);
                return;
            }
            const std::function<void()> recarregar = [this, ed] { _ed_exp_recarregar(ed); };
            // The map of names is passed by reference, which is enough because _seq_row reads it
            // while building the row and none of its handlers keeps it.
            for (const Json& s : r.s.seqs)
                _seq_row(g_seqs, s, ed->slug, ed->chave, ed->sh, ed->fs, ed->bh, r.s.nomes, recarregar);
        });
}

// Hides the form without clearing it, as the next opening does that, and gives the button back the
// text and colours that the opening changed. Being static, it needs just `ed`, so the Cancel
// handler does not have to capture the screen.
void TelaMini::_ed_exp_fechar_form(const EdExperimentos& ed)
{
    if (ed.form) ed.form->hide();
    if (ed.btn) {
        ed.btn->setText(tq("mini.novo_experimento_btn"));
        pintar_botao(ed.btn, cor::marca, cor::marca_escura, ed.bh / 4);
    }
}

// Builds the form anew each time. It needs the form and the button of `ed` to be alive, as they
// are when the button is pressed.
void TelaMini::_ed_exp_abrir_form(std::shared_ptr<EdExperimentos> ed)
{
    QPointer<QFrame> g_form = ed->form;
    const int fs = ed->fs;
    // Removes what an earlier opening left, so a cancelled name or selection does not come back.
    esvaziar(g_form);
    auto* lf = qobject_cast<QVBoxLayout*>(g_form->layout());
    const int fp = std::max(11, ed->sh / 78);
    lf->addWidget(rotulo(g_form, tq("mini.novo_experimento_titulo"), fs, true, cor::texto));
    lf->addWidget(rotulo(g_form, tq("mini.nome_obrigatorio_label"), fp, false, cor::texto_suave));
    QLineEdit* e_nome = entrada(g_form, fs);
    e_nome->setObjectName(QStringLiteral("seq_nome"));
    lf->addWidget(e_nome);
    lf->addWidget(rotulo(g_form, tq("mini.arquivos_vltmd_disponiveis"), fp, false, cor::texto_suave));
    auto* area = new comum::utils::CTkScrollRapido(g_form, css(cor::mini_rolagem));
    // A fixed height keeps a long list of files scrolling inside its own area, with the name field
    // and the buttons near it.
    area->setFixedHeight(140);
    area->setObjectName(QStringLiteral("seq_area"));
    lf->addWidget(area);
    // A new object for each opening. A file request from an earlier opening holds the earlier
    // object and its deleted area, so its late answer cannot put boxes into this form.
    auto form = std::make_shared<FormSequencia>();
    form->nome = e_nome;
    // The content widget and not the scroll area itself, because its layout is the one that
    // esvaziar() empties and that takes the boxes.
    form->area = area->conteudo();
    _ed_exp_carregar_arquivos(ed, form);
    _ed_exp_botoes_form(ed, form, lf);
    g_form->show();
    ed->btn->setText(tq("mini.cancelar_x"));
    pintar_botao(ed->btn, cor::botao, cor::botao_hover_suave, ed->bh / 4);
    e_nome->setFocus();
}

// Fills the file area with one box per file offered. It can be called again on the same form,
// which is how the retry button works; the name already typed is not touched.
void TelaMini::_ed_exp_carregar_arquivos(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form)
{
    QPointer<QWidget> g_area = form->area;
    const int fs = ed->fs, sh = ed->sh;
    if (!g_area) return;
    esvaziar(g_area);
    // Cleared together with the boxes. Until the answer comes the selection is empty, so Create
    // asks for a file instead of sending old ids.
    form->vars.clear();
    g_area->layout()->addWidget(rotulo(g_area, tq("comum.carregando"), fs, false, cor::texto_mudo));
    struct R {
        Json exps;
        std::optional<std::string> erro;
    };
    _em_fundo(
        [slug = ed->slug, chave = ed->chave] {
            R r;
            r.erro = _tentar([&] { r.exps = veltramond::mini::ler_lista_painel(slug, chave, "experimentos"); });
            return r;
        },
        [this, ed, form, g_area, fs, sh](R r) {
            // The form may have been opened again or the tab closed since the request left; both
            // destroy this area.
            if (!g_area) return;
            esvaziar(g_area);
            auto* la = g_area->layout();
            if (r.erro) {
                la->addWidget(rotulo(g_area, tq("historico.erro_ao_carregar", {{"erro", *r.erro}}), fs, false,
                                     cor::mini_erro, true));
                auto* tentar_de_novo = botao(g_area, tq("splash.tentar_novamente"), fs, false, cor::marca,
                                             cor::marca_escura, 140, std::max(28, sh / 34), 6);
                // The connection has the area as its context, so it ends with the area even though
                // its handler uses the screen. The handler empties the area, and with it this
                // button.
                QObject::connect(tentar_de_novo, &QPushButton::clicked, g_area,
                                 [this, ed, form] { _ed_exp_carregar_arquivos(ed, form); });
                la->addWidget(tentar_de_novo);
                return;
            }
            if (!r.exps.is_array() || r.exps.empty()) {
                la->addWidget(rotulo(g_area, tq("mini.nenhum_vltmd"), fs, false, cor::texto_mudo));
                return;
            }
            for (const auto& [id, rotulo_exp] : veltramond::mini::opcoes_experimentos(r.exps)) {
                auto* cb = new QCheckBox(qs(rotulo_exp), g_area);
                cb->setFont(fonte(fs));
                cb->setStyleSheet(QStringLiteral("color:%1;").arg(css(cor::texto)));
                la->addWidget(cb);
                // Added in the order shown, which becomes the order of the ids that are sent.
                form->vars.emplace_back(id, cb);
            }
        });
}

void TelaMini::_ed_exp_botoes_form(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form,
                                   QVBoxLayout* lf)
{
    const int fs = ed->fs, sh = ed->sh, bh = ed->bh;
    // The message and the two buttons share one container widget, so esvaziar() removes them all
    // at the next opening.
    auto* baixo = new QWidget(ed->form);
    auto* lb = new QHBoxLayout(baixo);
    lb->setContentsMargins(0, 6, 0, 0);
    auto* lbl_err = rotulo(baixo, QString(), std::max(11, sh / 75), false, cor::mini_erro, true);
    lbl_err->setObjectName(QStringLiteral("seq_msg"));
    lb->addWidget(lbl_err, 1);
    auto* criar = botao(baixo, tq("comum.criar"), fs, true, cor::marca, cor::marca_escura, 90, bh, bh / 4);
    criar->setObjectName(QStringLiteral("seq_criar"));
    auto* cancelar = botao(baixo, tq("comum.cancelar"), fs, false, cor::botao, cor::botao_hover_suave, 90, bh, bh / 4);
    cancelar->setObjectName(QStringLiteral("seq_cancelar"));
    lb->addWidget(criar);
    lb->addSpacing(6);
    lb->addWidget(cancelar);
    lf->addWidget(baixo);
    // Cancel only closes the form. It does not stop a creation already sent, whose answer still
    // reloads the list.
    connect(cancelar, &QPushButton::clicked, this, [ed] { _ed_exp_fechar_form(*ed); });
    QPointer<QLabel> g_err(lbl_err);
    QPointer<QPushButton> g_criar(criar);
    connect(criar, &QPushButton::clicked, this,
            [this, ed, form, g_err, g_criar] { _ed_exp_criar(ed, form, g_err, g_criar); });
}

// Checks the form, sends the creation and, when it succeeds, closes the form and reloads the list.
// The name is checked before the files, so with both missing the message speaks of the name.
void TelaMini::_ed_exp_criar(std::shared_ptr<EdExperimentos> ed, std::shared_ptr<FormSequencia> form,
                             QPointer<QLabel> g_err, QPointer<QPushButton> g_criar)
{
    const std::string nome = veltramond::mini::aparar(form->nome->text().toStdString());
    if (nome.empty()) {
        g_err->setText(tq("mini.erro_nome_obrigatorio"));
        return;
    }
    std::vector<std::string> ids;
    // Ids follow the order of the list and not that of the clicks: with files A, B and C, ticking
    // C and then A sends A, C. A box that has been deleted is skipped.
    for (const auto& [id, cb] : form->vars)
        if (cb && cb->isChecked()) ids.push_back(id);
    // Also the outcome while the files are still loading or after their loading failed, since no
    // box exists then.
    if (ids.empty()) {
        g_err->setText(tq("mini.erro_selecione_arquivo"));
        return;
    }
    // The name and the ids are copied here, so changes made in the form while the request runs do
    // not alter it. The label under the form shows the progress text until the outcome.
    _ocupado(
        Espera{.botoes = {g_criar}, .aviso = g_err, .texto = tq("mini.criando")},
        [slug = ed->slug, chave = ed->chave, nome, ids] {
            return _tentar([&] { veltramond::mini::criar_sequencia(slug, chave, nome, ids); });
        },
        [this, ed, g_err](std::optional<std::string> erro) {
            // On failure the error takes the place of the progress text, and the form stays open
            // with its name and ticks for another try.
            if (erro) {
                if (g_err) g_err->setText(qs(*erro));
                return;
            }
            if (ed->form) _ed_exp_fechar_form(*ed);
            _ed_exp_recarregar(ed);
        });
}

// ---- participants ----

void TelaMini::_build_ed_participantes(QWidget* parent, const std::string& slug, const std::string& chave, int sh,
                                       int fs)
{
    QVBoxLayout* l = corpo(parent);
    QPointer<QWidget> area(l->parentWidget());
    area->setObjectName(QStringLiteral("participantes"));
    auto* carregando = rotulo(area, tq("comum.carregando"), fs, false, cor::texto_mudo);
    carregando->setContentsMargins(0, 20, 0, 20);
    l->addWidget(carregando);
    // The lambda captures no screen, just the guarded area and the sizes: it draws the table and
    // has no handlers to connect.
    _ler_lista_painel(slug, chave, "participantes", carregando, [area, sh, fs](const Json& dados) {
        if (!area) return;
        esvaziar(area);
        auto* lay = qobject_cast<QVBoxLayout*>(area->layout());
        const int fp = std::max(11, sh / 78);
        const auto linhas = veltramond::mini::linhas_participantes(dados);
        // Shown before the empty case is handled, so a study without participants reads a total of
        // 0 followed by the message.
        lay->addWidget(
            rotulo(area, tq("mini.total_participantes", {{"n", linhas.size()}}), fp, false, cor::texto_mudo));
        if (linhas.empty()) {
            lay->addWidget(rotulo(area, tq("mini.nenhum_participante"), fs, false, cor::texto_mudo));
            lay->addStretch(1);
            return;
        }
        const int larguras[] = {60, 90, 50, 60, 100};
        // Draws the heading and the data rows alike. The columns line up because every cell in a
        // column gets the same fixed width, whatever its text.
        auto fileira = [&](const std::array<QString, 5>& textos, const char* fundo, int raio, bool cab) {
            auto* f = quadro(area, fundo, raio);
            auto* lf = new QHBoxLayout(f);
            lf->setContentsMargins(8, 4, 8, 4);
            for (int i = 0; i < 5; ++i) {
                auto* rl =
                    rotulo(f, textos[static_cast<std::size_t>(i)], fp, cab, cab ? cor::texto_secundario : cor::texto);
                // fp / 11 is an integer division, so the widths grow in whole steps. sh = 1080
                // gives fp = 13 and a factor of 1, leaving the first column at 60; sh = 2160 gives
                // fp = 27 and a factor of 2, making it 120. The factor first reaches 2 at sh =
                // 1716.
                rl->setFixedWidth(larguras[i] * std::max(1, fp / 11));
                lf->addWidget(rl);
            }
            lf->addStretch(1);
            lay->addWidget(f);
            lay->addSpacing(2);
        };
        fileira({tq("mini.col_id"), tq("mini.col_dispositivo"), tq("mini.col_fase"), tq("mini.col_pontos"),
                 tq("mini.col_status")},
                cor::fundo_elevado, 6, true);
        for (const auto& p : linhas)
            fileira({qs(p.id), qs(p.dispositivo), qs(p.fase), qs(p.pontos), qs(p.status)}, cor::fundo_cartao, 4, false);
        lay->addStretch(1);
    });
}

// ---- results ----

void TelaMini::_build_ed_resultados(QWidget* parent, const std::string& slug, const std::string& chave, int sh, int fs,
                                    int)
{
    QVBoxLayout* l = corpo(parent);
    QWidget* scroll = l->parentWidget();
    auto* cab = new QWidget(scroll);
    auto* lc = new QHBoxLayout(cab);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(rotulo(cab, tq("mini.arquivos_csv_titulo"), fs, true, cor::texto_brando));
    lc->addStretch(1);
    auto* tudo = botao(cab, tq("mini.baixar_tudo_zip"), std::max(11, sh / 78), false, cor::marca, cor::marca_escura,
                       150, std::max(28, sh / 38), 6);
    tudo->setObjectName(QStringLiteral("baixar_tudo"));
    // Does not depend on the list below: it can be pressed while the list is loading or after it
    // failed.
    connect(tudo, &QPushButton::clicked, this, [this, slug, chave] { _baixar_zip(slug, chave); });
    lc->addWidget(tudo);
    l->addWidget(cab);
    auto* lista = new QWidget(scroll);
    lista->setObjectName(QStringLiteral("lista_resultados"));
    auto* ll = new QVBoxLayout(lista);
    ll->setContentsMargins(0, 6, 0, 0);
    ll->setSpacing(0);
    auto* carregando = rotulo(lista, tq("comum.carregando"), fs, false, cor::texto_mudo);
    ll->addWidget(carregando);
    l->addWidget(lista);
    l->addStretch(1);
    QPointer<QWidget> g_lista(lista);
    // The loading label sits inside `lista`: a failure rewrites it in place, and a success removes
    // it with the rest of the contents.
    _ler_lista_painel(slug, chave, "csvs", carregando, [this, g_lista, slug, chave, sh, fs](const Json& dados) {
        if (!g_lista) return;
        esvaziar(g_lista);
        auto* lay = qobject_cast<QVBoxLayout*>(g_lista->layout());
        if (!dados.is_array() || dados.empty()) {
            lay->addWidget(rotulo(g_lista, tq("mini.nenhum_resultado"), fs, false, cor::texto_mudo));
            return;
        }
        // Looked up once for the whole list, as the colours do not change from row to row.
        const std::string cor_ok = base::cores::cor("OK");
        const std::string cor_inativo = base::cores::cor("INATIVO");
        for (const Json& reg : dados) {
            const std::string nome = veltramond::mini::campo_texto(reg, "nome");
            // "Protegido" says the file is sealed: only a true says so.
            const bool selado = reg.value("selado", Json()).is_boolean() && reg.value("selado", Json()).get<bool>();
            const Json tam = reg.value("tamanho", Json(0));
            namespace je = base::json_entrada;
            // A size that yields no integer counts as 0, so one odd entry does not stop the rest
            // of the list. Out-of-range values are to be saturated and fractions cut, so 1536.9
            // reads as 1536.
            const long long bytes =
                je::inteiro(tam, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(0);
            auto* f = quadro(g_lista, cor::fundo_cartao, 4);
            auto* lf = new QHBoxLayout(f);
            lf->setContentsMargins(10, 4, 6, 4);
            lf->addWidget(rotulo(f, qs(nome), fs, false, cor::texto), 1);
            lf->addWidget(rotulo(f, selado ? tq("mini.protegido") : tq("mini.sem_chave"), std::max(10, fs - 1), false,
                                 selado ? cor_ok : cor_inativo));
            lf->addSpacing(10);
            lf->addWidget(rotulo(f, qs(veltramond::mini::tamanho_kb(bytes)), fs, false, cor::texto_apagado));
            lf->addSpacing(10);
            // Used for both sides, which makes the button square: sh = 1080 gives 27, and under
            // 960 the floor of 24 applies.
            const int lado = std::max(24, sh / 40);
            auto* b = botao(f, QStringLiteral("\u2193"), fs, false, cor::botao, cor::botao_hover_suave, lado, lado, 4);
            b->setObjectName(QStringLiteral("baixar:") + qs(nome));
            connect(b, &QPushButton::clicked, this, [this, slug, chave, nome] {
                // The folder is chosen on the interface thread before the worker starts, because a
                // dialog cannot be opened from the worker.
                const std::string pasta = _escolher_pasta(t("mini.salvar_csv_em"));
                if (pasta.empty()) return;
                // Runs through _em_fundo and not _ocupado, so no button is held and another
                // download can be started meanwhile. The result carries its message in both
                // outcomes; `ok` just picks the kind of dialog.
                _em_fundo([slug, chave, nome,
                           pasta] { return veltramond::mini::baixar_arquivo(slug, chave, nome, pasta); },
                          [this](veltramond::mini::ResultadoDownload d) {
                              if (d.ok)
                                  comum::utils::dialogo_info(app, qs(d.mensagem));
                              else
                                  comum::utils::dialogo_erro(app, qs(d.mensagem));
                          });
            });
            lf->addWidget(b);
            lay->addWidget(f);
            lay->addSpacing(3);
        }
    });
}

// Call it on the interface thread, before any worker is started. The function behind it must be
// set, as calling an empty std::function throws std::bad_function_call.
std::string TelaMini::_escolher_pasta(const std::string& titulo)
{
    std::string pasta;
    pasta = escolher_pasta_fn(app, titulo);
    return pasta;
}

// Same path as the download of a single file: an empty folder means cancelled and nothing is sent,
// and the end is told in a dialog.
void TelaMini::_baixar_zip(const std::string& slug, const std::string& chave)
{
    const std::string pasta = _escolher_pasta(t("mini.salvar_zip_em"));
    if (pasta.empty()) return;
    _em_fundo([slug, chave, pasta] { return veltramond::mini::baixar_tudo(slug, chave, pasta); },
              [this](veltramond::mini::ResultadoDownload d) {
                  if (d.ok)
                      comum::utils::dialogo_info(app, qs(d.mensagem));
                  else
                      comum::utils::dialogo_erro(app, qs(d.mensagem));
              });
}

// ---- panel password ----

void TelaMini::_build_ed_seguranca(QWidget* parent, const std::string& slug, const std::string& chave, const Json&,
                                   int sh, int fs, int bh)
{
    QVBoxLayout* l = corpo(parent);
    QWidget* scroll = l->parentWidget();
    l->addWidget(rotulo(scroll, tq("mini.alterar_senha_titulo"), fs, true, cor::texto_brando));
    // Adds a label and its field and returns the field. The calls below therefore fix the order of
    // the fields on the screen.
    auto campo = [&](const char* chave_txt, const char* nome) {
        l->addSpacing(6);
        l->addWidget(rotulo(scroll, tq(chave_txt), std::max(11, sh / 78), false, cor::texto_suave));
        QLineEdit* e = entrada(scroll, fs, true);
        e->setObjectName(QString::fromLatin1(nome));
        l->addWidget(e);
        return e;
    };
    QLineEdit* e_atual = campo("senha.atual", "seg_atual");
    QLineEdit* e_nova = campo("senha.placeholder_nova", "seg_nova");
    QLineEdit* e_conf = campo("senha.confirmar", "seg_conf");
    auto* msg = rotulo(scroll, QString(), std::max(11, sh / 75), false, cor::mini_erro, true);
    msg->setObjectName(QStringLiteral("seg_msg"));
    l->addSpacing(6);
    l->addWidget(msg);
    auto* salvar = botao(scroll, tq("login.recup_salvar"), fs, true, cor::marca, cor::marca_escura, 0, bh, bh / 4);
    salvar->setObjectName(QStringLiteral("seg_salvar"));
    l->addSpacing(8);
    l->addWidget(salvar, 0, Qt::AlignLeft);
    l->addStretch(1);
    QPointer<QLabel> g_msg(msg);
    QPointer<QPushButton> g_salvar(salvar);
    connect(salvar, &QPushButton::clicked, this, [=, this] {
        const std::string atual = veltramond::mini::aparar(e_atual->text().toStdString());
        const std::string nova = veltramond::mini::aparar(e_nova->text().toStdString());
        const std::string conf = veltramond::mini::aparar(e_conf->text().toStdString());
        // Checks the new password and its confirmation before anything is sent. The current
        // password is not checked here; it goes with the request.
        if (const auto erro = veltramond::mini::checar_troca_senha(nova, conf)) {
            msg->setText(tq(*erro));
            // Set each time, because the same label also shows the progress and the success in
            // other colours.
            cor_rotulo(msg, cor::mini_erro);
            return;
        }
        // No _tentar around this call: alterar_senha_painel itself returns the error text, or
        // nothing when the change was made.
        _ocupado(
            Espera{.botoes = {g_salvar}, .aviso = g_msg, .texto = tq("comum.salvando"), .cor = cor::texto_mudo},
            [slug, chave, atual, nova] { return veltramond::mini::alterar_senha_painel(slug, chave, atual, nova); },
            [this, g_msg, g_salvar](std::optional<std::string> erro) {
                // Without its label the tab is gone, so neither the message nor the delayed
                // closing is wanted.
                if (!g_msg) return;
                if (erro) {
                    // Shown as it comes, through qs, while the error of the check above is a
                    // translation key and goes through tq.
                    g_msg->setText(qs(*erro));
                    cor_rotulo(g_msg, cor::mini_erro);
                    return;
                }
                // The editor closes in a moment: nothing is left to save.
                if (g_salvar) g_salvar->setEnabled(false);
                g_msg->setText(tq("mini.senha_alterada_recarregando"));
                cor_rotulo(g_msg, cor::ok_suave);
                // The two calls run 1.8 seconds later, time to read the message. The screen may be
                // destroyed in between, so they hold it through a QPointer and do nothing once it
                // is null.
                QPointer<TelaMini> eu(this);
                comum::utils::after(app, 1800, [eu] {
                    if (eu) eu->_fechar_edicao();
                });
                comum::utils::after(app, 1800, [eu] {
                    if (eu) eu->_carregar();
                });
            });
    });
}

}  // namespace veltramond::telas::mini
