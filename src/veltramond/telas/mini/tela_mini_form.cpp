// The new-study form and the study's creation.
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "mini/acoes.h"
#include "mini/nucleo.h"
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

// Event filter that turns a label into a show/hide switch for one entry. A release of the left
// button flips the echo mode between Password and Normal, and the current mode is read from the
// entry itself, so no separate flag can drift from what is displayed.
class Olho : public QObject {
public:
    Olho(QObject* pai, QLineEdit* e) : QObject(pai), e_(e) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        if (ev->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(ev)->button() == Qt::LeftButton) {
            e_->setEchoMode(e_->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
            // Returning true consumes the release; presses, other buttons and all other events go
            // on to the label as usual.
            return true;
        }
        return false;
    }

private:
    // Not owned. The entry and the label that carries this filter sit in the same row widget, so
    // they are destroyed together.
    QLineEdit* e_;
};

// Every key release in the name entry (arrows included) derives the slug again.
class AoSoltarTecla : public QObject {
public:
    AoSoltarTecla(QObject* pai, std::function<void()> acao) : QObject(pai), acao_(std::move(acao)) {}

protected:
    bool eventFilter(QObject*, QEvent* ev) override
    {
        // The entry has already taken the character at key press, so the action run on release
        // reads the updated text. The event is never consumed.
        if (ev->type() == QEvent::KeyRelease) acao_();
        return false;
    }

private:
    std::function<void()> acao_;
};

// Both passwords are read through this helper on submit, so the password and its confirmation are
// compared after the same treatment.
std::string aparado(QLineEdit* e) { return veltramond::mini::aparar(e->text().toStdString()); }

}  // namespace

void TelaMini::_toggle_form_nova()
{
    switch (veltramond::mini::pode_abrir_form(_dados, _campus_id)) {
    case veltramond::mini::AberturaForm::sem_campus:
        comum::utils::dialogo_info(app, tq("mini.campus_nao_identificado"));
        return;
    case veltramond::mini::AberturaForm::limite:
        comum::utils::dialogo_info(app, tq("mini.limite_10_pesquisas"));
        return;
    case veltramond::mini::AberturaForm::ok: break;
    }
    // isHidden() tells whether the form itself was hidden, whichever tab is in front. isVisible()
    // would also be false for an open form behind another tab, and the press would then rebuild it
    // and drop what was typed.
    if (!_form_nova->isHidden())
        _fechar_form_nova();
    else
        _abrir_form_nova();
}

