// The banks whose forms of launch come from database lists (Banrisul,
// Safra, Sofisa, Sicoob): the sub-page a form shows, and on a new row the
// bank's defaults and the columns the chosen form does not use cleared.
#include <vector>

#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "platform/ui/Dialogs.h"

using modalidade::Editando;
using modalidade::Em;
using modalidade::Texto;
using rtl::Variant;

namespace {

using Colunas = std::initializer_list<const char*>;

// These lists are named objects at namespace level because an initializer_list does not own its
// elements: the array behind it lives as long as the list it initialized. Copying one from a
// temporary would leave it pointing at nothing.
const Colunas Boleto = {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BOLETO", "LINHA_DIGITAVEL_BLOCO1",
                        "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4",
                        "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};
// The slip columns without CODIGO_BARRA_BOLETO, for the Pix resets, which leave that column alone.
const Colunas Blocos = {"LINHA_DIGITAVEL_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2",
                        "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO",
                        "DATA_PAGAMENTO_BOLETO"};
// Contains the four columns of Inss as well, so a reset that clears this list needs no separate
// pass over them.
const Colunas Tributo = {"CODIGO_RECEITA_TRIBUTO", "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE",
                         "NOME_CONTRIBUINTE", "EXERCICIO", "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS",
                         "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
const Colunas Fgts = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL"};
const Colunas Transferencia = {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED",
                               "INDICATIVO_FORMA_PAGAMENTO"};
const Colunas Conta = {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR",
                       "DIGITO_AGENCIA_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};
const Colunas Pix = {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"};
// The part of Tributo that AjustaTributo clears for the tax forms other than "16".
const Colunas Inss = {"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS",
                      "DESCRICAO_PARAMETRO_PAG_INSS"};

// The credit forms of Sofisa and Sicoob, and the earlier forms that keep the slip's type.
const Colunas CreditoSofisa = {"01", "03", "04", "05", "41", "43", "44", "50", "70"};
const Colunas CreditoSicoob = {"01", "03", "05", "41", "43"};
// Lacks "04", "50" and "70" of the credit list. A change from "04" to "01" therefore clears the
// bar-code type, while one from "01" to "04" keeps it.
const Colunas AnterioresSofisa = {"01", "03", "05", "41", "43", "44"};
const Colunas TributoSofisa = {"16", "17", "18", "19", "20", "21", "22", "23", "24", "25", "26", "27"};
const Colunas TributoSicoob = {"16", "17", "18"};

// Sets the columns to null. The row must already be in edit or insert state, which the callers
// check through AjustaCamposComum or the dataset's state.
void Limpa(db::TDataSet& d, std::initializer_list<Colunas> grupos) {
    for (const Colunas& g : grupos)
        for (const char* c : g) d.FieldByName(c).Clear();
}

void Poe(db::TDataSet& d, const char* coluna, const char* valor) { d.FieldByName(coluna).SetAsString(valor); }

void PoeSeVazio(db::TDataSet& d, const char* coluna, const char* valor) {
    if (Texto(d, coluna).empty()) Poe(d, coluna, valor);
}

// The chamber of a credit form: "700" (DOC), "018" (TED) or none.
void Camara(db::TDataSet& d, const std::string& codigo, Colunas doc, Colunas ted) {
    // The DOC list is tested first. With {"03"} and {"41", "43", "44"}, form "41" gives "018", and
    // form "01" gives null, which leaves the choice to the user.
    if (Em(codigo, doc))
        Poe(d, "CODIGO_COMPENSACAO", "700");
    else if (Em(codigo, ted))
        Poe(d, "CODIGO_COMPENSACAO", "018");
    else
        d.FieldByName("CODIGO_COMPENSACAO").Clear();
}

}  // namespace

namespace {

using Opcoes = modalidade::Codigos;
using modalidade::Grupo;

// The position counts as well as the code: the Safra pages choose index 5, "OUT", as their
// default, so a new entry must not be put before it.
const Opcoes TiposDocumentoSafra = {{"DUP", "Duplicata"}, {"NF", "Nota Fiscal"}, {"REC", "Recibo"},
                                    {"NFF", "Nota Fiscal Fatura"}, {"BLQ", "Bloqueto"}, {"OUT", "Outros"},
                                    {"NP", "Nota Promissória"}};
// Index 0, "01", is the default occurrence chosen by ConfiguraListaBanco.
const Opcoes OcorrenciasSafra = {{"01", "Inclusão"}, {"02", "Alteração"}, {"03", "Exclusão"},
                                 {"04", "Autorização"}, {"05", "Bloqueio"}, {"06", "Desbloqueio"}};
const Opcoes CamaraDocTed = {{"700", "DOC"}, {"018", "TED"}};
const Opcoes TiposContaPix = {{"01", "Conta Corrente"}, {"02", "Conta Pagamento"}, {"03", "Conta Poupança"}};
using modalidade::TiposChavePix;
// FINALIDADE_DOC is a number: the values as the column reads back.
const Opcoes FinalidadesDoc = {
    {"1", "Crédito em Conta"}, {"2", "Pagamento de Aluguel/Condomínio"}, {"3", "Pagamento de Duplicata/Títulos"},
    {"4", "Pagamento de Dividendos"}, {"5", "Pagamento de Mensalidade Escolar"}, {"6", "Pagamento de Salários"},
    {"7", "Pagamento a Fornecedores"}, {"8", "Operações de Câmbios/Fundos/Bolsa de Valores"},
    {"9", "Repasse de Arrecadação/Pagamento de Tributos"}, {"10", "Transferência Internacional em Real"},
    {"11", "DOC para Poupança"}, {"12", "DOC para Depósito Judicial"}, {"13", "Outros"},
    {"16", "Pagamento de bolsa auxílio"}, {"17", "Remuneração à cooperado"}, {"18", "Pagamento de honorários"},
    {"19", "Pagamento de prebenda (Remuneração a padres e sacerdotes)"}};

// A group's choice made by the program: into the row while it is edited (the group follows the column).
void Escolhe(db::TDataSet& d, ui::TDBRadioGroup& g, int i) {
    // In an edited row, index 5 of TiposDocumentoSafra writes "OUT" to the column. When the row is
    // not being edited, or the index is out of range, only the group's display is set and the row
    // keeps its value.
    if (Editando(d) && i >= 0 && i < g.Values.Count())
        d.FieldByName(g.DataField()).SetAsString(g.Values[i]);
    else
        g.SetItemIndex(i);
}

}  // namespace

// Common start of the screen routines: the page control hidden, then the
// sub-page of the form shown alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::MostraSubpagina(PaginaBanco& p, int i) {
    // An index of -1 matches no sub-page, so all of them are hidden and the page control with
    // them.
    for (size_t j = 0; j < p.Subpaginas.size(); ++j) p.Subpaginas[j]->SetTabVisible(static_cast<int>(j) == i);
    p.Formas->SetVisible(i >= 0);
    if (i >= 0) p.Formas->SetActivePage(p.Subpaginas[i]);
    // Shown again here because the tax forms hide it. A caller that wants it hidden must do so
    // after this call.
    p.NomeFavorecido->SetVisible(true);
}

// The payee account of the credit page: editable with its search, or read-only.
void TF_Titulo_Pagar_Detalhe_Modalidade::ContaEditavel(PaginaBanco& p, bool editavel) {
    for (ui::TDBEdit* e : {p.BancoFornecedor, p.Agencia, p.DigitoAgencia, p.Conta, p.DigitoConta})
        HabilitaEdicaoControle(*e, editavel);
    p.PesquisaBanco->SetEnabled(editavel);
}

// The account can be typed when the key group is disabled (the form is not Pix), when no key type
// is chosen, or at index 4, which pays by bank data. Indexes 0 to 3 pay to a key, so the account
// becomes read-only.
void TF_Titulo_Pagar_Detalhe_Modalidade::ckb_Banrisul_tipo_chave_pixClick() {
    const int i = ckb_Banrisul_tipo_chave_pix->ItemIndex();
    ContaEditavel(PaginaDoBanco(41), !ckb_Banrisul_tipo_chave_pix->Enabled() || i < 0 || i == 4);
}

// Shows the sub-page for the form of launch, sets which controls are enabled, and ends with the
// bank's own reset. That reset acts only on a new row, so an existing row keeps its other columns
// when it is merely displayed. A form that is not listed hides the sub-pages.
void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraListaBanco(PaginaBanco& p, const std::string& codigo) {
    db::TDataSet& d = Linha();
    // Runs the bank's exit only for a real code, so a null or zero bank triggers no look-up.
    auto bancoFornecedor = [&] {
        const db::TField& f = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
        if (!f.IsNull() && f.AsFloat() > 0) BancoFornecedorExit(p);
    };
    // The grid is rebuilt before the bank's exit, which runs only when the slip's bank is filled
    // in.
    auto boleto = [&](int i) {
        MostraSubpagina(p, i);
        MontaCamposBoleto();
        if (!rtl::Trim(p.BancoBoleto->Text()).empty()) BancoBoletoExit(p);
    };
    // the bills page takes the entry its own layout group shows
    auto contas = [&] {
        MostraSubpagina(p, 2);
        AlternaCodBarraLinhaDigitavel(p.TipoLayoutConta->ItemIndex() == 1 ? "L" : "B");
    };
    auto tributo = [&] {
        MostraSubpagina(p, 3);
        // Must follow MostraSubpagina, which has just made the name visible.
        p.NomeFavorecido->SetVisible(false);
        TributoListaBanco(p, codigo);
    };
    switch (p.Banco) {
        case 41:
            // A new row may still hold the chamber and key type of the form chosen before. They
            // are cleared before the controls below are set.
            if (d.State() == db::dsInsert) Limpa(d, {{"CODIGO_COMPENSACAO", "TIPO_CHAVE"}});
            if (Em(codigo, {"01", "03", "05", "10", "41", "43", "45"})) {
                MostraSubpagina(p, 0);
                const bool pix = codigo == "45";
                pnlBanrisulPix->SetEnabled(pix);
                ckb_Banrisul_tipo_chave_pix->SetEnabled(pix);
                ckb_Banrisul_tipo_conta_pix->SetEnabled(pix);
                edt_Banrisul_chave_pix->SetReadOnly(!pix);
                ContaEditavel(p, true);
                bancoFornecedor();
                // Forms "01" and "10" leave the chamber to the user. The others have a fixed one.
                rgpBanrisulCamaraCompensacao->SetEnabled(Em(codigo, {"01", "10"}));
                if (Editando(d)) {
                    if (Em(codigo, {"01", "03", "05", "41", "43"})) {
                        // "03" and "05" go by DOC and "41" and "43" by TED. Form "01" passes
                        // through here with its chamber unchanged.
                        if (Em(codigo, {"03", "05"})) Poe(d, "CODIGO_COMPENSACAO", "700");
                        if (Em(codigo, {"41", "43"})) Poe(d, "CODIGO_COMPENSACAO", "018");
                    }
                    if (pix) Poe(d, "CODIGO_COMPENSACAO", "009");
                }
                // Runs last because it depends on the key group's enabled state set above, and it
                // may take back the ContaEditavel(p, true) call.
                ckb_Banrisul_tipo_chave_pixClick();
            } else if (Em(codigo, {"20", "30", "31"})) {
                boleto(1);
            } else if (codigo == "11") {
                contas();
            } else if (Em(codigo, {"16", "17", "18"})) {
                tributo();
            } else {
                MostraSubpagina(p, -1);
            }
            AjustaCamposBanrisul();
            break;
        case 422:
            if (d.State() == db::dsInsert) Limpa(d, {{"CODIGO_COMPENSACAO", "TIPO_CHAVE"}});
            if (Em(codigo, {"CC", "DOC", "TED", "CHQ"})) {
                MostraSubpagina(p, 0);
                p.Subpaginas[0]->SetCaption(codigo == "CHQ" ? "Cheque Administrativo" : "DOC / TED / Crédito em Conta");
                // A cheque has no clearing chamber, so the panel is hidden and its group is left
                // as it is.
                C<ui::TPanel>("pnlSafraCamaraCompensacao").SetVisible(codigo != "CHQ");
                if (codigo != "CHQ") {
                    // The form itself settles the chamber: DOC is index 0 ("01"), TED index 1
                    // ("02") and CC index 2 ("03"). The group is then locked so the two cannot
                    // disagree.
                    Escolhe(d, *rgpSafraCamaraCompensacao, codigo == "DOC" ? 0 : codigo == "TED" ? 1 : 2);
                    rgpSafraCamaraCompensacao->SetEnabled(false);
                }
                ContaEditavel(p, true);
                bancoFornecedor();
                Escolhe(d, *rgSafraTipoDocumento, 5);
                Escolhe(d, *rgSafraCodigoOcorrencia, 0);
            } else if (Em(codigo, {"CAB", "COB"})) {
                p.Subpaginas[1]->SetCaption("Liquidação de cobrança");
                boleto(1);
                // A document type or occurrence already chosen is kept, whereas the credit page
                // above sets both each time.
                if (rgSafraTipoDocumentoTT->ItemIndex() < 0) Escolhe(d, *rgSafraTipoDocumentoTT, 5);
                if (rgSafraCodigoOcorrenciaTT->ItemIndex() < 0) Escolhe(d, *rgSafraCodigoOcorrenciaTT, 0);
            } else {
                MostraSubpagina(p, -1);
            }
            AjustaCamposSafra();
            break;
        case 637:
        case 756: {
            // Sofisa and Sicoob share this branch. The lists and the chamber group differ, and
            // Sofisa alone has the Pix forms.
            const bool sofisa = p.Banco == 637;
            const Colunas& credito = sofisa ? CreditoSofisa : CreditoSicoob;
            ui::TDBRadioGroup& camara = sofisa ? *rgpSofisaCamaraCompensacao : *cxDBRadioGroup28;
            if (Em(codigo, credito)) {
                MostraSubpagina(p, 0);
                // Forms with a fixed chamber lock the group. "44" is a Sofisa form, so testing for
                // it has no effect on Sicoob.
                camara.SetEnabled(!Em(codigo, {"03", "41", "43", "44"}));
                bancoFornecedor();
                // an edited row takes its chamber here; a new row's comes with the reset
                if (d.State() == db::dsEdit) Camara(d, codigo, {"03"}, {"41", "43", "44"});
            } else if (Em(codigo, {"30", "31"})) {
                boleto(1);
            } else if (codigo == "11") {
                contas();
            } else if (Em(codigo, sofisa ? TributoSofisa : TributoSicoob)) {
                tributo();
            } else if (sofisa && Em(codigo, {"45", "47"})) {
                MostraSubpagina(p, 4);
                // Form "45" pays by key and "47" by QR code, so exactly one of the two inputs is
                // enabled.
                const bool chave = codigo == "45";
                ckb_Sofisa_tipo_chave_pix->SetEnabled(chave);
                edt_Sofisa_chave_pix->SetEnabled(chave);
                edt_sofisa_pix_qrcode->SetEnabled(!chave);
                // Index 0 writes "1" to FINALIDADE_DOC in an edited row. The Pix reset that
                // follows does not clear that column.
                Escolhe(d, *ckb_sofisa_tipo_do_pagamento, 0);
            } else {
                MostraSubpagina(p, -1);
            }
            if (sofisa)
                AjustaCamposSofisa();
            else
                AjustaCamposSicoob();
            break;
        }
        default:
            break;
    }
}

// What every list-driven bank puts in a new row; false when the row is not new.
bool TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposComum() {
    db::TDataSet& d = Linha();
    // The guard for the resets: each one returns at once on false, so an existing row is never
    // cleared by them.
    if (d.State() != db::dsInsert) return false;
    Poe(d, "TIPO_PESSOA_FAVORECIDO", "F");
    // A reset that clears the Tributo list empties this column again. AjustaTributo leaves it, so
    // the tax forms keep "2".
    Poe(d, "TIPO_CONTRIBUINTE", "2");
    const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
    // Zero means no bank. Null makes the row agree with the tests for a missing bank elsewhere,
    // which look for a null or empty column.
    if (!banco.IsNull() && banco.AsFloat() == 0) d.FieldByName("CODIGO_BANCO_FORNECEDOR").Clear();
    return true;
}

// The slip's entry, its bar-code type and the slip bank's labels emptied.
void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaEntradaBoleto(PaginaBanco& p, bool entrada, bool tipo) {
    // The entry edit is not bound to a column, so clearing the row does not empty it.
    if (entrada && p.CodBar) p.CodBar->Clear();
    if (!tipo) return;
    Linha().FieldByName("ID_TIPO_CODBAR").Clear();
    p.NomeBancoBoleto->SetCaption("");
}

// Resets a new row for the chosen form. The form is remembered in V_ModalidadePagamento at the
// end, so the next change knows what came before. A form not handled here returns earlier and
// leaves the remembered one as it was.
void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposBanrisul() {
    if (!AjustaCamposComum()) return;
    db::TDataSet& d = Linha();
    PaginaBanco& p = PaginaDoBanco(41);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    const Colunas credito = {"01", "03", "10", "41", "43", "45"};
    if (Em(codigo, credito)) {
        Limpa(d, {Boleto, Tributo, Fgts, {"INDICATIVO_FORMA_PAGAMENTO", "VALOR_DOCUMENTO"}});
        // The bar-code type survives a change between two credit forms. Coming from another kind
        // of form, it is cleared together with the slip bank's label.
        LimpaEntradaBoleto(p, true, !Em(V_ModalidadePagamento, credito));
        // These three defaults fill empty columns only, so values already set in the new row are
        // kept.
        PoeSeVazio(d, "FINALIDADE_TED", "5");
        PoeSeVazio(d, "FINALIDADE_DOC", "20");
        PoeSeVazio(d, "COMP_TIPO_SERVICO", "01");
        Poe(d, "INDICATIVO_FORMA_PAGAMENTO", "01");
        Camara(d, codigo, {"03"}, {"41", "43", "10"});
        rgpBanrisulCamaraCompensacao->SetEnabled(!Em(codigo, {"03", "41", "43", "10"}));
        // The slip columns have just been cleared. An open grid would copy its old values back
        // into them on the next scroll or exit.
        Q_Grid->Close();
        if (codigo == "45") {
            Limpa(d, {{"PIX_QRCODE"}, Blocos});
            // a Pix key pays to the key; "Dados Bancários" keeps the account
            if (ckb_Banrisul_tipo_chave_pix->ItemIndex() != 4) Limpa(d, {Conta, {"TIPO_CHAVE", "CHAVE_PIX"}});
            // Needed after Camara, which has just cleared the chamber because "45" is in neither
            // of its lists.
            Poe(d, "CODIGO_COMPENSACAO", "009");
            // Called after the key columns are cleared, so that what it puts in the row is not
            // wiped. The click handler then sets the account edits by the resulting key type.
            ChavePixDoFornecedor();
            ckb_Banrisul_tipo_chave_pixClick();
        }
    } else if (Em(codigo, {"20", "30", "31"})) {
        Limpa(d, {Boleto, Tributo, Fgts, Transferencia});
        Poe(d, "FINALIDADE_DOC", "3");
    } else if (Em(codigo, {"16", "17", "18"})) {
        // Form "16" keeps the reference and INSS parameter columns, while "17" and "18" have them
        // cleared.
        AjustaTributo(p, codigo != "16");
    } else {
        return;
    }
    V_ModalidadePagamento = codigo;
}

// The reset shared by the tax forms of Banrisul, Sofisa and Sicoob. It removes what a slip or a
// transfer left and closes the grid, but keeps the tax columns, apart from those of Inss when
// semReferencia is true.
void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaTributo(PaginaBanco& p, bool semReferencia) {
    db::TDataSet& d = Linha();
    Limpa(d, {Boleto, Transferencia, {"ID_TIPO_CODBAR", "VALOR_DOCUMENTO"}});
    LimpaEntradaBoleto(p, true, true);
    if (semReferencia) Limpa(d, {Inss});
    Poe(d, "FINALIDADE_DOC", "3");
    Q_Grid->Close();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSafra() {
    if (!AjustaCamposComum()) return;
    db::TDataSet& d = Linha();
    PaginaBanco& p = PaginaDoBanco(422);
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    // Set before the branches, so a form that is not handled below still gets these two defaults.
    Poe(d, "INDICATIVO_FORMA_PAGAMENTO", "01");
    Poe(d, "TIPO_DOCUMENTO", "OUT");
    if (Em(codigo, {"CC", "DOC", "TED", "CHQ"})) {
        // The chamber is not in this list on purpose of order: ConfiguraListaBanco has written it
        // just before the reset runs, and clearing it here would undo that choice.
        Limpa(d, {Boleto, Tributo, Fgts, {"FINALIDADE_DOC", "VALOR_DOCUMENTO"}});
        LimpaEntradaBoleto(p, true, false);
        Q_Grid->Close();
    } else if (Em(codigo, {"CAB", "COB"})) {
        Limpa(d, {Boleto, Tributo, Fgts,
                  {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "FINALIDADE_DOC"}});
        // The reverse of the credit branch: the text in the entry edit stays, and the bar-code
        // type and bank label are cleared.
        LimpaEntradaBoleto(p, false, true);
    } else {
        return;
    }
    V_ModalidadePagamento = codigo;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSofisa() { AjustaCamposCooperativa(PaginaDoBanco(637)); }

void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposSicoob() { AjustaCamposCooperativa(PaginaDoBanco(756)); }

// Sofisa's and Sicoob's resets: the same table, Sofisa with more forms.
void TF_Titulo_Pagar_Detalhe_Modalidade::AjustaCamposCooperativa(PaginaBanco& p) {
    // The rules match those of Banrisul's reset in outline, with the lists chosen by bank. Sicoob
    // uses one list both as its credit forms and as the earlier forms that keep the bar-code type.
    if (!AjustaCamposComum()) return;
    db::TDataSet& d = Linha();
    const bool sofisa = p.Banco == 637;
    const std::string codigo = Texto(d, "MODALIDADE_PAGAMENTO");
    const Colunas& credito = sofisa ? CreditoSofisa : CreditoSicoob;
    const Colunas& anteriores = sofisa ? AnterioresSofisa : CreditoSicoob;
    if (Em(codigo, credito)) {
        Limpa(d, {Boleto, Tributo, Fgts, {"INDICATIVO_FORMA_PAGAMENTO", "VALOR_DOCUMENTO"}});
        LimpaEntradaBoleto(p, true, !Em(V_ModalidadePagamento, anteriores));
        // Written even when the columns already hold a value, unlike Banrisul's defaults.
        Poe(d, "FINALIDADE_TED", "5");
        Poe(d, "FINALIDADE_DOC", "20");
        Poe(d, "COMP_TIPO_SERVICO", "01");
        Poe(d, "INDICATIVO_FORMA_PAGAMENTO", "01");
        Camara(d, codigo, {"03"}, {"41", "43", "44"});
        Q_Grid->Close();
    } else if (Em(codigo, {"30", "31"})) {
        Limpa(d, {Boleto, Tributo, Fgts, Transferencia});
        Poe(d, "FINALIDADE_DOC", "3");
    } else if (Em(codigo, sofisa ? TributoSofisa : TributoSicoob)) {
        AjustaTributo(p, codigo != "16");
    } else if (sofisa && Em(codigo, {"45", "47"})) {
        // The Pix forms clear the account and key columns along with the slip's blocks. They
        // return without being remembered, so V_ModalidadePagamento still holds the form before
        // them.
        Limpa(d, {Blocos, Conta, Pix});
        return;
    } else {
        return;
    }
    V_ModalidadePagamento = codigo;
}

// Creates the groups and edits that ConfiguraListaBanco later switches. The sub-pages of the three
// banks and pnlBanrisulPix must exist first, since they serve as parents.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaControlesListas() {
    ckb_Banrisul_tipo_conta_pix = &Grupo(*this, "ckb_Banrisul_tipo_conta_pix", "TIPO_CONTA", TiposContaPix, pnlBanrisulPix);
    PaginaBanco& safra = PaginaDoBanco(422);
    auto& camaraSafra = ui::CreateControl<ui::TPanel>(*this, "pnlSafraCamaraCompensacao", safra.Subpaginas[0]);
    // Safra stores its own codes "01" to "03" in the column where the other banks keep "700" or
    // "018". The order DOC, TED, CC must match the indexes passed to Escolhe.
    rgpSafraCamaraCompensacao = &Grupo(*this, "rgpSafraCamaraCompensacao", "CODIGO_COMPENSACAO",
                                       {{"01", "DOC"}, {"02", "TED"}, {"03", "CC"}}, &camaraSafra);
    rgpSafraCamaraCompensacao->OnClick = [this](ui::TObject*) { rgpBanrisulCamaraCompensacaoClick(false); };
    rgSafraTipoDocumento = &Grupo(*this, "rgSafraTipoDocumento", "TIPO_DOCUMENTO", TiposDocumentoSafra, safra.Subpaginas[0]);
    rgSafraCodigoOcorrencia =
        &Grupo(*this, "rgSafraCodigoOcorrencia", "INDICATIVO_FORMA_PAGAMENTO", OcorrenciasSafra, safra.Subpaginas[0]);
    // Bound to the same columns as the pair on the credit page, so both pages show and change one
    // value.
    rgSafraTipoDocumentoTT =
        &Grupo(*this, "rgSafraTipoDocumentoTT", "TIPO_DOCUMENTO", TiposDocumentoSafra, safra.Subpaginas[1]);
    rgSafraCodigoOcorrenciaTT =
        &Grupo(*this, "rgSafraCodigoOcorrenciaTT", "INDICATIVO_FORMA_PAGAMENTO", OcorrenciasSafra, safra.Subpaginas[1]);
    PaginaBanco& sofisa = PaginaDoBanco(637);
    rgpSofisaCamaraCompensacao =
        &Grupo(*this, "rgpSofisaCamaraCompensacao", "CODIGO_COMPENSACAO", CamaraDocTed, sofisa.Subpaginas[0]);
    cxDBRadioGroup28 = &Grupo(*this, "cxDBRadioGroup28", "CODIGO_COMPENSACAO", CamaraDocTed, PaginaDoBanco(756).Subpaginas[0]);
    // Sofisa's fifth sub-page is the Pix page, the same index 4 that ConfiguraListaBanco shows.
    ui::TTabSheet* pix = sofisa.Subpaginas[4];
    ckb_Sofisa_tipo_chave_pix = &Grupo(*this, "ckb_Sofisa_tipo_chave_pix", "TIPO_CHAVE", TiposChavePix, pix);
    edt_Sofisa_chave_pix = &ui::CreateControl<ui::TDBEdit>(*this, "edt_Sofisa_chave_pix", pix);
    edt_Sofisa_chave_pix->SetDataField("CHAVE_PIX");
    edt_sofisa_pix_qrcode = &ui::CreateControl<ui::TDBMemo>(*this, "edt_sofisa_pix_qrcode", pix);
    edt_sofisa_pix_qrcode->SetDataField("PIX_QRCODE");
    // No pointer is kept because no other code here switches this group. The form passed as owner
    // holds it.
    Grupo(*this, "cxDBRadioGroup34", "TIPO_CONTA", TiposContaPix, pix);
    ckb_sofisa_tipo_do_pagamento = &Grupo(*this, "ckb_sofisa_tipo_do_pagamento", "FINALIDADE_DOC", FinalidadesDoc, pix);
}

// Reacts to a click on the chamber group: it opens or closes the Pix controls, drops a key that no
// longer applies, and refuses Pix for a form that is not "45".
void TF_Titulo_Pagar_Detalhe_Modalidade::rgpBanrisulCamaraCompensacaoClick(bool banrisul) {
    // Safra's group shares the handler; the Pix panel and the box are Banrisul's
    const bool pixEscolhido = banrisul && rgpBanrisulCamaraCompensacao->ItemIndex() == 2;
    // A disabled group means the form has already settled the Pix controls, so they are left
    // alone.
    if (banrisul && rgpBanrisulCamaraCompensacao->Enabled()) {
        pnlBanrisulPix->SetEnabled(pixEscolhido);
        ckb_Banrisul_tipo_chave_pix->SetEnabled(pixEscolhido);
        ckb_Banrisul_tipo_conta_pix->SetEnabled(pixEscolhido);
        edt_Banrisul_chave_pix->SetReadOnly(!pixEscolhido);
    }
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const bool formaPix = Texto(d, "MODALIDADE_PAGAMENTO") == "45";
    // Outside form "45" a key has no use, so a click clears it while the row is being edited. This
    // applies to Safra's group too.
    if (Editando(d) && !formaPix) Limpa(d, {{"CHAVE_PIX", "TIPO_CHAVE"}});
    if (!pixEscolhido || formaPix) return;
    ui::MessageBox("Atenção: Somente é permitido PIX para Forma de Lançamento = \"Transferências via PIX\"",
                   ".:: Opção Não Disponível ::.", ui::MB_OK | ui::MB_ICONINFORMATION);
    // the group goes back to the row's chamber
    const std::string camara = Texto(d, "CODIGO_COMPENSACAO");
    // The index is taken from the row: "700" gives 0, "018" gives 1, and anything else leaves no
    // choice, so Pix does not stay marked.
    rgpBanrisulCamaraCompensacao->SetItemIndex(camara == "700" ? 0 : camara == "018" ? 1 : -1);
}
