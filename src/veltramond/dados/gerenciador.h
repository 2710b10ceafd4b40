#pragma once
// The experiment store: per environment ("aula", "pesquisa") an active list
// and a trash list, each one JSON array in PASTA_DADOS; experiment archives
// (.vltmd); and the mirror that keeps the figures of locked experiments.
//
// Figure paths are stored relative to the figure pool ("/" separators) so
// that files and archives move between machines; every record handed out
// carries absolute local paths.
//
// Every operation may run on any thread. Failures reach the caller as
// ErroGerenciador (a message key for the user plus a detail for the log);
// the listings never fail.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dados/zip_extracao.h"

namespace veltramond::dados::gerenciador {

using json = nlohmann::ordered_json;

class ErroGerenciador : public std::runtime_error {
public:
    ErroGerenciador(std::string chave, const std::string& detalhe);
    // Translation key of the sentence the user sees ("gerenciador.erro_...").
    const std::string& chave() const noexcept { return chave_; }

private:
    std::string chave_;
};

// ---- Folders (computed on first use from the foundation's folders) ----
const std::filesystem::path& _RAIZ_DADOS();
const std::filesystem::path& PASTA_DADOS();    // <data>/dados: the store files
const std::filesystem::path& PASTA_FIGURAS();  // <data>/figuras: the figure pool of both environments
const std::filesystem::path& PASTA_ESPELHO();  // <local>/figuras_protegidas: figures of locked experiments

inline const std::map<std::string, std::string, std::less<>> _ESQUEMA_ALIAS{{"Ext", "EXT"}};

// The one re-entrant lock of the whole store.
std::recursive_mutex& _lock();

// A listing: every record of one list in handed-out form (absolute figure
// paths, schedule aliases resolved), in file order. It is an immutable
// snapshot, cheap to copy and keep, that no later change of the store
// touches; copy a record (json r = lista[i]) or the whole (json l = lista)
// to change it. A listing read from the store converts a record to its
// handed-out form when it is first asked for (the whole list at once when
// the list is), from any thread; each is converted once.
class Lista {
public:
    // The stored list and its records converted so far (gerenciador_interno.h).
    class Conversao;

    Lista() : prontos_(vazia()) {}
    // Records already in handed-out form.
    explicit Lista(std::shared_ptr<const json> dados) : prontos_(dados ? std::move(dados) : vazia()) {}
    explicit Lista(std::shared_ptr<const Conversao> conversao);

    const json& registros() const;
    operator const json&() const { return registros(); }
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    const json& operator[](std::size_t i) const;
    json::const_iterator begin() const { return registros().cbegin(); }
    json::const_iterator end() const { return registros().cend(); }

    // Record i as the file holds it: figure paths relative to the pool,
    // schedule aliases as written. What both forms share (the top-level
    // fields other than the phases, and the number of phases) may be read
    // here without converting the record; anything else must come from
    // operator[].
    const json& como_guardado(std::size_t i) const;
    // The first record whose "id" is the text `id`, or size().
    std::size_t posicao_do_id(std::string_view id) const;

