// Experiment store: folders, load and save of the list files, quarantine,
// figure paths made relative, creation, merge on save, and the lifecycle
// operations (visibility, trash, restore, duplicate, name check). The
// listings and the handed-out form are in gerenciador_listagem.cpp.
#include "dados/gerenciador.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <memory>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>
#include <unordered_map>

#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <QUuid>

#include "base/_base.h"
#include "dados/gerenciador_interno.h"
#include "dados/leitura_lista.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "dados/texto_lista.h"

namespace veltramond::dados::gerenciador {

namespace fs = std::filesystem;
using namespace interno;

ErroGerenciador::ErroGerenciador(std::string chave, const std::string& detalhe)
    : std::runtime_error(detalhe.empty() ? chave : chave + ": " + detalhe), chave_(std::move(chave))
{}

// ---------------------------------------------------------------- folders

namespace {

struct Pastas {
    fs::path raiz, dados, figuras, espelho;
    std::string figuras_texto;
    fs::path figuras_normal;           // the pictures folder in normal form
    std::string figuras_normal_texto;  // the same as text, with no trailing separator
};

std::mutex g_pastas_mutex;
std::atomic<const Pastas*> g_pastas{nullptr};
// Never freed: references handed out stay valid after _reiniciar_para_testes.
std::vector<std::unique_ptr<Pastas>> g_pastas_todas;

const Pastas* pastas()
{
    if (const Pastas* p = g_pastas.load(std::memory_order_acquire)) return p;
    std::lock_guard<std::mutex> g(g_pastas_mutex);
    if (const Pastas* p = g_pastas.load(std::memory_order_acquire)) return p;
    auto p = std::make_unique<Pastas>();
    p->raiz = base::PASTA_DADOS();
    p->dados = p->raiz / "dados";
    p->figuras = p->raiz / "figuras";
    p->espelho = base::PASTA_LOCAL() / "figuras_protegidas";
    p->figuras_texto = interno::texto_u8(p->figuras);
    while (p->figuras_texto.size() > 1 && p->figuras_texto.back() == '/') p->figuras_texto.pop_back();
    p->figuras_normal = p->figuras.lexically_normal();
    p->figuras_normal_texto = interno::texto_u8(p->figuras_normal);
    while (p->figuras_normal_texto.size() > 1 && p->figuras_normal_texto.back() == '/')
        p->figuras_normal_texto.pop_back();
    g_pastas_todas.push_back(std::move(p));
    g_pastas.store(g_pastas_todas.back().get(), std::memory_order_release);
    return g_pastas_todas.back().get();
}

// Parsed lists, each kept with the identity of the file it came from and
// used only while the file on disk still has that identity. Our writes
// always make a new file (atomic rename), so any change, ours or not, shows
// as a new identity. Guarded by _lock().
struct Identidade {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t tamanho = 0;
    long long mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const Identidade&) const = default;
};
struct Guardada {
    Identidade id;
    std::shared_ptr<json> lista;  // as stored
    // The listings' conversion of that list, reused while the existence
    // tests of grid-cell pictures it relied on hold.
    std::shared_ptr<const Lista::Conversao> conversao;
    // The text of each record in the file, when the store wrote it (else none).
    std::vector<std::string> textos;
};
std::map<std::string, Guardada> g_guardadas;

std::mutex g_ids_mutex;
std::set<std::string> g_ids_criados_aqui;

}  // namespace

const fs::path& _RAIZ_DADOS() { return pastas()->raiz; }
const fs::path& PASTA_DADOS() { return pastas()->dados; }
const fs::path& PASTA_FIGURAS() { return pastas()->figuras; }
const fs::path& PASTA_ESPELHO() { return pastas()->espelho; }

std::recursive_mutex& _lock()
{
    static std::recursive_mutex m;
    return m;
}

void _reiniciar_para_testes()
{
    {
        std::lock_guard<std::mutex> g(g_pastas_mutex);
        g_pastas.store(nullptr, std::memory_order_release);
    }
    {
        std::lock_guard<std::recursive_mutex> g(_lock());
        g_guardadas.clear();
    }
    std::lock_guard<std::mutex> g(g_ids_mutex);
    g_ids_criados_aqui.clear();
}

