/*
 * Generates further instalments of a payable title from a modal form that the title's editor
 * opens. The editor first saves its title, fills the form and shows it; the form then copies the
 * stored row once per instalment, with a new key, number and due date, and shares the cost rows
 * out to match the value. Each instalment is committed in a transaction of its own. The form
 * reaches the title through its Editor pointer, and hands back the key of its last instalment in
 * v_new_sequencial, where zero tells the editor to reopen on the title itself.
 */
#include "payables/U_GerarParcelasContasPagar.h"

#include <set>
#include <vector>

#include "common/forms/C_PesquisaGlobal2.h"
#include "common/forms/FormHelpers.h"
#include "common/routines/U_RotinasGlobais.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/U_Titulo_Pagar_Detalhe_Apoio.h"
#include "payables/U_Titulo_Pagar_Detalhe_Distribuicao.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"

namespace {

using rtl::Variant;

// Columns an instalment copies from its title.
const char* const ColunasCopiadas[] = {
    "CODIGO_EMPENHO", "CODIGO_FORNECEDOR", "MULTA", "MORA_DIARIA", "DESCONTO", "TIPO_DESCONTO", "DATA_DESCONTO",
    "SEQUENCIAL_ESPECIE_TITULO", "ABATIMENTO", "DESPESAS", "CODIGO_EMPRESA", "CODIGO_INDICE", "NUMERO_TITULO_BANCO",
    "CODIGO_OBJETO_CUSTO", "CODIGO_BANCO", "DESCONTO_DIARIO", "SEQUENCIAL_NOTA_ENTRADA", "JUROS_MULTA", "JUROS_MORA",
    "ID_CONTRATO", "VALOR_JUROS", "OBSERVACAO", "MODALIDADE_PAGAMENTO", "CAMPO_LIVRE", "CODIGO_AGENCIA_FORNECEDOR",
    "DIGITO_AGENCIA_FORNECEDOR", "CODIGO_BANCO_FORNECEDOR", "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR",
    "TIPO_DOCUMENTO", "FINALIDADE_DOC", "TIPO_CONTA", "INSTRUCAO", "CARTEIRA", "FATOR_VENCIMENTO",
    "DIGITO_CODIGO_BARRA", "NOSSO_NUMERO"};

// Returns the query unopened, so the caller can bind its parameters before Open or ExecSQL.
std::unique_ptr<db::TQuery> Nova(const std::string& sql) {
    auto q = std::make_unique<db::TQuery>();
    q->SetDatabaseName("Data_Base");
    q->SQL().SetText(sql);
    return q;
}

// A null or empty value has no type of its own to send, so the parameter is typed as a number and
// cleared. That suits the keys and codes passed here; a text column that may be null needs its own
// handling, as ORIGEM gets in CopiaCustoParcela.
void Poe(db::TQuery& q, const std::string& nome, const Variant& v) {
    db::TParam& p = q.ParamByName(nome);
    if (v.IsNullOrEmpty()) {
        p.SetDataType(db::ftFloat);
        p.Clear();
    } else {
        p.SetValue(v);
    }
}

void PoeData(db::TQuery& q, const std::string& nome, rtl::TDateTime d) {
    q.ParamByName(nome).SetDataType(db::ftDate);
    q.ParamByName(nome).SetAsDate(d);
}

// Does nothing for a null control, a form that is not on screen or a control that cannot take the
// focus, so callers need not check.
void Foca(ui::TWinControl* c) {
    ui::TCustomForm* f = c ? c->ParentForm() : nullptr;
    if (f && f->Visible() && c->CanFocus()) c->SetFocus();
}

// Accepts blanks around the number. On failure n keeps its former value and no exception is
// raised, which lets callers choose their own fallback.
bool Inteiro(const std::string& s, long long& n) {
    int64_t v = 0;
    if (!rtl::TryStrToInt(rtl::Trim(s), v)) return false;
    n = v;
    return true;
}

// The whole number of an edit; the conversion error otherwise.
long long Numero(const ui::TEdit& e) {
    long long n = 0;
    if (!Inteiro(e.Text(), n)) throw rtl::EConvertError("'" + e.Text() + "' não é um valor inteiro válido");
    return n;
}

}  // namespace

