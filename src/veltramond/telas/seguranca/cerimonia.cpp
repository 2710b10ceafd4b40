/*
 * Turns key states, backend replies and failed tries into plain values that the card and its
 * dialogs can act on. Errors thrown during a lookup are caught here and come back as "no answer"
 * or an empty text, so callers branch on values. A dialog brackets each try of a secret with
 * comecar() and terminar() on a counter shared by the whole program. Key writes pass one after
 * another through g_escrita. A counter's mutex may be held while the clock's mutex is taken, so
 * the reverse order must not be introduced.
 */
#include "telas/seguranca/cerimonia.h"
#include "instituicao/chave_k1.h"

#include <algorithm>
#include <regex>

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include "base/i18n.h"
#include "instituicao/responsavel_cache.h"

namespace veltramond::telas::seguranca {
namespace {

std::mutex g_relogio_mutex;
std::function<long long()> g_relogio;

// Steady time does not jump when the system clock is changed, so a pause keeps its length; the
// value has meaning just as a difference. A test clock runs with g_relogio_mutex held and so must
// not replace itself from inside the call.
long long agora_ms()
{
    {
        std::lock_guard trava(g_relogio_mutex);
        if (g_relogio) return g_relogio();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One key write of the card at a time.
std::mutex g_escrita;

// A missing key, a null or a non-object gives "". Other values are written as JSON text, so the
// number 42 becomes "42", while a string comes back without quotes. The contains() check must come
// first, since operator[] on a const object needs the key to exist.
std::string texto_de(const nlohmann::json& obj, const char* chave)
{
    if (!obj.is_object() || !obj.contains(chave)) return {};
    const auto& v = obj[chave];
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return {};
    return v.dump();
}

}  // namespace

// An empty "instituicao" counts as absent: {"instituicao": "", "fingerprint": "ab"} gives "ab".
std::string grupo_do_vinculo(const nlohmann::ordered_json& vinculo)
{
    if (!vinculo.is_object()) return {};
    for (const char* chave : {"instituicao", "fingerprint"}) {
        const auto it = vinculo.find(chave);
        if (it == vinculo.end() || it->is_null()) continue;
        const std::string v = it->is_string() ? it->get<std::string>() : it->dump();
        if (!v.empty()) return v;
    }
    return {};
}

// The three flags closing each row are gerar_ativo, janela_ativa and vigiar, in that order. So
// "ok" leaves generating and the enrolment window on and needs no watcher.
PinturaK1 pintura_k1(const std::string& estado)
{
    if (estado == "ok") return {"cripto.status_ok", "OK", "cripto.btn_gerar_ok", true, true, false};
    // A machine that works alone belongs to no institution: there is no
    // institution key to create or to receive.
    if (estado == "sem_instituicao")
        return {"cripto.status_sem_instituicao", "INATIVO", "cripto.btn_gerar", false, false, false};
    if (estado == "precisa_codigo")
        return {"cripto.status_precisa_codigo", "ATENCAO", "cripto.btn_gerar_bloqueado", true, false, true};
    if (estado == "precisa_criar")
        return {"cripto.status_precisa_criar", "ATENCAO", "cripto.btn_gerar_criar", true, false, true};
    // The backend could not say whether the group has a key: nothing may be
    // created until it does, so generating stays off.
    if (estado == "sem_resposta")
        return {"cripto.status_sem_resposta", "ATENCAO", "cripto.btn_gerar", false, false, true};
    // A state not listed above also ends here: painted as an error, generating off, watcher on.
    return {"cripto.status_indisponivel", "ERRO", "cripto.btn_gerar", false, false, true};
}

Responsavel consultar_responsavel()
{
    namespace rc = instituicao::responsavel_cache;
    // The cache is asked first and the backend just when it holds no entry. A cached entry without
    // a true "confirmado_ausente" stands for a registered professor.
    try {
        const auto plano = rc::_plano_id_do_vinculo();
        if (!plano) return Responsavel::ausente;
        if (const auto entrada = rc::ler_cache(plano)) {
            const bool ausente = entrada->contains("confirmado_ausente") && (*entrada)["confirmado_ausente"] == true;
            return ausente ? Responsavel::ausente : Responsavel::presente;
        }
        const auto resposta = rc::buscar_supabase(*plano);
        // No reply and an empty reply differ: the first leaves the question open, the second
        // confirms the absence.
        if (!resposta) return Responsavel::sem_resposta;
        return resposta->empty() ? Responsavel::ausente : Responsavel::presente;
    } catch (...) {
        // An exception must not read as an absence, because that would skip the password gate.
        return Responsavel::sem_resposta;
    }
}

std::string _hora_local_janela(const std::optional<std::string>& iso)
{
    std::string s = iso.value_or("");
    std::string trocado;
    for (const char c : s) {
        if (c == 'Z')
            trocado += "+00:00";
        else
            trocado.push_back(c);
    }
    QDateTime dt = QDateTime::fromString(QString::fromStdString(trocado), Qt::ISODateWithMs);
    if (dt.isValid()) {
        static const std::regex com_fuso(R"([+-]\d\d:?\d\d$)");
        // A time without an offset is taken as UTC: the clock reading stays and just its zone is
        // set. "2024-05-01T18:30:00" on a machine at UTC-3 therefore shows 01/05 and 15:30.
        if (!std::regex_search(trocado, com_fuso)) dt.setTimeZone(QTimeZone::utc());
        const QDateTime local = dt.toLocalTime();
        return base::i18n::t("cripto.dia_e_hora", {{"dia", local.toString(QStringLiteral("dd/MM")).toStdString()},
                                                   {"hora", local.toString(QStringLiteral("HH:mm")).toStdString()}});
    }
    // First 16 code points, as the text was given.
    const QString q = QString::fromStdString(s);
    // left() counts UTF-16 units, so the cut may fall inside a surrogate pair; the orphaned half
    // is then dropped.
    QString inicio = q.left(16);
    if (inicio.size() > 0 && inicio.back().isHighSurrogate()) inicio.chop(1);
    return inicio.replace(QLatin1Char('T'), QLatin1Char(' ')).toStdString();
}

// ---- pause after failures ----------------------------------------------------

Tentativas::Vez Tentativas::comecar()
{
    std::lock_guard trava(mutex_);
    // Refused with a wait of 0, which tells the caller that another try is running and not that a
    // pause lasts. The test and the setting of em_curso_ share one lock, so two dialogs cannot
    // both take the turn.
    if (em_curso_) return {};
    if (const long long espera = espera_travada(); espera > 0) return {false, espera};
    em_curso_ = true;
    return {true, 0};
}

// Every taken try has to reach this call, also when the check failed or its dialog is gone;
// otherwise em_curso_ stays set and comecar() refuses from then on.
void Tentativas::terminar(bool certa)
{
    std::lock_guard trava(mutex_);
    em_curso_ = false;
    contar_travada(certa);
}

// Expects mutex_ to be held already, as does espera_travada(); locking again here would deadlock,
// since std::mutex is not recursive.
void Tentativas::contar_travada(bool certa)
{
    if (certa) {
        falhas_ = 0;
    } else {
        ++falhas_;
        ultima_ = agora_ms();
    }
}

long long Tentativas::espera_ms() const
{
    std::lock_guard trava(mutex_);
    return espera_travada();
}

long long Tentativas::espera_travada() const
{
    if (falhas_ < LIVRES) return 0;
    // With 3 failures the wait is 5000 ms, with 4 it is 10000, with 8 it is 160000, and with 9 the
    // doubled 320000 is cut to 300000. The loop stops doubling at the ceiling, so a large count
    // cannot overflow. The time since the last failure is then taken off.
    long long espera = BASE_MS;
    for (int i = LIVRES; i < falhas_ && espera < TETO_MS; ++i) espera *= 2;
    espera = std::min(espera, TETO_MS);
    const long long passou = agora_ms() - ultima_;
    return std::max(0LL, espera - passou);
}

// Counts an outcome without a turn: em_curso_ is left as it was.
void Tentativas::falhou()
{
    std::lock_guard trava(mutex_);
    contar_travada(false);
}

void Tentativas::acertou()
{
    std::lock_guard trava(mutex_);
    contar_travada(true);
}

int Tentativas::falhas() const
{
    std::lock_guard trava(mutex_);
    return falhas_;
}

void Tentativas::_definir_relogio_para_testes(std::function<long long()> agora)
{
    std::lock_guard trava(g_relogio_mutex);
    g_relogio = std::move(agora);
}

// Passwords and codes have separate counters, so mistakes in one do not delay the other.
Tentativas& tentativas_senha()
{
    static Tentativas t;
    return t;
}

Tentativas& tentativas_codigo()
{
    static Tentativas t;
    return t;
}

// 5000 gives 5, 5001 gives 6 and 0 stays 0.
long long segundos_de_espera(long long ms) { return (ms + 999) / 1000; }

// ---- waiting machines --------------------------------------------------------

std::string impressao_chave(std::string_view pub_b64)
{
    const auto pub = cripto::de_base64(pub_b64);
    if (!pub || pub->size() != 32) return {};
    // Eight bytes make 16 hex digits, split below into four groups of four.
    const std::string h = cripto::hex(cripto::sha256(*pub).substr(0, 8));
    std::string r;
    for (std::size_t i = 0; i < h.size(); ++i) {
        if (i && i % 4 == 0) r.push_back('-');
        r.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(h[i]))));
    }
    return r;
}

