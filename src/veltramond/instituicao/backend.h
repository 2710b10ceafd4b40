#pragma once
// The backend's own procedures for the institution key's backup: the headers
// every direct call to the backend carries, and the fetch and store of the
// group's K1 backup blob. Building and opening the blob is in cripto/cripto.h.

#include <optional>
#include <string>

#include "rede/http.h"

namespace veltramond::instituicao::backend {

// {"apikey": key, "Authorization": "Bearer " + key}, a new map on every call.
rede::http::Cabecalhos _headers();

// The group's backup blob (obter_blob_k1); nullopt when there is none or the
// backend could not be asked.
std::optional<std::string> _buscar_blob_supabase(const std::string& grupo);
// The same request, telling "the backend answered that there is no blob"
// apart from "the backend could not be asked".
struct ConsultaBlob {
    bool respondeu = false;
    std::optional<std::string> blob;
};
ConsultaBlob _consultar_blob_supabase(const std::string& grupo);
// Stores the group's blob (upsert_blob_k1); true only on the backend's plain `true`.
bool _upsert_blob_supabase(const std::string& grupo, const std::string& blob, const std::string& k1_hash);

}  // namespace veltramond::instituicao::backend
