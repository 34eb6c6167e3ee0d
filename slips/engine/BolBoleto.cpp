/*
 * Builds the printed slip as four report bands: delivery receipt, payer's receipt, registration
 * slip and compensation slip. Each layout's constructor first places the bank logos, then calls
 * MontarSecoes, which draws the bands through a TMontador apiece with the choices in TOpcoes. Text
 * fields start empty and are found later by name, so a component's name plus its section suffix is
 * a contract with the code that fills them. Positions are given in design pixels and converted by
 * Px. The logo pictures are drawn once, on the first request, and shared afterwards.
 */
#include "slips/engine/BolBoleto.h"

#include <algorithm>
#include <initializer_list>
#include <map>
#include <mutex>

#include "platform/print/Render.h"

namespace {

using print::TAlignment;
using print::TBand;

// The right-hand column of the full sections (due date, our number, amounts).
constexpr double kColuna = 530;
// Full width of a section. Less kColuna it leaves 188 pixels for the right-hand column.
constexpr double kLargura = 718;

// Places the components of one section, in design pixels from the band's
// top-left corner.
class TMontador {
public:
    // The band is held by reference and must outlive the builder; the components belong to the
    // band, so they stay when the builder goes.
    TMontador(TBand& band, std::string sufixo) : band_(band), s_(std::move(sufixo)) {}

    // Uses the name as given. Callers that want the section suffix have to append it themselves,
    // as Campo does.
    print::TLabel& Rotulo(const std::string& nome, double x, double y, double w, double h, const std::string& texto,
                          double tamanho = 6, bool negrito = false, TAlignment alinhamento = TAlignment::Left) {
        auto& l = band_.Add<print::TLabel>(nome);
        Posicao(l, x, y, w, h);
        l.Caption = texto;
        l.Font.Name = "Liberation Sans";
        l.Font.Size = tamanho;
        l.Font.Bold = negrito;
        l.Alignment = alinhamento;
        return l;
    }
    // A caption of the layout, named after its position when the fill never names it.
    print::TLabel& Legenda(double x, double y, double w, const std::string& texto) {
        return Rotulo("QRLabel" + s_ + "_" + std::to_string(++legendas_), x, y, w, 9, texto, 6);
    }
    // A field written by the fill: name + the section suffix.
    print::TLabel& Campo(const std::string& nome, double x, double y, double w, double tamanho = 8,
                         bool negrito = false, TAlignment alinhamento = TAlignment::Left) {
        // The height follows the font: size 8 gives 12.8 pixels.
        return Rotulo(nome + s_, x, y, w, tamanho * 1.6, "", tamanho, negrito, alinhamento);
    }
    // A captioned box: the caption at its top, the field under it.
    print::TLabel& Caixa(const std::string& campo, const std::string& legenda, double x, double y, double w,
                         TAlignment alinhamento = TAlignment::Left, bool negrito = false) {
        Legenda(x + 2, y + 1, w - 4, legenda);
        // The field starts 11 pixels down and, at size 8, ends at 23.8, inside the 25-pixel rows
        // of the grid.
        return Campo(campo, x + 2, y + 11, w - 4, 8, negrito, alinhamento);
    }
    void Horizontal(double x, double y, double w, double peso = 0.2) {
        auto& l = band_.Add<print::TLine>();
        // A rule has no height of its own; its thickness comes from Weight.
        Posicao(l, x, y, w, 0);
        l.Weight = peso;
    }
    void Vertical(double x, double y, double h, double peso = 0.2) {
        auto& l = band_.Add<print::TLine>();
        Posicao(l, x, y, 0, h);
        l.Vertical = true;
        l.Weight = peso;
    }
    // A dashed cut line across the band.
    void Corte(double y) {
        auto& l = band_.Add<print::TLine>();
        Posicao(l, 0, y, kLargura, 0);
        l.Weight = 0.15;
        // Unlike the weight, the dash length is a design measure and goes through Px like the
        // positions.
        l.Dash = TBoletoLayout::Px(4);
    }
    const std::string& Sufixo() const { return s_; }
    TBand& Band() { return band_; }

