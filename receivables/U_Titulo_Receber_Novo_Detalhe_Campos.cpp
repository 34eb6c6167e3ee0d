// The receivable title editor's read-only companions: the names the code
// fields' look-ups find, the document tab's invoice, exchange and bank panels,
// the correspondent-account panel and the amounts of the receipt summary.
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include "platform/ui/Layout.h"
#include "receivables/Controles.h"

namespace {

// Binds the text to a field name only, with no data source. The data source is set separately, as
// CriaValoresResumo does for the settled amounts.
ui::TDBText* Texto(ui::TForm& f, const char* nome, const char* campo, ui::TWinControl* pai) {
    ui::TDBText& t = ui::CreateControl<ui::TDBText>(f, nome, pai);
    t.SetDataField(campo);
    return &t;
}

// Read-only and painted in the button-face colour, so that it looks different from a field that
// can be typed in.
ui::TDBEdit* Leitura(ui::TForm& f, const char* nome, const char* campo, ui::TWinControl* pai) {
    ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(f, nome, pai);
    e.SetDataField(campo);
    e.SetReadOnly(true);
    e.SetColor(ui::clBtnFace);
    return &e;
}

// The title label is not returned. DispoeLinhas finds it again by its name, "lb_" plus the panel's
// name: pnNotaSaida gives "lb_pnNotaSaida". Renaming a panel therefore means changing the look-up
// there too.
ui::TPanel* Painel(ui::TForm& f, const char* nome, const char* titulo, ui::TWinControl* pai) {
    ui::TPanel& p = ui::CreateControl<ui::TPanel>(f, nome, pai);
    ui::TLabel& l = ui::CreateControl<ui::TLabel>(f, std::string("lb_") + nome, &p);
    l.SetCaption(titulo);
    return &p;
}

}  // namespace

