#include "dados/leitura_lista.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace veltramond::dados::leitura_lista {

namespace {

using json = nlohmann::ordered_json;

// The members of every open object and the elements of every open array wait
// in two shared stacks; a container is made when it closes, with exactly its
// count, and its members moved in.
class Montador {
public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    Montador(int profundidade, const std::function<void(const json&)>& a_cada_elemento)
        : profundidade_(profundidade), a_cada_elemento_(a_cada_elemento)
    {
    }

    bool null() { return por(json(nullptr)); }
    bool boolean(bool v) { return por(json(v)); }
    bool number_integer(number_integer_t v) { return por(json(v)); }
    bool number_unsigned(number_unsigned_t v) { return por(json(v)); }
    bool number_float(number_float_t v, const string_t&) { return por(json(v)); }
    // Copied, not moved: the copy is allocated at its length, while the
    // parser's buffer keeps its room for the next text.
    bool string(string_t& v) { return por(json(v)); }
    bool binary(binary_t&) { return false; }  // JSON text has none

    bool start_object(std::size_t) { return abrir(true); }
    bool start_array(std::size_t) { return abrir(false); }

    bool key(string_t& chave)
    {
        Aberto& a = abertos_.back();
        // As the library's object does: a key already there keeps its place.
        for (std::size_t i = a.inicio; i < membros_.size(); ++i)
            if (membros_[i].first == chave) {
                a.destino = i;
                return true;
            }
        a.destino = membros_.size();
        membros_.emplace_back(chave, json());
        return true;
    }

    bool end_object()
    {
        const Aberto a = abertos_.back();
        abertos_.pop_back();
        json valor(json::value_t::object);
        auto& objeto = valor.get_ref<json::object_t&>();
        objeto.reserve(membros_.size() - a.inicio);
        // The vector's own append: the keys are already known to be distinct.
        for (std::size_t i = a.inicio; i < membros_.size(); ++i)
            objeto.json::object_t::Container::emplace_back(std::move(membros_[i].first), std::move(membros_[i].second));
        membros_.resize(a.inicio);
        return por(std::move(valor));
    }

    bool end_array()
    {
        const Aberto a = abertos_.back();
        abertos_.pop_back();
        json valor(json::value_t::array);
        auto& lista = valor.get_ref<json::array_t&>();
        lista.reserve(elementos_.size() - a.inicio);
        for (std::size_t i = a.inicio; i < elementos_.size(); ++i) lista.push_back(std::move(elementos_[i]));
        elementos_.resize(a.inicio);
        return por(std::move(valor));
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    json raiz;

private:
    struct Aberto {
        bool objeto;
        std::size_t inicio;       // first member or element in its stack
        std::size_t destino = 0;  // objects: the member the next value goes to
    };

    bool abrir(bool objeto)
    {
        if (abertos_.size() >= static_cast<std::size_t>(profundidade_)) return false;
        abertos_.push_back({objeto, objeto ? membros_.size() : elementos_.size()});
        return true;
    }

    bool por(json&& valor)
    {
        if (abertos_.empty()) {
            raiz = std::move(valor);
            return true;
        }
        const Aberto& a = abertos_.back();
        if (a.objeto) {
            membros_[a.destino].second = std::move(valor);
        } else {
            elementos_.push_back(std::move(valor));
            if (abertos_.size() == 1 && a_cada_elemento_) a_cada_elemento_(elementos_.back());
        }
        return true;
    }

    int profundidade_;
    const std::function<void(const json&)>& a_cada_elemento_;
    std::vector<Aberto> abertos_;
    std::vector<std::pair<std::string, json>> membros_;
    std::vector<json> elementos_;
};

}  // namespace

json ler(std::string_view texto, int profundidade, const std::function<void(const json&)>& a_cada_elemento)
{
    // The parser would take a NUL for the end of the text and ignore the rest.
    if (std::memchr(texto.data(), '\0', texto.size()) != nullptr) return json(json::value_t::discarded);
    Montador m(profundidade, a_cada_elemento);
    if (!json::sax_parse(texto.data(), texto.data() + texto.size(), &m)) return json(json::value_t::discarded);
    return std::move(m.raiz);
}

TextoDoArquivo::~TextoDoArquivo()
{
    if (dados_) ::munmap(dados_, capacidade_);
}

bool TextoDoArquivo::crescer(std::size_t capacidade)
{
    void* novo = ::mmap(nullptr, capacidade, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (novo == MAP_FAILED) return false;
    if (dados_) {
        std::memcpy(novo, dados_, tamanho_);
        ::munmap(dados_, capacidade_);
    }
    dados_ = static_cast<char*>(novo);
    capacidade_ = capacidade;
    return true;
}

bool TextoDoArquivo::ler(const std::filesystem::path& caminho, std::size_t previsto)
{
    const int fd = ::open(caminho.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    tamanho_ = 0;
    maior_leitura_ = 0;
    // One byte past the size it had, so that a file that grew since is seen to.
    bool ok = capacidade_ > previsto || crescer(previsto + 1);
    while (ok) {
        if (tamanho_ == capacidade_ && !crescer(capacidade_ * 2)) {
            ok = false;
            break;
        }
        const ssize_t n = ::read(fd, dados_ + tamanho_, std::min(capacidade_ - tamanho_, LEITURA_MAXIMA));
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            tamanho_ += static_cast<std::size_t>(n);
            maior_leitura_ = std::max(maior_leitura_, static_cast<std::size_t>(n));
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace veltramond::dados::leitura_lista
