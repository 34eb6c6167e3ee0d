// The slip pages' bar-code type (its description and field grid) and the
// serial bar-code reader, whose readings go to the entry edit of the row's
// paying bank.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "common/forms/C_PesquisaGlobal.h"
#include "common/forms/EditorHelpers.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

using modalidade::Foca;
using modalidade::Texto;
using rtl::Variant;

namespace {

// A label on a bank's slip page that shows the reader's state. inicial is its caption until the
// port first reports a change of connection.
struct LabelLed {
    int banco;
    bool cnab240;
    const char* nome;
    const char* inicial;
};
// Bank 756 has two labels, and banks 41, 422 and 637 and the CNAB 240 page of 237 have none. The
// listener in CriaLeitor treats them as one set.
const LabelLed LabelsLed[] = {
    {237, false, "lblCodBarBrd", "Leitor CodBar desativado"}, {399, false, "lblCodBarHSBC", "Leitor CodBar"},
    {1, false, "lblCodBarBrasil", "Leitor CodBar"},           {356, false, "lblCodBarraReal", "Leitor CodBar"},
    {409, false, "lblCodBarraUnb", "Leitor CodBar"},          {745, false, "lblCodBarraCtb", "Leitor CodBar"},
    {341, false, "lblCodBarraItau", "Leitor CodBar"},         {33, false, "lblCodBarraSantander", "Leitor CodBar"},
    {756, false, "LblCodBarSicoob", "Leitor CodBar"},         {756, false, "LblCodBarCtoSicoob", "Leitor CodBar"},
};

// The description label and search button of each slip page's bar-code type.
struct RotuloTipo {
    int banco;
    bool cnab240;
    const char* nome;
    const char* busca;
};
// Its pairs of bank and layout are the same as those in Entradas(), so each page with an entry
// edit also gets a type description and a search.
const RotuloTipo RotulosTipo[] = {
    {237, false, "lblTipoCodBar", "psqTipoCodBar"},
    {1, false, "lblTipoCodBarBB", "psqTipoCodBarBB"},
    {399, false, "lblTipoCodBarHSBC", "psqTipoCodBarHSBC"},
    {356, false, "lblTipoCodBarReal", "psqTipoCodBarReal"},
    {409, false, "lblTipoCodBarUnb", "psqTipoCodBarUnb"},
    {745, false, "lblTipoCodBarCtb", "psqTipoCodBarCtb"},
    {341, false, "lblTipoCodBarItau", "psqTipoCodBarItau"},
    {33, false, "lblTipoCodBarSantander", "psqTipoCodBarSantander"},
    {237, true, "lblTipoCodBarBradesco", "psqTipoCodBarbradesco"},
    {756, false, "LblTipoCodigoBarraSicoob", "SpBTipoCodigoBarraSicoob"},
    {41, false, "LblTipoCodigoBarraBanrisul", "btnBanrisulTipoCodigoBarra"},
    {422, false, "LblTipoCodigoBarraSafra", "btnSafraTipoCodigoBarra"},
    {637, false, "LblTipoCodigoBarraSofisa", "btnSofisaTipoCodigoBarra"},
};

// These are the banks whose entry pages use a list text. They differ in two places: F3 looks at
// whether the search button is visible, and a failed description look-up is not swallowed.
bool VarianteB(int banco) { return banco == 756 || banco == 41 || banco == 422 || banco == 637; }

}  // namespace