// pnCotacaoDia and Panel8 serve as parents here but are not created here, so they must exist
// before this runs. DispoeLinhas must come after it, since it places these controls through their
// pointers.
void TF_Titulo_Receber_Novo_Detalhe::CriaCamposDocumento() {
    DBText33 = Texto(*this, "DBText33", "RAZAO_SOCIAL_CLIENTE", this);
    DBText3 = Texto(*this, "DBText3", "DESCRICAO_EMPENHO", this);
    DBText35 = Texto(*this, "DBText35", "NOME_BANCO", this);
    DBText34 = Texto(*this, "DBText34", "RAZAO_SOCIAL_EMPRESA", this);
    DBText10 = Texto(*this, "DBText10", "DESCRICAO_ESPECIE_TITULO", this);
    DBText5 = Texto(*this, "DBText5", "RAZAO_SOCIAL_REPRESENTANTE", this);
    DBText4 = Texto(*this, "DBText4", "DESCRICAO_ESPECIE_COBRANCA", this);
    DBText23 = Texto(*this, "DBText23", "RAZAO_SOCIAL_EMPRESA_ORIGEM", this);
    DBText31 = Texto(*this, "DBText31", "EMITENTE", this);
    DBText25 = Texto(*this, "DBText25", "DESCRICAO_OBJETO_CUSTO", this);
    // Starts hidden although DispoeLinhas gives it a place beside the cost object field; other
    // code has to show it.
    DBText25->SetVisible(false);
    textCedente = Texto(*this, "textCedente", "RAZAO_SOCIAL_CEDENTE", this);
    DBText11 = Texto(*this, "DBText11", "DESCRICAO_INDICE", this);

    // Disabled rather than merely read-only, so it cannot take the focus, unlike the fields made
    // by Leitura.
    DBEdit10 = receivables::EditDados(*this, "DBEdit10", "NUMERO_TITULO_BANCO");
    DBEdit10->SetEnabled(false);
    DBMemo1 = &ui::CreateControl<ui::TDBMemo>(*this, "DBMemo1", this);
    DBMemo1->SetDataField("OBSERVACAO");
    DBMemo1->SetTabStop(true);
    DBEdit24 = Leitura(*this, "DBEdit24", "NOSSO_NUMERO_BCOCORRESPONDENTE", this);
    // Each panel is created before the fields that take it as parent; the same order holds for the
    // panels below.
    pnNotaSaida = Painel(*this, "pnNotaSaida", "Nota Saída", this);
    DBEdit21 = Leitura(*this, "DBEdit21", "NOTA_SAIDA", pnNotaSaida);
    DBEdit22 = Leitura(*this, "DBEdit22", "ESPECIE_NOTA", pnNotaSaida);
    DBEdit23 = Leitura(*this, "DBEdit23", "SERIE_NOTA", pnNotaSaida);
    pnNotaEntrada = Painel(*this, "pnNotaEntrada", "Nota Entrada", this);
    dbNotaEntrada = Leitura(*this, "dbNotaEntrada", "NOTA_ENTRADA", pnNotaEntrada);
    dbEspecie = Leitura(*this, "dbEspecie", "ESPECIE", pnNotaEntrada);
    dbSerie = Leitura(*this, "dbSerie", "SERIE", pnNotaEntrada);
    pnDataBaixaPerda = Painel(*this, "pnDataBaixaPerda", "Data Baixa Perda", this);
    txtDataBaixaPerda = Texto(*this, "txtDataBaixaPerda", "DATA_BAIXA_PERDA", pnDataBaixaPerda);
    pnlFechamentoCambio = Painel(*this, "pnlFechamentoCambio", "Fechamento Câmbio", this);
    // The two exchange closing fields are created directly instead of through Leitura, so they get
    // neither the read-only flag nor the grey colour here.
    cxDBDateEdit1 = &ui::CreateControl<ui::TDBEdit>(*this, "cxDBDateEdit1", pnlFechamentoCambio);
    cxDBDateEdit1->SetDataField("DATA_FECHAMENTO_CAMBIO");
    DBEdit20 = &ui::CreateControl<ui::TDBEdit>(*this, "DBEdit20", pnlFechamentoCambio);
    DBEdit20->SetDataField("VALOR_FECHAMENTO_CAMBIO");
    // This panel doesn't come from Painel and so has no "lb_" label made here; DispoeLinhas gives
    // it a caption of its own.
    DBText28 = Texto(*this, "DBText28", "COTACAO_DIA", pnCotacaoDia);
    pnCotacaoDiaEmissao = Painel(*this, "pnCotacaoDiaEmissao", "Cotação Dia Emissão", this);
    txtCotacao = Texto(*this, "txtCotacao", "COTACAO_EMISSAO", pnCotacaoDiaEmissao);

    // The correspondent bank and account sit on Panel8, which DispoeLinhas places below the page
    // control, outside the document tab.
    DBEdit18 = Leitura(*this, "DBEdit18", "BANCO_CORRESPONDENTE", Panel8);
    DBText36 = Texto(*this, "DBText36", "NOME_BANCO_CORRESPONDENTE", Panel8);
    DBEdit19 = Leitura(*this, "DBEdit19", "NUMERO_CONTA_CORRES", Panel8);
    DBText37 = Texto(*this, "DBText37", "NOME_CONTA_CORRES", Panel8);
}

