/*
 * Lays out and fills the payment receipts, one page for each. The constructor defines the
 * in-memory dataset and binds the report to it through a pipeline, Abre loads the receipts into
 * that dataset, and during printing DetalheAntesDeImprimir writes the texts that no single column
 * holds. Abre has to run before printing, since the constructor leaves the dataset without rows.
 * Column and label names are plain strings repeated in these three places and must stay in step.
 */
#include "payments/batchcheques/U_Recibo_Cheque.h"

#include "common/forms/RelatorioLista.h"
#include "platform/rtl/Strings.h"

namespace {

// Differs from the shared helper in its default size of 10 and in the order of the last two
// arguments, which are swapped in the call.
print::TLabel& Rotulo(print::TBand& b, const std::string& nome, const std::string& texto, double left, double top,
                      double width, int tamanho = 10, bool negrito = false) {
    return relatorio_lista::Rotulo(b, nome, texto, left, top, width, negrito, tamanho);
}

// A field of the receipt in the receipt's print size.
print::TDBText& Campo(print::TBand& b, const std::string& campo, double left, double top, double width,
                      const std::string& formato = "") {
    // The component is named after its column, so a column can be placed only once without
    // repeating a name. A display format also sets the helper's last flag, which here happens just
    // for the money fields.
    print::TDBText& t = relatorio_lista::Campo(b, "qr" + campo, campo, left, width, formato, !formato.empty());
    t.Top = top;
    t.Height = 6;
    t.Font.Size = 10;
    return t;
}

}  // namespace

TF_Recibo_Cheque::TF_Recibo_Cheque() {
    // The dataset comes before the pipeline that refers to it, and the header declares them in the
    // same order, so the pipeline is destroyed before its data.
    Q_Recibo = std::make_unique<db::TClientDataSet>("Q_Recibo");
    for (const char* c : {"DOCUMENTO", "DESCRICAO_ACRESCIMO1", "DESCRICAO_ACRESCIMO2", "DESCRICAO_DESCONTO1",
                          "DESCRICAO_DESCONTO2", "RAZAO_SOCIAL", "ENDERECO", "UF", "CIDADE", "CGC",
                          "RAZAO_SOCIAL_EMPRESA", "CIDADE_EMPRESA", "RELACAO_TITULOS", "NOME_BANCO"})
        Q_Recibo->AddField(c, db::TFieldType::ftString, 400);
    Q_Recibo->AddField("DATA", db::TFieldType::ftDateTime);
    for (const char* c : {"SEQUENCIAL_MOVIMENTO_BANCARIO", "VALOR_BRUTO", "ACRESCIMO1", "ACRESCIMO2", "DESCONTO1",
                          "DESCONTO2", "VALOR_LIQUIDO", "LIQUIDO"})
        Q_Recibo->AddField(c, db::TFieldType::ftFloat);
    PL_Recibo = std::make_unique<print::TDBPipeline>(*Q_Recibo);

    print::TReport& r = Relatorio;
    r.ReportTitle = "Impressão de Recibos";
    r.PageSetup.PaperSize = print::TPaperSize::A4;
    r.DataPipeline = PL_Recibo.get();
    print::TBand& d = r.Detail;
    d.Height = 270;  // one receipt a page
    // The handler captures this, so the object must stay at the same address for as long as its
    // report can print.
    d.BeforePrint = [this](print::TBand&) { DetalheAntesDeImprimir(); };
    Rotulo(d, "qrTitulo", "R E C I B O", 80, 10, 60, 16, true);
    print::TLine& l1 = d.Add<print::TLine>("qrLinha1");
    l1.Left = 0, l1.Top = 8, l1.Width = 190, l1.Height = 1;
    print::TLine& l2 = d.Add<print::TLine>("qrLinha2");
    l2.Left = 0, l2.Top = 20, l2.Width = 190, l2.Height = 1;
    // Left empty here, like qrExtenso and qrLocalData; DetalheAntesDeImprimir finds the three by
    // name and fills them for each receipt.
    Rotulo(d, "qrRecebemos", "", 10, 30, 180);
    Rotulo(d, "qrLabelImportancia", "A Importância de :", 10, 40, 40);
    Rotulo(d, "qrExtenso", "", 50, 40, 140);
    // One entry per amount line, 7 units apart from 60 to 95. Fields are 6 high, so a smaller step
    // would make the lines overlap.
    const struct {
        const char* rotulo;
        const char* campo;
        double top;
    } valores[] = {{"VALOR............... R$", "VALOR_BRUTO", 60},     {"ACRÉSCIMOS.......... R$", "ACRESCIMO1", 67},
                   {".....................R$", "ACRESCIMO2", 74},      {"DESCONTOS........... R$", "DESCONTO1", 81},
                   {".....................R$", "DESCONTO2", 88},       {"LÍQUIDO............. R$", "VALOR_LIQUIDO", 95}};
    int i = 0;
    for (const auto& v : valores) {
        // The counter is raised before use, so the labels are named qrRotuloValor1 to
        // qrRotuloValor6.
        Rotulo(d, "qrRotuloValor" + std::to_string(++i), v.rotulo, 10, v.top, 55);
        Campo(d, v.campo, 65, v.top, 35, "##,###,##0.00");
    }
    Rotulo(d, "qrReferente", "Referente a:", 10, 110, 30);
    Campo(d, "RELACAO_TITULOS", 40, 110, 150);
    Rotulo(d, "qrNumeroCheque", "NUMERO DO CHEQUE:", 10, 120, 45);
    Campo(d, "DOCUMENTO", 55, 120, 40);
    Rotulo(d, "qrBanco", "Banco: ", 100, 120, 15);
    Campo(d, "NOME_BANCO", 115, 120, 75);
    Rotulo(d, "qrLocalData", "", 10, 140, 180);
    print::TLine& assinatura = d.Add<print::TLine>("qrAssinatura");
    assinatura.Left = 60, assinatura.Top = 165, assinatura.Width = 110, assinatura.Height = 1;
    Campo(d, "RAZAO_SOCIAL", 60, 167, 130);
    Campo(d, "ENDERECO", 60, 174, 130);
    Campo(d, "CIDADE", 60, 181, 80);
    Campo(d, "UF", 140, 181, 10);
    Rotulo(d, "qrCnpj", "CNPJ/CPF", 60, 188, 20);
    Campo(d, "CGC", 80, 188, 60);
}

