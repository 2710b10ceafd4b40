#pragma once
// The application object: every exception raised inside an interface
// callback (button, timer, event) goes to the crash recorder and the event
// loop goes on with the next event.

#include <functional>

#include <QApplication>

namespace veltramond::telas::janela::crash {

class AplicacaoVeltramond : public QApplication {
    Q_OBJECT
public:
    AplicacaoVeltramond(int& argc, char** argv);
    bool notify(QObject* receptor, QEvent* evento) override;
};

// Runs one interface callback; an exception is recorded and swallowed.
// True when the callback completed.
bool proteger_callback(const std::function<void()>& callback);

}  // namespace veltramond::telas::janela::crash
