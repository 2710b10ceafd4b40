// The study editor: its frame, the identification tab and the two text tabs.
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "mini/acoes.h"
#include "mini/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/mini/tela_mini.h"
#include "telas/comum/widgets_scroll.h"
#include "telas/comum/app_telas.h"

namespace cor = veltramond::telas::comum::estilo::cor;
using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::mini {

using base::i18n::t;
using base::i18n::tq;
using namespace comum::estilo::mini;
using veltramond::mini::Json;

namespace {

// Two kinds of placeholder are filled in turn: folha handles the @ colour names, then the arg
// calls replace the numbered marks from the lowest up. The order of the arg calls therefore
// matters: two colours for %1 and %2, the radius for %3, the font size for %4 and the hover colour
// for %5.
QString estilo_abas_editor(int fs, int raio)
{
    return folha(
               "QTabWidget::pane{background:%1;border:none;}QTabBar{background:%1;}"
               "QTabBar::tab{background:%2;color:@texto_sobre_cor;padding:5px 12px;margin:4px 6px;"
               "border-radius:%3px;font-size:%4px;font-weight:bold;}"
               "QTabBar::tab:selected{background:@marca;}QTabBar::tab:selected:hover{background:@marca_clara;}"
               "QTabBar::tab:!selected:hover{background:%5;}")
        .arg(css(cor::fundo_painel), css(cor::fundo_item))
        .arg(raio)
        .arg(fs)
        .arg(css(cor::fundo_elevado_hover));
}

// Builds the multi-line box shared by the description, instructions and consent texts.
QTextEdit* caixa_texto(QWidget* pai, int tam, int altura)
{
    auto* txt = new QTextEdit(pai);
    // Pasted formatting is dropped, so what is seen agrees with the toPlainText value that gets
    // saved.
    txt->setAcceptRichText(false);
    txt->setFont(fonte(tam));
    txt->setWordWrapMode(QTextOption::WordWrap);
    // The height is fixed because the box sits inside a scrolling page; longer text scrolls within
    // the box.
    txt->setFixedHeight(altura);
    txt->setStyleSheet(QStringLiteral("QTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:6px;}")
                           .arg(css(cor::fundo_elevado), css(cor::texto_forte), css(cor::borda)));
    return txt;
}

// Fills a tab with a scroll area and returns the layout of its inner content. Callers add rows to
// that layout and obtain the widget to use as parent through parentWidget(). The tab must not have
// a layout yet, and the scroll pointer is handed out only if the caller asks for it.
QVBoxLayout* corpo_rolavel(QWidget* parent, comum::utils::CTkScrollRapido** scroll_saida = nullptr)
{
    auto* lp = new QVBoxLayout(parent);
    lp->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new comum::utils::CTkScrollRapido(parent);
    lp->addWidget(scroll);
    if (scroll_saida != nullptr) *scroll_saida = scroll;
    auto* l = qobject_cast<QVBoxLayout*>(scroll->conteudo()->layout());
    l->setContentsMargins(14, 6, 14, 6);
    return l;
}

}  // namespace

// Swaps the study list for an editor of one study. The frame is reused between calls, so its old
// contents are removed first and all eight tabs are then built anew from p and the key held for
// the study.
void TelaMini::_abrir_edicao(const Json& p)
{
    const std::string pid = veltramond::mini::campo_texto(p, "id");
    const std::string slug = veltramond::mini::campo_texto(p, "slug");
    const auto it = _chaves.find(pid);
    // An empty key is passed to the tabs when none is held for this study.
    const std::string chave = it == _chaves.end() ? std::string() : it->second;
    const int sh = _sh;
    // With sh = 1080 the font is 17 and the button height 38; the floors are 13 and 32.
    const int fs = std::max(13, sh / 62);
    const int bh = std::max(32, sh / 28);

    // The list is only hidden, which lets _fechar_edicao bring it back without creating it again.
    _form_nova->hide();
    _scroll_p->hide();
    _btn_nova_pesq->hide();
    // Qt does not install a second layout on a widget that has one, so the old layout has to be
    // deleted before the new one is created. Its items go first; the widgets belong to the frame
    // and are handled by the next loop.
    if (QLayout* velho = _frame_edicao->layout()) {
        while (QLayoutItem* item = velho->takeAt(0)) delete item;
        delete velho;
    }
    // Hiding takes effect at once, while deleteLater waits for the event loop, so old and new
    // contents are never visible together.
    for (QWidget* w : _frame_edicao->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    // Reset along with the old contents and before the tab builders run.
    _btn_nova_seq_ed = nullptr;
    auto* lay = new QVBoxLayout(_frame_edicao);
    lay->setContentsMargins(4, 4, 4, 0);
    auto* cab = new QWidget(_frame_edicao);
    auto* lc = new QHBoxLayout(cab);
    lc->setContentsMargins(0, 0, 0, 6);
    auto* voltar = botao(cab, tq("mini.voltar_pesquisas"), fs, false, cor::botao, cor::botao_hover_suave,
                         std::max(110, sh / 10), bh, bh / 4);
    voltar->setObjectName(QStringLiteral("voltar_pesquisas"));
    connect(voltar, &QPushButton::clicked, this, [this] { _fechar_edicao(); });
    lc->addWidget(voltar);
    lc->addSpacing(12);
    lc->addWidget(rotulo(cab, qs(veltramond::mini::campo_texto(p, "nome_pesquisa")), fs, true, cor::texto));
    lc->addStretch(1);
    lay->addWidget(cab);

    _tabs_edicao = new QTabWidget(_frame_edicao);
    _tabs_edicao->setStyleSheet(estilo_abas_editor(fs + 1, bh / 3));
    lay->addWidget(_tabs_edicao, 1);
    // The position in this list is the index used in the builder calls below, for example 2 for
    // instructions and 7 for security. Reordering or inserting a title means changing those
    // indices too.
    static const char* const titulos[] = {"mini.aba_identificacao", "mini.aba_pesquisadores", "mini.aba_instrucoes",
                                          "mini.aba_tcle",          "mini.aba_experimentos",  "mini.aba_participantes",
                                          "mini.aba_resultados",    "mini.aba_seguranca"};
    std::vector<QWidget*> abas;
    for (const char* titulo : titulos) {
        // Created without a parent because addTab takes ownership of the page.
        auto* aba = new QWidget;
        _tabs_edicao->addTab(aba, tq(titulo));
        abas.push_back(aba);
    }
    // Every tab is built now, not when it is first opened. The identification, instructions and
    // consent tabs each start loading their own text while being built.
    _build_ed_identificacao(abas[0], p, pid, slug, chave, sh, fs, bh);
    _build_ed_pesquisadores(abas[1], slug, chave, sh, fs, bh);
    _build_ed_instrucoes(abas[2], pid, sh, fs, bh);
    _build_ed_tcle(abas[3], pid, sh, fs, bh);
    _build_ed_experimentos(abas[4], slug, chave, sh, fs, bh);
    _build_ed_participantes(abas[5], slug, chave, sh, fs);
    _build_ed_resultados(abas[6], slug, chave, sh, fs, bh);
    _build_ed_seguranca(abas[7], slug, chave, p, sh, fs, bh);
    // Shown last, once all the tabs have their contents.
    _frame_edicao->show();
}

// Returns from the editor to the list; unsaved text in the editor is not stored or asked about.
void TelaMini::_fechar_edicao()
{
    _frame_edicao->hide();
    _scroll_p->show();
    // The button comes back only where it belongs: when there is no institution tab, or when the
    // local tab is the current one. The flag is tested first, so _inner_tabs is not touched when
    // that tab does not exist.
    if (!_tab_inst_existe || _inner_tabs->currentWidget() == _tab_local) _btn_nova_pesq->show();
    // Redraws from the data already in memory, without a new load.
    _exibir(_dados, _chaves);
}

// ---- identification ----

void TelaMini::_build_ed_identificacao(QWidget* parent, const Json& p, const std::string& pid, const std::string& slug,
                                       const std::string& chave, int sh, int fs, int bh)
{
    // The returned layout belongs to the scroll area's content widget, which becomes the parent of
    // all the fields here.
    QVBoxLayout* l = corpo_rolavel(parent);
    QWidget* scroll = l->parentWidget();
    // A normal label gets 6 pixels of space above it; a secondary one sits directly under the
    // label it explains, in a smaller font (13 against 14 when sh = 1080).
    auto lbl = [&](const char* chave_txt, bool sub = false) {
        if (!sub) l->addSpacing(6);
        l->addWidget(rotulo(scroll, tq(chave_txt), sub ? std::max(11, sh / 78) : std::max(11, sh / 74), false,
                            sub ? cor::texto_dica : cor::texto_suave, true));
    };
    lbl("mini.nome_pesquisa_label");
    QLineEdit* e_nome = entrada(scroll, fs);
    e_nome->setObjectName(QStringLiteral("id_nome"));
    e_nome->setText(qs(veltramond::mini::campo_texto(p, "nome_pesquisa")));
    l->addWidget(e_nome);
    lbl("mini.slug_url_label");
    lbl("mini.slug_ajuda", true);
    QLineEdit* e_slug = entrada(scroll, fs);
    e_slug->setObjectName(QStringLiteral("id_slug"));
    e_slug->setText(qs(veltramond::mini::campo_texto(p, "slug")));
    l->addWidget(e_slug);

    // Creates a read-only address field with a copy button, hands the field out through e and
    // returns the button. Capturing by reference is fine because the lambda is called only while
    // this function runs.
    auto linha_link = [&](QLineEdit*& e, const char* cor) {
        auto* f = new QWidget(scroll);
        auto* lf = new QHBoxLayout(f);
        lf->setContentsMargins(0, 2, 0, 0);
        lf->setSpacing(6);
        e = entrada(f, fs);
        e->setReadOnly(true);
        // The extra rule is appended to the field's own sheet, so it changes the text colour and
        // keeps the rest of the style.
        e->setStyleSheet(e->styleSheet() + QStringLiteral("QLineEdit{color:%1;}").arg(css(cor)));
        lf->addWidget(e, 1);
        auto* b = botao(f, tq("comum.copiar"), std::max(11, sh / 78), false, cor::botao, cor::botao_hover_suave, 72,
                        std::max(28, sh / 38), 4);
        lf->addWidget(b);
        l->addWidget(f);
        return b;
    };
    lbl("mini.link_participantes_label");
    QLineEdit* e_link_part = nullptr;
    QPushButton* copiar_part = linha_link(e_link_part, cor::mini_copiar);
    copiar_part->setObjectName(QStringLiteral("copiar_link_participante"));
    e_link_part->setObjectName(QStringLiteral("id_link"));
    // Computes the link from the slug field each time it is called, so display and copy always
    // agree with what is typed. A blank or whitespace-only slug gives an empty string, not an
    // address that lacks its last part.
    auto link_de = [e_slug] {
        const std::string s = veltramond::mini::aparar(e_slug->text().toStdString());
        return s.empty() ? std::string() : veltramond::mini::link_participante(s);
    };
    auto atualizar_link_part = [e_link_part, link_de] { e_link_part->setText(qs(link_de())); };
    // Called once by hand, because the slug was filled in before the signal was connected and so
    // triggered no update.
    atualizar_link_part();
    connect(e_slug, &QLineEdit::textChanged, this, atualizar_link_part);
    connect(copiar_part, &QPushButton::clicked, this,
            [link_de] { QGuiApplication::clipboard()->setText(qs(link_de())); });
    lbl("mini.endereco_painel_label");
    QLineEdit* e_link = nullptr;
    QPushButton* copiar_painel = linha_link(e_link, cor::texto_apagado);
    copiar_painel->setObjectName(QStringLiteral("copiar_link_painel"));
    // This address is derived from the id, so editing the slug does not affect it and it can be
    // computed once.
    const std::string url_painel = veltramond::mini::url_painel(pid);
    e_link->setText(qs(url_painel));
    connect(copiar_painel, &QPushButton::clicked, this,
            [url_painel] { QGuiApplication::clipboard()->setText(qs(url_painel)); });

    lbl("mini.descricao_pesquisa_label");
    QTextEdit* txt_desc = caixa_texto(scroll, std::max(12, sh / 70), 120);
    txt_desc->setObjectName(QStringLiteral("id_desc"));
    l->addWidget(txt_desc);
    auto* lbl_err = rotulo(scroll, QString(), std::max(11, sh / 75), false, cor::mini_erro, true);
    lbl_err->setObjectName(QStringLiteral("id_msg"));
    l->addSpacing(6);
    l->addWidget(lbl_err);
    auto* salvar =
        botao(scroll, tq("mini.salvar_identificacao_btn"), fs, true, cor::marca, cor::marca_escura, 0, bh, bh / 4);
    salvar->setObjectName(QStringLiteral("id_salvar"));
    l->addSpacing(8);
    l->addWidget(salvar, 0, Qt::AlignLeft);
    l->addStretch(1);
    // Save is held back until the stored description has arrived: saving an
    // empty box after a failed load would overwrite it.
    salvar->setEnabled(false);
    QPointer<QPushButton> g_salvar(salvar);
    QPointer<QLabel> g_err(lbl_err);
    // The slug that addresses the study follows a successful change, so a
    // second save in the same editor reaches the study under its new slug.
    auto slug_atual = std::make_shared<std::string>(slug);
    connect(salvar, &QPushButton::clicked, this, [=, this] {
        // The slug is read once per click. The value that was sent is the one stored after
        // success, even if the field is edited while the request runs.
        const std::string novo = veltramond::mini::aparar(e_slug->text().toStdString());
        _salvar_identificacao(veltramond::mini::aparar(e_nome->text().toStdString()), novo,
                              txt_desc->toPlainText().toStdString(), *slug_atual, chave, lbl_err,
                              [slug_atual, novo] { *slug_atual = novo; });
    });
    // Locked until the load ends, since the arriving text replaces the whole box and would discard
    // anything typed before.
    txt_desc->setReadOnly(true);
    QPointer<QTextEdit> g_txt(txt_desc);
    _em_fundo(
        [pid]() -> std::optional<std::string> {
            try {
                const Json r =
                    veltramond::mini::_sup_get("mini_pesquisas", {{"select", "descricao"}, {"id", "eq." + pid}});
                // The result separates failure from emptiness: nullopt means the text could not be
                // read, while an empty string is a valid, empty description. An empty array thus
                // yields "" and unlocks saving, whereas an answer that is not an array keeps it
                // locked.
                if (!r.is_array()) return std::nullopt;
                return r.empty() ? std::string() : veltramond::mini::campo_texto(r[0], "descricao");
            } catch (...) {
                // An exception in the job becomes the same nullopt, so the completion handler has
                // one failure case to deal with.
                return std::nullopt;
            }
        },
        [g_txt, g_salvar, g_err](std::optional<std::string> desc) {
            // The editor may have been rebuilt for another study before the answer arrived, in
            // which case this box is gone.
            if (!g_txt) return;
            if (!desc) {
                // The box stays read-only and the save button disabled after a failed load;
                // opening the editor again starts a new attempt.
                if (g_err) g_err->setText(tq("mini.texto_nao_carregado"));
                return;
            }
            // The stored text replaces the box: it is the value being edited.
            g_txt->setPlainText(qs(*desc));
            g_txt->setReadOnly(false);
            if (g_salvar) g_salvar->setEnabled(true);
        });
}

void TelaMini::_salvar_identificacao(const std::string& nome, const std::string& slug_novo,
                                     const std::string& descricao, const std::string& slug_atual,
                                     const std::string& chave, QLabel* lbl_err, std::function<void()> ao_salvar)
{
    // A missing name is refused here, before any request is made.
    if (nome.empty()) {
        lbl_err->setText(tq("mini.erro_nome_obrigatorio"));
        cor_rotulo(lbl_err, cor::mini_erro);
        return;
    }
    QPointer<QLabel> g_err(lbl_err);
    // The button is looked up by name below the label's parent. Both must stay in the same content
    // widget, and the name must match the one set in _build_ed_identificacao.
    auto* salvar = lbl_err->parentWidget()->findChild<QPushButton*>(QStringLiteral("id_salvar"));
    _ocupado(
        Espera{.botoes = {salvar}, .aviso = g_err, .texto = tq("comum.salvando"), .cor = cor::texto_mudo},
        [nome, slug_novo, descricao, slug_atual, chave] {
            return _tentar([&] {
                // The path uses the slug the study has now and the new one travels in the form.
                // Changing "memoria" to "memoria-2" goes to the path of "memoria"; after success
                // slug_atual becomes "memoria-2" and the next save uses that path.
                veltramond::mini::_mini_patch_form(
                    veltramond::mini::caminho_painel(slug_atual, "identificacao"), chave,
                    {{"nome_pesquisa", nome}, {"novo_slug", slug_novo}, {"descricao", descricao}});
            });
        },
        [this, g_err, ao_salvar](std::optional<std::string> erro) {
            if (!g_err) return;
            if (erro) {
                g_err->setText(qs(*erro));
                cor_rotulo(g_err, cor::mini_erro);
                return;
            }
            // Runs only after success, so a rejected slug never becomes the one used to address
            // the study.
            if (ao_salvar) ao_salvar();
            g_err->setText(tq("mini.identificacao_salva"));
            cor_rotulo(g_err, cor::ok_suave);
            // Only the confirmation itself is cleared: a later message stays.
            const QString ok = g_err->text();
            // The delayed check compares the label with the confirmation text, so an error written
            // within the 2500 ms is left in place.
            comum::utils::after(app, 2500, [g_err, ok] {
                if (g_err && g_err->text() == ok) g_err->clear();
            });
            // The list behind the editor is loaded again, as the name and slug it shows may have
            // changed.
            _carregar();
        });
}

// ---- instructions and consent ----

void TelaMini::_aba_texto(TelaMini* tela, QWidget* parent, const std::string& pid, int sh, int fs, int bh,
                          const char* coluna, const char* chave_desc, const char* chave_btn)
{
    // Builds either text tab. The column name decides which field is read and written, which
    // object names the widgets get and which confirmation appears, so both tabs share one load and
    // save path.
    QVBoxLayout* l = corpo_rolavel(parent);
    QWidget* scroll = l->parentWidget();
    l->addSpacing(10);
    l->addWidget(rotulo(scroll, tq(chave_desc), std::max(11, sh / 78), false, cor::texto_mudo, true));
    l->addSpacing(4);
    QTextEdit* txt = caixa_texto(scroll, std::max(12, sh / 70), std::max(200, sh / 5));
    // With the column "instrucoes" the three widgets are named txt_instrucoes, msg_instrucoes and
    // salvar_instrucoes.
    txt->setObjectName(QStringLiteral("txt_") + QString::fromLatin1(coluna));
    l->addWidget(txt);
    auto* lbl_msg = rotulo(scroll, QString(), std::max(11, sh / 75), false, cor::texto_mudo, true);
    lbl_msg->setObjectName(QStringLiteral("msg_") + QString::fromLatin1(coluna));
    l->addSpacing(4);
    l->addWidget(lbl_msg);
    auto* salvar = botao(scroll, tq(chave_btn), fs, true, cor::marca, cor::marca_escura, 0, bh, bh / 4);
    salvar->setObjectName(QStringLiteral("salvar_") + QString::fromLatin1(coluna));
    l->addSpacing(8);
    l->addWidget(salvar, 0, Qt::AlignLeft);
    l->addStretch(1);
    // Box and button start locked and are released together once the stored text has arrived.
    salvar->setEnabled(false);
    txt->setReadOnly(true);

    QPointer<QTextEdit> g_txt(txt);
    QPointer<QLabel> g_msg(lbl_msg);
    QPointer<QPushButton> g_btn(salvar);
    // A string copy, so that the lambdas do not depend on the pointer they were given.
    const std::string col = coluna;
    // Counts the saves of this tab. It is shared by the click handler and the delayed clearing,
    // which compares its own number with the latest.
    auto geracao = std::make_shared<int>(0);
    QObject::connect(salvar, &QPushButton::clicked, tela, [=] {
        // Surrounding whitespace is removed from the stored value only; the box keeps the text as
        // typed.
        const std::string valor = veltramond::mini::aparar(g_txt->toPlainText().toStdString());
        // Suppose save 1 is confirmed and save 2 starts two seconds later: the counter is then 2,
        // so when the first timer fires at 3000 ms it finds 2 instead of 1 and leaves the newer
        // message alone.
        const int minha = ++*geracao;
        tela->_ocupado(
            TelaMini::Espera{.botoes = {g_btn}, .aviso = g_msg, .texto = tq("comum.salvando"), .cor = cor::texto_mudo},
            [pid, col, valor] {
                return TelaMini::_tentar([&] {
                    // Only this one column of the row with this id is sent, so the other tabs'
                    // values are not touched.
                    veltramond::mini::_sup_patch("mini_pesquisas", Json{{col, valor}}, {{"id", "eq." + pid}});
                });
            },
            [tela, g_msg, geracao, minha, col](std::optional<std::string> erro) {
                if (!g_msg) return;
                if (erro) {
                    g_msg->setText(qs(*erro));
                    cor_rotulo(g_msg, cor::mini_erro);
                    return;
                }
                // Only "tcle" is told apart; any other column gets the instructions message, so a
                // further text tab would need its own case here.
                g_msg->setText(tq(col == "tcle" ? "mini.tcle_salvo" : "mini.instrucoes_salvas"));
                cor_rotulo(g_msg, cor::ok_suave);
                // The clearing belongs to this save: a later message is not hidden.
                comum::utils::after(tela->app, 3000, [g_msg, geracao, minha] {
                    if (g_msg && *geracao == minha) g_msg->clear();
                });
            });
    });
    tela->_em_fundo(
        [pid, col]() -> std::optional<std::string> {
            try {
                const Json r = veltramond::mini::_sup_get("mini_pesquisas", {{"select", col}, {"id", "eq." + pid}});
                // As with the description, nullopt stands for a failed read and an empty string
                // for a study that has no text yet. Only the first keeps the tab locked.
                if (!r.is_array()) return std::nullopt;
                return r.empty() ? std::string() : veltramond::mini::campo_texto(r[0], col.c_str());
            } catch (...) {
                return std::nullopt;
            }
        },
        [g_txt, g_msg, g_btn](std::optional<std::string> texto) {
            // The tab may have been destroyed while the text was loading.
            if (!g_txt) return;
            if (!texto) {
                // Saving now would replace the stored text with the box's.
                if (g_msg) {
                    g_msg->setText(tq("mini.texto_nao_carregado"));
                    cor_rotulo(g_msg, cor::mini_erro);
                }
                return;
            }
            // The text is put in before editing and saving are released, so there is no moment at
            // which the empty box could be saved over the stored text.
            g_txt->setPlainText(qs(*texto));
            g_txt->setReadOnly(false);
            if (g_btn) g_btn->setEnabled(true);
        });
}

// The column name passed here is also the suffix of the widgets' object names.
void TelaMini::_build_ed_instrucoes(QWidget* parent, const std::string& pid, int sh, int fs, int bh)
{
    _aba_texto(this, parent, pid, sh, fs, bh, "instrucoes", "mini.instrucoes_desc", "mini.salvar_instrucoes_btn");
}

// The literal "tcle" is compared inside _aba_texto to choose the confirmation, so the two must be
// changed together.
void TelaMini::_build_ed_tcle(QWidget* parent, const std::string& pid, int sh, int fs, int bh)
{
    _aba_texto(this, parent, pid, sh, fs, bh, "tcle", "mini.tcle_desc", "mini.salvar_tcle_btn");
}

}  // namespace veltramond::telas::mini
