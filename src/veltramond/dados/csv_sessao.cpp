/*
 * Builds a session's CSV in memory and puts it on disk under a name that is still free. compor_csv
 * turns the session data into one string, passing each cell through celula, and the name and end
 * time come from the same QDateTime. salvar_csv lets a failure reach its caller.
 * salvar_csv_ou_recuperar tries the results folder, then the recovery folder, and if both refuse
 * hands the bytes back in CsvSalvo, for salvar_retido to write to a chosen folder. Log lines name
 * a file through no_log, without the participant.
 */
#include "dados/csv_sessao.h"

#include <exception>
#include <filesystem>
#include <regex>
#include <stdexcept>
#include <string_view>

#include <QString>

#include "base/_base.h"
#include "base/celula_planilha.h"
#include "base/io_atomico.h"
#include "base/log_arquivo.h"
#include "base/pastas_escritas.h"
#include "base/utf8.h"
#include "base/numero_texto.h"
#include "dados/registro.h"
#include "dados/csv_recuperacao.h"

namespace veltramond::dados::csv_sessao {

namespace {

const std::string TRACO = "\u2014";

using base::qs;
std::string us(const QString& s) { return s.toStdString(); }

// Tells whether a value counts as not filled in: null, false, 0, 0.0, "", [] and {} do, while the
// text "0" does not.
bool falso(const Json& v)
{
    if (v.is_null()) return true;
    if (v.is_boolean()) return !v.get<bool>();
    if (v.is_number_integer()) return v.get<long long>() == 0;
    if (v.is_number_unsigned()) return v.get<unsigned long long>() == 0;
    if (v.is_number_float()) return v.get<double>() == 0.0;
    if (v.is_string()) return v.get_ref<const std::string&>().empty();
    return v.empty();
}

// The pointer leads into r and must not outlive it. Null means that r is no object or lacks the
// key; a key holding null gives a valid pointer, and callers treat the two cases differently.
const Json* campo(const Json& r, const char* k)
{
    if (!r.is_object()) return nullptr;
    auto it = r.find(k);
    return it == r.end() ? nullptr : &*it;
}

// A stored value, "—" when the key is absent.
std::string ou_traco(const Json& r, const char* k)
{
    const Json* v = campo(r, k);
    return v ? texto_celula(*v) : TRACO;
}

// A parameter inside the schedule's text: absent or null stands as "—".
std::string param(const Json& p, const char* k)
{
    const Json* v = campo(p, k);
    return (v && !v->is_null()) ? texto_celula(*v) : TRACO;
}

std::string aparar(const std::string& s) { return us(qs(s).trimmed()); }

}  // namespace

namespace {

// Every cell passes the spreadsheet rule here, so no typed text (title,
// participant, figure names, parameters, texts, answers) goes out raw; the
// program's own cells never start with a sign other than a plain number's.
void celula(std::string& out, std::string_view bruta)
{
    // The protected text, not the raw one, is checked for quoting, so whatever the rule adds is
    // covered too. A cell with a comma, quote or line break is wrapped and its quotes doubled:
    // a"b,c becomes "a""b,c".
    const std::string c = base::celula_planilha::protegida(std::string(bruta));
    if (c.find_first_of(",\"\r\n") == std::string::npos) {
        out += c;
        return;
    }
    out += '"';
    for (char ch : c) {
        if (ch == '"') out += '"';
        out += ch;
    }
    out += '"';
}

void linha(std::string& out, const std::vector<std::string>& cells)
{
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i) out += ',';
        celula(out, cells[i]);
    }
    out += "\r\n";
}

void linha_json(std::string& out, const Linha& l)
{
    for (std::size_t i = 0; i < l.size(); ++i) {
        if (i) out += ',';
        celula(out, texto_celula(l[i]));
    }
    out += "\r\n";
}

void vazias(std::string& out, int n)
{
    for (int i = 0; i < n; ++i) out += "\r\n";
}

const std::vector<Linha>& ou_vazio(const std::vector<Linha>* v)
{
    static const std::vector<Linha> nada;
    return v ? *v : nada;
}

