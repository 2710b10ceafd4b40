#include "dados/leitura_lista.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <cstdlib>
#include <exception>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "base/prioridade_thread.h"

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
    {}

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

bool em_branco(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Where a list may be cut into `partes` runs of about equal size: commas that
// end a line whose next line starts at the first element's indent. In a
// valid text a line break is never inside a string, and a deeper element
// sits further in; a text laid out otherwise is found invalid when its runs
// are read, and then read whole.
std::vector<std::size_t> cortes_da_lista(std::string_view t, int partes)
{
    std::vector<std::size_t> r;
    std::size_t i = 0;
    while (i < t.size() && em_branco(t[i])) ++i;
    if (i + 1 >= t.size() || t[i] != '[' || t[i + 1] != '\n') return r;
    std::size_t j = i + 2;
    while (j < t.size() && (t[j] == ' ' || t[j] == '\t')) ++j;
    if (j >= t.size() || em_branco(t[j])) return r;
    std::string marca = ",\n";
    marca.append(t.substr(i + 2, j - (i + 2)));
    std::size_t de = j;
    for (int k = 1; k < partes; ++k) {
        std::size_t alvo = std::max(de, t.size() / static_cast<std::size_t>(partes) * static_cast<std::size_t>(k));
        for (;;) {
            if (alvo >= t.size()) return r;
            const void* achado = ::memmem(t.data() + alvo, t.size() - alvo, marca.data(), marca.size());
            if (!achado) return r;
            const std::size_t p = static_cast<std::size_t>(static_cast<const char*>(achado) - t.data());
            const std::size_t depois = p + marca.size();
            if (depois < t.size() && !em_branco(t[depois])) {
                r.push_back(p);
                de = depois;
                break;
            }
            alvo = p + 1;
        }
    }
    return r;
}

// The cut bytes, each comma made the end of its run and the line break after
// it the start of the next, as long as the runs are being read.
class CortesFeitos {
public:
    CortesFeitos(char* texto, const std::vector<std::size_t>& cortes) : texto_(texto), cortes_(cortes)
    {
        for (const std::size_t p : cortes_) {
            texto_[p] = ']';
            texto_[p + 1] = '[';
        }
    }
    ~CortesFeitos()
    {
        for (const std::size_t p : cortes_) {
            texto_[p] = ',';
            texto_[p + 1] = '\n';
        }
    }
    CortesFeitos(const CortesFeitos&) = delete;
    CortesFeitos& operator=(const CortesFeitos&) = delete;

private:
    char* texto_;
    const std::vector<std::size_t>& cortes_;
};

// ler() on a text already known to hold no NUL.
json montar_sem_nul(std::string_view texto, int profundidade, const std::function<void(const json&)>& a_cada_elemento)
{
    Montador m(profundidade, a_cada_elemento);
    if (!json::sax_parse(texto.data(), texto.data() + texto.size(), &m)) return json(json::value_t::discarded);
    return std::move(m.raiz);
}

}  // namespace