// ---------------------------------------------------------------- helpers

namespace interno {

fs::path caminho_u8(std::string_view texto)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(texto.data()), texto.size()));
}

std::string texto_u8(const fs::path& caminho)
{
    const std::u8string s = caminho.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

std::string agora_utc()
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S+00:00", &tm);
    return buf;
}

std::string agora_local(const char* formato)
{
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, formato, &tm);
    return buf;
}

std::string novo_uuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

std::string minusculas(std::string_view texto)
{
    bool ascii = true;
    for (char c : texto)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        std::string r(texto);
        for (char& c : r)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        return r;
    }
    return QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size())).toLower().toStdString();
}

bool texto_nao_vazio(const json& obj, const char* chave)
{
    if (!obj.is_object()) return false;
    auto it = obj.find(chave);
    return it != obj.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

std::string texto_de(const json& obj, const char* chave)
{
    if (!obj.is_object()) return {};
    auto it = obj.find(chave);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string{};
}

bool relativo_seguro(const std::string& rel)
{
    if (rel.empty() || rel.front() == '/' || rel.front() == '\\') return false;
    // A drive ("C:") would make the part absolute on Windows; a ":" further
    // on is a legal character of a Linux name ("foto 12:30.png").
    if (rel.size() >= 2 && rel[1] == ':' && std::isalpha(static_cast<unsigned char>(rel[0]))) return false;
    std::string parte;
    auto fim_de_parte = [&]() { return parte == ".."; };
    for (char c : rel) {
        if (c == '/' || c == '\\') {
            if (fim_de_parte()) return false;
            parte.clear();
        } else {
            parte.push_back(c);
        }
    }
    if (fim_de_parte()) return false;
    const fs::path norm = caminho_u8(rel).lexically_normal();
    return !norm.empty() && !norm.is_absolute() && norm != "." && *norm.begin() != "..";
}

bool sem_links_abaixo(const fs::path& base, const fs::path& alvo)
{
    const fs::path rel = alvo.lexically_relative(base);
    if (rel.empty() || *rel.begin() == "..") return false;
    fs::path atual = base;
    for (const auto& parte : rel) {
        atual /= parte;
        std::error_code ec;
        const auto st = fs::symlink_status(atual, ec);
        if (ec || !fs::exists(st)) return true;  // nothing further exists yet
        if (fs::is_symlink(st)) return false;
    }
    return true;
}

namespace {

fs::path nome_temporario(const fs::path& destino)
{
    static std::atomic<unsigned> contador{0};
    return base::io_atomico::nome_temporario_numerado(destino, contador++);
}

// Moves `tmp` to `destino` unless something is already there (link + unlink
// is a rename that refuses to replace).
void publicar_sem_substituir(const fs::path& tmp, const fs::path& destino)
{
    if (::link(tmp.c_str(), destino.c_str()) == 0) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return;
    }
    const int erro = errno;
    if (erro == EEXIST) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw fs::filesystem_error("destino ja existe", destino, std::make_error_code(std::errc::file_exists));
    }
    // File systems without hard links: test, then rename.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(destino, ec))) {
        fs::remove(tmp, ec);
        throw fs::filesystem_error("destino ja existe", destino, std::make_error_code(std::errc::file_exists));
    }
    fs::rename(tmp, destino);
}

}  // namespace

