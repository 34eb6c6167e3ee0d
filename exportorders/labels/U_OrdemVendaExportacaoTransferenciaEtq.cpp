/*
 * Moves production labels of one export order to another, chosen by count, net weight, ticks or
 * single readings. The caller gives the source order in vIdOrdemVendaOrigem before the transfer
 * runs; the fields' exit handlers look up descriptions and store the amounts. B_TransferenciaClick
 * then checks the destination, product and amount, asks VerificaAdiantamento about the advance
 * payment, and either opens the reading screen or walks the label dataset of the editor's tab.
 * That walk borrows the tab's own Q_EtqOv, so it sets a filter and stops the grid while it runs,
 * and both are undone and the labels reloaded at its end.
 */
#include "exportorders/labels/U_OrdemVendaExportacaoTransferenciaEtq.h"

#include "common/forms/C_PesquisaGlobal5.h"
#include "common/forms/EditorHelpers.h"
#include "exportorders/labels/U_OrdemVendaExportacaoEtiquetas.h"
#include "exportorders/labels/U_OrdemVendaLeituraEtiquetas.h"
#include "platform/rtl/SysUtils.h"
#include "platform//rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

namespace {

using rtl::Variant;

void Advertencia(const std::string& Texto) {
    ui::Application().MessageBox(Texto, ".:: Advertência ::.", ui::MB_OK | ui::MB_ICONWARNING);
}

std::string Geral(double v) { return rtl::FloatToStr(v); }

// A null or empty result is how a look-up that found no row is recognised throughout this dialog.
bool Vazio(const Variant& v) { return v.IsNullOrEmpty(); }

// Digits and backspace only (and the decimal separator when allowed).
void SoDigitos(ui::TEdit& Edit, bool Decimal) {
    // Setting k to zero discards the key; 8 is backspace. Keys are judged one at a time, so a text
    // such as "1,2,3" still gets through in a decimal field, and the exit handlers must parse the
    // whole text again with Numero.
    Edit.OnKeyPress = [Decimal](ui::TObject*, char32_t& k) {
        const bool digito = k >= U'0' && k <= U'9';
        if (!digito && k != 8 && !(Decimal && k == U',')) k = 0;
    };
}

}  // namespace

