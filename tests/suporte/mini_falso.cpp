/*
 * Plays the HTTP server of the studies and the backend procedures that go with it, from state held
 * in memory. A study lives in two places tied by its id: a PesquisaFalsa in pesquisas_, with its
 * keys, password and lists, and a row of the backend's mini_pesquisas table, with the descriptive
 * fields. criar fills both and visao_geral joins them again. atender finds the study a request
 * names, by id or by slug, checks the panel key and passes panel routes on to painel. It holds
 * mutex_, which guards the in-memory state, for the whole request.
 */
#include "suporte/mini_falso.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

#include <zip.h>

namespace vt_teste {

using J = nlohmann::ordered_json;

namespace {

// Value of one hex digit, or -1, which tells decodificar that a % starts no escape.
int hex(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decodificar(std::string_view s, bool mais_espaco)
{
    std::string r;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // %2F gives 2 * 16 + 15 = 47, the slash. An escape that is cut short or not hexadecimal,
        // such as "%4" or "%zz", is copied as it stands.
        if (s[i] == '%' && i + 2 < s.size() && hex(s[i + 1]) >= 0 && hex(s[i + 2]) >= 0) {
            r.push_back(static_cast<char>(hex(s[i + 1]) * 16 + hex(s[i + 2])));
            i += 2;
        } else if (mais_espaco && s[i] == '+') {
            // Only form bodies write a space as +; in a path it stays a plus.
            r.push_back(' ');
        } else {
            r.push_back(s[i]);
        }
    }
    return r;
}

// Raw path segments, each decoded: "a%2Fb" stays one segment "a/b".
std::vector<std::string> segmentos(std::string_view alvo)
{
    const auto q = alvo.find('?');
    if (q != std::string_view::npos) alvo = alvo.substr(0, q);
    std::vector<std::string> r;
    std::string atual;
    for (const char c : alvo) {
        if (c == '/') {
            if (!atual.empty()) r.push_back(decodificar(atual, false));
            atual.clear();
        } else {
            atual.push_back(c);
        }
    }
    if (!atual.empty()) r.push_back(decodificar(atual, false));
    return r;
}

// Reads a urlencoded body: "a=1&b=x+y" gives a = "1" and b = "x y". Of a repeated key the last
// value stays, and a key without = gets an empty one.
std::map<std::string, std::string> formulario(const std::string& corpo)
{
    std::map<std::string, std::string> r;
    std::size_t i = 0;
    // For the last pair `fim` is the body's size, so i ends one past it and the loop stops; an
    // empty body takes one turn and adds nothing.
    while (i <= corpo.size()) {
        std::size_t fim = corpo.find('&', i);
        if (fim == std::string::npos) fim = corpo.size();
        const std::string par = corpo.substr(i, fim - i);
        if (!par.empty()) {
            const auto ig = par.find('=');
            r[decodificar(par.substr(0, ig), true)] = ig == std::string::npos ? ""
                                                                              : decodificar(par.substr(ig + 1), true);
        }
        i = fim + 1;
    }
    return r;
}

bool selado(const std::string& b) { return b.size() >= 5 && b.compare(0, 4, "VTRM") == 0 && b[4] == '\x02'; }

}  // namespace

// Builds the archive inside a libzip source instead of a file, then reads that source back into a
// string.
std::string zip_na_memoria(const std::vector<std::pair<std::string, std::string>>& entradas, bool nomes_crus)
{
    zip_error_t erro;
    zip_error_init(&erro);
    zip_source_t* fonte = zip_source_buffer_create(nullptr, 0, 0, &erro);
    zip_t* z = zip_open_from_source(fonte, ZIP_TRUNCATE, &erro);
    // zip_close drops the archive's own reference to the source; this extra one keeps the written
    // bytes readable afterwards and is given back by zip_source_free at the end.
    zip_source_keep(fonte);
    for (const auto& [nome, dados] : entradas) {
        // The final 0 leaves the bytes owned by `entradas`; libzip reads them only in zip_close,
        // so they must stay unchanged until then.
        zip_source_t* s = zip_source_buffer(z, dados.data(), dados.size(), 0);
        zip_file_add(z, nome.c_str(), s, nomes_crus ? ZIP_FL_ENC_RAW : ZIP_FL_ENC_UTF_8);
    }
    zip_close(z);
    zip_source_open(fonte);
    zip_source_seek(fonte, 0, SEEK_END);
    const auto tam = zip_source_tell(fonte);
    zip_source_seek(fonte, 0, SEEK_SET);
    std::string r(static_cast<std::size_t>(tam), '\0');
    zip_source_read(fonte, r.data(), static_cast<zip_uint64_t>(tam));
    zip_source_close(fonte);
    zip_source_free(fonte);
    return r;
}

// Sets up the table and the procedures before listening, so the first request already finds them.
// The procedures capture `this` and must not be called after this object is gone.
MiniFalso::MiniFalso(BackendFalso& backend, int porta)
    : ServidorHttpFalso("mini falso", RespostaFalsa::texto("<html>isto nao e json</html>", 200, "text/html"), true),
      backend_(backend)
{
    backend_.tabela("mini_pesquisas", {"id"});
    backend_.rpc("get_campus_info", [this](const J& c) {
        std::lock_guard trava(mutex_);
        const std::string fp = c.value("p_fingerprint", std::string());
        const auto it = maquinas_.find(fp);
        if (it == maquinas_.end()) return J::array();
        return J::array({J{{"campus_id", it->second}}});
    });
    backend_.rpc("get_mini_campus_overview", [this](const J& c) {
        const J& id = c.contains("p_campus_id") ? c["p_campus_id"] : J();
        return visao_geral(id.is_string() ? id.get<std::string>() : id.dump());
    });
    backend_.rpc("criar_mini_pesquisa", [this](const J& c) {
        const std::string slug = c.value("p_slug", std::string());
        {
            // The lock ends with this block because criar and pesquisa take mutex_ themselves.
            std::lock_guard trava(mutex_);
            for (const auto& [id, s] : pesquisas_)
                if (s.slug == slug) return J{{"erro", "slug_ja_existe"}};
        }
        if (slug == "admin") return J{{"erro", "slug_reservado"}};
        const J& campus = c.contains("p_campus_id") ? c["p_campus_id"] : J();
        // A textual id is used as it is; any other value becomes its JSON text, so the number 7
        // gives "7" and a missing id "null".
        const std::string cid = campus.is_string() ? campus.get<std::string>() : campus.dump();
        J extra = J::object();
        if (c.contains("p_autores")) extra["autores"] = c["p_autores"];
        // The empty password leaves the study uninitialised; the routes definir-senha and then
        // inicializar complete it.
        const std::string id = criar(cid, slug, c.value("p_nome", std::string()), "", extra);
        return J{{"id", id}, {"chave_painel", pesquisa(id).chave_painel}};
    });

    escutar(porta);
}

// Stops here, since the members atender uses are destroyed before the base class destructor runs.
MiniFalso::~MiniFalso() { parar(); }

void MiniFalso::campus(const std::string& campus_id, const std::string& nome, J extra)
{
    std::lock_guard trava(mutex_);
    J bloco = J{{"campus_id", campus_id}, {"campus_nome", nome}};
    // Keys of `extra` replace the two above when they share a name. A second call with the same
    // campus adds another block.
    for (auto it = extra.begin(); it != extra.end(); ++it) bloco[it.key()] = it.value();
    campi_.emplace_back(campus_id, std::move(bloco));
}

void MiniFalso::maquina(const std::string& fingerprint, const std::string& campus_id)
{
    std::lock_guard trava(mutex_);
    maquinas_[fingerprint] = campus_id;
}

// The running number 12 gives an id ending in 000000000012 and the panel key chave-0012. With a
// password the study counts as initialised at once.
std::string MiniFalso::criar(const std::string& campus_id, const std::string& slug, const std::string& nome,
                             const std::string& senha, J extra)
{
    std::string id;
    PesquisaFalsa s;
    {
        std::lock_guard trava(mutex_);
        char buf[64];
        std::snprintf(buf, sizeof buf, "00000000-0000-4000-8000-%012d", proximo_++);
        id = buf;
        s.id = id;
        s.slug = slug;
        s.campus_id = campus_id;
        s.chave_painel = "chave-" + id.substr(id.size() - 4);
        s.senha = senha;
        s.inicializada = !senha.empty();
        pesquisas_[id] = s;
    }
    J linha = J{{"id", id},
                {"campus_id", campus_id},
                {"slug", slug},
                {"nome_pesquisa", nome},
                {"autores", nullptr},
                {"ativa", false},
                {"sessoes", 0},
                {"descricao", nullptr},
                {"instrucoes", nullptr},
                {"tcle", nullptr}};
    for (auto it = extra.begin(); it != extra.end(); ++it) linha[it.key()] = it.value();
    backend_.inserir("mini_pesquisas", linha);
    return id;
}

// Hands out a copy, empty for an unknown id; changing the stored study takes alterar or repor.
PesquisaFalsa MiniFalso::pesquisa(const std::string& id) const
{
    std::lock_guard trava(mutex_);
    const auto it = pesquisas_.find(id);
    return it == pesquisas_.end() ? PesquisaFalsa{} : it->second;
}

bool MiniFalso::existe(const std::string& id) const
{
    std::lock_guard trava(mutex_);
    return pesquisas_.count(id) > 0;
}

std::vector<std::string> MiniFalso::ids() const
{
    std::lock_guard trava(mutex_);
    std::vector<std::string> r;
    for (const auto& [id, s] : pesquisas_) r.push_back(id);
    return r;
}

// Puts a study back under its own id, replacing one already there, and moves the running number
// past the ids it brings. The table row is not touched.
void MiniFalso::repor(const PesquisaFalsa& s)
{
    std::lock_guard trava(mutex_);
    pesquisas_[s.id] = s;
    // Ids end in the running number (see criar); researchers' and
    // sequences' ids draw on the same number.
    auto numero = [](const std::string& t) {
        // Walks back over the trailing digits: "r7" gives 7, an id ending in -000000000012 gives
        // 12.
        std::size_t i = t.size();
        while (i > 0 && std::isdigit(static_cast<unsigned char>(t[i - 1]))) --i;
        try {
            return i < t.size() ? std::stoi(t.substr(i)) : 0;
        } catch (...) {
            return 0;
        }
    };
    int maior = numero(s.id);
    for (const J* lista : {&s.pesquisadores, &s.sequencias})
        for (const auto& x : *lista)
            if (x.is_object() && x.contains("id") && x["id"].is_string())
                maior = std::max(maior, numero(x["id"].get<std::string>()));
    // The number never goes back: with proximo_ at 5, a study numbered 3 holding researcher r7
    // moves it to 8, while one holding only r2 leaves it at 5.
    proximo_ = std::max(proximo_, maior + 1);
}

// `f` runs with mutex_ held, so it must not call this object's methods that lock it. An unknown id
// throws std::out_of_range.
void MiniFalso::alterar(const std::string& id, const std::function<void(PesquisaFalsa&)>& f)
{
    std::lock_guard trava(mutex_);
    f(pesquisas_.at(id));
}

std::size_t MiniFalso::contar(const std::string& metodo, const std::string& prefixo) const
{
    const auto todos = pedidos();
    return static_cast<std::size_t>(std::count_if(todos.begin(), todos.end(), [&](const PedidoGravado& p) {
        return p.metodo == metodo && p.caminho.rfind(prefixo, 0) == 0;
    }));
}

// Joins each campus's block with the table rows that carry its id. The rows decide which studies
// appear; pesquisas_ only adds the panel key and whether there is a password, and a row with no
// entry there gets an empty key and false.
J MiniFalso::visao_geral(const std::string& campus_id)
{
    (void)campus_id;  // the stand-in answers every campus of the institution
    const J linhas = backend_.linhas("mini_pesquisas");
    std::lock_guard trava(mutex_);
    J blocos = J::array();
    for (const auto& [cid, bloco] : campi_) {
        J b = bloco;
        J ps = J::array();
        for (const auto& l : linhas) {
            if (l.value("campus_id", std::string()) != cid) continue;
            J p = l;
            const auto it = pesquisas_.find(l.value("id", std::string()));
            p["tem_senha"] = it != pesquisas_.end() && !it->second.senha.empty();
            p["chave_painel"] = it != pesquisas_.end() ? it->second.chave_painel : "";
            p.erase("descricao");
            p.erase("instrucoes");
            p.erase("tcle");
            ps.push_back(p);
        }
        b["pesquisas"] = ps;
        blocos.push_back(b);
    }
    return blocos;
}

// Tried in order: two fixed pages, the password routes by study id, then the panel by slug. A path
// or action that matches none of them falls to the 404 at the end.
RespostaFalsa MiniFalso::atender(const PedidoGravado& p)
{
    const std::vector<std::string> seg = segmentos(p.caminho);
    std::lock_guard trava(mutex_);
    if (seg.size() == 1 && seg[0] == "health") return RespostaFalsa::texto("ok");
    if (seg.size() == 1 && seg[0] == "status") return RespostaFalsa::texto("<html>ok</html>", 200, "text/html");
    if (seg.size() == 4 && seg[0] == "api" && seg[1] == "pesquisas" && p.metodo == "POST") {
        const auto it = pesquisas_.find(seg[2]);
        if (it == pesquisas_.end()) return RespostaFalsa::json({{"detail", "nao encontrada"}}, 404);
        PesquisaFalsa& s = it->second;
        const auto f = formulario(p.corpo);
        const std::string senha = f.count("senha") ? f.at("senha") : "";
        if (seg[3] == "definir-senha") {
            if (!f.count("chave_painel") || f.at("chave_painel") != s.chave_painel)
                return RespostaFalsa::json({{"detail", "chave"}}, 403);
            s.senha = senha;
            return RespostaFalsa::json({{"ok", true}});
        }
        if (seg[3] == "inicializar") {
            // The empty stored password is tested first, or an empty form field would match it.
            if (s.senha.empty() || senha != s.senha) return RespostaFalsa::json({{"detail", "senha"}}, 403);
            s.inicializada = true;
            return RespostaFalsa::json({{"ok", true}});
        }
        if (seg[3] == "verificar-senha") return RespostaFalsa::json({{"ok", !s.senha.empty() && senha == s.senha}});
    }
    if (seg.size() >= 3 && seg[0] == "p" && seg[2] == "painel") {
        auto it =
            std::find_if(pesquisas_.begin(), pesquisas_.end(), [&](const auto& e) { return e.second.slug == seg[1]; });
        if (it == pesquisas_.end()) return RespostaFalsa::json({{"detail", "pesquisa nao encontrada"}}, 404);
        if (p.cabecalho("X-Chave-Painel") != it->second.chave_painel)
            return RespostaFalsa::json({{"detail", "chave invalida"}}, 401);
        return painel(p, it->second, std::vector<std::string>(seg.begin() + 3, seg.end()));
    }
    return RespostaFalsa::json({{"detail", "rota desconhecida"}}, 404);
}

// Runs with mutex_ already held by atender, so it must not call the methods that take it. `r` is
// the route after "painel", split into segments, and its length tells a list (pesquisadores) from
// one of its items (pesquisadores/r7).
RespostaFalsa MiniFalso::painel(const PedidoGravado& p, PesquisaFalsa& s, const std::vector<std::string>& r)
{
    const std::string& m = p.metodo;
    const auto f = formulario(p.corpo);
    auto campo = [&](const char* k) { return f.count(k) ? f.at(k) : std::string(); };
    const std::string rota = r.empty() ? std::string() : r[0];
    if (rota == "chave-zk" && m == "POST") {
        s.pub_zk = campo("pub_zk");
        s.priv_zk_enc = campo("priv_zk_enc");
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "chave-zk" && m == "GET") {
        if (s.priv_zk_enc.empty()) return RespostaFalsa::json(J::object());
        return RespostaFalsa::json({{"pub_zk", s.pub_zk}, {"priv_zk_enc", s.priv_zk_enc}});
    }
    if (rota == "invalidar-cache" && m == "POST") return RespostaFalsa::json(J::object());
    if (rota == "pesquisa" && m == "DELETE") {
        // Copied because `s` is a reference into pesquisas_ and is gone after the erase.
        const std::string id = s.id;
        backend_.alterar_linhas("mini_pesquisas", [&](J& linhas) {
            J novo = J::array();
            for (const auto& l : linhas)
                if (l.value("id", std::string()) != id) novo.push_back(l);
            linhas = novo;
        });
        pesquisas_.erase(id);
        return RespostaFalsa::texto("", 204);
    }
    if (rota == "identificacao" && m == "PATCH") {
        const std::string novo = campo("novo_slug");
        // Keeping its own slug is allowed; only another study holding it gives 409.
        for (const auto& [id, o] : pesquisas_)
            if (id != s.id && o.slug == novo) return RespostaFalsa::json({{"detail", "slug em uso"}}, 409);
        s.slug = novo;
        const std::string id = s.id;
        // The slug is held twice, in `s` for routing and in the row for the overview, so both
        // change together. A field the form leaves out is stored as empty text.
        backend_.alterar_linhas("mini_pesquisas", [&](J& linhas) {
            for (auto& l : linhas)
                if (l.value("id", std::string()) == id) {
                    l["nome_pesquisa"] = campo("nome_pesquisa");
                    l["slug"] = novo;
                    l["descricao"] = campo("descricao");
                }
        });
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "pesquisadores" && r.size() == 1 && m == "GET") return RespostaFalsa::json(s.pesquisadores);
    if (rota == "pesquisadores" && r.size() == 1 && m == "POST") {
        J novo = {{"id", "r" + std::to_string(proximo_++)}, {"nome", campo("nome")}, {"email", campo("email")}};
        if (f.count("orientador")) novo["orientador"] = campo("orientador") == "true";
        s.pesquisadores.push_back(novo);
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "pesquisadores" && r.size() == 2 && m == "DELETE") {
        J novo = J::array();
        for (const auto& x : s.pesquisadores)
            if (x.value("id", std::string()) != r[1]) novo.push_back(x);
        // An id that matched nobody leaves the list as it was and still gets ok.
        s.pesquisadores = novo;
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "experimentos" && r.size() == 1 && m == "GET") return RespostaFalsa::json(s.experimentos);
    if (rota == "participantes" && m == "GET") return RespostaFalsa::json(s.participantes);
    // Experiments of a study: removal by id (404 when the study does not hold
    // it) and the multipart upload, whose file name (minus ".vltmd") is the id.
    if (rota == "experimentos" && r.size() == 2 && m == "DELETE") {
        J novo = J::array();
        for (const auto& x : s.experimentos)
            if (x.value("id", std::string()) != r[1]) novo.push_back(x);
        if (novo.size() == s.experimentos.size()) return RespostaFalsa::json({{"detail", "experimento"}}, 404);
        s.experimentos = novo;
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "upload" && r.size() == 1 && m == "POST") {
        const std::string marca = "filename=\"";
        const auto ini = p.corpo.find(marca);
        const auto fim = ini == std::string::npos ? ini : p.corpo.find("\"\r\n", ini + marca.size());
        const auto dados = p.corpo.find("\r\n\r\n");
        // The closing line is two dashes, the declared boundary and two dashes more. Searching
        // from the end keeps the same bytes inside the file from being taken for it.
        const auto fecho = p.corpo.rfind("\r\n------vltmdboundary--\r\n");
        if (fim == std::string::npos || dados == std::string::npos || fecho == std::string::npos || fecho < dados ||
            p.cabecalho("Content-Type") != "multipart/form-data; boundary=----vltmdboundary")
            return RespostaFalsa::json({{"detail", "multipart"}}, 422);
        std::string id = p.corpo.substr(ini + marca.size(), fim - ini - marca.size());
        if (id.size() > 6 && id.compare(id.size() - 6, 6, ".vltmd") == 0) id.resize(id.size() - 6);
        // An upload under an id already listed replaces that entry and moves it to the end.
        J novo = J::array();
        for (const auto& x : s.experimentos)
            if (x.value("id", std::string()) != id) novo.push_back(x);
        // The contents run from after the four bytes of the blank line to the closing line: with
        // `dados` at 100 and `fecho` at 150 the size is 46.
        novo.push_back({{"id", id}, {"tamanho", fecho - dados - 4}});
        s.experimentos = novo;
        return RespostaFalsa::json({{"id", id}});
    }
    if (rota == "sequencias" && r.size() == 1 && m == "GET") return RespostaFalsa::json(s.sequencias);
    if (rota == "sequencias" && r.size() == 1 && m == "POST") {
        // Parsing without exceptions turns broken JSON into a discarded value, which is no array
        // and so gets 422 too.
        J lista = J::parse(campo("experimentos"), nullptr, false);
        if (!lista.is_array()) return RespostaFalsa::json({{"detail", "experimentos"}}, 422);
        s.sequencias.push_back({{"id", "s" + std::to_string(proximo_++)},
                                {"nome", campo("nome")},
                                {"ativa", false},
                                {"experimentos", lista}});
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "sequencias" && r.size() == 3 && r[2] == "ativar" && m == "POST") {
        // A switch, not a setter: a second call turns the sequence off again, and the others keep
        // their state.
        for (auto& x : s.sequencias)
            if (x.value("id", std::string()) == r[1]) x["ativa"] = !x.value("ativa", false);
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "sequencias" && r.size() == 2 && m == "DELETE") {
        J novo = J::array();
        for (const auto& x : s.sequencias)
            if (x.value("id", std::string()) != r[1]) novo.push_back(x);
        s.sequencias = novo;
        return RespostaFalsa::json({{"ok", true}});
    }
    if (rota == "csvs" && r.size() == 1 && m == "GET") {
        J lista = J::array();
        for (const auto& [nome, dados] : s.resultados)
            lista.push_back({{"nome", nome}, {"selado", selado(dados)}, {"tamanho", dados.size()}});
        return RespostaFalsa::json(lista);
    }
    if (rota == "csvs" && r.size() == 2 && r[1] == "download-tudo" && m == "GET") {
        // A copy, so the key file goes into the archive without joining the stored results.
        auto entradas = s.resultados;
        if (!s.priv_zk_enc.empty()) entradas.emplace_back("chave-zk.json", J{{"priv_zk_enc", s.priv_zk_enc}}.dump());
        return RespostaFalsa::texto(zip_na_memoria(entradas), 200, "application/zip");
    }
    if (rota == "csv" && r.size() >= 2 && m == "GET") {
        // The name may hold "/" (a folder of the results): the rest of the path.
        std::string nome = r[1];
        // csv/a/b.csv becomes "a/b.csv", the same name that the single segment a%2Fb.csv gives.
        for (std::size_t i = 2; i < r.size(); ++i) nome += "/" + r[i];
        for (const auto& [n, dados] : s.resultados)
            if (n == nome) return RespostaFalsa::texto(dados, 200, "application/octet-stream");
        return RespostaFalsa::json({{"detail", "arquivo"}}, 404);
    }
    if (rota == "alterar-senha" && m == "POST") {
        if (campo("senha_atual") != s.senha) return RespostaFalsa::json({{"detail", "senha atual"}}, 403);
        s.senha = campo("nova_senha");
        return RespostaFalsa::json({{"ok", true}});
    }
    // A known route asked with another method ends here as well.
    return RespostaFalsa::json({{"detail", "rota do painel desconhecida"}}, 404);
}

}  // namespace vt_teste
