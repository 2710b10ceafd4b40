#pragma once
// The galleries' file rules with no widget: folder preparation, listings,
// free names, moves that never replace a file, text reading and the line
// limit of the text in use. The two gallery panels call these; tests drive
// them directly.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/log_arquivo.h"
#include "dados/gerenciador.h"
#include "importacao/nome_livre.h"
#include "importacao/textos_docs.h"

namespace veltramond::telas::galerias {

namespace fs = std::filesystem;

// The galleries' log (level GALERIA), and one diagnostic line in it; never
// fails its caller.
base::LogDeModulo& log_gal();
void _log_gal(std::string_view msg) noexcept;

// Creates `raiz` and `raiz/lixeira`. Empty text when both exist afterwards,
// else the failure's translated text (the system's own words logged once).
std::string _preparar_pastas(const fs::path& raiz, std::string_view lixeira);

// Sub-folder names of `raiz` (not the trash), sorted by lower-case name.
std::vector<std::string> listar_subpastas(const fs::path& raiz, std::string_view lixeira);
// Regular files of `pasta` whose extension is a picture (or a text) kind,
// sorted by their bytes (upper case first).
std::vector<std::string> arquivos_imagem(const fs::path& pasta);
std::vector<std::string> arquivos_texto(const fs::path& pasta);

// A typed folder or file name: stripped; nullopt when empty, "." or "..",
// or holding a slash, a backslash or a colon.
std::optional<std::string> nome_simples(std::string_view digitado);

// Free names and the move that never replaces a file, shared with the import.
using importacao::base_ext;
using importacao::mover_sem_substituir;
using importacao::nome_numerado;
using importacao::nome_ocupado;

// `nome` when free; else base_<segundos>.ext, and when that is taken too,
// base_<segundos>_2.ext and on, so nothing is ever replaced.
std::string nome_carimbado(const fs::path& pasta, const std::string& nome, std::int64_t segundos);
std::int64_t agora_segundos();

enum class RegraNome { numerada, carimbada };
// Moves `de` into `pasta` under its own name or the rule's free name,
// retrying when the chosen name is taken at the last moment. The new path,
// or nullopt with `erro` filled.
std::optional<fs::path> mover_para_pasta(const fs::path& de, const fs::path& pasta, RegraNome regra,
                                         std::string* erro = nullptr);

// The text in use keeps at most this many lines (split at line feeds).
inline constexpr int LIMITE_LINHAS = 25;
std::string cortar_linhas(const std::string& texto, int limite = LIMITE_LINHAS);
// White space (Unicode) stripped at both ends.
std::string aparar(std::string_view texto);
// The first non-blank line, cut at 80 code points with "…".
std::string linha_previa(const std::string& texto);

// Reading a text file of the gallery: UTF-8 (BOM dropped, line ends made
// line feeds), RTF as its plain text, DOCX paragraphs. A file that cannot
// be read is not empty text: `ok` is false and `erro` names why.
struct Leitura {
    bool ok = false;
    std::string texto;
    std::string erro;  // "ausente", "nao_utf8", "grande", "docx_invalido", "rtf_invalido"
};
inline constexpr std::uintmax_t LIMITE_TEXTO_BYTES = 8u << 20;
Leitura ler_arquivo(const fs::path& caminho);
// DOCX and RTF read as text (importacao/textos_docs.h).
using importacao::ler_docx;
using importacao::LIMITE_DOCX_XML_BYTES;
using importacao::rtf_para_texto;

// ---- Pictures of locked experiments ----
using MapaUso = std::map<std::string, dados::gerenciador::UsoFigura>;
// Where the usage map comes from (the store unless a test swaps it). It
// throws when the store cannot be read.
void definir_fonte_uso(std::function<MapaUso()> fonte);
// The map now, or nullopt when it could not be read.
std::optional<MapaUso> ler_uso();
std::string chave_uso(const fs::path& caminho);
const dados::gerenciador::UsoFigura* info_uso(const MapaUso& mapa, const fs::path& caminho);
// "\n• a\n• b" for the dialogs.
std::string lista_marcada(const std::vector<std::string>& nomes);

}  // namespace veltramond::telas::galerias