// The form keeps a reference to the tab, not a copy, so the tab must outlive it. Controls are made
// here in code, and the handlers capture this rather than the controls, so they read the member
// pointers when an event fires, after every control exists.
TF_OrdemVendaExportacaoTransferenciaEtq::TF_OrdemVendaExportacaoTransferenciaEtq(TAbaEtiquetasOrdemVenda& aba)
    : Aba(aba) {
    SetCaption("Transferência de Etiquetas entre Ordens de Venda");
    auto rotulo = [&](const char* nome, const char* texto) {
        auto& l = ui::CreateControl<ui::TLabel>(*this, nome, this);
        l.SetCaption(texto);
        return &l;
    };
    auto edit = [&](const char* nome) {
        auto& e = ui::CreateControl<ui::TEdit>(*this, nome, this);
        e.SetTabStop(true);
        return &e;
    };
    rotulo("lblOrdemVenda", "Ordem Venda Destino");
    edtOrdemVenda = edit("edtOrdemVenda");
    SoDigitos(*edtOrdemVenda, false);
    edtOrdemVenda->OnExit = [this](ui::TObject* s) { edtOrdemVendaExit(s); };
    btnOrdemVenda = &ui::CreateControl<ui::TSpeedButton>(*this, "btnOrdemVenda", this);
    btnOrdemVenda->OnClick = [this](ui::TObject* s) { btnOrdemVendaClick(s); };
    // F3 in the field does the same as a click on the search button beside it.
    edtOrdemVenda->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3) btnOrdemVenda->Click();
    };
    lblOVDestino = rotulo("lblOVDestino", "< Nenhuma >");
    rotulo("lblProdutoTitulo", "Produto");
    edtProduto = edit("edtProduto");
    edtProduto->OnExit = [this](ui::TObject* s) { edtProdutoExit(s); };
    btnProduto = &ui::CreateControl<ui::TSpeedButton>(*this, "btnProduto", this);
    btnProduto->OnClick = [this](ui::TObject* s) { btnProdutoClick(s); };
    edtProduto->OnKeyDown = [this](ui::TObject*, ui::Word& k, ui::TShiftState) {
        if (k == ui::VK_F3) btnProduto->Click();
    };
    lblProduto = rotulo("lblProduto", "< Nenhum > ");
    rgCriterio = &ui::CreateControl<ui::TRadioGroup>(*this, "rgCriterio", this);
    rgCriterio->SetCaption("Critério");
    rgCriterio->Items().SetText("Quantidade Etiquetas\nPeso Líquido\nSelecionadas\nLer Etiqueta");
    rgCriterio->SetTabStop(true);
    rgCriterio->OnClick = [this](ui::TObject* s) { rgCriterioClick(s); };
    edtQtdEtq = edit("edtQtdEtq");
    SoDigitos(*edtQtdEtq, false);
    edtQtdEtq->SetText("0");
    edtQtdEtq->OnExit = [this](ui::TObject* s) { edtQtdEtqExit(s); };
    edtPesoEtq = edit("edtPesoEtq");
    SoDigitos(*edtPesoEtq, true);
    edtPesoEtq->OnExit = [this](ui::TObject* s) { edtPesoEtqExit(s); };
    lblKg = rotulo("lblKg", "Kg");
    B_Transferencia = &ui::CreateControl<ui::TButton>(*this, "B_Transferencia", this);
    B_Transferencia->SetCaption("&Transferir");
    B_Transferencia->OnClick = [this](ui::TObject* s) { B_TransferenciaClick(s); };
    B_SairDialogo = &ui::CreateControl<ui::TButton>(*this, "B_SairDialogo", this);
    B_SairDialogo->SetCaption("&Sair");
    // This button needs no handler: its modal result ends the dialog with mrCancel, and nothing
    // has been moved by then unless the reading screen did it.
    B_SairDialogo->SetModalResult(ui::mrCancel);
}

// Amounts and criterion start afresh at each showing, while the destination and product fields are
// left as they are. The variables are reset together with the texts, since the transfer reads the
// variables and not the fields.
void TF_OrdemVendaExportacaoTransferenciaEtq::FormShow(ui::TObject* Sender) {
    TF_Single_Form5::FormShow(Sender);
    QuantidadeCaixas = 0;
    PesoCaixas = 0;
    edtQtdEtq->SetText("0");
    edtPesoEtq->SetText("");
    rgCriterio->SetItemIndex(cSelecionadas);
    // Called directly so that the visibility of the amount fields matches the criterion even if
    // setting the index raises no click.
    rgCriterioClick(nullptr);
    if (edtOrdemVenda->CanFocus()) edtOrdemVenda->SetFocus();
}

std::string TF_OrdemVendaExportacaoTransferenciaEtq::ProdutoDigitado() const { return rtl::Trim(edtProduto->Text()); }

// Blank text counts as a valid zero, so callers for whom blank is an error, such as the
// destination check, test for empty text first. The return value tells whether the text is a
// number; Valor should be used only when it is true.
bool TF_OrdemVendaExportacaoTransferenciaEtq::Numero(const std::string& Texto, double& Valor) const {
    const std::string t = rtl::Trim(Texto);
    if (t.empty()) {
        Valor = 0;
        return true;
    }
    return rtl::TryStrToFloat(t, Valor);
}

// Shows the description of the typed order. Blank or non-numeric text gives "< Nenhuma >", an
// unknown number gives an empty caption. No message is raised here; the refusal comes when the
// transfer is asked for.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtOrdemVendaExit(ui::TObject*) {
    double id = 0;
    const std::string texto = rtl::Trim(edtOrdemVenda->Text());
    if (texto.empty() || !Numero(texto, id)) {
        lblOVDestino->SetCaption("< Nenhuma >");
        return;
    }
    // The extra condition leaves out the source order, so typing its own number shows an empty
    // caption, just like an order that does not exist.
    const Variant d = BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA",
                                      "ID_ORDEM_VENDA <> " + rtl::FormatFloat("0", vIdOrdemVendaOrigem), Variant(id));
    lblOVDestino->SetCaption(Vazio(d) ? "" : d.AsString());
}

