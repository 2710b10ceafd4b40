#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <utility>

#include <QObject>
#include <QTimer>

#include "base/log_arquivo.h"
#include "base/prioridade_thread.h"
#include "telas/comum/em_fundo.h"
#include "telas/experimentos/tela_experimentos.h"
#include "telas/experimentos/tela_experimentos_interno.h"

namespace veltramond::telas::experimentos {

namespace {

// The screen's log lines, in the order they were asked for, for the one
// worker that writes them.
struct FilaDoLogDaTela {
    std::mutex m;
    std::deque<std::pair<std::string, std::string>> linhas;
    bool escrevendo = false;
};

FilaDoLogDaTela& fila_do_log_da_tela()
{
    static auto* f = new FilaDoLogDaTela;  // never freed: a late worker may still read it at exit
    return *f;
}

}  // namespace

std::function<void(const std::string& nivel, const std::string& msg)> TelaExperimentos::escrever_log_fn =
    [](const std::string& nivel, const std::string& msg) { base::_log_arquivo(nivel, msg); };

void interno::registrar(std::string nivel, std::string msg) noexcept
{
    // Each log line rewrites the log file and waits for the disk: on a busy
    // disk that held the interface thread for tens of milliseconds.
    try {
        auto& f = fila_do_log_da_tela();
        {
            std::lock_guard trava(f.m);
            f.linhas.emplace_back(std::move(nivel), std::move(msg));
            if (f.escrevendo) return;
            f.escrevendo = true;
        }
        try {
            comum::em_trabalhador("experimentos_log", [] {
                auto& fila = fila_do_log_da_tela();
                for (;;) {
                    std::pair<std::string, std::string> linha;
                    {
                        std::lock_guard trava(fila.m);
                        if (fila.linhas.empty()) {
                            fila.escrevendo = false;
                            return;
                        }
                        linha = std::move(fila.linhas.front());
                        fila.linhas.pop_front();
                    }
                    try {
                        TelaExperimentos::escrever_log_fn(linha.first, linha.second);
                    } catch (...) {
                    }
                }
            });
        } catch (...) {
            // No worker: the lines waiting are written here, as before.
            std::deque<std::pair<std::string, std::string>> resto;
            {
                std::lock_guard trava(f.m);
                resto.swap(f.linhas);
                f.escrevendo = false;
            }
            for (const auto& [n, m] : resto) TelaExperimentos::escrever_log_fn(n, m);
        }
    } catch (...) {
    }
}

void interno::descartar_em_segundo_plano(std::function<void()> f)
{
    comum::em_trabalhador("experimentos_descarte", [f = std::move(f)]() mutable {
        base::baixar_prioridade_thread_atual(base::NICE_SEM_PRESSA);
        f();
        f = nullptr;  // what it held goes here too
    });
}

std::shared_ptr<interno::LargadaDoTrabalhador> interno::largada_em_dois_turnos(QObject* dono)
{
    auto largada = std::make_shared<LargadaDoTrabalhador>();
    QObject::connect(dono, &QObject::destroyed, [largada] { largada->soltar(); });
    // Due a millisecond on each time, so that what is already waiting (the
    // paint among it) runs first.
    QTimer::singleShot(1, Qt::PreciseTimer, dono, [dono, largada] {
        QTimer::singleShot(1, Qt::PreciseTimer, dono, [largada] { largada->soltar(); });
    });
    return largada;
}

}  // namespace veltramond::telas::experimentos
