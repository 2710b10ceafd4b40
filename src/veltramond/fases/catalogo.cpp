#include "fases/catalogo.h"

#include <algorithm>
#include <map>

namespace veltramond::fases {

namespace {

using T = TipoParametro;

const std::map<std::string_view, std::vector<ParametroEsquema>>& tabela()
{
    static const std::map<std::string_view, std::vector<ParametroEsquema>> t{
        {"CRF", {}},
        {"LAG", {{"lag_n", "1", T::escolha_lag, "respostas"}}},
        {"FR", {{"fr_valor", "3", T::numero, "respostas"}}},
        {"VR",
         {{"vr_media", "3", T::numero, "respostas"},
          {"vr_lista", "1,2,3,4,5", T::lista, "respostas"},
          {"vr_amplitude", "2", T::amplitude, "respostas"}}},
        {"FI", {{"fi_segundos", "5", T::numero, "segundos"}}},
        {"VI",
         {{"vi_media", "5", T::numero, "segundos"},
          {"vi_lista", "3,4,5,6,7", T::lista, "segundos"},
          {"vi_amplitude", "2", T::amplitude, "segundos"}}},
        {"FT", {{"ft_segundos", "5", T::numero, "segundos"}}},
        {"VT",
         {{"vt_media", "5", T::numero, "segundos"},
          {"vt_lista", "3,4,5,6,7", T::lista, "segundos"},
          {"vt_amplitude", "2", T::amplitude, "segundos"}}},
        {"DRL", {{"drl_segundos", "4", T::numero, "segundos"}}},
        {"DRH", {{"drh_janela", "4", T::numero, "segundos"}, {"drh_respostas", "3", T::numero, "respostas"}}},
        {"EXT", {{"ext_inatividade", "2", T::inatividade, "minutos"}}},
    };
    return t;
}

}  // namespace

bool esquema_valido(std::string_view codigo)
{
    return std::find(ESQUEMAS.begin(), ESQUEMAS.end(), codigo) != ESQUEMAS.end();
}

const std::vector<ParametroEsquema>& parametros_do_esquema(std::string_view esquema)
{
    static const std::vector<ParametroEsquema> nenhum;
    const auto it = tabela().find(esquema);
    return it == tabela().end() ? nenhum : it->second;
}

json params_padrao(std::string_view esquema)
{
    json p = json::object();
    for (const auto& par : parametros_do_esquema(esquema)) p[std::string(par.chave)] = std::string(par.padrao);
    return p;
}

int media_padrao_gerador(std::string_view esquema)
{
    if (esquema == "VR") return 3;
    if (esquema == "VI" || esquema == "VT") return 5;
    return 0;
}

}  // namespace veltramond::fases
