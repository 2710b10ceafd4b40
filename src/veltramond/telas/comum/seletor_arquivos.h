#pragma once
// The program's own file and folder choosers: the toolkit's dialog, not the
// desktop's, so that its labels and buttons speak the program's language
// (the toolkit's translation is installed with the language) and the
// columns it lists (kind, size, date) are written as that language writes
// them. Each opens in the folder given, else in the last folder chosen in
// one of them during this run, else in the results folder, else in the home
// folder: never in the program's own folder, which is read-only once
// installed.

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace veltramond::telas::comum::seletor_arquivos {

// The folder a chooser opens in when `sugerida` is empty or no folder.
QString pasta_inicial(const QString& sugerida = {});

// Sets `d` up as above (before it is shown).
void preparar(QFileDialog& d);

// As QFileDialog's own static functions, "" / {} when cancelled. `inicio`
// may be a folder or (to save) a suggested file path or name.
QString pasta(QWidget* pai, const QString& titulo, const QString& inicio = {});
QString abrir_arquivo(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio = {});
QStringList abrir_arquivos(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio = {});
QString salvar_arquivo(QWidget* pai, const QString& titulo, const QString& filtros, const QString& inicio = {});

// Tests: forgets the last folder chosen.
void _esquecer_ultima_pasta();

}  // namespace veltramond::telas::comum::seletor_arquivos
