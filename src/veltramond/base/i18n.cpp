/*
 * Keeps one table of texts per run, keyed by string, and hands out entries with their placeholders
 * filled. A load picks the language and its file, parses the file into a new table outside the
 * lock, then swaps language and table in together and changes Qt's translator. A lookup takes a
 * counted reference to the current table and reads it without the lock, loading the stored
 * language first when the table is empty. Filling a text goes from the template scanner to the
 * format reader and then to a formatter chosen by the JSON type of the value; a failure there
 * gives no value, and the lookup falls back to the unfilled text.
 */
#include "base/i18n.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unordered_map>

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QTranslator>

#include "base/_base.h"
#include "base/config_store.h"
#include "base/json_entrada.h"
#include "base/normalizar.h"
#include "base/numero_texto.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace veltramond::base::i18n {

namespace {

using Tabela = std::unordered_map<std::string, std::string>;

std::mutex g_mutex;  // guards the two values below and the table read ahead; never held while reading files
std::string g_idioma = "pt";
// Replaced as a whole and never changed in place, so a reader holding the old pointer keeps a
// complete table through a language change. It is never null: before the first load it points to
// an empty table.
std::shared_ptr<const Tabela> g_strings = std::make_shared<const Tabela>();

// The lock covers only the copy of the pointer; the caller then reads the table for as long as it
// likes, and the last holder frees it.
std::shared_ptr<const Tabela> tabela_atual()
{
    std::lock_guard<std::mutex> trava(g_mutex);
    return g_strings;
}

// Fills the table straight from the parser's events: the language files are
// read before the first window, and building the whole document only to copy
// its strings out cost more than the parse itself. The table is what the
// document would give: the top level must be an object, a key given twice
// takes its last value, only string values are kept, and any fault of the
// text leaves the table empty.
class LeitorTabela : public nlohmann::json_sax<json> {
public:
    explicit LeitorTabela(Tabela& tab) : tab_(tab) {}

    bool null() override { return escalar(); }
    bool boolean(bool) override { return escalar(); }
    bool number_integer(number_integer_t) override { return escalar(); }
    bool number_unsigned(number_unsigned_t) override { return escalar(); }
    bool number_float(number_float_t, const string_t&) override { return escalar(); }
    bool binary(binary_t&) override { return escalar(); }
    bool string(string_t& v) override
    {
        // At level 0 the whole document would be a bare string; returning false stops the parse,
        // which counts as a fault.
        if (nivel_ == 0) return false;
        // Assigning rather than inserting is what makes the last of two equal keys win.
        if (nivel_ == 1) tab_.insert_or_assign(chave_, std::move(v));
        return true;
    }
    bool key(string_t& k) override
    {
        // Keys of nested objects are ignored, so a nested string can never land in the table under
        // its own name or under the outer key.
        if (nivel_ == 1) chave_ = std::move(k);
        return true;
    }
    bool start_object(std::size_t) override { return abrir(); }
    bool start_array(std::size_t) override
    {
        if (nivel_ == 0) return false;  // a list where the object should be
        return abrir();
    }
    bool end_object() override { return fechar(); }
    bool end_array() override { return fechar(); }
    // The fault is reported through sax_parse returning false, not as an exception.
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    // A value that is not a string replaces an earlier string of its key.
    bool escalar()
    {
        if (nivel_ == 0) return false;
        if (nivel_ == 1) tab_.erase(chave_);
        return true;
    }
    bool abrir()
    {
        // A list or object given for a key also replaces an earlier string of that key. At level 0
        // this is the top object itself opening, with no key yet.
        if (nivel_ == 1) tab_.erase(chave_);
        ++nivel_;
        return true;
    }
    bool fechar()
    {
        --nivel_;
        return true;
    }

