/*
 * Settles one title or cheque with a list of credits. Confirma checks the amounts in whole cents,
 * has rateio_creditos::Reparte split the additions and discounts, and then writes the rows of each
 * credit through Executa. AtualizaDataCredito follows for that credit, because it recomputes the
 * used amount from the rows just written. The statements run on Data_Base inside one transaction,
 * the caller's if it has one open, and an exception is passed on to the caller after any rollback.
 */
#include "settlement/ConfirmacaoIdentificacao.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/db/Query.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace confirmacao_identificacao {

namespace {

using rtl::Variant;

// Abort raises an exception, so control never returns to the caller and the code after a refusal
// can rely on the tested condition. Confirma calls it only before opening its transaction, so a
// refusal leaves nothing to roll back.
[[noreturn]] void Recusa(const std::string& texto, ui::TMsgDlgType tipo = ui::TMsgDlgType::mtError) {
    ui::MessageDlg(texto, tipo, ui::mbOK);
    rtl::Abort();
}

// Binds each value by name, so the order of the list need not follow the order of the parameters
// in the statement.
void Executa(const std::string& sql, const std::vector<std::pair<const char*, Variant>>& valores) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome).SetValue(valor);
    q.ExecSQL();
}

// Key 0 means no account and is stored as null, so the row does not point to an account numbered
// 0.
Variant Conta(double chave) { return chave == 0 ? Variant::Null() : Variant(chave); }
// Amounts are kept in whole cents until they are bound: 1050 becomes 10.5.
Variant Valor(int64_t centavos) { return Variant(static_cast<double>(centavos) / 100.0); }

}  // namespace

void AtualizaDataCredito(double IdCredito) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // Adds the receipts linked to a credit, the cheque movements and the refunds. Each sum has its
    // own NVL because SUM over no rows is null, and one null term would make the whole total null.
    q.SQL().SetText(
        "SELECT /*PRG # 6746*/ ci.valor,\n"
        "       NVL((SELECT SUM(r.valor_liquido) FROM korva_fin.recebimento_titulo r, korva_fin.credito_identificado x\n"
        "             WHERE x.id_recebimento_titulo = r.sequencial_recebimento\n"
        "               AND r.sequencial_movimento_bancario = ci.sequencial_movimento_bancario), 0)\n"
        "     + NVL((SELECT SUM(m.valor_liquido) FROM korva_fin.movimento_cheque_pre m\n"
        "             WHERE m.sequencial_movimento_bancario = ci.sequencial_movimento_bancario), 0)\n"
        "     + NVL((SELECT SUM(d.valor) FROM korva_fin.movimento_bancario d, korva_fin.credito_identificado_devolucao v\n"
        "             WHERE v.sequencial_movimento_bancario = d.sequencial_movimento\n"
        "               AND v.id_credito_indefinido = ci.id_credito_indefinido), 0)\n"
        "  FROM korva_fin.credito_indefinido ci WHERE ci.id_credito_indefinido = :id");
    q.ParamByName("id").SetAsFloat(IdCredito);
    q.Open();
    // An unknown credit key ends here, with nothing updated.
    if (q.IsEmpty()) return;
    // Compared in cents so that fractions a double cannot hold exactly do not matter. A credit of
    // 100.00 with a receipt of 60.00 and a refund of 40.00 gives 10000 on both sides and is
    // stamped; with a refund of 39.99 the total is 9999 and the date is cleared, even if one was
    // set before.
    const bool usado = rtl::AmountToCents(q.Fields()[0].AsFloat()) == rtl::AmountToCents(q.Fields()[1].AsFloat());
    Executa(usado ? "UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = TRUNC(SYSDATE) "
                    "WHERE ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO"
                  : "UPDATE KORVA_FIN.CREDITO_INDEFINIDO SET DATA_IDENTIFICACAO = NULL "
                    "WHERE ID_CREDITO_INDEFINIDO = :ID_CREDITO_INDEFINIDO",
            {{"ID_CREDITO_INDEFINIDO", Variant(IdCredito)}});
}

