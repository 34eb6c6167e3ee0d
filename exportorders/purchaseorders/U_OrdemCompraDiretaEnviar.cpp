/*
 * Lets the user choose which suppliers' approved purchase orders go out and how, then e-mails each
 * order as a PDF or sends the printed ones to a single preview. Two datasets carry the choice: one
 * row per supplier behind the grid, and one row per order, which the sending loop walks; grid
 * edits are copied from the first to the second. Both routes share one report, built once in the
 * constructor and reopened for one order or for a whole list of ids kept in KORVA.CLAUSULA_IN.
 * While the report is generated it records the orders it printed, and that list decides which
 * orders are then marked as sent. The id lists must be filled before the report query is opened,
 * and the report must be generated before its list is read.
 */
#include "exportorders/purchaseorders/U_OrdemCompraDiretaEnviar.h"

#include <cmath>
#include <filesystem>

#include "common/forms/U_Preview.h"
#include "common/routines/U_Arquivos.h"
#include "exportorders/products/PecasRelatorio.h"
#include "platform/print/Render.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "platform/ui/Mask.h"
#include "salesplug/U_Global_Library.h"
#include "salesplug/U_NotifyXE.h"
#include "salesplug/U_RotinasGlobaisXE.h"

namespace {

using pecas_relatorio::Em;
using pecas_relatorio::Rotulo;
using rtl::Variant;

// Keys under which btnEnviarClick stores the order ids in KORVA.CLAUSULA_IN, one list per route.
// They must stay different from each other and from 20, 21 and 22, which FiltroOrdens reads to
// pick the orders of the screen.
constexpr int ChaveImpresso = 1;
constexpr int ChaveEmail = 2;
// The same process number is written as a literal 2 in the filter of qryDadosEmail; change both
// together, or the sender and the message text would come from different processes.
constexpr double ProcessoOrdemCompra = 2;
const char* const NomeArquivo = "ORDEM_COMPRA.PDF";

// The marked orders, approved, paired by their id.
const char* const FiltroOrdens =
    " WHERE OC.APROVADO = 'S'\n"
    "   AND OC.ANO_ORDEM_COMPRA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 21)\n"
    "   AND OC.NUMERO_ORDEM_COMPRA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 20)\n"
    "   AND TO_NUMBER(OC.ANO_ORDEM_COMPRA || OC.NUMERO_ORDEM_COMPRA) IN\n"
    "       (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 22)\n";

// Shared by the supplier query and the order query so that both give the same columns. A null or
// unlisted FORMA_ENVIO_COTACAO becomes 'E-Mail'. The texts double as codes: the grid's combo
// offers the same three, and btnEnviarClick compares with "Impresso", so a changed spelling would
// move printed orders to the e-mail route. The GROUP BY of the grid query must repeat every source
// column used here.
const char* const ColunasFornecedor =
    "OC.CODIGO_FORNECEDOR, NVL(F.NOME_FANTASIA, F.RAZAO_SOCIAL) RAZAO_SOCIAL_FORNECEDOR,\n"
    "       CASE F.FORMA_ENVIO_COTACAO WHEN 'F' THEN 'Impresso' WHEN 'W' THEN 'Web' ELSE 'E-Mail' END FORMA_ENVIO";

void Aviso(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK); }

std::string Texto(db::TDataSet& d, const char* campo) { return d.FieldByName(campo).AsString(); }

// Places a text bound to a column and names the component after that column. Fields of a subreport
// pass their own pipeline in fonte; fields of the main report leave it null.
print::TDBText& Campo(print::TBand& b, const std::string& campo, double left, double top, double width,
                      const std::string& formato = "", print::TDataPipeline* fonte = nullptr) {
    auto& t = Em<print::TDBText>(b, campo, left, top, width);
    t.DataField = campo;
    t.DisplayFormat = formato;
    t.DataPipeline = fonte;
    return t;
}

// Campo for numbers: right-aligned, with two decimals unless the caller gives another format, as
// quantities and unit prices do.
print::TDBText& Valor(print::TBand& b, const std::string& campo, double left, double top, double width,
                      const std::string& formato = "#,0.00") {
    auto& t = Campo(b, campo, left, top, width, formato);
    t.Alignment = print::TAlignment::Right;
    return t;
}

}  // namespace

// Joins year and number as digits, so year 2024 and number 15 give "202415" and then 202415. This
// is the same value the queries build with TO_NUMBER(ANO || NUMERO), which lets an id computed
// here match rows there. The format "0" keeps decimals and separators out of the text; either
// would change the id.
double TF_OrdemCompraDiretaEnviar::IdOrdemCompra(double ano, double numero) {
    const std::string id = rtl::FormatFloat("0", ano) + rtl::FormatFloat("0", numero);
    return std::stod(id);
}

