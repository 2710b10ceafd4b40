#pragma once
// Shared by the source files of the Experiments screen and its dialogs only.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <QString>

class QObject;

namespace veltramond::telas::experimentos::interno {

inline QString q(const std::string& s) { return QString::fromStdString(s); }

// Runs `f` on a worker of the lowest priority: freeing what a screen let go
// of is nobody's wait, and on a busy core it must yield to the interface thread.
void descartar_em_segundo_plano(std::function<void()> f);

// Writes a line to the program's log on a worker, after the lines asked for before it.
void registrar(std::string nivel, std::string msg) noexcept;

// Holds a worker until the interface thread lets it go, or for a second at most.
class LargadaDoTrabalhador {
public:
    void soltar()
    {
        std::lock_guard trava(m_);
        solta_ = true;
        cv_.notify_all();
    }
    void esperar()
    {
        std::unique_lock trava(m_);
        cv_.wait_for(trava, std::chrono::seconds(1), [this] { return solta_; });
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool solta_ = false;
};

// A hold let go two turns of the interface loop from now, after the paint
// those turns bring (a worker started at once, on a busy core, took that
// paint's core), or at once when `dono` goes.
std::shared_ptr<LargadaDoTrabalhador> largada_em_dois_turnos(QObject* dono);

}  // namespace veltramond::telas::experimentos::interno
