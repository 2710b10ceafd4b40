#pragma once
// Atomic file writes: a reader sees the old file or the new one, never a part.

#include <chrono>
#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace veltramond::base::io_atomico {

// Writes to "<target>.tmp<pid>" beside the target, fsyncs it, renames it
// over the target and fsyncs the folder, so that a write that returned also
// survives a power cut. The replaced file is held open across the rename and
// let go by a thread of the writers afterwards, so that freeing its blocks
// is not part of the write. Throws std::runtime_error (or
// std::filesystem::filesystem_error) on failure; the old target is untouched
// and the temporary file is removed.
void escrever_atomico(const std::filesystem::path& caminho, std::string_view dados);
// The same for the concatenation of `pedacos`, written without joining them first.
void escrever_atomico(const std::filesystem::path& caminho, const std::vector<std::string_view>& pedacos);

// As escrever_atomico without the folder's fsync: after a power cut the
// previous version may come back, never a torn file. For the log, whose
// last lines are not worth a second disk flush each.
void escrever_atomico_sem_sincronizar_pasta(const std::filesystem::path& caminho, std::string_view dados);

// As escrever_atomico, for files that hold password hashes or keys: the file
// is readable and writable by this user only (0600) and folders that have to
// be made are open to this user only (0700). An existing folder keeps its mode.
void escrever_atomico_privado(const std::filesystem::path& caminho, std::string_view dados);

// The same steps through a temporary file the caller names (a store whose
// temporary name is fixed); the file gets mode 0666 less the umask.
void escrever_atomico_por(const std::filesystem::path& temporario, const std::filesystem::path& caminho,
                          std::string_view dados);

// A file written piece by piece (a download) and put in place only whole,
// through the same temporary name and steps as escrever_atomico: until
// concluir returns, an earlier target is untouched. The target's folder must
// exist. Every failure throws std::filesystem::filesystem_error. A concluir
// that fails removes the temporary, and so does dropping the object before
// concluir (after a failed escrever, say).
class EscritaAtomica {
public:
    explicit EscritaAtomica(std::filesystem::path destino);
    ~EscritaAtomica();
    EscritaAtomica(const EscritaAtomica&) = delete;
    EscritaAtomica& operator=(const EscritaAtomica&) = delete;

    void escrever(std::string_view dados);
    void concluir();
    void cancelar() noexcept;
    const std::filesystem::path& temporario() const { return tmp_; }

private:
    std::filesystem::path destino_;
    std::filesystem::path tmp_;
    int fd_ = -1;
    bool resolvida_ = false;
};

// Forces the folder's entries to the disk, so that a rename into it outlives
// a power cut. False when the folder cannot be opened or the system refuses;
// never throws.
bool sincronizar_pasta(const std::filesystem::path& pasta);

// Whether files can be written into `pasta`: the missing folders are made
// and one byte is written into a probe file of the folder (".escrita"). The
// probe never stays, whether its write went through or not, nor do the
// folders made for it when the folder refuses. The refusal's code, or none.
// The writers' failure seam applies (a write step that fails as on a full disk).
std::error_code sondar_pasta(const std::filesystem::path& pasta);
inline constexpr const char* NOME_SONDA = ".escrita";

// JSON as UTF-8 with non-ASCII kept and an indent of 2 (or the one given).
// A negative indent writes the whole value on one line with ", " between
// items and ": " after keys.
void escrever_json_atomico(const std::filesystem::path& caminho, const nlohmann::ordered_json& dados, int indent = 2);

// Writer options; std::nullopt indent = one line with ", " and ": ".
struct OpcoesJson {
    std::optional<int> indent = 2;
    bool ensure_ascii = false;  // true: non-ASCII as \uXXXX escapes
    bool privado = false;       // true: written as escrever_atomico_privado writes
};
void escrever_json_atomico(const std::filesystem::path& caminho, const nlohmann::ordered_json& dados,
                           const OpcoesJson& opcoes);

// The JSON text that escrever_json_atomico writes (no final line break).
// Throws std::invalid_argument for values JSON cannot hold (NaN, infinities)
// and nlohmann::json::type_error for text that is not valid UTF-8.
std::string json_texto(const nlohmann::ordered_json& dados, const OpcoesJson& opcoes = {});