// Builds the queries first, then the pipelines over them, then the report over the pipelines, and
// last the controls. The order matters because each stage keeps pointers to objects of the stage
// before.
TF_OrdemCompraDiretaEnviar::TF_OrdemCompraDiretaEnviar() {
    SetCaption("Enviar Orden(s) de Compra");
    // Without the global library the queries are created with a null connection, so the form can
    // still be constructed; opening the queries needs a real one.
    db::TFDConnection* con = Global_Library ? Global_Library->DBXConnection.get() : nullptr;
    auto query = [con](const char* nome) {
        auto q = std::make_unique<db::TFDQuery>(nome);
        q->SetConnection(con);
        return q;
    };
    Q_FornecedorGrid = query("Q_FornecedorGrid");
    // A supplier starts ticked unless all its listed orders were already sent. With two orders,
    // one with ENVIADA 1 and one null, MIN gives 0 and the box is ticked; with 1 and 1 it gives 1
    // and the box is clear.
    Q_FornecedorGrid->SQL().SetText(Sql(
        "SELECT %F,\n"
        "       CASE WHEN MIN(NVL(OC.ENVIADA, 0)) = 1 THEN 0 ELSE 1 END ENVIAR_ORDEM\n"
        "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
        "%W"
        " GROUP BY OC.CODIGO_FORNECEDOR, NVL(F.NOME_FANTASIA, F.RAZAO_SOCIAL), F.FORMA_ENVIO_COTACAO\n"
        " ORDER BY OC.CODIGO_FORNECEDOR"));
    // The edited columns are computed by the SELECT and have no column to be written to. Cached
    // updates keep the posted edits in memory, where the sending loop reads them.
    Q_FornecedorGrid->SetCachedUpdates(true);
    Q_Fornecedor = query("Q_Fornecedor");
    // One row per order, with its own mark. For a supplier with one sent and one pending order the
    // grid shows a tick, yet here the sent order starts at 0 and only the pending one goes out,
    // until the user changes the supplier's box. The entity is an outer join, so a supplier
    // without one is still listed.
    Q_Fornecedor->SQL().SetText(Sql(
        "SELECT %F,\n"
        "       E.E_MAIL E_MAIL_FORNECEDOR, F.NOME_VENDEDOR, F.ID_ENTIDADE, OC.CODIGO_EMPRESA, OC.ANO_ORDEM_COMPRA,\n"
        "       OC.NUMERO_ORDEM_COMPRA, OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA ORDEM_COMPRA_FORNECEDOR,\n"
        "       CASE WHEN NVL(OC.ENVIADA, 0) = 1 THEN 0 ELSE 1 END ENVIAR_ORDEM\n"
        "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "%W"
        " ORDER BY OC.CODIGO_FORNECEDOR, OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA"));
    Q_Fornecedor->SetCachedUpdates(true);
    qryRemetente = query("qryRemetente");
    // Offers the process's default sender together with the addresses of the logged user. A UNION
    // takes its column names from the first branch, so all rows answer to REMETENTE_DEFAULT, the
    // name the combo and GeraNotificacao use. TRIM on both sides lets padded user names match.
    qryRemetente->SQL().SetText(
        "SELECT REMETENTE_DEFAULT FROM KORVA.PROCESSO_NOTIFICACAO\n"
        " WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO AND REMETENTE_DEFAULT IS NOT NULL\n"
        "UNION ALL\n"
        "SELECT EE.EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL EE\n"
        "  JOIN KORVA_RH.FUNCIONARIO FU ON FU.ID_ENTIDADE = EE.ID_ENTIDADE\n"
        " WHERE TRIM(FU.USERNAME) = TRIM(:USUARIO)");
    Q_Dados_Empresa = query("Q_Dados_Empresa");
    // The employee is an inner join on the database user, so a user without an employee record
    // gets no row at all, not even the company's data. btnEnviarClick then fills the message
    // variables with empty text.
    Q_Dados_Empresa->SQL().SetText(
        "SELECT EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.ENDERECO || ' ' || EMP.NUMERO ENDERECO_EMPRESA,\n"
        "       EMP.TELEFONE FONE_EMPRESA, NVL(EF.NOME, FU.NOME) NOME_COMPRADOR, EMP.E_MAIL_COMPRADOR,\n"
        "       PM.LINK_COTACAO_WEB, EMP.SMTP, EMP.PORTA\n"
        "  FROM KORVA_FIS.EMPRESA EMP\n"
        "  JOIN KORVA_RH.FUNCIONARIO FU ON TRIM(FU.USERNAME) = TRIM(USER)\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE EF ON EF.ID_ENTIDADE = FU.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_MAT.PARAMETRO_MATERIAIS PM ON PM.CODIGO_EMPRESA = EMP.CODIGO_EMPRESA\n"
        " WHERE EMP.CODIGO_EMPRESA = :CODIGO_EMPRESA");
    qryDadosEmail = query("qryDadosEmail");
    // Gathers everything the notification needs in one row. Nearly all of it comes through inner
    // joins, so a missing parameter record, message text or process leaves the result empty, and
    // GeraNotificacao then works out which warning to show. A null ID_ENTIDADE never equals the
    // parameter, so a supplier without an entity also gives no row.
    qryDadosEmail->SQL().SetText(
        "SELECT TO_NUMBER(OC.ANO_ORDEM_COMPRA || OC.NUMERO_ORDEM_COMPRA) ID_ORDEM_COMPRA,\n"
        "       PM.ID_AUTO_TEXTO_ORDEM_COMPRA, NVL(PM.TAMANHO_MAXIMO_ANEXO, 0) TAMANHO_MAXIMO_ANEXO, AT.ASSUNTO, AT.MENSAGEM,\n"
        "       PN.ID_PROCESSO_NOTIFICACAO, PN.REMETENTE_DEFAULT, F.RAZAO_SOCIAL, F.CGC,\n"
        "       EMP.CNPJ CGC_EMPRESA, EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.ENDERECO, EMP.CEP, EMP.UF, EMP.CIDADE\n"
        "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  JOIN KORVA_MAT.PARAMETRO_MATERIAIS PM ON PM.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  JOIN KORVA.AUTO_TEXTO AT ON AT.ID_AUTO_TEXTO = PM.ID_AUTO_TEXTO_ORDEM_COMPRA\n"
        "  JOIN KORVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = AT.ID_PROCESSO_NOTIFICACAO\n"
        " WHERE OC.ANO_ORDEM_COMPRA = :ANO AND OC.NUMERO_ORDEM_COMPRA = :NUMERO AND F.ID_ENTIDADE = :ID_ENTIDADE\n"
        "   AND OC.CODIGO_EMPRESA = :CODIGO_EMPRESA AND OC.APROVADO = 'S' AND PN.ID_PROCESSO_NOTIFICACAO = 2");
    qryEntidade = query("qryEntidade");
    // Ordering by the address id keeps the recipient list in the same order from one sending to
    // the next.
    qryEntidade->SQL().SetText(
        "SELECT EE.EMAIL FROM KORVA_VEN.ENTIDADE E\n"
        "  JOIN KORVA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
        " WHERE E.ID_ENTIDADE = :ID_ENTIDADE AND EE.TIPO_MAIL = 'CP'\n"
        " ORDER BY EE.ID_ENTIDADE_EMAIL");
    Q_ParametroEmpresa = query("Q_ParametroEmpresa");
    Q_ParametroEmpresa->SQL().SetText(
        "SELECT ID_AUTO_TEXTO_ORDEM_COMPRA FROM KORVA_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA");

    // Feeds the main report: one row per approved item, with the order, supplier and company
    // columns repeated on each. Header and footer bands read those repeated columns from the
    // current row.
    Q_Relatorio = query("Q_Relatorio");
    // An item's VALOR is its total plus IPI plus ST: 10 units at 5.00 with 10% IPI give 5.00 of
    // IPI, so with a total of 50.00 and ST of 2.00 it shows 57.00. TOTAL_QUANTIDADE is null when
    // the items use different units, since such a sum means nothing. PREVISAO counts days from the
    // approval date, today or the issue date, as the company's method says: issued on the 5th for
    // delivery on the 20th gives 15. ID_ORDEM_COMPRA 0 stands for the whole list under CHAVE.
    Q_Relatorio->SQL().SetText(
        "SELECT OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, OC.SEQUENCIAL_ORDEM_COMPRA, OC.CODIGO_EMPRESA,\n"
        "       OC.ANO_ORDEM_COMPRA || '/' || OC.NUMERO_ORDEM_COMPRA ORDEM_COMPRA,\n"
        "       CASE WHEN OC.NUMERO_PROCESSO_COMPRA IS NOT NULL THEN OC.ANO_PROCESSO_COMPRA || '/' || OC.NUMERO_PROCESSO_COMPRA END PROCESSO,\n"
        "       SUBSTR(KORVA_MAT.F_CONDICAO_PAGAMENTO(OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA), 1, 400) CONDICAO_PAGAMENTO,\n"
        "       I.ID_ITEM_COMPRA, I.CODIGO_MATERIAL, I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE, I.VALOR_UNITARIO, I.MARCA,\n"
        "       ROUND(I.QUANTIDADE * I.VALOR_UNITARIO * NVL(I.PERCENTUAL_IPI, 0) / 100, 2) VALOR_IPI,\n"
        "       NVL(I.VALOR_ICMS_ST, 0) VALOR_ST,\n"
        "       NVL(I.VALOR_TOTAL, 0) + ROUND(I.QUANTIDADE * I.VALOR_UNITARIO * NVL(I.PERCENTUAL_IPI, 0) / 100, 2)\n"
        "         + NVL(I.VALOR_ICMS_ST, 0) VALOR,\n"
        "       T.TOTAL_ITEM, T.TOTAL_ST, NVL(OC.IPI, 0) TOTAL_IPI, NVL(OC.FRETE, 0) FRETE,\n"
        "       CASE WHEN OC.TIPO_DESCONTO = 'V' THEN NVL(OC.DESCONTO, 0) ELSE NVL(OC.VALOR_DESCONTOS, 0) END VALOR_DESCONTO,\n"
        "       NVL(OC.VALOR_ACRESCIMOS, 0) VALOR_ACRESCIMO,\n"
        "       T.TOTAL_ITEM + NVL(OC.IPI, 0) + T.TOTAL_ST + NVL(OC.FRETE, 0)\n"
        "         - CASE WHEN OC.TIPO_DESCONTO = 'V' THEN NVL(OC.DESCONTO, 0) ELSE NVL(OC.VALOR_DESCONTOS, 0) END\n"
        "         + NVL(OC.VALOR_ACRESCIMOS, 0) VALOR_TOTAL_ORDEM,\n"
        "       CASE WHEN T.UNIDADES = 1 THEN T.QUANTIDADE END TOTAL_QUANTIDADE,\n"
        "       CASE WHEN OC.PREVISAO_ENTREGA IS NULL THEN NULL\n"
        "            ELSE TRUNC(OC.PREVISAO_ENTREGA) - TRUNC(CASE\n"
        "                   WHEN NVL(PM.METODO_CALC_PRAZO_ENTREGA_OC, 'E') = 'A' AND OC.APROVADO = 'S'\n"
        "                        AND OC.DATA_APROVADO IS NOT NULL THEN OC.DATA_APROVADO\n"
        "                   WHEN NVL(PM.METODO_CALC_PRAZO_ENTREGA_OC, 'E') = 'V' THEN SYSDATE\n"
        "                   ELSE OC.DATA_EMISSAO END) END PREVISAO,\n"
        "       NVL(KORVA_MAT.NOME_MATERIAL(I.CODIGO_MATERIAL, OC.CODIGO_FORNECEDOR), M.DESCRICAO) MATERIAL,\n"
        "       NVL(EC.NOME, OC.USUARIO_CRIACAO) FANTASIA,\n"
        "       CASE OC.TIPO_FRETE WHEN 'C' THEN 'CIF' WHEN 'F' THEN 'FOB' WHEN 'R' THEN 'A Retirar' END TIPO_FRETE,\n"
        "       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, E.ENDERECO || CASE WHEN E.NUMERO IS NOT NULL THEN ', ' || E.NUMERO END\n"
        "         ENDERECO_FORNECEDOR, E.BAIRRO BAIRRO_FORNECEDOR, F.CGC CNPJ_FORNECEDOR, F.INSCRICAO_ESTADUAL IE_FORNECEDOR,\n"
        "       E.CIDADE || ' - ' || E.UF CIDADE_FORNECEDOR, E.CEP CEP_FORNECEDOR, E.TELEFONE FONE_FORNECEDOR,\n"
        "       F.FAX FAX_FORNECEDOR, E.E_MAIL EMAIL_FORNECEDOR, F.NOME_VENDEDOR,\n"
        "       EMP.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, EMP.CNPJ CNPJ_EMPRESA, EMP.INSCRICAO_ESTADUAL IE_EMPRESA,\n"
        "       EMP.ENDERECO || CASE WHEN EMP.NUMERO IS NOT NULL THEN ', ' || EMP.NUMERO END ENDERECO_EMPRESA,\n"
        "       EMP.CIDADE || ' - ' || EMP.UF CIDADE_EMPRESA, EMP.TELEFONE FONE_EMPRESA,\n"
        "       LE.DESCRICAO_LOCAL LOCAL_ENTREGA,\n"
        "       IND.CIFRA SIMBOLO_MOEDA, UPPER(IND.DESCRICAO) DESCRICAO_MOEDA,\n"
        "       TR.RAZAO_SOCIAL TRANSPORTADORA,\n"
        "       NVL(PM.IMPRIME_PRAZO_PGTO_OC, 'D') IMPRIME_PRAZO_PGTO_OC,\n"
        "       NVL(PM.FORMATO_CONDICAO_PAGAMENTO, 0) FORMATO_CONDICAO_PAGAMENTO,\n"
        "       REPLACE(REPLACE(OC.OBSERVACAO, CHR(13), ''), CHR(10), ' ') OBSERVACAO, USER USUARIO\n"
        "  FROM KORVA_MAT.ORDEM_COMPRA OC\n"
        "  JOIN KORVA_MAT.ITEM_COMPRA I ON I.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA\n"
        "   AND I.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA AND I.APROVADO = 1\n"
        "  JOIN (SELECT ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SUM(NVL(VALOR_TOTAL, 0)) TOTAL_ITEM,\n"
        "               SUM(ROUND(NVL(VALOR_ICMS_ST, 0), 2)) TOTAL_ST, SUM(QUANTIDADE) QUANTIDADE,\n"
        "               COUNT(DISTINCT CODIGO_UNIDADE_MEDIDA) UNIDADES\n"
        "          FROM KORVA_MAT.ITEM_COMPRA GROUP BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) T\n"
        "    ON T.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND T.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA\n"
        "  JOIN KORVA_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = OC.CODIGO_FORNECEDOR\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE\n"
        "  JOIN KORVA_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL\n"
        "  LEFT JOIN KORVA_MAT.PARAMETRO_MATERIAIS PM ON PM.CODIGO_EMPRESA = OC.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_MAT.LOCAL_ENTREGA LE ON LE.SEQUENCIAL_LOCAL_ENTREGA = OC.SEQUENCIAL_LOCAL_ENTREGA\n"
        "  LEFT JOIN KORVA_FIN.INDICE IND ON IND.CODIGO_INDICE = OC.CODIGO_INDICE\n"
        "  LEFT JOIN KORVA_VEN.TRANSPORTADORA TR ON TR.SEQUENCIAL_TRANSPORTADORA = OC.SEQUENCIAL_TRANSPORTADORA\n"
        "  LEFT JOIN KORVA_RH.FUNCIONARIO FC ON FC.USERNAME = OC.USUARIO_CRIACAO\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = FC.ID_ENTIDADE\n"
        " WHERE TO_NUMBER(OC.ANO_ORDEM_COMPRA || OC.NUMERO_ORDEM_COMPRA) IN\n"
        "       (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = :CHAVE)\n"
        "   AND (:ID_ORDEM_COMPRA = 0 OR TO_NUMBER(OC.ANO_ORDEM_COMPRA || OC.NUMERO_ORDEM_COMPRA) = :ID_ORDEM_COMPRA)\n"
        " ORDER BY OC.ANO_ORDEM_COMPRA, OC.NUMERO_ORDEM_COMPRA, I.CODIGO_MATERIAL");
    Q_PagamentoCompra = query("Q_PagamentoCompra");
    // With FORMATO 0 the DATA_VENCIMENTO column holds a date; otherwise it holds text such as "A
    // Vista" for 0 days or "30 DIAS" for 30. DIAS is also returned on its own because
    // ColunasParcelas can bind the printed column to it instead.
    Q_PagamentoCompra->SQL().SetText(
        "SELECT NVL(FP.DIAS, 0) DIAS,\n"
        "       CASE WHEN :FORMATO = 0 THEN TO_CHAR(P.DATA_VENCIMENTO, 'DD/MM/RRRR')\n"
        "            WHEN NVL(FP.DIAS, 0) = 0 THEN 'A Vista' ELSE FP.DIAS || ' DIAS' END DATA_VENCIMENTO,\n"
        "       P.VALOR_PARCELA\n"
        "  FROM KORVA_MAT.PAGAMENTO_ORDEM P\n"
        "  LEFT JOIN KORVA_MAT.FORMA_PAGAMENTO FP ON FP.CODIGO_FORMA_PAGAMENTO = P.CODIGO_FORMA_PAGAMENTO\n"
        " WHERE P.ANO_ORDEM_COMPRA = :ANO AND P.NUMERO_ORDEM_COMPRA = :NUMERO\n"
        " ORDER BY NVL(FP.DIAS, 0), P.ID_PAGAMENTO_ORDEM");
    Q_Solicitacao = query("Q_Solicitacao");
    // Lists the requests behind one item. The CASE around each code keeps a missing code from
    // printing as a lone " - ".
    Q_Solicitacao->SQL().SetText(
        "/*PRG# 7410*/ SELECT S.ANO_SOLICITACAO || ' / ' || S.NUMERO_SOLICITACAO SOLICITACAO, S.QUANTIDADE,\n"
        "       CASE WHEN S.CODIGO_OBJETO_CUSTO IS NOT NULL THEN S.CODIGO_OBJETO_CUSTO || ' - ' || OB.DESCRICAO END OBJETO_CUSTO,\n"
        "       CASE WHEN S.CODIGO_EMPENHO IS NOT NULL THEN S.CODIGO_EMPENHO || ' - ' || EM.DESCRICAO END EMPENHO,\n"
        "       S.SOLICITANTE, S.OBSERVACAO\n"
        "  FROM KORVA_MAT.SOLICITACAO_COMPRA S\n"
        "  LEFT JOIN KORVA_GER.OBJETO_CUSTO OB ON OB.CODIGO_OBJETO_CUSTO = S.CODIGO_OBJETO_CUSTO\n"
        "  LEFT JOIN KORVA_GER.EMPENHO EM ON EM.CODIGO_EMPENHO = S.CODIGO_EMPENHO\n"
        " WHERE S.ID_ITEM_COMPRA = :ID_ITEM_COMPRA\n"
        " ORDER BY S.ANO_SOLICITACAO, S.NUMERO_SOLICITACAO");
    Q_CondicaoFE = query("Q_CondicaoFE");
    // Returns the company's conditions only if at least one item of the order belongs to a family
    // and group flagged with IMPRIME_CONDICOES. An empty result makes the footer try Q_CondicaoF.
    Q_CondicaoFE->SQL().SetText(
        "SELECT C.CODIGO_CONDICAO || ' - ' || SUBSTR(C.DESCRICAO, 1, 255) CONDICAO\n"
        "  FROM KORVA_MAT.CONDICOES_COMPRA C\n"
        " WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ALCADA_ESPECIAL AE\n"
        "                 JOIN KORVA_MAT.MATERIAL M ON M.CODIGO_FAMILIA = AE.CODIGO_FAMILIA AND M.CODIGO_GRUPO = AE.CODIGO_GRUPO\n"
        "                 JOIN KORVA_MAT.ITEM_COMPRA I ON I.CODIGO_MATERIAL = M.CODIGO_MATERIAL\n"
        "                WHERE AE.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND NVL(AE.IMPRIME_CONDICOES, 0) = 1\n"
        "                  AND I.ANO_ORDEM_COMPRA = :ANO AND I.NUMERO_ORDEM_COMPRA = :NUMERO)\n"
        " ORDER BY C.CODIGO_CONDICAO");
    Q_CondicaoF = query("Q_CondicaoF");
    // The fallback looks only at the company: one ALCADA record with IMPRIME 1 is enough to print
    // the conditions on any of its orders.
    Q_CondicaoF->SQL().SetText(
        "SELECT C.CODIGO_CONDICAO || ' - ' || SUBSTR(C.DESCRICAO, 1, 255) CONDICAO\n"
        "  FROM KORVA_MAT.CONDICOES_COMPRA C\n"
        " WHERE C.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "   AND EXISTS (SELECT 1 FROM KORVA_MAT.ALCADA A WHERE A.CODIGO_EMPRESA = C.CODIGO_EMPRESA AND NVL(A.IMPRIME, 0) = 1)\n"
        " ORDER BY C.CODIGO_CONDICAO");
    Q_Aprovacao = query("Q_Aprovacao");
    // Joins the approvals in order of reply into one text, each as name, user in brackets, date
    // and time. An aggregate without GROUP BY returns one row even when nothing matches, so an
    // order with no recorded approval gives a null text and not an empty result.
    Q_Aprovacao->SQL().SetText(
        "SELECT LISTAGG(NVL(FU.NOME, H.USUARIO) || ' (' || H.USUARIO || ') - ' || TO_CHAR(H.DATA_RESPOSTA, 'DD/MM/YYYY HH24:MI'), ', ')\n"
        "         WITHIN GROUP (ORDER BY H.DATA_RESPOSTA) USUARIO_APROVACAO\n"
        "  FROM KORVA_GER.HISTORICO_WORKFLOW H\n"
        "  LEFT JOIN KORVA_RH.FUNCIONARIO FU ON FU.USERNAME = H.USUARIO\n"
        " WHERE H.ID_TABELA_BASE = 2 AND H.RESPOSTA = 'A' AND H.CHAVE = :CHAVE");

    // The pipelines refer to the queries themselves, so a query must be reopened in place and not
    // replaced by a new object.
    plRelatorio_ = std::make_unique<print::TDBPipeline>(*Q_Relatorio);
    plPagamento_ = std::make_unique<print::TDBPipeline>(*Q_PagamentoCompra);
    plSolicitacao_ = std::make_unique<print::TDBPipeline>(*Q_Solicitacao);
    plCondicaoFE_ = std::make_unique<print::TDBPipeline>(*Q_CondicaoFE);
    plCondicaoF_ = std::make_unique<print::TDBPipeline>(*Q_CondicaoF);
    ppReport1 = std::make_unique<print::TReport>();
    // Runs after the pipelines and the report exist, because it stores their pointers in the
    // layout. It also creates the labels that ColunasParcelas changes later.
    MontaRelatorio();

    dsFornecedorGrid_ = std::make_unique<db::TDataSource>(Q_FornecedorGrid.get());
    dsRemetente_ = std::make_unique<db::TDataSource>(qryRemetente.get());
    auto& painel = ui::CreateControl<ui::TPanel>(*this, "pnlRemetente", this);
    cmbRemetente = &ui::CreateControl<ui::TDBLookupComboBox>(*this, "cmbRemetente", &painel);
    cmbRemetente->ListSource = dsRemetente_.get();
    // Key and shown text are the same column, so the combo's key value is the sender address
    // itself and GeraNotificacao can locate it directly.
    cmbRemetente->KeyField = "REMETENTE_DEFAULT";
    cmbRemetente->ListField = "REMETENTE_DEFAULT";
    grdFornecedor = &ui::CreateControl<ui::TDBGrid>(*this, "grdFornecedor", this);
    grdFornecedor->SetDataSource(dsFornecedorGrid_.get());
    grdFornecedor->AddColumn("CODIGO_FORNECEDOR", "Código", 60).ReadOnly = true;
    grdFornecedor->AddColumn("RAZAO_SOCIAL_FORNECEDOR", "Fornecedor", 250).ReadOnly = true;
    ui::TColumn& forma = grdFornecedor->AddColumn("FORMA_ENVIO", "Formato Envio", 90);
    forma.Kind = ui::TColumnKind::ckComboBox;
    for (const char* f : {"Impresso", "E-Mail", "Web"}) forma.Items.Add(f);
    // Changes to either editable column go straight to the supplier's orders. The sending loop
    // reads only the order rows, so without this copy the grid choice would have no effect.
    forma.Properties.OnEditValueChanged = [this](ui::TObject*) { CopiaParaOrdens("FORMA_ENVIO"); };
    ui::TColumn& enviar = grdFornecedor->AddColumn("ENVIAR_ORDEM", "Enviar", 50);
    enviar.Kind = ui::TColumnKind::ckCheck;
    // These match the 1 and 0 of the ENVIAR_ORDEM expression and the value 1 that btnEnviarClick
    // tests.
    enviar.ValueChecked = "1";
    enviar.ValueUnchecked = "0";
    enviar.Properties.OnEditValueChanged = [this](ui::TObject*) { CopiaParaOrdens("ENVIAR_ORDEM"); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

TF_OrdemCompraDiretaEnviar::~TF_OrdemCompraDiretaEnviar() {
    grdFornecedor = nullptr;
    // The report goes first because it holds raw pointers to the pipelines, and its callbacks use
    // this form's queries.
    ppReport1.reset();
}

// The base class runs first, and the buttons and menu items are added to what it provides. The
// menu entries click the buttons, so a shortcut and a button follow the same path.
void TF_OrdemCompraDiretaEnviar::AfterConstruction() {
    TCF_Single_FormXE::AfterConstruction();
    btnEnviar = &BotaoToolBar("btnEnviar", "&Enviar", "Enviar as ordens de compra");
    btnSelecionarTodos = &BotaoToolBar("btnSelecionarTodos", "Se&lecionar Todos", "Selecionar todos os fornecedores");
    btnEnviar->OnClick = [this](ui::TObject* s) { btnEnviarClick(s); };
    btnSelecionarTodos->OnClick = [this](ui::TObject* s) { btnSelecionarTodosClick(s); };
    Main_PopupMenu->AddItem(*this, "Enviar1", "&Enviar", ui::TextToShortCut("Ctrl+E"))
        .OnClick = [this](ui::TObject*) { btnEnviar->Click(); };
    Main_PopupMenu->AddItem(*this, "SelecionarTodos1", "Se&lecionar Todos", ui::TextToShortCut("Ctrl+L"))
        .OnClick = [this](ui::TObject*) { btnSelecionarTodos->Click(); };
}

// Puts the shared columns and filter into a query text. Each marker is replaced once, at its first
// occurrence, and both must be present: find would otherwise return npos and replace would throw
// std::out_of_range.
std::string TF_OrdemCompraDiretaEnviar::Sql(const char* texto) const {
    std::string s = texto;
    s.replace(s.find("%F"), 2, ColunasFornecedor);
    s.replace(s.find("%W"), 2, FiltroOrdens);
    return s;
}

// Reads the orders marked under keys 20, 21 and 22, so those lists must be filled beforehand. Key
// 22 is what ties year to number: with 2023/15 and 2024/16 marked, the separate year and number
// lists would also let 2023/16 through. Reopening drops the ticks and send forms the user changed.
void TF_OrdemCompraDiretaEnviar::AbreFornecedores() {
    for (db::TFDQuery* q : {Q_FornecedorGrid.get(), Q_Fornecedor.get()}) {
        q->Close();
        q->Open();
    }
}

// Loads the senders on each showing, but opens the suppliers only if they are not open yet, so
// choices already made on the screen survive a second showing.
void TF_OrdemCompraDiretaEnviar::FormShow(ui::TObject*) {
    B_Sair->SetHint("Fechar a tela");
    Sair1->SetCaption("&Sair");
    qryRemetente->Close();
    qryRemetente->ParamByName("ID_PROCESSO").SetAsFloat(ProcessoOrdemCompra);
    qryRemetente->ParamByName("USUARIO").SetAsString(U_RotinasGlobaisXE::UsuarioBanco());
    qryRemetente->Open();
    // Preselects the first address found; with none, the combo stays without a key and
    // GeraNotificacao refuses to send.
    if (!qryRemetente->IsEmpty()) cmbRemetente->SetKeyValue(qryRemetente->FieldByName("REMETENTE_DEFAULT").AsVariant());
    if (!Q_FornecedorGrid->Active()) AbreFornecedores();
}

// Copies one column of the current supplier to all its orders, including those already sent, which
// started unticked. Clearing and ticking a supplier again therefore marks its sent orders for
// another sending.
void TF_OrdemCompraDiretaEnviar::CopiaParaOrdens(const std::string& Campo) {
    db::TDataSet& g = *Q_FornecedorGrid;
    // Posts the pending edit first, so that the value copied below is the one the grid row ends up
    // with.
    if (g.State() == db::dsEdit || g.State() == db::dsInsert) g.Post();
    const Variant fornecedor = g.FieldByName("CODIGO_FORNECEDOR").AsVariant();
    const Variant valor = g.FieldByName(Campo).AsVariant();
    db::TDataSet& o = *Q_Fornecedor;
    for (o.First(); !o.Eof(); o.Next()) {
        // The scan passes over the whole dataset and leaves it at the end; the other loops over it
        // begin with First for that reason.
        if (o.FieldByName("CODIGO_FORNECEDOR").AsFloat() != fornecedor.AsFloat()) continue;
        o.Edit();
        o.FieldByName(Campo).SetValue(valor);
        o.Post();
    }
}

// Ticks both datasets directly, so the grid and the orders agree without a copy per supplier.
// Orders already sent are ticked too, and the send form of each row is left as it was.
void TF_OrdemCompraDiretaEnviar::btnSelecionarTodosClick(ui::TObject*) {
    for (db::TFDQuery* q : {Q_FornecedorGrid.get(), Q_Fornecedor.get()}) {
        // A row still being edited is posted before the loop moves off it.
        if (q->State() == db::dsEdit) q->Post();
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->FieldByName("ENVIAR_ORDEM").SetAsInteger(1);
            q->Post();
        }
        q->First();
    }
}

// Returns the entity's addresses joined by semicolons, with none before the first or after the
// last: two addresses give "first;second". No address gives an empty string.
std::string TF_OrdemCompraDiretaEnviar::EmailsEntidade(double Entidade) {
    qryEntidade->Close();
    qryEntidade->ParamByName("ID_ENTIDADE").SetAsFloat(Entidade);
    qryEntidade->Open();
    std::string emails;
    for (qryEntidade->First(); !qryEntidade->Eof(); qryEntidade->Next())
        emails += (emails.empty() ? "" : ";") + qryEntidade->FieldByName("EMAIL").AsString();
    qryEntidade->Close();
    return emails;
}

// Marks the order as sent, with today's date without time. The caller's list, when there is one,
// is then adjusted on the screen so that it needs no reload.
void TF_OrdemCompraDiretaEnviar::AtualizarOrdemCompra(double Ano, double Numero) {
    db::TFDQuery q("Q_AtualizaOrdemCompra");
    q.SetConnection(Global_Library->DBXConnection.get());
    q.SQL().SetText(
        "BEGIN\n"
        "  UPDATE KORVA_MAT.ORDEM_COMPRA SET ENVIADA = 1, DATA_ENVIO = TRUNC(SYSDATE)\n"
        "   WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO;\n"
        "END;");
    q.ParamByName("ANO").SetAsFloat(Ano);
    q.ParamByName("NUMERO").SetAsFloat(Numero);
    q.ExecSQL();
    // The list is optional: a null, closed or empty one ends the method here, after the database
    // has been updated.
    if (!ListaOrdens || !ListaOrdens->Active() || ListaOrdens->IsEmpty()) return;
    db::TField* situacao = ListaOrdens->FindField("SITUACAO_COMPRA");
    // Only a row shown as "Aprovado" moves on, so a later situation is not set back. FindField
    // also allows for lists that lack the column.
    if (!situacao || situacao->AsString() != "Aprovado") return;
    // shown only: the list never writes its situation column
    ListaOrdens->Edit();
    situacao->SetAsString("Aguardando Recebimento");
    ListaOrdens->Post();
}

// Queues the e-mail for the order on which Q_Fornecedor stands, so the caller must not move that
// dataset before the call. It warns the user itself and returns false when something is missing,
// which makes btnEnviarClick stop the whole run.
bool TF_OrdemCompraDiretaEnviar::GeraNotificacao(double Entidade, const std::string& Arquivo) {
    db::TDataSet& o = *Q_Fornecedor;
    const double empresa = o.FieldByName("CODIGO_EMPRESA").AsFloat();
    qryDadosEmail->Close();
    qryDadosEmail->ParamByName("ANO").SetAsFloat(o.FieldByName("ANO_ORDEM_COMPRA").AsFloat());
    qryDadosEmail->ParamByName("NUMERO").SetAsFloat(o.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat());
    qryDadosEmail->ParamByName("ID_ENTIDADE").SetAsFloat(Entidade);
    qryDadosEmail->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
    qryDadosEmail->Open();
    // The joins do not say which part was missing, so the company's parameters are read again: no
    // record or no message text gives the specific warning, and anything else the general one.
    if (qryDadosEmail->IsEmpty()) {
        Q_ParametroEmpresa->Close();
        Q_ParametroEmpresa->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
        Q_ParametroEmpresa->Open();
        if (Q_ParametroEmpresa->IsEmpty() || Q_ParametroEmpresa->FieldByName("ID_AUTO_TEXTO_ORDEM_COMPRA").IsNull()) {
            ui::MessageDlg("ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra, aba Compras nos Parâmetros "
                           "Materiais. Por favor verifique.",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            return false;
        }
        Aviso("ATENÇÃO: Não existe dados para o Envio do email. Por favor verifique os parâmetros no Cadastro de Empresa.");
        return false;
    }
    std::string remetente;
    if (qryRemetente->Active() && !qryRemetente->IsEmpty()) {
        const Variant escolhido = cmbRemetente->KeyValue();
        // Uses the address chosen in the combo if it is still among the senders, and otherwise the
        // first row. The dataset is thus always on a valid row when the address is read.
        if (escolhido.IsNullOrEmpty() || !qryRemetente->Locate("REMETENTE_DEFAULT", escolhido)) qryRemetente->First();
        remetente = qryRemetente->FieldByName("REMETENTE_DEFAULT").AsString();
    }
    // Covers both an empty sender list and an address made only of blanks.
    if (rtl::Trim(remetente).empty()) {
        Aviso("ATENÇÃO! O Remetente não foi informado no cadastro de Processo notificação. Por favor verifique.");
        return false;
    }
    if (qryDadosEmail->FieldByName("ID_AUTO_TEXTO_ORDEM_COMPRA").AsFloat() <= 0) {
        Aviso("ATENÇÃO! Não foi informado o Auto Texto do grupo Ordem Compra nos Parâmetros Materiais. Por favor verifique.");
        return false;
    }

    TNotificacoes n;
    const double maximo = qryDadosEmail->FieldByName("TAMANHO_MAXIMO_ANEXO").AsFloat();
    const std::string nome = std::filesystem::path(Arquivo).filename().string();
    TAnexo anexo{nome, Arquivo, TF_NotifyXE::getTamanhoArquivoFormatado(Arquivo), 0};
    // The limit is in megabytes of 1048576 bytes: with 5, a file of 5242880 bytes is still
    // attached and one byte more is not. A limit of 0, also the result of a null parameter,
    // excludes any file that is not empty. An oversized file only brings a warning; the message is
    // still queued without it.
    if (static_cast<double>(TF_NotifyXE::TamanhoArquivoBytes(Arquivo)) > maximo * 1048576.0)
        Aviso("ATENÇÃO: Cada arquivo anexado deverá ter no máximo " + rtl::FormatFloat("0", maximo) + " Mb.\r" +
              "Os Arquivos abaixo não serão anexados.\r" + "Arquivo: " + nome +
              " Ordem Compra: " + o.FieldByName("ORDEM_COMPRA_FORNECEDOR").AsString());
    else
        n.ListaAnexos.push_back(anexo);
    // The same joined year and number that IdOrdemCompra returns, here taken from the query.
    n.chave = qryDadosEmail->FieldByName("ID_ORDEM_COMPRA").AsVariant();
    n.tabela = "KORVA_MAT.ORDEM_COMPRA";
    n.remetente = remetente;
    n.destinatario = EmailsEntidade(Entidade);
    n.assunto = qryDadosEmail->FieldByName("ASSUNTO").AsString();
    n.mensagem = qryDadosEmail->FieldByName("MENSAGEM").AsString();
    n.nome = qryDadosEmail->FieldByName("RAZAO_SOCIAL").AsString();
    n.codigoEmpresa = empresa;
    n.idProcesso = qryDadosEmail->FieldByName("ID_PROCESSO_NOTIFICACAO").AsFloat();
    n.Entidade.idEntidade = Variant(Entidade);
    // Passes on the placeholders btnEnviarClick prepared for this order. They must be set before
    // the call, or the message would carry those of the previous order.
    for (const auto& [variavel, valor] : variaveis_) n.Entidade.adicionarTag(Variant(variavel), Variant(valor));
    // The list receives a copy, so the notification has to be complete by this point.
    std::vector<TNotificacoes> lista{n};
    auto notificador = ui::MakeOwned<TF_NotifyXE>("F_NotifyXE");
    if (!notificador->notificar(lista)) {
        Aviso("ATENÇÃO: Erro ao gerar a notificação de email. Por favor tente novamente.");
        return false;
    }
    return true;
}

// Opens the report rows for the list stored under Chave. A non-zero IdOrdem narrows them to that
// order, as the e-mail route needs; 0 keeps the whole list for printing. The query is closed first
// so that the new parameters take effect.
void TF_OrdemCompraDiretaEnviar::AbreRelatorio(int Chave, double IdOrdem) {
    Q_Relatorio->Close();
    Q_Relatorio->ParamByName("CHAVE").SetAsInteger(Chave);
    Q_Relatorio->ParamByName("ID_ORDEM_COMPRA").SetAsFloat(IdOrdem);
    Q_Relatorio->Open();
}

// Sets the headings and the column of the instalment table. It restores the defaults first,
// because the labels belong to the one shared report and may still carry the settings of an
// earlier run. With DoLayout true, or with no rows, the defaults stay.
void TF_OrdemCompraDiretaEnviar::ColunasParcelas(bool DoLayout) {
    db::TDataSet& r = *Q_Relatorio;
    lblTituloVencimento_->Caption = "Data Vencimento";
    txtVencimento_->DataField = "DATA_VENCIMENTO";
    lblTituloValor_->Caption = "Valor Parcela";
    if (DoLayout || r.IsEmpty()) return;
    // The choice is read once from the first row, so in a print run with several orders the first
    // order's company parameters decide the headings for all.
    r.First();
    if (r.FieldByName("IMPRIME_PRAZO_PGTO_OC").AsString() != "D") {
        lblTituloVencimento_->Caption = "Dias Vencimento";
        txtVencimento_->DataField = "DIAS";
    }
    // Comes second on purpose and overrides the block above: a company that prints days and also
    // has format 1 ends with "Forma Pagamento" over texts such as "30 DIAS", not over the bare
    // number.
    if (r.FieldByName("FORMATO_CONDICAO_PAGAMENTO").AsInteger() == 1) {
        lblTituloVencimento_->Caption = "Forma Pagamento";
        txtVencimento_->DataField = "DATA_VENCIMENTO";
        lblTituloValor_->Caption = "Valor";
    }
}

// Works in three steps: sorts the ticked orders into the two id lists, e-mails one route order by
// order, then previews the other as one report. Failure in the second step ends the run before the
// third, while orders already queued remain marked as sent.
void TF_OrdemCompraDiretaEnviar::btnEnviarClick(ui::TObject*) {
    db::TDataSet& o = *Q_Fornecedor;
    // A grid row still in edit is posted so that the last change counts.
    if (Q_FornecedorGrid->State() == db::dsEdit) Q_FornecedorGrid->Post();
    // Both lists are emptied first; ids left from an earlier click would otherwise be printed
    // again.
    U_RotinasGlobaisXE::LimpaClausulaIn(ChaveImpresso);
    U_RotinasGlobaisXE::LimpaClausulaIn(ChaveEmail);
    int linhas = 0;
    bool email = false;
    std::vector<std::pair<double, double>> impressas;
    for (o.First(); !o.Eof(); o.Next()) {
        if (o.FieldByName("ENVIAR_ORDEM").AsInteger() != 1) continue;
        const double id = IdOrdemCompra(o.FieldByName("ANO_ORDEM_COMPRA").AsFloat(), o.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat());
        if (o.FieldByName("FORMA_ENVIO").AsString() == "Impresso") {
            U_RotinasGlobaisXE::InsereClausulaIn(ChaveImpresso, Variant(id));
        } else {
            // Everything that is not "Impresso" goes this way, so "Web" orders are e-mailed as
            // well.
            U_RotinasGlobaisXE::InsereClausulaIn(ChaveEmail, Variant(id));
            email = true;
        }
        ++linhas;
    }
    if (linhas == 0) {
        Aviso("É necessário informar o(s) fornecedor(es) que deseja enviar a ordem de compra !");
        return;
    }
    // PastaArquivo, when set, takes the place of the temporary folder for both the e-mailed PDF
    // and the file name offered by the preview.
    const std::string pasta = PastaArquivo.empty() ? PastaTemporaria() : PastaArquivo;
    const std::string arquivo = (std::filesystem::path(pasta) / NomeArquivo).string();
    // Asked only if some order takes the e-mail route. Answering no skips the e-mails but still
    // goes on to the printed orders.
    if (email && ui::MessageDlg("Deseja enviar o E-Mail para todos os fornecedores selecionados ?",
                                ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) == ui::mrYes) {
        for (o.First(); !o.Eof(); o.Next()) {
            if (o.FieldByName("ENVIAR_ORDEM").AsInteger() != 1 || o.FieldByName("FORMA_ENVIO").AsString() == "Impresso")
                continue;
            const double ano = o.FieldByName("ANO_ORDEM_COMPRA").AsFloat();
            const double numero = o.FieldByName("NUMERO_ORDEM_COMPRA").AsFloat();
            // Reopened for each order because the orders in the list can belong to different
            // companies.
            Q_Dados_Empresa->Close();
            Q_Dados_Empresa->ParamByName("CODIGO_EMPRESA").SetAsFloat(o.FieldByName("CODIGO_EMPRESA").AsFloat());
            Q_Dados_Empresa->Open();
            // Limits the report to this order, so each supplier receives only its own document and
            // impressas_ ends up holding just this order.
            AbreRelatorio(ChaveEmail, IdOrdemCompra(ano, numero));
            ColunasParcelas(true);
            // Generating runs the report's callbacks, which fill impressas_; the marking after
            // GeraNotificacao depends on it.
            print::SavePdf(ppReport1->Generate(), arquivo);
            auto empresa = [&](const char* campo) { return Q_Dados_Empresa->IsEmpty() ? std::string() : Texto(*Q_Dados_Empresa, campo); };
            // Replaces the whole map for each order, so no value of the previous supplier can
            // remain.
            variaveis_ = {{"<LISTA_ANEXO>", arquivo},
                          {"<NUMERO_ORDEM_COMPRA>", Texto(o, "ORDEM_COMPRA_FORNECEDOR")},
                          {"<LINK_COTACAO>", empresa("LINK_COTACAO_WEB")},
                          {"<NOME_COMPRADOR>", empresa("NOME_COMPRADOR")},
                          {"<E_MAIL_COMPRADOR>", empresa("E_MAIL_COMPRADOR")},
                          {"<RAZAO_SOCIAL_EMPRESA>", empresa("RAZAO_SOCIAL_EMPRESA")},
                          {"<ENDERECO_EMPRESA>", empresa("ENDERECO_EMPRESA")},
                          {"<FONE_EMPRESA>", empresa("FONE_EMPRESA")},
                          {"<RAZAO_SOCIAL_FORNECEDOR>", Texto(o, "RAZAO_SOCIAL_FORNECEDOR")},
                          {"<NOME_VENDEDOR>", Texto(o, "NOME_VENDEDOR")}};
            // an abort stops the run: later rows are neither queued nor previewed
            if (!GeraNotificacao(o.FieldByName("ID_ENTIDADE").AsFloat(), arquivo)) return;
            // sent once its notification is queued
            for (const auto& [a, n] : impressas_) AtualizarOrdemCompra(a, n);
        }
    }
    // every printed order, whatever its year
    AbreRelatorio(ChaveImpresso, 0);
    ColunasParcelas(false);
    // No printed order among the ticked ones: the work ended with the e-mails.
    if (Q_Relatorio->IsEmpty()) return;
    ppReport1->DeviceType = "Screen";
    ppReport1->AllowPrintToFile = true;
    // A name other than NomeArquivo, so that printing to file does not overwrite the PDF made for
    // the e-mails.
    ppReport1->TextFileName = (std::filesystem::path(pasta) / "ORDEM_COMPRA_IMPRESSA.PDF").string();
    auto preview = ui::MakeOwned<TF_Preview>("F_Preview");
    preview->Execute(*ppReport1);
    // Closing the preview without printing leaves the orders unsent, and they will be ticked again
    // when the list is reopened.
    if (!preview->Impresso()) return;
    for (const auto& [a, n] : impressas_) AtualizarOrdemCompra(a, n);
}

// Lays out the report once; later runs only reopen queries and change captions. Positions are in
// millimetres: A4 is 210 wide, and two margins of 6.35 leave 197.3, hence the width of 197 used
// throughout. The callbacks capture components by reference, which works because the report owns
// them and outlives this method.
void TF_OrdemCompraDiretaEnviar::MontaRelatorio() {
    print::TReport& r = *ppReport1;
    r.ReportTitle = "Ordem de Compra";
    r.PageSetup.PaperSize = print::TPaperSize::A4;
    r.PageSetup.MarginLeft = r.PageSetup.MarginRight = r.PageSetup.MarginTop = r.PageSetup.MarginBottom = 6.35;
    r.DataPipeline = plRelatorio_.get();
    // Each generation starts with an empty list. The preview and the e-mail share impressas_, so
    // orders of the previous run would otherwise be marked again.
    r.BeforePrint = [this](print::TReport&) { impressas_.clear(); };
    // A new group begins when the "year/number" text changes. This relies on Q_Relatorio being
    // sorted by year and number; scattered rows would print one order as several.
    print::TGroup& g = r.AddGroup("ORDEM_COMPRA");
    g.NewPage = true;
    print::TBand& h = g.Header;
    auto& logo = Em<print::TImage>(h, "imgLogo", 0, 0, 35, 18);
    Rotulo(h, "ORDEM DE COMPRA", 80, 0, 60);
    Campo(h, "ORDEM_COMPRA", 140, 0, 50).Font.Bold = true;
    // Running position in the header. It goes 20, 25, 30 and 37 through the company lines, and the
    // supplier block starts at 37.
    double y = 20;
    Rotulo(h, "Faturar para:", 0, y, 30), Campo(h, "RAZAO_SOCIAL_EMPRESA", 30, y, 160), y += 5;
    Rotulo(h, "Endereço:", 0, y, 30, false), Campo(h, "ENDERECO_EMPRESA", 30, y, 100), Campo(h, "CIDADE_EMPRESA", 130, y, 60), y += 5;
    Rotulo(h, "CNPJ:", 0, y, 30, false);
    auto& cnpjEmpresa = Campo(h, "CNPJ_EMPRESA", 30, y, 50);
    Rotulo(h, "Fone/Fax:", 90, y, 20, false), Campo(h, "FONE_EMPRESA", 110, y, 50), y += 7;
    const std::pair<const char*, const char*> fornecedor[] = {
        {"Fornecedor:", "RAZAO_SOCIAL_FORNECEDOR"}, {"Endereço:", "ENDERECO_FORNECEDOR"}, {"CNPJ:", "CNPJ_FORNECEDOR"},
        {"I.E.:", "IE_FORNECEDOR"}, {"Cidade:", "CIDADE_FORNECEDOR"}, {"Cep:", "CEP_FORNECEDOR"},
        {"Fone:", "FONE_FORNECEDOR"}, {"Fax:", "FAX_FORNECEDOR"}, {"Vendedor(a):", "NOME_VENDEDOR"},
        {"E-Mail:", "EMAIL_FORNECEDOR"}};
    print::TDBText* cnpjFornecedor = nullptr;
    for (size_t i = 0; i < std::size(fornecedor); ++i) {
        // Even entries go to the left half and odd ones to the right, and y advances only after an
        // odd one. The ten entries make five lines, taking y from 37 to 62; with an odd count the
        // last line would be overlapped by what follows.
        const double x = (i % 2) ? 100 : 0;
        Rotulo(h, fornecedor[i].first, x, y, 25, i == 0);
        auto& t = Campo(h, fornecedor[i].second, x + 25, y, 70);
        if (std::string(fornecedor[i].second) == "CNPJ_FORNECEDOR") cnpjFornecedor = &t;
        if (i % 2) y += 5;
    }
    y += 2;
    Rotulo(h, "Moeda:", 0, y, 40), Campo(h, "DESCRICAO_MOEDA", 40, y, 60), y += 5;
    Rotulo(h, "Prazo de Entrega:", 0, y, 40);
    // days until delivery
    Campo(h, "PREVISAO", 40, y, 60).OnGetText = [](std::string& t) {
        // An order without a delivery date gives an empty text and stays blank; 15 becomes "15
        // Dia(s)".
        if (!t.empty()) t += " Dia(s)";
    };
    y += 5;
    Rotulo(h, "Condições de Pagamento:", 0, y, 40);
    auto& condicao = Em<print::TMemo>(h, "memCondicao", 40, y, 150, 5);
    condicao.DataField = "CONDICAO_PAGAMENTO";
    y += 6;
    auto& parcelas = h.Add<print::TSubReport>("srParcelas");
    parcelas.Top = y;
    parcelas.Left = 40;
    parcelas.Width = 100;
    // The payment memo can grow, so the table below is placed relative to it. The delivery block
    // follows the table in the same way, and a long condition pushes both down.
    parcelas.ShiftRelativeTo = &condicao;
    parcelas.Report().DataPipeline = plPagamento_.get();
    parcelas.Report().Title.Height = 5;
    // The two headings and the first value are kept as members because ColunasParcelas rewrites
    // them before each run.
    lblTituloVencimento_ = &Rotulo(parcelas.Report().Title, "Data Vencimento", 0, 0, 40);
    lblTituloValor_ = &Rotulo(parcelas.Report().Title, "Valor Parcela", 45, 0, 40);
    parcelas.Report().Detail.Height = 4.5;
    txtVencimento_ = &Campo(parcelas.Report().Detail, "DATA_VENCIMENTO", 0, 0, 40, "", plPagamento_.get());
    txtValorParcela_ = &Campo(parcelas.Report().Detail, "VALOR_PARCELA", 45, 0, 40, "#,0.00", plPagamento_.get());
    txtValorParcela_->Alignment = print::TAlignment::Right;
    // Groups the delivery lines and the column titles so that they move down together, whatever
    // the number of instalments.
    auto& entrega = h.Add<print::TRegion>("regEntrega");
    entrega.Width = 197;
    entrega.ShiftRelativeTo = &parcelas;
    print::TBand& e = entrega.Contents();
    Rotulo(e, "Processo de Compra:", 0, 1, 40), Campo(e, "PROCESSO", 40, 1, 60);
    Rotulo(e, "Local de Entrega:", 0, 6, 40), Campo(e, "LOCAL_ENTREGA", 40, 6, 150);
    Rotulo(e, "Frete:", 0, 11, 40), Campo(e, "TIPO_FRETE", 40, 11, 40);
    Rotulo(e, "Transportadora:", 80, 11, 30), Campo(e, "TRANSPORTADORA", 110, 11, 87);
    // The positions repeat those of the detail band, such as 10 for the quantity and 135 for the
    // unit price. Moving a column means changing both places.
    const std::pair<const char*, double> titulos[] = {{"SEQ.", 0},     {"QTDE", 10},   {"UND", 30},
                                                      {"COD. INTERNO", 40}, {"PRODUTO", 60}, {"MARCA", 110},
                                                      {"VALOR UNITÁRIO", 135}, {"IPI", 160}, {"ST", 172}, {"TOTAL", 182}};
    for (const auto& [titulo, x] : titulos) Rotulo(e, titulo, x, 17, 20);
    entrega.Height = 23;
    // Prepares what each order needs before its header prints: masks, instalments and numbering.
    // It also records the order in impressas_. cnpjFornecedor is captured by value because the
    // pointer is a local variable of this method.
    h.BeforePrint = [this, &logo, &cnpjEmpresa, cnpjFornecedor](print::TBand&) {
        // Loaded at the first order and kept for the rest. If no logo is found the picture stays
        // empty and the next order tries again.
        if (logo.Picture.empty())
            if (auto l = U_RotinasGlobaisXE::LogotipoEmpresa()) logo.Picture.assign(l->begin(), l->end());
        // CNPJs shown with the configuration's mask
        const std::string mascara = U_RotinasGlobaisXE::ValorConfiguracao("mascara_cnpj").AsString();
        // Holds its own copy of the mask, since the callbacks run after this function has
        // returned. An empty mask or an empty number leaves the text as it came.
        auto comMascara = [mascara](std::string& texto) {
            if (!mascara.empty() && !texto.empty()) texto = ui::FormatMaskText(mascara, texto);
        };
        cnpjEmpresa.OnGetText = comMascara;
        cnpjFornecedor->OnGetText = comMascara;
        const rtl::Variant ano = plRelatorio_->FieldValue("ANO_ORDEM_COMPRA");
        const rtl::Variant numero = plRelatorio_->FieldValue("NUMERO_ORDEM_COMPRA");
        // This is what later marks the order as sent, so only orders whose header was reached are
        // recorded.
        impressas_.emplace_back(ano.AsFloat(), numero.AsFloat());
        // The instalment table inside this header reads the query, so it has to be reopened for
        // the current order before the table prints.
        Q_PagamentoCompra->Close();
        Q_PagamentoCompra->ParamByName("FORMATO").SetAsInteger(plRelatorio_->FieldValue("FORMATO_CONDICAO_PAGAMENTO").AsInteger());
        Q_PagamentoCompra->ParamByName("ANO").SetAsFloat(ano.AsFloat());
        Q_PagamentoCompra->ParamByName("NUMERO").SetAsFloat(numero.AsFloat());
        Q_PagamentoCompra->Open();
        // Item numbers start again at 1 for each order, because the detail callback increments
        // before it prints.
        sequenciaItem_ = 0;
    };

    print::TBand& d = r.Detail;
    d.Height = 5;
    auto& seq = Em<print::TLabel>(d, "lblSequencia", 0, 0, 10);
    Valor(d, "QUANTIDADE", 10, 0, 19, "#,0.####");
    Campo(d, "CODIGO_UNIDADE_MEDIDA", 30, 0, 10);
    Campo(d, "CODIGO_MATERIAL", 40, 0, 20);
    // A memo, so that a long description can take several lines; the requests below shift with it.
    auto& material = Em<print::TMemo>(d, "memMaterial", 60, 0, 50, 4.5);
    material.DataField = "MATERIAL";
    Campo(d, "MARCA", 110, 0, 25);
    Valor(d, "VALOR_UNITARIO", 135, 0, 24, "#,0.0000");
    Valor(d, "VALOR_IPI", 160, 0, 12);
    Valor(d, "VALOR_ST", 172, 0, 10);
    Valor(d, "VALOR", 182, 0, 15);
    auto& solicitacoes = d.Add<print::TSubReport>("srSolicitacao");
    solicitacoes.Left = 10;
    solicitacoes.Width = 187;
    solicitacoes.ShiftRelativeTo = &material;
    solicitacoes.Report().DataPipeline = plSolicitacao_.get();
    print::TBand& s = solicitacoes.Report().Detail;
    s.Height = 10;
    Rotulo(s, "Solicitação:", 0, 0, 20, false), Campo(s, "SOLICITACAO", 20, 0, 25, "", plSolicitacao_.get());
    Rotulo(s, "Quantidade:", 47, 0, 20, false), Campo(s, "QUANTIDADE", 67, 0, 20, "#,0.####", plSolicitacao_.get());
    Rotulo(s, "Obj. Custo:", 90, 0, 18, false), Campo(s, "OBJETO_CUSTO", 108, 0, 79, "", plSolicitacao_.get());
    Rotulo(s, "Empenho:", 0, 5, 20, false), Campo(s, "EMPENHO", 20, 5, 67, "", plSolicitacao_.get());
    Rotulo(s, "Solicitante:", 90, 5, 18, false), Campo(s, "SOLICITANTE", 108, 5, 79, "", plSolicitacao_.get());
    // Kept in a region of its own so that the label and the text can be hidden together when the
    // request has no observation.
    auto& obsSolicitacao = s.Add<print::TRegion>("regObsSolicitacao");
    obsSolicitacao.Top = 10;
    obsSolicitacao.Width = 187;
    obsSolicitacao.Height = 5;
    Rotulo(obsSolicitacao.Contents(), "Observação:", 0, 0, 20, false);
    // the requisition's observation, from its own row
    auto& obsMemo = Em<print::TMemo>(obsSolicitacao.Contents(), "memObsSolicitacao", 20, 0, 167);
    s.BeforePrint = [this, &obsSolicitacao, &obsMemo](print::TBand&) {
        obsMemo.Text = plSolicitacao_->FieldValue("OBSERVACAO").AsString();
        obsSolicitacao.Visible = !obsMemo.Text.empty();
    };
    // For each item, sets its number and reopens the requests by ID_ITEM_COMPRA, before the
    // subreport in this band reads them.
    d.BeforePrint = [this, &seq, &solicitacoes](print::TBand&) {
        seq.Caption = std::to_string(++sequenciaItem_);
        Q_Solicitacao->Close();
        Q_Solicitacao->ParamByName("ID_ITEM_COMPRA").SetAsFloat(plRelatorio_->FieldValue("ID_ITEM_COMPRA").AsFloat());
        Q_Solicitacao->Open();
        // One configured country code leaves the requests out of the printed order; any other
        // value, or none, shows them.
        solicitacoes.Visible = U_RotinasGlobaisXE::ValorConfiguracao("codigo_pais_empresa").AsString() != "5860";
    };

    print::TBand& f = g.Footer;
    f.Height = 0;
    auto& totais = f.Add<print::TRegion>("regTotais");
    totais.Width = 197;
    totais.Height = 38;
    print::TBand& t = totais.Contents();
    // Kept by reference because the footer hides the label, the quantity and the unit together
    // when the items have no common unit.
    auto& lblQuantidade = Rotulo(t, "Quantidade Total:", 0, 1, 30);
    auto& txtQuantidade = Valor(t, "TOTAL_QUANTIDADE", 30, 1, 25, "#,0.####");
    auto& txtUnidade = Campo(t, "CODIGO_UNIDADE_MEDIDA", 57, 1, 10);
    const std::pair<const char*, const char*> linhas[] = {{"Sub Total:", "TOTAL_ITEM"}, {"Frete:", "FRETE"},
                                                          {"IPI:", "TOTAL_IPI"},       {"ST:", "TOTAL_ST"},
                                                          {"Descontos:", "VALOR_DESCONTO"}, {"Acréscimos:", "VALOR_ACRESCIMO"}};
    // The six lines stand at 1, 6, 11, 16, 21 and 26, which puts the total at 31, inside the
    // region's height of 38. Each further line needs 5 more.
    double ty = 1;
    for (const auto& [rotulo, campo] : linhas) {
        Rotulo(t, rotulo, 140, ty, 25);
        Valor(t, campo, 167, ty, 30);
        ty += 5;
    }
    auto& lblTotal = Rotulo(t, "Total:", 140, ty, 25);
    Valor(t, "VALOR_TOTAL_ORDEM", 167, ty, 30).Font.Bold = true;

    // conditions of supply: the special competence's, else the company's, else the approval block
    auto condicoes = [&](const char* nome, print::TDBPipeline& fonte, print::TReportComponent* acima) -> print::TRegion& {
        // Builds one block of conditions: title, list and signature lines. It is called once per
        // source, and acima is the block it must stay below.
        auto& reg = f.Add<print::TRegion>(nome);
        reg.Width = 197;
        reg.ShiftRelativeTo = acima;
        print::TBand& c = reg.Contents();
        Rotulo(c, "LER COM ATENÇÃO AS CONDIÇÕES GERAIS DE FORNECIMENTO", 0, 1, 197);
        auto& sub = c.Add<print::TSubReport>(std::string("sr") + nome);
        sub.Top = 6;
        sub.Width = 197;
        sub.Report().DataPipeline = &fonte;
        sub.Report().Detail.Height = 4.5;
        auto& texto = Em<print::TMemo>(sub.Report().Detail, "", 0, 0, 197);
        // The memo is filled by code from the pipeline given to this block, so both blocks share
        // the same function. fonte refers to a pipeline owned by the form, which outlives the
        // report.
        sub.Report().Detail.BeforePrint = [&texto, &fonte](print::TBand&) { texto.Text = fonte.FieldValue("CONDICAO").AsString(); };
        auto& assinatura = c.Add<print::TRegion>("");
        // The signature lines follow the list, however many conditions it has. Being inside the
        // block, they disappear with it.
        assinatura.ShiftRelativeTo = &sub;
        assinatura.Width = 197;
        assinatura.Height = 12;
        Em<print::TLine>(assinatura.Contents(), "", 0, 8, 50, 0.3);
        Rotulo(assinatura.Contents(), "Data", 0, 8.5, 50, false);
        Em<print::TLine>(assinatura.Contents(), "", 70, 8, 50, 0.3);
        Rotulo(assinatura.Contents(), "Gerente", 70, 8.5, 50, false);
        Em<print::TLine>(assinatura.Contents(), "", 140, 8, 50, 0.3);
        Rotulo(assinatura.Contents(), "Aprovação", 140, 8.5, 50, false);
        reg.Height = 20;
        return reg;
    };
    // The footer blocks form a chain: totals, first conditions, second conditions, approval,
    // observation. Each is placed relative to the one above, so a new block must be linked on both
    // sides.
    auto& regFE = condicoes("CondicaoFE", *plCondicaoFE_, &totais);
    auto& regF = condicoes("CondicaoF", *plCondicaoF_, &regFE);
    auto& aprovacao = f.Add<print::TRegion>("regAprovacao");
    aprovacao.Width = 197;
    aprovacao.Height = 10;
    aprovacao.ShiftRelativeTo = &regF;
    Rotulo(aprovacao.Contents(), "Aprovado eletronicamente por:", 0, 1, 50);
    auto& aprovadores = Em<print::TMemo>(aprovacao.Contents(), "memAprovacao", 50, 1, 147);
    Rotulo(aprovacao.Contents(), "Comprador(a):", 0, 6, 50);
    Campo(aprovacao.Contents(), "FANTASIA", 50, 6, 147);
    auto& observacao = f.Add<print::TRegion>("regObservacao");
    observacao.Width = 197;
    observacao.Height = 6;
    observacao.ShiftRelativeTo = &aprovacao;
    Rotulo(observacao.Contents(), "Observação:", 0, 1, 25);
    Em<print::TMemo>(observacao.Contents(), "", 25, 1, 172).DataField = "OBSERVACAO";
    // Runs once per order, before the footer prints. It opens the queries that the blocks read and
    // decides which blocks are shown.
    f.BeforePrint = [this, &lblQuantidade, &txtQuantidade, &txtUnidade, &lblTotal, &regFE, &regF, &aprovacao,
                     &aprovadores, &observacao](print::TBand&) {
        // The total is null when the items have more than one unit of measure; an order wholly in
        // one unit shows it with that unit.
        const bool quantidade = !plRelatorio_->FieldValue("TOTAL_QUANTIDADE").IsNullOrEmpty();
        lblQuantidade.Visible = txtQuantidade.Visible = txtUnidade.Visible = quantidade;
        const std::string moeda = plRelatorio_->FieldValue("DESCRICAO_MOEDA").AsString();
        // The query puts the currency name in upper case, so the comparison is exact. Any other
        // name, or an order without a currency, keeps the plain "Total:".
        lblTotal.Caption = moeda == "DOLAR" ? "Total USD:" : moeda == "GUARANI" ? "Total GS:" : "Total:";
        const double empresa = plRelatorio_->FieldValue("CODIGO_EMPRESA").AsFloat();
        Q_CondicaoFE->Close();
        Q_CondicaoFE->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
        Q_CondicaoFE->ParamByName("ANO").SetAsFloat(plRelatorio_->FieldValue("ANO_ORDEM_COMPRA").AsFloat());
        Q_CondicaoFE->ParamByName("NUMERO").SetAsFloat(plRelatorio_->FieldValue("NUMERO_ORDEM_COMPRA").AsFloat());
        Q_CondicaoFE->Open();
        Q_CondicaoF->Close();
        Q_CondicaoF->ParamByName("CODIGO_EMPRESA").SetAsFloat(empresa);
        Q_CondicaoF->Open();
        // Exactly one of the three blocks is shown. Conditions in the first query win; if it is
        // empty the second is used; if both are empty the approval block prints, and the buyer's
        // name with it.
        regFE.Visible = !Q_CondicaoFE->IsEmpty();
        regF.Visible = Q_CondicaoFE->IsEmpty() && !Q_CondicaoF->IsEmpty();
        aprovacao.Visible = Q_CondicaoFE->IsEmpty() && Q_CondicaoF->IsEmpty();
        Q_Aprovacao->Close();
        // The workflow history is keyed by the order's sequential number, not by the joined year
        // and number used elsewhere.
        Q_Aprovacao->ParamByName("CHAVE").SetAsFloat(plRelatorio_->FieldValue("SEQUENCIAL_ORDEM_COMPRA").AsFloat());
        Q_Aprovacao->Open();
        aprovadores.Text = Q_Aprovacao->IsEmpty() ? "" : Q_Aprovacao->FieldByName("USUARIO_APROVACAO").AsString();
        observacao.Visible = !plRelatorio_->FieldValue("OBSERVACAO").AsString().empty();
    };

    r.PageFooter.Height = 8;
    Em<print::TLine>(r.PageFooter, "", 0, 1, 197, 0.3);
    Rotulo(r.PageFooter, "Korva Sistemas de Gestão", 0, 2, 70, false);
    // The database user, carried in each row of Q_Relatorio.
    Campo(r.PageFooter, "USUARIO", 80, 2, 40);
    auto& quando = Em<print::TSystemVariable>(r.PageFooter, "", 150, 2, 47);
    quando.VarType = print::TSystemVariableType::DateTime;
    // Minutes are written nn because mm stands for the month in this format.
    quando.DisplayFormat = "dd/mm/yyyy hh:nn";
    quando.Alignment = print::TAlignment::Right;
}
