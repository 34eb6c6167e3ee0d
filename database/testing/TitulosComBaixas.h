#pragma once
// Payable titles of company 1 and supplier 1 in the ways their settlements
// come (for a clock on 18/12/2026): none, partly paid with charges, paid in
// parts and by an invoice, paid in another currency with and without the
// rate, in euros paid in dollars at a rate left at 1, paid after the day,
// liquidated, with a cancelled payment, with a discount, and a dollar title
// paid in dollars and late. The lists' values are checked against them.
#include <string>
#include <vector>

#include "platform/db/engine/Connection.h"

namespace testes {

inline void InsereTitulosComBaixas(db::Connection& c) {
    const std::string titulo =
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO, "
        "MULTA, "
        "MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_BAIXA) VALUES (:1, 1, 1, 1, :2, 3, TO_DATE('01/12/2026', "
        "'DD/MM/YYYY'), TO_DATE(:3, 'DD/MM/YYYY'), TO_DATE(:4, 'DD/MM/YYYY'), :5, 'D', 'A', :6, 'KORVA', :7, "
        ":8, :9, "
        ":10, TO_DATE(:11, 'DD/MM/YYYY'), TO_DATE(:12, 'DD/MM/YYYY'))";
    struct Titulo {
        int chave;
        const char* vencimento;
        double valor;
        int moeda;
        const char* tipoDesconto;
        double multa, mora, desconto;
        const char* dataDesconto;
        const char* baixa;
    } const titulos[] = {
        {97701, "28/12/2026", 1000, 1, "V", 0, 0, 0, nullptr, nullptr},
        {97702, "10/12/2026", 1000, 1, "V", 20, 1.5, 0, nullptr, nullptr},
        {97703, "20/12/2026", 750.35, 1, "V", 0, 0, 0, nullptr, nullptr},
        {97704, "28/12/2026", 1000, 2, "V", 0, 0, 0, nullptr, nullptr},
        {97705, "28/12/2026", 1000, 2, "V", 0, 0, 0, nullptr, nullptr},
        {97706, "28/12/2026", 800, 3, "V", 0, 0, 0, nullptr, nullptr},
        {97707, "28/12/2026", 500, 1, "V", 0, 0, 0, nullptr, nullptr},
        {97708, "14/12/2026", 600, 1, "V", 0, 0, 0, nullptr, "15/12/2026"},
        {97709, "28/12/2026", 900, 1, "V", 0, 0, 0, nullptr, nullptr},
        {97710, "28/12/2026", 1000, 1, "P", 0, 0, 10, "20/12/2026", nullptr},
        {97711, "11/12/2026", 1000, 2, "V", 10, 0.5, 0, nullptr, nullptr},
    };
    auto dia = [](const char* d) { return d ? rtl::Variant(std::string(d)) : rtl::Variant::Null(); };
    for (const Titulo& t : titulos)
        c.Execute(titulo,
                  {rtl::Variant(t.chave), rtl::Variant("BX-" + std::to_string(t.chave)), dia(t.vencimento),
                   dia(t.vencimento), rtl::Variant(t.valor), rtl::Variant(t.moeda),
                   rtl::Variant(std::string(t.tipoDesconto)), rtl::Variant(t.multa), rtl::Variant(t.mora),
                   rtl::Variant(t.desconto), dia(t.dataDesconto), dia(t.baixa)});
    const std::string pagamento =
        "INSERT INTO KORVA_FIN.PAGAMENTO_TITULO (SEQUENCIAL_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_PAGAMENTO, "
        "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE, VALOR_COTACAO) VALUES (:1, :2, "
        "TO_DATE(:3, 'DD/MM/YYYY'), 1, :4, :5, :6, :7)";
    struct Pagamento {
        int chave, titulo;
        const char* dia;
        double bruto, liquido;
        int moeda;
        double cotacao;  // 0: none stored
    } const pagamentos[] = {
        {977001, 97702, "12/12/2026", 400, 430, 1, 0},
        {977002, 97703, "05/12/2026", 300.10, 300.10, 1, 0},
        {977003, 97703, "15/12/2026", 200.05, 195.05, 1, 0},
        {977004, 97704, "10/12/2026", 2716.05, 2716.05, 1, 5.4321},
        {977005, 97705, "15/12/2026", 1000, 1000, 1, 0},
        {977006, 97706, "15/12/2026", 300, 300, 2, 1},
        {977007, 97707, "20/12/2026", 200, 200, 1, 0},
        {977008, 97708, "15/12/2026", 600, 600, 1, 0},
        {977009, 97709, "16/12/2026", 100, 100, 1, 0},
        {977010, 97711, "14/12/2026", 250, 262.5, 2, 0},
    };
    for (const Pagamento& p : pagamentos)
        c.Execute(pagamento, {rtl::Variant(p.chave), rtl::Variant(p.titulo), dia(p.dia),
                              rtl::Variant(p.bruto), rtl::Variant(p.liquido), rtl::Variant(p.moeda),
                              p.cotacao ? rtl::Variant(p.cotacao) : rtl::Variant::Null()});
    // an invoice settlement of 97703 and the cancelled payment of 97709
    c.Execute(
        "INSERT INTO KORVA_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, "
        "DATA_PAGAMENTO, "
        "CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO) VALUES (977101, 97703, TO_DATE('16/12/2026', "
        "'DD/MM/YYYY'), "
        "1, 50, 50)");
    c.Execute(
        "INSERT INTO KORVA_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO_TITULO, "
        "SEQUENCIAL_TITULO_PAGAR, "
        "DATA_PAGAMENTO, DATA_ESTORNO, CODIGO_TIPO_BAIXA, VALOR_BRUTO, VALOR_LIQUIDO, CODIGO_INDICE) VALUES "
        "(977201, "
        "97709, TO_DATE('02/12/2026', 'DD/MM/YYYY'), TO_DATE('03/12/2026', 'DD/MM/YYYY'), 1, 800, 800, 1)");
}

// Open titles without settlements, due before (01/12/2026) and keyed below
// all of the above, so that a list reads them first: enough of them make a
// statement read every title and settlement at once rather than one by one.
inline void InsereTitulosSemBaixas(db::Connection& c, int quantos) {
    c.Execute(
        "INSERT INTO KORVA_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, "
        "CODIGO_FORNECEDOR, NUMERO_TITULO, SEQUENCIAL_ESPECIE_TITULO, DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL, "
        "DATA_VENCIMENTO, VALOR, ORIGEM, SITUACAO_APROVACAO, CODIGO_INDICE, USUARIO_CRIACAO, TIPO_DESCONTO)\n"
        "WITH RECURSIVE N(I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM N WHERE I < :1)\n"
        "SELECT 97500 + I, 1, 1, 1, 'SB-' || I, 3, TO_DATE('01/12/2026', 'DD/MM/YYYY'), "
        "TO_DATE('01/12/2026', 'DD/MM/YYYY'), TO_DATE('01/12/2026', 'DD/MM/YYYY'), 10 + I, 'D', 'A', 1, "
        "'KORVA', 'V' "
        "FROM N",
        {rtl::Variant(quantos)});
}

}  // namespace testes
