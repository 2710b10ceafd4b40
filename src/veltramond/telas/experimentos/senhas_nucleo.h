#pragma once
// The decisions behind the Experiments screen's password forms, without
// widgets: a staff or Responsible Professor password change (blocking: run
// it on a worker thread).

#include <functional>
#include <string>
#include <utility>

namespace veltramond::telas::experimentos::senhas {

// What one attempt ends in: the message key, whether it is a success (the
// form closes) and which entries are emptied.
struct ResultadoSenha {
    bool ok = false;
    std::string chave;
    bool limpar_atual = false;
    bool limpar_nova = false;
    bool limpar_confirmar = false;
    // When the password could not be stored: the key of the sentence saying
    // which password opens the profile instead.
    std::string vigente;
    bool operator==(const ResultadoSenha&) const = default;
};

// The password services a change talks to (defaults: the store's).
struct ServicosSenha {
    std::function<bool(const std::string& perfil, const std::string& senha)> verificar;
    std::function<bool(const std::string& senha)> colide_com_responsavel;
    std::function<bool(const std::string& perfil, const std::string& senha)> salvar;
    std::function<std::string()> escopo;
    // True on a machine without membership: its passwords live only here.
    std::function<bool()> maquina_isolada;
    // senhas.json is there and cannot be read (see gerenciador::senhas_ilegiveis).
    std::function<bool()> senhas_ilegiveis;
};
ServicosSenha servicos_senha_padrao();

// Checks in order (current password when asked, length >= 4 code points,
// confirmation, collision with the Responsible Professor's), then stores.
// A backend that did not take the change on a machine that belongs to an
// institution is a failure ("senha.erro_servidor"): nothing was stored.
ResultadoSenha trocar_senha_perfil(const std::string& perfil_alvo, bool requer_senha_atual, const std::string& atual,
                                   const std::string& nova, const std::string& confirmar, const ServicosSenha& s);

// The Responsible Professor's change through the backend's edge function:
// (ok, code); every transport failure is (false, "rede"). Never throws.
std::pair<bool, std::string> _chamar_alterar_senha_responsavel(const std::string& plano_id,
                                                               const std::string& senha_atual,
                                                               const std::string& senha_nova);

using FnChamarResp =
    std::function<std::pair<bool, std::string>(const std::string&, const std::string&, const std::string&)>;
// Local checks, the request, and after an acceptance the cache refresh
// (`sincronizar`, failures ignored).
ResultadoSenha trocar_senha_responsavel(const std::string& plano_id, const std::string& atual, const std::string& nova,
                                        const std::string& confirmar, const FnChamarResp& chamar,
                                        const std::function<void()>& sincronizar);

}  // namespace veltramond::telas::experimentos::senhas
