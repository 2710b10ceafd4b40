#pragma once
// Waiting for the main window to reach a state, without timing anything:
// events are processed until the condition holds (or a generous bound).

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaObject>

#include "base/_base.h"
#include "base/log_arquivo.h"
#include "suporte/espera.h"
#include "suporte/pasta_temporaria.h"

namespace vt_app_teste {

using vt_teste::esperar_ate;

// Runs what the main thread has queued so far (answers handed back from work
// done inline, layout and deferred deletions), then what that queued in turn,
// `niveis` levels deep. Each level ends at a marker queued behind everything
// else, so nothing here waits for a length of time.
inline bool esvaziar_fila(int niveis = 3)
{
    for (int i = 0; i < niveis; ++i) {
        auto chegou = std::make_shared<bool>(false);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [chegou] { *chegou = true; }, Qt::QueuedConnection);
        if (!esperar_ate([chegou] { return *chegou; })) return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

using vt_teste::ler_arquivo;

inline std::string ler_log()
{
    veltramond::base::log_esvaziar();
    return ler_arquivo(veltramond::base::PASTA_LOG() / "veltramond.log");
}

inline int contar(const std::string& texto, const std::string& trecho)
{
    int n = 0;
    for (size_t p = texto.find(trecho); p != std::string::npos; p = texto.find(trecho, p + 1)) ++n;
    return n;
}

}  // namespace vt_app_teste
