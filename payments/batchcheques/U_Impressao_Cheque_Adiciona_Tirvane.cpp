/*
 * Lets the user pick cheques of one account and put them into the print batch one at a time. The
 * radio group and the two dates choose what to look for, the execute button runs Q_Cheque with
 * them, and the grid shows its rows through DS_Cheque. Adding the current row goes through
 * chequelote and then runs the query again, so the list follows the batch. Refusals from
 * chequelote appear as a message and end the action.
 */
#include "payments/batchcheques/U_Impressao_Cheque_Adiciona_Tirvane.h"

#include "payments/batchcheques/ImpressaoChequeLote.h"
#include "platform/db/engine/DatabaseTrouble.h"
#include "platform/ui/Dialogs.h"

TF_Impressao_Cheque_Adiciona_Tirvane::TF_Impressao_Cheque_Adiciona_Tirvane(double Conta) : conta(Conta) {
    SetCaption("Adicionar Cheques");
    RaruzoRadioGroup1 = &ui::CreateControl<ui::TRadioGroup>(*this, "RaruzoRadioGroup1", this);
    RaruzoRadioGroup1->Items().Add("Não Impressos");
    RaruzoRadioGroup1->Items().Add("Impressos");
    RaruzoRadioGroup1->SetItemIndex(0);
    RaruzoRadioGroup1->OnClick = [this](ui::TObject*) { RaruzoRadioGroup1Click(); };
    RaruzoDateTimeEdit1 = &ui::CreateControl<ui::TDateEdit>(*this, "RaruzoDateTimeEdit1", this);
    RaruzoDateTimeEdit2 = &ui::CreateControl<ui::TDateEdit>(*this, "RaruzoDateTimeEdit2", this);
    b_executa = &ui::CreateControl<ui::TSpeedButton>(*this, "b_executa", this);
    b_executa->SetHint("Executa a consulta");
    b_executa->OnClick = [this](ui::TObject*) { b_executaClick(); };
    Q_Cheque = std::make_unique<db::TQuery>("Q_Cheque");
    Q_Cheque->SetDatabaseName("Data_Base");
    // Only rows with IMPRIME = 1 hide a cheque, so one taken out of the batch (IMPRIME 0) is
    // listed again. TRUNC drops the time of day, so both end dates count whole: a movement at
    // 15:30 on the last day still matches.
    Q_Cheque->SQL().SetText(
        "SELECT M.DOCUMENTO, M.NOMINAL, M.VALOR, M.DATA_MOVIMENTO DATA, M.SEQUENCIAL_MOVIMENTO "
        "FROM KORVA_FIN.MOVIMENTO_BANCARIO M WHERE M.ESPECIE = 'CHE' AND M.SEQUENCIAL_CONTA_CORRENTE = :conta "
        "AND ((:impressos = 0 AND M.DOCUMENTO = '-') OR (:impressos = 1 AND M.DOCUMENTO <> '-' "
        "AND TRUNC(M.DATA_MOVIMENTO) BETWEEN TRUNC(:de) AND TRUNC(:ate))) "
        "AND NOT EXISTS (SELECT 1 FROM WORK_CHEQUE W WHERE W.SEQUENCIAL_MOVIMENTO_BANCARIO = M.SEQUENCIAL_MOVIMENTO "
        "AND W.IMPRIME = 1) ORDER BY M.DOCUMENTO, M.SEQUENCIAL_MOVIMENTO");
    DS_Cheque = std::make_unique<db::TDataSource>(Q_Cheque.get());
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    DBGrid1->SetDataSource(DS_Cheque.get());
    DBGrid1->AddColumn("DOCUMENTO", "Documento");
    DBGrid1->AddColumn("NOMINAL", "Nominal", 200);
    DBGrid1->AddColumn("VALOR", "Valor");
    DBGrid1->AddColumn("DATA", "Data");
    DBGrid1->SetReadOnly(true);
    DBGrid1->Options |= ui::dgRowSelect;
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_SairClick(); };
    // Index 0 was set before OnClick was assigned, so the handler is called here to start with the
    // dates blank and disabled. The query is not run yet.
    RaruzoRadioGroup1Click();
}

void TF_Impressao_Cheque_Adiciona_Tirvane::RaruzoRadioGroup1Click() {
    const bool impressos = RaruzoRadioGroup1->ItemIndex() == 1;
    if (!impressos) {
        RaruzoDateTimeEdit1->SetText("");
        RaruzoDateTimeEdit2->SetText("");
    }
    RaruzoDateTimeEdit1->SetEnabled(impressos);
    RaruzoDateTimeEdit2->SetEnabled(impressos);
}

void TF_Impressao_Cheque_Adiciona_Tirvane::b_executaClick() {
    const bool impressos = RaruzoRadioGroup1->ItemIndex() == 1;
    // Unprinted cheques ignore the period; the zeros merely fill the parameters.
    const rtl::TDateTime de = impressos ? RaruzoDateTimeEdit1->Date() : 0;
    const rtl::TDateTime ate = impressos ? RaruzoDateTimeEdit2->Date() : 0;
    try {
        // The period's checks are the batch's own.
        if (impressos) chequelote::ChequesParaAdicionar(conta, true, de, ate);
    } catch (const chequelote::EChequeLote& e) {
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
        // Abort leaves before Close, so the previous list stays in the grid.
        rtl::Abort();
    }
    Q_Cheque->Close();
    Q_Cheque->ParamByName("conta").SetValue(rtl::Variant(conta));
    Q_Cheque->ParamByName("impressos").SetValue(rtl::Variant(impressos ? 1 : 0));
    Q_Cheque->ParamByName("de").SetValue(rtl::Variant::FromDate(de));
    Q_Cheque->ParamByName("ate").SetValue(rtl::Variant::FromDate(ate));
    Q_Cheque->Open();
}

void TF_Impressao_Cheque_Adiciona_Tirvane::B_SairClick() {
    // A double click or OK before the first search, or on an empty list, has no current row to
    // add.
    if (!Q_Cheque->Active() || Q_Cheque->IsEmpty()) return;
    try {
        chequelote::AdicionaAoLote(Q_Cheque->FieldByName("SEQUENCIAL_MOVIMENTO").AsFloat());
    } catch (const chequelote::EChequeLote& e) {
        ui::MessageDlg(db::MensagemParaUsuario(e.what()), ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // Searches with the controls as they stand now; the row just added drops out through the NOT
    // EXISTS.
    b_executaClick();
}

void TF_Impressao_Cheque_Adiciona_Tirvane::B_OKClick(ui::TObject*) { B_SairClick(); }
void TF_Impressao_Cheque_Adiciona_Tirvane::B_CancelaClick(ui::TObject*) { Close(); }