void copiar_por_temporario(const fs::path& origem, const fs::path& destino)
{
    const fs::path tmp = nome_temporario(destino);
    try {
        fs::copy_file(origem, tmp, fs::copy_options::overwrite_existing);
        fs::last_write_time(tmp, fs::last_write_time(origem));
        fs::permissions(tmp, fs::status(origem).permissions(), fs::perm_options::replace);
        publicar_sem_substituir(tmp, destino);
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

void gravar_novo_por_temporario(const fs::path& destino, const std::function<void(const fs::path&)>& escrever)
{
    const fs::path tmp = nome_temporario(destino);
    try {
        escrever(tmp);
        publicar_sem_substituir(tmp, destino);
    } catch (...) {
        std::error_code ec;
        fs::remove(tmp, ec);
        throw;
    }
}

void gravar_novo_por_temporario(const fs::path& destino, std::string_view dados)
{
    gravar_novo_por_temporario(destino, [&](const fs::path& tmp) {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        if (!f) throw fs::filesystem_error("nao foi possivel criar", tmp, std::make_error_code(std::errc::io_error));
        f.write(dados.data(), static_cast<std::streamsize>(dados.size()));
        f.flush();
        if (!f) throw fs::filesystem_error("falha ao gravar", tmp, std::make_error_code(std::errc::io_error));
    });
}

}  // namespace interno

// ---------------------------------------------------------------- files

fs::path _caminho(const std::string& ambiente, bool lixeira)
{
    return PASTA_DADOS() / caminho_u8(std::string(lixeira ? "lixeira" : "experimentos") + "_" + ambiente + ".json");
}

void _isolar_arquivo_corrompido(const fs::path& caminho) noexcept { base::de_lado::por_de_lado(caminho); }

namespace {

std::optional<Identidade> identidade_de(const struct stat& st)
{
    Identidade id;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.tamanho = st.st_size;
    id.mtime_s = st.st_mtim.tv_sec;
    id.mtime_ns = st.st_mtim.tv_nsec;
    id.ctime_s = st.st_ctim.tv_sec;
    id.ctime_ns = st.st_ctim.tv_nsec;
    return id;
}

const std::shared_ptr<json>& lista_vazia()
{
    static const auto vazia = std::make_shared<json>(json::array());
    return vazia;
}

}  // namespace

namespace {

// A store file of many megabytes is read in runs on the cores this process
// may use, a megabyte or more to a run (below that a thread costs more than
// it saves).
constexpr int RUNS_MAXIMOS = 4;

int runs_para(std::size_t bytes)
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const int nucleos = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
    const auto por_tamanho = static_cast<int>(std::min<std::size_t>(bytes >> 20, RUNS_MAXIMOS));
    return std::max(1, std::min(nucleos, por_tamanho));
}

// The kept list of `caminho`, read again when the file changed.
std::shared_ptr<const json> ler_lista_guardada(const fs::path& caminho, EstadoCarga& estado)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    const std::string chave = caminho.string();
    struct stat st {};
    if (::stat(caminho.c_str(), &st) != 0) {
        g_guardadas.erase(chave);
        estado = errno == ENOENT ? EstadoCarga::ausente : EstadoCarga::ilegivel;
        return lista_vazia();
    }
    const Identidade id = *identidade_de(st);
    if (auto it = g_guardadas.find(chave); it != g_guardadas.end()) {
        if (it->second.id == id) {
            estado = EstadoCarga::ok;
            return it->second.lista;
        }
        g_guardadas.erase(it);
    }
    estado = EstadoCarga::ilegivel;
    if (S_ISDIR(st.st_mode)) return lista_vazia();
    leitura_lista::TextoDoArquivo texto;
    if (!texto.ler(caminho, static_cast<std::size_t>(st.st_size))) return lista_vazia();
    const std::size_t bytes = texto.texto().size();
    auto valor = std::make_shared<json>(leitura_lista::ler_em_partes(texto.dados(), bytes, runs_para(bytes),
                                                                     base::json_entrada::PROFUNDIDADE_MAXIMA, {}, {}));
    // Invalid JSON and invalid UTF-8 both end here; so does JSON that is not a
    // list, or anything after the list (a NUL byte once hid a tail).
    if (valor->is_discarded() || !valor->is_array()) {
        _isolar_arquivo_corrompido(caminho);
        std::error_code ec;
        // A damaged file that could not be set aside must not be written over.
        estado = fs::exists(fs::symlink_status(caminho, ec)) ? EstadoCarga::ilegivel : EstadoCarga::corrompido;
        return lista_vazia();
    }
    estado = EstadoCarga::ok;
    g_guardadas[chave] = Guardada{id, valor};
    return valor;
}

}  // namespace

