/*
 * Builds the form's controls and keeps each MenuOpcoes in step with its text variable. The
 * variable, not the combo box, holds the choice: a pick runs through escolher, which writes the
 * variable and then calls the command, while a write from elsewhere comes back through mostrar and
 * only moves the display. Popup lists are styled on their first opening. Wheel turns are caught by
 * one filter that the menus share.
 */
#include "telas/editor/fase_frame_widgets.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QEvent>

#include "base/cores.h"
#include "telas/comum/estilo.h"

namespace cor = veltramond::telas::comum::estilo::cor;

using veltramond::telas::comum::estilo::folha;

namespace veltramond::telas::editor {

using comum::estilo::css;

namespace {

// Hands a wheel turn over an option menu to the widgets around it, so that
// scrolling the form never changes a choice by itself.
class RodaParaFora : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* ev) override
    {
        // Only wheel events are taken. They are reported as handled even when there is no parent
        // to pass them to, so the menu itself never sees one.
        if (ev->type() != QEvent::Wheel) return false;
        auto* w = qobject_cast<QWidget*>(obj);
        if (w && w->parentWidget()) QCoreApplication::sendEvent(w->parentWidget(), ev);
        return true;
    }
};

}  // namespace

void sem_roda(QWidget* menu)
{
    // Created on the first call and owned by the application object, which therefore has to exist
    // by then. The filter keeps no state, so one serves any number of menus.
    static RodaParaFora* filtro = new RodaParaFora(QCoreApplication::instance());
    menu->installEventFilter(filtro);
}

QLineEdit* criar_entrada(QWidget* pai, int largura, int tam_fonte, const QString& placeholder)
{
    auto* e = new QLineEdit(pai);
    e->setFixedWidth(largura);
    // Follows the font but never drops below 28 pixels: size 14 gives 28, size 18 gives 32.
    e->setFixedHeight(std::max(28, tam_fonte + 14));
    comum::estilo::definir_fonte(e, tam_fonte);
    e->setPlaceholderText(placeholder);
    e->setStyleSheet(
        folha("QLineEdit{background:@campo;color:@campo_texto;border:2px solid "
              "@campo_borda;border-radius:6px;padding:0 6px;}"
              "QLineEdit:focus{border-color:@controle;}"
              "QLineEdit:disabled{background:@campo_desligado;color:%1;border-color:@campo_desligado_borda;}")
            .arg(css(cor::texto_dica)));
    return e;
}

// A variable passed in is kept as a bare pointer and has to live as long as the menu is used.
MenuOpcoes::MenuOpcoes(QWidget* pai, std::vector<std::string> valores, VarTexto* var, int largura, int tam_fonte,
                       std::function<void(const std::string&)> command)
    : QComboBox(pai), valores_(std::move(valores)), var_(var), command_(std::move(command))
{
    // Without a variable the menu makes and owns one, starting at the first option, or at empty
    // text when there are no options.
    if (!var_) var_ = new VarTexto(valores_.empty() ? std::string() : valores_.front(), this);
    setFixedWidth(largura);
    setFixedHeight(std::max(28, tam_fonte + 14));
    comum::estilo::definir_fonte(this, tam_fonte);
    // Read after the menu's font is set, so the list starts out with the same size.
    fonte_lista_ = font();
    setStyleSheet(
        folha(
            "QComboBox{background:@controle;color:@campo_texto;border:none;border-radius:6px;padding:2px 4px 2px 8px;}"
            "QComboBox:hover{background:@controle_escuro;}"
            "QComboBox:disabled{background:@controle_desligado;color:%1;}"
            "QComboBox::drop-down{border:none;width:28px;border-top-right-radius:6px;"
            "border-bottom-right-radius:6px;background:@controle_escuro;}"
            "QComboBox::down-arrow{image:none;width:0px;}"
            "QComboBox "
            "QAbstractItemView{background:@campo_desligado;color:@campo_texto;selection-background-color:@controle;}")
            .arg(css(cor::texto_mudo)));
    sem_roda(this);
    configurar_valores(valores_);
    // Qt raises activated only for a pick by the user, not for setCurrentIndex, so mostrar cannot
    // set off escolher and its command.
    connect(this, &QComboBox::activated, this, [this](int i) { escolher(i); });
    connect(var_, &VarTexto::escrito, this, [this] { mostrar(); });
}