json ler_em_partes(char* texto, std::size_t tamanho, int partes, int profundidade,
                   const std::function<void(int, const json&)>& a_cada_elemento, const std::function<void()>& recomecar)
{
    const std::string_view t(texto, tamanho);
    const auto inteiro = [&] {
        const HeapPreparado heap(tamanho);
        if (recomecar) recomecar();
        std::function<void(const json&)> ver;
        if (a_cada_elemento) ver = [&a_cada_elemento](const json& e) { a_cada_elemento(0, e); };
        return ler(t, profundidade, ver);
    };
    if (partes < 2 || std::memchr(texto, '\0', tamanho) != nullptr) return inteiro();
    const std::vector<std::size_t> cortes = cortes_da_lista(t, partes);
    if (cortes.empty()) return inteiro();
    // Run k: from its cut's line break (made '[') to the next cut's comma
    // (made ']') inclusive; the first from the start, the last to the end.
    const std::size_t n = cortes.size() + 1;
    std::vector<std::string_view> trechos;
    for (std::size_t k = 0; k < n; ++k) {
        const std::size_t inicio = k == 0 ? 0 : cortes[k - 1] + 1;
        const std::size_t fim = k + 1 < n ? cortes[k] + 1 : tamanho;
        trechos.push_back(t.substr(inicio, fim - inicio));
    }
    std::vector<json> lidos(n);
    std::vector<std::exception_ptr> falhas(n);
    const auto ler_trecho = [&](std::size_t k) {
        try {
            const HeapPreparado heap(trechos[k].size());
            std::function<void(const json&)> ver;
            if (a_cada_elemento)
                ver = [&a_cada_elemento, k](const json& e) { a_cada_elemento(static_cast<int>(k), e); };
            // The whole text was looked through for a NUL before it was cut.
            lidos[k] = montar_sem_nul(trechos[k], profundidade, ver);
        } catch (...) {
            falhas[k] = std::current_exception();
        }
    };
    {
        const CortesFeitos feitos(texto, cortes);
        std::vector<std::jthread> fios;
        std::size_t k = 1;
        try {
            for (; k < n; ++k)
                fios.emplace_back([&ler_trecho, k] {
                    // The interface thread, waking on a core the read has taken, missed frames.
                    base::baixar_prioridade_thread_atual();
                    ler_trecho(k);
                });
        } catch (const std::system_error&) {
            // No thread to be had: the rest here, in turn.
        }
        for (std::size_t resto = k; resto < n; ++resto) ler_trecho(resto);
        ler_trecho(0);
    }
    for (const auto& f : falhas)
        if (f) std::rethrow_exception(f);
    // Runs that are each a list of at least one element join into the list
    // the whole text is; anything else, and the text is read whole.
    std::size_t total = 0;
    for (const json& l : lidos) {
        if (!l.is_array() || l.empty()) return inteiro();
        total += l.size();
    }
    json r(json::value_t::array);
    auto& lista = r.get_ref<json::array_t&>();
    lista.reserve(total);
    for (json& l : lidos)
        for (json& e : l.get_ref<json::array_t&>()) lista.push_back(std::move(e));
    return r;
}

json ler(std::string_view texto, int profundidade, const std::function<void(const json&)>& a_cada_elemento)
{
    // The parser would take a NUL for the end of the text and ignore the rest.
    if (std::memchr(texto.data(), '\0', texto.size()) != nullptr) return json(json::value_t::discarded);
    return montar_sem_nul(texto, profundidade, a_cada_elemento);
}

namespace {

// Blocks this large come from the heap once the library's threshold for
// giving a block a mapping of its own has risen past them; it rises, as its
// manual says, when such a mapped block is freed.
constexpr std::size_t BLOCO_DO_HEAP = std::size_t{4} << 20;

}  // namespace

HeapPreparado::HeapPreparado(std::size_t bytes)
{
    if (bytes < MINIMO || ::gettid() == ::getpid()) return;
    const std::size_t alvo = bytes * BYTES_POR_BYTE;
    // Taken and given back first: mapped apart, it raises the threshold.
    // (Held in a volatile, or the compiler drops the pair.)
    void* volatile ensaio = std::malloc(BLOCO_DO_HEAP);
    std::free(ensaio);
    std::vector<void*> feitos;
    feitos.reserve(alvo / BLOCO_DO_HEAP + 1);
    while (preparado_ < alvo) {
        void* p = std::malloc(BLOCO_DO_HEAP);
        if (!p) break;
        feitos.push_back(p);
        preparado_ += BLOCO_DO_HEAP;
    }
    blocos_ = feitos.size();
    if (feitos.empty()) return;
    // The last is held: freed, it would join the rest to the heap's top,
    // which is then trimmed back at once.
    retido_ = feitos.back();
    feitos.pop_back();
    for (void* p : feitos) std::free(p);
}

HeapPreparado::~HeapPreparado() { std::free(retido_); }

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
