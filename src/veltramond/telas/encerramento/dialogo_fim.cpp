/*
 * Gives the dialogs at a session's end a guard over the main window's input, a way to hand the
 * keyboard back, and the copy of the results file to a chosen folder. DialogoFim installs an
 * application-wide event filter that lives as long as the dialog. The copy runs in
 * escolher_e_copiar, which picks the folder, restores the focus, copies and reports, in that
 * order; the button from botao_copia calls it on a click. Widgets are held through QPointer
 * because they may be destroyed while a picker or message is open.
 */
#include "telas/encerramento/dialogo_fim.h"

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "base/_base.h"
#include "base/i18n.h"
#include "dados/pasta_csv.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/encerramento/copia_csv.h"
#include "telas/encerramento/encerrar.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::encerramento {

namespace {

using comum::estilo::hex;

// While a dialog of the ending is shown, the main window takes no clicks or
// keys (a click on the session screen would count as a response). Its close
// button still works: closing the program then is the person's right.
class BloqueioEntrada final : public QObject {
public:
    // The dialog is the parent, so the filter is deleted with it and Qt then drops it from the
    // application.
    BloqueioEntrada(QWidget* dlg, QWidget* root) : QObject(dlg), dlg_(dlg), root_(root)
    {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::ShortcutOverride) {
            // the main window's shortcuts (Escape) stay silent too, should it get the focus back
            if (!de_root(o)) return false;
            // An accepted override tells Qt not to fire the shortcut; the key press that follows
            // is stopped by the switch below.
            e->accept();
            return true;
        }
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd: break;
        default: return false;
        }
        return de_root(o);
    }

private:
    // Compares top-level windows, so the dialog's own widgets and other windows opened over it
    // still get their input. A hidden dialog or a null root blocks nothing, and the isWidgetType
    // test is what makes the cast valid.
    bool de_root(QObject* o) const
    {
        if (!dlg_ || !root_ || !dlg_->isVisible() || !o->isWidgetType()) return false;
        return static_cast<QWidget*>(o)->window() == root_;
    }
    QPointer<QWidget> dlg_, root_;
};

}  // namespace

void retomar_teclado(QWidget* j)
{
    // A window marked as not shown on screen is left without a focus request.
    if (!j || j->testAttribute(Qt::WA_DontShowOnScreen)) return;
    comum::utils::devolver_foco(j);
}

DialogoFim::DialogoFim(QWidget* root)
    : QDialog(root, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setWindowModality(Qt::WindowModal);
    // caixa_do_fim_aberta looks for this mark among the root's direct children to raise an open
    // dialog instead of opening a second one.
    setProperty(PROPRIEDADE_CAIXA_FIM, true);
    new BloqueioEntrada(this, root);
}

void DialogoFim::keyPressEvent(QKeyEvent* e)
{
    // QDialog's own handler would reject the dialog on Escape and press the default button on
    // Enter, so these keys must not reach it.
    if (e->key() == Qt::Key_Escape || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

std::vector<std::string> drives_removiveis()
{
    try {
        return dados::pasta_csv::drives_removiveis();
    } catch (...) {
        // A failed listing counts as no drive: the copy then starts from the file's own folder.
        return {};
    }
}

std::string pasta_inicial_da_copia(const std::string& csv, const std::vector<std::string>& removiveis)
{
    // For /dados/s1.csv with no drive this gives /dados; with E:/ and F:/ listed it gives E:/.
    return removiveis.empty() ? base::texto_caminho(base::caminho_utf8(csv).parent_path()) : removiveis.front();
}

std::optional<std::string> escolher_e_copiar(QWidget* topo, QWidget* janela, const std::string& csv,
                                             const std::string& inicial, bool devolver_foco, const Costuras& c)
{
    QPointer<QWidget> tp(topo);
    std::optional<std::string> pasta;
    if (c.escolher_pasta) {
        pasta = c.escolher_pasta(inicial);
    } else {
        const QString r = comum::seletor_arquivos::pasta(tp ? tp.data() : janela,
                                                         base::i18n::tq("execucao.salvar_em_titulo"),
                                                         QString::fromStdString(inicial));
        // An empty string means the picker was cancelled, so pasta stays unset.
        if (!r.isEmpty()) pasta = r.toStdString();
    }
    // Runs on a cancel too, and before any error dialog, so that the error opens last.
    if (tp) {
        retomar_teclado(tp);
        if (devolver_foco) {
            tp->raise();
            tp->activateWindow();
        }
    }
    if (!pasta) return std::nullopt;
    const auto [ok, erro] = copiar_csv(base::caminho_utf8(csv), base::caminho_utf8(*pasta));
    if (!ok) {
        const std::string msg = base::i18n::t("execucao.salvar_em_erro", {{"erro", erro}});
        if (c.erro)
            c.erro(msg);
        else
            comum::utils::dialogo_erro(janela, QString::fromStdString(msg));
        return std::nullopt;
    }
    return pasta;
}

QPushButton* botao_copia(QWidget* pai, comum::AppTelas& app, const std::string& csv, QWidget* topo, bool tela_final,
                         int largura, int altura, int fonte, std::shared_ptr<const Costuras> costuras)
{
    // Read once, when the button is built: the text and the picker's starting folder come from the
    // same list and do not follow a drive plugged in later.
    const std::vector<std::string> removiveis = drives_removiveis();
    const QString texto = removiveis.empty()
                              ? base::i18n::tq("execucao.salvar_em")
                              : base::i18n::tq("execucao.salvar_em_drive", {{"drive", nome_drive(removiveis.front())}});
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(QStringLiteral("btn_salvar_copia"));
    QFont f = b->font();
    f.setPixelSize(fonte);
    b->setFont(f);
    b->setFixedSize(largura, altura);
    // The first arg call fills %1 and %2 together and the second fills %3; a height of 40 gives a
    // radius of 10px.
    b->setStyleSheet(
        comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%3px;}"
                             "QPushButton:hover{background:%2;}")
            .arg(css(cor::botao), css(cor::botao_hover))
            .arg(altura / 4));
    QPointer<QPushButton> bp(b);
    QPointer<QWidget> tp(topo);
    QPointer<QWidget> jp(app.janela());
    const std::string inicial = pasta_inicial_da_copia(csv, removiveis);
    // Captures copies because the click comes after this function has returned. costuras is
    // dereferenced without a test, so it must not be null.
    QObject::connect(b, &QPushButton::clicked, b, [bp, tp, jp, csv, inicial, tela_final, altura, costuras]() {
        const auto pasta = escolher_e_copiar(tp, jp, csv, inicial, !tela_final, *costuras);
        // After a cancel or a refused copy the button stays as it was and can be pressed again.
        if (!pasta || !bp) return;
        bp->setText(base::i18n::tq("execucao.salvar_em_ok"));
        bp->setEnabled(false);
        // The disabled rule keeps the text colour, which the disabled state could otherwise
        // change.
        bp->setStyleSheet(
            comum::estilo::folha("QPushButton{background:%1;color:@texto_sobre_cor;border:none;border-radius:%2px;}"
                                 "QPushButton:disabled{color:@texto_sobre_cor;}")
                .arg(css(cor::sucesso))
                .arg(altura / 4));
        if (tela_final) {
            const std::string msg = base::i18n::t("comum.dica_excel", {{"pasta", *pasta}});
            if (costuras->info)
                costuras->info(msg);
            else
                comum::utils::dialogo_info(jp, QString::fromStdString(msg));
        }
    });
    return b;
}

}  // namespace veltramond::telas::encerramento