void TF_Recibo_Cheque::Abre(const std::vector<chequelote::TRecibo>& recibos) {
    db::TClientDataSet& q = *Q_Recibo;
    // The structure is created on the first call only. Later calls keep it and drop the old rows,
    // so receipts from an earlier call are not printed again.
    if (q.Active()) q.EmptyDataSet();
    else q.CreateDataSet();
    for (const chequelote::TRecibo& r : recibos) {
        q.Append();
        // Two small setters fix the variant's type, string or double, to match how the constructor
        // declared each column. A name that is not declared there has no field to receive the
        // value.
        auto texto = [&q](const char* c, const std::string& v) { q.FieldByName(c).SetValue(rtl::Variant(v)); };
        auto numero = [&q](const char* c, double v) { q.FieldByName(c).SetValue(rtl::Variant(v)); };
        texto("DOCUMENTO", r.Documento);
        texto("DESCRICAO_ACRESCIMO1", r.DescricaoAcrescimo1);
        texto("DESCRICAO_ACRESCIMO2", r.DescricaoAcrescimo2);
        texto("DESCRICAO_DESCONTO1", r.DescricaoDesconto1);
        texto("DESCRICAO_DESCONTO2", r.DescricaoDesconto2);
        texto("RAZAO_SOCIAL", r.RazaoSocial);
        texto("ENDERECO", r.Endereco);
        texto("UF", r.UF);
        texto("CIDADE", r.Cidade);
        texto("CGC", r.CGC);
        texto("RAZAO_SOCIAL_EMPRESA", r.RazaoSocialEmpresa);
        texto("CIDADE_EMPRESA", r.CidadeEmpresa);
        texto("RELACAO_TITULOS", r.RelacaoTitulos);
        texto("NOME_BANCO", r.NomeBanco);
        q.FieldByName("DATA").SetValue(rtl::Variant::FromDate(r.Data));
        numero("SEQUENCIAL_MOVIMENTO_BANCARIO", r.Movimento);
        numero("VALOR_BRUTO", r.ValorBruto);
        numero("ACRESCIMO1", r.Acrescimo1);
        numero("ACRESCIMO2", r.Acrescimo2);
        numero("DESCONTO1", r.Desconto1);
        numero("DESCONTO2", r.Desconto2);
        numero("VALOR_LIQUIDO", r.ValorLiquido);
        numero("LIQUIDO", r.Liquido);
        q.Post();
    }
    // Appending leaves the cursor on the last receipt; printing has to start from the first.
    q.First();
}

// Runs before each detail band and reads the pipeline's current row. Null columns become an empty
// text or 0 so that the conversions below have a value to work on.
void TF_Recibo_Cheque::DetalheAntesDeImprimir() {
    const db::TClientDataSet& q = *Q_Recibo;
    auto label = [this](const char* nome) -> print::TLabel& {
        // The result is dereferenced without a test, so the names used below must match labels
        // created in the constructor.
        return *dynamic_cast<print::TLabel*>(Relatorio.FindComponent(nome));
    };
    const rtl::Variant empresa = Relatorio.FieldValue("RAZAO_SOCIAL_EMPRESA");
    const rtl::Variant liquido = Relatorio.FieldValue("LIQUIDO");
    const rtl::Variant cidade = Relatorio.FieldValue("CIDADE_EMPRESA");
    const rtl::Variant data = Relatorio.FieldValue("DATA");
    (void)q;
    label("qrRecebemos").Caption = "Recebemos de " + rtl::UpperCase(empresa.IsNull() ? "" : empresa.AsString());
    // The amount in words comes from LIQUIDO, while the figure on the net line is the
    // VALOR_LIQUIDO column. Abre fills the two separately, so a change to one amount must consider
    // the other.
    label("qrExtenso").Caption = chequelote::ExtensoMaiusculo(liquido.IsNull() ? 0 : liquido.AsFloat());
    label("qrLocalData").Caption = chequelote::LocalDataRecibo(cidade.IsNull() ? "" : cidade.AsString(),
                                                               data.IsNull() ? 0 : data.AsDateTime());
}
