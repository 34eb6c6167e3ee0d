// The payable-title editor's lines: the header, the "Documento" page and the
// payee page, each label tied to the control it names.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "platform/ui/Layout.h"

// Lines are opened from top to bottom, and the fields chained to a line belong to it, so moving a
// call moves the control on the screen. Controls and labels without a pointer used here are found
// by component name. The result is cast and dereferenced directly, so each name must belong to a
// component that already exists and has the type asked for.
void TF_Titulo_Pagar_Detalhe::DispoeLinhas() {
    auto rotulo = [this](const char* nome) -> ui::TLabel& { return *static_cast<ui::TLabel*>(FindComponent(nome)); };
    auto controle = [this](const char* nome) -> ui::TWinControl& {
        return *static_cast<ui::TWinControl*>(FindComponent(nome));
    };

    // The header's container is reached as the parent of RG_Origem, so that control must have its
    // parent before this runs.
    ui::TFormLines cabecalho(*this, *RG_Origem->Parent());
    cabecalho.Line().Put(*RG_Origem);
    // The braced controls go with the field they follow: the company code in DBEdit20 is
    // accompanied by b_Empresa and DBEdit21.
    cabecalho.Line()
        .Field(rotulo("L_Empresa"), *DBEdit20, {b_Empresa, &controle("DBEdit21")})
        .Field(rotulo("L_Local"), *DBEdit13, {B_Local});
    cabecalho.Line().Field(rotulo("L_Especie"), *DBEdit15, {B_Especie}).Field(rotulo("L_Numero"), *DBEdit1);
    cabecalho.Line().Field(rotulo("L_Fornecedor"), *DBEdit2, {b_Fornecedor, DBEdit3});

    ui::TFormLines doc(*this, *TS_Documento);
    doc.Line()
        .Field(*L_Emissao, *DBDateEdit1)
        .Field(rotulo("L_VencimentoOriginal"), *DBDateEdit2)
        .Field(rotulo("L_Vencimento"), *DBDateEdit3);
    doc.Line()
        .Field(rotulo("L_Moeda"), *DBEdit4, {b_indice, DBEdit_DescricaoIndice})
        .Field(*L_CotacaoDia, *DBEdit_CotacaoDia)
        .Put(*P_FechamentoCambio);
    // P_FechamentoCambio stands in the page line as one block; its own two fields are laid out
    // inside it by a separate layout object.
    ui::TFormLines(*this, *P_FechamentoCambio)
        .Field(rotulo("L_FechamentoCambio"), *DBDateEdit_FechamentoCambio)
        .Field("Valor Câmbio", *DBEdit_ValorFechamentoCambio);
    doc.Line()
        .Field(rotulo("L_Valor"), *DBEdit7)
        .Field("Multa %", *dbMultaPerc)
        .Field(rotulo("L_Multa"), *DBEdit8)
        .Field("Mora %", *dbMoraPerc)
        .Field(rotulo("L_Mora"), *DBEdit9)
        .Field(rotulo("L_Juros"), *DBEdit12);
    doc.Line()
        .Field(rotulo("L_Desconto"), *RaruzoDBCalcEdit4)
        .Field("Tipo Desconto", *DBComboBox1)
        .Field("Data Desconto", *DBDateEdit4)
        .Field(rotulo("L_DescontoDiario"), *DBEdit16)
        .Field(rotulo("L_Despesas"), *DBEdit14);
    doc.Line()
        .Field(rotulo("L_NumeroBanco"), *DBEdit11)
        .Field(rotulo("L_Banco"), *DBEdit10, {b_Banco})
        .Field(rotulo("L_TaxaBoleto"), *dbEdtTaxaBoleto)
        .Field(rotulo("L_ValorLiquido"), *DBEdit_ValorLiquido);
    doc.Line()
        .Field(*L_Contrato, *DBEdit18, {B_Contrato})
        .Field(*L_Documento, *dbdtDocumento, {b_Matricula})
        .Put(*P_OrdemVenda);
    // Same nesting as the exchange panel: the page line places P_OrdemVenda, and this call fills
    // it.
    ui::TFormLines(*this, *P_OrdemVenda).Field(rotulo("L_OrdemExp"), *edtOrdemExp, {btnOrdemVenda, L_OrdemVenda});
    doc.Line().Field("Observação", *edmObservacao);
    doc.Line().Field("Observação Pagamento Eletrônico", *edmObservacaoPagEletronico);

    ui::TFormLines fav(*this, *TS_Favorecido);
    fav.Line()
        .Field(rotulo("L_Favorecido"), *edtFavorecido, {btnFavorecido, &controle("DBEdit_RazaoFavorecido")})
        .Field(*L_CgcFavorecido, *DBEdit_CgcFavorecido);
    fav.Line()
        .Field(rotulo("L_BancoFav"), controle("DBEdit_BancoFav"))
        .Field(rotulo("L_AgenciaFav"), controle("DBEdit_AgenciaFav"))
        .Field(rotulo("L_ContaFav"), controle("DBEdit_ContaFav"));
}
