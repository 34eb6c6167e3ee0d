#pragma once
// TF_Titulo_Pagar_Detalhe_Modalidade: the editor of one payment-modality row
// of the title open in the title editor. One page per paying bank, each with
// the pages of its families of forms of launch; the form-of-launch lists
// write the bank's code; the row is stored with the base's transactional
// save (Banrisul's Pix rules first). The serial bar-code reader of the
// workstation is opened each time the editor is shown.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/forms/C_DetailGrid2.h"
#include "platform/db/MemData.h"
#include "platform/devices/ComPort.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/SysUtils.h"

class TPaginaModalidadeTitulo;

// A collection bar code (bills and taxes) decoded: the four typeable-line
// blocks with their check digits, the due date (0: none) and the value.
struct TCodBarFEBRABAN {
    std::string codigoBarra;
    std::string linhaDigitavelBloco1, linhaDigitavelBloco2, linhaDigitavelBloco3, linhaDigitavelBloco4;
    rtl::TDateTime DataVencimento = 0;
    double Valor = 0;
};

class TF_Titulo_Pagar_Detalhe_Modalidade : public TF_DetailGrid2 {
public:
    TF_Titulo_Pagar_Detalhe_Modalidade();
    ~TF_Titulo_Pagar_Detalhe_Modalidade() override;

    TPaginaModalidadeTitulo* Pagina = nullptr;

    ui::TSpeedButton* B_AtualizaCadForn = nullptr;
    ui::TSpeedButton* B_Leitor = nullptr;
    ui::TDBEdit* DBEdit2 = nullptr;   // paying bank
    ui::TDBText* DBText2 = nullptr;   // its name
    ui::TSpeedButton* SpeedButton6 = nullptr;  // "Pesquisa Banco"
    ui::TSpeedButton* SpeedButton7 = nullptr;  // "Cadastrar Bancos"
    ui::TPageControl* PageControl1 = nullptr;

    // The panels of a tax page ("Tributo") that follow the form of launch.
    struct PaineisTributo {
        ui::TPanel* FGTS = nullptr;
        ui::TPanel* Exercicio = nullptr;
        ui::TLabel* lblExercicio = nullptr;
        ui::TPanel* Parcela = nullptr;
        ui::TPanel* Receita = nullptr;
        ui::TPanel* OutrasEntidades = nullptr;
        ui::TPanel* Ie = nullptr;
        ui::TPanel* DividaAtiva = nullptr;
        ui::TPanel* TipoServico = nullptr;
        ui::TPanel* Honorario = nullptr;
        ui::TPanel* CodigoPagamento = nullptr;
        ui::TPanel* NumReferencia = nullptr;
        ui::TLabel* lblReferencia = nullptr;
        ui::TDBEdit* dbeReferencia = nullptr;
    };

