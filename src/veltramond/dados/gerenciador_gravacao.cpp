// The experiment store's list loaded to be written back: its records and
// the text of each as the store last wrote it, kept in step by every change.
#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dados/gerenciador_interno.h"
#include "dados/texto_lista.h"

namespace veltramond::dados::gerenciador::interno {

// Keeps two parallel arrays, the parsed records and the file text of each, so that a write can
// reuse the text of records nobody touched. An empty text means "serialise this record again", so
// every change either rebuilds the text to match the record or clears it. The merges cut the old
// text into members and replace just the changed ones; the other changes drop, add or erase whole
// entries. Indexes come from posicao_do_id and shift after remover.
ListaParaGravar::ListaParaGravar(json dados, std::vector<std::string> textos)
    : dados_(std::move(dados)), textos_(std::move(textos))
{
    if (textos_.size() != dados_.size()) textos_.assign(dados_.size(), std::string());
}

// Entries that are not objects, or whose id is missing or not text, are passed over; with
// duplicate ids the first one wins.
std::size_t ListaParaGravar::posicao_do_id(std::string_view id) const
{
    for (std::size_t i = 0; i < dados_.size(); ++i) {
        const json& r = dados_[i];
        if (!r.is_object()) continue;
        auto it = r.find("id");
        if (it != r.end() && it->is_string() && it->get_ref<const std::string&>() == id) return i;
    }
    return dados_.size();
}

json& ListaParaGravar::alterar(std::size_t i)
{
    // Cleared before the reference is handed out, since later edits through it cannot be seen
    // here.
    textos_.at(i).clear();
    return dados_[i];
}

void ListaParaGravar::mesclar(std::size_t i, json conv)
{
    json& registro = dados_.at(i);
    std::string& texto = textos_[i];
    // These are views into `texto`, which must stay unchanged until the new text has been
    // assembled from them.
    std::vector<std::string_view> membros = texto_lista::membros(texto);
    auto it = conv.begin();
    // Equal counts let position j mean the same member in both the record and its text.
    if (registro.is_object() && membros.size() == registro.size()) {
        auto& campos = registro.get_ref<json::object_t&>();
        std::vector<std::pair<std::size_t, std::string>> novos;  // the members that changed or came
        try {
            for (; it != conv.end(); ++it) {
                const auto achado =
                    std::find_if(campos.begin(), campos.end(), [&](const auto& m) { return m.first == it.key(); });
                if (achado != campos.end() && texto_lista::mesmo_texto(achado->second, it.value())) continue;
                // A new key gets the position it is about to be appended at: with 3 members
                // stored, j is 3, and the resize below makes room for it.
                const auto j = static_cast<std::size_t>(achado - campos.begin());
                // The text is made before the value is moved; if this throws, `it` still points at
                // an intact value.
                if (achado == campos.end())
                    novos.emplace_back(j, texto_lista::texto_do_membro(it.key(), it.value()));
                else
                    novos.emplace_back(j,
                                       texto_lista::texto_do_membro(it.key(), it.value(), achado->second, membros[j]));
                if (achado == campos.end())
                    campos.emplace(it.key(), std::move(it.value()));
                else
                    achado->second = std::move(it.value());
            }
        } catch (const std::exception&) {
            // A value JSON cannot hold: the whole record is serialised again
            // when the list is written, which refuses it there.
            membros.clear();
        }
        if (it == conv.end()) {
            if (novos.empty()) return;
            membros.resize(campos.size());
            for (const auto& [j, novo] : novos) membros[j] = novo;
            texto = texto_lista::registro_de_membros(membros);
            return;
        }
    }
    texto.clear();
    // Resumes at the member that failed; the earlier ones are already in the record.
    for (; it != conv.end(); ++it) registro[it.key()] = std::move(it.value());
}

// `chave` must already exist in the record, and `mantidos` needs an entry per new item. With flags
// true, false, true, the result is old item 0, new item 1, old item 2.
void ListaParaGravar::mesclar_lista(std::size_t i, const std::string& chave, json itens,
                                    const std::vector<bool>& mantidos)
{
    auto& campos = dados_.at(i).get_ref<json::object_t&>();
    const auto achado = std::find_if(campos.begin(), campos.end(), [&](const auto& m) { return m.first == chave; });
    std::string& texto = textos_[i];
    std::vector<std::string_view> membros = texto_lista::membros(texto);
    const auto j = static_cast<std::size_t>(achado - campos.begin());
    std::optional<std::string> novo;
    if (membros.size() == campos.size()) {
        try {
            // Must run before the kept items are moved out of the old list, which it reads.
            novo = texto_lista::texto_da_lista(chave, itens, mantidos, achado->second, membros[j]);
        } catch (const std::exception&) {
            // A value JSON cannot hold: refused when the list is written.
        }
    }
    auto& antigos = achado->second.get_ref<json::array_t&>();
    auto& novos = itens.get_ref<json::array_t&>();
    for (std::size_t k = 0; k < novos.size(); ++k)
        if (mantidos[k]) novos[k] = std::move(antigos[k]);
    achado->second = std::move(itens);
    if (!novo) {
        texto.clear();
        return;
    }
    membros[j] = *novo;
    texto = texto_lista::registro_de_membros(membros);
}

void ListaParaGravar::substituir(std::size_t i, json registro) { alterar(i) = std::move(registro); }

void ListaParaGravar::acrescentar(json registro)
{
    dados_.push_back(std::move(registro));
    textos_.emplace_back();
}

void ListaParaGravar::remover(std::size_t i)
{
    // Erasing the same index from both arrays keeps later records beside their own texts.
    dados_.erase(i);
    textos_.erase(textos_.begin() + static_cast<std::ptrdiff_t>(i));
}

}  // namespace veltramond::dados::gerenciador::interno