    // Takes raw design pixels. A value already passed through Px would be scaled twice.
    static void Posicao(print::TReportComponent& c, double x, double y, double w, double h) {
        c.Left = TBoletoLayout::Px(x);
        c.Top = TBoletoLayout::Px(y);
        c.Width = TBoletoLayout::Px(w);
        c.Height = TBoletoLayout::Px(h);
    }

private:
    TBand& band_;
    std::string s_;
    // Starts again at zero in each TMontador. A second builder on the same band with the same
    // suffix should therefore avoid Legenda, or a name such as QRLabel_1 would be given twice.
    int legendas_ = 0;
};

// A captioned box of a row of boxes, with the rule at its left.
struct TColuna {
    // Null for the signature boxes of the delivery receipt, which have a caption but no field.
    // Such an entry must not reach LinhaDeCaixas, because a std::string can't be built from a null
    // pointer.
    const char* campo;
    const char* legenda;
    double x, w;
    TAlignment alinhamento = TAlignment::Left;
    bool negrito = false;
};

// Places each box from its own x and width, so the caller has to make neighbours meet: a box at
// 100 with width 130 is followed by one at 230.
void LinhaDeCaixas(TMontador& m, double y, std::initializer_list<TColuna> colunas) {
    for (const TColuna& c : colunas) {
        m.Caixa(c.campo, c.legenda, c.x, y, c.w, c.alinhamento, c.negrito);
        // A box at the left edge gets no rule. The length 25 is the row height that callers use
        // for their horizontal rules.
        if (c.x > 0) m.Vertical(c.x, y, 25);
    }
}

// Selects the few differences between the three full sections; the names get their suffix from the
// TMontador, which the caller must pair with the right value.
enum class TSecao { Recibo, Registro, Compensacao };

struct TOpcoes {
    bool NomeBanco = true;        // bank-name labels txtNomeBanco
    bool CIP = true;              // the CIP box (else the box is "Parcela" or blank)
    bool Parcela = false;         // txtParcela in place of CIP
    bool CabecalhoRecibo = true;  // txtLinhaDigitavel / lblReciboPagador on the payer's receipt
    bool EnderecoCedente = true;  // txtEnderecoCedente under the assignor's name
    bool ChaveASBACE = false;     // txtChaveASBACE1..3
    std::string LocalPagamento = "Local de Pagamento";  // design caption
};

// Tops (design pixels) of the second row of each full section; the Part's
// name and address positions hang off them.
double TopoBeneficiario(TSecao secao) { return secao == TSecao::Registro ? 57 : 59; }

// Header, grid and payer box shared by the payer's receipt, the registration
// slip and the compensation slip; returns the bottom of the payer box.
double MontarFicha(TMontador& m, TSecao secao, const TOpcoes& o) {
    // The receipt's suffix is empty, yet its ASBACE key is numbered 1, so that field needs a
    // suffix of its own.
    const std::string& s = m.Sufixo();
    const std::string sufixoASBACE = secao == TSecao::Recibo ? "1" : secao == TSecao::Registro ? "2" : "3";
    // header: logo or bank name, code, section title or typeable line
    if (o.NomeBanco) m.Campo("txtNomeBanco", 0, 8, 132, 10, true, TAlignment::Center);
    m.Vertical(136, 2, 30, 0.5);
    m.Campo("txtCodigoBanco", 138, 3, 74, 18, true, TAlignment::Center);
    m.Vertical(214, 2, 30, 0.5);
    // The receipt gets no title here, because MontarSecoes adds its header afterwards.
    if (secao == TSecao::Compensacao) {
        m.Campo("txtLinhaDigitavel", 218, 9, 500, 11.5, true, TAlignment::Right);
    } else if (secao == TSecao::Registro) {
        m.Rotulo("lblFichaCaixa", 218, 10, 500, 16, "Ficha de Registro", 10, true, TAlignment::Right);
    }
    m.Horizontal(0, 32, kLargura, 0.5);

    // local of payment and due date
    const double r2 = TopoBeneficiario(secao);
    m.Rotulo("lblLocalPagamento" + s, 2, 33, kColuna - 4, 9, o.LocalPagamento);
    m.Campo("txtLocalPagamento", 2, 44, kColuna - 4, 8);
    m.Caixa("txtDataVencimento", "Vencimento", kColuna, 32, kLargura - kColuna, TAlignment::Right, true);
    m.Horizontal(0, r2, kLargura);

    // assignor: the caption and the name move with the address (the fill)
    const double r3 = r2 + 31;
    m.Rotulo("lblNomeCedente" + s, 2, r2 + 4, 46, 9, "Beneficiário");
    m.Campo("txtNomeCedente", 48, r2 + 2, kColuna - 52, 8);
    if (o.EnderecoCedente) m.Campo("txtEnderecoCedente", 48, r2 + 15, kColuna - 52, 7);
    m.Caixa("txtAgenciaCodigoCedente", "Agência/Código Beneficiario", kColuna, r2, kLargura - kColuna,
            TAlignment::Right);
    m.Horizontal(0, r3, kLargura);

    // document row
    const double r4 = r3 + 25;
    // Each row's top is the previous one plus its height, so changing one height moves everything
    // below it.
    LinhaDeCaixas(m, r3,
                  {{"txtDataDocumento", "Data do Documento", 0, 100},
                   {"txtNumeroDocumento", "Número do Documento", 100, 130},
                   {"txtEspecieDocumento", "Espécie Doc.", 230, 80},
                   {"txtAceite", "Aceite", 310, 60},
                   {"txtDataProcessamento", "Data do Processamento", 370, 160}});
    m.Caixa("txtNossoNumero", "Nosso Número", kColuna, r3, kLargura - kColuna, TAlignment::Right);
    m.Horizontal(0, r4, kLargura);

    // bank-use row
    const double r5 = r4 + 25;
    m.Caixa("txtUsoBanco", "Uso do Banco", 0, r4, 90);
    // Parcela is tested before CIP and wins if both are set. With both off the cell stays blank.
    if (o.Parcela)
        m.Caixa("txtParcela", "Parcela", 90, r4, 60);
    else if (o.CIP)
        m.Caixa("txtCIP", "CIP", 90, r4, 60);
    LinhaDeCaixas(m, r4,
                  {{"txtCarteira", "Carteira", 150, 80},
                   {"txtEspecieMoeda", "Espécie", 230, 60},
                   {"txtQuantidadeMoeda", "Quantidade", 290, 110},
                   {"txtValorMoeda", "Valor", 400, 130}});
    // This cell is placed outside LinhaDeCaixas, so its left rule is drawn by hand, even when the
    // cell is blank.
    m.Vertical(90, r4, 25);
    m.Caixa("txtValorDocumento", "(=) Valor do Documento", kColuna, r4, kLargura - kColuna, TAlignment::Right, true);
    m.Horizontal(0, r5, kLargura);

    // instructions and the amount boxes beside them
    const double r6 = r5 + 125;
    m.Rotulo("lblInstrucoes" + s, 2, r5 + 1, kColuna - 4, 9, "Instruções");
    auto& memo = m.Band().Add<print::TMemo>("txtInstrucoes" + s);
    TMontador::Posicao(memo, 4, r5 + 12, kColuna - 8, 110);
    memo.Font.Size = 8;
    // Without stretching the text keeps to its 110 pixels, which end 122 below the row's top and 3
    // above the next rule.
    memo.Stretch = false;
    memo.WordWrap = true;
    struct Valor {
        const char* campo;
        const char* legenda;
        // Set for captions that must be found by name; the section suffix is added to it. Null
        // gives the caption an automatic name from Legenda.
        const char* nomeLegenda;
    };
    const Valor valores[] = {{"txtValorDescontoAbatimento", "(-) Desconto/Abatimento", nullptr},
                             {"txtValorDescontoAbatimentoB", "(-) Outras Deduções", "lblOutrasDeducoes"},
                             {"txtValorMoraMulta", "(+) Mora/Multa", nullptr},
                             {"txtValorMoraMultaB", "(+) Outros Acréscimos", "lblOutrosAcrescimos"},
                             {"txtValorCobrado", "(=) Valor Cobrado", nullptr}};
    // Five boxes of 25 pixels fill exactly the 125 between r5 and r6, so another amount would need
    // a taller row.
    double y = r5;
    for (const Valor& v : valores) {
        if (v.nomeLegenda)
            m.Rotulo(v.nomeLegenda + s, kColuna + 2, y + 1, kLargura - kColuna - 4, 9, v.legenda);
        else
            m.Legenda(kColuna + 2, y + 1, kLargura - kColuna - 4, v.legenda);
        m.Campo(v.campo, kColuna + 2, y + 11, kLargura - kColuna - 4, 8, false, TAlignment::Right);
        y += 25;
        // The last box gets no rule of its own, since the full-width rule at r6 closes it.
        if (y < r6) m.Horizontal(kColuna, y, kLargura - kColuna);
    }
    // One line separates the right-hand column over all the rows, from the header down to the
    // payer box.
    m.Vertical(kColuna, 32, r6 - 32);
    m.Horizontal(0, r6, kLargura);

    // payer, guarantor and the write-off code
    m.Legenda(2, r6 + 1, 40, "Pagador");
    m.Campo("txtSacadoNome", 40, r6 + 2, 330, 8);
    m.Campo("txtSacadoCPFCGC", 375, r6 + 2, 153, 8);
    m.Campo("txtSacadoRuaNumeroComplemento", 40, r6 + 14, 488, 7);
    m.Campo("txtSacadoCEPBairroCidadeEstado", 40, r6 + 25, 488, 7);
    // The registration slip has no guarantor fields, so names such as txtSacadoAvalistaNome2 don't
    // exist.
    if (secao != TSecao::Registro) {
        m.Rotulo("lblSacadoAvalista" + s, 2, r6 + 39, 70, 9, "Sacador / Avalista ");
        m.Campo("txtSacadoAvalistaNome", 72, r6 + 38, 298, 7);
        m.Campo("txtSacadoAvalistaCPFCGC", 375, r6 + 38, 153, 7);
    }
    m.Legenda(kColuna + 2, r6 + 25, kLargura - kColuna - 4, "Código de Baixa");
    m.Campo("txtCodigoBaixa", kColuna + 2, r6 + 35, kLargura - kColuna - 4, 7, false, TAlignment::Right);
    if (o.ChaveASBACE) m.Rotulo("txtChaveASBACE" + sufixoASBACE, kColuna + 2, r6 + 2, kLargura - kColuna - 4, 10, "", 5.5);
    m.Horizontal(0, r6 + 52, kLargura, 0.5);
    // With the assignor's row at 59 this is 59+31+25+25+125+52 = 317; on the registration slip,
    // where it starts at 57, it is 315.
    return r6 + 52;
}

void MontarEntrega(TMontador& m, const TOpcoes& o) {
    // The receipt's grid stops here; the rest of the width holds the list of reasons for not
    // delivering.
    const double esquerda = 530;
    if (o.NomeBanco) m.Campo("txtNomeBanco", 0, 8, 132, 10, true, TAlignment::Center);
    m.Vertical(136, 2, 30, 0.5);
    m.Campo("txtCodigoBanco", 138, 3, 74, 18, true, TAlignment::Center);
    m.Vertical(214, 2, 30, 0.5);
    m.Rotulo("lblComprovanteEntrega", 218, 10, esquerda - 220, 16, "Comprovante de Entrega", 10, true,
             TAlignment::Right);
    m.Horizontal(0, 32, kLargura, 0.5);

    m.Rotulo("lblLocalPagamentoEntrega", 2, 33, 396, 9, o.LocalPagamento);
    m.Campo("txtLocalPagamento", 2, 44, 396, 7);
    m.Caixa("txtDataVencimento", "Vencimento", 400, 32, esquerda - 400, TAlignment::Right, true);
    m.Vertical(400, 32, 25);
    m.Horizontal(0, 57, esquerda);
    m.Caixa("txtNomeCedente", "Beneficiário", 0, 57, 330);
    m.Caixa("txtAgenciaCodigoCedente", "Agência/Código Beneficiario", 330, 57, esquerda - 330, TAlignment::Right);
    m.Vertical(330, 57, 25);
    m.Horizontal(0, 82, esquerda);
    LinhaDeCaixas(m, 82,
                  {{"txtNumeroDocumento", "Número do Documento", 0, 120},
                   {"txtDataProcessamento", "Data do Processamento", 120, 110},
                   {"txtNossoNumero", "Nosso Número", 230, 150},
                   {"txtEspecieMoeda", "Espécie", 380, 50},
                   {"txtValorDocumento", "(=) Valor do Documento", 430, esquerda - 430, TAlignment::Right, true}});
    m.Horizontal(0, 107, esquerda);
    m.Caixa("txtSacadoNome", "Pagador", 0, 107, esquerda);
    m.Horizontal(0, 132, esquerda);
    const TColuna recebimento[] = {{nullptr, "Recebi(emos) o bloqueto", 0, 200},
                                   {nullptr, "Data", 200, 90},
                                   {nullptr, "Assinatura", 290, 150},
                                   {nullptr, "Entregador", 440, 90}};
    // Drawn without LinhaDeCaixas because these boxes have no field and are 40 pixels high instead
    // of 25, to leave room for handwriting.
    for (const TColuna& c : recebimento) {
        m.Legenda(c.x + 2, 133, c.w - 4, c.legenda);
        if (c.x > 0) m.Vertical(c.x, 132, 40);
    }
    m.Horizontal(0, 172, esquerda);
    m.Vertical(esquerda, 32, 140, 0.5);

    // the carrier's reasons for not delivering
    auto& titulo = m.Band().Add<print::TMemo>("QRLabelMotivos");
    TMontador::Posicao(titulo, esquerda + 6, 34, kLargura - esquerda - 8, 22);
    titulo.Text = "Motivos de não entrega(para uso da empresa entregadora)";
    titulo.Font.Size = 5.5;
    titulo.Font.Bold = true;
    titulo.Stretch = false;
    const char* const motivos[] = {"(  ) Mudou-se", "(  ) Recusado", "(  ) Desconhecido", "(  ) Ausente",
                                   "(  ) Não Procurado", "(  ) Endereço insuficiente", "(  ) Não existe n. indicado",
                                   "(  ) Falecido", "(  ) Outros(anotar no verso)"};
    // Nine reasons at steps of 12.5 put the last at 157, ending at 166, above the grid's bottom at
    // 172.
    double y = 57;
    for (const char* motivo : motivos) {
        m.Legenda(esquerda + 10, y, kLargura - esquerda - 12, motivo);
        y += 12.5;
    }
    m.Corte(180);
}

// The payer's receipt's bottom: mechanical authentication and the cheque note.
void RodapeRecibo(TMontador& m, double y) {
    // The y passed in is the bottom of the payer box. From 317 the cheque note takes three lines
    // at 320, 330 and 340 and ends at 349.
    m.Legenda(kColuna, y + 3, kLargura - kColuna, "Autenticação mecânica");
    m.Legenda(2, y + 3, 500, "Recebimento através do cheque núm.");
    m.Legenda(2, y + 13, 500, "Esta quitação só terá validade após o pagamento do cheque pelo");
    m.Legenda(2, y + 23, 500, "banco pagador.");
}

}  // namespace

