#pragma once
// Helpers shared by the files of the experiment store module; not for other modules.

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <sys/stat.h>

#include "dados/gerenciador.h"

namespace veltramond::dados::gerenciador::interno {

namespace fs = std::filesystem;

// Paths are UTF-8 text in records; never go through the locale.
fs::path caminho_u8(std::string_view texto);
std::string texto_u8(const fs::path& caminho);

std::string agora_utc();  // "%Y-%m-%dT%H:%M:%S+00:00"
std::string agora_local(const char* formato);
std::string novo_uuid();                         // version 4, canonical lower-case text
std::string minusculas(std::string_view texto);  // Unicode-aware lower case

// The parsed list of a store file, shared and read-only; kept between calls
// while the file keeps its identity (device, inode, size, times). Takes _lock().
std::shared_ptr<const json> ler_lista(const fs::path& caminho, EstadoCarga& estado);

// Existence tests of grid-cell pictures, by path, made while converting.
using CacheExiste = std::unordered_map<std::string, bool>;

// A record in handed-out form, built as a copy (the stored record is
// shared); the existence tests it made are added to `cache`.
json entregue(const json& exp, CacheExiste* cache);

// Under _lock(): the conversion kept beside the kept list of `caminho`
// while that list is `lista`; none otherwise.
std::shared_ptr<const Lista::Conversao> conversao_guardada(const fs::path& caminho,
                                                           const std::shared_ptr<const json>& lista);
// Under _lock(): keeps `conversao` beside the kept list of `caminho`, when
// that is the list it converts.
void guardar_conversao(const fs::path& caminho, std::shared_ptr<const Lista::Conversao> conversao);
// Under _lock(): the kept list of `caminho` while the file has the identity
// `st` it was read with; none otherwise.
std::shared_ptr<const json> lista_vigente(const fs::path& caminho, const struct stat& st);

}  // namespace veltramond::dados::gerenciador::interno

namespace veltramond::dados::gerenciador {

// The records of a stored list that are objects (a listing leaves the rest
// out), each converted on first use into a slot of its own: the slots are
// made at once at their final number, so that filling one never moves
// another that a reader holds.
class Lista::Conversao {
public:
    explicit Conversao(std::shared_ptr<const json> guardada);

    const std::shared_ptr<const json>& guardada() const { return guardada_; }
    std::size_t size() const { return objetos_.size(); }
    const json& como_guardado(std::size_t i) const { return *objetos_[i]; }
    const json& entregue(std::size_t i) const;
    const json& todos() const;
    std::size_t convertidos() const { return convertidos_.load(std::memory_order_relaxed); }
    // Whether every picture whose existence a conversion relied on still
    // exists, or still does not.
    bool existencias_valem() const;

private:
    void converter(std::size_t i, interno::CacheExiste& cache) const;
    void anotar(interno::CacheExiste&& cache) const;

    std::shared_ptr<const json> guardada_;
    std::vector<const json*> objetos_;
    mutable json entregues_;
    std::unique_ptr<std::once_flag[]> feitos_;
    mutable std::once_flag todos_;
    mutable std::atomic<std::size_t> convertidos_{0};
    mutable std::mutex existencias_mutex_;
    mutable interno::CacheExiste existencias_;
};

}  // namespace veltramond::dados::gerenciador

namespace veltramond::dados::gerenciador::interno {

// A list loaded to be written back. Beside each record it holds the record's
// text in the file as the store last wrote it, so that a write serialises
// only the records added or changed since; every change goes through the
// members below, and a record reached through `alterar` loses its text.
class ListaParaGravar {
public:
    ListaParaGravar() = default;
    // `textos` has one entry per record (empty: not known), or none at all.
    ListaParaGravar(json dados, std::vector<std::string> textos);

    const json& dados() const { return dados_; }
    std::size_t size() const { return dados_.size(); }
    const json& operator[](std::size_t i) const { return dados_[i]; }
    // The first record whose "id" is the text `id`, or size().
    std::size_t posicao_do_id(std::string_view id) const;

    json& alterar(std::size_t i);
    // Puts each member of `conv` into record i (an object), as
    // `registro[key] = value` does; a member left as it was keeps its text,
    // so that only the members that changed are serialised again.
    void mesclar(std::size_t i, json conv);
    // Makes list member `chave` of record i (a list) hold the items of
    // `itens`, except that item k stays the one stored at place k where
    // `mantidos[k]`; those keep their text.
    void mesclar_lista(std::size_t i, const std::string& chave, json itens, const std::vector<bool>& mantidos);
    void substituir(std::size_t i, json registro);
    void acrescentar(json registro);
    void remover(std::size_t i);

private:
    friend void gravar_lista(const fs::path& caminho, ListaParaGravar&& lista);
    json dados_ = json::array();
    std::vector<std::string> textos_;
};

// A load meant to be written back: refuses a file that exists but could not
// be read (or set aside), so that a write never replaces records it did not see.
ListaParaGravar carregar_para_escrita(const fs::path& caminho);

// Writes the list (the bytes of _salvar), then keeps it and its record texts
// as the parsed list of the new file.
void gravar_lista(const fs::path& caminho, ListaParaGravar&& lista);

bool texto_nao_vazio(const json& obj, const char* chave);
std::string texto_de(const json& obj, const char* chave);

// True when `rel` (a pool-relative text) stays inside its base folder: not
// empty, not absolute, no drive prefix, no ".." step after normalising.
bool relativo_seguro(const std::string& rel);

// True when no existing component of `alvo` below `base` is a symbolic link.
bool sem_links_abaixo(const fs::path& base, const fs::path& alvo);

// Copies `origem` to `destino` through a temporary name beside it and a
// rename, keeping the modification time and permissions; never replaces
// something already at `destino`. Throws on failure (no partial file stays).
void copiar_por_temporario(const fs::path& origem, const fs::path& destino);

// Writes `dados` to a new file at `destino` through a temporary name and a
// rename; never replaces something already there. Throws on failure.
void gravar_novo_por_temporario(const fs::path& destino, std::string_view dados);
// The same, with the content written by `escrever` into the temporary file
// (a path), so that large content never sits in memory.
void gravar_novo_por_temporario(const fs::path& destino, const std::function<void(const fs::path&)>& escrever);

}  // namespace veltramond::dados::gerenciador::interno