    // Tests only: how many records this listing has converted so far.
    std::size_t _convertidos() const;

private:
    static const std::shared_ptr<const json>& vazia();
    std::shared_ptr<const json> prontos_;
    std::shared_ptr<const Conversao> conversao_;
};

// ---- Store ----
Lista listar(const std::string& ambiente);
Lista listar_lixeira(const std::string& ambiente);
// The listing when the store holds it ready (the file unchanged since it was
// read and converted), without reading, converting or waiting on the store's
// lock; none when it would have to. An absent file is an empty listing.
std::optional<Lista> listagem_guardada(const std::string& ambiente, bool lixeira = false);
std::optional<std::string> modificado_em_atual(const std::string& ambiente, const std::string& exp_id);
json criar(const std::string& ambiente, const std::string& nome);
// The same record with `conteudo`'s keys merged over it (as `salvar` would,
// its id and criado_em aside), in one write of the list: a new experiment is
// in the list complete or not at all. Returns the stored record.
json criar(const std::string& ambiente, const std::string& nome, const json& conteudo);
// Merges over the stored record with the same id (top-level keys), or appends.
void salvar(const std::string& ambiente, const json& experimento);

// ---- Lifecycle ----
void set_disponivel(const std::string& ambiente, const std::string& exp_id, bool valor);
void excluir(const std::string& ambiente, const std::string& exp_id);
void restaurar(const std::string& ambiente, const std::string& exp_id);
void excluir_permanente(const std::string& ambiente, const std::string& exp_id);
json duplicar(const json& exp, const std::string& ambiente_destino);
bool nome_existe(const std::string& ambiente, const std::string& nome);

// ---- Archives ----
// Writes the tree layout to `caminho_saida` (through a temporary file and a rename).
void exportar(const json& experimento, const std::filesystem::path& caminho_saida);
// The record inside an archive, schedule aliases resolved; touches nothing.
json ler_vltmd(const std::filesystem::path& caminho_vltmd);
// What imports created: an installation refused half-way takes it all back.
struct Criados {
    std::vector<std::pair<std::string, std::string>> experimentos;  // (environment, id) of appended records
    std::vector<std::filesystem::path> figuras;                     // new files in the figure pool
    std::vector<std::filesystem::path> pastas;                      // folders made for them, outermost first
};
// Removes what `criados` lists: the records from the active lists, the
// pictures, and the folders that are left empty. Never throws; false when
// something could not be removed.
bool desfazer(const Criados& criados) noexcept;

// Installs an archive into `ambiente`; returns the stored record. What it
// unpacks is charged to `orcamento` when one is given (an installation that
// imports several archives shares one), else to a budget of its own. What
// it creates is added to `criados` when one is given, as soon as it exists
// (so a failure half-way still lists the pictures already written).
json importar(const std::filesystem::path& caminho_vltmd, const std::string& ambiente,
              const std::optional<std::string>& exp_id = std::nullopt, const std::set<std::string>& ids_protegidos = {},
              zip_extracao::Orcamento* orcamento = nullptr, Criados* criados = nullptr);
// An experiment archive: a ZIP file with an entry "experimento.json".
bool e_arquivo_vltmd(const std::filesystem::path& caminho);

// Limits on what an archive may unpack (it is outside input). The total and
// the entry count are one budget (zip_extracao::Orcamento) per import, or per
// installation that nests archives.
inline constexpr std::uint64_t LIMITE_JSON_BYTES = 16ull << 20;
inline constexpr std::uint64_t LIMITE_FIGURA_BYTES = 64ull << 20;
inline constexpr std::uint64_t LIMITE_TOTAL_BYTES = 1ull << 30;
inline constexpr std::uint64_t LIMITE_ENTRADAS = 20000;

// ---- Figure protection ----
void set_travado(const std::string& ambiente, const std::string& exp_id, bool valor);
// Whether the active list holds `exp_id` locked now (the lab sync may have
// locked it since a screen read it).
bool travado_atual(const std::string& ambiente, const std::string& exp_id);
// Runs `gravar` (a write of the record `exp_id`) unless the active list
// holds that record locked: checked and run in one hold of the store's lock,
// so a lock that the lab sync writes meanwhile is never overwritten by a
// save. False, and `gravar` not run, when refused.
bool se_destravado(const std::string& ambiente, const std::string& exp_id, const std::function<void()>& gravar);
// Copies missing figures of `exp` back from the mirror; returns how many.
int restaurar_figuras_ausentes(const json& exp);

struct UsoFigura {
    std::vector<std::string> nomes;
    std::vector<std::string> nomes_travados;
    bool travado = false;
};
// Key: chave_uso_figura of the figure's local path.
std::map<std::string, UsoFigura> uso_de_figuras();
// The normalisation under which uso_de_figuras keys a picture's path.
std::string chave_uso_figura(const std::filesystem::path& caminho);

struct Homonimo {
    std::string nome;
    std::string caminho1;
    std::string caminho2;
};
std::vector<Homonimo> detectar_figuras_homonimas(const json& fases);

std::set<std::string> obter_ids_criados_aqui();

// ---- Building blocks shared by the operations above ----
std::filesystem::path _caminho(const std::string& ambiente, bool lixeira = false);

// How a load went. Only `ok` and `ausente` describe the real content of the file.
enum class EstadoCarga { ok, ausente, corrompido, ilegivel };
struct Carga {
    json dados = json::array();
    EstadoCarga estado = EstadoCarga::ausente;
    bool confiavel() const { return estado == EstadoCarga::ok || estado == EstadoCarga::ausente; }
};
Carga _carregar_com_estado(const std::filesystem::path& caminho);
// The list in the file, or an empty list (a damaged file is set aside first).
json _carregar(const std::filesystem::path& caminho);
void _salvar(const std::filesystem::path& caminho, const json& dados);
void _isolar_arquivo_corrompido(const std::filesystem::path& caminho) noexcept;

std::string _rel(const std::string& caminho);
std::string _abs(const std::string& caminho);
json _exp_para_relativo(const json& exp);
json _exp_para_absoluto(const json& exp);
json& _normalizar_esquemas(json& exp);
std::vector<std::string> _figuras_rel_da_fase(const json& fase);

void _espelhar_figuras_exp(const json& exp);
void _limpar_espelho_orfao();
// None when a list could not be read cleanly: then nothing may be pruned.
std::optional<std::set<std::string>> _rels_protegidas();

// Tests only: recompute the folders from the foundation and forget created ids.
void _reiniciar_para_testes();

}  // namespace veltramond::dados::gerenciador