// ---- layouts ----

TBoletoLayout::TBoletoLayout(const TAlturas& alturas)
    : QRBandComprovanteEntrega(Report.Title),
      QRSubDetail1(Report.AddSubDetail("QRSubDetail1", Px(alturas.Recibo))),
      QRFichaRegistro(Report.AddSubDetail("QRFichaRegistro", Px(alturas.Registro))),
      bandDetalhe(Report.Summary) {
    // The band members are initialised from Report, so Report has to be constructed before them.
    Report.PageSetup.PaperSize = print::TPaperSize::A4;
    Report.PageSetup.Orientation = print::TOrientation::Portrait;
    Report.PageSetup.MarginTop = 5;
    Report.PageSetup.MarginLeft = 10;
    Report.PageSetup.MarginRight = 10;
    Report.PageSetup.MarginBottom = 0;
    QRBandComprovanteEntrega.Name = "QRBandComprovanteEntrega";
    // The title and summary bands already exist in the report and get their height here; the two
    // sub-details received theirs when they were added.
    QRBandComprovanteEntrega.Height = Px(alturas.Entrega);
    bandDetalhe.Name = "bandDetalhe";
    bandDetalhe.Height = Px(alturas.Compensacao);
}

// Gives null when the component is not a label, so callers must test the result. Imagem and Memo
// do the same for their types.
print::TLabel* TBoletoLayout::Rotulo(const std::string& nome) const {
    return dynamic_cast<print::TLabel*>(Componente(nome));
}
print::TImage* TBoletoLayout::Imagem(const std::string& nome) const {
    return dynamic_cast<print::TImage*>(Componente(nome));
}
print::TMemo* TBoletoLayout::Memo(const std::string& nome) const { return dynamic_cast<print::TMemo*>(Componente(nome)); }

