// The slip actions of the receivable title editor: the title slip dialog for
// one title or for the list's marked titles, the stored slip, and the
// complementary and substitute slips with their refusals.
#include <algorithm>
#include <cstdio>

#include "common/forms/EditorHelpers.h"
#include "common/notify/U_Notify.h"
#include "common/routines/U_Arquivos.h"
#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_Rel_DivergenciaHomologacao.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto_Complementar.h"

namespace {

// Generates, shows, replaces and sends the slips of receivable titles, for the editor's current
// title or for the rows marked in the list. A batch starts in b_BoletoClick, which points the
// editor at the list's query and walks the rows twice: GeraBoletosLote takes marked titles without
// a slip, then a second loop takes those that have one. The flag
// ImpressaoBoletoPelaTelaTituloReceber routes the editor's methods to their batch behaviour, so it
// must be set before btnNovoBoletoClick is called. Once the dialog has been shown, the choices
// kept on the list object serve the remaining titles.
const char* const kComRecebimento =
    "Operação não permitida porque o título já possui histórico de recebimento. Por favor utilize a opção Complementar!";
const char* const kValorModificado =
    "Operação não permitida porque o valor original do título já foi modificado. Por favor utilize a opção Substituir ou "
    "Complementar!";
const char* const kSemBoleto = "Não é permitido gerar um complemento se não foi gerado boleto! Por favor, verifique!";
// This text and kLiquidado are used by both walks of the batch, so a title is refused in the same
// words whether or not it already has a slip.
const char* const kEspecieNaoCobranca =
    "Somente é permitido gerar boletos para títulos de Espécie Cobrança do Tipo Cobrança!";
const char* const kLiquidado = "Não é permitido gerar boleto de títulos liquidados!";

// Returns normally, so a caller that must stop has to return as well; hence the "return
// Informa(...)" form in the click handlers.
void Informa(const std::string& texto) { ui::MessageDlg(texto, ui::TMsgDlgType::mtInformation, ui::mbOK); }

// Does not come back: after the message box the abort unwinds the caller, so the code after a call
// needs no return. Destructors of local guards still run on the way out.
[[noreturn]] void Recusa(const std::string& texto) {
    ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

bool Editando(const db::TDataSet& d) { return d.State() == db::dsEdit || d.State() == db::dsInsert; }

}  // namespace

// Reopens the query for the key of the record T() stands on, not for a key passed in. The query
// stays open afterwards, which lets callers read fields of the row found, as the withdrawal checks
// do with Q_RetiradaBanco.
bool TF_Titulo_Receber_Novo_Detalhe::Existe(db::TQuery& q) {
    q.Close();
    q.ParamByName("sequencial").SetValue(T().FieldByName("CHAVE").Value());
    q.Open();
    return !q.IsEmpty();
}

// Requeries on each call, so a slip created a moment ago is seen. It also leaves
// qryTituloReceberBoleto open, and btnEnviaClick reads the slip from it.
bool TF_Titulo_Receber_Novo_Detalhe::TemBoleto() {
    AbreBoletos();
    return !qryTituloReceberBoleto->IsEmpty();
}

bool TF_Titulo_Receber_Novo_Detalhe::TemRecebimento() { return Existe(*Q_Baixa); }

void TF_Titulo_Receber_Novo_Detalhe::ReabreBoletos() { AbreBoletos(); }

// Keeps the dialog's choices on the list object, where the batch reads them back for the titles
// after the first. ImprimeVisualiza equal to "V" means view; other values lead to printing.
// Without a list there is nothing to remember and the call does nothing.
void TF_Titulo_Receber_Novo_Detalhe::LembraEscolhaBoleto(const std::string& ImprimeVisualiza, rtl::TDateTime DataBase,
                                                         const std::string& Justificativa, int ValorDocumento) {
    if (!Lista) return;
    Lista->ImprimeVisualiza = ImprimeVisualiza;
    Lista->ImpressaoBoletoDataBase = DataBase;
    Lista->ImpressaoBoletoJustificativa = Justificativa;
    Lista->ImpressaoBoletoValorDocumento = ValorDocumento;
}

void TF_Titulo_Receber_Novo_Detalhe::InsereInconsistencia(double SequencialTitulo, const std::string& Mensagem) {
    if (Lista) Lista->InsereInconsistencia(SequencialTitulo, Mensagem);
}

// Looks up the invoices linked to the title and tests the first by ID_NOTA_FISCAL. A title with no
// linked invoice passes, as does one whose invoice has status "A"; other statuses refuse the slip.
void TF_Titulo_Receber_Novo_Detalhe::VerificaSituacaoNota(double p_sequencial_titulo_receber) {
    db::TQuery q("Q_SituacaoNota");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText(
        "SELECT /*PRG #4050*/ NF.SITUACAO, NF.NUMERO_DOCUMENTO FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R\n"
        "  JOIN KORVA_MAT.NOTA_SAIDA N ON N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA\n"
        "  JOIN KORVA_NFE.NOTA_FISCAL NF ON NF.SEQUENCIAL_NOTA_SAIDA = N.SEQUENCIAL_NOTA_SAIDA\n"
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :p_sequencial_titulo_receber\n"
        " ORDER BY NF.ID_NOTA_FISCAL");
    q.ParamByName("p_sequencial_titulo_receber").SetAsFloat(p_sequencial_titulo_receber);
    q.Open();
    if (q.IsEmpty() || q.FieldByName("SITUACAO").AsString() == "A") return;
    const std::string texto = "Só é possível visualizar o boleto se a Nota Fiscal " + q.FieldByName("NUMERO_DOCUMENTO").AsString() +
                              " estiver Autorizada!";
    // In a batch the refusal has to travel as an exception carrying its text, because
    // GeraBoletosLote catches it and records it against the title. A message box here would
    // interrupt the walk for each refused title.
    if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(texto);
    Recusa(texto + " Por favor, verifique!");
}

void TF_Titulo_Receber_Novo_Detalhe::RestringeBotoesBoleto() {
    // Null and empty text count alike as no authorization code.
    const bool restrito = !T().FieldByName("SUPPLIER_CODIGO_AUTORIZACAO").IsNull() &&
                          !T().FieldByName("SUPPLIER_CODIGO_AUTORIZACAO").AsString().empty();
    // Leaves the buttons as they are for an unrestricted title; nothing here enables them again
    // after a restricted one.
    if (!restrito) return;
    // All five slip buttons are switched off first and two are then switched on. A restricted
    // title can therefore have its existing slip viewed or sent, but cannot get a new, substitute
    // or complementary one.
    for (ui::TButton* b : {btnVisualizaBoleto, btnEnvia, btnNovoBoleto, btnSubstituirBoleto, btnComplementar}) b->SetEnabled(false);
    btnVisualizaBoleto->SetEnabled(true);
    btnEnvia->SetEnabled(true);
}

void TF_Titulo_Receber_Novo_Detalhe::btnNovoBoletoClick() {
    // The list's batch does not depend on the page the editor last showed.
    if (ImpressaoBoletoPelaTelaTituloReceber) {
        GeraBoletosLote();
        return;
    }
    // The view and send handlers call this method directly, so the button's state has to be tested
    // here too. On a restricted title without a slip, answering Yes to their question ends at this
    // line.
    if (!btnNovoBoleto->Enabled()) return;
    // Pending changes are saved before the checks, some of which query the database by key, and
    // the record then goes back to edit mode so the user can continue.
    if (Editando(T())) {
        Grava();
        forms::PoeEmEdicao(T());
    }
    const double chave = T().FieldByName("CHAVE").AsFloat();
    VerificaSituacaoNota(chave);
    // Receipts are tested before value changes, so a title with both is told to use the
    // complementary slip, not offered the substitute as well.
    if (TemRecebimento()) return Informa(kComRecebimento);
    if (Existe(*Q_InstrucaoValor)) return Informa(kValorModificado);
    const db::TField& correspondente = T().FieldByName("SEQ_CONTA_CORRESPONDENTE");
    // The correspondent account wins when it is filled. With correspondent 12 and current account
    // 7 the check runs for 12; with a null correspondent it runs for 7.
    const double conta = correspondente.IsNull() ? T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat() : correspondente.AsFloat();
    if (!VerificaHomologacaoBoleto(T().FieldByName("NUMERO_CONTA").AsString(), true, conta,
                                   T().FieldByName("ID_ESPECIE_COBRANCA").AsFloat()))
        return;
    auto dialogo = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto>("F_Titulo_Receber_Novo_Detalhe_Boleto");
    dialogo->LigaTelas(this);
    dialogo->setSequencialTitulo(chave);
    // The document value option is offered only when the sales parameters have a row and its
    // DESCONTO_ABATIMENTO_BOLETO is 1.
    dialogo->habilitaOpcaoValorDocumento(!Q_ParametrosVenda->IsEmpty() &&
                                         Q_ParametrosVenda->FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsInteger() == 1);
    dialogo->ShowModal();
    // The slips are requeried only if the dialog reports a new one; closing it without generating
    // leaves them as they were.
    if (dialogo->getNovoBoletoGerado()) AbreBoletos();
}

// Every marked title of the list without a slip. A title's refusal becomes
// its inconsistency and the walk goes on; receipts or a value changed by an
// instruction end the batch. A dialog that failed is dropped and the next
// title gets a new one.
void TF_Titulo_Receber_Novo_Detalhe::GeraBoletosLote() {
    // The batch takes its rows, its remembered choices and its place for refusals from the list,
    // so without one there is nothing to do.
    if (!Lista) return;
    TF_Titulo_Receber_Novo& lista = *Lista;
    db::TQuery& q = *lista.Q_Titulo_Receber;
    // Created empty and filled by the first title that passes its checks, then reused. It must be
    // declared before fim, which holds a reference to it.
    ui::TOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto> dialogo;
    q.DisableControls();
    // Runs on normal exit and when an exception ends the batch. The dialog is released while the
    // list's controls are still disabled, and only then are they enabled again.
    struct Fim {
        db::TQuery& q;
        ui::TOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto>& d;
        ~Fim() {
            d.reset();
            q.EnableControls();
        }
    } fim{q, dialogo};
    db::TQuery apaga("Q_ApagaInconsistencia");
    apaga.SetDatabaseName("Data_Base");
    apaga.SQL().SetText("DELETE /*PRG #4050*/ FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
    const bool descontoAbatimento =
        Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty() &&
        Q_ParametrosVenda->FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsInteger() == 1;
    for (q.First(); !q.Eof(); q.Next()) {
        // Takes marked rows with a slip count of 0. A marked row with a count of 2, for example,
        // is left to the second walk in b_BoletoClick.
        if (q.FieldByName("check").AsInteger() != 1 || q.FieldByName("QTDE_BOLETOS").AsInteger() != 0) continue;
        const double chave = q.FieldByName("CHAVE").AsFloat();
        // The title's earlier inconsistencies are deleted before its checks run, so a title that
        // passes this time does not keep an old refusal.
        apaga.ParamByName("chave").SetAsFloat(chave);
        apaga.ExecSQL();
        if (q.FieldByName("TIPO_COBRANCA").AsString() != "CO") {
            lista.InsereInconsistencia(chave, kEspecieNaoCobranca);
            continue;
        }
        if (!q.FieldByName("DATA_BAIXA").IsNull()) {
            lista.InsereInconsistencia(chave, kLiquidado);
            continue;
        }
        // Remembers a refusal without leaving the iteration at once, because the receipt and value
        // checks below must still run for a title whose invoice was refused.
        bool falhou = false;
        try {
            VerificaSituacaoNota(chave);
        } catch (const std::exception& e) {
            lista.InsereInconsistencia(chave, e.what());
            falhou = true;
        }
        // These two throws stand outside the try blocks on purpose of control flow: they leave the
        // loop and the method, and later titles are not visited. Both checks read the key from
        // T(), not from chave, so they depend on b_BoletoClick having made the list's query the
        // editor's table.
        if (TemRecebimento()) throw rtl::Exception(kComRecebimento);
        if (Existe(*Q_InstrucaoValor)) throw rtl::Exception(kValorModificado);
        if (!falhou) {
            const db::TField& correspondente = q.FieldByName("SEQ_CONTA_CORRESPONDENTE");
            const double conta =
                correspondente.IsNull() ? q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat() : correspondente.AsFloat();
            // Tests the title's own current account, even when conta was taken from the
            // correspondent one. Zero or a negative number is refused before the homologation
            // check is tried.
            if (!(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat() > 0)) {
                // the homologation flag of an earlier title stays: its report still prints
                lista.InsereInconsistencia(chave, "Não foi informado a Conta Corrente no Título a Receber!");
                falhou = true;
            } else if (!VerificaHomologacaoBoleto(q.FieldByName("NUMERO_CONTA").AsString(), false, conta,
                                                  q.FieldByName("ID_ESPECIE_COBRANCA").AsFloat())) {
                // Set by one title and not cleared by the next, so a single failure in the walk is
                // enough for b_BoletoClick to print the divergence report at the end.
                vErroHomologacao = true;
                // Looks up the number of the account that was actually checked, which may be the
                // correspondent one and then differs from the row's NUMERO_CONTA. A null result
                // becomes empty text in the message.
                const rtl::Variant numero = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "NUMERO_CONTA",
                                                            "SEQUENCIAL_CONTA_CORRENTE", "", rtl::Variant(conta));
                // The charge species is padded to five digits, so species 7 appears as 00007.
                lista.InsereInconsistencia(
                    chave, "ATENÇÃO: Não está homologada a impressão de boleto para a conta \" " +
                               (numero.IsNull() ? std::string() : numero.AsString()) + " \", espécie de cobrança " +
                               rtl::FormatFloat("00000", q.FieldByName("ID_ESPECIE_COBRANCA").AsFloat()) +
                               " e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!");
                falhou = true;
            }
        }
        if (falhou) continue;
        try {
            // After a failure the catch below has dropped the dialog, so this test also builds the
            // replacement for the next title.
            if (!dialogo) {
                dialogo = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto>("F_Titulo_Receber_Novo_Detalhe_Boleto");
                dialogo->LigaTelas(this);
                dialogo->habilitaOpcaoValorDocumento(descontoAbatimento);
            }
            dialogo->ImpressaoBoletoPelaTelaTituloReceber = true;
            // The dialog is shared between titles, so its key has to be set for each one before it
            // is shown or driven.
            dialogo->setSequencialTitulo(chave);
            // The flag goes up before ShowModal, so this walk opens the dialog at most once even
            // if it throws. The second walk in b_BoletoClick reads the same flag and does not ask
            // again.
            if (!vMostrouTelaImpressaoBoleto) {
                vMostrouTelaImpressaoBoleto = true;
                dialogo->HabilitaDesabilitaComponentes(lista.BoletosNovos > 0);
                dialogo->ShowModal();
            } else {
                // Later titles do not show the dialog. Its fields are filled with the remembered
                // base date, justification and value option, and its own button handlers are then
                // called, so they go through the same code as a user's click.
                dialogo->edtDataBase->SetDate(lista.ImpressaoBoletoDataBase);
                dialogo->mmJustificativa->SetText(lista.ImpressaoBoletoJustificativa);
                dialogo->rdgValorDocumento->SetItemIndex(lista.ImpressaoBoletoValorDocumento);
                if (lista.ImprimeVisualiza == "V")
                    dialogo->B_VisualizaClick(dialogo.get());
                else
                    dialogo->B_ImprimeClick(dialogo.get());
                dialogo->B_SairClick(dialogo.get());
            }
        } catch (const std::exception& e) {
            // Failures of the dialog belong to this title alone: the text is recorded and the walk
            // goes on with the next.
            lista.InsereInconsistencia(chave, e.what());
            dialogo.reset();
        }
    }
}

void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoClick() {
    // Cleared before the call to btnNovoBoletoClick below, which would otherwise start the list's
    // batch, and before the invoice check, which would otherwise throw in place of showing its
    // message.
    ImpressaoBoletoPelaTelaTituloReceber = false;
    if (!btnVisualizaBoleto->Enabled()) return;
    // Without a stored slip the user may generate one, and the action ends there; showing the new
    // slip is left to that dialog.
    if (!TemBoleto()) {
        if (ui::MessageDlg("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?", ui::TMsgDlgType::mtWarning,
                           ui::mbYesNo) == ui::mrYes)
            btnNovoBoletoClick();
        return;
    }
    const double chave = T().FieldByName("CHAVE").AsFloat();
    VerificaSituacaoNota(chave);
    TF_eDocImpressaoBoleto impressao;
    impressao.ImpressaoBoletoPelaTelaTituloReceber = false;
    impressao.Empresa = T().FieldByName("CODIGO_EMPRESA").AsFloat();
    impressao.ImprimeBoletoGerado(chave, true);
}

// Builds the refusal for a missing bank withdrawal, quoting the instruction code from the sales
// parameters. With code 9 the text contains "instrução (9)"; without parameters the brackets are
// empty. The flag baixado adds the settled case, since the complementary check cannot tell which
// of the two applied.
std::string TF_Titulo_Receber_Novo_Detalhe::MensagemRetirada(bool baixado) {
    const std::string instrucao = Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty()
                                      ? Q_ParametrosVenda->FieldByName("CODIGO_INSTRUCAO_CANCELAMENTO").AsString()
                                      : std::string();
    return "Operação não permitida! O título não possui a instrução (" + instrucao + ") de retirada do banco" +
           (baixado ? ", ou já está baixado" : "") + ". Por favor verifique!";
}

// Opens the dialog shared by both kinds of slip: origem "C" for complementary and "S" for
// substitute, which also changes the caption.
void TF_Titulo_Receber_Novo_Detalhe::BoletoComplementar(const std::string& origem) {
    // Refreshes the editor however the dialog ends. It is declared before dialogo, so it is
    // destroyed after it and the open value is read once the dialog is gone.
    struct Atualiza {
        TF_Titulo_Receber_Novo_Detalhe& ed;
        ~Atualiza() {
            try {
                db::TDataSet& t = ed.T();
                // The record may no longer be in edit mode after the dialog, and VALOR_ABERTO is
                // about to be written into it.
                if (!Editando(t)) forms::PoeEmEdicao(t);
                db::TQuery q("Q_ValorAberto");
                q.SetDatabaseName("Data_Base");
                q.SQL().SetText("SELECT /*PRG #4050*/ KORVA_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:chave) VALOR_ABERTO FROM DUAL");
                q.ParamByName("chave").SetValue(t.FieldByName("CHAVE").Value());
                q.Open();
                // The open value is calculated by the database package rather than here, then put
                // into the record before FormShow runs the editor's display again.
                t.FieldByName("VALOR_ABERTO").SetValue(q.FieldByName("VALOR_ABERTO").Value());
                ed.FormShow(&ed);
            } catch (...) {
                // the dialog's own failure is the one the user sees
            }
        }
    } atualiza{*this};
    auto dialogo =
        ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto_Complementar>("F_Titulo_Receber_Novo_Detalhe_Boleto_Complementar");
    if (origem == "S") dialogo->SetCaption("Título a Receber Detalhe - Boleto Substituto");
    dialogo->v_origem_processo = origem;
    dialogo->SequencialTitulo = T().FieldByName("CHAVE").AsFloat();
    dialogo->CodigoEmpresaLista = T().FieldByName("CODIGO_EMPRESA").AsFloat();
    dialogo->plano_contas_unificado = plano_contas_unificado;
    dialogo->nUtilizaEmpresaLocal = nUtilizaEmpresaLocal;
    // Falls back to 0 when the sales parameters are closed or have no row.
    dialogo->DescontoAbatimentoBoleto =
        Q_ParametrosVenda->Active() && !Q_ParametrosVenda->IsEmpty()
            ? Q_ParametrosVenda->FieldByName("DESCONTO_ABATIMENTO_BOLETO").AsInteger()
            : 0;
    dialogo->Telas = this;
    dialogo->ShowModal();
}

// Checks run from the general to the specific: a slip must exist, its invoice must be authorized,
// and the title must not itself come from a substitute or complementary slip. After that it needs
// receipts, the bank withdrawal and a remaining value.
void TF_Titulo_Receber_Novo_Detalhe::btnComplementarClick() {
    if (!btnComplementar->Enabled()) return;
    if (!TemBoleto()) return Informa(kSemBoleto);
    VerificaSituacaoNota(T().FieldByName("CHAVE").AsFloat());
    if (Existe(*Q_VerficaConversao))
        Recusa("Não é permitido gerar um Boleto Complementar de um Título que foi originado de um Boleto Substituto ou "
               "Complementar! ");
    // Existe comes first because it opens the query for this title; the indicator can be read only
    // after that.
    const bool retirada = Existe(*Q_RetiradaBanco) && Q_RetiradaBanco->FieldByName("POSSUI_RETIRADA_BANCO").AsInteger() == 1;
    if (!TemRecebimento())
        return Informa("Operação não permitida porque o título não possui histórico de recebimento! Por favor utilize a opção "
                       "Substituir!");
    // Example: with receipts, indicator 1 and an updated value of 150 the dialog opens. With the
    // value at 0, or with no withdrawal, the message below is shown instead.
    if (retirada && T().FieldByName("VALOR_ATUALIZADO").AsFloat() > 0) return BoletoComplementar("C");
    Informa(MensagemRetirada(true));
}

// The counterpart of btnComplementarClick with the receipt rule reversed: a title that already has
// receipts is refused here and pointed to the complementary slip.
void TF_Titulo_Receber_Novo_Detalhe::btnSubstituirBoletoClick() {
    if (!btnSubstituirBoleto->Enabled()) return;
    if (!TemBoleto()) return Informa(kSemBoleto);
    VerificaSituacaoNota(T().FieldByName("CHAVE").AsFloat());
    if (Existe(*Q_VerficaConversao))
        Recusa("Não é permitido gerar um Boleto Substituto de um Título que foi originado de um Boleto Substituto ou "
               "Complementar! ");
    // Called to open the query for this title; its result is not needed, as the indicator is read
    // on the next line.
    Existe(*Q_RetiradaBanco);
    const int indicador = Q_RetiradaBanco->FieldByName("POSSUI_RETIRADA_BANCO").AsInteger();
    if (TemRecebimento()) return Informa(kComRecebimento);
    const double atualizado = T().FieldByName("VALOR_ATUALIZADO").AsFloat();
    // With indicator 1 and a value of 150 the substitute dialog opens; with indicator 1 and a
    // value of 0 the title is reported as settled. With indicator 0 the withdrawal message is
    // shown, whatever the value.
    if (indicador == 1 && atualizado > 0) return BoletoComplementar("S");
    if (indicador != 0 && atualizado == 0)
        return Informa("Operação não permitida porque o título já foi baixado. Por favor verifique!");
    if (indicador == 0) Informa(MensagemRetirada(false));
}

// Walks the whole query and leaves it at its end, so callers must position it again before reading
// a row. A closed query counts as no selection.
int TF_Titulo_Receber_Novo::ContaSelecionados() {
    int n = 0;
    db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active()) return 0;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("check").AsInteger() == 1) ++n;
    return n;
}