// Builds the form's contents anew on each opening, so nothing typed earlier survives. It then
// moves the form to the top of the local tab and turns the new-study button into a cancel button.
void TelaMini::_abrir_form_nova()
{
    if (_tab_inst_existe) _inner_tabs->setCurrentWidget(_tab_local);
    const int sh = _sh;
    // Sizes follow the screen height, with floors for small screens. For sh = 1080 the integer
    // divisions give fs 17, bh 38, f_cap 13, f_ajuda 12 and f_msg 14; for sh = 768 every one of
    // them falls back to its floor: 13, 32, 11, 10 and 11.
    const int fs = std::max(13, sh / 62);
    const int bh = std::max(32, sh / 28);
    const int f_cap = std::max(11, sh / 78);
    const int f_ajuda = std::max(10, sh / 84);
    const int f_msg = std::max(11, sh / 75);

    // A widget accepts a new layout only once the old one is gone, so the old one is deleted
    // before the QVBoxLayout below is attached. Deleting the items frees the layout entries but
    // not the widgets they held, which are handled next.
    if (QLayout* velho = _form_nova->layout()) {
        while (QLayoutItem* item = velho->takeAt(0)) delete item;
        delete velho;
    }
    // Only direct children are listed, since the nested ones go with their parents. deleteLater()
    // waits for the event loop, so each is hidden at once to keep the old fields from showing
    // beside the new.
    for (QWidget* w : _form_nova->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        w->hide();
        w->deleteLater();
    }
    auto* lay = new QVBoxLayout(_form_nova);
    lay->setContentsMargins(16, 14, 16, 14);
    lay->setSpacing(4);
    lay->addWidget(rotulo(_form_nova, tq("mini.nova_pesquisa_titulo"), fs, true, cor::texto));

    auto* campos = new QWidget(_form_nova);
    auto* lcampos = new QHBoxLayout(campos);
    lcampos->setContentsMargins(0, 0, 0, 0);
    lcampos->setSpacing(12);
    // Adds one column, a caption above its entry, and returns the entry. Equal stretch gives the
    // three columns the same share of the width.
    auto col = [&](const char* chave) {
        auto* c = new QWidget(campos);
        auto* l = new QVBoxLayout(c);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(2);
        l->addWidget(rotulo(c, tq(chave), f_cap, false, cor::texto_suave));
        QLineEdit* e = entrada(c, fs);
        l->addWidget(e);
        lcampos->addWidget(c, 1);
        return e;
    };
    QLineEdit* e_nome = col("mini.nome_pesquisa_label");
    QLineEdit* e_slug = col("mini.slug_url_label");
    QLineEdit* e_autores = col("mini.autores_label");
    e_nome->setObjectName(QStringLiteral("e_nome"));
    e_slug->setObjectName(QStringLiteral("e_slug"));
    e_autores->setObjectName(QStringLiteral("e_autores"));
    lay->addWidget(campos);

    // Adds a password row straight to the form: caption, optional help line (ajuda may be null),
    // then the entry with its eye. The eye's object name comes from the entry's, so "e_senha_nova"
    // gives "e_senha_nova_olho".
    auto campo_senha = [&](const char* chave, const char* ajuda, const char* nome) {
        lay->addWidget(rotulo(_form_nova, tq(chave), f_cap, false, cor::texto_suave));
        if (ajuda != nullptr) lay->addWidget(rotulo(_form_nova, tq(ajuda), f_ajuda, false, cor::texto_dica, true));
        auto* linha = new QWidget(_form_nova);
        auto* ll = new QHBoxLayout(linha);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(6);
        QLineEdit* e = entrada(linha, fs, true);
        e->setObjectName(QString::fromLatin1(nome));
        ll->addWidget(e, 1);
        auto* olho = rotulo(linha, QStringLiteral("\U0001F441"), fs, false, cor::texto_suave);
        olho->setFixedWidth(28);
        olho->setCursor(Qt::PointingHandCursor);
        olho->setObjectName(QString::fromLatin1(nome) + QStringLiteral("_olho"));
        // The filter is a child of the label it watches, so it is freed with the label when the
        // form is rebuilt.
        olho->installEventFilter(new Olho(olho, e));
        ll->addWidget(olho);
        lay->addWidget(linha);
        return e;
    };
    QLineEdit* e_senha_nova = campo_senha("mini.senha_painel_label", "mini.senha_painel_ajuda", "e_senha_nova");
    QLineEdit* e_senha_conf = campo_senha("mini.confirmar_senha_label", nullptr, "e_senha_conf");

    auto* rodape = new QWidget(_form_nova);
    auto* lr = new QHBoxLayout(rodape);
    lr->setContentsMargins(0, 6, 0, 0);
    // The member is pointed at the new label on each build, so a creation still running reports
    // its failure in the form that is open by then.
    _lbl_form_err = rotulo(rodape, QString(), f_msg, false, cor::mini_erro, true);
    _lbl_form_err->setObjectName(QStringLiteral("lbl_form_err"));
    lr->addWidget(_lbl_form_err, 1);
    auto* criar = botao(rodape, tq("comum.criar"), fs, true, cor::marca, cor::marca_escura, 90, bh, bh / 4);
    criar->setObjectName(QStringLiteral("criar"));
    auto* cancelar = botao(rodape, tq("comum.cancelar"), fs, false, cor::botao, cor::botao_hover_suave, 90, bh, bh / 4);
    cancelar->setObjectName(QStringLiteral("cancelar_nova"));
    lr->addWidget(criar);
    lr->addSpacing(6);
    lr->addWidget(cancelar);
    lay->addWidget(rodape);
    criar->setEnabled(!_criando);

    // A slug edited by hand lasts only until the next key release in the name entry.
    e_nome->installEventFilter(new AoSoltarTecla(e_nome, [e_nome, e_slug] {
        e_slug->setText(QString::fromStdString(veltramond::mini::auto_slug(e_nome->text().toStdString())));
    }));
    connect(cancelar, &QPushButton::clicked, this, [this] { _fechar_form_nova(); });
    // The entry pointers are captured by value and belong to this build of the form. The
    // connection ends with the button, which is deleted in the same rebuild as the entries.
    connect(criar, &QPushButton::clicked, this,
            [=, this] { _submeter_nova(e_nome, e_slug, e_autores, e_senha_nova, e_senha_conf); });

    // The form always stands above the study list.
    auto* lt = qobject_cast<QVBoxLayout*>(_tab_local->layout());
    lt->removeWidget(_form_nova);
    lt->insertWidget(0, _form_nova);
    lt->setContentsMargins(0, 0, 0, 0);
    _form_nova->setContentsMargins(8, 4, 8, 0);
    _form_nova->show();
    _btn_nova_pesq->setText(tq("mini.cancelar_x"));
    // _fechar_form_nova uses the same size expression, so the button changes only in text and
    // colours. For sh = 1080 it gives 1080 / 24 = 45, then 45 / 4 = 11.
    pintar_botao(_btn_nova_pesq, cor::botao, cor::botao_hover_suave, std::max(36, sh / 24) / 4);
    e_nome->setFocus();
}

void TelaMini::_fechar_form_nova()
{
    // The fields are only hidden, so "criar" can still be found by name after a close; the next
    // opening replaces them.
    _form_nova->hide();
    _btn_nova_pesq->setText(tq("mini.nova_pesquisa_btn"));
    pintar_botao(_btn_nova_pesq, cor::marca, cor::marca_escura, std::max(36, _sh / 24) / 4);
}

