/*
 * Ties a menu of translated words to a text variable that holds the untranslated key. A pick
 * travels from the shown text back to its key, into the variable and then to the callback; a write
 * made elsewhere arrives through the variable's signal and only moves the shown choice. The
 * updating_ flag keeps the menu from reacting to its own writes. The free functions paint and
 * measure a combo box.
 */
#include "telas/comum/widgets_dropdown.h"

#include <algorithm>

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QWheelEvent>

#include "base/i18n.h"
#include "telas/comum/estilo.h"

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::comum::utils {

DropdownI18n::DropdownI18n(QWidget* parent, std::vector<std::string> chaves, std::string prefixo_t, VarTexto* var_chave,
                           std::function<void(const std::string&)> command)
    : QComboBox(parent), chaves_(std::move(chaves)), prefixo_(std::move(prefixo_t)), cmd_ext_(std::move(command))
{
    // With no keys, one empty key stands in, so the front() calls below find an element.
    if (chaves_.empty()) chaves_.push_back(std::string());
    // The dark theme's option menu; a caller's own style sheet replaces it.
    setStyleSheet(folha(
        "QComboBox { background: @controle; color: @campo_texto; border: none; border-radius: 6px; padding: 2px 10px; }"
        "QComboBox:hover { background: @controle_escuro; }"
        "QComboBox::drop-down { border: none; width: 28px; border-top-right-radius: 6px; border-bottom-right-radius: "
        "6px; background: @controle_escuro; }"
        "QComboBox::down-arrow { image: none; width: 0px; }"
        "QComboBox QAbstractItemView { background: @campo_desligado; color: @campo_texto; selection-background-color: "
        "@controle; }"));
    // The menu owns a variable it makes itself; one passed in is only pointed to, so it must
    // outlive the menu.
    var_chave_ = var_chave ? var_chave : new VarTexto(chaves_.front(), this);
    // A shared variable may hold a value outside the keys: the menu then shows the first option,
    // but the variable keeps its value.
    const bool conhecida = std::find(chaves_.begin(), chaves_.end(), var_chave_->get()) != chaves_.end();
    const std::string inicial = conhecida ? var_chave_->get() : chaves_.front();
    preencher();
    mostrar(_traduzir(inicial));
    // activated comes from user picks and not from setCurrentIndex, so the callback does not run
    // when code changes the value.
    connect(this, &QComboBox::activated, this, [this](int i) { _ao_mudar(itemText(i)); });
    connect(var_chave_, &VarTexto::escrito, this, [this] { _on_chave_changed(); });
}

std::string DropdownI18n::_traduzir(const std::string& chave) const
{
    return base::i18n::t(prefixo_ + base::utils::_normalizar_chave(chave));
}

std::vector<std::string> DropdownI18n::_traduzir_todos() const
{
    std::vector<std::string> r;
    for (const auto& c : chaves_) r.push_back(_traduzir(c));
    return r;
}

void DropdownI18n::preencher()
{
    const QSignalBlocker bloqueio(this);
    clear();
    for (const auto& texto : _traduzir_todos()) addItem(QString::fromStdString(texto));
}

void DropdownI18n::mostrar(const std::string& texto)
{
    const QSignalBlocker bloqueio(this);
    // Text that matches no option gives -1, which leaves nothing selected.
    setCurrentIndex(findText(QString::fromStdString(texto), Qt::MatchExactly));
}

void DropdownI18n::_ao_mudar(const QString& valor_display)
{
    updating_ = true;
    const std::string alvo = valor_display.toStdString();
    for (const auto& c : chaves_) {
        if (_traduzir(c) == alvo) {
            var_chave_->set(c);
            break;
        }
    }
    updating_ = false;
    // Two options with one text: the menu shows the first of them.
    mostrar(alvo);
    // Called last, with the flag down and the display settled, so a callback that writes the
    // variable again still gets its value shown.
    if (cmd_ext_) cmd_ext_(var_chave_->get());
}

void DropdownI18n::_on_chave_changed()
{
    if (updating_) return;
    const std::string v = var_chave_->get();
    if (std::find(chaves_.begin(), chaves_.end(), v) != chaves_.end()) mostrar(_traduzir(v));
}

void DropdownI18n::configurar_valores(std::vector<std::string> chaves)
{
    chaves_ = std::move(chaves);
    if (chaves_.empty()) chaves_.push_back(std::string());
    preencher();
    // A key that survives is not written again, so watchers of a shared variable hear only of a
    // replacement.
    if (std::find(chaves_.begin(), chaves_.end(), var_chave_->get()) == chaves_.end()) {
        updating_ = true;
        var_chave_->set(chaves_.front());
        updating_ = false;
    }
    mostrar(_traduzir(var_chave_->get()));
}

}  // namespace veltramond::telas::comum::utils

