#include "janela/dialogo_arquivos.h"

#include "janela/idiomas.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

namespace analisador::janela {

namespace {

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
            if (info.isDir()) return t("analisador_janela.arquivo_tipo_pasta");
            if (info.suffix().isEmpty()) return t("analisador_janela.arquivo_tipo_arquivo");
            return t("analisador_janela.arquivo_tipo_extensao", {{"extensao", info.suffix()}});
        default: return local.toString(fs->lastModified(origem), QLocale::ShortFormat);
        }
    }
};

}  // namespace

void preparar_dialogo_de_arquivos(QFileDialog& d)
{
    // The desktop's dialog would speak the desktop's language.
    d.setOption(QFileDialog::DontUseNativeDialog);
    d.setProxyModel(new ColunasNoIdioma(&d));
    // Room for the names and the dates whole.
    d.resize(880, 540);
}

}  // namespace analisador::janela