std::string de_tabela(const std::map<std::string, std::string, std::less<>>& t, const std::string& modo)
{
    // An unknown mode falls back to the "acumulada" entry; a table without that one gives an empty
    // cell.
    auto it = t.find(modo);
    if (it == t.end()) it = t.find("acumulada");
    return it == t.end() ? std::string() : it->second;
}

std::string numero_maquina(const Json& vinculo)
{
    const Json* n = campo(vinculo, "numero_maquina");
    if (!n || falso(*n)) return "1";
    return texto_celula(*n);
}

}  // namespace

// Null gives an empty cell, unlike an absent key, which ou_traco shows as a dash. Arrays and
// objects come out as compact JSON; the replace handler substitutes broken UTF-8 in them, where
// the default would throw and lose the whole CSV.
std::string texto_celula(const Json& v)
{
    switch (v.type()) {
    case Json::value_t::null: return {};
    case Json::value_t::string: return v.get<std::string>();
    case Json::value_t::boolean: return v.get<bool>() ? "True" : "False";
    case Json::value_t::number_integer: return std::to_string(v.get<long long>());
    case Json::value_t::number_unsigned: return std::to_string(v.get<unsigned long long>());
    case Json::value_t::number_float: return base::numero_texto::real(v.get<double>());
    default: return v.dump(-1, ' ', false, Json::error_handler_t::replace);
    }
}

// A valid time gives 15 characters, such as 20240305_140709; nome_pertence and no_log depend on
// this form.
std::string carimbo(const QDateTime& t) { return us(t.toString(QStringLiteral("yyyyMMdd_HHmmss"))); }

