// The text gallery's two editors: the text in use (in memory, 25 lines at
// most) and a text file of the folder (saved atomically, never over a file
// that could not be read).
#include <cerrno>
#include <fstream>

#include <QDialog>
#include <QPointer>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "base/io_atomico.h"
#include "telas/galerias/caminhos_utf8.h"
#include "telas/galerias/dialogos.h"
#include "telas/galerias/galeria_instrucoes.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "base/texto_erro.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

using base::i18n::tq;
using comum::estilo::css_rotulo;
using comum::estilo::hex;

namespace {

// Refuses Return at the limit; text that arrives otherwise (pasted by keys
// or menu, dropped) is cut to its first lines 10 ms later.
class LimiteLinhas : public QObject {
public:
    // The filter is a child of the box it watches, so it goes when the box goes and the caller
    // keeps no pointer to it.
    LimiteLinhas(QPlainTextEdit* caixa, int limite) : QObject(caixa), _caixa(caixa), _limite(limite)
    {
        caixa->installEventFilter(this);
        QObject::connect(caixa, &QPlainTextEdit::textChanged, this, [this] {
            // A block is a line ended by Return, not a line wrapped on screen, so one long
            // paragraph counts as one. With a limit of 25, the cut is scheduled from the 26th
            // block on.
            if (_caixa->blockCount() <= _limite) return;
            // The box is replaced only after the change being reported has finished. The lambda
            // holds copies rather than this, and the box is the timer's context, so closing the
            // dialog within the 10 ms cancels the cut.
            QTimer::singleShot(10, _caixa, [c = _caixa, lim = _limite] {
                const std::string t = c->toPlainText().toStdString();
                const std::string cortado = cortar_linhas(t, lim);
                // Equal sizes mean that nothing was cut. Skipping setPlainText then keeps the
                // cursor and the undo history, which it would reset.
                if (cortado.size() != t.size()) c->setPlainText(QString::fromStdString(cortado));
            });
        });
    }

protected:
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        if (obj == _caixa && ev->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(ev);
            // With a limit of 25, Return pressed at 24 lines passes and makes the 25th; at 25
            // lines the key is swallowed, because true stops the event before the box sees it.
            if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && _caixa->blockCount() >= _limite)
                return true;
        }
        return QObject::eventFilter(obj, ev);
    }

private:
    QPlainTextEdit* _caixa;
    int _limite;
};

// Makes the empty modal window that both editors fill. It deletes itself when closed, so the
// callers must allocate nothing outside its child tree and must not use it after close(). Being
// modal through its attribute, it blocks the other windows even though show() returns at once.
QDialog* janela_base(QWidget* pai, const QString& titulo)
{
    auto* dlg = new QDialog(pai);
    dlg->setAttribute(Qt::WA_DeleteOnClose);
    dlg->setWindowTitle(titulo);
    dlg->setWindowModality(Qt::ApplicationModal);
    dlg->setStyleSheet(
        QStringLiteral("QDialog { background:%1; } QPlainTextEdit { background:%2; color:%3; border:none; }")
            .arg(css(cor::fundo_cartao), css(cor::fundo_elevado), css(cor::texto_forte)));
    return dlg;
}

}  // namespace

