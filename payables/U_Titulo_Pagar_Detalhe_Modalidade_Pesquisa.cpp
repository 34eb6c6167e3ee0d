// The modality editor's look-ups: the bank searches (button or F3), the
// payee bank of an account, the bank that issued a slip with its default
// bar-code type, the Citibank branch, HSBC's INSS parameter and the bank
// register.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "payables/U_Titulo_Pagar_Modalidade.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"
#include "slips/U_Banco.h"

using modalidade::Editando;
using modalidade::Foca;
using modalidade::Texto;
using rtl::Variant;

namespace {

// Returns the raw look-up result, which can be null or empty for an unknown code and can throw.
// Each caller decides what that means: store it, blank a caption, warn or abort.
Variant NomeBanco(const Variant& codigo) {
    return BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", codigo);
}

// F3 in an edit clicks its search; some searches only while the edit is enabled.
void F3(ui::TWinControl& edit, ui::TSpeedButton& busca, bool soHabilitado = false) {
    // The handler keeps references to both controls, so they must live as long as the edit can
    // receive keys. Assigning it replaces any key-down handler the edit already had.
    edit.OnKeyDown = [&edit, &busca, soHabilitado](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        // Enabled is read at each key press, not at wiring time, so enabling or disabling the edit
        // later takes effect at once.
        if (Key == ui::VK_F3 && (!soHabilitado || edit.Enabled())) busca.Click();
    };
}

// The bank search of every bank edit; the search text is a bound parameter.
Variant PesquisaBanco(const std::string& condicao) {
    // The search form is a shared global, so every caller sets the SQL, ResultField and WordSearch
    // itself. Values left by another search, such as the branch search below, would otherwise
    // carry over.
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    // condicao is appended as raw SQL straight after the LIKE, so it must be fixed text that
    // starts with white space and AND, or be empty. Only the search text is bound.
    p.Query->SQL().SetText("SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\"\n"
                           "  FROM KORVA_FIN.BANCO\n"
                           " WHERE NOME LIKE :wordsearch" + condicao);
    // Columns count from 1: 2 is CODIGO_BANCO, the value callers write to the row, while column 1
    // is the name shown.
    p.ResultField = 2;
    p.WordSearch = true;
    return p.Open();
}

}  // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::LigaEventos() {
    for (PaginaBanco& p : Bancos) {
        // The handlers copy this address, so the elements of Bancos must stay where they are once
        // the events are wired.
        PaginaBanco* pp = &p;
        p.Lista->OnChange = [this, pp](ui::TObject*) { FormaLancamentoChange(*pp); };
        p.PesquisaBanco->OnClick = [this, pp](ui::TObject*) { PesquisaBancoClick(*pp, *pp->BancoFornecedor); };
        p.BancoFornecedor->OnExit = [this, pp](ui::TObject*) { BancoFornecedorExit(*pp); };
        F3(*p.BancoFornecedor, *p.PesquisaBanco);
        p.PesquisaBancoBoleto->OnClick = [this, pp](ui::TObject*) { PesquisaBancoClick(*pp, *pp->BancoBoleto); };
        p.BancoBoleto->OnExit = [this, pp](ui::TObject*) { BancoBoletoExit(*pp); };
        // F3 respects a disabled slip bank edit except under rule 2, on page 399, and on page 237
        // without Cnab240. For example, 237 with Cnab240 and rule 3 gives true, while 237 without
        // it gives false and F3 searches even when the edit is disabled.
        const bool soHabilitado = p.RegraBoleto != 2 && p.Banco != 399 && !(p.Banco == 237 && !p.Cnab240);
        F3(*p.BancoBoleto, *p.PesquisaBancoBoleto, soHabilitado);
        p.CadastraBanco->OnClick = [this](ui::TObject* s) { CadastrarBancosClick(s); };
    }
    // Bradesco's own list and HSBC's change by mouse only.
    for (const char* lista : {"DBComboBox1", "DBComboBox2"}) {
        auto& c = C<ui::TDBComboBox>(lista);
        // Arrow keys arrive only as key-down and typed characters also as key-press, so both
        // events have to be zeroed.
        c.OnKeyDown = [](ui::TObject*, ui::Word& Key, ui::TShiftState) { Key = 0; };
        c.OnKeyPress = [](ui::TObject*, char32_t& Key) { Key = 0; };
    }
    SpeedButton6->OnClick = [this](ui::TObject* s) { SpeedButton6Click(s); };
    F3(*DBEdit2, *SpeedButton6);
    SpeedButton7->OnClick = [this](ui::TObject* s) { CadastrarBancosClick(s); };
    psqFilialCitiBank->OnClick = [this](ui::TObject* s) { psqFilialCitiBankClick(s); };
    edtFilialCtb->OnExit = [this](ui::TObject* s) { edtFilialCtbExit(s); };
    F3(*edtFilialCtb, *psqFilialCitiBank);
    auto& inss = C<ui::TDBEdit>("DBEdit11");
    C<ui::TSpeedButton>("SpeedButton9").OnClick = [this](ui::TObject* s) { SpeedButton9Click(s); };
    inss.OnExit = [this](ui::TObject* s) { DBEdit11Exit(s); };
    F3(inss, C<ui::TSpeedButton>("SpeedButton9"));
    // Bradesco's DOC page: the bank found goes through the credit page's bank.
    auto& docBanco = C<ui::TDBEdit>("DBEdit26");
    auto& docBusca = C<ui::TSpeedButton>("SpeedButton3");
    docBusca.OnClick = [this, &docBanco](ui::TObject*) {
        Foca(docBanco);
        const Variant v = PesquisaBanco("");
        if (v.IsNull() || !MainTable) return;
        forms::PoeEmEdicao(Linha());
        Linha().FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(v.AsFloat());
        // The page's rule is called directly because this method gives docBanco no exit handler of
        // its own.
        if (!rtl::Trim(Texto(Linha(), "CODIGO_BANCO_FORNECEDOR")).empty()) BancoFornecedorExit(PaginaDoBanco(237, false));
    };
    F3(docBanco, docBusca);
    // Bradesco's DDA page: the slip details only for another bank's slip.
    auto& ddaBanco = C<ui::TDBEdit>("DBEdit115");
    auto& ddaBusca = C<ui::TSpeedButton>("SpeedButton4");
    ddaBanco.OnExit = [this](ui::TObject*) {
        BancoFornecedorExit(PaginaDoBanco(237, false));
        const db::TField& banco = Linha().FieldByName("CODIGO_BANCO_FORNECEDOR");
        // A null code or 237 hides the panel, and 341, for instance, shows it. If the bank rule
        // above aborts on an unknown bank, this line is not reached and the panel stays as it was.
        C<ui::TPanel>("Panel14").SetVisible(!banco.IsNull() && banco.AsInteger() != 237);
    };
    ddaBusca.OnClick = [this, &ddaBanco](ui::TObject*) { PesquisaBancoClick(PaginaDoBanco(237, false), ddaBanco); };
    F3(ddaBanco, ddaBusca);
    // FGTS payments are a company's.
    for (const char* caixa : {"CkBPgtoFGTSSicoob", "cxDBCheckBox1", "cxDBCheckBox2", "ckPagFGTSReal", "ckPagFGTSBB"})
        C<ui::TDBCheckBox>(caixa).OnClick = [this](ui::TObject* s) {
            // the box follows the row too: only a user's tick runs the rule
            if (!MainTable || !Editando(Linha()) || !static_cast<ui::TDBCheckBox*>(s)->Focused()) return;
            const db::TField& fgts = Linha().FieldByName("PAGAMENTO_FGTS");
            // Only a row being inserted gets contributor type 2 on a tick. An existing row under
            // edit keeps its type, and unticking changes nothing here.
            if (Linha().State() == db::dsInsert && !fgts.IsNull() && fgts.AsInteger() == 1)
                Linha().FieldByName("TIPO_CONTRIBUINTE").SetAsFloat(2);
            // Runs for a tick and an untick alike, since the screen depends on the row's new
            // state.
            ConfiguraTelaModalidade();
        };
    // A named payee is a natural person unless told otherwise.
    for (const char* nome : {"DBEdit32", "edtSofisaFavorecido", "edtBanrisulFavorecido", "edtSafraFavorecido", "DBEdit4"})
        C<ui::TDBEdit>(nome).OnExit = [this](ui::TObject*) {
            if (MainTable && Editando(Linha()) && !Texto(Linha(), "RAZAO_SOCIAL_FAVORECIDO").empty())
                Linha().FieldByName("TIPO_PESSOA_FAVORECIDO").SetAsString("F");
        };
    for (const char* nome : {"DBEdit5", "RaruzoDBRadioGroup6"})
        dynamic_cast<ui::TControl&>(*FindComponent(nome)).OnExit = [this](ui::TObject*) {
            // 20 is only a default: a purpose already on the row is kept.
            if (MainTable && Editando(Linha()) && Linha().FieldByName("FINALIDADE_DOC").IsNull())
                Linha().FieldByName("FINALIDADE_DOC").SetAsFloat(20);
        };
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton6Click(ui::TObject*) {
    Foca(*DBEdit2);
    // Only banks set up for payment files can pay.
    const Variant v = PesquisaBanco("\n   AND REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL");
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_BANCO_MODALIDADE").SetAsFloat(v.AsFloat());
    // Writing the field from code does not fire the edit's exit event, so the rule is run by hand.
    DBEdit2Exit(DBEdit2);
}