std::string nome_seguro(const std::string& texto)
{
    std::string s = texto;
    // Works byte by byte. The cast keeps the UTF-8 bytes of accented letters, negative in a signed
    // char, from passing for control characters: "Sessão 1:2" becomes "Sessão_1_2".
    for (char& c : s)
        if (std::string_view("\\/:\"*?<>| ").find(c) != std::string_view::npos || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return s;
}

// A filled nome_exibido wins over nome. padrao serves only when the key nome is absent; an empty
// or null nome gives an empty title.
std::string nome_do_experimento(const Json& exp, const std::string& padrao)
{
    const Json* ne = campo(exp, "nome_exibido");
    if (ne && !falso(*ne)) return texto_celula(*ne);
    const Json* n = campo(exp, "nome");
    return n ? texto_celula(*n) : padrao;
}

std::string nome_arquivo_sessao(const std::optional<std::string>& nome_part, const std::string& ts)
{
    return nome_seguro(nome_part.value_or(std::string())) + "_" + ts + ".csv";
}

std::string nome_arquivo_pre_teste(const Json& exp, const std::string& ts)
{
    return "pre_teste_" + nome_seguro(nome_do_experimento(exp, "exp")) + "_" + ts + ".csv";
}

std::string nome_arquivo(const DadosSessaoCsv& d, const std::string& ts)
{
    return d.pre_teste ? nome_arquivo_pre_teste(d.exp, ts) : nome_arquivo_sessao(d.nome_part, ts);
}

std::string slug_experimento(const Json& exp)
{
    const QString base = qs(nome_do_experimento(exp, "exp"));
    // 30 characters, not UTF-16 units
    QList<uint> cps = base.toUcs4();
    if (cps.size() > 30) cps.resize(30);
    const QString cortado = QString::fromUcs4(reinterpret_cast<const char32_t*>(cps.constData()), cps.size());
    // KD splits ã into a and a combining mark, so the loop drops the mark and keeps the letter:
    // "Sessão 1" becomes "Sessao_1". A name without ASCII letters or signs can end as an empty
    // slug.
    const QString dec = cortado.normalized(QString::NormalizationForm_KD);
    std::string s;
    for (const QChar ch : dec) {
        const char16_t u = ch.unicode();
        if (u >= 0x80) continue;  // also drops both halves of a surrogate pair
        const char c = static_cast<char>(u);
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-';
        s += ok ? c : '_';
    }
    return s;
}

std::string nome_remoto(const Json& exp, const std::string& ts) { return slug_experimento(exp) + "_" + ts + ".csv"; }

bool nome_pertence(const std::string& nome, const std::string& slug)
{
    static const std::regex cauda(R"(_\d{8}_\d{6}\.csv)");
    // The tail from nome_remoto has 20 characters: underscore, 8 digits, underscore, 6 digits and
    // .csv (1+8+1+6+4). The exact length keeps slug "A" from claiming "A_B_20240305_140709.csv",
    // which has 23 characters and not 21.
    if (nome.size() != slug.size() + 20 || nome.compare(0, slug.size(), slug) != 0) return false;
    return std::regex_match(nome.substr(slug.size()), cauda);
}

// Writes the parameter in the form its schedule calls for: fi_segundos 30 under FI gives 30s, and
// 5 and 10 under DRH give 5resp/10s. A missing parameter keeps the unit around the dash, as in
// media=—s; an unknown schedule gives the dash alone.
std::string _param_esquema(const Json& fase)
{
    const Json* pj = campo(fase, "params");
    const Json p = (pj && pj->is_object()) ? *pj : Json::object();
    const Json* ej = campo(fase, "esquema");
    const std::string e = ej ? texto_celula(*ej) : std::string();
    if (e == "FR") return param(p, "fr_valor");
    if (e == "VR") return "media=" + param(p, "vr_media");
    if (e == "FI") return param(p, "fi_segundos") + "s";
    if (e == "VI") return "media=" + param(p, "vi_media") + "s";
    if (e == "FT") return param(p, "ft_segundos") + "s";
    if (e == "VT") return "media=" + param(p, "vt_media") + "s";
    if (e == "DRL") return param(p, "drl_segundos") + "s";
    if (e == "DRH") return param(p, "drh_respostas") + "resp/" + param(p, "drh_janela") + "s";
    if (e == "EXT") {
        // Checked before the unit is added, so a missing or blank time gives the bare dash without
        // min.
        const Json* v = campo(p, "ext_inatividade");
        if (!v || v->is_null()) return TRACO;
        const std::string t = aparar(texto_celula(*v));
        return t.empty() ? TRACO : t + "min";
    }
    if (e == "LAG") return "LAG " + param(p, "lag_n");
    return TRACO;
}

// The blocks come in a fixed order, and those up to the texts keep their headings even when their
// row list is null or empty. The per-minute and sound blocks follow when switched on.
std::string compor_csv(const DadosSessaoCsv& d, const QDateTime& fim)
{
    const auto rc_de = d.rc_da_fase ? d.rc_da_fase : [](const Json& f) { return dados::reforco::rc_da_fase(f); };
    // A missing or malformed fases becomes an empty array, so the session's rows are still
    // written.
    const Json fases = (d.exp.is_object() && d.exp.contains("fases") && d.exp["fases"].is_array()) ? d.exp["fases"]
                                                                                                   : Json::array();
    // The UTF-8 byte order mark lets spreadsheet programs recognise the encoding. It has to open
    // the file, so nothing may go into out before it.
    std::string out = "\xEF\xBB\xBF";
    out.reserve(64 * 1024 + 400 * ou_vazio(d.linhas_p1).size());

    linha(out, {"Titulo", nome_do_experimento(d.exp, "")});
    linha(out, {"Participante", d.nome_part.value_or(std::string())});
    linha(out, {"Maquina", "M\u00e1q. " + numero_maquina(d.vinculo) + " " + TRACO + " " + d.hostname});
    linha(out, {"Data", us(d.inicio.toString(QStringLiteral("dd/MM/yyyy")))});
    linha(out, {"Hora_inicio", us(d.inicio.toString(QStringLiteral("HH:mm:ss")))});
    linha(out, {"Hora_fim", us(fim.toString(QStringLiteral("HH:mm:ss")))});
    linha(out, {"Versao_Veltramond", d.versao});
    linha(out, {"Perfil_cor", d.perfil_cor});
    linha(out, {"Tipo_de_registro", d.freq_tipo});
    linha(out, {"Registro_por_minuto", _sim_nao(d.reg_por_min)});
    linha(out, {"Atribuicao_de_respostas", "fase_de_emissao"});

    linha(out, {"", "Fase", "Esquema", "Parametro_esquema", "Quantidade_Figuras", "Tempo_exibicao_s", "Tela_vazia_s",
                "Reforcos_p_encerrar", "Tempo_p_encerrar", "Figura_alvo", "Reforco_condicionado_espiral",
                "Reforco_condicionado_brilho", "Reforco_condicionado_mais1", "Reforco_condicionado_sons"});
    for (std::size_t i = 0; i < fases.size(); ++i) {
        const Json& f = fases[i];
        const Json* ej = campo(f, "esquema");
        const std::string esquema = ej ? texto_celula(*ej) : std::string();
        const Json* cr = campo(f, "criterio_reforcos");
        const Json* ct = campo(f, "criterio_tempo_min");
        const Json* alvo = campo(f, "figura_alvo");
        const auto rc = rc_de(f);
        std::string sons;
        for (std::size_t k = 0; k < rc.sons.size(); ++k) sons += (k ? " " : "") + std::to_string(rc.sons[k]);
        // The label stands on the first phase alone. ou_traco keeps a 0 as 0, but in the two end
        // criteria and the target figure a 0 or empty value becomes a dash. LAG shows a dash even
        // if figura_alvo is filled in.
        linha(out, {i == 0 ? "Configuracao" : "", std::to_string(i + 1), esquema, _param_esquema(f),
                    ou_traco(f, "num_figuras"), ou_traco(f, "n_segundos"), ou_traco(f, "x_segundos"),
                    (cr && !falso(*cr)) ? texto_celula(*cr) : TRACO, (ct && !falso(*ct)) ? texto_celula(*ct) : TRACO,
                    esquema == "LAG" ? TRACO : ((alvo && !falso(*alvo)) ? texto_celula(*alvo) : TRACO),
                    _sim_nao(rc.espiral), _sim_nao(rc.brilho), _sim_nao(rc.mais1), sons});
    }
    vazias(out, 1);

    std::vector<std::string> cab_cliques;
    // There are nine click columns whatever the number of figures, so the columns after them do
    // not shift. With 2 figures named, the rest are Cliques_fig3 to Cliques_fig9.
    for (std::size_t i = 0; i < 9; ++i)
        cab_cliques.push_back(i < d.cliques_fig.size() ? "Cliques_" + d.cliques_fig[i].first
                                                       : "Cliques_fig" + std::to_string(i + 1));

    linha(out, {de_tabela(dados::registro::TITULO_SEGUNDO, d.freq_tipo)});
    std::vector<std::string> cab1{"Tempo_em_segundos", "Fase"};
    cab1.insert(cab1.end(), cab_cliques.begin(), cab_cliques.end());
    for (const char* c :
         {"Pontos", "Progresso", "Reforco_condicionado", "Quantidade_Figuras", "Figura_alvo", "LAG_apresentado",
          "LAG_apresentado_acumulado", "U_imprevisibilidade", "Cliques_vazia_exibicao", "Modo_posicao_grade"})
        cab1.emplace_back(c);
    for (int i = 1; i <= 9; ++i) cab1.push_back("Grade_pos" + std::to_string(i));
    linha(out, cab1);
    // Rows are written as they come, so each must already follow cab1: 2 + 9 + 10 + 9 = 30 cells.
    for (const Linha& l : ou_vazio(d.linhas_p1)) linha_json(out, l);

    vazias(out, 5);
    linha(out, {"Respostas durante tela vazia"});
    linha(out, {"Fase", "Total_acumulado_de_vezes_que_a_tela_vazia_foi_exibida",
                de_tabela(dados::registro::CAB_CLIQUES_TELA_VAZIA, d.freq_tipo)});
    for (const Linha& l : ou_vazio(d.linhas_p2)) linha_json(out, l);

    vazias(out, 5);
    linha(out, {"Textos e respostas ao fim da fase"});
    linha(out, {"Fase", "Texto_exibido", "Resposta"});
    for (const Linha& l : ou_vazio(d.linhas_p3)) linha_json(out, l);

    // Without the flag the block is left out, headings included. It reuses cab_cliques, so its
    // click columns carry the same names as in the first table.
    if (d.reg_por_min) {
        vazias(out, 5);
        linha(out, {de_tabela(dados::registro::TITULO_MINUTO, d.freq_tipo)});
        std::vector<std::string> cab4{"Minuto_na_fase", "Fase", "Duracao_bloco_s", "Tempo_em_segundos_fim"};
        cab4.insert(cab4.end(), cab_cliques.begin(), cab_cliques.end());
        linha(out, cab4);
        for (const Linha& l : ou_vazio(d.linhas_pmin)) linha_json(out, l);
    }
    if (d.com_som) {
        vazias(out, 5);
        linha(out, {std::string(dados::reforco::TITULO_SONS)});
        linha(out, {"Apresentacao", "Fase", "Tempo_em_segundos", "Segundos_desde_o_inicio", "Origem", "Som", "Volume"});
        for (const Linha& l : ou_vazio(d.linhas_som)) linha_json(out, l);
    }
    return out;
}

namespace {

// "<name>.csv" in `pasta`, or "<name>_1.csv", "_2", ... when taken.
std::filesystem::path nome_livre(const std::filesystem::path& pasta, const std::string& nome)
{
    namespace fs = std::filesystem;
    // Cuts 4 characters without looking, so nome must end in .csv, as the names from nome_arquivo
    // do.
    const std::string tronco = nome.substr(0, nome.size() - 4);  // without ".csv"
    fs::path alvo = pasta / base::caminho_utf8(nome);
    // A name taken in the same second gets a counter; the time stays the clock's.
    for (int n = 1;; ++n) {
        std::error_code ec;
        // An error while looking does not count as free, since a file could stand under that name.
        if (!fs::exists(alvo, ec) && !ec) return alvo;
        // The names tried run from the plain one to _9999; the limit ends the loop when none can
        // be confirmed free.
        if (n > 9999) throw std::runtime_error("nenhum nome livre para " + nome);
        alvo = pasta / base::caminho_utf8(tronco + "_" + std::to_string(n) + ".csv");
    }
}

}  // namespace

// The name and Hora_fim both come from agora, so they agree. Throws when no name is free or the
// write fails. The ts returned has no counter, even when the file's name got one.
CsvSalvo salvar_csv(const DadosSessaoCsv& d, const std::filesystem::path& pasta, const QDateTime& agora)
{
    const std::string ts = carimbo(agora);
    const std::filesystem::path alvo = nome_livre(pasta, nome_arquivo(d, ts));
    const std::string bytes = compor_csv(d, agora);
    base::pastas_escritas::lembrar(pasta);
    base::io_atomico::escrever_atomico(alvo, bytes);
    return {base::texto_caminho(alvo), ts};
}

namespace {

// How the log names a session's file: its time stamp and counter, never
// the participant's name that starts the file's name.
std::string no_log(const std::filesystem::path& arquivo, const std::string& ts)
{
    const std::string nome = base::texto_caminho(arquivo.filename());
    // Searched from the end, because the participant's part could itself contain the stamp:
    // X_20240305_140709_1.csv gives "sessao 20240305_140709_1.csv".
    const auto p = nome.rfind(ts);
    return "sessao " + (p == std::string::npos ? ts : nome.substr(p));
}

// The reason of a refusal, for the log: the system's words and the folder,
// not the file (its name is the participant's).
std::string causa_no_log(const std::exception& e, const std::filesystem::path& pasta)
{
    std::string c;
    // The what() text of a filesystem_error can carry the path, and with it the participant's
    // name, so the code's message is used instead.
    if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e))
        c = fe->code().message();
    else
        c = "erro";
    return c + "; pasta " + base::texto_caminho(pasta);
}

