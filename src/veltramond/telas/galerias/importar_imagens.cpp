/*
 * Takes the user from the choice of a source to the final message of a picture import.
 * _importar_imagens drives the sequence: a small dialog asks for files or a folder, a native
 * chooser supplies the paths, and the list goes to importar_com_progresso, which converts in the
 * background. The choosers block until answered, but the conversion does not, so the result
 * arrives later through a callback that calls mostrar_resumo_importacao. Giving up at any of the
 * choices ends the sequence without a message.
 */
#include "telas/galerias/importar_imagens.h"

#include <QDialog>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "telas/galerias/modulo.h"
#include "telas/galerias/dialogos.h"
#include "telas/galerias/galeria_estimulos.h"
#include "telas/galerias/importacao.h"
#include "telas/galerias/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"
#include "telas/comum/seletor_arquivos.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::galerias {

using base::i18n::tq;
using comum::estilo::css_rotulo;
using comum::estilo::hex;

// Blocks in exec() until a choice is made. The answer starts as nenhuma and only the two source
// buttons change it, so Cancel, Escape and closing the window all return nenhuma.
OrigemImportacao escolher_origem_importacao(QWidget* pai, int sh)
{
    QScreen* tela = pai && pai->screen() ? pai->screen() : nullptr;
    const QSize s = tela ? tela->size() : QSize(1920, 1080);
    const int sw = s.width();
    // A height of zero or less asks for the screen's own height; a positive one only scales the
    // dialog, its fonts and its buttons.
    if (sh <= 0) sh = s.height();
    // On a 1920 by 1080 screen with sh 1080 this gives 480 by 270. On small screens the minimums
    // keep the texts and the three buttons from being squeezed.
    const int w = std::max(420, sw / 4), h = std::max(240, sh / 4);
    QDialog dlg(pai ? pai->window() : nullptr);
    dlg.setObjectName(QStringLiteral("dlg_origem_importacao"));
    dlg.setWindowTitle(tq("editor.importar_fig_titulo"));
    dlg.setFixedSize(w, h);
    dlg.move((sw - w) / 2, (s.height() - h) / 2);
    dlg.setStyleSheet(QStringLiteral("QDialog { background:%1; }").arg(css(cor::fundo_cartao)));
    auto* lay = new QVBoxLayout(&dlg);
    lay->setContentsMargins(32, 20, 32, 20);
    lay->setSpacing(0);
    auto* titulo = new QLabel(tq("editor.importar_fig_titulo"), &dlg);
    titulo->setStyleSheet(css_rotulo(cor::texto, std::max(14, sh / 58), true));
    titulo->setAlignment(Qt::AlignCenter);
    lay->addWidget(titulo);
    lay->addSpacing(6);
    auto* dica = new QLabel(tq("editor.importar_fig_conversao"), &dlg);
    dica->setWordWrap(true);
    dica->setAlignment(Qt::AlignCenter);
    dica->setStyleSheet(css_rotulo(cor::texto_mudo, std::max(11, sh / 78)));
    lay->addWidget(dica);
    lay->addSpacing(18);
    // For sh 1080 the buttons are 216 by 45 with a corner radius of 45 / 4 = 11.
    const int bw = std::max(180, sh / 5), bh = std::max(36, sh / 24);
    OrigemImportacao r = OrigemImportacao::nenhuma;
    auto* b_arq = botao(&dlg, QStringLiteral("\U0001F4C4  ") + tq("comum.selecionar_arquivos_btn"), cor::acao,
                        cor::acao_escura, cor::texto_sobre_cor, bw, bh, bh / 4, std::max(13, sh / 65));
    auto* b_pasta = botao(&dlg, QStringLiteral("\U0001F4C1  ") + tq("comum.selecionar_pasta_btn"), cor::acao,
                          cor::acao_escura, cor::texto_sobre_cor, bw, bh, bh / 4, std::max(13, sh / 65));
    auto* b_canc = botao(&dlg, tq("comum.cancelar"), cor::botao, cor::botao_hover, cor::texto_sobre_cor, bw, bh, bh / 4,
                         std::max(12, sh / 72));
    b_arq->setObjectName(QStringLiteral("btn_arquivos"));
    b_pasta->setObjectName(QStringLiteral("btn_pasta"));
    b_canc->setObjectName(QStringLiteral("btn_cancelar"));
    for (auto* b : {b_arq, b_pasta, b_canc}) {
        lay->addWidget(b, 0, Qt::AlignHCenter);
        lay->addSpacing(8);
    }
    // Capturing the locals by reference is sound because exec() below keeps this function's frame
    // alive for as long as the buttons can be clicked.
    QObject::connect(b_arq, &QPushButton::clicked, &dlg, [&] {
        r = OrigemImportacao::arquivos;
        dlg.accept();
    });
    QObject::connect(b_pasta, &QPushButton::clicked, &dlg, [&] {
        r = OrigemImportacao::pasta;
        dlg.accept();
    });
    QObject::connect(b_canc, &QPushButton::clicked, &dlg, &QDialog::reject);
    // Must be set before exec(), which does not return until the dialog ends; its event loop is
    // what fires the timer. The dialog as context cancels the call if the answer comes sooner.
    QTimer::singleShot(250, &dlg, [&dlg] {
        dlg.raise();
        dlg.activateWindow();
    });
    dlg.exec();
    return r;
}

