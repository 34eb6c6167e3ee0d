/*
 * Creates further instalments of a receivable title by copying its database row. The form takes a
 * count and, in projection mode, the days between due dates. OK first saves a pending edit of the
 * source title. For each copy it then takes a new key, works out the next instalment number,
 * refuses a number already in use and inserts the row in a transaction of its own. Detalhe must
 * point at the title's editor before OK is pressed, because the source row is read through its
 * MainTable.
 */
#include "receivables/U_GerarParcelasContasReceber.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"
#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

TF_GerarParcelasContasReceber* F_GerarParcelasContasReceber = nullptr;

namespace {

template <class T>
T& Controle(ui::TForm& f, const char* nome, const char* caption = nullptr) {
    T& c = ui::CreateControl<T>(f, nome, &f);
    if (caption) c.SetCaption(caption);
    return c;
}

}  // namespace

TF_GerarParcelasContasReceber::TF_GerarParcelasContasReceber() {
    SetCaption("Gerar Parcelas Contas Receber");
    B_OK = &forms::AddToolButton(*this, *ToolBar1, "B_OK", "&OK", "Grava e fecha a tela");
    B_OK->OnClick = [this](ui::TObject*) { B_OKClick(); };
    Edit1 = &Controle<ui::TEdit>(*this, "Edit1");
    Edit1->SetTabStop(true);
    RaruzoRadioGroup1 = &Controle<ui::TRadioGroup>(*this, "RaruzoRadioGroup1");
    // The quotes keep "Projeção Dias" as one item; in comma text a bare space would split it in
    // two.
    RaruzoRadioGroup1->Items().SetCommaText("Fixo,\"Projeção Dias\"");
    // The click handler is not attached yet at this point, so the visibility that goes with this
    // choice is applied later, by FormShow.
    RaruzoRadioGroup1->SetItemIndex(1);
    Edit2 = &Controle<ui::TEdit>(*this, "Edit2");
    Edit2->SetText("30");
    Label3 = &Controle<ui::TLabel>(*this, "Label3");
    Label4 = &Controle<ui::TLabel>(*this, "Label4", "Valor Parcela");
    Label7 = &Controle<ui::TLabel>(*this, "Label7");
    Label5 = &Controle<ui::TLabel>(*this, "Label5", "Valor Total Parcela");
    Label8 = &Controle<ui::TLabel>(*this, "Label8");
    Label6 = &Controle<ui::TLabel>(*this, "Label6", "Valor Contrato");
    DBText1 = &Controle<ui::TDBText>(*this, "DBText1");
    DBText1->SetDataField("VALOR");
    RaruzoRadioGroup1->OnClick = [this](ui::TObject*) { RaruzoRadioGroup1Click(); };
    Edit1->OnExit = [this](ui::TObject*) { Edit1Exit(); };
    OnShow = [this](ui::TObject* s) { FormShow(s); };
}

// Clears the last key on each showing, so closing the form without pressing OK leaves 0, which
// stands for no instalment made. The direct call to the radio handler brings the fields in line
// with the current choice.
void TF_GerarParcelasContasReceber::FormShow(ui::TObject* Sender) {
    TF_Single_Form::FormShow(Sender);
    v_new_sequencial = 0;
    RaruzoRadioGroup1Click();
}

// Item 0 keeps the original due date and shows it in Label3; the other item shows the field for
// the days instead.
void TF_GerarParcelasContasReceber::RaruzoRadioGroup1Click() {
    const bool fixo = RaruzoRadioGroup1->ItemIndex() == 0;
    Label3->SetVisible(fixo);
    Edit2->SetVisible(!fixo);
}

// An empty count puts the focus back and raises the silent abort exception, so the lines below
// always have some text to convert.
void TF_GerarParcelasContasReceber::Edit1Exit() {
    if (Edit1->Text().empty()) {
        ui::MessageDlg("Digite a quantidade de parcelas !", ui::TMsgDlgType::mtError, ui::mbOK);
        if (Edit1->CanFocus()) Edit1->SetFocus();
        rtl::Abort();
    }
    Label4->SetVisible(true);
    // The total is the count times the source title's VALOR: 3 instalments of 150.50 show 451.50.
    // It is skipped while the label is hidden or no title is attached.
    if (Label8->Visible() && Detalhe && Detalhe->MainTable)
        Label8->SetCaption(rtl::FormatFloat("##,###,##0.00", static_cast<double>(rtl::StrToInt(Edit1->Text())) *
                                                                 Detalhe->MainTable->FieldByName("VALOR").AsFloat()));
}