    // A bank page, its page control of form-of-launch pages and its controls.
    struct PaginaBanco {
        int Banco = 0;
        bool Cnab240 = false;  // Bradesco's CNAB 240 page
        ui::TTabSheet* Tab = nullptr;
        ui::TPageControl* Formas = nullptr;
        std::vector<ui::TTabSheet*> Subpaginas;
        ui::TDBComboBox* Lista = nullptr;  // the form-of-launch list
        ui::TDBEdit* Valor = nullptr;
        // The payee's account: its bank (with search and name rule), agency and account.
        ui::TDBEdit* BancoFornecedor = nullptr;
        ui::TSpeedButton* PesquisaBanco = nullptr;
        int RegraBanco = 1;  // the name rules A1 to A5
        ui::TDBEdit* Agencia = nullptr;
        ui::TDBEdit* DigitoAgencia = nullptr;
        ui::TDBEdit* Conta = nullptr;
        ui::TDBEdit* DigitoConta = nullptr;
        // The slip page: the issuing bank, its search and name, the bar-code type and the bank register.
        ui::TTabSheet* PaginaBoleto = nullptr;
        ui::TDBEdit* BancoBoleto = nullptr;
        ui::TSpeedButton* PesquisaBancoBoleto = nullptr;
        ui::TLabel* NomeBancoBoleto = nullptr;
        ui::TDBEdit* TipoCodBar = nullptr;
        ui::TLabel* lblTipoCodBar = nullptr;  // the bar-code type's description
        ui::TSpeedButton* CadastraBanco = nullptr;
        int RegraBoleto = 1;  // B1 or B2
        ui::TPanel* NomeFavorecido = nullptr;
        ui::TPanel* DadosFavorecido = nullptr;
        PaineisTributo Tributo;  // empty when the bank has no tax page
        // The slip's entry: the free edit for a bar code or typeable line, its
        // layout group (0 bar code, 1 line), its label and the grid's value edit.
        ui::TEdit* CodBar = nullptr;
        ui::TRadioGroup* TipoLayout = nullptr;
        ui::TLabel* lblCodBar = nullptr;
        ui::TDBEdit* CampoBoleto = nullptr;
        // The bills page (bills and taxes with a collection bar code): the
        // bar-code edit, the four typeable-line blocks, the layout group (0 bar
        // code, 1 blocks), the due date and the amount; Sofisa and Banrisul
        // send the focus to block 1 (or the bar code) after a refusal.
        ui::TDBEdit* CodBarConta = nullptr;
        ui::TDBEdit* BlocosConta[4] = {};
        ui::TRadioGroup* TipoLayoutConta = nullptr;
        ui::TDBEdit* VencimentoConta = nullptr;
        ui::TDBEdit* ValorConta = nullptr;
        bool FocoContaBloco1 = false;
        // The tax page's INSS payment code and its search.
        ui::TDBEdit* CodigoPagamento = nullptr;
        ui::TSpeedButton* PesquisaCodigoPagamento = nullptr;
        // The forms of launch whose entry is checked on exit; the newer pages
        // look the form up inside a list text and want the supplier's bank first.
        std::vector<std::string> ModalidadesBoleto;
        std::string ListaModalidadesBoleto;
        bool AparaCodBar = false;  // Citibank trims the entry before cutting it
        // The codes and texts of a fixed list (empty for the data-driven banks).
        std::vector<std::pair<std::string, std::string>> Codigos;
    };
    std::vector<PaginaBanco> Bancos;
    ui::TRadioGroup* rgpBanrisulCamaraCompensacao = nullptr;
    ui::TPanel* pnlBanrisulPix = nullptr;
    ui::TRadioGroup* ckb_Banrisul_tipo_chave_pix = nullptr;
    ui::TDBEdit* edt_Banrisul_chave_pix = nullptr;
    ui::TDBRadioGroup* ckb_Banrisul_tipo_conta_pix = nullptr;
    // Safra's chamber, document kind and movement code (credit and slip pages),
    // Sofisa's and Sicoob's chambers and Sofisa's Pix page.
    ui::TDBRadioGroup* rgpSafraCamaraCompensacao = nullptr;
    ui::TDBRadioGroup* rgSafraTipoDocumento = nullptr;
    ui::TDBRadioGroup* rgSafraCodigoOcorrencia = nullptr;
    ui::TDBRadioGroup* rgSafraTipoDocumentoTT = nullptr;
    ui::TDBRadioGroup* rgSafraCodigoOcorrenciaTT = nullptr;
    ui::TDBRadioGroup* rgpSofisaCamaraCompensacao = nullptr;
    ui::TDBRadioGroup* cxDBRadioGroup28 = nullptr;
    ui::TDBRadioGroup* ckb_Sofisa_tipo_chave_pix = nullptr;
    ui::TDBEdit* edt_Sofisa_chave_pix = nullptr;
    ui::TDBMemo* edt_sofisa_pix_qrcode = nullptr;
    ui::TDBRadioGroup* ckb_sofisa_tipo_do_pagamento = nullptr;
    ui::TDBEdit* edtFilialCtb = nullptr;  // dbeFilialCitiBank
    ui::TLabel* lblFilialCtb = nullptr;   // lblFilialCitiBank
    ui::TSpeedButton* psqFilialCitiBank = nullptr;