namespace interno {

std::shared_ptr<const json> ler_lista(const fs::path& caminho, EstadoCarga& estado)
{
    return ler_lista_guardada(caminho, estado);
}

ListaParaGravar carregar_para_escrita(const fs::path& caminho)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    EstadoCarga estado;
    std::shared_ptr<const json> lista = ler_lista(caminho, estado);
    if (estado == EstadoCarga::ilegivel) throw ErroGerenciador("gerenciador.erro_lista_ilegivel", texto_u8(caminho));
    auto it = g_guardadas.find(caminho.string());
    if (it == g_guardadas.end()) return ListaParaGravar(*lista, {});
    // The list is about to be replaced: take the kept copy instead of copying
    // it, unless a reader still holds it. Its texts go with it.
    std::shared_ptr<json> proprio = std::move(it->second.lista);
    std::vector<std::string> textos = std::move(it->second.textos);
    g_guardadas.erase(it);
    lista.reset();
    if (proprio.use_count() == 1) return ListaParaGravar(std::move(*proprio), std::move(textos));
    return ListaParaGravar(*proprio, std::move(textos));
}

void gravar_lista(const fs::path& caminho, ListaParaGravar&& lista)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    g_guardadas.erase(caminho.string());
    try {
        // Serialised before the file is touched: a value JSON cannot hold fails here.
        for (std::size_t i = 0; i < lista.textos_.size(); ++i)
            if (lista.textos_[i].empty()) lista.textos_[i] = texto_lista::texto_do_registro(lista.dados_[i]);
        // The writer makes the folder when it is missing.
        base::io_atomico::escrever_atomico(caminho, texto_lista::pedacos(lista.textos_));
    } catch (const std::exception& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
    struct stat st {};
    if (::stat(caminho.c_str(), &st) == 0)
        g_guardadas[caminho.string()] =
            Guardada{*identidade_de(st), std::make_shared<json>(std::move(lista.dados_)), {}, std::move(lista.textos_)};
}

std::shared_ptr<const Lista::Conversao> conversao_guardada(const fs::path& caminho,
                                                           const std::shared_ptr<const json>& lista)
{
    auto it = g_guardadas.find(caminho.string());
    if (it == g_guardadas.end() || !it->second.conversao || it->second.lista != lista ||
        it->second.conversao->guardada() != lista)
        return nullptr;
    return it->second.conversao;
}

void guardar_conversao(const fs::path& caminho, std::shared_ptr<const Lista::Conversao> conversao)
{
    auto it = g_guardadas.find(caminho.string());
    if (conversao && it != g_guardadas.end() && it->second.lista == conversao->guardada())
        it->second.conversao = std::move(conversao);
}

std::shared_ptr<const json> lista_vigente(const fs::path& caminho, const struct stat& st)
{
    auto it = g_guardadas.find(caminho.string());
    if (it == g_guardadas.end() || !(it->second.id == *identidade_de(st))) return nullptr;
    return it->second.lista;
}

}  // namespace interno

Carga _carregar_com_estado(const fs::path& caminho)
{
    Carga c;
    auto lista = ler_lista(caminho, c.estado);
    c.dados = *lista;
    return c;
}

json _carregar(const fs::path& caminho) { return _carregar_com_estado(caminho).dados; }

