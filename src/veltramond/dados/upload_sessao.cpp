#include "dados/upload_sessao.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <vector>

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include "dados/fila_upload.h"
#include "dados/historico.h"
#include "base/tempo_iso.h"
#include "base/threads_contadas.h"
#include "cripto/cripto.h"

namespace veltramond::dados::upload_sessao {

namespace {

struct Trabalho {
    std::string caminho, instituicao, sujeito, nome_remoto;
};

// The state and the job are single values, replaced whole under a short lock
// of their own; the subscriber list has its own re-entrant lock.
std::mutex g_valores;
std::string g_estado = "ocioso";
std::shared_ptr<const Trabalho> g_dados;
QPointer<QObject> g_app;

std::recursive_mutex g_lock;
std::vector<Assinante> g_assinantes;

std::mutex g_upload_mutex;
std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> g_upload_teste;

// Never destroyed: a send may still end after static destruction began.
base::ThreadsContadas& tentativas()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

void definir_estado(const std::string& e)
{
    std::lock_guard t(g_valores);
    g_estado = e;
}

std::shared_ptr<const Trabalho> trabalho()
{
    std::lock_guard t(g_valores);
    return g_dados;
}

void _anunciar()
{
    std::vector<Assinante> ouvintes;
    {
        std::lock_guard t(g_lock);
        ouvintes = g_assinantes;
    }
    QPointer<QObject> app;
    {
        std::lock_guard t(g_valores);
        app = g_app;
    }
    if (ouvintes.empty() || !app) return;
    for (const auto& cb : ouvintes) {
        try {
            QMetaObject::invokeMethod(
                app.data(), [cb] { (*cb)(); }, Qt::QueuedConnection);
        } catch (...) {
        }
    }
}

void _run(Trabalho job)
{
    bool tem_k1 = true;
    try {
        tem_k1 = cripto::k1_disponivel();
    } catch (...) {
        tem_k1 = true;
    }
    bool ok = false;
    if (tem_k1) {
        try {
            decltype(g_upload_teste) upload;
            {
                std::lock_guard t(g_upload_mutex);
                upload = g_upload_teste;
            }
            ok = upload ? upload(job.caminho, job.instituicao, job.sujeito, job.nome_remoto)
                        : historico::upload_csv(job.caminho, job.instituicao, job.sujeito, job.nome_remoto);
        } catch (...) {
            ok = false;
        }
    }
    if (ok) {
        definir_estado("ok");
        try {
            fila_upload::processar();
        } catch (...) {
        }
    } else {
        try {
            // Local time with its offset: the queue reads it back as the same instant.
            fila_upload::enfileirar(job.caminho, job.instituicao, job.sujeito, job.nome_remoto,
                                    base::tempo_iso::local_com_fuso(base::tempo_iso::agora()));
        } catch (...) {
        }
        // A queue pass may have stored this very file meanwhile: its "ok" stands.
        std::lock_guard t(g_valores);
        if (!(g_estado == "ok" && g_dados && g_dados->caminho == job.caminho)) g_estado = tem_k1 ? "falha" : "sem_k1";
    }
    _anunciar();
}

}  // namespace

std::string estado()
{
    std::lock_guard t(g_valores);
    return g_estado;
}

bool ativo()
{
    const auto e = estado();
    return e != "ocioso" && e != "desligado";
}

bool pode_reenviar() { return estado() == "falha"; }

void assinar(QObject* app, const Assinante& cb)
{
    {
        std::lock_guard t(g_valores);
        g_app = app;
    }
    if (!cb) return;
    std::lock_guard t(g_lock);
    if (std::find(g_assinantes.begin(), g_assinantes.end(), cb) == g_assinantes.end()) g_assinantes.push_back(cb);
}

void desassinar(const Assinante& cb)
{
    std::lock_guard t(g_lock);
    g_assinantes.erase(std::remove(g_assinantes.begin(), g_assinantes.end(), cb), g_assinantes.end());
}

void reiniciar()
{
    std::lock_guard t(g_valores);
    g_estado = "ocioso";
    g_dados.reset();
}

void marcar_desligado()
{
    definir_estado("desligado");
    _anunciar();
}

void iniciar(QObject* app, const std::string& caminho, const std::string& instituicao, const std::string& sujeito,
             const std::string& nome_remoto)
{
    {
        std::lock_guard t(g_valores);
        g_app = app;
        g_dados = std::make_shared<const Trabalho>(Trabalho{caminho, instituicao, sujeito, nome_remoto});
    }
    tentar();
}

void tentar()
{
    const auto job = trabalho();
    if (!job) return;
    definir_estado("enviando");
    _anunciar();
    try {
        tentativas().iniciar([copia = *job] { _run(copia); });
    } catch (...) {
    }
}

void confirmar_externos(const std::set<std::string>& caminhos)
{
    {
        std::lock_guard t(g_valores);
        if (g_estado == "ok" || g_estado == "ocioso" || g_estado == "desligado" || !g_dados) return;
        if (!caminhos.count(g_dados->caminho)) return;
        g_estado = "ok";
    }
    _anunciar();
}

void _definir_upload_para_testes(
    std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> upload)
{
    std::lock_guard t(g_upload_mutex);
    g_upload_teste = std::move(upload);
}

bool _aguardar_tentativas_para_testes(std::chrono::milliseconds limite) { return tentativas().aguardar(limite); }

}  // namespace veltramond::dados::upload_sessao