// Pairs each bank code with its image in that section. A section without logos yields a shared
// empty list, so callers can loop over the result without a test.
const std::vector<std::pair<std::string, print::TImage*>>& TBoletoLayout::Logotipos(const std::string& secao) const {
    static const std::vector<std::pair<std::string, print::TImage*>> nenhum;
    for (const auto& [s, lista] : logotipos_)
        if (s == secao) return lista;
    return nenhum;
}

print::TBand& TBoletoLayout::Secao(const std::string& secao) {
    // An unknown key is not rejected: whatever isn't "Entrega", empty or "2" lands in the
    // compensation band, whose usual key is "3".
    return secao == "Entrega" ? QRBandComprovanteEntrega
           : secao.empty()    ? QRSubDetail1
           : secao == "2"     ? QRFichaRegistro
                              : bandDetalhe;
}

// Adds an image to the section's band and records it under the bank code. All logos of a section
// share one rectangle, 132 by 32 at the corner, so the recorded list is what lets a caller tell
// them apart.
void TBoletoLayout::Logotipo(const std::string& secao, const std::string& nome, const std::string& banco) {
    auto& img = Secao(secao).Add<print::TImage>(nome);
    TMontador::Posicao(img, 0, 0, 132, 32);
    img.Picture = LogotipoBanco(banco);
    auto it = std::find_if(logotipos_.begin(), logotipos_.end(), [&](const auto& p) { return p.first == secao; });
    if (it == logotipos_.end()) {
        // The first logo of a section creates its list, and the iterator then points to that new
        // last entry.
        logotipos_.emplace_back(secao, std::vector<std::pair<std::string, print::TImage*>>{});
        it = std::prev(logotipos_.end());
    }
    // A plain pointer is kept, so it is valid only while the band keeps the image.
    it->second.emplace_back(banco, &img);
}