void _salvar(const fs::path& caminho, const json& dados)
{
    try {
        fs::create_directories(caminho.parent_path());
        base::io_atomico::escrever_json_atomico(caminho, dados);
    } catch (const ErroGerenciador&) {
        throw;
    } catch (const std::exception& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
}

// ---------------------------------------------------------------- figure paths

namespace {

json rel_j(const json& v)
{
    if (!v.is_string() || v.get_ref<const std::string&>().empty()) return v;
    return _rel(v.get_ref<const std::string&>());
}

bool vazio_j(const json& v) { return v.is_null() || (v.is_string() && v.get_ref<const std::string&>().empty()); }

}  // namespace

namespace {

// The part of `caminho` below the pool folder `pool` (normal form, no trailing
// separator) when `caminho` is an absolute path in normal form under it: no
// empty, "." or ".." part, no trailing separator, no backslash. Then it is
// exactly what the lexical relative path gives, with no path objects made:
// this runs for every picture of every record saved. Otherwise none.
std::optional<std::string_view> abaixo_do_pool(const std::string& caminho, const std::string& pool)
{
#if defined(_WIN32)
    (void)caminho;
    (void)pool;
    return std::nullopt;
#else
    if (pool.size() < 2 || pool.front() != '/' || caminho.size() <= pool.size() + 1) return std::nullopt;
    if (caminho.compare(0, pool.size(), pool) != 0 || caminho[pool.size()] != '/') return std::nullopt;
    std::string_view resto = std::string_view(caminho).substr(pool.size() + 1);
    if (resto.find('\\') != std::string_view::npos) return std::nullopt;
    for (std::size_t ini = 0;;) {
        const std::size_t fim = std::min(resto.find('/', ini), resto.size());
        const std::string_view parte = resto.substr(ini, fim - ini);
        if (parte.empty() || parte == "." || parte == "..") return std::nullopt;
        if (fim == resto.size()) break;
        ini = fim + 1;
    }
    return resto;
#endif
}

}  // namespace

std::string _rel(const std::string& caminho)
{
    if (caminho.empty()) return caminho;
    const Pastas* pastas_ = pastas();
    if (const auto r = abaixo_do_pool(caminho, pastas_->figuras_normal_texto)) return std::string(*r);
    const fs::path p = caminho_u8(caminho);
    if (!p.is_absolute()) return caminho;
    const fs::path rel = p.lexically_normal().lexically_relative(pastas_->figuras_normal);
    if (rel.empty()) return texto_u8(p.filename());
    std::string r = texto_u8(rel);
    for (char& c : r)
        if (c == '\\') c = '/';
    return r;
}

std::string _abs(const std::string& caminho)
{
    if (caminho.empty()) return caminho;
    std::string copia;
    const std::string* norm = &caminho;
    if (caminho.find('\\') != std::string::npos) {
        copia = caminho;
        for (char& c : copia)
            if (c == '\\') c = '/';
        norm = &copia;
    }
    // Absolute here, or on Windows (a drive), or a root-based path of either.
    const bool absoluto = norm->front() == '/' || (norm->size() >= 2 && (*norm)[1] == ':' &&
                                                   std::isalpha(static_cast<unsigned char>((*norm)[0])));
    // Joined as text: this runs for every figure of every listing.
    const std::string& pool = pastas()->figuras_texto;
    std::string r;
    if (absoluto) {
        const auto p = norm->rfind("/figuras/");
        const std::size_t inicio = p != std::string::npos ? p + 9 : norm->find_last_of('/') + 1;
        r.reserve(pool.size() + 1 + norm->size() - inicio);
        r.append(pool).push_back('/');
        r.append(*norm, inicio, std::string::npos);
        return r;
    }
    r.reserve(pool.size() + 1 + caminho.size());
    r.append(pool).push_back('/');
    r.append(caminho);
    return r;
}

json& _normalizar_esquemas(json& exp)
{
    if (!exp.is_object()) return exp;
    auto fases = exp.find("fases");
    if (fases == exp.end() || !fases->is_array()) return exp;
    for (auto& fase : *fases) {
        if (!fase.is_object()) continue;
        auto e = fase.find("esquema");
        if (e == fase.end() || !e->is_string()) continue;
        auto a = _ESQUEMA_ALIAS.find(e->get_ref<const std::string&>());
        if (a != _ESQUEMA_ALIAS.end()) *e = a->second;
    }
    return exp;
}

namespace {

// A phase's picture paths made relative to the pool, in place; every phase
// gets a list of pictures.
void fase_para_relativo(json& fase)
{
    json estimulos = json::array();
    auto e = fase.find("estimulos");
    if (e != fase.end() && e->is_array())
        for (const auto& c : *e) estimulos.push_back(rel_j(c));
    fase["estimulos"] = std::move(estimulos);
    auto ff = fase.find("figura_fixa");
    if (ff != fase.end() && !vazio_j(*ff)) *ff = rel_j(*ff);
    auto pos = fase.find("posicoes_estimulos");
    if (pos != fase.end() && pos->is_array())
        for (auto& cel : *pos)
            if (!vazio_j(cel)) cel = rel_j(cel);
}

// Whether `guardado` is written as rel_j(entregue) is, without making it.
bool igual_ao_relativo(const json& guardado, const json& entregue)
{
    if (!entregue.is_string() || entregue.get_ref<const std::string&>().empty())
        return texto_lista::mesmo_texto(guardado, entregue);
    if (!guardado.is_string()) return false;
    const std::string& caminho = entregue.get_ref<const std::string&>();
    // A picture of the pool, the usual case, is compared in place.
    const std::string& relativo = guardado.get_ref<const std::string&>();
    if (const auto r = abaixo_do_pool(caminho, pastas()->figuras_normal_texto)) return relativo == *r;
    return relativo == _rel(caminho);
}

// The same for each item of two lists; with `vazios`, an empty item
// (null or "") is left as it is.
bool iguais_ao_relativo(const json& guardados, const json& entregues, bool vazios)
{
    const auto& g = guardados.get_ref<const json::array_t&>();
    const auto& e = entregues.get_ref<const json::array_t&>();
    if (g.size() != e.size()) return false;
    for (std::size_t k = 0; k < e.size(); ++k)
        if (vazios && vazio_j(e[k]) ? !texto_lista::mesmo_texto(g[k], e[k]) : !igual_ao_relativo(g[k], e[k]))
            return false;
    return true;
}

// Whether the stored phase is written as the handed-out `entregue` is once
// fase_para_relativo has made it relative, without making the copy.
bool fase_igual_ao_relativo(const json& guardada, const json& entregue)
{
    if (!entregue.is_object()) return texto_lista::mesmo_texto(guardada, entregue);
    const bool com_estimulos = entregue.contains("estimulos");
    if (!guardada.is_object() || guardada.size() != entregue.size() + (com_estimulos ? 0 : 1)) return false;
    const auto& g = guardada.get_ref<const json::object_t&>();
    auto gi = g.begin();
    for (auto e = entregue.begin(); e != entregue.end(); ++e, ++gi) {
        if (gi->first != e.key()) return false;
        const json& v = e.value();
        const json& gv = gi->second;
        if (e.key() == "estimulos") {
            if (!gv.is_array()) return false;
            if (!v.is_array()) {
                if (!gv.empty()) return false;
                continue;
            }
            if (!iguais_ao_relativo(gv, v, false)) return false;
        } else if (e.key() == "figura_fixa" && !vazio_j(v)) {
            if (!igual_ao_relativo(gv, v)) return false;
        } else if (e.key() == "posicoes_estimulos" && v.is_array()) {
            if (!gv.is_array() || !iguais_ao_relativo(gv, v, true)) return false;
        } else if (!texto_lista::mesmo_texto(gv, v)) {
            return false;
        }
    }
    // A phase without a list gets an empty one, after its other keys.
    return com_estimulos || (gi->first == "estimulos" && gi->second.is_array() && gi->second.empty());
}

// Whether the stored member `guardado` is written as member `chave` of a
// handed-out record (`entregue`) is once made relative.
bool membro_igual_ao_relativo(const std::string& chave, const json& guardado, const json& entregue)
{
    if (chave != "fases" || !entregue.is_array()) return texto_lista::mesmo_texto(guardado, entregue);
    if (!guardado.is_array() || guardado.size() != entregue.size()) return false;
    for (std::size_t k = 0; k < entregue.size(); ++k)
        if (!fase_igual_ao_relativo(guardado[k], entregue[k])) return false;
    return true;
}

}  // namespace

json _exp_para_relativo(const json& exp)
{
    json copia = exp;
    if (!copia.is_object()) return copia;
    auto fases = copia.find("fases");
    if (fases == copia.end() || !fases->is_array()) return copia;
    for (auto& fase : *fases)
        if (fase.is_object()) fase_para_relativo(fase);
    return copia;
}

std::vector<std::string> _figuras_rel_da_fase(const json& fase)
{
    std::vector<std::string> r;
    if (!fase.is_object()) return r;
    auto e = fase.find("estimulos");
    if (e != fase.end() && e->is_array())
        for (const auto& c : *e)
            if (c.is_string()) r.push_back(c.get<std::string>());
    if (texto_nao_vazio(fase, "figura_fixa")) r.push_back(fase["figura_fixa"].get<std::string>());
    return r;
}

// ---------------------------------------------------------------- store

namespace {

bool tem_id(const json& registro, const std::string& id)
{
    if (!registro.is_object()) return false;
    auto it = registro.find("id");
    return it != registro.end() && it->is_string() && it->get_ref<const std::string&>() == id;
}

}  // namespace

std::optional<std::string> modificado_em_atual(const std::string& ambiente, const std::string& exp_id)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    for (bool lixeira : {false, true}) {
        EstadoCarga estado;
        const auto dados = ler_lista(_caminho(ambiente, lixeira), estado);
        for (const auto& registro : *dados)
            if (tem_id(registro, exp_id)) {
                auto m = registro.find("modificado_em");
                if (m != registro.end() && m->is_string()) return m->get<std::string>();
                return std::nullopt;
            }
    }
    return std::nullopt;
}