void Confirma(bool Cheque, double Chave, const std::vector<TCreditoEscolhido>& Creditos, double Liquido,
              const rateio_creditos::TEncargos& Totais, const TContas& Contas) {
    if (Chave <= 0 || Creditos.empty()) Recusa("Selecione o título ou cheque a identificar!");
    // Kept in the order of Creditos, because the parts that Reparte returns are matched to the
    // credits by index further down.
    std::vector<int64_t> liquidos;
    int64_t soma = 0;
    for (const TCreditoEscolhido& c : Creditos) {
        liquidos.push_back(rtl::AmountToCents(c.Valor));
        soma += liquidos.back();
    }
    // The match must be exact to the cent: 33.33, 33.33 and 33.34 add up to 10000 and settle
    // 100.00, while a net value of 100.01 is refused.
    if (soma != rtl::AmountToCents(Liquido))
        Recusa(Cheque ? "A soma dos créditos excede ou é inferior ao valor líquido do cheque. Verifique!"
                      : "A soma dos créditos excede ou é inferior ao valor líquido do título. Verifique!",
               ui::TMsgDlgType::mtInformation);
    const auto partes = rateio_creditos::Reparte(liquidos, Totais);
    // An empty result means that no split exists without a negative gross value; nothing has been
    // written at this point.
    if (!partes) Recusa(Cheque ? "O valor bruto do cheque não pode ser negativo!" : "O valor bruto do título não pode ser negativo!");
    db::TDatabase& banco = *db::TDatabase::Find("Data_Base");
    // Only a transaction started here is committed or rolled back here. When the caller already
    // has one open, the rows join it and its outcome stays with the caller.
    const bool propria = !banco.InTransaction();
    if (propria) banco.StartTransaction();
    try {
        for (size_t i = 0; i < Creditos.size(); ++i) {
            const TCreditoEscolhido& c = Creditos[i];
            const rateio_creditos::TParteCredito& p = (*partes)[i];
            // One list serves both kinds: the cheque insert and the title block use all of these
            // names, and the title adds only its receipt key.
            const std::vector<std::pair<const char*, Variant>> valores = {
                {"movimento", Variant(c.Movimento)},        {"tipo", c.TipoBaixa},
                {"data", Variant::FromDate(rtl::DateOf(c.Data))},
                {"bruto", Valor(p.bruto)},                  {"liquido", Valor(p.liquido)},
                {"a1", Valor(p.encargos.acrescimo1)},       {"a2", Valor(p.encargos.acrescimo2)},
                {"d1", Valor(p.encargos.desconto1)},        {"d2", Valor(p.encargos.desconto2)},
                {"ca1", Conta(Contas.Acrescimo1)},          {"ca2", Conta(Contas.Acrescimo2)},
                {"cd1", Conta(Contas.Desconto1)},           {"cd2", Conta(Contas.Desconto2)},
                {"chave", Variant(Chave)}};
            if (Cheque) {
                Executa("INSERT INTO /*PRG # 6746*/ KORVA_FIN.MOVIMENTO_CHEQUE_PRE (SEQUENCIAL_MOVIMENTO_BANCARIO,\n"
                        "  SEQUENCIAL_CHEQUE_PRE, CODIGO_TIPO_BAIXA, TIPO, VALOR_BRUTO, VALOR_LIQUIDO, ACRESCIMO1,\n"
                        "  ACRESCIMO2, DESCONTO1, DESCONTO2, DATA, CONTA_ACRESCIMO1, CONTA_ACRESCIMO2, CONTA_DESCONTO1,\n"
                        "  CONTA_DESCONTO2, USUARIO, DATA_CRIACAO)\n"
                        "VALUES (:movimento, :chave, :tipo, 1, :bruto, :liquido, :a1, :a2, :d1, :d2, :data, :ca1, :ca2,\n"
                        "  :cd1, :cd2, USER, SYSDATE)",
                        valores);
                // The link ties the credit to the cheque by movement and cheque key, so unlike the
                // title branch it needs no key drawn beforehand.
                Executa("INSERT INTO /*PRG # 6746*/ korva_fin.credito_identificado_cheque "
                        "(id_credito_identificado_cheque, id_credito_indefinido, sequencial_movimento_bancario, "
                        "sequencial_cheque_pre) VALUES (KORVA_FIN.SQ_CREDITO_IDENTIFICADO_CHEQUE.NEXTVAL, :credito, "
                        ":movimento, :cheque)",
                        {{"credito", Variant(c.IdCredito)}, {"movimento", Variant(c.Movimento)},
                         {"cheque", Variant(Chave)}});
            } else {
                // The receipt's key is drawn before the insert because two statements need it: the
                // receipt itself and the link to the credit.
                const Variant recebimento(ProximoSequencial("korva_fin.sq_recebimento_titulo"));
                auto comChave = valores;
                comChave.push_back({"recebimento", recebimento});
                // The receipt and the call of ATUALIZA_BAIXA travel in one block, so the title is
                // updated after each credit with that credit's receipt already in place.
                Executa("BEGIN\n"
                        "  INSERT INTO /*PRG # 6746*/ KORVA_FIN.RECEBIMENTO_TITULO (SEQUENCIAL_RECEBIMENTO,\n"
                        "    SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_MOVIMENTO_BANCARIO, CODIGO_TIPO_BAIXA, DATA, "
                        "VALOR_BRUTO,\n"
                        "    VALOR_LIQUIDO, ACRESCIMO1, ACRESCIMO2, DESCONTO1, DESCONTO2, CONTA_ACRESCIMO1, "
                        "CONTA_ACRESCIMO2,\n"
                        "    CONTA_DESCONTO1, CONTA_DESCONTO2, USUARIO, DATA_CRIACAO)\n"
                        "  VALUES (:recebimento, :chave, :movimento, :tipo, :data, :bruto, :liquido, :a1, :a2, :d1, "
                        ":d2,\n"
                        "    :ca1, :ca2, :cd1, :cd2, USER, SYSDATE);\n"
                        "  KORVA_FIN.PKG_TITULO_RECEBER.ATUALIZA_BAIXA(:chave);\n"
                        "END;",
                        comChave);
                // The link has to exist before AtualizaDataCredito runs, since that query counts a
                // receipt only when credito_identificado refers to it.
                Executa("INSERT INTO /*PRG # 6746*/ korva_fin.credito_identificado (id_credito_identificado, "
                        "id_credito_indefinido, id_recebimento_titulo) VALUES (KORVA_FIN.SQ_CREDITO_IDENTIFICADO.NEXTVAL, "
                        ":credito, :recebimento)",
                        {{"credito", Variant(c.IdCredito)}, {"recebimento", recebimento}});
            }
            AtualizaDataCredito(c.IdCredito);
        }
        if (propria) banco.Commit();
    } catch (...) {
        // InTransaction is asked again because the failure may already have ended the transaction;
        // a rollback without one could raise an error that hides the first.
        if (propria && banco.InTransaction()) banco.Rollback();
        // Passed on unchanged, so a caller that owns the transaction learns of the failure and can
        // undo its own part.
        throw;
    }
}

}  // namespace confirmacao_identificacao
