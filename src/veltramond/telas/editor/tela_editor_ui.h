#pragma once
// Small builders shared by the editor screen's files: colours, fonts,
// buttons, spacing wrappers, inline help and clearing a tab.

#include <functional>
#include <string>
#include <string_view>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include "telas/comum/estilo.h"
#include "telas/comum/utils.h"

namespace veltramond::telas::editor::ui {

using comum::estilo::css;
using comum::estilo::fonte;

// A rounded push button with fill, hover and text colours.
QPushButton* botao(QWidget* pai, const QString& texto, int tam, bool negrito, std::string_view cor,
                   std::string_view hover, int raio, std::string_view cor_texto = comum::estilo::cor::texto_sobre_cor);

// A frame with a fill colour and corner radius (by object name, so children keep theirs).
// The style follows the name: a frame that needs its own name gets it here,
// since renaming it afterwards would drop its fill and border.
QFrame* quadro(QWidget* pai, std::string_view cor, int raio = 0, std::string_view borda = {}, int largura_borda = 0,
               const QString& nome = {});

// Adds `w` to a vertical layout with paddings left/right and above/below.
void empacotar(QBoxLayout* lay, QWidget* w, int esq, int dir, int cima, int baixo, int stretch = 0,
               Qt::Alignment alin = {});

// The same padded box, added to `lay` empty, for a widget built straight in
// it and then given to por_na_caixa: a widget with a style sheet of its own
// that empacotar moves into its box is polished again there, with every
// child, which for a whole gallery costs as much as building it.
QWidget* caixa_empacotada(QBoxLayout* lay, int esq, int dir, int cima, int baixo, int stretch = 0);
void por_na_caixa(QWidget* caixa, QWidget* w);

// Style of the marks of check boxes and radio buttons: a bordered square or
// circle, filled navy when on. With `seletor` ("QCheckBox#nome"), only the
// check boxes it names.
QString estilo_marcas(const QString& seletor = {});

// The " ? " help button of a field label. With an object name it takes no
// sheet of its own: an ancestor's estilo_botao_ajuda(<its selector>) styles it.
QPushButton* botao_ajuda(QWidget* pai, int tam, const QString& nome = {});
QString estilo_botao_ajuda(const QString& seletor);

// Hides and schedules for deletion every child widget of `w` (a widget may
// be the one whose signal is running, so nothing is deleted at once).
void limpar(QWidget* w);
void descartar(QWidget* w);

// The vertical layout of a scrolling frame's content.
QVBoxLayout* coluna(QWidget* conteudo);

}  // namespace veltramond::telas::editor::ui
