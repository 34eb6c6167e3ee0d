/*
 * Prints, previews or mails the slip of one receivable title. Imprime checks the input and then
 * picks a route by the remittance type of the title's account: "PM" and "PA" go through the web
 * service, the rest through the engine in ImpressaoBoleto. NovoBoletoGerado links the clicks: once
 * the engine has stored a slip, later clicks show or mail that one instead of making another. In
 * multi-title mode results and failures go to the screens behind Telas() and the dialog closes;
 * otherwise the user gets a message. FormCreate and setSequencialTitulo have to come before
 * FormShow, which already queries by title.
 */
#include "slips/U_Titulo_Receber_Novo_Detalhe_Boleto.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "slips/U_EdocImpressaoBoleto.h"
#include "slips/U_PlugBoleto.h"

// Points to the first form created while it was null; that form's destructor clears it.
TF_Titulo_Receber_Novo_Detalhe_Boleto* F_Titulo_Receber_Novo_Detalhe_Boleto = nullptr;

namespace {

const char* const kAvisoDataBase = "ATENÇÃO: É necessário informar a Data Base. Por favor verifique.";
const char* const kAvisoJustificativa =
    "ATENÇÃO: A justificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.";
const char* const kAvisoJustificativaEnvio =
    "ATENÇÃO: Ajustificativa deverá conter ao menos dez (10) caracteres. Por favor verifique.";
const char* const kEnvioGerado = "Notificação de Envio de E-mail gerado com sucesso!";
// Nine characters are refused, ten are accepted.
constexpr int kMinimoJustificativa = 10;

// The slip data of the title for the web service, one row however many
// invoices the title is related to: the title is numbered and registered once.
std::string SqlParametrosPlugBoleto() {
    // Oracle numbers rows before it sorts them, so the sort sits in the inner select and ROWNUM
    // outside it. With invoices 101 and 102 the row of 101 is kept. The inner text has to end
    // where an ORDER BY can follow and has to use the alias t.
    return "SELECT * FROM (" + SqlParametrosBoleto(false) + " ORDER BY t.NOTA_SAIDA) WHERE ROWNUM = 1";
}

}  // namespace

