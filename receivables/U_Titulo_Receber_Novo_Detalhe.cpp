#include "receivables/U_Titulo_Receber_Novo_Detalhe.h"

#include "common/routines/U_RotinasGlobais.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "receivables/U_Titulo_Receber_Novo.h"

TF_Titulo_Receber_Novo_Detalhe* F_Titulo_Receber_Novo_Detalhe = nullptr;

namespace {

ui::TDBEdit* Edit(ui::TForm& f, const char* nome, const char* campo) {
    ui::TDBEdit& e = ui::CreateControl<ui::TDBEdit>(f, nome, &f);
    e.SetTabStop(true);
    e.SetDataField(campo);
    return &e;
}

ui::TButton* Botao(ui::TForm& f, const char* nome) {
    ui::TButton& b = ui::CreateControl<ui::TButton>(f, nome, &f);
    b.SetCaption("...");
    return &b;
}

std::string Texto(const rtl::Variant& v) { return v.IsNull() ? std::string() : v.AsString(); }

}  // namespace

TF_Titulo_Receber_Novo_Detalhe::TF_Titulo_Receber_Novo_Detalhe() {
    SetCaption("Detalhes do Título a Receber");
    DBEdit1 = Edit(*this, "DBEdit1", "NUMERO_TITULO");
    DBEdit30 = Edit(*this, "DBEdit30", "CODIGO_EMPRESA");
    DBEdit11 = Edit(*this, "DBEdit11", "CODIGO_EMPRESA_LOCAL");
    DBEdit12 = Edit(*this, "DBEdit12", "CODIGO_ESPECIE");
    DBEdit2 = Edit(*this, "DBEdit2", "CODIGO_CLIENTE");
    DBEdit14 = Edit(*this, "DBEdit14", "CODIGO_CLIENTE_EMITENTE");
    DBEdit16 = Edit(*this, "DBEdit16", "CODIGO_REPRESENTANTE");
    DBEdit3 = Edit(*this, "DBEdit3", "CODIGO_EMPENHO");
    DBEdit15 = Edit(*this, "DBEdit15", "CODIGO_OBJETO_CUSTO");
    DBEdit8 = Edit(*this, "DBEdit8", "ID_ESPECIE_COBRANCA");
    DBEdit27 = Edit(*this, "DBEdit27", "CODIGO_BANCO");
    DBEdit17 = Edit(*this, "DBEdit17", "NUMERO_CONTA");
    DBEdit13 = Edit(*this, "DBEdit13", "CODIGO_INDICE");
    RaruzoDBDateTimeEdit1 = Edit(*this, "RaruzoDBDateTimeEdit1", "DATA_EMISSAO");
    RaruzoDBDateTimeEdit2 = Edit(*this, "RaruzoDBDateTimeEdit2", "DATA_VENCIMENTO_ORIGINAL");
    RaruzoDBDateTimeEdit3 = Edit(*this, "RaruzoDBDateTimeEdit3", "DATA_VENCIMENTO");
    DBEdit4 = Edit(*this, "DBEdit4", "VALOR");
    DBEdit5 = Edit(*this, "DBEdit5", "MULTA");
    DBEdit6 = Edit(*this, "DBEdit6", "MORA_DIARIA");
    DBEdit7 = Edit(*this, "DBEdit7", "DESCONTO");
    DBDateEdit4 = Edit(*this, "DBDateEdit4", "DATA_DESCONTO");
    DBEdit9 = Edit(*this, "DBEdit9", "DESPESAS");
    RaruzoDBRadioGroup1 = &ui::CreateControl<ui::TDBRadioGroup>(*this, "RaruzoDBRadioGroup1", this);
    RaruzoDBRadioGroup1->SetDataField("ORIGEM");
    b_cliente = Botao(*this, "b_cliente");
    b_empenho = Botao(*this, "b_empenho");
    b_objeto_custo = Botao(*this, "b_objeto_custo");
    b_representante = Botao(*this, "b_representante");
    B_Especie = Botao(*this, "B_Especie");
    b_Especie_Cobranca = Botao(*this, "b_Especie_Cobranca");
    b_indice = Botao(*this, "b_indice");
    b_banco = Botao(*this, "b_banco");
    b_empresa = Botao(*this, "b_empresa");
    b_parcela = &ui::CreateControl<ui::TButton>(*this, "b_parcela", this);
    b_parcela->SetCaption("G&erar Parcelas");
    DBEdit8->OnExit = [this](ui::TObject*) { DBEdit8Exit(); };
    DBEdit4->OnExit = [this](ui::TObject*) { DBEdit4Exit(); };
    DBEdit7->OnExit = [this](ui::TObject*) { DBEdit7Exit(); };
    DBEdit13->OnExit = [this](ui::TObject*) { DBEdit13Exit(); };
    DBEdit2->OnExit = [this](ui::TObject*) { DBEdit2Exit(); };
    DBEdit17->OnChange = [this](ui::TObject*) {
        if (MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert)) PesquisarConta = true;
    };
    DBEdit17->OnExit = [this](ui::TObject*) {
        if (!PesquisarConta || !MainTable) return;
        PesquisarConta = false;
        try {
            if (T().FieldByName("NUMERO_CONTA").IsNull()) {
                T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                T().FieldByName("NOME_CONTA_CORRENTE").Clear();
                return;
            }
            db::TQuery q("Q_ContaNumero");
            q.SetDatabaseName("Data_Base");
            q.SQL().SetText("SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME FROM KORVA_FIN.CONTA_CORRENTE C "
                            "WHERE C.CODIGO_BANCO = :banco AND C.NUMERO_CONTA = :numero");
            q.ParamByName("banco").SetValue(T().FieldByName("CODIGO_BANCO").Value());
            q.ParamByName("numero").SetAsString(T().FieldByName("NUMERO_CONTA").AsString());
            q.Open();
            if (q.RecordCount() < 2) {
                T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.IsEmpty() ? rtl::Variant::Null() : q.Fields()[0].Value());
                T().FieldByName("NOME_CONTA_CORRENTE").SetValue(q.IsEmpty() ? rtl::Variant::Null() : q.Fields()[1].Value());
            } else {
                ui::MessageDlg("Existem várias contas correntes com o número informado..\r Informe a conta corrente desejada na pesquisa a seguir!",
                               ui::TMsgDlgType::mtWarning, ui::mbOK);
                T().FieldByName("NUMERO_CONTA").Clear();
                T().FieldByName("NOME_CONTA_CORRENTE").Clear();
            }
        } catch (const rtl::EAbort&) {
            throw;
        } catch (const std::exception&) {
            LimpaContaCorrente();  // a failed look-up empties the account
        }
    };
    FirstTabField = DBEdit1;
    Q_ContaContabil = std::make_unique<db::TQuery>("Q_ContaContabil");
    Q_ContaContabil->SetDatabaseName("Data_Base");
    Q_ContaContabil->SQL().SetText(
        "SELECT /*PRG #4050*/ E.CODIGO_EMPENHO, CC.POSSUI_CENTRO_CUSTO, CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
        "       (SELECT COUNT(*) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
        "       (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
        "         HAVING COUNT(*) = 1) CODIGO_OBJETO_CUSTO,\n"
        "       (SELECT OC.DESCRICAO FROM KORVA_GER.OBJETO_CUSTO OC WHERE OC.CODIGO_OBJETO_CUSTO =\n"
        "          (SELECT MAX(O.CODIGO_OBJETO_CUSTO) FROM KORVA_FIS.CONTA_CONTABIL_OBJETO_CUSTO O WHERE O.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL\n"
        "            HAVING COUNT(*) = 1)) DESCRICAO\n"
        "  FROM KORVA_GER.EMPENHO E, KORVA_FIS.CONTA_CONTABIL CC\n"
        " WHERE CC.CONTA = E.CODIGO_EMPENHO AND E.CODIGO_EMPENHO = :codigo_empenho\n"
        "   AND (CC.CODIGO_EMPRESA = :codigo_empresa OR CC.CODIGO_EMPRESA IN\n"
        "        (SELECT F.CODIGO_EMPRESA FROM KORVA_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))");
    plano_contas_unificado = Texto(ValorConfiguracao("PLANO_CONTAS_UNIFICADO")) == "1" ? 1 : 0;
    nUtilizaEmpresaLocal = Texto(ValorConfiguracao("UTILIZA_EMPRESA_LOCAL")) == "1" ? 1 : 0;
    const bool academico = Texto(ValorConfiguracao("UTILIZA_ACADEMICO")) == "1";
    RaruzoDBRadioGroup1->Items().SetCommaText(academico ? "Diversos,Previsões,Faturamento,Contrato,Adiantamento,Mensalidades,Conversão"
                                                         : "Diversos,Previsões,Faturamento,Contrato,Adiantamento,Conversão");
    RaruzoDBRadioGroup1->Values.SetCommaText(academico ? "D,P,F,T,A,M,O" : "D,P,F,T,A,O");
}