std::string impressao_desta_maquina()
{
    try {
        const auto par = instituicao::cripto::_par_matricula();
        if (!par) return {};
        return impressao_chave(cripto::base64(par->publica));
    } catch (...) {
        return {};
    }
}

std::optional<std::vector<Pendente>> listar_pendentes(const std::string& grupo)
{
    try {
        const auto lista = instituicao::cripto::listar_solicitacoes(grupo);
        // nullopt means the list is unknown; an accepted reply without a "pendentes" array means
        // that nobody waits and gives an empty list.
        if (!lista || !lista->is_object() || !lista->contains("ok") || (*lista)["ok"] != true) return std::nullopt;
        std::vector<Pendente> r;
        if (!lista->contains("pendentes") || !(*lista)["pendentes"].is_array()) return r;
        for (const auto& e : (*lista)["pendentes"]) {
            Pendente p;
            // Absent fields become "". An entry that is not an object thus has an empty pub, gets
            // no fingerprint text and is skipped below.
            p.machine_id = texto_de(e, "machine_id");
            p.hostname = texto_de(e, "hostname");
            p.fingerprint = texto_de(e, "fingerprint");
            p.pub = texto_de(e, "pub");
            p.impressao = impressao_chave(p.pub);
            // A key that cannot be sealed to is not offered.
            if (p.impressao.empty()) continue;
            r.push_back(std::move(p));
        }
        return r;
    } catch (...) {
        return std::nullopt;
    }
}

// ---- key writes ----------------------------------------------------------------

std::string comitar(const instituicao::cripto::RotacaoK1& rot)
{
    // The lock covers both the look at the local key and the commit, so a code entry through
    // aplicar_codigo() cannot slip in between them.
    std::lock_guard trava(g_escrita);
    // Another key may have reached this machine since the rotation was
    // prepared (a code entry, an envelope, a second rotation): writing this
    // one over it would lose it. The rotation's own key, written by an
    // earlier try, is no obstacle.
    if (const auto local = cripto::carregar_k1(); local && !rot.chave_igual(*local)) return "erro_local";
    return instituicao::cripto::comitar_k1(rot);
}

bool aplicar_codigo(const std::string& grupo, std::string_view rc, std::filesystem::path* anterior)
{
    // Same lock as comitar(): this call may wait until a running commit has ended.
    std::lock_guard trava(g_escrita);
    return instituicao::cripto::aplicar_codigo(grupo, rc, anterior);
}

}  // namespace veltramond::telas::seguranca
