#include "base/io_atomico.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cctype>
#include <cmath>
#include <stdexcept>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>
#include <system_error>

#include <climits>
#include <csignal>

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace veltramond::base::io_atomico {

namespace {

[[noreturn]] void falhar(const char* passo, const fs::path& caminho)
{
    throw fs::filesystem_error(passo, caminho, std::error_code(errno, std::system_category()));
}

bool so_digitos(std::string_view t)
{
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id of "<name>.tmp<pid>" or "<name>.tmp<pid>-<n>", or 0.
pid_t pid_do_temporario(const std::string& nome)
{
    const auto p = nome.rfind(".tmp");
    if (p == std::string::npos || p == 0) return 0;
    std::string_view resto = std::string_view(nome).substr(p + 4);
    if (const auto traco = resto.find('-'); traco != std::string_view::npos) {
        if (!so_digitos(resto.substr(traco + 1)) || resto.size() - traco - 1 > 9) return 0;
        resto = resto.substr(0, traco);
    }
    if (!so_digitos(resto) || resto.size() > 9 || resto.front() == '0') return 0;
    return static_cast<pid_t>(std::stol(std::string(resto)));
}

// "<prefixo>" + 6 characters of a random name + `fim`.
bool com_sufixo_aleatorio(const std::string& nome, std::string_view prefixo, std::string_view fim)
{
    if (nome.size() != prefixo.size() + 6 + fim.size()) return false;
    if (nome.compare(0, prefixo.size(), prefixo) != 0) return false;
    if (nome.compare(nome.size() - fim.size(), fim.size(), fim) != 0) return false;
    const std::string_view meio = std::string_view(nome).substr(prefixo.size(), 6);
    return std::all_of(meio.begin(), meio.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

// 0 (alive), or the errno of kill(pid, 0).
int sinal_padrao(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 ? 0 : errno; }

void verificar_representavel(const ordered_json& v)
{
    if (v.is_number_float() && !std::isfinite(v.get<double>()))
        throw std::invalid_argument("JSON cannot hold NaN or infinity");
    if (v.is_structured())
        for (const auto& filho : v) verificar_representavel(filho);
}

// One line with ", " and ": ", the form of the writers that pass no indent.
void uma_linha(const ordered_json& v, bool ascii, std::string& saida)
{
    if (v.is_object()) {
        saida.push_back('{');
        bool primeiro = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (!primeiro) saida.append(", ");
            primeiro = false;
            saida.append(ordered_json(it.key()).dump(-1, ' ', ascii));
            saida.append(": ");
            uma_linha(it.value(), ascii, saida);
        }
        saida.push_back('}');
    } else if (v.is_array()) {
        saida.push_back('[');
        bool primeiro = true;
        for (const auto& item : v) {
            if (!primeiro) saida.append(", ");
            primeiro = false;
            uma_linha(item, ascii, saida);
        }
        saida.push_back(']');
    } else {
        saida.append(v.dump(-1, ' ', ascii));
    }
}

}  // namespace

namespace {

// Makes the missing folders of `pasta`, each open to this user only.
void criar_pastas_privadas(const fs::path& pasta)
{
    std::vector<fs::path> faltam;
    std::error_code ec;
    for (fs::path p = pasta; !p.empty() && !fs::exists(p, ec) && !ec; p = p.parent_path()) {
        faltam.push_back(p);
        if (p == p.parent_path()) break;
    }
    for (auto it = faltam.rbegin(); it != faltam.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) falhar("mkdir", *it);
}

std::mutex g_falha_lock;
std::vector<Falha> g_falhas;  // tests only; empty in the program

// The failure a test asked for at `etapa` of the write of `alvo`, or 0.
int falha_simulada(Etapa etapa, const fs::path& alvo)
{
    std::lock_guard t(g_falha_lock);
    for (const Falha& f : g_falhas)
        if (f.etapa == etapa && (!f.alvo || f.alvo(alvo))) return f.erro;
    return 0;
}

// How many bytes a test lets the write of `alvo` reach before it fails.
std::optional<std::size_t> limite_simulado(const fs::path& alvo)
{
    std::lock_guard t(g_falha_lock);
    for (const Falha& f : g_falhas)
        if (f.etapa == Etapa::escrita && (!f.alvo || f.alvo(alvo))) return f.apos_bytes;
    return std::nullopt;
}

void escrever_todos(int fd, const std::vector<std::string_view>& pedacos, const fs::path& tmp, const fs::path& alvo)
{
    std::vector<iovec> partes;
    partes.reserve(pedacos.size());
    for (const std::string_view dados : pedacos)
        if (!dados.empty()) partes.push_back(iovec{const_cast<char*>(dados.data()), dados.size()});
    const std::optional<std::size_t> limite = limite_simulado(alvo);
    std::size_t escritos = 0;
    size_t i = 0;
    while (i < partes.size()) {
        ssize_t n;
        if (limite && escritos >= *limite) {
            n = -1;
            errno = falha_simulada(Etapa::escrita, alvo);
        } else if (limite) {
            iovec parte = partes[i];
            parte.iov_len = std::min(parte.iov_len, *limite - escritos);
            n = ::writev(fd, &parte, 1);
        } else {
            n = ::writev(fd, partes.data() + i, static_cast<int>(std::min<size_t>(partes.size() - i, IOV_MAX)));
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            falhar("write", tmp);
        }
        escritos += static_cast<size_t>(n);
        // A short write leaves the rest of the current piece and the pieces after it.
        auto resto = static_cast<size_t>(n);
        while (i < partes.size() && resto >= partes[i].iov_len) resto -= partes[i++].iov_len;
        if (i < partes.size()) {
            partes[i].iov_base = static_cast<char*>(partes[i].iov_base) + resto;
            partes[i].iov_len -= resto;
        }
    }
}

// The target's old file held open across the rename that replaces it, so
// that the rename only takes its name away: its blocks and inode are freed
// when the last descriptor closes, which a thread of its own does once the
// write has returned, instead of inside the rename (on ext4 a good share of
// a small durable write). Nothing of the old content stays reachable by a
// name; a failed write closes it at once.
class AlvoAntigo {
public:
    AlvoAntigo() = default;
    explicit AlvoAntigo(const fs::path& alvo)
    {
#if defined(__linux__)
        // O_PATH: no read right needed; O_NOFOLLOW: a link is what the rename replaces.
        fd_ = ::open(alvo.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
#else
        (void)alvo;
#endif
    }
    ~AlvoAntigo()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    AlvoAntigo(AlvoAntigo&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    AlvoAntigo& operator=(AlvoAntigo&& o) noexcept
    {
        if (this != &o) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    // After the write is whole and in place: closed on the closing thread.
    void soltar_depois();

private:
    int fd_ = -1;
};

// One thread closes what the writers hand it, in the order given; it lives
// until the process ends (the system closes what is left then).
struct Fechador {
    std::mutex trava;
    std::condition_variable sinal;
    std::condition_variable vazio;  // for the tests' wait
    std::vector<int> fila;
    // Taken from the queue and not yet closed: held as much as what waits.
    std::atomic<std::size_t> em_mao{0};
    bool fechando = false;
    bool iniciado = false;
    bool segurado = false;           // tests: the thread waits before taking the queue
    bool segurado_com_fila = false;  // tests: the thread waits once it has taken it
};

constexpr std::size_t MAX_A_FECHAR = 64;

// A child made by fork() without exec has only the thread that forked: the
// closing thread (and the log's, which writes through here) is not there,
// and a lock one of them held then would stay held for good. The tests'
// failure list is taken across the fork; the child gets a closer of its own.
std::atomic<Fechador*>& fechador_atual();
void antes_do_fork() { g_falha_lock.lock(); }
void depois_do_fork_no_pai() { g_falha_lock.unlock(); }
void depois_do_fork_no_filho()
{
    g_falha_lock.unlock();
    fechador_atual().store(new Fechador);  // the old one leaks there on purpose
}

// Never destroyed: detached writers may close after static destruction began.
std::atomic<Fechador*>& fechador_atual()
{
    static std::atomic<Fechador*> f{[] {
        ::pthread_atfork(antes_do_fork, depois_do_fork_no_pai, depois_do_fork_no_filho);
        return new Fechador;
    }()};
    return f;
}
const bool g_fork_preparado = (fechador_atual(), true);

Fechador& fechador() { return *fechador_atual().load(); }

void AlvoAntigo::soltar_depois()
{
    if (fd_ < 0) return;
    Fechador& f = fechador();
    int aqui = -1;  // closed by the writer itself
    {
        std::lock_guard g(f.trava);
        if (!f.iniciado) {
            try {
                std::thread([&f] {
#if defined(__linux__)
                    // Freeing an old file is never urgent: it waits for a processor that has nothing else to do.
                    const sched_param nenhuma{};
                    (void)::pthread_setschedparam(::pthread_self(), SCHED_IDLE, &nenhuma);
#endif
                    std::unique_lock lk(f.trava);
                    for (;;) {
                        f.sinal.wait(lk, [&f] { return !f.fila.empty() && !f.segurado; });
                        std::vector<int> agora;
                        agora.swap(f.fila);
                        f.fechando = true;
                        f.em_mao = agora.size();
                        f.sinal.wait(lk, [&f] { return !f.segurado_com_fila; });
                        lk.unlock();
                        for (const int fd : agora) {
                            ::close(fd);
                            f.em_mao.fetch_sub(1);
                        }
                        lk.lock();
                        f.fechando = false;
                        if (f.fila.empty()) f.vazio.notify_all();
                    }
                }).detach();
                f.iniciado = true;
            } catch (...) {
                // No thread to be had: closed here, as without the hold.
            }
        }
        // A machine too busy to give the closing thread its turn (it runs at
        // idle priority) must not run out of descriptors: past a few waiting,
        // the writer frees its old file itself, as without the hold.
        // What the thread took and has not closed yet counts as much as what waits for it.
        if (!f.iniciado || f.fila.size() + f.em_mao.load() >= MAX_A_FECHAR)
            aqui = std::exchange(fd_, -1);
        else
            f.fila.push_back(std::exchange(fd_, -1));
    }
    if (aqui >= 0) {
        ::close(aqui);
        return;
    }
    f.sinal.notify_one();
}

void fechar_e_trocar(int& fd, const fs::path& tmp, const fs::path& caminho, AlvoAntigo* antigo = nullptr);

// The steps up to the rename; throws with the step's errno. `fd` is closed
// here on success and left for the caller to close on failure.
void gravar_e_trocar(int& fd, const fs::path& tmp, const fs::path& caminho,
                     const std::vector<std::string_view>& pedacos, bool privado, AlvoAntigo* antigo)
{
    // A temporary left by an earlier run keeps its mode through O_TRUNC.
    if (privado && ::fchmod(fd, 0600) != 0) falhar("fchmod", tmp);
    escrever_todos(fd, pedacos, tmp, caminho);
    fechar_e_trocar(fd, tmp, caminho, antigo);
}

void fechar_e_trocar(int& fd, const fs::path& tmp, const fs::path& caminho, AlvoAntigo* antigo)
{
    if (const int e = falha_simulada(Etapa::fsync, caminho)) {
        errno = e;
        falhar("fsync", tmp);
    }
    if (::fsync(fd) != 0) falhar("fsync", tmp);
    const int e_fechar = falha_simulada(Etapa::fechar, caminho);
    const int r = ::close(fd);
    fd = -1;
    if (r != 0 || e_fechar != 0) {
        if (r == 0) errno = e_fechar;
        falhar("close", tmp);
    }
    if (antigo) *antigo = AlvoAntigo(caminho);
    if (const int e = falha_simulada(Etapa::renomear, caminho)) {
        errno = e;
        falhar("rename", caminho);
    }
    if (::rename(tmp.c_str(), caminho.c_str()) != 0) falhar("rename", caminho);
}

// The one sequence behind every writer here: the content reaches the disk
// before the rename makes it the target, and the folder after it, so that
// neither a half-written target nor the old one can come back after a power
// cut once the call has returned. A write that fails takes its temporary
// with it: a partial file must not stay in a folder the user reads.
void trocar(const fs::path& tmp, const fs::path& caminho, const std::vector<std::string_view>& pedacos, bool privado,
            bool com_pasta = true)
{
    const fs::path pasta = caminho.parent_path();
    const int modo = privado ? 0600 : 0666;
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modo);
    // The folders are made only when missing: the usual write pays no look at them first.
    if (fd < 0 && errno == ENOENT && !pasta.empty()) {
        if (privado)
            criar_pastas_privadas(pasta);
        else
            fs::create_directories(pasta);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, modo);
    }
    if (fd < 0) falhar("open", tmp);
    AlvoAntigo antigo;
    try {
        gravar_e_trocar(fd, tmp, caminho, pedacos, privado, &antigo);
    } catch (...) {
        const int e = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        errno = e;
        throw;
    }
    // The new content is in place whatever this answers; a file system that
    // cannot sync folders gives what it can.
    if (com_pasta) sincronizar_pasta(pasta.empty() ? fs::path(".") : pasta);
    antigo.soltar_depois();
}

fs::path temporario_de(const fs::path& caminho) { return nome_temporario(caminho); }

}  // namespace

fs::path nome_temporario(const fs::path& destino)
{
    fs::path tmp = destino;
    tmp += ".tmp" + std::to_string(::getpid());
    return tmp;
}

fs::path nome_temporario_numerado(const fs::path& destino, unsigned n)
{
    fs::path tmp = nome_temporario(destino);
    tmp += "-" + std::to_string(n);
    return tmp;
}

std::optional<long> dono_do_temporario(const std::string& nome)
{
    if (const pid_t pid = pid_do_temporario(nome); pid > 0) return pid;
    if (com_sufixo_aleatorio(nome, PREFIXO_PACOTE, ".tmp") || com_sufixo_aleatorio(nome, PREFIXO_IMPORTACAO, ""))
        return 0;
    return std::nullopt;
}

bool sincronizar_pasta(const fs::path& pasta)
{
    const int fd = ::open(pasta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

std::error_code sondar_pasta(const fs::path& pasta)
{
    if (pasta.empty()) return std::make_error_code(std::errc::no_such_file_or_directory);
    std::error_code ec;
    // The folders this probe makes, deepest first, to take away again when it fails.
    std::vector<fs::path> feitas;
    for (fs::path q = pasta; !q.empty() && !fs::exists(q, ec) && !ec; q = q.parent_path()) {
        feitas.push_back(q);
        if (q == q.parent_path()) break;
    }
    ec.clear();
    fs::create_directories(pasta, ec);
    if (!ec) {
        const fs::path sonda = pasta / NOME_SONDA;
        // No fsync: the probe asks whether the folder takes a file, not for a durable one.
        int fd = ::open(sonda.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0) {
            ec = std::error_code(errno, std::system_category());
        } else {
            try {
                escrever_todos(fd, {std::string_view("x", 1)}, sonda, sonda);
            } catch (const fs::filesystem_error& e) {
                ec = e.code();
            }
            const int e_fechar = falha_simulada(Etapa::fechar, sonda);
            const bool fechou = ::close(fd) == 0 && e_fechar == 0;
            if (!fechou && !ec) ec = std::error_code(e_fechar ? e_fechar : errno, std::system_category());
            // Whatever the write answered, the probe goes: a full disk keeps none of it.
            if (::unlink(sonda.c_str()) != 0 && errno != ENOENT && !ec)
                ec = std::error_code(errno, std::system_category());
        }
    }
    if (ec) {
        std::error_code ignorado;
        for (const fs::path& q : feitas) fs::remove(q, ignorado);  // only when empty
    }
    return ec;
}

void escrever_atomico(const fs::path& caminho, std::string_view dados)
{
    escrever_atomico(caminho, std::vector<std::string_view>{dados});
}

void escrever_atomico(const fs::path& caminho, const std::vector<std::string_view>& pedacos)
{
    trocar(temporario_de(caminho), caminho, pedacos, false);
}

void escrever_atomico_sem_sincronizar_pasta(const fs::path& caminho, std::string_view dados)
{
    trocar(temporario_de(caminho), caminho, {dados}, false, false);
}

void escrever_atomico_privado(const fs::path& caminho, std::string_view dados)
{
    trocar(temporario_de(caminho), caminho, {dados}, true);
}

void escrever_atomico_por(const fs::path& temporario, const fs::path& caminho, std::string_view dados)
{
    trocar(temporario, caminho, {dados}, false);
}

std::string json_texto(const ordered_json& dados, const OpcoesJson& opcoes)
{
    verificar_representavel(dados);
    if (!opcoes.indent) {
        std::string saida;
        uma_linha(dados, opcoes.ensure_ascii, saida);
        return saida;
    }
    return dados.dump(*opcoes.indent, ' ', opcoes.ensure_ascii);
}

void escrever_json_atomico(const fs::path& caminho, const ordered_json& dados, const OpcoesJson& opcoes)
{
    const std::string texto = json_texto(dados, opcoes);  // fails before any file is touched
    if (opcoes.privado)
        escrever_atomico_privado(caminho, texto);
    else
        escrever_atomico(caminho, texto);
}

void _segurar_fechamentos(bool segurar)
{
    Fechador& f = fechador();
    {
        std::lock_guard g(f.trava);
        f.segurado = segurar;
    }
    f.sinal.notify_all();
}

void _segurar_fechamentos_com_fila(bool segurar)
{
    Fechador& f = fechador();
    {
        std::lock_guard g(f.trava);
        f.segurado_com_fila = segurar;
    }
    f.sinal.notify_all();
}

std::size_t _em_fechamento()
{
    Fechador& f = fechador();
    std::lock_guard g(f.trava);
    return f.em_mao.load();
}

std::size_t _maximo_a_fechar() { return MAX_A_FECHAR; }

bool _esperar_fechamentos(std::chrono::milliseconds limite)
{
    Fechador& f = fechador();
    std::unique_lock lk(f.trava);
    return f.vazio.wait_for(lk, limite, [&f] { return f.fila.empty() && !f.fechando; });
}

void _simular_falha(std::optional<Falha> falha)
{
    std::vector<Falha> v;
    if (falha) v.push_back(std::move(*falha));
    _simular_falhas(std::move(v));
}

void _simular_falhas(std::vector<Falha> falhas)
{
    std::lock_guard t(g_falha_lock);
    g_falhas = std::move(falhas);
}

namespace {

// The clean-up's one loop: the regular files of `pasta` whose name `dono_de`
// claims (a process id, 0 for a name without one), under the age and
// liveness rules of remover_temporarios_abandonados.
int remover_em(const fs::path& pasta, const std::function<std::optional<long>(const std::string&)>& dono_de,
               std::chrono::seconds idade_minima, const std::function<int(long)>& sinal)
{
    int removidos = 0;
    std::error_code ec;
    fs::directory_iterator it(pasta, ec);
    if (ec) return 0;
    const auto agora = fs::file_time_type::clock::now();
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path& caminho = it->path();
        const auto dono = dono_de(caminho.filename().string());
        if (!dono || *dono == ::getpid()) continue;
        std::error_code ec_item;
        if (!fs::is_regular_file(fs::symlink_status(caminho, ec_item))) continue;
        // The age keeps a write in progress safe even where the process id
        // cannot tell (another machine sharing the folder, a name without it).
        const auto escrito = fs::last_write_time(caminho, ec_item);
        const auto idade = *dono == 0 ? std::max<std::chrono::seconds>(idade_minima, std::chrono::hours(1))
                                      : idade_minima;
        if (ec_item || agora - escrito < idade) continue;
        // Only "no such process" means gone: EPERM is a live process of another user.
        if (*dono != 0 && (sinal ? sinal(*dono) : sinal_padrao(*dono)) != ESRCH) continue;
        if (fs::remove(caminho, ec_item)) ++removidos;
    }
    return removidos;
}

}  // namespace

int remover_temporarios_abandonados(const fs::path& pasta, std::chrono::seconds idade_minima,
                                    const std::function<int(long)>& sinal)
{
    return remover_em(pasta, dono_do_temporario, idade_minima, sinal);
}

int remover_temporarios_de(const fs::path& alvo, std::chrono::seconds idade_minima,
                           const std::function<int(long)>& sinal)
{
    const std::string base = alvo.filename().string();
    if (base.empty()) return 0;
    const std::string fixo = base + ".tmp";
    const auto dono_de = [&](const std::string& nome) -> std::optional<long> {
        if (nome == fixo) return 0;
        // The ".tmp" must be the one right after the target's own name.
        if (nome.size() <= fixo.size() || nome.compare(0, fixo.size(), fixo) != 0 || nome.rfind(".tmp") != base.size())
            return std::nullopt;
        if (const pid_t pid = pid_do_temporario(nome); pid > 0) return pid;
        return std::nullopt;
    };
    return remover_em(alvo.parent_path().empty() ? fs::path(".") : alvo.parent_path(), dono_de, idade_minima, sinal);
}

EscritaAtomica::EscritaAtomica(fs::path destino) : destino_(std::move(destino)), tmp_(nome_temporario(destino_))
{
    fd_ = ::open(tmp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd_ < 0) falhar("open", tmp_);
}

EscritaAtomica::~EscritaAtomica() { cancelar(); }

void EscritaAtomica::escrever(std::string_view dados)
{
    if (resolvida_) throw std::logic_error("EscritaAtomica: escrita depois do fim");
    escrever_todos(fd_, {dados}, tmp_, destino_);
}

void EscritaAtomica::concluir()
{
    if (resolvida_) throw std::logic_error("EscritaAtomica: escrita depois do fim");
    AlvoAntigo antigo;
    try {
        fechar_e_trocar(fd_, tmp_, destino_, &antigo);
    } catch (...) {
        cancelar();
        throw;
    }
    resolvida_ = true;  // the temporary is the target now
    const fs::path pasta = destino_.parent_path();
    sincronizar_pasta(pasta.empty() ? fs::path(".") : pasta);
    antigo.soltar_depois();
}

void EscritaAtomica::cancelar() noexcept
{
    if (resolvida_) return;
    resolvida_ = true;
    const int e = errno;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(tmp_.c_str());
    errno = e;
}

void escrever_json_atomico(const fs::path& caminho, const ordered_json& dados, int indent)
{
    OpcoesJson op;
    if (indent < 0)
        op.indent = std::nullopt;
    else
        op.indent = indent;
    escrever_json_atomico(caminho, dados, op);
}

}  // namespace veltramond::base::io_atomico