TF_Titulo_Receber_Novo_Detalhe_Boleto::TF_Titulo_Receber_Novo_Detalhe_Boleto() {
    SetCaption("Impressão Boleto");
    lblDataBase = &ui::CreateControl<ui::TLabel>(*this, "lblDataBase", this);
    lblDataBase->SetCaption("Data Base");
    edtDataBase = &ui::CreateControl<ui::TDateEdit>(*this, "edtDataBase", this);
    edtDataBase->SetTabStop(true);
    lblDataBase->SetFocusControl(edtDataBase);
    lblJustificativa = &ui::CreateControl<ui::TLabel>(*this, "lblJustificativa", this);
    lblJustificativa->SetCaption("Justificativa");
    mmJustificativa = &ui::CreateControl<ui::TMemo>(*this, "mmJustificativa", this);
    mmJustificativa->SetTabStop(true);
    lblJustificativa->SetFocusControl(mmJustificativa);
    rdgValorDocumento = &ui::CreateControl<ui::TRadioGroup>(*this, "rdgValorDocumento", this);
    rdgValorDocumento->SetCaption("Valor Documento");
    // The order matters: the index is passed on as the value option, and index 2, the updated
    // value, is the one that brings in the date rules.
    for (const char* item : {"Valor Original", "Valor Em Aberto", "Valor Atualizado"}) rdgValorDocumento->Items().Add(item);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->OnClick = [this](ui::TObject* s) { rdgValorDocumentoClick(s); };
    B_Envia->OnClick = [this](ui::TObject* s) { B_EnviaClick(s); };

    qryParametrosFinanceiro = ConsultaBoleto(
        "qryParametrosFinanceiro",
        "SELECT P.ENVIAR_EMAIL_BOLETO FROM KORVA_FIN.TITULO_RECEBER T\n"
        "  JOIN KORVA_FIN.PARAMETROS P ON P.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :sequencial_titulo_receber");
    Q_ParametrosPlugBoleto = ConsultaBoleto("Q_ParametrosPlugBoleto", SqlParametrosPlugBoleto());
    // Parameters are filled at each opening, so closing and reopening is enough to pick up the
    // date, value option and title as they stand on the form at that moment.
    Q_ParametrosPlugBoleto->BeforeOpen = [this](db::TDataSet&) {
        Q_ParametrosPlugBoleto->ParamByName("DATA_BASE").SetValue(rtl::Variant::FromDate(DataBase()));
        Q_ParametrosPlugBoleto->ParamByName("OPCAO_VALOR").SetAsInteger(rdgValorDocumento->ItemIndex());
        Q_ParametrosPlugBoleto->ParamByName("TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
    };
    DS_ParametrosPlugBoleto = std::make_unique<db::TDataSource>(Q_ParametrosPlugBoleto.get());
    // Takes the bank and account of the slip data's current row.
    Q_Obs_Banco = ConsultaBoleto("Q_Obs_Banco", SqlObservacaoPlugBoleto());
    Q_Obs_Banco->SetDataSource(DS_ParametrosPlugBoleto.get());
    Q_SolicitaPlugBoleto = ConsultaBoleto("Q_SolicitaPlugBoleto", SqlSolicitaPlugBoleto());
    Q_SolicitaPlugBoleto->BeforeOpen = [this](db::TDataSet&) {
        Q_SolicitaPlugBoleto->ParamByName("TITULO_RECEBER").SetValue(rtl::Variant(SequencialTitulo));
    };
}

TF_Titulo_Receber_Novo_Detalhe_Boleto::~TF_Titulo_Receber_Novo_Detalhe_Boleto() {
    // Another instance may hold the global pointer, so it is cleared only if it is this one.
    if (F_Titulo_Receber_Novo_Detalhe_Boleto == this) F_Titulo_Receber_Novo_Detalhe_Boleto = nullptr;
}

std::unique_ptr<TF_eDocImpressaoBoleto> TF_Titulo_Receber_Novo_Detalhe_Boleto::NovaImpressaoBoleto() {
    return std::make_unique<TF_eDocImpressaoBoleto>();
}

// Creates the print engine that the buttons dereference, and starts with no slip generated and in
// single-title mode.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormCreate(ui::TObject* Sender) {
    TF_Print_Form5::FormCreate(Sender);
    if (!F_Titulo_Receber_Novo_Detalhe_Boleto) F_Titulo_Receber_Novo_Detalhe_Boleto = this;
    NovoBoletoGerado = false;
    ImpressaoBoletoPelaTelaTituloReceber = false;
    Telas().MostrouTelaImpressaoBoleto(false);
    ImpressaoBoleto = NovaImpressaoBoleto();
    // Kept so that RestauraSQLPlugBoleto can put the original select back.
    FSQLPlugBoleto = Q_ParametrosPlugBoleto->SQL().Text();
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::LigaTelas(TTelasTituloReceberBoleto* Telas_) {
    telas_ = Telas_;
    // FormCreate reported this too, but to whatever Telas() gave then; the newly linked screens
    // have to hear it as well.
    Telas().MostrouTelaImpressaoBoleto(false);
}

// The title is kept both in the field, for this form's own queries, and in IN clause 10 of the
// base form. The clause is cleared first so that a former title is not carried along.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::setSequencialTitulo(double vSequencialTitulo) {
    SequencialTitulo = vSequencialTitulo;
    LimpaClausulaIn(10);
    InsereClausulaIn(10, rtl::Variant(vSequencialTitulo));
}

// The day comes from the server's clock, not the workstation's, and the time is cut off so that
// dates compare by whole days.
rtl::TDateTime TF_Titulo_Receber_Novo_Detalhe_Boleto::Hoje() const { return rtl::DateOf(DataHoraServidor()); }

// An empty field and a zero date both count as not informed.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto::DataBaseInformada() const {
    return !edtDataBase->IsEmpty() && edtDataBase->Date() > 0;
}

