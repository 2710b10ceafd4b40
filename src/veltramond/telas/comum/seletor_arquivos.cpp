#include "telas/comum/seletor_arquivos.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include "base/config_store.h"
#include "base/i18n.h"

namespace veltramond::telas::comum::seletor_arquivos {

namespace {

QString g_ultima;  // interface thread only

// The file system model writes its kind column from the toolkit's own
// English names and its size and date columns in the system's locale: each
// is written again in the program's language.
class ColunasNoIdioma : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& indice, int papel) const override
    {
        const auto* fs = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (papel != Qt::DisplayRole || fs == nullptr || indice.column() < 1 || indice.column() > 3)
            return QIdentityProxyModel::data(indice, papel);
        const QModelIndex origem = mapToSource(indice);
        const QFileInfo info = fs->fileInfo(origem);
        const QLocale local;
        switch (indice.column()) {
        case 1: return info.isDir() ? QString() : local.formattedDataSize(info.size());
        case 2:
            if (info.isDir()) return base::i18n::tq("comum.arquivo_tipo_pasta");
            if (info.suffix().isEmpty()) return base::i18n::tq("comum.arquivo_tipo_arquivo");
            return base::i18n::tq("comum.arquivo_tipo_extensao", {{"extensao", info.suffix().toStdString()}});
        default: return local.toString(fs->lastModified(origem), QLocale::ShortFormat);
        }
    }
};

bool e_pasta(const QString& p) { return !p.isEmpty() && QFileInfo(p).isDir(); }

// Where `inicio` (a folder, a file path or a bare name) points the chooser.
QString diretorio_de(const QString& inicio)
{
    if (inicio.isEmpty()) return pasta_inicial();
    if (e_pasta(inicio)) return inicio;
    const QFileInfo f(inicio);
    const QString pai = f.path();
    if (f.isAbsolute() && e_pasta(pai)) return inicio;  // a suggested file in an existing folder
    return QDir(pasta_inicial()).filePath(f.fileName());
}

// `inicio`: a folder, or a file to suggest in its folder.
QStringList executar(QFileDialog& d, const QString& inicio)
{
    preparar(d);
    // Told after the dialog has left the desktop's: the toolkit's own builds
    // its widgets then and would open where the process runs.
    const QFileInfo i(inicio);
    if (i.isDir()) {
        d.setDirectory(inicio);
    } else {
        d.setDirectory(i.absolutePath());
        d.selectFile(i.fileName());
    }
    if (d.exec() != QDialog::Accepted) return {};
    const QStringList r = d.selectedFiles();
    if (!r.isEmpty()) {
        const QFileInfo f(r.front());
        g_ultima = d.fileMode() == QFileDialog::Directory ? f.absoluteFilePath() : f.absolutePath();
    }
    return r;
}

}  // namespace

QString pasta_inicial(const QString& sugerida)
{
    if (e_pasta(sugerida)) return sugerida;
    if (e_pasta(g_ultima)) return g_ultima;
    const auto csv = base::config_store::obter("pasta_csv");
    if (csv.is_string()) {
        const QString p = QString::fromStdString(csv.get<std::string>());
        if (e_pasta(p)) return p;
    }
    return QDir::homePath();
}

void preparar(QFileDialog& d)
{
    // The desktop's dialog would speak the desktop's language.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new ColunasNoIdioma(&d));
    d.resize(880, 540);
}

QString pasta(QWidget* pai, const QString& titulo, const QString& inicio)
{
    QFileDialog d(pai, titulo);
    d.setFileMode(QFileDialog::Directory);
    d.setOption(QFileDialog::ShowDirsOnly);
    const QStringList r = executar(d, pasta_inicial(inicio));
    return r.isEmpty() ? QString() : r.front();
}

QString abrir_arquivo(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio)
{
    QFileDialog d(pai, titulo, QString(), filtros);
    d.setFileMode(QFileDialog::ExistingFile);
    const QStringList r = executar(d, diretorio_de(inicio));
    return r.isEmpty() ? QString() : r.front();
}

QStringList abrir_arquivos(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio)
{
    QFileDialog d(pai, titulo, QString(), filtros);
    d.setFileMode(QFileDialog::ExistingFiles);
    return executar(d, diretorio_de(inicio));
}

QString salvar_arquivo(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio)
{
    QFileDialog d(pai, titulo, QString(), filtros);
    d.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList r = executar(d, diretorio_de(inicio));
    return r.isEmpty() ? QString() : r.front();
}

void _esquecer_ultima_pasta() { g_ultima.clear(); }

}  // namespace veltramond::telas::comum::seletor_arquivos
