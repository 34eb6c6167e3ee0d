#include "receivables/U_RRelatorioNotaPromissoria.h"

#include "common/routines/Rotinas.h"
#include "platform/print/Extenso.h"
#include "platform/print/Render.h"
#include "platform/rtl/Strings.h"

namespace {

constexpr const char* kNotas =
    "SELECT t.sequencial_titulo_receber, to_char(t.data_vencimento, 'DD') dia_vencimento,\n"
    "       RTRIM(TO_CHAR(t.data_vencimento, 'Month', 'NLS_DATE_LANGUAGE=PORTUGUESE')) mes_vencimento,\n"
    "       to_char(t.data_vencimento, 'YYYY') ano_vencimento, t.numero_titulo, t.valor,\n"
    "       e.razao_social razao_social_empresa, e.cnpj cgc_empresa, e.cidade || '/' || e.uf cidade_uf,\n"
    "       c.razao_social razao_social_cliente, c.cgc cgc_cliente, 'RG: ' || c.inscricao_estadual rg_cliente,\n"
    "       c.endereco || ' ' || c.numero || ' - ' || c.bairro || ' - ' || c.cidade || '/' || c.uf endereco_cliente,\n"
    "       e.cidade || '/' || e.uf || ', ' || to_char(t.data_emissao, 'DD/MM/YYYY') data_emissao\n"
    "  FROM KORVA_FIN.titulo_receber t\n"
    "  JOIN KORVA_FIN.cliente c ON c.codigo_cliente = t.codigo_cliente\n"
    "  JOIN KORVA_FIS.empresa e ON e.codigo_empresa = t.codigo_empresa\n"
    " WHERE t.sequencial_titulo_receber IN (SELECT numero FROM KORVA.clausula_in WHERE chave = 0)\n"
    " ORDER BY t.sequencial_titulo_receber";

// By receipt transaction: the issuing client, when the title has one, stands for the client.
constexpr const char* kNotasTransacao =
    "SELECT tit.sequencial_titulo_receber, to_char(t.data_vencimento, 'DD') dia_vencimento,\n"
    "       RTRIM(TO_CHAR(t.data_vencimento, 'Month', 'NLS_DATE_LANGUAGE=PORTUGUESE')) mes_vencimento,\n"
    "       to_char(t.data_vencimento, 'YYYY') ano_vencimento, tit.numero_titulo, t.valor,\n"
    "       e.razao_social razao_social_empresa, e.cnpj cgc_empresa, e.cidade || '/' || e.uf cidade_uf,\n"
    "       DECODE(tit.codigo_cliente_emitente, NULL, cli.razao_social, emit.razao_social) razao_social_cliente,\n"
    "       DECODE(tit.codigo_cliente_emitente, NULL, cli.cgc, emit.cgc) cgc_cliente,\n"
    "       'RG: ' || DECODE(tit.codigo_cliente_emitente, NULL, cli.inscricao_estadual, emit.inscricao_estadual) rg_cliente,\n"
    "       DECODE(tit.codigo_cliente_emitente, NULL, cli.endereco || ' ' || cli.numero || ' - ' || cli.bairro || ' - ' ||\n"
    "              cli.cidade || '/' || cli.uf, emit.endereco || ' ' || emit.numero || ' - ' || emit.bairro || ' - ' ||\n"
    "              emit.cidade || '/' || emit.uf) endereco_cliente,\n"
    "       NVL(DECODE(tit.codigo_cliente_emitente, NULL, cli.cidade || '/' || cli.uf, emit.cidade || '/' || emit.uf),\n"
    "           '????') || ', ' || to_char(t.data_emissao, 'DD/MM/YYYY') data_emissao\n"
    "  FROM KORVA_FIN.transacao_recebimento t\n"
    "  JOIN KORVA_FIN.titulo_receber tit ON tit.sequencial_titulo_receber = t.sequencial_titulo_receber\n"
    "  JOIN KORVA_FIS.empresa e ON e.codigo_empresa = t.codigo_empresa\n"
    "  LEFT JOIN KORVA_FIN.cliente cli ON cli.codigo_cliente = tit.codigo_cliente\n"
    "  LEFT JOIN KORVA_FIN.cliente emit ON emit.codigo_cliente = tit.codigo_cliente_emitente\n"
    " WHERE t.id_transacao_recebimento = :id_transacao_recebimento";

print::TLabel& Rotulo(print::TBand& banda, const std::string& texto, double left, double top, double width) {
    auto& l = banda.Add<print::TLabel>();
    l.Caption = texto;
    l.Left = left;
    l.Top = top;
    l.Width = width;
    return l;
}

print::TDBText& Campo(print::TBand& banda, const std::string& campo, double left, double top, double width) {
    auto& t = banda.Add<print::TDBText>(campo);
    t.DataField = campo;
    t.Left = left;
    t.Top = top;
    t.Width = width;
    return t;
}

}  // namespace

