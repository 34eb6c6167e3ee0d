#include "salesplug/C_PesquisaGlobalXE.h"

#include "platform/rtl/Strings.h"
#include "platform/ui/Keys.h"

TF_PesquisaGlobalXE* F_PesquisaGlobalXE = nullptr;

namespace {

int UltimaLinhaCom(const db::TSQLStrings& sql, const std::string& marcador) {
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].find(marcador) != std::string::npos) return i;
    return -1;
}

}  // namespace

TF_PesquisaGlobalXE::TF_PesquisaGlobalXE() {
    query = std::make_unique<db::TFDQuery>("query");
    dspMain = std::make_unique<db::TDataSetProvider>(query.get());
    cdsMain = std::make_unique<db::TClientDataSet>("cdsMain");
    cdsMain->SetProvider(dspMain.get());
    DataSource1 = std::make_unique<db::TDataSource>(cdsMain.get());
    cdsMain->AfterOpen = [this](db::TDataSet&) {
        DBGrid1->ClearColumns();
        for (int i = 0; i < cdsMain->FieldCount(); ++i) {
            const std::string nome = cdsMain->Fields()[i].FieldName();
            DBGrid1->AddColumn(nome).Visible = rtl::UpperCase(nome) != "ROWID";
        }
    };
}

TF_PesquisaGlobalXE::~TF_PesquisaGlobalXE() {
    if (F_PesquisaGlobalXE == this) F_PesquisaGlobalXE = nullptr;
}

void TF_PesquisaGlobalXE::AfterConstruction() {
    Panel_Pesquisa = &ui::CreateControl<ui::TPanel>(*this, "Panel_Pesquisa", this);
    ComboBox1 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox1", Panel_Pesquisa);
    ComboBox2 = &ui::CreateControl<ui::TComboBox>(*this, "ComboBox2", Panel_Pesquisa);
    Word_Search = &ui::CreateControl<ui::TEdit>(*this, "Word_Search", Panel_Pesquisa);
    RB_Maiusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Maiusculas", Panel_Pesquisa);
    RB_Minusculas = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Minusculas", Panel_Pesquisa);
    RB_Identico = &ui::CreateControl<ui::TRadioButton>(*this, "RB_Identico", Panel_Pesquisa);
    DBGrid1 = &ui::CreateControl<ui::TDBGrid>(*this, "DBGrid1", this);
    B_OK = &ui::CreateControl<ui::TSpeedButton>(*this, "B_OK", this);
    B_Cancela = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Cancela", this);
    B_Localiza = &ui::CreateControl<ui::TSpeedButton>(*this, "B_Localiza", this);
    PopupMenu1 = &ui::Create<ui::TPopupMenu>(*this, "PopupMenu1");
    Pesquisar1 = &PopupMenu1->AddItem(*this, "Pesquisar1", "&Localizar", ui::TextToShortCut("F3"));
    SetPopupMenu(PopupMenu1);

    ComboBox1->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox2->Style = ui::TComboBoxStyle::csDropDownList;
    ComboBox2->Items().SetText("Iniciado\nFinalizado\nContendo\n=\n<\n<=\n>\n>=\n<>");
    RB_Maiusculas->SetCaption("&Maiúsculas");
    RB_Minusculas->SetCaption("Mi&núsculas");
    RB_Identico->SetCaption("&Idêntico");
    RB_Maiusculas->SetChecked(true);
    DBGrid1->SetDataSource(DataSource1.get());
    DBGrid1->SetReadOnly(true);
    B_OK->SetCaption("&OK");
    B_Cancela->SetCaption("&Cancela");
    B_Localiza->SetCaption("&Localizar");
    B_Localiza->SetHint("Localiza um registro");
    B_Localiza->SetEnabled(false);

    B_OK->OnClick = [this](ui::TObject*) { SetModalResult(ui::mrOk); };
    B_Cancela->OnClick = [this](ui::TObject*) { SetModalResult(ui::mrCancel); };
    DBGrid1->OnDblClick = [this](ui::TObject*) { B_OK->Click(); };
    B_Localiza->OnClick = [this](ui::TObject* s) { B_LocalizaClick(s); };
    Pesquisar1->OnClick = [this](ui::TObject*) { B_Localiza->Click(); };
    Word_Search->OnChange = [this](ui::TObject*) { B_Localiza->SetEnabled(!Word_Search->Text().empty()); };
    Word_Search->OnKeyPress = [this](ui::TObject*, char32_t& key) {
        if (key == U'\r') B_Localiza->Click();
    };
    OnShow = [this](ui::TObject*) {
        if (searchFlag_ && Word_Search->CanFocus()) {
            Word_Search->SetFocus();
            Word_Search->SelectAll();
        } else if (DBGrid1->CanFocus()) {
            DBGrid1->SetFocus();
        }
    };
    ui::TForm::AfterConstruction();
}