// Shows the text in use in a box and returns while the dialog is still open. Only Confirm writes
// _texto_atual; Cancel or closing the window leaves it as it was, and no file is touched either
// way.
void GaleriaInstrucoes::_abrir_editor_texto()
{
    QWidget* janela = window();
    auto* dlg = janela_base(janela, tq("editor.editar_texto_instrucao"));
    dlg->setObjectName(QStringLiteral("editor_texto_uso"));
    const QRect tela = janela && janela->screen() ? janela->screen()->geometry() : QRect(0, 0, 1366, 768);
    const QRect jg = janela ? janela->geometry() : tela;
    // The size follows the window's width but the screen's height. For a 1366 wide window on a 768
    // high screen, w is min(700, 1286) = 700 and h is min(500, 568) = 500, placed 333 pixels from
    // the window's left edge and (768 - 500) / 4 = 67 below its top.
    const int w = std::min(700, jg.width() - 80), h = std::min(500, tela.height() - 200);
    dlg->setFixedSize(w, h);
    dlg->move(jg.x() + (jg.width() - w) / 2, jg.y() + (tela.height() - h) / 4);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(16, 14, 16, 14);
    auto* cab = new QLabel(tq("editor.editar_texto_instrucao"), dlg);
    cab->setStyleSheet(css_rotulo(cor::texto, _font_label, true));
    lay->addWidget(cab);
    auto* dica = new QLabel(tq("editor.limite_linhas", {{"n", _LIMITE_LINHAS}}), dlg);
    dica->setStyleSheet(css_rotulo(cor::texto_mudo, _font_ajuda));
    lay->addWidget(dica);
    auto* caixa = new QPlainTextEdit(dlg);
    caixa->setObjectName(QStringLiteral("caixa"));
    caixa->setStyleSheet(QStringLiteral("font-size:%1px;").arg(_font_label));
    caixa->setPlainText(QString::fromStdString(_texto_atual));
    // Attached after the text is set, so filling the box does not trigger the limiter; a longer
    // text would be cut at the first change made to it.
    new LimiteLinhas(caixa, _LIMITE_LINHAS);
    lay->addWidget(caixa, 1);
    auto* linha = new QHBoxLayout;
    auto* cancelar = botao(dlg, tq("comum.cancelar"), cor::botao_claro, cor::botao_claro_hover, cor::texto_sobre_cor,
                           140, 32, 8, _font_ajuda + 1);
    auto* confirmar = botao(dlg, tq("comum.confirmar"), cor::seguir, cor::seguir_escuro, cor::texto_sobre_cor, 140, 32,
                            8, _font_ajuda + 1);
    confirmar->setObjectName(QStringLiteral("btn_confirmar"));
    linha->addWidget(cancelar);
    linha->addStretch();
    linha->addWidget(confirmar);
    lay->addLayout(linha);
    connect(cancelar, &QPushButton::clicked, dlg, &QDialog::close);
    connect(confirmar, &QPushButton::clicked, dlg, [this, dlg, caixa] {
        // Trimmed here so that _texto_atual keeps no outer white space, then the preview is
        // refreshed from the new value.
        _texto_atual = aparar(caixa->toPlainText().toStdString());
        _atualizar_previa();
        dlg->close();
    });
    dlg->show();
    // The dialog is the timer's context, so the call is dropped if it is closed within the 50 ms.
    QTimer::singleShot(50, dlg, [dlg] { dlg->activateWindow(); });
}

// Returns the path both for a file just created and for one that was already there, so typing a
// taken name opens the existing text instead of replacing it. An empty result means either a
// refused name, about which nothing is shown here, or a failed creation, which has already been
// reported.
std::optional<fs::path> GaleriaInstrucoes::_criar_instrucao(const std::string& digitado)
{
    auto nome = nome_simples(digitado);
    if (!nome) return std::nullopt;
    // The size test comes first because size() - 4 would wrap around on a shorter name. The
    // comparison is case-sensitive: "nota" becomes "nota.txt", "nota.txt" stays, and "nota.TXT"
    // becomes "nota.TXT.txt".
    if (nome->size() < 4 || nome->compare(nome->size() - 4, 4, ".txt") != 0) *nome += ".txt";
    // Going through u8string makes the path read the bytes as UTF-8 whatever the platform's narrow
    // encoding is, which keeps accented names intact.
    const fs::path c = _pasta_atual() / fs::path(std::u8string(nome->begin(), nome->end()));
    std::error_code ec;
    // symlink_status does not follow links, so a link whose target is gone counts as present and
    // no file is created through it.
    if (fs::symlink_status(c, ec).type() == fs::file_type::not_found) {
        std::error_code ec2;
        // The error is not examined here: if the folder could not be made, opening the file below
        // fails and reports it.
        fs::create_directories(_pasta_atual(), ec2);
        std::ofstream f(c, std::ios::binary | std::ios::app);  // never truncates
        if (!f) {
            // errno is read first, before the translation and logging calls can overwrite it.
            const std::error_code falha(errno, std::generic_category());
            comum::utils::dialogo_erro(
                this,
                tq("galerias.falha_salvar",
                   {{"nome", *nome}, {"erro", base::texto_do_erro(falha, log_gal(), "texto nao criado: " + u8(c))}}));
            return std::nullopt;
        }
    }
    return c;
}

void GaleriaInstrucoes::_nova_instrucao()
{
    if (_somente_leitura_pasta()) return;
    const auto r = pedir_nome(this, tq("editor.nova_instrucao"), tq("editor.nova_instrucao_msg"));
    if (!r) return;
    const auto c = _criar_instrucao(*r);
    if (!c) {
        // _criar_instrucao reports its own write failures, so only a refused name is reported
        // here. A blank name is treated like a cancel and passes in silence.
        if (!aparar(*r).empty() && !nome_simples(*r)) comum::utils::dialogo_erro(this, tq("galerias.nome_invalido"));
        return;
    }
    // _editar returns with its dialog still open. The file is already on disk by then, so the list
    // shows it even if the editing is cancelled.
    _editar(*c);
    _atualizar_lista();
}