// Counts the rows that GeraBoletosLote will consider, using the same mark and slip count test.
// Like ContaSelecionados, it leaves the query at its end.
int TF_Titulo_Receber_Novo::ContaSelecionadosSemBoleto() {
    int n = 0;
    db::TQuery& q = *Q_Titulo_Receber;
    if (!q.Active()) return 0;
    for (q.First(); !q.Eof(); q.Next())
        if (q.FieldByName("check").AsInteger() == 1 && q.FieldByName("QTDE_BOLETOS").AsInteger() == 0) ++n;
    return n;
}

void TF_Titulo_Receber_Novo::ImprimeDivergenciasHomologacao() {
    auto relatorio = ui::MakeOwned<TF_Rel_DivergenciaHomologacao>("F_Rel_DivergenciaHomologacao");
    relatorio->Pr_ImprimeDivergenciaHomologacao();
}

void TF_Titulo_Receber_Novo::b_BoletoClick() {
    const int n = ContaSelecionados();
    if (n < 1) {
        ui::MessageDlg("Nenhum título foi selecionado.", ui::TMsgDlgType::mtWarning, ui::mbOK);
        return;
    }
    // Builds singular and plural from one text: 1 title gives "do boleto do Título selecionado", 3
    // give "dos boletos dos Títulos selecionados".
    const std::string s = n > 1 ? "s" : "";
    if (ui::MessageDlg("Confirma a geração do" + s + " boleto" + s + " do" + s + " Título" + s + " selecionado" + s + "?",
                       ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    TF_Titulo_Receber_Novo_Detalhe& ed = *F_Titulo_Receber_Novo_Detalhe;
    db::TQuery& q = *Q_Titulo_Receber;
    // the editor works on the list's rows without being shown
    ed.MainTable = &q;
    // A batch that ends in an exception never reaches AvisaInconsistenciasLote, so its entries
    // could still be here and would be told together with the new ones.
    inconsistenciasLote_.clear();
    {
        q.DisableControls();
        loteBoletos_ = true;
        // Resets the batch state and reloads the list when the inner block ends, also after an
        // exception. Reopening the query brings in the new slip counts, and the controls are
        // enabled last so the grid shows only the reloaded rows. The catch matters because an
        // exception leaving a destructor would terminate the program.
        struct Fim {
            TF_Titulo_Receber_Novo& lista;
            TF_Titulo_Receber_Novo_Detalhe& ed;
            db::TQuery& q;
            ~Fim() {
                lista.loteBoletos_ = false;
                ed.ImpressaoBoletoPelaTelaTituloReceber = false;
                try {
                    q.Close();
                    q.Open();
                } catch (...) {
                    // the batch's own failure is the one shown
                }
                q.EnableControls();
            }
        } fim{*this, ed, q};
        // Counted before slips are generated. The number decides whether the first walk runs at
        // all and is later passed to the dialog as the sign that new slips are involved.
        BoletosNovos = ContaSelecionadosSemBoleto();
        ed.vMostrouTelaImpressaoBoleto = false;
        ed.vErroHomologacao = false;
        if (BoletosNovos > 0) {
            ed.ImpressaoBoletoPelaTelaTituloReceber = true;
            ed.FormShow(this);
            // Cleared again so that nothing FormShow leaves in the flag can trigger the divergence
            // report.
            ed.vErroHomologacao = false;
            // With the batch flag set this goes straight to GeraBoletosLote, before the test of
            // the button's state.
            ed.btnNovoBoletoClick();
            ed.ImpressaoBoletoPelaTelaTituloReceber = false;
        }
        db::TQuery apaga("Q_ApagaInconsistencia");
        apaga.SetDatabaseName("Data_Base");
        apaga.SQL().SetText("DELETE /*PRG #4049*/ FROM KORVA_FIN.TITULO_RECEB_INCONSISTENCIA WHERE SEQUENCIAL_TITULO_RECEBER = :chave");
        // The marks, slip counts, species types and settlement dates as the last search loaded them.
        for (q.First(); !q.Eof(); q.Next()) {
            ed.ImpressaoBoletoPelaTelaTituloReceber = true;
            // Slips generated by the first walk are not handled twice: the list has not been
            // reopened yet, so those rows still carry a count of 0 and are skipped here.
            if (q.FieldByName("check").AsInteger() != 1 || q.FieldByName("QTDE_BOLETOS").AsInteger() == 0) continue;
            const double chave = q.FieldByName("CHAVE").AsFloat();
            // Each title has its own try, the delete included, so a failure becomes that title's
            // inconsistency and the loop continues.
            try {
                apaga.ParamByName("chave").SetAsFloat(chave);
                apaga.ExecSQL();
                if (q.FieldByName("TIPO_COBRANCA").AsString() != "CO") {
                    InsereInconsistencia(chave, kEspecieNaoCobranca);
                } else if (!q.FieldByName("DATA_BAIXA").IsNull()) {
                    InsereInconsistencia(chave, kLiquidado);
                } else if (!ed.vMostrouTelaImpressaoBoleto) {
                    auto dialogo = ui::MakeOwned<TF_Titulo_Receber_Novo_Detalhe_Boleto>("F_Titulo_Receber_Novo_Detalhe_Boleto");
                    dialogo->LigaTelas(&ed);
                    dialogo->ImpressaoBoletoPelaTelaTituloReceber = true;
                    dialogo->setSequencialTitulo(chave);
                    dialogo->HabilitaDesabilitaComponentes(BoletosNovos > 0);
                    dialogo->ShowModal();
                    // Raised only after the dialog has returned. If it throws, the next title
                    // shows it again, since no choice can be relied on yet.
                    ed.vMostrouTelaImpressaoBoleto = true;
                } else {
                    TF_eDocImpressaoBoleto impressao;
                    impressao.ImpressaoBoletoPelaTelaTituloReceber = true;
                    impressao.Empresa = q.FieldByName("CODIGO_EMPRESA").AsFloat();
                    // The second argument selects viewing when the remembered choice is "V" and
                    // printing otherwise.
                    impressao.ImprimeBoletoGerado(chave, ImprimeVisualiza == "V");
                }
            } catch (const std::exception& e) {
                InsereInconsistencia(chave, e.what());
            }
        }
        // Printed once for the whole batch, after both walks and before the list is reloaded.
        if (ed.vErroHomologacao) ImprimeDivergenciasHomologacao();
    }
    // told once the list shows the new state
    AvisaInconsistenciasLote();
}

void TF_Titulo_Receber_Novo::AvisaInconsistenciasLote() {
    // Nothing was refused, so the user gets no message at the end.
    if (inconsistenciasLote_.empty()) return;
    std::string texto = inconsistenciasLote_.size() == 1 ? "Boleto não gerado:" : "Boletos não gerados:";
    // At most ten titles are listed, to keep the message box readable. With 13 refusals the text
    // has ten lines and then "... e mais 3.".
    const size_t mostrados = std::min<size_t>(inconsistenciasLote_.size(), 10);
    for (size_t i = 0; i < mostrados; ++i)
        texto += "\nTítulo " + inconsistenciasLote_[i].first + ": " + inconsistenciasLote_[i].second;
    if (inconsistenciasLote_.size() > mostrados)
        texto += "\n... e mais " + std::to_string(inconsistenciasLote_.size() - mostrados) + ".";
    texto += "\nAs inconsistências ficam no botão \"Gerado\" de cada título.";
    // Emptied before the modal message, as the text already holds what is needed and the next
    // batch must start with none.
    inconsistenciasLote_.clear();
    ui::MessageDlg(texto, ui::TMsgDlgType::mtWarning, ui::mbOK);
}

void TF_Titulo_Receber_Novo_Detalhe::btnEnviaClick() {
    if (!btnEnvia->Enabled()) return;
    if (!TemBoleto()) {
        if (ui::MessageDlg("ATENÇÃO: Não existe Boleto Gerado. Deseja gerar?", ui::TMsgDlgType::mtWarning, ui::mbYesNo) ==
            ui::mrYes)
            btnNovoBoletoClick();
        return;
    }
    if (ui::MessageDlg("Deseja Gerar Notificação para o Título Selecionado?", ui::TMsgDlgType::mtConfirmation,
                       ui::mbYesNo) != ui::mrYes)
        return;
    db::TDataSet& t = T();
    db::TQuery& boleto = *qryTituloReceberBoleto;
    // TemBoleto has just opened this query for the current title, so it has at least one row.
    boleto.First();  // the newest
    // the stored name is only a file name in the program's own temporary folder, never a path
    std::string nome = NomeArquivoValido(rtl::Trim(boleto.FieldByName("NOME_ARQUIVO").AsString()));
    // Without a usable stored name one is built from the key: title 1520 gives "Boleto1520.pdf".
    if (nome.empty() || nome == "." || nome == "..") nome = "Boleto" + t.FieldByName("CHAVE").AsString() + ".pdf";
    const std::string caminho = PastaTemporaria() + "/" + nome;
    GravaArquivoCompleto(caminho, boleto.FieldByName("BOLETO_IMPRESSO").Value().AsBlob());
    // Deletes the temporary file on every way out after it was written. It is declared before
    // notificacao, so the form is destroyed first and the file is there for as long as the dialog
    // may need it.
    struct Apaga {
        std::string caminho;
        ~Apaga() { std::remove(caminho.c_str()); }
    } apaga{caminho};

    db::TQuery dados("Q_DadosNotificacao");
    dados.SetDatabaseName("Data_Base");
    // The outer joins keep the title's row even if its company, customer, entity or invoice is not
    // found; those columns then come back null.
    dados.SQL().SetText(
        "SELECT /*PRG #4050*/ E.CNPJ EMPRESA_CNPJ, E.RAZAO_SOCIAL EMPRESA_RAZAO_SOCIAL, E.ENDERECO EMPRESA_ENDERECO,\n"
        "       E.CEP EMPRESA_CEP, E.UF EMPRESA_UF, E.CIDADE EMPRESA_CIDADE, EN.CNPJ_CPF CLIENTE_CNPJ,\n"
        "       NS.NOTA_SAIDA\n"
        "  FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE\n"
        "  LEFT JOIN KORVA_VEN.ENTIDADE EN ON EN.ID_ENTIDADE = C.ID_ENTIDADE\n"
        "  LEFT JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.SEQUENCIAL_NOTA_SAIDA = T.SEQUENCIAL_NOTA_SAIDA\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :chave");
    dados.ParamByName("chave").SetValue(t.FieldByName("CHAVE").Value());
    dados.Open();
    // Turns a missing row or a null column into empty text, so the tags built from this query do
    // not receive a null.
    auto valor = [&](const char* campo) {
        return dados.IsEmpty() || dados.FieldByName(campo).IsNull() ? rtl::Variant(std::string())
                                                                     : dados.FieldByName(campo).Value();
    };
    TEntidade entidade;
    entidade.idEntidade = t.FieldByName("ID_ENTIDADE").Value();
    // The column aliases in the query match the tag names, so one name serves for both: column
    // EMPRESA_UF fills the tag <EMPRESA_UF>. Renaming an alias means renaming the tag.
    for (const char* tag : {"EMPRESA_CNPJ", "EMPRESA_RAZAO_SOCIAL", "EMPRESA_ENDERECO", "EMPRESA_CEP", "EMPRESA_UF",
                            "EMPRESA_CIDADE"})
        entidade.adicionarTag(rtl::Variant("<" + std::string(tag) + ">"), valor(tag));
    entidade.adicionarTag(rtl::Variant("<LISTA_ANEXO>"), rtl::Variant(nome));
    entidade.adicionarTag(rtl::Variant("<CLIENTE_CNPJ>"), valor("CLIENTE_CNPJ"));
    entidade.adicionarTag(rtl::Variant("<CLIENTE_RAZAO_SOCIAL>"), t.FieldByName("RAZAO_SOCIAL_CLIENTE").Value());
    // No values are looked up for these tags in this action; they are registered with empty text.
    for (const char* tag : {"CLIENTE_LISTA_ATRASADOS", "CLIENTE_TOTAL_ATRASADOS", "CLIENTE_LISTA_VENCER",
                            "CLIENTE_TOTAL_VENCER", "CLIENTE_LISTA_ABERTOS", "CLIENTE_TOTAL_ABERTOS", "CLIENTE_LIMITE_CREDITO",
                            "CLIENTE_SALDO_LIMITE_CREDITO", "DATA_REMESSA", "CONTA_REMESSA", "AGENCIA_REMESSA",
                            "CLIENTE_TITULOS_VENCIMENTO_DIA"})
        entidade.adicionarTag(rtl::Variant("<" + std::string(tag) + ">"), rtl::Variant(std::string()));
    entidade.adicionarTag(rtl::Variant("<RAZAO_SOCIAL_REPRESENTANTE>"), t.FieldByName("RAZAO_SOCIAL_REPRESENTANTE").Value());
    entidade.adicionarTag(rtl::Variant("<TITULO_NUMERO_NOTA>"), valor("NOTA_SAIDA"));
    entidade.adicionarTag(rtl::Variant("<TITULO_DATA_VENCIMENTO>"),
                          rtl::Variant(t.FieldByName("DATA_VENCIMENTO").IsNull()
                                           ? std::string()
                                           : rtl::DateToStr(t.FieldByName("DATA_VENCIMENTO").AsDateTime())));

    auto notificacao = ui::MakeOwned<TF_Notify>("F_Notify");
    const double empresa = t.FieldByName("CODIGO_EMPRESA").AsFloat();
    notificacao->gerenciarNotificacoes(1, "KORVA_VEN.ENTIDADE", {entidade}, empresa, true);
    TAnexo anexo;
    anexo.nomeArquivo = nome;
    anexo.caminhoArquivo = caminho;
    // The size is taken from the file on disk, so the slip must already have been written at this
    // point.
    anexo.tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(caminho);
    notificacao->adicionarAnexo(anexo, 0);
    // Requeried with the company of the current title, since the e-mail settings are kept per
    // company.
    Q_Parametro->Close();
    Q_Parametro->ParamByName("codigo_empresa").SetAsFloat(empresa);
    Q_Parametro->Open();
    if (!Q_Parametro->IsEmpty() && Q_Parametro->FieldByName("ENVIAR_EMAIL_BOLETO").AsInteger() == 1) {
        db::TQuery texto("Q_AutoTexto");
        texto.SetDatabaseName("Data_Base");
        texto.SQL().SetText("SELECT /*PRG #4050*/ ASSUNTO, MENSAGEM FROM KORVA.AUTO_TEXTO\n"
                            " WHERE ID_AUTO_TEXTO = :id AND ID_PROCESSO_NOTIFICACAO = 1");
        texto.ParamByName("id").SetValue(Q_Parametro->FieldByName("ID_AUTO_TEXTO").Value());
        texto.Open();
        // If the configured text does not exist, the form keeps the subject and message it already
        // has.
        if (!texto.IsEmpty()) {
            notificacao->edtAssunto->SetText(texto.FieldByName("ASSUNTO").AsString());
            // The configured message is added after the lines already in the form, so the existing
            // text is kept; the subject, by contrast, is replaced.
            std::vector<std::string> linhas = notificacao->meMensagens->Lines();
            linhas.push_back(texto.FieldByName("MENSAGEM").AsString());
            notificacao->meMensagens->SetLines(linhas);
        }
    }
    notificacao->ShowModal();
}

// Shows the slip of a Pefin item by having the database create a title for it, printing from that
// title and then removing it again.
void TF_Titulo_Receber_Novo_Detalhe::btnVisualizaBoletoSerasaClick() {
    if (!btnVisualizaBoletoSerasa->Enabled() || !Q_BoletoSerasa->Active() || Q_BoletoSerasa->IsEmpty()) return;
    db::TQuery& item = *Q_BoletoSerasa;
    // The shipment counts as open only when both the closing date and the closing user are
    // missing; either one is enough to continue.
    if (item.FieldByName("DATA_FECHAMENTO").IsNull() && item.FieldByName("USUARIO_FECHAMENTO").IsNull())
        Recusa("Atenção! Não é possivel visualizar o boleto pois a remessa " + item.FieldByName("NUMERO_REMESSA").AsString() +
               " ainda não foi fechada. Por favor, verifique!");
    const rtl::Variant idItem = item.FieldByName("ID_SERASA_PEFIN_ITEM").Value();
    // A missing base date is passed on as 0.
    const rtl::TDateTime dataBase = item.FieldByName("DATA_BASE").IsNull() ? 0 : item.FieldByName("DATA_BASE").AsDateTime();
    // The package's title is committed at once: whatever happens next, it is removed again.
    db::TQuery gera("Q_GeraBoletoPefin");
    gera.SetDatabaseName("Data_Base");
    gera.SQL().SetText(
        "declare\n  v_sequencial number;\nbegin\n"
        "  v_sequencial := korva_fin.pkg_serasa_pefin_item.gera_boleto_pefin(:p_id_serasa_pefin_item);\nend;");
    gera.ParamByName("p_id_serasa_pefin_item").SetValue(idItem);
    ExecutaEmTransacao(gera);
    // Built only after the generating block succeeded, so a failure there leaves nothing to undo.
    // From here on its destructor removes the title, whether the slip was shown or an exception
    // came up.
    struct Remove {
        rtl::Variant item;
        ~Remove() {
            try {
                db::TQuery apaga("Q_ApagaTituloPefin");
                apaga.SetDatabaseName("Data_Base");
                // The order of the two statements matters: the delete finds the title through
                // sequencial_titulo_gerado, so clearing that column first would leave the title
                // behind. Both run in one transaction.
                apaga.SQL().SetText(
                    "begin\n"
                    "  delete from korva_fin.titulo_receber where sequencial_titulo_receber =\n"
                    "    (select sequencial_titulo_gerado from korva_fin.serasa_pefin_item where id_serasa_pefin_item = :item);\n"
                    "  update korva_fin.serasa_pefin_item set sequencial_titulo_gerado = null where id_serasa_pefin_item = :item;\n"
                    "end;");
                apaga.ParamByName("item").SetValue(item);
                ExecutaEmTransacao(apaga);
            } catch (...) {
                // the slip's own failure is the one the user sees
            }
        }
    } remove{idItem};
    // The generating block keeps the new key in a variable of its own and does not return it, so
    // the key is read back from the item's row.
    db::TQuery gerado("Q_TituloGeradoPefin");
    gerado.SetDatabaseName("Data_Base");
    gerado.SQL().SetText("SELECT /*PRG #4050*/ SEQUENCIAL_TITULO_GERADO FROM KORVA_FIN.SERASA_PEFIN_ITEM\n"
                         " WHERE ID_SERASA_PEFIN_ITEM = :item");
    gerado.ParamByName("item").SetValue(idItem);
    gerado.Open();
    // List 10 is emptied before the new title is inserted, so keys left from an earlier use do not
    // join this slip.
    LimpaClausulaIn(10);
    InsereClausulaIn(10, rtl::Variant(gerado.FieldByName("SEQUENCIAL_TITULO_GERADO").AsFloat()));
    TF_eDocImpressaoBoleto impressao;
    impressao.ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
    impressao.ID_SERASA_PEFIN_ITEM = idItem.AsFloat();
    impressao.Imprimir = 0;
    impressao.Empresa = T().FieldByName("CODIGO_EMPRESA").AsFloat();
    // Has to finish before the method returns, because the title it works from is deleted when
    // remove goes out of scope.
    GeraBoletoSerasa(impressao, dataBase);
}
