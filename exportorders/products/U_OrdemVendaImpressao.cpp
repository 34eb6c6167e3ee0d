/*
 * Builds the export order's sales contract in two layouts from one query, and runs the dialog that
 * previews or prints it. The constructor fixes the SQL, wraps it in one pipeline and lays out both
 * reports over it; opening the query for an order is left to the dialog. A click reopens the
 * query, takes the configured layout and sends it to screen or printer. What depends on the row,
 * such as hidden address lines and the shipment period, is settled in BeforePrint handlers while
 * the report runs. If asked, the same click then hands the order's products to the technical sheet
 * form.
 */
#include "exportorders/products/U_OrdemVendaImpressao.h"

#include "common/forms/U_Preview.h"
#include "common/routines/U_RotinasGlobais.h"
#include "exportorders/products/PecasRelatorio.h"
#include "exportorders/products/U_RFichaTecnica.h"
#include "platform/rtl/SysUtils.h"

namespace {

using pecas_relatorio::Em;
using pecas_relatorio::Rotulo;

// A country or port stored as "Brasil" prints in English.
std::string Ingles(const std::string& coluna) {
    // The comparison ignores case but the ELSE branch keeps the stored spelling: 'brasil' gives
    // 'BRAZIL', 'Chile' stays 'Chile' and a null stays null.
    return "CASE WHEN UPPER(" + coluna + ") = 'BRASIL' THEN 'BRAZIL' ELSE " + coluna + " END";
}

// Select-list fragment for one party: e is the alias of its entity row, p that of its country, and
// prefixo starts the column names, so "IMPORTER" yields IMPORTER_ENDERECO to IMPORTER_FONE. The
// number is joined only when there is one ('Rua A' with 12 gives 'Rua A, 12'). The text ends in a
// comma, so another column must follow it in the SELECT.
std::string Parte(const std::string& prefixo, const std::string& e, const std::string& p) {
    return e + ".ENDERECO || CASE WHEN " + e + ".NUMERO IS NOT NULL THEN ', ' || " + e + ".NUMERO END " + prefixo +
           "_ENDERECO,\n       " + e + ".BAIRRO " + prefixo + "_BAIRRO, " + e + ".CIDADE " + prefixo + "_CIDADE, " +
           Ingles(p + ".NOME") + " " + prefixo + "_PAIS, " + e + ".E_MAIL " + prefixo + "_EMAIL, " + e + ".TELEFONE " +
           prefixo + "_FONE,\n       ";
}

// Places a data field on a band and names the component after the field. The field must be a
// column alias of Q_Relatorio; an empty formato leaves the display format blank.
print::TDBText& Campo(print::TBand& b, const std::string& campo, double left, double top, double width,
                      const std::string& formato = "") {
    auto& t = Em<print::TDBText>(b, "", left, top, width);
    t.Name = campo;
    t.DataField = campo;
    t.DisplayFormat = formato;
    return t;
}

}  // namespace