// Splits a title number at its first two separators, with / and - counting alike. "4501/1" gives
// prefixo 4501 and parcela 1; "4501-2/B" gives 4501, 2 and sufixo B. Whatever follows the second
// separator stays together in sufixo, with its slashes turned into hyphens.
NumeroParcela DivideNumeroTitulo(const std::string& NumeroTitulo) {
    std::string s = NumeroTitulo;
    for (char& c : s)
        if (c == '/') c = '-';
    NumeroParcela r;
    const size_t a = s.find('-');
    if (a == std::string::npos) {
        r.parcela = s;
    } else {
        r.prefixo = s.substr(0, a);
        const size_t b = s.find('-', a + 1);
        // The part between the separators: in "4501-2-B" a is 4 and b is 6, so one character is
        // taken from position 5.
        r.parcela = b == std::string::npos ? s.substr(a + 1) : s.substr(a + 1, b - a - 1);
        if (b != std::string::npos) r.sufixo = s.substr(b + 1);
    }
    // "4501-" has nothing after its separator and counts as instalment 1, so the first one
    // generated is 2.
    if (r.parcela.empty()) r.parcela = "1";
    return r;
}

// The title itself holds the number in parcela, so generation starts one above it: "1" gives 2. A
// part that is not a whole number, such as "A", starts the count at 1.
long long NumeroParcela::Primeira() const {
    long long n = 0;
    return Inteiro(parcela, n) ? n + 1 : 1;
}

// Rebuilds the number with - before the instalment and / before the suffix, whichever separators
// the title used: 4501, 3 and B give "4501-3/B".
std::string NumeroParcela::Numero(long long n) const {
    return prefixo + "-" + std::to_string(n) + (sufixo.empty() ? std::string() : "/" + sufixo);
}

// Builds the controls in code, then wires their events. The names given here are the ones the
// controls are known by on the form.
TF_GerarParcelasContasPagar::TF_GerarParcelasContasPagar() {
    SetName("F_GerarParcelasContasPagar");
    SetCaption("Gerar Parcelas Contas Pagar");
    // Returns the label so that those changed later can be kept in a member; the fixed ones ignore
    // the result.
    auto rotulo = [&](ui::TWinControl* pai, const std::string& nome, const std::string& caption) {
        ui::TLabel& l = ui::CreateControl<ui::TLabel>(*this, nome, pai);
        l.SetCaption(caption);
        return &l;
    };
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "Grava e fecha a tela");
    B_OK->OnClick = [this](ui::TObject* s) { B_OKClick(s); };
    rotulo(this, "L_Parcelas", "Parcelas");
    Edit1 = &ui::CreateControl<ui::TEdit>(*this, "Edit1", this);
    RaruzoRadioGroup1 = &ui::CreateControl<ui::TRadioGroup>(*this, "RaruzoRadioGroup1", this);
    RaruzoRadioGroup1->SetCaption("Prazo");
    // The order matters: RaruzoRadioGroup1Click and B_OKClick read the index, 0 for a fixed date,
    // 1 for monthly steps and 2 for steps in days. The quotes keep each two-word caption as one
    // item.
    RaruzoRadioGroup1->Items().SetCommaText("\"Data Fixa\",\"Dia Fixo\",\"Projeção Dias\"");
    cxDateEdit1 = &ui::CreateControl<ui::TcxDateEdit>(*this, "cxDateEdit1", this);
    Edit2 = &ui::CreateControl<ui::TEdit>(*this, "Edit2", this);
    Edit2->SetText("30");
    edtDiaFixo = &ui::CreateControl<ui::TEdit>(*this, "edtDiaFixo", this);
    cxRadioGroup1 = &ui::CreateControl<ui::TRadioGroup>(*this, "cxRadioGroup1", this);
    cxRadioGroup1->SetCaption("Origem");
    // Index 1 is the forecast choice that cxRadioGroup1Click and B_OKClick test for.
    cxRadioGroup1->Items().SetCommaText("\"Manter  Origem\",\"Previsão\"");
    Panel2 = &ui::CreateControl<ui::TPanel>(*this, "Panel2", this);
    rotulo(Panel2, "L_Local", "Local");
    EditEmpresaLocal = &ui::CreateControl<ui::TEdit>(*this, "EditEmpresaLocal", Panel2);
    B_Local = &ui::CreateControl<ui::TButton>(*this, "B_Local", Panel2);
    B_Local->SetCaption("...");
    L_EmpresaLocal = rotulo(Panel2, "L_EmpresaLocal", "");
    rotulo(Panel2, "L_Emissao", "Emissão");
    cxDateEdit2 = &ui::CreateControl<ui::TcxDateEdit>(*this, "cxDateEdit2", Panel2);
    Label4 = rotulo(this, "Label4", "Valor Parcela");
    Label7 = rotulo(this, "Label7", "");
    Label7->Font().Color = ui::clNavy;
    Label7->Font().Style = ui::fsBold;

    Edit1->OnExit = [this](ui::TObject* s) { Edit1Exit(s); };
    RaruzoRadioGroup1->OnClick = [this](ui::TObject* s) { RaruzoRadioGroup1Click(s); };
    cxRadioGroup1->OnClick = [this](ui::TObject* s) { cxRadioGroup1Click(s); };
    B_Local->OnClick = [this](ui::TObject* s) { B_LocalClick(s); };
    EditEmpresaLocal->OnExit = [this](ui::TObject* s) { EditEmpresaLocalExit(s); };
    // F3 in the company field does the same as a click on the search button beside it.
    EditEmpresaLocal->OnKeyDown = [this](ui::TObject*, ui::Word& Key, ui::TShiftState) {
        if (Key == ui::VK_F3) B_Local->Click();
    };
}

