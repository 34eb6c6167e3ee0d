// The slip pages' entry aids of the modality editor: the free edit where a
// bar code or typeable line is typed, pasted or scanned, its check on exit,
// the cut of the entry into the row by the bar-code type's field layout, and
// the field grid that shows (and lets the user mend) the pieces.
#include <map>
#include <optional>

#include "common/routines/Rotinas.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_Interno.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Keys.h"

using modalidade::Editando;
using modalidade::Foca;
using modalidade::Texto;
using rtl::Variant;

namespace {

// One row describes the entry controls of one slip page. It is found by banco and cnab240
// together, because bank 237 has two pages. A row fills either modalidades or listaModalidades,
// and that choice also decides whether CodBarExit asks for the slip's bank before it looks at the
// entry.
struct EntradaBoleto {
    int banco;
    bool cnab240;
    const char* codBar;
    const char* tipoLayout;
    const char* label;
    const char* campo;   // the grid's value edit
    const char* limpa;   // the clear button of the entry edit
    std::vector<std::string> modalidades;
    // Searched as plain text, so "30" is found inside "30, 31". Null on the pages that compare
    // against modalidades instead.
    const char* listaModalidades;  // the newer pages: a list text the form of launch is looked up in
    // Set for bank 745 alone: blanks around its entry are trimmed before the entry is tested for
    // empty and cut.
    bool apara;
};

const std::vector<EntradaBoleto>& Entradas() {
    static const std::vector<EntradaBoleto> e = {
        {1, false, "edtCodBarBB", "rgTipoLayoutBB", "lblCodBarBB", "dbeCampoBoletoBB", "btnApagaCodBarBB", {"30", "31"}, nullptr, false},
        {33, false, "edtCodBarSantander", "rgTipoLayoutSantander", "lblCodBarSantander", "dbeCampoBoletoSantander",
         "SpeedButton23", {"11", "30", "31"}, nullptr, false},
        {41, false, "edtBanrisulCodBarraTT", "rgpBanrisulTipoLayout", "lblBanrisulCodBarras", "edtBanrisulCampoCodBarraTT",
         "btnBanrisulCodBarraLimpa", {}, "30, 31", false},
        {237, false, "ed_Codigo_Barra", "rg_Linha_Barra", "lb_Linha_Barra", "dbeCampoBoletoBrd", "SpeedButton1", {"31"},
         nullptr, false},
        {237, true, "edtCodBarBradesco", "rgTipoLayoutBradesco", "lblCodBarBradesco", "DBEdit157", "SpeedButton26",
         {"19", "30", "31"}, nullptr, false},
        {341, false, "edtCodBarItau", "rgTipoLayoutItau", "lblCodBarItau", "dbeCampoBoletoItau", "SpeedButton22",
         {"13", "19", "28", "30", "31"}, nullptr, false},
        {356, false, "edtCodBarReal", "rgTipoLayoutReal", "lblCodBarReal", "dbeCampoBoletoReal", "SpeedButton16",
         {"30", "31"}, nullptr, false},
        {399, false, "edtCodBarHSBC", "rgTipoLayoutHSBC", "lblLayoutCodBarHSBC", "dbeCampoBoletoHSBC", "SpeedButton12", {"31"},
         nullptr, false},
        {409, false, "edtCodBarUnb", "rgTipoLayoutUnb", "lblCodBarUnb", "dbeCampoBoletoUnb", "SpeedButton18", {"30", "31"},
         nullptr, false},
        {422, false, "edtSafraCodBarraTT", "rgpSafraTipoLayout", "lblSafraCodBarras", "edtSafraCampoCodBarraTT",
         "btnSafraCodBarraLimpa", {}, "CAB, COB", false},
        {637, false, "edtSofisaCodBarraTT", "rgpSofisaTipoLayout", "lblSofisaCodBarras", "edtSofisaCampoCodBarraTT",
         "btnSofisaCodBarraLimpa", {}, "30, 31", false},
        {745, false, "edtCodBarCtb", "rgTipoLayoutCtb", "lblCodBarCtb", "dbeCampoBoletouCtb", "SpeedButton20", {"081"},
         nullptr, true},
        {756, false, "EdtCodBarraSicoob", "RdGTipoLayoutSicoob", "LblCodBarraSicoob", "DBEdit184", "SpBCodigoBarraSicoob",
         {}, "30, 31", false},
    };
    return e;
}

// Decides how Converte reads a piece. A type in neither this list nor the one in Data stays text.
bool Numerico(const db::TField& f) {
    switch (f.DataType()) {
        case db::ftSmallint:
        case db::ftInteger:
        case db::ftLargeint:
        case db::ftFloat:
        case db::ftCurrency:
            return true;
        default:
            return false;
    }
}

bool Data(const db::TField& f) {
    return f.DataType() == db::ftDate || f.DataType() == db::ftDateTime || f.DataType() == db::ftTime;
}

// A piece as the column takes it; raises rtl::EConvertError when it cannot.
Variant Converte(const db::TField& f, const std::string& texto) {
    if (Numerico(f)) return Variant(rtl::StrToFloat(rtl::Trim(texto)));
    if (Data(f)) return Variant(rtl::StrToDate(texto));
    return Variant(texto);
}

// The row's column a layout names; refused with a message naming it when the row has none.
db::TField& CampoDaModalidade(db::TDataSet& d, const std::string& nome) {
    // FindField gives null for an unknown name. The message is followed by Abort, which raises, so
    // the dereference below is reached with a real column.
    db::TField* f = d.FindField(nome);
    if (!f) {
        ui::MessageDlg("Atenção! O campo " + nome + " da parametrização do código de barras não existe na modalidade!",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    return *f;
}

// A number as the grid and the joins show it: at most two decimals, no grouping.
std::string Numero(double v) { return rtl::FormatFloat("0.##", v); }

}  // namespace

// Builds the grid's in-memory dataset and then the controls of each page in Entradas(). The pages
// must already have their PaginaBoleto, which is the parent of what is created here.
void TF_Titulo_Pagar_Detalhe_Modalidade::CriaEntradasBoleto() {
    Q_Grid = std::make_unique<db::TClientDataSet>("Q_Grid");
    Q_Grid->AddField("DESCRICAO_CAMPO", db::ftString, 60);
    Q_Grid->AddField("VALOR_CAMPO", db::ftString, 60);
    Q_Grid->AddField("NOME_CAMPO", db::ftString, 30);
    DS_Grid = std::make_unique<db::TDataSource>();
    DS_Grid->SetDataSet(Q_Grid.get());
    // one grid row per configured field, no more; leaving a row copies its value into the modality row
    Q_Grid->BeforeInsert = [this](db::TDataSet&) {
        // gradeOcupada_ is up while MontaCamposBoleto appends its rows. At other times Abort
        // cancels the insert, for example when the user moves down past the last row.
        if (!gradeOcupada_) rtl::Abort();
    };
    // Before the scroll the grid still stands on the row being left, so that row's value is the
    // one saved. The flag keeps the loading of the grid from writing half-filled rows into the
    // modality row.
    Q_Grid->BeforeScroll = [this](db::TDataSet&) {
        if (!gradeOcupada_) SetaValorCampoBoleto(false);
    };
    // The same handler runs after the move, so the row arrived at is copied as well.
    Q_Grid->AfterScroll = Q_Grid->BeforeScroll;
    for (const EntradaBoleto& e : Entradas()) {
        PaginaBanco& p = PaginaDoBanco(e.banco, e.cnab240);
        ui::TWinControl* pai = p.PaginaBoleto;
        p.lblCodBar = &ui::CreateControl<ui::TLabel>(*this, e.label, pai);
        p.lblCodBar->SetCaption("Código de Barra");
        p.CodBar = &ui::CreateControl<ui::TEdit>(*this, e.codBar, pai);
        // 47 is the length of a typeable line, the longer of the two forms. The limit of 44 for a
        // bar code is checked in CodBarExit.
        p.CodBar->SetMaxLength(47);
        p.TipoLayout = &ui::CreateControl<ui::TRadioGroup>(*this, e.tipoLayout, pai);
        p.TipoLayout->SetCaption(" Tipo Lay-Out ");
        // The order of these two items matters: the index (0 bar code, 1 typeable line) is bound
        // as :Tipo when the layout is read, and CodBarExit picks its check by it.
        p.TipoLayout->Items().Add("Código de Barra");
        p.TipoLayout->Items().Add("Linha Digitável");
        p.TipoLayout->SetItemIndex(0);
        p.CampoBoleto = &ui::CreateControl<ui::TDBEdit>(*this, e.campo, pai);
        p.CampoBoleto->SetDataField("VALOR_CAMPO");
        p.ModalidadesBoleto = e.modalidades;
        p.ListaModalidadesBoleto = e.listaModalidades ? e.listaModalidades : "";
        p.AparaCodBar = e.apara;
        auto& limpa = ui::CreateControl<ui::TSpeedButton>(*this, e.limpa, pai);
        // The handlers keep the page's address, so the elements of Bancos must not move once this
        // has run.
        PaginaBanco* pp = &p;
        p.CodBar->OnExit = [this, pp](ui::TObject*) { CodBarExit(*pp); };
        p.CodBar->OnKeyDown = [this, pp](ui::TObject*, ui::Word& Key, ui::TShiftState) { CodBarKeyDown(*pp, Key); };
        p.TipoLayout->OnClick = [this, pp](ui::TObject*) { TipoLayoutClick(*pp); };
        p.CampoBoleto->OnExit = [this](ui::TObject*) { SetaValorCampoBoleto(false); };
        // Empties the edit only. Pieces already cut into the row stay there.
        limpa.OnClick = [pp](ui::TObject*) {
            pp->CodBar->Clear();
            Foca(*pp->CodBar);
        };
    }
}

// Finds the page by the row's paying bank, not by the page on screen. Bank 237 is told apart by
// leiaute_pagfor: "CNAB 240" picks its Cnab240 page and another value picks the other one. The
// result is null without an open table or when the bank's page has no entry edit, so callers must
// test it.
TF_Titulo_Pagar_Detalhe_Modalidade::PaginaBanco* TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBar() {
    if (!MainTable || !MainTable->Active()) return nullptr;
    const int banco = modalidade::Banco(Linha());
    for (PaginaBanco& p : Bancos)
        if (p.Banco == banco && p.CodBar && (banco != 237 || p.Cnab240 == (leiaute_pagfor == "CNAB 240"))) return &p;
    return nullptr;
}

// Rebuilds the 44 digits of the bar code from the 47 of the typeable line: 3 + 1 + 1 + 14 + 5 + 10
// + 10 = 44. Positions 10, 21 and 32 are left out, being the check digits of the line's first
// three groups, and the general check digit moves from position 33 to the fifth place.
std::string TF_Titulo_Pagar_Detalhe_Modalidade::LinhaDigitavelParaCodBarra(const std::string& Linha) {
    auto parte = [&Linha](size_t posicao, size_t tamanho) {
        // Positions count from 1. A start past the end gives an empty piece where substr would
        // throw, so a short line yields a short bar code instead of an exception.
        return posicao - 1 < Linha.size() ? Linha.substr(posicao - 1, tamanho) : std::string();
    };
    return parte(1, 3) + parte(4, 1) + parte(33, 1) + parte(34, 14) + parte(5, 5) + parte(11, 10) + parte(22, 10);
}

// A change of layout type changes which fields apply, so the label and the grid are renewed. The
// text already in the edit is not cut again here.
void TF_Titulo_Pagar_Detalhe_Modalidade::TipoLayoutClick(PaginaBanco& p) {
    const int i = p.TipoLayout->ItemIndex();
    if (i >= 0 && i < p.TipoLayout->Items().Count()) p.lblCodBar->SetCaption(p.TipoLayout->Items()[i]);
    // Bradesco's own layout rebuilds through the slip bank's exit when a bank is there.
    if (p.Banco == 237 && !p.Cnab240 && MainTable && !Texto(Linha(), "CODIGO_BANCO_FORNECEDOR").empty())
        BancoBoletoExit(p);
    else
        MontaCamposBoleto();
}

// The printed form of a typeable line or bar code ("34191.79001 01043...")
// is its digits: dots and blanks between the groups go. Anything else is
// kept, for the check to refuse.
namespace {
// "34191.79001 01043" becomes "341917900101043". An entry made up of dots and blanks alone is left
// as typed, and the edit is written only when something changed.
void TiraSeparadoresCodBar(ui::TEdit& codBar) {
    std::string limpo;
    for (char c : codBar.Text())
        if (c != '.' && c != ' ') limpo += c;
    if (limpo != codBar.Text() && !limpo.empty()) codBar.SetText(limpo);
}
}  // namespace

// Runs in a fixed order: separators out, slip bank present, digits and check digits right, and
// then the cut. A refusal raises through Abort, so an entry that fails its check does not reach
// the row from here.
void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarExit(PaginaBanco& p) {
    if (!MainTable) return;
    TiraSeparadoresCodBar(*p.CodBar);
    const std::string entrada = p.CodBar->Text();
    const bool vazia = rtl::Trim(entrada).empty();
    // Asked only on the pages with a list text. An empty entry passes, so the user can leave the
    // edit without having chosen a bank.
    if (!p.ListaModalidadesBoleto.empty() && rtl::Trim(p.BancoBoleto->Text()).empty() && !vazia) {
        ui::MessageBox("Informe o banco do fornecedor/pagamento para continuar!", ".:: Advertência ::.",
                       ui::MB_OK | ui::MB_ICONWARNING);
        Foca(*p.BancoBoleto);
        rtl::Abort();
    }
    const std::string modalidade = Texto(Linha(), "MODALIDADE_PAGAMENTO");
    bool boleto = false;
    // The empty code is tested first because find would report an empty string as present in any
    // text.
    if (!p.ListaModalidadesBoleto.empty())
        boleto = !modalidade.empty() && p.ListaModalidadesBoleto.find(modalidade) != std::string::npos;
    else
        for (const std::string& m : p.ModalidadesBoleto) boleto = boleto || m == modalidade;
    // A group with no choice (-1) counts as a typeable line here.
    const bool linha = p.TipoLayout->ItemIndex() != 0;
    if (boleto && !entrada.empty()) {
        // Does not return: Abort raises after the focus is set. Each test below can therefore rely
        // on the ones before it.
        auto recusa = [&p](const std::string& texto) {
            ui::MessageDlg(texto, ui::TMsgDlgType::mtError, ui::mbOK);
            Foca(*p.CodBar);
            rtl::Abort();
        };
        if (SomenteNumeros(entrada) != entrada)
            recusa(linha ? "Atenção! A Linha Digitável deve conter somente números!"
                         : "Atenção! O Código de Barra deve conter somente números!");
        if (linha) {
            // Stops only an entry that is too long. A shorter one goes on to ValidaLinhaDigitavel,
            // and CortaCodBar later compares its length with the layout.
            if (entrada.size() > 47) recusa("Atenção! Quantidade de dígitos da Linha Digitável Incorreta!");
            if (!ValidaLinhaDigitavel(entrada))
                recusa("Atenção! Linha Digitável Incorreta!\r\nDac´s da Linha Digitável não conferem!");
        } else {
            if (entrada.size() > 44) recusa("Atenção! Quantidade de dígitos do Código de Barra Incorreta!");
            if (!ValidaCodigoBarras(entrada))
                recusa("Atenção! Código de Barra Incorreto!\r\nDígito verificador do Código de Barras não confere!");
        }
        // Bank 33 also keeps the whole bar code in the row, converted first when a typeable line
        // was entered. This needs a row in edit or insert state, so a row merely being browsed is
        // left alone.
        if (p.Banco == 33 && Editando(Linha()))
            Linha().FieldByName("CODIGO_BARRA_BOLETO").SetAsString(linha ? LinhaDigitavelParaCodBarra(entrada) : entrada);
    }
    if (linha) {
        // Leaving the edit with a typeable line acts as if Enter had been pressed, while a bar
        // code is cut when Enter arrives. The handler takes the key by reference, hence the local
        // variable.
        ui::Word enter = ui::VK_RETURN;
        CodBarKeyDown(p, enter);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CodBarKeyDown(PaginaBanco& p, ui::Word& Key) {
    if (Key != ui::VK_RETURN) return;
    const std::string entrada = p.AparaCodBar ? rtl::Trim(p.CodBar->Text()) : p.CodBar->Text();
    // A lone "!" counts as no entry, as it does in SetarCodBarraBoleto.
    if (!entrada.empty() && entrada != "!") SetarCodBarraBoleto();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetarCodBarraBoleto() {
    PaginaBanco* p = PaginaCodBar();
    if (!p) return;
    // Enter can come before the edit has been left, so the separators may still be there and are
    // removed here too.
    TiraSeparadoresCodBar(*p->CodBar);
    std::string entrada = p->CodBar->Text();
    if (p->AparaCodBar) entrada = rtl::Trim(entrada);
    if (entrada.empty() || entrada == "!") return;
    // the grid shows the row afterwards, also after a refusal
    try {
        CortaCodBar(*p, entrada);
    } catch (...) {
        // The exception goes on after the grid is rebuilt, so the caller still stops.
        MontaCamposBoleto();
        throw;
    }
    MontaCamposBoleto();
}

// Cuts the entry by the layout rows of the row's bar-code type and the chosen entry form. Without
// a type or without layout rows it returns and changes nothing. Several layout rows may name the
// same column, and their pieces are then joined in the sequence of Ordem.
void TF_Titulo_Pagar_Detalhe_Modalidade::CortaCodBar(PaginaBanco& pagina, const std::string& entrada) {
    PaginaBanco* p = &pagina;
    db::TDataSet& d = Linha();
    if (d.FieldByName("ID_TIPO_CODBAR").IsNull()) return;
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // The analytic MAX repeats on each row the last position the layout reaches, so the length can
    // be tested before the first piece is cut. Fields at 1 for 3 and at 34 for 14 give 47, and an
    // entry of 44 digits is refused.
    q.SQL().SetText("Select /*PRG #6018 */ C.* , MAX(C.posicao + C.tamanho - 1) over() posicao_maxima\n"
                    "  From korva_fin.V_Config_Boleto C\n Where C.Id_Tipo_CodBar = :Id_Tipo_CodBar\n"
                    "   and Tipo             = :Tipo\n Order By Ordem");
    q.ParamByName("Id_Tipo_CodBar").SetAsFloat(d.FieldByName("ID_TIPO_CODBAR").AsFloat());
    q.ParamByName("Tipo").SetValue(Variant(p->TipoLayout->ItemIndex()));
    q.Open();
    if (q.IsEmpty()) return;
    const int maxima = q.FieldByName("posicao_maxima").AsInteger();
    if (static_cast<int>(entrada.size()) < maxima) {
        ui::MessageDlg("Atenção! Quantidade de dígitos do Código de Barra é insuficiente para a parametrização desse "
                       "banco!\r\nExistem campos parametrizados que vão até a posição " + std::to_string(maxima) +
                           " e o código de barras informado possui apenas " + std::to_string(entrada.size()) +
                           " posições.",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    // The pieces go into scratch values first: the row changes only when every
    // column is known and every piece converts.
    std::vector<std::string> ordem;
    // An optional without a value means the column has not been met yet. That differs from a
    // column whose first piece converted to an empty value.
    std::map<std::string, std::optional<Variant>> valores;
    for (q.First(); !q.Eof(); q.Next()) {
        // Upper case makes two spellings of one column share a single entry in the map.
        const std::string nome = rtl::UpperCase(rtl::Trim(Texto(q, "NOME_CAMPO")));
        db::TField* f = &CampoDaModalidade(d, nome);
        const int posicao = q.FieldByName("POSICAO").AsInteger();
        const int tamanho = q.FieldByName("TAMANHO").AsInteger();
        // A position below 1 or past the end, or a length of zero or less, gives an empty piece.
        const std::string parte = posicao >= 1 && static_cast<size_t>(posicao) <= entrada.size() && tamanho > 0
                                      ? entrada.substr(posicao - 1, tamanho) : std::string();
        auto& valor = valores[nome];
        if (!valor) {
            ordem.push_back(nome);
            // The amount comes in cents: "0000012345" is stored as 123.45.
            if (nome == "VALOR_DOCUMENTO")
                valor = Variant(rtl::StrToFloat(parte) / 100.0);
            else
                valor = Converte(*f, parte);
        } else if (valor->IsNullOrEmpty()) {
            // An empty earlier piece is replaced, not joined.
            valor = Converte(*f, parte);
        } else if (f->DataType() == db::ftFloat || f->DataType() == db::ftCurrency) {
            // Numeric pieces are joined as digits, not added: 12 followed by "05" gives 1205.
            valor = Variant(rtl::StrToFloat(Numero(valor->AsFloat()) + parte));
        } else {
            valor = Converte(*f, valor->AsString() + parte);
        }
    }
    q.Close();
    // The row goes into edit state only now, so a missing column or a bad piece above leaves it as
    // it was.
    if (!Editando(d)) d.Edit();
    for (const std::string& nome : ordem) d.FieldByName(nome).Clear();
    for (const std::string& nome : ordem) d.FieldByName(nome).SetValue(*valores[nome]);
}

// Reads the field list of the row's type and entry form and fills the grid from the row's present
// values. PaginaCodBar also covers the case of no table, because a null page ends the method
// before Linha is used.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaCamposBoleto() {
    if (!Q_Grid) return;
    PaginaBanco* p = PaginaCodBar();
    // a grid left from another bank or type would be copied into this row on saving
    if (!p || Linha().FieldByName("ID_TIPO_CODBAR").IsNull()) {
        Q_Grid->Close();
        return;
    }
    db::TDataSet& d = Linha();
    db::TQuery q;
    q.SetDatabaseName("Data_Base");
    // A column split over several layout rows with one description shows once, at its lowest
    // ORDEM. Two descriptions for the same column give two grid rows.
    q.SQL().SetText("Select /*PRG #6018 */ Distinct C.DESCRICAO, C.NOME_CAMPO, MIN(C.ORDEM) ORDEM\n"
                    "  From korva_fin.V_Config_Boleto C\n Where NVL(C.Id_Tipo_CodBar,0) = :Id_Tipo_CodBar\n"
                    "   and C.Tipo                  = :Tipo\n Group By C.DESCRICAO, C.NOME_CAMPO\n Order By 3");
    q.ParamByName("Id_Tipo_CodBar").SetAsFloat(d.FieldByName("ID_TIPO_CODBAR").AsFloat());
    q.ParamByName("Tipo").SetValue(Variant(p->TipoLayout->ItemIndex()));
    q.Open();
    // Closed before the test for rows, so a type without a layout leaves no old grid behind.
    Q_Grid->Close();
    if (q.IsEmpty()) return;
    // The assignment in the initializer raises the flag and binds the reference to it in one step,
    // and the destructor lowers it on an exception too. It sets false instead of the former value,
    // so these guards must not be nested.
    struct Ocupada {
        bool& flag;
        ~Ocupada() { flag = false; }
    } ocupada{gradeOcupada_ = true};
    Q_Grid->CreateDataSet();
    Q_Grid->EmptyDataSet();
    for (q.First(); !q.Eof(); q.Next()) {
        const std::string nome = rtl::Trim(Texto(q, "NOME_CAMPO"));
        // A blank stands for a null or empty column. SetaValorCampoBoleto trims it and clears the
        // column again.
        std::string valor = " ";
        // A column the row lacks shows as blank here and is refused when the value is copied back.
        if (const db::TField* f = d.FindField(nome); f && !f->IsNull()) {
            valor = f->DataType() == db::ftFloat || f->DataType() == db::ftCurrency ? Numero(f->AsFloat()) : f->AsString();
            if (valor.empty()) valor = " ";
        }
        Q_Grid->Append();
        Q_Grid->FieldByName("DESCRICAO_CAMPO").SetAsString(Texto(q, "DESCRICAO"));
        Q_Grid->FieldByName("VALOR_CAMPO").SetAsString(valor);
        Q_Grid->FieldByName("NOME_CAMPO").SetAsString(nome);
        Q_Grid->Post();
    }
    // The flag is still up, so this move copies nothing into the row.
    Q_Grid->First();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::SetaValorCampoBoleto(bool todosCampos) {
    if (!MainTable || !Q_Grid || !Q_Grid->Active() || Q_Grid->IsEmpty() || !Editando(Linha())) return;
    db::TDataSet& d = Linha();
    auto copia = [&] {
        const std::string nome = Texto(*Q_Grid, "NOME_CAMPO");
        if (nome.empty()) return;
        db::TField* f = &CampoDaModalidade(d, nome);
        const std::string valor = rtl::Trim(Texto(*Q_Grid, "VALOR_CAMPO"));
        if (valor.empty())
            f->Clear();
        else
            f->SetValue(Converte(*f, valor));
    };
    if (!todosCampos) {
        copia();
        return;
    }
    // Without the flag each step of the walk would fire the scroll handlers and copy the rows
    // again.
    struct Ocupada {
        bool& flag;
        ~Ocupada() { flag = false; }
    } ocupada{gradeOcupada_ = true};
    for (Q_Grid->First(); !Q_Grid->Eof(); Q_Grid->Next()) copia();
}
