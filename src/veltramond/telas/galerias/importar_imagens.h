#pragma once
// Picture import from outside: the choice between files and a folder, the
// native choosers, the summary at the end, and the Experiments screen's own
// import into the root of the pool.

#include <QString>
#include <QStringList>

class QWidget;

namespace veltramond::telas::galerias {

struct ResumoImportacao;

enum class OrigemImportacao { nenhuma, arquivos, pasta };

// The small chooser (files, folder, Cancel), sized from the screen height.
OrigemImportacao escolher_origem_importacao(QWidget* pai, int sh);
// Native choosers; empty when cancelled.
QStringList escolher_arquivos_imagens(QWidget* pai);
QString escolher_pasta_imagens(QWidget* pai);
// How many were imported, how many failed and why; an error box when none
// could be imported.
void mostrar_resumo_importacao(QWidget* pai, const ResumoImportacao& r);

// The Experiments screen's options-menu entry: asks for files or a folder
// and converts the pictures into the root of the pool on a worker, with
// progress, Cancel and a summary. Returns at once.
void _importar_imagens(QWidget* tela, int sh);

}  // namespace veltramond::telas::galerias