void TF_GerarParcelasContasPagar::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    // Rewrites the count as a plain number. Numero throws on blank or non-numeric text, so Edit1
    // must hold a whole number before the form is shown; b_parcelaClick puts 1 there.
    Edit1->SetText(rtl::FormatFloat("####", static_cast<double>(Numero(*Edit1))));
    // Cleared at each showing, or the editor would take the key left by an earlier run for an
    // instalment of this one.
    v_new_sequencial = 0;
    cxRadioGroup1->SetItemIndex(0);
    Panel2->SetVisible(false);
}

// Shows the one input that belongs to the chosen mode. Choosing the fixed date also puts the
// title's due date back in cxDateEdit1; in the other modes that field is hidden but still holds
// the date B_OKClick starts from.
void TF_GerarParcelasContasPagar::RaruzoRadioGroup1Click(ui::TObject*) {
    const int modo = RaruzoRadioGroup1->ItemIndex();
    cxDateEdit1->SetVisible(modo == 0);
    edtDiaFixo->SetVisible(modo == 1);
    Edit2->SetVisible(modo == 2);
    if (modo == 0 && Editor && Editor->MainTable && !Editor->MainTable->FieldByName("DATA_VENCIMENTO").IsNull())
        cxDateEdit1->SetDate(Editor->MainTable->FieldByName("DATA_VENCIMENTO").AsDateTime());
}

void TF_GerarParcelasContasPagar::cxRadioGroup1Click(ui::TObject*) {
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    // Worked out before SetVisible changes the panel's state. The fields are filled from the title
    // just when the panel goes from hidden to shown, so another click on the forecast option keeps
    // what the user has typed.
    const bool aparece = previsao && !Panel2->Visible();
    Panel2->SetVisible(previsao);
    if (!aparece || !Editor || !Editor->MainTable) return;
    db::TDataSet& t = *Editor->MainTable;
    EditEmpresaLocal->SetText(t.FieldByName("CODIGO_EMPRESA_LOCAL").AsString());
    // Text set by code involves no exit from the field, so the name beside the code is refreshed
    // by calling the handler directly.
    EditEmpresaLocalExit(EditEmpresaLocal);
    if (t.FieldByName("DATA_EMISSAO").IsNull()) cxDateEdit2->SetText("");
    else cxDateEdit2->SetDate(t.FieldByName("DATA_EMISSAO").AsDateTime());
}