void TF_Titulo_Receber_Novo_Detalhe::Liga(db::TDataSource* fonte) {
    for (ui::TDBEdit* e : {DBEdit1, DBEdit2, DBEdit3, DBEdit30, DBEdit11, DBEdit12, DBEdit8, DBEdit16, DBEdit14, DBEdit15,
                           DBEdit27, DBEdit17, DBEdit13, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2,
                           RaruzoDBDateTimeEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit7, DBDateEdit4, DBEdit9})
        e->SetDataSource(fonte);
    RaruzoDBRadioGroup1->SetDataSource(fonte);
}

db::TDataSet& TF_Titulo_Receber_Novo_Detalhe::T() { return *MainTable; }

bool TF_Titulo_Receber_Novo_Detalhe::EditandoOuInserindo() {
    return MainTable && (MainTable->State() == db::dsEdit || MainTable->State() == db::dsInsert);
}

void TF_Titulo_Receber_Novo_Detalhe::Trava(ui::TDBEdit* e, bool travado) {
    e->SetReadOnly(travado);
    e->SetColor(travado ? ui::clBtnFace : ui::clWindow);
}

void TF_Titulo_Receber_Novo_Detalhe::AplicaPerfil(PerfilTitulo p) {
    perfil = p;
    auto par = [this](ui::TDBEdit* e, ui::TButton* b, bool editavel) {
        Trava(e, !editavel);
        if (b) b->SetEnabled(editavel);
    };
    const bool especieZero = [this] {
        if (!MainTable) return false;
        const rtl::Variant v = BuscaValorCampo("KORVA_FIN.PARAMETROS", "CODIGO_ESPECIE_COBRANCA", "CODIGO_EMPRESA", "",
                                               T().FieldByName("CODIGO_EMPRESA").Value());
        return v.IsNull() || v.AsFloat() == 0;
    }();
    const bool replicacao = Texto(ValorConfiguracao("UTILIZA_REPLICACAO_DADOS")) == "1";
    switch (p) {
        case PerfilTitulo::Novo:
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, DBEdit6, DBEdit5, DBEdit7, DBEdit9, RaruzoDBDateTimeEdit1,
                                   RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, false);
            par(DBEdit2, b_cliente, true);
            par(DBEdit3, b_empenho, true);
            par(DBEdit15, b_objeto_custo, true);
            par(DBEdit16, b_representante, true);
            par(DBEdit12, B_Especie, true);
            par(DBEdit8, b_Especie_Cobranca, true);
            par(DBEdit13, b_indice, true);
            par(DBEdit27, b_banco, true);
            par(DBEdit30, b_empresa, true);
            return;
        case PerfilTitulo::Bloqueado:
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, true);
            par(DBEdit2, b_cliente, false);
            par(DBEdit3, b_empenho, false);
            par(DBEdit15, b_objeto_custo, false);
            par(DBEdit16, b_representante, false);
            if (especieZero) {
                Trava(DBEdit8, true);
                Trava(DBEdit6, true);
            }
            par(DBEdit13, b_indice, false);
            DBEdit13->SetEnabled(false);
            Trava(DBEdit27, false);
            break;
        case PerfilTitulo::Previsao:  // as Full, but the client is locked
        case PerfilTitulo::Completo:
        case PerfilTitulo::Restrito: {
            const bool ed = p != PerfilTitulo::Restrito;
            for (ui::TDBEdit* e : {DBEdit1, DBEdit4, DBEdit6, RaruzoDBDateTimeEdit1, RaruzoDBDateTimeEdit2, RaruzoDBDateTimeEdit3})
                Trava(e, !ed);
            par(DBEdit2, b_cliente, p == PerfilTitulo::Completo);
            par(DBEdit3, b_empenho, ed);
            par(DBEdit15, b_objeto_custo, ed);
            par(DBEdit16, b_representante, ed);
            if (ed) par(DBEdit12, B_Especie, true);
            par(DBEdit8, b_Especie_Cobranca, ed);
            par(DBEdit13, b_indice, ed);
            break;
        }
    }
    par(DBEdit30, b_empresa, !replicacao);
}

