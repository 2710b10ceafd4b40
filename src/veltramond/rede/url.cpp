/*
 * Assembles an address from a base, a path and query pairs. Path data is encoded as it is added,
 * while query pairs are stored raw and encoded in texto(), so espaco_como_mais() works before or
 * after the pairs are given. The building methods return the object itself for chaining, and
 * texto() leaves it unchanged.
 */
#include "rede/url.h"

namespace veltramond::rede::http {
namespace {

// Explicit ASCII ranges keep the answer independent of the locale; bytes from 0x80 up fail every
// test, so accented letters are encoded byte by byte.
bool nao_reservado(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void por_cento(std::string& saida, unsigned char c)
{
    static const char* HEX = "0123456789ABCDEF";
    saida.push_back('%');
    saida.push_back(HEX[c >> 4]);
    saida.push_back(HEX[c & 0x0F]);
}

}  // namespace

std::string segmento_url(std::string_view dado)
{
    // The loop below would leave dots as they are. Only these two exact texts are special: "a.b"
    // and "..." pass unchanged.
    if (dado == ".") return "%2E";
    if (dado == "..") return "%2E%2E";
    std::string saida;
    saida.reserve(dado.size());
    for (const char ch : dado) {
        // Plain char may be signed; without the cast a byte such as 0xC3 could give a negative
        // index into HEX.
        const auto c = static_cast<unsigned char>(ch);
        if (nao_reservado(c))
            saida.push_back(ch);
        else
            por_cento(saida, c);
    }
    return saida;
}

std::string valor_consulta(std::string_view dado, bool espaco_mais)
{
    std::string saida;
    saida.reserve(dado.size());
    for (const char ch : dado) {
        const auto c = static_cast<unsigned char>(ch);
        // "+" is not in this list, so a literal plus becomes "%2B" and stays distinct from a space
        // written as "+".
        if (nao_reservado(c) || c == '/' || c == ',' || c == ':' || c == '(' || c == ')')
            saida.push_back(ch);
        else if (espaco_mais && c == ' ')
            saida.push_back('+');
        else
            por_cento(saida, c);
    }
    return saida;
}

Url::Url(std::string base) : base_(std::move(base))
{
    while (!base_.empty() && base_.back() == '/') base_.pop_back();
}

Url& Url::rota(std::string_view fixa)
{
    while (!fixa.empty() && fixa.front() == '/') fixa.remove_prefix(1);
    while (!fixa.empty() && fixa.back() == '/') fixa.remove_suffix(1);
    // An empty or all-slash part adds nothing, which avoids a doubled slash.
    if (!fixa.empty()) {
        caminho_.push_back('/');
        caminho_.append(fixa);
    }
    return *this;
}

Url& Url::segmento(std::string_view dado)
{
    caminho_.push_back('/');
    caminho_ += segmento_url(dado);
    return *this;
}

Url& Url::caminho(std::string_view dados)
{
    std::size_t i = 0;
    // Empty levels are kept: "a//b" adds "/a//b", and empty input adds a single "/".
    while (true) {
        const std::size_t fim = dados.find('/', i);
        segmento(dados.substr(i, fim == std::string_view::npos ? std::string_view::npos : fim - i));
        if (fim == std::string_view::npos) break;
        i = fim + 1;
    }
    return *this;
}

Url& Url::param(std::string_view nome, std::string_view valor)
{
    // Copied, because the views may refer to text that is gone by the time texto() runs.
    pares_.emplace_back(std::string(nome), std::string(valor));
    return *this;
}

// For example ("grupo", "eq", "A 1") ends up as "grupo=eq.A%201" in the default style.
Url& Url::filtro(std::string_view coluna, std::string_view operador, std::string_view valor)
{
    std::string v(operador);
    v.push_back('.');
    v.append(valor);
    pares_.emplace_back(std::string(coluna), std::move(v));
    return *this;
}

Url& Url::espaco_como_mais()
{
    espaco_mais_ = true;
    return *this;
}

Url& Url::com_interrogacao()
{
    interrogacao_ = true;
    return *this;
}

std::string Url::texto() const
{
    std::string saida = base_ + caminho_;
    if (pares_.empty()) {
        if (interrogacao_) saida.push_back('?');
        return saida;
    }
    char sep = '?';
    for (const auto& [nome, valor] : pares_) {
        saida.push_back(sep);
        sep = '&';
        saida += valor_consulta(nome, espaco_mais_);
        saida.push_back('=');
        saida += valor_consulta(valor, espaco_mais_);
    }
    return saida;
}

}  // namespace veltramond::rede::http