std::string ExtensoDataVencimento(int Dia, const std::string& Mes, int Ano) {
    print::TExtenso numeros;
    numeros.MoedaSingular = numeros.MoedaPlural = numeros.CentavoSingular = numeros.CentavoPlural = "";
    return rtl::Trim(numeros.Texto(Dia)) + " dia(s) do mês de " + Mes + " do ano de " + rtl::Trim(numeros.Texto(Ano));
}

std::pair<std::string, std::string> DuasLinhasExtenso(const std::string& Texto, const print::TFont& Fonte,
                                                      double Largura1, double Largura2) {
    const std::vector<std::string> linhas = print::WrapText(Texto, Fonte, Largura1);
    const auto preenche = [&](std::string linha, double largura) {
        while (print::TextWidth(linha + " *", Fonte) <= largura) linha += " *";
        return linha;
    };
    return {preenche(linhas.empty() ? "" : linhas[0], Largura1),
            preenche(linhas.size() > 1 ? linhas[1] : "", Largura2)};
}

TF_RRelatorioNotaPromissoria::TF_RRelatorioNotaPromissoria() {
    QRBand2.Visible = false;
    QRBand4.Visible = false;
    Report.PageSetup.PaperSize = print::TPaperSize::Custom;
    Report.PageSetup.PaperWidth = 210.1;
    Report.PageSetup.PaperLength = 137.6;
    Report.PageSetup.MarginLeft = Report.PageSetup.MarginTop = Report.PageSetup.MarginRight =
        Report.PageSetup.MarginBottom = 10;
    // the print dialog offers a PDF file, for notes signed away from the printer
    Report.AllowPrintToFile = true;
    for (db::TQuery* q : {&Q_Relatorio, &Q_Relaorio_Parameter, &Q_Titulos}) q->SetDatabaseName("Data_Base");
    Q_Relatorio.SQL().SetText(kNotas);
    Q_Relaorio_Parameter.SQL().SetText(kNotasTransacao);
    Q_Titulos.SQL().SetText(
        "SELECT t.numero_titulo, t.valor, r.valor_liquido FROM KORVA_FIN.link_recebimento_nota lr\n"
        "  JOIN KORVA_FIN.recebimento_titulo r ON r.sequencial_recebimento = lr.id_recebimento_titulo\n"
        "  JOIN KORVA_FIN.titulo_receber t ON t.sequencial_titulo_receber = r.sequencial_titulo_receber\n"
        " WHERE lr.sequencial_titulo_receber = :sequencial_titulo_receber");
    pipeline_ = std::make_unique<print::TDBPipeline>(Q_Relatorio);
    pipelineTitulos_ = std::make_unique<print::TDBPipeline>(Q_Titulos);
    Report.DataPipeline = pipeline_.get();

    print::TBand& d = Report.Detail;  // DetailBand1
    d.Height = 110;
    auto& moldura = d.Add<print::TShape>("QRShape3");
    moldura.Width = 190.1;
    moldura.Height = 80;
    Rotulo(d, "NOTA PROMISSÓRIA", 70, 2, 60).Font.Bold = true;
    Rotulo(d, "Vencimento", 2, 9, 20);
    Campo(d, "DIA_VENCIMENTO", 22, 9, 6);
    Rotulo(d, "de", 29, 9, 5);
    Campo(d, "MES_VENCIMENTO", 35, 9, 22);
    Rotulo(d, "de", 58, 9, 5);
    Campo(d, "ANO_VENCIMENTO", 64, 9, 12);
    Rotulo(d, "Nº", 100, 9, 6);
    Campo(d, "NUMERO_TITULO", 107, 9, 30);
    Campo(d, "VALOR", 150, 9, 38).DisplayFormat = "R$,0.00";
    Rotulo(d, "Ao (s)", 2, 17, 12);
    Linha1ExtensoData = &Rotulo(d, "", 15, 17, 173);
    Linha2ExtensoData = &Rotulo(d, "", 2, 23, 186);
    Rotulo(d, "pagarei por esta única via de NOTA PROMISSÓRIA", 2, 29, 90);
    Campo(d, "RAZAO_SOCIAL_EMPRESA", 2, 35, 110);
    Rotulo(d, "CPF/CNPJ", 115, 35, 18);
    Campo(d, "CGC_EMPRESA", 134, 35, 50);
    Rotulo(d, "ou à sua ordem, a quantia de", 2, 41, 60);
    Linha1ValorExtenso = &Rotulo(d, "", 62, 41, 126);
    Linha2ValorExtenso = &Rotulo(d, "", 2, 47, 186);
    Rotulo(d, "em moeda corrente deste país, pagável em ", 2, 53, 75);
    Campo(d, "CIDADE_UF", 78, 53, 80);
    Rotulo(d, "Emitente:", 2, 60, 18);
    Campo(d, "RAZAO_SOCIAL_CLIENTE", 21, 60, 90);
    Rotulo(d, "CPF/CNPJ:", 113, 60, 18);
    Campo(d, "CGC_CLIENTE", 131, 60, 30);
    Campo(d, "RG_CLIENTE", 162, 60, 27);
    Rotulo(d, "Endereço:", 2, 66, 18);
    Campo(d, "ENDERECO_CLIENTE", 21, 66, 168);
    auto& assinatura = d.Add<print::TLine>("QRShape4");
    assinatura.Left = 110;
    assinatura.Top = 76;
    assinatura.Width = 78;
    Campo(d, "DATA_EMISSAO", 2, 73, 100);

    // the titles the note settled, with the heading on the first line only
    // the block prints even when the note settled nothing (a new title of a
    // conversion): its captions and closing line, without the heading
    auto& sub = d.Add<print::TSubReport>("QRSubDetail1");
    sub.PrintIfEmpty = true;
    sub.Top = 82;
    sub.Width = 190;
    print::TReport& s = sub.Report();
    s.DataPipeline = pipelineTitulos_.get();
    s.Title.Height = 10;
    qrl_mensagem = &Rotulo(s.Title, "Nota Promissória referente ao(s) Título(s) :", 0, 0, 100);
    qrl_mensagem->Name = "qrl_mensagem";
    Rotulo(s.Title, "Número Título", 0, 5, 40);
    Rotulo(s.Title, "Valor Título", 60, 5, 40);
    Rotulo(s.Title, "Valor Liquidado", 110, 5, 40);
    s.Detail.Height = 5;
    Campo(s.Detail, "NUMERO_TITULO", 0, 0, 50);
    Campo(s.Detail, "VALOR", 60, 0, 40).DisplayFormat = ",0.00";
    Campo(s.Detail, "VALOR_LIQUIDO", 110, 0, 40).DisplayFormat = ",0.00";
    s.Summary.Height = 2;
    s.Summary.Add<print::TLine>("GroupFooterBand1").Width = 190;

    d.BeforePrint = [this](print::TBand&) { DetailBand1BeforePrint(); };
}

