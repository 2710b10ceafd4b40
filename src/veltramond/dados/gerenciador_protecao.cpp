// Figure protection of locked experiments: the lock flag, the mirror of the
// figures of locked experiments, the restore of missing figures before a
// session, the figure usage map and homonymous figures.
#include <algorithm>
#include <mutex>
#include <stdexcept>

#include "dados/gerenciador.h"
#include "dados/gerenciador_interno.h"
#include "dados/reforco.h"

namespace veltramond::dados::gerenciador {

namespace fs = std::filesystem;
using namespace interno;

namespace {

// Serialises mirroring against pruning, so that a prune never removes a copy
// that a lock on another thread has just made. Never taken while the store's
// lock is held by the same call path.
std::mutex& lock_espelho()
{
    static std::mutex m;
    return m;
}

// Both _rels_protegidas and uso_de_figuras walk this list: a store missing from it would have the
// mirror copies of its locked experiments pruned as orphans.
constexpr const char* AMBIENTES[] = {"aula", "pesquisa"};

// Figures come in phase order with repeats kept; a record without a list of phases gives none.
// Callers turn each entry into the form they need with _rel or _abs.
std::vector<std::string> figuras_do_exp(const json& exp)
{
    std::vector<std::string> r;
    if (!exp.is_object()) return r;
    auto fases = exp.find("fases");
    if (fases == exp.end() || !fases->is_array()) return r;
    for (const auto& fase : *fases)
        for (auto& f : _figuras_rel_da_fase(fase)) r.push_back(std::move(f));
    return r;
}

// A key for comparing only, never a path to open: "Figs\A.PNG" and "figs/a.png" both give
// "figs/a.png". Both sides of a comparison must pass through here.
std::string chave_protegida(const std::string& rel)
{
    std::string k = rel;
    for (char& c : k)
        if (c == '\\') c = '/';
    return minusculas(k);
}

}  // namespace

// Takes the mirror's lock, so the caller must not hold the store's: _limpar_espelho_orfao takes
// them in the order mirror, then store, and the opposite order could deadlock.
void _espelhar_figuras_exp(const json& exp)
{
    const fs::path espelho = PASTA_ESPELHO();
    std::lock_guard<std::mutex> g(lock_espelho());
    for (const auto& figura : figuras_do_exp(exp)) {
        try {
            const std::string rel = _rel(figura);
            const fs::path origem = caminho_u8(_abs(figura));
            std::error_code ec;
            if (!fs::is_regular_file(origem, ec)) continue;
            if (!relativo_seguro(rel)) continue;
            const fs::path destino = espelho / caminho_u8(rel);
            fs::create_directories(destino.parent_path());
            if (!sem_links_abaixo(espelho, destino)) continue;
            // A copy already in the mirror is kept, even if the source has changed since.
            // symlink_status does not follow links, so a dangling link also counts as present.
            if (fs::exists(fs::symlink_status(destino, ec))) continue;
            copiar_por_temporario(origem, destino);
        } catch (...) {
            // One figure that cannot be copied does not stop the others.
        }
    }
}

// An empty set means that nothing is locked; nullopt means that this is unknown, and the prune
// then removes nothing.
std::optional<std::set<std::string>> _rels_protegidas()
{
    std::set<std::string> r;
    for (const char* ambiente : AMBIENTES) {
        EstadoCarga estado;
        std::shared_ptr<const json> dados;
        {
            // The lock covers only the read: the shared pointer keeps the list alive while it is
            // walked below.
            std::lock_guard<std::recursive_mutex> g(_lock());
            dados = ler_lista(_caminho(ambiente), estado);
        }
        // A list we could not read may hold locked experiments: protect everything.
        if (estado != EstadoCarga::ok && estado != EstadoCarga::ausente) return std::nullopt;
        for (const auto& registro : *dados) {
            if (!registro.is_object() || !reforco::verdade(registro.value("travado", json(false)))) continue;
            for (const auto& figura : figuras_do_exp(registro)) r.insert(chave_protegida(_rel(figura)));
        }
    }
    return r;
}

void _limpar_espelho_orfao()
{
    const fs::path espelho = PASTA_ESPELHO();
    std::lock_guard<std::mutex> g(lock_espelho());
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(espelho, ec))) return;
    // Read with the mirror's lock held. set_travado writes the flag before it mirrors, so a lock
    // set before this read is seen here, and one set later waits and makes its copies after the
    // prune.
    const auto protegidas = _rels_protegidas();
    if (!protegidas) return;
    // Paths are gathered first and removed after the walk, so the iterator never steps through a
    // directory that is changing under it.
    std::vector<fs::path> remover;
    for (fs::recursive_directory_iterator it(espelho, ec), fim; !ec && it != fim; it.increment(ec)) {
        const auto st = it->symlink_status(ec);
        // An entry whose status fails is kept, and the error is cleared because the loop condition
        // would otherwise end the walk. A link to a directory is not a directory here: it is
        // judged by its key like a file.
        if (ec || fs::is_directory(st)) {
            ec.clear();
            continue;
        }
        // Copies lie at the mirror's root plus their relative path, so taking the root away gives
        // back the text that _rels_protegidas made its keys from.
        const std::string chave = chave_protegida(texto_u8(it->path().lexically_relative(espelho).generic_u8string()));
        if (!protegidas->count(chave)) remover.push_back(it->path());
    }
    for (const auto& p : remover) fs::remove(p, ec);
}

