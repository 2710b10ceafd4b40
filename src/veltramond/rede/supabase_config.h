#pragma once
// Where the hosted backend is and how the program presents itself to it.
//
// Both values belong to the installation: the IT administrator's
// veltramond.ini, keys "supabase_url" and "supabase_key".
// They are read once and do not change while the program runs. Empty values
// (no ini, no section) mean the machine works alone: no backend request is made.

#include <string>

namespace veltramond::rede::supabase_config {

// Base address ("https://host", no trailing "/"); empty when not configured,
// and when it is plain http to another machine (refused, with a log line).
std::string SUPABASE_URL();
// The publishable key, sent unchanged in every request; may be empty.
std::string SUPABASE_KEY();

// The Responsible Professor's factory default password: a setting of the
// installation ("senha_padrao_responsavel" in veltramond.ini). Empty when
// unset, and then no password matches it.
std::string SENHA_PADRAO_RESPONSAVEL();

// Tests only: replace the values (a stand-in server's address, for example).
void _definir_para_testes(const std::string& url, const std::string& chave);
void _definir_senha_padrao_para_testes(const std::string& senha);

}  // namespace veltramond::rede::supabase_config