void TelaMini::_submeter_nova(QLineEdit* e_nome, QLineEdit* e_slug, QLineEdit* e_autores, QLineEdit* e_senha_nova,
                              QLineEdit* e_senha_conf)
{
    if (_criando) return;
    veltramond::mini::NovaPesquisa nova;
    nova.nome = aparado(e_nome);
    nova.slug = aparado(e_slug);
    nova.autores = aparado(e_autores);
    nova.senha = aparado(e_senha_nova);
    // A refusal comes back as a translation key, shown in the form with the fields left as typed.
    // The confirmation is used only here and does not travel in nova.
    if (const auto erro = veltramond::mini::checar_nova(nova.nome, nova.slug, nova.senha, aparado(e_senha_conf))) {
        _lbl_form_err->setText(tq(*erro));
        return;
    }
    // The Mini addresses a study by its slug: one it could never address is
    // refused before anything is created.
    if (!veltramond::mini::slug_valido(nova.slug)) {
        _lbl_form_err->setText(tq("mini.slug_invalido"));
        return;
    }
    nova.campus_id = _campus_id;
    // Create stays disabled until the worker ends: a second press would
    // create a second study. A form opened again meanwhile builds its button
    // disabled too (_criando).
    _criando = true;
    // The work gets its own copy of nova, because the entries may be deleted by a reopened form
    // while the creation runs.
    _ocupado(
        Espera{.botoes = {_form_nova->findChild<QPushButton*>(QStringLiteral("criar"))},
               .aviso = _lbl_form_err,
               .texto = tq("mini.criando")},
        [nova] { return veltramond::mini::criar_pesquisa(nova); },
        [this, nova](veltramond::mini::ResultadoCriacao r) {
            _criando = false;
            // Looked up by name again, since the form may have been rebuilt meanwhile and the
            // button disabled at the start may no longer exist.
            if (auto* b = _form_nova->findChild<QPushButton*>(QStringLiteral("criar"))) b->setEnabled(true);
            // On failure the form stays as it is, so the user can correct the fields and try
            // again.
            if (r.estado == veltramond::mini::ResultadoCriacao::Estado::falhou) {
                if (_lbl_form_err) _lbl_form_err->setText(qs(r.mensagem));
                return;
            }
            _fechar_form_nova();
            _carregar();
            // An incomplete creation takes precedence: its dialog is shown and the aviso_sem_zk
            // notice is left for the result of finishing it.
            if (r.estado == veltramond::mini::ResultadoCriacao::Estado::incompleta)
                _tratar_incompleta(nova, r);
            else if (r.aviso_sem_zk)
                comum::utils::dialogo_info(app, tq("mini.pesquisa_criada_sem_k1"));
        });
}

// Asks what to do with a study that was only partly created: finish it, delete it or leave it. Any
// answer other than the first two changes nothing.
void TelaMini::_tratar_incompleta(const veltramond::mini::NovaPesquisa& nova,
                                  const veltramond::mini::ResultadoCriacao& r)
{
    // Without the study's id there is nothing to finish or remove from here.
    if (r.pesquisa_id.empty()) {
        comum::utils::dialogo_erro(app, qs(r.mensagem));
        return;
    }
    const std::string escolha = comum::utils::_dialogo_base(
        app, qs(r.mensagem) + QStringLiteral("\n\n") + tq("mini.incompleta_pergunta"), QStringLiteral("\u26A0"),
        css(cor::mini_aviso),
        std::vector<comum::utils::BotaoDialogo>{
            {tq("mini.concluir_criacao_btn"), "concluir", css(cor::marca), css(cor::marca_escura)},
            {tq("mini.excluir_incompleta_btn"), "excluir", css(cor::mini_excluir), css(cor::mini_excluir_escuro)},
            {tq("mini.depois_btn"), "depois", css(cor::botao), css(cor::botao_hover)}});
    if (escolha == "concluir") {
        // nova and r are references that may end before the background work does, so both are
        // copied into it.
        _em_fundo([nova, r] { return veltramond::mini::concluir_criacao(nova, r); },
                  [this, nova](veltramond::mini::ResultadoCriacao r2) {
                      _carregar();
                      // Still incomplete: the question is asked again with the newer result r2, so
                      // the next attempt starts from what this one reached.
                      if (r2.estado == veltramond::mini::ResultadoCriacao::Estado::incompleta)
                          _tratar_incompleta(nova, r2);
                      else if (r2.aviso_sem_zk)
                          comum::utils::dialogo_info(app, tq("mini.pesquisa_criada_sem_k1"));
                      else
                          comum::utils::dialogo_info(app, tq("mini.criada_concluida"));
                  });
    } else if (escolha == "excluir") {
        // The id is known to be non-empty here because of the early return above. An empty
        // optional means the deletion succeeded.
        _em_fundo(
            [r, slug = nova.slug] { return veltramond::mini::excluir_pesquisa(r.pesquisa_id, slug, r.chave_painel); },
            [this](std::optional<std::string> erro) {
                _carregar();
                if (erro)
                    comum::utils::dialogo_erro(app, qs(*erro));
                else
                    comum::utils::dialogo_info(app, tq("mini.incompleta_excluida"));
            });
    }
}

}  // namespace veltramond::telas::mini
