#pragma once
// Two or three options as a row of fixed-width buttons, at most one selected.
// The row is exactly as wide as its buttons and gaps, so a narrow card column
// keeps its width.

#include <functional>
#include <map>
#include <vector>

#include <QFrame>
#include <QString>

class QFont;
class QPushButton;

namespace veltramond::telas::configuracoes {

class _SeletorOpcoes : public QFrame {
    Q_OBJECT
public:
    _SeletorOpcoes(QWidget* master, const std::vector<QString>& valores, int largura, int altura, const QFont& font,
                   int espaco = 5);

    QString get() const { return _atual; }
    // Selects without calling the command; a value that is no option leaves
    // every button unselected.
    void set(const QString& valor);
    void configurar_comando(std::function<void(const QString&)> command);
    void configurar_estado(bool habilitado);
    bool habilitado() const { return _habilitado; }
    QPushButton* botao(const QString& valor) const;

    // Fills from the one theme (tests read them).
    static const char* const COR_ON;
    static const char* const COR_ON_HOVER;
    static const char* const COR_OFF;
    static const char* const COR_OFF_HOVER;
    // The fill a button shows now.
    QString cor_de(const QString& valor) const;

private:
    void _clicar(const QString& v);
    void _pintar();

    std::vector<QString> _valores;
    std::map<QString, QPushButton*> _botoes;
    std::function<void(const QString&)> _command;
    QString _atual;
    bool _habilitado = true;
    int _raio = 6;
};

}  // namespace veltramond::telas::configuracoes