// With "/" as separator, "123/2" gives prefix "123" and next instalment 3, and "123/2/5" gives the
// same, since just the part between the first two separators counts. Without a separator the whole
// text is the instalment part: "123" gives an empty prefix and 124.
TF_GerarParcelasContasReceber::NumeroParcela TF_GerarParcelasContasReceber::ProximaParcela(const std::string& numero,
                                                                                          const std::string& separador) {
    // positions are counted from 1, as the numbering statement counts them
    std::string f = numero;
    // Both usual separators are turned into the company's own, so "123-2" is split the same way
    // when the company uses "/".
    if (!separador.empty()) {
        f = rtl::StringReplace(f, "/", separador, true);
        f = rtl::StringReplace(f, "-", separador, true);
    }
    auto instr = [&](size_t ocorrencia) -> long {
        if (separador.empty()) return 0;
        size_t p = std::string::npos, de = 0;
        for (size_t k = 0; k < ocorrencia; ++k) {
            p = f.find(separador, de);
            if (p == std::string::npos) return 0;
            de = p + separador.size();
        }
        return static_cast<long>(p) + 1;
    };
    const long inicio = instr(1) + 1;
    // With no second separator instr gives 0 and fim becomes -1, which is below inicio; the
    // substring below then runs to the end of the text.
    const long fim = instr(2) - 1;
    NumeroParcela r;
    if (inicio - 2 > 0) r.prefixo = numero.substr(0, static_cast<size_t>(inicio - 2));
    std::string parte;
    if (static_cast<size_t>(inicio - 1) < f.size())
        parte = fim < inicio ? f.substr(static_cast<size_t>(inicio - 1))
                             : f.substr(static_cast<size_t>(inicio - 1), static_cast<size_t>(fim - inicio + 1));
    parte = rtl::Trim(parte);
    // An empty part counts as instalment 1, so "123/" continues with 2. A part that is not a whole
    // number starts again at 1.
    if (parte.empty()) parte = "1";
    int64_t n = 0;
    r.proxima = rtl::TryStrToInt(parte, n) ? static_cast<int>(n) + 1 : 1;
    return r;
}

