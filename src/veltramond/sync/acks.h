#pragma once
// Delivery acknowledgements of published experiments, read and written
// straight in the backend's table with the publishable key: the old direct
// road beside the sync API's batch route. Every operation gives up quietly
// (its empty result) on any network or backend failure.

#include <map>
#include <optional>
#include <set>
#include <string>

#include "rede/http.h"

namespace veltramond::sync::acks {

inline constexpr const char* _ACK_TABLE = "experimentos_acks";

// Backend URL + "/rest/v1/" + table + `query` (values already percent-encoded).
std::string _ack_url(const std::string& query = {});
// "apikey" and "Authorization: Bearer <key>" with `extra` merged over them.
rede::http::Cabecalhos _headers(const rede::http::Cabecalhos& extra = {});
// Same version stamp: equal texts, or the same instant when both carry a zone
// offset ("Z" is "+00:00"); a stamp without an offset equals only one without.
bool _same_ts(const std::optional<std::string>& a, const std::optional<std::string>& b);

// `machine_id` absent: this machine's identifier (its failure reaches the caller).
void _ack_registrar(const std::string& uuid, const std::string& grupo, const std::string& modificado_em,
                    const std::optional<std::string>& machine_id = std::nullopt);
bool _ack_verificar(const std::string& uuid, const std::string& grupo, const std::string& modificado_em,
                    const std::optional<std::string>& machine_id = std::nullopt);
bool _ack_verificar_versao(const std::string& uuid, const std::string& grupo, const std::string& modificado_em,
                           const std::optional<std::string>& machine_id = std::nullopt);
// Host names (machine identifier when unknown to `host_de`) that acknowledged this version.
std::set<std::string> _ack_hostnames(const std::string& uuid, const std::string& grupo,
                                     const std::string& modificado_em,
                                     const std::map<std::string, std::string>& host_de);
// Deletes every acknowledgement of the experiment in the group; true when accepted.
bool _ack_limpar(const std::string& uuid, const std::string& grupo);

}  // namespace veltramond::sync::acks