// Lets the user pick the destination from a list without the source order. A cancelled search
// returns an empty value and leaves the field as it was.
void TF_OrdemVendaExportacaoTransferenciaEtq::btnOrdemVendaClick(ui::TObject*) {
    const Variant escolha = F_PesquisaGlobal5->Open(
        "/*PRG #8169*/ SELECT ID_ORDEM_VENDA \"Código\", DESCRICAO \"Descrição\", "
        "NUMERO_REFERENCIA_FRIGORIFICO \"N° Ref Frigorífico\", NUMERO_REFERENCIA_CLIENTE \"N° Ref Cliente.\", "
        "SHIPPING_MARKS \"Shipping Marks\" FROM KORVA_VEN.ORDEM_VENDA WHERE ID_ORDEM_VENDA <> " +
            rtl::FormatFloat("0", vIdOrdemVendaOrigem),
        1, 2, 3, pgStyle::pgWordSearch, "\"Descrição\"");
    if (Vazio(escolha)) return;
    edtOrdemVenda->SetText(rtl::FormatFloat("0", escolha.AsFloat()));
    // Setting the text from code does not leave the field, so the exit handler is called by hand
    // to refresh the description.
    edtOrdemVendaExit(nullptr);
}

// Unlike the order number, the product code is looked up as text, so it is not parsed and leading
// zeros are kept. An unknown code gives an empty caption.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtProdutoExit(ui::TObject*) {
    const std::string codigo = ProdutoDigitado();
    if (codigo.empty()) {
        lblProduto->SetCaption("< Nenhum > ");
        return;
    }
    const Variant d = BuscaValorCampo("KORVA_VEN.PRODUTO", "DESCRICAO", "CODIGO_PRODUTO", "", Variant(codigo));
    lblProduto->SetCaption(Vazio(d) ? "" : d.AsString());
}

void TF_OrdemVendaExportacaoTransferenciaEtq::btnProdutoClick(ui::TObject*) {
    const Variant escolha = F_PesquisaGlobal5->Open(
        "/*PRG #8169*/ SELECT CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KORVA_VEN.PRODUTO", 1, 2, 3,
        pgStyle::pgWordSearch, "");
    if (Vazio(escolha)) return;
    edtProduto->SetText(escolha.AsString());
    edtProdutoExit(nullptr);
}

// Parses the count into QuantidadeCaixas, with blank text turned into "0" first. Zero passes here
// and is refused only by the transfer, and only under the count criterion, so the user can leave
// the field freely.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtQtdEtqExit(ui::TObject*) {
    if (rtl::Trim(edtQtdEtq->Text()).empty()) edtQtdEtq->SetText("0");
    if (!Numero(edtQtdEtq->Text(), QuantidadeCaixas)) {
        ui::Application().MessageBox("Informe um valor numérico válido!", ".:: Advertência ::.",
                                     ui::MB_OK | ui::MB_ICONWARNING);
        edtQtdEtq->SetFocus();
    }
}

// Stores the weight in PesoCaixas; blank text becomes 0 without a message. On bad text the focus
// returns to the field.
void TF_OrdemVendaExportacaoTransferenciaEtq::edtPesoEtqExit(ui::TObject*) {
    if (!Numero(edtPesoEtq->Text(), PesoCaixas)) {
        ui::Application().MessageBox("Informe um valor numérico válido!", ".:: Advertência ::.",
                                     ui::MB_OK | ui::MB_ICONWARNING);
        edtPesoEtq->SetFocus();
    }
}

// Shows just the amount field that belongs to the chosen criterion. Visibility is set before focus
// because a hidden control cannot take it, and CanFocus covers the call from FormShow, when the
// form may not be ready for focus.
void TF_OrdemVendaExportacaoTransferenciaEtq::rgCriterioClick(ui::TObject*) {
    const int c = rgCriterio->ItemIndex();
    edtQtdEtq->SetVisible(c == cQuantidade);
    edtPesoEtq->SetVisible(c == cPeso);
    lblKg->SetVisible(c == cPeso);
    if (c == cQuantidade && edtQtdEtq->CanFocus()) edtQtdEtq->SetFocus();
    if (c == cPeso && edtPesoEtq->CanFocus()) edtPesoEtq->SetFocus();
}

