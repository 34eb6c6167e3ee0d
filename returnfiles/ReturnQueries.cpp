#include "returnfiles/ReturnQueries.h"

std::string ItemQuery(const std::string& mark) {
    return "Select " + mark +
           " rownum, sequencial_titulo_pagar, id_titulo_pagar_modalidade from korva_fin.item_pagamento_eletronico\n"
           " where sequencial_item_pagamento = :sequencial\n"
           "   and (retorno <> 'O' or retorno is null)";
}

std::string TransferQuery(const std::string& mark) {
    return "Select " + mark +
           " rownum, id_item_pagamento_transf  from korva_fin.item_pagamento_transferencia\n"
           " where id_item_pagamento_transf = :sequencial\n"
           "   and (retorno <> 'O' or retorno is null)";
}