// An empty field gives 0, which is earlier than any real due date or today, so ValidaDataBase
// refuses it when the updated value is chosen.
rtl::TDateTime TF_Titulo_Receber_Novo_Detalhe_Boleto::DataBase() const {
    return edtDataBase->IsEmpty() ? 0 : rtl::DateOf(edtDataBase->Date());
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::FormShow(ui::TObject* Sender) {
    TF_Print_Form5::FormShow(Sender);
    edtDataBase->SetDate(Hoje());
    mmJustificativa->SetText("");
    rdgValorDocumento->SetItemIndex(0);
    qryParametrosFinanceiro->Close();
    qryParametrosFinanceiro->ParamByName("sequencial_titulo_receber").SetValue(rtl::Variant(SequencialTitulo));
    qryParametrosFinanceiro->Open();
    const db::TField& envia = qryParametrosFinanceiro->FieldByName("ENVIAR_EMAIL_BOLETO");
    // Mailing is offered only when the company's parameter is exactly 1; no row, a null or another
    // number hides the button.
    const bool enviaEmail = !qryParametrosFinanceiro->IsEmpty() && !envia.IsNull() && envia.AsInteger() == 1;
    B_Envia->SetEnabled(enviaEmail);
    B_Envia->SetVisible(enviaEmail);
    // Comes after the visibility is set, because the layout skips hidden buttons.
    OrganizaBotoes();
}

// Packs the visible buttons from the left without gaps. With widths of 60 and B_Envia hidden,
// B_Visualiza is at 0, B_Imprime at 60 and ToolButton1 at 120.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::OrganizaBotoes() {
    int esquerda = 0;
    for (ui::TControl* c : {static_cast<ui::TControl*>(B_Visualiza), static_cast<ui::TControl*>(B_Imprime),
                            static_cast<ui::TControl*>(B_Envia), static_cast<ui::TControl*>(ToolButton1),
                            static_cast<ui::TControl*>(B_Sair)}) {
        if (!c->Visible()) continue;
        c->SetLeft(esquerda);
        esquerda += c->Width();
    }
}

rtl::Variant TF_Titulo_Receber_Novo_Detalhe_Boleto::VencimentoOriginal() {
    return BuscaValorCampo("KORVA_FIN.TITULO_RECEBER", "DATA_VENCIMENTO_ORIGINAL", "SEQUENCIAL_TITULO_RECEBER", "",
                           rtl::Variant(SequencialTitulo));
}

// For the updated value, proposes the later of today and the original due date. If today is the
// 10th, a due date on the 20th gives the 20th and one on the 1st gives the 10th. A title without a
// due date counts as 0 and gives today.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::rdgValorDocumentoClick(ui::TObject*) {
    if (rdgValorDocumento->ItemIndex() != 2) return;
    const rtl::TDateTime hoje = Hoje();
    const rtl::Variant vencimento = VencimentoOriginal();
    const rtl::TDateTime original = vencimento.IsNull() ? 0 : rtl::DateOf(vencimento.AsDateTime());
    edtDataBase->SetDate(original >= hoje ? original : hoje);
}

// Holds the base date to the same minimum that rdgValorDocumentoClick proposes, since the user can
// change it afterwards. With today the 10th and the due date the 20th, the 19th is refused; with
// the due date on the 1st, the 10th is the earliest accepted. The other two value options have no
// minimum. A locked date is not checked either, as TravaDataBase selects option 0.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::ValidaDataBase() {
    if (rdgValorDocumento->ItemIndex() != 2) return;
    const rtl::TDateTime hoje = Hoje();
    const rtl::Variant vencimento = VencimentoOriginal();
    const rtl::TDateTime original = vencimento.IsNull() ? 0 : rtl::DateOf(vencimento.AsDateTime());
    std::string recusa;
    if (original >= hoje) {
        if (DataBase() < original) recusa = "A Data Base não pode ser menor que a data de vencimento!";
    } else if (DataBase() < hoje) {
        recusa = "A Data Base não pode ser menor que a data corrente!";
    }
    if (recusa.empty()) return;
    // In multi-title mode the refusal is recorded for the title.
    if (ImpressaoBoletoPelaTelaTituloReceber) throw rtl::Exception(recusa);
    ui::MessageDlg(recusa, ui::TMsgDlgType::mtInformation, ui::mbOK);
    // The user has seen the message, so Imprime gets a silent abort and passes no text to Falha.
    rtl::Abort();
}