    Tabela& tab_;
    std::string chave_;
    // 0 before the top object opens, 1 directly inside it, 2 or more inside a nested list or
    // object. Only level 1 touches the table.
    int nivel_ = 0;
};

// A file that cannot be read or parsed gives an empty table, not a null pointer or a partial one,
// so callers can use the result without a check.
std::shared_ptr<const Tabela> ler_tabela(const fs::path& arquivo)
{
    auto tab = std::make_shared<Tabela>();
    try {
        const std::string bruto = ler_arquivo_inteiro(arquivo);
        // The JSON parser would skip a byte-order mark by itself; a file that starts with one is
        // turned away here instead, with an empty table.
        if (bruto.rfind("\xef\xbb\xbf", 0) == 0) return tab;
        // The same bounds as every JSON read from outside (nesting, NUL).
        if (json_entrada::examinar(bruto).defeito != json_entrada::Defeito::nenhum) return tab;
        // A guess of one entry for each 64 bytes, to spare rehashing while parsing: a file of
        // 64000 bytes reserves room for 1000 entries. A wrong guess costs only time or memory.
        tab->reserve(bruto.size() / 64);
        LeitorTabela leitor(*tab);
        // Entries read before the fault are already in the table, so they are dropped here.
        if (!json::sax_parse(bruto.begin(), bruto.end(), &leitor)) tab->clear();
    } catch (...) {
        tab->clear();
    }
    return tab;
}

// ---- brace formatting -----------------------------------------------------

struct Formato {
    // A string and not a char, since the fill may be a UTF-8 character of several bytes. In the
    // char fields below, 0 means that the format did not give that part.
    std::string fill = " ";
    char align = 0;
    char sign = 0;
    bool alt = false;
    std::optional<size_t> width;
    char grouping = 0;
    std::optional<int> precision;
    char tipo = 0;
};

// Reads the parts in their fixed order, each optional. "*>+08,.2f" gives fill "*", align '>', sign
// '+', width 8, grouping ',', precision 2 and type 'f'. The type letter is taken as it comes: each
// formatter refuses the ones it does not know.
std::optional<Formato> ler_formato(std::string_view s)
{
    Formato sp;
    size_t i = 0;
    auto eh_align = [](char c) { return c == '<' || c == '>' || c == '=' || c == '^'; };
    if (!s.empty()) {
        // Length in bytes of the first character, told from its UTF-8 lead byte, so that the align
        // sign is looked for after the whole fill character.
        size_t n1 = 1;
        const auto c0 = static_cast<unsigned char>(s[0]);
        if (c0 >= 0xf0)
            n1 = 4;
        else if (c0 >= 0xe0)
            n1 = 3;
        else if (c0 >= 0xc0)
            n1 = 2;
        // The fill-and-align pair must be tried before the lone align sign: in "<>5" the '<' is
        // the fill and '>' the alignment.
        if (n1 < s.size() && eh_align(s[n1])) {
            sp.fill = std::string(s.substr(0, n1));
            sp.align = s[n1];
            i = n1 + 1;
        } else if (eh_align(s[0])) {
            sp.align = s[0];
            i = 1;
        }
    }
    if (i < s.size() && (s[i] == '+' || s[i] == '-' || s[i] == ' ')) sp.sign = s[i++];
    if (i < s.size() && s[i] == '#') {
        sp.alt = true;
        ++i;
    }
    // A leading 0 asks for zeros between sign and digits: -3 with "05" becomes "-0003". An
    // explicit alignment wins, and the 0 is then only skipped. As this sets '=', a text value with
    // such a format is refused later.
    if (i < s.size() && s[i] == '0') {
        if (!sp.align) {
            sp.fill = "0";
            sp.align = '=';
        }
        ++i;
    }
    size_t w = 0;
    bool tem_w = false;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        w = w * 10 + static_cast<size_t>(s[i++] - '0');
        tem_w = true;
        // Checked after each digit, so the number cannot overflow however many digits follow, and
        // the padding stays bounded.
        if (w > 10000) return std::nullopt;
    }
    if (tem_w) sp.width = w;
    if (i < s.size() && (s[i] == ',' || s[i] == '_')) sp.grouping = s[i++];
    if (i < s.size() && s[i] == '.') {
        ++i;
        int p = 0;
        bool tem_p = false;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            p = p * 10 + (s[i++] - '0');
            tem_p = true;
            if (p > 1000) return std::nullopt;
        }
        if (!tem_p) return std::nullopt;
        sp.precision = p;
    }
    if (i < s.size()) sp.tipo = s[i++];
    // Anything left after the type letter makes the whole format malformed, as in "5dd".
    if (i != s.size()) return std::nullopt;
    return sp;
}

