#pragma once
// Option menu that keeps a fixed Portuguese word as its value and shows the
// word's translation.

#include <functional>
#include <string>
#include <vector>

#include <QComboBox>
#include <QObject>

#include "base/normalizar.h"

namespace veltramond::telas::comum::utils {

// A text value that several widgets may share and watch (the role of a
// toolkit string variable).
class VarTexto : public QObject {
    Q_OBJECT
public:
    explicit VarTexto(std::string valor = {}, QObject* parent = nullptr) : QObject(parent), valor_(std::move(valor)) {}
    const std::string& get() const { return valor_; }
    // Every write notifies, even of the same value.
    void set(const std::string& valor)
    {
        valor_ = valor;
        emit escrito(valor_);
    }
signals:
    void escrito(const std::string& valor);

private:
    std::string valor_;
};

// Draws the small arrow that option menus show in place of the platform's
// (their style sheet hides it); call after QComboBox::paintEvent.
void pintar_seta_menu(QComboBox* menu);

// Paints an option menu as its style does, with the shown choice shortened
// by an ellipsis (in the middle: a file name keeps its ending) where it is
// wider than the field, then the arrow. A menu's paintEvent in full.
void pintar_menu(QComboBox* menu);

// The width at which every choice of `menu` shows whole: the widest choice
// plus the menu's own padding and arrow, never below `minimo` nor above
// `maximo` (longer choices are then shortened when painted).
int largura_para_opcoes(QComboBox* menu, int minimo, int maximo);

class DropdownI18n : public QComboBox {
    Q_OBJECT
public:
    // `chaves` must not be empty. Without `var_chave` the menu makes its own,
    // holding the first key. `command` gets the key the user picked.
    DropdownI18n(QWidget* parent, std::vector<std::string> chaves, std::string prefixo_t, VarTexto* var_chave = nullptr,
                 std::function<void(const std::string&)> command = {});

    // The chosen option key (the value of var_chave).
    std::string chave() const { return var_chave_->get(); }
    VarTexto* var_chave() const { return var_chave_; }

    // Replaces the options; a current key outside them becomes the first new key.
    void configurar_valores(std::vector<std::string> chaves);

    // The option keys, in the menu's order.
    const std::vector<std::string>& chaves() const { return chaves_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    // A closed menu never takes the wheel: it goes to what holds the menu,
    // so scrolling a page past a menu cannot change its value.
    void wheelEvent(QWheelEvent* e) override;

private:
    std::string _traduzir(const std::string& chave) const;
    std::vector<std::string> _traduzir_todos() const;
    // What the menu does with the shown text of a pick: the first key shown
    // so becomes the value.
    void _ao_mudar(const QString& valor_display);
    void _on_chave_changed();
    void mostrar(const std::string& texto);
    void preencher();

    std::vector<std::string> chaves_;
    std::string prefixo_;
    std::function<void(const std::string&)> cmd_ext_;
    bool updating_ = false;
    VarTexto* var_chave_;
};

}  // namespace veltramond::telas::comum::utils
