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
    void definir(const QString& texto);
    const QString& completo() const { return completo_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void elidir();
    QString completo_;
};

// A frame filled with one colour (or transparent for an empty name).
QFrame* novo_quadro(QWidget* pai, const QString& cor = {});

// Style sheet of the window's inputs (entries, combo box, option menu,
// radio buttons, scroll bars).
QString folha_estilo_janela();

}  // namespace analisador::janela