std::string TF_Titulo_Receber_Novo_Detalhe_Boleto::TipoRemessaTitulo(double Sequencial) {
    const rtl::Variant conta = BuscaValorCampo("KORVA_FIN.TITULO_RECEBER", "SEQUENCIAL_CONTA_CORRENTE",
                                               "SEQUENCIAL_TITULO_RECEBER", "", rtl::Variant(Sequencial));
    // A title without an account gives an empty type, which sends it down the engine's route.
    if (conta.IsNull()) return {};
    return rtl::Trim(TipoRemessaConta(conta.AsFloat()));
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::GeraNossoNumeroPlugBoleto(double Sequencial) {
    GeraNossoNumeroTituloReceber(rtl::Variant(Sequencial));
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_VisualizaClick(ui::TObject*) { Imprime(true); }

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_ImprimeClick(ui::TObject*) { Imprime(false); }

// Common path of preview and print: check the input, pass the choices to the screens, run one
// route, then lock the value option. The two modes differ in how they end: multi-title mode
// records the outcome and closes, while single-title mode stays open.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::Imprime(bool Visualizar) {
    TF_eDocImpressaoBoleto& impressao = *ImpressaoBoleto;
    impressao.ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
    // In multi-title mode a slip stored by an earlier run must not be taken for that of the
    // present title.
    if (ImpressaoBoletoPelaTelaTituloReceber) NovoBoletoGerado = false;
    // A read-only date means TravaDataBase has emptied it, so neither date nor justification is
    // asked for.
    if (!edtDataBase->ReadOnly()) {
        const char* aviso = nullptr;
        if (!DataBaseInformada()) aviso = kAvisoDataBase;
        else if (rtl::Length(mmJustificativa->Text()) < kMinimoJustificativa) aviso = kAvisoJustificativa;
        if (aviso) {
            ui::MessageDlg(aviso, ui::TMsgDlgType::mtWarning, ui::mbOK);
            // Multi-title mode: the title is passed over, the dialog stays as it is.
            if (ImpressaoBoletoPelaTelaTituloReceber) return;
            rtl::Abort();
        }
    }
    // Passed on before the attempt, so the choices reach the screens even if the printing then
    // fails.
    Telas().LembraEscolhaBoleto(Visualizar ? "V" : "I", DataBase(), mmJustificativa->Text(),
                                rdgValorDocumento->ItemIndex());
    impressao.Imprimir = Visualizar ? 0 : 1;
    try {
        ValidaDataBase();
        const std::string tipo = TipoRemessaTitulo(SequencialTitulo);
        if (tipo == "PM" || tipo == "PA") RotaPlugBoleto(Visualizar);
        else RotaMotor(Visualizar);
    } catch (const rtl::EAbort&) {
        // Aborts are caught ahead of other exceptions so that no error text is shown for them. In
        // single-title mode Falha itself aborts, so the return after it is reached only in
        // multi-title mode.
        Falha(nullptr);
        return;
    } catch (const std::exception& e) {
        const std::string mensagem = e.what();
        Falha(&mensagem);
        return;
    }
    // The value option is fixed from here on.
    rdgValorDocumento->SetEnabled(false);
    if (ImpressaoBoletoPelaTelaTituloReceber) {
        Telas().ErroHomologacao(impressao.VDivergenciaHomologacao);
        Close();
    }
}

// Ends a failed run. A null Mensagem means a silent abort; multi-title mode still needs a text for
// the title's record and uses the abort's own. Single-title mode always leaves by an abort, so
// code after the call does not run there.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::Falha(const std::string* Mensagem) {
    // A slip stored before the failure is the one later clicks show.
    if (NovoBoletoGerado) rdgValorDocumento->SetEnabled(false);
    if (ImpressaoBoletoPelaTelaTituloReceber) {
        Telas().ErroHomologacao(ImpressaoBoleto->VDivergenciaHomologacao);
        Telas().InsereInconsistencia(SequencialTitulo, Mensagem ? *Mensagem : rtl::EAbort().what());
        Close();
        return;
    }
    // A silent abort has already told the user.
    if (Mensagem) ui::MessageDlg(*Mensagem, ui::TMsgDlgType::mtError, ui::mbOK);
    rtl::Abort();
}

// Runs a count for the current title. The SQL has to bind :TITULO and give the number in its first
// column; no row or a null counts as 0. A new query is made per call, so two calls around an
// operation show what it added.
int64_t TF_Titulo_Receber_Novo_Detalhe_Boleto::Contagem(const std::string& SQL) {
    auto q = ConsultaBoleto("Q_Contagem", SQL);
    q->ParamByName("TITULO").SetValue(rtl::Variant(SequencialTitulo));
    q->Open();
    return q->IsEmpty() || q->Fields()[0].IsNull() ? 0 : q->Fields()[0].AsLargeInt();
}

