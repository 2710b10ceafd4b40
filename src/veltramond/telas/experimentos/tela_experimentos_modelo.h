#pragma once
// What the Experiments screen shows, decided without widgets: the phase
// summaries, the server times and the card of one experiment.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "dados/gerenciador.h"

namespace veltramond::telas::experimentos {

using json = nlohmann::ordered_json;

// ---- summary texts ---------------------------------------------------------

std::string _resumir_esquema(const std::string& esquema, const json& params);
// Whole seconds as "45s", "1m05s", "2min"; "0s" for anything unreadable.
std::string _fmt_seg(const json& seg);
// A stored Portuguese option shown through its key; the value itself when
// the language has no such key.
std::string _traduzir_chave_dropdown(const std::string& prefixo, const std::string& valor);
std::string _resumir_fase(int idx, const json& d, bool coluna_rc = false);
std::string _linha_registro(const json& exp);
std::vector<std::string> _linhas_resumo(const json& exp);

// ---- server times ----------------------------------------------------------

using Instante = std::chrono::sys_time<std::chrono::milliseconds>;
// The instant of an ISO-8601 stamp ("Z" and no offset read as UTC);
// nullopt for anything unreadable (the caller decides).
std::optional<Instante> _parse_utc(const json& iso);
// "%d/%m %H:%M" in local time, or "".
std::string _fmt_data_curta(const json& iso);
// When a published experiment was last published, as _fmt_data_curta gives
// it: the index row's last publication write (`status_em`), else the
// published version's own time (`publicado_em`, which is the record's
// modification time and stays the one to compare versions with).
std::string _fmt_data_publicacao(const json& status);
// A record's creation time for its card: "%d/%m/%Y %H:%M" in local time,
// whether stored in that form or as an ISO-8601 stamp; "—" when missing.
std::string _fmt_criado_em(const json& valor);
// "%Y-%m-%d" in local time; the first ten characters when unreadable.
std::string _data_local_curta(const json& iso);

// ---- cards -----------------------------------------------------------------

struct BotaoCard {
    std::string chave;  // "" = never changed in place
    std::string texto;
    std::string fg;
    std::string hover;
    std::string cor_texto;  // "" = the list's default
    std::function<void()> cb;
    // Texts the button takes later in place (a confirming click, a wait):
    // it is drawn wide enough for each of them from the start.
    std::vector<std::string> outros_textos = {};
};

struct SpecCard {
    std::string exp_id;
    int numero = 0;
    std::string titulo;
    std::string datas;
    std::string resumo;
    std::optional<std::string> aviso;
    std::optional<std::pair<std::string, std::string>> badge;
    std::optional<std::vector<std::string>> fases;
    std::vector<BotaoCard> botoes;
};

// What the card of one experiment depends on besides the record.
struct ContextoCard {
    std::string ambiente = "aula";
    std::string perfil;
    bool modo_lixeira = false;
    bool eh_responsavel = false;
    bool status_pub_carregado = false;
    const std::map<std::string, json>* status_pub = nullptr;
    const std::map<std::string, bool>* resumo_expandido = nullptr;
    const std::set<std::string>* mini_disponiveis = nullptr;
    json vinculo = json::object();
};

// The actions a card's buttons call; each gets the record (or its id) that
// the card was built for.
struct AcoesCard {
    std::function<void(const json&)> editar;
    std::function<void(const json&)> pre_teste;
    std::function<void(const json&)> duplicar;
    std::function<void(const json&)> exportar;
    std::function<void(const std::string&)> excluir;
    std::function<void(const std::string&)> restaurar;
    std::function<void(const std::string&)> excluir_permanente;
    std::function<void(const std::string&)> toggle_resumo;
    std::function<void(const json&)> toggle_travado;
    std::function<void(const json&)> publicar;
    std::function<void(const json&)> popup_publicacao;
    std::function<void(const json&)> popup_estado_publicado;
    std::function<void(const json&)> toggle_disponivel;
    std::function<void(const json&)> confirmar_mini;
};

SpecCard _spec_card(const json& exp, int numero, const ContextoCard& ctx, const AcoesCard& acoes);
// The same card over a record the caller shares (no copy of it is made).
SpecCard _spec_card(std::shared_ptr<const json> exp, int numero, const ContextoCard& ctx, const AcoesCard& acoes);
// The card of record `i` of a listing the caller shares: its texts are made
// from the record as the store holds it (the phase summaries of an expanded
// card from the handed-out record), and its buttons hand out the record in
// handed-out form, converted when one is pressed.
SpecCard _spec_card(std::shared_ptr<const dados::gerenciador::Lista> lista, std::size_t i, int numero,
                    const ContextoCard& ctx, const AcoesCard& acoes);

// Normal-mode order: lower-case display name as stored (else `nome`), stable.
std::vector<json> ordenar_para_lista(std::vector<json> itens);
// The same order as positions into `itens`, moving no record.
std::vector<std::size_t> ordem_para_lista(const std::vector<const json*>& itens);
// The same in two steps, for a caller that spreads the keys over turns: one
// record's key, then the positions in order of (key, position) pairs.
std::string chave_de_ordem(const json& e);
std::vector<std::size_t> ordem_das_chaves(std::vector<std::pair<std::string, std::size_t>> pares);

std::pair<std::string, std::string> _campus_atual(const json& vinculo);
bool _visivel_neste_campus(const json* st, const json& vinculo);

// Lock button look for a lock state (text, fill, hover).
struct EstiloBotao {
    std::string text;
    std::string fg_color;
    std::string hover_color;
};
EstiloBotao _estilo_btn_travado(bool travado);
// The visibility label: students' wording in "aula", participants' otherwise.
std::string _texto_visibilidade(bool visivel, const std::string& ambiente = "aula");
// The name an experiment has on the Mini: nome, " \u2014 " and the trimmed
// nome_exibido when that differs, every blank turned into "_".
std::string _mini_exp_id(const json& exp);

}  // namespace veltramond::telas::experimentos