// A separator goes before a digit when the count of digits from there to the end is a multiple of
// 3: "1234567" gets one at positions 1 and 4, giving "1,234,567". Expects digits only, with no
// sign or decimal part.
std::string agrupar(const std::string& digitos, char sep)
{
    std::string saida;
    const size_t n = digitos.size();
    for (size_t k = 0; k < n; ++k) {
        if (k > 0 && (n - k) % 3 == 0) saida.push_back(sep);
        saida.push_back(digitos[k]);
    }
    return saida;
}

// The width is a minimum counted in characters, not bytes, so accented text lines up; longer
// content is returned whole. The sign comes apart from the body because '=' pads between the two.
std::string preencher(const std::string& sinal, const std::string& corpo, const Formato& sp, char align_padrao)
{
    const size_t largura = sp.width.value_or(0);
    const size_t atual = utils::caracteres_utf8(sinal) + utils::caracteres_utf8(corpo);
    if (atual >= largura) return sinal + corpo;
    const size_t falta = largura - atual;
    auto repetir = [&](size_t n) {
        std::string r;
        for (size_t k = 0; k < n; ++k) r += sp.fill;
        return r;
    };
    switch (sp.align ? sp.align : align_padrao) {
    case '<': return sinal + corpo + repetir(falta);
    // An odd remainder puts the extra fill on the right: 3 missing gives 1 before and 2 after.
    case '^': return repetir(falta / 2) + sinal + corpo + repetir(falta - falta / 2);
    case '=': return sinal + repetir(falta) + corpo;
    default: return repetir(falta) + sinal + corpo;
    }
}

std::optional<std::string> formatar_texto(const std::string& v, const Formato& sp)
{
    if (sp.tipo != 0 && sp.tipo != 's') return std::nullopt;
    // Options that mean something only for numbers are refused for text rather than ignored.
    if (sp.sign || sp.alt || sp.grouping || sp.align == '=') return std::nullopt;
    std::string corpo = v;
    if (sp.precision) {
        size_t pontos = 0, i = 0;
        while (i < corpo.size()) {
            // Counts only bytes that start a UTF-8 character, so the cut never falls inside one:
            // "ação" with ".2" stops at byte 3 and leaves "aç".
            if ((static_cast<unsigned char>(corpo[i]) & 0xc0) != 0x80) {
                if (pontos == static_cast<size_t>(*sp.precision)) break;
                ++pontos;
            }
            ++i;
        }
        corpo.resize(i);
    }
    return preencher({}, corpo, sp, '<');
}

// A '-' in the format is the default behaviour, so it gives the same empty sign as no sign at all.
std::string sinal_de(bool negativo, char sign)
{
    if (negativo) return "-";
    if (sign == '+') return "+";
    if (sign == ' ') return " ";
    return {};
}

std::optional<std::string> formatar_inteiro(long long v, const Formato& sp)
{
    if (sp.precision) return std::nullopt;
    const bool neg = v < 0;
    // The negation is done in unsigned arithmetic because the lowest long long has no positive
    // counterpart: -9223372036854775808 gives the magnitude 9223372036854775808 with no signed
    // overflow.
    const unsigned long long mag = neg ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string corpo;
    char buf[80];
    switch (sp.tipo) {
    case 0:
    case 'd':
    case 'n':
        corpo = std::to_string(mag);
        if (sp.grouping) corpo = agrupar(corpo, sp.grouping);
        break;
    case 'x':
    case 'X':
    case 'o':
        std::snprintf(buf, sizeof buf, sp.tipo == 'x' ? "%llx" : sp.tipo == 'X' ? "%llX" : "%llo", mag);
        corpo = buf;
        if (sp.alt) corpo = std::string(sp.tipo == 'o' ? "0o" : sp.tipo == 'x' ? "0x" : "0X") + corpo;
        break;
    case 'b': {
        unsigned long long m = mag;
        // The body runs once even for 0, which must give "0" and not an empty text.
        do {
            corpo.insert(corpo.begin(), static_cast<char>('0' + (m & 1)));
            m >>= 1;
        } while (m);
        if (sp.alt) corpo = "0b" + corpo;
        break;
    }
    default: return std::nullopt;
    }
    return preencher(sinal_de(neg, sp.sign), corpo, sp, '>');
}

