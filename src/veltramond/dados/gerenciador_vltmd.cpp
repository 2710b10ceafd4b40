// Experiment archives (.vltmd): a ZIP holding "experimento.json" and the
// pictures under "figuras/". Writer (tree layout) and the two readers.
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include <zip.h>

#include "dados/gerenciador.h"
#include "dados/gerenciador_interno.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/pastas_escritas.h"
#include "dados/zip_memoria.h"

namespace veltramond::dados::gerenciador {

namespace fs = std::filesystem;
using namespace interno;

namespace {

// Looked up as raw bytes by ler_registro and e_arquivo_vltmd and written by exportar, so the
// writer and both readers must keep this exact name.
constexpr const char* ENTRADA_JSON = "experimento.json";
constexpr std::string_view PREFIXO_FIGURAS = "figuras/";

// zip_discard closes the handle without writing anything back, which suits archives opened
// read-only. unique_ptr skips the deleter for a null handle and runs it on every exit, so the
// throws in the readers need no cleanup of their own.
struct FecharZip {
    void operator()(zip_t* z) const { zip_discard(z); }
};
using Zip = std::unique_ptr<zip_t, FecharZip>;

// Common exit for a malformed archive. Being [[noreturn]], it lets callers use the checked value
// on the next line without an else branch.
[[noreturn]] void falha_vltmd(const std::string& detalhe)
{
    throw ErroGerenciador("gerenciador.erro_vltmd_invalido", detalhe);
}

// Returns an owning handle that is never null: a failed open throws, with the path and the libzip
// reason in the detail.
Zip abrir_zip(const fs::path& caminho)
{
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (!z) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, erro);
        // Copied into a string first, because zip_error_fini releases the text that
        // zip_error_strerror points to.
        const std::string msg = zip_error_strerror(&ze);
        zip_error_fini(&ze);
        falha_vltmd(texto_u8(caminho) + ": " + msg);
    }
    return Zip(z);
}

// Reads one entry whole, refusing more than `limite` bytes whatever its
// header claims (the header of outside input may lie).
std::string ler_entrada(zip_t* z, zip_uint64_t indice, std::uint64_t limite)
{
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, indice, 0, &st) != 0) falha_vltmd(zip_strerror(z));
    // Early refusal when the header states a size. An entry without a stated size passes here and
    // is stopped by the count kept in the loop below.
    if ((st.valid & ZIP_STAT_SIZE) && st.size > limite)
        throw ErroGerenciador("gerenciador.erro_vltmd_grande", st.name ? st.name : "");
    zip_file_t* f = zip_fopen_index(z, indice, 0);
    if (!f) falha_vltmd(zip_strerror(z));
    std::string dados;
    char buf[64 * 1024];
    for (;;) {
        const zip_int64_t n = zip_fread(f, buf, sizeof buf);
        if (n < 0) {
            // The message belongs to the open entry, so it is copied before zip_fclose destroys
            // it.
            const std::string msg = zip_error_strerror(zip_file_get_error(f));
            zip_fclose(f);
            falha_vltmd(msg);
        }
        if (n == 0) break;
        dados.append(buf, static_cast<std::size_t>(n));
        // Checked after each block, so the string exceeds the limit by at most one buffer (65536
        // bytes) before the entry is refused. An entry of exactly `limite` bytes is accepted.
        if (dados.size() > limite) {
            zip_fclose(f);
            throw ErroGerenciador("gerenciador.erro_vltmd_grande", st.name ? st.name : "");
        }
    }
    if (zip_fclose(f) != 0) falha_vltmd("entrada danificada");
    return dados;
}