// Needs the currency, open amount, settled amount and quotation panels as parents, and Q_Resumo
// already created. The texts come from two places: the original, open, updated and quotation
// values are listed in TextosTitulo, while the settled amounts read from Q_Resumo.
void TF_Titulo_Receber_Novo_Detalhe::CriaValoresResumo() {
    txtOriginalNacional = Texto(*this, "txtOriginalNacional", "VALOR_CONVERTIDO", pMoedaNacional);
    txtEmAbertoNacional = Texto(*this, "txtEmAbertoNacional", "VALOR_ABERTO", pnlEmAberto);
    txtAtualizadoNacional = Texto(*this, "txtAtualizadoNacional", "VALOR_ATUALIZADO", pMoedaNacional);
    txtOriginalEstrangeira = Texto(*this, "txtOriginalEstrangeira", "VALOR_TOTAL_CONVERTIDO", pMoedaEstrangeira);
    txtEmAbertoEstrangeira = Texto(*this, "txtEmAbertoEstrangeira", "VALOR_ABERTO_DOLAR", pMoedaEstrangeira);
    txtAtualizadoEstrangeira = Texto(*this, "txtAtualizadoEstrangeira", "VALOR_ATUALIZADO_DOLAR", pMoedaEstrangeira);
    txtCotacaoHoje = Texto(*this, "txtCotacaoHoje", "COTACAO_HOJE", pCotacao);
    txtValorCambio = Texto(*this, "txtValorCambio", "VALOR_CAMBIO", pCotacao);
    // The data source works on the query through a plain pointer, so Q_Resumo must stay alive as
    // long as DS_Resumo is in use.
    DS_Resumo = std::make_unique<db::TDataSource>(Q_Resumo.get());
    txtLiquidadoNacional = Texto(*this, "txtLiquidadoNacional", "VALOR_LIQUIDO_N", pMoedaNacional);
    txtLiquidado1 = Texto(*this, "txtLiquidado1", "VALOR_LIQUIDO_E1", pnlLiquidado1);
    txtLiquidado2 = Texto(*this, "txtLiquidado2", "VALOR_LIQUIDO_E2", pnlLiquidado2);
    txtLiquidadoEstrangeira = Texto(*this, "txtLiquidadoEstrangeira", "VALOR_LIQUIDO_DOLAR", pMoedaEstrangeira);
    // These four are bound here and left out of TextosTitulo. Listing them there would mix them
    // with the texts of the title record, which does not supply their values.
    for (ui::TDBText* t : {txtLiquidadoNacional, txtLiquidado1, txtLiquidado2, txtLiquidadoEstrangeira})
        t->SetDataSource(DS_Resumo.get());
    // The format is applied after each opening, when the query's fields are available. FindField
    // lets a missing column be skipped instead of raising an error. With ",0.00" the value 1234.5
    // shows grouped thousands and two decimals, as in 1,234.50, using the locale's separators.
    Q_Resumo->AfterOpen = [](db::TDataSet& d) {
        for (const char* c : {"VALOR_LIQUIDO_N", "VALOR_LIQUIDO_E1", "VALOR_LIQUIDO_E2", "VALOR_LIQUIDO_DOLAR"})
            if (db::TField* f = d.FindField(c)) f->SetDisplayFormat(",0.00");
    };
}

