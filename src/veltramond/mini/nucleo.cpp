/*
 * Turns the JSON the backend sends into values ready to show: sizes, colours, quota figures, rows
 * and message keys. buscar_visao alone talks to the backend: it settles the campus, collects its
 * blocks, then runs aplicar_limites and chaves_do_campus over them. cota, pode_ativar and
 * pode_abrir_form read blocks of that same shape. Fields are mostly read through membro, so a
 * missing field, a null and a record that is not an object look alike. No function keeps state
 * between calls.
 */
#include "mini/nucleo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include <QList>
#include <QString>

#include "base/i18n.h"

namespace veltramond::mini {

using base::i18n::t;

namespace {

// Lengths and cuts are made on code points: "ação" counts 4 here but 6 bytes in UTF-8, and a cut
// on bytes could split a character.
std::u32string pontos(std::string_view s)
{
    const QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    const QList<uint> u = q.toUcs4();
    return std::u32string(u.begin(), u.end());
}

std::string utf8(const std::u32string& u)
{
    return QString::fromUcs4(u.data(), static_cast<qsizetype>(u.size())).toStdString();
}

bool letra_ou_numero(char32_t c) { return QChar::isLetterOrNumber(c); }

// A count or a limit of the quota as the backend sent it: a fraction loses
// it, a number past 64 bits stays at the end of the range (a count past
// any limit is still past it), anything but a number is `padrao`.
long long inteiro(const Json& v, long long padrao)
{
    namespace je = base::json_entrada;
    return je::inteiro(v, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(padrao);
}

// The quota's sums and differences, held at the ends of the range.
long long somado(long long a, long long b)
{
    long long r = 0;
    // A sum overflows only when both terms have the same sign, so the sign of b alone tells which
    // end was passed.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    return r;
}

long long multiplicado(long long a, long long b)
{
    long long r = 0;
    // An overflow needs two non-zero factors, so different signs can only mean the negative end.
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return r;
}

const Json& membro(const Json& r, const char* nome)
{
    // Static because a reference is returned. The result points either here or into `r`, so `r`
    // must outlive it.
    static const Json nulo;
    if (!r.is_object()) return nulo;
    const auto it = r.find(nome);
    return it == r.end() ? nulo : *it;
}

}  // namespace

std::string como_texto(const Json& v)
{
    // Strings skip dump(), which would add quotes. Thus the number 12 and the string "12" give the
    // same text, which lets campus ids match whichever type they arrive in.
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

std::string campo_texto(const Json& registro, const char* nome) { return como_texto(membro(registro, nome)); }

std::string aparar(std::string_view s)
{
    // Testing single bytes is enough: in UTF-8 these values never occur inside a longer character.
    const auto branco = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && branco(s.front())) s.remove_prefix(1);
    while (!s.empty() && branco(s.back())) s.remove_suffix(1);
    return std::string(s);
}

Medidas medidas(int sh)
{
    // The values are positional and all int, so a swap against the order in Medidas would still
    // compile. Each is a share of the height with a floor, except margem_topo (sh / 35), which has
    // none. For sh = 1080 the first four are 17, 27, 45 and 135.
    return Medidas{std::max(13, sh / 62), std::max(18, sh / 40), std::max(36, sh / 24), std::max(120, sh / 8),
                   std::max(12, sh / 70), std::max(11, sh / 74), std::max(14, sh / 55), std::max(12, sh / 68),
                   std::max(11, sh / 75), std::max(70, sh / 13), std::max(26, sh / 40), sh / 35,
                   std::max(24, sh / 48), std::max(150, sh / 7)};
}

std::string cor_pulso(int passo)
{
    // Rises from 0 at step 0 to 1 at step 40 and falls back by step 80, so the cycle repeats
    // without a jump. Step 20 gives 0.5, hence 84, 218, 133 and "#54da85".
    const double fase = (1.0 - std::cos(2.0 * std::numbers::pi * passo / PULSE_PASSOS)) / 2.0;
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = static_cast<int>(std::nearbyint(PULSE_BASE[i] + (PULSE_GLOW[i] - PULSE_BASE[i]) * fase));
    // Room for "#", six digits and the terminator; `fase` stays within 0 and 1, so no channel
    // needs a third digit.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c[0], c[1], c[2]);
    return buf;
}

// The number 0 counts as defined here, since its text is "0"; pode_abrir_form refuses that value
// itself.
bool campus_definido(const Json& campus_id) { return !campus_id.is_null() && !como_texto(campus_id).empty(); }

void aplicar_limites(Json& blocos)
{
    for (auto& b : blocos) {
        // A limit already present is kept, even a null one, so a second run changes nothing. With
        // 2 extra packages the block gets 1000 + 500 x 2 = 2000.
        if (!b.is_object() || b.contains("mini_limite_sessoes")) continue;
        b["mini_limite_sessoes"] = somado(1000, multiplicado(500, inteiro(membro(b, "mini_pacotes_extra"), 0)));
    }
}

const Json* bloco_proprio(const Json& blocos, const Json& campus_id)
{
    if (!blocos.is_array()) return nullptr;
    const std::string alvo = como_texto(campus_id);
    // The pointer returned leads into `blocos` and is good only while that array lives unchanged.
    for (const auto& b : blocos)
        if (b.is_object() && como_texto(membro(b, "campus_id")) == alvo) return &b;
    return nullptr;
}

std::map<std::string, std::string> chaves_do_campus(const Json& blocos, const Json& campus_id)
{
    std::map<std::string, std::string> chaves;
    // Without this test an unset campus would become "" and match blocks that have no campus_id.
    if (!campus_definido(campus_id) || !blocos.is_array()) return chaves;
    const std::string alvo = como_texto(campus_id);
    for (const auto& b : blocos) {
        if (!b.is_object() || como_texto(membro(b, "campus_id")) != alvo) continue;
        const Json& ps = membro(b, "pesquisas");
        if (!ps.is_array()) continue;
        for (const auto& p : ps) {
            const std::string chave = campo_texto(p, "chave_painel");
            // Studies without a key get no entry. When an id appears twice, in one block or in
            // several of the same campus, the later key wins.
            if (!chave.empty()) chaves[campo_texto(p, "id")] = chave;
        }
    }
    return chaves;
}

Carga buscar_visao(const Json& vinculo, const Json& campus_id, const std::function<std::string()>& fingerprint)
{
    Carga c;
    c.campus_id = campus_id;
    if (!campus_definido(c.campus_id)) {
        // An empty string becomes null, so the result has a single form of "no campus".
        c.campus_id = nullptr;
        if (verdadeiro(membro(vinculo, "plano_id"))) {
            // Any failure of the lookup counts as "no campus": nothing shown.
            try {
                // fingerprint() runs inside the try, so its own failure also ends as "no campus".
                const Json r = _sup_rpc("get_campus_info", Json{{"p_fingerprint", fingerprint()}});
                // The test through membro must come before r[0]["campus_id"]: on a const Json,
                // operator[] requires the key to exist.
                if (r.is_array() && !r.empty() && campus_definido(membro(r[0], "campus_id")))
                    c.campus_id = r[0]["campus_id"];
            } catch (...) {
            }
        }
    }
    // Tested again because the lookup may have filled it in. With no campus there is no overview
    // request and the blocks stay empty.
    if (campus_definido(c.campus_id)) {
        Json r = _sup_rpc("get_mini_campus_overview", Json{{"p_campus_id", c.campus_id}});
        if (r.is_array()) {
            // Elements that are not objects are dropped, so every block kept can be indexed by
            // name.
            for (auto& b : r)
                if (b.is_object()) c.blocos.push_back(std::move(b));
        } else if (!r.is_null()) {
            // A null answer passes as an empty overview; any other non-array is an error quoting
            // the start of the answer.
            throw ErroMini(TipoErro::outro, t("mini.resposta_inesperada", {{"url", "get_mini_campus_overview"},
                                                                           {"snippet", r.dump().substr(0, 200)}}));
        }
    }
    aplicar_limites(c.blocos);
    // Uses the campus settled above rather than the argument, which may have been empty.
    c.chaves = chaves_do_campus(c.blocos, c.campus_id);
    return c;
}

Cota cota(const Json& bloco)
{
    Cota c;
    const Json& ps = membro(bloco, "pesquisas");
    if (ps.is_array()) {
        c.n = static_cast<int>(ps.size());
        // The sum saturates, so huge counts cannot wrap round and make the quota look free.
        for (const auto& p : ps) c.total = somado(c.total, inteiro(membro(p, "sessoes"), 0));
    }
    c.limite = inteiro(membro(bloco, "mini_limite_sessoes"), 1000);
    long long resto = 0;
    // The difference overflows upward only when the total is negative; otherwise it falls below
    // the range and the next step makes it 0.
    if (__builtin_sub_overflow(c.limite, c.total, &resto))
        resto = c.total < 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    c.disponivel = std::max(0LL, resto);
    // With a limit of 1500, a total of 1150 leaves 350 (gray), 1450 leaves 50 (yellow), and 1500
    // or more leaves 0 (red).
    c.cor = c.disponivel > 100 ? "gray55" : c.disponivel > 0 ? "#f9c74f" : "#ef4444";
    return c;
}

std::string chave_contagem(std::string_view chave, const Json& n)
{
    // Both 1 and 1.0 are singular; the string "1" is not a number and takes the plural.
    const bool um = n.is_number() && n.get<double>() == 1.0;
    return std::string(chave) + (um ? "_singular" : "");
}

bool pode_ativar(const Json& dados, const Json& campus_id)
{
    const Json* b = bloco_proprio(dados, campus_id);
    if (b == nullptr) return true;
    const Json& ps = membro(*b, "pesquisas");
    if (!ps.is_array()) return true;
    const auto ativas =
        std::count_if(ps.begin(), ps.end(), [](const Json& p) { return verdadeiro(membro(p, "ativa")); });
    return ativas < 2;
}

AberturaForm pode_abrir_form(const Json& dados, const Json& campus_id)
{
    // "0" is refused apart, because campus_definido accepts it.
    if (!campus_definido(campus_id) || como_texto(campus_id) == "0") return AberturaForm::sem_campus;
    const Json* b = bloco_proprio(dados, campus_id);
    if (b != nullptr) {
        const Json& ps = membro(*b, "pesquisas");
        // Counts every study of the block, active or not, unlike pode_ativar.
        if (ps.is_array() && ps.size() >= 10) return AberturaForm::limite;
    }
    return AberturaForm::ok;
}

std::string auto_slug(std::string_view nome)
{
    // Lower case comes first, so the table below needs only small letters.
    const QString q = QString::fromUtf8(nome.data(), static_cast<qsizetype>(nome.size())).trimmed().toLower();
    const QList<uint> u = q.toUcs4();
    std::u32string s;
    for (const uint c : u) {
        char32_t r = c;
        switch (c) {
        case U'ã':
        case U'â':
        case U'á':
        case U'à': r = U'a'; break;
        case U'é':
        case U'ê': r = U'e'; break;
        case U'í': r = U'i'; break;
        case U'ó':
        case U'ô': r = U'o'; break;
        case U'ú': r = U'u'; break;
        case U'ç': r = U'c'; break;
        case U' ': r = U'-'; break;
        default: break;
        }
        // Letters outside the table, such as "ü", are kept; other signs become hyphens, and runs
        // are not merged: "Atenção & Memória" gives "atencao---memoria".
        if (r != U'-' && !letra_ou_numero(r)) r = U'-';
        s.push_back(r);
    }
    // Cut before the hyphens are trimmed, so one left at the end by the cut goes too. The size
    // test matters because resize would pad a shorter text with null characters.
    if (s.size() > 40) s.resize(40);
    const auto ini = s.find_first_not_of(U'-');
    if (ini == std::u32string::npos) return {};
    const auto fim = s.find_last_not_of(U'-');
    return utf8(s.substr(ini, fim - ini + 1));
}

std::optional<std::string> checar_nova(const std::string& nome, const std::string& slug, const std::string& senha,
                                       const std::string& conf)
{
    if (nome.empty() || slug.empty()) return "mini.erro_nome_slug";
    // Counts characters rather than bytes: "ação" is long enough.
    if (pontos(senha).size() < 4) return "mini.erro_senha_obrigatoria";
    if (senha != conf) return "senha.erro_confirmar";
    return std::nullopt;
}

std::optional<std::string> checar_troca_senha(const std::string& nova, const std::string& conf)
{
    // Mismatch comes before length here, the reverse of checar_nova: two different short passwords
    // report the mismatch.
    if (nova != conf) return "mini.erro_senhas_nao_conferem";
    if (pontos(nova).size() < 4) return "mini.erro_senha_curta";
    return std::nullopt;
}

VistaPesquisadores vista_pesquisadores(const Json& lista)
{
    VistaPesquisadores v;
    if (!lista.is_array()) return v;
    for (const auto& r : lista) {
        if (!r.is_object()) continue;
        if (verdadeiro(membro(r, "orientador"))) {
            // Only the first is kept; later records marked the same way are dropped, not moved to
            // `adicionais`.
            if (!v.orientador) v.orientador = r;
        } else {
            v.adicionais.push_back(r);
        }
    }
    return v;
}

std::optional<std::map<std::string, std::string>> nomes_experimentos(const Json& exps)
{
    std::map<std::string, std::string> nomes;
    if (!exps.is_array()) return nomes;
    for (const auto& e : exps) {
        // One bad record voids the whole map. An empty string passes as an id; a null or absent
        // one does not.
        if (!e.is_object() || !e.contains("id") || e["id"].is_null()) return std::nullopt;
        const std::string id = campo_texto(e, "id");
        std::string nome = campo_texto(e, "nome_exibido");
        // The id serves only when the "nome" key is absent: a "nome" that is present but empty
        // leaves the name empty.
        if (nome.empty()) nome = e.contains("nome") ? campo_texto(e, "nome") : id;
        nomes[id] = nome;
    }
    return nomes;
}

std::string lista_json(const std::vector<std::string>& ids)
{
    std::string r = "[";
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i > 0) r += ", ";
        r += Json(ids[i]).dump(-1, ' ', true);
    }
    return r + "]";
}

