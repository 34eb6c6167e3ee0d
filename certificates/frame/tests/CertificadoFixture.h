#pragma once
// A certificate screen over a copy of the demo database, prepared as the
// host prepares it, with the clock on 18/12/2026.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "certificates/frame/PerfilCertificado.h"
#include "platform/db/Database.h"
#include "platform/db/engine/Connection.h"
#include "platform/host/TF_CertificadoSanitario.h"
#include "platform/ui/Component.h"
#include "platform/ui/Dialogs.h"

class CertificadoFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // "calculo_faturamento" on or off "METODO_C".
    void MetodoC(bool ligado);
    // Selection, queries and fields as the host leaves them; the page of the profile set and the job open.
    void Prepara(const std::vector<int64_t>& pedidos, const certificados::TPerfilCertificado* perfil = nullptr);
    // The call log of the open job, one line per call: "page row column font component text [result]".
    std::string Chamadas() const;
    std::vector<std::string> Paginas() const;
    int64_t Conta(const std::string& sql);
    // Keeps the first n lines of an invoice (the demo invoices carry their order's number).
    void Itens(int64_t nota, int n);
    // The component whose job log the checks read (the one the job was opened on).
    virtual const print::TRDprint& Log() const { return *tela_->RDprint1; }
    // "page:row:column:text" of the calls whose text starts with prefixo (texts cut at 20, "~" marking the cut).
    std::vector<std::string> Onde(const std::string& prefixo) const;
    // The text printed at a position ("-" when nothing was).
    std::string Em(int pagina, int linha, int coluna) const;

    std::unique_ptr<db::Connection> conn_;
    db::TDatabase base_;
    ui::TOwned<hostscreens::TF_CertificadoInspecao> tela_;
};

// The message boxes a job shows, each answered OK and kept as "Icon: text".
class Mensagens : public ui::TInteraction {
public:
    ui::TDialogAnswer Ask(const ui::TDialogRequest& r) override {
        vistas.push_back(ui::MsgDlgTypeToText(r.Icon) + ": " + r.Text);
        return {ui::mrOk, {}};
    }
    void RunModal(ui::TCustomForm&) override {}
    std::vector<std::string> vistas;
};

// The pages as one text, each after "---- página N".
std::string Junta(const std::vector<std::string>& paginas);

// The call log as text, the way the golden files keep it.
std::string TextoChamadas(const print::TRDprint& rd);
// The golden file under certificates/frame/tests/golden; a missing file fails.
void ComparaComArquivo(const std::string& nome, const std::string& obtido);