// Finds, bounds, parses and normalises the record; what it returns is always a JSON object. With a
// budget, the bytes of the text are charged to it, so importar has that much less left for
// pictures. ler_vltmd passes none, and then only LIMITE_JSON_BYTES applies.
json ler_registro(zip_t* z, zip_extracao::Orcamento* orcamento = nullptr)
{
    const zip_int64_t i = zip_name_locate(z, ENTRADA_JSON, ZIP_FL_ENC_RAW);
    if (i < 0) falha_vltmd("sem experimento.json");
    const std::string texto = ler_entrada(z, static_cast<zip_uint64_t>(i), LIMITE_JSON_BYTES);
    if (orcamento) {
        try {
            orcamento->gastar_bytes(texto.size(), ENTRADA_JSON);
        } catch (const zip_extracao::ErroLimite& e) {
            // Budget errors are translated here so that callers see ErroGerenciador with the same
            // key as an oversized entry.
            throw ErroGerenciador("gerenciador.erro_vltmd_grande", e.what());
        }
    }
    // A whole number beyond 64 bits would be stored back as floating point,
    // changing a key that is not the store's: such a record is refused.
    json r = base::json_entrada::ler<json>(texto, {base::json_entrada::PROFUNDIDADE_MAXIMA, true});
    // A failed parse shows up as a discarded value; a valid array or number is refused too, since
    // the code that follows looks up fields by name.
    if (r.is_discarded() || !r.is_object()) falha_vltmd("experimento.json invalido");
    _normalizar_esquemas(r);
    return r;
}

std::string ler_arquivo(const fs::path& caminho)
{
    std::ifstream f(caminho, std::ios::binary);
    if (!f) throw ErroGerenciador("gerenciador.erro_ler_figura", texto_u8(caminho));
    std::string d((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) throw ErroGerenciador("gerenciador.erro_ler_figura", texto_u8(caminho));
    return d;
}

}  // namespace