json criar(const std::string& ambiente, const std::string& nome) { return criar(ambiente, nome, json::object()); }

json criar(const std::string& ambiente, const std::string& nome, const json& conteudo)
{
    json registro = json::object();
    registro["id"] = novo_uuid();
    registro["nome"] = nome;
    registro["criado_em"] = agora_local("%d/%m/%Y %H:%M");
    registro["fases"] = json::array();
    if (conteudo.is_object() && !conteudo.empty()) {
        // What a save right after the creation would merge in, written with it.
        json conv = _exp_para_relativo(conteudo);
        conv.erase("id");
        conv.erase("criado_em");
        conv["modificado_em"] = agora_utc();
        for (auto it = conv.begin(); it != conv.end(); ++it) registro[it.key()] = std::move(it.value());
    }
    {
        std::lock_guard<std::recursive_mutex> g(_lock());
        const fs::path caminho = _caminho(ambiente);
        ListaParaGravar dados = carregar_para_escrita(caminho);
        dados.acrescentar(registro);
        gravar_lista(caminho, std::move(dados));
    }
    std::lock_guard<std::mutex> g(g_ids_mutex);
    g_ids_criados_aqui.insert(registro["id"].get<std::string>());
    return registro;
}

void salvar(const std::string& ambiente, const json& experimento)
{
    if (!texto_nao_vazio(experimento, "id")) throw ErroGerenciador("gerenciador.erro_sem_id", "salvar");
    const std::string id = experimento["id"].get<std::string>();
    const std::string agora = agora_utc();

    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path caminho = _caminho(ambiente);
    ListaParaGravar dados = carregar_para_escrita(caminho);
    const std::size_t i = dados.posicao_do_id(id);
    if (i == dados.size()) {
        json conv = _exp_para_relativo(experimento);
        conv["modificado_em"] = agora;
        dados.acrescentar(std::move(conv));
        gravar_lista(caminho, std::move(dados));
        return;
    }
    // Only what the record does not already hold is made relative and merged
    // in: an experiment saved again mostly brings its stored members back.
    const json& guardado = dados[i];
    json conv = json::object();
    // The phases of a stored list of phases: those left as they were stay as
    // stored, without a copy; the others are made relative.
    json fases = json::array();
    std::vector<bool> mantidas;
    bool com_fases = false;
    for (auto it = experimento.begin(); it != experimento.end(); ++it) {
        const auto antes = guardado.find(it.key());
        if (antes != guardado.end() && membro_igual_ao_relativo(it.key(), *antes, it.value())) continue;
        if (it.key() == "fases" && it.value().is_array() && antes != guardado.end() && antes->is_array()) {
            com_fases = true;
            for (std::size_t k = 0; k < it.value().size(); ++k) {
                const json& fase = it.value()[k];
                mantidas.push_back(k < antes->size() && fase_igual_ao_relativo((*antes)[k], fase));
                json& nova = fases.emplace_back(mantidas.back() ? json() : fase);
                if (nova.is_object()) fase_para_relativo(nova);
            }
            continue;
        }
        json& novo = conv[it.key()] = it.value();
        if (it.key() == "fases" && novo.is_array())
            for (auto& fase : novo)
                if (fase.is_object()) fase_para_relativo(fase);
    }
    conv["modificado_em"] = agora;
    dados.mesclar(i, std::move(conv));
    if (com_fases) dados.mesclar_lista(i, "fases", std::move(fases), mantidas);
    gravar_lista(caminho, std::move(dados));
}