// Counts the destination's production line rows for the company; one row is enough. A null company
// matches no row in SQL, so a label without one is rejected. It is called once per candidate
// label, inside the transfer's transaction.
bool TF_OrdemVendaExportacaoTransferenciaEtq::EmpresaPermitida(double Destino, const Variant& Empresa) {
    try {
        db::TQuery q("Q_EmpresaPermitida");
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText(
            "SELECT /*PRG #8169*/ COUNT(*) QUANTIDADE FROM KORVA_VEN.ORDEM_VENDA_LINHA_PRODUCAO\n"
            " WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND CODIGO_EMPRESA = :CODIGO_EMPRESA");
        q.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Destino));
        q.ParamByName("CODIGO_EMPRESA").SetValue(Empresa);
        q.Open();
        return q.FieldByName("QUANTIDADE").AsFloat() > 0;
    } catch (const std::exception&) {
        // the rule counts a failed look-up as not admitted
        return false;
    }
}

// Works in two stages: first the destination must qualify by its payment terms, then the advance
// paid must cover what is due for each product. The first failure shows its warning and ends the
// check. With an empty product set only the first stage decides.
bool TF_OrdemVendaExportacaoTransferenciaEtq::VerificaAdiantamento(double Destino, const std::set<std::string>& Produtos) {
    const std::string mensagem = "Ordem Venda de Destino, esta utilizando o Pré-Pagamento como \"Produção\" e ";
    db::TQuery forma("Q_FormaPagamentoDestino");
    forma.SetDatabaseName("Data_Base");
    forma.SQL().SetText(
        "SELECT /*prg #7313*/ NVL(OV.PRE_PAGAMENTO, 'P') PRE_PAGAMENTO, OPI.ID_ORDEM_PAGAMENTO, OPI.TIPO,\n"
        "       KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(OV.ID_ORDEM_VENDA) VALIDA_PRE_PAGTO_FATURAMENTO\n"
        "  FROM KORVA_VEN.ORDEM_VENDA OV\n"
        "  LEFT JOIN KORVA_FIN.ORDEM_PAGAMENTO_ITEM OPI ON OPI.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
        " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        "UNION ALL\n"
        "SELECT NVL(OV.PRE_PAGAMENTO, 'P'), OPI.ID_ORDEM_PAGAMENTO, OPI.TIPO,\n"
        "       KORVA_VEN.PKG_ORDEM_VENDA.VALIDA_PRE_PAGTO_FATURAMENTO(OV.ID_ORDEM_VENDA)\n"
        "  FROM KORVA_VEN.ORDEM_VENDA OV\n"
        "  LEFT JOIN KORVA_VEN.INVOICE I ON I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
        "  LEFT JOIN KORVA_FIN.ORDEM_PAGAMENTO_ITEM OPI ON OPI.ID_INVOICE = I.ID_INVOICE\n"
        " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA");
    forma.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Destino));
    forma.Open();
    // One qualifying row is enough, so the loop stops at the first. The rows come from payment
    // items linked to the order itself and, by the UNION, from those linked to its invoices.
    bool qualifica = false;
    for (; !forma.Eof() && !qualifica; forma.Next()) {
        const Variant valida = forma.FieldByName("VALIDA_PRE_PAGTO_FATURAMENTO").AsVariant();
        const double v = Vazio(valida) ? 0 : valida.AsFloat();
        const std::string pre = forma.FieldByName("PRE_PAGAMENTO").AsString();
        // A row qualifies when the validation function gives 0 (null counts as 0), when
        // PRE_PAGAMENTO is "F", or when the function gives 1, PRE_PAGAMENTO is "P" and a payment
        // order of type "A" is linked. For example 1, "P" and no payment order does not qualify. A
        // null PRE_PAGAMENTO was already read as "P" by the query.
        qualifica = (v == 1 && pre == "P" && !forma.FieldByName("ID_ORDEM_PAGAMENTO").IsNull() &&
                     forma.FieldByName("TIPO").AsString() == "A") ||
                    v == 0 || pre == "F";
    }
    if (!qualifica) {
        Advertencia(mensagem + "a mesma não possui uma ordem de pagamento de adiantamento vinculada!");
        return false;
    }
    db::TQuery pago("Q_AdiantamentoPago");
    pago.SetDatabaseName("Data_Base");
    pago.SQL().SetText(
        "SELECT /*prg #7313*/ SUM(VALOR_VINCULADO) TOTAL_VALOR_VINCULADO,\n"
        "       LTRIM(TO_CHAR(SUM(VALOR_VINCULADO), '9G999G990D99')) TOTAL_MASCARA\n"
        "  FROM KORVA_FIN.ORDEM_PAGAMENTO_ITEM WHERE ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND TIPO = 'A'");
    pago.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Destino));
    pago.Open();
    // SUM over no rows gives null, not zero. The flag is kept beside the value because the
    // formatted sum is null too, and the warning then has to write "R$0" itself.
    const bool nadaPago = pago.FieldByName("TOTAL_VALOR_VINCULADO").IsNull();
    const double valorPago = nadaPago ? 0 : pago.FieldByName("TOTAL_VALOR_VINCULADO").AsFloat();
    // Each product is compared on its own with the whole amount paid; the dues are not added up.
    // With 5000 paid, a product owing 4000 passes and one owing 6000 stops the transfer.
    for (const std::string& produto : Produtos) {
        db::TQuery devido("Q_AdiantamentoDevido");
        devido.SetDatabaseName("Data_Base");
        devido.SQL().SetText(
            "SELECT /*prg #7313*/ FP.PERCENTUAL_ADIANTAMENTO,\n"
            "       ROUND(CASE WHEN ITP.SITUACAO = 'f' THEN ITP.QUANTIDADE_PRODUZIDA ELSE ITP.QUANTIDADE_PRODUZIR END\n"
            "             * OVI.VALOR_UNITARIO * FP.PERCENTUAL_ADIANTAMENTO / 100, 2) TOTAL_ITEM_ADIANTAMENTO,\n"
            "       LTRIM(TO_CHAR(ROUND(CASE WHEN ITP.SITUACAO = 'f' THEN ITP.QUANTIDADE_PRODUZIDA\n"
            "             ELSE ITP.QUANTIDADE_PRODUZIR END * OVI.VALOR_UNITARIO * FP.PERCENTUAL_ADIANTAMENTO / 100, 2),\n"
            "             '9G999G990D99')) TOTAL_ITEM_MASC\n"
            "  FROM KORVA_VEN.ORDEM_VENDA OV\n"
            "  JOIN KORVA_VEN.ORDEM_VENDA_ITEM OVI ON OVI.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
            "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = OVI.SEQUENCIAL_PRODUTO\n"
            "  JOIN KORVA_PCP.ITEM_TABELA_PCP ITP ON ITP.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
            "   AND ITP.SEQUENCIAL_PRODUTO = OVI.SEQUENCIAL_PRODUTO\n"
            "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n"
            "    ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
            " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
            " ORDER BY OVI.ID_ORDEM_VENDA_ITEM, ITP.ID_ITEM_TABELA_PCP");
        devido.ParamByName("ID_ORDEM_VENDA").SetValue(Variant(Destino));
        devido.ParamByName("CODIGO_PRODUTO").SetValue(Variant(produto));
        devido.Open();
        // A product that the destination does not have, or has without a production item, owes
        // nothing here and is skipped.
        if (devido.IsEmpty()) continue;
        // The due comes from the first row in the query's order. It is quantity times unit price
        // times percentage: 1000 produced at 20.00 with 30% gives 6000.00. The produced quantity
        // counts when SITUACAO is "f", otherwise the quantity to produce. Without payment terms
        // the product is null and is taken as 0.
        const double calculado = devido.FieldByName("TOTAL_ITEM_ADIANTAMENTO").IsNull()
                                     ? 0
                                     : devido.FieldByName("TOTAL_ITEM_ADIANTAMENTO").AsFloat();
        if (calculado <= valorPago) continue;
        const double percentual = devido.FieldByName("PERCENTUAL_ADIANTAMENTO").IsNull()
                                      ? 0
                                      : devido.FieldByName("PERCENTUAL_ADIANTAMENTO").AsFloat();
        Advertencia(mensagem + "o valor referente ao Adiantamento pago não corresponde aos " + Geral(percentual) +
                    "% conforme condição de pagamento! Valor Adiantamento Calculado R$" +
                    devido.FieldByName("TOTAL_ITEM_MASC").AsString() +
                    (nadaPago ? std::string(" Valor Adiantamento Pago R$0")
                              : " Valor Adiantamento Pago R$" + pago.FieldByName("TOTAL_MASCARA").AsString()));
        return false;
    }
    return true;
}

