/*
 * Imports a batch of pictures away from the interface thread and words the result.
 * importar_com_progresso owns the dialog and starts the worker, which runs importar_lote over the
 * sources one by one; the summary it fills comes back to the caller's function, and texto_resumo
 * turns it into text. The two sides share one atomic cancel flag, set by the dialog and read by
 * the batch. imagens_da_pasta supplies the sources when a whole folder is chosen.
 */
#include "telas/galerias/importacao.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QPointer>
#include <QProgressDialog>

#include "telas/comum/em_fundo.h"
#include "telas/galerias/modulo.h"
#include "telas/galerias/caminhos_utf8.h"
#include "importacao/conversao.h"
#include "telas/galerias/nucleo.h"
#include "base/i18n.h"
#include "telas/comum/estilo.h"
#include "base/texto_erro.h"

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::galerias {

std::vector<std::filesystem::path> imagens_da_pasta(const std::filesystem::path& pasta)
{
    std::vector<std::string> nomes;
    std::error_code ec;
    // The error_code forms do not throw: a folder that cannot be opened gives an empty list, and
    // an error midway ends the walk with the names found so far.
    for (std::filesystem::directory_iterator it(pasta, ec), fim; !ec && it != fim; it.increment(ec))
        if (eh_imagem(it->path())) nomes.push_back(u8(it->path().filename()));
    std::sort(nomes.begin(), nomes.end());  // UTF-8 byte order is code-point order
    std::vector<std::filesystem::path> r;
    for (const auto& n : nomes) r.push_back(pasta / std::filesystem::path(std::u8string(n.begin(), n.end())));
    return r;
}

ResumoImportacao importar_lote(const std::vector<std::filesystem::path>& origens, const std::filesystem::path& destino,
                               int tw, int th, const std::function<void(int)>& progresso,
                               const std::atomic<bool>& cancelar)
{
    ResumoImportacao r;
    r.total = static_cast<int>(origens.size());
    std::error_code ec;
    // A folder that already exists is not an error. When it cannot be made, the batch stops before
    // the first picture, with total set and importadas still 0.
    std::filesystem::create_directories(destino, ec);
    if (ec) {
        r.erro_destino = base::texto_do_erro(ec, log_gal(), "importacao sem destino: " + u8(destino));
        return r;
    }
    int feitos = 0;
    for (const auto& origem : origens) {
        // The picture being converted is always finished first. If Cancel comes during the fourth
        // of ten, four are done and cancelada is set; if it comes during the last one, the loop
        // simply ends and cancelada stays false.
        if (cancelar.load()) {
            r.cancelada = true;
            break;
        }
        const auto c = importacao::converter_imagem(origem, destino, tw, th);
        if (c.ok) {
            ++r.importadas;
            r.escritas.push_back(c.destino);
        } else {
            // One bad picture does not stop the batch; it is recorded for the summary and logged
            // with its full path.
            r.falhas.push_back({u8(origem.filename()), c.motivo, c.detalhe});
            _log_gal("importacao falhou: " + u8(origem) + " (" + c.motivo + ") " + c.detalhe);
        }
        // Failed pictures count as done too, so an uncancelled batch brings the bar to its
        // maximum.
        if (progresso) progresso(++feitos);
    }
    return r;
}

void importar_com_progresso(QWidget* pai, std::vector<std::filesystem::path> origens, std::filesystem::path destino,
                            int tw, int th, std::function<void(const ResumoImportacao&)> fim)
{
    auto* dlg = new QProgressDialog(base::i18n::tq("galerias.importando"), base::i18n::tq("comum.cancelar"), 0,
                                    static_cast<int>(origens.size()), pai);
    dlg->setWindowTitle(base::i18n::tq("editor.importar_fig_titulo"));
    dlg->setObjectName(QStringLiteral("progresso_importacao"));
    // The program's dark look, as its other dialogs have.
    dlg->setStyleSheet(
        folha("QProgressDialog#progresso_importacao{background:@progresso;}"
              "QLabel{color:@progresso_texto;background:transparent;}"
              "QProgressBar{background:@progresso_trilho;border:1px solid @progresso_borda;border-radius:4px;"
              "color:@progresso_texto;text-align:center;}"
              "QProgressBar::chunk{background:@seguir;border-radius:3px;}"
              "QPushButton{background:@progresso_borda;color:@campo_texto;border:none;border-radius:6px;"
              "padding:6px 18px;}"
              "QPushButton:hover{background:@progresso_trilho;}"));
    dlg->setWindowModality(Qt::WindowModal);
    // Shows the dialog at once instead of after Qt's default wait.
    dlg->setMinimumDuration(0);
    // With these left on, the dialog would reset and hide itself on reaching the maximum, before
    // the worker has handed back its summary.
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    dlg->setValue(0);
    // The dialog's handler and the worker each hold a share of the flag, so it stays valid
    // whichever of them ends first.
    auto cancelar = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(dlg, &QProgressDialog::canceled, dlg, [cancelar, dlg] {
        cancelar->store(true);
        dlg->setLabelText(base::i18n::tq("galerias.cancelando"));
    });
    QPointer<QProgressDialog> p_dlg(dlg);
    QPointer<QWidget> p_pai(pai);
    // The dialog is the target: it goes only with `pai`, or here once the
    // import has ended.
    comum::em_fundo(
        dlg, "importar",
        [origens = std::move(origens), destino = std::move(destino), tw, th, cancelar, p_dlg] {
            // Runs on the worker, where widgets must not be touched, so the new value is handed
            // over to the dialog's side instead of being set here.
            auto progresso = [p_dlg](int n) { comum::entregar(p_dlg, [p_dlg, n] { p_dlg->setValue(n); }); };
            return std::make_shared<ResumoImportacao>(importar_lote(origens, destino, tw, th, progresso, *cancelar));
        },
        [p_dlg, p_pai, fim = std::move(fim)](const std::shared_ptr<ResumoImportacao>& resumo) {
            p_dlg->deleteLater();
            if (p_pai && fim) fim(*resumo);
        },
        [p_dlg] { p_dlg->deleteLater(); });
}

QString texto_resumo(const ResumoImportacao& r)
{
    using base::i18n::tq;
    // Without a destination no picture was tried, so the counts would say nothing and the error
    // stands alone.
    if (!r.erro_destino.empty()) return tq("galerias.importacao_sem_destino", {{"erro", r.erro_destino}});
    QString msg = tq("galerias.importacao_resumo", {{"n", r.importadas}, {"total", r.total}});
    if (r.cancelada) msg += QStringLiteral("\n") + tq("galerias.importacao_cancelada");
    if (!r.falhas.empty()) {
        msg += QStringLiteral("\n\n") +
               tq(r.falhas.size() == 1 ? "galerias.importacao_falhas_singular" : "galerias.importacao_falhas",
                  {{"n", static_cast<int>(r.falhas.size())}});
        // At most 12 failures are named, to keep the box readable: 15 failures give 12 lines and
        // then a line for the other 3, while exactly 12 give no extra line.
        const std::size_t mostrar = std::min<std::size_t>(r.falhas.size(), 12);
        for (std::size_t i = 0; i < mostrar; ++i) {
            const auto& f = r.falhas[i];
            msg += QStringLiteral("\n\u2022 ") + QString::fromStdString(f.nome) + QStringLiteral(" \u2014 ") +
                   tq("galerias.motivo_" + f.motivo);
        }
        if (r.falhas.size() > mostrar)
            msg += QStringLiteral("\n") +
                   tq("galerias.importacao_mais", {{"n", static_cast<int>(r.falhas.size() - mostrar)}});
    }
    return msg;
}

}  // namespace veltramond::telas::galerias