// ---------------------------------------------------------------- lifecycle

void set_disponivel(const std::string& ambiente, const std::string& exp_id, bool valor)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path caminho = _caminho(ambiente);
    ListaParaGravar dados = carregar_para_escrita(caminho);
    if (const std::size_t i = dados.posicao_do_id(exp_id); i < dados.size())
        dados.mesclar(i, json{{"disponivel", valor}});
    gravar_lista(caminho, std::move(dados));
}

namespace {

// Moves the first record with `exp_id` from one list to the other. The
// destination is written first: a failure before the second write leaves the
// record in both lists, never in neither.
void mover(const std::string& ambiente, const std::string& exp_id, bool para_lixeira)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path origem = _caminho(ambiente, !para_lixeira);
    const fs::path destino = _caminho(ambiente, para_lixeira);
    ListaParaGravar lista_origem = carregar_para_escrita(origem);
    const std::size_t i = lista_origem.posicao_do_id(exp_id);
    if (i == lista_origem.size()) return;
    json registro = _exp_para_relativo(lista_origem[i]);
    if (para_lixeira) registro["_excluido_em"] = agora_utc();

    ListaParaGravar lista_destino = carregar_para_escrita(destino);
    // Every record with the id leaves the list, not only the first.
    for (std::size_t j = lista_origem.size(); j-- > i;)
        if (tem_id(lista_origem[j], exp_id)) lista_origem.remover(j);
    lista_destino.acrescentar(std::move(registro));