void estilizar_lista(QComboBox* menu)
{
    // The popup list is a window of its own: the menu's style sheet does not reach it everywhere.
    menu->view()->setStyleSheet(folha(
        "QAbstractItemView{background:@campo_desligado;color:@campo_texto;border:1px solid @campo_borda;outline:0;"
        "selection-background-color:@controle;selection-color:@texto_escolhido;}"));
}

void preparar_lista(QComboBox* menu, const QFont& fonte)
{
    menu->view()->setFont(fonte);
    estilizar_lista(menu);
}

void MenuOpcoes::showPopup()
{
    // Done once per menu: a list font set after the first opening is stored but no longer applied.
    if (!lista_pronta_) {
        preparar_lista(this, fonte_lista_);
        lista_pronta_ = true;
    }
    QComboBox::showPopup();
}

void MenuI18n::showPopup()
{
    // The same first-opening step as in MenuOpcoes. The call below goes straight to QComboBox and
    // skips DropdownI18n.
    if (!lista_pronta_) {
        preparar_lista(this, fonte_lista_);
        lista_pronta_ = true;
    }
    QComboBox::showPopup();
}

// Replaces the options and leaves the variable as it is, even if its value is not among the new
// ones.
void MenuOpcoes::configurar_valores(std::vector<std::string> valores)
{
    valores_ = std::move(valores);
    // Clearing and refilling move the current index, and listeners must not take that for a
    // choice. The call to mostrar at the end sets the index from the variable again.
    const QSignalBlocker bloqueio(this);
    clear();
    for (const auto& v : valores_) addItem(QString::fromStdString(v));
    mostrar();
}

// Brings the display in line with the variable. With options 1 to 8, "3" selects index 2, while
// "12" selects nothing and appears as placeholder text. Among equal options the first is selected.
void MenuOpcoes::mostrar()
{
    const QSignalBlocker bloqueio(this);
    const auto it = std::find(valores_.begin(), valores_.end(), var_->get());
    if (it != valores_.end()) {
        setCurrentIndex(static_cast<int>(it - valores_.begin()));
    } else {
        setCurrentIndex(-1);
        setPlaceholderText(QString::fromStdString(var_->get()));
    }
}

void MenuOpcoes::escolher(int i)
{
    if (i < 0 || i >= static_cast<int>(valores_.size())) return;
    // A copy, so the command still gets the right text if a listener of the variable replaces the
    // options meanwhile.
    const std::string v = valores_[static_cast<std::size_t>(i)];
    // Written before the command runs, so a command that calls get() finds the new value.
    var_->set(v);
    if (command_) command_(v);
}

void MenuOpcoes::paintEvent(QPaintEvent*) { comum::utils::pintar_menu(this); }

QCheckBox* criar_caixa(QWidget* pai, const QString& texto, int tam_fonte, int altura)
{
    auto* c = new QCheckBox(texto, pai);
    comum::estilo::definir_fonte(c, tam_fonte);
    c->setFixedHeight(altura);
    c->setStyleSheet(
        folha("QCheckBox{color:@campo_texto;background:transparent;spacing:8px;}"
              "QCheckBox::indicator{width:18px;height:18px;border-radius:4px;border:2px solid "
              "@caixa_borda;background:transparent;}"
              "QCheckBox::indicator:checked{background:@controle;border-color:@controle;}"
              "QCheckBox::indicator:hover{border-color:@campo_texto;}"));
    return c;
}

QFrame* criar_separador(QWidget* pai, int sh)
{
    auto* f = new QFrame(pai);
    // A height of 768 gives 1 and is raised to 2, while 1500 gives 3.
    f->setFixedHeight(std::max(2, sh / 500));
    f->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    f->setStyleSheet(folha("background:@ouro;border:none;"));
    return f;
}

QPushButton* criar_botao(QWidget* pai, const QString& texto, int tam_fonte, const char* cor, const char* hover,
                         int raio, const char* cor_texto)
{
    auto* b = new QPushButton(texto, pai);
    comum::estilo::definir_fonte(b, tam_fonte);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(comum::estilo::estilo_botao(cor, hover, raio, cor_texto));
    return b;
}

QWidget* criar_transparente(QWidget* pai) { return new QWidget(pai); }

}  // namespace veltramond::telas::editor

#include "moc_fase_frame_widgets.cpp"