namespace {

// The bank's section logos of TBoleto: code and base name.
struct TLogoBase {
    // An empty base gives the unadorned names, such as imgNomeBanco2. Two banks can't both have it
    // in one layout without sharing names.
    const char* banco;
    const char* base;
    bool entrega;  // also on the delivery receipt
};
constexpr TLogoBase kLogosBoleto[] = {
    {"399", "", true},         {"356", "Real", true},     {"748", "Sicredi", true},   {"341", "Itau", true},
    {"653", "Voiter", true},   {"033", "Santander", true}, {"246", "ABC", true},       {"212", "Original", true},
    {"756", "Sicoob", true},   {"707", "Daycoval", false}, {"224", "Fibra", false},    {"643", "Pine", true},
    {"604", "Industrial", true}, {"329", "QI", true},     {"457", "UY3", true},       {"094", "Finaxis", true},
};

// The names as the layout spells them.
std::string NomeLogo(const std::string& base, const std::string& secao) {
    // The tests run from the special to the general. An empty base in section "3" gives
    // imgNomeBanco03, base "Pine" in the empty section gives imgNomeBancoPine1, and base "Itau" in
    // "2" reaches the last line as imgNomeBancoItau2. The lower-case b in the Fibra name is part
    // of the name, and a lookup has to spell it the same way.
    if (secao == "Entrega") return "imgNomeBancoEntrega" + base;
    if (base.empty()) return secao == "3" ? "imgNomeBanco03" : "imgNomeBanco" + secao;
    if (secao.empty() && (base == "Pine" || base == "Daycoval" || base == "Fibra")) return "imgNomeBanco" + base + "1";
    if (secao == "2" && base == "Fibra") return "imgNomebancoFibra2";
    return "imgNomeBanco" + base + secao;
}

// Where the four sections of every layout sit, and what they hold.
void MontarSecoes(TBoletoLayout& layout, const TOpcoes& o, double alturaRecibo, double alturaCompensacao) {
    // The suffixes "Entrega", "", "2" and "3" are the same keys Logotipo uses for the four bands.
    TMontador entrega(layout.QRBandComprovanteEntrega, "Entrega");
    MontarEntrega(entrega, o);

    TMontador recibo(layout.QRSubDetail1, "");
    const double fimRecibo = MontarFicha(recibo, TSecao::Recibo, o);
    if (o.CabecalhoRecibo) {
        recibo.Rotulo("lblReciboPagador", 218, 2, 500, 9, "", 6, false, TAlignment::Right);
        recibo.Campo("txtLinhaDigitavel", 218, 12, 500, 11, true, TAlignment::Right);
    }
    // Every layout has this title; TBoleto104 looks it up by name afterwards to move it.
    recibo.Rotulo("lblReciboSacado", 218, 10, 500, 16, "Recibo do Pagador", 10, true, TAlignment::Right);
    RodapeRecibo(recibo, fimRecibo);
    recibo.Corte(alturaRecibo - 4);

    TMontador registro(layout.QRFichaRegistro, "2");
    const double fimRegistro = MontarFicha(registro, TSecao::Registro, o);
    registro.Legenda(kColuna, fimRegistro + 3, kLargura - kColuna, "Autenticação mecânica");
    // Four pixels above the end of the 339-pixel band that the layouts here ask for.
    registro.Corte(335);

    TMontador compensacao(layout.bandDetalhe, "3");
    const double fimCompensacao = MontarFicha(compensacao, TSecao::Compensacao, o);
    compensacao.Rotulo("lblAutenticacao3", 400, fimCompensacao + 2, kLargura - 400, 9,
                       "Autenticação mecânica - Ficha de Compensação", 6, false, TAlignment::Right);
    auto& barras = compensacao.Band().Add<print::TBarcode2of5>("imgCodigoBarras3");
    // The bars run from 326 to 375, below the payer box that ends at 317 and just above the cut
    // line at 376 in a 378-pixel band.
    TMontador::Posicao(barras, 2, 326, 415, 49);
    // Kept as a direct pointer, so the bar code can be reached without a lookup by name.
    layout.imgCodigoBarras3 = &barras;
    compensacao.Corte(alturaCompensacao - 2);
}

}  // namespace