// Runs the whole transfer. The checks go from cheap to costly and each one that fails warns and
// returns with the dialog still open and nothing written. Writing starts only after all of them
// have passed.
void TF_OrdemVendaExportacaoTransferenciaEtq::B_TransferenciaClick(ui::TObject*) {
    // The count and weight tested below are stored by the fields' exit handlers, so this step has
    // to come before they are read.
    forms::ExecutaSaida(*this, false);
    const int criterio = rgCriterio->ItemIndex();
    double destino = 0;
    const std::string textoDestino = rtl::Trim(edtOrdemVenda->Text());
    if (textoDestino.empty() || !Numero(textoDestino, destino) ||
        Vazio(BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "ID_ORDEM_VENDA", "ID_ORDEM_VENDA", "", Variant(destino)))) {
        Advertencia("A Ordem de Venda destino não existe.\rInforme uma Ordem de Venda válida!");
        return;
    }
    if (destino == vIdOrdemVendaOrigem) {
        Advertencia("A Ordem de Venda destino não deve ser a mesma de origem.\rInforme uma Ordem de Venda válida!");
        return;
    }
    const std::string produto = ProdutoDigitado();
    // Ticked labels carry their own product, so only the other criteria demand one. A product
    // typed under the ticked criterion still counts: it narrows the walk below to that product.
    if (criterio != cSelecionadas &&
        Vazio(BuscaValorCampo("KORVA_VEN.PRODUTO", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "", Variant(produto)))) {
        Advertencia("Informe um produto válido!");
        edtProduto->SetFocus();
        return;
    }
    if (criterio == cQuantidade && QuantidadeCaixas <= 0) {
        Advertencia("Informe uma quantidade válida!\r\rQuantidade Informada = " + Geral(QuantidadeCaixas));
        edtQtdEtq->SetFocus();
        return;
    }
    if (criterio == cPeso && PesoCaixas <= 0) {
        Advertencia("Informe um peso válido!\r\rPeso Informado = " + Geral(PesoCaixas));
        edtPesoEtq->SetFocus();
        return;
    }
    db::TQuery& etiquetas = *Aba.Q_EtqOv;
    // the products whose advance is due: the one typed, else those of the ticked labels
    std::set<std::string> produtos;
    if (!produto.empty()) produtos.insert(produto);
    else if (criterio == cSelecionadas && etiquetas.Active()) {
        // Ticks are read by record index through ValueAt, so the dataset's current record does not
        // have to move for this.
        const db::TField& marca = etiquetas.FieldByName("SELECIONADO");
        const db::TField& codigo = etiquetas.FieldByName("CODIGO_PRODUTO");
        for (int r = 0; r < etiquetas.RecordCount(); ++r)
            if (etiquetas.ValueAt(r, marca).AsString() == "1") produtos.insert(etiquetas.ValueAt(r, codigo).AsString());
    }
    if (!VerificaAdiantamento(destino, produtos)) return;
    // Read before anything is moved, for use in the closing message.
    const std::string descricaoDestino =
        BuscaValorCampo("KORVA_VEN.ORDEM_VENDA", "DESCRICAO", "ID_ORDEM_VENDA", "", Variant(destino)).AsString();

    // The reading screen writes each box by itself, so this branch opens no transaction here and
    // sets no modal result: the dialog stays open after the readings.
    if (criterio == cLerEtiqueta) {
        auto& leitura = ui::Application().CreateForm<TF_OrdemVendaLeituraEtiquetas>("F_OrdemVendaLeituraEtiquetas");
        F_OrdemVendaLeituraEtiquetas = &leitura;
        // Frees the reading screen on every way out of this block, also when ShowModal throws. The
        // global pointer is cleared first so that it does not point to a freed form.
        struct Libera {
            TF_OrdemVendaLeituraEtiquetas& f;
            ~Libera() {
                F_OrdemVendaLeituraEtiquetas = nullptr;
                ui::Application().FreeComponent(f);
            }
        } libera{leitura};
        leitura.OrdemVendaOrigem = vIdOrdemVendaOrigem;
        leitura.OrdemVendaDestino = destino;
        // The reading screen takes everything before the first hyphen as the product code, so the
        // code must come first: "1234-Name" is read back as 1234.
        leitura.Produto = produto + "-" + lblProduto->Caption();
        leitura.ShowModal();
        return;
    }

    db::TDatabase& banco = *etiquetas.Database();
    // If a transaction is already open, this run joins it and leaves commit and rollback to its
    // owner; otherwise it starts and ends its own.
    const bool propria = !banco.InTransaction();
    const db::TBookmark atual = etiquetas.IsEmpty() ? db::TBookmark() : etiquetas.GetBookmark();
    etiquetas.DisableControls();
    if (propria) banco.StartTransaction();
    int movidas = 0, rejeitadas = 0;
    double pesoMovido = 0, pesoRejeitado = 0;
    // Shared ending for success and failure. It runs after the commit or rollback so that the
    // reload shows the final state, removes the filter before reloading so that all labels return,
    // and turns the controls on last to match DisableControls.
    auto fecha = [&] {
        etiquetas.OnFilterRecord = nullptr;
        etiquetas.SetFiltered(false);
        Aba.Abre(Aba.IdOrdemVenda);
        (void)atual;
        etiquetas.EnableControls();
    };
    try {
        const std::string codigo = produto;
        if (!codigo.empty()) {
            // The code is captured by value, so the filter does not depend on a local variable of
            // this block while it is attached to the tab's dataset.
            etiquetas.OnFilterRecord = [codigo](db::TDataSet& d) {
                return d.FieldByName("CODIGO_PRODUTO").AsString() == codigo;
            };
            etiquetas.SetFiltered(true);
        }
        // Writes the new order straight to the table by the label's id. The open dataset is not
        // changed by it, so the walk keeps its place and the labels moved disappear only with the
        // reload.
        auto move = [&] {
            db::TQuery bloco("Q_TransfereEtiqueta");
            bloco.SetDatabaseName("Data_Base");
            bloco.SQL().SetText(
                "BEGIN\n"
                "UPDATE /*PRG #8169*/ KORVA_PCP.LOTE_ENTRADA L SET L.ID_ORDEM_VENDA = :ID_ORDEM_VENDA_DESTINO "
                "WHERE L.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA;\n"
                "END;");
            bloco.ParamByName("ID_ORDEM_VENDA_DESTINO").SetValue(Variant(destino));
            bloco.ParamByName("ID_LOTE_ENTRADA").SetValue(etiquetas.FieldByName("ID_LOTE_ENTRADA").AsVariant());
            bloco.ExecSQL();
        };
        auto admitida = [&] { return EmpresaPermitida(destino, etiquetas.FieldByName("CODIGO_EMPRESA").AsVariant()); };
        // Loaded once, so that the product test for each ticked label needs no query of its own.
        std::set<std::string> produtosDestino;
        if (criterio == cSelecionadas) {
            db::TQuery q("Q_ProdutosDestino");
            q.SetDatabaseName("Data_Base");
            q.SQL().SetText(
                "SELECT P.CODIGO_PRODUTO FROM KORVA_VEN.ORDEM_VENDA_ITEM I\n"
                "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO WHERE I.ID_ORDEM_VENDA = :ID");
            q.ParamByName("ID").SetValue(Variant(destino));
            for (q.Open(); !q.Eof(); q.Next()) produtosDestino.insert(q.FieldByName("CODIGO_PRODUTO").AsString());
        }
        etiquetas.First();
        while (!etiquetas.Eof()) {
            // The limit is tested before each label, against those moved and not those seen.
            // Asking for 3 when the second label is rejected goes on to the fourth.
            if (criterio == cQuantidade && movidas >= QuantidadeCaixas) break;
            // Labels are moved whole, so the total may pass the weight asked: with 50 asked and
            // labels of 20, the totals are 20, 40 and 60, and the walk stops at 60.
            if (criterio == cPeso && pesoMovido >= PesoCaixas) break;
            if (criterio == cSelecionadas) {
                if (etiquetas.FieldByName("SELECIONADO").AsString() != "1") {
                    // The continue skips the Next at the foot of the loop, so the step has to be
                    // made here or the walk would stay on this label for ever.
                    etiquetas.Next();
                    continue;
                }
                // A ticked label of a product outside the destination ends the whole run by
                // exception, unlike a company that is not admitted, which just leaves that label
                // behind.
                if (!produtosDestino.count(etiquetas.FieldByName("CODIGO_PRODUTO").AsString()))
                    throw rtl::Exception(
                        "Operação não Permitida! O Produto da Etiqueta selecionada não pertence à Ordem de Venda "
                        "Destino!");
            }
            // A missing weight counts as 0: under the weight criterion such a label is moved
            // without bringing the limit nearer.
            const double peso = etiquetas.FieldByName("PESO_LIQUIDO").IsNull()
                                    ? 0
                                    : etiquetas.FieldByName("PESO_LIQUIDO").AsFloat();
            if (admitida()) {
                move();
                ++movidas;
                pesoMovido += peso;
            } else {
                ++rejeitadas;
                pesoRejeitado += peso;
            }
            etiquetas.Next();
        }
        if (propria && banco.InTransaction()) banco.Commit();
    } catch (const std::exception& e) {
        // Rollback comes before the reload in fecha, otherwise the grid would show moves that were
        // then undone.
        if (propria && banco.InTransaction()) banco.Rollback();
        fecha();
        SetModalResult(ui::mrCancel);
        // The exception is thrown again with the closing words added, so the caller or the
        // application shows it; the mrCancel set above closes the dialog.
        throw rtl::Exception(std::string(e.what()) + "\r\r" + "Operação não concluída!");
    }
    fecha();
    const std::string descricaoProduto = lblProduto->Caption();
    std::string texto = "Processo finalizado!";
    // Rejected labels do not make the run fail; they are reported in kilograms under the weight
    // criterion and as a number of labels otherwise.
    if (rejeitadas > 0)
        texto += std::string("\r\r") + "Por não existir a \"Empresa de Produção\" da etiqueta flegada com permissão de produção" +
                 "\r" + "na Ordem de Venda Destino, " +
                 (criterio == cPeso ? Geral(pesoRejeitado) + " Kg´s foram rejeitados."
                                    : Geral(rejeitadas) + " etiquetas foram rejeitadas.") +
                 "\r\r";
    texto += "\r\r";
    const std::string ordem = "para a Ordem de Venda " + Geral(destino) + "-" + descricaoDestino + ".";
    if (criterio == cQuantidade)
        texto += "Foram transferidas " + Geral(movidas) + " etiquetas do produto " + produto + "-" + descricaoProduto +
                 "\r" + ordem;
    else if (criterio == cPeso)
        texto += "Foram transferidos " + Geral(pesoMovido) + " Kg´s do produto " + produto + "-" + descricaoProduto +
                 "\r" + ordem;
    else
        texto += "Foram transferidas " + Geral(movidas) + " etiquetas " + "\r" + ordem;
    ui::Application().MessageBox(texto, ".:: Informação ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
    // Reached also when no label was moved, so mrOk means that the run finished, not that
    // something changed.
    SetModalResult(ui::mrOk);
}