// An unknown id changes no record and mirrors nothing, but the list is still written and unlocking
// still prunes. A failed write throws before the mirror is touched.
void set_travado(const std::string& ambiente, const std::string& exp_id, bool valor)
{
    // A copy of the record, so that mirroring can work from it once the store's lock is released.
    std::optional<json> gravado;
    {
        std::lock_guard<std::recursive_mutex> g(_lock());
        const fs::path caminho = _caminho(ambiente);
        ListaParaGravar dados = carregar_para_escrita(caminho);
        if (const std::size_t i = dados.posicao_do_id(exp_id); i < dados.size()) {
            json& registro = dados.alterar(i);
            registro["travado"] = valor;
            gravado = registro;
        }
        gravar_lista(caminho, std::move(dados));
    }
    try {
        if (valor && gravado) _espelhar_figuras_exp(*gravado);
        if (!valor) _limpar_espelho_orfao();
    } catch (...) {
        // The flag is written; an incomplete mirror is completed by the next lock.
    }
}

// The first record with this id decides, and only a JSON true counts as locked; a missing flag,
// another type or an unknown id gives false.
bool travado_atual(const std::string& ambiente, const std::string& exp_id)
{
    if (exp_id.empty()) return false;
    std::lock_guard<std::recursive_mutex> g(_lock());
    EstadoCarga estado;
    const auto dados = ler_lista(_caminho(ambiente), estado);
    for (const auto& registro : *dados) {
        if (!registro.is_object() || texto_de(registro, "id") != exp_id) continue;
        const auto t = registro.find("travado");
        return t != registro.end() && t->is_boolean() && t->get<bool>();
    }
    return false;
}

// Check and write share one hold of the store's lock, so no other thread can lock the experiment
// in between. The lock is recursive, which lets travado_atual take it again. gravar runs under it
// and must not call anything that takes the mirror's lock, such as set_travado.
bool se_destravado(const std::string& ambiente, const std::string& exp_id, const std::function<void()>& gravar)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    if (travado_atual(ambiente, exp_id)) return false;
    gravar();
    return true;
}

// The way back from _espelhar_figuras_exp: a figure still in place is never overwritten, and one
// with no mirror copy is skipped. Returns how many were copied; a figure that throws is not
// counted and does not stop the rest.
int restaurar_figuras_ausentes(const json& exp)
{
    const fs::path pool = PASTA_FIGURAS();
    const fs::path espelho = PASTA_ESPELHO();
    int copiadas = 0;
    for (const auto& figura : figuras_do_exp(exp)) {
        try {
            const fs::path dado = caminho_u8(figura);
            const fs::path destino = dado.is_absolute() ? dado : caminho_u8(_abs(figura));
            std::error_code ec;
            if (fs::is_regular_file(destino, ec)) continue;
            const std::string rel = _rel(figura);
            if (!relativo_seguro(rel)) continue;
            const fs::path origem = espelho / caminho_u8(rel);
            if (!fs::is_regular_file(origem, ec)) continue;
            fs::create_directories(destino.parent_path());
            if (!sem_links_abaixo(pool, destino)) continue;
            copiar_por_temporario(origem, destino);
            ++copiadas;
        } catch (...) {
        }
    }
    return copiadas;
}

