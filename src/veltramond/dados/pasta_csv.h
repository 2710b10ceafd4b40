#pragma once
// The results folder: the one answer to "where do session CSV files go".
// Resolved once per process by a cascade (IT's ini, the machine's choice, an
// institutional default outside user profiles, Documents, a last fallback);
// every level is accepted only after a real write into it.

#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace veltramond::dados::pasta_csv {

inline constexpr const char* _SUBPASTA = "Resultados_Veltramond";
inline constexpr const char* _SUB_INST = "Resultados";

// The folder in use (normalised), resolved on the first call.
std::string resolver();
// "ini", "config", "ini_dados", "programdata", "pasta_dados", "documentos",
// "padrao" or "fallback".
std::string origem();
// The folder was fixed by IT in veltramond.ini.
bool travada();
// Makes `caminho` the results folder (config.json and this process). False
// when the folder refuses a write or the choice could not be stored.
bool definir(const std::string& caminho);
// Whether the first start should ask the user for a folder.
bool precisa_perguntar();
// The user's real Documents folder (asked of the system, never built).
std::string documentos();
// Roots of removable drives with media present now, in order.
std::vector<std::string> drives_removiveis();

// A folder that was asked for (veltramond.ini's pasta_csv or pasta_dados,
// the machine's stored choice, the user's Documents) and refused this run's
// probe, so that the results go elsewhere: which one and why.
struct Recusa {
    std::string pasta;
    std::error_code erro;
};
// Every folder asked for that refused this run's probe, in the order they
// were looked at; empty when the folder in use is the one asked for.
std::vector<Recusa> recusadas();
// Whether two paths name one folder: compared as the file system resolves
// them (links followed, "." and "..", a trailing separator), a part that does
// not exist yet by its text. Every place that names folders to a person
// names each one once by this.
bool mesma_pasta(const std::string& a, const std::string& b);

// Internals, exposed for tests.
bool _gravavel(const std::string& pasta);
// The probe behind _gravavel: a real write into the folder (made when
// missing), its code on refusal. Leaves nothing in the folder either way,
// nor the folders it made when it fails.
std::error_code _sondar(const std::string& pasta);
bool _volatil(const std::string& caminho);
std::string _padrao_domestico();
std::vector<std::pair<std::string, std::string>> _candidatos_institucionais();  // (origin, folder)
std::pair<std::string, std::string> _resolver_sem_cache();                      // (folder, origin)
std::string _normalizar(const std::string& caminho);
// %NAME%, $NAME and ${NAME} replaced by the variable's value; unset ones stay.
std::string _expandir(const std::string& texto);
// The value stored in config.json for a chosen folder: inside the user's
// profile, the symbolic form that follows whoever is logged on.
std::string _forma_guardada(const std::string& pasta_normalizada);

// Tests only: forget the resolved folder.
void _reiniciar_para_testes();

}  // namespace veltramond::dados::pasta_csv
