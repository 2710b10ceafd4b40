/*
 * Retries CSV uploads that are waiting in a JSON file, and drives the retry of the history queue
 * as well. enfileirar stores the upload's data and a backup copy of the CSV; processar later sends
 * the original or, if it is gone, the copy. Entries are identified by path_local, and g_lock is
 * held while the list is read or rewritten but not during uploads. A one-shot timer runs _ciclo,
 * which starts a worker thread if something is pending and no pass is running, then arms the timer
 * again.
 */
#include "dados/fila_upload.h"

#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include <QCryptographicHash>
#include <QObject>
#include <QPointer>
#include <QList>
#include <QString>
#include <QTimer>

#include "base/json_entrada.h"
#include "base/_base.h"
#include "dados/arquivo_fila.h"
#include "dados/fila_historico.h"
#include "dados/historico.h"
#include "base/tempo_iso.h"
#include "dados/upload_sessao.h"
#include "base/log_arquivo.h"
#include "base/threads_contadas.h"

namespace veltramond::dados::fila_upload {

namespace fs = std::filesystem;

namespace {

std::recursive_mutex g_lock;

std::mutex g_relogio_mutex;
std::function<base::tempo_iso::Instante()> g_relogio;

base::tempo_iso::Instante agora_da_fila()
{
    {
        std::lock_guard t(g_relogio_mutex);
        // The clock runs with g_relogio_mutex held, so it must not call
        // _definir_relogio_para_testes itself.
        if (g_relogio) return g_relogio();
    }
    return base::tempo_iso::agora();
}

void _log(const std::string& msg) { base::_log_arquivo("FILA", msg); }

std::string texto(const nlohmann::ordered_json& o, const char* chave)
{
    const auto it = o.find(chave);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

long long tentativas_de(const nlohmann::ordered_json& o)
{
    // A count: a fraction loses it, past 64 bits it stays at the end of the range.
    const auto it = o.find("tentativas");
    if (it == o.end()) return 0;
    namespace je = base::json_entrada;
    return je::inteiro(*it, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(0);
}

// Keeps the first entry for a path and drops later ones, preserving order. It takes the list by
// value because the kept entries are moved out of it.
std::vector<nlohmann::ordered_json> unicos(std::vector<nlohmann::ordered_json> itens)
{
    std::set<std::string> vistos;
    std::vector<nlohmann::ordered_json> r;
    for (auto& i : itens)
        if (vistos.insert(texto(i, "path_local")).second) r.push_back(std::move(i));
    return r;
}

bool existe(const std::string& p)
{
    // An empty path, or one that cannot be checked, counts as not existing.
    std::error_code ec;
    return !p.empty() && fs::exists(base::caminho_utf8(p), ec);
}

std::string nome_do_arquivo(const std::string& p) { return base::texto_caminho(base::caminho_utf8(p).filename()); }

}  // namespace

fs::path _path() { return base::PASTA_LOCAL() / "fila_upload.json"; }

fs::path _pasta_backup() { return base::PASTA_LOCAL() / "fila_uploads_backup"; }

std::vector<nlohmann::ordered_json> _ler() { return unicos(arquivo_fila::ler(_path(), true, "FILA").itens); }

bool _salvar(const std::vector<nlohmann::ordered_json>& itens) { return arquivo_fila::salvar(_path(), itens); }

int tamanho() { return static_cast<int>(unicos(arquivo_fila::ler(_path(), false, "FILA").itens).size()); }

std::optional<std::string> _copiar_backup(const std::string& path_local)
{
    try {
        // Hashes the path, not the content. The first 8 hex digits go before the file name, so
        // equal names from different folders get different copies, while queuing the same path
        // again overwrites its own copy.
        const QByteArray md5 =
            QCryptographicHash::hash(QByteArray::fromStdString(path_local), QCryptographicHash::Md5).toHex();
        const fs::path origem = base::caminho_utf8(path_local);
        const fs::path destino = _pasta_backup() /
                                 base::caminho_utf8(md5.left(8).toStdString() + "_" + nome_do_arquivo(path_local));
        fs::create_directories(_pasta_backup());
        fs::copy_file(origem, destino, fs::copy_options::overwrite_existing);
        std::error_code ec;
        // Gives the copy the original's modification time; failing to set it does not spoil the
        // backup.
        fs::last_write_time(destino, fs::last_write_time(origem), ec);
        return base::texto_caminho(destino);
    } catch (...) {
        // The caller queues the entry even without a copy, so a failed backup does not stop the
        // retry.
        return std::nullopt;
    }
}

void _remover_backup(const nlohmann::ordered_json& item)
{
    const std::string b = texto(item, "path_backup");
    if (b.empty()) return;
    std::error_code ec;
    fs::remove(base::caminho_utf8(b), ec);
}

std::string _normalizar_nome_arq(const std::string& nome)
{
    // Compatibility decomposition splits an accented letter into the base letter and a combining
    // mark, and the ASCII filter then drops the mark: "Sessão 1.csv" becomes "Sessao 1.csv" and,
    // after the replacement below, "Sessao_1.csv".
    const QString decomposto =
        QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())).normalized(QString::NormalizationForm_KD);
    std::string ascii;
    for (const QChar c : decomposto)
        if (c.unicode() < 0x80) ascii += static_cast<char>(c.unicode());
    // Only the last dot separates the extension; earlier ones belong to the base and become
    // underscores, so "a.b.csv" gives "a_b.csv". With nothing after the dot, "dados." gives
    // "dados".
    const auto ponto = ascii.rfind('.');
    // A name without a dot is all base: it still gets its unsafe characters replaced.
    std::string base_nome = ponto == std::string::npos ? ascii : ascii.substr(0, ponto);
    const std::string ext = ponto == std::string::npos ? std::string() : ascii.substr(ponto + 1);
    for (char& c : base_nome)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-'))
            c = '_';
    return ext.empty() ? base_nome : base_nome + "." + ext;
}

std::optional<std::chrono::sys_time<std::chrono::microseconds>> _ler_data_exp(const std::string& texto_data)
{
    return base::tempo_iso::ler(texto_data, true);
}

void enfileirar(const std::string& path_local, const std::string& instituicao, const std::string& sujeito,
                const std::string& nome_arq, const std::string& data_exp)
{
    std::lock_guard trava(g_lock);
    auto leitura = arquivo_fila::ler(_path(), true, "FILA");
    auto itens = unicos(std::move(leitura.itens));
    // A path already queued is left as it is, with its attempt count and backup. This check and
    // the next come before the copy is made, so a refused entry leaves no stray backup file.
    for (const auto& i : itens)
        if (texto(i, "path_local") == path_local) return;
    if (!leitura.pode_gravar) return;
    nlohmann::ordered_json item;
    item["path_local"] = path_local;
    item["instituicao"] = instituicao;
    item["sujeito"] = sujeito;
    item["nome_arq"] = nome_arq;
    item["data_exp"] = data_exp;
    item["tentativas"] = 0;
    // Without a copy the field is left out; processar then reads an empty path, which existe
    // rejects.
    if (const auto copia = _copiar_backup(path_local)) item["path_backup"] = *copia;
    itens.push_back(std::move(item));
    _salvar(itens);
}

int processar()
{
    std::vector<nlohmann::ordered_json> snapshot;
    {
        // The lock covers only the snapshot, so enfileirar is not blocked for the length of the
        // uploads.
        std::lock_guard trava(g_lock);
        snapshot = _ler();
    }
    const auto agora = agora_da_fila();
    std::set<std::string> sucesso;
    std::map<std::string, long long> falha;
    std::set<std::string> descartar;

    for (const auto& item : snapshot) {
        const std::string path = texto(item, "path_local");
        const std::string nome = nome_do_arquivo(path);
        // An unreadable date counts as now, so such an entry does not expire by age.
        const auto inicio = _ler_data_exp(texto(item, "data_exp")).value_or(agora);
        // Expiry is tested before any upload. It removes the queue entry and its backup copy,
        // while the original CSV is left alone.
        if (agora - inicio > std::chrono::days(_DIAS_VALIDADE)) {
            descartar.insert(path);
            _remover_backup(item);
            _log("descartado por idade (>30 dias): " + nome);
            continue;
        }
        const std::string inst = texto(item, "instituicao");
        const std::string suj = texto(item, "sujeito");
        const std::string remoto = _normalizar_nome_arq(texto(item, "nome_arq"));
        // The number to store if this pass fails: an entry with 4 attempts gets 5. It reaches the
        // file only through falha, in the merge at the end.
        const long long nova = tentativas_de(item) + 1;

        if (existe(path)) {
            if (historico::upload_csv(path, inst, suj, remoto)) {
                sucesso.insert(path);
                _remover_backup(item);
            } else {
                falha[path] = nova;
            }
            continue;
        }
        const fs::path pasta = base::caminho_utf8(path).parent_path();
        std::error_code ec;
        // A missing folder suggests an unreachable drive rather than a deleted file, so the entry
        // is kept and counted as a failed attempt, without trying the copy. A path with no folder
        // part skips this test.
        if (!pasta.empty() && !fs::is_directory(pasta, ec)) {
            falha[path] = nova;
            _log("pasta inacessivel (rede fora do ar?): '" + base::texto_caminho(pasta) + "' — mantendo '" + nome +
                 "' na fila (tentativa " + std::to_string(nova) + ")");
            continue;
        }
        const std::string copia = texto(item, "path_backup");
        if (existe(copia)) {
            // The remote name comes from nome_arq, so the hash prefix of the copy does not show up
            // in it. Success is recorded under the original path, which is the key used by the
            // queue and by confirmar_externos.
            if (historico::upload_csv(copia, inst, suj, remoto)) {
                sucesso.insert(path);
                _remover_backup(item);
                _log("reenviado a partir da copia da fila (original sumiu): '" + nome + "'");
            } else {
                falha[path] = nova;
                _log("original sumiu, copia existe mas envio falhou: '" + nome + "' (tentativa " +
                     std::to_string(nova) + ")");
            }
            continue;
        }
        // The folder is there but neither the file nor its copy is, so no later pass could send
        // it. The entry is dropped with a log line that names what was lost.
        descartar.insert(path);
        const std::string quem = item.contains("sujeito") ? suj : std::string("?");
        _log("PERDIDO: o CSV nunca foi enviado e nao existe mais em '" + path + "' (sujeito=" + quem +
             ", tentativas=" + std::to_string(tentativas_de(item)) +
             "). A pasta existe, o arquivo nao. Pasta de dados volatil? Ver [CSV] no inicio deste log.");
    }

    {
        std::lock_guard trava(g_lock);
        // Results are merged into a fresh read, since entries may have been queued during the
        // uploads. If A was sent, B failed on its third attempt and C is new, the file ends up
        // with B at 3 attempts and C untouched.
        auto leitura = arquivo_fila::ler(_path(), true, "FILA");
        std::vector<nlohmann::ordered_json> resto;
        for (auto& item : unicos(std::move(leitura.itens))) {
            const std::string path = texto(item, "path_local");
            if (sucesso.count(path) || descartar.count(path)) continue;
            if (const auto it = falha.find(path); it != falha.end()) item["tentativas"] = it->second;
            resto.push_back(std::move(item));
        }
        if (leitura.pode_gravar) _salvar(resto);
    }
    // Runs after g_lock is released and with its exceptions swallowed: the uploads are done, and
    // trouble in the session's bookkeeping must not change the result.
    if (!sucesso.empty()) {
        try {
            upload_sessao::confirmar_externos(sucesso);
        } catch (...) {
        }
    }
    if (!snapshot.empty())
        _log("processada: " + std::to_string(sucesso.size()) + " enviado(s), " + std::to_string(falha.size()) +
             " ainda pendente(s), " + std::to_string(descartar.size()) + " descartado(s)");
    return static_cast<int>(sucesso.size());
}

// ---------------------------------------------------------------------------
// Retry timer

namespace {

// True from just before a worker starts until its pass ends; it keeps two passes from overlapping
// and sending the same entries twice.
std::atomic<bool> g_em_curso{false};
std::mutex g_passe_mutex;
std::function<void()> g_passe_teste;
// Never destroyed: a pass may still end after static destruction began.
base::ThreadsContadas& trabalhos()
{
    static auto* t = new base::ThreadsContadas;
    return *t;
}

void armar(QObject* app, int intervalo_ms)
{
    if (!app) return;
    try {
        QPointer<QObject> alvo(app);
        // Using app as the context object cancels the call if app is destroyed first. The timer
        // fires once, and _ciclo arms the next one.
        QTimer::singleShot(intervalo_ms, app, [alvo, intervalo_ms] {
            if (alvo) _ciclo(alvo.data(), intervalo_ms);
        });
    } catch (...) {
    }
}

void _trabalho()
{
    std::function<void()> passe;
    {
        std::lock_guard t(g_passe_mutex);
        // Copied under the mutex and run outside it, so a long pass does not block
        // _definir_passe_para_testes.
        passe = g_passe_teste;
    }
    try {
        if (passe)
            passe();
        else
            _processar_pendencias();
    } catch (...) {
    }
    // Must be reached on every path, which is why the catch above takes everything: a flag left
    // true would stop _ciclo from starting another pass.
    g_em_curso = false;
}

}  // namespace

// The first cycle comes after one full interval, not at once.
void agendar_periodico(QObject* app, int intervalo_ms) { armar(app, intervalo_ms); }

void _processar_pendencias()
{
    // The two queues have separate try blocks, so a failure in the uploads does not keep the
    // history records from being sent.
    try {
        processar();
    } catch (...) {
    }
    try {
        fila_historico::processar();
    } catch (...) {
    }
}

int _pendencias()
{
    // Adds up both queues from their files without network use, so the timer can ask before it
    // starts a thread.
    int total = tamanho();
    try {
        total += fila_historico::tamanho();
    } catch (...) {
    }
    return total;
}

bool _em_curso() { return g_em_curso; }

void _ciclo(QObject* app, int intervalo_ms)
{
    try {
        if (!g_em_curso && _pendencias() > 0) {
            // Set before the thread starts: a short pass could end first, and setting the flag
            // after its reset would leave it true for good.
            g_em_curso = true;
            try {
                trabalhos().iniciar(_trabalho);
            } catch (...) {
                // No thread is running to reset the flag, so it is done here and the next cycle
                // can try again.
                g_em_curso = false;
            }
        }
    } catch (...) {
    }
    // Arms the next cycle whether or not a pass was started, and even after an error; otherwise
    // retries would end for this run.
    armar(app, intervalo_ms);
}

void _definir_relogio_para_testes(std::function<base::tempo_iso::Instante()> relogio)
{
    std::lock_guard t(g_relogio_mutex);
    g_relogio = std::move(relogio);
}

void _definir_passe_para_testes(std::function<void()> passe)
{
    // A pass already running keeps the copy it took. An empty function brings back the normal
    // pass.
    std::lock_guard t(g_passe_mutex);
    g_passe_teste = std::move(passe);
}

bool _aguardar_trabalho_para_testes(std::chrono::milliseconds limite) { return trabalhos().aguardar(limite); }

}  // namespace veltramond::dados::fila_upload
