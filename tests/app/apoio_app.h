#pragma once
// Waiting for the main window to reach a state, without timing anything:
// events are processed until the condition holds (or a generous bound).

#include <chrono>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QEvent>

#include "_base.h"

namespace vt_app_teste {

inline bool esperar_ate(const std::function<bool()>& condicao, double limite_s = 30.0)
{
    const auto fim = std::chrono::steady_clock::now() + std::chrono::duration<double>(limite_s);
    while (!condicao()) {
        if (std::chrono::steady_clock::now() > fim) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Outside an event loop, deleteLater only happens when asked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::string ler_arquivo(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string ler_log()
{
    return ler_arquivo(veltramond::base::PASTA_LOG() / "veltramond.log");
}

inline int contar(const std::string& texto, const std::string& trecho)
{
    int n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

}  // namespace vt_app_teste
