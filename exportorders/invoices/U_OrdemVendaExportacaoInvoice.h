#pragma once
// The invoice level of the export order: numbering, the amounts shown per
// invoice, the transport-mode captions and the checks of a post.
#include <cstdint>
#include <string>

#include "platform/db/engine/Connection.h"
#include "platform/rtl/Variant.h"

// The number shown for a counter: plain digits, then "/" and the suffix when
// there is one ("43", "43/A").
std::string NumeroInvoiceFormatado(int64_t contador, const std::string& sufixo);

// Draws the next invoice number of the head office `empresaMatriz`: the
// counter of its export parameters goes up until the number is used by no
// invoice of any order. Each step is written under one write lock (its own
// BEGIN IMMEDIATE when the connection is not in a transaction), so two
// workstations never draw one number and a drawn step stays used even when
// the invoice is not saved. Raises when the head office has no parameters.
struct NumeroInvoice {
    int64_t contador = 0;
    std::string numero;
};
NumeroInvoice ProximoNumeroInvoice(db::Connection& c, int empresaMatriz);

// The statement of the order's invoices with their three amounts and the
// descriptions (parameters utiliza_valor_base_fob, id_ordem_venda, id_invoice;
// a null id_invoice gives every invoice of the order).
extern const char* const SQL_Q_INVOICE;

// The three amounts of one invoice, by the rule of the invoice list: each
// product line is its stuffed weight ('P', cut to two decimals) or stuffed
// units, else its ordered quantity, times its value, rounded to cents; the
// national value is the output invoices' total, or the sale value times the
// invoice's rate when they total 0; the freight is the products' when the
// FOB basis is on, else the containers'.
struct TotaisInvoice {
    double valorMoedaVenda = 0;
    double valorMoedaNacional = 0;
    double valorFrete = 0;
};
TotaisInvoice CalculaTotaisInvoice(db::Connection& c, int64_t idInvoice, bool utilizaValorBaseFob);

// 'M', 'A', 'R' from "Marítimo", "Aéreo", "Rodoviário"; any other text keeps `atual`.
std::string ModoTransporteDaDescricao(const std::string& descricao, const std::string& atual);
std::string DescricaoModoTransporte(const std::string& modo);

// Captions of the mode-dependent columns; `conhecido` is false for a mode
// that leaves the columns as they are.
struct LegendasModoTransporte {
    bool conhecido = false;
    std::string navio, numeroBl, dataBl;
    bool deadLineVisivel = true;
};
LegendasModoTransporte LegendasDoModo(const std::string& modo);
