#include "dados/migracao.h"

#include <array>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "base/_base.h"
#include "base/log_arquivo.h"

namespace fs = std::filesystem;

namespace veltramond::dados::migracao {

namespace {

constexpr std::array<const char*, 4> _PASTAS{"dados", "figuras", "instrucoes", "textos_entre_fases"};
constexpr std::array<const char*, 3> _NAO_MIGRAR{"_backup_dev", "idiomas", "fontes"};
constexpr std::array<const char*, 13> _DA_MAQUINA{"inst_key.bin",
                                                  "matricula_zk.bin",
                                                  "maquina_id.json",
                                                  "vinculo.json",
                                                  "fp_cache.dat",
                                                  "responsavel_cache.json",
                                                  "fila_upload.json",
                                                  "fila_historico.json",
                                                  "emails_sujeitos.json",
                                                  "nomes_locais.json",
                                                  "ultimo_nome.json",
                                                  "exp_conhecidos_aula.json",
                                                  "exp_conhecidos_pesquisa.json"};

std::string txt(const fs::path& p) { return base::texto_caminho(p); }

// Two folders are the same when their canonical forms are equal as texts
// (a link in one of the environment's folders must not make them differ).
bool mesma(const fs::path& a, const fs::path& b)
{
    auto forma = [](const fs::path& p) {
        std::string s = txt(base::_normalizar(p).lexically_normal());
        while (s.size() > 1 && s.back() == '/') s.pop_back();
        return s;
    };
    return forma(a) == forma(b);
}

bool existe_algo(const fs::path& p)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec));
}

// Group and other access removed; false when nothing had to change.
bool so_do_dono(const fs::path& p, fs::file_type tipo)
{
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    if (ec || st.type() != tipo) return false;
    constexpr auto alheios = fs::perms::group_all | fs::perms::others_all;
    if ((st.permissions() & alheios) == fs::perms::none) return false;
    fs::permissions(p, alheios, fs::perm_options::remove | fs::perm_options::nofollow, ec);
    return !ec;
}

void copiar_arquivo(const fs::path& de, const fs::path& para)
{
    // Content and time stamps; never over something that is there.
    fs::copy_file(de, para, fs::copy_options::none);
    // The copy takes the old file's mode: a key left readable by everyone
    // in an old folder is not so in the new one.
    if (_eh_privado(txt(para.filename()))) so_do_dono(para, fs::file_type::regular);
    const auto quando = fs::last_write_time(de);
    std::error_code ec;
    fs::last_write_time(para, quando, ec);
}

// Copies the machine's own files from one old folder into PASTA_LOCAL.
int copiar_da_maquina(const fs::path& origem, const char* aviso_chave)
{
    int n = 0;
    for (const char* nome : _DA_MAQUINA) {
        const int c = _copiar_se_ausente(origem / nome, base::PASTA_LOCAL() / nome);
        if (c && std::string(nome) == "inst_key.bin") _log(aviso_chave);
        n += c;
    }
    n += _copiar_se_ausente(origem / "figuras_protegidas", base::PASTA_LOCAL() / "figuras_protegidas");
    return n;
}

}  // namespace

void _log(const std::string& msg) noexcept
{
    try {
        base::_log_arquivo("MIGRACAO", msg);
    } catch (...) {
    }
}

int _copiar_se_ausente(const fs::path& origem, const fs::path& destino)
{
    std::error_code ec;
    if (!fs::exists(origem, ec) || mesma(origem, destino)) return 0;
    int copiados = 0;
    try {
        if (!fs::is_directory(origem)) {
            if (existe_algo(destino)) return 0;
            if (destino.has_parent_path()) fs::create_directories(destino.parent_path());
            copiar_arquivo(origem, destino);
            return 1;
        }
        // Top-down, parents before children; a folder is created only when
        // a file goes into it, so empty folders are not reproduced.
        std::vector<fs::path> pendentes{origem};
        while (!pendentes.empty()) {
            const fs::path pasta = pendentes.front();
            pendentes.erase(pendentes.begin());
            const fs::path lugar = destino / pasta.lexically_relative(origem);
            std::vector<fs::path> arquivos, subpastas;
            std::error_code ec_lista;
            fs::directory_iterator it(pasta, ec_lista);
            if (ec_lista) continue;  // a folder that cannot be listed is passed over
            for (; it != fs::directory_iterator(); it.increment(ec_lista)) {
                if (ec_lista) break;
                std::error_code ec_tipo;
                if (it->is_directory(ec_tipo))
                    subpastas.push_back(it->path());
                else
                    arquivos.push_back(it->path());
            }
            for (const auto& arq : arquivos) {
                const fs::path alvo = lugar / arq.filename();
                if (existe_algo(alvo)) continue;
                fs::create_directories(lugar);
                copiar_arquivo(arq, alvo);
                ++copiados;
            }
            pendentes.insert(pendentes.begin(), subpastas.begin(), subpastas.end());
        }
    } catch (const std::exception& e) {
        _log("falha copiando " + txt(origem) + " -> " + txt(destino) + ": " + e.what());
    }
    return copiados;
}

