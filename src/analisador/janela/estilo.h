#pragma once

// The window's dark, rounded look: colour names, fonts and the few widget
// kinds the sections build, so every section draws them the same way.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>

class QPushButton;
class QWidget;
class QFrame;

namespace analisador::janela {

// "#rrggbb" or a grey name "grayN" (N per cent of 255, rounded).
QColor cor_tk(const QString& nome);
QString hex(const QString& nome);

// Pixel-sized font; the family defaults to the application's.
QFont fonte(int px, bool negrito = false, const QString& familia = {});

inline const QString COR_TEXTO = QStringLiteral("#D6D6D6");         // label text
inline const QString COR_TEXTO_BOTAO = QStringLiteral("#DCE4EE");   // button text
inline const QString COR_BOTAO = QStringLiteral("#1F6AA5");         // default button fill
inline const QString COR_BOTAO_HOVER = QStringLiteral("#144870");
// The edge of a box without a title bar, lighter than every dark fill the
// window shows behind a box.
inline const QString COR_BORDA_CAIXA = QStringLiteral("gray40");

QPushButton* novo_botao(const QString& texto, int px, int altura, const QString& cor, const QString& hover,
                        QWidget* pai, bool negrito = false);
void pintar_botao(QPushButton* b, const QString& cor, const QString& hover, bool alinhar_esquerda = false);

QLabel* novo_rotulo(const QString& texto, int px, const QString& cor, QWidget* pai, bool negrito = false);

// A label that shows as much of its text as its size allows, on as many
// lines as its height holds, with an ellipsis where it stops, and the whole
// text as its tooltip.
class RotuloElidido : public QLabel {
public:
    explicit RotuloElidido(QWidget* pai = nullptr);
    // The text; a line feed starts a new line.
    void definir(const QString& texto);
    const QString& completo() const { return completo_; }
    // Asks for the height of every line of its text at its width, and gives
    // in down to `minimo_linhas` when the layout has no more room: what does
    // not fit then ends in the ellipsis, and stays in the tooltip.
    void altura_pelo_texto(int minimo_linhas);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elidir();
    // The text's lines at `largura`, at most `maximo` of them (0: all), the
    // last ending in an ellipsis when more text follows it.
    QStringList linhas(int largura, int maximo) const;
    int largura_do_texto() const;
    QString completo_;
    int minimo_linhas_ = 0;  // 0: the height comes from the layout alone
};

// A frame filled with one colour (or transparent for an empty name).
QFrame* novo_quadro(QWidget* pai, const QString& cor = {});

// Style sheet of the window's inputs (entries, combo box, option menu,
// radio buttons, scroll bars).
QString folha_estilo_janela();

}  // namespace analisador::janela
