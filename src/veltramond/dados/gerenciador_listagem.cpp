// The listings of the experiment store and the handed-out form of its
// records (absolute figure paths, grid cells whose picture is missing met
// with the stimulus of the same name, schedule aliases resolved). A listing
// holds the stored list and converts each record when it is first asked
// for: the screen that lists a thousand experiments draws its cards from
// what the store holds and converts only the record a button is pressed for.
#include <algorithm>
#include <cerrno>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include <sys/stat.h>

#include "dados/gerenciador.h"
#include "dados/gerenciador_interno.h"

namespace veltramond::dados::gerenciador {

namespace fs = std::filesystem;
using namespace interno;

// ---------------------------------------------------------------- handed-out form

namespace {

bool celula_vazia(const json& v) { return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()); }

bool existe_arquivo(const std::string& caminho, CacheExiste* cache)
{
    if (cache) {
        auto it = cache->find(caminho);
        if (it != cache->end()) return it->second;
    }
    std::error_code ec;
    const bool r = fs::is_regular_file(caminho_u8(caminho), ec);
    if (cache) cache->emplace(caminho, r);
    return r;
}

std::string nome_de_arquivo(const std::string& caminho)
{
    const auto p = caminho.find_last_of('/');
    return p == std::string::npos ? caminho : caminho.substr(p + 1);
}

// A picture's path in handed-out form, its text made once.
json abs_j(const json& v)
{
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) return v;
    return _abs(v.get_ref<const std::string&>());
}

// The grid of a phase in handed-out form: empty cells become null; a cell
// whose picture is missing meets the stimulus of the same file name.
json grade_entregue(const json& posicoes, const json& estimulos, CacheExiste* cache)
{
    json r(json::value_t::array);
    auto& celulas = r.get_ref<json::array_t&>();
    celulas.reserve(posicoes.size());
    std::unordered_map<std::string, std::string> por_nome;
    bool montado = false;
    for (const auto& original : posicoes) {
        if (celula_vazia(original)) {
            celulas.emplace_back(nullptr);
            continue;
        }
        json& cel = celulas.emplace_back(abs_j(original));
        if (!cel.is_string() || existe_arquivo(cel.get_ref<const std::string&>(), cache)) continue;
        if (!montado) {
            for (const auto& st : estimulos)
                if (st.is_string())
                    por_nome[minusculas(nome_de_arquivo(st.get<std::string>()))] = st.get<std::string>();
            montado = true;
        }
        auto it = por_nome.find(minusculas(nome_de_arquivo(cel.get_ref<const std::string&>())));
        if (it != por_nome.end()) cel = it->second;
    }
    return r;
}

// A phase in handed-out form, keys in their order: stimuli, fixed picture
// and grid with absolute paths, the schedule's alias resolved, and stimuli
// that are missing (added last) or not a list made an empty list.
json fase_entregue(const json& fase, CacheExiste* cache)
{
    json r(json::value_t::object);
    auto& o = r.get_ref<json::object_t&>();
    o.reserve(fase.size() + 1);
    // The keys of an object are distinct: appended without a search.
    const auto por = [&o](const std::string& chave, json valor) -> json& {
        return o.json::object_t::Container::emplace_back(chave, std::move(valor)).second;
    };
    const json* estimulos = nullptr;
    const json* posicoes = nullptr;
    std::size_t lugar_posicoes = 0;
    for (auto it = fase.begin(); it != fase.end(); ++it) {
        const std::string& chave = it.key();
        const json& v = it.value();
        if (chave == "estimulos") {
            json lista(json::value_t::array);
            if (v.is_array()) {
                auto& a = lista.get_ref<json::array_t&>();
                a.reserve(v.size());
                for (const auto& c : v) a.push_back(abs_j(c));
            }
            estimulos = &por(chave, std::move(lista));
        } else if (chave == "figura_fixa") {
            por(chave, abs_j(v));
        } else if (chave == "posicoes_estimulos" && v.is_array() && !v.empty()) {
            // Made once the stimuli are known, which may come later.
            posicoes = &v;
            lugar_posicoes = o.size();
            por(chave, nullptr);
        } else if (chave == "esquema" && v.is_string()) {
            auto a = _ESQUEMA_ALIAS.find(v.get_ref<const std::string&>());
            if (a != _ESQUEMA_ALIAS.end())
                por(chave, json(a->second));
            else
                por(chave, v);
        } else {
            por(chave, v);
        }
    }
    if (!estimulos) estimulos = &por("estimulos", json::array());
    if (posicoes)
        (o.begin() + static_cast<std::ptrdiff_t>(lugar_posicoes))->second =
            grade_entregue(*posicoes, *estimulos, cache);
    return r;
}

}  // namespace

namespace interno {

json entregue(const json& exp, CacheExiste* cache)
{
    if (!exp.is_object()) return exp;
    auto fases = exp.find("fases");
    if (fases == exp.end() || !fases->is_array()) return exp;
    json r(json::value_t::object);
    auto& o = r.get_ref<json::object_t&>();
    o.reserve(exp.size());
    for (auto it = exp.begin(); it != exp.end(); ++it) {
        if (it == fases) {
            json lista(json::value_t::array);
            auto& a = lista.get_ref<json::array_t&>();
            a.reserve(fases->size());
            // Not one conditional expression: its type would be the stored
            // phase's (const), and the phase just made would be copied again.
            for (const auto& fase : *fases) {
                if (fase.is_object())
                    a.push_back(fase_entregue(fase, cache));
                else
                    a.push_back(fase);
            }
            o.json::object_t::Container::emplace_back(it.key(), std::move(lista));
        } else {
            o.json::object_t::Container::emplace_back(it.key(), it.value());
        }
    }
    return r;
}

}  // namespace interno

