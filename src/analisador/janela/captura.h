#pragma once

// An input grab like a toolkit's local grab: while a window holds it, clicks,
// keys and wheel turns aimed at the program's other windows are dropped.
// The latest living holder wins; the grab ends with its window.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace analisador::janela {

class Captura : public QObject {
    Q_OBJECT
public:
    static Captura& instancia();
    void capturar(QWidget* janela);
    QWidget* detentor() const;
    bool eventFilter(QObject* alvo, QEvent* evento) override;

private:
    Captura() = default;
    std::vector<QPointer<QWidget>> detentores_;
    bool instalado_ = false;
};

}  // namespace analisador::janela