// The search offers just the companies listed in EMPRESAS_PERMITIDAS. An empty result leaves the
// code and the name as they were.
void TF_GerarParcelasContasPagar::B_LocalClick(ui::TObject*) {
    const Variant v = F_PesquisaGlobal2->Open(
        "SELECT /*PRG#6123*/ E.CODIGO_EMPRESA \"Código Empresa\", E.RAZAO_SOCIAL \"Razão Social\"\n"
        "  FROM KORVA_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA IN (SELECT P.CODIGO_EMPRESA FROM KORVA.EMPRESAS_PERMITIDAS P)",
        1, 1, 1, pgWordSearch);
    if (v.IsNullOrEmpty()) return;
    EditEmpresaLocal->SetText(v.AsString());
    EditEmpresaLocalExit(EditEmpresaLocal);
}

void TF_GerarParcelasContasPagar::EditEmpresaLocalExit(ui::TObject*) {
    const std::string codigo = rtl::Trim(EditEmpresaLocal->Text());
    if (codigo.empty()) return;
    long long n = 0;
    // Text that is not a whole number skips the lookup and, like a code without a company, clears
    // the name.
    const Variant nome = Inteiro(codigo, n) ? BuscaValorCampo("KORVA_FIS.EMPRESA", "Razao_social", "CODIGO_EMPRESA", "",
                                                              Variant(static_cast<int64_t>(n)))
                                            : Variant::Null();
    L_EmpresaLocal->SetCaption(nome.IsNull() ? std::string() : nome.AsString());
}

// Checks for a blank count and nothing more; text that is no number is met by Numero in B_OKClick.
void TF_GerarParcelasContasPagar::Edit1Exit(ui::TObject*) {
    if (rtl::Trim(Edit1->Text()).empty()) {
        ui::MessageDlg("Digite a quantidade de parcelas !", ui::TMsgDlgType::mtError, ui::mbOK);
        Foca(Edit1);
        return;
    }
    Label4->SetVisible(true);
}

