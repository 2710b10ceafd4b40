// Save, save-and-stay and pre-test of the editor.

#include <ctime>
#include <stdexcept>

#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "telas/editor/tela_editor.h"
#include "telas/editor/tela_editor_modelo.h"
#include "telas/editor/tela_editor_pecas.h"
#include "fases/gravacao.h"
#include "fases/valores.h"
#include "base/i18n.h"
#include "telas/comum/utils.h"
#include "telas/comum/app_telas.h"

namespace veltramond::telas::editor {

using base::i18n::tq;

// Reads the widgets as they stand at the call and trims nothing itself. The two name fields must
// exist, while a null description field or instruction gallery simply yields empty text.
fases::TextosExperimento TelaEditor::_textos_do_experimento() const
{
    fases::TextosExperimento t;
    t.nome = entry_nome->text().toStdString();
    t.nome_exibido = entry_nome_exibido->text().toStdString();
    t.descricao = entry_descricao ? entry_descricao->toPlainText().toStdString() : std::string();
    t.instrucoes = _galeria_instrucoes ? _galeria_instrucoes->get_texto() : std::string();
    t.registro = _registro_atual();
    return t;
}

// Each early return leaves `experimento` as it was, and the callers go on only when the result is
// true. The form is checked before the record is composed, so the store is not contacted for input
// that fails the check.
bool TelaEditor::_gravar()
{
    if (_somente_leitura) return false;
    // The phases are passed as a callable, so the check itself decides when the form is collected;
    // the result comes back in `v.fases`.
    const auto v =
        fases::verificar_antes_de_gravar(entry_nome->text().toStdString(), [this] { return _coletar_todas_fases(); });
    if (!v.ok) {
        _mostrar_erro(v.texto_erro);
        return false;
    }
    // Clears the message an earlier refused attempt may have left.
    _mostrar_erro("");
    const json composto = fases::compor_registro(_textos_do_experimento(), v.fases);
    // Checked against the store at this moment, not the state the editor
    // opened with: the lab sync may have locked the experiment meanwhile.
    auto r = fases::gravar_no_armazem(ambiente, experimento, composto, _armazem, !app->eh_responsavel());
    // Tested ahead of the general failure so that a locked experiment gets its own message instead
    // of the one quoting `r.erro`.
    if (r.recusado_travado) {
        comum::utils::dialogo_erro(app, tq("editor.erro_travado"));
        return false;
    }
    if (!r.ok) {
        comum::utils::dialogo_erro(app, tq("editor.erro_salvar", {{"erro", r.erro}}));
        return false;
    }
    // Adopts the record the store returned, so the next save or pre-test starts from it rather
    // than from the one the editor opened with.
    experimento = std::move(r.experimento);
    return true;
}

void TelaEditor::_salvar()
{
    if (!_gravar()) return;
    // The callback captures the window pointer and not `this`, so it reads no member of an editor
    // that is on its way out.
    comum::AppTelas* a = app;
    _sair_com_overlay(tq("editor.salvando"), [a] { a->navegar("experimentos"); });
}

void TelaEditor::_salvar_e_ficar()
{
    if (_gravar()) _mostrar_salvo();
}

void TelaEditor::_mostrar_salvo()
{
    if (!_lbl_salvo) return;
    _lbl_salvo->setText(tq("editor.salvo_as",
                           {{"hora", QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")).toStdString()}}));
    // Without the cancel, a save at 0 s and another at 3 s would have the second notice wiped at 4
    // s, after one second on show.
    if (_apagar_salvo_id) comum::utils::after_cancel(_apagar_salvo_id);
    QPointer<QLabel> lbl = _lbl_salvo;
    // A timer of the main window: the editor may be gone when it fires.
    _apagar_salvo_id = comum::utils::after(app, 4000, [lbl] {
        if (lbl) lbl->setText(QString());
    });
}

// Runs the same check as _gravar but writes nothing to the store and leaves `experimento`
// unchanged. It has no read-only test, so a locked experiment can be tried too.
void TelaEditor::_pre_teste()
{
    const auto v =
        fases::verificar_antes_de_gravar(entry_nome->text().toStdString(), [this] { return _coletar_todas_fases(); });
    if (!v.ok) {
        _mostrar_erro(v.texto_erro);
        return;
    }
    _mostrar_erro("");
    const auto textos = _textos_do_experimento();
    const json registro = fases::registro_pre_teste(experimento, textos, v.fases);
    // The record must be chosen before the navigation below, so that the next screen finds it.
    app->escolher_experimento(registro, true, "editor");
    // When navigation throws std::out_of_range, the user stays here and is told that the phases
    // passed the check; one phase picks the singular text, and two or more the other.
    try {
        app->navegar("instrucoes");
    } catch (const std::out_of_range&) {
        comum::utils::dialogo_info(app, tq(v.fases.size() == 1 ? "editor.pre_teste_validado_singular"
                                                               : "editor.pre_teste_validado",
                                           {{"nome", fases::aparar(textos.nome)}, {"n_fases", v.fases.size()}}));
    }
}

}  // namespace veltramond::telas::editor
