/*
 * Turns stored experiment records, held as JSON, into what the list shows: phase summaries, dates,
 * the order of the cards and, for each card, its texts, colours and buttons. Small readers at the
 * top replace missing, null or odd values with a default, so the rest can work on incomplete
 * records. Each _spec_card overload decides how a record is kept alive for the button callbacks
 * and then calls montar_spec_card. That one works out the publication state first, because the
 * dates, the notice, the buttons and the badge all read it from a shared MontagemCard. Sorting
 * goes through keys and indexes, so records are not copied to be compared.
 */
#include "telas/experimentos/tela_experimentos_modelo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "dados/registro.h"
#include "base/i18n.h"
#include "base/normalizar.h"
#include "telas/comum/utils_resumos.h"
#include "base/json_entrada.h"
#include "telas/comum/estilo_cores.h"

namespace cor = veltramond::telas::comum::estilo::cor;

namespace veltramond::telas::experimentos {

using base::i18n::t;

namespace {

// Plain text form of a stored value: text as is, numbers as JSON writes them.
std::string texto_de(const json& v)
{
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return "";
    return v.dump();
}

// Gives "?" for a missing or null parameter, so a scheme without its value reads "FR?" and not
// just "FR".
std::string param(const json& params, const char* chave)
{
    // The contains test has to come before the index: on a const json, operator[] with an absent
    // key is undefined behaviour.
    if (!params.is_object() || !params.contains(chave) || params[chave].is_null()) return "?";
    return texto_de(params[chave]);
}

// Strips spaces, tabs and line ends from both ends; text made only of these comes back empty,
// which callers treat as not filled in.
std::string aparar(const std::string& s)
{
    const auto ini = s.find_first_not_of(" \t\r\n");
    if (ini == std::string::npos) return "";
    const auto fim = s.find_last_not_of(" \t\r\n");
    return s.substr(ini, fim - ini + 1);
}

// The default stands in for a missing key, a null or a d that is not an object. An empty string, a
// zero or a value of another type is returned as stored, so callers still check the type.
json campo(const json& d, const char* chave, const json& padrao)
{
    if (!d.is_object() || !d.contains(chave) || d[chave].is_null()) return padrao;
    return d[chave];
}

// Characters counted as code points, as the columns of the summary are.
size_t n_chars(const std::string& s) { return static_cast<size_t>(QString::fromStdString(s).toUcs4().size()); }

// Fills with spaces up to n characters and never cuts: a longer text stays whole and pushes the
// later columns to the right. Counting bytes instead would misalign lines with accents, as "é"
// takes two bytes in UTF-8.
std::string pad(const std::string& s, size_t n)
{
    const size_t k = n_chars(s);
    return k >= n ? s : s + std::string(n - k, ' ');
}

// Reads a flag from any JSON type. Only null gives the default; text is true when not empty, so
// "0" and "false" count as true, and an empty list or object counts as false.
bool verdade(const json& v, bool padrao)
{
    if (v.is_null()) return padrao;
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) return !v.get<std::string>().empty();
    return !v.empty();
}

// A record's total: a fraction loses it, a number past 64 bits stays at
// the end of the range (the card says "more than" either way).
long long inteiro(const json& v, long long padrao)
{
    namespace je = base::json_entrada;
    if (v.is_number())
        return je::inteiro(v, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(padrao);
    // stoll reads the leading number and ignores what follows, so "12 min" gives 12. Text without
    // a number, or with one beyond 64 bits, throws and gives the default.
    if (v.is_string()) {
        try {
            return std::stoll(v.get<std::string>());
        } catch (...) {
            return padrao;
        }
    }
    return padrao;
}

// Reads an ISO stamp into a date and time, or nullopt when it is not text, is blank or cannot be
// parsed. A stamp without a zone is taken as UTC.
std::optional<QDateTime> ler_stamp(const json& iso)
{
    if (!iso.is_string()) return std::nullopt;
    std::string s = aparar(iso.get<std::string>());
    if (s.empty()) return std::nullopt;
    // The replacement contains no Z, so the search can go on from the same position and the loop
    // ends.
    for (size_t p = s.find('Z'); p != std::string::npos; p = s.find('Z', p)) s.replace(p, 1, "+00:00");
    // Position 10 is where the date ends: "2024-05-01 08:30" becomes "2024-05-01T08:30" before it
    // is parsed.
    if (s.size() > 10 && s[10] == ' ') s[10] = 'T';
    const QString q = QString::fromStdString(s);
    QDateTime dt;
    // Ten characters can only be a date alone, which is read as midnight UTC.
    if (q.size() == 10) {
        const QDate d = QDate::fromString(q, Qt::ISODate);
        if (!d.isValid()) return std::nullopt;
        dt = QDateTime(d, QTime(0, 0), QTimeZone::utc());
    } else {
        dt = QDateTime::fromString(q, Qt::ISODateWithMs);
        if (!dt.isValid()) return std::nullopt;
        // Qt marks a stamp without an offset as local time. The same digits are taken again as UTC
        // here; converting would shift the hour by the machine's offset.
        if (dt.timeSpec() == Qt::LocalTime) dt = QDateTime(dt.date(), dt.time(), QTimeZone::utc());
    }
    if (!dt.isValid()) return std::nullopt;
    return dt;
}

}  // namespace

// Gives the short code of a schedule with its values: FR with 5 reads "FR5", and DRH with 3
// responses in 10 reads "DRH3/10s". A code not listed here comes back unchanged.
std::string _resumir_esquema(const std::string& esquema, const json& params)
{
    const std::string& e = esquema;
    if (e == "FR") return "FR" + param(params, "fr_valor");
    if (e == "VR") return "VR" + param(params, "vr_media");
    if (e == "FI") return "FI" + param(params, "fi_segundos") + "s";
    if (e == "VI") return "VI" + param(params, "vi_media") + "s";
    if (e == "FT") return "FT" + param(params, "ft_segundos") + "s";
    if (e == "VT") return "VT" + param(params, "vt_media") + "s";
    if (e == "DRL") return "DRL" + param(params, "drl_segundos") + "s";
    if (e == "DRH") return "DRH" + param(params, "drh_respostas") + "/" + param(params, "drh_janela") + "s";
    if (e == "EXT") {
        // Without an inactivity limit extinction shows the infinity sign; with a limit of 5 it
        // reads "EXT(5min)".
        const std::string lim = aparar(texto_de(campo(params, "ext_inatividade", "")));
        return lim.empty() ? "EXT(\u221E)" : "EXT(" + lim + "min)";
    }
    return e;
}

// Formats seconds from a number or from text: 45 gives "45s", 120 gives "2min" and 65 gives
// "1m05s". Minutes are not turned into hours, so 3600 reads "60min". Whatever is not a whole
// number in text, or not a number at all, gives "0s".
std::string _fmt_seg(const json& seg)
{
    long long s = 0;
    if (seg.is_number()) {
        // A fraction loses it; a number past 64 bits is no duration.
        const auto n = base::json_entrada::inteiro(seg, {.fracao = base::json_entrada::Fracao::truncar});
        if (!n) return "0s";
        s = *n;
    } else if (seg.is_string()) {
        const std::string a = aparar(seg.get<std::string>());
        size_t i = (!a.empty() && (a[0] == '-' || a[0] == '+')) ? 1 : 0;
        // stoll alone would accept "12abc" as 12, so every character after the sign must be a
        // digit. The size test also refuses empty text and a lone sign.
        if (i >= a.size() ||
            !std::all_of(a.begin() + static_cast<long>(i), a.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return "0s";
        try {
            // The digits were checked above, so what can still throw here is a number too large
            // for 64 bits.
            s = std::stoll(a);
        } catch (...) {
            return "0s";
        }
    } else {
        return "0s";
    }
    // Negative values also end here, so -90 reads "-90s" and the division below sees only 60 or
    // more.
    if (s < 60) return std::to_string(s) + "s";
    const long long m = s / 60, r = s % 60;
    if (r == 0) return std::to_string(m) + "min";
    // r lies between 1 and 59 at this point, so two digits and the terminator fit easily.
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02lld", r);
    return std::to_string(m) + "m" + buf + "s";
}

// Relies on t giving back the key itself when it has no text for it. In that case the stored value
// is shown as it is, so an unknown option stays readable.
std::string _traduzir_chave_dropdown(const std::string& prefixo, const std::string& valor)
{
    const std::string chave = prefixo + base::utils::_normalizar_chave(valor);
    const std::string txt = t(chave);
    return txt == chave ? valor : txt;
}

// Builds one line of fixed columns for phase idx, padded so that the lines of several phases
// align. coluna_rc adds one more column after the schedule, so all the lines shown together should
// be made with the same value.
std::string _resumir_fase(int idx, const json& d, bool coluna_rc)
{
    const json esq = campo(d, "esquema", "?");
    const std::string esquema = esq.is_string() ? esq.get<std::string>() : texto_de(esq);
    const json params = campo(d, "params", json::object());
    const std::string txt_esq = _resumir_esquema(esquema, params.is_object() ? params : json::object());

    const std::string crit_ref = aparar(texto_de(campo(d, "criterio_reforcos", "")));
    const std::string crit_min = aparar(texto_de(campo(d, "criterio_tempo_min", "")));
    std::vector<std::string> partes;
    // The reinforcement count is left out for extinction, while the time criterion is kept for
    // every schedule.
    if (!crit_ref.empty() && esquema != "EXT") partes.push_back(crit_ref + t("experimentos.resumo_ref"));
    if (!crit_min.empty()) partes.push_back(crit_min + t("experimentos.resumo_min"));
    std::string criterios;
    // Joins the criteria with a slash only between them; with both set, 20 and 10 come out as the
    // two numbers with their translated units, split by "/".
    for (size_t i = 0; i < partes.size(); ++i) criterios += (i ? "/" : "") + partes[i];
    if (criterios.empty()) criterios = "\u2014";

    const std::string n_fig = texto_de(campo(d, "num_figuras", 0));
    const std::string ciclo = _fmt_seg(campo(d, "n_segundos", 0)) + "/" + _fmt_seg(campo(d, "x_segundos", 0));

    const json modo_j = campo(d, "figura_alvo", "Sorteada");
    const std::string modo = texto_de(modo_j);
    std::string alvo;
    if (modo == "Fixa") {
        std::string nome = texto_de(campo(d, "figura_fixa", ""));
        // Keeps only the file name, whichever separator the path was stored with: "figs/a.png" and
        // "figs\\a.png" both give "a.png".
        const auto p = nome.find_last_of("/\\");
        if (p != std::string::npos) nome = nome.substr(p + 1);
        alvo = t("editor.figura_alvo_fixa") + ":" + (nome.empty() ? std::string("\u2014") : nome);
    } else {
        alvo = _traduzir_chave_dropdown("editor.figura_alvo_", modo);
    }
    const QString qa = QString::fromStdString(alvo);
    const QList<uint> cps = qa.toUcs4();
    // Keeps the target within the 22 characters of its column: 22 stay whole, while 23 or more
    // become the first 21 and an ellipsis, again 22. Cutting by code points avoids splitting a
    // character, which cutting bytes could do.
    if (cps.size() > 22) {
        const auto* dados = reinterpret_cast<const char32_t*>(cps.constData());
        alvo = QString::fromUcs4(dados, 21).toStdString() + "\u2026";
    }
    const std::string entre =
        _traduzir_chave_dropdown("editor.tipo_entre_fases_", texto_de(campo(d, "tipo_entre_fases", "Sem texto")));

    char num[16];
    // Two digits at least, so phases 1 to 99 take the same width: "F01", "F12".
    std::snprintf(num, sizeof num, "F%02d", idx);
    std::string fig = n_fig;
    // Counts are aligned to the right in two places: "5" becomes " 5", and "12" stays.
    if (n_chars(fig) < 2) fig = std::string(2 - n_chars(fig), ' ') + fig;

    std::string linha = std::string(num) + "  " + pad(txt_esq, 10) + "  ";
    if (coluna_rc) linha += comum::utils::coluna_reforco_condicionado(d) + "  ";
    linha += t("experimentos.resumo_enc") + " " + pad(criterios, 14) + "  ";
    linha += fig + " " + t("experimentos.resumo_fig") + "  ";
    linha += t("experimentos.resumo_exib") + " " + pad(ciclo, 14) + "  ";
    linha += t("experimentos.resumo_alvo") + " " + pad(alvo, 22) + "  ";
    linha += t("experimentos.resumo_fim") + " " + entre;
    return linha;
}

// The translation key is put together from the stored frequency, so each value config_registro can
// return needs its own "editor.registro_freq_" text.
std::string _linha_registro(const json& exp)
{
    const auto [freq, por_minuto] = dados::registro::config_registro(exp);
    return t("editor.registro_resumo",
             {{"freq", t("editor.registro_freq_" + freq)},
              {"gran", t(por_minuto ? "editor.registro_gran_sm" : "editor.registro_gran_s")}});
}

// The first line describes the recording and the phases follow from the second line on. Without a
// list of phases, only that first line is returned.
std::vector<std::string> _linhas_resumo(const json& exp)
{
    std::vector<std::string> linhas{_linha_registro(exp)};
    const json fases = campo(exp, "fases", json::array());
    if (fases.is_array()) {
        int i = 1;
        // An entry that is not an object is summed up from defaults and not skipped, so the phases
        // after it keep their numbers.
        for (const auto& f : fases) linhas.push_back(_resumir_fase(i++, f.is_object() ? f : json::object(), true));
    }
    return linhas;
}

// Gives the instant in milliseconds since the epoch, so stamps written with different offsets can
// be compared directly.
std::optional<Instante> _parse_utc(const json& iso)
{
    const auto dt = ler_stamp(iso);
    if (!dt) return std::nullopt;
    return Instante(std::chrono::milliseconds(dt->toMSecsSinceEpoch()));
}

// Shows the stamp in the machine's own time zone, without the year. Unreadable input gives an
// empty string, which callers take as no date to show.
std::string _fmt_data_curta(const json& iso)
{
    const auto dt = ler_stamp(iso);
    if (!dt) return "";
    const QDateTime local = dt->toLocalTime();
    if (!local.isValid()) return "";
    return local.toString(QStringLiteral("dd/MM HH:mm")).toStdString();
}

std::string _fmt_data_publicacao(const json& status)
{
    if (!status.is_object()) return "";
    // The order is the preference: status_em wins, and publicado_em is used only when the first is
    // missing or cannot be read.
    for (const char* chave : {"status_em", "publicado_em"}) {
        const auto it = status.find(chave);
        if (it == status.end()) continue;
        const std::string d = _fmt_data_curta(*it);
        if (!d.empty()) return d;
    }
    return "";
}

// Gives the creation date as day, month and year, with the time where there is one. Blank input
// gives a dash, and text that cannot be read as an ISO date is returned trimmed but otherwise as
// stored.
std::string _fmt_criado_em(const json& valor)
{
    const std::string texto = valor.is_null() ? std::string() : aparar(texto_de(valor));
    if (texto.empty()) return "\u2014";
    // The editor's own "%d/%m/%Y %H:%M" (and a copy's "%d/%m/%Y") stay as
    // stored; only stamps written by other programs are turned into that form.
    if (texto.size() < 10 || texto[4] != '-' || texto[7] != '-') return texto;
    // From here the text has dashes in the ISO places: "2024-05-01" becomes "01/05/2024", and
    // "2024-05-01 08:30" becomes "01/05/2024 08:30".
    const QString q = QString::fromStdString(texto);
    if (q.size() == 10) {
        const QDate d = QDate::fromString(q, Qt::ISODate);
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")).toStdString() : texto;
    }
    QString iso = q;
    if (iso.size() > 10 && iso[10] == QLatin1Char(' ')) iso[10] = QLatin1Char('T');
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!dt.isValid()) return texto;
    // A stamp with a zone is an instant; one without is already local time.
    if (dt.timeSpec() != Qt::LocalTime) dt = dt.toLocalTime();
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString();
}

// Gives the local day as yyyy-MM-dd, a form that sorts by date as plain text.
std::string _data_local_curta(const json& iso)
{
    if (iso.is_null()) return "";
    const std::string texto = texto_de(iso);
    if (texto.empty()) return "";
    const auto dt = ler_stamp(json(texto));
    if (dt) {
        const QDateTime local = dt->toLocalTime();
        if (local.isValid()) return local.toString(QStringLiteral("yyyy-MM-dd")).toStdString();
    }
    // Text that is no ISO stamp keeps its first ten characters, so "01/05/2024 10:00" gives
    // "01/05/2024".
    return QString::fromStdString(texto).left(10).toStdString();
}

// ---- cards -----------------------------------------------------------------

std::pair<std::string, std::string> _campus_atual(const json& vinculo)
{
    if (!vinculo.is_object()) return {"", ""};
    std::string nome = aparar(texto_de(campo(vinculo, "campus_nome", "")));
    // This one name counts as no name at all. The id is still returned, so the visibility check
    // goes on working for that campus.
    if (nome == "\u00FAnico") nome.clear();
    const std::string id = texto_de(campo(vinculo, "campus_id", ""));
    return {id, nome};
}

// Visible unless something says otherwise: no status, no known campus or an unreadable list of
// hidden campuses all give true. A srv_status other than "ativo_visivel" hides it everywhere,
// before the campus is looked at.
bool _visivel_neste_campus(const json* st, const json& vinculo)
{
    if (st == nullptr || !st->is_object() || st->empty()) return true;
    if (texto_de(campo(*st, "srv_status", "ativo_visivel")) != "ativo_visivel") return false;
    const std::string campus = _campus_atual(vinculo).first;
    if (campus.empty()) return true;
    json ocultos = campo(*st, "oculto_campi", json::array());
    // The list may be stored as an array or as text holding JSON. Text that does not parse hides
    // nothing.
    if (ocultos.is_string()) {
        ocultos = base::json_entrada::ler<json>(ocultos.get<std::string>());
        if (ocultos.is_discarded()) return true;
    }
    if (!ocultos.is_array()) return true;
    // Both sides are compared as text, so an id stored as the number 3 matches a campus stored as
    // "3".
    for (const auto& c : ocultos)
        if (texto_de(c) == campus) return false;
    return true;
}

// The lock button shows the current state, not the action.
EstiloBotao _estilo_btn_travado(bool travado)
{
    if (travado) return {"\U0001F512 " + t("experimentos.travado_btn"), cor::botao_claro, cor::botao_claro_hover};
    return {"\U0001F513 " + t("experimentos.destravado_btn"), cor::ouro, cor::perfil_participante};
}

std::string _texto_visibilidade(bool visivel, const std::string& ambiente)
{
    if (ambiente == "aula") return t(visivel ? "experimentos.disponivel_aluno" : "experimentos.oculto_aluno");
    return t(visivel ? "experimentos.disponivel_participante" : "experimentos.oculto_participante");
}

std::string _mini_exp_id(const json& exp)
{
    const std::string base = texto_de(campo(exp, "nome", ""));
    const std::string extra = aparar(texto_de(campo(exp, "nome_exibido", "")));
    std::string id = !extra.empty() && extra != base ? base + " \u2014 " + extra : base;
    std::replace(id.begin(), id.end(), ' ', '_');
    return id;
}

// Sorts by the name the user sees, falling back to nome when there is none, and in lower case so
// that "beta" and "Beta" fall together.
std::string chave_de_ordem(const json& e)
{
    std::string k = texto_de(campo(e, "nome_exibido", ""));
    if (k.empty()) k = texto_de(campo(e, "nome", ""));
    return QString::fromStdString(k).toLower().toStdString();
}

// Takes pairs of key and original position and returns the positions in sorted order: b at 0, a at
// 1 and a at 2 give 1, 2, 0. The stable sort keeps records with equal keys in the order they came.
std::vector<std::size_t> ordem_das_chaves(std::vector<std::pair<std::string, std::size_t>> pares)
{
    // Code-point order: UTF-8 byte order is the same.
    std::stable_sort(pares.begin(), pares.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::size_t> saida;
    saida.reserve(pares.size());
    for (const auto& p : pares) saida.push_back(p.second);
    return saida;
}

// The result holds positions in itens, not records. The pointers are followed without a check, so
// none may be null.
std::vector<std::size_t> ordem_para_lista(const std::vector<const json*>& itens)
{
    std::vector<std::pair<std::string, std::size_t>> pares;
    pares.reserve(itens.size());
    for (std::size_t i = 0; i < itens.size(); ++i) pares.emplace_back(chave_de_ordem(*itens[i]), i);
    return ordem_das_chaves(std::move(pares));
}

std::vector<json> ordenar_para_lista(std::vector<json> itens)
{
    std::vector<const json*> ponteiros;
    ponteiros.reserve(itens.size());
    for (const auto& e : itens) ponteiros.push_back(&e);
    std::vector<json> saida;
    saida.reserve(itens.size());
    // The whole order is worked out before the first pass of the loop, so no key is read from a
    // record already moved. Each position appears once, so each record is moved once.
    for (std::size_t i : ordem_para_lista(ponteiros)) saida.push_back(std::move(itens[i]));
    return saida;
}

namespace {

// The key itself, or its "_singular" form for one, where it has one.
std::string chave_numero(const char* chave, long long n, bool tem_singular)
{
    return n == 1 && tem_singular ? std::string(chave) + "_singular" : std::string(chave);
}

// Picks one of three texts: an open total above zero says "n or more", an open total of zero or
// less says it varies, and a closed total gives the exact number. With n at 5 these use ou_mais
// when open and exato when closed.
std::string texto_quantia(bool indefinido, long long n, const char* ou_mais, const char* variavel, const char* exato,
                          bool tem_singular = false)
{
    if (indefinido && n > 0) return t(chave_numero(ou_mais, n, tem_singular), {{"n", std::to_string(n)}});
    if (indefinido) return t(variavel);
    return t(chave_numero(exato, n, tem_singular), {{"n", std::to_string(n)}});
}

}  // namespace

// Copies the record into shared ownership, because the callbacks may run long after the caller's
// reference has gone.
SpecCard _spec_card(const json& exp, int numero, const ContextoCard& ctx, const AcoesCard& acoes)
{
    return _spec_card(std::make_shared<const json>(exp), numero, ctx, acoes);
}

namespace {

// What the steps of one card share: the record, what the card depends on,
// the record's publication state, and the buttons' callback maker.
template <class ComExp>
struct MontagemCard {
    // These references are valid only while montar_spec_card runs. A button callback must copy
    // what it needs and not capture this struct.
    const json& exp;
    const ContextoCard& ctx;
    const AcoesCard& acoes;
    const ComExp& com_exp;
    std::string id;
    const json* st = nullptr;  // the publication status; null when none was fetched
    bool publicado = false;
    bool modificado = false;  // changed after its publication
    bool travado = false;
    bool bloqueado = false;  // locked, and not by this user
    bool prof_ou_pesq = false;
    bool carregando = false;  // the statuses are still on their way
};

// Shows both names when they differ, the displayed one first; when they are equal or the displayed
// one is blank, a single name is shown.
std::string titulo_do_card(const json& exp)
{
    const std::string nome = texto_de(campo(exp, "nome", ""));
    const std::string exibido = aparar(texto_de(campo(exp, "nome_exibido", "")));
    if (exibido.empty()) return nome;
    if (exibido == nome) return exibido;
    return exibido + "  \u2014  " + nome;
}

// Fills st, publicado and modificado. It has to run before the other steps, which follow st
// without a null check once publicado is true.
template <class M>
void estado_de_publicacao(M& m)
{
    const auto& ctx = m.ctx;
    if (ctx.status_pub != nullptr) {
        const auto it = ctx.status_pub->find(m.id);
        if (it != ctx.status_pub->end()) m.st = &it->second;
    }
    // An empty status object counts as not published, even though st then points at it.
    m.publicado = m.st != nullptr && !m.st->empty();

    const json mod_em = campo(m.exp, "modificado_em", "");
    const json pub_em = m.publicado ? campo(*m.st, "publicado_em", "") : json("");
    if (m.publicado && !texto_de(mod_em).empty() && !texto_de(pub_em).empty()) {
        const auto a = _parse_utc(mod_em), b = _parse_utc(pub_em);
        // Needs both dates to be readable and the change to be strictly later; equal instants or a
        // bad stamp leave the record as not modified.
        m.modificado = a && b && *a > *b;
    }
}

// Fills the date line and the one-line summary. With both dates the first reads like "Mod: 01/05
// 10:00 · Pub: 02/05 09:00", and with only one the separator is left out.
template <class M>
void datas_e_resumo(SpecCard& spec, const M& m)
{
    const json& exp = m.exp;
    const std::string d_mod = _fmt_data_curta(campo(exp, "modificado_em", ""));
    const std::string d_pub = m.publicado ? _fmt_data_publicacao(*m.st) : "";
    if (!d_mod.empty()) spec.datas = "Mod: " + d_mod;
    if (!d_pub.empty()) spec.datas += (spec.datas.empty() ? "Pub: " : "  \u00B7  Pub: ") + d_pub;

    // Counted where it is stored: a copy of the phases would cost more than the rest of the card.
    const auto it_fases = exp.is_object() ? exp.find("fases") : exp.end();
    // Anything but a list counts as zero phases, and the test against end also covers a record
    // that is not an object.
    const size_t n_fases = it_fases != exp.end() && it_fases->is_array() ? it_fases->size() : 0;
    const std::string criado = _fmt_criado_em(campo(exp, "criado_em", ""));
    // A missing flag counts as open-ended and a missing total as zero, so a record without either
    // reads as variable in length. The reinforcements below follow the same rule.
    const std::string tempo = texto_quantia(verdade(campo(exp, "tempo_total_indefinido", true), true),
                                            inteiro(campo(exp, "tempo_total_min", 0), 0),
                                            "experimentos.tempo_min_ou_mais", "experimentos.duracao_variavel",
                                            "experimentos.tempo_min");
    const std::string ref = texto_quantia(verdade(campo(exp, "reforcos_indefinido", true), true),
                                          inteiro(campo(exp, "reforcos_total", 0), 0),
                                          "experimentos.reforcos_min_ou_mais", "experimentos.reforcos_variaveis",
                                          "experimentos.reforcos_n", true);
    // The singular text is for exactly one phase; zero takes the plural.
    spec.resumo = t(n_fases == 1 ? "experimentos.resumo_singular" : "experimentos.resumo_plural",
                    {{"criado_em", criado}, {"n_fases", std::to_string(n_fases)}, {"tempo", tempo}, {"ref", ref}});
}

// Gives at most one notice. A change after publication goes first and hides the waiting for
// machines, since that notice belongs to the older publication state.
template <class M>
std::optional<std::string> aviso_do_card(const M& m)
{
    const json* st = m.st;
    if (m.publicado && texto_de(campo(*st, "status", "verde")) == "amarelo" && !m.modificado) {
        const json falt = campo(*st, "faltando", json::array());
        std::vector<std::string> rotulos;
        if (falt.is_array())
            for (const auto& f : falt) rotulos.push_back(texto_de(f));
        if (!rotulos.empty()) {
            std::string lista;
            // Names the first three only: with five missing, three are listed and the added text
            // counts 2 more, while n in the message stays 5.
            for (size_t i = 0; i < rotulos.size() && i < 3; ++i) lista += (i ? ", " : "") + rotulos[i];
            if (rotulos.size() > 3) {
                const size_t resto = rotulos.size() - 3;
                lista += t(resto == 1 ? "experimentos.mais_outra_singular" : "experimentos.mais_outra_plural",
                           {{"n", std::to_string(resto)}});
            }
            return t(rotulos.size() == 1 ? "experimentos.aviso_faltando_receber_singular"
                                         : "experimentos.aviso_faltando_receber",
                     {{"n", std::to_string(rotulos.size())}, {"lista", lista}});
        }
        // Yellow without any name in the list gets a general notice of waiting for the download.
        return t("experimentos.aviso_aguardando_download");
    }
    if (m.modificado) return t("experimentos.aviso_modificado_apos_pub");
    return std::nullopt;
}

// Edit (or the lock), the lock toggle, Test.
template <class M>
void botoes_de_edicao(SpecCard& spec, const M& m)
{
    const auto& ctx = m.ctx;
    const auto& acoes = m.acoes;
    const auto& com_exp = m.com_exp;
    // Both forms of this button call acoes.editar with the record, so that callback also receives
    // locked ones.
    if (m.bloqueado)
        spec.botoes.push_back({"", "\U0001F512 " + t("experimentos.travado_btn"), cor::botao, cor::hover_neutro,
                               cor::texto_suave, com_exp(acoes.editar)});
    else
        spec.botoes.push_back(
            {"", t("experimentos.editar"), cor::seguir, cor::seguir_escuro, "", com_exp(acoes.editar)});
    // The lock toggle exists only for the Responsible Professor, for whom bloqueado is never true.
    if (ctx.eh_responsavel) {
        const EstiloBotao e = _estilo_btn_travado(m.travado);
        spec.botoes.push_back({"travar", e.text, e.fg_color, e.hover_color, "", com_exp(acoes.toggle_travado)});
    }
    spec.botoes.push_back({"", t("experimentos.testar"), cor::testar, cor::testar_escuro, cor::texto_sobre_claro,
                           com_exp(acoes.pre_teste)});
}

// The lab publication's button, as the publication stands.
template <class M>
void botao_de_publicacao(SpecCard& spec, const M& m)
{
    const auto& acoes = m.acoes;
    const auto& com_exp = m.com_exp;
    auto nada = [] {};
    // The order of these cases matters: while statuses are loading nothing is known yet, and a
    // modified record offers the update even if machines are still missing. The tag "pub" is the
    // same in each case, so the button can be found whatever its state.
    if (m.carregando) {
        spec.botoes.push_back(
            {"pub", t("experimentos.verificando_lab"), cor::botao, cor::hover_neutro, cor::texto_mudo, nada});
    } else if (!m.publicado) {
        spec.botoes.push_back(
            {"pub", t("experimentos.publicar_lab"), cor::neutro, cor::neutro_escuro, "", com_exp(acoes.publicar)});
    } else if (m.modificado) {
        spec.botoes.push_back({"pub", t("experimentos.atualizar_lab"), cor::publicar_lab, cor::publicar_lab_escuro, "",
                               com_exp(acoes.publicar)});
    } else if (texto_de(campo(*m.st, "status", "verde")) == "amarelo") {
        const json falt = campo(*m.st, "faltando", json::array());
        // A list that is missing or not an array counts as zero machines, which takes the plural
        // text.
        const size_t n = falt.is_array() ? falt.size() : 0;
        spec.botoes.push_back({"pub",
                               t(n == 1 ? "experimentos.aguardando_maquina" : "experimentos.aguardando_maquinas",
                                 {{"n", std::to_string(n)}}),
                               cor::publicar, cor::publicar_escuro, "", com_exp(acoes.popup_publicacao)});
    } else {
        spec.botoes.push_back(
            {"pub", t("experimentos.publicado_lab"), cor::lote, cor::lote_escuro, "", com_exp(acoes.popup_publicacao)});
    }
}

// Whether participants (or students) see it here.
template <class M>
void botao_de_visibilidade(SpecCard& spec, const M& m)
{
    const auto& ctx = m.ctx;
    const auto& acoes = m.acoes;
    const auto& com_exp = m.com_exp;
    auto nada = [] {};
    // Keeps the button in its place with a neutral label and a click that does nothing until the
    // statuses are known.
    if (m.carregando) {
        spec.botoes.push_back(
            {"disp", t("experimentos.escopo_verificando"), cor::botao, cor::hover_neutro, cor::texto_mudo, nada});
    } else {
        const bool publicado = m.publicado;
        // A published record follows its status and the current campus; an unpublished one follows
        // its own "disponivel" flag, which counts as true when missing.
        const bool visivel = publicado ? _visivel_neste_campus(m.st, ctx.vinculo)
                                       : verdade(campo(m.exp, "disponivel", true), true);
        // The click follows the same split: published records open a popup, while unpublished ones
        // switch the flag directly.
        const auto& acao = publicado ? acoes.popup_estado_publicado : acoes.toggle_disponivel;
        if (visivel)
            spec.botoes.push_back({"disp", _texto_visibilidade(true, ctx.ambiente), cor::sucesso, cor::sucesso_escuro,
                                   "", com_exp(acao)});
        else if (publicado)
            spec.botoes.push_back({"disp", _texto_visibilidade(false, ctx.ambiente), cor::salvar_enviar,
                                   cor::salvar_enviar_escuro, "", com_exp(acao)});
        else
            spec.botoes.push_back({"disp", _texto_visibilidade(false, ctx.ambiente), cor::botao_claro,
                                   cor::botao_claro_hover, "", com_exp(acao)});
    }
}

// Duplicate, Export, Send to Mini (a researcher's, in research), Summary, Delete.
template <class M>
void botoes_do_fim(SpecCard& spec, const M& m, bool expandido)
{
    const auto& ctx = m.ctx;
    const auto& acoes = m.acoes;
    const auto& com_exp = m.com_exp;
    const std::string& id = m.id;
    spec.botoes.push_back(
        {"", t("experimentos.duplicar"), cor::duplicar, cor::duplicar_escuro, "", com_exp(acoes.duplicar)});
    spec.botoes.push_back(
        {"", t("experimentos.exportar_outro"), cor::exportar, cor::exportar_escuro, "", com_exp(acoes.exportar)});

    if (ctx.perfil == "pesquisador" && ctx.ambiente == "pesquisa") {
        // Without a list of what Mini holds the record counts as not sent, and the button offers
        // to send it.
        const bool no_mini = ctx.mini_disponiveis != nullptr && ctx.mini_disponiveis->count(_mini_exp_id(m.exp)) > 0;
        // The last field lists the labels this button can show, including those for confirming and
        // waiting, beside the one it starts with.
        spec.botoes.push_back(
            {"mini",
             t(no_mini ? "experimentos.enviado_mini" : "experimentos.enviar_mini"),
             no_mini ? cor::sucesso : cor::botao_claro,
             no_mini ? cor::sucesso_escuro : cor::botao_claro_hover,
             "",
             com_exp(acoes.confirmar_mini),
             {t("experimentos.enviado_mini"), t("experimentos.enviar_mini"), t("experimentos.confirmar_upload_mini"),
              t("experimentos.confirmar_remocao_mini"), t("experimentos.mini_aguarde")}});
    }

    // Takes copies of the callback and of the id, since m is gone by the time of a click. Only the
    // id is handed over, not the record.
    spec.botoes.push_back({"", (expandido ? "\u25B2 " : "\u25BC ") + t("experimentos.resumo"),
                           expandido ? cor::expandido : cor::botao,
                           expandido ? cor::expandido_escuro : cor::botao_hover, "", [f = acoes.toggle_resumo, id] {
                               if (f) f(id);
                           }});
    // A user blocked by the lock gets no delete button at all.
    if (!m.bloqueado)
        spec.botoes.push_back(
            {"", t("experimentos.excluir"), cor::perigo, cor::perigo_escuro, "", [f = acoes.excluir, id] {
                 if (f) f(id);
             }});
}

// What a member who is not the Responsible Professor sees of the authorization.
template <class M>
void selo_de_autorizacao(SpecCard& spec, const M& m)
{
    // Needs a publication, as the authorization is read from its status. Values other than the
    // three below, an empty one included, show no badge.
    if (m.prof_ou_pesq && !m.ctx.eh_responsavel && m.publicado) {
        const std::string aut = texto_de(campo(*m.st, "autorizacao", ""));
        if (aut == "pendente")
            spec.badge = std::make_pair("\u23F3 " + t("experimentos.badge_pendente"), std::string(cor::ouro));
        else if (aut == "recusada")
            spec.badge = std::make_pair("\u2717 " + t("experimentos.badge_recusada"), std::string(cor::vinho));
        else if (aut == "expirada")
            spec.badge = std::make_pair("\u231B " + t("experimentos.badge_expirada"), std::string(cor::texto_dica));
    }
}

// A card over `exp`, the record shown; `com_exp(f)` makes the callback of a
// button that hands the card's record to `f`, and `entregue()` gives that
// record (for the phase summaries of an expanded card).
template <class ComExp, class Entregue>
SpecCard montar_spec_card(const json& exp, ComExp com_exp, Entregue entregue, int numero, const ContextoCard& ctx,
                          const AcoesCard& acoes)
{
    SpecCard spec;
    spec.exp_id = texto_de(campo(exp, "id", ""));
    spec.numero = numero;
    // m.id is a copy, while exp, ctx, acoes and com_exp are references that live until this
    // function returns. The flags start false and are filled in step by step.
    MontagemCard<ComExp> m{.exp = exp, .ctx = ctx, .acoes = acoes, .com_exp = com_exp, .id = spec.exp_id};
    const std::string& id = m.id;

    spec.titulo = titulo_do_card(exp);
    estado_de_publicacao(m);
    datas_e_resumo(spec, m);
    spec.aviso = aviso_do_card(m);

    // A card in the bin keeps its title, dates and notice but offers only restoring and deleting
    // for good. It returns before the lock and the profile are looked at.
    if (ctx.modo_lixeira) {
        spec.botoes.push_back(
            {"", t("experimentos.restaurar"), cor::sucesso, cor::sucesso_escuro, "", [f = acoes.restaurar, id] {
                 if (f) f(id);
             }});
        spec.botoes.push_back({"", t("experimentos.excluir_perm"), cor::perigo, cor::perigo_escuro, "",
                               [f = acoes.excluir_permanente, id] {
                                   if (f) f(id);
                               }});
        return spec;
    }

    m.travado = verdade(campo(exp, "travado", false), false);
    m.bloqueado = m.travado && !ctx.eh_responsavel;
    m.prof_ou_pesq = ctx.perfil == "professor" || ctx.perfil == "pesquisador";
    // Only these two profiles wait for the statuses; for the others the visibility button is
    // worked out at once.
    m.carregando = m.prof_ou_pesq && !ctx.status_pub_carregado;

    // Buttons appear in the order they are pushed, so moving one of these calls moves its buttons
    // on the card.
    botoes_de_edicao(spec, m);
    if (m.prof_ou_pesq) botao_de_publicacao(spec, m);
    botao_de_visibilidade(spec, m);
    bool expandido = false;
    // Without the map, or without an entry for this id, the card is drawn collapsed.
    if (ctx.resumo_expandido != nullptr) {
        const auto it = ctx.resumo_expandido->find(id);
        expandido = it != ctx.resumo_expandido->end() && it->second;
    }
    botoes_do_fim(spec, m, expandido);
    selo_de_autorizacao(spec, m);

    // The phases' summaries show what the handed-out form resolves (schedule
    // aliases, picture names): made from it.
    if (expandido) spec.fases = _linhas_resumo(entregue());
    return spec;
}

}  // namespace

SpecCard _spec_card(std::shared_ptr<const json> registro, int numero, const ContextoCard& ctx, const AcoesCard& acoes)
{
    // An empty object takes the place of a null record, so the dereference below is valid and the
    // card comes out from defaults.
    if (!registro) registro = std::make_shared<const json>(json::object());
    // Every button of the card shares the one record: a copy per button
    // made each card cost several times its record.
    const auto com_exp = [&registro](const std::function<void(const json&)>& f) -> std::function<void()> {
        // The outer lambda holds registro by reference and is used only during this call. The
        // inner one copies the shared pointer, so each callback keeps the record alive on its own.
        return [f, registro] {
            if (f && registro) f(*registro);
        };
    };
    return montar_spec_card(
        *registro, com_exp, [&registro]() -> const json& { return *registro; }, numero, ctx, acoes);
}

SpecCard _spec_card(std::shared_ptr<const dados::gerenciador::Lista> lista, std::size_t i, int numero,
                    const ContextoCard& ctx, const AcoesCard& acoes)
{
    // An index past the end, as a list that has shrunk may give, makes an empty card. The typed
    // null pointer selects the overload above, which handles it.
    if (!lista || i >= lista->size()) return _spec_card(std::shared_ptr<const json>(), numero, ctx, acoes);
    const auto com_exp = [&lista, i](const std::function<void(const json&)>& f) -> std::function<void()> {
        // Each callback keeps the whole list alive, not just one record, and reads entry i at the
        // time of the click. The index stays right because the list is held as const.
        return [f, lista, i] {
            if (f) f((*lista)[i]);
        };
    };
    // The card is built from the record as stored, and operator[] is used only for a click or an
    // expanded summary. Drawing collapsed cards thus does without the handed-out form.
    return montar_spec_card(
        lista->como_guardado(i), com_exp, [&lista, i]() -> const json& { return (*lista)[i]; }, numero, ctx, acoes);
}

}  // namespace veltramond::telas::experimentos