    std::unique_ptr<db::TQuery> Q_ParametroPerifericos;
    std::unique_ptr<db::TQuery> Q_EmpresaLocal;
    std::unique_ptr<db::TQuery> Q_ModalidadePagFor;
    std::unique_ptr<db::TQuery> Q_FinalidadeDocPagto;
    std::unique_ptr<db::TQuery> Q_CompTipoServicoPagto;
    std::unique_ptr<db::TQuery> Q_FinalidadeTedPagto;
    // The bar-code field grid of the slip pages: DESCRICAO_CAMPO, VALOR_CAMPO, NOME_CAMPO.
    std::unique_ptr<db::TClientDataSet> Q_Grid;
    std::unique_ptr<db::TDataSource> DS_Grid;
    std::unique_ptr<devices::TComPort> ComPortLeitor;
    std::unique_ptr<devices::TComDataPacket> ComDataPacketLeitor;
    // Reads what the reader sent while its port is open (the port is polled).
    ui::TTimer* TimerLeitor = nullptr;

    std::string leiaute_pagfor;
    double NovoCodBanco = 0;
    // The form of launch the list-driven banks' set-up last cleared the row for.
    std::string V_ModalidadePagamento;
    std::string SQL_FilialCitiBank;
    std::string SQL_Boleto;
    // The GPS revenue codes with their descriptions and document types (Unibanco's tax page).
    std::string SQL_TipoDocUnb;

    // Binds every data control to the title editor's modality rows.
    void Liga(db::TDataSource* fonte);
    void FormCreate(ui::TObject* Sender) override;
    void FormShow(ui::TObject* Sender) override;
    void Grava() override;
    void B_GravaClick(ui::TObject* Sender) override;

    void MostraTabBanco();
    void AbreListasBanco();
    void ConfiguraTelaModalidade();
    void ConfiguraLeitor();
    void AjustaCamposBanrisul();
    void AjustaCamposSafra();
    void AjustaCamposSofisa();
    void AjustaCamposSicoob();
    // Banrisul's key type: the payee account editable for "Dados Bancários" or no key type.
    void ckb_Banrisul_tipo_chave_pixClick();
    // A chamber chosen on Banrisul's (or Safra's) page: the Pix panel follows
    // "PIX"; a form other than "45" loses its key and is told Pix needs it.
    void rgpBanrisulCamaraCompensacaoClick(bool banrisul);
    // The bar-code field grid's values into the row (every grid row, or the current one).
    void SetaValorCampoBoleto(bool todosCampos);
    // The slip page's bar-code field grid from the row's bar-code type and layout mode.
    void MontaCamposBoleto();
    // Cuts the visible slip page's entry into the row by its bar-code type's layout.
    void SetarCodBarraBoleto();
    // The 44-digit bar code of a 47-digit typeable line.
    static std::string LinhaDigitavelParaCodBarra(const std::string& Linha);
    // Collection bar codes: decoded (refused with a message when longer than 44
    // characters or when the general check digit is wrong), and whether one holds
    // a due date not before the title's emission (0: no emission date).
    static void DecodificaCodBarraArrecadacao(const std::string& CodBarra, TCodBarFEBRABAN& r, rtl::TDateTime Emissao);
    static bool DataVencimentoCodBarra(const std::string& CodBarra, rtl::TDateTime Emissao);
    static rtl::TDateTime VencimentoArrecadacao(const std::string& CodBarra, rtl::TDateTime Emissao);
    // The emission date of the title being edited (0 when there is none).
    rtl::TDateTime EmissaoTitulo() const;
    // The bills page of the paying bank (Bradesco's CNAB 240 page); null for other banks.
    PaginaBanco* PaginaConta();
    // "B": the bills page takes the bar code, any other mode the four blocks.
    void AlternaCodBarraLinhaDigitavel(const std::string& Modo);
    // The bills page's bar code left: blocks, line, value and due date into the row.
    void CodBarContaExit(PaginaBanco& Pagina);
    // A block of the typeable line left: checked; the fourth complete block makes the bar code.
    void BlocoContaExit(PaginaBanco& Pagina, ui::TDBEdit& Bloco);
    // The INSS payment code left: its parameter and description, or a message.
    void CodigoPagamentoExit();
    // The INSS payment codes in the global search; the chosen one into the row, then Saida.
    void PesquisaCodigoPagamentoClick(ui::TDBEdit& Edit, const std::function<void()>& Saida);
    // Unibanco's GPS revenue code and document type from the GPS code list.
    void psqCodPagGPSUnbClick(ui::TObject* Sender);
    void psqTipoDocUnbClick(ui::TObject* Sender);
    // The slip page of the paying bank (Bradesco by its layout); null for other banks.
    PaginaBanco* PaginaCodBar();
    // The entry edit's exit check, its Enter key, its layout group and clear button.
    void CodBarExit(PaginaBanco& Pagina);
    void CodBarKeyDown(PaginaBanco& Pagina, ui::Word& Key);
    void TipoLayoutClick(PaginaBanco& Pagina);