QStringList escolher_arquivos_imagens(QWidget* pai)
{
    // Two semicolons separate the entries of a Qt filter. Through the second entry a file of any
    // kind can be picked, and it goes to the converter without the extension test that a folder's
    // entries pass.
    const QString filtros = tq("galerias.filtro_imagens") +
                            QStringLiteral(" (*.png *.jpg *.jpeg *.bmp *.gif *.webp);;") + tq("galerias.filtro_todos") +
                            QStringLiteral(" (*)");
    return comum::seletor_arquivos::abrir_arquivos(pai, tq("editor.importar_fig_titulo"), filtros);
}

QString escolher_pasta_imagens(QWidget* pai)
{
    return comum::seletor_arquivos::pasta(pai, tq("comum.selecionar_pasta_imagens"));
}

void mostrar_resumo_importacao(QWidget* pai, const ResumoImportacao& r)
{
    const QString msg = texto_resumo(r);
    // The error box needs both no imported picture and a recorded cause. A batch cancelled before
    // its first picture has no failure, so it gets the plain box, as does a partly failed one.
    if (r.importadas == 0 && (!r.falhas.empty() || !r.erro_destino.empty()))
        comum::utils::dialogo_erro(pai, msg);
    else
        comum::utils::dialogo_info(pai, msg + QStringLiteral("\n\n") + tq("experimentos.disponiveis_galeria"));
}

// The first half runs on the interface thread and waits for the user; once the paths are known,
// the work is handed over and the function returns.
void _importar_imagens(QWidget* tela, int sh)
{
    const auto origem = escolher_origem_importacao(tela, sh);
    std::vector<std::filesystem::path> arquivos;
    if (origem == OrigemImportacao::arquivos) {
        for (const auto& q : escolher_arquivos_imagens(tela)) {
            // Passes through UTF-8 and u8string so that accented names reach the path unchanged on
            // every platform.
            const std::string s = q.toStdString();
            arquivos.emplace_back(std::u8string(s.begin(), s.end()));
        }
    } else if (origem == OrigemImportacao::pasta) {
        const std::string s = escolher_pasta_imagens(tela).toStdString();
        // A cancelled folder chooser gives an empty string, which must not become a path to list.
        if (!s.empty()) arquivos = imagens_da_pasta(std::filesystem::path(std::u8string(s.begin(), s.end())));
    }
    // Covers a cancel at either step and also a folder without pictures, so no progress dialog
    // opens for nothing.
    if (arquivos.empty()) return;
    importar_com_progresso(tela, std::move(arquivos), PASTA_FIGURAS(), GaleriaEstimulos::_IMPORT_TARGET_W,
                           GaleriaEstimulos::_IMPORT_TARGET_H,
                           [tela](const ResumoImportacao& r) { mostrar_resumo_importacao(tela, r); });
}

}  // namespace veltramond::telas::galerias