// The steps build on each other: the query exists before the pipeline that reads it, and the
// pipeline before Monta, which stores its address in the reports and in their handlers.
TRelatoriosOrdemVenda::TRelatoriosOrdemVenda() {
    Q_Relatorio = std::make_unique<db::TQuery>("Q_Relatorio");
    Q_Relatorio->SetDatabaseName("Data_Base");
    // The column aliases are the field names that Monta places, so an alias and its use change
    // together. Items and products are inner joins, so an order without items gives no row and an
    // empty contract; the parties, countries, port and payment form are left joins and may be
    // missing. VALOR_ADIANTAMENTO sums the items in its own subquery because each row holds a
    // single item: 50,000.00 at 30 percent gives 15,000.00, and an order without a payment form
    // gives 0.
    Q_Relatorio->SQL().SetText(
        "SELECT OV.NUMERO_REFERENCIA_CLIENTE REFERENCE,\n"
        "       'Contract Nº: ' || OV.NUMERO_REFERENCIA_FRIGORIFICO NUMBER_CONTRACT,\n"
        "       " + Ingles("PD.NOME") + " DESTIANTION_COUNTRY,\n"
        "       EMP.RAZAO_SOCIAL EMPRESA_RAZAO, EMP.ENDERECO || ', ' || EMP.NUMERO EMPRESA_ENDERECO_SIMPLIFICADO,\n"
        "       EMP.CIDADE EMPRESA_CIDADE, " + Ingles("PE.NOME") + " EMPRESA_PAIS, EMP.CNPJ EMPRESA_CNPJ,\n"
        "       EMP.CIDADE || ' - ' || " + Ingles("PE.NOME") + " ORIGIN,\n"
        "       OV.ENDERECO_CLIENTE, CLI.RAZAO_SOCIAL IMPORTER_NOME, " + Parte("IMPORTER", "ECL", "PCL") +
        "OV.ENDERECO_CONSIGNATARIO, CON.RAZAO_SOCIAL CONSIGNEE_NOME, " + Parte("CONSIGNEE", "ECO", "PCO") +
        "OV.ENDERECO_NOTIFICADO, NTF.RAZAO_SOCIAL NOTIFY_RAZAO_SOCIAL, " + Parte("NOTIFY", "ENO", "PNO") +
        "REP.RAZAO_SOCIAL TRADER_NOME, " + Parte("TRADER", "ERE", "PRE") +
        "NVL(FU.NOME, NVL(OV.USUARIO_CRIACAO, USER)) SALES_NOME,\n"
        "       OV.BANCO_EXTERIOR BANCO_EXTERIOR_OV, OV.BANCO_BRASIL, UPPER(OV.MARCA) MARCA,\n"
        "       " + Ingles("PD.NOME") + " DESTINATION, OV.VALIDITY, OV.TEMPERATURE, OV.PACKING, OV.INSURANCE,\n"
        "       FP.DESCRICAO PAYMENT_CONDITIONS, INC.DESCRICAO FREIGHT_CONDITIONS, " + Ingles("PO.DESCRICAO") +
        " DESCRICAO_PORTO,\n"
        "       REPLACE(REPLACE(OV.OBSERVACAO_CONDICAO, CHR(13), ''), CHR(10), '') OBSERVACAO_CONDICAO,\n"
        "       ROUND((SELECT SUM(I2.QUANTIDADE * I2.VALOR_UNITARIO) FROM KORVA_VEN.ORDEM_VENDA_ITEM I2\n"
        "               WHERE I2.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA) * NVL(FP.PERCENTUAL_ADIANTAMENTO, 0) / 100, 2)\n"
        "         VALOR_ADIANTAMENTO,\n"
        "       CASE WHEN NVL(OV.EXIGENCIA, 0) = 0 THEN 'NO' ELSE 'YES' END EXIGENCIA,\n"
        "       OV.REQUER_INSPECAO, OV.INSPETOR, OV.LICENCA_IMPORTACAO, OV.OUTRAS_INSTRUCOES, OV.OBSERVACAO_EXIGENCIA,\n"
        "       P.CODIGO_PRODUTO, P.DESCRICAO_EXPORTACAO DESCRICAO_PRODUTO,\n"
        "       I.QUANTIDADE QUANTIDADE_TONELADA, I.VALOR_UNITARIO, I.QUANTIDADE * I.VALOR_UNITARIO VALOR_TOTAL,\n"
        "       OV.SHIP_ANO_INICIO, 'Week ' || OV.SHIP_SEMANA_INICIO SHIP_SEMANA_INICIO,\n"
        "       OV.SHIP_ANO_FINAL, 'Week ' || OV.SHIP_SEMANA_FINAL SHIP_SEMANA_FINAL\n"
        "  FROM KORVA_VEN.ORDEM_VENDA OV\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OV.CODIGO_EMPRESA\n"
        "  JOIN KORVA_VEN.ORDEM_VENDA_ITEM I ON I.ID_ORDEM_VENDA = OV.ID_ORDEM_VENDA\n"
        "  JOIN KORVA_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN KORVA_FIS.PAIS PE ON PE.ID_PAIS = EMP.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CLI ON CLI.CODIGO_CLIENTE = OV.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ECL ON ECL.ID_ENTIDADE = CLI.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_FIS.PAIS PCL ON PCL.ID_PAIS = ECL.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE CON ON CON.CODIGO_CLIENTE = OV.CODIGO_CONSIGNATARIO\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ECO ON ECO.ID_ENTIDADE = CON.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_FIS.PAIS PCO ON PCO.ID_PAIS = ECO.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE NTF ON NTF.CODIGO_CLIENTE = OV.CODIGO_NOTIFICADO\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ENO ON ENO.ID_ENTIDADE = NTF.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_FIS.PAIS PNO ON PNO.ID_PAIS = ENO.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIN.REPRESENTANTE REP ON REP.CODIGO_REPRESENTANTE = OV.CODIGO_AGENTE\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE ERE ON ERE.ID_ENTIDADE = REP.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_FIS.PAIS PRE ON PRE.ID_PAIS = ERE.ID_PAIS\n"
        "  LEFT JOIN KORVA_FIS.PAIS PD ON PD.ID_PAIS = OV.PAIS_DESTINO\n"
        "  LEFT JOIN KORVA_VEN.PORTO PO ON PO.SEQUENCIAL_PORTO = OV.PORTO_DESTINO\n"
        "  LEFT JOIN KORVA_VEN.INCOTERMS INC ON INC.ID_INCOTERMS = OV.ID_INCOTERMS\n"
        "  LEFT JOIN KORVA_VEN.FORMA_PAGAMENTO_EXPORTACAO FP\n"
        "         ON FP.ID_FORMA_PAGAMENTO_EXPORTACAO = OV.ID_FORMA_PAGAMENTO_EXPORTACAO\n"
        "  LEFT JOIN KORVA_RH.FUNCIONARIO FU ON FU.USERNAME = NVL(OV.USUARIO_CRIACAO, USER)\n"
        " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA\n"
        " ORDER BY I.ID_ORDEM_VENDA_ITEM");
    // One pipeline serves both reports, so a single opening of the query feeds whichever layout is
    // chosen.
    pipeline_ = std::make_unique<print::TDBPipeline>(*Q_Relatorio);
    RB_Relatorio = std::make_unique<print::TReport>();
    ppRep_LayoutB = std::make_unique<print::TReport>();
    Monta(*RB_Relatorio, true);
    Monta(*ppRep_LayoutB, false);
}