TBoletoComEvento::TBoletoComEvento(const TAlturas& alturas) : TBoletoLayout(alturas) {
    // Hooks the virtual method into the band. The call is resolved at print time, so a derived
    // class's override runs although the hook is set in this constructor. It captures this, so the
    // layout must stay at the same address while its report is in use.
    bandDetalhe.BeforePrint = [this](print::TBand& band) {
        // The handler starts from the band's present visibility and its answer is written back, so
        // an override that leaves the flag alone changes nothing.
        bool imprime = band.Visible;
        bandDetalheBeforePrint(band, imprime);
        band.Visible = imprime;
    };
}

void TBoletoComEvento::bandDetalheBeforePrint(print::TBand&, bool&) {}

TBoleto::TBoleto() : TBoletoComEvento({187, 367, 339, 378}) {
    for (const TLogoBase& l : kLogosBoleto) {
        for (const char* secao : {"Entrega", "", "2", "3"}) {
            // Banks without a delivery logo skip that section: 16 banks in four sections, less
            // two, make 62 images.
            if (std::string(secao) == "Entrega" && !l.entrega) continue;
            Logotipo(secao, NomeLogo(l.base, secao), l.banco);
        }
    }
    // The two heights repeat those given to the base constructor and must change with them, since
    // the cut lines are placed from them.
    MontarSecoes(*this, TOpcoes{}, 367, 378);
}