// Works on a copy of the record, turning each picture path into its pool-relative form and
// collecting the files to pack. The whole archive is built in memory and only then written
// atomically, so an unreadable picture or a failed serialisation leaves an existing file at the
// destination as it was.
void exportar(const json& experimento, const fs::path& caminho_saida)
{
    struct Figura {
        fs::path local;
        std::string rel;
    };
    std::vector<Figura> figuras;
    std::set<std::string> vistos;
    json copia = experimento;
    if (copia.is_object()) {
        auto fases = copia.find("fases");
        if (fases != copia.end() && fases->is_array()) {
            for (auto& fase : *fases) {
                if (!fase.is_object()) continue;
                json estimulos = json::array();
                auto e = fase.find("estimulos");
                if (e != fase.end() && e->is_array()) {
                    for (const auto& c : *e) {
                        // Values that are not usable paths are carried over unchanged, which keeps
                        // the list's length and order.
                        if (!c.is_string() || c.get_ref<const std::string&>().empty()) {
                            estimulos.push_back(c);
                            continue;
                        }
                        const std::string& caminho = c.get_ref<const std::string&>();
                        const std::string rel = _rel(caminho);
                        // The reference is kept even when no entry gets written below, for
                        // instance because the file is missing. Two references to one picture both
                        // stay in the list, while `vistos` lets only one entry into the ZIP.
                        estimulos.push_back(rel);
                        // A stored form that climbs out of the pool can never be
                        // extracted by a reader, so no entry is written for it.
                        if (!relativo_seguro(rel) || vistos.count(rel)) continue;
                        const fs::path local = caminho_u8(caminho).is_absolute() ? caminho_u8(caminho)
                                                                                 : caminho_u8(_abs(caminho));
                        std::error_code ec;
                        if (!fs::is_regular_file(local, ec)) continue;
                        // Marked only once a file was found, so a later path that reduces to the
                        // same relative form can still supply the picture if the first one led
                        // nowhere.
                        vistos.insert(rel);
                        figuras.push_back({local, rel});
                    }
                }
                // Assigned after the loop because `caminho` and `c` refer into the old array,
                // which this line destroys.
                fase["estimulos"] = std::move(estimulos);
                fase["pasta_figuras"] = "figuras";
            }
        }
    }

    std::string texto;
    try {
        // dump throws on strings that are not valid UTF-8, hence the try around a step that
        // touches no disk.
        texto = copia.dump(2, ' ', false);
    } catch (const std::exception& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
    std::string bytes;
    try {
        zip_memoria::ZipMemoria zip;
        zip.adicionar(ENTRADA_JSON, std::move(texto));
        for (const auto& f : figuras) zip.adicionar(std::string(PREFIXO_FIGURAS) + f.rel, ler_arquivo(f.local));
        bytes = zip.fechar();
    } catch (const zip_memoria::Erro& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
    try {
        base::pastas_escritas::lembrar(caminho_saida.parent_path());
        base::io_atomico::escrever_atomico(caminho_saida, bytes);
    } catch (const std::exception& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
}

// Reads the record alone: no picture is extracted and the store is not touched. The picture paths
// stay as the archive holds them, relative to the pool, whereas importar makes them absolute.
json ler_vltmd(const fs::path& caminho_vltmd)
{
    Zip z = abrir_zip(caminho_vltmd);
    return ler_registro(z.get());
}

// Opens the archive directly instead of through abrir_zip, which would throw where the answer here
// is simply false. Only the presence of the entry is tested, so ler_vltmd can still refuse a file
// accepted here.
bool e_arquivo_vltmd(const fs::path& caminho)
{
    int erro = 0;
    zip_t* z = zip_open(caminho.c_str(), ZIP_RDONLY, &erro);
    if (!z) return false;
    const bool tem = zip_name_locate(z, ENTRADA_JSON, ZIP_FL_ENC_RAW) >= 0;
    zip_discard(z);
    return tem;
}

// Takes back what importar listed in `criados`: records first, then pictures, then folders. A
// failure in one step does not stop the others; it only turns the answer to false.
bool desfazer(const Criados& criados) noexcept
{
    bool ok = true;
    try {
        // Grouped so that each environment's list is loaded and written once, however many of its
        // records go.
        std::map<std::string, std::set<std::string>> por_ambiente;
        for (const auto& [ambiente, id] : criados.experimentos) por_ambiente[ambiente].insert(id);
        std::lock_guard<std::recursive_mutex> g(_lock());
        for (const auto& [ambiente, ids] : por_ambiente) {
            try {
                const fs::path caminho = _caminho(ambiente);
                ListaParaGravar lista = carregar_para_escrita(caminho);
                // Walks from the end so that a removal does not shift the positions still to be
                // visited: with three records, j takes 2, 1, 0.
                for (std::size_t j = lista.size(); j-- > 0;)
                    if (ids.count(texto_de(lista[j], "id"))) lista.remover(j);
                gravar_lista(caminho, std::move(lista));
            } catch (...) {
                ok = false;
            }
        }
    } catch (...) {
        ok = false;
    }
    for (auto it = criados.figuras.rbegin(); it != criados.figuras.rend(); ++it) {
        std::error_code ec;
        // symlink_status does not follow links, so a link now standing in the picture's place is
        // left alone. A picture that is already gone is not counted as a failure.
        if (fs::is_regular_file(fs::symlink_status(*it, ec))) {
            fs::remove(*it, ec);
            if (ec) ok = false;
        }
    }
    // Innermost first; a folder something else has since used stays.
    for (auto it = criados.pastas.rbegin(); it != criados.pastas.rend(); ++it) {
        std::error_code ec;
        if (fs::is_directory(fs::symlink_status(*it, ec)) && fs::is_empty(*it, ec)) fs::remove(*it, ec);
    }
    return ok;
}

// Checks the bounds, extracts the missing pictures into the pool, then stores the record and
// returns it as stored. `criados` is filled as each step succeeds, so after an exception it still
// tells desfazer which listed items to take back.
json importar(const fs::path& caminho_vltmd, const std::string& ambiente, const std::optional<std::string>& exp_id,
              const std::set<std::string>& ids_protegidos, zip_extracao::Orcamento* orcamento, Criados* criados)
{
    const fs::path pool = PASTA_FIGURAS();
    try {
        fs::create_directories(pool);
    } catch (const std::exception& e) {
        throw ErroGerenciador("gerenciador.erro_gravar", e.what());
    }
    // Used only when the caller brings no budget. A caller that passes the same one for several
    // archives makes them share a single limit.
    zip_extracao::Orcamento proprio(LIMITE_TOTAL_BYTES, LIMITE_ENTRADAS);
    zip_extracao::Orcamento& orc = orcamento ? *orcamento : proprio;

    Zip z = abrir_zip(caminho_vltmd);
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    if (n < 0) falha_vltmd(zip_strerror(z.get()));
    try {
        orc.gastar_entradas(static_cast<std::uint64_t>(n), texto_u8(caminho_vltmd.filename()));
    } catch (const zip_extracao::ErroLimite& e) {
        throw ErroGerenciador("gerenciador.erro_vltmd_grande", e.what());
    }
    // Must come before the sizes are added up, since it charges the JSON text and so lowers
    // bytes_restantes().
    json registro = ler_registro(z.get(), &orc);

    // Which members are pictures, and whether the whole stays within bounds,
    // is decided before anything is written.
    struct Membro {
        zip_uint64_t indice;
        std::string rel;
    };
    std::vector<Membro> membros;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(n); ++i) {
        const char* nome_c = zip_get_name(z.get(), i, ZIP_FL_ENC_STRICT);
        if (!nome_c) continue;
        const std::string nome = nome_c;
        // "figuras/" has 8 characters, so a name must have at least 9: "figuras/a/b.png" gives
        // "a/b.png", while the bare folder entry is skipped, as are names ending in a slash.
        if (nome.size() <= PREFIXO_FIGURAS.size() || nome.compare(0, PREFIXO_FIGURAS.size(), PREFIXO_FIGURAS) != 0 ||
            nome.back() == '/')
            continue;
        const std::string rel = nome.substr(PREFIXO_FIGURAS.size());
        if (!relativo_seguro(rel)) continue;
        // A picture already in the pool is kept and costs nothing.
        std::error_code ec;
        if (fs::exists(fs::symlink_status(pool / caminho_u8(rel), ec))) continue;
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), i, 0, &st) != 0) falha_vltmd(zip_strerror(z.get()));
        // An unstated size counts as 0 here; the limits passed to extrair_para still apply while
        // that picture is being written.
        const std::uint64_t tamanho = (st.valid & ZIP_STAT_SIZE) ? st.size : 0;
        if (tamanho > LIMITE_FIGURA_BYTES)
            throw ErroGerenciador("gerenciador.erro_vltmd_grande", "entrada grande demais: " + nome);
        // Nothing is charged yet, only compared. With 100 bytes left and pictures of 60 and 50,
        // the second brings the total to 110 and the archive is refused before the first is
        // written.
        total += tamanho;
        if (total > orc.bytes_restantes())
            throw ErroGerenciador("gerenciador.erro_vltmd_grande",
                                  "limite total de conteudo esgotado: " + texto_u8(caminho_vltmd.filename()));
        membros.push_back({i, rel});
    }

    for (const auto& m : membros) {
        const fs::path destino = pool / caminho_u8(m.rel);
        // Never through a link: the picture lands inside the pool or nowhere.
        if (!sem_links_abaixo(pool, destino)) continue;
        std::error_code ec;
        // Asked again because an archive can hold the same name twice: both pass the first loop,
        // the first is written here and the second finds it in place.
        if (fs::exists(fs::symlink_status(destino, ec))) continue;
        try {
            if (criados) {
                // The folders this picture needs that are not there yet, outermost first.
                std::vector<fs::path> novas;
                // Climbs from the picture's folder until it meets one that exists or the pool. For
                // "a/b/c.png" with neither folder present, inserting at the front gives a, then
                // a/b, the order that desfazer reverses.
                for (fs::path p = destino.parent_path(); p != pool && p.has_relative_path() && p != p.parent_path();
                     p = p.parent_path()) {
                    std::error_code ec_p;
                    if (fs::exists(fs::symlink_status(p, ec_p))) break;
                    novas.insert(novas.begin(), p);
                }
                fs::create_directories(destino.parent_path());
                criados->pastas.insert(criados->pastas.end(), novas.begin(), novas.end());
            } else {
                fs::create_directories(destino.parent_path());
            }
            // Repeated because the folders may have changed between the first check and their
            // creation.
            if (!sem_links_abaixo(pool, destino)) continue;
            // Streamed into the temporary file: a picture never sits whole in memory.
            gravar_novo_por_temporario(destino, [&](const fs::path& tmp) {
                zip_extracao::extrair_para(z.get(), m.indice, tmp, LIMITE_FIGURA_BYTES, orc);
            });
            // Reached only after the file is in place, so a picture that someone else created
            // first is not listed and desfazer will not delete it.
            if (criados) criados->figuras.push_back(destino);
        } catch (const fs::filesystem_error& e) {
            // The name was taken meanwhile: the picture already there is kept, as in the checks
            // above. This handler must precede the one for std::runtime_error, from which
            // filesystem_error derives.
            if (e.code() == std::errc::file_exists) continue;
            throw ErroGerenciador("gerenciador.erro_gravar", e.what());
        } catch (const zip_extracao::ErroLimite& e) {
            throw ErroGerenciador("gerenciador.erro_vltmd_grande", e.what());
        } catch (const zip_extracao::ErroEscrita& e) {
            throw ErroGerenciador("gerenciador.erro_gravar", e.what());
        } catch (const ErroGerenciador&) {
            // Passed on untouched, so that a later handler cannot replace its key with the one for
            // a malformed archive.
            throw;
        } catch (const std::runtime_error& e) {
            falha_vltmd(e.what());
        }
    }
    z.reset();

    auto fases = registro.find("fases");
    if (fases != registro.end() && fases->is_array()) {
        for (auto& fase : *fases) {
            if (!fase.is_object()) continue;
            json estimulos = json::array();
            auto e = fase.find("estimulos");
            if (e != fase.end() && e->is_array())
                for (const auto& c : *e)
                    estimulos.push_back(c.is_string() && !c.get_ref<const std::string&>().empty()
                                            ? json(_abs(c.get<std::string>()))
                                            : c);
            fase["estimulos"] = std::move(estimulos);
            fase["pasta_figuras"] = texto_u8(pool);
        }
    }

    // Taken only now, so slow extraction does not hold up other users of the lists. It must cover
    // everything from the load to gravar_lista, or a change made in between would be overwritten.
    std::lock_guard<std::recursive_mutex> g(_lock());
    const fs::path caminho = _caminho(ambiente);
    ListaParaGravar lista = carregar_para_escrita(caminho);
    const bool com_id = exp_id.has_value() && !exp_id->empty();
    bool acrescentado = false;
    if (com_id) {
        registro["id"] = *exp_id;
        // posicao_do_id answers size() when the id is absent, and the search by name keeps that as
        // its "not found" value.
        std::size_t alvo = lista.posicao_do_id(*exp_id);
        if (alvo == lista.size()) {
            // Falls back to the first record of the same name that is not protected. Importing "X"
            // with id B over a stored "X" with id A replaces that record, which then carries id B;
            // if A is in ids_protegidos, the search goes on and may end in an append.
            for (std::size_t i = 0; i < lista.size(); ++i) {
                const json& r = lista[i];
                if (!r.is_object() || !r.contains("nome") || !r["nome"].is_string() || !registro.contains("nome") ||
                    r["nome"] != registro["nome"])
                    continue;
                const std::string id = texto_de(r, "id");
                if (ids_protegidos.count(id)) continue;
                alvo = i;
                break;
            }
        }
        if (alvo < lista.size()) {
            lista.substituir(alvo, registro);
        } else {
            lista.acrescentar(registro);
            acrescentado = true;
        }
    } else {
        // Without a given id the record always gets a new one, so importing the same archive twice
        // yields two records.
        registro["id"] = novo_uuid();
        lista.acrescentar(registro);
        acrescentado = true;
    }
    gravar_lista(caminho, std::move(lista));
    // Noted only after the list was written, and only for an appended record: desfazer deletes
    // what is listed, and a replaced record stood in the store before this import.
    if (criados && acrescentado) criados->experimentos.emplace_back(ambiente, registro["id"].get<std::string>());
    return registro;
}

}  // namespace veltramond::dados::gerenciador