json _exp_para_absoluto(const json& exp) { return entregue(exp, nullptr); }

// ---------------------------------------------------------------- listings

Lista::Conversao::Conversao(std::shared_ptr<const json> guardada) : guardada_(std::move(guardada))
{
    objetos_.reserve(static_cast<std::size_t>(std::count_if(
        guardada_->begin(), guardada_->end(), [](const json& registro) { return registro.is_object(); })));
    for (const auto& registro : *guardada_)
        if (registro.is_object()) objetos_.push_back(&registro);
    entregues_ = json(json::value_t::array);
    entregues_.get_ref<json::array_t&>().resize(objetos_.size());
    feitos_ = std::make_unique<std::once_flag[]>(objetos_.size());
}

void Lista::Conversao::converter(std::size_t i, CacheExiste& cache) const
{
    std::call_once(feitos_[i], [&] {
        entregues_.get_ref<json::array_t&>()[i] = interno::entregue(*objetos_[i], &cache);
        convertidos_.fetch_add(1, std::memory_order_relaxed);
    });
}

void Lista::Conversao::anotar(CacheExiste&& cache) const
{
    if (cache.empty()) return;
    std::lock_guard<std::mutex> g(existencias_mutex_);
    existencias_.merge(cache);
}

const json& Lista::Conversao::entregue(std::size_t i) const
{
    CacheExiste cache;
    converter(i, cache);
    anotar(std::move(cache));
    return entregues_[i];
}

const json& Lista::Conversao::todos() const
{
    std::call_once(todos_, [this] {
        // One cache for the whole list: a picture used by many experiments is looked up once.
        CacheExiste cache;
        for (std::size_t i = 0; i < objetos_.size(); ++i) converter(i, cache);
        anotar(std::move(cache));
    });
    return entregues_;
}

bool Lista::Conversao::existencias_valem() const
{
    CacheExiste existencias;
    {
        std::lock_guard<std::mutex> g(existencias_mutex_);
        existencias = existencias_;
    }
    for (const auto& [caminho, existia] : existencias) {
        std::error_code ec;
        if (fs::is_regular_file(caminho_u8(caminho), ec) != existia) return false;
    }
    return true;
}

Lista::Lista(std::shared_ptr<const Conversao> conversao) : conversao_(std::move(conversao))
{
    if (!conversao_) prontos_ = vazia();
}

const std::shared_ptr<const json>& Lista::vazia()
{
    static const std::shared_ptr<const json> v = std::make_shared<const json>(json::array());
    return v;
}

const json& Lista::registros() const { return conversao_ ? conversao_->todos() : *prontos_; }

std::size_t Lista::size() const { return conversao_ ? conversao_->size() : prontos_->size(); }

const json& Lista::operator[](std::size_t i) const { return conversao_ ? conversao_->entregue(i) : (*prontos_)[i]; }

const json& Lista::como_guardado(std::size_t i) const
{
    return conversao_ ? conversao_->como_guardado(i) : (*prontos_)[i];
}

std::size_t Lista::posicao_do_id(std::string_view id) const
{
    const std::size_t n = size();
    for (std::size_t i = 0; i < n; ++i) {
        const json& r = como_guardado(i);
        if (!r.is_object()) continue;
        auto it = r.find("id");
        if (it != r.end() && it->is_string() && it->get_ref<const std::string&>() == id) return i;
    }
    return n;
}

std::size_t Lista::_convertidos() const { return conversao_ ? conversao_->convertidos() : 0; }

namespace {

Lista listar_arquivo(const fs::path& caminho)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    EstadoCarga estado;
    std::shared_ptr<const json> dados = ler_lista(caminho, estado);
    if (auto c = conversao_guardada(caminho, dados); c && c->existencias_valem()) return Lista(std::move(c));
    // Making the conversion converts nothing yet: that is left to whoever asks for a record.
    auto c = std::make_shared<const Lista::Conversao>(std::move(dados));
    guardar_conversao(caminho, c);
    return Lista(std::move(c));
}

}  // namespace

Lista listar(const std::string& ambiente) { return listar_arquivo(_caminho(ambiente)); }

Lista listar_lixeira(const std::string& ambiente) { return listar_arquivo(_caminho(ambiente, true)); }

std::optional<Lista> listagem_guardada(const std::string& ambiente, bool lixeira)
{
    const fs::path caminho = _caminho(ambiente, lixeira);
    // A reader on a worker holds the lock for a whole parse: then it is not ready.
    std::unique_lock<std::recursive_mutex> g(_lock(), std::try_to_lock);
    if (!g.owns_lock()) return std::nullopt;
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) return errno == ENOENT ? std::optional<Lista>(Lista()) : std::nullopt;
    const std::shared_ptr<const json> dados = lista_vigente(caminho, st);
    if (!dados) return std::nullopt;
    auto c = conversao_guardada(caminho, dados);
    if (!c || !c->existencias_valem()) return std::nullopt;
    return Lista(std::move(c));
}

}  // namespace veltramond::dados::gerenciador
