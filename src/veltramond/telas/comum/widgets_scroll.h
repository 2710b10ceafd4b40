#pragma once
// Scrollable column of widgets with a faster mouse wheel.

#include <QScrollArea>

class QWheelEvent;

namespace veltramond::telas::comum::utils {

class CTkScrollRapido : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int MULTIPLICADOR = 4;

    // The content goes into conteudo() (a plain widget with a vertical
    // layout), which takes the frame's width.
    explicit CTkScrollRapido(QWidget* parent = nullptr, const QString& fg_color = QStringLiteral("transparent"));
    QWidget* conteudo() const { return conteudo_; }

    // Pixels one wheel event moves: -int(delta / 6) * MULTIPLICADOR; delta is
    // the wheel's angle in eighths of a degree (120 per notch).
    static int passo_roda(int delta);

    // Scrolls by a wheel delta as the wheel would; false when the view
    // already shows all the content in that direction.
    bool rolar(int delta, bool horizontal);

protected:
    void wheelEvent(QWheelEvent* e) override;

private:
    QWidget* conteudo_;
};

}  // namespace veltramond::telas::comum::utils
