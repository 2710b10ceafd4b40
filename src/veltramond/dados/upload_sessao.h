#pragma once
// Where the current session's CSV stands on its way to the backend storage.
// The screen that starts the upload is gone before the answer comes, so the
// state lives here and the screens that show it subscribe while they exist.
// Process state only; the CSV retry queue is what survives a restart.

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

class QObject;

namespace veltramond::dados::upload_sessao {

// A subscriber; identified by the pointer (subscribing it twice keeps one).
using Assinante = std::shared_ptr<const std::function<void()>>;

// "ocioso", "desligado", "enviando", "ok", "falha" or "sem_k1".
std::string estado();
bool ativo();
bool pode_reenviar();

// `app` delivers announcements on its thread (a queued call); callbacks run
// there with no arguments and read estado().
void assinar(QObject* app, const Assinante& cb);
void desassinar(const Assinante& cb);

void reiniciar();
void marcar_desligado();
void iniciar(QObject* app, const std::string& caminho, const std::string& instituicao, const std::string& sujeito,
             const std::string& nome_remoto);
// One attempt in a daemon thread; the screens' retry control calls it too.
void tentar();
// A queue pass stored these CSVs: the current one among them turns "ok".
void confirmar_externos(const std::set<std::string>& caminhos);

// Tests only: wait for the attempts started so far; replace the upload call
// of an attempt (empty restores it).
// False when that did not happen within `limite`.
bool _aguardar_tentativas_para_testes(std::chrono::milliseconds limite = std::chrono::seconds(30));
void _definir_upload_para_testes(
    std::function<bool(const std::string&, const std::string&, const std::string&, const std::string&)> upload);

}  // namespace veltramond::dados::upload_sessao
