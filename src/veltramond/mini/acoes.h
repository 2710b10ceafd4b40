#pragma once
// The Mini screen's remote work, run on worker threads: activation, study
// creation, the panel-password check, deletion, the study private key and
// the result downloads. Each returns a value the screen shows; none touches
// a widget.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "mini/cliente.h"

namespace veltramond::mini {

// Switches a study on or off in mini_pesquisas, then asks the Mini to drop
// its cached copy (only with slug and key; its failure is ignored). Throws
// what the backend update throws.
void alternar_ativa(const std::string& pid, const std::string& slug, const std::string& chave, bool nova);

// ---- creation ----
struct NovaPesquisa {
    Json campus_id;
    std::string nome, slug, autores, senha;
};
struct ResultadoCriacao {
    enum class Estado {
        falhou,     // nothing was created: `mensagem` goes into the form
        criada,     // created and set up (with or without key pair, see aviso_sem_zk)
        incompleta  // created, but a later step failed: `mensagem` says which
    };
    Estado estado = Estado::falhou;
    std::string mensagem;
    bool aviso_sem_zk = false;
    // incompleta with a known study: what exists, and the first step left
    // undone (the key of mini.etapa_*), so the screen can offer to finish the
    // study or to remove it.
    std::string pesquisa_id, chave_painel, etapa;
};
// The whole creation: backend, panel password, initialisation and, with K1,
// the study key pair (the private half only inside a K1 container).
ResultadoCriacao criar_pesquisa(const NovaPesquisa& nova);
// Runs the steps of a creation left incomplete, from `anterior.etapa` on,
// for the study it names. The result reads as criar_pesquisa's.
ResultadoCriacao concluir_criacao(const NovaPesquisa& nova, const ResultadoCriacao& anterior);

// ---- panel-password gate ----
struct Verificacao {
    enum class Estado { ok, recusada, falha } estado = Estado::falha;
    std::string mensagem;  // the failure's own text (falha)
};
Verificacao verificar_senha(const std::string& pesquisa_id, const std::string& digitada);

// ---- panel password change ----
// Asks the Mini to change a study's panel password. nullopt when it did,
// else the message for the tab: the Mini's refusal (403) is its check of the
// current password, and says so; other failures keep their own text.
std::optional<std::string> alterar_senha_painel(const std::string& slug, const std::string& chave,
                                                const std::string& atual, const std::string& nova);

// ---- deletion ----
// Through the panel (falling back to the backend row on 404, or without slug
// or key). nullopt on success, else the message to show.
std::optional<std::string> excluir_pesquisa(const std::string& pid, const std::string& slug, const std::string& chave);

// ---- results ----
// (study private key, message): (key, -) when it opens here, (-, message)
// when the study has a key this machine cannot open, (-, -) when the study
// has no usable key. Throws what the fetch throws.
std::pair<std::optional<std::string>, std::optional<std::string>> _obter_priv_zk(const std::string& slug,
                                                                                 const std::string& chave);

struct ResultadoDownload {
    bool ok = false;
    std::string mensagem;  // the dialog's text (success or failure)
    std::filesystem::path caminho;
};
// One result file into `pasta`, opened when sealed, written atomically.
ResultadoDownload baixar_arquivo(const std::string& slug, const std::string& chave, const std::string& nome,
                                 const std::filesystem::path& pasta);
// Every result file as one archive `resultados_<slug>.zip` in `pasta`:
// sealed entries opened, the key file left out, written atomically.
ResultadoDownload baixar_tudo(const std::string& slug, const std::string& chave, const std::filesystem::path& pasta);
// The archive rewrite alone (tests drive it with crafted archives). Throws
// on a damaged archive, an unsafe entry name or a budget overrun; returns
// nullopt with `mensagem` set when a sealed entry cannot be opened.
std::optional<std::string> reescrever_arquivo(
    const std::string& recebido,
    const std::function<std::pair<std::optional<std::string>, std::optional<std::string>>()>& chave,
    std::string& mensagem);

}  // namespace veltramond::mini