namespace veltramond::telas::comum::utils {

void pintar_seta_menu(QComboBox* menu)
{
    QPainter p(menu);
    p.setRenderHint(QPainter::Antialiasing);
    // The centre lies 14 px from the right edge, half of the 28 px drop-down area: in a 100 by 30
    // menu the arrow spans x 82 to 90 and y 13 to 18.
    const double cx = menu->width() - 14.0, cy = menu->height() / 2.0;
    QPainterPath seta;
    seta.moveTo(cx - 4, cy - 2);
    seta.lineTo(cx + 4, cy - 2);
    seta.lineTo(cx, cy + 3);
    seta.closeSubpath();
    p.fillPath(seta, QColor(estilo::cor::campo_texto));
}

void DropdownI18n::wheelEvent(QWheelEvent* e) { e->ignore(); }

void pintar_menu(QComboBox* menu)
{
    QStylePainter p(menu);
    QStyleOptionComboBox opt;
    opt.initFrom(menu);
    opt.editable = menu->isEditable();
    opt.frame = menu->hasFrame();
    opt.currentText = menu->currentText();
    if (menu->currentIndex() < 0 && !menu->placeholderText().isEmpty()) opt.currentText = menu->placeholderText();
    opt.currentIcon = menu->itemIcon(menu->currentIndex());
    opt.iconSize = menu->iconSize();
    const QRect campo = menu->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, menu);
    opt.currentText = menu->fontMetrics().elidedText(opt.currentText, Qt::ElideMiddle, campo.width());
    p.drawComplexControl(QStyle::CC_ComboBox, opt);
    p.drawControl(QStyle::CE_ComboBoxLabel, opt);
    // pintar_seta_menu opens its own painter on the same widget, and Qt allows one active painter
    // per device.
    p.end();
    pintar_seta_menu(menu);
}

int largura_para_opcoes(QComboBox* menu, int minimo, int maximo)
{
    menu->ensurePolished();  // the style sheet's padding and arrow take part
    QStyleOptionComboBox opt;
    opt.initFrom(menu);
    // A trial width: only its difference from the edit field counts. A field 960 wide means 40
    // pixels of padding and arrow.
    opt.rect = QRect(0, 0, 1000, std::max(1, menu->height()));
    const int moldura =
        1000 - menu->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, menu).width();
    int maior = 0;
    for (int i = 0; i < menu->count(); ++i)
        maior = std::max(maior, menu->fontMetrics().horizontalAdvance(menu->itemText(i)));
    // The inner max keeps the upper bound from falling below minimo, which std::clamp does not
    // permit. Text of 150 with a frame of 40 gives 192, cut to 180 when maximo is 180.
    return std::clamp(maior + moldura + 2, minimo, std::max(minimo, maximo));
}

void DropdownI18n::paintEvent(QPaintEvent*) { pintar_menu(this); }

}  // namespace veltramond::telas::comum::utils

#include "moc_widgets_dropdown.cpp"