// Works on the text of the path, so the file need not exist and links are not resolved:
// "/p/x/../a.png" gives "/p/a.png". Lookups in the map of uso_de_figuras need a key made here.
std::string chave_uso_figura(const fs::path& caminho)
{
    std::error_code ec;
    fs::path p = fs::absolute(caminho, ec);
    if (ec) p = caminho;
    return texto_u8(p.lexically_normal());
}

std::map<std::string, UsoFigura> uso_de_figuras()
{
    std::map<std::string, UsoFigura> mapa;
    for (const char* ambiente : AMBIENTES) {
        std::shared_ptr<const json> dados;
        {
            std::lock_guard<std::recursive_mutex> g(_lock());
            EstadoCarga estado;
            dados = ler_lista(_caminho(ambiente), estado);
            // A list that exists but cannot be read would hide the locks it
            // holds: the caller must not take the map as complete.
            if (estado != EstadoCarga::ok && estado != EstadoCarga::ausente)
                throw std::runtime_error(std::string("lista de experimentos ilegivel: ") + ambiente);
        }
        for (const auto& registro : *dados) {
            if (!registro.is_object()) continue;
            // The displayed name wins over the plain one. Names are listed once per figure, so two
            // nameless experiments sharing a picture show as a single "?": the lists count names,
            // not experiments.
            std::string nome = "?";
            if (texto_nao_vazio(registro, "nome_exibido"))
                nome = registro["nome_exibido"].get<std::string>();
            else if (texto_nao_vazio(registro, "nome"))
                nome = registro["nome"].get<std::string>();
            const bool travado = reforco::verdade(registro.value("travado", json(false)));
            for (const auto& figura : figuras_do_exp(registro)) {
                UsoFigura& uso = mapa[chave_uso_figura(caminho_u8(_abs(figura)))];
                if (std::find(uso.nomes.begin(), uso.nomes.end(), nome) == uso.nomes.end()) uso.nomes.push_back(nome);
                if (travado) {
                    // One locked experiment is enough to mark the figure, and later unlocked ones
                    // do not clear it.
                    uso.travado = true;
                    if (std::find(uso.nomes_travados.begin(), uso.nomes_travados.end(), nome) ==
                        uso.nomes_travados.end())
                        uso.nomes_travados.push_back(nome);
                }
            }
        }
    }
    return mapa;
}

// Each later file is paired with the first of its name: a/x.png, b/x.png and c/x.png give the
// pairs a-b and a-c, not b-c. Names compare with their case, across all phases.
std::vector<Homonimo> detectar_figuras_homonimas(const json& fases)
{
    std::vector<Homonimo> r;
    if (!fases.is_array()) return r;
    std::set<std::string> vistos;
    std::map<std::string, std::string> primeiro_por_nome;
    for (const auto& fase : fases) {
        if (!fase.is_object()) continue;
        auto e = fase.find("estimulos");
        if (e == fase.end() || !e->is_array()) continue;
        for (const auto& c : *e) {
            if (!c.is_string()) continue;
            const std::string& caminho = c.get_ref<const std::string&>();
            std::error_code ec;
            // Paths are tested as given, without _abs. A repeated path is the same picture, not a
            // homonym, and a missing file never becomes the first of its name.
            if (vistos.count(caminho) || !fs::is_regular_file(caminho_u8(caminho), ec)) continue;
            vistos.insert(caminho);
            const std::string nome = texto_u8(caminho_u8(caminho).filename());
            auto it = primeiro_por_nome.find(nome);
            if (it != primeiro_por_nome.end()) {
                if (it->second != caminho) r.push_back({nome, it->second, caminho});
            } else {
                primeiro_por_nome.emplace(nome, caminho);
            }
        }
    }
    return r;
}

}  // namespace veltramond::dados::gerenciador
