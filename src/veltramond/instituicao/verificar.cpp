/*
 * Reads the local membership record and derives two identities for the machine from a pair of
 * hardware texts. A platform reader, or a collector set by tests, supplies the pair, and _hw
 * blanks filler values. obter_fingerprint hashes both parts, falling back to a cached hash, the
 * record's own field and finally host and login names, while hardware_derivavel uses the first
 * part alone. Both share one memo of the parts, guarded by g_fp_lock, so the hardware is read once
 * until a test helper clears it.
 */
#include "instituicao/verificar.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>

#include <QString>
#include <QSysInfo>
#include <QUuid>

#include "base/_base.h"
#include "cripto/cripto.h"
#include "base/json_entrada.h"

namespace fs = std::filesystem;

namespace veltramond::instituicao::verificar {
namespace {

// Recursive because obter_fingerprint holds it while the calculation calls _partes_hardware, which
// locks it again on the same thread; a plain mutex would deadlock there.
std::recursive_mutex g_fp_lock;
// A memo with a value means the reading was done, even if both texts came out empty: a failed
// reading is not tried again until the memo is reset.
std::optional<std::vector<std::string>> g_partes_memo;
std::optional<std::string> g_fp_memo;
std::function<std::vector<std::string>()> g_coletor;

std::string minusculo(std::string_view s)
{
    std::string r(s);
    std::transform(r.begin(), r.end(), r.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return r;
}

std::string aparado(std::string_view s)
{
    const auto ini = s.find_first_not_of(" \t\r\n\f\v");
    if (ini == std::string_view::npos) return {};
    const auto fim = s.find_last_not_of(" \t\r\n\f\v");
    return std::string(s.substr(ini, fim - ini + 1));
}

std::optional<std::string> ler_texto(const fs::path& p)
{
    try {
        std::ifstream f(p, std::ios::binary);
        if (!f) return std::nullopt;
        std::string s((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        if (f.bad()) return std::nullopt;
        return s;
    } catch (...) {
        return std::nullopt;
    }
}

// Missing file, broken JSON and a top level that is not an object all end as nullopt, so callers
// need one check. The parser reports bad text as a discarded value, tested before the type.
std::optional<nlohmann::ordered_json> ler_objeto_vinculo()
{
    const auto texto = ler_texto(VINCULO_PATH());
    if (!texto) return std::nullopt;
    auto valor = base::json_entrada::ler<nlohmann::ordered_json>(*texto);
    if (valor.is_discarded() || !valor.is_object()) return std::nullopt;
    return valor;
}

// Compared after trimming and lower-casing, so entries here must be lower case or they would never
// match.
const char* const INVALIDOS_HW[] = {
    "",   "00000000-0000-0000-0000-000000000000", "default string", "to be filled by o.e.m.", "not applicable", "none",
    "n/a"};

const char* const UUID_PLACEHOLDER[] = {"ffffffff-ffff-ffff-ffff-ffffffffffff", "03000200-0400-0500-0006-000700080009",
                                        "12345678-1234-5678-1234-567812345678", "00000000-0000-0000-0000-000000000000"};

std::string login_atual()
{
    // The first variable that is set and not empty wins; one set to an empty text is passed over.
    for (const char* nome : {"LOGNAME", "USER", "LNAME", "USERNAME"}) {
        const char* v = std::getenv(nome);
        if (v && *v) return v;
    }
    return {};
}

}  // namespace

// ------------------------------------------------------------ membership

fs::path VINCULO_PATH() { return base::PASTA_LOCAL() / "vinculo.json"; }

std::optional<nlohmann::ordered_json> ler_campo_vinculo(const std::string& chave)
{
    const auto obj = ler_objeto_vinculo();
    // The key is checked first because operator[] on a const object must not be given a missing
    // key. A key stored as null still counts as present and comes back as a JSON null.
    if (!obj || !obj->contains(chave)) return std::nullopt;
    return (*obj)[chave];
}

nlohmann::ordered_json ler_vinculo()
{
    auto obj = ler_objeto_vinculo();
    return obj ? *obj : nlohmann::ordered_json::object();
}

std::string campo_texto_vinculo(const std::string& chave)
{
    const auto v = ler_campo_vinculo(chave);
    return v && v->is_string() ? v->get<std::string>() : std::string();
}

// ------------------------------------------------------------ fingerprint

std::string _hw(std::string_view v)
{
    std::string limpo = aparado(v);
    const std::string baixo = minusculo(limpo);
    // Only the comparison ignores case: " Default string\n" becomes empty, while " AbC1\n" comes
    // back as "AbC1".
    for (const char* invalido : INVALIDOS_HW)
        if (baixo == invalido) return {};
    return limpo;
}

std::string _forma_texto(const std::vector<std::string>& partes)
{
    std::string junto;
    for (std::size_t i = 0; i < partes.size(); ++i) {
        // The separator stays even beside an empty part, so {"a", ""} hashes "a:" and {"", "a"}
        // hashes ":a". Changing the order or the separator changes the fingerprint of every
        // machine.
        if (i) junto.push_back(':');
        junto += partes[i];
    }
    return veltramond::cripto::sha256_hex(junto);
}

std::vector<std::string> _ler_partes_linux(const fs::path& pasta_dmi, const fs::path& machine_id)
{
    std::string uuid = _hw(ler_texto(pasta_dmi / "product_uuid").value_or(""));
    const std::string serial = _hw(ler_texto(pasta_dmi / "board_serial").value_or(""));
    // The fallback runs after _hw, so a product UUID that is readable but only filler is replaced
    // too. The serial has no substitute and may stay empty.
    if (uuid.empty()) uuid = _hw(ler_texto(machine_id).value_or(""));
    return {uuid, serial};
}

std::vector<std::string> _partes_da_saida(std::string_view saida)
{
    std::vector<std::string> linhas;
    std::size_t pos = 0;
    while (pos <= saida.size()) {
        // Either character ends a line, so "A\r\nB" is cut into "A", "" and "B"; the empty piece
        // is dropped below.
        auto fim = saida.find_first_of("\r\n", pos);
        if (fim == std::string_view::npos) fim = saida.size();
        const std::string linha = aparado(saida.substr(pos, fim - pos));
        if (!linha.empty()) linhas.push_back(linha);
        pos = fim + 1;
    }
    return {linhas.size() > 0 ? _hw(linhas[0]) : std::string(), linhas.size() > 1 ? _hw(linhas[1]) : std::string()};
}

std::vector<std::string> _coletar_partes_hardware()
{
    try {
        if (g_coletor) {
            auto partes = g_coletor();
            // The collector may return any number of texts: missing ones are added as empty and
            // extra ones dropped, so both indexes below exist.
            partes.resize(2);
            return {_hw(partes[0]), _hw(partes[1])};
        }
        return _ler_partes_plataforma();
    } catch (...) {
        return {"", ""};
    }
}

std::vector<std::string> _partes_hardware()
{
    std::lock_guard trava(g_fp_lock);
    if (!g_partes_memo) g_partes_memo = _coletar_partes_hardware();
    return *g_partes_memo;
}

std::string _fingerprint_calculado()
{
    const auto partes = _partes_hardware();
    // One usable part is enough. The hash is then saved for later runs in which neither part can
    // be read; a failed write is ignored, as the value is already known.
    if (std::any_of(partes.begin(), partes.end(), [](const std::string& p) { return !p.empty(); })) {
        const std::string fp = _forma_texto(partes);
        try {
            std::error_code ec;
            fs::create_directories(base::PASTA_LOCAL(), ec);
            std::ofstream f(base::PASTA_LOCAL() / "fp_cache.dat", std::ios::binary | std::ios::trunc);
            f << fp;
        } catch (...) {
        }
        return fp;
    }
    if (const auto cache = ler_texto(base::PASTA_LOCAL() / "fp_cache.dat")) {
        const std::string v = aparado(*cache);
        // A SHA-256 in hex has 64 characters, so a cut or empty cache file fails this test and the
        // membership record is tried next.
        if (v.size() == 64) return v;
    }
    try {
        const auto v = ler_campo_vinculo("fingerprint");
        if (v && v->is_string() && v->get<std::string>().size() == 64) return v->get<std::string>();
    } catch (...) {
    }
    // Last resort, not written to the cache: a later run that can read the hardware, or finds a
    // stored hash, uses that instead.
    return _forma_texto({QSysInfo::machineHostName().toStdString(), login_atual()});
}

std::string obter_fingerprint()
{
    std::lock_guard trava(g_fp_lock);
    if (!g_fp_memo) g_fp_memo = _fingerprint_calculado();
    return *g_fp_memo;
}

// ------------------------------------------------------ hardware identity

bool _unico(std::string_view v)
{
    if (v.empty()) return false;
    const std::string baixo = minusculo(aparado(v));
    for (const char* p : UUID_PLACEHOLDER)
        if (baixo == p) return false;
    return true;
}

std::string _canonico(std::string_view v)
{
    const std::string limpo = aparado(v);
    std::string miolo = minusculo(limpo);
    // The prefix is 9 characters long and is removed before the braces, so "urn:uuid:{...}" loses
    // both.
    if (miolo.rfind("urn:uuid:", 0) == 0) miolo = miolo.substr(9);
    if (miolo.size() >= 2 && miolo.front() == '{' && miolo.back() == '}') miolo = miolo.substr(1, miolo.size() - 2);
    std::string digitos;
    bool hex_ok = true;
    for (const char c : miolo) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            digitos.push_back(c);
        } else if (c != '-') {
            hex_ok = false;
        }
    }
    // Dashes are ignored wherever they stand, so 32 bare hex digits and the dashed form give the
    // same 8-4-4-4-12 lower-case text. Anything else is returned trimmed and in upper case,
    // through QString so that letters outside ASCII are converted too.
    if (hex_ok && digitos.size() == 32)
        return digitos.substr(0, 8) + "-" + digitos.substr(8, 4) + "-" + digitos.substr(12, 4) + "-" +
               digitos.substr(16, 4) + "-" + digitos.substr(20);
    return QString::fromUtf8(limpo.data(), static_cast<qsizetype>(limpo.size())).toUpper().toStdString();
}

std::string hardware_derivavel()
{
    const auto partes = _partes_hardware();
    const std::string parte1 = partes.empty() ? std::string() : partes[0];
    // An empty result means that the machine has no identity of its own to offer: the first part
    // was unusable or a placeholder shared by many machines.
    return _unico(parte1) ? _canonico(parte1) : std::string();
}

// ------------------------------------------------------------------ tests

void _definir_coletor_para_testes(std::function<std::vector<std::string>()> coletor)
{
    std::lock_guard trava(g_fp_lock);
    g_coletor = std::move(coletor);
    // Both memos go together: the fingerprint is built from the parts, and keeping either would
    // hide the new collector.
    g_partes_memo.reset();
    g_fp_memo.reset();
}

void _reiniciar_para_testes()
{
    std::lock_guard trava(g_fp_lock);
    g_partes_memo.reset();
    g_fp_memo.reset();
}

}  // namespace veltramond::instituicao::verificar