// Serves the payee, slip and DDA searches alike. They all write CODIGO_BANCO_FORNECEDOR, and what
// follows depends on the exit handler wired to Edit, not on the page argument, which is not used.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaBancoClick(PaginaBanco&, ui::TDBEdit& Edit) {
    Foca(Edit);
    const Variant v = PesquisaBanco("");
    if (v.IsNull() || !MainTable) return;
    // The row must be in edit or insert state before a field is written, and this comes after the
    // null test so that an abandoned search does not open the row for editing.
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_BANCO_FORNECEDOR").SetAsFloat(v.AsFloat());
    if (Edit.OnExit) Edit.OnExit(&Edit);
}

// RegraBanco picks how strict the page is. Rule 1 fills in the name and swallows errors, rules 2
// to 4 act only on a row being edited, and any other value refuses an unknown bank by aborting.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoFornecedorExit(PaginaBanco& p) {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
    db::TField& nome = d.FieldByName("BANCO_CREDITO");
    switch (p.RegraBanco) {
        case 1:
            // On page 399 an empty or zero code leaves the stored name alone instead of
            // overwriting it.
            if (p.Banco == 399 && (banco.IsNull() || banco.AsFloat() == 0)) return;
            try {
                nome.SetValue(NomeBanco(banco.Value()));
            } catch (const std::exception&) {
                // the name is a courtesy: nothing stops the row for it
            }
            return;
        case 2:
        case 3:
        case 4: {
            if (!Editando(d)) return;
            if (banco.IsNull()) {
                // Without a code, rules 2 and 4 clear the name, while rule 3 keeps it.
                if (p.RegraBanco != 3) nome.Clear();
                return;
            }
            const Variant n = NomeBanco(banco.Value());
            nome.SetValue(n);
            if (p.RegraBanco == 3 && banco.AsInteger() == 1) d.FieldByName("CODIGO_COMPENSACAO").Clear();
            // Rule 4 only warns and returns the focus. The code stays on the row with the empty
            // name, unlike the default branch, which aborts.
            if (p.RegraBanco == 4 && n.IsNullOrEmpty()) {
                ui::MessageDlg("Banco não encontrado. Verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
                Foca(*p.BancoFornecedor);
            }
            return;
        }
        default: {
            if (rtl::Trim(Texto(d, "CODIGO_BANCO_FORNECEDOR")).empty()) return;
            const Variant n = NomeBanco(banco.Value());
            if (n.IsNullOrEmpty()) {
                ui::MessageDlg("Banco do Fornecedor não Localizado! Por favor, verifique!", ui::TMsgDlgType::mtError,
                               ui::mbOK);
                // The old name has to go before Abort, because Abort raises an exception and
                // nothing after it runs, in this method or in the handler that called it.
                if (Editando(d)) nome.Clear();
                rtl::Abort();
            }
            if (Editando(d)) nome.SetValue(n);
        }
    }
}

