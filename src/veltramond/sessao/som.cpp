// Sound player: state, public operations, the player thread with its
// one-slot queue, the once-only failure log and the attenuated copies.
#include "sessao/som.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <variant>

#include <QThread>

#include "dados/reforco.h"
#include "base/log_arquivo.h"
#include "sessao/som_plataforma.h"
#include "sessao/tempo.h"

namespace veltramond::sessao::som {

namespace fs = std::filesystem;

namespace {

struct Parar {};
using Item = std::variant<Parar, fs::path>;

// Shared between the interface thread and the player thread. Allocated once
// and never freed: the player thread is never joined and may still wait on
// it while the process exits.
struct Compartilhado {
    std::mutex mutex;
    std::condition_variable cv;
    std::optional<Item> fila;  // one slot
    bool ocupado = false;
    bool pausado = false;

    std::mutex log_mutex;
    std::set<std::string> logados;
    // none: not yet bound; bound; or "failed" (logging off for the run).
    enum class EstadoLog { nenhum, ligado, falhou } estado_log = EstadoLog::nenhum;
    FuncaoLog log_fn;
};

Compartilhado& comp()
{
    static Compartilhado* c = new Compartilhado;
    return *c;
}

// Interface-thread state.
QThread* g_thread = nullptr;
int g_volume = 50;
std::optional<fs::path> g_dir_tmp;
std::map<std::pair<int, int>, fs::path> g_copias;
std::map<int, double> g_duracoes;

void _resolver_log()
{
    auto& c = comp();
    std::lock_guard<std::mutex> g(c.log_mutex);
    if (c.estado_log != Compartilhado::EstadoLog::nenhum) return;
    c.log_fn = [](std::string_view nivel, std::string_view msg) { base::_log_arquivo(nivel, msg); };
    c.estado_log = Compartilhado::EstadoLog::ligado;
}

void _tocar_agora(const Item& item)
{
    if (std::holds_alternative<Parar>(item)) {
        plataforma::parar();
        return;
    }
    plataforma::tocar_arquivo(std::get<fs::path>(item));
}

// While a player runs, the thread looks at it this often between items, so
// that one that ended with a failure is said (and replaced) when it ends.
constexpr auto VIGIA = std::chrono::milliseconds(20);

void _laco()
{
    auto& c = comp();
    bool vigiando = false;
    for (;;) {
        std::optional<Item> item;
        {
            std::unique_lock<std::mutex> g(c.mutex);
            const auto pronto = [&] { return c.fila.has_value() && !c.pausado; };
            if (vigiando)
                c.cv.wait_for(g, VIGIA, pronto);
            else
                c.cv.wait(g, pronto);
            if (pronto()) {
                item = std::move(*c.fila);
                c.fila.reset();
            }
            c.ocupado = true;
        }
        try {
            if (item) _tocar_agora(*item);
            vigiando = plataforma::vigiar();
        } catch (...) {
            // The player thread survives every error of a single item.
        }
        {
            std::lock_guard<std::mutex> g(c.mutex);
            c.ocupado = false;
        }
        c.cv.notify_all();
    }
}

void _garantir_thread()
{
    if (g_thread && !g_thread->isFinished()) return;
    // Never deleted nor joined: it lives until the process ends.
    g_thread = QThread::create(_laco);
    g_thread->setObjectName(QStringLiteral("tocador-som"));
    g_thread->start();
}

// What was still waiting leaves; the new item enters.
void _entregar(Item item)
{
    auto& c = comp();
    {
        std::lock_guard<std::mutex> g(c.mutex);
        c.fila = std::move(item);
    }
    c.cv.notify_all();
}

// Asked for among the session clock's due deadlines, an item reaches the
// player thread once they have run (see apos_os_devidos): the player's
// start then no longer holds the deadlines due at the same instant. It
// waits in a slot of its own, which a later item (a stop) takes over as the
// queue's slot would; the order of what is asked stays.
std::optional<Item> g_adiado;  // interface thread

void _enfileirar(Item item)
{
    if (!apos_os_devidos::em_curso()) {
        g_adiado.reset();
        _entregar(std::move(item));
        return;
    }
    const bool primeiro = !g_adiado.has_value();
    g_adiado = std::move(item);
    if (primeiro)
        apos_os_devidos::agendar([] {
            if (!g_adiado) return;
            Item i = std::move(*g_adiado);
            g_adiado.reset();
            _entregar(std::move(i));
        });
}

std::string erro_repr(const std::exception& e)
{
    std::string tipo = "Erro";
    if (dynamic_cast<const fs::filesystem_error*>(&e)) tipo = "ErroArquivo";
    return tipo + "('" + e.what() + "')";
}

// ---- WAVE files ----

struct Wav {
    int canais = 0;
    int taxa = 0;
    sf_count_t quadros = 0;
    int formato = 0;
};

SNDFILE* abrir_wav(const fs::path& caminho, Wav& w)
{
    SF_INFO info{};
    SNDFILE* f = sf_open(caminho.c_str(), SFM_READ, &info);
    if (!f) return nullptr;
    const int maior = info.format & SF_FORMAT_TYPEMASK;
    if (maior != SF_FORMAT_WAV && maior != SF_FORMAT_WAVEX) {
        sf_close(f);
        return nullptr;
    }
    w.canais = info.channels;
    w.taxa = info.samplerate;
    w.quadros = info.frames;
    w.formato = info.format & SF_FORMAT_SUBMASK;
    return f;
}

void por_u16(std::string& s, unsigned v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}
void por_u32(std::string& s, unsigned long v)
{
    por_u16(s, static_cast<unsigned>(v & 0xffff));
    por_u16(s, static_cast<unsigned>((v >> 16) & 0xffff));
}

// Canonical 16-bit PCM WAVE: RIFF header, 16-byte "fmt " chunk, "data" chunk.
std::string wav_canonico(int canais, int taxa, const std::vector<short>& amostras)
{
    const unsigned long bytes_dados = amostras.size() * 2;
    const unsigned alinhamento = static_cast<unsigned>(canais) * 2;
    std::string s;
    s.reserve(44 + bytes_dados);
    s += "RIFF";
    por_u32(s, 36 + bytes_dados);
    s += "WAVEfmt ";
    por_u32(s, 16);
    por_u16(s, 1);
    por_u16(s, static_cast<unsigned>(canais));
    por_u32(s, static_cast<unsigned long>(taxa));
    por_u32(s, static_cast<unsigned long>(taxa) * alinhamento);
    por_u16(s, alinhamento);
    por_u16(s, 16);
    s += "data";
    por_u32(s, bytes_dados);
    for (short a : amostras) por_u16(s, static_cast<unsigned>(static_cast<unsigned short>(a)));
    return s;
}

}  // namespace

void _log_uma_vez(const std::string& chave, const std::string& msg)
{
    auto& c = comp();
    FuncaoLog fn;
    {
        std::lock_guard<std::mutex> g(c.log_mutex);
        if (!c.logados.insert(chave).second) return;
        if (c.estado_log != Compartilhado::EstadoLog::ligado) return;
        fn = c.log_fn;
    }
    try {
        if (fn) fn("SOM", msg);
    } catch (...) {
    }
}

// ---------------------------------------------------------------- operations

void iniciar(const std::vector<int>& ids)
{
    _resolver_log();
    {
        auto& c = comp();
        std::lock_guard<std::mutex> g(c.log_mutex);
        for (const char* chave : CHAVES_SEM_SOM) c.logados.erase(chave);
    }
    plataforma::resolver_player();
    g_volume = 50;
    _limpar_temporarios();
    for (int id : ids) {
        const fs::path caminho = dados::reforco::caminho_som(id);
        std::ifstream f(caminho, std::ios::binary);
        char buf[16384];
        while (f && f.read(buf, sizeof buf)) {
        }
        if (!f.is_open() || f.bad()) {
            const int e = errno;
            _log_uma_vez("ausente_" + std::to_string(id),
                         "som " + std::to_string(id) + " ausente: " + (e ? std::strerror(e) : "erro de leitura"));
        }
    }
    _garantir_thread();
}

void tocar(int n, std::optional<int> volume)
{
    try {
        _resolver_log();
        plataforma::resolver_player();
        if (!dados::reforco::e_som(n)) {
            _log_uma_vez("id_" + std::to_string(n), "som " + std::to_string(n) + " desconhecido");
            return;
        }
        const int vol = volume.value_or(g_volume);
        const fs::path arquivo = vol >= 100 ? dados::reforco::caminho_som(n) : copia_atenuada(n, vol);
        std::error_code ec;
        if (!fs::is_regular_file(arquivo, ec)) {
            _log_uma_vez("ausente_" + std::to_string(n),
                         "arquivo do som " + std::to_string(n) + " nao encontrado: " + arquivo.string());
            return;
        }
        _garantir_thread();
        _enfileirar(arquivo);
    } catch (const std::exception& e) {
        _log_uma_vez("tocar", "falha ao preparar o som " + std::to_string(n) + ": " + erro_repr(e));
    } catch (...) {
        _log_uma_vez("tocar", "falha ao preparar o som " + std::to_string(n) + ": Erro('desconhecido')");
    }
}

void parar()
{
    if (g_thread && g_thread->isRunning()) _enfileirar(Parar{});
}

void encerrar()
{
    parar();
    const auto dir = g_dir_tmp;
    g_dir_tmp.reset();
    g_copias.clear();
    if (dir) {
        std::error_code ec;
        fs::remove_all(*dir, ec);
    }
}

void definir_volume(int pct) { g_volume = pct; }

int volume() { return g_volume; }

// ---------------------------------------------------------------- copies

namespace {
constexpr const char* MARCA_PASTA = ".veltramond_som";

bool som_digitos(std::string_view t, std::size_t max)
{
    return !t.empty() && t.size() <= max &&
           std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in a copy folder's name, "<prefix><pid>_" and mkdtemp's six
// characters; nullopt for any other name (those of builds before the id).
std::optional<long> pid_da_pasta(const std::string& nome)
{
    if (nome.rfind(_PREFIXO_TMP, 0) != 0) return std::nullopt;
    const std::string_view resto = std::string_view(nome).substr(_PREFIXO_TMP.size());
    const auto traco = resto.find('_');
    if (traco == std::string_view::npos || resto.size() != traco + 7) return std::nullopt;
    const std::string_view pid = resto.substr(0, traco);
    const std::string_view cauda = resto.substr(traco + 1);
    if (!som_digitos(pid, 9) || pid.front() == '0') return std::nullopt;
    if (!std::all_of(cauda.begin(), cauda.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        return std::nullopt;
    return std::stol(std::string(pid));
}

// A file this player writes into its copy folder: the mark, a copy
// "rc_NN_PPP.wav" and its temporary "rc_NN_PPP.wav.tmp".
bool arquivo_da_pasta(const std::string& nome)
{
    if (nome == MARCA_PASTA) return true;
    std::string_view n = nome;
    if (n.size() > 4 && n.substr(n.size() - 4) == ".tmp") n.remove_suffix(4);
    if (n.size() < 7 || n.rfind("rc_", 0) != 0 || n.substr(n.size() - 4) != ".wav") return false;
    n = n.substr(3, n.size() - 7);
    const auto traco = n.find('_');
    return traco != std::string_view::npos && traco >= 2 && som_digitos(n.substr(0, traco), 4) &&
           n.size() - traco - 1 >= 3 && som_digitos(n.substr(traco + 1), 4);
}

// A real folder of this user carrying our mark; links are never followed.
bool pasta_marcada(const fs::path& pasta)
{
    struct stat st {};
    if (::lstat(pasta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return false;
    struct stat marca {};
    return ::lstat((pasta / MARCA_PASTA).c_str(), &marca) == 0 && S_ISREG(marca.st_mode);
}

// The folder's pid names a live process other than this one: it may still
// be writing and playing its copies.
bool de_outro_processo_vivo(const std::string& nome)
{
    const auto pid = pid_da_pasta(nome);
    return pid && *pid != ::getpid() && !(::kill(static_cast<pid_t>(*pid), 0) != 0 && errno == ESRCH);
}
}  // namespace

fs::path _pasta_tmp()
{
    std::error_code ec;
    if (g_dir_tmp && fs::is_directory(fs::symlink_status(*g_dir_tmp, ec))) return *g_dir_tmp;
    // mkdtemp: a new folder, readable by this user only. The process id in
    // the name lets another run tell a folder in use from a crashed run's.
    std::string modelo =
        (fs::temp_directory_path() / (std::string(_PREFIXO_TMP) + std::to_string(::getpid()) + "_XXXXXX")).string();
    if (!::mkdtemp(modelo.data()))
        throw fs::filesystem_error("mkdtemp", modelo, std::error_code(errno, std::generic_category()));
    const fs::path pasta(modelo);
    // The mark tells our folders apart from others with the same prefix.
    std::ofstream(pasta / MARCA_PASTA) << "veltramond\n";
    g_dir_tmp = pasta;
    return pasta;
}

void _limpar_temporarios()
{
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return;
    for (fs::directory_iterator it(tmp, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        if (nome.rfind(_PREFIXO_TMP, 0) != 0) continue;
        if (g_dir_tmp && it->path() == *g_dir_tmp) continue;
        if (!pasta_marcada(it->path()) || de_outro_processo_vivo(nome)) continue;
        std::error_code e2;
        fs::remove_all(it->path(), e2);
    }
}

int remover_pastas_abandonadas()
{
    int removidos = 0;
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    if (ec) return 0;
    for (fs::directory_iterator it(tmp, ec), fim; !ec && it != fim; it.increment(ec)) {
        const std::string nome = it->path().filename().string();
        const auto pid = pid_da_pasta(nome);
        if (!pid || *pid == ::getpid() || de_outro_processo_vivo(nome) || !pasta_marcada(it->path())) continue;
        // Only our own files, one level deep; anything else keeps the folder.
        std::error_code e2;
        for (fs::directory_iterator f(it->path(), e2), fim_f; !e2 && f != fim_f; f.increment(e2)) {
            const std::string arquivo = f->path().filename().string();
            std::error_code e3;
            if (arquivo == MARCA_PASTA || !arquivo_da_pasta(arquivo) || !fs::is_regular_file(f->symlink_status(e3)))
                continue;
            if (fs::remove(f->path(), e3)) ++removidos;
        }
        // The mark goes last, and only when it is all that is left.
        bool so_a_marca = true;
        e2.clear();
        for (fs::directory_iterator f(it->path(), e2), fim_f; !e2 && f != fim_f; f.increment(e2))
            if (f->path().filename() != MARCA_PASTA) so_a_marca = false;
        if (e2 || !so_a_marca) continue;
        fs::remove(it->path() / MARCA_PASTA, e2);
        fs::remove(it->path(), e2);
    }
    return removidos;
}

fs::path copia_atenuada(int n, int pct)
{
    const auto chave = std::make_pair(n, pct);
    std::error_code ec;
    if (auto it = g_copias.find(chave); it != g_copias.end() && fs::is_regular_file(it->second, ec)) return it->second;

    const fs::path fonte = dados::reforco::caminho_som(n);
    Wav w;
    SNDFILE* f = abrir_wav(fonte, w);
    if (!f) throw std::runtime_error("nao foi possivel abrir " + fonte.string() + " como WAVE");
    const bool pcm = w.formato == SF_FORMAT_PCM_16 || w.formato == SF_FORMAT_PCM_S8 || w.formato == SF_FORMAT_PCM_U8 ||
                     w.formato == SF_FORMAT_PCM_24 || w.formato == SF_FORMAT_PCM_32;
    if (!pcm) {
        sf_close(f);
        throw std::runtime_error("WAVE sem PCM: " + fonte.string());
    }
    if (w.formato != SF_FORMAT_PCM_16) {
        sf_close(f);
        return fonte;  // other sample widths play at full volume
    }
    std::vector<short> amostras(static_cast<std::size_t>(w.quadros) * static_cast<std::size_t>(w.canais));
    const sf_count_t lidos = sf_readf_short(f, amostras.data(), w.quadros);
    sf_close(f);
    if (lidos != w.quadros) throw std::runtime_error("WAVE incompleto: " + fonte.string());

    const double fator = pct / 100.0;
    for (short& a : amostras) {
        const double v = std::nearbyint(static_cast<double>(a) * fator);  // ties to even
        if (v < -32768.0 || v > 32767.0) throw std::runtime_error("amostra fora de 16 bits");
        a = static_cast<short>(v);
    }

    char nome[48];
    std::snprintf(nome, sizeof nome, "rc_%02d_%03d.wav", n, pct);
    const fs::path destino = _pasta_tmp() / nome;
    const fs::path tmp = fs::path(destino).concat(".tmp");
    {
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        const std::string bytes = wav_canonico(w.canais, w.taxa, amostras);
        o.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        o.flush();
        if (!o) throw std::runtime_error("falha ao gravar " + tmp.string());
    }
    fs::rename(tmp, destino);
    g_copias[chave] = destino;
    return destino;
}

double duracao(int n)
{
    if (auto it = g_duracoes.find(n); it != g_duracoes.end()) return it->second;
    double d = 0.0;
    Wav w;
    if (SNDFILE* f = abrir_wav(dados::reforco::caminho_som(n), w)) {
        if (w.taxa > 0) d = static_cast<double>(w.quadros) / static_cast<double>(w.taxa);
        sf_close(f);
    }
    g_duracoes[n] = d;
    return d;
}

// ---------------------------------------------------------------- tests

void _definir_log_para_testes(FuncaoLog fn)
{
    auto& c = comp();
    std::lock_guard<std::mutex> g(c.log_mutex);
    c.log_fn = std::move(fn);
    c.estado_log = c.log_fn ? Compartilhado::EstadoLog::ligado : Compartilhado::EstadoLog::falhou;
}

void _reiniciar_para_testes()
{
    _aguardar_ociosidade_para_testes();
    {
        auto& c = comp();
        std::lock_guard<std::mutex> g(c.log_mutex);
        c.logados.clear();
    }
    plataforma::reiniciar_para_testes();
    encerrar();
    _aguardar_ociosidade_para_testes();
    g_volume = 50;
    g_duracoes.clear();
}

void _pausar_para_testes(bool pausado)
{
    auto& c = comp();
    {
        std::lock_guard<std::mutex> g(c.mutex);
        c.pausado = pausado;
    }
    c.cv.notify_all();
}

std::optional<std::string> _item_na_fila_para_testes()
{
    auto& c = comp();
    std::lock_guard<std::mutex> g(c.mutex);
    if (!c.fila) return std::nullopt;
    if (std::holds_alternative<Parar>(*c.fila)) return std::string("<parar>");
    return std::get<fs::path>(*c.fila).string();
}

bool _aguardar_ociosidade_para_testes(std::chrono::milliseconds limite)
{
    auto& c = comp();
    std::unique_lock<std::mutex> g(c.mutex);
    if (!g_thread) return true;
    return c.cv.wait_for(g, limite, [&] { return (!c.fila.has_value() || c.pausado) && !c.ocupado; });
}

int _interrompidos_para_testes() { return plataforma::interrompidos(); }

}  // namespace veltramond::sessao::som