void TF_Titulo_Receber_Novo_Detalhe::FormShow(ui::TObject* Sender) {
    TF_DetailGrid2::FormShow(Sender);
    if (!MainTable) return;
    const std::string origem = T().FieldByName("ORIGEM").AsString();
    if (T().State() == db::dsInsert) {
        AplicaPerfil(PerfilTitulo::Novo);
    } else if (origem == "F" || origem == "M") {
        AplicaPerfil(PerfilTitulo::Bloqueado);
    } else if (origem == "P") {
        AplicaPerfil(PerfilTitulo::Previsao);
    } else {
        const rtl::Variant alterar = BuscaValorCampo("KORVA_RH.FUNCIONARIO", "ALTERAR_TITULO", "USERNAME", "",
                                                     rtl::Variant(rtl::Trim(UsuarioBanco())));
        AplicaPerfil(Texto(alterar) == "1" ? PerfilTitulo::Completo : PerfilTitulo::Restrito);
    }
    old_banco = T().FieldByName("CODIGO_BANCO").AsFloat();
    old_conta = T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    // origin options: a new title switches only between "Diversos" and "Previsões"
    RaruzoDBRadioGroup1->SetReadOnly(!(origem != "F" && T().State() == db::dsInsert));
    const bool emissao = Lista && Lista->habilitarDataEmissao(T());
    Trava(RaruzoDBDateTimeEdit1, !emissao);
    if (T().FieldByName("MANUAL").AsInteger() == 1 && origem == "D" && T().FieldByName("SITUACAO_APROVACAO").AsString() != "P" &&
        T().State() != db::dsInsert)
        AplicaPerfil(PerfilTitulo::Bloqueado);
    mora = multa = 0;
}