std::optional<std::string> formatar_real(double v, const Formato& sp, bool era_inteiro)
{
    if (sp.alt) return std::nullopt;
    // signbit rather than a comparison with 0, so that -0.0 keeps its minus; a NaN never shows
    // one.
    const bool neg = std::signbit(v) && !std::isnan(v);
    const double mag = std::fabs(v);
    std::string corpo;
    char tipo = sp.tipo;
    std::string sufixo;
    if (tipo == 0 && !sp.precision) {
        if (era_inteiro) {
            return formatar_inteiro(static_cast<long long>(v), sp);
        }
        corpo = json(mag).dump();  // shortest form that reads back the same value
    } else {
        // Never printf: it would write the user's decimal comma.
        namespace nt = veltramond::base::numero_texto;
        // A type without a precision gets 6. A precision without a type takes the general form
        // below.
        const int prec = sp.precision.value_or(6);
        if (tipo == '%') {
            corpo = nt::fixo(mag * 100.0, prec);
            sufixo = "%";
        } else if (tipo == 'f' || tipo == 'F') {
            corpo = nt::fixo(mag, prec);
        } else if (tipo == 'e' || tipo == 'E') {
            corpo = nt::com_precisao(mag, std::chars_format::scientific, prec);
        } else if (tipo == 'g' || tipo == 'G' || tipo == 'n' || tipo == 0) {
            corpo = nt::com_precisao(mag, std::chars_format::general, prec);
        } else {
            return std::nullopt;
        }
        if (tipo == 'F' || tipo == 'E' || tipo == 'G')
            for (auto& c : corpo) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Only the digits before the point or exponent are grouped: "1234567.5" becomes "1,234,567.5".
    if (sp.grouping) {
        const size_t fim_int = corpo.find_first_not_of("0123456789");
        const std::string inteira = corpo.substr(0, fim_int);
        corpo = agrupar(inteira, sp.grouping) + (fim_int == std::string::npos ? "" : corpo.substr(fim_int));
    }
    // The percent sign joins the body before padding, so it counts towards the width.
    return preencher(sinal_de(neg, sp.sign), corpo + sufixo, sp, '>');
}

// Picks the formatter by the JSON type. Null is written as the text "None", and lists and objects
// as their JSON text, so both follow the rules for text formats.
std::optional<std::string> formatar_valor(const json& v, std::string_view formato_txt)
{
    const auto sp = ler_formato(formato_txt);
    if (!sp) return std::nullopt;
    if (v.is_string()) return formatar_texto(v.get<std::string>(), *sp);
    if (v.is_boolean()) {
        // Without a format a boolean is a word; with one it is the number 1 or 0, so true with "d"
        // gives "1".
        if (formato_txt.empty()) return std::string(v.get<bool>() ? "True" : "False");
        return formatar_inteiro(v.get<bool>() ? 1 : 0, *sp);
    }
    if (v.is_number_integer()) {
        const long long n = v.is_number_unsigned() ? static_cast<long long>(v.get<unsigned long long>())
                                                   : v.get<long long>();
        const char tp = sp->tipo;
        // An integer with a real type goes through double, so 3 with ".2f" is accepted; the
        // integer formatter would refuse the precision.
        if (tp == 'f' || tp == 'F' || tp == 'e' || tp == 'E' || tp == 'g' || tp == 'G' || tp == '%')
            return formatar_real(static_cast<double>(n), *sp, false);
        return formatar_inteiro(n, *sp);
    }
    if (v.is_number_float()) {
        if (sp->tipo == 'd' || sp->tipo == 's' || sp->tipo == 'x' || sp->tipo == 'X' || sp->tipo == 'o' ||
            sp->tipo == 'b')
            return std::nullopt;
        return formatar_real(v.get<double>(), *sp, false);
    }
    if (v.is_null()) return formatar_texto("None", *sp);
    return formatar_texto(v.dump(), *sp);
}

}  // namespace