// Needs the pages with their TipoCodBar edits, the port, the packet component and B_Leitor to
// exist already, because it sets handlers on them without testing for null.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaLeitor() {
    for (const RotuloTipo& r : RotulosTipo) {
        PaginaBanco& p = PaginaDoBanco(r.banco, r.cnab240);
        p.lblTipoCodBar = &ui::CreateControl<ui::TLabel>(*this, r.nome, p.PaginaBoleto);
        PaginaBanco* pp = &p;
        p.TipoCodBar->OnExit = [this, pp](ui::TObject*) { TipoCodBarExit(*pp); };
        auto* busca = &ui::CreateControl<ui::TSpeedButton>(*this, r.busca, p.PaginaBoleto);
        busca->OnClick = [this, pp](ui::TObject*) { PesquisaTipoCodBarClick(*pp); };
        // F3 clicks the search (Sicoob's edit has no key handler)
        if (p.Banco != 756)
            p.TipoCodBar->OnKeyDown = [pp, busca](ui::TObject*, ui::Word& Key, ui::TShiftState) {
                // What allows F3 depends on the page: the button's visibility on the VarianteB
                // pages, the type edit's enabled state on bank 1, and the button's enabled state
                // on the rest.
                const bool pode = VarianteB(pp->Banco) ? busca->Visible()
                                  : pp->Banco == 1     ? pp->TipoCodBar->Enabled()
                                                       : busca->Enabled();
                if (Key == ui::VK_F3 && pode) busca->Click();
            };
    }
    std::vector<ui::TLabel*> leds;
    for (const LabelLed& l : LabelsLed) {
        auto& rotulo = ui::CreateControl<ui::TLabel>(*this, l.nome, PaginaDoBanco(l.banco, l.cnab240).PaginaBoleto);
        rotulo.SetCaption(l.inicial);
        leds.push_back(&rotulo);
    }
    // The list of labels is copied into the listener, since the local vector ends with this
    // method. The labels themselves belong to the form.
    ComPortLeitor->ConnectionListeners.push_back([leds](bool ligado) {
        for (ui::TLabel* l : leds) l->SetCaption(ligado ? "Leitor CodBar ativado" : "Leitor CodBar desativado");
    });
    ComDataPacketLeitor->OnPacket = [this](const std::string& s) { ComDataPacketLeitorPacket(s); };
    TimerLeitor = &ui::Create<ui::TTimer>(*this, "TimerLeitor");
    // The port is served from this timer, about 20 times a second. While the port is closed a tick
    // does nothing.
    TimerLeitor->SetInterval(50);
    TimerLeitor->OnTimer = [this](ui::TObject*) {
        if (ComPortLeitor->Connected()) ComPortLeitor->ProcessInput(0);
    };
    B_Leitor->OnClick = [this](ui::TObject* s) { B_LeitorClick(s); };
}

// Shows the description of the typed bar-code type and rebuilds the grid for it. The slip's bank
// is required first because a type is looked up within its bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::TipoCodBarExit(PaginaBanco& p) {
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    const std::string banco = rtl::Trim(Texto(d, "CODIGO_BANCO_FORNECEDOR"));
    if (banco.empty()) {
        ui::MessageBox("Informe o banco do fornecedor/pagamento para continuar!", ".:: Advertência ::.",
                       ui::MB_OK | ui::MB_ICONWARNING);
        Foca(*p.BancoBoleto);
        rtl::Abort();
    }
    // the type's description among the slip bank's types (bank and type bound)
    auto descricao = [&] {
        // A type left null matches no row in SQL, so the caption is emptied just as it is for an
        // unknown code.
        db::TQuery q;
        q.SetDatabaseName("Data_Base");
        q.SQL().SetText("SELECT /*PRG #6018 */ descricao FROM Korva_Fin.Tipo_CodBar\n"
                        " WHERE Id_Tipo_CodBar = :id_tipo_codbar AND Codigo_Banco = :codigo_banco");
        q.ParamByName("id_tipo_codbar").SetValue(d.FieldByName("ID_TIPO_CODBAR").Value());
        q.ParamByName("codigo_banco").SetAsFloat(d.FieldByName("CODIGO_BANCO_FORNECEDOR").AsFloat());
        q.Open();
        p.lblTipoCodBar->SetCaption(q.IsEmpty() || q.Fields()[0].IsNull() ? std::string() : q.Fields()[0].AsString());
    };
    // On these pages a failed look-up leaves the method before the grid is rebuilt. On the others
    // the rebuild below still runs.
    if (VarianteB(p.Banco)) {
        descricao();
    } else {
        // the older pages keep the caption they had when the look-up fails
        try {
            descricao();
        } catch (const rtl::Exception&) {
        }
    }
    MontaCamposBoleto();
}