void TF_RRelatorioNotaPromissoria::DetailBand1BeforePrint() {
    Q_Titulos.Close();
    Q_Titulos.ParamByName("sequencial_titulo_receber").SetValue(Q_Relatorio.FieldByName("SEQUENCIAL_TITULO_RECEBER").Value());
    Q_Titulos.Open();
    qrl_mensagem->Visible = !Q_Titulos.IsEmpty();
    const std::string data =
        ExtensoDataVencimento(std::stoi(Q_Relatorio.FieldByName("DIA_VENCIMENTO").AsString()),
                              Q_Relatorio.FieldByName("MES_VENCIMENTO").AsString(),
                              std::stoi(Q_Relatorio.FieldByName("ANO_VENCIMENTO").AsString()));
    std::tie(Linha1ExtensoData->Caption, Linha2ExtensoData->Caption) =
        DuasLinhasExtenso(data, Linha1ExtensoData->Font, Linha1ExtensoData->Width, Linha2ExtensoData->Width);
    print::TExtenso valor;  // "real", "reais", "centavo", "centavos"
    std::tie(Linha1ValorExtenso->Caption, Linha2ValorExtenso->Caption) =
        DuasLinhasExtenso(valor.Texto(Q_Relatorio.FieldByName("VALOR").AsFloat()), Linha1ValorExtenso->Font,
                          Linha1ValorExtenso->Width, Linha2ValorExtenso->Width);
}