std::error_code codigo_de(const std::exception& e)
{
    // Callers of gravar_em take an empty code for success, so an exception without a code, such as
    // the runtime_error from nome_livre, must become a real error. csv_recuperacao::motivo turns
    // that one into motivo_outro.
    if (const auto* fe = dynamic_cast<const std::filesystem::filesystem_error*>(&e)) return fe->code();
    return std::make_error_code(std::errc::io_error);
}

// Writes `bytes` under `nome` (counter rule) into `pasta`: the path, or the
// refusal's code. The atomic write leaves nothing behind when it fails.
std::pair<std::filesystem::path, std::error_code> gravar_em(const std::filesystem::path& pasta, const std::string& nome,
                                                            const std::string& bytes, const std::string& ts,
                                                            const char* qual)
{
    // Exceptions become a code here so that the caller can go on to another folder. nome_livre is
    // inside the try because the search for a name can already fail.
    try {
        const std::filesystem::path alvo = nome_livre(pasta, nome);
        base::pastas_escritas::lembrar(pasta);
        base::io_atomico::escrever_atomico(alvo, bytes);
        return {alvo, {}};
    } catch (const std::exception& e) {
        base::_log_arquivo("ERRO", std::string("[CSV] ") + qual + " recusou o arquivo da " + no_log(nome, ts) + " (" +
                                       causa_no_log(e, pasta) + ")");
        return {{}, codigo_de(e)};
    }
}

}  // namespace