void TF_GerarParcelasContasReceber::B_OKClick() {
    const int64_t n = rtl::StrToInt(Edit1->Text());
    if (ui::MessageDlg("Confirma a criação das parcelas?", ui::TMsgDlgType::mtInformation, ui::mbYesNo) != ui::mrYes)
        return;
    db::TQuery& t = *Detalhe->MainTable;
    // The copies are made by an INSERT that selects from the table, so values still being edited
    // on screen would be missing from them unless saved first.
    if (t.State() == db::dsEdit || t.State() == db::dsInsert) Detalhe->Grava();
    const bool projecao = RaruzoRadioGroup1->ItemIndex() == 1;
    const int64_t dias = projecao ? rtl::StrToInt(Edit2->Text()) : 0;
    // The days are added before each insert, so the first copy already falls one interval after
    // the source: from 10 January with 30 days come 9 February and, outside leap years, 11 March.
    // In fixed mode every copy keeps the original due date.
    rtl::TDateTime base = rtl::DateOf(t.FieldByName("DATA_VENCIMENTO_ORIGINAL").AsDateTime());
    const rtl::Variant origem = t.FieldByName("CHAVE").Value();
    const rtl::Variant empresa = t.FieldByName("CODIGO_EMPRESA").Value();
    NumeroParcela numero;
    double ultima = 0;  // the last instalment made
    db::TDatabase& banco = *t.Database();
    for (int64_t i = 1; i <= n; ++i) {
        if (projecao) base += static_cast<double>(dias);
        v_new_sequencial = ProximoSequencial("KORVA_FIN.SQ_TITULO_RECEBER");
        // The title number is split once, for the first copy; later copies just count up. Three
        // copies of "100/1" therefore take instalments 2, 3 and 4.
        if (i == 1) {
            std::string separador;
            try {
                separador = BuscaValorCampo("KORVA_FIN.PARAMETROS", "SEPARADOR_SUFIXO_PARCELA", "CODIGO_EMPRESA", "", empresa).AsString();
            } catch (const std::exception&) {
                // no parameters: the number has no separator
            }
            numero = ProximaParcela(t.FieldByName("NUMERO_TITULO").AsString(), separador);
        } else {
            ++numero.proxima;
        }
        v_numero_titulo = FormataNumeroTitulo(numero.prefixo, "", "", empresa.AsFloat(), numero.proxima);
        // Joining the source row as O lets the database compare company, species, issue day and
        // client with the source's own values. NVL makes two titles without a client count as
        // having the same one.
        db::TQuery existe("Q_ExisteParcela");
        existe.SetDatabaseName("Data_Base");
        existe.SQL().SetText(
            "SELECT /*PRG #6085*/ COUNT(*) FROM KORVA_FIN.TITULO_RECEBER T, KORVA_FIN.TITULO_RECEBER O\n"
            " WHERE O.SEQUENCIAL_TITULO_RECEBER = :origem AND T.NUMERO_TITULO = :numero\n"
            "   AND T.CODIGO_EMPRESA = O.CODIGO_EMPRESA AND T.SEQUENCIAL_ESPECIE_TITULO = O.SEQUENCIAL_ESPECIE_TITULO\n"
            "   AND TRUNC(T.DATA_EMISSAO) = TRUNC(O.DATA_EMISSAO) AND NVL(T.CODIGO_CLIENTE, 0) = NVL(O.CODIGO_CLIENTE, 0)");
        existe.ParamByName("origem").SetValue(origem);
        existe.ParamByName("numero").SetAsString(v_numero_titulo);
        existe.Open();
        if (existe.Fields()[0].AsInteger() > 0) {
            ui::MessageDlg("Operação não permitida! Já existe um título a receber com este mesmo número, cliente, data "
                           "emissão, espécie e empresa!",
                           ui::TMsgDlgType::mtWarning, ui::mbOK);
            v_new_sequencial = ultima;  // the key taken for the refused one names no title
            return;
        }
        // each instalment is committed on its own; a failure keeps the ones made before
        banco.StartTransaction();
        try {
            InsereClausulaIn(33, rtl::Variant(v_new_sequencial));
            db::TQuery ins("Q_InsereParcela");
            ins.SetDatabaseName("Data_Base");
            // a copy holds no bank our number and no settlement: the bank's payments
            // of the source title must not settle it
            ins.SQL().SetText(
                "INSERT /*PRG #6085*/ INTO KORVA_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO,\n"
                "  DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA,\n"
                "  SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPENHO, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA,\n"
                "  CODIGO_REPRESENTANTE, CODIGO_EMPRESA, SEQUENCIAL_TITULO_ANTERIOR, SEQUENCIAL_BORDERO, DATA_EMISSAO, VALOR,\n"
                "  MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, DATA_BAIXA, VALOR_RECEBIDO, ORIGEM, JUSTIFICATIVA,\n"
                "  USUARIO_BAIXA, COMISSAO, TERMO_RESPONSABILIDADE, USUARIO_REABERTURA, DATA_REABERTURA,\n"
                "  NUMERO_TITULO_BANCO, DATA_COMISSAO, ABATIMENTO, DESPESAS, NUMERO_COBRANCA, NUMERO_RECNO_DATAFLEX,\n"
                "  CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE,\n"
                "  BANCO_CORRESPONDENTE, OBSERVACAO, DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA,\n"
                "  ID_CONTRATO, ID_ESPECIE_COBRANCA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO)\n"
                "SELECT :novo, :numero, :vencimento, :vencimento, SEQUENCIAL_COBRANCA, SEQUENCIAL_NOTA_SAIDA,\n"
                "  SEQUENCIAL_TRANSPORTADORA, CODIGO_EMPENHO, CODIGO_CLIENTE, SEQUENCIAL_ESPECIE_TITULO, CODIGO_TIPO_BAIXA,\n"
                "  CODIGO_REPRESENTANTE, CODIGO_EMPRESA, SEQUENCIAL_TITULO_ANTERIOR, SEQUENCIAL_BORDERO, DATA_EMISSAO, VALOR,\n"
                "  MULTA, MORA_DIARIA, DESCONTO, DATA_DESCONTO, NULL, 0, ORIGEM, JUSTIFICATIVA,\n"
                "  NULL, COMISSAO, TERMO_RESPONSABILIDADE, USUARIO_REABERTURA, DATA_REABERTURA,\n"
                "  '.', DATA_COMISSAO, ABATIMENTO, DESPESAS, NUMERO_COBRANCA, NUMERO_RECNO_DATAFLEX,\n"
                "  CODIGO_REPRESENTANTE_BAIXA, SEQUENCIAL_AD, CODIGO_INDICE, CODIGO_BANCO, SEQUENCIAL_CONTA_CORRENTE,\n"
                "  BANCO_CORRESPONDENTE, OBSERVACAO, DATA_LUCRO_PERDA, CODIGO_INDICE_LUCRO_PERDA, VALOR_LUCRO_PERDA,\n"
                "  ID_CONTRATO, ID_ESPECIE_COBRANCA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE_EMITENTE, CODIGO_OBJETO_CUSTO\n"
                "  FROM KORVA_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :origem");
            ins.ParamByName("novo").SetAsFloat(v_new_sequencial);
            ins.ParamByName("numero").SetAsString(v_numero_titulo);
            ins.ParamByName("vencimento").SetAsDate(base);
            ins.ParamByName("origem").SetValue(origem);
            ins.ExecSQL();
            // An INSERT fed by a SELECT that finds no row is no error to the database. Without
            // this test a source title deleted meanwhile would be committed as an instalment that
            // does not exist.
            if (ins.RowsAffected() != 1) throw rtl::EDatabaseError("Título a receber " + origem.AsString() + " não encontrado!");
            banco.Commit();
            // Set after the commit, so a refusal in a later turn can fall back to the key of a
            // title that is really stored, or to 0 when none was made.
            ultima = v_new_sequencial;
        } catch (...) {
            // The failure may come from the commit itself, after the transaction has ended, so the
            // state is checked before rolling back. The exception then goes on and ends the loop.
            if (banco.InTransaction()) banco.Rollback();
            v_new_sequencial = 0;
            throw;
        }
    }
    ui::MessageDlg("Parcelas geradas com sucesso !", ui::TMsgDlgType::mtWarning, ui::mbOK);
    if (Edit1->CanFocus()) Edit1->SetFocus();
}