// Returns the default bar-code type of a bank, or 0 when the bank has none, so callers must treat
// 0 as "leave the type alone".
double TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarPadrao(double CodigoBanco) {
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT ID_TIPO_CODBAR FROM KORVA_FIN.TIPO_CODBAR WHERE CODIGO_BANCO = :banco"
                    " AND CODIGO_BARRA_PADRAO = 1");
    q.ParamByName("banco").SetAsFloat(static_cast<double>(static_cast<long long>(CodigoBanco)));
    q.Open();
    return q.IsEmpty() || q.Fields()[0].IsNull() ? 0 : q.Fields()[0].AsFloat();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::BancoBoletoExit(PaginaBanco& p) {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const db::TField& banco = d.FieldByName("CODIGO_BANCO_FORNECEDOR");
    // 1. the issuing bank's name
    auto nome = [&] { p.NomeBancoBoleto->SetCaption(banco.IsNull() ? std::string() : modalidade::ComoTexto(NomeBanco(banco.Value()))); };
    // Under rule 2 a failing look-up reaches the user as an exception. Under the other rules it
    // just blanks the caption.
    if (p.RegraBoleto == 2) {
        nome();
    } else {
        try {
            nome();
        } catch (const std::exception&) {
            p.NomeBancoBoleto->SetCaption("");
        }
    }
    // A failed look-up also leaves the caption empty, so rule 3 gives the same message for it as
    // for an unknown bank. Returning here skips the bar-code steps and leaves NovoCodBanco
    // unchanged.
    if (p.RegraBoleto == 3 && p.NomeBancoBoleto->Caption().empty() && !banco.IsNull()) {
        ui::MessageDlg("Banco não encontrado. Verifique!", ui::TMsgDlgType::mtError, ui::mbOK);
        Foca(*p.BancoBoleto);
        return;
    }
    // 2 and 3. a bank other than the last one brings its default bar-code type
    const double codigo = banco.IsNull() ? 0 : banco.AsFloat();
    const bool outroBanco = !rtl::Trim(Texto(d, "CODIGO_BANCO_FORNECEDOR")).empty() && codigo != NovoCodBanco;
    // NovoCodBanco holds the bank last handled. Going from 237 to 341 fetches 341's default;
    // leaving the edit again with 341 does not, so a type picked by hand survives. A row with no
    // type is looked up even for the same bank.
    if (outroBanco || d.FieldByName("ID_TIPO_CODBAR").IsNull()) {
        const double tipo = TipoCodBarPadrao(codigo);
        // Remembered even when no default was found, so the same bank does not count as new next
        // time.
        NovoCodBanco = codigo;
        if (tipo > 0 && Editando(d)) d.FieldByName("ID_TIPO_CODBAR").SetAsFloat(tipo);
    }
    // 4.
    TipoCodBarExit(p);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::psqFilialCitiBankClick(ui::TObject*) {
    Foca(*edtFilialCtb);
    TF_PesquisaGlobal& p = *F_PesquisaGlobal;
    p.Query->Close();
    p.Query->SQL().SetText(SQL_FilialCitiBank);
    // Here the first column is the result, and word search is off, unlike in the bank search.
    p.ResultField = 1;
    p.WordSearch = false;
    const Variant v = p.Open();
    if (v.IsNull() || !MainTable) return;
    forms::PoeEmEdicao(Linha());
    Linha().FieldByName("CODIGO_FILIAL").SetAsString(v.AsString());
    edtFilialCtbExit(edtFilialCtb);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SpeedButton9Click(ui::TObject*) {
    auto& edit = C<ui::TDBEdit>("DBEdit11");
    // The exit rule is handed over as a callback, so it is not called directly here as the other
    // searches do.
    PesquisaCodigoPagamentoClick(edit, [this, &edit] { DBEdit11Exit(&edit); });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit11Exit(ui::TObject*) {
    if (!MainTable || !Editando(Linha())) return;
    db::TDataSet& d = Linha();
    const db::TField& codigo = d.FieldByName("CODIGO_PARAMETRO_PAG_INSS");
    // Zero counts as no code, so neither the description nor the id is touched.
    if (codigo.IsNull() || codigo.AsFloat() == 0) return;
    try {
        d.FieldByName("DESCRICAO_PARAMETRO_PAG_INSS")
            .SetValue(BuscaValorCampo("KORVA_RH.PARAMETRO_PAGAMENTO_INSS", "DESCRICAO", "CODIGO", "", codigo.Value()));
        const Variant id =
            BuscaValorCampo("KORVA_RH.PARAMETRO_PAGAMENTO_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "CODIGO", "", codigo.Value());
        // Only an id that was found is written, so an empty answer is never converted to a number.
        if (!id.IsNullOrEmpty()) d.FieldByName("ID_PARAMETRO_PAGAMENTO_INSS").SetAsFloat(id.AsFloat());
    } catch (const std::exception&) {
        // an unreadable parameter leaves the row as it was
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CadastrarBancosClick(ui::TObject*) {
    // A bank added there is found by the next look-up: nothing is read back.
    auto banco = ui::MakeOwned<TF_Banco>("F_Banco");
    // ShowModal returns once the dialog is closed, so the local owner can release it when this
    // method ends.
    banco->ShowModal();
}
