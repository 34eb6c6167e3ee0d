#pragma once
// The printed slip layouts: one A4 page of up to four sections (delivery
// receipt, payer's receipt, registration slip, compensation slip) as a
// banded report. Every field and caption is a component under its own name;
// the slip's fill routines write them, the layouts read nothing themselves.
#include <string>
#include <utility>
#include <vector>

#include "platform/print/Report.h"

class TBoletoLayout {
public:
    virtual ~TBoletoLayout() = default;
    TBoletoLayout(const TBoletoLayout&) = delete;
    TBoletoLayout& operator=(const TBoletoLayout&) = delete;

    print::TReport Report;
    print::TBand& QRBandComprovanteEntrega;  // delivery receipt (title band)
    print::TBand& QRSubDetail1;              // payer's receipt
    print::TBand& QRFichaRegistro;           // registration slip
    print::TBand& bandDetalhe;               // compensation slip (summary band)

    // The component of that name; nullptr when the layout has none.
    print::TReportComponent* Componente(const std::string& nome) const { return Report.FindComponent(nome); }
    print::TLabel* Rotulo(const std::string& nome) const;
    print::TImage* Imagem(const std::string& nome) const;
    print::TMemo* Memo(const std::string& nome) const;
    print::TBarcode2of5* imgCodigoBarras3 = nullptr;

    // The logo pictures of a section (suffix "Entrega", "", "2" or "3") and the
    // bank code each belongs to, in the order they were placed.
    const std::vector<std::pair<std::string, print::TImage*>>& Logotipos(const std::string& secao) const;

    // The band of a section: "Entrega", "" (payer's receipt), "2" or "3".
    print::TBand& Secao(const std::string& secao);

    // Design pixels (794 to the page's 210 mm) to millimetres.
    static double Px(double pixels) { return pixels * 210.0 / 794.0; }

protected:
    struct TAlturas {
        double Entrega, Recibo, Registro, Compensacao;  // design pixels
    };
    explicit TBoletoLayout(const TAlturas& alturas);

    // A logo of bankCode under name, stacked at the top left of the section.
    void Logotipo(const std::string& secao, const std::string& nome, const std::string& banco);

private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, print::TImage*>>>> logotipos_;
};

// The layouts whose compensation slip has the band event.
class TBoletoComEvento : public TBoletoLayout {
public:
    // Bound to bandDetalhe's BeforePrint. The bars are vector operations
    // drawn when the band prints: nothing to repaint, the band prints as it is.
    void bandDetalheBeforePrint(print::TBand& Sender, bool& PrintBand);

protected:
    explicit TBoletoComEvento(const TAlturas& alturas);
};

// Every bank not listed below, bank 399 with registered collection, and the
// slip pictures of every bank.
class TBoleto : public TBoletoComEvento {
public:
    TBoleto();
};

class TBoleto021 : public TBoletoComEvento {
public:
    TBoleto021();
};

class TBoleto104 : public TBoletoComEvento {
public:
    TBoleto104();
};

// Bank 399 without registered collection.
class TBoletoSemRegistro : public TBoletoLayout {
public:
    TBoletoSemRegistro();
};

// The badge a bank's logo picture shows: its short name in a frame (PNG);
// empty for a bank without a badge.
const std::vector<uint8_t>& LogotipoBanco(const std::string& banco);