    // Pix keys: the key field's limit per key type, the characters a telephone
    // or CPF/CNPJ key takes (a telephone gets "+55" before its first digit) and
    // the check of the row's key on leaving it, before a Pix save and before
    // "Atualizar Fornecedor".
    static int LimiteChavePix(const std::string& TipoChave);
    static void FiltraChavePix(const std::string& TipoChave, std::string& Texto, char32_t& Key);
    void ValidaChavePix();
    // A new key type: the key field's limit, and on Itaú's page an emptied key.
    void TipoChavePixChange(ui::TCustomEdit& Chave, const std::string& TipoChave, bool Esvazia);
    void DBM_chave_pixExit(ui::TObject* Sender);
    // A form of launch chosen on a bank's list.
    void FormaLancamentoChange(PaginaBanco& Pagina);
    void DefineModalidadeBrasil();
    void DBEdit2Exit(ui::TObject* Sender);
    void edtFilialCtbExit(ui::TObject* Sender);
    void B_AtualizaCadFornClick(ui::TObject* Sender);

    // Look-ups: the paying bank's and a page's bank searches, the payee bank
    // of an account, the bank that issued a slip, the Citibank branch, the
    // INSS parameter of HSBC and the bank register.
    void SpeedButton6Click(ui::TObject* Sender);
    void PesquisaBancoClick(PaginaBanco& Pagina, ui::TDBEdit& Edit);
    void BancoFornecedorExit(PaginaBanco& Pagina);
    void BancoBoletoExit(PaginaBanco& Pagina);
    void psqFilialCitiBankClick(ui::TObject* Sender);
    void SpeedButton9Click(ui::TObject* Sender);
    void DBEdit11Exit(ui::TObject* Sender);
    void CadastrarBancosClick(ui::TObject* Sender);
    // The bank's default bar-code type (0 when it has none).
    static double TipoCodBarPadrao(double CodigoBanco);
    // The bar-code type edit of a slip page left: its description and the field grid.
    void TipoCodBarExit(PaginaBanco& Pagina);
    // The slip bank's bar-code types in the global search; the chosen one into the row.
    void PesquisaTipoCodBarClick(PaginaBanco& Pagina);
    // One reading of the bar-code reader: into the entry edit of the row's paying bank.
    void ComDataPacketLeitorPacket(const std::string& Str);
    void B_LeitorClick(ui::TObject* Sender);

    // The show-time set-up of Bradesco's own layout and of HSBC.
    void ConfiguraBradescoPagFor();
    void ConfiguraHsbc();
    void RaruzoRadioGroup2Click(ui::TObject* Sender);

    // The controls the title editor focuses after a refusal.
    ui::TWinControl* ValorModalidade() const;
    ui::TWinControl* DescricaoModalidade() const;
    PaginaBanco* PaginaVisivel();
    PaginaBanco& PaginaDoBanco(int Banco, bool Cnab240 = false);
    // A control of the editor by its name.
    template <class T>
    T& C(const char* Nome) const {
        auto* c = dynamic_cast<T*>(FindComponent(Nome));
        if (!c) throw rtl::Exception(std::string("TF_Titulo_Pagar_Detalhe_Modalidade has no ") + Nome);
        return *c;
    }

