#pragma once
// Pre-printed bank slips on dot-matrix printers: one page per title of the
// host's slip dataset, filled at fixed cells from a table of items per form,
// numbered from the dataset's first slip number. The titles' numbers and
// printed state ('I') are written in one transaction that is committed only
// once the document has been handed over: a failed print changes no title.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/print/RDprint.h"

enum class TConteudoBoleto {
    Texto,             // the literal
    Campo,             // the fields' texts joined by the separator, after the literal
    Moeda,             // the literal, then the field as currency
    MoraVezesValor,    // MORA x VALOR as currency
    ValorDireita,      // the field as a number with 2 decimals, ending before the column
    TextoDireita,      // the fields joined, ending before the column
    NumeroBoleto,      // the slip number with thousands separators
    TaxaAdicional,     // "Taxa Adicional: " and the fee, only below the minimum value
    BlocoNota,         // the invoice texts on two rows (cooperatives only)
};

struct TItemBoleto {
    int Linha = 0;
    int Coluna = 0;  // for the right-aligned items: the column the text ends before
    TConteudoBoleto Conteudo = TConteudoBoleto::Texto;
    std::string Texto;                 // literal or prefix
    std::vector<std::string> Campos;   // fields of the dataset
    std::optional<print::TFonte> Fonte;  // printed with ImpF when set
    std::string Separador = " - ";
};

struct TFormularioBoleto {
    // The page settings; a form without them keeps the component's own.
    struct TPagina {
        print::TTamanhoFonte Fonte = print::S12cpp;
        int Colunas = 82;
        int Linhas = 24;
        std::optional<print::TLinhasPorPolegada> Lpp;
    };
    std::optional<TPagina> Pagina;
    std::vector<TItemBoleto> Itens;
};

// The run of one form over the dataset (opened here when closed).
void ImprimeBoletosMatriciais(db::TDataSet& Titulos, print::TRDprint& RDprint, const TFormularioBoleto& Formulario);

// The texts of one item for the current row and slip number (one text per
// printed row: the invoice block gives two); empty when nothing is printed.
std::vector<std::string> TextosItemBoleto(const TItemBoleto& Item, const db::TDataSet& Titulos, double NumeroBoleto);

// An amount as the workstation's currency format writes it ("R$ 1.234,50").
std::string FormataMoeda(double Valor);