// Copies plain text and replaces each field in a single pass, so braces inside a value are never
// read as fields. With nome as "Ana", "{{{nome}}}" gives "{Ana}": a literal brace, the field, a
// literal brace. There is no partial result: one bad field drops the whole text.
std::optional<std::string> formatar(std::string_view modelo, const std::vector<Campo>& campos)
{
    try {
        std::string saida;
        size_t i = 0;
        while (i < modelo.size()) {
            const char c = modelo[i];
            if (c == '}') {
                if (i + 1 < modelo.size() && modelo[i + 1] == '}') {
                    saida.push_back('}');
                    i += 2;
                    continue;
                }
                // A closing brace outside a field must be doubled.
                return std::nullopt;
            }
            if (c != '{') {
                saida.push_back(c);
                ++i;
                continue;
            }
            if (i + 1 < modelo.size() && modelo[i + 1] == '{') {
                saida.push_back('{');
                i += 2;
                continue;
            }
            const size_t fecha = modelo.find('}', i + 1);
            if (fecha == std::string_view::npos) return std::nullopt;
            const std::string_view campo = modelo.substr(i + 1, fecha - i - 1);
            // The field ends at the first closing brace, so a field nested in a format cannot be
            // read and is refused.
            if (campo.find('{') != std::string_view::npos) return std::nullopt;
            const size_t dois_pontos = campo.find(':');
            const std::string_view nome = campo.substr(0, dois_pontos);
            const std::string_view formato = dois_pontos == std::string_view::npos ? std::string_view{}
                                                                                   : campo.substr(dois_pontos + 1);
            // Only plain names are accepted: no positional "{}", attribute, index or conversion.
            if (nome.empty() || nome.find_first_of(".[!") != std::string_view::npos) return std::nullopt;
            // Searched from the end, so the last of two fields with the same name is used.
            const auto it =
                std::find_if(campos.rbegin(), campos.rend(), [&](const Campo& k) { return k.nome == nome; });
            if (it == campos.rend()) return std::nullopt;
            auto texto = formatar_valor(it->valor, formato);
            if (!texto) return std::nullopt;
            saida += *texto;
            i = fecha + 1;
        }
        return saida;
    } catch (...) {
        return std::nullopt;
    }
}

bool idioma_valido(std::string_view codigo)
{
    return std::any_of(IDIOMAS.begin(), IDIOMAS.end(), [&](const auto& p) { return codigo == p.first; });
}

fs::path PASTA_IDIOMAS() { return base::PASTA_APP() / "dados" / "idiomas"; }

namespace {

// A table read by adiantar(), with the file it came from.
struct Adiantada {
    fs::path arquivo;
    std::shared_ptr<const Tabela> tabela;
};
std::optional<Adiantada> g_adiantada;  // guarded by g_mutex

// The language to load and its file: the stored one without argument, and
// Portuguese for a code not offered or a file that is missing.
std::pair<std::string, fs::path> escolher(const std::string& idioma)
{
    std::string codigo = idioma;
    if (codigo.empty()) {
        // Read directly: the language is needed before anything else runs.
        const auto cfg = config_store::ler_objeto_json(config_store::caminho_config());
        const auto it = cfg.find("idioma");
        // A missing setting, or one that is not a string, counts as Portuguese.
        codigo = (it != cfg.end() && it->is_string()) ? it->get<std::string>() : "pt";
    }
    // The code becomes part of a file name: only the offered languages pass.
    if (!idioma_valido(codigo)) codigo = "pt";
    // With the error code, a path that cannot be examined counts as missing instead of throwing.
    std::error_code ec;
    fs::path arquivo = PASTA_IDIOMAS() / (codigo + ".json");
    if (!fs::exists(arquivo, ec)) {
        arquivo = PASTA_IDIOMAS() / "pt.json";
        // The code changes along with the file, so idioma_atual() and Qt's translation match the
        // table really loaded: a missing "en.json" gives "pt" for all three.
        codigo = "pt";
    }
    return {codigo, arquivo};
}

}  // namespace

// Leaves the current language and Qt's translator untouched, which is what lets it run outside the
// interface thread. The file is read before the lock is taken, so lookups do not wait for the
// disk.
void adiantar()
{
    // An exception leaving the function of a std::thread would end the program. Nothing is lost by
    // dropping it: carregar() then reads the file itself.
    try {
        const fs::path arquivo = escolher({}).second;
        auto tabela = ler_tabela(arquivo);
        std::lock_guard<std::mutex> trava(g_mutex);
        g_adiantada = Adiantada{arquivo, std::move(tabela)};
    } catch (...) {
    }
}