// Asks for confirmation, saves the title if it is still being edited, then writes the instalments
// one by one. Each later step reads the title's stored row, so the save has to come first.
void TF_GerarParcelasContasPagar::B_OKClick(ui::TObject*) {
    const bool temContagem = !rtl::Trim(Edit1->Text()).empty();
    // Converted before the question, so a count that is not a number raises its error before
    // anything is saved. A blank count passes as 0 here and is refused further down.
    const long long parcelas = temContagem ? Numero(*Edit1) : 0;
    if (ui::MessageDlg("Confirma a criação das parcelas?", ui::TMsgDlgType::mtConfirmation, ui::mbYesNo) != ui::mrYes)
        return;
    TF_Titulo_Pagar_Detalhe& e = *Editor;
    db::TQuery& t = *e.MainTable;
    // The instalments are copied from the table by INSERT ... SELECT, which cannot see values
    // still pending in the editor. A title with a DATA_BAIXA is not saved here.
    if (e.AtivaOuDesativa && t.FieldByName("DATA_BAIXA").IsNull() &&
        (t.State() == db::dsEdit || t.State() == db::dsInsert))
        e.Grava();
    if (!temContagem) {
        ui::MessageDlg("Digite a quantidade de parcelas !", ui::TMsgDlgType::mtError, ui::mbOK);
        Foca(Edit1);
        return;
    }
    const int modo = RaruzoRadioGroup1->ItemIndex();
    const bool previsao = cxRadioGroup1->ItemIndex() == 1;
    // Read in the days mode alone, so bad text in the hidden field does not stop the other two
    // modes.
    const long long dias = modo == 2 ? Numero(*Edit2) : 0;
    double valor = t.FieldByName("VALOR").IsNull() ? 0.0 : t.FieldByName("VALOR").AsFloat();
    // In days mode data moves forward from one instalment to the next, while base keeps the
    // starting date for the monthly mode. Starting at 10 January with 30 days, the first two fall
    // on 9 February and, outside a leap year, 11 March. With a fixed date data stays put and all
    // instalments share it.
    rtl::TDateTime data = cxDateEdit1->Date();
    const rtl::TDateTime base = data;
    const Variant origemTitulo = t.FieldByName("ORIGEM").Value();
    const Variant chave = t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    const NumeroParcela numero = DivideNumeroTitulo(t.FieldByName("NUMERO_TITULO").AsString());
    long long n = numero.Primeira();
    // the columns this database's titles carry
    std::vector<std::string> copiadas;
    {
        // A query that returns no rows still describes its columns. Names from the list that this
        // table lacks are left out, as one unknown column would make the whole INSERT fail. The
        // set is in upper case to match the list.
        auto q = Nova("SELECT * FROM KORVA_FIN.TITULO_PAGAR WHERE 1 = 0");
        q->Open();
        std::set<std::string> existem;
        for (int i = 0; i < q->FieldCount(); ++i) existem.insert(rtl::UpperCase(q->Fields()[i].FieldName()));
        for (const char* c : ColunasCopiadas)
            if (existem.count(c)) copiadas.push_back(c);
    }
    db::TDatabase& banco = *t.Database();
    // One transaction per instalment: when a later one is refused or fails, those already
    // committed stay.
    for (long long i = 1; i <= parcelas; ++i) {
        if (modo == 2) {
            data += static_cast<double>(dias);
        } else if (modo == 1) {
            // Counts the months from base, not from the previous instalment, so a short month does
            // not shift the later ones. From 30 January the first falls on 28 or 29 February and
            // the second on 30 March; a step from the end of February would give 31 March, since
            // ADD_MONTHS maps a last day to a last day.
            auto q = Nova("select ADD_MONTHS(:data,:parcela) data_vencimento from dual");
            PoeData(*q, "data", base);
            q->ParamByName("parcela").SetValue(Variant(static_cast<int64_t>(i)));
            q->Open();
            data = q->Fields()[0].AsDateTime();
        }
        // P marks a forecast; otherwise the instalment takes the title's own origin, or an empty
        // text when that is null.
        const std::string origem = previsao ? std::string("P") : (origemTitulo.IsNull() ? std::string() : origemTitulo.AsString());
        e.Verifica_Rateio();
        // Both checks come before StartTransaction, so returning from here leaves no transaction
        // open.
        if (previsao) {
            if (rtl::Trim(EditEmpresaLocal->Text()).empty()) {
                ui::MessageDlg("É necessário informar a Empresa Local!  ", ui::TMsgDlgType::mtError, ui::mbOK);
                return;
            }
            if (cxDateEdit2->IsEmpty()) {
                ui::MessageDlg("É necessário informar data de Emissão!  ", ui::TMsgDlgType::mtError, ui::mbOK);
                return;
            }
        }
        // The last instalment of a title that came from an entry note takes what the note still
        // lacks, instead of the title's value. The sum covers the note's titles already stored,
        // earlier instalments included: for a note of 1000.00 and a title of 300.00 with three
        // instalments, 900.00 is stored by then and the last gets 100.00. Forecasts are left out
        // of this.
        if (origem != "P" && i == parcelas && !t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").IsNull()) {
            auto q = Nova(
                " SELECT /*PRG#6123*/  NVL((N.VALOR_TOTAL - SUM(NVL(T.VALOR,0))),0) Valor_UtilmaParcela\n"
                "   FROM KORVA_MAT.NOTA_ENTRADA N JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_NOTA_ENTRADA = "
                "N.SEQUENCIAL_NOTA_ENTRADA\n"
                "  WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA GROUP BY N.VALOR_TOTAL");
            Poe(*q, "NOTA", t.FieldByName("SEQUENCIAL_NOTA_ENTRADA").Value());
            q->Open();
            // With nothing left over, or more already stored than the note's total, the title's
            // value stands.
            if (!q->IsEmpty() && q->Fields()[0].AsFloat() > 0) {
                valor = q->Fields()[0].AsFloat();
                Label7->SetCaption(rtl::FormatFloat("##,###,##0.00", valor));
            }
        }
        // Primeira already gives the first number, so counting up starts with the second: title
        // 4501/1 with three instalments yields 4501-2, 4501-3 and 4501-4.
        if (i > 1) ++n;
        v_numero_titulo = numero.Numero(n);
        // the number is claimed, the instalment and its cost rows written, in one guarded transaction
        banco.StartTransaction();
        try {
            auto dup = Nova(
                "SELECT 1 FROM KORVA_FIN.TITULO_PAGAR WHERE NUMERO_TITULO = :NUMERO AND CODIGO_EMPRESA = :EMPRESA\n"
                "   AND SEQUENCIAL_ESPECIE_TITULO = :ESPECIE AND CODIGO_FORNECEDOR = :FORNECEDOR");
            dup->ParamByName("NUMERO").SetValue(Variant(v_numero_titulo));
            Poe(*dup, "EMPRESA", t.FieldByName("CODIGO_EMPRESA").Value());
            Poe(*dup, "ESPECIE", t.FieldByName("SEQUENCIAL_ESPECIE_TITULO").Value());
            Poe(*dup, "FORNECEDOR", t.FieldByName("CODIGO_FORNECEDOR").Value());
            dup->Open();
            if (!dup->IsEmpty()) {
                // Rolled back before the message, so the database is not held locked while the
                // user reads it. The run ends here, and the zero key sends the editor back to the
                // title.
                banco.Rollback();
                v_new_sequencial = 0;
                ui::MessageDlg("Operação não permitida! Já existe um título a pagar com este mesmo número, fornecedor, "
                               "espécie e empresa!",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                return;
            }
            // The key is fetched ahead of the INSERT because the cost rows and the editor need it
            // afterwards.
            v_new_sequencial = ProximoSequencial("korva_fin.sq_titulo_pagar");
            std::string colunas, valores;
            // The same name goes into the column list and the SELECT list, which keeps the two in
            // step. Anything added to one must be added to the other at the same position.
            for (const std::string& c : copiadas) {
                colunas += ", " + c;
                valores += ", " + c;
            }
            colunas += ", DATA_EMISSAO, CODIGO_EMPRESA_LOCAL";
            // A forecast takes its issue date and local company from the form, any other
            // instalment from the title's row. The two parameters exist in the SQL in the forecast
            // case alone, so they are bound below under the same condition.
            valores += previsao ? ", :EMISSAO, :LOCAL" : ", DATA_EMISSAO, CODIGO_EMPRESA_LOCAL";
            auto ins = Nova(
                "insert into /*PRG#6123*/ korva_fin.titulo_pagar (SEQUENCIAL_TITULO_PAGAR, DATA_VENCIMENTO_ORIGINAL, "
                "DATA_VENCIMENTO, VALOR, NUMERO_TITULO, ORIGEM, CODIGO_USUARIO, USUARIO_CRIACAO" + colunas +
                ")\nselect :NOVO, :VENCIMENTO, :VENCIMENTO, :VALOR, :NUMERO, :ORIGEM, :CODIGO_USUARIO, :USUARIO" +
                valores + "\n  from korva_fin.titulo_pagar WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL");
            ins->ParamByName("NOVO").SetValue(Variant(v_new_sequencial));
            // The original due date and the current one start out equal.
            PoeData(*ins, "VENCIMENTO", data);
            ins->ParamByName("VALOR").SetValue(Variant(valor));
            ins->ParamByName("NUMERO").SetValue(Variant(v_numero_titulo));
            ins->ParamByName("ORIGEM").SetValue(Variant(origem));
            ins->ParamByName("CODIGO_USUARIO").SetValue(Variant(CodigoUsuarioBanco()));
            ins->ParamByName("USUARIO").SetValue(Variant(UsuarioBanco()));
            Poe(*ins, "SEQUENCIAL", chave);
            if (previsao) {
                PoeData(*ins, "EMISSAO", cxDateEdit2->Date());
                ins->ParamByName("LOCAL").SetValue(Variant(static_cast<int64_t>(Numero(*EditEmpresaLocal))));
            }
            ins->ExecSQL();
            // INSERT ... SELECT succeeds with zero rows when the source title is gone, so the
            // count is what reveals it. The exception leads to the rollback below.
            if (ins->RowsAffected() != 1) throw rtl::EDatabaseError("Título " + v_numero_titulo + " não gravado!");
            // Done before the commit, so an instalment is not stored without its cost rows if
            // copying them fails.
            CopiaCustoParcela(valor, v_new_sequencial, chave.AsFloat());
            banco.Commit();
        } catch (...) {
            // The transaction may already have ended when the error arrives, hence the check. The
            // bare throw passes the original exception on to the caller.
            if (banco.InTransaction()) banco.Rollback();
            v_new_sequencial = 0;
            throw;
        }
    }
    ui::MessageDlg("Parcelas geradas com sucesso !", ui::TMsgDlgType::mtInformation, ui::mbOK);
    Foca(Edit1);
}

// Copies the source title's cost rows to the new instalment, keeping each amount but the last,
// which absorbs the difference from TotalTitulo. Rows of 60.00 and 40.00 for an instalment of
// 90.00 become 60.00 and 30.00: 4000 + (9000 - 10000) = 3000 cents. It opens no transaction and
// relies on the one its caller holds.
void TF_GerarParcelasContasPagar::CopiaCustoParcela(double TotalTitulo, double SequencialNovo, double SequencialOrigem) {
    auto tem = Nova("SELECT 1 FROM KORVA_FIN.CUSTO_TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :NOVO");
    tem->ParamByName("NOVO").SetValue(Variant(SequencialNovo));
    tem->Open();
    // An instalment that already has cost rows is left alone, so they are not doubled.
    if (!tem->IsEmpty()) return;
    auto q = Nova(
        "SELECT CODIGO_OBJETO_CUSTO, VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO FROM KORVA_FIN.CUSTO_TITULO_PAGAR\n"
        " WHERE SEQUENCIAL_TITULO_PAGAR = :ORIGEM ORDER BY ID_CUSTO_TITULO_PAGAR");
    q->ParamByName("ORIGEM").SetValue(Variant(SequencialOrigem));
    q->Open();
    struct Linha {
        Variant objeto, empenho, origem, historico;
        int64_t centavos;
    };
    std::vector<Linha> linhas;
    int64_t soma = 0;
    // All rows are read before any is written, since the last amount depends on the sum of them
    // all. Summing whole cents avoids the drift of adding fractions as floating point.
    for (q->First(); !q->Eof(); q->Next()) {
        const int64_t c = rtl::AmountToCents(q->FieldByName("VALOR").IsNull() ? 0.0 : q->FieldByName("VALOR").AsFloat());
        soma += c;
        linhas.push_back({q->FieldByName("CODIGO_OBJETO_CUSTO").Value(), q->FieldByName("CODIGO_EMPENHO").Value(),
                          q->FieldByName("ORIGEM").Value(), q->FieldByName("ID_HISTORICO").Value(), c});
    }
    // A title without cost rows gives an instalment without them; this return also keeps back()
    // below from being called on an empty vector.
    if (linhas.empty()) return;
    // the last row read takes the difference, so the rows add up to the instalment
    linhas.back().centavos += rtl::AmountToCents(TotalTitulo) - soma;
    for (const Linha& l : linhas) {
        auto ins = Nova(
            "INSERT INTO KORVA_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_OBJETO_CUSTO, "
            "VALOR, CODIGO_EMPENHO, ORIGEM, ID_HISTORICO)\n"
            "VALUES (KORVA_FIN.SQ_CUSTO_TITULO_PAGAR.NEXTVAL, :NOVO, :OBJETO, :VALOR, :EMPENHO, :ORIGEM, :HISTORICO)");
        ins->ParamByName("NOVO").SetValue(Variant(SequencialNovo));
        Poe(*ins, "OBJETO", l.objeto);
        ins->ParamByName("VALOR").SetValue(Variant(static_cast<double>(l.centavos) / 100.0));
        Poe(*ins, "EMPENHO", l.empenho);
        // Typed as text before the null test, because Poe would send a null as a number.
        ins->ParamByName("ORIGEM").SetDataType(db::ftString);
        if (l.origem.IsNullOrEmpty()) ins->ParamByName("ORIGEM").Clear();
        else ins->ParamByName("ORIGEM").SetValue(l.origem);
        Poe(*ins, "HISTORICO", l.historico);
        ins->ExecSQL();
    }
}

// ---------------------------------------------------------------- the editor's side

void TF_Titulo_Pagar_Detalhe::CriaGeradorParcelas() {
    F_GerarParcelas = &ui::Create<TF_GerarParcelasContasPagar>(*this, "F_GerarParcelasContasPagar");
    // The form's OK handler uses this pointer without a check, so it must be set before the form
    // is shown.
    F_GerarParcelas->Editor = this;
}

// Refuses a title without a value, saves what is pending, prepares and shows the form, then
// reopens the list on the result and returns to the document page.
void TF_Titulo_Pagar_Detalhe::b_parcelaClick(ui::TObject*) {
    db::TQuery& t = *MainTable;
    // every instalment carries the title's value: without one (a new title
    // starts at 0,00) nothing is generated
    if (rtl::Trim(DBEdit7->Text()).empty() || t.FieldByName("VALOR").IsNull() ||
        rtl::AmountToCents(t.FieldByName("VALOR").AsFloat()) == 0) {
        ui::MessageDlg("Valor deve ser digitado !", ui::TMsgDlgType::mtError, ui::mbOK);
        Foca(DBEdit7);
        return;
    }
    GeraCustoTituloPagar();
    if (AtivaOuDesativa && t.FieldByName("DATA_BAIXA").IsNull() && detalhe_pagar::Editando(&t)) {
        if (Lista && Lista->utiliza_devolucao == 1) Gravar();
        else Grava();
    }
    TF_GerarParcelasContasPagar& g = *F_GerarParcelas;
    // Has to be set before ShowModal, because FormShow converts this text and throws on a blank.
    g.Edit1->SetText("1");
    g.Label7->SetCaption(rtl::FormatFloat("##,###,##0.00", t.FieldByName("VALOR").IsNull() ? 0.0 : t.FieldByName("VALOR").AsFloat()));
    // Set here because the form opens in the days mode, where RaruzoRadioGroup1Click does not fill
    // the date, yet B_OKClick counts the days from it.
    if (t.FieldByName("DATA_VENCIMENTO").IsNull()) g.cxDateEdit1->SetText("");
    else g.cxDateEdit1->SetDate(t.FieldByName("DATA_VENCIMENTO").AsDateTime());
    g.RaruzoRadioGroup1->SetItemIndex(2);
    // Called directly so that the days field is the one shown, without relying on the index change
    // to raise the click event.
    g.RaruzoRadioGroup1Click(g.RaruzoRadioGroup1);
    g.ShowModal();
    // The list reopens on the last instalment written (the title itself when
    // none was), in edit, as the editor goes on with it.
    const Variant chave = g.v_new_sequencial != 0 ? Variant(g.v_new_sequencial) : t.FieldByName("SEQUENCIAL_TITULO_PAGAR").Value();
    if (Lista) {
        db::TQuery& q = *Lista->Q_TituloPagar;
        q.Close();
        if (!Lista->GetSQLPrincipal().empty()) q.SQL().SetText(Lista->GetSQLPrincipal());
        // Parameters are bound after the text is set, since they belong to the SQL then in place.
        q.ParamByName("EMPRESA").SetValue(Variant(0));
        q.ParamByName("USUARIO").SetValue(Variant(UsuarioBanco()));
        q.ParamByName("CHAVE").SetValue(chave);
        for (const char* p : {"ABERTO", "LIQUIDADO", "VENCIDO"}) q.ParamByName(p).SetValue(Variant(std::string("S")));
        q.Open();
        // Edit needs a current row, so an empty result leaves the list merely open.
        if (!q.IsEmpty()) q.Edit();
    }
    PaginaDistribuicao->Abre();
    PageControl1->SetActivePage(TS_Documento);
    if (DBDateEdit2->Enabled()) Foca(DBDateEdit2);
    // the list is searched again when the editor closes
    gerou_parcela = 1;
}