// Sends a reading to the edit of the row's paying bank, whichever control has the focus.
void TF_Titulo_Pagar_Detalhe_Modalidade::ComDataPacketLeitorPacket(const std::string& Str) {
    if (!MainTable) return;
    const std::string leitura = rtl::Trim(Str);
    db::TDataSet& d = Linha();
    const int banco = modalidade::Banco(d);
    // Form "11" is the one that uses the bills page. If the bank's page has no bar-code edit for
    // bills, the reading falls back to the slip entry.
    const bool tributo = Texto(d, "MODALIDADE_PAGAMENTO") == "11";
    const bool cnab240 = leiaute_pagfor == "CNAB 240";
    ui::TCustomEdit* destino = nullptr;
    bool coluna = false;
    // bills go to the bills page's bar code (Bradesco's own layout has none), the rest to the slip entry
    for (PaginaBanco& p : Bancos) {
        // Only bank 237 is also matched by layout, because it is the one with two pages.
        if (p.Banco != banco || (banco == 237 && p.Cnab240 != cnab240)) continue;
        if (tributo && p.CodBarConta) {
            destino = p.CodBarConta;
            coluna = true;
        } else if (p.CodBar) {
            destino = p.CodBar;
        }
    }
    if (!destino) {
        ui::MessageDlg("Atenção!\r\nInforme o Banco da Modalidade para Ler o Codbar!", ui::TMsgDlgType::mtError, ui::mbOK);
        return;
    }
    // a reading into a row's column edits the row, as typing it would
    if (coluna) forms::PoeEmEdicao(d);
    // The reading is only placed in the edit. For the slip entry, the check and the cut still wait
    // for Enter or for the edit to be left.
    destino->SetText(leitura);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::B_LeitorClick(ui::TObject*) {
    // a port that cannot be opened leaves the reader off: its LEDs say so
    try {
        // The port is closed first, so the settings chosen in the dialog apply when it is opened
        // again. It is opened below only if the dialog has not left it connected.
        if (ComPortLeitor->Connected()) ComPortLeitor->Close();
        devices::SetupDialog(*ComPortLeitor);
        if (!ComPortLeitor->Connected()) ComPortLeitor->Open();
    } catch (const devices::EComPort&) {
    }
}

// Looks up a type by description and puts its code in the row. A cancelled search returns an empty
// value and leaves the row untouched.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaTipoCodBarClick(PaginaBanco& p) {
    Foca(*p.TipoCodBar);
    if (!MainTable) return;
    db::TDataSet& d = Linha();
    // Bank 1 sends the user back to the slip's bank without a message. The other pages open the
    // search, which then lists nothing.
    if (p.Banco == 1 && d.FieldByName("CODIGO_BANCO_FORNECEDOR").IsNull()) {
        Foca(*p.BancoBoleto);
        rtl::Abort();
    }
    // the slip bank's types; its code is bound (no bank finds no row)
    TF_PesquisaGlobal& g = *F_PesquisaGlobal;
    // The search form is shared, so its query is closed before the text is replaced.
    g.Query->Close();
    g.Query->SQL().SetText("SELECT /*PRG #6018 */ descricao \"Descrição\", id_tipo_codbar \"Código\"\n"
                           "  FROM Korva_Fin.tipo_codbar\n"
                           " WHERE Codigo_Banco = :codigo_banco\n"
                           "   AND descricao    like :wordsearch ");
    g.Query->ParamByName("codigo_banco").SetValue(d.FieldByName("CODIGO_BANCO_FORNECEDOR").Value());
    // Points at the second column of the query, the code. It must follow if the select list is
    // reordered.
    g.ResultField = 2;
    g.WordSearch = true;
    const Variant v = g.Open();
    if (v.IsNullOrEmpty()) return;
    forms::PoeEmEdicao(d);
    d.FieldByName("ID_TIPO_CODBAR").SetAsFloat(v.AsFloat());
    // Setting the column from code does not run the edit's exit, so it is called here to renew the
    // description and the grid.
    TipoCodBarExit(p);
}