CsvSalvo salvar_csv_ou_recuperar(const DadosSessaoCsv& d, const std::filesystem::path& pasta, const QDateTime& agora)
{
    const std::string ts = carimbo(agora);
    const std::string nome = nome_arquivo(d, ts);
    // Composed once: both attempts write the same bytes, so the recovered file has the content
    // meant for the results folder.
    std::string bytes = compor_csv(d, agora);
    const auto [alvo, erro] = gravar_em(pasta, nome, bytes, ts, "pasta de resultados");
    if (!erro) return {base::texto_caminho(alvo), ts};
    CsvSalvo r{{}, ts};
    // Stays set when recovery works, so the caller can still tell the staff why the file is not in
    // the folder asked for.
    r.motivo = csv_recuperacao::motivo(erro);
    r.pasta_recusada = base::texto_caminho(pasta);
    const std::filesystem::path rec = csv_recuperacao::pasta();
    const auto [alvo_rec, erro_rec] = gravar_em(rec, nome, bytes, ts, "pasta de recuperacao");
    if (!erro_rec) {
        base::_log_arquivo("AVISO", "[CSV] " + no_log(alvo_rec, ts) + " guardada na pasta de recuperacao");
        r.caminho = base::texto_caminho(alvo_rec);
        r.em_recuperacao = true;
        return r;
    }
    // Neither folder took it: the bytes stay with the caller, who must not
    // let them go before they are somewhere else.
    base::_log_arquivo("ERRO", "[CSV] " + no_log(nome, ts) + " sem lugar em disco; mantida na memoria");
    // caminho stays empty in this case; nome, bytes and ts are what salvar_retido needs for
    // another try.
    r.retido = true;
    r.nome = nome;
    r.bytes = std::move(bytes);
    r.pasta_recuperacao = base::texto_caminho(rec);
    r.motivo_recuperacao = csv_recuperacao::motivo(erro_rec);
    return r;
}

std::pair<std::string, std::error_code> salvar_retido(const CsvSalvo& retido, const std::filesystem::path& pasta)
{
    // retido is only read, so after a refusal the caller still holds the bytes and can try another
    // folder. The first ts stays in the name, whatever the hour of this save.
    const auto [alvo, erro] = gravar_em(pasta, retido.nome, retido.bytes, retido.ts, "pasta escolhida");
    if (erro) return {{}, erro};
    base::_log_arquivo("AVISO", "[CSV] " + no_log(alvo, retido.ts) + " salva numa pasta escolhida pela equipe");
    return {base::texto_caminho(alvo), {}};
}

}  // namespace veltramond::dados::csv_sessao