void TF_Titulo_Receber_Novo_Detalhe::AplicaMoraMulta(double valor, double moraEspecie, double multaEspecie,
                                                     const std::string& calculoMora, const std::string& calculoMulta,
                                                     double& moraDiaria, double& multaTitulo) {
    if (moraEspecie != 0) moraDiaria = rtl::UpperCase(calculoMora) == "METODO_C" ? moraEspecie : valor * moraEspecie / 100;
    if (multaEspecie != 0) multaTitulo = rtl::UpperCase(calculoMulta) == "METODO_C" ? valor * multaEspecie / 100 : multaEspecie;
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit8Exit() {
    if (!EditandoOuInserindo()) return;
    const db::TField& id = T().FieldByName("ID_ESPECIE_COBRANCA");
    T().FieldByName("DESCRICAO_ESPECIE_COBRANCA")
        .SetValue(id.IsNull() ? rtl::Variant("< Todos >")
                              : BuscaValorCampo("KORVA_FIN.ESPECIE_COBRANCA", "DESCRICAO", "ID_ESPECIE_COBRANCA", "",
                                                rtl::Variant(id.AsString())));
    if (RaruzoDBRadioGroup1->ItemIndex() != 0) {
        Trava(DBEdit27, false);
        b_banco->SetEnabled(true);
        Trava(DBEdit6, false);
        Trava(DBEdit5, false);
        return;
    }
    db::TQuery q("Q_EspecieCobranca");
    q.SetDatabaseName("Data_Base");
    q.SQL().SetText("SELECT /*PRG #4050*/ TIPO, CODIGO_BANCO, PERCENTUAL_MORA_DIARIA, MULTA FROM KORVA_FIN.ESPECIE_COBRANCA "
                    "WHERE ID_ESPECIE_COBRANCA = :id");
    q.ParamByName("id").SetValue(id.Value());
    q.Open();
    LimpaContaCorrente();
    if (q.IsEmpty() || q.FieldByName("TIPO").AsString() != "CO") {
        Trava(DBEdit27, false);
        b_banco->SetEnabled(true);
        mora = multa = 0;
        Trava(DBEdit6, false);
        Trava(DBEdit5, false);
        return;
    }
    T().FieldByName("CODIGO_BANCO").SetValue(q.FieldByName("CODIGO_BANCO").Value());
    T().FieldByName("NOME_BANCO")
        .SetValue(BuscaValorCampo("KORVA_FIN.BANCO", "NOME", "CODIGO_BANCO", "", q.FieldByName("CODIGO_BANCO").Value()));
    Trava(DBEdit27, true);
    b_banco->SetEnabled(false);
    mora = q.FieldByName("PERCENTUAL_MORA_DIARIA").AsFloat();
    multa = q.FieldByName("MULTA").AsFloat();
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit4Exit() {
    if (!MainTable || RaruzoDBRadioGroup1->ItemIndex() != 0 || !EditandoOuInserindo()) return;
    double moraDiaria = T().FieldByName("MORA_DIARIA").AsFloat();
    double multaTitulo = T().FieldByName("MULTA").AsFloat();
    std::string calculoMora, calculoMulta;
    try {
        calculoMora = Texto(ValorConfiguracao("CALCULO_MORA"));
        calculoMulta = Texto(ValorConfiguracao("CALCULO_MULTA"));
    } catch (const std::exception&) {
        // an unreadable setting is the ordinary method
    }
    AplicaMoraMulta(T().FieldByName("VALOR").AsFloat(), mora, multa, calculoMora, calculoMulta, moraDiaria, multaTitulo);
    if (mora != 0) T().FieldByName("MORA_DIARIA").SetAsFloat(moraDiaria);
    Trava(DBEdit6, mora != 0);
    if (multa != 0) T().FieldByName("MULTA").SetAsFloat(multaTitulo);
    Trava(DBEdit5, multa != 0);
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit7Exit() {
    if (!EditandoOuInserindo()) return;
    if (T().FieldByName("DESCONTO").IsNull()) T().FieldByName("DESCONTO").SetAsFloat(0);
    if (T().FieldByName("DESCONTO").AsFloat() == 0) {
        T().FieldByName("DATA_DESCONTO").Clear();
        DBDateEdit4->SetReadOnly(true);
        DBDateEdit4->SetColor(ui::clMenu);
    }
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit13Exit() {
    if (!EditandoOuInserindo()) return;
    T().FieldByName("DESCRICAO_INDICE")
        .SetValue(BuscaValorCampo("KORVA_FIN.INDICE", "DESCRICAO", "CODIGO_INDICE", "", T().FieldByName("CODIGO_INDICE").Value()));
}

void TF_Titulo_Receber_Novo_Detalhe::DBEdit2Exit() {
    if (!MainTable || DBEdit2->Text().empty() || MainTable->State() == db::dsBrowse) return;
    const rtl::Variant codigo = T().FieldByName("CODIGO_CLIENTE").Value();
    T().FieldByName("RAZAO_SOCIAL_CLIENTE").SetValue(BuscaValorCampo("KORVA_FIN.CLIENTE", "RAZAO_SOCIAL", "CODIGO_CLIENTE", "", codigo));
    const rtl::Variant entidade = BuscaValorCampo("KORVA_FIN.CLIENTE", "ID_ENTIDADE", "CODIGO_CLIENTE", "", codigo);
    // a client without an entity counts as inactive
    if (!T().FieldByName("RAZAO_SOCIAL_CLIENTE").IsNull() && (entidade.IsNull() || EntidadeAtiva(entidade.AsFloat()) == 0)) {
        ui::MessageDlg("Atenção! Esse Cliente encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! ",
                       ui::TMsgDlgType::mtError, ui::mbOK);
        rtl::Abort();
    }
    if (T().FieldByName("CODIGO_CEDENTE").AsFloat() == 0) {
        T().FieldByName("CODIGO_CEDENTE").SetValue(codigo);
        T().FieldByName("RAZAO_SOCIAL_CEDENTE").SetValue(T().FieldByName("RAZAO_SOCIAL_CLIENTE").Value());
    }
}

void TF_Titulo_Receber_Novo_Detalhe::LimpaContaCorrente() {
    if (!MainTable) return;
    T().FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
    T().FieldByName("NUMERO_CONTA").Clear();
    T().FieldByName("NOME_CONTA_CORRENTE").Clear();
}

void TF_Titulo_Receber_Novo_Detalhe::ValidaContaCorrente() {
    db::TDataSet& t = T();
    new_banco = t.FieldByName("CODIGO_BANCO").AsFloat();
    new_conta = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
    auto recusa = [&](const std::string& m, ui::TMsgDlgType tipo) {
        PesquisarConta = true;
        ui::MessageDlg(m, tipo, ui::mbOK);
        rtl::Abort();
    };
    if (t.FieldByName("DATA_BAIXA").IsNull()) {
        const bool mudou = old_conta != new_conta || old_banco != new_banco;
        if (!t.FieldByName("NUMERO_CONTA").IsNull() && mudou) {
            db::TQuery q("Q_ValidaConta");
            q.SetDatabaseName("Data_Base");
            q.SQL().SetText(
                "SELECT /*PRG #4050*/ C.SEQUENCIAL_CONTA_CORRENTE, C.NOME, C.NUMERO_CONTA, C.CODIGO_EMPRESA, "
                "NVL(B.BANCO_CORRESPONDENTE, 0) BANCO_CORRESPONDENTE, C.SEQ_CONTA_CORRESPONDENTE, "
                "L.NUMERO_CONTA NUMERO_LIGADA, L.CODIGO_BANCO BANCO_LIGADA, L.NOME NOME_LIGADA, B.NOME NOME_BANCO "
                "FROM KORVA_FIN.CONTA_CORRENTE C JOIN KORVA_FIN.BANCO B ON B.CODIGO_BANCO = C.CODIGO_BANCO "
                "LEFT JOIN KORVA_FIN.CONTA_CORRENTE L ON L.SEQUENCIAL_CONTA_CORRENTE = C.SEQ_CONTA_CORRESPONDENTE "
                "WHERE C.SEQUENCIAL_CONTA_CORRENTE = :conta AND C.CODIGO_BANCO = :banco");
            q.ParamByName("conta").SetValue(t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
            q.ParamByName("banco").SetValue(t.FieldByName("CODIGO_BANCO").Value());
            q.Open();
            if (q.IsEmpty()) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                t.FieldByName("NOME_CONTA_CORRENTE").Clear();
                recusa("Conta corrente inválida ou não pertence ao banco informado!", ui::TMsgDlgType::mtError);
            }
            if (nUtilizaEmpresaLocal == 1 &&
                t.FieldByName("CODIGO_EMPRESA_LOCAL").AsFloat() != q.FieldByName("CODIGO_EMPRESA").AsFloat()) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                t.FieldByName("NOME_CONTA_CORRENTE").Clear();
                recusa("A Conta Corrente informada pertence a outra empresa. Por favor verifique!", ui::TMsgDlgType::mtError);
            }
            t.FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME").Value());
            const bool ligada = q.FieldByName("BANCO_CORRESPONDENTE").AsFloat() == 1 &&
                                q.FieldByName("SEQ_CONTA_CORRESPONDENTE").AsFloat() != 0;
            if (!ligada) {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
                t.FieldByName("SEQ_CONTA_CORRESPONDENTE").Clear();
                t.FieldByName("BANCO_CORRESPONDENTE").Clear();
            } else {
                // the title moves to the linked account and keeps the typed one as correspondent
                const rtl::Variant digitada = q.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value();
                const rtl::Variant bancoDigitado = t.FieldByName("CODIGO_BANCO").Value();
                t.FieldByName("SEQ_CONTA_CORRESPONDENTE").SetValue(digitada);
                t.FieldByName("BANCO_CORRESPONDENTE").SetValue(bancoDigitado);
                t.FieldByName("NUMERO_CONTA_CORRES").SetValue(q.FieldByName("NUMERO_CONTA").Value());
                t.FieldByName("NOME_BANCO_CORRESPONDENTE").SetValue(q.FieldByName("NOME_BANCO").Value());
                t.FieldByName("NOME_CONTA_CORRES").SetValue(q.FieldByName("NOME").Value());
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").SetValue(q.FieldByName("SEQ_CONTA_CORRESPONDENTE").Value());
                t.FieldByName("CODIGO_BANCO").SetValue(q.FieldByName("BANCO_LIGADA").Value());
                t.FieldByName("NUMERO_CONTA").SetValue(q.FieldByName("NUMERO_LIGADA").Value());
                t.FieldByName("NOME_CONTA_CORRENTE").SetValue(q.FieldByName("NOME_LIGADA").Value());
            }
        } else if (old_conta != new_conta && !t.FieldByName("BANCO_CORRESPONDENTE").IsNull()) {
            // an account that is not active ("S") is refused
            const rtl::Variant ativa = BuscaValorCampo("KORVA_FIN.CONTA_CORRENTE", "ATIVA", "SEQUENCIAL_CONTA_CORRENTE", "",
                                                       t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Value());
            if (Texto(ativa) != "S") {
                t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").Clear();
                recusa("Número da conta inválido! Verifique!", ui::TMsgDlgType::mtWarning);
            }
        }
        if (t.FieldByName("NUMERO_CONTA").IsNull())
            for (const char* c : {"SEQUENCIAL_CONTA_CORRENTE", "NOME_CONTA_CORRENTE", "NOME_BANCO_CORRESPONDENTE",
                                  "NOME_CONTA_CORRES", "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "NUMERO_CONTA_CORRES"})
                t.FieldByName(c).Clear();
    }
    old_banco = t.FieldByName("CODIGO_BANCO").AsFloat();
    old_conta = t.FieldByName("SEQUENCIAL_CONTA_CORRENTE").AsFloat();
}

void TF_Titulo_Receber_Novo_Detalhe::verifica_conta_contabil(double codigo_empenho) {
    db::TQuery& q = *Q_ContaContabil;
    q.Close();
    q.ParamByName("codigo_empenho").SetAsFloat(codigo_empenho);
    q.ParamByName("codigo_empresa").SetValue(T().FieldByName("CODIGO_EMPRESA").Value());
    q.Open();
    if (T().State() == db::dsBrowse) T().Edit();
    const double centro = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_CENTRO_CUSTO").AsFloat();
    const double objetos = q.IsEmpty() ? 0 : q.FieldByName("POSSUI_OBJETO_CUSTO").AsFloat();
    if (centro == 1 && objetos == 1) {
        if (EditandoOuInserindo()) {
            T().FieldByName("CODIGO_OBJETO_CUSTO").SetValue(q.FieldByName("CODIGO_OBJETO_CUSTO").Value());
            T().FieldByName("DESCRICAO_OBJETO_CUSTO").SetValue(q.FieldByName("DESCRICAO").Value());
        }
        b_objeto_custo->SetEnabled(false);
        Trava(DBEdit15, true);
        return;
    }
    if (centro != 0) {
        b_objeto_custo->SetEnabled(true);
        Trava(DBEdit15, false);
        return;
    }
    if (EditandoOuInserindo()) {
        T().FieldByName("CODIGO_OBJETO_CUSTO").Clear();
        T().FieldByName("DESCRICAO_OBJETO_CUSTO").Clear();
    }
    b_objeto_custo->SetEnabled(false);
    Trava(DBEdit15, true);
}