std::vector<LinhaParticipante> linhas_participantes(const Json& lista)
{
    std::vector<LinhaParticipante> linhas;
    if (!lista.is_array()) return linhas;
    for (auto it = lista.rbegin(); it != lista.rend(); ++it) {
        const Json& p = *it;
        LinhaParticipante l;
        std::u32string id = pontos(campo_texto(p, "id"));
        if (id.size() > 8) id.resize(8);
        l.id = utf8(id);
        l.dispositivo = campo_texto(p, "dispositivo");
        if (l.dispositivo.empty()) l.dispositivo = "\u2014";
        // The stored phase counts from 0 and the row from 1; a missing phase shows as 1.
        const long long fase = inteiro(membro(p, "fase_atual"), 0) + 1;
        l.fase = std::to_string(fase);
        const Json& pts = membro(p, "pontos_total");
        l.pontos = pts.is_number() ? pts.dump() : "0";
        l.status = verdadeiro(membro(p, "concluido")) ? t("historico.col_concluido")
                                                      : t("mini.status_fase_n", {{"n", fase}});
        linhas.push_back(std::move(l));
    }
    return linhas;
}

std::string nome_zip(std::string_view slug)
{
    std::u32string s;
    for (const char32_t c : pontos(slug))
        s.push_back(letra_ou_numero(c) || c == U'-' || c == U'_' || c == U'.' ? c : U'_');
    while (!s.empty() && s.front() == U'.') s.erase(s.begin());
    // "..a b/c" has become "a_b_c" by now: signs were replaced first, then leading dots removed. A
    // slug of dots alone ends empty and takes the fixed name below.
    if (s.size() > 120) s.resize(120);
    if (s.empty()) s = U"pesquisa";
    return "resultados_" + utf8(s) + ".zip";
}

std::optional<std::string> nome_local(std::string_view nome)
{
    // Either separator counts, whatever the system: "a/b\c.csv" gives "c.csv".
    const auto barra = nome.find_last_of("/\\");
    if (barra != std::string_view::npos) nome = nome.substr(barra + 1);
    std::u32string s;
    for (const char32_t c : pontos(nome)) {
        const bool proibido = c < 0x20 || c == 0x7F || c == U'<' || c == U'>' || c == U':' || c == U'"' || c == U'|' ||
                              c == U'?' || c == U'*';
        s.push_back(proibido ? U'_' : c);
    }
    const std::string r = utf8(s);
    // A name ending in a separator leaves nothing, and "." and ".." name folders rather than
    // files.
    if (r.empty() || r == "." || r == "..") return std::nullopt;
    return r;
}

std::string tamanho_kb(long long bytes)
{
    if (bytes <= 0) return "0 KB";
    // 1024 bytes give 1 and 1025 give 2. Adding the remainder's 1 after dividing avoids an
    // overflow near the top of the range.
    return std::to_string(bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0)) + " KB";
}

}  // namespace veltramond::mini