    gravar_lista(destino, std::move(lista_destino));
    gravar_lista(origem, std::move(lista_origem));
}

}  // namespace

void excluir(const std::string& ambiente, const std::string& exp_id) { mover(ambiente, exp_id, true); }

void restaurar(const std::string& ambiente, const std::string& exp_id) { mover(ambiente, exp_id, false); }

void excluir_permanente(const std::string& ambiente, const std::string& exp_id)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path caminho = _caminho(ambiente, true);
    ListaParaGravar dados = carregar_para_escrita(caminho);
    for (std::size_t j = dados.size(); j-- > 0;)
        if (tem_id(dados[j], exp_id)) dados.remover(j);
    gravar_lista(caminho, std::move(dados));
}

json duplicar(const json& exp, const std::string& ambiente_destino)
{
    if (!exp.is_object() || !exp.contains("nome") || !exp["nome"].is_string())
        throw ErroGerenciador("gerenciador.erro_sem_nome", "duplicar");
    json copia = exp;
    copia["id"] = novo_uuid();
    copia["nome"] = exp["nome"].get<std::string>() + " (cópia)";
    copia["criado_em"] = agora_local("%d/%m/%Y");
    copia["travado"] = false;

    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path caminho = _caminho(ambiente_destino);
    ListaParaGravar dados = carregar_para_escrita(caminho);
    dados.acrescentar(_exp_para_relativo(copia));
    gravar_lista(caminho, std::move(dados));
    return copia;
}

bool nome_existe(const std::string& ambiente, const std::string& nome)
{
    std::lock_guard<std::recursive_mutex> g(_lock());
    EstadoCarga estado;
    const auto dados = ler_lista(_caminho(ambiente), estado);
    for (const auto& r : *dados)
        if (r.is_object()) {
            auto n = r.find("nome");
            if (n != r.end() && n->is_string() && n->get_ref<const std::string&>() == nome) return true;
        }
    return false;
}

std::set<std::string> obter_ids_criados_aqui()
{
    std::lock_guard<std::mutex> g(g_ids_mutex);
    return g_ids_criados_aqui;
}

}  // namespace veltramond::dados::gerenciador