TBoleto021::TBoleto021() : TBoletoComEvento({187, 367, 339, 378}) {
    Logotipo("Entrega", "imgNomeBancoEntregaBanestes", "021");
    Logotipo("", "imgNomeBancoBanestes1", "021");
    Logotipo("2", "imgNomeBancoBanestes2", "021");
    Logotipo("3", "imgNomeBancoBanestes3", "021");
    TOpcoes o;
    // This layout serves one bank and its logo takes the place of the name label.
    o.NomeBanco = false;
    o.ChaveASBACE = true;
    o.LocalPagamento = "Local de Pagamento (Pagável preferencialmente na rede BANESTES)";
    MontarSecoes(*this, o, 367, 378);
}

TBoleto104::TBoleto104() : TBoletoComEvento({187, 390, 339, 380}) {
    Logotipo("Entrega", "imgNomeBancoEntrega", "104");
    Logotipo("", "imgNomeBanco", "104");
    Logotipo("2", "imgNomeBanco2", "104");
    Logotipo("3", "imgNomeBanco3", "104");
    TOpcoes o;
    o.CIP = false;
    o.CabecalhoRecibo = false;
    MontarSecoes(*this, o, 390, 380);
    // the typeable line heads the payer's receipt; the bank's service numbers close it
    TMontador recibo(QRSubDetail1, "");
    // The builder's suffix is empty here, so the 4 that sets this field apart from the other
    // typeable lines is written into its name.
    recibo.Campo("txtLinhaDigitavel4", 218, 18, 500, 8, true, TAlignment::Right);
    auto& memo = QRSubDetail1.Add<print::TMemo>("QRMemo1");
    // Fits between the cheque note, which ends at 349, and the cut line at 386; this is what the
    // taller 390-pixel receipt is for.
    TMontador::Posicao(memo, 2, 350, 714, 34);
    memo.Font.Size = 6;
    memo.Stretch = false;
    memo.Text =
        "SAC CAIXA: 0800 726 0101 (informações, reclamações, sugestões e elogios)\n"
        "Para pessoas com deficiência auditiva ou de fala: 0800 726 2492\n"
        "Ouvidoria: 0800 725 7474 - caixa.gov.br";
    // the receipt's title moves up to leave room for the line
    if (auto* titulo = Rotulo("lblReciboSacado")) titulo->Top = Px(2);
}

