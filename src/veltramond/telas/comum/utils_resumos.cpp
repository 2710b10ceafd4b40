/*
 * Turns JSON status and phase records into short translated texts. Counters are read through one
 * helper that counts an absent field as 0, and the line texts and the problem check compare the
 * same four counters. The phase column is put together from pieces padded to fixed widths in code
 * points, so the columns of different phases line up under each other. Nothing is kept between
 * calls.
 */
#include "telas/comum/utils_resumos.h"

#include <algorithm>

#include <QList>
#include <QString>

#include "base/json_entrada.h"
#include "dados/email_csv.h"
#include "dados/reforco.h"
#include "base/i18n.h"

using nlohmann::ordered_json;

namespace veltramond::telas::comum::utils {

namespace {

long long inteiro(const ordered_json& status, const char* chave)
{
    if (!status.is_object()) return 0;
    const auto it = status.find(chave);
    if (it == status.end()) return 0;
    // Counts of machines and studies: a fraction loses it, past 64 bits
    // they stay at the end of the range.
    namespace je = base::json_entrada;
    return je::inteiro(*it, {.fora = je::ForaDaFaixa::saturar, .fracao = je::Fracao::truncar}).value_or(0);
}

// Width in characters (code points), as the monospaced column counts them.
size_t largura(const std::string& s) { return static_cast<size_t>(QString::fromStdString(s).toUcs4().size()); }

// Pads on the right up to n code points; text already that wide comes back whole, not cut.
// Counting bytes instead would give an accented letter, two bytes in UTF-8, one blank too few.
std::string completar(std::string s, size_t n)
{
    const size_t l = largura(s);
    if (l < n) s.append(n - l, ' ');
    return s;
}

}  // namespace

std::vector<std::string> linhas_status_zk(const ordered_json& status)
{
    using base::i18n::t;
    std::vector<std::string> linhas;
    const long long mt = inteiro(status, "maquinas_total");
    const long long mk = inteiro(status, "maquinas_com_k1");
    if (mt != 0) {
        // Singular or plural follows the total, not the number missing: with 5 machines and 3
        // holding the key, the plural sentence gets n = 2 and total = 5. A total of 0 gives no
        // line at all.
        if (mk >= mt) {
            linhas.push_back(t(mt == 1 ? "zk.maquinas_ok_singular" : "zk.maquinas_ok", {{"total", mt}}));
        } else {
            // The names come from this list, while the count in the sentence comes from the two
            // counters. An absent list or one of another type leaves the names empty and the count
            // unaffected.
            ordered_json faltando = ordered_json::array();
            if (status.is_object() && status.contains("maquinas_faltando") && status["maquinas_faltando"].is_array())
                faltando = status["maquinas_faltando"];
            std::string nomes;
            for (size_t i = 0; i < faltando.size() && i < 3; ++i) {
                std::string nome;
                const auto& m = faltando[i];
                if (m.is_object() && m.contains("hostname") && m["hostname"].is_string())
                    nome = m["hostname"].get<std::string>();
                if (nome.empty()) nome = "?";
                if (i > 0) nomes += ", ";
                nomes += nome;
            }
            // Signed before subtracting, since a list shorter than 3 would wrap around as size_t.
            // Five entries show three names and n = 2; three entries give 0 and no suffix.
            const long long resto = static_cast<long long>(faltando.size()) - 3;
            if (resto > 0) nomes += " " + t("zk.mais_n", {{"n", resto}});
            linhas.push_back(t(mt == 1 ? "zk.maquinas_faltando_singular" : "zk.maquinas_faltando",
                               {{"n", mt - mk}, {"total", mt}, {"nomes", nomes}}));
        }
    }
    const long long pt = inteiro(status, "pesquisas_total");
    const long long pk = inteiro(status, "pesquisas_protegidas");
    if (pt != 0) {
        if (pk >= pt) {
            linhas.push_back(t(pt == 1 ? "zk.pesquisas_ok_singular" : "zk.pesquisas_ok", {{"total", pt}}));
        } else {
            linhas.push_back(t(pt == 1 ? "zk.pesquisas_faltando_singular" : "zk.pesquisas_faltando",
                               {{"n", pt - pk}, {"total", pt}}));
        }
    }
    return linhas;
}

bool zk_tem_problema(const ordered_json& status)
{
    // The same comparisons that choose the "faltando" lines above. A status that is not an object
    // reads as 0 on both sides, so it reports no problem.
    return inteiro(status, "maquinas_com_k1") < inteiro(status, "maquinas_total") ||
           inteiro(status, "pesquisas_protegidas") < inteiro(status, "pesquisas_total");
}

std::string coluna_reforco_condicionado(const ordered_json& fase)
{
    using base::i18n::t;
    const dados::reforco::RC rc = dados::reforco::rc_da_fase(fase);
    const std::string esp = t("experimentos.resumo_rc_espiral");
    const std::string bri = t("experimentos.resumo_rc_brilho");
    const std::string mais1 = "+1";
    // Room for the plural text with every sound chosen, so that a smaller count, or none, is
    // padded to the same width.
    const size_t larg_som =
        largura(t("experimentos.resumo_rc_som_plural", {{"k", static_cast<int>(dados::reforco::SONS.size())}}));

    const std::string partes[4] = {
        rc.espiral ? esp : std::string(largura(esp), ' '),
        rc.brilho ? bri : std::string(largura(bri), ' '),
        rc.mais1 ? mais1 : std::string(2, ' '),
        completar(rc.sons.empty() ? std::string()
                                  : t(rc.sons.size() == 1 ? "experimentos.resumo_rc_som_singular"
                                                          : "experimentos.resumo_rc_som_plural",
                                      {{"k", static_cast<int>(rc.sons.size())}}),
                  larg_som),
    };
    std::string corpo = partes[0] + " " + partes[1] + " " + partes[2] + " " + partes[3];
    // With every aspect off, a dash stands in place of the blanks. The body is then all ASCII
    // spaces, so its byte size equals its width: 26 blanks become a dash and 25 blanks.
    if (std::all_of(corpo.begin(), corpo.end(), [](char c) { return c == ' '; }))
        corpo = completar("\u2014", corpo.size());
    return t("experimentos.resumo_rc") + " " + corpo;
}

std::string _chave_erro_email(const std::string& err)
{
    // Whatever the classification throws ends as the generic key, so the caller has a message to
    // show in that case too.
    try {
        return dados::email_csv::chave_erro(err);
    } catch (...) {
        return "execucao.email_erro_generico";
    }
}

}  // namespace veltramond::telas::comum::utils