void carregar(const std::string& idioma)
{
    auto [codigo, arquivo] = escolher(idioma);
    std::shared_ptr<const Tabela> tabela;
    {
        std::lock_guard<std::mutex> trava(g_mutex);
        // The paths are compared because the setting may have changed since the read ahead, or the
        // caller may have asked for another language.
        if (g_adiantada && g_adiantada->arquivo == arquivo) tabela = std::move(g_adiantada->tabela);
        // Dropped even when it did not match, so a later load cannot pick up an old reading of the
        // file.
        g_adiantada.reset();
    }
    if (!tabela) tabela = ler_tabela(arquivo);
    {
        // Language and table change under one lock, so no thread finds the new code while the old
        // table is still in place.
        std::lock_guard<std::mutex> trava(g_mutex);
        g_idioma = codigo;
        g_strings = std::move(tabela);
    }
    // Called with the mutex released: the events it sends can lead a widget to call t(), which
    // takes the same non-recursive mutex.
    _instalar_traducao_qt(codigo);
}

namespace {

// Qt's own texts (file choosers, standard buttons) in the program's language.
// Lives as long as the application; replaced on every language change.
QTranslator* g_tradutor_qt = nullptr;

}  // namespace

bool _instalar_traducao_qt(const std::string& codigo)
{
    QCoreApplication* app = QCoreApplication::instance();
    // Installing sends events to every widget: interface thread only.
    if (app == nullptr || QThread::currentThread() != app->thread()) return false;
    // The old translator goes before the new name is even chosen, so a change to English, or to a
    // translation that fails to load, leaves none installed.
    if (g_tradutor_qt != nullptr) {
        QCoreApplication::removeTranslator(g_tradutor_qt);
        delete g_tradutor_qt;
        g_tradutor_qt = nullptr;
    }
    const QString nome = codigo == "pt"   ? QStringLiteral("qtbase_pt_BR")
                         : codigo == "es" ? QStringLiteral("qtbase_es")
                                          : QString();
    if (nome.isEmpty()) return false;  // Qt's own texts are English already
    // Held by the unique_ptr until it loads; on failure it is deleted on return, and on success
    // release() leaves it to the application as parent and to the next language change.
    auto tradutor = std::make_unique<QTranslator>(app);
    // Qt's own installation is tried first, then the folder next to the program's data; the first
    // that loads is used.
    const QString pastas[] = {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                              QString::fromStdString(base::texto_caminho(base::PASTA_APP() / "translations"))};
    for (const QString& pasta : pastas) {
        if (tradutor->load(nome, pasta)) {
            QCoreApplication::installTranslator(tradutor.get());
            g_tradutor_qt = tradutor.release();
            return true;
        }
    }
    return false;
}

// An unknown code is not stored but still loads Portuguese; an empty one stores nothing and loads
// the stored language again.
void definir_idioma(const std::string& idioma)
{
    if (idioma_valido(idioma)) config_store::atualizar({{"idioma", idioma}});
    carregar(idioma);
}

std::string idioma_atual()
{
    std::lock_guard<std::mutex> trava(g_mutex);
    return g_idioma;
}

std::string t(std::string_view chave, const std::vector<Campo>& campos)
{
    // Held as a local reference, so a language change on another thread cannot free the table
    // during the search.
    auto tab = tabela_atual();
    // Empty before the first load, so a caller needs no set-up step before asking for a text.
    if (tab->empty()) {
        carregar();
        tab = tabela_atual();
    }
    const auto it = tab->find(std::string(chave));
    std::string texto = it == tab->end() ? std::string(chave) : it->second;
    // Without fields the text is returned untouched, so doubled braces stay doubled; they become
    // single only when the text is formatted.
    if (campos.empty()) return texto;
    auto formatado = formatar(texto, campos);
    // A text that cannot be filled is shown with its placeholders rather than failing the caller.
    return formatado ? *formatado : texto;
}

std::string t(std::string_view chave, std::initializer_list<Campo> campos)
{
    // The explicit vector selects the other overload; passing the list on as it is would call this
    // one again without end.
    return t(chave, std::vector<Campo>(campos));
}

QString tq(std::string_view chave, std::initializer_list<Campo> campos)
{
    return QString::fromStdString(t(chave, campos));
}

QString tq(std::string_view chave, const std::vector<Campo>& campos)
{
    return QString::fromStdString(t(chave, campos));
}

}  // namespace veltramond::base::i18n
