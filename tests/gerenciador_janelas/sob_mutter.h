#pragma once
// The main window as a native Wayland client of a real compositor: the
// test's own headless mutter (GNOME's compositor) on a virtual monitor, with
// a session bus of its own, both in a private runtime folder, then the main
// window (janela_comandada: the program's window, its services counted
// instead of run) on that compositor, driven through its standard input.
// What is read is the window as the toolkit has it once the compositor has
// answered: its states, its frame (the toolkit draws the title bar itself
// on Wayland, so the frame is the surface the compositor shows) and the
// sizes the window and its screen are laid out for. Skipped where mutter,
// dbus-daemon or the toolkit's Wayland platform is not installed.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/config_store.h"
#include "suporte/pasta_temporaria.h"
#include "suporte/x_real.h"

namespace vt_teste::wayland {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The window as a state line of janela_comandada tells it.
struct Janela {
    std::string modo;     // the program's mode: tela_cheia, maximizado
    std::string estados;  // the window system's: cheia, maximizada, minimizada, normal (comma-joined)
    QSize quadro, janela, tela;
    QRect area;
};

inline std::optional<Janela> ler_janela(const std::string& linha)
{
    char modo[32] = {}, estados[64] = {};
    int qw = 0, qh = 0, jw = 0, jh = 0, tw = 0, th = 0, ax = 0, ay = 0, aw = 0, ah = 0;
    if (std::sscanf(linha.c_str(),
                    "estado modo=%31s estados=%63s quadro=%dx%d janela=%dx%d tela=%dx%d area=%d,%d,%dx%d", modo,
                    estados, &qw, &qh, &jw, &jh, &tw, &th, &ax, &ay, &aw, &ah) != 12)
        return std::nullopt;
    return Janela{modo, estados, QSize(qw, qh), QSize(jw, jh), QSize(tw, th), QRect(ax, ay, aw, ah)};
}

inline std::string texto(QSize s) { return std::to_string(s.width()) + "x" + std::to_string(s.height()); }

class SobMutter : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const auto falta = x::ausente({"mutter", "dbus-daemon"}); !falta.empty())
            GTEST_SKIP() << falta << " is not installed: no Wayland compositor to run under";
        if (!QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
                 .exists(QStringLiteral("libqwayland-generic.so")))
            GTEST_SKIP() << "the toolkit's Wayland platform (qt6-wayland) is not installed";
    }

    void TearDown() override
    {
        if (janela_.state() != QProcess::NotRunning) {
            janela_.write("fim\n");
            janela_.waitForFinished(5000);
        }
        x::encerrar(janela_);
        x::encerrar(compositor_);
        x::encerrar(barramento_);
        if (HasFailure()) std::fprintf(stderr, "mutter's last words:\n%s\n", fim_do_log().c_str());
    }

    // The compositor with a monitor of `tamanho`, then the window in `modo`
    // (Portuguese). Call it under ASSERT_NO_FATAL_FAILURE.
    void comecar(const char* modo, QSize tamanho)
    {
        tamanho_ = tamanho;
        // The runtime folder holds the compositor's socket: private, and
        // short enough for a socket's path.
        runtime_ = nova_pasta("wl");
        fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
        const fs::path bus = runtime_ / "bus";
        // A session bus of the compositor's own that starts nothing on its
        // own (no service folders): mutter will not run without one.
        const fs::path conf = runtime_ / "bus.conf";
        std::ofstream(conf) << "<busconfig><type>session</type><listen>unix:path=" << bus.string()
                            << "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        barramento_.setStandardOutputFile(QProcess::nullDevice());
        barramento_.setStandardErrorFile(QProcess::nullDevice());
        barramento_.start(x::programa("dbus-daemon"),
                          {QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                           QStringLiteral("--config-file=") + QString::fromStdString(conf.string())});
        ASSERT_TRUE(barramento_.waitForStarted(10000)) << "dbus-daemon did not start";
        ASSERT_TRUE(x::esperar([&] { return aceita(bus) || barramento_.state() == QProcess::NotRunning; }, 20s, 20ms) &&
                    aceita(bus))
            << "the session bus did not come up";

        QProcessEnvironment amb = QProcessEnvironment::systemEnvironment();
        for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XAUTHORITY"})
            amb.remove(QString::fromLatin1(v));
        amb.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.string()));
        amb.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + QString::fromStdString(bus.string()));
        QProcessEnvironment amb_compositor = amb;
        // Its own settings, the same at every run, whatever the machine's user set.
        amb_compositor.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        log_ = runtime_ / "mutter.log";
        compositor_.setProcessEnvironment(amb_compositor);
        compositor_.setStandardOutputFile(QString::fromStdString(log_.string()));
        compositor_.setStandardErrorFile(QString::fromStdString(log_.string()), QIODevice::Append);
        compositor_.start(x::programa("mutter"),
                          {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                           QStringLiteral("--virtual-monitor"), QString::fromStdString(texto(tamanho)),
                           QStringLiteral("--wayland-display"), QStringLiteral("vt-wl")});
        ASSERT_TRUE(compositor_.waitForStarted(10000)) << "mutter did not start";
        const fs::path socket = runtime_ / "vt-wl";
        ASSERT_TRUE(
            x::esperar([&] { return aceita(socket) || compositor_.state() == QProcess::NotRunning; }, 30s, 20ms) &&
            compositor_.state() == QProcess::Running)
            << "mutter did not take its Wayland socket";

        nlohmann::ordered_json ajustes = {{"idioma", "pt"},
                                          {"pasta_csv", nova_pasta("resultados").string()},
                                          {"modo_janela", modo},
                                          {"sync_aviso_shown_tecnico", true}};
        veltramond::base::config_store::atualizar(ajustes);
        QProcessEnvironment amb_janela = amb;
        amb_janela.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        amb_janela.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("vt-wl"));
        janela_.setProcessEnvironment(amb_janela);
        janela_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        janela_.start(QCoreApplication::applicationDirPath() + QStringLiteral("/janela_comandada"), {});
        ASSERT_TRUE(janela_.waitForStarted(10000)) << "the window's program did not start";
        // The start under the sanitizers on a loaded machine takes tens of seconds.
        const auto pronto = linha(180s);
        ASSERT_EQ(pronto.value_or("(nothing)"), "pronto");
    }

    // Sends `comando` to the window and returns its answer, or nothing after `limite`.
    std::optional<std::string> pedir(const std::string& comando, std::chrono::milliseconds limite = 30s)
    {
        janela_.write((comando + "\n").c_str());
        if (!janela_.waitForBytesWritten(5000) && janela_.bytesToWrite() > 0) return std::nullopt;
        return linha(limite);
    }

    std::optional<Janela> janela()
    {
        const auto r = pedir("estado");
        return r ? ler_janela(*r) : std::nullopt;
    }

    QSize tamanho_;

private:
    // Whether a socket at `caminho` takes connections.
    static bool aceita(const fs::path& caminho)
    {
        sockaddr_un endereco{};
        endereco.sun_family = AF_UNIX;
        if (caminho.string().size() >= sizeof(endereco.sun_path)) return false;
        std::strcpy(endereco.sun_path, caminho.c_str());
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&endereco), sizeof(endereco)) == 0;
        ::close(fd);
        return ok;
    }

    std::optional<std::string> linha(std::chrono::milliseconds limite)
    {
        QDeadlineTimer prazo(limite);
        while (!janela_.canReadLine()) {
            if (janela_.state() == QProcess::NotRunning || prazo.hasExpired()) return std::nullopt;
            janela_.waitForReadyRead(static_cast<int>(std::min<qint64>(prazo.remainingTime(), 200)));
        }
        std::string l = janela_.readLine().toStdString();
        while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
        return l;
    }

    std::string fim_do_log() const
    {
        const std::string tudo = ler_arquivo(log_);
        return tudo.size() > 2000 ? tudo.substr(tudo.size() - 2000) : tudo;
    }

    fs::path runtime_, log_;
    QProcess barramento_, compositor_, janela_;
};

}  // namespace vt_teste::wayland