    // The supplier register's update right of the user.
    static bool PodeAtualizarFornecedor();

private:
    db::TDataSet& Linha() { return *MainTable; }
    void CriaPaginas();
    void LigaEventos();
    // The payee edits the last showing made read-only for a title's separate payee.
    std::vector<ui::TDBEdit*> bloqueadosFavorecido_;
    void CriaControlesBancos();
    void CriaEntradasBoleto();
    // The field grid is being built or walked: its own moves copy nothing.
    bool gradeOcupada_ = false;
    void CriaLeitor();
    void CriaEntradasConta();
    void CriaControlesListas();
    void CriaCodigosPagamento();
    // The tax pages' own fields (taxpayer, revenue code, period, amounts)
    // in their panels, and every tax page laid out on its lines.
    void CriaCamposTributo();
    void DispoeTributos();
    // Each bank page's common fields with their labels, on the page's lines.
    void DispoeLinhasBancos();
    // The bank pages' own groups, panels and fields with their captions and labels.
    void DispoeControlesBancos();
    // The list-driven banks' tax page for a form of launch: period label and
    // length, reference number and payment code shown for form 16 only.
    void TributoListaBanco(PaginaBanco& p, const std::string& codigo);
    // The list-driven banks' pages and, on a new row, their resets.
    void ConfiguraListaBanco(PaginaBanco& p, const std::string& codigo);
    void MostraSubpagina(PaginaBanco& p, int i);
    void ContaEditavel(PaginaBanco& p, bool editavel);
    bool AjustaCamposComum();
    void AjustaCamposCooperativa(PaginaBanco& p);
    void AjustaTributo(PaginaBanco& p, bool semReferencia);
    void LimpaEntradaBoleto(PaginaBanco& p, bool entrada, bool tipo);
    void LigaChavesPix();
    void CortaCodBar(PaginaBanco& Pagina, const std::string& entrada);
    void VerificaBanrisul();
    // The payee bank a row falls back to: its own, the supplier's, the supplier's active account's.
    rtl::Variant BancoFornecedorPadrao();
    void SemFavorecido();
    void LimpaConta(bool banco);
    void LimpaInss();
    void LimpaParaPix(const std::string& codigo);
    // An empty Pix key and key type of the row from the supplier register.
    void ChavePixDoFornecedor();
    void BoletoFgts(PaginaBanco& p);
    void LimpaContribuinte();
    // The per-bank parts of the screen set-up.
    void ConfiguraBrasil(PaginaBanco& p, const std::string& codigo);
    void ConfiguraReal(PaginaBanco& p, const std::string& codigo);
    void ConfiguraUnibanco(PaginaBanco& p, const std::string& codigo);
    void ConfiguraCitibank(PaginaBanco& p, const std::string& codigo);
    void ConfiguraItau(PaginaBanco& p, const std::string& codigo);
    void ConfiguraBradescoCnab240(PaginaBanco& p, const std::string& codigo);
    void ConfiguraSantander(PaginaBanco& p, const std::string& codigo);
    void ConfiguraBradescoProprio(PaginaBanco& p, const std::string& codigo);
    void PadroesFavorecido(PaginaBanco& p);
    // The form-of-launch handlers of the banks with their own rules.
    void FormaReal(int posicao, const std::string& codigo);
    void FormaUnibanco(int posicao, const std::string& codigo);
    void FormaCitibank(const std::string& codigo);
    void FormaItau(const std::string& codigo);
    void FormaSantander(int posicao, const std::string& codigo);
    void FormaBradescoCnab240(const std::string& codigo);
    void FormaBradescoPagFor(const std::string& codigo);
    void FormaHsbc(int posicao, const std::string& codigo);
};

extern TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade;
