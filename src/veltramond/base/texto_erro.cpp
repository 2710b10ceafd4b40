/*
 * Turns a failure into a translated sentence for the user and a raw description for the log. An
 * exception is first tried as one that carries its own sentence; otherwise its whole nested chain
 * is logged and searched for a translation key. Error codes, alone or inside an exception, go
 * through one table from errno values to keys. The public functions that return sentences let
 * nothing escape and fall back to the bare key.
 */
#include "base/texto_erro.h"

#include <cerrno>
#include <new>
#include <typeinfo>

#if __has_include(<cxxabi.h>)
#include <cstdlib>
#include <cxxabi.h>
#endif

#include "base/i18n.h"

namespace veltramond::base {

namespace {

// Also serves as "no specific kind found": chave_de compares against it to decide whether to look
// deeper.
constexpr std::string_view INESPERADO = "comum.erro_inesperado";

std::string nome_do_tipo(const std::exception& e)
{
    const char* bruto = typeid(e).name();
#if __has_include(<cxxabi.h>)
    int estado = 0;
    // The readable name comes in a malloc'ed buffer that the caller must free; on failure the raw
    // name is used.
    char* legivel = abi::__cxa_demangle(bruto, nullptr, nullptr, &estado);
    if (estado == 0 && legivel != nullptr) {
        std::string r(legivel);
        std::free(legivel);
        return r;
    }
    std::free(legivel);
#endif
    return bruto;
}

// Swallows every failure, since a log that cannot be written must not cost the user the sentence.
// texto_do_erro_atual also calls it outside any try block.
void registrar(LogDeModulo& log, std::string_view contexto, const std::string& descricao) noexcept
{
    try {
        log.escrever(contexto.empty() ? descricao : std::string(contexto) + ": " + descricao);
    } catch (...) {
    }
}

// The failure's chain, outermost first, as "type: text; type: text".
void descrever(const std::exception& e, std::string& saida)
{
    if (!saida.empty()) saida += "; ";
    saida += nome_do_tipo(e);
    saida += ": ";
    saida += e.what();
    try {
        // Does nothing when `e` holds no nested exception, which ends the recursion.
        std::rethrow_if_nested(e);
    } catch (const std::exception& dentro) {
        descrever(dentro, saida);
    } catch (...) {
        saida += "; (non-standard exception)";
    }
}

// The key for `e`, looking inside nested failures for one that names a kind.
std::string_view chave_de(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return "comum.erro_memoria";
    if (const auto* s = dynamic_cast<const std::system_error*>(&e)) {
        const auto chave = chave_do_erro(s->code());
        // A code without its own sentence does not end the search; a nested failure may still name
        // a kind.
        if (chave != INESPERADO) return chave;
    }
    try {
        std::rethrow_if_nested(e);
    } catch (const std::exception& dentro) {
        // The view stays valid after the nested exception is gone, because the keys are string
        // literals.
        return chave_de(dentro);
    } catch (...) {
    }
    return INESPERADO;
}

}  // namespace

std::string_view chave_do_erro(const std::error_code& ec)
{
    if (!ec) return INESPERADO;
    // A system code is an errno here; the library maps only some of them
    // (not EDQUOT) to the generic category.
    const std::error_condition c = ec.default_error_condition();
    int valor = 0;
    if (c.category() == std::generic_category()) valor = c.value();
#ifndef _WIN32
    else if (ec.category() == std::system_category())
        valor = ec.value();
#endif
    else
        return INESPERADO;
    switch (valor) {
    case ENOSPC:
#ifdef EDQUOT
    // An exhausted quota is told to the user as a lack of space.
    case EDQUOT:
#endif
        return "comum.erro_sem_espaco";
    case EACCES:
    case EPERM: return "comum.erro_sem_permissao";
    case ENOENT: return "comum.erro_nao_encontrado";
    case ENOTDIR: return "comum.erro_nao_e_pasta";
    case EROFS: return "comum.erro_somente_leitura";
    case EMFILE:
    case ENFILE: return "comum.erro_arquivos_abertos";
    case EEXIST: return "comum.erro_ja_existe";
    case ENOMEM: return "comum.erro_memoria";
    case EIO: return "comum.erro_disco";
    case ENAMETOOLONG: return "comum.erro_nome_longo";
    case EBUSY:
#ifdef ETXTBSY
    case ETXTBSY:
#endif
        return "comum.erro_em_uso";
    default: return INESPERADO;
    }
}

std::string texto_do_erro(const std::exception& e, LogDeModulo& log, std::string_view contexto) noexcept
{
    try {
        if (const auto* proprio = dynamic_cast<const ErroTraduzido*>(&e)) {
            std::string texto = proprio->texto();
            // An empty sentence falls through, so the failure is logged and gets a general text
            // instead. Only the outermost exception is tried this way.
            if (!texto.empty()) return texto;
        }
        std::string descricao;
        descrever(e, descricao);
        // Logged before translating, so the details are kept even if the translation throws.
        registrar(log, contexto, descricao);
        return i18n::t(chave_de(e));
    } catch (...) {
        // Only the translation can still fail here (no memory): its key at least.
        return std::string(INESPERADO);
    }
}

std::string texto_do_erro(const std::error_code& ec, LogDeModulo& log, std::string_view contexto) noexcept
{
    try {
        registrar(log, contexto,
                  std::string(ec.category().name()) + " " + std::to_string(ec.value()) + ": " + ec.message());
        return i18n::t(chave_do_erro(ec));
    } catch (...) {
        return std::string(INESPERADO);
    }
}

std::string texto_do_erro_atual(LogDeModulo& log, std::string_view contexto) noexcept
{
    try {
        // Rethrows the exception being handled to recover its type; with none being handled, this
        // ends the program.
        throw;
    } catch (const std::exception& e) {
        return texto_do_erro(e, log, contexto);
    } catch (...) {
        registrar(log, contexto, "(non-standard exception)");
        try {
            return i18n::t(INESPERADO);
        } catch (...) {
            return std::string(INESPERADO);
        }
    }
}

}  // namespace veltramond::base