// A slip already generated is only shown or printed again, without a new run of the engine.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::RotaMotor(bool Visualizar) {
    if (NovoBoletoGerado) {
        if (!ImpressaoBoleto->ImprimeBoletoGerado(SequencialTitulo, Visualizar))
            throw rtl::Exception(Visualizar ? "Não foi possível visualizar o boleto gerado."
                                            : "Não foi possível imprimir o boleto gerado.");
        return;
    }
    // GeraBoleto has to be on the left: it sets NovoBoletoGerado, which the right side reads. The
    // error is for a slip that was stored but could not be shown or printed.
    if (!GeraBoleto(Visualizar ? "V" : "I", true) && NovoBoletoGerado)
        throw rtl::Exception(Visualizar ? "O boleto foi gerado, mas não foi possível visualizá-lo."
                                        : "O boleto foi gerado, mas não foi possível imprimi-lo.");
}

// Runs the engine and finds out whether a slip was stored, which its result alone does not tell.
// With 2 slips before and 3 after, NovoBoletoGerado becomes true even if the engine returned
// false. The caller gets the engine's own result.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto::GeraBoleto(const std::string& Operacao, bool Enviar) {
    const std::string boletos =
        "SELECT COUNT(*) FROM KORVA_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO";
    const int64_t antes = Contagem(boletos);
    bool resultado = false;
    try {
        resultado = ImpressaoBoleto->GerarBoleto("M", Operacao, rdgValorDocumento->ItemIndex(), DataBase(),
                                                 mmJustificativa->Text(), true, Enviar, false);
    } catch (...) {
        // Stored and then failed: a second click shows it, no new our-number.
        if (Contagem(boletos) > antes) NovoBoletoGerado = true;
        throw;
    }
    NovoBoletoGerado = resultado || Contagem(boletos) > antes;
    return resultado;
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::ReabreConsultasPlugBoleto() {
    // The slip data comes first, because Q_Obs_Banco takes its parameters from that query's
    // current row.
    for (db::TQuery* q : {Q_ParametrosPlugBoleto.get(), Q_Obs_Banco.get(), Q_SolicitaPlugBoleto.get()}) {
        q->Close();
        q->Open();
    }
}

// Puts the saved select back and reads the row again, with parameters taken afresh from the form.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::RestauraSQLPlugBoleto() {
    Q_ParametrosPlugBoleto->Close();
    Q_ParametrosPlugBoleto->SQL().SetText(FSQLPlugBoleto);
    Q_ParametrosPlugBoleto->Open();
}

// Web service route: make sure the title has its bank number, register it, query its state, then
// ask for the print. Any step that throws stops the ones after it and ends in Falha through
// Imprime.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::RotaPlugBoleto(bool Visualizar) {
    ReabreConsultasPlugBoleto();
    RestauraSQLPlugBoleto();
    db::TQuery& p = *Q_ParametrosPlugBoleto;
    if (p.IsEmpty()) throw rtl::Exception("Não há boletos a serem impressos!");
    // A null, a blank or a lone "." counts as no number, with spaces ignored. It looks at the
    // query's current row, so it has to be called on a row, not on an empty result.
    auto semNumero = [&p] {
        const db::TField& f = p.FieldByName("NUMERO_TITULO_BANCO");
        return f.IsNull() || rtl::Trim(f.AsString()).empty() || rtl::Trim(f.AsString()) == ".";
    };
    if (semNumero()) {
        // A failure is raised: a title is never registered without its our-number.
        for (p.First(); !p.Eof(); p.Next()) GeraNossoNumeroPlugBoleto(p.FieldByName("SEQUENCIAL_TITULO_RECEBER").AsFloat());
        // The open row still shows the old number; reading it again is what proves that one was
        // stored.
        RestauraSQLPlugBoleto();
        if (p.IsEmpty() || semNumero())
            throw rtl::Exception("Não foi possível gerar o nosso número do título " + rtl::FloatToStr(SequencialTitulo) +
                                 ".");
    }
    // The slip data was reopened above, so the notes are read again for its present row.
    Q_Obs_Banco->Close();
    Q_Obs_Banco->Open();
    RegistraBoletosPlugBoleto(p, Q_Obs_Banco.get(), nullptr);
    // Opened after the registration, so that its rows reflect the title as the registration left
    // it.
    Q_SolicitaPlugBoleto->Close();
    Q_SolicitaPlugBoleto->Open();
    ConsultaBoletoPlugBoleto(*Q_SolicitaPlugBoleto, "FINANCEIRO", mmJustificativa->Text());
    SolicitaImpressaoLotePlugBoleto(*Q_SolicitaPlugBoleto, Visualizar ? "Open" : "Print", "", nullptr);
    Telas().ReabreBoletos();
}