// Derives straight from TBoletoLayout, so it sets no print hook on the compensation band.
TBoletoSemRegistro::TBoletoSemRegistro() : TBoletoLayout({187, 388, 339, 378}) {
    for (const char* secao : {"Entrega", "", "2", "3"}) {
        Logotipo(secao, NomeLogo("", secao), "399");
        Logotipo(secao, NomeLogo("Real", secao), "356");
    }
    TOpcoes o;
    o.CIP = false;
    o.Parcela = true;
    o.CabecalhoRecibo = false;
    // The assignor's address is left out of the grid and gets two lines of its own at the foot of
    // the receipt instead.
    o.EnderecoCedente = false;
    MontarSecoes(*this, o, 388, 378);
    TMontador recibo(QRSubDetail1, "");
    recibo.Rotulo("lblCNR", 218, 2, 500, 9, "CNR - COBRANÇA NÃO REGISTRADA", 7, true, TAlignment::Right);
    recibo.Rotulo("lblParaUsoBanco", 218, 23, 500, 8, "Para Uso do Banco", 5.5, false, TAlignment::Right);
    // The two address lines end at 375.2, above the cut line at 384.
    recibo.Campo("txtCedenteRuaNumeroComplementoBairro", 2, 352, 520, 7);
    recibo.Campo("txtCedenteCEPEstado", 2, 364, 520, 7);
}

// ---- logos ----

namespace {

// Each code given to Logotipo needs an entry here, or its image gets an empty picture.
struct TBadge {
    const char* banco;
    const char* nome;
};
constexpr TBadge kBadges[] = {
    {"399", "HSBC"},      {"356", "Real"},      {"748", "Sicredi"},    {"341", "Itaú"},     {"653", "Voiter"},
    {"033", "Santander"}, {"246", "ABC"},       {"212", "Original"},   {"756", "Sicoob"},   {"707", "Daycoval"},
    {"224", "Fibra"},     {"643", "Pine"},      {"604", "Industrial"}, {"329", "QI"},       {"457", "UY3"},
    {"094", "Finaxis"},   {"104", "CAIXA"},     {"021", "Banestes"},
};

std::vector<uint8_t> DesenharBadge(const std::string& nome) {
    print::TPage page;
    page.Width = TBoletoLayout::Px(132);
    page.Height = TBoletoLayout::Px(32);
    print::TRectOp moldura;
    moldura.Left = 0.4;
    moldura.Top = 0.4;
    // The inset of 0.4 on each side exceeds half the pen width, 0.25, so the frame's outer edge
    // stays within the page.
    moldura.Width = page.Width - 0.8;
    moldura.Height = page.Height - 0.8;
    moldura.PenWidth = 0.5;
    moldura.Radius = 1.2;
    page.Ops.emplace_back(moldura);
    print::TTextOp texto;
    texto.Text = nome;
    texto.Font.Size = 13;
    texto.Font.Bold = true;
    texto.Alignment = print::TAlignment::Center;
    texto.Left = 0;
    texto.Width = page.Width;
    // Half of the height left over by one text line goes above it, which centres the name
    // vertically.
    texto.Top = (page.Height - print::LineHeight(texto.Font)) / 2;
    texto.Height = print::LineHeight(texto.Font);
    page.Ops.emplace_back(texto);
    return print::RenderPagePng(page, 2.0);
}

}  // namespace

// The first call draws the badges of all banks, and call_once makes concurrent callers wait until
// the map is complete. Nothing is added later, so a returned reference stays valid while the
// program runs. An unknown code gets a shared empty vector.
const std::vector<uint8_t>& LogotipoBanco(const std::string& banco) {
    static std::once_flag feito;
    static std::map<std::string, std::vector<uint8_t>> badges;
    std::call_once(feito, [] {
        for (const TBadge& b : kBadges) badges[b.banco] = DesenharBadge(b.nome);
    });
    static const std::vector<uint8_t> nenhum;
    // Uses find because operator[] would insert unknown codes and change the map while other
    // threads may be reading it.
    auto it = badges.find(banco);
    return it == badges.end() ? nenhum : it->second;
}
