#pragma once
// "Detalhes do Cheque": one cheque line of the settlement editor's
// Q_Transacao_Recebimento_Cheque, saved (applied and committed) at once. Its
// bank, agency, account and number are typed, or split from the CMC-7 line
// the workstation's reader sends or types; a line whose check digits fail
// fills nothing.
#include <memory>
#include <string>

#include "common/forms/C_DetailGrid2.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "receivables/U_Recebimento_Titulo_Cheque_Detalhe.h"

class TF_Liquidacao_Titulo_Detalhe_Cheque : public TF_DetailGrid2 {
public:
    TF_Liquidacao_Titulo_Detalhe_Cheque();
    ~TF_Liquidacao_Titulo_Detalhe_Cheque() override;

    ui::TDBEdit* DBEdit1 = nullptr;  // CODIGO_BANCO
    ui::TSpeedButton* b_banco = nullptr;
    ui::TDBText* DBTextBanco = nullptr;  // NOME_BANCO
    ui::TDBEdit* DBEdit7 = nullptr;      // CODIGO_AGENCIA
    ui::TDBEdit* DBEdit2 = nullptr;      // NUMERO_CONTA
    ui::TDBEdit* DBEdit3 = nullptr;      // NUMERO_CHEQUE
    ui::TDBEdit* DBEdit9 = nullptr;      // VALOR
    ui::TDBEdit* DBEdit5 = nullptr;      // PORTADOR
    ui::TDBEdit* DBEdit12 = nullptr;     // CODIGO_ESPECIE
    ui::TSpeedButton* B_Especie = nullptr;
    ui::TDBText* DBTextEspecie = nullptr;  // DESCRICAO_ESPECIE
    ui::TDBEdit* DBEdit4 = nullptr;        // CODIGO_BARRA
    ui::TSpeedButton* B_CodigoBarra = nullptr;
    ui::TDBEdit* DBEdit6 = nullptr;  // CODIGO_CLIENTE_EMITENTE
    ui::TSpeedButton* b_emitente = nullptr;
    ui::TDBText* DBTextEmitente = nullptr;     // RAZAO_SOCIAL_EMITENTE
    ui::TDBDateEdit* DBDateEdit1 = nullptr;    // DATA_VENCIMENTO_ORIGINAL
    ui::TDBDateEdit* DBDateEdit2 = nullptr;    // DATA_VENCIMENTO
    ui::TDBDateEdit* RaruzoDBDateTimeEdit1 = nullptr;  // DATA_EMISSAO
    ui::TDBEdit* DBEdit8 = nullptr;            // CODIGO_OBJETO_CUSTO
    ui::TSpeedButton* b_objeto_custo = nullptr;
    ui::TDBText* DBTextObjetoCusto = nullptr;  // DESCRICAO_OBJETO_CUSTO
    ui::TDBText* DBTextMoeda = nullptr;        // the settlement's DESCRICAO_INDICE
    ui::TSpeedButton* B_Porta = nullptr;       // "Configurar"

    int utiliza_leitor_cheque = 0;
    std::string Tipo_Leitor;
    std::unique_ptr<TLeitorChequeCMC7> Leitor;
    // ComLed1's hint: "Leitor Ativado" while the port is open.
    const std::string& ComLed1Hint() const { return Leitor->ComLedHint; }

    void FormShow(ui::TObject* Sender) override;
    void FormClose(ui::TObject* Sender, ui::TCloseAction& Action) override;
    void ConfiguraLeitor();
    // A packet of the reader, or the code field's line.
    void ComDataPacket1Packet(const std::string& Pacote);
    void PoeLinha(const TLinhaCMC7& Linha);
    void DBEdit1Exit();
    void DBEdit4Exit();
    void DBEdit6Exit();
    void DBEdit8Exit();
    void DBEdit12Exit();
    void DBDateEdit1Exit();
    void B_CodigoBarraClick();
    void B_PortaClick();
};

extern TF_Liquidacao_Titulo_Detalhe_Cheque* F_Liquidacao_Titulo_Detalhe_Cheque;