// The reports hold the raw address of pipeline_. As it is declared after them, it would be
// destroyed first by default; releasing the reports here keeps that address valid for as long as
// they live.
TRelatoriosOrdemVenda::~TRelatoriosOrdemVenda() {
    RB_Relatorio.reset();
    ppRep_LayoutB.reset();
}

// Only the exact value "A" selects the A4 layout; any other value, an empty one included, gives
// layout B.
print::TReport& TRelatoriosOrdemVenda::Layout() {
    return ValorConfiguracao("Layout_Ordem_Venda").AsString() == "A" ? *RB_Relatorio : *ppRep_LayoutB;
}

// Lays out one report over the shared pipeline. layoutA changes the paper, adds the trader block
// and words the price heading differently; the rest is common, so an edit here reaches both
// layouts. Positions are counted from the left and top of the band or region that holds the
// component.
void TRelatoriosOrdemVenda::Monta(print::TReport& r, bool layoutA) {
    r.ReportTitle = "Sales Contract";
    r.PageSetup.PaperSize = layoutA ? print::TPaperSize::A4 : print::TPaperSize::Letter;
    r.DataPipeline = pipeline_.get();
    print::TGroup& g = r.AddGroup("REFERENCE");
    print::TBand& h = g.Header;
    auto& logo = Em<print::TImage>(h, "", 0, 0, 35, 18);
    logo.Name = "imgLogo";
    Rotulo(h, "REFERENCE:", 140, 0, 25);
    Campo(h, "REFERENCE", 165, 0, 25);
    Campo(h, "EMPRESA_RAZAO", 40, 0, 95).Font.Bold = true;
    Campo(h, "EMPRESA_ENDERECO_SIMPLIFICADO", 40, 5, 95);
    Campo(h, "ORIGIN", 40, 10, 95);
    Campo(h, "NUMBER_CONTRACT", 140, 5, 50);
    // y runs down the header and each block adds its height: the exporter lines take it from 22 to
    // 49, the three parties of 32 each to 145, and the trader block of layout A to 172.
    double y = 22;
    Rotulo(h, "Exporter", 0, y, 40);
    Campo(h, "EMPRESA_RAZAO", 40, y, 150), y += 5;
    Rotulo(h, "RUC", 0, y, 40, false), Campo(h, "EMPRESA_CNPJ", 40, y, 150), y += 5;
    Rotulo(h, "Address", 0, y, 40, false), Campo(h, "EMPRESA_ENDERECO_SIMPLIFICADO", 40, y, 150), y += 5;
    Rotulo(h, "City", 0, y, 40, false), Campo(h, "EMPRESA_CIDADE", 40, y, 150), y += 5;
    Rotulo(h, "Country", 0, y, 40, false), Campo(h, "EMPRESA_PAIS", 40, y, 150), y += 7;
    // the parties: a free-text address prints as a memo instead of the structured lines
    struct Bloco {
        // memo is the column with the free-text address, prefixo the start of the structured
        // columns built by Parte.
        const char *titulo, *nome, *memo, *prefixo;
        bool email;
    };
    const Bloco blocos[] = {{"Buyer", "IMPORTER_NOME", "ENDERECO_CLIENTE", "IMPORTER", true},
                            {"Consignee", "CONSIGNEE_NOME", "ENDERECO_CONSIGNATARIO", "CONSIGNEE", true},
                            {"Notify", "NOTIFY_RAZAO_SOCIAL", "ENDERECO_NOTIFICADO", "NOTIFY", true}};
    struct Partes {
        // What the header's BeforePrint needs to switch a party between its two forms. The
        // pointers refer to components owned by the band, so they stay valid as long as the report
        // does.
        print::TMemo* memo;
        std::vector<print::TReportComponent*> linhas;
        std::string campoMemo;
    };
    // Shared ownership lets the list outlive Monta: the handler stored in the band keeps its own
    // copy of the pointer.
    auto partes = std::make_shared<std::vector<Partes>>();
    for (const Bloco& b : blocos) {
        auto& regiao = h.Add<print::TRegion>(std::string("reg") + b.titulo);
        regiao.Top = y;
        regiao.Width = 197;
        print::TBand& c = regiao.Contents();
        Rotulo(c, b.titulo, 0, 0, 40);
        Campo(c, b.nome, 40, 0, 150);
        Partes p;
        p.campoMemo = b.memo;
        // The memo starts at 5, the same place as the first structured line. The two forms overlap
        // by design of the positions, so the handler below must show just one of them.
        p.memo = &Em<print::TMemo>(c, "", 40, 5, 150, 10);
        p.memo->DataField = b.memo;
        double ly = 5;
        const std::string pre = b.prefixo;
        std::vector<std::pair<const char*, std::string>> linhas = {
            {"Address", pre + "_ENDERECO"}, {"City", pre + "_CIDADE"}, {"Country", pre + "_PAIS"}, {"Tel.", pre + "_FONE"}};
        if (b.email) linhas.push_back({"eMail", pre + "_EMAIL"});
        for (const auto& [rotulo, campo] : linhas) {
            p.linhas.push_back(&Rotulo(c, rotulo, 0, ly, 40, false));
            p.linhas.push_back(&Campo(c, campo, 40, ly, 150));
            ly += 5;
        }
        // With five lines ly ends at 30, so the region is 32 high, leaving a gap of 2 before the
        // next party.
        regiao.Height = ly + 2;
        y += regiao.Height;
        partes->push_back(std::move(p));
    }
    // Ends on the last component of the header's list, the anchor that the sales block moves with
    // when no trader block is added.
    print::TReportComponent* ultimo = nullptr;
    for (const auto& c : h.Components()) ultimo = c.get();
    if (layoutA) {
        auto& trader = h.Add<print::TRegion>("regTrader");
        trader.Top = y;
        trader.Width = 197;
        trader.Height = 27;
        print::TBand& c = trader.Contents();
        Rotulo(c, "Trader", 0, 0, 40), Campo(c, "TRADER_NOME", 40, 0, 150);
        Rotulo(c, "Address", 0, 5, 40, false), Campo(c, "TRADER_ENDERECO", 40, 5, 150);
        Rotulo(c, "City", 0, 10, 40, false), Campo(c, "TRADER_CIDADE", 40, 10, 150);
        Rotulo(c, "Country", 0, 15, 40, false), Campo(c, "TRADER_PAIS", 40, 15, 150);
        Rotulo(c, "Tel:", 0, 20, 40, false), Campo(c, "TRADER_FONE", 40, 20, 150);
        y += trader.Height;
        ultimo = &trader;
    }
    // Anchored to the block before it, so that it follows when that block changes height. Its
    // bottom row carries the headings of the item columns; their left positions 0, 20, 52, 145 and
    // 172 match the fields in the detail band and must move with them.
    auto& vendas = h.Add<print::TRegion>("regVendas");
    vendas.Top = y;
    vendas.Width = 197;
    vendas.Height = 18;
    vendas.ShiftRelativeTo = ultimo;
    Rotulo(vendas.Contents(), "Sales Person", 0, 0, 40), Campo(vendas.Contents(), "SALES_NOME", 40, 0, 150);
    Rotulo(vendas.Contents(), "Destination Country :", 0, 5, 40), Campo(vendas.Contents(), "DESTIANTION_COUNTRY", 40, 5, 150);
    Rotulo(vendas.Contents(), "INCLUDED PRODUCTS", 0, 11, 60);
    Rotulo(vendas.Contents(), "ID", 0, 15, 20);
    Rotulo(vendas.Contents(), "QUANTITY(Kg)", 20, 15, 30);
    Rotulo(vendas.Contents(), "DESCRIPTION", 52, 15, 90);
    Rotulo(vendas.Contents(), layoutA ? "UNIT PRICE US$" : "US$", 145, 15, 25);
    Rotulo(vendas.Contents(), "TOTAL US$", 172, 15, 25);
    // Runs when the header is about to print, because logo and addresses depend on data not yet
    // loaded when the layout is built. Without a company logo the picture is left as it was.
    h.BeforePrint = [partes, &logo, pipeline = pipeline_.get()](print::TBand&) {
        if (auto l = LogotipoEmpresa()) logo.Picture.assign(l->begin(), l->end());
        for (Partes& p : *partes) {
            // A non-empty free text wins over the structured lines. Both sides are set on each
            // run, since the same components serve the next order printed.
            const bool livre = !pipeline->FieldValue(p.campoMemo).AsString().empty();
            p.memo->Visible = livre;
            for (print::TReportComponent* c : p.linhas) c->Visible = !livre;
        }
    };

    r.Detail.Height = 5;
    // One band per row of the query, thus per order item, in the order of the item ids. Quantities
    // show three decimals and money two, the same as in the totals.
    Campo(r.Detail, "CODIGO_PRODUTO", 0, 0, 20);
    Campo(r.Detail, "QUANTIDADE_TONELADA", 20, 0, 30, "#,0.000;-#,0.000").Alignment = print::TAlignment::Right;
    Campo(r.Detail, "DESCRICAO_PRODUTO", 52, 0, 90);
    Campo(r.Detail, "VALOR_UNITARIO", 145, 0, 25, "#,0.00;-#,0.00").Alignment = print::TAlignment::Right;
    Campo(r.Detail, "VALOR_TOTAL", 172, 0, 25, "#,0.00;-#,0.00").Alignment = print::TAlignment::Right;

    print::TBand& f = g.Footer;
    f.Height = 0;
    auto& totais = f.Add<print::TRegion>("regTotais");
    totais.Width = 197;
    totais.Height = 7;
    Rotulo(totais.Contents(), "Total", 0, 1, 20);
    auto& somaQtd = Em<print::TDBCalc>(totais.Contents(), "", 20, 1, 30);
    somaQtd.Name = "calcQuantidade";
    somaQtd.DataField = "QUANTIDADE_TONELADA";
    somaQtd.DisplayFormat = "#,0.000;-#,0.000";
    Campo(totais.Contents(), "FREIGHT_CONDITIONS", 52, 1, 90);
    auto& somaValor = Em<print::TDBCalc>(totais.Contents(), "", 172, 1, 25);
    somaValor.Name = "calcTotal";
    somaValor.DataField = "VALOR_TOTAL";
    somaValor.DisplayFormat = "#,0.00;-#,0.00";
    // The footer regions get no Top; totals, conditions and banks are chained through
    // ShiftRelativeTo, each following the one above it.
    auto& condicoes = f.Add<print::TRegion>("regCondicoes");
    condicoes.Width = 197;
    condicoes.ShiftRelativeTo = &totais;
    print::TBand& c = condicoes.Contents();
    double cy = 0;
    Rotulo(c, "Total of Advanced : ", 0, cy, 40), Campo(c, "VALOR_ADIANTAMENTO", 40, cy, 40, "#,0.00;-#,0.00"), cy += 6;
    const std::pair<const char*, const char*> linhas[] = {
        {"BRAND", "MARCA"},         {"VALIDITY", "VALIDITY"},       {"TEMPERATURE", "TEMPERATURE"},
        {"PACKING", "PACKING"},     {"SHIPMENTS DATE", ""},         {"ORIGIN", "EMPRESA_PAIS"},
        {"DESTINATION", "DESTINATION"}, {"FREIGHT CONDITIONS", "FREIGHT_CONDITIONS"},
        {"PAYMENT CONDITIONS", "PAYMENT_CONDITIONS"}, {"PORT OF DESTINATION", "DESCRICAO_PORTO"},
        {"INSURANCE", "INSURANCE"}};
    print::TLabel* periodo = nullptr;
    for (const auto& [rotulo, campo] : linhas) {
        Rotulo(c, rotulo, 0, cy, 45);
        // The entry with an empty field name marks the shipment line, which no single column can
        // fill. It is the one place that sets periodo, and the footer's handler uses that pointer
        // without a test, so the entry has to stay in the list.
        if (*campo) {
            Campo(c, campo, 45, cy, 150);
        } else {
            // start year / start week - end year / end week
            periodo = &Em<print::TLabel>(c, "", 45, cy, 150);
            periodo->Name = "lblShipmentsDate";
        }
        cy += 5;
    }
    Rotulo(c, "OBSERVATION", 0, cy, 45);
    auto& observacao = Em<print::TMemo>(c, "", 45, cy, 150, 5);
    observacao.DataField = "OBSERVACAO_CONDICAO";
    cy += 6;
    // cy has passed 6 for the advance, 11 lines of 5 and 6 for the observation, so the region is
    // 67 high; a line added to the list enlarges it by itself.
    condicoes.Height = cy;
    auto& bancos = f.Add<print::TRegion>("regBancos");
    bancos.Width = 197;
    bancos.Height = 42;
    bancos.ShiftRelativeTo = &condicoes;
    print::TBand& b = bancos.Contents();
    Rotulo(b, "BENEFECIARY'S BANK:", 0, 0, 60);
    Em<print::TMemo>(b, "", 0, 5, 95, 15).DataField = "BANCO_BRASIL";
    Em<print::TMemo>(b, "", 0, 21, 95, 15).DataField = "BANCO_EXTERIOR_OV";
    Rotulo(b, "EXIGENCES:", 100, 0, 30), Campo(b, "EXIGENCIA", 130, 0, 60);
    Rotulo(b, "Requires Inspections:", 100, 5, 35, false), Campo(b, "REQUER_INSPECAO", 135, 5, 60);
    Rotulo(b, "Inspector:", 100, 10, 35, false), Campo(b, "INSPETOR", 135, 10, 60);
    Rotulo(b, "Import Licence:", 100, 15, 35, false), Campo(b, "LICENCA_IMPORTACAO", 135, 15, 60);
    Rotulo(b, "Others Instructions:", 100, 20, 35, false), Campo(b, "OUTRAS_INSTRUCOES", 135, 20, 60);
    Rotulo(b, "Obs.:", 100, 25, 35, false);
    Em<print::TMemo>(b, "", 135, 25, 60, 15).DataField = "OBSERVACAO_EXIGENCIA";
    // Composes the period when the footer prints. The week columns already carry the word from the
    // SQL, so weeks 10 to 14 of 2024 read "2024/Week 10-2024/Week 14".
    f.BeforePrint = [periodo, pipeline = pipeline_.get()](print::TBand&) {
        auto texto = [&](const char* campo) { return pipeline->FieldValue(campo).AsString(); };
        periodo->Caption = texto("SHIP_ANO_INICIO") + "/" + texto("SHIP_SEMANA_INICIO") + "-" + texto("SHIP_ANO_FINAL") +
                           "/" + texto("SHIP_SEMANA_FINAL");
    };

    r.PageFooter.Height = 14;
    // The signature lines belong to the page footer, not to the group's, so they are tied to the
    // page and not to the end of the items.
    Em<print::TLine>(r.PageFooter, "", 10, 6, 70, 0.3);
    Rotulo(r.PageFooter, "BUYER", 10, 7, 70);
    Campo(r.PageFooter, "IMPORTER_NOME", 10, 11, 70);
    Em<print::TLine>(r.PageFooter, "", 110, 6, 70, 0.3);
    Rotulo(r.PageFooter, "SELLER", 110, 7, 70);
    Campo(r.PageFooter, "EMPRESA_RAZAO", 110, 11, 70);
}

