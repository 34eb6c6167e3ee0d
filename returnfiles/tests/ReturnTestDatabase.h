#pragma once
// A database in memory with the schema and a few items sent: item 123 of
// title 555 (modality 77, tracking code "0000000000000044"), item 124
// already confirmed by a return, and transfer 9.
#include <memory>
#include <string>

#include "database/Database.h"
#include "database/testing/BancoModelo.h"

inline std::unique_ptr<db::Connection> OpenReturnTestDatabase() {
    auto connection = testes::AbreBancoModeloEmMemoria(false);
    const char* rows[] = {
        "INSERT INTO KORVA_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, "
        "CODIGO_RASTREAMENTO) VALUES (77, 555, '0000000000000044')",
        "INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
        "ID_TITULO_PAGAR_MODALIDADE, TIPO, RETORNO) VALUES (123, 555, 77, 'D', NULL)",
        "INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_ELETRONICO (SEQUENCIAL_ITEM_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, "
        "ID_TITULO_PAGAR_MODALIDADE, TIPO, RETORNO) VALUES (124, 556, 78, 'D', 'O')",
        "INSERT INTO KORVA_FIN.ITEM_PAGAMENTO_TRANSFERENCIA (ID_ITEM_PAGAMENTO_TRANSF, RETORNO) VALUES (9, NULL)",
    };
    for (const char* sql : rows) connection->Execute(sql);
    return connection;
}