// Success takes both a true result and a higher count of notifications for the title. CHAVE is
// compared as text, so title 1234 is looked up as '1234'.
bool TF_Titulo_Receber_Novo_Detalhe_Boleto::NotificaCliente() {
    const std::string notificacoes =
        "SELECT COUNT(*) FROM KORVA.NOTIFICACAO WHERE TABELA = 'KORVA_FIN.TITULO_RECEBER' AND CHAVE = TO_CHAR(:TITULO)";
    const int64_t antes = Contagem(notificacoes);
    const bool gerada = ImpressaoBoleto->GerarNotificacaoEnvioBoleto(SequencialTitulo, true);
    // No sender or no recipient queues nothing: that is no success.
    return gerada && Contagem(notificacoes) > antes;
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::B_EnviaClick(ui::TObject*) {
    if (!B_Envia->Enabled()) return;
    TF_eDocImpressaoBoleto& impressao = *ImpressaoBoleto;
    impressao.ImpressaoBoletoPelaTelaTituloReceber = ImpressaoBoletoPelaTelaTituloReceber;
    // With a slip already generated, the click only queues the notification, so date and
    // justification are not asked for again.
    if (NovoBoletoGerado) {
        if (NotificaCliente())
            ui::MessageDlg(kEnvioGerado, ui::TMsgDlgType::mtInformation, ui::mbOK);
        else
            ui::MessageDlg("Não foi possível gerar a notificação. Verifique se o email do destinatário para o tipo "
                           "Financeiro está preenchido!",
                           ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    if (!DataBaseInformada()) {
        ui::MessageDlg(kAvisoDataBase, ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    if (rtl::Length(mmJustificativa->Text()) < kMinimoJustificativa) {
        ui::MessageDlg(kAvisoJustificativaEnvio, ui::TMsgDlgType::mtWarning, ui::mbOK);
        rtl::Abort();
    }
    // The run itself mails nothing here: the one notification is the dialog's.
    GeraBoleto("N", false);
    // Without a stored slip there is nothing to notify about.
    if (!NovoBoletoGerado) return;
    rdgValorDocumento->SetEnabled(false);
    if (NotificaCliente())
        ui::MessageDlg(kEnvioGerado, ui::TMsgDlgType::mtInformation, ui::mbOK);
    else
        ui::MessageDlg("Falha ao gerar Notificação de Envio de E-mail.", ui::TMsgDlgType::mtError, ui::mbOK);
}

// Empties and locks the date. The read-only state is also what tells Imprime to skip its input
// checks, and option 0 keeps ValidaDataBase from asking for a date.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::TravaDataBase() {
    edtDataBase->SetText("");
    edtDataBase->SetReadOnly(true);
    edtDataBase->SetColor(ui::clBtnFace);
    edtDataBase->SetTabStop(false);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(false);
}

// Undoes TravaDataBase, but with today's date and option 0 rather than the values the user had
// before.
void TF_Titulo_Receber_Novo_Detalhe_Boleto::LiberaDataBase() {
    edtDataBase->SetDate(Hoje());
    edtDataBase->SetReadOnly(false);
    edtDataBase->SetColor(ui::clWindow);
    edtDataBase->SetTabStop(true);
    rdgValorDocumento->SetItemIndex(0);
    rdgValorDocumento->SetEnabled(true);
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::habilitaOpcaoValorDocumento(bool habilitar) {
    if (habilitar) TravaDataBase();
    else LiberaDataBase();
}

void TF_Titulo_Receber_Novo_Detalhe_Boleto::HabilitaDesabilitaComponentes(bool habilitar) {
    if (habilitar) LiberaDataBase();
    else TravaDataBase();
    // The justification follows the date: when both are locked, Imprime does not ask for the ten
    // characters, so a disabled memo cannot block the printing.
    mmJustificativa->SetEnabled(habilitar);
    mmJustificativa->SetColor(habilitar ? ui::clWindow : ui::clBtnFace);
}