// Relatorios is kept by reference and must outlive the dialog. Itens is a function called at print
// time, so the items are fetched when they are needed.
TF_OrdemVendaImpressao::TF_OrdemVendaImpressao(TRelatoriosOrdemVenda& Relatorios, double IdOrdemVenda,
                                               std::function<db::TDataSet&()> Itens)
    : relatorios_(Relatorios), idOrdemVenda_(IdOrdemVenda), itens_(std::move(Itens)) {
    SetCaption("Impressão Ordem Venda Exportação");
    chkFichaTecnica = &ui::CreateControl<ui::TCheckBox>(*this, "chkFichaTecnica", this);
    chkFichaTecnica->SetCaption("Imprimir Ficha Técnica dos Produtos");
    // Both buttons share one handler, which tells print from preview by comparing Sender with
    // B_Imprime.
    B_Imprime->OnClick = [this](ui::TObject* s) { B_VisualizaClick(s); };
}

// Prints or previews the contract and then, if the box is ticked, the technical sheets of the
// order's products to the same destination.
void TF_OrdemVendaImpressao::B_VisualizaClick(ui::TObject* Sender) {
    TF_Print_Form5::B_VisualizaClick(Sender);
    db::TQuery& q = *relatorios_.Q_Relatorio;
    // Closing first makes the new parameter take effect and reads the order again, so a second
    // click shows what has been stored since.
    q.Close();
    q.ParamByName("ID_ORDEM_VENDA").SetAsFloat(idOrdemVenda_);
    q.Open();
    print::TReport& relatorio = relatorios_.Layout();
    const bool imprime = Sender == B_Imprime;
    if (imprime) {
        relatorio.DeviceType = "Printer";
        ImprimeRelatorio(relatorio);
    } else {
        relatorio.DeviceType = "Screen";
        auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
        preview->Execute(relatorio);
    }
    if (!chkFichaTecnica->Checked()) return;
    db::TDataSet& itens = itens_();
    // The first row must be current here, because its product is the one put into the sheet form
    // below.
    itens.First();
    auto ficha = ui::MakeOwned<TF_RFichaTecnica>("F_RFichaTecnica");
    // Key 1 of the list is what the sheet's main query reads, so products left from an earlier run
    // are removed before this order's are added.
    LimpaClausulaIn(1);
    // The sheet's click handler refuses to run without a chosen product, so the first item is
    // entered as a user would do it: the exit handler turns its code into the product id, and
    // aborts if the code is unknown.
    if (!itens.IsEmpty()) {
        ficha->edtProduto->SetText(itens.FieldByName("CODIGO_PRODUTO").AsString());
        ficha->edtProdutoExit(ficha->edtProduto);
    }
    // A product on two items still gives one sheet, since the main query tests membership with IN.
    // The loop moves the cursor of the caller's dataset and leaves it at the end.
    for (itens.First(); !itens.Eof(); itens.Next()) InsereClausulaIn(1, rtl::Variant(itens.FieldByName("SEQUENCIAL_PRODUTO").AsFloat()));
    // The contract goes abroad, so the sheets are asked for in the export layout instead of the
    // commercial one.
    ficha->chkComercial->SetChecked(false);
    ficha->chkExportacao->SetChecked(true);
    // The sheet form compares Sender with its own B_Imprime, so its button is passed, not this
    // dialog's; the cast gives both branches the type TObject*.
    ficha->B_VisualizaClick(imprime ? static_cast<ui::TObject*>(ficha->B_Imprime) : ficha->B_Visualiza);
}