bool _eh_privado(const std::string& nome)
{
    for (const char* p :
         {"inst_key.bin", "matricula_zk.bin", "responsavel_cache.json", "senhas.json", "senhas_cache.json"})
        if (nome.rfind(p, 0) == 0) return true;
    return false;
}

int apertar_permissoes()
{
    int n = 0;
    try {
        // Made here, on a fresh data folder, before any writer makes it
        // with the default mode.
        const fs::path dados = base::PASTA_DADOS() / "dados";
        ::mkdir(dados.c_str(), 0700);
        for (const fs::path& pasta : {base::PASTA_LOCAL(), dados}) {
            std::error_code ec;
            if (!fs::is_directory(fs::symlink_status(pasta, ec))) continue;
            if (!mesma(pasta, base::PASTA_BASE()) && !mesma(pasta, base::PASTA_APP()))
                n += so_do_dono(pasta, fs::file_type::directory);
            fs::directory_iterator it(pasta, ec);
            for (; !ec && it != fs::directory_iterator(); it.increment(ec))
                if (_eh_privado(txt(it->path().filename()))) n += so_do_dono(it->path(), fs::file_type::regular);
        }
    } catch (...) {
    }
    if (n) _log("permissoes restringidas ao usuario: " + std::to_string(n) + " arquivo(s) ou pasta(s)");
    return n;
}

fs::path _dir_roaming_antigo()
{
    const char* v = std::getenv("APPDATA");
    if (v == nullptr || *v == '\0') return {};
    return base::caminho_utf8(v) / "Veltramond";
}

void preparar()
{
    apertar_permissoes();
    const fs::path& base_ = base::PASTA_BASE();
    const fs::path& dados = base::PASTA_DADOS();
    const fs::path& local = base::PASTA_LOCAL();
    const fs::path& app = base::PASTA_APP();
    std::error_code ec;

    // 1. The old layout, with the data inside the installation folder.
    int n_inst = 0;
    if (!mesma(dados, base_)) {
        for (const char* nome : _PASTAS) {
            const fs::path origem = base_ / nome;
            if (!fs::is_directory(origem, ec)) continue;
            if (std::string(nome) == "dados") {
                for (const auto& e : fs::directory_iterator(origem)) {  // unlistable: ends this start
                    const std::string n = txt(e.path().filename());
                    bool pular = false;
                    for (const char* x : _NAO_MIGRAR) pular |= n == x;
                    if (!pular) n_inst += _copiar_se_ausente(e.path(), dados / "dados" / e.path().filename());
                }
            } else {
                n_inst += _copiar_se_ausente(origem, dados / nome);
            }
        }
        if (n_inst) _log(std::to_string(n_inst) + " arquivo(s) vieram da instalacao antiga (" + txt(base_) + ")");
    }

    // 2. The machine's files from the old roaming folder.
    int n_roaming = 0;
    const fs::path roaming = _dir_roaming_antigo();
    if (!roaming.empty() && fs::is_directory(roaming, ec) && !mesma(roaming, local)) {
        n_roaming = copiar_da_maquina(roaming, "inst_key.bin migrada do Roaming para a pasta de dados");
        if (n_roaming)
            _log(std::to_string(n_roaming) + " arquivo(s) vieram do Roaming (" + txt(roaming) +
                 ") — os originais foram MANTIDOS la, nada foi apagado");
    }

    // 3. The machine folder's default place, when the data folder moved away.
    int n_maquina = 0;
    const fs::path maquina = base::_pasta_da_maquina();
    if (fs::is_directory(maquina, ec) && !mesma(maquina, local)) {
        n_maquina = copiar_da_maquina(maquina,
                                      "inst_key.bin recuperada de %LOCALAPPDATA% — a pasta de dados mudou de lugar "
                                      "depois da primeira execucao");
        if (n_maquina)
            _log(std::to_string(n_maquina) + " arquivo(s) vieram de " + txt(maquina) +
                 " — os originais foram MANTIDOS la, nada foi apagado");
    }

    // 4. Factory figures and instruction texts fill what is still missing.
    int n_fabrica = 0;
    if (!mesma(dados, app)) {
        for (const char* nome : {"figuras", "instrucoes"}) n_fabrica += _copiar_se_ausente(app / nome, dados / nome);
        if (n_fabrica) _log(std::to_string(n_fabrica) + " arquivo(s) de fabrica semeados de " + txt(app));
    }

    const int total = n_inst + n_roaming + n_maquina + n_fabrica;
    // Folders the copies made, and what came into them.
    if (total) apertar_permissoes();
    if (total) {
        const std::string lugar = mesma(dados, local) ? txt(dados) : "dados=" + txt(dados) + " / chave=" + txt(local);
        _log("total: " + std::to_string(total) + " arquivo(s) preparados em " + lugar);
    }
}

}  // namespace veltramond::dados::migracao
