#pragma once
#include <string>

class QFrame;
class QObject;
class QWidget;

namespace veltramond::telas::comum::i18n {

// What a selector button does.
void _trocar(const std::string& idioma, QObject* app);
// The PT / EN / ES selector in the bottom-right corner of `parent`. A click
// stores the language and calls `recarregar_idioma` on `app` (an invokable
// method of the main window). Lives in the widget library.
QFrame* criar_seletor(QWidget* parent, QObject* app, int font_size = 13);

}  // namespace veltramond::telas::comum::i18n
