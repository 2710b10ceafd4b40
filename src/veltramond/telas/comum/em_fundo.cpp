/*
 * Passes each job of em_trabalhador through one shared counter and on to the crash recorder, which
 * starts it under its name; trabalhos_em_curso and aguardar_trabalhos ask that same counter.
 */
#include "telas/comum/em_fundo.h"

#include "analytics/crash.h"
#include "base/threads_contadas.h"
#include "telas/comum/utils.h"

namespace veltramond::telas::comum {

namespace {

// Never destroyed: a worker may end after static destruction began.
base::ThreadsContadas& contagem()
{
    static auto* c = new base::ThreadsContadas;
    return *c;
}

}  // namespace

int trabalhos_em_curso() { return contagem().vivas(); }

bool aguardar_trabalhos(std::chrono::milliseconds limite) { return contagem().aguardar(limite); }

void em_trabalhador(const std::string& nome, std::function<void()> corpo)
{
    contagem().contar(
        [&](std::function<void()> contado) { analytics::crash::iniciar_thread(nome, std::move(contado)); },
        std::move(corpo));
}

namespace em_fundo_interno {

void registrar_falha(const std::string& nome) { analytics::crash::registrar_excecao_atual(nome); }

// The utils:: prefix is needed: an unqualified call would find this very function and recurse.
void executar_protegido(const std::function<void()>& f) { utils::executar_protegido(f); }

}  // namespace em_fundo_interno

}  // namespace veltramond::telas::comum
