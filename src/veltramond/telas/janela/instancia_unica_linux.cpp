// Linux side of the single-instance guard: an exclusive flock on the lock
// file (released by the kernel when the process ends), signal 0 as the
// existence test, and a plain message box for the notice. There is no way
// to find and raise another process's window here, so a second copy always
// shows the notice.
#include "telas/janela/instancia_unica.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>

namespace veltramond::telas::janela::instancia_unica {

namespace {
int g_reserva = -1;  // held until the process ends
}

bool _reservar(const std::filesystem::path& arquivo_lock)
{
    const int fd = ::open(arquivo_lock.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw std::system_error(errno, std::generic_category(), "abrir " + arquivo_lock.string());
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    if (g_reserva >= 0) ::close(g_reserva);
    g_reserva = fd;
    return true;
}

void _liberar_para_testes()
{
    if (g_reserva >= 0) ::close(g_reserva);
    g_reserva = -1;
}

bool _dono_vivo(long long pid)
{
    if (pid <= 0) return false;
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

long long _janela_principal(long long) { return 0; }

bool _trazer_para_frente(long long pid) { return _janela_principal(pid) != 0; }

std::string _nome_maquina_sistema()
{
    struct utsname u {};
    if (::uname(&u) != 0) return {};
    return u.nodename;
}

long long _pid_proprio() { return static_cast<long long>(::getpid()); }

void pedir_a_frente(QWidget& aviso)
{
    // The person started this copy and may have clicked on the first one
    // (full screen, perhaps) while this one waited: the window manager then
    // keeps the new notice behind the window they used last. Once the
    // notice is on screen it asks for the front and the keyboard as any
    // program does, with the time of its own appearing, which is later.
    auto* vez = new QTimer(&aviso);
    vez->setInterval(50);
    auto tentativas = std::make_shared<int>(0);
    QObject::connect(vez, &QTimer::timeout, &aviso, [vez, tentativas, a = &aviso] {
        if (a->isActiveWindow() || ++*tentativas > 60) {
            vez->stop();
            return;
        }
        const QWindow* w = a->windowHandle();
        if (w == nullptr || !w->isExposed() || *tentativas % 10 != 1) return;
        a->raise();
        a->activateWindow();
    });
    vez->start();
}

void _avisar()
{
    const auto [titulo, msg] = _texto_aviso();
    try {
        // The guard runs before the main window exists; a bare application
        // object is enough for one message box.
        if (QApplication::instance() == nullptr) throw std::runtime_error("sem aplicacao");
        QMessageBox caixa(QMessageBox::Information, QString::fromStdString(titulo), QString::fromStdString(msg),
                          QMessageBox::Ok);
        caixa.setTextFormat(Qt::PlainText);
        pedir_a_frente(caixa);
        caixa.exec();
    } catch (...) {
        std::fprintf(stderr, "%s\n", msg.c_str());
    }
}

}  // namespace veltramond::telas::janela::instancia_unica