// Every name the program gives a file that it writes before moving it into
// place, made here and nowhere else, so that the start-up clean-up knows them
// all:
// - "<target>.tmp<pid>": these writers and the copies of results files;
// - "<target>.tmp<pid>-<n>": pictures written into the figure pool (imports,
//   copies of protected figures), several at once;
// - PREFIXO_PACOTE + 6 characters + ".tmp", PREFIXO_IMPORTACAO + 6
//   characters: pictures of a content package and of a gallery import,
//   hidden while they are written; their names carry no process id.
// The settings store's fixed "config.json.tmp" is the one other name; its
// own next write takes it over, and start-up removes an old one by its full
// path (remover_temporarios_de). The sound player's copies live in folders
// of its own under the system's temporary folder and are cleaned by it.
std::filesystem::path nome_temporario(const std::filesystem::path& destino);
std::filesystem::path nome_temporario_numerado(const std::filesystem::path& destino, unsigned n);
inline constexpr const char* PREFIXO_PACOTE = ".veltramond_pacote_";
inline constexpr const char* PREFIXO_IMPORTACAO = ".importando-";

// Whose temporary a file name is: the writer's process id, 0 for a name of
// ours that carries none, nullopt for any other name.
std::optional<long> dono_do_temporario(const std::string& nome);

// Removes the temporary files that a write of a process now gone left in
// `pasta` (a crash between the write and the rename): regular files with a
// name of the list above whose process no longer exists and that were last
// written at least `idade_minima` ago; a name without a process id, at least
// an hour ago. Files of live processes (also another user's, which the
// system does not let us signal), of this process and every other name stay;
// sub-folders are not visited. `sinal` stands for kill(pid, 0) in tests (0
// or the errno it gives). Never throws; returns how many files were removed.
int remover_temporarios_abandonados(const std::filesystem::path& pasta,
                                    std::chrono::seconds idade_minima = std::chrono::minutes(10),
                                    const std::function<int(long pid)>& sinal = {});

// The same clean-up for the temporaries of one target, beside it:
// "<target>.tmp<pid>" and "<target>.tmp<pid>-<n>" under the rules above, and
// the bare "<target>.tmp" of a store with a fixed temporary name once an hour
// old. For a target in a folder that the clean-up above does not visit
// (another program's files may share it), and for the fixed name, which that
// clean-up leaves because it can stand for any store's. Never throws.
int remover_temporarios_de(const std::filesystem::path& alvo,
                           std::chrono::seconds idade_minima = std::chrono::minutes(10),
                           const std::function<int(long pid)>& sinal = {});

// Seam for tests: the next writes of a target that `alvo` accepts (every
// target when empty) fail at `etapa` with `erro`; at the write step after
// `apos_bytes` bytes have reached the temporary file (a disk that fills up
// mid-file). nullopt ends it.
enum class Etapa { escrita, fsync, fechar, renomear };
struct Falha {
    Etapa etapa = Etapa::escrita;
    std::size_t apos_bytes = 0;
    int erro = ENOSPC;
    std::function<bool(const std::filesystem::path& alvo)> alvo;
};
void _simular_falha(std::optional<Falha> falha);
// Tests and benchmarks: until the old files that replaced targets left
// behind have been let go (see the writers above), at most `limite`.
bool _esperar_fechamentos(std::chrono::milliseconds limite = std::chrono::seconds(30));
// Tests: holds the closing thread (true) or lets it go on (false); and how
// many old files may wait for it before a writer closes its own.
void _segurar_fechamentos(bool segurar);
// Tests: holds the closing thread once it has taken what waited, before it
// closes any of it (a thread that got the queue and then no processor); and
// how many it has taken and not yet closed.
void _segurar_fechamentos_com_fila(bool segurar);
std::size_t _em_fechamento();
std::size_t _maximo_a_fechar();
// Several at once (one disk full, another read-only): for each write the
// first whose `alvo` accepts the target. An empty list ends them.
void _simular_falhas(std::vector<Falha> falhas);

}  // namespace veltramond::base::io_atomico