void TF_PesquisaGlobalXE::Reabre() {
    cdsMain->Close();
    cdsMain->Open();
}

rtl::Variant TF_PesquisaGlobalXE::Open(const std::string& SQL, int ResultField_, int DefaultField,
                                       int DefaultOperator, pgStyle Style, const std::string& OrderField) {
    ResultField = ResultField_;
    cdsMain->Close();
    rtl::TStringList texto;
    texto.Add("SELECT * FROM (");
    texto.Add(SQL);
    texto.Add(")");
    texto.Add("/* Clausula WHERE */");
    texto.Add("/* Clausula ORDER BY */");
    if (!rtl::Trim(OrderField).empty()) texto.Add("ORDER BY \"" + rtl::Trim(OrderField) + "\"");
    query->SQL().Assign(texto);
    cdsMain->Open();

    const bool busca = Style == pgStyle::pgWordSearch;
    Panel_Pesquisa->SetVisible(busca);
    B_Localiza->SetVisible(busca);
    Pesquisar1->SetEnabled(busca);
    searchFlag_ = busca;
    if (busca) {
        ComboBox1->Items().Clear();
        for (int i = 0; i < cdsMain->FieldCount(); ++i) ComboBox1->Items().Add(cdsMain->Fields()[i].FieldName());
        ComboBox1->SetItemIndex(DefaultField - 1);
        const std::string escolhido = ComboBox1->Text();
        for (int i = ComboBox1->Items().Count() - 1; i >= 0; --i)
            if (rtl::UpperCase(ComboBox1->Items()[i]) == "ROWID") ComboBox1->Items().Delete(i);
        ComboBox1->SetItemIndex(ComboBox1->Items().IndexOf(escolhido));
        ComboBox2->SetItemIndex(DefaultOperator - 1);
    }

    struct Fecha {
        db::TClientDataSet& cds;
        ~Fecha() { cds.Close(); }
    } fecha{*cdsMain};
    Word_Search->SetText("");
    if (ShowModal() != ui::mrOk || cdsMain->IsEmpty() || ResultField < 1 || ResultField > cdsMain->FieldCount())
        return rtl::Variant::Null();
    return cdsMain->Fields()[ResultField - 1].Value();
}

void TF_PesquisaGlobalXE::B_LocalizaClick(ui::TObject*) {
    ui::TCursorScope ampulheta(ui::TCursor::crHourGlass);
    const std::string coluna = ComboBox1->Text();
    if (coluna.empty()) return;
    const int w = UltimaLinhaCom(query->SQL(), "/* Clausula WHERE */");
    const int o = UltimaLinhaCom(query->SQL(), "/* Clausula ORDER BY */");
    if (w < 0 || o < 0) return;
    query->SQL().BeginUpdate();
    for (int i = w; i < o; ++i) query->SQL().Delete(w);

    const std::string texto = rtl::Trim(Word_Search->Text());
    std::string expressao = "\"" + coluna + "\"";
    std::string valor = texto;
    if (RB_Maiusculas->Checked()) {
        expressao = "Upper(" + expressao + ")";
        valor = rtl::UpperCase(texto);
    } else if (RB_Minusculas->Checked()) {
        expressao = "Lower(" + expressao + ")";
        valor = rtl::LowerCase(texto);
    }
    const std::string operador = ComboBox2->Text();
    std::string predicado = operador + " :PESQUISA";
    if (operador == "Contendo") {
        predicado = "LIKE :PESQUISA";
        valor = "%" + valor + "%";
    } else if (operador == "Iniciado") {
        predicado = "LIKE :PESQUISA";
        valor += "%";
    } else if (operador == "Finalizado") {
        predicado = "LIKE :PESQUISA";
        valor = "%" + valor;
    }
    query->SQL().Insert(w, "/* Clausula WHERE */");
    query->SQL().Insert(w + 1, "WHERE " + expressao + " " + predicado);
    query->SQL().EndUpdate();
    query->ParamByName("PESQUISA").SetAsString(valor);
    Reabre();
    if (cdsMain->RecordCount() == 1) {
        B_OK->Click();
    } else if (cdsMain->RecordCount() > 1) {
        cdsMain->First();
    }
}

void TF_PesquisaGlobalXE::CliqueTitulo(const std::string& FieldName) {
    const int k = UltimaLinhaCom(query->SQL(), "/* Clausula ORDER BY */");
    query->SQL().BeginUpdate();
    if (k >= 0)
        while (query->SQL().Count() > k) query->SQL().Delete(k);
    query->SQL().Add("/* Clausula ORDER BY */");
    query->SQL().Add("ORDER BY \"" + FieldName + "\"");
    query->SQL().EndUpdate();
    Reabre();
}
