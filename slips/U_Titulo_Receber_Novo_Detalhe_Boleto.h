#pragma once
// The title slip dialog ("Impressão Boleto"): the user gives a base date, a
// justification and the value basis, then previews, prints or e-mails the
// slip of one receivable title. Titles of an account registered through the
// slip web service ('PM', 'PA') go through it; any other through the slip
// run. The receivable-title screens open it for one title, or once for a
// selection of marked titles (multi-title mode); the complementary slip for
// its new title.
#include <memory>
#include <string>

#include "common/forms/C_Print_Form5.h"
#include "platform/db/Query.h"
#include "platform/rtl/DateTime.h"
#include "platform/ui/ExtEdits.h"
#include "platform/ui/StdCtrls.h"

class TF_eDocImpressaoBoleto;

// What the dialog tells the receivable-title screens that opened it (the
// list and the editor). Every member does nothing by default.
class TTelasTituloReceberBoleto {
public:
    virtual ~TTelasTituloReceberBoleto() = default;
    // The list keeps the user's choice for the rest of a multi-title run
    // ("V" preview, "I" print; base date; justification; value option).
    virtual void LembraEscolhaBoleto(const std::string& /*ImprimeVisualiza*/, rtl::TDateTime /*DataBase*/,
                                     const std::string& /*Justificativa*/, int /*ValorDocumento*/) {}
    // The list's inconsistency of a title that failed in multi-title mode.
    virtual void InsereInconsistencia(double /*SequencialTitulo*/, const std::string& /*Mensagem*/) {}
    // The editor's vMostrouTelaImpressaoBoleto and vErroHomologacao.
    virtual void MostrouTelaImpressaoBoleto(bool /*Valor*/) {}
    virtual void ErroHomologacao(bool /*Valor*/) {}
    // The editor's stored slips (qryTituloReceberBoleto) read again.
    virtual void ReabreBoletos() {}
};

class TF_Titulo_Receber_Novo_Detalhe_Boleto : public TF_Print_Form5 {
public:
    TF_Titulo_Receber_Novo_Detalhe_Boleto();
    ~TF_Titulo_Receber_Novo_Detalhe_Boleto() override;

    bool NovoBoletoGerado = false;
    double SequencialTitulo = 0;
    std::string FSQLPlugBoleto;
    int Imprimir = 0;
    // Multi-title mode; set by the caller after creation.
    bool ImpressaoBoletoPelaTelaTituloReceber = false;

    ui::TLabel* lblDataBase = nullptr;
    ui::TDateEdit* edtDataBase = nullptr;
    ui::TLabel* lblJustificativa = nullptr;
    ui::TMemo* mmJustificativa = nullptr;
    ui::TRadioGroup* rdgValorDocumento = nullptr;  // "Valor Original", "Valor Em Aberto", "Valor Atualizado"

    std::unique_ptr<db::TQuery> qryParametrosFinanceiro, Q_Obs_Banco, Q_SolicitaPlugBoleto, Q_ParametrosPlugBoleto;
    std::unique_ptr<db::TDataSource> DS_ParametrosPlugBoleto;
    // The slip run behind the engine route, made when the dialog is created.
    std::unique_ptr<TF_eDocImpressaoBoleto> ImpressaoBoleto;

    // The screens that opened the dialog (none: nothing is told). Setting
    // them clears the editor's vMostrouTelaImpressaoBoleto, as creation does.
    void LigaTelas(TTelasTituloReceberBoleto* Telas);

    // The title; it becomes the only row of key 10 of KORVA.CLAUSULA_IN.
    void setSequencialTitulo(double vSequencialTitulo);
    bool getNovoBoletoGerado() const { return NovoBoletoGerado; }
    // One title: true locks the base date (empty, read-only) and the value
    // option at "Valor Original"; false opens both with today's date.
    void habilitaOpcaoValorDocumento(bool habilitar);
    // Multi-title mode: true opens the base date, the value option and the
    // justification; false locks all three.
    void HabilitaDesabilitaComponentes(bool habilitar);

    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void B_VisualizaClick(ui::TObject* Sender) override;
    void B_ImprimeClick(ui::TObject* Sender) override;
    void B_EnviaClick(ui::TObject* Sender);
    void rdgValorDocumentoClick(ui::TObject* Sender);

    // With "Valor Atualizado", a base date before the title's original due
    // date (when that is today or later) or before today is refused.
    void ValidaDataBase();
    // TIPO_REMESSA of the title's account; "" when the title has none.
    std::string TipoRemessaTitulo(double Sequencial);
    // Draws the title's our-number in one write transaction (or the caller's).
    void GeraNossoNumeroPlugBoleto(double Sequencial);

protected:
    // The slip run the dialog works with (tests put their own in place).
    virtual std::unique_ptr<TF_eDocImpressaoBoleto> NovaImpressaoBoleto();

private:
    TTelasTituloReceberBoleto* telas_ = nullptr;
    TTelasTituloReceberBoleto semTelas_;

    TTelasTituloReceberBoleto& Telas() { return telas_ ? *telas_ : semTelas_; }
    bool DataBaseInformada() const;
    rtl::TDateTime DataBase() const;
    rtl::TDateTime Hoje() const;
    rtl::Variant VencimentoOriginal();
    void Imprime(bool Visualizar);
    void RotaMotor(bool Visualizar);
    // The slip run for the title; sets NovoBoletoGerado when it stored a
    // slip (also when it failed afterwards) and returns the run's result.
    bool GeraBoleto(const std::string& Operacao, bool Enviar);
    void RotaPlugBoleto(bool Visualizar);
    void ReabreConsultasPlugBoleto();
    void RestauraSQLPlugBoleto();
    void Falha(const std::string* Mensagem);
    // Queues the slip's e-mail; true only when a notification was queued.
    bool NotificaCliente();
    int64_t Contagem(const std::string& SQL);
    void OrganizaBotoes();
    void TravaDataBase();
    void LiberaDataBase();
};

extern TF_Titulo_Receber_Novo_Detalhe_Boleto* F_Titulo_Receber_Novo_Detalhe_Boleto;
