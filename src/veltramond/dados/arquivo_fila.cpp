/*
 * Loads a JSON array of objects from disk and writes it back whole. A missing file gives an empty
 * queue, an array gives its objects, and other content counts as damaged and, with quarentena, is
 * moved aside. ler calls salvar itself when stray elements must leave the file. A failed rescue
 * reaches the caller through pode_gravar, which has to be looked at before the next salvar.
 */
#include "dados/arquivo_fila.h"

#include <fstream>
#include <sstream>

#include "base/_base.h"
#include "base/de_lado.h"
#include "base/io_atomico.h"
#include "base/json_entrada.h"
#include "base/json_texto.h"
#include "base/log_arquivo.h"

namespace veltramond::dados::arquivo_fila {

namespace fs = std::filesystem;

Leitura ler(const fs::path& arquivo, bool quarentena, const char* tag)
{
    Leitura r;
    std::error_code ec;
    // A failed check is not a missing file: with ec set the code goes on to the read, so a queue
    // behind an I/O error is not taken for an empty one.
    if (!fs::exists(arquivo, ec) && !ec) return r;

    bool legivel = false;
    nlohmann::ordered_json valor;
    {
        std::ifstream f(arquivo, std::ios::binary);
        if (f) {
            std::stringstream ss;
            ss << f.rdbuf();
            if (!f.bad()) {
                std::string texto = ss.str();
                if (texto.rfind("\xEF\xBB\xBF", 0) == 0) texto.erase(0, 3);
                valor = base::json_entrada::ler<nlohmann::ordered_json>(texto);
                legivel = !valor.is_discarded() && valor.is_array();
            }
        }
    }
    if (legivel) {
        bool alheios = false;
        for (auto& e : valor) {
            if (e.is_object())
                r.itens.push_back(std::move(e));
            else
                alheios = true;
        }
        // For [{"a":1}, 7] the object is kept and 7 sets alheios, which leads to the copy below.
        // Without quarentena the 7 is dropped from the result and the file stays as it is.
        if (!alheios || !quarentena) return r;
        // Elements that are not records are left out of every write: the
        // file as it was is kept aside first, then written without them.
        if (!base::de_lado::copiar_de_lado(arquivo)) {
            r.pode_gravar = false;
            base::_log_arquivo(tag, "fila com itens invalidos e nao foi possivel guardar uma copia: " +
                                        base::texto_caminho(arquivo));
            return r;
        }
        base::_log_arquivo(tag, "fila com itens invalidos: copia guardada ao lado de " +
                                    base::texto_caminho(arquivo.filename()));
        salvar(arquivo, r.itens);
        return r;
    }
    if (!quarentena) return r;
    fs::path lado;
    if (!base::de_lado::por_de_lado(arquivo, &lado)) {
        r.pode_gravar = false;
        base::_log_arquivo(tag, "fila ilegivel e nao foi possivel po-la de lado: " + base::texto_caminho(arquivo));
    } else {
        base::_log_arquivo(tag, "fila ilegivel posta de lado em " + base::texto_caminho(lado.filename()));
    }
    return r;
}

bool salvar(const fs::path& arquivo, const std::vector<nlohmann::ordered_json>& itens)
{
    try {
        // An empty vector still gives an array, so a drained queue remains a file that ler can
        // read.
        nlohmann::ordered_json lista = nlohmann::ordered_json::array();
        for (const auto& i : itens) lista.push_back(i);
        const std::string texto = base::json_texto::em_linha(lista, false);
        // Synced through the rename: a session taken off the queue as sent,
        // or put on it, stays so after a power cut.
        base::io_atomico::escrever_atomico(arquivo, texto);
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace veltramond::dados::arquivo_fila