bool GaleriaInstrucoes::_salvar_edicao(const fs::path& caminho, const QString& texto)
{
    // Newlines at the end are dropped before writing: "a\n\n" is stored as "a", and a text of
    // newlines alone as an empty file. Spaces and leading newlines stay.
    std::string t = texto.toStdString();
    while (!t.empty() && t.back() == '\n') t.pop_back();
    try {
        // A failed write arrives as an exception and becomes a log entry, an error box and false,
        // which lets the caller keep the typed text on screen.
        base::io_atomico::escrever_atomico(caminho, t);
    } catch (const std::exception& e) {
        const std::string texto = base::texto_do_erro(e, log_gal(), "texto nao salvo: " + u8(caminho));
        comum::utils::dialogo_erro(this,
                                   tq("galerias.falha_salvar", {{"nome", u8(caminho.filename())}, {"erro", texto}}));
        return false;
    }
    _atualizar_lista();
    return true;
}

// Reads the file before building any window, then returns with the dialog open; the saving happens
// later, from the button.
void GaleriaInstrucoes::_editar(const fs::path& caminho)
{
    const auto lido = ler_arquivo(caminho);
    if (!lido.ok) {
        // Saving over a file that was never read would destroy its content.
        comum::utils::dialogo_erro(this, tq("galerias.texto_ilegivel",
                                            {{"nome", u8(caminho.filename())},
                                             {"motivo", base::i18n::t("galerias.leitura_" + lido.erro)}}));
        return;
    }
    auto* dlg = janela_base(this, tq("galerias.editar_prefixo") + QString::fromStdString(u8(caminho.filename())));
    dlg->setObjectName(QStringLiteral("editor_arquivo"));
    const QRect tela = screen() ? screen()->geometry() : QRect(0, 0, 1366, 768);
    const int w = std::min(800, tela.width() - 100), h = std::min(560, tela.height() - 100);
    dlg->resize(w, h);
    dlg->move(tela.x() + (tela.width() - w) / 2, tela.y() + (tela.height() - h) / 2);
    auto* lay = new QVBoxLayout(dlg);
    lay->setContentsMargins(20, 16, 20, 16);
    auto* cab = new QLabel(QString::fromStdString(u8(caminho.filename())), dlg);
    // A label would otherwise detect rich text by itself, and a file name containing tags would be
    // formatted instead of shown literally.
    cab->setTextFormat(Qt::PlainText);
    cab->setAlignment(Qt::AlignCenter);
    cab->setStyleSheet(css_rotulo(cor::texto, std::max(14, _font_label + 2), true));
    lay->addWidget(cab);
    auto* caixa = new QPlainTextEdit(dlg);
    caixa->setObjectName(QStringLiteral("caixa"));
    caixa->setStyleSheet(QStringLiteral("font-size:%1px;").arg(_font_label));
    caixa->setPlainText(QString::fromStdString(lido.texto));
    lay->addWidget(caixa, 1);
    auto* linha = new QHBoxLayout;
    // An eighth of the height, but at least 100: a height of 768 gives 96 and so 100, while 1080
    // gives 135.
    const int bw = std::max(100, _sh / 8);
    auto* cancelar = botao(dlg, tq("comum.cancelar"), cor::botao, cor::botao_hover, cor::texto_sobre_cor, bw, _btn_h,
                           _btn_h / 4, _font_ajuda + 1);
    auto* salvar = botao(dlg, tq("comum.salvar"), cor::seguir, cor::seguir_escuro, cor::texto_sobre_cor, bw, _btn_h,
                         _btn_h / 4, _font_ajuda + 1);
    salvar->setObjectName(QStringLiteral("btn_salvar"));
    linha->addStretch();
    linha->addWidget(cancelar);
    linha->addSpacing(12);
    linha->addWidget(salvar);
    linha->addStretch();
    lay->addLayout(linha);
    connect(cancelar, &QPushButton::clicked, dlg, &QDialog::close);
    // The path is captured by copy because the caller's reference may be gone when the button is
    // pressed. The dialog closes only after a successful save, so a failure leaves the text there
    // for another try.
    connect(salvar, &QPushButton::clicked, dlg, [this, dlg, caixa, caminho] {
        if (_salvar_edicao(caminho, caixa->toPlainText())) dlg->close();
    });
    dlg->show();
    dlg->raise();
    caixa->setFocus();
}

}  // namespace veltramond::telas::galerias
