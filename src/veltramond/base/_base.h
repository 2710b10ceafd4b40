#pragma once
// Where every kind of file lives. The folders are computed once, on first
// use, and never change for the life of the process.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltramond::base {

const std::filesystem::path& PASTA_BASE();   // installation folder (ini, provisioning files)
const std::filesystem::path& PASTA_APP();    // read-only resources
const std::filesystem::path& PASTA_DADOS();  // writable data root
const std::filesystem::path& PASTA_LOCAL();  // this machine's own files (identity, keys)
const std::filesystem::path& PASTA_LOG();    // folder of veltramond.log
bool EM_DESENVOLVIMENTO();

// `Veltramond` in LOCALAPPDATA, else in the home folder; read from the
// environment at each call.
std::filesystem::path _pasta_da_maquina();
// Whether this process runs from a source checkout, evaluated at each call.
bool _em_desenvolvimento();

// Installation ini file (veltramond.ini in PASTA_BASE). The file has no
// sections: `secao` is ignored and kept only for old callers; an absent key
// gives std::nullopt.
std::optional<std::string> valor_ini(const std::string& secao, const std::string& chave);
// Value of `chave` (trimmed, case-insensitive) in the ini file of PASTA_BASE,
// environment references expanded; "" when absent. Reads the disk at each call.
std::string valor_ini(const std::string& chave);
// True when veltramond.ini is a regular file in PASTA_BASE (even an empty or
// unreadable one): the installation is institutional.
bool tem_ini();

// Tests only: forget the computed folders so the next use recomputes them
// from the (changed) environment.
void _reiniciar_para_testes();

// ---------------------------------------------------------------------------
// The pieces of the detection, exposed so that tests can drive them with a
// made-up environment instead of the real process.

inline constexpr const char* _ARQ_CONFIG_TI = "veltramond.ini";

// What the detection looks at: the environment, the running executable and
// whether this build may count as a source checkout.
struct Ambiente {
    std::function<std::optional<std::string>(const char*)> env;  // unset -> nullopt
    std::filesystem::path executavel;                            // path of the running program
    bool build_desenvolvimento = false;                          // built with VT_DESENVOLVIMENTO
    std::filesystem::path fontes;                                // the checkout that was built
};

struct Pastas {
    std::filesystem::path base, app, dados, local, log;
    bool desenvolvimento = false;
    std::vector<std::string> diario;  // start-up diary notes, in order
};

Ambiente _ambiente_do_processo();
// Runs the whole detection (probes included) and returns the folders and the
// diary; writes nothing to the log.
Pastas _detectar(const Ambiente& amb);
// Appends the diary notes to veltramond.log in `destino` under the tag
// CAMINHOS, all with one time stamp; never throws.
void _gravar_diario(const std::filesystem::path& destino, const std::vector<std::string>& diario);

std::filesystem::path _pasta_da_maquina(const Ambiente& amb);
bool _em_desenvolvimento(const Ambiente& amb);
// Creates the folder and writes/removes a probe file; notes the outcome.
bool _gravavel(const std::filesystem::path& pasta, std::vector<std::string>* diario = nullptr);
std::filesystem::path _normalizar(const std::filesystem::path& caminho);

// Ini reading.
std::string _decodificar_ini(std::string_view bruto);
std::map<std::string, std::string> _ler_ini(const std::filesystem::path& base,
                                            std::vector<std::string>* diario = nullptr);
std::string _pasta_configurada(const std::filesystem::path& base, std::vector<std::string>* diario = nullptr);
// $NAME and ${NAME} replaced by the variable's value; unset ones stay as written.
std::string _expandir_variaveis(std::string_view texto);

// ---------------------------------------------------------------------------
// Small text helpers shared by the foundation.

// Local time as "%Y-%m-%d %H:%M:%S".
std::string carimbo_agora();
bool utf8_valido(std::string_view s);
// The text with every byte that is not part of a valid UTF-8 sequence dropped.
std::string utf8_sem_invalidos(std::string_view s);
// The text with every invalid byte replaced by U+FFFD.
std::string utf8_substituir_invalidos(std::string_view s);
// Path from / to UTF-8 text, never through the locale.
std::filesystem::path caminho_utf8(std::string_view texto);
std::string texto_caminho(const std::filesystem::path& p);
// A file's bytes in one read; "" where it is missing, empty or cannot be read.
std::string ler_arquivo_inteiro(const std::filesystem::path& arquivo);

}  // namespace veltramond::base
