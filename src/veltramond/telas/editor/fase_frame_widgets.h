#pragma once
// The small widgets the phase form is made of, in the editor's dark look:
// entries, option menus bound to a text variable, check boxes, separators
// and buttons.

#include <functional>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "telas/comum/estilo.h"
#include "telas/comum/widgets_dropdown.h"

namespace veltramond::telas::editor {

using comum::utils::VarTexto;

// One-line entry of a fixed width.
QLineEdit* criar_entrada(QWidget* pai, int largura, int tam_fonte, const QString& placeholder = {});

// Option menu over plain values (shown as they are), bound to a text
// variable. A pick sets the variable and then calls the command with the
// value; a value set into the variable from outside only changes what the
// menu shows. A value outside the options is shown as it is.
class MenuOpcoes : public QComboBox {
    Q_OBJECT
public:
    MenuOpcoes(QWidget* pai, std::vector<std::string> valores, VarTexto* var, int largura, int tam_fonte,
               std::function<void(const std::string&)> command = {});

    void configurar_valores(std::vector<std::string> valores);
    const std::vector<std::string>& valores() const { return valores_; }
    VarTexto* var() const { return var_; }
    std::string get() const { return var_->get(); }
    // What a pick of option `i` does (also used by tests).
    void escolher(int i);
    // The font of the popup list (the menu's own until set).
    void definir_fonte_lista(const QFont& f) { fonte_lista_ = f; }
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void mostrar();

    std::vector<std::string> valores_;
    VarTexto* var_;
    std::function<void(const std::string&)> command_;
    QFont fonte_lista_;
    bool lista_pronta_ = false;
};

// The option menu over translated keys, in the same look, its popup list
// made as MenuOpcoes makes it.
class MenuI18n : public comum::utils::DropdownI18n {
    Q_OBJECT
public:
    using comum::utils::DropdownI18n::DropdownI18n;
    void definir_fonte_lista(const QFont& f) { fonte_lista_ = f; }
    void showPopup() override;

private:
    QFont fonte_lista_ = font();
    bool lista_pronta_ = false;
};

// Dark look of an option menu's popup list.
void estilizar_lista(QComboBox* menu);

// A popup list's style sheet and font polish its window and view again: a
// phase form has several menus and most are never opened, so the list gets
// them the first time it opens, not when the menu is made. Keys that change
// the choice without opening it need neither.
void preparar_lista(QComboBox* menu, const QFont& fonte);

// A wheel turn over the menu scrolls what is around it instead of changing the choice.
void sem_roda(QWidget* menu);

// Check box with a text in the editor's look.
QCheckBox* criar_caixa(QWidget* pai, const QString& texto, int tam_fonte, int altura = 22);

// The gold rule between sections: max(2, sh div 500) pixels high.
QFrame* criar_separador(QWidget* pai, int sh);

// A rounded button with a fill, hover fill and text colour.
QPushButton* criar_botao(QWidget* pai, const QString& texto, int tam_fonte, const char* cor, const char* hover,
                         int raio, const char* cor_texto = comum::estilo::cor::campo_texto);

// A plain frame without background (the toolkit's transparent frame).
QWidget* criar_transparente(QWidget* pai);

}  // namespace veltramond::telas::editor
