// The security card's place: the last card of the "Dados" column. The
// card itself, its dialogs and its decisions live in telas/seguranca/.
#include "telas/configuracoes/tela_tecnico.h"

#include "base/i18n.h"
#include "telas/seguranca/card_seguranca.h"

namespace veltramond::telas::configuracoes {

void TelaTecnico::_montar_card_seguranca()
{
    seguranca::montar_card_seguranca(this, app, _card(col_dados, base::i18n::tq("configuracoes.seguranca_titulo")),
                                     &_job_cripto);
}

}  // namespace veltramond::telas::configuracoes