// Places controls that already exist, so it must run after CriaAprovacao and CriaCamposDocumento;
// a control not yet created would be dereferenced here. The order of the calls is the order on
// screen: Line starts a row, and the controls in braces go with the field before them, such as its
// search button and the name found.
void TF_Titulo_Receber_Novo_Detalhe::DispoeLinhas() {
    // The result is cast and dereferenced without a test, so the name passed must be exactly that
    // of a label created by Painel.
    auto rotulo = [this](const std::string& nome) -> ui::TLabel& {
        return *static_cast<ui::TLabel*>(FindComponent(nome));
    };
    RaruzoDBRadioGroup1->SetCaption("Origem");
    ui::TFormLines cabecalho(*this, *this);
    cabecalho.Line()
        .Field("Número", *DBEdit1)
        .Field("Cliente", *DBEdit2, {b_cliente, DBText33})
        .Caption("CNPJ", *Label32);
    // Passing an existing label instead of a text keeps it reachable through its member, so its
    // caption can still be changed after the layout is done.
    Label4->SetCaption("Empenho");
    cabecalho.Line().Field(*Label4, *DBEdit3, {b_empenho, DBText3}).Field("Banco", *DBEdit27, {b_banco, DBText35});
    cabecalho.Line()
        .Field("Empresa", *DBEdit30, {b_empresa, DBText34})
        .Field("Espécie", *DBEdit12, {B_Especie, DBText10});
    cabecalho.Line()
        .Field("Agente", *DBEdit16, {b_representante, DBText5})
        .Field("Espécie Cobrança", *DBEdit8, {b_Especie_Cobranca, DBText4});
    cabecalho.Line()
        .Field("Local", *DBEdit11, {b_Local, DBText23})
        .Field("Emitente", *DBEdit14, {b_emitente, DBText31});
    cabecalho.Line()
        .Field("Objeto Custo", *DBEdit15, {b_objeto_custo, DBText25})
        .Field(*lbContaCorrente, *DBEdit17, {b_conta_corrente, DBText27})
        .Field("Cedente", *edtCedente, {btnCedente, textCedente});
    // The approval items share the row with the origin choice, on which their visibility depends.
    // Label36 is placed as a control because ExibeSituacaoAprovacao switches its caption between
    // approval and rejection.
    cabecalho.Line()
        .Put(*RaruzoDBRadioGroup1)
        .Caption("Criação", *DBText24, {DBText38})
        .Put(*Label36, {DBText16, DBText15})
        .Put(*pnlSituacaoAprovacao);
    cabecalho.Line().Put(*PageControl1);
    cabecalho.Line().Put(*Panel8);

    // A second layout with TabSheet1 as its container; its rows are independent of those of the
    // header.
    ui::TFormLines doc(*this, *TabSheet1);
    Label5->SetCaption("Emissão");
    doc.Line()
        .Field(*Label5, *RaruzoDBDateTimeEdit1)
        .Field("Vencimento Original", *RaruzoDBDateTimeEdit2)
        .Field("Vencimento", *RaruzoDBDateTimeEdit3);
    doc.Line().Field("Valor", *DBEdit4).Field("Multa", *DBEdit5).Field("Mora Diária", *DBEdit6);
    doc.Line()
        .Field("Desconto", *DBEdit7)
        .Field("%  até", *DBDateEdit4)
        .Caption("Abatimento", *DBTextMoeda2, {DBText13});
    doc.Line()
        .Field("Nº Título Banco", *DBEdit10)
        .Field("Moeda", *DBEdit13, {b_indice, DBText11})
        .Caption("Valor Atualizado", *DBTextMoeda1, {DBText12});
    doc.Line().Field("Observação", *DBMemo1);
    doc.Line().Field("Nº Título Banco Correspondente", *DBEdit24).Field("Despesas", *DBEdit9);
    // Only the panels themselves are placed in these rows. Their contents are arranged by the
    // separate layouts further down, each with its panel as container.
    doc.Line().Put(*pnNotaSaida).Put(*pnNotaEntrada).Put(*pnDataBaixaPerda);
    doc.Line().Put(*pnlFechamentoCambio).Put(*pnCotacaoDia).Put(*pnCotacaoDiaEmissao);
    // The panel's title label serves as the caption of its first field, so the note number needs
    // no extra label.
    ui::TFormLines(*this, *pnNotaSaida)
        .Field(rotulo("lb_pnNotaSaida"), *DBEdit21)
        .Field("Espécie", *DBEdit22)
        .Field("Série", *DBEdit23);
    ui::TFormLines(*this, *pnNotaEntrada)
        .Field(rotulo("lb_pnNotaEntrada"), *dbNotaEntrada)
        .Field("Espécie", *dbEspecie)
        .Field("Série", *dbSerie);
    ui::TFormLines(*this, *pnDataBaixaPerda).Put(rotulo("lb_pnDataBaixaPerda"), {txtDataBaixaPerda});
    ui::TFormLines(*this, *pnlFechamentoCambio)
        .Field(rotulo("lb_pnlFechamentoCambio"), *cxDBDateEdit1)
        .Field("Valor Fechamento Câmbio", *DBEdit20);
    // Uses a caption text and Label45 because this panel has no label for rotulo to find.
    ui::TFormLines(*this, *pnCotacaoDia).Caption("Cotação Dia", *DBText28, {Label45});
    ui::TFormLines(*this, *pnCotacaoDiaEmissao).Put(rotulo("lb_pnCotacaoDiaEmissao"), {txtCotacao});
    ui::TFormLines(*this, *Panel8)
        .Field("Banco Correspondente", *DBEdit18, {DBText36})
        .Field("Conta Correspondente", *DBEdit19, {DBText37});
}

// Lets callers treat the title's texts as a group. It holds those made by CriaCamposDocumento and
// the eight amounts and quotations of CriaValoresResumo, so both must have run before. A new text
// showing a title field has to be added here; the texts from CriaAprovacao and those bound to
// Q_Resumo are not in the list.
std::vector<ui::TDBText*> TF_Titulo_Receber_Novo_Detalhe::TextosTitulo() const {
    return {DBText33, DBText3, DBText35, DBText34, DBText10, DBText5, DBText4, DBText23, DBText31, DBText25,
            textCedente, DBText11, txtDataBaixaPerda, DBText28, txtCotacao, DBText36, DBText37,
            txtOriginalNacional, txtEmAbertoNacional, txtAtualizadoNacional, txtOriginalEstrangeira,
            txtEmAbertoEstrangeira, txtAtualizadoEstrangeira, txtCotacaoHoje, txtValorCambio};
}

// The counterpart for the edits that CriaCamposDocumento creates, read-only or not. DBMemo1 is of
// another type and must be handled separately.
std::vector<ui::TDBEdit*> TF_Titulo_Receber_Novo_Detalhe::EditsTitulo() const {
    return {DBEdit10, DBEdit24, DBEdit21, DBEdit22, DBEdit23, dbNotaEntrada, dbEspecie, dbSerie,
            cxDBDateEdit1, DBEdit20, DBEdit18, DBEdit19};
}
